// Invoices moved at the batch browse while other stations (processes with host names of
// their own) write the same invoices or batches: one invoice moved at two stations into two
// batches; a move into a batch another station holds for its write; the posting of a batch
// held at its question while an invoice is moved into the batch, or saved into it by the
// invoice form; a batch renumbered at its form while an invoice is moved into it; a batch
// tagged at the browse and deleted at another station as the browse gives its tag back
// (closed without a box); a batch posted, deleted or changed at another station while the
// invoice delete, or an invoice's add or change, asks about another user's claim on it; a
// batch changed, deleted or claimed at another station as Tag All claims it. Counted
// against the stored invoices, with the ledger's invariants after each. On the database
// server too (klvap_invoices_processes).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "../posting/posting_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/invoices/UpdateAPBatch.hpp"
#include "klvap/posting/PostingGuard.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "support/held_box.hpp"
#include "support/held_station.hpp"
#include "support/own_connection.hpp"

namespace invoices_MoveStations_test {
namespace {

using namespace posting_test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class MoveStationsTest : public ::testing::Test {
 protected:
  // Batches 1 to 3; batch 1 holds M-1 (id 5, 700.00) and M-2 (id 6, 300.00), batch 2
  // holds M-3 (id 7, 50.00).
  void SetUp() override {
    char tmpl[] = "/tmp/klvmovestationsXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    company = COMPANYID.clipped();
    for (const int b : {1, 2, 3}) AddBatch(b);
    AddInvoice(1, {.id = 5, .number = "M-1", .lines = {{.amount = 70000}}});
    AddInvoice(1, {.id = 6, .number = "M-2", .lines = {{.amount = 30000}}});
    AddInvoice(2, {.id = 7, .number = "M-3", .lines = {{.amount = 5000}}});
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

  // A station named `name` that opens the company and runs `work`; `End` answers what it
  // answered.
  klv_test::AnsweringStation Start(const std::string& name,
                                   std::function<std::string(const std::function<void()>&)> work) {
    return klv_test::StartAnsweringStation(name, root, [this, work](const std::function<void()>& hold) {
      open_company(root / "co");
      klv::rt::fix_clock(kToday, 1);
      USERID = "ADM";
      COMPANYID = company;
      std::string said = work(hold);
      close_company();
      return said;
    });
  }
  // For a table's next case: the company afresh, in a folder of its own.
  void Afresh() {
    std::error_code ec;
    fs::remove_all(root, ec);
    SetUp();
  }
  // Station B, held until the test's go, then writing as `writes` does and answering what
  // it answers; the company closed here while B starts and opened again once B is held.
  klv_test::AnsweringStation HeldWriter(const std::function<std::string()>& writes) {
    close_company();
    klv_test::AnsweringStation b = Start("STATION-B", [writes](const std::function<void()>& hold) {
      hold();
      return writes();
    });
    b.WaitHeld();
    Reopen();
    return b;
  }
  // No box of the script's in the data layer's or a form's words: no code, no "The change
  // was not saved", no " Saving APBatch".
  static void ExpectNoDataLayerWords(const ScriptDriver& script) {
    for (const klv::ui::MessageBox& box : script.messages()) {
      EXPECT_FALSE(std::regex_search(box.text, std::regex(R"(\(-?\d+\))"))) << box.title << ": " << box.text;
      EXPECT_EQ(box.text.find("The change was not saved"), std::string::npos) << box.text;
      EXPECT_EQ(box.text.find("Saving APBatch"), std::string::npos) << box.text;
    }
  }
  // At the browse, the invoice `number` of the first batch chosen and moved (Move, then
  // Paste on batch row `to`); `between` runs after the choice. The script's further steps
  // (the boxes the paste raises) are `after`'s.
  static std::string MoveAtTheBrowse(const std::string& number, long to, const std::function<void()>& between,
                                     const std::function<void(ScriptDriver&)>& after = {}) {
    ScriptDriver script;
    script.select_row("?BROWSEAPINVB", number).press("?MOVESELECTED").then([&](Window&) {
      if (between) between();
    });
    script.click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, to, 2).press("?PASTEITEMS");
    if (after) after(script);
    script.press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
    return "moved";
  }
  // Batch 1 deleted with its invoices and their lines, in one transaction under the batch's
  // lock, as the browse's delete does; answers the commit's code.
  static std::string DeleteBatchOne() {
    klv::db::Transaction tx;
    if (tx.begin_all(30) != 0 || klvmisc::HoldInvoiceBatchLock(1) != 0) return "not held";
    for (const klv::rt::ULong id : {5u, 6u}) {
      for (;;) {
        APDETB.clear();
        APDB.InvoiceID = id;
        if (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) != 0 || APDETB.next() != 0 || APDB.InvoiceID != id)
          break;
        if (APDETB.remove() != 0) return "line kept";
      }
      APINVB.clear();
      APIB.InvoiceID = id;
      if (APINVB.get(APINVB.KeyInvoiceID) != 0 || APINVB.remove() != 0) return "invoice kept";
    }
    APBATCH.clear();
    APB.BatchID = 1;
    if (APBATCH.get(APBATCH.KeyBatchID) != 0 || APBATCH.remove() != 0) return "batch kept";
    return std::to_string(tx.commit());
  }
  // Batch 1 read, changed by `change` and written; answers the write's code.
  static std::string WriteBatchOne(const std::function<void()>& change) {
    APBATCH.clear();
    APB.BatchID = 1;
    if (APBATCH.get(APBATCH.KeyBatchID) != 0) return "no batch";
    change();
    return std::to_string(APBATCH.put());
  }
  // The batch each invoice stands in, read from the rows: "5:2 6:1 7:2".
  static std::string Where() {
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

// Station B chooses M-1 to move it into batch 3 and waits; station A moves M-1 into batch 2
// meanwhile. B's paste reads the invoice again and finds it no longer where its clerk chose
// it: M-1 stays in batch 2, and B's clerk is told.
TEST_F(MoveStationsTest, TheSameInvoiceMovedAtTwoStationsStaysWhereTheFirstMoveTookIt) {
  klv_test::AnsweringStation b = Start("STATION-B", [](const std::function<void()>& hold) {
    return MoveAtTheBrowse("M-1", 3, hold, [](ScriptDriver& s) {
      s.answer("&OK", "One invoice was not moved:|Invoice M-1 was moved to batch 2 at another station since you "
                      "chose it; it stays there.");
    });
  });
  b.WaitHeld();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    hold();
    return MoveAtTheBrowse("M-1", 2, nullptr);
  });
  a.WaitHeld();
  a.Go();
  EXPECT_EQ(a.End(), "moved");
  b.Go();
  EXPECT_EQ(b.End(), "moved");
  Reopen();
  EXPECT_EQ(Where(), "5:2 6:1 7:2");
}

// A move into batch 2 while another station's write holds that batch (as its posting or an
// import does) past the move's wait: the clerk is told the batch is in use at another
// station, not that it is gone, and nothing is moved.
TEST_F(MoveStationsTest, AMoveIntoABatchHeldByAnotherStationsWriteSaysItIsInUseAndMovesNothing) {
  const bool server = std::getenv("KLV_TEST_PG") && *std::getenv("KLV_TEST_PG");
  // On the server the batch's own lock is what waits; a company file's writer holds the file.
  const std::string told = server ? "Batch 2 is being posted or written at another station. Nothing was copied or moved."
                                  : "Another station is posting or writing invoices. Nothing was copied or moved.";
  klv_test::AnsweringStation mover = Start("STATION-B", [told](const std::function<void()>& hold) {
    return MoveAtTheBrowse("M-1", 2, hold, [told](ScriptDriver& s) { s.answer("&OK", told); });
  });
  mover.WaitHeld();  // M-1 chosen at the browse
  klv_test::AnsweringStation holder = Start("STATION-A", [](const std::function<void()>& hold) {
    klv::db::Transaction tx;
    if (tx.begin_all(10) != 0 || klvmisc::HoldInvoiceBatchLock(2) != 0) return std::string("not held");
    hold();
    tx.rollback();
    return std::string("held");
  });
  holder.WaitHeld();
  mover.Go();
  EXPECT_EQ(mover.End(), "moved");
  holder.Go();
  EXPECT_EQ(holder.End(), "held");
  Reopen();
  EXPECT_EQ(Where(), "5:1 6:1 7:2");
}

// The posting of batch 2 held at its question ("1 invoice, total $50.00") while M-1 is
// moved into the batch at another station: the posting finds two invoices under the
// batch's lock, posts nothing and says so.
TEST_F(MoveStationsTest, APostingHeldAtItsQuestionWhileAnInvoiceIsMovedIntoItsBatchPostsNothing) {
  klv_test::AnsweringStation b = Start("STATION-B", [](const std::function<void()>& hold) {
    TAGQUE.free();
    ToggleTag(TAGQUE, 2);
    klv_test::HeldAtBox script("Post 1 invoice batch (2)?", hold);
    script.answer("&Post", "Post 1 invoice batch (2)?|1 invoice, total $50.00|")
        .answer("&OK", "Batch 2 changed at another station since you were asked: you were asked to post 1 invoice, "
                       "total $50.00, and batch 2 now holds 2 invoices, total $750.00. Nothing was posted.");
    const bool posted = klvap::PostingGuard("posting A/P Invoices", 9, false);
    script.verify_done();
    return std::string(posted ? "posted" : "not posted");
  });
  b.WaitHeld();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    hold();
    return MoveAtTheBrowse("M-1", 2, nullptr);
  });
  a.WaitHeld();
  a.Go();
  EXPECT_EQ(a.End(), "moved");
  b.Go();
  EXPECT_EQ(b.End(), "not posted");
  Reopen();
  EXPECT_EQ(Where(), "5:2 6:1 7:2");
  EXPECT_EQ(APINV.records(), 0);
}

// The posting of batch 2 held at its question ("1 invoice, total $50.00") while the invoice
// form at another station saves F-1 ($40.00) into the batch: the posting finds two invoices
// under the batch's lock, posts nothing and says so; asked again, it posts both.
TEST_F(MoveStationsTest, APostingHeldAtItsQuestionWhileTheInvoiceFormSavesIntoItsBatchPostsNothing) {
  Reopen();
  APVENDOR.clear();
  APV.VendorID = 100;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Active = 1;
  ASSERT_EQ(APVENDOR.put(), 0);
  close_company();
  klv_test::AnsweringStation b = Start("STATION-B", [](const std::function<void()>& hold) {
    std::string said;
    {
      TAGQUE.free();
      ToggleTag(TAGQUE, 2);
      klv_test::HeldAtBox script("Post 1 invoice batch (2)?", hold);
      script.answer("&Post", "Post 1 invoice batch (2)?|1 invoice, total $50.00|")
          .answer("&OK", "Batch 2 changed at another station since you were asked: you were asked to post 1 "
                         "invoice, total $50.00, and batch 2 now holds 2 invoices, total $90.00. Nothing was posted.");
      said = klvap::PostingGuard("posting A/P Invoices", 9, false) ? "posted" : "not posted";
      script.verify_done();
    }
    TAGQUE.free();
    ToggleTag(TAGQUE, 2);
    ScriptDriver script;
    script.answer("&Post", "Post 1 invoice batch (2)?|2 invoices, total $90.00|")
        .answer("&OK", "Posted invoice batch 2:|2 invoices, total $90.00|");
    said += klvap::PostingGuard("posting A/P Invoices", 9, false) ? ", posted" : ", not posted";
    script.verify_done();
    return said;
  });
  b.WaitHeld();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    hold();
    APBATCH.clear();
    APB.BatchID = 2;
    if (APBATCH.get(APBATCH.KeyBatchID) != 0) return std::string("no batch");
    ScriptDriver script;
    script.type("?ENTEREDVENDOR", "100")
        .type("?APIB:INVOICENO", "F-1")
        .then([](Window&) {
          APDETB.clear();
          APDB.InvoiceID = APIB.InvoiceID;
          APDB.DetailType = "G/L Account";
          APDB.ControlAccount = "5100";
          APDB.Amount = "40.00";
          APDB.TotalAmount = "40.00";
          ASSERT_EQ(APDETB.add(), 0);
          klvap::invoices::MOD::RecalcPending = 1;  // as the line form leaves it
        })
        .focus("?APIB:DESCRIPTION")
        .press("?OK");
    klvap::invoices::ReconcilePO = 0;  // the browse's answer for a new invoice: no purchase order
    GLOBALREQUEST = klv::ui::InsertRecord;
    klvap::UpdateAPInv();
    script.verify_done();
    return std::string(GLOBALRESPONSE == klv::ui::RequestCompleted ? "saved" : "not saved");
  });
  a.WaitHeld();
  a.Go();
  EXPECT_EQ(a.End(), "saved");
  b.Go();
  EXPECT_EQ(b.End(), "not posted, posted");
  Reopen();
  EXPECT_EQ(Where(), "5:1 6:1");
  EXPECT_EQ(RawRowCount("APINV"), 2);
  EXPECT_EQ(RawRowCount("APINVB"), 2);
}

// The form of the empty batch 3 open here, its number typed over with 9, while M-1 is moved
// into batch 3 at another station: OK finds the batch's invoice under the batch's lock,
// keeps the number and says so; the second OK saves the other change under number 3, and
// M-1 stays in a batch on file.
TEST_F(MoveStationsTest, ABatchRenumberedWhileAnInvoiceIsMovedIntoItKeepsItsNumber) {
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    hold();
    return MoveAtTheBrowse("M-1", 3, nullptr);
  });
  a.WaitHeld();
  Reopen();
  ScriptDriver script;
  script.expect_window("Changing a Batch")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APB:BATCHID").enabled()); })
      .type("?APB:Description", "Renamed")
      .type("?APB:BATCHID", "9")
      .then([&a](Window&) {
        a.Go();
        EXPECT_EQ(a.End(), "moved");
      })
      .press("?OK")
      .answer("&OK", "Invoices were added to batch 3 at another station while this form was open, so its number "
                     "was not changed and nothing was saved.|Press OK to save your other changes under batch "
                     "number 3.")
      .then([](Window& w) {
        EXPECT_EQ(APB.BatchID, 3);
        EXPECT_FALSE(w.control("?APB:BATCHID").enabled());
      })
      .press("?OK");
  APBATCH.clear();
  APB.BatchID = 3;
  ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPBatch();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(Where(), "5:3 6:1 7:2");
  EXPECT_EQ(RawRowCount("APBATCH"), 3);
  APBATCH.clear();
  APB.BatchID = 3;
  ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  EXPECT_EQ(APB.Description.clipped(), "Renamed");
  APB.BatchID = 9;
  EXPECT_NE(APBATCH.get(APBATCH.KeyBatchID), 0);
}

// Batch 3 is tagged here (claimed by this clerk) when station B deletes it, as the
// browse's delete does, and holds its transaction; the browse closes and gives its claim
// back a second before B commits, so the claim's write waits for B's and then finds the
// batch gone. The clerk only closed the list and lost nothing: no box, no batch row made
// again, the other batches and every invoice and line as they were (the rows counted
// through a connection of their own).
TEST_F(MoveStationsTest, ABatchDeletedAtAnotherStationAsTheBrowseGivesItsTagBackClosesWithoutABox) {
  klv_test::AnsweringStation b = Start("STATION-B", [](const std::function<void()>& hold) {
    hold();  // until batch 3 is tagged at the other station
    klv::db::Transaction tx;
    if (tx.begin_all(30) != 0 || klvmisc::HoldInvoiceBatchLock(3) != 0) return std::string("not held");
    APBATCH.clear();
    APB.BatchID = 3;
    if (APBATCH.get(APBATCH.KeyBatchID) != 0 || APBATCH.remove() != 0) return std::string("not deleted");
    hold();  // deleted, not yet committed
    return std::to_string(tx.commit());
  });
  b.WaitHeld();
  Reopen();
  std::jthread go;  // joined however the browse ends
  ScriptDriver script;
  script.click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 3, 1)
      .then([&](Window&) {
        ASSERT_EQ(TAGQUE.records(), 1);
        b.Go();
        b.WaitHeld();
        go = std::jthread([&b] {
          std::this_thread::sleep_for(std::chrono::seconds(1));
          b.Go();
        });
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  if (go.joinable()) go.join();
  script.verify_done();
  EXPECT_EQ(b.End(), "0");
  EXPECT_TRUE(script.messages().empty()) << script.transcript_text();
  EXPECT_EQ(RawRowCount("APBATCH"), 2) << "batch 3 stays deleted";
  EXPECT_EQ(RawRowCount("APINVB"), 3);
  EXPECT_EQ(RawRowCount("APDETB"), 3);
  APBATCH.clear();
  APB.BatchID = 3;
  EXPECT_NE(APBATCH.get(APBATCH.KeyBatchID), 0);
  EXPECT_EQ(Where(), "5:1 6:1 7:2");
}

// Batch 1 is in use by BOB, who is signed in; at this station the clerk deletes invoice
// M-1 and is asked about BOB's claim ("Batch In Use"). While the question is open, station
// B posts the batch, deletes it, or changes it and commits. Proceed gives BOB's claim back
// through the claim's own write: a batch gone meanwhile holds no claim (nothing written,
// nothing told, no batch row made again); a batch changed meanwhile is read again and its
// claim given back with B's change kept. No data layer's code and no form's words.
TEST_F(MoveStationsTest, ABatchPostedDeletedOrChangedAtAnotherStationDuringTheDeletesTakeoverQuestion) {
  struct Case {
    const char* what;
    std::function<std::string()> b_writes;
    const char* b_answers;
    long batches_after, invoices_after;
  } cases[] = {
      {"posted", [] { return std::to_string(Post({1})); }, "99", 2, 1},
      {"deleted", DeleteBatchOne, "0", 2, 1},
      {"changed", [] { return WriteBatchOne([] { APB.Description = "Changed at B"; }); }, "0", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) Afresh();
    Reopen();
    APBATCH.clear();
    APB.BatchID = 1;
    ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    APB.InUseBy = "BOB";
    ASSERT_EQ(APBATCH.put(), 0);
    // B writes once the clerk here is asked about BOB's claim.
    klv_test::AnsweringStation b = HeldWriter(c.b_writes);
    klv_test::HeldAtBox script("This invoice batch is flagged as being in use", [&b, &c] {
      b.Go();
      EXPECT_EQ(b.End(), c.b_answers);
    });
    script.select_row("?BROWSEAPINVB", "M-1")
        .press("?DELETE")
        .answer("&Proceed", "This invoice batch is flagged as being in use");
    if (c.batches_after == 3) {
      script.answer("&No", "Are you sure you wish to delete the highlighted record?");
    } else {
      script.answer("&OK", "Batch 1 is no longer on file: it was posted or deleted at another station.|The invoice "
                           "was not deleted.");
    }
    script.press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
    ExpectNoDataLayerWords(script);
    EXPECT_EQ(RawRowCount("APBATCH"), c.batches_after) << "no batch row made again";
    EXPECT_EQ(RawRowCount("APINVB"), c.invoices_after);
    if (c.batches_after == 3) {
      EXPECT_EQ(klv_test::OwnConnectionNumber("SELECT count(*) FROM \"APBATCH\" WHERE \"BatchID\" = 1 AND \"InUseBy\" = "
                                              "'' AND \"Description\" = 'Changed at B'"),
                1)
          << "BOB's claim given back, B's change kept";
    }
    ExpectBooksAgree();
    close_company();
  }
}

// Batch 1 is in use by BOB, who is signed in; at this station the clerk adds an invoice to
// it or changes M-1 and is asked about BOB's claim ("Batch In Use"). While the question is
// open, station B posts the batch, deletes it, changes it, or claims it for CLK (signed in
// too). Proceed claims the batch through the claims' own write: a batch gone meanwhile is
// not claimed (no batch row made again) and the entry stops in the invoice form's words
// that the batch is no longer on file; a batch changed meanwhile is read again and claimed
// with B's change kept, the entry going on (its claim given back as the list closes); CLK's
// claim is asked about in turn and, cancelled, kept, the entry stopped. No data layer's
// code and no form's words.
TEST_F(MoveStationsTest, ABatchPostedDeletedChangedOrClaimedAtAnotherStationDuringTheEntrysInUseQuestion) {
  enum Entry { Add, Change };
  const std::function<std::string()> post = [] { return std::to_string(Post({1})); };
  const std::function<std::string()> change = [] {
    return WriteBatchOne([] { APB.Description = "Changed at B"; });
  };
  const std::function<std::string()> claim = [] { return WriteBatchOne([] { APB.InUseBy = "CLK"; }); };
  struct Case {
    const char* what;
    Entry entry;
    std::function<std::string()> b_writes;
    const char* b_answers;
    long batches_after, invoices_after;
    const char* row_after;  // batch 1's row as the raw rows hold it afterwards ("" gone)
  } cases[] = {
      {"posted, add", Add, post, "99", 2, 1, ""},
      {"posted, change", Change, post, "99", 2, 1, ""},
      {"deleted, add", Add, DeleteBatchOne, "0", 2, 1, ""},
      {"deleted, change", Change, DeleteBatchOne, "0", 2, 1, ""},
      {"changed, add", Add, change, "0", 3, 3, "\"InUseBy\" = '' AND \"Description\" = 'Changed at B'"},
      {"changed, change", Change, change, "0", 3, 3, "\"InUseBy\" = '' AND \"Description\" = 'Changed at B'"},
      {"claimed, add", Add, claim, "0", 3, 3, "\"InUseBy\" = 'CLK'"},
      {"claimed, change", Change, claim, "0", 3, 3, "\"InUseBy\" = 'CLK'"},
  };
  const auto batch_one_where = [](const std::string& condition) {
    return klv_test::OwnConnectionNumber("SELECT count(*) FROM \"APBATCH\" WHERE \"BatchID\" = 1 AND " + condition);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) Afresh();
    Reopen();
    ASSERT_EQ(WriteBatchOne([] { APB.InUseBy = "BOB"; }), "0");
    NETUSER.clear();
    NET.UserID = "CLK";
    NET.CompanyID = COMPANYID;
    ASSERT_EQ(NETUSER.add(), 0);
    // B writes once the clerk here is asked about BOB's claim.
    klv_test::AnsweringStation b = HeldWriter(c.b_writes);
    klv_test::HeldAtBox script("This invoice batch is flagged as being in use |by user BOB.", [&b, &c] {
      b.Go();
      EXPECT_EQ(b.End(), c.b_answers);
    });
    if (c.entry == Add) {
      script.press("?INSERT");
    } else {
      script.select_row("?BROWSEAPINVB", "M-1").press("?CHANGE");
    }
    script.answer("&Proceed", "This invoice batch is flagged as being in use |by user BOB.");
    const std::string what = c.what;
    if (c.batches_after == 2) {
      script.answer("&OK", std::string("Batch 1 is no longer on file: it was posted or deleted at another station.|") +
                               (c.entry == Add ? "The invoice was not added." : "The invoice was not changed."));
    } else if (what.starts_with("claimed")) {
      script.answer("&Cancel", "This invoice batch is flagged as being in use |by user CLK.");
    } else {
      if (c.entry == Add) script.expect_window("Invoice Type");
      script.then([&batch_one_where](Window&) {
        EXPECT_EQ(batch_one_where("\"InUseBy\" = 'ADM' AND \"Description\" = 'Changed at B'"), 1)
            << "claimed by this clerk, B's change kept";
      });
      if (c.entry == Add) {
        script.key(klv::ui::Key::Esc);
      } else {
        script.press("?CANCEL");
      }
    }
    script.press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
    ExpectNoDataLayerWords(script);
    for (const klv::ui::MessageBox& box : script.messages())
      if (box.text.starts_with("Batch 1 is no longer")) {
        EXPECT_EQ(box.title, "Batch Not On File");
      }
    EXPECT_EQ(RawRowCount("APBATCH"), c.batches_after) << "no batch row made again";
    EXPECT_EQ(RawRowCount("APINVB"), c.invoices_after);
    if (*c.row_after) {
      EXPECT_EQ(batch_one_where(c.row_after), 1);
    }
    ExpectBooksAgree();
    close_company();
  }
}

// Station B changes batch 1 in a transaction of its own, deletes it, or claims it for CLK
// (signed in), after this clerk's list has read its rows; the clerk presses Tag All, or Tag
// (batch 1 highlighted as the list opens), whose claim on batch 1 waits for B's write, and B commits a
// second later. Each batch is claimed through the claims' own write: a batch changed
// meanwhile is read again, claimed and tagged with B's change kept; a batch deleted
// meanwhile is not tagged (no batch row made again) and is told in the batch's words; CLK's
// claim is asked about as the tag asks and, cancelled, kept, batch 1 not tagged. Tag All
// tags and claims the other batches all the same. Any other box fails the script.
TEST_F(MoveStationsTest, ABatchChangedDeletedOrClaimedAtAnotherStationAsTagOrTagAllClaimsIt) {
  struct Case {
    const char* what;
    std::function<bool()> b_writes;  // inside B's open transaction
    const char* tagged_all;          // the tag list after Tag All
    const char* tagged_one;          // the tag list after Tag
    long batches_after;
    const char* row_after;  // batch 1's row as the raw rows hold it after the tag ("" gone)
  } cases[] = {
      {"changed",
       [] {
         APB.Description = "Changed at B";
         return APBATCH.put() == 0;
       },
       "1 2 3", "1", 3, "\"InUseBy\" = 'ADM' AND \"Description\" = 'Changed at B'"},
      {"deleted", [] { return APBATCH.remove() == 0; }, "2 3", "", 2, ""},
      {"claimed",
       [] {
         APB.InUseBy = "CLK";
         return APBATCH.put() == 0;
       },
       "2 3", "", 3, "\"InUseBy\" = 'CLK'"},
  };
  const auto batches_where = [](const std::string& condition) {
    return klv_test::OwnConnectionNumber("SELECT count(*) FROM \"APBATCH\" WHERE " + condition);
  };
  bool first = true;
  for (const bool all : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (all ? ", Tag All" : ", Tag"));
      if (!first) Afresh();
      first = false;
      Reopen();
      NETUSER.clear();
      NET.UserID = "CLK";
      NET.CompanyID = COMPANYID;
      ASSERT_EQ(NETUSER.add(), 0);
      close_company();
      klv_test::AnsweringStation b = Start("STATION-B", [&c](const std::function<void()>& hold) {
        hold();  // until the clerk's list has read its rows
        klv::db::Transaction tx;
        if (tx.begin_all(30) != 0 || klvmisc::HoldInvoiceBatchLock(1) != 0) return std::string("not held");
        APBATCH.clear();
        APB.BatchID = 1;
        if (APBATCH.get(APBATCH.KeyBatchID) != 0 || !c.b_writes()) return std::string("not written");
        hold();  // written, not yet committed
        return std::to_string(tx.commit());
      });
      b.WaitHeld();
      Reopen();
      std::jthread go;  // joined however the browse ends
      ScriptDriver script;
      script.then([&](Window&) {
        b.Go();
        b.WaitHeld();
        go = std::jthread([&b] {
          std::this_thread::sleep_for(std::chrono::seconds(1));
          b.Go();
        });
      });
      script.press(all ? "?DASTAGALL" : "?DASTAG");
      const std::string what = c.what;
      if (what == "claimed") script.answer("&Cancel", "This invoice batch is flagged as being in use |by user CLK.");
      if (what == "deleted")
        script.answer("&OK", "Batch 1 is no longer on file: it was posted or deleted at another station.|The batch was "
                             "not tagged.");
      script.then([&](Window&) {
        std::string tagged;
        for (const TagRow& row : TAGQUE) tagged += (tagged.empty() ? "" : " ") + std::to_string(row.TAGID);
        EXPECT_EQ(tagged, all ? c.tagged_all : c.tagged_one);
        EXPECT_EQ(batches_where("\"BatchID\" IN (2, 3) AND \"InUseBy\" = 'ADM'"), all ? 2 : 0)
            << "the other batches claimed by Tag All alone";
        if (*c.row_after) {
          EXPECT_EQ(batches_where("\"BatchID\" = 1 AND " + std::string(c.row_after)), 1);
        }
      });
      script.press("?CLOSE");
      klvap::BrowseAPBatch();
      if (go.joinable()) go.join();
      script.verify_done();
      EXPECT_EQ(b.End(), "0");
      if (what == "deleted") {
        ASSERT_EQ(script.messages().size(), 1u) << script.transcript_text();
        EXPECT_EQ(script.messages()[0].title, "Batch Not On File");
      }
      EXPECT_EQ(RawRowCount("APBATCH"), c.batches_after) << "no batch row made again";
      EXPECT_EQ(batches_where("\"InUseBy\" = 'ADM'"), 0) << "this clerk's claims given back as the list closed";
      ExpectBooksAgree();
      close_company();
    }
}

}  // namespace
}  // namespace invoices_MoveStations_test
