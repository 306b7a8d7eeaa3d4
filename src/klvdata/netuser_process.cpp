// The signed-in stations' NETUSER rows: this process's own row, and whether the process a
// row names still runs (its id and its start, read from /proc).
#include "klvdata/netuser_process.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "klvdata/globals.hpp"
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

bool netuser_process_ended(const NETUSER_Record& r) {
  if (r.ProcessID == 0) return false;
  if (clip(r.Station.view()) != klv::db::station_name()) return false;
  if (!process_runs(r.ProcessID)) return true;
  const std::string recorded = clip(r.ProcessStart.view());
  if (recorded.empty()) return false;
  const std::string now = process_start(r.ProcessID);
  return !now.empty() && now != recorded;
}

bool is_own_netuser_row(const NETUSER_Record& r) {
  return r.UserID == USERID && r.CompanyID == COMPANYID && r.ProcessID == static_cast<klv::rt::Long>(::getpid()) &&
         clip(r.Station.view()) == klv::db::station_name();
}

void mark_netuser_process(NETUSER_Record& r) {
  r.Station = klv::db::station_name();
  r.ProcessID = static_cast<klv::rt::Long>(::getpid());
  r.ProcessStart = process_start(::getpid());
}

int get_own_netuser_row() {
  NETUSER.clear();
  NET.UserID = USERID;
  NET.CompanyID = COMPANYID;
  mark_netuser_process(NET);
  int rc = NETUSER.get(NETUSER.KeyUserProcess);
  if (rc == 0) return 0;
  // A row of the user without a process, or left by a process of this station that ended.
  NETUSER.clear();
  NET.UserID = USERID;
  NET.CompanyID = COMPANYID;
  if (NETUSER.set(NETUSER.KeyUserCompany, NETUSER.KeyUserCompany) == 0) {
    while (NETUSER.next() == 0 && NET.UserID == USERID && NET.CompanyID == COMPANYID) {
      if (NET.ProcessID != 0 && !netuser_process_ended(NET)) continue;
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
