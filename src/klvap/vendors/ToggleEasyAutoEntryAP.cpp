// The switch of the library's one auto-entry object from the user's setting.
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"

#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

void ToggleEasyAutoEntryAP() {
  EasyAutoEntry().SETSTATUS(klvdata::GLO::EasyAutoEntry != 0 ? 1 : 0);
  EasyAutoEntry().INITGLOBALS(klv::rt::clip(klvdata::DATAPATH.str()) + "\\EasyAutoEntry.tps");
}

}  // namespace klvap
