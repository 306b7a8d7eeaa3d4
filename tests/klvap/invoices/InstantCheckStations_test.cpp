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

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "../posting/posting_fixture.hpp"
#include "instant_check_fixture.hpp"
#include "invoice_form_fixture.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "support/company_fixture.hpp"
#include "support/own_connection.hpp"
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

  // A hand-check invoice without a check number in a batch 4 of its own.
  static klv::rt::ULong hand_check_invoice_of_batch_4(const std::string& number) {
    const auto id = hand_check_invoice(number, "");
    APIB.BatchNo = "4";
    EXPECT_EQ(APINVB.put(), 0);
    APBATCH.clear();
    APB.BatchID = 4;
    APB.SortID = 4;
    APB.UserID = "ADM";
    APB.CheckingAccount = "1000";
    EXPECT_EQ(APBATCH.add(), 0);
    return id;
  }

  // A station named `host` that opens the trade form on invoice `id` and presses "Print
  // Check": its check printing says 'h' and waits for the test's go when `printer`; it says
  // 't' when told of another station's instant check ('r' when that box speaks of a check
  // run), and, at its end, the number of checks it printed ('0' + n). It exits 0 when its
  // script ran whole.
  klv_test::HeldStation Start(const std::string& host, klv::rt::ULong id, bool printer,
                              const std::string& check = "1045") {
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
        const std::string next = std::to_string(std::stoi(check) + 1);
        script.press("?Continue").press("?Continue").answer("&Yes", "remember that " + next + " is the|next available");
      } else {
        script.answer("&OK", "Check number " + check +
                                 " has already been used on account 1000, so this check would print it a second time.");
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
  // The company's checking account 1000, whose next check number is 1045.
  void checks_from_1045() {
    set_next_check_number(1045);
    edit_systems([](SYSTEMS_Record& s) { s.CheckingAccount = "1000"; });
  }
  // Station `host` prints invoice `id`'s check `check` to the end, or is killed with it out.
  void PrintAtStationA(klv::rt::ULong id, bool killed, const std::string& host = "station-a",
                       const std::string& check = "1045") {
    klvdata::close_company();
    klv_test::HeldStation a = Start(host, id, true, check);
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
  // Station `host` holding, in a transaction of its own, what `hold` takes (a lock, a row)
  // from its 'l' to the test's go; then it rolls back and exits 0.
  klv_test::HeldStation StartHolder(const std::string& host, const std::function<int()>& hold) {
    return klv_test::StartHeldStation(host, [&](const klv_test::StationPipes& pipes) {
      klvdata::open_company(root / "co");
      Settings();
      klv::db::Transaction tx;
      const int status = tx.begin_all(10) != 0 ? 2 : hold();
      pipes.Say('l');
      pipes.WaitGo();
      tx.rollback();
      klvdata::close_company();
      return status;
    });
  }
  // The station's next word past its words of waiting for another station's check ('t', 'r').
  static char NextPastWaits(const klv_test::HeldStation& station) {
    char said = station.Next();
    while (said == 't' || said == 'r') said = station.Next();
    return said;
  }
  // After the stations: one payment carries 1045; instant check invoice `first` printed
  // `printed` times; hand check invoice `second` carries check `check`; the books agree.
  static void ExpectChecksAfter(klv::rt::ULong first, int printed, klv::rt::ULong second, const std::string& check) {
    EXPECT_EQ(payments_numbered("1045"), 1);
    ASSERT_TRUE(read_invoice(first));
    EXPECT_EQ(APIB.ChecksPrinted, printed);
    ASSERT_TRUE(read_invoice(second));
    EXPECT_EQ(clip(APIB.CheckNo), check);
    posting_test::ExpectBooksAgree();
  }
  // Waits until the check run lock is held (an instant check has begun at a station).
  static bool CheckRunLockTaken() {
    const std::string lock = "check run " + clip(COMPANYID);
    for (int i = 0; i < 3000 && !klv::db::process_lock_held(lock); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return klv::db::process_lock_held(lock);
  }
};

// Killed after its invoice was saved with check 1045 and before "Remember Check Number?":
// the account's next number stays 1045, but neither the number offered next nor the check
// window's first number is 1045, and the check window tells that check 1045 may have
// printed.
TEST_F(InstantCheckStationsTest, AStationKilledWithItsCheckOutLeavesItsNumberOfferedNoMore) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  checks_from_1045();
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

// Station W opens the check window (first check 1045) and its clerk picks vendors; the
// number offered here as the account's next passes over the number the window will take
// (before: 1045 was offered, which the window's run then printed as well), and is 1045 again
// once the window closed without printing.
TEST_F(InstantCheckStationsTest, TheNumberOfferedBesideAnOpenCheckWindowIsNotTheOneTheWindowTakes) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  checks_from_1045();
  klvdata::close_company();
  klv_test::HeldStation window = klv_test::StartHeldStation("station-w", [&](const klv_test::StationPipes& pipes) {
    klvdata::open_company(root / "co");
    Settings();
    APPDATAFOLDER = (root / "appdata").string();
    BoxDriver script;
    std::string first;
    script
        .then([&](klv::ui::Window& w) {
          first = clip(w.control("?FirstCheck").shown());
          pipes.Say('o');  // the window shows its first number
          pipes.WaitGo();
        })
        .press("?Cancel");
    klvap::CheckOptions();
    script.verify_done();
    klvdata::close_company();
    return first == "1045" ? 0 : 3;
  });
  ASSERT_EQ(window.Next(), 'o') << "the window did not open";
  klvdata::open_company(root / "co");
  Settings();
  const auto offered = [] {
    BoxDriver script;
    script.answer("&No");
    APINVB.clear();
    APIB.CheckingAccount = "1000";
    EXPECT_FALSE(klvap::instant_check::AssignNextCheckNumber());
    script.verify_done();
    const std::string& text = script.messages().back().text;
    return text.substr(text.rfind(' ') + 1);
  };
  EXPECT_EQ(offered(), "1046?") << "the number the open window takes was offered";
  window.Go();
  EXPECT_EQ(window.End(), 0);
  EXPECT_EQ(offered(), "1045?") << "the closed window's number stays held";
}

// The box of a check whose program ended says what the rows hold: its invoice on file
// without the check number (the save of the number never committed), or no invoice at all
// (a new invoice's save never committed).
TEST_F(InstantCheckStationsTest, AnUnfinishedInstantChecksBoxSaysWhatIsOnFile) {
  checks_from_1045();
  const auto unnumbered = hand_check_invoice("INV-A", "");
  const std::string tail = "|This number may have printed:|Check 1045||Void or destroy any check printed with it before "
                           "printing the invoice's check again.";
  const std::pair<klv::rt::ULong, std::string> cases[] = {
      {unnumbered, "; its invoice is on file without the check number, so its check was not saved."},
      {unnumbered + 100, ", and its invoice is not on file: neither the invoice nor its check was saved."},
  };
  for (const auto& [invoice, words] : cases) {
    SCOPED_TRACE(words);
    klvap::WriteInstantCheckNote(invoice, "INV-A", "1000", "1045");  // as a program that ended leaves it
    BoxDriver script;
    script.answer("&OK", "The last instant check for account 1000 (invoice INV-A) ended before it was finished" + words +
                             tail)
        .press("?Cancel");
    klvap::CheckOptions();
    script.verify_done();
  }
  EXPECT_EQ(payments_numbered("1045"), 0);
}

// Station A's instant check 1045 printed and waits unposted in batch 3; a hand check of
// batch 4 typed with 1045 is warned of, the warning naming that check, and No takes the
// number back: one payment carries 1045.
TEST_F(InstantCheckStationsTest, AHandCheckTypedWithAnUnpostedInstantChecksNumberIsWarnedOf) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  set_next_check_number(1045);
  const auto first = hand_check_invoice("INV-A", "1045");
  const auto second = hand_check_invoice_of_batch_4("INV-B");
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
  checks_from_1045();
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

// Station A killed with check 1045 out, then the same clerk's next instant check (check
// 1046 at station B) printed to its end: the check window still tells that check 1045 may
// have printed, and tells it once.
TEST_F(InstantCheckStationsTest, AKilledStationsCheckIsToldAfterTheSameClerksNextCheckPrinted) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  checks_from_1045();
  const auto first = hand_check_invoice("INV-A", "1045");
  const auto second = hand_check_invoice("INV-B", "1046");
  PrintAtStationA(first, true);
  PrintAtStationA(second, false, "station-b", "1046");
  EXPECT_EQ(payments_numbered("1045"), 1);
  EXPECT_EQ(payments_numbered("1046"), 1);
  EXPECT_EQ(next_check_number(), "1047");
  BoxDriver script;
  script
      .answer("&OK",
              "The last instant check for account 1000 (invoice INV-A) ended before it was finished; its invoice was "
              "saved with the check number.|This number may have printed:|Check 1045||Void or destroy any check "
              "printed with it before printing the invoice's check again.")
      .press("?Cancel");
  klvap::CheckOptions();
  script.verify_done();
  EXPECT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes.front().title, "Unfinished Instant Check");
  BoxDriver again;  // told: no word the next time
  again.press("?Cancel");
  klvap::CheckOptions();
  again.verify_done();
  EXPECT_TRUE(again.boxes.empty());
  posting_test::ExpectBooksAgree();
}

// Station A's instant check took check 1045 and is held in its save (station C holds batch
// 3's lock): here the number offered is 1046, and 1045 typed on a hand check is warned of,
// naming that check. A then prints 1045, the hand check is saved with 1046: one payment each.
TEST_F(InstantCheckStationsTest, TheNumberAnInstantCheckTookIsNotOfferedAndIsWarnedOfBeforeItsSave) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  if (klv_test::test_server().empty())
    GTEST_SKIP() << "a company file's save waits for the write lock before the check takes its number";
  checks_from_1045();
  const auto first = hand_check_invoice("INV-A", "1045");
  const auto second = hand_check_invoice("INV-B", "");
  klvdata::close_company();
  klv_test::HeldStation c = StartHolder("station-c", [] { return klvmisc::HoldInvoiceBatchLock(3); });
  ASSERT_EQ(c.Next(), 'l');
  klv_test::HeldStation a = Start("station-a", first, true);
  klvdata::open_company(root / "co");
  Settings();
  APPDATAFOLDER = (root / "appdata").string();
  ASSERT_TRUE(CheckRunLockTaken()) << "station A did not begin its check";
  // Its note is written once its number is tested, before its save.
  const auto noted = [this] {
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "appdata", ec))
      if (e.path().filename().string().starts_with("Unfinished instant check")) return true;
    return false;
  };
  for (int i = 0; i < 3000 && !noted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(noted()) << "station A did not take its number";
  BoxDriver script;
  script.type("?APIB:CHECKNO", "1045")
      .answer("&No",
              "Check number 1045 has already been used on account 1000: an instant check printing at station-a.|Are "
              "you sure you want to use this check number?")
      .press("?CALLLOOKUP:CHECKNO")
      .answer("&Yes", "Do you wish to assign the next available |check number for account 1000, which is |check "
                      "number 1046?")
      .then([&](klv::ui::Window&) {
        c.Go();
        EXPECT_EQ(c.End(), 0);
        ASSERT_EQ(NextPastWaits(a), 'h') << "station A did not print";
        a.Go();
        EXPECT_EQ(a.Next(), '1');
        EXPECT_EQ(a.End(), 0);
      })
      .press("?OK");
  ASSERT_TRUE(read_invoice(second));
  run_form(ChangeRecord);
  script.verify_done();
  EXPECT_EQ(payments_numbered("1046"), 1);
  ExpectChecksAfter(first, 1, second, "1046");
}

// A hand check of 1045 saved at station B (batch 4), held in its save just after its look
// (station C holds its invoice's row), while station A's instant check of 1045 (batch 3)
// begins: A waits for that save and is refused; one payment carries 1045, and A's invoice
// printed nothing.
TEST_F(InstantCheckStationsTest, AnInstantCheckBesideAHandChecksSaveOfItsNumberSeesThatSave) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  if (klv_test::test_server().empty())
    GTEST_SKIP() << "a company file's save holds its write lock: no station is held inside it";
  checks_from_1045();
  const auto first = hand_check_invoice("INV-A", "1045");
  const auto second = hand_check_invoice_of_batch_4("INV-B");
  klvdata::close_company();
  // The row as a clerk's open change holds it (FOR UPDATE): nothing else of the file waits.
  klv_test::HeldStation c = klv_test::StartHeldStation("station-c", [&](const klv_test::StationPipes& pipes) {
    klvdata::open_company(root / "co");
    const std::unique_ptr<klv::db::Connection> own = klv_test::OwnConnection();
    if (!own) return 2;
    own->begin(10000);
    klv::db::Statement& row = own->prepare("SELECT \"InvoiceID\" FROM \"APINVB\" WHERE \"InvoiceID\" = ?1 FOR UPDATE");
    row.bind_int(1, static_cast<std::int64_t>(second));
    const bool held = row.step();
    row.reset();
    pipes.Say('l');
    pipes.WaitGo();
    own->rollback();
    klvdata::close_company();
    return held ? 0 : 3;
  });
  ASSERT_EQ(c.Next(), 'l');
  klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [&](const klv_test::StationPipes& pipes) {
    klvdata::open_company(root / "co");
    Settings();
    BoxDriver script;
    script.type("?APIB:CHECKNO", "1045").then([&pipes](klv::ui::Window&) { pipes.Say('s'); }).press("?OK");
    APBATCH.clear();
    APB.BatchID = 4;
    if (APBATCH.get(APBATCH.KeyBatchID) != 0 || !read_invoice(second)) return 5;
    const int response = run_form(ChangeRecord);
    script.verify_done();
    pipes.Say('d');
    const int status = ::testing::Test::HasFailure() ? 2 : response == RequestCompleted ? 0 : 3;
    klvdata::close_company();
    return status;
  });
  ASSERT_EQ(b.Next(), 's');
  EXPECT_EQ(b.Next(500), 0) << "station B's save was not held";
  klv_test::HeldStation a = Start("station-a", first, false);
  klvdata::open_company(root / "co");
  Settings();
  ASSERT_TRUE(CheckRunLockTaken()) << "station A did not begin its check";
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  c.Go();
  EXPECT_EQ(c.End(), 0);
  EXPECT_EQ(b.Next(), 'd');
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(NextPastWaits(a), '0') << "station A printed";
  EXPECT_EQ(a.End(), 0);
  ExpectChecksAfter(first, 0, second, "1045");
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
