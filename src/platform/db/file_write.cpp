// Writing a file: adding a record (its numbered key's next number taken, a duplicate key
// found and named), rewriting the columns that changed, removing, and the next number of a
// numbered key primed; and the writes to files a transaction does not list, kept so that a
// rollback to its start can write them again.
#include "platform/db/file.hpp"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

#include "platform/db/database.hpp"
#include "platform/db/file_access.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/statement_time.hpp"

namespace klv::db {

using namespace internal;

// ---------------------------------------------------------------- writing

namespace {

// Binds every column of the record as ?1..?n; returns n.
int bind_all(Statement& s, const File& f, const void* rec) {
  int i = 1;
  for (const Field& fl : f.fields())
    for (int e = 0; e < fl.count; ++e) bind_field(s, i++, fl, rec, e, true);
  return i - 1;
}

// Whether element e of field f holds the same value in both records.
bool same_element(const Field& f, int e, const void* a, const void* b) {
  std::size_t n = f.type == rt::Ref::Type::Text || f.type == rt::Ref::Type::CText ? f.size
                  : f.type == rt::Ref::Type::Decimal                               ? (f.wide ? 16 : 8)
                                                                                   : f.stride;
  std::size_t off = f.offset + static_cast<std::size_t>(e) * f.stride;
  const char* x = static_cast<const char*>(a) + off;
  const char* y = static_cast<const char*>(b) + off;
  if (f.type == rt::Ref::Type::CText) return std::strncmp(x, y, n) == 0;
  return std::memcmp(x, y, n) == 0;
}

int column_count(const File& f) {
  int n = 0;
  for (const Field& fl : f.fields()) n += fl.count;
  return n;
}

bool is_zero(const rt::Ref& r) {
  rt::Value v = r.get();
  return v == rt::Value(0);
}

}  // namespace

std::string internal::next_number_sql(const Dialect& d, const File& f, const Key& k, int first) {
  const auto& comps = k.components();
  const auto& last = comps.back();
  const int lead = static_cast<int>(comps.size()) - 1;
  // The highest reserved number, and of each file only the numbers above it: a file's
  // highest number is then read from the top of its index down to the reservations at
  // most. A connection that does not see a transaction's rows (another station's, or the
  // numbering connection beside an import that keeps its transaction open) otherwise
  // stepped over every one of them, their numbers all reserved, for each number: the
  // time of a numbered add grew with the rows the transaction had added.
  const std::string reserved = "COALESCE((SELECT MAX(" + d.quote("number") + ") FROM " + d.quote(reservation_table()) +
                               " WHERE " + d.quote("tbl") + " = " + qparam(first + lead) + " AND " + d.quote("scope") +
                               " = " + qparam(first + lead + 1) + "), 0)";
  std::string sql = "SELECT " + d.greatest + "(COALESCE((SELECT MAX(" + d.quote(last.field->column(last.element)) +
                    ") FROM " + d.quote(f.table()) + " WHERE ";
  for (int i = 0; i < lead; ++i)
    sql += key_expr(d, comps[static_cast<std::size_t>(i)]) + std::string(" = ") + qparam(first + i) + " AND ";
  sql += d.quote(last.field->column(last.element)) + " > " + reserved;
  // Keys numbered together (one component each): above the highest of every one of them.
  const std::vector<Key*> together = numbered_together(k);
  for (std::size_t i = 1; i < together.size(); ++i) {
    const auto& other = together[i]->components().back();
    sql += "), 0), COALESCE((SELECT MAX(" + d.quote(other.field->column(other.element)) + ") FROM " +
           d.quote(together[i]->file().table()) + " WHERE " + d.quote(other.field->column(other.element)) + " > " +
           reserved;
  }
  sql += "), 0), " + reserved + ") + 1";
  return sql;
}

void internal::ensure_numbered_together(ThreadContext& c, const Key& k) {
  if (k.numbers().empty()) return;
  for (const Key* other : numbered_together(k)) ensure_schema(c, other->file());
}

// Finds the unique key whose values in `rec` another row already has.
static Key* find_duplicate(ThreadContext& c, FileState& st, const File& f, const void* rec, std::int64_t own_pos) {
  for (Key* k : f.keys()) {
    if (!k->unique()) continue;
    Statement& s = FileAccess::scan_stmt(c, st, f, k, kDup);
    FileAccess::bind_key(s, k, rec, 1);
    s.bind_int(static_cast<int>(k->components().size()) + 1, own_pos);
    bool found = s.step();
    s.reset();
    if (found) return k;
  }
  return nullptr;
}

int File::add() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    st.dup_key = nullptr;
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    // Within the thread's transaction on a server, each number is reserved first on a
    // connection of its own and committed at once, so that other stations skip it while
    // this transaction stays open (read inside it, the highest number would not see theirs,
    // nor they this one); the row is then added with it, and the reservation goes with the
    // transaction's commit. Should the add fail, the reservations are dropped.
    struct Apart {
      ThreadContext& c;
      std::vector<std::pair<Key*, Reservation>> held;
      bool kept = false;
      ~Apart() {
        if (kept) return;
        for (const auto& h : held) {
          try {
            drop_reservation(numbering_connection(c), h.second);
          } catch (...) {
          }
        }
      }
    } apart{c, {}};
    if (reserves_apart(conn)) {
      note_hand_numbers(c, *this);
      for (Key* k : keys()) {
        if (!k->autonumber()) continue;
        const Key::Component& last = k->components().back();
        if (!is_zero(last.field->ref(buffer(), last.element))) continue;  // numbered by hand, or just now
        apart.held.emplace_back(k, reserve_for_add(c, *this, *k));
      }
    }
    // Every AutoNumber key whose number is 0 in the buffer is numbered, each within its own
    // leading components.
    struct Numbered {
      Key* key;
      const Key::Component* last;
    };
    std::vector<Numbered> numbered;
    std::string mask;
    for (Key* k : keys()) {
      if (!k->autonumber()) continue;
      const Key::Component& last = k->components().back();
      bool zero = is_zero(last.field->ref(buffer(), last.element));
      for (const Numbered& x : numbered)
        if (x.last->field == last.field && x.last->element == last.element) zero = false;  // numbered once
      mask += zero ? '1' : '0';
      if (zero) numbered.push_back({k, &last});
    }
    for (const Numbered& x : numbered) ensure_numbered_together(c, *x.key);
    // The numbers reserved apart for an add in the thread's transaction are dropped in one
    // statement as it commits (drop_used_reservations()); for an add in a transaction not
    // the thread's, by the add's own statement (one round trip for both). Either way its
    // reservations go with the row, and stay should the row not be added. (Dropped one by
    // one, each drop looked for its reservation among every one the transaction had
    // dropped, which its table keeps until the commit: an import of many rows slowed with
    // each row.)
    const std::size_t drops = c.tx_active ? 0 : apart.held.size();
    Statement*& slot = drops != 0 ? st.inserts_numbered["drops " + std::to_string(drops) + " " + mask]
                       : numbered.empty() ? st.insert
                                          : st.inserts_numbered[mask];
    if (!slot) {
      std::string cols, vals;
      int i = 1;
      int n = column_count(*this);
      for (const Field& fl : fields())
        for (int e = 0; e < fl.count; ++e, ++i) {
          if (i > 1) {
            cols += ", ";
            vals += ", ";
          }
          cols += d.quote(fl.column(e));
          int first = n + 1;
          const Numbered* which = nullptr;
          for (const Numbered& x : numbered) {
            if (&fl == x.last->field && e == x.last->element) {
              which = &x;
              break;
            }
            first += static_cast<int>(x.key->components().size()) + 1;
          }
          if (which) {
            // The buffer's 0 is still a parameter, so every column's parameter is
            // used whichever column is numbered.
            vals += "COALESCE(NULLIF(" + qparam(i) + ", 0), (";
            vals += next_number_sql(d, *this, *which->key, first);
            vals += "))";
          } else {
            vals += qparam(i);
          }
        }
      // An engine that answers the row's position with the insert answers its numbers
      // with it too (after the position, in the order of `numbered`).
      std::string sql = "INSERT INTO " + d.quote(table_) + " (" + cols + ") VALUES (" + vals + ")" + d.returning_position;
      if (!d.returning_position.empty())
        for (const Numbered& x : numbered) sql += ", " + d.quote(x.last->field->column(x.last->element));
      if (drops != 0) {
        int first = n + 1;
        for (const Numbered& x : numbered) first += static_cast<int>(x.key->components().size()) + 1;
        std::string with;
        for (std::size_t i = 0; i < drops; ++i, first += 3)
          with += std::string(i ? ", " : "WITH ") + d.quote("_klv_drop_" + std::to_string(i)) + " AS (DELETE FROM " +
                  d.quote(reservation_table()) + " WHERE " + d.quote("tbl") + " = " + qparam(first) + " AND " +
                  d.quote("scope") + " = " + qparam(first + 1) + " AND " + d.quote("number") + " = " +
                  qparam(first + 2) + ")";
        sql = with + " " + sql;
      }
      slot = &conn.prepare(sql);
    }
    Statement& s = *slot;
    s.reset();
    const auto bind_params = [&] {
      int p = bind_all(s, *this, buffer()) + 1;
      for (const Numbered& x : numbered) {
        const auto& comps = x.key->components();
        for (std::size_t i = 0; i + 1 < comps.size(); ++i)
          bind_field(s, p++, *comps[i].field, buffer(), comps[i].element, true);
        s.bind_text(p++, reservation_table_of(*this, *x.key));
        s.bind_text(p++, reservation_scope(*this, *x.key));
      }
      for (std::size_t i = 0; i < drops; ++i) {
        const auto& h = apart.held[i];
        s.bind_text(p++, h.second.table);
        s.bind_text(p++, h.second.scope);
        s.bind_int(p++, h.second.number);
      }
    };
    bind_params();
    // A number is the highest on file or reserved + 1 when the statement runs. On an engine
    // with one writer at a time nobody can take it meanwhile; on a server the numbering
    // lock keeps other stations' numbering out until this transaction ends (one of its own
    // when none is open). Should a number be taken all the same (a row given its number by
    // hand), no row holds the buffer's values and the add is made again with the next one.
    const bool own = !numbered.empty() && conn.numbering_needs_lock() && !conn.in_transaction();
    if (own) conn.begin(busy_timeout_ms(c));
    struct OwnTransaction {
      Connection& conn;
      bool open;
      ~OwnTransaction() {
        if (!open) return;
        try {
          conn.rollback();
        } catch (...) {
        }
      }
    } own_tx{conn, own};
    if (own) {
      // Only an add in a transaction of its own takes the numbering lock: held into a
      // caller's transaction it would keep every other station's numbering of the file
      // waiting until that transaction ends (a check run waits for its user).
      // Files numbered together share one lock, taken in name order.
      std::set<std::string> locks;
      for (const Numbered& x : numbered) locks.insert(reservation_table_of(*this, *x.key));
      for (const std::string& t : locks) conn.lock_numbering(t);
    }
    // The numbers the row was given, when the insert answered them.
    std::vector<std::int64_t> given;
    for (int attempt = 1;; ++attempt) {
      try {
        if (s.step() && !d.returning_position.empty())
          for (std::size_t i = 0; i < numbered.size(); ++i) given.push_back(s.column_int(static_cast<int>(i) + 1));
        s.reset();
        break;
      } catch (const DbError& e) {
        s.reset();
        if (e.code() == DuplicateKey) {
          st.dup_key = find_duplicate(c, st, *this, buffer(), 0);
          if (!st.dup_key && !numbered.empty() && attempt < 100) continue;
          // A number reserved apart that a row numbered by hand holds: the next one above
          // what this transaction sees, since that row may be one of its own, which the
          // numbering connection does not see (a posting's lines that keep their ids).
          bool renumbered = false;
          for (auto& [k, r] : apart.held) {
            if (k != st.dup_key || attempt >= 100) continue;
            drop_reservation(numbering_connection(c), r);
            const Key::Component& last = k->components().back();
            last.field->ref(buffer(), last.element).set(rt::Value(std::int64_t{0}));
            r = reserve_above_own(c, *this, *k);
            renumbered = true;
          }
          if (renumbered) {
            st.dup_key = nullptr;
            bind_params();
            continue;
          }
        }
        throw;
      }
    }
    st.cur_pos = conn.last_insert_id();
    st.cur_ver = 1;
    for (std::size_t i = 0; i < given.size(); ++i)
      numbered[i].last->field->ref(buffer(), numbered[i].last->element).set(rt::Value(given[i]));
    for (std::size_t i = given.size(); i < numbered.size(); ++i) {
      const Numbered& x = numbered[i];
      // The number the row was given, read back.
      Statement*& q = st.number_of[x.key];
      if (!q)
        q = &conn.prepare("SELECT " + d.quote(x.last->field->column(x.last->element)) + " FROM " + d.quote(table_) +
                          " WHERE " + d.quote("_pos") + " = ?1");
      q->reset();
      q->bind_int(1, st.cur_pos);
      std::int64_t number = q->step() ? q->column_int(0) : 0;
      q->reset();
      x.last->field->ref(buffer(), x.last->element).set(rt::Value(number));
    }
    if (own_tx.open) {
      own_tx.open = false;
      conn.commit();
    }
    // The reservations go with the row (dropped by its statement, or as the thread's
    // transaction commits); they are dropped apart should the transaction roll back.
    for (const auto& h : apart.held) c.tx_reserved.push_back(h.second);
    apart.kept = true;
    FileAccess::keep_loaded(st, *this, buffer());
    note_write(c, *this, ThreadContext::Unlisted::Op::Add, st.cur_pos);
    FileAccess::after_write(c, *this, FileAccess::Write::Add, st.cur_pos, nullptr);
    return 0;
  });
}

int File::put() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    st.dup_key = nullptr;
    if (!st.cur_pos) return RecordNotAvailable;
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    // The columns that differ from the record as read: only they are written, so the
    // indexes of the others are left alone; a record without changes is not written.
    const void* rec = buffer();
    std::string changed;
    changed.reserve(static_cast<std::size_t>(column_count(*this)));
    int written = 0;
    for (const Field& fl : fields())
      for (int e = 0; e < fl.count; ++e) {
        bool differs = !st.have_loaded || !same_element(fl, e, st.loaded.at(0), rec);
        changed += differs ? '1' : '0';
        written += differs ? 1 : 0;
      }
    if (written == 0) return 0;
    Statement*& slot = st.updates[changed];
    if (!slot) {
      std::string sql = "UPDATE " + d.quote(table_) + " SET ";
      int i = 0, p = 1;
      for (const Field& fl : fields())
        for (int e = 0; e < fl.count; ++e, ++i)
          if (changed[static_cast<std::size_t>(i)] == '1') sql += d.quote(fl.column(e)) + std::string(" = ") + qparam(p++) + ", ";
      sql += d.quote("_ver") + " = " + d.quote("_ver") + " + 1 WHERE " + d.quote("_pos") + std::string(" = ") + qparam(p) +
             " AND " + d.quote("_ver") + std::string(" = ") + qparam(p + 1);
      slot = &conn.prepare(sql);
    }
    Statement& s = *slot;
    s.reset();
    {
      int i = 0, p = 1;
      for (const Field& fl : fields())
        for (int e = 0; e < fl.count; ++e, ++i)
          if (changed[static_cast<std::size_t>(i)] == '1') bind_field(s, p++, fl, rec, e, true);
      s.bind_int(p, st.cur_pos);
      s.bind_int(p + 1, st.cur_ver);
    }
    bool done;
    try {
      s.step();
      s.reset();
      done = conn.changes() == 1;
      if (done) ++st.cur_ver;
    } catch (const DbError& e) {
      s.reset();
      if (e.code() == DuplicateKey) st.dup_key = find_duplicate(c, st, *this, buffer(), st.cur_pos);
      throw;
    }
    if (!done) {
      if (!st.version)
        st.version = &conn.prepare("SELECT " + d.quote("_ver") + " FROM " + d.quote(table_) + " WHERE " + d.quote("_pos") + " = ?1");
      Statement& v = *st.version;
      v.reset();
      v.bind_int(1, st.cur_pos);
      bool exists = v.step();
      v.reset();
      return exists ? RecordChanged : RecordNotAvailable;
    }
    FileAccess::keep_loaded(st, *this, rec);
    note_write(c, *this, ThreadContext::Unlisted::Op::Put, st.cur_pos);
    FileAccess::after_write(c, *this, FileAccess::Write::Put, st.cur_pos, &changed);
    return 0;
  });
}

int File::remove() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    if (!st.cur_pos) return RecordNotAvailable;
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    if (!st.erase)
      st.erase = &conn.prepare("DELETE FROM " + d.quote(table_) + " WHERE " + d.quote("_pos") + " = ?1 AND " +
                               d.quote("_ver") + " = ?2");
    Statement& s = *st.erase;
    s.reset();
    s.bind_int(1, st.cur_pos);
    s.bind_int(2, st.cur_ver);
    s.step();
    s.reset();
    if (conn.changes() == 0) {
      if (!st.version)
        st.version = &conn.prepare("SELECT " + d.quote("_ver") + " FROM " + d.quote(table_) + " WHERE " + d.quote("_pos") + " = ?1");
      Statement& v = *st.version;
      v.reset();
      v.bind_int(1, st.cur_pos);
      bool exists = v.step();
      v.reset();
      return exists ? RecordChanged : RecordNotAvailable;
    }
    std::int64_t removed = st.cur_pos;
    st.cur_pos = 0;
    st.have_loaded = false;
    note_write(c, *this, ThreadContext::Unlisted::Op::Remove, removed);
    FileAccess::after_write(c, *this, FileAccess::Write::Remove, removed, nullptr);
    return 0;
  });
}

int File::prime_number(Key& k) {
  return run([&]() -> int {
    if (&k.file() != this || !k.autonumber()) throw std::logic_error("prime_number needs an AutoNumber key of this file");
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    ensure_numbered_together(c, k);
    FileState& st = file_state(c, *this);
    Statement& s = FileAccess::scan_stmt(c, st, *this, &k, kNumber);
    const auto& comps = k.components();
    for (std::size_t i = 0; i + 1 < comps.size(); ++i)
      bind_field(s, 1 + static_cast<int>(i), *comps[i].field, buffer(), comps[i].element);
    const int lead = static_cast<int>(comps.size()) - 1;
    s.bind_text(1 + lead, reservation_table_of(*this, k));
    s.bind_text(2 + lead, reservation_scope(*this, k));
    std::int64_t number = s.step() ? s.column_int(0) : 1;
    s.reset();
    comps.back().field->ref(buffer(), comps.back().element).set(rt::Value(number));
    return 0;
  });
}

std::string File::send(std::string_view) {
  set_error(0, this);
  return {};
}

// ---------------------------------------------------------------- unlisted writes

void internal::note_write(ThreadContext& c, const File& f, ThreadContext::Unlisted::Op op, std::int64_t pos) {
  if (!c.tx_active || c.tx_all) return;
  for (const File* t : c.tx_files)
    if (t->table() == f.table()) return;
  ThreadContext::Unlisted u{&f, op, pos, {}};
  if (op != ThreadContext::Unlisted::Op::Remove) {
    const auto& ops = f.record_ops();
    u.record.resize(ops.size);
    std::memcpy(u.record.data(), f.buffer(), ops.size);
  }
  c.tx_unlisted.push_back(std::move(u));
}

void internal::rollback_keeping_unlisted(ThreadContext& c) {
  Connection& conn = thread_connection(c);
  if (c.tx_unlisted.empty()) {
    conn.rollback();
    return;
  }
  const Dialect& d = conn.dialect();
  conn.rollback_to_begin();
  try {
    for (const auto& u : c.tx_unlisted) {
      const File& f = *u.file;
      int n = column_count(f);
      std::string sql;
      using Op = ThreadContext::Unlisted::Op;
      if (u.op == Op::Add) {
        std::string cols = d.quote("_pos"), vals = qparam(n + 1);
        int i = 1;
        for (const Field& fl : f.fields())
          for (int e = 0; e < fl.count; ++e, ++i) {
            cols += ", " + d.quote(fl.column(e));
            vals += ", " + qparam(i);
          }
        sql = "INSERT INTO " + d.quote(f.table()) + " (" + cols + ") VALUES (" + vals + ")";
      } else if (u.op == Op::Put) {
        sql = "UPDATE " + d.quote(f.table()) + " SET ";
        int i = 1;
        for (const Field& fl : f.fields())
          for (int e = 0; e < fl.count; ++e, ++i) sql += d.quote(fl.column(e)) + " = " + qparam(i) + ", ";
        sql += d.quote("_ver") + " = " + d.quote("_ver") + " + 1 WHERE " + d.quote("_pos") + " = " + qparam(n + 1);
      } else {
        sql = "DELETE FROM " + d.quote(f.table()) + " WHERE " + d.quote("_pos") + " = " + qparam(n + 1);
      }
      Statement& s = conn.prepare(sql);
      if (u.op != Op::Remove) bind_all(s, f, u.record.data());
      s.bind_int(n + 1, u.pos);
      s.step();
      s.reset();
    }
    conn.commit();
  } catch (...) {
    c.tx_unlisted.clear();
    try {
      conn.rollback();
    } catch (...) {
    }
    throw;
  }
  c.tx_unlisted.clear();
}

}  // namespace klv::db
