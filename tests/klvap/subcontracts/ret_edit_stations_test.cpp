// The retention invoice form open on a saved retention payment, a line's release changed
// and not yet confirmed by OK, while another station (a process with a host name of its
// own) posts the invoice's batch or deletes the invoice: that station books and takes back
// the figures last saved, nothing of the edit, and closing the form afterwards puts no
// lines back. The form's station killed in the middle of its edit leaves nothing the
// posting follows, and its copy of the lines goes at the next open of the form; killed
// entering a new payment, its lines go with its reservations at the next opening. The batch
// list opened at another station meanwhile makes no invoice of the copy. A copy the
// company refuses leaves the saved lines as they are, and the clerk is told. Counted
// against the rows a connection of its own reads, with the ledger's invariants after. On
// the database server too (klvap_subcontract_writes).
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <regex>
#include <string>
#include <tuple>

#include "../posting/posting_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "sub_invoice_fixture.hpp"
#include "support/ended_station.hpp"
#include "support/held_station.hpp"
#include "support/own_station.hpp"

namespace subcontracts_ret_edit_stations_test {
namespace {

using namespace subtest;
using klv::ui::Window;

enum class Meanwhile { Posted, Deleted };

int run_ret_form(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPRetInvoice();
  return GLOBALRESPONSE;
}

using klv_test::OwnConnection;
using klv_test::OwnConnectionNumber;

// Every distribution line of the unposted invoices as a connection of its own reads it,
// each column of it, in the order of their ids.
std::string RawLines() {
  const auto c = OwnConnection();
  if (!c) return {};
  klv::db::Statement& st = c->prepare("SELECT * FROM \"APDETB\" ORDER BY \"DetailID\"");
  std::string out;
  while (st.step()) {
    for (int i = 0; i < st.column_count(); ++i) out += std::string(st.column_text(i)) + "|";
    out += "\n";
  }
  st.reset();
  return out;
}

// The company refuses (true) or takes again (false) every new distribution line of the
// unposted invoices, as a server or file whose disk is full refuses them.
void RefuseNewLines(bool refuse) {
  const auto c = OwnConnection();
  if (!c) return;
  const bool server = !klv_test::test_server().empty();
  if (!refuse) {
    c->exec(server ? "DROP TRIGGER klv_test_full ON \"APDETB\"" : "DROP TRIGGER klv_test_full");
    return;
  }
  if (server) {
    c->exec("CREATE OR REPLACE FUNCTION klv_test_full() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION "
            "'could not extend file: No space left on device' USING ERRCODE = 'disk_full'; END$$");
    c->exec("CREATE TRIGGER klv_test_full BEFORE INSERT ON \"APDETB\" FOR EACH ROW EXECUTE FUNCTION klv_test_full()");
  } else {
    c->exec("CREATE TRIGGER klv_test_full BEFORE INSERT ON \"APDETB\" BEGIN SELECT RAISE(ABORT, 'database or disk "
            "is full'); END");
  }
}

// The posted billing's figures and what was released from it, as stored.
struct Released {
  std::int64_t to_be_posted, applied, posted_lines, posted_payments, journal_debits;
  bool operator==(const Released&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Released& r) {
  return o << "to be posted " << r.to_be_posted << ", applied " << r.applied << ", posted lines " << r.posted_lines
           << ", posted retention payments " << r.posted_payments << ", journal debits " << r.journal_debits;
}
Released RawReleased() {
  return {OwnConnectionNumber("SELECT \"RetentionToBePosted\" FROM \"APINV\" WHERE \"InvoiceID\" = ?1", 501),
          OwnConnectionNumber("SELECT \"RetentionBillingsApplied\" FROM \"APINV\" WHERE \"InvoiceID\" = ?1", 501),
          OwnConnectionNumber("SELECT COALESCE(SUM(\"AmtRec\"), 0) FROM \"APDETAIL\" WHERE \"RecInvID\" = ?1", 501),
          OwnConnectionNumber(
              "SELECT COALESCE(SUM(\"ApprovedAmount\"), 0) FROM \"APINV\" WHERE \"Type\" = 'R' AND \"InvoiceID\" <> ?1",
              501),
          OwnConnectionNumber("SELECT COALESCE(SUM(\"Amount\"), 0) FROM \"GLTRANS\" WHERE \"DebitCredit\" = 'D'")};
}

// What the other station does, and whether the clerk presses OK on the edit before closing.
using Case = std::tuple<Meanwhile, bool>;

class RetEditStationsTest : public SubInvoiceTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    SubInvoiceTest::SetUp();
    USERFILE.clear();
    USR.UserID = "ADM";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.MayPostAP = 1;
    ASSERT_EQ(USERFILE.put(), 0);
    GLFISCAL.clear();
    GLF.FiscalPeriod = 1;
    GLF.Label = "Open";
    GLF.Status = "O";
    GLF.StartDate = klv::rt::date(1, 1, 2020);
    GLF.EndDate = klv::rt::date(12, 31, 2039);
    ASSERT_EQ(GLFISCAL.add(), 0);
    ASSERT_NO_FATAL_FAILURE(add_posted_billing_with_retention());
    // The retention payment saved by the form: 300.00 of the posted invoice's 400.00.
    batch_in_buffer();
    BoxDriver save;
    save.type("?APIB:JOBID", "120000")
        .type("?APIB:COSTCODE", "100100S")
        .type("?APIB:INVOICENO", "R-1")
        .type("?THISINVOICEAMOUNT", "300.00")
        .then([this](Window&) { id_ = APIB.InvoiceID; })
        .press("?OK");
    ASSERT_EQ(run_ret_form(InsertRecord), RequestCompleted);
    save.verify_done();
    ASSERT_EQ(lines_of(id_).size(), 1u);
    ASSERT_EQ(RawReleased(), (Released{30000, 0, 0, 0, 0}));
  }
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    SubInvoiceTest::TearDown();
  }
  // Posts batch 3 as the batch browse's posting does; whether it was posted.
  static bool PostBatch() {
    TAGQUE.free();
    ToggleTag(TAGQUE, 3);
    POSTTYPE = 9;
    klvmisc::PostUnasked();
    return POSTTYPE == 99;
  }
  // Deletes the retention invoice as the batch browse does (its release taken back, its
  // lines and the row, under the batch's lock); whether it was deleted.
  static bool DeleteInvoice(klv::rt::ULong invoice) {
    klv::db::Transaction tx;
    klvap::invoices::DeleteCascade cascade;
    bool done = tx.begin_all(5) == 0 && klvmisc::HoldInvoiceBatchLock(3) <= 0 && read_invoice(invoice);
    if (done) klvap::invoices::RunDeleteStep('B', cascade);
    for (const auto& l : lines_of(invoice)) {
      APDETB.clear();
      APDB.DetailID = l.DetailID;
      done = done && APDETB.get(APDETB.KeyDetailID) == 0 && APDETB.remove() == 0;
    }
    return done && read_invoice(invoice) && APINVB.remove() == 0 && tx.commit() == 0;
  }
  // A station started while this one has the company closed, so that it holds none of its
  // connections; this one opens it again once the station is ready.
  klv_test::HeldStation Start(const std::string& host, const klv_test::StationWork& work) {
    klvdata::close_company();
    klv_test::HeldStation s = klv_test::StartHeldStation(host, [this, work](const klv_test::StationPipes& p) {
      klvdata::open_company(root / "co");
      Settings();
      COSTCODELEN = 6;
      const int rc = work(p);
      klvdata::close_company();
      return rc;
    });
    klvdata::open_company(root / "co");
    Settings();
    COSTCODELEN = 6;
    return s;
  }

  klv::rt::ULong id_ = 0;
};

// The clerk lowers the payment to 250.00 (its one line follows) and has not pressed OK when
// the other station posts or deletes the invoice: the posting books the 300.00 saved, the
// delete takes back the 300.00 saved. The clerk's OK then is refused and writes nothing, and
// the Cancel puts no line back.
TEST_P(RetEditStationsTest, AnotherStationPostsOrDeletesTheSavedFiguresNotAnEditBeforeOK) {
  const auto [what, ok_after] = GetParam();
  klv_test::HeldStation b = Start("station-b", [what, invoice = id_](const klv_test::StationPipes& p) {
    p.Say('r');
    p.WaitGo();
    p.Say((what == Meanwhile::Posted ? PostBatch() : DeleteInvoice(invoice)) ? 'd' : 'x');
    return 0;
  });
  ASSERT_EQ(b.Next(), 'r');
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id_));
  BoxDriver change;
  change.type("?THISINVOICEAMOUNT", "250.00")
      .then([&](Window& w) {
        EXPECT_EQ(clip(w.control("?TOTALREC").shown()), "250.00");
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "the other station did not post or delete the invoice";
      });
  if (ok_after)
    change.press("?OK").answer("&OK", what == Meanwhile::Posted ? "Batch 3 is no longer on file"
                                                                : "Another station posted or deleted this record");
  change.press("?CANCEL");
  EXPECT_EQ(run_ret_form(ChangeRecord), RequestCancelled);
  change.verify_done();
  EXPECT_EQ(b.End(), 0);
  const Released expected = what == Meanwhile::Posted ? Released{0, 30000, 30000, 30000, 30000}
                                                      : Released{0, 0, 0, 0, 0};
  EXPECT_EQ(RawReleased(), expected);
  EXPECT_EQ(posting_test::RawRowCount("APINVB"), 0);
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 0);
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, RetEditStationsTest,
                         ::testing::Combine(::testing::Values(Meanwhile::Posted, Meanwhile::Deleted), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Meanwhile::Posted ? "Posted" : "Deleted") +
                                  (std::get<1>(info.param) ? "ThenOK" : "ThenCancel");
                         });

using RetEditRepairTest = RetEditStationsTest;

// The clerk lowers the payment to 250.00 and, before OK, another station opens the batch
// list, whose repair of the unposted invoices looks for lines without their invoice: the
// copy the clerk edits is no invoice's lines and no invoice is made for it (the rows of
// APINVB as before, no repair told). The clerk's OK then saves the edit once: one line,
// 250.00 released.
TEST_F(RetEditRepairTest, TheBatchListOpenedAtAnotherStationLeavesTheEditAlone) {
  klv_test::HeldStation b = Start("station-b", [](const klv_test::StationPipes& p) {
    p.Say('r');
    p.WaitGo();
    BoxDriver browse;
    browse.press("?CLOSE");
    klvap::BrowseAPBatch();
    p.Say(browse.boxes.empty() ? 'd' : 'm');
    return 0;
  });
  ASSERT_EQ(b.Next(), 'r');
  const std::int64_t id = id_;
  auto invoices = [] { return OwnConnectionNumber("SELECT COUNT(*) FROM \"APINVB\""); };
  auto highest = [] { return OwnConnectionNumber("SELECT MAX(\"InvoiceID\") FROM \"APINVB\""); };
  auto lines = [](std::int64_t invoice) {
    return OwnConnectionNumber("SELECT COUNT(*) FROM \"APDETB\" WHERE \"InvoiceID\" = ?1", invoice);
  };
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id_));
  BoxDriver change;
  change.type("?THISINVOICEAMOUNT", "250.00")
      .then([&](Window& w) {
        EXPECT_EQ(clip(w.control("?TOTALREC").shown()), "250.00");
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "the batch list told a repair of the unposted invoices";
        EXPECT_EQ(invoices(), 1);
        EXPECT_EQ(highest(), id);
        EXPECT_EQ(lines(id), 1) << "the saved line";
        EXPECT_EQ(posting_test::RawRowCount("APDETB"), 2) << "the saved line and the clerk's copy of it";
      })
      .press("?OK");
  EXPECT_EQ(run_ret_form(ChangeRecord), RequestCompleted);
  change.verify_done();
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(invoices(), 1);
  EXPECT_EQ(highest(), id);
  EXPECT_EQ(lines(id), 1);
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 1);
  EXPECT_EQ(OwnConnectionNumber("SELECT COALESCE(SUM(\"AmtRec\"), 0) FROM \"APDETB\" WHERE \"InvoiceID\" = ?1", id),
            25000);
  EXPECT_EQ(RawReleased(), (Released{25000, 0, 0, 0, 0}));
}

using RetEditRefusedTest = RetEditStationsTest;

// The company refuses new distribution lines (its disk full) as the clerk opens the saved
// retention payment for a change, so the station's copy of its lines cannot be made: one
// box says the lines cannot be changed in this opening and nothing of them was written; the
// entries that would build or spread them are disabled. Closing with Cancel, or OK after a
// change of the description only, leaves every line as saved (each column, through a
// connection of its own) and the posted invoice's figures as they were; the description
// is saved.
TEST_F(RetEditRefusedTest, ALineCopyTheCompanyRefusesLeavesTheLinesAsSavedAndTellsTheClerk) {
  const std::string saved = RawLines();
  ASSERT_NE(saved, "");
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    RefuseNewLines(true);
    batch_in_buffer();
    ASSERT_TRUE(read_invoice(id_));
    BoxDriver change;
    change.answer("&OK", "The lines of this invoice could not be set aside for the change.")
        .then([&](Window& w) {
          RefuseNewLines(false);
          ASSERT_EQ(change.boxes.size(), 1u);
          const auto& box = change.boxes.front();
          EXPECT_EQ(box.title, "Lines Cannot Be Changed");
          EXPECT_FALSE(std::regex_search(box.text, std::regex(R"(\(-?\d+\))"))) << box.text;
          EXPECT_NE(box.text.find("|The lines cannot be changed in this opening; nothing of them was written.  The "
                                  "rest of the invoice may be changed and saved; to change its lines, close it and "
                                  "open it again."),
                    std::string::npos)
              << box.text;
          for (const char* c : {"?THISINVOICEAMOUNT", "?APIB:COSTCODE", "?APPORTIONPERCENT", "?APPORTIONOLDEST"})
            EXPECT_FALSE(w.control(c).enabled()) << c;
          EXPECT_TRUE(w.control("?RECONCILE").hidden);
          EXPECT_EQ(RawLines(), saved) << "no copy and no line written as the form opened";
        });
    if (ok) change.type("?APIB:DESCRIPTION", "Retention, second half").press("?OK");
    else change.press("?CANCEL");
    EXPECT_EQ(run_ret_form(ChangeRecord), ok ? RequestCompleted : RequestCancelled);
    change.verify_done();
    EXPECT_EQ(change.boxes.size(), 1u);
    EXPECT_EQ(RawLines(), saved);
    EXPECT_EQ(RawReleased(), (Released{30000, 0, 0, 0, 0}));
  }
  EXPECT_EQ(OwnConnectionNumber("SELECT COUNT(*) FROM \"APINVB\" WHERE \"InvoiceID\" = ?1 AND \"Description\" = "
                "'Retention, second half'",
                id_),
            1);
}

// Station B holds the company file in a write of its own (a batch added, not yet
// committed, as a posting holds it) past the wait as the clerk here opens the saved
// retention payment for a change: the copy's number cannot be reserved. The box gives the
// data layer's sentence of why; no line is written while B holds the file or after it
// lets go, and the clerk's OK then saves the description alone. On the server another
// station's open write keeps no one from the rows the copy adds: nothing to hold there.
TEST_F(RetEditRefusedTest, AnotherStationsWriteKeepingTheCompanyFileLeavesTheLinesAsSaved) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the company file's write lock";
  const std::string saved = RawLines();
  klv_test::HeldStation b = Start("station-b", [](const klv_test::StationPipes& p) {
    klv::db::Transaction tx;
    if (tx.begin_all(5) != 0) return 1;
    APBATCH.clear();
    APB.BatchID = 4;
    APB.Description = "Week 6";
    if (APBATCH.add() != 0) return 1;
    p.Say('w');
    p.WaitGo();
    p.Say(tx.commit() == 0 ? 'd' : 'x');
    return 0;
  });
  ASSERT_EQ(b.Next(), 'w');
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id_));
  BoxDriver change;
  change
      .answer("&OK", "The lines of this invoice could not be set aside for the change.  The company's files are in "
                     "use: another station is writing to them")
      .then([&](Window& w) {
        EXPECT_FALSE(w.control("?THISINVOICEAMOUNT").enabled());
        EXPECT_EQ(RawLines(), saved);
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "station B did not commit its write";
      })
      .type("?APIB:DESCRIPTION", "Retention, second half")
      .press("?OK");
  EXPECT_EQ(run_ret_form(ChangeRecord), RequestCompleted);
  change.verify_done();
  EXPECT_EQ(b.End(), 0);
  ASSERT_EQ(change.boxes.size(), 1u);
  EXPECT_EQ(change.boxes.front().title, "Lines Cannot Be Changed");
  EXPECT_EQ(RawLines(), saved);
  EXPECT_EQ(RawReleased(), (Released{30000, 0, 0, 0, 0}));
  EXPECT_EQ(posting_test::RawRowCount("APBATCH"), 2) << "B's batch 4 beside batch 3";
  EXPECT_EQ(OwnConnectionNumber("SELECT COUNT(*) FROM \"APINVB\" WHERE \"InvoiceID\" = ?1 AND \"Description\" = "
                "'Retention, second half'",
                id_),
            1);
}

using RetEditKilledTest = RetEditStationsTest;

// Station A is killed with the payment lowered to 250.00 on its form; this station then
// posts the batch: the 300.00 saved is booked, and the next open of the form here takes
// away what A's edit left on file.
TEST_F(RetEditKilledTest, AStationKilledInItsEditLeavesNothingThePostingFollows) {
  klv_test::HeldStation a = Start("station-a", [this, invoice = id_](const klv_test::StationPipes& p) {
    batch_in_buffer();
    if (!read_invoice(invoice)) return 1;
    BoxDriver change;
    change.type("?THISINVOICEAMOUNT", "250.00")
        .then([&p](Window&) {
          p.Say('e');
          p.WaitGo();  // killed here
        })
        .press("?CANCEL");
    return run_ret_form(ChangeRecord) == RequestCancelled ? 0 : 1;
  });
  ASSERT_EQ(a.Next(), 'e');
  ::kill(a.pid(), SIGKILL);
  EXPECT_EQ(a.End(), -1);
  EXPECT_TRUE(PostBatch());
  EXPECT_EQ(RawReleased(), (Released{0, 30000, 30000, 30000, 30000}));
  EXPECT_EQ(posting_test::RawRowCount("APINVB"), 0);
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 1) << "A's copy of the line";
  // A new retention payment opened in a batch of its own and closed here: A's copy of the
  // lines goes with it.
  APBATCH.clear();
  APB.BatchID = 4;
  APB.Description = "Week 6";
  ASSERT_EQ(APBATCH.add(), 0);
  BoxDriver look;
  look.press("?CANCEL");
  EXPECT_EQ(run_ret_form(InsertRecord), RequestCancelled);
  look.verify_done();
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 0);
  // A's note of its lock on the copy stays until the next opening, which drops it: the lock
  // went with A. (Before, it stayed after every later opening.)
  const std::string notes =
      "SELECT COUNT(*) FROM \"_klv_reserved\" WHERE \"station\" = 'station-a' AND \"tbl\" LIKE '%process lock "
      "unconfirmed retention lines %'";
  EXPECT_EQ(OwnConnectionNumber(notes), 1);
  klv_test::WaitTillStationEnded("station-a");
  klvdata::close_company();
  klvdata::open_company(root / "co");
  Settings();
  EXPECT_EQ(OwnConnectionNumber(notes), 0);
}

// The saved payment deleted, station A (signed in) enters a new retention payment of
// 300.00: its release line is on file under the id it holds, and A is killed before its OK
// saves the header.
// At the next opening here the lines go with A's reservations, as its unsaved work: the
// batch list then tells no repair and makes no invoice of them (before, an invoice of no
// vendor in batch 3 released the retention as a trade invoice), and the posted billing's
// retention stands as the delete left it.
TEST_F(RetEditKilledTest, ANewPaymentKilledBeforeItsSaveLeavesNoInvoiceOfItsLines) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  ASSERT_TRUE(DeleteInvoice(id_));
  ASSERT_EQ(RawReleased(), (Released{0, 0, 0, 0, 0}));
  ASSERT_EQ(klvdata::set_password("ADM", "station pass", klvdata::MinPasswordIterations), 0);
  klv_test::HeldStation a = Start("station-a", [this](const klv_test::StationPipes& p) {
    if (!klvdata::sign_in("ADM", "station pass").ok) return 1;
    batch_in_buffer();
    BoxDriver add;
    add.type("?APIB:JOBID", "120000")
        .type("?APIB:COSTCODE", "100100S")
        .type("?APIB:INVOICENO", "R-2")
        .type("?THISINVOICEAMOUNT", "300.00")
        .then([&p](Window&) {
          p.Say('e');
          p.WaitGo();  // killed here
        })
        .press("?CANCEL");
    return run_ret_form(InsertRecord) == RequestCancelled ? 0 : 1;
  });
  ASSERT_EQ(a.Next(), 'e');
  auto unsaved_lines = [] { return posting_test::RawRowCount("APDETB"); };
  ASSERT_GT(unsaved_lines(), 0) << "A's release lines are on file before its save";
  EXPECT_EQ(OwnConnectionNumber("SELECT COALESCE(SUM(\"AmtRec\"), 0) FROM \"APDETB\""), 30000);
  EXPECT_EQ(posting_test::RawRowCount("APINVB"), 0);
  ::kill(a.pid(), SIGKILL);
  EXPECT_EQ(a.End(), -1);
  klv_test::WaitTillStationEnded("station-a");

  // The next opening, then the batch list.
  klvdata::close_company();
  klvdata::open_company(root / "co");
  Settings();
  COSTCODELEN = 6;
  EXPECT_EQ(unsaved_lines(), 0);
  BoxDriver browse;
  browse.press("?CLOSE");
  klvap::BrowseAPBatch();
  browse.verify_done();
  EXPECT_TRUE(browse.boxes.empty()) << browse.boxes.front().title << ": " << browse.boxes.front().text;
  EXPECT_EQ(posting_test::RawRowCount("APINVB"), 0) << "no invoice of no vendor made of A's lines";
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 0);
  EXPECT_EQ(OwnConnectionNumber("SELECT COUNT(*) FROM \"_klv_reserved\" WHERE \"station\" = 'station-a'"), 0);
  EXPECT_EQ(RawReleased(), (Released{0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace subcontracts_ret_edit_stations_test
