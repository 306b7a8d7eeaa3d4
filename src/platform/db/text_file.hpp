#pragma once
// Text files at a path the user chooses (the `driver text` work files: exports, imports):
// records are lines (written with CR LF; lines ending in LF alone are read too) or
// fixed-length records of the record's width with no line ends. New files and copies are
// private to their owner and appear at their path only when complete. Errors are the
// thread's file errors, as for the database's files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/rt/text.hpp"

namespace klv::db {

// The cause the system gave for a failed file operation (an errno value), in words: "no
// such file or folder", "no permission", "the disk is full", "the disk is read-only", or
// the system's own text for another cause; empty for 0.
std::string SystemCause(int err);

class TextFile {
public:
  enum class Records { Lines, Fixed };
  // The longest line read (without its line end); a longer one is refused.
  static constexpr std::size_t kMaxLine = 65535;

  // A file of records of `width` characters.
  explicit TextFile(std::size_t width, Records kind = Records::Lines) : width_(width), kind_(kind) {}
  ~TextFile() { close(); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // NAME: the file's path; closes the file when it was open (completing a new one).
  void set_name(const std::filesystem::path& path);
  const std::filesystem::path& name() const { return path_; }

  // CREATE: a new empty file, private to its owner (mode 0600). It is written under a
  // temporary name beside the path and takes the path's place (replacing a file there)
  // only when closed after writing without a fault; until then a file at the path is
  // left as it was. 0; 5 when it cannot be made.
  int create();
  // DISCARD: drops a new file not yet closed (the temporary file is removed; a file at
  // the path stays as it was). 0.
  int discard();
  // REMOVE: 0; 2 when there is no such file; 5 when it cannot be removed.
  int remove();
  // EXISTS (a new file not yet closed counts).
  bool exists() const;
  // COPY: to `target`, private to its owner (mode 0600), written under a temporary name
  // and renamed into place when whole. 0; 2 when the file is missing; 5.
  int copy(const std::filesystem::path& target);
  // BYTES: the file's size; -1 when it is missing.
  std::int64_t bytes() const;

  // OPEN for reading and appending (a new file from create(), or the file at the path);
  // 2 when missing; 5 without access; 52 when open.
  int open();
  // CLOSE: completes a new file (renamed into place); 5 when a write failed or the
  // rename fails (the temporary file is then removed and the old file kept).
  int close();
  bool is_open() const { return f_ != nullptr; }

  // SET: reading from the first record.
  int set();
  // NEXT: the next record, blank-padded to the width in `record` (a line longer than the
  // width gives its rest as the following record); 33 at the end; 37 when not open; 47
  // for a line longer than kMaxLine (skipped: the next call reads the line after it).
  int next(std::string& record);
  template <std::size_t N>
  int next(rt::Text<N>& record) {
    std::string r;
    const int rc = next(r);
    if (rc == 0) record = r;
    return rc;
  }
  // The next line whole, as it stands without its line end (not padded, not cut at the
  // width); the same results as next(). Lines only.
  int next_whole(std::string& line);
  // LINE: the number (from 1) of the line the last record read came from (of the record,
  // for fixed-length records); 0 before the first.
  std::int64_t line() const { return line_; }
  // ADD: appends the record: a line (trailing blanks removed) ended by CR LF, or exactly
  // `width` characters (blank-padded, longer text cut). 37 when not open; 5 when writing fails.
  int add(std::string_view record);
  // ADD WHOLE: appends the record as it stands, never cut (for formats whose records are
  // longer than the width): a line keeps its trailing blanks and is ended by CR LF; a
  // fixed-length record shorter than the width is blank-padded.
  int add_whole(std::string_view record);

  // The last failure of an operation on this file in words, for a message: what could not
  // be done, the path and the cause the system gave ("Cannot create /x/y.csv: the folder
  // /x does not exist."); empty when the last operation succeeded. The error code and
  // klv::db::error() stay those of the run time ("Access Denied (5)").
  const std::string& failure() const { return failure_; }

private:
  // Records the failure; `made`: the file being made, whose missing folder ENOENT names.
  int fail(int code, const std::string& what, const std::filesystem::path& made = {});
  int read_line(std::string& r);
  int write(std::string r);
  const std::filesystem::path& working() const { return work_.empty() ? path_ : work_; }
  std::size_t width_;
  Records kind_;
  std::filesystem::path path_;
  std::filesystem::path work_;  // the temporary file of a new file not yet closed
  bool write_failed_ = false;
  std::FILE* f_ = nullptr;
  std::string pending_;  // the rest of a line longer than the width
  std::string failure_;
  std::int64_t line_ = 0;
};

}  // namespace klv::db
