// Lien waivers beside another station (processes with host names of their own): the bulk
// delete held at its question while another station signs a waiver it counted; a waiver
// from a previous payment chosen from a list read before another station made one for the
// same check; a print queue built while another station's designed-form sample runs, or
// after one was killed; an instant check's waiver while another station's instant check
// writes its own; two stations signed in as one user, each building and printing its own
// queue, one of them killed. Counted against the stored waiver rows, with the ledger's invariants
// after each. On the database server too (klvap_lien_writes).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/liens/LimitLienDelete.hpp"
#include "klvap/liens/PrintAPLienReleaseFM.hpp"
#include "klvap/liens/UpdateAPLien.hpp"
#include "klvap/liens/LookupAPLien.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "liens_fixture.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/previewer.hpp"
#include "support/held_box.hpp"
#include "support/held_station.hpp"
#include "support/orphans.hpp"
#include "support/own_station.hpp"

namespace lientest {
namespace {

using klv::rt::date;
using klv::ui::Window;

// The designed form the sample runs on; its run's first box (it finds no waiver queued for
// the user) begins with the form's name.
constexpr const char* kSampleForm = "Conditional Progress Waiver";

class LienStationsTest : public LienTest {
 protected:
  void TearDown() override {
    if (!company_is_open()) Reopen();
    posting_test::ExpectBooksAgree();
    LienTest::TearDown();
  }
  void Reopen() {
    open_company(root / "co");
    USERID = "ADM";
  }
  // The station `name`: it opens the company and runs `work`, which calls `hold` where it
  // is to wait for the test's go.
  klv_test::AnsweringStation Start(const std::string& name, const klv_test::AnsweringWork& work) {
    return klv_test::StartAnsweringStation(name, root, [this, work](const std::function<void()>& hold) {
      Reopen();
      std::string said = work(hold);
      close_company();
      return said;
    });
  }
  static void Mark(klv::rt::ULong id, int print) {
    ASSERT_TRUE(read(id));
    APLW.Print = static_cast<klv::rt::Byte>(print);
    ASSERT_EQ(APLIEN.put(), 0) << APLIEN.error();
  }
  // The designed form's sample, run as its callers run it.
  static void Sample() {
    klv::report::FRB::REPORTSEARCHPATH = "forms\\";
    klv::report::FRB::REPORTFILENAME = std::string(kSampleForm) + ".klf";
    klv::report::FRB::REPORTEDITACTION = 0;
    DECIMALVARIABLE = "777.77";
    klvap::PrintAPLienReleaseFM();
  }
  // The waivers queued for `user`, from the queue's rows.
  static std::vector<klv::rt::ULong> Queue(const std::string& user) {
    std::vector<klv::rt::ULong> ids;
    APLIENP.clear();
    EXPECT_EQ(APLIENP.set(), 0);
    while (APLIENP.next() == 0)
      if (clip(APLP.UserID) == user) ids.push_back(APLP.LienRecordID);
    return ids;
  }
  // The waivers on file, counted from the rows: all of them, and those of check `check`.
  static long Waivers(const std::string& check = {}) {
    long n = 0;
    APLIEN.clear();
    EXPECT_EQ(APLIEN.set(), 0);
    while (APLIEN.next() == 0)
      if (check.empty() || clip(APLW.CheckNumber) == check) ++n;
    return n;
  }
};

// The clerk is asked about 2 waivers of earlier runs, 1 of them signed; before the answer
// another station records the other one signed. Nothing is deleted and the clerk is told
// what changed; asked again, the clerk sees the new count and deletes both.
TEST_F(LienStationsTest, ABulkDeleteHeldAtItsQuestionDeletesNothingOnceAWaiverWasSignedMeanwhile) {
  waiver({.vendor = 1, .check = "0801", .signed_on = date(2, 10, 2026), .run = 0});
  const klv::rt::ULong unsigned_one = waiver({.vendor = 2, .check = "0802", .run = 0});
  waiver({.vendor = 1, .check = "1001", .run = 1});  // the latest run's: never among them
  close_company();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    klv_test::HeldAtBox script("Are you sure you want to delete lien waiver records", hold);
    script.expect_window("Delete Lien Waivers")
        .press("?Proceed")
        .answer("&Yes", "Are you sure you want to delete lien waiver records from previous check runs?|"
                        "2 waivers will be deleted, 1 of them signed.")
        .answer("OK", "The lien waivers to delete changed at another station since you were asked: you were asked "
                      "to delete 2 waivers, 1 of them signed, and there are now 2 waivers, 2 of them signed. Nothing "
                      "was deleted.|Delete again to delete them as they are now.")
        .then([](Window&) { EXPECT_EQ(Waivers(), 3); })
        .press("?Proceed")
        .answer("&Yes", "|2 waivers will be deleted, 2 of them signed.")
        .answer("OK", "The program has deleted 2 Lien Waivers.");
    klvap::LimitLienDelete();
    script.verify_done();
    return std::string("done");
  });
  a.WaitHeld();
  klv_test::AnsweringStation b = Start("STATION-B", [unsigned_one](const std::function<void()>& hold) {
    hold();
    if (!read(unsigned_one)) return std::string("not found");
    APLW.DateSigned = date(3, 1, 2026);
    return std::string(APLIEN.put() == 0 ? "signed" : "not signed");
  });
  b.WaitHeld();
  b.Go();
  EXPECT_EQ(b.End(), "signed");
  a.Go();
  EXPECT_EQ(a.End(), "done");
  Reopen();
  EXPECT_EQ(Waivers(), 1);
  EXPECT_EQ(Waivers("1001"), 1);
}

// A waiver open on its form here while station B deletes it (tagged, in the bulk delete):
// the form's OK is told in words and writes nothing; no waiver comes back and no queue row
// is left.
TEST_F(LienStationsTest, AWaiverDeletedAtAnotherStationWhileItsFormIsOpenIsNotWrittenBack) {
  const klv::rt::ULong id = waiver({.vendor = 1, .check = "0801", .run = 0});
  APLIENP.clear();
  APLP.LienRecordID = id;
  APLP.UserID = "ADM";
  ASSERT_EQ(APLIENP.add(), 0) << APLIENP.error();
  close_company();
  klv_test::AnsweringStation b = Start("STATION-B", [id](const std::function<void()>& hold) {
    hold();
    TAGQUE.free();
    ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id));
    BoxDriver script;
    script.expect_window("Delete Lien Waivers")
        .tick("?DeleteTagged")
        .press("?Proceed")
        .answer("&Yes")
        .answer("OK", "The program has deleted 1 Lien Waivers.");
    klvap::LimitLienDelete();
    script.verify_done();
    return std::string(read(id) ? "kept" : "deleted");
  });
  b.WaitHeld();
  Reopen();
  ASSERT_TRUE(read(id));
  BoxDriver script;
  script.expect_window("Changing a Lien Waiver")
      .type("?APLW:Amount", "750.00")
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.End(), "deleted");
      })
      .press("?OK")
      .answer("OK")
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPLien();
  script.verify_done();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes.front().title, "Record No Longer on File");
  EXPECT_EQ(script.boxes.front().text,
            "Another station posted or deleted this record while it was open here.|The changes to lien waiver 0801 "
            "of vendor 1 were not saved.|Open the list again to see what is on file now.");
  EXPECT_FALSE(read(id));
  EXPECT_EQ(Waivers(), 0);
  EXPECT_TRUE(Queue("ADM").empty());
  klv_test::expect_no_orphans("after the waiver's OK");
}

// Both stations list the previous payments (check 2001 without a waiver); station B makes
// the waiver of check 2001 while station A's list is open. A's choice of the same row makes
// no second waiver and says so; the check has one waiver.
TEST_F(LienStationsTest, AWaiverFromAPreviousPaymentIsNotMadeTwiceForOneCheck) {
  klv::rt::fix_clock(date(6, 15, 2026), 0);
  APINV.clear();
  API.InvoiceID = 1;
  API.VendorID = 1;
  API.InvoiceNo = "INV1";
  API.InvoiceDate = date(11, 10, 2025);
  API.JobID = "J100";
  API.Posted = 1;  // paid in full by check 2001 last year
  API.ApprovedAmount = std::string_view("500.00");
  API.Payments = std::string_view("500.00");
  API.PayStatusFlag = "P";
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
  APINVPMT.clear();
  APIP.VendorID = 1;
  APIP.InvoiceID = 1;
  APIP.PaidDate = date(12, 20, 2025);
  APIP.CheckNo = "2001";
  APIP.JobID = "J100";
  APIP.Posted = 1;
  APIP.AmountPaid = std::string_view("500.00");
  ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  close_company();
  const auto choose = [](const std::function<void()>& hold, const std::string& told) {
    klv::rt::fix_clock(date(6, 15, 2026), 0);
    BoxDriver script;
    script.expect_window("Create a Lien Waiver from a Previous Payment")
        .then([&](Window& w) {
          EXPECT_EQ(w.control("?PaymentList").row_count(), 1);
          hold();
        })
        .double_click("?PaymentList", 1);
    if (!told.empty())
      script.answer("OK", told).expect_window("Create a Lien Waiver from a Previous Payment").press("?Close");
    klvap::LookupAPLien();
    script.verify_done();
    return std::to_string(script.boxes.size());
  };
  klv_test::AnsweringStation a = Start("STATION-A", [&](const std::function<void()>& hold) {
    return choose(hold, "A lien waiver for check 2001 was made at another station since the list was read.|"
                        "No second waiver was made.");
  });
  a.WaitHeld();
  klv_test::AnsweringStation b = Start("STATION-B", [&](const std::function<void()>& hold) { return choose(hold, ""); });
  b.WaitHeld();
  b.Go();
  EXPECT_EQ(b.End(), "0");
  a.Go();
  EXPECT_EQ(a.End(), "1");
  Reopen();
  klv::rt::release_clock();
  EXPECT_EQ(Waivers("2001"), 1);
  EXPECT_EQ(Waivers(), 1);
}

// A designed form's sample runs at station S (the waiver marked for printing parked at 99,
// its sample waiver added) while station Q's clerk, another user, builds a print queue of
// another waiver. Q's queue holds only the waiver Q's clerk chose; S's end puts back what it
// parked and removes its sample.
TEST_F(LienStationsTest, AQueueBuiltBesideAnotherStationsSampleTakesOnlyItsOwnChoice) {
  const klv::rt::ULong marked = waiver({.vendor = 1, .check = "1001"});
  const klv::rt::ULong chosen = waiver({.vendor = 2, .check = "1002"});
  Mark(marked, 1);
  close_company();
  klv_test::AnsweringStation s = Start("STATION-S", [](const std::function<void()>& hold) {
    klv_test::HeldAtBox script(kSampleForm, hold);
    script.answer("&OK", "No records found!").answer("&OK", "Nothing to Preview.");
    Sample();
    script.verify_done();
    return std::string("done");
  });
  s.WaitHeld();
  klv_test::AnsweringStation q = Start("STATION-Q", [chosen](const std::function<void()>& hold) {
    hold();
    USERID = "CLK";
    TAGQUE.free();
    ToggleTag(TAGQUE, static_cast<klv::rt::Long>(chosen));
    return std::to_string(klvap::BuildLienPrintQueue(-1));
  });
  q.WaitHeld();
  q.Go();
  EXPECT_EQ(q.End(), "1");
  s.Go();
  EXPECT_EQ(s.End(), "done");
  Reopen();
  EXPECT_EQ(Queue("CLK"), std::vector<klv::rt::ULong>{chosen});
  ASSERT_TRUE(read(marked));
  EXPECT_EQ(APLW.Print, 1);
  ASSERT_TRUE(read(chosen));
  EXPECT_EQ(APLW.Print, 1);
  EXPECT_EQ(Waivers("999TEST"), 0);
  EXPECT_EQ(Waivers(), 2);
}

// The station running a sample is killed at the sample's preview: its sample waiver and the
// waiver it parked are left. The next queue built (at another station) removes the sample
// waiver and marks the parked waiver as it was; the queue holds what its clerk chose.
TEST_F(LienStationsTest, ASampleWhoseStationWasKilledIsSettledByTheNextQueue) {
  const klv::rt::ULong marked = waiver({.vendor = 1, .check = "1001"});
  Mark(marked, 1);
  close_company();
  const std::string host = klv_test::StationsOfTheirOwn() ? "STATION-S" : "";
  klv_test::HeldStation s = klv_test::StartHeldStation(host, [this](const klv_test::StationPipes& pipes) {
    Reopen();
    klv_test::HeldAtBox script(kSampleForm, [&pipes] {
      pipes.Say('h');
      pipes.WaitGo();
    });
    script.answer("&OK", "No records found!").answer("&OK", "Nothing to Preview.");
    Sample();
    return 0;
  });
  ASSERT_EQ(s.Next(), 'h') << "the sample did not run";
  ::kill(s.pid(), SIGKILL);
  EXPECT_EQ(s.End(), -1);
  Reopen();
  ASSERT_EQ(Waivers("999TEST"), 1) << "the killed sample left its waiver";
  ASSERT_TRUE(read(marked));
  EXPECT_EQ(APLW.Print, 99);
  USERID = "CLK";
  TAGQUE.free();
  EXPECT_EQ(klvap::BuildLienPrintQueue(-1), 0);
  EXPECT_EQ(Waivers("999TEST"), 0);
  EXPECT_EQ(Waivers(), 1);
  ASSERT_TRUE(read(marked));
  EXPECT_EQ(APLW.Print, 0);  // not chosen by this queue: unmarked as any other
}

// The words of the PDF file at `path`, as its text reads.
std::string PdfText(const std::string& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

// Stations A and B are both signed in as ADM. A builds its queue of the waiver to Ace
// Concrete and is held before it prints; B builds its queue of the waiver to Bay Drywall
// and prints it. A's row stays on file beside B's, and each station's print (the designed
// form, to a PDF) holds its own waiver only. Then A is killed before it prints: its row is
// left, and the next queue built at another station settles it.
TEST_F(LienStationsTest, TwoStationsOfOneUserKeepTheirOwnQueuesAndAKilledOnesIsSettled) {
  const klv::rt::ULong ace = waiver({.vendor = 1, .check = "1001"});
  const klv::rt::ULong bay = waiver({.vendor = 2, .check = "1002"});
  close_company();
  // A station's queue of `id` built, then (after `hold`) its print: the payees printed.
  const auto queue_and_print = [](klv::rt::ULong id, const std::function<void()>& hold) {
    TAGQUE.free();
    ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id));
    const long queued = klvap::BuildLienPrintQueue(-1);
    hold();
    klv::report::FRB::REPORTSEARCHPATH = "forms\\";
    klv::report::FRB::REPORTFILENAME = std::string(kSampleForm) + ".klf";
    klv::report::FRB::REPORTEDITACTION = 0;
    DECIMALVARIABLE = "0";
    BoxDriver ui;
    ui.press("?Preview:Button1").press("?OK").press(klv::report::preview_equates::EXIT);
    klvap::PrintAPLienReleaseFM();
    ui.verify_done();
    const std::string text = PdfText(PDFFILENAME.clipped());
    std::string said = std::to_string(queued);
    for (const char* payee : {"Ace Concrete", "Bay Drywall"})
      if (text.find(payee) != std::string::npos) said += std::string(" ") + payee;
    return said;
  };
  klv_test::AnsweringStation a = Start("STATION-A", [&](const std::function<void()>& hold) {
    return queue_and_print(ace, hold);
  });
  a.WaitHeld();
  klv_test::AnsweringStation b = Start("STATION-B", [&](const std::function<void()>& hold) {
    return queue_and_print(bay, hold);
  });
  b.WaitHeld();
  b.Go();
  EXPECT_EQ(b.End(), "1 Bay Drywall");
  Reopen();
  EXPECT_EQ(Queue("ADM"), (std::vector<klv::rt::ULong>{ace, bay}));  // both rows, from the file
  close_company();
  a.Go();
  EXPECT_EQ(a.End(), "1 Ace Concrete");

  // A again, killed where it is held: its row is left; B's next queue settles it.
  const std::string host = klv_test::StationsOfTheirOwn() ? "STATION-A" : "";
  klv_test::HeldStation killed = klv_test::StartHeldStation(host, [&](const klv_test::StationPipes& pipes) {
    Reopen();
    queue_and_print(ace, [&pipes] {
      pipes.Say('h');
      pipes.WaitGo();
    });
    return 0;
  });
  ASSERT_EQ(killed.Next(), 'h') << "the queue was not built";
  ::kill(killed.pid(), SIGKILL);
  EXPECT_EQ(killed.End(), -1);
  Reopen();
  // The rows of A's and B's ended programs went with the killed station's queue.
  ASSERT_EQ(Queue("ADM"), std::vector<klv::rt::ULong>{ace}) << "the killed station left its row";
  close_company();
  klv_test::AnsweringStation next = Start("STATION-B", [&](const std::function<void()>& hold) {
    return queue_and_print(bay, hold);
  });
  next.WaitHeld();
  next.Go();
  EXPECT_EQ(next.End(), "1 Bay Drywall");
  Reopen();
  EXPECT_EQ(Queue("ADM"), std::vector<klv::rt::ULong>{bay});
}

// Station A's instant check has written its waiver (check 1045, the current run's) and its
// clerk is at "Print Lien Waiver?" when station B's instant check (check 1046) writes its
// own. The waiver of the run before both goes to the earlier runs; A's stays the current
// run's, beside B's, for A's clerk to print.
TEST_F(LienStationsTest, AnInstantCheckAtAnotherStationLeavesTheWaiverThisStationIsPrinting) {
  const klv::rt::ULong earlier = waiver({.vendor = 1, .check = "0900", .run = 1});
  close_company();
  const auto instant_check = [](const char* check, const std::function<void()>& hold) {
    klv_test::HeldAtBox script("Do you wish to print a lien waiver at this time?", hold);
    script.answer("&No", "Do you wish to print a lien waiver at this time?");
    APINVB.clear();
    APIB.VendorID = 1;
    APIB.CheckNo = check;
    APIB.ApprovedAmount = std::string_view("250.00");
    APIB.PaidDate = date(6, 5, 2026);
    APIB.JobID = "J100";
    klvap::instant_check::RequestLienWaiver(0);
    script.verify_done();
    return std::string("done");
  };
  klv_test::AnsweringStation a =
      Start("STATION-A", [&](const std::function<void()>& hold) { return instant_check("1045", hold); });
  a.WaitHeld();
  klv_test::AnsweringStation b = Start("STATION-B", [&](const std::function<void()>& hold) {
    hold();
    return instant_check("1046", [] {});
  });
  b.WaitHeld();
  b.Go();
  EXPECT_EQ(b.End(), "done");
  a.Go();
  EXPECT_EQ(a.End(), "done");
  Reopen();
  ASSERT_TRUE(read(earlier));
  EXPECT_EQ(APLW.CurrentRun, 0);
  for (const char* check : {"1045", "1046"}) {
    APLIEN.clear();
    APLW.CheckNumber = check;
    ASSERT_EQ(APLIEN.get(APLIEN.KeyCheck), 0) << check;
    EXPECT_EQ(APLW.CurrentRun, 1) << check;
  }
  EXPECT_EQ(Waivers(), 3);
}

}  // namespace
}  // namespace lientest
