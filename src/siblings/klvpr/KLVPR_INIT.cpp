// The KLVPR library's start and end (stand-in: records the calls).
#include "siblings/lifecycle.hpp"

extern "C" void KLVPR_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVPR", errors, ini);
}

extern "C" void KLVPR_KILL() { siblings::record_kill("KLVPR"); }
