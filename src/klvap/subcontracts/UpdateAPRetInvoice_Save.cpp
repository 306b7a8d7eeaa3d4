// The retention payment invoice's OK: the checks that may still refuse the save, then in
// one transaction the batch read again under its lock, the invoice number looked for again
// among the subcontractor's invoices, the payment row, the release recorded on each posted
// invoice (on its figures as they are now), the lines the clerk edited put in place of the
// saved ones, and the invoice itself.
#include <string>

#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/Retention.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice_Form.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::retention_form {

using namespace klvap::window_names;
using klv::rt::Dec;

Level Form::TakeOK() {
  auto& w = w_;
  DropSaveSteps();
  Update();
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
  // 1-2. the lines add up to the payment
  RecalcRetInvoiceTotals();
  Dec reconciled(0);
  for (const auto& l : LinesOf(LinesID())) reconciled += l.AmtRec;
  TotalRec = reconciled;
  if (TotalRec != GrossAmount) {
    Beep();
    klv::ui::message("You have entered an amount of $" + subcontracts::PlainAmount(GrossAmount) + ", and have applied $" +
                         subcontracts::PlainAmount(TotalRec) +
                         " to reconcile outstanding retention amounts on subcontract invoices.  " +
                         "Either adjust the invoice amount or fully apply the amount entered.",
                     "Amount Not Fully Applied", MessageIcon::Exclamation);
    w.select("?RECLIST");
    return Level::Notify;
  }
  // 3. a job
  if (clip(APIB.JobID).empty()) return Refuse(1, "?APIB:JOBID");
  // 4. an inactive job not agreed to yet
  if (!InactiveJobConfirmed &&
      !invoices::InactiveJobAgreed(APIB.JobID.str(), "Job " + clip(APIB.JobID) + " has been marked Inactive. Are you sure|" +
                                                         "you want to charge the invoice to this job?"))
    return Level::Notify;
  // 5. a cost code
  if (clip(APIB.CostCode).empty()) return Refuse(1, "?APIB:COSTCODE");
  // 6. the invoice number, the prepaid warning, the maximum amount
  if (invoices::WantsMissingInvoiceNumber("No invoice number has been entered.  Do you wish to enter one?"))
    return Refuse(2, "?APIB:INVOICENO");
  if (!invoices::PrepaidSaveConfirmed("This invoice has been flagged as having been pre-paid.  Do you wish to proceed "
                                      "with saving the invoice?",
                                      false))
    return Refuse(2, "?APIB:PREPAID");
  if (!invoices::AmountWithinMaximum(GrossAmount.dec(), "@n14.2")) return Refuse(3);
  // 7.
  APIB.Attachments = attachments::InvoiceHasAttachments(APIB.InvoiceID) ? 1 : 0;
  RetInvoiceSaved = 1;
  // First in the save's transaction, before any release is booked: the batch as it is now,
  // under the lock its posting takes. A batch another station posted or deleted since the
  // form opened takes no invoice, payment or release.
  AddSaveStep([]() -> std::string {
    return invoices::BatchStillOnFile(APIB.BatchNo.view(), "The invoice was not saved.");
  });
  w.display();
  return Level::Benign;
}

// The invoice's payment rows: none while it is open, one for a hand check.
std::string Form::WritePayment() {
  if (std::string e = invoices::ClearPayments(APIB.InvoiceID); !e.empty()) return e;
  if (APIB.Prepaid != 1) {
    // The form offers no other pay type: anything but a hand check is open.
    APIB.Prepaid = 0;
    invoices::ResetOpenInvoice(APIB);
    return {};
  }
  APIB.Payments = APIB.ApprovedAmount - APIB.DiscountToBePosted;
  APIB.PayStatusFlag = APIB.Retention.is_zero() ? "P" : "O";
  return invoices::AddPayment(APIB, {.hand_check = 1});
}

// The release on the posted invoices: each moves by what the edited lines release less
// what the saved lines release (read in the save's transaction; the lines the form opened
// with when it edits the invoice's own), read as the invoice stands now. A release past the
// retention still held refuses the save (`refusal` names the invoice).
std::string Form::WriteReleases(std::string& refusal) {
  // Lines held as saved: nothing of them changed here, nothing to move.
  if (LinesHeld) return {};
  const auto saved = Draft.valid() ? ReleasesOf(LinesOf(APIB.InvoiceID)) : ReleasesOf(OpeningLines);
  const auto changes = subcontracts::ReleaseChanges(saved, ReleasesOf(LinesOf(LinesID())));
  const klv::abc::BufferGuard keep(API);
  std::vector<APINV_Record> updated;
  for (const auto& [id, change] : changes) {
    APINV.clear();
    API.InvoiceID = id;
    if (APINV.get(APINV.KeyInvoiceID) != 0) continue;
    const Dec pending = API.RetentionToBePosted + change;
    if (change.sign() > 0 && pending > Dec(API.Retention - API.RetentionBillingsApplied)) {
      refusal = clip(API.InvoiceNo);
      return {};
    }
    API.RetentionToBePosted = pending;
    API.PayStatusFlag = API.RetentionToBePosted.is_zero() ? "O" : "U";
    updated.push_back(API);
  }
  for (const auto& inv : updated) {
    APINV.clear();
    API.InvoiceID = inv.InvoiceID;
    if (APINV.get(APINV.KeyInvoiceID) != 0) return klv::db::error() + " Getting APInv";
    API.RetentionToBePosted = inv.RetentionToBePosted;
    API.PayStatusFlag = inv.PayStatusFlag;
    if (APINV.put() != 0) return klv::db::error() + " Saving APInv";
  }
  return {};
}

Level Form::SaveRecord() {
  if (Request == InsertRecord || Request == ChangeRecord) {
    // The invoice number, before any release is booked: an invoice of the subcontractor
    // holding it now that the entry's look did not see was written at another station
    // since. The save is undone and its warning asked; the number's entry tests run again
    // for a number typed anew, and keeping the number saves again.
    if (const auto found = invoices::DuplicateSinceLook(NumberLook, APIB.VendorID, APIB.InvoiceNo.view(),
                                                        APIB.InvoiceID)) {
      RetInvoiceSaved = 0;
      ReportAfterSave([this, found] {
        if (WarnDuplicateNumber(found) == 2) {
          invoices::SeenAlso(NumberLook, found);
          w_.post(klv::ui::Event::Accepted, "?OK");
        }
      });
      return Level::Notify;
    }
    std::string refusal;
    std::string failed = WriteReleases(refusal);
    if (!refusal.empty()) {
      ReportAfterSave([refusal] {
        (void)refusal;
        klv::ui::message("You cannot select more retention for reconciliation than has been actually retained.",
                         "Retention Payment Amount Too High", MessageIcon::Exclamation);
      });
      return Level::Notify;
    }
    if (failed.empty()) failed = WritePayment();
    if (failed.empty()) failed = ConfirmDraft();
    if (!failed.empty()) {
      ReportAfterSave([failed] { klv::ui::message(failed); });
      return Level::Notify;
    }
  }
  return BrowseWindow::SaveRecord();
}

void Form::TakeCompleted() {
  invoices::CarryPayType(invoices::MOD::RememberPayType != 0);
  // What the form opened with is what it saved: a second save in this window moves the
  // posted invoices by the difference to it.
  OpeningLines = LinesOf(APIB.InvoiceID);
  RecordSaved = true;
  // A new invoice saved in wizard mode: the next one starts at the first step.
  if (OriginalRequest == InsertRecord && EntryWizard) WizardTo(1);
  invoices::LogInvoiceSaved(OriginalRequest == InsertRecord);
  // A consistent copy of the unposted invoice files after every save; a copy that cannot
  // be made is told (the invoice stays saved).
  if (const std::string failed = invoices::CopyUnpostedInvoiceFiles(); !failed.empty()) klv::ui::message(failed);
  BrowseWindow::TakeCompleted();
}

}  // namespace klvap::retention_form
