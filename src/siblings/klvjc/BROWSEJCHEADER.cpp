// The job picker: the shared picker over JCHEADER by job id.
#include "siblings/klvjc/BROWSEJCHEADER.hpp"

#include "klvdata/files/JCHEADER.hpp"
#include "siblings/picker.hpp"

namespace klvjc {

void BROWSEJCHEADER() {
  using namespace klvdata;
  siblings::RunPicker({"Select a Job", &JCHEADER, &JCHEADER.KeyJobID, "JCH:JobID",
                       {{"Job", "JCH:JobID", "@s10", 50}, {"Job Name", "JCH:JobName", "@s50", 200}}});
}

}  // namespace klvjc
