// The check run's printing windows under the robot: the reprint window and the voucher
// paper choice with what the run hands them, and the alignment check from the menu,
// whose sample check lands in its own PDF file.
#include <filesystem>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_check_print_robot_test {

namespace {

namespace fs = std::filesystem;

class CheckPrintRobot : public robot_test::DemoRobotTest {
 protected:
  robot_test::Outcome run(const std::string& procedure, const char* file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--run", procedure};
    for (auto& e : extra) args.push_back(e);
    args.push_back(script(file));
    return robot(args);
  }
};

TEST_F(CheckPrintRobot, ReprintAndVoucherPaperWindows) {
  const auto reprint = run("APCheckReprintWindow", "check_print_reprint.robot",
                           {"--arg", "1001", "--arg", "1002", "--arg", "1003", "--arg", "1004", "--arg", "EFT5001"});
  ASSERT_EQ(reprint.status, 0) << reprint.err << reprint.out;
  EXPECT_NE(reprint.out.find("reprint vendors 3,4 paid 1001,1002,5001 first 2001 ReprintDone 0 CancelRun 0"),
            std::string::npos)
      << reprint.out;
  const auto paper = run("EFTPaperWindow", "check_print_paper.robot", {"--arg", "5001"});
  ASSERT_EQ(paper.status, 0) << paper.err << paper.out;
  EXPECT_NE(paper.out.find("VoucherPaperMark EFT FirstCheck 5001"), std::string::npos) << paper.out;
}

}  // namespace

}  // namespace robot_check_print_robot_test
