// The subcontract status figures: the selection of a format's job cost lines, the rows an
// invoice gives a cost line with its paid case, and the tolerance of the completed-job test.
#include "klvap/subcontracts/SubStatFigures.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/shared/FormatLists.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"

namespace klvap::subcontracts {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
using klv::rt::Long;

std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// "1234 06/15/26": the check number and the day it was paid, whole (the column holds 20).
std::string check_and_day(const std::string& check, Long paid) {
  std::string day = klv::rt::format(klv::rt::Value(paid), "@d01b");
  // A day that formats to blanks only makes the search return npos; the min limits that to the
  // text's length, so the day becomes empty.
  day.erase(0, std::min(day.find_first_not_of(' '), day.size()));
  // A check number of 11 characters, a space and an 8-character day fill the 20 exactly; a longer
  // number costs the end of the day.
  return cut(clip(check) + " " + day, 20);
}

}  // namespace

// Notes only whether the format has user-defined vendor or job tests, so that FirstFailed can skip
// them for formats without any.
CostLineSelection::CostLineSelection(Long manager) : manager_(manager) {
  for (const auto& r : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<Long>(APL.LimitID))) {
    const std::string type = clip(r.LimitType.str());
    if (type == "APVendorUD") vendor_tests_ = true;
    if (type == "JCHeaderUD") job_tests_ = true;
  }
}

// Returns at the first failure, so the later tests can rely on the reads before them. It needs the
// format in APLIMITS and the line in JCCOST, and overwrites the JCHEADER buffer on any line that
// gets past the type and group tests.
int CostLineSelection::FirstFailed() {
  const std::string type = JCC.CostType.str();
  const bool materials = APL.DuplicateAmount != 0;
  // A nonzero DuplicateAmount makes this a materials run, which refuses type "S"; otherwise type
  // "M" is refused. Types between the two pass in both runs.
  if (type == (materials ? "S" : "M")) return 1;
  const std::string group = clip(APL.LabelFormat.str());
  if (!group.empty() && clip(JCC.GroupCode.str()) != group) return 2;
  const std::string job = clip(JCC.JobID.str());
  JCHEADER.clear();
  JCH.JobID = JCC.JobID.str();
  const bool jobFound = JCHEADER.get(JCHEADER.KeyJobID) == 0;
  if (!jobFound) JCHEADER.clear();  // a missing job fails the job tests
  if (vendor_tests_) {
    // A line without a vendor on file fails here before the user-defined test is asked.
    const bool found = FetchVendor(static_cast<klv::rt::ULong>(JCC.VendorNo));
    if (!found || !klvmisc::USERDEFTEST("APVendorUD", static_cast<Long>(APL.LimitID), "APLimits")) return 4;
  }
  if (job_tests_ && (!jobFound || !klvmisc::USERDEFTEST("JCHeaderUD", static_cast<Long>(APL.LimitID), "APLimits")))
    return 5;
  // A job not on file has a cleared buffer, so it also fails here unless PayStatusUnposted lets
  // inactive jobs in.
  if (APL.PayStatusUnposted == 0 && JCH.Active == 0) return 6;
  // RefFrom and RefTo carry the employee ids of the project manager and the superintendent; zero
  // means that the position is not tested.
  const Long pm = static_cast<Long>(APL.RefFrom.dec().to_int64()), super = static_cast<Long>(APL.RefTo.dec().to_int64());
  if (pm != 0 || super != 0) {
    bool pmMatch = false, superMatch = false;
    for (const auto& m : klv::db::rows(JCMANAGER, JCMANAGER.KeyJobID, JCC.JobID.str())) {
      const std::string position = clip(m.Position.str());
      if (position == "Project Manager" && m.EmployeeID == pm) pmMatch = true;
      if (position == "Superintendent" && m.EmployeeID == super) superMatch = true;
    }
    // Each id given needs its own match, and the two may come from different rows of the job. With
    // only a project manager given, the superintendent plays no part.
    if ((pm != 0 && !pmMatch) || (super != 0 && !superMatch)) return 7;
  }
  // Job ids compare as text with both ends included, so "100" lies before "20". The cost code
  // range below works the same way.
  if (APL.SelectedJobs == 1 && (job < clip(APL.JobFrom.str()) || job > clip(APL.JobTo.str()))) return 8;
  if (APL.SelectedJobs == 2 && !FormatListHolds("JobID", JCC.JobID.str())) return 8;
  if (APL.SelectedCostCodes == 1) {
    const std::string code = clip(JCC.CostCode.str());
    if (code < clip(APL.CostCodeFrom.str()) || code > clip(APL.CostCodeTo.str())) return 9;
  }
  if (!materials && JCC.VendorNo == 0) return 10;
  const auto vendor = static_cast<std::uint32_t>(JCC.VendorNo);
  if (APL.SelectedVendors == 1 &&
      (vendor < static_cast<std::uint32_t>(APL.VendorFrom) || vendor > static_cast<std::uint32_t>(APL.VendorTo)))
    return 11;
  if (APL.SelectedVendors == 2 && !FormatListHolds("VendorID", JCC.VendorNo)) return 11;
  // With SelectedRef at 0 only active subcontractors pass. A materials line with vendor 0 gets
  // past test 10 but fails here, because FetchVendor refuses 0.
  if (APL.SelectedRef == 0) {
    // A subcontractor not on file counts as inactive.
    if (!FetchVendor(static_cast<klv::rt::ULong>(JCC.VendorNo)) || APV.Active == 0) return 12;
  }
  if (APL.NonJob == 1 && JCC.CurrentBudget.dec().is_zero() && JCC.CostToDate.dec().is_zero()) return 13;
  // Manager 0 means no restriction; otherwise the job must have a JCMANAGER row for that employee,
  // in whatever position.
  if (manager_ != 0) {
    JCMANAGER.clear();
    JCM.JobID = JCC.JobID.str();
    JCM.EmployeeID = manager_;
    if (JCMANAGER.get(JCMANAGER.KeyJobEmployee) != 0) return 14;
  }
  return 0;
}

// Works in three steps: the amounts, from the header or the distribution lines; then the paid
// case, which may change the flag, check and amount; then one row or a split by payment. The
// invoice must already be in the APINV buffer.
std::vector<InvoiceRow> InvoiceRows(const std::string& job, const std::string& costCode, bool single,
                                    bool retentionPaid) {
  std::vector<InvoiceRow> rows;
  const std::string type = API.Type.str();
  const bool sub = type == "S" || type == "R";
  // The retention paid by the invoice's posted payments; it stays zero for invoices other than
  // types "S" and "R".
  Dec P;
  std::vector<APINVPMT_Record> payments;
  for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyInvoiceID, API.InvoiceID))
    if (p.Posted == 1) {
      payments.push_back(p);
      if (sub) P += p.RetentionPaid.dec();
    }
  InvoiceRow r;
  if (sub) {
    const Dec applied = API.RetentionBillingsApplied.dec();
    // Applied retention not yet paid out is taken off the gross. With 10,000 approved, 500 back
    // charged, 1,000 applied and P at 400, the gross is 10,500 - 600 = 9,900.
    r.GROSS = API.ApprovedAmount.dec() + API.BackCharged.dec() - (applied - P);
    r.RETENTIONWITHHELD = API.Retention.dec();
    r.RETENTIONREMAINING = API.Retention.dec() - applied;
    r.BACKCHARGED = API.BackCharged.dec() + API.WCSurchargeAmount.dec();
    r.NETAMOUNT = r.GROSS - r.RETENTIONREMAINING - API.BackCharged.dec();
    // The gross includes the back charge, so it counts as paid too; otherwise a settled invoice
    // would never match its gross below.
    r.PAID = API.Payments.dec() + API.BackCharged.dec();
    if (retentionPaid) r.PAID += P;
    r.WCHOLDING = API.WCSurchargeAmount.dec();
  } else {
    bool any = false;
    for (const auto& d : klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, API.InvoiceID)) {
      if (clip(d.JobID.str()) != clip(job) || clip(d.CostCode.str()) != clip(costCode)) continue;
      any = true;
      r.GROSS += d.TotalAmount.dec();
      for (const auto& share : klv::db::rows(APDETPMT, APDETPMT.KeyDetailID, d.DetailID)) r.PAID += share.AmountPaid.dec();
    }
    // An invoice with no line on this cost line gives no row at all, not a row of zeros.
    if (!any) return rows;
    r.NETAMOUNT = r.PAID;
  }
  r.INVOICENO = cut(clip(API.InvoiceNo.str()), 10);
  r.INVOICEDATE = API.InvoiceDate;
  r.REFERENCENO = API.InvoiceID;
  r.PAYSTATUSFLAG = API.PayStatusFlag.str();
  const bool paidSome = !API.Payments.dec().is_zero();
  const std::string paidCheck = check_and_day(API.CheckNo.str(), API.PaidDate);
  if (paidSome) {
    r.CHECKNO = paidCheck;
    r.PAYMENTAMOUNT = API.Payments.dec() + API.DiscountTaken.dec() + P;
  } else {
    r.CHECKNO = "(________)";
  }
  if (!sub) {
    // Only the cost line's share is shown, since the header amount set above covers the whole
    // invoice.
    r.PAYMENTAMOUNT = r.PAID;
  } else {
    const auto retn = [&r, &type] {
      // The prefix leaves room for five characters of the number: "1234567" becomes "RETN-12345".
      if (type == "R") r.INVOICENO = cut("RETN-" + r.INVOICENO, 10);
    };
    if (!paidSome || r.PAID == r.GROSS) {
      retn();
    } else if (r.GROSS - r.PAID == r.RETENTIONWITHHELD) {
      // Only the withheld retention is still open, as with a gross of 10,000, 9,000 paid and 1,000
      // withheld. The amount is then the header's payments, without discount or retention paid.
      r.PAYSTATUSFLAG = "P";
      r.PAYMENTAMOUNT = API.Payments.dec();
      r.CHECKNO = paidCheck;
    } else if (API.ApprovedAmount.dec() - API.Retention.dec() == API.Payments.dec()) {
      // The same state judged by the header alone, for when applied retention has moved the gross.
      // In the example above, 1,000 withheld and 9,000 in payments give 500 open without
      // `retentionPaid` if P is 0 and the back charge is 500, yet 10,000 - 1,000 equals the
      // payments.
      r.PAYSTATUSFLAG = "P";
      r.PAYMENTAMOUNT = API.Payments.dec();
      r.CHECKNO = paidCheck;
      retn();
    }
  }
  if (single || payments.size() < 2) {
    r.REPORTPAYMENTAMOUNT = r.PAYMENTAMOUNT;
    rows.push_back(r);
    return rows;
  }
  // The payment rows carry the amounts, so the invoice row shows zero here. Payments of 3,000 and
  // 2,000 give 0, 3,000 and 2,000, and the column still adds up to 5,000.
  r.REPORTPAYMENTAMOUNT = Dec();
  r.CHECKNO = "Multiple...";
  rows.push_back(r);
  for (const auto& p : payments) {
    InvoiceRow pay;
    pay.REFERENCENO = API.InvoiceID;
    pay.CHECKNO = check_and_day(p.CheckNo.str(), p.PaidDate);
    pay.REPORTPAYMENTAMOUNT = p.AmountPaid.dec() + p.RetentionPaid.dec();
    pay.RECORDTYPE = "Payment";
    rows.push_back(pay);
  }
  return rows;
}

// With a tolerance of 5 both balances must lie from -5 to 5. A negative tolerance puts the lower
// limit above the upper one, so nothing passes.
bool WithinTolerance(const Dec& billed, const Dec& paid, const Dec& tolerance) {
  const Dec low = -tolerance;
  return low <= billed && billed <= tolerance && low <= paid && paid <= tolerance;
}

bool FetchVendor(klv::rt::ULong id) {
  // Cleared before the test for 0, so a caller never finds the previous vendor in the buffer.
  APVENDOR.clear();
  if (id == 0) return false;
  APV.VendorID = id;
  if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) return true;
  APVENDOR.clear();
  return false;
}

void FetchJob(const std::string& id) {
  JCHEADER.clear();
  JCH.JobID = id;
  if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
}

std::string FirstChars(const std::string& s, std::size_t n) { return cut(s, n); }

SubStatCost CostOfBuffer() {
  SubStatCost c;
  c.description = cut(clip(JCC.Description.str()), 30);
  c.vendor = static_cast<klv::rt::ULong>(JCC.VendorNo);
  c.job = clip(JCC.JobID.str());
  // The entry mask is also the code in the key that ScanCostLines builds, so the two must stay the
  // same field.
  c.code = clip(JCC.EntryMask.str());
  c.original = JCC.OriginalContract.dec();
  c.current = JCC.CurrentBudget.dec();
  return c;
}

bool ScanCostLines(Long manager, bool bySub, SubStatQueues& queues,
                   const std::function<void(const SubStatCostKey&)>& line) {
  const auto failed = [] {
    klv::ui::message(JCCOST.error() + " Reading JCCost", "", klv::ui::MessageIcon::None);
    return false;
  };
  CostLineSelection selection(manager);
  JCCOST.clear();
  JCC.CostType = "M";
  // Positions the file at the start of type "M" in cost type order. The loop relies on that order
  // when it stops at the first type beyond "S".
  if (JCCOST.set(JCCOST.KeyCostType, JCCOST.KeyCostType) != 0) return failed();
  for (;;) {
    const int rc = JCCOST.next();
    // This code ends the scan normally; any other nonzero result is shown as an error and returns
    // false, with the queues keeping what was entered so far.
    if (rc == 33) break;
    if (rc != 0) return failed();
    if (JCC.CostType.str() > "S") break;
    if (!selection.Admits()) continue;
    const auto vendor = static_cast<klv::rt::ULong>(JCC.VendorNo);
    const std::string job = clip(JCC.JobID.str());
    const std::string jobName = cut(clip(JCH.JobName.str()), 30);  // the selection left the job in JCHEADER
    // By job the subcontractor part of the key is 0, so a job with several subcontractors gets a
    // single entry.
    const klv::rt::ULong sub = bySub ? vendor : 0;
    if (bySub && !queues.subs.count(vendor)) {
      SubStatSub s;
      s.sub = vendor;
      s.name = FetchVendor(vendor) ? cut(clip(APV.VendorName.str()), 30) : "";
      queues.subs.emplace(vendor, s);
    }
    if (!queues.jobs.count({sub, job})) {
      SubStatJob j;
      j.job = job;
      j.sub = sub;
      j.jobName = jobName;
      j.subName = FetchVendor(sub) ? cut(clip(APV.VendorName.str()), 30) : "";
      queues.jobs.emplace(SubStatJobKey{sub, job}, j);
    }
    // Called once the queues hold the line's keys and while its record is still in JCCOST. The
    // callback must not move the position in JCCOST, because the next read goes on from there.
    line(SubStatCostKey{sub, job, clip(JCC.EntryMask.str())});
  }
  return true;
}

namespace {

// The pointers lead into the map's own entries, so changes through them reach the queue, and they
// last only as long as those entries. Equal names keep their key order.
template <class Entry, class Key>
std::vector<Entry*> InPrintOrder(std::map<Key, Entry>& queue, std::string Entry::*name) {
  std::vector<Entry*> out;
  for (auto& [key, e] : queue) out.push_back(&e);
  if (clip(APL.PrintOrder.str()) == "A")
    std::stable_sort(out.begin(), out.end(), [name](const Entry* a, const Entry* b) { return a->*name < b->*name; });
  return out;
}

}  // namespace

// Alphabetical order goes by job name alone, so the jobs of different subcontractors can be mixed;
// a caller that prints by subcontractor must pick them by `sub`.
std::vector<SubStatJob*> JobsInPrintOrder(SubStatQueues& queues) { return InPrintOrder(queues.jobs, &SubStatJob::jobName); }

std::vector<SubStatSub*> SubsInPrintOrder(SubStatQueues& queues) { return InPrintOrder(queues.subs, &SubStatSub::name); }

}  // namespace klvap::subcontracts
