// Opening several files at once: their tables looked for in one question to the engine,
// each file then marked open as File::open() marks it.
#include "platform/db/open_files.hpp"

#include <exception>
#include <string>

#include "platform/db/backend.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {

using internal::ThreadContext;

int open_files(const std::vector<File*>& files) {
  try {
    ThreadContext& c = internal::thread_context();
    std::vector<File*> closed;
    std::vector<std::string> tables;
    for (File* f : files) {
      if (!f) continue;
      internal::ensure_schema(c, *f);
      if (internal::file_state(c, *f).open) continue;
      closed.push_back(f);
      tables.push_back(f->table());
    }
    if (closed.empty()) return 0;
    const std::vector<bool> present = internal::thread_connection(c).tables_present(tables);
    int opened = 0;
    for (std::size_t i = 0; i < closed.size() && i < present.size(); ++i) {
      if (!present[i]) continue;
      internal::file_state(c, *closed[i]).open = true;
      ++opened;
    }
    return opened;
  } catch (const std::exception&) {
    return 0;  // each file's own open() meets the trouble again and reports it
  }
}

}  // namespace klv::db
