// The sibling libraries' start and end: each library's INIT and KILL recorded with the
// managers received, for the host and the tests to see.
#include "siblings/lifecycle.hpp"

#include <map>
#include <mutex>

namespace siblings {

namespace {
// Two views of the same calls: calls gains an entry for each INIT or KILL, while libs keeps one
// entry per library name with its latest state. The mutex guards both, and each function below
// holds it until it returns.
struct State {
  std::mutex mutex;
  std::vector<LifeCall> calls;
  struct Lib {
    bool initialised = false;
    klv::abc::ErrorClass* errors = nullptr;
    klv::abc::INIClass* ini = nullptr;
  };
  std::map<std::string, Lib> libs;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void record_init(const char* library, klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mutex);
  s.calls.push_back({library, "INIT", errors, ini});
  s.libs[library] = {true, errors, ini};
}

void record_kill(const char* library) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mutex);
  s.calls.push_back({library, "KILL", nullptr, nullptr});
  // Only the flag is cleared, so errors_of and ini_of still answer the managers of the last INIT
  // after a KILL. A KILL with no INIT before it creates an entry with null managers.
  s.libs[library].initialised = false;
}

std::vector<LifeCall> life_calls() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mutex);
  // The copy is made under the lock, so the caller can walk it while other threads record.
  return s.calls;
}

void clear_life_calls() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mutex);
  // Only the history goes: libs is kept, so a library initialised before this call still counts as
  // initialised.
  s.calls.clear();
}

bool initialised(const std::string& library) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mutex);
  auto it = s.libs.find(library);
  return it != s.libs.end() && it->second.initialised;
}

klv::abc::ErrorClass* errors_of(const std::string& library) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mutex);
  auto it = s.libs.find(library);
  return it == s.libs.end() ? nullptr : it->second.errors;
}

klv::abc::INIClass* ini_of(const std::string& library) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mutex);
  auto it = s.libs.find(library);
  return it == s.libs.end() ? nullptr : it->second.ini;
}

}  // namespace siblings
