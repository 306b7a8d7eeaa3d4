// designer_vendor_list.robot adds the phone to the shipped vendor list layout in the
// designer and saves it; designer_vendor_list_print.robot then prints the vendor list on
// it to a PDF, whose text the test reads: the phones are in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/db/view.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_designer_robot_test {

namespace {

using robot_test::pdf_text;
using robot_test::DemoRobotTest;
namespace fs = std::filesystem;

}  // namespace

TEST_F(DemoRobotTest, DesignerAddsThePhoneAndTheListPrintsIt) {
  const fs::path forms = fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms";
  fs::create_directories(root / "demo" / "forms");
  fs::copy_file(forms / "Vendor List.klf", root / "demo" / "forms" / "Vendor List.klf",
                fs::copy_options::overwrite_existing);

  const auto design = robot({"--run", "PrintVendorListFM", script("designer_vendor_list.robot")});
  ASSERT_EQ(design.status, 0) << design.out << design.err;
  std::ifstream in(root / "demo" / "forms" / "Vendor List.klf");
  std::stringstream layout;
  layout << in.rdbuf();
  EXPECT_NE(layout.str().find("field 5850 200 1500 200 \"APV:Phone\" picture \"@s20\""), std::string::npos)
      << layout.str();

  const fs::path pdf = root / "demo" / "pdf" / "Vendor List.pdf";
  fs::remove(pdf);
  const auto print = robot({"--run", "PrintVendorListFM", script("designer_vendor_list_print.robot")});
  ASSERT_EQ(print.status, 0) << print.out << print.err;
  const std::string text = pdf_text(pdf);
  ASSERT_FALSE(text.empty());

  // The first vendors by name, with their phones, are on the first page.
  klvdata::open_company(root / "demo");
  klv::db::View v(klvdata::APVENDOR);
  v.order("APV:VendorName");
  ASSERT_EQ(v.open(), 0);
  int checked = 0;
  while (checked < 5 && v.next() == 0) {
    const std::string phone = klvdata::APV.Phone.clipped();
    if (phone.empty()) continue;
    EXPECT_NE(text.find(phone), std::string::npos) << phone << "\n" << text.substr(0, 2000);
    ++checked;
  }
  v.close();
  klvdata::close_company();
  EXPECT_GT(checked, 0);
}

}  // namespace robot_designer_robot_test
