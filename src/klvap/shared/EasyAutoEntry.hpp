#pragma once
// The library's auto-entry aid (the class library's EasyAutoEntryClass): one object,
// EasyAutoEntry(), that every window's entries register with. ToggleEasyAutoEntryAP
// (vendors/ToggleEasyAutoEntryAP.hpp) switches it on or off from the user's setting.
#include "platform/abc/auto_entry.hpp"

namespace klvap {

using EasyAutoEntryClass = klv::abc::EasyAutoEntryClass;

// The library's single auto-entry object; its store starts as "EasyAutoEntry.tps" in the
// current folder. It is the one front ends ask for suggestions while the user types.
EasyAutoEntryClass& EasyAutoEntry();

}  // namespace klvap
