#pragma once
// The rules of a distribution line that do not need its window: completing typed job ids
// and cost codes, the quantity / unit cost / amount arithmetic and the line total, the
// texts of the over-budget question and the important notes, the control accounts, the
// use tax and the distribution text. The line form (UpdateAPDetail) calls them.
#include <string>
#include <string_view>
#include <vector>

#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/rt/decimal.hpp"

namespace klvap::invoices::line {

// Invoice entry works in GST/PST when the company is Canadian (COUNTRY "Canada") or has a
// GST percent (SYS:VATaxPercent not 0).
bool GstPstMode(const klvdata::SYSTEMS_Record& company);

// A typed id shorter than `length` filled up on the right with "0"; an empty or longer
// text stays as typed.
std::string FillWithZeros(std::string_view typed, long length);

// The cost code of a job line as the Cost Code field completes it: filled with "0" to
// `length`, then the cost-type letter appended to a code of exactly `length` characters
// (the batch's default type when it is neither blank nor "M", else "S" for a
// subcontractor vendor, else "M"), or the keypad digit that ends a code of `length` + 1
// characters turned into its letter (1 L, 2 M, 3 S, . E, 6 G, 9 B).
std::string CompleteCostCode(std::string_view typed, long length, std::string_view batchDefaultType,
                             std::string_view vendorType);

// The line total: amount + sales tax + shipping, and under GST/PST the line's PST share.
void RecomputeTotal(klvdata::APDETB_Record& line, bool gstPst);
// Quantity or unit cost accepted: amount = unit cost x quantity when both are not zero.
void ExtendAmount(klvdata::APDETB_Record& line);
// Amount accepted (not zero): the missing or disagreeing factor follows from it.
void AmountRule(klvdata::APDETB_Record& line);

// The over-budget question, or an empty text when the line stays within the budget (a
// budget of zero is never over). With a change order (`changeOrder` not empty) the
// change-order wording is used.
std::string OverBudgetQuestion(const klv::rt::Dec& amount, const klv::rt::Dec& budget, const klv::rt::Dec& costToDate,
                               std::string_view job, std::string_view costCode, std::string_view changeOrder,
                               bool withChangeOrder);

// An important note as its message shows it: heading, "|", and the note with "|" set at
// the first blank at or after every 50th character.
std::string NoteMessage(std::string_view heading, std::string_view note);

// The company account `account` is, as the control-account warning names it: the name
// and its ledger; both empty when it is none of them.
struct ControlAccount {
  std::string name, ledger;
};
ControlAccount ControlAccountOf(std::string_view account, const klvdata::SYSTEMS_Record& company);
std::string ControlAccountMessage(const ControlAccount& a);

// The use tax of an amount under a sales-tax code: the code's state rate plus its local
// rates found; 0 when the code is empty or missing, the amount or the rate is 0.
// Reads ARTCODE, PRSTATE and ARTITEM (their buffers are changed).
klv::rt::Dec UseTaxOf(std::string_view taxCode, const klv::rt::Dec& amount);

// The parts the distribution text is made of, read for the line.
struct DistributionParts {
  std::string id, name, code, codeName, serial;
};
// "Job   01000   Name...     0100M   Description" and the other types' texts, cut to 100.
std::string DistributionText(std::string_view detailType, const DistributionParts& p);

}  // namespace klvap::invoices::line
