// The files a window opens for its life, closed at Kill (or by the destructor).
#include "platform/abc/form.hpp"
#include "platform/abc/relation_manager.hpp"

namespace klv::abc {

WindowManager::~WindowManager() { close_files(); }

Level WindowManager::OpenRelated(db::File& file) {
  const Level l = relate(file).Open();
  if (l == Level::Benign) opened_files_.push_back({&file, true});
  return l;
}

Level WindowManager::OpenFile(db::File& file) {
  const Level l = access(file).Open();
  if (l == Level::Benign) opened_files_.push_back({&file, false});
  return l;
}

void WindowManager::close_files() noexcept {
  while (!opened_files_.empty()) {
    const OpenedFile f = opened_files_.back();
    opened_files_.pop_back();
    try {
      if (f.related) relate(*f.file).Close();
      else access(*f.file).Close();
    } catch (...) {
      // A close that fails leaves the file to the next close; the others still close.
    }
  }
}

}  // namespace klv::abc
