// The aging printouts over the demo company's own aging cases: each invoice due on a
// bucket's edge lands in the bucket its due date gives (a blank due date current on the
// aged report), discounts expiring around today are counted
// or marked expired, the held, disputed and waiting invoices carry their texts, a job no
// longer on file heads its invoices "   Not Found", a trade invoice on two jobs and a G/L
// line is split by job, and a stored discount taken that has drifted from its payments' sum
// is corrected to the whole sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/printouts/PrintAPAged.hpp"
#include "klvap/aging/printouts/PrintAPAgingStandard.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/demo/demo_aging.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/previewer.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/demo_fixture.hpp"
#include "../printer_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_aging_demo_cases_test {

namespace aging_demo_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
namespace fs = std::filesystem;

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream in(row);
  std::string c;
  while (std::getline(in, c, '\t')) out.push_back(c);
  return out;
}

class AgingDemoCases : public ::testing::Test {
 protected:
  fs::path root;
  klv_test::PrintedToFiles printed;
  std::map<std::string, APINV_Record> invoices;  // the supplier's, by number
  klv::rt::ULong supplier = 0, sub = 0;

  void SetUp() override {
    root = klv_test::make_temp_folder("klvagingdemo");
    klv_test::copy_demo_company(root / "demo");
    klvdata::open_company(root / "demo");
    klvap::InstallReportFrameServices();
    printed.install(root);
    klv::rt::fix_clock(klv_test::demo_options().as_of, 0);
    USERID = "ADM";
    GLO::PrintPreview = 1;
    EXPORTME = 0;
    UNIVERSALREPORT = 0;
    for (APVENDOR.set(); APVENDOR.next() == 0;) {
      if (APV.VendorName.clipped() == demo::AgingSupplierName) supplier = APV.VendorID;
      if (APV.VendorName.clipped() == demo::AgingSubcontractorName) sub = APV.VendorID;
    }
    ASSERT_NE(supplier, 0u);
    ASSERT_NE(sub, 0u);
    for (APINV.set(); APINV.next() == 0;)
      if (static_cast<klv::rt::ULong>(API.VendorID) == supplier) invoices[API.InvoiceNo.clipped()] = API;
  }
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A saved analysis format of `code` over the vendor's open and ready invoices.
  static void format(const char* code, klv::rt::ULong vendor) {
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = code;
    APL.PayStatusOpen = APL.PayStatusReady = 1;
    APL.InvoicePrintOrder = "P";
    APL.SelectedVendors = 1;
    APL.VendorFrom = static_cast<decltype(APL.VendorFrom)>(vendor);
    APL.VendorTo = static_cast<decltype(APL.VendorTo)>(vendor);
    ASSERT_EQ(APLIMITS.add(), 0);
    REPORTFILTER = std::to_string(APL.LimitID);
  }
  // The export rows of a previewed run of `print`, closed at once.
  static std::vector<std::string> run(const char* window, void (*print)()) {
    klv::ui::ScriptDriver s;
    s.expect_window(window).press(klv::report::preview_equates::EXIT);
    print();
    s.verify_done();
    std::vector<std::string> out;
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      out.push_back(clip(RXQUEUE.buf.RXLINE.str()));
    }
    return out;
  }
  static const std::string* row_of(const std::vector<std::string>& rows, const std::string& number) {
    for (const auto& r : rows)
      if (r.rfind(number + "\t", 0) == 0) return &r;
    return nullptr;
  }
  // What the invoice leaves open, as the aging counts it.
  std::string open_of(const std::string& number) {
    const APINV_Record& i = invoices.at(number);
    const klv::rt::Dec open = i.ApprovedAmount - i.Payments - i.DiscountTaken - i.Retention;
    return klv::rt::trim(klv::rt::format(klv::rt::Value(open), "@n-15.2"));
  }
};

// Aged report: the amount in the column its due date gives (current, 1-30, 31-60, 61-90,
// over 90), no due date current; the discount counted while it runs; the disputed amount.
TEST_F(AgingDemoCases, AgedReportPutsEachEdgeInItsBucket) {
  format("Ag", supplier);
  const auto rows = run("Aged Open Payables Report", klvap::PrintAPAged);
  const struct {
    const char* number;
    int bucket;
  } cases[] = {{"AG-DUE-00", 0}, {"AG-DUE-01", 1}, {"AG-DUE-30", 1}, {"AG-DUE-31", 2}, {"AG-DUE-60", 2},
               {"AG-DUE-61", 3}, {"AG-DUE-90", 3}, {"AG-DUE-91", 4}, {"AG-NO-DUE", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string* r = row_of(rows, c.number);
    ASSERT_NE(r, nullptr);
    const auto f = cells(*r);
    ASSERT_GE(f.size(), static_cast<std::size_t>(9 + c.bucket));
    for (int b = 0; b < 5; ++b) {
      const std::size_t at = static_cast<std::size_t>(8 + b);
      EXPECT_EQ(at < f.size() ? f[at] : "", b == c.bucket ? open_of(c.number) : "") << *r;
    }
  }
  // Each line shows the discount offered; the vendor's total counts it only while it runs:
  // expired yesterday nothing, expiring today and tomorrow 40.00 each.
  for (const char* number : {"AG-DISC-M1", "AG-DISC-00", "AG-DISC-P1"}) {
    const std::string* r = row_of(rows, number);
    ASSERT_NE(r, nullptr) << number;
    EXPECT_EQ(cells(*r)[6], "40.00") << *r;
  }
  const std::string* totals = row_of(rows, "Vendor Totals:");
  ASSERT_NE(totals, nullptr);
  ASSERT_GE(cells(*totals).size(), 8u) << *totals;
  EXPECT_EQ(cells(*totals)[7], "80.00") << *totals;
  const std::string* disputed = row_of(rows, "AG-DISPUTE");
  ASSERT_NE(disputed, nullptr);
  EXPECT_EQ(cells(*disputed)[5], "150.00");
  // Paid in full: no line.
  EXPECT_EQ(row_of(rows, "AG-TWO-CHECKS"), nullptr);
}

// Standard report separated by job: its texts for held and waiting invoices, the job no
// longer on file and the non-job entries headed as such.
TEST_F(AgingDemoCases, StandardReportWordsEachStatusAndHeadsTheJobs) {
  format("St", supplier);
  APL.SeparateByJob = 1;
  ASSERT_EQ(APLIMITS.put(), 0);
  // A hand payment by card reads as a hand check on the single-job layout.
  {
    const auto by_job = run("Payables Standard Aging Report", klvap::PrintAPAgingStandardMultiJob);
    const std::string* r = row_of(by_job, "AG-HAND-CARD");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(cells(*r)[10], "Selected (DCard: 410.00)");
  }
  const auto rows = run("Payables Standard Aging Report", klvap::PrintAPAgingStandard);
  const struct {
    const char* number;
    const char* status;
  } cases[] = {{"AG-HOLD", "HOLD - Waiting on delivery ticket"},
               {"AG-HAND", "Selected (HCheck: 640.00)"},
               {"AG-HAND-CARD", "Selected (HCheck: 410.00)"},
               {"AG-CARD", "Selected (CCard: 385.00)"},
               {"AG-DUE-31", "Open (Pay:_________)"}};
  for (const auto& c : cases) {
    const std::string* r = row_of(rows, c.number);
    ASSERT_NE(r, nullptr) << c.number;
    const auto f = cells(*r);
    ASSERT_GE(f.size(), 12u) << *r;
    EXPECT_EQ(f[10], c.status) << *r;
  }
  const std::vector<std::string> headings = {"Job: " + std::string(demo::AgingMissingJob) + "   Not Found",
                                             "Non-Job Entries"};
  for (const auto& h : headings) {
    bool found = false;
    for (const auto& r : rows) found = found || r.find(h) != std::string::npos;
    EXPECT_TRUE(found) << h;
  }
  const std::string* split = row_of(rows, "AG-SPLIT");
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(cells(*split)[4], open_of("AG-SPLIT")) << "single-job layout: the whole invoice once";
}

// By job with the format limited to jobs: the trade invoice on two jobs and a G/L line
// prints a share under each job and one among the non-job entries, adding up to it.
TEST_F(AgingDemoCases, SplitInvoiceSharesAddUpToIt) {
  format("St", supplier);
  APL.SeparateByJob = 1;
  APL.JobNonJob = "J";  // job invoices only: the format limits jobs
  ASSERT_EQ(APLIMITS.put(), 0);
  const auto rows = run("Payables Standard Aging Report", klvap::PrintAPAgingStandardMultiJob);
  double total = 0;
  int shares = 0;
  for (const auto& r : rows)
    if (r.rfind("AG-SPLIT\t", 0) == 0) {
      std::string a = cells(r)[4];
      a.erase(std::remove(a.begin(), a.end(), ','), a.end());
      total += std::stod(a);
      ++shares;
    }
  EXPECT_EQ(shares, 2) << "the two jobs' shares (the G/L line is no job's)";
  EXPECT_NEAR(total, 1000.00, 0.005);
}

// A stored discount taken that no longer matches its two checks' discounts is made their
// whole sum by the standard report, and printed so.
TEST_F(AgingDemoCases, DiscountTakenCorrectedToItsPaymentsWholeSum) {
  const klv::rt::Long id = invoices.at("AG-TWO-CHECKS").InvoiceID;
  APINV.clear();
  API.InvoiceID = id;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  ASSERT_EQ(API.DiscountTaken.units(), 6000);
  API.DiscountTaken.set_units(3000);  // one check's discount only
  ASSERT_EQ(APINV.put(), 0);
  format("St", supplier);
  APL.PayStatusPaid = 1;
  ASSERT_EQ(APLIMITS.put(), 0);
  const auto rows = run("Payables Standard Aging Report", klvap::PrintAPAgingStandard);
  EXPECT_NE(row_of(rows, "AG-TWO-CHECKS"), nullptr);
  APINV.clear();
  API.InvoiceID = id;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_EQ(API.DiscountTaken.units(), 6000);
}

}  // namespace
}  // namespace aging_demo_test

}  // namespace aging_aging_demo_cases_test
