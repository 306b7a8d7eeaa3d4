// The library loaded before the data files' list is first used, and left loaded at exit:
// the module's destructor then walks the list during the process's own clean-up. The
// list must still be there. A static object made at the same point as the module checks
// the list from its destructor, which runs at the same stage; under AddressSanitizer the
// module's own walk is checked as well. Exit status 0 when all is well.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "klvap/KLVAP_INIT.hpp"
#include "klvdata/files/AATRIX.hpp"
#include "klvdata/files/all_files.hpp"
#include "platform/abc/file_manager.hpp"

namespace {

namespace fs = std::filesystem;

struct ListCheck {
  std::size_t size = 0;
  ~ListCheck() {
    const auto& files = klvdata::all_files();
    if (files.size() != size || files.empty() || files.front() != &klvdata::AATRIX) {
      std::fputs("the data files' list was gone when it was walked at exit\n", stderr);
      std::_Exit(1);
    }
    for (klv::db::File* f : files) (void)klv::abc::access(*f).Errors();
  }
};

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("klvap_exit_order_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  klvap::LoadOptions options;
  options.current_folder = folder.string();
  options.trace_file = (folder / "trace.log").string();
  klvap::LoadLibrary(options);  // before anything has used the list
  static ListCheck check;       // made now: its destructor runs with the module's stage of exit
  KLVAP_INIT(nullptr, nullptr);  // the first use of the list
  check.size = klvdata::all_files().size();
  KLVAP_KILL();
  fs::remove_all(folder);
  return 0;  // the library is not unloaded: the module goes at exit
}
