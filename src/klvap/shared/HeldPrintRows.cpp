// A print work file's rows held by the program that queued them: who holds each row, the
// rows a new queue removes, their holds let go and the new rows held, and the rows another
// program prints.
#include "klvap/shared/HeldPrintRows.hpp"

#include <unistd.h>

#include <algorithm>

#include "klvdata/globals.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/reservation.hpp"

namespace klvap {

namespace {

// Calls `take(first, last)` for each run of consecutive numbers of `rows` (ascending).
template <class Take>
void EachRun(const std::vector<klv::rt::Long>& rows, Take take) {
  // Rows 3, 4, 5, 9 give take(3, 5) and take(9, 9). The rows must be sorted, since a run only
  // grows while the next number is exactly one more; an empty list makes no call.
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i + 1;
    while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
    take(rows[i], rows[j - 1]);
    i = j;
  }
}

}  // namespace

// Station and process are read once here and identify this program in every later comparison.
HeldPrintRows::HeldPrintRows(std::string held_as, std::string lock_words)
    : held_as_(std::move(held_as)),
      lock_words_(std::move(lock_words)),
      station_(klv::db::station_name()),
      pid_(static_cast<std::int64_t>(::getpid())) {}

// The name is built the same way for taking a lock and for asking after another program's, so both
// must keep to this one function. Words "Queue", station "ST1", process 420 and company "AB" give
// "Queue ST1 420 of AB".
std::string HeldPrintRows::Lock(const std::string& station, std::int64_t pid) const {
  return lock_words_ + " " + station + " " + std::to_string(pid) + " of " + klvdata::COMPANYID.clipped();
}

void HeldPrintRows::Start() {
  const std::string company = klvdata::COMPANYID.clipped();
  // Both maps are emptied so that each build judges afresh which programs still run.
  holders_.clear();
  ended_.clear();
  for (const klv::db::ReservationRow& r : klv::db::reservations())
    if (r.reservation.table == held_as_ && r.reservation.scope == company)
      holders_[r.reservation.number] = {r.station, r.pid};
  (void)klv::db::take_process_lock(Lock(station_, pid_), "");
}

// For a row without a holder, or held by this program, `users` alone decides. For another
// program's row `users` is ignored: the row goes only if that program's lock is no longer held.
bool HeldPrintRows::Removes(klv::rt::Long row, bool users) {
  const auto held = holders_.find(row);
  if (held == holders_.end()) return users;
  const auto& program = held->second;
  if (program.first == station_ && program.second == pid_) return users;
  const auto known = ended_.find(program);
  if (known != ended_.end()) return known->second;
  // The answer is kept for the rest of the build, so a program holding hundreds of rows costs one
  // lock query.
  return ended_[program] = !klv::db::process_lock_held(Lock(program.first, program.second));
}

// Rows missing from `holders_` are passed over, and the rest sorted because EachRun needs
// ascending numbers.
void HeldPrintRows::LetGo(const std::vector<klv::rt::Long>& removed) const {
  std::vector<klv::rt::Long> held;
  for (const klv::rt::Long row : removed)
    if (holders_.contains(row)) held.push_back(row);
  std::sort(held.begin(), held.end());
  const std::string company = klvdata::COMPANYID.clipped();
  EachRun(held, [&](klv::rt::Long first, klv::rt::Long last) {
    (void)klv::db::release_held_numbers(held_as_, company, first, last);
  });
}

// `holders_` is updated along with the reservations, so that LetGo can release these rows without
// another Start().
void HeldPrintRows::Hold(std::vector<klv::rt::Long> rows) {
  std::sort(rows.begin(), rows.end());
  for (const klv::rt::Long row : rows) holders_[row] = {station_, pid_};
  const std::string company = klvdata::COMPANYID.clipped();
  EachRun(rows, [&](klv::rt::Long first, klv::rt::Long last) {
    (void)klv::db::hold_numbers(held_as_, company, first, last);
  });
}

// Reservations are read anew instead of from `holders_`, so rows queued by others since Start()
// are seen too. No lock is asked after here.
std::vector<klv::rt::Long> HeldPrintRows::OfOtherPrograms() const {
  const std::string company = klvdata::COMPANYID.clipped();
  std::vector<klv::rt::Long> rows;
  for (const klv::db::ReservationRow& r : klv::db::reservations())
    if (r.reservation.table == held_as_ && r.reservation.scope == company && (r.station != station_ || r.pid != pid_))
      rows.push_back(static_cast<klv::rt::Long>(r.reservation.number));
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace klvap
