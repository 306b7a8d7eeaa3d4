// check_register.robot end to end on a demo company: a format added through the listing,
// its register written to the PDF the script names (read back with pdftotext), the format
// duplicated and the copy deleted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_check_register_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::pdf_text;
using robot_test::Outcome;

// The titles of the company's check register formats.
std::vector<std::string> titles(const fs::path& db) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT ReportTitle FROM GLLIMITS WHERE Report = ?1 ORDER BY ReportTitle", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, "AP Check Register", -1, SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        while (!t.empty() && t.back() == ' ') t.pop_back();
        out.push_back(t);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

class CheckRegisterRobot : public robot_test::DemoRobotTest {};

TEST_F(CheckRegisterRobot, FormatAddedPrintedToPdfDuplicatedAndTheCopyDeleted) {
  const Outcome o = robot({"--run", "BrowseAPCheckRegisterLimits", script("check_register.robot")});
  EXPECT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_NE(o.out.find("save dialog \"PDF File Name and Location\""), std::string::npos) << o.out;
  // Named without its folder: written in the company's PDF folder.
  const fs::path pdf = root / "demo" / "pdf" / "Robot Register.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Accounts Payable Check Register"), std::string::npos) << text;
  EXPECT_NE(text.find("Checks to Vendors"), std::string::npos) << text;
  EXPECT_NE(text.find("Checking Account: 1010"), std::string::npos) << text;
  const auto t = titles(root / "demo" / "company.db");
  EXPECT_NE(std::find(t.begin(), t.end(), "Robot Register"), t.end());
  EXPECT_EQ(std::find(t.begin(), t.end(), "Copy of Robot Register"), t.end());
}

}  // namespace

}  // namespace robot_check_register_robot_test
