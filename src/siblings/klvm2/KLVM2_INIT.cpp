// The KLVM2 library's start and end (stand-in: records the calls).
#include "siblings/lifecycle.hpp"

extern "C" void KLVM2_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVM2", errors, ini);
}

extern "C" void KLVM2_KILL() { siblings::record_kill("KLVM2"); }
