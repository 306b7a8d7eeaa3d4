// Events and key codes by name: the window system's events, key names with their modifiers
// read and written, and names compared without regard to case.
#include "platform/ui/event.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace klv::ui {

// Converts event numbers and key codes to text and back. A key code is a base number in the low
// eight bits plus modifier bits: key_name writes the modifiers and leaves the rest to base_name,
// while key_code strips the modifier prefixes and leaves the rest to base_code. Both base
// functions search kNames first and then treat a few keys by hand. key_char and char_key translate
// between codes and typed characters instead of names. The only shared data is a constant table,
// so the calls need no order.
std::string event_name(Event e) {
  switch (e) {
    case Event::None: return "None";
    case Event::Accepted: return "Accepted";
    case Event::NewSelection: return "NewSelection";
    case Event::Selected: return "Selected";
    case Event::AlertKey: return "AlertKey";
    case Event::PreAlertKey: return "PreAlertKey";
    case Event::DroppedDown: return "DroppedDown";
    case Event::ClosedUp: return "ClosedUp";
    case Event::Drag: return "Drag";
    case Event::Drop: return "Drop";
    case Event::MouseDown: return "MouseDown";
    case Event::MouseUp: return "MouseUp";
    case Event::HeaderPressed: return "HeaderPressed";
    case Event::ScrollUp: return "ScrollUp";
    case Event::ScrollDown: return "ScrollDown";
    case Event::OpenWindow: return "OpenWindow";
    case Event::CloseWindow: return "CloseWindow";
    case Event::CloseDown: return "CloseDown";
    case Event::Timer: return "Timer";
    case Event::GainFocus: return "GainFocus";
    case Event::LoseFocus: return "LoseFocus";
    case Event::Moved: return "Moved";
    case Event::Maximized: return "Maximized";
    case Event::Restored: return "Restored";
    case Event::Iconized: return "Iconized";
    case Event::Resized: return "Resized";
  }
  // Reached by any number without a case above, not just user events: 1450 gives "User 1450", and
  // 0x20A in the window range gives "User 522".
  return "User " + std::to_string(event_number(e));
}

namespace {

// The array size must equal the number of rows. A spare row would hold a null name, and base_code
// would build a string_view from that null pointer.
constexpr std::array<std::pair<int, const char*>, 46> kNames{{
    {Key::MouseLeft, "MouseLeft"}, {Key::MouseRight, "MouseRight"}, {Key::MouseCenter, "MouseCenter"},
    {Key::MouseLeft2, "MouseLeft2"}, {Key::MouseRightUp, "MouseRightUp"}, {Key::BackSpace, "BackSpace"},
    {Key::Tab, "Tab"}, {Key::Enter, "Enter"}, {Key::Esc, "Esc"}, {Key::Space, "Space"},
    {Key::PgUp, "PgUp"}, {Key::PgDn, "PgDn"}, {Key::End, "End"}, {Key::Home, "Home"},
    {Key::Left, "Left"}, {Key::Up, "Up"}, {Key::Right, "Right"}, {Key::Down, "Down"},
    {Key::Insert, "Insert"}, {Key::Delete, "Delete"}, {Key::KeypadMultiply, "KeypadMultiply"},
    {Key::KeypadPlus, "KeypadPlus"}, {Key::KeypadMinus, "KeypadMinus"}, {Key::KeypadPoint, "KeypadPoint"},
    {Key::KeypadDivide, "KeypadDivide"}, {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"},
    {Key::F4, "F4"}, {Key::F5, "F5"}, {Key::F6, "F6"}, {Key::F7, "F7"}, {Key::F8, "F8"},
    {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"}, {Key::F12, "F12"},
    {Key::Semicolon, "Semicolon"}, {Key::Equals, "Equals"}, {Key::Comma, "Comma"}, {Key::Minus, "Minus"},
    {Key::Period, "Period"}, {Key::Slash, "Slash"}, {Key::Grave, "Grave"},
    {Key::Apostrophe, "Apostrophe"}, {Key::LeftBracket, "LeftBracket"},
}};

bool iequal(std::string_view a, std::string_view b) {
  // Equal lengths are settled first, so one index stays in range for both strings in the loop.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Expects a code without modifiers. The last resort is the bare number, so 200 gives "Key200";
// base_code does not read that form back and answers 0 for it.
std::string base_name(int k) {
  for (const auto& [code, name] : kNames)
    if (code == k) return name;
  if (k == Key::RightBracket) return "RightBracket";
  if (k == Key::Backslash) return "Backslash";
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return std::string(1, static_cast<char>(k));
  if (k >= Key::Keypad0 && k <= Key::Keypad0 + 9) return "Keypad" + std::to_string(k - Key::Keypad0);
  return "Key" + std::to_string(k);
}

// Takes more spellings than base_name writes: Escape, Ins, Del and the characters ' and ` are read
// here, but the long names come out again.
int base_code(std::string_view name) {
  for (const auto& [code, n] : kNames)
    if (iequal(n, name)) return code;
  if (iequal(name, "RightBracket")) return Key::RightBracket;
  if (iequal(name, "Backslash")) return Key::Backslash;
  if (iequal(name, "Escape")) return Key::Esc;
  if (iequal(name, "Ins")) return Key::Insert;
  if (iequal(name, "Del")) return Key::Delete;
  if (name.size() == 1) {
    // Letter keys carry the codes of the capitals, so both "h" and "H" give 72.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    if (c == '\'') return Key::Apostrophe;
    if (c == '`') return Key::Grave;
  }
  // The length of 7 allows exactly one digit: "Keypad5" gives 96 + 5 = 101. Names such as
  // "KeypadPlus" were already found in the table.
  if (name.size() == 7 && iequal(name.substr(0, 6), "Keypad") && std::isdigit(static_cast<unsigned char>(name[6])))
    return Key::Keypad0 + (name[6] - '0');
  return 0;
}

} // namespace

char key_char(int code) {
  if (Key::has_ctrl(code) || Key::has_alt(code)) return 0;
  const int b = Key::base(code);
  const bool shift = Key::has_shift(code);
  // The base code is the capital's, so without Shift 65 becomes 65 - 65 + 97 = 97, 'a'.
  if (b >= 'A' && b <= 'Z') return static_cast<char>(shift ? b : b - 'A' + 'a');
  if (b >= '0' && b <= '9' && !shift) return static_cast<char>(b);
  // Unlike the main row, keypad digits give their digit with Shift too: 101 gives '0' + 101 - 96,
  // which is '5'.
  if (b >= Key::Keypad0 && b <= Key::Keypad0 + 9) return static_cast<char>('0' + b - Key::Keypad0);
  if (b == Key::Space) return ' ';
  if (b == Key::KeypadPoint || (b == Key::Period && !shift)) return '.';
  if (b == Key::KeypadMinus || (b == Key::Minus && !shift)) return '-';
  if (b == Key::Comma && !shift) return ',';
  if (b == Key::Slash && !shift) return '/';
  return 0;
}

// Not an exact inverse of key_char: '5' always gives the main-row key 53, even if Keypad5 typed
// it. A capital brings Shift with it, so 'A' is 65 + 256 = 321.
int char_key(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 'A' && c <= 'Z') return Key::shift(c);
  if (c >= '0' && c <= '9') return c;
  if (c == ' ') return Key::Space;
  if (c == '.') return Key::Period;
  if (c == '-') return Key::Minus;
  if (c == ',') return Key::Comma;
  if (c == '/') return Key::Slash;
  return 0;
}

// Modifiers come out in the fixed order Ctrl, Alt, Shift, whereas key_code takes them in any
// order. 584 is 512 + 72 and gives "Ctrl+H".
std::string key_name(int code) {
  std::string out;
  if (Key::has_ctrl(code)) out += "Ctrl+";
  if (Key::has_alt(code)) out += "Alt+";
  if (Key::has_shift(code)) out += "Shift+";
  return out + base_name(Key::base(code));
}

int key_code(std::string_view name) {
  int mods = 0;
  while (true) {
    const std::size_t plus = name.find('+');
    // A plus sign in last place is not a separator and stays in the name. No key has such a name,
    // so "Ctrl+" ends as 0.
    if (plus == std::string_view::npos || plus + 1 == name.size()) break;
    const std::string_view m = name.substr(0, plus);
    if (iequal(m, "Ctrl")) mods += Key::Ctrl;
    else if (iequal(m, "Alt")) mods += Key::Alt;
    else if (iequal(m, "Shift")) mods += Key::Shift;
    else return 0;
    name.remove_prefix(plus + 1);
  }
  const int b = base_code(name);
  // An unknown key must give 0 even after valid modifiers; otherwise "Ctrl+Foo" would come back as
  // the bare modifier 512.
  return b == 0 ? 0 : b + mods;
}

} // namespace klv::ui
