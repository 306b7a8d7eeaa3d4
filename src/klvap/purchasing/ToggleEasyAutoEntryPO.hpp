#pragma once
// The purchase order windows' switch of the library's auto-entry object: on or off from
// GLO:EasyAutoEntry, pointed at "EasyAutoEntry.tps" in the company folder (DATAPATH), the
// same object and the same steps as the vendor master's ToggleEasyAutoEntryAP.
namespace klvap {
void ToggleEasyAutoEntryPO();
}
