// The KLVAR library's start and end (stand-in: records the calls).
#include "siblings/lifecycle.hpp"

extern "C" void KLVAR_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVAR", errors, ini);
}

extern "C" void KLVAR_KILL() { siblings::record_kill("KLVAR"); }
