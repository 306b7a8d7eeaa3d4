// The calendar button beside a date entry.
#include <gtest/gtest.h>

#include <string>

#include "platform/abc/calendar.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace klv;
using namespace klv::ui;

// Queues two presses of the button, the first answered with a date and the second cancelled, then
// lets the accept loop play them against an entry bound to a local variable.
TEST(Calendar, AChosenDateBecomesTheEntrysValueAndIsAccepted) {
  rt::Long due = 80000;
  int accepted = 0;
  ScriptDriver script;
  script.press("?Cal").choose_date(80123).press("?Cal").cancel_dialog().close_window();
  Window w("Dates");
  w.add(ControlKind::Entry, "?Due").bind(rt::ref(due)).pict("@d2");
  w.add(ControlKind::Button, "?Cal", "...");
  w.open();
  abc::CalendarClass cal;
  while (w.accept()) {
    if (w.event() == Event::Accepted && w.field() == "?Cal") cal.TakeButton(w, "?Due");
    if (w.event() == Event::Accepted && w.field() == "?Due") ++accepted;
  }
  script.verify_done();
  EXPECT_EQ(due, 80123);
  // One, not two: the chosen date raises Accepted for the entry, the cancelled dialog does not.
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(cal.SelectedDate, 80123);
  const std::string t = script.transcript_text();
  EXPECT_NE(t.find("calendar \"Select a Date\" on day 80000 -> day 80123"), std::string::npos) << t;
  // The second dialog opens on 80123, the date just chosen, not on the 80000 the entry began with.
  EXPECT_NE(t.find("calendar \"Select a Date\" on day 80123 -> cancelled"), std::string::npos) << t;
}

}  // namespace
