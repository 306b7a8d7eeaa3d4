#pragma once
// The pop-up calculator: F12 in any window (Install makes the object the one the window
// layer calls) opens the "Calculator" window on the focused numeric entry or spin box
// that is not read-only, starting from the value it shows. The person types an
// arithmetic expression into "?Calc:Display" or uses the buttons "?Calc:0".."?Calc:9",
// "?Calc:Point", "?Calc:Plus", "?Calc:Minus", "?Calc:Times", "?Calc:Divide",
// "?Calc:Open", "?Calc:Close", "?Calc:Clear" (C), "?Calc:Equals" (=, also Enter: shows
// the result), "?Calc:OK" (takes the result) and "?Calc:Cancel". The result replaces the
// entry's value rounded to its picture's places; the entry shows it and accepts it when
// left, as if typed. Arithmetic is exact decimal; what cannot be worked out (a division
// by zero, a malformed expression, a number too large) shows "Error".
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/decimal.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window.hpp"

namespace klv::abc {

class GCalcClass {
 public:
  // The calculator's key in every window.
  static constexpr int HotKey = ui::Key::F12;

  GCalcClass() = default;
  ~GCalcClass();
  GCalcClass(const GCalcClass&) = delete;
  GCalcClass& operator=(const GCalcClass&) = delete;

  // Opens the calculator showing `start`; the result taken with OK as plain number text
  // ("37.5", "-2"), blank when the person cancelled or took a blank display.
  std::string Ask(std::string_view start = {});
  // The hot key on the window's focused control (or on `c`): a numeric entry or spin box,
  // visible, enabled and not read-only, gets the calculator's result. True when its value
  // was replaced.
  bool TakeKey(ui::Window& w);
  bool TakeKey(ui::Window& w, ui::Control& c);
  // Makes this object the hot key's handler in every window (until it is destroyed).
  void Install();

  // The value of an arithmetic expression of numbers, + - * /, unary signs and
  // parentheses; nullopt when it is malformed, divides by zero or overflows.
  static std::optional<rt::Dec> Evaluate(std::string_view expression);
  // A control the calculator serves: an entry or spin box with a number picture.
  static bool Numeric(const ui::Control& c);

 private:
  bool installed_ = false;
};

// The program's calculator.
GCalcClass& GCalc();

}  // namespace klv::abc
