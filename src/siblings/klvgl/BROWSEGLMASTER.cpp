// The ledger account picker: the shared picker over GLMASTER by account, narrowed to the
// account type REPORTFILTER names.
#include "siblings/klvgl/BROWSEGLMASTER.hpp"

#include <string>

#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/globals.hpp"
#include "siblings/picker.hpp"

namespace klvgl {

std::string AccountTypeOfFilter(std::string_view filter) {
  const std::string f = klv::rt::clip(filter);
  if (f == "Checking Accounts") return "B";
  if (f == "CreditCardsOnly") return "V";
  if (f == "Accounts Payable" || f == "Subcontracts Payable" || f == "All Payable Accounts" || f == "Payable Accounts")
    return "L";
  return {};
}

void BROWSEGLMASTER() {
  using namespace klvdata;
  siblings::Picker p{"Select an Account", &GLMASTER, &GLMASTER.KeyAccount, "GLM:Account",
                     {{"Account", "GLM:Account", "@s12", 60},
                      {"Description", "GLM:Description", "@s60", 200},
                      {"Type", "GLM:AccountType", "@s1", 24}}};
  const std::string type = AccountTypeOfFilter(REPORTFILTER.clipped());
  if (!type.empty()) {
    p.filter = "GLM:AccountType = PickAccountType";
    p.bindings.push_back({"PickAccountType", [type] { return klv::rt::Value(type); }});
  }
  siblings::RunPicker(p);
}

}  // namespace klvgl
