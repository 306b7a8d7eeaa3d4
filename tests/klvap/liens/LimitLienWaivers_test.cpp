// The lien waiver window: the two run tabs with their tags, opening on one waiver, the
// eight tracking views with their colours, and the print hand-over to the print runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "klvap/liens/LimitLienWaivers.hpp"
#include "liens_fixture.hpp"

namespace lientest {
namespace {

using klv::ui::Window;
namespace Key = klv::ui::Key;

std::vector<std::string> column(Window& w, const char* list, int col) {
  std::vector<std::string> out;
  auto& l = w.control(list);
  for (long r = 1; r <= l.row_count(); ++r) out.push_back(clip(klv::rt::left(l.cell(r, col))));
  return out;
}

class LienWindowTest : public LienTest {
 protected:
  void SetUp() override {
    LienTest::SetUp();
    a = waiver({.vendor = 1, .check = "1001", .job = "J100", .amount = "500.00", .run = 1});
    b = waiver({.vendor = 2, .check = "1002", .job = "J999", .amount = "250.00", .run = 1, .disputed = "25.00"});
    c = waiver({.vendor = 1, .check = "0900", .job = "J100", .amount = "75.00", .run = 0});
  }
  void open(BoxDriver& s) {
    GLOBALREQUEST = 0;
    klvap::LimitLienWaivers();
    s.verify_done();
  }
  klv::rt::ULong a = 0, b = 0, c = 0;
};

TEST_F(LienWindowTest, TheRunTabsListTheirWaiversAndTagsStayAcrossTabs) {
  BoxDriver s;
  s.expect_window("Print Lien Waiver Forms")
      .then([](Window& w) {
        EXPECT_EQ(DECIMALVARIABLE.to_string(), "1");
        // The window opens in the waiver list, not on the tabs.
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?BROWSE:1");
        EXPECT_EQ(column(w, "?BROWSE:1", 2), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(column(w, "?BROWSE:1", 3), (std::vector<std::string>{"Ace Concrete", "Bay Drywall"}));
        EXPECT_EQ(column(w, "?BROWSE:1", 4), (std::vector<std::string>{"J100  Harbor School", "J999  Job Not Found"}));
        EXPECT_EQ(column(w, "?BROWSE:1", 8), (std::vector<std::string>{"", "25.00"}));
        EXPECT_EQ(clip(w.control("?RecordCount1").shown()), "2 Records");
        EXPECT_EQ(w.control("?BROWSE:1").cell_icon(1, 1), "~Checkoff.ico");
      })
      .click("?BROWSE:1", Key::MouseLeft, 2, 2)  // highlights the row
      .press("?Tag")
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?BROWSE:1").cell_icon(2, 1), "~Checkon.ico");
        EXPECT_EQ(TAGQUE.records(), 1);
      })
      .choose("?RunSheet", 2)
      .then([](Window& w) {
        EXPECT_EQ(column(w, "?BROWSE:1", 2), (std::vector<std::string>{"1"}));
        EXPECT_EQ(w.control("?TagAll").text, "Tag &All");  // it read "tag All"
        EXPECT_EQ(w.control("?UntagAll").text, "&Untag All");
      })
      .press("?TagAll")
      .then([&](Window&) {
        std::vector<klv::rt::Long> tags;
        for (const TagRow& t : TAGQUE) tags.push_back(t.TAGID);
        // "tag All" tags the tab's waivers afresh.
        EXPECT_EQ(tags, (std::vector<klv::rt::Long>{static_cast<klv::rt::Long>(c)}));
      })
      .choose("?RunSheet", 1)
      .click("?BROWSE:1", Key::MouseLeft, 1, 1)  // the tag column
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?BROWSE:1").cell_icon(1, 1), "~Checkon.ico");
        EXPECT_EQ(TAGQUE.records(), 2);
      })
      .press("?UntagAll")
      .then([](Window&) { EXPECT_EQ(TAGQUE.records(), 0); })
      .close_down();
  open(s);
  EXPECT_EQ(DECIMALVARIABLE.to_string(), "0");  // closed by the application's close-down
}

TEST_F(LienWindowTest, OpenedOnOneWaiverOfAnEarlierRunShowsItAloneTagged) {
  GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(c);
  TAGQUE.free();
  ToggleTag(TAGQUE, static_cast<klv::rt::Long>(a));  // an earlier use's tags go
  BoxDriver s;
  s.expect_window("Print Lien Waiver Forms")
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?RunSheet").selected, 2);
        EXPECT_EQ(column(w, "?BROWSE:1", 2), (std::vector<std::string>{"1"}));
        EXPECT_EQ(column(w, "?BROWSE:1", 5), (std::vector<std::string>{"75.00"}));
        EXPECT_EQ(w.control("?BROWSE:1").cell_icon(1, 1), "~Checkon.ico");
        ASSERT_EQ(TAGQUE.records(), 1);
        EXPECT_EQ(TAGQUE.at(1).TAGID, static_cast<klv::rt::Long>(c));
      })
      .press("?Close");
  open(s);
}

TEST_F(LienWindowTest, TheThreeShowBoxesChooseOneOfEightTrackingViews) {
  // a: not sent; b: sent, not back; c: signed and back; d: signed but never marked sent.
  ASSERT_TRUE(read(b));
  APLW.DateSent = klv::rt::date(6, 2, 2026);
  ASSERT_EQ(APLIEN.put(), 0);
  ASSERT_TRUE(read(c));
  APLW.DateSent = klv::rt::date(5, 2, 2026);
  APLW.DateSigned = klv::rt::date(5, 20, 2026);
  ASSERT_EQ(APLIEN.put(), 0);
  waiver({.vendor = 2, .check = "0901", .amount = "40.00", .signed_on = klv::rt::date(5, 25, 2026), .run = 0});
  struct Case {
    bool not_sent, sent, received;
    std::vector<std::string> amounts;  // the rows, in the view's order
  };
  const Case cases[] = {
      {true, true, true, {"500.00", "250.00", "75.00", "40.00"}},  // by signed date, then sent date
      {true, false, false, {"500.00"}},
      {true, false, true, {"500.00", "75.00", "40.00"}},
      {false, false, false, {}},
      {false, true, true, {"250.00", "75.00", "40.00"}},
      {false, true, false, {"250.00"}},
      {false, false, true, {"75.00", "40.00"}},
      {true, true, false, {"500.00", "250.00"}},  // by vendor: what has not come back
  };
  for (const Case& k : cases) {
    BoxDriver s;
    s.expect_window("Print Lien Waiver Forms")
        .choose("?OuterSheet", 2)
        .tick("?ShowNotSent", k.not_sent)
        .tick("?ShowSent", k.sent)
        .tick("?ShowReceived", k.received)
        .then([&](Window& w) {
          const std::string which = std::to_string(k.not_sent) + std::to_string(k.sent) + std::to_string(k.received);
          EXPECT_EQ(column(w, "?BROWSE:2", 7), k.amounts) << which;
          auto& l = w.control("?BROWSE:2");
          for (long r = 1; r <= l.row_count(); ++r) {
            const std::string status = clip(l.cell(r, 5));
            const klv::rt::Long fg = l.cell_colour(r, 1, 0), selected = l.cell_colour(r, 1, 2);
            if (status == "Waiver sent") {
              EXPECT_EQ(fg, 0x0000FF) << which;  // red
              EXPECT_EQ(selected, 0xE1E4FF) << which;
            } else if (status == "Signed waiver received") {
              EXPECT_EQ(fg, 0x008000) << which;  // green
              EXPECT_EQ(selected, 0x00FF00) << which;
            } else {
              EXPECT_EQ(status, "Not yet sent") << which;
              EXPECT_EQ(fg, -1) << which;
            }
          }
        })
        .press("?Close");
    open(s);
  }
}

TEST_F(LienWindowTest, PrintRefusesWithoutWaiversOrTypes) {
  BoxDriver s;
  s.expect_window("Print Lien Waiver Forms")
      .choose("?RunSheet", 2)
      .press("?PrintLiens")
      .answer("&OK", "Please select which Lien Waiver type(s) to print.")  // the highlighted row was tagged
      .then([&](Window&) { EXPECT_EQ(TAGQUE.records(), 1); })
      .press("?Close");
  open(s);
  EXPECT_TRUE(calls.empty());

  // No waiver listed and none tagged.
  GLOBALREPORTLIMIT = 99999;
  BoxDriver e;
  e.expect_window("Print Lien Waiver Forms")
      .tick("?ConditionalProgress")
      .press("?PrintLiens")
      .answer("&OK", "Please tag at least one payment for Lien Waiver printing.")
      .press("?Close");
  open(e);
  EXPECT_TRUE(calls.empty());
}

// One set of waivers for both kinds of form: the tagged waivers of the tab shown. The
// built-in run prints every type on its forms (style 1 or 2) once; each type on the
// user-designed form runs it with the user's queue rebuilt.
TEST_F(LienWindowTest, PrintHandsTheTaggedWaiversOfTheTabToTheBuiltInAndUserDesignedForms) {
  std::filesystem::create_directories(root / "co" / "forms");
  { std::ofstream(root / "co" / "forms" / "uf.frm") << "form"; }
  settings(/*cp*/ 1, /*up*/ 1, /*cf*/ 1, /*uf*/ 3, "", "forms/uf.frm");
  BoxDriver s;
  s.expect_window("Print Lien Waiver Forms")
      .choose("?RunSheet", 2)
      .press("?TagAll")  // c, of an earlier run
      .choose("?RunSheet", 1)
      .click("?BROWSE:1", Key::MouseLeft, 1, 2)
      .press("?Tag")  // a
      .tick("?ConditionalProgress")
      .tick("?UnconditionalFinal")
      .tick("?Notary")
      .click("?PrintLiens", Key::MouseRight)
      .menu("Print Report Directly to Default Printer")
      .press("?Close");
  GLO::PrintPreview = 1;
  open(s);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].procedure, "PrintAPLienRelease");
  EXPECT_EQ(calls[0].types, "CPUF");
  EXPECT_EQ(calls[0].selector, "1");
  EXPECT_EQ(calls[0].notary, 1);
  EXPECT_EQ(calls[1].procedure, "PrintAPLienReleaseFM");
  EXPECT_EQ(calls[1].form_file, "uf.frm");
  EXPECT_EQ(calls[1].form_folder, "forms/");
  EXPECT_EQ(queue_of("ADM"), (std::vector<klv::rt::ULong>{a}));  // not c, of the other tab
  EXPECT_EQ(GLO::PrintPreview, 1);  // on again after the print straight to the printer
}

}  // namespace
}  // namespace lientest
