// The posted invoice analysis view: opened by list runs of the aging printouts on the demo
// company, its header sorts (each column's keys, the direction marks, Shift+click back to
// vendor and date order), the highlighted invoice kept through a sort, the stripes, the
// counts, the tabs and titles by mode, and Print running the report of the list run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/demo_history.hpp"
#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/ListAPAgingHistory.hpp"
#include "klvap/aging/printouts/PrintAPAged.hpp"
#include "klvap/aging/printouts/PrintAPAgingStandard.hpp"
#include "klvap/linked.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/demo_fixture.hpp"
#include "../printer_fixture.hpp"
#include "support/demo_history_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_list_ap_aging_history_test {

namespace aging_view_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::aging::Aging;
namespace Key = klv::ui::Key;
namespace fs = std::filesystem;

constexpr const char* Title = "Posted Invoice Analysis Report View";
constexpr klv::rt::Long Stripe = 0xE0FFE0;

double number(std::string cell) {
  cell.erase(std::remove(cell.begin(), cell.end(), ','), cell.end());
  cell = clip(cell);
  cell.erase(0, cell.find_first_not_of(' '));
  return cell.empty() ? 0.0 : std::stod(cell);
}

std::vector<std::string> column(Window& w, const char* list, int col) {
  std::vector<std::string> out;
  auto& l = w.control(list);
  for (long r = 1; r <= l.row_count(); ++r) {
    std::string c = clip(l.cell(r, col));
    c.erase(0, c.find_first_not_of(' '));
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> headers(Window& w, const char* list) {
  std::vector<std::string> out;
  for (const auto& c : w.control(list).format.columns) out.push_back(c.header.value_or(""));
  return out;
}

// The shown row's key: vendor, invoice number and ref.
std::string row_key(Window& w, const char* list, long row, int ref_column) {
  auto& l = w.control(list);
  return clip(l.cell(row, 1)) + "|" + clip(l.cell(row, 3)) + "|" + clip(l.cell(row, ref_column));
}

// Even rows striped, odd rows plain, in every shown column.
void expect_stripes(Window& w, const char* list, int columns) {
  auto& l = w.control(list);
  for (long r = 1; r <= l.row_count(); ++r)
    for (int c = 1; c <= columns; ++c)
      ASSERT_EQ(l.cell_colour(r, c, 1), r % 2 == 0 ? Stripe : -1) << list << " row " << r << " column " << c;
}

class AgingViewTest : public ::testing::Test {
 protected:
  fs::path root;
  klv_test::PrintedToFiles printed;

  void SetUp() override {
    root = klv_test::make_temp_folder("klvagingview");
    klv_test::copy_demo_company(root / "demo");
    klvdata::open_company(root / "demo");
    klvap::InstallReportFrameServices();
    printed.install(root);
    klv::rt::fix_clock(klv::rt::date(6, 15, 2026), 0);
    USERID = "ADM";
    GLO::PrintPreview = 1;
    GLO::ListBoxGreenBar = Stripe;
    GLO::RecordCounts = 1;
    EXPORTME = 0;
    UNIVERSALREPORT = 0;
  }
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    Aging().ListOnly = 0;
    Aging().HDQ.clear();
    Aging().ADQ.clear();
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A saved analysis format of `code` for every open and ready invoice, in REPORTFILTER.
  static void format(const char* code) {
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = code;
    APL.PayStatusOpen = APL.PayStatusReady = 1;
    APL.InvoicePrintOrder = "P";
    ASSERT_EQ(APLIMITS.add(), 0);
    REPORTFILTER = std::to_string(APL.LimitID);
  }
};

TEST_F(AgingViewTest, HistorySortsAlternateKeepTheHighlightAndShiftRestoresVendorDateOrder) {
  format("St");
  Aging().ListOnly = 1;
  std::string kept, viewed;
  ScriptDriver s;
  s.expect_window(Title)
      .then([&](Window& w) {
        EXPECT_TRUE(w.control("?TAB2").hidden);
        EXPECT_FALSE(w.control("?TAB1").hidden);
        EXPECT_EQ(w.control("?TAB1").text, "History Report Detail");
        ASSERT_GE(w.control("?HISTORYLIST").row_count(), 5);
        EXPECT_EQ(Aging().ListOnly, 0) << "reports started from the view print";
        EXPECT_EQ(clip(w.control("?LOC:RECORDCOUNTDISPLAY").shown()),
                  std::to_string(w.control("?HISTORYLIST").row_count()) + " Records");
        expect_stripes(w, "?HISTORYLIST", 15);
      })
      .select_row("?HISTORYLIST", 4)
      .then([&](Window& w) { kept = row_key(w, "?HISTORYLIST", 4, 15); })
      .click("?HISTORYLIST", Key::MouseLeft, 0, 7)  // "Amount"
      .then([&](Window& w) {
        const auto h = headers(w, "?HISTORYLIST");
        EXPECT_EQ(h[6], "Amount[+]");
        EXPECT_EQ(h[0], "Vendor");
        EXPECT_EQ(h[9], "");
        const auto a = column(w, "?HISTORYLIST", 7);
        for (std::size_t i = 1; i < a.size(); ++i) EXPECT_LE(number(a[i - 1]), number(a[i])) << i;
        EXPECT_EQ(row_key(w, "?HISTORYLIST", w.control("?HISTORYLIST").selected, 15), kept);
        expect_stripes(w, "?HISTORYLIST", 15);
      })
      .click("?HISTORYLIST", Key::MouseLeft, 0, 7)
      .then([&](Window& w) {
        EXPECT_EQ(headers(w, "?HISTORYLIST")[6], "Amount[-]");
        const auto a = column(w, "?HISTORYLIST", 7);
        for (std::size_t i = 1; i < a.size(); ++i) EXPECT_GE(number(a[i - 1]), number(a[i])) << i;
        EXPECT_EQ(row_key(w, "?HISTORYLIST", w.control("?HISTORYLIST").selected, 15), kept);
      })
      .click("?HISTORYLIST", Key::MouseLeft, 0, 2)  // "Name": ascending, Amount plain again
      .then([&](Window& w) {
        const auto h = headers(w, "?HISTORYLIST");
        EXPECT_EQ(h[1], "Name[+]");
        EXPECT_EQ(h[6], "Amount");
        const auto n = column(w, "?HISTORYLIST", 2);
        EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
        EXPECT_EQ(row_key(w, "?HISTORYLIST", w.control("?HISTORYLIST").selected, 15), kept);
      })
      .click("?HISTORYLIST", Key::ShiftMouseLeft, 0, 5)
      .then([&](Window& w) {
        const auto h = headers(w, "?HISTORYLIST");
        EXPECT_EQ(h[1], "Name");
        EXPECT_EQ(h[4], "Inv Date");
        EXPECT_EQ(h[9], "Disc Ret");
        const auto v = column(w, "?HISTORYLIST", 1);
        for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LE(number(v[i - 1]), number(v[i])) << i;
        EXPECT_EQ(row_key(w, "?HISTORYLIST", w.control("?HISTORYLIST").selected, 15), kept);
        expect_stripes(w, "?HISTORYLIST", 15);
      })
      .then([&](Window& w) { viewed = column(w, "?HISTORYLIST", 15)[1]; })
      .double_click("?HISTORYLIST", 2)  // the row's posted invoice
      .expect_window("View Posted Invoice")
      .then([&](Window&) { EXPECT_EQ(std::to_string(API.InvoiceID), viewed); })
      .close_window()
      .expect_window(Title)
      .click("?HISTORYLIST", Key::MouseLeft, 0, 9)  // "Discount": the module keeps this order
      .press("?CLOSE");
  klvap::PrintAPAgingStandardMultiJob();
  s.verify_done();
  // The module's rows are left in the order last shown: by discount, ascending.
  const auto& hdq = Aging().HDQ;
  ASSERT_GE(hdq.size(), 5u);
  for (std::size_t i = 1; i < hdq.size(); ++i) EXPECT_LE(hdq[i - 1].DISCOUNT.dec(), hdq[i].DISCOUNT.dec());
}

// The aged list of an "Ag" run: only its tab and the limits; Print prints the aged report
// (it does not list again), and the limits are striped again afterwards.
TEST_F(AgingViewTest, AgedListSortsByDueAndPrintPrintsTheAgedReport) {
  format("Ag");
  Aging().ListOnly = 4;
  const auto jobs = printed.printer->jobs().size();
  std::string kept;
  ScriptDriver s;
  s.expect_window(Title)
      .then([&](Window& w) {
        EXPECT_TRUE(w.control("?TAB1").hidden);
        EXPECT_EQ(w.control("?TAB2").text, "Aging Report Detail");
        ASSERT_GE(w.control("?AGINGLIST").row_count(), 3);
        EXPECT_GT(w.control("?LIMITLIST").row_count(), 0);
      })
      .select_row("?AGINGLIST", 2)
      .then([&](Window& w) { kept = row_key(w, "?AGINGLIST", 2, 16); })
      .click("?AGINGLIST", Key::MouseLeft, 0, 10)  // "Due"
      .then([&](Window& w) {
        EXPECT_EQ(headers(w, "?AGINGLIST")[9], "Due[+]");
        EXPECT_EQ(row_key(w, "?AGINGLIST", w.control("?AGINGLIST").selected, 16), kept);
        expect_stripes(w, "?AGINGLIST", 16);
        GLO::PrintPreview = 0;  // straight to the printer
      })
      .press("?PRINTAGING")
      .expect_window(Title)
      .then([&](Window& w) {
        EXPECT_EQ(printed.printer->jobs().size(), jobs + 1) << "Print prints the aged report";
        expect_stripes(w, "?LIMITLIST", 1);
        EXPECT_EQ(headers(w, "?AGINGLIST")[9], "Due[+]") << "the list is not changed";
      })
      .press("?CLOSE");
  klvap::PrintAPAged();
  s.verify_done();
  const auto& adq = Aging().ADQ;
  for (std::size_t i = 1; i < adq.size(); ++i) EXPECT_LE(adq[i - 1].DUEDATE, adq[i].DUEDATE);
}

// Rows made by hand (as the open-as-of report leaves them): the count's thousands, the
// period in the tab's title, and Print running the open-as-of report while ListOnly is 0.
TEST_F(AgingViewTest, OpenAsOfModesTitleTheirTabAndPrintTheOpenAsOfReport) {
  GLFISCAL.clear();
  GLF.FiscalPeriod = 7;
  const bool there = GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp) == 0;
  GLF.FiscalPeriod = 7;
  GLF.Label = "JUL26";
  ASSERT_EQ(there ? GLFISCAL.put() : GLFISCAL.add(), 0);
  format("St");
  APL.RefFrom = 7;
  ASSERT_EQ(APLIMITS.put(), 0);
  auto& m = Aging();
  m.ADQ.clear();
  for (klv::rt::ULong i = 1; i <= 1250; ++i) {
    klvap::aging::AgedRow r;
    r.VENDORID = 1 + i % 7;
    r.DATE = klv::rt::date(1, 1, 2026) + static_cast<klv::rt::Long>(i % 30);
    r.REF = i;
    r.RECORDID = i;
    m.ADQ.push_back(r);
  }
  m.ListOnly = 7;
  int printed_as_of = 0;
  int list_only_then = -1;
  const auto real = klvap::Linked("PrintAPOpenAsOf");
  klvap::Link("PrintAPOpenAsOf", [&] {
    ++printed_as_of;
    list_only_then = m.ListOnly;
  });
  ScriptDriver s;
  s.expect_window(Title)
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?TAB1").hidden);
        EXPECT_EQ(w.control("?TAB2").text, "Payables Open As Of Fiscal Period 7, JUL26");
        EXPECT_EQ(clip(w.control("?LOC:RECORDCOUNTDISPLAY2").shown()), "1,250 Records");
      })
      .press("?PRINTAGING")
      .press("?CLOSE");
  klvap::ListAPAgingHistory();
  s.verify_done();
  klvap::Link("PrintAPOpenAsOf", real);
  EXPECT_EQ(printed_as_of, 1);
  EXPECT_EQ(list_only_then, 0);

  // Mode 6 shows the history tab under the same title; one row counts "1 Record".
  m.HDQ.assign(1, klvap::aging::HistoryRow{});
  m.HDQ[0].RECORDID = 1;
  m.ListOnly = 6;
  ScriptDriver s6;
  s6.expect_window(Title)
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?TAB2").hidden);
        EXPECT_EQ(w.control("?TAB1").text, "Payables Open As Of Fiscal Period 7, JUL26");
        EXPECT_EQ(clip(w.control("?LOC:RECORDCOUNTDISPLAY").shown()), "1 Record");
      })
      .press("?CLOSE");
  klvap::ListAPAgingHistory();
  s6.verify_done();
}

TEST(AgingViewPrint, EachModeRunsTheReportOfItsListRun) {
  const std::pair<int, const char*> modes[] = {{0, ""},
                                               {1, "PrintAPAgingStandardMultiJob"},
                                               {2, "PrintAPAgingSummary"},
                                               {3, "PrintAPAgingDetail"},
                                               {4, "PrintAPAged"},
                                               {5, "PrintAPAgingTotals"},
                                               {6, "PrintAPOpenAsOf"},
                                               {7, "PrintAPOpenAsOf"}};
  for (const auto& [mode, name] : modes) {
    EXPECT_EQ(klvap::aging::ViewPrintProcedure(mode), name) << mode;
    if (mode >= 1 && mode <= 5) {
      EXPECT_TRUE(klvap::IsLinked(name)) << name;
    }
  }
  EXPECT_TRUE(klvap::IsLinked("ListAPAgingHistory"));
}


// The demo's history pays its invoices by check runs and then voids a check with its
// invoices reset to open, through the posting controller; the history list of a standard
// analysis run afterwards lists the opened invoices as open and no longer as paid by the
// voided check.
TEST(AgingViewVoidedCheck, AnInvoiceOpenedByACheckVoidIsNotListedAsPaidByTheCheck) {
  const fs::path root = klv_test::make_temp_folder("klvagingvoid");
  const klvdata::demo::DemoOptions o = klv_test::demo_options();
  klv_test::copy_demo_history_company(root / "demo", o);
  klvdata::open_company(root / "demo");
  klvap::InstallReportFrameServices();
  klv_test::PrintedToFiles printed;
  printed.install(root);
  klv::rt::fix_clock(o.as_of, 0);
  USERID = "ADM";
  GLO::PrintPreview = 1;
  EXPORTME = 0;
  UNIVERSALREPORT = 0;
  // The posted void and the invoices its check paid: each paid and reversed, open again.
  std::string check;
  APVOID.clear();
  ASSERT_EQ(APVOID.set(), 0);
  while (APVOID.next() == 0)
    if (APVD.Posted != 0) check = clip(APVD.CheckNumber.str());
  ASSERT_FALSE(check.empty()) << "the demo's history voids a check";
  std::map<klv::rt::Long, long long> paid;  // invoice id: what the check paid on it, reversals counted
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0)
    if (clip(APIP.CheckNo.str()) == check && APIP.Posted != 0) paid[APIP.InvoiceID] += APIP.AmountPaid.units();
  ASSERT_FALSE(paid.empty());
  std::set<std::string> opened;
  for (const auto& [id, net] : paid) {
    EXPECT_EQ(net, 0) << "invoice " << id;
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    EXPECT_EQ(clip(API.PayStatusFlag.str()), "O");
    opened.insert(std::to_string(id));
  }
  APLIMITS.clear();
  APL.Report = "Posted Invoice Analysis";
  APL.ReportFormat = "St";
  APL.PayStatusOpen = APL.PayStatusReady = APL.PayStatusPaid = 1;
  APL.InvoicePrintOrder = "P";
  ASSERT_EQ(APLIMITS.add(), 0);
  REPORTFILTER = std::to_string(APL.LimitID);
  Aging().ListOnly = 1;
  std::vector<std::string> listed, paid_by_void;
  ScriptDriver s;
  s.expect_window(Title)
      .then([&](Window& w) {
        auto& l = w.control("?HISTORYLIST");
        for (long r = 1; r <= l.row_count(); ++r) {
          const std::string ref = clip(l.cell(r, 15));
          std::string ref_digits = ref;
          ref_digits.erase(0, ref_digits.find_first_not_of(' '));
          if (!opened.count(ref_digits)) continue;
          const std::string row = clip(l.cell(r, 3)) + " | " + clip(l.cell(r, 12)) + " | " + clip(l.cell(r, 14));
          listed.push_back(row);
          if (row.find("Ck#" + check) != std::string::npos) paid_by_void.push_back(row);
        }
      })
      .press("?CLOSE");
  klvap::PrintAPAgingStandardMultiJob();
  s.verify_done();
  EXPECT_FALSE(listed.empty()) << "the opened invoices are listed";
  EXPECT_TRUE(paid_by_void.empty()) << ::testing::PrintToString(paid_by_void);
  printed.restore();
  klv::rt::release_clock();
  Aging().ListOnly = 0;
  Aging().HDQ.clear();
  klvdata::close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace aging_view_test

}  // namespace aging_list_ap_aging_history_test
