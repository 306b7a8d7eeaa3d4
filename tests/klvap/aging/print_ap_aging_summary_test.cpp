// The aging summary and totals printouts over a small company: the summary's vendor
// blocks (heading, analysis block, selected amount, counts) and the report's block labelled
// by the vendor count, a single vendor without report totals, inactive vendors skipped and
// voided invoices kept, list mode ignored; the totals' one block with and without the paid
// row, the selected total (retention to be posted on an unapproved invoice left out) and
// the counts.
#include "aging_printout_fixture.hpp"
#include "klvap/aging/printouts/PrintAPAgingSummary.hpp"
#include "klvap/aging/printouts/PrintAPAgingTotals.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_print_ap_aging_summary_test {

namespace {

using namespace klvdata;
using aging_test::T;

const std::string kDashes(45, '-');
const std::string kTitleRow = "\t\t" + kDashes + " AGING ANALYSIS " + kDashes + "\t\t\t\t\t\tGross Due:\t";
const std::string kBuckets = "\t\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\tover 90\tDiscount:\t";
const std::string kNetRow = "\t\t" + std::string(120, '-') + "\t\t\t\t\t\tNet Due:\t";

class SummaryAgingTest : public aging_test::AgingPrintoutTest {
 protected:
  SummaryAgingTest() : AgingPrintoutTest("klvsumaging", "Su") {}
  void SetUp() override {
    AgingPrintoutTest::SetUp();
    invoice(1, 10, "100.00", T - 1, "J1");
    invoice(2, 10, "70.00", T, "J1");
    invoice(3, 10, "50.00", T - 40);
    invoice(11, 20, "500.00", T - 95);
    API.PendingPayments = std::string_view("200.00");
    ASSERT_EQ(APINV.put(), 0);
  }
  std::vector<std::string> run(void (*printout)()) {
    klv::ui::ScriptDriver s;
    printout();
    s.verify_done();
    return rows();
  }
};

TEST_F(SummaryAgingTest, VendorBlocksAndReportTotals) {
  const auto r = run(klvap::PrintAPAgingSummary);
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[1], "Payables Aging Report Summary");
  const std::vector<std::string> able = {
      "Able Concrete Supply\t\tVendor # 10\t\t303-555-0100",
      std::string(80, '-'),
      kTitleRow + "220.00",
      "\tVendor Totals:" + kBuckets + "0.00",
      "\tOpen Invoices:\t\t70.00\t100.00\t50.00\t0.00\t0.00\tRetainage:\t0.00",
      kNetRow + "220.00",
      "\t\t\t\t\t\t\t\tNumber of Invoices:\t3",
      "\t\t\t\t\t\t\t\tNumber of Jobs:\t1",
      ""};
  EXPECT_EQ(std::vector<std::string>(r.begin() + 4, r.begin() + 4 + able.size()), able);
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\tAmount Selected for Payment:\t\t\t200.00"));
  EXPECT_TRUE(has(r, "\tGrand Totals this Report:" + kBuckets + "0.00"));
  EXPECT_TRUE(has(r, "\tOpen Invoices:\t\t70.00\t100.00\t50.00\t0.00\t500.00\tRetainage:\t0.00"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t\t200.00"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\t\tNumber of Invoices:\t4"));
  const std::string text = printed_text();
  EXPECT_NE(text.find("Totals for Able Concrete:"), std::string::npos) << text;
  EXPECT_NE(text.find("Totals for All Vendors (2):"), std::string::npos);
  EXPECT_EQ(text.find("(10)"), std::string::npos) << "the vendor's name alone";
}

// "Skip Inactive Vendors" leaves Baker out and says so; "Omit Voided Invoices" changes
// nothing; one vendor left: no report totals; list mode still prints.
TEST_F(SummaryAgingTest, InactiveVendorsSkippedOneVendorNoReportTotals) {
  APVENDOR.clear();
  APV.VendorID = 20;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Active = 0;
  ASSERT_EQ(APVENDOR.put(), 0);
  APINV.clear();
  API.InvoiceID = 3;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.Voided = 99;
  ASSERT_EQ(APINV.put(), 0);
  APL.DuplicateAmount = 1;
  APL.PayStatusAsOf = 1;
  store_format();
  klvap::aging::Aging().ListOnly = 1;
  const auto jobs = printed.printer->jobs().size();
  const auto r = run(klvap::PrintAPAgingSummary);
  EXPECT_EQ(printed.printer->jobs().size(), jobs + 1);
  EXPECT_FALSE(has(r, "Baker Steel\t\tVendor # 20\t\t303-555-0100"));
  EXPECT_TRUE(has(r, "\t\t\t\t\t\t\t\tNumber of Invoices:\t3")) << "the voided invoice stays";
  EXPECT_FALSE(has(r, "\tGrand Totals this Report:" + kBuckets + "0.00"));
  EXPECT_TRUE(has(r, "Active Vendors Only"));
}

// Separated by job: the invoices without a job first, a vendor with invoices under two jobs
// gets a block in each (both counted among the vendors), each job closes with its block.
TEST_F(SummaryAgingTest, SeparatedByJob) {
  APL.SeparateByJob = 1;
  store_format();
  const auto r = run(klvap::PrintAPAgingSummary);
  const auto nonJob = std::find(r.begin(), r.end(), "Non-Job Entries");
  const auto j1 = std::find(r.begin(), r.end(), "Job: J1   Not Found");
  ASSERT_NE(nonJob, r.end());
  ASSERT_NE(j1, r.end());
  EXPECT_LT(nonJob, j1);
  EXPECT_EQ(std::count(r.begin(), r.end(), "Able Concrete Supply\t\tVendor # 10\t\t303-555-0100"), 2);
  EXPECT_NE(std::find(nonJob, j1, "\tNon-Job Totals:" + kBuckets + "0.00"), j1);
  const auto j1Totals = std::find(j1, r.end(), "\tJob: J1 Totals:" + kBuckets + "0.00");
  ASSERT_NE(j1Totals, r.end());
  EXPECT_NE(std::find(j1, j1Totals, "\t\t\t\t\t\t\t\tNumber of Invoices:\t2"), j1Totals);
  EXPECT_NE(printed_text().find("Totals for All Vendors (3):"), std::string::npos);
}

TEST_F(SummaryAgingTest, TotalsOneBlockWithAndWithoutPaidRow) {
  invoice(12, 20, "40.00", T - 10);
  API.PayStatusFlag = "U";
  API.RetentionToBePosted = std::string_view("15.00");
  ASSERT_EQ(APINV.put(), 0);
  for (bool paid : {false, true}) {
    APL.PayStatusPaid = paid;
    store_format();
    const auto r = run(klvap::PrintAPAgingTotals);
    const std::vector<std::string> head = {"Test Builders", "Payables Aging Totals", "", ""};
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + 4), head);
    std::vector<std::string> block = {kTitleRow + "760.00", "\tGrand Totals this Report:" + kBuckets + "0.00",
                                      "\tOpen Invoices:\t\t70.00\t140.00\t50.00\t0.00\t500.00\tRetainage:\t0.00"};
    if (paid) block.push_back("\tPaid Invoices:\t\t0.00\t0.00\t0.00\t0.00\t0.00\tTotal Paid:\t0.00");
    block.push_back(kNetRow + "760.00");
    block.push_back("\t\t\t\t\t\t\tTotal Selected for Payment:\t\t\t200.00");
    block.push_back("");
    block.push_back("\t\t\t\t\t\t\t\tNumber of Invoices:\t5");
    block.push_back("\t\t\t\t\t\t\t\tNumber of Jobs:\t1");
    ASSERT_GE(r.size(), 4 + block.size());
    EXPECT_EQ(std::vector<std::string>(r.begin() + 4, r.begin() + 4 + block.size()), block) << paid;
    const std::string text = printed_text();
    EXPECT_NE(text.find("Totals for All Vendors (2):"), std::string::npos) << text;
    EXPECT_EQ(text.find("Total Paid:") != std::string::npos, paid);
  }
}

}  // namespace

}  // namespace aging_print_ap_aging_summary_test
