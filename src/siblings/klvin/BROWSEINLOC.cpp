// The inventory location picker: the shared picker over INLOC by location id.
#include "siblings/klvin/BROWSEINLOC.hpp"

#include "klvdata/files/INLOC.hpp"
#include "siblings/ledger_picker.hpp"

namespace klvin {

void BROWSEINLOC() {
  using namespace klvdata;
  siblings::RunLedgerPicker({"Select a Location", &INLOC, &INLOC.KeyLocationID, "INL:LocationID",
                             {{"Location", "INL:LocationID", "@s10", 50}, {"Description", "INL:Description", "@s60", 200}}});
}

}  // namespace klvin
