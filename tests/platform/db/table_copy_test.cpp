// The cheap copy of one file's rows into a table of the company database.
#include <sqlite3.h>

#include "platform/db/backup.hpp"
#include "platform/db/transaction.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

class TableCopyTest : public DbTest {
 protected:
  // The vendor names of the copy, by id, read by a connection of its own.
  std::string copied_names(const char* copy) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string("SELECT VendorID, VendorName FROM _klv_copy_") + copy + " ORDER BY VendorID";
    std::string out;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW)
        out += std::to_string(sqlite3_column_int(s, 0)) + " " + reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) + ";";
    sqlite3_finalize(s);
    sqlite3_close(h);
    return out;
  }
};

TEST_F(TableCopyTest, EachCopyHoldsTheFileAsItIsThenAndNoNewFileIsWritten) {
  EXPECT_EQ(klv::db::copy_table_rows("VendorsBak"), -1);
  for (const char* n : {"Acme", "Beta", "Gamma"}) add_vendor(n);
  const auto files_before = std::distance(std::filesystem::directory_iterator(dir), {});
  ASSERT_EQ(klv::db::copy_table(TVENDOR, "VendorsBak"), 0) << klv::db::error();
  EXPECT_EQ(klv::db::copy_table_rows("VendorsBak"), 3);
  // Brought to the file as it is now: a row removed, one changed and two added since.
  TVENDOR.clear();
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  ASSERT_EQ(TVENDOR.remove(), 0);
  TVENDOR.clear();
  TV.VendorID = 2;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  TV.VendorName = "Beta Two";
  ASSERT_EQ(TVENDOR.put(), 0);
  add_vendor("Delta");
  add_vendor("Epsilon");
  EXPECT_EQ(copied_names("VendorsBak"), "1 Acme;2 Beta;3 Gamma;");  // as of the first copy
  ASSERT_EQ(klv::db::copy_table(TVENDOR, "VendorsBak"), 0);
  EXPECT_EQ(klv::db::copy_table_rows("VendorsBak"), 4);
  EXPECT_EQ(copied_names("VendorsBak"), "2 Beta Two;3 Gamma;4 Delta;5 Epsilon;");
  // Copies of other names are apart; the file itself is untouched and sees no copy.
  ASSERT_EQ(klv::db::copy_table(TLINE, "LinesBak"), 0);
  EXPECT_EQ(klv::db::copy_table_rows("LinesBak"), 0);
  EXPECT_EQ(klv::db::copy_table_rows("VendorsBak"), 4);
  EXPECT_EQ(TVENDOR.records(), 4);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), files_before);
}

TEST_F(TableCopyTest, ACopyInsideATransactionIsUndoneWithIt) {
  add_vendor("Acme");
  ASSERT_EQ(klv::db::copy_table(TVENDOR, "VendorsBak"), 0);
  ASSERT_EQ(klv::db::logout_all(1), 0);
  add_vendor("Beta");
  ASSERT_EQ(klv::db::copy_table(TVENDOR, "VendorsBak"), 0);
  EXPECT_EQ(klv::db::copy_table_rows("VendorsBak"), 2);
  ASSERT_EQ(klv::db::rollback(), 0);
  EXPECT_EQ(klv::db::copy_table_rows("VendorsBak"), 1);
  EXPECT_EQ(TVENDOR.records(), 1);
}

}  // namespace
}  // namespace dbtest
