// Robot scripts from the fuzzer: the reader either refuses a script with the line at
// fault or reads it into actions that each name a line of the script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/robot/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  try {
    const klv::robot::Script script = klv::robot::parse_script(text);
    int last = 0;
    for (const auto& a : script) {
      if (a.line <= last || static_cast<std::size_t>(a.line) > lines) std::abort();
      last = a.line;
    }
  } catch (const klv::robot::ScriptSyntaxError& e) {
    if (e.line() < 1 || static_cast<std::size_t>(e.line()) > lines) std::abort();
  }
  return 0;
}
