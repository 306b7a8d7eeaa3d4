#pragma once
// Rows added in bulk (a demo company, a load of many rows, an import): on the database
// server they are gathered per file and sent with COPY, many thousand rows a statement,
// where an add() is one round trip per row; on the embedded engine each is added as
// File::add() adds it.
// BulkCache: a larger page cache for the calling thread's connection to a database file
// while a long transaction writes many rows. HeldCheckpoints: the engine's log copied into
// a database file once after many small transactions, not every few megabytes among them.
// HeldCommits: those transactions kept within one of the engine's, written together.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/file.hpp"

namespace klv::db {

class BulkAdd {
public:
  // What becomes of a row whose AutoNumber key is still 0 on the server:
  // - AtOnce: added at once by add() (after the rows held back for its file), since its
  //   number depends on them;
  // - Reserved: within the thread's transaction, numbered as add() numbers it there (the
  //   number reserved ahead on the numbering connection, the reservation dropped as the
  //   transaction commits) and held back like any other row; outside one, as AtOnce.
  //   Every row held back is then sent before the thread's next operation on any file
  //   (a read sees them) and before its transaction commits, and dropped when it is
  //   rolled back: the rows of a transaction are all written or none (those the bulk add
  //   still holds when it goes within the transaction stay with the transaction).
  enum class Numbers { AtOnce, Reserved };
  explicit BulkAdd(Numbers numbers = Numbers::AtOnce);
  ~BulkAdd();  // rows not sent yet are dropped (but see Numbers::Reserved)
  BulkAdd(const BulkAdd&) = delete;
  BulkAdd& operator=(const BulkAdd&) = delete;

  // Adds the file's buffer (of the calling thread) as a new row, with the values add()
  // would write (the numbers given are in the buffer on return). On the server the row
  // may be held back until flush() or until enough rows of the file are gathered.
  // Rows held back are not seen by reads until they are sent (with Numbers::Reserved,
  // before the next operation on a file). 0, or the error (the thread's file error is
  // set: 40 a duplicate key when the rows are sent, told with the row's key, 90 ...).
  // `label` names the row for a person ("invoice 1002, line 3 of the file"): should the
  // server refuse the rows sent, its reason names the refused row so, in place of its place
  // among the rows sent.
  int add(File& f, std::string label = {});
  // Sends every row held back, in the thread's transaction when one is open (which should
  // list the files: a rollback undoes them with it). 0 or the error, as add().
  int flush();
  // Sends the rows held back for `f` alone. 0 or the error, as add().
  int flush(File& f);

  // Forgets the rows held back without sending them (the thread's transaction was rolled
  // back).
  void drop();

private:
  struct Pending;
  int send(File& f, Pending& p);
  Numbers numbers_;
  std::vector<std::pair<File*, std::unique_ptr<Pending>>> pending_;  // in the order first added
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

// While the guard lives, the calling thread's connection to a database file does not copy
// the engine's log into the file as the log grows (by default every 1,000 pages): each
// copy syncs the log and the file, and a page that many small transactions write is copied
// again at each one. When the guard goes the engine's limit is put back, and the next
// commit on the connection, or its closing, copies the whole log at once. Nothing read or
// written changes, only when the log is copied; but a power failure may take back more of
// the last transactions (a crash of the program takes back none): only for a database
// that is not in use yet (a company being made, which is no company until it is whole).
// The database server keeps its own log.
class HeldCheckpoints {
public:
  HeldCheckpoints();
  ~HeldCheckpoints();
  HeldCheckpoints(const HeldCheckpoints&) = delete;
  HeldCheckpoints& operator=(const HeldCheckpoints&) = delete;

private:
  std::int64_t saved_ = 1000;
  bool set_ = false;
};

// While the guard lives, the calling thread's transactions on a database file are parts of
// one transaction of the engine: each commit keeps its part, each rollback undoes its own,
// the thread sees its rows as ever, and the engine writes them all when the guard goes (a
// page that many small transactions change is then written once, not once each). Other
// connections see none of them until then and cannot write meanwhile: only for a database
// no one else uses yet (a company being made). A failure of the whole (the engine's own
// rollback) fails the next commit, and end() answers it. The database server commits as it
// always does.
class HeldCommits {
public:
  HeldCommits();
  ~HeldCommits();  // commits the parts (errors are the next operation's)
  HeldCommits(const HeldCommits&) = delete;
  HeldCommits& operator=(const HeldCommits&) = delete;
  // Commits the parts now and ends the hold: 0, or the error (nothing of them written).
  int end();

private:
  bool held_ = false;
};

}  // namespace klv::db
