#pragma once
// Drags out of the application, and what a procedure hangs on a control for them.
//
// A control may get its own procedure for the presses on it, standing before the window
// system's (subclass()): the procedure does its work and hands the press on with
// call_control_proc() to the one it replaced, or keeps it. It may carry named values while
// it lives (its window properties), the pointer shown over it and the pointer a drag from
// it shows over a place that takes it.
//
// A drag out carries text and files to the desktop or another program. After a left press
// on a control, drag_detect() tells whether the person drags (the pointer leaves the drag
// distance with the button held) or releases the button; drag_out() then carries the data
// until it is dropped or cancelled, steered by a DropSource (Escape cancels, releasing the
// button drops). A driver takes part by also deriving from DragOutDriver; with any other
// driver no drag is detected and a drag out is cancelled.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/window.hpp"

namespace klv::ui {

// A mouse press the window system hands a control: the button code (Key::MouseLeft...),
// the list row and column under the pointer (0 when none).
struct ControlMessage {
  int button = 0;
  long row = 0;
  int column = 0;
};
using ControlProc = std::function<long(Control&, const ControlMessage&)>;

// What a procedure hangs on a control; dropped with the control's window.
struct ControlExtras {
  std::map<std::string, std::any> properties;
  ControlProc proc;              // empty: the window system's own handling
  std::string cursor;            // the pointer over the control ("hand2.cur"); empty: its kind's own
  std::string drag_cursor;       // a drag from it over a place that takes it ("~drop.cur")
};
// The control's extras (made empty on first use), and a look without making them.
ControlExtras& extras(Control& c);
const ControlExtras* find_extras(const Control& c);
// Copies of the extras' pointers (safe to read while the procedure's thread waits).
std::string cursor_of(const Control& c);
std::string drag_cursor_of(const Control& c);

// Puts `proc` before the control's presses; answers the procedure it replaces (empty: the
// window system's own).
ControlProc subclass(Control& c, ControlProc proc);
// Hands a press to a procedure subclass() answered: the window system's own handling when
// it is empty (the list's selection, a button's Accepted...).
long call_control_proc(const ControlProc& previous, Control& c, const ControlMessage& m);

// A drag out: the text it offers and the files (full paths) it stands for.
struct OutgoingDrag {
  std::string text;
  std::vector<std::string> files;
};
enum class DragStep { Continue, Drop, Cancel };
enum class DragResult { Dropped, Cancelled };
// Steers a drag out: asked whether Escape was pressed and whether the left button is
// still down, it answers Continue, Drop or Cancel.
class DropSource {
 public:
  virtual ~DropSource() = default;
  virtual DragStep query_continue(bool escape_pressed, bool left_button_down) = 0;
};

class DragOutDriver {
 public:
  virtual ~DragOutDriver() = default;
  virtual bool drag_detect(Window& window, Control& control) = 0;
  virtual DragResult drag_out(Window& window, Control& control, const OutgoingDrag& data, DropSource& source) = 0;
};

bool drag_detect(Control& control);
DragResult drag_out(Control& control, const OutgoingDrag& data, DropSource& source);

namespace detail {
// The window's side: a press offered to the control's own procedure (true when it took
// it), and the extras of a window's controls dropped when the window goes.
bool take_press(Control& c, int button, long row, int column);
void forget_extras(const Window& w);
} // namespace detail

} // namespace klv::ui
