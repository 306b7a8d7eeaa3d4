// The database server backend (PostgreSQL through libpq): one database per company,
// made on first use with byte-order texts (collation "C", UTF-8), statements prepared
// once per connection with typed, bound parameters sent in binary.
//
// What the file layer expects of SQLite and the server does otherwise:
// - A failed statement inside a transaction aborts the whole transaction on the server.
//   Writes and schema changes inside a transaction therefore run in a savepoint of their
//   own (sent with the statement in one round trip), so that a duplicate key or a lock
//   time-out fails that statement only, as on SQLite.
// - There is no database-wide write lock: a transaction takes row locks as it writes, and
//   a write that waits for another station's row longer than the lock time-out fails
//   with 32. The busy time-out is the session's lock_timeout; a transaction's time-out
//   (logout's seconds) is its own (SET LOCAL).
// - NoCase compares through the collation "klv_nocase" (ICU, case ignored), made with
//   the database; the positions of the rows come from an identity column.
//
// Reading the connection URI, connecting and the server's refusals are in pg_connect.cpp.
#include <arpa/inet.h>
#include <libpq-fe.h>

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <future>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/backend.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/pg_connect.hpp"
#include "platform/db/pg_copy.hpp"
#include "platform/db/server_wait.hpp"

namespace klv::db {

using namespace internal;

namespace {

// The round trips to servers so far (server_round_trips()): each statement sent and
// waited for, a pipeline of a statement with its savepoint counted once.
std::atomic<std::uint64_t> g_round_trips{0};

void note_round_trip() { g_round_trips.fetch_add(1, std::memory_order_relaxed); }

template <class... A>
PGresult* pq_exec_params(A... a) {
  note_round_trip();
  return PQexecParams(a...);
}

// How much longer than its statement time limit this side waits for the server's answer
// before it gives the connection up: the server cancels a statement that runs past the
// limit itself, and its answer saying so arrives well within this margin. Only a server
// that cannot answer at all (its processes stopped, its machine hung while the network
// still acknowledges) outlasts it.
constexpr int kAnswerMarginMs = 3000;

// What a look at a silent server on a second connection found.
enum class ServerLook {
  Working,   // it answers, and is still running the connection's statement
  Locked,    // it answers, and the statement waits for a lock another connection holds
  Finished,  // it answers, and no longer runs the statement: its answer is on its way
  Silent,    // it does not answer there either (or no longer runs the statement)
  Answered,  // the connection's own answer came meanwhile
};

// Looks at the server of `c` on a connection of its own (made with `c`'s parameters) within
// `limit`: whether the server lets it in and still runs `c`'s statement. A refusal the
// server words itself (too many connections, say) counts as working: it answers. `table`
// (when given) is set to the table whose row (or whole table) the statement waits for, as
// the server's locks name it ("" when they name none: a key another transaction is adding).
ServerLook look_at_server(PGconn* c, std::chrono::milliseconds limit, std::string* table = nullptr) {
  std::vector<std::string> keys, values;
  if (PQconninfoOption* opts = PQconninfo(c)) {
    for (PQconninfoOption* o = opts; o->keyword; ++o)
      if (o->val && *o->val) {
        keys.emplace_back(o->keyword);
        values.emplace_back(o->val);
      }
    PQconninfoFree(opts);
  }
  std::vector<const char*> k, v;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    k.push_back(keys[i].c_str());
    v.push_back(values[i].c_str());
  }
  k.push_back(nullptr);
  v.push_back(nullptr);
  PGconn* side = PQconnectStartParams(k.data(), v.data(), 0);
  if (!side) return ServerLook::Silent;
  PQsetNoticeProcessor(side, [](void*, const char*) {}, nullptr);
  struct Closer {
    PGconn* s;
    ~Closer() { PQfinish(s); }
  } closer{side};
  const auto give_up = std::chrono::steady_clock::now() + limit;
  const std::string pid = std::to_string(PQbackendPID(c));
  bool connected = false, sent = false;
  for (PostgresPollingStatusType state = PGRES_POLLING_WRITING;;) {
    if (!connected) {
      if (PQstatus(side) == CONNECTION_BAD || state == PGRES_POLLING_FAILED) {
        const std::string why = PQerrorMessage(side);
        return why.find("FATAL") != std::string::npos ? ServerLook::Working : ServerLook::Silent;
      }
      if (state == PGRES_POLLING_OK) connected = true;
    }
    if (connected && !sent) {
      const char* p[1] = {pid.c_str()};
      // The table: a row's lock the statement holds or waits for while it waits for the
      // row's writer, else a table's lock it waits for.
      if (PQsendQueryParams(side,
                            "SELECT a.state, coalesce(a.wait_event_type, ''), coalesce((SELECT c.relname FROM pg_locks l "
                            "JOIN pg_class c ON c.oid = l.relation WHERE l.pid = a.pid AND c.relkind IN ('r', 'p') AND "
                            "(l.locktype = 'tuple' OR (l.locktype = 'relation' AND NOT l.granted)) ORDER BY l.locktype "
                            "= 'tuple' DESC LIMIT 1), '') FROM pg_stat_activity a WHERE a.pid = $1::int",
                            1, nullptr, p, nullptr, nullptr, 0) != 1)
        return ServerLook::Silent;
      sent = true;
    }
    if (sent && !PQisBusy(side)) {
      ServerLook found = ServerLook::Silent;
      for (PGresult* r; (r = PQgetResult(side)) != nullptr; PQclear(r)) {
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) continue;
        if (std::strcmp(PQgetvalue(r, 0, 0), "active") != 0)
          found = ServerLook::Finished;
        else
          found = std::strcmp(PQgetvalue(r, 0, 1), "Lock") == 0 ? ServerLook::Locked : ServerLook::Working;
        if (table && found == ServerLook::Locked) *table = PQgetvalue(r, 0, 2);
      }
      return found;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ServerLook::Silent;
    pollfd p[2] = {{PQsocket(side), static_cast<short>(!sent && state == PGRES_POLLING_WRITING ? POLLOUT : POLLIN), 0},
                   {PQsocket(c), POLLIN, 0}};
    if (p[0].fd < 0) return ServerLook::Silent;
    const int rc = ::poll(p, 2, static_cast<int>(left.count()));
    if (rc < 0 && errno != EINTR) return ServerLook::Silent;
    if (rc <= 0) continue;
    if (p[1].revents) return ServerLook::Answered;
    if (!connected) {
      state = PQconnectPoll(side);
    } else if (PQconsumeInput(side) == 0) {
      return ServerLook::Silent;
    }
  }
}

// Asks the server to cancel what the connection is running, waiting for the request to be
// taken at most a second: a server whose processes are stopped takes it only when they
// run again (the request then finishes on its own thread, which owns what it uses).
void cancel_briefly(PGconn* c) {
  PGcancel* cancel = PQgetCancel(c);
  if (!cancel) return;
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> taken = done->get_future();
  try {
    std::thread([cancel, done] {
      char why[256];
      PQcancel(cancel, why, sizeof why);
      PQfreeCancel(cancel);
      done->set_value();
    }).detach();
  } catch (const std::system_error&) {
    PQfreeCancel(cancel);
    return;
  }
  taken.wait_for(std::chrono::seconds(1));
}

}  // namespace

std::uint64_t server_round_trips() { return g_round_trips.load(std::memory_order_relaxed); }

namespace {

// Marks a company database (the row of "_klv_company"), as PRAGMA application_id does
// for a database file.
constexpr std::int64_t kCompanyMark = 0x4B4C5644;

// Type oids of the server.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700, kBytea = 17;

int driver_code_of(const char* state) {
  // The SQLSTATE's five characters read as a number in base 36 (its text is in the message).
  if (!state) return 0;
  return static_cast<int>(std::strtol(state, nullptr, 36));
}

int map_state(std::string_view s) {
  if (s == "23505") return DuplicateKey;
  if (s == "55P03" || s == "40P01" || s == "40001" || s == "57014" || s == "55006") return FileLocked;
  if (s == "42501" || s.substr(0, 2) == "28") return AccessDenied;
  if (s == "3D000") return FileNotFound;
  return DriverError;
}

[[noreturn]] void fail_lost(PGconn* c) {
  throw DbError(DriverError, lost_connection_code, "The connection to the database server " + server_words(c) + " was lost.");
}

// `statement_ms`: the connection's statement time limit, so that a statement it cancelled
// is told as the server not answering in time (not as a lock: nothing else held it up).
[[noreturn]] void fail_result(PGconn* c, const PGresult* r, int statement_ms = 0) {
  if (PQstatus(c) == CONNECTION_BAD) fail_lost(c);
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string msg = trim_message(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
  if (msg.empty()) msg = trim_message(PQerrorMessage(c));
  if (!state) throw DbError(DriverError, 0, msg.empty() ? "the server connection failed" : msg);
  if (statement_ms > 0 && std::strcmp(state, "57014") == 0 && msg.find("statement timeout") != std::string::npos) {
    const int seconds = (statement_ms + 999) / 1000;
    throw DbError(DriverError, driver_code_of(state),
                  "The database server " + server_words(c) + " did not answer within " + std::to_string(seconds) +
                      (seconds == 1 ? " second" : " seconds") +
                      ": a statement ran past its time limit and was cancelled.");
  }
  // The lock states in words of the station's (the server's own text is for its log).
  const std::string server = "The database server " + server_words(c);
  if (std::strcmp(state, "55P03") == 0)
    msg = server + " kept this station waiting too long for data that another station or connection holds locked.";
  else if (std::strcmp(state, "40P01") == 0)
    msg = server + " found this station and another each waiting for data the other holds, and stopped this station's "
                   "statement.";
  else if (std::strcmp(state, "40001") == 0)
    msg = server + " stopped this station's statement: another station changed the same data at the same moment.";
  else if (std::strcmp(state, "57014") == 0)
    msg = server + " cancelled this station's statement.";
  else if (std::strcmp(state, "55006") == 0)
    msg = server + " could not let this station use data that another connection is using.";
  throw DbError(map_state(state), driver_code_of(state), msg);
}

bool lock_timed_out(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return state && std::strcmp(state, "55P03") == 0;
}

struct ResultPtr {
  PGresult* r = nullptr;
  ResultPtr() = default;
  explicit ResultPtr(PGresult* p) : r(p) {}
  ResultPtr(const ResultPtr&) = delete;
  ResultPtr& operator=(const ResultPtr&) = delete;
  ResultPtr(ResultPtr&& o) noexcept : r(o.r) { o.r = nullptr; }
  ResultPtr& operator=(ResultPtr&& o) noexcept {
    if (this != &o) {
      if (r) PQclear(r);
      r = o.r;
      o.r = nullptr;
    }
    return *this;
  }
  ~ResultPtr() {
    if (r) PQclear(r);
  }
};

bool ok(const PGresult* r) {
  if (!r) return false;
  auto s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// The file layer's "?n" parameters as the server's "$n" (outside quoted texts and names).
std::string server_sql(const std::string& sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  char quote = 0;
  int bare = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char ch = sql[i];
    if (quote) {
      out += ch;
      if (ch == quote) quote = 0;
      continue;
    }
    if (ch == '\'' || ch == '"') {
      quote = ch;
      out += ch;
      continue;
    }
    if (ch == '?') {
      out += '$';
      if (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') continue;
      out += std::to_string(++bare);
      continue;
    }
    out += ch;
  }
  return out;
}

bool starts_with_word(std::string_view sql, std::string_view word) {
  std::size_t i = 0;
  while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\n' || sql[i] == '(')) ++i;
  if (sql.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k]) return false;
  return true;
}

bool is_write(std::string_view sql) {
  // A statement led by WITH writes when it inserts, updates or deletes (an add that drops
  // its number reservations in the same statement).
  if (starts_with_word(sql, "WITH"))
    return sql.find("INSERT INTO ") != std::string_view::npos || sql.find("DELETE FROM ") != std::string_view::npos ||
           sql.find("UPDATE ") != std::string_view::npos;
  return starts_with_word(sql, "INSERT") || starts_with_word(sql, "UPDATE") || starts_with_word(sql, "DELETE") ||
         starts_with_word(sql, "CREATE") || starts_with_word(sql, "DROP") || starts_with_word(sql, "ALTER") ||
         starts_with_word(sql, "REINDEX");
}

Dialect server_dialect() {
  Dialect d;
  d.max_identifier = 63;
  d.integer_type = "BIGINT";
  d.real_type = "DOUBLE PRECISION";
  d.text_type = "TEXT COLLATE \"C\"";
  d.position_column = "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
  d.fitted_first_page = false;
  d.long_read_setup.clear();  // no connection of its own for one read: the server reads by pages
  d.nocase = " COLLATE \"klv_nocase\"";
  d.fold_close = ") COLLATE \"C\")";  // upper() of the "C" collation changes a-z alone
  d.backup_into.clear();
  d.attach_as.clear();
  d.detach.clear();
  d.snapshot_begin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
  d.backup_begin = "BEGIN ISOLATION LEVEL REPEATABLE READ";
  d.list_schemas = "SELECT nspname FROM pg_namespace";
  d.schema_tables =
      "SELECT relname FROM pg_class WHERE relkind IN ('r', 'p') AND relnamespace = "
      "(SELECT oid FROM pg_namespace WHERE nspname = CAST(?1 AS TEXT)) ORDER BY relname";
  d.schema_columns =
      "SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = "
      "c.relnamespace WHERE n.nspname = CAST(?1 AS TEXT) AND c.relname = CAST(?2 AS TEXT) AND a.attnum > 0 AND NOT "
      "a.attisdropped ORDER BY a.attnum";
  d.current_schema = "SELECT current_schema()";
  d.may_change_schema =
      "SELECT CASE WHEN has_schema_privilege(current_schema(), 'CREATE') THEN 1 ELSE 0 END, CAST(current_user AS TEXT), "
      "CAST(current_database() AS TEXT)";
  d.list_tables =
      "SELECT relname FROM pg_class WHERE relkind IN ('r', 'p') AND relnamespace = "
      "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())";
  d.count_triggers =
      "SELECT count(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE c.relname = ?1 AND "
      "c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) AND t.tgname IN (?2, ?3, ?4)";
  d.trigger_functions = true;
  d.indexed_by = false;
  d.ordered_parts = true;
  d.bare_columns = false;
  d.update_listed_rows = true;  // a look-up for each row costs the server several times what a join does
  d.pairs_from_arrays = "unnest(CAST(?1 AS BIGINT[]), CAST(?2 AS BIGINT[])) AS m(\"k\", \"v\")";
  d.greatest = "GREATEST";
  d.optimize.clear();  // the server's autovacuum keeps statistics
  d.analyze = "ANALYZE";
  d.returning_position = " RETURNING \"_pos\"";
  return d;
}

class PgConnection;

class PgStatement final : public Statement {
public:
  PgStatement(PgConnection& conn, std::string sql, int id);
  void bind_null(int i) override { slot(i) = Param{0, {}, nullptr, 0, true, true}; }
  void bind_int(int i, std::int64_t v) override {
    Param& p = slot(i);
    p = Param{kInt8, std::string(8, '\0'), nullptr, 8, false, true};
    auto u = static_cast<std::uint64_t>(v);
    for (int k = 7; k >= 0; --k, u >>= 8) p.owned[static_cast<std::size_t>(k)] = static_cast<char>(u & 0xff);
  }
  void bind_real(int i, double v) override {
    Param& p = slot(i);
    p = Param{kFloat8, std::string(8, '\0'), nullptr, 8, false, true};
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int k = 7; k >= 0; --k, u >>= 8) p.owned[static_cast<std::size_t>(k)] = static_cast<char>(u & 0xff);
  }
  void bind_text(int i, std::string_view s) override {
    Param& p = slot(i);
    p = Param{kText, std::string(s), nullptr, static_cast<int>(s.size()), false, true};
  }
  void bind_text_in_place(int i, std::string_view s) override {
    Param& p = slot(i);
    p = Param{kText, {}, s.data() ? s.data() : "", static_cast<int>(s.size()), false, true};
  }
  bool step() override;
  void reset() override {
    result_ = ResultPtr();
    row_ = -1;
    rows_ = 0;
    ran_ = false;
  }
  ColumnType column_type(int c) override {
    if (PQgetisnull(result_.r, row_, c)) return ColumnType::Null;
    switch (PQftype(result_.r, c)) {
      case kBool:
      case kInt2:
      case kInt4:
      case kInt8:
      case kOid: return ColumnType::Integer;
      case kFloat4:
      case kFloat8: return ColumnType::Real;
      case kNumeric: return std::strchr(PQgetvalue(result_.r, row_, c), '.') ? ColumnType::Real : ColumnType::Integer;
      case kBytea: return ColumnType::Blob;
      default: return ColumnType::Text;
    }
  }
  std::int64_t column_int(int c) override {
    const char* v = PQgetvalue(result_.r, row_, c);
    const int n = PQgetlength(result_.r, row_, c);
    if (PQftype(result_.r, c) == kBool) return v[0] == 't' ? 1 : 0;
    std::int64_t r = 0;
    auto [end, ec] = std::from_chars(v, v + n, r);
    if (ec != std::errc() || end != v + n) return static_cast<std::int64_t>(std::strtod(v, nullptr));
    return r;
  }
  double column_real(int c) override { return std::strtod(PQgetvalue(result_.r, row_, c), nullptr); }
  std::string_view column_text(int c) override {
    if (PQgetisnull(result_.r, row_, c)) return {};
    return {PQgetvalue(result_.r, row_, c), static_cast<std::size_t>(PQgetlength(result_.r, row_, c))};
  }
  int column_count() override;
  const std::string& server_text() const { return sql_; }

private:
  struct Param {
    Oid type = 0;
    std::string owned;
    const char* in_place = nullptr;  // not owned: bind_text_in_place
    int length = 0;
    bool null = true;
    bool bound = false;  // never bound: a parameter the statement does not use
  };
  Param& slot(int i) {
    if (i < 1) throw DbError(DriverError, 0, "parameter number out of range");
    if (static_cast<std::size_t>(i) > params_.size()) params_.resize(static_cast<std::size_t>(i));
    return params_[static_cast<std::size_t>(i - 1)];
  }
  void run();
  // The server's name of the statement prepared for the parameters' types as bound now.
  const std::string& prepared_name();

  PgConnection& conn_;
  std::string sql_;
  std::string base_name_;
  bool write_;
  // Prepared names by the types of their parameters (the server fixes them when it
  // prepares): a statement bound with other types is prepared again under another name.
  std::unordered_map<std::string, std::string> prepared_;
  std::vector<Param> params_;
  ResultPtr result_;
  int row_ = -1, rows_ = 0;
  bool ran_ = false;
  int columns_ = -1;
};

class PgConnection final : public Connection {
public:
  PgConnection(PGconn* c, int busy_ms, int statement_ms) : c_(c), dialect_(server_dialect()) {
    // The server's notices stay silent; its last word before it ends the session (FATAL,
    // sent while the connection sat idle) marks the connection ended, even while the
    // connection's own end has yet to be read.
    PQsetNoticeReceiver(
        c_,
        [](void* self, const PGresult* r) {
          const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
          if (severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0))
            static_cast<PgConnection*>(self)->ended_by_server_ = true;
        },
        this);
    statement_ms_ = statement_ms < 0 ? 0 : statement_ms;  // the answers to the settings below are waited for as long
    set_busy_timeout(busy_ms);
    set_statement_timeout(statement_ms);
  }
  ~PgConnection() override {
    cache_.clear();
    PQfinish(c_);
  }
  PGconn* raw() { return c_; }
  const Dialect& dialect() const override { return dialect_; }
  Statement& prepare(const std::string& sql) override {
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
      it->second->reset();
      return *it->second;
    }
    auto st = std::make_unique<PgStatement>(*this, sql, ++statements_);
    validate(st->server_text());
    Statement& r = *st;
    cache_.emplace(sql, std::move(st));
    return r;
  }
  // Has the server check the statement's text (names of tables and columns) when it is
  // prepared, as the embedded engine does; the statement proper is prepared on its first
  // run with the types of its parameters.
  void validate(const std::string& sql) {
    if (in_transaction()) {
      // A failure would end the transaction: checked in a savepoint.
      try {
        protected_run([&] { return PQsendPrepare(c_, "", sql.c_str(), 0, nullptr) == 1; });
      } catch (const DbError& e) {
        if (e.driver_code() != driver_code_of("42P18")) throw;
      }
      return;
    }
    ResultPtr r(answer_past_locks([&] { return PQsendPrepare(c_, "", sql.c_str(), 0, nullptr) == 1; }, true));
    if (ok(r.r)) return;
    const char* state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
    if (state && std::strcmp(state, "42P18") == 0) return;  // a parameter's type is settled by its binding
    fail(r.r);
  }
  // A command without parameters or results.
  void command(const char* sql) {
    ResultPtr r(answer(PQsendQuery(c_, sql) == 1));
    if (!ok(r.r)) fail(r.r);
  }
  void exec(const std::string& sql) override {
    if (in_transaction() && is_write(sql)) {
      protected_run([&] { return PQsendQueryParams(c_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1; });
      if (starts_with_word(sql, "CREATE")) note_index(sql);
      return;
    }
    ResultPtr r(answer(PQsendQuery(c_, sql.c_str()) == 1));
    if (!ok(r.r)) fail(r.r);
    if (starts_with_word(sql, "CREATE")) note_index(sql);
  }
  // Inside a transaction: the statements between a savepoint and its release, sent in one
  // round trip, each awaited within the answer limit from the answer before it.
  void exec_all(const std::vector<std::string>& sqls) override {
    if (!in_transaction() || sqls.size() < 2) {
      for (const std::string& sql : sqls) exec(sql);
      return;
    }
    if (given_up_) fail_lost();
    note_round_trip();
    if (PQenterPipelineMode(c_) != 1) fail(nullptr);
    start_waiting();
    auto send = [&](const char* sql) { return PQsendQueryParams(c_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1; };
    bool queued = send("SAVEPOINT klv_statement");
    for (const std::string& sql : sqls) queued = queued && send(sql.c_str());
    queued = queued && send("RELEASE klv_statement") && PQpipelineSync(c_) == 1;
    std::vector<ResultPtr> results(sqls.size() + 2);
    bool synced = false;
    for (std::size_t q = 0; queued && q < results.size(); ++q) {
      ResultPtr first(next_result());
      if (!first.r) break;
      for (PGresult* more; (more = next_result()) != nullptr;) PQclear(more);
      results[q] = std::move(first);
      start_waiting();
    }
    for (int guard = 0; queued && !synced && guard < 8; ++guard) {
      ResultPtr r(next_result());
      if (!r.r) continue;
      if (PQresultStatus(r.r) == PGRES_PIPELINE_SYNC) synced = true;
    }
    PQexitPipelineMode(c_);
    if (PQstatus(c_) == CONNECTION_BAD) fail_lost();
    if (!queued || !synced) {
      std::string msg = trim_message(PQerrorMessage(c_));
      throw DbError(DriverError, 0, msg.empty() ? "the server connection failed" : msg);
    }
    // The first that failed says why (those after it were not run).
    for (std::size_t q = 1; q <= sqls.size(); ++q) {
      if (ok(results[q].r)) continue;
      ResultPtr failed = std::move(results[q]);
      if (ok(results[0].r)) command("ROLLBACK TO SAVEPOINT klv_statement; RELEASE SAVEPOINT klv_statement");
      fail(failed.r ? failed.r : results[0].r);
    }
    for (const std::string& sql : sqls)
      if (starts_with_word(sql, "CREATE")) note_index(sql);
  }
  // Sends the query that `send` queues between a savepoint and its release, in one round
  // trip; a failure rolls back to the savepoint (the transaction goes on) and throws.
  template <class Send>
  ResultPtr protected_run(Send send) {
    if (given_up_) fail_lost();
    note_round_trip();
    if (PQenterPipelineMode(c_) != 1) fail(nullptr);
    start_waiting();
    bool queued = PQsendQueryParams(c_, "SAVEPOINT klv_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                  send() &&
                  PQsendQueryParams(c_, "RELEASE klv_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                  PQpipelineSync(c_) == 1;
    ResultPtr results[3];
    bool synced = false;
    for (int q = 0; queued && q < 3; ++q) {
      // Each query's result, then a null between queries.
      ResultPtr first(next_result());
      if (!first.r) break;
      for (PGresult* more; (more = next_result()) != nullptr;) PQclear(more);
      results[q] = std::move(first);
    }
    for (int guard = 0; queued && !synced && guard < 8; ++guard) {
      ResultPtr r(next_result());
      if (!r.r) continue;
      if (PQresultStatus(r.r) == PGRES_PIPELINE_SYNC) synced = true;
    }
    PQexitPipelineMode(c_);
    if (PQstatus(c_) == CONNECTION_BAD) fail_lost();
    if (!queued || !synced) {
      std::string msg = trim_message(PQerrorMessage(c_));
      throw DbError(DriverError, 0, msg.empty() ? "the server connection failed" : msg);
    }
    if (!ok(results[1].r)) {
      ResultPtr failed = std::move(results[1]);
      if (ok(results[0].r)) command("ROLLBACK TO SAVEPOINT klv_statement; RELEASE SAVEPOINT klv_statement");
      fail(failed.r ? failed.r : results[0].r);
    }
    return std::move(results[1]);
  }
  void begin(int timeout_ms) override {
    command("BEGIN");
    try {
      set_lock_timeout(timeout_ms < 1 ? 1 : timeout_ms, true);
      command("SAVEPOINT klv_begin");
    } catch (...) {
      rollback();
      throw;
    }
  }
  void rollback_to_begin() override {
    command("ROLLBACK TO SAVEPOINT klv_begin");
    reapply_statement_timeout();
  }
  bool lost() const override { return given_up_ || ended_by_server_ || PQstatus(c_) == CONNECTION_BAD; }
  bool ended_while_idle() override {
    if (lost()) return true;
    if (PQtransactionStatus(c_) != PQTRANS_IDLE) return false;
    // An ended session leaves the server's last word and the connection's end to read:
    // read until nothing more waits (reading the end marks the connection lost). The
    // last word is read as it comes (the notice receiver), for the end itself may follow
    // it a moment later: the server says it before its session is gone.
    for (int reads = 0; reads < 4 && !lost(); ++reads) {
      pollfd p{PQsocket(c_), POLLIN, 0};
      if (p.fd < 0 || ::poll(&p, 1, 0) <= 0 || PQconsumeInput(c_) == 0) break;
      (void)PQisBusy(c_);  // parses what was read: an idle connection's error goes to the receiver
    }
    return lost();
  }
  std::string lost_text() const override {
    return given_up_ ? given_up_text_ : "The connection to the database server " + server_words(c_) + " was lost.";
  }
  std::string server() const override { return server_words(c_); }
  bool numbering_needs_lock() const override { return true; }
  void lock_numbering(const std::string& table) override {
    // A transaction's advisory lock on a key of the table's name.
    const std::string key = std::to_string(internal::advisory_lock_key(internal::LockKind::Numbering, table));
    const char* values[1] = {key.c_str()};
    protected_run([&] {
      return PQsendQueryParams(c_, "SELECT pg_advisory_xact_lock($1::bigint)", 1, nullptr, values, nullptr, nullptr, 0) == 1;
    });
  }
  void commit() override {
    // A failed transaction answers COMMIT with ROLLBACK: that is a failure here.
    if (lost()) fail_lost();
    committing_ = true;
    ResultPtr r;
    try {
      r = answer(PQsendQuery(c_, "COMMIT") == 1);
    } catch (...) {
      committing_ = false;
      throw;
    }
    committing_ = false;
    if (!ok(r.r)) fail(r.r);
    const char* status = PQcmdStatus(r.r);
    if (status && std::strcmp(status, "ROLLBACK") == 0) {
      reapply_statement_timeout();
      throw DbError(DriverError, driver_code_of("40000"),
                    "The database server " + server_words(c_) +
                        " rolled the transaction back instead of saving it (a statement in it had failed): nothing "
                        "of it was saved. Try again.");
    }
    statement_set_in_tx_ = false;
  }
  void rollback() override {
    if (in_transaction()) command("ROLLBACK");
    reapply_statement_timeout();
  }
  bool in_transaction() const override {
    if (given_up_) return false;  // the server ends it when it runs again
    auto s = PQtransactionStatus(c_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
  }
  std::int64_t changes() override { return changes_; }
  std::int64_t last_insert_id() override {
    if (have_last_id_) return last_id_;
    ResultPtr r(answer(PQsendQuery(c_, "SELECT lastval()") == 1));
    if (!ok(r.r) || PQntuples(r.r) != 1) fail(r.r);
    return std::strtoll(PQgetvalue(r.r, 0, 0), nullptr, 10);
  }
  std::vector<std::string> table_columns(const std::string& table) override {
    std::vector<std::string> cols;
    for (auto& c : column_info(table)) cols.push_back(std::move(c.name));
    return cols;
  }
  // One look at the catalogue for all of them (the names as one array parameter).
  std::vector<bool> tables_present(const std::vector<std::string>& tables) override {
    std::string names = "{";
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (i) names += ',';
      names += '"';
      for (char ch : dialect_.identifier(tables[i])) {
        if (ch == '"' || ch == '\\') names += '\\';
        names += ch;
      }
      names += '"';
    }
    names += '}';
    Statement& st = prepare(
        "SELECT c.relname FROM pg_class c WHERE c.relname = ANY (?1::text[]) AND c.relkind IN ('r', 'p') "
        "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
        "AND EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped)");
    st.bind_text(1, names);
    std::unordered_set<std::string> found;
    while (st.step()) found.emplace(st.column_text(0));
    st.reset();
    std::vector<bool> present;
    present.reserve(tables.size());
    for (const std::string& t : tables) present.push_back(found.count(dialect_.identifier(t)) != 0);
    return present;
  }
  bool index_exists(const std::string& index) override {
    Statement& st = prepare(
        "SELECT 1 FROM pg_class c WHERE c.relname = ?1 AND c.relkind = 'i' AND c.relnamespace = "
        "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
    st.bind_text(1, dialect_.identifier(index));
    bool r = st.step();
    st.reset();
    return r;
  }
  std::vector<ColumnInfo> column_info(const std::string& table) override {
    std::vector<ColumnInfo> cols;
    Statement& st = prepare(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
        "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary AND a.attnum = ANY (i.indkey)) "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid WHERE c.relname = ?1 AND c.relkind IN ('r', 'p') "
        "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
        "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    st.bind_text(1, dialect_.identifier(table));
    while (st.step()) cols.push_back({std::string(st.column_text(0)), std::string(st.column_text(1)), st.column_int(2) != 0});
    st.reset();
    return cols;
  }
  bool index_matches(const std::string& index, const std::string& create_sql) override {
    // The server keeps an index's definition in its own words, so the statement it was
    // made with is noted beside it (_klv_index) with the server's words of that moment:
    // an index dropped and made otherwise by another tool no longer has those words.
    Statement& st = prepare(
        "SELECT 1 FROM \"_klv_index\" k JOIN pg_class c ON c.relname = k.\"name\" AND c.relkind = 'i' AND "
        "c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
        "WHERE k.\"name\" = ?1 AND k.\"statement\" = ?2 AND k.\"definition\" = pg_get_indexdef(c.oid) AND "
        "EXISTS (SELECT 1 FROM pg_index i WHERE i.indexrelid = c.oid AND i.indisvalid)");
    st.bind_text(1, dialect_.identifier(index));
    st.bind_text(2, create_sql);
    bool r = st.step();
    st.reset();
    return r;
  }
  // Notes the statement an index was made with (see index_matches).
  void note_index(const std::string& sql) {
    // CREATE [UNIQUE] INDEX IF NOT EXISTS "name" ON ...
    auto at = sql.find("INDEX IF NOT EXISTS \"");
    if (at == std::string::npos) return;
    std::size_t i = at + 21;
    std::string name;
    for (; i < sql.size(); ++i) {
      if (sql[i] == '"') {
        if (i + 1 < sql.size() && sql[i + 1] == '"') {
          name += '"';
          ++i;
          continue;
        }
        break;
      }
      name += sql[i];
    }
    Statement& st = prepare(
        "INSERT INTO \"_klv_index\" (\"name\", \"statement\", \"definition\") SELECT CAST(?1 AS TEXT), ?2, "
        "pg_get_indexdef(c.oid) FROM pg_class c WHERE c.relname = CAST(?1 AS TEXT) AND c.relkind = 'i' AND "
        "c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
        "ON CONFLICT (\"name\") DO UPDATE SET \"statement\" = excluded.\"statement\", \"definition\" = excluded.\"definition\"");
    st.bind_text(1, name);
    st.bind_text(2, sql);
    while (st.step()) {
    }
    st.reset();
  }
  bool indexes_agree(const std::string& table) override {
    // The server keeps every index in step with its table's rows in the same transaction;
    // what can disagree is an index the server marked unusable (a build that failed).
    Statement& st = prepare(
        "SELECT count(*) FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid WHERE c.relname = ?1 AND "
        "c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) AND "
        "NOT (i.indisvalid AND i.indisready)");
    st.bind_text(1, dialect_.identifier(table));
    bool agree = st.step() && st.column_int(0) == 0;
    st.reset();
    return agree;
  }
  void rebuild_indexes(const std::string& table) override { exec("REINDEX TABLE " + dialect_.quote(table)); }
  int set_statement_timeout(int ms) override {
    const int before = statement_ms_;
    std::string v = std::to_string(ms < 0 ? 0 : ms);
    const char* values[1] = {v.c_str()};
    ResultPtr r(answer(PQsendQueryParams(c_, "SELECT set_config('statement_timeout', $1, false)", 1, nullptr, values,
                                         nullptr, nullptr, 0) == 1));
    if (!ok(r.r)) fail(r.r);
    statement_ms_ = ms < 0 ? 0 : ms;
    // A rollback of the transaction puts the server's setting back: reapplied then.
    if (in_transaction()) statement_set_in_tx_ = true;
    return before;
  }
  void reapply_statement_timeout() {
    if (!statement_set_in_tx_) return;
    statement_set_in_tx_ = in_transaction();
    set_statement_timeout(statement_ms_);
  }
  [[noreturn]] void fail(const PGresult* r) { fail_result(c_, r, statement_ms_); }
  void set_busy_timeout(int ms) override {
    busy_ms_ = ms < 1 ? 1 : ms;
    set_lock_timeout(busy_ms_, false);
  }

  // Results of the statement run last (PgStatement).
  void note_result(const PGresult* r, bool returning) {
    const char* n = PQcmdTuples(const_cast<PGresult*>(r));
    changes_ = n && *n ? std::strtoll(n, nullptr, 10) : 0;
    if (returning && PQntuples(r) == 1 && PQnfields(r) >= 1) {
      last_id_ = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
      have_last_id_ = true;
    }
  }
  void forget_last_id() { have_last_id_ = false; }

  // The answer to what `sent` sent (false: it could not be sent, the failure in the
  // connection's error text): every result until the end, the first failure or else the
  // last result, as PQexec gives them; waited for within the answer limit.
  ResultPtr answer(bool sent) {
    if (given_up_) fail_lost();
    note_round_trip();
    if (!sent) return ResultPtr();
    start_waiting();
    ResultPtr kept;
    for (PGresult* r; (r = next_result()) != nullptr;) {
      ResultPtr one(r);
      if (!kept.r || ok(kept.r)) kept = std::move(one);
    }
    return kept;
  }
  [[noreturn]] void fail_lost() { throw DbError(DriverError, lost_connection_code, lost_text()); }
  // Outside a transaction: the answer to what `send` sends, sent again for as long as the
  // person keeps waiting when a read (`reading`) failed for a lock that another connection
  // held past the lock time-out. Only a table lock (another program's LOCK TABLE, a
  // rebuild of its indexes) holds up a read; a write that waits for another station's rows
  // is refused after its time-out (32), as always.
  template <class Send>
  ResultPtr answer_past_locks(Send send, bool reading) {
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
      ResultPtr r(answer(send()));
      if (!reading || ok(r.r) || !lock_timed_out(r.r) || in_transaction()) return r;
      const int waited = static_cast<int>(
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
      const std::string server = "The database server " + server_words(c_);
      if (ask_about_server_silence(server, waited, ServerWait::Locked) == ServerSilence::GiveUp)
        throw DbError(FileLocked, driver_code_of("55P03"),
                      "This station stopped waiting for data that another connection to the database server " +
                          server_words(c_) + " holds locked.");
    }
  }

private:
  // How long this side waits for an answer (0: without end, as a statement without a
  // time limit runs): the statement time limit and a margin (kAnswerMarginMs).
  int answer_ms() const { return statement_ms_ > 0 ? statement_ms_ + kAnswerMarginMs : 0; }
  void start_waiting() { deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_ms()); }
  // The next result of what was sent (null: the end of it); throws when the server did
  // not answer within the answer limit since start_waiting().
  PGresult* next_result() {
    await_answer();
    return PQgetResult(c_);
  }
  // Waits until what was sent can be read without blocking (a broken connection at once:
  // reading then says what broke). Past the answer limit the connection is given up. A
  // server silent for kServerSilenceLookSeconds is looked at on a second connection: one
  // still running the statement is waited for; one silent there too is the person's to
  // wait for or give up on (ask_about_server_silence), asked again after each further
  // spell of silence.
  void await_answer() {
    using clock = std::chrono::steady_clock;
    const bool limited = answer_ms() > 0;
    auto quiet_since = clock::now();
    auto next_look = quiet_since + std::chrono::seconds(kServerSilenceLookSeconds);
    // When the question is due for a server that answers but keeps the statement waiting
    // (a look of its own takes a moment: the look before is a second earlier).
    auto ask_at = quiet_since + std::chrono::seconds(kServerSilenceAskSeconds - 1);
    // When a wait for locked data is told (once before each question), where a window is
    // there to tell it (at once where the person chose to wait on: TellWaitsAtOnce).
    auto tell_at = quiet_since + std::chrono::milliseconds(server_wait_quiet_ms());
    bool told = !server_wait_told();
    // Something came: read, and the silence counted from now (false: the connection broke,
    // which reading the result says).
    auto heard = [&] {
      if (PQconsumeInput(c_) == 0) return false;
      quiet_since = clock::now();
      next_look = quiet_since + std::chrono::seconds(kServerSilenceLookSeconds);
      ask_at = quiet_since + std::chrono::seconds(kServerSilenceAskSeconds - 1);
      return true;
    };
    while (PQisBusy(c_)) {
      const int fd = PQsocket(c_);
      if (fd < 0) return;
      auto now = clock::now();
      if (limited && now >= deadline_) give_up();
      if (!told && now >= tell_at && now < next_look) {
        told = true;
        std::string table;
        const ServerLook look = look_at_server(c_, std::chrono::seconds(1), &table);
        if (look == ServerLook::Locked) {
          bool broke = false;
          // The window stays until the statement's answer comes (its lock had, or its
          // lock time-out passed) or the question is due.
          tell_server_wait(locked_wait_words(table), [&](int ms) {
            const auto at = clock::now();
            if (at >= ask_at || (limited && at >= deadline_)) return true;
            auto until = at + std::chrono::milliseconds(ms);
            if (until > ask_at) until = ask_at;
            pollfd p{fd, POLLIN, 0};
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - at).count() + 1;
            const int rc = ::poll(&p, 1, static_cast<int>(wait));
            if (rc < 0 && errno != EINTR) return broke = true;
            if (rc > 0 && !heard()) return broke = true;
            return !PQisBusy(c_);
          });
          if (broke) return;
        }
        continue;
      }
      if (now >= next_look) {
        const auto look_limit = std::chrono::seconds(kServerSilenceAskSeconds - kServerSilenceLookSeconds - 1);
        const ServerLook look = look_at_server(c_, look_limit);
        now = clock::now();
        if (look == ServerLook::Answered || look == ServerLook::Finished) {
          // Answered meanwhile, or the statement ended just as it was looked at (a lock
          // time-out as long as the look's wait): its answer is awaited a moment before the
          // server counts as silent.
          pollfd p{fd, POLLIN, 0};
          if (::poll(&p, 1, 1000) > 0) {
            if (!heard()) return;
            continue;
          }
        }
        if ((look == ServerLook::Working || look == ServerLook::Locked) && now < ask_at) {
          next_look = ask_at;  // looked at again when the question is due
        } else {
          const int silent = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - quiet_since).count());
          const ServerWait why = look == ServerLook::Locked    ? ServerWait::Locked
                                 : look == ServerLook::Working ? ServerWait::Working
                                                               : ServerWait::Silent;
          ServerSilence answer = ServerSilence::KeepWaiting;
          try {
            answer = ask_about_server_silence("The database server " + server_words(c_), silent, why);
          } catch (...) {
            abandon(silent);  // the question failed: the connection is not left mid-statement
            throw;
          }
          if (answer == ServerSilence::GiveUp) give_up(silent);
          next_look = clock::now() + std::chrono::seconds(kServerSilenceAskSeconds);
          ask_at = next_look;
          // Kept waiting for a lock: told again until the next question.
          if (why == ServerWait::Locked && server_wait_told()) {
            told = false;
            tell_at = clock::now();
          }
        }
        continue;
      }
      auto until = next_look;
      if (!told && tell_at < until) until = tell_at;
      if (limited && deadline_ < until) until = deadline_;
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
      pollfd p{fd, POLLIN, 0};
      const int rc = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(wait, 60000)));
      if (rc < 0 && errno != EINTR) return;
      if (rc > 0 && !heard()) return;
    }
  }
  // The server did not answer in time: what it runs is cancelled and the connection given
  // up (the server rolls its transaction back once it runs again and finds the connection
  // closed), so that the station is free again and nothing half done is ever committed.
  // `asked_after`: the person gave up after so many seconds of silence (-1: the answer
  // limit passed).
  [[noreturn]] void give_up(int asked_after = -1) {
    abandon(asked_after);
    fail_lost();
  }
  void abandon(int asked_after) {
    const int seconds = (answer_ms() + 999) / 1000;
    if (asked_after >= 0) {
      given_up_text_ = "The database server " + server_words(c_) + " did not answer for " + std::to_string(asked_after) +
                       (asked_after == 1 ? " second" : " seconds") + ", and this station stopped waiting for it" +
                       (committing_ ? ": whether the last changes were saved can be seen once it answers again."
                                    : ": what was being written was not saved.");
    } else {
      given_up_text_ = "The database server " + server_words(c_) + " did not answer within " + std::to_string(seconds) +
                       (seconds == 1 ? " second" : " seconds") + ", and the connection to it was given up" +
                       (committing_ ? ": whether the last changes were saved can be seen once it answers again."
                                    : "; what was being written was not saved.");
    }
    cancel_briefly(c_);
    given_up_ = true;
    if (const int fd = PQsocket(c_); fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }

  void set_lock_timeout(int ms, bool local) {
    std::string v = std::to_string(ms);
    const char* values[1] = {v.c_str()};
    ResultPtr r(answer(PQsendQueryParams(c_, local ? "SELECT set_config('lock_timeout', $1, true)"
                                                   : "SELECT set_config('lock_timeout', $1, false)",
                                         1, nullptr, values, nullptr, nullptr, 0) == 1));
    if (!ok(r.r)) fail(r.r);
  }

  PGconn* c_;
  Dialect dialect_;
  std::chrono::steady_clock::time_point deadline_{};
  bool given_up_ = false;
  bool ended_by_server_ = false;  // the server's last word read while idle (ended_while_idle)
  bool committing_ = false;
  std::string given_up_text_;
  int busy_ms_ = 10000;
  int statement_ms_ = 0;
  bool statement_set_in_tx_ = false;
  int statements_ = 0;
  std::int64_t changes_ = 0;
  std::int64_t last_id_ = 0;
  bool have_last_id_ = false;
  std::unordered_map<std::string, std::unique_ptr<PgStatement>> cache_;
};

PgStatement::PgStatement(PgConnection& conn, std::string sql, int id)
    : conn_(conn), sql_(server_sql(sql)), base_name_("klv" + std::to_string(id)), write_(is_write(sql)) {}

int PgStatement::column_count() {
  if (result_.r) return PQnfields(result_.r);
  if (columns_ < 0) {
    // Asked before the first step: the server describes the statement (nothing is run).
    const std::string& name = prepared_name();
    ResultPtr d(conn_.answer(PQsendDescribePrepared(conn_.raw(), name.c_str()) == 1));
    if (!ok(d.r)) conn_.fail(d.r);
    columns_ = PQnfields(d.r);
  }
  return columns_;
}

const std::string& PgStatement::prepared_name() {
  PGconn* c = conn_.raw();
  std::string types;
  std::vector<Oid> oids(params_.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    oids[i] = !params_[i].bound ? kText : params_[i].null ? 0 : params_[i].type;
    types += std::to_string(oids[i]) + ",";
  }
  auto it = prepared_.find(types);
  if (it == prepared_.end()) {
    std::string name = base_name_ + "_" + std::to_string(prepared_.size());
    if (conn_.in_transaction()) {
      // A failure would end the transaction: prepared in a savepoint.
      conn_.protected_run(
          [&] { return PQsendPrepare(c, name.c_str(), sql_.c_str(), static_cast<int>(oids.size()), oids.data()) == 1; });
    } else {
      ResultPtr r(conn_.answer_past_locks(
          [&] { return PQsendPrepare(c, name.c_str(), sql_.c_str(), static_cast<int>(oids.size()), oids.data()) == 1; },
          true));
      if (!ok(r.r)) conn_.fail(r.r);
    }
    it = prepared_.emplace(types, std::move(name)).first;
  }
  return it->second;
}

void PgStatement::run() {
  PGconn* c = conn_.raw();
  const std::string& name = prepared_name();
  std::vector<const char*> values(params_.size());
  std::vector<int> lengths(params_.size()), formats(params_.size(), 1);
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const Param& p = params_[i];
    values[i] = p.null ? nullptr : (p.in_place ? p.in_place : p.owned.data());
    lengths[i] = p.length;
  }
  const int n = static_cast<int>(params_.size());
  // An insert that answers its row's position first (and the numbers it gave after it).
  const bool returning = write_ && !conn_.dialect().returning_position.empty() &&
                         sql_.find(conn_.dialect().returning_position) != std::string::npos;
  if (write_ && conn_.in_transaction()) {
    result_ = conn_.protected_run([&] {
      return PQsendQueryPrepared(c, name.c_str(), n, values.data(), lengths.data(), formats.data(), 0) == 1;
    });
  } else {
    result_ = conn_.answer_past_locks(
        [&] {
          return PQsendQueryPrepared(c, name.c_str(), n, values.data(), lengths.data(), formats.data(), 0) == 1;
        },
        !write_);
    if (!ok(result_.r)) {
      ResultPtr failed = std::move(result_);
      conn_.fail(failed.r);
    }
  }
  if (write_) {
    if (!returning) conn_.forget_last_id();
    conn_.note_result(result_.r, returning);
    if (starts_with_word(sql_, "CREATE")) conn_.note_index(sql_);
  }
  rows_ = PQntuples(result_.r);
  row_ = -1;
  ran_ = true;
}

bool PgStatement::step() {
  if (!ran_) run();
  if (row_ + 1 >= rows_) {
    row_ = rows_;
    return false;
  }
  ++row_;
  return true;
}

class PgBackend final : public Backend {
public:
  std::unique_ptr<Connection> connect(const std::string& path, const OpenOptions& options) override {
    ConnInfo info = parse_uri(path);
    if (info.get("dbname").empty()) throw DbError(InvalidFile, 0, "the server connection names no database: " + path);
    if (info.get("application_name").empty()) info.set("application_name", "klv");
    info.set("client_encoding", "UTF8");
    info.set("options", with_server_keepalives(with_jit_off(info.get("options"))));
    PGconn* c = connect_set(info);
    if (PQstatus(c) != CONNECTION_OK) {
      internal::ServerRefusal why = internal::server_refusal(c, info.get("dbname"));
      const bool not_there = server_not_there(PQerrorMessage(c));
      PQfinish(c);
      // A refusal not recognised may still be a missing database (the server told it in
      // words of another language): the server's list of databases says.
      if (!why.database_missing && why.code == DriverError && !not_there &&
          why.text.find("did not answer") == std::string::npos && database_missing(info)) {
        why = {FileNotFound, "The database server has no database " + info.get("dbname") + ".", true};
      }
      if (!why.database_missing) throw DbError(why.code, why.driver_code, why.text);
      if (!options.create) throw DbError(FileNotFound, 0, why.text);
      create_database(info);
      c = connect_set(info);
      if (PQstatus(c) != CONNECTION_OK) {
        why = internal::server_refusal(c, info.get("dbname"));
        PQfinish(c);
        throw DbError(why.code, why.driver_code, why.text);
      }
    }
    // The server's notices ("... does not exist, skipping") are not for the user: silenced
    // from the connection's start (connect_quietly).
    auto conn = std::make_unique<PgConnection>(c, options.busy_timeout_ms, options.statement_timeout_ms);
    reset_role_settings(*conn);
    mark_company(*conn, info.get("dbname"));
    return conn;
  }

  bool is_company_file(const std::string&) override { return false; }

private:
  // The version of the server at `info`'s address as its last connection of this process
  // found it (0 before the first): the session settings it would not know are left out of
  // the start (with_session_settings).
  static std::string server_key(const ConnInfo& info) {
    return info.get("host") + '\x1f' + info.get("hostaddr") + '\x1f' + info.get("port");
  }
  static std::mutex& versions_mutex() {
    static std::mutex m;
    return m;
  }
  static std::unordered_map<std::string, int>& versions() {
    static std::unordered_map<std::string, int> v;
    return v;
  }
  static int known_version(const ConnInfo& info) {
    std::lock_guard<std::mutex> g(versions_mutex());
    const auto it = versions().find(server_key(info));
    return it == versions().end() ? 0 : it->second;
  }

  // A connection made (connect_with) with the program's session settings in its start,
  // which outrank the role's own (so a role given an idle session's end of a millisecond is
  // still let in). A server older than one of them refuses it at the start, naming it: the
  // connection is asked for again without it, and the server's version noted for the next.
  // A connection connect_with could not make is returned as it is.
  //
  // The first connection of the process to a server asks only for what every server the
  // program takes knows (kOldestServer's): an older server's refusal of a newer name is a
  // FATAL line in its log for each station's start. A newer server, once it answers with its
  // version, is asked again with its own settings (that first session already had its role's
  // time-outs, which only a setting at the start outranks); a start ended by the newest of
  // them (a transaction's time-out) is asked again with every setting.
  static PGconn* connect_set(const ConnInfo& given) {
    ConnInfo info = given;
    const int known = known_version(given);
    info.set("options", with_session_settings(given.get("options"), known > 0 ? known : kOldestServer));
    bool all_asked = known > 0;
    for (;;) {
      PGconn* c = connect_with(info);
      if (PQstatus(c) == CONNECTION_OK) {
        const int version = PQserverVersion(c);
        {
          std::lock_guard<std::mutex> g(versions_mutex());
          versions()[server_key(info)] = version;
        }
        // A server that did not tell its version is asked for no more.
        const std::string own = with_session_settings(given.get("options"), version > 0 ? version : kOldestServer);
        if (all_asked || own == info.get("options")) return c;
        PQfinish(c);
        info.set("options", own);
        all_asked = true;
        continue;
      }
      const std::string message = PQerrorMessage(c);
      const std::string fewer = without_refused_setting(info.get("options"), message);
      if (fewer.empty() && (all_asked || message.find("transaction timeout") == std::string::npos)) return c;
      PQfinish(c);
      info.set("options", fewer.empty() ? with_session_settings(given.get("options"), 0) : fewer);
      all_asked = true;
    }
  }

  // Whether the server is there but the database is not.
  static bool database_missing(const ConnInfo& info) {
    ConnInfo m = info;
    m.set("dbname", "postgres");
    PGconn* c = connect_set(m);
    bool missing = false;
    if (PQstatus(c) == CONNECTION_OK) {
      std::string name = info.get("dbname");
      const char* values[1] = {name.c_str()};
      ResultPtr r(pq_exec_params(c, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values, nullptr, nullptr, 0));
      missing = ok(r.r) && PQntuples(r.r) == 0;
    }
    PQfinish(c);
    return missing;
  }

  static void create_database(const ConnInfo& info) {
    ConnInfo m = info;
    m.set("dbname", "postgres");
    PGconn* c = connect_set(m);
    if (PQstatus(c) != CONNECTION_OK) {
      std::string msg = trim_message(PQerrorMessage(c));
      PQfinish(c);
      throw DbError(DriverError, 0, msg);
    }
    // A database's name is an identifier (quoted); the statement takes no parameters.
    Dialect d;
    std::string sql = "CREATE DATABASE " + d.quote(info.get("dbname")) +
                      " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'";
    ResultPtr r(pq_exec_params(c, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    const char* state = r.r ? PQresultErrorField(r.r, PG_DIAG_SQLSTATE) : nullptr;
    bool done = ok(r.r) || (state && std::strcmp(state, "42P04") == 0);  // made meanwhile by another station
    std::string msg = done ? std::string() : trim_message(PQresultErrorMessage(r.r));
    PQfinish(c);
    if (!done) throw DbError(state ? map_state(state) : DriverError, driver_code_of(state), msg);
  }

  // Every setting the role gave itself (ALTER ROLE ... SET, role-wide or in the database,
  // which anyone with the stations' password may run) that the start did not outrank goes
  // back to the server's built-in value for the session: the planner's (an index scan turned
  // off, a parallel plan forced, its costs), the memory a sort takes, and whatever a newer
  // server adds, each by the name this server knows. What the server's administrator
  // set in its configuration, or the database's owner for the database, is not the
  // role's and stays.
  static void reset_role_settings(PgConnection& conn) {
    conn.command(
        "SELECT pg_catalog.set_config(name, coalesce(boot_val, ''), false) FROM pg_catalog.pg_settings "
        "WHERE source IN ('user', 'database user') AND context = 'user'");
  }

  // A company database carries its mark; an empty database gets it (with the collation
  // of NoCase keys and the table of index statements), another program's is refused.
  static void mark_company(PgConnection& conn, const std::string& name) {
    auto marked = [&conn] {
      Statement& st = conn.prepare("SELECT \"mark\" FROM \"_klv_company\"");
      bool r = st.step() && st.column_int(0) == kCompanyMark;
      st.reset();
      return r;
    };
    auto has_mark_table = [&conn] {
      Statement& st = conn.prepare(
          "SELECT 1 FROM pg_class WHERE relname = '_klv_company' AND relnamespace = "
          "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
      bool r = st.step();
      st.reset();
      return r;
    };
    if (has_mark_table()) {
      if (marked()) return;
      throw DbError(InvalidFile, 0, name + " is not a company database");
    }
    conn.command("BEGIN");
    try {
      // Stations that open a new company at once make it one after the other.
      conn.command("SELECT pg_advisory_xact_lock(1263294020)");
      if (!has_mark_table()) {
        Statement& st = conn.prepare(
            "SELECT count(*) FROM pg_class WHERE relkind IN ('r', 'p', 'v', 'm') AND relnamespace = "
            "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
        std::int64_t objects = st.step() ? st.column_int(0) : 0;
        st.reset();
        if (objects != 0) throw DbError(InvalidFile, 0, name + " is not a company database");
        conn.command(
            "CREATE COLLATION IF NOT EXISTS \"klv_nocase\" (provider = icu, locale = 'und-u-ks-level2', "
            "deterministic = false)");
        conn.command(
            "CREATE TABLE \"_klv_index\" (\"name\" TEXT COLLATE \"C\" PRIMARY KEY, \"statement\" TEXT NOT NULL, "
            "\"definition\" TEXT NOT NULL)");
        conn.command("CREATE TABLE \"_klv_company\" (\"mark\" BIGINT NOT NULL)");
        Statement& w = conn.prepare("INSERT INTO \"_klv_company\" (\"mark\") VALUES (?1)");
        w.bind_int(1, kCompanyMark);
        w.step();
        w.reset();
      }
      conn.command("COMMIT");
    } catch (...) {
      conn.rollback();
      throw;
    }
    if (!marked()) throw DbError(InvalidFile, 0, name + " is not a company database");
  }
};

}  // namespace

std::unique_ptr<Backend> make_pg_backend() { return std::make_unique<PgBackend>(); }

bool is_server_path(std::string_view path) {
  return path.substr(0, 13) == "postgresql://" || path.substr(0, 11) == "postgres://";
}

std::unique_ptr<Backend> make_backend_for(std::string_view path) {
  return is_server_path(path) ? make_pg_backend() : make_sqlite_backend();
}

// The handle bulk loading (pg_copy.cpp) writes through.
PGconn* internal::pg_handle(Connection& conn) {
  auto* pg = dynamic_cast<PgConnection*>(&conn);
  return pg ? pg->raw() : nullptr;
}

}  // namespace klv::db
