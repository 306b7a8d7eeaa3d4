// The KLVEQ library's start and end (stand-in: records the calls).
#include "siblings/lifecycle.hpp"

extern "C" void KLVEQ_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVEQ", errors, ini);
}

extern "C" void KLVEQ_KILL() { siblings::record_kill("KLVEQ"); }
