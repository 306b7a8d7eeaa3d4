// The data layer against the raw SQLite C API doing the same work on the same table:
// keyed get, scan in key order, add and put, and a key-order read of 20,000 rows with the
// same key value (against raw keyset paging). Each pair prints "ratio NAME VALUE"
// (our throughput over the raw API's). ScanMillionRows reads 1,000,000 rows in key
// order and reports the growth of the process's peak memory while it reads.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/db/database.hpp"
#include "platform/db/file.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klv::rt;
namespace db = klv::db;

struct BVEND_Record {
  ULong VendorID{};
  Text<50> VendorName{};
  Text<50> Address{};
  Text<30> City{};
  Text<2> State{};
  Decimal<15, 2> Balance{};
  Long DateAdded{};
  Byte Active{};
  Text<20> Phone[2]{};
};

// The first key finds a vendor by id and the second gives the name order that the scans follow.
// The raw queries must ask for the same order to be doing the same work.
struct BVEND_File : db::FileOf<BVEND_Record> {
  using FileOf::FileOf;
  db::Key KeyVendorID{this, "KeyVendorID", {"+VendorID"}, db::Unique | db::Primary | db::AutoNumber};
  // Compared without regard to case, with the id separating vendors of equal name. RawScan and
  // RawScanPut spell this out as VendorName COLLATE NOCASE, VendorID.
  db::Key KeyVendorName{this, "KeyVendorName", {"+VendorName", "+VendorID"}, db::NoCase};
};

// The record buffer that BVEND's calls read from and fill. It is one per thread, so the lambda
// passed to BVEND returns the buffer of whichever thread runs it.
thread_local BVEND_Record BV;

// Ties each column name to a member of the record. Apart from Phone, whose two elements are the
// columns Phone_1 and Phone_2, the names are those in kCols, and both lists must change together.
db::FieldList bvend_fields() {
  using R = BVEND_Record;
  return {db::field("VendorID", &R::VendorID), db::field("VendorName", &R::VendorName),
          db::field("Address", &R::Address),   db::field("City", &R::City),
          db::field("State", &R::State),       db::field("Balance", &R::Balance),
          db::field("DateAdded", &R::DateAdded, db::As::Date), db::field("Active", &R::Active),
          db::field("Phone", &R::Phone)};
}

BVEND_File BVEND{"BVEND", "BV", []() -> BVEND_Record& { return BV; }, bvend_fields};

// Payments: 20,000 for one vendor among those of others, read in vendor order.
struct BPAY_Record {
  ULong VendorID{};
  ULong CheckNo{};
  Decimal<15, 2> Amount{};
  Long PaidOn{};
  Text<30> Memo{};
};

struct BPAY_File : db::FileOf<BPAY_Record> {
  using FileOf::FileOf;
  // Carries no Unique flag, since thousands of payments share one vendor. RawDuplicateKeyRead
  // names this key's index as BPAY_KeyVendor, so renaming the file or the key breaks that query.
  db::Key KeyVendor{this, "KeyVendor", {"+VendorID"}};
};

thread_local BPAY_Record BP;

db::FieldList bpay_fields() {
  using R = BPAY_Record;
  return {db::field("VendorID", &R::VendorID), db::field("CheckNo", &R::CheckNo), db::field("Amount", &R::Amount),
          db::field("PaidOn", &R::PaidOn, db::As::Date), db::field("Memo", &R::Memo)};
}

BPAY_File BPAY{"BPAY", "BP", []() -> BPAY_Record& { return BP; }, bpay_fields};

// Must stay odd: fill_payments gives the other payments even vendor ids only, so none of them can
// be counted as this vendor's.
constexpr int kBusyVendor = 7;
const int kBusyPayments = klv::bench::sized(20000);

const int kRows = klv::bench::sized(100000);
// The column order is a contract: read_row reads the columns by offset in this order and bind_row
// binds parameters 1 to 10 in it. Moving a name here without changing both puts values in the
// wrong members.
const char* kCols = "VendorID, VendorName, Address, City, State, Balance, DateAdded, Active, Phone_1, Phone_2";

std::string temp_dir() { return klv_bench::temp_dir("klvbench"); }

// Both sides build their rows here, so the data they write is alike. Phone[1] is not assigned and
// keeps what the record already held.
void fill(BVEND_Record& r, int i) {
  r.VendorID = static_cast<ULong>(i);
  // Scatters the names so that name order differs from id order and a scan by name jumps about the
  // table. With 100,000 rows, id 1 becomes "Vendor 7919" and id 13 becomes "Vendor 2947" (102,947
  // modulo 100,000).
  r.VendorName = "Vendor " + std::to_string((i * 7919) % kRows);
  r.Address = "1200 Industrial Parkway";
  r.City = "Springfield";
  r.State = "IL";
  r.Balance.set_units(i * 137);
  r.DateAdded = 80000 + i % 1000;
  r.Active = 1;
  r.Phone[0] = "555-0100";
}

// The company database with kRows vendors, opened for the data layer.
void open_company() {
  // Each benchmark may call this first; only the first call does the work, and it falls before the
  // timed loop.
  static bool done = false;
  if (done) return;
  done = true;
  std::string path = temp_dir() + "/company.db";
  if (db::Database::open(path) != 0) std::abort();
  // Opens the transaction that db::commit ends below, so all the rows go in as one transaction
  // instead of one each.
  db::logout(5, BVEND);
  for (int i = 1; i <= kRows; ++i) {
    // The ids are set here as 1 to kRows without gaps, which the get and put benchmarks rely on
    // when they compute an id and abort if it is not found.
    fill(BV, i);
    if (BVEND.add() != 0) std::abort();
  }
  db::commit();
  // Start every measurement from a checkpointed journal.
  sqlite3* h = nullptr;
  // A short-lived connection of its own, because raw_db() cannot be used here: its static
  // initializer calls open_company, and calling it again from inside would re-enter an
  // initialization still in progress.
  sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
  // Copies the journal's pages into the database file and cuts the journal to zero length, so the
  // first benchmark does not pay for the load. It has to follow the commit, or the new rows would
  // not be included.
  sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

sqlite3* raw_db() {
  // Made on first use and kept for the whole program. The company must be opened first, because
  // open_raw passes no CREATE flag and needs an existing file. WAL is not requested, as that mode
  // is stored in the database file itself.
  static sqlite3* h = [] {
    open_company();
    return klv_bench::open_raw(temp_dir() + "/company.db");
  }();
  return h;
}

// For statements run many times: the PERSISTENT flag tells SQLite that the statement will be kept
// for long. The caller owns the result and must finalize it.
sqlite3_stmt* prep(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(raw_db(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

// The raw API's "same work": columns into a record of the same layout.
template <std::size_t N>
void read_text(sqlite3_stmt* st, int c, Text<N>& t) {
  // The text is fetched before its byte count, the order SQLite advises, so that the count belongs
  // to the converted text.
  const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
  std::size_t n = static_cast<std::size_t>(sqlite3_column_bytes(st, c));
  // Cuts a longer value to the member's size; a shorter one is padded with spaces below.
  // "Springfield" in a Text<30> gives 11 bytes copied and 19 spaces.
  n = std::min(n, N);
  std::memcpy(t.data(), p, n);
  std::memset(t.data() + n, ' ', N - n);
}
// `first` is the index of VendorID in the result. Callers pass 2, because their queries put _pos
// and _ver ahead of kCols.
void read_row(sqlite3_stmt* st, BVEND_Record& r, int first) {
  r.VendorID = static_cast<ULong>(sqlite3_column_int64(st, first));
  read_text(st, first + 1, r.VendorName);
  read_text(st, first + 2, r.Address);
  read_text(st, first + 3, r.City);
  read_text(st, first + 4, r.State);
  r.Balance.set_units(sqlite3_column_int64(st, first + 5));
  r.DateAdded = static_cast<Long>(sqlite3_column_int64(st, first + 6));
  r.Active = static_cast<Byte>(sqlite3_column_int64(st, first + 7));
  read_text(st, first + 8, r.Phone[0]);
  read_text(st, first + 9, r.Phone[1]);
}
// The reverse of read_text: the padding is dropped before binding, so "Springfield" in a Text<30>
// is bound as 11 bytes. An all-blank member is bound as an empty string, not as NULL.
// SQLITE_TRANSIENT makes SQLite copy the bytes, so the record may change afterwards.
template <std::size_t N>
void bind_text(sqlite3_stmt* st, int i, const Text<N>& t) {
  std::size_t n = N;
  while (n > 0 && t.data()[n - 1] == ' ') --n;
  sqlite3_bind_text(st, i, t.data(), static_cast<int>(n), SQLITE_TRANSIENT);
}
// Fills parameters 1 to 10 in the order of kCols. RawPut's UPDATE numbers its columns the same way
// and adds 11 and 12 for the row's position and version.
void bind_row(sqlite3_stmt* st, const BVEND_Record& r) {
  sqlite3_bind_int64(st, 1, r.VendorID);
  bind_text(st, 2, r.VendorName);
  bind_text(st, 3, r.Address);
  bind_text(st, 4, r.City);
  bind_text(st, 5, r.State);
  sqlite3_bind_int64(st, 6, r.Balance.units());
  sqlite3_bind_int64(st, 7, r.DateAdded);
  sqlite3_bind_int64(st, 8, r.Active);
  bind_text(st, 9, r.Phone[0]);
  bind_text(st, 10, r.Phone[1]);
}

// ---- keyed get

void DbGet(benchmark::State& state) {
  open_company();
  int i = 0;
  for (auto _ : state) {
    // Steps through the ids in a scattered order, so that successive gets do not fall on
    // neighbouring rows: with 100,000 rows the first three are 1, 7920 and 15839. The leading 1
    // keeps the id within 1 to kRows.
    BV.VendorID = static_cast<ULong>(1 + (i++ * 7919) % kRows);
    if (BVEND.get(BVEND.KeyVendorID) != 0) std::abort();
    // Keeps the compiler from treating the row that was read as unused.
    benchmark::DoNotOptimize(BV.Balance);
  }
}
void RawGet(benchmark::State& state) {
  // There is no call to open_company here because prep reaches it through raw_db, before the timed
  // loop starts.
  sqlite3_stmt* st = prep(std::string("SELECT _pos, _ver, ") + kCols + " FROM BVEND WHERE VendorID = ?1 LIMIT 1");
  BVEND_Record r;
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, 1 + (i++ * 7919) % kRows);
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    read_row(st, r, 2);
    // Needed before the next bind, since SQLite refuses to bind to a statement that has been
    // stepped and not reset.
    sqlite3_reset(st);
    benchmark::DoNotOptimize(r.Balance);
  }
  sqlite3_finalize(st);
}

// ---- scan in key order

void DbScan(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    // With the key alone, the reading starts at the beginning of the key order, and next then
    // brings each row into BV until it returns something other than 0.
    BVEND.set(BVEND.KeyVendorName);
    std::int64_t n = 0;
    while (BVEND.next() == 0) ++n;
    // Demands exactly the rows open_company loaded, so this benchmark must run before any that add
    // vendors.
    if (n != kRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
void RawScan(benchmark::State& state) {
  // The key's own order, with _pos added as the last tie-break. Each row is copied into a record,
  // so the raw side also pays for filling one.
  sqlite3_stmt* st = prep(std::string("SELECT _pos, _ver, ") + kCols +
                          " FROM BVEND ORDER BY VendorName COLLATE NOCASE, VendorID, _pos");
  BVEND_Record r;
  for (auto _ : state) {
    std::int64_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      read_row(st, r, 2);
      ++n;
    }
    sqlite3_reset(st);
    if (n != kRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(st);
}

// ---- key order over many rows with the same key value

// The payments table: kBusyPayments for kBusyVendor, interleaved with as many of vendors
// 2, 4, .. 20, added once.
void fill_payments() {
  static bool done = false;
  if (done) return;
  done = true;
  // The database has to be open before the payments are added, whichever benchmark comes first.
  open_company();
  db::logout(5, BPAY);
  for (int i = 0; i < 2 * kBusyPayments; ++i) {
    BPAY.clear();
    // Even i goes to the busy vendor and odd i to the others: i = 0 gives vendor 7, i = 1 vendor
    // 2, i = 19 vendor 20, and i = 21 vendor 2 again. The busy vendor's rows thus lie spread
    // through the table, not side by side.
    bool busy = i % 2 == 0 && i / 2 < kBusyPayments;
    BP.VendorID = static_cast<ULong>(busy ? kBusyVendor : 1 + i % 20);
    BP.CheckNo = static_cast<ULong>(i + 1);
    BP.Amount.set_units(1000 + i);
    BP.PaidOn = 80000 + i % 365;
    BP.Memo = "Payment " + std::to_string(i);
    if (BPAY.add() != 0) std::abort();
  }
  db::commit();
}

// The data layer: set on the key at the vendor, next until the vendor changes.
void DbDuplicateKeyRead(benchmark::State& state) {
  fill_payments();
  std::int64_t n = 0;
  for (auto _ : state) {
    BPAY.clear();
    BP.VendorID = kBusyVendor;
    // The second argument makes the reading start at the key value now in BP, so VendorID must be
    // set before this call.
    BPAY.set(BPAY.KeyVendor, BPAY.KeyVendor);
    n = 0;
    while (BPAY.next() == 0 && BP.VendorID == static_cast<ULong>(kBusyVendor)) ++n;
  }
  // n restarts at zero in each pass, so this checks the last pass. The loop above reads one row
  // too many, the first of vendor 8, and leaves it uncounted.
  if (n != kBusyPayments) std::abort();
  state.SetItemsProcessed(state.iterations() * n);
}
// Raw keyset reading over the key's index: pages of 256 rows of the vendor, each after
// the last position read.
void RawDuplicateKeyRead(benchmark::State& state) {
  fill_payments();
  // INDEXED BY makes the prepare fail if SQLite cannot use that index, so the query cannot quietly
  // turn into a table scan. The ORDER BY follows the index, which lets each page resume right
  // after `last`.
  sqlite3_stmt* st = prep("SELECT _pos, _ver, VendorID, CheckNo, Amount, PaidOn, Memo FROM BPAY INDEXED BY BPAY_KeyVendor "
                          "WHERE VendorID = ?1 AND _pos > ?2 ORDER BY VendorID, _pos LIMIT 256");
  BPAY_Record r;
  std::int64_t n = 0;
  for (auto _ : state) {
    n = 0;
    std::int64_t last = 0;
    for (;;) {
      sqlite3_bind_int64(st, 1, kBusyVendor);
      sqlite3_bind_int64(st, 2, last);
      int got = 0;
      while (sqlite3_step(st) == SQLITE_ROW) {
        // Carries the position into the next page's `_pos > ?2`; without it the same page would be
        // read again and again.
        last = sqlite3_column_int64(st, 0);
        r.VendorID = static_cast<ULong>(sqlite3_column_int64(st, 2));
        r.CheckNo = static_cast<ULong>(sqlite3_column_int64(st, 3));
        r.Amount.set_units(sqlite3_column_int64(st, 4));
        r.PaidOn = static_cast<Long>(sqlite3_column_int64(st, 5));
        read_text(st, 6, r.Memo);
        ++got;
      }
      sqlite3_reset(st);
      n += got;
      // A short page means the vendor's rows are finished. 20,000 rows take 78 full pages and one
      // of 32; a count that divides evenly by 256 costs one more, empty page.
      if (got < 256) break;
    }
  }
  if (n != kBusyPayments) std::abort();
  state.SetItemsProcessed(state.iterations() * n);
  sqlite3_finalize(st);
}

// ---- add (1000 rows in one transaction)

int next_id = 1000000;
void DbAdd(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    db::logout(5, BVEND);
    for (int k = 0; k < 1000; ++k) {
      // next_id is shared with RawAdd and never goes back, so neither side repeats an id the other
      // has used. It starts far above the ids of the first load, which keeps the unique key
      // satisfied.
      fill(BV, next_id++);
      if (BVEND.add() != 0) std::abort();
    }
    db::commit();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
void RawAdd(benchmark::State& state) {
  // _pos and _ver are not listed, so the table supplies them for each new row.
  sqlite3_stmt* st = prep(std::string("INSERT INTO BVEND (") + kCols + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  BVEND_Record r;
  for (auto _ : state) {
    // Takes the write lock at once instead of at the first insert. The data layer writes through
    // another connection, so the two sides must never hold transactions open at the same time.
    sqlite3_exec(raw_db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int k = 0; k < 1000; ++k) {
      fill(r, next_id++);
      bind_row(st, r);
      if (sqlite3_step(st) != SQLITE_DONE) std::abort();
      sqlite3_reset(st);
    }
    sqlite3_exec(raw_db(), "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  sqlite3_finalize(st);
}

// ---- put: read a row by key and write it back changed (1000 rows in one transaction)

void DbPut(benchmark::State& state) {
  open_company();
  int i = 0;
  for (auto _ : state) {
    db::logout(5, BVEND);
    for (int k = 0; k < 1000; ++k) {
      // i carries on from one batch to the next, so each batch of 1000 updates different rows
      // until the sequence wraps.
      BV.VendorID = static_cast<ULong>(1 + (i++ * 7919) % kRows);
      if (BVEND.get(BVEND.KeyVendorID) != 0) std::abort();
      // Changes the row, so that put has something to write.
      BV.Balance += 1;
      if (BVEND.put() != 0) std::abort();
    }
    db::commit();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
void RawPut(benchmark::State& state) {
  sqlite3_stmt* get = prep(std::string("SELECT _pos, _ver, ") + kCols + " FROM BVEND WHERE VendorID = ?1 LIMIT 1");
  // Writes all ten columns although only the balance differs. The row is found by position and
  // must still have the version that was read; each update raises the version by one.
  sqlite3_stmt* put = prep("UPDATE BVEND SET VendorID = ?1, VendorName = ?2, Address = ?3, City = ?4, State = ?5, "
                           "Balance = ?6, DateAdded = ?7, Active = ?8, Phone_1 = ?9, Phone_2 = ?10, _ver = _ver + 1 "
                           "WHERE _pos = ?11 AND _ver = ?12");
  BVEND_Record r;
  int i = 0;
  for (auto _ : state) {
    sqlite3_exec(raw_db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int k = 0; k < 1000; ++k) {
      sqlite3_bind_int64(get, 1, 1 + (i++ * 7919) % kRows);
      if (sqlite3_step(get) != SQLITE_ROW) std::abort();
      // Both are taken before the reset below, after which the row's columns can no longer be
      // read.
      std::int64_t pos = sqlite3_column_int64(get, 0), ver = sqlite3_column_int64(get, 1);
      read_row(get, r, 2);
      sqlite3_reset(get);
      r.Balance += 1;
      bind_row(put, r);
      sqlite3_bind_int64(put, 11, pos);
      sqlite3_bind_int64(put, 12, ver);
      // An UPDATE that matches no row still ends with SQLITE_DONE, so a version that has moved on
      // shows only in the count of changed rows.
      if (sqlite3_step(put) != SQLITE_DONE || sqlite3_changes(raw_db()) != 1) std::abort();
      sqlite3_reset(put);
    }
    sqlite3_exec(raw_db(), "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  sqlite3_finalize(get);
  sqlite3_finalize(put);
}

// ---- put of one column: read a row by key, change its balance, write it back (1000 rows
// in one transaction); the raw side writes the balance alone, as the layer now does.

void DbPutOneColumn(benchmark::State& state) {
  // The work through the data layer is the same as in DbPut; what differs is the raw side it is
  // measured against, which here updates a single column.
  open_company();
  int i = 0;
  for (auto _ : state) {
    db::logout(5, BVEND);
    for (int k = 0; k < 1000; ++k) {
      BV.VendorID = static_cast<ULong>(1 + (i++ * 7919) % kRows);
      if (BVEND.get(BVEND.KeyVendorID) != 0) std::abort();
      BV.Balance += 1;
      if (BVEND.put() != 0) std::abort();
    }
    db::commit();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
void RawPutOneColumn(benchmark::State& state) {
  sqlite3_stmt* get = prep(std::string("SELECT _pos, _ver, ") + kCols + " FROM BVEND WHERE VendorID = ?1 LIMIT 1");
  // The version is still checked and raised, so the narrower update keeps the same rule as the
  // full one in RawPut.
  sqlite3_stmt* put = prep("UPDATE BVEND SET Balance = ?1, _ver = _ver + 1 WHERE _pos = ?2 AND _ver = ?3");
  BVEND_Record r;
  int i = 0;
  for (auto _ : state) {
    sqlite3_exec(raw_db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int k = 0; k < 1000; ++k) {
      sqlite3_bind_int64(get, 1, 1 + (i++ * 7919) % kRows);
      if (sqlite3_step(get) != SQLITE_ROW) std::abort();
      std::int64_t pos = sqlite3_column_int64(get, 0), ver = sqlite3_column_int64(get, 1);
      read_row(get, r, 2);
      sqlite3_reset(get);
      r.Balance += 1;
      sqlite3_bind_int64(put, 1, r.Balance.units());
      sqlite3_bind_int64(put, 2, pos);
      sqlite3_bind_int64(put, 3, ver);
      if (sqlite3_step(put) != SQLITE_DONE || sqlite3_changes(raw_db()) != 1) std::abort();
      sqlite3_reset(put);
    }
    sqlite3_exec(raw_db(), "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  sqlite3_finalize(get);
  sqlite3_finalize(put);
}

// ---- scan in key order writing every row back (all rows in one transaction); the raw
// side keeps one cursor open over the key order and updates each row's balance by position.

void DbScanPut(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    db::logout(5, BVEND);
    BVEND.set(BVEND.KeyVendorName);
    std::int64_t n = 0;
    while (BVEND.next() == 0) {
      // The balance is not part of KeyVendorName, so writing it back does not move the row within
      // the order being read. Changing the name here could make the scan meet a row twice or miss
      // it.
      BV.Balance += 1;
      if (BVEND.put() != 0) std::abort();
      ++n;
    }
    db::commit();
    if (n != kRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
void RawScanPut(benchmark::State& state) {
  sqlite3_stmt* scan = prep(std::string("SELECT _pos, _ver, ") + kCols +
                            " FROM BVEND ORDER BY VendorName COLLATE NOCASE, VendorID, _pos");
  sqlite3_stmt* put = prep("UPDATE BVEND SET Balance = ?1, _ver = _ver + 1 WHERE _pos = ?2 AND _ver = ?3");
  BVEND_Record r;
  for (auto _ : state) {
    sqlite3_exec(raw_db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::int64_t n = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) {
      std::int64_t pos = sqlite3_column_int64(scan, 0), ver = sqlite3_column_int64(scan, 1);
      read_row(scan, r, 2);
      r.Balance += 1;
      sqlite3_bind_int64(put, 1, r.Balance.units());
      sqlite3_bind_int64(put, 2, pos);
      sqlite3_bind_int64(put, 3, ver);
      if (sqlite3_step(put) != SQLITE_DONE || sqlite3_changes(raw_db()) != 1) std::abort();
      sqlite3_reset(put);
      ++n;
    }
    // Closes the cursor before the COMMIT, so that it does not hold its read snapshot open beyond
    // the transaction.
    sqlite3_reset(scan);
    sqlite3_exec(raw_db(), "COMMIT", nullptr, nullptr, nullptr);
    if (n != kRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(scan);
  sqlite3_finalize(put);
}

// ---- 1,000,000 rows in key order, in constant memory

long peak_rss_kb() {
  // ru_maxrss is a high-water mark, in kilobytes on Linux: it can rise but never falls, so it
  // includes the peaks of everything run earlier in the process.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void ScanMillionRows(benchmark::State& state) {
  open_company();
  // Top the file up to a million rows (raw inserts, once).
  {
    sqlite3_stmt* cnt = prep("SELECT count(*) FROM BVEND");
    sqlite3_step(cnt);
    std::int64_t have = sqlite3_column_int64(cnt, 0);
    sqlite3_finalize(cnt);
    sqlite3_stmt* st = prep(std::string("INSERT INTO BVEND (") + kCols + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    BVEND_Record r;
    sqlite3_exec(raw_db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Adds only what is lacking: with 100,000 rows present it inserts 900,000, and with a million
    // or more it inserts none.
    for (std::int64_t k = have; k < 1000000; ++k) {
      // The ids begin above five million, away from those of the first load and from where next_id
      // starts.
      fill(r, static_cast<int>(5000000 + k));
      bind_row(st, r);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_exec(raw_db(), "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
  }
  // The file's own count, not a fixed million, because db_add may already have taken the table
  // beyond that.
  std::int64_t total = BVEND.records();
  // Warm up: one short read so that the connection and its statements exist.
  BVEND.set(BVEND.KeyVendorName);
  BVEND.next();
  // Taken after the top-up and the warm-up, so their memory is not counted as the scan's.
  long before = peak_rss_kb();
  std::int64_t n = 0;
  for (auto _ : state) {
    BVEND.set(BVEND.KeyVendorName);
    n = 0;
    while (BVEND.next() == 0) ++n;
  }
  if (n != total) std::abort();
  state.counters["rows"] = static_cast<double>(n);
  // Shows only growth beyond the earlier peak: a scan that stays below it reports 0.
  state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

int main(int argc, char** argv) {
  // Each pair runs in alternating order on the same table through connections with the
  // same settings (WAL, synchronous=NORMAL, the same busy timeout).
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
  // The order matters: the scans abort unless the table holds exactly kRows vendors, so db_add,
  // which leaves its rows behind, is listed after them.
  klv::bench::compare_alternating("db_get", "DbGet", DbGet, "RawGet", RawGet);
  klv::bench::compare_alternating("db_scan_key_order", "DbScan", DbScan, "RawScan", RawScan, ms);
  klv::bench::compare_alternating("scan_put", "DbScanPut", DbScanPut, "RawScanPut", RawScanPut,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(3); });
  klv::bench::compare_alternating("db_put", "DbPut", DbPut, "RawPut", RawPut, ms);
  klv::bench::compare_alternating("put_one_column", "DbPutOneColumn", DbPutOneColumn, "RawPutOneColumn", RawPutOneColumn, ms);
  klv::bench::compare_alternating("db_add", "DbAdd", DbAdd, "RawAdd", RawAdd, ms);
  klv::bench::compare_alternating("scan_duplicate_key", "DbDuplicateKeyRead", DbDuplicateKeyRead, "RawDuplicateKeyRead",
                                  RawDuplicateKeyRead, ms);
  // Registered on its own, since it has no raw partner and gives no ratio. It comes last because
  // it enlarges the vendor table, and one pass is enough to show the memory growth.
  benchmark::RegisterBenchmark("ScanMillionRows", ScanMillionRows)->Unit(benchmark::kMillisecond)->Iterations(1);
  int rc = klv::bench::run_with_ratios(argc, argv);
  // The data layer lets go of the database before its folder is removed.
  db::Database::close();
  std::error_code ec;
  // The error_code form does not throw if a file cannot be removed, so the benchmarks' result is
  // still returned.
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
