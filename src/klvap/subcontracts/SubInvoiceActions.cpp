// What the subcontract invoice form does when a control is accepted: the header's job,
// cost code, change order, subcontractor, invoice number, dates, pay type, check number and
// accounts; the billing, backcharge and discount entries of the tabs; the wizard buttons.
// Each control has a before-stage (ahead of the framework's handling) and an after-stage.
#include <string>
#include <vector>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/invoices/ChangeRemitToLocation.hpp"
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "klvap/invoices/ViewVendorInfo.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/EntryWizard.hpp"
#include "klvap/subcontracts/Insurance.hpp"
#include "klvap/subcontracts/SubInvoiceForm.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/LOOKUPCHANGEORDER.hpp"
#include "siblings/klvmisc/EDITACCOUNTNUM.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/VIEWSUBCONTRACT.hpp"

namespace klvap::sub_invoice {

using namespace klvap::window_names;
using subcontracts::BillingEntry;
namespace MOD = klvap::invoices::MOD;

namespace {

// The shared record JCH is cleared and loaded even when the read fails, so after a false answer it
// no longer holds the job that was there before. A blank job answers false without a keyed read.
bool ReadJob(std::string_view job) {
  JCHEADER.clear();
  JCH.JobID = job;
  return !clip(job).empty() && JCHEADER.get(JCHEADER.KeyJobID) == 0;
}

// Works on the shared APV record: it is cleared first, and a vendor id of 0 answers false without
// a read. Callers that must not lose the vendor already in APV put a BufferGuard around the call;
// TakeVendorAfter leaves the guard out on purpose, because it goes on using the record just read.
bool ReadVendor(klv::rt::ULong id) {
  APVENDOR.clear();
  APV.VendorID = id;
  return id != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

}  // namespace

// Runs one accepted control through its stages in order: the OK and check buttons first, then
// Before, the framework and After. A stage that answers something other than Benign ends the run,
// so a refused entry never reaches After. The name is copied into f once, so that each stage tests
// the same control.
klv::ui::Level Form::TakeAccepted() {
  const std::string f(w_.field());
  klvap::EasyAutoEntry().TakeAccepted(w_, f);
  if (f == "?OK") {
    // OK goes from TakeOK straight to the framework and skips Before and After. In a view request
    // TakeOK is not called, so nothing is checked or saved on that path here.
    if (Request != ViewRecord && TakeOK() != Level::Benign) return Level::Notify;
    return klv::abc::WindowManager::TakeAccepted();
  }
  // While AcceptAll is set the button is passed over, so running through the controls does not
  // start a check. When TakePrintCheck answers Benign, the press continues through the stages
  // below like that of another control.
  if (f == "?PRINTCHECK" && !AcceptAll && Request != ViewRecord && TakePrintCheck() != Level::Benign)
    return Level::Notify;
  if (const Level l = Before(f); l != Level::Benign) return l;
  if (const Level l = klv::abc::WindowManager::TakeAccepted(); l != Level::Benign) return l;
  return After(f);
}

// ---- job search ---------------------------------------------------------------------------------

klv::ui::Level Form::SearchJob(const std::string& equate, klv::rt::Text<10>& job) {
  return subcontracts::SearchJobByName(w_, equate, job);
}

// Opens the numbered picker and answers Benign only for a completed choice; the caller then copies
// the key out of the file's record. A cancel puts the focus back on the entry and answers Notify,
// which callers return at once. In this form 1 picks jobs, 2 cost codes, 3 vendors, 4 and 5 the
// payment and SP accounts, 6 to 8 the backcharge account, job and cost code, and 9 the co-payee.
klv::ui::Level Form::Lookup(const std::string& equate, int n) {
  if (Run(n, SelectRecord) != RequestCompleted) {
    w_.select(equate);
    return Level::Notify;
  }
  return Level::Benign;
}

// ---- important notes -------------------------------------------------------------------------------

void Form::ShowImportantNotes(bool job) {
  // The notes are collected before the first one is shown, so the read through NOTES is finished
  // by the time a message waits for the user.
  std::vector<std::pair<std::string, std::string>> shown;
  const std::string j = clip(APIB.JobID);
  // A job's notes are found by the job id alone, a cost code's by the clipped job followed
  // directly by the clipped code: job "1001" with code "02-100" looks under "100102-100".
  const auto notes = job ? klv::db::rows(NOTES, NOTES.KeyJobID, j)
                         : klv::db::rows(NOTES, NOTES.KeyEntityID, "JCCost", j + clip(APIB.CostCode));
  // A note counts when its RemindIn holds the letter 'A' at any position; the others are passed
  // over without a message.
  for (const auto& n : notes)
    if (n.RemindIn.str().find('A') != std::string::npos) shown.emplace_back(clip(n.Heading), n.Note.str());
  for (const auto& [heading, text] : shown)
    klv::ui::message(heading + "|" + clip(subcontracts::WrapNoteText(text)),
                     job ? "Important Job Note" : "Important Cost Code Note", "~bell.ico", "&OK");
}

// ---- the subcontractor from the cost line ------------------------------------------------------------

void Form::VendorFromCostLine() {
  auto& w = w_;
  // JCC must already hold the invoice's cost line, which is why TakeCostCodeAfter calls this only
  // after ReadCostLine has succeeded. A line without a subcontractor empties the invoice's vendor
  // and sends the focus there, and none of the defaults below is applied.
  if (JCC.VendorNo == 0) {
    // An invoice reconciled with a commitment keeps the commitment's subcontractor.
    if (BillsCommitment && klvap::invoices::ReconcilePO != 0) return;
    APIB.VendorID = 0;
    w.select("?APIB:VENDORID");
    return;
  }
  APIB.VendorID = static_cast<klv::rt::ULong>(JCC.VendorNo);
  // The vendor's record is borrowed for this method only, so everything wanted from APV, the
  // insurance check included, has to be done before the return.
  const klv::abc::BufferGuard keep(APV);
  // A failed read leaves the wanted id in the record. Clearing it again makes the defaults below
  // come from a blank vendor.
  if (!ReadVendor(APIB.VendorID)) APVENDOR.clear();
  LocalVendorName = APV.VendorName;
  // The rates fill only an empty entry: a discount of 2 already entered stays 2 whatever the
  // vendor's rate is. Retention is filled only while inserting, so an existing invoice with a
  // retention of 0 is not given one by reopening its cost code.
  if (B.DiscountRate == 0) B.DiscountRate = APV.DiscountRate.to_double();
  if (Request == InsertRecord && B.RetentionRate == 0) B.RetentionRate = APV.RetentionRate.to_double();
  APIB.HoldPayment = APV.HoldPayment;
  APIB.SPAccount = clip(APV.SPAccount).empty() ? SYS.DefaultSPAccount.str() : APV.SPAccount.str();
  if (APIB.DueDate == 0)
    APIB.DueDate = subcontracts::DueDateForNewVendor(APIB.InvoiceDate, APV.DueType.view(), APV.DueDays, APV.DueCutoff);
  CheckInsurance();
  const int before = APIB.Prepaid;
  // The vendor's numbering differs from the invoice's: 2 becomes 1, 3 becomes 2, and both 0 and 1
  // become 0. A value outside these leaves the pay type as it was.
  switch (APV.DefaultPayType) {
    case 2: APIB.Prepaid = 1; break;
    case 3: APIB.Prepaid = 2; break;
    case 0:
    case 1: APIB.Prepaid = 0; break;
    default: break;
  }
  // The pay type's own handling, which shows its fields and applies its defaults, is started by an
  // event and only for a real change. Going from 0 to 1 posts it; a vendor whose default matches
  // the present type does not disturb what was entered.
  if (APIB.Prepaid != before) w.post(Event::Accepted, "?APIB:PREPAID");
  subcontracts::ShowImportantVendorNotes(APIB.VendorID);
  w.display();
}

// Expects the subcontractor's record in APV, since both warnings read it. Callers therefore run it
// while that record is still loaded: VendorFromCostLine inside its guard, TakeVendorAfter right
// after its read or pick.
void Form::CheckInsurance() {
  if (AcceptAll) return;
  ShowInsurance();
  // The subcontractor's id and name stand in the form behind the warnings, not after them.
  if (w_.is_open()) w_.display();
  subcontracts::WarnInsuranceExpiring(APV, klv::rt::today());
  // WarnInsuranceExpired also gives the backcharge rate, and the totals are worked out again from
  // it. With SubInvoiceSaved set the whole step is skipped, so the rate and totals of that invoice
  // do not move.
  if (!SubInvoiceSaved) {
    B.InsBackChargeRate = subcontracts::WarnInsuranceExpired(APV, klv::rt::today());
    RecalcTotals();
  }
}

// Carries the change-order line chosen in the cost code picker over to the invoice. The picker
// hands it back in the global TEST, so this must run right after a completed pick, before
// something else uses TEST.
void Form::TakeChangeOrderLink() {
  // A commitment invoice bills no change-order line: what the cost code picker left stays.
  if (BillsCommitment) return;
  if (TEST != 0) {
    APIB.CODID = TEST;
    APIB.ChangeOrder = "";
    ShowChangeOrder();
    CalcBillingPosition();
  } else {
    // No billing position is worked out on this path. Both callers go on to the cost code's own
    // handling, which does it once the cost line is read, unless SubInvoiceSaved is set.
    APIB.CODID = 0;
    APIB.ChangeOrder = "";
  }
}

// ---- before the framework's handling -------------------------------------------------------------------

klv::ui::Level Form::Before(const std::string& f) {
  auto& w = w_;
  // While AcceptAll is set, the branches that test quiet ask nothing, open no picker and leave the
  // entered figures alone. Formatting, such as the cost code shorthand, still runs.
  const bool quiet = AcceptAll;
  if (f == "?APIB:JOBID") {
    if (quiet || clip(APIB.JobID).empty()) return Level::Benign;
    if (SearchJob(f, APIB.JobID) != Level::Benign) return Level::Notify;
    // Padding comes after the search because SearchJob works on the entry itself and may replace
    // it with another job.
    APIB.JobID = subcontracts::PadJobID(APIB.JobID.view(), JOBIDLEN);
    w.display(f);
  } else if (f == "?APIB:COSTCODE") {
    APIB.CostCode = subcontracts::CostCodeShorthand(APIB.CostCode.view(), COSTCODELEN);
    // The picker gets its job and filter through these globals. The backcharge branches put their
    // own values in the same two, so they are set again each time the cost code is about to be
    // looked up.
    JOBFIELD = APIB.JobID;
    REPORTFILTER = "UpdateAPSubInv";
    w.display(f);
  } else if (f == "?CALLCOSTCODELOOKUP") {
    JOBFIELD = APIB.JobID;
    REPORTFILTER = "UpdateAPSubInv";
  } else if (f == "?APIB:CHANGEORDER") {
    if (quiet) return Level::Benign;
    return TakeChangeOrder();
  } else if (f == "?CALLCHANGEORDERLOOKUP") {
    return TakeChangeOrderLookup();
  } else if (f == "?APIB:VENDORID") {
    return TakeVendorBefore();
  } else if (f == "?LOCALVENDORNAME") {
    if (quiet) return Level::Benign;
    return TakeVendorName();
  } else if (f == "?APIB:INVOICENO") {
    if (quiet) return Level::Benign;
    return TakeInvoiceNumber();
  } else if (f == "?APIB:CHECKNO") {
    if (quiet) return Level::Benign;
    if (!invoices::KeepsPostedCheckNumber(w, "  ")) return Level::Notify;
  } else if (f == "?APIB:CHECKINGACCOUNT") {
    APIB.CheckingAccount = klvmisc::EDITACCOUNTNUM(APIB.CheckingAccount.view());
    w.display(f);
  } else if (f == "?CALLACCOUNTLOOKUP") {
    // The account list follows the pay type at the moment of the press: 1 narrows it to checking
    // accounts, 2 to credit cards, and another type leaves it without a filter.
    REPORTFILTER = APIB.Prepaid == 1 ? "Checking Accounts" : APIB.Prepaid == 2 ? "CreditCardsOnly" : "";
  } else if (f == "?BILLEDTODATE" || f == "?BILLEDTODATEPERCENT" || f == "?THISINVOICEAMOUNT" ||
             f == "?THISINVOICEPERCENT" || f == "?APIB:RETENTION" || f == "?RETENTIONRATE" ||
             f == "?BILLEDTODATEQUANTITY" || f == "?APIB:QUANTITY") {
    if (quiet) return Level::Benign;
    // The control that was typed in decides which figure leads, and TakeBillingEntry brings B and
    // the invoice into line with it. ?APIB:QUANTITY has no test of its own and falls to the last
    // arm, so a control added to the condition above also needs an arm here, or it would be
    // treated as this invoice's quantity.
    const BillingEntry e = f == "?BILLEDTODATE"          ? BillingEntry::BilledToDate
                           : f == "?BILLEDTODATEPERCENT" ? BillingEntry::BilledToDatePercent
                           : f == "?THISINVOICEAMOUNT"   ? BillingEntry::ThisInvoice
                           : f == "?THISINVOICEPERCENT"  ? BillingEntry::ThisInvoicePercent
                           : f == "?APIB:RETENTION"      ? BillingEntry::Retention
                           : f == "?RETENTIONRATE"       ? BillingEntry::RetentionRate
                           : f == "?BILLEDTODATEQUANTITY" ? BillingEntry::BilledToDateQuantity
                                                          : BillingEntry::ThisInvoiceQuantity;
    subcontracts::TakeBillingEntry(e, B, APIB);
    ShowDiscountTotals();
    w.display();
  } else if (f == "?VIEWSUBCONTRACT") {
    if (!clip(APIB.JobID).empty() && !clip(APIB.CostCode).empty()) {
      // VIEWSUBCONTRACT takes no arguments; the job and cost code reach it through these two
      // globals, so both are set just before the call.
      JOBFIELD = APIB.JobID;
      CODETYPEGROUPFIELD = APIB.CostCode;
      klvmisc::VIEWSUBCONTRACT();
    } else {
      klv::ui::message("Please select a Job and Cost Code first.", "No Contract Selected", MessageIcon::Information);
    }
  } else if (f == "?APIB:BACKCHARGEACCOUNTTYPE") {
    ShowBackchargeFields();
    // With no account type there is nothing to charge against, so the amount goes to zero, also
    // while AcceptAll is set. Only the recalculation of the totals is left out then.
    if (clip(APIB.BackChargeAccountType) == "None" || clip(APIB.BackChargeAccountType).empty()) {
      APIB.BackCharged = 0;
      if (!quiet) RecalcTotals();
    }
    StoreBackchargeAccount();
    w.display();
  } else if (f == "?BACKCHARGEACCOUNT") {
    StoreBackchargeAccount();
    BackChargeAccount = klvmisc::EDITACCOUNTNUM(BackChargeAccount.view());
    // Stored a second time because EDITACCOUNTNUM may have changed the account; without this the
    // stored account could differ from the one displayed.
    StoreBackchargeAccount();
    w.display(f);
  } else if (f == "?BACKCHARGEJOB") {
    if (!quiet && !clip(BackChargeJob).empty()) {
      if (SearchJob(f, BackChargeJob) != Level::Benign) return Level::Notify;
      BackChargeJob = subcontracts::PadJobID(BackChargeJob.view(), JOBIDLEN);
      w.display(f);
    }
  } else if (f == "?BACKCHARGECOSTCODE") {
    // The backcharge has a job of its own, which need not be the invoice's, so its cost code is
    // looked up under BackChargeJob.
    JOBFIELD = BackChargeJob;
    REPORTFILTER = "";
    BackChargeCostCode = subcontracts::CostCodeShorthand(BackChargeCostCode.view(), COSTCODELEN);
    StoreBackchargeAccount();
    w.display(f);
  } else if (f == "?CALLBACKCHARGECOSTCODE") {
    JOBFIELD = BackChargeJob;
    REPORTFILTER = "";
  } else if (f == "?INSBACKCHARGERATE") {
    if (quiet) return Level::Benign;
    subcontracts::TakeBillingEntry(BillingEntry::SurchargeRate, B, APIB);
    ShowDiscountTotals();
    TabEmphasis();
    w.display();
  }
  return Level::Benign;
}

// ---- after the framework's handling -------------------------------------------------------------------

klv::ui::Level Form::After(const std::string& f) {
  auto& w = w_;
  // This stage looks up what was entered and opens a picker for an unknown key. With AcceptAll
  // set, the branches testing quiet do neither.
  const bool quiet = AcceptAll;
  if (f == "?APIB:JOBID") return TakeJobAfter();
  if (f == "?CALLJOBLOOKUP") {
    Update();
    // Loading the current job into the record lets the picker start from it. The other lookup
    // buttons prepare their record in the same way.
    JCH.JobID = APIB.JobID;
    if (Run(1, SelectRecord) == RequestCompleted) APIB.JobID = JCH.JobID;
    // Posted after a cancel too, so the job in the entry, picked or kept, goes through
    // TakeJobAfter with its tests for closed and inactive jobs. The picker itself need not repeat
    // them.
    w.post(Event::Accepted, "?APIB:JOBID");
    w.display();
  } else if (f == "?APIB:COSTCODE") {
    return TakeCostCodeAfter();
  } else if (f == "?CALLCOSTCODELOOKUP") {
    Update();
    JCC.EntryMask = APIB.CostCode;
    if (Run(2, SelectRecord) == RequestCompleted) {
      APIB.CostCode = JCC.EntryMask;
      // TEST is read only after a completed pick. After a cancel the invoice keeps the change
      // order it had.
      TakeChangeOrderLink();
    }
    w.post(Event::Accepted, "?APIB:COSTCODE");
    w.display();
  } else if (f == "?APIB:VENDORID") {
    return TakeVendorAfter();
  } else if (f == "?CALLVENDORLOOKUP") {
    Update();
    REPORTFILTER = "Invoice Entry";
    APV.VendorID = APIB.VendorID;
    if (Run(3, SelectRecord) == RequestCompleted) APIB.VendorID = APV.VendorID;
    w.post(Event::Accepted, "?APIB:VENDORID");
    w.display();
  } else if (f == "?MOREINFO") {
    const klv::abc::BufferGuard keep(APV);
    if (ReadVendor(APIB.VendorID)) klvap::ViewVendorInfo();
  } else if (f == "?REMITTO" || f == "?ENVELOPE") {
    form_controls::PressAddressButton(f);
  } else if (f == "?APIB:SPACCOUNT" || f == "?APIB:CHECKINGACCOUNT") {
    if (f == "?APIB:SPACCOUNT") REPORTFILTER = "Subcontracts Payable";
    // A reference to the invoice's own field lets one path serve both accounts: a picked account
    // is written straight into the invoice. An account found in GLMASTER stays as typed; an
    // unknown one opens picker 5 or 4, and a cancel there ends the stage with the focus back on
    // the entry.
    auto& account = f == "?APIB:SPACCOUNT" ? APIB.SPAccount : APIB.CheckingAccount;
    if (!quiet && !clip(account).empty()) {
      const klv::abc::BufferGuard keep(GLM);
      GLMASTER.clear();
      GLM.Account = account;
      if (GLMASTER.get(GLMASTER.KeyAccount) != 0) {
        if (Lookup(f, f == "?APIB:SPACCOUNT" ? 5 : 4) != Level::Benign) return Level::Notify;
        account = GLM.Account;
      }
    }
    if (f == "?APIB:CHECKINGACCOUNT") LookupPaymentAccountName();
    w.display();
  } else if (f == "?CALLSPLOOKUP" || f == "?CALLACCOUNTLOOKUP") {
    Update();
    auto& account = f == "?CALLSPLOOKUP" ? APIB.SPAccount : APIB.CheckingAccount;
    if (f == "?CALLSPLOOKUP") REPORTFILTER = "Subcontracts Payable";
    GLM.Account = account;
    if (Run(f == "?CALLSPLOOKUP" ? 5 : 4, SelectRecord) == RequestCompleted) account = GLM.Account;
    if (f == "?CALLACCOUNTLOOKUP") {
      w.select("?APIB:CHECKINGACCOUNT");
      LookupPaymentAccountName();
    }
    w.display();
  } else if (f == "?APIB:INVOICEDATE") {
    if (quiet) return Level::Benign;
    {
      // A new invoice date sets the due date again even when one is already there, unlike
      // VendorFromCostLine, which fills only an empty one. It stays as it is when the vendor
      // cannot be read.
      const klv::abc::BufferGuard keep(APV);
      if (ReadVendor(APIB.VendorID))
        APIB.DueDate = subcontracts::DueDateForInvoiceDate(APIB.InvoiceDate, APV.DueType.view(), APV.DueDays,
                                                           APV.DueCutoff);
    }
    MOD::LastInvoiceDate = APIB.InvoiceDate;
    CalcSubDiscountExpires();
    w.display();
  } else if (f == "?APIB:PREPAID") {
    if (quiet) return Level::Benign;
    ShowPayTypeFields();
    ApplyPayTypeDefaults();
    // Comes after the pay type's defaults, so the name belongs to the account as they leave it.
    if (APIB.Prepaid != 0) LookupPaymentAccountName();
    w.display();
  } else if (f == "?CALLCHECKNOLOOKUP") {
    if (instant_check::AssignNextCheckNumber()) {
      w.display();
      w.select("?APIB:CHECKNO");
    }
  } else if (f == "?APIB:HOLDPAYMENT") {
    w.control("?APIB:HOLDREASON").hidden = APIB.HoldPayment != 1;
    w.display();
  } else if (f == "?POPCALENDAR" || f == "?POPCALENDAR:2" || f == "?POPCALENDAR:3") {
    Update();
    klv::rt::Long& d = f == "?POPCALENDAR" ? APIB.InvoiceDate : f == "?POPCALENDAR:2" ? APIB.DueDate : APIB.PaidDate;
    // The calendar works on a copy, so a cancel leaves the invoice's date untouched.
    klv::rt::Date pick = d;
    if (klv::ui::calendar(pick, "Select a Date")) d = pick;
    w.display();
  } else if (f == "?ENTRYWIZARD") {
    SetUpEntryWizard();
  } else if (f == "?BACK" || f == "?NEXT") {
    WizardStep += f == "?BACK" ? -1 : 1;
    ShowWizardStep();
  } else if (f == "?HELP") {
    w.press_key(Key::F1);
  } else if (f == "?APIB:PENDINGCOPAYEE") {
    if (!quiet && APIB.PendingCoPayee != 0) {
      // Co-payee and subcontractor are both read into APV. The guard keeps the lookup of the one
      // from leaving its record behind in place of the other.
      const klv::abc::BufferGuard keep(APV);
      if (!ReadVendor(APIB.PendingCoPayee)) {
        APV.VendorID = APIB.PendingCoPayee;
        if (Lookup(f, 9) != Level::Benign) return Level::Notify;
        APIB.PendingCoPayee = APV.VendorID;
      }
    }
    w.display();
  } else if (f == "?CALLCOPAYEELOOKUP") {
    Update();
    const klv::abc::BufferGuard keep(APV);
    APV.VendorID = APIB.PendingCoPayee;
    if (Run(9, SelectRecord) == RequestCompleted) APIB.PendingCoPayee = APV.VendorID;
    w.display();
  } else if (f == "?BACKCHARGEACCOUNT") {
    if (!quiet && !clip(BackChargeAccount).empty()) {
      const klv::abc::BufferGuard keep(GLM);
      GLMASTER.clear();
      GLM.Account = BackChargeAccount;
      if (GLMASTER.get(GLMASTER.KeyAccount) != 0) {
        if (Lookup(f, 6) != Level::Benign) return Level::Notify;
        BackChargeAccount = GLM.Account;
      }
      StoreBackchargeAccount();
    }
    w.display();
  } else if (f == "?CALLBACKCHARGEACCOUNT") {
    Update();
    const klv::abc::BufferGuard keep(GLM);
    GLM.Account = BackChargeAccount;
    if (Run(6, SelectRecord) == RequestCompleted) BackChargeAccount = GLM.Account;
    StoreBackchargeAccount();
    w.display();
  } else if (f == "?BACKCHARGEJOB") {
    // A known job is tested here for closed and inactive; an unknown one passes on to the picker
    // further down. Both tests depend on JCH holding the backcharge job, which is so only after
    // ReadJob succeeds.
    if (!quiet && ReadJob(BackChargeJob.view())) {
      if (JCH.Closed == 1) {
        Beep();
        klv::ui::message("Job " + clip(BackChargeJob) + " is closed to new transactions, please select a different " +
                             "Job ID.",
                         "Job is Closed", MessageIcon::Exclamation);
        BackChargeJob = "";
        w.display(f);
        w.select(f);
        return Level::Notify;
      }
      if (JCH.Active == 0) {
        Beep();
        // Only Yes, answer 1, keeps an inactive job. Another answer empties the entry and puts the
        // focus back on it.
        if (klv::ui::message("Job " + clip(BackChargeJob) + " has been marked 'Inactive', are you sure you want to " +
                                 "assign this backcharge to this job",
                             "Assign to Inactive Job?", MessageIcon::Question, "&Yes|&No") != 1) {
          BackChargeJob = "";
          w.display(f);
          w.select(f);
          return Level::Notify;
        }
      }
    }
    StoreBackchargeAccount();
    if (!quiet && !clip(BackChargeJob).empty() && !ReadJob(BackChargeJob.view())) {
      JCH.JobID = BackChargeJob;
      if (Lookup(f, 7) != Level::Benign) return Level::Notify;
      BackChargeJob = JCH.JobID;
      // Stored again because the picker has replaced the job that was stored a few lines above.
      StoreBackchargeAccount();
    }
    w.display();
  } else if (f == "?CALLBACKCHARGEJOB") {
    Update();
    JCH.JobID = BackChargeJob;
    if (Run(7, SelectRecord) == RequestCompleted) BackChargeJob = JCH.JobID;
    // The picked job comes back through the entry's own handling, so it meets the same closed and
    // inactive tests as a typed one.
    w.post(Event::Accepted, "?BACKCHARGEJOB");
    w.display();
  } else if (f == "?BACKCHARGECOSTCODE") {
    if (!quiet && !clip(BackChargeCostCode).empty()) {
      const klv::abc::BufferGuard keep(JCC);
      JCCOST.clear();
      JCC.JobID = BackChargeJob;
      JCC.EntryMask = BackChargeCostCode;
      // The set only positions the file at the first line at or after the job and code, so the
      // line read must be compared with both. If "02-100" is missing and the next line is
      // "02-200", the read succeeds but the code is not found. The values are clipped so that
      // trailing blanks do not count as a difference.
      const bool found = JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
                         clip(JCC.JobID) == clip(BackChargeJob) && clip(JCC.EntryMask) == clip(BackChargeCostCode);
      if (!found) {
        // The read may have left a neighbouring line in the record, so the typed code is put back
        // before the picker opens on it.
        JCC.EntryMask = BackChargeCostCode;
        if (Lookup(f, 8) != Level::Benign) return Level::Notify;
        BackChargeCostCode = JCC.EntryMask;
        StoreBackchargeAccount();
      }
    }
    w.display();
  } else if (f == "?CALLBACKCHARGECOSTCODE") {
    Update();
    const klv::abc::BufferGuard keep(JCC);
    JCC.EntryMask = BackChargeCostCode;
    if (Run(8, SelectRecord) == RequestCompleted) BackChargeCostCode = JCC.EntryMask;
    StoreBackchargeAccount();
    w.display();
  } else if (f == "?APIB:BACKCHARGED" || f == "?APIB:WCSURCHARGEAMOUNT") {
    if (quiet) return Level::Benign;
    // These two amounts lead their rates, in the way the surcharge rate leads in Before. Whichever
    // was accepted last sets the others, and the discount totals and tabs are refreshed from the
    // result.
    subcontracts::TakeBillingEntry(
        f == "?APIB:BACKCHARGED" ? BillingEntry::BackCharged : BillingEntry::SurchargeAmount, B, APIB);
    ShowDiscountTotals();
    TabEmphasis();
    w.display();
  } else if (f == "?DISCOUNTRATE" || f == "?APIB:DISCOUNT") {
    if (quiet) return Level::Benign;
    subcontracts::TakeBillingEntry(f == "?DISCOUNTRATE" ? BillingEntry::DiscountRate : BillingEntry::DiscountAmount,
                                   B, APIB);
    ShowDiscountTotals();
    TabEmphasis();
    w.display();
  }
  return Level::Benign;
}

// ---- the header's entries ---------------------------------------------------------------------------------

klv::ui::Level Form::TakeJobAfter() {
  auto& w = w_;
  const std::string f = "?APIB:JOBID";
  if (!clip(APIB.JobID).empty() && !AcceptAll) {
    // The guard covers only the lookup. The picked job is copied into the invoice before the block
    // ends, because JCH then goes back to what it held before.
    const klv::abc::BufferGuard keep(JCH);
    if (!ReadJob(APIB.JobID.view())) {
      JCH.JobID = APIB.JobID;
      if (Lookup(f, 1) != Level::Benign) return Level::Notify;
      APIB.JobID = JCH.JobID;
    }
  }
  w.display();
  if (AcceptAll) return Level::Benign;
  // The job is read again outside the guard, so JCH now stays on the invoice's job, typed or
  // picked, for the tests and the name below.
  if (!clip(APIB.JobID).empty() && ReadJob(APIB.JobID.view())) {
    if (JCH.Closed == 1) {
      Beep();
      klv::ui::message("Job " + clip(APIB.JobID) + " is closed to new transactions, please select a different " +
                           "Job ID.",
                       "Job is Closed", MessageIcon::Exclamation);
      APIB.JobID = "";
      TempJobName = "";
      w.display();
      w.select(f);
      return Level::Notify;
    }
    if (JCH.Active == 0) {
      // The answer is recorded in MOD::InactiveJobOK: 0 with the job emptied when the user
      // declines, 1 when the user agrees. For an active job the flag is not touched here.
      if (!invoices::ConfirmInactiveJob("Job " + clip(APIB.JobID) + " has been marked 'Inactive', are you sure|" +
                                        "you want to assign this invoice to this job")) {
        APIB.JobID = "";
        TempJobName = "";
        MOD::InactiveJobOK = 0;
        w.display();
        w.select(f);
        return Level::Notify;
      }
      MOD::InactiveJobOK = 1;
    }
    MOD::LastJobID = APIB.JobID;
    // The shown name is cut to 35 characters; a name of 40 loses its last five on the window only.
    TempJobName = JCH.JobName.str().substr(0, 35);
    w.display();
  }
  ShowImportantNotes(true);
  return Level::Benign;
}

klv::ui::Level Form::TakeCostCodeAfter() {
  auto& w = w_;
  const std::string f = "?APIB:COSTCODE";
  if (!AcceptAll && !clip(APIB.CostCode).empty()) {
    if (!ReadCostLine()) {
      JCC.EntryMask = APIB.CostCode;
      JOBFIELD = APIB.JobID;
      REPORTFILTER = "UpdateAPSubInv";
      if (Lookup(f, 2) != Level::Benign) return Level::Notify;
      APIB.CostCode = JCC.EntryMask;
      TakeChangeOrderLink();
    }
  }
  w.display();
  if (clip(APIB.CostCode).empty()) return Level::Benign;
  // The cost type is the character right behind the code proper. Were COSTCODELEN 6, "02-100S"
  // would have 'S' at index 6 and pass, while "02-100M" and the bare "02-100" would be refused.
  // The length is tested first so that a short code is not read past its end. The batch's rule
  // holds while AcceptAll is set too.
  const std::string code = APIB.CostCode.str();
  const auto len = static_cast<std::size_t>(COSTCODELEN);
  if (APB.AllowOnlySubcontractCodesOnSubInvoice && (code.size() <= len || code[len] != 'S')) {
    klv::ui::message("Subcontract invoices entered into this batch must|have a cost type of \"S\".",
                     "Invalid Cost Type", MessageIcon::Information);
    APIB.CostCode = "";
    TempCostCodeDesc = "";
    w.display();
    w.select(f);
    return Level::Notify;
  }
  // Read again because the picker may have replaced the code. If the line cannot be read, the
  // entry is accepted without vendor, notes or billing figures, since all of them depend on JCC.
  if (!ReadCostLine()) {
    if (!AcceptAll) klv::ui::message(klv::db::error() + " Reading JCCost");
    return Level::Benign;
  }
  if (JCC.Inactive) {
    klv::ui::message("Cost Code " + clip(JCC.EntryMask) + " - " + clip(JCC.Description) + "|" +
                         "has been marked inactive.",
                     "Cannot Select Inactive Cost Code", "~cross.ico", "&OK");
    APIB.CostCode = "";
    TempCostCodeDesc = "";
    w.display();
    w.select(f);
    return Level::Notify;
  }
  TempCostCodeDesc = JCC.Description.str().substr(0, 35);
  // This is a notice, not a refusal: the code stays. It needs a contract date, so a line with no
  // contract recorded raises nothing.
  if (SYS.WarnUnsignedContract == 1 && JCC.ContractDate != 0 && JCC.ContractSigned == 0)
    klv::ui::message("The signed contract form for this subcontract|has not been received from the subcontractor",
                     "Unsigned Contract Warning", MessageIcon::Information);
  if (clip(APIB.JobID).empty()) {
    APIB.JobID = JCC.JobID;
    LookupJobName();
  }
  // Runs before the billing position, so that the discount and retention rates it may put in B are
  // there when the figures are worked out. With SubInvoiceSaved set those figures are left as they
  // stand.
  if (!AcceptAll) VendorFromCostLine();
  if (!SubInvoiceSaved) {
    CalcBillingPosition();
    SumRetainedToDate();
  }
  w.display();
  if (!AcceptAll) ShowImportantNotes(false);
  return Level::Benign;
}

klv::ui::Level Form::TakeChangeOrder() {
  auto& w = w_;
  const std::string f = "?APIB:CHANGEORDER";
  if (clip(APIB.ChangeOrder).empty()) {
    APIB.CODID = 0;
    ChangeOrderDescription = "";
  } else if (clip(APIB.JobID).empty()) {
    klv::ui::message("Please select a job before entering a change order.", "No Job Selected",
                     MessageIcon::Information);
    return Level::Notify;
  } else if (clip(APIB.CostCode).empty()) {
    // Without a cost code a typed number cannot be tied to one line. The lookup is opened instead,
    // and it brings back both the change order and its cost code.
    w.post(Event::Accepted, "?CALLCHANGEORDERLOOKUP");
    return Level::Notify;
  } else {
    long found = 0;
    // Found in two passes: the job's headers with this number first, then among their lines the
    // one for the invoice's cost code. It is the line's CODID that the invoice keeps, not the
    // header's COID.
    std::vector<klv::rt::Long> headers;
    for (const auto& h : klv::db::rows(JCCOH_FILE, JCCOH_FILE.KeyJobID, APIB.JobID))
      if (clip(h.ChangeOrderNo) == clip(APIB.ChangeOrder)) headers.push_back(h.COID);
    for (auto coid : headers)
      for (const auto& d : klv::db::rows(JCCOD_FILE, JCCOD_FILE.KeyCOID, coid))
        if (clip(d.CostCode) == clip(APIB.CostCode)) {
          found = d.CODID;
          break;
        }
    if (found != 0) {
      APIB.CODID = found;
    } else {
      klv::ui::message("No change orders were found for cost code " + clip(APIB.CostCode) + ".", "Not Found",
                       MessageIcon::Information);
      APIB.ChangeOrder = "";
      APIB.CODID = 0;
    }
  }
  ShowChangeOrder();
  CalcBillingPosition();
  w.select(f);
  return Level::Benign;
}

klv::ui::Level Form::TakeChangeOrderLookup() {
  auto& w = w_;
  if (clip(APIB.JobID).empty()) {
    klv::ui::message("Please select a job before entering a change order.", "No Job Selected",
                     MessageIcon::Information);
    return Level::Notify;
  }
  // The globals carry values both ways. TEST goes in as the present line and comes back as the
  // chosen one, JOBFIELD goes in as the job and comes back as the change order number, and
  // REPORTFILTER comes back with the cost code.
  TEST = APIB.CODID;
  JOBFIELD = APIB.JobID;
  ACCOUNTFIELD = "SubOnly";
  klvjc::LOOKUPCHANGEORDER();
  if (TEST != 0) {
    APIB.CODID = TEST;
    APIB.ChangeOrder = JOBFIELD;
    ShowChangeOrder();
    CalcBillingPosition();
    // The code must be taken out of REPORTFILTER before the cost code's handling runs, because
    // that sets REPORTFILTER and JOBFIELD to its own values. Posting the event last keeps this
    // order.
    APIB.CostCode = REPORTFILTER.str().substr(0, 14);
    w.post(Event::Accepted, "?APIB:COSTCODE");
  }
  w.display();
  w.select("?APIB:CHANGEORDER");
  return Level::Benign;
}

// Keeps the subcontractor on the cost line in step with the one on the invoice. It needs vendor,
// job and cost code, and does nothing if one is missing. The cost line is written at once, not
// with the invoice, so cancelling the form does not take the assignment back. Each path answers
// Benign, leaving refusals to the later stages.
klv::ui::Level Form::TakeVendorBefore() {
  auto& w = w_;
  if (APIB.VendorID == 0 || clip(APIB.JobID).empty() || clip(APIB.CostCode).empty()) return Level::Benign;
  const klv::abc::BufferGuard keep(JCC);
  if (!ReadCostLine()) return Level::Benign;
  if (JCC.VendorNo == 0) {
    JCC.VendorNo = static_cast<klv::rt::Long>(APIB.VendorID);
    JCCOST.put();  // a cost line the file refuses keeps its subcontractor unset
  } else if (JCC.VendorNo != static_cast<klv::rt::Long>(APIB.VendorID)) {
    const std::string old = std::to_string(JCC.VendorNo);
    // The commitment form asks in one run of text, without a title.
    const char* brk = BillsCommitment ? "  " : "|";
    const std::string question = "You are attempting to assign Vendor " + std::to_string(APIB.VendorID) +
                                 " to this subcontract code." + brk + "Vendor " + old +
                                 " has previously been assigned to this subcontract cost code." + brk +
                                 "If invoices from Vendor " + old + " have been posted to this code, a new vendor" +
                                 (BillsCommitment ? " " : "|") + "should not be assigned at this time.||" +
                                 "Do you wish to assign the new vendor anyway?";
    // No is the default button. Unless the user answers Yes, the invoice takes the cost line's
    // vendor back, and the following stages then work with that one.
    if (klv::ui::message(question, BillsCommitment ? "" : "Assign New Vendor?", MessageIcon::None, "&Yes|&No", 2) ==
        1) {
      JCC.VendorNo = static_cast<klv::rt::Long>(APIB.VendorID);
      JCCOST.put();
    } else {
      APIB.VendorID = static_cast<klv::rt::ULong>(JCC.VendorNo);
      w.display("?APIB:VENDORID");
    }
  }
  return Level::Benign;
}

// The subcontractor name combo: a name chosen from its list gives its vendor; a name typed
// is a name start, as on the trade invoice form: the active vendors whose names start so
// (in name order); none opens the picker, one is the vendor, several take the first and
// open the list for another. The vendor then goes through the subcontractor entry, which
// fills its defaults.
klv::ui::Level Form::TakeVendorName() {
  auto& w = w_;
  const std::string typed = klv::rt::upper(clip(LocalVendorName));
  const long row = w.control("?LOCALVENDORNAME").selected;
  klv::rt::ULong chosen = 0;
  int matches = 0;
  // The selected row counts only while its name still equals the text. A row left selected from an
  // earlier choice would otherwise win over a name typed since.
  if (row >= 1 && row <= klvap::VendorQueue.records() &&
      klv::rt::upper(clip(klvap::VendorQueue.at(row).VQVendorName)) == typed) {
    chosen = klvap::VendorQueue.at(row).VQVendorID;
    matches = 1;
  } else if (!typed.empty()) {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorName = clip(LocalVendorName);
    if (APVENDOR.set(APVENDOR.KeyVendorName, APVENDOR.KeyVendorName) == 0)
      while (APVENDOR.next() == 0 && klv::rt::upper(APV.VendorName.str().substr(0, typed.size())) == typed) {
        // An inactive vendor is skipped without ending the read. Typing "SMI" goes through "Smith"
        // and "Smitty" and stops at "Snow"; the first active one becomes chosen and each further
        // one only raises matches.
        if (APV.Active != 1) continue;
        if (matches++ == 0) chosen = APV.VendorID;
      }
  }
  if (typed.empty()) return Level::Benign;
  if (matches == 0) {
    Update();
    REPORTFILTER = "Invoice Entry";
    APV.VendorID = APIB.VendorID;
    if (Run(3, SelectRecord) != RequestCompleted) {
      w.select("?LOCALVENDORNAME");
      return Level::Notify;
    }
    chosen = APV.VendorID;
  }
  APIB.VendorID = chosen;
  w.post(Event::Accepted, "?APIB:VENDORID");
  if (matches > 1) {
    // TakeSelected uses this flag up: once the focus reaches the combo it presses Down to open the
    // list. Setting the flag before the select keeps that order. A vendor taken from the picker
    // leaves matches at 0, so no list opens then.
    DropVendorNames = true;
    w.select("?LOCALVENDORNAME");
  }
  w.display();
  return Level::Benign;
}

klv::ui::Level Form::TakeVendorAfter() {
  auto& w = w_;
  const std::string f = "?APIB:VENDORID";
  // No guard here: APV has to keep this vendor for the insurance warnings and the discount rate
  // below. While AcceptAll is set an unknown vendor only blanks the name and opens no picker.
  if (ReadVendor(APIB.VendorID)) {
    LocalVendorName = APV.VendorName;
    APIB.SPAccount = clip(APV.SPAccount).empty() ? SYS.DefaultSPAccount.str() : APV.SPAccount.str();
  } else if (APIB.VendorID != 0 && !AcceptAll) {
    APV.VendorID = APIB.VendorID;
    if (Lookup(f, 3) != Level::Benign) return Level::Notify;
    APIB.VendorID = APV.VendorID;
    LocalVendorName = APV.VendorName;
    APIB.SPAccount = clip(APV.SPAccount).empty() ? SYS.DefaultSPAccount.str() : APV.SPAccount.str();
  } else {
    LocalVendorName = "";
  }
  if (APIB.VendorID != 0 && !AcceptAll) {
    CheckInsurance();
    subcontracts::ShowImportantVendorNotes(APIB.VendorID);
  }
  if (B.DiscountRate == 0 && APIB.VendorID != 0) B.DiscountRate = APV.DiscountRate.to_double();
  w.display();
  return Level::Benign;
}

// Answers with the button pressed: 1 means the number is to be entered again, and it has been
// emptied with the focus put back; 2 keeps it; 3, offered only for a posted invoice, shows that
// invoice and then keeps the number. A posted match takes precedence if both are given.
int Form::WarnDuplicateNumber(const invoices::DuplicateSince& found) {
  const std::string f = "?APIB:INVOICENO";
  Beep();
  int a = 0;
  if (found.posted) {
    a = klv::ui::message("Invoice Number " + clip(found.posted->InvoiceNo) + " from Vendor " +
                             std::to_string(found.posted->VendorID) + "|" + "has already been entered.  The invoice was dated " +
                             klv::rt::format(klv::rt::Value(found.posted->InvoiceDate), "@d01") + ".|" +
                             "|Would you like to change the invoice number?",
                         "Duplicate Invoice Warning", MessageIcon::Exclamation, "&Yes|&No|&View");
    if (a == 3) {
      // The viewer is given the posted invoice through the shared record and globals. The guard
      // puts the form's own API record back, and BADTYPE is emptied so that its mark does not
      // reach later code.
      const klv::abc::BufferGuard keep(API);
      API = *found.posted;
      DECIMALVARIABLE = found.posted->InvoiceID;
      BADTYPE = "*";
      GLOBALREQUEST = ChangeRecord;
      klvmisc::OVVIEWAPINV();
      BADTYPE = "";
    }
  } else {
    a = klv::ui::message("Invoice Number " + clip(APIB.InvoiceNo) + " from Vendor " + std::to_string(APIB.VendorID) +
                             " has already been entered in an existing unposted batch.||Re-enter the invoice number?",
                         "Duplicate Invoice Warning", MessageIcon::Exclamation, "&Yes|&No");
  }
  if (a == 1) {
    APIB.InvoiceNo = "";
    w_.display(f);
    w_.select(f);
  }
  return a;
}

klv::ui::Level Form::TakeInvoiceNumber() {
  if (clip(APIB.InvoiceNo).empty() || SYS.WarnDuplicateInvoice != 1) return Level::Benign;
  // What this look sees, the save looks for again: one written at another station meanwhile
  // is asked about there.
  NumberLook = invoices::LookForDuplicates(APIB.VendorID, APIB.InvoiceNo.view(), APIB.InvoiceID);
  if (const auto posted = invoices::PostedInvoiceNumbered(APIB.VendorID, APIB.InvoiceNo.view(),
                                                          static_cast<klv::rt::Long>(APIB.InvoiceID))) {
    // Only answer 1 stops the entry. After No or View the unposted batches are still searched, so
    // a number found in both places is asked about twice.
    if (WarnDuplicateNumber({.posted = posted, .unposted = std::nullopt}) == 1) return Level::Notify;
  }
  // Then the other unposted invoices of the vendor.
  if (const auto unposted = invoices::UnpostedInvoiceNumbered(APIB.VendorID, APIB.InvoiceNo.view(), APIB.InvoiceID)) {
    if (WarnDuplicateNumber({.posted = std::nullopt, .unposted = unposted}) == 1) return Level::Notify;
  }
  return Level::Benign;
}

// ---- focus, keys and window events -------------------------------------------------------------------------

klv::ui::Level Form::TakeSelected() {
  auto& w = w_;
  const std::string f(w.field());
  if (f == "?LOCALVENDORNAME" && DropVendorNames) {
    // Dropped before the key press, so the list opens once and not each time the focus returns to
    // the name.
    DropVendorNames = false;
    w.press_key(Key::Down);
  } else if (f == "?APIB:COSTCODE") {
    // Cost codes are looked up within a job, so without one the focus is sent to the job first and
    // the framework's handling is left out.
    if (clip(APIB.JobID).empty()) {
      w.select("?APIB:JOBID");
      return Level::Benign;
    }
    JOBFIELD = APIB.JobID;
    REPORTFILTER = "UpdateAPSubInv";
  } else if (f == "?APIB:INVOICEDATE") {
    if (APIB.InvoiceDate <= 0) APIB.InvoiceDate = klv::rt::today();
    CalcSubDiscountExpires();
    w.display(f);
  } else if (f == "?APIB:DUEDATE") {
    // Arriving here fills only an empty due date, so one typed by the user survives moving through
    // the entries. The invoice and paid dates follow the same rule, with today as their default.
    if (APIB.DueDate <= 0) {
      const klv::abc::BufferGuard keep(APV);
      if (ReadVendor(APIB.VendorID))
        APIB.DueDate = subcontracts::DueDateForInvoiceDate(APIB.InvoiceDate, APV.DueType.view(), APV.DueDays,
                                                           APV.DueCutoff);
      w.display(f);
    }
  } else if (f == "?APIB:PAIDDATE") {
    if (APIB.PaidDate <= 0) APIB.PaidDate = klv::rt::today();
    w.display(f);
  } else if (f == "?APIB:CHECKINGACCOUNT") {
    if (clip(APIB.CheckingAccount).empty()) APIB.CheckingAccount = SYS.DefaultCheckingAccount;
    APIB.CheckingAccount = klvmisc::EDITACCOUNTNUM(APIB.CheckingAccount.view());
    w.display(f);
  } else if (f == "?BACKCHARGECOSTCODE") {
    if (clip(BackChargeJob).empty()) w.select("?BACKCHARGEJOB");
  }
  return klv::abc::WindowManager::TakeSelected();
}

klv::ui::Level Form::TakeFieldEvent() {
  auto& w = w_;
  // F10 comes as the focused entry's event: it presses OK as it does with no focus.
  if (w.event() == Event::AlertKey && w.keycode() == Key::F10) return TakeWindowEvent();
  if (w.event() == Event::AlertKey && w.keycode() == Key::F2) {
    // F2 posts the press of the matching button, so the picker runs through the same stages as a
    // click. An entry not listed here goes to the framework, so a new entry with a lookup button
    // needs its pair added.
    static const std::pair<const char*, const char*> lookups[] = {
        {"?APIB:JOBID", "?CALLJOBLOOKUP"},
        {"?APIB:COSTCODE", "?CALLCOSTCODELOOKUP"},
        {"?APIB:CHANGEORDER", "?CALLCHANGEORDERLOOKUP"},
        {"?APIB:VENDORID", "?CALLVENDORLOOKUP"},
        {"?APIB:CHECKINGACCOUNT", "?CALLACCOUNTLOOKUP"},
        {"?APIB:CHECKNO", "?CALLCHECKNOLOOKUP"},
        {"?APIB:SPACCOUNT", "?CALLSPLOOKUP"},
        {"?BACKCHARGEACCOUNT", "?CALLBACKCHARGEACCOUNT"},
        {"?BACKCHARGEJOB", "?CALLBACKCHARGEJOB"},
        {"?BACKCHARGECOSTCODE", "?CALLBACKCHARGECOSTCODE"},
        {"?APIB:PENDINGCOPAYEE", "?CALLCOPAYEELOOKUP"},
        {"?APIB:INVOICEDATE", "?POPCALENDAR"},
        {"?APIB:DUEDATE", "?POPCALENDAR:2"},
        {"?APIB:PAIDDATE", "?POPCALENDAR:3"},
    };
    for (const auto& [entry, button] : lookups)
      if (w.field() == entry) {
        w.post(Event::Accepted, button);
        return Level::Benign;
      }
  }
  // A result of 0 or more from the menu uses the click up; a negative one lets the framework
  // handle it.
  if (w.event() == Event::AlertKey && w.keycode() == Key::MouseRight && klvap::EditPopupMenu() >= 0)
    return Level::Benign;
  return klv::abc::WindowManager::TakeFieldEvent();
}

klv::ui::Level Form::TakeWindowEvent() {
  auto& w = w_;
  // The button is looked for before its state is read, so a window without OK, or with it
  // disabled, passes F10 to the framework. Otherwise the posted press runs the same checks and
  // save as a click.
  if (w.event() == Event::AlertKey && w.keycode() == Key::F10 && w.find("?OK") && !w.control("?OK").disabled) {
    w.post(Event::Accepted, "?OK");
    return Level::Benign;
  }
  return klv::abc::WindowManager::TakeWindowEvent();
}

}  // namespace klvap::sub_invoice
