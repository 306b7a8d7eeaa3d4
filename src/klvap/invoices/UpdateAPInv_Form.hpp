#pragma once
// The trade invoice form's window manager, shared by the form's source files:
//   UpdateAPInv.cpp            window, opening, priming, caption, closing
//   UpdateAPInv_Lists.cpp      the four lists, their totals and the note tags
//   UpdateAPInv_Display.cpp    pay type, GST/PST and purchase-order display, wizard, events,
//                              deferred recalculations, Reset
//   UpdateAPInv_Commands.cpp   what each accepted header field and button does
//   RetrieveVendorDefaults.cpp vendor defaults, terms dates, discount, notes, insurance
//   ApportionSalesTax.cpp      totals and the tax, PST and shipping spreads
//   UpdateAPInv_Save.cpp       the OK button's checks and writes
//   UpdateAPInv_PrintCheck.cpp "Print Check": the instant check of a hand-check invoice
//   ReconcilePO.cpp            the purchase order billed: its choice, switch, loading and
//                              Mark as Fully Received; a line handed to ReconcilePODetail
#include <functional>
#include <string>
#include <vector>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvap/invoices/InvoiceAttachments.hpp"
#include "klvap/invoices/InvoiceNotes.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/TotallingList.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap::invoice_form {

using klv::abc::Level;
using form_controls::Beep;
using Money = klv::rt::Decimal<15, 2>;
using attachments::AttachmentCaption;
using attachments::AttachmentKind;
using attachments::AttachmentState;
using attachments::BuildAttachmentControls;
using attachments::EndAttachmentControls;
using attachments::TakeAttachmentEvent;

class Form;

// The distribution lines' sums at each refill (taken outside purchase-order mode): pre-tax,
// taxable, subject to GST, subject to PST, carrying shipping, use tax.
struct LineSums {
  Money pre, taxable, gst, pst, shipping, use_tax;
};
using LineList = TotallingList<LineSums>;
void AddLine(LineSums& sums);

// The reconciled purchase order's lines' sums of what this invoice bills (taken in
// purchase-order mode): tax, pre-tax, subject to GST, subject to PST.
struct POLineSums {
  Money tax, pre, gst, pst;
};
using POLineList = TotallingList<POLineSums>;
void AddPOLine(POLineSums& sums);

class Form : public klv::abc::BrowseWindow, public attachments::FormAttachmentHost<Form> {
 public:
  Form();

  // The Attachments tab (InvoiceAttachments.cpp): a change of its list shows in the tabs' weights.
  void AttachmentsChanged() override { ShowTabWeights(); }

  Level Init() override;
  Level Kill() override;
  void Ask() override;
  void PrimeFields() override;
  void TakeCompleted() override;
  void Reset(bool force = false) override;
  void Update() override;
  Level TakeEvent() override;
  Level TakeAccepted() override;
  Level TakeSelected() override;
  Level TakeNewSelection() override;
  Level TakeFieldEvent() override;
  Level TakeWindowEvent() override;
  bool TakeWindowKeys();

  // ---- values of the form ----------------------------------------------------------------
  klv::rt::Text<10> EnteredVendor;
  klv::rt::Text<50> LocalVendorName;
  // The vendor drop list: inactive vendors in the vendor list's colours.
  klv::abc::QueueList<klvap::VendorRow> VendorNames{klvap::VendorQueue};
  // The vendor box's lines: a street line whole (the vendor's 50 characters), or the town
  // line (town, state and zip: 44 at most).
  klv::rt::Text<50> VLine1, VLine2, VLine3;
  klv::rt::Text<50> LOC_JobName;
  klv::rt::Text<30> LOC_AccountDesc;
  klv::rt::Real DiscountRate = 0;
  klv::rt::Decimal<7, 2> RetentionRate;
  klv::rt::Decimal<7, 3> PSTProvincePercent;
  Money InvoiceTotal;
  klv::rt::Byte Mark100Percent = 0;
  klv::rt::Byte EntryWizard = 0;
  int WizardStep = 1;
  klv::rt::ULong SavedPOID = 0;
  klv::rt::Text<12> SavedPONumber;
  klv::rt::Text<100> PreviousDescription;
  bool SavedFlag = false;
  std::vector<klvdata::APDETB_Record> LineSnapshot;
  bool SnapshotTaken = false;  // a change that never opened restores nothing
  Money TaxableTotal, GSTTotal, PSTTotal, ShippingTotal;
  bool POHasInventory = false;
  std::string SavedLineFormat;
  klv::rt::Text<3> VatAbbreviation;
  klv::rt::Real VatPercent = 0;  // the invoice id as the notes carry it
  bool PrintCheckRight = false;
  // An instant check's save stored the invoice: a Cancel keeps it with its attachments.
  bool InstantCheckSaved = false;
  bool InvoiceAdded = false;
  klvdata::APINVB_Record Opened{};  // the invoice as the form opened it (change mode)
  // The invoice number's look for duplicates at its entry, looked at again by the save.
  invoices::DuplicateLook NumberLook;

  // ---- the lists (UpdateAPInv_Lists.cpp) ----------------------------------------------
  POLineList POLines{*this, "?LIST", klvdata::PODETAIL, AddPOLine, [this](const POLineSums& s) { TakeSums(s); }};
  LineList Lines{*this, "?BROWSE:2", klvdata::APDETB, AddLine, [this](const LineSums& s) { TakeSums(s); }};
  klv::abc::BrowseClass Attachments{*this, "?IMAGELIST", klvdata::IMAGES};
  AttachmentState AttachState;  // the Attachments tab (InvoiceAttachments.cpp)
  invoice_notes::InvoiceNoteList Notes{*this};  // the Notes tab (InvoiceNotes.cpp)
  // A refill's sums taken into the invoice's figures.
  void TakeSums(const POLineSums& sums);
  void TakeSums(const LineSums& sums);
  void SetupLists(klv::ui::Control& poTab, klv::ui::Control& lineTab, klv::ui::Control& attachTab,
                  klv::ui::Control& notesTab);

  // ---- display rules (UpdateAPInv_Display.cpp) ------------------------------------------
  // GST and PST in place of one sales tax.
  static bool UsesGSTPST();
  static bool InCanada();
  void ShowPayTypeControls();
  void DefaultPayTypeFields();
  void ShowAccountDescription();
  void ShowGSTPST();
  void ShowVendorBox();
  void ShowPurchaseOrderMode();
  void SetUpEntryWizard();
  void ShowWizardStep();
  // A stop of the save that names a wizard step shows that step.
  void WizardTo(int step);
  // A refusal of the save or the check: the wizard's `step` shown and the entry `equate`
  // (when given) selected; answers Notify.
  Level Refuse(int step, const char* equate = nullptr);
  void ApplyTextCase();
  void ShowTabWeights();
  void RefillVendorList(bool active, bool inactive);
  void ShowDiscountTotals();
  void SetTaxButtonTip();

  // ---- commands (UpdateAPInv_Commands.cpp) -------------------------------------------
  Level TakeAcceptedFirst(const std::string& f);
  void TakeAcceptedSecond(const std::string& f);
  // The vendor typed: a number, or the start of a name (only active vendors when `activeOnly`).
  // Answers the number of matches (a number counts as one).
  int ResolveEnteredVendor(bool activeOnly);
  bool NameMatchedSeveral = false;
  bool DropVendorNames = false;  // the name list opens when it next takes the focus
  Level TakeJobEntry();
  Level TakeInvoiceNumber();
  // The "Duplicate Invoice Warning" of a posted (`found`) or an unposted invoice of the vendor
  // with the number: 1 keep the number, 2 not, 3 view the posted invoice (shown here).
  int WarnDuplicateNumber(const invoices::DuplicateSince& found);
  // The lookup pattern of the vendor, job and account fields: Notify when the picker was
  // cancelled (the focus is back in the field).
  Level LookupField(const std::string& equate, int procedure);
  void ShowJobNotes();
  void RecomputeDiscountFromRate();
  void CalculateTax();
  void ChangeLineDescriptions();
  // "Print Check" (UpdateAPInv_PrintCheck.cpp): Notify when the run stopped.
  Level TakePrintCheck();

  // ---- vendor defaults and terms (RetrieveVendorDefaults.cpp) --------------------------
  void RetrieveVendorDefaults();
  void CalcDiscountExpires();
  void CalcDiscount();
  void ShowVendorNotes();
  void WarnInsuranceExpired();
  void WarnInsuranceExpiring();

  // ---- totals and spreads (ApportionSalesTax.cpp) -------------------------------------
  void RecalcAmounts();
  void TakePendingTax();
  void ApportionSalesTax();
  void ApportionShipping();
  void ApportionPST();
  void SetPSTProvincePercent();

  // ---- the save (UpdateAPInv_Save.cpp) ------------------------------------------------
  Level TakeOK();
  // The record's write, inside the save's transaction: the invoice number is looked for
  // again among the vendor's invoices and a hand check's number again (CheckNumberHolder);
  // when an invoice the entry's look did not see, or something the clerk did not agree to,
  // carries it now, nothing is saved and the warning asked; keeping the number saves again.
  Level SaveRecord() override;
  std::string ConvertPOLines();
  // The account's check numbers lock for a hand check's save (klvmisc::HoldCheckNumbersLock);
  // blank when had or not needed, else the words for the clerk.
  std::string HoldHandCheckNumbers();
  std::string WritePayments();
  void CarryValues();

  // ---- opening and closing (UpdateAPInv.cpp) ------------------------------------------
  void BuildWindow();
  void RewriteOrderLines(const std::vector<klv::db::File*>& files,
                         const std::function<void(klvdata::PODETAIL_Record&, bool)>& take);
  void LoadPOValues();
  void RestoreLineSnapshot();
  void ClearPOValues();
  void SaveLineFormat();
  void ShowProofReference();
  void DeleteAttachments(klv::rt::ULong invoice);

  klv::ui::Window w_;
  // Enter and the arrow keys move between the entries (OK left alone).
  klvap::KeyboardNavigator Navigator;

 private:
  std::string old_procedure_;
  bool opened_files_ = false;
};

// ---- purchase order reconciliation (ReconcilePO.cpp) -------------------------------------
// The purchase order number typed (second phase of its accept).
void TakePONumber(Form& form);
// The purchase order picker button: the switch question (first phase), the picker (second).
klv::abc::Level TakePOLookupFirst(Form& form);
void TakePOLookupSecond(Form& form);
// The Change button of the purchase order lines (first phase): Notify stops the event.
klv::abc::Level TakePOLineChange(Form& form);
// Undoes what this invoice bills on the previous purchase order (SavedPOID).
void ClearPOReconciliation(Form& form);
// Loads the purchase order in POM into the invoice.
void GetPOInfo(Form& form);
// "Mark as Fully Received" checked or cleared.
void Mark100Percent(Form& form);

// Deletes the lines carrying an invoice id and their payment shares (stray lines under a
// number used again; the lines of a new invoice that was not saved).
void DeleteStrayLines(klv::rt::ULong invoice);

// Rewrites an order line from `l` (ReconcilePO.cpp); reports a failure.
void SaveOrderLine(const klvdata::PODETAIL_Record& l);

}  // namespace klvap::invoice_form
