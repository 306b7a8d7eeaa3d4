// What the subcontract invoice forms share: the entry rules (cost code shorthand, job ids,
// due dates, note wrapping, backcharge targets), the billing position and its figures, the
// save's payment fields and rows, and the commitment lines billed.
#include "klvap/subcontracts/SubFormCommon.hpp"

#include "klvap/invoices/UpdateAPInv.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"

namespace klvap::subcontracts {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
namespace rt = klv::rt;

// ---- entry rules -------------------------------------------------------------------------

std::string CostCodeShorthand(std::string_view typed, int len) {
  // Every length test runs on the clipped text, so blanks around an entry do not count. The
  // results that leave the entry alone return `typed` itself, not the clipped copy.
  const std::string t = clip(typed);
  const auto n = static_cast<int>(t.size());
  if (len <= 0 || n == 0) return std::string(typed);
  if (n == len) return t + "S";
  if (n == len + 1) {
    static constexpr char from[] = {'1', '2', '3', '.', '6', '9'};
    static constexpr char to[] = {'L', 'M', 'S', 'E', 'G', 'B'};
    // The two tables pair by position, so a new shorthand needs an entry at the same index in
    // both. With a length of 5, "031002" ends in "2", the second entry, and becomes "03100M".
    for (std::size_t i = 0; i < sizeof from; ++i)
      if (t.back() == from[i]) return t.substr(0, static_cast<std::size_t>(len)) + to[i];
    return std::string(typed);
  }
  // With a length of 5, "031" becomes "03100S".
  if (n < len) return t + std::string(static_cast<std::size_t>(len - n), '0') + "S";
  return std::string(typed);
}

std::string PadJobID(std::string_view typed, int len) {
  std::string t = clip(typed);
  // An empty entry stays empty instead of turning into a job of zeros, and a longer one is not
  // cut. With a length of 5, "12" becomes "12000".
  if (!t.empty() && static_cast<int>(t.size()) < len) t.append(static_cast<std::size_t>(len) - t.size(), '0');
  return t;
}

rt::Date DueDateForNewVendor(rt::Date d, std::string_view type, int n, int cutoff) {
  if (clip(type) == "N") return d + n;
  const rt::Long m = rt::month(d), y = rt::year(d);
  rt::Date due;
  if (n > 28) {
    // The last day of the next month is found as the day before the first of the month after it.
    // Late in the year the month number passes 12, so this relies on rt::date carrying it into the
    // next year.
    const rt::Date last = rt::date(m + 2, 1, y) - 1;
    due = last;
    // The wanted day is used only if the month reaches it; 31 always means the last day. An
    // invoice of 15 January 2023 with day 30 stays at 28 February, while one of 15 March with day
    // 29 is due on 29 April.
    if (n < 31 && n < rt::day(last)) due = rt::date(m + 1, n, y);
  } else {
    due = rt::date(m + 1, n, y);
  }
  // The extra month is counted from the due date already capped, so the shortened day is kept. An
  // invoice of 20 January 2023 with day 31 and cut-off 15 goes from 28 February to 28 March, not
  // to the 31st.
  if (cutoff != 0 && cutoff < rt::day(d)) due = rt::date(rt::month(due) + 1, rt::day(due), rt::year(due));
  return due;
}

rt::Date DueDateForInvoiceDate(rt::Date d, std::string_view type, int n, int cutoff) {
  if (clip(type) == "N") return d + n;
  // The comparison is strict: an invoice dated on the cut-off day itself still falls due in the
  // next month. With cut-off 15 and day 10, 15 January gives 10 February and 16 January gives 10
  // March.
  const int k = cutoff != 0 && cutoff < rt::day(d) ? 2 : 1;
  // There is no cap here, unlike the rule for a new vendor: an invoice of 15 January 2023 with day
  // 31 asks for 31 February, which runs on to 3 March.
  return rt::date(rt::month(d) + k, n, rt::year(d));
}

std::string WrapNoteText(std::string_view text) {
  std::string s(text);
  std::size_t i = 50;  // 1-based position
  // The clipped length bounds the scan, so blanks at the end of the note never become breaks. It
  // also keeps the index inside the string.
  while (clip(s).size() >= i) {
    if (s[i - 1] == ' ') {
      // The blank is replaced in place, so the text keeps its length. The search for the next
      // break starts 50 characters further on: a blank at position 53 is replaced and the next one
      // is sought from 103. A long word is never split, so a line may run past 50.
      s[i - 1] = '|';
      i += 50;
    } else {
      ++i;
    }
  }
  return s;
}

std::string CostLineRecordID(std::string_view job, std::string_view costCode, int codeLen) {
  const std::string code(costCode);
  const auto l = static_cast<std::size_t>(codeLen < 0 ? 0 : codeLen);
  // Each part is filled to a fixed width so that ids compare by position. Job "1001" and code
  // "03100S" with a code length of 5 give "1001" filled to 10, "03100" filled to 10 and "S" filled
  // to 4.
  std::string id = rt::left(job, 10);
  id += rt::left(code.substr(0, std::min(l, code.size())), 10);
  id += rt::left(l < code.size() ? std::string_view(code).substr(l) : std::string_view(), 4);
  return id;
}

std::string StoreBackchargeTarget(std::string_view type, std::string_view account, std::string_view job,
                                  std::string_view costCode, std::string_view current, int jobLen) {
  const std::string t = clip(type);
  // The job is filled before the code is appended because ReadBackchargeTarget splits at `jobLen`,
  // with no separator to go by. Job "12" with a length of 5 and code "03100S" are stored as "12",
  // three blanks and "03100S".
  if (t == "Job") return rt::left(clip(job), static_cast<std::size_t>(jobLen < 0 ? 0 : jobLen)) + clip(costCode);
  if (t == "G/L Account") return clip(account);
  return std::string(current);
}

// Reverses StoreBackchargeTarget, so both must be given the same job length. A type other than the
// two handled here leaves all three fields empty.
BackchargeTarget ReadBackchargeTarget(std::string_view type, std::string_view stored, int jobLen, int codeLen) {
  BackchargeTarget r;
  const std::string t = clip(type);
  const std::string s(stored);
  if (t == "G/L Account") {
    r.account = clip(s.substr(0, std::min<std::size_t>(12, s.size())));
  } else if (t == "Job") {
    const auto j = static_cast<std::size_t>(jobLen);
    r.job = clip(s.substr(0, std::min(j, s.size())));
    // A stored text no longer than the job part has no cost code, and the test also keeps substr
    // within the string. The code part is read as `codeLen` characters plus 4 for the cost type.
    if (s.size() > j) r.costCode = clip(s.substr(j, static_cast<std::size_t>(codeLen) + 4));
  }
  return r;
}

// ---- money -------------------------------------------------------------------------------

Real Percent(const Money& part, const Money& whole) {
  // A cost line without a budget, or a change-order invoice whose CurrentBudget is set to 0,
  // therefore shows 0 percent instead of dividing by zero.
  if (whole.is_zero()) return 0;
  return Dec::div(Dec::mul(part, Dec(100)), whole).to_double();
}

// For example, 10 percent of 1234.56 is 123.456 and gives 123.46.
Money RateOf(Real rate, const Money& amount) { return Money(rate / 100.0 * amount.to_double()); }

// ---- the billing position ------------------------------------------------------------------

Money OtherUnpostedBillings(std::string_view job, std::string_view costCode, long codid, unsigned long own) {
  Dec sum(0);
  const std::string c = clip(costCode);
  // The key narrows the rows to the job only; cost code, type and change-order line are tested row
  // by row below.
  for (const auto& other : klv::db::rows(APIBALIAS, APIBALIAS.KeyJobID, clip(job))) {
    if (other.InvoiceID == own) continue;
    if (other.BackCharged != 0 || other.ApprovedAmount < 0) continue;
    // The change-order line must match exactly, so billings on the base contract (0) and on each
    // change-order line add up separately.
    if (clip(other.Type) != "S" || clip(other.CostCode) != c || other.CODID != codid) continue;
    sum += other.ApprovedAmount;
  }
  return sum;
}

bool ReadChangeOrderLine(long codid) {
  // The buffer is cleared before the test for 0, so an invoice without a change order also leaves
  // no earlier line behind in JCCOD.
  JCCOD_FILE.clear();
  JCCOD.CODID = codid;
  if (codid == 0 || JCCOD_FILE.get(JCCOD_FILE.KeyCODID) != 0) return false;
  JCCOH_FILE.clear();
  // The line just read supplies the key of its change order, so the two reads cannot be swapped.
  JCCOH.COID = JCCOD.COID;
  return JCCOH_FILE.get(JCCOH_FILE.KeyCOID) == 0;
}

Money RetainedToDate(std::string_view job, std::string_view costCode) {
  Dec sum(0);
  for (const auto& posted : klv::db::rows(APINV, APINV.KeyJobCostCode, clip(job), clip(costCode))) {
    if (!posted.Posted) continue;
    // Retention of 500.00 with 200.00 applied and 100.00 waiting to be posted leaves 200.00
    // outstanding. The test below uses the absolute value, so a negative balance lowers the sum,
    // while a difference of 0.001 or less is ignored.
    const Dec outstanding =
        Dec(posted.Retention) - Dec(posted.RetentionBillingsApplied) - Dec(posted.RetentionToBePosted);
    if (rt::abs(outstanding) > Dec::from_double(0.001)) sum += outstanding;
  }
  return sum;
}

void CalcBillingPosition(BillingFigures& b, const APINVB_Record& inv, const JCCOST_Record& jcc,
                         const JCCOD_Record* cod) {
  // The base contract takes its figures from the cost line, a change-order invoice from its
  // change-order line. Without a change-order record the cost line serves even if the invoice
  // carries a CODID.
  if (inv.CODID == 0 || cod == nullptr) {
    b.CurrentBudget = jcc.CurrentBudget;
    b.OriginalBudget = jcc.OriginalBudget;
    b.OriginalContract = jcc.OriginalContract;
    b.OriginalQuantity = Dec(jcc.CurrentUnitBudget) - Dec(jcc.ChangeOrderUnits);
    b.ChangeOrders = Dec(jcc.CurrentBudget) - Dec(jcc.OriginalContract);
    b.OriginalUnitBudget = jcc.OriginalUnitBudget;
    b.ChangeOrderUnits = jcc.ChangeOrderUnits;
    b.CurrentUnitBudget = jcc.CurrentUnitBudget;
    b.UnitsToDate = jcc.UnitsToDate;
    b.PriorBillingAmount = Dec(jcc.CostToDate) - Dec(jcc.ExcludedToDate);
    b.ChangeOrderBudget = 0;
  } else {
    // The zero CurrentBudget matters later: the percentages taken on it come out as 0 for a
    // change-order invoice.
    b.CurrentBudget = b.OriginalBudget = b.OriginalContract = 0;
    b.OriginalUnitBudget = b.CurrentUnitBudget = b.OriginalQuantity = 0;
    b.ChangeOrders = cod->BudgetRevisionAmt;
    b.ChangeOrderUnits = cod->RevisionUnits;
    b.UnitsToDate = cod->UnitsToDate;
    b.PriorBillingAmount = Dec(cod->CostToDate) - Dec(cod->ExcludedToDate);
    b.ChangeOrderBudget = cod->BudgetRevisionAmt;
  }
  b.RetentionRate = jcc.RetentionRate.to_double();
  b.UnitPrice = jcc.ContractUnitPrice;
  // Up to here the prior billing holds only the cost to date less the excluded part. The other
  // unposted invoices are added before the percentage is taken, so that it covers both.
  b.PriorBillingAmount =
      Dec(b.PriorBillingAmount) + Dec(OtherUnpostedBillings(inv.JobID.view(), inv.CostCode.view(), inv.CODID,
                                                            inv.InvoiceID));
  if (inv.CODID == 0 || cod == nullptr) {
    b.PriorBillingPercent = Percent(b.PriorBillingAmount, jcc.CurrentBudget);
  } else {
    b.PriorBillingPercent = Percent(b.PriorBillingAmount, cod->BudgetRevisionAmt);
    // The rate the invoice really carries replaces the cost line's rate. This reads
    // ThisInvoiceAmount, which this function does not set itself.
    if (inv.Retention != 0 && b.ThisInvoiceAmount != 0) b.RetentionRate = Percent(inv.Retention, b.ThisInvoiceAmount);
  }
}

// Call this after CalcBillingPosition, which fills the prior billing, the current budget and the
// units to date read here.
void OpeningFigures(BillingFigures& b, const APINVB_Record& inv, bool changeOrder) {
  b.BackCharges = Dec(inv.BackCharged) + Dec(inv.WCSurchargeAmount);
  // ApprovedAmount is stored after backcharges, so they are added back to get the gross. Approved
  // 900.00, backcharged 80.00 and surcharge 20.00 give a gross of 1000.00; with retention of
  // 100.00 the net is 800.00.
  b.GrossAmount = Dec(inv.ApprovedAmount) + Dec(b.BackCharges);
  b.NetAmount = Dec(b.GrossAmount) - Dec(b.BackCharges) - Dec(inv.Retention);
  b.ThisInvoiceAmount = b.GrossAmount;
  b.BilledToDate = Dec(b.ThisInvoiceAmount) + Dec(b.PriorBillingAmount);
  if (!changeOrder) {
    b.ThisInvoicePercent = Percent(b.ThisInvoiceAmount, b.CurrentBudget);
    b.BilledToDatePercent = Percent(b.BilledToDate, b.CurrentBudget);
  }
  // The rates are worked back from the stored amounts, so cent rounding shows: 123.46 retained on
  // 1234.56 reopens a little above 10 percent.
  b.RetentionRate = Percent(inv.Retention, Dec(inv.ApprovedAmount) + Dec(inv.BackCharged) + Dec(inv.WCSurchargeAmount));
  b.DiscountRate = Percent(inv.Discount, Dec(inv.ApprovedAmount) - Dec(inv.NonDiscountable));
  b.InsBackChargeRate = Percent(inv.WCSurchargeAmount, b.ThisInvoiceAmount);
  b.BilledToDateQuantity = Dec(b.UnitsToDate) + Dec(inv.Quantity);
}

// The order matters, as each figure feeds the next. An amount of 1000.00 at a 2 percent surcharge
// gives 20.00; with 80.00 backcharged, approved is 900.00. Retention of 100.00 makes the net
// 800.00, and a 1 percent discount on 900.00 less 100.00 is 8.00.
void RecalcTotals(BillingFigures& b, APINVB_Record& inv) {
  b.GrossAmount = b.ThisInvoiceAmount;
  inv.WCSurchargeAmount = RateOf(b.InsBackChargeRate, b.GrossAmount);
  b.BackCharges = Dec(inv.BackCharged) + Dec(inv.WCSurchargeAmount);
  inv.ApprovedAmount = Dec(b.ThisInvoiceAmount) - Dec(b.BackCharges);
  b.NetAmount = Dec(b.GrossAmount) - Dec(b.BackCharges) - Dec(inv.Retention);
  // The non-discountable part follows the retention on every pass, replacing whatever it held, and
  // must be set before the discount that subtracts it.
  inv.NonDiscountable = inv.Retention;
  inv.Discount = RateOf(b.DiscountRate, Dec(inv.ApprovedAmount) - Dec(inv.NonDiscountable));
}

namespace {

void RetentionDefault(BillingFigures& b, APINVB_Record& inv) {
  // Only an empty retention is filled, so an amount already there survives a change of the billed
  // figures.
  if (b.RetentionRate != 0 && inv.Retention == 0) inv.Retention = RateOf(b.RetentionRate, b.ThisInvoiceAmount);
}

// From this invoice's amount: billed to date and both percentages.
void FromThisInvoice(BillingFigures& b) {
  b.BilledToDate = Dec(b.ThisInvoiceAmount) + Dec(b.PriorBillingAmount);
  b.ThisInvoicePercent = Percent(b.ThisInvoiceAmount, b.CurrentBudget);
  b.BilledToDatePercent = Percent(b.BilledToDate, b.CurrentBudget);
}

void FromQuantity(BillingFigures& b, APINVB_Record& inv) {
  // Without a unit price the quantity stands alone: no amount, retention or total is touched.
  if (b.UnitPrice == 0) return;
  b.ThisInvoiceAmount = Dec::mul(inv.Quantity, b.UnitPrice);
  FromThisInvoice(b);
  // Retention is filled before the totals because net, non-discountable and discount all read it.
  RetentionDefault(b, inv);
  RecalcTotals(b, inv);
}

}  // namespace

// The figure just entered is taken as given and its counterparts are derived from it. Most entries
// then fall through to RecalcTotals; those that return have either run it already or must not run
// it.
void TakeBillingEntry(BillingEntry entry, BillingFigures& b, APINVB_Record& inv) {
  switch (entry) {
    case BillingEntry::BilledToDate:
      // With 45,000.00 billed before, an entry of 60,000.00 makes this invoice 15,000.00; on a
      // budget of 100,000.00 the percentages become 60 and 15.
      b.ThisInvoiceAmount = Dec(b.BilledToDate) - Dec(b.PriorBillingAmount);
      b.BilledToDatePercent = Percent(b.BilledToDate, b.CurrentBudget);
      b.ThisInvoicePercent = Percent(b.ThisInvoiceAmount, b.CurrentBudget);
      RetentionDefault(b, inv);
      break;
    case BillingEntry::BilledToDatePercent:
      b.BilledToDate = RateOf(b.BilledToDatePercent, b.CurrentBudget);
      b.ThisInvoiceAmount = Dec(b.BilledToDate) - Dec(b.PriorBillingAmount);
      b.ThisInvoicePercent = Percent(b.ThisInvoiceAmount, b.CurrentBudget);
      RetentionDefault(b, inv);
      break;
    case BillingEntry::BilledToDateQuantity:
      // The entered quantity is cumulative: 120 units to date with 100 already on file leave 20
      // for this invoice.
      inv.Quantity = Dec(b.BilledToDateQuantity) - Dec(b.UnitsToDate);
      FromQuantity(b, inv);
      // FromQuantity runs the totals itself when there is a unit price.
      return;
    case BillingEntry::ThisInvoice:
      FromThisInvoice(b);
      // Only this invoice's own amount takes the retention at the rate again.
      if (b.RetentionRate != 0) inv.Retention = RateOf(b.RetentionRate, b.ThisInvoiceAmount);
      break;
    case BillingEntry::ThisInvoicePercent:
      b.ThisInvoiceAmount = RateOf(b.ThisInvoicePercent, b.CurrentBudget);
      b.BilledToDate = Dec(b.ThisInvoiceAmount) + Dec(b.PriorBillingAmount);
      b.BilledToDatePercent = Percent(b.BilledToDate, b.CurrentBudget);
      RetentionDefault(b, inv);
      break;
    case BillingEntry::ThisInvoiceQuantity:
      b.BilledToDateQuantity = Dec(inv.Quantity) + Dec(b.UnitsToDate);
      FromQuantity(b, inv);
      return;
    case BillingEntry::Retention:
      b.RetentionRate = Percent(inv.Retention, b.ThisInvoiceAmount);
      if (inv.NonDiscountable == 0) inv.NonDiscountable = inv.Retention;
      break;
    case BillingEntry::RetentionRate:
      inv.Retention = RateOf(b.RetentionRate, b.ThisInvoiceAmount);
      if (inv.NonDiscountable == 0) inv.NonDiscountable = inv.Retention;
      break;
    case BillingEntry::BackCharged:
    case BillingEntry::SurchargeRate:
      // These two are inputs of RecalcTotals, so nothing needs deriving first.
      break;
    case BillingEntry::SurchargeAmount:
      // RecalcTotals computes the surcharge from its rate, so the entered amount must become a
      // rate first or it would be overwritten. 20.00 on a gross of 1000.00 becomes 2 percent and
      // comes back as 20.00.
      b.InsBackChargeRate = Percent(inv.WCSurchargeAmount, b.GrossAmount);
      break;
    case BillingEntry::DiscountRate:
      inv.Discount = RateOf(b.DiscountRate, Dec(inv.ApprovedAmount) - Dec(inv.NonDiscountable));
      // The discount feeds no other total, so the recalculation is skipped.
      return;
    case BillingEntry::DiscountAmount:
      b.DiscountRate = Percent(inv.Discount, Dec(inv.ApprovedAmount) - Dec(inv.NonDiscountable));
      // Returning here keeps the discount exactly as entered; RecalcTotals would compute it again
      // from the rate.
      return;
  }
  RecalcTotals(b, inv);
}

// ---- the save ---------------------------------------------------------------------------------

void SetPaymentFields(APINVB_Record& inv) {
  // Both retention fields start from 0 whichever way the invoice is paid.
  inv.RetentionPayments = 0;
  inv.RetentionBillingsApplied = 0;
  if (inv.Prepaid == 1 || inv.Prepaid == 2)
    invoices::SetPaidFields(inv);
  else
    invoices::ResetOpenInvoice(inv);
}

std::string WritePayment(const APINVB_Record& inv) {
  // The old payment goes first, even for an open invoice, so saving twice does not add a second
  // row and an invoice changed from prepaid to open keeps none.
  if (std::string e = invoices::ClearPayments(inv.InvoiceID); !e.empty()) return e;
  if (inv.Prepaid != 1 && inv.Prepaid != 2) return {};
  // The same amount on a new invoice and a changed one: what the invoice records as paid.
  return invoices::AddPayment(inv, {.hand_check = inv.Prepaid});  // 1 hand check or debit card, 2 credit card
}

std::string DeleteInvoiceRows(unsigned long invoice) {
  // A blank record carrying only the id is not prepaid, so WritePayment clears the old payment and
  // adds nothing. The invoice record itself is not deleted here.
  APINVB_Record none{};
  none.InvoiceID = static_cast<rt::ULong>(invoice);
  if (std::string e = WritePayment(none); !e.empty()) return e;
  if (klv::db::remove_rows(APDETB, APDETB.KeyInvoiceID, none.InvoiceID) != 0) return klv::db::error() + " Deleting APDetB";
  return DeleteCommitmentLinks(invoice);
}

std::string BackUpBatchFiles() { return invoices::CopyUnpostedInvoiceFiles(); }

// ---- commitments -----------------------------------------------------------------------------

std::vector<CommitmentLine> CommitmentLines(long poid, unsigned long invoice) {
  std::vector<CommitmentLine> lines;
  if (poid == 0) return lines;
  // Reading the links below goes through the shared POR buffer; the guard preserves the record it
  // held.
  const klv::abc::BufferGuard keepLink(POR);
  for (const auto& p : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, static_cast<rt::Long>(poid))) {
    CommitmentLine l;
    l.DetailID = p.DetailID;
    l.SequenceNo = p.SequenceNo;
    l.Description = clip(p.Description);
    l.Original = p.PreTaxAmount;
    l.Previous = p.CommittedPrice;
    l.ThisCommitment = p.TotalAmount;
    lines.push_back(std::move(l));
  }
  // An invoice not yet saved has no id and so no links; its lines keep 0 as the amount billed.
  if (invoice == 0) return lines;
  for (auto& l : lines) {
    // The buffer is cleared for each line so that only the two key fields set next decide the
    // lookup. A line without a link row keeps its 0.
    POREC.clear();
    POR.DetailID = static_cast<rt::ULong>(l.DetailID);
    POR.InvoiceID = static_cast<rt::ULong>(invoice);
    if (POREC.get(POREC.KeyInvoiceDetail) == 0) l.ThisInvoice = POR.TotalThisInvoice;
  }
  return lines;
}

Money CommitmentBilled(const std::vector<CommitmentLine>& lines) {
  Money sum;
  for (const auto& l : lines) sum = sum + l.ThisInvoice;
  return sum;
}

std::string DeleteCommitmentLinks(unsigned long invoice) {
  if (klv::db::remove_rows(POREC, POREC.KeyInvoiceID, static_cast<rt::ULong>(invoice)) != 0)
    return klv::db::error() + " Deleting PORec";
  return {};
}

std::string WriteCommitmentLinks(const APINVB_Record& inv, const std::vector<CommitmentLine>& lines) {
  // Links are removed and written anew rather than updated, so a line whose amount was set to 0
  // loses its link.
  if (std::string e = DeleteCommitmentLinks(inv.InvoiceID); !e.empty()) return e;
  const klv::abc::BufferGuard keepLine(APDB);
  const klv::abc::BufferGuard keepLink(POR);
  if (klv::db::remove_rows(APDETB, APDETB.KeyInvoiceID, inv.InvoiceID) != 0) return klv::db::error() + " Deleting APDetB";
  // The test comes after both removals, so an invoice taken off its commitment keeps neither links
  // nor distribution lines.
  if (inv.POID == 0) return {};
  for (const auto& l : lines) {
    // Only 0 is skipped; a negative amount is written like any other.
    if (l.ThisInvoice == 0) continue;
    // Clearing keeps fields that are not set here from carrying over from the previous line.
    APDETB.clear();
    APDB.InvoiceID = inv.InvoiceID;
    APDB.DetailType = "Job";
    // Each distribution line carries the invoice's own job and cost code; only amount and
    // description come from the commitment line.
    APDB.JobID = inv.JobID;
    APDB.CostCode = inv.CostCode;
    APDB.AccountDisplay = "Job: " + clip(inv.JobID) + " " + inv.CostCode.str();
    APDB.Amount = l.ThisInvoice;
    APDB.TotalAmount = l.ThisInvoice;
    APDB.Description = l.Description.substr(0, 100);
    if (APDETB.add() != 0) return klv::db::error() + " Adding APDetB";
    POREC.clear();
    POR.DetailID = static_cast<rt::ULong>(l.DetailID);
    POR.InvoiceID = inv.InvoiceID;
    POR.LinkType = "I";
    POR.Kept = 0;
    // CommitmentLines reads this amount back as ThisInvoice when the invoice is opened again,
    // finding it by the detail and invoice ids set above.
    POR.TotalThisInvoice = l.ThisInvoice;
    if (POREC.add() != 0) return klv::db::error() + " Adding PORec";
  }
  return {};
}

}  // namespace klvap::subcontracts
