// The company folder, signing in and password hashes.
#include "klvdata/company.hpp"
#include "platform/rt/text.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/ini.hpp"

namespace klvdata {

using klv::rt::trim;
namespace fs = std::filesystem;

namespace {

fs::path g_folder;
USERFILE_Record g_user{};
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

}  // namespace

// ---------------------------------------------------------------- the folder

bool is_company_folder(const fs::path& folder) {
  std::error_code ec;
  fs::path db = folder / CompanyDatabaseName;
  if (!fs::is_regular_file(db, ec)) return false;
  return klv::db::Database::is_company_file(db.string());
}

void open_company(const fs::path& folder_in) {
  std::error_code ec;
  fs::path folder = fs::absolute(folder_in, ec).lexically_normal();
  if (ec) folder = folder_in;
  if (!fs::exists(folder, ec)) throw CompanyError("There is no company folder " + folder.string() + ".");
  if (!fs::is_directory(folder, ec)) throw CompanyError(folder.string() + " is not a folder.");
  if (!fs::exists(folder / CompanyDatabaseName, ec))
    throw CompanyError(folder.string() + " is not a company folder: it holds no company database (" +
                       CompanyDatabaseName + ").");
  if (!is_company_folder(folder))
    throw CompanyError(folder.string() + " is not a company folder: " + CompanyDatabaseName +
                       " is not a company database.");

  close_company();
  klv::db::OpenOptions options;
  options.create = false;
  int rc = klv::db::Database::open((folder / CompanyDatabaseName).string(), options);
  if (rc != 0) throw CompanyError("The company database cannot be opened: " + klv::db::error());

  try {
    for (const char* sub : {CompanyAttachmentsName, CompanyPdfName, CompanyAppDataName}) {
      fs::create_directories(folder / sub, ec);
      if (ec) throw CompanyError("Cannot create " + (folder / sub).string() + ": " + ec.message());
    }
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

    // The company's settings are the first SYSTEMS row.
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) {
      COMPANYNAME = SYS.CompanyName;
      CURRENTFISCALPERIOD = SYS.CurrentFiscalPeriod;
    } else {
      SYSTEMS.clear();
    }
    g_folder = folder;
  } catch (...) {
    close_company();
    throw;
  }
}

void close_company() {
  sign_out();
  klv::db::Database::close();
  reset_company_globals();
  g_folder.clear();
}

bool company_is_open() { return !g_folder.empty() && klv::db::Database::is_open(); }

fs::path company_folder() { return company_is_open() ? g_folder : fs::path(); }

void create_company(const fs::path& folder_in, const NewCompany& company) {
  std::string name = trim(company.name);
  std::string id = trim(company.id);
  if (name.empty()) throw CompanyError("A new company needs a name.");
  if (id.empty() || id.size() > 5) throw CompanyError("A company id has 1 to 5 characters.");
  for (int len : {company.job_id_length, company.cost_code_length})
    if (len < 1 || len > 10) throw CompanyError("Job ids and cost codes have 1 to 10 characters.");

  std::error_code ec;
  fs::path folder = fs::absolute(folder_in, ec).lexically_normal();
  if (ec) folder = folder_in;
  bool existed = fs::exists(folder, ec);
  if (existed && (!fs::is_directory(folder, ec) || !fs::is_empty(folder, ec)))
    throw CompanyError("A new company needs a new or empty folder; " + folder.string() + " is not one.");

  close_company();
  auto undo = [&] {
    klv::db::Database::close();
    std::error_code e;
    if (!existed) {
      fs::remove_all(folder, e);
    } else {
      for (const auto& entry : fs::directory_iterator(folder, e)) fs::remove_all(entry.path(), e);
    }
  };
  try {
    for (const char* sub : {"", CompanyAttachmentsName, CompanyPdfName, CompanyAppDataName}) {
      fs::create_directories(folder / sub, ec);
      if (ec) throw CompanyError("Cannot create " + (folder / sub).string() + ": " + ec.message());
    }
    klv::rt::IniFile ini((folder / CompanyIniName).string());
    if (!ini.put("Company", "ID", id) || !ini.put("Company", "JobIDLength", std::to_string(company.job_id_length)) ||
        !ini.put("Company", "CostCodeLength", std::to_string(company.cost_code_length)))
      throw CompanyError("Cannot write " + ini.path() + ".");

    klv::db::OpenOptions options;
    options.create = true;
    if (klv::db::Database::open((folder / CompanyDatabaseName).string(), options) != 0)
      throw CompanyError("The company database cannot be created: " + klv::db::error());
    SYSTEMS.clear();
    SYS.CompanyName = name;
    if (SYSTEMS.add() != 0) throw CompanyError("The company settings cannot be saved: " + klv::db::error());
    klv::db::Database::close();
    open_company(folder);
  } catch (...) {
    undo();
    reset_company_globals();
    g_folder.clear();
    throw;
  }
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

PasswordHash hash_password(std::string_view password, int iterations) {
  if (iterations < 1) iterations = 1;
  std::array<unsigned char, 16> salt{};
  random_bytes(salt.data(), salt.size());
  auto h = derive(password, salt.data(), salt.size(), iterations);
  return {hex(h.data(), h.size()), hex(salt.data(), salt.size()), iterations};
}

bool verify_password(std::string_view password, const PasswordHash& stored) {
  std::vector<unsigned char> salt, want;
  if (stored.iterations < 1 || !unhex(trim(stored.salt), salt) || salt.empty() || !unhex(trim(stored.hash), want) ||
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

SignInResult sign_in(std::string_view user, std::string_view password) {
  if (!company_is_open()) return {false, "No company is open."};
  std::string id = normal_user_id(user);
  bool found = fetch_user(id) == 0;
  PasswordHash stored;
  if (found) {
    stored.hash = USR.PasswordHash.clipped();
    stored.salt = USR.PasswordSalt.clipped();
    stored.iterations = USR.PasswordIterations;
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
  // The user's row in the list of signed-in users, idle: a row left behind by a session
  // that ended without signing out no longer claims an activity.
  NETUSER.clear();
  NET.UserID = id;
  NET.CompanyID = COMPANYID;
  bool have = NETUSER.get(NETUSER.KeyUserCompany) == 0;
  NET.Activity = "";
  NET.PostingState = 0;
  NET.PostingAlert = 0;
  if (have) NETUSER.put();
  else NETUSER.add();
  return {true, {}};
}

void sign_out() {
  if (g_signed_in && klv::db::Database::is_open()) {
    NETUSER.clear();
    NET.UserID = USERID;
    NET.CompanyID = COMPANYID;
    if (NETUSER.get(NETUSER.KeyUserCompany) == 0) NETUSER.remove();
  }
  g_signed_in = false;
  g_user = USERFILE_Record{};
  USERID = "";
}

bool signed_in() { return g_signed_in; }

const USERFILE_Record& signed_in_user() { return g_user; }

int set_password(std::string_view user, std::string_view password, int iterations) {
  if (password.empty()) return -1;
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
