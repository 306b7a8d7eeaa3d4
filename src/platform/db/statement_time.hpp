#pragma once
// The time limit of a statement on the database server. Every statement of a connection
// to a server is given up after OpenOptions::statement_timeout_ms (a server that stopped
// answering in the middle of it: the statement fails with 90, "The database server ...
// did not answer within N seconds: ..."). An operation whose single statements may run
// long (a copy of a whole table, a rebuild of its indexes) raises the limit of the
// calling thread's connection while it runs:
//
//   klv::db::LongStatements longer(0);  // no limit until `longer` goes
//
// A database file has no such limit; the guard does nothing there.
namespace klv::db {

// The limit of a long operation's statements: an hour.
inline constexpr int kLongStatementSeconds = 3600;

class LongStatements {
public:
  // `seconds`: the limit while the guard lives (0: none).
  explicit LongStatements(int seconds);
  ~LongStatements();
  LongStatements(const LongStatements&) = delete;
  LongStatements& operator=(const LongStatements&) = delete;

private:
  int before_ms_ = -1;  // the limit it replaced (-1: nothing was changed)
  unsigned long long conn_gen_ = 0;  // the connection it changed
};

}  // namespace klv::db
