// The rows of a key range: read in key order and removed all at once, with the thread's
// buffer left as it was; a process killed inside a removal leaves the whole range or none.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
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

std::vector<long> line_numbers(const std::vector<TLINE_Record>& rows) {
  std::vector<long> out;
  for (const auto& r : rows) out.push_back(r.LineNo);
  return out;
}

std::vector<std::string> names(const std::vector<TVENDOR_Record>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.VendorName.str().substr(0, r.VendorName.str().find_last_not_of(' ') + 1));
  return out;
}

// A buffer the calls must leave alone.
void mark_buffers() {
  TLINE.clear();
  TL.InvoiceID = 77;
  TL.Item = "in the buffer";
  TVENDOR.clear();
  TV.VendorName = "in the buffer";
}
void expect_buffers_kept() {
  EXPECT_EQ(TL.InvoiceID, 77);
  EXPECT_EQ(TL.Item, "in the buffer");
  EXPECT_EQ(TV.VendorName, "in the buffer");
}

TEST_F(DbTest, KeyRangeRowsComeInKeyOrderAndStopWhereALeadingValueChanges) {
  // Lines added out of order; a line number below zero sorts before the cleared buffer's 0.
  add_line(2, 3, "c");
  add_line(1, 1, "other invoice");
  add_line(2, -5, "negative");
  add_line(2, 1, "a");
  add_line(3, 1, "next invoice");
  add_vendor("Acme", 100);
  add_vendor("ACME  ", 100);
  add_vendor("Acme Corp", 100);
  add_vendor("Acm", 100);
  add_vendor("Zed", -250);
  add_vendor("Bolt", -250);
  mark_buffers();

  EXPECT_EQ(line_numbers(db::rows(TLINE, TLINE.KeyLine, 2)), (std::vector<long>{-5, 1, 3}));
  EXPECT_TRUE(db::rows(TLINE, TLINE.KeyLine, 4).empty());
  // Every component given: the one row with that key.
  const auto one = db::rows(TLINE, TLINE.KeyLine, 2, 3);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Item, "c");
  // A NoCase key matches without regard to case and without trailing blanks.
  EXPECT_EQ(names(db::rows(TVENDOR, TVENDOR.KeyVendorName, "acme")), (std::vector<std::string>{"Acme", "ACME"}));
  // A descending leading component, a decimal given as a text: the names in order.
  EXPECT_EQ(names(db::rows(TVENDOR, TVENDOR.KeyBalance, Value("-2.50"))), (std::vector<std::string>{"Bolt", "Zed"}));
  expect_buffers_kept();
  // A key of another file is a fault of the caller.
  EXPECT_THROW(db::rows(TLINE, TVENDOR.KeyVendorName, "x"), std::logic_error);
}

// Many keys looked for at once answer each as get() by the key does: a NoCase key without
// regard to case, texts without their trailing blanks and cut to the field's width, a
// key of two components only with both.
TEST_F(DbTest, KeysLookedForAtOnceAreFoundAsGetFindsThem) {
  add_vendor("Acme Supply");
  add_vendor("Ridge Lumber");
  add_line(7, 2, "Nails");
  const std::vector<std::string> names = {"Acme Supply", "ACME SUPPLY", "acme supply  ", "Acme", "Ridge Lumber",
                                          "Ridge Lumber and a name far longer than the field", "", "Nobody"};
  std::vector<std::vector<klv::rt::Value>> values;
  for (const std::string& n : names) values.push_back({klv::rt::Value(n)});
  // More entries than one statement takes: the answers keep their places.
  for (int i = 0; i < 450; ++i) values.push_back({klv::rt::Value(i == 449 ? std::string("Ridge lumber") : "V" + std::to_string(i))});
  TVENDOR.clear();
  TV.VendorName = "kept";
  std::vector<bool> found;
  ASSERT_EQ(db::keys_on_file(TVENDOR, TVENDOR.KeyVendorName, values, found), 0) << db::error();
  EXPECT_EQ(klv::rt::clip(TV.VendorName.view()), "kept");
  ASSERT_EQ(found.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    TVENDOR.clear();
    TV.VendorName = values[i][0].text_ref();
    EXPECT_EQ(found[i], TVENDOR.get(TVENDOR.KeyVendorName) == 0) << i << " " << values[i][0].text_ref();
  }
  EXPECT_TRUE(found[0] && found[1] && found[2] && !found[3] && found[4] && !found[7] && found[457]);

  std::vector<bool> lines;
  ASSERT_EQ(db::keys_on_file(TLINE, TLINE.KeyLine,
                             {{klv::rt::Value(7), klv::rt::Value(2)}, {klv::rt::Value(7), klv::rt::Value(1)},
                              {klv::rt::Value(2), klv::rt::Value(7)}},
                             lines),
            0)
      << db::error();
  EXPECT_EQ(lines, (std::vector<bool>{true, false, false}));
}

TEST_F(DbTest, KeyRangeRemovalRemovesTheRangeOnlyAndJoinsTheCallersTransaction) {
  for (long n = 1; n <= 3; ++n) add_line(1, n, "one");
  for (long n = 1; n <= 4; ++n) add_line(2, n, "two");
  add_line(3, 1, "three");
  mark_buffers();

  std::int64_t removed = -1;
  ASSERT_EQ(db::remove_rows_of(TLINE, TLINE.KeyLine, {Value(2)}, &removed), 0) << db::error();
  EXPECT_EQ(removed, 4);
  EXPECT_FALSE(db::in_transaction());
  EXPECT_TRUE(db::rows(TLINE, TLINE.KeyLine, 2).empty());
  EXPECT_EQ(db::rows(TLINE, TLINE.KeyLine, 1).size(), 3u);
  EXPECT_EQ(db::rows(TLINE, TLINE.KeyLine, 3).size(), 1u);
  // An empty range removes nothing and is no error.
  EXPECT_EQ(db::remove_rows(TLINE, TLINE.KeyLine, 2), 0);
  expect_buffers_kept();

  // Inside the caller's transaction the removal goes with it: rolled back, the rows are back.
  ASSERT_EQ(db::logout(1, TLINE), 0);
  EXPECT_EQ(db::remove_rows(TLINE, TLINE.KeyLine, 1), 0);
  EXPECT_TRUE(db::in_transaction());
  EXPECT_TRUE(db::rows(TLINE, TLINE.KeyLine, 1).empty());
  ASSERT_EQ(db::rollback(), 0);
  EXPECT_EQ(db::rows(TLINE, TLINE.KeyLine, 1).size(), 3u);
}

TEST_F(DbTest, AProcessKilledInsideAKeyRangeRemovalLeavesTheWholeRangeOrNone) {
  constexpr long lines = 4000;
  ASSERT_EQ(db::logout(5, TLINE), 0);
  for (long n = 1; n <= lines; ++n) add_line(1, n, "removed together");
  add_line(2, 1, "stays");
  ASSERT_EQ(db::commit(), 0);
  db::Database::close();
  // Killed at several moments while it removes (4,000 rows take some 50 ms here), and
  // last once it has told that it is done (-1): then the whole range is gone.
  for (int delay_ms : {5, 20, 35, 50, 65, -1}) {
    SCOPED_TRACE(delay_ms);
    int to_parent[2];
    ASSERT_EQ(::pipe(to_parent), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (db::Database::open(path) != 0) ::_exit(100);
      char c = 'r';
      if (::write(to_parent[1], &c, 1) != 1) ::_exit(101);
      c = db::remove_rows(TLINE, TLINE.KeyLine, 1) == 0 ? 'd' : 'f';
      if (::write(to_parent[1], &c, 1) != 1) ::_exit(102);
      for (;;) ::pause();
    }
    char c;
    ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
    if (delay_ms >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    } else {
      ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
      EXPECT_EQ(c, 'd');
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(to_parent[0]);
    ::close(to_parent[1]);
    ASSERT_EQ(db::Database::open(path), 0) << db::error();
    const auto left = db::rows(TLINE, TLINE.KeyLine, 1).size();
    EXPECT_TRUE(left == 0 || left == static_cast<std::size_t>(lines)) << left << " of " << lines << " lines left";
    if (delay_ms < 0) {
      EXPECT_EQ(left, 0u);
    }
    EXPECT_EQ(db::rows(TLINE, TLINE.KeyLine, 2).size(), 1u);
    db::Database::close();
  }
  ASSERT_EQ(db::Database::open(path), 0);
}

}  // namespace
}  // namespace dbtest
