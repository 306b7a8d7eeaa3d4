// The posted invoice analysis view: the window over the module's history or aged rows, its
// header sorts (each column's keys, Shift+click back to vendor and date order), the stripes
// and counts, the view of a row's invoice, the send-to of a list and the Print of the
// report the list run came from.
#include "klvap/aging/ListAPAgingHistory.hpp"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/QuickBooksBills.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"

namespace klvap {

namespace aging {

std::string ViewPrintProcedure(int mode) {
  switch (mode) {
    case 1: return "PrintAPAgingStandardMultiJob";
    case 2: return "PrintAPAgingSummary";
    case 3: return "PrintAPAgingDetail";
    case 4: return "PrintAPAged";
    case 5: return "PrintAPAgingTotals";
    case 6:
    case 7: return "PrintAPOpenAsOf";
    default: return "";
  }
}

}  // namespace aging

namespace {

using namespace klvap::window_names;
using klv::rt::Decimal;
using klv::rt::Long;
using klv::rt::Text;
using klv::rt::ULong;

// The history list's row: its 15 shown fields in column order, then the hidden ones.
struct HistoryViewRow {
  ULong VendorID = 0;
  Text<50> VendorName{};
  Text<30> InvoiceNo{};
  Text<10> Job{};
  klv::rt::Date Date = 0;
  Text<20> FPLabel{};
  Decimal<15, 2> Amount, Retainage, Discount;
  Text<1> DiscExp{};
  Text<8> ExpirationString{};
  Text<30> DueDisplay{};
  Text<5> Type{};
  Text<30> PaymentInfo{};
  ULong Ref = 0;
  ULong FiscalPeriod = 0;
  klv::rt::Date DueDate = 0;
  ULong RecordID = 0;
  KLV_QUEUE_FIELDS(&HistoryViewRow::VendorID, &HistoryViewRow::VendorName, &HistoryViewRow::InvoiceNo,
                   &HistoryViewRow::Job, &HistoryViewRow::Date, &HistoryViewRow::FPLabel, &HistoryViewRow::Amount,
                   &HistoryViewRow::Retainage, &HistoryViewRow::Discount, &HistoryViewRow::DiscExp,
                   &HistoryViewRow::ExpirationString, &HistoryViewRow::DueDisplay, &HistoryViewRow::Type,
                   &HistoryViewRow::PaymentInfo, &HistoryViewRow::Ref, &HistoryViewRow::FiscalPeriod,
                   &HistoryViewRow::DueDate, &HistoryViewRow::RecordID)
};

// The aging list's row: its 16 shown fields in column order, then the hidden ones.
struct AgingViewRow {
  ULong VendorID = 0;
  Text<50> VendorName{};
  Text<30> InvoiceNo{};
  Text<10> Job{};
  klv::rt::Date Date = 0;
  Text<20> FPLabel{};
  Decimal<15, 2> Retainage, NotApproved, Discount;
  klv::rt::Date DueDate = 0;
  Decimal<15, 2> Current, Aging1_30, Aging31_60, Aging61_90, AgingOver90;
  ULong Ref = 0;
  ULong FiscalPeriod = 0;
  ULong RecordID = 0;
  KLV_QUEUE_FIELDS(&AgingViewRow::VendorID, &AgingViewRow::VendorName, &AgingViewRow::InvoiceNo, &AgingViewRow::Job,
                   &AgingViewRow::Date, &AgingViewRow::FPLabel, &AgingViewRow::Retainage, &AgingViewRow::NotApproved,
                   &AgingViewRow::Discount, &AgingViewRow::DueDate, &AgingViewRow::Current, &AgingViewRow::Aging1_30,
                   &AgingViewRow::Aging31_60, &AgingViewRow::Aging61_90, &AgingViewRow::AgingOver90,
                   &AgingViewRow::Ref, &AgingViewRow::FiscalPeriod, &AgingViewRow::RecordID)
};

// A view row with what both lists show alike of the module's row's invoice.
template <class ViewRow>
ViewRow ViewOf(const aging::ListedInvoice& r) {
  ViewRow v;
  v.VendorID = r.VENDORID;
  v.VendorName = r.VENDORNAME;
  v.InvoiceNo = r.INVOICENO;
  v.Job = r.JOB;
  v.Date = r.DATE;
  v.FPLabel = r.FPLABEL;
  v.Ref = r.REF;
  v.FiscalPeriod = r.FISCALPERIOD;
  v.RecordID = r.RECORDID;
  v.Retainage = r.RETAINAGE;
  v.Discount = r.DISCOUNT;
  v.DueDate = r.DUEDATE;
  return v;
}

HistoryViewRow ToView(const aging::HistoryRow& r) {
  auto v = ViewOf<HistoryViewRow>(r);
  v.Amount = r.AMOUNT;
  v.DiscExp = r.DISCEXP;
  v.ExpirationString = r.EXPIRATIONSTRING;
  v.DueDisplay = r.DUEDISPLAY;
  v.Type = r.TYPE;
  v.PaymentInfo = r.PAYMENTINFO;
  return v;
}

AgingViewRow ToView(const aging::AgedRow& r) {
  auto v = ViewOf<AgingViewRow>(r);
  v.NotApproved = r.NOTAPPROVED;
  v.Current = r.CURRENT;
  v.Aging1_30 = r.AGING1_30;
  v.Aging31_60 = r.AGING31_60;
  v.Aging61_90 = r.AGING61_90;
  v.AgingOver90 = r.AGINGOVER90;
  return v;
}

// The module's rows in the order the view shows them: the rows themselves never change,
// so each is found again by its RecordID.
template <class ModuleRow, class ViewRow>
void PutInViewOrder(std::vector<ModuleRow>& rows, klv::rt::Queue<ViewRow>& shown) {
  std::vector<ModuleRow> ordered;
  ordered.reserve(rows.size());
  std::unordered_map<ULong, const ModuleRow*> by_id;
  for (const ModuleRow& r : rows) by_id[r.RECORDID] = &r;
  for (Long i = 1; i <= shown.records(); ++i) {
    const auto it = by_id.find(std::as_const(shown).at(i).RecordID);
    if (it != by_id.end()) ordered.push_back(*it->second);
  }
  if (ordered.size() == rows.size()) rows = std::move(ordered);
}

// "1 Record", "0 Records", "1,250 Records".
std::string CountText(Long n) {
  std::string s = klv::rt::format(klv::rt::Value(n), "@n20");
  s.erase(0, s.find_first_not_of(' '));
  return s + (n == 1 ? " Record" : " Records");
}

// Even rows carry the user's stripe colour as their background; odd rows none.
klv::abc::CellColours Stripe(long row) {
  klv::abc::CellColours c;
  if (row % 2 == 0) c.normal_bg = GLO::ListBoxGreenBar;
  return c;
}

constexpr const char* HistoryFormat =
    "52R(2)|M*~Vendor~L(2)@n_13@120L(2)|M*~Name~L(2)@s50@80L(2)|M*~Invoice #~L(2)@s30@"
    "44L(2)|M*~Job ID~L(2)@s10@44R(2)|M*~Inv Date~L(2)@d01b@40L(2)|M*~FP~L(2)@s20@"
    "60R(2)|M*~Amount~L(2)@n-21.2@56R(2)|M*~Retainage~L(2)@n-21.2@56R(2)|M*~Discount~L(2)@n-21.2@"
    "12C|M*~~@s1@40L(2)|M*~Expires~L(2)@s8@80L(2)|M*~Due Date / Paid~L(2)@s30@"
    "28L(2)|M*~Type~L(2)@s5@100L(2)|M*~Payment Info~L(2)@s30@52R(2)|M*~Ref~L(2)@n_13@";

constexpr const char* AgingFormat =
    "52R(2)|M*~Vendor~L(2)@n_13@120L(2)|M*~Name~L(2)@s50@80L(2)|M*~Invoice #~L(2)@s30@"
    "44L(2)|M*~Job~L(2)@s10@44R(2)|M*~Date~L(2)@d01b@40L(2)|M*~FP~L(2)@s20@"
    "56R(2)|M*~Retainage~L(2)@n-21.2b@60R(2)|M*~Not Approved~L(2)@n-21.2@56R(2)|M*~Discount~L(2)@n-21.2@"
    "44R(2)|M*~Due~L(2)@d01b@60R(2)|M*~Current~L(2)@n-21.2b@60R(2)|M*~1-30 Days~L(2)@n-21.2b@"
    "60R(2)|M*~31-60 Days~L(2)@n-21.2b@60R(2)|M*~61-90 Days~L(2)@n-21.2b@60R(2)|M*~Over 90 Days~L(2)@n-21.2b@"
    "52R(2)|M*~Ref~L(2)@n_13@";

// Text fields compare as texts with trailing blanks ignored, case significant.
int CompareText(const std::string& a, const std::string& b) {
  const int c = klv::rt::clip(a).compare(klv::rt::clip(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

struct AgingView : klv::ui::WindowController {
  klv::ui::Window win{"Posted Invoice Analysis Report View"};
  aging::AgingModule& m = aging::Aging();
  int Mode = 0;
  std::string SendToPath;  // the send-to's settings folder under the user's data folder
  Text<20> HistoryCount{}, AgingCount{};
  klv::rt::Queue<HistoryViewRow> History;
  klv::rt::Queue<AgingViewRow> Aged;
  klv::abc::QueueList<HistoryViewRow> HistoryList{History};
  klv::abc::QueueList<AgingViewRow> AgingList{Aged};

  klv::ui::Control& Sheet() { return win.control("?SHEET1"); }

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "ListAPAgingHistory";
    Mode = m.ListOnly;
    Build();
    Opening();
    Open();
    return Level::Benign;
  }

  // A list's tab: its count, the list ("?" + name + "LIST") and its View, Send To and Print
  // buttons ("?VIEW", "?SENDTO", "?PRINT" + name). Answers the list.
  struct ListTab {
    const char* tab;
    const char* caption;
    const char* count_equate;
    Text<20>& count;
    std::string name;
    const char* format;
  };
  klv::ui::Control& AddListTab(klv::ui::Control& sheet, const ListTab& t) {
    auto& tab = win.add(ControlKind::Tab, t.tab, t.caption, &sheet);
    win.add(ControlKind::String, t.count_equate, "", &tab).bind(klv::rt::ref(t.count)).pict("@s20");
    auto& list = win.add(ControlKind::List, "?" + t.name + "LIST", "", &tab).list_format(t.format);
    win.add(ControlKind::Button, "?VIEW" + t.name, "View", &tab).tip = "View Details of Highlighted Record";
    auto& send = win.add(ControlKind::Button, "?SENDTO" + t.name, "", &tab);
    send.icon = "sendto.ico";
    send.tip = "Send list box contents to ...";
    win.add(ControlKind::Button, "?PRINT" + t.name, "Print", &tab).icon = "print.ico";
    return list;
  }

  void Build() {
    win.help = "ListAPAgingHistory";
    auto& sheet = win.add(ControlKind::Sheet, "?SHEET1");
    HistoryList.Attach(AddListTab(sheet, {"?TAB1", "History Report Detail", "?LOC:RECORDCOUNTDISPLAY", HistoryCount,
                                          "HISTORY", HistoryFormat}));
    AgingList.Attach(AddListTab(sheet, {"?TAB2", "Aging Report Detail", "?LOC:RECORDCOUNTDISPLAY2", AgingCount,
                                        "AGING", AgingFormat}));

    auto& tab3 = win.add(ControlKind::Tab, "?TAB3", "Report Limits", &sheet);
    win.add(ControlKind::List, "?LIMITLIST", "", &tab3)
        .list_format("400L(2)|M*@s150@")
        .rows(klv::ui::queue_source(RPTLIMITQ));
    win.add(ControlKind::Button, "?EXPORT", "Export to Quickbooks");
    win.add(ControlKind::Button, "?HELP", "&Help");
    win.add(ControlKind::Button, "?CLOSE", "&Close");

    DeclareSorts();
    HistoryList.SetRowColours([](const HistoryViewRow&, long n) { return Stripe(n); });
    AgingList.SetRowColours([](const AgingViewRow&, long n) { return Stripe(n); });
  }

  // Each column's keys; descending reverses the keys marked ± (the clicked column's, and
  // both of the history due column's), never the tie-breaks marked +.
  void DeclareSorts() {
    using H = HistoryViewRow;
    using klv::rt::by;
    HistoryList.SetSortColumn(1, &H::VendorID, by(&H::Date));
    HistoryList.SetSortColumn(2, &H::VendorName, by(&H::Date));
    HistoryList.SetSortColumn(3, &H::InvoiceNo);
    HistoryList.SetSortColumn(4, &H::Job);
    HistoryList.SetSortColumn(5, &H::Date);
    HistoryList.SetSortColumn(6, &H::FiscalPeriod);  // the period's number, not its label
    HistoryList.SetSortColumn(7, &H::Amount);
    HistoryList.SetSortColumn(8, &H::Retainage);
    HistoryList.SetSortColumn(9, &H::Discount);
    HistoryList.SetSortColumn(11, &H::ExpirationString);
    // The shown text follows the due date in the column's own direction, which the list
    // has set by the time it sorts.
    HistoryList.SetSortColumn(12, &H::DueDate, by([this](const H& a, const H& b) {
                                const int c = CompareText(a.DueDisplay.str(), b.DueDisplay.str());
                                return HistoryList.SortDescending() ? -c : c;
                              }));
    HistoryList.SetSortColumn(13, &H::Type);
    HistoryList.SetSortColumn(14, &H::PaymentInfo);
    HistoryList.SetSortColumn(15, &H::Ref);
    HistoryList.SetOwnOrder(by(&H::VendorID), by(&H::Date));
    HistoryList.SetRowKey(&H::RecordID);

    // The aged rows' second vendor key (a table name) is filled by no printout: the vendor
    // and name columns go on by date.
    using A = AgingViewRow;
    AgingList.SetSortColumn(1, &A::VendorID, by(&A::Date));
    AgingList.SetSortColumn(2, &A::VendorName, by(&A::Date));
    AgingList.SetSortColumn(3, &A::InvoiceNo);
    AgingList.SetSortColumn(4, &A::Job);
    AgingList.SetSortColumn(5, &A::Date);
    AgingList.SetSortColumn(6, &A::FiscalPeriod);
    AgingList.SetSortColumn(7, &A::Retainage);
    AgingList.SetSortColumn(8, &A::NotApproved);
    AgingList.SetSortColumn(9, &A::Discount);
    AgingList.SetSortColumn(10, &A::DueDate);
    AgingList.SetSortColumn(11, &A::Current);
    AgingList.SetSortColumn(12, &A::Aging1_30);
    AgingList.SetSortColumn(13, &A::Aging31_60);
    AgingList.SetSortColumn(14, &A::Aging61_90);
    AgingList.SetSortColumn(15, &A::AgingOver90);
    AgingList.SetSortColumn(16, &A::Ref);
    AgingList.SetOwnOrder(by(&A::VendorID), by(&A::Date));
    AgingList.SetRowKey(&A::RecordID);
  }

  void Opening() {
    APLIMITS.clear();
    APL.LimitID = static_cast<Long>(std::stol("0" + klv::rt::clip(REPORTFILTER.str()).substr(0, 9)));
    (void)APLIMITS.get(APLIMITS.KeyLimitID);  // a missing format leaves the buffer as it was
    ColourLimits();
    win.control("?LIMITLIST").selected = RPTLIMITQ.records() > 0 ? 1 : 0;
    const std::string folder = "\\Brintacor\\";
    if (Mode == 4 || Mode == 7) {
      LoadAging();
      win.control("?TAB1").hidden = true;
      Sheet().selected = 2;
      win.select("?AGINGLIST");
    } else {
      LoadHistory();
      win.control("?TAB2").hidden = true;
      Sheet().selected = 1;
      win.select("?HISTORYLIST");
    }
    if (Mode == 6 || Mode == 7) {
      GLFISCAL.clear();
      GLF.FiscalPeriod = static_cast<klv::rt::Short>(APL.RefFrom.dec().to_int64());
      (void)GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown);
      const std::string period = std::to_string(GLF.FiscalPeriod);
      SendToPath = folder + "AP Open As Of FP " + period;
      win.control(Mode == 7 ? "?TAB2" : "?TAB1").text =
          "Payables Open As Of Fiscal Period " + period + ", " + GLF.Label.str();
    } else {
      SendToPath = folder + (Mode == 4 ? "AP Aging Listing" : "AP History Listing");
    }
    m.ListOnly = 0;  // the reports started from here print
    win.control("?LOC:RECORDCOUNTDISPLAY").hidden = !GLO::RecordCounts;
    win.control("?LOC:RECORDCOUNTDISPLAY2").hidden = !GLO::RecordCounts;
    win.display();
  }

  // The module's rows shown in `list`, counted in `count`.
  template <class ModuleRow, class ViewRow>
  void Load(const std::vector<ModuleRow>& rows, klv::rt::Queue<ViewRow>& shown, Text<20>& count, const char* list) {
    shown.free();
    for (const auto& r : rows) {
      shown.buf = ToView(r);
      shown.add();
    }
    count = CountText(shown.records());
    win.control(list).selected = shown.records() > 0 ? 1 : 0;
  }
  void LoadHistory() { Load(m.HDQ, History, HistoryCount, "?HISTORYLIST"); }
  void LoadAging() { Load(m.ADQ, Aged, AgingCount, "?AGINGLIST"); }

  void ColourLimits() {
    for (Long i = 1; i <= RPTLIMITQ.records(); ++i) RPTLIMITQ.at(i).RPTLINE_NBG = i % 2 == 0 ? GLO::ListBoxGreenBar : -1;
  }

  bool HistoryShown() const { return !const_cast<AgingView*>(this)->win.control("?TAB1").hidden; }

  // A header press: sorts (Shift: back to vendor and date order), keeps the highlighted
  // invoice highlighted, and leaves the module's rows in the new order.
  Level TakeHeader(bool history) {
    const bool shift = Key::has_shift(win.keycode());
    std::optional<klv::ui::WaitCursor> busy;
    if (shift) busy.emplace();
    if (history) {
      if (!HistoryList.TakeHeaderPress(win.mouse_column(), shift)) return Level::Benign;
      // The discount mark's column has no title; restoring the order titles it.
      win.control("?HISTORYLIST").format.columns[9].header = shift ? "Disc Ret" : "";
      PutInViewOrder(m.HDQ, History);
    } else {
      if (!AgingList.TakeHeaderPress(win.mouse_column(), shift)) return Level::Benign;
      PutInViewOrder(m.ADQ, Aged);
    }
    win.display();
    return Level::Notify;
  }

  void ViewInvoice(bool history) {
    const long row = win.control(history ? "?HISTORYLIST" : "?AGINGLIST").selected;
    ULong ref = 0;
    if (history && row >= 1 && row <= History.records()) ref = std::as_const(History).at(row).Ref;
    else if (!history && row >= 1 && row <= Aged.records()) ref = std::as_const(Aged).at(row).Ref;
    else return;
    APINV.clear();
    API.InvoiceID = static_cast<Long>(ref);
    (void)APINV.get(APINV.KeyInvoiceID);
    GLOBALREQUEST = ChangeRecord;
    BADTYPE = "*";
    klvmisc::OVVIEWAPINV();
    BADTYPE = "";
  }

  void SendTo(bool history) {
    klvdata_lib::SendToParameters p;
    p.List = &win.control(history ? "?HISTORYLIST" : "?AGINGLIST");
    p.HeaderText = history ? "AP History Listing" : "AP Aging Listing";
    p.Module = "KLVAP";
    p.SettingsFolder = SendToPath;
    klvdata_lib::SENDTO_WINDOW(p);
  }

  void Print() {
    const std::string procedure = aging::ViewPrintProcedure(Mode);
    if (procedure.empty()) return;
    OpenLinked(procedure, "The report");
    ColourLimits();  // the run has built the limit lines again
    win.display("?LIMITLIST");
  }

  void Export() {
    const long tab = Sheet().front_tab();
    std::vector<ULong> refs;
    if (tab == 1)
      for (Long i = 1; i <= History.records(); ++i) refs.push_back(std::as_const(History).at(i).Ref);
    else if (tab == 2)
      for (Long i = 1; i <= Aged.records(); ++i) refs.push_back(std::as_const(Aged).at(i).Ref);
    aging::ExportQuickBooksBills(tab == 1 || tab == 2, refs, &win);
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?VIEWHISTORY" || f == "?VIEWAGING") {
      ViewInvoice(f == "?VIEWHISTORY");
    } else if (f == "?HISTORYLIST") {
      win.post(Event::Accepted, "?VIEWHISTORY");  // a double click on a row
    } else if (f == "?AGINGLIST") {
      win.post(Event::Accepted, "?VIEWAGING");
    } else if (f == "?SENDTOHISTORY" || f == "?SENDTOAGING") {
      SendTo(f == "?SENDTOHISTORY");
    } else if (f == "?PRINTHISTORY" || f == "?PRINTAGING") {
      Print();
    } else if (f == "?EXPORT") {
      Export();
    } else if (f == "?CLOSE") {
      win.post(Event::CloseWindow);
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Notify;
  }

  Level TakeFieldEvent() override {
    if (win.event() == Event::HeaderPressed) {
      if (win.field_control() == &win.control("?HISTORYLIST")) return TakeHeader(true);
      if (win.field_control() == &win.control("?AGINGLIST")) return TakeHeader(false);
    }
    return WindowController::TakeFieldEvent();
  }
};

}  // namespace

void ListAPAgingHistory() {
  AgingView view;
  GLOBALRESPONSE = view.Run();
}

}  // namespace klvap
