// LOGOUT, COMMIT and ROLLBACK on the thread's connection.
#include "platform/db/transaction.hpp"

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

}  // namespace

int logout(double seconds, const std::vector<File*>& files) {
  try {
    ThreadContext& c = thread_context();
    if (c.tx_active) return report(TransactionActive);
    for (File* f : files) ensure_schema(c, *f);
    Connection& conn = thread_connection(c);
    int ms = seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000));
    conn.begin(ms);
    c.tx_active = true;
    c.tx_all = false;
    c.tx_files.assign(files.begin(), files.end());
    c.tx_unlisted.clear();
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
    if (c.tx_active) return report(TransactionActive);
    Connection& conn = thread_connection(c);
    int ms = seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000));
    conn.begin(ms);
    c.tx_active = true;
    c.tx_all = true;
    c.tx_files.clear();
    c.tx_unlisted.clear();
    bump_all_generations(c);
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

int commit() {
  try {
    ThreadContext& c = thread_context();
    if (!c.tx_active) return report(NoTransaction);
    c.tx_active = false;
    c.tx_all = false;
    c.tx_files.clear();
    c.tx_unlisted.clear();
    Connection& conn = thread_connection(c);
    try {
      conn.commit();
    } catch (const DbError&) {
      try {
        conn.rollback();
      } catch (...) {
      }
      bump_all_generations(c);
      throw;
    }
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

int rollback() {
  try {
    ThreadContext& c = thread_context();
    if (!c.tx_active) return report(NoTransaction);
    c.tx_active = false;
    c.tx_all = false;
    c.tx_files.clear();
    try {
      rollback_keeping_unlisted(c);
    } catch (const DbError&) {
      bump_all_generations(c);
      throw;
    }
    bump_all_generations(c);
    for (auto& st : c.files)
      if (st) st->cur_pos = 0;
    return report(0);
  } catch (const DbError& e) {
    return report(e);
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
  return rc;
}

int Transaction::begin(double seconds, const std::vector<File*>& files) {
  if (owns_ || joined_) return TransactionActive;
  return opened(logout(seconds, files));
}

int Transaction::begin_all(double seconds) {
  if (owns_ || joined_) return TransactionActive;
  return opened(logout_all(seconds));
}

int Transaction::commit() {
  if (!owns_) return 0;
  owns_ = false;
  return klv::db::commit();
}

void Transaction::rollback() {
  if (!owns_) return;
  owns_ = false;
  (void)klv::db::rollback();
}

}  // namespace klv::db
