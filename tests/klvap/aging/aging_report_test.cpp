// The aging printouts' shared body, run with a stand-in print loop that prints one line per
// gathered invoice: the bucket dates stored only when they change (never the aged
// printout's "Fully Paid" reset), the footer's manager line, a managed-jobs read error
// printing nothing, list mode opening the list view, and one aging run at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/frame/AgingReport.hpp"
#include "klvap/linked.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "../printer_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_aging_report_test {

namespace {

using namespace klvdata;
using namespace klvap::aging;

const klv::rt::Long T = klv::rt::date(6, 15, 2025);

class AgingReportTest : public klv_test::CompanyTest {
 protected:
  AgingReportTest() : klv_test::CompanyTest("klvaging") {}
  klv_test::PrintedToFiles printed;
  std::vector<klv::rt::ULong> seen;
  std::vector<std::string> footer;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    printed.install(root);
    klv::rt::fix_clock(T, 0);
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    GLO::PrintPreview = 0;
    EXPORTME = 0;
    UNIVERSALREPORT = 0;
    REPORTSHADINGCOLOR = -1;
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    APVENDOR.clear();
    APV.VendorID = 10;
    APV.VendorName = "Able Concrete";
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0);
    for (klv::rt::Long id : {1, 2}) {
      APINV.clear();
      API.InvoiceID = id;
      API.VendorID = 10;
      API.InvoiceNo = "N-" + std::to_string(id);
      API.JobID = id == 1 ? "A100" : "B200";
      API.PayStatusFlag = id == 1 ? "O" : "P";
      API.ApprovedAmount = std::string_view("100.00");
      API.DueDate = T - 40;
      ASSERT_EQ(APINV.add(), 0);
    }
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = "Ag";
    APL.PayStatusOpen = 1;
    APL.PayStatusPaid = 1;
    APL.SelectedDates = 0;
    APL.DateLimitType = "D";
    APL.LabelFormat = "31-60";
    ASSERT_EQ(APLIMITS.add(), 0);
    REPORTFILTER = std::to_string(APL.LimitID);
  }
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    Aging().ListOnly = 0;
    klv_test::CompanyTest::TearDown();
  }
  AgingHooks hooks() {
    AgingHooks h;
    h.layout = [](previewkit::ReportRun& run) {
      run.title = "Aging Test";
      previewkit::standard_layout(run, {{0, 1000, "Invoice"}}, 12);
      auto& d = run.report.add_band("Detail", 180);
      d.add(klv::report::text_control("?LINE", 0, 0, 3000, 170, "an invoice"));
    };
    h.print = [this](previewkit::ReportRun& run, Gathered& g) {
      footer = run.limits;
      for (const auto& q : g.PQ) {
        seen.push_back(q.PQINVOICEID);
        run.print("Detail");
      }
    };
    return h;
  }
  static APLIMITS_Record stored() {
    APLIMITS_Record r = APL;
    APLIMITS.clear();
    APL.LimitID = r.LimitID;
    EXPECT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
    std::swap(r, APL);
    return r;
  }
};

TEST_F(AgingReportTest, BucketDatesAreStoredWhenTheyChangeAndTheFullyPaidResetNever) {
  klv::ui::ScriptDriver s;
  RunAgingReport(AgingPrintout::Aged, hooks());
  s.verify_done();
  EXPECT_EQ(seen, std::vector<klv::rt::ULong>{1}) << "the aged printout never selects a paid invoice";
  APLIMITS_Record r = stored();
  EXPECT_EQ(r.DateFrom, T - 60);
  EXPECT_EQ(r.DateTo, T - 31);
  EXPECT_EQ(r.PayStatusPaid, 1) << "the Fully Paid choice stays as the user saved it";
  // The detailed printout keeps Fully Paid.
  seen.clear();
  APLIMITS.clear();
  APL.LimitID = r.LimitID;
  ASSERT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
  RunAgingReport(AgingPrintout::Detail, hooks());
  s.verify_done();
  EXPECT_EQ(seen, (std::vector<klv::rt::ULong>{1, 2}));
}

TEST_F(AgingReportTest, TheManagersFooterLineAndAReadErrorThatPrintsNothing) {
  PREMP.clear();
  PRE.EmployeeID = 5;
  PRE.EmployeeName = "Pat Manager";
  PRE.ManagerFlag1 = 1;
  ASSERT_EQ(PREMP.add(), 0);
  JCMANAGER.clear();
  JCM.JobID = "A100";
  JCM.EmployeeID = 5;
  ASSERT_EQ(JCMANAGER.add(), 0);
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.EmployeeID = 5;
  USR.AccessFlags = "11111111111011111111";
  ASSERT_EQ(USERFILE.put(), 0);
  klv::ui::ScriptDriver s;
  RunAgingReport(AgingPrintout::Detail, hooks());
  s.verify_done();
  EXPECT_EQ(seen, std::vector<klv::rt::ULong>{1});
  EXPECT_NE(std::find(footer.begin(), footer.end(), "Jobs managed by Pat Manager only"), footer.end());

  seen.clear();
  const auto jobs = printed.printer->jobs().size();
  klv::db::connection().exec("ALTER TABLE PREMP RENAME COLUMN ManagerFlag1 TO Lost");
  s.answer("&OK", " Reading PREmp");
  RunAgingReport(AgingPrintout::Detail, hooks());
  s.verify_done();
  klv::db::connection().exec("ALTER TABLE PREMP RENAME COLUMN Lost TO ManagerFlag1");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(printed.printer->jobs().size(), jobs);
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

TEST_F(AgingReportTest, ListModeOpensTheListViewAndOneRunAtATime) {
  GLO::PrintPreview = 1;
  Aging().ListOnly = 4;
  klv::ui::ScriptDriver s;
  // Not linked: the list view is said to be unavailable, after the run.
  const auto view = klvap::Linked("ListAPAgingHistory");
  klvap::Link("ListAPAgingHistory", {});
  s.answer("&OK", "The posted invoice analysis view is not available in this version.");
  RunAgingReport(AgingPrintout::Aged, hooks());
  s.verify_done();
  int opened = 0;
  klvap::Link("ListAPAgingHistory", [&] { ++opened; });
  RunAgingReport(AgingPrintout::Aged, hooks());
  s.verify_done();
  klvap::Link("ListAPAgingHistory", view);  // the real view back for the tests that follow
  EXPECT_EQ(opened, 1);
  // A printout that keeps no list rows previews as usual.
  s.expect_window("Aging Test").press(klv::report::preview_equates::EXIT);
  RunAgingReport(AgingPrintout::Detail, hooks());
  s.verify_done();
  Aging().ListOnly = 0;

  // A second aging run while one runs is refused.
  AgingRun running;
  seen.clear();
  s.answer("&OK", "Another aging report is being produced.");
  RunAgingReport(AgingPrintout::Detail, hooks());
  s.verify_done();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

}  // namespace

}  // namespace aging_aging_report_test
