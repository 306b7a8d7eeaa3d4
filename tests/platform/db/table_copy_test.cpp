// The cheap copy of one file's rows into a table of the company database.
#include "platform/db/backend.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/transaction.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

class TableCopyTest : public DbTest {
 protected:
  // The vendor names of the copy, by id, read by a connection of its own (on the server
  // too: what another station reads).
  std::string copied_names(const char* copy) {
    auto conn = klv::db::make_backend_for(path)->connect(path, {});
    const klv::db::Dialect& d = conn->dialect();
    klv::db::Statement& s = conn->prepare("SELECT " + d.quote("VendorID") + ", " + d.quote("VendorName") + " FROM " +
                                          d.quote(std::string("_klv_copy_") + copy) + " ORDER BY " + d.quote("VendorID"));
    std::string out;
    while (s.step()) out += std::to_string(s.column_int(0)) + " " + std::string(s.column_text(1)) + ";";
    s.reset();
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
