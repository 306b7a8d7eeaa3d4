// Rows added in bulk (bulk.hpp): on the server gathered per file and sent with COPY.
#include "platform/db/bulk.hpp"

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/pg_copy.hpp"

namespace klv::db {

namespace {

// Rows of one file gathered up to about this many bytes before they are sent.
constexpr std::size_t kBulkBytes = 4u << 20;

// Receives a record's values as add() binds them (internal::bind_field) and writes them
// into the COPY stream in column order.
class CopyRow final : public Statement {
public:
  explicit CopyRow(internal::CopyIn& copy) : copy_(copy) {}
  void bind_null(int) override { copy_.null(); }
  void bind_int(int, std::int64_t v) override { copy_.integer(v); }
  void bind_real(int, double v) override { copy_.real(v); }
  void bind_text(int, std::string_view s) override { copy_.text(s); }
  bool step() override { return false; }
  void reset() override {}
  ColumnType column_type(int) override { return ColumnType::Null; }
  std::int64_t column_int(int) override { return 0; }
  double column_real(int) override { return 0; }
  std::string_view column_text(int) override { return {}; }
  int column_count() override { return 0; }

private:
  internal::CopyIn& copy_;
};

bool numbers_on_add(File& f) {
  for (Key* k : f.keys()) {
    if (!k->autonumber()) continue;
    const Key::Component& last = k->components().back();
    if (last.field->ref(f.buffer(), last.element).get() == rt::Value(0)) return true;
  }
  return false;
}

std::vector<std::string> field_columns(const File& f) {
  std::vector<std::string> cols;
  for (const Field& fl : f.fields())
    for (int e = 0; e < fl.count; ++e) cols.push_back(fl.column(e));
  return cols;
}

}  // namespace

struct BulkAdd::Pending {
  std::unique_ptr<internal::CopyIn> copy;  // none: the engine has no COPY (rows added one by one)
};

BulkAdd::BulkAdd() = default;
BulkAdd::~BulkAdd() = default;

int BulkAdd::add(File& f) {
  auto& slot = pending_[&f];
  try {
    if (!slot) {
      internal::ThreadContext& c = internal::thread_context();
      internal::ensure_schema(c, f);
      slot = std::make_unique<Pending>();
      Connection& conn = internal::thread_connection(c);
      if (internal::pg_handle(conn)) slot->copy = std::make_unique<internal::CopyIn>(conn, f.table(), field_columns(f));
    }
  } catch (const DbError& e) {
    pending_.erase(&f);
    set_error(e.code(), &f, e.driver_code(), e.what());
    return e.code();
  }
  Pending& p = *slot;
  if (!p.copy) return f.add();
  if (numbers_on_add(f)) {
    if (int rc = send(f, p)) return rc;
    return f.add();
  }
  CopyRow row(*p.copy);
  int i = 1;
  for (const Field& fl : f.fields())
    for (int e = 0; e < fl.count; ++e) internal::bind_field(row, i++, fl, f.buffer(), e);
  p.copy->end_row();
  if (p.copy->pending_bytes() >= kBulkBytes) return send(f, p);
  return 0;
}

int BulkAdd::send(File& f, Pending& p) {
  if (!p.copy || p.copy->rows() == 0) return 0;
  try {
    internal::ThreadContext& c = internal::thread_context();
    p.copy->send();
    ++internal::table_generation(c, f.table_id());  // rows read ahead on the table are read again
  } catch (const DbError& e) {
    p.copy->discard();
    set_error(e.code(), &f, e.driver_code(), e.what());
    return e.code();
  }
  return 0;
}

int BulkAdd::flush() {
  for (auto& [f, p] : pending_)
    if (int rc = send(*f, *p)) return rc;
  return 0;
}

BulkCache::BulkCache() {
  try {
    Connection& c = connection();
    if (!c.server().empty()) return;
    Statement& st = c.prepare("PRAGMA cache_size");
    if (st.step()) saved_ = st.column_int(0);
    st.reset();
    c.exec("PRAGMA cache_size=-131072");  // 128 MB
    set_ = true;
  } catch (const DbError&) {
  }
}

BulkCache::~BulkCache() {
  if (!set_) return;
  try {
    connection().exec("PRAGMA cache_size=" + std::to_string(saved_));
  } catch (const DbError&) {
  }
}

}  // namespace klv::db
