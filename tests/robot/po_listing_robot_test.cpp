// po_listing.robot end to end on a demo company: a listing format made in the formats
// window, saved and printed to the PDF the script names (read back with pdftotext), and on
// file once with the report format chosen.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace

}  // namespace robot_po_listing_robot_test
