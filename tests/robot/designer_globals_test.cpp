// The robot sets the report designer's globals, and refuses a text longer than a global
// holds instead of cutting it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/robot/runner.hpp"
#include "host/robot/script.hpp"
#include "platform/report/designer_runtime.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_designer_globals_test {

using namespace klv::robot;
namespace FRB = klv::report::FRB;

TEST(RobotDesignerGlobals, SetsThemAndRefusesATextTooLongForTheGlobal) {
  const RunResult ok = run_script(
      parse_script("set FRB::REPORTEDITACTION 1\nset FRB::REPORTSEARCHPATH \"forms\"\nset FRB::REPORTFILENAME \"Vendor List.klf\"\n"),
      [] { return std::optional<std::string>(); });
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(FRB::REPORTEDITACTION, 1);
  EXPECT_EQ(FRB::REPORTSEARCHPATH.clipped(), "forms");
  EXPECT_EQ(FRB::REPORTFILENAME.clipped(), "Vendor List.klf");

  const std::string name(81, 'n');
  bool ran = false;
  const RunResult refused = run_script(parse_script("set FRB::REPORTFILENAME \"" + name + "\"\n"), [&] {
    ran = true;
    return std::optional<std::string>();
  });
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.script_error);
  EXPECT_FALSE(ran);
  EXPECT_NE(refused.error.find("FRB::REPORTFILENAME holds 80 characters"), std::string::npos) << refused.error;
  EXPECT_EQ(FRB::REPORTFILENAME.clipped(), "Vendor List.klf");  // unchanged
  // 128 characters fit the folder; 129 do not.
  EXPECT_TRUE(run_script(parse_script("set FRB::REPORTSEARCHPATH \"" + std::string(128, 'f') + "\"\n"),
                         [] { return std::optional<std::string>(); })
                  .ok);
  EXPECT_FALSE(run_script(parse_script("set FRB::REPORTSEARCHPATH \"" + std::string(129, 'f') + "\"\n"),
                          [] { return std::optional<std::string>(); })
                   .ok);
  FRB::REPORTEDITACTION = 0;
  FRB::REPORTSEARCHPATH = "";
  FRB::REPORTFILENAME = "";
}

}  // namespace robot_designer_globals_test
