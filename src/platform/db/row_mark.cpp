// Marks of records read, and the removal of a marked record by its position and version
// without reading it again (see row_mark.hpp).
#include "platform/db/row_mark.hpp"

#include "platform/db/backend.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {

RowMark row_mark(const File& file) {
  try {
    const FileState& st = file_state(thread_context(), file);
    return st.cur_pos != 0 ? RowMark{st.cur_pos, st.cur_ver} : RowMark{};
  } catch (const DbError&) {
    return {};
  }
}

int remove_marked(File& file, const RowMark& mark) {
  if (!mark) return RecordNotAvailable;
  FileState* st = nullptr;
  try {
    st = &file_state(thread_context(), file);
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

}  // namespace klv::db
