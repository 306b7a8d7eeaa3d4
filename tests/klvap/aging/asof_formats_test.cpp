// The open-as-of formats window and form through the script driver: a new format's
// defaults and the cut-off period's description (locked, closed), View and Print with the
// list mode they hand the report, Save and View, Load Defaults keeping the lists, the
// payable accounts' entries and the form without job cost.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/linked.hpp"
#include "klvap/aging/AsOfFormats.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace asof_formats_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

// What the report saw when the window or form started it.
struct Started {
  std::string filter;
  int listOnly;
  int vendorTests, jobTests;
};

class AsOfFormatsTest : public klv_test::CompanyTest {
 protected:
  AsOfFormatsTest() : klv_test::CompanyTest("klvasoffmt") {}
  klv::rt::Date today = klv::rt::date(9, 15, 2025);
  std::vector<Started> started;
  klvap::LinkedProcedure old;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    USERID = "TST";
    GENERIC = 0;
    CURRENTFISCALPERIOD = 9;
    GLO::PrintPreview = 1;
    klv::rt::fix_clock(today, 0);
    USERFILE.clear();
    USR.UserID = "TST";
    ASSERT_EQ(USERFILE.add(), 0);
    for (int p = 1; p <= 12; ++p) {
      GLFISCAL.clear();
      GLF.FiscalPeriod = static_cast<klv::rt::Short>(p);
      GLF.Label = std::string(p < 10 ? "25-0" : "25-") + std::to_string(p);
      GLF.Status = p < 4 ? "C" : p < 7 ? "L" : "O";
      ASSERT_EQ(GLFISCAL.add(), 0);
    }
    old = klvap::Linked("PrintAPOpenAsOf");
    klvap::Link("PrintAPOpenAsOf", [this] {
      auto& m = klvap::aging::Aging();
      started.push_back({clip(REPORTFILTER.str()), m.ListOnly, m.AgingHasVendorTests, m.AgingHasJobTests});
      m.ListOnly = 0;  // as the report leaves it
    });
  }
  void TearDown() override {
    klvap::Link("PrintAPOpenAsOf", old);
    klvap::aging::Aging().ListOnly = 0;
    klv::rt::release_clock();
    klv_test::CompanyTest::TearDown();
  }
  static void format(const char* title, bool aging) {
    APLIMITS.clear();
    APL.Report = "Open As Of";
    APL.ReportTitle = title;
    APL.UserID = "TST";
    APL.ReportFormat = "St";
    APL.RefFrom = 5;
    APL.RetentionInAging = aging ? 1 : 0;
    ASSERT_EQ(APLIMITS.add(), 0);
  }
  static void list_row(const char* kind, const std::string& text) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
    LL.LimitType = kind;
    LL.StringValue = text;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
  static std::vector<APLIMITS_Record> formats() { return klv::db::rows(APLIMITS, APLIMITS.KeyReport, "Open As Of"); }
};

TEST_F(AsOfFormatsTest, NewFormatDefaultsAndThePeriodsDescription) {
  ScriptDriver s;
  s.expect_window("Accounts Payable Open AS OF Listing")
      .press("?Insert")
      .expect_window("Inserting an Open AS-OF Listing  (New)")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APL:ReportFormat").shown(), "Standard");
        EXPECT_EQ(w.control("?APL:CostCodeTo").shown(), "Alphabetic");
        EXPECT_EQ(w.control("?APL:InvoicePrintOrder").shown(), "Posted Order");
        EXPECT_EQ(w.control("?APL:InvoiceType").shown(), "Both");
        EXPECT_EQ(w.control("?APL:Orientation").shown(), "Portrait");
        EXPECT_EQ(clip(w.control("?PeriodDescription").shown()), "25-09");
        EXPECT_TRUE(w.control("?APL:VendorFrom").hidden);
        EXPECT_TRUE(w.control("?APL:AccountFrom").hidden);
        EXPECT_FALSE(w.control("?APL:InvoiceType").hidden);
      })
      .type("?APL:ReportTitle", "Quarter")
      .type("?APL:RefFrom", "5")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?PeriodDescription").shown()), "25-05 (LOCKED)"); })
      .type("?APL:RefFrom", "2")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?PeriodDescription").shown()), "25-02 (CLOSED)"); })
      .choose("?APL:DuplicateNumber", "Range")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?APL:AccountFrom").hidden);
        EXPECT_TRUE(w.control("?EditAccountList").hidden);
      })
      .choose("?APL:DuplicateNumber", "All")
      .tick("?APL:RetentionInAging")
      .press("?OK")
      .expect_window("Accounts Payable Open AS OF Listing")
      .press("?Close");
  klvap::BrowseAPAsOfLimits();
  s.verify_done();
  const auto all = formats();
  ASSERT_EQ(all.size(), 1u);
  const auto& f = all[0];
  EXPECT_EQ(clip(f.ReportTitle.str()), "Quarter");
  EXPECT_EQ(f.RefFrom.dec().to_int64(), 2);
  EXPECT_EQ(f.ReportFormat.str(), "St");
  EXPECT_EQ(f.InvoiceType.str(), "B");
  EXPECT_EQ(f.InvoicePrintOrder.str(), "P");
  EXPECT_EQ(clip(f.JobNonJob.str()), "B");
  EXPECT_EQ(clip(f.CostCodeTo.str()), "A");
  EXPECT_EQ(clip(f.LabelFormat.str()), "User");
  EXPECT_EQ(f.PayStatusAsOf, 1);
  EXPECT_EQ(f.BarColor, 14155735);
  EXPECT_EQ(f.RetentionInAging, 1);
  EXPECT_EQ(f.ModifyDate, today);
}

// View opens the list: with aging (list mode 7) or without (6); Print prints (0); the
// format's user-defined tests go with it.
TEST_F(AsOfFormatsTest, ViewAndPrintFromTheWindow) {
  format("A Aged", true);
  const auto aged = APL.LimitID;
  list_row("APVendorUD", "Yes");
  format("B Plain", false);
  const auto plain = APL.LimitID;
  ScriptDriver s;
  s.expect_window("Accounts Payable Open AS OF Listing")
      .select_row("?List", "A Aged")
      .press("?View")
      .press("?Print")
      .select_row("?List", "B Plain")
      .press("?View")
      .press("?Close");
  klvap::BrowseAPAsOfLimits();
  s.verify_done();
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].filter, std::to_string(aged));
  EXPECT_EQ(started[0].listOnly, 7);
  EXPECT_EQ(started[0].vendorTests, 1);
  EXPECT_EQ(started[0].jobTests, 0);
  EXPECT_EQ(started[1].listOnly, 0);
  EXPECT_EQ(started[2].filter, std::to_string(plain));
  EXPECT_EQ(started[2].listOnly, 6);
  EXPECT_EQ(started[2].vendorTests, 0);
}

TEST_F(AsOfFormatsTest, SaveAndViewAndLoadDefaultsKeepingTheLists) {
  format("Lists", false);
  APL.SelectedJobs = 2;
  APL.ReportFormat = "Su";
  APL.Orientation = "L";
  ASSERT_EQ(APLIMITS.put(), 0);
  list_row("JobID", "100");
  list_row("VendorID", "12");
  const auto id = APL.LimitID;
  ScriptDriver s;
  s.expect_window("Changing an Open AS-OF Listing  (Lists)")
      .tick("?APL:RetentionInAging")
      .press("?SaveAndView")
      .press("?LoadDefaults")
      .answer("&Yes", "Are you sure you want to replace the displayed|limits with default limits?")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APL:ReportFormat").shown(), "Standard");
        EXPECT_EQ(clip(w.control("?PeriodDescription").shown()), "25-09");
      })
      .press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPAsOfLimits();
  s.verify_done();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].listOnly, 7);
  const auto f = formats()[0];
  EXPECT_EQ(f.LimitID, id);
  EXPECT_EQ(clip(f.ReportTitle.str()), "Lists");
  EXPECT_EQ(f.SelectedJobs, 0);
  EXPECT_EQ(f.RefFrom.dec().to_int64(), 9);
  EXPECT_EQ(klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<klv::rt::Long>(id)).size(), 2u);
}

// A From account is not copied into To; a typed account not on file opens the picker over
// the payable accounts (as F2 does), and closing it keeps the focus in the entry.
TEST_F(AsOfFormatsTest, PayableAccountsAreCheckedButNotCopiedFromTo) {
  for (const auto& [number, type] : {std::pair{"2000", "L"}, {"2100", "L"}, {"1000", "B"}}) {
    GLMASTER.clear();
    GLM.Account = number;
    GLM.AccountType = type;
    ASSERT_EQ(GLMASTER.add(), 0);
  }
  format("Accounts", false);
  APL.DuplicateNumber = 1;
  ASSERT_EQ(APLIMITS.put(), 0);
  const std::string form = "Changing an Open AS-OF Listing  (Accounts)";
  ScriptDriver s;
  s.expect_window(form)
      .type("?APL:AccountFrom", "2000")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:AccountTo").shown()), ""); })
      .type("?APL:AccountTo", "2999")
      .expect_window("Select an Account")
      .then([](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 2); })  // liabilities only
      .close_window()
      .expect_window(form)
      .then([](Window& w) {
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APL:AccountTo");
      })
      .type("?APL:AccountTo", "2100")
      .key("?APL:AccountFrom", Key::F2)
      .expect_window("Select an Account")
      .close_window()
      .expect_window(form)
      .press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPAsOfLimits();
  s.verify_done();
  const auto f = formats()[0];
  EXPECT_EQ(clip(f.LienCPFilename.str()), "2000");
  EXPECT_EQ(clip(f.LienUPFilename.str()), "2100");
  EXPECT_EQ(f.DuplicateNumber, 1);
}

// Without job cost the jobs and the invoice type are hidden and the buttons move 70 units
// left in a window 70 units narrower.
TEST_F(AsOfFormatsTest, WithoutJobCostTheFormIsNarrower) {
  format("Generic", false);
  std::vector<int> withJobCost;
  const auto look = [](std::vector<int>& into) {
    return [&into](Window& w) {
      for (const char* c : {"?OK", "?Cancel", "?Help", "?SaveAndPrint"}) into.push_back(w.control(c).x);
      into.push_back(w.place.width);
      into.push_back(w.control("?JobGroup").hidden ? 1 : 0);
      into.push_back(w.control("?APL:InvoiceType").hidden ? 1 : 0);
    };
  };
  std::vector<int> generic;
  for (int g : {0, 1}) {
    GENERIC = static_cast<klv::rt::Byte>(g);
    ScriptDriver s;
    s.expect_window("Changing an Open AS-OF Listing  (Generic)").then(look(g ? generic : withJobCost)).press("?Cancel");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPAsOfLimits();
    s.verify_done();
  }
  ASSERT_EQ(withJobCost.size(), 7u);
  ASSERT_EQ(generic.size(), 7u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(generic[i], withJobCost[i] - 70) << i;
  EXPECT_EQ(withJobCost[5] + withJobCost[6], 0);
  EXPECT_EQ(generic[5] + generic[6], 2);
}

}  // namespace
}  // namespace asof_formats_test
