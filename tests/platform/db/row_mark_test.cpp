// Records removed by the marks taken when they were read, or some of their fields written
// by them: without reading them again, only while they are as read, and with the thread's
// buffer and current record kept.
#include "platform/db/errors.hpp"
#include "platform/db/row_mark.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/view.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

void add_line(long invoice, long line, const std::string& item) {
  TLINE.clear();
  TL.InvoiceID = invoice;
  TL.LineNo = line;
  TL.Item = item;
  ASSERT_EQ(TLINE.add(), 0) << TLINE.error();
}

// Reads the line by its key into the buffer: 0, or the read's error.
int get_line(long invoice, long line) {
  TLINE.clear();
  TL.InvoiceID = invoice;
  TL.LineNo = line;
  return TLINE.get(TLINE.KeyLine);
}

std::vector<std::string> items() {
  std::vector<std::string> out;
  TLINE.clear();
  if (TLINE.set(TLINE.KeyLine) == 0)
    while (TLINE.next() == 0) out.push_back(TL.Item.clipped());
  return out;
}

TEST_F(DbTest, MarkedRecordsAreRemovedOnlyWhileTheyAreAsRead) {
  add_line(1, 1, "a");
  add_line(1, 2, "b");
  add_line(1, 3, "c");
  add_line(2, 1, "d");
  // Marks taken by the file's own scan and by a view.
  std::vector<db::RowMark> marks;
  TLINE.clear();
  ASSERT_EQ(TLINE.set(TLINE.KeyLine), 0);
  while (TLINE.next() == 0 && TL.InvoiceID == 1) marks.push_back(db::row_mark(TLINE));
  ASSERT_EQ(marks.size(), 3u);
  db::View v(TLINE);
  v.filter("TL:InvoiceID = 2");
  ASSERT_EQ(v.open(), 0);
  ASSERT_EQ(v.next(), 0);
  const db::RowMark d = db::row_mark(TLINE);
  ASSERT_TRUE(d);

  // "b" changed after it was read: its mark no longer removes it.
  TLINE.clear();
  TL.InvoiceID = 1;
  TL.LineNo = 2;
  ASSERT_EQ(TLINE.get(TLINE.KeyLine), 0);
  TL.Item = "b changed";
  ASSERT_EQ(TLINE.put(), 0);
  // The current record ("b changed") and the buffer stay through the removals of others.
  TL.Item = "in the buffer";
  EXPECT_EQ(db::remove_marked(TLINE, marks[1]), db::RecordChanged);
  EXPECT_EQ(db::remove_marked(TLINE, marks[0]), 0);
  EXPECT_EQ(db::remove_marked(TLINE, d), 0);
  EXPECT_EQ(db::remove_marked(TLINE, d), db::RecordNotAvailable);  // gone already
  EXPECT_EQ(db::remove_marked(TLINE, db::RowMark{}), db::RecordNotAvailable);
  EXPECT_EQ(TL.Item.clipped(), "in the buffer");
  TL.Item = "b again";
  EXPECT_EQ(TLINE.put(), 0);  // still the current record
  EXPECT_EQ(items(), (std::vector<std::string>{"b again", "c"}));

  // Removing the current record by its mark leaves none current.
  TLINE.clear();
  TL.InvoiceID = 1;
  TL.LineNo = 3;
  ASSERT_EQ(TLINE.get(TLINE.KeyLine), 0);
  EXPECT_EQ(db::remove_marked(TLINE, db::row_mark(TLINE)), 0);
  EXPECT_NE(TLINE.put(), 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"b again"}));
}

TEST_F(DbTest, ManyMarkedRecordsAreRemovedAtOnceAndThoseChangedOrGoneAreLeft) {
  // More than one statement's part, with rows of another invoice between them.
  std::vector<db::RowMark> marks;
  for (long line = 1; line <= 300; ++line) {
    add_line(1, line, "line " + std::to_string(line));
    marks.push_back(db::row_mark(TLINE));
    if (line % 100 == 0) add_line(2, line, "kept");
  }
  // Line 7 changed since it was marked, line 8 gone; an empty mark is passed over.
  TLINE.clear();
  TL.InvoiceID = 1;
  TL.LineNo = 7;
  ASSERT_EQ(TLINE.get(TLINE.KeyLine), 0);
  TL.Item = "changed";
  ASSERT_EQ(TLINE.put(), 0);
  ASSERT_EQ(db::remove_marked(TLINE, marks[7]), 0);
  marks.push_back(db::RowMark{});
  // The current record (line 7) and the buffer stay.
  TL.Item = "in the buffer";
  std::vector<db::RowMark> left;
  ASSERT_EQ(db::remove_marked(TLINE, marks, &left), 0);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].pos, marks[6].pos);
  EXPECT_EQ(left[1].pos, marks[7].pos);
  EXPECT_EQ(TL.Item.clipped(), "in the buffer");
  TL.Item = "changed again";
  EXPECT_EQ(TLINE.put(), 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"changed again", "kept", "kept", "kept"}));
  // Nothing left to remove: nothing happens.
  left.clear();
  ASSERT_EQ(db::remove_marked(TLINE, marks, &left), 0);
  EXPECT_EQ(left.size(), 300u);
}

// Items and amounts of marked lines written from copies of them; the copies' line numbers,
// changed too, are not among the fields named and stay as stored.
TEST_F(DbTest, ManyMarkedRecordsTakeTheirFieldsAtOnceAndThoseChangedOrGoneAreLeft) {
  // More than one statement's part on the server, with rows of another invoice between them.
  std::vector<db::RowMark> marks;
  std::vector<TLINE_Record> rows;
  for (long line = 1; line <= 600; ++line) {
    add_line(1, line, "line " + std::to_string(line));
    marks.push_back(db::row_mark(TLINE));
    rows.push_back(TL);
    if (line % 200 == 0) add_line(2, line, "kept");
  }
  std::vector<const void*> records;
  for (TLINE_Record& r : rows) {
    r.Item = "caf\xe9 " + std::to_string(r.LineNo);  // a letter beyond ASCII in the stored text
    r.Amount.set_units(r.LineNo * 100 + 1);
    r.LineNo += 1000;
    records.push_back(&r);
  }
  // Line 7 changed since it was marked, line 8 gone; an empty mark is passed over.
  TLINE.clear();
  TL.InvoiceID = 1;
  TL.LineNo = 7;
  ASSERT_EQ(TLINE.get(TLINE.KeyLine), 0);
  TL.Item = "changed";
  ASSERT_EQ(TLINE.put(), 0);
  ASSERT_EQ(db::remove_marked(TLINE, marks[7]), 0);
  marks.push_back(db::RowMark{});
  records.push_back(&rows.front());
  // Line 9 is the current record, its buffer read before the write.
  TLINE.clear();
  TL.InvoiceID = 1;
  TL.LineNo = 9;
  ASSERT_EQ(TLINE.get(TLINE.KeyLine), 0);
  TL.Item = "in the buffer";

  std::vector<db::RowMark> left;
  ASSERT_EQ(db::put_marked(TLINE, marks, records, {"Item", "Amount"}, &left), 0);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].pos, marks[6].pos);
  EXPECT_EQ(left[1].pos, marks[7].pos);
  EXPECT_EQ(TL.Item.clipped(), "in the buffer");
  EXPECT_EQ(TLINE.put(), db::RecordChanged);  // written since it was read

  std::size_t written = 0;
  TLINE.clear();
  ASSERT_EQ(TLINE.set(TLINE.KeyLine), 0);
  while (TLINE.next() == 0) {
    SCOPED_TRACE(std::to_string(TL.InvoiceID) + "/" + std::to_string(TL.LineNo));
    if (TL.InvoiceID == 2) {
      EXPECT_EQ(TL.Item.clipped(), "kept");
      continue;
    }
    ASSERT_LT(TL.LineNo, 1000);
    if (TL.LineNo == 7) {
      EXPECT_EQ(TL.Item.clipped(), "changed");
      EXPECT_EQ(TL.Amount.units(), 0);
      continue;
    }
    EXPECT_EQ(TL.Item.clipped(), "caf\xe9 " + std::to_string(TL.LineNo));
    EXPECT_EQ(TL.Amount.units(), TL.LineNo * 100 + 1);
    ++written;
  }
  EXPECT_EQ(written, 598u);
  // Their marks are spent: nothing is written a second time.
  left.clear();
  ASSERT_EQ(db::put_marked(TLINE, marks, records, {"Item"}, &left), 0);
  EXPECT_EQ(left.size(), 600u);
  // A name that is no plain field writes nothing.
  EXPECT_NE(db::put_marked(TLINE, marks, records, {"Colour"}), 0);
}

// A record read in a scan written back later by its mark, from the buffer, as put() would
// after reading it again: only while it is as read, and the file's current record kept when
// it is not.
TEST_F(DbTest, ARecordWrittenByItsMarkIsWrittenOnlyWhileItIsAsRead) {
  for (long line = 1; line <= 4; ++line) add_line(1, line, "line " + std::to_string(line));
  std::vector<std::pair<TLINE_Record, db::RowMark>> read;
  TLINE.clear();
  ASSERT_EQ(TLINE.set(TLINE.KeyLine), 0);
  while (TLINE.next() == 0) read.emplace_back(TL, db::row_mark(TLINE));
  ASSERT_EQ(read.size(), 4u);
  // Line 2 written and line 3 removed since the scan read them; line 4 is current.
  ASSERT_EQ(get_line(1, 2), 0);
  TL.Item = "written since";
  ASSERT_EQ(TLINE.put(), 0);
  ASSERT_EQ(db::remove_marked(TLINE, read[2].second), 0);
  ASSERT_EQ(get_line(1, 4), 0);
  const TLINE_Record four = TL;

  for (std::size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    TL = read[i].first;
    TL.Item = "by its mark";
    EXPECT_EQ(db::put_at_mark(TLINE, read[i].second, &read[i].first), i == 1 ? db::RecordChanged : db::RecordNotAvailable);
  }
  // Line 4 is still the current record, as read.
  TL = four;
  TL.Item = "line 4 put";
  EXPECT_EQ(TLINE.put(), 0);

  // Line 1, as read: written, and the current record at its new version.
  TL = read[0].first;
  TL.Item = "by its mark";
  ASSERT_EQ(db::put_at_mark(TLINE, read[0].second, &read[0].first), 0);
  EXPECT_EQ(db::row_mark(TLINE).pos, read[0].second.pos);
  TL.Amount.set_units(125);
  EXPECT_EQ(TLINE.put(), 0);
  // Its old mark is spent.
  EXPECT_EQ(db::put_at_mark(TLINE, read[0].second, &read[0].first), db::RecordChanged);
  EXPECT_EQ(db::put_at_mark(TLINE, db::RowMark{}, &read[0].first), db::RecordNotAvailable);
  EXPECT_EQ(items(), (std::vector<std::string>{"by its mark", "written since", "line 4 put"}));
  ASSERT_EQ(get_line(1, 1), 0);
  EXPECT_EQ(TL.Amount.units(), 125);
}

TEST_F(DbTest, MarkedRecordsRemovedOrWrittenInATransactionComeBackWithItsRollback) {
  std::vector<db::RowMark> marks;
  for (long line = 1; line <= 3; ++line) {
    add_line(1, line, "line " + std::to_string(line));
    marks.push_back(db::row_mark(TLINE));
  }
  // A scan that has read ahead sees the removal.
  TLINE.clear();
  ASSERT_EQ(TLINE.set(TLINE.KeyLine), 0);
  ASSERT_EQ(TLINE.next(), 0);
  ASSERT_EQ(db::logout(5, TLINE), 0);
  ASSERT_EQ(db::remove_marked(TLINE, std::vector<db::RowMark>{marks[1], marks[2]}), 0);
  EXPECT_EQ(TLINE.next(), db::RecordNotAvailable);
  EXPECT_EQ(TLINE.records(), 1);
  // So does a field written by its mark.
  TLINE_Record first = TL;
  first.Item = "written";
  ASSERT_EQ(db::put_marked(TLINE, {marks[0]}, {&first}, {"Item"}), 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"written"}));
  ASSERT_EQ(db::rollback(), 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"line 1", "line 2", "line 3"}));
}

}  // namespace
}  // namespace dbtest
