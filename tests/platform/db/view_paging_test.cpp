// Views positioned at key values and read forward or backward in pages; counts.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/text.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;
using klv::rt::Value;
using Ids = std::vector<unsigned long>;

struct Row {
  unsigned long id;
  std::string name;
  long cents;
};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

class ViewPagingTest : public DbTest {
protected:
  std::vector<Row> data;

  void SetUp() override {
    DbTest::SetUp();
    // Few distinct names in mixed case, so that equal keys fill several pages.
    const char* names[] = {"alpha", "Beta", "ALPHA", "beta", "Gamma", "delta", "BETA"};
    for (unsigned long i = 1; i <= 40; ++i) add(names[i % 7], static_cast<long>((i * 7) % 5) * 100);
  }

  void add(const std::string& name, long cents) {
    TVENDOR.clear();
    TV.VendorName = name;
    TV.Balance.set_units(cents);
    ASSERT_EQ(TVENDOR.add(), 0);
    data.push_back({TV.VendorID, name, cents});
  }

  static Ids read(db::View& v, bool forward, std::size_t most = 1000) {
    Ids out;
    while (out.size() < most && (forward ? v.next() : v.previous()) == 0) out.push_back(TV.VendorID);
    return out;
  }

  // The ids of `data` in an order, the rows `keep` accepts.
  template <class Less, class Keep>
  Ids expect(Less less, Keep keep, bool reverse = false) const {
    std::vector<Row> rows;
    for (const Row& r : data)
      if (keep(r)) rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), less);
    Ids out;
    for (const Row& r : rows) out.push_back(r.id);
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
  }
};

TEST_F(ViewPagingTest, NoCaseOrderFromTheMiddleBothWaysWithEqualKeysAcrossPageEdges) {
  auto by_name = [](const Row& a, const Row& b) { return upper(a.name) < upper(b.name); };  // then the position
  for (int page : {1, 2, 3, 100}) {
    db::View v(TVENDOR);
    v.order(TVENDOR.KeyVendorName).page_size(page);
    ASSERT_EQ(v.open(), 0);
    ASSERT_EQ(v.seek({Value("beta")}), 0);
    EXPECT_EQ(read(v, true), expect(by_name, [](const Row& r) { return upper(r.name) >= "BETA"; })) << page;
    ASSERT_EQ(v.seek({Value("bEtA")}), 0);
    EXPECT_EQ(read(v, false), expect(by_name, [](const Row& r) { return upper(r.name) <= "BETA"; }, true)) << page;
    // A value between the keys: forward from the next key, backward from the one before.
    ASSERT_EQ(v.seek({Value("C")}), 0);
    EXPECT_EQ(read(v, true, 1), (Ids{expect(by_name, [](const Row& r) { return upper(r.name) >= "C"; }).front()}));
    ASSERT_EQ(v.seek({Value("C")}), 0);
    EXPECT_EQ(read(v, false, 1), (Ids{expect(by_name, [](const Row& r) { return upper(r.name) <= "C"; }, true).front()}));
    // Turning round in the middle of a run of equal keys.
    ASSERT_EQ(v.seek({Value("BETA")}), 0);
    Ids fwd = read(v, true, 3);
    ASSERT_EQ(fwd.size(), 3u);
    ASSERT_EQ(v.previous(), 0);
    EXPECT_EQ(TV.VendorID, fwd[1]) << page;
  }
}

TEST_F(ViewPagingTest, DescendingPartsAndSeekOnAllParts) {
  // KeyBalance: -Balance, +VendorName (case sensitive), then the position.
  auto by_key = [](const Row& a, const Row& b) {
    if (a.cents != b.cents) return a.cents > b.cents;
    return a.name < b.name;
  };
  for (int page : {1, 4, 100}) {
    db::View v(TVENDOR);
    v.order(TVENDOR.KeyBalance).page_size(page);
    ASSERT_EQ(v.open(), 0);
    ASSERT_EQ(v.seek({Value(2)}), 0);
    EXPECT_EQ(read(v, true), expect(by_key, [](const Row& r) { return r.cents <= 200; })) << page;
    ASSERT_EQ(v.seek({Value(2)}), 0);
    EXPECT_EQ(read(v, false), expect(by_key, [](const Row& r) { return r.cents >= 200; }, true)) << page;
    // Both parts: 2.00 and "Beta"; rows with exactly those values come first.
    ASSERT_EQ(v.seek({Value(2), Value("Beta")}), 0);
    EXPECT_EQ(read(v, true),
              expect(by_key, [](const Row& r) { return r.cents < 200 || (r.cents == 200 && r.name >= "Beta"); }))
        << page;
  }
}

TEST_F(ViewPagingTest, AFilterEvaluatedPerRowStillAppliesAndCountsAgree) {
  auto by_name = [](const Row& a, const Row& b) { return upper(a.name) < upper(b.name); };
  auto keep = [](const Row& r) { return r.cents > 100; };
  db::View v(TVENDOR);
  v.order(TVENDOR.KeyVendorName).filter("TV:Balance + 1 > 2").page_size(3);
  ASSERT_EQ(v.open(), 0);
  EXPECT_FALSE(v.filter_in_sql());
  ASSERT_EQ(v.seek({Value("BETA")}), 0);
  EXPECT_EQ(read(v, true), expect(by_name, [&](const Row& r) { return keep(r) && upper(r.name) >= "BETA"; }));
  ASSERT_EQ(v.seek({Value("BETA")}), 0);
  EXPECT_EQ(read(v, false), expect(by_name, [&](const Row& r) { return keep(r) && upper(r.name) <= "BETA"; }, true));
  const auto want = static_cast<std::int64_t>(expect(by_name, keep).size());
  EXPECT_EQ(v.count(), want);

  db::View s(TVENDOR);  // the same rows with the filter in SQL: counted by the engine
  s.order(TVENDOR.KeyVendorName).filter("TV:Balance > 1").page_size(3);
  ASSERT_EQ(s.open(), 0);
  EXPECT_TRUE(s.filter_in_sql());
  ASSERT_EQ(s.next(), 0);
  const unsigned long first = TV.VendorID;
  ASSERT_EQ(s.next(), 0);
  const auto before = s.rows_read();
  EXPECT_EQ(s.count(), want);
  EXPECT_EQ(s.rows_read(), before);  // no row read to count
  ASSERT_EQ(s.previous(), 0);        // and the position kept
  EXPECT_EQ(TV.VendorID, first);
}

TEST_F(ViewPagingTest, ASeekReadsOnlyThePagesItNeeds) {
  db::View v(TVENDOR);
  v.order(TVENDOR.KeyVendorID).page_size(5);
  ASSERT_EQ(v.open(), 0);
  ASSERT_EQ(v.seek({Value(20)}), 0);
  EXPECT_EQ(read(v, true, 5), (Ids{20, 21, 22, 23, 24}));
  EXPECT_EQ(v.rows_read(), 5);
  ASSERT_EQ(v.seek({Value(20)}), 0);
  EXPECT_EQ(read(v, false, 7), (Ids{20, 19, 18, 17, 16, 15, 14}));
  EXPECT_EQ(v.rows_read(), 15);
}

TEST_F(ViewPagingTest, AMarkResumesAtItsRowAndCountsTheRowsBefore) {
  auto by_name = [](const Row& a, const Row& b) { return upper(a.name) < upper(b.name); };
  const Ids all = expect(by_name, [](const Row&) { return true; });
  db::View v(TVENDOR);
  v.order(TVENDOR.KeyVendorName).page_size(4);
  ASSERT_EQ(v.open(), 0);
  EXPECT_FALSE(v.mark());
  for (std::size_t i = 0; i < 17; ++i) ASSERT_EQ(v.next(), 0);
  ASSERT_EQ(TV.VendorID, all[16]);
  const db::View::Mark at = v.mark();
  EXPECT_EQ(v.count_before(), 16);
  ASSERT_EQ(v.seek({}), 0);  // elsewhere, then back
  ASSERT_EQ(v.resume(at), 0);
  EXPECT_EQ(read(v, true, 2), (Ids{all[17], all[18]}));
  ASSERT_EQ(v.resume(at), 0);
  EXPECT_EQ(read(v, false, 2), (Ids{all[15], all[14]}));

  db::View f(TVENDOR);  // a filter run per row: no count by the engine
  f.order(TVENDOR.KeyVendorName).filter("TV:Balance + 1 > 2");
  ASSERT_EQ(f.open(), 0);
  ASSERT_EQ(f.next(), 0);
  EXPECT_EQ(f.count_before(), -1);
}

// A row marked on the page just read is put back without reading: its values in the
// buffer and it the file's current record (a put changes that row). Not when the page has
// moved on, a write on this thread may have changed the rows, or a filter is run per row.
TEST_F(ViewPagingTest, ARowOfThePageJustReadIsRecalledAsItsCurrentRecord) {
  db::View v(TVENDOR);
  v.order(TVENDOR.KeyVendorID).page_size(5);
  ASSERT_EQ(v.open(), 0);
  std::vector<db::View::Mark> marks;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(v.next(), 0);
    marks.push_back(v.mark());
  }
  ASSERT_TRUE(v.recall(marks[1]));
  EXPECT_EQ(TV.VendorID, 2u);
  EXPECT_EQ(TV.VendorName.clipped(), data[1].name);
  TV.Balance.set_units(4242);
  ASSERT_EQ(TVENDOR.put(), 0);  // row 2, the recalled one
  TV.VendorID = 2;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.Balance.units(), 4242);
  TV.VendorID = 4;
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  EXPECT_EQ(TV.Balance.units(), data[3].cents);
  // The view's place did not move: the next row is 5.
  ASSERT_EQ(v.next(), 0);
  EXPECT_EQ(TV.VendorID, 5u);

  struct Case {
    const char* what;
    std::function<void(db::View&)> between;
    const char* filter;
  };
  const Case cases[] = {
      {"a write since the page", [](db::View&) {
         TV.VendorID = 3;
         ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
         TV.Balance.set_units(TV.Balance.units() + 1);
         ASSERT_EQ(TVENDOR.put(), 0);
       }, ""},
      {"the next page read", [](db::View& w) { for (int i = 0; i < 5; ++i) w.next(); }, ""},
      {"a filter run per row", [](db::View&) {}, "TV:Balance + 1 > 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::View w(TVENDOR);
    w.order(TVENDOR.KeyVendorID).page_size(5).filter(c.filter);
    ASSERT_EQ(w.open(), 0);
    ASSERT_EQ(w.next(), 0);
    const db::View::Mark first = w.mark();
    ASSERT_EQ(w.next(), 0);
    c.between(w);
    TV.VendorID = 40;
    EXPECT_FALSE(w.recall(first));
    EXPECT_EQ(TV.VendorID, 40u);
  }
}

TEST_F(ViewPagingTest, RowsAddedOrDeletedBetweenPages) {
  db::View v(TVENDOR);
  v.order(TVENDOR.KeyVendorID).page_size(3);
  ASSERT_EQ(v.open(), 0);
  ASSERT_EQ(v.seek({Value(10)}), 0);
  EXPECT_EQ(read(v, true, 3), (Ids{10, 11, 12}));
  // Between pages: 13 and 15 go, a new row (41) comes at the end, 5 goes behind us.
  for (unsigned long id : {13ul, 15ul, 5ul}) {
    TV.VendorID = static_cast<klv::rt::ULong>(id);
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
    ASSERT_EQ(TVENDOR.remove(), 0);
  }
  add("omega", 0);
  Ids rest = read(v, true);
  ASSERT_GE(rest.size(), 3u);
  EXPECT_EQ((Ids{rest[0], rest[1]}), (Ids{14, 16}));
  EXPECT_EQ(rest.back(), 41u);
  EXPECT_EQ(rest.size(), 40u - 12u - 2u + 1u);
  // Backward from 16: 14, then 12 (13 is gone), down to 1 without 5.
  ASSERT_EQ(v.seek({Value(16)}), 0);
  Ids back = read(v, false);
  EXPECT_EQ((Ids{back[0], back[1], back[2]}), (Ids{16, 14, 12}));
  EXPECT_EQ(std::count(back.begin(), back.end(), 5ul), 0);
  EXPECT_EQ(back.size(), 16u - 3u);  // 13, 15 and 5 are gone
}

// A streamed view read forward runs its query once, to its end, in an order no key serves:
// the same rows in the same order as by pages, the rows as they stood when it began (on a
// server it reads by pages, which see the rows written meanwhile); read backward or from a
// seek it reads by pages again; set() reads afresh.
TEST_F(ViewPagingTest, AStreamedViewReadsItsOrderOnceAsTheRowsStoodWhenItBegan) {
  auto by_name = [](const Row& a, const Row& b) { return upper(a.name) < upper(b.name); };
  const auto all = [](const Row&) { return true; };
  const Ids before = expect(by_name, all);
  db::View v(TVENDOR);
  v.order("+UPPER(TV:VendorName)").page_size(3).stream();
  ASSERT_EQ(v.open(), 0);
  const bool streamed = server_socket().empty();
  EXPECT_EQ(v.streams(), streamed);
  const Ids first = read(v, true, 7);
  EXPECT_EQ(first, Ids(before.begin(), before.begin() + 7));
  // Meanwhile the last row in the order goes and a first one comes.
  TV.VendorID = static_cast<klv::rt::ULong>(before.back());
  ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
  ASSERT_EQ(TVENDOR.remove(), 0);
  data.erase(std::find_if(data.begin(), data.end(), [&](const Row& r) { return r.id == before.back(); }));
  add("AAA", 0);
  const Ids rest = read(v, true);
  if (streamed) EXPECT_EQ(rest, Ids(before.begin() + 7, before.end()));
  else EXPECT_EQ(rest, Ids(before.begin() + 7, before.end() - 1));
  // From a seek, backward: by pages, the rows as they are now.
  const Ids now = expect(by_name, all);
  ASSERT_EQ(v.seek({Value("Beta")}), 0);
  EXPECT_EQ(read(v, false), expect(by_name, [](const Row& r) { return upper(r.name) <= "BETA"; }, true));
  ASSERT_EQ(v.set(), 0);
  EXPECT_EQ(read(v, true), now);
  EXPECT_EQ(v.records(), static_cast<std::int64_t>(now.size()));
  ASSERT_EQ(v.close(), 0);
}

}  // namespace
}  // namespace dbtest
