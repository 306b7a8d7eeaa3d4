// Two stations (each a process with a host name of its own) printing the instant checks of
// two hand-check invoices that carry the same check number of one account: the first
// station's check is out and its clerk not yet at "Remember Check Number?" when the second
// presses "Print Check", waits at "Check Run in Progress", and, once the first went on, is
// refused with "Check Number Already Used". Counted against the stored invoices: one
// printed check per number of the account. On the database server too
// (klvap_invoices_processes).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "../posting/posting_fixture.hpp"
#include "instant_check_fixture.hpp"
#include "invoice_form_fixture.hpp"
#include "klvap/linked.hpp"
#include "support/held_station.hpp"
#include "support/own_station.hpp"

namespace invoices_InstantCheckStations_test {

namespace {

using namespace invtest;
using namespace instant_test;

// A station's driver: the word that another station holds the check numbers is answered
// "&Wait" and reported ('t'), when it speaks of that station's instant check and not of a
// check run ('r'); everything else goes by the script.
struct WaitingDriver : BoxDriver {
  std::function<void(bool)> told;
  int message(const klv::ui::MessageBox& box) override {
    if (box.title == "Check Run in Progress" || box.title == "Instant Check in Progress") {
      if (told)
        told(box.title == "Instant Check in Progress" && box.text.starts_with("An instant check is being printed") &&
             box.text.find("check run") == std::string::npos);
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

  // A station named `host` that opens the trade form on invoice `id` and presses "Print
  // Check": its check printing says 'h' and waits for the test's go when `printer`; it says
  // 't' when told of another station's instant check ('r' when that box speaks of a check
  // run), and, at its end, the number of checks it printed ('0' + n). It exits 0 when its
  // script ran whole.
  klv_test::HeldStation Start(const std::string& host, klv::rt::ULong id, bool printer) {
    return klv_test::StartHeldStation(host, [&](const klv_test::StationPipes& pipes) {
      klvdata::open_company(root / "co");
      Settings();
      int printed = 0;
      klvap::Link("PrintAPChecks", [&printed, printer, &pipes] {
        ++printed;
        if (printer) {
          pipes.Say('h');  // the check is out; the clerk has not answered yet
          pipes.WaitGo();
        }
        GLOBALRESPONSE = klv::ui::RequestCompleted;
      });
      WaitingDriver script;
      script.told = [&pipes](bool instant) { pipes.Say(instant ? 't' : 'r'); };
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
      if (APBATCH.get(APBATCH.KeyBatchID) != 0 || !read_invoice(id)) return 5;
      run_form(ChangeRecord);
      script.verify_done();
      pipes.Say(static_cast<char>('0' + printed));
      const int status = ::testing::Test::HasFailure() ? 2 : 0;
      klvdata::close_company();
      return status;
    });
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

  klv_test::HeldStation a = Start("station-a", first, true);
  ASSERT_EQ(a.Next(), 'h') << "the first station did not print";
  klv_test::HeldStation b = Start("station-b", second, false);
  EXPECT_EQ(b.Next(), 't') << "the second station did not wait for the first";
  a.Go();
  EXPECT_EQ(a.Next(), '1');
  EXPECT_EQ(a.End(), 0);
  char said = 't';
  while (said == 't') said = b.Next();  // asked again while it waited
  EXPECT_EQ(said, '0') << "the second station printed";
  EXPECT_EQ(b.End(), 0);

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
