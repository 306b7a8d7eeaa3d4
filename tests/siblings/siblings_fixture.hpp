#pragma once
// A temporary company for the stand-ins' tests, and a script driver that keeps every
// message box.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/script_driver.hpp"

namespace siblings_test {

namespace fs = std::filesystem;

struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

class CompanyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvsibXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    klvdata::create_company(root / "co", klvdata::NewCompany{"Test Builders"});
    klvdata::USERID = "ADM";
  }
  void TearDown() override {
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

}  // namespace siblings_test
