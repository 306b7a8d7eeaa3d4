#pragma once
// A window run as its procedure: the request in GLOBALREQUEST is the window's, both globals
// are cleared before the window opens, and the window's answer is left in GLOBALRESPONSE.
#include "klvdata/globals.hpp"

namespace klvap {

template <class Window>
void RunWindow(Window& window) {
  window.Request = klvdata::GLOBALREQUEST;
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = 0;
  klvdata::GLOBALRESPONSE = window.Run();
}

template <class Window>
void RunWindow() {
  Window window;
  RunWindow(window);
}

// A form that takes its request from GLOBALREQUEST itself, run as its procedure: its answer
// is left in GLOBALRESPONSE.
template <class Form>
void RunForm() {
  Form form;
  klvdata::GLOBALRESPONSE = form.Run();
}

// The same for a browse window, whose browse request is that request too.
template <class Browse>
void RunBrowse() {
  Browse window;
  window.BrowseRequest = klvdata::GLOBALREQUEST;
  RunWindow(window);
}

}  // namespace klvap
