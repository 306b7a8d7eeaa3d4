// The aging print queue's gathering: the view over the selected invoices with their vendors
// and payments, the per-row tests, the job split of trade invoices (each share carrying its
// part of the invoice's retention, discounts and posted payments, so that the shares add up
// to the invoice), the payments by check, the discount correction from the full sum of the
// posted payments in one transaction, the row tests and the sort.
#include "klvap/aging/selection/GatherAgingQueue.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"

namespace klvap::aging {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
using klv::rt::Long;
using klv::rt::ULong;

// The counted posted payments of an invoice.
struct PostedSums {
  Amount amount, retention, discount;
};

// One job's share of a split trade invoice.
struct JobShare {
  std::string job;
  Amount amount, paid, pending;
  Dec posted;  // the counted posted payments' shares on its lines
  Long paidDate = 0;
  std::string checkNo;
};

// The parts of `whole` in the proportions of `shares`, rounded to cents, the last share
// taking what is left so that the parts add up to the whole (all of it when the shares
// add up to nothing).
std::vector<Dec> Parts(const Dec& whole, const std::vector<Dec>& shares) {
  Dec total;
  for (const auto& s : shares) total += s;
  std::vector<Dec> parts(shares.size());
  Dec given;
  for (std::size_t k = 0; k + 1 < shares.size(); ++k) {
    parts[k] = total.is_zero() ? Dec() : Dec::div(Dec::mul(whole, shares[k]), total).round(2);
    given += parts[k];
  }
  if (!parts.empty()) parts.back() = whole - given;
  return parts;
}

// An invoice gathered: its records (a PQ index per share; -1 for a share the job limits
// left out), the share amounts of a split invoice, its own figures.
struct InvoiceEntry {
  std::vector<long> slots;
  std::vector<Dec> shares;
  std::vector<Dec> posted;  // the posted payments found on each share's lines
  bool split = false;
  PQRecord whole;
  bool printed() const {
    for (long s : slots)
      if (s >= 0) return true;
    return false;
  }
};

PQRecord InvoiceRecord(const GatherOptions& options) {
  PQRecord q;
  q.PQINVOICEID = static_cast<ULong>(API.InvoiceID);
  q.PQVENDORID = static_cast<ULong>(API.VendorID);
  const std::string name = clip(APV.VendorName.str());
  q.PQVENDORNAME = (options.vendorWithId ? "(" + std::to_string(APV.VendorID) + ") " + name : name).substr(0, 50);
  q.PQPHONE = clip(APV.Phone.str()).substr(0, 14);
  q.PQSORTNAME = klv::rt::upper(name);
  q.PQENTRYORDER = static_cast<ULong>(API.InvoiceID);
  q.PQBATCHID = clip(API.BatchNo.str());
  q.PQINVOICEDATE = API.InvoiceDate;
  q.PQINVOICENO = clip(API.InvoiceNo.str());
  q.PQJOBID = clip(API.JobID.str());
  q.PQAPPROVEDAMOUNT = API.ApprovedAmount;
  q.PQNOTAPPROVED = API.NotApproved;
  q.PQPENDINGPAYMENTS = API.PendingPayments;
  q.PQDISCOUNTTOBEPOSTED = API.DiscountToBePosted;
  q.PQTYPE = API.Type.str();
  q.PQPAYSTATUSFLAG = API.PayStatusFlag.str();
  q.PQPAYMENTS = API.Payments + API.RetentionPayments;
  q.PQRETENTION = API.Retention;
  q.PQDISCOUNT = API.Discount;
  q.PQDISCOUNTTAKEN = API.DiscountTaken;
  q.PQRETENTIONBILLINGSAPPLIED = API.RetentionBillingsApplied;
  q.PQRETENTIONTOBEPOSTED = API.RetentionToBePosted;
  q.PQPAIDDATE = API.PaidDate;
  q.PQCHECKNO = clip(API.CheckNo.str());
  q.PQHOLDPAYMENT = API.HoldPayment;
  q.PQHOLDREASON = clip(API.HoldReason.str());
  q.PQDUEDATE = API.DueDate;
  q.PQDISCOUNTEXPIRES = API.DiscountExpires;
  q.PQDISPUTEDREASON = clip(API.DisputedReason.str());
  q.PQFPPOSTED = static_cast<ULong>(API.FPPosted);
  q.PQPREPAID = API.PrePaid;
  q.PQFPPOSTEDLABEL = clip(API.FPPostedLabel.str());
  q.PQVOIDED = API.Voided;
  q.PQVOIDREASON = clip(API.VoidReason.str());
  q.PQCONTACT = clip(APV.Contact.str()).substr(0, 30);
  q.PQPHONECONTACT = q.PQPHONE + "  " + q.PQCONTACT;
  q.PQVENDORNAMEONLY = name;
  return q;
}

// The shares of a trade invoice by the jobs of its lines (blank for lines not on a job), in
// the order their jobs first appear; the paid date and check of a job's last payment share.
std::vector<JobShare> SplitByJob(ULong invoice, bool paidDates, std::set<std::pair<std::string, ULong>>& djq) {
  std::vector<JobShare> shares;
  for (const auto& d : klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, static_cast<Long>(invoice))) {
    const std::string job = clip(d.DetailType.str()) == "Job" ? clip(d.JobID.str()) : std::string();
    if (!clip(d.JobID.str()).empty()) djq.insert({clip(d.JobID.str()), invoice});
    auto it = std::find_if(shares.begin(), shares.end(), [&](const JobShare& s) { return s.job == job; });
    if (it == shares.end()) {
      shares.push_back({job, {}, {}, {}, {}, 0, {}});
      it = shares.end() - 1;
    }
    it->amount += d.TotalAmount.dec();
    it->paid += d.Payments.dec();
    it->pending += d.PendingPayments.dec();
    if (d.Payments != 0)
      for (const auto& share : klv::db::rows(APDETPMT, APDETPMT.KeyDetailID, d.DetailID)) {
        APINVPMT.clear();
        APIP.RecordID = share.APIPID;
        if (APINVPMT.get(APINVPMT.KeyRecordID) != 0) continue;
        it->paidDate = APIP.PaidDate;
        it->checkNo = clip(APIP.CheckNo.str());
        const bool counted = APIP.FPPosted != 0 && (!paidDates || (APIP.PaidDate >= APL.DateFrom && APIP.PaidDate <= APL.DateTo));
        if (counted) it->posted += share.AmountPaid.dec();
      }
  }
  return shares;
}

// Whether the invoice has a posted payment paid within the format's dates.
bool PaidWithinDates(ULong invoice) {
  for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyInvoiceID, static_cast<Long>(invoice)))
    if (p.Posted != 0 && p.PaidDate >= APL.DateFrom && p.PaidDate <= APL.DateTo) return true;
  return false;
}

// The row tests, from the last row to the first: the paid dates, the job's and the
// vendor's user-defined tests.
void RowTests(std::vector<PQRecord>& queue, const GatherOptions& options) {
  const bool paidDates = APL.SelectedDates != 0 && APL.DateLimitType.str() == "P";
  if (!paidDates && !options.jobTests && !options.vendorTests) return;
  for (std::size_t i = queue.size(); i-- > 0;) {
    const PQRecord& q = queue[i];
    bool keep = !paidDates || PaidWithinDates(q.PQINVOICEID);
    if (keep && options.jobTests) {
      JCHEADER.clear();
      JCH.JobID = q.PQJOBID;
      if (q.PQJOBID.empty() || JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
      keep = klvmisc::USERDEFTEST("JCHeaderUD", static_cast<Long>(APL.LimitID), "APLimits");
    }
    if (keep && options.vendorTests) {
      APVENDOR.clear();
      APV.VendorID = q.PQVENDORID;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
      keep = klvmisc::USERDEFTEST("APVendorUD", static_cast<Long>(APL.LimitID), "APLimits");
    }
    if (!keep) queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The stored discount taken made the sum of the invoice's posted payments' discounts, read
// and written in one transaction. The sum, or nothing when the invoice is not on file.
bool CorrectDiscountTaken(ULong invoice, Dec& sum) {
  if (klv::db::logout(1, APINV, APINVPMT) != 0) return false;
  sum = Dec();
  for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyInvoiceID, static_cast<Long>(invoice)))
    if (p.FPPosted != 0) sum += p.DiscountTaken.dec();
  APINV.clear();
  API.InvoiceID = static_cast<Long>(invoice);
  if (APINV.get(APINV.KeyInvoiceID) != 0) {
    klv::db::rollback();
    return false;
  }
  if (API.DiscountTaken != sum) {
    API.DiscountTaken = sum;
    if (APINV.put() != 0) {
      klv::db::rollback();
      return false;
    }
  }
  return klv::db::commit() == 0;
}

}  // namespace

Gathered GatherAgingQueue(const AgingFilter& filter, const GatherOptions& options, reports::ManagedJobs& managed) {
  Gathered g;
  if (managed.failed()) {
    g.error = managed.error;
    return g;
  }
  const bool split = options.jobsPerRow && (APL.SelectedJobs != 0 || APL.JobNonJob.str() == "J");
  const bool paidDates = APL.SelectedDates == 1 && APL.DateLimitType.str() == "P";
  const bool subtractDiscounts = APL.SelectedCostCodes != 0;

  std::map<ULong, InvoiceEntry> invoices;
  std::map<ULong, PostedSums> posted;
  std::map<std::pair<ULong, std::string>, std::size_t> checks;

  klv::db::View v(APINV);
  v.join(APVENDOR, APVENDOR.KeyVendorID, {"API:VendorID"});
  v.join(APINVPMT, APINVPMT.KeyInvoiceID, {"API:InvoiceID"});
  if (APL.SelectedVendors != 0) v.order(APINV.KeyVendorID);
  else if (APL.SelectedJobs != 0) v.order(APINV.KeyJobID);
  else if (APL.SelectedFP != 0) v.order(APINV.KeyFPPosted);
  else v.order(APINV.KeyPayStatusFlag);
  v.order("+API:InvoiceID");
  v.filter(filter.text);
  v.page_size(1000);
  if (v.open() != 0) {
    g.error = v.filter_error().empty() ? klv::db::error() : v.filter_error();
    return g;
  }
  while (v.next() == 0) {
    const ULong id = static_cast<ULong>(API.InvoiceID);
    if (!filter.vendors.empty() && !filter.vendors.count(static_cast<Long>(API.VendorID))) continue;
    const std::string job = clip(API.JobID.str());
    if (!job.empty() && !reports::ManagesJob(managed, job)) {
      if (managed.failed()) {
        g = Gathered();
        g.error = managed.error;
        return g;
      }
      continue;
    }
    auto known = invoices.find(id);
    if (known == invoices.end()) {
      known = invoices.emplace(id, InvoiceEntry()).first;
      InvoiceEntry& e = known->second;
      e.whole = InvoiceRecord(options);
      const auto add = [&](const PQRecord& q) {
        e.slots.push_back(static_cast<long>(g.PQ.size()));
        g.PQ.push_back(q);
      };
      if (split && e.whole.PQTYPE == "T") {
        e.split = true;
        for (const auto& s : SplitByJob(id, paidDates, g.DJQ)) {
          e.shares.push_back(s.amount.dec());
          e.posted.push_back(s.posted);
          if (!TestAgingJobLimit(s.job)) {
            e.slots.push_back(-1);
            continue;
          }
          PQRecord q = e.whole;
          q.PQJOBID = s.job;
          q.PQAPPROVEDAMOUNT = s.amount;
          q.PQPAYMENTS = s.paid;
          q.PQPENDINGPAYMENTS = s.pending;
          q.PQPAIDDATE = s.paidDate;
          q.PQCHECKNO = s.checkNo.substr(0, 17);
          add(q);
        }
      } else if (!options.jobsPerRow || TestAgingJobLimit(e.whole.PQJOBID)) {
        for (const auto& d : klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, static_cast<Long>(id)))
          if (!clip(d.JobID.str()).empty()) g.DJQ.insert({clip(d.JobID.str()), id});
        add(e.whole);
      }
      for (long n : e.slots) {
        if (n < 0) continue;
        const std::string& j = g.PQ[static_cast<std::size_t>(n)].PQJOBID;
        if (APL.SeparateByJob != 1 || g.JBQ.count(j)) continue;
        AgingJob entry;
        if (!j.empty()) {
          JCHEADER.clear();
          JCH.JobID = j;
          if (JCHEADER.get(JCHEADER.KeyJobID) == 0) entry = {true, clip(JCH.JobName.str())};
        }
        g.JBQ[j] = entry;
      }
    }
    if (!known->second.printed()) continue;  // every share left out by the job limits
    if (APIP.FPPosted == 0) {
      if (APIP.HandCheck != 0)
        for (long n : known->second.slots) {
          if (n < 0) continue;
          PQRecord& q = g.PQ[static_cast<std::size_t>(n)];
          q.PQHANDCHECK = APIP.HandCheck;
          q.PQHANDCHECKNO = clip(APIP.CheckNo.str());
          q.PQHANDCHECKACCT = clip(APIP.CheckingAccount.str());
        }
      continue;
    }
    if (paidDates && (APIP.PaidDate < APL.DateFrom || APIP.PaidDate > APL.DateTo)) continue;
    PostedSums& sums = posted[id];
    sums.amount += APIP.AmountPaid.dec();
    sums.retention += APIP.RetentionPaid.dec();
    sums.discount += APIP.DiscountTaken.dec();
    const std::string checkNo = clip(APIP.CheckNo.str());
    auto c = checks.find({id, checkNo});
    if (c == checks.end()) {
      CQRecord e;
      e.INVOICEID = id;
      e.CHECKNO = checkNo;
      e.RETENTION = APIP.RetentionPaid;
      e.DISCOUNT = APIP.DiscountTaken.dec();
      e.CHECKAMOUNT = subtractDiscounts ? APIP.AmountPaid.dec() : APIP.AmountPaid + APIP.DiscountTaken;
      e.CHECKDATE = APIP.PaidDate;
      e.FP = APIP.FPPosted;
      checks[{id, checkNo}] = g.CQ.size();
      g.CQ.push_back(e);
    } else {
      CQRecord& e = g.CQ[c->second];
      e.RETENTION += APIP.RetentionPaid.dec();
      e.DISCOUNT += APIP.DiscountTaken.dec();
      e.CHECKAMOUNT += subtractDiscounts ? APIP.AmountPaid.dec() : APIP.AmountPaid + APIP.DiscountTaken;
    }
  }
  v.close();

  // The corrected discount taken and the posted sums, whole or in parts.
  for (auto& [id, e] : invoices) {
    if (!e.printed()) continue;
    const PQRecord& w = e.whole;
    const PostedSums sums = posted.count(id) ? posted[id] : PostedSums();
    Dec taken = w.PQDISCOUNTTAKEN.dec();
    // Under a paid-date limit the sums are those of the dates: the correction reads all.
    if (options.correctDiscount && (paidDates || sums.discount != taken)) {
      Dec full;
      if (CorrectDiscountTaken(id, full)) taken = full;
    }
    if (!e.split) {
      PQRecord& q = g.PQ[static_cast<std::size_t>(e.slots.front())];
      q.PQAPIPAMOUNT = sums.amount;
      q.PQAPIPRETENTION = sums.retention;
      q.PQAPIPDISCOUNT = sums.discount;
      q.PQDISCOUNTTAKEN = taken;
      continue;
    }
    // Each share carries its part of the invoice's figures.
    using Field = Amount PQRecord::*;
    const std::pair<Field, Dec> figures[] = {
        {&PQRecord::PQRETENTION, w.PQRETENTION.dec()},
        {&PQRecord::PQDISCOUNT, w.PQDISCOUNT.dec()},
        {&PQRecord::PQDISCOUNTTAKEN, taken},
        {&PQRecord::PQDISCOUNTTOBEPOSTED, w.PQDISCOUNTTOBEPOSTED.dec()},
        {&PQRecord::PQRETENTIONBILLINGSAPPLIED, w.PQRETENTIONBILLINGSAPPLIED.dec()},
        {&PQRecord::PQRETENTIONTOBEPOSTED, w.PQRETENTIONTOBEPOSTED.dec()},
        {&PQRecord::PQAPIPRETENTION, sums.retention.dec()},
        {&PQRecord::PQAPIPDISCOUNT, sums.discount.dec()},
    };
    for (const auto& [field, value] : figures) {
      const auto parts = Parts(value, e.shares);
      for (std::size_t k = 0; k < e.slots.size(); ++k)
        if (e.slots[k] >= 0) g.PQ[static_cast<std::size_t>(e.slots[k])].*field = parts[k];
    }
    // The posted payments as their lines received them; what no line received, in parts.
    Dec onLines;
    for (const auto& p : e.posted) onLines += p;
    const auto rest = Parts(sums.amount.dec() - onLines, e.shares);
    for (std::size_t k = 0; k < e.slots.size(); ++k)
      if (e.slots[k] >= 0) g.PQ[static_cast<std::size_t>(e.slots[k])].PQAPIPAMOUNT = e.posted[k] + rest[k];
  }
  RowTests(g.PQ, options);
  std::stable_sort(g.CQ.begin(), g.CQ.end(), [](const CQRecord& a, const CQRecord& b) {
    return std::tie(a.INVOICEID, a.CHECKDATE) < std::tie(b.INVOICEID, b.CHECKDATE);
  });
  SortAgingQueue(g.PQ);
  APVENDOR.clear();
  return g;
}

void SortAgingQueue(std::vector<PQRecord>& queue) {
  const bool numeric = clip(APL.CostCodeTo.str()) == "N";
  const bool byJob = APL.SeparateByJob == 1;
  const std::string order = APL.InvoicePrintOrder.str();
  std::stable_sort(queue.begin(), queue.end(), [&](const PQRecord& a, const PQRecord& b) {
    if (byJob && a.PQJOBID != b.PQJOBID) return a.PQJOBID < b.PQJOBID;
    if (!numeric && a.PQSORTNAME != b.PQSORTNAME) return a.PQSORTNAME < b.PQSORTNAME;
    if (a.PQVENDORID != b.PQVENDORID) return a.PQVENDORID < b.PQVENDORID;
    if (order == "N") return a.PQINVOICENO < b.PQINVOICENO;
    if (order == "D") return a.PQINVOICEDATE > b.PQINVOICEDATE;
    if (order == "E") return a.PQINVOICEDATE < b.PQINVOICEDATE;
    if (order == "P") return a.PQINVOICEID < b.PQINVOICEID;
    return false;
  });
}

std::string AgingJobHeading(const std::string& job, const AgingJob& entry) {
  if (job.empty()) return "Non-Job Entries";
  if (entry.found) return "Job: " + clip(job) + "  " + clip(entry.name);
  return "Job: " + clip(job) + "   Not Found";
}

std::string AgingJobTotalsLabel(const std::string& job) {
  return job.empty() ? "Non-Job Totals:" : "Job: " + clip(job) + " Totals:";
}

}  // namespace klvap::aging
