#pragma once
// A record read now and removed later without reading it again: the mark of the record
// last read or written through a file (its position and the version it had then), taken
// while reading, and its removal by that mark. For work that reads many records first and
// removes them afterwards (a posting removes the batch's invoices and lines it read
// before): on a server each read taken again before a removal is a round trip. Likewise
// a few fields of many marked records written at once (put_marked).
//
//   std::vector<klv::db::RowMark> marks;
//   while (APDETB.next() == 0 && ...) marks.push_back(klv::db::row_mark(APDETB));
//   ...
//   for (const auto& m : marks) if (klv::db::remove_marked(APDETB, m) != 0) ...
//   if (klv::db::remove_marked(APDETB, marks, &left) != 0) ...   // many at once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/db/file.hpp"

namespace klv::db {

struct RowMark {
  std::int64_t pos = 0;  // 0: no record
  std::int64_t ver = 0;
  explicit operator bool() const { return pos != 0; }
};

// The mark of the record last read or written through `file` on this thread (by the
// file's own reads or a view's); empty when there is none.
RowMark row_mark(const File& file);

// Removes the marked record as remove() would, as long as it is as it was when marked:
// 0; 89 (RecordChanged) when another write changed it since, 33 (RecordNotAvailable) when
// it is gone or the mark is empty (nothing removed then); otherwise the removal's error. The
// thread's buffer of the file and its current record stay as they were (unless the
// current record was the one removed).
int remove_marked(File& file, const RowMark& mark);

// Removes the marked records that are as they were when marked, many in one statement (up
// to 256 a statement on a database file; on a server up to 4,096, one round trip each): 0,
// with the marks whose records were changed or gone since (and are left as they are)
// added to `not_removed` when given.
// Otherwise the error of a statement (the records of the statements before it are
// removed, those of it and after it not, and `not_removed` has their marks too).
// The thread's buffer of the file and its current record stay as they were (unless the
// current record is among those removed).
int remove_marked(File& file, const std::vector<RowMark>& marks, std::vector<RowMark>* not_removed = nullptr);

// Writes the thread's buffer of the file over the marked record as put() would, `as_marked`
// being the record as it was when marked (a copy of the buffer taken then): only the fields
// that differ from it are written, and only while the record is as it was when marked. For
// a record read in a scan of many and written afterwards in the same transaction, without
// reading it once more by its key. 0, the marked record then the file's current one (its
// mark the new version); 89 (RecordChanged) when another write changed it since, 33
// (RecordNotAvailable) when it is gone or the mark is empty; otherwise the write's error.
// On anything but 0 the file's current record stays as it was.
//
//   std::vector<std::pair<APDETAIL_Record, klv::db::RowMark>> lines;  // read in a scan
//   ...
//   APD = lines[i].first; APD.PendingPayments = open;
//   if (klv::db::put_at_mark(APDETAIL, lines[i].second, &lines[i].first) != 0) ...
int put_at_mark(File& file, const RowMark& mark, const void* as_marked);

// Writes the fields named (plain fields of the file, not elements of an array field) of
// the marked records that are as they were when marked, many in one statement: each
// record gets its fields' values from `records` (at the same place as its mark; each a
// whole record of the file, such as a copy of the buffer taken when the mark was) and a
// new version as a put() would (a buffer holding it then gets 89 on its put()); scans and
// views of the file read afresh after it. On a server up to 512 records a statement, one
// round trip each; on a database file a statement a record. 0, with the marks whose records
// were changed or gone since (left as they are) added to `not_written` when given; 90 for
// a name that is no plain field (nothing written); otherwise the error of a statement (the
// records of the statements before it are written, those of it and after it not, and
// `not_written` has their marks too). The thread's buffer of the file stays as it was.
//
//   klv::db::put_marked(APINV, marks, records, {"RetentionBillingsApplied", "PayStatusFlag"}, &left);
int put_marked(File& file, const std::vector<RowMark>& marks, const std::vector<const void*>& records,
               const std::vector<std::string_view>& fields, std::vector<RowMark>* not_written = nullptr);

}  // namespace klv::db
