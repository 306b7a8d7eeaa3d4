// The customer picker: the shared picker over ARCUST by customer id.
#include "siblings/klvar/BROWSEARCUST.hpp"

#include "klvdata/files/ARCUST.hpp"
#include "siblings/picker.hpp"

namespace klvar {

void BROWSEARCUST() {
  using namespace klvdata;
  siblings::RunPicker({"Select a Customer", &ARCUST, &ARCUST.KeyCustomerID, "ARC:CustomerID",
                       {{"ID", "ARC:CustomerID", "@n_8", 40, true},
                        {"Customer Name", "ARC:CustomerName", "@s50", 160},
                        {"City", "ARC:City", "@s30", 80},
                        {"State", "ARC:State", "@s2", 20}}});
}

}  // namespace klvar
