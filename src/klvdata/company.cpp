// The company folder, signing in and password hashes.
#include "klvdata/company.hpp"
#include "klvdata/relations.hpp"
#include "platform/rt/text.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/record_words.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"

namespace klvdata {

using klv::rt::trim;
namespace fs = std::filesystem;

namespace {

fs::path g_folder;
USERFILE_Record g_user{};
void enter_company(const fs::path& folder);
bool g_signed_in = false;

std::string hex(const unsigned char* p, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

bool unhex(std::string_view s, std::vector<unsigned char>& out) {
  if (s.size() % 2 != 0) return false;
  out.clear();
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); i += 2) {
    int hi = val(s[i]), lo = val(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return true;
}

std::array<unsigned char, 32> derive(std::string_view password, const unsigned char* salt, std::size_t salt_len,
                                     int iterations) {
  std::array<unsigned char, 32> out{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(salt_len),
                        iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
    throw std::runtime_error("the password hash could not be computed");
  return out;
}

void random_bytes(unsigned char* p, std::size_t n) {
  if (RAND_bytes(p, static_cast<int>(n)) != 1) throw std::runtime_error("no random numbers available");
}

// Sets a path global, refusing a path that does not fit.
template <std::size_t N>
void set_path(klv::rt::CText<N>& global, const fs::path& p) {
  std::string s = p.string();
  if (s.size() >= N) throw CompanyError("The company folder's path is too long: " + s);
  global = s;
}

int read_length(const klv::rt::IniFile& ini, const char* key, int def) {
  std::string v = ini.get("Company", key);
  if (v.empty()) return def;
  try {
    int n = std::stoi(v);
    return n >= 1 && n <= 10 ? n : def;
  } catch (const std::exception&) {
    return def;
  }
}

void reset_company_globals() {
  ResetGlobals();
  USERID = "";
  COMPANYID = "";
  COMPANYNAME = "";
  COUNTRY = "";
  GENERIC = 0;
  JOBIDLEN = 10;
  COSTCODELEN = 10;
  CURRENTFISCALPERIOD = 0;
  DATAPATH = "";
  CONTROLPATH = "";
  INIPATH = "";
  PDFPATH = "";
  APPDATAFOLDER = "";
}

// A folder of the company, made with the company's mode whatever the umask. Throws
// CompanyError.
void make_private_folder(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(p, ec)) return;
  fs::create_directory(p, ec);
  if (!ec) fs::permissions(p, static_cast<fs::perms>(CompanyFolderMode), ec);
  if (ec) throw CompanyError("Cannot create " + p.string() + ": " + ec.message());
}

// A file of the company with the company's mode, written whole. Throws CompanyError.
void write_company_file(const fs::path& p, std::string_view text) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CompanyFileMode);
  bool ok = fd >= 0 && ::fchmod(fd, CompanyFileMode) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) throw CompanyError("Cannot write " + p.string() + ".");
}

// Takes the write lock of a creation's marker (a lock of the open file itself, not of the
// process: released when the creating process ends, however it ends). True when had.
bool lock_marker(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The temporary folders of creations of `name` in `parent`: ".<name>.partial-XXXXXX".
std::string staging_prefix(const fs::path& name) { return "." + name.string() + ".partial-"; }

// Removes what killed creations of the same company left beside it: a temporary folder
// whose marker nobody holds locked. Folders of creations still running are left alone.
// Removes what creations of the company `name` in `parent` that died left there; answers
// the server databases their company.ini named (the half-made companies they may have left
// on a server, which the next creation of the same company takes back).
std::vector<std::string> remove_left_overs(const fs::path& parent, const fs::path& name) {
  const std::string prefix = staging_prefix(name);
  std::error_code ec;
  std::vector<fs::path> dead;
  for (const auto& e : fs::directory_iterator(parent, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) != 0 || !e.is_directory(ec) || e.is_symlink(ec)) continue;
    const int fd = ::open((e.path() / CompanyCreatingMarker).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;  // not (yet) marked: not ours to judge
    if (lock_marker(fd)) dead.push_back(e.path());
    ::close(fd);
  }
  std::vector<std::string> databases;
  for (const fs::path& p : dead) {
    try {
      if (const std::string d = company_database_path(p); klv::db::is_server_path(d)) databases.push_back(d);
    } catch (const std::exception&) {
      // An ini not written yet, or unreadable: no server database it reached.
    }
    fs::remove_all(p, ec);
  }
  return databases;
}

// The temporary folder a company is made in: beside the target (the same file system, so
// that the rename is atomic), marked as being made and its marker held locked until the
// company is complete. Removed unless kept.
class Staging {
public:
  Staging(const fs::path& parent, const fs::path& name) {
    std::string tmpl = (parent / (staging_prefix(name) + "XXXXXX")).string();
    if (!::mkdtemp(tmpl.data()))
      throw CompanyError("Cannot create a folder in " + parent.string() + ": " + std::strerror(errno));
    path_ = tmpl;
    std::error_code ec;
    fs::permissions(path_, static_cast<fs::perms>(CompanyFolderMode), ec);
    const fs::path marker = path_ / CompanyCreatingMarker;
    fd_ = ::open(marker.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, CompanyFileMode);
    if (fd_ < 0 || !lock_marker(fd_)) {
      discard();
      throw CompanyError("Cannot create " + marker.string() + ".");
    }
  }
  ~Staging() { discard(); }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  const fs::path& path() const { return path_; }

  // Puts the complete company in place of `target` (missing or an empty folder).
  void commit(const fs::path& target) {
    std::error_code ec;
    fs::remove(path_ / CompanyCreatingMarker, ec);
    if (ec) throw CompanyError("Cannot complete the company in " + path_.string() + ": " + ec.message());
    if (::rename(path_.c_str(), target.c_str()) != 0)
      throw CompanyError("Cannot move the new company to " + target.string() + ": " + std::strerror(errno));
    path_.clear();
    close_marker();
    // The rename itself reaches the disk.
    const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }

private:
  void close_marker() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void discard() {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove_all(path_, ec);
      path_.clear();
    }
    close_marker();
  }
  fs::path path_;
  int fd_ = -1;
};

}  // namespace

// ---------------------------------------------------------------- the database server

namespace {

constexpr const char* kDatabaseSection = "Database";

// The data layer's words for its last error as the clerk reads them. A database server's
// refusal or loss is one of the data layer's sentences (what happened, what to do), told
// whole and as it stands: error() adds the driver's code, which means nothing to the clerk
// (klv::db::driver_errorcode() keeps it), and cuts its text at 150 characters. A company
// file's errors keep error()'s text with its code.
std::string failure_words(bool server) {
  if (server && !klv::db::driver_error().empty()) return klv::db::driver_error();
  return klv::db::error();
}

// Percent-encodes a part of a connection URI.
std::string uri_part(std::string_view s) {
  static const char* hexdigits = "0123456789ABCDEF";
  std::string r;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      r += ch;
    } else {
      r += '%';
      r += hexdigits[c >> 4];
      r += hexdigits[c & 15];
    }
  }
  return r;
}

}  // namespace

std::optional<ServerDatabase> read_server_database(const fs::path& folder) {
  klv::rt::IniFile ini((folder / CompanyIniName).string());
  ServerDatabase s;
  s.host = trim(ini.get(kDatabaseSection, "Server"));
  s.database = trim(ini.get(kDatabaseSection, "Name"));
  if (s.host.empty() && s.database.empty()) return std::nullopt;
  const std::string where = (folder / CompanyIniName).string();
  if (s.database.empty()) throw CompanyError(where + " names a database server but no database (Name=).");
  if (!ini.get(kDatabaseSection, "Password").empty())
    throw CompanyError(where + " holds a password: it belongs in PGPASSWORD or a password file only its owner reads.");
  const std::string port = trim(ini.get(kDatabaseSection, "Port"));
  if (!port.empty()) {
    char* end = nullptr;
    long p = std::strtol(port.c_str(), &end, 10);
    if (*end != '\0' || p < 1 || p > 65535) throw CompanyError(where + ": the server's port " + port + " is not a port.");
    s.port = static_cast<int>(p);
  }
  s.user = trim(ini.get(kDatabaseSection, "User"));
  const std::string tls = trim(ini.get(kDatabaseSection, "TLS"));
  if (!tls.empty()) {
    if (tls != "disable" && tls != "prefer" && tls != "require" && tls != "verify-ca" && tls != "verify-full")
      throw CompanyError(where + ": TLS=" + tls + " is none of disable, prefer, require, verify-ca, verify-full.");
    s.tls = tls;
  }
  s.owner = trim(ini.get(kDatabaseSection, "Owner"));
  s.password_file = trim(ini.get(kDatabaseSection, "PasswordFile"));
  if (!s.password_file.empty()) {
    struct stat sb {};
    if (::stat(s.password_file.c_str(), &sb) != 0)
      throw CompanyError("The password file " + s.password_file + " is missing.");
    if ((sb.st_mode & 077) != 0)
      throw CompanyError("The password file " + s.password_file + " may be read by others: its mode must be 0600.");
  }
  return s;
}

std::string server_database_path(const ServerDatabase& s) {
  std::string uri = "postgresql://";
  if (!s.user.empty()) uri += uri_part(s.user) + "@";
  const bool socket = !s.host.empty() && s.host.front() == '/';
  if (!socket) uri += uri_part(s.host);
  if (s.port) uri += ":" + std::to_string(s.port);
  uri += "/" + uri_part(s.database);
  uri += "?sslmode=" + uri_part(s.tls);
  if (socket) uri += "&host=" + uri_part(s.host);
  if (!s.password_file.empty()) uri += "&passfile=" + uri_part(s.password_file);
  return uri;
}

std::string default_station_role(std::string_view database) {
  return std::string(database.substr(0, 63 - 8)) + "_station";
}

namespace {

// The server as its owner reaches it.
ServerDatabase as_owner(ServerDatabase s) {
  if (!s.owner.empty()) s.user = s.owner;
  return s;
}

// Puts the stations' role and the owner into company.ini's Database section.
void name_roles_in_ini(const fs::path& ini_path, const std::string& station, const std::string& owner) {
  klv::rt::IniFile ini(ini_path.string());
  if (!ini.put(kDatabaseSection, "User", station) || !ini.put(kDatabaseSection, "Owner", owner))
    throw CompanyError("Cannot write " + ini.path() + ".");
}

}  // namespace

int backup_generations_setting(const fs::path& folder) {
  const std::string text = klv::rt::getini("Company", "BackupGenerations", "", (folder / CompanyIniName).string());
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || n < 1) return 5;
  return n;
}

std::string set_up_stations(const ServerDatabase& owner, StationRole& role, const fs::path& folder) {
  if (role.name.empty()) role.name = default_station_role(owner.database);
  if (role.password.empty()) role.password = random_password();
  else if (std::string why = password_problem(role.password); !why.empty())
    throw CompanyError("The stations' password is refused: " + why);
  if (klv::db::copy_table(APINVB, UnpostedInvoicesCopy) != 0 || klv::db::copy_table(APDETB, UnpostedLinesCopy) != 0)
    throw CompanyError("The copies of the unposted invoices cannot be made: " + failure_words(true));
  // The backups' keeping count is the owner's, written into the server's backup function:
  // a station asking to keep fewer (the stations' password in any program) drops none of
  // those the office keeps.
  // Only the program's kinds of backup are taken through the function, each of its own
  // tables: a station's backup of a stem then holds every table any other of that stem
  // holds, so none it cannot push out fills the stem.
  if (klv::db::set_server_backup_floor(backup_generations_setting(folder),
                                       {{PostingBackupStem, {}}, {BatchBrowseBackupStem, {APINVB.table(), APDETB.table()}}}) != 0)
    throw CompanyError("The server's backup function cannot be set up: " + failure_words(true));
  std::string owner_name;
  if (klv::db::set_up_station_role(server_database_path(owner), role.name, role.password, {USERFILE.table(), CONTROL.table()}, &role.made,
                                   &owner_name, &role.temporary_kept) != 0)
    throw CompanyError("The stations' role " + role.name + " cannot be set up on the server: " +
                       failure_words(true) +
                       " (the owner needs the right to make roles: createuser --createrole, or name a role "
                       "the server's administrator made)");
  if (!role.made && role.set_password &&
      klv::db::set_station_password(server_database_path(owner), role.name, role.password) != 0)
    throw CompanyError("The stations' role " + role.name + " cannot be given its password again: " + failure_words(true));
  return owner_name;
}

namespace {

std::string damage_words(const fs::path& folder, bool postings);

void open_company_as(const fs::path& folder_in, bool owner);

}  // namespace

std::string upgrade_command(const fs::path& folder) {
  return "klvap --company " + folder.string() + " --upgrade";
}

std::string company_database_path(const fs::path& folder) {
  if (auto server = read_server_database(folder)) return server_database_path(*server);
  return (folder / CompanyDatabaseName).string();
}

std::string company_database_description() {
  if (!company_is_open()) return {};
  auto server = read_server_database(g_folder);
  if (!server) return "SQLite file " + (g_folder / CompanyDatabaseName).string();
  std::string host = server->host.empty() ? "the local server" : server->host;
  if (server->port) host += ":" + std::to_string(server->port);
  return "PostgreSQL database " + server->database + " on " + host + (server->user.empty() ? "" : " as " + server->user) +
         " (TLS " + server->tls + ")";
}

// ---------------------------------------------------------------- the folder

bool is_company_folder(const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(folder / CompanyIniName, ec) && !fs::exists(folder / CompanyCreatingMarker, ec)) {
    try {
      if (read_server_database(folder)) return true;  // its database is checked when it is opened
    } catch (const CompanyError&) {
      return false;
    }
  }
  fs::path db = folder / CompanyDatabaseName;
  if (!fs::is_regular_file(db, ec)) return false;
  if (fs::exists(folder / CompanyCreatingMarker, ec)) return false;
  return klv::db::Database::is_company_file(db.string());
}

namespace {

bool process_running(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The process id at the end of a work file's middle ("<station>-<pid>" or "<pid>"), and
// whether the middle names this station (an earlier build named the process only).
bool work_process(std::string_view middle, long& pid, bool& this_station, bool& named) {
  const std::size_t dash = middle.rfind('-');
  const std::string_view digits = dash == std::string_view::npos ? middle : middle.substr(dash + 1);
  if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  pid = std::stol(std::string(digits));
  named = dash != std::string_view::npos;
  this_station = named && middle.substr(0, dash) == klv::db::station_name();
  return true;
}

}  // namespace

std::string move_work_name(std::string_view stem, std::string_view tail) {
  return std::string(stem) + klv::db::station_name() + "-" + std::to_string(::getpid()) + std::string(tail);
}

void remove_what_dead_moves_left(const fs::path& folder) {
  // A work file names the station and process that made it; it is removed when that
  // process of this station is gone. One of an earlier build names the process only:
  // removed when no such process runs here and it has not changed for ten minutes (a
  // move that runs writes it all the time).
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string_view middle;
    for (const char* tail : {"-wal", "-shm", "-journal", "-writers"}) {
      const std::string_view t(tail);
      if (name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0) {
        name.resize(name.size() - t.size());
        break;
      }
    }
    constexpr std::string_view kFile = ".company-moving-", kIni = ".company.ini.moving-";
    std::string_view n(name);
    if (n.substr(0, kFile.size()) == kFile && n.size() > kFile.size() + 3 && n.substr(n.size() - 3) == ".db")
      middle = n.substr(kFile.size(), n.size() - kFile.size() - 3);
    else if (n.substr(0, kIni.size()) == kIni)
      middle = n.substr(kIni.size());
    else
      continue;
    long pid = 0;
    bool mine = false, named = false;
    if (!work_process(middle, pid, mine, named)) continue;
    if (named && !mine) continue;  // another station's: only it knows whether its move runs
    if (process_running(pid)) continue;
    if (!named) {
      std::error_code tec;
      const auto changed = fs::last_write_time(it->path(), tec);
      if (tec || now - changed < std::chrono::minutes(10)) continue;
    }
    std::error_code rec;
    fs::remove(it->path(), rec);
  }
}

void open_company(const fs::path& folder_in) { open_company_as(folder_in, false); }

void open_company_as_owner(const fs::path& folder) { open_company_as(folder, true); }

void upgrade_company(const fs::path& folder, StationRole* station) {
  open_company_as(folder, true);
  const auto server = read_server_database(company_folder());
  if (!server) return;
  if (!station && server->owner.empty()) return;  // the stations connect as the owner: nothing to set up
  StationRole named;
  StationRole* role = station ? station : &named;
  if (role->name.empty()) role->name = server->owner.empty() ? default_station_role(server->database) : server->user;
  const std::string owner = set_up_stations(as_owner(*server), *role, company_folder());
  if (server->owner != owner || server->user != role->name)
    name_roles_in_ini(company_folder() / CompanyIniName, role->name, owner);
}

namespace {

void open_company_as(const fs::path& folder_in, bool owner) {
  // Boxes of the data layer's failures name the company's records as a clerk knows them.
  InstallRecordWords();
  std::error_code ec;
  fs::path folder = fs::absolute(folder_in, ec).lexically_normal();
  if (ec) folder = folder_in;
  if (!fs::exists(folder, ec)) throw CompanyError("There is no company folder " + folder.string() + ".");
  if (!fs::is_directory(folder, ec)) throw CompanyError(folder.string() + " is not a folder.");
  remove_what_dead_moves_left(folder);
  if (fs::exists(folder / CompanyIniName, ec) && !fs::exists(folder / CompanyCreatingMarker, ec)) {
    if (auto server = read_server_database(folder)) {
      close_company();
      klv::db::OpenOptions options;
      options.create = false;
      int rc = klv::db::Database::open(server_database_path(owner ? as_owner(*server) : *server), options);
      // The server's reason says which part was wrong (the user, the password, the
      // database, no answer), where the code alone would not.
      const std::string why = failure_words(true);
      if (rc != 0 && klv::db::Database::behind())
        throw CompanyError("The company cannot be opened: " + why + (why.ends_with('.') ? " Its owner" : ". Its owner") +
                           (server->owner.empty() ? std::string() : " (" + server->owner + ")") +
                           " brings it up to date with: " + upgrade_command(folder) +
                           " (the owner's password in PGPASSWORD or the password file).");
      if (rc != 0) throw CompanyError("The company database cannot be opened: " + why);
      enter_company(folder);
      return;
    }
  }
  if (!fs::exists(folder / CompanyDatabaseName, ec))
    throw CompanyError(folder.string() + " is not a company folder: it holds no company database (" +
                       CompanyDatabaseName + ").");
  if (fs::exists(folder / CompanyCreatingMarker, ec))
    throw CompanyError(folder.string() + " is not a company folder: the company's creation there did not finish.");
  if (!is_company_folder(folder))
    throw CompanyError(folder.string() + " is not a company folder: " + CompanyDatabaseName +
                       " is not a company database.");

  close_company();
  klv::db::OpenOptions options;
  options.create = false;
  int rc = klv::db::Database::open((folder / CompanyDatabaseName).string(), options);
  if (rc != 0) {
    // The engine writes its journal beside the database: a folder (or a database file) this
    // station may not write cannot be opened, whatever the engine's code says.
    const fs::path database = folder / CompanyDatabaseName;
    if (::access(folder.c_str(), W_OK) != 0 || ::access(database.c_str(), W_OK) != 0)
      throw CompanyError("The company cannot be opened: this station's user may not write in its folder " +
                         folder.string() + " (or its database " + CompanyDatabaseName +
                         "). The folder's owner or the administrator can give this user the right to write there.");
    if (klv::db::error_is_damage()) throw CompanyError(damage_words(folder, false));
    throw CompanyError("The company database cannot be opened: " + klv::db::error());
  }
  enter_company(folder);
  // A damaged file opens and browses; the person is told as soon as the check behind the
  // opening finds the damage, not at the next posting. The check reads the whole file
  // (seconds on a large company): the opening does not wait for it.
  klv::db::Database::start_damage_check();
}

// The words for the person about a damaged company file: the data layer's sentence (not
// the engine's finding, which says nothing a clerk can act on) and the newest backup to put
// in its place, with what putting it back undoes when `postings` (read on this thread: not
// on the check's, which the company's closing waits for).
std::string damage_words(const fs::path& folder, bool postings) {
  return std::string(klv::db::DamagedDataWords) + " Postings are refused until it is repaired. " +
         backup_to_put_back(folder, postings);
}

// The samples the program shipped before their current text, by the SHA-256 of each file
// as it was written into a company's forms/ folder.
struct ShippedSample {
  std::string_view name;
  std::string_view sha256;
};
constexpr ShippedSample kEarlierSamples[] = {
    {"Laser Check.klf", "8c70328297943883181815f16792f2f73a1042b55b1465ac8446ea2f0d0acc86"},
    {"Laser Check.klf", "8465d8d61a26f876f53b35cb25255ce6442e9d89bdf7a13fc20314236bd13d0e"},
    {"Laser Check.klf", "ef4ccb28d891a6954bbfebcb98b7476959705c9e3e729a5ba90198127af5aa42"},
    {"Laser Check.klf", "48730954817885afd88f0e4c2192e4da655bf73a5d70321cc99a7f56fc417568"},
    {"Laser Check.klf", "c156d00d73b7dddfb940a6d5d03e60f530c54d648fa3d22b1acd8fd22e90ad72"},
    {"Posted Invoices by Vendor.klf", "8d10fcaf7faef702a47cb33dcc333a9b552f1e481bb68d4e2f2668d8b2e98028"},
    {"Purchase Order.klf", "93504f7da3abf4ac546d148921677eb78dda77d71c71b622ea243eb13e131570"},
};

std::string sha256_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr) != 1) return {};
  return hex(digest, n);
}

}  // namespace

std::vector<std::string> UpdateShippedSampleForms(const fs::path& folder) {
  std::vector<std::string> updated;
  for (const SampleForm& form : sample_forms()) {
    const fs::path p = folder / CompanyFormsName / form.name;
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (text == form.text) continue;
    const std::string sum = sha256_hex(text);
    bool shipped = false;
    for (const ShippedSample& s : kEarlierSamples) shipped = shipped || (s.name == form.name && s.sha256 == sum);
    if (!shipped) continue;  // the clerk's own changes stay
    // Written beside it and put in its place in one step: a station reading the form reads
    // the old sample or the new, never part of one.
    const fs::path fresh = p.parent_path() / (p.filename().string() + ".new-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove(fresh, ec);
    try {
      write_company_file(fresh, form.text);
    } catch (const CompanyError&) {
      fs::remove(fresh, ec);
      continue;  // a folder that cannot be written keeps its form: it still prints
    }
    fs::rename(fresh, p, ec);
    if (ec) {
      fs::remove(fresh, ec);
      continue;
    }
    updated.emplace_back(form.name);
  }
  return updated;
}

namespace {

// Makes the open database the company of `folder`: its subfolders, paths, settings and
// company data; closes it when that fails.
void enter_company(const fs::path& folder) {
  try {
    for (const char* sub : {CompanyAttachmentsName, CompanyPdfName, CompanyAppDataName, CompanyImportName})
      make_private_folder(folder / sub);
    UpdateShippedSampleForms(folder);
    reset_company_globals();
    set_path(DATAPATH, folder);
    set_path(INIPATH, folder);
    set_path(CONTROLPATH, folder);
    set_path(PDFPATH, folder / CompanyPdfName);
    set_path(APPDATAFOLDER, folder / CompanyAppDataName);
    klv::rt::set_bare_ini_folder(folder.string());

    klv::rt::IniFile ini((folder / CompanyIniName).string());
    COMPANYID = ini.get("Company", "ID", "001");
    COUNTRY = ini.get("Company", "Country");
    GENERIC = ini.get("Company", "Generic") == "1" ? 1 : 0;
    JOBIDLEN = read_length(ini, "JobIDLength", 10);
    COSTCODELEN = read_length(ini, "CostCodeLength", 10);
    LoadReportSettings(ini);

    // The company's settings are the first SYSTEMS row.
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) {
      COMPANYNAME = SYS.CompanyName;
      CURRENTFISCALPERIOD = SYS.CurrentFiscalPeriod;
      CURRENTFPLABEL = SYS.CurrentFPLabel;
    } else {
      SYSTEMS.clear();
    }
    prepare_company_data();
    g_folder = folder;
  } catch (...) {
    close_company();
    throw;
  }
}

}  // namespace

void close_company() {
  sign_out();
  klv::db::Database::close();
  reset_company_globals();
  g_folder.clear();
  klv::rt::set_bare_ini_folder("");  // settings files go to the person's own folder again
}

std::string company_damage() {
  if (!company_is_open()) return {};
  const klv::db::Database::DamageFinding found = klv::db::Database::damage_finding(true);
  return found.finished && found.code != 0 ? damage_words(g_folder, true) : std::string();
}

std::string company_damage_words() { return company_is_open() ? damage_words(g_folder, true) : std::string(); }

std::string backup_to_put_back(const fs::path& folder, bool postings) {
  bool on_server = false;
  try {
    on_server = read_server_database(folder).has_value();
  } catch (const CompanyError&) {
  }
  if (on_server)
    return "Close the program on every station and have the company's database restored on its database server "
           "from its newest backup.";
  const auto kept = klv::db::backup_generations(folder / "backups", PostingBackupStem);
  if (kept.empty())
    return "No backup of the company was found in its \"backups\" folder: ask for help before going on.";
  return "Close the program on every station, keep a copy of the company folder, and put the newest backup, " +
         kept.back().string() + ", in place of " + CompanyDatabaseName + "." +
         (postings ? " " + posted_after_backup(kept.back()) : std::string());
}

std::string posted_after_backup(const fs::path& backup) {
  std::error_code ec;
  const auto written = fs::last_write_time(backup, ec);
  if (ec) return {};
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
  std::tm local{};
  if (!::localtime_r(&t, &local)) return {};
  const klv::rt::Long made_on = klv::rt::date(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  const klv::rt::Long made_at = klv::rt::make_time(local.tm_hour, local.tm_min, local.tm_sec);
  auto when = [](klv::rt::Long date, klv::rt::Long time) {
    char text[80];
    std::snprintf(text, sizeof text, "%02ld/%02ld/%04ld %02ld:%02ld", static_cast<long>(klv::rt::month(date)),
                  static_cast<long>(klv::rt::day(date)), static_cast<long>(klv::rt::year(date)),
                  static_cast<long>(klv::rt::hours(time)), static_cast<long>(klv::rt::minutes(time)));
    return std::string(text);
  };
  const std::string made = when(made_on, made_at);
  std::vector<std::string> lines;
  const POSTLOG_Record kept = PLG;
  POSTLOG.clear();
  int rc = POSTLOG.set(POSTLOG.KeyEntryID);
  while (rc == 0 && (rc = POSTLOG.next()) == 0)
    if (PLG.Date > made_on || (PLG.Date == made_on && PLG.Time >= made_at))
      lines.push_back(when(PLG.Date, PLG.Time) + "  " + klv::rt::clip(PLG.Text.view()));
  PLG = kept;
  if (rc != klv::db::RecordNotAvailable)
    return "The company's posting log cannot be read, so what was posted after the backup was made (" + made +
           ") is not known here: ask for help before putting it back.";
  if (lines.empty()) return "Nothing was posted after it was made (" + made + ").";
  constexpr std::size_t Shown = 12;
  std::string out = "Putting it back undoes what was posted after it was made (" + made +
                    "), which must then be posted again:";
  const std::size_t first = lines.size() > Shown ? lines.size() - Shown : 0;
  if (first > 0) out += "|(" + std::to_string(first) + " earlier postings, not shown)";
  for (std::size_t i = first; i < lines.size(); ++i) out += "|" + lines[i];
  return out;
}

void when_company_damaged(std::function<void(const std::string& words)> tell) {
  if (!company_is_open() || !tell) return;
  klv::db::Database::when_damaged(
      [folder = g_folder, tell = std::move(tell)](const std::string& /*finding*/) { tell(damage_words(folder, false)); });
}

bool company_is_open() { return !g_folder.empty() && klv::db::Database::is_open(); }

fs::path company_folder() { return company_is_open() ? g_folder : fs::path(); }

void create_company(const fs::path& folder_in, const NewCompany& company, const std::function<void()>& fill) {
  std::string name = trim(company.name);
  std::string id = trim(company.id);
  if (name.empty()) throw CompanyError("A new company needs a name.");
  if (id.empty() || id.size() > 5) throw CompanyError("A company id has 1 to 5 characters.");
  for (int len : {company.job_id_length, company.cost_code_length})
    if (len < 1 || len > 10) throw CompanyError("Job ids and cost codes have 1 to 10 characters.");

  std::error_code ec;
  fs::path folder = fs::absolute(folder_in, ec).lexically_normal();
  if (ec) folder = folder_in;
  if (!folder.has_filename()) folder = folder.parent_path();  // "dir/" names "dir"
  bool existed = fs::exists(fs::symlink_status(folder, ec));
  if (existed && (fs::is_symlink(fs::symlink_status(folder, ec)) || !fs::is_directory(folder, ec) ||
                  !fs::is_empty(folder, ec)))
    throw CompanyError("A new company needs a new or empty folder; " + folder.string() + " is not one.");

  close_company();
  const fs::path parent = folder.parent_path();
  fs::create_directories(parent, ec);
  if (ec) throw CompanyError("Cannot create " + parent.string() + ": " + ec.message());
  const std::vector<std::string> half_made = remove_left_overs(parent, folder.filename());
  Staging staging(parent, folder.filename());
  const fs::path work = staging.path();
  std::string server_database;
  int server_database_existed = -1;
  bool server_database_ours = false;  // made or filled by this creation
  const bool stations = company.server && company.server->station;
  try {
    for (const char* sub : {CompanyAttachmentsName, CompanyPdfName, CompanyAppDataName, CompanyImportName, CompanyFormsName})
      make_private_folder(work / sub);
    for (const SampleForm& form : sample_forms()) write_company_file(work / CompanyFormsName / form.name, form.text);
    // Made before it is written so that it keeps the company's mode.
    const fs::path ini_path = work / CompanyIniName;
    const int ini_fd = ::open(ini_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CompanyFileMode);
    if (ini_fd < 0 || ::fchmod(ini_fd, CompanyFileMode) != 0) {
      if (ini_fd >= 0) ::close(ini_fd);
      throw CompanyError("Cannot write " + ini_path.string() + ".");
    }
    ::close(ini_fd);
    klv::rt::IniFile ini(ini_path.string());
    if (!ini.put("Company", "ID", id) || !ini.put("Company", "JobIDLength", std::to_string(company.job_id_length)) ||
        !ini.put("Company", "CostCodeLength", std::to_string(company.cost_code_length)))
      throw CompanyError("Cannot write " + ini.path() + ".");
    if (const auto& s = company.server) {
      if (!ini.put(kDatabaseSection, "Server", s->host) || !ini.put(kDatabaseSection, "Name", s->database) ||
          (s->port && !ini.put(kDatabaseSection, "Port", std::to_string(s->port))) ||
          (!s->user.empty() && !ini.put(kDatabaseSection, "User", s->user)) || !ini.put(kDatabaseSection, "TLS", s->tls) ||
          (!s->password_file.empty() && !ini.put(kDatabaseSection, "PasswordFile", s->password_file)))
        throw CompanyError("Cannot write " + ini.path() + ".");
    }
    const std::string database = company_database_path(work);  // checks what was written

    klv::db::OpenOptions options;
    options.create = true;
    options.file_mode = CompanyFileMode;
    if (company.server) {
      // What a failed creation made on the server goes with it: a database it made is
      // dropped, one that was there (empty) is emptied again.
      server_database = database;
      // (-1: the server would not say; such a database is emptied, never dropped.)
      server_database_existed = klv::db::server_database_exists(database);
      server_database_ours = server_database_existed == 0;
      // A database on the server is the new company's only when it holds nothing yet.
      if (klv::db::Database::open(database, options) != 0)
        throw CompanyError("The company database cannot be created: " + failure_words(true));
      SYSTEMS.clear();
      const bool empty = SYSTEMS.records() == 0;
      klv::db::Database::close();
      if (!empty) {
        const std::string& name = company.server->database;
        // A creation of this same company that died after it reached the server (its
        // temporary folder named this database) left its half-made company there: taken
        // back, and the creation goes on in the emptied database.
        if (std::find(half_made.begin(), half_made.end(), database) == half_made.end())
          throw CompanyError("The database " + name + " on the server already holds a company. To make the new "
                             "company there, have that database dropped first (dropdb " + name + " on the server, "
                             "by its owner or the server's administrator), or choose another database name.");
        server_database_existed = 1;  // emptied, never dropped, should this creation fail as well
        if (klv::db::empty_server_database(database) != 0)
          throw CompanyError("The database " + name + " holds what an earlier creation of this company left there, "
                             "and it cannot be emptied: " + failure_words(true) + " Have it dropped (dropdb " + name +
                             " on the server) and try again.");
      }
      server_database_ours = true;
    }
    if (klv::db::Database::open(database, options) != 0)
      throw CompanyError("The company database cannot be created: " + failure_words(company.server.has_value()));
    SYSTEMS.clear();
    SYS.CompanyName = name;
    if (SYSTEMS.add() != 0)
      throw CompanyError("The company settings cannot be saved: " + failure_words(company.server.has_value()));
    if (fill) {
      // Filled through the database just made (its tables were made and checked by this
      // opening): opened once here and once more where it ends up.
      enter_company(work);
      fill();
      if (!company_is_open()) throw CompanyError("The new company was closed before it was complete.");
    }
    if (stations) {
      // The stations get a role of their own, which changes rows but no table: company.ini
      // names it as the User, the owner who made the company as the Owner.
      const std::string owner = set_up_stations(*company.server, *company.server->station, work);
      name_roles_in_ini(ini_path, company.server->station->name, owner);
    }
    close_company();
    staging.commit(folder);
  } catch (...) {
    close_company();
    if (server_database_ours) {
      if (server_database_existed == 0) {
        klv::db::drop_server_database(server_database);
      } else {
        klv::db::empty_server_database(server_database);
      }
    }
    throw;
  }
  // Where the stations have a role of their own, the owner who made it goes on.
  open_company_as(folder, stations);
}

std::vector<FileCount> count_rows(const std::vector<std::string>& labels) {
  std::vector<FileCount> out;
  for (const std::string& label : labels) {
    klv::db::File* f = klv::db::find_file(label);
    out.push_back({label, f ? f->records() : -1});
  }
  return out;
}

// ---------------------------------------------------------------- passwords

std::string password_problem(std::string_view password) {
  // Characters, not bytes: the continuation bytes of UTF-8 do not count.
  int chars = 0;
  for (char c : password)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  if (chars < MinPasswordLength)
    return "A password needs at least " + std::to_string(MinPasswordLength) + " characters.";
  return {};
}

PasswordHash hash_password(std::string_view password, int iterations) {
  iterations = std::clamp(iterations, MinPasswordIterations, MaxPasswordIterations);
  std::array<unsigned char, 16> salt{};
  random_bytes(salt.data(), salt.size());
  auto h = derive(password, salt.data(), salt.size(), iterations);
  return {hex(h.data(), h.size()), hex(salt.data(), salt.size()), iterations};
}

bool verify_password(std::string_view password, const PasswordHash& stored) {
  std::vector<unsigned char> salt, want;
  if (stored.iterations < MinPasswordIterations || stored.iterations > MaxPasswordIterations ||
      !unhex(trim(stored.salt), salt) || salt.empty() || !unhex(trim(stored.hash), want) ||
      want.size() != 32)
    return false;
  auto got = derive(password, salt.data(), salt.size(), stored.iterations);
  return CRYPTO_memcmp(got.data(), want.data(), got.size()) == 0;
}

std::string random_password(int length) {
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  constexpr unsigned n = sizeof(alphabet) - 1;  // 57 letters and digits without look-alikes
  std::string out;
  while (static_cast<int>(out.size()) < length) {
    unsigned char b = 0;
    random_bytes(&b, 1);
    if (b >= 256 - 256 % n) continue;  // no bias
    out += alphabet[b % n];
  }
  return out;
}

// ---------------------------------------------------------------- signing in

std::string normal_user_id(std::string_view user) {
  std::string s = trim(user);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

namespace {
// Reads the user's row into the thread's USR buffer: 0, or 35 when there is none.
int fetch_user(const std::string& id) {
  if (id.empty() || id.size() > USERFILE_Record{}.UserID.size()) return klv::db::RecordNotFound;
  USERFILE.clear();
  USR.UserID = id;
  return USERFILE.get(USERFILE.KeyUserID);
}
}  // namespace

std::string damaged_users_message(std::string_view error) {
  return std::string(klv::db::DamagedDataWords) + " Its users (USERFILE) cannot be read" +
         (error.empty() ? std::string() : " (" + std::string(error) + ")") +
         ", so nobody can sign in until it is repaired. " + backup_to_put_back(g_folder, true);
}

SignInResult sign_in(std::string_view user, std::string_view password) {
  if (!company_is_open()) return {false, "No company is open."};
  std::string id = normal_user_id(user);
  const int read = fetch_user(id);
  if (read != 0 && read != klv::db::RecordNotFound) {
    // A read error is no wrong password: nobody can sign in until the file is repaired.
    // On a server whose connection was lost (a restart) nothing is damaged: the data
    // layer's sentence says what happened (or why a new connection was refused), whole.
    const bool damage = klv::db::error_is_damage();
    const bool out_of_reach = !klv::db::connection_lost().empty();
    const std::string why = out_of_reach ? failure_words(true) : klv::db::error();
    if (g_signed_in) USR = g_user;
    else USERFILE.clear();
    // The engine's word of damage says nothing the words do not: only another error is named.
    return {false, out_of_reach ? why : damaged_users_message(damage ? std::string() : why)};
  }
  bool found = read == 0;
  PasswordHash stored;
  if (found) {
    stored.hash = USR.PasswordHash.clipped();
    stored.salt = USR.PasswordSalt.clipped();
    stored.iterations = USR.PasswordIterations;
  }
  if (found && !stored.hash.empty() &&
      (stored.iterations < MinPasswordIterations || stored.iterations > MaxPasswordIterations)) {
    if (g_signed_in) USR = g_user;
    else USERFILE.clear();
    return {false, "The account " + id +
                       " is damaged: its password record cannot be used. An administrator must set its password again."};
  }
  bool ok = false;
  if (found && !stored.hash.empty()) {
    ok = verify_password(password, stored);
  } else {
    // The same work as a real check, so that the answer's time does not tell whether
    // the user exists.
    static const PasswordHash decoy = hash_password("", DefaultPasswordIterations);
    verify_password(password, decoy);
  }
  if (!ok) {
    if (g_signed_in) USR = g_user;
    else USERFILE.clear();
    return {false, SignInRefused};
  }
  if (g_signed_in && normal_user_id(g_user.UserID.view()) != id) sign_out();
  g_user = USR;
  g_signed_in = true;
  USERID = id;
  // This process's row in the list of signed-in stations, idle. Rows that processes of
  // this station left when they ended without signing out go, and idle rows of ended
  // processes of other stations; a claim an ended process of another station shows is
  // cleared by the next claim, which tells its clerk. The rows of live processes stay.
  const auto goes = [] {
    return NET.CompanyID == COMPANYID && netuser_process_ended(NET) &&
           (NET.Station.clipped() == klv::db::station_name() || NET.Activity.clipped().empty());
  };
  // The numbers those processes held are given back first, while their rows still name
  // them (a station replaced, or not run again, would hold them for ever).
  drop_orphaned_reservations();
  std::vector<klv::db::Position> ended;
  NETUSER.clear();
  if (NETUSER.set() == 0)
    while (NETUSER.next() == 0)
      if (goes()) ended.push_back(NETUSER.position());
  for (const klv::db::Position& at : ended)
    if (NETUSER.get(at) == 0 && goes()) NETUSER.remove();
  const bool have = get_own_netuser_row() == 0;
  NET.Activity = "";
  NET.PostingState = 0;
  NET.PostingAlert = 0;
  if (have) NETUSER.put();
  else NETUSER.add();
  note_signed_in_sessions();
  return {true, {}};
}

void sign_out() {
  if (g_signed_in && klv::db::Database::is_open()) {
    // This process's row only: the user's other stations stay signed in.
    NETUSER.clear();
    NET.UserID = USERID;
    NET.CompanyID = COMPANYID;
    mark_netuser_process(NET);
    if (NETUSER.get(NETUSER.KeyUserProcess) == 0) NETUSER.remove();
  }
  g_signed_in = false;
  g_user = USERFILE_Record{};
  USERID = "";
}

bool signed_in() { return g_signed_in; }

const USERFILE_Record& signed_in_user() { return g_user; }

bool is_administrator(const USERFILE_Record& user) {
  const std::string flags = user.AccessFlags.str();
  return !flags.empty() && flags.find_first_not_of('1') == std::string::npos;
}

int set_password(std::string_view user, std::string_view password, int iterations) {
  if (!password_problem(password).empty()) return -1;
  std::string id = normal_user_id(user);
  if (int rc = fetch_user(id); rc != 0) return rc;
  PasswordHash h = hash_password(password, iterations);
  USR.PasswordHash = h.hash;
  USR.PasswordSalt = h.salt;
  USR.PasswordIterations = h.iterations;
  int rc = USERFILE.put();
  if (rc == 0 && g_signed_in && normal_user_id(g_user.UserID.view()) == id) g_user = USR;
  return rc;
}

std::string ini_file(std::string_view name) {
  return klv::rt::clip(INIPATH.str()) + "\\" + std::string(name);
}

}  // namespace klvdata
