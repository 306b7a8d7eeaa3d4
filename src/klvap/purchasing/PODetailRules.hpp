#pragma once
// The rules of a purchase order line that do not need its window: the amount of a
// quantity at a unit price, the factor an amount typed gives, the cost type letter of a
// typed cost code, the budget test, the quantity in the item's stocking unit, the taxable
// code of the GST and PST boxes, and the plain characters a text line is saved with.
// The line form (UpdatePODetail) calls them.
#include <string>
#include <string_view>

#include "klvdata/files/PODETAIL.hpp"
#include "platform/rt/decimal.hpp"

namespace klvap::purchasing::line {

// Quantity and unit price both not 0: the amount is their product to the cent (true);
// otherwise the amount stays (false).
bool ExtendAmount(klvdata::PODETAIL_Record& line);

// An amount typed (not 0): with a quantity the unit price follows (amount / quantity),
// else with a unit price the quantity (amount / unit price to 4 places). An amount of 0,
// or a line with neither, changes nothing. True when something changed.
bool AmountTyped(klvdata::PODETAIL_Record& line);

// The cost type letter of a typed cost code: a code of exactly `length` characters gets
// "M"; a code of `length` + 1 characters ending in a type key gets that key's letter in
// its place (1 L, 2 M, 3 S, . E, 6 G, 9 B). Anything else stays as typed.
std::string CompleteCostCode(std::string_view typed, long length);

// The 24-character id of the budget line of a job and a cost code with its type: the job
// (10), the first `length` characters of the code padded to 10, then the 4 after them.
std::string BudgetRecordID(std::string_view job, std::string_view code, long length);

// Over budget when committed + this line + cost to date is more than the budget, all to
// the cent; equal is not over.
bool OverBudget(const klv::rt::Dec& committed, const klv::rt::Dec& line, const klv::rt::Dec& costToDate,
                const klv::rt::Dec& budget);

// The open quantity of an inventory line in stocking units: (ordered - invoiced) x
// factor, to 4 places.
klv::rt::Dec StockQuantity(const klv::rt::Dec& ordered, const klv::rt::Dec& invoiced, double factor);

// The taxable code of the GST and PST boxes (0 neither, 1 both, 2 GST only, 3 PST only),
// and the boxes of a code.
klv::rt::Byte TaxableOf(bool gst, bool pst);
void BoxesOf(klv::rt::Byte taxable, klv::rt::Byte& gst, klv::rt::Byte& pst);

// A text line's text with the typographic quotes made plain double quotes, bullets "*"
// and en and em dashes "-".
std::string PlainText(std::string_view text);

// "$" + the price as a plain number + " per " + the unit (the priority vendors' price).
std::string PriceText(const klv::rt::Dec& price, std::string_view unit);

}  // namespace klvap::purchasing::line
