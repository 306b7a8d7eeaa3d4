// The SQLite backend: one database file per company, WAL journal, a busy timeout so
// that writers of other connections wait, statements prepared once per connection.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/backend.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/server_wait.hpp"
#include "platform/db/write_queue.hpp"

namespace klv::db {

std::string Dialect::identifier(std::string_view name) const {
  if (max_identifier == 0 || name.size() <= max_identifier) return std::string(name);
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char tail[18];
  std::snprintf(tail, sizeof tail, "_%08llx", static_cast<unsigned long long>(h & 0xffffffffull));
  std::size_t keep = max_identifier - 9;
  // Never cut a UTF-8 sequence.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return std::string(name.substr(0, keep)) + tail;
}

std::string Dialect::quote(std::string_view name) const {
  std::string r = "\"";
  for (char c : identifier(name)) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

namespace {

// Marks a company database (PRAGMA application_id).
constexpr int kApplicationId = 0x4B4C5644;

int map_code(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return FileLocked;
    case SQLITE_CONSTRAINT:
      if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) return DuplicateKey;
      return DriverError;
    case SQLITE_NOTADB: return InvalidFile;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return AccessDenied;
    default: return DriverError;
  }
}

// Resets the reading statements of the connection that are still open, but `except`: each
// holds the connection's read snapshot, and a write of a connection that holds one is
// refused at once (SQLITE_BUSY, or SQLITE_BUSY_SNAPSHOT when another station committed
// since the snapshot was taken) without the busy wait. The layer reads in pages and
// resets every statement after its page, so one found open here was left so by a failed
// read; the write then starts afresh and waits for the lock as any other. Answers whether
// one was reset. Outside an explicit transaction only: a transaction's own snapshot is
// never given up.
bool release_open_reads(sqlite3* db, sqlite3_stmt* except) {
  if (!sqlite3_get_autocommit(db)) return false;
  bool any = false;
  for (sqlite3_stmt* p = sqlite3_next_stmt(db, nullptr); p; p = sqlite3_next_stmt(db, p))
    if (p != except && sqlite3_stmt_busy(p) && sqlite3_stmt_readonly(p)) {
      sqlite3_reset(p);
      any = true;
    }
  return any;
}

using Clock = std::chrono::steady_clock;

// The milliseconds left until `deadline` (0 once it has passed).
int left_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// What a write waiting for the company file's write lock waits for, in the posting's words
// for the same wait: the file cannot name the other station nor the table it writes.
constexpr const char* kFileWaitWords = "Waiting for another station that is writing to the company's files.";

// A write's wait for the company file's write lock, `timeout_ms` in all: its turn in the
// queue of writers (write_queue.hpp), then `attempt` (which asks the engine for the lock,
// answering the engine's code) with the engine's busy wait set to what is left. The
// time-out keeps its meaning, the whole wait of a write for another station's lock, and a
// write still refused at its end is refused as before. A wait that lasts past
// kServerWaitTellSeconds (a quarter of a second within a TellWaitsAtOnce), where the thread has a window for it (server_wait_told()), is
// told there until the lock is had or the time is up; the queue and the engine are then
// asked in short turns between the window's looks. The quick way (the lock had at once)
// reads the clock twice, as a write always has.
template <class Attempt>
int await_write_lock(sqlite3* db, WriteQueue& queue, int timeout_ms, Attempt attempt) {
  const Clock::time_point now = Clock::now();
  const Clock::time_point deadline = now + std::chrono::milliseconds(std::max(timeout_ms, 0));
  const Clock::time_point quiet = std::min(deadline, now + std::chrono::milliseconds(server_wait_quiet_ms()));
  bool turn = queue.enter(quiet);
  // The engine is asked once the turn has come, or at the end of the wait without it (a
  // writer before that hangs is passed over); the engine's own wait ends at `until`.
  const auto ask = [&](Clock::time_point until) {
    if (!turn && until < deadline) return SQLITE_BUSY;
    sqlite3_busy_timeout(db, turn ? left_ms(until) : 0);
    return attempt();
  };
  int rc = ask(quiet);
  if ((rc & 0xff) != SQLITE_BUSY || quiet == deadline || !server_wait_told()) {
    if ((rc & 0xff) != SQLITE_BUSY || quiet == deadline) return rc;
    // Nobody to tell: the rest of the wait in one.
    if (!turn) turn = queue.await_turn(deadline);
    return ask(deadline);
  }
  tell_server_wait(kFileWaitWords, [&](int ms) {
    const Clock::time_point until = std::min(deadline, Clock::now() + std::chrono::milliseconds(ms));
    if (!turn) turn = queue.await_turn(until);
    rc = ask(until);
    return (rc & 0xff) != SQLITE_BUSY || until >= deadline;
  });
  return rc;
}

[[noreturn]] void fail(sqlite3* db, int rc) {
  int ext = db ? sqlite3_extended_errcode(db) : rc;
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw DbError(map_code(ext), ext, msg);
}

class SqliteStatement final : public Statement {
public:
  SqliteStatement(sqlite3* db, const std::string& sql, WriteQueue& queue, const int& busy_ms)
      : db_(db), queue_(queue), busy_ms_(busy_ms) {
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st_, nullptr);
    if (rc != SQLITE_OK) fail(db, rc);
  }
  ~SqliteStatement() override {
    sqlite3_finalize(st_);
    end_turn();
  }
  void bind_null(int i) override { check(sqlite3_bind_null(st_, i)); }
  void bind_int(int i, std::int64_t v) override { check(sqlite3_bind_int64(st_, i, v)); }
  void bind_real(int i, double v) override { check(sqlite3_bind_double(st_, i, v)); }
  void bind_text(int i, std::string_view s) override {
    check(sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
  }
  void bind_text_in_place(int i, std::string_view s) override {
    check(sqlite3_bind_text(st_, i, s.data() ? s.data() : "", static_cast<int>(s.size()), SQLITE_STATIC));
  }
  bool step() override {
    int rc;
    if (!queue_.held() && !sqlite3_stmt_busy(st_) && !sqlite3_stmt_readonly(st_) && sqlite3_get_autocommit(db_)) {
      // A write outside a transaction takes the write lock for itself: it waits for its
      // turn among the company's writers first, and holds it until it is done. Refused by
      // the engine, it has written nothing and is asked again from its start.
      turn_ = true;
      bool again = false;
      rc = await_write_lock(db_, queue_, busy_ms_, [&] {
        if (again) sqlite3_reset(st_);
        again = true;
        return step_once();
      });
    } else {
      rc = step_once();
    }
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
      end_turn();
      return false;
    }
    int ext = sqlite3_extended_errcode(db_);
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_reset(st_);
    end_turn();
    throw DbError(map_code(ext), ext, msg);
  }
  void reset() override {
    sqlite3_reset(st_);
    end_turn();
  }
  ColumnType column_type(int c) override {
    switch (sqlite3_column_type(st_, c)) {
      case SQLITE_INTEGER: return ColumnType::Integer;
      case SQLITE_FLOAT: return ColumnType::Real;
      case SQLITE_TEXT: return ColumnType::Text;
      case SQLITE_BLOB: return ColumnType::Blob;
      default: return ColumnType::Null;
    }
  }
  std::int64_t column_int(int c) override { return sqlite3_column_int64(st_, c); }
  double column_real(int c) override { return sqlite3_column_double(st_, c); }
  std::string_view column_text(int c) override {
    sqlite3_value* m = sqlite3_column_value(st_, c);
    const unsigned char* p = sqlite3_value_text(m);
    int n = sqlite3_value_bytes(m);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
  }
  ColumnType column_typed_int(int c, std::int64_t& v) override {
    sqlite3_value* m = sqlite3_column_value(st_, c);
    switch (sqlite3_value_type(m)) {
      case SQLITE_INTEGER: v = sqlite3_value_int64(m); return ColumnType::Integer;
      case SQLITE_FLOAT: return ColumnType::Real;
      case SQLITE_TEXT: return ColumnType::Text;
      case SQLITE_BLOB: return ColumnType::Blob;
      default: return ColumnType::Null;
    }
  }
  int column_count() override { return sqlite3_column_count(st_); }

private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, rc);
  }
  int step_once() {
    int rc = sqlite3_step(st_);
    if ((rc & 0xff) == SQLITE_BUSY && !sqlite3_stmt_readonly(st_)) {
      // A write refused for a snapshot left open by a read: once more without it.
      sqlite3_reset(st_);
      if (release_open_reads(db_, st_)) rc = sqlite3_step(st_);
    }
    return rc;
  }
  // The write outside a transaction is over: its turn goes to the next writer.
  void end_turn() {
    if (!turn_) return;
    turn_ = false;
    queue_.leave();
    sqlite3_busy_timeout(db_, busy_ms_);
  }
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  WriteQueue& queue_;
  const int& busy_ms_;
  bool turn_ = false;  // this statement's write holds the connection's turn
};

class SqliteConnection final : public Connection {
public:
  // No RETURNING on inserts: the engine gathers the rows a RETURNING answers in a
  // temporary table, written to a file of its own (several times the insert's cost); the
  // position is the connection's last row id, a number given is read back by position.
  SqliteConnection(sqlite3* db, int busy_ms) : db_(db), busy_ms_(busy_ms), queue_(database_file(db)) {}
  ~SqliteConnection() override {
    cache_.clear();
    sqlite3_close_v2(db_);
  }
  const Dialect& dialect() const override { return dialect_; }
  Statement& prepare(const std::string& sql) override {
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
      it->second->reset();
      return *it->second;
    }
    auto st = std::make_unique<SqliteStatement>(db_, sql, queue_, busy_ms_);
    Statement& r = *st;
    cache_.emplace(sql, std::move(st));
    return r;
  }
  void exec(const std::string& sql) override {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    // A transaction ended (committed or rolled back): its turn goes to the next writer.
    if (queue_.held() && sqlite3_get_autocommit(db_)) queue_.leave();
    if (rc != SQLITE_OK) fail(db_, rc);
  }
  void begin(int timeout_ms) override {
    if (held_ && !sqlite3_get_autocommit(db_)) {
      // A part of the held transaction: the write lock is had already.
      exec("SAVEPOINT klv_held");
      part_open_ = true;
      exec("SAVEPOINT klv_begin");
      return;
    }
    if (held_) lost_ = true;  // the engine ended the held transaction (a failed write undid it all)
    held_ = false;
    begin_engine(timeout_ms);
    exec("SAVEPOINT klv_begin");
  }
  void rollback_to_begin() override { exec("ROLLBACK TO klv_begin"); }
  void commit() override {
    if (held_) {
      // Kept within the held transaction; written when the hold ends. A held transaction the
      // engine ended meanwhile has no such part: the release fails, and so does the commit.
      part_open_ = false;
      exec("RELEASE klv_held");
      return;
    }
    exec("COMMIT");
  }
  void rollback() override {
    if (held_ && !sqlite3_get_autocommit(db_)) {
      if (part_open_) {
        part_open_ = false;
        exec("ROLLBACK TO klv_held");
        exec("RELEASE klv_held");
      }
      return;
    }
    if (held_) lost_ = true;  // as in begin()
    held_ = part_open_ = false;
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    if (sqlite3_get_autocommit(db_)) queue_.leave();
  }
  bool in_transaction() const override { return held_ ? part_open_ : sqlite3_get_autocommit(db_) == 0; }
  bool hold_commits(bool on) override {
    if (on) {
      if (held_ || !sqlite3_get_autocommit(db_)) return false;
      begin_engine(busy_ms_);
      held_ = true;
      part_open_ = false;
      return true;
    }
    if (!held_ && !lost_) return false;
    if (held_ && part_open_) rollback();
    const bool whole = held_ && !sqlite3_get_autocommit(db_);
    held_ = part_open_ = lost_ = false;
    if (whole) exec("COMMIT");
    if (sqlite3_get_autocommit(db_) && queue_.held()) queue_.leave();
    // What the engine undid whole is not written: the hold's end says so.
    if (!whole) throw DbError(NoTransaction, 0, "the writes held since the hold began were undone by the database engine");
    return true;
  }
  void begin_engine(int timeout_ms) {
    // The transaction's turn among the company's writers first, held until it ends; then
    // the engine's lock, which the writer before is handing on.
    const int rc = await_write_lock(db_, queue_, timeout_ms, [&] {
      int r = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      // Refused for a snapshot a read left open: once more without it.
      if ((r & 0xff) == SQLITE_BUSY && release_open_reads(db_, nullptr))
        r = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      return r;
    });
    sqlite3_busy_timeout(db_, busy_ms_);
    if (rc != SQLITE_OK) {
      queue_.leave();
      fail(db_, rc);
    }
  }
  std::int64_t changes() override { return sqlite3_changes64(db_); }
  std::int64_t last_insert_id() override { return sqlite3_last_insert_rowid(db_); }
  std::vector<std::string> table_columns(const std::string& table) override {
    std::vector<std::string> cols;
    Statement& st = prepare("SELECT name FROM pragma_table_info(?)");
    st.bind_text(1, table);
    while (st.step()) cols.emplace_back(st.column_text(0));
    st.reset();
    return cols;
  }
  bool index_exists(const std::string& index) override {
    Statement& st = prepare("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?");
    st.bind_text(1, index);
    bool r = st.step();
    st.reset();
    return r;
  }
  std::vector<ColumnInfo> column_info(const std::string& table) override {
    std::vector<ColumnInfo> cols;
    Statement& st = prepare("SELECT name, type, pk FROM pragma_table_info(?)");
    st.bind_text(1, table);
    while (st.step()) cols.push_back({std::string(st.column_text(0)), std::string(st.column_text(1)), st.column_int(2) != 0});
    st.reset();
    return cols;
  }
  bool index_matches(const std::string& index, const std::string& create_sql) override {
    // The engine keeps the statement without its IF NOT EXISTS.
    std::string want = create_sql;
    constexpr std::string_view kIfNotExists = "IF NOT EXISTS ";
    if (auto at = want.find(kIfNotExists); at != std::string::npos) want.erase(at, kIfNotExists.size());
    Statement& st = prepare("SELECT sql FROM sqlite_master WHERE type='index' AND name=?");
    st.bind_text(1, index);
    bool r = st.step() && st.column_text(0) == want;
    st.reset();
    return r;
  }
  bool indexes_agree(const std::string& table) override {
    // The check of one table's b-trees: rows missing from an index, index entries
    // without their row, unique indexes with duplicates. The first row is "ok" when all
    // is well. Every other finding names an index; one that does not is damage of the
    // table's own pages, which no rebuild of keys repairs. The table's name is an
    // identifier: it cannot be a parameter.
    Statement& st = prepare("PRAGMA integrity_check(" + dialect_.quote(table) + ")");
    bool ok = false, first = true;
    std::string damage;
    while (st.step()) {
      std::string line(st.column_text(0));
      if (first && line == "ok") ok = true;
      else if (damage.empty() && line.find(" index ") == std::string::npos) damage = line;
      first = false;
    }
    st.reset();
    if (!damage.empty()) throw DbError(DriverError, SQLITE_CORRUPT, "database disk image is malformed: " + damage);
    return ok;
  }
  void rebuild_indexes(const std::string& table) override { exec("REINDEX " + dialect_.quote(table)); }
  std::string damage() override {
    Statement& st = prepare("PRAGMA quick_check(1)");
    std::string finding = st.step() ? std::string(st.column_text(0)) : std::string("no answer");
    st.reset();
    return finding == "ok" ? std::string() : finding;
  }
  void interrupt() override { sqlite3_interrupt(db_); }
  std::int64_t data_version() override {
    Statement& st = prepare("PRAGMA data_version");
    const std::int64_t v = st.step() ? st.column_int(0) : 0;
    st.reset();
    return v;
  }
  void set_busy_timeout(int ms) override {
    busy_ms_ = ms;
    sqlite3_busy_timeout(db_, ms);
  }

private:
  static std::string database_file(sqlite3* db) {
    const char* f = sqlite3_db_filename(db, "main");
    return f ? f : "";
  }
  sqlite3* db_;
  int busy_ms_;
  WriteQueue queue_;
  bool held_ = false;       // commits held: one transaction of the engine stays open
  bool part_open_ = false;  // a transaction begun within it, not yet committed or undone
  bool lost_ = false;       // the engine ended the held transaction before the hold's end
  Dialect dialect_;
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> cache_;
};

std::int64_t query_int(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) fail(db, rc);
  rc = sqlite3_step(st);
  std::int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db, rc);
  return v;
}

class SqliteBackend final : public Backend {
public:
  std::unique_ptr<Connection> connect(const std::string& path, const OpenOptions& options) override {
    struct stat sb {};
    bool exists = ::stat(path.c_str(), &sb) == 0;
    if (!exists && !options.create) throw DbError(FileNotFound, SQLITE_CANTOPEN, "no database at " + path);
    if (exists && !S_ISREG(sb.st_mode)) throw DbError(InvalidFile, 0, path + " is not a file");
    if (!exists) {
      // Made here with its mode, whatever the umask: the engine gives its journal files
      // the database file's mode. An empty file is a new database to the engine.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(options.file_mode & 0777));
      if (fd < 0 && errno != EEXIST) throw DbError(FileNotFound, SQLITE_CANTOPEN, "cannot create " + path + ": " + std::strerror(errno));
      if (fd >= 0) {
        bool ok = ::fchmod(fd, static_cast<mode_t>(options.file_mode & 0777)) == 0;
        ::close(fd);
        if (!ok) throw DbError(AccessDenied, SQLITE_CANTOPEN, "cannot set the mode of " + path);
      }
    }
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (options.create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      int ext = db ? sqlite3_extended_errcode(db) : rc;
      sqlite3_close_v2(db);
      throw DbError(exists ? AccessDenied : FileNotFound, ext, msg);
    }
    sqlite3_extended_result_codes(db, 1);
    // A double-quoted name that is no column must be an error, never the text of the name.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, options.busy_timeout_ms);
    try {
      // Nothing is written before the file is known to be ours (or empty).
      std::int64_t app = query_int(db, "PRAGMA application_id");
      if (app != kApplicationId) {
        std::int64_t objects = query_int(db, "SELECT count(*) FROM sqlite_master");
        if (app != 0 || objects != 0) throw DbError(InvalidFile, 0, path + " is not a company database");
        char sql[64];
        std::snprintf(sql, sizeof sql, "PRAGMA application_id=%d", kApplicationId);
        if ((rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) fail(db, rc);
      }
      if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK) fail(db, rc);
      if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK) fail(db, rc);
    } catch (...) {
      sqlite3_close_v2(db);
      throw;
    }
    return std::make_unique<SqliteConnection>(db, options.busy_timeout_ms);
  }

  std::unique_ptr<Connection> connect_for_check(const std::string& path, const OpenOptions& options) override {
    // Read-only: it takes no write lock and leaves the engine's journal files as they are.
    // The file is in WAL mode (its connections set it), so its long read holds up no writer.
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      int ext = db ? sqlite3_extended_errcode(db) : rc;
      sqlite3_close_v2(db);
      throw DbError(DriverError, ext, msg);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busy_timeout_ms);
    return std::make_unique<SqliteConnection>(db, options.busy_timeout_ms);
  }

  bool is_company_file(const std::string& path) override {
    // The header: the format text, and the application id at offset 68 (big-endian). Read
    // through the engine's own file layer, never a stream of ours: the engine's locks on
    // the file belong to the process, and closing any other descriptor of the file lets
    // them all go for every connection this process has open on it (another station
    // closing then finds the file unused and removes the log this one still writes into).
    // The engine's layer keeps the descriptor open while a lock of the process is held.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return false;
    std::string full(static_cast<std::size_t>(vfs->mxPathname) + 1, '\0');
    if (vfs->xFullPathname(vfs, path.c_str(), vfs->mxPathname + 1, full.data()) != SQLITE_OK) return false;
    struct stat sb {};
    if (::stat(full.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
    std::vector<std::max_align_t> room(static_cast<std::size_t>(vfs->szOsFile) / sizeof(std::max_align_t) + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(room.data());
    int flags = 0;
    if (vfs->xOpen(vfs, full.c_str(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) != SQLITE_OK) {
      if (file->pMethods) file->pMethods->xClose(file);
      return false;
    }
    unsigned char h[72];
    const int rc = file->pMethods->xRead(file, h, sizeof h, 0);
    file->pMethods->xClose(file);
    if (rc != SQLITE_OK) return false;  // a short read too: no header
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return false;
    const std::uint32_t id = std::uint32_t{h[68]} << 24 | std::uint32_t{h[69]} << 16 | std::uint32_t{h[70]} << 8 | h[71];
    return id == static_cast<std::uint32_t>(kApplicationId);
  }
};

}  // namespace

std::unique_ptr<Backend> make_sqlite_backend() {
  // The engine counts every allocation it makes under a lock of the whole process, for
  // statistics nothing here reads: a statement run takes and gives back memory hundreds of
  // times (a text column's copy, each cursor). Switched off before the engine is first
  // used; once it is in use (a program that opened a database of its own first) it is
  // left as it is.
  static std::once_flag once;
  std::call_once(once, [] { (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  return std::make_unique<SqliteBackend>();
}

}  // namespace klv::db
