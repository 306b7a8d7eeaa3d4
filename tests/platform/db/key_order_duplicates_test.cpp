// Key-order reads over many rows sharing their first key values: every row comes back
// once, in key order, across the read-ahead pages (4, 8, ... 256 rows), forward, backward
// and from given key values.
#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

struct Row {
  ULong id;
  long balance;
  std::string name;
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// 1,500 vendors, added in id order (so position order is id order): 1,000 share the
// balance 5.00 and among them 600 the name "same" written in three cases; the rest are
// spread before and after them in both keys.
std::vector<Row> fill_duplicates() {
  std::vector<Row> rows;
  for (int i = 1; i <= 1500; ++i) {
    Row r{static_cast<ULong>(i), 500, "n" + std::to_string(1000 + i % 37)};
    if (i % 3 == 0) r.balance = 100 + i % 11;                  // after the 5.00 rows (descending)
    else if (i % 3 == 1 && i > 1000) r.balance = 900 + i % 7;  // before them
    if (r.balance == 500 && i % 5 < 3) r.name = i % 5 == 0 ? "same" : i % 5 == 1 ? "SAME" : "Same";
    rows.push_back(r);
  }
  for (const Row& r : rows) {
    TVENDOR.clear();
    TV.VendorID = r.id;
    TV.VendorName = r.name;
    TV.Balance.set_units(r.balance);
    EXPECT_EQ(TVENDOR.add(), 0);
  }
  return rows;
}

struct Case {
  const char* what;
  db::Key TVENDOR_File::*key;
  bool (*before)(const Row&, const Row&);  // key order, position (id) last
  void (*values)();                        // key values to start from (set(key, key))
  bool (*at_or_after)(const Row&);          // rows at or after those values
};

bool by_name(const Row& a, const Row& b) {
  return std::make_tuple(upper(a.name), a.id) < std::make_tuple(upper(b.name), b.id);
}
bool by_balance(const Row& a, const Row& b) {
  return std::make_tuple(-a.balance, a.name, a.id) < std::make_tuple(-b.balance, b.name, b.id);
}

const Case kCases[] = {
    {"one case-insensitive part", &TVENDOR_File::KeyVendorName, by_name,
     [] { TV.VendorName = "sAMe"; },
     [](const Row& r) { return upper(r.name) >= "SAME"; }},
    {"a descending part, then an ascending one", &TVENDOR_File::KeyBalance, by_balance,
     [] {
       TV.Balance.set_units(500);
       TV.VendorName = "Same";
     },
     [](const Row& r) { return r.balance < 500 || (r.balance == 500 && r.name >= "Same"); }},
};

std::vector<ULong> read(db::Key& k, bool forward, bool from_values) {
  std::vector<ULong> got;
  if (from_values) EXPECT_EQ(TVENDOR.set(k, k), 0);
  else EXPECT_EQ(TVENDOR.set(k), 0);
  while ((forward ? TVENDOR.next() : TVENDOR.previous()) == 0) got.push_back(TV.VendorID);
  return got;
}

TEST_F(DbTest, KeyOrderReadsAcrossPagesOfRowsWithTheSameLeadingValues) {
  std::vector<Row> rows = fill_duplicates();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    db::Key& k = TVENDOR.*c.key;
    std::vector<Row> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), c.before);
    std::vector<ULong> want, want_from;
    for (const Row& r : sorted) {
      want.push_back(r.id);
      if (c.at_or_after(r)) want_from.push_back(r.id);
    }
    ASSERT_GT(want_from.size(), 300u);
    ASSERT_LT(want_from.size(), want.size());
    std::vector<ULong> back(want.rbegin(), want.rend());
    EXPECT_EQ(read(k, true, false), want);
    EXPECT_EQ(read(k, false, false), back);
    TVENDOR.clear();
    c.values();
    EXPECT_EQ(read(k, true, true), want_from);
  }
}

}  // namespace
}  // namespace dbtest
