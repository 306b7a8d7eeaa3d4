// The check register's formats: the browse's duplicate (lists and tests with it), the lock
// of another user's format (no delete, opened to view, never written by the form), the
// favourites and the favourite's one-format list, the print menu, and the form's new
// format, "Save and &Print" and "Load Defaults".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "klvap/reports/BrowseAPCheckRegisterLimits.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/UpdateAPCheckRegisterLimits.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::ui::Window;

const char* const Title40 = "Monthly Operating Account Register Check";  // 40 characters

class RegisterFormats : public klv_test::CompanyTest {
 protected:
  RegisterFormats() : klv_test::CompanyTest("klvckfmt") {}
  klv::rt::ULong locked = 0;
  std::shared_ptr<klv::report::FilePrinter> printer;
  decltype(previewkit::process_printer().open) saved_open;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    USERID = "TST";
    GLO::PrintPreview = 1;
    GLO::ConfirmCancel = 0;
    GLOBALREPORTLIMIT = 0;
    fs::create_directories(root / "tmp");
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    PDFPATH = root.string();
    SYSTEMS.clear();
    const bool have = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
    SYS.DefaultCheckingAccount = "1010";
    ASSERT_EQ(have ? SYSTEMS.put() : SYSTEMS.add(), 0);
    // Printing goes to files of the test's folder.
    fs::create_directories(root / "printed");
    printer = std::make_shared<klv::report::FilePrinter>((root / "printed").string(), "File", false);
    saved_open = previewkit::process_printer().open;
    previewkit::process_printer().open = [pr = printer](const std::string&) -> std::unique_ptr<klv::report::Printer> {
      struct Shared : klv::report::Printer {
        std::shared_ptr<klv::report::FilePrinter> p;
        std::string name() const override { return p->name(); }
        bool makes_copies() const override { return p->makes_copies(); }
        int print_file(const std::string& f, const klv::report::PrintJob& j) override { return p->print_file(f, j); }
      };
      auto s = std::make_unique<Shared>();
      s->p = pr;
      return s;
    };
    locked = format(Title40, "ADM", 1);
    list_row(locked, "VendorID", "", 12);
    list_row(locked, "APVendorUD", "Metro", 1);
  }
  void TearDown() override {
    previewkit::process_printer().open = saved_open;
    unsetenv("TMPDIR");
    klv_test::CompanyTest::TearDown();
  }
  klv::rt::ULong format(const char* title, const char* user, int lock) {
    GLLIMITS.clear();
    GLL.Report = "AP Check Register";
    GLL.ReportTitle = title;
    GLL.UserID = user;
    GLL.Locked = static_cast<klv::rt::Byte>(lock);
    GLL.AccountFrom = "1010";
    GLL.ModifyDate = klv::rt::today() - 30;
    GLL.Orientation = "L";
    EXPECT_EQ(GLLIMITS.add(), 0);
    return GLL.LimitID;
  }
  void list_row(klv::rt::ULong id, const char* kind, const char* text, klv::rt::Long number) {
    LIMLIST.clear();
    LL.LimitFile = "GLLimits";
    LL.LimitID = static_cast<klv::rt::Long>(id);
    LL.LimitType = kind;
    LL.StringValue = text;
    LL.NumericValue = number;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
  static GLLIMITS_Record read(klv::rt::ULong id) {
    GLLIMITS.clear();
    GLL.LimitID = id;
    EXPECT_EQ(GLLIMITS.get(GLLIMITS.KeyLimitID), 0);
    return GLL;
  }
  static std::vector<std::string> rows_of(klv::rt::Long id) {
    std::vector<std::string> out;
    LIMLIST.clear();
    if (LIMLIST.set() == 0)
      while (LIMLIST.next() == 0)
        if (LL.LimitID == id) out.push_back(LL.LimitType.clipped() + " " + LL.StringValue.clipped() + " " +
                                            std::to_string(LL.NumericValue));
    return out;
  }
};

TEST_F(RegisterFormats, DuplicateGivesAnUnlockedCopyOfTheUsersOwnWithTheListsAndTests) {
  klv::ui::ScriptDriver s;
  s.expect_window("Accounts Payable Check Register Listing").select_row("?BROWSE:1", 1).press("?Duplicate")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").row_count(), 2); })
      .press("?Close");
  klvap::BrowseAPCheckRegisterLimits();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  const auto copy = read(locked + 1);
  EXPECT_EQ(copy.ReportTitle.clipped(), std::string("Copy of ") + std::string(Title40).substr(0, 32));
  EXPECT_EQ(copy.UserID.clipped(), "TST");
  EXPECT_EQ(copy.Locked, 0);
  EXPECT_EQ(copy.ModifyDate, klv::rt::today());
  EXPECT_EQ(copy.Orientation.clipped(), "L");
  auto copied = rows_of(static_cast<klv::rt::Long>(copy.LimitID)), kept = rows_of(static_cast<klv::rt::Long>(locked));
  std::sort(copied.begin(), copied.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(copied, kept);
  EXPECT_EQ(rows_of(static_cast<klv::rt::Long>(locked)).size(), 2u);
}

TEST_F(RegisterFormats, AnotherUsersLockedFormatIsNeitherDeletedNorWritten) {
  klv::ui::ScriptDriver s;
  s.select_row("?BROWSE:1", 1)
      .press("?DELETE")
      .answer("&OK", "This report is locked and can only be modified or deleted by user ADM.")
      .press("?CHANGE")
      .expect_window("View Record")
      .press("?OK")
      .press("?Close");
  klvap::BrowseAPCheckRegisterLimits();
  s.verify_done();
  EXPECT_EQ(read(locked).ModifyDate, klv::rt::today() - 30);

  // Opened to change all the same: only OK, Cancel, Help and "Save and Print" are enabled,
  // and OK writes nothing.
  read(locked);
  GLOBALREQUEST = ChangeRecord;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, std::string("Changing an AP Check Register Report  (") + Title40 + ")");
     EXPECT_FALSE(w.control("?GLL:ReportTitle").enabled());
     EXPECT_FALSE(w.control("?LoadDefaults").enabled());
     EXPECT_TRUE(w.control("?SavePrint").enabled());
   }).press("?OK");
  klvap::UpdateAPCheckRegisterLimits();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(read(locked).ModifyDate, klv::rt::today() - 30);

  // The owner changes it; OK stamps the date.
  USERID = "ADM";
  GLOBALREQUEST = ChangeRecord;
  read(locked);
  GLOBALREQUEST = ChangeRecord;
  s.tick("?GLL:SelectedChecks").type("?GLL:CheckFrom", "100").press("?OK");
  klvap::UpdateAPCheckRegisterLimits();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(read(locked).ModifyDate, klv::rt::today());
  EXPECT_EQ(read(locked).CheckFrom.clipped(), "100");
}

TEST_F(RegisterFormats, FavouritesPerUserAndTheFavouritesOneFormatList) {
  MEMLIMIT.clear();
  ML.LimitID = locked;
  ML.UserID = "CLK";
  ML.LimitFile = "GLLimits";
  ASSERT_EQ(MEMLIMIT.add(), 0);
  klv::ui::ScriptDriver s;
  s.select_row("?BROWSE:1", 1)
      .press("?Favorite")
      .answer("&OK", "This report has now been added to your Favorite Report list")
      .press("?Favorite")
      .answer("&OK", "This report has already been added to your Favorite Report list.")
      .press("?Close");
  klvap::BrowseAPCheckRegisterLimits();
  s.verify_done();
  int mine = 0;
  MEMLIMIT.clear();
  MEMLIMIT.set();
  while (MEMLIMIT.next() == 0)
    if (ML.UserID.clipped() == "TST") {
      ++mine;
      EXPECT_EQ(ML.ReportName.clipped(), "A/P Check Register");
      EXPECT_EQ(ML.ReportTitle.clipped(), Title40);
      EXPECT_EQ(ML.LimitID, locked);
    }
  EXPECT_EQ(mine, 1);

  // From the favourite: that one format, nothing to add or delete.
  format("Second", "TST", 0);
  GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(locked);
  s.then([](Window& w) {
     EXPECT_EQ(w.control("?BROWSE:1").row_count(), 1);
     EXPECT_TRUE(w.control("?INSERT").hidden);
     EXPECT_TRUE(w.control("?DELETE").hidden);
     EXPECT_TRUE(w.control("?Favorite").hidden);
   }).press("?Close");
  klvap::BrowseAPCheckRegisterLimits();
  s.verify_done();
  EXPECT_EQ(GLOBALREPORTLIMIT, 0);
  // A favourite whose format is gone: an empty list that cannot print.
  GLOBALREPORTLIMIT = 999;
  s.press("?Print").answer("&OK", "Press the Insert button to create a report format.").press("?Close");
  klvap::BrowseAPCheckRegisterLimits();
  s.verify_done();
}

TEST_F(RegisterFormats, PrintMenuPrintsOnceWithoutPreview) {
  klv::ui::ScriptDriver s;
  s.select_row("?BROWSE:1", 1)
      .click("?Print", klv::ui::Key::MouseRight)
      .menu("Print Report Directly to Default Printer")
      .expect_window("Accounts Payable Check Register Listing")
      .then([](Window&) { EXPECT_EQ(GLO::PrintPreview, 1); })
      .press("?Close");
  klvap::BrowseAPCheckRegisterLimits();
  s.verify_done();
  // Printed without the previewer: no previewer window was opened.
  std::string transcript;
  for (const auto& line : s.transcript()) transcript += line + "\n";
  EXPECT_EQ(transcript.find("open \"Accounts Payable Check Register\""), std::string::npos) << transcript;
  ASSERT_EQ(printer->jobs().size(), 1u);
}

TEST_F(RegisterFormats, NewFormatSavedAndPrintedThenDefaultsLoaded) {
  GLOBALREQUEST = InsertRecord;
  GLLIMITS.clear();
  klv::ui::ScriptDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Adding an AP Check Register Report  (New)");
     EXPECT_EQ(w.control("?GLL:AccountFrom").shown(), "1010");
     EXPECT_EQ(w.control("?ColorBox").background, 14155735);
     EXPECT_TRUE(w.control("?GLL:CheckFrom").disabled);
     EXPECT_TRUE(w.control("?EditVendorList").hidden);
   })
      .type("?GLL:ReportTitle", "Year End")
      .choose("?GLL:SelectedRef", "Range")
      .then([](Window& w) { EXPECT_TRUE(w.control("?GLL:RefFrom").visible()); })
      .choose("?GLL:SelectedRef", "List")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?GLL:RefFrom").visible());
        EXPECT_TRUE(w.control("?EditVendorList").visible());
      })
      .tick("?GLL:SkipInactive")
      .press("?SavePrint")
      .press(klv::report::preview_equates::EXIT)
      .then([](Window& w) { EXPECT_EQ(w.title, "Changing an AP Check Register Report  (Year End)"); })
      .press("?LoadDefaults")
      .answer("&Yes", "Are you sure you want to replace the displayed|limits with default limits?")
      .press("?Cancel");
  klvap::UpdateAPCheckRegisterLimits();
  s.verify_done();
  // Written by "Save and Print", kept by Cancel.
  GLLIMITS.clear();
  GLL.Report = "AP Check Register";
  GLL.ReportTitle = "Year End";
  ASSERT_EQ(GLLIMITS.get(GLLIMITS.KeyReport), 0);
  EXPECT_EQ(GLL.SelectedRef, 2);
  EXPECT_EQ(GLL.SkipInactive, 1);
  EXPECT_EQ(GLL.UserID.clipped(), "TST");
  EXPECT_EQ(GLL.ModifyDate, 0);  // only OK stamps the date

  // Load Defaults and OK: the id and title stay, the limits go.
  const auto id = GLL.LimitID;
  GLOBALREQUEST = ChangeRecord;
  s.press("?LoadDefaults").answer("&Yes").press("?OK");
  klvap::UpdateAPCheckRegisterLimits();
  s.verify_done();
  const auto after = read(id);
  EXPECT_EQ(after.ReportTitle.clipped(), "Year End");
  EXPECT_EQ(after.SelectedRef, 0);
  EXPECT_EQ(after.SkipInactive, 0);
  EXPECT_EQ(after.Orientation.clipped(), "P");
  EXPECT_EQ(after.AccountFrom.clipped(), "1010");
}

TEST_F(RegisterFormats, ABlankOrientationShowsPortraitAndNoColourTheLightGreen) {
  const auto id = format("Old", "TST", 0);
  GLL.Orientation = "";
  GLL.BarColor = 0;
  ASSERT_EQ(GLLIMITS.put(), 0);
  read(id);
  GLOBALREQUEST = ChangeRecord;
  klv::ui::ScriptDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.control("?GLL:Orientation").shown(), "Portrait");
     EXPECT_EQ(w.control("?ColorBox").background, 14155735);
     EXPECT_TRUE(w.control("?GLL:ReportTitle").enabled());
   }).press("?OK");
  klvap::UpdateAPCheckRegisterLimits();
  s.verify_done();
  EXPECT_EQ(read(id).Orientation.clipped(), "P");
  EXPECT_EQ(read(id).BarColor, 14155735);
}

// The check dates take the format forms' keys: F2 opens the calendar, a date key edits the
// date, each calendar button fills its own date.
TEST_F(RegisterFormats, CheckDatesTakeF2TheDateKeysAndTheirCalendars) {
  const auto id = format("Dates", "TST", 0);
  read(id);
  GLOBALREQUEST = ChangeRecord;
  const klv::rt::Date day = klv::rt::date(3, 14, 2025);
  namespace Key = klv::ui::Key;
  klv::ui::ScriptDriver s;
  s.tick("?GLL:SelectedDates")
      .key("?GLL:DateFrom", Key::F2)
      .choose_date(day)
      .then([day](Window&) { EXPECT_EQ(GLL.DateFrom, day); })
      .key("?GLL:DateFrom", Key::Equals)  // a day later
      .then([day](Window&) { EXPECT_EQ(GLL.DateFrom, day + 1); })
      .press("?CalendarDateTo")
      .choose_date(day + 7)
      .then([day](Window& w) {
        EXPECT_EQ(GLL.DateTo, day + 7);
        EXPECT_EQ(GLL.DateFrom, day + 1);
        EXPECT_EQ(w.title, "Changing an AP Check Register Report  (Dates)");
      })
      .press("?OK");
  klvap::UpdateAPCheckRegisterLimits();
  s.verify_done();
  EXPECT_EQ(read(id).DateFrom, day + 1);
  EXPECT_EQ(read(id).DateTo, day + 7);
}

}  // namespace
