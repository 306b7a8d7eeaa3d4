// The vendor catalogue through klvap-robot on a small demo company: UPDATEINVENDOR adds a
// row (pickers_catalogue.robot), BROWSEINVENDOR finds it in its vendor's catalogue
// (pickers_catalogue_find.robot).
#include <gtest/gtest.h>

#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_pickers_catalogue_test {

namespace {

using robot_test::Outcome;

class PickersCatalogueRobot : public robot_test::DemoRobotTest {};

TEST_F(PickersCatalogueRobot, ARowAddedIsFoundInItsVendorsCatalogue) {
  const Outcome add = robot({"--run", "UPDATEINVENDOR", "--arg", "PVC-4-SCH40", script("pickers_catalogue.robot")});
  EXPECT_EQ(add.status, 0) << add.err << add.out;
  EXPECT_NE(add.out.find("returned \"1\""), std::string::npos) << add.out;

  const Outcome find = robot({"--run", "BROWSEINVENDOR", script("pickers_catalogue_find.robot")});
  EXPECT_EQ(find.status, 0) << find.err << find.out;
  EXPECT_NE(find.out.find("returned \"PVC-4-SCH40 / 3 / ROBOT-PVC4\""), std::string::npos) << find.out;
}

}  // namespace

}  // namespace robot_pickers_catalogue_test
