// The equipment picker: the shared picker over EQHEADER by equipment id, inactive equipment
// marked.
#include "siblings/klveq/BROWSEEQHEADER.hpp"

#include "klvdata/files/EQHEADER.hpp"
#include "siblings/ledger_picker.hpp"

namespace klveq {

void BROWSEEQHEADER() {
  using namespace klvdata;
  siblings::RunLedgerPicker({"Select Equipment", &EQHEADER, &EQHEADER.KeyEquipmentID, "EQH:EquipmentID",
                             {{"Equipment", "EQH:EquipmentID", "@s10", 50},
                              {"Description", "EQH:Description", "@s30", 150},
                              {"Status", "", "@s8", 40, false,
                               [] { return klv::rt::Value(EQH.Active != 0 ? "" : "Inactive"); }}}});
}

}  // namespace klveq
