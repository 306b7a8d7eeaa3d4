// A check run's posting (type 6) in a process killed at any moment: reopened, the company
// holds either the whole posting or none of it, the printed payments wait at 2 only when
// nothing was posted, and posting again leaves no payment at 2.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

constexpr int kInvoices = 300;

class CheckRunKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvpostkXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    if (company_is_open()) close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void OpenAs(const char* user) {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = user;
  }
  // Payments by their posted state: {at 1, at 2}.
  static std::pair<long, long> PaymentStates() {
    std::pair<long, long> n{0, 0};
    APINVPMT.clear();
    APINVPMT.set();
    while (APINVPMT.next() == 0) {
      if (APIP.Posted == 1) ++n.first;
      if (APIP.Posted == 2) ++n.second;
    }
    return n;
  }
  fs::path root;
};

TEST_F(CheckRunKillTest, ACheckRunPostingKilledAtAnyMomentLeavesAllOrNothing) {
  int posted_runs = 0, unposted_runs = 0;
  for (const int delay_ms : {0, 20, 60, 120, 250, -1}) {
    SCOPED_TRACE(delay_ms);
    fs::remove_all(root / "co");
    MakeCompany(root);
    AddBatch(1);
    for (int i = 0; i < kInvoices; ++i)
      AddInvoice(1, {.id = static_cast<klv::rt::ULong>(1000 + i), .vendor = 100u + 100u * static_cast<klv::rt::ULong>(i % 3),
                     .lines = {{.amount = 1000 + i, .job = "J1", .cost_code = "01-100M"}, {.amount = 250}}});
    {
      klv::ui::ScriptDriver s;
      ASSERT_EQ(Post({1}), 99);
      s.verify_done();
    }
    // The run's checks are printed: their payments wait at 2, committed.
    ASSERT_EQ(klv::db::logout_all(10), 0);
    for (int i = 0; i < kInvoices; ++i)
      PrintedPayment(1000 + i, std::to_string(5000 + i % 3), 1250 + i);
    ASSERT_EQ(klv::db::commit(), 0);
    const long ledger_rows = GLTRANS.records();
    close_company();

    const pid_t pid = ::fork();
    if (pid == 0) {
      bool ok = false;
      try {
        OpenAs("ADM");
        ok = klv::db::logout_all(10) == 0 && PostChecks() == 99;
      } catch (...) {
      }
      ::_exit(ok ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    if (delay_ms >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (delay_ms < 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    OpenAs("ADM");
    const auto [at1, at2] = PaymentStates();
    if (at1 == 0) {
      ++unposted_runs;
      EXPECT_EQ(at2, kInvoices);
      EXPECT_EQ(GLTRANS.records(), ledger_rows);
      EXPECT_EQ(POSTLOG.records(), 1);  // the invoices' posting only
      ASSERT_EQ(klv::db::logout_all(10), 0);
      klv::ui::ScriptDriver s;
      EXPECT_EQ(PostChecks(), 99);  // posting again goes through
      s.verify_done();
    } else {
      ++posted_runs;
      EXPECT_EQ(at1, kInvoices);
      EXPECT_EQ(at2, 0);
      EXPECT_EQ(POSTLOG.records(), 2);
    }
    EXPECT_EQ(PaymentStates(), (std::pair<long, long>{kInvoices, 0}));
    ExpectBooksAgree();
    close_company();
  }
  EXPECT_GE(posted_runs, 1);
  EXPECT_GE(unposted_runs, 1);
}

}  // namespace
