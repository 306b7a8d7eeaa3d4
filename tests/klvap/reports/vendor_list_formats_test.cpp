// The "Vendor Listings" window and the vendor-list format form through the script driver:
// a new format's defaults and the controls its choices show, hide, enable and disable;
// the To entries' defaults; the label stock's button; Save and Print; the vendors of one
// job gathered for a print from the window; a duplicate's lists; generic mode.
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "platform/db/key_range.hpp"
#include "vendor_lists_fixture.hpp"

namespace vendor_lists_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::reports::VendorListModule;

TEST_F(VendorListTest, NewFormatDefaultsAndWhatItsChoicesShow) {
  add_vendor(100, "Able Concrete");
  add_vendor(200, "Baker Steel");
  ScriptDriver s;
  s.expect_window("Vendor Listings")
      .press("?Insert")
      .expect_window("Inserting a Vendor Listing  (New)")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APL:ReportFormat").shown(), "Name & Number");
        EXPECT_EQ(w.control("?APL:PrintOrder").shown(), "Vendor Number");
        EXPECT_EQ(w.control("?APL:InvoiceType").shown(), "Both");
        EXPECT_EQ(w.control("?APL:SelectedVendors").shown(), "All");
        EXPECT_EQ(clip(w.control("?APL:UserID").shown()), "TST");
        EXPECT_TRUE(w.control("?NameGroup").hidden);
        EXPECT_TRUE(w.control("?VendorGroup").hidden);
        EXPECT_TRUE(w.control("?EditVendorList").hidden);
        EXPECT_FALSE(w.control("?LabelFormat").enabled());
        EXPECT_FALSE(w.control("?APL:Orientation").enabled());
        EXPECT_FALSE(w.control("?DaysWC").enabled());
        EXPECT_FALSE(w.control("?APL:InvoiceType").hidden);
        EXPECT_FALSE(w.control("?JobGroup").hidden);
      })
      .type("?APL:ReportTitle", "Subs")
      .choose("?APL:SelectedVendors", "Range")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?VendorGroup").hidden);
        EXPECT_TRUE(w.control("?NameGroup").hidden);
      })
      .choose("?APL:PrintOrder", "Vendor Name")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?VendorGroup").hidden);
        EXPECT_FALSE(w.control("?NameGroup").hidden);
      })
      .type("?APL:NameFrom", "Able Concrete")
      .focus("?APL:NameTo")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:NameTo").shown()), "Able Concrete"); })
      .type("?APL:NameTo", "Baker Steel")
      .tick("?ExpiresNextWC")
      .then([](Window& w) { EXPECT_TRUE(w.control("?DaysWC").enabled()); })
      .type("?DaysWC", "30")
      .choose("?APL:ReportFormat", "Mailing Labels")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?LabelFormat").enabled());
        EXPECT_EQ(w.control("?LabelFormat").text, "Label Format (Click to Select)");
      })
      .press("?LabelFormat")
      .expect_window("Select a Label Format")
      .close_window()
      .expect_window("Inserting a Vendor Listing  (New)")
      .then([](Window& w) { EXPECT_EQ(w.control("?LabelFormat").text, "Label Format (Click to Select)"); })
      .choose("?APL:ReportFormat", "Detail (")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?LabelFormat").enabled());
        EXPECT_TRUE(w.control("?APL:Orientation").enabled());
      })
      .press("?OK")
      .expect_window("Vendor Listings")
      .press("?Close");
  klvap::BrowseAPVendorListLimits();
  s.verify_done();
  APLIMITS.clear();
  APL.Report = "Vendor List";
  ASSERT_EQ(APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport), 0);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_EQ(clip(APL.ReportTitle.str()), "Subs");
  EXPECT_EQ(APL.PrintOrder.str(), "N");
  EXPECT_EQ(clip(APL.NameFrom.str()), "Able Concrete");
  EXPECT_EQ(clip(APL.NameTo.str()), "Baker Steel");
  EXPECT_EQ(APL.PayStatusUnposted, 1);
  EXPECT_EQ(APL.RefFrom.dec().to_string(), "30");
  EXPECT_EQ(APL.ReportFormat.str(), "De");
  EXPECT_EQ(APL.ModifyDate, today);
}

TEST_F(VendorListTest, GenericCompanyHidesVendorTypeAndJob) {
  GENERIC = 1;
  ScriptDriver s;
  s.expect_window("Inserting a Vendor Listing  (New)")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APL:InvoiceType").hidden);
        EXPECT_TRUE(w.control("?JobGroup").hidden);
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendorListLimits();
  s.verify_done();
}

TEST_F(VendorListTest, PrintFromTheWindowGathersTheJobsVendorsOnce) {
  add_vendor(100, "Able Concrete");
  add_vendor(200, "Baker Steel");
  add_vendor(300, "Cole Pipe");
  for (klv::rt::Long v : {200, 0, 200}) {
    static klv::rt::ULong row = 0;
    JCCOST.clear();
    JCC.JobID = "100200";
    JCC.RecordID = std::to_string(++row);
    JCC.CostCode = "01" + std::to_string(row);
    JCC.VendorNo = v;
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  APINV.clear();
  API.InvoiceID = 1;
  API.VendorID = 300;
  API.JobID = "100200";
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
  format("Na");
  APL.SelectedJobs = 1;
  APL.JobFrom = "100200";
  save_format();
  ScriptDriver s;
  s.expect_window("Vendor Listings")
      .press("?Print")
      .expect_window("Vendor Listing")
      .press(klv::report::preview_equates::EXIT)
      .expect_window("Vendor Listings")
      .press("?Close");
  GLO::PrintPreview = 1;
  klvap::BrowseAPVendorListLimits();
  s.verify_done();
  EXPECT_EQ(VendorListModule().JobVendorQueue, (std::set<klv::rt::Long>{200, 300}));
  EXPECT_EQ(DECIMALVARIABLE.dec().to_int64(), static_cast<std::int64_t>(APL.LimitID));
  EXPECT_EQ(VendorListModule().LIMIT[3], "Only vendors associated with Job 100200");
  EXPECT_EQ(clip(REPORTFILTER.str()), "");
}

TEST_F(VendorListTest, DuplicateCopiesTheListsAndFavouriteIsAddedOnce) {
  format("Na");
  APL.ReportTitle = "A title of exactly forty characters long";
  APL.UserID = "ADM";
  APL.Locked = 1;
  save_format();
  const auto old = APL.LimitID;
  list_row("VendorID", 100);
  list_row("APVendorUD", 2, "Yes");
  ScriptDriver s;
  s.expect_window("Vendor Listings")
      .press("?Duplicate")
      .press("?AddFavorite")
      .answer("OK", "This report has now been added to your Favorite Report list")
      .press("?AddFavorite")
      .answer("OK", "This report has already been added to your Favorite Report list.")
      .press("?Close");
  klvap::BrowseAPVendorListLimits();
  s.verify_done();
  std::vector<APLIMITS_Record> formats =
      klv::db::rows(APLIMITS, APLIMITS.KeyReport, "Vendor List");
  ASSERT_EQ(formats.size(), 2u);
  const auto& copy = formats[0].LimitID == old ? formats[1] : formats[0];
  EXPECT_EQ(clip(copy.ReportTitle.str()), "Copy of A title of exactly forty charact");
  EXPECT_EQ(clip(copy.UserID.str()), "TST");
  EXPECT_EQ(copy.Locked, 0);
  EXPECT_EQ(klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<klv::rt::Long>(copy.LimitID)).size(), 2u);
  EXPECT_EQ(klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<klv::rt::Long>(old)).size(), 2u);
  long favourites = 0;
  MEMLIMIT.clear();
  if (MEMLIMIT.set() == 0)
    while (MEMLIMIT.next() == 0) {
      ++favourites;
      EXPECT_EQ(clip(ML.ReportName.str()), "A/P Vendor Listing");
    }
  EXPECT_EQ(favourites, 1);
}

TEST_F(VendorListTest, SaveAndPrintWritesAndPrintsTheFormatAsShown) {
  add_vendor(100, "Able Concrete");
  format("Na");
  save_format();
  const auto id = APL.LimitID;
  ScriptDriver s;
  s.expect_window("Changing a Vendor Listing  (Vendors)")
      .type("?APL:ReportTitle", "Renamed")
      .press("?SaveAndPrint")
      .expect_window("Vendor Listing")
      .press(klv::report::preview_equates::EXIT)
      .expect_window("Changing a Vendor Listing  (Vendors)")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:ReportTitle").shown()), "Renamed"); })
      .press("?Cancel");
  GLO::PrintPreview = 1;
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendorListLimits();
  s.verify_done();
  EXPECT_EQ(VendorListModule().LIMIT[1], "Report Title: Renamed");
  APLIMITS.clear();
  APL.LimitID = id;
  ASSERT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
  EXPECT_EQ(clip(APL.ReportTitle.str()), "Renamed");
  EXPECT_EQ(APL.ModifyDate, 0);  // Save and Print does not stamp the date
}

}  // namespace
}  // namespace vendor_lists_test
