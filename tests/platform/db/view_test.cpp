// Views: joins, order texts, ranges, projection, paging and filters run in SQL or per row.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/db/view.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

// Five vendors and four lines that the tests below read back. No id is set here: the vendors get
// ids 1 to 5 in the order they are added, and the expected rows name them by those ids, so a new
// vendor belongs at the end of the list.
class ViewTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    struct V {
      const char* name;
      long cents;
      Byte active;
      Short priority;
    };
    // Vendors 2 and 3 share the balance 2.00, so an order by balance has a tie to settle. "Acme"
    // and "acme west" differ in case, and "Caf\xE9" holds a byte beyond ASCII, which decides
    // whether some filters can run in SQL.
    for (V v : {V{"Acme", 150, 1, 0}, V{"brick co", 200, 0, 1}, V{"Caf\xE9", 200, 1, 0}, V{"acme west", 50, 1, 2},
                V{"Zenith", 0, 0, 0}}) {
      TVENDOR.clear();
      TV.VendorName = v.name;
      TV.Balance.set_units(v.cents);
      TV.Active = v.active;
      TV.Priority = v.priority;
      ASSERT_EQ(TVENDOR.add(), 0);
    }
    // Lines hang on vendors 1 (two), 3 (one) and 4 (one).
    for (auto [vendor, item] : std::vector<std::pair<Long, const char*>>{{1, "bolt"}, {3, "nut"}, {1, "washer"}, {4, "bolt"}}) {
      TLINE.clear();
      TL.InvoiceID = vendor;
      TL.Item = item;
      ASSERT_EQ(TLINE.add(), 0);
    }
    // rows() prints the line's item even for a view without a join. A blank line buffer is what
    // makes such rows read "2/" and not "2/bolt".
    TLINE.clear();
  }

  // "vendor/line" for each row of the view.
  static std::vector<std::string> rows(db::View& v) {
    // Opens the view itself and reads to its end. The error code is checked after the loop because
    // a failed read would stop it just as the end does.
    std::vector<std::string> out;
    EXPECT_EQ(v.open(), 0) << v.filter_error();
    while (v.next() == 0) out.push_back(std::to_string(TV.VendorID) + "/" + TL.Item.clipped());
    EXPECT_EQ(db::errorcode(), db::RecordNotAvailable);
    return out;
  }
};

using S = std::vector<std::string>;

TEST_F(ViewTest, OuterAndInnerJoinsOfChildren) {
  db::View outer(TVENDOR);
  outer.join(TLINE, TLINE.KeyLine, {"TV:VendorID"}).order(TVENDOR.KeyVendorID);
  // Vendors 2 and 5 have no lines and still give one row each; vendor 1 gives two.
  EXPECT_EQ(rows(outer), (S{"1/bolt", "1/washer", "2/", "3/nut", "4/bolt", "5/"}));
  EXPECT_EQ(TL.InvoiceID, 0);  // the empty joined part reads as blank and zero

  db::View inner(TVENDOR);
  inner.join(TLINE, TLINE.KeyLine, {"TV:VendorID"}, db::JoinKind::Inner).order(TVENDOR.KeyVendorID).page_size(2);
  EXPECT_EQ(rows(inner), (S{"1/bolt", "1/washer", "3/nut", "4/bolt"}));
  EXPECT_EQ(inner.records(), 4);

  // A lookup join from the lines to their vendor.
  db::View lookup(TLINE);
  // The join runs the other way here: TL:InvoiceID holds a vendor id, so each line finds one
  // vendor. The two bolts are equal in the key and come in the order they were added.
  lookup.join(TVENDOR, TVENDOR.KeyVendorID, {"TL:InvoiceID"}).order(TLINE.KeyItem);
  std::vector<std::string> got;
  ASSERT_EQ(lookup.open(), 0);
  while (lookup.next() == 0) got.push_back(TL.Item.clipped() + ":" + TV.VendorName.clipped());
  EXPECT_EQ(got, (S{"bolt:Acme", "bolt:acme west", "nut:Caf\xE9", "washer:Acme"}));
}

TEST_F(ViewTest, OrderTextsAndPagingAcrossEqualValues) {
  // Pages of 1 and 2 rows put page edges between and beside equal values, where a row could be
  // lost or read twice; 100 reads all rows in one page.
  for (int page : {1, 2, 100}) {
    db::View v(TVENDOR);
    v.order("-TV:Balance, TV:VendorID").page_size(page);
    EXPECT_EQ(rows(v), (S{"2/", "3/", "1/", "4/", "5/"})) << page;
    db::View u(TVENDOR);
    u.order("+UPPER(TV:VendorName)").page_size(page);
    EXPECT_EQ(rows(u), (S{"1/", "4/", "2/", "3/", "5/"})) << page;
  }
  db::View k(TVENDOR);  // a key's own order with a text appended
  // The second order() call adds to the first and does not replace it. All names differ, so the
  // appended text has no tie to settle and the key's order must show unchanged.
  k.order(TVENDOR.KeyVendorName).order("-TV:VendorID").page_size(2);
  EXPECT_EQ(rows(k), (S{"1/", "4/", "2/", "3/", "5/"}));
  db::View bad(TVENDOR);
  bad.order("TV:Nothing");
  // An unknown name in an order is reported by open(), with the same code as a bad filter.
  EXPECT_EQ(bad.open(), db::InvalidFilter);
}

TEST_F(ViewTest, RangesAndProjection) {
  db::View v(TVENDOR);
  // The range includes its ends: from_parts(200, 2) is 2.00, the exact balance of vendors 2 and 3.
  // Vendor 4 with 0.50 and vendor 5 with 0 fall below 1.
  v.order(TVENDOR.KeyVendorID).range("TV:Balance", klv::rt::Value(1), klv::rt::Value(klv::rt::Dec::from_parts(200, 2)));
  EXPECT_EQ(rows(v), (S{"1/", "2/", "3/"}));
  db::View p(TVENDOR);
  p.order(TVENDOR.KeyVendorID).project(TVENDOR, {"VendorID", "Balance"});
  ASSERT_EQ(p.open(), 0);
  ASSERT_EQ(p.next(), 0);
  EXPECT_EQ(TV.VendorID, 1u);
  EXPECT_EQ(TV.Balance.units(), 150);
  // A column left out of the projection reads as blank.
  EXPECT_EQ(TV.VendorName, "");
}

TEST_F(ViewTest, FiltersGiveTheSameRowsInSqlAndPerRow) {
  Long limit = 3;
  klv::rt::Text<10> wanted("bolt");
  klv::rt::Bindings::Scope scope;
  klv::rt::Bindings::current().bind("LOC:Limit", limit);
  klv::rt::Bindings::current().bind("Wanted", wanted);

  struct Case {
    const char* filter;
    // True only if the whole filter runs in SQL: one part that cannot, such as INSTRING, makes it
    // false even when joined by AND to a part that can.
    bool in_sql;
  };
  // Equality with "Caf\xE9" runs in SQL while ordering against it does not. Comparing TL:Item with
  // '' must also match vendors without lines: with 'bolt' that gives 1/bolt, 2/, 4/bolt and 5/.
  const Case cases[] = {
      {"", true},
      {"TV:Active=1", true},
      {"TV:Balance > 1.5", true},
      {"TV:Balance >= 2 AND TV:Active", true},
      {"TV:Balance = 1.505", true},  // can never be equal in whole cents
      {"UPPER(TV:VendorName)='ACME'", true},
      {"TV:VendorName < 'b'", true},
      {"TV:VendorName = 'Caf\xE9'", true},
      {"INLIST(TV:VendorID, 1, 3, 0)", true},
      {"INLIST(UPPER(TV:VendorName), 'ACME', 'ZENITH', '0')", true},
      {"(0=1)", true},
      {"5", true},
      {"TV:Active AND ~TV:Priority", true},
      {"TL:Item='bolt' OR TL:Item=''", true},
      {"TL:Item=Wanted", true},
      {"TV:VendorID <= LOC:Limit", true},
      {"TV:VendorID >= '2' and TV:VendorID<'4'", true},
      {"(TV:Active=1 OR TV:Priority=2) AND ~(TV:VendorID=1)", true},
      {"UPPER(TV:VendorName)='CAF\xC9'", false},           // upper-casing beyond ASCII
      {"TV:VendorName > 'Caf\xE9'", false},                // ordering beyond ASCII
      {"INSTRING('e', TV:VendorName, 1, 1)", false},
      {"TV:Active=1 AND INSTRING('c', TV:VendorName, 1, 1)", false},
      {"TV:Balance + 1 > 2", false},
      {"TV:VendorName = 0", false},                        // a text compared as a number
  };
  for (const Case& c : cases) {
    db::View v(TVENDOR);
    v.join(TLINE, TLINE.KeyLine, {"TV:VendorID"}).order(TVENDOR.KeyVendorID).filter(c.filter).page_size(2);
    S got = rows(v);
    EXPECT_EQ(v.filter_in_sql(), c.in_sql) << c.filter;
    // The same filter evaluated on every row of the unfiltered view.
    db::View all(TVENDOR);
    all.join(TLINE, TLINE.KeyLine, {"TV:VendorID"}).order(TVENDOR.KeyVendorID);
    // The expression reads the record buffers by name, so both records are bound here; LOC:Limit
    // and Wanted still come from the outer scope.
    klv::rt::Bindings::Scope inner;
    db::bind_record(klv::rt::Bindings::current(), TVENDOR);
    db::bind_record(klv::rt::Bindings::current(), TLINE);
    auto e = klv::rt::Expression::compile(c.filter);
    ASSERT_TRUE(e) << c.filter << ": " << e.error.message();
    S expected;
    ASSERT_EQ(all.open(), 0);
    while (all.next() == 0)
      if (e.expression->test()) expected.push_back(std::to_string(TV.VendorID) + "/" + TL.Item.clipped());
    EXPECT_EQ(got, expected) << c.filter;
  }
}

TEST_F(ViewTest, ABoundNameTakesItsNewValueWhenTheViewIsSetAgain) {
  Long limit = 2;
  klv::rt::Bindings::Scope scope;
  klv::rt::Bindings::current().bind("LOC:Limit", limit);
  for (const char* f : {"TV:VendorID <= LOC:Limit", "TV:VendorID <= LOC:Limit AND INSTRING('', TV:VendorName, 1, 1) = 0"}) {
    limit = 2;
    db::View v(TVENDOR);
    v.order(TVENDOR.KeyVendorID).filter(f);
    EXPECT_EQ(rows(v), (S{"1/", "2/"})) << f;
    limit = 4;
    // set() takes the new limit without another open() and starts again from the first row,
    // although the view had been read to its end.
    ASSERT_EQ(v.set(), 0);
    S again;
    while (v.next() == 0) again.push_back(std::to_string(TV.VendorID) + "/");
    EXPECT_EQ(again, (S{"1/", "2/", "3/", "4/"})) << f;
  }
}

// A view set again with a value its query cannot compare (a text outside plain ASCII is
// ordered in the code) or with one it can again reads what a view opened afresh reads;
// several values in turn, on views of one and of many rows a page.
TEST_F(ViewTest, AViewSetAgainReadsAsAFreshOneWhateverTheNewValue) {
  std::string from;
  klv::rt::Bindings::Scope scope;
  // Bound as a function, so the text is fetched from the variable whenever the name is evaluated.
  klv::rt::Bindings::current().bind("LOC:From", std::function<klv::rt::Value()>([&] { return klv::rt::Value(from); }));
  for (const char* f : {"TV:VendorName >= LOC:From", "TV:VendorName >= LOC:From OR TV:VendorID = 1"})
    for (int page : {1, 100}) {
      db::View v(TVENDOR);
      v.order(TVENDOR.KeyVendorID).filter(f).page_size(page);
      from = "B";
      ASSERT_EQ(v.open(), 0);
      // The first value is the one the view was opened with, so one set() changes nothing.
      for (const char* value : {"B", "Caf\xE9", "acme", "Caf\xE9", "b"}) {
        from = value;
        ASSERT_EQ(v.set(), 0);
        S again;
        while (v.next() == 0) again.push_back(std::to_string(TV.VendorID) + "/");
        // Both views fill the same vendor buffer, so the rows of the first are collected in full
        // before the fresh one is read.
        db::View fresh(TVENDOR);
        fresh.order(TVENDOR.KeyVendorID).filter(f);
        EXPECT_EQ(again, rows(fresh)) << f << " " << value;
      }
    }
}

TEST_F(ViewTest, ReadingBackwardsAndRepositioningOnARecord) {
  for (int page : {1, 2, 100}) {
    db::View v(TVENDOR);
    v.join(TLINE, TLINE.KeyLine, {"TV:VendorID"}).order("-TV:Balance").filter("TV:VendorID <> 5").page_size(page);
    ASSERT_EQ(v.open(), 0);
    // Just after open(), previous() starts from the last row.
    S back;
    while (v.previous() == 0) back.push_back(std::to_string(TV.VendorID) + "/" + TL.Item.clipped());
    EXPECT_EQ(back, (S{"4/bolt", "1/washer", "1/bolt", "3/nut", "2/"})) << page;

    // Forward two rows, back one, forward again.
    ASSERT_EQ(v.set(), 0);
    S mixed;
    auto take = [&](int rc) {
      ASSERT_EQ(rc, 0);
      mixed.push_back(std::to_string(TV.VendorID) + "/" + TL.Item.clipped());
    };
    take(v.next());
    take(v.next());
    // Turning round gives the row before the one last read, not that row again: after 2/ and 3/nut
    // comes 2/.
    take(v.previous());
    take(v.next());
    take(v.next());
    EXPECT_EQ(mixed, (S{"2/", "3/nut", "2/", "3/nut", "1/bolt"})) << page;

    // Reposition on vendor 1's second line read from the files.
    TVENDOR.clear();
    TV.VendorID = 1;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
    TLINE.clear();
    TL.InvoiceID = 1;
    TL.LineNo = 2;
    ASSERT_EQ(TLINE.get(TLINE.KeyLine), 0);
    // The position is taken from the buffers of both files, so the line has to be read as well as
    // the vendor; the vendor alone would not tell bolt from washer. The next read, forward or
    // backward, gives the record itself first.
    ASSERT_EQ(v.reset_to_current(), 0);
    S from;
    while (v.next() == 0) from.push_back(std::to_string(TV.VendorID) + "/" + TL.Item.clipped());
    EXPECT_EQ(from, (S{"1/washer", "4/bolt"})) << page;
    TV.VendorID = 3;
    ASSERT_EQ(TVENDOR.get(TVENDOR.KeyVendorID), 0);
    TLINE.clear();
    TL.InvoiceID = 3;
    TL.LineNo = 1;
    ASSERT_EQ(TLINE.get(TLINE.KeyLine), 0);
    ASSERT_EQ(v.reset_to_current(), 0);
    ASSERT_EQ(v.previous(), 0);
    EXPECT_EQ(TL.Item, "nut");
    ASSERT_EQ(v.previous(), 0);
    EXPECT_EQ(TV.VendorID, 2u);
  }
}

TEST_F(ViewTest, AFilterThatCannotBeCompiledIsReported) {
  db::View v(TVENDOR);
  v.filter("TV:Active = AND");
  EXPECT_EQ(v.open(), db::InvalidFilter);
  EXPECT_FALSE(v.filter_error().empty());
  // After a failed open() there is nothing to read, but the same view can be given another filter
  // and opened again.
  EXPECT_EQ(v.next(), db::RecordNotAvailable);
  v.filter("TV:Nothing = 1");
  EXPECT_EQ(v.open(), db::InvalidFilter);
  v.filter("");
  EXPECT_EQ(v.open(), 0);
  EXPECT_EQ(v.records(), 5);
}

TEST_F(ViewTest, RowsReadThroughAViewCanBeRewritten) {
  db::View v(TVENDOR);
  v.order(TVENDOR.KeyVendorID).filter("TV:Active=0");
  ASSERT_EQ(v.open(), 0);
  // Each put takes its row out of the filter while the view is still reading. The view must go on
  // from vendor 2 to vendor 5 all the same, or the count below would not be 0.
  while (v.next() == 0) {
    TV.Active = 1;
    ASSERT_EQ(TVENDOR.put(), 0);
  }
  db::View check(TVENDOR);
  check.filter("TV:Active=0");
  EXPECT_EQ(check.records(), 0);

  // A row changed through another buffer while the view reads is read as it now is.
  db::View all(TVENDOR);
  all.order(TVENDOR.KeyVendorID);
  ASSERT_EQ(all.open(), 0);
  ASSERT_EQ(all.next(), 0);
  // The alias is a second buffer on the same file, so vendor 2 can be changed while TV still holds
  // vendor 1.
  TVENDORALIAS.clear();
  TVA.VendorID = 2;
  ASSERT_EQ(TVENDORALIAS.get(TVENDORALIAS.KeyVendorID), 0);
  TVA.VendorName = "renamed";
  ASSERT_EQ(TVENDORALIAS.put(), 0);
  ASSERT_EQ(all.next(), 0);
  EXPECT_EQ(TV.VendorName, "renamed");
}

}  // namespace
}  // namespace dbtest
