// REMOVE of a table file: the table, its keys and its recorded definition go; the file
// comes back empty on its next use; inside a transaction the removal is undone with it.
#include "platform/db/backup.hpp"
#include "platform/db/transaction.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

class RemoveTableTest : public DbTest {};

TEST_F(RemoveTableTest, RemovedInATransactionIsUndoneAndOtherwiseComesBackEmpty) {
  for (int i = 0; i < 3; ++i) add_vendor("v");
  {
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin(5, {&TVENDOR}), 0);
    ASSERT_EQ(klv::db::remove_table(TVENDOR), 0) << klv::db::error();
  }  // rolled back: the table and its rows are there again
  EXPECT_EQ(TVENDOR.records(), 3);

  ASSERT_EQ(klv::db::remove_table(TVENDOR), 0) << klv::db::error();
  // Removing it again: there is no table.
  EXPECT_EQ(klv::db::remove_table(TVENDOR), klv::db::FileNotFound);
  // The next use makes it again, empty, with its keys: a vendor can be added and found.
  EXPECT_EQ(TVENDOR.records(), 0);
  add_vendor("after");
  EXPECT_EQ(TVENDOR.records(), 1);
  EXPECT_EQ(TVENDOR.check_keys(), 0);
  // Other files are untouched.
  EXPECT_EQ(TLINE.check_keys(), 0);
}

}  // namespace
}  // namespace dbtest
