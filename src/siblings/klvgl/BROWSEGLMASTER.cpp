#include "siblings/klvgl/BROWSEGLMASTER.hpp"

#include "klvdata/files/GLMASTER.hpp"
#include "siblings/picker.hpp"

namespace klvgl {

void BROWSEGLMASTER() {
  using namespace klvdata;
  siblings::RunPicker({"Select an Account", &GLMASTER, &GLMASTER.KeyAccount, "GLM:Account",
                       {{"Account", "GLM:Account", "@s12", 60}, {"Description", "GLM:Description", "@s60", 200}}});
}

}  // namespace klvgl
