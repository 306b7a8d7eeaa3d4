// The subcontract invoice form billing a subcontract commitment: the commitment picked by
// number or with the picker, its lines listed with what this invoice bills on each, the line
// form changing one line's amount, and the save writing one link row and one distribution
// line per billed line with the invoice.
#include <memory>
#include <string>
#include <vector>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/Insurance.hpp"
#include "klvap/subcontracts/SubInvoiceForm.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvap/subcontracts/UpdatePODetailAPInvoice.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap {
namespace sub_invoice {

using namespace klvap::window_names;
using subcontracts::CommitmentLine;
namespace MOD = klvap::invoices::MOD;

namespace {

// The commitment the invoice bills, read again under the lock the order's delete takes:
// a delete at another station either finds this invoice reconciling the order (and is
// refused) or has removed the order before the links are written. "" when on file, else
// why the invoice is not saved.
std::string CommitmentStillOnFile(klv::rt::ULong poid) {
  if (poid == 0) return {};
  if (const int rc = klvmisc::HoldPurchaseOrderLock(static_cast<long>(poid)); rc != 0 && rc != klv::db::NoTransaction)
    return klv::db::error() + " Locking POMaster";
  const klv::abc::BufferGuard keep(POM);
  POMASTER.clear();
  POM.POID = static_cast<klv::rt::Long>(poid);
  if (POMASTER.get(POMASTER.KeyPOID) == 0) return {};
  if (POMASTER.errorcode() != klv::db::RecordNotFound) return klv::db::error() + " Getting POMaster";
  return "The subcontract commitment this invoice bills is no longer on file: it was deleted at another station.|"
         "The invoice was not saved.";
}

const char* const kWrongType =
    "The record you selected is a standard Purchase Order|record. Please select a Subcontract Commitment record.";

class CommitmentForm : public Form {
 public:
  CommitmentForm() {
    FormName = "UpdateAPSubInvoiceCommitment";
    BillsCommitment = true;
  }

  // What this invoice bills on each line of its commitment.
  std::vector<CommitmentLine> Lines;
  Money TotalCommitmentOriginalBudget, TotalCommitment;
  // The totals under the lines as they show: the figures alone, without the blanks their
  // picture pads them with in front, so that a large one ("302,200.00") stays in its box
  // and does not push the next one across the tab's border.
  klv::rt::Text<20> ShownOriginalBudget, ShownCommitment, ShownThisInvoice;
  klv::rt::Long RememberedPOID = 0;
  std::string RememberedNumber;
  std::shared_ptr<klv::ui::RowsSource> Rows = std::make_shared<klv::ui::RowsSource>();

  void BuildWindow() override;
  Level Init() override;
  void PrimeFields() override;
  Level TakeAccepted() override;
  Level TakeOK() override;
  Level TakeFieldEvent() override;
  Level TakeSelected() override;

  void Refill();
  void LoadCommitment(bool isNew);
  void UnlinkCommitment();
  void ClearCommitment();
  void LeaveWithoutCommitment();
  bool Refused();
  bool SwitchConfirmed();
  Level TakeCommitment();
  Level TakeNumber();
  Level TakePicker();
  Level TakeJob();
  Level ChangeLine();
};

void CommitmentForm::BuildWindow() {
  Form::BuildWindow();
  auto& w = w_;
  w.help = "html/AP_Invoices.htm#ap_insert_or_change_a_subcontract_commitment_invoice_screen";
  // No quantities, no change order, no retained-to-date and no co-payee on this form.
  for (const char* c :
       {"?AMOUNT:HEAD", "?PERCENT:HEAD", "?QUANTITY:HEAD", "?ORIGINALUNITBUDGET", "?ORIGINALQUANTITY",
        "?CHANGEORDERUNITS", "?CURRENTUNITBUDGET", "?BILLEDTODATEQUANTITY", "?UNITSTODATE", "?APIB:QUANTITY",
        "?RETAINEDAMOUNT:PROMPT", "?RETAINEDAMOUNT", "?APIB:PENDINGCOPAYEE:PROMPT", "?APIB:PENDINGCOPAYEE",
        "?CALLCOPAYEELOOKUP"})
    w.control(c).hidden = true;
  // The billed amounts follow from the commitment's lines.
  for (const char* c : {"?BILLEDTODATE", "?BILLEDTODATEPERCENT", "?THISINVOICEAMOUNT", "?THISINVOICEPERCENT"})
    w.control(c).read_only = true;
  w.control("?BILLEDTODATE").pict("@n-15.2");
  w.control("?THISINVOICEAMOUNT").pict("@n-15.2");
  w.control("?APIB:PREPAID:RADIO2").text = "Paid by Handcheck";
  w.control("?PAYMENTGROUP").text = "";

  auto* hg = &w.control("?HEADERGROUP");
  auto& po = w.add(ControlKind::Button, "?CALLLOOKUP:PONUMBER", "", hg);
  po.icon = "Lookup.ico";
  po.tip = "Select a Subcontract Commitment";
  auto& number = w.control("?APIB:PURCHASEORDERID");
  number.width -= 16;
  po.place(number.x + number.width + 2, number.y - 1, 14, 14);

  // The commitment's lines stand where the plain form shows the quantities. The figures
  // close up to their captions (the amounts and percentages as wide as they need), so that
  // the list has the room to show a line's description beside its three amounts.
  auto* bt = &w.control("?BILLINGTAB");
  for (const char* c : {"?ORIGINALBUDGET", "?ORIGINALCONTRACT", "?CHANGEORDERS", "?CURRENTBUDGET", "?BILLEDTODATE",
                        "?PRIORBILLINGAMOUNT", "?THISINVOICEAMOUNT", "?APIB:RETENTION"}) {
    auto& amount = w.control(c);
    amount.place(76, amount.y, 64, amount.height);
    w.control(std::string(c) + ":PROMPT").width = 62;
  }
  for (const char* c : {"?BILLEDTODATEPERCENT", "?PRIORBILLINGPERCENT", "?THISINVOICEPERCENT", "?RETENTIONRATE"}) {
    auto& percent = w.control(c);
    percent.place(146, percent.y, 40, percent.height);
  }
  constexpr int kListX = 194, kListW = 380 - kListX;
  w.add(ControlKind::Prompt, "?COMMITMENTHEAD", "Commitment Line Items", bt).place(kListX, 172, kListW, 10);
  // The figures' headings stand on two lines, so that the three amounts show in the list's
  // width beside the description.
  w.add(ControlKind::List, "?PODLIST", "", bt)
      .list_format("116L(2)|M~Description~@s200@58R(2)|M~Original\nAmount~@n-15.2@58R(2)|M~This\nCommitment~@n-15.2@"
                   "88R(2)|M~This\nInvoice~@n-15.2@")
      .rows(Rows)
      .place(kListX, 184, kListW, 98);
  // Each total stands under the column it adds up.
  const struct {
    const char* equate;
    klv::rt::Text<20>* shown;
    int column;
  } totals[] = {{"?TOTALCOMMITMENTORIGINALBUDGET", &ShownOriginalBudget, 2},
                {"?TOTALCOMMITMENT", &ShownCommitment, 3},
                {"?THISINVOICEAMOUNT:2", &ShownThisInvoice, 4}};
  for (const auto& t : totals)
    w.add(ControlKind::String, t.equate, "", bt)
        .bind(ref(*t.shown))
        .place(kListX, 286, kListW, 10)
        .under("?PODLIST", t.column);
  w.add(ControlKind::Button, "?CHANGELINE", "&Change This Invoice Amount", bt).place(246, 300, 134, 14);
}

Level CommitmentForm::Init() {
  const Level l = Form::Init();
  if (l != Level::Benign) return l;
  if (Request == ViewRecord) w_.control("?CHANGELINE").hidden = true;
  w_.control("?APIB:PURCHASEORDERID").alert(klv::ui::Key::F2);
  if (Request != InsertRecord && APIB.POID != 0) {
    if (Request == ChangeRecord) {
      klvap::invoices::ReconcilePO = 1;
      RememberedPOID = static_cast<klv::rt::Long>(APIB.POID);
      RememberedNumber = clip(APIB.PurchaseOrderID);
    }
    // What this invoice billed on each line when it was saved; the shared lines are not
    // touched, so another invoice open on the commitment keeps its own amounts.
    Lines = subcontracts::CommitmentLines(static_cast<long>(APIB.POID), APIB.InvoiceID);
  }
  Refill();
  if (Request == ChangeRecord) Loaded.take(APINVB);
  // A new invoice billing a commitment starts from the commitment's number: the job, cost
  // code and subcontractor come from it (the wizard leads its own way).
  if (Request == InsertRecord && EntryWizard == 0) w_.select("?APIB:PURCHASEORDERID");
  return Level::Benign;
}

// A new invoice bills no commitment until one is taken. A batch that adds one invoice after
// another primes the next in the same window: nothing of the last one's commitment stays
// (its lines, their totals, the highlighted line, the commitment remembered for a switch).
void CommitmentForm::PrimeFields() {
  Form::PrimeFields();
  Lines.clear();
  RememberedPOID = 0;
  RememberedNumber.clear();
  if (window && w_.is_open()) {
    w_.control("?PODLIST").selected = 0;
    Refill();
  }
}

// The list's rows and totals, and the invoice's figures from what it bills on the lines.
void CommitmentForm::Refill() {
  Rows->rows.clear();
  TotalCommitmentOriginalBudget = 0;
  TotalCommitment = 0;
  for (const auto& l : Lines) {
    Rows->rows.push_back({klv::rt::Value(l.Description), klv::rt::Value(l.Original),
                          klv::rt::Value(l.ThisCommitment), klv::rt::Value(l.ThisInvoice)});
    TotalCommitmentOriginalBudget = TotalCommitmentOriginalBudget + l.Original;
    TotalCommitment = TotalCommitment + l.ThisCommitment;
  }
  B.ThisInvoiceAmount = subcontracts::CommitmentBilled(Lines);
  B.ThisInvoicePercent = subcontracts::Percent(B.ThisInvoiceAmount, B.CurrentBudget);
  B.BilledToDate = B.ThisInvoiceAmount + B.PriorBillingAmount;
  B.BilledToDatePercent = subcontracts::Percent(B.BilledToDate, B.CurrentBudget);
  if (B.RetentionRate != 0) APIB.Retention = subcontracts::RateOf(B.RetentionRate, B.ThisInvoiceAmount);
  RecalcTotals();
  const auto shown = [](const Money& m) { return clip(klv::rt::left(klv::rt::format(klv::rt::Value(m), "@n-15.2b"))); };
  ShownOriginalBudget = shown(TotalCommitmentOriginalBudget);
  ShownCommitment = shown(TotalCommitment);
  ShownThisInvoice = shown(B.ThisInvoiceAmount);
  auto& list = w_.control("?PODLIST");
  if (list.selected > static_cast<long>(Lines.size())) list.selected = static_cast<long>(Lines.size());
  if (list.selected == 0 && !Lines.empty()) list.selected = 1;
  w_.display();
}

// Takes the commitment in POM into the invoice: its subcontractor, job and cost code, and on
// a new invoice the whole of each line.
void CommitmentForm::LoadCommitment(bool isNew) {
  APIB.VendorID = POM.VendorID;
  APIB.JobID = POM.DefaultJob;
  APIB.CostCode = POM.InvoiceNumber.str().substr(0, 14);
  APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
  APIB.PurchaseOrderID = POM.PONumber;
  Lines = subcontracts::CommitmentLines(POM.POID, isNew ? 0 : APIB.InvoiceID);
  if (isNew)
    for (auto& l : Lines) l.ThisInvoice = l.ThisCommitment;
  LookupJobName();
  LookupCostCodeName();
  if (ReadCostLine()) TempCostCodeDesc = JCC.Description.str().substr(0, 35);
  CalcBillingPosition();
  {
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APIB.VendorID == 0 || APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
    LocalVendorName = APV.VendorName.str();
    APIB.SPAccount = clip(APV.SPAccount).empty() ? SYS.DefaultSPAccount.str() : APV.SPAccount.str();
    if (B.DiscountRate == 0) B.DiscountRate = APV.DiscountRate.to_double();
    if (APIB.VendorID != 0) CheckInsurance();
    ShowInsurance();
  }
  Refill();
}

// Lets go of the remembered commitment: nothing it billed is kept; the links go at the save.
void CommitmentForm::UnlinkCommitment() {
  Lines.clear();
  APIB.ApprovedAmount = 0;
  APIB.Retention = 0;
  RememberedPOID = 0;
  Refill();
}

void CommitmentForm::ClearCommitment() {
  RememberedNumber.clear();
  RememberedPOID = 0;
  LeaveWithoutCommitment();
  w_.select("?APIB:PURCHASEORDERID");
}

// The invoice bills no commitment: no number, no lines listed and nothing billed on them.
void CommitmentForm::LeaveWithoutCommitment() {
  APIB.PurchaseOrderID = "";
  APIB.POID = 0;
  Lines.clear();
  Refill();
}

// The checks on the commitment in POM; true when it was refused (the form already cleared).
bool CommitmentForm::Refused() {
  if (POM.SubCommitment != 1) {
    klv::ui::message(kWrongType, "Wrong Record Type Selected", MessageIcon::Information);
    LeaveWithoutCommitment();
    w_.select("?APIB:PURCHASEORDERID");
    return true;
  }
  if (POM.Reconciled == 2) {
    Beep();
    klv::ui::message("This commitment has already been fully reconciled.|Please select another commitment.",
                     "Commitment Already Reconciled", MessageIcon::Exclamation);
    ClearCommitment();
    return true;
  }
  bool other = false;
  {
    const klv::abc::BufferGuard keep(APIB1);
    APIBALIAS.clear();
    if (APIBALIAS.set() == 0)
      while (APIBALIAS.next() == 0)
        if (APIB1.InvoiceID != APIB.InvoiceID && APIB1.POID == static_cast<klv::rt::ULong>(POM.POID)) {
          other = true;
          break;
        }
  }
  if (other && klv::ui::message("This commitment is currently being reconciled|by another invoice.  You may wish to "
                                "post that invoice|before continuing to reconcile this commitment.||Are you certain "
                                "you wish to reconcile this commitment|at this time?",
                                "Reconcile Commitment?", MessageIcon::Question, "&Yes|&No", 2) != 1) {
    ClearCommitment();
    return true;
  }
  return false;
}

bool CommitmentForm::SwitchConfirmed() {
  Beep();
  return klv::ui::message("Only one commitment can be reconciled per invoice.|If you wish to change to a different "
                          "commitment at|this time, all reconciliations between this invoice and|Commitment Number " +
                              RememberedNumber + " will be deleted.||Are you sure you wish to proceed?",
                          "Switch to Different Commitment?", MessageIcon::Question, "&Yes|&No", 1) == 1;
}

// The commitment in the POMASTER buffer taken for the invoice, unless refused: the one linked
// before let go, the new one's lines loaded and remembered.
Level CommitmentForm::TakeCommitment() {
  if (Refused()) return Level::Notify;
  if (RememberedPOID != 0) UnlinkCommitment();
  LoadCommitment(OriginalRequest == InsertRecord);
  RememberedPOID = POM.POID;
  RememberedNumber = clip(POM.PONumber);
  return Level::Benign;
}

Level CommitmentForm::TakeNumber() {
  if (AcceptAll) return Level::Benign;
  const std::string number = clip(APIB.PurchaseOrderID);
  if (number.empty()) return Level::Benign;
  POMASTER.clear();
  POM.PONumber = APIB.PurchaseOrderID;
  if (POMASTER.get(POMASTER.KeyPONumber) != 0) {
    // An unknown number opens the picker.
    w_.post(Event::Accepted, "?CALLLOOKUP:PONUMBER");
    return Level::Benign;
  }
  if (static_cast<klv::rt::ULong>(POM.POID) == APIB.POID && RememberedPOID == POM.POID) return Level::Benign;
  if (POM.SubCommitment != 1) {
    Refused();  // a standard purchase order: told before anything else
    return Level::Notify;
  }
  if (!RememberedNumber.empty() && RememberedNumber != number && !SwitchConfirmed()) {
    APIB.PurchaseOrderID = RememberedNumber;
    w_.display();
    w_.select("?APIB:PURCHASEORDERID");
    return Level::Notify;
  }
  APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
  return TakeCommitment();
}

Level CommitmentForm::TakePicker() {
  if (AcceptAll) return Level::Benign;
  if (!RememberedNumber.empty() && !SwitchConfirmed()) {
    APIB.PurchaseOrderID = RememberedNumber;
    w_.display();
    return Level::Notify;
  }
  Update();
  GLOBALREQUEST = SelectRecord;
  REPORTFILTER = "Commitment";
  DECIMALVARIABLE = klv::rt::Decimal<15, 2>("99.99");
  klvap::BrowsePOMaster();
  REPORTFILTER = "";
  if (DECIMALVARIABLE.to_string() == "99.99") return Level::Notify;  // nothing chosen
  POMASTER.clear();
  POM.POID = static_cast<klv::rt::Long>(DECIMALVARIABLE.to_double());
  if (POMASTER.get(POMASTER.KeyPOID) != 0) {
    LeaveWithoutCommitment();
    return Level::Notify;
  }
  APIB.PurchaseOrderID = POM.PONumber;
  APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
  return TakeCommitment();
}

// The selected line in the line form; what it answers becomes this invoice's amount on it.
// Only a line of the invoice's own commitment: an invoice without one has no line to change.
Level CommitmentForm::ChangeLine() {
  const long row = w_.control("?PODLIST").selected;
  if (APIB.POID == 0 || row < 1 || row > static_cast<long>(Lines.size())) return Level::Notify;
  auto& line = Lines[static_cast<std::size_t>(row - 1)];
  const klv::abc::BufferGuard keep(POD);
  PODETAIL.clear();
  POD.DetailID = static_cast<klv::rt::Long>(line.DetailID);
  if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) {
    klv::ui::message(klv::db::error() + " Reading PODetail");
    return Level::Notify;
  }
  if (static_cast<klv::rt::ULong>(POD.POID) != APIB.POID) return Level::Notify;
  POD.TotalThisInvoice = line.ThisInvoice;
  GLOBALREQUEST = Request == ViewRecord ? ViewRecord : ChangeRecord;
  klvap::UpdatePODetailAPInvoice();
  if (GLOBALRESPONSE == RequestCompleted && Request != ViewRecord) line.ThisInvoice = POD.TotalThisInvoice;
  Refill();
  return Level::Notify;
}

// The job entry of a commitment invoice: the job must exist (its lookup otherwise) and its
// important notes are told; no search by name, no closed or inactive test here (OK has
// them), and the batch's remembered job is left alone.
Level CommitmentForm::TakeJob() {
  auto& w = w_;
  klvap::EasyAutoEntry().TakeAccepted(w, "?APIB:JOBID");
  if (const Level l = klv::abc::WindowManager::TakeAccepted(); l != Level::Benign) return l;
  if (!AcceptAll && !clip(APIB.JobID).empty()) {
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = APIB.JobID;
    if (JCHEADER.get(JCHEADER.KeyJobID) != 0) {
      JCH.JobID = APIB.JobID;
      if (Lookup("?APIB:JOBID", 1) != Level::Benign) return Level::Notify;
      APIB.JobID = JCH.JobID;
    }
  }
  Reset(true);
  w.display();
  if (!AcceptAll) ShowImportantNotes(true);
  return Level::Benign;
}

Level CommitmentForm::TakeAccepted() {
  const std::string f(w_.field());
  if (f == "?CALLLOOKUP:PONUMBER") return Request == ViewRecord ? Level::Notify : TakePicker();
  if (f == "?CHANGELINE") return ChangeLine();
  if (f == "?APIB:JOBID") return TakeJob();
  const Level l = Form::TakeAccepted();
  if (l != Level::Benign) return l;
  if (f == "?APIB:PURCHASEORDERID" && Request != ViewRecord) return TakeNumber();
  return l;
}

// The commitment in hand is remembered each time the number entry takes the focus.
Level CommitmentForm::TakeSelected() {
  if (w_.field() == "?APIB:PURCHASEORDERID") {
    RememberedPOID = clip(APIB.PurchaseOrderID).empty() ? 0 : static_cast<klv::rt::Long>(APIB.POID);
    RememberedNumber = clip(APIB.PurchaseOrderID);
  }
  return Form::TakeSelected();
}

Level CommitmentForm::TakeFieldEvent() {
  if (w_.event() == Event::AlertKey && w_.keycode() == klv::ui::Key::F2 && w_.field() == "?APIB:PURCHASEORDERID") {
    w_.post(Event::Accepted, "?CALLLOOKUP:PONUMBER");
    return Level::Notify;
  }
  return Form::TakeFieldEvent();
}

Level CommitmentForm::TakeOK() {
  Update();
  if (!clip(APIB.JobID).empty()) {
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = APIB.JobID;
    if (JCHEADER.get(JCHEADER.KeyJobID) == 0 && JCH.Closed == 1) {
      Beep();
      klv::ui::message("Job " + clip(APIB.JobID) + " is closed to new transactions, please select a different " +
                           "Job ID.",
                       "Job is Closed", MessageIcon::Exclamation);
      WizardTo(1);
      w_.select("?APIB:JOBID");
      return Level::Notify;
    }
  }
  if (const Level l = Form::TakeOK(); l != Level::Benign) return l;
  // With the invoice's payment, in the save's one transaction: the invoice's links and
  // distribution lines replaced by what it bills now, and a prepaid invoice's retention.
  AddSaveStep([this]() -> std::string {
    if (std::string e = CommitmentStillOnFile(APIB.POID); !e.empty()) return e;
    if (std::string e = subcontracts::WriteCommitmentLinks(APIB, Lines); !e.empty()) return e;
    if (APIB.Prepaid == 1 || APIB.Prepaid == 2) {
      APIB.RetentionBillingsApplied = APIB.Retention;
      const klv::abc::BufferGuard keep(APIPB);
      APINVPMB.clear();
      APIPB.InvoiceID = APIB.InvoiceID;
      if (APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID) == 0 && APINVPMB.next() == 0 &&
          APIPB.InvoiceID == APIB.InvoiceID) {
        APIPB.RetentionPaid = APIB.Retention;
        if (APINVPMB.put() != 0) return klv::db::error() + " Saving APInvPmB";
      }
    }
    return {};
  });
  return Level::Benign;
}

}  // namespace

}  // namespace sub_invoice

void UpdateAPSubInvoiceCommitment() { RunForm<sub_invoice::CommitmentForm>(); }

}  // namespace klvap
