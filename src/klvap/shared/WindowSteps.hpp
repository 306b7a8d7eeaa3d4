#pragma once
// The steps a small window procedure takes alike as it opens and as one of its buttons
// closes it: after its manager's own Init, the globals cleared and the window set with
// its procedure name (under which its place is kept), help page and icon; a button that
// ends the window answers the caller's request and posts the close; a key that presses a
// button; the procedure runs the window and leaves its response for the caller.
#include <utility>

#include "klvdata/globals.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

struct WindowHead {
  const char* procedure;
  const char* help;
  const char* icon = nullptr;  // none: the window keeps the default icon
};

// Both globals cleared, `w` made the controller's window and named as `head` says.
inline void StartWindow(klv::ui::WindowController& c, klv::ui::Window& w, const WindowHead& head) {
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = 0;
  c.window = &w;
  c.ProcedureName = head.procedure;
  w.help = head.help;
  if (head.icon) w.icon = head.icon;
}

// The request answered `response` (RequestCompleted, RequestCancelled) and the window's
// close posted; the event is taken (Notify).
inline klv::ui::Level EndWindow(klv::ui::WindowController& c, int response) {
  c.Response = response;
  c.window->post(klv::ui::Event::CloseWindow);
  return klv::ui::Level::Notify;
}

// A key alerted in the window presses `button`: true when the event was that key.
inline bool KeyPresses(klv::ui::Window& w, int key, const char* button) {
  if (w.event() != klv::ui::Event::AlertKey || w.keycode() != key) return false;
  w.post(klv::ui::Event::Accepted, button);
  return true;
}

// A window run as its procedure, made with `args`: its response left in GLOBALRESPONSE (the
// window's Init takes the request and clears the globals itself).
template <class Window, class... Args>
void RunForResponse(Args&&... args) {
  Window window(std::forward<Args>(args)...);
  klvdata::GLOBALRESPONSE = window.Run();
}

}  // namespace klvap
