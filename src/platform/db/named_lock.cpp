// Named locks of the thread's transaction: an advisory lock of the transaction on the
// server, nothing more on the embedded engine (its transactions hold the write lock).
#include "platform/db/named_lock.hpp"

#include <cstdint>

#include "platform/db/database.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {

using namespace internal;

// The kind fills the upper 32 bits and the name's hash the lower 32, so a Named and a Numbering
// lock on the same text get different keys. Two names of one kind with equal hashes share a lock
// and merely wait for each other.
std::int64_t internal::advisory_lock_key(LockKind kind, std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  // Unsigned, so that a byte above 127 hashes alike on stations whose plain char is signed or not.
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(kind) << 32 | h);
}

namespace {

int take(std::string_view name, bool wait, bool shared = false) {
  try {
    ThreadContext& c = thread_context();
    Connection& conn = thread_connection(c);
    // Outside a transaction the server would let the lock go as soon as the statement ended.
    if (!c.tx_active || !conn.in_transaction()) {
      set_error(NoTransaction);
      return NoTransaction;
    }
    if (is_server_path(Database::path())) {
      Statement& s = conn.prepare(shared ? "SELECT pg_advisory_xact_lock_shared(?1)"
                                  : wait ? "SELECT pg_advisory_xact_lock(?1)"
                                         : "SELECT pg_try_advisory_xact_lock(?1)::int");
      s.bind_int(1, advisory_lock_key(LockKind::Named, name));
      bool had = true;
      try {
        while (s.step())
          if (!wait) had = s.column_int(0) != 0;
      } catch (...) {
        s.reset();
        throw;
      }
      s.reset();
      // Only the try form gets here; a wait that times out throws from step() and becomes the same
      // 32 in the catch below.
      if (!had) {
        set_error(FileLocked);
        return FileLocked;
      }
    }
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    return e.code();
  }
  set_error(0);
  return 0;
}

}  // namespace

int hold_transaction_lock(std::string_view name) { return take(name, true); }

int try_transaction_lock(std::string_view name) { return take(name, false); }

int hold_shared_transaction_lock(std::string_view name) { return take(name, true, true); }

}  // namespace klv::db
