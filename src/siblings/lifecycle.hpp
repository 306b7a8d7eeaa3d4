#pragma once
// The start and end of the suite's sibling libraries, as the accounts payable library
// calls them from KLVAP_INIT and KLVAP_KILL. Until a sibling gives real services, its
// stand-in records each call (which library, INIT or KILL, the two managers received) so
// that the host and the tests can see what was handed on.
#include <string>
#include <vector>

#include "platform/abc/error_class.hpp"
#include "platform/abc/ini_class.hpp"

extern "C" {
void KLVDATA_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVDATA_KILL();
void KLVMISC_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVMISC_KILL();
void KLVAR_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVAR_KILL();
void KLVEQ_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVEQ_KILL();
void KLVGL_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVGL_KILL();
void KLVJC_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVJC_KILL();
void KLVIN_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVIN_KILL();
void KLVM2_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVM2_KILL();
void KLVPR_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void KLVPR_KILL();
}

namespace siblings {

// One INIT or KILL call a library received.
struct LifeCall {
  std::string library;   // "KLVDATA", "KLVMISC", ...
  std::string call;      // "INIT" or "KILL"
  klv::abc::ErrorClass* errors = nullptr;
  klv::abc::INIClass* ini = nullptr;
};

// Every call so far, in order.
std::vector<LifeCall> life_calls();
void clear_life_calls();

// Whether a library is initialised now (INIT received and no KILL since).
bool initialised(const std::string& library);
// The managers a library was last initialised with.
klv::abc::ErrorClass* errors_of(const std::string& library);
klv::abc::INIClass* ini_of(const std::string& library);

// Used by the stand-ins.
void record_init(const char* library, klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
void record_kill(const char* library);

}  // namespace siblings
