#pragma once
// A write of a few fields of one record that keeps what other stations wrote to the rest
// of it: the record is read again under the write lock and only the change is applied.
// For rows that many stations share and change field by field, such as the company's
// settings row with its next numbers and its "don't ask again" switches.
#include <functional>

#include "platform/db/file.hpp"

namespace klv::db {

// Reads the record last read or written through `file` (its position) again, in a write
// transaction of its own (waiting at most `seconds` for it), calls `change`, which sets
// the field (or the few fields) on the thread's buffer, and puts the record: only what
// `change` altered is written. `change` may read the stored values it finds in the buffer,
// so a number is taken from the value on file at that moment (`[] { ++SYS.NextPONumber; }`).
// When another station changed the row between the read and the write (possible on a
// server), it is read again and `change` runs again. The buffer then holds the row as
// stored. 0; 33 when the buffer has no current record; 32 when the write lock was not had
// in time; otherwise the read's, the write's or the commit's error (nothing written).
// Inside the thread's open transaction it joins it: then the write is undone with it only
// when the transaction names the file (docs/data-files.md, Transactions).
int put_afresh(File& file, const std::function<void()>& change, double seconds = 5);

}  // namespace klv::db
