// The library's one auto-entry object, made on first use.
#include "klvap/shared/EasyAutoEntry.hpp"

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

}  // namespace klvap
