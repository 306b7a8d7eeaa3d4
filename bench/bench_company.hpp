#pragma once
// What the company benchmarks share: a temporary folder made once per program, the raw
// SQLite connection the "same work" runs on (set up as the data layer sets its own), and
// the few helpers that run SQL on it and stop the program on an error.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace klv_bench {

// A new folder /tmp/<prefix>XXXXXX, made on the first call; the same folder afterwards.
inline const std::string& temp_dir(const char* prefix) {
  static const std::string dir = [prefix] {
    std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
    const char* made = ::mkdtemp(tmpl.data());
    if (!made) {
      std::perror("mkdtemp");
      std::abort();
    }
    return std::string(made);
  }();
  return dir;
}

// A raw connection to the database file: synchronous NORMAL (with `wal`, the journal in WAL
// mode too), a busy time-out of 10 s, `flags` added to READWRITE | NOMUTEX.
inline sqlite3* open_raw(const std::string& path, bool wal = false, int flags = 0) {
  sqlite3* d = nullptr;
  sqlite3_open_v2(path.c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | flags, nullptr);
  sqlite3_exec(d, wal ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=NORMAL", nullptr,
               nullptr, nullptr);
  sqlite3_busy_timeout(d, 10000);
  return d;
}

// Stops the program with the statement and the connection's error.
[[noreturn]] inline void fail(sqlite3* db, const char* sql) {
  std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
  std::abort();
}

inline void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

// Splits a line of an import file on commas into `out`, a quoted field's quotes dropped
// (the raw sides' reading of the files the imports read).
inline void split(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  std::string f;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) out.push_back(std::move(f)), f.clear();
    else if (c != '\r') f.push_back(c);
  }
  out.push_back(std::move(f));
}

// A data layer call's result that must be 0.
inline void must(int rc) {
  if (rc != 0) {
    std::fprintf(stderr, "must %d\n", rc);
    std::abort();
  }
}

// A prepared statement with bound values, run again and again.
struct Stmt {
  sqlite3* db;
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* on, const char* sql) : db(on) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) fail(db, sql);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s); }
  Stmt& i(int n, std::int64_t v) {
    sqlite3_bind_int64(s, n, v);
    return *this;
  }
  Stmt& t(int n, const std::string& v) {
    sqlite3_bind_text(s, n, v.c_str(), -1, SQLITE_TRANSIENT);
    return *this;
  }
  bool row() { return sqlite3_step(s) == SQLITE_ROW; }
  void run() {
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(db, sqlite3_sql(s));
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

}  // namespace klv_bench
