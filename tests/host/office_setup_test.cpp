// The README's office set-up run as written: the server's administrator makes the owner of
// the office's companies (createuser --createdb --createrole, here the same statement on the
// test server), the command-line host makes the demo company with its data on the database
// server as that owner (the test server's socket folder as the host) and sets up the role
// the stations connect as; a station then opens the folder and is told where its data is.
// Working as the stations' role, a station enters, backs up, posts and lists the backups,
// while the server refuses it any change of the users' rights and any change or drop of a
// table. A company whose tables are older than the program is brought up to date by its
// owner only: a station is told the command. A company moved to the server gets its
// stations' role too. The administrator's statement the README gives takes large objects
// from the stations' role. On a company file (host_tests) there is no server to set up:
// skipped.
#include <libpq-fe.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/demo_history.hpp"
#include "klvap/posting/PostingGuard.hpp"
#include "klvap/posting/posting_fixture.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "support/company_fixture.hpp"
#include "support/demo_fixture.hpp"
#include "support/environment.hpp"
#include "support/own_connection.hpp"
#include "host_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

// A statement run on the test server as `user` in `database` (trust on its socket, as the
// server's own tools would run it there); the server's error text, empty when it ran.
std::string run_as(const std::string& user, const std::string& database, const std::string& sql,
                   const std::vector<std::string>& params = {}) {
  const std::string server = klv_test::test_server();
  const char* keys[] = {"host", "dbname", "user", nullptr};
  const char* values[] = {server.c_str(), database.c_str(), user.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keys, values, 0);
  if (PQstatus(c) != CONNECTION_OK) {
    std::string why = PQerrorMessage(c);
    PQfinish(c);
    return "no connection: " + why;
  }
  std::vector<const char*> p;
  for (const std::string& v : params) p.push_back(v.c_str());
  PGresult* r = PQexecParams(c, sql.c_str(), static_cast<int>(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
  std::string why;
  if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) why = PQresultErrorMessage(r);
  // A statement made by the server from bound names (a role's name cannot be bound).
  if (why.empty() && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQnfields(r) == 1 &&
      sql.rfind("SELECT format(", 0) == 0) {
    const std::string made = PQgetvalue(r, 0, 0);
    PQclear(r);
    r = PQexec(c, made.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) why = PQresultErrorMessage(r);
  }
  PQclear(r);
  PQfinish(c);
  return why;
}

// Statements run one after the other as `user` in `database` on one connection, each in a
// transaction of its own: the server's error text of each, empty for one that ran.
std::vector<std::string> errors_as(const std::string& user, const std::string& database,
                                   const std::vector<std::string>& statements) {
  const std::string server = klv_test::test_server();
  const char* keys[] = {"host", "dbname", "user", nullptr};
  const char* values[] = {server.c_str(), database.c_str(), user.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keys, values, 0);
  std::vector<std::string> out;
  for (const std::string& sql : statements) {
    if (PQstatus(c) != CONNECTION_OK) {
      out.push_back(std::string("no connection: ") + PQerrorMessage(c));
      continue;
    }
    PGresult* r = PQexec(c, sql.c_str());
    const bool ran = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    out.push_back(ran ? std::string() : std::string(PQresultErrorMessage(r)));
    PQclear(r);
  }
  PQfinish(c);
  return out;
}

// The first value `sql` answers as `user` in `database` (empty when none).
std::string value_as(const std::string& user, const std::string& database, const std::string& sql,
                     const std::vector<std::string>& params) {
  const std::string server = klv_test::test_server();
  const char* keys[] = {"host", "dbname", "user", nullptr};
  const char* values[] = {server.c_str(), database.c_str(), user.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keys, values, 0);
  std::vector<const char*> p;
  for (const std::string& v : params) p.push_back(v.c_str());
  PGresult* r = PQexecParams(c, sql.c_str(), static_cast<int>(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
  std::string out;
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)) out = PQgetvalue(r, 0, 0);
  PQclear(r);
  PQfinish(c);
  return out;
}

std::vector<unsigned char> from_base64(const std::string& text) {
  std::vector<unsigned char> out(text.size());
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  std::size_t len = static_cast<std::size_t>(n);
  for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) --len;  // the padding decodes to zero bytes
  out.resize(len);
  return out;
}

// Whether `password` is the one the server's SCRAM-SHA-256 verifier `stored` was made from
// ("SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>", RFC 5802 and 7677).
bool scram_holds(const std::string& stored, const std::string& password) {
  const std::string head = "SCRAM-SHA-256$";
  if (stored.rfind(head, 0) != 0) return false;
  const auto colon = stored.find(':', head.size()), dollar = stored.find('$', head.size()),
             colon2 = stored.find(':', dollar == std::string::npos ? stored.size() : dollar);
  if (colon == std::string::npos || dollar == std::string::npos || colon2 == std::string::npos) return false;
  const int iterations = std::atoi(stored.substr(head.size(), colon - head.size()).c_str());
  const std::vector<unsigned char> salt = from_base64(stored.substr(colon + 1, dollar - colon - 1));
  const std::vector<unsigned char> want = from_base64(stored.substr(dollar + 1, colon2 - dollar - 1));
  unsigned char salted[32], client[32], key[32];
  unsigned int len = 0;
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), sizeof salted, salted) != 1)
    return false;
  HMAC(EVP_sha256(), salted, sizeof salted, reinterpret_cast<const unsigned char*>("Client Key"), 10, client, &len);
  SHA256(client, sizeof client, key);
  return want.size() == sizeof key && std::equal(want.begin(), want.end(), key);
}

// The text after `label` up to the end of its line in `output`.
std::string after(const std::string& output, const std::string& label) {
  const auto at = output.find(label);
  if (at == std::string::npos) return {};
  const auto from = at + label.size();
  return output.substr(from, output.find_first_of(" \n", from) - from);
}

class OfficeSetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (klv_test::test_server().empty()) GTEST_SKIP() << "the office set-up needs the test database server (host_tests.server)";
    root = klv_test::make_temp_folder("klvoffice");
    owner = "klv_owner_" + std::to_string(::getpid());
    roles.push_back(owner);
    // sudo -u postgres createuser --createdb --createrole klv
    ASSERT_EQ(run_as("postgres", "postgres", "SELECT format('CREATE ROLE %I LOGIN CREATEDB CREATEROLE', $1::text)", {owner}),
              "");
    ::unsetenv("KLVAP_DEMO_PASSWORD");  // as typed: no password chosen, none asked (no terminal)
    ::unsetenv("KLVAP_STATION_PASSWORD");
  }
  void TearDown() override {
    close_company();
    // The databases first: a role that holds rights in one cannot be dropped.
    for (const std::string& d : databases)
      run_as("postgres", "postgres", "SELECT format('DROP DATABASE IF EXISTS %I WITH (FORCE)', $1::text)", {d});
    for (const std::string& r : roles) run_as("postgres", "postgres", "SELECT format('DROP ROLE IF EXISTS %I', $1::text)", {r});
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  // The database klv_<name>_<process>, and the stations' role made beside it, dropped after
  // the test.
  std::string OwnDatabase(const std::string& name) {
    const std::string database = "klv_" + name + "_" + std::to_string(::getpid());
    databases.push_back(database);
    roles.insert(roles.begin(), database + "_station");
    return database;
  }
  // A small demo company made by the owner in `database` on the test server, its folder
  // `folder`.
  klv_test::HostRun MakeSmallDemo(const fs::path& folder, const std::string& database) const {
    return klv_test::run_host({"--create-demo", "--company", folder.string(), "--server", klv_test::test_server(),
                               "--database", database, "--db-user", owner, "--vendors", "6", "--invoices", "30"});
  }
  // The small demo made in the folder and database of `name`, with what a test of the
  // stations needs of it (the administrator's password empty when it was not made).
  struct Office {
    fs::path folder;
    std::string database, station, admin_password;
  };
  Office MakeOffice(const std::string& name) {
    Office o{root / name, OwnDatabase(name), {}, {}};
    o.station = o.database + "_station";
    const klv_test::HostRun made = MakeSmallDemo(o.folder, o.database);
    EXPECT_EQ(made.code, 0) << made.output;
    o.admin_password = after(made.output, "Users: ADM (administrator) password ");
    return o;
  }

  // A station at work as the stations' role: it opens the company, saves a vendor's figure
  // and reads it back (and so does the owner, apart from the program), then posts the first
  // batch through the posting guard with the backup before it; the books agree, no box was
  // shown and the backup is the newest kept inside the server.
  void StationOpensSavesAndPostsWithItsBackup(const fs::path& folder, const std::string& admin_password) {
    open_company(folder);
    // In the station's sessions no setting is the role's own: each it gave itself is the
    // server's built-in value (or the program's, given at the start).
    {
      const std::unique_ptr<klv::db::Connection> c = klv_test::OwnConnection();
      ASSERT_TRUE(c);
      klv::db::Statement& st = c->prepare(
          "SELECT coalesce(string_agg(name || '=' || setting, ', ' ORDER BY name), '') FROM pg_settings WHERE source "
          "IN ('user', 'database user')");
      ASSERT_TRUE(st.step());
      EXPECT_EQ(std::string(st.column_text(0)), "") << "settings of the role in the station's session";
      st.reset();
      klv::db::Statement& planner = c->prepare(
          "SELECT current_setting('enable_indexscan') || ' ' || current_setting('random_page_cost') || ' ' || "
          "current_setting('work_mem')");
      ASSERT_TRUE(planner.step());
      EXPECT_EQ(std::string(planner.column_text(0)), "on 4 4MB");
      planner.reset();
    }
    ASSERT_TRUE(sign_in("ADM", admin_password).ok) << klv::db::error();
    APVENDOR.clear();
    ASSERT_EQ(APVENDOR.set(APVENDOR.KeyVendorID), 0);
    ASSERT_EQ(APVENDOR.next(), 0);
    const auto vendor = APV.VendorID;
    const double paid = 1234567.89 + static_cast<double>(++saves);  // a new figure each time
    APV.CreditLimit = paid;
    ASSERT_EQ(APVENDOR.put(), 0) << klv::db::error();
    APVENDOR.clear();
    APV.VendorID = vendor;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0) << klv::db::error();
    EXPECT_EQ(APV.CreditLimit, paid);
    const std::vector<std::string> before = klv::db::server_backups("company");
    APBATCH.clear();
    ASSERT_EQ(APBATCH.set(), 0);
    ASSERT_EQ(APBATCH.next(), 0) << "a batch to post";
    const long batch = APB.BatchID;
    TAGQUE.free();
    ToggleTag(TAGQUE, static_cast<klv::rt::Long>(batch));
    {
      klv::ui::ScriptDriver s;
      EXPECT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, true, [] { klvmisc::PostUnasked(); }));
      s.verify_done();
    }
    const std::vector<std::string> after_posting = klv::db::server_backups("company");
    ASSERT_FALSE(after_posting.empty());
    EXPECT_TRUE(before.empty() || after_posting.back() > before.back()) << "the posting's backup";
    APBATCH.clear();
    APB.BatchID = batch;
    EXPECT_EQ(APBATCH.get(APBATCH.KeyBatchID), klv::db::RecordNotFound) << "batch " << batch << " posted";
    posting_test::ExpectBooksAgree();
    sign_out();
    close_company();
    const auto named = read_server_database(folder);
    ASSERT_TRUE(named.has_value());
    // Read apart from the program, by the owner (a decimal of two places is kept in cents).
    EXPECT_EQ(value_as(owner, named->database,
                       "SELECT \"CreditLimit\" FROM \"APVENDOR\" WHERE \"VendorID\" = CAST($1 AS BIGINT)",
                       {std::to_string(static_cast<long long>(vendor))}),
              std::to_string(static_cast<long long>(std::llround(paid * 100))));
  }

  fs::path root;
  std::string owner;
  std::vector<std::string> databases, roles;
  int saves = 0;
};

TEST_F(OfficeSetUp, TheReadmesCommandsMakeTheCompanyOnTheServerAndAStationOpensIt) {
  const fs::path folder = root / "acme";
  const std::string database = OwnDatabase("office");
  const std::string station = database + "_station";
  const std::string server = klv_test::test_server();

  const klv_test::HostRun made = klv_test::run_host({"--create-demo", "--company", folder.string(), "--server", server,
                                                     "--database", database, "--db-user", owner});
  ASSERT_EQ(made.code, 0) << made.output;
  EXPECT_NE(made.output.find("Created: "), std::string::npos) << made.output;
  EXPECT_NE(made.output.find("Users: ADM (administrator) password "), std::string::npos) << made.output;
  // The stations' role, its password shown this once.
  EXPECT_NE(made.output.find("Stations connect as " + station), std::string::npos) << made.output;
  EXPECT_EQ(made.output.find("REVOKE TEMPORARY"), std::string::npos) << "the owner's database: taken by the set-up";
  // Another role of the server (another company's stations) may not connect to it and read
  // its catalogue.
  const std::string other = "klv_other_" + std::to_string(::getpid());
  roles.push_back(other);
  ASSERT_EQ(run_as("postgres", "postgres", "SELECT format('CREATE ROLE %I LOGIN', $1::text)", {other}), "");
  EXPECT_NE(run_as(other, database, "SELECT count(*) FROM pg_class").find("permission denied for database"),
            std::string::npos);
  const std::string station_password = after(made.output, "cannot change or drop tables, nor change users), password ");
  EXPECT_EQ(station_password.size(), 16u) << made.output;
  const std::string admin_password = after(made.output, "Users: ADM (administrator) password ");
  ASSERT_FALSE(admin_password.empty()) << made.output;
  const auto named = read_server_database(folder);
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->user, station);
  EXPECT_EQ(named->owner, owner);
  // company.ini names the roles, never a password.
  klv::rt::IniFile ini((folder / CompanyIniName).string());
  EXPECT_EQ(ini.get("Database", "Password"), "");

  const klv_test::HostRun opened = klv_test::run_host({"--company", folder.string()});
  EXPECT_EQ(opened.code, 0) << opened.output;
  EXPECT_NE(opened.output.find("Data:    PostgreSQL database " + database), std::string::npos) << opened.output;
  EXPECT_NE(opened.output.find(" as " + station + " "), std::string::npos) << opened.output;
  EXPECT_NE(opened.output.find("Company: Harbor Ridge Builders"), std::string::npos) << opened.output;
  EXPECT_EQ(opened.output.find("Warning"), std::string::npos) << opened.output;

  // A station at work, as the stations' role.
  open_company(folder);
  ASSERT_TRUE(sign_in("ADM", admin_password).ok);
  // Enters an invoice (a copy of the first unposted one, with its lines) and the invoice
  // form's copies after its OK.
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVB.next(), 0);
  const auto first = APIB.InvoiceID;
  APINVB_Record invoice = APIB;
  std::vector<APDETB_Record> lines;
  APDETB.clear();
  APDB.InvoiceID = first;
  ASSERT_EQ(APDETB.set(APDETB.KeyInvoiceID), 0);
  while (APDETB.next() == 0 && APDB.InvoiceID == first) lines.push_back(APDB);
  APIB = invoice;
  APIB.InvoiceID = 0;
  APIB.InvoiceNo = "STATION-1";
  ASSERT_EQ(APINVB.add(), 0) << klv::db::error();
  for (APDETB_Record line : lines) {
    APDB = line;
    APDB.DetailID = 0;
    APDB.InvoiceID = APIB.InvoiceID;
    ASSERT_EQ(APDETB.add(), 0) << klv::db::error();
  }
  EXPECT_EQ(klv::db::copy_table(APINVB, UnpostedInvoicesCopy), 0) << klv::db::error();
  EXPECT_EQ(klv::db::copy_table(APDETB, UnpostedLinesCopy), 0) << klv::db::error();
  EXPECT_EQ(klv::db::copy_table_rows(UnpostedInvoicesCopy), APINVB.records());
  // Backs up: the posting's backup and the batch browse's, kept inside the server.
  EXPECT_EQ(klvmisc::PREPOSTBACKUP(), 0) << klv::db::error();
  ASSERT_EQ(klv::db::server_backups("company").size(), 1u);
  const std::string backup = klv::db::server_backups("company").front();
  const std::int64_t invoices_then = APINVB.records();
  EXPECT_EQ(klv::db::backup_files_generation({&APINVB, &APDETB}, folder / "backups", "APInvBBak", 5), 0)
      << klv::db::error();
  EXPECT_EQ(klv::db::server_backups("APInvBBak").size(), 1u);
  EXPECT_FALSE(fs::exists(folder / "backups")) << "no backup fell back to a file";
  // Posts every batch of the demo, and the books agree.
  std::vector<long> batches;
  APBATCH.clear();
  ASSERT_EQ(APBATCH.set(), 0);
  while (APBATCH.next() == 0) batches.push_back(APB.BatchID);
  {
    klv::ui::ScriptDriver s;
    EXPECT_EQ(posting_test::Post(batches), 99);
    s.verify_done();
  }
  posting_test::ExpectBooksAgree();
  sign_out();
  close_company();
  // The administrator lists the backups, connected as the stations' role.
  ::setenv("KLV_OFFICE_PASSWORD", admin_password.c_str(), 1);
  const klv_test::HostRun listed =
      klv_test::run_host({"--company", folder.string(), "--user", "ADM", "--password-env", "KLV_OFFICE_PASSWORD", "--backups"});
  EXPECT_EQ(listed.code, 0) << listed.output;
  EXPECT_NE(listed.output.find(backup), std::string::npos) << listed.output;
  // ... and puts the one before the posting back.
  const klv_test::HostRun restored = klv_test::run_host(
      {"--company", folder.string(), "--user", "ADM", "--password-env", "KLV_OFFICE_PASSWORD", "--restore-backup", backup, "--yes"});
  EXPECT_EQ(restored.code, 0) << restored.output;
  open_company(folder);
  EXPECT_EQ(APINVB.records(), invoices_then);
  close_company();

  // What the stations' password cannot do, whatever program sends it: the server refuses.
  struct Refused {
    const char* what;
    std::string sql;
  };
  for (const Refused& r : {Refused{"the users' rights", "UPDATE \"USERFILE\" SET \"MayPostAP\" = 1"},
                           Refused{"a user added", "INSERT INTO \"USERFILE\" (\"UserID\") VALUES ('XX')"},
                           Refused{"the system password", "UPDATE \"CONTROL\" SET \"SystemPassword\" = ''"},
                           Refused{"a table changed", "ALTER TABLE \"APVENDOR\" ADD COLUMN \"Extra\" BIGINT"},
                           Refused{"a table dropped", "DROP TABLE \"APINV\""},
                           Refused{"a table made", "CREATE TABLE \"Mine\" (\"x\" BIGINT)"},
                           Refused{"a schema made", "CREATE SCHEMA \"_klv_backup_mine\""},
                           Refused{"a table of the session made", "CREATE TEMP TABLE \"Mine\" (\"x\" BIGINT)"},
                           Refused{"a backup dropped", "DROP SCHEMA \"_klv_backup_" + backup + "\" CASCADE"},
                           Refused{"a backup's table dropped", "DROP TABLE \"_klv_backup_" + backup + "\".\"APVENDOR\""},
                           Refused{"a backup's rows changed", "DELETE FROM \"_klv_backup_" + backup + "\".\"APINVB\""},
                           Refused{"a backup's table made", "CREATE TABLE \"_klv_backup_" + backup + "\".\"Mine\" (\"x\" BIGINT)"},
                           Refused{"a backup's empty tables named anew",
                                   "COMMENT ON SCHEMA \"_klv_backup_" + backup + "\" IS 'klv empty tables: {APVENDOR}'"},
                           Refused{"a backup renamed", "ALTER SCHEMA \"_klv_backup_" + backup + "\" RENAME TO \"_klv_backup_company-20991231-000000-000\""},
                           Refused{"an earlier version's drop", "SELECT \"_klv_backup_drop\"('_klv_backup_" + backup + "')"},
                           Refused{"a table outside the company copied",
                                   "SELECT \"_klv_backup_take\"('company', '{pg_authid}', 5)"},
                           Refused{"a table named twice", "SELECT \"_klv_backup_take\"('company', '{APVENDOR,APVENDOR}', 5)"},
                           Refused{"no table", "SELECT \"_klv_backup_take\"('company', '{}', 5)"},
                           Refused{"a name of the caller's", "SELECT \"_klv_backup_take\"('x\" CASCADE', '{APVENDOR}', 5)"},
                           Refused{"a name that is not a backup's", "SELECT \"_klv_backup_take\"('', '{APVENDOR}', 5)"}}) {
    SCOPED_TRACE(r.what);
    const std::string why = run_as(station, database, r.sql);
    EXPECT_NE(why, "") << r.sql;
    EXPECT_EQ(why.find("no connection"), std::string::npos) << why;
  }
  // No table it may reach is its to change or drop, the backups' ones not to write.
  const std::string tables_sql =
      "SELECT string_agg(DISTINCT format('%I.%I', table_schema, table_name), chr(10)) FROM "
      "information_schema.role_table_grants WHERE grantee = $1";
  const std::string reached = value_as("postgres", database, tables_sql, {station});
  std::vector<std::string> changes;
  std::size_t tables_reached = 0;
  for (std::size_t at = 0; at < reached.size(); ++tables_reached) {
    const std::size_t end = std::min(reached.find('\n', at), reached.size());
    const std::string table = reached.substr(at, end - at);
    at = end + 1;
    changes.push_back("ALTER TABLE " + table + " ADD COLUMN \"Extra\" BIGINT");
    changes.push_back("DROP TABLE " + table);
    if (table.starts_with("\"_klv_backup_")) changes.push_back("DELETE FROM " + table);
  }
  // Every other function of the company's it may run (the copies' triggers) is the
  // server's to call, not the role's.
  const std::string functions = value_as(
      "postgres", database,
      "SELECT string_agg(format('SELECT %s()', CAST(p.oid AS regproc)), chr(10)) FROM pg_proc p JOIN pg_namespace n ON "
      "n.oid = p.pronamespace WHERE n.nspname = current_schema() AND p.proname <> '_klv_backup_take' AND "
      "has_function_privilege($1, p.oid, 'EXECUTE')",
      {station});
  EXPECT_NE(functions, "");
  for (std::size_t at = 0; at < functions.size();) {
    const std::size_t end = std::min(functions.find('\n', at), functions.size());
    changes.push_back(functions.substr(at, end - at));
    at = end + 1;
  }
  const std::vector<std::string> refusals = errors_as(station, database, changes);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_NE(refusals[i], "") << changes[i];
    EXPECT_EQ(refusals[i].find("no connection"), std::string::npos) << refusals[i];
  }
  EXPECT_GT(tables_reached, 50u) << reached;
  // Of the owner's functions that run with the owner's rights, only the backup's is the role's.
  EXPECT_EQ(value_as("postgres", database,
                     "SELECT string_agg(proname, ',') FROM pg_proc WHERE prosecdef AND "
                     "has_function_privilege($1, oid, 'EXECUTE')",
                     {station}),
            "_klv_backup_take");
  // Through it, a copy of one table named by the caller leaves the whole company's backup
  // in place, whatever count it asks to keep; it names the copy itself, after none there.
  const std::string one = value_as(station, database, "SELECT \"_klv_backup_take\"('company', '{APVENDOR}', 1)", {});
  EXPECT_TRUE(one.starts_with("company-")) << one;
  const klv_test::HostRun still = klv_test::run_host(
      {"--company", folder.string(), "--user", "ADM", "--password-env", "KLV_OFFICE_PASSWORD", "--backups"});
  EXPECT_NE(still.output.find(backup), std::string::npos) << still.output;
  EXPECT_NE(still.output.find(one), std::string::npos) << still.output;
  // Nor does a whole company's copy asking to keep none or one: the count kept is the
  // owner's (five, the company's setting), not the caller's.
  const std::string whole = "SELECT \"_klv_backup_take\"('company', ARRAY(SELECT CAST(tablename AS TEXT) FROM pg_tables "
                            "WHERE schemaname = current_schema() AND tablename NOT IN ('_klv_company', '_klv_index', "
                            "'_klv_schema', '_klv_reserved')), CAST($1 AS INTEGER))";
  for (const char* keep : {"0", "1"}) EXPECT_TRUE(value_as(station, database, whole, {keep}).starts_with("company-")) << keep;
  open_company(folder);
  const std::vector<std::string> kept = klv::db::server_backups("company");
  EXPECT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept.front(), backup);
  EXPECT_EQ(klv::db::server_backup_floor(), 5);
  // The keeping rule still drops down to the owner's count.
  std::filesystem::path newest;
  EXPECT_EQ(klv::db::backup_generation(folder / "backups", "company", 1), 0) << klv::db::error();
  EXPECT_EQ(klv::db::backup_generation(folder / "backups", "company", 1, &newest), 0) << klv::db::error();
  const std::vector<std::string> five = klv::db::server_backups("company");
  EXPECT_EQ(five.size(), 5u);
  EXPECT_EQ(five.back(), newest.string());
  EXPECT_EQ(std::count(five.begin(), five.end(), backup), 0) << "the oldest went";
  close_company();
  // ... while it reads and writes rows.
  EXPECT_EQ(run_as(station, database, "UPDATE \"APVENDOR\" SET \"VendorName\" = \"VendorName\""), "");
  EXPECT_EQ(run_as(station, database, "SELECT count(*) FROM \"USERFILE\""), "");
  // The owner still may.
  EXPECT_EQ(run_as(owner, database, "ALTER TABLE \"APVENDOR\" ADD COLUMN \"Extra\" BIGINT"), "");
  EXPECT_EQ(run_as(owner, database, "ALTER TABLE \"APVENDOR\" DROP COLUMN \"Extra\""), "");
}

// A check run of a station, as the stations' role: the checks print to a file printer, are
// posted, and the books agree (the demo with its history of the robot's check run).
// The README's third command with a size: 8,000 invoices is the least at which the demo's
// history enters two invoices of each kind a month, so that a subcontract invoice without
// lines follows another invoice's lines in a posting. Before, on the server the posting's
// number for that invoice's line was one of the other invoice's, the rows were refused
// unseen and the posting went on without them, and the history stopped at "The demo's
// history: Reading APInv: Record Not Found (35)". The company made keeps the books.
TEST_F(OfficeSetUp, TheReadmesCommandWithASizeMakesTheCompanyAndItsHistory) {
  const fs::path folder = root / "sized";
  const std::string database = OwnDatabase("sized");
  const klv_test::HostRun made =
      klv_test::run_host({"--create-demo", "--company", folder.string(), "--server", klv_test::test_server(),
                          "--database", database, "--db-user", owner, "--invoices", "8000"});
  ASSERT_EQ(made.code, 0) << made.output;
  EXPECT_NE(made.output.find("Created: "), std::string::npos) << made.output;
  open_company(folder);
  posting_test::ExpectBooksAgree();
}

TEST_F(OfficeSetUp, AStationsCheckRunPrintsAndPosts) {
  const fs::path folder = root / "checks";
  const std::string database = OwnDatabase("checks");
  demo::DemoOptions o = klv_test::demo_options();
  ServerDatabase server;
  server.host = klv_test::test_server();
  server.database = database;
  server.user = owner;
  server.station = std::make_shared<StationRole>();
  o.server = server;
  klvap::create_demo_company_with_history(folder, o);
  close_company();
  ASSERT_EQ(read_server_database(folder)->user, database + "_station");
  open_company(folder);
  long printed_before = 0, pending_before = 0;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0) pending_before += APIP.Posted == 0 && APIP.CheckNo.clipped().empty();
  close_company();
  ASSERT_GT(pending_before, 0);

  ::setenv("KLV_OFFICE_PASSWORD", o.admin_password.c_str(), 1);
  const fs::path printed = root / "printed";
  const std::vector<std::string> args = {klv_test::required_env("KLV_ROBOT_EXE"), "--company", folder.string(), "--user", "ADM",
                                         "--password-env", "KLV_OFFICE_PASSWORD", "--run", "CheckOptions", "--print-to",
                                         printed.string(), klv_test::required_env("KLV_ROBOT_SCRIPTS") + "/check_run.robot"};
  const klv_test::HostRun run = klv_test::run_program(args);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("close \"Check Printing\""), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(printed / "job-1.pdf"));

  open_company(folder);
  long pending_after = 0;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0) {
    pending_after += APIP.Posted == 0 && APIP.CheckNo.clipped().empty();
    printed_before += APIP.Posted == 2;
  }
  EXPECT_LT(pending_after, pending_before) << "the checks' payments are paid";
  EXPECT_EQ(printed_before, 0) << "nothing left printed and not posted";
  posting_test::ExpectBooksAgree();
}

// Tables older than the program: a station changes nothing and is told the owner's
// command; the owner's --upgrade brings them up to date and the station opens again.
TEST_F(OfficeSetUp, AStationIsToldTheOwnersCommandForTablesOlderThanTheProgram) {
  const fs::path folder = root / "older";
  const std::string database = OwnDatabase("older");
  const klv_test::HostRun made = MakeSmallDemo(folder, database);
  ASSERT_EQ(made.code, 0) << made.output;
  // An older program's definition recorded for one table, whose column it lacked.
  ASSERT_EQ(run_as(owner, database, "UPDATE \"_klv_schema\" SET \"signature\" = 'older' WHERE \"name\" = 'APVENDOR'"), "");
  ASSERT_EQ(run_as(owner, database, "ALTER TABLE \"APVENDOR\" DROP COLUMN \"UD4\""), "");

  const klv_test::HostRun refused = klv_test::run_host({"--company", folder.string()});
  EXPECT_EQ(refused.code, 1) << refused.output;
  EXPECT_NE(refused.output.find("older than this program"), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("klvap --company " + folder.string() + " --upgrade"), std::string::npos) << refused.output;
  EXPECT_NE(run_as(owner, database, "SELECT \"UD4\" FROM \"APVENDOR\""), "") << "the station changed nothing";

  const klv_test::HostRun upgraded = klv_test::run_host({"--company", folder.string(), "--upgrade"});
  EXPECT_EQ(upgraded.code, 0) << upgraded.output;
  EXPECT_NE(upgraded.output.find("Brought up to date"), std::string::npos) << upgraded.output;
  const klv_test::HostRun opened = klv_test::run_host({"--company", folder.string()});
  EXPECT_EQ(opened.code, 0) << opened.output;
  EXPECT_EQ(opened.output.find("Warning"), std::string::npos) << opened.output;
  EXPECT_EQ(run_as(owner, database, "SELECT \"UD4\" FROM \"APVENDOR\""), "");
}

// Anyone holding the stations' password may give the role settings of its own, for every
// database or for the company's (ALTER ROLE ... SET): transactions read-only, a time-out of a
// millisecond, another isolation, real numbers sent back cut short. A station connecting as
// the role still signs in, writes and reads back what it wrote; the owner's --upgrade
// clears them.
// The settings the holders of the stations' password may give their role, role-wide and in
// the company's database, a round at a time (the database's outranks the role-wide one of a
// name; the small demo has a batch to post for each round): each round is in
// force for a plain session of the role, yet a station opens, saves and posts with its
// backup before the posting; the owner's --upgrade then clears them.
TEST_F(OfficeSetUp, TheStationsRolesOwnSettingsLockNoStationOut) {
  const Office office = MakeOffice("settings");
  ASSERT_FALSE(office.admin_password.empty());
  const fs::path& folder = office.folder;
  const std::string &database = office.database, &station = office.station, &admin_password = office.admin_password;
  auto role_wide = [](const std::string& setting) { return "ALTER ROLE CURRENT_USER SET " + setting; };
  auto in_database = [](const std::string& setting) {
    return "DO $$BEGIN EXECUTE format('ALTER ROLE CURRENT_USER IN DATABASE %I SET ' || $s$" + setting +
           "$s$, current_database()); END$$";
  };
  struct Round {
    const char* what;
    std::vector<std::string> statements;
    std::string plain_session;  // what a session without the program's own settings shows ("refused": none)
  };
  const Round rounds[] = {
      {"the waits, read-only and the session's rules, role-wide",
       {role_wide("search_path = pg_catalog"), role_wide("statement_timeout = '1ms'"), role_wide("lock_timeout = '1ms'"),
        role_wide("idle_session_timeout = '1ms'"), role_wide("default_transaction_read_only = on"),
        role_wide("default_transaction_isolation = 'serializable'"), role_wide("default_transaction_deferrable = on"),
        role_wide("extra_float_digits = -15"), role_wide("transform_null_equals = on"), role_wide("exit_on_error = on"),
        role_wide("client_min_messages = error"), role_wide("synchronous_commit = off"), role_wide("row_security = off"),
        role_wide("quote_all_identifiers = on"), role_wide("array_nulls = off"), role_wide("default_tablespace = pg_global"),
        "DO $$BEGIN END$$", role_wide("plpgsql.extra_errors = 'all'"),
        role_wide("local_preload_libraries = 'nothere'"),
        // The planner's (which the program leaves to the server) and the memory of a sort:
        // before, a station's session took them, and a 40,000-invoice company's opening,
        // save and posting each took some ten times as long.
        role_wide("enable_indexscan = off"), role_wide("enable_bitmapscan = off"),
        role_wide("enable_indexonlyscan = off"), role_wide("random_page_cost = 4000"),
        role_wide("cpu_tuple_cost = 100"), role_wide("work_mem = '64kB'"), role_wide("jit_above_cost = 0"),
        "DO $$BEGIN EXECUTE 'ALTER ROLE CURRENT_USER SET ' || CASE WHEN current_setting('server_version_num')::int >= "
        "160000 THEN 'debug_parallel_query' ELSE 'force_parallel_mode' END || ' = on'; END$$"},
       "refused"},
      {"in the company's database, outranking the role's",
       {role_wide("search_path = nowhere"), in_database("search_path = '$user'"),
        in_database("idle_in_transaction_session_timeout = '1ms'"), in_database("idle_session_timeout = '2s'"),
        in_database("lock_timeout = '1ms'"), in_database("default_transaction_read_only = on"),
        in_database("enable_nestloop = off"), in_database("seq_page_cost = 0.001")},
       "\"$user\""},
  };
  const std::string settings_sql =
      "SELECT coalesce(sum(cardinality(setconfig)), 0) FROM pg_db_role_setting WHERE setrole = (SELECT oid FROM "
      "pg_roles WHERE rolname = $1)";
  // The time of a station's opening, save and posting is written beside each round's (for
  // the reader comparing them with a company without the settings; no time is asserted).
  const auto timed = [&] {
    const auto started = std::chrono::steady_clock::now();
    StationOpensSavesAndPostsWithItsBackup(folder, admin_password);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    // Run in one session, as the role's login (each counts from the role's next session).
    const std::vector<std::string> ran = errors_as(station, database, round.statements);
    ASSERT_EQ(ran, std::vector<std::string>(round.statements.size()));
    // In force: a plain session of the role sees them, or is not let in at all.
    const std::string shown = value_as(station, database, "SHOW search_path", {});
    EXPECT_EQ(shown.empty() ? "refused" : shown, round.plain_session);

    std::printf("opening, save and posting with %s: %lld ms\n", round.what, static_cast<long long>(timed()));

    const klv_test::HostRun upgraded = klv_test::run_host({"--company", folder.string(), "--upgrade"});
    ASSERT_EQ(upgraded.code, 0) << upgraded.output;
    EXPECT_EQ(value_as("postgres", database, settings_sql, {station}), "0")
        << value_as("postgres", database,
                    "SELECT string_agg(setdatabase || ':' || array_to_string(setconfig, ','), ' ') FROM pg_db_role_setting",
                    {});
    EXPECT_EQ(value_as(station, database, "SHOW search_path", {}), "\"$user\", public");
  }
}

// The stations' password given in KLVAP_STATION_PASSWORD is the role's and is never
// printed (before, the set-up printed it as it prints one it made).
TEST_F(OfficeSetUp, AStationPasswordGivenIsSetAndNotPrinted) {
  const std::string database = OwnDatabase("given");
  ::setenv("KLVAP_STATION_PASSWORD", "given-by-the-owner-7", 1);
  const klv_test::HostRun made = MakeSmallDemo(root / "given", database);
  ::unsetenv("KLVAP_STATION_PASSWORD");
  ASSERT_EQ(made.code, 0) << made.output;
  EXPECT_EQ(made.output.find("given-by-the-owner-7"), std::string::npos) << made.output;
  EXPECT_NE(made.output.find("Stations connect as " + database + "_station (reads and writes rows; cannot change or "
                             "drop tables, nor change users), with the password in KLVAP_STATION_PASSWORD."),
            std::string::npos)
      << made.output;
  EXPECT_TRUE(scram_holds(value_as("postgres", "postgres", "SELECT rolpassword FROM pg_authid WHERE rolname = $1",
                                   {database + "_station"}),
                          "given-by-the-owner-7"));
}

// A station's start asks the server only for settings it knows: a PostgreSQL 15 server
// logs no "unrecognized configuration parameter" for it. (Before, two such FATAL lines for
// each station's start: the first connection of each of its processes asked for
// transaction_timeout, which came with version 17, and was asked again without it.)
TEST_F(OfficeSetUp, AStationsStartLeavesNoRefusedSettingInTheServersLog) {
  const Office office = MakeOffice("quiet");
  const fs::path log = fs::path(klv_test::test_server()) / "server.log";
  ASSERT_TRUE(fs::exists(log)) << log;
  const auto before = fs::file_size(log);
  const klv_test::HostRun opened = klv_test::run_host({"--company", office.folder.string()});
  EXPECT_EQ(opened.code, 0) << opened.output;
  std::ifstream in(log);
  in.seekg(static_cast<std::streamoff>(before));
  std::string line, refused;
  while (std::getline(in, line))
    if (line.find("unrecognized configuration parameter") != std::string::npos) refused += line + "\n";
  EXPECT_EQ(refused, "");
}

// The count of backups kept inside the server is the owner's: company.ini's
// BackupGenerations as the owner's --upgrade found it. A station's pre-post backup keeps that
// many; the stations' role asking the backup function to keep fewer drops none of them.
TEST_F(OfficeSetUp, TheBackupsKeptAreTheOwnersCountWhateverTheStationsRoleAsks) {
  const fs::path folder = root / "kept";
  const std::string database = OwnDatabase("kept");
  const std::string station = database + "_station";
  const klv_test::HostRun made = MakeSmallDemo(folder, database);
  ASSERT_EQ(made.code, 0) << made.output;
  const std::string admin_password = after(made.output, "Users: ADM (administrator) password ");
  klv::rt::putini("Company", "BackupGenerations", "2", (folder / CompanyIniName).string());
  const klv_test::HostRun upgraded = klv_test::run_host({"--company", folder.string(), "--upgrade"});
  ASSERT_EQ(upgraded.code, 0) << upgraded.output;

  // Stations posting: each pre-post backup keeps the office's two.
  open_company(folder);
  ASSERT_TRUE(sign_in("ADM", admin_password).ok);
  EXPECT_EQ(klv::db::server_backup_floor(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(klvmisc::PREPOSTBACKUP(), 0) << klv::db::error();
  const std::vector<std::string> posted = klv::db::server_backups("company");
  ASSERT_EQ(posted.size(), 2u);
  sign_out();
  close_company();

  // The stations' role, logged in on its own, asks to keep none, then one: the newest of the
  // two the office kept stays beside the new one each time.
  const std::string whole = "SELECT \"_klv_backup_take\"('company', ARRAY(SELECT CAST(tablename AS TEXT) FROM pg_tables "
                            "WHERE schemaname = current_schema() AND tablename NOT IN ('_klv_company', '_klv_index', "
                            "'_klv_schema', '_klv_reserved')), CAST($1 AS INTEGER))";
  const std::string none = value_as(station, database, whole, {"0"});
  ASSERT_TRUE(none.starts_with("company-")) << none;
  const std::string one = value_as(station, database, whole, {"1"});
  ASSERT_TRUE(one.starts_with("company-")) << one;
  open_company(folder);
  EXPECT_EQ(klv::db::server_backups("company"), (std::vector<std::string>{none, one}));
  close_company();
  // Counted from the server's catalogue.
  EXPECT_EQ(value_as("postgres", database, "SELECT count(*) FROM pg_namespace WHERE nspname LIKE '\\_klv\\_backup\\_company-%'", {}),
            "2");
  // The function's count is not the role's to change.
  EXPECT_NE(run_as(station, database,
                   "CREATE OR REPLACE FUNCTION \"_klv_backup_take\"(p_stem TEXT, p_tables TEXT[], p_keep INTEGER) "
                   "RETURNS TEXT LANGUAGE sql AS $$ SELECT ''::text $$"),
            "");
}

// What a holder of the stations' password can do to the backups kept inside the server by
// calling the backup function one time after another: rows deleted first, a burst of takes
// pushes out what the office kept that day, but never the newest backup made a day or more
// before; a count asked for beyond the most kept, copies of other tables than the last one's,
// and new stems each stop at a bound.
TEST_F(OfficeSetUp, ABurstOfTakesByTheStationsRoleKeepsADayOldBackupAndStopsAtItsBounds) {
  const fs::path folder = root / "burst";
  const std::string database = OwnDatabase("burst");
  const std::string station = database + "_station";
  const klv_test::HostRun made = MakeSmallDemo(folder, database);
  ASSERT_EQ(made.code, 0) << made.output;
  const std::string take = "SELECT \"_klv_backup_take\"(CAST($1 AS TEXT), string_to_array(CAST($2 AS TEXT), ','), "
                           "CAST($3 AS INTEGER))";
  const std::string tables = value_as(station, database,
                                      "SELECT string_agg(CAST(tablename AS TEXT), ',' ORDER BY tablename) FROM pg_tables "
                                      "WHERE schemaname = current_schema() AND tablename NOT LIKE '\\_klv%'",
                                      {});
  ASSERT_FALSE(tables.empty());
  const std::string vendors = value_as(owner, database, "SELECT count(*) FROM \"APVENDOR\"", {});
  ASSERT_NE(vendors, "0");
  // The server's own count of a stem's generations, and of the vendors in one of them.
  auto generations = [&](const std::string& stem) {
    return value_as("postgres", database, "SELECT count(*) FROM pg_namespace WHERE nspname ~ ('^_klv_backup_' || $1 || '-')",
                    {stem});
  };
  auto vendors_in = [&](const std::string& name) {
    return value_as("postgres", database,
                    "SELECT (xpath('/row/c/text()', query_to_xml(format('SELECT count(*) AS c FROM %I.\"APVENDOR\"', "
                    "'_klv_backup_' || $1), false, true, '')))[1]::text",
                    {name});
  };

  // The office's backup of two days ago, and one of this morning.
  const std::string older = value_as(station, database, take, {"company", tables, "5"});
  ASSERT_TRUE(older.starts_with("company-")) << older;
  const std::string days_ago = value_as(owner, database,
                                        "SELECT 'company-' || to_char(now() - interval '2 days', 'YYYYMMDD-HH24MISS-MS')", {});
  ASSERT_EQ(run_as(owner, database, "SELECT format('ALTER SCHEMA %I RENAME TO %I', $1::text, $2::text)",
                   {"_klv_backup_" + older, "_klv_backup_" + days_ago}),
            "");
  ASSERT_TRUE(value_as(station, database, take, {"company", tables, "5"}).starts_with("company-"));

  // The rows deleted, then as many takes as the office keeps and more, asking to keep none.
  ASSERT_EQ(run_as(station, database, "DELETE FROM \"APVENDOR\""), "");
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(value_as(station, database, take, {"company", tables, "0"}).starts_with("company-"));
  EXPECT_EQ(generations("company"), "6");  // the office's five and the day-old one
  EXPECT_EQ(vendors_in(days_ago), vendors);

  // Asking to keep a thousand keeps ten (the office's five being fewer), and the day-old one.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(value_as(station, database, take, {"company", tables, "1000"}).starts_with("company-"));
  EXPECT_EQ(generations("company"), "11");
  EXPECT_EQ(vendors_in(days_ago), vendors);

  // A copy of one table pushes out no whole backup: copies of one table after another
  // stop at twice the ten and one, the last one refused.
  std::string refused;
  int single = 0;
  for (std::size_t at = 0; at < tables.size() && refused.empty() && single < 20; ++single) {
    const std::size_t comma = tables.find(',', at);
    const std::string one = tables.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? tables.size() : comma + 1;
    refused = run_as(station, database, "SELECT \"_klv_backup_take\"('company', ARRAY[CAST($1 AS TEXT)], 0)", {one});
  }
  EXPECT_NE(refused.find("the most it may"), std::string::npos) << refused;
  EXPECT_EQ(single, 11);
  EXPECT_EQ(generations("company"), "21");
  EXPECT_EQ(vendors_in(days_ago), vendors);

  // New stems: none but the program's two.
  EXPECT_NE(run_as(station, database, "SELECT \"_klv_backup_take\"('kind1', '{APVENDOR}', 0)").find("makes no backups"),
            std::string::npos);
  EXPECT_EQ(generations("kind1"), "0");
}

// The backups the stations' role makes through the backup function never stop the
// program's own: the posting's whole backup holds every table another backup of its stem
// may hold (the bookkeeping tables are refused), the batch browse's stem takes none but
// its two tables, and no other stem is taken. Backups the program did not make, left by an
// earlier version's function, refuse a posting in a sentence until the owner's --upgrade
// removes them.
TEST_F(OfficeSetUp, NoBackupTheStationsRoleMakesStopsTheProgramsOwn) {
  const Office office = MakeOffice("foreign");
  ASSERT_FALSE(office.admin_password.empty());
  const fs::path& folder = office.folder;
  const std::string &database = office.database, &station = office.station, &admin_password = office.admin_password;
  const std::string take = "SELECT \"_klv_backup_take\"(CAST($1 AS TEXT), string_to_array(CAST($2 AS TEXT), ','), 0)";
  const std::string backups_sql = "SELECT count(*) FROM pg_namespace WHERE nspname LIKE '\\_klv\\_backup\\_%'";

  // As the role's login, each as many times as fills a stem: every take refused, none made.
  struct Take {
    const char* what;
    const char* stem;
    const char* tables;
    const char* refusal;
  };
  for (const Take& t : {Take{"the posting's stem with a bookkeeping table", "company", "_klv_schema,APVENDOR", "bookkeeping"},
                        Take{"the batch browse's stem with another table", "APInvBBak", "APINVB,APVENDOR", "holds none but"},
                        Take{"a stem the program does not make", "kind1", "APVENDOR", "makes no backups"}}) {
    SCOPED_TRACE(t.what);
    for (int i = 0; i < 22; ++i) {
      const std::string why = run_as(station, database, take, {t.stem, t.tables});
      ASSERT_NE(why.find(t.refusal), std::string::npos) << why;
    }
  }
  EXPECT_EQ(value_as("postgres", database, backups_sql, {}), "0");
  StationOpensSavesAndPostsWithItsBackup(folder, admin_password);
  open_company(folder);
  EXPECT_EQ(klv::db::backup_files_generation({&APINVB, &APDETB}, folder / "backups", "APInvBBak", 5), 0)
      << klv::db::error();
  close_company();

  // An earlier version's leavings (made here by the owner, as that function made them): the
  // posting's stem filled with copies holding a bookkeeping table, and another stem.
  ASSERT_EQ(run_as(owner, database,
                   "DO $$DECLARE s TEXT; BEGIN FOR i IN 1..21 LOOP s := '_klv_backup_company-20200101-0000' || "
                   "lpad(i::text, 2, '0') || '-000'; EXECUTE format('CREATE SCHEMA %I', s); "
                   "EXECUTE format('CREATE TABLE %I.\"_klv_schema\" AS SELECT * FROM \"_klv_schema\"', s); "
                   "EXECUTE format('CREATE TABLE %I.\"APVENDOR\" AS SELECT * FROM \"APVENDOR\"', s); END LOOP; "
                   "CREATE SCHEMA \"_klv_backup_kind1-20200101-000000-000\"; "
                   "CREATE TABLE \"_klv_backup_kind1-20200101-000000-000\".\"APVENDOR\" AS SELECT * FROM \"APVENDOR\"; END$$"),
            "");
  const std::string before = value_as("postgres", database, backups_sql, {});
  open_company(folder);
  ASSERT_TRUE(sign_in("ADM", admin_password).ok) << klv::db::error();
  APBATCH.clear();
  ASSERT_EQ(APBATCH.set(), 0);
  ASSERT_EQ(APBATCH.next(), 0);
  const long batch = APB.BatchID;
  TAGQUE.free();
  ToggleTag(TAGQUE, static_cast<klv::rt::Long>(batch));
  {
    klv::ui::ScriptDriver s;
    s.answer("&OK", "The data files could not be backed up. The database server refused the backup of company (the "
                    "database keeps ");
    EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, true, [] { klvmisc::PostUnasked(); }));
    s.verify_done();
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_EQ(s.messages().front().title, "Backup Data Files");
    EXPECT_NE(s.messages().front().text.find("already, the most it may). The company's owner brings the company up to "
                                             "date (--upgrade), which removes the backups the program did not make. "
                                             "Nothing was posted."),
              std::string::npos)
        << s.messages().front().text;
    EXPECT_EQ(s.messages().front().text.find("ERROR"), std::string::npos) << s.messages().front().text;
  }
  APBATCH.clear();
  APB.BatchID = batch;
  EXPECT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0) << "nothing was posted";
  sign_out();
  close_company();
  EXPECT_EQ(value_as("postgres", database, backups_sql, {}), before) << "the refused backup made undone";

  // The owner's --upgrade removes what the program did not make, and keeps its own.
  const klv_test::HostRun upgraded = klv_test::run_host({"--company", folder.string(), "--upgrade"});
  ASSERT_EQ(upgraded.code, 0) << upgraded.output;
  EXPECT_EQ(value_as("postgres", database, backups_sql, {}), std::to_string(std::stoi(before) - 22));
  StationOpensSavesAndPostsWithItsBackup(folder, admin_password);
}

// Large objects are the server's catalogue's, whose functions every role may run: the
// stations' role, logged in as itself, makes them in the company's database until the
// server's administrator runs the README's statement there; then each is refused, and so is
// writing into, opening or removing one made before it.
TEST_F(OfficeSetUp, TheAdministratorsRevokeInTheReadmeTakesLargeObjectsFromTheStationsRole) {
  const fs::path folder = root / "objects";
  const std::string database = OwnDatabase("objects");
  const std::string station = database + "_station";
  const klv_test::HostRun made = MakeSmallDemo(folder, database);
  ASSERT_EQ(made.code, 0) << made.output;
  const std::vector<std::string> makes = {"SELECT lo_creat(-1)", "SELECT lo_create(0)",
                                          "SELECT lo_from_bytea(0, CAST('x' AS bytea))"};
  ASSERT_EQ(errors_as(station, database, makes), (std::vector<std::string>{"", "", ""}));
  const std::string objects = "SELECT count(*) FROM pg_largeobject_metadata";
  ASSERT_EQ(value_as("postgres", database, objects, {}), "3");
  const std::string one = value_as("postgres", database, "SELECT min(oid) FROM pg_largeobject_metadata", {});
  // As the README gives it, run in the company's database as postgres.
  ASSERT_EQ(run_as("postgres", database,
                   "REVOKE EXECUTE ON FUNCTION lo_creat(integer), lo_create(oid), lo_from_bytea(oid, bytea),\n"
                   "  lo_open(oid, integer), lo_put(oid, bigint, bytea), lo_unlink(oid) FROM PUBLIC;"),
            "");
  std::vector<std::string> uses = makes;
  for (const std::string& use : {"SELECT lo_put(" + one + ", 0, CAST('y' AS bytea))", "SELECT lo_open(" + one + ", 131072)",
                                 "SELECT lo_unlink(" + one + ")"})
    uses.push_back(use);
  const std::vector<std::string> refused = errors_as(station, database, uses);
  ASSERT_EQ(refused.size(), uses.size());
  for (std::size_t i = 0; i < uses.size(); ++i)
    EXPECT_NE(refused[i].find("permission denied for function"), std::string::npos) << uses[i] << ": " << refused[i];
  EXPECT_EQ(value_as("postgres", database, objects, {}), "3");
  EXPECT_EQ(value_as("postgres", database, "SELECT encode(lo_get(CAST($1 AS oid)), 'escape')", {one}), "");
}

// A company made in a database the server's administrator made (and owns): the owner
// cannot take the temporary tables from the stations there, and says the one statement
// the administrator runs; run, the stations' role is refused them.
TEST_F(OfficeSetUp, InTheAdministratorsDatabaseTheSetUpNamesTheRevokeOfTemporaryTables) {
  const fs::path folder = root / "given";
  const std::string database = OwnDatabase("given");
  const std::string station = database + "_station";
  ASSERT_EQ(run_as("postgres", "postgres", "SELECT format('CREATE DATABASE %I', $1::text)", {database}), "");
  ASSERT_EQ(run_as("postgres", "postgres", "SELECT format('GRANT ALL ON DATABASE %I TO %I', $1::text, $2::text)",
                   {database, owner}),
            "");
  ASSERT_EQ(run_as("postgres", database, "SELECT format('GRANT ALL ON SCHEMA public TO %I', $1::text)", {owner}), "");
  const klv_test::HostRun made = MakeSmallDemo(folder, database);
  ASSERT_EQ(made.code, 0) << made.output;
  const std::string temp = "CREATE TEMP TABLE \"Mine\" (\"x\" BIGINT)";
  EXPECT_EQ(run_as(station, database, temp), "");
  const std::string label = "The server's administrator forbids them with: ";
  const auto at = made.output.find(label);
  ASSERT_NE(at, std::string::npos) << made.output;
  const std::string revoke = made.output.substr(at + label.size(), made.output.find('\n', at) - at - label.size());
  EXPECT_EQ(revoke, "REVOKE TEMPORARY ON DATABASE " + database + " FROM PUBLIC, " + station + ";");
  ASSERT_EQ(run_as("postgres", database, revoke), "");
  EXPECT_NE(run_as(station, database, temp), "");
  // The owner's --upgrade then finds nothing left to say.
  const klv_test::HostRun upgraded = klv_test::run_host({"--company", folder.string(), "--upgrade"});
  EXPECT_EQ(upgraded.code, 0) << upgraded.output;
  EXPECT_EQ(upgraded.output.find("REVOKE TEMPORARY"), std::string::npos) << upgraded.output;
}

// A company made by the version whose backup functions took a schema's name of the
// caller's choosing: a station is told the owner's command, and the owner's --upgrade
// replaces them, the stations' role then running the new one only.
TEST_F(OfficeSetUp, AnUpgradeReplacesTheFormerBackupFunctions) {
  const fs::path folder = root / "former";
  const std::string database = OwnDatabase("former");
  const std::string station = database + "_station";
  const klv_test::HostRun made = MakeSmallDemo(folder, database);
  ASSERT_EQ(made.code, 0) << made.output;
  ASSERT_EQ(run_as(owner, database, "DROP FUNCTION \"_klv_backup_take\"(TEXT, TEXT[], INTEGER)"), "");
  ASSERT_EQ(run_as(owner, database,
                   "CREATE FUNCTION \"_klv_backup_drop\"(p_name TEXT) RETURNS BIGINT LANGUAGE plpgsql SECURITY DEFINER "
                   "SET search_path = pg_catalog, pg_temp AS $$ BEGIN EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', "
                   "p_name); RETURN 1; END $$"),
            "");
  ASSERT_EQ(run_as(owner, database, "SELECT format('GRANT EXECUTE ON FUNCTION \"_klv_backup_drop\"(TEXT) TO %I', $1::text)",
                   {station}),
            "");
  const std::string former_drop = "SELECT \"_klv_backup_drop\"('_klv_backup_none')";
  ASSERT_EQ(run_as(station, database, former_drop), "");

  const klv_test::HostRun refused = klv_test::run_host({"--company", folder.string()});
  EXPECT_EQ(refused.code, 1) << refused.output;
  EXPECT_NE(refused.output.find("klvap --company " + folder.string() + " --upgrade"), std::string::npos) << refused.output;

  const klv_test::HostRun upgraded = klv_test::run_host({"--company", folder.string(), "--upgrade"});
  EXPECT_EQ(upgraded.code, 0) << upgraded.output;
  EXPECT_NE(run_as(station, database, former_drop), "");
  EXPECT_EQ(value_as("postgres", database, "SELECT string_agg(proname, ',') FROM pg_proc WHERE left(proname, 12) = $1",
                     {"_klv_backup_"}),
            "_klv_backup_take");
  const klv_test::HostRun opened = klv_test::run_host({"--company", folder.string()});
  EXPECT_EQ(opened.code, 0) << opened.output;
  EXPECT_TRUE(value_as(station, database, "SELECT \"_klv_backup_take\"('company', '{APVENDOR}', 5)", {})
                  .starts_with("company-"));
}

// A company moved to the server gets its stations' role (here one the server's
// administrator made, named in --station-user, whose password stays as it is).
TEST_F(OfficeSetUp, AMoveToTheServerSetsUpTheStationsRole) {
  const fs::path folder = root / "moved";
  const std::string database = "klv_moved_" + std::to_string(::getpid());
  const std::string station = "klv_clerks_" + std::to_string(::getpid());
  databases.push_back(database);
  roles.insert(roles.begin(), station);
  ASSERT_EQ(run_as("postgres", "postgres", "SELECT format('CREATE ROLE %I LOGIN', $1::text)", {station}), "");
  ASSERT_EQ(klv_test::run_host({"--create-demo", "--company", folder.string(), "--vendors", "6", "--invoices", "30"}).code, 0);

  const klv_test::HostRun moved =
      klv_test::run_host({"--company", folder.string(), "--move-to", "server", "--server", klv_test::test_server(),
                          "--database", database, "--db-user", owner, "--station-user", station});
  ASSERT_EQ(moved.code, 0) << moved.output;
  EXPECT_NE(moved.output.find("Stations connect as " + station), std::string::npos) << moved.output;
  EXPECT_NE(moved.output.find("its password is unchanged"), std::string::npos) << moved.output;
  const auto named = read_server_database(folder);
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->user, station);
  EXPECT_EQ(named->owner, owner);

  const klv_test::HostRun opened = klv_test::run_host({"--company", folder.string()});
  EXPECT_EQ(opened.code, 0) << opened.output;
  EXPECT_NE(opened.output.find(" as " + station + " "), std::string::npos) << opened.output;
  EXPECT_NE(run_as(station, database, "DROP TABLE \"APINV\""), "");
  EXPECT_EQ(run_as(station, database, "DELETE FROM \"NOTES\" WHERE false"), "");

  // Nothing on the server forbids a role to change its own password: a holder of the
  // stations' password can lock the other stations out. The owner's --upgrade with the
  // stations' password given sets it again.
  const std::string verifier = "SELECT rolpassword FROM pg_authid WHERE rolname = $1";
  EXPECT_EQ(run_as(station, database, "ALTER ROLE CURRENT_USER PASSWORD 'changed-by-a-station'"), "");
  EXPECT_TRUE(scram_holds(value_as("postgres", "postgres", verifier, {station}), "changed-by-a-station"));
  ::setenv("KLVAP_STATION_PASSWORD", "the-stations-again", 1);
  const klv_test::HostRun again = klv_test::run_host({"--company", folder.string(), "--upgrade"});
  ::unsetenv("KLVAP_STATION_PASSWORD");
  EXPECT_EQ(again.code, 0) << again.output;
  EXPECT_NE(again.output.find("its password is now the one in KLVAP_STATION_PASSWORD"), std::string::npos)
      << again.output;
  const std::string now = value_as("postgres", "postgres", verifier, {station});
  EXPECT_TRUE(scram_holds(now, "the-stations-again")) << now;
  EXPECT_FALSE(scram_holds(now, "changed-by-a-station"));

  // The owner moves it back with the owner's password alone: the stations' role cannot
  // log in here (its password not given), and the move never asks for it.
  ASSERT_EQ(run_as("postgres", "postgres", "SELECT format('ALTER ROLE %I NOLOGIN', $1::text)", {station}), "");
  const klv_test::HostRun back = klv_test::run_host({"--company", folder.string(), "--move-to", "file"});
  ASSERT_EQ(back.code, 0) << back.output;
  EXPECT_FALSE(read_server_database(folder).has_value());
  const klv_test::HostRun reopened = klv_test::run_host({"--company", folder.string()});
  EXPECT_EQ(reopened.code, 0) << reopened.output;
}

}  // namespace
