// The one-choice window: its buttons, their first focus, the arrow keys that move round
// the enabled ones, a press that answers and Esc that answers blank.
#include "klvap/shared/ChoiceWindow.hpp"

#include <cstddef>

#include "klvap/shared/WindowNames.hpp"
#include "platform/abc/form.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// Turns the caller's setup into a window of buttons and hands the answer back through its take
// callback. Init adds the buttons, opens the window and sets the focus; a button press or Esc then
// gives the answer first, sets Response and posts the close. The setup is held by reference, so it
// must outlive the run.
struct ChoiceWindow : klv::abc::WindowManager {
  const ChoiceWindowSetup& setup;
  klv::ui::Window w;

  explicit ChoiceWindow(const ChoiceWindowSetup& s) : setup(s), w(s.title) {}

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    ProcedureName = setup.procedure;
    w.help = setup.help;
    const int width = setup.button_width;
    int y = 8;
    for (const ChoiceButton& b : setup.buttons) {
      auto& c = w.add(ControlKind::Button, b.equate, b.text);
      if (width > 0) c.place(8, y, width, 16);
      c.disabled = !b.enabled;
      c.alert(Key::Up).alert(Key::Down).alert(Key::Esc);
      y += 20;
    }
    if (width > 0) {
      w.place.width = width + 16;
      // Buttons are 16 high and start 20 apart, so three of them leave y at 68 and the window 72
      // high, with 8 free below the last one.
      w.place.height = y + 4;
    }
    Open();
    const std::string first = setup.buttons.empty() ? std::string() : setup.buttons.front().equate;
    const klv::ui::Control* wanted = setup.focus.empty() ? nullptr : w.find(setup.focus);
    if (wanted != nullptr && wanted->enabled())
      w.select(setup.focus);
    else if (!first.empty())
      w.select(first);
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    for (const ChoiceButton& b : setup.buttons)
      if (f == b.equate) {
        if (setup.take) setup.take(b.value);
        Response = RequestCompleted;
        w.post(Event::CloseWindow);
        return Level::Notify;
      }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const int key = w.keycode();
      if (key == Key::Esc) {
        if (setup.take) setup.take("");
        Response = RequestCancelled;
        w.post(Event::CloseWindow);
        return Level::Notify;
      }
      if (key == Key::Up || key == Key::Down) {
        const std::string f(w.field());
        const std::size_t n = setup.buttons.size();
        // A field that matches no button counts as the first one.
        std::size_t at = 0;
        for (std::size_t i = 0; i < n; ++i)
          if (f == setup.buttons[i].equate) at = i;
        // Stops short of n steps, so the search never comes back to its starting button; when no
        // other button is enabled, the focus stays and the key is still taken.
        for (std::size_t step = 1; step < n; ++step) {
          // Adding n before subtracting keeps the unsigned index from going below zero: with 3
          // buttons, Up from 0 gives (0 + 3 - 1) % 3 = 2.
          const std::size_t next = key == Key::Up ? (at + n - step) % n : (at + step) % n;
          if (w.control(setup.buttons[next].equate).enabled()) {
            w.select(setup.buttons[next].equate);
            break;
          }
        }
        return Level::Notify;
      }
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

void AskChoice(const ChoiceWindowSetup& setup) {
  ChoiceWindow win(setup);
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
