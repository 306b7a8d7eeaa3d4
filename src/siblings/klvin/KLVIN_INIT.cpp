// The KLVIN library's start and end (stand-in: records the calls).
#include "siblings/lifecycle.hpp"

extern "C" void KLVIN_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVIN", errors, ini);
}

extern "C" void KLVIN_KILL() { siblings::record_kill("KLVIN"); }
