// The "Missing Invoice Number" question of the invoice forms, asked only when the invoice
// has no number and the company wants the warning.
#include "klvap/invoices/MissingInvoiceNumber.hpp"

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

bool KeepsPostedCheckNumber(klv::ui::Window& w, const char* between) {
  const std::string number = klv::rt::clip(APIB.CheckNo);
  if (number.empty()) return true;
  bool used = false;
  for (const auto& payment : klv::db::rows(APINVPMB, APINVPMB.KeyCheckNumber, APIB.CheckNo))
    used = used || payment.Posted == 1;
  if (!used || klv::ui::message("Check number " + number + " has already been posted." + between +
                                    "Are you sure you want to use this check number?",
                                "Duplicate Check Number Warning", klv::ui::MessageIcon::Exclamation, "&Yes|&No",
                                2) == 1)
    return true;
  APIB.CheckNo = "";
  w.display("?APIB:CHECKNO");
  w.select("?APIB:CHECKNO");
  return false;
}

}  // namespace klvap::invoices
