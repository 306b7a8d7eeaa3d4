// payment_selection.robot end to end on a demo company with its posted history and one
// open trade invoice added here: what the script leaves is checked in the company
// afterwards (the hand payment pending, the hold released, nothing else pending, the
// invoices' pending totals the sums of their unposted payments).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "demo/demo_history.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/rt/date.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_payment_selection_robot_test {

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

// The demo company with its posted history in `demo`, and Coastal Excavating's open trade
// invoice T-9001 (id 9001) of two lines, 200.00 and 300.00; the company is left open.
void demo_with_open_invoice(const fs::path& demo) {
  demo::DemoOptions options;
  options.vendors = 5;
  options.invoices = 10;
  options.as_of = klv::rt::date(12, 13, 2026);
  options.admin_password = "robot-pass";
  options.clerk_password = "clerk-pass";
  options.password_iterations = MinPasswordIterations;
  klvap::create_demo_company_with_history(demo, options);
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
  EXPECT_EQ(APINV.add(), 0) << APINV.error();
  add_line(90011, "5100 Fuel", "200.00");
  add_line(90012, "5200 Rentals", "300.00");
}

TEST(PaymentSelectionBrowseRobot, FromTheVendorFormThroughEveryCommandToTheClosingReminder) {
  const fs::path root = klv_test::make_temp_folder("klvpaysel");
  const fs::path demo = root / "demo";
  demo_with_open_invoice(demo);
  if (HasFailure()) return;
  // What the demo holds selected already (the window's total selected before T-9001 is),
  // as the selection list adds it up: each invoice's pending payments and retention to post
  // (not the retention a retention payment invoice waiting to be posted releases: 'U').
  std::int64_t before = 0;
  std::set<klv::rt::Long> held;  // held by the demo: the hold the script places is released
  for (APINV.set(); APINV.next() == 0;)
    if (API.HoldPayment != 0) held.insert(API.InvoiceID);
  for (APINV.set(); APINV.next() == 0;)
    before += API.PendingPayments.units() + (API.PayStatusFlag.clipped() == "U" ? 0 : API.RetentionToBePosted.units());
  close_company();
  const auto shown = [](std::int64_t cents) {  // as "@n-14.2" shows it
    std::string digits = std::to_string(cents / 100);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%02d", static_cast<int>(cents % 100));
    const std::string text = digits + tail;
    return std::string(text.size() < 14 ? 14 - text.size() : 0, ' ') + text;
  };
  std::ifstream in(robot_test::robot_scripts() + "/payment_selection.robot");
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::pair<std::string, std::int64_t> totals[] = {
      {"@SELECTED_BEFORE@", before}, {"@SELECTED_PART@", before + 25000}, {"@SELECTED@", before + 50000}};
  for (const auto& [name, cents] : totals)
    for (std::size_t at = script.find(name); at != std::string::npos; at = script.find(name, at))
      script.replace(at, name.size(), shown(cents));
  const fs::path filled = root / "payment_selection.robot";
  std::ofstream(filled) << script;

  ::setenv("KLV_PAYSEL_ROBOT_PASSWORD", "robot-pass", 1);
  const robot_test::Outcome run =
      robot_test::run_robot(root, {"--company", demo.string(), "--user", "ADM", "--password-env",
                                   "KLV_PAYSEL_ROBOT_PASSWORD", "--run", "BrowseAPVendor",
                                   filled.string()});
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
    EXPECT_EQ(API.HoldPayment != 0, held.count(API.InvoiceID) == 1) << API.InvoiceNo.clipped();
    if (API.ApprovedAmount > 0) {
      EXPECT_GE(klvap::OpenAmount(), 0) << API.InvoiceNo.clipped();
    }
  }
  close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

// payment_distribution.robot: from payment selection (opened on T-9001 selected in full) to
// its pending payment, changed to a part payment whose lines are given their shares one by
// one in "Distributing Payment Detail"; the lines and their share rows keep them.
TEST(PaymentSelectionBrowseRobot, APaymentChangedLineByLineInItsDistributionKeepsTheShares) {
  const fs::path root = klv_test::make_temp_folder("klvpaydist");
  const fs::path demo = root / "demo";
  demo_with_open_invoice(demo);
  if (HasFailure()) return;
  close_company();
  ::setenv("KLV_PAYSEL_ROBOT_PASSWORD", "robot-pass", 1);
  const robot_test::Outcome run = robot_test::run_robot(
      root, {"--company", demo.string(), "--user", "ADM", "--password-env", "KLV_PAYSEL_ROBOT_PASSWORD", "--run",
             "APPaySelect", robot_test::robot_scripts() + "/payment_distribution.robot"});
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  open_company(demo);
  std::map<klv::rt::Long, PayAmount> share, rows;
  for (APDETAIL.set(APDETAIL.KeyDetailID); APDETAIL.next() == 0;)
    if (APD.InvoiceID == 9001) share[APD.DetailID] = APD.PendingPayments;
  EXPECT_EQ(share[90011], PayAmount(std::string_view("50.00")));
  EXPECT_EQ(share[90012], PayAmount(std::string_view("200.00")));
  int payments = 0;
  for (APINVPMT.set(APINVPMT.KeyRecordID); APINVPMT.next() == 0;) {
    if (APIP.InvoiceID != 9001 || APIP.Posted != 0) continue;
    ++payments;
    EXPECT_EQ(APIP.AmountPaid, PayAmount(std::string_view("250.00")));
    for (APDETPMT.set(APDETPMT.KeyRecordID); APDETPMT.next() == 0;)
      if (APDP.APIPID == APIP.RecordID) rows[APDP.DetailID] = APDP.AmountPaid;
  }
  EXPECT_EQ(payments, 1);
  EXPECT_EQ(rows, share);
  APINV.clear();
  API.InvoiceID = 9001;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_EQ(API.PendingPayments, PayAmount(std::string_view("250.00")));
  close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace

}  // namespace robot_payment_selection_robot_test
