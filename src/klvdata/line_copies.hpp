#pragma once
// The copies of an unposted invoice's distribution lines (APDETB) that a station's form
// edits until its OK: the copy's lines are filed under a number of their own, at or above
// kCopyNumbers, where no invoice is numbered, and each is marked kUnconfirmedLine in
// APDB:DetailType. They belong to no invoice: the posting, the deletes, the repair of the
// unposted invoices and every other reader of the invoice's lines leave them alone; the
// form that made them puts them in place of the saved lines at OK or removes them, and
// settles the copies of stations whose program ended.
#include "platform/rt/types.hpp"

namespace klvdata {

// The mark of a line in a copy a station edits (APDB:DetailType; no saved line has it).
inline constexpr const char* kUnconfirmedLine = "Unconfirmed";
// Where the copies' numbers start (APDB:InvoiceID; above every invoice's number).
inline constexpr klv::rt::ULong kCopyNumbers = 0x80000000u;

// Whether `invoice` (APDB:InvoiceID) is a station's copy rather than an invoice.
inline constexpr bool IsLineCopy(klv::rt::ULong invoice) { return invoice >= kCopyNumbers; }

}  // namespace klvdata
