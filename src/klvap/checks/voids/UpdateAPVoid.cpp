// The check void form: the vendor's posted checks newest first, the invoices the chosen
// check paid, its ledger row, the checks that refuse a check already voided or waiting in
// another void, and the save of the APVOID row.
#include "klvap/checks/voids/UpdateAPVoid.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "klvap/checks/voids/CheckVoidModule.hpp"
#include "klvap/frame/UpdateForm.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/queue.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
using namespace klvap::checkvoids;

struct CheckRow {
  klv::rt::Text<15> AVQCheckNo{};
  klv::rt::Long AVDate = 0;
  klv::rt::Decimal<15, 2> AVAmount{};
  klv::rt::ULong AVQGLTID = 0;
  klv::rt::ULong AVAPIPID = 0;
  klv::rt::Text<12> AVQCheckingAccount{};
  KLV_QUEUE_FIELDS(&CheckRow::AVQCheckNo, &CheckRow::AVDate, &CheckRow::AVAmount, &CheckRow::AVQGLTID,
                   &CheckRow::AVAPIPID, &CheckRow::AVQCheckingAccount)
};

struct InvoiceRow {
  klv::rt::ULong IQRecordID = 0;
  klv::rt::Text<20> IQInvoiceNo{};
  klv::rt::Text<35> IQDescription{};
  klv::rt::Decimal<15, 2> IQAmountPaid{};
  KLV_QUEUE_FIELDS(&InvoiceRow::IQRecordID, &InvoiceRow::IQInvoiceNo, &InvoiceRow::IQDescription,
                   &InvoiceRow::IQAmountPaid)
};

// The radio texts: before a check is chosen, for one invoice, for more.
constexpr const char* kMethodTexts[3][3] = {
    {"Void Both Check and Invoice", "Void Check and Reset Invoice to 'Open'",
     "Void Check and Invoices and Place Unposted Invoice in Batch"},
    {"Void Both Check and Invoice", "Void Check and Reset Invoice to 'Open'",
     "Void Check and Invoice and Place Unposted Invoice in Batch"},
    {"Void Both Check and Invoices", "Void Check and Reset Invoices to 'Open'",
     "Void Check and Invoices and Place Unposted Invoices in Batch"}};
constexpr const char* kRadios[3] = {"?APVD:VoidMethod:V", "?APVD:VoidMethod:R", "?APVD:VoidMethod:B"};

// Money as the messages show it: thousands separators, a leading minus, two decimals, in
// full at every size the amount can have (the picture holds 13 digits with separators).
std::string void_money(const klv::rt::Decimal<15, 2>& amount) {
  return klv::rt::format_text(klv::rt::Value(amount), "@n-21.2");
}

bool HasColon(const std::string& s) { return s.find(':') != std::string::npos; }

// Check numbers in the order they were written: by their leading number ("999" before
// "1000", "100:2" after "100:1"), then as texts (numbers before "Card").
int CompareCheckNumbers(const std::string& a, const std::string& b) {
  auto digits = [](const std::string& s) {
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    return n;
  };
  const std::size_t da = digits(a), db = digits(b);
  if ((da == 0) != (db == 0)) return da == 0 ? 1 : -1;
  if (da != 0) {
    // Leading zeros aside, the longer number is the larger.
    const std::size_t za = a.find_first_not_of('0'), zb = b.find_first_not_of('0');
    const std::string na = a.substr(std::min(za, da), da - std::min(za, da));
    const std::string nb = b.substr(std::min(zb, db), db - std::min(zb, db));
    if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
    if (const int c = na.compare(nb); c != 0) return c < 0 ? -1 : 1;
  }
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

class VoidForm : public UpdateForm {
 public:
  VoidForm() : UpdateForm(w) { Keys.ViewF10 = "?Cancel"; }
  klv::ui::Window w;
  DialogKeys Keys{*this};
  klv::rt::Queue<CheckRow> Checks;
  klv::rt::Queue<InvoiceRow> Invoices;
  bool Partial = false;
  klv::rt::Text<20> LOC_ClearedStatus{};
  klv::rt::Decimal<15, 2> LOC_TransAmount{};
  klv::rt::Text<30> LOC_JournalInfo{};
  klv::rt::Text<50> VendorName{};  // a vendor's whole name (it was cut at 40)
  klv::rt::Text<20> FiscalPeriodText{};

  Level Init() override {
    if (auto l = BeginInit("UpdateAPVoid"); l != Level::Benign) return l;
    OpenRelated(APVOID);
    OpenFile(APVENDOR);
    OpenFile(APINV);
    OpenFile(APINVPMT);
    OpenFile(GLTRANS);
    w.title = Caption("Adding a Voided Check", "Changing a Voided Check");
    w.help = "html/AP_Check_Voiding.htm#ap_change_or_insert_a_voided_check_screen";
    Layout();
    window = &w;
    UpdateFile(APVOID, "?Cancel", GLO::ConfirmCancel != 0);
    HistoryKey = 734;
    AddHistoryFile(APVOID);
    AddHistoryField("?APVD:VendorID", "VendorID");
    AddHistoryField("?APVD:CheckDate", "CheckDate");
    AddHistoryField("?APVD:NetAmount", "NetAmount");
    AddHistoryField("?APVD:VoidReason", "VoidReason");
    AddHistoryField("?APVD:VoidMethod", "VoidMethod");
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry) c->alert(Key::MouseRight);
    w.control("?APVD:VendorID").alert(Key::F2);
    Keys.AlertF10();
    GLTRANS.clear();
    if (Request != InsertRecord) LoadExisting();
    Open();
    if (Request == InsertRecord && GLOBALREPORTLIMIT != 0) w.post(klv::ui::user_event(1450));
    return Level::Benign;
  }

  void PrimeFields() override { APVD.VoidMethod = "V"; }

  void Layout() {
    auto prompt = [&](const char* equate, const char* text, klv::ui::Control* in, int x, int y, int width) {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", text, in).place(x, y + 2, width, 10);
    };
    prompt("?APVD:VendorID", "Vendor:", nullptr, 8, 8, 50);
    w.add(ControlKind::Entry, "?APVD:VendorID").bind(ref(APVD.VendorID)).pict("@n_8b").place(60, 8, 40, 12);
    w.add(ControlKind::Button, "?LookupVendor", "...").tip_text("Select a Vendor").place(102, 8, 14, 12);
    w.add(ControlKind::String, "?VendorName").bind(ref(VendorName)).pict("@s50").place(120, 10, 220, 10);
    prompt("?CheckList", "Check Number:", nullptr, 8, 24, 50);
    w.add(ControlKind::DropList, "?CheckList")
        .list_format("60L(2)|~Check Number~@s15@40R(2)|~Date~C(0)@d1b@60R(2)|~Amount~@n-15.2@40R(2)|~GL Reference~@n_10@")
        .rows(klv::ui::queue_source(Checks))
        .place(60, 24, 120, 12);
    prompt("?APVD:CheckDate", "Check Date:", nullptr, 190, 24, 44);
    w.add(ControlKind::Entry, "?APVD:CheckDate").bind(ref(APVD.CheckDate)).pict("@d1b").place(236, 24, 50, 12);
    w.add(ControlKind::Button, "?Calendar", "").tip_text("Select a Date").place(288, 24, 14, 12).icon = "calendar.ico";

    auto& paid = w.add(ControlKind::Group, "?InvoiceGroup", "Accounts Payable Invoices Paid by This Payment").place(4, 40, 340, 96);
    w.add(ControlKind::List, "?InvoiceList", "", &paid)
        .list_format("40R(2)|M~Record #~L(2)@n_10@70L(2)|M~Invoice No.~@s20@140L(2)|M~Description~@s35@60R(2)|M~Amount Paid~L(2)@n-15.2@")
        .rows(klv::ui::queue_source(Invoices))
        .place(10, 52, 328, 64);
    prompt("?APVD:NetAmount", "Total", &paid, 220, 120, 30);
    w.add(ControlKind::Entry, "?APVD:NetAmount", "", &paid).bind(ref(APVD.NetAmount)).pict("@n-15.2").place(256, 120, 70, 12).read_only = true;

    auto& gl = w.add(ControlKind::Group, "?GLGroup", "General Ledger Transaction Information").place(4, 140, 340, 112);
    struct Shown {
      const char* equate;
      const char* prompt;
      klv::rt::Ref value;
      const char* picture;
    };
    const Shown shown[] = {
        {"?GLT:RecordID", "Reference Number", ref(GLT.RecordID), "@n_10b"},
        {"?GLT:AccountNumber", "GL Account", ref(GLT.AccountNumber), "@s12"},
        {"?FiscalPeriodText", "Fiscal Period Paid", ref(FiscalPeriodText), "@s20"},
        {"?GLT:TransDate", "Transaction Date", ref(GLT.TransDate), "@d1b"},
        {"?GLT:CheckNo", "Check Number", ref(GLT.CheckNo), "@s20"},
        {"?LOC:ClearedStatus", "Cleared Status", ref(LOC_ClearedStatus), "@s20"},
        {"?LOC:TransAmount", "Amount", ref(LOC_TransAmount), "@n-15.2b"},
        {"?GLT:Description", "Description", ref(GLT.Description), "@s60"},
        {"?LOC:JournalInfo", "Journal Information", ref(LOC_JournalInfo), "@s30"},
    };
    int y = 152;
    for (const Shown& s : shown) {
      prompt(s.equate, s.prompt, &gl, 10, y, 80);
      w.add(ControlKind::String, s.equate, "", &gl).bind(s.value).pict(s.picture).place(96, y + 2, 240, 10);
      y += 10;
    }
    prompt("?APVD:VoidReason", "Reason for Void", nullptr, 8, 258, 60);
    w.add(ControlKind::Entry, "?APVD:VoidReason").bind(ref(APVD.VoidReason)).pict("@s30").place(76, 258, 150, 12);
    auto& method = w.add(ControlKind::Option, "?APVD:VoidMethod", "Void Method").bind(ref(APVD.VoidMethod)).place(4, 274, 340, 48);
    for (int i = 0; i < 3; ++i)
      w.add(ControlKind::Radio, kRadios[i], kMethodTexts[0][i], &method).radio_value(std::string(1, "VRB"[i])).place(12, 286 + i * 11, 320, 10);
    w.add(ControlKind::Button, "?OK", "OK").make_default().place(196, 328, 46, 14);
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(246, 328, 46, 14);
    w.add(ControlKind::Button, "?Help", "Help").place(296, 328, 46, 14);
    w.place.width = 348;
    w.place.height = 348;
  }

  // ---- the working state ------------------------------------------------------------
  void LookupVendorName() {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APVD.VendorID;
    VendorName = APVD.VendorID != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? APV.VendorName.clipped() : "";
  }

  // One row per check of the vendor, newest first.
  void BuildCheckList() {
    Checks.free();
    w.control("?CheckList").selected = 0;
    const klv::abc::BufferGuard keep_invoice(API);
    const klv::abc::BufferGuard keep_payment(APIP);
    const klv::rt::ULong vendor = APVD.VendorID;
    std::vector<klv::rt::Long> invoices;
    for (const auto& i : klv::db::rows(APINV, APINV.KeyVendorID, static_cast<klv::rt::Long>(vendor)))
      if (i.Payments.units() != 0 || i.RetentionBillingsApplied.units() != 0) invoices.push_back(i.InvoiceID);
    for (const klv::rt::Long id : invoices) {
      std::vector<APINVPMT_Record> payments;
      for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyInvoiceID, id))
        if (!p.CheckNo.blank()) payments.push_back(p);
      for (const APINVPMT_Record& p : payments) Absorb(p, vendor);
    }
    // Newest first; the checks of one day by number, the last written first.
    Checks.sort(klv::rt::by_desc(&CheckRow::AVDate), klv::rt::by_desc(klv::rt::by([](const CheckRow& a, const CheckRow& b) {
                  return CompareCheckNumbers(a.AVQCheckNo.clipped(), b.AVQCheckNo.clipped());
                })));
  }

  // Puts one payment into the check list: into the row of its check, or a new row.
  void Absorb(const APINVPMT_Record& p, klv::rt::ULong vendor) {
    const std::string check = p.CheckNo.clipped();
    const std::size_t colon = check.find(':');
    for (long i = 1; i <= Checks.records(); ++i) {
      CheckRow& row = Checks.at(i);
      const std::string own = row.AVQCheckNo.clipped();
      if (own == check && row.AVQCheckingAccount.clipped() == p.CheckingAccount.clipped() && row.AVDate == p.PaidDate &&
          check != "Card")
        return;
      if (colon == std::string::npos) continue;
      // A part belongs to the row of its own check only: the row's number is the part's
      // number before the colon, alone or with a part of its own ("1003" is not a part of
      // check "100").
      if (own.substr(0, colon) != check.substr(0, colon) || (own.size() > colon && own[colon] != ':')) continue;
      // Parts of one check numbered "n:1", "n:2" ...: the row shows the highest.
      const std::string mine = own.substr(0, colon + 2), theirs = check.substr(0, colon + 2);
      if (!HasColon(own) || mine < theirs) {
        row.AVQCheckNo = check;
        return;
      }
      if (mine > theirs) return;
    }
    const klv::rt::ULong card = check == "Card" ? static_cast<klv::rt::ULong>(p.RecordID) : 0;
    if (BeingVoided(vendor, check, p.CheckingAccount.clipped(), card)) return;
    Checks.clear();
    Checks.buf.AVQCheckNo = check;
    Checks.buf.AVDate = p.PaidDate;
    Checks.buf.AVAmount = p.AmountPaid;
    Checks.buf.AVQGLTID = static_cast<klv::rt::ULong>(p.GLTID);
    Checks.buf.AVAPIPID = static_cast<klv::rt::ULong>(p.RecordID);
    Checks.buf.AVQCheckingAccount = p.CheckingAccount.str();
    Checks.add();
  }

  // The invoices the chosen check paid; sets APVD:NetAmount and the partial flag.
  void LoadInvoices(klv::rt::ULong gltid) {
    const CheckPayments paid = ReadCheckPayments(APVD.VendorID, gltid);
    Invoices.free();
    for (const PaidInvoice& i : paid.invoices) {
      Invoices.clear();
      Invoices.buf.IQRecordID = i.invoice;
      Invoices.buf.IQInvoiceNo = i.number;
      Invoices.buf.IQDescription = i.description;
      Invoices.buf.IQAmountPaid = i.paid;
      Invoices.add();
    }
    APVD.NetAmount = paid.net;
    Partial = paid.partial;
    w.control("?InvoiceList").selected = Invoices.records() > 0 ? 1 : 0;
  }

  // The check's ledger row into GLT and its display values.
  void LoadTransaction(klv::rt::ULong gltid) {
    LOC_TransAmount = LedgerAmount(gltid);
    const std::string cleared = GLT.ClearedStatus.clipped();
    LOC_ClearedStatus = GLT.RecordID == 0 ? "" : cleared == "C" ? "Cleared" : cleared == "M" ? "Marked" : "Outstanding";
    LOC_JournalInfo = GLT.RecordID == 0 ? std::string()
                                        : GLT.JournalCode.clipped() + " " + std::to_string(GLT.JournalNo.units()) + "-" +
                                              std::to_string(GLT.RecordID);
    FiscalPeriodText = GLT.RecordID == 0 ? std::string()
                                         : std::to_string(GLT.FiscalPeriod) + "  " + GLT.FiscalPeriodLabel.clipped();
  }

  void ShowMethods() {
    const bool colon = HasColon(APVD.CheckNumber.clipped());
    w.control("?APVD:VoidMethod").hidden = colon;
    const int texts = Invoices.records() < 2 ? 1 : 2;
    for (int i = 0; i < 3; ++i) w.control(kRadios[i]).text = kMethodTexts[texts][i];
    if (Partial) APVD.VoidMethod = "R";
    w.control(kRadios[0]).disabled = Partial;
    w.control(kRadios[2]).disabled = Partial;
  }

  // Changing or viewing: the working state rebuilt from the row.
  void LoadExisting() {
    LookupVendorName();
    BuildCheckList();
    long current = 0;
    for (long i = 1; i <= Checks.records(); ++i)
      if (Checks.at(i).AVQGLTID == APVD.GLTID) {
        current = i;
        break;
      }
    if (current == 0 && Request == ChangeRecord) {
      // The void's own check (left out of the list as being voided) comes back.
      Checks.clear();
      Checks.buf.AVQCheckNo = APVD.CheckNumber.str();
      Checks.buf.AVDate = APVD.CheckDate;
      Checks.buf.AVQGLTID = APVD.GLTID;
      Checks.buf.AVAPIPID = APVD.APIPID;
      Checks.buf.AVQCheckingAccount = APVD.CheckingAccount.str();
      Checks.add();
      current = Checks.records();
    }
    w.control("?CheckList").selected = current;
    LoadInvoices(APVD.GLTID);
    LoadTransaction(APVD.GLTID);
    for (const char* c : {"?APVD:VendorID", "?LookupVendor", "?CheckList", "?APVD:CheckDate", "?Calendar"})
      w.control(c).disabled = true;
    ShowMethods();
    if (Request == ChangeRecord) AmountTest();
  }

  // The payables' and the ledger's amounts of the loaded check; false (told) when they
  // disagree or are both 0.
  bool AmountTest() {
    if (APVD.NetAmount.units() != LOC_TransAmount.units()) {
      klv::ui::message("The amount stored in the General Ledger for this check |number is $" + void_money(LOC_TransAmount) +
                           ".  The amount stored in the Accounts |" + "Payable History File is $" +
                           void_money(APVD.NetAmount) + ".||" + "Since these amounts do not match, this check CANNOT |" +
                           "be automatically voided by the system.",
                       "Auto Void Not Available!", MessageIcon::Exclamation);
      return false;
    }
    if (APVD.NetAmount.units() == 0) {
      const std::string dated =
          APVD.CheckDate == 0 ? std::string() : " dated " + klv::rt::format(klv::rt::Value(APVD.CheckDate), "@d1");
      klv::ui::message("No detail has been found for check number " + APVD.CheckNumber.clipped() + dated +
                           ".|Please enter another check number.",
                       "No Check Detail Found!", MessageIcon::Exclamation);
      return false;
    }
    return true;
  }

  // The loaded ledger row was voided already (its void posted), or is the reversal a posted
  // void wrote (listed under the check's number with negative amounts): the posting gives
  // both rows a void reference, naming each other. Neither can be voided, whatever its
  // amounts say (the reversal leaves the check's own payments as they were, and a reversal's
  // payments match its debit). False, and the user told, then.
  bool NotVoidedYet() {
    if (GLT.RecordID == 0 || GLT.VoidReference == 0) return true;
    klv::ui::message("Check number " + APVD.CheckNumber.clipped() + " has already been voided.|Please enter another check number.",
                     "Check Already Voided", MessageIcon::Exclamation);
    return false;
  }

  // The current row of the check list becomes the void's check.
  void ChooseCheck() {
    const long row = w.control("?CheckList").selected;
    if (row < 1 || row > Checks.records()) return;
    const CheckRow c = Checks.at(row);
    APVD.CheckNumber = c.AVQCheckNo.str();
    APVD.CheckingAccount = c.AVQCheckingAccount.clipped().substr(0, 10);
    APVD.APIPID = c.AVAPIPID;
    APVD.GLTID = c.AVQGLTID;
    APVD.CheckDate = c.AVDate;
    LoadInvoices(c.AVQGLTID);
    LoadTransaction(c.AVQGLTID);
    w.display();
    if (APVD.NetAmount.units() != LOC_TransAmount.units()) {
      AmountTest();
      Invoices.free();
      APVD.CheckNumber = "";
      w.control("?CheckList").selected = 0;
      w.display();
      return;
    }
    const bool detail = APVD.NetAmount.units() != 0;
    if (!detail || !NotVoidedYet()) {
      if (!detail) AmountTest();
      else Invoices.free();
      APVD.CheckNumber = "";
      w.control("?CheckList").selected = 0;
      w.display();
      w.select("?CheckList");
      return;
    }
    if (HasColon(APVD.CheckNumber.clipped())) APVD.VoidMethod = "V";
    ShowMethods();
    w.display();
  }

  void AcceptVendor() {
    LookupVendorName();
    BuildCheckList();
    w.display();
    if (APVD.VendorID == 0) return;
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APVD.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) return;
    LookupVendor();
  }

  void LookupVendor() {
    APVENDOR.clear();
    APV.VendorID = APVD.VendorID;
    GLOBALREQUEST = SelectRecord;
    BrowseAPVendor();
    if (GLOBALRESPONSE == RequestCompleted) {
      APVD.VendorID = APV.VendorID;
      LookupVendorName();
      BuildCheckList();
      w.display();
    } else {
      w.select("?APVD:VendorID");
    }
  }

  // Adding from the vendor form: its vendor and check, chosen at once.
  void Preset() {
    APVD.VendorID = static_cast<klv::rt::ULong>(std::strtoul(JOBFIELD.clipped().c_str(), nullptr, 10));
    LookupVendorName();
    Invoices.free();
    BuildCheckList();
    for (long i = 1; i <= Checks.records(); ++i)
      if (klv::rt::Value(Checks.at(i).AVQCheckNo.clipped()).as_int() == GLOBALREPORTLIMIT) {
        w.control("?CheckList").selected = i;
        break;
      }
    w.display();
    ChooseCheck();
  }

  // The same check already waits to be voided in another unposted row.
  bool Duplicate() {
    const APVOID_Record mine = APVD;
    const klv::abc::BufferGuard keep(APVD);
    APVOID.clear();
    APVD.Posted = 0;
    if (APVOID.set(APVOID.KeyPosted, APVOID.KeyPosted) != 0) return false;
    while (APVOID.next() == 0 && APVD.Posted == 0)
      if (APVD.RecordID != mine.RecordID && APVD.GLTID == mine.GLTID && APVD.CheckNumber.clipped() == mine.CheckNumber.clipped() &&
          APVD.CheckDate == mine.CheckDate && APVD.APIPID == mine.APIPID)
        return true;
    return false;
  }

  // OK: the checks before the framework's save.
  Level TakeOk() {
    w.update();
    if (APVD.VendorID == 0) {
      w.select("?APVD:VendorID");
      return Level::Notify;
    }
    if (APVD.CheckNumber.blank()) {
      w.select("?CheckList");
      return Level::Notify;
    }
    if (Duplicate()) {
      klv::ui::message("This check is already being voided. It cannot be voided |twice in the same session.",
                       "Already Being Voided.", MessageIcon::Information);
      return Level::Notify;
    }
    // The books may have moved since the check was chosen (or the void was recorded): the
    // amounts are compared again before the row is written.
    LoadInvoices(APVD.GLTID);
    LoadTransaction(APVD.GLTID);
    w.display();
    if (!AmountTest() || !NotVoidedYet()) return Level::Notify;
    APVD.FiscalPeriod = GLT.FiscalPeriod;
    return WindowManager::TakeAccepted();
  }

  // ---- events -----------------------------------------------------------------------
  Level TakeEvent() override {
    if (w.event() == klv::ui::user_event(1450)) {
      Preset();
      return Level::Notify;
    }
    if (Keys.TakeEvent()) return Level::Notify;
    if (w.event() == Event::AlertKey) {
      const std::string f(w.field());
      if (f == "?APVD:VendorID" && w.keycode() == Key::F2) {
        w.post(Event::Accepted, "?LookupVendor");
        return Level::Notify;
      }
    }
    return WindowManager::TakeEvent();
  }

  Level TakeSelected() override {
    if (std::string(w.field()) == "?CheckList" && GLT.RecordID == 0 && APVD.VendorID != 0 && Request == InsertRecord) {
      LookupVendorName();
      BuildCheckList();
      w.display();
    }
    return WindowManager::TakeSelected();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Help") {
      w.press_key(Key::F1);
      return Level::Notify;
    }
    if (Keys.TakeAccepted()) return Level::Notify;
    if (f == "?OK" && !AcceptAll) return TakeOk();
    if (!AcceptAll && Request != ViewRecord) {
      if (f == "?APVD:VendorID") {
        AcceptVendor();
      } else if (f == "?LookupVendor") {
        w.update();
        LookupVendor();
        return Level::Notify;
      } else if (f == "?CheckList") {
        ChooseCheck();
      } else if (f == "?APVD:CheckDate") {
        ChooseCheck();
      } else if (f == "?Calendar") {
        klv::rt::Date chosen = APVD.CheckDate;
        if (klv::ui::calendar(chosen, "Select a Date")) {
          APVD.CheckDate = chosen;
          w.display("?APVD:CheckDate");
        }
        ChooseCheck();  // a chosen check puts its own date back
        return Level::Notify;
      }
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void UpdateAPVoid() {
  VoidForm form;
  GLOBALRESPONSE = form.Run();
}

}  // namespace klvap
