#pragma once
// Duplicating a purchase order from the browse: the window "Duplicate Purchase Order"
// (DuplicatePO) where the user confirms the copy's number and dates, and the browse's
// action around it (DuplicateHighlightedPO, link "DuplicatePO") that proposes them and
// writes the copy.
//
// The copy is an open, uninvoiced order with the source's header and lines: a new number,
// today's issue date, the other dates moved on by the days since the source was issued,
// nothing received, invoiced or reconciled. It books its commitment on the job budgets and
// its stock on order as a new order's save does, all in one transaction with the copy. A
// number of the company's sequence is taken when the window opens, as the order form takes
// its number, and given back when no copy is made.
#include <string>

#include "platform/rt/types.hpp"

namespace klvap {

// The window. In: the source in POM and the purchasing module's MOD::PONumber, the four
// MOD:: dates and the three MOD::Show... flags. Out: the values as the user left them and
// MOD::DuplicateConfirmed 1 after Proceed (the caller sets 0 first).
void DuplicatePO();

namespace purchasing {

// The proposal for the source in POM: MOD::PONumber (with automatic numbering the next
// number of the company's sequence, taken now as the order form takes its number: the
// first from SYS:NextPONumber that no order has, the next number moved past it; else "Copy
// of " and the source's number, cut to 15), today and the moved dates, the three show
// flags. "" or what failed in taking the number.
std::string ProposeDuplicate();

// The copy's number as it stands in MOD::PONumber now (proposed, or typed in the window)
// noted as free or not: a number free now that another station saves an order under
// before the copy is written refuses the copy ("Purchase Order Alredy Exists: ").
void NoteDuplicateNumber();

// Gives back the number ProposeDuplicate() took when no copy is written (the next number
// moves back to it when no other number was taken since). "" or what failed.
std::string GiveBackDuplicateNumber();

// Writes the copy of the order in POM with the MOD:: number and dates; the copy is left in
// POM. A number typed over the one taken gives that one back. A number that was free when
// noted and is on another order by now refuses the copy. "" when done, else what
// failed (nothing is then written and POM keeps the source).
std::string WriteDuplicate();

}  // namespace purchasing

// The browse's action on the highlighted order in POM (POID 0: none): the proposal, the
// window and, after Proceed, the copy (left in POM for the browse to highlight).
void DuplicateHighlightedPO();

}  // namespace klvap
