// The aging filter builder: the clauses of the saved format in their order, the vendor, job
// and account lists as INLIST chunks of 22 values and a filler, the pay status, date and
// bucket clauses, the last clause of the printout; the per-row job limit; the footer lines.
#include "klvap/aging/selection/AgingFilter.hpp"

#include <functional>

#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"

namespace klvap::aging {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Long;
using klv::rt::Value;

// The text under construction and its values.
class Builder {
 public:
  // Keeps only a reference, so the filter must outlive the builder; text and values both grow in
  // the caller's object.
  explicit Builder(AgingFilter& f) : f_(f) {}

  // A value named in the text.
  std::string bound(Value v) {
    // The value is stored before the size is read, so names count from 1. BindAgingFilter rebuilds
    // the same names from the positions, so the prefix and the numbering must change in both
    // places.
    f_.values.push_back(std::move(v));
    return "AgingP" + std::to_string(f_.values.size());
  }
  void add(const std::string& s) { f_.text += s; }
  // " and " field ">=" from " and " field "<=" to, the two values bound in that order.
  void range(const std::string& field, Value from, Value to) {
    // Separate statements fix the numbering: inside one expression the two calls could run in
    // either order.
    const std::string low = bound(std::move(from));
    const std::string high = bound(std::move(to));
    add(" and " + field + ">=" + low + " and " + field + "<=" + high);
  }

  // INLIST chunks: each call of at most 22 values and the filler.
  void inlist(const std::string& open, const std::vector<Value>& values, const std::string& filler) {
    // `open` comes with its INLIST parenthesis unclosed. With "INLIST(API:VendorID" and filler "0"
    // this gives ", 0) or INLIST(API:VendorID", ending one call and starting the next.
    const std::string between = ", " + filler + ") or " + open;
    add(" and (" + open);
    int counter = 0;
    for (const auto& v : values) {
      // The 23rd value opens a new call and is already its first, hence the restart at 1: 45
      // values make calls of 22, 22 and 1.
      if (++counter == 23) {
        add(between);
        counter = 1;
      }
      add(", " + bound(v));
    }
    // Closes the last call and the group around the alternatives. An empty list still gives a
    // valid clause, holding the filler alone.
    add(", " + filler + "))");
  }

 private:
  AgingFilter& f_;
};

// Reads the current format's LIMLIST rows of one type; `numeric` picks the field that holds the
// value, and texts are clipped.
std::vector<Value> ListValues(const char* type, bool numeric) {
  std::vector<Value> out;
  for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<Long>(APL.LimitID), type)) {
    if (numeric) out.emplace_back(static_cast<std::int64_t>(l.NumericValue));
    else out.emplace_back(clip(l.StringValue.str()));
  }
  return out;
}

void VendorClause(Builder& b, AgingFilter& f) {
  if (APL.SelectedVendors == 1) {
    b.range("API:VendorID", static_cast<std::int64_t>(APL.VendorFrom), static_cast<std::int64_t>(APL.VendorTo));
  } else if (APL.SelectedVendors == 2) {
    const auto list = ListValues("VendorID", true);
    // 99 vendors still go into the text, as five INLIST calls. From 100 on no vendor clause is
    // written, so whoever reads the view must test each row against `vendors`, or every vendor
    // passes.
    if (list.size() < 100) {
      b.inlist("INLIST(API:VendorID", list, "0");
    } else {
      for (const auto& v : list) f.vendors.insert(static_cast<Long>(v.as_int()));
    }
  }
}

void JobClause(Builder& b, const AgingFilterPolicy& policy) {
  if (policy.jobsPerRow) return;
  const std::string nonJob = APL.JobNonJob.str();
  // "N" wins over any job range or list, while "J" counts only when neither is chosen.
  // TestAgingJobLimit follows the same precedence, so change the two together.
  if (nonJob == "N") {
    b.add(" and CLIP(API:JobID) = ''");
  } else if (APL.SelectedJobs == 0 && nonJob == "J") {
    b.add(" and UPPER(API:JobID) NOT= ''");
  } else if (APL.SelectedJobs == 1) {
    b.range("UPPER(API:JobID)", clip(APL.JobFrom.str()), clip(APL.JobTo.str()));
  } else if (APL.SelectedJobs == 2) {
    b.inlist("INLIST(UPPER(API:JobID)", ListValues("JobID", false), "'0'");
  }
}

void FiscalPeriodClause(Builder& b) {
  if (APL.SelectedFP != 1) return;
  b.range("API:FPPosted", APL.FPFrom.dec(), APL.FPTo.dec());
}

// Ready is an open invoice carrying a pending payment or retention to post, or one marked
// 'R'; no status chosen selects nothing.
void PayStatusClause(Builder& b) {
  const bool open = APL.PayStatusOpen != 0, ready = APL.PayStatusReady != 0, paid = APL.PayStatusPaid != 0;
  // Besides selecting nothing, this early return guarantees that at least one alternative follows,
  // which the cut of the last " or" relies on.
  if (!open && !ready && !paid) {
    b.add(" and 0=1");
    return;
  }
  std::string s = " and (";
  if (open && ready)
    s += " UPPER(API:PayStatusFlag)='O' or UPPER(API:PayStatusFlag)='U' or UPPER(API:PayStatusFlag)='R' or";
  else if (open)
    s += " ((UPPER(API:PayStatusFlag)='O' or UPPER(API:PayStatusFlag)='U' ) and (API:PendingPayments=0 and "
         "API:RetentionToBePosted=0)) or";
  else if (ready)
    s += " ((UPPER(API:PayStatusFlag)='O' or UPPER(API:PayStatusFlag)='U' ) and (API:PendingPayments <> 0 or "
         "API:RetentionToBePosted <> 0)) or UPPER(API:PayStatusFlag)='R' or";
  if (paid) s += " UPPER(API:PayStatusFlag)='P' or";
  // Each alternative ends in " or"; the three characters of the last one go. Paid alone becomes "
  // and ( UPPER(API:PayStatusFlag)='P')" once the parenthesis is added.
  s.resize(s.size() - 3);
  b.add(s + ")");
}

void DateClause(Builder& b, Long today) {
  if (APL.SelectedDates != 1) return;
  const std::string kind = APL.DateLimitType.str();
  if (kind == "I") {
    b.range("API:InvoiceDate", APL.DateFrom, APL.DateTo);
  } else if (kind == "D") {
    const std::string label = clip(APL.LabelFormat.str());
    // Day numbers computed here go in as plain digits, not bound names. With today 80000, "31-60"
    // means from 79940 up to but not including 79970, where "1-30" starts, so no due date falls
    // into two buckets.
    const auto T = [today](Long back) { return std::to_string(today - back); };
    if (label == "User")
      b.range("API:DueDate", APL.DateFrom, APL.DateTo);
    else if (label == "1-30")
      b.add(" and API:DueDate>=" + T(30) + " and API:DueDate<" + T(0));
    else if (label == "31-60")
      b.add(" and API:DueDate>=" + T(60) + " and API:DueDate<" + T(30));
    else if (label == "61-90")
      b.add(" and API:DueDate>=" + T(90) + " and API:DueDate<" + T(60));
    else if (label == "91-120")
      b.add(" and API:DueDate>=" + T(120) + " and API:DueDate<" + T(90));
    else if (label == "121+")
      b.add(" and API:DueDate<" + T(120));
  }
}

// DuplicateNumber is the mode here, 1 for a range and 2 for a list; the range's ends are kept in
// LienCPFilename and LienUPFilename.
void AccountClause(Builder& b) {
  if (APL.DuplicateNumber == 1)
    b.range("API:APAccount", clip(APL.LienCPFilename.str()), clip(APL.LienUPFilename.str()));
  else if (APL.DuplicateNumber == 2)
    b.inlist("INLIST(UPPER(API:APAccount)", ListValues("APAccounts", false), "'0'");
}

}  // namespace

AgingFilter BuildAgingFilter(const AgingFilterPolicy& policy, Long today) {
  AgingFilter f;
  Builder b(f);
  // Lambdas each have their own type; held as std::function they share one, so the loops below can
  // run through pointers to them in any order.
  const std::function<void()> vendor = [&] { VendorClause(b, f); }, job = [&] { JobClause(b, policy); },
                              fp = [&] { FiscalPeriodClause(b); }, pay = [&] { PayStatusClause(b); };
  // The limit the view's key serves leads.
  if (APL.SelectedVendors != 0)
    for (const auto* c : {&vendor, &job, &fp, &pay}) (*c)();
  else if (APL.SelectedJobs != 0)
    for (const auto* c : {&job, &vendor, &fp, &pay}) (*c)();
  else if (APL.SelectedFP != 0)
    for (const auto* c : {&fp, &vendor, &job, &pay}) (*c)();
  else
    for (const auto* c : {&pay, &vendor, &job, &fp}) (*c)();
  const std::string type = APL.InvoiceType.str();
  if (type == "T" || type == "S") b.add(" and API:Type =" + b.bound(type));
  if (APL.PayStatusUnposted != 0) b.add(" and API:HoldPayment <> 0");
  // The check number range takes its ends from NameFrom and NameTo.
  if (APL.SelectedRef != 0)
    b.range("API:CheckNo", clip(APL.NameFrom.str()), clip(APL.NameTo.str()));
  DateClause(b, today);
  AccountClause(b);
  // PrintOrder is read as a vendor type: "V" or "S" limits APV:Type, anything else adds nothing.
  const std::string vendorType = APL.PrintOrder.str();
  if (vendorType == "V" || vendorType == "S") b.add(" and APV:Type =" + b.bound(vendorType));
  if (policy.activeVendors) {
    if (APL.DuplicateAmount != 0) b.add(" and APV:Active=1");
  } else if (APL.PayStatusAsOf == 1) {
    b.add(" and API:Voided = 0");
  }
  // Without the leading " and" and the blank after it.
  f.text = f.text.size() > 4 ? f.text.substr(4) : std::string();
  // Every clause starts with " and ", whichever came first; four characters are gone by now and
  // this drops the blanks left in front.
  f.text.erase(0, f.text.find_first_not_of(' ') == std::string::npos ? f.text.size() : f.text.find_first_not_of(' '));
  return f;
}

void BindAgingFilter(const AgingFilter& filter, klv::rt::Bindings& bindings) {
  for (std::size_t i = 0; i < filter.values.size(); ++i) {
    // The closure holds its own copy, so the bindings stay valid after the filter is gone.
    Value v = filter.values[i];
    bindings.bind("AgingP" + std::to_string(i + 1), std::function<Value()>([v] { return v; }));
  }
}

bool TestAgingJobLimit(const std::string& jobId) {
  const std::string job = clip(jobId);
  const std::string nonJob = APL.JobNonJob.str();
  if (nonJob == "N") return job.empty();
  if (nonJob == "J" && APL.SelectedJobs == 0) return !job.empty();
  // Compared as text, ends included: "1500" lies between "100" and "200".
  if (APL.SelectedJobs == 1) return clip(APL.JobFrom.str()) <= job && job <= clip(APL.JobTo.str());
  if (APL.SelectedJobs == 2) {
    // Looks the job up through the shared LIMLIST buffer, which is overwritten and not restored.
    // Any nonzero result, a read error included, rejects the row.
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<Long>(APL.LimitID);
    LL.LimitType = "JobID";
    LL.StringValue = job;
    return LIMLIST.get(LIMLIST.KeyString) == 0;
  }
  return true;
}

std::vector<std::string> LoadAgingLimitFooter(const AgingFilterPolicy& policy, const std::string& managerName) {
  // The shared queue is emptied and refilled, so earlier entries are lost and the footer stays in
  // it afterwards.
  RPTLIMITQ.free();
  RPTLIMITQ.buf = {};
  RPTLIMITQ.buf.RPTLINE = "APLimits";
  RPTLIMITQ.add();
  klvmisc::BUILDAPLIMITFOOTER();
  const auto line = [](const std::string& text) {
    // Clearing the buffer first keeps fields of the previous entry out of the new one.
    RPTLIMITQ.buf = {};
    RPTLIMITQ.buf.RPTLINE = text;
    RPTLIMITQ.add();
  };
  if (policy.activeVendors && APL.DuplicateAmount != 0) line("Active Vendors Only");
  if (!managerName.empty()) line("Jobs managed by " + clip(managerName) + " only");
  // The result has 14 entries whatever the queue holds; positions it lacks stay empty.
  std::vector<std::string> lines(14);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (RPTLIMITQ.get(static_cast<Long>(i + 1)) == 0) lines[i] = clip(RPTLIMITQ.buf.RPTLINE.str()).substr(0, 100);
  return lines;
}

bool AgingBucketDates(const std::string& label, Long today, Long& from, Long& to) {
  // Both ends are included, unlike the open upper end in DateClause, yet the days agree: with
  // today 80000, "31-60" gives 79940 to 79969. On false, `from` and `to` keep their old values.
  const std::string l = clip(label);
  if (l == "1-30") from = today - 30, to = today - 1;
  else if (l == "31-60") from = today - 60, to = today - 31;
  else if (l == "61-90") from = today - 90, to = today - 61;
  else if (l == "91-120") from = today - 120, to = today - 91;
  else if (l == "121+") from = 0, to = today - 121;
  else return false;
  return true;
}

}  // namespace klvap::aging
