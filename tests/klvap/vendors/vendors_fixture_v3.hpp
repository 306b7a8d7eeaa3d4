#pragma once
// A temporary company with a signed-in user for the tests of the small vendor windows and
// the payment recalculation, and a script driver that keeps every message box and menu.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/script_driver.hpp"

namespace v3test {

using namespace klvdata;
namespace fs = std::filesystem;

struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  std::vector<klv::ui::PopupMenu> menus;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
  int popup(klv::ui::Window* window, const klv::ui::PopupMenu& menu) override {
    menus.push_back(menu);
    return ScriptDriver::popup(window, menu);
  }
};

inline void add_user(const std::string& id, int mayChangeVendors) {
  USERFILE.clear();
  USR.UserID = id;
  USR.MayChangeVendors = static_cast<klv::rt::Byte>(mayChangeVendors);
  ASSERT_EQ(USERFILE.add(), 0) << USERFILE.error();
}

inline void add_vendor(klv::rt::ULong id, const std::string& name) {
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Active = 1;
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

class CompanyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvv3XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    create_company(root / "co", NewCompany{"Test Builders"});
    add_user("ADM", 1);
    add_user("CLK", 0);
    USERID = "ADM";
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

}  // namespace v3test
