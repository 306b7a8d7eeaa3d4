// Marks of records read, and the removal of a marked record by its position and version
// without reading it again (see row_mark.hpp).
#include "platform/db/row_mark.hpp"

#include <algorithm>
#include <string>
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
    // than the removal itself); on the database file as a list of conditions.
    const bool arrays = !d.pairs_from_arrays.empty();
    const std::size_t part = arrays ? 4096 : 256;
    const std::string table = d.quote(file.table());
    while (done < todo.size()) {
      const std::size_t n = std::min(part, todo.size() - done);
      // Lists padded to a power of two (the last mark again), so that the statements
      // prepared for them are few.
      std::size_t padded = 1;
      while (padded < n) padded *= 2;
      std::string sql = "DELETE FROM " + table;
      if (arrays) {
        sql += " USING " + d.pairs_from_arrays + " WHERE " + table + "." + d.quote("_pos") + " = m." + d.quote("k") +
               " AND " + table + "." + d.quote("_ver") + " = m." + d.quote("v");
      } else {
        sql += " WHERE ";
        for (std::size_t i = 0; i < padded; ++i) {
          if (i) sql += " OR ";
          sql += "(" + d.quote("_pos") + " = " + qparam(2 * i + 1) + " AND " + d.quote("_ver") + " = " + qparam(2 * i + 2) + ")";
        }
      }
      sql += " RETURNING " + table + "." + d.quote("_pos") + ", " + table + "." + d.quote("_ver");
      Statement& s = conn.prepare(sql);
      s.reset();
      const ResetAtEnd reset_at_end{s};
      if (arrays) {
        std::string positions = "{", versions = "{";
        for (std::size_t i = 0; i < n; ++i) {
          positions += (i ? "," : "") + std::to_string(todo[done + i].pos);
          versions += (i ? "," : "") + std::to_string(todo[done + i].ver);
        }
        s.bind_text(1, positions + "}");
        s.bind_text(2, versions + "}");
      } else {
        for (std::size_t i = 0; i < padded; ++i) {
          const RowMark& m = todo[done + std::min(i, n - 1)];
          s.bind_int(static_cast<int>(2 * i + 1), m.pos);
          s.bind_int(static_cast<int>(2 * i + 2), m.ver);
        }
      }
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

}  // namespace klv::db
