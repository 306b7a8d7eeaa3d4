// The date picker behind a date entry's calendar button: the calendar asked and a chosen
// date put into the entry's variable.
#include "platform/abc/calendar.hpp"

#include "platform/rt/value.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"

namespace klv::abc {

bool CalendarClass::Ask(std::string_view title, rt::Date date) {
  rt::Date d = date;
  if (!ui::calendar(d, title)) return false;
  SelectedDate = d;
  return true;
}

bool CalendarClass::TakeButton(ui::Window& w, std::string_view entry, std::string_view title) {
  ui::Control& c = w.control(entry);
  w.update(entry);
  rt::Date current = 0;
  if (c.use) current = static_cast<rt::Date>(c.use->get().as_int());
  if (!Ask(title, current)) return false;
  if (c.use) c.use->set(rt::Value(static_cast<rt::Long>(SelectedDate)));
  w.display(entry);
  w.select(entry);
  w.post(ui::Event::Accepted, c);
  return true;
}

}  // namespace klv::abc
