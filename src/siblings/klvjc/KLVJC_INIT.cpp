// The KLVJC library's start and end (stand-in: records the calls).
#include "siblings/lifecycle.hpp"

extern "C" void KLVJC_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVJC", errors, ini);
}

extern "C" void KLVJC_KILL() { siblings::record_kill("KLVJC"); }
