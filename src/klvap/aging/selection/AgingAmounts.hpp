#pragma once
// What the aging printouts compute for each print-queue row: the aged open amount and its
// bucket by due date, the discount and retention counted, the "AGING ANALYSIS" sums of a
// vendor (added up into job and report totals), the values and texts of the printed
// invoice lines (amounts, discount expiry, due date with its age, payment status), the
// selected-for-payment totals and the vendor totals' label.
#include <string>
#include <vector>

#include "klvap/aging/selection/PrintQueue.hpp"

namespace klvap::aging {

using klv::rt::Long;

enum class AgingBucket { Current, Days1To30, Days31To60, Days61To90, Over90 };
// The bucket of a due date against today: due today or later is current; a blank due date
// is older than any and falls in over 90.
AgingBucket BucketOf(Long due, Long today);

// The format's choices the amounts depend on.
struct AgingOptions {
  bool retentionInAging = false;   // "Include Retention In Aging"
  bool subtractDiscounts = false;  // "Subtract Discounts from Gross"
  bool listPaid = false;           // "Fully Paid": a line per check that paid the invoice
};

// The aging analysis of a vendor (APQ), and of a job or the report with the same sums.
struct AgingAnalysis {
  Amount PROCGROSSDUE, PROCTOTALPAID, PROCTOTALDISCOUNT, PROCTOTALRETAINAGE, PROCNETDUE;
  Amount PROCOPENCURRENT, PROCOPEN30, PROCOPEN60, PROCOPEN90, PROCOPEN91, PROCOPEN120;
  Amount PROCPAIDCURRENT, PROCTSFP, PROCPAID30, PROCPAID60, PROCPAID90, PROCPAID91;
  // The bucket's sum.
  Amount& Open(AgingBucket b);
  // Field by field (the vendor's into the job's and the report's).
  void Add(const AgingAnalysis& o);
};

// The row's share of the analysis: gross, paid, discount counted, retention held, the aged
// amount in its bucket, paid, selected and net due.
void AgeRow(const PQRecord& row, const AgingOptions& options, Long today, AgingAnalysis& apq);
// The aged amount: approved less posted payments and their discounts, less the retention
// billed (with retention in aging) or the whole retention (without).
Amount AgedAmount(const PQRecord& row, const AgingOptions& options);
// The discount counted: the discount not yet taken while it has not expired and something
// is due or pending, else the discount of the pending payment.
Amount DiscountCounted(const PQRecord& row, Long today);

// One printed invoice line.
struct AgingLine {
  Amount AMOUNTPAID, RETENTIONPAID, DISCOUNTTAKEN;
  std::string DISCEXP;           // "X" once the offered discount has expired
  std::string EXPIRATIONSTRING;  // the discount's expiry, or "Taken"
  std::string PAYMENTSTRING;     // the due date with its age, "Paid" or "Retainage only"
  std::string TYPEFLAG;          // "Trade", "Sub", "Ret Pmt"
  std::string STATFLAG;          // the payment status
  std::string VOIDREASON;        // "Reason: " and the void reason
};

// The invoice's printed lines: with "Fully Paid" a line per check (`checks`: the row's
// invoice's, in date order), then the open part when something is open.
std::vector<AgingLine> AgingLines(const PQRecord& row, const std::vector<CQRecord>& checks, const AgingOptions& options,
                                  Long today);
// The payment status text before the open part's own (void, open, held, paid).
std::string FirstStatus(const PQRecord& row);
// The age of the due date: "(-" age ")" when past, "(" age ")" when ahead; empty when the
// invoice is paid or has no due date.
std::string DueAge(const PQRecord& row, Long today);
// "Ck#" and the number when it is a number or holds ":", else the number as it stands.
std::string CheckText(const std::string& checkNo);

// What the row adds to the vendor's and the report's selected totals.
Amount SelectedTotal(const PQRecord& row);

// "Totals for " and the name cut at its first blank from character 10 (aging by vendor) or
// 20, and ":".
std::string VendorTotalsLabel(const std::string& name, bool agingByVendor);

}  // namespace klvap::aging
