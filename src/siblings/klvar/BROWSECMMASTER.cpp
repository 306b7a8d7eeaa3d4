// The contact picker: the shared picker over CMMASTER by record id.
#include "siblings/klvar/BROWSECMMASTER.hpp"

#include "klvdata/files/CMMASTER.hpp"
#include "siblings/picker.hpp"

namespace klvar {

void BROWSECMMASTER() {
  using namespace klvdata;
  siblings::RunPicker({"Select a Contact", &CMMASTER, &CMMASTER.KeyRecordID, "CMM:RecordID",
                       {{"ID", "CMM:RecordID", "@n_8", 40, true},
                        {"Name", "CMM:Name", "@s50", 160},
                        {"City", "CMM:City", "@s30", 80},
                        {"State", "CMM:State", "@s2", 20}}});
}

}  // namespace klvar
