// The vendor list and the second-vendor picker export their rows through the suite's
// list-export window, each under its own title and settings folder.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/BrowseAPVendorAlias.hpp"
#include "klvap/vendors/DeactivateVendors.hpp"
#include "klvap/vendors/UpdatePRDDepVendor.hpp"
#include "klvap/vendors/UpdateRemitTo.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window_manager.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_VendorListExport_test {

namespace {

using namespace v1test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class VendorListExport : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    USERFILE.clear();
    USR.UserID = "ADM";
    USR.MayChangeVendors = 1;
    ASSERT_EQ(USERFILE.add(), 0);
    APPDATAFOLDER = (root / "appdata").string();
    REPORTFILTER = "";
  }
  void TearDown() override {
    APPDATAFOLDER = "";
    CompanyTest::TearDown();
  }
};

TEST_F(VendorListExport, TheVendorListSendsItsRowsUnderTheWindowCaption) {
  add_vendor({2, "Baker Steel", 0});
  add_vendor({1, "Able Concrete"});
  const fs::path csv = root / "vendors.csv";
  ScriptDriver script;
  script.expect_window("Accounts Payable Vendors")
      .press("?SENDTO")
      .expect_window("Send List Contents To...")
      .then([](Window& w) { EXPECT_EQ(w.control("?SendTo:Header").shown(), "Accounts Payable Vendors"); })
      .choose("?SendTo:Target", 2)
      .press("?SendTo:Send")
      .choose_file(csv.string())
      .press("?CLOSE");
  APV.VendorID = 0;
  GLOBALREQUEST = 0;
  klvap::BrowseAPVendor();
  script.verify_done();
  // The rows in name order, the inactive vendor too (both boxes ticked).
  EXPECT_EQ(read_file(csv),
            ",ID,Vendor Name,,Address,External ID,Balance,Paid YTD,Phone,Contact,Email,DBA Name,City,State\r\n"
            ",1,Able Concrete,,,,,,,,,,,\r\n"
            ",2,Baker Steel,,,,,,,,,,,\r\n");
  EXPECT_TRUE(fs::exists(root / "appdata" / "Brintacor" / "Vendor Browse" / "SendTo.ini"));
}

TEST_F(VendorListExport, ThePickerSendsFromItsButtonAndFromTheListsMenu) {
  add_vendor({7, "Zeta Lumber"});
  add_vendor({3, "Acme Supply", 0});
  ScriptDriver script;
  script.expect_window("Select a Vendor")
      .click("?BROWSE:1", Key::MouseRight, 1, 2)
      .menu("Send List Contents To...")
      .expect_window("Send List Contents To...")
      .then([](Window& w) { EXPECT_EQ(w.control("?SendTo:Header").shown(), "Accounts Payable Vendors"); })
      .choose("?SendTo:Target", 3)
      .press("?SendTo:Send")
      .then([&](Window&) {
        EXPECT_EQ(script.clipboard, "Vendor ID\tVendor Name\r\n3\tAcme Supply\r\n7\tZeta Lumber\r\n");
        script.clipboard.clear();
      })
      .press("?SENDTO")
      .expect_window("Send List Contents To...")
      .then([](Window& w) { EXPECT_EQ(w.control("?SendTo:Target").shown(), "Clipboard"); })
      .press("?SendTo:Send")
      .then([&](Window&) { EXPECT_FALSE(script.clipboard.empty()); })
      .press("?CLOSE");
  GLOBALREQUEST = SelectRecord;
  klvap::BrowseAPVendorAlias();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_TRUE(fs::exists(root / "appdata" / "Brintacor" / "AP Vendor Select" / "SendTo.ini"));
}

TEST_F(VendorListExport, AnEmptyPickerOffersNoExportOnItsMenu) {
  ScriptDriver script;
  script.click("?BROWSE:1", Key::MouseRight).menu(0).press("?CLOSE");
  GLOBALREQUEST = SelectRecord;
  klvap::BrowseAPVendorAlias();
  script.verify_done();
  EXPECT_NE(script.transcript_text().find("menu \"~Send List Contents To...\""), std::string::npos)
      << script.transcript_text();
}

// Window places as the process keeps them.
struct PlaceRecorder : klv::ui::PositionStore {
  std::vector<std::string> fetched, stored;
  bool fetch(std::string_view procedure, klv::ui::Placement&) override {
    fetched.emplace_back(procedure);
    return false;
  }
  void store(std::string_view procedure, const klv::ui::Placement&) override { stored.emplace_back(procedure); }
};

TEST_F(VendorListExport, TheRemitToAndBankFormsKeepNoWindowPlaceAndDeactivationDoes) {
  add_vendor({1042, "Acme Supply"});
  ASSERT_TRUE(read_vendor(1042));
  PlaceRecorder places;
  klv::ui::PositionStore* const before = klv::ui::default_positions();
  const bool preserve = klv::ui::preserve_window_locations();
  klv::ui::set_default_positions(&places);
  klv::ui::set_preserve_window_locations(true);
  ScriptDriver script;
  script.expect_window("Adding a Remit To Address")
      .press("?Cancel")
      .expect_window("EFT Settings")
      .press("?Cancel")
      .expect_window("Deactivate Vendors")
      .press("?Close");
  GLOBALREPORTLIMIT = 1042;
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateRemitTo();
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePRDDepVendor();
  klvap::DeactivateVendors();
  klv::ui::set_default_positions(before);
  klv::ui::set_preserve_window_locations(preserve);
  script.verify_done();
  EXPECT_EQ(places.fetched, std::vector<std::string>{"DeactivateVendors"});
  EXPECT_EQ(places.stored, std::vector<std::string>{"DeactivateVendors"});
}

}  // namespace

}  // namespace vendors_VendorListExport_test
