// invoice_batches.robot end to end on a demo company: a batch added through the batch
// browse stands first in the manual order, secured and free, once the robot is done.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_invoice_batches_robot_test {

namespace {

namespace fs = std::filesystem;

std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The batches in their manual order: description, security and claim.
std::vector<std::string> batches(const fs::path& db) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT Description, SECURE, InUseBy FROM APBATCH ORDER BY SortID", -1, &st, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back(trimmed(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "|" +
                      std::to_string(sqlite3_column_int(st, 1)) + "|" +
                      trimmed(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

class InvoiceBatchesRobot : public robot_test::DemoRobotTest {};

TEST_F(InvoiceBatchesRobot, ABatchAddedThroughTheBrowseStandsFirstSecuredAndFree) {
  const std::size_t before = batches(root / "demo" / "company.db").size();
  ASSERT_GE(before, 2u);

  const robot_test::Outcome o = robot({"--run", "BrowseAPBatch", script("invoice_batches.robot")});
  const std::string& transcript = o.out;
  EXPECT_EQ(o.status, 0) << o.err << transcript;
  const auto after = batches(root / "demo" / "company.db");
  ASSERT_EQ(after.size(), before + 1) << transcript;
  EXPECT_EQ(after[0], "Robot batch|1|") << transcript;
  for (const auto& b : after) EXPECT_EQ(b.back(), '|') << b;  // nobody holds a batch
}

}  // namespace

}  // namespace robot_invoice_batches_robot_test
