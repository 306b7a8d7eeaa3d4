// Moving a company's data between its folder's database file and a database server.
#include "klvdata/company_move.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/move.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/rt/ini.hpp"

namespace klvdata {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMovedDatabaseSection = "Database";

// The engine's files of a database file: the file itself, its write-ahead log and index,
// and the data layer's queue of writers.
std::vector<fs::path> database_files(const fs::path& db) {
  return {db, fs::path(db.string() + "-wal"), fs::path(db.string() + "-shm"), fs::path(db.string() + "-journal"),
          fs::path(db.string() + "-writers")};
}

void remove_database_file(const fs::path& db) {
  std::error_code ec;
  for (const fs::path& p : database_files(db)) fs::remove(p, ec);
}

// The server's reason for the thread's last file error (the code's text when it gave none).
std::string server_reason() {
  const std::string reason = klv::db::driver_error();
  return reason.empty() || klv::db::errorcode() == klv::db::DriverError ? klv::db::error() : reason;
}

std::string stamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// company.ini with its Database section naming `target` (none: no section), written
// whole beside it and renamed over it.
void switch_ini(const fs::path& folder, const std::optional<ServerDatabase>& target) {
  const fs::path ini_path = folder / CompanyIniName;
  const fs::path work = folder / move_work_name(".company.ini.moving-", "");
  std::error_code ec;
  fs::remove(work, ec);
  fs::copy_file(ini_path, work, ec);
  if (ec) throw CompanyError("Cannot write " + work.string() + ": " + ec.message());
  fs::permissions(work, static_cast<fs::perms>(CompanyFileMode), ec);
  klv::rt::IniFile ini(work.string());
  bool ok = ini.remove_section(kMovedDatabaseSection);
  if (ok && target) {
    const ServerDatabase& s = *target;
    ok = ini.put(kMovedDatabaseSection, "Server", s.host) && ini.put(kMovedDatabaseSection, "Name", s.database) &&
         (!s.port || ini.put(kMovedDatabaseSection, "Port", std::to_string(s.port))) &&
         (s.user.empty() || ini.put(kMovedDatabaseSection, "User", s.user)) &&
         (s.owner.empty() || ini.put(kMovedDatabaseSection, "Owner", s.owner)) && ini.put(kMovedDatabaseSection, "TLS", s.tls) &&
         (s.password_file.empty() || ini.put(kMovedDatabaseSection, "PasswordFile", s.password_file));
  }
  if (!ok || ::rename(work.c_str(), ini_path.c_str()) != 0) {
    fs::remove(work, ec);
    throw CompanyError("Cannot write " + ini_path.string() + ".");
  }
}

}  // namespace

std::vector<klv::db::TableCopy> move_company(const fs::path& folder_in, const std::optional<ServerDatabase>& target,
                                             const std::function<void(const klv::db::TableCopy&)>& progress) {
  // Opened once as any company: refused when it is none, its tables brought to their
  // definitions; a table that does not match them is not moved. A company on a server is
  // read by its owner, who moves it (the stations' password is not the owner's to give).
  open_company_as_owner(folder_in);
  const fs::path folder = company_folder();
  const std::string source = klv::db::Database::path();
  const auto problems = klv::db::Database::schema_problems();
  close_company();
  if (!problems.empty())
    throw CompanyError("The company is not moved: " + problems.front().text + " (error " +
                       std::to_string(problems.front().code) + ").");
  const bool from_server = klv::db::is_server_path(source);
  if (!target && !from_server) throw CompanyError("The company's data is in " + source + " already.");

  std::string final_path, work_path;
  fs::path final_file, work_file;
  if (target) {
    if (target->database.empty()) throw CompanyError("A move to a server needs the database's name there.");
    final_path = server_database_path(*target);
    if (final_path == source) throw CompanyError("The company's data is in that database already.");
    ServerDatabase work = *target;
    work.database = target->database.substr(0, 56) + "_moving";
    work_path = server_database_path(work);
    const int exists = klv::db::server_database_exists(final_path);
    if (exists < 0) throw CompanyError("The database server cannot be reached: " + server_reason());
    if (exists == 1)
      throw CompanyError("The server has a database " + target->database +
                         " already: a company moves only into a database the move makes.");
    // What a move that was killed left under the temporary name.
    if (klv::db::drop_server_database(work_path) != 0)
      throw CompanyError("The database " + work.database + " that an earlier move left on the server cannot be dropped: " +
                         server_reason());
  } else {
    final_file = folder / CompanyDatabaseName;
    work_file = folder / move_work_name(".company-moving-", ".db");
    remove_database_file(work_file);
    work_path = work_file.string();
  }

  std::vector<klv::db::TableCopy> copied;
  try {
    copied = klv::db::copy_company_database(source, work_path, progress);
  } catch (const std::exception& e) {
    klv::db::Database::close();
    try {
      if (target) klv::db::drop_server_database(work_path);
      else remove_database_file(work_file);
    } catch (const klv::db::DbError&) {
    }
    throw CompanyError(std::string("The company was not moved (its data stays where it was): ") + e.what());
  }

  // Into place.
  fs::path kept;
  std::optional<ServerDatabase> named = target;  // as company.ini is to name it
  try {
    if (target) {
      klv::db::rename_server_database(work_path, target->database);
      if (target->station) {
        // The stations get a role of their own, set up by the owner who moved the company.
        if (klv::db::Database::open(final_path) != 0)
          throw CompanyError("The moved company cannot be opened on the server: " + klv::db::error());
        try {
          named->owner = set_up_stations(*target, *target->station, folder);
        } catch (...) {
          klv::db::Database::close();
          throw;
        }
        klv::db::Database::close();
        named->user = target->station->name;
        named->station.reset();
      }
    } else {
      std::error_code ec;
      if (fs::exists(final_file, ec)) {
        // The file a move to a server left behind: kept under a dated name.
        kept = folder / ("company-before-move-" + stamp() + ".db");
        for (std::size_t i = 0; i < database_files(final_file).size(); ++i) {
          const fs::path from = database_files(final_file)[i], to = database_files(kept)[i];
          if (fs::exists(from, ec) && ::rename(from.c_str(), to.c_str()) != 0)
            throw CompanyError("Cannot keep " + from.string() + " as " + to.string() + ": " + std::strerror(errno));
        }
      }
      // Every connection to the new file is closed: its log is written back and gone. One
      // that is still there holds rows the file itself may lack.
      const fs::path log = database_files(work_file)[1];
      if (fs::exists(log, ec) && fs::file_size(log, ec) > 0)
        throw CompanyError("The new " + work_file.string() + " is not complete on disk (its log " + log.string() +
                           " is there).");
      for (std::size_t i = 1; i < database_files(work_file).size(); ++i) fs::remove(database_files(work_file)[i], ec);
      if (::rename(work_file.c_str(), final_file.c_str()) != 0)
        throw CompanyError("Cannot put the new " + final_file.string() + " in place: " + std::strerror(errno));
    }
  } catch (const std::exception& e) {
    try {
      if (target) klv::db::drop_server_database(work_path);
      else remove_database_file(work_file);
    } catch (const klv::db::DbError&) {
    }
    if (!kept.empty()) {
      for (std::size_t i = 0; i < database_files(kept).size(); ++i)
        ::rename(database_files(kept)[i].c_str(), database_files(final_file)[i].c_str());
    }
    throw CompanyError(std::string("The company was not moved (its data stays where it was): ") + e.what());
  }

  try {
    switch_ini(folder, named);
  } catch (const CompanyError&) {
    // company.ini still names the old place: the new database goes again.
    try {
      if (target) klv::db::drop_server_database(final_path);
      else remove_database_file(final_file);
    } catch (const klv::db::DbError&) {
    }
    if (!kept.empty()) {
      for (std::size_t i = 0; i < database_files(kept).size(); ++i)
        ::rename(database_files(kept)[i].c_str(), database_files(final_file)[i].c_str());
    }
    throw;
  }
  if (named && !named->owner.empty()) upgrade_company(folder);  // opened as the owner who moved it
  else open_company(folder);
  return copied;
}

}  // namespace klvdata
