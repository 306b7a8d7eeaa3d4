#pragma once
// A temporary company for the stand-ins' tests, and a script driver that keeps every
// message box.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace siblings_test {

namespace fs = std::filesystem;

struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

// A company of the test's own, copied from the template company.
class CompanyTest : public klv_test::CompanyTest {
 protected:
  CompanyTest() : klv_test::CompanyTest("klvsib") {}
};

}  // namespace siblings_test
