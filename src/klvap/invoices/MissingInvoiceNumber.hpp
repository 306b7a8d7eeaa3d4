#pragma once
// "Missing Invoice Number": the question the invoice forms ask when the invoice in APIB
// has no number and the company still wants to be warned (SYS:WarnMissingInvoiceNo; the
// caller has read the SYSTEMS row). "&Don't Ask" turns the warning off for the company
// and goes on. Each form gives the question in its own words. Beside it the forms' other
// header question, "Duplicate Check Number Warning".
#include <string>

namespace klv::ui {
class Window;
}

namespace klvap::invoices {

// Answers true when the user chose to enter a number (the form then takes the user to
// the invoice number); false when there was nothing to ask or the user went on.
bool WantsMissingInvoiceNumber(const char* question);

// The check number in APIB, when a posted payment used it already or anything
// CheckNumberHolder finds carries it on the account, is kept only if the user says so;
// else it is cleared and the user is taken back to it ("?APIB:CHECKNO"). `between` joins the warning's two sentences (a line break "|" or two spaces). Answers
// false when the number was cleared.
bool KeepsPostedCheckNumber(klv::ui::Window& w, const char* between);

// The hand check's number is looked for where an instant check's is tested and among the
// numbers a check run prints (CheckNumberHolder); the warning then names what carries it:
// "Check number 88001 has already been used on account 1010: <holder>." `between`, then
// "Are you sure you want to use this check number?".
std::string DuplicateCheckNumberText(const std::string& number, const std::string& account, const std::string& holder,
                                     const char* between);
// Whether the clerk's last Yes to the warning was to this number, account and holder; the
// save asks again when what carries the number is another by then.
bool DuplicateCheckNumberAgreed(const std::string& number, const std::string& account, const std::string& holder);
void AgreeDuplicateCheckNumber(const std::string& number, const std::string& account, const std::string& holder);

}  // namespace klvap::invoices
