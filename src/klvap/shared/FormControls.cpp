// The invoice entry forms' window pieces: see FormControls.hpp.
#include "klvap/shared/FormControls.hpp"

#include "klvdata/globals.hpp"

namespace klvap::form_controls {

using klv::ui::Control;
using klv::ui::ControlKind;

std::function<int(int)> procedure(void (*fn)()) {
  return [fn](int request) {
    klvdata::GLOBALREQUEST = request;
    fn();
    return static_cast<int>(klvdata::GLOBALRESPONSE);
  };
}

void Place(klv::ui::Window& w, std::span<const Spot> spots) {
  for (const Spot& s : spots) w.control(s.equate).place(s.x, s.y, s.w, s.h);
}

Control& Controls::prompt(const std::string& equate, const char* text, Control* in) {
  return w.add(ControlKind::Prompt, equate, text, in);
}

Control& Controls::entry(const std::string& equate, klv::rt::Ref r, const char* pict, Control* in) {
  return w.add(ControlKind::Entry, equate, "", in).bind(r).pict(pict);
}

Control& Controls::shown(const std::string& equate, klv::rt::Ref r, const char* pict, Control* in) {
  auto& c = entry(equate, r, pict, in);
  c.read_only = true;
  return c;
}

Control& Controls::button(const std::string& equate, const char* text, Control* in) {
  return w.add(ControlKind::Button, equate, text, in);
}

Control& Controls::lookup(const std::string& equate, const char* tip, Control* in) {
  auto& b = button(equate, "", in);
  b.icon = "Lookup.ico";
  b.tip = tip;
  return b;
}

Control& Controls::calendar(const std::string& equate, Control* in) {
  auto& b = button(equate, "", in);
  b.icon = "calendar.ico";
  b.tip = "Select a Date";
  return b;
}

void Controls::mark(const std::string& equate, Control* in) { w.add(ControlKind::String, equate, "*", in).hidden = true; }

}  // namespace klvap::form_controls
