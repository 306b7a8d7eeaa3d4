// Definitions, storage mapping, reading and writing through keys.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <thread>
#include <set>
#include <vector>

#include "platform/db/errors.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

using klv::db::errorcode;

// Reads one value of a column of the first row matching `where` with the raw engine.
struct Raw {
  // Owned by this struct: opened in the constructor and closed in the destructor, so a Raw lives
  // for one test's scope.
  sqlite3* db = nullptr;
  // Read-only, so that looking at the stored form cannot change it. It is a second connection
  // beside the database's own and sees only committed rows.
  explicit Raw(const std::string& path) { sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
  ~Raw() { sqlite3_close(db); }
  // "type:value" of each column, e.g. "integer:1234".
  std::map<std::string, std::string> row(const std::string& sql) {
    // Stays empty when the query gives no row; r["X"] then yields "", which no expected
    // "type:value" equals, so the test fails instead of passing on nothing.
    std::map<std::string, std::string> r;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* t = sqlite3_column_decltype(st, i);
        (void)t;
        // The type is asked before sqlite3_column_text below, because that call may convert the
        // value, and SQLite leaves the type undefined after a conversion. NULL and blobs both come
        // out as "other".
        std::string type = sqlite3_column_type(st, i) == SQLITE_INTEGER ? "integer"
                           : sqlite3_column_type(st, i) == SQLITE_FLOAT ? "real"
                           : sqlite3_column_type(st, i) == SQLITE_TEXT  ? "text"
                                                                         : "other";
        // The text is a null pointer for an SQL NULL, which must not reach std::string; such a
        // column reads "other:".
        const unsigned char* v = sqlite3_column_text(st, i);
        r[sqlite3_column_name(st, i)] = type + ":" + (v ? reinterpret_cast<const char*>(v) : "");
      }
    }
    // Needed before the destructor runs: sqlite3_close refuses to close a connection that still
    // has an unfinalized statement.
    sqlite3_finalize(st);
    return r;
  }
};

// Writes one row through the file layer and looks at it with the bare engine, which pins the
// column names, types and scaling another program would meet. A change of mapping that still reads
// back correctly through TVENDOR would be caught only here.
TEST_F(DbTest, StorageMappingIsReadableByOrdinarySqlTools) {
  TVENDOR.clear();
  TV.VendorName = "Caf\xE9 \x80 Supply  ";  // é and the euro sign in the code page
  TV.Balance = Decimal<15, 2>("-1234.56");
  TV.DateAdded = 80000;
  TV.TimeAdded = 4320001;
  // The array counts from 0 and the columns from 1, so Phone[1] must land in Phone_2, with Phone_1
  // and Phone_3 left as empty text and not NULL.
  TV.Phone[1] = "555-0101";
  TV.Active = 1;
  TV.Priority = -3;
  TV.TaxRate = 8.25;
  // 25 digits do not fit a 64-bit integer, which ends at 19, so this value is expected as text
  // while the 15-digit Balance is an integer: -1234.56 is stored as -123456.
  TV.Big = Decimal<25, 4>("123456789012345678901.2345");
  TV.Note = "keeps trailing  ";
  ASSERT_EQ(TVENDOR.add(), 0) << TVENDOR.error();
  // The number was 0 after clear(), so add() chose it and put it back into the buffer.
  EXPECT_EQ(TV.VendorID, 1u);

  Raw raw(path);
  auto r = raw.row("SELECT * FROM TVENDOR");
  EXPECT_EQ(r["VendorID"], "integer:1");
  EXPECT_EQ(r["VendorName"], "text:Caf\xC3\xA9 \xE2\x82\xAC Supply");  // UTF-8, trailing blanks gone
  EXPECT_EQ(r["Balance"], "integer:-123456");                         // scaled integer
  EXPECT_EQ(r["DateAdded"], "integer:80000");
  EXPECT_EQ(r["TimeAdded"], "integer:4320001");
  EXPECT_EQ(r["Phone_1"], "text:");
  EXPECT_EQ(r["Phone_2"], "text:555-0101");
  EXPECT_EQ(r["Phone_3"], "text:");
  EXPECT_EQ(r["Active"], "integer:1");
  EXPECT_EQ(r["Priority"], "integer:-3");
  EXPECT_EQ(r["TaxRate"], "real:8.25");
  EXPECT_EQ(r["Big"], "text:1234567890123456789012345");  // exact digits of the 10^-4 units
  EXPECT_EQ(r["Note"], "text:keeps trailing  ");
  auto idx = raw.row("SELECT group_concat(name, ',') AS n FROM (SELECT name FROM sqlite_master WHERE type='index' "
                     "AND tbl_name='TVENDOR' ORDER BY name)");
  EXPECT_EQ(idx["n"], "text:TVENDOR_KeyBalance,TVENDOR_KeySortCode,TVENDOR_KeyVendorID,TVENDOR_KeyVendorName");
}

// Uses values at the edges, such as 255, -32768 and the widest decimals of both signs, where a
// narrower type or a rounding step on the way would show.
TEST_F(DbTest, EveryTypeReadsBackAsWritten) {
  TVENDOR.clear();
  TV.VendorName = "Caf\xE9 \x80";
  TV.Balance = Decimal<15, 2>("9999999999999.99");
  TV.DateAdded = 2994626;
  TV.TimeAdded = 8640000;
  TV.Phone[0] = "1";
  TV.Phone[2] = "3";
  TV.Active = 255;
  TV.Priority = -32768;
  // 0.1 has no exact binary form, yet it is compared with plain equality below, so the double must
  // return bit for bit.
  TV.TaxRate = 0.1;
  TV.Big = Decimal<25, 4>("-999999999999999999999.9999");
  TV.Note = "x ";
  ASSERT_EQ(TVENDOR.add(), 0);
  // The copy is taken after add(), so it holds the assigned number too. The buffer is then
  // cleared, so that whatever same() compares must have come from the row.
  TVENDOR_Record saved = TV;
  TVENDOR.clear();
  TV.VendorID = saved.VendorID;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_TRUE(TVENDOR.same(saved, TV));
  EXPECT_EQ(TV.VendorName, "Caf\xE9 \x80");
  EXPECT_EQ(TV.Big.to_string(), "-999999999999999999999.9999");
  EXPECT_EQ(TV.Note.view(), "x ");
  EXPECT_EQ(TV.TaxRate, 0.1);
}

TEST_F(DbTest, KeyOrderWithNoCaseDescendingAndDuplicates) {
  add_vendor("beta", 100);
  add_vendor("Alpha", 300);
  add_vendor("BETA", 100);   // a duplicate of "beta" without regard to case
  add_vendor("gamma", 200);
  add_vendor("", 100);       // blank sorts first

  // Walks a whole key one way. set(k) without values places the read before the first row for
  // next() and after the last for previous(), so one call serves both directions.
  auto names = [](klv::db::Key& k, bool forward) {
    std::vector<std::string> out;
    EXPECT_EQ(TVENDOR.set(k), 0);
    while ((forward ? TVENDOR.next() : TVENDOR.previous()) == 0) out.push_back(TV.VendorName.clipped());
    // The loop stops at any nonzero result; this tells the end of the rows from a real failure.
    EXPECT_EQ(errorcode(), klv::db::RecordNotAvailable);
    return out;
  };
  using V = std::vector<std::string>;
  // "beta" and "BETA" tie here, and the one added first comes first. Read backwards, the tie turns
  // round too, so the two lists are exact mirrors.
  EXPECT_EQ(names(TVENDOR.KeyVendorName, true), (V{"", "Alpha", "beta", "BETA", "gamma"}));
  EXPECT_EQ(names(TVENDOR.KeyVendorName, false), (V{"gamma", "BETA", "beta", "Alpha", ""}));
  // -Balance, +VendorName
  EXPECT_EQ(names(TVENDOR.KeyBalance, true), (V{"Alpha", "gamma", "", "BETA", "beta"}));
  // File order is the order of adding.
  std::vector<std::string> file_order;
  TVENDOR.set();
  while (TVENDOR.next() == 0) file_order.push_back(TV.VendorName.clipped());
  EXPECT_EQ(file_order, (V{"beta", "Alpha", "BETA", "gamma", ""}));
  // The last record in record order, and the highest id read backwards.
  TVENDOR.set();
  // After set() the first previous() reads from the end: the blank-named vendor, added last, with
  // number 5.
  ASSERT_EQ(TVENDOR.previous(), 0);
  EXPECT_EQ(TV.VendorName, "");
  EXPECT_EQ(TV.VendorID, 5u);
  TVENDOR.set(TVENDOR.KeyVendorID);
  ASSERT_EQ(TVENDOR.previous(), 0);
  EXPECT_EQ(TV.VendorID, 5u);
}

TEST_F(DbTest, SetToBufferValuesThenReadEitherWay) {
  for (auto n : {"Adams", "Baker", "Clark", "Davis", "Evans"}) add_vendor(n);
  TVENDOR.clear();
  TV.VendorName = "c";  // a partial value, any case
  // The key is passed twice: once for the order to read in, once for the buffer values to start
  // from. No row equals "c", so next() begins at the first one after it, "Clark".
  ASSERT_EQ(TVENDOR.set(TVENDOR.KeyVendorName, TVENDOR.KeyVendorName), 0);
  ASSERT_EQ(TVENDOR.next(), 0);
  EXPECT_EQ(TV.VendorName, "Clark");
  ASSERT_EQ(TVENDOR.next(), 0);
  EXPECT_EQ(TV.VendorName, "Davis");
  ASSERT_EQ(TVENDOR.previous(), 0);  // turning round reads the one before the last read
  EXPECT_EQ(TV.VendorName, "Clark");
  ASSERT_EQ(TVENDOR.previous(), 0);
  EXPECT_EQ(TV.VendorName, "Baker");

  // With an exact match the row itself is read first, even when reading backwards.
  TV.VendorName = "Clark";
  ASSERT_EQ(TVENDOR.set(TVENDOR.KeyVendorName, TVENDOR.KeyVendorName), 0);
  ASSERT_EQ(TVENDOR.previous(), 0);  // at or before the values
  EXPECT_EQ(TV.VendorName, "Clark");

  TV.VendorName = "Zed";
  ASSERT_EQ(TVENDOR.set(TVENDOR.KeyVendorName, TVENDOR.KeyVendorName), 0);
  EXPECT_EQ(TVENDOR.next(), klv::db::RecordNotAvailable);
  EXPECT_EQ(TV.VendorName, "Zed");  // the end leaves the buffer alone
}

// Key order is balance down, then name up: b (300), c (200), d (200), a (100). "At or after" must
// follow that order and not the size of the number, so from (200, d) next() gives d and a, and
// from (200, c) previous() gives c and b.
TEST_F(DbTest, SetOnAKeyWithADescendingPart) {
  add_vendor("a", 100);
  add_vendor("b", 300);
  add_vendor("c", 200);
  add_vendor("d", 200);
  TVENDOR.clear();
  // Units are the scaled integer, the same measure as add_vendor's second argument, so this equals
  // the 200 given to "c" and "d".
  TV.Balance.set_units(200);
  TV.VendorName = "d";
  ASSERT_EQ(TVENDOR.set(TVENDOR.KeyBalance, TVENDOR.KeyBalance), 0);
  std::vector<std::string> fwd, bwd;
  while (TVENDOR.next() == 0) fwd.push_back(TV.VendorName.clipped());
  // The values must be set again, since the loop above left the last row read, "a", in the buffer.
  TV.Balance.set_units(200);
  TV.VendorName = "c";
  ASSERT_EQ(TVENDOR.set(TVENDOR.KeyBalance, TVENDOR.KeyBalance), 0);
  while (TVENDOR.previous() == 0) bwd.push_back(TV.VendorName.clipped());
  EXPECT_EQ(fwd, (std::vector<std::string>{"d", "a"}));
  EXPECT_EQ(bwd, (std::vector<std::string>{"c", "b"}));
}

TEST_F(DbTest, GetByKeyAndItsFailure) {
  ULong id = add_vendor("Acme", 500);
  add_vendor("Brick Co");
  TVENDOR.clear();
  TV.VendorID = id;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName, "Acme");
  EXPECT_EQ(TV.Balance.units(), 500);

  TV.VendorID = 999;
  EXPECT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), klv::db::RecordNotFound);
  EXPECT_EQ(TVENDOR.errorcode(), 35);
  EXPECT_EQ(TVENDOR.error(), "Record Not Found (35)");
  EXPECT_EQ(klv::db::error(), "Record Not Found (35)");
  // The module keeps the last error together with the file it happened on, beside the file's own
  // copy checked above.
  EXPECT_EQ(klv::db::errorfile(), &TVENDOR);
  EXPECT_EQ(TV.VendorName, "Acme");  // a failed fetch leaves the buffer as it was
  EXPECT_EQ(TV.VendorID, 999u);

  TV.VendorName = "ACME";  // case-insensitive key
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorName), 0);
  // The buffer still held 999 from the failed fetch, so the right number here shows that the whole
  // row was read over it.
  EXPECT_EQ(TV.VendorID, id);
  EXPECT_EQ(TVENDOR.errorcode(), 0);
}

TEST_F(DbTest, AutomaticNumbering) {
  EXPECT_EQ(add_vendor("a"), 1u);
  EXPECT_EQ(add_vendor("b"), 2u);
  TVENDOR.clear();
  TV.VendorID = 10;  // a given number is kept
  ASSERT_EQ(TVENDOR.add(), 0);
  EXPECT_EQ(add_vendor("c"), 11u);
  // Priming takes the next number without writing a row.
  TVENDOR.clear();
  // The highest number is 11 by now, so 12 is next. The count stays at 4: a, b, the nameless 10,
  // and c.
  ASSERT_EQ(TVENDOR.prime_number(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorID, 12u);
  EXPECT_EQ(TVENDOR.records(), 4);

  // Numbering within the leading components.
  for (Long inv : {7, 7, 8, 7}) {
    // LineNo is numbered within each InvoiceID: the adds for 7, 7, 8, 7 receive 1, 2, 1, 3, and
    // the walk by KeyLine then groups them by invoice.
    TLINE.clear();
    TL.InvoiceID = inv;
    ASSERT_EQ(TLINE.add(), 0);
  }
  std::vector<std::pair<Long, Long>> lines;
  TLINE.set(TLINE.KeyLine);
  while (TLINE.next() == 0) lines.emplace_back(TL.InvoiceID, TL.LineNo);
  EXPECT_EQ(lines, (std::vector<std::pair<Long, Long>>{{7, 1}, {7, 2}, {7, 3}, {8, 1}}));
  TLINE.clear();
  // Invoice 8 has one line, so its next is 2, whatever invoice 7 has reached.
  TL.InvoiceID = 8;
  TLINE.prime_number(TLINE.KeyLine);
  EXPECT_EQ(TL.LineNo, 2);
}

TEST_F(DbTest, DuplicateKeyIsRefusedAndNamed) {
  add_vendor("a", 0, "S1");
  TVENDOR.clear();
  // A number other than 0 is not replaced by automatic numbering, so it collides with the first
  // row's.
  TV.VendorID = 1;
  TV.VendorName = "copy";
  EXPECT_EQ(TVENDOR.add(), klv::db::DuplicateKey);
  ASSERT_NE(TVENDOR.duplicate_key(), nullptr);
  EXPECT_EQ(TVENDOR.duplicate_key()->name(), "KeyVendorID");
  EXPECT_EQ(TVENDOR.error(), "Creates Duplicate Key (40)");

  // Adding "b" also makes it the current record, which is the row the put() below tries to change.
  add_vendor("b", 0, "S2");
  TV.SortCode = "S1";  // put onto another row's unique value
  EXPECT_EQ(TVENDOR.put(), klv::db::DuplicateKey);
  EXPECT_EQ(TVENDOR.duplicate_key(), &TVENDOR.KeySortCode);
  EXPECT_EQ(TVENDOR.records(), 2);
  // The buffer still holds the refused "S1", so it is cleared and the row fetched anew; finding
  // "b" under "S2" shows that the stored row kept its old code.
  TVENDOR.clear();
  TV.SortCode = "S2";
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeySortCode), 0);
  EXPECT_EQ(TV.VendorName, "b");  // nothing was overwritten
}

TEST_F(DbTest, ExcludeEmptyKeyLeavesBlankRowsOut) {
  add_vendor("a", 0, "");
  add_vendor("b", 0, "K2");
  add_vendor("c", 0, "");  // a second blank is no duplicate: blanks are not in the key
  add_vendor("d", 0, "K1");
  std::vector<std::string> seen;
  TVENDOR.set(TVENDOR.KeySortCode);
  while (TVENDOR.next() == 0) seen.push_back(TV.VendorName.clipped());
  EXPECT_EQ(seen, (std::vector<std::string>{"d", "b"}));
  TVENDOR.clear();
  // Rows "a" and "c" do have a blank code, but the key does not contain them, so a fetch by the
  // blank value finds nothing while records() still counts all four.
  EXPECT_EQ(TVENDOR.get(TVENDOR.KeySortCode), klv::db::RecordNotFound);
  EXPECT_EQ(TVENDOR.records(), 4);
}

TEST_F(DbTest, ScanStaysCorrectWhileTheSameCodeWrites) {
  // Enough rows for several read-ahead pages.
  for (int i = 1; i <= 300; ++i) {
    TVENDOR.clear();
    // Steps of 10 leave gaps, so 5 and 505 can be added later behind and ahead of the reading
    // place.
    TV.VendorID = static_cast<ULong>(i * 10);
    TV.VendorName = "v" + std::to_string(i);
    ASSERT_EQ(TVENDOR.add(), 0);
  }
  std::vector<ULong> seen;
  TVENDOR.set(TVENDOR.KeyVendorID);
  while (TVENDOR.next() == 0) {
    ULong id = TV.VendorID;
    seen.push_back(id);
    if (id == 500) {
      // Change the current row's name (not its key), add one row behind and one ahead,
      // delete the next row, all through the alias.
      TV.VendorName = "changed";
      // The scan must carry on from 500 after this write to its own current row.
      ASSERT_EQ(TVENDOR.put(), 0);
      TVENDORALIAS.clear();
      TVA.VendorID = 5;
      TVA.VendorName = "behind";
      ASSERT_EQ(TVENDORALIAS.add(), 0);
      TVA.VendorID = 505;
      TVA.VendorName = "ahead";
      ASSERT_EQ(TVENDORALIAS.add(), 0);
      // 510 is the very next row and may already have been read ahead; returning it after its
      // deletion would be a stale read.
      TVA.VendorID = 510;
      ASSERT_EQ(TVENDORALIAS.get(TVENDORALIAS.KeyVendorID), 0);
      ASSERT_EQ(TVENDORALIAS.remove(), 0);
      EXPECT_EQ(TV.VendorID, 500u);  // the alias leaves the main buffer alone
    }
  }
  std::vector<ULong> expected;
  // The expected list has 505 right after 500 (i is 50), lacks 510, and never shows 5, which was
  // added behind the reader.
  for (int i = 1; i <= 300; ++i) {
    expected.push_back(static_cast<ULong>(i * 10));
    if (i == 50) expected.push_back(505);
  }
  expected.erase(std::find(expected.begin(), expected.end(), 510u));
  EXPECT_EQ(seen, expected);
  TV.VendorID = 500;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.VendorName, "changed");
}

TEST_F(DbTest, WalkingAKeyWhileChangingItsField) {
  // Set every flagged row's code to blank while reading the key from the flag value.
  for (auto [n, s] : {std::pair{"a", "RUN"}, {"b", "RUN"}, {"c", "X"}, {"d", "RUN"}}) add_vendor(n, 0, "");
  // Gives three rows a balance of 1 and leaves "c" at 0, so the walk has a group to read and a row
  // where it must stop.
  for (const char* n : {"a", "b", "d"}) {
    TVENDOR.clear();
    TV.VendorName = n;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorName), 0);
    TV.Balance = 1;
    ASSERT_EQ(TVENDOR.put(), 0);
  }
  // KeyBalance is -Balance: rows with 1 first, then 0.
  TVENDOR.set(TVENDOR.KeyBalance);
  int changed = 0;
  // Each put() moves the current row from the 1 group to the 0 group, further along the same key.
  // The next read must go on from where the row was: following "a" to its new place would skip "b"
  // and "d". The balance test ends the loop at the first 0, before changed rows are met again.
  while (TVENDOR.next() == 0 && TV.Balance == 1) {
    TV.Balance = 0;
    ASSERT_EQ(TVENDOR.put(), 0);
    ++changed;
  }
  EXPECT_EQ(changed, 3);
}

TEST_F(DbTest, PositionsResetAndRead) {
  for (auto n : {"a", "b", "c", "d"}) add_vendor(n);
  TVENDOR.set(TVENDOR.KeyVendorName);
  TVENDOR.next();
  TVENDOR.next();
  // Taken while "b" is the current row.
  klv::db::Position p = TVENDOR.position();
  ASSERT_TRUE(p.valid());
  TVENDOR.next();
  EXPECT_EQ(TV.VendorName, "c");
  // After a reset the next read gives the row of the position itself, "b", not the one following
  // it.
  ASSERT_EQ(TVENDOR.reset(TVENDOR.KeyVendorName, p), 0);
  ASSERT_EQ(TVENDOR.next(), 0);
  EXPECT_EQ(TV.VendorName, "b");
  ASSERT_EQ(TVENDOR.next(), 0);
  EXPECT_EQ(TV.VendorName, "c");
  TVENDOR.clear();
  ASSERT_EQ(TVENDOR.get(p), 0);
  EXPECT_EQ(TV.VendorName, "b");
  ASSERT_EQ(TVENDOR.reset(p), 0);  // file order from the position
  ASSERT_EQ(TVENDOR.next(), 0);
  EXPECT_EQ(TV.VendorName, "b");
  // Deletes the row just read. The saved position then leads nowhere, and there is no current
  // record left to put.
  ASSERT_EQ(TVENDOR.remove(), 0);
  EXPECT_EQ(TVENDOR.get(p), klv::db::RecordNotFound);
  EXPECT_EQ(TVENDOR.put(), klv::db::RecordNotAvailable);  // no current record after a delete
}

TEST_F(DbTest, BuffersPerFileAndGenericFieldAccess) {
  add_vendor("main");
  TVENDORALIAS.clear();
  TVA.VendorID = 1;
  ASSERT_EQ(TVENDORALIAS.get(TVENDORALIAS.KeyVendorID), 0);
  EXPECT_EQ(TVA.VendorName, "main");
  TVENDOR_Record before = TV;
  TVA.VendorName = "alias";
  // 0 asks for a new number; keeping the fetched 1 would make this add a duplicate key.
  TVA.VendorID = 0;
  ASSERT_EQ(TVENDORALIAS.add(), 0);
  EXPECT_TRUE(TVENDOR.same(before, TV));
  EXPECT_FALSE(TVENDOR.same(TVA, TV));

  klv::rt::Ref r = TVENDOR.field("vendorname");
  ASSERT_TRUE(r);
  // The reference points into the live buffer and is no copy, so setting through it changes
  // TV.VendorName directly.
  EXPECT_EQ(r.ptr, TV.VendorName.data());
  r.set(klv::rt::Value("by name"));
  EXPECT_EQ(TV.VendorName, "by name");
  // Subscripts in such names count from 1: Phone[3] is the C++ element 2. A fourth element or an
  // unknown field gives an empty reference instead of reaching past the array.
  klv::rt::Ref ph = klv::db::field_ref("TVA:Phone[3]");
  ASSERT_TRUE(ph);
  EXPECT_EQ(ph.ptr, TVA.Phone[2].data());
  EXPECT_FALSE(klv::db::field_ref("TVA:Phone[4]"));
  EXPECT_FALSE(klv::db::field_ref("TVA:Nothing"));
  EXPECT_EQ(TVENDOR.field("DateAdded").type, klv::rt::Ref::Type::Date);
  EXPECT_EQ(klv::db::find_file("tvendoralias"), &TVENDORALIAS);

  // Each thread has its own buffer.
  TV.VendorName = "this thread";
  // Filled inside the thread and compared only after join(), so the two threads never touch it at
  // once.
  std::string other;
  std::thread([&] {
    other = TV.VendorName.clipped();
    klv::db::release_thread();
  }).join();
  EXPECT_EQ(other, "");
}

// Opening a file and opening the database are separate steps: a second open of the file is
// refused, and with the database closed a read answers FileNotFound through the file's own error
// code.
TEST_F(DbTest, OpenCloseAndErrorsWithoutADatabase) {
  EXPECT_EQ(TVENDOR.open(), 0);
  EXPECT_EQ(TVENDOR.open(), klv::db::FileAlreadyOpen);
  EXPECT_EQ(TVENDOR.close(), 0);
  EXPECT_EQ(TVENDOR.open(), 0);
  klv::db::Database::close();
  EXPECT_EQ(TVENDOR.next(), klv::db::FileNotFound);
  EXPECT_EQ(TVENDOR.errorcode(), klv::db::FileNotFound);
  EXPECT_EQ(klv::db::error_text(90, 11, "database disk image is malformed"), "database disk image is malformed (11)");
  ASSERT_EQ(klv::db::Database::open(path), 0);
  EXPECT_EQ(TVENDOR.records(), 0);
}

TEST_F(DbTest, ThreadsNumberRowsWithoutCollisions) {
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread appends only to its own element, so no lock is
  // needed.
  std::vector<std::vector<ULong>> ids(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &ids] {
      for (int i = 0; i < 100; ++i) {
        TVENDOR.clear();
        TV.VendorName = "t" + std::to_string(t);
        // A failed add is simply not recorded; the check for 100 numbers per thread below brings
        // it to light.
        if (TVENDOR.add() == 0) ids[static_cast<std::size_t>(t)].push_back(TV.VendorID);
      }
      klv::db::release_thread();
    });
  for (auto& th : threads) th.join();
  std::set<ULong> all;
  for (auto& v : ids) {
    EXPECT_EQ(v.size(), 100u);
    all.insert(v.begin(), v.end());
  }
  // 400 different numbers with 400 as the highest: no number was given twice and none was skipped.
  EXPECT_EQ(all.size(), 400u);
  EXPECT_EQ(*all.rbegin(), 400u);
  EXPECT_EQ(TVENDOR.records(), 400);
}

struct BAD_Record {
  Long ID{};
};
// The key names a field, Missing, that the record's field list below does not have.
struct BAD_File : klv::db::FileOf<BAD_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyMissing{this, "KeyMissing", {"+Missing"}};
};
thread_local BAD_Record BADBUF;

TEST_F(DbTest, AFaultyDefinitionIsReportedNotCrashed) {
  std::vector<int> hooked;
  // The hook writes into a local vector, so it must be taken off again before this test returns.
  klv::db::set_error_hook([&](int code, const klv::db::File*) { hooked.push_back(code); });
  {
    // The faulty definition lives only inside this block: open() fails while it exists and
    // succeeds again at the end, once it has been destroyed.
    BAD_File bad{"BADFILE", "BAD", []() -> BAD_Record& { return BADBUF; },
                 [] { return klv::db::FieldList{klv::db::field("ID", &BAD_Record::ID)}; }};
    EXPECT_EQ(klv::db::Database::open(path), klv::db::DriverError);
    EXPECT_NE(klv::db::error().find("KeyMissing"), std::string::npos) << klv::db::error();
  }
  klv::db::set_error_hook(nullptr);
  // One failed open reports exactly one error to the hook.
  EXPECT_EQ(hooked, (std::vector<int>{klv::db::DriverError}));
  ASSERT_EQ(klv::db::Database::open(path), 0);
}

}  // namespace
}  // namespace dbtest
