// The command-line host: opens a company folder (creating the demo company when asked, or
// when the default demo company does not exist yet), signs a user in and reports what the
// company holds; an administrator lists the company's backups or puts one back.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_history.hpp"
#include "host/company_backups.hpp"
#include "klvdata/company.hpp"
#include "klvdata/company_move.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"

namespace fs = std::filesystem;

namespace {

// The folder opened when --company is not given. Only in that case does main create a demo company
// by itself; naming this same path with --company opens it like any other folder.
constexpr const char* kDefaultCompany = "companies/demo";
constexpr const char* kDemoPasswordVariable = "KLVAP_DEMO_PASSWORD";
constexpr const char* kStationPasswordVariable = "KLVAP_STATION_PASSWORD";

// The files report() passes to count_rows; it prints one line for each count that comes back.
const std::vector<std::string> kMainFiles = {"APVENDOR", "EXPIRE",   "CONTACT",  "PHONE",    "NOTES",
                                             "ARSHIPTO", "APHIST",   "APINV",    "APDETAIL", "APINVPMT",
                                             "APDETPMT", "APBATCH",  "APINVB",   "APDETB",   "POMASTER",
                                             "PODETAIL", "JCHEADER", "JCCOST",   "GLMASTER", "GLBANK",
                                             "USERFILE"};

// An unset variable, one set to nothing and an empty name all give an empty string, so callers
// test for empty and cannot tell these cases apart.
std::string env(const std::string& name) {
  const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

// The demo users' password: from the environment, else asked for on the terminal (not
// shown as it is typed), never from the command line where other users of the machine see
// it. Empty: a random one is made.
std::string demo_password() {
  // A value in the environment wins even on a terminal, so a scripted run is not stopped by the
  // prompt. A variable set to nothing falls through to the question.
  if (std::string p = env(kDemoPasswordVariable); !p.empty()) return p;
  // With input from a pipe or a file nobody can answer, so the empty result goes straight back and
  // create_demo makes random passwords.
  if (!::isatty(STDIN_FILENO)) return {};
  fmt::print("Password of the demo users ADM and CLK (Enter: a random one): ");
  // The prompt ends without a newline, so it could stay in the buffer while the program already
  // waits for input.
  std::fflush(stdout);
  termios before{};
  // The terminal's settings are kept in before and put back only when they could be read;
  // otherwise they are neither changed nor restored.
  const bool quiet = ::tcgetattr(STDIN_FILENO, &before) == 0;
  if (quiet) {
    termios hidden = before;
    // Only the copy loses ECHO, so before still holds the state to return to. TCSAFLUSH also drops
    // whatever was typed ahead of the prompt, which would otherwise become part of the password.
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
  }
  // At the end of input getline leaves p empty, which counts the same as pressing Enter.
  std::string p;
  std::getline(std::cin, p);
  // This must follow the reading on every path that hid the typing, or the person's shell would be
  // left without echo.
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  // The Enter that ended the password was not echoed, so the cursor is still on the prompt's line.
  fmt::print("\n");
  return p;
}

// Takes the options by value: the passwords and the progress function are filled into this copy,
// and the caller's options stay without them. It returns 0 or throws; main's catch turns the
// exception into exit code 1.
int create_demo(const fs::path& folder, klvdata::demo::DemoOptions options, const std::string& password) {
  bool generated = password.empty();
  if (!generated) {
    // The check comes before anything is created, so a refused password leaves no half-made
    // company behind. A generated password skips it.
    if (std::string why = klvdata::password_problem(password); !why.empty())
      throw klvdata::CompanyError("The demo users' password is refused: " + why);
  }
  // A password that was given serves both users, while two separate calls make a random one for
  // each. That is why the generated case below prints two passwords.
  options.admin_password = generated ? klvdata::random_password() : password;
  options.clerk_password = generated ? klvdata::random_password() : password;
  // Flushed at each stage so that progress shows while the work runs, also when the output goes to
  // a pipe or a file.
  options.progress = [](const std::string& stage) {
    fmt::print("  {}\n", stage);
    std::fflush(stdout);
  };
  fmt::print("Creating the demo company in {} ({} vendors, {} invoices, seed {})\n", folder.string(), options.vendors,
             options.invoices, options.seed);
  klvdata::demo::DemoSummary s = klvap::create_demo_company_with_history(folder, options);
  fmt::print("Created: {} vendors, {} jobs, {} posted invoices, {} payments, {} unposted invoices in {} batches, "
             "{} purchase orders, {} yearly amounts paid, {} remit-to addresses, {} notes, {} phone numbers\n",
             s.vendors, s.jobs, s.invoices, s.payments, s.unposted_invoices, s.batches, s.purchase_orders,
             s.paid_years, s.remit_addresses, s.notes, s.phone_numbers);
  if (generated) {
    // Shown once: nothing else keeps them.
    fmt::print("Users: ADM (administrator) password {}\n", options.admin_password);
    fmt::print("       CLK (clerk)         password {}\n", options.clerk_password);
    fmt::print("Keep these passwords; they are not shown again. Set {} to choose them.\n", kDemoPasswordVariable);
  } else {
    fmt::print("Users: ADM (administrator) and CLK (clerk), with the password given.\n");
  }
  return 0;
}

// What the stations connect as, once their role is set up: a password made now is shown
// this once (nothing keeps it in the clear).
void report_station_role(const klvdata::StationRole& role) {
  // Tells of the role in one of four ways: made with a generated password, made with the owner's,
  // already there with its password set again, or already there and unchanged. Call it after the
  // move, the upgrade or the creation, since it reads the role's outcome. The password is printed
  // only when the role is new and the environment variable is empty, because then this output is
  // the owner's one chance to learn it.
  if (role.made && env(kStationPasswordVariable).empty()) {
    fmt::print("Stations connect as {} (reads and writes rows; cannot change or drop tables, nor change users), "
               "password {}\n",
               role.name, role.password);
    fmt::print("Keep this password; it is not shown again. Put it in each station's password file. Set {} to "
               "choose it.\n",
               kStationPasswordVariable);
  } else if (role.made) {
    // A password the owner gave is never printed: it may be on a screen others read.
    fmt::print("Stations connect as {} (reads and writes rows; cannot change or drop tables, nor change users), "
               "with the password in {}.\n",
               role.name, kStationPasswordVariable);
  } else if (role.set_password) {
    // main sets set_password only for --upgrade with a password in the environment.
    fmt::print("Stations connect as {} (reads and writes rows; cannot change or drop tables, nor change users), "
               "a role that was there: its password is now the one in {}.\n",
               role.name, kStationPasswordVariable);
  } else {
    fmt::print("Stations connect as {} (reads and writes rows; cannot change or drop tables, nor change users), "
               "a role that was there: its password is unchanged.\n",
               role.name);
  }
  // When not empty, this text is itself the command for the server's administrator and is printed
  // as it stands.
  if (!role.temporary_kept.empty())
    fmt::print("The company's database is the server administrator's, not the owner's: {} may still make temporary "
               "tables (each gone at the end of its session), which only the database's owner can forbid. The "
               "server's administrator forbids them with: {}\n",
               role.name, role.temporary_kept);
}

// Needs an open company. Warnings go to stderr, so the listing on stdout can be redirected without
// them.
void report() {
  // Files that do not match their definitions: named, and their rows are not counted (-1).
  if (const std::string damage = klvdata::company_damage(); !damage.empty()) fmt::print(stderr, "Warning: {}\n", damage);
  for (const klv::db::SchemaProblem& p : klv::db::Database::schema_problems())
    fmt::print(stderr, "Warning: {} (error {})\n", p.text, p.code);
  fmt::print("Company: {} (id {})\n", klvdata::COMPANYNAME.clipped(), klvdata::COMPANYID.clipped());
  fmt::print("Folder:  {}\n", klvdata::company_folder().string());
  fmt::print("Data:    {}\n", klvdata::company_database_description());
  // The label is padded on the right to 10 characters and the count on the left to 10, so the
  // numbers line up: APVENDOR gets two spaces of padding, then the separating space, then its
  // count.
  for (const klvdata::FileCount& c : klvdata::count_rows(kMainFiles)) fmt::print("  {:<10} {:>10}\n", c.label, c.rows);
}

}  // namespace

// Runs in a fixed order: parse, refuse options that contradict each other, then take one way to a
// company (move, upgrade, create or open), sign in if asked, and finally do the backup command or
// the report. Exit codes of its own are 0 for success, 1 for an exception, 2 for a missing user,
// password variable or backup name, and 3 for a refused sign-in or a user who is not an
// administrator.
int main(int argc, char** argv) {
  CLI::App app{"Accounts payable for construction contractors"};
  // Stays empty when the option is not given; the default is not stored here, because main must
  // tell a chosen folder from the default one.
  std::string company;
  bool make_demo = false;
  // The options below write straight into this object, so whatever is not given keeps the default
  // from DemoOptions.
  klvdata::demo::DemoOptions demo;
  std::string user, password_env;
  std::string move_to;
  bool list_backups = false, confirmed = false, upgrade = false;
  std::string restore_name;

  app.add_option("-c,--company", company, std::string("company folder to open (default ") + kDefaultCompany +
                                              ", created as a demo company when missing)");
  app.add_flag("--create-demo", make_demo, "create the demo company in the folder (which must be missing or empty)");
  // Zero vendors are refused while zero posted invoices are accepted: --vendors 0 is a parse
  // error, --invoices 0 is not.
  app.add_option("--vendors", demo.vendors, "demo: number of vendors")->check(CLI::PositiveNumber);
  app.add_option("--invoices", demo.invoices, "demo: number of posted invoices")->check(CLI::NonNegativeNumber);
  app.add_option("--seed", demo.seed, "demo: seed of the generator (the same seed gives the same company)");
  app.add_option("--country", demo.country, "demo: Canada for a Canadian company (GST and PST); the USA when not given")
      ->check(CLI::IsMember({"Canada"}));
  klvdata::ServerDatabase server;
  app.add_option("--move-to", move_to,
                 "move the company's data: 'server' (to the database named by --server, --database ...; made by the "
                 "move) or 'file' (to company.db in its folder)")
      ->check(CLI::IsMember({"server", "file"}));
  app.add_option("--server", server.host,
                 "demo or move: keep the company's data on this database server (a host, or the folder of its socket)");
  app.add_option("--port", server.port, "demo or move: the database server's port (5432 when not given)");
  app.add_option("--database", server.database, "demo or move: the company's database on the server");
  app.add_option("--db-user", server.user,
                 "demo or move: the server's user (the password comes from PGPASSWORD or ~/.pgpass)");
  app.add_option("--tls", server.tls,
                 "demo or move: TLS to the server: disable, prefer (the default), require, verify-full")
      ->check(CLI::IsMember({"disable", "prefer", "require", "verify-ca", "verify-full"}));
  // Shared, because server and its copy in demo.server both point to this one object; what is
  // recorded about the role through either of them is what report_station_role reads at the end.
  auto station = std::make_shared<klvdata::StationRole>();
  app.add_option("--station-user", station->name,
                 "demo, move or upgrade: the server's role the stations connect as (made when the server has none: "
                 "its password from " + std::string(kStationPasswordVariable) + " or shown once; default DATABASE_station)");
  app.add_flag("--upgrade", upgrade,
               "bring a server company's tables up to date as their owner (company.ini's Owner) and set up the "
               "stations' role");
  app.add_option("-u,--user", user, "user id to sign in with");
  app.add_option("--password-env", password_env, "name of the environment variable that holds the user's password");
  auto* backups_flag = app.add_flag("--backups", list_backups,
                                    "administrator: list the company's backups, newest first (those kept inside the "
                                    "server's database and the backup files of its backups folder)");
  app.add_option("--restore-backup", restore_name,
                 "administrator: put back a backup kept inside the server's database, named as --backups lists it "
                 "(asks first; not while another station is signed in); a backup file is put back by hand")
      ->excludes(backups_flag);
  app.add_flag("--yes", confirmed, "--restore-backup: restore without asking");
  // The macro returns from main by itself on --help or a parse error, with the exit code CLI11
  // chooses.
  CLI11_PARSE(app, argc, argv);
  // An empty name given is a restore asked for too (refused below), never nothing done.
  const bool restore_asked = app.get_option("--restore-backup")->count() > 0;
  // Both commands share the same conditions: a named existing company, no move or creation, and an
  // administrator signed in.
  const bool backup_command = list_backups || restore_asked;

  try {
    // Recorded before the default path is filled in. Later checks use it to insist on an explicit
    // --company for moving, upgrading and backups, so that none of them touches the default folder
    // by accident.
    bool default_company = company.empty();
    fs::path folder = default_company ? fs::path(kDefaultCompany) : fs::path(company);
    const bool to_server = move_to == "server";
    // Filled before server or upgrade_company gets the role. Empty means that a new role needs a
    // generated password.
    station->password = env(kStationPasswordVariable);
    // Checked whatever the command is, so an unacceptable value in the variable also stops a plain
    // opening.
    if (!station->password.empty())
      if (std::string why = klvdata::password_problem(station->password); !why.empty())
        throw klvdata::CompanyError("The stations' password in " + std::string(kStationPasswordVariable) +
                                    " is refused: " + why);
    // The owner's --upgrade with the stations' password given sets it again on a role that
    // was there (a station that changed it on the server locked the others out).
    station->set_password = upgrade && !station->password.empty();
    if (!station->name.empty() && !make_demo && !to_server && !upgrade)
      throw klvdata::CompanyError("--station-user is for a new demo company on a server, --move-to server or --upgrade.");
    if (upgrade && (make_demo || !move_to.empty() || backup_command))
      throw klvdata::CompanyError("--upgrade works alone on a company that exists.");
    if (upgrade && default_company) throw klvdata::CompanyError("--upgrade needs --company: the folder of the company.");
    // Must come before server is copied into demo.server below, or the copy would carry no station
    // role.
    server.station = station;
    // Either option marks a database on a server. For example, --move-to server with --database
    // alone passes and leaves the host empty for a local server, while --server alone is refused
    // for want of a database.
    if (!server.host.empty() || !server.database.empty()) {
      if (!make_demo && !to_server)
        throw klvdata::CompanyError("--server and --database are for a new demo company (--create-demo) or --move-to server.");
      if (server.database.empty()) throw klvdata::CompanyError("--server needs --database: the company's database there.");
      if (make_demo) demo.server = server;
    } else if (to_server) {
      throw klvdata::CompanyError("--move-to server needs --database (and --server unless the server is local).");
    }
    if (!move_to.empty() && make_demo) throw klvdata::CompanyError("--move-to moves a company that exists; not with --create-demo.");
    if (backup_command) {
      const char* what = list_backups ? "--backups" : "--restore-backup";
      if (make_demo || !move_to.empty())
        throw klvdata::CompanyError(std::string(what) + " works on a company that exists; not with --create-demo or --move-to.");
      if (default_company) throw klvdata::CompanyError(std::string(what) + " needs --company: the folder of the company.");
      // The company is not open yet at this point, so returning needs no close_company().
      if (user.empty()) {
        fmt::print(stderr, "{} needs an administrator signed in: --user and --password-env.\n", what);
        return 2;
      }
      // True for an empty name and for one made only of spaces, since neither holds a character
      // other than a space.
      if (!list_backups && restore_name.find_first_not_of(' ') == std::string::npos) {
        fmt::print(stderr, "--restore-backup needs the name of a backup (--backups lists them); nothing was restored.\n");
        return 2;
      }
    }
    // The branches from here to the opening exclude each other. The sign-in and the report after
    // them open nothing themselves, so they rely on the branch taken to leave the company open.
    if (!move_to.empty()) {
      if (default_company) throw klvdata::CompanyError("--move-to needs --company: the folder of the company to move.");
      std::int64_t rows = 0;
      std::size_t files = 0;
      fmt::print("Moving the company in {}\n", folder.string());
      // No target database means a move back to the file in the folder. The function is called
      // with each table copied and adds to rows and files, which the closing line prints.
      klvdata::move_company(folder, to_server ? std::optional(server) : std::nullopt,
                          [&](const klv::db::TableCopy& t) {
                                            rows += t.rows;
                                            ++files;
                                            // Only the first 16 characters of the digest are
                                            // shown; substr gives a shorter digest whole.
                                            fmt::print("  {:<10} {:>10} rows  {}\n", t.table, t.rows, t.digest.substr(0, 16));
                                            std::fflush(stdout);
                                          });
      fmt::print("Moved: {} rows of {} files, each file's count and digest found equal in the new database.\n", rows,
                 files);
      if (to_server) report_station_role(*station);
    } else if (upgrade) {
      klvdata::upgrade_company(folder, station.get());
      fmt::print("Brought up to date by the owner of its tables.\n");
      // A company whose data is in its own file has no server database to read here, so no role is
      // reported.
      if (klvdata::read_server_database(folder)) report_station_role(*station);
    } else if (make_demo) {
      create_demo(folder, demo, demo_password());
      if (demo.server) report_station_role(*station);
    } else if (default_company && !fs::exists(folder / klvdata::CompanyDatabaseName)) {
      fmt::print("The demo company does not exist yet.\n");
      create_demo(folder, demo, demo_password());
    } else {
      // Counts whether the option was typed rather than comparing values, so one given with its
      // default value is noticed too. It is a warning only, and the company still opens.
      for (const char* o : {"--vendors", "--invoices", "--seed", "--country"})
        if (app.get_option(o)->count() > 0)
          fmt::print(stderr, "{} is for a new demo company (--create-demo); the company exists and is opened as it is.\n", o);
      klvdata::open_company(folder);
    }

    if (!user.empty()) {
      // The option takes the name of a variable instead of the password, which would show in the
      // machine's process list.
      if (password_env.empty()) {
        fmt::print(stderr, "--user needs --password-env: the name of the variable that holds the password.\n");
        return 2;
      }
      // If the named variable is not set, sign_in receives an empty password and decides on it
      // like any other.
      klvdata::SignInResult r = klvdata::sign_in(user, env(password_env));
      if (!r.ok) {
        fmt::print(stderr, "{}\n", r.message);
        klvdata::close_company();
        return 3;
      }
      const auto& u = klvdata::signed_in_user();
      fmt::print("Signed in: {} ({} {}){}{}\n", klvdata::USERID.clipped(), u.FirstName.clipped(), u.LastName.clipped(),
                 u.MayPostAP ? ", may post" : "", u.MayChangeVendors ? ", may change vendors" : "");
    }
    if (backup_command) {
      // This can be asked only after the sign-in, as it looks at the signed-in user's record. The
      // earlier check for --user makes sure there is one.
      if (!klvdata::is_administrator(klvdata::signed_in_user())) {
        fmt::print(stderr, "Only an administrator may list or restore the company's backups; {} is not one.\n",
                   klvdata::USERID.clipped());
        klvdata::close_company();
        return 3;
      }
      // The klvhost:: prefix is needed because the local flag list_backups hides the function of
      // that name. The result is held in rc so that the company is closed before returning.
      const int rc = list_backups ? klvhost::list_backups() : klvhost::restore_backup(restore_name, confirmed);
      klvdata::close_company();
      return rc;
    }
    report();
    klvdata::close_company();
    return 0;
  } catch (const std::exception& e) {
    // Refused options arrive here as well as failures of the library, so close_company() may run
    // when no company was opened.
    fmt::print(stderr, "{}\n", e.what());
    klvdata::close_company();
    return 1;
  }
}
