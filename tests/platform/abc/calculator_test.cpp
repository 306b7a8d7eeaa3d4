// The pop-up calculator on F12: exact arithmetic, the result put back into the focused
// numeric entry through its picture, and the entries it does not serve.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/abc/calculator.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/help.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace klv;
using namespace klv::ui;

TEST(CalculatorArithmetic, EvaluatesExactlyAndRefusesWhatCannotBeWorkedOut) {
  const std::string deep(500, '(');
  const struct {
    const char* expression;
    std::optional<const char*> value;
  } cases[] = {
      {"12.5*3", "37.5"},
      {"0.1 + 0.2", "0.3"},
      {"-(2+3)*4", "-20"},
      {"2+3*4-6/4", "12.5"},
      {"10/4", "2.5"},
      {".5+5.", "5.5"},
      {"--2", "2"},
      {"7/0", std::nullopt},
      {"7/(2-2)", std::nullopt},
      {"2*(3", std::nullopt},
      {"1..2", std::nullopt},
      {"3 4", std::nullopt},
      {"2+", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999999999999999999999*10", std::nullopt},
      {deep.c_str(), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto v = abc::GCalcClass::Evaluate(c.expression);
    if (c.value) {
      ASSERT_TRUE(v.has_value()) << c.expression;
      EXPECT_EQ(v->to_string(), *c.value) << c.expression;
    } else {
      EXPECT_FALSE(v.has_value()) << c.expression << " gave " << v->to_string();
    }
  }
}

class Calculator : public ::testing::Test {
 protected:
  void SetUp() override { calc_.Install(); }

  // An invoice window with an amount, a read-only total, a date, a note and a narrow
  // amount, run until closed; counts the amount's Accepted events.
  void run() {
    Window w("Invoice");
    w.add(ControlKind::Entry, "?Amount").bind(rt::ref(amount)).pict("@n-15.2");
    w.add(ControlKind::Entry, "?Total").bind(rt::ref(total)).pict("@n-15.2").read_only = true;
    w.add(ControlKind::Entry, "?Due").bind(rt::ref(due)).pict("@d2");
    w.add(ControlKind::Entry, "?Note").bind(rt::ref(note)).pict("@s20");
    w.add(ControlKind::Entry, "?Small").bind(rt::ref(small)).pict("@n6.2");
    w.open();
    while (w.accept())
      if (w.event() == Event::Accepted && w.field() == "?Amount") ++accepted;
  }
  // What a control shows, without the blanks its picture pads it with.
  static std::string screen(Window& w, const char* equate) {
    const std::string& s = w.control(equate).screen;
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
  }

  abc::GCalcClass calc_;
  rt::Decimal<13, 2> amount = rt::Dec(4);
  rt::Decimal<13, 2> total = rt::Dec(100);
  rt::Long due = 80000;
  rt::Text<20> note;
  rt::Decimal<6, 2> small = rt::Dec(1);
  int accepted = 0;
};

TEST_F(Calculator, TheResultReplacesTheEntryAndIsAcceptedWhenLeft) {
  ScriptDriver script;
  script.focus("?Amount").key(Key::F12)
      .expect_window("Calculator")
      .then([](Window& w) { EXPECT_EQ(screen(w, "?Calc:Display"), "4"); })
      // A digit starts afresh from the value on show.
      .press("?Calc:1").press("?Calc:2").press("?Calc:Point").press("?Calc:5")
      .press("?Calc:Times").press("?Calc:3").press("?Calc:Equals")
      .then([](Window& w) { EXPECT_EQ(screen(w, "?Calc:Display"), "37.5"); })
      .press("?Calc:OK")
      .expect_window("Invoice")
      .then([this](Window& w) {
        EXPECT_EQ(screen(w, "?Amount"), "37.50");
        EXPECT_EQ(accepted, 0);
      })
      .key(Key::Tab)
      // An operator goes on from the value on show; Cancel leaves the entry.
      .focus("?Amount").key(Key::F12)
      .press("?Calc:Plus").press("?Calc:2").press("?Calc:OK")
      .key(Key::Tab)
      .focus("?Amount").key(Key::F12)
      .press("?Calc:9").press("?Calc:Cancel")
      .then([](Window& w) { EXPECT_EQ(screen(w, "?Amount"), "39.50"); })
      .close_window();
  run();
  script.verify_done();
  EXPECT_EQ(amount, rt::Dec::parse("39.5").value());
  EXPECT_EQ(accepted, 2);
}

TEST_F(Calculator, TypedExpressionsErrorsAndRoundingToThePicture) {
  ScriptDriver script;
  script.focus("?Amount").key(Key::F12)
      .type("?Calc:Display", "(10 - 4) / 4").press("?Calc:Equals")
      .then([](Window& w) { EXPECT_EQ(screen(w, "?Calc:Display"), "1.5"); })
      .type("?Calc:Display", "1/0").press("?Calc:Equals")
      .then([](Window& w) { EXPECT_EQ(screen(w, "?Calc:Display"), "Error"); })
      .press("?Calc:OK")  // an error is not taken
      .expect_window("Calculator")
      .press("?Calc:7")
      .then([](Window& w) { EXPECT_EQ(screen(w, "?Calc:Display"), "7"); })
      .press("?Calc:Clear")
      .type("?Calc:Display", "2/3").press("?Calc:OK")
      .then([](Window& w) { EXPECT_EQ(screen(w, "?Amount"), "0.67"); })
      // A result too wide for the entry's picture leaves the entry as it was.
      .focus("?Small").key(Key::F12)
      .type("?Calc:Display", "5000*5000").press("?Calc:OK")
      .then([](Window& w) { EXPECT_EQ(screen(w, "?Small"), "1.00"); })
      .close_window();
  run();
  script.verify_done();
  EXPECT_EQ(amount, rt::Dec::parse("0.67").value());
  EXPECT_EQ(small, rt::Dec(1));
  EXPECT_EQ(script.sounds(), 1);
}

TEST_F(Calculator, ReadOnlyDateAndTextEntriesDoNotOpenIt) {
  ScriptDriver script;
  script.focus("?Total").key(Key::F12)
      .focus("?Due").key(Key::F12)
      .focus("?Note").key(Key::F12)
      .close_window();
  run();
  script.verify_done();
  EXPECT_EQ(script.transcript_text().find("Calculator"), std::string::npos) << script.transcript_text();
}

// Drivers pass the key on while a calculator is installed; once it is gone the key does
// nothing.
TEST(CalculatorHotKey, WithoutTheCalculatorInstalledTheKeyDoesNothing) {
  rt::Decimal<13, 2> amount;
  {
    abc::GCalcClass calc;
    calc.Install();
    EXPECT_TRUE(answers_window_key(abc::GCalcClass::HotKey));
  }
  EXPECT_FALSE(answers_window_key(abc::GCalcClass::HotKey));
  ScriptDriver script;
  script.focus("?Amount").key(Key::F12).close_window();
  Window w("Invoice");
  w.add(ControlKind::Entry, "?Amount").bind(rt::ref(amount)).pict("@n-15.2");
  w.open();
  while (w.accept()) {
  }
  script.verify_done();
  EXPECT_EQ(script.transcript_text().find("Calculator"), std::string::npos);
}

}  // namespace
