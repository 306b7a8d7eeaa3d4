// The window system's key and mouse codes made from Qt's key and mouse events (keypad keys,
// Backtab, modifiers).
#include "qt/keys.hpp"

#include "platform/ui/event.hpp"

namespace klv::qt {

namespace K = klv::ui::Key;

namespace {

// Each modifier is tested once, so its value is added at most once: Shift with Ctrl gives 256 +
// 512 = 768. Meta and the keypad flag add nothing.
int modifiers_of(Qt::KeyboardModifiers m) {
  int out = 0;
  if (m & Qt::ShiftModifier) out += K::Shift;
  if (m & Qt::ControlModifier) out += K::Ctrl;
  if (m & Qt::AltModifier) out += K::Alt;
  return out;
}

// Gives the code without modifiers, or 0 when there is none. The ranges are mapped by offset, so C
// becomes KeyA + 2; this needs the target codes to run consecutively in the same order as Qt's.
int base_key(int key, bool keypad) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return K::KeyA + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? K::Keypad0 : K::Key0) + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return K::F1 + (key - Qt::Key_F1);
  // This must come before the general switch, which would turn a keypad plus into Equals and a
  // keypad asterisk into the 8 key. Keypad keys not listed here, such as the arrows, fall through
  // and share the codes of the ordinary ones.
  if (keypad) {
    switch (key) {
      case Qt::Key_Asterisk: return K::KeypadMultiply;
      case Qt::Key_Plus: return K::KeypadPlus;
      case Qt::Key_Minus: return K::KeypadMinus;
      case Qt::Key_Period: case Qt::Key_Comma: return K::KeypadPoint;
      case Qt::Key_Slash: return K::KeypadDivide;
      case Qt::Key_Enter: return K::Enter;
      default: break;
    }
  }
  switch (key) {
    case Qt::Key_Backspace: return K::BackSpace;
    case Qt::Key_Tab: case Qt::Key_Backtab: return K::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return K::Enter;
    case Qt::Key_Escape: return K::Esc;
    case Qt::Key_Space: return K::Space;
    case Qt::Key_PageUp: return K::PgUp;
    case Qt::Key_PageDown: return K::PgDn;
    case Qt::Key_End: return K::End;
    case Qt::Key_Home: return K::Home;
    case Qt::Key_Left: return K::Left;
    case Qt::Key_Up: return K::Up;
    case Qt::Key_Right: return K::Right;
    case Qt::Key_Down: return K::Down;
    case Qt::Key_Insert: return K::Insert;
    case Qt::Key_Delete: return K::Delete;
    // Qt reports the character typed, so both characters of a key lead to one code; Shift is added
    // later by key_code.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return K::Semicolon;
    case Qt::Key_Equal: case Qt::Key_Plus: return K::Equals;
    case Qt::Key_Comma: case Qt::Key_Less: return K::Comma;
    case Qt::Key_Minus: case Qt::Key_Underscore: return K::Minus;
    case Qt::Key_Period: case Qt::Key_Greater: return K::Period;
    case Qt::Key_Slash: case Qt::Key_Question: return K::Slash;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return K::Grave;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return K::LeftBracket;
    case Qt::Key_Backslash: case Qt::Key_Bar: return K::Backslash;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return K::RightBracket;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return K::Apostrophe;
    // Shifted digits as the keyboard types them.
    case Qt::Key_Exclam: return K::Key0 + 1;
    // These pairs follow the US layout: Shift+2 arrives as At and ends as Key0 + 2 + 256.
    case Qt::Key_At: return K::Key0 + 2;
    case Qt::Key_NumberSign: return K::Key0 + 3;
    case Qt::Key_Dollar: return K::Key0 + 4;
    case Qt::Key_Percent: return K::Key0 + 5;
    case Qt::Key_AsciiCircum: return K::Key0 + 6;
    case Qt::Key_Ampersand: return K::Key0 + 7;
    case Qt::Key_Asterisk: return K::Key0 + 8;
    case Qt::Key_ParenLeft: return K::Key0 + 9;
    case Qt::Key_ParenRight: return K::Key0;
    default: return 0;
  }
}

} // namespace

// Shift is OR-ed in for Backtab because it may already be set; adding 256 twice would make 512,
// which is Ctrl.
int key_code(int qt_key, Qt::KeyboardModifiers modifiers) {
  int mods = modifiers_of(modifiers);
  // Shift+Tab arrives as Backtab, with or without the Shift modifier.
  if (qt_key == Qt::Key_Backtab) mods |= K::Shift;
  const int base = base_key(qt_key, (modifiers & Qt::KeypadModifier) != 0);
  // An unknown key stays 0 even with modifiers held, so callers can test for 0 alone.
  return base == 0 ? 0 : base + mods;
}

// Only the left button has a double-click code; a double click of the right or middle button gives
// the same code as a single one.
int mouse_code(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool double_click) {
  int base = 0;
  switch (button) {
    case Qt::LeftButton: base = double_click ? K::MouseLeft2 : K::MouseLeft; break;
    case Qt::RightButton: base = K::MouseRight; break;
    case Qt::MiddleButton: base = K::MouseCenter; break;
    default: return 0;
  }
  return base + modifiers_of(modifiers);
}

} // namespace klv::qt
