#pragma once
// FileScope: the files a procedure that is not a window (a printout, a process) opens for
// a stretch of its work, closed when the scope ends by any way out.
//
//   klv::abc::FileScope files;
//   if (files.OpenRelated(APCPRINT) == Level::Benign && files.OpenRelated(APVENDOR) == Level::Benign)
//     ...;                                     // both open
//   // at the scope's end: APVENDOR closed, then APCPRINT
//
// OpenRelated opens a file with its related files (the relation manager), OpenFile the
// file alone (the file manager). A failed open is reported by the file's error manager as
// every open is, and answered; the files the scope opened before it are closed at once,
// the last opened first, so that a procedure that stops at the first failure leaves no
// file open behind it; the thread's error (klv::db::error()) is still the failed open's.
// The scope is then empty and may open again. Close() closes what it
// holds now; the destructor closes what is left. Nothing is closed twice, and a file whose
// open failed is never closed (its count belongs to whoever opened it before).
#include <cstddef>
#include <vector>

#include "platform/abc/file_manager.hpp"

namespace klv::db {
class File;
}

namespace klv::abc {

class [[nodiscard]] FileScope {
 public:
  FileScope() = default;
  ~FileScope() { Close(); }
  FileScope(const FileScope&) = delete;
  FileScope& operator=(const FileScope&) = delete;

  Level OpenRelated(db::File& file) { return open(file, true); }
  Level OpenFile(db::File& file) { return open(file, false); }
  // Closes every file the scope holds, the last opened first.
  void Close() noexcept;
  // Files open through the scope now.
  std::size_t Count() const { return opened_.size(); }

 private:
  Level open(db::File& file, bool related);
  struct Opened {
    db::File* file;
    bool related;
  };
  std::vector<Opened> opened_;
};

}  // namespace klv::abc
