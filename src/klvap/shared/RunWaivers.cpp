// The current run's waivers held by their run: the reservation of each, its release, and the
// clearing of the current-run flag that passes over the waivers another live run holds.
#include "klvap/shared/RunWaivers.hpp"

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "klvap/shared/CheckRunLock.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/reservation.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;

namespace {

// The waivers of a run held by its program, one reservation each under the company.
constexpr const char* kCurrentRunWaivers = "_lien waivers of a run";

std::vector<klv::rt::ULong>& held_waivers() {
  static std::vector<klv::rt::ULong> ids;
  return ids;
}

// Whether another program's run that still runs holds the waiver.
bool HeldByAnotherRun(klv::rt::ULong id) {
  const klv::db::ReservationRow row =
      klv::db::number_holder(kCurrentRunWaivers, COMPANYID.clipped(), static_cast<std::int64_t>(id));
  if (row.reservation.number == 0) return false;
  if (row.pid == static_cast<std::int64_t>(::getpid()) && row.station == klv::db::station_name()) return false;
  return !ProgramEnded(row.station, row.pid);
}

}  // namespace

bool HoldRunWaiver(klv::rt::ULong id) {
  if (klv::db::hold_numbers(kCurrentRunWaivers, COMPANYID.clipped(), static_cast<std::int64_t>(id),
                            static_cast<std::int64_t>(id)) != 0)
    return false;
  held_waivers().push_back(id);
  return true;
}

void ReleaseRunWaivers() {
  for (const klv::rt::ULong id : held_waivers())
    (void)klv::db::release_held_numbers(kCurrentRunWaivers, COMPANYID.clipped(), static_cast<std::int64_t>(id),
                                   static_cast<std::int64_t>(id));
  held_waivers().clear();
}

void ClearCurrentRun() {
  // This program's earlier run is over: its waivers go with the others.
  ReleaseRunWaivers();
  std::vector<klv::rt::ULong> current;
  for (const auto& w : klv::db::rows(APLIEN, APLIEN.KeyCurrentRun, klv::rt::Byte{1})) current.push_back(w.RecordID);
  for (const klv::rt::ULong id : current) {
    if (HeldByAnotherRun(id)) continue;
    APLIEN.clear();
    APLW.RecordID = id;
    if (APLIEN.get(APLIEN.KeyRecordID) != 0) continue;
    APLW.CurrentRun = 0;
    if (APLIEN.put() != 0) klv::ui::message(klv::db::error() + " Saving APLien");
  }
}

}  // namespace klvap
