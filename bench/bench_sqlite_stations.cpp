// Six stations (processes) writing one company file for a while, as an office's clerks do:
// entering invoices (a transaction of a header and two lines), tagging a batch (one row
// written on its own), posting (a long transaction: 1,500 rows and the shared balance row) and
// paying (a transaction of 20 rows changed), with a few milliseconds between two saves, so
// that the lock is seldom free. Each station times every wait for the write
// lock (the start of its transaction, or its single write with its work, which is short) and
// counts what was refused; after each round the rows each station was told it saved are
// counted on file. Prints, for each round, each station's work done, its longest wait and
// its refusals, then the longest wait of all:
//
//   longest_wait_ms <ms>   refusals <n>   writes <n>   rows lost or doubled <n>
//
// No ratio: this is the figure that the busy time-out (10 s) and the office's goal ("no wait
// over 5 s") are held against. KLV_BENCH_SECONDS (60) is a round's length, KLV_BENCH_ROUNDS
// (1) the number of rounds, KLV_BENCH_STATIONS (6) the stations.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/file.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klv::rt;
namespace db = klv::db;
using Clock = std::chrono::steady_clock;

struct SROW_Record {
  ULong RowID{};
  Long Station{};
  Long Kind{};
  Text<30> Memo{};
  Decimal<15, 2> Amount{};
};

struct SROW_File : db::FileOf<SROW_Record> {
  using FileOf::FileOf;
  db::Key KeyRowID{this, "KeyRowID", {"+RowID"}, db::Unique | db::Primary | db::AutoNumber};
  db::Key KeyStation{this, "KeyStation", {"+Station", "+RowID"}};
};

thread_local SROW_Record SR;

db::FieldList srow_fields() {
  using R = SROW_Record;
  return {db::field("RowID", &R::RowID), db::field("Station", &R::Station), db::field("Kind", &R::Kind),
          db::field("Memo", &R::Memo), db::field("Amount", &R::Amount)};
}

SROW_File SROW{"SROW", "SR", []() -> SROW_Record& { return SR; }, srow_fields};

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The rows a posting writes: enough that the write lock is taken most of the time, as it
// was in the office (postings of real batches take far longer than these rows).
const int kPostedRows = klv::bench::sized(1500);

struct Tally {
  long writes = 0, refused = 0;
  long saved = 0;  // rows added in transactions that committed
  double longest_ms = 0;
  std::string first_refusal;  // the layer's code and message of the first refusal
};

bool add_row(int station, int kind, const char* memo) {
  SROW.clear();
  SR.Station = station;
  SR.Kind = kind;
  SR.Memo = memo;
  SR.Amount.set_units(1500);
  return SROW.add() == 0;
}

// A row every station's postings and payments change (row 1, a balance), or the station's
// own (its batch, which only it tags).
bool change_shared(int station, bool own = false) {
  SROW.clear();
  SR.RowID = static_cast<ULong>(own ? station + 1 : 1);
  if (SROW.get(SROW.KeyRowID) != 0) return false;
  SR.Station = station;
  SR.Amount.set_units(SR.Amount.units() + 1);
  return SROW.put() == 0;
}

// One station's work until `until`: what it did goes to `out` as "writes refused longest_ms".
void work(int station, Clock::time_point until, std::ostream& out) {
  std::mt19937 random(static_cast<unsigned>(station * 7919 + 17));
  Tally t;
  auto refuse = [&] {
    if (db::errorcode() != db::FileLocked) std::fprintf(stderr, "refused: %s\n", db::error().c_str());
    ++t.refused;
    if (t.first_refusal.empty()) t.first_refusal = std::to_string(db::errorcode()) + " " + db::error();
  };
  auto timed = [&](auto&& lock) {
    const auto t0 = Clock::now();
    const bool had = lock();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    t.longest_ms = std::max(t.longest_ms, ms);
    ++t.writes;
    if (!had) refuse();
    return had;
  };
  auto transaction = [&](int rows, int changes, int kind, const char* memo) {
    if (!timed([] { return db::logout_all(10) == 0; })) return;
    bool ok = true;
    for (int i = 0; i < rows && ok; ++i) ok = add_row(station, kind, memo);
    for (int i = 0; i < changes && ok; ++i) ok = change_shared(station);
    if (!ok || db::commit() != 0) {
      refuse();
      if (db::in_transaction()) db::rollback();
    } else {
      t.saved += rows;
    }
  };
  while (Clock::now() < until) {
    const unsigned pick = random() % 10;
    if (pick < 4) {
      transaction(3, 0, 1, "entered");  // an invoice: its header and two lines
    } else if (pick < 7) {
      timed([&] { return change_shared(station, true); });  // its batch tagged
    } else if (pick < 9) {
      transaction(0, 20, 3, "paid");  // payments selected
    } else {
      transaction(kPostedRows, 1, 2, "posted");  // a posting
    }
    // A clerk between two saves.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 5));
  }
  out << t.writes << ' ' << t.refused << ' ' << t.saved << ' ' << t.longest_ms << ' ' << t.first_refusal << '\n';
}

}  // namespace

int main() {
  const int seconds = env_int("KLV_BENCH_SECONDS", klv::bench::small_run() ? 3 : 60), rounds = env_int("KLV_BENCH_ROUNDS", 1),
            stations = env_int("KLV_BENCH_STATIONS", 6);
  const std::filesystem::path folder = klv_bench::temp_dir("klvstations");
  double longest_of_all = 0;
  long refused_of_all = 0, writes_of_all = 0, lost = 0;
  for (int round = 1; round <= rounds; ++round) {
    const std::string path = (folder / ("round" + std::to_string(round) + ".db")).string();
    if (db::Database::open(path) != 0) {
      std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), db::error().c_str());
      return 1;
    }
    for (int s = 0; s <= stations; ++s) add_row(s, 0, "shared");  // the balance, each station's batch
    db::Database::close();
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<pid_t> children;
    for (int s = 1; s <= stations; ++s) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        if (db::Database::open(path) != 0) ::_exit(100);
        std::ofstream out(folder / ("station" + std::to_string(s)));
        work(s, until, out);
        out.close();
        db::Database::close();
        ::_exit(out ? 0 : 101);
      }
      children.push_back(pid);
    }
    bool failed = false;
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed) {
      std::fprintf(stderr, "a station did not finish\n");
      return 1;
    }
    // What each station saved, as the file holds it.
    std::vector<long> on_file(static_cast<std::size_t>(stations) + 1, 0);
    if (db::Database::open(path) != 0) return 1;
    SROW.clear();
    SROW.set(SROW.KeyRowID);
    while (SROW.next() == 0)
      if (SR.Kind != 0 && SR.Station >= 1 && SR.Station <= stations) ++on_file[static_cast<std::size_t>(SR.Station)];
    db::Database::close();
    std::printf("round %d (%d s, %d stations):\n", round, seconds, stations);
    for (int s = 1; s <= stations; ++s) {
      std::ifstream in(folder / ("station" + std::to_string(s)));
      Tally t;
      in >> t.writes >> t.refused >> t.saved >> t.longest_ms;
      if (t.saved != on_file[static_cast<std::size_t>(s)]) {
        std::printf("  station %d: saved %ld rows, %ld on file\n", s, t.saved, on_file[static_cast<std::size_t>(s)]);
        lost += std::abs(t.saved - on_file[static_cast<std::size_t>(s)]);
      }
      std::getline(in, t.first_refusal);
      std::printf("  station %d: writes %ld refused %ld longest wait %.0f ms%s%s\n", s, t.writes, t.refused, t.longest_ms,
                  t.refused ? ", first refusal:" : "", t.refused ? t.first_refusal.c_str() : "");
      longest_of_all = std::max(longest_of_all, t.longest_ms);
      refused_of_all += t.refused;
      writes_of_all += t.writes;
    }
    std::fflush(stdout);
  }
  std::printf("longest_wait_ms %.0f   refusals %ld   writes %ld   rows lost or doubled %ld\n", longest_of_all,
              refused_of_all, writes_of_all, lost);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
