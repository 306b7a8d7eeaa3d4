// The distribution line form through klvap-robot on a small demo company: a line added
// to the first unposted invoice (line_form.robot) is on file with its distribution text.
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_line_form_robot_test {

namespace {

class LineFormRobot : public robot_test::DemoRobotTest {};

TEST_F(LineFormRobot, ALineAddedToADemoInvoiceIsOnFile) {
  klvdata::open_company(root / "demo");
  klvdata::APINVB.clear();
  ASSERT_EQ(klvdata::APINVB.set(klvdata::APINVB.KeyInvoiceID), 0);
  ASSERT_EQ(klvdata::APINVB.next(), 0);
  const std::string invoice = std::to_string(klvdata::APIB.InvoiceID);
  klvdata::close_company();
  const robot_test::Outcome add =
      robot({"--run", "UpdateAPDetail", "--arg", invoice, script("line_form.robot")});
  EXPECT_EQ(add.status, 0) << add.err << add.out;
  const auto at = add.out.find("returned \"1 line ");
  ASSERT_NE(at, std::string::npos) << add.out;
  EXPECT_NE(add.out.find("total 125.50\""), std::string::npos) << add.out;
  const unsigned long line = std::stoul(add.out.substr(at + 16));

  klvdata::open_company(root / "demo");
  klvdata::APDETB.clear();
  klvdata::APDB.DetailID = static_cast<klv::rt::ULong>(line);
  ASSERT_EQ(klvdata::APDETB.get(klvdata::APDETB.KeyDetailID), 0);
  EXPECT_EQ(std::to_string(klvdata::APDB.InvoiceID), invoice);
  EXPECT_EQ(klvdata::APDB.AccountDisplay, "Account   6200   Utilities");
  EXPECT_EQ(klvdata::APDB.Amount, "125.50");
  klvdata::close_company();
}

}  // namespace

}  // namespace robot_line_form_robot_test
