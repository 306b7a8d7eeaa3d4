// The purchase order listing's formats window and form through the script driver: a new
// format's defaults and its date type kept as a letter, "Non-Jobs Only" resetting the job
// and cost code choices, "Save and &Print" printing the listing and staying open, and
// another user's locked format left as it was; the title's case menu and the field history.
#include "klvap/purchasing/POListingFormats.hpp"

#include <algorithm>

#include "klvdata/files/POLIMITS.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/script_driver.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_listing_formats_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

class POListingFormats : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    po(1, "1001");
    add_po();
    add_line(11, 1, 1, "PIPE", "Copper pipe", "3", 10, "30.00");
  }
  static POLIMITS_Record read_format() {
    POLIMITS.clear();
    POL.Report = "PO Listing";
    EXPECT_EQ(POLIMITS.set(POLIMITS.KeyReport, POLIMITS.KeyReport), 0);
    EXPECT_EQ(POLIMITS.next(), 0);
    return POL;
  }
};

TEST_F(POListingFormats, ANewFormatAndItsDateType) {
  ScriptDriver s;
  s.expect_window("Purchase Order Listing")
      .press("?Insert")
      .expect_window("Adding a Purchase Order Listing  (New)")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?LOC:DateLimitType").shown(), "No Date Limit");
        EXPECT_FALSE(w.control("?DatesGroup").enabled());
        EXPECT_FALSE(w.control("?EquipmentGroup").enabled());
        EXPECT_TRUE(w.control("?POL:Unreconciled").checked);
        EXPECT_TRUE(w.control("?POL:FullyReconciledPackSlip").checked);
        EXPECT_EQ(w.control("?POL:Sequence").shown(), "by PO Number");
        EXPECT_EQ(w.control("?POL:SortDetail").shown(), "Whole POs Only");
        EXPECT_EQ(w.control("?POL:SelectedRef").shown(), "Both");
        EXPECT_EQ(w.control("?EditPOList").caption(), "Edit Puchase Order List");
        EXPECT_FALSE(w.control("?POL:POFrom").enabled());
      })
      .type("?POL:ReportTitle", "Open orders")
      .choose("?LOC:DateLimitType", "Approval Date")
      .then([](Window& w) { EXPECT_TRUE(w.control("?DatesGroup").enabled()); })
      .choose("?POL:SelectedVendors", "Range")
      .then([](Window& w) { EXPECT_TRUE(w.control("?POL:VendorFrom").enabled()); })
      .press("?OK")
      .expect_window("Purchase Order Listing")
      .press("?Change")
      .expect_window("Changing a Purchase Order Listing  (Open orders)")
      .then([](Window& w) { EXPECT_EQ(w.control("?LOC:DateLimitType").shown(), "Approval Date"); })
      .choose("?LOC:DateLimitType", "No Date Limit")
      .press("?OK")
      .press("?Close");
  klvap::BrowsePOListLimits();
  s.verify_done();
  const auto f = read_format();
  EXPECT_EQ(klv::rt::clip(f.DateLimitType.str()), "");
  EXPECT_EQ(f.SelectedDates, 0);
  EXPECT_EQ(f.SelectedVendors, 1);
  EXPECT_EQ(f.SelectedRef, 3);
  EXPECT_EQ(f.Sequence.str(), "P");
  EXPECT_EQ(f.SortDetail.str(), "W");
  EXPECT_EQ(klv::rt::clip(f.UserID.str()), "TST");
  EXPECT_EQ(f.ModifyDate, klv::rt::today());
}

TEST_F(POListingFormats, NonJobsOnlyResetsTheJobChoicesAndSaveAndPrintPrints) {
  POLIMITS.clear();
  POL.Report = "PO Listing";
  POL.ReportTitle = "Jobs";
  POL.UserID = "TST";
  POL.SelectedJobs = 1;
  POL.SelectedCostCodes = 2;
  POL.SelectedRef = 3;
  POL.Unreconciled = 1;
  POL.SortDetail = "L";
  POL.Sequence = "P";
  ASSERT_EQ(POLIMITS.add(), 0);
  GLO::PrintPreview = 0;
  ScriptDriver s;
  s.expect_window("Purchase Order Listing")
      .press("?Change")
      .then([](Window& w) { EXPECT_TRUE(w.control("?POL:JobFrom").enabled()); })
      .choose("?POL:SelectedRef", "Non-Jobs Only")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?POL:SelectedJobs").shown(), "All");
        EXPECT_FALSE(w.control("?JobGroup").enabled());
        EXPECT_FALSE(w.control("?CostCodeGroup").enabled());
      })
      .press("?SaveAndPrint")
      .expect_window("Changing a Purchase Order Listing  (Jobs)")
      .press("?Cancel")
      .press("?Close");
  klvap::BrowsePOListLimits();
  s.verify_done();
  ASSERT_EQ(printer->jobs().size(), 1u);
  EXPECT_NE(squeezed(pdf_text(printer->jobs()[0].path)).find("Copper pipe"), std::string::npos);
  const auto f = read_format();
  EXPECT_EQ(f.SelectedRef, 2);
  EXPECT_EQ(f.SelectedJobs, 0);
  EXPECT_EQ(f.SelectedCostCodes, 0);
  EXPECT_EQ(GLO::PrintPreview, 1);
}

TEST_F(POListingFormats, AnotherUsersLockedFormatIsLeftAsItWas) {
  USERFILE.clear();
  USR.UserID = "OTH";
  ASSERT_EQ(USERFILE.add(), 0);
  POLIMITS.clear();
  POL.Report = "PO Listing";
  POL.ReportTitle = "Theirs";
  POL.UserID = "OTH";
  POL.Locked = 1;
  POL.ModifyDate = date(1, 2, 2024);
  POL.Unreconciled = 1;
  POL.SortDetail = "";  // the form shows "W"
  ASSERT_EQ(POLIMITS.add(), 0);
  const POLIMITS_Record stored = POL;
  ScriptDriver s;
  s.expect_window("Purchase Order Listing")
      .press("?Delete")
      .answer("OK", "This report is locked and can only be modified or deleted by user OTH.")
      .press("?Change")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?POL:ReportTitle").enabled());
        EXPECT_TRUE(w.control("?POL:RefTo").enabled());
      })
      .press("?OK")
      .press("?Close");
  klvap::BrowsePOListLimits();
  s.verify_done();
  const auto f = read_format();
  EXPECT_EQ(f.ModifyDate, stored.ModifyDate);
  EXPECT_EQ(f.SortDetail.str(), stored.SortDetail.str());
}

// The title's case menu (Ctrl and the left mouse button) sets the entry's case and keeps the
// choice as the title preference; the field history (Ctrl+') puts back a field's value from
// the format saved last.
TEST_F(POListingFormats, TitleCaseMenuAndFieldHistory) {
  const std::string setup = klv::rt::clip(INIPATH.str()) + "\\KLSetup.ini";
  // A script driver that keeps the menus it answers.
  struct MenuDriver : ScriptDriver {
    std::vector<klv::ui::PopupMenu> menus;
    int popup(klv::ui::Window* window, const klv::ui::PopupMenu& menu) override {
      menus.push_back(menu);
      return ScriptDriver::popup(window, menu);
    }
  } s;
  s.expect_window("Purchase Order Listing")
      .press("?Insert")
      .expect_window("Adding a Purchase Order Listing  (New)")
      .click("?POL:ReportTitle", klv::ui::Key::CtrlMouseLeft)
      .menu(3)  // "ALL CAPS"
      .type("?POL:ReportTitle", "open orders")
      .choose("?POL:SelectedVendors", "Range")
      .press("?OK")
      .expect_window("Purchase Order Listing")
      .press("?Insert")
      .expect_window("Adding a Purchase Order Listing  (New)")
      .focus("?POL:ReportTitle")
      .key("?POL:ReportTitle", klv::ui::Key::CtrlApostrophe)
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?POL:ReportTitle").shown()), "OPEN ORDERS"); })
      .type("?POL:ReportTitle", "second")
      .press("?OK")
      .press("?Close");
  klvap::BrowsePOListLimits();
  s.verify_done();
  ASSERT_EQ(s.menus.size(), 1u);
  EXPECT_EQ(s.menus[0].text, "\x95 small text|   Capitalized Text|   ALL CAPS");
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "ReportTitle Case", "", setup), "UPR");
  std::vector<std::string> titles;
  POLIMITS.clear();
  POL.Report = "PO Listing";
  POLIMITS.set(POLIMITS.KeyReport, POLIMITS.KeyReport);
  while (POLIMITS.next() == 0 && POL.Report == std::string_view("PO Listing")) titles.push_back(clip(POL.ReportTitle));
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"OPEN ORDERS", "SECOND"}));
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_listing_formats_test
