// Debug builds stop at a transaction guard used against its contract: on another thread
// than the one that made it, or after its transaction was closed behind its back (a
// later guard's transaction would otherwise be committed or rolled back in its place).
#include <thread>

#include "platform/db/errors.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

class TransactionGuardCheck : public DbTest {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are compiled into debug builds only";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DbTest::SetUp();
  }
};

TEST_F(TransactionGuardCheck, AGuardWhoseTransactionWasClosedBehindItsBackStops) {
  for (bool commit : {true, false}) {
    EXPECT_DEATH(
        {
          db::Transaction tx;
          if (tx.begin_all(1) != 0) std::abort();
          (void)db::commit();                // not the guard's to close
          if (db::logout_all(1) != 0) std::abort();  // another transaction, not the guard's
          if (commit) (void)tx.commit();
          else tx.rollback();
        },
        "closed behind its back");
  }
}

TEST_F(TransactionGuardCheck, AGuardIsUsedOnItsOwnThreadOnly) {
  EXPECT_DEATH(
      {
        db::Transaction tx;
        std::thread([&] { (void)tx.begin_all(1); }).join();
      },
      "on the thread that made it");
}

TEST_F(DbTest, AJoinedTransactionGuardLeavesTheTransactionToItsOwner) {
  db::Transaction outer;
  ASSERT_EQ(outer.begin_all(1), 0);
  TV.VendorName = "Alpha";
  {
    db::Transaction inner;
    EXPECT_EQ(inner.begin_all(1), db::TransactionActive);
    EXPECT_TRUE(inner.joined());
    EXPECT_EQ(TVENDOR.add(), 0);
    EXPECT_EQ(inner.commit(), 0);  // the owner's to make final
  }
  EXPECT_TRUE(db::in_transaction());
  outer.rollback();
  EXPECT_FALSE(db::in_transaction());
  EXPECT_EQ(db::commit(), db::NoTransaction);  // the plain call still answers 91
}

}  // namespace
}  // namespace dbtest
