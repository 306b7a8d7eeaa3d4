#pragma once
// Transactions: one per thread's connection. A transaction opened by one procedure may
// be committed or rolled back by another on the same thread.
#include <initializer_list>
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
// Whether the calling thread has a transaction open.
bool in_transaction();
// The files named when the transaction was opened.
std::vector<const File*> transaction_files();

}  // namespace klv::db
