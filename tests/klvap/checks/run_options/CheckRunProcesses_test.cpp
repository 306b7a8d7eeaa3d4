// A check run in a process of its own, killed while its clerk answers "Did all checks
// print properly?" or just after its posting was committed; another station saving while
// the run's clerk thinks (the run holds no transaction then). Reopened, nothing is half
// posted or lost, and the next check window says which check numbers may have printed and
// clears what the run left.
#include <chrono>
#include <map>
#include <thread>

#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "check_run_child.hpp"

namespace run_options_test {
namespace {

using namespace std::chrono_literals;

class CheckRunProcessTest : public CheckRunChildTest {
 protected:
  // The child stops at the question after the printing or, with `stop_after_commit`, once
  // the clerk has answered Yes and the posting is committed.
  pid_t StartRun(bool stop_after_commit, const std::function<void()>& while_window_open = {}) {
    if (!stop_after_commit) return CheckRunChildTest::StartRun(ToTheQuestion(), while_window_open);
    return CheckRunChildTest::StartRun(
        [](ScriptDriver& s, const std::function<void()>& stop_here) {
          ck::PrintingRoutines().AttachCheckPDFs = stop_here;  // the posting is committed by now
          s.press("?PrintChecks")
              .press("?Continue")
              .answer("&Yes", "Did all checks print properly?")
              .press("?Continue")
              .answer("&OK", "Posted ");
        },
        while_window_open);
  }
};

TEST_F(CheckRunProcessTest, KilledAtTheQuestionLeavesNothingButThePaper) {
  const std::string before = Snapshot();
  const long jobs = PrintedJobs();
  // Another station opens the company while the child's window is open.
  const pid_t pid = StartRun(false, [&] {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
  });

  // It saves while the clerk thinks, without waiting for the run: the run holds no
  // transaction on the company's files then.
  USERID = "BOB";
  klv::db::connection().set_busy_timeout(2000);
  APVENDOR.clear();
  APV.VendorID = 999;
  APV.VendorName = "Saved Meanwhile";
  EXPECT_EQ(APVENDOR.add(), 0) << klv::db::error();
  klv::db::connection().set_busy_timeout(10000);

  Kill(pid);
  EXPECT_GT(PrintedJobs(), jobs) << "the checks went to the printer";
  USERID = "ADM";
  EXPECT_EQ(States().posted + States().printed, 0);
  EXPECT_EQ(Count(APCHIST), 0) << "no check history of an unposted run";
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0) EXPECT_EQ(APIP.CheckNo.clipped(), "") << "payment " << APIP.RecordID;

  // The next check window tells which numbers may have printed, then lists the same checks.
  ScriptDriver s;
  s.answer("&OK",
           "The last check run for account 1000 ended before it was posted, so nothing of it was saved.|These "
           "numbers may have printed:|Checks 1001 to 1003||Void or destroy any checks printed with them before "
           "printing checks again.")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Check Printing");
        EXPECT_EQ(ck::AvailableQueue.records(), 3);
        EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), "1001");
      })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States(), (PaymentStates{.pending = 3}));
  EXPECT_FALSE(fs::exists(ck::UnfinishedRunNotePath()));
  EXPECT_EQ(Count(APCPRINT), 0) << "the killed run's print rows";
  // The vendor saved meanwhile stays; without it the books are as they were.
  APVENDOR.clear();
  APV.VendorID = 999;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  ASSERT_EQ(APVENDOR.remove(), 0);
  EXPECT_EQ(WithoutPayments(Snapshot()), WithoutPayments(before)) << "no row of the run was kept";
  ExpectBooksAgree();
}

TEST_F(CheckRunProcessTest, KilledAfterTheCommitKeepsTheWholePosting) {
  const pid_t pid = StartRun(true);
  Kill(pid);
  open_company(root / "co");
  klv::rt::fix_clock(kToday, 1);
  USERID = "ADM";
  EXPECT_EQ(States(), (PaymentStates{.posted = 3}));
  ExpectBooksAgree();
  // The check files were cut but not attached yet.
  for (const char* n : {"1001", "1002", "1003"})
    EXPECT_TRUE(fs::exists(fs::path(ck::RunPdfFolder()) / ("Check #" + std::string(n) + ".pdf"))) << n;
  EXPECT_EQ(Count(IMAGES), 0);
  // Nothing to tell: the run was posted. The next window attaches its files to the
  // entries of its journal and leaves the run folder empty.
  ScriptDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Check Printing");
     EXPECT_EQ(ck::AvailableQueue.records(), 0);
   }).press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  std::map<klv::rt::ULong, std::string> entries;  // the run's ledger rows of a check
  GLTRANS.clear();
  ASSERT_EQ(GLTRANS.set(), 0);
  while (GLTRANS.next() == 0)
    if (!GLT.CheckNo.clipped().empty()) entries[GLT.RecordID] = GLT.CheckNo.clipped();
  ASSERT_EQ(entries.size(), 6u) << "each check's payable and cash rows";
  std::map<klv::rt::ULong, std::string> attached;
  IMAGES.clear();
  ASSERT_EQ(IMAGES.set(), 0);
  while (IMAGES.next() == 0)
    if (IMG.Type.clipped() == "GLTrans")
      attached[IMG.NumericID] = fs::path(IMG.FileName.clipped()).filename().string();
  EXPECT_EQ(attached.size(), entries.size());
  for (const auto& [row, number] : entries) EXPECT_EQ(attached[row], "Check #" + number + ".pdf");
  for (const auto& e : fs::directory_iterator(ck::RunPdfFolder())) {
    const std::string name = e.path().filename().string();
    for (const char* kind : {"Check", "Voucher", "Cont", "Unattached"})
      EXPECT_NE(name.rfind(kind, 0), 0u) << "left: " << name;
  }
  // Once finished, nothing is attached twice.
  ScriptDriver again;
  again.press("?Cancel");
  klvap::CheckOptions();
  again.verify_done();
  EXPECT_EQ(Count(IMAGES), 7) << "six images and their range row";
}

}  // namespace
}  // namespace run_options_test
