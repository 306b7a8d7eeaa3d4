// The data layer on the database server against raw libpq doing the same work on the same
// table over a connection of its own: keyed get, scan in key order, add and put (1,000 rows
// a transaction). Prints "ratio pg_get", "pg_scan", "pg_add", "pg_put". Needs a server:
// KLV_TEST_PG names the folder of its socket (scripts/bench starts one with
// scripts/pg-server).
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/db/database.hpp"
#include "platform/db/file.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "ratio.hpp"

namespace {

using namespace klv::rt;
namespace db = klv::db;

// Fills one vendor table through the data layer, then times each operation on both sides over the
// same table: the layer works through the shared record buffer PV and the file object PVEND, the
// raw side through its own connection, prepared statements and a local record. The table is made
// lazily by whichever benchmark runs first, since raw also goes through open_company. Both add
// benchmarks draw ids from one counter, while get and put stay within the first kRows ids. The
// table outlives each benchmark, so what one leaves behind is seen by the next, until main drops
// the database.
struct PVEND_Record {
  ULong VendorID{};
  Text<50> VendorName{};
  Text<50> Address{};
  Text<30> City{};
  Text<2> State{};
  Decimal<15, 2> Balance{};
  Long DateAdded{};
  Byte Active{};
};

struct PVEND_File : db::FileOf<PVEND_Record> {
  using FileOf::FileOf;
  db::Key KeyVendorID{this, "KeyVendorID", {"+VendorID"}, db::Unique | db::Primary};
};

// The file object reads and writes whichever PV belongs to the calling thread, so a key set in PV
// on one thread is not seen by a get on another.
thread_local PVEND_Record PV;

db::FieldList pvend_fields() {
  using R = PVEND_Record;
  return {db::field("VendorID", &R::VendorID), db::field("VendorName", &R::VendorName),
          db::field("Address", &R::Address),   db::field("City", &R::City),
          db::field("State", &R::State),       db::field("Balance", &R::Balance),
          db::field("DateAdded", &R::DateAdded, db::As::Date), db::field("Active", &R::Active)};
}

PVEND_File PVEND{"PVEND", "PV", []() -> PVEND_Record& { return PV; }, pvend_fields};

const int kRows = klv::bench::sized(20000);
// This order is shared: the INSERT's $1 to $8 follow it, and read_row expects it after the two
// leading columns _pos and _ver. A column moved here must move in both.
const char* kCols = "\"VendorID\", \"VendorName\", \"Address\", \"City\", \"State\", \"Balance\", \"DateAdded\", \"Active\"";

// Builds the address of a database named after the process id, so that runs at the same time do
// not share one. An unset or empty KLV_TEST_PG ends the program before any database is opened.
// main cuts the name out of this text again, so its form must stay in step with the code there.
std::string company_path() {
  const char* s = std::getenv("KLV_TEST_PG");
  if (!s || !*s) {
    std::fprintf(stderr, "bench_pg needs a database server: run it through scripts/pg-server run -- ...\n");
    std::exit(2);
  }
  return "postgresql:///klvbench_" + std::to_string(::getpid()) + "?host=" + s + "&user=postgres";
}

// Derives every field from i alone, so both sides write equal rows for equal ids. Names are
// scattered against key order: with 20,000 rows, id 3 gives 23757 % 20000, "Vendor 3757". Balance
// is set in units of its last decimal, so id 1 gets 137 units, or 1.37.
void fill(PVEND_Record& r, int i) {
  r.VendorID = static_cast<ULong>(i);
  r.VendorName = "Vendor " + std::to_string((i * 7919) % kRows);
  r.Address = "1200 Industrial Parkway";
  r.City = "Springfield";
  r.State = "IL";
  r.Balance.set_units(i * 137);
  r.DateAdded = 80000 + i % 1000;
  r.Active = 1;
}

// Runs its work once per process. The rows go in as one transaction, committed before the raw
// connection is made, because that connection can see only committed rows.
void open_company() {
  static bool done = false;
  if (done) return;
  done = true;
  if (db::Database::open(company_path()) != 0) {
    std::fprintf(stderr, "%s\n", db::error().c_str());
    std::abort();
  }
  db::logout(5, PVEND);
  for (int i = 1; i <= kRows; ++i) {
    fill(PV, i);
    if (PVEND.add() != 0) std::abort();
  }
  db::commit();
  db::Database::analyze();
}

// Connects on first use, after open_company has made the table and set the database path. The
// connection stays open to the end of the process.
PGconn* raw() {
  static PGconn* c = [] {
    open_company();
    PGconn* r = PQconnectdb(db::Database::path().c_str());
    if (PQstatus(r) != CONNECTION_OK) std::abort();
    return r;
  }();
  return c;
}

// Accepts both success states, since a SELECT or RETURNING yields rows and a plain command does
// not. The result is not cleared here, so the caller can still read it.
void must(PGresult* r) {
  auto s = PQresultStatus(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    std::abort();
  }
}

// Prepares a statement once per name, because the server refuses a second statement of the same
// name in one session. Only the name is compared: RawGet and RawPut both use "get" and must
// therefore keep the same SQL text.
void prepare(const char* name, const std::string& sql, int n, const Oid* types) {
  static std::vector<std::string> made;
  for (const auto& m : made)
    if (m == name) return;
  PGresult* r = PQprepare(raw(), name, sql.c_str(), n, types);
  must(r);
  PQclear(r);
  made.emplace_back(name);
}

// Parameters in binary, as the layer sends them.
struct Int8 {
  char b[8];
  explicit Int8(std::int64_t v) {
    auto u = static_cast<std::uint64_t>(v);
    // The binary format wants the highest byte first, so the loop fills from the end: 258 gives
    // six zero bytes, then 1 and 2. The unsigned cast lets negative values, such as the scan's
    // starting -1, shift out as two's complement.
    for (int k = 7; k >= 0; --k, u >>= 8) b[k] = static_cast<char>(u & 0xff);
  }
};

// Text fields are fixed in width: a longer value is cut to N bytes, and a shorter one is padded
// with blanks so nothing of the previous row remains.
template <std::size_t N>
void read_text(PGresult* r, int row, int c, Text<N>& t) {
  std::size_t n = std::min(static_cast<std::size_t>(PQgetlength(r, row, c)), N);
  std::memcpy(t.data(), PQgetvalue(r, row, c), n);
  std::memset(t.data() + n, ' ', N - n);
}
void read_row(PGresult* r, int row, PVEND_Record& v) {
  // Results are asked for as text (the final 0 of PQexecPrepared), hence the number parsing here
  // although the parameters go out in binary. Fields begin at column 2, after _pos and _ver.
  v.VendorID = static_cast<ULong>(std::strtoll(PQgetvalue(r, row, 2), nullptr, 10));
  read_text(r, row, 3, v.VendorName);
  read_text(r, row, 4, v.Address);
  read_text(r, row, 5, v.City);
  read_text(r, row, 6, v.State);
  v.Balance.set_units(std::strtoll(PQgetvalue(r, row, 7), nullptr, 10));
  v.DateAdded = static_cast<Long>(std::strtol(PQgetvalue(r, row, 8), nullptr, 10));
  v.Active = static_cast<Byte>(std::strtol(PQgetvalue(r, row, 9), nullptr, 10));
}

// ---- keyed get

void PgGet(benchmark::State& state) {
  open_company();
  int i = 0;
  for (auto _ : state) {
    // Steps through the keys in a scattered order: 1, 7920, 15839, 3758 with 20,000 rows. As 7919
    // shares no factor with 20,000, no key repeats until all have been read.
    PV.VendorID = static_cast<ULong>(1 + (i++ * 7919) % kRows);
    if (PVEND.get(PVEND.KeyVendorID) != 0) std::abort();
    benchmark::DoNotOptimize(PV.Balance);
  }
}
void RawGet(benchmark::State& state) {
  const Oid types[1] = {20};
  prepare("get", std::string("SELECT \"_pos\", \"_ver\", ") + kCols + " FROM \"PVEND\" WHERE \"VendorID\" = $1 LIMIT 1", 1,
          types);
  PVEND_Record v;
  int i = 0;
  for (auto _ : state) {
    Int8 id(1 + (i++ * 7919) % kRows);
    const char* values[1] = {id.b};
    const int lengths[1] = {8}, formats[1] = {1};
    PGresult* r = PQexecPrepared(raw(), "get", 1, values, lengths, formats, 0);
    must(r);
    if (PQntuples(r) != 1) std::abort();
    read_row(r, 0, v);
    PQclear(r);
    benchmark::DoNotOptimize(v.Balance);
  }
}

// ---- scan in key order

void PgScan(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    int n = 0;
    // Positions before the first key again, so every iteration scans the whole table.
    PVEND.set(PVEND.KeyVendorID);
    while (PVEND.next() == 0) ++n;
    if (n != kRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
void RawScan(benchmark::State& state) {
  const Oid types[1] = {20};
  prepare("scan",
          std::string("SELECT \"_pos\", \"_ver\", ") + kCols +
              " FROM \"PVEND\" WHERE \"VendorID\" > $1 ORDER BY \"VendorID\", \"_pos\" LIMIT 256",
          1, types);
  PVEND_Record v;
  for (auto _ : state) {
    int n = 0;
    // Ids are unsigned, so starting after -1 takes in every row.
    std::int64_t last = -1;
    for (;;) {
      Int8 after(last);
      const char* values[1] = {after.b};
      const int lengths[1] = {8}, formats[1] = {1};
      PGresult* r = PQexecPrepared(raw(), "scan", 1, values, lengths, formats, 0);
      must(r);
      const int rows = PQntuples(r);
      for (int k = 0; k < rows; ++k) read_row(r, k, v);
      n += rows;
      // The next page starts after the last key read, which works because VendorID is unique;
      // equal keys across a page border would be skipped. 20,000 rows take 78 full pages and one
      // of 32. When the count is a multiple of 256, a final empty page ends the loop.
      if (rows) last = v.VendorID;
      PQclear(r);
      if (rows < 256) break;
    }
    if (n != kRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// ---- add, 1,000 rows a transaction

int g_next_id = kRows + 1;

void PgAdd(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    if (db::logout(5, PVEND) != 0) std::abort();
    for (int k = 0; k < 1000; ++k) {
      fill(PV, g_next_id++);
      if (PVEND.add() != 0) std::abort();
    }
    if (db::commit() != 0) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
void RawAdd(benchmark::State& state) {
  const Oid types[8] = {20, 25, 25, 25, 25, 20, 20, 20};
  prepare("add", std::string("INSERT INTO \"PVEND\" (") + kCols + ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING \"_pos\"",
          8, types);
  PVEND_Record v;
  for (auto _ : state) {
    must(PQexec(raw(), "BEGIN"));
    for (int k = 0; k < 1000; ++k) {
      fill(v, g_next_id++);
      Int8 id(v.VendorID), bal(v.Balance.units()), date(v.DateAdded), active(v.Active);
      // The clipped strings need names of their own: the values array only points into them, and
      // they must live until the statement has run.
      std::string name = v.VendorName.clipped(), addr = v.Address.clipped(), city = v.City.clipped(),
                  st = v.State.clipped();
      const char* values[8] = {id.b, name.data(), addr.data(), city.data(), st.data(), bal.b, date.b, active.b};
      const int lengths[8] = {8, static_cast<int>(name.size()), static_cast<int>(addr.size()), static_cast<int>(city.size()),
                              static_cast<int>(st.size()), 8, 8, 8};
      const int formats[8] = {1, 1, 1, 1, 1, 1, 1, 1};
      PGresult* r = PQexecPrepared(raw(), "add", 8, values, lengths, formats, 0);
      must(r);
      PQclear(r);
    }
    must(PQexec(raw(), "COMMIT"));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// ---- get and put one changed column, 1,000 rows a transaction

void PgPut(benchmark::State& state) {
  open_company();
  int i = 0;
  for (auto _ : state) {
    if (db::logout(5, PVEND) != 0) std::abort();
    for (int k = 0; k < 1000; ++k) {
      PV.VendorID = static_cast<ULong>(1 + (i++ * 7919) % kRows);
      if (PVEND.get(PVEND.KeyVendorID) != 0) std::abort();
      // Adding one unit makes sure the row really differs from what was read, so each put has a
      // column to write.
      PV.Balance.set_units(PV.Balance.units() + 1);
      if (PVEND.put() != 0) std::abort();
    }
    if (db::commit() != 0) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
void RawPut(benchmark::State& state) {
  const Oid get_types[1] = {20};
  prepare("get", std::string("SELECT \"_pos\", \"_ver\", ") + kCols + " FROM \"PVEND\" WHERE \"VendorID\" = $1 LIMIT 1", 1,
          get_types);
  const Oid put_types[3] = {20, 20, 20};
  prepare("put",
          "UPDATE \"PVEND\" SET \"Balance\" = $1, \"_ver\" = \"_ver\" + 1 WHERE \"_pos\" = $2 AND \"_ver\" = $3", 3,
          put_types);
  PVEND_Record v;
  int i = 0;
  for (auto _ : state) {
    must(PQexec(raw(), "BEGIN"));
    for (int k = 0; k < 1000; ++k) {
      Int8 id(1 + (i++ * 7919) % kRows);
      const char* gv[1] = {id.b};
      const int gl[1] = {8}, gf[1] = {1};
      PGresult* r = PQexecPrepared(raw(), "get", 1, gv, gl, gf, 0);
      must(r);
      read_row(r, 0, v);
      // Both numbers are parsed before PQclear, which frees the text they are read from.
      Int8 pos(std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10)), ver(std::strtoll(PQgetvalue(r, 0, 1), nullptr, 10));
      PQclear(r);
      Int8 bal(v.Balance.units() + 1);
      const char* pv[3] = {bal.b, pos.b, ver.b};
      const int pl[3] = {8, 8, 8}, pf[3] = {1, 1, 1};
      PGresult* u = PQexecPrepared(raw(), "put", 3, pv, pl, pf, 0);
      must(u);
      // An UPDATE that matches no row still succeeds, so must would let it pass. The count shows
      // whether the row still had the version just read.
      if (std::strcmp(PQcmdTuples(u), "1") != 0) std::abort();
      PQclear(u);
    }
    must(PQexec(raw(), "COMMIT"));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// One iteration here is a full scan or 1,000 rows, against a single row in many. Fixed counts give
// both sides the same amount of work.
void few(benchmark::internal::Benchmark* b) { b->Iterations(5)->Unit(benchmark::kMillisecond); }
void many(benchmark::internal::Benchmark* b) { b->Iterations(5000)->Unit(benchmark::kMicrosecond); }

// Registers during static initialization, before main runs the benchmarks. Scans have to run ahead
// of the adds: they abort unless they count exactly kRows, and added rows stay in the table.
const bool registered = [] {
  klv::bench::compare_alternating("pg_get", "PgGet", PgGet, "RawGet", RawGet, many);
  klv::bench::compare_alternating("pg_scan", "PgScan", PgScan, "RawScan", RawScan, few);
  klv::bench::compare_alternating("pg_add", "PgAdd", PgAdd, "RawAdd", RawAdd, few);
  klv::bench::compare_alternating("pg_put", "PgPut", PgPut, "RawPut", RawPut, few);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  int rc = klv::bench::run_with_ratios(argc, argv);
  // The benchmark's database goes with it.
  const std::string path = db::Database::path();
  db::Database::close();
  if (db::is_server_path(path)) {
    const auto at = path.find('?');
    const std::string name = path.substr(14, at - 14);
    // A database cannot be dropped from a connection to itself, so this one goes to "postgres"
    // with the same host and user. FORCE ends the sessions still open on the old database, among
    // them the one raw keeps.
    PGconn* c = PQconnectdb(("postgresql:///postgres" + path.substr(at)).c_str());
    PQclear(PQexec(c, ("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)").c_str()));
    PQfinish(c);
  }
  return rc;
}
