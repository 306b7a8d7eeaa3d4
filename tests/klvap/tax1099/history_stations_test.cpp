// Two stations (processes with host names of their own) and the 1099 history form: the
// other station adds the same vendor's row for the year while this clerk's insert is on its
// way to the save, or changes the vendor's 1099 settings while the form is open. One row a
// vendor and year is kept; a setting the clerk did not change is not written over; one both
// changed is told before anything is saved. The recalculation from the books runs wholly
// after a history save it meets at another station, and a posting adds to the row such a
// save added, a posting of several batches holding the rows before it writes a vendor. The
// vendor payments' recalculations wait for such a save, and a row's delete from the vendor
// form waits for a writer of every vendor's rows. Counted against the raw rows of every
// station's view; the ledger's invariants hold. On the database server too (klvap_1099_history_writes).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "desk_fixture.hpp"
#include "klvap/tax1099/Print1099Setup.hpp"
#include "klvap/tax1099/Recalc1099.hpp"
#include "klvap/tax1099/UpdateAPHist.hpp"
#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "support/held_station.hpp"

namespace tax1099_history_stations_test {
namespace {

using namespace desk_test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

int run(klv::rt::Long request) {
  GLOBALREQUEST = request;
  klvap::tax1099::UpdateAPHist();
  return GLOBALRESPONSE;
}

class HistoryStationsTest : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    add_vendor(12, "Ridge Electric", 1, 7, "12-3456789");
    add_history(12, 2025, "1500.00");
  }
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    DeskTest::TearDown();
  }
  void Reopen() {
    klvdata::open_company(root / "co");
    USERID = "ADM";
  }
  // A station that, at the test's go, makes `change` (true when written) and says 'd' when
  // it has ('x' when it failed); it says 'r' first, which the test has read on return.
  klv_test::HeldStation ChangedElsewhere(std::function<bool()> change) {
    klvdata::close_company();
    klv_test::HeldStation b =
        klv_test::StartHeldStation("station-b", [this, change](const klv_test::StationPipes& p) {
          Reopen();
          p.Say('r');
          p.WaitGo();
          p.Say(change() ? 'd' : 'x');
          klvdata::close_company();
          return 0;
        });
    Reopen();
    EXPECT_EQ(b.Next(), 'r');
    return b;
  }
  // A station that, at the test's go, sets vendor 12's 1099 type and federal id as the
  // vendor form saves them, and says 'd' when it has.
  klv_test::HeldStation VendorChangedElsewhere(int type, const std::string& id) {
    return ChangedElsewhere([type, id] {
      if (!read_vendor(12)) return false;
      APV.Print1099 = static_cast<klv::rt::Byte>(type);
      APV.FederalID = id;
      return APVENDOR.put() == 0;
    });
  }
  // A station saving vendor `vendor`'s 1099 history as the history form's save does: at once,
  // or at the test's go when `ready` (it says 'r' first), it takes the lock of the vendor's
  // rows, makes `write`, says 'a' and holds its transaction open until the next go; then
  // `before_commit` (when given) and the commit, and says 'c' (or 'x' when they failed).
  klv_test::HeldStation HistorySavedElsewhere(bool ready, klv::rt::ULong vendor, const std::function<bool()>& write,
                                              const std::function<bool()>& before_commit = {}) {
    klvdata::close_company();
    klv_test::HeldStation b =
        klv_test::StartHeldStation("station-b", [&, ready, vendor](const klv_test::StationPipes& p) {
          Reopen();
          if (ready) {
            p.Say('r');
            p.WaitGo();
          }
          klv::db::Transaction tx;
          if (tx.begin_all(5) != 0 || klvmisc::HoldVendorHistoryLock(static_cast<long>(vendor)) > 0) return 2;
          if (!write()) return 3;
          p.Say('a');
          p.WaitGo();
          const int rc = !before_commit || before_commit() ? tx.commit() : -1;
          p.Say(rc == 0 ? 'c' : 'x');
          klvdata::close_company();
          return rc == 0 ? 0 : 4;
        });
    Reopen();
    return b;
  }
};

// A history save's write: vendor `vendor`'s row of `year` added with `amount`.
std::function<bool()> RowAdded(klv::rt::ULong vendor, int year, const char* amount) {
  return [=] {
    add_history(vendor, year, amount);
    return true;
  };
}

// A history save's write: vendor 12's 2025 row given the amount 1,600.00.
bool Row2025Changed() {
  if (!read_history(12, 2025)) return false;
  APH.Amount = std::string_view("1600.00");
  return APHIST.put() == 0;
}

// Station B adds vendor 12's row for 2024 (as the form's save does, under the lock of the
// vendor's rows) and holds it uncommitted while the clerk here, with the form open and
// filled in, presses OK on the same
// vendor and year: OK's look finds nothing yet; the save, reading again inside its
// transaction once B has committed, refuses. One row for 2024: B's.
TEST_F(HistoryStationsTest, TwoStationsAddingOneVendorsYearMakeOneRow) {
  const long rows_before = posting_test::RawRowCount("APHIST");
  klv_test::HeldStation b = HistorySavedElsewhere(true, 12, RowAdded(12, 2024, "400.00"));
  ASSERT_EQ(b.Next(), 'r');
  // The go given from a thread of its own, joined however the script ends.
  klv_test::LaterGo go;
  ScriptDriver s;
  s.expect_window("Adding a Vendor Record")
      .type("?APH:VendorID", "12")
      .type("?APH:Year", "2024")
      .type("?APH:Amount", "300")
      .then([&](Window&) {
        b.Go();
        ASSERT_EQ(b.Next(), 'a');
        // B commits while this OK's save waits for it.
        go.After(b, 1000);
      })
      .press("?OK")
      .answer("&OK", "Vendor 12 already has its 1099 row for 2024, with the amount paid 400.00: it was added at "
                     "another station while this form was open.|Nothing was saved: change that row instead.")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  s.verify_done();
  go.Join();
  EXPECT_EQ(b.Next(), 'c');
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawRowCount("APHIST"), rows_before + 1);
  EXPECT_EQ(klv::db::rows(APHIST, APHIST.KeyVendorYear, klv::rt::ULong(12), klv::rt::Short(2024)).size(), 1u);
  ASSERT_TRUE(read_history(12, 2024));
  EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("400"))));
}

// While the clerk changes only the amount of vendor 12's 2025 row, station B changes the
// vendor's 1099 type and federal id: the save keeps B's settings, and the change note names
// the amount alone.
TEST_F(HistoryStationsTest, SettingsTheClerkDidNotChangeAreNotWrittenOver) {
  set_change_notes(1);
  ASSERT_TRUE(read_history(12, 2025));
  klv_test::HeldStation b = VendorChangedElsewhere(3, "98-7654321");
  ASSERT_TRUE(read_history(12, 2025));
  ScriptDriver s;
  s.type("?APH:Amount", "1600")
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd');
      })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(b.End(), 0);
  ASSERT_TRUE(read_vendor(12));
  EXPECT_EQ(APV.Print1099, 3);
  EXPECT_EQ(klv::rt::clip(APV.FederalID.str()), "98-7654321");
  EXPECT_EQ(APV.Print1099Box, 7);
  ASSERT_TRUE(read_history(12, 2025));
  EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("1600"))));
  EXPECT_EQ(notes(), std::vector<std::string>{"The following change was made to this Vendor record:\r\n"
                                              "> Amount paid in 2025 was changed from 1,500.00 to 1,600.00.\r\n"});
}

// The clerk switches vendor 12 to 1099-INT while station B switches it to 1099-NEC: OK
// tells what B set and saves nothing; a second OK saves the clerk's type and amount.
TEST_F(HistoryStationsTest, ATypeChangedAtBothStationsIsToldAndASecondOKSavesTheClerks) {
  ASSERT_TRUE(read_history(12, 2025));
  klv_test::HeldStation b = VendorChangedElsewhere(3, "12-3456789");
  ASSERT_TRUE(read_history(12, 2025));
  ScriptDriver s;
  s.choose("?APV:Print1099", "Print 1099-INT")
      .type("?APH:Amount", "1700")
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd');
      })
      .press("?OK")
      .answer("&OK", "Vendor 12's 1099 settings were changed at another station while this form was open: the "
                     "1099 type is now 1099-NEC (it was 1099-MISC).|Nothing was saved.  Press OK again to save "
                     "this form's settings over them, or Cancel to keep them.")
      .then([](Window&) {
        const klv::abc::BufferGuard keep_vendor(APV);
        const klv::abc::BufferGuard keep_row(APH);
        EXPECT_TRUE(read_vendor(12));
        EXPECT_EQ(APV.Print1099, 3);
        EXPECT_TRUE(read_history(12, 2025));
        EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("1500"))));
      })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(b.End(), 0);
  ASSERT_TRUE(read_vendor(12));
  EXPECT_EQ(APV.Print1099, 2);
  ASSERT_TRUE(read_history(12, 2025));
  EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("1700"))));
}

// The 1099 desk open while another station saves its own 1099 options, and a history save
// here refused by a clash and rolled back (the clerk's Cancel at the clash): closing the desk
// with nothing changed here writes nothing and says nothing, and the other station's options
// stand. (The desk wrote its unchanged options back at its close, whose record the rollback
// had let go, and the clerk read "Record No Longer on File ... The change was not saved"
// with nothing to save.)
TEST_F(HistoryStationsTest, TheDeskClosedWithNothingChangedSaysNothingBesideAnotherStationsOptions) {
  ASSERT_EQ(klvap::tax1099::Fetch1099Options(), "");
  klv_test::HeldStation b = ChangedElsewhere([] {
    if (!klvap::tax1099::Fetch1099Options().empty()) return false;
    APL.NameTo = "Other Station";
    return APLIMITS.put() == 0;
  });
  ScriptDriver s;
  s.expect_window("1099 Printing Options")
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd');
        // The history form's save, refused by the clash, rolls its transaction back.
        klv::db::Transaction tx;
        ASSERT_EQ(tx.begin_all(5), 0);
        tx.rollback();
      })
      .press("?Close");
  klvap::tax1099::Print1099Setup();
  s.verify_done();
  EXPECT_EQ(b.End(), 0);
  for (const klv::ui::MessageBox& box : s.messages()) ADD_FAILURE() << box.title << ": " << box.text;
  ASSERT_EQ(klvap::tax1099::Fetch1099Options(), "");
  EXPECT_EQ(klv::rt::clip(APL.NameTo.str()), "Other Station");
}

// Vendor 12's books: one invoice paid in full by a posted payment of 300.00 in 2024 and one
// of 1,700.00 in 2025.
void PaidIn2024And2025() {
  APINV.clear();
  API.InvoiceID = 501;
  API.VendorID = 12;
  API.InvoiceNo = "R-501";
  API.ApprovedAmount = std::string_view("2000.00");
  API.Payments = std::string_view("2000.00");
  API.PayStatusFlag = "P";
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
  for (const auto& [year, amount] : {std::pair{2024, "300.00"}, std::pair{2025, "1700.00"}}) {
    APINVPMT.clear();
    APIP.InvoiceID = 501;
    APIP.PaidDate = klv::rt::date(3, 1, year);
    APIP.AmountPaid = std::string_view(amount);
    APIP.Posted = 1;
    ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  }
}

// Station B's history form saves vendor 12's rows (under the lock its save takes) and holds
// its transaction open while the clerk here recalculates every vendor from the books: the
// recalculation waits for B's commit, then reads the rows as B left them, so the vendor
// keeps one row a year, each with the books' figure, and the run is done. (Before, on the
// server, it added a second 2024 row beside B's, or met B's changed 2025 row at its write
// and rolled back.)
TEST_F(HistoryStationsTest, ARecalculationWaitsForAHistorySaveAtAnotherStation) {
  PaidIn2024And2025();
  struct Case {
    const char* name;
    bool insert;  // B adds the 2024 row; otherwise B changes the 2025 row
  };
  for (const Case& c : {Case{"a row added", true}, Case{"a row changed", false}}) {
    SCOPED_TRACE(c.name);
    klv_test::HeldStation b =
        HistorySavedElsewhere(false, 12, c.insert ? RowAdded(12, 2024, "400.00") : Row2025Changed);
    ASSERT_EQ(b.Next(), 'a');
    klv_test::LaterGo go;
    go.After(b, 1000);
    const klvap::tax1099::Recalc1099Outcome r = klvap::tax1099::RecalcAll1099History();
    go.Join();
    EXPECT_TRUE(r.done) << r.error;
    EXPECT_EQ(b.Next(), 'c');
    EXPECT_EQ(b.End(), 0);
    EXPECT_EQ(posting_test::RawRowCount("APHIST"), 2);
    for (const auto& [year, amount] : {std::pair{2024, "300"}, std::pair{2025, "1700"}}) {
      EXPECT_EQ(klv::db::rows(APHIST, APHIST.KeyVendorYear, klv::rt::ULong(12), klv::rt::Short(year)).size(), 1u)
          << year;
      ASSERT_TRUE(read_history(12, year));
      EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view(amount)))) << year;
    }
    // The next case starts from the rows as they were.
    if (read_history(12, 2024)) {
      EXPECT_EQ(APHIST.remove(), 0);
    }
    ASSERT_TRUE(read_history(12, 2025));
    APH.Amount = std::string_view("1500.00");
    ASSERT_EQ(APHIST.put(), 0);
  }
}

// Station B's history form saves a vendor's row for 2026 (under the lock its save takes)
// and holds its transaction open while this station posts a payment of the vendor in 2026:
// a prepaid invoice of a batch, or a check of the check run. The posting waits for B's
// commit, then adds to B's row: one row for 2026 with the sum of both. (Before, on the
// server, the posting found no row and added a second one beside B's.)
TEST_F(HistoryStationsTest, APostingAddsToAHistoryRowSavedAtAnotherStation) {
  posting_test::AddPostingBooks();
  struct ReleaseClock {
    ~ReleaseClock() { klv::rt::release_clock(); }
  } release;
  using posting_test::Invoice;
  struct Case {
    const char* name;
    klv::rt::ULong vendor;        // without a row for 2026
    std::function<void()> enter;  // what is posted, entered before B starts
    std::function<long()> post;
  };
  const std::vector<Case> cases = {
      {"a prepaid invoice", 12,
       [] {
         posting_test::AddBatch(1);
         posting_test::AddInvoice(1, Invoice{.id = 1, .vendor = 12, .lines = {{.amount = 30000}}, .prepaid = 1,
                                             .check_no = "H-7", .check_account = "1000"});
       },
       [] { return posting_test::Post({1}); }},
      {"a check run", 100,
       [] {
         posting_test::AddBatch(2);
         posting_test::AddInvoice(2, Invoice{.id = 2, .vendor = 100, .lines = {{.amount = 30000}}});
         ASSERT_EQ(posting_test::Post({2}), 99);
         klv::rt::Long posted = 0;
         APINV.clear();
         APINV.set();
         while (APINV.next() == 0)
           if (API.VendorID == 100) posted = API.InvoiceID;
         ASSERT_NE(posted, 0);
         posting_test::PrintedPayment(posted, "1001", 30000);
       },
       [] { return posting_test::PostChecks(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.enter();
    const long rows_before = posting_test::RawRowCount("APHIST");
    const klv::rt::ULong vendor = c.vendor;
    klv_test::HeldStation b = HistorySavedElsewhere(false, vendor, RowAdded(vendor, 2026, "400.00"));
    ASSERT_EQ(b.Next(), 'a');
    klv_test::LaterGo go;
    go.After(b, 1000);
    ScriptDriver s;
    const long posted = c.post();
    go.Join();
    s.verify_done();
    EXPECT_EQ(posted, 99);
    EXPECT_EQ(b.Next(), 'c');
    EXPECT_EQ(b.End(), 0);
    EXPECT_EQ(posting_test::RawRowCount("APHIST"), rows_before + 1);
    const auto rows = klv::db::rows(APHIST, APHIST.KeyVendorYear, vendor, klv::rt::Short(2026));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(read_history(vendor, 2026));
    EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("700"))));
    // B's amount, not in the books, taken out again: the rest is what the books paid.
    APH.Amount = std::string_view("300.00");
    ASSERT_EQ(APHIST.put(), 0);
    posting_test::ExpectBooksAgree();
  }
}

// Station B's history form saves vendor 12's row for 2026: under the lock its save takes it
// adds the row, then holds its transaction until the test's go, when it writes the vendor's
// federal id (as the save's step that writes the vendor) and commits. Meanwhile this station
// posts two batches: the first owes vendor 12 (its balance written after the batch), the
// second holds an invoice of vendor 12 paid on entry in 2026. The posting holds every
// vendor's history rows before its first write, so it waits for B, whose vendor write meets
// nothing of the posting's; then it adds the payment to B's row. (Before, the posting wrote
// vendor 12 after its first batch and waited for the history rows at its second while B
// waited for vendor 12: the server broke the deadlock by cancelling one side whole. On a
// company file B's transaction already kept the posting out.)
TEST_F(HistoryStationsTest, APostingOfSeveralBatchesHoldsTheHistoryBeforeItWritesAVendor) {
  posting_test::AddPostingBooks();
  struct ReleaseClock {
    ~ReleaseClock() { klv::rt::release_clock(); }
  } release;
  using posting_test::Invoice;
  posting_test::AddBatch(1);
  posting_test::AddInvoice(1, Invoice{.id = 1, .vendor = 12, .lines = {{.amount = 10000}}});
  posting_test::AddBatch(2);
  posting_test::AddInvoice(2, Invoice{.id = 2, .vendor = 12, .lines = {{.amount = 30000}}, .prepaid = 1,
                                      .check_no = "H-7", .check_account = "1000"});
  const long rows_before = posting_test::RawRowCount("APHIST");
  klv_test::HeldStation b = HistorySavedElsewhere(false, 12, RowAdded(12, 2026, "400.00"), [] {
    // B's save writes the vendor too, which the posting has written meanwhile.
    if (!read_vendor(12)) return false;
    APV.FederalID = "98-7654321";
    return APVENDOR.put() == 0;
  });
  ASSERT_EQ(b.Next(), 'a');
  // B's go once the posting has written its first batch's vendors and waits.
  klv_test::LaterGo go;
  go.After(b, 1500);
  ScriptDriver s;
  const long posted = posting_test::Post({1, 2});
  go.Join();
  s.verify_done();
  EXPECT_EQ(posted, 99);
  EXPECT_EQ(b.Next(), 'c');
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawRowCount("APHIST"), rows_before + 1);
  EXPECT_EQ(posting_test::RawHistory(12, 2026), (posting_test::RawYear{1, 70000}));
  ASSERT_TRUE(read_vendor(12));
  EXPECT_EQ(klv::rt::clip(APV.FederalID.str()), "98-7654321");
  EXPECT_EQ(APV.CurrentBalance.units(), 10000);
  // B's amount, not in the books, taken out again: the rest is what the books paid.
  ASSERT_TRUE(read_history(12, 2026));
  APH.Amount = std::string_view("300.00");
  ASSERT_EQ(APHIST.put(), 0);
}

// Station B's history form adds vendor 12's row of a year under the lock its save takes and
// holds its transaction open while this station recalculates the vendor's payments: from
// the vendor form for vendor 12 (every year's row rebuilt from the books), or from the
// vendor list for every vendor (this year's row). The recalculation waits for B's commit and
// then rebuilds B's row: one row a year, with the books' figure. (Before, on the server, it
// found no row, added one, and B's row stood beside it. On a company file B's transaction
// already kept the recalculation out.)
TEST_F(HistoryStationsTest, TheVendorPaymentsRecalculationsWaitForAHistorySaveAtAnotherStation) {
  PaidIn2024And2025();
  const int this_year = klv::rt::year(klv::rt::today());
  struct Case {
    const char* name;
    int year;  // of B's row
    std::function<void()> recalc;
    std::vector<std::pair<int, posting_test::RawYear>> after;  // year: vendor 12's rows
  };
  const std::vector<Case> cases = {
      {"the vendor form's", 2024,
       [] {
         ASSERT_TRUE(read_vendor(12));
         ScriptDriver s;
         s.answer("&Proceed", "for the current vendor record.").answer("&OK", "Figures have been recalculated.");
         klvap::RecalcVendorPayments();
         s.verify_done();
       },
       {{2024, {1, 30000}}, {2025, {1, 170000}}}},
      {"every vendor's", this_year, [] { EXPECT_TRUE(klvap::RecalcAllVendorBalances({})); },
       {{this_year, {1, 0}}, {2025, {1, 150000}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    klv_test::HeldStation b = HistorySavedElsewhere(false, 12, RowAdded(12, c.year, "400.00"));
    ASSERT_EQ(b.Next(), 'a');
    klv_test::LaterGo go;
    go.After(b, 1000);
    c.recalc();
    go.Join();
    EXPECT_EQ(b.Next(), 'c');
    EXPECT_EQ(b.End(), 0);
    for (const auto& [y, rows] : c.after) EXPECT_EQ(posting_test::RawHistory(12, y), rows) << y;
    // The next case starts from the rows as they were.
    for (const int y : {2024, 2026})
      while (read_history(12, y)) ASSERT_EQ(APHIST.remove(), 0);
    if (!read_history(12, 2025)) add_history(12, 2025, "1500.00");
    ASSERT_TRUE(read_history(12, 2025));
    APH.Amount = std::string_view("1500.00");
    ASSERT_EQ(APHIST.put(), 0);
  }
}

// Station B holds every vendor's history rows, as a recalculation or a posting does, and
// has read vendor 12's row for 2025, which it writes at the test's go. The clerk here
// deletes that row from the vendor form's list of amounts paid: the delete waits for B,
// whose write stands, and is then told that the row changed; the row stays as B wrote it.
// (Before, on the server, the delete went through at once and B's write met no row: the
// recalculation or posting under way failed.)
TEST_F(HistoryStationsTest, ARowDeletedFromTheVendorsListWaitsForAWriterOfEveryVendorsRows) {
  struct Settings {
    decltype(INIPATH) ini = INIPATH;
    decltype(GLO::ConfirmCancel) confirm = GLO::ConfirmCancel;
    ~Settings() {
      INIPATH = ini;
      GLO::ConfirmCancel = confirm;
    }
  } keep;
  INIPATH = root.string();
  GLO::ConfirmCancel = 0;
  klvdata::close_company();
  klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this](const klv_test::StationPipes& p) {
    Reopen();
    p.Say('r');
    p.WaitGo();
    klv::db::Transaction tx;
    if (tx.begin_all(5) != 0 || klvmisc::HoldEveryVendorHistoryLock() != 0 || !read_history(12, 2025)) return 2;
    p.Say('a');
    p.WaitGo();
    APH.Amount = std::string_view("1700.00");
    const int rc = APHIST.put() == 0 ? tx.commit() : -1;
    p.Say(rc == 0 ? 'c' : 'x');
    klvdata::close_company();
    return rc == 0 ? 0 : 3;
  });
  Reopen();
  ASSERT_EQ(b.Next(), 'r');
  klv_test::LaterGo go;
  ASSERT_TRUE(read_vendor(12));
  ScriptDriver s;
  s.choose("?CURRENTTAB", 2)
      .then([](Window& w) { EXPECT_EQ(w.control("?LIST:6").row_count(), 1); })
      .then([&](Window&) {
        // B starts once the form is open (its opening writes the clerk's settings).
        b.Go();
        ASSERT_EQ(b.Next(), 'a');
        go.After(b, 1000);
      })
      .press("?DELETE:7")
      .answer("&Yes", "the highlighted record?")
      .answer("&OK", "Another station changed this record after it was read here.")
      .then([](Window& w) { EXPECT_EQ(w.control("?LIST:6").row_count(), 1); })
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  s.verify_done();
  go.Join();
  EXPECT_EQ(b.Next(), 'c');
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawHistory(12, 2025), (posting_test::RawYear{1, 170000}));
  EXPECT_EQ(posting_test::RawRowCount("APHIST"), 1);
}

// Station B's history form saves vendor 12's row of a year (under the lock its save takes)
// and holds its transaction open while the clerk here edits that year in place in the
// vendor form's list of amounts paid and presses Enter: adding 2024 (the list's look before
// the write finds nothing yet), or changing 2025's amount, which B changes too. The list's
// write waits for B's commit, then reads again as the history form's save does: the added
// year is refused in that form's words, the changed one is told as changed at another
// station; the list shows B's row. One row a year, with the figure B's clerk confirmed.
// (Before, on either database, the add went through beside B's row: two rows for 2024; the
// change was told under the title "Edit".)
TEST_F(HistoryStationsTest, AYearEditedInTheVendorsListMeetsAHistorySaveAtAnotherStation) {
  struct Settings {
    decltype(INIPATH) ini = INIPATH;
    decltype(GLO::ConfirmCancel) confirm = GLO::ConfirmCancel;
    ~Settings() {
      INIPATH = ini;
      GLO::ConfirmCancel = confirm;
    }
  } keep;
  INIPATH = root.string();
  GLO::ConfirmCancel = 0;
  struct Case {
    const char* name;
    bool insert;        // the clerk adds 2024, B adding it too; otherwise both change 2025
    const char* title;  // of the box the clerk is shown (the form's own when the box has none)
    const char* told;
    std::vector<std::string> listed;  // the list's rows after it
  };
  const std::vector<Case> cases = {
      {"a year added", true, "Changing a Vendor  (12  Ridge Electric)",
       "Vendor 12 already has its 1099 row for 2024, with the amount paid 400.00: it was added at another station "
       "while this form was open.|Nothing was saved: change that row instead.",
       {"2025 | 1,500.00", "2024 | 400.00"}},
      {"a year changed", false, "Record Changed at Another Station",
       "Another station changed this record after it was read here.", {"2025 | 1,600.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long rows_before = posting_test::RawRowCount("APHIST");
    klv_test::HeldStation b =
        HistorySavedElsewhere(true, 12, c.insert ? RowAdded(12, 2024, "400.00") : Row2025Changed);
    ASSERT_EQ(b.Next(), 'r');
    klv_test::LaterGo go;
    ASSERT_TRUE(read_vendor(12));
    ScriptDriver s;
    s.choose("?CURRENTTAB", 2);
    if (c.insert) {
      s.press("?INSERT:7").type("?EIP", "2024").key("?EIP", klv::ui::Key::Tab).type("?EIP", "300");
    } else {
      s.select_row("?LIST:6", 1).press("?CHANGE:7").key("?EIP", klv::ui::Key::Tab).type("?EIP", "1700");
    }
    s.then([&](Window&) {
         // B starts once the form is open (its opening writes the clerk's settings).
         b.Go();
         ASSERT_EQ(b.Next(), 'a');
         go.After(b, 1000);
       })
        .key("?EIP", klv::ui::Key::Enter)
        .answer("&OK", c.told)
        .then([&c](Window& w) {
          std::vector<std::string> listed;
          for (long r = 1; r <= w.control("?LIST:6").row_count(); ++r) listed.push_back(w.control("?LIST:6").row_text(r));
          EXPECT_EQ(listed, c.listed);
        })
        .press("?Cancel");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
    s.verify_done();
    go.Join();
    EXPECT_EQ(b.Next(), 'c');
    EXPECT_EQ(b.End(), 0);
    const auto told = std::find_if(s.messages().begin(), s.messages().end(),
                                   [&c](const klv::ui::MessageBox& m) { return m.text.find(c.told) != std::string::npos; });
    ASSERT_NE(told, s.messages().end()) << s.transcript_text();
    EXPECT_EQ(told->title, c.title) << told->text;
    EXPECT_EQ(posting_test::RawRowCount("APHIST"), rows_before + (c.insert ? 1 : 0));
    EXPECT_EQ(posting_test::RawHistory(12, 2024), (posting_test::RawYear{c.insert ? 1 : 0, c.insert ? 40000 : 0}));
    EXPECT_EQ(posting_test::RawHistory(12, 2025), (posting_test::RawYear{1, c.insert ? 150000 : 160000}));
    // The next case starts from the rows as they were.
    while (read_history(12, 2024)) ASSERT_EQ(APHIST.remove(), 0);
    ASSERT_TRUE(read_history(12, 2025));
    APH.Amount = std::string_view("1500.00");
    ASSERT_EQ(APHIST.put(), 0);
  }
}

}  // namespace
}  // namespace tax1099_history_stations_test
