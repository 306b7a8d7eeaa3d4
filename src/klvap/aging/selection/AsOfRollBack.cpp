// The open-as-of report's selection: the invoice filter with its bound values, the vendors
// of the format, the two passes over each vendor's invoices (their lines: the job shown and
// the retention released by retention payment invoices; their payments counted up to the
// cut-off), the second pass over the rebuilt rows (user-defined tests, released retention,
// settled invoices dropped), the order, and the report's limit lines.
#include "klvap/aging/selection/AsOfRollBack.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"
#include "siblings/klvmisc/limit_lists.hpp"

namespace klvap::aging {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Long;
using klv::rt::ULong;
using klv::rt::Value;

// Up to this many vendors are read one by one through the vendor key.
constexpr std::size_t VendorsReadByKey = 50;
// Lists of jobs are tested in groups of this many values.
constexpr int JobsPerGroup = 22;

std::vector<std::string> ListTexts(const char* kind) {
  std::vector<std::string> out;
  for (const auto& r : klvmisc::ReadLimitRows("APLimits", static_cast<Long>(APL.LimitID), kind)) out.push_back(r.text);
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class FilterText {
 public:
  explicit FilterText(AsOfFilter& f) : f_(f) {}
  std::string bound(Value v) {
    f_.values.push_back(std::move(v));
    return "AsOfP" + std::to_string(f_.values.size());
  }
  void add(const std::string& s) { f_.text += s; }

 private:
  AsOfFilter& f_;
};

void JobCondition(FilterText& t) {
  if (APL.SelectedJobs == 1) {
    const std::string low = t.bound(Upper(clip(APL.JobFrom.str())));
    const std::string high = t.bound(Upper(clip(APL.JobTo.str())));
    t.add(" and UPPER(API:JobID)>=" + low + " and UPPER(API:JobID)<=" + high);
  } else if (APL.SelectedJobs == 2) {
    const auto jobs = ListTexts("JobID");
    if (jobs.empty()) {
      t.add(" and 0=1");  // a list without a job selects nothing
      return;
    }
    std::string s = " and (INLIST(UPPER(API:JobID)";
    int inGroup = 0;
    for (const auto& j : jobs) {
      if (inGroup == JobsPerGroup) {
        s += ") or INLIST(UPPER(API:JobID)";
        inGroup = 0;
      }
      s += ", " + t.bound(Upper(j));
      ++inGroup;
    }
    t.add(s + "))");
  }
}

void AccountCondition(FilterText& t) {
  if (APL.DuplicateNumber == 1) {
    const std::string low = t.bound(clip(APL.LienCPFilename.str()));
    const std::string high = t.bound(clip(APL.LienUPFilename.str()));
    t.add(" and API:APAccount>=" + low + " and API:APAccount<=" + high);
  } else if (APL.DuplicateNumber == 2) {
    const auto accounts = ListTexts("APAccounts");
    if (accounts.empty()) {
      t.add(" and 0=1");  // a list without an account selects nothing
      return;
    }
    std::vector<std::string> names;
    for (const auto& a : accounts) names.push_back(t.bound(a));
    const auto any = [&](const char* field) {
      std::string s;
      for (const auto& n : names) s += (s.empty() ? "" : " or ") + std::string(field) + "=" + n;
      return s;
    };
    // A trade invoice by its payable account, a subcontract invoice by its subcontracts
    // payable account; a retention payment invoice is never in a list of accounts.
    t.add(" and ((API:Type='T' and (" + any("API:APAccount") + ")) or (API:Type='S' and (" + any("API:SPAccount") +
          ")))");
  }
}

std::int64_t CutOff() { return APL.RefFrom.dec().to_int64(); }

// The vendors of the format, in name order.
std::vector<AsOfVendor> SelectVendors(std::string& error) {
  std::vector<AsOfVendor> out;
  std::set<std::int64_t> listed;
  if (APL.SelectedVendors == 2) {
    for (const auto& r : klvmisc::ReadLimitRows("APLimits", static_cast<Long>(APL.LimitID), "VendorID"))
      listed.insert(r.number);
    if (listed.empty()) return out;  // a list without a vendor selects nothing
  }
  klv::abc::BufferGuard keep(APV);
  klv::db::View v(APVENDOR);
  v.order(APVENDOR.KeyVendorID);
  v.project(APVENDOR, {"VendorID", "VendorName", "Phone", "Active"});
  if (APL.SelectedVendors == 1)
    v.range("APV:VendorID", Value(static_cast<std::int64_t>(APL.VendorFrom)), Value(static_cast<std::int64_t>(APL.VendorTo)));
  if (int rc = v.open(); rc != 0) {
    error = APVENDOR.error() + " Reading APVendor";
    return out;
  }
  int rc = 0;
  while ((rc = v.next()) == 0) {
    if (APL.PayStatusUnposted == 1 && APV.Active != 1) continue;
    if (!listed.empty() && !listed.count(static_cast<std::int64_t>(APV.VendorID))) continue;
    AsOfVendor q;
    q.id = APV.VendorID;
    q.name = clip(APV.VendorName.str());
    q.sortName = Upper(q.name);
    q.phone = clip(APV.Phone.str().substr(0, 14));
    out.push_back(std::move(q));
  }
  if (rc != 33) error = APVENDOR.error() + " Reading APVendor";
  std::stable_sort(out.begin(), out.end(), [](const AsOfVendor& a, const AsOfVendor& b) { return a.sortName < b.sortName; });
  return out;
}


// An invoice as it is rebuilt; only those still open become print queue rows.
struct Rebuilt {
  ULong id = 0, vendor = 0, period = 0;
  Long date = 0, due = 0;
  std::string number, job, type, label;
  Amount open, held;
  const AsOfVendor* of = nullptr;
};

// Pass 1 over one vendor's invoices with their lines: the job shown (Standard layout) and
// the retention the vendor's retention payment invoices release. Only the lines that name
// a job or release retention are read. False when the read failed.
bool ReadLines(ULong vendor, const std::map<ULong, const AsOfVendor*>& selected, const std::string& filter,
               bool standard, std::map<ULong, std::string>& jobs, std::map<Long, Amount>& released) {
  klv::db::View v(APINV);
  v.join(APDETAIL, APDETAIL.KeyInvoiceID, {"API:InvoiceID"}, klv::db::JoinKind::Inner);
  v.order(APINV.KeyVendorInvoiceID);
  v.project(APINV, {"InvoiceID", "VendorID", "Type", "JobID", "FPPosted", "APAccount", "SPAccount"});
  v.project(APDETAIL, {"InvoiceID", "JobID", "RecInvID", "AmtRec"});
  if (vendor != 0)
    v.range("API:VendorID", Value(static_cast<std::int64_t>(vendor)), Value(static_cast<std::int64_t>(vendor)));
  else
    v.order(APINV.KeyInvoiceID);
  v.filter(standard ? filter : "(" + filter + ") and APD:RecInvID <> 0");
  v.page_size(100);
  if (v.open() != 0) return false;
  int rc = 0;
  while ((rc = v.next()) == 0) {
    if (vendor == 0 && !selected.count(static_cast<ULong>(API.VendorID))) continue;
    if (standard) {
      const std::string job = clip(APD.JobID.str());
      if (!job.empty()) {
        const auto id = static_cast<ULong>(API.InvoiceID);
        auto j = jobs.find(id);
        if (j == jobs.end()) jobs.emplace(id, job);
        else if (j->second != job && j->second != "Multiple") j->second = "Multiple";
      }
    }
    if (APD.RecInvID != 0) released[APD.RecInvID] += APD.AmtRec.dec();
  }
  return rc == 33;
}

// Pass 1 over one vendor's invoices with their payments: each invoice's open amounts as
// of the cut-off. False when the read failed.
bool ReadPayments(ULong vendor, const std::map<ULong, const AsOfVendor*>& selected, const std::string& filter,
                  std::vector<Rebuilt>& rows) {
  const std::int64_t cutoff = CutOff();
  klv::db::View v(APINV);
  v.join(APINVPMT, APINVPMT.KeyInvoiceID, {"API:InvoiceID"});
  v.order(APINV.KeyVendorInvoiceID);
  v.project(APINV, {"InvoiceID", "VendorID", "Type", "InvoiceNo", "InvoiceDate", "DueDate", "JobID", "FPPosted",
                    "FPPostedLabel", "APAccount", "SPAccount", "ApprovedAmount", "Retention", "RetentionToBePosted"});
  v.project(APINVPMT, {"InvoiceID", "Posted", "FPPosted", "HandCheck", "AmountPaid", "DiscountTaken", "RetentionPaid"});
  if (vendor != 0)
    v.range("API:VendorID", Value(static_cast<std::int64_t>(vendor)), Value(static_cast<std::int64_t>(vendor)));
  else
    v.order(APINV.KeyInvoiceID);
  v.filter(filter);
  v.page_size(100);
  if (v.open() != 0) return false;
  int rc = 0;
  while ((rc = v.next()) == 0) {
    const auto id = static_cast<ULong>(API.InvoiceID);
    if (rows.empty() || rows.back().id != id) {
      const auto of = selected.find(static_cast<ULong>(API.VendorID));
      if (of == selected.end()) continue;  // a payment row of the same invoice follows, skipped alike
      Rebuilt r;
      r.id = id;
      r.vendor = static_cast<ULong>(API.VendorID);
      r.number = clip(API.InvoiceNo.str());
      r.date = API.InvoiceDate;
      r.due = API.DueDate;
      r.job = clip(API.JobID.str());
      r.type = clip(API.Type.str());
      r.period = static_cast<ULong>(API.FPPosted);
      r.label = API.FPPostedLabel.str();
      r.open = API.ApprovedAmount.dec() - API.Retention.dec();
      r.held = API.Retention.dec();
      r.of = of->second;
      rows.push_back(std::move(r));
    }
    if (APIP.Posted != 1 || APIP.FPPosted == 0 || static_cast<std::int64_t>(APIP.FPPosted) > cutoff) continue;
    // A hand check of nothing paid while the invoice's retention is still to be posted
    // carries a retention payment that is not posted yet.
    if (APIP.HandCheck == 1 && APIP.AmountPaid.dec() == 0 && API.RetentionToBePosted.dec() != 0) continue;
    Rebuilt& r = rows.back();
    r.open -= APIP.AmountPaid.dec();
    r.open -= APIP.DiscountTaken.dec();
    r.held -= APIP.RetentionPaid.dec();
  }
  return rc == 33;
}

}  // namespace

AsOfFilter BuildAsOfInvoiceFilter() {
  AsOfFilter f;
  FilterText t(f);
  JobCondition(t);
  const std::string type = APL.InvoiceType.str();
  if (type == "T") t.add(" and API:Type ='T'");
  else if (type == "S") t.add(" and (API:Type ='S' or API:Type ='R')");
  t.add(" and API:FPPosted <= " + t.bound(CutOff()));
  AccountCondition(t);
  f.text = f.text.substr(5);  // without the leading " and "
  return f;
}

void BindAsOfFilter(const AsOfFilter& filter, klv::rt::Bindings& bindings) {
  for (std::size_t i = 0; i < filter.values.size(); ++i) {
    Value v = filter.values[i];
    bindings.bind("AsOfP" + std::to_string(i + 1), std::function<Value()>([v] { return v; }));
  }
}

AsOfSelection RollBackInvoicesAsOf(bool vendorTests, bool jobTests, reports::ManagedJobs& managed) {
  AsOfSelection s;
  const std::string order = APL.CostCodeTo.str().substr(0, 1);
  if (order != "A" && order != "N") APL.CostCodeTo = "A";
  s.vendors = SelectVendors(s.error);
  if (!s.error.empty()) return s;

  const AsOfFilter filter = BuildAsOfInvoiceFilter();
  klv::rt::Bindings::Scope scope;
  BindAsOfFilter(filter);
  const bool standard = APL.ReportFormat.str() == "St";
  std::map<Long, Amount> released;  // DQ
  std::vector<Rebuilt> rows;
  klv::abc::BufferGuard keepInvoice(API);
  klv::abc::BufferGuard keepLine(APD);
  klv::abc::BufferGuard keepPayment(APIP);
  std::map<ULong, const AsOfVendor*> selected;
  for (const auto& v : s.vendors) selected[v.id] = &v;
  // A few vendors are read through the vendor key, one after the other; more are read in
  // one pass over the invoices, which visits each page of the file once.
  std::vector<ULong> reads;
  if (s.vendors.size() <= VendorsReadByKey)
    for (const auto& v : s.vendors) reads.push_back(v.id);
  else
    reads.push_back(0);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (!ReadLines(reads[i], selected, filter.text, standard, s.jobs, released) ||
        !ReadPayments(reads[i], selected, filter.text, rows)) {
      s.error = klv::db::error() + " Reading APInv";
      return s;
    }
  }

  // Pass 2, from the last row to the first: the user-defined tests, the managed jobs, the
  // retention released; what is settled goes.
  klv::abc::BufferGuard keepJob(JCH);
  klv::abc::BufferGuard keepVendor(APV);
  std::vector<bool> keep(rows.size(), true);
  for (std::size_t n = rows.size(); n-- > 0;) {
    Rebuilt& r = rows[n];
    if (jobTests) {
      JCHEADER.clear();
      JCH.JobID = r.job;
      if (r.job.empty() || JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
      if (!klvmisc::USERDEFTEST("JCHeaderUD", static_cast<Long>(APL.LimitID), "APLimits")) keep[n] = false;
    }
    if (keep[n] && vendorTests) {
      APVENDOR.clear();
      APV.VendorID = r.vendor;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
      if (!klvmisc::USERDEFTEST("APVendorUD", static_cast<Long>(APL.LimitID), "APLimits")) keep[n] = false;
    }
    if (keep[n] && managed.employee != 0 && !r.job.empty()) {
      const bool ok = reports::ManagesJob(managed, r.job);
      if (managed.failed()) {
        s.error = managed.error;
        return s;
      }
      if (!ok) keep[n] = false;
    }
    if (!keep[n]) continue;
    if (const auto d = released.find(static_cast<Long>(r.id)); d != released.end()) r.held -= d->second;
    if (r.open == 0 && r.held == 0) keep[n] = false;
  }
  // Only the invoices open at the cut-off become rows of the print queue.
  for (std::size_t n = 0; n < rows.size(); ++n) {
    if (!keep[n]) continue;
    const Rebuilt& b = rows[n];
    PQRecord q;
    q.PQINVOICEID = b.id;
    q.PQVENDORID = b.vendor;
    q.PQINVOICENO = b.number;
    q.PQINVOICEDATE = b.date;
    q.PQDUEDATE = b.due;
    q.PQJOBID = b.job;
    q.PQTYPE = b.type;
    q.PQFPPOSTED = b.period;
    q.PQFPPOSTEDLABEL = b.label;
    q.PQVENDORNAME = b.of->name.substr(0, 50);
    q.PQPHONE = b.of->phone;
    q.PQSORTNAME = b.of->sortName.substr(0, 50);
    q.PQAMOUNTOPEN = b.open;
    q.PQRETENTIONOPEN = b.held;
    s.rows.push_back(std::move(q));
  }

  // The order: vendors by name (or by id), then the invoice order.
  const std::string invoiceOrder = APL.InvoicePrintOrder.str();
  if (invoiceOrder != "P" && invoiceOrder != "D" && invoiceOrder != "N") {
    // No invoice order: the vendors in name order, each one's invoices as they were read.
    std::stable_sort(s.rows.begin(), s.rows.end(), [](const PQRecord& a, const PQRecord& b) {
      return std::tie(a.PQSORTNAME, a.PQVENDORID) < std::tie(b.PQSORTNAME, b.PQVENDORID);
    });
  } else {
    const bool byId = APL.CostCodeTo.str() == "N";
    const auto invoiceKey = [&](const PQRecord& r) {
      if (invoiceOrder == "N") return std::make_tuple(r.PQINVOICENO, Long{0}, ULong{0});
      if (invoiceOrder == "D") return std::make_tuple(std::string(), r.PQINVOICEDATE, ULong{0});
      return std::make_tuple(std::string(), Long{0}, r.PQINVOICEID);
    };
    std::stable_sort(s.rows.begin(), s.rows.end(), [&](const PQRecord& a, const PQRecord& b) {
      if (!byId && a.PQSORTNAME != b.PQSORTNAME) return a.PQSORTNAME < b.PQSORTNAME;
      if (a.PQVENDORID != b.PQVENDORID) return a.PQVENDORID < b.PQVENDORID;
      return invoiceKey(a) < invoiceKey(b);
    });
  }
  return s;
}

std::vector<std::string> BuildAsOfLimitLines(bool vendorTests, bool jobTests) {
  std::vector<std::string> lines;
  const auto line = [&](const std::string& s) { lines.push_back(s.substr(0, 150)); };
  const auto list = [&](const std::string& head, const char* kind, bool numbers) {
    std::string s = head;
    for (const auto& r : klvmisc::ReadLimitRows("APLimits", static_cast<Long>(APL.LimitID), kind))
      s += " " + (numbers ? klv::rt::trim(klv::rt::format(Value(static_cast<std::int64_t>(r.number)), "@n_7")) : r.text);
    line(klvmisc::CutListLine(s));
  };
  line("Accounts Payable > Reports > AS OF Invoice Analysis");
  line("Report Title: " + clip(APL.ReportTitle.str()));
  if (APL.SelectedVendors == 1)
    line("Vendors from " + std::to_string(APL.VendorFrom) + " to " + std::to_string(APL.VendorTo));
  else if (APL.SelectedVendors == 2)
    list("Vendors:", "VendorID", true);
  if (APL.SelectedJobs == 1)
    line("Jobs from " + clip(APL.JobFrom.str()) + " to " + clip(APL.JobTo.str()));
  else if (APL.SelectedJobs == 2)
    list("Jobs:", "JobID", false);
  if (APL.DuplicateNumber == 1)
    line("Accounts from " + clip(APL.LienCPFilename.str()) + " to " + clip(APL.LienUPFilename.str()));
  else if (APL.DuplicateNumber == 2)
    list("Accounts:", "APAccounts", false);
  const std::string type = APL.InvoiceType.str();
  if (type == "T") line("Subcontractor invoices are excluded");
  else if (type == "S") line("Trade invoices are excluded");
  if (vendorTests || jobTests) {
    // Every test of the format, in the order of the format's lists.
    klv::abc::BufferGuard keep(LL);
    const auto vendorLabels = klvmisc::UserFieldCaptions("APVendorUD");
    const auto jobLabels = klvmisc::UserFieldCaptions("JCHeaderUD");
    for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<Long>(APL.LimitID))) {
      const std::string kind = clip(l.LimitType.str());
      if (kind != "APVendorUD" && kind != "JCHeaderUD") continue;
      const auto& labels = kind == "APVendorUD" ? vendorLabels : jobLabels;
      std::string s = kind == "APVendorUD" ? "Vendor User Defined:" : "Job User Defined:";
      if (l.NumericValue >= 1 && l.NumericValue <= klvmisc::UserFieldCount)
        s += " " + labels[static_cast<std::size_t>(l.NumericValue - 1)] + " = " + clip(l.StringValue.str());
      line(s);
    }
  }
  return lines;
}

}  // namespace klvap::aging
