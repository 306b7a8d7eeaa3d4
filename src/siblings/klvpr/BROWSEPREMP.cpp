// The employee picker: the shared picker over PREMP by employee id.
#include "siblings/klvpr/BROWSEPREMP.hpp"

#include "klvdata/files/PREMP.hpp"
#include "siblings/picker.hpp"

namespace klvpr {

void BROWSEPREMP() {
  using namespace klvdata;
  siblings::RunPicker({"Select an Employee", &PREMP, &PREMP.KeyEmployeeID, "PRE:EmployeeID",
                       {{"ID", "PRE:EmployeeID", "@n_8", 40, true}, {"Employee Name", "PRE:EmployeeName", "@s40", 160}}});
}

}  // namespace klvpr
