// The reservation table: numbers held for records being added.
#include "platform/db/reservation.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>

#include "platform/db/internal.hpp"

namespace klv::db {

using namespace internal;

namespace {

// The most numbers a transaction reserves ahead in one block (its blocks double up to
// this): a posting of thousands of ledger rows takes a few dozen blocks, each one row of
// the reservation table written in a short transaction of its own, and a transaction that
// adds fewer rows reserves no more than twice what it used.
constexpr int kLargestBlock = 1024;

int report(int code) {
  set_error(code);
  return code;
}

int report(const DbError& e) {
  set_error(e.code(), nullptr, e.driver_code(), e.what());
  return e.code();
}

const std::string& tbl() { return internal::reservation_table(); }

// The first number a row holds: a block's `first`, a single number's own (its `first` is
// empty: rows written by one number each, as before blocks were kept in a row).
std::string lowest(const Dialect& d) { return "COALESCE(" + d.quote("first") + ", " + d.quote("number") + ")"; }

// The condition that a row of the table and scope given as parameters `at` and `at` + 1
// holds the number given as parameter `at` + 2: its own, or one of its block's. A block's
// row is keyed by its highest number, so the rows looked at are those from the number up.
std::string holds_number(const Dialect& d, int at) {
  return d.quote("tbl") + " = " + qparam(at) + " AND " + d.quote("scope") + " = " + qparam(at + 1) + " AND " +
         d.quote("number") + " >= " + qparam(at + 2) + " AND " + lowest(d) + " <= " + qparam(at + 2);
}

bool alive(std::int64_t pid) {
  if (pid <= 0) return false;
  if (pid == static_cast<std::int64_t>(::getpid())) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Runs `s` once, to its first row or its end, and resets it whether it ran or failed, so the
// prepared statement is ready for its next use. `read` (when given) reads the first row while
// it is there. Answers whether there was one.
bool run_once(Statement& s, const std::function<void(Statement&)>& read = nullptr) {
  bool row = false;
  try {
    row = s.step();
    if (row && read) read(s);
  } catch (...) {
    s.reset();
    throw;
  }
  s.reset();
  return row;
}

std::vector<ReservationRow> read_rows(Connection& conn) {
  const Dialect& d = conn.dialect();
  Statement& s = conn.prepare("SELECT " + d.quote("tbl") + ", " + d.quote("scope") + ", " + d.quote("number") + ", " +
                              d.quote("station") + ", " + d.quote("pid") + ", " + d.quote("at") + ", " + lowest(d) +
                              " FROM " + d.quote(tbl()) + " ORDER BY " + d.quote("tbl") + ", " + d.quote("scope") +
                              ", " + d.quote("number"));
  std::vector<ReservationRow> out;
  try {
    while (s.step()) {
      // The notes of the process locks' holders (process_lock.cpp) hold no number.
      if (s.column_text(0).starts_with("_process lock ")) continue;
      ReservationRow r;
      r.reservation.table = std::string(s.column_text(0));
      r.reservation.scope = std::string(s.column_text(1));
      r.station = std::string(s.column_text(3));
      r.pid = s.column_int(4);
      r.time = s.column_int(5);
      const std::int64_t last = s.column_int(2);
      for (std::int64_t n = std::min(s.column_int(6), last); n <= last; ++n) {
        r.reservation.number = n;
        out.push_back(r);
      }
    }
  } catch (...) {
    s.reset();
    throw;
  }
  s.reset();
  return out;
}

}  // namespace

const std::string& internal::reservation_table() {
  static const std::string name = "_klv_reserved";
  return name;
}

namespace {

bool has_first_column(const std::vector<std::string>& columns) {
  return std::any_of(columns.begin(), columns.end(), [](const std::string& c) { return c == "first"; });
}

}  // namespace

// A block of numbers is one row, keyed by its highest number (`number`) with its lowest in
// `first`; a single number leaves `first` empty. A program that reads `number` alone still
// numbers above every block (the highest reserved number is a row's key).
void internal::create_reservation_table(Connection& conn) {
  const Dialect& d = conn.dialect();
  conn.exec("CREATE TABLE IF NOT EXISTS " + d.quote(tbl()) + " (" + d.quote("tbl") + " " + d.text_type + " NOT NULL, " +
            d.quote("scope") + " " + d.text_type + " NOT NULL, " + d.quote("number") + " " + d.integer_type +
            " NOT NULL, " + d.quote("station") + " " + d.text_type + " NOT NULL, " + d.quote("pid") + " " +
            d.integer_type + " NOT NULL, " + d.quote("at") + " " + d.integer_type + " NOT NULL, " + d.quote("first") +
            " " + d.integer_type + ", PRIMARY KEY (" + d.quote("tbl") + ", " + d.quote("scope") + ", " +
            d.quote("number") + "))");
  if (!has_first_column(conn.table_columns(tbl())))
    conn.exec("ALTER TABLE " + d.quote(tbl()) + " ADD COLUMN " + d.quote("first") + " " + d.integer_type);
}

bool internal::reservation_table_current(Connection& conn) { return has_first_column(conn.table_columns(tbl())); }

std::string station_name() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
  return host;
}

std::string reservation_scope(const File& f, const Key& k) {
  const auto& comps = k.components();
  std::string scope;
  // A file's first AutoNumber key has its leading values alone; a further one is named
  // first, so its numbers are reserved apart from the first key's.
  for (const Key* first : f.keys())
    if (first->autonumber()) {
      if (first != &k) scope = k.name() + '\x1e';
      break;
    }
  for (std::size_t i = 0; i + 1 < comps.size(); ++i) {
    if (i) scope += '\x1f';
    scope += comps[i].field->ref(f.buffer(), comps[i].element).get().as_text();
  }
  return scope;
}

std::string reservation_table_of(const File& f, const Key& k) {
  if (k.numbers().empty()) return f.table();
  std::string owner;
  for (const Key* member : numbered_together(k))
    if (member->autonumber() && (owner.empty() || member->file().table() < owner)) owner = member->file().table();
  return owner.empty() ? f.table() : owner;
}

namespace {

// Whether a row holds `number` in the last component of `k` within the buffer's leading
// values, or in a key numbered together with it. Given the reservation of `number` just
// made (`made`), also whether another reservation's block holds it: a block reserved by
// another station after the reservation's statement took its view of the data.
bool on_file(Connection& conn, File& f, Key& k, std::int64_t number, const Reservation* made = nullptr) {
  const Dialect& d = conn.dialect();
  const auto& comps = k.components();
  const int lead = static_cast<int>(comps.size()) - 1;
  const auto& last = comps.back();
  std::string sql = "SELECT 1 FROM " + d.quote(f.table()) + " WHERE " + d.quote(last.field->column(last.element)) +
                    " = " + qparam(lead + 1);
  for (int i = 0; i < lead; ++i) sql += " AND " + key_expr(d, comps[static_cast<std::size_t>(i)]) + " = " + qparam(i + 1);
  // The reservation's own row is the one keyed by the number; a block above it may hold it.
  if (made)
    sql = "SELECT 1 WHERE EXISTS (" + sql + ") OR EXISTS (SELECT 1 FROM " + d.quote(tbl()) + " WHERE " +
          d.quote("tbl") + " = " + qparam(lead + 2) + " AND " + d.quote("scope") + " = " + qparam(lead + 3) + " AND " +
          d.quote("number") + " > " + qparam(lead + 1) + " AND " + d.quote("first") + " <= " + qparam(lead + 1) + ")";
  else
    sql += " LIMIT 1";
  Statement& s = conn.prepare(sql);
  for (int i = 0; i < lead; ++i)
    bind_field(s, i + 1, *comps[static_cast<std::size_t>(i)].field, f.buffer(), comps[static_cast<std::size_t>(i)].element);
  s.bind_int(lead + 1, number);
  if (made) {
    s.bind_text(lead + 2, made->table);
    s.bind_text(lead + 3, made->scope);
  }
  bool taken = run_once(s);
  const std::vector<Key*> together = numbered_together(k);
  for (std::size_t i = 1; i < together.size() && !taken; ++i) {
    const auto& other = together[i]->components().back();
    Statement& o = conn.prepare("SELECT 1 FROM " + d.quote(together[i]->file().table()) + " WHERE " +
                                d.quote(other.field->column(other.element)) + " = ?1 LIMIT 1");
    o.bind_int(1, number);
    taken = run_once(o);
  }
  return taken;
}

// Binds the buffer's leading values of `k` (parameters 1 on), then the reservation's table
// and scope, `station`, this process and the time (parameters `p` to `p` + 4).
void bind_reserving(Statement& s, File& f, const Key& k, int p, const std::string& owner, const std::string& scope,
                    const std::string& station) {
  const auto& comps = k.components();
  for (std::size_t i = 0; i + 1 < comps.size(); ++i)
    bind_field(s, static_cast<int>(i) + 1, *comps[i].field, f.buffer(), comps[i].element);
  s.bind_text(p, owner);
  s.bind_text(p + 1, scope);
  s.bind_text(p + 2, station);
  s.bind_int(p + 3, static_cast<std::int64_t>(::getpid()));
  s.bind_int(p + 4, static_cast<std::int64_t>(std::time(nullptr)));
}

// Reserves on `conn` (see reserve_number): 0, or 40 when `wanted` is taken; throws DbError.
int reserve_on(ThreadContext& c, Connection& conn, File& f, Key& k, Reservation& out, std::int64_t wanted) {
  {
    const Dialect& d = conn.dialect();
    const auto& comps = k.components();
    const int lead = static_cast<int>(comps.size()) - 1;
    const std::string scope = reservation_scope(f, k);
    const std::string owner = reservation_table_of(f, k);
    const bool own = !conn.in_transaction();
    if (own) conn.begin(busy_timeout_ms(c));
    try {
      // One lock for every file numbered with this one, and only in a transaction of the
      // reservation's own, so that it never outlasts the reservation.
      if (own) conn.lock_numbering(owner);
      std::int64_t number = wanted;
      auto bind_lead = [&](Statement& s) {
        for (int i = 0; i < lead; ++i) bind_field(s, i + 1, *comps[static_cast<std::size_t>(i)].field, f.buffer(),
                                                  comps[static_cast<std::size_t>(i)].element);
      };
      if (number == 0) {
        Statement& s = conn.prepare(next_number_sql(d, f, k, 1));
        bind_lead(s);
        s.bind_text(lead + 1, owner);
        s.bind_text(lead + 2, scope);
        number = 1;
        run_once(s, [&](Statement& row) { number = row.column_int(0); });
      } else {
        bool taken = on_file(conn, f, k, number);
        if (!taken) {
          Statement& r = conn.prepare("SELECT 1 FROM " + d.quote(tbl()) + " WHERE " + holds_number(d, 1) + " LIMIT 1");
          r.bind_text(1, owner);
          r.bind_text(2, scope);
          r.bind_int(3, number);
          taken = run_once(r);
        }
        if (taken) {
          if (own) conn.rollback();
          return DuplicateKey;
        }
      }
      Statement& w = conn.prepare("INSERT INTO " + d.quote(tbl()) + " (" + d.quote("tbl") + ", " + d.quote("scope") +
                                  ", " + d.quote("number") + ", " + d.quote("station") + ", " + d.quote("pid") + ", " +
                                  d.quote("at") + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      w.bind_text(1, owner);
      w.bind_text(2, scope);
      w.bind_int(3, number);
      w.bind_text(4, station_name());
      w.bind_int(5, static_cast<std::int64_t>(::getpid()));
      w.bind_int(6, static_cast<std::int64_t>(std::time(nullptr)));
      for (int attempt = 1;; ++attempt) {
        try {
          w.step();
          w.reset();
          break;
        } catch (const DbError& e) {
          // The next number was reserved meanwhile by a station that numbers without the
          // numbering lock: the one after it.
          w.reset();
          if (e.code() != DuplicateKey || wanted != 0 || attempt >= 100) throw;
          w.bind_int(3, ++number);
        }
      }
      if (own) conn.commit();
      comps.back().field->ref(f.buffer(), comps.back().element).set(rt::Value(number));
      out = Reservation{owner, scope, number};
      return 0;
    } catch (...) {
      if (own) {
        try {
          conn.rollback();
        } catch (...) {
        }
      }
      throw;
    }
  }
}

}  // namespace

bool internal::reserves_apart(Connection& conn) { return conn.numbering_needs_lock() && conn.in_transaction(); }

// The next number reserved on the server in one statement of its own (one round trip, as
// an add inside a posting takes one for each row): the statement takes the numbering lock
// first, then writes the number above the highest on file and reserved as the
// reservation. Its view of the data is taken when it starts, before the lock is had: a
// number that another station reserved while this one waited is met by the reservation's
// key (no row written: tried again, with a new view), one added meanwhile or held by a
// block reserved meanwhile by a look at the file and the blocks after it (the reservation
// dropped, and tried again). A wait for a lock that lasts
// longer than the numbering connection's short lock time-out is tried again, with a new
// view, until the busy time-out has passed: the number may be one whose reservation
// another station's open transaction is dropping (its row being added there), and the
// statement then waits for that transaction, which may be waiting for this statement's
// numbering lock in turn through a reservation of its own; the new view counts that
// number as still reserved and takes the next one.
Reservation internal::reserve_apart(ThreadContext& c, File& f, Key& k) {
  ensure_numbered_together(c, k);
  Connection& conn = numbering_connection(c);
  const Dialect& d = conn.dialect();
  const auto& comps = k.components();
  const int lead = static_cast<int>(comps.size()) - 1;
  const std::string scope = reservation_scope(f, k);
  const std::string owner = reservation_table_of(f, k);
  // Parameters: the leading values, then the reservation's table and scope (as
  // next_number_sql() takes them), the station, process, time and the lock's key.
  const int p = lead + 1;
  Statement& s = conn.prepare(
      "INSERT INTO " + d.quote(tbl()) + " (" + d.quote("tbl") + ", " + d.quote("scope") + ", " + d.quote("number") +
      ", " + d.quote("station") + ", " + d.quote("pid") + ", " + d.quote("at") + ") SELECT " + qparam(p) + ", " +
      qparam(p + 1) + ", (" + next_number_sql(d, f, k, 1) + "), " + qparam(p + 2) + ", " + qparam(p + 3) + ", " +
      qparam(p + 4) + " FROM (SELECT pg_advisory_xact_lock(" + qparam(p + 5) + ")) AS " + d.quote("numbering_lock") +
      " ON CONFLICT DO NOTHING RETURNING " + d.quote("number"));
  const std::string station = station_name();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_timeout_ms(c));
  for (int attempt = 1;; ++attempt) {
    s.reset();
    bind_reserving(s, f, k, p, owner, scope, station);
    s.bind_int(p + 5, advisory_lock_key(LockKind::Numbering, owner));
    std::int64_t number = 0;
    try {
      number = s.step() ? s.column_int(0) : 0;
    } catch (const DbError& e) {
      s.reset();
      if (e.code() != FileLocked || conn.lost() || std::chrono::steady_clock::now() >= give_up) throw;
      --attempt;  // a wait given up, not a number taken
      continue;
    } catch (...) {
      s.reset();
      throw;
    }
    s.reset();
    if (number != 0) {
      const Reservation r{owner, scope, number};
      // Added meanwhile, or in a block reserved meanwhile (after this statement's view was
      // taken): the next one.
      if (!on_file(conn, f, k, number, &r)) {
        comps.back().field->ref(f.buffer(), comps.back().element).set(rt::Value(number));
        return r;
      }
      drop_reservation(conn, r);
    }
    if (attempt >= 100) throw DbError(DuplicateKey, 0, "no number of " + f.table() + " could be reserved");
  }
}

Reservation internal::reserve_above_own(ThreadContext& c, File& f, Key& k) {
  ensure_numbered_together(c, k);
  Connection& own = thread_connection(c);
  const auto& comps = k.components();
  const int lead = static_cast<int>(comps.size()) - 1;
  Statement& s = own.prepare(next_number_sql(own.dialect(), f, k, 1));
  for (int i = 0; i < lead; ++i)
    bind_field(s, i + 1, *comps[static_cast<std::size_t>(i)].field, f.buffer(), comps[static_cast<std::size_t>(i)].element);
  s.bind_text(lead + 1, reservation_table_of(f, k));
  s.bind_text(lead + 2, reservation_scope(f, k));
  std::int64_t number = 1;
  run_once(s, [&](Statement& row) { number = row.column_int(0); });
  // Taken on file or reserved by another station meanwhile: the next one.
  for (int attempt = 1;; ++attempt, ++number) {
    Reservation r;
    if (reserve_on(c, numbering_connection(c), f, k, r, number) == 0) return r;
    if (attempt >= 100) throw DbError(DuplicateKey, 0, "no number of " + f.table() + " could be reserved");
  }
}

void internal::drop_reservation(Connection& conn, const Reservation& r) {
  if (r.in_block) return;  // its block's row goes as the transaction ends
  const Dialect& d = conn.dialect();
  Statement& s = conn.prepare("DELETE FROM " + d.quote(tbl()) + " WHERE " + d.quote("tbl") + " = ?1 AND " +
                              d.quote("scope") + " = ?2 AND " + d.quote("number") + " = ?3");
  s.bind_text(1, r.table);
  s.bind_text(2, r.scope);
  s.bind_int(3, r.number);
  run_once(s);
}

namespace {

// Forgets the numbers reserved ahead and not used: their blocks' rows are in tx_reserved,
// dropped as the transaction ends whichever way.
void drop_spares(ThreadContext& c) {
  c.tx_spare.clear();
  c.tx_block.clear();
}

}  // namespace

void internal::drop_used_reservations(ThreadContext& c) {
  if (c.tx_reserved.empty()) return;
  Connection& conn = thread_connection(c);
  const Dialect& d = conn.dialect();
  // The numbers as a table joined to the reservations' (an array's ANY would be searched
  // through for each reservation of the table).
  Statement& s = conn.prepare("DELETE FROM " + d.quote(tbl()) + " USING unnest(CAST(?3 AS BIGINT[])) AS " +
                              d.quote("used") + "(" + d.quote("n") + ") WHERE " + d.quote("tbl") + " = ?1 AND " +
                              d.quote("scope") + " = ?2 AND " + d.quote("number") + " = " + d.quote("used") + "." +
                              d.quote("n"));
  std::vector<bool> done(c.tx_reserved.size());
  for (std::size_t i = 0; i < c.tx_reserved.size(); ++i) {
    if (done[i] || c.tx_reserved[i].in_block) continue;
    const Reservation& first = c.tx_reserved[i];
    std::string numbers = "{";
    for (std::size_t j = i; j < c.tx_reserved.size(); ++j) {
      const Reservation& r = c.tx_reserved[j];
      if (done[j] || r.in_block || r.table != first.table || r.scope != first.scope) continue;
      numbers += (numbers.size() > 1 ? "," : "") + std::to_string(r.number);
      done[j] = true;
    }
    numbers += "}";
    s.bind_text(1, first.table);
    s.bind_text(2, first.scope);
    s.bind_text(3, numbers);
    run_once(s);
  }
}

void internal::end_transaction_reservations(ThreadContext& c, bool committed) {
  drop_spares(c);
  std::vector<Reservation> held;
  held.swap(c.tx_reserved);
  if (committed) return;
  for (const Reservation& r : held) {
    try {
      drop_reservation(numbering_connection(c), r);
    } catch (const DbError&) {
      // Left to the process's end, with the rest (as in drop_spares()): a reservation
      // holds back its number only.
      return;
    }
  }
}

// A block of numbers as one row of the reservation table (its first and its highest
// number), reserved in one statement as reserve_apart() reserves one number: the numbering
// lock, then the numbers from the one above the highest on file and reserved. The
// statement's view is taken before it has the lock, so a look after it, once the row is
// committed, tells whether a row of the file or another reservation holds a number of the
// block: a block or number reserved, or a row added, while it waited. Then the block is
// dropped and the next taken. Of two reservations that hold a number both, the one
// committed later sees the other in its look, so no number is given out twice. Each block
// doubles the last (up to kLargestBlock), so a transaction that adds one row reserves one
// number, and one that adds thousands takes a block for each 1,024 of them. The block's
// row is dropped as the transaction ends (with its commit, or apart when it is rolled
// back), and with it the numbers it did not use.
Reservation internal::reserve_for_add(ThreadContext& c, File& f, Key& k) {
  // Only the thread's own transaction, whose end drops what was not used, takes blocks.
  if (!c.tx_active) return reserve_apart(c, f, k);
  if (c.tx_spare_serial != c.tx_serial) {
    drop_spares(c);
    c.tx_spare_serial = c.tx_serial;
  }
  const std::string scope = reservation_scope(f, k);
  const std::string owner = reservation_table_of(f, k);
  const auto& comps = k.components();
  // The lowest spare number of the table and scope, taken and put in the buffer.
  const auto give = [&](std::set<std::int64_t>& spare) {
    const Reservation r{owner, scope, *spare.begin(), true};
    spare.erase(spare.begin());
    comps.back().field->ref(f.buffer(), comps.back().element).set(rt::Value(r.number));
    return r;
  };
  if (const auto it = c.tx_spare.find({owner, scope}); it != c.tx_spare.end() && !it->second.empty())
    return give(it->second);
  const std::string block_key = owner + '\x1d' + scope;
  auto size_of = std::find_if(c.tx_block.begin(), c.tx_block.end(), [&](const auto& b) { return b.first == block_key; });
  if (size_of == c.tx_block.end()) {
    c.tx_block.emplace_back(block_key, 1);
    size_of = c.tx_block.end() - 1;
  }
  const int block = size_of->second;
  size_of->second = std::min(block * 2, kLargestBlock);
  if (block == 1) return reserve_apart(c, f, k);

  ensure_numbered_together(c, k);
  Connection& conn = numbering_connection(c);
  const Dialect& d = conn.dialect();
  const int lead = static_cast<int>(comps.size()) - 1;
  const int p = lead + 1;
  // The numbers above the highest on file and reserved, as one row, in one statement that
  // takes the numbering lock first.
  Statement& s = conn.prepare(
      "INSERT INTO " + d.quote(tbl()) + " (" + d.quote("tbl") + ", " + d.quote("scope") + ", " + d.quote("number") +
      ", " + d.quote("first") + ", " + d.quote("station") + ", " + d.quote("pid") + ", " + d.quote("at") + ") SELECT " +
      qparam(p) + ", " + qparam(p + 1) + ", " + d.quote("next") + ".n + CAST(" + qparam(p + 6) + " AS BIGINT) - 1, " +
      d.quote("next") + ".n, " + qparam(p + 2) + ", " + qparam(p + 3) + ", " + qparam(p + 4) +
      " FROM (SELECT pg_advisory_xact_lock(" + qparam(p + 5) + ")) AS " + d.quote("numbering_lock") + ", (" +
      next_number_sql(d, f, k, 1) + ") AS " + d.quote("next") + "(n) ON CONFLICT DO NOTHING RETURNING " +
      d.quote("first") + ", " + d.quote("number"));
  // Whether a row of the file, or another reservation, holds a number of the block: the
  // statement's view was taken before it had the lock.
  const auto& last = comps.back();
  const std::string in_block = " BETWEEN " + qparam(lead + 1) + " AND " + qparam(lead + 2);
  std::string look = "SELECT 1 FROM " + d.quote(f.table()) + " WHERE " + d.quote(last.field->column(last.element)) + in_block;
  for (int i = 0; i < lead; ++i) look += " AND " + key_expr(d, comps[static_cast<std::size_t>(i)]) + " = " + qparam(i + 1);
  look = "SELECT 1 WHERE EXISTS (" + look + ")";
  const std::vector<Key*> together = numbered_together(k);
  for (std::size_t i = 1; i < together.size(); ++i) {
    const auto& other = together[i]->components().back();
    look += " OR EXISTS (SELECT 1 FROM " + d.quote(together[i]->file().table()) + " WHERE " +
            d.quote(other.field->column(other.element)) + in_block + ")";
  }
  look += " OR EXISTS (SELECT 1 FROM " + d.quote(tbl()) + " WHERE " + d.quote("tbl") + " = " + qparam(lead + 3) +
          " AND " + d.quote("scope") + " = " + qparam(lead + 4) + " AND " + d.quote("number") + " >= " +
          qparam(lead + 1) + " AND " + d.quote("number") + " <> " + qparam(lead + 2) + " AND " + lowest(d) +
          " <= " + qparam(lead + 2) + ")";
  const std::string station = station_name();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_timeout_ms(c));
  for (int attempt = 1;; ++attempt) {
    std::int64_t lo = 0, hi = 0;
    s.reset();
    bind_reserving(s, f, k, p, owner, scope, station);
    s.bind_int(p + 5, advisory_lock_key(LockKind::Numbering, owner));
    s.bind_int(p + 6, block);
    try {
      run_once(s, [&](Statement& row) {
        lo = row.column_int(0);
        hi = row.column_int(1);
      });
    } catch (const DbError& e) {
      if (e.code() != FileLocked || conn.lost() || std::chrono::steady_clock::now() >= give_up) throw;
      --attempt;  // a wait given up, not a number taken
      continue;
    }
    if (hi != 0) {
      const Reservation row{owner, scope, hi};
      Statement& q = conn.prepare(look);
      for (int i = 0; i < lead; ++i)
        bind_field(q, i + 1, *comps[static_cast<std::size_t>(i)].field, f.buffer(), comps[static_cast<std::size_t>(i)].element);
      q.bind_int(lead + 1, lo);
      q.bind_int(lead + 2, hi);
      q.bind_text(lead + 3, owner);
      q.bind_text(lead + 4, scope);
      bool met = true;
      try {
        met = run_once(q);
      } catch (...) {
        c.tx_reserved.push_back(row);  // goes as the transaction ends
        throw;
      }
      if (!met) {
        // The block's row goes as the transaction ends; its numbers are given out one by one.
        c.tx_reserved.push_back(row);
        std::set<std::int64_t>& spare = c.tx_spare[{owner, scope}];
        for (std::int64_t n = lo; n <= hi; ++n) spare.insert(spare.end(), n);
        return give(spare);
      }
      // Added or reserved meanwhile: the block goes, and the next one is taken above them.
      drop_reservation(conn, row);
    }
    if (attempt >= 100) throw DbError(DuplicateKey, 0, "no number of " + f.table() + " could be reserved");
  }
}

int reserve_number(File& f, Key& k, Reservation& out, std::int64_t wanted) {
  try {
    if (&k.file() != &f || !k.autonumber()) throw std::logic_error("reserve_number needs an AutoNumber key of the file");
    ThreadContext& c = thread_context();
    ensure_schema(c, f);
    ensure_numbered_together(c, k);
    Connection& conn = thread_connection(c);
    if (!reserves_apart(conn)) return report(reserve_on(c, conn, f, k, out, wanted));
    if (wanted == 0) {
      out = reserve_apart(c, f, k);
      return report(0);
    }
    return report(reserve_on(c, numbering_connection(c), f, k, out, wanted));
  } catch (const DbError& e) {
    return report(e);
  }
}

int release_number(const Reservation& r) {
  if (!r.valid()) return report(0);
  try {
    drop_reservation(thread_connection(thread_context()), r);
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

int release_process_numbers(const std::string& table, const std::string& scope, const std::string& station,
                            std::int64_t pid, std::int64_t first, std::int64_t last) {
  try {
    Connection& conn = thread_connection(thread_context());
    const Dialect& d = conn.dialect();
    Statement& s = conn.prepare("DELETE FROM " + d.quote(tbl()) + " WHERE " + d.quote("tbl") + " = ?1 AND " +
                                d.quote("scope") + " = ?2 AND " + d.quote("station") + " = ?3 AND " + d.quote("pid") +
                                " = ?4 AND " + d.quote("number") + " BETWEEN ?5 AND ?6");
    s.bind_text(1, table);
    s.bind_text(2, scope);
    s.bind_text(3, station);
    s.bind_int(4, pid);
    s.bind_int(5, first);
    s.bind_int(6, last);
    run_once(s);
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

std::vector<std::int64_t> reserved_numbers(File& f, Key& k) {
  std::vector<std::int64_t> out;
  try {
    Connection& conn = thread_connection(thread_context());
    const Dialect& d = conn.dialect();
    Statement& s = conn.prepare("SELECT " + lowest(d) + ", " + d.quote("number") + " FROM " + d.quote(tbl()) +
                                " WHERE " + d.quote("tbl") + " = ?1 AND " + d.quote("scope") + " = ?2 ORDER BY " +
                                d.quote("number"));
    s.bind_text(1, reservation_table_of(f, k));
    s.bind_text(2, reservation_scope(f, k));
    try {
      while (s.step())
        for (std::int64_t n = std::min(s.column_int(0), s.column_int(1)); n <= s.column_int(1); ++n) out.push_back(n);
    } catch (...) {
      s.reset();
      throw;
    }
    s.reset();
  } catch (const DbError& e) {
    report(e);
  }
  return out;
}

namespace {

// The connection held numbers are written on: the thread's own unless its transaction is
// open on the server, where a connection of their own commits them at once.
Connection& holding_connection(ThreadContext& c) {
  Connection& conn = thread_connection(c);
  return reserves_apart(conn) ? numbering_connection(c) : conn;
}

// Runs `work` on `conn` in a transaction of its own when it has none.
template <class Work>
void in_own_transaction(ThreadContext& c, Connection& conn, Work work) {
  const bool own = !conn.in_transaction();
  if (own) conn.begin(busy_timeout_ms(c));
  try {
    work();
    if (own) conn.commit();
  } catch (...) {
    if (own) {
      try {
        conn.rollback();
      } catch (...) {
      }
    }
    throw;
  }
}

void delete_held(Connection& conn, const std::string& table, const std::string& scope, std::int64_t first,
                 std::int64_t last) {
  const Dialect& d = conn.dialect();
  Statement& s = conn.prepare("DELETE FROM " + d.quote(tbl()) + " WHERE " + d.quote("tbl") + " = ?1 AND " +
                              d.quote("scope") + " = ?2 AND " + d.quote("number") + " BETWEEN ?3 AND ?4");
  s.bind_text(1, table);
  s.bind_text(2, scope);
  s.bind_int(3, first);
  s.bind_int(4, last);
  run_once(s);
}

}  // namespace

int hold_numbers(const std::string& table, const std::string& scope, std::int64_t first, std::int64_t last) {
  if (last < first) return report(0);
  try {
    ThreadContext& c = thread_context();
    Connection& conn = holding_connection(c);
    in_own_transaction(c, conn, [&] {
      delete_held(conn, table, scope, first, last);
      const Dialect& d = conn.dialect();
      Statement& w = conn.prepare(
          "WITH RECURSIVE " + d.quote("n") + "(" + d.quote("x") + ") AS (SELECT CAST(?3 AS BIGINT) UNION ALL SELECT " +
          d.quote("x") + " + 1 FROM " + d.quote("n") + " WHERE " + d.quote("x") + " < CAST(?4 AS BIGINT)) INSERT INTO " +
          d.quote(tbl()) + " (" + d.quote("tbl") + ", " + d.quote("scope") + ", " + d.quote("number") + ", " +
          d.quote("station") + ", " + d.quote("pid") + ", " + d.quote("at") +
          ") SELECT CAST(?1 AS TEXT), CAST(?2 AS TEXT), " + d.quote("x") +
          ", CAST(?5 AS TEXT), CAST(?6 AS BIGINT), CAST(?7 AS BIGINT) FROM " + d.quote("n"));
      w.bind_text(1, table);
      w.bind_text(2, scope);
      w.bind_int(3, first);
      w.bind_int(4, last);
      w.bind_text(5, station_name());
      w.bind_int(6, static_cast<std::int64_t>(::getpid()));
      w.bind_int(7, static_cast<std::int64_t>(std::time(nullptr)));
      run_once(w);
    });
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

int release_held_numbers(const std::string& table, const std::string& scope, std::int64_t first, std::int64_t last) {
  if (last < first) return report(0);
  try {
    ThreadContext& c = thread_context();
    Connection& conn = holding_connection(c);
    in_own_transaction(c, conn, [&] { delete_held(conn, table, scope, first, last); });
    return report(0);
  } catch (const DbError& e) {
    return report(e);
  }
}

ReservationRow number_holder(const std::string& table, const std::string& scope, std::int64_t number) {
  ReservationRow out;
  try {
    Connection& conn = thread_connection(thread_context());
    const Dialect& d = conn.dialect();
    Statement& s = conn.prepare("SELECT " + d.quote("station") + ", " + d.quote("pid") + ", " + d.quote("at") +
                                " FROM " + d.quote(tbl()) + " WHERE " + holds_number(d, 1) + " ORDER BY " +
                                d.quote("number") + " LIMIT 1");
    s.bind_text(1, table);
    s.bind_text(2, scope);
    s.bind_int(3, number);
    run_once(s, [&](Statement& row) {
      out.reservation = Reservation{table, scope, number};
      out.station = std::string(row.column_text(0));
      out.pid = row.column_int(1);
      out.time = row.column_int(2);
    });
  } catch (const DbError& e) {
    report(e);
  }
  return out;
}

std::vector<ReservationRow> reservations() {
  try {
    return read_rows(thread_connection(thread_context()));
  } catch (const DbError& e) {
    report(e);
    return {};
  }
}

std::vector<ReservationRow> orphaned_reservations() {
  std::vector<ReservationRow> out;
  const std::string here = station_name();
  for (auto& r : reservations())
    if (r.station == here && !alive(r.pid)) out.push_back(std::move(r));
  return out;
}

}  // namespace klv::db
