// Marks of records read, and the removal of a marked record by its position and version
// without reading it again, or the write of a few of its fields (see row_mark.hpp).
#include "platform/db/row_mark.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/db/backend.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {
namespace {

// Resets a statement when the scope ends, also when a step threw.
struct ResetAtEnd {
  Statement& s;
  ~ResetAtEnd() {
    try {
      s.reset();
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing more to do with it
    }
  }
};

}  // namespace

RowMark row_mark(const File& file) {
  try {
    const internal::FileState& st = internal::file_state(internal::thread_context(), file);
    return st.cur_pos != 0 ? RowMark{st.cur_pos, st.cur_ver} : RowMark{};
  } catch (const DbError&) {
    return {};
  }
}

int remove_marked(File& file, const RowMark& mark) {
  if (!mark) return RecordNotAvailable;
  internal::FileState* st = nullptr;
  try {
    st = &internal::file_state(internal::thread_context(), file);
  } catch (const DbError& e) {
    return e.code();
  }
  // The file's current record is made the marked one for remove() and put back after.
  const std::int64_t pos = st->cur_pos, ver = st->cur_ver;
  const bool had_loaded = st->have_loaded;
  st->cur_pos = mark.pos;
  st->cur_ver = mark.ver;
  st->have_loaded = false;
  const int rc = file.remove();
  if (rc != 0 || pos != mark.pos) {
    st->cur_pos = pos;
    st->cur_ver = ver;
    st->have_loaded = had_loaded;
  }
  return rc;
}

int put_at_mark(File& file, const RowMark& mark, const void* as_marked) {
  if (!mark || !as_marked) return RecordNotAvailable;
  internal::FileState* st = nullptr;
  try {
    st = &internal::file_state(internal::thread_context(), file);
  } catch (const DbError& e) {
    return e.code();
  }
  // The marked record is made the file's current one, as read, for put(); the current
  // record is put back should the put not be made.
  const std::size_t size = file.record_ops().size;
  const std::int64_t pos = st->cur_pos, ver = st->cur_ver;
  const bool had_loaded = st->have_loaded;
  std::vector<unsigned char> loaded;
  if (had_loaded) loaded.assign(static_cast<const unsigned char*>(st->loaded.at(0)),
                                static_cast<const unsigned char*>(st->loaded.at(0)) + size);
  st->cur_pos = mark.pos;
  st->cur_ver = mark.ver;
  st->loaded.reserve(1, size);
  file.record_ops().copy(st->loaded.at(0), as_marked);
  st->have_loaded = true;
  const int rc = file.put();
  if (rc != 0) {
    st->cur_pos = pos;
    st->cur_ver = ver;
    st->have_loaded = had_loaded;
    if (had_loaded) std::memcpy(st->loaded.at(0), loaded.data(), size);
  }
  return rc;
}

int remove_marked(File& file, const std::vector<RowMark>& marks, std::vector<RowMark>* not_removed) {
  using namespace internal;
  std::vector<RowMark> todo;
  for (const RowMark& m : marks)
    if (m) todo.push_back(m);
  std::size_t done = 0;  // the marks of the statements that ran
  std::unordered_set<std::int64_t> removed;
  auto left = [&](std::size_t upto) {
    if (!not_removed) return;
    for (std::size_t i = 0; i < upto; ++i)
      if (!removed.count(todo[i].pos)) not_removed->push_back(todo[i]);
  };
  try {
    ThreadContext& c = thread_context();
    ensure_schema(c, file);
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    FileState& st = file_state(c, file);
    // On the server the marks go as two arrays joined to the table, a few thousand a
    // statement (a list of conditions costs the server more to plan for each statement
    // than the removal itself). On the database file a statement a mark, found by its
    // position: there is no round trip to save, and past a handful of conditions the
    // file's planner reads the whole table for a list of them, so that removing a large
    // posting's rows grew with the square of their number.
    const bool arrays = !d.pairs_from_arrays.empty();
    const std::string table = d.quote(file.table());
    if (!arrays) {
      // As File::remove: a plain statement, the count of rows it changed telling whether the
      // mark's row was there as read (a RETURNING clause costs the file several times the
      // removal itself).
      Statement& s = conn.prepare("DELETE FROM " + table + " WHERE " + d.quote("_pos") + " = " + qparam(1) + " AND " +
                                  d.quote("_ver") + " = " + qparam(2));
      bool any = false;
      for (; done < todo.size(); ++done) {
        const RowMark& m = todo[done];
        s.reset();
        const ResetAtEnd reset_at_end{s};
        s.bind_int(1, m.pos);
        s.bind_int(2, m.ver);
        s.step();
        if (conn.changes() == 0) continue;
        any = true;
        removed.insert(m.pos);
        note_write(c, file, ThreadContext::Unlisted::Op::Remove, m.pos);
        if (st.cur_pos == m.pos) {
          st.cur_pos = 0;
          st.have_loaded = false;
        }
      }
      // The rows read ahead on the table are read again.
      if (any) ++table_generation(c, file.table_id());
    }
    const std::size_t part = 4096;
    while (done < todo.size()) {
      const std::size_t n = std::min(part, todo.size() - done);
      const std::string sql = "DELETE FROM " + table + " USING " + d.pairs_from_arrays + " WHERE " + table + "." +
                              d.quote("_pos") + " = m." + d.quote("k") + " AND " + table + "." + d.quote("_ver") +
                              " = m." + d.quote("v") + " RETURNING " + table + "." + d.quote("_pos") + ", " + table +
                              "." + d.quote("_ver");
      Statement& s = conn.prepare(sql);
      s.reset();
      const ResetAtEnd reset_at_end{s};
      std::string positions = "{", versions = "{";
      for (std::size_t i = 0; i < n; ++i) {
        positions += (i ? "," : "") + std::to_string(todo[done + i].pos);
        versions += (i ? "," : "") + std::to_string(todo[done + i].ver);
      }
      s.bind_text(1, positions + "}");
      s.bind_text(2, versions + "}");
      std::vector<std::int64_t> gone;
      while (s.step()) gone.push_back(s.column_int(0));
      done += n;
      for (const std::int64_t pos : gone) {
        removed.insert(pos);
        note_write(c, file, ThreadContext::Unlisted::Op::Remove, pos);
        if (st.cur_pos == pos) {
          st.cur_pos = 0;
          st.have_loaded = false;
        }
      }
      // The rows read ahead on the table are read again.
      if (!gone.empty()) ++table_generation(c, file.table_id());
    }
    left(todo.size());
    set_error(0, &file);
    return 0;
  } catch (const DbError& e) {
    left(done);
    if (not_removed) not_removed->insert(not_removed->end(), todo.begin() + static_cast<std::ptrdiff_t>(done), todo.end());
    set_error(e.code(), &file, e.driver_code(), e.what());
    return e.code();
  }
}

namespace {

// The type a value of the field is cast to among a statement's rows of values, as its
// column is declared (without the collation a text column is declared with).
std::string cast_type(const Dialect& d, const Field& f) {
  using Type = rt::Ref::Type;
  const std::string text = d.text_type.substr(0, d.text_type.find(" COLLATE"));
  switch (f.type) {
    case Type::Text:
    case Type::CText: return text;
    case Type::SReal:
    case Type::Real: return d.real_type;
    case Type::Decimal: return f.wide ? text : d.integer_type;
    default: return d.integer_type;
  }
}

}  // namespace

int put_marked(File& file, const std::vector<RowMark>& marks, const std::vector<const void*>& records,
               const std::vector<std::string_view>& fields, std::vector<RowMark>* not_written) {
  using namespace internal;
  std::vector<std::size_t> todo;  // places in `marks` of the records to write
  for (std::size_t i = 0; i < marks.size() && i < records.size(); ++i)
    if (marks[i] && records[i]) todo.push_back(i);
  std::size_t done = 0;  // of `todo`, those of the statements that ran
  std::unordered_set<std::int64_t> written;
  auto left = [&](std::size_t upto) {
    if (!not_written) return;
    for (std::size_t i = 0; i < upto; ++i)
      if (!written.count(marks[todo[i]].pos)) not_written->push_back(marks[todo[i]]);
  };
  try {
    ThreadContext& c = thread_context();
    ensure_schema(c, file);
    std::vector<const Field*> cols;
    for (const std::string_view name : fields) {
      const Field* f = file.find_field(name);
      if (!f || f->count != 1) throw DbError(DriverError, 0, file.label() + ":" + std::string(name) + " is not a plain field");
      cols.push_back(f);
    }
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    const std::string table = d.quote(file.table());
    const std::string pos = d.quote("_pos"), ver = d.quote("_ver");
    // On the server the records go as rows of values joined to the table, a few hundred a
    // statement; on the database file a statement a record.
    const bool rows_of_values = !d.pairs_from_arrays.empty();
    const std::size_t part = rows_of_values ? 512 : 1;
    const std::size_t per_row = cols.size() + 2;
    // The thread's buffer, put back after the writes are noted with their records.
    const File::RecordOps& ops = file.record_ops();
    std::vector<unsigned char> saved(ops.size);
    std::memcpy(saved.data(), file.buffer(), ops.size);
    while (done < todo.size()) {
      const std::size_t n = std::min(part, todo.size() - done);
      // Rows padded to a power of two (the last record again), so that the statements
      // prepared for them are few.
      std::size_t padded = 1;
      while (padded < n) padded *= 2;
      std::string sql = "UPDATE " + table + " SET ";
      if (rows_of_values) {
        std::string names = d.quote("k") + ", " + d.quote("w");
        for (std::size_t k = 0; k < cols.size(); ++k) {
          const std::string v = d.quote("f" + std::to_string(k));
          sql += d.quote(cols[k]->column()) + " = v." + v + ", ";
          names += ", " + v;
        }
        sql += ver + " = " + table + "." + ver + " + 1 FROM (VALUES ";
        for (std::size_t i = 0; i < padded; ++i) {
          const std::size_t first = i * per_row;
          sql += i ? ", (" : "(";
          sql += "CAST(" + qparam(first + 1) + " AS " + d.integer_type + "), CAST(" + qparam(first + 2) + " AS " +
                 d.integer_type + ")";
          for (std::size_t k = 0; k < cols.size(); ++k)
            sql += ", CAST(" + qparam(first + 3 + k) + " AS " + cast_type(d, *cols[k]) + ")";
          sql += ")";
        }
        sql += ") AS v(" + names + ") WHERE " + table + "." + pos + " = v." + d.quote("k") + " AND " + table + "." + ver +
               " = v." + d.quote("w") + " RETURNING " + table + "." + pos;
      } else {
        for (std::size_t k = 0; k < cols.size(); ++k) sql += d.quote(cols[k]->column()) + " = " + qparam(k + 3) + ", ";
        sql += ver + " = " + ver + " + 1 WHERE " + pos + " = " + qparam(1) + " AND " + ver + " = " + qparam(2) +
               " RETURNING " + pos;
      }
      Statement& s = conn.prepare(sql);
      s.reset();
      const ResetAtEnd reset_at_end{s};
      for (std::size_t i = 0; i < padded; ++i) {
        const std::size_t at = todo[done + std::min(i, n - 1)];
        const int first = static_cast<int>(i * per_row);
        s.bind_int(first + 1, marks[at].pos);
        s.bind_int(first + 2, marks[at].ver);
        for (std::size_t k = 0; k < cols.size(); ++k) bind_field(s, first + 3 + static_cast<int>(k), *cols[k], records[at], 0);
      }
      std::vector<std::int64_t> changed;
      while (s.step()) changed.push_back(s.column_int(0));
      std::unordered_map<std::int64_t, std::size_t> place;  // position: place in `marks`
      for (std::size_t i = 0; i < n; ++i) place.emplace(marks[todo[done + i]].pos, todo[done + i]);
      done += n;
      for (const std::int64_t p : changed) {
        written.insert(p);
        // A write kept for a rollback of a transaction that does not list the file keeps the
        // whole record.
        std::memcpy(file.buffer(), records[place.at(p)], ops.size);
        note_write(c, file, ThreadContext::Unlisted::Op::Put, p);
      }
      std::memcpy(file.buffer(), saved.data(), ops.size);
      // The rows read ahead on the table are read again.
      if (!changed.empty()) ++table_generation(c, file.table_id());
    }
    left(todo.size());
    set_error(0, &file);
    return 0;
  } catch (const DbError& e) {
    left(done);
    if (not_written)
      for (std::size_t i = done; i < todo.size(); ++i) not_written->push_back(marks[todo[i]]);
    set_error(e.code(), &file, e.driver_code(), e.what());
    return e.code();
  }
}

}  // namespace klv::db
