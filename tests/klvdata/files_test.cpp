// The data library's files: every table is created in a company database, and records of
// a few files go in and come back out with their types, widths and keys intact.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/all_files.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"

namespace {

using namespace klvdata;
using klv::rt::Decimal;

// Gives each test that uses it a new company database in a directory of its own, opened before the
// test and closed and deleted after it. The tests fill a file's global record buffer, add it,
// clear the buffer and read the row back by key, so what they compare comes from the database.
// Others walk a key to check its order and which rows it holds. The registry test needs no
// database and uses the lists of files alone.
class CompanyTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvdataXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = (dir / "company.db").string();
    ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();
    // The buffers are globals that outlive a test, so values left by an earlier one could
    // otherwise go into this one's first add.
    for (klv::db::File* f : all_files()) f->clear();
  }
  void TearDown() override {
    // Closed first, since the database file lies in the directory about to be removed.
    klv::db::Database::close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::string path;
};

// The tables of the company database, read with the raw engine.
std::set<std::string> tables_in(const std::string& path) {
  std::set<std::string> names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // A failed prepare leaves the statement null, which the loop tests for and finalize accepts.
    // The set then comes back empty, and the caller's count of 1 for a table fails.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  // SQLite can hand out a handle even when the open fails, so the close stands outside the if.
  sqlite3_close(db);
  return names;
}

TEST(Registry, ListsEveryFileOnceWithItsAliasesOnTheirFilesTables) {
  std::set<std::string> labels, prefixes, tables;
  for (klv::db::File* f : table_files()) tables.insert(f->label());
  for (klv::db::File* f : all_files()) {
    EXPECT_TRUE(labels.insert(f->label()).second) << f->label();
    EXPECT_TRUE(prefixes.insert(f->prefix()).second) << f->prefix();
    // Both ways round: an alias has a label that no table file has, and a file with a table of its
    // own is not an alias.
    EXPECT_EQ(f->is_alias(), tables.count(f->label()) == 0) << f->label();
    EXPECT_EQ(tables.count(f->table()), 1u) << f->label() << " on " << f->table();
    EXPECT_FALSE(f->fields().empty()) << f->label();
  }
  // The library binds 163 files, six of them second buffers on another file's table.
  EXPECT_EQ(all_files().size(), 163u);
  EXPECT_EQ(table_files().size(), 157u);
  // Compared by address: the lookup has to give the global file object itself, not a copy of it.
  EXPECT_EQ(klv::db::find_file("APVA"), &APVENDORALIAS);
  EXPECT_EQ(klv::db::find_file("JCC1")->table(), "JCCOST");
  EXPECT_EQ(klv::db::find_file("JCCOD"), &JCCOD_FILE);
}

TEST_F(CompanyTest, OpeningACompanyCreatesEveryTableEmpty) {
  for (klv::db::File* f : all_files()) {
    EXPECT_EQ(f->records(), 0) << f->label() << ": " << f->error();
  }
  // The counts above came through the library; this asks the engine itself, on a second, read-only
  // connection.
  std::set<std::string> have = tables_in(path);
  for (klv::db::File* f : table_files()) EXPECT_EQ(have.count(f->table()), 1u) << f->table();
}

TEST_F(CompanyTest, VendorRoundTripKeepsEveryKindOfValueAndNumbersTheRow) {
  APV.VendorName = "Acme Concrete & Steel";
  APV.Address2 = "Suite 100";
  APV.State = "TX";
  APV.Active = 1;
  APV.Print1099 = 3;
  // Fills the type: 13 digits before the point and 2 after make 15.
  APV.PaidThisYear = Decimal<15, 2>("-1234567890123.45");
  APV.RetentionRate = Decimal<5, 2>("10.25");
  APV.DefaultTax = 8.375;
  APV.WCompExpire = 80000;
  // The highest unsigned 32-bit value; a signed 32-bit column would give it back as -1.
  APV.CoPayeeVendorID = 4294967295u;
  APV.UD15 = "last user field";
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  EXPECT_EQ(APV.VendorID, 1u);
  // Copied after the add, so that it includes the number the add gave the row.
  const APVENDOR_Record written = APV;

  APVENDOR.clear();
  APV.VendorID = 1;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0) << APVENDOR.error();
  EXPECT_TRUE(APVENDOR.same(written, APV));
  EXPECT_EQ(APV.PaidThisYear, (Decimal<15, 2>("-1234567890123.45")));
  EXPECT_EQ(APV.CoPayeeVendorID, 4294967295u);

  // A second buffer on the same file reads the row and leaves the first as it was.
  APV.VendorName = "changed in the buffer only";
  // This copy has the changed name while `written` has the stored one, so the two comparisons
  // below tell a fresh read from an untouched buffer.
  const APVENDOR_Record before = APV;
  APVA.VendorID = 1;
  ASSERT_EQ(APVENDORALIAS.get(APVENDORALIAS.KeyVendorID), 0) << APVENDORALIAS.error();
  EXPECT_TRUE(APVENDOR.same(written, APVA));
  EXPECT_TRUE(APVENDOR.same(before, APV));
}

TEST_F(CompanyTest, CheckRecordKeepsItsNarrowerFifthDiscount) {
  // Checked as the test compiles. The values below fill both widths: 11 digits before the point
  // for Discount5, 13 for Discount6.
  static_assert(std::is_same_v<decltype(APCP.Discount5), Decimal<13, 2>>);
  static_assert(std::is_same_v<decltype(APCP.Discount6), Decimal<15, 2>>);
  APCP.CheckNumber = "1001";
  APCP.Discount5 = Decimal<13, 2>("99999999999.99");
  APCP.Discount6 = Decimal<15, 2>("9999999999999.99");
  APCP.Description17 = "last stub line";
  APCP.CheckDate = 80001;
  ASSERT_EQ(APCPRINT.add(), 0) << APCPRINT.error();
  const APCPRINT_Record written = APCP;
  ASSERT_NE(APCP.RecordID, 0);

  APCPRINT.clear();
  APCP.RecordID = written.RecordID;
  ASSERT_EQ(APCPRINT.get(APCPRINT.KeyRecordID), 0) << APCPRINT.error();
  EXPECT_TRUE(APCPRINT.same(written, APCP));
}

TEST_F(CompanyTest, InsuranceMemoHoldsAThousandCharacters) {
  // 999 letters and a different last one make 1000, so a memo cut short by a single character
  // would not match.
  std::string memo(999, 'm');
  memo += 'z';
  EXP.VendorID = 7;
  EXP.Memo = memo;
  ASSERT_EQ(EXPIRE.add(), 0) << EXPIRE.error();
  const auto id = EXP.ExpireID;
  EXPIRE.clear();
  // The key is made of vendor and expire id, so both go back into the cleared buffer before the
  // get.
  EXP.VendorID = 7;
  EXP.ExpireID = id;
  ASSERT_EQ(EXPIRE.get(EXPIRE.KeyVendorExpire), 0) << EXPIRE.error();
  EXPECT_EQ(EXP.Memo.clipped(), memo);
}

TEST_F(CompanyTest, SortKeysLeaveOutPurchaseOrdersWithoutASortValue) {
  struct Row {
    const char* number;
    const char* sort;
    klv::rt::Long vendor;
  };
  // Added out of order, so the sorted results below cannot come from the order of adding. PO-1 has
  // an empty sort number and vendor 0, the values that keep it out of the two sort keys.
  for (Row r : {Row{"PO-3", "PO-3", 7}, Row{"PO-1", "", 0}, Row{"PO-2", "PO-2", 5}}) {
    POMASTER.clear();
    POM.PONumber = r.number;
    POM.SortPONumber = r.sort;
    POM.SortVendorID = r.vendor;
    ASSERT_EQ(POMASTER.add(), 0) << POMASTER.error();
  }
  // Reads a whole key from its start: set() is given no starting values, and next() fills POM
  // until it answers nonzero.
  auto read = [](klv::db::Key& key) {
    std::vector<std::string> got;
    POMASTER.clear();
    EXPECT_EQ(POMASTER.set(key), 0);
    while (POMASTER.next() == 0) got.push_back(POM.PONumber.clipped());
    return got;
  };
  EXPECT_EQ(read(POMASTER.KeySortPONumber), (std::vector<std::string>{"PO-2", "PO-3"}));
  // Ordered by vendor, 5 before 7, which puts PO-2 ahead of PO-3.
  EXPECT_EQ(read(POMASTER.KeySortVendorID), (std::vector<std::string>{"PO-2", "PO-3"}));
  EXPECT_EQ(read(POMASTER.KeyPONumber), (std::vector<std::string>{"PO-1", "PO-2", "PO-3"}));
}

TEST_F(CompanyTest, PostedKeyOfPaymentsReadsFromTheHighestValueDown) {
  // 11 is there to tell numbers from text: sorted down as text, 2 would come before 11.
  for (klv::rt::Long posted : {0, 2, 11, 1}) {
    APINVPMT.clear();
    APIP.Posted = posted;
    ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  }
  std::vector<klv::rt::Long> got;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(APINVPMT.KeyPosted), 0);
  while (APINVPMT.next() == 0) got.push_back(APIP.Posted);
  EXPECT_EQ(got, (std::vector<klv::rt::Long>{11, 2, 1, 0}));
}

TEST_F(CompanyTest, FileWhosePrefixIsItsLabelWorksThroughItsFileObject) {
  // JCCOD is the record buffer here and JCCOD_FILE the file object; fields are set on the first,
  // calls made on the second.
  JCCOD.JobID = "J-100";
  JCCOD.CostCode = "01-100M";
  JCCOD.BudgetRevisionAmt = Decimal<15, 2>("2500.00");
  ASSERT_EQ(JCCOD_FILE.add(), 0) << JCCOD_FILE.error();
  const auto id = JCCOD.CODID;
  JCCOD_FILE.clear();
  JCCOD.JobID = "J-100";
  JCCOD.CostCode = "01-100M";
  ASSERT_EQ(JCCOD_FILE.get(JCCOD_FILE.KeyJobCostCode), 0) << JCCOD_FILE.error();
  EXPECT_EQ(JCCOD.CODID, id);
  EXPECT_EQ(JCCOD.BudgetRevisionAmt, (Decimal<15, 2>("2500.00")));
}

}  // namespace

// The bank data's numbered key is its record's last field.
TEST_F(CompanyTest, NumberingWorksWhenTheNumberedFieldIsTheRecordsLast) {
  using namespace klvdata;
  // Both rows have the same vendor and bank, and clear() resets the number, so the add has to
  // supply 1 and then 2.
  for (int i = 0; i < 2; ++i) {
    PRDDEP.clear();
    PRDD.VendorID = 7;
    PRDD.BankName = "First Bank";
    ASSERT_EQ(PRDDEP.add(), 0) << klv::db::error();
    EXPECT_EQ(PRDD.RecordID, i + 1);
  }
  PRDDEP.clear();
  PRDD.RecordID = 10;  // a number given by the caller is kept
  ASSERT_EQ(PRDDEP.add(), 0);
  EXPECT_EQ(PRDD.RecordID, 10);
}
