// The KLVGL library's start and end (stand-in: records the calls).
#include "siblings/lifecycle.hpp"

extern "C" void KLVGL_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVGL", errors, ini);
}

extern "C" void KLVGL_KILL() { siblings::record_kill("KLVGL"); }
