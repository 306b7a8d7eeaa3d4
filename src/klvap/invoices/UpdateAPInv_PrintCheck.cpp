// The trade invoice form's "Print Check": the instant check of a hand-check invoice,
// printed before the invoice is posted (first phase of the button's accept; the window
// manager's handling follows only when the run ends normally).
//
// The invoice is saved with its payment before the check prints, so the check printing
// reads what the window shows and a Cancel afterwards keeps the invoice whose check is out.
// The print count rises with that save; when no copy printed it is put back, so the count
// tells the print runs that gave a check.
#include <string>

#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoice_form {

using namespace klvap::window_names;
namespace ic = klvap::instant_check;

namespace {

bool HasLines(klv::rt::ULong invoice) {
  const klv::abc::BufferGuard keep(APDB);
  APDETB.clear();
  APDB.InvoiceID = invoice;
  return APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0 && APDETB.next() == 0 &&
         APDB.InvoiceID == invoice;
}

}  // namespace

klv::ui::Level Form::TakePrintCheck() {
  auto& w = w_;
  Update();
  if (!ic::StillMayPrint(w, PrintCheckRight)) return Level::Notify;
  // 1.
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
  if (APIB.VendorID == 0) return Refuse(1, "?ENTEREDVENDOR");
  // 2.
  if (invoices::WantsMissingInvoiceNumber("No invoice number has been entered.  Do you wish to enter one?"))
    return Refuse(2, "?APIB:INVOICENO");
  // 3.
  if (const char* missing = ic::MissingCheckEntry()) return Refuse(2, missing);
  // 4.
  if (!invoices::ReconcilePO && !HasLines(APIB.InvoiceID)) {
    klv::ui::message("A check cannot be printed for an invoice|with no line items.", "No Line Items Entered",
                     MessageIcon::Exclamation);
    return Level::Notify;
  }
  // 5.
  InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
  if (InvoiceTotal == 0) {
    Beep();
    klv::ui::message("This invoice has a total invoice amount of zero.|A check cannot be printed for zero dollars",
                     "No Amount Entered", MessageIcon::Exclamation);
    return Level::Notify;
  }
  // 6.
  const int printed_before = APIB.ChecksPrinted;
  if (!ic::ConfirmPrint(ic::Wording::Trade, printed_before)) return Level::Notify;
  // 7. The vendor's record, for the co-payee and the lien waiver.
  ic::ReadInvoiceVendor();
  const bool lien_waiver = !clip(APIB.JobID).empty() && APV.PrintLienWaiver == 1;
  invoices::MOD::InstantCheckCoPayee = ic::AskCoPayee();
  // 9. The copies (the alignment check is printed there).
  const int copies = ic::AskCopies();
  if (copies == 0) return Level::Notify;
  // 8, 10-14. The invoice saved with its payment and the raised count, then the copies.
  return ic::SaveAndPrint(*this, w,
                          {.wording = ic::Wording::Trade,
                           .copies = copies,
                           .payment = [this]() -> std::string { return WritePayments(); },
                           .saved =
                               [this] {
                                 InstantCheckSaved = true;
                                 // Cancel now keeps the lines the check was printed from.
                                 if (Request == ChangeRecord) {
                                   LineSnapshot = klv::db::rows(APDETB, APDETB.KeyInvoiceID, APIB.InvoiceID);
                                   SnapshotTaken = true;
                                 }
                               },
                           .amount = [] { return klv::rt::Dec(APIB.ApprovedAmount); },
                           .lien_waiver = lien_waiver});
}

}  // namespace klvap::invoice_form
