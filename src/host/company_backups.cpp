// The command-line host's backup commands: the listing of the open company's backups (the
// generations kept inside a server's database and the backup files of its folder) and the
// restore of one kept inside the server, under the posting claim lock and only while no
// other station is signed in to the company.
#include "host/company_backups.hpp"

#include <fmt/core.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/posting_claim.hpp"

namespace klvhost {

namespace fs = std::filesystem;

namespace {

// How long the restore waits for other stations' writes and claims to finish.
constexpr double RestoreWaitSeconds = 10;

// A backup's tables are named when they are few; a whole company's are counted.
constexpr std::size_t TablesNamedUpTo = 8;

// The folder the backup files of the open company are written into.
fs::path backups_folder() { return klvdata::company_folder() / "backups"; }

// "YYYY-MM-DD HH:MM:SS.mmm" from a backup's name (<stem>-YYYYMMDD-HHMMSS-mmm, the local
// time it was taken), without a file name's ".db".
std::string taken(std::string_view name) {
  if (name.ends_with(".db")) name.remove_suffix(3);
  if (name.size() < 19) return {};
  const std::string_view s = name.substr(name.size() - 19);
  return fmt::format("{}-{}-{} {}:{}:{}.{}", s.substr(0, 4), s.substr(4, 2), s.substr(6, 2), s.substr(9, 2),
                     s.substr(11, 2), s.substr(13, 2), s.substr(16, 3));
}

std::string tables_text(const std::vector<std::string>& tables) {
  std::string out = fmt::format("{} {}", tables.size(), tables.size() == 1 ? "table" : "tables");
  if (tables.empty() || tables.size() > TablesNamedUpTo) return out;
  out += ":";
  for (std::size_t i = 0; i < tables.size(); ++i) out += (i ? ", " : " ") + tables[i];
  return out;
}

// The other live stations of the company: "<user> at station <station> (<activity>)" for
// every NETUSER row of COMPANYID but this process's own whose process has not ended (a
// row of another station, or one naming no process, always counts: it stands until its
// station or an administrator clears it). Empty with `code` set when the file cannot be read.
std::vector<std::string> other_stations(int& code) {
  using klvdata::NET;
  using klvdata::NETUSER;
  using klv::rt::clip;
  std::vector<std::string> out;
  code = 0;
  const std::string company = klvdata::COMPANYID.clipped();
  NETUSER.clear();
  if (int rc = NETUSER.set(); rc != 0) {
    code = rc;
    return out;
  }
  int rc = 0;
  while ((rc = NETUSER.next()) == 0) {
    if (clip(NET.CompanyID.view()) != company || klvdata::is_own_netuser_row(NET)) continue;
    if (klvdata::netuser_process_ended(NET)) continue;
    std::string who = clip(NET.UserID.view()) + " at station " +
                      (clip(NET.Station.view()).empty() ? std::string("(not named)") : clip(NET.Station.view()));
    if (const std::string activity = clip(NET.Activity.view()); !activity.empty()) who += " (" + activity + ")";
    out.push_back(who);
  }
  if (rc != klv::db::RecordNotAvailable && rc != klv::db::RecordNotFound && rc != 0) code = rc;
  return out;
}

void refuse_for_stations(const std::vector<std::string>& others) {
  std::string list;
  for (std::size_t i = 0; i < others.size(); ++i) list += (i ? ", " : "") + others[i];
  fmt::print(stderr,
             "Nothing was restored: other stations are signed in to the company: {}. The program must be closed "
             "there first.\n",
             list);
}

// The thread's last file error for a person, with the data layer's reason when it gave one.
std::string reason() {
  std::string out = klv::db::error();
  if (klv::db::errorcode() != klv::db::DriverError && !klv::db::driver_error().empty())
    out += ": " + klv::db::driver_error();
  return out;
}

bool asked_and_confirmed(const std::string& name, const std::vector<std::string>& tables) {
  if (!::isatty(STDIN_FILENO)) {
    fmt::print(stderr, "Nothing was restored: --restore-backup asks before it puts a backup back, and there is no "
                       "terminal to ask on; give --yes to restore without asking.\n");
    return false;
  }
  fmt::print("Put back the backup {} taken {}? The {} it holds return to what they were then, and what was written "
             "to them since is lost.\nType yes to restore: ",
             name, taken(name), tables_text(tables));
  std::fflush(stdout);
  std::string answer;
  std::getline(std::cin, answer);
  std::erase_if(answer, [](unsigned char c) { return std::isspace(c) != 0; });
  std::transform(answer.begin(), answer.end(), answer.begin(), [](unsigned char c) { return std::tolower(c); });
  if (answer == "yes") return true;
  fmt::print(stderr, "Nothing was restored.\n");
  return false;
}

}  // namespace

int list_backups() {
  std::vector<std::string> inside = klv::db::all_server_backups();
  std::vector<fs::path> files = klv::db::all_backup_generations(backups_folder());
  fmt::print("Backups of {} ({}), newest first:\n", klvdata::COMPANYNAME.clipped(),
             klvdata::company_database_description());
  if (inside.empty() && files.empty()) fmt::print("  none\n");
  if (!inside.empty()) {
    fmt::print("  Kept inside the server's database:\n");
    for (auto it = inside.rbegin(); it != inside.rend(); ++it)
      fmt::print("    {:<32} taken {}  {}\n", *it, taken(*it), tables_text(klv::db::server_backup_tables(*it)));
  }
  if (!files.empty()) {
    fmt::print("  Files in {}:\n", backups_folder().string());
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      std::error_code ec;
      const auto size = fs::file_size(*it, ec);
      const std::string name = it->filename().string();
      if (ec)
        fmt::print("    {:<35} taken {}\n", name, taken(name));
      else
        fmt::print("    {:<35} taken {}  {} bytes\n", name, taken(name), size);
    }
  }
  return 0;
}

int restore_backup(const std::string& name, bool confirmed) {
  // The name is looked for among the listed ones only.
  const std::vector<std::string> inside = klv::db::all_server_backups();
  if (std::find(inside.begin(), inside.end(), name) == inside.end()) {
    for (const fs::path& f : klv::db::all_backup_generations(backups_folder())) {
      if (f.filename().string() != name) continue;
      const std::string data = klvdata::company_database_description();
      fmt::print(stderr,
                 "Nothing was restored: {} is a backup file, a company database of its own, and the program does not "
                 "put a file back itself.\nIt is {}\nTo put it back by hand, close the program on every station and "
                 "{}.\n",
                 name, f.string(),
                 fs::exists(klvdata::company_folder() / klvdata::CompanyDatabaseName)
                     ? "copy it over " + (klvdata::company_folder() / klvdata::CompanyDatabaseName).string() +
                           " (keeping the file it replaces until the company is checked)"
                     : "open a copy of it as a company folder's " + std::string(klvdata::CompanyDatabaseName) +
                           " and move that company to the server (--move-to server); the company's data is now " +
                           data);
      return 1;
    }
    fmt::print(stderr, "Nothing was restored: the company has no backup named \"{}\" (--backups lists them).\n", name);
    return 1;
  }
  const std::vector<std::string> tables = klv::db::server_backup_tables(name);

  int code = 0;
  if (const auto others = other_stations(code); !others.empty()) {
    refuse_for_stations(others);
    return 1;
  }
  if (!confirmed && !asked_and_confirmed(name, tables)) return 1;

  // One transaction: the claim lock keeps every station from starting a posting, the
  // stations are looked at again under it, and the tables are put back.
  klv::db::Transaction tx;
  if (int rc = tx.begin_all(RestoreWaitSeconds); rc != 0) {
    fmt::print(stderr, "Nothing was restored: {}\n", reason());
    return 1;
  }
  if (int rc = klvmisc::HoldPostingClaimLock(); rc != 0) {
    fmt::print(stderr, "Nothing was restored: {}\n", reason());
    return 1;
  }
  const auto others = other_stations(code);
  if (code != 0) {
    fmt::print(stderr, "Nothing was restored: {} Reading NetUser\n", klv::db::error());
    return 1;
  }
  if (!others.empty()) {
    refuse_for_stations(others);
    return 1;
  }
  // Who is signed in now is not part of what a backup puts back, nor are the users with
  // their rights and the system password: on a server they are the owner's to change (the
  // stations' role may only read them), so the backup's copy is never newer than what is
  // there.
  const std::vector<std::string> leave = {klvdata::NETUSER.table(), klvdata::USERFILE.table(), klvdata::CONTROL.table()};
  if (int rc = klv::db::restore_backup(name, leave); rc != 0) {
    fmt::print(stderr, "Nothing was restored from {}: {}\n", name, reason());
    return 1;
  }
  if (int rc = tx.commit(); rc != 0) {
    fmt::print(stderr, "Nothing was restored from {}: {}\n", name, reason());
    return 1;
  }
  std::vector<std::string> put_back = tables;
  for (const std::string& t : leave) std::erase(put_back, t);
  fmt::print("Restored {} (taken {}): {} put back as they were then.\n", name, taken(name), tables_text(put_back));
  return 0;
}

}  // namespace klvhost
