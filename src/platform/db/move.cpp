// A company database copied whole into a new database of either engine (move.hpp).
#include "platform/db/move.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <limits>
#include <set>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/file.hpp"
#include "platform/db/pg_copy.hpp"
#include "platform/db/statement_time.hpp"

namespace klv::db {

namespace {

// Rows gathered for one COPY before they are sent.
constexpr std::size_t kCopyBytes = 8u << 20;
// Rows read a statement.
constexpr std::int64_t kPageRows = 20000;

// Runs one SHA-256 over a table's values in the order they are handed in, so two tables agree only
// when rows, columns and types come in the same order. It owns the OpenSSL context, which is why
// it cannot be copied: two owners would free it twice.
class Digest {
public:
  Digest() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) throw DbError(DriverError, 0, "no SHA-256 digest");
  }
  ~Digest() { EVP_MD_CTX_free(ctx_); }
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  // One column's value, tagged by its type so that no two values run together.
  void value(Statement& st, int c) {
    // One tag byte and eight bytes of number, lowest byte first whatever the machine's own order:
    // the integer 258 becomes 'I', 2, 1 and six zeros.
    unsigned char buf[9];
    switch (st.column_type(c)) {
      case ColumnType::Null: put("N", 1); return;
      case ColumnType::Integer: {
        buf[0] = 'I';
        auto u = static_cast<std::uint64_t>(st.column_int(c));
        for (int k = 1; k < 9; ++k, u >>= 8) buf[k] = static_cast<unsigned char>(u & 0xff);
        put(buf, 9);
        return;
      }
      case ColumnType::Real: {
        buf[0] = 'R';
        double d = st.column_real(c);
        std::uint64_t u;
        // The bits are hashed rather than a printed form, so no rounding hides a difference; 0.0
        // and -0.0 count as different.
        std::memcpy(&u, &d, sizeof u);
        for (int k = 1; k < 9; ++k, u >>= 8) buf[k] = static_cast<unsigned char>(u & 0xff);
        put(buf, 9);
        return;
      }
      default: {
        std::string_view t = st.column_text(c);
        buf[0] = 'T';
        // The length goes in ahead of the text, so the neighbours "ab", "c" (2 ab, 1 c) and "a",
        // "bc" (1 a, 2 bc) give different input although their letters run the same.
        auto u = static_cast<std::uint64_t>(t.size());
        for (int k = 1; k < 9; ++k, u >>= 8) buf[k] = static_cast<unsigned char>(u & 0xff);
        put(buf, 9);
        put(t.data(), t.size());
      }
    }
  }
  std::string hex() {
    // Finishing closes the context to further input, so this is called once, after the last value.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx_, md, &n) != 1) throw DbError(DriverError, 0, "no SHA-256 digest");
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned int i = 0; i < n; ++i) {
      s += digits[md[i] >> 4];
      s += digits[md[i] & 15];
    }
    return s;
  }

private:
  void put(const void* p, std::size_t n) {
    // An empty text adds nothing here; its tag and zero length have already gone in and keep it
    // apart from a null.
    if (n && EVP_DigestUpdate(ctx_, p, n) != 1) throw DbError(DriverError, 0, "no SHA-256 digest");
  }
  EVP_MD_CTX* ctx_;
};

// The tables of the files defined in the process, in name order.
std::vector<std::string> file_tables() {
  // The set drops the repeats of files that share a table, so that no table is copied or digested
  // twice.
  std::set<std::string> names;
  for (File* f : all_files()) names.insert(f->table());
  return {names.begin(), names.end()};
}

// The tables of the database (as the engine names them), outside the engine's own.
std::vector<std::string> database_tables(Connection& conn, bool server) {
  // The underscore is escaped because LIKE takes a bare one for any character, and a table named
  // like "sqlitex1" would then drop out of the check. On the server, partitioned tables count as
  // well as ordinary ones.
  Statement& st = conn.prepare(
      server ? "SELECT relname FROM pg_class WHERE relkind IN ('r', 'p') AND relnamespace = "
               "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"
             : "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  std::vector<std::string> out;
  while (st.step()) out.emplace_back(st.column_text(0));
  st.reset();
  return out;
}

// Refuses a source with a table that no defined file names (the data layer's own tables,
// "_klv_...", are made by each engine for itself).
void check_every_table_known(Connection& conn, bool server, const std::vector<std::string>& tables) {
  std::set<std::string> known;
  // Names go through the dialect first, because the list they are compared with holds them as the
  // engine spells them.
  for (const std::string& t : tables) known.insert(conn.dialect().identifier(t));
  for (const std::string& t : database_tables(conn, server)) {
    if (t.rfind("_klv_", 0) == 0 || known.count(t)) continue;
    throw DbError(InvalidFile, 0,
                  "the database holds a table no file of this program defines (" + t + "): its rows would be left behind");
  }
}

// The highest position the table ever gave (its counter), or 0.
std::int64_t position_counter(Connection& conn, bool server, const std::string& table) {
  try {
    Statement& st = conn.prepare(server ? "SELECT COALESCE(pg_sequence_last_value(CAST(pg_get_serial_sequence(?1, "
                                          "'_pos') AS regclass)), 0)"
                                        : "SELECT seq FROM sqlite_sequence WHERE name = ?1");
    // The server function parses its first argument as an identifier, so the name needs its quotes
    // to keep its case; sqlite_sequence holds the plain name as data. A sequence that has given no
    // value yet answers null, which the COALESCE turns into 0.
    st.bind_text(1, server ? conn.dialect().quote(table) : table);
    std::int64_t n = st.step() ? st.column_int(0) : 0;
    st.reset();
    return n;
  } catch (const DbError&) {
    if (server) throw;
    return 0;  // no table has numbered a row yet: the engine has no counters
  }
}

// Sets the table's counter so that the next new row gets a position above n. With n of 0 there is
// nothing to carry over, and the fresh counter stays as it is.
void set_position_counter(Connection& conn, bool server, const std::string& table, std::int64_t n) {
  if (n <= 0) return;
  if (server) {
    // Rows that bring their own positions do not move a server sequence, so it has to be set by
    // hand: after setval to 57 the next value is 58.
    Statement& st = conn.prepare("SELECT setval(CAST(pg_get_serial_sequence(?1, '_pos') AS regclass), ?2)");
    st.bind_text(1, conn.dialect().quote(table));
    st.bind_int(2, n);
    st.step();
    st.reset();
    return;
  }
  // Inserting rows with explicit positions has already moved SQLite's counter to the highest of
  // them, so this only ever raises it. A table that got no rows may have no counter row at all;
  // the insert below covers that case, and adds nothing when a row exists.
  Statement& up = conn.prepare("UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2");
  up.bind_text(1, table);
  up.bind_int(2, n);
  up.step();
  up.reset();
  Statement& add = conn.prepare(
      "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE "
      "name = ?1)");
  add.bind_text(1, table);
  add.bind_int(2, n);
  add.step();
  add.reset();
}

std::string column_list(const Dialect& d, const std::vector<std::string>& columns) {
  std::string s;
  for (std::size_t i = 0; i < columns.size(); ++i) s += (i ? ", " : "") + d.quote(columns[i]);
  return s;
}

// Reads the table's rows in position order into the digest; `each` is called per row. Read
// in pages by position: the server hands a statement's whole result over at once.
template <class Each>
TableCopy read_table(Connection& conn, const std::string& table, const std::vector<std::string>& columns, Each each) {
  const Dialect& d = conn.dialect();
  const auto pos_at = std::find(columns.begin(), columns.end(), "_pos");
  if (pos_at == columns.end()) throw DbError(InvalidFile, 0, table + " has no position column");
  // The position's place in the select list, counted from 0 as the column calls count.
  const int pos = static_cast<int>(pos_at - columns.begin());
  Statement& st = conn.prepare("SELECT " + column_list(d, columns) + " FROM " + d.quote(table) + " WHERE " +
                               d.quote("_pos") + " > ?1 ORDER BY " + d.quote("_pos") + " LIMIT ?2");
  Digest digest;
  TableCopy out{table, 0, {}};
  const int n = static_cast<int>(columns.size());
  // Starting from the lowest integer instead of 0 lets rows with zero or negative positions be
  // read too.
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  for (;;) {
    st.reset();
    st.bind_int(1, after);
    st.bind_int(2, kPageRows);
    std::int64_t got = 0;
    while (st.step()) {
      for (int c = 0; c < n; ++c) digest.value(st, c);
      // The last row's position becomes the lower bound of the next page, so no row is read twice
      // or skipped between pages, even where positions have gaps.
      after = st.column_int(pos);
      each(st, n);
      ++got;
    }
    st.reset();
    out.rows += got;
    // A page that is not full is the last. 45000 rows take pages of 20000, 20000 and 5000; exactly
    // 40000 take a third, empty page to find the end.
    if (got < kPageRows) break;
  }
  out.digest = digest.hex();
  return out;
}

std::unique_ptr<Connection> connect_to(const std::string& path) {
  OpenOptions o;
  o.create = false;
  o.statement_timeout_ms = kLongStatementSeconds * 1000;  // whole tables are read and indexed
  return make_backend_for(path)->connect(path, o);
}

// Opens a read snapshot of the whole database on the connection.
void begin_snapshot(Connection& conn, bool server) {
  // Under the server's default isolation each page would see its own moment, and a row changed
  // between two pages could mix states; repeatable read holds one for all tables. SQLite's plain
  // BEGIN fixes its view at the first read.
  conn.exec(server ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN");
}

}  // namespace

// Digests each table that exists in the database, all within one snapshot. A table without columns
// is one the database lacks and gets no entry, so results are matched by table name and not by
// place.
std::vector<TableCopy> digest_company_database(const std::string& path) {
  const bool server = is_server_path(path);
  auto conn = connect_to(path);
  begin_snapshot(*conn, server);
  std::vector<TableCopy> out;
  try {
    for (const std::string& table : file_tables()) {
      std::vector<std::string> columns = conn->table_columns(table);
      if (columns.empty()) continue;
      out.push_back(read_table(*conn, table, columns, [](Statement&, int) {}));
    }
  } catch (...) {
    conn->rollback();
    throw;
  }
  conn->rollback();
  return out;
}

// Makes the target's tables, copies table by table inside one target transaction, commits, then
// digests the target afresh and compares it with what was read from the source. Failures are
// thrown. One from the closing comparison comes after the commit, so it does not undo the rows.
std::vector<TableCopy> copy_company_database(const std::string& source, const std::string& target,
                                             const std::function<void(const TableCopy&)>& progress) {
  if (Database::is_open()) throw DbError(DriverError, 0, "a database is open: the copy opens both its own way");
  const bool from_server = is_server_path(source), to_server = is_server_path(target);
  const std::vector<std::string> tables = file_tables();

  // The target's tables, made by the data layer as for any new company.
  {
    OpenOptions o;
    o.create = true;
    if (int rc = Database::open(target, o); rc != 0) throw DbError(rc, 0, "the target database cannot be made: " + error());
    Database::close();
  }

  auto src = connect_to(source);
  auto dst = connect_to(target);
  check_every_table_known(*src, from_server, tables);

  std::vector<TableCopy> copied;
  begin_snapshot(*src, from_server);
  // A single transaction covers all the tables: if the last one fails, the rows of the earlier
  // ones go too.
  dst->begin(60000);
  try {
    for (const std::string& table : tables) {
      // The target's column order is used for reading the source as well. The digest depends on
      // that order, and the closing check reads the target by this same list.
      const std::vector<std::string> columns = dst->table_columns(table);
      const std::vector<std::string> have = src->table_columns(table);
      if (columns.empty()) throw DbError(InvalidFile, 0, "the target has no table " + table);
      if (have.empty()) continue;  // a file the source never made a table for: no rows
      for (const std::string& c : columns)
        if (std::find(have.begin(), have.end(), c) == have.end())
          throw DbError(InvalidFile, 0, table + ": the source lacks the column " + c);
      // Rows already there could clash with the copied positions and would make the closing count
      // and digest differ.
      std::int64_t empty_check = 0;
      {
        Statement& st = dst->prepare("SELECT count(*) FROM " + dst->dialect().quote(table));
        empty_check = st.step() ? st.column_int(0) : 0;
        st.reset();
      }
      if (empty_check != 0) throw DbError(InvalidFile, 0, "the target's table " + table + " is not empty");
      const auto pos_at = std::find(columns.begin(), columns.end(), "_pos");
      if (pos_at == columns.end()) throw DbError(InvalidFile, 0, table + " has no position column");
      const int pos = static_cast<int>(pos_at - columns.begin());

      std::int64_t highest = 0;
      TableCopy done;
      if (to_server) {
        internal::CopyIn copy(*dst, table, columns);
        done = read_table(*src, table, columns, [&](Statement& st, int n) {
          for (int c = 0; c < n; ++c) {
            // Each value is passed on by its own type because the digest hashes the type's tag: an
            // integer 5 that arrived as the text "5" would fail the comparison.
            switch (st.column_type(c)) {
              case ColumnType::Null: copy.null(); break;
              case ColumnType::Integer: copy.integer(st.column_int(c)); break;
              case ColumnType::Real: copy.real(st.column_real(c)); break;
              default: copy.text(st.column_text(c));
            }
          }
          highest = std::max(highest, st.column_int(pos));
          copy.end_row();
          // Tested only after a finished row, so a batch holds whole rows, and memory stays near 8
          // MiB plus one row however large the table is.
          if (copy.pending_bytes() >= kCopyBytes) copy.send();
        });
        // Sends the rows gathered since the last full batch.
        copy.send();
      } else {
        std::string marks;
        // Numbered marks, "?1, ?2, ?3" for three columns; they count from 1 while the columns read
        // count from 0, hence c + 1 in the binds.
        for (std::size_t i = 1; i <= columns.size(); ++i) marks += (i > 1 ? ", ?" : "?") + std::to_string(i);
        Statement& ins = dst->prepare("INSERT INTO " + dst->dialect().quote(table) + " (" +
                                      column_list(dst->dialect(), columns) + ") VALUES (" + marks + ")");
        done = read_table(*src, table, columns, [&](Statement& st, int n) {
          ins.reset();
          for (int c = 0; c < n; ++c) {
            switch (st.column_type(c)) {
              case ColumnType::Null: ins.bind_null(c + 1); break;
              case ColumnType::Integer: ins.bind_int(c + 1, st.column_int(c)); break;
              case ColumnType::Real: ins.bind_real(c + 1, st.column_real(c)); break;
              default: ins.bind_text(c + 1, st.column_text(c));
            }
          }
          highest = std::max(highest, st.column_int(pos));
          ins.step();
          ins.reset();
        });
      }
      // The source's counter can stand above its highest row: with positions given up to 57 and
      // rows left up to 40, the target goes on at 58 and does not give a deleted row's position
      // again.
      set_position_counter(*dst, to_server, table, std::max(highest, position_counter(*src, from_server, table)));
      copied.push_back(done);
      // Called before the commit, so a table reported here can still be rolled back by a later
      // failure.
      if (progress) progress(done);
    }
    dst->commit();
  } catch (...) {
    // A failing rollback is swallowed so that the error that stopped the copy is the one thrown
    // on.
    try {
      dst->rollback();
    } catch (const DbError&) {
    }
    try {
      src->rollback();
    } catch (const DbError&) {
    }
    throw;
  }
  src->rollback();  // the snapshot only read
  src.reset();
  dst.reset();

  // Read back from the target as another station would see it.
  std::vector<TableCopy> written = digest_company_database(target);
  // Goes by the tables copied, so those the source never had, which exist empty in the target, are
  // not compared.
  for (const TableCopy& c : copied) {
    auto it = std::find_if(written.begin(), written.end(), [&](const TableCopy& w) { return w.table == c.table; });
    if (it == written.end() || it->rows != c.rows || it->digest != c.digest)
      throw DbError(DriverError, 0,
                    "the copy of " + c.table + " differs from its source (" + std::to_string(c.rows) + " rows read, " +
                        std::to_string(it == written.end() ? 0 : it->rows) + " found)");
  }
  return copied;
}

}  // namespace klv::db
