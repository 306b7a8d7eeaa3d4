#pragma once
// Events and key codes of the window system.
//
// An event is a number. The named events below are the window system's own; any other
// number is a user event that a procedure posts to itself or to another control (the
// procedures use 1174, 1176, 1177, 1178 and 1450). Field events are about one control
// (field() names it); window events are about the window (field() is empty).
#include <string>
#include <string_view>

namespace klv::ui {

enum class Event : int {
  None = 0,
  // Field events.
  Accepted = 1,       // a control completed: a changed entry left, a button pressed, a
                      // check box or option changed, a drop list choice made; or posted
  NewSelection = 2,   // a list's highlight moved, a tab changed, a spin step, a drop-list move
  Selected = 3,       // a control got the focus
  AlertKey = 4,       // an alerted key was pressed on the control (keycode())
  PreAlertKey = 5,    // an alerted key, before its default action
  DroppedDown = 6,    // a drop list opened its list
  ClosedUp = 7,       // a drop list closed its list
  Drag = 8,           // a drag left the control (the drag id is the control's)
  Drop = 9,           // something was dropped on the control (drop_id(), drop_text())
  MouseDown = 10,     // a mouse button went down on the control (keycode(): the button)
  MouseUp = 11,
  HeaderPressed = 12, // a list column header was clicked (mouse_column())
  ScrollUp = 13,
  ScrollDown = 14,
  // Window events.
  OpenWindow = 0x200,
  CloseWindow = 0x201,  // the window is asked to close; cycle() keeps it open
  CloseDown = 0x202,    // the program is closing down; cycle() keeps the window open
  Timer = 0x203,
  GainFocus = 0x204,
  LoseFocus = 0x205,
  Moved = 0x206,
  Maximized = 0x207,
  Restored = 0x208,
  Iconized = 0x209,
  Resized = 1023,       // the window's size changed
};

// First number of the range the procedures use for events of their own. Any number
// from here up (other than Resized) is a user event.
inline constexpr int FirstUserEvent = 1024;

constexpr Event user_event(int number) { return static_cast<Event>(number); }
constexpr int event_number(Event e) { return static_cast<int>(e); }
// Field events are those below the window range and user events.
constexpr bool is_window_event(Event e) {
  const int n = event_number(e);
  return n >= 0x200 && n < 0x300;
}
// The event's name as the transcript and error texts show it ("Accepted", "User 1450").
std::string event_name(Event e);

// Key codes: the virtual-key (or mouse-button) number, plus Shift 256, Ctrl 512, Alt 1024.
namespace Key {
inline constexpr int Shift = 256;
inline constexpr int Ctrl = 512;
inline constexpr int Alt = 1024;

inline constexpr int MouseLeft = 1;
inline constexpr int MouseRight = 2;
inline constexpr int MouseCenter = 4;
inline constexpr int MouseLeft2 = 5;   // double click with the left button
inline constexpr int MouseRightUp = 6; // right button released

inline constexpr int BackSpace = 8;
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int Space = 32;
inline constexpr int PgUp = 33;
inline constexpr int PgDn = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Key0 = 48;  // '0'..'9' are 48..57
inline constexpr int KeyA = 65;  // 'A'..'Z' are 65..90
inline constexpr int Keypad0 = 96;  // keypad digits 96..105
inline constexpr int KeypadMultiply = 106;
inline constexpr int KeypadPlus = 107;
inline constexpr int KeypadMinus = 109;
inline constexpr int KeypadPoint = 110;
inline constexpr int KeypadDivide = 111;
inline constexpr int F1 = 112;  // F1..F12 are 112..123
inline constexpr int F2 = 113;
inline constexpr int F3 = 114;
inline constexpr int F4 = 115;
inline constexpr int F5 = 116;
inline constexpr int F6 = 117;
inline constexpr int F7 = 118;
inline constexpr int F8 = 119;
inline constexpr int F9 = 120;
inline constexpr int F10 = 121;
inline constexpr int F11 = 122;
inline constexpr int F12 = 123;
inline constexpr int Semicolon = 186;
inline constexpr int Equals = 187;
inline constexpr int Comma = 188;
inline constexpr int Minus = 189;
inline constexpr int Period = 190;
inline constexpr int Slash = 191;
inline constexpr int Grave = 192;
inline constexpr int LeftBracket = 219;
inline constexpr int Backslash = 220;
inline constexpr int RightBracket = 221;
inline constexpr int Apostrophe = 222;

constexpr int letter(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + KeyA : c; }
constexpr int shift(int k) { return k + Shift; }
constexpr int ctrl(int k) { return k + Ctrl; }
constexpr int alt(int k) { return k + Alt; }

inline constexpr int ShiftTab = Tab + Shift;     // 265
inline constexpr int ShiftEnter = Enter + Shift; // 269
inline constexpr int CtrlMouseLeft = MouseLeft + Ctrl;   // 513
inline constexpr int ShiftMouseLeft = MouseLeft + Shift; // 257
inline constexpr int CtrlGrave = Grave + Ctrl;           // 704
inline constexpr int CtrlApostrophe = Apostrophe + Ctrl; // 734
inline constexpr int CtrlH = 'H' + Ctrl;                 // 584
inline constexpr int AltI = 'I' + Alt;
inline constexpr int CtrlI = 'I' + Ctrl;

constexpr int base(int k) { return k & 0xFF; }
constexpr bool has_shift(int k) { return (k & Shift) != 0; }
constexpr bool has_ctrl(int k) { return (k & Ctrl) != 0; }
constexpr bool has_alt(int k) { return (k & Alt) != 0; }
constexpr bool is_mouse(int k) { return base(k) >= MouseLeft && base(k) <= MouseRightUp && base(k) != 3; }
} // namespace Key

// The character a key types ('a', 'A' with Shift, '7', ' '), or 0 for keys that type none.
char key_char(int code);
// The key that types a character (Shift + letter for a capital), or 0.
int char_key(char c);

// A key's name ("F10", "Ctrl+Grave", "Alt+I", "MouseLeft") for the transcript and errors.
std::string key_name(int code);
// Reads a key name back ("Enter", "Ctrl+H", "Shift+Tab", "F2", "A", "Alt+I"); 0 when the
// name is not known.
int key_code(std::string_view name);

} // namespace klv::ui
