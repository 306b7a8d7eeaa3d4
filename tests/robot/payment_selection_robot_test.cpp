// payment_selection.robot end to end on a demo company with its posted history and one
// open trade invoice added here: what the script leaves is checked in the company
// afterwards (the hand payment pending, the hold released, nothing else pending, the
// invoices' pending totals the sums of their unposted payments).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "demo/demo_history.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/rt/date.hpp"
#include "robot_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using klvap::PayAmount;

void add_line(klv::rt::Long id, const char* account, const char* amount) {
  APDETAIL.clear();
  APD.InvoiceID = 9001;
  APD.DetailID = id;
  APD.DetailType = "G/L Account";
  APD.AccountDisplay = account;
  APD.Amount = std::string_view(amount);
  APD.TotalAmount = std::string_view(amount);
  ASSERT_EQ(APDETAIL.add(), 0) << APDETAIL.error();
}

TEST(PaymentSelectionBrowseRobot, FromTheVendorFormThroughEveryCommandToTheClosingReminder) {
  const fs::path root = klv_test::make_temp_folder("klvpaysel");
  const fs::path demo = root / "demo";
  demo::DemoOptions options;
  options.vendors = 5;
  options.invoices = 10;
  options.as_of = klv::rt::date(12, 13, 2026);
  options.admin_password = "robot-pass";
  options.clerk_password = "clerk-pass";
  options.password_iterations = MinPasswordIterations;
  klvap::create_demo_company_with_history(demo, options);
  // An open trade invoice of Coastal Excavating with two lines.
  APINV.clear();
  API.InvoiceID = 9001;
  API.VendorID = 2;
  API.Type = "T";
  API.InvoiceNo = "T-9001";
  API.InvoiceDate = options.as_of - 10;
  API.DueDate = options.as_of + 20;
  API.PayStatusFlag = "O";
  API.ApprovedAmount = 500;
  API.PreTaxAmount = 500;
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
  add_line(90011, "5100 Fuel", "200.00");
  add_line(90012, "5200 Rentals", "300.00");
  close_company();

  ::setenv("KLV_PAYSEL_ROBOT_PASSWORD", "robot-pass", 1);
  const robot_test::Outcome run =
      robot_test::run_robot(root, {"--company", demo.string(), "--user", "ADM", "--password-env",
                                   "KLV_PAYSEL_ROBOT_PASSWORD", "--run", "BrowseAPVendor",
                                   std::string(KLV_ROBOT_SCRIPTS) + "/payment_selection.robot"});
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  // The partial payment was spread 100.00 and 150.00 over the two lines.
  EXPECT_NE(run.out.find("5100 Fuel | 200.00 | 200.00 | 100.00"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("5200 Rentals | 300.00 | 300.00 | 150.00"), std::string::npos) << run.out;

  open_company(demo);
  std::map<klv::rt::Long, PayAmount> paid, retention;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(APINVPMT.KeyRecordID), 0);
  int pending = 0;
  while (APINVPMT.next() == 0) {
    if (APIP.Posted != 0) continue;
    ++pending;
    paid[APIP.InvoiceID] = PayAmount(paid[APIP.InvoiceID] + APIP.AmountPaid);
    retention[APIP.InvoiceID] = PayAmount(retention[APIP.InvoiceID] + APIP.RetentionPaid);
    EXPECT_EQ(klv::rt::clip(APIP.CheckNo), "5512");
    EXPECT_EQ(APIP.HandCheck, 1);
  }
  EXPECT_EQ(pending, 1);
  APINV.clear();
  ASSERT_EQ(APINV.set(APINV.KeyInvoiceID), 0);
  while (APINV.next() == 0) {
    EXPECT_EQ(API.PendingPayments, paid[API.InvoiceID]) << API.InvoiceNo.clipped();
    EXPECT_EQ(API.HoldPayment, 0) << API.InvoiceNo.clipped();
    if (API.ApprovedAmount > 0) {
      EXPECT_GE(klvap::OpenAmount(), 0) << API.InvoiceNo.clipped();
    }
  }
  close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
