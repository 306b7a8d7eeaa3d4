#pragma once
// The right-click menu of single-line entry fields: Copy, Cut and Paste on the field's
// text and selection, and items of the caller's own after them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace klv::ui {
class Window;
}

namespace klvap {

// Called by a window when the right mouse button reaches it, before the window's own
// handling. Answers -1 when nothing was done (no focused control, the mouse outside it,
// nothing to offer, the menu dismissed), 0 when an edit was carried out or the focused
// control is not an entry, spin or combo box (the click is swallowed), n >= 1 when the
// caller's n-th item was chosen. A result of 0 or more ends the window's handling of the
// event. Works on the thread's active window.
int EditPopupMenu(std::string_view extraItems = {});

// ---- what the desktop gives: the text clipboard and the mouse position ------------------
// A front end installs its own; by default the clipboard is the process's own text and
// the mouse position is not known (taken to be over the focused control).
struct MousePosition {
  int x = 0, y = 0;  // in the window's units, as the controls' x, y, width and height
};
struct DesktopServices {
  std::function<std::string()> clipboard_text;
  std::function<void(const std::string&)> set_clipboard_text;
  std::function<std::optional<MousePosition>(const klv::ui::Window&)> mouse_position;
};
void SetDesktopServices(DesktopServices services);
std::string ClipboardText();
void SetClipboardText(const std::string& text);

}  // namespace klvap
