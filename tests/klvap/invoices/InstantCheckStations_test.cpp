// Two stations (each a process with a host name of its own) printing the instant checks of
// two hand-check invoices that carry the same check number of one account: the first
// station's check is out and its clerk not yet at "Remember Check Number?" when the second
// presses "Print Check", waits at "Check Run in Progress", and, once the first went on, is
// refused with "Check Number Already Used". Counted against the stored invoices: one
// printed check per number of the account. A station killed with its check out (the
// invoice saved with the number, "Remember Check Number?" not reached) leaves no used number
// offered next, and the check window tells of it; a hand check typed at another station
// with the number of an instant check waiting unposted is warned of. A new invoice's check
// printed after another station deleted its batch saves nothing and prints nothing. On the
// database server too (klvap_invoices_processes).
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>
#include <utility>

#include "../posting/posting_fixture.hpp"
#include "instant_check_fixture.hpp"
#include "invoice_form_fixture.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/linked.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/write_locks.hpp"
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
      APPDATAFOLDER = (root / "appdata").string();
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

  // The payments of the stored invoices and posted payments carrying `check` on account 1000.
  static int payments_numbered(const std::string& check) {
    int n = 0;
    APINVPMB.clear();
    if (APINVPMB.set() == 0)
      while (APINVPMB.next() == 0) n += clip(APIPB.CheckNo) == check && clip(APIPB.CheckingAccount) == "1000";
    APINVPMT.clear();
    if (APINVPMT.set() == 0)
      while (APINVPMT.next() == 0) n += clip(APIP.CheckNo) == check && clip(APIP.CheckingAccount) == "1000";
    return n;
  }
  static std::string next_check_number() {
    GLMASTER.clear();
    GLM.Account = "1000";
    EXPECT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
    return klv::rt::Dec(GLM.NextCheckNo).to_string();
  }
  static void set_next_check_number(int n) {
    GLMASTER.clear();
    GLM.Account = "1000";
    ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
    GLM.NextCheckNo = n;
    ASSERT_EQ(GLMASTER.put(), 0);
  }
  // Station A prints invoice `id`'s check to the end, or is killed with it out.
  void PrintAtStationA(klv::rt::ULong id, bool killed) {
    klvdata::close_company();
    klv_test::HeldStation a = Start("station-a", id, true);
    ASSERT_EQ(a.Next(), 'h') << "the station did not print";
    if (killed) {
      ::kill(a.pid(), SIGKILL);
      EXPECT_EQ(a.End(), -1);
    } else {
      a.Go();
      EXPECT_EQ(a.Next(), '1');
      EXPECT_EQ(a.End(), 0);
    }
    klvdata::open_company(root / "co");
    Settings();
    APPDATAFOLDER = (root / "appdata").string();
  }
};

// Killed after its invoice was saved with check 1045 and before "Remember Check Number?":
// the account's next number stays 1045, but neither the number offered next nor the check
// window's first number is 1045, and the check window tells that check 1045 may have
// printed.
TEST_F(InstantCheckStationsTest, AStationKilledWithItsCheckOutLeavesItsNumberOfferedNoMore) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  set_next_check_number(1045);
  edit_systems([](SYSTEMS_Record& s) { s.CheckingAccount = "1000"; });
  const auto first = hand_check_invoice("INV-A", "1045");
  PrintAtStationA(first, true);
  ASSERT_TRUE(read_invoice(first));
  EXPECT_EQ(clip(APIB.CheckNo), "1045");
  EXPECT_EQ(APIB.ChecksPrinted, 1);
  EXPECT_EQ(next_check_number(), "1045");
  EXPECT_EQ(payments_numbered("1045"), 1);
  {
    BoxDriver script;
    script.answer("&Yes", "check number for account 1000, which is |check number 1046?");
    APINVB.clear();
    APIB.CheckingAccount = "1000";
    EXPECT_TRUE(klvap::instant_check::AssignNextCheckNumber());
    EXPECT_EQ(clip(APIB.CheckNo), "1046");
    script.verify_done();
  }
  BoxDriver script;
  script
      .answer("&OK",
              "The last instant check for account 1000 (invoice INV-A) ended before it was finished; its invoice was "
              "saved with the check number.|This number may have printed:|Check 1045||Void or destroy any check "
              "printed with it before printing the invoice's check again.")
      .then([](klv::ui::Window& w) { EXPECT_EQ(clip(w.control("?FirstCheck").shown()), "1046"); })
      .press("?Cancel");
  klvap::CheckOptions();
  script.verify_done();
  EXPECT_EQ(payments_numbered("1045"), 1);
  posting_test::ExpectBooksAgree();
}

// Station A's instant check 1045 printed and waits unposted in batch 3; a hand check of
// batch 4 typed with 1045 is warned of, the warning naming that check, and No takes the
// number back: one payment carries 1045.
TEST_F(InstantCheckStationsTest, AHandCheckTypedWithAnUnpostedInstantChecksNumberIsWarnedOf) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  set_next_check_number(1045);
  const auto first = hand_check_invoice("INV-A", "1045");
  const auto second = hand_check_invoice("INV-B", "");
  APIB.BatchNo = "4";
  ASSERT_EQ(APINVB.put(), 0);
  APBATCH.clear();
  APB.BatchID = 4;
  APB.SortID = 4;
  APB.UserID = "ADM";
  APB.CheckingAccount = "1000";
  ASSERT_EQ(APBATCH.add(), 0);
  PrintAtStationA(first, false);
  ASSERT_EQ(payments_numbered("1045"), 1);
  BoxDriver script;
  script.type("?APIB:CHECKNO", "1045")
      .answer("&No",
              "Check number 1045 has already been used on account 1000: the instant check of invoice INV-A of vendor "
              "7 (Acme Supply) in batch 3, not posted yet.|Are you sure you want to use this check number?")
      .then([](klv::ui::Window&) { EXPECT_EQ(clip(APIB.CheckNo), ""); })
      .press("?CANCEL");
  APBATCH.clear();
  APB.BatchID = 4;
  ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  ASSERT_TRUE(read_invoice(second));
  run_form(ChangeRecord);
  script.verify_done();
  EXPECT_EQ(script.boxes.front().title, "Duplicate Check Number Warning");
  EXPECT_EQ(payments_numbered("1045"), 1);
  posting_test::ExpectBooksAgree();
}

// A new hand-check invoice of batch 3 whose "Print Check" is pressed after station B deleted
// the batch: the save reads the batch again and refuses in the invoice form's words; no
// invoice, line or payment is on file, no copy printed and the account's next number is
// still the one the clerk typed.
TEST_F(InstantCheckStationsTest, ACheckIsNotPrintedForAnInvoiceOfABatchDeletedWhileItsFormWasOpen) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  set_next_check_number(1045);
  edit_systems([](SYSTEMS_Record& s) { s.CheckingAccount = "1000"; });
  klvdata::close_company();
  klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this](const klv_test::StationPipes& pipes) {
    klvdata::open_company(root / "co");
    pipes.Say('r');
    pipes.WaitGo();
    // As the batch browse deletes it: in a transaction under the batch's lock.
    klv::db::Transaction tx;
    int status = tx.begin_all(10) != 0 ? 2 : klvmisc::HoldInvoiceBatchLock(3) != 0 ? 3 : 0;
    if (status == 0) {
      APBATCH.clear();
      APB.BatchID = 3;
      status = APBATCH.get(APBATCH.KeyBatchID) != 0 ? 4 : APBATCH.remove() != 0 ? 5 : tx.commit() != 0 ? 6 : 0;
    }
    pipes.Say('d');
    klvdata::close_company();
    return status;
  });
  klvdata::open_company(root / "co");
  Settings();
  APPDATAFOLDER = (root / "appdata").string();
  ASSERT_EQ(b.Next(), 'r');
  StandIns stand_ins;
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "N-GONE")
      .choose("?APIB:PREPAID", "Paid by Handcheck / Debit Card")
      .type("?APIB:CHECKNO", "1045")
      .then([&](klv::ui::Window&) {
        add_line(APIB.InvoiceID, {"500.00"});
        klvap::invoices::MOD::RecalcPending = 1;  // as the line form leaves it
        b.Go();
        ASSERT_EQ(b.Next(), 'd') << "station B did not delete the batch";
        ASSERT_EQ(b.End(), 0);
      })
      .focus("?APIB:DESCRIPTION")
      .press("?PRINTCHECK")
      .answer("&Yes", "print the check now?")
      .answer("&1 Copy")
      .answer("&OK",
              "Batch 3 is no longer on file: it was posted or deleted at another station.|The invoice was not saved.")
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
  EXPECT_TRUE(stand_ins.prints.empty());
  EXPECT_EQ(posting_test::RawRowCount("APBATCH"), 0);
  EXPECT_EQ(posting_test::RawRowCount("APINVB"), 0);
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 0);
  EXPECT_EQ(posting_test::RawRowCount("APINVPMB"), 0);
  EXPECT_EQ(payments_numbered("1045"), 0);
  EXPECT_EQ(next_check_number(), "1045");
  EXPECT_TRUE(audit_lines().empty());
  posting_test::ExpectBooksAgree();
}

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
