#pragma once
// The inventory moves that purchase order lines make when goods arrive, shared by the
// invoice side and by receiving against packing slips: the line's conversion factor to the
// item's stocking unit, the serial numbers of the units (one typed number, or the line's
// serial rows), and the stock of the item and of one location-and-bin row moved by a
// quantity in stocking units.
//
// The writing functions write inside the caller's transaction and answer "" when done,
// else the text to report (the data layer's error followed by the failed operation, as
// " Saving INItem").
#include <string>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::stock {

// Stocking units per unit of `unit` for `item`: the INCNVRT factor when the unit differs
// from the item's stocking unit and such a row exists, else 1 (also for an unknown item).
double ConversionFactor(const std::string& item, const std::string& unit);

// The INSERIAL unit of one typed serial number: the first unit with that number, or a new
// one. `id` receives it.
std::string SerialUnitFor(const std::string& number, klv::rt::Long& id);

// Every serial row of the line `detail` gets its own INSERIAL unit: a row linked to a unit
// that exists renames it to the row's number, a row without one gets a new unit (even when
// another unit has the same number) and is linked to it.
std::string RecordSerialRows(klv::rt::Long detail);

// The item's stock moves by `units` (stocking units) arriving: on hand and received to
// date up, on order down by `off_order` (by `units` when not given: a receipt of units a
// posted invoice already brought into stock takes them off order only). An unknown item
// moves nothing.
std::string MoveItemStock(const std::string& item, const klv::rt::Dec& units);
std::string MoveItemStock(const std::string& item, const klv::rt::Dec& units, const klv::rt::Dec& off_order);

// The location-and-bin row of the item moves by `units` (on hand and available); a row
// that does not exist yet is made holding `fresh` when `fresh` is not 0.
std::string MoveBinStock(const std::string& item, const std::string& location, const std::string& bin,
                         const klv::rt::Dec& units, const klv::rt::Dec& fresh);

}  // namespace klvap::stock
