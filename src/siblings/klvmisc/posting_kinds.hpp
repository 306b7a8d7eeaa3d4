#pragma once
// The kinds of posting that POSTINGCONTROL runs. Each runs inside the posting's
// transaction, writes through the journal and answers the text of its audit line; a
// refusal throws posting::Refused and the whole posting is rolled back.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "klvdata/files/APDETAIL.hpp"
#include "siblings/klvmisc/posting_ledger.hpp"

namespace klvmisc::posting {

// How long a posting waits for a batch's lock held at another station (an import into the
// batch, or a posting of it), as long as the posting's transaction waits for the company's
// write lock.
inline constexpr double BatchLockWaitSeconds = 10;

// "1 invoice", "2,014 invoices": a count as the posting's words give it, with its
// thousands separators as amounts have theirs.
std::string CountOf(std::size_t n, const char* one, const char* many);

// Type 9: the invoice batches in TAGQUE.
std::string PostInvoiceBatches(Journal& journal);

// Type 6: the payments a check run printed (APIP:Posted 2), dated GLOBALDATE in the fiscal
// period SELECTEDFISCALPERIOD.
std::string PostCheckRun(Journal& journal);
// What the last check run posting of this thread posted, as the clerk is told it.
std::string CheckRunPosted();
// What the check run asked to be done once its posting is committed (taken: the next
// call answers nothing until the run asks again).
std::function<void()> TakeCheckRunCommitted();

// Types 14 and 10: the invoice voids of TAGQUE, and the unposted check voids (APVOID).
std::string PostInvoiceVoids(Journal& journal);
std::string PostCheckVoids(Journal& journal);

// What the question showed of one invoice batch (`batch`), or of all the voids (0): how
// many, their total, and for voids the invoice or check numbers.
struct Figures {
  long batch = 0;
  std::size_t count = 0;
  Cents total = 0;
  std::vector<std::string> numbers;
  bool operator==(const Figures&) const = default;
};
// What a posting the person asked for will post, read before it posts: the question asked
// before it ("&Post"/"Cancel", caption `title`) and the word given after it (`done`, the
// journal added). `closed_periods`: a void's own fiscal period is not open, and the
// question says that its reversal goes into the current fiscal period. `shown`: the
// figures the question showed, which the posting compares with what it reads.
struct Outline {
  std::string title, question, done;
  bool closed_periods = false;
  std::vector<Figures> shown;
};
// Types 9, 10 and 14; nothing for other types, and for voids whose own period and the
// current period are both closed (the posting refuses them by itself).
std::optional<Outline> OutlinePosting(long type);

// What the posting writes must be what its question showed: the figures shown (none for
// a posting nobody was asked about). Set by the controller for each posting.
void ExpectAsShown(std::optional<std::vector<Figures>> shown);
// Inside the posting's transaction, after the batch's lock: the batch as read there
// (`dates`: its invoices' dates). A batch whose figures differ from the question's refuses
// the posting in a sentence; otherwise its figures are noted for the completion box.
void ReadAsShown(const Figures& read, const std::vector<klv::rt::Long>& dates);
// How many the question showed (the invoices of all its batches, or the voids); 0 for a
// posting nobody was asked about.
std::size_t ShownCount();
// The voids as read inside the posting's transaction, refused in a sentence when they
// differ from the question's.
void VoidsAsShown(const Figures& read, bool checks);
// What the invoice batch posting just committed wrote, as the completion box tells it
// ("Posted invoice batch 27:|1 invoice, total $5,677.50|into fiscal period 12/26.").
std::string InvoiceBatchesPosted();

// The current fiscal period: SYS:CurrentFiscalPeriod, else CURRENTFISCALPERIOD, else the
// period of today.
Period CurrentFiscalPeriod();

// Whether the reversals of voids whose own fiscal period is not open go into the current
// fiscal period (the person agreed in the posting's question); otherwise such a void
// refuses the posting. Set by the controller for each posting.
void AgreeToCurrentPeriod(bool agreed);

// An id that no posted or unposted invoice has and no invoice being entered holds.
klv::rt::Long FreshInvoiceId();

// Job cost to date of a job's budget line (`code`: its entry mask), of the job and of a
// change order (0: none) moved by `total` cents and `quantity` units of 0.0001. Noted
// only: WriteJobCosts() writes what the posting moved, each row once, before the posting
// ends; ForgetJobCosts() drops what a posting that did not end noted.
void MoveJobCost(const std::string& job, const std::string& code, klv::rt::ULong change_order, Cents total,
                 std::int64_t quantity);
void WriteJobCosts();
void ForgetJobCosts();

// The vendor's running figures after a posting moved them: APV:CurrentBalance by
// `balance`, and `paid` (cash paid, retention included) on `paid_date` into APHIST of its
// year and APV:PaidThisYear when that year is this year.
void MoveVendor(klv::rt::ULong vendor, Cents balance, Cents paid, klv::rt::Long paid_date);

// Every vendor's 1099 history rows held to the posting's commit, taken once (`held` says
// whether it was) by a posting that may add a vendor's row for a year, before it reads
// which rows there are and before it writes any vendor: a history form's save under way at
// another station commits first and its row is then added to, and one starting later waits
// for the posting and finds the posting's row.
void HoldHistoryRows(bool& held);

// Takes back what posting the invoice `invoice` did to stock and to the purchase order
// lines it billed, for its void: each Inventory line's stock leaves again (units its order
// line has received on packing slips stay: they came with the slip), and the order lines
// its links bill stand as if it had never been posted (invoiced, reconciliation, the
// order's reconciled totals, commitment and on order). `commitment`: a subcontract
// commitment invoice ('S'), whose links bill their "this invoice" fields. The links then
// name `copy`, the voided invoice's unposted copy, which bills the order again when it is
// posted; with no copy (0) they go.
void TakeBackInvoice(klv::rt::Long invoice, bool commitment, const std::vector<klvdata::APDETAIL_Record>& lines,
                     klv::rt::ULong copy);

// The back charge and the insurance surcharge withheld from a subcontractor: the invoice's
// approved amount is its gross less both, so the gross is the cost of the work. Each is
// debited to the invoice's lines (in proportion to them) and their jobs' cost to date, and
// credited where it is charged: the back charge to its G/L account ("G/L Account"), or to
// the job and cost code it names ("Job": the lines' account, and that cost code's cost to
// date goes down); the surcharge to its account. A back charge of type "None" has no
// target: nothing is posted for it. `sign` -1 reverses all of it (an invoice void).
struct Withheld {
  struct Line {
    std::string account, job, code;
    klv::rt::ULong change_order = 0;
    Cents weight = 0;
  };
  std::string name;        // the invoice as refusals name it
  std::string invoice_no;
  std::string type;        // APIB:BackChargeAccountType, clipped
  std::string target;      // APIB:BackChargeAccount as stored
  Cents back = 0, surcharge = 0;
  std::string surcharge_account;
  std::vector<Line> lines;
};
void PostWithheldAmounts(const Withheld& w, const Row& row, int sign, Journal& journal);

}  // namespace klvmisc::posting
