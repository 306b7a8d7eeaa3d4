#pragma once
// BufferGuard: keeps a record buffer as it was and puts it back when the scope ends, by
// any way out (a return, an exception).
//
//   {
//     klv::abc::BufferGuard keep(APIP);   // APIP as it is now
//     APINVPMT.clear(); APIP.VendorID = id; ... reads that change APIP ...
//   }                                     // APIP as it was
//
// Restore() puts the kept record back now (the guard stays armed); Release() keeps the
// buffer as it is at the scope's end. The record type is the file's record struct (or any
// copyable value); a guard is neither copied nor moved.
#include <utility>

namespace klv::abc {

template <class Record>
class [[nodiscard]] BufferGuard {
 public:
  explicit BufferGuard(Record& buffer) : buffer_(buffer), kept_(buffer) {}
  ~BufferGuard() {
    if (armed_) buffer_ = kept_;
  }
  BufferGuard(const BufferGuard&) = delete;
  BufferGuard& operator=(const BufferGuard&) = delete;

  void Restore() { buffer_ = kept_; }
  void Release() { armed_ = false; }
  // The record as it was when the guard was made.
  const Record& Kept() const { return kept_; }

 private:
  Record& buffer_;
  const Record kept_;
  bool armed_ = true;
};

}  // namespace klv::abc
