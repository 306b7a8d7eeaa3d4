// Reading a file: scans in file order or in a key's order from the start, from given key
// values or from a kept position, forwards and backwards, fetched a page of rows at a time
// (the page doubling up to a limit); a record read by key or by position; and the count of
// a file's records.
#include "platform/db/file.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "platform/db/database.hpp"
#include "platform/db/file_access.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/statement_time.hpp"

namespace klv::db {

using namespace internal;

namespace {

// Page sizes in rows. A scan's pages normally grow 4, 8, 16 and so on up to 256, so a caller who
// reads a few rows fetches few and a long scan runs few queries.
constexpr std::size_t kFirstPage = 4;
constexpr std::size_t kMaxPage = 256;

}  // namespace

// ---------------------------------------------------------------- reading

namespace {
// Only resets the state: the rows are queried by the first next() or previous(). After a Begin
// start, previous() therefore begins at the last row, since the direction is not known here.
void start_scan(FileState& st, FileState::Mode mode, Key* k, FileState::Start start) {
  // This must run before the fields below are overwritten: it keeps, per key, how many rows the
  // scan now ending returned, for fetch_page() to size the next such scan. A scan that returned
  // none is kept as 1, as 0 stands for no count yet.
  if (st.mode == FileState::Mode::KeyOrder && st.start == FileState::Start::Values && st.key) {
    const auto i = static_cast<std::size_t>(st.key->index());
    if (st.values_scan_rows.size() <= i) st.values_scan_rows.resize(i + 1, 0);
    st.values_scan_rows[i] = std::max<std::size_t>(st.scan_rows, 1);
  }
  st.scan_rows = 0;
  st.mode = mode;
  st.key = k;
  st.start = start;
  st.have_last = false;
  st.drop_page();
  st.page_cap = 0;
}
}  // namespace

int File::set() {
  return run([&]() -> int {
    start_scan(state(), FileState::Mode::FileOrder, nullptr, FileState::Start::Begin);
    return 0;
  });
}

int File::set(Key& k) {
  return run([&]() -> int {
    if (&k.file() != this) throw std::logic_error("key of another file");
    k.components();
    start_scan(state(), FileState::Mode::KeyOrder, &k, FileState::Start::Begin);
    return 0;
  });
}

int File::set(Key& k, Key& values) {
  return run([&]() -> int {
    if (&k.file() != this || &values != &k) throw std::logic_error("set(key, key) takes the same key twice");
    k.components();
    FileState& st = state();
    start_scan(st, FileState::Mode::KeyOrder, &k, FileState::Start::Values);
    st.start_values.reserve(1, ops_.size);
    // Copied now, so the caller may change the record buffer before the first step without moving
    // the start.
    ops_.copy(st.start_values.at(0), buffer());
    return 0;
  });
}

int File::fetch_page(FileState& st, bool forward) {
  ThreadContext& c = thread_context();
  ensure_schema(c, *this);
  const Key* k = st.mode == FileState::Mode::KeyOrder ? st.key : nullptr;
  int kind;
  const void* values = nullptr;
  std::int64_t pos = 0;
  // The last row returned outranks the start, which matters only until a row has been returned.
  // Continuing from that row's key values and position, strictly after them, neither repeats nor
  // skips rows with equal keys.
  if (st.have_last) {
    kind = kFwdAfter;
    values = st.last.at(0);
    pos = st.last_pos;
  } else if (st.start == FileState::Start::Values) {
    kind = kFwdValues;
    values = st.start_values.at(0);
  } else if (st.start == FileState::Start::At) {
    kind = kFwdAt;
    values = st.start_values.at(0);
    pos = st.start_pos;
  } else {
    kind = kFwdBegin;
  }
  if (!forward) kind += kBwdBegin;
  Statement& s = FileAccess::scan_stmt(c, st, *this, k, kind);
  // Parameters go in the order the SQL numbers them: key values, position, limit. Continuing on a
  // key of two components binds the values to 1 and 2, the position to 3 and the limit to 4; in
  // file order the position is 1 and the limit 2.
  int n = 1;
  if (values) {
    FileAccess::bind_key(s, k, values, 1);
    n += FileAccess::nparams(k, false);
  }
  if (kind % kBwdBegin == kFwdAfter || kind % kBwdBegin == kFwdAt) s.bind_int(n++, pos);
  std::size_t first = kFirstPage;
  // If the previous scan from values on this key returned 2 rows, this one starts with a page of
  // 2, then 4, then 8; if it returned 10, the first page stays at 4.
  if (kind == kFwdValues && k && thread_connection(c).dialect().fitted_first_page) {
    const auto ki = static_cast<std::size_t>(k->index());
    if (ki < st.values_scan_rows.size() && st.values_scan_rows[ki] != 0) first = std::min(st.values_scan_rows[ki], kFirstPage);
  }
  st.page_cap = st.page_cap == 0 ? first : std::min(st.page_cap * 2, kMaxPage);
  s.bind_int(n, static_cast<std::int64_t>(st.page_cap));
  st.page.reserve(st.page_cap, ops_.size);
  st.page_pos.resize(st.page_cap);
  st.page_ver.resize(st.page_cap);
  std::size_t i = 0;
  while (i < st.page_cap && s.step()) {
    FileAccess::read_row(s, *this, st.page.at(i), st.page_pos[i], st.page_ver[i]);
    ++i;
  }
  s.reset();
  st.page_n = i;
  st.page_i = 0;
  st.page_forward = forward;
  // A short page proves the end was reached; a page filled exactly leaves that open.
  st.page_complete = i < st.page_cap;
  st.page_gen = table_generation(c, table_id_);
  note_scan(c, st);
  return 0;
}

// The scan's place moves only after the fetch has succeeded, so when read() runs this a second
// time it continues from the same row.
int File::step(bool forward) {
  return read([&]() -> int {
    ThreadContext& c = thread_context();
    FileState& st = file_state(c, *this);
    if (st.mode == FileState::Mode::None) return RecordNotAvailable;
    // Rows read ahead serve only their own direction, and only while the table's generation is the
    // one they were read or kept under; after_write() carries it forward for pages a write leaves
    // valid.
    bool usable = st.page_i < st.page_n && st.page_forward == forward &&
                  st.page_gen == table_generation(c, table_id_);
    if (!usable) {
      // Turning round starts again with a small page. The fetch continues from the last row
      // returned: after A, B, C, previous() gives B, even if a next() in between found the end.
      if (st.page_forward != forward) st.page_cap = 0;
      fetch_page(st, forward);
      if (st.page_n == 0) return RecordNotAvailable;
    }
    std::size_t i = st.page_i++;
    ++st.scan_rows;
    ops_.copy(buffer(), st.page.at(i));
    st.last.reserve(1, ops_.size);
    // A copy apart from the buffer, which the caller may change, and from the page, which the next
    // fetch overwrites.
    ops_.copy(st.last.at(0), st.page.at(i));
    st.last_pos = st.page_pos[i];
    st.have_last = true;
    st.last_forward = forward;
    st.cur_pos = st.page_pos[i];
    st.cur_ver = st.page_ver[i];
    FileAccess::keep_loaded(st, *this, st.page.at(i));
    return 0;
  });
}

int File::next() { return step(true); }
int File::previous() { return step(false); }

// The buffer supplies the key values and receives the record; when nothing is found it is left as
// it was. Among duplicates the lowest position wins. A scan in progress keeps its place, but the
// current record becomes this one.
int File::get(Key& k) {
  return read([&]() -> int {
    if (&k.file() != this) throw std::logic_error("key of another file");
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    Statement& s = FileAccess::scan_stmt(c, st, *this, &k, kGet);
    FileAccess::bind_key(s, &k, buffer(), 1);
    if (!s.step()) {
      s.reset();
      return RecordNotFound;
    }
    FileAccess::read_row(s, *this, buffer(), st.cur_pos, st.cur_ver);
    s.reset();
    FileAccess::keep_loaded(st, *this, buffer());
    return 0;
  });
}

Position File::position() const {
  Position p;
  try {
    FileState& st = state();
    p.pos_ = st.cur_pos;
    if (p.pos_) {
      // The image is taken from the buffer as it stands, including changes not yet written;
      // reset(Key&, const Position&) takes its key values from it.
      p.bytes_.resize(ops_.size);
      assert(buffer() != nullptr);
      std::memcpy(p.bytes_.data(), buffer(), ops_.size);
    }
  } catch (const DbError&) {
  }
  return p;
}

int File::reset(Key& k, const Position& p) {
  return run([&]() -> int {
    if (&k.file() != this) throw std::logic_error("key of another file");
    // The size must match because the bytes are read back as a record of this file.
    if (!p.valid() || p.bytes_.size() != ops_.size) return RecordNotAvailable;
    k.components();
    FileState& st = state();
    // An At start includes the row itself in either direction. If it has been removed, the scan
    // begins with the next row in the direction read.
    start_scan(st, FileState::Mode::KeyOrder, &k, FileState::Start::At);
    st.start_values.reserve(1, ops_.size);
    std::memcpy(st.start_values.at(0), p.bytes_.data(), ops_.size);
    st.start_pos = p.pos_;
    return 0;
  });
}

int File::reset(const Position& p) {
  return run([&]() -> int {
    if (!p.valid()) return RecordNotAvailable;
    FileState& st = state();
    start_scan(st, FileState::Mode::FileOrder, nullptr, FileState::Start::At);
    // The position alone is enough, as file order binds no key values.
    st.start_pos = p.pos_;
    return 0;
  });
}

int File::get(const Position& p) {
  return read([&]() -> int {
    if (!p.valid()) return RecordNotFound;
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    Statement& s = FileAccess::by_pos(c, st, *this);
    s.bind_int(1, p.pos_);
    if (!s.step()) {
      s.reset();
      return RecordNotFound;
    }
    FileAccess::read_row(s, *this, buffer(), st.cur_pos, st.cur_ver);
    s.reset();
    FileAccess::keep_loaded(st, *this, buffer());
    return 0;
  });
}

// Counts all rows of the table, including those a key leaves out as empty. The result code is
// dropped, so a failure before the count is read shows as -1.
std::int64_t File::records() {
  std::int64_t n = -1;
  read([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    if (!st.count) {
      const Dialect& d = thread_connection(c).dialect();
      st.count = &thread_connection(c).prepare("SELECT count(*) FROM " + d.quote(table_));
    }
    Statement& s = *st.count;
    s.reset();
    n = s.step() ? s.column_int(0) : 0;
    s.reset();
    return 0;
  });
  return n;
}

}  // namespace klv::db
