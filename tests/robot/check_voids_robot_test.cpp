// check_voids.robot end to end on the demo company with its posted history: a check of the
// latest run recorded for voiding through the form and posted with the void the demo left
// waiting; both checks' ledger rows are voided and every journal balances.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_check_voids_robot_test {
using namespace ::robot_test;

namespace robot_test {
namespace {

class CheckVoidsRobot : public DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
};

// The first column of the first row of a query with one bound text.
long long Number(sqlite3* h, const char* sql, const std::string& text = {}) {
  sqlite3_stmt* st = nullptr;
  long long out = -1;
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return out;
  if (!text.empty()) sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return out;
}

TEST_F(CheckVoidsRobot, RecordsAVoidOfTheDemoAndPostsIt) {
  const Outcome o = robot({"--run", "BrowseAPVoid", script("check_voids.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root / "demo" / "company.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(Number(h, "SELECT COUNT(*) FROM APVOID WHERE Posted = 0"), 0);
  EXPECT_EQ(Number(h, "SELECT COUNT(*) FROM APVOID WHERE Posted <> 0"), 3);
  for (const char* check : {"10077", "10078"}) {
    // The check's credit is voided by a debit of the same amount.
    EXPECT_EQ(Number(h,
                     "SELECT COUNT(*) FROM GLTRANS c JOIN GLTRANS r ON r.RecordID = c.VoidReference "
                     "WHERE TRIM(c.CheckNo) = ?1 AND c.DebitCredit = 'C' AND r.DebitCredit = 'D' AND r.Amount = c.Amount",
                     check),
              1)
        << check;
  }
  EXPECT_EQ(Number(h,
                   "SELECT COUNT(*) FROM (SELECT JournalNo FROM GLTRANS GROUP BY JournalNo "
                   "HAVING SUM(CASE WHEN DebitCredit = 'D' THEN Amount ELSE -Amount END) <> 0)"),
            0);
  sqlite3_close(h);
}

}  // namespace
}  // namespace robot_test

}  // namespace robot_check_voids_robot_test
