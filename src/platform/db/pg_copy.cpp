// Bulk loading into the database server with COPY ... FROM STDIN (text format), and the
// database-level operations of a company's move (pg_copy.hpp).
#include "platform/db/pg_copy.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/move.hpp"
#include "platform/db/pg_connect.hpp"

namespace klv::db::internal {

namespace {

// Classes are matched by prefix: "28P01", a failed login, is caught by its first two characters as
// AccessDenied. A state without a case here ends as DriverError.
int code_of_state(std::string_view s) {
  if (s == "23505") return DuplicateKey;
  if (s == "55P03" || s == "40P01" || s == "40001" || s == "57014" || s == "55006") return FileLocked;
  if (s == "42501" || s.substr(0, 2) == "28") return AccessDenied;
  if (s == "3D000") return FileNotFound;
  return DriverError;
}

// A null message gives an empty string, so libpq fields that are absent can be passed in directly.
std::string trimmed(const char* m) {
  std::string r = m ? m : "";
  while (!r.empty() && (r.back() == '\n' || r.back() == ' ')) r.pop_back();
  return r;
}

// Takes over `r` and clears it. The reason comes from the result, then from the connection, then
// from a fixed sentence, so the message is never empty.
[[noreturn]] void fail(PGconn* c, PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string msg = trimmed(r ? PQresultErrorMessage(r) : nullptr);
  if (msg.empty()) msg = trimmed(PQerrorMessage(c));
  if (msg.empty()) msg = "the server connection failed";
  const int code = state ? code_of_state(state) : DriverError;
  // A SQLSTATE may hold letters ("55P03"), so its five characters are read as one base 36 number:
  // "23505" becomes 3505685. The largest, "ZZZZZ", still fits an int.
  const int driver = state ? static_cast<int>(std::strtol(state, nullptr, 36)) : 0;
  // `state` points into the result, so both codes are worked out before it is cleared.
  if (r) PQclear(r);
  throw DbError(code, driver, msg);
}

// Why the server refused the rows sent for `table`, in a sentence of the station's: the
// connection lost with them, or the server's reason with the row it refused (its key, or
// its place among the rows sent and the column).
[[noreturn]] void fail_rows(PGconn* c, PGresult* r, const std::string& table) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const std::string server = "The database server " + server_words(c);
  // "57P" covers a server shutting down but not "57014", a cancelled statement, which goes on to
  // code_of_state(). Past this test neither `state` nor `r` is null.
  if (PQstatus(c) == CONNECTION_BAD || !state || std::strncmp(state, "57P", 3) == 0 || std::strncmp(state, "08", 2) == 0) {
    if (r) PQclear(r);
    throw DbError(DriverError, lost_connection_code, "The connection to the database server " + server_words(c) + " was lost.");
  }
  std::string reason = trimmed(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
  const std::string detail = trimmed(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL));
  const std::string context = trimmed(PQresultErrorField(r, PG_DIAG_CONTEXT));
  if (reason.empty()) reason = "no reason given";
  std::string which;
  // "Key (a, b)=(1, 2) already exists.": the row's key.
  if (const auto k = detail.find("Key ("); k != std::string::npos) {
    // For "Key (a, b)=(1, 2) already exists." k is 0, eq 9 and end 16, which gives "the row whose
    // a, b is 1, 2". When ")=(" is missing, end stays npos and the row's place is tried instead.
    const auto eq = detail.find(")=(", k);
    const auto end = eq == std::string::npos ? eq : detail.find(')', eq + 3);
    if (end != std::string::npos)
      which = "the row whose " + detail.substr(k + 5, eq - k - 5) + " is " + detail.substr(eq + 3, end - eq - 3);
  }
  // "COPY apdetb, line 3, column description: ...": the row's place and the column.
  if (which.empty())
    if (const auto l = context.find(", line "); l != std::string::npos) {
      std::size_t at = l + 7, n = 0;
      while (at + n < context.size() && std::isdigit(static_cast<unsigned char>(context[at + n]))) ++n;
      which = "row " + context.substr(at, n) + " of those sent";
      if (const auto col = context.find(", column ", at); col != std::string::npos) {
        const auto stop = context.find(':', col);
        which += ", its " + context.substr(col + 9, stop == std::string::npos ? stop : stop - col - 9);
      }
    }
  const int code = code_of_state(state);
  const int driver = static_cast<int>(std::strtol(state, nullptr, 36));
  PQclear(r);
  throw DbError(code, driver,
                server + " refused the rows sent for the " + table + " file (" + (which.empty() ? "" : which + ": ") +
                    reason + "); none of them was written.");
}

// Runs a command without parameters; throws DbError.
void command(PGconn* c, const char* sql) {
  // `sql` may hold several statements: PQexec stops at the first that fails and returns the last
  // result. A null result counts as a failure too.
  PGresult* r = PQexec(c, sql);
  const auto s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) fail(c, r);
  PQclear(r);
}

// A transaction already failed counts as well: the server then refuses the SAVEPOINT, and send()
// throws before any row leaves.
bool in_transaction(PGconn* c) {
  const auto s = PQtransactionStatus(c);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// A connection to the server's maintenance database with the URI's other settings.
class Maintenance {
public:
  // Only parses; connect() does the network work. The URI's database name is set aside in
  // database_ and "postgres" takes its place, since the server does not rename the database a
  // session is connected to.
  explicit Maintenance(const std::string& uri) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(uri.c_str(), &err);
    if (!opts) {
      std::string msg = trimmed(err);
      if (err) PQfreemem(err);
      throw DbError(InvalidFile, 0, "not a server connection: " + msg);
    }
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
      // The parser lists every keyword it knows, with a null value where the URI gives none.
      // Skipping these leaves room for the default waits below.
      if (!o->val || !*o->val) continue;
      if (std::strcmp(o->keyword, "password") == 0) {
        PQconninfoFree(opts);
        throw DbError(AccessDenied, 0, "a password does not belong in the connection");
      }
      if (std::strcmp(o->keyword, "dbname") == 0) {
        database_ = o->val;
        continue;
      }
      keys_.emplace_back(o->keyword);
      values_.emplace_back(o->val);
    }
    PQconninfoFree(opts);
    keys_.emplace_back("dbname");
    values_.emplace_back("postgres");
    // Its waits end as the data layer's connections' do.
    for (const auto& [key, value] : internal::server_wait_defaults())
      if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) {
        keys_.push_back(key);
        values_.push_back(value);
      }
  }
  ~Maintenance() {
    if (c_) PQfinish(c_);
  }
  Maintenance(const Maintenance&) = delete;
  Maintenance& operator=(const Maintenance&) = delete;

  const std::string& database() const { return database_; }

  // The handle stays this object's: the destructor finishes it, also after a failed connection,
  // whose refusal is read from it first. The pointer arrays borrow from keys_ and values_ and end
  // in a null, as libpq expects.
  PGconn* connect() {
    std::vector<const char*> k, v;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      k.push_back(keys_[i].c_str());
      v.push_back(values_[i].c_str());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    c_ = internal::connect_quietly(k.data(), v.data());
    if (PQstatus(c_) != CONNECTION_OK) {
      const internal::ServerRefusal why = internal::server_refusal(c_, "postgres");
      throw DbError(why.code, 0, why.text);
    }
    return c_;
  }

private:
  std::vector<std::string> keys_, values_;
  std::string database_;
  PGconn* c_ = nullptr;
};

// A database's name as an identifier in a statement (names cannot be parameters).
std::string quoted(std::string_view name) {
  std::string r = "\"";
  for (char ch : name) {
    // A quote inside the name is doubled, so that it cannot end the identifier: a"b becomes
    // "a""b".
    if (ch == '"') r += '"';
    r += ch;
  }
  return r + "\"";
}

}  // namespace

// ---------------------------------------------------------------- COPY

CopyIn::CopyIn(Connection& conn, const std::string& table, const std::vector<std::string>& columns)
    : conn_(pg_handle(conn)), table_(table) {
  if (!conn_) throw DbError(DriverError, 0, "bulk loading with COPY needs the database server");
  const Dialect& d = conn.dialect();
  sql_ = "COPY " + d.quote(table) + " (";
  // This order is the order in which each row's values must be appended, one call per column and
  // then end_row(). Nothing here counts them; a row of the wrong length is refused by the server
  // in send().
  for (std::size_t i = 0; i < columns.size(); ++i) sql_ += (i ? ", " : "") + d.quote(columns[i]);
  sql_ += ") FROM STDIN";
}

// Puts a tab before each value but a row's first: 7, null and "a" become 7, tab, \N, tab, a.
void CopyIn::separate() {
  if (row_open_) data_ += '\t';
  row_open_ = true;
}

void CopyIn::null() {
  separate();
  // text() doubles its backslashes, so a string that reads \N stays distinct from this null.
  data_ += "\\N";
}

void CopyIn::integer(std::int64_t v) {
  separate();
  // The longest value, the smallest 64-bit integer, takes 20 characters. to_chars writes no
  // terminator, hence the append up to `end`.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  data_.append(buf, end);
}

void CopyIn::real(double v) {
  separate();
  if (std::isnan(v)) {
    data_ += "NaN";
  } else if (std::isinf(v)) {
    data_ += v < 0 ? "-Infinity" : "Infinity";
  } else {
    // The shortest text that reads back as the same double.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    data_.append(buf, end);
  }
}

void CopyIn::text(std::string_view s) {
  separate();
  // Working byte by byte is sound for UTF-8, as the bytes of a multi-byte character are all above
  // the ASCII range. An empty string adds an empty field, which is not a null.
  for (char ch : s) {
    switch (ch) {
      case '\\': data_ += "\\\\"; break;
      case '\t': data_ += "\\t"; break;
      case '\n': data_ += "\\n"; break;
      case '\r': data_ += "\\r"; break;
      case '\0': data_ += "\\000"; break;  // refused by the server as text: the COPY fails
      default: data_ += ch;
    }
  }
}

// send() goes by rows_, so values count for it only once their row is ended here.
void CopyIn::end_row() {
  data_ += '\n';
  row_open_ = false;
  ++rows_;
}

void CopyIn::discard() {
  data_.clear();
  rows_ = 0;
  // A row left half built is dropped too, and the next value starts without a tab.
  row_open_ = false;
}

void CopyIn::send() {
  if (rows_ == 0) return;
  const bool saved = in_transaction(conn_);
  // An error would otherwise leave the whole transaction refusing commands until it is rolled
  // back. Outside a transaction the COPY is one by itself.
  if (saved) command(conn_, "SAVEPOINT klv_copy");
  PGresult* r = PQexec(conn_, sql_.c_str());
  if (!r || PQresultStatus(r) != PGRES_COPY_IN) {
    if (saved) {
      try {
        // Undone before the error is thrown, so the caller can go on in its transaction. A failure
        // here is swallowed in favour of the first reason, which `r` still carries.
        command(conn_, "ROLLBACK TO SAVEPOINT klv_copy; RELEASE SAVEPOINT klv_copy");
      } catch (const DbError&) {
      }
    }
    discard();
    fail_rows(conn_, r, table_);
  }
  PQclear(r);
  bool sent = PQputCopyData(conn_, data_.data(), static_cast<int>(data_.size())) == 1;
  // The COPY is ended even when the data did not go out; the text then makes the server fail it
  // instead of keeping part of the rows.
  sent = PQputCopyEnd(conn_, sent ? nullptr : "the rows could not be sent") == 1 && sent;
  PGresult* failed = nullptr;
  // The connection takes no new command until the results are read to the null. The first failure
  // is kept for fail_rows(), which clears it; the others are cleared here.
  for (PGresult* res; (res = PQgetResult(conn_)) != nullptr;) {
    if (PQresultStatus(res) != PGRES_COMMAND_OK && !failed) {
      failed = res;
      continue;
    }
    PQclear(res);
  }
  // The rows are forgotten whether or not they were written, so a caller that wants to try again
  // must gather them anew.
  discard();
  if (failed || !sent) {
    if (saved) {
      try {
        command(conn_, "ROLLBACK TO SAVEPOINT klv_copy; RELEASE SAVEPOINT klv_copy");
      } catch (const DbError&) {
      }
    }
    fail_rows(conn_, failed, table_);
  }
  // Without this, each send() would leave one more savepoint open in the transaction.
  if (saved) command(conn_, "RELEASE SAVEPOINT klv_copy");
}

}  // namespace klv::db::internal

// ---------------------------------------------------------------- databases

namespace klv::db {

using namespace internal;

// Sessions still connected to the database make the server refuse with 55006, which reaches the
// caller as FileLocked. `m` owns the connection and closes it on return or throw.
void rename_server_database(const std::string& uri, const std::string& name) {
  Maintenance m(uri);
  PGconn* c = m.connect();
  command(c, ("ALTER DATABASE " + quoted(m.database()) + " RENAME TO " + quoted(name)).c_str());
}

}  // namespace klv::db
