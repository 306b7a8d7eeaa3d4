// The library's one auto-entry object and its switch from the user's setting.
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"

#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

EasyAutoEntryClass& EasyAutoEntry() {
  static EasyAutoEntryClass* object = [] {
    auto* o = new EasyAutoEntryClass;
    o->INITGLOBALS("EasyAutoEntry.tps");
    o->Provide();
    return o;
  }();
  return *object;
}

void ToggleEasyAutoEntryAP() {
  EasyAutoEntry().SETSTATUS(klvdata::GLO::EasyAutoEntry != 0 ? 1 : 0);
  EasyAutoEntry().INITGLOBALS(klv::rt::clip(klvdata::DATAPATH.str()) + "\\EasyAutoEntry.tps");
}

}  // namespace klvap
