// The co-payee printout over a small company: its limits lines as a table, the posted
// payments naming a co-payee grouped under it (whatever vendor's invoice they pay), the
// co-payee order by name or number, the payment tests, the totals and the export rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/printouts/PrintAPCoPay.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/previewer.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "../printer_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_print_ap_copay_test {

namespace {

using namespace klvdata;
using klvap::aging::CoPayeeLimitLines;
using klvap::aging::GatherCoPayees;

const klv::rt::Long T = klv::rt::date(6, 15, 2025);

class PrintAPCoPayTest : public klv_test::CompanyTest {
 protected:
  PrintAPCoPayTest() : klv_test::CompanyTest("klvagingco") {}
  klv_test::PrintedToFiles printed;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    printed.install(root);
    klv::rt::fix_clock(T, 0);
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    GLO::PrintPreview = 0;
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    vendor(10, "Zephyr Lumber");
    vendor(20, "Baker Steel");
    vendor(30, "Acme Rentals");
    vendor(40, "abc Supply");
    // abc Supply (40) is co-payee on checks for invoices of Zephyr and Baker; Acme (30) on
    // one of Baker's. A pending payment naming abc is not listed.
    invoice(1, 10, "A100");
    invoice(2, 20, "");
    invoice(3, 20, "B200");
    payment(1, 1, 40, "100.00", "5.00", "123456789012345", T - 10);
    payment(2, 2, 40, "200.00", "0.00", "5002", T - 40);
    payment(3, 3, 40, "300.00", "0.00", "5003", T - 5);
    payment(4, 3, 30, "50.00", "0.00", "5004", T - 5);
    payment(5, 1, 40, "999.00", "0.00", "", 0, false);
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = "Co";
    APL.ReportTitle = "Co-payees";
    ASSERT_EQ(APLIMITS.add(), 0);
    limit = APL.LimitID;
    REPORTFILTER = std::to_string(APL.LimitID);
  }
  klv::rt::ULong limit = 0;
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    klv_test::CompanyTest::TearDown();
  }
  static void vendor(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Phone = "303-555-0100";
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  static void invoice(klv::rt::Long id, klv::rt::Long vendorId, const char* job) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendorId;
    API.InvoiceNo = "N-" + std::to_string(id);
    API.Type = "S";
    API.JobID = job;
    API.InvoiceDate = T - 60;
    API.FPPosted = 3;
    ASSERT_EQ(APINV.add(), 0);
  }
  static void payment(klv::rt::Long record, klv::rt::Long invoice, klv::rt::Long coPayee, const char* amount,
                      const char* retention, const char* check, klv::rt::Long paid, bool posted = true) {
    APINVPMT.clear();
    APIP.RecordID = record;
    APIP.InvoiceID = invoice;
    APIP.CoPayee = coPayee;
    APIP.JobID = invoice == 1 ? "A100" : invoice == 3 ? "B200" : "";  // the job its lines paid
    APIP.AmountPaid = std::string_view(amount);
    APIP.RetentionPaid = std::string_view(retention);
    APIP.DiscountTaken = std::string_view("1.00");
    APIP.CheckNo = check;
    APIP.PaidDate = paid;
    APIP.FPPosted = posted ? 3 : 0;
    APIP.Posted = posted ? 1 : 0;
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  static std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const auto& q : GatherCoPayees(nullptr))
      out.push_back(std::to_string(q.QVENDORID) + " " + q.QINVOICENO + " " + q.QCHECKNO);
    return out;
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      out.push_back(klv::rt::clip(RXQUEUE.buf.RXLINE.str()));
    }
    return out;
  }
};

TEST_F(PrintAPCoPayTest, LimitsLines) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> lines;
  } cases[] = {
      {"title only", [] {}, {"Report Title: Co-payees"}},
      {"vendor range, active, job range",
       [] {
         APL.SelectedVendors = 1;
         APL.VendorFrom = 100;
         APL.VendorTo = 200;
         APL.DuplicateAmount = 1;
         APL.SelectedJobs = 1;
         APL.JobFrom = "A100";
         APL.JobTo = "B200";
       },
       {"Report Title: Co-payees", "Vendors from 100 to 200", "Active Vendors Only", "Jobs from A100 to B200"}},
      {"types, jobs only, paid dates",
       [] {
         APL.InvoiceType = "S";
         APL.PrintOrder = "V";
         APL.JobNonJob = "J";
         APL.SelectedDates = 1;
         APL.DateLimitType = "P";
         APL.DateFrom = T - 30;
         APL.DateTo = T;
       },
       {"Report Title: Co-payees", "Trade invoices are excluded", "'Subcontractors' are excluded", "Job invoices only",
        "Paid Dates: 05/16/25 to 06/15/25"}},
      {"due dates write nothing", [] {
         APL.SelectedDates = 1;
         APL.DateLimitType = "D";
       },
       {"Report Title: Co-payees"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    APLIMITS.clear();
    APL.LimitID = limit;
    ASSERT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
    c.set();
    EXPECT_EQ(CoPayeeLimitLines(""), c.lines);
  }
  // A long vendor list is cut at a blank between 90 and 100 with "..."; the manager's line.
  APL.SelectedVendors = 2;
  for (int i = 0; i < 20; ++i) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
    LL.LimitType = "VendorID";
    LL.NumericValue = 1000 + i;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
  const auto lines = CoPayeeLimitLines("Pat Manager");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 18), "Vendors: 1000 1001");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "...");
  EXPECT_LE(lines[1].size(), 103u);
  EXPECT_EQ(lines[2], "Jobs managed by Pat Manager only");
}

// Posted payments only, grouped under their co-payee by name (abc before Acme), or by
// number; the check number keeps its 15 characters; a paid-date limit judges each payment.
TEST_F(PrintAPCoPayTest, PaymentsGroupedUnderTheirCoPayee) {
  using V = std::vector<std::string>;
  EXPECT_EQ(listed(), (V{"40 N-1 123456789012345", "40 N-2 5002", "40 N-3 5003", "30 N-3 5004"}));
  APL.CostCodeTo = "N";
  EXPECT_EQ(listed(), (V{"30 N-3 5004", "40 N-1 123456789012345", "40 N-2 5002", "40 N-3 5003"}));
  APL.SelectedDates = 1;
  APL.DateLimitType = "P";
  APL.DateFrom = T - 20;
  APL.DateTo = T;
  EXPECT_EQ(listed(), (V{"30 N-3 5004", "40 N-1 123456789012345", "40 N-3 5003"}));
  APL.SelectedDates = 0;
  // The vendor range judges the co-payee, the vendor list the invoice's vendor.
  APL.SelectedVendors = 1;
  APL.VendorFrom = 35;
  APL.VendorTo = 99;
  EXPECT_EQ(listed().size(), 3u);
  APL.SelectedVendors = 2;
  LIMLIST.clear();
  LL.LimitFile = "APLimits";
  LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
  LL.LimitType = "VendorID";
  LL.NumericValue = 10;
  ASSERT_EQ(LIMLIST.add(), 0);
  EXPECT_EQ(listed(), (V{"40 N-1 123456789012345"}));
  APL.SelectedVendors = 0;
  // A job range lets the non-job invoice through; "Job invoices only" does not.
  APL.SelectedJobs = 1;
  APL.JobFrom = "A100";
  APL.JobTo = "A100";
  EXPECT_EQ(listed(), (V{"40 N-1 123456789012345", "40 N-2 5002"}));
  APL.JobNonJob = "J";
  EXPECT_EQ(listed(), (V{"40 N-1 123456789012345"}));
}

TEST_F(PrintAPCoPayTest, PrintedWithTotalsAndExportRows) {
  GLO::PrintPreview = 1;
  klv::ui::ScriptDriver s;
  s.expect_window("Co-Payee Report").press(klv::report::preview_equates::EXIT);
  klvap::PrintAPCoPay();
  s.verify_done();
  const std::vector<std::string> expected = {
      "Test Builders",
      "Co-Payee Report",
      "",
      "Co-Payee\tOriginal Vendor\tJob ID\tInvoice Number\tInv Date\tCheck #\tCheck Date\tAmount",
      "abc Supply\t\tVendor # 40\t\t303-555-0100",
      std::string(80, '-'),
      "\t(10) Zephyr Lumber\tA100\tN-1\t04/16/25\t123456789012345\t06/05/25\t105.00",
      "\t(20) Baker Steel\t\tN-2\t04/16/25\t5002\t05/06/25\t200.00",
      "\t(20) Baker Steel\tB200\tN-3\t04/16/25\t5003\t06/10/25\t300.00",
      "\t\t\t\t\t\tVendor Total:\t605.00",
      "",
      "Acme Rentals\t\tVendor # 30\t\t303-555-0100",
      std::string(80, '-'),
      "\t(20) Baker Steel\tB200\tN-3\t04/16/25\t5004\t06/10/25\t50.00",
      "\t\t\t\t\t\tVendor Total:\t50.00",
      "",
      "\t\t\t\t\t\tReport Total:\t655.00",
      "",
      "",
      "Report Parameters:",
      "Report Title: Co-payees",
  };
  EXPECT_EQ(rows(), expected);

  // One co-payee: its total, no report total. Printed, the page says the same.
  APL.SelectedVendors = 1;
  APL.VendorFrom = 30;
  APL.VendorTo = 30;
  ASSERT_EQ(APLIMITS.put(), 0);
  GLO::PrintPreview = 0;
  klv::ui::ScriptDriver p;
  klvap::PrintAPCoPay();
  p.verify_done();
  ASSERT_FALSE(printed.printer->jobs().empty());
  const std::string text = klv_test::squeeze_blanks(klv_test::pdf_layout_text(printed.printer->jobs().back().path));
  EXPECT_NE(text.find("Co-Payee Report"), std::string::npos) << text;
  EXPECT_NE(text.find("Acme Rentals"), std::string::npos);
  EXPECT_NE(text.find("Vendor Total"), std::string::npos);
  EXPECT_EQ(text.find("Report Total"), std::string::npos);
  EXPECT_EQ(text.find("abc Supply"), std::string::npos);
  EXPECT_NE(text.find("Vendors from 30 to 30"), std::string::npos);
}

}  // namespace

}  // namespace aging_print_ap_copay_test
