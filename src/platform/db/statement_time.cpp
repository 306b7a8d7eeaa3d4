// The guard that raises the statement time limit of the thread's connection to the
// database server for a long operation, and puts the limit back afterwards.
#include "platform/db/statement_time.hpp"

#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {

using namespace internal;

LongStatements::LongStatements(int seconds) {
  try {
    ThreadContext& c = thread_context();
    Connection& conn = thread_connection(c);
    before_ms_ = conn.set_statement_timeout(seconds > 0 ? seconds * 1000 : 0);
    conn_gen_ = c.conn_gen;
  } catch (const DbError&) {
    // No database, or a connection that failed: the operation meets the same failure
    // itself and reports it.
    before_ms_ = -1;
  }
}

LongStatements::~LongStatements() {
  if (before_ms_ < 0) return;
  try {
    ThreadContext& c = thread_context();
    // A connection made since then (the one changed was lost) has the usual limit already.
    if (!c.conn || c.conn_gen != conn_gen_ || c.conn->lost()) return;
    c.conn->set_statement_timeout(before_ms_);
  } catch (const DbError&) {
    // A connection that fails now is reported by the next operation on it.
  }
}

}  // namespace klv::db
