#pragma once
// Rows added in bulk (a demo company, a load of many rows): on the database server they
// are gathered per file and sent with COPY, many thousand rows a statement, where an add()
// is one round trip per row; on the embedded engine each is added as File::add() adds it.
// BulkCache: a larger page cache for the calling thread's connection to a database file
// while a long transaction writes many rows.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/db/file.hpp"

namespace klv::db {

class BulkAdd {
public:
  BulkAdd();
  ~BulkAdd();  // rows not sent yet are dropped
  BulkAdd(const BulkAdd&) = delete;
  BulkAdd& operator=(const BulkAdd&) = delete;

  // Adds the file's buffer (of the calling thread) as a new row, with the values add()
  // would write. On the server the row may be held back until flush() or until enough
  // rows of the file are gathered; a row whose AutoNumber key is still 0 is added at once
  // by add() (after the rows held back for its file), since its number depends on them.
  // Rows held back are not seen by reads until they are sent. 0, or the error (the
  // thread's file error is set: 40 a duplicate key when the rows are sent, 90 ...).
  int add(File& f);
  // Sends every row held back, in the thread's transaction when one is open (which should
  // list the files: a rollback undoes them with it). 0 or the error, as add().
  int flush();

private:
  struct Pending;
  int send(File& f, Pending& p);
  std::unordered_map<File*, std::unique_ptr<Pending>> pending_;
};

// A larger page cache for the calling thread's connection while the guard lives: a
// transaction that dirties more table and index pages than the cache holds spills them to
// the log and reads and writes them again and again. The cache is put back when the guard
// goes. Only on a database file; the database server keeps its own.
class BulkCache {
public:
  BulkCache();
  ~BulkCache();
  BulkCache(const BulkCache&) = delete;
  BulkCache& operator=(const BulkCache&) = delete;

private:
  std::int64_t saved_ = -2000;
  bool set_ = false;
};

}  // namespace klv::db
