// Scans that write the rows they read, puts of changed columns only, and the plans of
// keyed statements.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/db/internal.hpp"
#include "platform/db/view.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;
constexpr int kRows = 300;  // several read-ahead pages

std::string code(const char* prefix, int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%s%03d", prefix, i);
  return b;
}

// kRows vendors: id i*10, name "v001".., balance i cents, sort code "c001"..
void fill() {
  for (int i = 1; i <= kRows; ++i) {
    TVENDOR.clear();
    TV.VendorID = static_cast<ULong>(i * 10);
    TV.VendorName = code("v", i);
    TV.Balance.set_units(i);
    TV.SortCode = code("c", i);
    ASSERT_EQ(TVENDOR.add(), 0);
  }
}

std::vector<ULong> ids(int from, int to, int step = 1) {
  std::vector<ULong> v;
  for (int i = from; step > 0 ? i <= to : i >= to; i += step) v.push_back(static_cast<ULong>(i * 10));
  return v;
}

void alias_add(ULong id) {
  TVENDORALIAS.clear();
  TVA.VendorID = id;
  TVA.VendorName = "added";
  ASSERT_EQ(TVENDORALIAS.add(), 0);
}

struct Raw {
  sqlite3* h = nullptr;
  explicit Raw(const std::string& path) { sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr); }
  ~Raw() { sqlite3_close(h); }
  std::string text(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (!out.empty()) out += "|";
      const unsigned char* v = sqlite3_column_text(st, sqlite3_column_count(st) - 1);
      out += v ? reinterpret_cast<const char*>(v) : "";
    }
    sqlite3_finalize(st);
    return out;
  }
};

struct ScanCase {
  const char* what;
  db::Key* key;  // nullptr: file order
  bool forward;
  std::function<void(ULong id)> write;  // at each row met
  std::vector<ULong> expected;          // the ids met, in order
  long rows_after;
};

TEST_F(DbTest, ScansThatWriteTheRowsTheyMeet) {
  auto put_note = [](ULong) { TV.Note = "seen"; ASSERT_EQ(TVENDOR.put(), 0); };
  std::vector<ULong> twice = ids(1, kRows);
  twice.insert(twice.end(), twice.begin(), twice.end());
  std::vector<ULong> with_ahead;
  for (ULong id : ids(1, kRows)) {
    with_ahead.push_back(id);
    if (id % 50 == 0) with_ahead.push_back(id + 5);
  }
  std::vector<ULong> with_ahead_back;
  for (ULong id : ids(kRows, 1, -1)) {
    with_ahead_back.push_back(id);
    if (id % 50 == 0) with_ahead_back.push_back(id - 5);
  }
  std::vector<ULong> file_order_added = ids(1, kRows);
  for (int i = 5; i <= kRows; i += 5) file_order_added.push_back(static_cast<ULong>(i * 10 + 100000));
  std::vector<ScanCase> cases = {
      {"put a plain column, key order", &TVENDOR.KeyVendorID, true, put_note, ids(1, kRows), kRows},
      {"put a plain column, key order backwards", &TVENDOR.KeyVendorID, false, put_note, ids(kRows, 1, -1), kRows},
      {"put a plain column, file order", nullptr, true, put_note, ids(1, kRows), kRows},
      {"put a plain column, file order backwards", nullptr, false, put_note, ids(kRows, 1, -1), kRows},
      {"key text changed in case only (same place in a NoCase key)", &TVENDOR.KeyVendorName, true,
       [](ULong) { TV.VendorName = TV.VendorName.clipped() == "" ? "" : "V" + TV.VendorName.clipped().substr(1); ASSERT_EQ(TVENDOR.put(), 0); },
       ids(1, kRows), kRows},
      {"key moved behind the scan (descending part)", &TVENDOR.KeyBalance, true,
       [](ULong) { TV.Balance += 1000; ASSERT_EQ(TVENDOR.put(), 0); }, ids(kRows, 1, -1), kRows},
      {"key moved ahead of the scan is met again", &TVENDOR.KeyVendorName, true,
       [](ULong) { if (TV.VendorName.clipped()[0] == 'v') { TV.VendorName = "x" + TV.VendorName.clipped().substr(1); ASSERT_EQ(TVENDOR.put(), 0); } },
       twice, kRows},
      {"row leaves an ExcludeEmpty key", &TVENDOR.KeySortCode, true,
       [](ULong) { TV.SortCode = ""; ASSERT_EQ(TVENDOR.put(), 0); }, ids(1, kRows), kRows},
      {"each row removed", &TVENDOR.KeyVendorID, true, [](ULong) { ASSERT_EQ(TVENDOR.remove(), 0); }, ids(1, kRows), 0},
      {"the next row removed through the alias", &TVENDOR.KeyVendorID, true,
       [](ULong id) {
         if (id % 20 != 10) return;
         TVA.VendorID = id + 10;
         if (TVENDORALIAS.get(TVENDORALIAS.KeyVendorID) == 0) {
           ASSERT_EQ(TVENDORALIAS.remove(), 0);
         }
       },
       ids(1, kRows, 2), kRows / 2},
      {"rows added behind", &TVENDOR.KeyVendorID, true, [](ULong id) { alias_add(id - 5); }, ids(1, kRows), 2 * kRows},
      {"rows added ahead are met", &TVENDOR.KeyVendorID, true,
       [](ULong id) { if (id % 50 == 0) alias_add(id + 5); }, with_ahead, kRows + kRows / 5},
      {"rows added ahead are met, backwards", &TVENDOR.KeyVendorID, false,
       [](ULong id) { if (id % 50 == 0) alias_add(id - 5); }, with_ahead_back, kRows + kRows / 5},
      {"rows added in file order are met at the end", nullptr, true,
       [](ULong id) { if (id % 50 == 0 && id < 100000) alias_add(id + 100000); }, file_order_added, kRows + kRows / 5},
  };
  for (bool in_tx : {false, true})
    for (const ScanCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (in_tx ? ", in a transaction" : ""));
      TearDown();
      SetUp();
      fill();
      if (in_tx) {
        ASSERT_EQ(db::logout(5, TVENDOR), 0);
      }
      if (c.key) TVENDOR.set(*c.key); else TVENDOR.set();
      std::vector<ULong> seen;
      while ((c.forward ? TVENDOR.next() : TVENDOR.previous()) == 0 && seen.size() < 3 * kRows) {
        seen.push_back(TV.VendorID);
        c.write(TV.VendorID);
      }
      if (in_tx) {
        ASSERT_EQ(db::commit(), 0);
      }
      EXPECT_EQ(seen, c.expected);
      EXPECT_EQ(TVENDOR.records(), c.rows_after);
    }
}

// A scan started at key values first reads as many rows as the last one of its key
// returned (a caller reading one parent's rows stops at the next parent's first): a longer
// scan after a short one goes on past its first page, and meets a row added ahead of it.
TEST_F(DbTest, AScanAtValuesAfterAShortOneMeetsEveryRow) {
  fill();
  TVENDOR.clear();
  TV.VendorID = 100;
  ASSERT_EQ(TVENDOR.set(TVENDOR.KeyVendorID, TVENDOR.KeyVendorID), 0);
  ASSERT_EQ(TVENDOR.next(), 0);
  EXPECT_EQ(TV.VendorID, 100u);
  std::vector<ULong> expected;
  for (ULong id : ids(150, kRows)) {
    expected.push_back(id);
    if (id == 1500) expected.push_back(1505);
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TVENDOR.clear();
    TV.VendorID = 1500;
    ASSERT_EQ(TVENDOR.set(TVENDOR.KeyVendorID, TVENDOR.KeyVendorID), 0);
    std::vector<ULong> seen;
    while (TVENDOR.next() == 0 && seen.size() < 2 * kRows) {
      seen.push_back(TV.VendorID);
      if (round == 0 && TV.VendorID == 1500) alias_add(1505);
    }
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(DbTest, AnotherScanSeesRowsWrittenAheadOfIt) {
  fill();
  TVENDORALIAS.set(TVENDORALIAS.KeyVendorID);
  ASSERT_EQ(TVENDORALIAS.next(), 0);  // 10 read, the rows after it read ahead
  for (ULong id : {20u, 30u}) {
    TV.VendorID = id;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
    TV.Note = "changed";
    ASSERT_EQ(TVENDOR.put(), 0);
  }
  TV.VendorID = 40;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  ASSERT_EQ(TVENDOR.remove(), 0);
  TV.VendorID = 50;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorID = 5;  // moved behind the alias's scan
  ASSERT_EQ(TVENDOR.put(), 0);
  std::vector<std::string> seen;
  for (int i = 0; i < 3 && TVENDORALIAS.next() == 0; ++i) seen.push_back(std::to_string(TVA.VendorID) + TVA.Note.clipped());
  EXPECT_EQ(seen, (std::vector<std::string>{"20changed", "30changed", "60"}));
  // The alias writes the row it is on and reads on.
  TVA.Note = "alias";
  ASSERT_EQ(TVENDORALIAS.put(), 0);
  ASSERT_EQ(TVENDORALIAS.next(), 0);
  EXPECT_EQ(TVA.VendorID, 70u);
}

// A row ahead of the scan rewritten through the scan's own file comes to the scan as a
// fresh read gives it: a C text without what lay after its end, a zero with its sign as
// the engine keeps it.
TEST_F(DbTest, ARowRewrittenAheadOfTheScanComesAsReadAfresh) {
  fill();
  TVENDOR.set(TVENDOR.KeyVendorID);
  ASSERT_EQ(TVENDOR.next(), 0);  // 10 read, 20 among the rows read ahead
  TV.VendorID = 20;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  char* note = reinterpret_cast<char*>(&TV.Note);
  std::memcpy(note, "kept\0left over", 15);
  TV.TaxRate = -0.0;
  TV.Balance.set_units(-250);
  ASSERT_EQ(TVENDOR.put(), 0);
  ASSERT_EQ(TVENDOR.next(), 0);
  const TVENDOR_Record scanned = TV;
  ASSERT_EQ(scanned.VendorID, 20u);
  TVENDOR.clear();
  TV.VendorID = 20;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(std::memcmp(&scanned.Note, &TV.Note, sizeof TV.Note), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&scanned.Note), 4), "kept");
  EXPECT_EQ(std::memcmp(&scanned.TaxRate, &TV.TaxRate, sizeof TV.TaxRate), 0);
  EXPECT_EQ(scanned.Balance, TV.Balance);
  // And it is written again only where it changes.
  TV.Note = "again";
  ASSERT_EQ(TVENDOR.put(), 0);
}

TEST_F(DbTest, PutWritesOnlyTheColumnsThatChanged) {
  ULong id = add_vendor("Acme", 100, "A1");
  Raw raw(path);
  auto row = [&] {
    return raw.text("SELECT _ver || ',' || Balance || ',' || SortCode || ',' || Note FROM TVENDOR WHERE VendorID = " +
                    std::to_string(id));
  };
  TV.VendorID = id;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  // Another program changes two columns (one of them a key's) without the version.
  ASSERT_EQ(sqlite3_exec(raw.h, "UPDATE TVENDOR SET SortCode = 'RAW', Note = 'raw'", nullptr, nullptr, nullptr), SQLITE_OK);
  // Nothing changed in the buffer: nothing is written, and it succeeds.
  ASSERT_EQ(TVENDOR.put(), 0);
  EXPECT_EQ(row(), "1,100,RAW,raw");
  // One column changed: only it is written, the version goes up by one.
  TV.Balance.set_units(250);
  ASSERT_EQ(TVENDOR.put(), 0);
  EXPECT_EQ(row(), "2,250,RAW,raw");
  // The other key's index still finds the row by the value the other program wrote.
  TVENDOR.clear();
  TV.SortCode = "RAW";
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeySortCode), 0);
  EXPECT_EQ(TV.VendorID, id);
  TV.SortCode = "A1";
  EXPECT_EQ(TVENDOR.get(TVENDOR.KeySortCode), db::RecordNotFound);
  EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
  // Read again after the put: a key column changed and changed back writes as it should.
  TV.VendorID = id;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.SortCode = "B2";
  ASSERT_EQ(TVENDOR.put(), 0);
  TV.SortCode = "RAW";
  ASSERT_EQ(TVENDOR.put(), 0);
  EXPECT_EQ(row(), "4,250,RAW,raw");
  // A stale version is still refused when something is written.
  ASSERT_EQ(sqlite3_exec(raw.h, "UPDATE TVENDOR SET _ver = _ver + 1", nullptr, nullptr, nullptr), SQLITE_OK);
  TV.Note = "mine";
  EXPECT_EQ(TVENDOR.put(), db::RecordChanged);
  EXPECT_EQ(row(), "5,250,RAW,raw");
}

TEST_F(DbTest, PutAfterAProjectedViewKeepsTheFieldsNotRead) {
  add_vendor("Acme", 12345, "A1");
  TVENDOR.clear();
  db::View v(TVENDOR);
  v.project(TVENDOR, {"VendorName", "Active"});
  ASSERT_EQ(v.open(), 0);
  ASSERT_EQ(v.next(), 0);
  EXPECT_TRUE(TV.Balance.is_zero());  // not read
  TV.Active = 1;
  ASSERT_EQ(TVENDOR.put(), 0);
  TVENDOR.clear();
  TV.VendorName = "Acme";
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorName), 0);
  EXPECT_EQ(TV.Active, 1);
  EXPECT_EQ(TV.Balance.units(), 12345);
  EXPECT_EQ(TV.SortCode, "A1");
}

TEST_F(DbTest, KeyedStatementsUseTheirKeysIndex) {
  fill();
  for (int i = 0; i < 200; ++i) {
    TLINE.clear();
    TL.InvoiceID = 1;
    TL.Item = "same";  // statistics that make the item index look useless
    ASSERT_EQ(TLINE.add(), 0);
  }
  ASSERT_EQ(db::Database::analyze(), 0);
  Raw raw(path);
  db::Dialect d;
  for (db::File* f : {static_cast<db::File*>(&TVENDOR), static_cast<db::File*>(&TVENDORALIAS), static_cast<db::File*>(&TLINE)})
    for (auto& [k, sql] : db::internal::keyed_statements(*f, d)) {
      SCOPED_TRACE(sql);
      std::string plan = raw.text("EXPLAIN QUERY PLAN " + sql);
      std::string index = "INDEX " + f->table() + "_" + k->name();
      EXPECT_NE(plan.find(index), std::string::npos) << plan;
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
}

}  // namespace
}  // namespace dbtest
