#pragma once
// What the benchmarks on the database server share: the throwaway server scripts/bench
// starts (its socket folder in KLV_TEST_PG), a database of the benchmark's own on it, and
// the raw libpq connection the "same work" runs on, set up as the data layer sets its own.
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "klvdata/company.hpp"

namespace klv_bench {

// The server's socket folder; stops the program, naming `bench`, when none is given.
inline std::string pg_socket_folder(const char* bench) {
  const char* s = std::getenv("KLV_TEST_PG");
  if (!s || !*s) {
    std::fprintf(stderr, "%s: KLV_TEST_PG names no server socket folder (run it through scripts/bench)\n", bench);
    std::exit(1);
  }
  return s;
}

// A database of this process on the server: `prefix` followed by the process id.
inline klvdata::ServerDatabase pg_server(const char* bench, const std::string& prefix) {
  klvdata::ServerDatabase s;
  s.host = pg_socket_folder(bench);
  s.user = "postgres";
  s.database = prefix + std::to_string(::getpid());
  return s;
}

// Stops the program with what failed and the connection's error.
[[noreturn]] inline void pg_fail(PGconn* c, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), PQerrorMessage(c));
  std::abort();
}

// A raw connection to the database `s`, its notices dropped as the data layer's are.
inline PGconn* pg_connect(const klvdata::ServerDatabase& s) {
  const char* keys[] = {"host", "dbname", "user", nullptr};
  const char* values[] = {s.host.c_str(), s.database.c_str(), s.user.c_str(), nullptr};
  PGconn* made = PQconnectdbParams(keys, values, 0);
  if (PQstatus(made) != CONNECTION_OK) pg_fail(made, "connect");
  PQsetNoticeProcessor(made, [](void*, const char*) {}, nullptr);
  return made;
}

// Runs `sql` on `c`; stops the program when it fails.
inline void pg_exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const ExecStatusType st = PQresultStatus(r);
  PQclear(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) pg_fail(c, sql);
}

}  // namespace klv_bench
