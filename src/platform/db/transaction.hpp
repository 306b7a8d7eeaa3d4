#pragma once
// Transactions: one per thread's connection. A transaction opened by one procedure may
// be committed or rolled back by another on the same thread.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/file.hpp"

namespace klv::db {

// LOGOUT(seconds, files...): opens a transaction over the files, waiting at most
// `seconds` for other stations' writes to finish. 0 when it opened; 32 when it could not
// be had in time (the caller goes on without it); 56 when this thread already has one
// open; 2 when no company database is open.
int logout(double seconds, const std::vector<File*>& files);
template <class... Files>
int logout(double seconds, Files&... files) {
  return logout(seconds, std::vector<File*>{static_cast<File*>(&files)...});
}
// COMMIT: makes the transaction's writes final. 91 when none is open.
int commit();
// ROLLBACK: undoes the transaction's writes. 91 when none is open.
int rollback();
// LOGOUT over every file: no write of the transaction stands on its own. Codes as logout().
int logout_all(double seconds);
// Widens the thread's open transaction to every file: from now on a write to any file is
// undone by its rollback (writes made earlier to files it did not list keep their rule:
// a rollback keeps them). For a procedure that writes inside a transaction its caller
// opened over some files. 0; 91 when none is open.
int enlist_all();
// Whether the calling thread has a transaction open.
bool in_transaction();
// When the thread's connection to the database server was lost since its last transaction
// began: "The connection to the database server <server> was lost." (its transaction went
// with it: nothing of it was written). Empty otherwise, and always for a database file.
// The transaction's commit and rollback then answer 90 with that text; the next operation
// after them connects again.
std::string connection_lost();
// The files named when the transaction was opened.
std::vector<const File*> transaction_files();

// A transaction that rolls back unless committed: whatever way the scope is left (an early
// return, an exception), a transaction the guard opened does not stay open.
//
//   klv::db::Transaction tx;
//   if (int rc = tx.begin_all(5); rc != 0 && rc != klv::db::TransactionActive) return rc;
//   ... writes; return on failure ...
//   return tx.commit();
//
// When the thread already has a transaction open, begin() answers 56 and the guard joins
// it: commit() and rollback() then leave it to its owner (joined() tells).
//
// A guard is used on the thread that made it, and the transaction it opened is closed by
// the guard alone: a commit or rollback of it through the functions above, while the guard
// still owns it, is a fault that debug builds stop at.
class Transaction {
public:
  Transaction() = default;
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Opens the thread's transaction over the files (as logout()) / over every file.
  [[nodiscard]] int begin(double seconds, const std::vector<File*>& files);
  [[nodiscard]] int begin_all(double seconds);
  // Makes the writes final: 0, or the engine's error (the writes are then rolled back).
  // 0 and nothing done when the guard opened nothing.
  [[nodiscard]] int commit();
  // Undoes the writes now (the destructor does it too).
  void rollback();
  // The guard holds a transaction it opened.
  bool owns() const { return owns_; }
  // The guard found the thread's transaction open and runs inside it.
  bool joined() const { return joined_; }

private:
  int opened(int rc);
  void check_owned() const;
  bool owns_ = false;
  bool joined_ = false;
  std::uint64_t serial_ = 0;  // the thread's transaction the guard opened
  std::thread::id thread_ = std::this_thread::get_id();
};

}  // namespace klv::db
