// The signed-in stations' NETUSER rows: this process's own row, and whether the process a
// row names still runs (on this station its id and its start, read from /proc; on another
// the process lock it holds while it runs).
#include "klvdata/netuser_process.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/reservation.hpp"
#include "platform/rt/text.hpp"

namespace klvdata {

using klv::rt::clip;

namespace {

std::string boot_id() {
  static const std::string id = [] {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string s;
    std::getline(in, s);
    return s.substr(0, 8);
  }();
  return id;
}

bool process_runs(std::int64_t pid) {
  if (pid <= 0) return false;
  if (pid == static_cast<std::int64_t>(::getpid())) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

// Named by the process's station, id and start (a later process with the same id has
// another start).
std::string running_lock(std::string_view station, std::int64_t pid, std::string_view start) {
  return "running " + std::string(station) + " " + std::to_string(pid) + " " + std::string(start);
}

std::string process_start(std::int64_t pid) {
  if (pid <= 0) return {};
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  // The command name (field 2) may hold blanks and parentheses: the fields after it
  // start behind its last ')'. The start time is field 22, the 20th after the name.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  for (int i = 0; i < 20 && (rest >> field); ++i) {
  }
  if (!rest) return {};
  return boot_id() + ":" + field;
}

bool named_process_ended(std::string_view station, std::int64_t pid, std::string_view start) {
  if (pid == 0) return false;
  if (station != klv::db::station_name()) return !klv::db::process_lock_held(running_lock(station, pid, start));
  if (!process_runs(pid)) return true;
  if (start.empty()) return false;
  const std::string now = process_start(pid);
  return !now.empty() && now != start;
}

bool netuser_process_ended(const NETUSER_Record& r) {
  return named_process_ended(clip(r.Station.view()), r.ProcessID, clip(r.ProcessStart.view()));
}

std::vector<klv::db::ReservationRow> ended_reservations() {
  std::vector<klv::db::ReservationRow> out = klv::db::orphaned_reservations();
  const std::string here = klv::db::station_name();
  std::vector<klv::db::ReservationRow> elsewhere;
  for (klv::db::ReservationRow& r : klv::db::reservations())
    if (r.station != here && r.pid != 0) elsewhere.push_back(std::move(r));
  if (elsewhere.empty()) return out;
  // Each process of another station that a row names, with its start, read once.
  using Process = std::pair<std::string, std::int64_t>;
  std::map<Process, std::string> named;
  {
    const NETUSER_Record keep = NET;
    NETUSER.clear();
    if (NETUSER.set() == 0)
      while (NETUSER.next() == 0)
        if (NET.ProcessID != 0 && clip(NET.Station.view()) != here)
          named.emplace(Process{std::string(clip(NET.Station.view())), NET.ProcessID}, std::string(clip(NET.ProcessStart.view())));
    NET = keep;
  }
  std::map<Process, bool> ended;
  for (klv::db::ReservationRow& r : elsewhere) {
    const Process p{r.station, r.pid};
    const auto row = named.find(p);
    if (row == named.end()) continue;
    auto known = ended.find(p);
    if (known == ended.end()) known = ended.emplace(p, named_process_ended(p.first, p.second, row->second)).first;
    if (known->second) out.push_back(std::move(r));
  }
  return out;
}

bool is_own_netuser_row(const NETUSER_Record& r) {
  return r.UserID == USERID && r.CompanyID == COMPANYID && r.ProcessID == static_cast<klv::rt::Long>(::getpid()) &&
         clip(r.Station.view()) == klv::db::station_name();
}

void mark_netuser_process(NETUSER_Record& r) {
  const std::string station = klv::db::station_name(), start = process_start(::getpid());
  r.Station = station;
  r.ProcessID = static_cast<klv::rt::Long>(::getpid());
  r.ProcessStart = start;
  // Held from the first row on (taken again only on another company): a lock that cannot
  // be had leaves the row as it is, the other stations then taking this process for ended.
  const std::string lock = running_lock(station, ::getpid(), start);
  if (klv::db::holds_process_lock(lock)) return;
  // The caller's file error stands (the lock's own outcome is nobody's to read).
  const int code = klv::db::errorcode(), driver_code = klv::db::driver_errorcode();
  const klv::db::File* file = klv::db::errorfile();
  std::string driver_message = klv::db::driver_error();
  (void)klv::db::take_process_lock(lock, "");
  klv::db::set_error(code, file, driver_code, std::move(driver_message));
}

namespace {
unsigned long g_renewed_at_sign_in = 0;
}  // namespace

void note_signed_in_sessions() { g_renewed_at_sign_in = klv::db::sessions_renewed(); }

std::string session_lost_since_sign_in() {
  return klv::db::sessions_renewed() != g_renewed_at_sign_in ? klv::db::last_session_lost() : std::string();
}

int get_own_netuser_row() {
  NETUSER.clear();
  NET.UserID = USERID;
  NET.CompanyID = COMPANYID;
  mark_netuser_process(NET);
  int rc = NETUSER.get(NETUSER.KeyUserProcess);
  if (rc == 0) return 0;
  // A read that failed (a server full or lost, a damaged file) is told as it failed: the
  // scan below would leave its own end of file in the thread's error.
  if (rc != klv::db::RecordNotFound) {
    NETUSER.clear();
    NET.UserID = USERID;
    NET.CompanyID = COMPANYID;
    mark_netuser_process(NET);  // keeps the thread's error
    return rc;
  }
  // A row of the user without a process, or left by a process of this station that ended.
  NETUSER.clear();
  NET.UserID = USERID;
  NET.CompanyID = COMPANYID;
  if (NETUSER.set(NETUSER.KeyUserCompany, NETUSER.KeyUserCompany) == 0) {
    while (NETUSER.next() == 0 && NET.UserID == USERID && NET.CompanyID == COMPANYID) {
      // Another station's row is never taken over: a claim it shows is cleared by a
      // claim, with a word to the clerk.
      if (NET.ProcessID != 0 && (clip(NET.Station.view()) != klv::db::station_name() || !netuser_process_ended(NET)))
        continue;
      mark_netuser_process(NET);
      return 0;
    }
  }
  NETUSER.clear();
  NET.UserID = USERID;
  NET.CompanyID = COMPANYID;
  mark_netuser_process(NET);
  return rc;
}

}  // namespace klvdata
