// The PDF options window: the file's name shown and whether it opens once made asked.
#include "siblings/klvmisc/PDFOPTIONS.hpp"

#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"

namespace klvmisc {

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

// A small modal window shows the file's name and a check box bound to Open; PDFOPTIONS runs it and
// turns the outcome into 1 or 0.
struct OptionsWindow : klv::abc::WindowManager {
  explicit OptionsWindow(std::string n) : name(std::move(n)) {}
  std::string name;
  klv::ui::Window w{"PDF Options"};
  klv::rt::Byte Open = 0;
  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    w.add(ControlKind::Prompt, "?Name:Prompt", "PDF File:");
    w.add(ControlKind::String, "?Name", name);
    w.add(ControlKind::Check, "?Open", "&Open the PDF when it is created").bind(klv::rt::ref(Open));
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    // Qualified because the member Open, the check box's value, hides the base class's method of
    // that name.
    WindowManager::Open();
    return Level::Benign;
  }
  Level TakeAccepted() override {
    if (w.field() == "?OK") {
      // Brings the check box's state into Open before the window closes and PDFOPTIONS reads it.
      w.update();
      Response = klv::ui::RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

klv::rt::Byte PDFOPTIONS(const std::string& fileName) {
  OptionsWindow win(klv::rt::clip(fileName));
  // A ticked box counts only together with OK.
  return win.Run() == klv::ui::RequestCompleted && win.Open ? 1 : 0;
}

}  // namespace klvmisc
