#pragma once
// The date entries of a limits window, each with its calendar button beside it: the button
// opens the calendar on the entry's date, F2 in the entry presses the button, and the date
// keys (EDITDATE) change the date in the entry.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

struct DateEntryButton {
  const char* entry;
  const char* calendar;
};

// The variable an entry of the window edits.
using DateOf = std::function<klv::rt::Long&(std::string_view entry)>;

// `control` is a calendar button of `dates`: `update` takes the window's fields first, the
// calendar ("Select a Date") then offers the entry's date and the entry shows the date
// chosen. False when `control` is none of them.
bool TakeCalendarButton(klv::ui::Window& w, const std::string& control, std::span<const DateEntryButton> dates,
                        const DateOf& date_of, const std::function<void()>& update);

// F2 in a date entry of `dates` presses its calendar button. False when `control` is none.
bool PressCalendarOfEntry(klv::ui::Window& w, const std::string& control, std::span<const DateEntryButton> dates);

// A date key in a date entry of `dates` changes the entry's date. False when not taken.
bool TakeDateKey(klv::ui::Window& w, const std::string& control, int key, std::span<const DateEntryButton> dates,
                 const DateOf& date_of);

// A key alerted in a field of a limits window (the window's current AlertKey event): the
// right mouse button opens the edit menu (taken when an item was chosen), F2 presses the
// calendar button of a date entry of `dates` (always taken), a date key changes the date of
// such an entry. True when taken; false for any other event.
bool TakeLimitsFieldKey(klv::ui::Window& w, std::span<const DateEntryButton> dates, const DateOf& date_of);

}  // namespace klvap
