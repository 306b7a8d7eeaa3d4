// The "Vendor Listings" window and the vendor-list format form through the script driver:
// a new format's defaults and the controls its choices show, hide, enable and disable;
// the To entries' defaults; the label stock's button; Save and Print; the vendors of one
// job gathered for a print from the window; a duplicate's lists; generic mode; the job
// entry's search by id and name; the title's text-case pop-up.
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "platform/db/key_range.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "support/orphans.hpp"
#include "vendor_lists_fixture.hpp"

namespace vendor_lists_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::reports::VendorListModule;
namespace Key = klv::ui::Key;

void add_job(const char* id, const char* name) {
  JCHEADER.clear();
  JCH.JobID = id;
  JCH.JobName = name;
  ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
}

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

// A format deleted from the window takes its value lists and the favourite that starts it,
// and leaves the other format's; no list row or favourite names a format not on file.
TEST_F(VendorListTest, AFormatDeletedTakesItsListsAndFavourite) {
  format("Na");
  APL.ReportTitle = "Keep";
  save_format();
  const auto kept = APL.LimitID;
  list_row("VendorID", 100);
  format("Na");
  APL.ReportTitle = "Gone";
  save_format();
  const auto gone = APL.LimitID;
  list_row("VendorID", 100);
  list_row("APVendorUD", 2, "Yes");
  auto favourites = [](klv::rt::ULong id) {
    long n = 0;
    MEMLIMIT.clear();
    if (MEMLIMIT.set() == 0)
      while (MEMLIMIT.next() == 0) n += ML.LimitID == static_cast<decltype(ML.LimitID)>(id);
    return n;
  };
  ScriptDriver s;
  s.expect_window("Vendor Listings")
      .select_row("?List", "Keep")
      .press("?AddFavorite")
      .answer("OK", "This report has now been added to your Favorite Report list")
      .select_row("?List", "Gone")
      .press("?AddFavorite")
      .answer("OK", "This report has now been added to your Favorite Report list")
      .press("?Delete")
      .answer("&OK", "Press OK to confirm deletion of this record.")
      .press("?Close");
  klvap::BrowseAPVendorListLimits();
  s.verify_done();
  EXPECT_EQ(klv::db::rows(APLIMITS, APLIMITS.KeyReport, "Vendor List").size(), 1u);
  EXPECT_EQ(klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<klv::rt::Long>(gone)).size(), 0u);
  EXPECT_EQ(klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<klv::rt::Long>(kept)).size(), 1u);
  EXPECT_EQ(favourites(gone), 0);
  EXPECT_EQ(favourites(kept), 1);
  klv_test::expect_no_orphans("after deleting a format");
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

// What the job entry keeps of a typed text: an id that begins with it, else a name that
// contains it (either case); several matches are offered below the entry in id or name
// order; a text that matches nothing is filled up with "0" to JOBIDLEN and, not being a
// job, opens the job list.
TEST_F(VendorListTest, TypedJobIsSearchedByIdThenByName) {
  add_job("100300", "Main Street Garage");
  add_job("100200", "Main Street Office");
  add_job("200100", "Hill Clinic");
  JOBSEARCHQ.free();
  struct Case {
    const char* typed;
    const char* pick;   // the row chosen from the pick list; null: none is offered
    const char* first;  // the pick list's first row
    const char* kept;
  };
  const char* const garage = "100300 - Main Street Garage";
  const char* const office = "100200 - Main Street Office";
  const Case cases[] = {
      {"2001", nullptr, nullptr, "200100"},  // one id begins so
      {"CLINIC", nullptr, nullptr, "200100"},  // no id; one name holds it
      {"1002", nullptr, nullptr, "100200"},  // one id of two alike
      {"main", office, garage, "100200"},  // two names, in name order
      {"1", garage, office, "100300"},  // two ids, in id order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptDriver s;
    double below = 0;  // where the pick list is to stand
    s.expect_window("Inserting a Vendor Listing  (New)")
        .then([&](Window& w) {
          const auto& e = w.control("?APL:JobFrom");
          below = (w.place.x + e.x + 5) + (w.place.y + e.y + 30) / 1000.0;
        })
        .tick("?APL:SelectedJobs")
        .type("?APL:JobFrom", c.typed);
    if (c.pick)
      s.expect_window("Select a Job")
          .then([&](Window& w) {
            // Both jobs of Main Street, ids in id order, names in name order.
            const auto& list = w.control("?List");
            ASSERT_EQ(list.row_count(), 2);
            EXPECT_EQ(clip(list.cell(1, 1)), c.first);
          })
          .select_row("?List", c.pick)
          .press("?Select")
          .expect_window("Inserting a Vendor Listing  (New)");
    s.then([&](Window& w) { EXPECT_EQ(clip(w.control("?APL:JobFrom").shown()), c.kept); }).press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdateAPVendorListLimits();
    s.verify_done();
    // The list stood below the entry: the window's place and the entry's, plus 5 across
    // and 30 down (the down part in thousandths).
    if (c.pick) {
      EXPECT_NEAR(GLO::Increment, below, 1e-9);
    }
  }
  // Nothing matches: filled up, then the job list opens; cancelling it keeps the focus on
  // the entry.
  ScriptDriver s;
  s.expect_window("Inserting a Vendor Listing  (New)")
      .type("?APL:JobFrom", "77")
      .expect_window("Select a Job")
      .close_window()
      .expect_window("Inserting a Vendor Listing  (New)")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?APL:JobFrom").shown()), "770000");
        EXPECT_EQ(w.focus()->equate(), "?APL:JobFrom");
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendorListLimits();
  s.verify_done();
}

// Ctrl and the left button on the title offer its three cases, the stored one marked;
// the choice applies at once and is kept for the next opening.
TEST_F(VendorListTest, TitleCasePopupSetsAndKeepsTheCase) {
  ScriptDriver s;
  s.expect_window("Inserting a Vendor Listing  (New)")
      .click("?APL:ReportTitle", Key::CtrlMouseLeft)
      .menu(3)  // ALL CAPS
      .then([](Window& w) { EXPECT_EQ(w.control("?APL:ReportTitle").text_case, klv::ui::TextCase::Upper); })
      .type("?APL:ReportTitle", "subs only")
      .press("?OK");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendorListLimits();
  s.verify_done();
  EXPECT_NE(s.transcript_text().find("\x95 small text|   Capitalized Text|   ALL CAPS"), std::string::npos)
      << s.transcript_text();
  EXPECT_EQ(klvmisc::GETCASE("000ReportTitle"), "UPR");
  APLIMITS.clear();
  APL.Report = "Vendor List";
  ASSERT_EQ(APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport), 0);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_EQ(clip(APL.ReportTitle.str()), "SUBS ONLY");

  // Opened again, the title takes the stored case.
  ScriptDriver again;
  again.expect_window("Changing a Vendor Listing  (SUBS ONLY)")
      .then([](Window& w) { EXPECT_EQ(w.control("?APL:ReportTitle").text_case, klv::ui::TextCase::Upper); })
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendorListLimits();
  again.verify_done();
}

}  // namespace
}  // namespace vendor_lists_test
