// check_run.robot end to end on the demo company with its history: the run prints to a
// file printer, is confirmed and posted; the payments are posted (the discount check's with
// its discount), and the checks' PDF files are attached.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "robot_fixture.hpp"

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
      if (APIP.Posted == 2) ++p.printed;
      if (APIP.Posted == 1) p.posted_numbers.insert(no);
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
  EXPECT_EQ(after.posted_numbers.size(), before.posted_numbers.size() + 2) << "two checks posted";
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

}  // namespace
}  // namespace robot_test
