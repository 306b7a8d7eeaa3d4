// The postings of voids beside other stations (processes with host names of their own): an
// invoice void whose unposted copy goes into a batch that another station deletes at the
// same time; an invoice void posting held at its question while another station voids or
// changes the invoice; a check void posting held at its question while another station
// records a second check void; and a void posting whose copies wait for a batch another
// station holds; and a posting asked for while a void posting is held at its question.
// Counted against the stored rows, with the ledger's invariants after each.
// On the database server too (klvap_posting_processes).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"
#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "klvap/posting/PostingGuard.hpp"
#include "klvdata/files/APVOID.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "support/held_box.hpp"
#include "support/held_station.hpp"
#include "support/server_cut.hpp"

namespace {

using namespace posting_test;

class VoidStationsTest : public ::testing::Test {
 protected:
  // Batch 1's invoices 1 to 4 posted; check 1001 pays invoices 1 and 2 ($1,180.00), check
  // 1002 pays $900.00 of invoice 3, both posted; batch 5, which receives unposted copies,
  // holds invoice 50.
  void SetUp() override {
    char tmpl[] = "/tmp/klvvoidstationsXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    company = COMPANYID.clipped();
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.CurrentFiscalPeriod = 12;
    ASSERT_EQ(SYSTEMS.put(), 0);
    AddBatch(1);
    AddInvoice(1, {.id = 1, .vendor = 100, .lines = {{.amount = 100000}}});
    AddInvoice(1, {.id = 2, .vendor = 100, .lines = {{.amount = 20000}}});
    AddInvoice(1, {.id = 3, .vendor = 200, .lines = {{.amount = 100000}}});
  AddInvoice(1, {.id = 4, .vendor = 300, .lines = {{.amount = 30000}}});
    ASSERT_EQ(Post({1}), 99);
    ASSERT_EQ(klv::db::logout_all(5), 0);
    PrintedPayment(1, "1001", 98000, 2000);
    PrintedPayment(2, "1001", 20000);
    PrintedPayment(3, "1002", 90000);
    ASSERT_EQ(PostChecks(), 99);
    AddBatch(5);
    AddInvoice(5, {.id = 50, .vendor = 100, .lines = {{.amount = 1000}}});
    close_company();
  }
  void TearDown() override {
    if (!company_is_open()) Reopen();
    ExpectBooksAgree();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Reopen() {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
  }
  // A station named `name` that opens the company and runs `work`.
  klv_test::AnsweringStation Start(const std::string& name,
                                   std::function<std::string(const std::function<void()>&)> work) {
    return klv_test::StartAnsweringStation(name, root, [this, work](const std::function<void()>& hold) {
      Reopen();
      COMPANYID = company;
      std::string said = work(hold);
      close_company();
      return said;
    });
  }
  // Records the void of check `check` (method "V"), which paid `invoice`, as the void form
  // leaves it.
  static void RecordCheckVoid(klv::rt::Long invoice, const char* check, Cents net) {
    APINVPMT.clear();
    APIP.InvoiceID = invoice;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyInvoiceID), 0);
    APVOID.clear();
    APVD.VendorID = APIP.VendorID;
    APVD.CheckNumber = check;
    APVD.CheckDate = APIP.PaidDate;
    APVD.NetAmount.set_units(net);
    APVD.VoidMethod = "V";
    APVD.FiscalPeriod = 12;
    APVD.CheckingAccount = "1000";
    APVD.VoidReason = "Lost in the mail";
    APVD.APIPID = static_cast<klv::rt::ULong>(APIP.RecordID);
    APVD.GLTID = APIP.GLTID;
    ASSERT_EQ(APVOID.add(), 0);
  }
  // Station B posts the void of invoice 4 ("INV-4", $300.00) and is held at its question
  // while station A runs `meanwhile`; B answers Post and is told `told`. Answers B's
  // POSTTYPE afterwards (0: nothing posted).
  std::string VoidHeldAtItsQuestion(const std::function<std::string()>& meanwhile, const std::string& told) {
    klv_test::AnsweringStation b = Start("STATION-B", [told](const std::function<void()>& hold) {
      klv_test::HeldAtBox script("Void 1 invoice (INV-4), total $300.00?", hold);
      script.answer("&Post", "Void 1 invoice (INV-4), total $300.00?").answer("&OK", told);
      TAGQUE.free();
      ToggleTag(TAGQUE, 4);
      GLTRANSDESC = "Billed twice";
      DECIMALVARIABLE = 0;
      POSTTYPE = 14;
      klvmisc::POSTINGCONTROL();
      script.verify_done();
      return std::to_string(POSTTYPE);
    });
    b.WaitHeld();
    klv_test::AnsweringStation a = Start("STATION-A", [meanwhile](const std::function<void()>& hold) {
      hold();
      return meanwhile();
    });
    a.WaitHeld();
    a.Go();
    EXPECT_EQ(a.End(), "done");
    b.Go();
    return b.End();
  }
  // The posted invoices voided (their reversals' Voided names them), read from the rows.
  static long VoidedInvoices() {
    long n = 0;
    APINV.clear();
    EXPECT_EQ(APINV.set(APINV.KeyInvoiceID), 0);
    while (APINV.next() == 0) n += API.Voided != 0 && API.ApprovedAmount.units() > 0;
    return n;
  }

  // The unposted invoices and the batches they stand in: "50:5".
  static std::string Unposted() {
    std::string out;
    APINVB.clear();
    EXPECT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
    while (APINVB.next() == 0)
      out += (out.empty() ? "" : " ") + std::to_string(APIB.InvoiceID) + ":" + APIB.BatchNo.clipped();
    return out;
  }

  fs::path root;
  std::string company;
};

// Station A deletes batch 5 as the browse does (under the batch's lock, its invoices read
// first) and is held before it deletes them; station B posts the void of invoice 4 with its
// copy into batch 5 meanwhile. The copy waits for the batch's lock, finds the batch gone
// and writes nothing: no invoice is left in a batch that is not on file.
TEST_F(VoidStationsTest, AnInvoiceVoidsCopyIntoABatchDeletedMeanwhileWritesNothing) {
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    klv::db::Transaction tx;
    if (tx.begin_all(10) != 0 || klvmisc::HoldInvoiceBatchLock(5) != 0) return std::string("not held");
    std::vector<klv::rt::ULong> ids;
    APINVB.clear();
    APIB.BatchNo = "5";
    if (APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo) == 0)
      while (APINVB.next() == 0 && APIB.BatchNo.clipped() == "5") ids.push_back(APIB.InvoiceID);
    hold();
    for (const klv::rt::ULong id : ids) {
      APINVB.clear();
      APIB.InvoiceID = id;
      if (APINVB.get(APINVB.KeyInvoiceID) != 0 || APINVB.remove() != 0) return std::string("invoice not deleted");
      for (;;) {  // its lines, the first of those left each time
        APDETB.clear();
        APDB.InvoiceID = id;
        if (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) != 0 || APDETB.next() != 0 || APDB.InvoiceID != id) break;
        if (APDETB.remove() != 0) return std::string("line not deleted");
      }
    }
    APBATCH.clear();
    APB.BatchID = 5;
    if (APBATCH.get(APBATCH.KeyBatchID) != 0 || APBATCH.remove() != 0 || tx.commit() != 0)
      return std::string("batch not deleted");
    return std::to_string(ids.size()) + " deleted";
  });
  a.WaitHeld();
  klv_test::AnsweringStation b = Start("STATION-B", [](const std::function<void()>& hold) {
    hold();
    klv::ui::ScriptDriver script;
    script.answer("&OK", "The batch 5 for the unposted copies is not on file. Nothing was posted.");
    TAGQUE.free();
    ToggleTag(TAGQUE, 4);
    GLTRANSDESC = "Billed twice";
    DECIMALVARIABLE = 5;
    POSTTYPE = 14;
    klvmisc::PostUnasked();
    script.verify_done();
    return std::to_string(POSTTYPE);
  });
  b.WaitHeld();
  b.Go();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // B waits for the batch
  a.Go();
  EXPECT_EQ(a.End(), "1 deleted");
  EXPECT_EQ(b.End(), "0");
  Reopen();
  EXPECT_EQ(Unposted(), "");
  EXPECT_EQ(APDETB.records(), 0);
  APINV.clear();
  API.InvoiceID = 4;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_EQ(API.Voided, 0u) << "nothing of the void was posted";
}

// The void of INV-4 held at its question while another station's clerk voids the same
// invoice and posts it: the held posting finds it voided inside its transaction and posts
// nothing; the invoice is voided once.
TEST_F(VoidStationsTest, AnInvoiceVoidHeldAtItsQuestionWhileAnotherStationVoidsTheInvoicePostsNothing) {
  const std::string posttype = VoidHeldAtItsQuestion(
      [] {
        klv::ui::ScriptDriver script;
        TAGQUE.free();
        ToggleTag(TAGQUE, 4);
        GLTRANSDESC = "Duplicate";
        DECIMALVARIABLE = 0;
        POSTTYPE = 14;
        klvmisc::PostUnasked();
        script.verify_done();
        return std::string(POSTTYPE == 99 ? "done" : "not voided");
      },
      "Invoice INV-4 of vendor 300 has already been voided. Nothing was posted.");
  EXPECT_EQ(posttype, "0");
  Reopen();
  EXPECT_EQ(VoidedInvoices(), 1);
  EXPECT_EQ(RawRowCount("APINV"), 5);  // the four posted and one reversal
}

// The void of INV-4 held at its question while the invoice's row is changed at another
// station (its number written over, as any writer of the posted row may): the figures read
// inside the posting's transaction differ from the question's, nothing is posted, and the
// clerk is told what was shown and what is there now.
TEST_F(VoidStationsTest, AnInvoiceVoidHeldAtItsQuestionWhileItsInvoiceChangesPostsNothing) {
  const std::string posttype = VoidHeldAtItsQuestion(
      [] {
        klv::db::Transaction tx;
        if (tx.begin_all(10) != 0) return std::string("no transaction");
        APINV.clear();
        API.InvoiceID = 4;
        if (APINV.get(APINV.KeyInvoiceID) != 0) return std::string("not read");
        API.InvoiceNo = "INV-4A";
        if (APINV.put() != 0 || tx.commit() != 0) return std::string("not written");
        return std::string("done");
      },
      "The invoices to void changed at another station since you were asked: you were asked to void 1 invoice "
      "(INV-4), total $300.00, and there are now 1 invoice (INV-4A), total $300.00. Nothing was posted.");
  EXPECT_EQ(posttype, "0");
  Reopen();
  EXPECT_EQ(VoidedInvoices(), 0);
  EXPECT_EQ(RawRowCount("APINV"), 4);
}

// Another station holds batch 5, into which the void postings copy the voided invoices (as
// a posting of the batch or a write into it does): past 2 seconds a window says what the
// void posting waits for; once that station lets go, the window closes and the void is
// posted with its copy. An invoice void and a check void placed in the batch alike.
TEST_F(VoidStationsTest, AVoidPostingWaitingForItsCopiesBatchSaysWhatItWaitsFor) {
  // What each case records before the other station holds the batch, and what it tags.
  struct Case {
    const char* name;
    long type;
    std::function<void()> record;
    klv::rt::Long tagged;
  };
  const std::vector<Case> cases = {
      {"invoice void", 14, [] {}, 4},
      {"check void", 10,
       [] {
         RecordCheckVoid(3, "1002", 90000);
         APVOID.clear();
         ASSERT_EQ(APVOID.set(), 0);
         ASSERT_EQ(APVOID.next(), 0);
         APVD.VoidMethod = "B";
         ASSERT_EQ(APVOID.put(), 0);
       },
       0},
  };
  // The invoices in batch 5, counted from the stored rows.
  auto in_batch_5 = [] {
    long n = 0;
    APINVB.clear();
    APIB.BatchNo = "5";
    if (APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo) == 0)
      while (APINVB.next() == 0 && APIB.BatchNo.clipped() == "5") ++n;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    const long before = in_batch_5();
    c.record();
    close_company();
    klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
      klv::db::Transaction tx;
      if (tx.begin_all(10) != 0 || klvmisc::HoldInvoiceBatchLock(5) != 0) return std::string("not held");
      hold();
      tx.rollback();
      return std::string("let go");
    });
    a.WaitHeld();
    const auto held = std::chrono::steady_clock::now();
    Reopen();
    TAGQUE.free();
    if (c.tagged != 0) ToggleTag(TAGQUE, c.tagged);
    const bool server = klv::db::is_server_path(klv::db::Database::path());
    std::chrono::milliseconds shown_after{0};
    std::string words;
    {
      klv::ui::ScriptDriver script;
      script.expect_window("Waiting for Another Station").then([&](klv::ui::Window& w) {
        shown_after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - held);
        words = w.control("?Waiting").shown();
        a.Go();
      });
      GLTRANSDESC = "Billed twice";
      DECIMALVARIABLE = 5;
      POSTTYPE = c.type;
      klvmisc::PostUnasked();
      script.verify_done();
      const std::string seen = script.transcript_text();
      EXPECT_NE(seen.find("close \"Waiting for Another Station\""), std::string::npos) << seen;
    }
    EXPECT_EQ(POSTTYPE, 99);
    EXPECT_EQ(a.End(), "let go");
    EXPECT_GE(shown_after.count(), 1900);
    // On a company file the other station's transaction holds the file's write lock, which
    // the posting's transaction waits for; on the server only the batch's lock.
    EXPECT_EQ(words, server ? "Waiting for another station that is posting or writing batch 5."
                            : "Waiting for another station that is writing to the company's files.");
    EXPECT_EQ(in_batch_5(), before + 1) << "the voided invoice's copy";
    close_company();
  }
  Reopen();
  APINV.clear();
  API.InvoiceID = 4;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_NE(API.Voided, 0u);
  API.InvoiceID = 3;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_NE(API.Voided, 0u);
}

// The check void posting held at its question ("1 check (1001), total $1,180.00") while
// another station records the void of check 1002: it posts neither, says what changed, and
// asked again voids both and says so.
TEST_F(VoidStationsTest, ACheckVoidPostingHeldAtItsQuestionPostsOnlyWhatItShowed) {
  Reopen();
  RecordCheckVoid(2, "1001", 118000);
  close_company();
  klv_test::AnsweringStation b = Start("STATION-B", [](const std::function<void()>& hold) {
    std::string said;
    {
      klv_test::HeldAtBox script("Void 1 check (1001), total $1,180.00?", hold);
      script.answer("&Post", "Void 1 check (1001), total $1,180.00?")
          .answer("&OK", "The check voids changed at another station since you were asked: you were asked to void "
                         "1 check (1001), total $1,180.00, and there are now 2 checks (1001, 1002), total $2,080.00. "
                         "Nothing was posted.");
      DECIMALVARIABLE = 0;
      POSTTYPE = 10;
      klvmisc::POSTINGCONTROL();
      script.verify_done();
      said = std::to_string(POSTTYPE);
    }
    klv::ui::ScriptDriver script;
    script.answer("&Post", "Void 2 checks (1001, 1002), total $2,080.00?")
        .answer("&OK", "Voided 2 checks (1001, 1002), total $2,080.00.");
    DECIMALVARIABLE = 0;
    POSTTYPE = 10;
    klvmisc::POSTINGCONTROL();
    script.verify_done();
    return said + " " + std::to_string(POSTTYPE);
  });
  b.WaitHeld();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    hold();
    RecordCheckVoid(3, "1002", 90000);
    return std::string("recorded");
  });
  a.WaitHeld();
  a.Go();
  EXPECT_EQ(a.End(), "recorded");
  b.Go();
  EXPECT_EQ(b.End(), "0 99");
  Reopen();
  // Each void posted once, and each check's row in the ledger voided once.
  long posted = 0, voided_checks = 0;
  APVOID.clear();
  ASSERT_EQ(APVOID.set(), 0);
  while (APVOID.next() == 0) posted += APVD.Posted;
  GLTRANS.clear();
  ASSERT_EQ(GLTRANS.set(), 0);
  while (GLTRANS.next() == 0)
    if (GLT.AccountNumber.clipped() == "1000" && GLT.DebitCredit == "C" && GLT.VoidReference != 0) ++voided_checks;
  EXPECT_EQ(posted, 2);
  EXPECT_EQ(voided_checks, 2);
}

// Station B's clerk (BOB) posts voids from their list and is held at the posting's
// question while station A's clerk posts batch 5: A is told, in a titled sentence, which
// voids B is posting (checks or invoices, whichever B's list is), and posts nothing; B's
// posting then goes on. One case per list.
TEST_F(VoidStationsTest, APostingBesideAVoidPostingHeldAtItsQuestionIsToldWhatIsBeingVoided) {
  struct Case {
    const char* list;
    const char* question;
    std::function<void(klv::ui::ScriptDriver&)> drive;  // from the list's opening to its posting's question
    void (*browse)();
    const char* told;
  };
  const Case cases[] = {
      {"check voids", "Void 1 check (1001), total $1,180.00?",
       [](klv::ui::ScriptDriver& s) { s.expect_window("Automatic Check Voiding").press("?PostVoids"); },
       &klvap::BrowseAPVoid, "Right now Robert S. is voiding A/P Checks.|You may post when they are finished."},
      {"invoice voids", "Void 1 invoice (INV-4), total $300.00?",
       [](klv::ui::ScriptDriver& s) {
         GLTRANSDESC = "Billed twice";
         s.expect_window("Automatic A/P Invoice Voiding")
             .select_row("?BROWSE:1", "INV-4")
             .press("?POST")
             .expect_window("Voiding Options")
             .press("?PROCEED");
       },
       &klvap::BrowseAPInvoiceVoid, "Right now Robert S. is voiding A/P Invoices.|You may post when they are finished."},
  };
  Reopen();
  RecordCheckVoid(2, "1001", 118000);
  close_company();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    klv_test::AnsweringStation b = Start("STATION-B", [&c](const std::function<void()>& hold) {
      USERID = "BOB";
      klv_test::HeldAtBox script(c.question, hold);
      c.drive(script);
      script.answer("&Post", c.question).answer("&OK", "Voided 1 ");
      script.close_window();
      c.browse();
      script.verify_done();
      return std::string("done");
    });
    b.WaitHeld();
    Reopen();
    TAGQUE.free();
    ToggleTag(TAGQUE, 5);
    klv_test::KeepBoxes s;
    bool ran = false;
    EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    ASSERT_EQ(s.boxes.size(), 1u) << klv_test::Boxes(s.boxes);
    EXPECT_EQ(s.boxes[0].text, c.told);
    EXPECT_EQ(klv_test::BoxFault(s.boxes[0]), "") << klv_test::Boxes(s.boxes);
    EXPECT_EQ(Unposted(), "50:5") << "batch 5 is not posted";
    close_company();
    b.Go();
    EXPECT_EQ(b.End(), "done");
  }
  Reopen();
  long posted = 0;
  APVOID.clear();
  ASSERT_EQ(APVOID.set(), 0);
  while (APVOID.next() == 0) posted += APVD.Posted != 0;
  EXPECT_EQ(posted, 1) << "the check's void";
  EXPECT_EQ(VoidedInvoices(), 3) << "invoices 1 and 2 with check 1001, and INV-4";
  EXPECT_EQ(Unposted(), "50:5");
}

}  // namespace
