#pragma once
// The library's auto-entry aid (the class library's EasyAutoEntryClass): one object,
// EasyAutoEntry(); ToggleEasyAutoEntryAP switches it on or off from GLO:EasyAutoEntry and
// points it at the store in the company folder.
#include "platform/abc/auto_entry.hpp"

namespace klvap {

using EasyAutoEntryClass = klv::abc::EasyAutoEntryClass;

// The library's single auto-entry object; its store starts as "EasyAutoEntry.tps" in the
// current folder. It is the one front ends ask for suggestions while the user types.
EasyAutoEntryClass& EasyAutoEntry();

void ToggleEasyAutoEntryAP();

}  // namespace klvap
