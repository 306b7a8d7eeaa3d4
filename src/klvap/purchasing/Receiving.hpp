#pragma once
// Receiving purchase orders against packing slips: the rules the reconcile window and its
// line form share. A line's received quantity is what earlier packing slips brought
// (POD:QtyRcvdNotInvoiced) and what this one brings (POD:QtyThisPackSlip); quantities are
// compared by magnitude, so a return line (negative quantity ordered) is received as an
// ordinary one in the other direction.
//
// The writing functions answer "" when done, else the text to report.
#include <string>
#include <vector>

#include "klvdata/files/PODETAIL.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::purchasing::receiving {

// POM:Reconciled after a packing slip: `current` stays for an order reconciled by invoice
// (1, 2), for a subcontract commitment and when nothing is received; otherwise 3 while a
// positive line lacks units or a return line has not gone back in full, else 4.
int PackSlipStatus(int current, bool commitment, const std::vector<klvdata::PODETAIL_Record>& lines);

// The first refusal of a line's OK: the message, its title and the control that takes
// the focus ("" when none). `serialRows` is the count of the line's serial rows,
// `singleSerial` the number typed for a single unit.
struct Refusal {
  std::string text, title, focus;
};
bool CheckReceipt(const klvdata::PODETAIL_Record& line, bool serialized, long serialRows,
                  const std::string& singleSerial, Refusal& refusal);

// The first step of the line's OK, inside the caller's transaction: the order `poid`, read
// again under the lock its delete takes. "" when on file; else why nothing is saved (the
// order deleted at another station since the slip was opened, or the read failed).
std::string OrderStillOnFile(klv::rt::Long poid);

// What the line's OK writes besides the line, inside the caller's transaction: the serial
// units, the item's and the location-and-bin row's stock moved by `change` (this packing
// slip now less as the form opened) times the conversion factor, and the receipt rows.
// `line` gets its serial link (POD:SerialID).
std::string ReceiveLine(klvdata::PODETAIL_Record& line, const klv::rt::Dec& change, bool serialized,
                        const std::string& singleSerial);

// The serial rows the line keeps when its packing slip is set to one unit: those of the
// units of earlier packing slips (the first rows), the others are removed. Answers the
// serial link the line then takes (the first row's when the line's total is one unit).
std::string KeepEarlierSerials(const klvdata::PODETAIL_Record& line, klv::rt::Long& link);

// Fully Reconcile All: every line of the order that still lacks units gets this packing
// slip's quantity as what it lacks. Each line is written by itself; failures are listed.
std::vector<std::string> ReceiveAllLines(klv::rt::Long poid);

// The close step: this packing slip's quantities are added to the earlier ones and cleared,
// all lines of the order in one transaction.
std::string ClosePackSlip(klv::rt::Long poid);

}  // namespace klvap::purchasing::receiving
