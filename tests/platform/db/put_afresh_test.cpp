// A few fields written on the record as stored: numbers counted on at several stations at
// once are all kept, and what another station wrote to the other fields stays.
#include <thread>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/db/put_afresh.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

TEST_F(DbTest, PutAfreshCountsOnFromTheStoredValueAtEveryStation) {
  const ULong id = add_vendor("Acme", 1000);
  std::vector<std::thread> stations;
  for (int s = 0; s < 4; ++s)
    stations.emplace_back([id] {
      // Each station read the row once, before the others changed it.
      TVENDOR.clear();
      TV.VendorID = id;
      if (TVENDOR.get(TVENDOR.KeyVendorID) == 0) {
        for (int i = 0; i < 25; ++i)
          EXPECT_EQ(db::put_afresh(TVENDOR, [] { TV.Balance.set_units(TV.Balance.units() + 100); }), 0);
      }
      db::release_thread();
    });
  for (auto& t : stations) t.join();
  TVENDOR.clear();
  TV.VendorID = id;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.Balance.units(), 1000 + 4 * 25 * 100);
}

TEST_F(DbTest, PutAfreshWritesItsFieldAloneAndLeavesTheBufferAsStored) {
  const ULong id = add_vendor("Acme", 1000);
  TVENDOR.clear();
  TV.VendorID = id;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  // Another buffer (as another station would) changes the balance meanwhile.
  TVENDORALIAS.clear();
  TVA.VendorID = id;
  ASSERT_EQ(TVENDORALIAS.get(TVENDORALIAS.KeyVendorID), 0);
  TVA.Balance.set_units(2500);
  ASSERT_EQ(TVENDORALIAS.put(), 0);
  TV.Phone[1] = "555-0199";
  EXPECT_EQ(TVENDOR.put(), db::RecordChanged) << "a write of the stale buffer is refused";
  EXPECT_EQ(db::put_afresh(TVENDOR, [] { TV.Phone[0] = "555-0100"; }), 0);
  EXPECT_EQ(TV.Balance.units(), 2500);
  EXPECT_FALSE(db::in_transaction());
  TVENDORALIAS.clear();
  TVA.VendorID = id;
  ASSERT_EQ(TVENDORALIAS.get(TVENDORALIAS.KeyVendorID), 0);
  EXPECT_EQ(TVA.Balance.units(), 2500);
  EXPECT_EQ(klv::rt::clip(TVA.Phone[0]), "555-0100");
  EXPECT_EQ(klv::rt::clip(TVA.Phone[1]), "") << "only what the change set is written";
  // Inside the caller's transaction over the file it joins it and is undone with it.
  {
    db::Transaction tx;
    ASSERT_EQ(tx.begin(5, {&TVENDOR}), 0);
    EXPECT_EQ(db::put_afresh(TVENDOR, [] { TV.Priority = 7; }), 0);
    EXPECT_TRUE(db::in_transaction());
  }
  TVENDORALIAS.clear();
  TVA.VendorID = id;
  ASSERT_EQ(TVENDORALIAS.get(TVENDORALIAS.KeyVendorID), 0);
  EXPECT_EQ(TVA.Priority, 0);
}

TEST_F(DbTest, PutAfreshWithoutACurrentRecordWritesNothing) {
  add_vendor("Acme");
  TLINE.clear();
  EXPECT_EQ(db::put_afresh(TLINE, [] { TL.Amount = 1; }), db::RecordNotAvailable);
}

}  // namespace
}  // namespace dbtest
