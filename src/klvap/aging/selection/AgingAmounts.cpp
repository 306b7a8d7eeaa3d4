// The aging amounts: buckets by due date, the analysis sums of a row, the printed lines of
// an invoice with their status texts, the selected totals and the vendor totals' label.
#include "klvap/aging/selection/AgingAmounts.hpp"

#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap::aging {

namespace {

using klv::rt::clip;
using klv::rt::Dec;
using klv::rt::Value;

// Pictures pad to their full width, so the blanks are trimmed before the value is joined into a
// status text. It serves dates as well as amounts.
std::string AmountPic(const Value& v, const char* picture) { return klv::rt::trim(klv::rt::format(v, picture)); }

// The retention still held: the retention less what retention payment invoices billed.
Dec RetentionHeld(const PQRecord& r) { return r.PQRETENTION - r.PQRETENTIONBILLINGSAPPLIED; }

std::string PaidText(Long date, const std::string& checkNo) {
  return AmountPic(Value(date), "@d01b") + " " + CheckText(checkNo);
}

}  // namespace

// Dates are day numbers and each lower bound belongs to its bucket. With today = 1000, a due date
// of 1000 is current, 999 to 970 is 1-30, 969 to 940 is 31-60, 939 to 910 is 61-90, and 909 or
// less is over 90.
AgingBucket BucketOf(Long due, Long today) {
  if (due >= today) return AgingBucket::Current;
  if (due >= today - 30) return AgingBucket::Days1To30;
  if (due >= today - 60) return AgingBucket::Days31To60;
  if (due >= today - 90) return AgingBucket::Days61To90;
  return AgingBucket::Over90;
}

// Returns a reference, so callers add straight into the sum. Over90 leaves the switch for the
// final return, which gives the function a result on all paths.
Amount& AgingAnalysis::Open(AgingBucket b) {
  switch (b) {
    case AgingBucket::Current: return PROCOPENCURRENT;
    case AgingBucket::Days1To30: return PROCOPEN30;
    case AgingBucket::Days31To60: return PROCOPEN60;
    case AgingBucket::Days61To90: return PROCOPEN90;
    case AgingBucket::Over90: break;
  }
  return PROCOPEN91;
}

void AgingAnalysis::Add(const AgingAnalysis& o) {
  // The figures a block adds up; the 120-day bucket and the paid ones past current are not.
  using A = AgingAnalysis;
  // Totals are built from this list of member pointers: a new sum that is not entered here stays
  // in the vendor's figures and never reaches the ones added up from them.
  static constexpr Amount A::*kSummed[] = {
      &A::PROCGROSSDUE, &A::PROCTOTALPAID,   &A::PROCTOTALDISCOUNT, &A::PROCTOTALRETAINAGE,
      &A::PROCNETDUE,   &A::PROCOPENCURRENT, &A::PROCOPEN30,        &A::PROCOPEN60,
      &A::PROCOPEN90,   &A::PROCOPEN91,      &A::PROCPAIDCURRENT,   &A::PROCTSFP};
  for (const auto field : kSummed) this->*field += o.*field;
}

// For 1000 approved, 400 paid, no discount and 100 retention of which 40 is billed, the result is
// 560 with retention in aging and 500 without.
Amount AgedAmount(const PQRecord& r, const AgingOptions& options) {
  return r.PQAPPROVEDAMOUNT - r.PQAPIPAMOUNT - r.PQAPIPDISCOUNT -
         (options.retentionInAging ? r.PQRETENTIONBILLINGSAPPLIED.dec() : r.PQRETENTION.dec());
}

// A discount expiring today still counts, and an expiry of 0 counts as not running. With 20
// offered, 5 taken and something still due, the result is 15 up to the expiry date; from the next
// day it is the discount to be posted.
Amount DiscountCounted(const PQRecord& r, Long today) {
  const Dec grossDue = r.PQAPPROVEDAMOUNT - r.PQAPIPAMOUNT - r.PQAPIPDISCOUNT - r.PQRETENTIONBILLINGSAPPLIED;
  const bool running = r.PQDISCOUNTEXPIRES != 0 && r.PQDISCOUNTEXPIRES >= today;
  if ((!grossDue.is_zero() || r.PQPENDINGPAYMENTS != 0) && running) return r.PQDISCOUNT - r.PQAPIPDISCOUNT;
  return r.PQDISCOUNTTOBEPOSTED;
}

// Adds to what `apq` already holds, so the caller starts each vendor with an empty analysis and
// calls this once per row.
void AgeRow(const PQRecord& r, const AgingOptions& options, Long today, AgingAnalysis& apq) {
  const Dec held = RetentionHeld(r);
  apq.PROCGROSSDUE += r.PQAPPROVEDAMOUNT;
  apq.PROCTOTALRETAINAGE += held;
  apq.PROCTOTALPAID += r.PQAPIPAMOUNT + r.PQAPIPRETENTION + r.PQAPIPDISCOUNT;
  const Amount discount = DiscountCounted(r, today);
  apq.PROCTOTALDISCOUNT += discount;
  // The buckets take no account of an untaken discount, while net due may. For 1000 approved, 100
  // retention and a counted discount of 20, nothing paid, the bucket gets 900 and net due 880 when
  // discounts are subtracted.
  apq.Open(BucketOf(r.PQDUEDATE, today)) += AgedAmount(r, options);
  apq.PROCPAIDCURRENT += r.PQPAYMENTS + r.PQDISCOUNTTAKEN;
  if (options.retentionInAging) apq.PROCPAIDCURRENT += r.PQRETENTIONBILLINGSAPPLIED;
  // The discount to be posted joins the selected sum only together with a pending payment;
  // retention to be posted is added on its own.
  if (r.PQPENDINGPAYMENTS != 0) apq.PROCTSFP += r.PQPENDINGPAYMENTS + r.PQDISCOUNTTOBEPOSTED;
  if (r.PQRETENTIONTOBEPOSTED != 0) apq.PROCTSFP += r.PQRETENTIONTOBEPOSTED;
  // Net due leaves out the whole retention whatever the retention option says; that option affects
  // the bucket and the paid sum.
  Dec net = r.PQAPPROVEDAMOUNT - r.PQRETENTION - r.PQAPIPAMOUNT - r.PQAPIPDISCOUNT;
  if (options.subtractDiscounts) net -= discount;
  apq.PROCNETDUE += net;
}

// "1042" becomes "Ck#1042" and "1001:1005" becomes "Ck#1001:1005", while a word such as "WIRE" is
// returned as passed, trailing blanks included.
std::string CheckText(const std::string& checkNo) {
  const std::string c = clip(checkNo);
  if (!c.empty() && (klv::rt::is_numeric(c) || c.find(':') != std::string::npos)) return "Ck#" + c;
  return checkNo;
}

// A void outranks the pay status, and within an open invoice a hold outranks the other texts. A
// status other than O, U or P gives an empty text.
std::string FirstStatus(const PQRecord& r) {
  if (r.PQVOIDED != 0) {
    const std::string n = AmountPic(Value(static_cast<std::int64_t>(r.PQVOIDED)), "@n_13");
    // The two reference numbers tell the direction: invoice 500 pointing to 480 reads "Voids Ref
    // #480", pointing to 520 it reads "Voided by Ref #520".
    return r.PQVOIDED < r.PQINVOICEID ? "Voids Ref #" + n : "Voided by Ref #" + n;
  }
  const std::string status = klv::rt::upper(r.PQPAYSTATUSFLAG);
  if (status == "O" || status == "U") {
    const Dec held = RetentionHeld(r);
    std::string s = "Open (Pay:_________)";
    // When just the retention is left, the last payment is shown instead of the open text: 1000
    // approved, 900 paid, 100 retention still held. The test on `held` keeps an invoice without
    // retention from matching once its payments equal the approved amount.
    if (r.PQAPPROVEDAMOUNT - r.PQPAYMENTS == r.PQRETENTION.dec() && !held.is_zero())
      s = PaidText(r.PQPAIDDATE, r.PQCHECKNO);
    if (r.PQHOLDPAYMENT != 0) s = "HOLD - " + clip(r.PQHOLDREASON);
    return s;
  }
  if (status == "P") return PaidText(r.PQPAIDDATE, r.PQCHECKNO);
  return "";
}

// The earlier date goes first in both calls to `age`, and the sign is added as text. A due date of
// today takes the form without the minus.
std::string DueAge(const PQRecord& r, Long today) {
  if (klv::rt::upper(r.PQPAYSTATUSFLAG) == "P" || r.PQDUEDATE == 0) return "";
  if (r.PQDUEDATE < today) return "(-" + klv::rt::lower(klv::rt::age(r.PQDUEDATE, today)) + ")";
  return "(" + klv::rt::lower(klv::rt::age(today, r.PQDUEDATE)) + ")";
}

// Each line starts as a copy of `base`, which carries the type, first status and void reason. The
// result can be empty: a settled invoice has no open line, and without "Fully Paid" no check lines
// either.
std::vector<AgingLine> AgingLines(const PQRecord& r, const std::vector<CQRecord>& checks, const AgingOptions& options,
                                  Long today) {
  std::vector<AgingLine> lines;
  AgingLine base;
  const std::string type = r.PQTYPE;
  base.TYPEFLAG = type == "R" ? "Ret Pmt" : type == "S" ? "Sub" : type == "T" ? "Trade" : "";
  base.STATFLAG = FirstStatus(r);
  // The reason goes on the voided invoice, not on the one that voids it, matching the direction
  // test in FirstStatus.
  if (r.PQVOIDED != 0 && r.PQVOIDED >= r.PQINVOICEID && !clip(r.PQVOIDREASON).empty())
    base.VOIDREASON = "Reason: " + clip(r.PQVOIDREASON);
  if (options.listPaid)
    for (const auto& c : checks) {
      if (c.INVOICEID != r.PQINVOICEID) continue;
      AgingLine l = base;
      l.AMOUNTPAID = c.CHECKAMOUNT;
      l.DISCOUNTTAKEN = c.DISCOUNT;
      l.RETENTIONPAID = c.RETENTION;
      if (c.DISCOUNT != 0) l.EXPIRATIONSTRING = "Taken";
      l.PAYMENTSTRING = "Paid";
      // Check lines of a voided invoice keep the void text; others show their own check's date and
      // number.
      if (r.PQVOIDED == 0) l.STATFLAG = PaidText(c.CHECKDATE, c.CHECKNO);
      lines.push_back(l);
    }
  const Dec settled = r.PQAPIPAMOUNT + r.PQAPIPDISCOUNT + r.PQRETENTIONBILLINGSAPPLIED;
  // With 880 paid, 20 discount and 100 retention billed against 1000, nothing is open and the
  // check lines are all there is. An invoice approved for 0 would also compare equal, so it is let
  // through to get its one line.
  if (settled == r.PQAPPROVEDAMOUNT.dec() && r.PQAPPROVEDAMOUNT != 0) return lines;
  AgingLine l = base;
  const Dec held = RetentionHeld(r);
  // On the open line the "paid" fields carry what is still to be paid, taken or released, not what
  // has been.
  l.AMOUNTPAID = r.PQAPPROVEDAMOUNT - r.PQRETENTION - r.PQAPIPAMOUNT - r.PQAPIPDISCOUNT;
  l.DISCOUNTTAKEN = r.PQDISCOUNT - r.PQAPIPDISCOUNT;
  l.RETENTIONPAID = held;
  // SelectedTotal applies the same rule for status U to the retention; keep the two in step so
  // that the lines marked as selected agree with the totals.
  const bool selected = r.PQPENDINGPAYMENTS != 0 || (r.PQRETENTIONTOBEPOSTED != 0 && klv::rt::upper(r.PQPAYSTATUSFLAG) != "U");
  const bool retentionOnly =
      r.PQAPPROVEDAMOUNT - r.PQAPIPAMOUNT - r.PQAPIPDISCOUNT == r.PQRETENTION.dec() && !held.is_zero();
  if (selected) {
    if (options.subtractDiscounts) l.AMOUNTPAID -= r.PQDISCOUNTTOBEPOSTED;
    l.DISCOUNTTAKEN = r.PQDISCOUNTTOBEPOSTED - r.PQAPIPDISCOUNT;
    const char* prefix = nullptr;
    switch (r.PQHANDCHECK) {
      case 0: prefix = "Selected (Pay: "; break;
      case 1: prefix = klv::rt::upper(clip(r.PQHANDCHECKNO)) == "CARD" ? "Selected (DCard: " : "Selected (HCheck: "; break;
      case 2: prefix = "Selected (CCard: "; break;
      default: break;
    }
    // With 450 pending and 50 retention to be posted, hand check code 0 gives "Selected (Pay:
    // 500.00)". A code outside 0 to 2 leaves the prefix null and the first status in place.
    if (prefix)
      l.STATFLAG = prefix + AmountPic(Value(Dec(r.PQPENDINGPAYMENTS + r.PQRETENTIONTOBEPOSTED)), "@n-15.2") + ")";
    if (l.DISCOUNTTAKEN != 0) l.EXPIRATIONSTRING = AmountPic(Value(r.PQDISCOUNTEXPIRES), "@d01B");
    l.PAYMENTSTRING = AmountPic(Value(r.PQDUEDATE), "@d01B");
  } else if (retentionOnly || r.PQPREPAID != 0) {
    l.STATFLAG = AmountPic(Value(r.PQPAIDDATE), "@d01") + " Ck#" + clip(r.PQCHECKNO);
    if (l.DISCOUNTTAKEN != 0) l.EXPIRATIONSTRING = "Taken";
    l.PAYMENTSTRING = "Paid";
  } else {
    if (options.subtractDiscounts) l.AMOUNTPAID -= r.PQDISCOUNT;
    l.STATFLAG = r.PQHOLDPAYMENT != 0 ? "HOLD - " + clip(r.PQHOLDREASON) : "Open (Pay:_________)";
    if (l.DISCOUNTTAKEN != 0) {
      // Marked from the day after the expiry, the same boundary DiscountCounted uses; an expiry of
      // 0 gets no mark.
      l.DISCEXP = r.PQDISCOUNTEXPIRES != 0 && r.PQDISCOUNTEXPIRES < today ? "X" : "";
      l.EXPIRATIONSTRING = AmountPic(Value(r.PQDISCOUNTEXPIRES), "@d01B");
    }
    l.PAYMENTSTRING = AmountPic(Value(r.PQDUEDATE), "@d01B");
  }
  // A line with no amount but retention left drops its date text for "Retainage only". Otherwise
  // the age is appended, and the outer clip removes the joining blank when DueAge returns nothing.
  if (l.AMOUNTPAID != 0 || l.RETENTIONPAID == 0)
    l.PAYMENTSTRING = clip(clip(l.PAYMENTSTRING) + " " + DueAge(r, today));
  else
    l.PAYMENTSTRING = "Retainage only";
  lines.push_back(l);
  return lines;
}

Amount SelectedTotal(const PQRecord& r) {
  Amount t;
  if (r.PQPENDINGPAYMENTS != 0) t += r.PQPENDINGPAYMENTS.dec();
  // With 450 pending and 50 retention to be posted, status O gives 500 and status U gives 450.
  if (r.PQRETENTIONTOBEPOSTED != 0 && klv::rt::upper(r.PQPAYSTATUSFLAG) != "U") t += r.PQRETENTIONTOBEPOSTED.dec();
  return t;
}

std::string VendorTotalsLabel(const std::string& name, bool agingByVendor) {
  const std::string n = clip(name);
  // Positions count from 0, so 9 is the tenth character. "Northern Concrete Supply Inc" becomes
  // "Totals for Northern Concrete:" by vendor and "Totals for Northern Concrete Supply:"
  // otherwise; a name too short or without a later blank stays whole.
  const std::size_t from = agingByVendor ? 9 : 19;
  const std::size_t blank = n.size() > from ? n.find(' ', from) : std::string::npos;
  return "Totals for " + (blank == std::string::npos ? n : n.substr(0, blank)) + ":";
}

}  // namespace klvap::aging
