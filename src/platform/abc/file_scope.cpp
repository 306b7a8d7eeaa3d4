// The files a procedure that is not a window opens for a stretch of its work: opened
// through their file or relation managers, all closed again when one open fails and when
// the scope ends.
#include "platform/abc/file_scope.hpp"

#include <string>
#include <utility>

#include "platform/abc/relation_manager.hpp"
#include "platform/db/errors.hpp"

namespace klv::abc {

Level FileScope::open(db::File& file, bool related) {
  const Level l = related ? relate(file).Open() : access(file).Open();
  if (l == Level::Benign) {
    opened_.push_back({&file, related});
    return l;
  }
  // The closes must not hide why the open failed: the thread's error is the open's again.
  const int code = db::errorcode();
  const db::File* failed = db::errorfile();
  const int driver_code = db::driver_errorcode();
  std::string driver_message = db::driver_error();
  Close();
  db::set_error(code, failed, driver_code, std::move(driver_message));
  return l;
}

void FileScope::Close() noexcept {
  while (!opened_.empty()) {
    const Opened f = opened_.back();
    opened_.pop_back();
    try {
      if (f.related)
        relate(*f.file).Close();
      else
        access(*f.file).Close();
    } catch (...) {
      // A close that fails leaves the file to the next close; the others still close.
    }
  }
}

}  // namespace klv::abc
