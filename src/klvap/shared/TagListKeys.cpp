// The tag list's keys: Space and a left click on a row's first column press the window's
// tag button, and Space then moves the list down a row.
#include "klvap/shared/TagListKeys.hpp"

#include <string>

#include "platform/ui/event.hpp"

namespace klvap {

namespace Key = klv::ui::Key;
using klv::ui::Event;

TagKey TakeTagListKey(klv::ui::Window& w, const char* list, const char* tag, bool& spaceBar) {
  if (std::string(w.field()) != list) return TagKey::None;
  const Event e = w.event();
  if (e == Event::PreAlertKey && w.keycode() == Key::Space) {
    w.cycle();
    return TagKey::Cycled;
  }
  if (e != Event::AlertKey) return TagKey::None;
  if (w.keycode() == Key::Space) {
    spaceBar = true;
    w.post(Event::Accepted, tag);
    return TagKey::Pressed;
  }
  if (w.keycode() == Key::MouseLeft && w.mouse_column() == 1 && w.mouse_row() >= 1) {
    w.control(list).selected = w.mouse_row();
    w.post(Event::Accepted, tag);
    return TagKey::Pressed;
  }
  return TagKey::None;
}

void AfterTagToggle(klv::ui::Window& w, const char* list, bool& spaceBar) {
  if (!spaceBar) return;
  spaceBar = false;
  w.select(list);
  w.press_key(Key::Down);
}

}  // namespace klvap
