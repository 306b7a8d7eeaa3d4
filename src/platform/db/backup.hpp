#pragma once
// Backups of the company database: a consistent copy as of one moment, taken while other
// stations and threads go on writing (their transactions neither wait for it nor appear
// half in it), and dated generations of such copies in a folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/db/server_wait.hpp"

namespace klv::db {

class File;

// Copies the open company database to `target`, which must not exist. The copy is made
// beside the target under a temporary name and renamed into place when complete, so a
// failed backup leaves no file. 0; 2 when no database is open; 5 when the target exists
// or cannot be written; 90 for an engine error. A failure is the thread's file error.
int backup_database(const std::filesystem::path& target);

// The backups of `stem` in `folder` (<stem>-YYYYMMDD-HHMMSS-mmm.db), oldest first.
std::vector<std::filesystem::path> backup_generations(const std::filesystem::path& folder, std::string_view stem);

// Backs the database up into `folder` (made when missing) as <stem> followed by the local
// date and time, then removes the oldest backups of `stem` beyond `keep` (at least 1).
// 0 with the new file in `made`, or the error of backup_database() (no backup removed).
// On a database server that lets the company's user make schemas, this generation and those
// below are kept inside the company database instead (server_backups()): `folder` is not
// used and `made` holds the backup's name.
// `told`, when given, is called on the calling thread about ten times a second while the
// copy is made, with how far it has come (for a person waiting for it).
struct BackupProgress {
  std::int64_t bytes = 0;  // of the copy written so far
  std::int64_t of = 0;     // about what the whole copy takes; 0 when not known
  bool inside = false;     // a copy inside the server's database, which grows out of sight
};
int backup_generation(const std::filesystem::path& folder, std::string_view stem, int keep,
                      std::filesystem::path* made = nullptr,
                      const std::function<void(const BackupProgress&)>& told = {});

// The backups of every stem in `folder` (<stem>-YYYYMMDD-HHMMSS-mmm.db), oldest first
// (by the date and time in their names).
std::vector<std::filesystem::path> all_backup_generations(const std::filesystem::path& folder);

// The generations of `stem` kept inside the company database on a server
// (<stem>-YYYYMMDD-HHMMSS-mmm, each a schema "_klv_backup_<name>" holding its copies of the
// tables), oldest first; empty for a database file or when nothing can be read.
std::vector<std::string> server_backups(std::string_view stem);

// The generations of every stem kept inside the company database on a server, oldest
// first (by the date and time in their names); empty as server_backups().
std::vector<std::string> all_server_backups();

// The tables that the backup `name` (of server_backups()) holds, in name order (those it
// holds as empty, without a copy, among them); empty when there is no such backup (or no
// database).
std::vector<std::string> server_backup_tables(std::string_view name);

// Puts the rows of every table that the backup `name` (of server_backups()) holds back into
// the company's table of that name, in one transaction (the thread's when one is open):
// each such table then equals its copy, row positions included (one held as empty is
// emptied); tables the backup does not
// hold, and those named in `leave`, are left as they are. 0; 2 when there is no such backup
// or a table of it is missing from the company; 47 when a table's columns are no longer
// those of its copy (nothing is changed then); 32 when the write lock is not had in time;
// or the file error.
int restore_backup(std::string_view name, const std::vector<std::string>& leave = {});

// A copy of some files only: their tables, as of one moment (every table of one snapshot),
// in a database file of their own at `target` (which must not exist), with the rows and
// columns as stored. Codes as backup_database(); 2 also when a file's table is missing.
int backup_files(const std::vector<File*>& files, const std::filesystem::path& target);

// backup_files() as a dated generation in `folder`, keeping the newest `keep` (as
// backup_generation()).
int backup_files_generation(const std::vector<File*>& files, const std::filesystem::path& folder,
                            std::string_view stem, int keep, std::filesystem::path* made = nullptr);

// On a server: the fewest generations of a stem that the server's backup function keeps,
// whatever count a station asks for (the stations' role may run the function but not
// change it): `keep` (at least 1), written into the function by the owner of the company's
// tables when the company is made, moved or brought up to date; until then the caller's
// count holds. A later upkeep of the database keeps it. 0; the file error
// when the function cannot be made (5 for a user who does not own it). Nothing to do on a
// database file (0).
//
// `kinds`, when given, are the backups the program makes on a server: each stem and the
// tables its generations hold (none named: every table of the company but the layer's
// bookkeeping). The function then takes only those stems, each with none but its tables,
// so that the program's own take of a stem holds every table any other generation of it
// holds and pushes out each beyond the count kept: a caller cannot fill a stem with copies
// the program's backups never push out. The generations already there that the program did
// not make (another stem, a bookkeeping table, a table outside its stem's) are dropped.
struct ServerBackupKind {
  std::string stem;
  std::vector<std::string> tables;
};
int set_server_backup_floor(int keep, const std::vector<ServerBackupKind>& kinds = {});
// The count set_server_backup_floor() wrote there; 0 on a database file, or without one.
int server_backup_floor();

// backup_files_generation() made beside the caller: start() answers once the copy's one
// snapshot is taken (the copy holds the files as they were then, whatever the caller writes
// next), and writing the file, its sync, putting it in place and removing the oldest
// generations go on on a thread of their own. A generation kept inside a server's database
// is made whole by start() on the caller's connection when the caller has no transaction
// open (the copy never leaves the server, so it takes little longer than the snapshot). finish() waits for them and answers the
// code of backup_files_generation() (the thread's file error set as it would set it); the
// destructor waits too. A start() that fails has finished (no thread left).
class BackupBeside {
 public:
  BackupBeside() = default;
  ~BackupBeside();
  BackupBeside(const BackupBeside&) = delete;
  BackupBeside& operator=(const BackupBeside&) = delete;
  int start(const std::vector<File*>& files, const std::filesystem::path& folder, std::string_view stem, int keep);
  int finish();

 private:
  std::thread worker_;
  SilenceRelay relay_;  // the worker's questions about a silent server, asked here
  int code_ = 0, driver_code_ = 0;
  std::string message_;
};

// A cheap copy of one file's rows: a table of the company database itself
// ("_klv_copy_<name>", beside the data layer's own tables; no view, scan or count of a file
// sees it), brought to the file's rows as they are on each call, so no new database file
// is written. From the first copy on, the file's table notes (by triggers, into
// "_klv_copy_<name>_changed") the positions of the rows added, changed or removed, and a
// copy writes only those; when the file's table was made anew (its columns changed, a
// rebuild) the copy is made whole again. It runs in a transaction of its own (in the
// thread's when one is open, and undone with it). 0; 32 when the write lock is not had in
// time; or the file error.
int copy_table(File& f, std::string_view name);

// The rows of the copy `name`; -1 when there is none (or no database).
std::int64_t copy_table_rows(std::string_view name);

// BYTES(file): the size of the file as its records take it, the number of records times
// the record's length; -1 when the file cannot be counted (the file error is set).
std::int64_t bytes(File& f);

// EMPTY(file): removes every record of the file at once (in the thread's transaction when
// one is open, and undone with it). 0 or the file error.
int empty(File& f);

// REMOVE(file) of a table file: drops its table, keys and recorded definition (in the
// thread's transaction when one is open, and undone with it). The next use of the file,
// or create_table(), makes it again, empty. 0; 2 when the table is not there; or the
// file error.
int remove_table(File& f);

}  // namespace klv::db
