// The entry fields' right-click menu through the script driver: Copy, Cut and Paste on the
// field's selection, paste into an upper-case field, the caller's own items, and nothing
// offered for other controls or clicks outside.
#include "klvap/frame/EditPopupMenu.hpp"

#include <gtest/gtest.h>

#include "frame_fixture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace {
using frame_test::BoxDriver;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Window;
namespace Key = klv::ui::Key;

// A window whose right mouse clicks go to the edit menu, as the library's windows do.
struct EditWindow {
  // The bound variables are declared before the window, so they outlive it: members are destroyed
  // in reverse order.
  klv::rt::Text<30> Name;
  klv::rt::Text<10> Code;
  Window w{"Edit"};
  // One result for each right click that reaches the loop, in click order.
  std::vector<int> results;
  // The caller's own menu items, separated by "|"; when empty, the menu has just Copy, Cut and
  // Paste.
  std::string extra;
  EditWindow() {
    // With this place the field spans 10 to 110 across and 10 to 22 down, which the mouse
    // positions of the last test rely on.
    w.add(ControlKind::Entry, "?Name").bind(klv::rt::ref(Name)).pict("@s30").place(10, 10, 100, 12);
    w.add(ControlKind::Entry, "?Code").bind(klv::rt::ref(Code)).pict("@s10").place(10, 30, 40, 12).set_case(
        klv::ui::TextCase::Upper);
    w.add(ControlKind::List, "?List").place(10, 50, 100, 60);
    w.add(ControlKind::Button, "?Close", "Close");
    // The alert turns a right click into an AlertKey event; without it the loop would have nothing
    // to pass to the menu.
    w.alert(Key::MouseRight);
  }
  void run() {
    while (w.accept()) {
      if (w.event() == Event::AlertKey && w.keycode() == Key::MouseRight) results.push_back(klvap::EditPopupMenu(extra));
    }
  }
};

// Selects characters first..last (last 0: none, the caret at first).
std::function<void(Window&)> selection(const char* equate, int first, int last) {
  // Positions count from 1 and include both ends: 6 to 11 in "Acme Supply Co" is "Supply". The
  // lambda copies the equate pointer, not its text, so the text must live until the script has
  // run; string literals do.
  return [=](Window& w) {
    w.control(equate).sel_start = first;
    w.control(equate).sel_end = last;
  };
}

// The desktop services are shared by the whole process. Setting an empty set at both ends keeps
// one test's callbacks, which may capture its locals, from being used by the next.
struct ClipboardReset {
  ClipboardReset() { klvap::SetDesktopServices({}); }
  ~ClipboardReset() { klvap::SetDesktopServices({}); }
};

TEST(EditPopupMenu, CopyCutAndPasteOnTheFieldsSelection) {
  ClipboardReset reset;
  // Emptied so that the first menu must show Paste disabled, whatever ran before.
  klvap::SetClipboardText("");
  EditWindow e;
  e.Name = "Acme Supply Co";
  BoxDriver script;
  script.focus("?Name")
      .then(selection("?Name", 6, 11))
      .click("?Name", Key::MouseRight)
      .menu("&Copy")
      .then([](Window& w) { EXPECT_EQ(w.control("?Name").shown(), "Acme Supply Co"); })
      .then(selection("?Name", 1, 5))  // "Acme "
      .click("?Name", Key::MouseRight)
      .menu("Cu&t")
      .then([&](Window& w) {
        // Cutting characters 1 to 5 takes the blank along, so the field starts with "Supply" and
        // the caret goes to where the cut began. The clipboard text compares equal to "Acme"
        // without that blank.
        EXPECT_EQ(w.control("?Name").shown(), "Supply Co");
        EXPECT_EQ(w.control("?Name").sel_start, 1);
        EXPECT_EQ(klvap::ClipboardText(), "Acme");
      })
      .then(selection("?Name", 7, 0))  // the caret after "Supply"
      .click("?Name", Key::MouseRight)
      .menu("&Paste")
      .then([&](Window& w) {
        // The trailing blank is not pasted: "Supply" + "Acme" + " Co". The caret moves from 7 past
        // the four pasted characters to 11.
        EXPECT_EQ(w.control("?Name").shown(), "SupplyAcme Co");
        EXPECT_EQ(w.control("?Name").sel_start, 11);
      })
      .then(selection("?Name", 1, 6))  // replaces "Supply"
      .click("?Name", Key::MouseRight)
      .menu("&Paste")
      .close_window();
  e.run();
  script.verify_done();
  // Copy, Cut and Paste are carried out by the menu itself and give 0, so the caller has nothing
  // left to do.
  EXPECT_EQ(e.results, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(klv::rt::clip(e.Name.view()), "AcmeAcme Co");  // the variable follows the field
  // An assertion, because the lines below index into the menus.
  ASSERT_EQ(script.menus.size(), 4u);
  EXPECT_EQ(script.menus[0].text, "&Copy|Cu&t|~&Paste");  // the clipboard was empty
  // "~" marks a disabled item. Here there was just a caret, so Copy and Cut are off, while the
  // earlier cut has filled the clipboard.
  EXPECT_EQ(script.menus[2].text, "~&Copy|~Cu&t|&Paste");
  EXPECT_EQ(script.menus[3].text, "&Copy|Cu&t|&Paste");
}

TEST(EditPopupMenu, PasteIntoAnUpperCaseFieldAndCallersItems) {
  ClipboardReset reset;
  // The trailing blanks must not reach the field: "AB" with the caret at 2 becomes "AXYZB", the
  // letters raised by the field's upper case.
  klvap::SetClipboardText("xyz   ");
  EditWindow e;
  e.extra = "&Look Up|Clear";
  e.Code = "AB";
  BoxDriver script;
  script.focus("?Code")
      .then(selection("?Code", 2, 0))
      .click("?Code", Key::MouseRight)
      .menu("&Paste")
      .then([](Window& w) { EXPECT_EQ(w.control("?Code").shown(), "AXYZB"); })
      .click("?Code", Key::MouseRight)
      .menu("Clear")
      .click("?Code", Key::MouseRight)
      .menu(0)  // dismissed
      .close_window();
  e.run();
  script.verify_done();
  // The caller's items are numbered from 1 after the library's own, so Clear, the second, gives 2.
  // Dismissing the menu gives -1.
  EXPECT_EQ(e.results, (std::vector<int>{0, 2, -1}));
  // The caller's items follow a "-" separator. After the paste nothing is selected, so Copy and
  // Cut are disabled.
  EXPECT_EQ(script.menus.at(1).text, "~&Copy|~Cu&t|&Paste|-|&Look Up|Clear");
}

TEST(EditPopupMenu, NothingToOfferOtherControlsAndClicksOutside) {
  ClipboardReset reset;
  klvap::SetClipboardText("");
  // Captured by reference below, so script steps can move the mouse between clicks.
  std::optional<klvap::MousePosition> mouse;
  klvap::DesktopServices desk;
  desk.mouse_position = [&](const Window&) { return mouse; };
  klvap::SetDesktopServices(desk);
  EditWindow e;
  e.Name = "Acme";
  BoxDriver script;
  script.focus("?Name")
      .then(selection("?Name", 2, 0))
      .click("?Name", Key::MouseRight)  // nothing selected, empty clipboard, no items: no menu
      .then([&](Window&) { mouse = klvap::MousePosition{110, 22}; })  // the exact bottom-right corner
      .then(selection("?Name", 1, 2))
      .click("?Name", Key::MouseRight)
      .menu("&Copy")
      .then([&](Window&) { mouse = klvap::MousePosition{111, 22}; })
      .click("?Name", Key::MouseRight)
      .focus("?List")
      .click("?List", Key::MouseRight)
      .close_window();
  e.run();
  script.verify_done();
  // In click order: -1 with nothing to offer, 0 for Copy at the corner, -1 one unit right of the
  // field's edge at 110, and 0 for the list, which is not an entry field.
  EXPECT_EQ(e.results, (std::vector<int>{-1, 0, -1, 0}));
  // Of the four clicks just the one at the corner opened a menu, and it opened at the mouse's own
  // x.
  EXPECT_EQ(script.menus.size(), 1u);
  EXPECT_EQ(script.menus[0].x, 110);
  EXPECT_EQ(klvap::ClipboardText(), "Ac");
}
}  // namespace
