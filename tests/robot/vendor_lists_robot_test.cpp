// vendor_lists.robot end to end: the robot adds a "Mailing Labels" format on 5160 stock for
// the vendors whose workers' comp has expired and prints it with "Save and Print" to a PDF.
// The PDF holds one label for each vendor the company's file says should get one (those
// without a workers' comp certificate or its date, and those whose certificate expired
// before today), and none for the others.
#include <string>

#include "robot_fixture.hpp"
#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_vendor_lists_robot_test {

namespace fs = std::filesystem;

namespace {

using robot_test::Outcome;
using robot_test::pdf_text;
using robot_test::rows;

// A name as its label prints it: the text after the first ";", a blank, the text before it.
std::string printed(const std::string& name) {
  const auto p = name.find(';');
  if (p == std::string::npos) return name;
  std::string after = name.substr(p + 1), before = name.substr(0, p);
  after.erase(0, after.find_first_not_of(' ') == std::string::npos ? after.size() : after.find_first_not_of(' '));
  before.erase(0, before.find_first_not_of(' ') == std::string::npos ? before.size() : before.find_first_not_of(' '));
  return after + " " + before;
}

class VendorListsRobot : public robot_test::DemoRobotTest {};

TEST_F(VendorListsRobot, ExpiredWorkersCompLabelsOnePerVendor) {
  const Outcome o = robot({"--run", "BrowseAPVendorListLimits", script("vendor_lists.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const fs::path pdf = root / "demo" / "pdf" / "Robot Labels.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  const auto db = root / "demo" / "company.db";
  const std::string today = std::to_string(klv::rt::today());
  const auto labelled = rows(db,
                             "SELECT rtrim(VendorName) FROM APVENDOR WHERE WCompFile = 0 OR WCompExpire = 0 "
                             "OR WCompExpire < CAST(?1 AS INTEGER)",
                             today);
  const auto left_out = rows(db,
                             "SELECT rtrim(VendorName) FROM APVENDOR WHERE WCompFile <> 0 AND WCompExpire <> 0 "
                             "AND WCompExpire >= CAST(?1 AS INTEGER)",
                             today);
  ASSERT_FALSE(labelled.empty());
  // One label per vendor the file names, none for the others (names as the labels print
  // them: "Smith;John" as "John Smith", at most 29 characters).
  int found = 0;
  for (const auto& name : labelled) {
    const std::string label = printed(name).substr(0, 29);
    const bool there = text.find(label) != std::string::npos;
    EXPECT_TRUE(there) << label << "\n" << text;
    found += there ? 1 : 0;
  }
  EXPECT_EQ(found, static_cast<int>(labelled.size()));
  for (const auto& name : left_out) {
    const std::string label = printed(name).substr(0, 29);
    if (!label.empty()) {
      EXPECT_EQ(text.find(label), std::string::npos) << label << "\n" << text;
    }
  }
}

}  // namespace

}  // namespace robot_vendor_lists_robot_test
