#pragma once
// The library's auto-entry aid (the class library's EasyAutoEntryClass): one object,
// EasyAutoEntry() (shared/EasyAutoEntry.hpp); ToggleEasyAutoEntryAP switches it on or off
// from GLO:EasyAutoEntry and points it at the store in the company folder.
#include "klvap/shared/EasyAutoEntry.hpp"

namespace klvap {

void ToggleEasyAutoEntryAP();

}  // namespace klvap
