// Connecting to the database server: a connection URI read into its parameters (waits
// added where it gives none, a password in it refused), the connection asked for again
// while the server starts up, shuts down or restarts, and why the server refused a
// connection in words that say which part was wrong and what to do.
#include "platform/db/pg_connect.hpp"

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"

namespace klv::db {

using namespace internal;

namespace internal {

std::string trim_message(const char* m) {
  std::string r = m ? m : "";
  while (!r.empty() && (r.back() == '\n' || r.back() == ' ')) r.pop_back();
  return r;
}

// The server in words: its host (or the folder of its socket) and a port other than 5432.
std::string server_words(PGconn* c) {
  const char* host = PQhost(c);
  const char* port = PQport(c);
  std::string r = host && *host ? host : "localhost";
  if (port && *port && std::strcmp(port, "5432") != 0) r += std::string(" port ") + port;
  return r;
}

ConnInfo parse_uri(const std::string& uri) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(uri.c_str(), &err);
  if (!opts) {
    std::string msg = trim_message(err);
    if (err) PQfreemem(err);
    throw DbError(InvalidFile, 0, "not a server connection: " + msg);
  }
  ConnInfo info;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val && *o->val) info.set(o->keyword, o->val);
  PQconninfoFree(opts);
  if (!info.get("password").empty()) {
    throw DbError(AccessDenied, 0, "a password does not belong in the connection: give it in PGPASSWORD or a password file");
  }
  for (const auto& [key, value] : internal::server_wait_defaults())
    if (info.get(key).empty()) info.set(key, value);
  return info;
}

}  // namespace internal

const std::vector<std::pair<std::string, std::string>>& internal::server_wait_defaults() {
  // A server that does not answer the connection within 10 seconds is reported; an idle
  // connection is probed every 10 seconds after 30 and given up after 3 unanswered probes,
  // and data the server does not acknowledge within 60 seconds ends the connection (a
  // server gone from the network), so that no wait for the server lasts without end.
  static const std::vector<std::pair<std::string, std::string>> defaults = {
      {"connect_timeout", "10"},   {"keepalives", "1"},        {"keepalives_idle", "30"},
      {"keepalives_interval", "10"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "60000"}};
  return defaults;
}

bool internal::server_not_ready(const std::string& message) {
  return message.find("the database system is starting up") != std::string::npos ||
         message.find("the database system is shutting down") != std::string::npos ||
         message.find("the database system is in recovery mode") != std::string::npos ||
         message.find("the database system is not yet accepting connections") != std::string::npos ||
         message.find("the database system is not accepting connections") != std::string::npos ||
         // A fast shutdown (a restart) ends the sessions it finds, one just letting a station in too.
         message.find("terminating connection due to administrator command") != std::string::npos;
}

internal::ServerRefusal internal::refusal_of(const RefusalFacts& f) {
  const std::string& msg = f.message;
  const std::string user = f.user.empty() ? "(none)" : f.user;
  const std::string server = "The database server " + f.server;
  const std::string within =
      " within " + std::to_string(f.connect_seconds) + (f.connect_seconds == 1 ? " second" : " seconds");
  auto has = [&](const char* text) { return msg.find(text) != std::string::npos; };
  if (has("password authentication failed") || has("authentication failed for user"))
    return {AccessDenied, server + " refused the password of user " + user + ".", false};
  if (has("no password supplied") || has("password is required")) {
    // The server library passes over a password file that others may read (saying so only
    // on standard error).
    struct stat st{};
    if (!f.password_file.empty() && ::stat(f.password_file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      return {AccessDenied, server + " asks for the password of user " + user + ". The password file " +
                                f.password_file + " was not read because other users may read it (mode " + mode +
                                "): make it readable by you alone (chmod 600 " + f.password_file + ") and try again.",
              false};
    }
    return {AccessDenied, server + " asks for the password of user " + user +
                              ", and none was given: put it in the password file" +
                              (f.password_file.empty() ? std::string() : " " + f.password_file) +
                              " (host:port:database:user:password, readable by you alone) or in PGPASSWORD.",
            false};
  }
  if (has("role \"") && has("does not exist")) return {AccessDenied, server + " has no user " + user + ".", false};
  if (has("database \"") && has("does not exist")) return {FileNotFound, server + " has no database " + f.database + ".", true};
  if (has("no pg_hba.conf entry") || has("pg_hba.conf rejects connection"))
    return {AccessDenied, server + " does not let user " + user + " into the database " + f.database +
                              " from this station: its access rules (pg_hba.conf) do not allow it. The server's "
                              "administrator can allow it.",
            false};
  if (has("server does not support SSL"))
    return {DriverError, server + " does not offer TLS, which the company's settings require (TLS " + f.tls +
                             " in the Database section of company.ini). The server's administrator can turn TLS on, "
                             "or the setting can be made prefer.",
            false};
  if (has("the database system is starting up") || has("not yet accepting connections") || has("in recovery mode"))
    return {DriverError, server + " is starting up and did not let this station in" + within +
                             ". Try again in a minute; should it go on, the server's administrator can see why in its "
                             "log.",
            false};
  if (has("the database system is shutting down") || has("the database system is not accepting connections") ||
      has("terminating connection due to administrator command"))
    return {DriverError, server + " is shutting down (stopped or restarted by its administrator) and did not let this "
                             "station in" + within + ". Try again once it runs again.",
            false};
  // Nothing listening at the server's address (its socket file gone, or the port closed): a
  // server stopped, or between the two halves of a restart.
  if (has("No such file or directory") || has("Connection refused"))
    return {DriverError, server + " is not running (nothing answered at its address: stopped, or restarting) and did "
                             "not let this station in" + within + ". Try again once it runs again; should it go on, "
                             "the server's administrator can start it.",
            false};
  // A time-out the server's own settings give every session (its configuration, not the
  // program's: the program's own start outranks the role's and the database's).
  if (has("idle-session timeout") || has("idle-in-transaction timeout") || has("due to transaction timeout"))
    return {DriverError, server + " ended this station's session by a time-out its settings give sessions "
                             "(idle_session_timeout or the like) and did not let it in" + within +
                             ". The server's administrator can see the setting in its configuration.",
            false};
  if (has("server closed the connection unexpectedly"))
    return {DriverError, server + " ended the connection while letting this station in (it may be restarting) and did "
                             "not let it in" + within + ". Try again in a minute; should it go on, the server's "
                             "administrator can see why in its log.",
            false};
  // Every connection the server allows is taken (the server's max_connections, or a limit
  // its administrator set on the user or the database).
  const std::string later =
      ". Try again once another station has closed the program; should it go on, the server's administrator can "
      "raise the limit (a station takes up to 4 connections to the server).";
  if (has("too many clients already") || has("remaining connection slots are reserved"))
    return {DriverError, server + " has reached its limit of connections (max_connections) and did not let this "
                             "station in" + later,
            false, connection_limit_code};
  if (has("too many connections for role"))
    return {DriverError, server + " has reached the limit of connections it allows user " + user +
                             " and did not let this station in" + later,
            false, connection_limit_code};
  if (has("too many connections for database"))
    return {DriverError, server + " has reached the limit of connections it allows the database " + f.database +
                             " and did not let this station in" + later,
            false, connection_limit_code};
  if (has("could not translate host"))
    return {DriverError, server + " cannot be found: this station does not know its host name. Check the server's "
                             "name in the Database section of company.ini.",
            false};
  if (has("timeout expired") || has("could not connect"))
    return {DriverError, server + " did not answer" + within + ".", false};
  return {DriverError, msg.empty() ? server + " refused the connection." : msg, false};
}

// Why the server refused a connection, in words that say which part was wrong and what to
// do. The server's texts are read as the server sends them (English: the company's server
// is asked for no other language); a text not recognised is passed on as it is. No
// password is ever part of them.
internal::ServerRefusal internal::server_refusal(pg_conn* c, const std::string& database) {
  RefusalFacts f;
  f.message = trim_message(PQerrorMessage(c));
  // A connection still being made was given up at its time-out (connect_quietly).
  if (PQstatus(c) != CONNECTION_BAD) f.message += f.message.empty() ? "timeout expired" : "\ntimeout expired";
  const char* u = PQuser(c);
  f.user = u ? u : "";
  f.server = server_words(c);
  f.database = database;
  if (PQconninfoOption* opts = PQconninfo(c)) {
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
      if (!o->val) continue;
      const std::string key = o->keyword;
      if (key == "sslmode") f.tls = o->val;
      else if (key == "passfile") f.password_file = o->val;
      else if (key == "connect_timeout") f.connect_seconds = std::atoi(o->val);
    }
    PQconninfoFree(opts);
  }
  return refusal_of(f);
}

// Connects as PQconnectdbParams does, but with the server's notices silenced before the
// server's first word: a server that ends the session it has just let in (a restart's fast
// shutdown) may send its "terminating connection due to administrator command" right
// behind its word that the connection is ready, and the server library hands that to the
// connection's notice printer, standard error unless told otherwise, before a connection
// made at one go is returned. The wait is bounded by the connection's connect_timeout (a
// connection still not made then is returned unfinished: its refusal says the server did
// not answer).
pg_conn* internal::connect_quietly(const char* const* keys, const char* const* values) {
  PGconn* c = PQconnectStartParams(keys, values, 0);
  if (!c) return c;
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  int seconds = 0;
  if (PQconninfoOption* opts = PQconninfo(c)) {
    for (PQconninfoOption* o = opts; o->keyword; ++o)
      if (o->val && std::strcmp(o->keyword, "connect_timeout") == 0) seconds = std::atoi(o->val);
    PQconninfoFree(opts);
  }
  if (seconds == 1) seconds = 2;  // as the server library rounds it
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (PostgresPollingStatusType state = PGRES_POLLING_WRITING;;) {
    if (PQstatus(c) == CONNECTION_BAD || state == PGRES_POLLING_OK || state == PGRES_POLLING_FAILED) return c;
    if (const int fd = PQsocket(c); fd >= 0) {
      int wait_ms = -1;
      if (seconds > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) return c;
        wait_ms = static_cast<int>(left.count());
      }
      pollfd p{fd, static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
      const int rc = ::poll(&p, 1, wait_ms);
      if (rc == 0 || (rc < 0 && errno == EINTR)) continue;
    }
    state = PQconnectPoll(c);
  }
}

namespace {

PGconn* connect_once(const ConnInfo& info) {
  std::vector<const char*> k, v;
  for (std::size_t i = 0; i < info.keys.size(); ++i) {
    k.push_back(info.keys[i].c_str());
    v.push_back(info.values[i].c_str());
  }
  k.push_back(nullptr);
  v.push_back(nullptr);
  return connect_quietly(k.data(), v.data());
}

}  // namespace

namespace internal {

// Whether nothing listens at the server's address, or the server ended the connection
// before letting the station in: a server stopped, or in the middle of a restart (between
// its shutdown and its start nothing listens; while it shuts down it may close a new
// connection without a word).
bool server_not_there(const std::string& message) {
  return message.find("No such file or directory") != std::string::npos ||
         message.find("Connection refused") != std::string::npos ||
         message.find("server closed the connection unexpectedly") != std::string::npos;
}

// A server starting up or shutting down (a restart) refuses connections for a while, and
// between the two nothing listens: it is asked again until the connection's time-out has
// passed since the first try.
PGconn* connect_with(const ConnInfo& info) {
  const int seconds = std::max(1, std::atoi(info.get("connect_timeout").c_str()));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    PGconn* c = connect_once(info);
    const std::string message = PQstatus(c) == CONNECTION_OK ? std::string() : PQerrorMessage(c);
    if (PQstatus(c) == CONNECTION_OK || !(internal::server_not_ready(message) || server_not_there(message)) ||
        std::chrono::steady_clock::now() + std::chrono::milliseconds(250) >= give_up)
      return c;
    PQfinish(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

// The connection's server options with the server's just-in-time compilation of statements
// turned off (unless the options say otherwise).
std::string with_jit_off(const std::string& options) {
  if (options.find("jit") != std::string::npos) return options;
  return options.empty() ? "-c jit=off" : options + " -c jit=off";
}

std::string with_server_keepalives(const std::string& options) {
  if (options.find("tcp_keepalives") != std::string::npos) return options;
  const std::string probes = "-c tcp_keepalives_idle=30 -c tcp_keepalives_interval=10 -c tcp_keepalives_count=3";
  return options.empty() ? probes : options + " " + probes;
}

namespace {

// Each as the server's start-up options take it (a space escaped), so that each outranks
// whatever the role or the database was given (ALTER ROLE ... SET, which the holders of the
// stations' password may run for their role). The schema the company's tables are found in
// is the server's own default (the owner's schema, else public), whatever path the role
// was given. The waits are the program's own, set after the connection (statement and lock
// time-outs); no setting of the role ends an idle session or transaction (those of a newer
// server last: later_settings below); the text of a real number is read back whole (extra
// digits); backslashes in the program's literals are plain characters; a transaction may
// write and sees what others committed before each of its statements, and its commit is
// kept through a crash of the server; `= NULL` is never true; an error ends the statement,
// not the session; the server's notes to the client are the usual ones; the company's rows
// are read whatever row security the role asks for; identifiers are quoted only where
// needed; an array's NULL is NULL; no library is loaded into the session; the backups'
// tables are made where the server makes tables by default, of its usual kind; and the
// backup function's language reports no extra errors of its own.
constexpr std::pair<const char*, const char*> kSessionSettings[] = {
    {"search_path", "\"$user\",public"},
    {"default_transaction_read_only", "off"},
    {"default_transaction_isolation", "read\\ committed"},
    {"default_transaction_deferrable", "off"},
    {"statement_timeout", "0"},
    {"lock_timeout", "0"},
    {"idle_in_transaction_session_timeout", "0"},
    {"extra_float_digits", "3"},
    {"standard_conforming_strings", "on"},
    {"synchronous_commit", "on"},
    {"transform_null_equals", "off"},
    {"exit_on_error", "off"},
    {"client_min_messages", "notice"},
    {"row_security", "on"},
    {"quote_all_identifiers", "off"},
    {"array_nulls", "on"},
    {"local_preload_libraries", ""},
    {"default_tablespace", ""},
    {"temp_tablespaces", ""},
    {"default_table_access_method", "heap"},
    {"plpgsql.extra_errors", "none"},
    {"plpgsql.extra_warnings", "none"},
    {"idle_session_timeout", "0"},
    {"transaction_timeout", "0"},
};

// The settings above that an older server does not know and refuses at the start, with the
// version (PQserverVersion) that brought each.
constexpr std::pair<const char*, int> kLaterSettings[] = {
    {"default_table_access_method", 120000}, {"idle_session_timeout", 140000}, {"transaction_timeout", 170000}};

}  // namespace

std::string with_session_settings(const std::string& options, int version) {
  std::string out = options;
  for (const auto& [name, value] : kSessionSettings) {
    if (options.find(name) != std::string::npos) continue;
    if (version > 0 && std::any_of(std::begin(kLaterSettings), std::end(kLaterSettings), [&](const auto& later) {
          return std::strcmp(later.first, name) == 0 && version < later.second;
        }))
      continue;
    if (!out.empty()) out += ' ';
    out += std::string("-c ") + name + "=" + value;
  }
  return out;
}

std::string without_refused_setting(const std::string& options, const std::string& refusal) {
  for (const auto& [name, version] : kLaterSettings) {
    (void)version;
    if (refusal.find(std::string("\"") + name + "\"") == std::string::npos) continue;
    const std::string given = std::string("-c ") + name + "=";
    const auto at = options.find(given);
    if (at == std::string::npos) continue;
    auto end = options.find(' ', at + given.size());
    std::string out = options.substr(0, at);
    if (end != std::string::npos) out += options.substr(end + 1);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  return {};
}

}  // namespace internal

}  // namespace klv::db
