// What every posting shares: the journal's number, its ledger rows and the balances they
// move, the fiscal periods, the audit line, and the refusal that undoes the posting.
#include "siblings/klvmisc/posting_ledger.hpp"

#include <algorithm>

#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/GLBAL.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"

namespace klvmisc::posting {

using namespace klvdata;

namespace {

// The operation text follows the database's error text directly, so callers pass it with a leading
// space. Throwing Refused turns a file error into a refusal of the whole posting.
[[noreturn]] void file_failure(std::string_view operation) {
  throw Refused(klv::db::error() + std::string(operation));
}

// Reads whatever row the GLF buffer holds and sets found without a test, so call it only after a
// successful read of GLFISCAL. Only the status O, in either case, counts as open.
Period period_from_buffer() {
  Period p;
  p.number = GLF.FiscalPeriod;
  p.label = GLF.Label.clipped();
  p.open = klv::rt::upper(GLF.Status.clipped()) == "O";
  p.found = true;
  return p;
}

}  // namespace

// Runs its own scan over GLFISCAL and puts back only the record buffer, so don't call it from
// inside another loop over that file. A date in no period answers a Period with found false.
Period PeriodOf(klv::rt::Long date) {
  const GLFISCAL_Record saved = GLF;
  Period found;
  GLFISCAL.clear();
  if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp) == 0) {
    while (GLFISCAL.next() == 0) {
      // Both end dates belong to the period; if two periods overlap, the first in key order wins.
      if (GLF.StartDate <= date && date <= GLF.EndDate) {
        found = period_from_buffer();
        break;
      }
    }
  }
  GLF = saved;
  return found;
}

Periods::Periods() {
  const GLFISCAL_Record saved = GLF;
  GLFISCAL.clear();
  if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp) == 0)
    while (GLFISCAL.next() == 0) spans_.push_back({GLF.StartDate, GLF.EndDate, period_from_buffer()});
  GLF = saved;
}

// Searching in the order read keeps the answer equal to PeriodOf's even when spans overlap. With
// no match the default Period has found false, which Journal::post() refuses for any non-zero row.
Period Periods::of(klv::rt::Long date) const {
  for (const Span& s : spans_)
    if (s.start <= date && date <= s.end) return s.period;
  return {};
}

Period PeriodNumbered(long number) {
  const GLFISCAL_Record saved = GLF;
  Period found;
  GLFISCAL.clear();
  GLF.FiscalPeriod = static_cast<klv::rt::Short>(number);
  if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp) == 0) found = period_from_buffer();
  GLF = saved;
  return found;
}

Journal::Journal(std::string_view code) : code_(code) {
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) throw Refused("The company settings could not be read.");
  // Journals numbered by other parts of the ledger are never reused.
  long used = 0;
  // Reading backwards from the end of the journal number key gives the highest number in use; an
  // empty ledger leaves used at 0.
  GLTRANS.clear();
  if (GLTRANS.set(GLTRANS.KeyJournalNo) == 0 && GLTRANS.previous() == 0) used = static_cast<long>(GLT.JournalNo.units());
  // The scan ends here: the rows it read ahead would otherwise be checked against every
  // ledger row the posting adds (on the server, two look-ups of each).
  (void)GLTRANS.set(GLTRANS.KeyJournalNo);
  // The number alone is written, counted on from the one on file.
  if (klv::db::put_afresh(SYSTEMS, [&] {
        // The larger of the counter and the highest ledger number is taken: with the counter at
        // 120 and a ledger row numbered 125, this journal gets 126 and the counter is saved as
        // 126. Setting number_ here keeps it equal to the value written.
        number_ = std::max<long>(SYS.LastJournalNo, used) + 1;
        SYS.LastJournalNo = static_cast<klv::rt::Long>(number_);
      }) != 0)
    file_failure(" Saving Systems");
  missing_ = SYS.MissingAccounts.clipped();
}

// Each account is looked up in the chart at most once per journal, because both outcomes are
// remembered. A blank account counts as unknown without a read.
std::string Journal::account_or_missing(const std::string& account) {
  if (std::find(known_.begin(), known_.end(), account) != known_.end()) return account;
  if (std::find(unknown_.begin(), unknown_.end(), account) == unknown_.end()) {
    GLMASTER.clear();
    GLM.Account = account;
    if (!account.empty() && GLMASTER.get(GLMASTER.KeyAccount) == 0) {
      known_.push_back(account);
      return account;
    }
    unknown_.push_back(account);
  }
  if (missing_.empty()) {
    throw Refused("The account " + (account.empty() ? std::string("(blank)") : account) +
                  " is not in the chart of accounts and the company has no account for missing accounts.");
  }
  return missing_;
}

klv::rt::ULong Journal::post(const Row& row) {
  // This test comes before the period check, so a zero row is dropped even without a period; the
  // caller gets 0 instead of a record id.
  if (row.amount == 0) return 0;
  // Only the period's existence is checked here; whether it is open is left to the caller.
  if (!row.period.found) throw Refused("A ledger row has no fiscal period.");
  Cents amount = row.amount;
  char side = row.side;
  // A debit of -500 is written as a credit of 500, so stored amounts are always positive and the
  // totals below add up by the final side.
  if (amount < 0) {  // a negative debit is a credit and the other way round
    amount = -amount;
    side = side == 'D' ? 'C' : 'D';
  }
  const std::string account = account_or_missing(row.account);
  GLTRANS.clear();
  GLT.VendorID = row.vendor;
  GLT.JournalCode = code_;
  GLT.TransDate = row.date;
  GLT.CheckNo = row.check_no;
  GLT.Description = Clip60(row.description);
  GLT.DebitCredit = std::string(1, side);
  GLT.Amount.set_units(amount);
  GLT.AccountNumber = account;
  GLT.FiscalPeriod = row.period.number;
  GLT.FiscalPeriodLabel = row.period.label;
  GLT.JournalNo.set_units(number_);
  GLT.VoidReference = row.void_reference;
  if (bulk_.add(GLTRANS) != 0) file_failure(" Adding GLTrans");
  const klv::rt::ULong id = GLT.RecordID;

  // Balances are gathered under the account actually written, which may be the one for missing
  // accounts. A debit of 500 and a credit of 200 to one account and period leave a single delta of
  // 300.
  const Cents delta = side == 'D' ? amount : -amount;
  auto moved = std::find_if(moved_.begin(), moved_.end(),
                            [&](const Moved& m) { return m.period == row.period.number && m.account == account; });
  if (moved == moved_.end())
    moved_.push_back({account, row.period.number, delta});
  else
    moved->delta += delta;
  (side == 'D' ? debits_ : credits_) += amount;
  ++rows_;
  return id;
}

void Journal::finish() {
  // Checked before the flush and before any balance is touched. The totals cover every row posted,
  // so call this once, after the last post().
  if (debits_ != credits_) throw Refused("The journal of this posting does not balance; nothing was posted.");
  // The rows held back (ledger rows and the posting's others) reach the server here.
  if (bulk_.flush() != 0) file_failure(" Adding the posting's rows");
  // Inside the posting's transaction, like the rows: the balances equal the sums of the
  // ledger rows when it commits, and a refusal undoes both.
  for (const Moved& m : moved_) {
    GLBAL.clear();
    GLBL.AccountNumber = m.account;
    GLBL.FiscalPeriod = static_cast<klv::rt::Short>(m.period);
    if (GLBAL.get(GLBAL.KeyAccountFP) == 0) {
      // A delta of zero needs no write when the balance row exists; when it doesn't, a row is
      // still added below, with a balance of 0.
      if (m.delta == 0) continue;
      GLBL.Balance.set_units(GLBL.Balance.units() + m.delta);
      if (GLBAL.put() != 0) file_failure(" Saving GLBal");
    } else {
      // The buffer is cleared again after the failed lookup so that the new row carries only the
      // three fields set here.
      GLBAL.clear();
      GLBL.AccountNumber = m.account;
      GLBL.FiscalPeriod = static_cast<klv::rt::Short>(m.period);
      GLBL.Balance.set_units(m.delta);
      if (GLBAL.add() != 0) file_failure(" Adding GLBal");
    }
  }
  // Emptied so that the same deltas can't be added to the balances a second time.
  moved_.clear();
}

// Each account falls back to its Default field when the first is blank, and stays empty if both
// are or if SYSTEMS can't be read; no refusal is thrown here. The caller's SYS buffer is restored.
Defaults CompanyDefaults() {
  const SYSTEMS_Record saved = SYS;
  Defaults d;
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) {
    d.ap = SYS.APAccount.clipped();
    if (d.ap.empty()) d.ap = SYS.DefaultAPAccount.clipped();
    d.retention = SYS.SPAccount.clipped();
    if (d.retention.empty()) d.retention = SYS.DefaultSPAccount.clipped();
    d.checking = SYS.CheckingAccount.clipped();
    if (d.checking.empty()) d.checking = SYS.DefaultCheckingAccount.clipped();
  }
  SYS = saved;
  return d;
}

// Leaves the NETUSER, SYSTEMS, CONTROL and POSTLOG buffers changed, unlike CompanyDefaults(), so
// callers must not count on their contents afterwards. A missing SYSTEMS or CONTROL row only
// leaves its fields unset, but a failed add refuses the posting.
void LogPosting(std::string_view text, long journal) {
  int users = 0;
  NETUSER.clear();
  if (NETUSER.set() == 0)
    while (NETUSER.next() == 0) ++users;
  SYSTEMS.clear();
  const bool have_systems = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
  CONTROL.clear();
  const bool have_control = CONTROL.set() == 0 && CONTROL.next() == 0;
  POSTLOG.clear();
  PLG.Kind = "P";
  PLG.Text = std::string(text);
  PLG.UserID = USERID.clipped();
  PLG.JournalNo = static_cast<klv::rt::Long>(journal);
  if (have_systems) {
    PLG.DataVersion = SYS.DataVersion;
    PLG.SystemDate = SYS.SystemDate;
  }
  if (have_control) PLG.Installation = CTRL.InstallationID.clipped().substr(0, 20);
  // The count is capped at 255, the most a byte holds; otherwise 256 users would be stored as 0.
  PLG.UserCount = static_cast<klv::rt::Byte>(std::min(users, 255));
  PLG.Date = klv::rt::today();
  PLG.Time = klv::rt::clock();
  if (POSTLOG.add() != 0) file_failure(" Adding PostLog");
}

// The parts add up to total exactly whenever there is at least one weight. Splitting 100 over 200,
// 0, 100, 0 gives 66, 0, 34, 0: the first share is cut from 66.67 and the last non-zero weight
// takes what is left.
std::vector<Cents> Split(Cents total, const std::vector<Cents>& weights) {
  std::vector<Cents> parts(weights.size(), 0);
  if (weights.empty()) return parts;
  Cents sum = 0;
  std::size_t last = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    sum += weights[i];
    if (weights[i] != 0) last = i;
  }
  // Also reached when positive and negative weights cancel, such as 5 and -5; it keeps the
  // division below from dividing by zero.
  if (sum == 0) {
    parts[0] = total;
    return parts;
  }
  Cents given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (i == last) {
      parts[i] = total - given;
      break;
    }
    // The product of two 64-bit amounts can exceed 64 bits, so it is formed in 128 bits before
    // dividing. The division cuts towards zero.
    const __int128 p = static_cast<__int128>(total) * weights[i] / sum;
    parts[i] = static_cast<Cents>(p);
    given += parts[i];
  }
  return parts;
}

std::string Clip60(std::string s) {
  if (s.size() > 60) s.resize(60);
  return s;
}

}  // namespace klvmisc::posting
