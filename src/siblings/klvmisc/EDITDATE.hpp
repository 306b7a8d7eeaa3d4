#pragma once
// The suite's date keys in a date entry: answers the date the key makes of `date`.
// T today; + = ] next day; - [ previous day; Shift+= / keypad + next week... (see the
// source for the full table). A key it does not know leaves the date unchanged.
#include <span>

#include "platform/rt/types.hpp"

namespace klvmisc {
klv::rt::Long EDITDATE(klv::rt::Long date, int keycode);
// The keys EDITDATE knows, which date entries alert.
std::span<const int> DateKeys();
bool IsDateKey(int keycode);
}
