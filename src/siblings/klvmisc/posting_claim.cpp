// The posting claim: the station's own NETUSER row marked while it posts, the claim refused
// (with who holds it) while another live station posts, and rows of processes that died
// (on any station) cleared with a word to the clerk.
#include "siblings/klvmisc/posting_claim.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/named_lock.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::rt::clip;

namespace {

// How long a claim waits for another station's claim or write to finish.
constexpr double ClaimWaitSeconds = 10;

// The lock every station's claim of a company takes first, so that its test of the other
// rows and its own write are one step.
std::string claim_lock_name() { return "posting claim " + COMPANYID.clipped(); }

void mark_own(NETUSER_Record& r, std::string_view activity, int posting_state) {
  r.Activity = activity;
  if (posting_state >= 0) r.PostingState = static_cast<klv::rt::Byte>(posting_state);
  mark_netuser_process(r);
}

// Writes NET as the own row: rewritten when it was read, added when it was missing.
int save_own_row(bool found) { return found ? NETUSER.put() : NETUSER.add(); }

}  // namespace

void WritePostingAlert(std::string_view value) {
  const auto file = std::filesystem::path(CONTROLPATH.clipped()) / "NetNotify.ini";
  klv::rt::putini(COMPANYID.clipped(), "Posting Alert", value, file.string());
}

int HoldPostingClaimLock() { return klv::db::hold_transaction_lock(claim_lock_name()); }

PostingClaim ClaimPosting(std::string_view activity, int posting_state) {
  PostingClaim out;
  klv::db::Transaction tx;
  const std::vector<klv::db::File*> files{&NETUSER};
  if (int rc = BeginPostingWrite(tx, ClaimWaitSeconds, &files); rc != 0 && rc != klv::db::TransactionActive) {
    out.code = rc;
    return out;
  }
  if (int rc = HoldPostingClaimLock(); rc != 0) {
    out.code = rc;
    return out;
  }
  const std::string company = COMPANYID.clipped();

  // Every other row of the company that shows an activity, in file order: the user's
  // rows of other stations and processes too.
  std::vector<NETUSER_Record> others;
  std::vector<klv::db::Position> places;
  NETUSER.clear();
  if (NETUSER.set() == 0) {
    while (NETUSER.next() == 0) {
      if (!(NET.CompanyID == company) || is_own_netuser_row(NET)) continue;
      if (clip(NET.Activity.view()).empty()) continue;
      others.push_back(NET);
      places.push_back(NETUSER.position());
    }
  }
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (!netuser_process_ended(others[i])) {
      out.busy_user = others[i].UserID.clipped();
      out.busy_activity = clip(others[i].Activity.view());
      return out;  // the guard rolls back: nothing written
    }
    // Left by a process that has ended: cleared, and the clerk told once the claim holds.
    if (NETUSER.get(places[i]) == 0) {
      out.cleared.push_back({others[i].UserID.clipped(), clip(others[i].Station.view()), clip(others[i].Activity.view())});
      NET.Activity = "";
      NET.PostingState = 0;
      if (int rc = NETUSER.put(); rc != 0) {
        out.code = rc;
        return out;
      }
    }
  }

  const int read = get_own_netuser_row();
  const bool found = read == 0;
  // A read the server or the file refused (the server at its limit of connections): the
  // claim's write cannot be made either; the caller tells it once, with what it means for
  // the posting. A row not on file is told and added.
  if (!found && read != klv::db::RecordNotFound) {
    out.code = read;
    return out;
  }
  if (!found) {
    // Gone with this station's session on the server (a restart, its sessions ended from
    // outside), not removed by another station: said so, and signed in again here.
    if (const std::string lost = klvdata::session_lost_since_sign_in(); !lost.empty())
      klv::ui::message(lost + "|This station's sign-in went with that connection. It is signed in again now, and " +
                           std::string(activity) + " goes on.",
                       "Connection to the Database Server Renewed", klv::ui::MessageIcon::Information);
    else
      klv::ui::message(klv::db::error() + " Getting NetUser");
  }
  mark_own(NET, activity, posting_state);
  if (int rc = save_own_row(found); rc != 0) {
    out.code = rc;
    return out;
  }
  if (int rc = tx.commit(); rc != 0) {
    out.code = rc;
    return out;
  }
  out.granted = true;
  return out;
}

namespace {

// "<first name> <first letter of the last name>." of a user (the caller's USR is kept).
std::string ShortUserName(const std::string& user) {
  const USERFILE_Record saved = USR;
  USERFILE.clear();
  USR.UserID = user;
  std::string first, initial;
  if (USERFILE.get(USERFILE.KeyUserID) == 0) {
    first = clip(USR.FirstName.view());
    const std::string last = clip(USR.LastName.view());
    const auto at = last.find_first_not_of(' ');
    if (at != std::string::npos) initial = last.substr(at, 1);
  }
  USR = saved;
  return first + " " + initial + ".";
}

}  // namespace

std::string BusyMessage(const PostingClaim& claim, std::string_view second_line) {
  return "Right now " + ShortUserName(claim.busy_user) + " is " + claim.busy_activity + ".|" + std::string(second_line);
}

std::string ClearedMessage(const ClearedClaim& cleared) {
  std::string text = ShortUserName(cleared.user) + " was " + cleared.activity;
  if (!cleared.station.empty()) text += " at station " + cleared.station;
  return text + ", but the program there has ended.|That claim was cleared and this work goes on.";
}

namespace {

// The failure's sentence, that nothing was posted, then what to do.
std::string Told(const klv::db::Failure& failure) {
  std::string told = failure.sentence;
  told.insert(std::min(told.find('|'), told.size()), " Nothing was posted.");
  if (!failure.advice.empty()) told += "|" + failure.advice;
  return told;
}

}  // namespace

std::string PostingKeptOut(const klv::db::Failure& failure) {
  if (failure.code != klv::db::FileLocked || failure.sentence.empty() || failure.connection_limit || failure.damage)
    return {};
  return Told(failure);
}

std::string PostingRefusedByFiles(const klv::db::Failure& failure) {
  if (failure.code == 0 || failure.connection_limit || failure.damage) return {};
  if (std::string kept = PostingKeptOut(failure); !kept.empty()) return kept;
  std::string told = "The posting could not be written to the company's files. Nothing was posted.";
  if (!failure.sentence.empty()) told += "  " + failure.sentence;
  // A record another station wrote meanwhile is read as it now is by the next posting.
  const bool elsewhere = failure.code == klv::db::RecordChanged || failure.code == klv::db::RecordNotAvailable;
  return told + (elsewhere ? "|Please post again: the posting then reads what is on file now."
                           : "|Please try again; if the posting is refused again, have the company's files looked at.");
}

bool ClaimPostingOrTell(std::string_view activity, std::string_view second_line, int posting_state) {
  const PostingClaim claim = ClaimPosting(activity, posting_state);
  if (claim.granted) {
    for (const ClearedClaim& c : claim.cleared)
      klv::ui::message(ClearedMessage(c), "Activity Cleared", klv::ui::MessageIcon::Information);
    return true;
  }
  if (!claim.busy_user.empty()) {
    klv::ui::message(BusyMessage(claim, second_line), "Please Wait ...", klv::ui::MessageIcon::Information);
    return false;
  }
  // The claim could not be written: a lost server (or another of its sentences) is told
  // whole, with what became of the posting, which never began.
  // A new connection the server refused at its limit is told as that limit (what the clerk
  // can see to), not as the connection lost before it.
  std::string sentence = klv::db::error_is_connection_limit() ? std::string() : klv::db::connection_lost();
  if (sentence.empty()) sentence = klv::db::error_sentence();
  if (!sentence.empty()) {
    klv::ui::message(sentence + " Nothing was posted.", "Posting", klv::ui::MessageIcon::Exclamation);
    return false;
  }
  // Another station's write that kept the company's files past the claim's wait (or took
  // away or changed this station's row meanwhile): what happened, that nothing was
  // posted, then what to do, rather than a saved change that never was.
  const klv::db::Failure failure = klv::db::last_failure();
  if (failure.code == claim.code && !failure.sentence.empty() && !failure.connection_limit && !failure.damage) {
    klv::ui::message(Told(failure), "Posting", klv::ui::MessageIcon::Exclamation);
  } else {
    klv::ui::message(klv::db::error() + " Saving NetUser");
  }
  return false;
}

std::string LockHolderNotice() {
  const NETUSER_Record saved_net = NET;
  const std::string company = COMPANYID.clipped();
  std::string user, activity, station;
  NETUSER.clear();
  if (NETUSER.set() == 0) {
    while (NETUSER.next() == 0) {
      if (!(NET.CompanyID == company) || is_own_netuser_row(NET)) continue;
      if (clip(NET.Activity.view()).empty() || netuser_process_ended(NET)) continue;
      user = NET.UserID.clipped();
      activity = clip(NET.Activity.view());
      station = clip(NET.Station.view());
      break;
    }
  }
  NET = saved_net;
  if (user.empty()) return {};
  std::string text = "The company's files are in use: " + ShortUserName(user);
  if (!station.empty()) text += " at station " + station;
  return text + " is " + activity + ".|Please try again when they are finished.";
}

void InstallLockNotice() { klv::db::set_lock_explainer(LockHolderNotice); }

void AnnouncePosting(std::string_view activity, int posting_state) {
  const bool found = get_own_netuser_row() == 0;
  mark_own(NET, activity, posting_state);
  if (save_own_row(found) != 0) klv::ui::message(klv::db::error() + " Saving NetUser");
}

void ReleasePosting() {
  // The connection lost as the claim is given back (the server restarted, or this
  // station's session ended, after the posting): given back once more on a new connection,
  // so that the claim is not left behind for the other stations.
  for (int attempt = 1;; ++attempt) {
    if (get_own_netuser_row() == 0) {
      NET.Activity = "";
      NET.PostingState = 0;
      if (NETUSER.put() == 0) return;
    } else if (klv::db::errorcode() == klv::db::RecordNotFound || klv::db::errorcode() == 0) {
      return;  // no row: no claim to give back
    }
    const std::string sentence = klv::db::error_sentence();
    if (sentence.empty()) {
      klv::ui::message(klv::db::error() + " Saving NetUser");
      return;
    }
    if (attempt == 2) {
      klv::ui::message(sentence + " This station's claim on the posting could not be given back.", "Posting",
                       klv::ui::MessageIcon::Exclamation);
      return;
    }
  }
}

}  // namespace klvmisc
