// The open-as-of report's selection: the invoice filter with its bound values, the vendors
// of the format, the two passes over each vendor's invoices (their lines: the job shown and
// the retention released by retention payment invoices; their payments counted up to the
// cut-off), the second pass over the rebuilt rows (user-defined tests, released retention,
// settled invoices dropped), the order, and the report's limit lines.
#include "klvap/aging/selection/AsOfRollBack.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <string_view>
#include <unordered_map>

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


// The selected vendors: each one's place in the selection's vendors, by id.
using Selected = std::unordered_map<ULong, std::size_t>;

// Pass 1 over one vendor's invoices with their lines: the job shown (Standard layout) and
// the retention the vendor's retention payment invoices release. Only the lines that name
// a job or release retention are read. False when the read failed.
// Without the jobs (not Standard) and for every vendor, the lines that release retention
// are looked for in one pass over the lines file, each joined to its invoice: the few
// retention payment invoices' lines, rather than every invoice posted by the cut-off
// looked up among the lines.
bool ReadLines(ULong vendor, const Selected& selected, const std::string& filter,
               bool standard, std::map<ULong, std::string>& jobs, std::map<Long, Amount>& released) {
  const bool byLine = vendor == 0 && !standard;
  klv::db::View v(byLine ? static_cast<klv::db::File&>(APDETAIL) : static_cast<klv::db::File&>(APINV));
  if (byLine) v.join(APINV, APINV.KeyInvoiceID, {"APD:InvoiceID"}, klv::db::JoinKind::Inner);
  else v.join(APDETAIL, APDETAIL.KeyInvoiceID, {"API:InvoiceID"}, klv::db::JoinKind::Inner);
  v.project(APINV, {"InvoiceID", "VendorID", "Type", "JobID", "FPPosted", "APAccount", "SPAccount"});
  v.project(APDETAIL, {"InvoiceID", "JobID", "RecInvID", "AmtRec"});
  if (vendor != 0) {
    v.order(APINV.KeyVendorInvoiceID);
    v.range("API:VendorID", Value(static_cast<std::int64_t>(vendor)), Value(static_cast<std::int64_t>(vendor)));
  }  // else in file order: each page of the file read once, in turn
  v.filter(standard ? filter : "(" + filter + ") and APD:RecInvID <> 0");
  v.page_size(vendor != 0 ? 100 : 2000);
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

// What an invoice's payments counted by the cut-off take off it. A hand check of nothing
// paid is kept apart: while the invoice's retention is still to be posted it carries a
// retention payment that is not posted yet, and does not count.
struct Taken {
  std::int64_t paid = 0, discount = 0, retention = 0;  // the other counted payments
  std::int64_t handDiscount = 0, handRetention = 0;     // hand checks of nothing paid
};

// An amount of the invoice and payment files in cents, as it is stored.
template <int N>
std::int64_t Cents(const klv::rt::Decimal<N, 2>& a) {
  return static_cast<std::int64_t>(a.units());
}

// Adds the payment in the APIP buffer when it was posted by the cut-off.
void Take(Taken& t, std::int64_t cutoff) {
  if (APIP.Posted != 1 || APIP.FPPosted == 0 || static_cast<std::int64_t>(APIP.FPPosted) > cutoff) return;
  if (APIP.HandCheck == 1 && APIP.AmountPaid.is_zero()) {
    t.handDiscount += Cents(APIP.DiscountTaken);
    t.handRetention += Cents(APIP.RetentionPaid);
    return;
  }
  t.paid += Cents(APIP.AmountPaid);
  t.discount += Cents(APIP.DiscountTaken);
  t.retention += Cents(APIP.RetentionPaid);
}

// The invoice fields the payments pass reads.
const std::vector<std::string> RebuiltFields = {"InvoiceID", "VendorID", "Type", "InvoiceNo", "InvoiceDate", "DueDate",
                                                "JobID", "FPPosted", "FPPostedLabel", "APAccount", "SPAccount",
                                                "ApprovedAmount", "Retention", "RetentionToBePosted"};

// Rebuilds invoices as of the cut-off, one at a time, into one place: each is kept only
// when something of it is open (after the retention that retention payment invoices
// release, `released`).
class Rebuilder {
 public:
  Rebuilder(const Selected& selected, const std::map<Long, Amount>& released,
            std::deque<AsOfRow>& rows)
      : selected_(selected), released_(released), rows_(rows) {}

  // The invoice in the API buffer, when it is of a selected vendor. Its texts are taken
  // now (`describe`) or by Finish, while the buffer still holds it.
  bool Start(bool describe) {
    const auto of = selected_.find(static_cast<ULong>(API.VendorID));
    if (of == selected_.end()) return false;
    r_.PQINVOICEID = static_cast<ULong>(API.InvoiceID);
    r_.PQVENDORID = static_cast<ULong>(API.VendorID);
    r_.PQINVOICEDATE = API.InvoiceDate;
    r_.PQDUEDATE = API.DueDate;
    r_.PQFPPOSTED = static_cast<ULong>(API.FPPosted);
    r_.vendor = of->second;
    approved_ = Cents(API.ApprovedAmount);
    retention_ = Cents(API.Retention);
    retentionToPost_ = !API.RetentionToBePosted.is_zero();
    described_ = describe;
    if (describe) Describe();
    return true;
  }
  // The started invoice less `t`, kept when still open.
  void Finish(const Taken& t) {
    std::int64_t open = approved_ - retention_ - t.paid - t.discount;
    std::int64_t held = retention_ - t.retention;
    if (!retentionToPost_) {
      open -= t.handDiscount;
      held -= t.handRetention;
    }
    if (const auto d = released_.find(static_cast<Long>(r_.PQINVOICEID)); d != released_.end())
      held -= Cents(d->second);
    if (open == 0 && held == 0) return;
    r_.PQAMOUNTOPEN.set_units(open);
    r_.PQRETENTIONOPEN.set_units(held);
    if (!described_) Describe();
    rows_.push_back(r_);
  }

 private:
  const Selected& selected_;
  const std::map<Long, Amount>& released_;
  std::deque<AsOfRow>& rows_;
  AsOfRow r_;
  std::int64_t approved_ = 0, retention_ = 0;  // the started invoice's, in cents
  bool retentionToPost_ = false, described_ = false;

  void Describe() {
    r_.PQINVOICENO = clip(API.InvoiceNo.str());
    r_.PQJOBID = clip(API.JobID.str());
    r_.PQTYPE = clip(API.Type.str());
    r_.PQFPPOSTEDLABEL = API.FPPostedLabel.str();
  }
};

// Pass 1 over one vendor's invoices with their payments, read together through the
// vendor's key. False when the read failed.
bool ReadVendorPayments(ULong vendor, Rebuilder& rebuild, const std::string& filter) {
  const std::int64_t cutoff = CutOff();
  klv::db::View v(APINV);
  v.join(APINVPMT, APINVPMT.KeyInvoiceID, {"API:InvoiceID"});
  v.order(APINV.KeyVendorInvoiceID);
  v.range("API:VendorID", Value(static_cast<std::int64_t>(vendor)), Value(static_cast<std::int64_t>(vendor)));
  v.project(APINV, RebuiltFields);
  v.project(APINVPMT, {"InvoiceID", "Posted", "FPPosted", "HandCheck", "AmountPaid", "DiscountTaken", "RetentionPaid"});
  v.filter(filter);
  v.page_size(100);
  if (v.open() != 0) return false;
  Taken t;
  bool reading = false;  // an invoice of a selected vendor is started
  ULong last = 0;
  bool any = false;
  int rc = 0;
  while ((rc = v.next()) == 0) {
    const auto id = static_cast<ULong>(API.InvoiceID);
    if (!any || id != last) {
      if (reading) rebuild.Finish(t);
      any = true;
      last = id;
      t = Taken();
      reading = rebuild.Start(true);
    }
    if (reading) Take(t, cutoff);
  }
  if (reading) rebuild.Finish(t);
  return rc == 33;
}

// Pass 1 over every vendor's invoices with their payments: the payments counted by the
// cut-off summed by invoice in one pass over the payments file, then the invoices in one
// pass over theirs, each in file order (each page read once, in turn). False when a read
// failed.
bool ReadAllPayments(Rebuilder& rebuild, const std::string& filter) {
  const std::int64_t cutoff = CutOff();
  std::unordered_map<ULong, Taken> taken;
  {
    klv::rt::Bindings::Scope scope;
    klv::rt::Bindings::current().bind("AsOfCutOff", std::function<Value()>([cutoff] { return Value(cutoff); }));
    klv::db::View p(APINVPMT);
    p.project(APINVPMT, {"InvoiceID", "Posted", "FPPosted", "HandCheck", "AmountPaid", "DiscountTaken", "RetentionPaid"});
    p.filter("APIP:Posted = 1 and APIP:FPPosted >= 1 and APIP:FPPosted <= AsOfCutOff");
    p.page_size(5000);
    if (p.open() != 0) return false;
    int rc = 0;
    while ((rc = p.next()) == 0) Take(taken[static_cast<ULong>(APIP.InvoiceID)], cutoff);
    if (rc != 33) return false;
  }
  klv::db::View v(APINV);
  v.project(APINV, RebuiltFields);
  v.filter(filter);
  v.page_size(5000);
  if (v.open() != 0) return false;
  static const Taken none;
  int rc = 0;
  while ((rc = v.next()) == 0) {
    if (!rebuild.Start(false)) continue;
    const auto t = taken.find(static_cast<ULong>(API.InvoiceID));
    rebuild.Finish(t != taken.end() ? t->second : none);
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
  const std::string vendorOrder = APL.CostCodeTo.str().substr(0, 1);
  if (vendorOrder != "A" && vendorOrder != "N") APL.CostCodeTo = "A";
  s.vendors = SelectVendors(s.error);
  if (!s.error.empty()) return s;

  const AsOfFilter filter = BuildAsOfInvoiceFilter();
  klv::rt::Bindings::Scope scope;
  BindAsOfFilter(filter);
  const bool standard = APL.ReportFormat.str() == "St";
  std::map<Long, Amount> released;  // DQ
  std::deque<AsOfRow>& rows = s.rows;  // grows without moving what it holds
  klv::abc::BufferGuard keepInvoice(API);
  klv::abc::BufferGuard keepLine(APD);
  klv::abc::BufferGuard keepPayment(APIP);
  Selected selected;
  selected.reserve(s.vendors.size());
  for (std::size_t n = 0; n < s.vendors.size(); ++n) selected[s.vendors[n].id] = n;
  // A few vendors are read through the vendor key, one after the other; more are read in
  // one pass over the invoices, which visits each page of the file once.
  std::vector<ULong> reads;
  if (s.vendors.size() <= VendorsReadByKey)
    for (const auto& v : s.vendors) reads.push_back(v.id);
  else
    reads.push_back(0);
  // The lines of every read first: a retention payment invoice may come after the
  // invoice whose retention it releases.
  for (const ULong read : reads) {
    if (!ReadLines(read, selected, filter.text, standard, s.jobs, released)) {
      s.error = klv::db::error() + " Reading APInv";
      return s;
    }
  }
  Rebuilder rebuild(selected, released, rows);
  for (const ULong read : reads) {
    if (!(read != 0 ? ReadVendorPayments(read, rebuild, filter.text) : ReadAllPayments(rebuild, filter.text))) {
      s.error = klv::db::error() + " Reading APInv";
      return s;
    }
  }

  // Pass 2, from the last row to the first: the user-defined tests and the managed jobs
  // (what is settled went in pass 1).
  klv::abc::BufferGuard keepJob(JCH);
  klv::abc::BufferGuard keepVendor(APV);
  std::vector<bool> keep(rows.size(), true);
  for (std::size_t n = rows.size(); n-- > 0;) {
    const AsOfRow& r = rows[n];
    if (jobTests) {
      JCHEADER.clear();
      JCH.JobID = r.PQJOBID;
      if (r.PQJOBID.empty() || JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
      if (!klvmisc::USERDEFTEST("JCHeaderUD", static_cast<Long>(APL.LimitID), "APLimits")) keep[n] = false;
    }
    if (keep[n] && vendorTests) {
      APVENDOR.clear();
      APV.VendorID = r.PQVENDORID;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
      if (!klvmisc::USERDEFTEST("APVendorUD", static_cast<Long>(APL.LimitID), "APLimits")) keep[n] = false;
    }
    if (keep[n] && managed.employee != 0 && !r.PQJOBID.empty()) {
      const bool ok = reports::ManagesJob(managed, r.PQJOBID);
      if (managed.failed()) {
        s.error = managed.error;
        return s;
      }
      if (!ok) keep[n] = false;
    }
  }
  // The rows left out go, the others keeping their turn.
  std::size_t kept = 0;
  for (std::size_t n = 0; n < rows.size(); ++n)
    if (keep[n]) {
      if (kept != n) rows[kept] = std::move(rows[n]);
      ++kept;
    }
  rows.resize(kept);

  // The order: vendors by name (or by id), then the invoice order. The rows are ordered by
  // their places and then moved there, each once, in place.
  // The vendor's name in capitals, its first 50 letters, orders the rows.
  const auto sortName = [](const AsOfVendor& v) { return std::string_view(v.sortName).substr(0, 50); };
  // Each vendor's place in name order, vendors alike in that name sharing one (the
  // selection's vendors are in name order, so those are side by side).
  std::vector<std::uint32_t> rank(s.vendors.size());
  for (std::size_t n = 1; n < s.vendors.size(); ++n)
    rank[n] = sortName(s.vendors[n]) == sortName(s.vendors[n - 1]) ? rank[n - 1] : static_cast<std::uint32_t>(n);
  const std::string invoiceOrder = APL.InvoicePrintOrder.str();
  // No invoice order: the vendors in name order, each one's invoices by invoice id (as the
  // vendor's key reads them). Otherwise invoices alike in the invoice order by invoice id.
  const bool ordered = invoiceOrder == "P" || invoiceOrder == "D" || invoiceOrder == "N";
  const bool byName = !ordered || APL.CostCodeTo.str() != "N";
  const bool byNumber = invoiceOrder == "N", byDate = invoiceOrder == "D";
  struct Place {
    std::uint32_t name = 0;
    ULong vendor = 0;
    Long date = 0;
    ULong id = 0;
    std::size_t row = 0;
  };
  std::vector<Place> places(rows.size());
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const AsOfRow& r = rows[n];
    places[n] = {byName ? rank[r.vendor] : 0, r.PQVENDORID, byDate ? r.PQINVOICEDATE : 0, r.PQINVOICEID, n};
  }
  std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
    if (a.name != b.name) return a.name < b.name;
    if (a.vendor != b.vendor) return a.vendor < b.vendor;
    if (byNumber)
      if (const int c = rows[a.row].PQINVOICENO.compare(rows[b.row].PQINVOICENO); c != 0) return c < 0;
    if (a.date != b.date) return a.date < b.date;
    return a.id < b.id;
  });
  std::vector<std::size_t> order(rows.size());
  for (std::size_t n = 0; n < places.size(); ++n) order[n] = places[n].row;
  // Place n takes the row at order[n]: each cycle of the permutation followed once.
  for (std::size_t n = 0; n < order.size(); ++n) {
    if (order[n] == n) continue;
    AsOfRow held = std::move(rows[n]);
    std::size_t at = n;
    while (order[at] != n) {
      const std::size_t from = order[at];
      rows[at] = std::move(rows[from]);
      order[at] = at;
      at = from;
    }
    rows[at] = std::move(held);
    order[at] = at;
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
