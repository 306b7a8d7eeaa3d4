// The ship-to address picker: the shared picker over ARSHIPTO, limited to the customer in
// GLOBALREPORTLIMIT.
#include "siblings/klvar/BROWSEARSHIPTO.hpp"

#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/globals.hpp"
#include "siblings/ledger_picker.hpp"

namespace klvar {

void BROWSEARSHIPTO() {
  using namespace klvdata;
  siblings::RunLedgerPicker({"Select a Ship-To Address", &ARSHIPTO, &ARSHIPTO.KeyCustomerID, "",
                             {{"Name", "ARS:Name", "@s40", 150},
                              {"Address", "ARS:Address1", "@s40", 150},
                              {"City", "ARS:City", "@s25", 80},
                              {"State", "ARS:State", "@s2", 25},
                              {"Zip", "ARS:Zip", "@s10", 50}},
                             {{"ARS:CustomerID", klv::rt::Value(GLOBALREPORTLIMIT)}}});
}

}  // namespace klvar
