// The trade invoice form's commands: what each header field, tab button and wizard button
// does when it is accepted. Each runs in two phases around the window manager's own
// handling; the first may stop the event. During the OK button's accept-all pass the
// handlers that look up, search, ask, recalculate or move the focus stay silent.
#include <string>

#include "klvap/invoices/CalcDiscountExpires.hpp"
#include "klvap/invoices/ChangeRemitToLocation.hpp"
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvap/invoices/ViewVendorInfo.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"
#include "siblings/klvmisc/EDITACCOUNTNUM.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"

namespace klvap::invoice_form {

std::string WrapNote(std::string text);  // RetrieveVendorDefaults.cpp

using namespace klvap::window_names;

namespace {

std::string mmddyy(klv::rt::Long date) { return clip(klv::rt::format(klv::rt::Value(date), "@d01")); }

void ReadSystems() {
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
}

bool AllDigits(const std::string& t) {
  for (char c : t)
    if (c != ' ' && c != '\0' && (c < '0' || c > '9')) return false;
  return true;
}

}  // namespace

int Form::ResolveEnteredVendor(bool activeOnly) {
  const std::string typed = EnteredVendor.str();
  NameMatchedSeveral = false;
  if (AllDigits(typed)) {
    const std::string digits = clip(typed);
    APIB.VendorID = digits.empty() ? 0 : static_cast<klv::rt::ULong>(std::stoul(digits.substr(0, 9)));
    return 1;
  }
  const std::string start = klv::rt::upper(clip(typed));
  int matches = 0;
  APVENDOR_Record first{};
  {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorName = clip(typed);
    if (APVENDOR.set(APVENDOR.KeyVendorName, APVENDOR.KeyVendorName) == 0)
      while (APVENDOR.next() == 0 && klv::rt::upper(APV.VendorName.str().substr(0, start.size())) == start) {
        if (activeOnly && APV.Active != 1) continue;
        if (matches++ == 0) first = APV;
      }
  }
  if (matches == 0) return 0;
  APV = first;
  APIB.VendorID = first.VendorID;
  EnteredVendor = std::to_string(first.VendorID);
  LocalVendorName = first.VendorName;
  for (long i = 1; i <= klvap::VendorQueue.records(); ++i)
    if (klvap::VendorQueue.at(i).VQVendorID == first.VendorID) w_.control("?LOCALVENDORNAME").selected = i;
  NameMatchedSeveral = matches > 1;
  return matches;
}

klv::ui::Level Form::LookupField(const std::string& equate, int number) {
  bool found = false;
  if (equate == "?APIB:VENDORID") {
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    found = APIB.VendorID != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0;
  } else if (equate == "?APIB:JOBID") {
    if (clip(APIB.JobID).empty()) return Level::Benign;
    JCHEADER.clear();
    JCH.JobID = APIB.JobID;
    found = JCHEADER.get(JCHEADER.KeyJobID) == 0;
  } else {
    auto& account = equate == "?APIB:APACCOUNT" ? APIB.APAccount : APIB.CheckingAccount;
    if (clip(account).empty()) return Level::Benign;
    GLMASTER.clear();
    GLM.Account = account;
    found = GLMASTER.get(GLMASTER.KeyAccount) == 0;
  }
  if (!found) {
    if (Run(number, SelectRecord) == RequestCompleted) {
      if (equate == "?APIB:VENDORID") APIB.VendorID = APV.VendorID;
      else if (equate == "?APIB:JOBID") APIB.JobID = JCH.JobID;
      else if (equate == "?APIB:APACCOUNT") APIB.APAccount = GLM.Account;
      else APIB.CheckingAccount = GLM.Account;
    } else {
      w_.select(equate);
      return Level::Notify;
    }
  }
  Reset();
  return Level::Benign;
}

klv::ui::Level Form::TakeJobEntry() {
  auto& w = w_;
  if (clip(APIB.JobID).empty()) {
    LOC_JobName = "";
    return Level::Benign;
  }
  JCHEADER.clear();
  JCH.JobID = APIB.JobID;
  if (JCHEADER.get(JCHEADER.KeyJobID) != 0) {
    const std::string typed = clip(APIB.JobID);
    const std::string upperTyped = klv::rt::upper(typed);
    RXQUEUE.free();
    if (JOBSEARCHQ.records() == 0) klvjc::FILLJOBSEARCHQ();
    auto add = [&](const JobSearchRow& r) {
      RXQUEUE.clear();
      RXQUEUE.buf.RXLINE = clip(r.JOBID) + " - " + clip(r.JOBNAME);
      RXQUEUE.add();
    };
    for (long i = 1; i <= JOBSEARCHQ.records(); ++i) {
      const auto& r = JOBSEARCHQ.at(i);
      if (klv::rt::left(r.JOBID.str()).rfind(typed, 0) == 0) add(r);
    }
    if (RXQUEUE.records() == 0)
      for (long i = 1; i <= JOBSEARCHQ.records(); ++i) {
        const auto& r = JOBSEARCHQ.at(i);
        if (klv::rt::upper(r.JOBNAME.str()).find(upperTyped) != std::string::npos) add(r);
      }
    if (RXQUEUE.records() != 0) {
      if (RXQUEUE.records() > 1) {
        const auto& c = w.control("?APIB:JOBID");
        GLO::Increment = (w.place.x + c.x + 5) + (w.place.y + c.y + 30) / 1000.0;
        klvjc::SELECTJOBBYNAME();
      } else {
        RXQUEUE.get(1);
      }
      APIB.JobID = RXQUEUE.buf.RXLINE.str().substr(0, static_cast<std::size_t>(JOBIDLEN > 0 ? JOBIDLEN : 10));
      if (clip(APIB.JobID).empty()) {
        w.display("?APIB:JOBID");
        w.select("?APIB:JOBID");
        return Level::Notify;
      }
    }
  }
  std::string job = clip(APIB.JobID);
  if (JOBIDLEN > 0 && static_cast<long>(job.size()) < JOBIDLEN) job.append(static_cast<std::size_t>(JOBIDLEN) - job.size(), '0');
  APIB.JobID = job;
  JCHEADER.clear();
  JCH.JobID = APIB.JobID;
  if (JCHEADER.get(JCHEADER.KeyJobID) != 0) {
    LOC_JobName = "";
    APIB.JobID = "";
    w.display();
    w.post(Event::Accepted, "?CALLLOOKUP:2");
    return Level::Benign;
  }
  if (JCH.Closed == 1) {
    Beep();
    klv::ui::message("Job " + job + " is closed to new transactions,|please select a different Job ID.", "Job is Closed",
                     MessageIcon::Exclamation);
    APIB.JobID = "";
    LOC_JobName = "";
    w.display();
    w.select("?APIB:JOBID");
    return Level::Notify;
  }
  if (JCH.Active == 0) {
    if (!invoices::ConfirmInactiveJob("Job " + job +
                                      " has been marked 'Inactive', are you sure|you want to assign this invoice to this job?")) {
      APIB.JobID = "";
      LOC_JobName = "";
      invoices::MOD::InactiveJobOK = 0;
      w.display();
      w.select("?APIB:JOBID");
      return Level::Notify;
    }
    invoices::MOD::InactiveJobOK = 1;
  }
  LOC_JobName = JCH.JobName;
  w.display();
  return Level::Benign;
}

void Form::ShowJobNotes() {
  std::vector<NOTES_Record> flagged;
  for (const auto& n : klv::db::rows(NOTES, NOTES.KeyJobID, APIB.JobID))
    if (n.RemindFlags.str().find('A') != std::string::npos) flagged.push_back(n);
  for (const auto& n : flagged)
    klv::ui::message(clip(n.Heading) + "|" + clip(WrapNote(n.Note.str())), "Important Job Note", "~bell.ico", "", 1);
}

int Form::WarnDuplicateNumber(const invoices::DuplicateSince& found) {
  const std::string number = clip(APIB.InvoiceNo), vendor = std::to_string(APIB.VendorID);
  Beep();
  if (found.posted) {
    const int a = klv::ui::message("Invoice Number " + number + " from Vendor " + vendor + "|" +
                                       "has already been entered.  The invoice was dated " +
                                       mmddyy(found.posted->InvoiceDate) + ".|" +
                                       "|Would you like to keep this invoice number?",
                                   "Duplicate Invoice Warning", MessageIcon::Exclamation, "&Yes|&No|&View");
    if (a == 3) {
      const klv::abc::BufferGuard keep(API);
      DECIMALVARIABLE = found.posted->InvoiceID;
      BADTYPE = "*";
      GLOBALREQUEST = ChangeRecord;
      klvmisc::OVVIEWAPINV();
      BADTYPE = "";
    }
    return a;
  }
  return klv::ui::message("Invoice Number " + number + " from Vendor " + vendor + "|" +
                              "has already been entered in an existing unposted batch.|" + "The invoice was dated " +
                              mmddyy(found.unposted->InvoiceDate) + ".|" + "Would you like to keep this invoice number?",
                          "Duplicate Invoice Warning", MessageIcon::Exclamation, "&Yes|&No");
}

klv::ui::Level Form::TakeInvoiceNumber() {
  auto& w = w_;
  const std::string number = clip(APIB.InvoiceNo);
  if (number.empty()) return Level::Benign;
  {
    const klv::abc::BufferGuard keep(SYS);
    ReadSystems();
    if (SYS.CheckDuplicateInvoiceNo != 1) return Level::Benign;
  }
  // What this look sees, the save looks for again: one written at another station meanwhile
  // is asked about there.
  NumberLook = invoices::LookForDuplicates(APIB.VendorID, number, APIB.InvoiceID);
  // Posted invoices first.
  if (const auto posted = invoices::PostedInvoiceNumbered(APIB.VendorID, number)) {
    const int a = WarnDuplicateNumber({.posted = posted, .unposted = std::nullopt});
    if (a == 1) {
      w.select("?APIB:JOBID");
    } else if (a == 2) {
      w.select("?APIB:INVOICENO");
    }
    return Level::Notify;
  }
  // Then the other unposted invoices of the vendor.
  if (const auto unposted = invoices::UnpostedInvoiceNumbered(APIB.VendorID, number, APIB.InvoiceID)) {
    if (WarnDuplicateNumber({.posted = std::nullopt, .unposted = unposted}) == 1) {
      w.select("?APIB:JOBID");
      return Level::Benign;
    }
    w.select("?APIB:INVOICENO");
    return Level::Notify;
  }
  return Level::Benign;
}

void Form::RecomputeDiscountFromRate() {
  const klv::rt::Dec base = APIB.ApprovedAmount - APIB.NonDiscountable;
  APIB.Discount = (klv::rt::Dec::from_double(DiscountRate) / 100 * base).round(2);
  ShowDiscountTotals();
  w_.display();
}

void Form::CalculateTax() {
  auto& w = w_;
  const klv::abc::BufferGuard keepSys(SYS);
  ReadSystems();
  const char* none = "There are no taxable line items entered, so |no tax amount can be calculated.";
  if (UsesGSTPST()) {
    klv::rt::Dec gst(0), pst(0);
    if (invoices::ReconcilePO) {
      for (const auto& p : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, static_cast<klv::rt::Long>(APIB.POID))) {
        if (p.Taxable == 1 || p.Taxable == 2) gst += p.PreTaxThisInvoice;
        if (p.Taxable == 1 || p.Taxable == 3) pst += p.PreTaxThisInvoice;
      }
    } else {
      for (const auto& l : klv::db::rows(APDETB, APDETB.KeyInvoiceID, APIB.InvoiceID)) {
        if (l.Taxable == 1 || l.Taxable == 2) gst += l.Amount;
        if (l.Taxable == 1 || l.Taxable == 3) pst += l.Amount;
      }
    }
    if (gst != 0 || pst != 0) {
      APIB.VATAXAMOUNT = (gst * klv::rt::Dec::from_double(SYS.VATaxPercent) / 100).round(2);
      APIB.PSTAMOUNT = (pst * PSTProvincePercent / 100).round(2);
      ApportionPST();
    } else {
      klv::ui::message(none, "No Taxable Line Items", MessageIcon::Information);
    }
    w.select("?APIB:PSTAMOUNT");
    return;
  }
  klv::rt::Dec base(0);
  for (const auto& l : klv::db::rows(APDETB, APDETB.KeyInvoiceID, APIB.InvoiceID))
    if (l.Taxable == 1) base += l.Amount;
  if (base != 0) {
    APIB.Tax = (base * klv::rt::Dec::from_double(APV.DefaultTax) / 100).round(2);
    w.display("?APIB:TAX");
    w.post(Event::Accepted, "?APIB:TAX");
    w.select("?APIB:TAX");
  } else {
    klv::ui::message(none, "No Taxable Line Items", MessageIcon::Information);
  }
}

void Form::ChangeLineDescriptions() {
  klv::db::Transaction tx;
  const bool opened = tx.begin(5, {&APDETB}) == 0;
  const klv::abc::BufferGuard keep(APDB);
  std::vector<klv::rt::ULong> ids;
  for (const auto& l : klv::db::rows(APDETB, APDETB.KeyInvoiceID, APIB.InvoiceID))
    if (clip(l.Description) == clip(PreviousDescription)) ids.push_back(l.DetailID);
  for (auto id : ids) {
    APDETB.clear();
    APDB.DetailID = id;
    int rc = APDETB.get(APDETB.KeyDetailID);
    if (rc == 0) {
      APDB.Description = APIB.Description;
      rc = APDETB.put();
    }
    if (rc != 0) klv::ui::message(klv::db::error() + " Saving APDetB");
  }
  if (opened && tx.commit() != 0) klv::ui::message(klv::db::error() + " Committing Files");
  Lines.ResetQueue(true);
}

klv::ui::Level Form::TakeAccepted() {
  const std::string f(w_.field());
  klvap::EasyAutoEntry().TakeAccepted(w_, f);
  if (f == "?OK") {
    if (Request != ViewRecord && TakeOK() != Level::Benign) return Level::Notify;
    // The save comes after the completion pass this starts: the copy of the unposted
    // invoices follows it (TakeCompleted), never runs ahead of it.
    return klv::abc::BrowseWindow::TakeAccepted();
  }
  if (const Level l = TakeAcceptedFirst(f); l != Level::Benign) return l;
  const Level l = klv::abc::BrowseWindow::TakeAccepted();
  if (l != Level::Benign) return l;
  TakeAcceptedSecond(f);
  return l;
}

klv::ui::Level Form::TakeAcceptedFirst(const std::string& f) {
  auto& w = w_;
  const bool quiet = AcceptAll;
  if (f == "?CALLLOOKUP:4") return TakePOLookupFirst(*this);
  if (f == "?PRINTCHECK") return quiet ? Level::Benign : TakePrintCheck();
  if (f == "?ENTEREDVENDOR") {
    if (quiet) return Level::Benign;
    const int n = ResolveEnteredVendor(true);
    if (n == 0) {
      // No active vendor's name starts so: the picker chooses.
      if (Run(1, SelectRecord) != RequestCompleted) {
        w.select("?ENTEREDVENDOR");
        return Level::Notify;
      }
      APIB.VendorID = APV.VendorID;
      EnteredVendor = std::to_string(APV.VendorID);
      w.post(Event::Accepted, "?APIB:VENDORID");
    } else if (n == 1) {
      w.post(Event::Accepted, "?APIB:VENDORID");
    } else {
      // Several names start so: the first one's defaults fill the form, as with one, and
      // its name list opens for the person to take another.
      w.post(Event::Accepted, "?APIB:VENDORID");
      DropVendorNames = true;
      w.display();
      w.select("?LOCALVENDORNAME");
    }
    w.display();
    return Level::Benign;
  }
  if (f == "?LOCALVENDORNAME") {
    if (quiet) return Level::Benign;
    const long row = w.control(f).selected;
    if (row >= 1 && row <= klvap::VendorQueue.records()) {
      const auto id = klvap::VendorQueue.at(row).VQVendorID;
      EnteredVendor = std::to_string(id);
      APIB.VendorID = id;
      w.display();
      w.post(Event::Accepted, "?ENTEREDVENDOR");
    }
    return Level::Benign;
  }
  if (f == "?CALLLOOKUP") {
    REPORTFILTER = "Invoice Entry";
    return Level::Benign;
  }
  if (f == "?APIB:INVOICENO") return quiet ? Level::Benign : TakeInvoiceNumber();
  if (f == "?APIB:JOBID") return quiet ? Level::Benign : TakeJobEntry();
  if (f == "?APIB:APACCOUNT" || f == "?CALLLOOKUP:APACCOUNT") {
    REPORTFILTER = "Accounts Payable";
    return Level::Benign;
  }
  if (f == "?APIB:PREPAID") {
    if (quiet) return Level::Benign;
    w.update(f);
    ShowPayTypeControls();
    DefaultPayTypeFields();
    if (APIB.Prepaid != 0) ShowAccountDescription();
    Reset();
    return Level::Benign;
  }
  if (f == "?APIB:CHECKNO") {
    if (quiet) return Level::Benign;
    w.update(f);
    return invoices::KeepsPostedCheckNumber(w, "|") ? Level::Benign : Level::Notify;
  }
  if (f == "?APIB:CHECKINGACCOUNT") {
    w.update(f);
    APIB.CheckingAccount = klvmisc::EDITACCOUNTNUM(APIB.CheckingAccount.str());
    w.display(f);
    return Level::Benign;
  }
  if (f == "?APIB:DESCRIPTION") {
    if (quiet) return Level::Benign;
    w.update(f);
    if (clip(APIB.Description) != clip(PreviousDescription)) {
      ChangeLineDescriptions();
      PreviousDescription = APIB.Description;
    }
    return Level::Benign;
  }
  return Level::Benign;
}

void Form::TakeAcceptedSecond(const std::string& f) {
  auto& w = w_;
  const bool quiet = AcceptAll;
  if (f == "?APIB:VENDORID") {
    if (!quiet && LookupField(f, 1) != Level::Benign) return;
    if (!quiet) {
      EnteredVendor = std::to_string(APIB.VendorID);
      RetrieveVendorDefaults();
      WarnInsuranceExpiring();
      WarnInsuranceExpired();
    }
    ShowVendorNotes();
    w.display();
  } else if (f == "?CALLLOOKUP") {
    Update();
    klv::rt::Byte activeBefore = 1, inactiveBefore = 1;
    klvap::ReadVendorFilter(activeBefore, inactiveBefore);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    APVENDOR.get(APVENDOR.KeyVendorID);
    const bool done = Run(1, SelectRecord) == RequestCompleted;
    if (done) APIB.VendorID = APV.VendorID;
    Reset();
    klv::rt::Byte active = 1, inactive = 1;
    klvap::ReadVendorFilter(active, inactive);
    if (active != activeBefore || inactive != inactiveBefore) RefillVendorList(active != 0, inactive != 0);
    if (!done) return;
    EnteredVendor = std::to_string(APIB.VendorID);
    w.display();
    w.post(Event::Accepted, "?APIB:VENDORID");
  } else if (f == "?APIB:PURCHASEORDERID:2") {
    TakePONumber(*this);
  } else if (f == "?CALLLOOKUP:4") {
    TakePOLookupSecond(*this);
  } else if (f == "?MARK100PERCENT") {
    invoice_form::Mark100Percent(*this);
  } else if (f == "?VENDORINFO") {
    klvap::ViewVendorInfo();
  } else if (f == "?REMITTO" || f == "?ENVELOPE") {
    form_controls::PressAddressButton(f);
  } else if (f == "?APIB:JOBID") {
    if (quiet) return;
    if (LookupField(f, 2) != Level::Benign) return;
    ShowJobNotes();
  } else if (f == "?CALLLOOKUP:2") {
    Update();
    JCHEADER.clear();
    JCH.JobID = APIB.JobID;
    JCHEADER.get(JCHEADER.KeyJobID);
    if (Run(2, SelectRecord) == RequestCompleted) {
      APIB.JobID = JCH.JobID;
      LOC_JobName = JCH.JobName;
    }
    Reset();
  } else if (f == "?APIB:APACCOUNT") {
    if (!quiet) LookupField(f, 3);
  } else if (f == "?CALLLOOKUP:APACCOUNT") {
    Update();
    GLMASTER.clear();
    GLM.Account = APIB.APAccount;
    if (Run(3, SelectRecord) == RequestCompleted) APIB.APAccount = GLM.Account;
    Reset();
  } else if (f == "?APIB:INVOICEDATE") {
    if (quiet) return;
    invoices::MOD::LastInvoiceDate = APIB.InvoiceDate;
    if (APIB.VendorID != 0 && APV.VendorID == APIB.VendorID) {
      APIB.DueDate = invoices::TermsDate(clip(APV.DueType), APV.DueDays, APV.DueCutoff, APIB.InvoiceDate);
      CalcDiscountExpires();
    }
    if (APIB.Prepaid != 0) APIB.PaidDate = APIB.InvoiceDate;
    w.display();
  } else if (f == "?CALLLOOKUP:CHECKNO") {
    if (instant_check::AssignNextCheckNumber()) {
      w.display("?APIB:CHECKNO");
      w.select("?APIB:CHECKNO");
    }
  } else if (f == "?APIB:CHECKINGACCOUNT") {
    if (quiet) return;
    if (LookupField(f, 4) != Level::Benign) return;
    ShowAccountDescription();
  } else if (f == "?CALLLOOKUP:3") {
    REPORTFILTER = APIB.Prepaid == 1 ? "Checking Accounts" : APIB.Prepaid == 2 ? "CreditCardsOnly" : "";
    Update();
    GLMASTER.clear();
    GLM.Account = APIB.CheckingAccount;
    if (Run(4, SelectRecord) == RequestCompleted) APIB.CheckingAccount = GLM.Account;
    REPORTFILTER = "";
    w.display();
    w.select("?APIB:CHECKINGACCOUNT");
    ShowAccountDescription();
  } else if (f == "?APIB:HOLDPAYMENT") {
    w.control("?APIB:HOLDREASON").hidden = APIB.HoldPayment != 1;
    Reset();
  } else if (f == "?POPCALENDAR" || f == "?POPCALENDAR:2" || f == "?POPCALENDAR:3" || f == "?POPCALENDAR:4") {
    Update();
    klv::rt::Long& d = f == "?POPCALENDAR"     ? APIB.InvoiceDate
                       : f == "?POPCALENDAR:2" ? APIB.DueDate
                       : f == "?POPCALENDAR:3" ? APIB.PaidDate
                                               : APIB.DiscountExpires;
    klv::rt::Date pick = d;
    if (klv::ui::calendar(pick, "Select a Date")) d = pick;
    w.display();
    Reset();
    if (f == "?POPCALENDAR") w.post(Event::Accepted, "?APIB:INVOICEDATE");
  } else if (f == "?APIB:NONDISCOUNTABLE" || f == "?DISCOUNTRATE") {
    if (quiet) return;
    RecomputeDiscountFromRate();
    if (f == "?DISCOUNTRATE") {
      CalcDiscountExpires();
      w.control("?DISCOUNTTAB").font_weight = APIB.Discount != 0 ? 700 : 400;
    }
  } else if (f == "?APIB:DISCOUNT") {
    if (quiet) return;
    const klv::rt::Dec base = APIB.ApprovedAmount - APIB.NonDiscountable;
    DiscountRate = base != 0 ? (APIB.Discount / base * 100).to_double() : 0.0;
    ShowDiscountTotals();
    CalcDiscountExpires();
    w.control("?DISCOUNTTAB").font_weight = APIB.Discount != 0 ? 700 : 400;
    w.display();
  } else if (f == "?BROWSE:2") {
    if (!quiet) RecomputeDiscountFromRate();
  } else if (f == "?APIB:TAX") {
    if (quiet) return;
    if (APIB.NonDiscountable == 0) APIB.NonDiscountable = APIB.Tax;
    if (!InCanada()) ApportionSalesTax();
    RecomputeDiscountFromRate();
  } else if (f == "?APIB:VATAXAMOUNT") {
    if (quiet) return;
    APIB.VATaxPercent = APIB.PreTaxAmount == 0 ? 0.0 : (APIB.VATAXAMOUNT / APIB.PreTaxAmount * 100).to_double();
    invoices::MOD::RecalcPending = 1;
    w.display();
  } else if (f == "?APIB:PSTAMOUNT") {
    if (!quiet) ApportionPST();
  } else if (f == "?APIB:PSTPROVINCE") {
    if (quiet) return;
    SetPSTProvincePercent();
    ApportionPST();
  } else if (f == "?APIB:FREIGHT") {
    if (!quiet) ApportionShipping();
  } else if (f == "?CALCTAX") {
    CalculateTax();
  } else if (f == "?APIB:NOTAPPROVED") {
    InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
    w.display("?INVOICETOTAL");
  } else if (f == "?RESETLIST") {
    w.control("?BROWSE:2").list_format(SavedLineFormat);
    w.display("?BROWSE:2");
  } else if (f == "?TRAINING") {
    klvmisc::PLAYTRAINING("PORec");
    w.press_key(Key::Tab);
  } else if (f == "?HELP") {
    w.press_key(Key::F1);
  } else if (f == "?ENTRYWIZARD") {
    if (!quiet) SetUpEntryWizard();
  } else if (f == "?BACK") {
    if (WizardStep > 1) --WizardStep;
    ShowWizardStep();
  } else if (f == "?NEXT") {
    if (WizardStep < 4) ++WizardStep;
    ShowWizardStep();
  }
}

}  // namespace klvap::invoice_form
