// The inventory item picker: the shared picker over INMASTER by item id.
#include "siblings/klvin/BROWSEINMASTER.hpp"

#include "klvdata/files/INMASTER.hpp"
#include "siblings/ledger_picker.hpp"

namespace klvin {

void BROWSEINMASTER() {
  using namespace klvdata;
  siblings::RunLedgerPicker({"Select an Item", &INMASTER, &INMASTER.KeyItemID, "INM:ItemID",
                             {{"Item", "INM:ItemID", "@s25", 90},
                              {"Description", "INM:Description", "@s60", 200},
                              {"Unit", "INM:UnitName", "@s8", 40}}});
}

}  // namespace klvin
