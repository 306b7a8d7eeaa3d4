// The subcontract invoice forms' "Print Check" (the subcontract form and the commitment
// form built on it): the instant check of a hand-check invoice, printed before the invoice
// is posted, with the subcontract summary on its stub when the user wants it.
//
// The invoice is saved with its payment before the check prints, so the check printing
// reads what the window shows and a Cancel afterwards keeps the invoice whose check is out.
// The print count rises with that save; when no copy printed it is put back.
#include <string>

#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "klvap/subcontracts/SubInvoiceForm.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::sub_invoice {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::MessageIcon;
namespace ic = klvap::instant_check;

klv::ui::Level Form::TakePrintCheck() {
  auto& w = w_;
  Update();
  if (!ic::StillMayPrint(w, PrintCheckRight)) return Level::Notify;
  // 1.
  if (clip(APIB.JobID).empty() || clip(APIB.CostCode).empty()) return Refuse(1, "?APIB:JOBID");
  // 2.
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
  if (invoices::WantsMissingInvoiceNumber("No invoice number has been entered.|Do you wish to enter one?"))
    return Refuse(2, "?APIB:INVOICENO");
  // 3.
  if (const char* missing = ic::MissingCheckEntry()) return Refuse(2, missing);
  // 4.
  if (B.NetAmount == 0) {
    Beep();
    klv::ui::message("This invoice has a total invoice amount of zero.  |A check cannot printed for zero dollars",
                     "No Amount Entered", MessageIcon::Exclamation);
    return Level::Notify;
  }
  // 5.
  const int printed_before = APIB.ChecksPrinted;
  if (!ic::ConfirmPrint(ic::Wording::Subcontract, printed_before)) return Level::Notify;
  // 6. The subcontractor's record, for the co-payee and the lien waiver.
  ic::ReadInvoiceVendor();
  const bool lien_waiver = APV.PrintLienWaiver == 1;
  invoices::MOD::InstantCheckCoPayee = ic::AskCoPayee();
  // 7.
  const int copies = ic::AskCopies();
  if (copies == 0) return Level::Notify;
  // 8.
  const int summary = klv::ui::message("Would you like the check stub to include a|Subcontract Summary?",
                                       "Include Subcontract Summary", MessageIcon::Question, "&Yes|&No|&Cancel");
  if (summary != 1 && summary != 2) return Level::Notify;
  // 9-12. The invoice saved with its payment and the raised count, then the copies.
  return ic::SaveAndPrint(*this, w,
                          {.wording = ic::Wording::Subcontract,
                           .copies = copies,
                           .summary = summary == 1,
                           .payment = []() -> std::string {
                             subcontracts::SetPaymentFields(APIB);
                             return subcontracts::WritePayment(APIB);
                           },
                           .saved = [this] { InstantCheckSaved = true; },
                           .amount = [this] { return klv::rt::Dec(B.NetAmount); },
                           .lien_waiver = lien_waiver});
}

}  // namespace klvap::sub_invoice
