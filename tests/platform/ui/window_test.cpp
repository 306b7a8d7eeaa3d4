// The window model driven through the script driver: event order, modal nesting,
// display/update through pictures, keys, lists, menus and message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

namespace {

using namespace klv::ui;
using klv::rt::Decimal;
using klv::rt::Long;
using klv::rt::Text;
using Money = klv::rt::Decimal<9, 2>;
using klv::rt::ref;

std::string ev(const Window& w) {
  std::string s = event_name(w.event());
  if (!w.field().empty()) s += " " + std::string(w.field());
  return s;
}

// A small form: a name, an amount and OK / Cancel; returns 1 when OK closed it.
struct Form {
  Text<20> name;
  Money amount;
  std::vector<std::string> events;

  int run() {
    Window w("Small Form");
    w.add(ControlKind::Prompt, "?Name:Prompt", "&Name:");
    w.add(ControlKind::Entry, "?Name").bind(ref(name)).pict("@s20").set_case(TextCase::Upper);
    w.add(ControlKind::Entry, "?Amount").bind(ref(amount)).pict("@n-12.2");
    w.add(ControlKind::Button, "?OK", "&OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    int result = 2;
    while (w.accept()) {
      events.push_back(ev(w));
      if (w.event() == Event::Accepted && w.field() == "?OK") {
        result = 1;
        w.post(Event::CloseWindow);
      } else if (w.event() == Event::Accepted && w.field() == "?Cancel") {
        w.post(Event::CloseWindow);
      }
    }
    return result;
  }
};

TEST(Window, EventOrderFromOpenToClose) {
  ScriptDriver script;
  script.type("?Amount", "12.5").press("?OK");
  Form f;
  EXPECT_EQ(f.run(), 1);
  script.verify_done();
  const std::vector<std::string> want{"OpenWindow", "Selected ?Amount", "Accepted ?Amount", "Accepted ?OK", "CloseWindow"};
  EXPECT_EQ(f.events, want);
  EXPECT_EQ(f.amount, Money("12.50"));
  EXPECT_EQ(script.transcript().front(), "open \"Small Form\"");
  EXPECT_EQ(script.transcript().back(), "close \"Small Form\"");
  EXPECT_TRUE(open_windows().empty());
}

TEST(Window, DisplayAndUpdateGoThroughPictures) {
  ScriptDriver script;
  Form f;
  f.name = "acme";
  f.amount = Money("-1234.5");
  script
      .then([](Window& w) {
        EXPECT_EQ(w.control("?Amount").screen, "   -1,234.50");
        EXPECT_EQ(w.control("?Amount").shown(), "-1,234.50");
        EXPECT_EQ(w.control("?Name").shown(), "acme");
        EXPECT_EQ(w.control("?Name:Prompt").shown(), "Name:");
      })
      .type("?Name", "smith & sons")       // upper case entry
      .type("?Amount", "2,000.460")        // grouping typed; a zero past the places is no decimal
      .then([&f](Window& w) {
        EXPECT_EQ(f.name, "SMITH & SONS");
        EXPECT_EQ(f.amount, Money("2000.46"));
        EXPECT_EQ(w.control("?Amount").shown(), "2,000.46");  // shown again from the variable
        // The procedure changes the variable: the control shows it after display().
        f.amount = Money(7);
        EXPECT_EQ(w.control("?Amount").shown(), "2,000.46");
        w.display("?Amount");
        EXPECT_EQ(w.control("?Amount").shown(), "7.00");
        // update() takes what the controls show back into the variables.
        w.control("?Name").screen = "Jones";
        w.update();
        EXPECT_EQ(f.name, "Jones");
        // Setting a control's text sets its variable too.
        w.set_text("?Amount", "15");
        EXPECT_EQ(f.amount, Money(15));
      })
      .key(Key::F10);  // OK's key
  EXPECT_EQ(f.run(), 1);
  script.verify_done();
}

TEST(Window, EscClosesAndCycleKeepsTheWindowOpen) {
  ScriptDriver script;
  script.key(Key::Esc).answer("&No", "Close").key(Key::Esc).answer("&Yes");
  std::vector<std::string> events;
  Window w("Ask Before Closing");
  w.add(ControlKind::Button, "?OK", "&OK");
  int asked = 0;
  while (w.accept()) {
    events.push_back(ev(w));
    if (w.event() == Event::CloseWindow) {
      ++asked;
      if (message("Close the window?", "Close", MessageIcon::Question, "&Yes|&No", 2) != 1) w.cycle();
    }
  }
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(w.is_open());
  EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "CloseWindow", "CloseWindow"}));
  script.verify_done();
}

TEST(Window, PostedEventsRunAfterTheCurrentOneInOrder) {
  ScriptDriver script;
  script.press("?Go").close_window();
  Window w("Posting");
  w.add(ControlKind::Button, "?Go", "Go");
  w.add(ControlKind::Button, "?Other", "Other");
  std::vector<std::string> events;
  while (w.accept()) {
    events.push_back(ev(w));
    if (w.event() == Event::Accepted && w.field() == "?Go") {
      w.post(user_event(1450));
      w.post(Event::Accepted, "?Other");
      w.select("?Go");
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "Accepted ?Go", "User 1450", "Accepted ?Other",
                                              "Selected ?Go", "CloseWindow"}));
}

// Three windows deep, each with its own loop; message boxes at the two inner levels.
struct Chain {
  std::vector<std::string> log;
  int level3() {
    Window w("Level 3");
    w.add(ControlKind::Button, "?Done", "&Done");
    int answer = 0;
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?Done") {
        answer = message("Save the line?", "Level 3", MessageIcon::Question, Button::Yes | Button::No | Button::Cancel,
                         Button::Yes);
        log.push_back("level 3 answer " + std::to_string(answer));
        w.post(Event::CloseWindow);
      }
    }
    return answer;
  }
  void level2() {
    Window w("Level 2");
    w.add(ControlKind::Button, "?Deeper", "Deeper");
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?Deeper") {
        const int a = level3();
        log.push_back("level 2 got " + std::to_string(a));
        message("Back in level 2", "Level 2", MessageIcon::Information);
      }
    }
    log.push_back("level 2 closed");
  }
  void level1() {
    Window w("Level 1");
    w.add(ControlKind::Button, "?Open", "Open");
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?Open") {
        level2();
        log.push_back("level 1 resumed, " + std::to_string(open_windows().size()) + " open");
      }
    }
  }
};

TEST(Window, ModalWindowsNestThreeDeep) {
  ScriptDriver script;
  script.expect_window("Level 1")
      .press("?Open")
      .expect_window("Level 2")
      .press("?Deeper")
      .expect_window("Level 3")
      .then([](Window&) { EXPECT_EQ(open_windows().size(), 3u); })
      .press("?Done")
      .answer("No", "Save the line?")
      .answer(1)  // "Back in level 2"
      .expect_window("Level 2")
      .close_window()
      .expect_window("Level 1")
      .close_window();
  Chain c;
  c.level1();
  script.verify_done();
  EXPECT_EQ(c.log, (std::vector<std::string>{"level 3 answer 4", "level 2 got 4", "level 2 closed",
                                             "level 1 resumed, 1 open"}));
  const std::vector<std::string> opened_closed = [&] {
    std::vector<std::string> v;
    for (const auto& l : script.transcript())
      if (l.rfind("open ", 0) == 0 || l.rfind("close ", 0) == 0 || l.rfind("message ", 0) == 0) v.push_back(l);
    return v;
  }();
  EXPECT_EQ(opened_closed,
            (std::vector<std::string>{
                "open \"Level 1\"", "open \"Level 2\"", "open \"Level 3\"",
                "message \"Level 3\" [question] \"Save the line?\" buttons \"&Yes|&No|Cancel\" -> 4 \"&No\"",
                "close \"Level 3\"",
                "message \"Level 2\" [information] \"Back in level 2\" buttons \"&OK\" -> 1 \"&OK\"",
                "close \"Level 2\"", "close \"Level 1\""}));
}

TEST(Window, MessageAnswersByPositionAndByValue) {
  ScriptDriver script;
  script.answer("&Ignore").answer(2).answer("Retry").answer(1).close_message().close_message().answer("cancel");
  EXPECT_EQ(message("Line 1|Line 2", "Caption List", MessageIcon::Exclamation, "&Yes|&No|&Ignore"), 3);
  EXPECT_EQ(message("q", "Caption List", MessageIcon::Question, "&Yes|&No|&Ignore"), 2);
  EXPECT_EQ(message("q", "Standard", MessageIcon::Hand, Button::Retry | Button::Cancel), Button::Retry);
  EXPECT_EQ(message("q", "Standard", MessageIcon::Question, Button::Yes | Button::No), Button::Yes);
  // Closed without a button: the Cancel answer when there is a Cancel button, else 0.
  EXPECT_EQ(message("q", "Closed", MessageIcon::Question, "&Yes|&No|&Cancel"), 3);
  EXPECT_EQ(message("q", "Closed", MessageIcon::Question, "&Yes|&No"), 0);
  EXPECT_EQ(message("q", "Standard", MessageIcon::None, Button::Ok | Button::Cancel), Button::Cancel);
  script.verify_done();
  ASSERT_EQ(script.messages().size(), 7u);
  EXPECT_EQ(script.messages()[0].lines(), (std::vector<std::string>{"Line 1", "Line 2"}));
  EXPECT_EQ(script.messages()[2].buttons, (std::vector<std::string>{"&Retry", "Cancel"}));
  MessageBox ab;
  ab.text = "a||b";
  EXPECT_EQ(ab.lines(), (std::vector<std::string>{"a", "", "b"}));
  // The default button: a position for caption lists, a value for standard sets.
  script.answer(1).answer(1);
  message("q", "t", MessageIcon::Question, "&Yes|&No", 2);
  message("q", "t", MessageIcon::Question, Button::Yes | Button::No, Button::No);
  EXPECT_EQ(script.messages()[7].default_button, 2);
  EXPECT_EQ(script.messages()[8].default_button, 2);
}

TEST(Window, AnUnexpectedMessageBoxFailsWithItsText) {
  ScriptDriver script;
  script.press("?Go");
  Window w("Refusal");
  w.add(ControlKind::Button, "?Go", "Go");
  try {
    while (w.accept())
      if (w.event() == Event::Accepted) message("Vendor 12 is inactive.", "Access Denied", MessageIcon::Exclamation);
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("unexpected message box \"Access Denied\": \"Vendor 12 is inactive.\""),
              std::string::npos)
        << e.what();
  }
}

// Without a window driver (the command-line host) a message box cannot be shown: its title
// and lines go to standard error before the caller is failed, so the reason is not lost.
TEST(Window, AMessageWithoutADriverGoesToStandardError) {
  ASSERT_EQ(installed_driver(), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_THROW(message("Creates Duplicate Key (40) Adding APDetail|Nothing was posted.", "Posting",
                       MessageIcon::Exclamation),
               std::logic_error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Posting: Creates Duplicate Key (40) Adding APDetail\nNothing was posted.\n");
}

TEST(Window, AWindowLeftWaitingFailsLoudly) {
  ScriptDriver script;
  script.type("?Amount", "3");
  Form f;
  try {
    f.run();
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("window \"Small Form\" waits for input the script did not give"),
              std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(open_windows().empty());  // the window closed as the error left the procedure
  EXPECT_EQ(f.amount, Money(3));
}

TEST(Window, AnAnswerWithNoBoxOpenFails) {
  ScriptDriver script;
  script.answer("&Yes");
  Form f;
  EXPECT_THROW(f.run(), ScriptError);
}

TEST(Window, StepsOnMissingDisabledOrHiddenControlsFail) {
  for (const std::string step : {"missing", "disabled", "hidden", "read-only"}) {
    ScriptDriver script;
    if (step == "read-only") script.type("?Entry", "x");
    else script.press(step == "missing" ? "?Nothing" : "?OK");
    Window w("Form");
    auto& ok = w.add(ControlKind::Group, "?Group");
    w.add(ControlKind::Button, "?OK", "&OK", &ok);
    w.add(ControlKind::Entry, "?Entry").read_only = step == "read-only";
    if (step == "disabled") ok.disabled = true;  // a disabled group disables what it holds
    if (step == "hidden") ok.hidden = true;
    try {
      while (w.accept()) {
      }
      FAIL() << step;
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(step == "missing" ? "has no control ?Nothing" : "is " + step),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(Window, AlertedKeysRaisePreAlertAndAlertKey) {
  ScriptDriver script;
  // F2 alerted on the entry; the window's Insert alert is cycled at the pre-alert, so the
  // button with the Insert key is not pressed; F10 is not alerted and presses OK.
  script.key("?Job", Key::F2).key(Key::Insert).key(Key::CtrlMouseLeft).click("?Job", Key::CtrlMouseLeft).key(Key::F10);
  Window w("Keys");
  w.add(ControlKind::Entry, "?Job").alert(Key::F2).alert(Key::CtrlMouseLeft);
  w.add(ControlKind::Button, "?Add", "&Add").hot_key(Key::Insert);
  w.add(ControlKind::Button, "?OK", "&OK").hot_key(Key::F10);
  w.alert(Key::Insert);
  std::vector<std::string> events;
  while (w.accept()) {
    std::string e = ev(w);
    if (w.event() == Event::AlertKey || w.event() == Event::PreAlertKey) e += " " + key_name(w.keycode());
    events.push_back(e);
    if (w.event() == Event::PreAlertKey && w.keycode() == Key::Insert) w.cycle();
    if (w.event() == Event::Accepted && w.field() == "?OK") w.post(Event::CloseWindow);
  }
  EXPECT_EQ(events, (std::vector<std::string>{
                        "OpenWindow",
                        "PreAlertKey ?Job F2", "AlertKey ?Job F2",
                        "PreAlertKey ?Job Insert", "AlertKey ?Job Insert",
                        "PreAlertKey ?Job Ctrl+MouseLeft", "AlertKey ?Job Ctrl+MouseLeft",
                        "PreAlertKey ?Job Ctrl+MouseLeft", "AlertKey ?Job Ctrl+MouseLeft",
                        "Accepted ?OK", "CloseWindow"}));
  EXPECT_EQ(Key::CtrlMouseLeft, 513);
  EXPECT_EQ(Key::CtrlGrave, 704);
  EXPECT_EQ(Key::CtrlApostrophe, 734);
  EXPECT_EQ(Key::CtrlH, 584);
  EXPECT_EQ(Key::ShiftTab, 265);
}

TEST(Window, AnAlertedKeyNotCycledAlsoDoesItsDefault) {
  ScriptDriver script;
  script.key(Key::Insert).close_window();
  Window w("Keys");
  w.add(ControlKind::Button, "?Add", "&Add").hot_key(Key::Insert);
  w.alert(Key::Insert);
  std::vector<std::string> events;
  while (w.accept()) events.push_back(ev(w));
  EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "PreAlertKey ?Add", "AlertKey ?Add", "Accepted ?Add", "CloseWindow"}));
}

TEST(Window, AnAlertedClickOnAListStillSelectsItsRowUnlessCycled) {
  for (const bool cycle : {false, true}) {
    ScriptDriver script;
    script.click("?List", Key::MouseLeft, 2, 1).close_window();
    Window w("Tags");
    auto rows = std::make_shared<RowsSource>(std::vector<std::vector<klv::rt::Value>>{{"a"}, {"b"}});
    auto& list = w.add(ControlKind::List, "?List").rows(rows).alert(Key::MouseLeft);
    std::vector<std::string> events;
    while (w.accept()) {
      std::string e = ev(w);
      if (w.event() == Event::AlertKey) e += " row " + std::to_string(w.mouse_row());
      events.push_back(e);
      if (w.event() == Event::PreAlertKey && cycle) w.cycle();
    }
    if (cycle) {
      EXPECT_EQ(list.selected, 0);
      EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "PreAlertKey ?List", "AlertKey ?List row 2", "CloseWindow"}));
    } else {
      EXPECT_EQ(list.selected, 2);
      EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "PreAlertKey ?List", "AlertKey ?List row 2",
                                                  "NewSelection ?List", "CloseWindow"}));
    }
  }
}

TEST(Window, KeyNamesReadBack) {
  for (int code : {Key::F1, Key::F10, Key::Enter, Key::Esc, Key::Space, Key::Insert, Key::AltI, Key::CtrlH,
                   Key::ShiftTab, Key::CtrlMouseLeft, Key::CtrlGrave, Key::CtrlApostrophe, Key::Keypad0 + 5,
                   Key::KeypadPoint, Key::letter('d'), Key::shift(Key::Equals)}) {
    EXPECT_EQ(key_code(key_name(code)), code) << key_name(code);
  }
  EXPECT_EQ(key_name(Key::AltI), "Alt+I");
  EXPECT_EQ(key_code("ctrl+h"), 584);
  EXPECT_EQ(key_code("Hyper+X"), 0);
  EXPECT_EQ(key_char(Key::letter('a')), 'a');
  EXPECT_EQ(key_char(Key::shift('A')), 'A');
  EXPECT_EQ(key_char(Key::Keypad0 + 7), '7');
  EXPECT_EQ(key_char(Key::CtrlH), 0);
  for (const char c : std::string("Acme 12.5-")) EXPECT_EQ(key_char(char_key(c)), c) << c;
}

TEST(Window, TypedKeysReachAnAlertedList) {
  ScriptDriver script;
  script.keys("?List", "Ac").close_window();
  Window w("Locate");
  auto& list = w.add(ControlKind::List, "?List");
  for (const char c : std::string("Aa Cc")) list.alert(char_key(c));
  std::string typed;
  while (w.accept())
    if (w.event() == Event::AlertKey) typed += w.keychar();
  EXPECT_EQ(typed, "Ac");
  script.verify_done();
}

TEST(Window, TabEnterAndSpaceMoveFocusAndAccept) {
  ScriptDriver script;
  Text<5> a;
  Long flag = 0;
  // Leaving an untouched entry accepts nothing; a touched one is accepted when left,
  // by Tab or by the focus moving elsewhere.
  script.focus("?A").key(Key::Tab).key(Key::Space).key(Key::ShiftTab)
      .then([](Window& w) { w.input_text(w.control("?A"), "xy"); })
      .key(Key::Tab)
      .focus("?B")
      .then([](Window& w) { w.input_text(w.control("?B"), "zz"); })
      .focus("?A")
      .key(Key::Enter);
  Window w("Navigation");
  w.add(ControlKind::Entry, "?A").bind(ref(a));
  w.add(ControlKind::Check, "?Flag", "&Flag").bind(ref(flag));
  w.add(ControlKind::Entry, "?B");
  w.add(ControlKind::Button, "?OK", "&OK").make_default();
  std::vector<std::string> events;
  while (w.accept()) {
    events.push_back(ev(w));
    if (w.event() == Event::Accepted && w.field() == "?OK") w.post(Event::CloseWindow);
  }
  script.verify_done();
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(a, "xy");
  EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "Selected ?Flag", "Accepted ?Flag", "Selected ?A",
                                              "Accepted ?A", "Selected ?Flag", "Selected ?B", "Accepted ?B", "Selected ?A",
                                              "Accepted ?OK", "CloseWindow"}));
}

TEST(Window, ChecksOptionsDropListsAndSheets) {
  ScriptDriver script;
  Text<1> active("N");
  Text<1> remit("C");
  Text<20> kind;
  Long tab = 0;
  script
      .then([&](Window& w) {
        EXPECT_FALSE(w.control("?Active").checked);
        EXPECT_EQ(w.control("?Remit").shown(), "Check");
        EXPECT_EQ(w.control("?Kind").selected, 0);
        EXPECT_EQ(w.control("?Sheet").shown(), "General");
        EXPECT_TRUE(w.control("?OnTab1").visible());
        EXPECT_FALSE(w.control("?OnTab2").visible());
      })
      .tick("?Active")
      .choose("?Remit", "&Wire")
      .choose("?Kind", "G/L Account")
      .choose("?Sheet", "Other")
      .then([&](Window& w) {
        EXPECT_EQ(active, "Y");
        EXPECT_EQ(remit, "W");
        EXPECT_EQ(kind, "G");
        EXPECT_EQ(tab, 2);
        EXPECT_FALSE(w.control("?OnTab1").visible());
        EXPECT_TRUE(w.control("?OnTab2").visible());
        kind = "None";
        w.display();
        EXPECT_EQ(w.control("?Kind").shown(), "None");
      })
      .close_window();
  Window w("Choices");
  w.add(ControlKind::Check, "?Active", "&Active").bind(ref(active)).values("Y", "N");
  auto& opt = w.add(ControlKind::Option, "?Remit").bind(ref(remit));
  w.add(ControlKind::Radio, "?Remit:Check", "&Check", &opt).radio_value("C");
  w.add(ControlKind::Radio, "?Remit:Wire", "&Wire", &opt).radio_value("W");
  w.add(ControlKind::DropList, "?Kind").bind(ref(kind)).choices("None|Job|#J|G/L Account|#G");
  auto& sheet = w.add(ControlKind::Sheet, "?Sheet").bind(ref(tab));
  auto& t1 = w.add(ControlKind::Tab, "?Tab1", "&General", &sheet);
  w.add(ControlKind::Tab, "?Tab2", "&Other", &sheet);
  w.add(ControlKind::Entry, "?OnTab1", "", &t1);
  w.add(ControlKind::Entry, "?OnTab2", "", "?Tab2");
  std::vector<std::string> events;
  while (w.accept()) events.push_back(ev(w));
  script.verify_done();
  EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "Accepted ?Active", "Selected ?Remit:Wire",
                                              "Accepted ?Remit", "NewSelection ?Kind", "Accepted ?Kind",
                                              "NewSelection ?Sheet", "CloseWindow"}));
}

// A list over a queue, with colours and an icon column.
struct InvRow {
  Long Tagged = 0;  // shown through @n3b, with its icon
  Long Tagged_Icon = 0;
  Text<10> Invoice;
  Long Invoice_NFG = -1, Invoice_NBG = -1, Invoice_SFG = -1, Invoice_SBG = -1;
  Decimal<11, 2> Amount;
  static constexpr auto fields() {
    return klv::rt::queue_fields(&InvRow::Tagged, &InvRow::Tagged_Icon, &InvRow::Invoice, &InvRow::Invoice_NFG,
                                 &InvRow::Invoice_NBG, &InvRow::Invoice_SFG, &InvRow::Invoice_SBG, &InvRow::Amount);
  }
};

TEST(Window, ListsShowQueueRowsThroughTheirFormat) {
  klv::rt::Queue<InvRow> q;
  const char* ids[] = {"A-100", "B-200", "C-300"};
  const char* amounts[] = {"1234.5", "-2", "0"};
  for (int i = 0; i < 3; ++i) {
    q.buf.Tagged_Icon = i == 1 ? 2 : 1;
    q.buf.Invoice = ids[i];
    q.buf.Invoice_NFG = i == 1 ? 255 : -1;
    q.buf.Amount = Decimal<11, 2>(amounts[i]);
    q.add();
  }
  ScriptDriver script;
  script
      .then([](Window& w) {
        const Control& l = w.control("?List");
        ASSERT_EQ(l.row_count(), 3);
        EXPECT_EQ(l.row_text(1), " | A-100 | 1,234.50");  // the tag column is blank for 0
        EXPECT_EQ(l.cell(3, 3), std::string(12, ' '));  // blank when zero
        EXPECT_EQ(l.cell_icon(2, 1), "~checkon.ico");
        EXPECT_EQ(l.cell_colour(2, 2, 0), 255);
        EXPECT_EQ(l.cell_colour(1, 2, 0), -1);
        EXPECT_EQ(l.cell_colour(1, 1, 0), -1);  // the icon column carries no colours
        EXPECT_EQ(l.format.columns[1].header, "Invoice");
      })
      .select_row("?List", "B-200")
      .double_click("?List", 3)
      .click("?List", Key::MouseLeft, 0, 2)  // the header of column 2
      .close_window();
  Window w("Invoices");
  w.add(ControlKind::List, "?List")
      .list_format("10L(2)|J@n3b@[40L(2)|M*~Invoice~L(1)@s10@](40)|~Invoice~48R(2)|M~Amount~L(1)@n-12.2b@")
      .rows(queue_source(q));
  w.control("?List").icons = {"~checkoff.ico", "~checkon.ico"};
  std::vector<std::string> events;
  while (w.accept()) {
    std::string e = ev(w);
    if (w.event() == Event::NewSelection || w.event() == Event::Accepted || w.event() == Event::HeaderPressed)
      e += " row " + std::to_string(w.mouse_row()) + " col " + std::to_string(w.mouse_column());
    events.push_back(e);
  }
  script.verify_done();
  EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "NewSelection ?List row 2 col 1",
                                              "NewSelection ?List row 3 col 1", "Accepted ?List row 3 col 1",
                                              "HeaderPressed ?List row 0 col 2", "CloseWindow"}));
}

TEST(Window, ListFormatsReadAndWriteBack) {
  const char* formats[] = {
      "12L(33)|*J@n3@39R(2)|*~Vendor ID~L(1)@n_8@151L(2)|M*~Vendor Name~L(1)@s60@50R(2)|M*~Last Activity~L(1)@s11@",
      "10L(2)|*J@s1@26R(1)*Y~Batch~L(2)@n_6@9L(1)|*Y@s1@59L(2)|*Y~Description~L(1)@s25@",
      ("10L(12)|*J@n3b@[18R(1)M*~ID~L(1)@n_6b@51L(2)|M*~Name~L(1)@s50@](91)|~Vendor~L(1)44L(2)|M*~Invoice #~L(1)@s30@"
       "50L(2)|M*~Description~L(1)@s50@40L(2)|M*~Job ID~@s10@20R(2)|M*~Ref #~L(1)@n_6@20L(2)|M*~Type~L(1)@s1@"
       "34R(2)|M*~Date~L(1)@d01b@24L(2)|M*~Status~L(1)@s7@44R(2)|M*~Amount~L(1)@n-21.2@"),
      ("28R(2)|*~Priority~L(2)@n6@[24R(1)|*@n6@160L(2)|*@s40@](144)|~Vendor~L(2)107L(2)|*~Price~@s35@"
       "52L(2)|*~Min. Order Qty.~@n13@"),
      "12L(35)|J@n3@78L(2)|M~Name~L(1)@s50@200L(2)|M~Email~L(1)@s50@",
      "200L(2)*@s50@",
      "120L(2)|M@s30@",
  };
  for (const char* f : formats) EXPECT_EQ(ListFormat::parse(f).text(), f);

  const ListFormat batch = ListFormat::parse(formats[1]);
  ASSERT_EQ(batch.columns.size(), 4u);
  EXPECT_EQ(batch.columns[0].field, 1);
  EXPECT_EQ(batch.columns[0].colour_field, 2);
  EXPECT_EQ(batch.columns[0].icon_field, 6);
  EXPECT_EQ(batch.columns[1].field, 7);
  EXPECT_EQ(batch.columns[1].style_field, 12);
  EXPECT_EQ(batch.columns[2].field, 13);
  EXPECT_EQ(batch.fields_used(), 24);

  ListFormat vendor = ListFormat::parse(formats[2]);
  ASSERT_EQ(vendor.groups.size(), 1u);
  EXPECT_EQ(vendor.groups[0].first, 1);
  EXPECT_EQ(vendor.groups[0].last, 2);
  EXPECT_EQ(vendor.groups[0].header, "Vendor");
  vendor.columns[4].width = 0;  // hide "Job ID"
  EXPECT_NE(vendor.text().find("0L(2)|M*~Job ID~@s10@"), std::string::npos);

  for (const char* bad : {"10X(2)", "L(2)", "[10L(2)", "10L(2)](5)", "10L(2)~open", "10L(2)@s5"})
    EXPECT_THROW(ListFormat::parse(bad), std::invalid_argument) << bad;
}

TEST(Window, PopupMenusAnswerByItemNumber) {
  const PopupMenu m = PopupMenu::parse("&Copy|Cu&t|-|~&Paste|+Bold\tCtrl+B");
  ASSERT_EQ(m.items.size(), 5u);
  EXPECT_TRUE(m.items[2].separator);
  EXPECT_EQ(m.items[3].number, 3);  // separators are not counted
  EXPECT_TRUE(m.items[3].disabled);
  EXPECT_EQ(m.items[3].text, "&Paste");
  EXPECT_TRUE(m.items[4].checked);
  EXPECT_EQ(m.items[4].accelerator, "Ctrl+B");

  ScriptDriver script;
  script.menu("cut").menu(4).menu(0);
  EXPECT_EQ(popup("&Copy|Cu&t|-|~&Paste|+Bold"), 2);
  EXPECT_EQ(popup("&Copy|Cu&t|-|~&Paste|+Bold"), 4);
  EXPECT_EQ(popup("&Copy|Cu&t"), 0);
  script.verify_done();
  // A disabled item cannot be chosen.
  script.menu("Paste");
  EXPECT_THROW(popup("&Copy|~&Paste"), ScriptError);
}

TEST(Window, TimersTickUntilTheWindowCloses) {
  ScriptDriver script;
  Window w("Progress...");
  w.add(ControlKind::Progress, "?Progress");
  w.timer = 10;
  int ticks = 0;
  while (w.accept()) {
    if (w.event() == Event::Timer) {
      w.control("?Progress").progress = ++ticks * 25;
      if (ticks == 4) w.post(Event::CloseWindow);
    }
  }
  EXPECT_EQ(ticks, 4);

  ScriptDriver endless;
  endless.max_timer_ticks = 50;
  Window never("Never Ends");
  never.timer = 1;
  EXPECT_THROW(
      {
        while (never.accept()) {
        }
      },
      ScriptError);
}

TEST(Window, DropsAreAcceptedOnlyForTheirIds) {
  ScriptDriver script;
  script.drop("?Files", "~FILE", "C:\\a.pdf,C:\\b.pdf").close_window();
  Window w("Attach");
  auto& files = w.add(ControlKind::List, "?Files");
  files.drop_ids = {"~FILE"};
  std::string dropped;
  while (w.accept())
    if (w.event() == Event::Drop) dropped = w.drop_id() + " " + w.drop_text();
  EXPECT_EQ(dropped, "~FILE C:\\a.pdf,C:\\b.pdf");

  ScriptDriver refused;
  refused.drop("?Files", "Batch", "x");
  Window w2("Attach");
  w2.add(ControlKind::List, "?Files").drop_ids = {"~FILE"};
  EXPECT_THROW(
      {
        while (w2.accept()) {
        }
      },
      ScriptError);
}

TEST(Window, DialogsKeepTheValueWhenCancelled) {
  ScriptDriver script;
  script.choose_file("C:\\in\\a.txt").cancel_dialog().choose_date(80000).cancel_dialog().choose_printer("Laser");
  std::string file = "start.txt";
  EXPECT_TRUE(file_dialog("Select a Filename", file, "Text Files|*.txt;*.csv|All Files|*.*"));
  EXPECT_EQ(file, "C:\\in\\a.txt");
  std::string folder = "C:\\out";
  EXPECT_FALSE(folder_dialog("Select a Folder for the exported file", folder));
  EXPECT_EQ(folder, "C:\\out");
  klv::rt::Date d = 0;
  EXPECT_TRUE(calendar(d));
  EXPECT_EQ(d, 80000);
  EXPECT_FALSE(calendar(d));
  EXPECT_EQ(d, 80000);
  std::string printer;
  EXPECT_TRUE(printer_dialog(printer));
  EXPECT_EQ(printer, "Laser");
  script.verify_done();
  EXPECT_NE(script.transcript_text().find("calendar \"Select a Date\""), std::string::npos);

  FileDialog fd;
  fd.filter = "Text Files|*.txt;*.csv|All Files|*.*";
  ASSERT_EQ(fd.filters().size(), 2u);
  EXPECT_EQ(fd.filters()[0].second, "*.txt;*.csv");
}

TEST(Window, WaitCursorAndBeepGoThroughTheDriver) {
  ScriptDriver script;
  {
    WaitCursor busy;
    EXPECT_EQ(script.cursor_shown(), Cursor::Wait);
    beep(Sound::Exclamation);
  }
  EXPECT_EQ(script.cursor_shown(), Cursor::Normal);
  EXPECT_EQ(script.sounds(), 1);
}

// A message box without a title takes the title of the window it is shown over.
TEST(Window, AMessageWithoutATitleTakesItsWindowsTitle) {
  ScriptDriver script;
  Window w("Vendor Notes");
  w.add(ControlKind::Button, "?OK", "&OK");
  script.press("?OK").answer("&OK", "Saved.").answer("&OK", "Kept.");
  while (w.accept()) {
    if (w.event() != Event::Accepted) continue;
    message("Saved.");
    message("Kept.", "Own Title");
    w.post(Event::CloseWindow);
  }
  script.verify_done();
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.messages()[0].title, "Vendor Notes");
  EXPECT_EQ(script.messages()[1].title, "Own Title");
}

// A string bound to a variable shows its data: an '&' in it is no access key.
TEST(Window, AStringShowsTheAmpersandOfItsData) {
  ScriptDriver script;
  Text<30> vendor("Blue Ridge Fuel & Lube Co.");
  Window w("Vendor");
  w.add(ControlKind::String, "?VendorName").bind(ref(vendor)).pict("@s30");
  w.add(ControlKind::Button, "?OK", "&OK");
  script.then([](Window& win) {
    EXPECT_EQ(win.control("?VendorName").shown(), "Blue Ridge Fuel & Lube Co.");
    EXPECT_EQ(access_key(win.control("?VendorName").text), 0);
  }).press("?OK");
  while (w.accept())
    if (w.event() == Event::Accepted) w.post(Event::CloseWindow);
  script.verify_done();
}

TEST(Window, CaptionsDropTheirAccessKeyMarks) {
  EXPECT_EQ(strip_access_key("Save and &Print"), "Save and Print");
  EXPECT_EQ(strip_access_key("Name && Number"), "Name & Number");
  EXPECT_EQ(access_key("Save and &Print"), 'P');
  EXPECT_EQ(access_key("Name && Number"), 0);
}

} // namespace

namespace {

TEST(Window, DragBetweenListsCarriesTheDragId) {
  ScriptDriver script;
  script.drag("?List1", 2, "?List2", 1, Key::Ctrl).close_down();
  Window w("Move Invoices");
  auto rows = std::make_shared<RowsSource>(std::vector<std::vector<klv::rt::Value>>{{"a"}, {"b"}});
  auto& l1 = w.add(ControlKind::List, "?List1").rows(rows);
  auto& l2 = w.add(ControlKind::List, "?List2").rows(rows);
  l1.drag_id = "FromList1";
  l2.drop_ids = {"FromList1"};
  std::vector<std::string> events;
  while (w.accept()) {
    std::string e = ev(w);
    if (w.event() == Event::Drop) e += " " + w.drop_id() + " row " + std::to_string(w.mouse_row());
    events.push_back(e);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "Drag ?List1", "Drop ?List2 FromList1 row 1", "CloseDown"}));
  EXPECT_EQ(l1.selected, 2);
  EXPECT_EQ(w.keycode(), Key::Ctrl);

  ScriptDriver refused;
  refused.drag("?List2", 1, "?List1");
  Window w2("Move Invoices");
  w2.add(ControlKind::List, "?List1").rows(rows).drag_id = "FromList1";
  w2.add(ControlKind::List, "?List2").rows(rows).drag_id = "FromList2";
  EXPECT_THROW(
      {
        while (w2.accept()) {
        }
      },
      ScriptError);
}

TEST(Window, SpinArrowsStepWithinTheRange) {
  ScriptDriver script;
  Long year = 2025;
  script.focus("?Year").key(Key::Up).key(Key::Up).key(Key::Down).close_window();
  Window w("Year");
  auto& spin = w.add(ControlKind::Spin, "?Year").bind(ref(year));
  spin.range_low = 2021;
  spin.range_high = 2026;
  int steps = 0;
  while (w.accept())
    if (w.event() == Event::NewSelection) ++steps;
  EXPECT_EQ(year, 2025);  // 2026, held at 2026, then 2025
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(spin.shown(), "2025");
}

TEST(Window, DescribeListsWhatTheWindowShows) {
  ScriptDriver script;
  Text<10> id("V100");
  Long active = 1;
  script.then([](Window& w) {
    EXPECT_EQ(describe(w),
              "window \"Vendor\"\n"
              "  ?ID entry = \"V100\" focus\n"
              "  ?Active check \"Active\" [x]\n"
              "  ?OK button \"OK\" disabled\n");
  }).close_window();
  Window w("Vendor");
  w.add(ControlKind::Entry, "?ID").bind(ref(id));
  w.add(ControlKind::Check, "?Active", "&Active").bind(ref(active));
  w.add(ControlKind::Button, "?OK", "&OK").disabled = true;
  w.add(ControlKind::Entry, "?Hidden").hidden = true;
  while (w.accept()) {
  }
  script.verify_done();
}

} // namespace

namespace {

TEST(Window, SelectingByNumberMovesRowsTabsAndChoices) {
  ScriptDriver script;
  Text<3> kind("A");
  script
      .then([&](Window& w) {
        w.select("?List", 2);
        w.select("?Sheet", 2);
        w.select("?Kind", 3);
        EXPECT_EQ(kind, "C");
        EXPECT_TRUE(w.control("?OnTab2").visible());
      })
      .close_window();
  Window w("Select");
  auto rows = std::make_shared<RowsSource>(std::vector<std::vector<klv::rt::Value>>{{"a"}, {"b"}});
  w.add(ControlKind::List, "?List").rows(rows);
  auto& sheet = w.add(ControlKind::Sheet, "?Sheet");
  sheet.wizard = true;
  w.add(ControlKind::Tab, "?Tab1", "One", &sheet);
  w.add(ControlKind::Entry, "?OnTab2", "", &w.add(ControlKind::Tab, "?Tab2", "Two", &sheet));
  w.add(ControlKind::DropList, "?Kind").bind(ref(kind)).choices("A|B|C");
  std::vector<std::string> events;
  while (w.accept()) events.push_back(ev(w));
  script.verify_done();
  EXPECT_EQ(events, (std::vector<std::string>{"OpenWindow", "Selected ?List", "NewSelection ?List", "Selected ?Sheet",
                                              "NewSelection ?Sheet", "Selected ?Kind", "CloseWindow"}));

  // A wizard's tabs have no headers for the user to click.
  ScriptDriver wizard;
  wizard.choose("?Sheet", "Two");
  Window w2("Wizard");
  auto& s2 = w2.add(ControlKind::Sheet, "?Sheet");
  s2.wizard = true;
  w2.add(ControlKind::Tab, "?Tab1", "One", &s2);
  w2.add(ControlKind::Tab, "?Tab2", "Two", &s2);
  EXPECT_THROW(
      {
        while (w2.accept()) {
        }
      },
      ScriptError);
}

} // namespace

namespace {

TEST(Window, DateEntriesTakeTypedDatesThroughTheirPicture) {
  ScriptDriver script;
  klv::rt::Long due = 0;
  script
      .then([](Window& w) { EXPECT_EQ(w.control("?Due").screen, std::string(8, ' ')); })  // no date: blank
      .type("?Due", "3/7/2024")
      .then([&](Window& w) {
        EXPECT_EQ(due, klv::rt::date(3, 7, 2024));
        EXPECT_EQ(w.control("?Due").shown(), "03/07/24");
      })
      .close_window();
  Window w("Dates");
  w.add(ControlKind::Entry, "?Due").bind(klv::rt::ref_date(due)).pict("@d01b");
  while (w.accept()) {
  }
  script.verify_done();
}

// Tab and Shift+Tab select the whole text of the entry they enter, so keys typed next
// replace it, as in every Windows program; a click places the caret after the text, and
// what is typed there goes in at the caret.
TEST(Window, TabSelectsTheEntrysTextAndTypingReplacesIt) {
  ScriptDriver script;
  Money amount = Money("0.00");
  klv::rt::Long due = klv::rt::date(1, 15, 2026);
  Text<8> code;
  code = "OLD";
  script.focus("?Code")
      .key(Key::ShiftTab)
      .then([](Window& w) {
        const Control& c = w.control("?Due");
        EXPECT_EQ(w.focus(), &c);
        EXPECT_EQ(c.sel_start, 1);
        EXPECT_EQ(c.sel_end, static_cast<int>(c.screen.size()));
      })
      .keys("?Due", "3/7/2026")
      .key(Key::ShiftTab)
      .keys("?Amount", "85.40")
      .key(Key::Tab)
      .key(Key::Tab)
      .keys("?Code", "NEW")
      .key(Key::ShiftTab)
      .click("?Code")
      .keys("?Code", "9")
      .key(Key::Tab)
      .close_window();
  Window w("Typing Over");
  w.add(ControlKind::Entry, "?Amount").bind(ref(amount)).pict("@n-12.2");
  w.add(ControlKind::Entry, "?Due").bind(klv::rt::ref_date(due)).pict("@d1");
  w.add(ControlKind::Entry, "?Code").bind(ref(code)).pict("@s8").set_case(TextCase::Upper);
  while (w.accept()) {
  }
  script.verify_done();
  EXPECT_EQ(amount, Money("85.40"));
  EXPECT_EQ(due, klv::rt::date(3, 7, 2026));
  EXPECT_EQ(code, "NEW9");
}

} // namespace

namespace {

// A report run: a progress window ticks until done, then a completion message.
struct ReportRun {
  int pages = 0;
  bool cancelled = false;
  void progress(int total) {
    Window w("Progress...");
    w.add(ControlKind::Progress, "?Progress:Thermometer");
    w.add(ControlKind::Button, "?Progress:Cancel", "Cancel");
    w.timer = 10;
    while (w.accept()) {
      if (w.event() == Event::Timer) {
        w.control("?Progress:Thermometer").progress = ++pages * 100 / total;
        if (pages == total) w.post(Event::CloseWindow);
      }
      if (w.event() == Event::Accepted && w.field() == "?Progress:Cancel") {
        cancelled = true;
        w.post(Event::CloseWindow);
      }
    }
    message(cancelled ? "Report cancelled." : "Report complete.", "Vendor List", MessageIcon::Tick);
  }
  void browse(int total) {
    Window w("Vendor Reports");
    w.add(ControlKind::Button, "?Print", "&Print");
    w.add(ControlKind::Button, "?Close", "Close");
    while (w.accept()) {
      if (w.event() != Event::Accepted) continue;
      if (w.field() == "?Print") progress(total);
      if (w.field() == "?Close") w.post(Event::CloseWindow);
    }
  }
};

TEST(Window, TimedWindowsTickWhileTheScriptWaitsForSomethingElse) {
  {
    ScriptDriver script;  // the answer and the Close are not for the progress window
    script.press("?Print").answer("&OK", "Report complete.").press("?Close");
    ReportRun r;
    r.browse(5);
    script.verify_done();
    EXPECT_EQ(r.pages, 5);
  }
  {
    ScriptDriver script;  // a step on the progress window's own control runs at once
    script.press("?Print").press("?Progress:Cancel").answer(1, "cancelled").expect_window("Vendor Reports")
        .press("?Close");
    ReportRun r;
    r.browse(5);
    script.verify_done();
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.pages, 0);
  }
  {
    ScriptDriver script;  // expect_window() lets the progress window tick first
    script.press("?Print").expect_window("Vendor Reports").then([](Window& w) { w.post(Event::CloseWindow); });
    ReportRun r;
    EXPECT_THROW(r.browse(3), ScriptError);  // the completion message was not answered
    EXPECT_EQ(r.pages, 3);
  }
}

} // namespace

namespace {

// A key the procedure answers by posting a button's Accepted presses the button as a click
// does: the entry typed into and not yet left is taken first (its Accepted comes before the
// button's), and a text the entry refuses keeps the button from acting. The script types
// key by key and presses the key at once, as a person does.
TEST(Window, AKeyThatPressesAButtonTakesTheEntryTypedIntoFirst) {
  struct Case {
    const char* typed;
    bool by_window;  // F10 alerted on the window (else on the entry)
    const char* amount;
    std::vector<std::string> events;
  } cases[] = {
      {"25000", true, "25000.00", {"Selected ?Amount", "Accepted ?Amount", "Accepted ?OK", "CloseWindow"}},
      {"120.5", false, "120.50", {"Selected ?Amount", "Accepted ?Amount", "Accepted ?OK", "CloseWindow"}},
      // Refused: the message, the entry keeps the focus and OK is not pressed; Esc leaves.
      {"12x", true, "7.00", {"Selected ?Amount", "Selected ?Amount", "CloseWindow"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptDriver script;
    script.keys("?Amount", c.typed).key(Key::F10);
    if (std::string(c.typed) == "12x") script.answer("&OK", "is not a number").key(Key::Esc);
    Money amount = Money("7");
    Window w("Changing a Line");
    w.add(ControlKind::Entry, "?Amount").bind(ref(amount)).pict("@n-12.2");
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    if (c.by_window) w.alert(Key::F10);
    else w.control("?Amount").alert(Key::F10);
    std::vector<std::string> events;
    while (w.accept()) {
      const Event e = w.event();
      if (e == Event::OpenWindow) w.select("?Amount");
      if (e == Event::AlertKey && w.keycode() == Key::F10) w.post(Event::Accepted, "?OK");
      if (e == Event::Selected || e == Event::Accepted || e == Event::CloseWindow) events.push_back(ev(w));
      if (e == Event::Accepted && w.field() == "?OK") w.post(Event::CloseWindow);
    }
    script.verify_done();
    EXPECT_EQ(amount, Money(c.amount));
    EXPECT_EQ(events, c.events);
  }
}

}  // namespace
