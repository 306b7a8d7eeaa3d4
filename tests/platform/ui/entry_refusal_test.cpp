// Entries refuse what their picture cannot show or their variable cannot hold: a message
// names the field and what it takes, the focus stays, the variable keeps its value and
// no Accepted is raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

namespace {

using namespace klv::ui;
using namespace klv::rt;

// Terms and a certificate, as a vendor record keeps them.
struct Terms {
  Byte due_days = 30;
  Byte box = 7;
  Decimal<5, 2> rate = Decimal<5, 2>(2);
  Decimal<13, 2> coverage = Decimal<13, 2>(500);
  Long expires = date(6, 30, 2026);
  Long started = date(1, 2, 2020);
  std::vector<std::string> accepted;
  std::vector<std::string> selected;

  void run() {
    Window w("Terms");
    w.add(ControlKind::Prompt, "?DueDays:Prompt", "Due &Days:");
    w.add(ControlKind::Entry, "?DueDays").bind(ref(due_days)).pict("@n3");
    w.add(ControlKind::Prompt, "?Box:Prompt", "1099 Box:");
    w.add(ControlKind::Entry, "?Box").bind(ref(box)).pict("@n2");
    w.add(ControlKind::Prompt, "?Rate:Prompt", "Discount Rate:");
    w.add(ControlKind::Entry, "?Rate").bind(ref(rate)).pict("@n7.2");
    Control& g = w.add(ControlKind::Group, "?Liab", "General Liability");
    w.add(ControlKind::Prompt, "?Coverage:Prompt", "Coverage:", &g);
    w.add(ControlKind::Entry, "?Coverage", "", &g).bind(ref(coverage)).pict("@n-15.2");
    w.add(ControlKind::Prompt, "?Expires:Prompt", "Expiration Date:", &g);
    w.add(ControlKind::Entry, "?Expires", "", &g).bind(ref_date(expires)).pict("@d1b");
    w.add(ControlKind::Entry, "?Started").bind(ref_date(started)).pict("@d2");
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    w.add(ControlKind::Button, "?Cancel", "&Cancel").cancels = true;
    while (w.accept()) {
      if (w.event() == Event::Selected) selected.emplace_back(w.field());
      if (w.event() != Event::Accepted) continue;
      accepted.emplace_back(w.field());
      if (w.field() == "?OK" || w.field() == "?Cancel") w.post(Event::CloseWindow);
    }
  }
};

class EntryRefusal : public testing::Test {
 protected:
  void SetUp() override { fix_clock(date(12, 12, 2026), 1); }
  void TearDown() override { release_clock(); }
};

// Each refused text: the message it raises, and afterwards the focus is still on the
// entry, its text is as typed and every variable is as it was.
TEST_F(EntryRefusal, ValuesThatDoNotFitAreRefusedAtEntry) {
  struct Case {
    const char* entry;
    const char* typed;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"?DueDays", "300", "Due Days: \"300\" is out of range. Enter a number from 0 to 255."},
      {"?DueDays", "-1", "Due Days: \"-1\" cannot be negative. Enter a number from 0 to 255."},
      {"?DueDays", "1000", "Due Days: \"1000\" is too large. Enter a number from 0 to 255."},
      {"?Box", "999", "1099 Box: \"999\" is too large. Enter a number from 0 to 99."},
      {"?Rate", "1000", "Discount Rate: \"1000\" is out of range. Enter a number from 0.00 to 999.99."},
      {"?Rate", "-150", "Discount Rate: \"-150\" cannot be negative."},
      {"?Rate", "999.995", "Discount Rate: \"999.995\" has more than 2 decimal places."},
      // digits typed after a figure that was not selected: refused, never rounded away
      {"?Coverage", "200.00120", "Coverage (General Liability): \"200.00120\" has more than 2 decimal places."},
      {"?DueDays", "2.5", "Due Days: \"2.5\" has more than 0 decimal places."},
      {"?Coverage", "1e10",
       "Coverage (General Liability): \"1e10\" is not a number. Enter a number from -99,999,999,999.99 to "
       "99,999,999,999.99."},
      {"?Expires", "13/45/2020", "Expiration Date (General Liability): \"13/45/2020\" is not a date."},
      {"?Expires", "02/30/2021", "\"02/30/2021\" is not a date"},
      {"?Expires", "12/31/9999",
       "\"12/31/9999\" is outside the years the entry shows. Enter a date from January 1, 1946 to December 31, "
       "2045, or leave it blank."},
      {"?Started", "12/32/2020", "Started: \"12/32/2020\" is not a date. Enter a date from January 1, 1801"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " <- " + c.typed);
    Terms t;
    const Terms before = t;
    ScriptDriver script;
    script.type(c.entry, c.typed)
        .answer("&OK", c.message)
        .then([&](Window& w) {
          ASSERT_NE(w.focus(), nullptr);
          EXPECT_EQ(w.focus()->equate(), c.entry);
          EXPECT_EQ(w.control(c.entry).screen, c.typed);
        })
        .press("?OK")  // the entry refuses again and OK is not pressed
        .answer("&OK", c.message)
        .then([&](Window& w) { EXPECT_EQ(w.control(c.entry).screen, c.typed); })
        .press("?Cancel");  // Cancel leaves the entry unchecked and acts
    t.run();
    script.verify_done();
    EXPECT_EQ(t.due_days, before.due_days);
    EXPECT_EQ(t.box, before.box);
    EXPECT_EQ(t.rate, before.rate);
    EXPECT_EQ(t.coverage, before.coverage);
    EXPECT_EQ(t.expires, before.expires);
    EXPECT_EQ(t.started, before.started);
    EXPECT_EQ(t.accepted, std::vector<std::string>{"?Cancel"});
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[0].title, "Invalid Entry");
  }
}

TEST_F(EntryRefusal, ValuesThatFitAreTaken) {
  Terms t;
  ScriptDriver script;
  script.type("?DueDays", "255")
      .type("?Box", "")
      .type("?Rate", "99.990")  // zeros past the picture's places are no decimals
      .type("?Coverage", "-1,250.5")
      .type("?Expires", "")  // an empty entry is still no date
      .type("?Started", "12/31/9999")
      .then([](Window& w) { EXPECT_EQ(w.control("?Rate").shown(), "99.99"); })
      .press("?OK");
  t.run();
  script.verify_done();
  EXPECT_TRUE(script.messages().empty());
  EXPECT_EQ(t.due_days, 255);
  EXPECT_EQ(t.box, 0);
  EXPECT_EQ(t.rate.to_string(), "99.99");
  EXPECT_EQ(t.coverage.to_string(), "-1250.5");
  EXPECT_EQ(t.expires, 0);
  EXPECT_EQ(t.started, date(12, 31, 9999));
  EXPECT_EQ(t.accepted, (std::vector<std::string>{"?DueDays", "?Box", "?Rate", "?Coverage", "?Expires", "?Started", "?OK"}));
}

// Digits typed into the entry that has the focus when a dialog opens, or that the program
// selects, replace its figure ("0.00" + 120 is 120, never "0.00120" rounded to 0.00);
// typed after the figure (a click puts the caret there) they are refused, not rounded.
TEST_F(EntryRefusal, TypingIntoTheEntryADialogOpensOnReplacesItsFigure) {
  Decimal<15, 4> quantity;
  Decimal<15, 2> amount = Decimal<15, 2>(200);
  ScriptDriver script;
  script
      .then([](Window& w) {
        const Control& q = w.control("?Qty");
        EXPECT_EQ(w.focus(), &q);
        EXPECT_EQ(q.sel_start, 1);
        EXPECT_EQ(q.sel_end, static_cast<int>(q.screen.size()));
      })
      .keys("?Qty", "120")
      .key(Key::Tab)
      .then([](Window& w) { w.select("?Amount"); })
      .keys("?Amount", "1014")
      .key(Key::Tab)
      .click("?Amount")
      .keys("?Amount", "120")
      .key(Key::Tab)
      .answer("&OK", "Amount: \"1,014.00120\" has more than 2 decimal places.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?Amount"); })
      .press("?Cancel");
  Window w("Change Quantity");
  w.add(ControlKind::Prompt, "?Qty:Prompt", "&Quantity:");
  w.add(ControlKind::Entry, "?Qty").bind(ref(quantity)).pict("@n-14.2");
  w.add(ControlKind::Prompt, "?Amount:Prompt", "&Amount:");
  w.add(ControlKind::Entry, "?Amount").bind(ref(amount)).pict("@n-15.2");
  w.add(ControlKind::Button, "?Cancel", "&Cancel").cancels = true;
  while (w.accept())
    if (w.event() == Event::Accepted && w.field() == "?Cancel") w.post(Event::CloseWindow);
  script.verify_done();
  EXPECT_EQ(quantity.to_string(), "120");
  EXPECT_EQ(amount.to_string(), "1014");
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].title, "Invalid Entry");
}

// Leaving a refused entry by Tab, Enter or the mouse does not move on; the corrected text
// is taken when it is left again.
TEST_F(EntryRefusal, TheFocusStaysUntilTheTextIsCorrected) {
  Terms t;
  ScriptDriver script;
  script.focus("?DueDays")
      .then([](Window& w) { w.input_text(w.control("?DueDays"), "300"); })
      .key(Key::Tab)
      .answer("&OK", "Due Days")
      .key(Key::Enter)  // would press the default button
      .answer("&OK", "Due Days")
      .focus("?Rate")
      .answer("&OK", "Due Days")
      .then([](Window& w) {
        EXPECT_EQ(w.focus()->equate(), "?DueDays");
        EXPECT_TRUE(w.control("?DueDays").touched);
        w.input_text(w.control("?DueDays"), "45");
      })
      .key(Key::Tab)
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?Box"); })
      .press("?OK");
  t.run();
  script.verify_done();
  EXPECT_EQ(t.due_days, 45);
  EXPECT_EQ(t.accepted, (std::vector<std::string>{"?DueDays", "?OK"}));
  // Each refusal puts the focus back on the entry with a Selected of its own (the entry
  // has the focus from the start).
  EXPECT_EQ(t.selected, (std::vector<std::string>{"?DueDays", "?DueDays", "?DueDays", "?Box"}));
}

// A button pressed while the focused entry holds a text not yet left: the entry is
// completed first and refuses, and the button is not pressed. A mouse click focuses the
// button before it presses it: the press after a refused focus move shows no second
// message. Cancel, focused or pressed, checks nothing.
TEST_F(EntryRefusal, AButtonPressCompletesTheEntryFirst) {
  Terms t;
  ScriptDriver script;
  script.focus("?Rate")
      .then([](Window& w) { w.input_text(w.control("?Rate"), "-150"); })
      .press("?OK")
      .answer("&OK", "Discount Rate: \"-150\" cannot be negative")
      .focus("?OK")  // the click: focus first...
      .answer("&OK", "Discount Rate")
      .press("?OK")  // ... then the press, dropped without a second message
      .then([](Window& w) {
        EXPECT_EQ(w.focus()->equate(), "?Rate");
        EXPECT_EQ(w.control("?Rate").screen, "-150");
      })
      .focus("?Cancel")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?Cancel"); })
      .press("?Cancel");
  t.run();
  script.verify_done();
  EXPECT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(t.rate.to_string(), "2");
  EXPECT_EQ(t.accepted, std::vector<std::string>{"?Cancel"});
}

TEST_F(EntryRefusal, UpdateNeverStoresARefusedText) {
  Terms t;
  ScriptDriver script;
  script.then([&](Window& w) {
    w.control("?DueDays").screen = "300";
    w.control("?Rate").screen = "1000";
    w.control("?Box").screen = "12";
    w.update();
  }).close_window();
  t.run();
  script.verify_done();
  EXPECT_EQ(t.due_days, 30);
  EXPECT_EQ(t.rate.to_string(), "2");
  EXPECT_EQ(t.box, 12);
}

// A variable that the program set to what its entry's picture cannot give back (a date
// outside the century window of a two-digit year, a text longer than its picture) keeps
// its value when the window takes the controls back: an entry nobody typed into shows
// the value, it does not hold a new one.
TEST_F(EntryRefusal, UpdateLeavesAVariableTheEntryOnlyShows) {
  Terms t;
  t.expires = date(1, 30, 2046);  // shown as 01/30/46, which reads back as 1946
  Text<40> name("Northern Electrical Contractors of Ohio");
  ScriptDriver script;
  script.then([&](Window& w) {
    w.add(ControlKind::Entry, "?Name").bind(ref(name)).pict("@s20");
    w.display();
    EXPECT_EQ(w.control("?Expires").shown(), "1/30/46");
    w.update();
    EXPECT_EQ(t.expires, date(1, 30, 2046));
    EXPECT_EQ(clip(name), "Northern Electrical Contractors of Ohio");
    // A text put into the entry is taken as it stands.
    w.set_text("?Expires", "2/1/45");
    EXPECT_EQ(t.expires, date(2, 1, 2045));
  }).close_window();
  t.run();
  script.verify_done();
}

// A vendor's code, name and note, as a form keeps them: a 10-character code, a
// 40-character name behind a 20-character picture, a multi-line note.
struct Names {
  Text<10> code;
  Text<40> name;
  Text<60> note;
  std::vector<std::string> accepted;

  void run() {
    Window w("Names");
    w.add(ControlKind::Prompt, "?Code:Prompt", "Code:");
    w.add(ControlKind::Entry, "?Code").bind(ref(code)).pict("@s10");
    w.add(ControlKind::Prompt, "?Name:Prompt", "Vendor Name:");
    w.add(ControlKind::Entry, "?Name").bind(ref(name)).pict("@s20");
    w.add(ControlKind::Prompt, "?Note:Prompt", "Note:");
    w.add(ControlKind::Text, "?Note").bind(ref(note)).pict("@s60");
    w.add(ControlKind::Button, "?OK", "&OK");
    while (w.accept()) {
      if (w.event() != Event::Accepted) continue;
      accepted.emplace_back(w.field());
      if (w.field() == "?OK") w.post(Event::CloseWindow);
    }
  }
};

// Typing stops at the field's width, or at its picture's where that is narrower.
TEST_F(EntryRefusal, TypingStopsAtTheFieldsWidth) {
  Names n;
  ScriptDriver script;
  script.type("?Code", std::string(10000, 'Q'))
      .then([](Window& w) {
        EXPECT_EQ(w.control("?Code").max_length(), 10);
        EXPECT_EQ(w.control("?Code").screen, std::string(10, 'Q'));
        EXPECT_EQ(w.control("?Name").max_length(), 20);  // the picture holds less than the field
      })
      .type("?Name", "Northern Electrical Contractors of Ohio")
      .type("?Note", std::string(61, 'n'))
      .press("?OK");
  n.run();
  script.verify_done();
  EXPECT_EQ(std::string(n.code), std::string(10, 'Q'));
  EXPECT_EQ(clip(n.name), "Northern Electrical");
  EXPECT_EQ(std::string(n.note), std::string(60, 'n'));
}

// Control characters typed or pasted are left out, and the entry says so once before it
// lets the text go; a multi-line text keeps its line ends.
TEST_F(EntryRefusal, ControlCharactersAreRemovedAndNamed) {
  Names n;
  n.name = "Acme";
  ScriptDriver script;
  script.type("?Name", "\x01" "Acme\x07 Supply\x1B[31m\x7F")
      .answer("&OK", "Vendor Name: the control characters typed or pasted (SOH, BEL, ESC, DEL) cannot be stored "
                     "and have been removed. Check the text, then continue.")
      .then([&n](Window& w) {
        EXPECT_EQ(clip(n.name), "Acme");  // not yet taken
        EXPECT_EQ(w.control("?Name").screen, "Acme Supply[31m");
        EXPECT_EQ(w.focus()->equate(), "?Name");
        // update() takes no text that still holds one.
        w.input_text(w.control("?Name"), "Acme\x1B Supply");
        w.update();
        EXPECT_EQ(clip(n.name), "Acme");
      })
      .type("?Note", "Call first.\r\nAsk for\tBo\x1B.")
      .answer("&OK", "Vendor Name: the control characters typed or pasted (ESC)")  // leaving it, again
      .answer("&OK", "Note: the control characters typed or pasted (ESC)")
      .press("?OK");
  n.run();
  script.verify_done();
  EXPECT_EQ(clip(n.name), "Acme Supply");
  EXPECT_EQ(clip(n.note), "Call first.\r\nAsk for\tBo.");
  EXPECT_EQ(n.accepted, (std::vector<std::string>{"?Name", "?Note", "?OK"}));
}

// Letters typed that the company's character set cannot keep are named, not made "?".
TEST_F(EntryRefusal, CharactersTheCharacterSetCannotKeepAreNamed) {
  Names n;
  ScriptDriver script;
  // "Cohen" and the Hebrew letters shin, lamed, vav and final mem; "é" is kept.
  script.type_utf8("?Name", "Cohen caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")
      .answer("&OK", "Vendor Name: Characters that the company's character set (Windows-1252) cannot keep have "
                     "been removed (U+05E9, U+05DC, U+05D5, U+05DD). Check the text, then continue.")
      .then([](Window& w) { EXPECT_EQ(w.control("?Name").screen, "Cohen caf\xE9 "); })
      .press("?OK");
  n.run();
  script.verify_done();
  EXPECT_EQ(clip(n.name), "Cohen caf\xE9");
}

} // namespace
