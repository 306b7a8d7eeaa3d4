#pragma once
// The SQL backend interface. The file layer speaks only to these classes; the SQLite
// backend implements them (sqlite_backend.cpp), and another SQL engine can follow
// without changes to the file definitions or the library.
//
// SQL text given to a connection is built from file definitions only, never from data:
// values always travel as bound parameters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace klv::db {

// A failure of the engine, mapped to a file error code (32, 40, 47, 90 ...).
class DbError : public std::runtime_error {
public:
  DbError(int code, int driver_code, const std::string& message)
      : std::runtime_error(message), code_(code), driver_code_(driver_code) {}
  int code() const { return code_; }
  int driver_code() const { return driver_code_; }

private:
  int code_;
  int driver_code_;
};

// The driver code of a lost connection to the database server (its SQL state 08006, read
// as a number in base 36 as every SQL state is).
constexpr int lost_connection_code = 0 * 36 * 36 * 36 * 36 + 8 * 36 * 36 * 36 + 0 * 36 * 36 + 0 * 36 + 6;
// The driver code of a connection the server refused because every connection it allows
// is taken (its SQL state 53300).
constexpr int connection_limit_code = 5 * 36 * 36 * 36 * 36 + 3 * 36 * 36 * 36 + 3 * 36 * 36 + 0 * 36 + 0;

enum class ColumnType : std::uint8_t { Null, Integer, Real, Text, Blob };

// A column of a table as the database has it.
struct ColumnInfo {
  std::string name;
  std::string type;          // the declared type ("INTEGER", "TEXT" ...)
  bool primary_key = false;
};

// A prepared statement. Parameters count from 1, columns from 0.
class Statement {
public:
  virtual ~Statement() = default;
  virtual void bind_null(int i) = 0;
  virtual void bind_int(int i, std::int64_t v) = 0;
  virtual void bind_real(int i, double v) = 0;
  virtual void bind_text(int i, std::string_view utf8) = 0;  // copied
  // Not copied: the text must stay where it is, unchanged, until the parameter is bound
  // again (a record buffer read while the statement steps).
  virtual void bind_text_in_place(int i, std::string_view utf8) { bind_text(i, utf8); }
  // Steps once: true when a row is available, false when done. Throws DbError.
  virtual bool step() = 0;
  // Ready for new bindings and a new run (keeps the bindings).
  virtual void reset() = 0;
  virtual ColumnType column_type(int c) = 0;
  virtual std::int64_t column_int(int c) = 0;
  virtual double column_real(int c) = 0;
  virtual std::string_view column_text(int c) = 0;  // valid until the next step/reset
  // The column's type and, when it is an integer, its value: one look at the column where
  // column_type() and column_int() would be two (a row's fields are read this way).
  virtual ColumnType column_typed_int(int c, std::int64_t& v) {
    const ColumnType t = column_type(c);
    if (t == ColumnType::Integer) v = column_int(c);
    return t;
  }
  virtual int column_count() = 0;
};

// What differs between SQL engines in the statements the file layer builds.
struct Dialect {
  std::string quote(std::string_view identifier) const;  // "name", with " doubled
  // The name as the engine keeps it: a name longer than max_identifier bytes is cut and
  // ends in a hash of the whole name, so that two long names stay apart.
  std::string identifier(std::string_view name) const;
  std::size_t max_identifier = 0;  // 0: no limit
  // Column type names.
  std::string integer_type = "INTEGER";
  std::string real_type = "REAL";
  std::string text_type = "TEXT";
  // The record position column's declaration.
  std::string position_column = "INTEGER PRIMARY KEY AUTOINCREMENT";
  // Appended to a text expression to compare it without regard to case.
  std::string nocase = " COLLATE NOCASE";
  // A text expression as a Folded key compares it: blanks at either end left out, the
  // letters a-z in upper case and every other character as it is (fold_open, the
  // expression, fold_close).
  std::string fold_open = "upper(trim(";
  std::string fold_close = "))";
  // Writes a consistent copy of the whole database to the file named by parameter 1
  // (which must not exist), outside any transaction of the connection. Empty: the engine
  // writes no database file, and backups read the tables in one snapshot (snapshot_begin,
  // list_tables) and write them into an embedded database file themselves (backup.cpp).
  std::string backup_into = "VACUUM INTO ?";
  // Makes the database file named by parameter 1 reachable under the schema name that
  // follows, and lets it go again (empty: as for backup_into).
  std::string attach_as = "ATTACH DATABASE ? AS ";
  std::string detach = "DETACH DATABASE ";
  // Opens a read-only transaction whose reads all see one snapshot of the committed data.
  std::string snapshot_begin = "BEGIN";
  // Backups kept inside the database itself, each a schema of its own (backup.cpp); empty:
  // the engine has no schemas and backups are database files. backup_begin opens a
  // transaction whose reads all see one snapshot and which may make tables;
  // list_schemas names the database's schemas; schema_tables the tables of schema ?1;
  // schema_columns the columns of table ?2 of schema ?1 in their order; current_schema the
  // schema the company's tables are in (one column each).
  std::string backup_begin;
  std::string list_schemas;
  std::string schema_tables;
  std::string schema_columns;
  std::string current_schema;
  // Whether the connection's user may make tables in the company's schema, its name and
  // the database's (one row); empty: an engine without users (every connection may).
  std::string may_change_schema;
  // The names of the database's tables (one column).
  std::string list_tables = "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'";
  // Counts the triggers on table ?1 named ?2, ?3 or ?4.
  std::string count_triggers =
      "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 AND name IN (?2, ?3, ?4)";
  // Whether a trigger runs a function of its own (made beforehand) rather than a body of
  // statements.
  bool trigger_functions = false;
  // The larger of two values (a function of two arguments).
  std::string greatest = "MAX";
  // Whether the parts of a UNION ALL each take their own ORDER BY and LIMIT in
  // parentheses, the whole then ordered as a subquery (else: one ORDER BY after the parts).
  bool ordered_parts = false;
  // Whether a column beside a single MIN() is taken from the row holding the minimum
  // (else the first of a group is picked by an ordered aggregate).
  bool bare_columns = true;
  // Whether a query may name the index it reads through ("INDEXED BY").
  bool indexed_by = true;
  // Whether a set update first lists the rows whose value differs, the groups joined to
  // the target in one pass (one hash join), and then writes only those (else: one UPDATE
  // that looks up each row's group through an index).
  bool update_listed_rows = false;
  // A table of pairs of whole numbers named m, its columns "k" and "v", from two array
  // parameters (?1 and ?2, each written as text: "{1,2,3}"), for a statement over many rows
  // given by the caller; empty: the engine takes no arrays, and such work is a statement a
  // row (or a list of conditions).
  std::string pairs_from_arrays;
  // Statistics: refreshed for the tables used when a station closes the database, and
  // gathered for every table by Database::analyze(). Empty: nothing to run.
  std::string optimize = "PRAGMA analysis_limit=400; PRAGMA optimize";
  std::string analyze = "PRAGMA analysis_limit=1000; ANALYZE";
  // Appended to the insert of a data row: the engine answers the position it gave in
  // the same statement, followed by the numbers it gave the AutoNumber keys (their
  // columns listed after it); empty: last_insert_id() asks for the position, and each
  // number is read back from the row.
  std::string returning_position;
  // Whether a scan started at key values reads first as many rows as the last such scan of
  // the same key returned (at most the usual first page): a caller reading the rows of one
  // parent stops at the first row of the next, and every row read ahead is read whole. On
  // the server a round trip costs more than the rows, and the first page stays as it is.
  bool fitted_first_page = true;
  // Run on a connection that only reads, made for one long read (a streamed view): its
  // page cache, and with it the memory the engine sorts in before it sorts on disk, kept
  // small, as the read passes each page once.
  std::string long_read_setup = "PRAGMA cache_size=-256";
};

// One connection to a company database; used by one thread at a time.
class Connection {
public:
  virtual ~Connection() = default;
  virtual const Dialect& dialect() const = 0;
  // A prepared statement for the SQL text, prepared once and kept by the connection.
  // The statement is reset and ready; it stays owned by the connection.
  virtual Statement& prepare(const std::string& sql) = 0;
  // Runs SQL without results (schema changes, transaction control).
  virtual void exec(const std::string& sql) = 0;
  // Runs statements without results in order, stopping at the first that fails (thrown).
  // Inside a transaction a failure undoes them all and the transaction goes on. An engine
  // may send them together (the server: one round trip).
  virtual void exec_all(const std::vector<std::string>& sqls) {
    for (const std::string& sql : sqls) exec(sql);
  }
  // Transactions. begin() takes the write lock at once, waiting at most timeout_ms;
  // it throws DbError with code 32 when the lock is not had in time.
  virtual void begin(int timeout_ms) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Undoes everything since begin() but keeps the transaction (and its lock) open.
  virtual void rollback_to_begin() = 0;
  virtual bool in_transaction() const = 0;
  // Commits held (an engine that keeps its log in a file of the database's own): from
  // hold_commits(true), made outside a transaction, the connection keeps one transaction of
  // the engine open with the write lock; each transaction begun meanwhile is a part of it,
  // which commit() keeps and rollback() undoes, and which in_transaction() tells as before.
  // hold_commits(false) commits them all at once and ends the hold (a transaction still
  // open is rolled back first). Answers whether the hold began or ended; an engine without
  // it answers false and commits as it always does.
  virtual bool hold_commits(bool) { return false; }
  // Rows changed by the last insert, update or delete.
  virtual std::int64_t changes() = 0;
  // The record position (_pos) given to the row inserted last.
  virtual std::int64_t last_insert_id() = 0;
  // Schema introspection: the column names of a table (empty when there is none),
  // and whether an index of that name exists.
  virtual std::vector<std::string> table_columns(const std::string& table) = 0;
  virtual bool index_exists(const std::string& index) = 0;
  // The columns of a table with their declared types (empty when there is none).
  virtual std::vector<ColumnInfo> column_info(const std::string& table) = 0;
  // Whether the index exists as the statement `create_sql` (as the file layer builds it,
  // with IF NOT EXISTS) makes it.
  virtual bool index_matches(const std::string& index, const std::string& create_sql) = 0;
  // Whether every index of the table agrees with the table's rows. Throws DbError (90)
  // when the check meets damage of the table itself rather than of its indexes.
  virtual bool indexes_agree(const std::string& table) = 0;
  // Builds every index of the table again from its rows.
  virtual void rebuild_indexes(const std::string& table) = 0;
  // The first finding of the engine's quick check of the whole database (every page and
  // record), empty when it is whole or the engine keeps its pages itself (a server).
  virtual std::string damage() { return {}; }
  // Stops the statement this connection runs, from another thread: it fails as
  // interrupted. Nothing happens when none runs.
  virtual void interrupt() {}
  // A number that changes whenever another connection has committed a change to the
  // database since this one last looked (0 on an engine that keeps no such number).
  virtual std::int64_t data_version() { return 0; }
  // How long a write waits for another connection's lock before failing with 32.
  virtual void set_busy_timeout(int ms) = 0;
  // Numbering (the next number of an AutoNumber key, above the highest on file and
  // reserved) is one step with making the number's row or reservation: on an engine with
  // one writer at a time its write lock sees to that. An engine where several stations
  // write at once needs a lock of its own, taken inside a transaction before the next
  // number is read and held until the transaction ends: numbering_needs_lock() says so,
  // lock_numbering() takes it for the table (throws DbError: 32 when it is not had in time;
  // the transaction goes on).
  // Whether the connection to the database server was lost (never for a database file):
  // its open transaction went with it, and nothing more can be done on it. Statements on
  // a lost connection throw DbError 90 with the SQL state 08006 (lost_connection_code).
  virtual bool lost() const { return false; }
  // What became of a lost connection, in words for the person: "The connection to the
  // database server HOST was lost.", or that the server did not answer within this side's
  // limit and the connection was given up (empty for a database file).
  virtual std::string lost_text() const { return {}; }
  // Whether the server ended the connection while it was idle (a restart, an
  // administrator): what the server said since is read without waiting, so that a
  // connection used now and then is made again before its next statement rather than
  // failing it. Also true when lost() already is; never for a database file.
  virtual bool ended_while_idle() { return lost(); }
  // The server in words for messages ("dbhost port 5433"); empty for a database file.
  virtual std::string server() const { return {}; }
  virtual bool numbering_needs_lock() const { return false; }
  virtual void lock_numbering(const std::string& /*table*/) {}
  // The time limit of each statement on the database server (ms, 0: none), answering the
  // one it replaces; a statement that runs longer is cancelled and fails with 90. A
  // database file has none (0).
  virtual int set_statement_timeout(int /*ms*/) { return 0; }
  // For each table named, whether it is there with a column at least (table_columns()
  // not empty); an engine may answer for all of them at once.
  virtual std::vector<bool> tables_present(const std::vector<std::string>& tables) {
    std::vector<bool> present;
    present.reserve(tables.size());
    for (const std::string& t : tables) present.push_back(!table_columns(t).empty());
    return present;
  }
};

struct OpenOptions {
  bool create = true;        // create the database when the file does not exist
  int busy_timeout_ms = 10000;
  // How long one statement may run on a database server before it is given up (a
  // server that stopped answering in the middle of a statement); the long operations
  // raise it while they run (LongStatements).
  int statement_timeout_ms = 120000;
  // The mode of a database file made by open() (whatever the umask); the engine's own
  // files beside it (its journal) take the same mode.
  unsigned file_mode = 0640;
};

// An engine. connect() validates the database and throws DbError: 2 when the file is
// missing and may not be created, 47 when it is not a company database, 90 for other
// engine failures (a damaged file, no access).
class Backend {
public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<Connection> connect(const std::string& path, const OpenOptions& options) = 0;
  // Whether the file at `path` is marked as a company database. Reads only the file's
  // header; opens no connection.
  virtual bool is_company_file(const std::string& path) = 0;
  // A connection that only reads, for the check of the whole database (damage()) or one
  // long read beside the work; none where the engine keeps its pages itself (a server).
  virtual std::unique_ptr<Connection> connect_for_check(const std::string& /*path*/, const OpenOptions& /*options*/) {
    return nullptr;
  }
};

// The embedded engine.
std::unique_ptr<Backend> make_sqlite_backend();

// The database server (PostgreSQL, pg_backend.cpp). Its "path" is a connection URI
// without a password: postgresql://user@host:port/database (a host that starts with "/"
// is the folder of the server's Unix socket: postgresql:///database?host=/run/x).
std::unique_ptr<Backend> make_pg_backend();
// Whether a company database's path names a server database rather than a file.
bool is_server_path(std::string_view path);
// The backend for a path: the server's for a connection URI, else the embedded engine.
std::unique_ptr<Backend> make_backend_for(std::string_view path);

}  // namespace klv::db
