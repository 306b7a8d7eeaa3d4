#pragma once
// Key and mouse codes of the window system from Qt's key and mouse events.
#include <QKeyEvent>
#include <QMouseEvent>

namespace klv::qt {

// The key code of a key press (virtual key plus Shift 256, Ctrl 512, Alt 1024); 0 for a
// key the window system has no code for (a modifier pressed on its own).
int key_code(int qt_key, Qt::KeyboardModifiers modifiers);
inline int key_code(const QKeyEvent& e) { return key_code(e.key(), e.modifiers()); }

// The code of a mouse button (MouseLeft, MouseRight, MouseCenter; MouseLeft2 for a double
// click) with the modifiers held; 0 for other buttons.
int mouse_code(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool double_click);

} // namespace klv::qt
