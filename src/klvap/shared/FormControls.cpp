// The invoice entry forms' window pieces: see FormControls.hpp.
#include "klvap/shared/FormControls.hpp"

#include "klvdata/files/APINVB.hpp"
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

void Controls::PayTypeAndDates(Control* in, const char* mark_equate, const char* check_lookup) {
  using klvdata::APIB;
  using klv::rt::ref;
  auto& pay = w.add(ControlKind::Option, "?APIB:PREPAID", "Pay Type", in).bind(ref(APIB.Prepaid));
  w.add(ControlKind::Radio, "?APIB:PREPAID:RADIO1", "Open", &pay).radio_value(0);
  w.add(ControlKind::Radio, "?APIB:PREPAID:RADIO2", "Paid by Handcheck / Debit Card", &pay).radio_value(1);
  w.add(ControlKind::Radio, "?APIB:PREPAID:RADIO3", "Paid by Credit Card", &pay).radio_value(2);
  prompt("?APIB:INVOICEDATE:PROMPT", "Invoice Date", in);
  mark(mark_equate, in);
  entry("?APIB:INVOICEDATE", ref(APIB.InvoiceDate), "@d1b", in);
  calendar("?POPCALENDAR", in);
  prompt("?APIB:DUEDATE:PROMPT", "Due Date", in);
  entry("?APIB:DUEDATE", ref(APIB.DueDate), "@d1b", in);
  calendar("?POPCALENDAR:2", in);
  prompt("?APIB:PAIDDATE:PROMPT", "Paid Date", in).hidden = true;
  entry("?APIB:PAIDDATE", ref(APIB.PaidDate), "@d1b", in).hidden = true;
  calendar("?POPCALENDAR:3", in).hidden = true;
  prompt("?APIB:CHECKNO:PROMPT", "Check No.", in).hidden = true;
  entry("?APIB:CHECKNO", ref(APIB.CheckNo), "@s15", in).hidden = true;
  lookup(check_lookup, "Assign the next check number", in).hidden = true;
}

}  // namespace klvap::form_controls
