#pragma once
// A company is a folder: its database, its ini files, its attachments and its PDF files.
// Opening a company sets the suite's globals (paths, company name and id, the lengths of
// job ids and cost codes, the current fiscal period); signing in checks a user's password
// against the salted hash kept in USERFILE and sets USERID and the user's rights.
//
// The company is one per process, like the database it opens. See docs/company.md.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "klvdata/files/USERFILE.hpp"

namespace klvdata {

// A company folder that cannot be created or opened; what() is the message for a person.
class CompanyError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The names inside a company folder.
inline constexpr const char* CompanyDatabaseName = "company.db";
inline constexpr const char* CompanyIniName = "company.ini";  // section "Company"
inline constexpr const char* CompanyAttachmentsName = "attachments";
inline constexpr const char* CompanyPdfName = "pdf";
inline constexpr const char* CompanyAppDataName = "appdata";
inline constexpr const char* CompanyFormsName = "forms";  // the user-designed layouts
inline constexpr const char* CompanyImportName = "import";  // text files for the imports to read
// Present only while a company is being made: a folder holding it is not a company.
inline constexpr const char* CompanyCreatingMarker = ".creating";

// Modes of what a company is made of, whatever the umask: the owner's group may read,
// others may not.
inline constexpr unsigned CompanyFolderMode = 0750;
inline constexpr unsigned CompanyFileMode = 0640;

// What a new company starts with. The id is the company's short code (up to 5
// characters) that identifies it in the network-user list and the posting alert.
// A sample layout every new company gets in its forms/ folder (from the source tree's
// forms/ folder, compiled in).
struct SampleForm {
  std::string_view name;  // "Laser Check.klf"
  std::string_view text;
};
std::span<const SampleForm> sample_forms();

// A company's copy of a sample (forms/) still as an earlier version of the program shipped
// it, byte for byte, is replaced by the current sample; a copy the clerk changed is left as
// it is. Done as a company opens; the names of the forms replaced.
std::vector<std::string> UpdateShippedSampleForms(const std::filesystem::path& folder);

// A company whose data is kept on a database server: section "Database" of company.ini
// (Server, Port, Name, User, TLS, PasswordFile). The password is never kept there: it
// comes from the environment (PGPASSWORD) or a password file (PasswordFile, or the
// server library's own ~/.pgpass) that only its owner may read (mode 0600).
//
// Two roles of the server work a company: its owner, which makes, brings up to date and
// moves the company's tables (and alone may alter or drop them), and the role the stations
// connect as, which reads and writes rows only (and only reads the users and their rights).
// `user` is the stations' role and `owner` the owner's (company.ini's User and Owner); a
// company made before the stations had a role of their own names no owner: its user owns
// the tables.
struct StationRole;
struct ServerDatabase {
  std::string host{};           // a host name or address, or the folder of the server's socket
  int port = 0;               // 0: the server's default (5432)
  std::string database{};       // the company's database on the server (required)
  std::string user{};           // empty: the name of the system user
  std::string tls = "prefer";  // disable, prefer (TLS when the server offers it), require, verify-ca, verify-full
  std::string password_file{};  // empty: PGPASSWORD, PGPASSFILE or ~/.pgpass
  std::string owner{};          // the owner of the company's tables; empty: `user` is
  // A new company's or a move's only (`user` is then the owner, who makes it): the role
  // the stations are to connect as, set up by the owner (set_up_station_role) and written
  // to company.ini as its User, the owner as its Owner. None: the stations connect as the
  // owner (as before the stations had a role of their own).
  std::shared_ptr<StationRole> station{};
};

// The role the stations of an office connect as (see ServerDatabase).
struct StationRole {
  std::string name{};      // empty: the company's database's name + "_station"
  std::string password{};  // for a role made now; empty: a random one (put here)
  bool made = false;       // answer: made now with `password`; else it was there, and keeps its own
  // An existing role is given `password` too (the owner's --upgrade with the stations'
  // password given: a role whose password was changed on the server gets it back).
  bool set_password = false;
  // Answer: where the role may still make temporary tables (the database is the server's
  // administrator's, whose rights the owner cannot change), the statement its administrator
  // runs to take that right; else empty.
  std::string temporary_kept{};
};
// The stations' role of a database when none is named.
std::string default_station_role(std::string_view database);
// On a server company open as the owner of its tables (`owner` names its database so): what
// the stations' work needs made beforehand (the invoice forms' copies), then the stations'
// role with its rights (klv::db::set_up_station_role; a role made now gets role.password,
// a random one when empty), and the count of backups the server keeps of each kind at the
// least, whatever a station asks (klv::db::set_server_backup_floor): `folder`'s
// BackupGenerations (backup_generations_setting()), with the program's kinds of backup
// (PostingBackupStem, BatchBrowseBackupStem), those there that the program did not make
// dropped. Answers the owner's name as the server
// knows it. Throws CompanyError.
std::string set_up_stations(const ServerDatabase& owner, StationRole& role, const std::filesystem::path& folder);

// How many backups of the company the pre-post backup keeps: company.ini's
// "BackupGenerations" in section "Company" of `folder`, five when it names no count of 1
// or more.
int backup_generations_setting(const std::filesystem::path& folder);

// The copies the invoice forms keep of the unposted invoices and their lines after each OK
// (klv::db::copy_table of APINVB and APDETB). Made by the owner when the company is made,
// moved or brought up to date: the stations' role then only writes their rows.
inline constexpr const char* UnpostedInvoicesCopy = "APInvBBak";
inline constexpr const char* UnpostedLinesCopy = "APDetBBak";

// The backups the program makes of a company (their stems): the posting's, of every table,
// and the invoice batch browse's at its opening, of the unposted invoices and their lines
// (APINVB, APDETB). On a server these alone are taken through the backup function, each
// with none but its tables (set_up_stations).
inline constexpr const char* PostingBackupStem = "company";
inline constexpr const char* BatchBrowseBackupStem = "APInvBBak";

struct NewCompany {
  std::string name;              // SYS:CompanyName (required)
  std::string id = "001";        // COMPANYID
  int job_id_length = 6;         // JOBIDLEN (1..10)
  int cost_code_length = 5;      // COSTCODELEN (1..10)
  // The company's data on a server (its database is made there when missing and must be
  // empty when it is there); none: company.db in the folder.
  std::optional<ServerDatabase> server{};
};

// The server company.ini names for the folder's company, if any; throws CompanyError when
// its section is incomplete or its password file may be read by others.
std::optional<ServerDatabase> read_server_database(const std::filesystem::path& folder);
// The data layer's path of a server database (a connection URI without the password).
std::string server_database_path(const ServerDatabase& server);
// The data layer's path of the folder's company database: the server's when company.ini
// names one, else the folder's company.db.
std::string company_database_path(const std::filesystem::path& folder);
// Where the open company keeps its data, for a person ("SQLite file /c/company.db",
// "PostgreSQL database acme on db.office:5432 as klv"); empty when none is open.
std::string company_database_description();

// Whether the folder holds a company database (a file that the data layer marked as one)
// and is not a company still being made. Does not open it; reads only its header.
bool is_company_folder(const std::filesystem::path& folder);

// Creates a new company in the folder (which must be missing or empty): the database with
// every table, the SYSTEMS row with the company name, the ini file, the attachments,
// PDF, application-data and import folders and the forms/ folder with the sample layouts; then opens it. The company is made in a temporary
// folder beside the target, opened there while `fill` (when given) writes into it, and
// renamed into place only when all is done: a creation that fails or is killed never
// leaves a company behind, and what a killed creation left is removed by the next one.
// Throws CompanyError (or what `fill` throws); on failure nothing that was made is left.
void create_company(const std::filesystem::path& folder, const NewCompany& company,
                    const std::function<void()>& fill = {});

// What moves of the company killed before they finished left in its folder (their work
// files: the database file with its log, company.ini as it was being written): removed
// when the process of this station that made them is gone. open_company() does it first.
void remove_what_dead_moves_left(const std::filesystem::path& folder);
// The name of a move's work file: `stem`, this station and process, `tail`.
std::string move_work_name(std::string_view stem, std::string_view tail);

// Opens the company in the folder (closing one already open): the database (adding
// missing tables), the globals and the paths. Throws CompanyError when the folder is not
// a company; such a folder is not modified.
void open_company(const std::filesystem::path& folder);
// open_company() as the owner of a server company's tables (company.ini's Owner; its User
// when it names none): the owner's commands (a move back to a file) work with the owner's
// password alone. A company on a file is opened as by open_company().
void open_company_as_owner(const std::filesystem::path& folder);
// A server company's tables older than this program are brought up to date only by their
// owner: opened by the stations' role, open_company() refuses it, naming the command
// (upgrade_command).
std::string upgrade_command(const std::filesystem::path& folder);

// Opens the company as the owner of its tables (company.ini's Owner; its User when it names
// none), bringing them up to date as any opening does, and sets up the stations' role
// again: `station` when given (its name empty: the one company.ini names when it names an
// owner, else the default; a role made now answered there), else the one company.ini
// names when it names an owner. When a role is set up company.ini names
// it as the User and the owner as the Owner. The company stays open as the owner. A company
// on a file is only opened. Throws CompanyError.
void upgrade_company(const std::filesystem::path& folder, StationRole* station = nullptr);

// Closes the open company: signs the user out, closes the database, puts the globals back.
void close_company();

// That the open company's file is damaged, and what to do (backup_to_put_back), in words
// for the person. Opening a company file starts the engine's quick check of it behind the
// opening, which returns at once (a server answers for its own pages); this waits for the
// check's finding. Empty for a sound company, or none open.
std::string company_damage();
// The same words for the open company whatever its check's latest finding, for a teller's
// call (when_company_damaged) answered later on another thread: the check told damage, and
// a finding since does not take back the backup and the postings it names. Empty when no
// company is open.
std::string company_damage_words();

// What to do about the damaged data of the company in `folder`, for the person: put the
// newest backup of its "backups" folder, named, in place of its file, and what putting it
// back undoes when `postings` (posted_after_backup, read on the calling thread's
// connection); that no backup was found; or, for a company on a database server, that its
// database is restored there.
std::string backup_to_put_back(const std::filesystem::path& folder, bool postings);

// What putting `backup` back in place of the company's file would undo: the postings its
// posting log holds from after the backup was made, in a sentence and a line each ("|"
// before each line, the newest last), or that nothing was posted since. Read on the
// calling thread's connection; a log that cannot be read is said to be so.
std::string posted_after_backup(const std::filesystem::path& backup);

// `tell` gets the same words, without the postings (their log is read on the thread that
// shows them: company_damage_words), when the open company's check finds damage: on the
// check's thread, or at once on the calling thread when it has already. Told once in an opening;
// nothing for a sound company. Closing the company waits for a call in progress.
void when_company_damaged(std::function<void(const std::string& words)> tell);

bool company_is_open();
// The open company's folder (absolute); empty when none is open.
std::filesystem::path company_folder();

// The suite's ini files kept in the company's ini folder (INIPATH).
inline constexpr const char* SetupIniName = "KLSetup.ini";  // set-up choices, text cases
inline constexpr const char* SuiteIniName = "Kelvora.ini";  // the user's filters and orders
// The path of an ini file in that folder, as the ini functions take it: "INIPATH\name".
std::string ini_file(std::string_view name);

// Rows per file of the open company, for a summary; -1 for a file that cannot be counted.
struct FileCount {
  std::string label;
  std::int64_t rows = 0;
};
std::vector<FileCount> count_rows(const std::vector<std::string>& labels);

// ---- passwords

// A salted password hash as USERFILE keeps it.
struct PasswordHash {
  std::string hash;   // 64 hex digits: PBKDF2-HMAC-SHA256 of the password, 32 bytes
  std::string salt;   // 32 hex digits: 16 random bytes
  int iterations = 0;
};

// Iterations for new passwords unless a caller asks for another count. A count outside
// Min..Max is never used: a new hash is made with the nearest bound, and a stored count
// outside them marks the account as damaged (too few is unsafe, too many would hang the
// sign-in).
inline constexpr int DefaultPasswordIterations = 210000;
inline constexpr int MinPasswordIterations = 10000;
inline constexpr int MaxPasswordIterations = 2000000;

// New passwords have at least this many characters.
inline constexpr int MinPasswordLength = 8;
// Why a new password is refused ("A password needs at least 8 characters."), or empty.
std::string password_problem(std::string_view password);

// A new hash of the password with a fresh random salt.
PasswordHash hash_password(std::string_view password, int iterations = DefaultPasswordIterations);
// Whether the password matches the hash (compared in constant time). A hash that is
// blank or malformed, or whose count is outside Min..MaxPasswordIterations, matches nothing.
bool verify_password(std::string_view password, const PasswordHash& stored);
// A random password of `length` letters and digits (for a first administrator).
std::string random_password(int length = 16);

// ---- signing in

// The message for a refused sign-in; the same for an unknown user and a wrong password.
inline constexpr const char* SignInRefused = "The user name or password is not correct.";

struct SignInResult {
  bool ok = false;
  std::string message;  // empty on success
};

// Signs the user in to the open company: the user id is compared without regard to case
// and trailing blanks; the password against the user's hash. On success USERID is the
// user's id, the calling thread's USR buffer holds the user's record and signed_in_user()
// a copy of it (the rights: USR:MayPostAP, USR:MayChangeVendors ...). On failure the
// previous user stays signed in. A user without a password cannot sign in. A user whose
// stored hash is unusable (its iteration count out of bounds) is refused with a message
// that the account is damaged, at once.
// A signed-in process has a NETUSER row of its own for the company (added, or made idle
// when it was there; see netuser_process.hpp), which signing out removes; rows that
// processes of this station left when they ended go at sign-in.
// A read error of the users' file (a damaged page) is told as such, with the backup to
// put back and the postings that undoes, never as a wrong password (damaged_users_message:
// `error` named in it unless empty, as it is for the engine's word of damage).
SignInResult sign_in(std::string_view user, std::string_view password);
std::string damaged_users_message(std::string_view error);
// Forgets the signed-in user (USERID blank) and removes this process's NETUSER row.
void sign_out();
bool signed_in();
// The signed-in user's record as read at sign-in (a cleared record when none).
const USERFILE_Record& signed_in_user();
// Whether the user is an administrator: one who holds every right of the user file (every
// character of USR:AccessFlags is "1").
bool is_administrator(const USERFILE_Record& user);

// Sets the user's password (a new salt and hash). 0; the file error (35 when there is no
// such user); -1 for a password that password_problem() refuses (shorter than
// MinPasswordLength), and nothing is written.
int set_password(std::string_view user, std::string_view password,
                 int iterations = DefaultPasswordIterations);

// Normal form of a user id as USERFILE keys it: trailing blanks removed, upper case.
std::string normal_user_id(std::string_view user);

}  // namespace klvdata
