// A clerk's walk through the desktop's forms, checked by their scripts and the rows they
// leave: a written export leaves Enter to close its window, and a batch adding invoice after
// invoice starts each on the form's first field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_desk_walk_robot_test {

namespace {

using robot_test::first;
using robot_test::Outcome;

class DeskWalkRobot : public robot_test::DemoRobotTest {};

// invoice_export_written.robot: the file written once; the script's Enter after the
// "complete" box closes the window (a second Proceed would show a box the script does not
// answer).
TEST_F(DeskWalkRobot, EnterAfterTheExportIsWrittenClosesTheWindow) {
  const Outcome o = robot({"--run", "BrowseAPBatch", script("invoice_export_written.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  std::size_t boxes = 0;
  for (std::size_t at = o.out.find("Export Process Complete"); at != std::string::npos;
       at = o.out.find("Export Process Complete", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 1u) << o.out;
  EXPECT_TRUE(std::filesystem::exists(root / "batch-export.txt"));
}

// commitment_invoice_repeat.robot: the invoice saved with F10 from the line's button is on
// file once; the next one opens blank on the commitment's number and takes what is typed.
TEST_F(DeskWalkRobot, TheNextCommitmentInvoiceStartsOnItsFirstField) {
  const auto db = root / "demo" / "company.db";
  const Outcome o = robot({"--run", "BrowseAPBatch", script("commitment_invoice_repeat.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_EQ(first(db, "SELECT COUNT(*) FROM APINVB WHERE InvoiceNo = ?1", "ROBOT-R1"), "1");
}

}  // namespace

}  // namespace robot_desk_walk_robot_test
