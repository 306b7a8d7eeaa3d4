// Queues: add, get, put and delete by position, stable multi-field sorts (decimals as
// numbers, large queues), gets by key, keyed adds, the tag toggle, fields by number, and
// keyed gets checked against a plain search under random work.
#include "platform/rt/queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"

namespace klv::rt {
namespace {

// A list row as the procedures declare them: a shown text with its four colours, then
// data fields.
struct Row {
  Text<20> Name;
  Long Name_NFG = -1, Name_NBG = -1, Name_SFG = -1, Name_SBG = -1;
  Long ID = 0;
  Decimal<15, 2> Amount;
  Long Seq = 0; // order of addition, to see stability

  KLV_QUEUE_FIELDS(&Row::Name, &Row::Name_NFG, &Row::Name_NBG, &Row::Name_SFG, &Row::Name_SBG, &Row::ID,
                   &Row::Amount, &Row::Seq)
};

Queue<Row> make(std::vector<std::pair<std::string, Long>> rows) {
  Queue<Row> q;
  Long seq = 0;
  for (auto& [name, id] : rows) {
    q.buf.Name = name;
    q.buf.ID = id;
    q.buf.Seq = ++seq;
    q.add();
  }
  return q;
}

std::vector<Long> seqs(const Queue<Row>& q) {
  std::vector<Long> out;
  for (const Row& r : q) out.push_back(r.Seq);
  return out;
}

TEST(Queue, AddGetPutDeleteByPosition) {
  Queue<Row> q = make({{"a", 1}, {"b", 2}, {"c", 3}});
  EXPECT_EQ(q.records(), 3);
  EXPECT_EQ(q.pointer(), 3);

  // Out of range: error 30, buffer and pointer unchanged.
  for (Long pos : {0, -1, 4}) {
    q.buf.ID = 99;
    EXPECT_EQ(q.get(pos), QueueEntryNotFound) << pos;
    EXPECT_EQ(q.error(), QueueEntryNotFound);
    EXPECT_EQ(q.buf.ID, 99);
    EXPECT_EQ(q.pointer(), 3);
  }
  EXPECT_EQ(q.get(2), 0);
  EXPECT_EQ(q.error(), 0);
  EXPECT_EQ(q.buf.Name, "b");
  EXPECT_EQ(q.pointer(), 2);

  // Put writes the buffer back in place.
  q.buf.Name = "B";
  EXPECT_EQ(q.put(), 0);
  EXPECT_EQ(q.at(2).Name, "B");

  // Add does not clear the buffer; add at a position inserts there.
  EXPECT_EQ(q.add(1), 0);
  EXPECT_EQ(q.pointer(), 1);
  EXPECT_EQ(q.at(1).Name, "B");
  EXPECT_EQ(q.buf.Name, "B");
  EXPECT_EQ(seqs(q), (std::vector<Long>{2, 1, 2, 3}));

  // Delete the current row; the pointer's number now names the next row.
  q.get(3);
  EXPECT_EQ(q.del(), 0);
  EXPECT_EQ(seqs(q), (std::vector<Long>{2, 1, 3}));
  EXPECT_EQ(q.pointer(), 3);
  q.get(3);
  EXPECT_EQ(q.del(), 0);
  EXPECT_EQ(q.del(), QueueEntryNotFound); // pointer now past the end
  EXPECT_EQ(q.put(), QueueEntryNotFound);

  q.free();
  EXPECT_EQ(q.records(), 0);
  EXPECT_EQ(q.pointer(), 0);
  EXPECT_EQ(q.get(1), QueueEntryNotFound);
  EXPECT_EQ(q.buf.Name, "c"); // free leaves the buffer as the last get left it

  q.clear(); // the row's initial values, colours -1
  EXPECT_EQ(q.buf.Name, "");
  EXPECT_EQ(q.buf.Name_NBG, -1);
}

TEST(Queue, WalkFromLastToFirstDeletingRows) {
  Queue<Row> q = make({{"keep", 1}, {"drop", 2}, {"drop", 3}, {"keep", 4}, {"drop", 5}});
  for (Long i = q.records(); i >= 1; --i) {
    q.get(i);
    if (q.buf.Name == "drop") q.del();
  }
  EXPECT_EQ(seqs(q), (std::vector<Long>{1, 4}));
  // A reference to a row survives other rows being added, deleted and sorted.
  const Row& first = q.at(1);
  q.buf.Seq = 0;
  q.add(1);
  q.sort(by_desc(&Row::Seq));
  q.get(3);
  q.del();
  EXPECT_EQ(first.Seq, 1);
}

TEST(Queue, SortIsStableMultiFieldAndMixed) {
  // name, id; Seq is the order of addition.
  const std::vector<std::pair<std::string, Long>> data{
      {"b", 2}, {"a", 9}, {"b  ", 1}, {"", 5}, {"a", 3}, {"B", 7}, {"ab", 1}};
  struct Case {
    const char* what;
    std::function<void(Queue<Row>&)> sort;
    std::vector<Long> expected;
  } cases[] = {
      // Blank first; "b" and "b  " equal (trailing blanks ignored), stable; "B" before "a".
      {"name", [](Queue<Row>& q) { q.sort(by(&Row::Name)); }, {4, 6, 2, 5, 7, 1, 3}},
      {"name desc", [](Queue<Row>& q) { q.sort(by_desc(&Row::Name)); }, {1, 3, 7, 2, 5, 6, 4}},
      {"name, id desc", [](Queue<Row>& q) { q.sort(by(&Row::Name), by_desc(&Row::ID)); }, {4, 6, 2, 5, 7, 1, 3}},
      {"name, id", [](Queue<Row>& q) { q.sort(by(&Row::Name), by(&Row::ID)); }, {4, 6, 5, 2, 7, 3, 1}},
      {"id desc, name", [](Queue<Row>& q) { q.sort(by_desc(&Row::ID), by(&Row::Name)); }, {2, 6, 4, 5, 1, 7, 3}},
      // Field numbers count the colour fields: ID is field 6; negative is descending.
      {"field 6", [](Queue<Row>& q) { q.sort(by_field(6)); }, {3, 7, 1, 5, 4, 6, 2}},
      {"field -6", [](Queue<Row>& q) { q.sort(by_field(-6)); }, {2, 6, 4, 5, 1, 3, 7}},
      {"field 1, field 6", [](Queue<Row>& q) { q.sort(by_field(1), by_field(6)); }, {4, 6, 5, 2, 7, 3, 1}},
      // A caller's key: the upper-cased name, so case is ignored and order of addition kept.
      {"upper name",
       [](Queue<Row>& q) {
         q.sort(by([](const Row& r) { return upper(r.Name); }));
       },
       {4, 2, 5, 7, 1, 3, 6}},
      // A caller's three-way comparison: by id, odd ids first.
      {"odd ids first",
       [](Queue<Row>& q) { q.sort(by([](const Row& a, const Row& b) { return (b.ID % 2) - (a.ID % 2); })); },
       {2, 3, 4, 5, 6, 7, 1}},
  };
  for (const auto& c : cases) {
    Queue<Row> q = make(data);
    c.sort(q);
    EXPECT_EQ(seqs(q), c.expected) << c.what;
  }
}

// Enough rows that a sort which is not stable would show it.
TEST(Queue, SortKeepsTheOrderOfEqualKeysInLargeQueues) {
  Queue<Row> q;
  for (Long i = 1; i <= 500; ++i) {
    q.buf.ID = (i * 7919) % 5;
    q.buf.Seq = i;
    q.add();
  }
  q.sort(by_desc(&Row::ID));
  for (Long i = 2; i <= q.records(); ++i) {
    const Row& a = q.at(i - 1);
    const Row& b = q.at(i);
    ASSERT_TRUE(a.ID > b.ID || (a.ID == b.ID && a.Seq < b.Seq)) << i;
  }
}

TEST(Queue, SortsDecimalsAsNumbers) {
  Queue<Row> q;
  for (const char* amount : {"10.00", "9.50", "-3.00", "100.00"}) {
    q.buf.Amount = Decimal<15, 2>(amount);
    q.buf.Seq = q.records() + 1;
    q.add();
  }
  q.sort(by_field(7));
  EXPECT_EQ(seqs(q), (std::vector<Long>{3, 2, 1, 4}));
}

TEST(Queue, GetByKeyFindsTheFirstMatch) {
  // Same data unsorted and sorted by the key (and by the key plus more): the same rows
  // must be found, also the first of equal keys in the order of addition.
  for (int variant = 0; variant < 3; ++variant) {
    Queue<Row> q = make({{"x", 5}, {"y", 3}, {"z", 5}, {"w", 1}, {"v", 3}, {"u", 9}});
    if (variant == 1) q.sort(by(&Row::ID));
    if (variant == 2) q.sort(by(&Row::ID), by_desc(&Row::Name));
    struct Case {
      Long id;
      const char* name; // expected row, nullptr for not found
    } cases[] = {{5, variant == 2 ? "z" : "x"}, {3, variant == 2 ? "y" : "y"}, {1, "w"}, {9, "u"},
                 {0, nullptr},                  {4, nullptr},                   {10, nullptr}};
    for (const auto& c : cases) {
      q.buf.Name = "?";
      q.buf.ID = c.id;
      const Long rc = q.get(by(&Row::ID));
      if (c.name) {
        EXPECT_EQ(rc, 0) << variant << " " << c.id;
        EXPECT_EQ(q.buf.Name, c.name) << variant << " " << c.id;
        EXPECT_EQ(q.at(q.pointer()).Name, c.name);
      } else {
        EXPECT_EQ(rc, QueueEntryNotFound) << variant << " " << c.id;
        EXPECT_EQ(q.buf.Name, "?");
      }
    }
  }
}

TEST(Queue, GetByMultiFieldKeyAndByFieldNumber) {
  Queue<Row> q = make({{"a", 1}, {"a", 2}, {"b", 1}, {"b", 2}});
  q.buf.Name = "b  ";
  q.buf.ID = 1;
  ASSERT_EQ(q.get(by(&Row::Name), by(&Row::ID)), 0);
  EXPECT_EQ(q.buf.Seq, 3);
  q.buf.Name = "a";
  q.buf.ID = 2;
  ASSERT_EQ(q.get(by_field(1), by_field(6)), 0);
  EXPECT_EQ(q.pointer(), 2);
  q.buf.Name = "A";
  EXPECT_EQ(q.get(by(&Row::Name), by(&Row::ID)), QueueEntryNotFound); // case counts
}

TEST(Queue, AddInKeyOrderAfterEqualKeys) {
  Queue<Row> q;
  Long seq = 0;
  for (Long id : {5, 1, 5, 3, 1, 9, 5}) {
    q.buf.ID = id;
    q.buf.Seq = ++seq;
    q.add(by(&Row::ID));
    EXPECT_EQ(q.at(q.pointer()).Seq, seq);
  }
  EXPECT_EQ(seqs(q), (std::vector<Long>{2, 5, 4, 1, 3, 7, 6}));
  // Descending keys too.
  Queue<Row> d;
  for (Long id : {2, 7, 2, 9}) {
    d.buf.ID = id;
    d.buf.Seq = id * 10 + d.records();
    d.add(by_desc(&Row::ID));
  }
  EXPECT_EQ(seqs(d), (std::vector<Long>{93, 71, 20, 22}));
}

// The process-wide tag list: ids kept unique and in ascending order; toggling adds a
// missing id and deletes a present one.
TEST(Queue, TagListToggle) {
  struct Tag {
    Long ID = 0;
  };
  Queue<Tag> tags;
  auto toggle = [&](Long id) {
    tags.buf.ID = id;
    if (tags.get(by(&Tag::ID)) == 0) tags.del();
    else tags.add(by(&Tag::ID));
  };
  for (Long id : {40, 10, 30, 10, 20, 50, 40, 35})
    toggle(id);
  std::vector<Long> ids;
  for (const Tag& t : tags) ids.push_back(t.ID);
  EXPECT_EQ(ids, (std::vector<Long>{20, 30, 35, 50}));
}

// Changes after a sort: a put or add that breaks the order must not leave a binary
// search on a stale order (which would miss rows).
TEST(Queue, ChangesAfterSortKeepLookupsRight) {
  Queue<Row> q = make({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}});
  q.sort(by(&Row::ID));
  q.get(1);
  q.buf.ID = 100; // now out of order
  q.put();
  q.buf.ID = 0;
  q.add(); // appended out of order
  q.buf.ID = 2;
  q.add(2); // inserted out of order
  for (Long id : {100, 0, 2, 3, 5}) {
    q.buf.ID = id;
    EXPECT_EQ(q.get(by(&Row::ID)), 0) << id;
    EXPECT_EQ(q.buf.ID, id);
  }
  // A row changed in place.
  q.sort(by(&Row::ID));
  q.at(2).ID = 1000;
  q.buf.ID = 1000;
  EXPECT_EQ(q.get(by(&Row::ID)), 0);
  q.sort(by(&Row::ID));
  q.field(1, 6).set(Value(999));
  q.buf.ID = 999;
  EXPECT_EQ(q.get(by(&Row::ID)), 0);
  // Ordered adds on an unsorted queue go before the first row with a greater key.
  Queue<Row> u = make({{"m", 5}, {"n", 1}, {"o", 8}});
  u.buf.ID = 6;
  u.buf.Seq = 9;
  u.add(by(&Row::ID));
  EXPECT_EQ(seqs(u), (std::vector<Long>{1, 2, 9, 3}));
}

TEST(Queue, FieldsByNumber) {
  Queue<Row> q = make({{"a", 1}, {"b", 2}});
  AnyQueue& any = q; // as a list sees it
  EXPECT_EQ(any.field_count(), 8);
  EXPECT_EQ(any.field_name(1), "Name");
  EXPECT_EQ(any.field_name(6), "ID");
  EXPECT_EQ(any.field_name(8), "Seq");
  EXPECT_EQ(any.field_name(9), "");
  EXPECT_EQ(any.value(2, 1), Value("b"));
  EXPECT_EQ(any.value(2, 6), Value(2));
  EXPECT_EQ(any.value(3, 6), Value(""));
  EXPECT_EQ(any.value(1, 0), Value(""));
  // Read and write through a field number, with the field's own rules.
  q.field(2, 1).set(Value("a name longer than twenty characters"));
  EXPECT_EQ(q.at(2).Name, "a name longer than t");
  EXPECT_EQ(q.field(1, 6).get(), Value(1));
  q.field(1, 3).set(Value(255));
  EXPECT_EQ(q.at(1).Name_NBG, 255);
  q.buf.ID = 42;
  EXPECT_EQ(q.field(6).get(), Value(42));
  EXPECT_FALSE(q.field(0));
  EXPECT_FALSE(q.field(9));
  EXPECT_FALSE(q.field(3, 1));
}

// Random work on a queue against a plain list searched row by row: keyed gets must
// find the same first row whatever order the queue is in and however it got there
// (sorted, searched often enough to be indexed, changed in every way).
TEST(Queue, KeyedGetsAgreeWithAPlainSearchUnderRandomWork) {
  Queue<Row> q;
  std::vector<Row> model;
  std::uint32_t seed = 12345;
  auto rnd = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto model_find = [&](auto same) -> Long {
    for (std::size_t i = 0; i < model.size(); ++i)
      if (same(model[i])) return static_cast<Long>(i + 1);
    return 0;
  };
  Long seq = 0;
  for (int step = 0; step < 4000; ++step) {
    const auto op = rnd(1000);
    if (op < 400 || model.size() < 40) { // add at the end
      q.buf.ID = static_cast<Long>(rnd(300));
      q.buf.Name = std::string(1, static_cast<char>('a' + rnd(5)));
      q.buf.Seq = ++seq;
      q.add();
      model.push_back(q.buf);
    } else if (op < 800) { // get by ID, or by name and ID
      q.buf.ID = static_cast<Long>(rnd(310));
      q.buf.Name = std::string(1, static_cast<char>('a' + rnd(5)));
      const bool two = op >= 770;
      const Row probe = q.buf;
      const Long want = two ? model_find([&](const Row& r) { return r.ID == probe.ID && r.Name == probe.Name; })
                            : model_find([&](const Row& r) { return r.ID == probe.ID; });
      const Long rc = two ? q.get(by(&Row::ID), by(&Row::Name)) : q.get(by(&Row::ID));
      ASSERT_EQ(rc, want ? 0 : QueueEntryNotFound) << step;
      if (want) {
        ASSERT_EQ(q.pointer(), want) << step;
        ASSERT_EQ(q.buf.Seq, model[static_cast<std::size_t>(want - 1)].Seq) << step;
      }
    } else if (op < 900) { // change a row's key and put it back
      const Long pos = static_cast<Long>(rnd(static_cast<std::uint32_t>(model.size())) + 1);
      q.get(pos);
      q.buf.ID = static_cast<Long>(rnd(300));
      q.put();
      model[static_cast<std::size_t>(pos - 1)] = q.buf;
    } else if (op < 985) { // delete the last row, or another
      const Long pos = op < 980 ? static_cast<Long>(model.size())
                               : static_cast<Long>(rnd(static_cast<std::uint32_t>(model.size())) + 1);
      q.get(pos);
      q.del();
      model.erase(model.begin() + (pos - 1));
    } else if (op < 990) { // insert in the middle
      const Long pos = static_cast<Long>(rnd(static_cast<std::uint32_t>(model.size())) + 1);
      q.buf.ID = static_cast<Long>(rnd(300));
      q.buf.Seq = ++seq;
      q.add(pos);
      model.insert(model.begin() + (pos - 1), q.buf);
    } else if (op < 993) { // sort
      q.sort(by(&Row::ID));
      std::stable_sort(model.begin(), model.end(), [](const Row& a, const Row& b) { return a.ID < b.ID; });
    } else { // change a row in place
      const Long pos = static_cast<Long>(rnd(static_cast<std::uint32_t>(model.size())) + 1);
      const Long id = static_cast<Long>(rnd(300));
      q.at(pos).ID = id;
      model[static_cast<std::size_t>(pos - 1)].ID = id;
    }
    ASSERT_EQ(q.records(), static_cast<Long>(model.size()));
  }
}

TEST(Queue, CopiesAreIndependent) {
  Queue<Row> q = make({{"a", 1}, {"b", 2}});
  Queue<Row> saved = q; // reverse tagging keeps a copy, then empties the queue
  q.free();
  EXPECT_EQ(saved.records(), 2);
  saved.at(1).Name = "changed";
  EXPECT_EQ(saved.at(1).Name, "changed");
  q = saved;
  saved.at(1).Name = "again";
  EXPECT_EQ(q.at(1).Name, "changed");
  // A moved queue keeps working, also its search index.
  Queue<Row> big;
  for (Long i = 0; i < 100; ++i) {
    big.buf.ID = 100 - i;
    big.add();
  }
  for (Long id : {50, 60}) {
    big.buf.ID = id;
    big.get(by(&Row::ID));
  }
  Queue<Row> moved = std::move(big);
  moved.buf.ID = 7;
  ASSERT_EQ(moved.get(by(&Row::ID)), 0);
  EXPECT_EQ(moved.pointer(), 94);
  moved.buf.ID = 0;
  moved.add();
  ASSERT_EQ(moved.get(by(&Row::ID)), 0);
  EXPECT_EQ(moved.pointer(), 101);
}

} // namespace
} // namespace klv::rt
