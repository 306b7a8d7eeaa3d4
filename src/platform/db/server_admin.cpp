// The company databases of a database server as wholes: whether one exists, and one
// dropped, emptied or copied, each through a session of its own with its failure set as the
// thread's file error.
#include "platform/db/server_admin.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/backend.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {

namespace {

std::string trimmed(const char* m) {
  std::string r = m ? m : "";
  while (!r.empty() && (r.back() == '\n' || r.back() == ' ')) r.pop_back();
  return r;
}

int code_of(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return DriverError;
  if (std::strcmp(state, "42501") == 0 || std::strncmp(state, "28", 2) == 0) return AccessDenied;
  if (std::strcmp(state, "55006") == 0) return FileLocked;
  if (std::strcmp(state, "42P04") == 0) return DuplicateKey;
  return DriverError;
}

// A connection to the database `path` names, or to the server's maintenance database.
class Session {
public:
  Session(const std::string& path, bool maintenance, bool connect = true) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(path.c_str(), &err);
    if (!opts) {
      error_ = "not a server connection: " + trimmed(err);
      if (err) PQfreemem(err);
      code_ = InvalidFile;
      return;
    }
    std::vector<std::string> keys, values;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
      if (!o->val || !*o->val) continue;
      keys.emplace_back(o->keyword);
      values.emplace_back(o->val);
    }
    PQconninfoFree(opts);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == "password") {
        error_ = "a password does not belong in the connection: give it in PGPASSWORD or a password file";
        code_ = AccessDenied;
        return;
      }
      if (keys[i] == "dbname") {
        database_ = values[i];
        if (maintenance) values[i] = "postgres";
      }
    }
    for (const auto& [key, value] : internal::server_wait_defaults())
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        keys.push_back(key);
        values.push_back(value);
      }
    if (database_.empty()) {
      error_ = "the server connection names no database: " + path;
      code_ = InvalidFile;
      return;
    }
    if (!connect) return;
    std::vector<const char*> k, v;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      k.push_back(keys[i].c_str());
      v.push_back(values[i].c_str());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    c_ = internal::connect_quietly(k.data(), v.data());
    if (PQstatus(c_) != CONNECTION_OK) {
      const internal::ServerRefusal why = internal::server_refusal(c_, maintenance ? std::string("postgres") : database_);
      error_ = why.text;
      code_ = why.code;
      PQfinish(c_);
      c_ = nullptr;
      return;
    }
  }
  ~Session() {
    if (c_) PQfinish(c_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool connected() const { return c_ != nullptr; }
  PGconn* raw() const { return c_; }
  const std::string& database() const { return database_; }
  // Reports the connection's failure as the thread's file error.
  int fail() const {
    set_error(code_, nullptr, 0, error_);
    return code_;
  }
  // Runs a statement with text parameters; the rows' first column, or the error (thrown
  // as the code and set as the thread's file error).
  std::vector<std::string> run(const char* sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    PGresult* r = PQexecParams(c_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const int code = code_of(r);
      set_error(code, nullptr, 0, trimmed(r ? PQresultErrorMessage(r) : PQerrorMessage(c_)));
      PQclear(r);
      throw code;
    }
    std::vector<std::string> rows;
    for (int i = 0; i < PQntuples(r); ++i) rows.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return rows;
  }

  // Runs `work` (statements through run()) in one transaction: 0 when it committed, else
  // the code run() threw, everything rolled back (the error set as the thread's file error).
  int in_transaction(const std::function<void()>& work) {
    try {
      run("BEGIN");
      try {
        work();
        run("COMMIT");
      } catch (int) {
        try {
          run("ROLLBACK");
        } catch (int) {
        }
        throw;
      }
    } catch (int code) {
      return code;
    }
    set_error(0);
    return 0;
  }

private:
  PGconn* c_ = nullptr;
  std::string database_;
  std::string error_;
  int code_ = 0;
};

}  // namespace

int server_database_exists(const std::string& path) {
  Session s(path, true);
  if (!s.connected()) {
    s.fail();
    return -1;
  }
  try {
    const bool there = !s.run("SELECT 1 FROM pg_database WHERE datname = $1", {s.database()}).empty();
    set_error(0);
    return there ? 1 : 0;
  } catch (int) {
    return -1;
  }
}

int drop_server_database(const std::string& path) {
  Session s(path, true);
  if (!s.connected()) return s.fail();
  try {
    // A database's name cannot be a parameter of DROP DATABASE: the server quotes the
    // name it holds (found by the bound name) and that is the statement's identifier.
    const auto quoted = s.run("SELECT quote_ident(datname) FROM pg_database WHERE datname = $1", {s.database()});
    if (!quoted.empty()) s.run(("DROP DATABASE IF EXISTS " + quoted.front() + " WITH (FORCE)").c_str());
  } catch (int code) {
    return code;
  }
  set_error(0);
  return 0;
}

int empty_server_database(const std::string& path) {
  Session s(path, false);
  if (!s.connected()) return s.fail();
  try {
    // What this user owns in the database's schema, named as the server quotes it.
    const char* here = "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())";
    const std::string tables =
        std::string("SELECT quote_ident(relname) FROM pg_class WHERE relkind IN ('r', 'p') AND relnamespace = ") + here +
        " AND pg_get_userbyid(relowner) = current_user";
    const std::string views = std::string("SELECT quote_ident(relname) FROM pg_class WHERE relkind = 'v' AND ") +
                              "relnamespace = " + here + " AND pg_get_userbyid(relowner) = current_user";
    const std::string functions = std::string("SELECT p.oid::regprocedure::text FROM pg_proc p WHERE pronamespace = ") +
                                  here + " AND pg_get_userbyid(proowner) = current_user";
    const std::string collations = std::string("SELECT quote_ident(collname) FROM pg_collation WHERE collnamespace = ") +
                                   here + " AND pg_get_userbyid(collowner) = current_user";
    return s.in_transaction([&] {
      for (const std::string& v : s.run(views.c_str())) s.run(("DROP VIEW IF EXISTS " + v + " CASCADE").c_str());
      for (const std::string& t : s.run(tables.c_str())) s.run(("DROP TABLE IF EXISTS " + t + " CASCADE").c_str());
      for (const std::string& f : s.run(functions.c_str())) s.run(("DROP FUNCTION IF EXISTS " + f + " CASCADE").c_str());
      for (const std::string& c : s.run(collations.c_str())) s.run(("DROP COLLATION IF EXISTS " + c).c_str());
    });
  } catch (int code) {
    return code;
  }
}

int copy_server_database(const std::string& from, const std::string& to) {
  const Session source(from, false, false);  // its name only: nobody may be connected to it
  if (source.database().empty()) return source.fail();
  Session s(to, true);
  if (!s.connected()) return s.fail();
  try {
    // Names as identifiers, quoted by the server (see drop_server_database).
    const auto quoted_to = s.run("SELECT quote_ident($1)", {s.database()});
    const auto quoted_from = s.run("SELECT quote_ident($1)", {source.database()});
    // Copied file by file (the server's checkpoint is cheap beside writing the whole
    // database into its log); a server older than version 15 knows no other way.
    const std::string create = "CREATE DATABASE " + quoted_to.front() + " TEMPLATE " + quoted_from.front();
    if (std::stoi(s.run("SHOW server_version_num").front()) >= 150000) {
      s.run((create + " STRATEGY FILE_COPY").c_str());
    } else {
      s.run(create.c_str());
    }
  } catch (int code) {
    return code;
  }
  set_error(0);
  return 0;
}

int set_up_station_role(const std::string& path, const std::string& role, const std::string& password,
                        const std::vector<std::string>& read_only, bool* made, std::string* owner,
                        std::string* temporary_kept) {
  if (made) *made = false;
  if (temporary_kept) temporary_kept->clear();
  Session s(path, false);
  if (!s.connected()) return s.fail();
  try {
    if (role.empty()) {
      set_error(InvalidFile, nullptr, 0, "the stations' role has no name");
      throw InvalidFile;
    }
    const std::string me = s.run("SELECT current_user").front();
    if (owner) *owner = me;
    if (me == role) {
      set_error(DuplicateKey, nullptr, 0,
                "the stations' role " + role + " is the owner of the company's tables: the stations need a role of their own");
      throw DuplicateKey;
    }
    // Each statement names the role, the database and the schema as the server quotes them
    // (format's %I and %L, the names bound as parameters): no name is spliced in here.
    auto run_made = [&s](const char* make, const std::vector<std::string>& params) {
      const std::string sql = s.run(make, params).front();
      s.run(sql.c_str());
    };
    bool making = false;
    const int rc = s.in_transaction([&] {
      making = s.run("SELECT 1 FROM pg_roles WHERE rolname = $1", {role}).empty();
      if (making) {
        // The password goes to the server as the hash the server keeps (its own method:
        // SCRAM unless it says otherwise), so that neither the statement nor the server's
        // log ever holds it in the clear.
        char* hashed = PQencryptPasswordConn(s.raw(), password.c_str(), role.c_str(), nullptr);
        if (!hashed) {
          set_error(DriverError, nullptr, 0, "the station's password could not be hashed: " + trimmed(PQerrorMessage(s.raw())));
          throw DriverError;
        }
        const std::string h = hashed;
        PQfreemem(hashed);
        run_made("SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', $1::text, $2::text)", {role, h});
      }
      run_made("SELECT format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), $1::text)", {role});
      // What the role was given with ALTER ROLE ... SET (by itself, as any role may), for
      // every database or for this one, cleared: a station sets the settings it relies on
      // as it connects, and the others (a search path, plans made slow) are the server's.
      if (!s.run("SELECT 1 FROM pg_db_role_setting WHERE setrole = (SELECT oid FROM pg_roles WHERE rolname = $1) AND "
                 "setdatabase IN (0, (SELECT oid FROM pg_database WHERE datname = current_database()))",
                 {role})
               .empty()) {
        // The backup function's language loaded first: a setting of its own the role gave
        // itself (plpgsql.extra_errors = all) is known to the session then, and so cleared
        // with the others (unknown, RESET ALL leaves it to a superuser).
        s.run("DO $$BEGIN END$$", {});
        run_made("SELECT format('ALTER ROLE %I RESET ALL', $1::text)", {role});
        run_made("SELECT format('ALTER ROLE %I IN DATABASE %I RESET ALL', $1::text, current_database())", {role});
      }
      run_made("SELECT format('GRANT USAGE ON SCHEMA %I TO %I', current_schema(), $1::text)", {role});
      run_made("SELECT format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', current_schema(), "
               "$1::text)",
               {role});
      for (const std::string& t : read_only)
        run_made("SELECT format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %I.%I FROM %I', current_schema(), $1::text, "
                 "$2::text)",
                 {t, role});
      run_made("SELECT format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO %I', current_schema(), $1::text)",
               {role});
      // Of the functions, the one a station backs up through only (an earlier version's
      // grant on every function of the schema taken back).
      run_made("SELECT format('REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA %I FROM %I', current_schema(), $1::text)",
               {role});
      for (const std::string& f :
           s.run("SELECT CAST(p.oid AS regprocedure) FROM pg_proc p WHERE p.proname = '_klv_backup_take' AND p.prosecdef "
                 "AND p.pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())"))
        run_made("SELECT format('GRANT EXECUTE ON FUNCTION %s TO %I', CAST($1 AS regprocedure), $2::text)", {f, role});
      // A table of its own for the session's life (the server lets every role make them
      // unless told otherwise) is a table made too: not for the stations, where the owner
      // may say so (a database it owns).
      if (!s.run("SELECT 1 FROM pg_database WHERE datname = current_database() AND pg_get_userbyid(datdba) = "
                 "current_user")
               .empty()) {
        run_made("SELECT format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database())", {});
        // Every role of the server may connect to a new database and read its catalogue (the
        // names of its tables and columns): only the owner and the stations' role may here.
        run_made("SELECT format('REVOKE CONNECT ON DATABASE %I FROM PUBLIC', current_database())", {});
        run_made("SELECT format('REVOKE TEMPORARY ON DATABASE %I FROM %I', current_database(), $1::text)", {role});
      }
      // The backups kept inside the database: read (a restore reads them), never written.
      for (const std::string& schema :
           s.run("SELECT nspname FROM pg_namespace WHERE left(nspname, 12) = '_klv_backup_' AND "
                 "pg_get_userbyid(nspowner) = current_user")) {
        run_made("SELECT format('GRANT USAGE ON SCHEMA %I TO %I', $1::text, $2::text)", {schema, role});
        run_made("SELECT format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I', $1::text, $2::text)", {schema, role});
      }
      run_made("SELECT format('ALTER DEFAULT PRIVILEGES GRANT USAGE ON SCHEMAS TO %I', $1::text)", {role});
      run_made("SELECT format('ALTER DEFAULT PRIVILEGES GRANT SELECT ON TABLES TO %I', $1::text)", {role});
      // A database the owner does not own (the server's administrator made it) keeps its
      // rights as its owner set them: only that owner (or the administrator) takes the
      // temporary tables from the stations, by the statement answered here.
      if (temporary_kept &&
          s.run("SELECT has_database_privilege($1::text, current_database(), 'TEMPORARY')", {role}).front() == "t")
        *temporary_kept =
            s.run("SELECT format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC, %I;', current_database(), $1::text)", {role})
                .front();
    });
    if (rc == 0 && made) *made = making;
    return rc;
  } catch (int code) {
    return code;
  }
}

int set_station_password(const std::string& path, const std::string& role, const std::string& password) {
  Session s(path, false);
  if (!s.connected()) return s.fail();
  try {
    if (s.run("SELECT 1 FROM pg_roles WHERE rolname = $1", {role}).empty()) {
      set_error(FileNotFound, nullptr, 0, "the server has no role " + role);
      throw FileNotFound;
    }
    // Sent as the hash the server keeps, as when the role is made.
    char* hashed = PQencryptPasswordConn(s.raw(), password.c_str(), role.c_str(), nullptr);
    if (!hashed) {
      set_error(DriverError, nullptr, 0, "the station's password could not be hashed: " + trimmed(PQerrorMessage(s.raw())));
      throw DriverError;
    }
    const std::string h = hashed;
    PQfreemem(hashed);
    const std::string sql = s.run("SELECT format('ALTER ROLE %I PASSWORD %L', $1::text, $2::text)", {role, h}).front();
    s.run(sql.c_str());
    set_error(0);
    return 0;
  } catch (int code) {
    return code;
  }
}

}  // namespace klv::db
