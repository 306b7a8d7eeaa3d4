// The calendar button of a limits window's date entry pressed from the entry (F2), for the
// entries the window lists, and the keys a limits window takes in its fields.
#include "klvap/shared/DateEntries.hpp"

#include "klvap/frame/EditPopupMenu.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"

namespace klvap {

// Serves the date entries of a window by looking the control up in the caller's list of entry and
// calendar pairs. F2 only posts Accepted for the paired button, so the calendar opens once the
// caller hands that event to TakeCalendarButton. Dates are read and written through the reference
// date_of returns, so a change lands directly in the caller's variable.
bool TakeCalendarButton(klv::ui::Window& w, const std::string& control, std::span<const DateEntryButton> dates,
                        const DateOf& date_of, const std::function<void()>& update) {
  for (const auto& d : dates)
    if (control == d.calendar) {
      update();
      klv::rt::Date pick = date_of(d.entry);
      // The variable changes only when the calendar reports a choice; the entry is redrawn either
      // way, from what update took in.
      if (klv::ui::calendar(pick, "Select a Date")) date_of(d.entry) = pick;
      w.display(d.entry);
      return true;
    }
  return false;
}

bool PressCalendarOfEntry(klv::ui::Window& w, const std::string& control, std::span<const DateEntryButton> dates) {
  for (const auto& d : dates)
    if (control == d.entry) {
      w.post(klv::ui::Event::Accepted, d.calendar);
      return true;
    }
  return false;
}

bool TakeDateKey(klv::ui::Window& w, const std::string& control, int key, std::span<const DateEntryButton> dates,
                 const DateOf& date_of) {
  for (const auto& d : dates)
    if (control == d.entry && klvmisc::IsDateKey(key)) {
      // Takes in the typed text first, so the key works on the date on screen and not on an older
      // value.
      w.update(control);
      date_of(control) = klvmisc::EDITDATE(date_of(control), key);
      w.display(control);
      return true;
    }
  return false;
}

bool TakeLimitsFieldKey(klv::ui::Window& w, std::span<const DateEntryButton> dates, const DateOf& date_of) {
  if (w.event() != klv::ui::Event::AlertKey) return false;
  const std::string f(w.field());
  const int k = w.keycode();
  if (k == klv::ui::Key::MouseRight) return EditPopupMenu("") != 0;
  if (k == klv::ui::Key::F2) {
    PressCalendarOfEntry(w, f, dates);
    return true;
  }
  return TakeDateKey(w, f, k, dates, date_of);
}

}  // namespace klvap
