// The KLVDATA library's start and end (stand-in: records the calls).
#include "siblings/lifecycle.hpp"

extern "C" void KLVDATA_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVDATA", errors, ini);
}

extern "C" void KLVDATA_KILL() { siblings::record_kill("KLVDATA"); }
