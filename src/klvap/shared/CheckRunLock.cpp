// The company's check run lock taken, waited for with the clerk and let go, the sentence
// that names its holder, and the test of a check number against the account's history.
#include "klvap/shared/CheckRunLock.hpp"

#include <signal.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;
using klv::rt::clip;

namespace {

// How long "&Wait" waits for the holder before asking again.
constexpr double RunWaitSeconds = 10;

// An instant check notes its user with this after it, so that the others are told what it
// does (a program that does not know the mark shows it after the user's id).
constexpr std::string_view InstantCheckMark = " (instant check)";

// The name of the company's check run lock.
std::string check_run_lock() { return "check run " + clip(COMPANYID.view()); }

// "<first name> <first letter of the last name>." of a user, its id when unknown.
std::string user_words(const std::string& id) {
  if (id.empty()) return "another user";
  const klv::abc::BufferGuard keep(USR);
  USERFILE.clear();
  USR.UserID = id;
  if (USERFILE.get(USERFILE.KeyUserID) != 0) return id;
  const std::string first = clip(USR.FirstName.view()), last = clip(USR.LastName.view());
  if (first.empty() && last.empty()) return id;
  return first + (last.empty() ? std::string() : " " + last.substr(0, 1) + ".");
}

// The time a run started: its hour, with its date when it was not today.
std::string time_words(std::int64_t since) {
  if (since <= 0) return {};
  const std::time_t at = static_cast<std::time_t>(since), now = std::time(nullptr);
  std::tm a{}, n{};
  ::localtime_r(&at, &a);
  ::localtime_r(&now, &n);
  char text[32];
  std::strftime(text, sizeof text, "%I:%M %p", &a);
  std::string out = text[0] == '0' ? text + 1 : text;
  if (a.tm_year != n.tm_year || a.tm_yday != n.tm_yday) {
    std::strftime(text, sizeof text, "%m/%d/%y ", &a);
    out = text + out;
  }
  return out;
}

// Whether the process the holder's note names has ended: a process of this station that no
// longer runs, or a process whose signed-in row says it has ended. The lock is another's
// all the same; its note is then an older holder's (written before the lock changed hands,
// or left by a process that was killed), not the one that holds it now.
bool holder_ended(const klv::db::ProcessLockHolder& holder) {
  if (holder.pid <= 0) return true;
  if (holder.station == klv::db::station_name())
    return ::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno != EPERM;
  const klv::abc::BufferGuard keep(NET);
  NETUSER.clear();
  if (NETUSER.set() != 0) return false;
  while (NETUSER.next() == 0) {
    if (clip(NET.Station.view()) != holder.station || NET.ProcessID != holder.pid) continue;
    if (netuser_process_ended(NET)) return true;
    if (clip(NET.CompanyID.view()) == clip(COMPANYID.view())) return false;
  }
  return false;
}

}  // namespace

namespace {

// Whether the holder's note is an instant check's (its owner carries the mark).
bool instant_holder(const klv::db::ProcessLockHolder& holder) {
  return holder.owner.size() >= InstantCheckMark.size() && holder.owner.ends_with(InstantCheckMark);
}

// The access key's mark dropped and the first letter lower: "&Close" -> "close".
std::string button_words(std::string_view caption) {
  std::string out = klv::ui::strip_access_key(caption);
  if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
  return out;
}

}  // namespace

std::string CheckRunInProgress(const klv::db::ProcessLockHolder& holder) {
  // A note that cannot be read, or an older holder's: nobody is named.
  if (holder.station.empty() || holder_ended(holder))
    return "Checks are being printed at another station right now (a check run or an instant check).";
  std::string owner = holder.owner;
  const bool instant = instant_holder(holder);
  if (instant) owner.resize(owner.size() - InstantCheckMark.size());
  std::string text = instant ? "An instant check is being printed" : "A check run is in progress";
  text += " at " + holder.station;
  if (!owner.empty()) text += " by " + user_words(owner);
  if (const std::string since = time_words(holder.since); !since.empty()) text += " since " + since;
  return text + ".";
}

bool TakeCheckRunLock(std::string_view advice, std::string_view give_up, bool instant_check) {
  for (;;) {
    klv::db::ProcessLockHolder holder;
    const int rc = TryCheckRunLock(&holder, instant_check);
    if (rc != klv::db::FileLocked) return true;  // had, or cannot be tried
    // An instant check holds the lock only while it is printed: the box speaks of it, not of
    // a check run.
    const std::string said = CheckRunInProgress(holder);
    const bool instant = instant_holder(holder) && said.starts_with("An instant check");
    const std::string next =
        instant ? "It holds the account's next check number only while it is printed.||Wait for it to end, or " +
                      button_words(give_up) + " and print the checks later."
                : std::string(advice);
    const int answer =
        klv::ui::message(said + "|" + next, instant ? "Instant Check in Progress" : "Check Run in Progress",
                         klv::ui::MessageIcon::Information, "&Wait|" + std::string(give_up), 1);
    if (answer != 1) return false;
    // Waits a while for the other run to end, then asks again.
    const klv::ui::WaitCursor wait;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(RunWaitSeconds);
    while (std::chrono::steady_clock::now() < until) {
      if (TryCheckRunLock(nullptr, instant_check) != klv::db::FileLocked) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
}

int TryCheckRunLock(klv::db::ProcessLockHolder* holder, bool instant_check) {
  return klv::db::take_process_lock(
      check_run_lock(), clip(USERID.view()) + (instant_check ? std::string(InstantCheckMark) : std::string()), holder);
}

bool HoldsCheckRunLock() { return klv::db::holds_process_lock(check_run_lock()); }

void ReleaseCheckRunLock() { klv::db::release_process_lock(check_run_lock()); }

bool CheckNumberUsed(const std::string& number, const std::string& account, klv::rt::ULong own_invoice) {
  {
    const klv::abc::BufferGuard keep(APIP);
    APINVPMT.clear();
    APIP.CheckNo = number;
    APIP.CheckingAccount = account;
    if (APINVPMT.set(APINVPMT.KeyCheckNumber, APINVPMT.KeyCheckNumber) == 0 && APINVPMT.next() == 0 &&
        clip(APIP.CheckNo.view()) == number && clip(APIP.CheckingAccount.view()) == account)
      return true;
  }
  {
    // An invoice not posted yet whose payment carries it: an instant check printed, or a
    // hand check entered, before its batch was posted.
    const klv::abc::BufferGuard keep(APIPB);
    APINVPMB.clear();
    APIPB.CheckNo = number;
    if (APINVPMB.set(APINVPMB.KeyCheckNumber, APINVPMB.KeyCheckNumber) == 0)
      while (APINVPMB.next() == 0 && clip(APIPB.CheckNo.view()) == number)
        if (clip(APIPB.CheckingAccount.view()) == account && APIPB.InvoiceID != own_invoice) return true;
  }
  const klv::abc::BufferGuard keep(GLT);
  GLTRANS.clear();
  GLT.CheckNo = number;
  GLT.AccountNumber = account;
  return GLTRANS.set(GLTRANS.KeyCheckNo, GLTRANS.KeyCheckNo) == 0 && GLTRANS.next() == 0 &&
         clip(GLT.CheckNo.view()) == number && clip(GLT.AccountNumber.view()) == account;
}

}  // namespace klvap
