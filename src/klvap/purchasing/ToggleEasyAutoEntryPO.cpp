// The auto-entry switch of the purchase order windows: the library's one auto-entry
// object brought in line with the user's setting.
#include "klvap/purchasing/ToggleEasyAutoEntryPO.hpp"

#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

void ToggleEasyAutoEntryPO() {
  EasyAutoEntry().SETSTATUS(klvdata::GLO::EasyAutoEntry != 0 ? 1 : 0);
  EasyAutoEntry().INITGLOBALS(klv::rt::clip(klvdata::DATAPATH.str()) + "\\EasyAutoEntry.tps");
}

}  // namespace klvap
