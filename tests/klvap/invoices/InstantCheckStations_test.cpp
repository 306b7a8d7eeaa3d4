// Two stations (each a process with a host name of its own) printing the instant checks of
// two hand-check invoices that carry the same check number of one account: the first
// station's check is out and its clerk not yet at "Remember Check Number?" when the second
// presses "Print Check", waits at "Check Run in Progress", and, once the first went on, is
// refused with "Check Number Already Used". Counted against the stored invoices: one
// printed check per number of the account. On the database server too
// (klvap_invoices_processes).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>

#include "../posting/posting_fixture.hpp"
#include "instant_check_fixture.hpp"
#include "invoice_form_fixture.hpp"
#include "klvap/linked.hpp"
#include "support/own_station.hpp"

namespace invoices_InstantCheckStations_test {

namespace {

using namespace invtest;
using namespace instant_test;

// A station's driver: "Check Run in Progress" is answered "&Wait" and reported; everything
// else goes by the script.
struct WaitingDriver : BoxDriver {
  std::function<void()> told;
  int message(const klv::ui::MessageBox& box) override {
    if (box.title == "Check Run in Progress") {
      if (told) told();
      return 1;
    }
    return BoxDriver::message(box);
  }
};

class InstantCheckStationsTest : public InvoiceFormTest {
 protected:
  // A hand-check invoice of Acme Supply (vendor 7) paid by check `check` from account 1000.
  static klv::rt::ULong hand_check_invoice(const std::string& number, const std::string& check) {
    const auto id = add_invoice(7, number, {{"980.00"}});
    APIB.Prepaid = 1;
    APIB.CheckNo = check;
    APIB.CheckingAccount = "1000";
    APIB.PaidDate = klv::rt::date(1, 20, 2025);
    EXPECT_EQ(APINVB.put(), 0);
    return id;
  }

  struct Station {
    pid_t pid = 0;
    int from = -1, to = -1;
  };

  // A station named `host` that opens the trade form on invoice `id` and presses "Print
  // Check": its check printing says 'h' and waits for the test's go when `hold`; it says
  // 't' when told of another station's run, and, at its end, the number of checks it
  // printed ('0' + n). It exits 0 when its script ran whole.
  Station Start(const std::string& host, klv::rt::ULong id, bool printer) {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      const int out = up[1], in = down[0];
      const auto say = [out](char c) { (void)!::write(out, &c, 1); };
      int status = 1;
      try {
        if (!klv_test::BecomeStation(host)) ::_exit(4);
        klvdata::open_company(root / "co");
        // The fixture's settings, which opening the company reset.
        USERID = "ADM";
        INIPATH = root.string();
        GLO::ConfirmCancel = 0;
        GLO::LogUserActivity = 0;
        GLO::AudibleBeeps = 0;
        GENERIC = 0;
        JOBIDLEN = 6;
        COUNTRY = "";
        int printed = 0;
        klvap::Link("PrintAPChecks", [&printed, printer, say, in] {
          ++printed;
          if (printer) {
            say('h');  // the check is out; the clerk has not answered yet
            char go = 0;
            (void)!::read(in, &go, 1);
          }
          GLOBALRESPONSE = klv::ui::RequestCompleted;
        });
        WaitingDriver script;
        script.told = [say] { say('t'); };
        script.press("?PRINTCHECK").answer("&Yes", "print the check now?").answer("&1 Copy");
        if (printer) {
          script.press("?Continue").press("?Continue").answer("&Yes", "remember that 1046 is the|next available");
        } else {
          script.answer("&OK", "Check number 1045 has already been used on account 1000, so this check would print "
                               "it a second time.");
        }
        script.press("?CANCEL");
        APBATCH.clear();
        APB.BatchID = 3;
        if (APBATCH.get(APBATCH.KeyBatchID) != 0 || !read_invoice(id)) ::_exit(5);
        run_form(ChangeRecord);
        script.verify_done();
        say(static_cast<char>('0' + printed));
        status = ::testing::Test::HasFailure() ? 2 : 0;
        klvdata::close_company();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "station %s: %s\n", host.c_str(), e.what());
      }
      ::_exit(status);
    }
    ::close(up[1]);
    ::close(down[0]);
    return {pid, up[0], down[1]};
  }
  static char Next(const Station& s) {
    pollfd p{s.from, POLLIN, 0};
    if (::poll(&p, 1, 60000) != 1) return 0;
    char c = 0;
    return ::read(s.from, &c, 1) == 1 ? c : 0;
  }
  static void Go(const Station& s) {
    const char go = 'g';
    EXPECT_EQ(::write(s.to, &go, 1), 1);
  }
  static int End(Station& s) {
    int status = 0;
    EXPECT_EQ(::waitpid(s.pid, &status, 0), s.pid);
    ::close(s.from);
    ::close(s.to);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(InstantCheckStationsTest, TheSecondStationIsRefusedTheNumberTheFirstPrinted) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  GLM.NextCheckNo = 1045;  // both clerks were offered 1045
  ASSERT_EQ(GLMASTER.put(), 0);
  const auto first = hand_check_invoice("INV-A", "1045");
  const auto second = hand_check_invoice("INV-B", "1045");
  klvdata::close_company();

  Station a = Start("station-a", first, true);
  ASSERT_EQ(Next(a), 'h') << "the first station did not print";
  Station b = Start("station-b", second, false);
  EXPECT_EQ(Next(b), 't') << "the second station did not wait for the first";
  Go(a);
  EXPECT_EQ(Next(a), '1');
  EXPECT_EQ(End(a), 0);
  char said = 't';
  while (said == 't') said = Next(b);  // asked again while it waited
  EXPECT_EQ(said, '0') << "the second station printed";
  EXPECT_EQ(End(b), 0);

  klvdata::open_company(root / "co");
  // Each printed check of the account carries a number of its own.
  std::map<std::pair<std::string, std::string>, int> printed;
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  while (APINVB.next() == 0)
    if (APIB.ChecksPrinted > 0) ++printed[{clip(APIB.CheckingAccount), clip(APIB.CheckNo)}];
  EXPECT_EQ(printed, (std::map<std::pair<std::string, std::string>, int>{{{"1000", "1045"}, 1}}));
  ASSERT_TRUE(read_invoice(first));
  EXPECT_EQ(APIB.ChecksPrinted, 1);
  ASSERT_TRUE(read_invoice(second));
  EXPECT_EQ(APIB.ChecksPrinted, 0);
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  EXPECT_EQ(klv::rt::Dec(GLM.NextCheckNo).to_string(), "1046");
  posting_test::ExpectBooksAgree();
}

}  // namespace
}  // namespace invoices_InstantCheckStations_test
