// The text clipboard and the mouse position through the thread's driver; empty and unknown
// without one.
#include "platform/ui/clipboard.hpp"

namespace klv::ui {

std::string clipboard_text() {
  Driver* d = installed_driver();
  return d ? d->clipboard_text() : std::string();
}

void set_clipboard_text(const std::string& text) {
  if (Driver* d = installed_driver()) d->set_clipboard_text(text);
}

std::optional<WindowPoint> mouse_position(const Window& window) {
  Driver* d = installed_driver();
  return d ? d->mouse_position(window) : std::nullopt;
}

} // namespace klv::ui
