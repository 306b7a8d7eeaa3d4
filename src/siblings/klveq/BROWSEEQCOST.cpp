// The equipment cost category picker: the shared picker over EQCOST for the equipment in
// EQUIPFIELD, each category with its description.
#include "siblings/klveq/BROWSEEQCOST.hpp"

#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/ledger_picker.hpp"

namespace klveq {

void BROWSEEQCOST() {
  using namespace klvdata;
  siblings::RunLedgerPicker({"Select an Equipment Cost Category", &EQCOST, &EQCOST.KeyEquipCategory, "EQC:CostCategory",
                             {{"Category", "EQC:CostCategory", "@s10", 50},
                              {"Description", "EQD:Description", "@s30", 150},
                              {"Unit", "EQC:UnitName", "@s5", 30}},
                             {{"EQC:EquipmentID", klv::rt::Value(klv::rt::clip(EQUIPFIELD.str()))}},
                             {{&EQCODE, &EQCODE.KeyCategoryID, {"EQC:CostCategory"}}}});
}

}  // namespace klveq
