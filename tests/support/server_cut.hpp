#pragma once
// A station's work cut off on the test server at a chosen step, as a restart of the server
// or an administrator's pg_terminate_backend of each of its sessions cuts it: a trigger on
// the first write of a table (or an event trigger on the first table or schema the session
// makes, as a backup inside the server does) is reached in the station's own session and
//   - ends every session of the company's database, its own last (CutBy::Termination), or
//   - waits there while a watcher of the test's restarts the server (CutBy::Restart: the
//     server is one of the test's own, see scripts/pg-server, never the shared one).
// A sequence (which no rollback undoes) counts the cuts, so a test knows its step was met.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace klv_test {

// Runs `sql` as the server's administrator in `database` (a libpq connection string);
// answers the server's error, empty when done.
inline std::string server_sql(const std::string& database, const std::string& sql) {
  PGconn* c = PQconnectdb(database.c_str());
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  return error;
}

// Where a station's work is cut: the first write of `table` (the kinds in `events`) whose
// row meets `when` (a condition on NEW or OLD, empty for any row); with `table` empty, the
// first table or schema the session makes.
struct CutStep {
  const char* name;
  const char* table = "";
  const char* events = "INSERT OR UPDATE OR DELETE";
  const char* when = "";
};

enum class CutBy { Termination, Restart };

inline const char* to_string(CutBy by) { return by == CutBy::Termination ? "pg_terminate_backend" : "a restart"; }

// A server of the test's own (scripts/pg-server, named by KLV_PG_SERVER_SCRIPT), stopped
// and removed with the object: the shared test server is never restarted under the
// other tests.
class OwnTestServer {
 public:
  OwnTestServer() : dir_("/tmp/klvcut-" + std::to_string(::getpid())) { ok_ = script("start"); }
  ~OwnTestServer() { script("stop"); }
  OwnTestServer(const OwnTestServer&) = delete;
  OwnTestServer& operator=(const OwnTestServer&) = delete;
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }
  // A fast shutdown (every session ended) and a start, the data kept.
  bool restart() const { return script("restart"); }

 private:
  bool script(const char* what) const {
    const char* s = ::getenv("KLV_PG_SERVER_SCRIPT");
    if (!s || !*s) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execl(s, s, what, dir_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string dir_;
  bool ok_ = false;
};

class ServerCut {
 public:
  // `database`: the company's database (klvdata::company_database_path); `restart`
  // restarts its server (CutBy::Restart only) and answers whether it came back.
  ServerCut(std::string database, CutBy by, std::function<bool()> restart = {})
      : database_(std::move(database)), by_(by), restart_(std::move(restart)) {}
  ServerCut(const ServerCut&) = delete;
  ServerCut& operator=(const ServerCut&) = delete;
  ~ServerCut() { disarm(); }

  void arm(const CutStep& step) {
    disarm();
    ASSERT_EQ(server_sql(database_, "CREATE SEQUENCE IF NOT EXISTS public._test_cuts"), "");
    before_ = cuts();
    // Once: the station's work after the cut (on a new connection) goes through.
    const std::string once = "IF nextval('public._test_cuts') = " + std::to_string(before_ + 1) + " THEN ";
    const std::string cut =
        by_ == CutBy::Termination
            ? "PERFORM pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
              "pg_backend_pid(); PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5);"
            : "PERFORM pg_advisory_xact_lock(" + std::to_string(kLock) + ");";
    std::string sql;
    if (*step.table) {
      sql = "CREATE OR REPLACE FUNCTION public._test_cut() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN " + once +
            cut + " END IF; IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END$$; CREATE TRIGGER _test_cut "
            "BEFORE " + step.events + " ON \"" + step.table + "\" FOR EACH ROW " +
            (*step.when ? "WHEN (" + std::string(step.when) + ") " : "") + "EXECUTE FUNCTION public._test_cut();";
    } else {
      sql = "CREATE OR REPLACE FUNCTION public._test_cut_ddl() RETURNS event_trigger LANGUAGE plpgsql AS $$BEGIN " +
            once + cut + " END IF; END$$; CREATE EVENT TRIGGER _test_cut_ddl ON ddl_command_start WHEN TAG IN "
            "('CREATE SCHEMA', 'CREATE TABLE', 'CREATE TABLE AS', 'SELECT INTO') EXECUTE FUNCTION "
            "public._test_cut_ddl();";
    }
    table_ = step.table;
    ASSERT_EQ(server_sql(database_, sql), "") << sql;
    armed_ = true;
    if (by_ == CutBy::Restart) {
      // Holds the lock the cut waits for; restarts the server once a session waits for it.
      holder_ = PQconnectdb(database_.c_str());
      ASSERT_EQ(PQstatus(holder_), CONNECTION_OK) << PQerrorMessage(holder_);
      PQclear(PQexec(holder_, ("SELECT pg_advisory_lock(" + std::to_string(kLock) + ")").c_str()));
      stop_ = false;
      watcher_ = std::thread([this] {
        const std::string waiting =
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND objid = " +
            std::to_string(kLock);
        for (int i = 0; i < 6000 && !stop_; ++i) {
          PGresult* r = PQexec(holder_, waiting.c_str());
          const bool met = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) != "0";
          PQclear(r);
          if (met) {
            restarted_ = restart_ && restart_();
            return;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      });
    }
  }

  // Whether the step was met since it was armed (for a restart: and the server came back).
  bool cut() {
    if (watcher_.joinable()) watcher_.join();  // the restart over
    return cuts() > before_ && (by_ == CutBy::Termination || restarted_);
  }

  void disarm() {
    if (!armed_) return;
    armed_ = false;
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    if (holder_) PQfinish(holder_);
    holder_ = nullptr;
    const std::string sql = *table_ ? "DROP TRIGGER IF EXISTS _test_cut ON \"" + std::string(table_) + "\""
                                    : std::string("DROP EVENT TRIGGER IF EXISTS _test_cut_ddl");
    EXPECT_EQ(server_sql(database_, sql), "");
  }

 private:
  static constexpr long kLock = 739104;
  long cuts() const {
    PGconn* c = PQconnectdb(database_.c_str());
    PGresult* r = PQexec(c, "SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM public._test_cuts");
    const long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::stol(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    PQfinish(c);
    return n;
  }
  std::string database_;
  CutBy by_;
  std::function<bool()> restart_;
  const char* table_ = "";
  bool armed_ = false;
  long before_ = 0;
  PGconn* holder_ = nullptr;
  std::thread watcher_;
  std::atomic<bool> stop_{false}, restarted_{false};
};

}  // namespace klv_test
