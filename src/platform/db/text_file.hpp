#pragma once
// Text files at a path the user chooses (the `driver text` work files: exports, imports):
// records are lines (written with CR LF; lines ending in LF alone are read too) or
// fixed-length records of the record's width with no line ends. Errors are the thread's
// file errors, as for the database's files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/rt/text.hpp"

namespace klv::db {

class TextFile {
public:
  enum class Records { Lines, Fixed };
  // A file of records of `width` characters.
  explicit TextFile(std::size_t width, Records kind = Records::Lines) : width_(width), kind_(kind) {}
  ~TextFile() { close(); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // NAME: the file's path; closes the file when it was open.
  void set_name(const std::filesystem::path& path);
  const std::filesystem::path& name() const { return path_; }

  // CREATE: a new empty file (an existing one is emptied). 0; 5 when it cannot be made.
  int create();
  // REMOVE: 0; 2 when there is no such file; 5 when it cannot be removed.
  int remove();
  // EXISTS.
  bool exists() const;
  // COPY: to `target` (replaced when it exists). 0; 2 when the file is missing; 5.
  int copy(const std::filesystem::path& target);
  // BYTES: the file's size; -1 when it is missing.
  std::int64_t bytes() const;

  // OPEN for reading and appending; 2 when missing; 5 without access; 52 when open.
  int open();
  int close();
  bool is_open() const { return f_ != nullptr; }

  // SET: reading from the first record.
  int set();
  // NEXT: the next record, blank-padded to the width in `record` (a line longer than the
  // width gives its rest as the following record); 33 at the end; 37 when not open.
  int next(std::string& record);
  template <std::size_t N>
  int next(rt::Text<N>& record) {
    std::string r;
    const int rc = next(r);
    if (rc == 0) record = r;
    return rc;
  }
  // ADD: appends the record: a line (trailing blanks removed) ended by CR LF, or exactly
  // `width` characters (blank-padded, longer text cut). 37 when not open; 5 when writing fails.
  int add(std::string_view record);

private:
  int fail(int code, const std::string& what);
  std::size_t width_;
  Records kind_;
  std::filesystem::path path_;
  std::FILE* f_ = nullptr;
  std::string pending_;  // the rest of a line longer than the width
};

}  // namespace klv::db
