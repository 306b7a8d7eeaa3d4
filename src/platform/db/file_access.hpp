#pragma once
// How the file operations reach their tables: the SQL of a file's scans, reads by key and
// by position, written from its fields and keys; binding a record's columns and reading
// them back; the statements each thread keeps for a file; and which scans ahead of the
// reader a write disturbs. Shared by file.cpp (opening), file_read.cpp and file_write.cpp;
// internal to src/platform/db, as internal.hpp is.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/file.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {

// The data layer's sources name its internals unqualified, as each of them does after its
// includes.
using namespace internal;

namespace internal {

inline bool iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace internal

template <class Fn>
int File::run(Fn&& fn) {
  try {
    send_held_rows();  // rows a bulk add holds back are seen by what follows
    return finish(fn());
  } catch (const std::exception& e) {
    return fail(e);
  }
}

template <class Fn>
int File::read(Fn&& fn) {
  const bool anew = may_read_anew();
  const int rc = run(fn);
  return anew && read_met_ended_connection(rc) ? run(fn) : rc;
}

// ---------------------------------------------------------------- SQL building

struct FileAccess {
  static const Dialect& dialect(ThreadContext& c) { return thread_connection(c).dialect(); }

  static std::string select_list(const Dialect& d, const File& f) {
    std::string s = d.quote("_pos") + ", " + d.quote("_ver");
    for (const Field& fl : f.fields())
      for (int e = 0; e < fl.count; ++e) s += ", " + d.quote(fl.column(e));
    return s;
  }

  // Lexicographic comparison of (components..., _pos) with parameters ?first.. in the
  // direction of reading. `strict`: rows after the values; otherwise at or after.
  // `with_pos`: the record position takes part as the last component.
  static std::string after(const Dialect& d, const Key* k, bool forward, bool strict, bool with_pos, int first = 1) {
    struct Part {
      std::string expr;
      bool greater;
      const Key::Component* comp;  // nullptr: the row's position
    };
    std::vector<Part> parts;
    if (k)
      for (const auto& c : k->components()) parts.push_back({key_expr(d, c), c.descending ? !forward : forward, &c});
    if (with_pos) parts.push_back({d.quote("_pos"), forward, nullptr});
    bool uniform = std::all_of(parts.begin(), parts.end(), [&](const Part& p) { return p.greater == parts[0].greater; });
    auto param = [&d, &parts, first](std::size_t i) {
      const std::string p = qparam(static_cast<int>(i) + first);
      return parts[i].comp ? key_value(d, *parts[i].comp, p) : p;
    };
    if (uniform) {
      std::string op = parts[0].greater ? ">" : "<";
      if (!strict) op += "=";
      if (parts.size() == 1) return parts[0].expr + " " + op + " " + param(0);
      std::string l = "(", r = "(";
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) {
          l += ", ";
          r += ", ";
        }
        l += parts[i].expr;
        r += param(i);
      }
      // The bound on the first part lets the engine seek in the index.
      return parts[0].expr + (parts[0].greater ? " >= " : " <= ") + param(0) + " AND " + l + ") " + op + " " + r + ")";
    }
    // Mixed directions: a range on the first part, then the exact test.
    std::string bound = parts[0].expr + (parts[0].greater ? " >= " : " <= ") + param(0);
    std::string e;
    for (std::size_t i = parts.size(); i-- > 0;) {
      std::string op = parts[i].greater ? ">" : "<";
      if (i + 1 == parts.size()) {
        e = parts[i].expr + " " + op + (strict ? "" : "=") + " " + param(i);
      } else {
        e = "(" + parts[i].expr + " " + op + " " + param(i) + " OR (" + parts[i].expr + " = " + param(i) + " AND " + e + "))";
      }
    }
    return bound + " AND " + e;
  }

  static std::string order_by(const Dialect& d, const Key* k, bool forward) {
    std::string s;
    if (k)
      for (const auto& c : k->components()) {
        s += key_expr(d, c);
        s += (c.descending == forward) ? " DESC, " : ", ";
      }
    s += d.quote("_pos");
    if (!forward) s += " DESC";
    return s;
  }

  // Rows after (or at) given key values in key order, as one arm per length of the equal
  // leading parts merged in order: every arm seeks in the key's index, so a page starting
  // among many rows with the same leading values costs as much as any other page (a row
  // value comparison lets the engine seek on the first part only and walk the rest).
  // Parameters as after(); the page's limit follows them.
  static std::string keyset_sql(const Dialect& d, const File& f, const Key* k, const std::string& from,
                                const std::vector<std::string>& where, bool forward, bool strict, bool with_pos) {
    struct Part {
      std::string expr;
      bool greater;
      const Key::Component* comp;  // nullptr: the row's position
    };
    std::vector<Part> parts;
    for (const auto& c : k->components()) parts.push_back({key_expr(d, c), c.descending ? !forward : forward, &c});
    if (with_pos) parts.push_back({d.quote("_pos"), forward, nullptr});
    auto param = [&d, &parts](std::size_t i) {
      const std::string p = qparam(i + 1);
      return parts[i].comp ? key_value(d, *parts[i].comp, p) : p;
    };
    std::string sql;
    const std::string order = " ORDER BY " + order_by(d, k, forward) + " LIMIT " + qparam(parts.size() + 1);
    // The order of a folded key is of expressions, which one ORDER BY after the parts
    // cannot name (the engine orders a union by its result columns alone): each part is
    // then ordered and cut by itself and the whole ordered as a subquery.
    const bool folded = k->folded();
    const bool each_ordered = d.ordered_parts || folded;
    for (std::size_t j = 0; j < parts.size(); ++j) {
      std::string arm = "SELECT " + select_list(d, f) + " FROM " + from + " WHERE ";
      for (const auto& w : where) arm += w + " AND ";
      for (std::size_t i = 0; i < j; ++i) arm += parts[i].expr + " = " + param(i) + " AND ";
      // The last arm holds the rows equal in every part: at the values unless strict.
      std::string op = parts[j].greater ? ">" : "<";
      if (!strict && j + 1 == parts.size()) op += "=";
      arm += parts[j].expr + " " + op + " " + param(j);
      if (each_ordered) arm += order;
      if (j) sql += " UNION ALL ";
      sql += d.ordered_parts ? "(" + arm + ")" : each_ordered ? "SELECT * FROM (" + arm + ")" : arm;
    }
    if (each_ordered) return "SELECT * FROM (" + sql + ") AS " + d.quote("parts") + order;
    return sql + order;
  }

  static int nparams(const Key* k, bool with_pos) {
    return static_cast<int>((k ? k->components().size() : 0) + (with_pos ? 1 : 0));
  }

  static Statement& scan_stmt(ThreadContext& c, FileState& st, const File& f, const Key* k, int kind) {
    std::size_t slot = k ? static_cast<std::size_t>(k->index()) * kKinds + static_cast<std::size_t>(kind)
                         : f.keys().size() * kKinds + static_cast<std::size_t>(kind);
    if (st.stmts.size() <= slot) st.stmts.resize((f.keys().size() + 1) * kKinds, nullptr);
    if (st.stmts[slot]) {
      st.stmts[slot]->reset();
      return *st.stmts[slot];
    }
    Connection& conn = thread_connection(c);
    Statement& s = conn.prepare(scan_sql(conn.dialect(), f, k, kind));
    st.stmts[slot] = &s;
    return s;
  }

  // The SQL of a statement kind on a key (nullptr: file order).
  static std::string scan_sql(const Dialect& d, const File& f, const Key* k, int kind) {
    if (kind == kNumber) return next_number_sql(d, f, *k, 1);
    // A keyed statement reads through its key's index whatever the engine's statistics say.
    std::string from =
        d.quote(f.table()) + (k && d.indexed_by ? " INDEXED BY " + d.quote(f.table() + "_" + k->name()) : std::string());
    std::vector<std::string> where;
    if (k && k->exclude_empty()) where.push_back(empty_condition(d, *k));
    if (kind == kRowFwd || kind == kRowBwd) {
      // ?1: the row's position; ?2..: the key values and position to compare with.
      std::string sql = "SELECT 1 FROM " + d.quote(f.table()) + " WHERE " + d.quote("_pos") + " = ?1";
      for (const auto& w : where) sql += " AND " + w;
      sql += " AND " + after(d, k, kind == kRowFwd, true, true, 2);
      return sql;
    }
    std::string sql = "SELECT " + select_list(d, f) + " FROM " + from;
    bool forward = kind < kBwdBegin;
    int base = forward ? kind : kind - kBwdBegin;
    int limit_param = 1;
    switch (kind) {
      case kGet: {
        int i = 1;
        for (const auto& comp : k->components()) where.push_back(key_expr(d, comp) + " = " + key_value(d, comp, qparam(i++)));
        limit_param = 0;
        break;
      }
      case kDup: {
        int i = 1;
        for (const auto& comp : k->components()) where.push_back(key_expr(d, comp) + " = " + key_value(d, comp, qparam(i++)));
        where.push_back(d.quote("_pos") + std::string(" <> ") + qparam(i));
        limit_param = 0;
        break;
      }
      default:
        if (k && base != kFwdBegin && nparams(k, base != kFwdValues) > 1)
          return keyset_sql(d, f, k, from, where, forward, base == kFwdAfter, base != kFwdValues);
        if (base == kFwdValues) {
          where.push_back(after(d, k, forward, false, false));
          limit_param = nparams(k, false) + 1;
        } else if (base == kFwdAfter) {
          where.push_back(after(d, k, forward, true, true));
          limit_param = nparams(k, true) + 1;
        } else if (base == kFwdAt) {
          where.push_back(after(d, k, forward, false, true));
          limit_param = nparams(k, true) + 1;
        }
        break;
    }
    if (!where.empty()) {
      sql += " WHERE ";
      for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : "") + where[i];
    }
    if (kind == kDup) {
      sql += " LIMIT 1";  // any other row with the values
    } else if (kind == kGet) {
      // Every component is held equal, so the key's order among the rows found is theirs by
      // position alone. Naming the components too would cost the file a sort of its own
      // for a folded key: its planner does not see an expression's order as fixed by the
      // expression's equality, and sorts the rows in a temporary table.
      sql += " ORDER BY " + d.quote("_pos") + " LIMIT 1";
    } else {
      sql += " ORDER BY " + order_by(d, k, forward) + std::string(" LIMIT ") + qparam(limit_param);
    }
    return sql;
  }

  static void bind_key(Statement& s, const Key* k, const void* rec, int first) {
    if (!k) return;
    int i = first;
    for (const auto& c : k->components()) bind_field(s, i++, *c.field, rec, c.element, true);
  }

  static void read_row(Statement& s, const File& f, void* rec, std::int64_t& pos, std::int64_t& ver) {
    pos = s.column_int(0);
    ver = s.column_int(1);
    int col = 2;
    for (const Field& fl : f.fields())
      for (int e = 0; e < fl.count; ++e) read_field(s, col++, fl, rec, e);
  }

  // Keeps the record at cur_pos as it is in the table, for the next put.
  static void keep_loaded(FileState& st, const File& f, const void* rec) {
    st.loaded.reserve(1, f.record_ops().size);
    f.record_ops().copy(st.loaded.at(0), rec);
    st.have_loaded = true;
  }

  enum class Write { Add, Put, Remove };

  // Whether the key's order may have changed for a row whose changed columns are `changed`
  // ('1' per column of the writer's file; nullptr: any column).
  static bool key_touched(const Key& k, const File& writer, const std::string* changed) {
    if (!changed) return true;
    for (const auto& comp : k.components()) {
      std::string col = comp.field->column(comp.element);
      std::size_t i = 0;
      for (const Field& fl : writer.fields())
        for (int e = 0; e < fl.count; ++e, ++i)
          if ((*changed)[i] == '1' && iequal(fl.column(e), col)) return true;
    }
    return false;
  }

  // Whether the row at `pos` lies strictly after (key values of rec, rec_pos) in the
  // scan's direction, as the scan's own query would order it.
  static bool row_after(ThreadContext& c, FileState& s, const void* rec, std::int64_t rec_pos, std::int64_t pos) {
    const File& f = *s.file;
    Statement& q = scan_stmt(c, s, f, s.mode == FileState::Mode::KeyOrder ? s.key : nullptr, s.page_forward ? kRowFwd : kRowBwd);
    q.bind_int(1, pos);
    int n = 2;
    if (s.mode == FileState::Mode::KeyOrder) {
      bind_key(q, s.key, rec, 2);
      n += nparams(s.key, false);
    }
    q.bind_int(n, rec_pos);
    bool r = q.step();
    q.reset();
    return r;
  }

  // After this thread wrote the row at `pos` of the writer's table: the rows read ahead by
  // each scan of that table are kept when the write leaves them as the scan would read them
  // again (patched where the row is among them), and dropped otherwise.
  static void after_write(ThreadContext& c, const File& writer, Write op, std::int64_t pos, const std::string* changed) {
    std::uint64_t& gen = table_generation(c, writer.table_id());
    std::uint64_t before = gen++;
    auto id = static_cast<std::size_t>(writer.table_id());
    if (id >= c.table_scans.size()) return;
    for (FileState* s : c.table_scans[id]) {
      if (!s->file || s->conn_gen != c.conn_gen) continue;
      if (s->mode == FileState::Mode::None || s->page_i >= s->page_n || s->page_gen != before) continue;
      if (keep_page(c, *s, writer, op, pos, changed)) s->page_gen = gen;
    }
  }

  static bool keep_page(ThreadContext& c, FileState& s, const File& writer, Write op, std::int64_t pos,
                        const std::string* changed) {
    const File& f = *s.file;
    std::size_t size = f.record_ops().size;
    std::size_t j = s.page_i;
    while (j < s.page_n && s.page_pos[j] != pos) ++j;
    bool in_page = j < s.page_n;
    bool key_order = s.mode == FileState::Mode::KeyOrder;
    bool moved = op == Write::Add || (op == Write::Put && key_order && key_touched(*s.key, writer, changed));
    if (in_page && (op == Write::Remove || moved)) {
      // The row leaves its place among the rows read ahead.
      for (std::size_t i = j + 1; i < s.page_n; ++i) {
        std::memcpy(s.page.at(i - 1), s.page.at(i), size);
        s.page_pos[i - 1] = s.page_pos[i];
        s.page_ver[i - 1] = s.page_ver[i];
      }
      --s.page_n;
      if (s.page_i >= s.page_n) return false;
    } else if (in_page) {
      // Changed in place: read it again into its slot.
      Statement& q = by_pos(c, s, f);
      q.bind_int(1, pos);
      bool found = q.step();
      if (found) read_row(q, f, s.page.at(j), s.page_pos[j], s.page_ver[j]);
      q.reset();
      return found;
    }
    if (!moved) return true;
    // The row's new place: behind the last row returned, or beyond the rows read ahead.
    if (!key_order) return true;  // a new row's position is above all others: ahead of a forward scan, behind a backward one
    if (row_after(c, s, s.page.at(s.page_n - 1), s.page_pos[s.page_n - 1], pos)) return true;
    return s.have_last && s.last_forward == s.page_forward && !row_after(c, s, s.last.at(0), s.last_pos, pos);
  }

  static Statement& by_pos(ThreadContext& c, FileState& st, const File& f) {
    if (!st.by_pos) {
      const Dialect& d = thread_connection(c).dialect();
      st.by_pos = &thread_connection(c).prepare("SELECT " + select_list(d, f) + " FROM " + d.quote(f.table()) + " WHERE " +
                                                d.quote("_pos") + " = ?1");
    }
    st.by_pos->reset();
    return *st.by_pos;
  }
};

}  // namespace klv::db
