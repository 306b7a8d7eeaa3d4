// The small one-record forms' common part: see DialogForm.hpp.
#include "klvap/shared/DialogForm.hpp"

namespace klvap {

using klv::ui::Level;

// Offers an event to Navigator, then Keys, then the base class; the first to take it keeps it from
// the rest. Accepted events pass through Keys alone before the base class.
Level DialogForm::TakeEvent() {
  if (Navigator.TakeEvent() || Keys.TakeEvent()) return Level::Notify;
  return WindowManager::TakeEvent();
}

Level DialogForm::TakeAccepted() {
  if (Keys.TakeAccepted()) return Level::Notify;
  return WindowManager::TakeAccepted();
}

Level DialogForm::OpenOn(const char* first) {
  Keys.AlertF10();
  Open();
  // The button's number is looked up after Open, and the exclusion is made before SetAlerts.
  Navigator.ExcludeControl(w.control("?OK").number());
  Navigator.SetAlerts(0);
  w.select(first);
  return Level::Benign;
}

}  // namespace klvap
