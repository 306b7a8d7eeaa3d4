#pragma once
// A station's work cut off on the test server at a chosen step, as a restart of the server
// or an administrator's pg_terminate_backend of each of its sessions cuts it: a trigger on
// the first write of a table (or an event trigger on the first table or schema the session
// makes, as a backup inside the server does) is reached in the station's own session and
//   - ends every session of the company's database, its own last (CutBy::Termination), or
//   - sleeps there while a watcher of the test's restarts the server (CutBy::Restart: the
//     server is one of the test's own, see scripts/pg-server, never the shared one).
// A sequence (which no rollback undoes) counts the cuts, so a test knows its step was met.
// Also the server filled to its limit of connections by other clients, after the station's
// own sessions were ended (OtherClients, EndStationSessions).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <regex>
#include <vector>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/script_driver.hpp"

namespace klv_test {

// A driver that answers every box with its default button and keeps those that tell (the
// posting's question before it is answered and left out).
struct KeepBoxes : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    if (box.buttons.size() <= 1) boxes.push_back(box);
    const std::size_t at = static_cast<std::size_t>(box.default_button - 1);
    return at < box.answers.size() ? box.answers[at] : box.closed_answer;
  }
};

// What is wrong with a box a clerk reads after the server was lost, empty when nothing:
// no title, the title of an operation over what happened ("Record Update Error"), a code in
// parentheses, the server's own words, or a sentence cut short.
inline std::string BoxFault(const klv::ui::MessageBox& box) {
  if (box.title.find_first_not_of(' ') == std::string::npos) return "no title";
  for (const char* operation : {"Record Update Error", "Record Insert Error", "Record Retrieval Error"})
    if (box.title == operation) return std::string("the title ") + operation;
  static const std::regex code(R"(\(-?[0-9]+\))");
  if (std::regex_search(box.text, code)) return "a code in parentheses";
  for (const char* bad : {"Error: (", "FATAL", "ERROR:", "terminating connection", "server closed"})
    if (box.text.find(bad) != std::string::npos) return std::string("the words ") + bad;
  const char last = box.text.empty() ? ' ' : box.text.back();
  if (last != '.' && last != '?' && last != '!') return "cut short";
  return {};
}

inline std::string Boxes(const std::vector<klv::ui::MessageBox>& boxes) {
  std::string all;
  for (const auto& b : boxes) all += "\n  [" + b.title + "] " + b.text;
  return all;
}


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
// row meets `when` (a condition on NEW or OLD, empty for any row), or with `at` Commit the
// commit of the transaction that wrote it, or with `at` Read the first use of the table at
// all (the test holds it locked until a session waits for it); with `table` empty, the
// first table or schema the session makes. A read is cut by pg_terminate_backend only: a
// restart ends the test's own lock as it ends the station's session, and either may go
// first.
enum class CutAt { Write, Commit, Read };
struct CutStep {
  const char* name;
  const char* table = "";
  const char* events = "INSERT OR UPDATE OR DELETE";
  const char* when = "";
  CutAt at = CutAt::Write;
};

enum class CutBy { Termination, Restart };

inline const char* to_string(CutBy by) { return by == CutBy::Termination ? "pg_terminate_backend" : "a restart"; }

// A server of the test's own (scripts/pg-server, named by KLV_PG_SERVER_SCRIPT), stopped
// and removed with the object: the shared test server is never restarted under the
// other tests.
class OwnTestServer {
 public:
  // `max_connections`: the server's limit of connections, 300 unless given (kept through a
  // restart).
  explicit OwnTestServer(int max_connections = 0) : dir_(new_dir()) {
    ok_ = script("start", max_connections > 0 ? std::to_string(max_connections) : std::string());
  }
  ~OwnTestServer() { script("stop"); }
  OwnTestServer(const OwnTestServer&) = delete;
  OwnTestServer& operator=(const OwnTestServer&) = delete;
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }
  // A fast shutdown (every session ended) and a start, the data kept.
  bool restart() const { return script("restart"); }
  // While it lives, the companies the fixtures make (klv_test::copy_template_company) are
  // made on this server. A company of another name than the shared server's templates:
  // the templates are kept by name.
  struct Serving {
    // (Only in a run on the test server, and with the server started.)
    explicit Serving(const OwnTestServer& s) : shared(::getenv("KLV_TEST_PG") ? ::getenv("KLV_TEST_PG") : "") {
      if (!shared.empty() && s.ok()) ::setenv("KLV_TEST_PG", s.dir().c_str(), 1);
    }
    ~Serving() {
      if (!shared.empty()) ::setenv("KLV_TEST_PG", shared.c_str(), 1);
    }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
    std::string shared;
  };

 private:
  bool script(const char* what, const std::string& more = {}) const {
    const char* s = ::getenv("KLV_PG_SERVER_SCRIPT");
    if (!s || !*s) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      if (more.empty()) ::execl(s, s, what, dir_.c_str(), static_cast<char*>(nullptr));
      else ::execl(s, s, what, dir_.c_str(), more.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // A folder (and socket) of each server's own: what a test made on an earlier one (a
  // template company kept by the server's name) is not taken for this one's.
  static std::string new_dir() {
    static std::atomic<int> made{0};
    return "/tmp/klvcut-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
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
    table_ = step.table;
    read_ = step.at == CutAt::Read;
    if (read_) {
      armed_ = true;
      watch("BEGIN; LOCK TABLE \"" + std::string(step.table) + "\" IN ACCESS EXCLUSIVE MODE",
            "SELECT count(*) FROM pg_locks WHERE relation = '\"" + std::string(step.table) + "\"'::regclass AND NOT granted");
      return;
    }
    ASSERT_EQ(server_sql(database_, "SET client_min_messages TO warning; CREATE SEQUENCE IF NOT EXISTS public._test_cuts"), "");
    before_ = cuts();
    // Once: the station's work after the cut (on a new connection) goes through.
    const std::string once = "IF nextval('public._test_cuts') = " + std::to_string(before_ + 1) + " THEN ";
    const std::string cut =
        by_ == CutBy::Termination
            ? "PERFORM pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
              "pg_backend_pid(); PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5);"
            : "PERFORM pg_sleep(60);";
    std::string sql;
    if (*step.table) {
      sql = "CREATE OR REPLACE FUNCTION public._test_cut() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN " + once +
            cut + " END IF; IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END$$; CREATE " +
            (step.at == CutAt::Commit ? "CONSTRAINT TRIGGER _test_cut AFTER " : "TRIGGER _test_cut BEFORE ") +
            step.events + " ON \"" + step.table + "\" " +
            (step.at == CutAt::Commit ? "DEFERRABLE INITIALLY DEFERRED " : "") + "FOR EACH ROW " +
            (*step.when ? "WHEN (" + std::string(step.when) + ") " : "") + "EXECUTE FUNCTION public._test_cut();";
    } else {
      sql = "CREATE OR REPLACE FUNCTION public._test_cut_ddl() RETURNS event_trigger LANGUAGE plpgsql AS $$BEGIN " +
            once + cut + " END IF; END$$; CREATE EVENT TRIGGER _test_cut_ddl ON ddl_command_start WHEN TAG IN "
            "('CREATE SCHEMA', 'CREATE TABLE', 'CREATE TABLE AS', 'SELECT INTO') EXECUTE FUNCTION "
            "public._test_cut_ddl();";
    }
    ASSERT_EQ(server_sql(database_, sql), "") << sql;
    armed_ = true;
    // A restart's session waits asleep in the trigger, which nothing but the restart ends.
    if (by_ == CutBy::Restart)
      watch("SELECT 1", "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event = "
                        "'PgSleep'");
  }

  // Whether the step was met since it was armed (for a restart: and the server came back).
  bool cut() {
    if (watcher_.joinable()) watcher_.join();  // the restart over
    return (read_ ? seen_.load() : cuts() > before_) && (by_ == CutBy::Termination || restarted_);
  }

  void disarm() {
    if (!armed_) return;
    armed_ = false;
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    if (holder_) PQfinish(holder_);
    holder_ = nullptr;
    if (read_) return;
    const std::string sql = *table_ ? "DROP TRIGGER IF EXISTS _test_cut ON \"" + std::string(table_) + "\""
                                    : std::string("DROP EVENT TRIGGER IF EXISTS _test_cut_ddl");
    EXPECT_EQ(server_sql(database_, sql), "");
  }

 private:
  // Holds what the station's step waits for (`hold`), and once a session of the station
  // waits (`waiting` counts them) cuts it off: a restart, or every other session of the
  // database ended before the hold is let go.
  void watch(const std::string& hold, const std::string& waiting) {
    holder_ = PQconnectdb(database_.c_str());
    ASSERT_EQ(PQstatus(holder_), CONNECTION_OK) << PQerrorMessage(holder_);
    PQclear(PQexec(holder_, hold.c_str()));
    stop_ = false;
    seen_ = false;
    restarted_ = false;
    watcher_ = std::thread([this, waiting] {
      for (int i = 0; i < 6000 && !stop_; ++i) {
        PGresult* r = PQexec(holder_, waiting.c_str());
        const bool met = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) != "0";
        PQclear(r);
        if (met) {
          seen_ = true;
          if (by_ == CutBy::Restart) {
            restarted_ = restart_ && restart_();
          } else {
            // Each ended (waited for) before the lock is let go: none reads on.
            PQclear(PQexec(holder_, "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = "
                                    "current_database() AND pid <> pg_backend_pid()"));
            PQclear(PQexec(holder_, "ROLLBACK"));
          }
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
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
  bool armed_ = false, read_ = false;
  long before_ = 0;
  PGconn* holder_ = nullptr;
  std::thread watcher_;
  std::atomic<bool> stop_{false}, restarted_{false}, seen_{false};
};

// Connections to `database` of other clients, opened until the server lets no more in; the
// first kept for the test's own counts of the raw rows.
class OtherClients {
 public:
  explicit OtherClients(const std::string& database) {
    for (int i = 0; i < 100; ++i) {
      PGconn* c = PQconnectdb(database.c_str());
      if (PQstatus(c) != CONNECTION_OK) {
        refusal_ = PQerrorMessage(c);
        PQfinish(c);
        return;
      }
      conns_.push_back(c);
    }
  }
  ~OtherClients() { free(); }
  OtherClients(const OtherClients&) = delete;
  OtherClients& operator=(const OtherClients&) = delete;
  // The server's word when it let no more in (empty: it let in every one asked for).
  const std::string& refusal() const { return refusal_; }
  std::size_t size() const { return conns_.size(); }
  // The first answer of `sql` (with `param` as $1, when given), or the server's error.
  std::string value(const std::string& sql, const std::string& param = {}) const {
    if (conns_.empty()) return "no connection";
    const char* values[] = {param.c_str()};
    PGresult* r = PQexecParams(conns_.front(), sql.c_str(), param.empty() ? 0 : 1, nullptr, values, nullptr, nullptr, 0);
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0)
                                                                              : PQresultErrorMessage(r);
    PQclear(r);
    return v;
  }
  void free() {
    for (PGconn* c : conns_) PQfinish(c);
    conns_.clear();
  }

 private:
  std::vector<PGconn*> conns_;
  std::string refusal_;
};

// Ends every session of the station (every session of `database` but the caller's) and
// waits until they are gone: their slots free for the other clients.
inline void EndStationSessions(const std::string& database) {
  EXPECT_EQ(server_sql(database, "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE "
                                           "datname = current_database() AND pid <> pg_backend_pid()"),
            "");
}

}  // namespace klv_test
