// Deactivation of vendors without invoice activity since a date.
#include "klvap/vendors/DeactivateVendors.hpp"

#include <string>
#include <vector>

#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_DeactivateVendors_test {

namespace {

using namespace v1test;
using klv::rt::clip;
using klv::rt::date;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

std::vector<std::string> rows(Window& w) {
  std::vector<std::string> out;
  auto& list = w.control("?List");
  for (long r = 1; r <= list.row_count(); ++r) out.push_back(clip(list.cell(r, 3)) + " " + clip(klv::rt::left(list.cell(r, 4))));
  return out;
}

class DeactivateVendorsTest : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    USERFILE.clear();
    USR.UserID = "ADM";
    USR.MayChangeVendors = 1;
    ASSERT_EQ(USERFILE.add(), 0);
    add_vendor({1, "Old Paid Late"});    // invoice before the cut-off, paid after it
    add_vendor({2, "On The Day"});       // invoice and payment on the cut-off date
    add_vendor({3, "Day After"});        // paid a day after the cut-off
    add_vendor({4, "Never Billed"});     // no invoices
    add_vendor({5, "Retired", 0});       // inactive: never listed
    add_invoice({1, "1", "1", "0", "0", date(1, 5, 2024), date(7, 1, 2024)});
    add_invoice({2, "1", "1", "0", "0", date(6, 30, 2024), date(6, 30, 2024)});
    add_invoice({3, "1", "1", "0", "0", date(6, 1, 2024), date(7, 1, 2024)});
    SetNotes(0);
  }
  void SetNotes(int how) {
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.VendorChangeNotes = static_cast<klv::rt::Byte>(how);
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  static bool active(klv::rt::ULong id) { return read_vendor(id) && APV.Active == 1; }
};

TEST_F(DeactivateVendorsTest, TheListHoldsActiveVendorsWithoutActivitySinceTheDate) {
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(rows(w), (std::vector<std::string>{"Never Billed No Activity"})); })
      .type("?LOC:Date", "6/30/24")
      .then([](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Never Billed No Activity", "On The Day 6/30/24"}));
        EXPECT_EQ(w.control("?List").cell_colour(1, 2, 1), GLO::ListBoxGreenBar);
        EXPECT_EQ(w.control("?List").cell_colour(2, 2, 1), -1);
      })
      .type("?LOC:Date", "7/1/24")
      .then([](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Day After 7/01/24", "Never Billed No Activity",
                                                     "Old Paid Late 7/01/24", "On The Day 6/30/24"}));
      })
      .press("?CalendarButton")
      .choose_date(date(6, 30, 2024))  // the calendar's date reloads the list
      .then([](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"Never Billed No Activity", "On The Day 6/30/24"}));
      })
      .press("?DeactivateButton")
      .answer("OK", "No vendors have been tagged.")
      .press("?Close");
  klvap::DeactivateVendors();
  script.verify_done();
  for (klv::rt::ULong id : {1u, 2u, 3u, 4u}) EXPECT_TRUE(active(id));
}

TEST_F(DeactivateVendorsTest, SpaceTagsAndMovesDownButStaysOnTheLastRow) {
  ScriptDriver script;
  script.type("?LOC:Date", "7/1/24")
      .click("?List", Key::MouseLeft, 3, 3)  // a click outside the tag column only selects
      .focus("?List")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 3);
        EXPECT_EQ(w.control("?List").cell_icon(3, 1), "~Checkoff.ico");
      })
      .key(Key::Space)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 4);
        EXPECT_EQ(w.control("?List").cell_icon(3, 1), "~Checkon.ico");
      })
      .key(Key::Space)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 4);
        EXPECT_EQ(w.control("?List").cell_icon(4, 1), "~Checkon.ico");
      })
      .press("?DeactivateButton")
      .answer("OK", "Vendors have been deactivated.");
  klvap::DeactivateVendors();
  script.verify_done();
  EXPECT_FALSE(active(1));
  EXPECT_FALSE(active(2));
  EXPECT_TRUE(active(3));
  EXPECT_TRUE(active(4));
  EXPECT_EQ(NOTES.records(), 0);  // the company keeps no change notes
}

TEST_F(DeactivateVendorsTest, NotesFollowTheCompanySettingWithSingularAndPluralTexts) {
  SetNotes(2);
  ScriptDriver script;
  script.click("?List", Key::MouseLeft, 1, 1)  // a click in the tag column tags the row
      .press("?DeactivateButton")
      .answer("&Yes", "Add a note describing the change to this Vendor?")
      .answer("OK", "Vendor has been deactivated.");
  klvap::DeactivateVendors();
  script.verify_done();
  EXPECT_FALSE(active(4));
  ASSERT_EQ(NOTES.records(), 1);
  NOTES.set();
  ASSERT_EQ(NOTES.next(), 0);
  EXPECT_EQ(NOTE.VendorID, 4u);
  EXPECT_EQ(clip(NOTE.Heading), "Change to Vendor");
  EXPECT_EQ(clip(NOTE.Note), "Vendor marked Inactive");
  EXPECT_EQ(clip(NOTE.JobID), "NoJob");
  EXPECT_EQ(clip(NOTE.UserID), "ADM");
  EXPECT_EQ(NOTE.Date, klv::rt::today());

  // Two vendors, the answer No: deactivated without notes.
  add_vendor({6, "Quiet One"});
  add_vendor({7, "Quiet Two"});
  ScriptDriver second;
  second.press("?TagAllButton")
      .press("?UntagAllButton")
      .press("?TagAllButton")
      .press("?DeactivateButton")
      .answer("&No", "Add notes describing changes to these Vendors?")
      .answer("OK", "Vendors have been deactivated.");
  klvap::DeactivateVendors();
  second.verify_done();
  EXPECT_FALSE(active(6));
  EXPECT_FALSE(active(7));
  EXPECT_EQ(NOTES.records(), 1);
}

TEST_F(DeactivateVendorsTest, DateKeysGoThroughTheDateEditor) {
  ScriptDriver script;
  script.type("?LOC:Date", "6/30/24")
      .key("?LOC:Date", Key::Equals)
      .then([](Window& w) { EXPECT_EQ(klv::rt::left(w.control("?LOC:Date").shown()), "7/01/24"); })
      .key("?LOC:Date", Key::KeyA + ('T' - 'A'))
      .then([](Window& w) {
        EXPECT_EQ(w.control("?LOC:Date").shown(), klv::rt::format(klv::rt::Value(klv::rt::today()), "@d1b"));
      })
      .press("?Close");
  klvap::DeactivateVendors();
  script.verify_done();
}

TEST_F(DeactivateVendorsTest, WithoutTheRightToChangeVendorsTheyAreStillDeactivated) {
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MayChangeVendors = 0;
  ASSERT_EQ(USERFILE.put(), 0);
  ScriptDriver script;
  script.press("?TagAllButton")
      .press("?DeactivateButton")
      .answer("OK", "Vendor has been deactivated.");
  klvap::DeactivateVendors();
  script.verify_done();
  EXPECT_FALSE(active(4));
}


TEST_F(DeactivateVendorsTest, TheVendorsAndTheirNotesAreWrittenInOneTransaction) {
  SetNotes(1);
  // Inside a transaction the caller holds, the deactivation joins it and leaves the commit
  // to its owner: a rollback takes back the vendor and its note together.
  ASSERT_EQ(klv::db::logout(5, APVENDOR, NOTES), 0);
  ScriptDriver joined;
  joined.click("?List", Key::MouseLeft, 1, 1).press("?DeactivateButton").answer("OK", "Vendor has been deactivated.");
  klvap::DeactivateVendors();
  joined.verify_done();
  ASSERT_TRUE(klv::db::in_transaction());
  EXPECT_FALSE(active(4));
  EXPECT_EQ(NOTES.records(), 1);
  ASSERT_EQ(klv::db::rollback(), 0);
  EXPECT_TRUE(active(4));
  EXPECT_EQ(NOTES.records(), 0);

  // On its own it commits its transaction and leaves none open.
  ScriptDriver alone;
  alone.click("?List", Key::MouseLeft, 1, 1).press("?DeactivateButton").answer("OK", "Vendor has been deactivated.");
  klvap::DeactivateVendors();
  alone.verify_done();
  EXPECT_FALSE(klv::db::in_transaction());
  EXPECT_FALSE(active(4));
  EXPECT_EQ(NOTES.records(), 1);
}

}  // namespace

}  // namespace vendors_DeactivateVendors_test
