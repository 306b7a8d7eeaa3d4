// The KLVMISC library's start and end (stand-in: records the calls).
#include "siblings/klvmisc/posting_claim.hpp"
#include "siblings/lifecycle.hpp"

extern "C" void KLVMISC_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVMISC", errors, ini);
  klvmisc::InstallLockNotice();
}

extern "C" void KLVMISC_KILL() { siblings::record_kill("KLVMISC"); }
