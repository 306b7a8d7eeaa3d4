// The entry fields' right-click menu: Copy, Cut and Paste on the field's text and selection
// through the desktop's clipboard, the caller's own items after them, and the desktop
// services tests replace.
#include "klvap/frame/EditPopupMenu.hpp"

#include <mutex>

#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

namespace {

constexpr std::size_t kBuffer = 1024;

// Guards both g_services and g_clipboard.
std::mutex g_mutex;
DesktopServices g_services;
std::string g_clipboard;

// Answers a copy, so the callbacks run with the mutex released. A callback may then call back into
// the functions here without locking the mutex twice on one thread.
DesktopServices services() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_services;
}

// The first `n` characters of `text`, padded with blanks when it is shorter.
std::string before(const std::string& text, int n) {
  // The padding keeps later text at its position: the first 4 characters of "ab" are "ab" and two
  // blanks, so a paste at position 5 lands there.
  if (n <= 0) return {};
  std::string r = text.substr(0, static_cast<std::size_t>(n));
  r.resize(static_cast<std::size_t>(n), ' ');
  return r;
}

// `text` from position `from` (counted from 1) on.
std::string from_position(const std::string& text, int from) {
  if (from < 1) from = 1;
  const auto at = static_cast<std::size_t>(from - 1);
  return at < text.size() ? text.substr(at) : std::string();
}

}  // namespace

void SetDesktopServices(DesktopServices s) {
  std::lock_guard<std::mutex> g(g_mutex);
  g_services = std::move(s);
}

std::string ClipboardText() {
  DesktopServices s = services();
  if (s.clipboard_text) return s.clipboard_text();
  std::lock_guard<std::mutex> g(g_mutex);
  return g_clipboard;
}

void SetClipboardText(const std::string& text) {
  DesktopServices s = services();
  if (s.set_clipboard_text) return s.set_clipboard_text(text);
  std::lock_guard<std::mutex> g(g_mutex);
  g_clipboard = text;
}

int EditPopupMenu(std::string_view extraItems) {
  using klv::ui::ControlKind;
  klv::ui::Window* w = klv::ui::active_window();
  klv::ui::Control* c = w ? w->focus() : nullptr;
  if (!c) return -1;
  switch (c->kind()) {
    case ControlKind::Entry:
    case ControlKind::Spin:
    case ControlKind::Combo:
    case ControlKind::DropCombo: break;
    default: return 0;
  }
  const DesktopServices s = services();
  int menu_x = -1, menu_y = -1;
  // Without a known mouse position the hit test is skipped and popup gets -1, -1. With one, a
  // click on the control's edge still counts as inside.
  if (s.mouse_position) {
    if (auto m = s.mouse_position(*w)) {
      if (m->x < c->x || m->x > c->x + c->width || m->y < c->y || m->y > c->y + c->height) return -1;
      menu_x = m->x;
      menu_y = m->y;
    }
  }

  std::string clip = klv::rt::clip(ClipboardText()).substr(0, kBuffer - 1);
  const int start = c->sel_start;
  const int end = c->sel_end;
  const std::string text = c->screen.substr(0, kBuffer);
  // Positions count from 1 and both ends are included; an end of 0 means nothing is selected. In
  // "Invoice", start 3 and end 5 select 3 characters, "voi".
  const bool selected = end > 0 && end >= start && start >= 1;
  const std::string selection =
      selected ? klv::rt::sub(text, start, end - start + 1) : std::string();
  // Changes only the local copy, so a paste suits an upper-case field while the clipboard keeps
  // its own case.
  if (c->text_case == klv::ui::TextCase::Upper) clip = klv::rt::upper(clip);

  std::string menu;
  // Copy, Cut and Paste stay in the menu in each variant, so the choice numbers 1 to 3 hold; '~'
  // marks those with nothing to act on. With no selection, no clipboard text and no extra items,
  // no menu is shown.
  if (selected)
    menu = clip.empty() ? "&Copy|Cu&t|~&Paste" : "&Copy|Cu&t|&Paste";
  else if (!clip.empty())
    menu = "~&Copy|~Cu&t|&Paste";
  else if (!extraItems.empty())
    menu = "~&Copy|~Cu&t|~&Paste";
  else
    return -1;
  // The separator takes no choice number: the caller's first item comes back as 4 and is answered
  // as 1.
  if (!extraItems.empty()) menu += "|-|" + std::string(extraItems);

  const int choice = klv::ui::popup(menu, menu_x, menu_y);
  switch (choice) {
    case 0: return -1;
    case 1: SetClipboardText(klv::rt::clip(selection)); return 0;
    case 2: {
      SetClipboardText(klv::rt::clip(selection));
      // Cutting 3 to 5 from "Invoice" joins "In" and "ce". The position then stays at 3, with an
      // end of 0 so that the next call sees no selection.
      const std::string now = before(text, start - 1) + from_position(text, end + 1);
      w->set_text(c->equate(), klv::rt::clip(now).substr(0, kBuffer));
      c->sel_start = start;
      c->sel_end = 0;
      return 0;
    }
    case 3: {
      // Paste replaces a selection or else inserts at the start position. With "XY" on the
      // clipboard and 3 to 5 of "Invoice" selected, the result is "InXYce" and the position moves
      // to 5, just after the pasted text.
      const std::string rest = from_position(text, selected ? end + 1 : start);
      const std::string now = before(text, start - 1) + clip + rest;
      w->set_text(c->equate(), klv::rt::clip(now).substr(0, kBuffer));
      c->sel_start = start + static_cast<int>(clip.size());
      c->sel_end = 0;
      return 0;
    }
    default: return choice - 3;
  }
}

}  // namespace klvap
