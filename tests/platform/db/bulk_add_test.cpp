// Rows added in bulk within a transaction with their numbers reserved ahead: numbered as
// add() numbers them, seen by the reads that follow (a file's or a view's), written with
// the commit only, and a failure told for its row with the whole transaction undone. The
// log of a database file held while many small transactions write, and copied after; their
// commits held and written together.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/bulk.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/view.hpp"
#include "raw_sqlite.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

using klv::db::BulkAdd;

class BulkAddTest : public DbTest {};

// Adds a vendor through `bulk`; answers its number (0 when the add failed).
ULong bulk_vendor(BulkAdd& bulk, const std::string& name, const std::string& sort = "") {
  TVENDOR.clear();
  TV.VendorName = name;
  TV.SortCode = sort;
  return bulk.add(TVENDOR) == 0 ? static_cast<ULong>(TV.VendorID) : 0;
}

TEST_F(BulkAddTest, RowsAreNumberedAsAddNumbersThemAndReadsSeeThemBeforeTheCommit) {
  const ULong first = add_vendor("On file");
  klv::db::Transaction tx;
  ASSERT_EQ(tx.begin(10, {&TVENDOR, &TLINE}), 0) << klv::db::error();
  {
    BulkAdd bulk(BulkAdd::Numbers::Reserved);
    std::vector<ULong> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(bulk_vendor(bulk, "Held " + std::to_string(i)));
    EXPECT_EQ(ids, (std::vector<ULong>{first + 1, first + 2, first + 3, first + 4, first + 5}));
    // Numbered within their leading values, as add() numbers them.
    for (int i = 0; i < 3; ++i) {
      TLINE.clear();
      TL.InvoiceID = static_cast<Long>(ids[0]);
      TL.Item = "Item " + std::to_string(i);
      ASSERT_EQ(bulk.add(TLINE), 0) << TLINE.error();
      EXPECT_EQ(TL.LineNo, i + 1);
    }
    // A view's read sees the rows held back.
    {
      klv::db::View lines(TLINE);
      ASSERT_EQ(lines.open(), 0) << TLINE.error();
      int seen = 0;
      while (lines.next() == 0) ++seen;
      EXPECT_EQ(seen, 3);
    }
    // So does a file's read, and the next number.
    TVENDOR.clear();
    TV.VendorID = ids[2];
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << TVENDOR.error();
    EXPECT_EQ(clip(TV.VendorName.view()), "Held 2");
    EXPECT_EQ(TLINE.records(), 3);
    EXPECT_EQ(bulk_vendor(bulk, "After the read"), first + 6);
    TVENDOR.clear();
    TV.VendorName = "Plain add";
    EXPECT_EQ(TVENDOR.add(), 0) << TVENDOR.error();
    EXPECT_EQ(TV.VendorID, first + 7);
    EXPECT_EQ(bulk_vendor(bulk, "Held at the commit"), first + 8);
  }
  ASSERT_EQ(tx.commit(), 0) << klv::db::error();
  EXPECT_EQ(TVENDOR.records(), 9);
  TVENDOR.clear();
  TV.VendorID = first + 8;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << TVENDOR.error();
  EXPECT_EQ(clip(TV.VendorName.view()), "Held at the commit");
  EXPECT_TRUE(klv::db::reservations().empty());
}

TEST_F(BulkAddTest, RowsOfATransactionRolledBackAreNeverWritten) {
  {
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin(10, {&TVENDOR}), 0) << klv::db::error();
    BulkAdd bulk(BulkAdd::Numbers::Reserved);
    for (int i = 0; i < 3; ++i) EXPECT_NE(bulk_vendor(bulk, "Undone " + std::to_string(i)), 0u);
    tx.rollback();
    EXPECT_EQ(bulk.flush(), 0);  // nothing left to send
  }
  {
    // Rows still held when the bulk add goes stay with the transaction, and go with it.
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin(10, {&TVENDOR}), 0) << klv::db::error();
    {
      BulkAdd bulk(BulkAdd::Numbers::Reserved);
      EXPECT_NE(bulk_vendor(bulk, "Left with the transaction"), 0u);
    }
    tx.rollback();
  }
  EXPECT_EQ(TVENDOR.records(), 0);
  EXPECT_TRUE(klv::db::reservations().empty());
  EXPECT_EQ(add_vendor("After"), 1u);  // the numbers are free again
}

TEST_F(BulkAddTest, AFailureIsToldForItsRowAndTheTransactionIsUndoneWhole) {
  add_vendor("On file", 0, "TAKEN");
  klv::db::Transaction tx;
  ASSERT_EQ(tx.begin(10, {&TVENDOR}), 0) << klv::db::error();
  {
    BulkAdd bulk(BulkAdd::Numbers::Reserved);
    int rc = 0;
    for (const char* sort : {"FIRST", "TAKEN", "THIRD"}) {
      TVENDOR.clear();
      TV.VendorName = sort;
      TV.SortCode = sort;
      if ((rc = bulk.add(TVENDOR)) != 0) break;
    }
    // On the server the rows are held back: the failure comes with them.
    if (rc == 0) rc = bulk.flush(TVENDOR);
    EXPECT_EQ(rc, klv::db::DuplicateKey);
    EXPECT_EQ(klv::db::errorfile(), &TVENDOR);
    if (!server_socket().empty()) {
      EXPECT_NE(klv::db::driver_error().find("TAKEN"), std::string::npos) << klv::db::driver_error();
    }
  }
  tx.rollback();
  EXPECT_EQ(TVENDOR.records(), 1);
  EXPECT_TRUE(klv::db::reservations().empty());
}

// The rows of the vendors' table counted on a connection of its own, as another program
// reads the file (on the server, by the data layer's count).
std::int64_t raw_vendor_count(const std::string& path) {
  if (!server_socket().empty()) return TVENDOR.records();
  sqlite3* h = nullptr;
  std::int64_t n = -1;
  if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT count(*) FROM \"" + TVENDOR.table() + "\"";
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return n;
}

TEST_F(BulkAddTest, ManySmallTransactionsUnderHeldCheckpointsCopyTheLogOnceAfterward) {
  const bool file = server_socket().empty();
  const std::string wal = path + "-wal";
  std::int64_t page = 0;
  if (file) {
    klv::db::Statement& st = klv::db::connection().prepare("PRAGMA page_size");
    ASSERT_TRUE(st.step());
    page = st.column_int(0);
    st.reset();
  }
  // More single-row transactions than the engine's limit of 1,000 log pages holds.
  const int rows = 700;
  std::uintmax_t file_before = 0;
  {
    klv::db::HeldCheckpoints held;
    if (file) file_before = std::filesystem::file_size(path);
    for (int i = 0; i < rows; ++i) {
      klv::db::Transaction tx;
      ASSERT_EQ(tx.begin(10, {&TVENDOR}), 0) << klv::db::error();
      TVENDOR.clear();
      TV.VendorName = "Vendor " + std::to_string(i);
      TV.SortCode = "S" + std::to_string(i);
      ASSERT_EQ(TVENDOR.add(), 0) << TVENDOR.error();
      ASSERT_EQ(tx.commit(), 0) << klv::db::error();
    }
    // Every row committed is read by another connection; none is copied into the file yet,
    // and the log has grown past the limit (copied, it starts again from its head).
    EXPECT_EQ(raw_vendor_count(path), rows);
    if (file) {
      EXPECT_EQ(std::filesystem::file_size(path), file_before);
      EXPECT_GT(std::filesystem::file_size(wal), static_cast<std::uintmax_t>(1000 * page));
    }
  }
  // The next commit copies the log whole, with every row.
  add_vendor("After the hold");
  EXPECT_EQ(raw_vendor_count(path), rows + 1);
  EXPECT_EQ(TVENDOR.records(), rows + 1);
  if (file) {
    EXPECT_GT(std::filesystem::file_size(path), file_before);
    klv::db::Statement& st = klv::db::connection().prepare("PRAGMA wal_autocheckpoint");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column_int(0), 1000);
    st.reset();
  }
}

TEST_F(BulkAddTest, SmallTransactionsUnderHeldCommitsAreWrittenTogetherWhenTheHoldEnds) {
  const bool file = server_socket().empty();
  const ULong changed = add_vendor("Changed in every transaction");
  std::int64_t page = 0;
  if (file) {
    klv::db::Statement& st = klv::db::connection().prepare("PRAGMA page_size");
    ASSERT_TRUE(st.step());
    page = st.column_int(0);
    st.reset();
    klv::db::connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");  // the log empty: its frames counted below
  }
  const int transactions = 60;
  {
    klv::db::HeldCommits held;
    for (int i = 0; i < transactions; ++i) {
      klv::db::Transaction tx;
      ASSERT_EQ(tx.begin(10, {&TVENDOR}), 0) << klv::db::error();
      EXPECT_TRUE(klv::db::in_transaction());
      TVENDOR.clear();
      TV.VendorID = changed;
      ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << TVENDOR.error();
      TV.SortCode = "S" + std::to_string(i);
      ASSERT_EQ(TVENDOR.put(), 0) << TVENDOR.error();
      TVENDOR.clear();
      TV.VendorName = "Vendor " + std::to_string(i);
      ASSERT_EQ(TVENDOR.add(), 0) << TVENDOR.error();
      ASSERT_EQ(tx.commit(), 0) << klv::db::error();
      EXPECT_FALSE(klv::db::in_transaction());
    }
    // A transaction rolled back undoes its own writes alone.
    {
      klv::db::Transaction tx;
      ASSERT_EQ(tx.begin(10, {&TVENDOR}), 0) << klv::db::error();
      TVENDOR.clear();
      TV.VendorID = changed;
      ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << TVENDOR.error();
      TV.SortCode = "Undone";
      ASSERT_EQ(TVENDOR.put(), 0) << TVENDOR.error();
      TVENDOR.clear();
      TV.VendorName = "Undone";
      ASSERT_EQ(TVENDOR.add(), 0) << TVENDOR.error();
      tx.rollback();
    }
    // The thread reads what it committed; on a file another connection reads none of it
    // until the hold ends (on the server each commit is final at once, as ever).
    EXPECT_EQ(TVENDOR.records(), transactions + 1);
    EXPECT_EQ(raw_vendor_count(path), file ? 1 : transactions + 1);
    ASSERT_EQ(held.end(), 0) << klv::db::error();
  }
  EXPECT_EQ(raw_vendor_count(path), transactions + 1);
  TVENDOR.clear();
  TV.VendorID = changed;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0) << TVENDOR.error();
  EXPECT_EQ(clip(TV.SortCode.view()), "S" + std::to_string(transactions - 1));
  if (file) {
    // The pages the transactions share were written once: a commit of each writes at least
    // the changed row's page and the new row's, 120 pages and more.
    const auto frames = (std::filesystem::file_size(path + "-wal") - 32) / static_cast<std::uintmax_t>(page + 24);
    EXPECT_LT(frames, static_cast<std::uintmax_t>(transactions)) << frames << " pages written";
    // The write lock is let go: another program writes.
    klv_test::raw_exec(path, "UPDATE \"" + TVENDOR.table() + "\" SET SortCode = 'Raw' WHERE VendorID = " +
                                 std::to_string(changed));
  }
  add_vendor("After the hold");
  EXPECT_EQ(raw_vendor_count(path), transactions + 2);
}

TEST_F(BulkAddTest, HeldCommitsTheEngineUndidWholeAreToldAtTheHoldsEnd) {
  if (!server_socket().empty()) GTEST_SKIP() << "the server commits each transaction as ever";
  add_vendor("On file");
  {
    klv::db::HeldCommits held;
    {
      klv::db::Transaction tx;
      ASSERT_EQ(tx.begin(10, {&TVENDOR}), 0) << klv::db::error();
      add_vendor("A part kept");
      ASSERT_EQ(tx.commit(), 0) << klv::db::error();
    }
    {
      klv::db::Transaction tx;
      ASSERT_EQ(tx.begin(10, {&TVENDOR}), 0) << klv::db::error();
      add_vendor("In the part undone");
      klv::db::connection().exec("ROLLBACK");  // as the engine ends its transaction on a failed write
      EXPECT_NE(tx.commit(), 0);
    }
    EXPECT_NE(held.end(), 0);
  }
  EXPECT_EQ(raw_vendor_count(path), 1);
  EXPECT_EQ(TVENDOR.records(), 1);
  // The hold is over: transactions commit on their own again.
  add_vendor("After the hold");
  EXPECT_EQ(raw_vendor_count(path), 2);
}

}  // namespace
}  // namespace dbtest
