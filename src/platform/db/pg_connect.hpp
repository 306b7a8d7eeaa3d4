#pragma once
// Connecting to the database server, shared by the server backend (pg_backend.cpp) and
// pg_connect.cpp: a connection URI's parameters, the connection asked for again while a
// server restarts, and the server's messages in the words this side reports. Internal to
// src/platform/db.
#include <string>
#include <vector>

#include <libpq-fe.h>

namespace klv::db::internal {

// Connection parameters from a URI: keywords and values as libpq parses them.
struct ConnInfo {
  std::vector<std::string> keys, values;
  std::string get(const std::string& k) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == k) return values[i];
    return {};
  }
  void set(const std::string& k, const std::string& v) {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == k) {
        values[i] = v;
        return;
      }
    keys.push_back(k);
    values.push_back(v);
  }
};

// The URI's parameters, with the waits of server_wait_defaults() where it gives none;
// throws DbError (a malformed URI, a password in it).
ConnInfo parse_uri(const std::string& uri);
// Whether nothing listens at the server's address, or it ended the connection unasked.
bool server_not_there(const std::string& message);
// The connection made, asked for again while the server restarts (PQstatus says how it went).
PGconn* connect_with(const ConnInfo& info);
// The server options given, with just-in-time compilation turned off.
std::string with_jit_off(const std::string& options);
// The server options given, with the server probing an idle connection (keepalives after
// 30 s, every 10 s, 3 unanswered), unless they name it: a station that loses power ends its
// session, and with it the session's locks, within about a minute.
std::string with_server_keepalives(const std::string& options);
// The server options given, with the session settings the program relies on set at the
// connection's start (unless the options name them): they outrank what the role or the
// database was given with ALTER ROLE ... SET, so that no setting the holders of the
// stations' password give their role (read-only, a time-out of a millisecond, a search path
// without the company's schema, an idle session's end) changes what the program does.
// `version` (PQserverVersion, 0 when not known yet) leaves out those its server would not
// know.
std::string with_session_settings(const std::string& options, int version = 0);
// The oldest server whose settings every server the program takes knows (PostgreSQL 15):
// what a first connection asks for before it knows its server's version.
inline constexpr int kOldestServer = 150000;
// `options` without the setting of with_session_settings() that a server's `refusal` of the
// connection names as one it does not know (an older server); empty when it names none.
std::string without_refused_setting(const std::string& options, const std::string& refusal);
// A message of the server library without its trailing line break.
std::string trim_message(const char* m);
// The server in words, for the messages.
std::string server_words(PGconn* c);

}  // namespace klv::db::internal
