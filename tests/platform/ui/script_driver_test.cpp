// The script driver's transcript: a window's open line names the title it has when it
// first waits (procedures set their titles after opening), in the place it opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialogs.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

namespace {

using namespace klv::ui;

TEST(ScriptTranscript, AWindowIsNamedByItsTitleAtItsFirstWait) {
  ScriptDriver script;
  script.answer("&OK", "Opened").press("?Close");
  {
    Window w("Vendor");
    w.add(ControlKind::Button, "?Close", "Close");
    w.open();
    // Shown after the opening and before the first wait: stays after the open line.
    message("Opened", "Vendor", MessageIcon::Information);
    // A window opened and closed again without waiting is named as it closes.
    {
      Window quick("Working");
      quick.open();
      quick.title = "Working on Acme";
      quick.close();
    }
    while (w.accept()) {
      if (w.event() == Event::OpenWindow) w.title = "Changing a Vendor";  // as a procedure's Ask does
      if (w.event() == Event::Accepted && w.field() == "?Close") {
        w.title = "Closing";  // later changes leave the open line alone
        w.post(Event::CloseWindow);
      }
    }
  }
  script.verify_done();
  const std::vector<std::string> want{
      "open \"Changing a Vendor\"",
      "message \"Vendor\" [information] \"Opened\" buttons \"&OK\" -> 1 \"&OK\"",
      "open \"Working on Acme\"",
      "close \"Working on Acme\"",
      "  press ?Close",
      "close \"Closing\"",
  };
  EXPECT_EQ(script.transcript(), want);
}

}  // namespace
