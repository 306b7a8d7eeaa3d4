// LOGOUT, COMMIT and ROLLBACK on the thread's connection.
#include "platform/db/transaction.hpp"

#include <cassert>
#include <cmath>

#include "platform/db/internal.hpp"

namespace klv::db {

using namespace internal;

namespace {

int report(int code) {
  set_error(code);
  return code;
}

int report(const DbError& e) {
  set_error(e.code(), nullptr, e.driver_code(), e.what());
  return e.code();
}

// The thread's transaction state agrees with itself and with its connection whenever a
// transaction is opened, committed or rolled back.
void check_state([[maybe_unused]] const ThreadContext& c) {
  assert((c.tx_active || (!c.tx_all && c.tx_files.empty() && c.tx_unlisted.empty())) &&
         "no transaction open, yet something of one is left");
  assert((!c.tx_all || c.tx_files.empty()) && "a transaction over every file lists no files");
  assert((!c.conn || c.conn->lost() || c.conn->in_transaction() == c.tx_active) &&
         "the connection's transaction is the thread's transaction");
}

// Begins the transaction on the thread's connection. One the server ended while it was idle
// (a restart, its session ended from outside) is found by this first statement: nothing
// was begun on it, so the transaction begins on a new connection, rather than the caller
// going on without one.
void begin_on(ThreadContext& c, int ms) {
  try {
    thread_connection(c).begin(ms);
  } catch (const DbError& e) {
    if (e.driver_code() != lost_connection_code || c.tx_active || !drop_lost_connection(c)) throw;
    thread_connection(c).begin(ms);
  }
}

}  // namespace

int logout(double seconds, const std::vector<File*>& files) {
  try {
    ThreadContext& c = thread_context();
    check_state(c);
    if (c.tx_active) return report(TransactionActive);
    for (File* f : files) ensure_schema(c, *f);
    int ms = seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000));
    begin_on(c, ms);
    c.tx_active = true;
    ++c.tx_serial;
    c.tx_all = false;
    c.tx_files.assign(files.begin(), files.end());
    c.tx_unlisted.clear();
    c.tx_reserved.clear();
    forget_transaction_rows(c);
    note_current_records(c);
    c.lost.clear();
    // Pages read before the transaction may be older than what it sees.
    bump_all_generations(c);
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

int logout_all(double seconds) {
  try {
    ThreadContext& c = thread_context();
    check_state(c);
    if (c.tx_active) return report(TransactionActive);
    int ms = seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000));
    begin_on(c, ms);
    c.tx_active = true;
    ++c.tx_serial;
    c.tx_all = true;
    c.tx_files.clear();
    c.tx_unlisted.clear();
    c.tx_reserved.clear();
    forget_transaction_rows(c);
    note_current_records(c);
    c.lost.clear();
    bump_all_generations(c);
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

int commit() {
  try {
    ThreadContext& c = thread_context();
    check_state(c);
    if (!c.tx_active) return report(NoTransaction);
    if (drop_lost_connection(c)) throw DbError(DriverError, lost_connection_code, c.lost);
    c.tx_active = false;
    c.tx_all = false;
    c.tx_files.clear();
    c.tx_unlisted.clear();
    Connection& conn = thread_connection(c);
    try {
      send_held_rows();
      // Rows the server refused along the way (told to the operation that sent them) are
      // not in the transaction: it is not committed without them.
      if (c.tx_rows_refused != 0)
        throw DbError(c.tx_rows_refused, c.tx_rows_refused_driver, c.tx_rows_refused_text);
      drop_used_reservations(c);
      conn.commit();
    } catch (const DbError&) {
      drop_held_rows();
      try {
        conn.rollback();
      } catch (...) {
      }
      bump_all_generations(c);
      end_transaction_reservations(c, false);
      throw;
    }
    end_transaction_reservations(c, true);
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

int rollback() {
  try {
    ThreadContext& c = thread_context();
    check_state(c);
    if (!c.tx_active) return report(NoTransaction);
    if (drop_lost_connection(c)) throw DbError(DriverError, lost_connection_code, c.lost);
    c.tx_active = false;
    c.tx_all = false;
    c.tx_files.clear();
    drop_held_rows();
    try {
      rollback_keeping_unlisted(c);
    } catch (const DbError&) {
      bump_all_generations(c);
      end_transaction_reservations(c, false);
      throw;
    }
    bump_all_generations(c);
    end_transaction_reservations(c, false);
    forget_records_moved_since_begin(c);
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

int enlist_all() {
  try {
    ThreadContext& c = thread_context();
    check_state(c);
    if (!c.tx_active) return report(NoTransaction);
    // Writes to unlisted files made before now stay noted (a rollback keeps them); from now
    // on every write is the transaction's.
    c.tx_all = true;
    c.tx_files.clear();
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

std::string connection_lost() {
  try {
    ThreadContext& c = thread_context();
    if (c.conn && c.conn->lost()) return c.conn->lost_text();
    return c.lost;
  } catch (const DbError&) {
    return {};
  }
}

bool in_transaction() {
  try {
    return thread_context().tx_active;
  } catch (const DbError&) {
    return false;
  }
}

std::vector<const File*> transaction_files() {
  try {
    return thread_context().tx_files;
  } catch (const DbError&) {
    return {};
  }
}

// ---------------------------------------------------------------- the guard

Transaction::~Transaction() { rollback(); }

int Transaction::opened(int rc) {
  owns_ = rc == 0;
  joined_ = rc == TransactionActive;
  if (owns_) {
    try {
      serial_ = thread_context().tx_serial;
    } catch (const DbError&) {
    }
  }
  return rc;
}

void Transaction::check_owned() const {
#ifndef NDEBUG
  assert(thread_ == std::this_thread::get_id() && "a transaction guard is used on the thread that made it");
  if (!owns_) return;
  const ThreadContext* c = nullptr;
  try {
    c = &thread_context();
  } catch (const DbError&) {
  }
  assert(c && c->tx_active && c->tx_serial == serial_ && "the guard's transaction was closed behind its back");
#endif
}

int Transaction::begin(double seconds, const std::vector<File*>& files) {
  check_owned();
  if (owns_ || joined_) return TransactionActive;
  return opened(logout(seconds, files));
}

int Transaction::begin_all(double seconds) {
  check_owned();
  if (owns_ || joined_) return TransactionActive;
  return opened(logout_all(seconds));
}

int Transaction::commit() {
  check_owned();
  if (!owns_) return 0;
  owns_ = false;
  return klv::db::commit();
}

void Transaction::rollback() {
  check_owned();
  if (!owns_) return;
  owns_ = false;
  (void)klv::db::rollback();
}

}  // namespace klv::db
