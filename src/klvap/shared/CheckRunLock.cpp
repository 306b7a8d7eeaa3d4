// The company's check run lock taken, waited for with the clerk and let go, the sentence
// that names its holder, the test of a check number against the account's history (and
// the words naming what carries it), the numbers a check run or an instant check publishes
// while it prints, and the notes instant checks keep while their checks are out.
#include "klvap/shared/CheckRunLock.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <utility>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/APVENDOR.hpp"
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

// The reservations of the numbers check runs print, within the account.
constexpr const char* RunNumbers = "_check numbers";
// The reservation of the number an instant check prints, within the account.
constexpr const char* InstantNumbers = "_instant check numbers";
// The reservations of the numbers an open check window will take, within the account.
constexpr const char* WindowNumbers = "_check window numbers";
// The numbers this program's check window announced, and their account.
struct HeldWindowNumbers {
  std::string account;
  std::int64_t first = 0, last = 0;
};
HeldWindowNumbers& held_window_numbers() {
  static HeldWindowNumbers held;
  return held;
}
// The number this program's instant check holds, and its account.
struct HeldInstantNumber {
  std::string account;
  std::int64_t number = 0;
};
HeldInstantNumber& held_instant_number() {
  static HeldInstantNumber held;
  return held;
}

// A check number as the reservations keep it: its digits as a number, 0 for one that is
// not all digits (a hand check's "DEBIT") or too long to be kept so.
std::int64_t PublishedNumber(const std::string& number) {
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 15) return 0;
  return std::stoll(number);
}

// The numbers this program holds for its run, ranges from first to last, and their account.
struct HeldRunNumbers {
  std::string account;
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
};
HeldRunNumbers& held_run_numbers() {
  static HeldRunNumbers held;
  return held;
}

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

klv::rt::Dec FirstUnusedCheckNumber(const klv::rt::Dec& from, const std::string& account) {
  if (from <= klv::rt::Dec(0)) return from;
  // A long run of used numbers is a clerk's to sort out: the number is offered as it is.
  constexpr int Furthest = 10000;
  klv::rt::Dec n = from;
  for (int i = 0; i < Furthest; ++i, n = n + klv::rt::Dec(1))
    if (!CheckNumberTaken(n.to_string(), account)) return n;
  return from;
}

namespace {

// "invoice INV-5 of vendor 7 (Acme Supply)", from what the invoice file holds.
std::string invoice_words(const std::string& number, klv::rt::ULong vendor) {
  std::string out = "invoice " + (number.empty() ? std::string("without a number") : number) + " of vendor " +
                    std::to_string(vendor);
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = vendor;
  if (vendor != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0 && !clip(APV.VendorName.view()).empty())
    out += " (" + clip(APV.VendorName.view()) + ")";
  return out;
}

// The unposted invoice `id`'s check, in words.
std::string unposted_check_words(klv::rt::ULong id) {
  const klv::abc::BufferGuard keep(APIB);
  APINVB.clear();
  APIB.InvoiceID = id;
  if (APINVB.get(APINVB.KeyInvoiceID) != 0) return "the payment of an invoice not posted yet";
  return std::string(APIB.ChecksPrinted > 0 ? "the instant check" : "the hand check") + " of " +
         invoice_words(clip(APIB.InvoiceNo.view()), APIB.VendorID) + " in batch " + clip(APIB.BatchNo.view()) +
         ", not posted yet";
}

// The posted invoice `id`'s payment, in words.
std::string posted_payment_words(klv::rt::Long id) {
  const klv::abc::BufferGuard keep(API);
  APINV.clear();
  API.InvoiceID = static_cast<klv::rt::ULong>(id);
  if (APINV.get(APINV.KeyInvoiceID) != 0) return "a posted payment";
  return "the payment of " + invoice_words(clip(API.InvoiceNo.view()), API.VendorID);
}

}  // namespace

std::string CheckNumberHolder(const std::string& number, const std::string& account, klv::rt::ULong own_invoice) {
  if (number.empty()) return {};
  {
    const klv::abc::BufferGuard keep(APIP);
    APINVPMT.clear();
    APIP.CheckNo = number;
    APIP.CheckingAccount = account;
    if (APINVPMT.set(APINVPMT.KeyCheckNumber, APINVPMT.KeyCheckNumber) == 0 && APINVPMT.next() == 0 &&
        clip(APIP.CheckNo.view()) == number && clip(APIP.CheckingAccount.view()) == account)
      return posted_payment_words(APIP.InvoiceID);
  }
  {
    const klv::abc::BufferGuard keep(APIPB);
    APINVPMB.clear();
    APIPB.CheckNo = number;
    if (APINVPMB.set(APINVPMB.KeyCheckNumber, APINVPMB.KeyCheckNumber) == 0)
      while (APINVPMB.next() == 0 && clip(APIPB.CheckNo.view()) == number)
        if (clip(APIPB.CheckingAccount.view()) == account && APIPB.InvoiceID != own_invoice)
          return unposted_check_words(APIPB.InvoiceID);
  }
  {
    const klv::abc::BufferGuard keep(GLT);
    GLTRANS.clear();
    GLT.CheckNo = number;
    GLT.AccountNumber = account;
    if (GLTRANS.set(GLTRANS.KeyCheckNo, GLTRANS.KeyCheckNo) == 0 && GLTRANS.next() == 0 &&
        clip(GLT.CheckNo.view()) == number && clip(GLT.AccountNumber.view()) == account)
      return "a ledger entry of journal " + klv::rt::Dec(GLT.JournalNo).to_string();
  }
  return LiveCheckNumberHolder(number, account);
}

std::string LiveCheckNumberHolder(const std::string& number, const std::string& account) {
  // A number a check run or an instant check of another program is printing; one whose
  // program has ended printed what it printed and is told at the next check window.
  const std::int64_t n = PublishedNumber(number);
  if (n <= 0) return {};
  for (const auto& [table, words] : {std::pair{RunNumbers, "a check run printing at "},
                                     std::pair{InstantNumbers, "an instant check printing at "},
                                     std::pair{WindowNumbers, "the check window open at "}}) {
    const klv::db::ReservationRow row = klv::db::number_holder(table, account, n);
    if (row.reservation.number == 0) continue;
    if (row.pid == static_cast<std::int64_t>(::getpid()) && row.station == klv::db::station_name()) continue;
    if (holder_ended(klv::db::ProcessLockHolder{.station = row.station, .pid = row.pid, .owner = {}, .since = row.time}))
      continue;
    return words + row.station;
  }
  return {};
}

bool CheckNumberTaken(const std::string& number, const std::string& account, klv::rt::ULong own_invoice) {
  return CheckNumberUsed(number, account, own_invoice) || !LiveCheckNumberHolder(number, account).empty();
}

int HoldInstantCheckNumber(const std::string& account, const std::string& number) {
  ReleaseInstantCheckNumber();
  const std::int64_t n = PublishedNumber(number);
  if (n <= 0) return 0;
  if (const int rc = klv::db::hold_numbers(InstantNumbers, account, n, n); rc != 0) return rc;
  held_instant_number() = {account, n};
  return 0;
}

void ReleaseInstantCheckNumber() {
  HeldInstantNumber& held = held_instant_number();
  // One not let go (a lost server) is passed over as its program ends, and removed at this
  // station's next sign-in with what ended programs held.
  if (held.number != 0) (void)klv::db::release_held_numbers(InstantNumbers, held.account, held.number, held.number);
  held = {};
}

bool ProgramEnded(const std::string& station, std::int64_t pid) {
  return holder_ended(klv::db::ProcessLockHolder{.station = station, .pid = pid, .owner = {}, .since = 0});
}

int HoldRunCheckNumbers(const std::string& account, long long first, long long last) {
  HeldRunNumbers& held = held_run_numbers();
  if (held.account != account) ReleaseRunCheckNumbers();
  if (last < first) return 0;
  for (const auto& [from, to] : held.ranges)
    if (from <= first && last <= to) return 0;  // held already
  if (const int rc = klv::db::hold_numbers(RunNumbers, account, first, last); rc != 0) return rc;
  held.account = account;
  held.ranges.emplace_back(first, last);
  // The run's own numbers take the place of what its window announced (the window's lists
  // may hold more checks than the run prints); the window announces again if the run is
  // undone.
  ReleaseCheckWindowNumbers();
  return 0;
}

void ReleaseRunCheckNumbers() {
  HeldRunNumbers& held = held_run_numbers();
  // One not let go (a lost server) is passed over as its program ends, and removed at this
  // station's next sign-in with what ended programs held.
  for (const auto& [from, to] : held.ranges) (void)klv::db::release_held_numbers(RunNumbers, held.account, from, to);
  held = {};
}

int AnnounceCheckWindowNumbers(const std::string& account, long long first, long long last) {
  HeldWindowNumbers& held = held_window_numbers();
  if (held.account == account && held.first == first && held.last == last) return 0;
  ReleaseCheckWindowNumbers();
  if (first <= 0 || last < first) return 0;
  if (const int rc = klv::db::hold_numbers(WindowNumbers, account, first, last); rc != 0) return rc;
  held = {account, first, last};
  return 0;
}

void ReleaseCheckWindowNumbers() {
  HeldWindowNumbers& held = held_window_numbers();
  // Numbers not let go (a lost server) are passed over as their program ends, and removed
  // at this station's next sign-in with what ended programs held.
  if (held.first != 0) (void)klv::db::release_held_numbers(WindowNumbers, held.account, held.first, held.last);
  held = {};
}

std::string UserFolderName(std::string_view user) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : clip(std::string(user))) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '_';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out.empty() ? std::string("_") : out;
}

namespace {

// The start of the names of the user's instant check notes of the company.
std::string instant_note_prefix() {
  std::string company;
  for (const char c : clip(COMPANYID.view()))
    if (std::isalnum(static_cast<unsigned char>(c))) company += c;
  return "Unfinished instant check " + (company.empty() ? std::string("_") : company) + " " +
         UserFolderName(USERID.view());
}

std::filesystem::path instant_note_folder() {
  return std::filesystem::path(clip(std::string(APPDATAFOLDER.str()))) / "Brintacor" / UserFolderName(USERID.view());
}

}  // namespace

std::string InstantCheckNotePath(klv::rt::ULong invoice) {
  // One note for each check: its station, process and invoice in the name, the station's
  // name kept to letters and digits as a user's id is.
  return (instant_note_folder() / (instant_note_prefix() + " " + UserFolderName(klv::db::station_name()) + " " +
                                   std::to_string(::getpid()) + " " + std::to_string(invoice) + ".txt"))
      .string();
}

std::vector<std::string> InstantCheckNotes() {
  namespace fs = std::filesystem;
  const std::string prefix = instant_note_prefix();
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(instant_note_folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // This user's and company's: the one note of a former version, or one of a check.
    if (name == prefix + ".txt" || (name.starts_with(prefix + " ") && name.ends_with(".txt")))
      out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void WriteInstantCheckNote(klv::rt::ULong invoice, const std::string& invoice_no, const std::string& account,
                           const std::string& number) {
  namespace fs = std::filesystem;
  const std::string path = InstantCheckNotePath(invoice);
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::trunc);
  out << "pid " << ::getpid() << "\n";
  out << "start " << process_start(::getpid()) << "\n";
  out << "station " << klv::db::station_name() << "\n";
  out << "company " << clip(COMPANYID.view()) << "\n";
  out << "account " << account << "\n";
  out << "invoice " << invoice << " " << invoice_no << "\n";
  out << "check " << number << "\n";
}

void RemoveInstantCheckNote(klv::rt::ULong invoice) {
  std::error_code ec;
  std::filesystem::remove(InstantCheckNotePath(invoice), ec);
}

}  // namespace klvap
