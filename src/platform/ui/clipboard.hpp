#pragma once
// The desktop's text clipboard and the mouse position, through the thread's driver.
// Without a driver (or with one that has no desktop) the clipboard reads empty and the
// mouse position is unknown.
#include <optional>
#include <string>

#include "platform/ui/driver.hpp"

namespace klv::ui {

std::string clipboard_text();
void set_clipboard_text(const std::string& text);
// Where the mouse is over `window`, in the window's units.
std::optional<WindowPoint> mouse_position(const Window& window);

} // namespace klv::ui
