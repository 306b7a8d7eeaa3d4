#pragma once
// What every kind of posting shares: the journal of one posting (its number, its general
// ledger rows and the balances they move), the fiscal periods, the audit line and the
// refusal that undoes a posting.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/bulk.hpp"
#include "platform/rt/types.hpp"

namespace klvmisc::posting {

using Cents = std::int64_t;

// A posting that cannot go on: the whole posting is rolled back and `what()` is shown to
// the user (caption "Posting", exclamation icon).
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The user chose not to go on: the posting is rolled back without a further message.
struct Cancelled {};

// The fiscal period holding a date (GLFISCAL: StartDate <= date <= EndDate).
struct Period {
  klv::rt::Short number = 0;
  std::string label;
  bool open = false;
  bool found = false;
};
Period PeriodOf(klv::rt::Long date);
// The period of that number (found false when there is none).
Period PeriodNumbered(long number);

// The fiscal periods read once, for a posting that asks for the periods of many dates (a
// round trip or two each on a server): of(date) answers what PeriodOf(date) answered when
// they were read.
class Periods {
 public:
  Periods();
  Period of(klv::rt::Long date) const;

 private:
  struct Span {
    klv::rt::Long start = 0, end = 0;
    Period period;
  };
  std::vector<Span> spans_;  // in the order PeriodOf reads them
};

// One ledger row to write.
struct Row {
  std::string account;
  char side = 'D';  // 'D' debit, 'C' credit
  Cents amount = 0;
  std::string description;
  std::string check_no;
  klv::rt::ULong vendor = 0;
  klv::rt::Long date = 0;
  Period period;
  klv::rt::Long void_reference = 0;
};

// The journal of one posting. Opening takes the next journal number from the company's
// counter (SYS:LastJournalNo); every row is a GLTRANS row with journal code "A/P" and this
// number (another journal code for entries that are not payables postings, such as the
// general journal's "G/J"), and its amount moves the account's GLBAL balance of the row's
// period (debits add, credits subtract). An account that GLMASTER does not hold is posted to
// SYS:MissingAccounts instead. Must run inside the posting's transaction.
// On a database server the rows are added in bulk: numbered as they are posted, and sent
// many in a statement before the posting's next read, at finish() or at its commit; the
// posting's other new rows may go the same way (rows_added()).
class Journal {
 public:
  explicit Journal(std::string_view code = "A/P");
  long number() const { return number_; }
  // Writes the row; answers the GLTRANS record id. The balance the row moves is written
  // by finish(), once for each account and period.
  klv::rt::ULong post(const Row& row);
  // The bulk add the posting's other new rows go through (the file's buffer, as add()
  // takes it; the numbers given are in the buffer on return): sent with the ledger rows.
  klv::db::BulkAdd& rows_added() { return bulk_; }
  // Debits and credits written so far, by cents (they must agree at the end).
  Cents debits() const { return debits_; }
  Cents credits() const { return credits_; }
  int rows() const { return rows_; }
  // Refuses the posting when the journal does not balance, else writes the balances its
  // rows moved (GLBAL: one read and one write for each account and period).
  void finish();

 private:
  std::string account_or_missing(const std::string& account);
  std::string code_;
  long number_ = 0;
  Cents debits_ = 0, credits_ = 0;
  int rows_ = 0;
  std::string missing_;
  std::vector<std::string> known_, unknown_;
  // What the rows moved, by account and period, in the order first met.
  struct Moved {
    std::string account;
    long period = 0;
    Cents delta = 0;
  };
  std::vector<Moved> moved_;
  klv::db::BulkAdd bulk_{klv::db::BulkAdd::Numbers::Reserved};
};

// The company's default accounts (SYSTEMS).
struct Defaults {
  std::string ap, retention, checking;
};
Defaults CompanyDefaults();

// The audit line of a posting (POSTLOG kind "P").
void LogPosting(std::string_view text, long journal);

// Splits `total` over `weights` in proportion (the last non-zero weight takes the rest);
// with all weights 0 the first part takes everything.
std::vector<Cents> Split(Cents total, const std::vector<Cents>& weights);

// "Vendor <id> invoice <no>" texts and the like are clipped to the ledger's 60 characters.
std::string Clip60(std::string s);

}  // namespace klvmisc::posting
