// po_listing.robot end to end on a demo company: a listing format made in the formats
// window, saved and printed to the PDF the script names (read back with pdftotext), and on
// file once with the report format chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_po_listing_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::first;
using robot_test::Outcome;
using robot_test::pdf_text;

class POListingRobot : public robot_test::DemoRobotTest {};

TEST_F(POListingRobot, AFormatMadeSavedAndPrintedToAPdf) {
  const auto db = root / "demo" / "company.db";
  const std::string number = first(db, "SELECT trim(PONumber) FROM POMASTER WHERE POID = ?1", "1");
  ASSERT_FALSE(number.empty());
  const Outcome o = robot({"--run", "BrowsePOListLimits", script("po_listing.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const fs::path pdf = root / "demo" / "pdf" / "Robot Listing.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Purchase Order Listing"), std::string::npos) << text;
  EXPECT_NE(text.find("Open Amount"), std::string::npos) << text;
  EXPECT_NE(text.find(number), std::string::npos) << text;
  EXPECT_NE(text.find("Totals:"), std::string::npos) << text;
  EXPECT_EQ(first(db, "SELECT count(*) FROM POLIMITS WHERE ReportTitle = ?1", "Robot Listing"), "1");
  EXPECT_EQ(first(db, "SELECT SelectedCat FROM POLIMITS WHERE ReportTitle = ?1", "Robot Listing"), "2");
}

// A relative file answer with a folder is taken from the robot's current folder, not from
// the company's PDF folder a report's PDF dialog puts a bare name into.
TEST_F(POListingRobot, ARelativeFileAnswerIsTakenFromTheRobotsFolder) {
  std::string text = robot_test::slurp(script("po_listing.robot"));
  const std::string bare = "file \"Robot Listing.pdf\"";
  const auto at = text.find(bare);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, bare.size(), "file \"answers/../answers/Robot Listing.pdf\"");
  const fs::path edited = root / "po_listing_relative.robot";
  std::ofstream(edited) << text;
  fs::create_directories(root / "answers");
  fs::create_directories(root / "demo" / "pdf" / "answers");
  const Outcome o = robot({"--run", "BrowsePOListLimits", edited.string()});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_NE(o.out.find((root / "answers" / "Robot Listing.pdf").string()), std::string::npos) << o.out;
  const fs::path pdf = root / "answers" / "Robot Listing.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  EXPECT_NE(pdf_text(pdf).find("Purchase Order Listing"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "demo" / "pdf" / "answers" / "Robot Listing.pdf"));
}

}  // namespace

}  // namespace robot_po_listing_robot_test
