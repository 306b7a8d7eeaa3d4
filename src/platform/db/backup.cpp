// Backups of the company database: one snapshot copied into a new embedded database file
// (row by row from the server, the layer's bookkeeping left out), synced and put in place,
// and the dated generations of such copies kept and pruned; on a server the generations are
// copies inside the company database (a schema each), with their listing and restore.
#include "platform/db/backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/file.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/named_lock.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/server_wait.hpp"
#include "platform/db/statement_time.hpp"
#include "platform/db/transaction.hpp"

namespace klv::db {

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int code = 0;
  int driver_code = 0;
  std::string message;
};

void run_once(Statement& s) {
  while (s.step()) {
  }
  s.reset();
}

// The data layer's own bookkeeping, left out of a backup written row by row: the server's
// mark and index notes, the recorded definitions (so that the copy, opened as a company
// database, makes its key indexes as defined) and the numbers held by running programs.
constexpr const char* kBookkeeping[] = {"_klv_company", "_klv_index", "_klv_schema", "_klv_reserved"};

bool is_bookkeeping(std::string_view table) {
  return std::any_of(std::begin(kBookkeeping), std::end(kBookkeeping), [&](const char* b) { return table == b; });
}

// A column's type in the embedded engine for the type another engine declares.
std::string embedded_type(std::string type) {
  for (char& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (type.find("int") != std::string::npos) return "INTEGER";
  if (type.find("double") != std::string::npos || type.find("real") != std::string::npos ||
      type.find("float") != std::string::npos || type.find("numeric") != std::string::npos)
    return "REAL";
  return "TEXT";
}

// For an engine that writes no database file (the server): the tables, read in one
// read-only snapshot of `c`, written row by row into a new company database file `temp`
// of the embedded engine, each with its columns and record positions as stored. Opened
// as a company database, the copy makes its key indexes as the definitions give them.
// `pinned`, when given, is told once the snapshot is taken.
void copy_rows_into_file(Connection& c, const std::vector<std::string>& tables, const fs::path& temp,
                         const std::function<void()>& pinned = {}) {
  const Dialect& d = c.dialect();
  OpenOptions options;
  std::unique_ptr<Connection> out;
  try {
    out = make_sqlite_backend()->connect(temp.string(), options);
  } catch (const DbError& e) {
    throw DbError(DriverError, e.driver_code(), e.what());
  }
  const Dialect& od = out->dialect();
  out->exec("PRAGMA journal_mode=DELETE");
  out->exec("PRAGMA synchronous=OFF");
  c.exec(d.snapshot_begin);
  try {
    // Every table is there before anything is written (the transaction's first statement
    // takes its snapshot; every table is read from it).
    std::vector<std::vector<ColumnInfo>> described;
    for (const std::string& t : tables) {
      described.push_back(c.column_info(t));
      if (described.back().empty()) throw DbError(FileNotFound, 0, "no table " + t);
    }
    if (pinned) {
      Statement& first = c.prepare("SELECT 1");
      while (first.step()) {
      }
      first.reset();
      pinned();
    }
    out->exec("BEGIN");
    for (std::size_t n = 0; n < tables.size(); ++n) {
      const std::string& t = tables[n];
      const std::vector<ColumnInfo>& columns = described[n];
      std::string create = "CREATE TABLE " + od.quote(t) + " (", insert = "INSERT INTO " + od.quote(t) + " VALUES (";
      bool positioned = false;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& col = columns[i];
        const bool pos = col.name == "_pos";
        positioned = positioned || pos;
        create += (i ? ", " : "") + od.quote(col.name) + " " +
                  (pos && col.primary_key ? od.position_column : embedded_type(col.type));
        insert += (i ? ", ?" : "?") + std::to_string(i + 1);
      }
      out->exec(create + ")");
      Statement& write = out->prepare(insert + ")");
      // Pages in position order, so memory stays the same however large the table.
      constexpr int kPage = 2000;
      Statement& read = c.prepare("SELECT * FROM " + d.quote(t) +
                                  (positioned ? " WHERE " + d.quote("_pos") + " > ?1 ORDER BY " + d.quote("_pos") +
                                                    " LIMIT " + std::to_string(kPage)
                                              : std::string()));
      std::int64_t after = -1;
      for (bool more = true; more;) {
        if (positioned) read.bind_int(1, after);
        int rows = 0;
        while (read.step()) {
          ++rows;
          for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            switch (read.column_type(i)) {
              case ColumnType::Null: write.bind_null(i + 1); break;
              case ColumnType::Integer: write.bind_int(i + 1, read.column_int(i)); break;
              case ColumnType::Real: write.bind_real(i + 1, read.column_real(i)); break;
              default: write.bind_text(i + 1, read.column_text(i)); break;
            }
            if (columns[static_cast<std::size_t>(i)].name == "_pos") after = read.column_int(i);
          }
          run_once(write);
        }
        read.reset();
        more = positioned && rows == kPage;
      }
    }
    out->exec("COMMIT");
    c.rollback();  // read only: nothing to keep
  } catch (...) {
    try {
      c.rollback();
    } catch (...) {
    }
    throw;
  }
}

// The whole database into `temp`.
void copy_database(Connection& c, const fs::path& temp) {
  if (c.dialect().backup_into.empty()) {
    std::vector<std::string> tables;
    Statement& list = c.prepare(c.dialect().list_tables);
    while (list.step())
      if (!is_bookkeeping(list.column_text(0))) tables.emplace_back(list.column_text(0));
    list.reset();
    std::sort(tables.begin(), tables.end());
    copy_rows_into_file(c, tables, temp);
    return;
  }
  Statement& s = c.prepare(c.dialect().backup_into);
  s.bind_text(1, temp.string());
  run_once(s);
}

// The copy on disk before it is put in place.
void sync_file(const fs::path& temp) {
  const int out = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  const bool synced = out >= 0 && ::fdatasync(out) == 0;
  if (out >= 0) ::close(out);
  if (!synced) throw DbError(AccessDenied, 0, "cannot write " + temp.string());
}

// The tables into a new database `temp`, read in one transaction: one snapshot. `pinned`,
// when given, is told once the snapshot is taken (before the rows are written).
void copy_tables(Connection& c, const std::vector<std::string>& tables, const fs::path& temp,
                 const std::function<void()>& pinned = {}) {
  const Dialect& d = c.dialect();
  if (d.attach_as.empty()) {
    copy_rows_into_file(c, tables, temp, pinned);
    sync_file(temp);
    return;
  }
  const std::string as = d.quote("klv_backup");
  // Made here: the connection attaches files that exist only (an empty file is an empty
  // database to the engine).
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
  if (fd < 0) throw DbError(AccessDenied, 0, "cannot create " + temp.string());
  ::close(fd);
  Statement& attach = c.prepare(d.attach_as + as);
  attach.bind_text(1, temp.string());
  run_once(attach);
  try {
    // The new file is a temporary one until it is complete (a copy that fails is removed):
    // it is written without a journal and without a sync per step, and synced once when
    // the copy is done (below).
    c.exec("PRAGMA " + as + ".journal_mode=OFF");
    c.exec("PRAGMA " + as + ".synchronous=OFF");
    c.exec("BEGIN");
    for (const std::string& t : tables)
      if (c.table_columns(t).empty()) throw DbError(FileNotFound, 0, "no table " + t);
    if (pinned && !tables.empty()) {
      // The first read of the transaction takes its snapshot; every table is read from it.
      Statement& first = c.prepare("SELECT 1 FROM main." + d.quote(tables.front()) + " LIMIT 1");
      run_once(first);
      pinned();
    }
    for (const std::string& t : tables) {
      c.exec("CREATE TABLE " + as + "." + d.quote(t) + " AS SELECT * FROM main." + d.quote(t));
    }
    c.exec("COMMIT");
  } catch (...) {
    try {
      c.exec("ROLLBACK");
    } catch (...) {
    }
    c.exec(d.detach + as);
    throw;
  }
  c.exec(d.detach + as);
  sync_file(temp);
}

// Whom backup_generation() tells how far its copy has come, while it runs on this thread.
thread_local const std::function<void(const BackupProgress&)>* t_told = nullptr;

// The bytes of the company database file and of its write-ahead log (pages committed there
// and not yet written back into the file are copied too), which a copy of it takes at most
// about as many of; 0 on a server.
std::int64_t database_file_bytes() {
  if (connection().dialect().backup_into.empty()) return 0;
  std::error_code ec;
  const auto n = fs::file_size(Database::path(), ec);
  if (ec) return 0;
  std::error_code wec;
  const auto wal = fs::file_size(Database::path() + "-wal", wec);
  return static_cast<std::int64_t>(n) + (wec ? 0 : static_cast<std::int64_t>(wal));
}

// Runs the copy on a thread of its own: its own connection reads one snapshot of the
// committed data, whatever transaction the calling thread has open.
template <class Copy>
Outcome copy_into(const fs::path& temp, Copy copy) {
  Outcome out;
  std::function<void()> meanwhile;
  if (t_told) {
    // The copy's file as it grows, against the company's.
    meanwhile = [told = t_told, &temp, of = database_file_bytes()] {
      std::error_code ec;
      const auto n = fs::file_size(temp, ec);
      (*told)({ec ? 0 : static_cast<std::int64_t>(n), of, false});
    };
  }
  // A silent server's question goes to the calling thread, whose person started the copy.
  run_beside([&] {
    try {
      LongStatements longer(kLongStatementSeconds);  // a table copied whole
      copy(connection(), temp);
    } catch (const DbError& e) {
      out = {e.code() == 0 ? DriverError : e.code(), e.driver_code(), e.what()};
    } catch (const std::exception& e) {
      out = {DriverError, 0, e.what()};
    }
    release_thread();
  }, meanwhile);
  return out;
}

std::string stamp(std::chrono::system_clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

// <stem>-YYYYMMDD-HHMMSS-mmm followed by `tail`.
bool is_stamped_name(std::string_view name, std::string_view stem, std::string_view tail) {
  const std::string head = std::string(stem) + "-";
  if (name.size() != head.size() + 19 + tail.size() || name.compare(0, head.size(), head) != 0) return false;
  if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return false;
  const std::string_view mid = name.substr(head.size(), 19);
  for (std::size_t i = 0; i < mid.size(); ++i) {
    const bool dash = i == 8 || i == 15;
    if (dash ? mid[i] != '-' : (mid[i] < '0' || mid[i] > '9')) return false;
  }
  return true;
}

bool is_generation_name(const std::string& name, std::string_view stem) { return is_stamped_name(name, stem, ".db"); }

// <stem>-YYYYMMDD-HHMMSS-mmm followed by `tail`, whatever the (non-empty) stem.
bool is_stamped_name_of_any_stem(std::string_view name, std::string_view tail) {
  if (name.size() <= 20 + tail.size()) return false;
  return is_stamped_name(name, name.substr(0, name.size() - tail.size() - 20), tail);
}

// Orders names of is_stamped_name_of_any_stem() by their date and time, then by name.
void sort_by_stamp(std::vector<std::string>& names, std::size_t tail) {
  auto key = [tail](const std::string& n) { return std::string_view(n).substr(n.size() - tail - 19, 19); };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::string_view ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a < b;
  });
}

// The file a copy is written into before it is put in place: beside the target, named for
// this station, process and copy, so that no other copy writes into it (two stations
// backing up in the same millisecond choose the same target).
fs::path partial_name(const fs::path& target) {
  static std::atomic<unsigned> copies{0};
  return target.string() + "." + station_name() + "-" + std::to_string(::getpid()) + "-" + std::to_string(++copies) +
         ".partial";
}

// Puts the finished copy `temp` in place as `target`, never over a file that is there
// (another station's backup of the same name): 0, or EEXIST when the name is taken, or
// another errno. A folder whose file system has no hard links takes a rename after a look.
int place_exclusively(const fs::path& temp, const fs::path& target) {
  if (::link(temp.c_str(), target.c_str()) == 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  const int err = errno;
  if (err == EEXIST) return EEXIST;
  if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK) return err;
  std::error_code ec;
  if (fs::exists(target, ec)) return EEXIST;
  fs::rename(temp, target, ec);
  return ec ? ec.value() : 0;
}

template <class Copy>
int backup_with(const fs::path& target, Copy copy, const std::function<bool(fs::path&)>& next_name = {},
                fs::path* placed_as = nullptr) {
  if (!Database::is_open()) {
    set_error(FileNotFound);
    return FileNotFound;
  }
  std::error_code ec;
  if (fs::exists(target, ec)) {
    set_error(AccessDenied, nullptr, 0, "the backup file exists: " + target.string());
    return AccessDenied;
  }
  const fs::path temp = partial_name(target);
  fs::remove(temp, ec);
  const Outcome out = copy_into(temp, copy);
  if (out.code != 0) {
    fs::remove(temp, ec);
    set_error(out.code, nullptr, out.driver_code, out.message);
    return out.code;
  }
  ::chmod(temp.c_str(), 0640);
  fs::path name = target;
  int placed = place_exclusively(temp, name);
  // A generation takes the next free name when another station's took this one meanwhile.
  for (int tries = 0; placed == EEXIST && next_name && tries < 1000 && next_name(name); ++tries)
    placed = place_exclusively(temp, name);
  if (placed != 0) {
    fs::remove(temp, ec);
    set_error(AccessDenied, nullptr, 0,
              placed == EEXIST ? "the backup file exists: " + name.string()
                               : "the backup could not be put in place: " + name.string());
    return AccessDenied;
  }
  if (placed_as) *placed_as = name;
  set_error(0);
  return 0;
}

template <class Copy>
int generation_with(const fs::path& folder, std::string_view stem, int keep, fs::path* made, Copy copy);

}  // namespace

int backup_database(const fs::path& target) { return backup_with(target, copy_database); }

int backup_files(const std::vector<File*>& files, const fs::path& target) {
  std::vector<std::string> tables;
  for (File* f : files) tables.push_back(f->table());
  return backup_with(target, [&](Connection& c, const fs::path& temp) { copy_tables(c, tables, temp); });
}

std::vector<fs::path> backup_generations(const fs::path& folder, std::string_view stem) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && is_generation_name(it->path().filename().string(), stem)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<fs::path> all_backup_generations(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && is_stamped_name_of_any_stem(name, ".db")) names.push_back(name);
  }
  sort_by_stamp(names, 3);
  std::vector<fs::path> out;
  for (const std::string& n : names) out.push_back(folder / n);
  return out;
}

namespace {

// The folder made when missing and a generation's name not taken yet in it (a later
// millisecond when two backups fall in the same one); 0 or 5 with the error set.
int generation_target(const fs::path& folder, std::string_view stem, fs::path& target) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    set_error(AccessDenied, nullptr, 0, "the backup folder cannot be made: " + folder.string());
    return AccessDenied;
  }
  auto when = std::chrono::system_clock::now();
  for (;;) {
    target = folder / (std::string(stem) + "-" + stamp(when) + ".db");
    if (!fs::exists(target, ec)) break;
    when += std::chrono::milliseconds(1);
  }
  return 0;
}

// The oldest generations of `stem` beyond `keep` removed.
void prune_generations(const fs::path& folder, std::string_view stem, int keep) {
  std::error_code ec;
  auto all = backup_generations(folder, stem);
  const std::size_t k = static_cast<std::size_t>(std::max(keep, 1));
  for (std::size_t i = 0; i + k < all.size(); ++i) fs::remove(all[i], ec);
}

template <class Copy>
int generation_with(const fs::path& folder, std::string_view stem, int keep, fs::path* made, Copy copy) {
  fs::path target;
  if (int rc = generation_target(folder, stem, target); rc != 0) return rc;
  fs::path placed;
  const auto next_name = [&](fs::path& name) { return generation_target(folder, stem, name) == 0; };
  if (int rc = backup_with(target, copy, next_name, &placed); rc != 0) return rc;
  if (made) *made = placed;
  prune_generations(folder, stem, keep);
  set_error(0);
  return 0;
}

// Generations inside a server's company database: a schema "_klv_backup_<name>" each, its
// tables copied from the company's in one transaction, so every table is copied from one
// snapshot and nothing leaves the server (through the owner's function: a table empty then
// only named, kEmptyTablesNote, and the generation pushed out refilled as the new one).
constexpr std::string_view kBackupSchema = "_klv_backup_";

std::string backup_schema(std::string_view name) { return std::string(kBackupSchema) + std::string(name); }

int sqlstate(const char* state) { return static_cast<int>(std::strtol(state, nullptr, 36)); }

// The server refused the company's user a schema of its own: the generation is made as a
// file instead.
struct SchemaRefused {};

// Whether `c` keeps the generations of `stem` inside the database: the engine has schemas
// and the schema's name fits its names whole.
bool keeps_backups_inside(const Connection& c, std::string_view stem) {
  const Dialect& d = c.dialect();
  return !d.backup_begin.empty() &&
         (d.max_identifier == 0 || kBackupSchema.size() + stem.size() + 20 <= d.max_identifier);
}

std::string first_text(Statement& s) {
  std::string out = s.step() ? std::string(s.column_text(0)) : std::string();
  s.reset();
  return out;
}

std::vector<std::string> column_names(Connection& c, const std::string& schema, const std::string& table) {
  std::vector<std::string> out;
  Statement& s = c.prepare(c.dialect().schema_columns);
  s.bind_text(1, schema);
  s.bind_text(2, table);
  while (s.step()) out.emplace_back(s.column_text(0));
  s.reset();
  return out;
}

// The names of the generations of `stem` in the database, oldest first.
std::vector<std::string> list_inside(Connection& c, std::string_view stem) {
  std::vector<std::string> out;
  Statement& s = c.prepare(c.dialect().list_schemas);
  while (s.step()) {
    const std::string_view n = s.column_text(0);
    if (n.substr(0, kBackupSchema.size()) != kBackupSchema) continue;
    const std::string_view name = n.substr(kBackupSchema.size());
    if (is_stamped_name(name, stem, "")) out.emplace_back(name);
  }
  s.reset();
  std::sort(out.begin(), out.end());
  return out;
}

// The function a generation is made through on a server. It runs with the rights of its
// owner, the owner of the company's tables, so that a station's role, which may make no
// schema or table, still backs up before it posts; and it takes nothing of the caller's
// choosing beyond what it checks: the stem (letters, digits and '_'), the tables (each one
// of the company's own schema) and how many of the stem's generations are kept, which is
// never fewer than the owner's count written into the function (its `keep_floor`: the
// company's setting, set by the owner when the company is made, moved or brought up to
// date), so a caller asking to keep one cannot shrink the backups the office keeps. It
// names the generation itself, from the server's clock, never after one that is there
// (nothing is overwritten), and drops only the stem's older generations beyond those kept
// whose every table the new one holds too (a copy of one table never pushes out a whole
// company's); the oldest of those it would drop is instead renamed as the new one and its
// tables refilled (since version 6: what a generation pushed out held is gone either way,
// and refilling a table costs its rows where making one costs the server's catalogue work). The newest generation made a day or more before the new one is never dropped
// by it: takes one after the other (a holder of the stations' password, rows deleted first)
// push out no more than that day's. The count kept is at most kKeptMost (or the owner's, when
// more), a stem holds at most twice that and one, and the database at most kStemsMost stems:
// a take past either is refused. Nothing else drops a generation but the owner.
constexpr const char* kBackupFunction = "_klv_backup_take";
// The version of the function's text, as its comment: a company whose function says
// another is brought up to date by its owner (a station is told to have it done).
constexpr const char* kBackupFunctionVersion = "klv backup 6";
// The function's count until the owner sets one: the caller's count holds (a database
// whose stations connect as its owner, or the data layer's own use).
constexpr int kDefaultKeepFloor = 1;
// The most generations of a stem a take keeps, whatever count it asks for (the owner's count
// when that is more), and the most stems the database keeps generations of: a caller that
// takes one after the other, or under one new stem after the other, fills the server's disk
// no further than that.
constexpr int kKeptMost = 10;
constexpr int kStemsMost = 8;
// The functions of earlier versions, which took a schema's or a table's name of the
// caller's choosing (and dropped any backup): dropped as the company is brought up to date.
constexpr const char* kFormerBackupFunctions[] = {"\"_klv_backup_schema\"(TEXT)", "\"_klv_backup_table\"(TEXT, TEXT)",
                                                  "\"_klv_backup_drop\"(TEXT)"};

bool via_functions(Connection& c) { return internal::backup_functions_present(c); }

// Since the function's version 6 a generation makes no table for a table that is empty in
// its snapshot (making a table is the server's catalogue work, about as dear for an empty
// one as for one with rows, and most of a company's tables are empty): their names are
// written on the generation's schema instead, as its comment, this text followed by the
// names as an array's text ("{APVENDOR,APINVB}"). Only the owner, who owns the schema, may
// write it. A generation without it (made by an earlier version, or without the function)
// holds exactly the tables copied.
constexpr std::string_view kEmptyTablesNote = "klv empty tables: ";

// The tables the generation `name` holds: (table, copied) in name order, copied false for a
// table it holds as empty.
std::vector<std::pair<std::string, bool>> generation_tables(Connection& c, std::string_view name) {
  std::vector<std::pair<std::string, bool>> out;
  Statement& copied = c.prepare(c.dialect().schema_tables);
  copied.bind_text(1, backup_schema(name));
  while (copied.step()) out.emplace_back(std::string(copied.column_text(0)), true);
  copied.reset();
  Statement& empty = c.prepare(
      "SELECT unnest(CAST(substr(d, length(CAST(?2 AS TEXT)) + 1) AS TEXT[])) FROM (SELECT obj_description(oid, "
      "'pg_namespace') AS d FROM pg_namespace WHERE nspname = CAST(?1 AS TEXT)) AS n WHERE starts_with(d, CAST(?2 AS TEXT))");
  empty.bind_text(1, backup_schema(name));
  empty.bind_text(2, std::string(kEmptyTablesNote));
  while (empty.step()) out.emplace_back(std::string(empty.column_text(0)), false);
  empty.reset();
  std::sort(out.begin(), out.end());
  return out;
}

void make_schema(Connection& c, const std::string& name) { c.exec("CREATE SCHEMA " + c.dialect().quote(backup_schema(name))); }

void drop_schema(Connection& c, const std::string& name) {
  c.exec("DROP SCHEMA IF EXISTS " + c.dialect().quote(backup_schema(name)) + " CASCADE");
}

// The oldest generations of `stem` beyond `keep` dropped, in the transaction open on `c`
// (the new generation is among those listed: the catalogue shows the transaction's own
// schemas). A failed drop is undone alone and the transaction goes on (the server runs each
// statement of a transaction in a savepoint of its own): one that cannot be dropped now
// (another station dropping it at the same time) is left for the next generation.
void prune_inside(Connection& c, std::string_view stem, int keep) {
  const auto all = list_inside(c, stem);
  const std::size_t k = static_cast<std::size_t>(std::max(keep, 1));
  for (std::size_t i = 0; i + k < all.size(); ++i) {
    try {
      drop_schema(c, all[i]);
    } catch (const DbError&) {
    }
  }
}

// The backup function's refusal of a take (its room, a stem or a table it does not take) as
// a sentence for a person: the server's words without their level, after what happened.
// Any other failure as it is.
DbError refused_take(const DbError& e, std::string_view stem) {
  if (e.driver_code() != sqlstate("54000") && e.driver_code() != sqlstate("22023")) return e;
  std::string why = e.what();
  why = why.substr(0, why.find('\n'));
  if (why.rfind("ERROR:", 0) == 0) why.erase(0, 6);
  while (!why.empty() && why.front() == ' ') why.erase(0, 1);
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  return DbError(DriverError, e.driver_code(),
                 "The database server refused the backup of " + std::string(stem) + " (" + why +
                     "). The company's owner brings the company up to date (--upgrade), which removes the backups "
                     "the program did not make.");
}

// A generation of `tables` (every table but the layer's bookkeeping when empty) as of one
// snapshot of `c`, which has no transaction open, with the oldest of `stem` beyond `keep`
// dropped in the same transaction; answers its name. The schema's name is taken
// exclusively: when another station made it first (the same millisecond), the next
// millisecond's is tried (by the server's function, when the generation is made through
// it). Throws DbError, or SchemaRefused.
std::string copy_inside(Connection& c, std::vector<std::string> tables, std::string_view stem, int keep) {
  const Dialect& d = c.dialect();
  const bool via = via_functions(c);
  std::vector<std::string> taken = via ? std::vector<std::string>() : list_inside(c, stem);
  auto when = std::chrono::system_clock::now();
  for (int tries = 0;; ++tries) {
    std::string name;
    do {
      name = std::string(stem) + "-" + stamp(when);
      when += std::chrono::milliseconds(1);
    } while (std::find(taken.begin(), taken.end(), name) != taken.end());
    const std::string schema = d.quote(backup_schema(name));
    c.exec(d.backup_begin);
    try {
      if (!via) {
        try {
          make_schema(c, name);
        } catch (const DbError& e) {
          if (e.driver_code() == sqlstate("42501")) throw SchemaRefused{};
          const bool name_taken = e.driver_code() == sqlstate("23505") || e.driver_code() == sqlstate("42P06");
          if (!name_taken || tries >= 1000) throw;
          c.rollback();
          taken.push_back(name);
          continue;
        }
      }
      const std::string here = d.quote(first_text(c.prepare(d.current_schema))) + ".";
      if (tables.empty()) {
        Statement& list = c.prepare(d.list_tables);
        while (list.step())
          if (!is_bookkeeping(list.column_text(0))) tables.emplace_back(list.column_text(0));
        list.reset();
        std::sort(tables.begin(), tables.end());
      }
      // The tables looked for at once and copied by statements sent together: a round trip
      // for each table cost more than most tables' copies.
      const std::vector<bool> present = c.tables_present(tables);
      for (std::size_t i = 0; i < tables.size(); ++i)
        if (!present[i]) throw DbError(FileNotFound, 0, "no table " + tables[i]);
      if (!via) {
        std::vector<std::string> copies;
        for (const std::string& t : tables)
          copies.push_back("CREATE TABLE " + schema + "." + d.quote(t) + " AS SELECT * FROM " + here + d.quote(t));
        c.exec_all(copies);
        prune_inside(c, stem, keep);
      } else {
        // Through the owner's function (a station's role makes no schema or table itself),
        // the whole generation in one statement: the tables' names go as one bound text, a
        // line each.
        std::string names;
        for (const std::string& t : tables) {
          if (!names.empty()) names += '\n';
          names += t;
        }
        Statement& take = c.prepare("SELECT \"" + std::string(kBackupFunction) +
                                    "\"(CAST(?1 AS TEXT), string_to_array(CAST(?2 AS TEXT), chr(10)), CAST(?3 AS INTEGER))");
        take.bind_text(1, std::string(stem));
        take.bind_text(2, names);
        take.bind_int(3, std::max(keep, 1));
        try {
          name = first_text(take);
        } catch (const DbError& e) {
          try {
            take.reset();
          } catch (...) {
          }
          if (e.driver_code() == sqlstate("42501")) throw SchemaRefused{};
          throw refused_take(e, stem);
        }
      }
      c.commit();
      return name;
    } catch (...) {
      try {
        c.rollback();
      } catch (...) {
      }
      throw;
    }
  }
}

// A generation inside the server's database when the server keeps them there: made on the
// caller's connection when it has no transaction open, else on a connection of its own (a
// thread of its own), so that it holds committed data only. 0 with its name in `made`, the
// error (set), or -1 when the generation is to be a file (a database file, or a server that
// refuses the user a schema).
int generation_inside(const std::vector<std::string>& tables, std::string_view stem, int keep, fs::path* made) {
  if (!Database::is_open()) return -1;
  Connection* mine = nullptr;
  try {
    mine = &connection();
  } catch (const DbError&) {
    return -1;
  }
  if (!keeps_backups_inside(*mine, stem)) return -1;
  Outcome out;
  std::string name;
  bool refused = false;
  auto run = [&](Connection& c) {
    try {
      LongStatements longer(kLongStatementSeconds);  // tables copied whole
      name = copy_inside(c, tables, stem, keep);
    } catch (const SchemaRefused&) {
      refused = true;
    } catch (const DbError& e) {
      out = {e.code() == 0 ? DriverError : e.code(), e.driver_code(), e.what()};
    } catch (const std::exception& e) {
      out = {DriverError, 0, e.what()};
    }
  };
  // A caller to be told how far the copy has come waits beside it: the copy grows inside
  // the server, out of sight, so it is told that alone.
  std::function<void()> meanwhile;
  if (t_told) meanwhile = [told = t_told] { (*told)({0, 0, true}); };
  if (!mine->in_transaction() && !meanwhile) {
    run(*mine);
  } else {
    run_beside([&] {
      try {
        run(connection());
      } catch (const DbError& e) {
        out = {e.code() == 0 ? DriverError : e.code(), e.driver_code(), e.what()};
      }
      release_thread();
    }, meanwhile);
  }
  if (refused) return -1;
  if (out.code != 0) {
    set_error(out.code, nullptr, out.driver_code, out.message);
    return out.code;
  }
  if (made) *made = name;
  set_error(0);
  return 0;
}

std::vector<std::string> table_names(const std::vector<File*>& files) {
  std::vector<std::string> tables;
  for (File* f : files) tables.push_back(f->table());
  return tables;
}

}  // namespace

bool internal::backup_functions_present(Connection& c) {
  if (c.dialect().backup_begin.empty()) return true;
  // The function of this version, and none of those before it.
  Statement& s = c.prepare(
      "SELECT count(*) FILTER (WHERE proname = ?1 AND prosecdef AND obj_description(oid, 'pg_proc') = ?2), "
      "count(*) FILTER (WHERE proname IN ('_klv_backup_schema', '_klv_backup_table', '_klv_backup_drop')) FROM pg_proc "
      "WHERE pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
  s.bind_text(1, kBackupFunction);
  s.bind_text(2, kBackupFunctionVersion);
  const bool there = s.step() && s.column_int(0) == 1 && s.column_int(1) == 0;
  s.reset();
  return there;
}

namespace {

// The part of the function's text there that `pattern`'s group matches (a constant of its
// text), empty when there is no function or no such constant.
std::string function_constant(Connection& c, const char* pattern) {
  Statement& s = c.prepare(
      "SELECT substring(prosrc FROM CAST(?2 AS TEXT)) FROM pg_proc WHERE proname = ?1 AND "
      "pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
  s.bind_text(1, kBackupFunction);
  s.bind_text(2, pattern);
  std::string value;
  if (s.step()) value = std::string(s.column_text(0));
  s.reset();
  return value;
}

// The owner's count written into the function there (its `keep_floor`), 0 when there is
// none (no function, or one of an earlier version).
int keep_floor_present(Connection& c) {
  return std::atoi(function_constant(c, "keep_floor CONSTANT INTEGER := ([0-9]+);").c_str());
}

// The program's kinds of backup written into the function there (its `kinds`: "stem=t1,t2"
// or "stem=*" for every table but the bookkeeping, ';' between them), empty when none.
std::string kinds_present(Connection& c) { return function_constant(c, "kinds CONSTANT TEXT := '([^']*)';"); }

bool is_plain_name(std::string_view n) {
  return !n.empty() && n.size() <= 63 && std::all_of(n.begin(), n.end(), [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

// The kinds as the function's text holds them. Throws DbError for a stem or table whose
// name is not plain letters, digits and '_' (the program's own are).
std::string encoded_kinds(const std::vector<ServerBackupKind>& kinds) {
  std::string out;
  for (const ServerBackupKind& k : kinds) {
    if (!is_plain_name(k.stem) || !std::isalpha(static_cast<unsigned char>(k.stem.front())) || k.stem.size() > 31)
      throw DbError(InvalidFile, 0, "not the name of a backup: " + k.stem);
    if (!out.empty()) out += ';';
    out += k.stem + '=';
    if (k.tables.empty()) out += '*';
    for (std::size_t i = 0; i < k.tables.size(); ++i) {
      if (!is_plain_name(k.tables[i]) || is_bookkeeping(k.tables[i]))
        throw DbError(InvalidFile, 0, "not a table a backup holds: " + k.tables[i]);
      out += (i ? "," : "") + k.tables[i];
    }
  }
  return out;
}

// Drops the generations there that the program did not make, by the kinds it makes: one of
// another stem, one holding a bookkeeping table, one holding a table its stem's kind does
// not. In the transaction open on `c`, as the owner of the schemas.
void drop_generations_not_made(Connection& c, const std::vector<ServerBackupKind>& kinds) {
  const Dialect& d = c.dialect();
  std::vector<std::string> names;
  Statement& s = c.prepare(d.list_schemas);
  while (s.step()) {
    const std::string_view n = s.column_text(0);
    if (n.substr(0, kBackupSchema.size()) != kBackupSchema) continue;
    const std::string_view name = n.substr(kBackupSchema.size());
    if (is_stamped_name_of_any_stem(name, "")) names.emplace_back(name);
  }
  s.reset();
  constexpr std::size_t kStampSize = 20;  // "-YYYYMMDD-HHMMSS-mmm"
  for (const std::string& name : names) {
    if (name.size() <= kStampSize) continue;
    const std::string stem = name.substr(0, name.size() - kStampSize);
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const ServerBackupKind& k) { return k.stem == stem; });
    bool made = kind != kinds.end();
    if (made) {
      for (const auto& [table, copied] : generation_tables(c, name))
        made = made && !is_bookkeeping(table) &&
               (kind->tables.empty() || std::find(kind->tables.begin(), kind->tables.end(), table) != kind->tables.end());
    }
    if (!made) drop_schema(c, name);
  }
}

}  // namespace

void internal::make_backup_functions(Connection& c, int keep_floor, const std::string* kinds) {
  if (c.dialect().backup_begin.empty()) return;
  // The count the owner set last stays when none is given (an upkeep of the database), else
  // none is set yet; so do the kinds.
  if (keep_floor < 1) keep_floor = keep_floor_present(c);
  if (keep_floor < 1) keep_floor = kDefaultKeepFloor;
  const std::string kinds_text = kinds ? *kinds : kinds_present(c);
  Statement& quoted = c.prepare("SELECT quote_literal(CAST(?1 AS TEXT))");
  quoted.bind_text(1, kinds_text);
  const std::string kinds_literal = first_text(quoted);
  std::string bookkeeping;
  for (const char* b : kBookkeeping) bookkeeping += std::string(bookkeeping.empty() ? "" : ", ") + "'" + b + "'";
  for (const char* former : kFormerBackupFunctions) c.exec(std::string("DROP FUNCTION IF EXISTS ") + former);
  // The company's schema as a literal of the function's text, quoted by the server. The
  // generation's name is the server's time in the zone of the session that makes the
  // function (the owner's), whatever zone the caller's session is set to.
  const std::string company = first_text(c.prepare("SELECT quote_literal(current_schema())"));
  const std::string empty_note = "'" + std::string(kEmptyTablesNote) + "'";
  const std::string fn = c.dialect().quote(kBackupFunction);
  c.exec("CREATE OR REPLACE FUNCTION " + fn +
         "(p_stem TEXT, p_tables TEXT[], p_keep INTEGER) RETURNS TEXT LANGUAGE plpgsql SECURITY DEFINER "
         "SET search_path = pg_catalog, pg_temp SET TimeZone FROM CURRENT AS $klv$ "
         "DECLARE company CONSTANT TEXT := " + company + "; keep_floor CONSTANT INTEGER := " +
         std::to_string(keep_floor) + "; kinds CONSTANT TEXT := " + kinds_literal + "; kind TEXT; "
         "keep_most CONSTANT INTEGER := GREATEST(keep_floor, " +
         std::to_string(kKeptMost) + "); stamp_at TIMESTAMPTZ := clock_timestamp(); "
         "made TEXT; t TEXT; gen RECORD; newer INTEGER := 1; kept INTEGER; day_before TEXT; "
         "anchored BOOLEAN := false; left_over INTEGER; has_rows BOOLEAN; with_pages TEXT[]; empties TEXT[] := '{}'; gen_note TEXT; going TEXT[] := '{}'; "
         "reused TEXT; fitting TEXT[] := '{}'; unfit TEXT[] := '{}'; "
         "pattern CONSTANT TEXT := '^_klv_backup_' || p_stem || '-[0-9]{8}-[0-9]{6}-[0-9]{3}$'; "
         "BEGIN "
         "IF p_stem IS NULL OR p_stem !~ '^[A-Za-z][A-Za-z0-9_]{0,30}$' THEN "
         "RAISE EXCEPTION 'not the name of a backup: %', p_stem USING ERRCODE = '22023'; END IF; "
         "IF p_tables IS NULL OR cardinality(p_tables) = 0 OR "
         "(SELECT count(DISTINCT x) FROM unnest(p_tables) AS x) <> cardinality(p_tables) THEN "
         "RAISE EXCEPTION 'a backup holds each of its tables once' USING ERRCODE = '22023'; END IF; "
         "FOREACH t IN ARRAY p_tables LOOP "
         "IF t IS NULL OR NOT EXISTS (SELECT 1 FROM pg_class r JOIN pg_namespace n ON n.oid = r.relnamespace "
         "WHERE n.nspname = company AND r.relname = t AND r.relkind IN ('r', 'p')) THEN "
         "RAISE EXCEPTION 'no table %', t USING ERRCODE = '42P01'; END IF; END LOOP; "
         // The layer's bookkeeping is never backed up (the program's whole backup leaves it
         // out, so that it holds every table another generation of its stem may hold); and
         // where the owner wrote the program's kinds of backup, a stem is one of them and
         // holds none but its tables.
         "IF EXISTS (SELECT 1 FROM unnest(p_tables) AS x WHERE x IN (" + bookkeeping + ")) THEN "
         "RAISE EXCEPTION 'the company''s bookkeeping tables are not backed up' USING ERRCODE = '22023'; END IF; "
         "IF kinds <> '' THEN "
         "kind := substring(';' || kinds || ';' FROM ';' || p_stem || '=([^;]*);'); "
         "IF kind IS NULL THEN "
         "RAISE EXCEPTION 'the program makes no backups named %', p_stem USING ERRCODE = '22023'; END IF; "
         "IF kind <> '*' AND EXISTS (SELECT 1 FROM unnest(p_tables) AS x WHERE x <> ALL (string_to_array(kind, ','))) THEN "
         "RAISE EXCEPTION 'a backup of % holds none but the tables %', p_stem, kind USING ERRCODE = '22023'; END IF; "
         "END IF; "
         // A stem of its own for each kind of backup the program makes: a new one is refused
         // once the database holds the most there may be.
         "IF NOT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname ~ pattern) AND (SELECT count(DISTINCT "
         "substring(nspname FROM '^_klv_backup_([A-Za-z][A-Za-z0-9_]*)-[0-9]{8}-[0-9]{6}-[0-9]{3}$')) FROM "
         "pg_namespace) >= " + std::to_string(kStemsMost) + " THEN "
         "RAISE EXCEPTION 'the database keeps backups of " + std::to_string(kStemsMost) +
         " kinds already: % would be one more', p_stem USING ERRCODE = '54000'; END IF; "
         // The keeping rule, weighed before the new generation is made (it is counted as the
         // newest): the newest p_keep of the stem stay, never fewer than the owner's
         // keep_floor; an older one goes when the new one holds each of its tables.
         "kept := LEAST(GREATEST(p_keep, keep_floor, 1), keep_most); "
         "made := '_klv_backup_' || p_stem || '-' || to_char(stamp_at, 'YYYYMMDD-HH24MISS-MS'); "
         "day_before := '_klv_backup_' || p_stem || '-' || to_char(stamp_at - interval '1 day', 'YYYYMMDD-HH24MISS-MS'); "
         "FOR gen IN SELECT n.oid, n.nspname FROM pg_namespace n WHERE n.nspname ~ pattern "
         "ORDER BY n.nspname DESC LOOP "
         "newer := newer + 1; "
         "IF NOT anchored AND gen.nspname <= day_before THEN anchored := true; CONTINUE; END IF; "
         "CONTINUE WHEN newer <= kept OR gen.nspname >= made; "
         "CONTINUE WHEN EXISTS (SELECT 1 FROM pg_class r WHERE r.relnamespace = gen.oid AND r.relkind IN ('r', 'p') "
         "AND r.relname <> ALL (p_tables)); "
         "gen_note := obj_description(gen.oid, 'pg_namespace'); "
         "IF starts_with(gen_note, " + empty_note + ") THEN CONTINUE WHEN EXISTS (SELECT 1 FROM "
         "unnest(CAST(substr(gen_note, length(" + empty_note + ") + 1) AS TEXT[])) AS x WHERE x <> ALL (p_tables)); "
         "END IF; "
         "going := going || CAST(gen.nspname AS TEXT); END LOOP; "
         // The oldest of those going is not dropped but becomes the new one, its tables
         // refilled: making a table is the server's catalogue work, refilling one a few rows'.
         "reused := going[cardinality(going)]; "
         // Named from the clock, the next millisecond's when the name is taken (also by
         // another station's generation being made at the same moment). A generation to be
         // refilled that another station takes or drops first is left to it (its rename
         // fails, undone alone): the new one is then made empty.
         // The renamed schema is held at once (its comment's lock, until the commit), before
         // any of its tables: another station's drop of it, which takes the schema first,
         // waits there and never holds a table its refill waits for. A rename or hold that
         // fails (another station took or dropped it first, or the two waited for each
         // other) is undone alone.
         "LOOP made := '_klv_backup_' || p_stem || '-' || to_char(stamp_at, 'YYYYMMDD-HH24MISS-MS'); "
         "IF NOT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = made) THEN "
         "IF reused IS NOT NULL THEN "
         "BEGIN EXECUTE format('ALTER SCHEMA %I RENAME TO %I', reused, made); "
         "EXECUTE format('COMMENT ON SCHEMA %I IS NULL', made); EXIT; "
         "EXCEPTION WHEN unique_violation OR duplicate_schema THEN NULL; WHEN OTHERS THEN reused := NULL; END; END IF; "
         "IF reused IS NULL THEN "
         "BEGIN EXECUTE format('CREATE SCHEMA %I', made); EXIT; "
         "EXCEPTION WHEN unique_violation OR duplicate_schema THEN NULL; END; END IF; END IF; "
         "stamp_at := stamp_at + interval '1 millisecond'; END LOOP; "
         // A table empty in the snapshot is named on the schema, not made (kEmptyTablesNote).
         // One whose file has no page holds no row in any snapshot (a row deleted stays in its
         // page until no snapshot may see it), so only the others are read. A refilled
         // generation's table with the company's columns is emptied and filled again; any
         // other of its tables goes.
         // (The size is asked of the company's tables alone: it locks the table it is asked of,
         // and another station may be dropping a generation's table of the same name.)
         "SELECT array_agg(CAST(r.relname AS TEXT)) INTO with_pages FROM pg_class r WHERE r.relname = ANY (p_tables) "
         "AND CASE WHEN r.relnamespace = (SELECT n.oid FROM pg_namespace n WHERE n.nspname = company) "
         "THEN pg_relation_size(r.oid) > 0 ELSE false END; "
         "IF reused IS NOT NULL THEN "
         "SELECT COALESCE(array_agg(x.name) FILTER (WHERE x.fits), '{}'), "
         "COALESCE(array_agg(x.name) FILTER (WHERE NOT x.fits), '{}') INTO fitting, unfit FROM (SELECT "
         "CAST(r.relname AS TEXT) AS name, (SELECT array_agg(format_type(a.atttypid, a.atttypmod) || ' ' || a.attname "
         "ORDER BY a.attnum) FROM pg_attribute a WHERE a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped) "
         "IS NOT DISTINCT FROM (SELECT array_agg(format_type(a.atttypid, a.atttypmod) || ' ' || a.attname ORDER BY "
         "a.attnum) FROM pg_attribute a WHERE a.attrelid = to_regclass(format('%I.%I', company, r.relname)) AND "
         "a.attnum > 0 AND NOT a.attisdropped) AS fits "
         "FROM pg_class r JOIN pg_namespace n ON n.oid = r.relnamespace WHERE n.nspname = made AND r.relkind IN ('r', 'p')) "
         "AS x; END IF; "
         "FOREACH t IN ARRAY p_tables LOOP "
         "has_rows := false; "
         "IF t = ANY (with_pages) THEN "
         "EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I.%I)', company, t) INTO has_rows; END IF; "
         "IF t = ANY (fitting) THEN "
         "EXECUTE format('DELETE FROM %I.%I', made, t); "
         "IF has_rows THEN EXECUTE format('INSERT INTO %I.%I SELECT * FROM %I.%I', made, t, company, t); END IF; "
         "CONTINUE; END IF; "
         "IF t = ANY (unfit) THEN EXECUTE format('DROP TABLE %I.%I', made, t); END IF; "
         "IF has_rows THEN EXECUTE format('CREATE TABLE %I.%I AS SELECT * FROM %I.%I', made, t, company, t); "
         "ELSE empties := empties || t; END IF; END LOOP; "
         "IF cardinality(empties) > 0 OR reused IS NOT NULL THEN "
         "EXECUTE format('COMMENT ON SCHEMA %I IS %L', made, CASE WHEN cardinality(empties) > 0 THEN " + empty_note +
         " || CAST(empties AS TEXT) END); END IF; "
         // The others going dropped. A drop that fails is undone alone (another station
         // dropping it at the same time): left for the next generation.
         "FOREACH t IN ARRAY going LOOP "
         "CONTINUE WHEN t = reused; "
         "BEGIN EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', t); "
         "EXCEPTION WHEN OTHERS THEN NULL; END; END LOOP; "
         // Copies of other tables than the new one's are not pushed out by it: past the most a
         // stem may hold, the new one is refused (and made undone).
         "SELECT count(*) INTO left_over FROM pg_namespace WHERE nspname ~ pattern; "
         "IF left_over > 2 * keep_most + 1 THEN "
         "RAISE EXCEPTION 'the database keeps % backups of % already, the most it may', left_over - 1, p_stem "
         "USING ERRCODE = '54000'; END IF; "
         "RETURN substr(made, 13); END $klv$");
  const std::string signature = fn + "(TEXT, TEXT[], INTEGER)";
  Statement& version = c.prepare("SELECT format('COMMENT ON FUNCTION %s IS %L', CAST(?1 AS regprocedure), ?2::text)");
  version.bind_text(1, signature);
  version.bind_text(2, kBackupFunctionVersion);
  c.exec(first_text(version));
  // Run by the stations' role, to which the owner grants it alone (klv::db::set_up_station_role).
  c.exec("REVOKE ALL ON FUNCTION " + signature + " FROM PUBLIC");
}

int backup_generation(const fs::path& folder, std::string_view stem, int keep, fs::path* made,
                      const std::function<void(const BackupProgress&)>& told) {
  struct Telling {
    const std::function<void(const BackupProgress&)>* before = t_told;
    explicit Telling(const std::function<void(const BackupProgress&)>& told) { t_told = told ? &told : nullptr; }
    ~Telling() { t_told = before; }
  } telling(told);
  if (int rc = generation_inside({}, stem, keep, made); rc >= 0) return rc;
  return generation_with(folder, stem, keep, made, copy_database);
}

int backup_files_generation(const std::vector<File*>& files, const fs::path& folder, std::string_view stem, int keep,
                            fs::path* made) {
  const std::vector<std::string> tables = table_names(files);
  if (tables.empty()) {
    // Nothing to copy: an empty generation, as a file (a server's would hold every table).
    return generation_with(folder, stem, keep, made, [&](Connection& c, const fs::path& temp) { copy_tables(c, tables, temp); });
  }
  if (int rc = generation_inside(tables, stem, keep, made); rc >= 0) return rc;
  return generation_with(folder, stem, keep, made,
                         [&](Connection& c, const fs::path& temp) { copy_tables(c, tables, temp); });
}

std::vector<std::string> server_backups(std::string_view stem) {
  if (!Database::is_open()) return {};
  try {
    Connection& c = connection();
    if (c.dialect().list_schemas.empty()) return {};
    return list_inside(c, stem);
  } catch (const DbError&) {
    return {};
  }
}

std::vector<std::string> all_server_backups() {
  if (!Database::is_open()) return {};
  try {
    Connection& c = connection();
    if (c.dialect().list_schemas.empty()) return {};
    std::vector<std::string> out;
    Statement& s = c.prepare(c.dialect().list_schemas);
    while (s.step()) {
      const std::string_view n = s.column_text(0);
      if (n.substr(0, kBackupSchema.size()) != kBackupSchema) continue;
      const std::string_view name = n.substr(kBackupSchema.size());
      if (is_stamped_name_of_any_stem(name, "")) out.emplace_back(name);
    }
    s.reset();
    sort_by_stamp(out, 0);
    return out;
  } catch (const DbError&) {
    return {};
  }
}

std::vector<std::string> server_backup_tables(std::string_view name) {
  if (!Database::is_open()) return {};
  try {
    Connection& c = connection();
    if (c.dialect().schema_tables.empty()) return {};
    std::vector<std::string> out;
    for (auto& [table, copied] : generation_tables(c, name)) out.push_back(std::move(table));
    return out;
  } catch (const DbError&) {
    return {};
  }
}

int restore_backup(std::string_view name, const std::vector<std::string>& leave) {
  if (!Database::is_open()) {
    set_error(FileNotFound);
    return FileNotFound;
  }
  try {
    Connection& c = connection();
    const Dialect& d = c.dialect();
    const std::string schema = backup_schema(name);
    if (d.schema_tables.empty()) throw DbError(FileNotFound, 0, "no backup " + std::string(name));
    LongStatements longer(kLongStatementSeconds);  // tables copied whole
    Transaction tx;
    if (int rc = tx.begin_all(5); rc != 0 && rc != TransactionActive) return rc;
    std::vector<std::pair<std::string, bool>> tables = generation_tables(c, name);
    if (tables.empty()) throw DbError(FileNotFound, 0, "no backup " + std::string(name));
    std::erase_if(tables, [&](const auto& t) { return std::find(leave.begin(), leave.end(), t.first) != leave.end(); });
    const std::string here_name = first_text(c.prepare(d.current_schema));
    // Every table is checked before any is written (one held as empty has no copy whose
    // columns could differ: it is emptied).
    for (const auto& [t, copied] : tables) {
      const std::vector<std::string> now = column_names(c, here_name, t);
      if (now.empty()) throw DbError(FileNotFound, 0, "the company has no table " + t + " of the backup " + std::string(name));
      if (copied && now != column_names(c, schema, t))
        throw DbError(InvalidFile, 0, "the table " + t + " has other columns than its copy in the backup " + std::string(name));
    }
    const std::string here = d.quote(here_name) + ".", from = d.quote(schema) + ".";
    for (const auto& [t, copied] : tables) {
      c.exec("DELETE FROM " + here + d.quote(t));
      if (copied) c.exec("INSERT INTO " + here + d.quote(t) + " SELECT * FROM " + from + d.quote(t));
    }
    if (int rc = tx.commit(); rc != 0) return rc;
  } catch (const DbError& e) {
    set_error(e.code() == 0 ? DriverError : e.code(), nullptr, e.driver_code(), e.what());
    return errorcode();
  }
  set_error(0);
  return 0;
}

BackupBeside::~BackupBeside() {
  if (worker_.joinable()) {
    relay_.serve_until_done();
    worker_.join();
  }
}

int BackupBeside::start(const std::vector<File*>& files, const fs::path& folder, std::string_view stem, int keep) {
  (void)finish();
  code_ = 0;
  driver_code_ = 0;
  message_.clear();
  if (!Database::is_open()) {
    set_error(FileNotFound);
    return code_ = FileNotFound;
  }
  std::vector<std::string> tables = table_names(files);
  if (!tables.empty()) {
    // Kept inside the server: made whole here, the copy never leaving the server.
    if (int rc = generation_inside(tables, stem, keep, nullptr); rc >= 0) {
      driver_code_ = rc == 0 ? 0 : driver_errorcode();
      message_ = rc == 0 ? std::string() : driver_error();
      return code_ = rc;
    }
  }
  fs::path target;
  if (int rc = generation_target(folder, stem, target); rc != 0) return code_ = rc;
  const fs::path temp = partial_name(target);
  std::error_code ec;
  fs::remove(temp, ec);
  // Told true once the snapshot is taken, false when the copy failed before it (its
  // outcome is then in code_, written before).
  std::promise<bool> pinned;
  std::future<bool> taken = pinned.get_future();
  relay_.reopen();
  worker_ = std::thread([this, tables, temp, target, folder, stem = std::string(stem), keep,
                         pinned = std::move(pinned)]() mutable {
    relay_.adopt();
    bool told = false;
    Outcome out;
    try {
      LongStatements longer(kLongStatementSeconds);  // tables copied whole
      copy_tables(connection(), tables, temp, [&] {
        told = true;
        pinned.set_value(true);
      });
    } catch (const DbError& e) {
      out = {e.code() == 0 ? DriverError : e.code(), e.driver_code(), e.what()};
    } catch (const std::exception& e) {
      out = {DriverError, 0, e.what()};
    }
    release_thread();
    std::error_code ec2;
    if (out.code == 0) {
      ::chmod(temp.c_str(), 0640);
      fs::path name = target;
      int placed = place_exclusively(temp, name);
      for (int tries = 0; placed == EEXIST && tries < 1000 && generation_target(folder, stem, name) == 0; ++tries)
        placed = place_exclusively(temp, name);
      if (placed != 0) out = {AccessDenied, 0, "the backup could not be put in place: " + name.string()};
    }
    if (out.code != 0) {
      fs::remove(temp, ec2);
    } else {
      prune_generations(folder, stem, keep);
    }
    code_ = out.code;
    driver_code_ = out.driver_code;
    message_ = out.message;
    if (!told) pinned.set_value(false);
    relay_.done();
  });
  relay_.serve_until([&] { return taken.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  if (!taken.get()) return finish();
  set_error(0);
  return 0;
}

int BackupBeside::finish() {
  if (worker_.joinable()) {
    relay_.serve_until_done();
    worker_.join();
  }
  if (code_ != 0)
    set_error(code_, nullptr, driver_code_, message_);
  else
    set_error(0);
  return code_;
}

namespace {

std::string copy_table_name(std::string_view name) { return "_klv_copy_" + std::string(name); }

}  // namespace

int copy_table(File& f, std::string_view name) {
  if (f.records() < 0) return errorcode();  // the file's table exists from here on
  try {
    Transaction tx;
    if (int rc = tx.begin_all(5); rc != 0 && rc != TransactionActive) return rc;
    const std::string table = copy_table_name(name), dirty_table = table + "_changed";
    // One station's copy at a time: on a server two copies at once both wrote the rows
    // changed since the last one, and the second failed on the first's (a duplicate key).
    // The embedded engine's transaction already holds the database's write lock.
    if (int rc = hold_transaction_lock(table); rc != 0) return rc;
    Connection& c = connection();
    const Dialect& d = c.dialect();
    const std::string from = d.quote(f.table()), to = d.quote(table), dirty = d.quote(dirty_table);
    const std::string pos = d.quote("_pos");
    // The file's table notes each row added, changed or removed (by its position, never
    // reused) from the first copy on, so a copy writes only those rows.
    const std::string triggers[3][2] = {{"_add", "INSERT"}, {"_put", "UPDATE"}, {"_del", "DELETE"}};
    Statement& have = c.prepare(d.count_triggers);
    have.bind_text(1, d.identifier(f.table()));
    for (int i = 0; i < 3; ++i) have.bind_text(2 + i, d.identifier(table + triggers[i][0]));
    std::int64_t present = have.step() ? have.column_int(0) : 0;
    have.reset();
    // The copy's columns, read once: for whether it is there and, below, whether it still
    // has the file's columns (nothing in between changes a table).
    const std::size_t copy_columns = c.table_columns(table).size();
    present += (copy_columns == 0 ? 0 : 1) + (c.table_columns(dirty_table).empty() ? 0 : 1);
    // Where a trigger runs a function, one function notes the row for all three.
    const std::string note = d.quote(table + "_note");
    auto whole = [&] {
      // First copy, or the file's table was made anew: the copy is made whole (schema
      // changes every other connection notices, so only then), keyed by row position.
      // Only the owner of the company's tables makes it (when the company is made or
      // brought up to date): the stations' role changes no table.
      if (!internal::may_change_tables(c))
        throw DbError(AccessDenied, 0,
                      "the copy " + table + " of " + f.table() + " must be made anew, which only the owner of the "
                      "company's tables may do: the company must be brought up to date by its owner");
      const std::vector<ColumnInfo> columns = c.column_info(f.table());
      std::string ddl = "CREATE TABLE " + to + " (";
      for (std::size_t i = 0; i < columns.size(); ++i)
        ddl += (i ? ", " : "") + d.quote(columns[i].name) + " " +
               (columns[i].name == "_pos" ? d.integer_type + " PRIMARY KEY" : columns[i].type);
      for (const auto& t : triggers)
        c.exec("DROP TRIGGER IF EXISTS " + d.quote(table + t[0]) + (d.trigger_functions ? " ON " + from : std::string()));
      if (d.trigger_functions) c.exec("DROP FUNCTION IF EXISTS " + note + "()");
      c.exec("DROP TABLE IF EXISTS " + to);
      c.exec("DROP TABLE IF EXISTS " + dirty);
      c.exec(ddl + ")");
      c.exec("CREATE TABLE " + dirty + " (" + d.quote("pos") + " " + d.integer_type + " PRIMARY KEY)");
      if (d.trigger_functions) {
        // The names are the layer's own (quoted identifiers); no value is in the text.
        c.exec("CREATE FUNCTION " + note + "() RETURNS trigger LANGUAGE plpgsql AS $klv$ BEGIN INSERT INTO " + dirty +
               " VALUES (CASE WHEN TG_OP = 'INSERT' THEN NEW." + pos + " ELSE OLD." + pos +
               " END) ON CONFLICT DO NOTHING; RETURN NULL; END $klv$");
        for (const auto& t : triggers)
          c.exec("CREATE TRIGGER " + d.quote(table + t[0]) + " AFTER " + t[1] + " ON " + from +
                 " FOR EACH ROW EXECUTE FUNCTION " + note + "()");
      } else {
        for (const auto& t : triggers)
          c.exec("CREATE TRIGGER " + d.quote(table + t[0]) + " AFTER " + t[1] + " ON " + from +
                 " BEGIN INSERT OR IGNORE INTO " + dirty + " VALUES (" + (t[1] == "INSERT" ? "NEW." : "OLD.") + pos +
                 "); END");
      }
      run_once(c.prepare("INSERT INTO " + to + " SELECT * FROM " + from));
    };
    if (present != 5) {
      whole();
    } else if (c.table_columns(f.table()).size() != copy_columns) {
      // Columns added to the file since make the rows unfit: the copy is made whole.
      whole();
    } else {
      // The positions noted so far, taken in one statement: on a server each statement
      // sees what others committed before it, so positions read again in the statements
      // below could include a row changed meanwhile whose old copy was never removed (its
      // copy then refused as a duplicate key). A position noted after this statement stays
      // noted for the next copy.
      std::vector<std::int64_t> positions;
      Statement& take = c.prepare("DELETE FROM " + dirty + " RETURNING " + d.quote("pos"));
      while (take.step()) positions.push_back(take.column_int(0));
      take.reset();
      // In runs of bound positions: each row's copy goes and its row as it is now comes
      // again; nothing else writes the copy while this transaction holds its lock. A run's
      // places are a power of two, the last position repeated in those left over, so few
      // statements are ever prepared.
      constexpr std::size_t kRun = 512;
      for (std::size_t at = 0; at < positions.size(); at += kRun) {
        const std::size_t n = std::min(kRun, positions.size() - at);
        std::size_t places = 1;
        while (places < n) places *= 2;
        std::string marks;
        for (std::size_t i = 0; i < places; ++i) marks += i ? ", ?" : "?";
        const std::string these = " WHERE " + pos + " IN (" + marks + ")";
        for (const std::string& sql : {"DELETE FROM " + to + these, "INSERT INTO " + to + " SELECT * FROM " + from + these}) {
          Statement& st = c.prepare(sql);
          for (std::size_t i = 0; i < places; ++i) st.bind_int(static_cast<int>(i + 1), positions[at + std::min(i, n - 1)]);
          run_once(st);
        }
      }
    }
    if (int rc = tx.commit(); rc != 0) return rc;
  } catch (const DbError& e) {
    set_error(e.code() == 0 ? DriverError : e.code(), &f, e.driver_code(), e.what());
    return errorcode();
  }
  set_error(0);
  return 0;
}

std::int64_t copy_table_rows(std::string_view name) {
  if (!Database::is_open()) return -1;
  try {
    Connection& c = connection();
    if (c.table_columns(copy_table_name(name)).empty()) return -1;
    Statement& s = c.prepare("SELECT count(*) FROM " + c.dialect().quote(copy_table_name(name)));
    const std::int64_t n = s.step() ? s.column_int(0) : -1;
    s.reset();
    return n;
  } catch (const DbError&) {
    return -1;
  }
}

std::int64_t bytes(File& f) {
  const std::int64_t n = f.records();
  return n < 0 ? -1 : n * static_cast<std::int64_t>(f.record_ops().size);
}

int empty(File& f) {
  if (f.records() < 0) return errorcode();
  try {
    Connection& c = connection();
    Statement& s = c.prepare("DELETE FROM " + c.dialect().quote(f.table()));
    run_once(s);
  } catch (const DbError& e) {
    set_error(e.code() == 0 ? DriverError : e.code(), &f, e.driver_code(), e.what());
    return errorcode();
  }
  set_error(0);
  return 0;
}

int remove_table(File& f) {
  try {
    internal::drop_table(internal::thread_context(), f);
  } catch (const DbError& e) {
    set_error(e.code() == 0 ? DriverError : e.code(), &f, e.driver_code(), e.what());
    return errorcode();
  }
  set_error(0);
  return 0;
}

int set_server_backup_floor(int keep, const std::vector<ServerBackupKind>& kinds) {
  if (!Database::is_open()) {
    set_error(FileNotFound, nullptr, 0, "no company database is open");
    return FileNotFound;
  }
  try {
    Connection& c = connection();
    if (c.dialect().backup_begin.empty()) {
      set_error(0);
      return 0;
    }
    if (keep < 1) keep = kDefaultKeepFloor;
    const std::string kinds_text = kinds.empty() ? kinds_present(c) : encoded_kinds(kinds);
    if (keep_floor_present(c) == keep && internal::backup_functions_present(c) && kinds_present(c) == kinds_text &&
        kinds.empty()) {
      set_error(0);
      return 0;
    }
    c.begin(5000);
    try {
      internal::make_backup_functions(c, keep, &kinds_text);
      if (!kinds.empty()) drop_generations_not_made(c, kinds);
      c.commit();
    } catch (...) {
      try {
        c.rollback();
      } catch (...) {
      }
      throw;
    }
  } catch (const DbError& e) {
    set_error(e.code() == 0 ? DriverError : e.code(), nullptr, e.driver_code(), e.what());
    return e.code() == 0 ? DriverError : e.code();
  }
  set_error(0);
  return 0;
}

int server_backup_floor() {
  if (!Database::is_open()) return 0;
  try {
    Connection& c = connection();
    if (c.dialect().backup_begin.empty()) return 0;
    return keep_floor_present(c);
  } catch (const DbError&) {
    return 0;
  }
}

}  // namespace klv::db
