// The reprint window: range and individual reprints, checks compared with checks and
// vouchers with vouchers, the refusals, continuing without reprinting (the payments of
// the checks moved marked printed, every check back in the run) and undoing the run.
#include "klvap/checks/run/APCheckReprintWindow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace {

namespace ck = klvap::checks;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;

// Drives the reprint window with scripted input and checks how it divides a run between
// module-wide queues. Each test loads PayQueue with printed(), sets up the whole script on a
// ScriptDriver, and only then calls APCheckReprintWindow, which plays it; verify_done afterwards
// confirms that the script was used up. The outcome is read from shared state: PayQueue holds the
// rows to print again, PaidQueue the rows accepted as good, and FirstCheck, CancelRun and
// ReprintDone tell how the window ended. That state outlives a test, so the fixture empties it
// around each one.
class Reprint : public klv_test::CompanyTest {
 protected:
  Reprint() : klv_test::CompanyTest("klvreprint") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    // The queues are globals, so a row left by an earlier test would be counted as a check of this
    // run.
    ck::PayQueue.free();
    ck::PaidQueue.free();
    ck::AvailableQueue.free();
    ck::ContinuationQueue.free();
    // TearDown frees queues but leaves these values alone, so a test that ends in undo or continue
    // relies on this reset to keep its result out of the next one.
    ck::CancelRun = 0;
    ck::ReprintDone = 0;
    ck::FirstCheck = 0;
  }
  void TearDown() override {
    ck::PayQueue.free();
    ck::PaidQueue.free();
    ck::AvailableQueue.free();
    klv_test::CompanyTest::TearDown();
  }
  // A printed check of the run: vendor, number, run mark; eft for a voucher.
  static void printed(klv::rt::ULong vendor, const std::string& number, klv::rt::Long mark, bool eft = false) {
    auto& q = ck::PayQueue;
    // Blanks the buffer first, so that a field not set below cannot carry over from the row added
    // before.
    q.buf = {};
    q.buf.PayVendorID = vendor;
    q.buf.PayVendorName = "Vendor " + std::to_string(vendor);
    q.buf.PayAmount = 100 + static_cast<int>(vendor);
    q.buf.PayCheckNo = number;
    q.buf.PayAPIPID = mark;
    q.buf.PayEFT = eft ? 3 : 0;
    q.buf.PayJobID = "J" + std::to_string(vendor);
    q.buf.PayRemitTo = static_cast<klv::rt::Long>(vendor) * 10;
    q.add();
  }
  // Pairs vendor and number as "2:1002", so a row can still be identified once the window has
  // blanked its number, as in "6:".
  static std::vector<std::string> pay_numbers() {
    std::vector<std::string> out;
    for (const auto& r : ck::PayQueue) out.push_back(std::to_string(r.PayVendorID) + ":" + clip(r.PayCheckNo.str()));
    return out;
  }
  static std::vector<std::string> paid_numbers() {
    std::vector<std::string> out;
    for (const auto& r : ck::PaidQueue) out.push_back(clip(r.PaidCheckNo.str()));
    return out;
  }
};

TEST_F(Reprint, RangeReprintsTheChecksAboveTheLastGoodOne) {
  // Gives numbers 1001 to 1010 with run marks 11 to 20.
  for (int n = 1; n <= 10; ++n) printed(static_cast<klv::rt::ULong>(n), std::to_string(1000 + n), 10 + n);
  ScriptDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Reprint Checks");
     EXPECT_EQ(w.control("?PrintedList").source->records(), 10);
     // While the window is open the rows sit in its own list; they come back to PayQueue or go to
     // PaidQueue when it finishes.
     EXPECT_TRUE(ck::PayQueue.records() == 0);
     EXPECT_FALSE(w.control("?PrintedList").enabled());
     // The ":2" field belongs to the individual mode, so it is disabled in range mode, just like
     // the list.
     EXPECT_FALSE(w.control("?NextBlankCheck:2").enabled());
   })
      .type("?LastGoodCheck", "1005")
      .type("?NextBlankCheck", "2001")
      .press("?ReprintNow");
  ck::APCheckReprintWindow();
  s.verify_done();
  EXPECT_EQ(paid_numbers(), (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005"}));
  EXPECT_EQ(pay_numbers(), (std::vector<std::string>{"6:", "7:", "8:", "9:", "10:"}));
  // The whole row travels: job, run mark and remit-to as printed.
  EXPECT_EQ(clip(ck::PayQueue.at(1).PayJobID.str()), "J6");
  // Vendor 6 is the first row above 1005, and its mark was loaded as 10 + 6.
  EXPECT_EQ(ck::PayQueue.at(1).PayAPIPID, 16);
  EXPECT_EQ(ck::PayQueue.at(1).PayRemitTo, 60);
  // The next blank check typed in the window becomes the number the reprinting starts from.
  EXPECT_EQ(ck::FirstCheck.to_string(), "2001");
  EXPECT_EQ(ck::AvailableQueue.records(), 0);
  // Both flags stay 0 because this run goes on to print again: it was neither undone nor continued
  // without reprinting.
  EXPECT_EQ(ck::CancelRun + ck::ReprintDone, 0);
}

TEST_F(Reprint, RangeCasesOfNumbersAndKinds) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, bool>> checks;  // number, voucher
    const char* last_good;
    // The vendor is the check's position in the case's list, starting at 1, so "3:" is the third
    // check with its number blanked.
    std::vector<std::string> reprinted;                 // vendor:number left in PayQueue
  } cases[] = {
      {"above every number", {{"1001", false}, {"1002", false}}, "1009", {}},
      {"a number that is no number counts as 0", {{"1001", false}, {"VOIDED", false}, {"1003", false}}, "1001",
       {"3:"}},
      // Vouchers continuing the check numbers: a check's number reprints checks only.
      {"check number", {{"1001", false}, {"1002", false}, {"1003", false}, {"1004", true}, {"1005", true}}, "1002",
       {"3:"}},
      // Vouchers on plain paper numbered apart: a voucher's number reprints vouchers only.
      {"voucher number", {{"1001", false}, {"1002", false}, {"5001", true}, {"5002", true}}, "5001", {"4:"}},
  };
  for (const auto& c : cases) {
    // SetUp runs once for the whole test, so each case has to clear the rows of the one before.
    ck::PayQueue.free();
    ck::PaidQueue.free();
    klv::rt::ULong vendor = 0;
    for (const auto& [number, voucher] : c.checks) {
      ++vendor;
      printed(vendor, number, 10 + static_cast<klv::rt::Long>(vendor), voucher);
    }
    ScriptDriver s;
    s.type("?LastGoodCheck", c.last_good).type("?NextBlankCheck", "3001").press("?ReprintNow");
    ck::APCheckReprintWindow();
    s.verify_done();
    EXPECT_EQ(pay_numbers(), c.reprinted) << c.name;
    // Guards against a row lost or doubled: with 5 checks and 1 reprinted, the other 4 must be in
    // PaidQueue, vouchers included.
    EXPECT_EQ(ck::PaidQueue.records() + ck::PayQueue.records(), static_cast<klv::rt::Long>(c.checks.size())) << c.name;
  }
}

TEST_F(Reprint, RefusalsLeaveTheWindowOpen) {
  printed(1, "1001", 11);
  printed(2, "1002", 12);
  ScriptDriver s;
  // The next blank check is left empty on purpose, which brings the first refusal.
  s.type("?LastGoodCheck", "1001")
      .press("?ReprintNow")
      .answer("&OK", "In order to reprint a range of checks, you must enter both the number of the last check that "
                     "printed properly and the number of the next available check in the printer.")
      .choose("?ReprintType", "&Individual Checks")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?PrintedList").enabled());
        EXPECT_FALSE(w.control("?LastGoodCheck").enabled());
      })
      .type("?NextBlankCheck:2", "2001")
      .press("?ReprintNow")
      .answer("&OK", "move one or more of the printed checks into the 'Reprint the Following Checks' box")
      .close_window()  // the close box answers nothing: the window stays
      .then([](Window& w) { EXPECT_EQ(w.title, "Reprint Checks"); })
      .press("?UndoRun");  // no question
  // Seeds a continuation row so that the last check can show that undoing the run empties this
  // queue.
  ck::ContinuationQueue.buf.CheckNo = "1002";
  ck::ContinuationQueue.add();
  ck::APCheckReprintWindow();
  s.verify_done();
  // Just the two refusals; neither the close box nor the undo may add a message.
  ASSERT_EQ(s.messages().size(), 2u);
  EXPECT_EQ(s.messages()[0].title, "Cannot Continue");
  EXPECT_EQ(ck::CancelRun, 1);
  EXPECT_EQ(ck::ReprintDone, 0);
  EXPECT_EQ(ck::ContinuationQueue.records(), 0);
}

TEST_F(Reprint, IndividualChecksStayAndTheOthersArePaid) {
  // After the switch back to range mode and the second move to individual checks, adding all four
  // and removing vendors 1 and 3 leaves 2 and 4 to reprint.
  for (int n = 1; n <= 4; ++n) printed(static_cast<klv::rt::ULong>(n), std::to_string(1000 + n), 10 + n);
  ScriptDriver s;
  s.choose("?ReprintType", "&Individual Checks")
      .select_row("?PrintedList", "1002")
      .press("?Add")
      .double_click("?PrintedList", "1004")
      .then([](Window& w) { EXPECT_EQ(w.control("?ReprintList").source->records(), 2); })
      // Back to range mode: every check returns to the printed list.
      .choose("?ReprintType", "&Range of Check Numbers")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?ReprintList").source->records(), 0);
        EXPECT_EQ(w.control("?PrintedList").source->records(), 4);
      })
      .choose("?ReprintType", "&Individual Checks")
      .press("?AddAll")
      .select_row("?ReprintList", "Vendor 1")
      .press("?Remove")
      .select_row("?ReprintList", "Vendor 3")
      .press("?Remove")
      .type("?NextBlankCheck:2", "2001")
      .press("?ReprintNow");
  ck::APCheckReprintWindow();
  s.verify_done();
  // The checks to print again keep their old numbers until the printing gives new ones.
  EXPECT_EQ(pay_numbers(), (std::vector<std::string>{"2:1002", "4:1004"}));
  EXPECT_EQ(paid_numbers(), (std::vector<std::string>{"1001", "1003"}));
  EXPECT_EQ(ck::FirstCheck.to_string(), "2001");
}

TEST_F(Reprint, ContinueWithoutReprintingMarksTheMovedChecksPaymentsAndKeepsEveryCheck) {
  using namespace klvdata;
  // Payments under the run marks 11 (check 1001) and 12 (check 1002), one of another run.
  for (const auto& [mark, invoice] : std::vector<std::pair<klv::rt::Long, klv::rt::ULong>>{{11, 1}, {11, 2}, {12, 3}, {40, 4}}) {
    // Clears the record so each payment starts blank rather than from the one added before it.
    APINVPMT.clear();
    APIP.InvoiceID = invoice;
    APIP.Posted = mark;
    ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  }
  printed(1, "1001", 11);
  printed(2, "1002", 12);
  printed(3, "1003", 13);
  ScriptDriver s;
  // Only check 1001 is moved, so only payments under its run mark, 11, should change.
  s.choose("?ReprintType", "&Individual Checks")
      .select_row("?PrintedList", "1001")
      .press("?Add")
      .press("?ContinueWithout");
  ck::APCheckReprintWindow();
  s.verify_done();
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(ck::ReprintDone, 1);
  EXPECT_EQ(ck::CancelRun, 0);
  EXPECT_EQ(pay_numbers(), (std::vector<std::string>{"1:1001", "2:1002", "3:1003"}));
  EXPECT_EQ(ck::PaidQueue.records(), 0);
  std::vector<std::pair<klv::rt::ULong, klv::rt::Long>> marks;
  APINVPMT.clear();
  // Reads the payments back in record order, which is the order the expected list below relies on.
  ASSERT_EQ(APINVPMT.set(APINVPMT.KeyRecordID), 0);
  while (APINVPMT.next() == 0) marks.emplace_back(APIP.InvoiceID, APIP.Posted);
  // Invoices 1 and 2 go from mark 11 to 2, the printed mark; invoice 3 keeps 12 because its check
  // was not moved, and 40 belongs to another run.
  EXPECT_EQ(marks, (std::vector<std::pair<klv::rt::ULong, klv::rt::Long>>{{1, 2}, {2, 2}, {3, 12}, {4, 40}}));
}

}  // namespace
