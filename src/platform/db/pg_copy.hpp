#pragma once
// Bulk loading into the database server (COPY ... FROM STDIN) and the server's
// database-level operations a company's move needs. Internal to src/platform/db.
//
// COPY's statement is built from table and column names only; the values travel in the
// data stream, each escaped in COPY's text format (backslash, tab, line breaks; NULL as
// \N), never as SQL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/backend.hpp"

typedef struct pg_conn PGconn;

namespace klv::db::internal {

// The libpq handle of a server connection (pg_backend.cpp); nullptr for another engine.
PGconn* pg_handle(Connection& conn);

// Rows for one table, gathered in COPY's text format and sent in one COPY per send().
// Inside a transaction the COPY runs in a savepoint of its own: a failed COPY fails
// alone (its rows are not written) and the transaction goes on, as a failed statement.
class CopyIn {
public:
  // Throws DbError (90) when the connection is not the server's.
  CopyIn(Connection& conn, const std::string& table, const std::vector<std::string>& columns);

  void null();
  void integer(std::int64_t v);
  void real(double v);
  void text(std::string_view utf8);  // a NUL character cannot be stored on the server: send() fails
  void end_row();

  std::size_t rows() const { return rows_; }
  std::size_t pending_bytes() const { return data_.size(); }
  // Sends the rows gathered (nothing when none) and forgets them. Throws DbError (40 for
  // a duplicate key, 32 for a lock not had in time, 90 otherwise).
  void send();
  // Forgets the rows gathered without sending them.
  void discard();

private:
  void separate();
  PGconn* conn_;
  std::string table_;
  std::string sql_;
  std::string data_;
  std::size_t rows_ = 0;
  bool row_open_ = false;
};

}  // namespace klv::db::internal
