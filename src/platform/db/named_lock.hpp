#pragma once
// Named locks held for the rest of the thread's transaction: a step that reads rows and
// then writes on what it read (a claim that no other station holds) is made one step by
// taking the same named lock first, on every station.
#include <string_view>

namespace klv::db {

// Takes the lock `name` for the thread's open transaction, waiting for another
// station's transaction that holds it at most as long as the transaction's time-out; it
// is let go when the transaction commits or rolls back. On the server an advisory lock of
// the transaction; the embedded engine's transaction already holds the database's write
// lock from its start, so nothing more is taken there. 0; 32 when the lock was not had in
// time; 91 when the thread has no transaction open; 2 when no database is open.
[[nodiscard]] int hold_transaction_lock(std::string_view name);

// The same without waiting: 32 at once when another station's transaction holds the lock
// (for a caller that tells the person what it waits for while it asks again).
[[nodiscard]] int try_transaction_lock(std::string_view name);

// The lock `name` shared with other transactions that take it shared: it keeps out, and
// waits for, only a transaction that holds it by hold_transaction_lock() (a writer of many
// things that each of the sharers writes one of). Codes as hold_transaction_lock().
[[nodiscard]] int hold_shared_transaction_lock(std::string_view name);

}  // namespace klv::db
