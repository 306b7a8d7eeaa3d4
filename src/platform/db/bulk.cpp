// Rows added in bulk (bulk.hpp): on the server gathered per file and sent with COPY; the
// page cache, the log's copies and the commits of a database file while it is loaded.
#include "platform/db/bulk.hpp"

#include <algorithm>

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

// The calling thread's bulk adds that number their rows ahead (Numbers::Reserved): their
// rows held back are sent before the thread's next operation on a file, and dropped when
// its transaction is rolled back.
thread_local std::vector<BulkAdd*> t_holding;

// Within the thread's transaction on the server, gives the buffer's AutoNumber keys whose
// number is 0 the numbers add() would give them there (reserved ahead, the reservations
// dropped as the transaction commits, or apart should it be rolled back); false when add()
// would number the row in its statement (outside the thread's transaction, or on the
// embedded engine). Throws DbError.
bool number_ahead(File& f) {
  internal::ThreadContext& c = internal::thread_context();
  if (!c.tx_active || !internal::reserves_apart(internal::thread_connection(c))) return false;
  for (Key* k : f.keys()) {
    if (!k->autonumber()) continue;
    const Key::Component& last = k->components().back();
    if (last.field->ref(f.buffer(), last.element).get() != rt::Value(0)) continue;  // numbered by hand, or just now
    Reservation r = internal::reserve_for_add(c, f, *k);
    if (internal::hand_number_taken(c, f, *k, r.number)) {
      // A row this transaction added by hand holds the number (the numbering connection
      // cannot see it): the number goes back and one above what the transaction sees is
      // taken, its held rows sent first so that it sees them.
      internal::drop_reservation(internal::numbering_connection(c), r);
      last.field->ref(f.buffer(), last.element).set(rt::Value(std::int64_t{0}));
      internal::send_held_rows();
      r = internal::reserve_above_own(c, f, *k);
    }
    c.tx_reserved.push_back(r);
  }
  return true;
}

// Whether a bulk add left rows with the thread's transaction (ThreadContext::held_left),
// so that every operation on a file need not look.
thread_local bool t_rows_left = false;

}  // namespace

namespace {

std::string hand_number_key(const File& f, const Key& k) {
  return reservation_table_of(f, k) + '\x1e' + reservation_scope(f, k);
}

// Held rows refused by the server within the thread's transaction: its commit is refused.
void refuse_commit(const DbError& e) {
  internal::ThreadContext& c = internal::thread_context();
  if (!c.tx_active || c.tx_rows_refused != 0) return;
  c.tx_rows_refused = e.code() != 0 ? e.code() : DriverError;
  c.tx_rows_refused_driver = e.driver_code();
  c.tx_rows_refused_text = e.what();
}

}  // namespace

void internal::note_hand_numbers(ThreadContext& c, File& f) {
  for (Key* k : f.keys()) {
    if (!k->autonumber()) continue;
    const Key::Component& last = k->components().back();
    const rt::Value v = last.field->ref(f.buffer(), last.element).get();
    if (v == rt::Value(0)) continue;
    c.tx_hand_numbers[hand_number_key(f, *k)].insert(v.as_int());
  }
}

bool internal::hand_number_taken(const ThreadContext& c, const File& f, const Key& k, std::int64_t number) {
  if (c.tx_hand_numbers.empty()) return false;
  const auto it = c.tx_hand_numbers.find(hand_number_key(f, k));
  return it != c.tx_hand_numbers.end() && it->second.count(number) != 0;
}

void internal::forget_transaction_rows(ThreadContext& c) {
  c.tx_hand_numbers.clear();
  c.tx_rows_refused = 0;
  c.tx_rows_refused_driver = 0;
  c.tx_rows_refused_text.clear();
}

void internal::send_held_rows() {
  if (t_holding.empty() && !t_rows_left) return;
  for (BulkAdd* b : std::vector<BulkAdd*>(t_holding))
    if (const int rc = b->flush(); rc != 0) {
      DbError failed(rc, driver_errorcode(), driver_error());
      drop_held_rows();
      refuse_commit(failed);
      throw failed;
    }
  if (!t_rows_left) return;
  ThreadContext& c = thread_context();
  t_rows_left = false;
  while (!c.held_left.empty()) {
    auto [f, copy] = std::move(c.held_left.front());
    c.held_left.erase(c.held_left.begin());
    try {
      copy->send();
      ++table_generation(c, f->table_id());
    } catch (const DbError& e) {
      set_error(e.code(), f, e.driver_code(), e.what());
      c.held_left.clear();
      drop_held_rows();
      refuse_commit(e);
      throw;
    }
  }
}

bool internal::holding_rows() { return !t_holding.empty() || t_rows_left; }

void internal::drop_held_rows() {
  for (BulkAdd* b : t_holding) b->drop();
  if (!t_rows_left) return;
  t_rows_left = false;
  try {
    thread_context().held_left.clear();
  } catch (const DbError&) {
  }
}

struct BulkAdd::Pending {
  std::unique_ptr<internal::CopyIn> copy;  // none: the engine has no COPY (rows added one by one)
  std::vector<std::string> labels;          // of the rows held, in order ("" for none)
};

namespace {

// The server's reason for refusing rows sent, the refused row named by its label when the
// reason gives its place among them ("row 2 of those sent").
std::string named_row(std::string message, const std::vector<std::string>& labels) {
  static constexpr std::string_view kOf = " of those sent";
  const std::size_t of = message.find(kOf);
  if (of == std::string::npos) return message;
  std::size_t at = of;
  while (at > 0 && message[at - 1] >= '0' && message[at - 1] <= '9') --at;
  if (at == of || at < 4 || message.compare(at - 4, 4, "row ") != 0) return message;
  const std::size_t row = std::stoul(message.substr(at, of - at));
  if (row == 0 || row > labels.size() || labels[row - 1].empty()) return message;
  return message.replace(at - 4, of + kOf.size() - (at - 4), labels[row - 1]);
}

}  // namespace

BulkAdd::BulkAdd(Numbers numbers) : numbers_(numbers) {
  if (numbers_ == Numbers::Reserved) t_holding.push_back(this);
}

BulkAdd::~BulkAdd() {
  if (numbers_ != Numbers::Reserved) return;
  std::erase(t_holding, this);
  // Rows held within the thread's transaction stay with it.
  try {
    internal::ThreadContext& c = internal::thread_context();
    if (!c.tx_active) return;
    for (auto& [f, p] : pending_)
      if (p->copy && p->copy->rows() != 0) {
        c.held_left.emplace_back(f, std::shared_ptr<internal::CopyIn>(std::move(p->copy)));
        t_rows_left = true;
      }
  } catch (const DbError&) {
  }
}

void BulkAdd::drop() {
  for (auto& [f, p] : pending_) {
    if (p->copy) p->copy->discard();
    p->labels.clear();
  }
}

int BulkAdd::add(File& f, std::string label) {
  auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& e) { return e.first == &f; });
  if (it == pending_.end()) {
    try {
      internal::ThreadContext& c = internal::thread_context();
      internal::ensure_schema(c, f);
      auto made = std::make_unique<Pending>();
      Connection& conn = internal::thread_connection(c);
      if (internal::pg_handle(conn)) made->copy = std::make_unique<internal::CopyIn>(conn, f.table(), field_columns(f));
      pending_.emplace_back(&f, std::move(made));
      it = pending_.end() - 1;
    } catch (const DbError& e) {
      f.fail(e);
      return e.code();
    }
  }
  Pending& p = *it->second;
  if (!p.copy) return f.add();
  try {
    internal::ThreadContext& c = internal::thread_context();
    if (c.tx_active && internal::reserves_apart(internal::thread_connection(c))) internal::note_hand_numbers(c, f);
  } catch (const DbError& e) {
    f.fail(e);
    return e.code();
  }
  if (numbers_on_add(f)) {
    bool ahead = false;
    if (numbers_ == Numbers::Reserved) {
      try {
        ahead = number_ahead(f);
      } catch (const DbError& e) {
        f.fail(e);
        return e.code();
      }
    }
    if (!ahead) {
      if (int rc = send(f, p)) return rc;
      return f.add();
    }
  }
  CopyRow row(*p.copy);
  int i = 1;
  for (const Field& fl : f.fields())
    for (int e = 0; e < fl.count; ++e) internal::bind_field(row, i++, fl, f.buffer(), e);
  p.copy->end_row();
  p.labels.push_back(std::move(label));
  if (p.copy->pending_bytes() >= kBulkBytes) return send(f, p);
  return 0;
}

int BulkAdd::send(File& f, Pending& p) {
  if (!p.copy || p.copy->rows() == 0) return 0;
  std::vector<std::string> labels;
  labels.swap(p.labels);
  try {
    internal::ThreadContext& c = internal::thread_context();
    p.copy->send();
    ++internal::table_generation(c, f.table_id());  // rows read ahead on the table are read again
  } catch (const DbError& e) {
    p.copy->discard();
    f.fail(DbError(e.code(), e.driver_code(), named_row(e.what(), labels)));
    return e.code();
  }
  return 0;
}

int BulkAdd::flush() {
  for (auto& [f, p] : pending_)
    if (int rc = send(*f, *p)) return rc;
  return 0;
}

int BulkAdd::flush(File& f) {
  for (auto& [file, p] : pending_)
    if (file == &f) return send(f, *p);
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

HeldCheckpoints::HeldCheckpoints() {
  try {
    Connection& c = connection();
    if (!c.server().empty()) return;
    Statement& st = c.prepare("PRAGMA wal_autocheckpoint");
    if (st.step()) saved_ = st.column_int(0);
    st.reset();
    c.exec("PRAGMA wal_autocheckpoint=0");
    set_ = true;
  } catch (const DbError&) {
  }
}

HeldCheckpoints::~HeldCheckpoints() {
  if (!set_) return;
  try {
    connection().exec("PRAGMA wal_autocheckpoint=" + std::to_string(saved_));
  } catch (const DbError&) {
  }
}

HeldCommits::HeldCommits() {
  try {
    held_ = connection().hold_commits(true);
  } catch (const DbError&) {
  }
}

HeldCommits::~HeldCommits() { end(); }

int HeldCommits::end() {
  if (!held_) return 0;
  held_ = false;
  try {
    connection().hold_commits(false);
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    return e.code();
  }
  return 0;
}

}  // namespace klv::db
