#pragma once
// The vendor form's window manager, shared by the form's source files.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "klvap/shared/AttachmentActions.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PHONE.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/USERDEF.hpp"
#include <memory>

#include "platform/abc/browse.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/browse_drop.hpp"
#include "platform/abc/browse_eip.hpp"
#include "platform/abc/form.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap::vendor_form {

using klv::abc::Level;

// A row of the list of free vendor ids.
struct PickRow {
  klv::rt::Text<8> VPQNumberDisplay;
  klv::rt::ULong VPQVendorID = 0;
  KLV_QUEUE_FIELDS(&PickRow::VPQNumberDisplay, &PickRow::VPQVendorID)
};
struct OnFileRow {
  klv::rt::ULong VFQVendorID = 0;
  KLV_QUEUE_FIELDS(&OnFileRow::VFQVendorID)
};

// A row of the payment list: one payment transaction. The list's stripes are declared on
// the list (PaymentList), not carried by the row.
struct PaymentRow {
  klv::rt::Text<20> CheckNo;
  klv::rt::Long PaidDate = 0;
  klv::rt::Decimal<15, 2> Amount;
  klv::rt::Decimal<15, 2> Retention;
  klv::rt::ULong GLTransID = 0;
  KLV_QUEUE_FIELDS(&PaymentRow::CheckNo, &PaymentRow::PaidDate, &PaymentRow::Amount, &PaymentRow::Retention,
                   &PaymentRow::GLTransID)
};

class Form;

// The invoice history list: while "Totals:" is ticked, every reset from the view totals the
// amounts and counts the invoices of its current order, range and filter.
class InvoiceList : public klv::abc::BrowseClass {
 public:
  explicit InvoiceList(Form& form);
  bool SetSort(int order, bool force = false) override;
  bool ResetSort(bool force) override;
  void ResetFromView() override;
  // The totals are stored only when the list was read to its end.
  void TakeViewEnd(bool ok) override;
  // The hold or void icon and the attachment icon in front of each row.
  void SetQueueRecord(klv::abc::BrowseRow& row) override;
  // Besides the list's own events, the keys and spin steps of the two search dates.
  Level TakeEvent() override;

 private:
  Form& form_;
  // The totals of the whole list.
  struct Totals {
    klv::rt::Decimal<15, 2> invoices, paid, remaining;
    klv::rt::Long count = 0, open = 0, paid_count = 0;
  };
  bool WholeListTotals(Totals& out);
  bool totalling_ = false;
};

// The purchase order history: the attachment icon in front of each row.
class PurchaseOrderList : public klv::abc::BrowseClass {
 public:
  explicit PurchaseOrderList(Form& form);
  void SetQueueRecord(klv::abc::BrowseRow& row) override;
};

class Form : public klv::abc::BrowseWindow {
 public:
  Form();

  Level Init() override;
  Level Kill() override;
  void Ask() override;
  void PrimeFields() override;
  int Run(int number, int request) override;
  using klv::abc::WindowManager::Run;
  Level TakeAccepted() override;
  Level TakeNewSelection() override;
  Level TakeFieldEvent() override;
  // Registers the areas' accepted-control handling as parts of the window.
  void AddAreaParts();
  Level TakeWindowEvent() override;
  Level TakeSelected() override;
  Level TakeEvent() override;
  void Reset(bool force = false) override;
  void TakeCompleted() override;

  // ---- the form's values besides the record ----------------------------------------
  klv::rt::Text<20> LOC_DefaultInvoiceType;
  klv::rt::Text<25> DefaultPayType;
  klv::rt::Byte LOC_AccountOnCheckFace = 0;
  klv::rt::Byte LOC_AccountInDescription = 0;
  klv::rt::Text<40> CoPayeeName;
  klv::rt::Text<40> LOC_WCompCompliance, LOC_LiabCompliance, LOC_ExLiabCompliance, LOC_AutoCompliance;
  klv::rt::Byte RemitOption = 0;
  klv::rt::Byte EntryWizard = 0;
  klv::rt::Byte EditUserDefined = 0;
  std::array<klv::rt::Text<30>, 10> TabTitles{};
  klv::rt::Text<30> TabTitle;
  klv::rt::Text<35> IdAndName;
  klv::rt::ULong LastInsertedID = 0;
  klv::rt::Byte HoldAtStart = 0;
  int CurrentWizardTab = 1;
  int LastWizardTab = 10;
  klvdata::APVENDOR_Record LoadedCopy{};  // the compared fields as loaded (change mode)
  klvdata::USERDEF_Record Labels{};
  // The user-defined tab's prompts: the company's caption, or "User Defined n" when blank.
  std::array<klv::rt::Text<40>, 15> UserDefinedPrompts{};
  klv::rt::Queue<PickRow> PickList;
  klv::rt::Queue<OnFileRow> OnFile;

  // ---- routines ----------------------------------------------------------------------
  void BuildWindow();
  void BuildPickList();
  void SelectPickRow();
  // Holds `id` for the new vendor in place of the id held (rows added before OK hang on
  // it). False when it is on file or being added elsewhere; `tell` says so to the user.
  bool ReserveVendorID(klv::rt::ULong id, bool tell);
  void ReadUserDefined();
  void ShowUserDefinedPrompts();
  void RegisterAutoEntry();
  void ShowDueOptions();
  void ShowCodesAsText();
  void ShowWizardMode();
  void StepWizard(bool forward);
  void StepWizardBackTo(int tab);
  bool MayChangeVendors() const;
  // The save rules of OK before the window manager's own handling; Notify stops.
  Level SaveRulesBeforeOK();
  void SaveRulesAfterOK();
  // The save's steps for other files: each answers an empty text, or the failure to report.
  std::string SaveUserDefinedLabels();
  std::string CarryHold();
  std::string CarryContactManager();
  // Whether unpaid invoices keep another remit-to address and the user wants them changed.
  bool AskCarryRemitTo();
  std::string CarryRemitTo();
  void KeepVendorQueue();
  // Window and field events.
  void SetAlerts();
  void ApplyTextCase();
  void ReadIniSettings();
  void WriteIniSettings();
  void ShowAccountOptions();
  void ShowCompliance();
  void StoreCompliance();
  Level TakeLookupButton(const std::string& button);
  Level TakeLookupEntry(const std::string& entry);
  void ShowCoPayeeName();
  struct LookupRule;
  std::vector<LookupRule> Lookups();
  // A new vendor that was not saved leaves no rows of other files under its id.
  void RemoveUnsavedChildren();
  void TakeBankData();
  // Tab captions in bold where the vendor has rows.
  void ShowInvoiceTabWeights();
  void ShowListTabWeights();
  // The lists of rows that hang on the vendor.
  void SetupLists();
  void TagNote();
  void TagAllNotes();
  void UntagAllNotes();
  // A small list whose rows show icons and whose events the form sees around the list's
  // own handling.
  class SmallList : public klv::abc::BrowseClass {
   public:
    using klv::abc::BrowseClass::BrowseClass;
    // The icon numbers of a row whose record is in the buffer (after the values).
    std::function<void(klv::abc::BrowseRow&)> RowIcons;
    // Offered each event before the list: Notify when it took the event.
    std::function<Level()> BeforeEvent;
    // Each event after the list's own handling.
    std::function<void()> AfterEvent;
    void SetQueueRecord(klv::abc::BrowseRow& row) override;
    Level TakeEvent() override;
  };
  klv::rt::Text<50> LocalContactName;
  klv::abc::BrowseClass Phones{*this, "?LIST:1", klvdata::PHONE};
  klv::abc::BrowseClass Contacts{*this, "?LIST:2", klvdata::CONTACT};
  SmallList Expirations{*this, "?LIST:3", klvdata::EXPIRE};
  SmallList Notes{*this, "?LIST:4", klvdata::NOTES};
  SmallList RemitTo{*this, "?LIST:5", klvdata::ARSHIPTO};
  SmallList Attachments{*this, "?IMAGELIST", klvdata::IMAGES};
  // The amounts paid per year, edited in place.
  SmallList AmountsPaid{*this, "?LIST:6", klvdata::APHIST};
  std::unique_ptr<klv::abc::EIPManager> AmountsPaidEdit;

  // Attachments added, removed and opened on their tab.
  void TakeAttachmentAdd();
  void TakeAttachmentDelete();
  void TakeAttachmentOpen();
  std::string DroppedFiles;  // comma-separated paths dropped on the form

  // The remembered classifications behind APV:Category.
  std::unique_ptr<klv::abc::FileDropComboClass> Classification;

  // The invoice and purchase order history.
  void SetupHistory();
  // The history lists' own controls (totals, searches) before and after the window
  // manager's handling of an accepted event.
  Level TakeHistoryListAccepted(const std::string& equate);
  Level TakeHistoryListAcceptedAfter(const std::string& equate);
  void ChooseInvoiceOrder();
  Level SearchInvoiceFile();
  void ShowSearchControls();
  klv::rt::Text<10> InvoiceJobLimit;
  klv::rt::Byte LOC_HideVoids = 0;
  klv::rt::Text<20> SearchType;
  klv::rt::Text<20> SearchText;
  klv::rt::Long SearchDate = 0;
  klv::rt::Decimal<15, 2> SearchAmount;
  // An invoice found by the search, with the values its list columns show.
  struct SearchHit {
    klv::rt::ULong InvoiceID = 0;
    std::string InvoiceNo, Description, CheckNo;
    klv::rt::Long InvoiceDate = 0, PaidDate = 0;
    klv::rt::Decimal<15, 2> Amount, AmountPaid, AmountRemaining;
  };
  // Puts the results in the order of the invoice list's column-header sort (read order
  // when the list has none, or its sorted column has no result value).
  void OrderSearchResults();
  std::vector<SearchHit> SearchResults;  // invoices found
  std::size_t NextResult = 0;
  InvoiceList Invoices{*this};
  // The totals and counts under the invoice list ("Totals:").
  void TakeCalcTotals();
  void ShowTotals();
  klv::rt::Byte CalcTotals = 0;
  klv::rt::Decimal<15, 2> InvoiceTotal;
  klv::rt::Decimal<15, 2> PaidTotal;
  klv::rt::Decimal<15, 2> RemainingTotal;
  klv::rt::Long LOC_TotalInvoices = 0;
  klv::rt::Long LOC_TotalOpenInvoices = 0;
  klv::rt::Long LOC_TotalPaidInvoices = 0;
  klv::rt::Text<40> LOC_RecordCountDisplayInvoice;
  // The search over the invoice list's rows once it holds them all (FileLoaded).
  Level SearchLoadedInvoices();
  // A calendar button of a search date: the date picked goes into the date.
  void TakeSearchCalendar(const std::string& button);
  PurchaseOrderList PurchaseOrders{*this};
  // The purchase order search over the list's rows, from the row after the highlighted one.
  Level SearchPurchaseOrders();
  void ShowPOSearchControls();
  klv::rt::Text<20> LOC_POSearchType;
  klv::rt::Text<20> LOC_POSearchString;
  klv::rt::Long LOC_POSearchDate = 0;
  klv::rt::Decimal<15, 2> LOC_POSearchAmount;
  klv::rt::Text<20> LOC_RecordCountDisplayPO;
  klv::rt::Text<20> LOC_RecordCountDisplayDistribution;
  // The payments, one row per payment transaction, and the invoices the highlighted one paid.
  // They are read when the clerk first turns to the Payments sub-tab; until then the form
  // knows only whether the vendor has any.
  void LoadPayments();
  bool PaymentsLoaded = false;
  bool AnyPayments = false;
  void ShowPaymentCount();
  void TakePayment();
  // The payment list sorts by its headers (a second click reverses, Shift+click puts the
  // check number order back) and stripes its even rows.
  klv::rt::Queue<PaymentRow> Payments;
  klv::abc::QueueList<PaymentRow> PaymentList{Payments};
  klv::rt::ULong LPQ_GLTransID = 0;
  klv::rt::Text<20> LOC_RecordCountDisplayPayments;
  klv::abc::BrowseClass Distribution{*this, "?PAYMENTDISTRIBUTIONLIST", klvdata::APINVPMT};
  klv::rt::Byte InvoiceSortByDate = 0;

  // ---- the form's own buttons: copy from, map, e-mail, envelope, zip and phone editors,
  //      the default remit-to address, notes printing and the list exports
  //      (UpdateAPVendor_Actions.cpp) ------------------------------------------------------
  void SetupActions();  // their controls, after the tabs' own
  // An accepted control's work before the window manager's own handling (Notify ends the
  // event) and after it; Benign for controls that are not theirs.
  Level TakeActionAccepted(const std::string& equate);
  Level TakeActionAcceptedAfter(const std::string& equate);
  void CopyFrom();
  void CopyEmployeeDeposits(klv::rt::Long employee);
  Level SendEmail();
  void SetDefaultRemitTo();
  // "Send List Contents To..." for one list: the browse (null for the payment queue), its
  // header text, settings folder and whether it totals "Amount" and "Amt. Paid".
  void SendListContents(klv::abc::BrowseClass* list, const std::string& list_equate, const std::string& header,
                        const std::string& folder, bool totals);
  // Direct-deposit rows of an employee, gathered before they are copied to the vendor.
  struct EmployeeDepositRow {
    klv::rt::Long RecordID = 0;
    KLV_QUEUE_FIELDS(&EmployeeDepositRow::RecordID)
  };
  klv::rt::Queue<EmployeeDepositRow> EmployeeDepositQueue;

  // ---- the buttons under the invoice and purchase order history: viewers, holds, lien
  //      waivers, voids, payment selection (UpdateAPVendor_HistoryActions.cpp) -----------
  void AddInvoiceButtons(klv::ui::Control* tab);  // under the invoice list
  void AddPurchaseOrderButtons(klv::ui::Control* tab);  // under the purchase order list
  Level TakeHistoryAccepted(const std::string& equate);
  Level TakeHistoryAcceptedAfter(const std::string& equate);
  // The invoice sub-tabs show the invoice buttons, the payments sub-tab its own viewer button.
  void ShowHistoryButtons(bool payments);
  // Opens the invoice viewer on one posted invoice; afterwards the invoice is read again
  // into the invoice list's buffer.
  void ViewInvoice(klv::rt::Long invoice_id);
  // Places (HoldPayment asks the reason) or releases the highlighted invoice's payment hold.
  void TakeHold(bool place);
  Level PrintLienWaiver();
  Level VoidCheck();
  Level VoidInvoice();
  Level SelectForPayment();

  // ---- the small lists' own events: 1099 history, icons, note tags, attachment preview
  //      (UpdateAPVendor_Lists.cpp, UpdateAPVendor_Attachments.cpp) --------------------
  Level TakeListAccepted(const std::string& equate);
  Level TakeListAcceptedAfter(const std::string& equate);
  // Window events after the window manager's handling (a resize refits the preview).
  Level TakeListWindowEvent();
  // The 1099 preview of the highlighted year ("&Preview 1099").
  void Preview1099();
  // A left click on the notes list: highlights the row clicked; in the tag column it
  // presses "&Tag".
  Level TakeNoteClick();
  // The picture of the highlighted attachment beside the list, and its place: scaled to
  // the designed box (GLO:ImageX, GLO:ImageY, GLO:ImageWidth, GLO:ImageHeight) and centred.
  void ShowAttachmentPreview();
  void FitAttachmentPreview();
  attachments::AttachmentPreview Preview;

 private:
  klv::ui::Window w_;
  std::string old_procedure_;
};

// For an attachment or note added to vendor `id` on the form, inside the add's open
// transaction: takes the lock the vendor's delete takes and reads the vendor again. "" when
// it is on file, or new (`saved` false) and not on file; else a sentence that it was
// deleted at another station, `not_done` and what the clerk does now, or the lock's or
// read's failure. APV is kept.
std::string VendorStillOnFile(klv::rt::ULong id, bool saved, const std::string& not_done);

}  // namespace klvap::vendor_form
