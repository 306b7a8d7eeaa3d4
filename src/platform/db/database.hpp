#pragma once
// The company database: opened once per process; each thread gets its own connection
// on first use. Opening creates missing tables and indexes and adds missing columns for
// every file defined in the process.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/backend.hpp"

namespace klv::db {

// A table that does not match its file's definition.
struct SchemaProblem {
  std::string file;   // the label of the file that defines the table
  int code = 0;       // 47: a column is missing or of another type; 46: a key index is missing or different
  std::string text;   // what is wrong, naming the file and the columns or indexes
};

class Database {
public:
  // Opens the company database at `path` (creating it when missing and options.create
  // is set) and brings the tables of all defined files up to date. Returns 0 or an
  // error code: 2 missing, 5 no access, 47 not a company database, 90 engine error
  // (the text is in error()). A database already open is closed first.
  // On a server, a database whose tables are older than this program (or lack one) is
  // brought up to date only by a user who may change its tables (their owner): opened by
  // another (a station's role), open() changes nothing and gives 5 with the reason, and
  // behind() is true until the next open().
  static int open(const std::string& path, const OpenOptions& options = {},
                  std::unique_ptr<Backend> backend = nullptr);
  static bool behind();
  // Closes the database for the process; threads drop their connections on their next
  // use. Open transactions of other threads are rolled back by the engine.
  static void close();
  static bool is_open();
  // Gathers the engine's statistics of every table (run after a bulk load; close()
  // refreshes those of the tables the station used). 0, or the error (32 when locked).
  static int analyze();
  static std::string path();
  // The tables found not to match their definitions since open(), in name order. Such a
  // table is left as it is, and every operation on it gives its code (46 or 47, with the
  // text as the driver's message): open() does not fail for it. Files defined after
  // open() are checked on their first use.
  static std::vector<SchemaProblem> schema_problems();
  // Whether the file is a company database (reads only its header, changes nothing).
  static bool is_company_file(const std::string& path, Backend* backend = nullptr);
  // Whether `path` names the open database's file or one of its engine's files beside it
  // ("-wal", "-shm", "-journal"), by the file's identity whatever path names it: a file
  // the process never opens itself while the database is open (closing the descriptor
  // would let go every lock the engine holds on it for the process).
  static bool is_own_file(const std::string& path);
  // Waits at most `seconds` for the database's write lock and lets it go again at once:
  // a lock held by a station that died is released by the system, and its unfinished
  // transaction is rolled back when the next station takes the database over. 0 when
  // the lock was had (also when this thread holds it in its own transaction), 32 when
  // not in time, 2 when no database is open. Recorded as the thread's file error.
  static int wait_for_write_lock(int seconds);
  // The engine's quick check of the whole company database (every page and record; not
  // the indexes against the rows): 0 when it is whole, 90 when it is damaged (the
  // thread's error then names the first finding, "database disk image is malformed:
  // ..."), or the error of the check itself. A server keeps its own pages: 0 there.
  static int quick_check();

  // The same check behind the work. start_damage_check() starts it on a thread and a
  // read-only connection of its own and returns at once (on a file in WAL mode its long
  // read holds up no writer); its findings are kept for this opening. close() stops it
  // (its read is interrupted) and waits for its thread. A server keeps its own pages: there
  // the check finds the database sound at once, without a thread or a connection.
  static void start_damage_check();
  // What the checks of this opening found: not finished (none has, and `wait` is false;
  // with `wait` this waits for the first to end), or the answer of quick_check(): 0 sound,
  // 90 damaged, or the error of the check itself, with its text. A newer check's finding
  // replaces an older one's. Not finished either when no check was started.
  struct DamageFinding {
    bool finished = false;
    int code = 0;
    std::string text;  // the first finding, "database disk image is malformed: ..."
  };
  static DamageFinding damage_finding(bool wait);
  // Whether damage_finding(true) would answer within `within`: waits until it would, or
  // for `within`, whichever is first. True when there is nothing to wait for.
  static bool damage_finding_within(std::chrono::milliseconds within);
  // Asks for the check again behind the work: it reads the file again only when a
  // connection has committed a change to it since the last check read it, and not before
  // a pause after the last whole read of fifty times its length (the checks read at most
  // about 2 % of the time, whatever the size of the company). Never waited on.
  static void check_damage_again();
  // `tell` is called once in an opening, with the finding's text, when a check finds
  // damage: on the check's thread, or at once on the calling thread when one already has;
  // those who wait for the finding get it after the call. Replaced by the next call;
  // forgotten by close(), which waits for a call in progress. `tell` must not wait for
  // the finding.
  static void when_damaged(std::function<void(const std::string& finding)> tell);
};

// Paused, the checks behind the work wait before they read (as a check of a large file is
// still reading when the work begins); the paused checks go on when this is undone. For
// tests that need a check in flight.
void pause_damage_checks(bool paused);

// The calling thread's connection to the company database (opened on first use).
// Throws DbError (2 when no company database is open).
Connection& connection();

// Drops the calling thread's connection and per-thread file state (rolls back an open
// transaction). Threads do this when they end.
void release_thread();

}  // namespace klv::db
