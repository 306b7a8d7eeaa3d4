// The KLVDATA library's start and end (stand-in: records the calls), and the data layer's
// question about a silent database server.
#include "siblings/klvdata/server_silence.hpp"
#include "siblings/lifecycle.hpp"

extern "C" void KLVDATA_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  siblings::record_init("KLVDATA", errors, ini);
  klvdata_lib::InstallServerSilenceQuestion(true);
}

extern "C" void KLVDATA_KILL() {
  siblings::record_kill("KLVDATA");
  klvdata_lib::InstallServerSilenceQuestion(false);
}
