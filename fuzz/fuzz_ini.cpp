// Ini files from the fuzzer: reading any entry of any file never crashes or hangs, an
// entry written into any file reads back as written, and removing it succeeds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rt/ini.hpp"

namespace {

// A plain name: one the file's own syntax cannot mistake for something else.
bool plain(const std::string& s) {
  if (s.empty() || s.front() == ' ' || s.back() == ' ' || s.front() == ';' || s.front() == '\t' || s.back() == '\t')
    return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == '[' || c == ']' || c == '=' || c == 0x7F) return false;
  return true;
}

std::string work_file() {
  // tmpfs when there is one: every write is flushed to disk.
  const std::filesystem::path dir = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  return (dir / ("klv_fuzz_ini_" + std::to_string(::getpid()) + ".ini")).string();
}

}  // namespace

// The first line names the section and the key ("section<TAB>key"); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = work_file();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string section = "Mail", key = "Server", content = input;
  if (const auto nl = input.find('\n'); nl != std::string::npos) {
    const std::string first = input.substr(0, nl);
    if (const auto tab = first.find('\t'); tab != std::string::npos) {
      section = first.substr(0, tab);
      key = first.substr(tab + 1);
      content = input.substr(nl + 1);
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  klv::rt::IniFile ini(path);
  (void)ini.get(section, key, "none");
  (void)ini.get("", "", "");
  if (plain(section) && plain(key)) {
    if (!ini.put(section, key, "fuzz value")) std::abort();
    if (ini.get(section, key, "absent") != "fuzz value") std::abort();
    // The first entry of the key goes; a later one of the same name may show then.
    if (!ini.remove(section, key)) std::abort();
    (void)ini.get(section, key, "absent");
  }
  ::unlink(path.c_str());  // nothing left behind when the run ends
  return 0;
}
