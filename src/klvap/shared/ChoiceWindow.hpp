#pragma once
// A small window that asks for one of a few choices, one button each: the first focus on
// the caller's button (or the first when it is disabled), Up and Down moving round the
// enabled buttons, a button's press choosing it and Esc choosing none. The purchase order
// browse asks the commitment type with it, the invoice batch the invoice type.
#include <functional>
#include <string>
#include <vector>

namespace klvap {

struct ChoiceButton {
  std::string equate;
  std::string text;
  std::string value;  // what choosing the button answers
  bool enabled = true;
};

struct ChoiceWindowSetup {
  std::string title;
  std::string procedure;  // the procedure's name, under which the window's place is kept
  std::string help;
  std::vector<ChoiceButton> buttons;
  std::string focus;       // the button focused first, when enabled
  int button_width = 0;    // >0: the buttons placed one under the other at this width
  // Takes the answer: the chosen button's value, or blank on Esc. A window closed
  // otherwise answers nothing.
  std::function<void(const std::string&)> take;
};

// Runs the window; GLOBALRESPONSE is RequestCompleted when a button was chosen.
void AskChoice(const ChoiceWindowSetup& setup);

}  // namespace klvap
