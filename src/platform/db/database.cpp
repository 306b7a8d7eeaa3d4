// The company database, the registry of file definitions, the per-thread connections
// and the schema upkeep.
#include "platform/db/database.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>

#include "platform/db/internal.hpp"
#include "platform/db/statement_time.hpp"

namespace klv::db {

namespace internal {

class DamageCheck;

namespace {

// Never destroyed: a check can end as the program ends, after this file's objects are gone
// (the last reference to its database kept by another file's).
std::mutex& g_pause_mutex = *new std::mutex;
std::condition_variable& g_pause_cv = *new std::condition_variable;
bool g_checks_paused = false;

// The checks that exist, for a fork (DamageCheck::hold_for_fork).
std::mutex& g_checks_mutex = *new std::mutex;
std::set<DamageCheck*>& g_checks = *new std::set<DamageCheck*>;

}  // namespace

// The check of the whole database behind the work (Database::start_damage_check): a thread
// of its own with a read-only connection of its own, which runs the check when asked and
// otherwise waits; its findings for whoever asks, and the damage told once.
//
// A check asked for again (after a posting) reads the whole file, so its cost is the
// company's size, not the posting's: it waits after the last whole read for kSpacing times
// as long as that read took, so that the checks take at most a small share of a core and
// of the disk however often the stations post (a small company's file is read again
// within a second; a million invoices' every few minutes). The postings between are not
// left unchecked: the engine reads what a posting changes and rolls back a posting that
// meets a damaged page; what the whole read adds is the damage of pages nothing has
// touched since.
//
// A fork stops the thread first (so that the process forks with no thread of ours and no
// lock of ours held by it) and starts it again in the parent, where a check it interrupted
// runs again. The child leaves the parent's connection alone and starts a check of its own
// when one is asked for.
class DamageCheck {
public:
  explicit DamageCheck(Backend& backend, std::string path, OpenOptions options)
      : backend_(backend), path_(std::move(path)), options_(std::move(options)) {
    static std::once_flag forks;
    std::call_once(forks, [] { ::pthread_atfork(hold_for_fork, go_on_in_parent, go_on_in_child); });
    std::lock_guard<std::mutex> g(g_checks_mutex);
    g_checks.insert(this);
  }
  DamageCheck(const DamageCheck&) = delete;
  DamageCheck& operator=(const DamageCheck&) = delete;
  ~DamageCheck() {
    stop();
    std::lock_guard<std::mutex> g(g_checks_mutex);
    g_checks.erase(this);
  }

  void start() {
    std::unique_lock<std::mutex> lk(mutex_);
    if (started_ || closing_) return;
    started_ = true;
    // The connection is made here (a moment on a file); the engine of a server keeps its
    // pages itself and has none to give: its database is sound, and no thread is needed.
    std::unique_ptr<Connection> conn;
    try {
      conn = backend_.connect_for_check(path_, options_);
    } catch (const DbError& e) {
      record(lk, e.code(), e.driver_code(), e.what(), false);
      return;
    }
    if (!conn) {
      record(lk, 0, 0, {}, false);
      return;
    }
    conn_ = std::move(conn);
    wanted_ = true;
    launch();
  }

  void again() {
    std::lock_guard<std::mutex> g(mutex_);
    if (!conn_ || closing_) return;
    wanted_ = true;
    cv_.notify_all();
  }

  // Stops the thread for good, and forgets the teller.
  void stop() {
    std::unique_lock<std::mutex> lk(mutex_);
    closing_ = true;
    halt(lk);
    conn_.reset();
    tell_ = nullptr;
    done_.notify_all();
  }

  Database::DamageFinding finding(bool wait, int* driver_code) {
    std::unique_lock<std::mutex> lk(mutex_);
    if (wait) done_.wait(lk, [&] { return finished_ || !running_; });
    if (driver_code) *driver_code = driver_code_;
    return {finished_, code_, text_};
  }

  // Whether a wait for the finding would return within `within`.
  bool answers_within(std::chrono::milliseconds within) {
    std::unique_lock<std::mutex> lk(mutex_);
    return done_.wait_for(lk, within, [&] { return finished_ || !running_; });
  }

  void when_damaged(std::function<void(const std::string&)> tell) {
    std::unique_lock<std::mutex> lk(mutex_);
    tell_ = std::move(tell);
    if (finished_ && damaged_ && !told_ && tell_) tell_now(lk);
  }

private:
  void launch() {
    halting_ = false;
    running_ = true;
    thread_ = std::thread([this] { run(); });
  }

  // Ends the thread (the lock held; given up while it is joined): its read is interrupted,
  // again until the thread has seen it (an interrupt that comes between two statements is
  // not kept by the engine).
  void halt(std::unique_lock<std::mutex>& lk) {
    if (!thread_.joinable()) return;
    halting_ = true;
    cv_.notify_all();
    {
      std::lock_guard<std::mutex> p(g_pause_mutex);
    }
    g_pause_cv.notify_all();
    while (running_) {
      if (reading_) conn_->interrupt();
      done_.wait_for(lk, std::chrono::milliseconds(20));
    }
    std::thread t = std::move(thread_);
    lk.unlock();
    t.join();
    lk.lock();
  }

  // The locks are held across the fork (no other thread holds one in the child).
  static void hold_for_fork() {
    g_checks_mutex.lock();
    for (DamageCheck* c : g_checks) {
      std::unique_lock<std::mutex> lk(c->mutex_);
      c->restart_after_fork_ = c->thread_.joinable();
      c->halt(lk);
      lk.release();
    }
    g_pause_mutex.lock();
  }
  static void go_on_in_parent() {
    g_pause_mutex.unlock();
    for (DamageCheck* c : g_checks) {
      if (c->restart_after_fork_ && !c->closing_) c->launch();
      c->restart_after_fork_ = false;
      c->mutex_.unlock();
    }
    g_checks_mutex.unlock();
  }
  static void go_on_in_child() {
    g_pause_mutex.unlock();
    for (DamageCheck* c : g_checks) {
      if (c->restart_after_fork_) {
        // The parent's connection: neither used nor closed here.
        (void)c->conn_.release();
        c->started_ = false;
      }
      c->restart_after_fork_ = false;
      c->mutex_.unlock();
    }
    g_checks_mutex.unlock();
  }

  void run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lk(mutex_);
        cv_.wait(lk, [&] { return wanted_ || halting_; });
        if (halting_) break;
        // Not before the spacing after the last whole read (asked meanwhile, it waits).
        if (read_whole_ && cv_.wait_until(lk, next_read_, [&] { return halting_.load(); })) break;
      }
      {
        std::unique_lock<std::mutex> p(g_pause_mutex);
        g_pause_cv.wait(p, [&] { return !g_checks_paused || halting_.load(); });
      }
      try {
        // A file that no connection has changed since it was last read whole is not read
        // again.
        const std::int64_t version = conn_->data_version();
        {
          std::lock_guard<std::mutex> g(mutex_);
          if (halting_) break;
          if (read_whole_ && version == read_at_) {
            wanted_ = false;
            continue;
          }
          wanted_ = false;  // asked again while it reads: it reads again after
          reading_ = true;
        }
        const auto began = std::chrono::steady_clock::now();
        const std::string found = conn_->damage();
        std::unique_lock<std::mutex> lk(mutex_);
        reading_ = false;
        read_whole_ = true;
        read_at_ = version;
        const auto ended = std::chrono::steady_clock::now();
        next_read_ = ended + (ended - began) * kSpacing;
        if (found.empty()) record(lk, 0, 0, {}, false);
        else record(lk, DriverError, 11 /* the engine's code of a damaged file */,
                    "database disk image is malformed: " + found, true);
      } catch (const DbError& e) {
        std::unique_lock<std::mutex> lk(mutex_);
        reading_ = false;
        if (halting_) {
          wanted_ = true;  // interrupted: to be read again should the thread start again
          break;
        }
        record(lk, e.code(), e.driver_code(), e.what(), e.driver_code() == 11 || e.driver_code() == 26);
      }
    }
    std::lock_guard<std::mutex> g(mutex_);
    reading_ = false;
    running_ = false;
    done_.notify_all();
  }

  // Keeps a finding (the lock held) and tells damage once: the finding is given to those
  // who wait for it once the teller has been told.
  void record(std::unique_lock<std::mutex>& lk, int code, int driver_code, std::string text, bool damaged) {
    code_ = code;
    driver_code_ = driver_code;
    text_ = std::move(text);
    damaged_ = damaged;
    if (damaged_ && !told_ && tell_) tell_now(lk);
    finished_ = true;
    done_.notify_all();
  }

  // Calls the teller without the lock (it must not wait for the finding); stop() waits
  // for the thread and so for the call.
  void tell_now(std::unique_lock<std::mutex>& lk) {
    told_ = true;
    const std::function<void(const std::string&)> tell = tell_;
    const std::string text = text_;
    lk.unlock();
    tell(text);
    lk.lock();
  }

  Backend& backend_;
  const std::string path_;
  const OpenOptions options_;
  std::mutex mutex_;
  std::condition_variable cv_;    // a check wanted, or halting
  std::condition_variable done_;  // a finding recorded, or the thread ended
  std::thread thread_;
  std::unique_ptr<Connection> conn_;  // the thread's; interrupted by halt()
  bool started_ = false;
  bool closing_ = false;
  bool restart_after_fork_ = false;
  bool running_ = false;  // the thread runs
  bool wanted_ = false;
  bool reading_ = false;  // the check's statement runs
  std::atomic<bool> halting_{false};
  bool read_whole_ = false;    // a check has read the file to its end
  std::chrono::steady_clock::time_point next_read_{};  // no whole read before
  static constexpr int kSpacing = 50;  // the pause after a whole read, in its own lengths
  std::int64_t read_at_ = 0;   // the data version that check read
  bool finished_ = false;
  bool damaged_ = false;
  bool told_ = false;
  int code_ = 0;
  int driver_code_ = 0;
  std::string text_;
  std::function<void(const std::string&)> tell_;
};

// Process-wide state of the open company database.
struct Shared {
  std::string path;
  OpenOptions options;
  std::unique_ptr<Backend> backend;
  std::uint64_t generation = 0;
  std::mutex schema_mutex;
  std::set<std::string> tables_checked;  // tables brought up to date in this opening
  // Tables that do not match their definitions: the code every operation on them gives
  // (47 a column missing or of another type, 46 a key index missing or different) and
  // what is wrong.
  std::map<std::string, SchemaProblem> damaged;
  // Last: stopped before the backend it reads through goes.
  std::unique_ptr<DamageCheck> damage_check;
};

namespace {

std::mutex g_mutex;
std::shared_ptr<Shared> g_db;
std::atomic<std::uint64_t> g_generation{0};

std::shared_ptr<Shared> open_database() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_db;
}

struct Registry {
  std::mutex mutex;
  std::vector<File*> files;              // by id; nullptr once a file is gone
  std::map<std::string, int> table_ids;
};
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void ThreadContext::reset() {
  table_scans.clear();
  files.clear();
  if (conn) {
    try {
      conn->rollback();
    } catch (...) {
    }
  }
  conn.reset();
  numbering_conn.reset();
  tx_reserved.clear();
  tx_hand_numbers.clear();
  tx_rows_refused = 0;
  tx_spare.clear();
  tx_block.clear();
  held_left.clear();
  db.reset();
  tx_active = false;
  tx_all = false;
  tx_files.clear();
  tx_unlisted.clear();
  ++conn_gen;
}

int busy_timeout_ms(ThreadContext& c) { return c.db->options.busy_timeout_ms; }

namespace {
thread_local ThreadContext t_ctx;
}

ThreadContext& thread_context() {
  ThreadContext& c = t_ctx;
  std::uint64_t gen = g_generation.load(std::memory_order_acquire);
  if (!c.db || c.generation != gen) {
    std::shared_ptr<Shared> db;
    {
      std::lock_guard<std::mutex> g(g_mutex);
      db = g_db;
      gen = g_generation.load();
    }
    c.reset();
    if (!db) throw DbError(FileNotFound, 0, "no company database is open");
    c.db = std::move(db);
    c.generation = gen;
  }
  return c;
}

namespace {
std::mutex g_lost_mutex;
unsigned long g_sessions_lost = 0;
std::string g_last_lost;
}  // namespace

void note_session_lost(const std::string& words) {
  const std::lock_guard<std::mutex> g(g_lost_mutex);
  ++g_sessions_lost;
  g_last_lost = words;
}

unsigned long sessions_renewed_count() {
  const std::lock_guard<std::mutex> g(g_lost_mutex);
  return g_sessions_lost;
}

std::string last_session_lost_text() {
  const std::lock_guard<std::mutex> g(g_lost_mutex);
  return g_last_lost;
}

bool may_read_anew() {
  try {
    return !thread_context().tx_active && !holding_rows();
  } catch (const DbError&) {
    return false;
  }
}

bool read_met_ended_connection(int rc) {
  if (rc != DriverError || driver_errorcode() != lost_connection_code) return false;
  try {
    const ThreadContext& c = thread_context();
    return !c.tx_active && c.conn && c.conn->lost();
  } catch (const DbError&) {
    return false;
  }
}

bool drop_lost_connection(ThreadContext& c) {
  if (!c.conn || !c.conn->lost()) return false;
  // The server ended its transaction with it; the thread's ends here.
  c.lost = c.conn->lost_text();
  note_session_lost(c.lost);
  drop_held_rows();
  // What the open transaction wrote went with it: its rows and versions are not on file.
  if (c.tx_active) forget_current_records(c);
  c.tx_active = false;
  c.tx_all = false;
  c.tx_files.clear();
  c.tx_unlisted.clear();
  c.conn.reset();
  ++c.conn_gen;
  bump_all_generations(c);
  end_transaction_reservations(c, false);
  return true;
}

Connection& thread_connection(ThreadContext& c) {
  if (c.conn && c.conn->lost()) {
    // Within a transaction nothing more is done (a write on a new connection would stand
    // on its own) until the transaction is committed or rolled back; without one, a new
    // connection is made.
    if (c.tx_active) throw DbError(DriverError, lost_connection_code, c.conn->lost_text());
    drop_lost_connection(c);
  }
  if (!c.conn) {
    OpenOptions o = c.db->options;
    o.create = false;
    c.conn = c.db->backend->connect(c.db->path, o);
    ++c.conn_gen;
  }
  return *c.conn;
}

std::unique_ptr<Connection> new_connection(ThreadContext& c) { return new_connection(c.db); }

std::unique_ptr<Connection> new_connection(const std::shared_ptr<Shared>& db) {
  OpenOptions o = db->options;
  o.create = false;
  return db->backend->connect(db->path, o);
}

std::unique_ptr<Connection> reading_connection(ThreadContext& c) {
  return c.db->backend->connect_for_check(c.db->path, c.db->options);
}

Connection& numbering_connection(ThreadContext& c) {
  // Used now and then, between its own short transactions: one the server ended since
  // (a restart) is made again rather than failing the reservation.
  if (c.numbering_conn && c.numbering_conn->ended_while_idle()) c.numbering_conn.reset();
  if (!c.numbering_conn) {
    OpenOptions o = c.db->options;
    o.create = false;
    c.numbering_conn = c.db->backend->connect(c.db->path, o);
    // Only reservations are written on it, one transaction each: they need not wait for
    // the server's disk. One lost with a server that fails is lost with the transaction
    // that wrote its row (the server's log is written in order), and it holds back a
    // number only.
    //
    // Its waits are short and tried again (reserve_apart): a reservation may wait for
    // another station's transaction that is dropping the reservation of that number (its
    // row is being added), and that transaction may itself be waiting for this
    // connection's numbering lock through its own process, a wait no server sees whole.
    if (c.numbering_conn->numbering_needs_lock()) {
      c.numbering_conn->exec("SET synchronous_commit = off");
      c.numbering_conn->exec("SET lock_timeout = " + std::to_string(kNumberingWaitMs));
      // Each statement planned for the tables as they are when it runs: a plan kept from
      // the statement's first runs, when the reservations and the file were small, read
      // the whole of them for each block of numbers while a long transaction filled them.
      // The few statements run here cost little to plan.
      c.numbering_conn->exec("SET plan_cache_mode = force_custom_plan");
    }
  }
  return *c.numbering_conn;
}

FileState& file_state(ThreadContext& c, const File& f) {
  thread_connection(c);  // statements kept in the state belong to this connection
  auto id = static_cast<std::size_t>(f.id());
  if (id >= c.files.size()) c.files.resize(id + 1);
  auto& p = c.files[id];
  if (!p) {
    p = std::make_unique<FileState>();
    p->file = &f;
  }
  if (p->conn_gen != c.conn_gen) {
    // A new connection: its statements are new too. The record last read stays the
    // current one (a row of the table whichever connection writes it, its version checked
    // by the write), so a change made while the server was lost or full is saved by the
    // next attempt; a transaction that ended with the lost connection forgot it already.
    FileState kept = std::move(*p);
    *p = FileState();
    p->open = kept.open;
    p->error = kept.error;
    p->error_words = std::move(kept.error_words);
    p->cur_pos = kept.cur_pos;
    p->cur_ver = kept.cur_ver;
    p->loaded = std::move(kept.loaded);
    p->have_loaded = kept.have_loaded;
    p->file = &f;
    p->conn_gen = c.conn_gen;
  }
  return *p;
}

FileState& file_error_state(ThreadContext& c, const File& f) {
  auto id = static_cast<std::size_t>(f.id());
  if (id >= c.files.size()) c.files.resize(id + 1);
  auto& p = c.files[id];
  if (!p) {
    p = std::make_unique<FileState>();
    p->file = &f;  // made ready for a connection by file_state when one is used
  }
  return *p;
}

std::uint64_t& table_generation(ThreadContext& c, int table_id) {
  auto id = static_cast<std::size_t>(table_id);
  if (id >= c.table_gen.size()) c.table_gen.resize(id + 1, 1);
  return c.table_gen[id];
}

void note_scan(ThreadContext& c, FileState& st) {
  auto id = static_cast<std::size_t>(st.file->table_id());
  if (id >= c.table_scans.size()) c.table_scans.resize(id + 1);
  auto& list = c.table_scans[id];
  if (std::find(list.begin(), list.end(), &st) == list.end()) list.push_back(&st);
}

void bump_all_generations(ThreadContext& c) {
  for (auto& g : c.table_gen) ++g;
}

void forget_current_records(ThreadContext& c) {
  for (auto& st : c.files)
    if (st) {
      st->cur_pos = 0;
      st->have_loaded = false;
    }
}

void note_current_records(ThreadContext& c) {
  c.tx_current.clear();
  for (auto& st : c.files)
    if (st && st->cur_pos != 0) c.tx_current.push_back({st.get(), st->cur_pos, st->cur_ver});
}

void forget_records_moved_since_begin(ThreadContext& c) {
  for (auto& st : c.files) {
    if (!st || st->cur_pos == 0) continue;
    const bool as_begun = std::any_of(c.tx_current.begin(), c.tx_current.end(), [&](const ThreadContext::Current& k) {
      return k.file == st.get() && k.pos == st->cur_pos && k.ver == st->cur_ver;
    });
    if (as_begun) continue;
    st->cur_pos = 0;
    st->have_loaded = false;
  }
  c.tx_current.clear();
}

int register_file(File* f) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.mutex);
  r.files.push_back(f);
  return static_cast<int>(r.files.size() - 1);
}

void unregister_file(File* f) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.mutex);
  if (f->id() >= 0 && static_cast<std::size_t>(f->id()) < r.files.size()) r.files[static_cast<std::size_t>(f->id())] = nullptr;
}

int table_id_of(const std::string& table) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.mutex);
  auto it = r.table_ids.find(table);
  if (it != r.table_ids.end()) return it->second;
  int id = static_cast<int>(r.table_ids.size());
  r.table_ids.emplace(table, id);
  return id;
}

namespace {

std::vector<File*> files_on_table(const std::string& table) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.mutex);
  std::vector<File*> out;
  for (File* f : r.files)
    if (f && f->table() == table) out.push_back(f);
  // The main file (label == table) first: its fields define the columns.
  std::stable_sort(out.begin(), out.end(), [](File* a, File* b) { return !a->is_alias() && b->is_alias(); });
  return out;
}

std::string index_name(const std::string& table, const std::string& key) { return table + "_" + key; }

// The expression of a key component in an index or a query.
std::string component_expr(const Dialect& d, const Key::Component& c) {
  std::string e = d.quote(c.field->column(c.element));
  if (c.nocase) e += d.nocase;
  if (c.folded) e = d.fold_open + e + d.fold_close;
  return e;
}

}  // namespace

std::string empty_condition(const Dialect& d, const Key& k) {
  std::string r = "NOT (";
  bool first = true;
  for (const auto& c : k.components()) {
    if (!first) r += " AND ";
    first = false;
    r += d.quote(c.field->column(c.element));
    r += c.field->type == rt::Ref::Type::Text || c.field->type == rt::Ref::Type::CText ? "=''" : "=0";
  }
  return r + ")";
}

std::string key_expr(const Dialect& d, const Key::Component& c) { return component_expr(d, c); }

std::string key_value(const Dialect& d, const Key::Component& c, const std::string& value) {
  if (!c.folded) return value;
  // A parameter's text is folded by the statement, as the index holds the column's.
  return d.fold_open + "CAST(" + value + " AS TEXT)" + d.fold_close;
}

namespace {

// The table of a file as its definitions describe it: the create statement, the columns
// with their declarations and the key indexes, and a signature of all of it.
struct TableDefinition {
  std::string create;
  std::vector<std::pair<std::string, std::string>> columns;  // name, declaration
  std::vector<std::pair<std::string, std::string>> indexes;  // name, statement
  std::string signature;
};

TableDefinition table_definition(const Dialect& d, const std::vector<File*>& files, const std::string& table) {
  TableDefinition t;
  const FieldList& fields = files.front()->fields();
  t.create = "CREATE TABLE IF NOT EXISTS " + d.quote(table) + " (" + d.quote("_pos") + " " + d.position_column + ", " +
             d.quote("_ver") + " " + d.integer_type + " NOT NULL DEFAULT 1";
  for (const Field& f : fields)
    for (int e = 0; e < f.count; ++e) t.columns.emplace_back(f.column(e), column_decl(d, f));
  for (auto& [name, decl] : t.columns) t.create += ", " + d.quote(name) + " " + decl;
  t.create += ")";
  std::set<std::string> seen;
  for (File* f : files) {
    for (Key* k : f->keys()) {
      std::string name = index_name(table, k->name());
      if (!seen.insert(name).second) continue;
      std::string sql = std::string("CREATE ") + (k->unique() ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                        d.quote(name) + " ON " + d.quote(table) + " (";
      bool first = true;
      for (const auto& comp : k->components()) {
        if (!first) sql += ", ";
        first = false;
        sql += component_expr(d, comp);
        if (comp.descending) sql += " DESC";
      }
      sql += ")";
      if (k->exclude_empty()) sql += " WHERE " + empty_condition(d, *k);
      t.indexes.emplace_back(name, sql);
    }
  }
  t.signature = t.create;
  for (auto& [n, sql] : t.indexes) t.signature += ";" + sql;
  return t;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// What differs between a table that is there and its definition: a column missing, or a
// record position that is not the row id (47), else a key index missing or different
// (46); code 0 when it matches. Columns the definition does not have are allowed (kept
// from older definitions), and so are declared types that differ (a definition whose
// field changed its type keeps its column; the engine converts the values).
SchemaProblem compare_with_definition(Connection& conn, const std::string& label, const std::string& table,
                                      const TableDefinition& def) {
  const Dialect& d = conn.dialect();
  const std::vector<ColumnInfo> have = conn.column_info(table);
  auto find = [&have](const std::string& name) -> const ColumnInfo* {
    for (const ColumnInfo& c : have)
      if (same_name(c.name, name)) return &c;
    return nullptr;
  };
  std::vector<std::string> wanted{"_pos", "_ver"};
  for (const auto& column : def.columns) wanted.push_back(column.first);
  std::string missing;
  for (const std::string& name : wanted)
    if (!find(name)) missing += (missing.empty() ? "" : ", ") + name;
  std::string text = label + ": the table does not match its definition:";
  if (!missing.empty()) return {label, InvalidFile, text + " missing column(s) " + missing};
  if (!find("_pos")->primary_key || !same_name(find("_pos")->type, d.integer_type))
    return {label, InvalidFile, text + " _pos is not the record position"};
  std::string keys;
  for (const auto& [name, sql] : def.indexes)
    if (!conn.index_matches(name, sql)) keys += (keys.empty() ? "" : ", ") + name;
  if (!keys.empty()) return {label, KeysMustBeRebuilt, label + ": key index(es) missing or different: " + keys};
  return {};
}

// Brings the table of `file` to its definition unless the database records the same
// definition for a table that is there; such a table is compared with its definition
// instead, and what does not match is returned (nothing is changed then). Runs in a
// transaction of its own unless the thread has one open. The caller holds the schema
// mutex.
SchemaProblem bring_up_to_date(Connection& conn, int timeout_ms, const File& file) {
  const Dialect& d = conn.dialect();
  std::vector<File*> files = files_on_table(file.table());
  if (files.empty()) return {};
  const std::string& table = file.table();
  const TableDefinition def = table_definition(d, files, table);
  SchemaProblem problem;

  bool own_tx = !conn.in_transaction();
  if (own_tx) conn.begin(timeout_ms);
  try {
    // Made only when missing: the statement needs the right to make tables even when the
    // table is there, which a station's role does not have.
    if (conn.table_columns("_klv_schema").empty())
      conn.exec("CREATE TABLE IF NOT EXISTS " + d.quote("_klv_schema") + " (" + d.quote("name") + " " + d.text_type +
                " PRIMARY KEY, " + d.quote("signature") + " " + d.text_type + " NOT NULL)");
    Statement& q = conn.prepare("SELECT " + d.quote("signature") + " FROM " + d.quote("_klv_schema") + " WHERE " +
                                d.quote("name") + "=?1");
    q.bind_text(1, table);
    bool same = q.step() && q.column_text(0) == def.signature;
    q.reset();
    std::vector<std::string> have = conn.table_columns(table);
    if (!same || have.empty()) {
      if (have.empty()) {
        conn.exec(def.create);
      } else {
        for (const auto& column : def.columns) {
          const std::string& name = column.first;
          bool found = std::any_of(have.begin(), have.end(), [&name](const std::string& h) {
            return h.size() == name.size() &&
                   std::equal(h.begin(), h.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); });
          });
          if (!found) conn.exec("ALTER TABLE " + d.quote(table) + " ADD COLUMN " + d.quote(name) + " " + column.second);
        }
      }
      for (auto& [name, sql] : def.indexes) {
        conn.exec("DROP INDEX IF EXISTS " + d.quote(name));
        try {
          conn.exec(sql);
        } catch (const DbError& e) {
          // Rows already in the table break a unique key of the definition.
          if (e.code() == DuplicateKey) throw DbError(KeysMustBeRebuilt, e.driver_code(), name + ": " + e.what());
          throw;
        }
      }
      Statement& w = conn.prepare("INSERT INTO " + d.quote("_klv_schema") + " (" + d.quote("name") + ", " +
                                  d.quote("signature") + ") VALUES (?1, ?2) ON CONFLICT (" + d.quote("name") +
                                  ") DO UPDATE SET " + d.quote("signature") + " = excluded." + d.quote("signature"));
      w.bind_text(1, table);
      w.bind_text(2, def.signature);
      w.step();
      w.reset();
    } else {
      problem = compare_with_definition(conn, files.front()->label(), table, def);
    }
    if (own_tx) conn.commit();
  } catch (...) {
    if (own_tx) {
      try {
        conn.rollback();
      } catch (...) {
      }
    }
    throw;
  }
  return problem;
}

// True when the database records every table's present definition and holds the table,
// read without the write lock. Each such table is then compared with its definition as
// bring_up_to_date() would, and a mismatch recorded as the table's problem. False when
// some table must be made or changed: nothing is recorded then. The caller holds no
// transaction.
bool tables_current(Connection& conn, Shared& s, const std::map<std::string, File*>& tables) {
  const Dialect& d = conn.dialect();
  if (conn.table_columns("_klv_schema").empty() || !internal::reservation_table_current(conn) ||
      !backup_functions_present(conn))
    return false;
  std::map<std::string, SchemaProblem> problems;
  for (const auto& [table, file] : tables) {
    std::vector<File*> files = files_on_table(table);
    if (files.empty()) continue;
    const TableDefinition def = table_definition(d, files, table);
    Statement& q = conn.prepare("SELECT " + d.quote("signature") + " FROM " + d.quote("_klv_schema") + " WHERE " +
                                d.quote("name") + "=?1");
    q.bind_text(1, table);
    const bool same = q.step() && q.column_text(0) == def.signature;
    q.reset();
    if (!same || conn.table_columns(table).empty()) return false;
    if (SchemaProblem p = compare_with_definition(conn, files.front()->label(), table, def); p.code != 0)
      problems[table] = p;
  }
  std::lock_guard<std::mutex> g(s.schema_mutex);
  for (const auto& [table, file] : tables) {
    if (auto it = problems.find(table); it != problems.end())
      s.damaged[table] = it->second;
    else
      s.tables_checked.insert(table);
  }
  return true;
}

// Checks the table of `file` once per opening (the caller holds the schema mutex);
// throws the table's problem as a DbError, every time, once one was found.
void check_table(Shared& s, ThreadContext& c, const File& file) {
  const std::string& table = file.table();
  if (auto it = s.damaged.find(table); it != s.damaged.end()) throw DbError(it->second.code, 0, it->second.text);
  if (s.tables_checked.count(table)) return;
  SchemaProblem p = bring_up_to_date(thread_connection(c), s.options.busy_timeout_ms, file);
  if (p.code != 0) {
    s.damaged[table] = p;
    throw DbError(p.code, 0, p.text);
  }
  s.tables_checked.insert(table);
}

}  // namespace

void ensure_schema(ThreadContext& c, const File& file) {
  FileState& st = file_state(c, file);
  if (st.schema_ok) return;
  Shared& s = *c.db;
  std::lock_guard<std::mutex> g(s.schema_mutex);
  check_table(s, c, file);
  st.schema_ok = true;
}

void create_table(ThreadContext& c, const File& file) {
  FileState& st = file_state(c, file);
  Shared& s = *c.db;
  std::lock_guard<std::mutex> g(s.schema_mutex);
  if (auto it = s.damaged.find(file.table()); it != s.damaged.end()) throw DbError(it->second.code, 0, it->second.text);
  s.tables_checked.erase(file.table());
  SchemaProblem p = bring_up_to_date(thread_connection(c), s.options.busy_timeout_ms, file);
  if (p.code != 0) {
    s.damaged[file.table()] = p;
    throw DbError(p.code, 0, p.text);
  }
  s.tables_checked.insert(file.table());
  st.schema_ok = true;
}

// Drops the table of `file` with its indexes and its recorded definition, so that the
// next use or create_table() makes it again, empty; inside the thread's transaction when
// one is open. Every file on the table is checked again on this thread's next use.
void drop_table(ThreadContext& c, const File& file) {
  Shared& s = *c.db;
  std::lock_guard<std::mutex> g(s.schema_mutex);
  Connection& conn = thread_connection(c);
  const Dialect& d = conn.dialect();
  if (conn.table_columns(file.table()).empty()) throw DbError(FileNotFound, 0, "no table " + file.table());
  conn.exec("DROP TABLE " + d.quote(file.table()));
  if (!conn.table_columns("_klv_schema").empty()) {
    Statement& w = conn.prepare("DELETE FROM " + d.quote("_klv_schema") + " WHERE " + d.quote("name") + "=?1");
    w.bind_text(1, file.table());
    w.step();
    w.reset();
  }
  s.tables_checked.erase(file.table());
  s.damaged.erase(file.table());
  for (File* f : files_on_table(file.table())) {
    file_state(c, *f).schema_ok = false;
    ++table_generation(c, f->table_id());
  }
}

void build_key_indexes(ThreadContext& c, const File& file) {
  Shared& s = *c.db;
  std::lock_guard<std::mutex> g(s.schema_mutex);
  const std::string& table = file.table();
  if (!s.damaged.count(table)) {
    try {
      check_table(s, c, file);
      return;  // the indexes are there as defined
    } catch (const DbError&) {
      if (!s.damaged.count(table)) throw;
    }
  }
  const SchemaProblem& p = s.damaged[table];
  if (p.code != KeysMustBeRebuilt) throw DbError(p.code, 0, p.text);
  Connection& conn = thread_connection(c);
  const Dialect& d = conn.dialect();
  const TableDefinition def = table_definition(d, files_on_table(table), table);
  bool own_tx = !conn.in_transaction();
  if (own_tx) conn.begin(s.options.busy_timeout_ms);
  try {
    for (const auto& [name, sql] : def.indexes) {
      if (conn.index_matches(name, sql)) continue;
      conn.exec("DROP INDEX IF EXISTS " + d.quote(name));
      conn.exec(sql);
    }
    if (own_tx) conn.commit();
  } catch (...) {
    if (own_tx) {
      try {
        conn.rollback();  // the indexes as they were
      } catch (...) {
      }
    }
    throw;
  }
  s.damaged.erase(table);
  s.tables_checked.insert(table);
}

}  // namespace internal

using namespace internal;

bool internal::may_change_tables(Connection& conn) {
  const std::string& sql = conn.dialect().may_change_schema;
  if (sql.empty()) return true;
  Statement& q = conn.prepare(sql);
  const bool may = q.step() && q.column_int(0) != 0;
  q.reset();
  return may;
}

namespace {

// The connection's user and database (for a message).
std::vector<std::string> who_is_connected(Connection& conn) {
  Statement& q = conn.prepare(conn.dialect().may_change_schema);
  std::vector<std::string> out{"", ""};
  if (q.step()) out = {std::string(q.column_text(1)), std::string(q.column_text(2))};
  q.reset();
  return out;
}

std::atomic<bool> g_behind{false};

}  // namespace

bool Database::behind() { return g_behind; }

int Database::open(const std::string& path, const OpenOptions& options, std::unique_ptr<Backend> backend) {
  close();
  g_behind = false;
  auto s = std::make_shared<Shared>();
  s->path = path;
  s->options = options;
  s->backend = backend ? std::move(backend) : make_backend_for(path);
  s->damage_check = std::make_unique<DamageCheck>(*s->backend, path, options);
  try {
    // Validates (and creates) the database before anyone else uses it.
    std::unique_ptr<Connection> probe = s->backend->connect(path, options);
    probe.reset();
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    return e.code();
  }
  {
    std::lock_guard<std::mutex> g(g_mutex);
    g_db = s;
    s->generation = g_generation.fetch_add(1) + 1;
  }
  // Bring every defined table up to date; the number reservations' table with them.
  try {
    ThreadContext& c = thread_context();
    Connection& conn = thread_connection(c);
    std::map<std::string, File*> tables;  // each table with the first file defined on it
    for (File* f : all_files()) tables.emplace(f->table(), f);
    // A database already as defined opens on a read of its recorded definitions, without
    // the write lock: stations opening together do not queue behind each other's checks.
    if (tables_current(conn, *s, tables)) {
      set_error(0);
      return 0;
    }
    // Only the owner of the tables changes them: a station's role is told so, and nothing
    // is tried.
    if (!may_change_tables(conn)) {
      const std::vector<std::string> who = who_is_connected(conn);
      g_behind = true;
      throw DbError(AccessDenied, 0,
                    "the company's tables in the database " + who[1] + " are older than this program (or one is "
                    "missing), and the user " + who[0] + " may not change them: the owner of the company's tables "
                    "must bring them up to date first");
    }
    create_reservation_table(conn);
    // One transaction for the whole check (a new company's tables are made in one commit);
    // each table in a savepoint of its own, so that a table that cannot be brought up to
    // date leaves no half-made change behind.
    conn.begin(s->options.busy_timeout_ms);
    try {
      for (const auto& [t, f] : tables) {
        conn.exec("SAVEPOINT klv_schema_check");
        try {
          ensure_schema(c, *f);
          conn.exec("RELEASE klv_schema_check");
        } catch (const DbError&) {
          conn.exec("ROLLBACK TO klv_schema_check");
          conn.exec("RELEASE klv_schema_check");
          // A table that does not match its definition is reported by every operation
          // on it (and listed by schema_problems()); the others are usable.
          std::lock_guard<std::mutex> g(s->schema_mutex);
          if (!s->damaged.count(t)) throw;
        }
      }
      make_backup_functions(conn);
      conn.commit();
    } catch (...) {
      try {
        conn.rollback();
      } catch (...) {
      }
      throw;
    }
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    close();
    return e.code();
  } catch (const std::exception& e) {  // a faulty file definition
    set_error(DriverError, nullptr, 0, e.what());
    close();
    return DriverError;
  }
  set_error(0);
  return 0;
}

void Database::close() {
  // The check behind the work is stopped first, outside the lock: its teller may be
  // running.
  if (const std::shared_ptr<Shared> db = open_database()) db->damage_check->stop();
  std::lock_guard<std::mutex> g(g_mutex);
  if (!g_db) return;
  // Statistics for the tables this station used, kept short by the analysis limit.
  if (t_ctx.conn && !t_ctx.conn->in_transaction() && !t_ctx.conn->dialect().optimize.empty()) {
    try {
      t_ctx.conn->exec(t_ctx.conn->dialect().optimize);
    } catch (...) {
    }
  }
  g_db.reset();
  g_generation.fetch_add(1);
  t_ctx.reset();
}

int Database::analyze() {
  try {
    LongStatements longer(kLongStatementSeconds);  // every table read
    ThreadContext& c = thread_context();
    Connection& conn = thread_connection(c);
    conn.exec(conn.dialect().analyze);
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    return e.code();
  }
  set_error(0);
  return 0;
}

bool Database::is_open() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_db != nullptr;
}

std::string Database::path() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_db ? g_db->path : std::string();
}

bool Database::is_own_file(const std::string& path) {
  const std::string open = Database::path();
  if (open.empty() || is_server_path(open)) return false;
  struct stat given {};
  if (::stat(path.c_str(), &given) != 0) return false;
  for (const char* tail : {"", "-wal", "-shm", "-journal"}) {
    struct stat own {};
    if (::stat((open + tail).c_str(), &own) == 0 && own.st_dev == given.st_dev && own.st_ino == given.st_ino)
      return true;
  }
  return false;
}

std::vector<SchemaProblem> Database::schema_problems() {
  std::shared_ptr<Shared> db;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    db = g_db;
  }
  std::vector<SchemaProblem> out;
  if (!db) return out;
  std::lock_guard<std::mutex> g(db->schema_mutex);
  for (const auto& [table, p] : db->damaged) out.push_back(p);
  return out;
}

bool Database::is_company_file(const std::string& path, Backend* backend) {
  if (backend) return backend->is_company_file(path);
  return make_backend_for(path)->is_company_file(path);
}

int Database::wait_for_write_lock(int seconds) {
  try {
    Connection& conn = thread_connection(thread_context());
    if (!conn.in_transaction()) {
      conn.begin(std::clamp(seconds, 0, 3600) * 1000);
      conn.rollback();
    }
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    return e.code();
  }
  set_error(0);
  return 0;
}

int Database::quick_check() {
  try {
    const std::string finding = thread_connection(thread_context()).damage();
    if (!finding.empty()) throw DbError(DriverError, 11 /* the engine's code of a damaged file */, "database disk image is malformed: " + finding);
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    return e.code();
  }
  set_error(0);
  return 0;
}

void Database::start_damage_check() {
  if (const std::shared_ptr<Shared> db = open_database()) db->damage_check->start();
}

Database::DamageFinding Database::damage_finding(bool wait) {
  const std::shared_ptr<Shared> db = open_database();
  if (!db) return {};
  int driver_code = 0;
  DamageFinding f = db->damage_check->finding(wait, &driver_code);
  if (f.finished) {
    if (f.code == 0) set_error(0);
    else set_error(f.code, nullptr, driver_code, f.text);
  }
  return f;
}

bool Database::damage_finding_within(std::chrono::milliseconds within) {
  const std::shared_ptr<Shared> db = open_database();
  return !db || db->damage_check->answers_within(within);
}

void Database::check_damage_again() {
  if (const std::shared_ptr<Shared> db = open_database()) db->damage_check->again();
}

void Database::when_damaged(std::function<void(const std::string& finding)> tell) {
  if (const std::shared_ptr<Shared> db = open_database()) db->damage_check->when_damaged(std::move(tell));
}

void pause_damage_checks(bool paused) {
  {
    std::lock_guard<std::mutex> g(g_pause_mutex);
    g_checks_paused = paused;
  }
  g_pause_cv.notify_all();
}

Connection& connection() { return thread_connection(thread_context()); }

void release_thread() {
  t_ctx.reset();
}

std::vector<File*> all_files() {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.mutex);
  std::vector<File*> out;
  for (File* f : r.files)
    if (f) out.push_back(f);
  return out;
}

}  // namespace klv::db
