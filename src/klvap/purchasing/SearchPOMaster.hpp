#pragma once
// The purchase order search "Search the Purchase Order File": purchase orders listed by
// number with their vendor's name, narrowed to those whose number or vendor name holds a
// text, the one taken handed back to the browse.
//
// In: purchasing::MOD::SearchShowReconciled (1 lists fully reconciled orders too). Out:
// purchasing::MOD::SearchPOID, the POM:POID taken (the caller sets 0 first; 0 after the
// call: nothing taken).
#include <string>

#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

namespace purchasing {

// One listed purchase order.
struct POSearchRow {
  klv::rt::Text<15> SQNumber{};
  klv::rt::Text<60> SQVendor{};
  klv::rt::Long SQID = 0;
  KLV_QUEUE_FIELDS(&POSearchRow::SQNumber, &POSearchRow::SQVendor, &POSearchRow::SQID)
};

// The orders of the last opening of the search, in number order.
extern klv::rt::Queue<POSearchRow> POSearchQueue;

// Fills POSearchQueue: every order by POM:KeyPONumber when `show_reconciled`, else the
// orders not fully reconciled by POM:KeySortPONumber, each with its vendor's name (blank
// when the vendor is missing).
void FillPOSearchQueue(bool show_reconciled);

// Whether the row matches the search text: a blank text matches every row; otherwise the
// text without its trailing blanks (leading blanks kept), in upper case, occurs in the
// number or in the vendor name, in upper case.
bool POSearchMatches(const POSearchRow& row, const std::string& text);

}  // namespace purchasing

void SearchPOMaster();

}  // namespace klvap
