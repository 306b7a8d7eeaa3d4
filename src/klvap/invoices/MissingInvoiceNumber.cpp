// The "Missing Invoice Number" question of the invoice forms, asked only when the invoice
// has no number and the company wants the warning, and the forms' "Duplicate Check Number
// Warning" of a hand check's number.
#include "klvap/invoices/MissingInvoiceNumber.hpp"

#include "klvap/shared/CheckRunLock.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"

namespace klvap::invoices {

using namespace klvdata;

bool WantsMissingInvoiceNumber(const char* question) {
  if (!klv::rt::clip(APIB.InvoiceNo).empty() || !SYS.WarnMissingInvoiceNo) return false;
  const int a = klv::ui::message(question, "Missing Invoice Number", klv::ui::MessageIcon::Question,
                                 "&Yes|&No|&Don't Ask");
  if (a == 1) return true;
  if (a == 3) {
    // The switch alone, on the settings as stored: a number another station took since
    // the form read them stays.
    const bool read = SYSTEMS.position().valid() || (SYSTEMS.set() == 0 && SYSTEMS.next() == 0);
    if (!read || klv::db::put_afresh(SYSTEMS, [] { SYS.WarnMissingInvoiceNo = 0; }) != 0)
      klv::ui::message(klv::db::error() + " Saving Systems");
  }
  return false;
}

namespace {

// What the clerk agreed to at the last "Duplicate Check Number Warning" of this program.
struct Agreed {
  std::string number, account, holder;
};
Agreed& agreed() {
  static Agreed a;
  return a;
}

}  // namespace

std::string DuplicateCheckNumberText(const std::string& number, const std::string& account, const std::string& holder,
                                     const char* between) {
  return "Check number " + number + " has already been used on account " + account + ": " + holder + "." + between +
         "Are you sure you want to use this check number?";
}

bool DuplicateCheckNumberAgreed(const std::string& number, const std::string& account, const std::string& holder) {
  const Agreed& a = agreed();
  return a.number == number && a.account == account && a.holder == holder;
}

void AgreeDuplicateCheckNumber(const std::string& number, const std::string& account, const std::string& holder) {
  agreed() = {number, account, holder};
}

bool KeepsPostedCheckNumber(klv::ui::Window& w, const char* between) {
  const std::string number = klv::rt::clip(APIB.CheckNo);
  if (number.empty()) return true;
  const std::string account = klv::rt::clip(APIB.CheckingAccount);
  // Where an instant check's number is tested, and among the numbers a check run prints.
  const std::string holder = CheckNumberHolder(number, account, APIB.InvoiceID);
  bool used = false;
  for (const auto& payment : klv::db::rows(APINVPMB, APINVPMB.KeyCheckNumber, APIB.CheckNo))
    used = used || payment.Posted == 1;
  if (!used && holder.empty()) return true;
  const std::string text = holder.empty() ? "Check number " + number + " has already been posted." + between +
                                                "Are you sure you want to use this check number?"
                                          : DuplicateCheckNumberText(number, account, holder, between);
  if (klv::ui::message(text, "Duplicate Check Number Warning", klv::ui::MessageIcon::Exclamation, "&Yes|&No", 2) ==
      1) {
    AgreeDuplicateCheckNumber(number, account, holder);
    return true;
  }
  APIB.CheckNo = "";
  w.display("?APIB:CHECKNO");
  w.select("?APIB:CHECKNO");
  return false;
}

}  // namespace klvap::invoices
