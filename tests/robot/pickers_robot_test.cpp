// pickers.robot end to end on a demo company: LOOKUPCHANGEORDER picks a line of a demo
// job and the transcript shows its three results, as the file has them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_pickers_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::Outcome;

// The first counted change-order line of the job in the picker's order: id, number, code.
std::vector<std::string> first_line(const fs::path& db, const std::string& job) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT d.CODID, h.ChangeOrderNo, d.CostCode FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID"
        " WHERE d.JobID = ? AND h.Status IN ('Approved', 'Internal') ORDER BY d.CostCode, d._pos LIMIT 1";
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, job.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 3; ++c) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

class PickersRobot : public robot_test::DemoRobotTest {};

TEST_F(PickersRobot, ChangeOrderLookupPicksADemoLineAndShowsItsThreeResults) {
  // The demo's first job is 260001.
  const std::vector<std::string> want = first_line(root / "demo" / "company.db", "260001");
  ASSERT_EQ(want.size(), 3u);

  const Outcome o = robot({"--run", "LOOKUPCHANGEORDER", script("pickers.robot")});
  const std::string& transcript = o.out;
  EXPECT_EQ(o.status, 0) << o.err << transcript;
  const std::string returned = "returned \"TEST " + want[0] + ", JOBFIELD " + want[1] + ", REPORTFILTER " + want[2] + "\"";
  EXPECT_NE(transcript.find("open \"Select a Change Order\""), std::string::npos) << transcript;
  EXPECT_NE(transcript.find(returned), std::string::npos) << returned << "\n" << transcript;
  EXPECT_EQ(transcript.find("Pending"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Rejected"), std::string::npos) << transcript;
}

}  // namespace

}  // namespace robot_pickers_robot_test
