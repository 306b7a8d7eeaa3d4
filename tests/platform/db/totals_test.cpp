// Grouped totals and set updates against the same figures worked out row by row.
#include <map>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/db/totals.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

void line(Long invoice, const char* item, long cents) {
  TLINE.clear();
  TL.InvoiceID = invoice;
  TL.Item = item;
  TL.Amount.set_units(cents);
  ASSERT_EQ(TLINE.add(), 0);
}

TEST_F(DbTest, GroupedTotalsMatchTheRowLoop) {
  line(1, "nail", 150);
  line(1, "bolt", 275);
  line(2, "nail", -50);
  line(3, "nail", 1);
  line(3, "nail", 2);
  struct Case {
    const char* what;
    db::Total kind;
    const char* item;  // nullptr: every item
    std::map<Long, std::pair<long, std::int64_t>> expected;  // invoice -> (figure, rows)
  };
  std::vector<Case> cases = {
      {"sum", db::Total::Sum, nullptr, {{1, {425, 2}}, {2, {-50, 1}}, {3, {3, 2}}}},
      {"sum of nails", db::Total::Sum, "nail", {{1, {150, 1}}, {2, {-50, 1}}, {3, {3, 2}}}},
      {"max", db::Total::Max, nullptr, {{1, {275, 2}}, {2, {-50, 1}}, {3, {2, 2}}}},
      {"min", db::Total::Min, nullptr, {{1, {150, 2}}, {2, {-50, 1}}, {3, {1, 2}}}},
      {"first in record order", db::Total::First, nullptr, {{1, {150, 2}}, {2, {-50, 1}}, {3, {1, 2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::Totals t(TLINE);
    t.by("InvoiceID").total(c.kind, "Amount");
    if (c.item) t.where("Item", c.item);
    ASSERT_EQ(t.open(), 0) << db::error();
    std::map<Long, std::pair<long, std::int64_t>> got;
    while (t.next() == 0) got[TL.InvoiceID] = {static_cast<long>(TL.Amount.units()), t.count()};
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(t.next(), db::RecordNotAvailable);
  }
  db::Totals bad(TLINE);
  bad.by("Nothing").sum("Amount");
  EXPECT_EQ(bad.open(), db::DriverError);
  EXPECT_NE(db::error().find("Nothing"), std::string::npos);
}

TEST_F(DbTest, SetUpdateWritesOnlyRowsWhoseFigureDiffers) {
  // Vendors 1..3 get the sum of their lines' amounts in Balance; 4 has no lines.
  for (int i = 1; i <= 4; ++i) {
    TVENDOR.clear();
    TV.VendorID = static_cast<ULong>(i);
    TV.VendorName = "v" + std::to_string(i);
    TV.Balance.set_units(i == 1 ? 425 : 999);  // vendor 1 is already right
    ASSERT_EQ(TVENDOR.add(), 0);
  }
  line(1, "nail", 150);
  line(1, "bolt", 275);
  line(2, "nail", -50);
  line(3, "bolt", 7);
  TV.VendorID = 2;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);  // a buffer holding a row the update changes
  db::Totals t(TLINE);
  t.by("InvoiceID").sum("Amount");
  std::int64_t changed = -1;
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  ASSERT_EQ(t.update(TVENDOR, "Balance", {"VendorID"}, Value(0), &changed), 0) << db::error();
  ASSERT_EQ(db::commit(), 0);
  EXPECT_EQ(changed, 3);
  // The buffer that held a row written by the update sees it as changed.
  TV.Note = "mine";
  EXPECT_EQ(TVENDOR.put(), db::RecordChanged);
  std::map<ULong, long> got;
  TVENDOR.set(TVENDOR.KeyVendorID);
  while (TVENDOR.next() == 0) got[TV.VendorID] = static_cast<long>(TV.Balance.units());
  EXPECT_EQ(got, (std::map<ULong, long>{{1, 425}, {2, -50}, {3, 7}, {4, 0}}));
  // A second update finds nothing to write: a buffer read before it stays current.
  TVENDORALIAS.clear();
  TVA.VendorID = 2;
  ASSERT_EQ(TVENDORALIAS.get(TVENDORALIAS.KeyVendorID), 0);
  ASSERT_EQ(t.update(TVENDOR, "Balance", {"VendorID"}, Value(0), &changed), 0);
  EXPECT_EQ(changed, 0);
  TVA.Note = "still current";
  EXPECT_EQ(TVENDORALIAS.put(), 0);
  // Refused: a target outside the transaction's files, a field of another kind.
  ASSERT_EQ(db::logout(5, TLINE), 0);
  EXPECT_EQ(t.update(TVENDOR, "Balance", {"VendorID"}, Value(0)), db::DriverError);
  ASSERT_EQ(db::rollback(), 0);
  EXPECT_EQ(t.update(TVENDOR, "TaxRate", {"VendorID"}, Value(0)), db::DriverError);
}

TEST_F(DbTest, SetUpdateByTheFirstRowOfTheGroupsThatPassTheWhere) {
  // Vendor 1's first nail line is 150 (and it already holds it); 2 has only a bolt, so no
  // group; 3 gets its one nail line; 4 has no lines and already holds the absent value.
  const long before[] = {150, 999, 999, 0};
  for (int i = 1; i <= 4; ++i) {
    TVENDOR.clear();
    TV.VendorID = static_cast<ULong>(i);
    TV.VendorName = "v" + std::to_string(i);
    TV.Balance.set_units(before[i - 1]);
    ASSERT_EQ(TVENDOR.add(), 0);
  }
  line(1, "nail", 150);
  line(1, "nail", 275);
  line(2, "bolt", 5);
  line(3, "nail", 7);
  db::Totals t(TLINE);
  t.by("InvoiceID").where("Item", "nail").first("Amount");
  std::int64_t changed = -1;
  ASSERT_EQ(t.update(TVENDOR, "Balance", {"VendorID"}, Value(0), &changed), 0) << db::error();
  EXPECT_EQ(changed, 2);
  std::map<ULong, long> got;
  TVENDOR.set(TVENDOR.KeyVendorID);
  while (TVENDOR.next() == 0) got[TV.VendorID] = static_cast<long>(TV.Balance.units());
  EXPECT_EQ(got, (std::map<ULong, long>{{1, 150}, {2, 0}, {3, 7}, {4, 0}}));
  ASSERT_EQ(t.update(TVENDOR, "Balance", {"VendorID"}, Value(0), &changed), 0);
  EXPECT_EQ(changed, 0);
}

TEST_F(DbTest, AmountsAddedToManyRowsAtOnce) {
  // Vendor 1 gets two amounts, 2 one, 3 none; 4 is near the most its balance holds; 9 is
  // not on file.
  const long before[] = {100, -40, 7, 999999999999990};
  for (int i = 1; i <= 4; ++i) {
    TVENDOR.clear();
    TV.VendorID = static_cast<ULong>(i);
    TV.VendorName = "v" + std::to_string(i);
    TV.Balance.set_units(before[i - 1]);
    ASSERT_EQ(TVENDOR.add(), 0);
  }
  TV.VendorID = 1;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);  // a buffer holding a row that is written
  std::vector<std::int64_t> left;
  ASSERT_EQ(db::logout(5, TVENDOR), 0);
  ASSERT_EQ(db::add_to_rows(TVENDOR, "VendorID", "Balance", {{1, 250}, {9, 5}, {2, 40}, {4, 10}, {1, -50}}, &left), 0)
      << db::error();
  EXPECT_EQ(left, (std::vector<std::int64_t>{9, 4}));
  ASSERT_EQ(db::commit(), 0);
  TV.Note = "mine";
  EXPECT_EQ(TVENDOR.put(), db::RecordChanged);
  std::map<ULong, long> got;
  TVENDOR.set(TVENDOR.KeyVendorID);
  while (TVENDOR.next() == 0) got[TV.VendorID] = static_cast<long>(TV.Balance.units());
  EXPECT_EQ(got, (std::map<ULong, long>{{1, 300}, {2, 0}, {3, 7}, {4, 999999999999990}}));
  // Refused, nothing written: a file outside the transaction's files, a field of another kind.
  ASSERT_EQ(db::logout(5, TLINE), 0);
  EXPECT_EQ(db::add_to_rows(TVENDOR, "VendorID", "Balance", {{3, 1}}), db::DriverError);
  ASSERT_EQ(db::rollback(), 0);
  EXPECT_EQ(db::add_to_rows(TVENDOR, "VendorID", "TaxRate", {{3, 1}}), db::DriverError);
  EXPECT_EQ(db::add_to_rows(TVENDOR, "VendorName", "Balance", {{3, 1}}), db::DriverError);
  TV.VendorID = 3;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.Balance.units(), 7);
}

}  // namespace
}  // namespace dbtest
