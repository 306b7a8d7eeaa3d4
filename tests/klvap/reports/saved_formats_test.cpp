// What every family of saved formats shares: another user's locked format is never
// written (OK, "Save and &Print" and the form's delete, in the proof, tax and GST/PST
// forms), a copy that could not be added takes no list members, and the formats window
// over the purchase order limits file (its titles, copies and favourites under
// "POLimits", the lock of its owners).
#include "klvap/reports/GSTPST.hpp"
#include "klvap/reports/ProofFormats.hpp"
#include "klvap/reports/SavedFormats.hpp"
#include "klvap/reports/TaxReport.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "platform/db/database.hpp"
#include "platform/db/key_range.hpp"
#include "proof_fixture.hpp"

namespace proof_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::reports::FormatFamily;
using klvap::reports::LimitsFile;

class SavedFormats : public ProofTest {
 protected:
  void SetUp() override {
    ProofTest::SetUp();
    USERFILE.clear();
    USR.UserID = "OTH";
    ASSERT_EQ(USERFILE.add(), 0);
  }
  static long list_rows() { return static_cast<long>(LIMLIST.records()); }
  static void add_list_row(const char* file, klv::rt::Long id, const char* kind, klv::rt::Long number) {
    LIMLIST.clear();
    LL.LimitFile = file;
    LL.LimitID = id;
    LL.LimitType = kind;
    LL.NumericValue = number;
    ASSERT_EQ(LIMLIST.add(), 0) << LIMLIST.error();
  }
  static long members(const char* file, klv::rt::Long id) {
    long n = 0;
    for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, std::string(file), id)) {
      (void)l;
      ++n;
    }
    return n;
  }
};

TEST_F(SavedFormats, AnotherUsersLockedFormatIsNeverWritten) {
  struct Case {
    const char* report;
    const FormatFamily& family;
  };
  const Case cases[] = {{"Invoice Proof Listing", klvap::reports::ProofFamily()},
                        {"Tax Report", klvap::reports::TaxReportFamily()},
                        {"GSTPST", klvap::reports::GSTPSTFamily()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    APLIMITS.clear();
    APL.Report = c.report;
    APL.ReportTitle = "Theirs";
    APL.UserID = "OTH";
    APL.Locked = 1;
    APL.ModifyDate = date(1, 15, 2024);
    APL.Orientation = "";  // the form shows "P": a change OK or Save and Print would write
    ASSERT_EQ(APLIMITS.add(), 0);
    const klv::rt::ULong id = APL.LimitID;
    const klv::abc::RecordCopy stored(APLIMITS);
    GLO::PrintPreview = 0;
    ScriptDriver s;
    s.expect_window(c.family.caption)
        .press("?Change")
        .then([](Window& w) { EXPECT_FALSE(w.control("?Disable").enabled()); })
        .press("?OK")
        .expect_window(c.family.caption)
        .press("?Change")
        .press("?SaveAndPrint")
        .answer("&Ok")  // the format as stored ran (nothing to print in this company)
        .press("?Cancel")
        .expect_window(c.family.caption)
        .press("?Close");
    GLOBALREQUEST = 0;
    klvap::reports::BrowseFormats(c.family);
    s.verify_done();
    APLIMITS.clear();
    APL.LimitID = id;
    ASSERT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
    EXPECT_TRUE(stored.same_as_buffer());
    EXPECT_EQ(APL.ModifyDate, date(1, 15, 2024));

    // The form itself refuses the delete (a caller other than the window).
    ScriptDriver d;
    d.answer("OK", "This report is locked and can only be modified or deleted by user OTH.");
    GLOBALREQUEST = DeleteRecord;
    c.family.form();
    d.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    APLIMITS.clear();
    APL.LimitID = id;
    EXPECT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
  }
}

TEST_F(SavedFormats, ACopyThatCouldNotBeAddedTakesNoListMembers) {
  APLIMITS.clear();
  APL.Report = "Tax Report";
  APL.ReportTitle = "Texas";
  APL.UserID = "TST";
  ASSERT_EQ(APLIMITS.add(), 0);
  const auto id = static_cast<klv::rt::Long>(APL.LimitID);
  add_list_row("APLimits", id, "VendorID", 100);
  add_list_row("APLimits", id, "JobID", 0);
  klv::db::connection().exec(
      "CREATE TRIGGER klv_test_refuse BEFORE INSERT ON APLIMITS BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ScriptDriver s;
  s.expect_window("Sales Tax Report by State")
      .press("?Duplicate")
      .answer("OK", " Inserting APLimits")
      .press("?Close");
  klvap::BrowseAPTaxReportLimits();
  s.verify_done();
  klv::db::connection().exec("DROP TRIGGER klv_test_refuse");
  EXPECT_EQ(APLIMITS.records(), 1);
  EXPECT_EQ(list_rows(), 2);
  EXPECT_EQ(members("APLimits", id), 2);
}

// A family over POLIMITS: its formats, the lock of their owners, copies with their members
// and favourites under "POLimits"; a payables format of the same number is not its own.
// After a print the list's highlight stays on the format printed, whatever the report read
// of the formats file meanwhile. (It went to the last format the report read, "Older
// Layout" after "All" was printed, and a second Print printed that one.)
TEST_F(SavedFormats, AfterAPrintTheHighlightStaysOnTheFormatPrinted) {
  FormatFamily family;
  family.limits = LimitsFile::POLimits;
  family.report = "PO Listing";
  family.caption = "Purchase Order Listing";
  family.favourite_name = "Purchase Order Listing";
  std::vector<std::string> printed;
  family.print = [&] {
    printed.push_back(clip(REPORTFILTER.str()));
    // The report reads the formats file through its buffer, to its last row.
    POLIMITS.clear();
    ASSERT_EQ(POLIMITS.set(POLIMITS.KeyLimitID), 0);
    while (POLIMITS.next() == 0) {
    }
  };
  for (const char* title : {"All", "Codes and Warnings", "Older Layout"}) {
    POLIMITS.clear();
    POL.Report = "PO Listing";
    POL.ReportTitle = title;
    POL.UserID = "TST";
    ASSERT_EQ(POLIMITS.add(), 0);
  }
  GLO::PrintPreview = 0;
  auto highlighted = [](Window& w) {
    const auto& list = w.control("?List");
    return clip(list.cell(list.selected, 1));
  };
  ScriptDriver s;
  s.expect_window("Purchase Order Listing")
      .select_row("?List", "All")
      .press("?Print")
      .then([&](Window& w) { EXPECT_EQ(highlighted(w), "All"); })
      .press("?Print")
      .press("?Close");
  GLOBALREQUEST = 0;
  klvap::reports::BrowseFormats(family);
  s.verify_done();
  EXPECT_EQ(printed, (std::vector<std::string>{"1", "1"}));
}

TEST_F(SavedFormats, AFamilyOverThePurchaseOrderLimitsFile) {
  EXPECT_TRUE(klvap::reports::HasLockRule(LimitsFile::POLimits));
  EXPECT_FALSE(klvap::reports::HasLockRule(LimitsFile::JCLimits));
  FormatFamily family;
  family.limits = LimitsFile::POLimits;
  family.report = "PO Listing";
  family.caption = "Purchase Order Listing";
  family.favourite_name = "Purchase Order Listing";
  int printed = 0;
  std::string filter;
  family.print = [&] {
    ++printed;
    filter = clip(REPORTFILTER.str());
  };
  APLIMITS.clear();
  APL.Report = "PO Listing";  // another file's format: never listed
  APL.ReportTitle = "Payables";
  ASSERT_EQ(APLIMITS.add(), 0);
  for (const char* user : {"TST", "OTH"}) {
    POLIMITS.clear();
    POL.Report = "PO Listing";
    POL.ReportTitle = std::string(user) == "TST" ? "Ours" : "Theirs";
    POL.UserID = user;
    POL.Locked = 1;
    POL.Sequence = "J";
    ASSERT_EQ(POLIMITS.add(), 0);
  }
  POLIMITS.clear();
  POL.Report = "Generate POs";  // the printing limits: not a listing format
  ASSERT_EQ(POLIMITS.add(), 0);
  const klv::rt::Long ours = 1;
  add_list_row("POLimits", ours, "VendorID", 100);
  add_list_row("POLimits", ours, "VendorID", 200);
  add_list_row("POLimits", ours, "JobID", 0);
  add_list_row("APLimits", ours, "VendorID", 300);
  GLO::PrintPreview = 0;
  ScriptDriver s;
  s.expect_window("Purchase Order Listing")
      .then([](Window& w) {
        const auto& list = w.control("?List");
        ASSERT_EQ(list.row_count(), 2);
        EXPECT_EQ(clip(list.cell(1, 1)), "Ours");
        EXPECT_EQ(clip(list.cell(2, 1)), "Theirs");
        EXPECT_EQ(clip(list.cell(2, 2)), "OTH");
      })
      .select_row("?List", "Theirs")
      .press("?Delete")
      .answer("OK", "This report is locked and can only be modified or deleted by user OTH.")
      .press("?Print")
      .select_row("?List", "Ours")
      .press("?Duplicate")
      .select_row("?List", "Ours")
      .press("?AddFavorite")
      .answer("OK", "This report has now been added to your Favorite Report list")
      .press("?AddFavorite")
      .answer("OK", "This report has already been added to your Favorite Report list.")
      .press("?Close");
  GLOBALREQUEST = 0;
  klvap::reports::BrowseFormats(family);
  s.verify_done();
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(filter, "2");
  EXPECT_EQ(GLO::PrintPreview, 1);
  POLIMITS.clear();
  POL.Report = "PO Listing";
  POL.ReportTitle = "Copy of Ours";
  ASSERT_EQ(POLIMITS.get(POLIMITS.KeyReport), 0);
  EXPECT_EQ(clip(POL.UserID.str()), "TST");
  EXPECT_EQ(POL.Locked, 0);
  EXPECT_EQ(POL.ModifyDate, klv::rt::today());
  EXPECT_EQ(clip(POL.Sequence.str()), "J");
  EXPECT_EQ(members("POLimits", static_cast<klv::rt::Long>(POL.LimitID)), 3);
  EXPECT_EQ(members("POLimits", ours), 3);
  MEMLIMIT.clear();
  ASSERT_EQ(MEMLIMIT.set(), 0);
  ASSERT_EQ(MEMLIMIT.next(), 0);
  EXPECT_EQ(ML.LimitID, 1u);
  EXPECT_EQ(clip(ML.LimitFile.str()), "POLimits");
  EXPECT_EQ(clip(ML.ReportName.str()), "Purchase Order Listing");
  EXPECT_EQ(clip(ML.ReportTitle.str()), "Ours");
  EXPECT_NE(MEMLIMIT.next(), 0);
}

}  // namespace
}  // namespace proof_test
