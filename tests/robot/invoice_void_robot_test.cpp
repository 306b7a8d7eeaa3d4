#include "robot_fixture.hpp"
namespace {
class InvoiceVoidRobot : public robot_test::DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
};
TEST_F(InvoiceVoidRobot, Explore) {
  const auto r = robot({"--run", "BrowseAPInvoiceVoid", script("invoice_void.robot")});
  std::cout << r.out << r.err;
}
}
