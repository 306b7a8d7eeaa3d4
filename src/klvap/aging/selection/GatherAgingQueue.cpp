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
  PQRecord whole;  // a split invoice's own record (the others' is their one queue record)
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
  // Whole: the printouts fit it to their columns, cut on a word only where it does not fit.
  q.PQVENDORNAME = options.vendorWithId ? "(" + std::to_string(APV.VendorID) + ") " + name : name;
  q.PQPHONE = clip(APV.Phone.str());  // whole: a phone cut prints a wrong number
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
  // What the detailed printout shows besides.
  q.PQCOSTCODE = clip(API.CostCode.str());
  q.PQBACKCHARGED = API.BackCharged;
  q.PQBACKCHARGEACCOUNT = API.BackChargeAccount.str();
  q.PQPURCHASEORDERID = clip(API.PurchaseOrderID.str());
  q.PQDISUPTEDREASON = q.PQDISPUTEDREASON;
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

// What one block's gathering keeps of its invoices.
struct BlockState {
  const std::set<std::string>* managedJobs = nullptr;  // with a manager limit: the jobs he manages
  std::map<ULong, InvoiceEntry> invoices;
  std::map<ULong, PostedSums> posted;
  std::map<std::pair<ULong, std::string>, std::size_t> checks;
};

}  // namespace

// The facts of a run the rows are read under (outside the anonymous namespace: the reader's
// state holds them).
struct GatherRunFacts {
  GatherOptions options;
  bool split = false, paidDates = false, subtractDiscounts = false, byJob = false;
};

namespace {

// Adds the view's row to the block; under a job section (`section`) only the records of
// that job.
void AddRow(AgingBlock& g, BlockState& s, const GatherRunFacts& f, const std::string* section) {
  const GatherOptions& options = f.options;
  const ULong id = static_cast<ULong>(API.InvoiceID);
  const std::string job = clip(API.JobID.str());
  if (!job.empty() && s.managedJobs && !s.managedJobs->count(job)) return;
  auto known = s.invoices.find(id);
  if (known == s.invoices.end()) {
    known = s.invoices.emplace(id, InvoiceEntry()).first;
    InvoiceEntry& e = known->second;
    PQRecord record = InvoiceRecord(options);
    const auto add = [&](PQRecord&& q) {
      e.slots.push_back(static_cast<long>(g.PQ.size()));
      g.PQ.push_back(std::move(q));
    };
    if (f.split && record.PQTYPE == "T") {
      // The whole invoice is kept for its shares' parts (FinishBlock).
      e.whole = std::move(record);
      e.split = true;
      // The lines' payments are fetched into the payment buffer: the row's own payment
      // part is kept for the step after.
      const auto payment = APIP;
      const auto shares = SplitByJob(id, f.paidDates, g.DJQ);
      APIP = payment;
      for (const auto& sh : shares) {
        e.shares.push_back(sh.amount.dec());
        e.posted.push_back(sh.posted);
        if (!TestAgingJobLimit(sh.job) || (section && sh.job != *section)) {
          e.slots.push_back(-1);
          continue;
        }
        PQRecord q = e.whole;
        q.PQJOBID = sh.job;
        q.PQAPPROVEDAMOUNT = sh.amount;
        q.PQPAYMENTS = sh.paid;
        q.PQPENDINGPAYMENTS = sh.pending;
        q.PQPAIDDATE = sh.paidDate;
        q.PQCHECKNO = sh.checkNo.substr(0, 17);
        add(std::move(q));
      }
    } else if ((!options.jobsPerRow || TestAgingJobLimit(record.PQJOBID)) && (!section || record.PQJOBID == *section)) {
      if (options.lineJobs)
        for (const auto& d : klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, static_cast<Long>(id)))
          if (!clip(d.JobID.str()).empty()) g.DJQ.insert({clip(d.JobID.str()), id});
      // Not split: the invoice's one record is the queue's (whole holds nothing).
      add(std::move(record));
    }
  }
  if (!known->second.printed()) return;  // every share left out by the job limits
  if (APIP.FPPosted == 0) {
    if (APIP.HandCheck != 0)
      for (long n : known->second.slots) {
        if (n < 0) continue;
        PQRecord& q = g.PQ[static_cast<std::size_t>(n)];
        q.PQHANDCHECK = APIP.HandCheck;
        q.PQHANDCHECKNO = clip(APIP.CheckNo.str());
        q.PQHANDCHECKACCT = clip(APIP.CheckingAccount.str());
      }
    return;
  }
  if (f.paidDates && (APIP.PaidDate < APL.DateFrom || APIP.PaidDate > APL.DateTo)) return;
  PostedSums& sums = s.posted[id];
  sums.amount += APIP.AmountPaid.dec();
  sums.retention += APIP.RetentionPaid.dec();
  sums.discount += APIP.DiscountTaken.dec();
  const std::string checkNo = clip(APIP.CheckNo.str());
  auto c = s.checks.find({id, checkNo});
  const Dec checkAmount = f.subtractDiscounts ? APIP.AmountPaid.dec() : APIP.AmountPaid + APIP.DiscountTaken;
  if (c == s.checks.end()) {
    CQRecord e;
    e.INVOICEID = id;
    e.CHECKNO = checkNo;
    e.RETENTION = APIP.RetentionPaid;
    e.DISCOUNT = APIP.DiscountTaken.dec();
    e.CHECKAMOUNT = checkAmount;
    e.CHECKDATE = APIP.PaidDate;
    e.FP = APIP.FPPosted;
    e.COPAYEE = static_cast<ULong>(APIP.CoPayee);
    e.GLTRANSID = APIP.GLTID;
    s.checks[{id, checkNo}] = g.CQ.size();
    g.CQ.push_back(e);
  } else {
    CQRecord& e = g.CQ[c->second];
    e.RETENTION += APIP.RetentionPaid.dec();
    e.DISCOUNT += APIP.DiscountTaken.dec();
    e.CHECKAMOUNT += checkAmount;
  }
  return;
}

// The block's invoices complete: the corrected discount taken and the posted sums, whole
// or in parts; then the row tests and the order.
void FinishBlock(AgingBlock& g, BlockState& s, const GatherRunFacts& f) {
  for (auto& [id, e] : s.invoices) {
    if (!e.printed()) continue;
    const PQRecord& w = e.split ? e.whole : g.PQ[static_cast<std::size_t>(e.slots.front())];
    const PostedSums sums = s.posted.count(id) ? s.posted[id] : PostedSums();
    Dec taken = w.PQDISCOUNTTAKEN.dec();
    // Under a paid-date limit the sums are those of the dates: the correction reads all.
    if (f.options.correctDiscount && (f.paidDates || sums.discount != taken)) {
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
  // A check whose payments on an invoice its void reversed (the reversal carries the same
  // check number, its amounts negated) paid nothing: it is no payment line of the invoice.
  // Before, the invoice opened again by the void still listed "Paid" by the voided check.
  std::erase_if(g.CQ, [](const CQRecord& c) {
    return c.CHECKAMOUNT.dec().is_zero() && c.DISCOUNT.dec().is_zero() && c.RETENTION.dec().is_zero();
  });
  RowTests(g.PQ, f.options);
  // The rows as the vendor's invoices stand in invoice order (the view reads them by pay
  // status first): the order's ties keep it.
  StableSortQueue(g.PQ, [](const PQRecord& a, const PQRecord& b) { return a.PQINVOICEID < b.PQINVOICEID; });
  std::stable_sort(g.CQ.begin(), g.CQ.end(), [](const CQRecord& a, const CQRecord& b) {
    return std::tie(a.INVOICEID, a.CHECKDATE) < std::tie(b.INVOICEID, b.CHECKDATE);
  });
  SortAgingQueue(g.PQ);
}

// The distinct values of a key's first field, one read per value: the value read, then a
// seek past it. Texts are skipped past by their first following text.
template <typename Get>
int DistinctValues(klv::db::File& file, klv::db::Key& key, const std::string& field, Get get, bool text,
                   std::vector<klv::rt::Value>& values) {
  klv::db::View v(file);
  v.order(key);
  v.project(file, {field});
  v.page_size(1);
  if (int rc = v.open(); rc != 0) return rc;
  int rc = 0;
  while ((rc = v.next()) == 0) {
    const klv::rt::Value value = get();
    values.push_back(value);
    if (text) rc = v.seek({klv::rt::Value(clip(value.as_text()) + '\x01')});
    else rc = v.seek({klv::rt::Value(value.as_int() + 1)});
    if (rc != 0) break;
  }
  v.close();
  return rc == 33 ? 0 : rc;
}

}  // namespace

struct AgingQueueReader::Impl {
  AgingFilter filter;
  GatherRunFacts facts;
  reports::ManagedJobs& managed;
  std::string error;
  std::vector<ULong> vendors;          // in the format's vendor order
  std::vector<std::string> sections;   // the jobs to read (by job), or one without a job
  std::size_t section = 0, vendor = 0;
  // The view reads one vendor (under one job) at a time: the two are bound names of its
  // filter, so that the engine finds the rows by the vendor's (or job's) key whatever
  // else the format selects by.
  std::string sectionJob;              // AgingSectionJob
  ULong blockVendor = 0;               // AgingBlockVendor
  std::unique_ptr<klv::db::View> view;
  bool started = false, done = false, sectionPrinted = false;
  // Read by one query in print order (see Start), and the row that began the next block,
  // kept apart while the block before it prints.
  bool streamed = false, unstreamable = false;
  bool held = false;
  APINV_Record heldInvoice;
  APVENDOR_Record heldVendor;
  APINVPMT_Record heldPayment;
  std::set<std::string> managedJobs;   // with a manager limit, read before anything prints

  Impl(const AgingFilter& f, const GatherOptions& o, reports::ManagedJobs& m) : filter(f), managed(m) {
    facts.options = o;
    facts.split = o.jobsPerRow && (APL.SelectedJobs != 0 || APL.JobNonJob.str() == "J");
    facts.paidDates = APL.SelectedDates == 1 && APL.DateLimitType.str() == "P";
    facts.subtractDiscounts = APL.SelectedCostCodes != 0;
    facts.byJob = APL.SeparateByJob == 1;
  }

  bool Fail(const std::string& text) {
    error = text;
    done = true;
    return false;
  }

  // The vendors that have invoices, in the format's vendor order; the jobs when the format
  // separates by job; the manager's jobs.
  bool Start() {
    started = true;
    if (managed.failed()) return Fail(managed.error);
    const auto jobOf = [] { return klv::rt::Value(clip(API.JobID.str())); };
    // The manager's jobs are all read first: a read that fails then prints nothing.
    if (managed.employee != 0) {
      std::vector<klv::rt::Value> jobs;
      if (DistinctValues(APINV, APINV.KeyJobID, "JobID", jobOf, true, jobs) != 0) return Fail(klv::db::error());
      for (const auto& j : jobs) {
        const std::string job = clip(j.as_text());
        if (job.empty()) continue;
        if (reports::ManagesJob(managed, job)) managedJobs.insert(job);
        if (managed.failed()) return Fail(managed.error);
      }
    }
    const bool numeric = clip(APL.CostCodeTo.str()) == "N";
    std::string text = filter.text;
    const auto clause = [&text](const char* c) { text += (text.empty() ? "" : " and ") + std::string(c); };
    // The pay statuses the format's clause can admit, in either case: the clause compares
    // them upper-cased, which no key serves; this plain list lets the engine seek a
    // vendor's invoices of those statuses through the view's key (vendor, pay status)
    // instead of reading all of the vendor's invoices, most of them paid.
    const bool open = APL.PayStatusOpen != 0 || APL.PayStatusReady != 0, paid = APL.PayStatusPaid != 0;
    if (open && paid) clause("INLIST(API:PayStatusFlag, 'O', 'o', 'U', 'u', 'R', 'r', 'P', 'p')");
    else if (open) clause("INLIST(API:PayStatusFlag, 'O', 'o', 'U', 'u', 'R', 'r')");
    else if (paid) clause("INLIST(API:PayStatusFlag, 'P', 'p')");
    // Without separation by job, all vendors' rows are read by one query in print order,
    // which the engine sorts once: far fewer reads than a query a vendor, whose invoices lie
    // all over the file. The engine orders the names as the program does only in plain
    // ASCII (the program upper-cases the code page's letters beyond it too); first every
    // vendor's name is looked at, then, should one not be plain, those of the vendors with
    // invoices. A server reads by pages, each of which would sort again: it reads a vendor
    // at a time.
    const bool streamable = !facts.byJob;
    if (streamable && (numeric || PlainVendorNames())) {
      if (const int rc = OpenStream(text, numeric); rc != 0) return rc > 0;
    }
    std::vector<klv::rt::Value> ids;
    if (DistinctValues(APINV, APINV.KeyVendorID, "VendorID", [] { return klv::rt::Value(API.VendorID); }, false, ids) != 0)
      return Fail(klv::db::error());
    std::vector<std::pair<std::string, ULong>> order;
    bool plainNames = true;
    for (const auto& v : ids) {
      const ULong id = static_cast<ULong>(v.as_int());
      if (!Listed(id)) continue;
      std::string name;
      if (!numeric) {
        APVENDOR.clear();
        APV.VendorID = id;
        if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) name = clip(APV.VendorName.str());
        plainNames = plainNames && Plain(name);
        name = klv::rt::upper(name);
      }
      order.emplace_back(name, id);
    }
    std::stable_sort(order.begin(), order.end());
    for (const auto& o : order) vendors.push_back(o.second);
    if (streamable && !unstreamable && !numeric && plainNames && !vendors.empty()) {
      if (const int rc = OpenStream(text, numeric); rc != 0) return rc > 0;
    }
    if (facts.byJob) {
      std::set<std::string> jobs;
      std::vector<klv::rt::Value> found;
      if (DistinctValues(APINV, APINV.KeyJobID, "JobID", jobOf, true, found) != 0) return Fail(klv::db::error());
      if (facts.split) {
        // A share's job is its lines': the lines' jobs and the lines without one.
        jobs.insert("");
        if (DistinctValues(APDETAIL, APDETAIL.KeyJobCodeType, "JobID", [] { return klv::rt::Value(clip(APD.JobID.str())); },
                           true, found) != 0)
          return Fail(klv::db::error());
      }
      for (const auto& j : found) jobs.insert(clip(j.as_text()));
      sections.assign(jobs.begin(), jobs.end());
    } else {
      sections.push_back("");
    }
    if (vendors.empty() || sections.empty()) {
      done = true;
      return false;
    }
    // Otherwise a vendor (under a job) at a time: the two are bound names of the filter, so
    // that the engine finds the rows by the vendor's (or job's) key whatever else the format
    // selects by.
    clause("API:VendorID = AgingBlockVendor");
    // Under a job read whole (no split), the job too; a split invoice's shares are sorted
    // out by the reading.
    if (facts.byJob && !facts.split) clause("API:JobID = AgingSectionJob");
    auto& b = klv::rt::Bindings::current();
    b.bind("AgingSectionJob", std::function<klv::rt::Value()>([this] { return klv::rt::Value(sectionJob); }));
    b.bind("AgingBlockVendor",
           std::function<klv::rt::Value()>([this] { return klv::rt::Value(static_cast<std::int64_t>(blockVendor)); }));
    sectionJob = sections.front();
    blockVendor = vendors.front();
    // The rows read only the fields the gathering takes, unless part of the filter is
    // tested on each row (it may name any field): then whole records.
    if (OpenView(text, true) != 0) return Fail(view->filter_error().empty() ? klv::db::error() : view->filter_error());
    if (!view->filter_in_sql() && OpenView(text, false) != 0)
      return Fail(view->filter_error().empty() ? klv::db::error() : view->filter_error());
    return true;
  }

  // Whether the format's vendor list (none: every vendor) holds the vendor.
  bool Listed(ULong id) const { return filter.vendors.empty() || filter.vendors.count(static_cast<Long>(id)) != 0; }

  static bool Plain(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  }

  // Whether every vendor's name on file is plain ASCII (false when they cannot be read).
  static bool PlainVendorNames() {
    klv::db::View v(APVENDOR);
    v.project(APVENDOR, {"VendorName"});
    v.page_size(500);
    if (v.open() != 0) return false;
    int rc = 0;
    while ((rc = v.next()) == 0)
      if (!Plain(clip(APV.VendorName.str()))) return false;
    return rc == 33;
  }

  // All vendors' rows by one streamed query in print order: 1 when the view streams, 0 when
  // it cannot (a server), -1 when it failed (error()).
  int OpenStream(const std::string& text, bool numeric) {
    const Order by = numeric ? Order::Numeric : Order::Name;
    if (OpenView(text, true, by) != 0 || (!view->filter_in_sql() && OpenView(text, false, by) != 0)) {
      Fail(view->filter_error().empty() ? klv::db::error() : view->filter_error());
      return -1;
    }
    streamed = view->streams();
    unstreamable = !streamed;
    return streamed ? 1 : 0;
  }

  // A vendor's rows by its key; or all vendors' rows, streamed, by number or by name (then
  // within a vendor in the key's order).
  enum class Order { Vendor, Numeric, Name };
  int OpenView(const std::string& text, bool projected, Order by = Order::Vendor) {
    if (view) view->close();
    view = std::make_unique<klv::db::View>(APINV);
    view->join(APVENDOR, APVENDOR.KeyVendorID, {"API:VendorID"});
    view->join(APINVPMT, APINVPMT.KeyInvoiceID, {"API:InvoiceID"});
    if (by == Order::Name) view->order("+UPPER(APV:VendorName),+API:VendorID,+API:PayStatusFlag,+API:InvoiceID");
    else view->order(APINV.KeyVendorPayStatus);
    if (by != Order::Vendor) view->stream();
    view->filter(text);
    view->page_size(500);
    if (projected) {
      view->project(APINV, {"InvoiceID", "VendorID", "BatchNo", "InvoiceDate", "InvoiceNo", "JobID", "ApprovedAmount",
                            "NotApproved", "PendingPayments", "DiscountToBePosted", "Type", "PayStatusFlag", "Payments",
                            "RetentionPayments", "Retention", "Discount", "DiscountTaken", "RetentionBillingsApplied",
                            "RetentionToBePosted", "PaidDate", "CheckNo", "HoldPayment", "HoldReason", "DueDate",
                            "DiscountExpires", "DisputedReason", "FPPosted", "PrePaid", "FPPostedLabel", "Voided",
                            "VoidReason", "CostCode", "BackCharged", "BackChargeAccount", "PurchaseOrderID"});
      view->project(APVENDOR, {"VendorID", "VendorName", "Phone", "Contact"});
      view->project(APINVPMT, {"RecordID", "InvoiceID", "FPPosted", "HandCheck", "CheckNo", "CheckingAccount", "PaidDate",
                               "AmountPaid", "RetentionPaid", "DiscountTaken", "CoPayee", "GLTID"});
    }
    return view->open();
  }

  // The next vendor's block of the streamed rows: its rows up to the first of another
  // vendor, which is kept for the next block.
  bool NextStreamed(AgingBlock& block) {
    for (;;) {
      AgingBlock b;
      BlockState s;
      if (managed.employee != 0) s.managedJobs = &managedJobs;
      bool any = false;
      ULong current = 0;
      if (held) {
        API = heldInvoice;
        APV = heldVendor;
        APIP = heldPayment;
        held = false;
        current = static_cast<ULong>(API.VendorID);
        any = true;
        AddRow(b, s, facts, nullptr);
      }
      int rc = 0;
      while ((rc = view->next()) == 0) {
        const ULong id = static_cast<ULong>(API.VendorID);
        if (!Listed(id)) continue;
        if (any && id != current) {
          heldInvoice = API;
          heldVendor = APV;
          heldPayment = APIP;
          held = true;
          break;
        }
        current = id;
        any = true;
        AddRow(b, s, facts, nullptr);
      }
      if (rc != 0 && rc != 33) return Fail(klv::db::error());
      if (!any) {
        view->close();
        APVENDOR.clear();
        done = true;
        return false;
      }
      FinishBlock(b, s, facts);
      if (b.PQ.empty()) continue;
      block = std::move(b);
      return true;
    }
  }

  bool Next(AgingBlock& block) {
    if (done) return false;
    if (!started && !Start()) return false;
    if (streamed) return NextStreamed(block);
    while (section < sections.size()) {
      const std::string* job = facts.byJob ? &sections[section] : nullptr;
      while (vendor < vendors.size()) {
        sectionJob = sections[section];
        blockVendor = vendors[vendor++];
        if (view->set() != 0) return Fail(klv::db::error());
        AgingBlock b;
        BlockState s;
        if (managed.employee != 0) s.managedJobs = &managedJobs;
        int rc = 0;
        while ((rc = view->next()) == 0) AddRow(b, s, facts, job);
        if (rc != 33) return Fail(klv::db::error());
        FinishBlock(b, s, facts);
        if (b.PQ.empty()) continue;
        b.separated = facts.byJob;
        if (facts.byJob) {
          b.job = sections[section];
          b.newJob = !sectionPrinted;
          sectionPrinted = true;
          if (!b.job.empty()) {
            JCHEADER.clear();
            JCH.JobID = b.job;
            if (JCHEADER.get(JCHEADER.KeyJobID) == 0) b.jobEntry = {true, clip(JCH.JobName.str())};
          }
        }
        block = std::move(b);
        return true;
      }
      ++section;
      vendor = 0;
      sectionPrinted = false;
    }
    view->close();
    APVENDOR.clear();
    done = true;
    return false;
  }
};

AgingQueueReader::AgingQueueReader(const AgingFilter& filter, const GatherOptions& options, reports::ManagedJobs& managed)
    : impl_(std::make_unique<Impl>(filter, options, managed)) {}
AgingQueueReader::~AgingQueueReader() = default;
bool AgingQueueReader::Next(AgingBlock& block) { return impl_->Next(block); }
const std::string& AgingQueueReader::error() const { return impl_->error; }

Gathered GatherAgingQueue(const AgingFilter& filter, const GatherOptions& options, reports::ManagedJobs& managed) {
  Gathered g;
  AgingQueueReader reader(filter, options, managed);
  AgingBlock b;
  while (reader.Next(b)) {
    if (b.separated && b.newJob) g.JBQ[b.job] = b.jobEntry;
    for (auto& q : b.PQ) g.PQ.push_back(std::move(q));
    for (auto& c : b.CQ) g.CQ.push_back(std::move(c));
    g.DJQ.insert(b.DJQ.begin(), b.DJQ.end());
  }
  if (!reader.error().empty()) {
    g = Gathered();
    g.error = reader.error();
  }
  return g;
}

void SortAgingQueue(std::vector<PQRecord>& queue) {
  const bool numeric = clip(APL.CostCodeTo.str()) == "N";
  const bool byJob = APL.SeparateByJob == 1;
  const std::string order = APL.InvoicePrintOrder.str();
  StableSortQueue(queue, [&](const PQRecord& a, const PQRecord& b) {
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
