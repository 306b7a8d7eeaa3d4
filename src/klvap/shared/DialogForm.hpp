#pragma once
// A small form that changes or shows one record in a window of its own (a purchase order
// line's text, a commitment line billed on an invoice): the window, the keyboard navigator
// (which leaves OK out of its stops) and the dialog keys (F10, the edit menu, OK of a form
// opened to view). The form builds its window in Init and ends it with `return OpenOn(...)`;
// its procedure is `RunForm<Form>()` (RunWindow.hpp).
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/frame/UpdateForm.hpp"

namespace klvap {

class DialogForm : public UpdateForm {
 public:
  DialogForm() : UpdateForm(w) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  DialogKeys Keys{*this};

  klv::ui::Level TakeEvent() override;
  klv::ui::Level TakeAccepted() override;

 protected:
  // F10 alerted, the window opened, the navigator set up, the entry `first` selected; Init's
  // answer once the window is open.
  klv::ui::Level OpenOn(const char* first);
};

}  // namespace klvap
