// check_run.robot end to end on the demo company with its history: the run prints to a
// file printer, is confirmed and posted; the payments are posted (the discount check's with
// its discount, and the hand payments the window listed), and the checks' PDF files are
// attached. check_run_no_printer.robot: with no printer the run is undone, nothing posted.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_check_run_robot_test {
using namespace ::robot_test;

namespace robot_test {
namespace {

using namespace klvdata;

class CheckRunRobot : public DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
};

struct Payments {
  long pending_checks = 0, printed = 0;  // payments waiting for a check; printed, not posted
  std::set<std::string> posted_numbers;
  std::set<klv::rt::Long> discounted;  // the payments taking a discount, waiting for a check
  std::set<klv::rt::Long> hand;        // pending hand checks and card payments
  std::set<klv::rt::Long> posted;      // every posted payment
};

Payments read_payments() {
  Payments p;
  APINVPMT.clear();
  if (APINVPMT.set() == 0)
    while (APINVPMT.next() == 0) {
      const std::string no = APIP.CheckNo.clipped();
      if (APIP.Posted == 0 && (no.empty() || no == "PreNote")) {
        ++p.pending_checks;
        if (!APIP.DiscountTaken.is_zero()) p.discounted.insert(APIP.RecordID);
      }
      if (APIP.Posted == 0 && (APIP.HandCheck == 1 || APIP.HandCheck == 2)) p.hand.insert(APIP.RecordID);
      if (APIP.Posted == 2) ++p.printed;
      if (APIP.Posted == 1) {
        p.posted_numbers.insert(no);
        p.posted.insert(APIP.RecordID);
      }
    }
  return p;
}

TEST_F(CheckRunRobot, PrintsToAFilePrinterAndIsPostedAndAttached) {
  open_company(root / "demo");
  const Payments before = read_payments();
  long attachments_before = 0;
  IMAGES.clear();
  if (IMAGES.set() == 0)
    while (IMAGES.next() == 0) attachments_before += IMG.Type.clipped() == "GLTrans";
  close_company();
  ASSERT_GT(before.pending_checks, 0) << "the demo has checks waiting";

  const Outcome o = robot({"--run", "CheckOptions", "--print-to", (root / "printed").string(), script("check_run.robot")});
  ASSERT_EQ(o.status, 0) << o.err << "\n" << o.out;
  EXPECT_NE(o.out.find("open \"Check Printing\""), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("close \"Check Printing\""), std::string::npos) << o.out;
  EXPECT_TRUE(fs::exists(root / "printed" / "job-1.pdf")) << "the checks went to the file printer";

  open_company(root / "demo");
  const Payments after = read_payments();
  EXPECT_LT(after.pending_checks, before.pending_checks) << "the checks' payments are paid";
  EXPECT_EQ(after.printed, 0);
  // Two checks posted, and with them the hand payments the window listed.
  ASSERT_FALSE(before.hand.empty()) << "the demo has hand payments waiting";
  std::set<std::string> hand_numbers;
  for (const klv::rt::Long id : before.hand) {
    APINVPMT.clear();
    APIP.RecordID = id;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
    EXPECT_EQ(APIP.Posted, 1) << "hand payment " << id;
    if (!before.posted_numbers.count(APIP.CheckNo.clipped())) hand_numbers.insert(APIP.CheckNo.clipped());
  }
  EXPECT_TRUE(after.hand.empty());
  EXPECT_EQ(after.posted_numbers.size(), before.posted_numbers.size() + 2 + hand_numbers.size());
  // The check taking its discount is among them, its discount posted with it.
  ASSERT_FALSE(before.discounted.empty()) << "the demo has a check taking a discount";
  for (const klv::rt::Long id : before.discounted) {
    APINVPMT.clear();
    APIP.RecordID = id;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
    EXPECT_EQ(APIP.Posted, 1) << "payment " << id;
    EXPECT_FALSE(APIP.CheckNo.clipped().empty());
    EXPECT_FALSE(APIP.DiscountTaken.is_zero());
  }
  long attachments = 0;
  IMAGES.clear();
  if (IMAGES.set() == 0)
    while (IMAGES.next() == 0) attachments += IMG.Type.clipped() == "GLTrans";
  EXPECT_GT(attachments, attachments_before) << "the checks' files are attached";
  close_company();
}

// check_run_no_printer.robot: the print system reaches no printer (no server to ask), so
// the run is undone; nothing is marked or posted, and the account's next check number stays.
TEST_F(CheckRunRobot, WithNoPrinterNothingIsPosted) {
  open_company(root / "demo");
  const Payments before = read_payments();
  const std::string snapshot_numbers = [] {
    std::string s;
    GLMASTER.clear();
    if (GLMASTER.set() == 0)
      while (GLMASTER.next() == 0) s += GLM.Account.clipped() + " " + GLM.NextCheckNo.to_string() + "\n";
    return s;
  }();
  close_company();
  ASSERT_GT(before.pending_checks, 0);

  // No print server to ask and no printer named: the printing reaches no printer.
  ::setenv("CUPS_SERVER", (root / "no-cups.sock").c_str(), 1);
  ::unsetenv("PRINTER");
  ::unsetenv("LPDEST");
  const Outcome o = robot({"--run", "CheckOptions", script("check_run_no_printer.robot")});
  ::unsetenv("CUPS_SERVER");
  ASSERT_EQ(o.status, 0) << o.err << "\n" << o.out;

  open_company(root / "demo");
  const Payments after = read_payments();
  EXPECT_EQ(after.pending_checks, before.pending_checks);
  EXPECT_EQ(after.printed, 0);
  EXPECT_EQ(after.posted, before.posted) << "nothing posted";
  EXPECT_EQ(after.hand, before.hand) << "the hand payments wait too";
  std::string numbers;
  GLMASTER.clear();
  if (GLMASTER.set() == 0)
    while (GLMASTER.next() == 0) numbers += GLM.Account.clipped() + " " + GLM.NextCheckNo.to_string() + "\n";
  EXPECT_EQ(numbers, snapshot_numbers);
  close_company();
}

}  // namespace
}  // namespace robot_test

}  // namespace robot_check_run_robot_test
