// The pop-up calculator: an expression parser over exact decimals that refuses deep
// nesting, the "Calculator" window with its buttons and keys, and F12 on a numeric entry (a
// result too wide for its picture leaves the entry as it was).
#include "platform/abc/calculator.hpp"

#include <cctype>

#include "platform/rt/picture.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/help.hpp"

namespace klv::abc {

namespace {

// Only spaces and tabs are stripped; text with nothing else comes back empty, which Ask takes as a
// blank display.
std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// Recursive descent over the expression; deep nesting is refused rather than left to
// exhaust the stack.
class Parser {
 public:
  // Keeps a view, not a copy, so the text must outlive the parser.
  explicit Parser(std::string_view text) : s_(text) {}

  // The whole text must be used up: "2 3" parses 2, stops before the 3 and is refused.
  std::optional<rt::Dec> whole() {
    auto v = sum();
    skip();
    if (!v || i_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  // Counts factor() calls in progress, signs as well as parentheses. The number inside takes a
  // level too, so 63 nested parentheses pass and 64 do not.
  static constexpr int kMaxDepth = 64;

  void skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool take(char ch) {
    skip();
    if (i_ < s_.size() && s_[i_] == ch) {
      ++i_;
      return true;
    }
    return false;
  }

  // Folds from the left as it reads, so 10-4-3 is (10-4)-3 = 3. An operand that fails ends the
  // whole parse.
  std::optional<rt::Dec> sum() {
    auto v = product();
    while (v) {
      if (take('+')) {
        auto r = product();
        if (!r) return std::nullopt;
        v = rt::Dec::add(*v, *r);
      } else if (take('-')) {
        auto r = product();
        if (!r) return std::nullopt;
        v = rt::Dec::sub(*v, *r);
      } else {
        break;
      }
    }
    return v;
  }

  // Called for each operand of sum(), which is what makes * and / bind tighter: in 2+3*4 the right
  // operand arrives as 12, giving 14.
  std::optional<rt::Dec> product() {
    auto v = factor();
    while (v) {
      if (take('*')) {
        auto r = factor();
        if (!r) return std::nullopt;
        v = rt::Dec::mul(*v, *r);
      } else if (take('/')) {
        auto r = factor();
        // A zero divisor is caught here, before div sees it; "5/(2-2)" becomes nullopt.
        if (!r || r->is_zero()) return std::nullopt;
        v = rt::Dec::div(*v, *r);
      } else {
        break;
      }
    }
    return v;
  }

  // A sign applies to the next factor only and may follow an operator: -2*3 is (-2)*3, and 2*-3 is
  // accepted.
  std::optional<rt::Dec> factor() {
    // Returning without lowering depth_ does no harm: the nullopt passes up through every caller
    // and ends this parse.
    if (++depth_ > kMaxDepth) return std::nullopt;
    std::optional<rt::Dec> v;
    if (take('-')) {
      v = factor();
      if (v) v = -*v;
    } else if (take('+')) {
      v = factor();
    } else if (take('(')) {
      v = sum();
      // An unclosed "(" discards the value already worked out inside it.
      if (v && !take(')')) v.reset();
    } else {
      v = number();
    }
    --depth_;
    return v;
  }

  // Gathers a run of digits and points without checking its shape; Dec::parse decides on something
  // like "1.2.3". An empty run, as after the operator in "2+", fails at once.
  std::optional<rt::Dec> number() {
    skip();
    const std::size_t from = i_;
    while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) != 0 || s_[i_] == '.')) ++i_;
    if (i_ == from) return std::nullopt;
    return rt::Dec::parse(s_.substr(from, i_ - from));
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

struct Button {
  const char* equate;
  const char* caption;
  const char* adds;  // what it adds to the display
  int column, row;
};

// Column and row are cells of a grid 34 by 20 units that Ask lays out. Cells (2,3) and (2,4) are
// left free for "=" and "C", placed there separately.
constexpr Button kButtons[] = {
    {"?Calc:7", "7", "7", 0, 0},     {"?Calc:8", "8", "8", 1, 0},     {"?Calc:9", "9", "9", 2, 0},
    {"?Calc:Divide", "/", "/", 3, 0}, {"?Calc:4", "4", "4", 0, 1},     {"?Calc:5", "5", "5", 1, 1},
    {"?Calc:6", "6", "6", 2, 1},     {"?Calc:Times", "*", "*", 3, 1}, {"?Calc:1", "1", "1", 0, 2},
    {"?Calc:2", "2", "2", 1, 2},     {"?Calc:3", "3", "3", 2, 2},     {"?Calc:Minus", "-", "-", 3, 2},
    {"?Calc:0", "0", "0", 0, 3},     {"?Calc:Point", ".", ".", 1, 3}, {"?Calc:Plus", "+", "+", 3, 3},
    {"?Calc:Open", "(", "(", 0, 4},  {"?Calc:Close", ")", ")", 1, 4},
};

constexpr const char* kDisplay = "?Calc:Display";
constexpr const char* kError = "Error";

}  // namespace

GCalcClass::~GCalcClass() {
  // The installed handler holds this object's address, so it must be gone before the object is.
  if (installed_) ui::set_window_key(HotKey, {});
}

// Arithmetic overflow arrives as an exception and leaves as nullopt, so callers have one kind of
// failure to handle.
std::optional<rt::Dec> GCalcClass::Evaluate(std::string_view expression) {
  try {
    return Parser(expression).whole();
  } catch (const rt::Overflow&) {
    return std::nullopt;
  }
}

std::string GCalcClass::Ask(std::string_view start) {
  ui::Window w("Calculator");
  w.place = {0, 0, 182, 130};
  ui::Control& display = w.add(ui::ControlKind::Entry, kDisplay).place(6, 6, 170, 12);
  display.screen = trimmed(start);
  for (const Button& b : kButtons)
    w.add(ui::ControlKind::Button, b.equate, b.caption).place(6 + b.column * 34, 24 + b.row * 20, 30, 16);
  w.add(ui::ControlKind::Button, "?Calc:Equals", "=").place(74, 84, 30, 16).make_default();
  w.add(ui::ControlKind::Button, "?Calc:Clear", "C").place(74, 104, 30, 16);
  w.add(ui::ControlKind::Button, "?Calc:OK", "OK").place(142, 24, 34, 16);
  w.add(ui::ControlKind::Button, "?Calc:Cancel", "Cancel").place(142, 44, 34, 16);

  // A value on show (the starting one or a result): a digit, point or "(" starts a new
  // expression, an operator goes on from it.
  std::string on_show = display.screen;
  // Text that is not a result empties on_show, so the next digit is added to it instead of
  // replacing it.
  auto show = [&](const std::string& text, bool result) {
    w.set_text(kDisplay, text);
    on_show = result ? text : std::string();
  };
  std::string taken;
  w.open();
  w.select(kDisplay);
  while (w.accept()) {
    if (w.event() != ui::Event::Accepted) continue;
    const std::string_view f = w.field();
    const std::string text = trimmed(display.screen);
    if (f == "?Calc:Cancel") {
      w.close();
    } else if (f == "?Calc:Clear") {
      show({}, false);
    } else if (f == "?Calc:Equals" || f == "?Calc:OK") {
      // On a blank display OK closes with an empty result, just as Cancel does, while "=" does
      // nothing.
      if (text.empty()) {
        if (f == "?Calc:OK") w.close();
        continue;
      }
      const std::optional<rt::Dec> v = Evaluate(text);
      // A failure under OK also keeps the window open, with nothing taken.
      if (!v) {
        show(kError, false);
      } else if (f == "?Calc:Equals") {
        show(v->to_string(), true);
      } else {
        taken = v->to_string();
        w.close();
      }
    } else {
      for (const Button& b : kButtons) {
        if (f != b.equate) continue;
        const char ch = b.adds[0];
        const bool starts = std::isdigit(static_cast<unsigned char>(ch)) != 0 || ch == '.' || ch == '(';
        std::string next = text;
        // With the result 12 on show, "7" gives "7" but "+" gives "12+". If the person has edited
        // the display it no longer equals on_show, and the digit is appended. "Error" is dropped
        // whichever button comes next.
        if (next == kError || (starts && !on_show.empty() && next == on_show)) next.clear();
        show(next + b.adds, false);
        break;
      }
    }
  }
  return taken;
}

bool GCalcClass::Numeric(const ui::Control& c) {
  if (c.kind() != ui::ControlKind::Entry && c.kind() != ui::ControlKind::Spin) return false;
  const auto parsed = rt::Picture::parse(c.picture);
  return parsed && parsed.picture->kind() == rt::Picture::Kind::Number;
}

bool GCalcClass::TakeKey(ui::Window& w) {
  ui::Control* c = w.focus();
  return c && TakeKey(w, *c);
}

bool GCalcClass::TakeKey(ui::Window& w, ui::Control& c) {
  if (!Numeric(c) || !c.visible() || !c.enabled() || c.read_only) return false;
  // What the control shows now, typed but not yet taken included.
  const rt::Dec current = rt::deformat(c.screen, c.picture).as_dec();
  const std::string result = Ask(current.to_string());
  // Empty means cancelled or blank; a result of zero is the text "0" and goes on.
  if (result.empty()) return false;
  const std::optional<rt::Dec> value = rt::Dec::parse(result);
  if (!value) return false;
  const std::string text = rt::format(rt::Value(*value), c.picture);
  // A result too wide for the picture would read back as nothing: the entry keeps its value.
  if (!text.empty() && text.find_first_not_of('#') == std::string::npos) {
    ui::beep();
    return false;
  }
  // Setting the text alone does not mark the entry as changed by the person; touched does that.
  w.set_text(c.equate(), text);
  c.touched = true;
  return true;
}

// The handler captures this, which is why installed_ is set for the destructor to act on. With no
// focused control the key does nothing.
void GCalcClass::Install() {
  installed_ = true;
  ui::set_window_key(HotKey, [this](ui::Window& w, ui::Control* c) {
    if (c) TakeKey(w, *c);
  });
}

GCalcClass& GCalc() {
  static GCalcClass calc;
  return calc;
}

}  // namespace klv::abc
