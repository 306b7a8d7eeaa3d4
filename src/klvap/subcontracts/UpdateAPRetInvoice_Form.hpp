#pragma once
// The retention payment invoice form's window manager, shared by its source files:
//   UpdateAPRetInvoice.cpp         window, opening, priming, caption, refresh, closing
//   UpdateAPRetInvoice_Fields.cpp  what each accepted field and button does
//   RetentionLines.cpp             the subcontract's position, the lines and their spreads
//   UpdateAPRetInvoice_Save.cpp    the OK button's checks and writes
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvap/invoices/InvoiceAttachments.hpp"
#include "klvap/invoices/InvoiceNotes.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/TotallingList.hpp"
#include "klvap/subcontracts/Insurance.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/browse_eip.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/reservation.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap::retention_form {

using klv::abc::Level;
using form_controls::Beep;
using Money = klv::rt::Decimal<15, 2>;

class Form;

// The entries whose text case the user chooses, with the field that keeps the choice.
inline constexpr std::pair<const char*, const char*> kCaseFields[] = {{"?APIB:DESCRIPTION", "APIB:Description"},
                                                                     {"?APIB:CHECKNO", "APIB:CheckNo"}};

// The lines' sums at each refill: what they release, and what their invoices hold.
struct ReconcileSums {
  Money rec, remaining;
};
using ReconcileList = TotallingList<ReconcileSums>;
void AddReconciled(ReconcileSums& sums);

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

  // ---- values of the form ----------------------------------------------------------------
  Money OriginalContract, OriginalBudget, ChangeOrders, CurrentBudget, PriorBillingAmount;
  klv::rt::Decimal<15, 4> OriginalQuantity, OriginalUnitBudget, ChangeOrderUnits, CurrentUnitBudget, UnitsToDate;
  klv::rt::Real PriorBillingPercent = 0;
  Money RetainedAmount, ThisInvoiceAmount;
  Money TotalRec, TotalRetentionRemaining;
  Money GrossAmount, BackCharges, NetAmount;
  klv::rt::Real DiscountRate = 0;
  klv::rt::Text<12> BackChargeAccount;
  klv::rt::Text<10> BackChargeJob;
  klv::rt::Text<18> BackChargeCostCode;
  klv::rt::Text<40> ChangeOrderDescription;
  klv::rt::Text<60> JobName;
  klv::rt::Text<100> CostDescription;
  klv::rt::Text<50> VendorName;
  klv::rt::Text<20> RecordCountDisplay;
  klv::rt::Byte RetInvoiceSaved = 0;
  klv::rt::Byte EntryWizard = 0;
  int WizardStep = 1;
  // The lines as they stood when the form opened or last saved: the save of an invoice
  // whose lines are edited in place (a new one) moves the posted invoices by the difference.
  std::vector<klvdata::APDETB_Record> OpeningLines;
  // A saved invoice's lines are edited as a copy of this station's, under a number of its
  // own and marked unconfirmed, which the posting, the batch browse's delete and every
  // other reader of the invoice's lines do not see: OK puts the copy in place of the saved
  // lines in the save's transaction, closing without a save drops it. The number reserved
  // for it (invalid while the lines are edited in place); the invoice whose lines the list
  // shows and the form's spreads and checks read (the copy's, or the invoice's own), and
  // the list's copy of it, set at each refresh.
  klv::db::Reservation Draft;
  // The copy could not be had (its number, its lock or its writes refused): the saved
  // invoice's lines stay as saved in this opening, nothing of them written, and what would
  // change them is refused; the data layer's sentence of why, when it has one.
  bool LinesHeld = false;
  std::string LinesHeldWhy;
  klv::rt::ULong LinesID() const;
  klv::rt::ULong LinesInvoice = 0;
  // The job accepted as inactive for this invoice.
  bool InactiveJobConfirmed = false;
  // What the invoice number's entry saw of the subcontractor's invoices with that number:
  // the save looks again and asks about one written at another station since.
  invoices::DuplicateLook NumberLook;

  // ---- the list ---------------------------------------------------------------------------
  ReconcileList Lines{*this, "?RECLIST", klvdata::APDETB, AddReconciled, [this](const ReconcileSums& s) {
                         TotalRec = s.rec;
                         TotalRetentionRemaining = s.remaining;
                       }};
  std::unique_ptr<klv::abc::EIPManager> LineEdit;
  // The Insurance, Attachments and Notes tabs (the invoice forms' shared ones).
  subcontracts::InsuranceTab Insurance{*this};
  klv::abc::BrowseClass Attachments{*this, "?IMAGELIST", klvdata::IMAGES};
  attachments::AttachmentState AttachState;
  invoice_notes::InvoiceNoteList Notes{*this};

  // ---- opening (UpdateAPRetInvoice.cpp) ------------------------------------------------
  void BuildWindow();
  void ShowPayTypeControls();
  void ShowBackchargeControls();
  void ShowTabWeights();
  // The entry wizard (EntryWizard.cpp); a refusal that names a step shows it first.
  void SetUpEntryWizard();
  void ShowWizardStep();
  void WizardTo(int step);
  // A refusal of the save or the check: the wizard's `step` shown and the entry `equate`
  // (when given) selected; answers Notify.
  Level Refuse(int step, const char* equate = nullptr);
  void ShowCaption();
  void ReadJobCostVendor();
  void RestoreOpeningLines();
  // The copy of a saved invoice's lines the clerk edits (RetentionLines.cpp): made as a
  // change opens (false when it cannot be had: the lines are then held, below), put in
  // place of the saved lines at OK (inside the save's transaction; an error text or
  // empty), and let go as the form closes (its lines removed, its number and lock given
  // back).
  bool OpenDraft();
  std::string ConfirmDraft();
  void DropDraft();
  // Holds the saved lines for this opening: the list edits none, and the entries and
  // buttons that build or spread them are disabled.
  void HoldLines(std::string why);
  // Hides Reconcile; the apportion buttons take its place under the list.
  void HideReconcile();
  // When the lines are held, tells the clerk so in one box ("Lines Cannot Be Changed"):
  // true, and the caller changes nothing.
  bool TellLinesHeld() const;

  // ---- fields (UpdateAPRetInvoice_Fields.cpp) -----------------------------------------
  Level TakeAcceptedFirst(const std::string& f);
  void TakeAcceptedSecond(const std::string& f);
  Level TakeJob();
  Level TakeInvoiceNumber();
  // The "Duplicate Invoice Warning" naming the invoice found; answers the button.
  int WarnDuplicateNumber(const invoices::DuplicateSince& found);
  Level TakeCheckNumber();
  Level TakeCostCode();
  void TakeChangeOrder();
  void TakeChangeOrderLookup();
  void TakeChangeOrderLine(klv::rt::Long codid, const std::string& code);
  void TakePaidBox();
  void TakeInvoiceDate();
  enum class NoteOwner { Job, Vendor, CostLine };
  void ShowImportantNotes(NoteOwner owner, const std::string& id, const char* title);
  klv::rt::Long DueDateFor(klv::rt::Long invoiceDate) const;
  // Runs a lookup of the form (1 job, 2 cost code, 3 account); true when completed.
  bool Lookup(int number);

  // ---- the subcontract and its lines (RetentionLines.cpp) ---------------------------------
  void CalcRetentionBillingPosition();
  void ShowRetentionChangeOrder();
  void CalcRetainedToDate();
  void BuildRetentionLines();
  void RecalcRetInvoiceTotals();
  void TakeThisInvoiceAmount();
  void ApportionRetentionByPercent();
  void ApportionRetentionOldestFirst();
  // Another unposted retention payment invoice of the invoice's job and cost code.
  bool AnotherRetentionInvoice() const;
  // Refuses the cost code of a subcontract that has one already (Notify).
  Level RefuseSecondRetentionInvoice();

  // ---- the save (UpdateAPRetInvoice_Save.cpp) -------------------------------------------
  Level TakeOK();
  Level SaveRecord() override;
  std::string WritePayment();
  std::string WriteReleases(std::string& refusal);

  klv::ui::Window w_;
  // The invoice in the window was saved (a batch insert primes the next one unsaved).
  bool RecordSaved = false;

 private:
  std::string old_procedure_;
};

// The lines of an invoice, in key order.
std::vector<klvdata::APDETB_Record> LinesOf(klv::rt::ULong invoice);
// The copies of stations whose program ended (killed, or the station lost) while the clerk
// edited: their lines removed. Failures are shown and the walk goes on.
void SettleEndedDrafts();
// Released amounts by posted invoice.
std::map<klv::rt::ULong, klv::rt::Dec> ReleasesOf(const std::vector<klvdata::APDETB_Record>& lines);

}  // namespace klvap::retention_form
