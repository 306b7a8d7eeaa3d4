// The cash requirements projection: the rows' placements, dates and labels on a fixed day,
// the pass over a small company (the format's selections, the amount due now, the discount
// and float columns, the running totals, the managed jobs) and the printed "Payables
// Projection".
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <numeric>

#include "aging_printout_fixture.hpp"
#include "klvap/aging/CashRequirements.hpp"
#include "klvap/linked.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/APTEMP.hpp"
#include "platform/ui/requests.hpp"
#include "platform/db/database.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_cash_requirements_test {

namespace {

using namespace aging_test;
using namespace klvdata;
using klvap::aging::CashAmount;
using klvap::aging::CashRowLabel;
using klvap::aging::CashRowOf;
using klvap::aging::CRQ;
using klv::rt::Long;

TEST(CashRowsTest, EachDateFallsIntoItsRow) {
  const struct {
    Long offset;
    int row;
  } cases[] = {
      {-4000, 1}, {-91, 1}, {-90, 2}, {-61, 2}, {-60, 3}, {-31, 3}, {-30, 4}, {-1, 4}, {0, 4},
      {1, 5},     {30, 34}, {31, 35}, {37, 35}, {38, 36}, {329, 77},
      // Past the weeks the rows above reach: weeks 48 to 51, then "FUTURE".
      {330, 78},  {338, 78}, {339, 79}, {345, 79}, {346, 80}, {353, 81}, {359, 81}, {360, 82}, {5000, 82},
  };
  for (const auto& c : cases) EXPECT_EQ(CashRowOf(T + c.offset, T), c.row) << "T + " << c.offset;
  // A blank date is older than any.
  EXPECT_EQ(CashRowOf(0, T), 1);
}

TEST(CashRowsTest, LabelsAndDates) {
  const Long t = klv::rt::date(3, 1, 2024);
  EXPECT_EQ(CashRowLabel(1, t), "OVER 90");
  EXPECT_EQ(CashRowLabel(2, t), "OVER 60");
  EXPECT_EQ(CashRowLabel(3, t), "OVER 30");
  EXPECT_EQ(CashRowLabel(4, t), "OVERDUE");
  EXPECT_EQ(CashRowLabel(5, t), "3/2/24");
  EXPECT_EQ(CashRowLabel(8, t), "3/5/24");
  EXPECT_EQ(CashRowLabel(34, t), "3/31/24");
  EXPECT_EQ(CashRowLabel(35, t), "5 WEEKS");
  EXPECT_EQ(CashRowLabel(81, t), "51 WEEKS");
  EXPECT_EQ(CashRowLabel(82, t), "FUTURE");
  EXPECT_EQ(klvap::aging::CashRowDate(1, t), t - 90);
  EXPECT_EQ(klvap::aging::CashRowDate(35, t), t + 37);
  EXPECT_EQ(klvap::aging::CashRowDate(81, t), t + 359);
  EXPECT_EQ(klvap::aging::CashRowDate(82, t), t + 366);
  // Each week row's date is the last day that falls into it; row 77's last two days lie
  // past the weeks the placement rule reaches and go to week 48 with its own week.
  for (int r = 35; r <= 81; ++r) {
    if (r == 77) continue;
    EXPECT_EQ(CashRowOf(klvap::aging::CashRowDate(r, t), t), r);
    EXPECT_EQ(CashRowOf(klvap::aging::CashRowDate(r, t) + 1, t), r + 1);
  }
}

class CashProjectionTest : public AgingPrintoutTest {
 protected:
  CashProjectionTest() : AgingPrintoutTest("cash_projection", "Ag") {}

  void SetUp() override {
    AgingPrintoutTest::SetUp();
    CRQ().clear();
  }

  // A posted open invoice.
  static void open(Long id, Long vendorId, const char* amount, Long due, const char* job = "") {
    invoice(id, vendorId, amount, due, job);
    API.Posted = 1;
    ASSERT_EQ(APINV.put(), 0);
  }
  static bool build() {
    std::string error;
    const bool ok = klvap::aging::BuildCashProjection(T, nullptr, error);
    EXPECT_EQ(ok, error.empty()) << error;
    return ok;
  }
  static const klvap::aging::CashRow& row(int r) { return CRQ().at(static_cast<std::size_t>(r - 1)); }
  static CashAmount sum(CashAmount klvap::aging::CashRow::*field) {
    CashAmount s;
    for (const auto& r : CRQ()) s += r.*field;
    return s;
  }
};

TEST_F(CashProjectionTest, InvoicesArePlacedByDueDiscountAndFloatDates) {
  open(1, 10, "100.00", T - 91);
  open(2, 10, "200.00", T);
  open(3, 10, "300.00", T + 30);
  open(4, 10, "400.00", T + 38);
  // Paid in part with a discount taken, retention held: counts what is due now.
  open(5, 10, "1000.00", T + 329);
  API.Retention = "100.00";
  API.Payments = "300.00";
  API.DiscountTaken = "10.00";
  API.Discount = "25.00";
  API.DiscountExpires = T + 5;
  ASSERT_EQ(APINV.put(), 0);
  // Its discount date has passed: placed by the due date, the discount still taken off.
  open(6, 10, "50.00", T + 2);
  API.Discount = "5.00";
  API.DiscountExpires = T - 3;
  ASSERT_EQ(APINV.put(), 0);
  // Paid, and not posted: nothing.
  open(7, 10, "70.00", T + 2);
  API.PayStatusFlag = "P";
  ASSERT_EQ(APINV.put(), 0);
  invoice(8, 10, "80.00", T + 2);
  // Vendor 20 floats its invoices 10 days: T + 25 moves to week row 5.
  APVENDOR.clear();
  APV.VendorID = 20;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.FloatDays = 10;
  ASSERT_EQ(APVENDOR.put(), 0);
  open(9, 20, "900.00", T + 25);
  // A vendor not on file floats nothing; due past the weeks: "FUTURE".
  open(10, 99, "1.00", T + 400);
  ASSERT_TRUE(build());

  ASSERT_EQ(CRQ().size(), 82u);
  EXPECT_EQ(row(1).FIELD2, CashAmount("100.00"));
  EXPECT_EQ(row(4).FIELD2, CashAmount("200.00"));
  EXPECT_EQ(row(34).FIELD2, CashAmount("300.00"));
  EXPECT_EQ(row(36).FIELD2, CashAmount("400.00"));
  EXPECT_EQ(row(77).FIELD2, CashAmount("590.00"));  // 1000 - 100 - 300 - 10
  EXPECT_EQ(row(6).FIELD2, CashAmount("50.00"));
  EXPECT_EQ(row(29).FIELD2, CashAmount("900.00"));
  EXPECT_EQ(row(82).FIELD2, CashAmount("1.00"));
  // Discount column: invoice 5 on T + 5 less the discount not yet taken (15.00); invoice 6
  // by its due date less its discount.
  EXPECT_EQ(row(9).FIELD4, CashAmount("575.00"));
  EXPECT_EQ(row(77).FIELD4, CashAmount("0.00"));
  EXPECT_EQ(row(6).FIELD4, CashAmount("45.00"));
  // Float column.
  EXPECT_EQ(row(29).FIELD6, CashAmount("0.00"));
  EXPECT_EQ(row(35).FIELD6, CashAmount("900.00"));
  EXPECT_EQ(row(82).FIELD6, CashAmount("1.00"));
  // Running totals: row by row, and row 82 the column's whole sum.
  CashAmount running;
  for (int r = 1; r <= 82; ++r) {
    running += row(r).FIELD2;
    EXPECT_EQ(row(r).FIELD3, running) << r;
  }
  EXPECT_EQ(row(82).FIELD3, CashAmount("2541.00"));
  EXPECT_EQ(row(82).FIELD5, sum(&klvap::aging::CashRow::FIELD4));
  EXPECT_EQ(row(82).FIELD7, sum(&klvap::aging::CashRow::FIELD6));
  EXPECT_EQ(row(82).FIELD5, CashAmount("2521.00"));  // 2541 - 15 - 5
  EXPECT_EQ(row(1).FIELD1, std::to_string(T - 90));
}

TEST_F(CashProjectionTest, TheFormatsVendorAndJobSelections) {
  vendor(100, "Range Low");
  vendor(200, "Range High");
  vendor(201, "Past The Range");
  open(1, 99, "1.00", T, "A100");
  open(2, 100, "10.00", T, "A100");
  open(3, 200, "100.00", T, "B200");
  open(4, 201, "1000.00", T, "");
  const auto total = [] { return build() ? CRQ().back().FIELD3 : CashAmount(-1); };

  APL.SelectedVendors = 1;
  APL.VendorFrom = 100;
  APL.VendorTo = 200;
  EXPECT_EQ(total(), CashAmount("110.00"));

  APL.SelectedVendors = 2;
  for (Long v : {99, 201}) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<Long>(APL.LimitID);
    LL.LimitType = "VendorID";
    LL.NumericValue = v;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
  EXPECT_EQ(total(), CashAmount("1001.00"));

  APL.SelectedVendors = 0;
  APL.SelectedJobs = 1;
  APL.JobFrom = "A100";
  APL.JobTo = "B100";
  EXPECT_EQ(total(), CashAmount("11.00"));  // a blank job compares below "A100"

  APL.SelectedJobs = 2;
  LIMLIST.clear();
  LL.LimitFile = "APLimits";
  LL.LimitID = static_cast<Long>(APL.LimitID);
  LL.LimitType = "JobID";
  LL.StringValue = "B200";
  ASSERT_EQ(LIMLIST.add(), 0);
  EXPECT_EQ(total(), CashAmount("100.00"));
}

// A manager sees his jobs and the invoices without a job; a failed read of the job
// managers builds nothing and says why, and the report then prints nothing.
TEST_F(CashProjectionTest, TheSignedInUsersManagedJobs) {
  open(1, 10, "10.00", T, "A100");
  open(2, 10, "20.00", T, "B200");
  open(3, 10, "30.00", T, "");
  PREMP.clear();
  PRE.EmployeeID = 5;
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
  ASSERT_TRUE(build());
  EXPECT_EQ(CRQ().back().FIELD3, CashAmount("40.00"));

  // The report reads the limit again: a table built without the limit is not shown to the
  // manager, and a read that fails prints nothing and says why.
  const auto print = [this](const char* box) {
    const std::size_t before = printed.printer->jobs().size();
    klv::ui::ScriptDriver s;
    if (*box) s.answer(1, box);
    klvap::PrintCashReq();
    s.verify_done();
    return printed.printer->jobs().size() - before;
  };
  EXPECT_EQ(print(""), 1u);
  USR.AccessFlags = "11111111111111111111";
  ASSERT_EQ(USERFILE.put(), 0);
  ASSERT_TRUE(build());
  EXPECT_EQ(CRQ().back().FIELD3, CashAmount("60.00"));
  USR.AccessFlags = "11111111111011111111";
  ASSERT_EQ(USERFILE.put(), 0);
  EXPECT_EQ(print("Nothing to Print."), 0u);
  klv::db::connection().exec("ALTER TABLE PREMP RENAME COLUMN EmployeeID TO Lost");
  EXPECT_EQ(print(" Reading PREmp"), 0u);
  EXPECT_EQ(GLOBALRESPONSE, 2);
  klv::db::connection().exec("ALTER TABLE PREMP RENAME COLUMN Lost TO EmployeeID");

  klv::db::connection().exec("ALTER TABLE JCMANAGER RENAME COLUMN JobID TO Lost");
  std::string error;
  EXPECT_FALSE(klvap::aging::BuildCashProjection(T, nullptr, error));
  EXPECT_TRUE(CRQ().empty());
  EXPECT_NE(error.find(" Reading JCManager"), std::string::npos) << error;
  klv::db::connection().exec("ALTER TABLE JCMANAGER RENAME COLUMN Lost TO JobID");
}

TEST_F(CashProjectionTest, AnEmptyFileBuildsZeroRows) {
  std::vector<int> seen;
  std::string error;
  ASSERT_TRUE(klvap::aging::BuildCashProjection(T, [&](int p) { seen.push_back(p); }, error));
  ASSERT_EQ(CRQ().size(), 82u);
  EXPECT_EQ(CRQ().back().FIELD3, CashAmount(0));
  EXPECT_EQ(seen, std::vector<int>{0});
}

TEST_F(CashProjectionTest, ProgressCountsTheRecordsRead) {
  for (Long i = 1; i <= 4; ++i) open(i, 10, "1.00", T);
  std::vector<int> seen;
  std::string error;
  ASSERT_TRUE(klvap::aging::BuildCashProjection(T, [&](int p) { seen.push_back(p); }, error));
  EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75, 100}));
}

TEST_F(CashProjectionTest, ThePrintedProjection) {
  open(1, 10, "1234.50", T - 45);
  open(2, 10, "99.99", T + 3);
  API.Discount = "9.99";
  API.DiscountExpires = T + 1;
  ASSERT_EQ(APINV.put(), 0);
  open(3, 20, "10.00", T + 40);
  APL.ColorBars = 1;
  APL.BarColor = 0xC0C0C0;
  store_format();
  ASSERT_TRUE(build());
  PDFPATH = root;
  klv::ui::ScriptDriver s;
  klvap::PrintCashReq();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 1);
  ASSERT_FALSE(printed.printer->jobs().empty());
  const std::string text = printed_text();
  for (const char* expected : {
           "Payables Projection",
           "Days Unitl Amount to Pay Amount if Payed Due based on",
           "Due Date By Due Date Running On Discount Date Running Float Period Running",
           "OVER 90 0.00 0.00 0.00",
           "OVER 30 1,234.50 1,234.50 1,234.50 1,234.50 1,234.50 1,234.50",
           "OVERDUE 1,234.50 1,234.50 1,234.50",
           "1 6/16/25 1,234.50 90.00 1,324.50 1,234.50",
           "3 6/18/25 99.99 1,334.49 1,324.50 99.99 1,334.49",
           "30 7/15/25 1,334.49 1,324.50 1,334.49",
           "5 WEEKS 1,334.49 1,324.50 1,334.49",
           "6 WEEKS 10.00 1,344.49 10.00 1,334.50 10.00 1,344.49",
           "51 WEEKS 1,344.49 1,334.50 1,344.49",
           "FUTURE 1,344.49 1,334.50 1,344.49",
       })
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(PDFFILENAME.clipped(), (std::filesystem::path(root) / "Payables Projection.pdf").string());
}

TEST_F(CashProjectionTest, AFormatNotOnFileOrAnEmptyTablePrintsNothing) {
  REPORTFILTER = "9999";
  ASSERT_TRUE(build());
  klv::ui::ScriptDriver s;
  s.answer("&Ok", "Nothing to Print.").answer("&Ok", "Nothing to Print.");
  klvap::PrintCashReq();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_TRUE(printed.printer->jobs().empty());
  REPORTFILTER = std::to_string(APL.LimitID);
  CRQ().clear();
  klvap::PrintCashReq();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_TRUE(printed.printer->jobs().empty());
  s.verify_done();
}

// The aging dispatcher calls the projection by name: built, then printed.
TEST_F(CashProjectionTest, TheDispatchersLinkBuildsAndPrints) {
  open(1, 10, "5.00", T + 1);
  ASSERT_TRUE(klvap::IsLinked("PrintCashReq"));
  klv::ui::ScriptDriver s;
  klvap::OpenLinked("PrintCashReq", "The cash projection");
  ASSERT_EQ(CRQ().size(), 82u);
  EXPECT_EQ(CRQ().back().FIELD3, CashAmount("5.00"));
  s.verify_done();
  ASSERT_EQ(printed.printer->jobs().size(), 1u);
  EXPECT_NE(printed_text().find("1 6/16/25 5.00 5.00 5.00 5.00 5.00 5.00"), std::string::npos) << printed_text();
}

// The cash requirements list's report and window.
class CashRequirementsListTest : public CashProjectionTest {
 protected:
  static int pages(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("Page: "); at != std::string::npos; at = text.find("Page: ", at + 1)) ++n;
    return n;
  }
};

TEST_F(CashRequirementsListTest, CreateCashReqPrintsABlankBandPerInvoiceTheFilterTakes) {
  for (Long i = 1; i <= 60; ++i) open(i, i <= 50 ? 10 : 20, "1.00", T);
  APTEMP.clear();
  APT.RecordID = 7;
  ASSERT_EQ(APTEMP.add(), 0);
  struct Case {
    const char* filter;
    const char* box;  // the notice or warning after the preview question, "" none
    int pages;        // of the printed job; 0: nothing printed
  };
  const Case cases[] = {
      {"", "", 2},  // 60 blank bands: two pages
      {"API:VendorID = 20", "", 1},
      {"API:VendorID = 20 AND APT:RecordID = 7", "", 1},
      {"API:VendorID = 99", "Nothing to Print.", 0},
      // A filter the view cannot take: warned, then every invoice.
      {"API:VendorID = ", "View Open Error", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    REPORTFILTER = c.filter;
    const std::size_t before = printed.printer->jobs().size();
    klv::ui::ScriptDriver s;
    s.answer("&No", "Do you wish to PREVIEW this Report?");
    if (*c.box) s.answer(1, c.box);
    klvap::CreateCashReq();
    s.verify_done();
    if (c.pages == 0) {
      EXPECT_EQ(printed.printer->jobs().size(), before);
      EXPECT_EQ(GLOBALRESPONSE, 2);
      continue;
    }
    ASSERT_EQ(printed.printer->jobs().size(), before + 1);
    EXPECT_EQ(GLOBALRESPONSE, 1);
    const std::string text = printed_text();
    EXPECT_EQ(pages(text), c.pages) << text;
    EXPECT_NE(text.find("06/15/25 Run: "), std::string::npos) << text;
    EXPECT_NE(text.find("Run:"), std::string::npos);
    EXPECT_NE(text.find("Page: " + std::to_string(c.pages)), std::string::npos);
  }
  // Cancel to the question prints nothing.
  REPORTFILTER = "";
  klv::ui::ScriptDriver s;
  s.answer("&Cancel", "Do you wish to PREVIEW this Report?");
  const std::size_t before = printed.printer->jobs().size();
  klvap::CreateCashReq();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_EQ(printed.printer->jobs().size(), before);
}

TEST_F(CashRequirementsListTest, BrowseAPTempListsTheWorkFileAndPrintsTheLastProjection) {
  for (klv::rt::UShort id : {3, 1, 2}) {
    APTEMP.clear();
    APT.RecordID = id;
    ASSERT_EQ(APTEMP.add(), 0);
  }
  open(1, 10, "5.00", T + 1);
  ASSERT_TRUE(build());
  const std::string projection = "1 6/16/25 5.00 5.00 5.00 5.00 5.00 5.00";
  for (const char* button : {"?OkButton", "?Ok"}) {
    SCOPED_TRACE(button);
    klv::ui::ScriptDriver s;
    s.expect_window("Printing")
        .then([](klv::ui::Window& w) {
          EXPECT_NE(w.control("?ReadyText").text.find("Cash Requirements List is now ready to print!"),
                    std::string::npos);
          const auto& l = w.control("?List");
          ASSERT_EQ(l.row_count(), 3);
          EXPECT_EQ(l.row_text(1), "3");  // in record order
          EXPECT_EQ(l.row_text(3), "2");
        })
        .press(button);
    const std::size_t before = printed.printer->jobs().size();
    klvap::BrowseAPTemp();
    s.verify_done();
    ASSERT_EQ(printed.printer->jobs().size(), before + 1);
    EXPECT_NE(printed_text().find(projection), std::string::npos) << printed_text();
    EXPECT_EQ(GLOBALRESPONSE, 1);
  }
  // Picking from the list, "Ok" answers cancelled.
  klv::ui::ScriptDriver s;
  s.expect_window("Printing").press("?Ok");
  GLOBALREQUEST = klv::ui::SelectRecord;
  klvap::BrowseAPTemp();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

}  // namespace

// Over the demo company (vendors that float their payments, invoices due past the weeks,
// part payments, retention, discounts): the projection equals one SQL pass over the same
// invoices placed by the same rows.
TEST(CashProjectionDemo, EqualsOneSqlPass) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/klvcashreqXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  const Long today = klv::rt::date(6, 15, 2026);
  klv::rt::fix_clock(today, 1);
  klvdata::demo::DemoOptions o;
  o.vendors = 12;
  o.invoices = 400;
  o.as_of = today;
  o.admin_password = "admin pass";
  o.clerk_password = "clerk pass";
  o.password_iterations = MinPasswordIterations;
  klvdata::demo::create_demo_company(root / "demo", o);
  USERID = "ADM";
  APLIMITS.clear();  // every vendor and job
  std::string error;
  ASSERT_TRUE(klvap::aging::BuildCashProjection(today, nullptr, error)) << error;

  std::vector<long long> due(83), disc(83), flt(83);
  sqlite3* d = nullptr;
  ASSERT_EQ(sqlite3_open_v2(klv::db::Database::path().c_str(), &d, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(d,
                               "SELECT i.DueDate, i.DiscountExpires, COALESCE(v.FloatDays, 0), "
                               "i.ApprovedAmount - i.Retention - i.Payments - i.DiscountTaken, "
                               "MAX(i.Discount - i.DiscountTaken, 0) "
                               "FROM APINV i LEFT JOIN APVENDOR v ON v.VendorID = i.VendorID "
                               "WHERE i.Posted <> 0 AND i.PayStatusFlag <> 'P'",
                               -1, &s, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(d);
  int rows = 0, farOut = 0, floated = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const Long dueDate = static_cast<Long>(sqlite3_column_int64(s, 0));
    const Long discountDate = static_cast<Long>(sqlite3_column_int64(s, 1));
    const Long floatDays = static_cast<Long>(sqlite3_column_int64(s, 2));
    const long long now = sqlite3_column_int64(s, 3), left = sqlite3_column_int64(s, 4);
    due[static_cast<std::size_t>(CashRowOf(dueDate, today))] += now;
    disc[static_cast<std::size_t>(CashRowOf(discountDate < today ? dueDate : discountDate, today))] += now - left;
    flt[static_cast<std::size_t>(CashRowOf(dueDate + floatDays, today))] += now;
    ++rows;
    farOut += dueDate >= today + 330;
    floated += floatDays != 0;
  }
  sqlite3_finalize(s);
  sqlite3_close(d);
  EXPECT_GT(rows, 10);
  EXPECT_GE(farOut, 2);
  EXPECT_GE(floated, 1);
  ASSERT_EQ(CRQ().size(), 82u);
  long long running = 0;
  for (int r = 1; r <= 82; ++r) {
    const auto& row = CRQ()[static_cast<std::size_t>(r - 1)];
    const auto i = static_cast<std::size_t>(r);
    EXPECT_EQ(row.FIELD2.units(), due[i]) << r;
    EXPECT_EQ(row.FIELD4.units(), disc[i]) << r;
    EXPECT_EQ(row.FIELD6.units(), flt[i]) << r;
    running += due[i];
    EXPECT_EQ(row.FIELD3.units(), running) << r;
  }
  EXPECT_NE(CRQ().back().FIELD2.units(), 0);  // the invoices due past the weeks
  close_company();
  klv::rt::release_clock();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace aging_cash_requirements_test
