// The subcontract invoice form's OK: the checks that may refuse the invoice, then, in the
// save's one transaction with the invoice row, its batch read again under the batch's lock,
// its payment fields, its prepaid payment row and its lines' payment traces; once the
// invoice is saved the activity line, the backup copies of the batch files and the values
// carried to the next invoice.
#include <string>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/SubInvoiceForm.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"

namespace klvap::sub_invoice {

using namespace klvap::window_names;
namespace MOD = klvap::invoices::MOD;

namespace {

std::string Currency(const Money& m) { return clip(klvmisc::EDITCURRENCY(klv::rt::Value(m.to_double()), "Amount", "")); }

}  // namespace

klv::ui::Level Form::TakeOK() {
  auto& w = w_;
  DropSaveSteps();
  Update();
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
  // 1-3. the job
  if (clip(APIB.JobID).empty()) return Refuse(1, "?APIB:JOBID");
  {
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = APIB.JobID;
    if (JCHEADER.get(JCHEADER.KeyJobID) != 0) {
      klv::ui::message("Job " + clip(APIB.JobID) + " is not a valid job.", "Invalid Job ID", MessageIcon::Information);
      return Refuse(1, "?APIB:JOBID");
    }
    if (JCH.Active == 0 && MOD::InactiveJobOK == 0 &&
        !invoices::ConfirmInactiveJob("Job " + clip(APIB.JobID) + " has been marked Inactive. Are you sure|" +
                                      "you want to charge the invoice to this job?"))
      return Level::Notify;
  }
  // 4. the invoice number
  if (invoices::WantsMissingInvoiceNumber("No invoice number has been entered.  Do you wish to enter one?")) {
    return Refuse(2, "?APIB:INVOICENO");
  }
  // 5-6. the cost code and its budget line
  if (clip(APIB.CostCode).empty()) return Refuse(1, "?APIB:COSTCODE");
  {
    const klv::abc::BufferGuard keep(JCC);
    JCCOST.clear();
    JCC.JobID = APIB.JobID;
    JCC.EntryMask = APIB.CostCode;
    const bool budgeted = JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
                          clip(JCC.JobID) == clip(APIB.JobID) && clip(JCC.EntryMask) == clip(APIB.CostCode);
    if (!budgeted) {
      klv::ui::message("Cost Code " + clip(APIB.CostCode) + " is not budgeted|" + "on Job " + clip(APIB.JobID) + ".",
                       "Invalid Cost Code", MessageIcon::Information);
      return Refuse(1, "?APIB:COSTCODE");
    }
  }
  // 7. something billed
  if (APIB.ApprovedAmount == 0 && APIB.Retention == 0 && B.BackCharges == 0)
    return Refuse(3, w.control("?THISINVOICEAMOUNT").focusable() ? "?THISINVOICEAMOUNT" : nullptr);
  // 8. an instant check printed, or a prepaid invoice
  if (!invoices::PrepaidSaveConfirmed("This invoice has been flagged as having been pre-paid.  |Do you wish to proceed "
                                      "with saving the invoice?",
                                      true))
    return Refuse(2, "?APIB:PREPAID");
  // 9. the maximum invoice amount
  if (!invoices::AmountWithinMaximum(B.GrossAmount, "@n-18.2")) return Level::Notify;
  // 10. overbilling
  {
    const bool co = APIB.CODID != 0;
    const Money& limit = co ? B.ChangeOrders : B.CurrentBudget;
    if (B.BilledToDate > limit) {
      Beep();
      if (klv::ui::message("The Billed to Date amount of " + Currency(B.BilledToDate) + " on this invoice|" +
                               (co ? "exceeds the Change Order amount of " : "exceeds the Current Contract amount of ") +
                               Currency(limit) + ".||" + "Do you wish to save the invoice anyway?",
                           "Confirm OverBilling", MessageIcon::Question, "&Yes|&No") != 1)
        return Level::Notify;
    }
  }
  // The invoice's payment goes with the invoice row, in one transaction, once nothing can
  // refuse the save any more.
  APIB.Attachments = attachments::InvoiceHasAttachments(APIB.InvoiceID) ? 1 : 0;
  RecordWasChanged = RecordChanged();
  AddSaveStep([]() -> std::string {
    // The batch as it is now, under the lock its posting takes: nothing is saved into a
    // batch another station posted or deleted since the form opened.
    if (std::string e = invoices::BatchStillOnFile(APIB.BatchNo.view(), "The invoice was not saved."); !e.empty())
      return e;
    subcontracts::SetPaymentFields(APIB);
    return subcontracts::WritePayment(APIB);
  });
  if (Request == InsertRecord) {
    if (APB.DefaultPayType == 0 && APIB.Prepaid != 0) ShowPayTypeFields();
  }
  return Level::Benign;
}

Level Form::SaveRecord() {
  // The invoice number: an invoice of the vendor holding it now that the entry's look did
  // not see was written at another station since; its warning is asked once the save is
  // undone, and keeping the number saves again.
  if (Request == InsertRecord || Request == ChangeRecord) {
    if (const auto found = invoices::DuplicateSinceLook(NumberLook, APIB.VendorID, APIB.InvoiceNo.view(),
                                                        APIB.InvoiceID)) {
      // Again the button that saved: OK, or "Print Check" (whose save comes before the check).
      const std::string again = w_.field() == "?PRINTCHECK" ? "?PRINTCHECK" : "?OK";
      ReportAfterSave([this, found, again] {
        if (WarnDuplicateNumber(found) == 2) {
          invoices::SeenAlso(NumberLook, found);
          w_.post(klv::ui::Event::Accepted, again);
        }
      });
      return Level::Notify;
    }
  }
  return BrowseWindow::SaveRecord();
}

void Form::TakeCompleted() {
  SubInvoiceSaved = true;
  const bool required_filled = !clip(APIB.JobID).empty() && !clip(APIB.CostCode).empty() && APIB.VendorID != 0 &&
                               APIB.InvoiceDate != 0;
  if (OriginalRequest == InsertRecord || (RecordWasChanged && required_filled))
    invoices::LogInvoiceSaved(OriginalRequest == InsertRecord);
  if (const std::string failed = subcontracts::BackUpBatchFiles(); !failed.empty())
    klv::ui::message(failed, "Backup Copy", MessageIcon::Exclamation);
  if (OriginalRequest == InsertRecord) {
    invoices::CarryPayType(APB.DefaultPayType != 0);
    w_.control("?APIB:DISCOUNT:2:PROMPT").hidden = true;
    w_.control("?APIB:DISCOUNT:2").hidden = true;
    if (EntryWizard) {
      WizardStep = 1;
      ShowWizardStep();
    }
  }
  klv::abc::WindowManager::TakeCompleted();
}

}  // namespace klvap::sub_invoice
