// The waiver's two forms: the date and amount form (cutoff, amount, disputed; inserts and
// deletes refused) and the waiver form (tracking dates, comments, printing this waiver).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "klvap/liens/UpdateAPLien.hpp"
#include "klvap/liens/UpdateLienDateAmount.hpp"
#include "liens_fixture.hpp"

namespace lientest {
namespace {

using klv::ui::Window;
namespace Key = klv::ui::Key;

TEST_F(LienTest, DateAndAmountFormSavesItsThreeFiguresAndRefusesInsertsAndDeletes) {
  const auto id = waiver({.amount = "500.00"});
  ASSERT_TRUE(read(id));
  {
    BoxDriver s;
    s.expect_window("Changing Date/Amounts")
        .then([](Window& w) {
          EXPECT_EQ(clip(w.control("?APLW:Amount").shown()), "500.00");
          EXPECT_EQ(w.control("?OK").tip, "Accept data and close the window");
          EXPECT_EQ(w.control("?Cancel").tip, "Cancel operation");
        })
        .type("?APLW:CutoffDate", "5/31/26")
        .type("?APLW:Amount", "450.00")
        .type("?APLW:Disputed", "50.00")
        .press("?OK");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateLienDateAmount();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  }
  ASSERT_TRUE(read(id));
  EXPECT_EQ(APLW.CutoffDate, klv::rt::date(5, 31, 2026));
  EXPECT_EQ(APLW.Amount.units(), 45000);
  EXPECT_EQ(APLW.Disputed.units(), 5000);

  // Cancel asks always (whatever the user's preference), and keeps the waiver.
  GLO::ConfirmCancel = 0;
  {
    BoxDriver s;
    s.expect_window("Changing Date/Amounts").type("?APLW:Amount", "1.00").press("?Cancel").answer("&Yes");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateLienDateAmount();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
  ASSERT_TRUE(read(id));
  EXPECT_EQ(APLW.Amount.units(), 45000);

  for (const auto& [request, text] : {std::pair{InsertRecord, "inserts are not allowed"}, {DeleteRecord, "deletions are not allowed"}}) {
    BoxDriver s;
    s.answer("&OK");
    GLOBALREQUEST = request;
    klvap::UpdateLienDateAmount();
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_NE(s.boxes[0].text.find(text), std::string::npos) << s.boxes[0].text;
    EXPECT_NE(GLOBALRESPONSE, RequestCompleted);
  }
  EXPECT_TRUE(read(id));
}

// The keys both waiver forms answer alike: F10 presses OK (saving a change), the right
// mouse button on an entry offers the edit menu, and a form opened to view only closes on
// OK or F10 without saving.
TEST_F(LienTest, BothWaiverFormsTakeF10TheEditMenuAndCloseAViewOnOK) {
  const struct {
    const char* name;
    void (*run)();
    const char* caption;
  } forms[] = {{"date and amount", &klvap::UpdateLienDateAmount, "Changing Date/Amounts"},
               {"waiver", &klvap::UpdateAPLien, "Changing a Lien Waiver"}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    const auto id = waiver({.amount = "500.00"});
    ASSERT_TRUE(read(id));
    {
      BoxDriver s;
      s.expect_window(f.caption)
          .type("?APLW:Amount", "425.00")
          .focus("?APLW:Amount")
          .then([](Window& w) {
            auto& amount = w.control("?APLW:Amount");  // all of it selected
            amount.sel_start = 1;
            amount.sel_end = static_cast<int>(amount.screen.size());
          })
          .click("?APLW:Amount", Key::MouseRight)
          .menu("&Copy")  // the edit menu is offered
          .key(Key::F10);
      GLOBALREQUEST = ChangeRecord;
      f.run();
      s.verify_done();
      EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    }
    ASSERT_TRUE(read(id));
    EXPECT_EQ(APLW.Amount.units(), 42500);
    for (const bool byKey : {false, true}) {
      BoxDriver s;
      s.expect_window("View Record").then([](Window& w) { EXPECT_TRUE(w.control("?APLW:Amount").read_only); });
      if (byKey) s.key(Key::F10);
      else s.press("?OK");
      GLOBALREQUEST = ViewRecord;
      f.run();
      s.verify_done();
      EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
      EXPECT_TRUE(s.boxes.empty());
    }
  }
}

TEST_F(LienTest, WaiverFormRecordsTrackingDatesAndShowsNamesOrNone) {
  const auto id = waiver({.job = "J100"});
  const auto bare = waiver({.vendor = 2, .check = "1002", .job = ""});
  ASSERT_TRUE(read(id));
  BoxDriver s;
  s.expect_window("Changing a Lien Waiver")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?VendorString").shown()), "(1) Ace Concrete");
        EXPECT_EQ(clip(w.control("?JobString").shown()), "(J100) Harbor School");
        EXPECT_FALSE(w.control("?Print").disabled);
      })
      .type("?APLW:DateSent", "6/3/26")
      .type("?APLW:Comments", "Mailed with the check")
      .press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPLien();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  ASSERT_TRUE(read(id));
  EXPECT_EQ(APLW.DateSent, klv::rt::date(6, 3, 2026));
  EXPECT_EQ(clip(APLW.Comments), "Mailed with the check");

  // A waiver without a job, opened to view: nothing can change or print.
  ASSERT_TRUE(read(bare));
  BoxDriver v;
  v.expect_window("View Record")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?JobString").shown()), "None");
        for (const char* e : {"?APLW:Amount", "?APLW:CutoffDate", "?APLW:DateSent", "?APLW:DateSigned"})
          EXPECT_TRUE(w.control(e).read_only) << e;
        for (const char* b : {"?Print", "?CalendarCutoff", "?CalendarSent", "?CalendarSigned"})
          EXPECT_TRUE(w.control(b).disabled) << b;
      })
      .press("?OK");
  GLOBALREQUEST = ViewRecord;
  GLOBALRESPONSE = 0;
  klvap::UpdateAPLien();
  v.verify_done();
  EXPECT_NE(GLOBALRESPONSE, RequestCompleted);
}

// Printing from the waiver form: this waiver alone, in its own run; built-in and
// user-designed types chosen together both print, the user-designed ones after the form's
// values are saved and with the user's queue rebuilt for this waiver.
TEST_F(LienTest, WaiverFormPrintsThisWaiverInEveryChosenType) {
  const auto other = waiver({.vendor = 2, .check = "1002", .run = 1});
  const auto id = waiver({.check = "1001", .run = 1});
  const std::string form = (root / "co" / "forms").string();
  std::filesystem::create_directories(form);
  { std::ofstream(form + "/uf.frm") << "form"; }
  settings(/*cp*/ 1, /*up*/ 2, /*cf*/ 3, /*uf*/ 3, "", "forms\\uf.frm");
  ToggleTag(TAGQUE, static_cast<klv::rt::Long>(other));  // the window's tags do not count
  ASSERT_TRUE(read(id));
  BoxDriver s;
  s.expect_window("Changing a Lien Waiver")
      .press("?Print")
      .answer("&OK", "Please select which Lien Waiver type(s) to print.")
      .tick("?ConditionalProgress")
      .tick("?UnconditionalFinal")
      .tick("?ConditionalFinal")
      .type("?APLW:Comments", "Printed twice")
      .press("?Print")
      // The conditional final form's file is not set: told, and the others still print.
      .answer("&OK", "FormMaker filename:  does not exist.")
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  GLO::PrintPreview = 0;
  klvap::UpdateAPLien();
  s.verify_done();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].procedure, "PrintAPLienRelease");
  EXPECT_EQ(calls[0].types, "CPCFUF");
  EXPECT_EQ(calls[0].selector, "1");  // the waiver's own run
  EXPECT_EQ(calls[0].tags, (std::vector<klv::rt::Long>{static_cast<klv::rt::Long>(id)}));
  EXPECT_EQ(calls[1].procedure, "PrintAPLienReleaseFM");
  EXPECT_EQ(calls[1].form_file, "uf.frm");
  EXPECT_EQ(calls[1].form_folder, "forms\\");
  EXPECT_EQ(queue_of("ADM"), (std::vector<klv::rt::ULong>{id}));
  EXPECT_EQ(GLO::PrintPreview, 1);
  // Saved before the user-designed form ran; Cancel afterwards does not undo it.
  ASSERT_TRUE(read(id));
  EXPECT_EQ(clip(APLW.Comments), "Printed twice");
  EXPECT_EQ(APLW.Print, 1);
}

// A built-in print reads the waiver again into the buffer; the form goes on with what it
// showed (typed and not yet saved), so OK afterwards writes the typed values over the row
// as it was, check number and all.
TEST_F(LienTest, WaiverFormKeepsItsValuesAcrossABuiltInPrint) {
  const auto id = waiver({.check = "1001", .run = 1});
  settings(/*cp*/ 1, /*up*/ 1, /*cf*/ 1, /*uf*/ 1);
  ASSERT_TRUE(read(id));
  BoxDriver s;
  s.expect_window("Changing a Lien Waiver")
      .type("?APLW:Comments", "Typed before the print")
      .tick("?ConditionalProgress")
      .press("?Print")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APLW:Comments").shown()), "Typed before the print"); })
      .press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPLien();
  s.verify_done();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].procedure, "PrintAPLienRelease");
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  ASSERT_TRUE(read(id));
  EXPECT_EQ(clip(APLW.Comments), "Typed before the print");
  EXPECT_EQ(clip(APLW.CheckNumber), "1001");
  EXPECT_EQ(APLW.VendorID, 1u);
}

}  // namespace
}  // namespace lientest
