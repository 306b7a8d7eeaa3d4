#pragma once
// The file object of a `driver text` file (EXPORT, IMPORT): the same record buffer as any
// data file, but the records live in a text file at a path the user chooses, one record a
// line (or fixed-length records), read and written through klv::db::TextFile. The file's
// one text field is the record. The file operations of a text file are these: set_name(),
// create(), discard(), remove() (the file, as a text file has no single record to delete), exists(),
// copy(), bytes(), open(), close(), set(), next(), line(), add() and add_whole(); each thread has its own name
// and open file.
#include <cstdint>
#include <filesystem>

#include "platform/db/file.hpp"
#include "platform/db/text_file.hpp"

namespace klv::db {

// The thread's TextFile of a text file object, made on first use at the width of the
// file's first field.
TextFile& text_driver(const File& f);
// Fixed-length records (no line ends) in place of lines, for the thread's use of `f`.
void set_text_records(const File& f, TextFile::Records kind);

template <class R>
class TextFileOf : public FileOf<R> {
public:
  using FileOf<R>::FileOf;

  void set_name(const std::filesystem::path& path) { text_driver(*this).set_name(path); }
  const std::filesystem::path& name() const { return text_driver(*this).name(); }
  void set_records(TextFile::Records kind) { set_text_records(*this, kind); }

  int create() { return text_driver(*this).create(); }
  int discard() { return text_driver(*this).discard(); }
  int remove() { return text_driver(*this).remove(); }
  bool exists() const { return text_driver(*this).exists(); }
  int copy(const std::filesystem::path& target) { return text_driver(*this).copy(target); }
  std::int64_t bytes() const { return text_driver(*this).bytes(); }
  std::int64_t records() = delete;  // a text file is not counted; bytes() gives its size

  int open() { return text_driver(*this).open(); }
  int close() { return text_driver(*this).close(); }
  bool is_open() const { return text_driver(*this).is_open(); }

  // SET: reading from the first record.
  int set() { return text_driver(*this).set(); }
  // NEXT: the next record into the buffer's field; 33 at the end.
  int next() {
    std::string r;
    const int rc = text_driver(*this).next(r);
    if (rc == 0) record_field().set(rt::Value(r));
    return rc;
  }
  // ADD: the buffer's field as the next record.
  int add() { return text_driver(*this).add(record_field().text()); }
  // ADD WHOLE: `record` as the next record, never cut (formats whose records are longer
  // than the buffer's field).
  int add_whole(std::string_view record) { return text_driver(*this).add_whole(record); }
  // LINE: the line number of the last record read.
  std::int64_t line() const { return text_driver(*this).line(); }

private:
  rt::Ref record_field() const { return this->fields().front().ref(this->buffer()); }
};

}  // namespace klv::db
