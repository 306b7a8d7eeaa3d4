// The cost code picker: the shared picker over JCCODE by cost code, with a locator on the
// code.
#include "siblings/klvjc/BROWSEJCCODE.hpp"

#include "klvdata/files/JCCODE.hpp"
#include "klvdata/globals.hpp"
#include "siblings/picker.hpp"

namespace klvjc {

void BROWSEJCCODE() {
  using namespace klvdata;
  siblings::RunPicker({"Select a Cost Code", &JCCODE, &JCCODE.KeyCostCode, "JCD:CostCode",
                       {{"Cost Code", "JCD:CostCode", "@s10", 50}, {"Description", "JCD:Description", "@s30", 160}}});
}

}  // namespace klvjc
