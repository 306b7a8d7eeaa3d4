#pragma once
// Shared between the data layer's sources; not for use outside src/platform/db.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/db/backend.hpp"
#include "platform/db/file.hpp"
#include "platform/db/reservation.hpp"

struct pg_conn;  // the server library's connection (PGconn)

namespace klv::db::internal {

class CopyIn;

// Why the server refused a connection (pg_connect.cpp): the file error (5 for a wrong,
// missing or unknown user or password, 2 for a missing database, 90 for the rest) and
// a sentence naming the server and what was wrong.
struct ServerRefusal {
  int code;
  std::string text;
  bool database_missing;
  int driver_code = 0;  // connection_limit_code for a server at its limit of connections
};
ServerRefusal server_refusal(pg_conn* c, const std::string& database);
// A connection made as PQconnectdbParams makes it (keywords and values, null-ended), with
// the server's notices silenced from its start (pg_connect.cpp). PQstatus says how it went.
pg_conn* connect_quietly(const char* const* keys, const char* const* values);
// What server_refusal() reads from the failed connection, and the sentence it makes of
// them (apart for the tests: a server's every refusal cannot be had on demand).
struct RefusalFacts {
  std::string message;   // the server library's text
  std::string server;    // the server in words (host, or socket folder, and a port not 5432)
  std::string user, database;
  std::string tls;       // sslmode
  std::string password_file;  // the one the server library looked in (passfile)
  int connect_seconds = 10;   // connect_timeout
};
ServerRefusal refusal_of(const RefusalFacts& facts);
// Whether the refusal says the server is starting up or shutting down (a wait for it may
// end well within the connection's time-out).
bool server_not_ready(const std::string& message);
// The connection settings that bound every wait for the server (keyword, value), used
// where the connection names none of its own.
const std::vector<std::pair<std::string, std::string>>& server_wait_defaults();

// The key of a transaction's advisory lock on the server, the same on every station: the
// high half names the kind of lock, so that locks of different kinds never share a key,
// the low half is FNV-1a of the name (named_lock.cpp).
enum class LockKind : std::uint32_t {
  Numbering = 0x4B4C564Eu,  // "KLVN": a table's numbering
  Named = 0x4B4C564Cu,      // "KLVL": hold_transaction_lock()
};
std::int64_t advisory_lock_key(LockKind kind, std::string_view name);

// Aligned storage for records of one file.
class RecordStore {
public:
  void reserve(std::size_t count, std::size_t record_size) {
    std::size_t words = (count * record_size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    if (words > data_.size()) data_.resize(words);
    size_ = record_size;
  }
  void* at(std::size_t i) { return reinterpret_cast<unsigned char*>(data_.data()) + i * size_; }
  std::size_t capacity() const { return size_ ? data_.size() * sizeof(std::max_align_t) / size_ : 0; }

private:
  std::vector<std::max_align_t> data_;
  std::size_t size_ = 0;
};

// Statement kinds a file keeps prepared per key (index key->index()*kKinds + kind) and
// for file order (the last slot).
enum StmtKind : int {
  kFwdBegin, kFwdValues, kFwdAfter, kFwdAt,
  kBwdBegin, kBwdValues, kBwdAfter, kBwdAt,
  kGet, kDup, kNumber,
  kRowFwd, kRowBwd,  // whether a row lies after given key values in the scan's direction
  kKinds
};

// The calling thread's state of one file.
struct FileState {
  const File* file = nullptr;
  std::uint64_t conn_gen = 0;
  // The file's last error on this thread and its words as error() told them then: kept
  // when the connection is made again (a failure told after the lost one was dropped).
  int error = 0;
  std::string error_words;
  Key* dup_key = nullptr;
  bool open = false;
  bool schema_ok = false;       // the table was checked for this thread's connection
  // The record last read or added.
  std::int64_t cur_pos = 0;
  std::int64_t cur_ver = 0;
  // The record at cur_pos as last read or written: a put writes the columns that differ.
  RecordStore loaded;
  bool have_loaded = false;
  // The scan.
  enum class Mode { None, FileOrder, KeyOrder } mode = Mode::None;
  enum class Start { Begin, Values, At } start = Start::Begin;
  Key* key = nullptr;
  bool have_last = false;       // a row has been read by next()/previous()
  bool last_forward = true;
  std::int64_t last_pos = 0;
  std::int64_t start_pos = 0;
  RecordStore last;             // record 0: the last row read by the scan
  RecordStore start_values;     // record 0: the values the scan starts from
  // The page of rows read ahead.
  RecordStore page;
  std::vector<std::int64_t> page_pos, page_ver;
  std::size_t page_n = 0, page_i = 0, page_cap = 0;
  bool page_forward = true;
  bool page_complete = false;   // the query returned fewer rows than asked: nothing beyond
  // The rows the scan has returned, and by key (its index) how many the last scan started
  // at key values returned (0: none yet), the first page of the next one where the engine
  // fits it (Dialect::fitted_first_page).
  std::size_t scan_rows = 0;
  std::vector<std::size_t> values_scan_rows;
  std::uint64_t page_gen = 0;
  // Prepared statements (owned by the connection).
  std::vector<Statement*> stmts;
  Statement* insert = nullptr;
  // Inserts numbering AutoNumber keys, by the keys they number ('1' per AutoNumber key).
  std::unordered_map<std::string, Statement*> inserts_numbered;
  Statement* update = nullptr;
  Statement* erase = nullptr;
  Statement* by_pos = nullptr;
  Statement* version = nullptr;
  Statement* count = nullptr;
  std::unordered_map<const Key*, Statement*> number_of;  // the number an added row was given
  // Updates of some columns, by the columns they write ('1' per column written).
  std::unordered_map<std::string, Statement*> updates;

  void drop_page() { page_n = page_i = 0; }
};

struct Shared;  // the open database (database.cpp)

// The calling thread's connection, file states and transaction.
struct ThreadContext {
  std::shared_ptr<Shared> db;
  std::uint64_t generation = 0;
  std::unique_ptr<Connection> conn;
  std::vector<std::unique_ptr<FileState>> files;
  std::vector<std::uint64_t> table_gen;
  // Per table id: the file states on this thread that have read ahead on the table (so a
  // write looks at those, not at every file); entries stay until the context is reset.
  std::vector<std::vector<FileState*>> table_scans;
  std::uint64_t conn_gen = 0;  // changes whenever the connection is replaced
  bool tx_active = false;
  bool tx_all = false;  // the transaction covers every file (logout_all)
  std::uint64_t tx_serial = 0;  // counts the transactions opened on this thread
  std::vector<const File*> tx_files;
  // Writes to files outside the transaction's list, made while it is open: a rollback
  // makes them again on their own.
  struct Unlisted {
    const File* file;
    enum class Op { Add, Put, Remove } op;
    std::int64_t pos;
    std::vector<unsigned char> record;
  };
  std::vector<Unlisted> tx_unlisted;
  // Each file's current record as the open transaction found it when it began (its
  // position and version): a rollback keeps those the transaction neither moved nor wrote.
  struct Current {
    const FileState* file;
    std::int64_t pos, ver;
  };
  std::vector<Current> tx_current;
  // The connection to the server lost since the thread's last transaction began: the
  // sentence that says so (a new connection is made once no transaction is open).
  std::string lost;
  // A second connection of the thread, made on first use: numbers taken within the
  // thread's transaction on a server are reserved on it (numbering_connection()).
  std::unique_ptr<Connection> numbering_conn;
  // Reservations made there for adds of the open transaction, whose rows the transaction
  // holds, and the rows of the blocks reserved ahead for them: dropped with its commit, and
  // dropped apart when it is rolled back (a number given out of a block, `in_block`, goes
  // with its block's row).
  std::vector<Reservation> tx_reserved;
  // Numbers of those blocks not yet given to an add (reserve_for_add()), and how many the
  // next block for a table and scope reserves: forgotten when the transaction ends. The
  // numbers are kept by table and scope, in order, so that an add takes the lowest without
  // looking through every spare number of every block.
  std::map<std::pair<std::string, std::string>, std::set<std::int64_t>> tx_spare;
  std::vector<std::pair<std::string, int>> tx_block;
  std::uint64_t tx_spare_serial = 0;  // the transaction they were reserved for
  // Rows a bulk add with reserved numbering still held when it went within the open
  // transaction (bulk.cpp): sent with the rows held by the others, or dropped.
  std::vector<std::pair<File*, std::shared_ptr<CopyIn>>> held_left;
  // The numbers the open transaction's adds on a server gave by hand to AutoNumber keys,
  // by reservation table and scope (hand_number_key()): the numbering connection cannot
  // see those rows, so a number reserved ahead for a bulk add is looked up here.
  std::unordered_map<std::string, std::unordered_set<std::int64_t>> tx_hand_numbers;
  // Rows held back by a bulk add within the open transaction that the server refused when
  // they were sent (their failure told to the operation that sent them): the transaction
  // lacks them, so its commit is refused with this failure and rolls it back.
  int tx_rows_refused = 0, tx_rows_refused_driver = 0;
  std::string tx_rows_refused_text;

  ~ThreadContext() { reset(); }
  void reset();
};

// The calling thread's context for the open database; throws DbError(2) when none.
ThreadContext& thread_context();
Connection& thread_connection(ThreadContext& c);
// A further connection to the open database, of nobody's thread (the process locks'
// connection on a server).
std::unique_ptr<Connection> new_connection(ThreadContext& c);
// The same for the open database `db`, from any thread (the process locks' keeper).
std::unique_ptr<Connection> new_connection(const std::shared_ptr<Shared>& db);
// A connection of its own that only reads, for one long read beside the thread's work (a
// streamed view); none where the engine is a server.
std::unique_ptr<Connection> reading_connection(ThreadContext& c);
// When the thread's connection to the server was lost: notes it (ThreadContext::lost),
// ends the thread's transaction and drops the connection; answers whether it did.
bool drop_lost_connection(ThreadContext& c);
// A session of the process found ended by the server (`words`: the connection's lost text):
// counted for sessions_renewed().
void note_session_lost(const std::string& words);
// A read may be made again on a new connection should it find the thread's ended (a
// restart, its session ended from outside): asked before the read, true outside a
// transaction with no rows a bulk add holds back (a read that sends them is a write).
bool may_read_anew();
// After a read asked so: whether it failed (`rc`) because the server ended the thread's
// connection, which the read's retry then replaces. Never for another failure.
bool read_met_ended_connection(int rc);
unsigned long sessions_renewed_count();
std::string last_session_lost_text();
FileState& file_state(ThreadContext& c, const File& f);
// The file's state for its error alone, without making a connection (the thread's may have
// been dropped with the server's: telling a failure makes none).
FileState& file_error_state(ThreadContext& c, const File& f);
// Per-table write generation on this thread (changes when this thread writes the table
// or a transaction ends), so that read-ahead pages are dropped.
std::uint64_t& table_generation(ThreadContext& c, int table_id);
void bump_all_generations(ThreadContext& c);
// The files' current records forgotten (a transaction that wrote them was undone): a put or
// a remove needs the record read again.
void forget_current_records(ThreadContext& c);
// Notes each file's current record as a transaction begins, and after its rollback
// forgets those the transaction moved or wrote (the rollback took their rows and versions
// back); the others, read before it began, stay the files' current records.
void note_current_records(ThreadContext& c);
void forget_records_moved_since_begin(ThreadContext& c);
// Notes that `st` reads ahead on its file's table (see ThreadContext::table_scans).
void note_scan(ThreadContext& c, FileState& st);
// Makes sure the table of `f` (and every file on it) exists as defined.
void ensure_schema(ThreadContext& c, const File& f);
// Creates the table of `f` with its key indexes when it is missing (and brings it to its
// definition when it is there), whatever was checked before; throws DbError.
void create_table(ThreadContext& c, const File& f);
// Drops the table of `f` (REMOVE of a table file); throws DbError (2 when it is missing).
void drop_table(ThreadContext& c, const File& f);
// Makes the key indexes of the table of `f` that are missing or differ from its
// definition, so that a table found with such indexes is usable again; throws DbError (40
// when the rows break a unique key: the indexes are left as they were; the table's code
// when it has another problem).
void build_key_indexes(ThreadContext& c, const File& f);
// Notes a successful write for a rollback of the thread's transaction when the file's
// table is not among the transaction's files.
void note_write(ThreadContext& c, const File& f, ThreadContext::Unlisted::Op op, std::int64_t pos);
// Rolls the thread's transaction back, keeping the noted writes (made again inside the
// transaction, which then commits); throws DbError.
void rollback_keeping_unlisted(ThreadContext& c);
// SQL fragments shared by the schema and the queries.
std::string key_expr(const Dialect& d, const Key::Component& c);
// A value (a parameter, a column of another table) as key_expr(c) is compared with it: the
// value itself, folded for a component of a Folded key.
std::string key_value(const Dialect& d, const Key::Component& c, const std::string& value);
std::string empty_condition(const Dialect& d, const Key& k);
int busy_timeout_ms(ThreadContext& c);
// How long one statement of the numbering connection waits for a lock before it is tried
// again (within the busy time-out in all).
inline constexpr int kNumberingWaitMs = 100;
// The SQL of the next number of an AutoNumber key: above the highest on file and the
// highest reserved. Parameters: the key's leading components from ?first, then the
// reservation's table name (reservation_table_of) and scope.
std::string next_number_sql(const Dialect& d, const File& f, const Key& k, int first);
// Makes the tables of the keys numbered together with `k` (next_number_sql reads them).
void ensure_numbered_together(ThreadContext& c, const Key& k);
// The reservation table (reservation.cpp) and its creation with the database.
const std::string& reservation_table();
// Makes the reservation table, or gives one made before blocks were kept in a row its
// column for a block's first number (the rows it holds are single numbers).
void create_reservation_table(Connection& conn);
// Whether the reservation table is there in its present shape.
bool reservation_table_current(Connection& conn);
// The server's functions through which the stations make and drop the backups kept inside
// the database (backup.cpp): whether they are there, and their making (by the owner of the
// company's tables, with the database's upkeep). On an engine without such backups: there,
// and nothing is made. `keep_floor` is the fewest generations of a stem the function keeps
// whatever its caller asks (the owner's count); 0 keeps the one the function there has
// (1, the caller's count, when there is none); `kinds` the program's kinds of backup as the
// function's text holds them (set_server_backup_floor()), none given keeping those there.
bool backup_functions_present(Connection& conn);
void make_backup_functions(Connection& conn, int keep_floor = 0, const std::string* kinds = nullptr);
// Whether the connection's user may make, alter and drop the company's tables (its owner
// may; the stations' role may not). True on an engine without users.
bool may_change_tables(Connection& conn);
// Whether a number taken now is reserved on the thread's numbering connection: on a server
// (several writers) within the thread's transaction. Reserved there, it is committed at
// once, so that every other station skips it while the transaction stays open, and the
// numbering lock is never held into the caller's transaction.
bool reserves_apart(Connection& conn);
Connection& numbering_connection(ThreadContext& c);
// Reserves the next number of `k` (an AutoNumber key of `f`) for the buffer's leading
// values on the numbering connection and puts it in the buffer; throws DbError.
Reservation reserve_apart(ThreadContext& c, File& f, Key& k);
// The same for an add within the thread's transaction: a transaction that adds many rows
// of one file has their numbers reserved in blocks (1, 2, 4, ... up to 1,024 numbers, a
// block one row), the ones not used free again when the transaction ends.
Reservation reserve_for_add(ThreadContext& c, File& f, Key& k);
// A number again for an add within the thread's transaction whose reserved number a row of
// that same transaction holds (added with its own number): the numbering connection cannot
// see that row, so the number is taken above what the transaction sees (its own rows,
// every station's committed rows and every reservation) and then reserved on the
// numbering connection; throws DbError.
Reservation reserve_above_own(ThreadContext& c, File& f, Key& k);
// Drops a reservation on `conn` (within its transaction when one is open); throws DbError.
void drop_reservation(Connection& conn, const Reservation& r);
// Drops the reservations of the rows the thread's transaction added (tx_reserved), within
// it, one statement for each table and scope: called as it commits, so that they go with
// the commit that shows the rows. Throws DbError.
void drop_used_reservations(ThreadContext& c);
// The rows the thread's bulk adds hold back with their numbers reserved ahead (bulk.hpp):
// sent before the thread's next operation on a file and before its transaction commits
// (throws DbError with the failure, the rows of every file then dropped), dropped when it
// is rolled back.
void send_held_rows();
void drop_held_rows();
// Whether a bulk add of the thread holds rows back (not yet sent).
bool holding_rows();
// Notes the numbers the buffer of `f` gives by hand to its AutoNumber keys, for an add
// within the thread's transaction on a server (tx_hand_numbers).
void note_hand_numbers(ThreadContext& c, File& f);
// Whether the open transaction added a row of `k`'s numbering with `number` by hand, within
// the buffer's leading values.
bool hand_number_taken(const ThreadContext& c, const File& f, const Key& k, std::int64_t number);
// The transaction begun or ended: what it noted of its rows goes.
void forget_transaction_rows(ThreadContext& c);
// The thread's transaction ended: committed, its reservations went with it; else they are
// dropped on the numbering connection, so that their numbers are free again.
void end_transaction_reservations(ThreadContext& c, bool committed);

// The SQL of every statement that reads the file by one of its keys (for checking plans).
std::vector<std::pair<const Key*, std::string>> keyed_statements(const File& f, const Dialect& d);

// Registry.
int register_file(File* f);    // returns the file id
void unregister_file(File* f);
int table_id_of(const std::string& table);

// "?n": a numbered parameter.
template <class N>
std::string qparam(N n) {
  std::string s = "?";
  s += std::to_string(n);
  return s;
}

// Value conversion between record fields and statements.
// `in_place`: texts are bound without a copy, so the record must stay as it is until the
// statement has stepped for the last time with them (a record buffer, never a temporary).
void bind_field(Statement& st, int param, const Field& f, const void* record, int element, bool in_place = false);
void read_field(Statement& st, int column, const Field& f, void* record, int element);
std::string column_decl(const Dialect& d, const Field& f);

}  // namespace klv::db::internal
