// The posting controller: the right each kind of posting needs read from the signed-in
// user's row, and the posting of that kind (invoice batches, check run, invoice and check
// voids) run in one transaction (the check run's own, which it ends), its journal balanced
// and logged, a refusal undoing it and told.
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "siblings/klvmisc/long_work.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "siblings/klvmisc/posting_kinds.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::ui::MessageIcon;

namespace {

// The right each kind of posting needs, and the refusal's text (its title: a right the
// user lacks, or rights that could not be read).
struct Right {
  bool allowed = false;
  std::string refusal;
  const char* title = "Access Denied";
};

Right RightFor(long type) {
  const USERFILE_Record saved = USR;
  USERFILE.clear();
  USR.UserID = USERID;
  const int read = USERFILE.get(USERFILE.KeyUserID);
  const bool found = read == 0;
  if (read != 0 && read != klv::db::RecordNotFound) {
    // A read that failed says nothing about the user's rights.
    const std::string why = USERFILE.error();
    USR = saved;
    return {false, RightsUnreadable(why), "Posting"};
  }
  Right r;
  switch (type) {
    case 9:
    case 6:
    case 14:
      r.allowed = found && USR.MayPostAP != 0;
      r.refusal = "This user is not allowed to post Accounts Payable invoices.";
      break;
    case 10:
      r.allowed = found && USR.MayVoidChecks != 0;
      r.refusal = "This user is not allowed to void checks.";
      break;
    default:
      r.refusal = "This kind of posting is not known.";
      break;
  }
  USR = saved;
  return r;
}

std::string RunKind(long type, posting::Journal& journal) {
  switch (type) {
    case 9:
      return posting::PostInvoiceBatches(journal);
    case 6:
      return posting::PostCheckRun(journal);
    case 14:
      return posting::PostInvoiceVoids(journal);
    case 10:
      return posting::PostCheckVoids(journal);
    default:
      throw posting::Refused("This kind of posting is not known.");
  }
}

// The posting itself: `asked` when a person asked for it (the question before it and the
// word after it, for invoice batches and voids), otherwise unattended with `agreed` as
// the answer about void reversals into the current fiscal period.
void Control(bool asked, bool agreed) {
  const long type = POSTTYPE;
  // Taken whatever becomes of the posting: only a committed one calls it.
  const std::function<void()> committed = type == 6 ? posting::TakeCheckRunCommitted() : nullptr;
  const Right right = RightFor(type);
  if (!right.allowed) {
    klv::ui::message(right.refusal, right.title, MessageIcon::Exclamation);
    POSTTYPE = 0;
    return;
  }
  if ((type == 9 || type == 14) && TAGQUE.records() == 0) {
    POSTTYPE = 0;
    return;
  }
  // A damaged company file is never posted into, whoever calls (a menu checked it just
  // before; a direct call, such as the robot's, is checked here). The unattended postings
  // of the demo generator post into the company it is making.
  if (asked && !TakeSoundCheck()) {
    if (PrePostCheck() != 0) {
      POSTTYPE = 0;
      return;
    }
    TakeSoundCheck();
  }
  // Before anything is written, the person is asked what is about to be posted: the batches
  // or voids, how many, the total and the fiscal periods. The check run asks its own
  // questions in its window.
  std::optional<posting::Outline> outline;
  if (asked) outline = posting::OutlinePosting(type);
  if (outline) {
    if (klv::ui::message(outline->question, outline->title, MessageIcon::Question, "&Post|Cancel",
                         outline->closed_periods ? 2 : 1) != 1) {
      POSTTYPE = 0;
      return;
    }
    agreed = outline->closed_periods;
  }
  posting::AgreeToCurrentPeriod(agreed);
  // What the posting writes is what the question showed; another station's write into a
  // batch or a void recorded since refuses it.
  posting::ExpectAsShown(outline ? std::optional(outline->shown) : std::nullopt);
  long journal_number = 0;
  // A check run hands over its own open transaction, which the posting ends: committed
  // when posted, rolled back after a refusal or a preview run. Other kinds open their own.
  const bool callers = type == 6 && klv::db::in_transaction();
  const bool preview = type == 6 && DECIMALVARIABLE == 1;
  std::string failure;
  std::string damage;  // the engine's words when a page the posting read was damaged
  bool cancelled = false;
  try {
    klv::db::Transaction tx;
    // Noted as the posting fails, before the rollback clears the thread's error.
    struct NoteDamage {
      std::string& damage;
      ~NoteDamage() {
        if (std::uncaught_exceptions() > 0 && klv::db::error_is_damage()) damage = klv::db::error();
      }
    } note_damage{damage};
    const int rc = BeginPostingWrite(tx, 10);
    if (rc != 0 && rc != klv::db::TransactionActive) throw posting::Refused(klv::db::error() + " Starting the posting");
    // Every write of the posting belongs to the caller's transaction, whatever files it
    // was opened over: a rollback undoes all of them.
    if (callers && klv::db::enlist_all() != 0) throw posting::Refused(klv::db::error() + " Starting the posting");
    // Past its first seconds the posting says how far it has come, until it is committed.
    LongWork work("Posting");
    posting::Journal journal;
    posting::ForgetJobCosts();
    const std::string text = RunKind(type, journal);
    const auto saving = [] { return std::string("Saving the posting"); };
    work.at(1, 1, saving);
    posting::WriteJobCosts();
    work.at(1, 1, saving);
    journal.finish();
    journal_number = journal.number();
    work.at(1, 1, saving);
    posting::LogPosting(text, journal.number());
    work.at(1, 1, saving);
    if (preview) {
      if (!callers) tx.rollback();
    } else if (callers) {
      if (klv::db::commit() != 0) throw posting::Refused(klv::db::error() + " Committing the posting");
    } else if (tx.commit() != 0) {
      throw posting::Refused(klv::db::error() + " Committing the posting");
    }
  } catch (const posting::Cancelled&) {
    cancelled = true;
  } catch (const posting::Refused& refused) {
    failure = refused.what();
  } catch (const std::exception& e) {  // an amount too large for its field, say
    failure = std::string("The posting failed; nothing was posted.|") + e.what();
  }
  if (callers && klv::db::in_transaction() && (preview || cancelled || !failure.empty())) klv::db::rollback();
  // Whatever the posting met first, a lost server is what the person needs to know (what
  // came before it may read as a missing record).
  bool lost_told = false;
  if (!failure.empty())
    if (const std::string lost = klv::db::connection_lost(); !lost.empty()) {
      failure = lost + " Nothing was posted.";
      lost_told = true;
    }
  // A write, read or commit of the posting that the company's files or their server
  // refused (another station's write that kept it out past its wait, a record changed or
  // taken away meanwhile, a key refused, a full disk) is told in the posting's words:
  // nothing was posted, with the data layer's sentence where it has one, rather than a
  // code or a saved change that never was. The transaction was rolled back whole.
  if (!failure.empty() && damage.empty() && !lost_told) {
    const klv::db::Failure f = klv::db::last_failure();
    const auto leads = [&failure](const std::string& words) { return !words.empty() && failure.rfind(words, 0) == 0; };
    if (leads(f.text) || leads(f.sentence))
      if (std::string told = PostingRefusedByFiles(f); !told.empty()) failure = std::move(told);
  }
  if (cancelled) {
    POSTTYPE = 0;
    return;
  }
  // Damage the engine met on the pages the posting read: the posting was rolled back whole,
  // and the person is told as a check before the posting tells it.
  if (!failure.empty() && !damage.empty()) {
    klv::ui::message(DamagedMessage(), "Posting", MessageIcon::Exclamation);
    POSTTYPE = 0;
    return;
  }
  if (!failure.empty()) {
    klv::ui::message(failure, "Posting", MessageIcon::Exclamation);
    POSTTYPE = 0;
    return;
  }
  if (preview) {
    POSTTYPE = 0;
    return;
  }
  POSTTYPE = 99;
  // What the posting wrote (and whatever other stations wrote since) is checked behind
  // the work before the next posting; none waits for it after a sound finding.
  klv::db::Database::check_damage_again();
  if (committed) committed();
  // The check run asked its own questions before; it is told what it posted all the same.
  // Invoice batches are told as the posting read them inside its transaction.
  const std::string done = outline && type == 9 ? posting::InvoiceBatchesPosted()
                           : outline            ? outline->done
                           : asked && type == 6 ? posting::CheckRunPosted()
                                                : "";
  if (!done.empty())
    klv::ui::message(done + "|Journal " + std::to_string(journal_number) + ".", "Posting Complete",
                     MessageIcon::Information);
}

}  // namespace

std::string RightsUnreadable(const std::string& error) {
  // A lost server is what the person needs to know, whatever the read answered.
  const std::string lost = klv::db::connection_lost();
  return "The rights of user " + USERID.clipped() + " could not be read" +
         (lost.empty() ? " (" + error + ")." : ": " + lost) + " Nothing was posted; try again.";
}

void POSTINGCONTROL() { Control(true, false); }

void PostUnasked(bool agreed) { Control(false, agreed); }

}  // namespace klvmisc
