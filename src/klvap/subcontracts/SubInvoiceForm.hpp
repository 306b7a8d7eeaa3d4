#pragma once
// The subcontract invoice form's window manager, shared by its source files:
//   SubInvoiceForm.cpp          window, opening, priming, caption, wizard, pay type layout,
//                               tab emphasis, closing
//   SubInvoiceActions.cpp       what each accepted control does (header, tabs)
//   SubInvoiceSave.cpp          the OK button's checks and the writes of the save
//   SubInstantCheck.cpp         "Print Check": the instant check of a hand-check invoice
//   SubCommitmentForm.cpp       the form fitted to bill a subcontract commitment line by line
#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvap/invoices/InvoiceAttachments.hpp"
#include "klvap/invoices/InvoiceNotes.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/subcontracts/Insurance.hpp"
#include "klvap/subcontracts/SubFormCommon.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap::sub_invoice {

using klv::abc::Level;
using form_controls::Beep;
using subcontracts::Money;

class Form : public klv::abc::BrowseWindow, public attachments::FormAttachmentHost<Form> {
 public:
  Form();

  // The Attachments tab (InvoiceAttachments.cpp): what follows a change of its list.
  void AttachmentsChanged() override;

  Level Init() override;
  Level Kill() override;
  void PrimeFields() override;
  void TakeCompleted() override;
  void Reset(bool force = false) override;
  Level TakeEvent() override;
  Level TakeAccepted() override;
  Level TakeSelected() override;
  Level TakeFieldEvent() override;
  Level TakeWindowEvent() override;

  // ---- values of the form ----------------------------------------------------------------
  subcontracts::BillingFigures B;
  klv::rt::Text<35> TempJobName, TempCostCodeDesc;
  klv::rt::Text<30> ChangeOrderDescription;
  klv::rt::Text<50> LocalVendorName;
  // The subcontractor name combo's list, and whether it opens when it next takes the focus.
  klv::abc::QueueList<klvap::VendorRow> VendorNames{klvap::VendorQueue};
  bool DropVendorNames = false;
  klv::rt::Text<30> LOC_AccountDesc;
  klv::rt::Text<12> BackChargeAccount;
  klv::rt::Text<10> BackChargeJob;
  klv::rt::Text<14> BackChargeCostCode;
  klv::rt::Byte EntryWizard = 0;
  int WizardStep = 1;
  bool SubInvoiceSaved = false;
  bool PrintCheckRight = false;
  // An instant check's save stored the invoice: a Cancel keeps it with its attachments.
  bool InstantCheckSaved = false;
  bool RecordWasChanged = false;  // the OK under way changes a stored invoice
  klv::rt::ULong OpenedID = 0;  // the invoice in the window, as opened or primed
  // The invoice number's look for duplicates at its entry, looked at again by the save.
  invoices::DuplicateLook NumberLook;
  // The name the form goes by (error reports, auto-entry section); the commitment form
  // bills a commitment and has no change-order entries.
  std::string FormName = "UpdateAPSubInvoice";
  bool BillsCommitment = false;

  // ---- the Insurance tab (Insurance.cpp) ---------------------------------------------------
  subcontracts::InsuranceTab Insurance{*this};

  // ---- the Attachments and Notes tabs ------------------------------------------------------
  klv::abc::BrowseClass Attachments{*this, "?IMAGELIST", klvdata::IMAGES};
  attachments::AttachmentState AttachState;
  invoice_notes::InvoiceNoteList Notes{*this};
  // The lookups that open an attachment's and a note's form (the commitment form, without a
  // co-payee lookup, numbers them one lower).
  int AttachmentFormNumber() const { return BillsCommitment ? 9 : 10; }
  int NoteFormNumber() const { return BillsCommitment ? 10 : 11; }

  // ---- opening, layout and display (SubInvoiceForm.cpp) ----------------------------------
  virtual void BuildWindow();
  void Caption();
  void SetUpEntryWizard();
  void ShowWizardStep();
  // A refusal that names a wizard step shows that step first.
  void WizardTo(int step);
  // A refusal of the save or the check: the wizard's `step` shown and the entry `equate`
  // (when given) selected; answers Notify.
  Level Refuse(int step, const char* equate = nullptr);
  void ShowPayTypeFields();
  void ApplyPayTypeDefaults();
  void LookupPaymentAccountName();
  void ShowChangeOrder();
  // A batch's next new invoice primed in the open window starts as a new window does.
  void StartAsNew();
  void ShowBackchargeFields();
  void ShowDiscountTotals();
  void TabEmphasis();
  void LookupJobName();
  void LookupCostCodeName();
  // The cost line of the invoice's job and cost code into JCC; false when there is none.
  bool ReadCostLine();
  void CalcBillingPosition();
  void SumRetainedToDate();
  void RecalcTotals();
  void CalcSubDiscountExpires();
  void StoreBackchargeAccount();

  // ---- field actions (SubInvoiceActions.cpp) ---------------------------------------------
  Level Before(const std::string& f);
  Level After(const std::string& f);
  // The job search by name on a job entry; Notify when nothing was chosen.
  Level SearchJob(const std::string& equate, klv::rt::Text<10>& job);
  // Runs lookup `n`; Notify (the entry selected) when nothing was chosen.
  Level Lookup(const std::string& equate, int n);
  Level TakeJobAfter();
  Level TakeCostCodeAfter();
  Level TakeVendorName();
  Level TakeVendorBefore();
  Level TakeVendorAfter();
  Level TakeInvoiceNumber();
  // The "Duplicate Invoice Warning" of a posted (`found`) or an unposted invoice of the vendor
  // with the number: 1 change the number (cleared and selected), 2 keep it, 3 view the
  // posted invoice (shown here).
  int WarnDuplicateNumber(const invoices::DuplicateSince& found);
  Level TakeChangeOrder();
  Level TakeChangeOrderLookup();
  void VendorFromCostLine();
  void ShowImportantNotes(bool job);
  // The change-order line chosen with a cost code (TEST) taken into the invoice.
  void TakeChangeOrderLink();
  // The insurance warnings and the vendor's notes for the subcontractor in APV (not in the
  // accept-all pass); the accepted surcharge rates become the invoice's rate.
  void CheckInsurance();
  // The Insurance tab's figures, list and caption from the subcontractor of the invoice.
  void ShowInsurance();

  // ---- "Print Check" (SubInstantCheck.cpp): Notify when the run stopped ------------------
  Level TakePrintCheck();

  // ---- the save (SubInvoiceSave.cpp) -----------------------------------------------------
  virtual Level TakeOK();
  // The record's write, inside the save's transaction: the invoice number is looked for
  // again among the vendor's invoices; one the entry's look did not see undoes the save and
  // its warning is asked; keeping the number saves again.
  Level SaveRecord() override;

  klv::ui::Window w_;
  klvap::KeyboardNavigator Navigator;
};

}  // namespace klvap::sub_invoice
