// The designer window through the script driver: each kind of control placed, moved, sized
// and deleted; fonts; a field from the dictionary; a bad expression refused; the preview;
// unsaved changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/report/designer_runtime.hpp"
#include "platform/report/designer_window.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"

using namespace klv::report;
namespace eq = klv::report::designer_equates;
namespace peq = klv::report::preview_equates;
namespace Key = klv::ui::Key;
namespace rt = klv::rt;
using klv::ui::ScriptDriver;
using klv::ui::Window;

namespace {

struct Fixture {
  rt::Bindings::Scope scope;
  rt::Text<20> name;
  rt::Long amount = 0;
  std::string dictionary = DictionaryBuilder()
                               .processed_files("Test")
                               .primary("Vendors")
                               .field("NAME", "@s20")
                               .field("AMOUNT", "@n9.2")
                               .text();
  CRuntimeReport r;
  Fixture() {
    rt::Bindings::current().bind("NAME", name);
    rt::Bindings::current().bind("AMOUNT", amount);
    r.LEVELSTRING = &dictionary;
    r.REPORTTYPE = "PrintTestFM";  // the procedure: never shown
    r.REPORTCAPTION = "Test";
    r.REPORTNAME = "New report";
  }
  LayoutBand& detail() { return r.layout().bands[1]; }
};

}  // namespace

TEST(DesignerWindow, PlacesMovesSizesAndDeletesEachKind) {
  Fixture f;
  ScriptDriver script;
  script.then([](Window& w) {
          EXPECT_EQ(w.control(eq::TITLE_TEXT).text, "New report (Test)");
          EXPECT_EQ(rt::clip(w.control(eq::NAME).screen), "New report");
          EXPECT_EQ(w.control(eq::BAND_HEIGHT).screen.find("500") != std::string::npos, true);
          EXPECT_EQ(w.control(eq::PAPER).selected, 1);  // Letter
          EXPECT_EQ(w.control(eq::BANDS).selected, 1);
        })
      .select_row(eq::BANDS, 2)
      .press(eq::ADD_TEXT)
      .key(eq::CONTROLS, Key::Right)
      .key(eq::CONTROLS, Key::Ctrl + Key::Down)
      .key(eq::CONTROLS, Key::Shift + Key::Right)
      .key(eq::CONTROLS, Key::Shift + Key::Ctrl + Key::Down)
      .then([&](Window& w) {
        const auto& c = f.detail().controls.at(0);
        EXPECT_EQ(c.kind, LayoutControlKind::Text);
        EXPECT_EQ(c.x, 110);
        EXPECT_EQ(c.y, 100);
        EXPECT_EQ(c.width, 1010);
        EXPECT_EQ(c.height, 300);
        EXPECT_EQ(w.control(eq::X).screen.find("110") != std::string::npos, true);
        EXPECT_NE(w.control(eq::TITLE_TEXT).text.find("*"), std::string::npos);  // changed
      })
      .type(eq::TEXT, "Vendor")
      .type(eq::FONT_FACE, "Courier")
      .type(eq::FONT_SIZE, "14")
      .tick(eq::BOLD)
      .tick(eq::ITALIC)
      .type(eq::COLOUR, "255")
      .choose(eq::ALIGN, "Right")
      .then([&](Window&) {
        const auto& c = f.detail().controls.at(0);
        EXPECT_EQ(c.text, "Vendor");
        ASSERT_TRUE(c.font.has_value());
        EXPECT_EQ(c.font->face, "Courier");
        EXPECT_EQ(c.font->size, 14);
        EXPECT_TRUE(c.font->bold());
        EXPECT_TRUE(c.font->italic);
        EXPECT_EQ(c.font->color, 255);
        EXPECT_EQ(c.align, Justify::Right);
      })
      // A field from the dictionary's tree, with its picture; a total on it.
      .select_row(eq::FIELDS, 2)
      .press(eq::ADD_FIELD)
      .choose(eq::TOTAL, "Sum")
      .choose(eq::RESET, "Page")
      .type(eq::TEXT, "AMOUNT * ")
      .answer("&OK", "expected an operand at 9")
      .then([&](Window& w) {
        const auto& c = f.detail().controls.at(1);
        EXPECT_EQ(c.kind, LayoutControlKind::Field);
        EXPECT_EQ(c.text, "AMOUNT");  // the refused text did not replace it
        EXPECT_EQ(c.picture, "@n9.2");
        EXPECT_EQ(c.total, TotalKind::Sum);
        EXPECT_EQ(c.reset, TotalReset::Page);
        EXPECT_EQ(rt::clip(w.control(eq::TEXT).screen), "AMOUNT");
      })
      .type(eq::TEXT, "AMOUNT * 2")
      .press(eq::ADD_LINE)
      .key(eq::CONTROLS, Key::Shift + Key::Ctrl + Key::Right)
      .press(eq::ADD_BOX)
      .type(eq::COLOUR, "-1")
      .then([&](Window& w) {
        ASSERT_EQ(f.detail().controls.size(), 4u);
        EXPECT_EQ(f.detail().controls[1].text, "AMOUNT * 2");
        EXPECT_EQ(f.detail().controls[2].kind, LayoutControlKind::Line);
        EXPECT_EQ(f.detail().controls[2].width, 2100);
        EXPECT_EQ(f.detail().controls[3].kind, LayoutControlKind::Box);
        EXPECT_EQ(f.detail().controls[3].color, COLOR_NONE);
        // The band is drawn by the engine into a picture, the selected control outlined.
        EXPECT_TRUE(std::filesystem::exists(w.control(eq::IMAGE).text));
      })
      .press(eq::DELETE)
      .select_row(eq::CONTROLS, 1)
      .press(eq::DELETE)
      .then([&](Window&) {
        ASSERT_EQ(f.detail().controls.size(), 2u);
        EXPECT_EQ(f.detail().controls[0].kind, LayoutControlKind::Field);
      })
      .press(eq::CLOSE)
      .answer("&No", "Save the changes to the layout?");
  f.r.EditPage();
  script.verify_done();
  EXPECT_EQ(f.r.RESPONSE, RUNTIME_CANCELLED);
}

TEST(DesignerWindow, PreviewShowsPlaceholdersByPicture) {
  Fixture f;
  ScriptDriver script;
  script.select_row(eq::BANDS, 2)
      .select_row(eq::FIELDS, 1)
      .press(eq::ADD_FIELD)
      .press(eq::PREVIEW)
      .expect_window("Preview: New report")
      .then([&](Window& w) { EXPECT_EQ(w.control(peq::PAGE_TEXT).text, "Page 1 of 1"); })
      .press(peq::EXIT)
      .press(eq::CLOSE)
      .answer("&No");
  f.r.EditPage();
  script.verify_done();
}

TEST(DesignerWindow, UnsavedChangesAreSavedOnCloseOrKept) {
  const auto dir = std::filesystem::temp_directory_path() / ("klvdesignwin" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "new.klf").string();
  {
    Fixture f;
    ScriptDriver script;
    script.select_row(eq::BANDS, 2)
        .press(eq::ADD_TEXT)
        .type(eq::NAME, "Designed")
        .type(eq::FILTER, "AMOUNT > 0")
        .close_window()
        .answer("&Cancel", "Save the changes")  // Cancel keeps the window open
        .press(eq::CLOSE)
        .answer("&Yes")
        .choose_file(file);
    f.r.EditPage();
    script.verify_done();
    EXPECT_EQ(f.r.RESPONSE, RUNTIME_COMPLETED);
    EXPECT_EQ(f.r.FILENAME, file);
  }
  const Layout saved = load_layout(file);
  EXPECT_EQ(saved.name, "Designed");
  EXPECT_EQ(saved.type, "PrintTestFM");
  EXPECT_EQ(saved.filter, "AMOUNT > 0");
  ASSERT_EQ(saved.bands.size(), 3u);
  ASSERT_EQ(saved.bands[1].controls.size(), 1u);
  EXPECT_EQ(saved.bands[1].controls[0].text, "Text");
  std::filesystem::remove_all(dir);
}

TEST(DesignerWindow, AClickOnTheBandChoosesTheControlUnderTheMouse) {
  Fixture f;
  ScriptDriver script;
  // The band is drawn across the picture's width: 7500 thousandths over 286 units, from
  // (134, 32). A second text moved to x 3000; a click near the left edge finds the first.
  script.select_row(eq::BANDS, 2)
      .press(eq::ADD_TEXT)
      .press(eq::ADD_TEXT)
      .type(eq::X, "3000")
      .then([&](Window& w) { EXPECT_EQ(w.control(eq::CONTROLS).selected, 2); })
      .then([&](Window&) { script.mouse = klv::ui::WindowPoint{150, 35}; })
      .click(eq::IMAGE)
      .then([&](Window& w) {
        EXPECT_EQ(w.control(eq::CONTROLS).selected, 1);
        EXPECT_EQ(rt::clip(w.control(eq::X).screen).find("100") != std::string::npos, true);
      })
      .then([&](Window&) { script.mouse = klv::ui::WindowPoint{134 + 3100 * 286 / 7500, 35}; })
      .click(eq::IMAGE)
      .then([&](Window& w) { EXPECT_EQ(w.control(eq::CONTROLS).selected, 2); })
      .press(eq::CLOSE)
      .answer("&No");
  f.r.EditPage();
  script.verify_done();
}
