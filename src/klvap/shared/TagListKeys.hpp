#pragma once
// The keys of a list whose first column tags its rows (the check box icon): Space and a
// left click on the first column of a row press the window's tag button; a toggle pressed
// by Space then moves the list down a row, so that Space tags row after row.
#include "platform/ui/window.hpp"

namespace klvap {

enum class TagKey { None, Cycled, Pressed };

// The list `list`'s event in `w`: Space on its pre-alert is cycled (the list does not take
// it: `Cycled`); Space (setting `spaceBar`) or a left click on the first column of a row
// (selecting the row) posts Accepted to the tag button `tag` (`Pressed`). `None`: any
// other event, left to the window.
TagKey TakeTagListKey(klv::ui::Window& w, const char* list, const char* tag, bool& spaceBar);

// After the tag button's toggle: when Space pressed it (`spaceBar`, then cleared), the
// list is selected and moved down a row.
void AfterTagToggle(klv::ui::Window& w, const char* list, bool& spaceBar);

}  // namespace klvap
