#pragma once
// The date picker behind a date entry's calendar button: asks the calendar dialog and,
// when a date is chosen, puts it into the entry's variable and shows it.
#include <string>
#include <string_view>

#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klv::abc {

class CalendarClass {
 public:
  // Shows the calendar on `date` (0: today); true when a date was chosen (SelectedDate).
  bool Ask(std::string_view title, rt::Date date);
  bool Ask(rt::Date date) { return Ask("Select a Date", date); }
  // The calendar button of `entry`: the entry's date is offered and a chosen date
  // becomes its value (the entry is then accepted as if typed); false on cancel.
  bool TakeButton(ui::Window& w, std::string_view entry, std::string_view title = "Select a Date");
  rt::Date SelectedDate = 0;
};

}  // namespace klv::abc
