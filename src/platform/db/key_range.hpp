#pragma once
// The rows of a key range: every row whose first key components hold given values (the
// lines of one invoice by the key invoice + line, the payments of one invoice), read in
// the key's order or removed all at once. What the procedures wrote by hand as "set the
// key from the values, read next until a leading value changes".
//
//   for (const auto& line : klv::db::rows(APDETB, APDETB.KeyInvoiceID, invoice)) ...
//   if (int rc = klv::db::remove_rows(APINVPMB, APINVPMB.KeyInvoiceID, invoice); rc != 0) ...
//
// The leading values are stored into the key's first components by each field's own rules
// (a text cut to its width, a decimal rounded to its places); a row is in the range when
// those components hold the same values as stored: texts compare without their trailing
// blanks, the texts of a NoCase key without regard to case. The key's other components
// may hold anything; the rows come in the key's order. Giving every component of a key
// gives the rows with exactly that key (of a duplicate key, all of them).
//
// Neither call changes the thread's record buffer of the file: it holds afterwards what it
// held before.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/db/file.hpp"
#include "platform/rt/value.hpp"

namespace klv::db {

// How long remove_rows() waits for other stations' writes when it opens its transaction.
inline constexpr double RangeRemovalWaitSeconds = 5;

namespace detail {
// Reads the range row by row into the thread's buffer and calls `each` for every row,
// restoring the buffer afterwards. 0 when the range was read to its end, else the error
// of the read that failed (the rows before it were given).
int read_range(File& file, Key& key, const std::vector<rt::Value>& leading, const std::function<void()>& each);
}  // namespace detail

// The rows of the range, in key order. A read that fails ends the list there; with
// `error` the caller learns of it (0 when the whole range was read).
template <class R>
std::vector<R> rows_of(FileOf<R>& file, Key& key, const std::vector<rt::Value>& leading, int* error = nullptr) {
  std::vector<R> out;
  const int rc = detail::read_range(file, key, leading, [&] { out.push_back(file.record()); });
  if (error) *error = rc;
  return out;
}
template <class R, class... V>
std::vector<R> rows(FileOf<R>& file, Key& key, const V&... leading) {
  return rows_of(file, key, std::vector<rt::Value>{rt::Value(leading)...});
}

// Removes every row of the range: all of them or none. Without a transaction of the
// thread's open it opens one over the file (waiting RangeRemovalWaitSeconds for other
// stations), removes the rows and commits; a failure anywhere rolls it back and nothing is
// removed. Inside a transaction the caller opened the removal is part of it: a failure
// leaves the rows removed so far to the caller's rollback (which undoes them when the
// transaction covers the file). 0, or the error: 32 when the transaction could not be had
// in time, a read's or a removal's error, the commit's. `removed` (when given) is the
// number of rows removed (0 after a failure outside a caller's transaction).
int remove_rows_of(File& file, Key& key, const std::vector<rt::Value>& leading, std::int64_t* removed = nullptr);
template <class... V>
int remove_rows(File& file, Key& key, const V&... leading) {
  return remove_rows_of(file, key, std::vector<rt::Value>{rt::Value(leading)...});
}

// For each entry of `values` (a value for each of the key's components, stored by each
// field's own rules as above), whether a row holds them, as get() by the key finds one:
// texts without their trailing blanks, those of a NoCase key compared as the engine
// compares them for the key. Many at once: 200 entries a statement (on the server a get()
// is a round trip each). 0 with `found` holding an answer for each entry, or the error.
int keys_on_file(File& file, Key& key, const std::vector<std::vector<rt::Value>>& values, std::vector<bool>& found);

}  // namespace klv::db
