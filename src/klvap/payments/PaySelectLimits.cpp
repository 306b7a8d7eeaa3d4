// The payment selection's saved limits: the company's record read, whether it narrows the
// list, and the filter it makes (ranges that bind only the bounds set, lists that bind one
// entry per name) over the invoices.
#include "klvap/payments/PaySelectLimits.hpp"

#include "klvdata/files/LIMLIST.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Value;

// Turns the company's saved limits into a view filter in three steps: the record is read into APL,
// judged for whether it narrows anything, and made into condition text with a list of named
// values. LoadPaySelectList takes these steps in that order and binds the values before its view
// opens, because the text refers to them by name. Each condition brings its own leading AND, so an
// invoice must meet all of them. The vendor and job lists are read from LIMLIST only when the
// record chooses a list.
bool ReadPaySelectLimits() {
  APLIMITS.clear();
  APL.Report = PaySelectLimitsReport;
  // The read may land on the next report's record when this one does not exist, so the name is
  // compared as well.
  if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
      clip(APL.Report) == PaySelectLimitsReport)
    return true;
  // Cleared again because the failed read may have left another report's record in APL.
  APLIMITS.clear();
  APL.Report = PaySelectLimitsReport;
  return false;
}

namespace {
// A blank job/non-job or invoice type choice (a record written by another report family
// under the same name) means both.
bool both(const klv::rt::Text<1>& choice) { return clip(choice).empty() || clip(choice) == "B"; }
}  // namespace

// Some fields serve another purpose than their names say: DuplicateNumber asks for an available
// discount, RetentionInAging for invoices with only retention open, and Overpayments for EFT
// vendors. The last has no condition in the filter; LoadPaySelectList removes the other vendors'
// rows itself.
bool PaySelectLimitsSet(const APLIMITS_Record& l) {
  return l.SelectedVendors != 0 || l.SelectedJobs != 0 || l.DateFrom != 0 || l.DateTo != 0 || l.DueDate != 0 ||
         l.DiscountDate != 0 || !l.RefFrom.is_zero() || !l.RefTo.is_zero() || !both(l.JobNonJob) ||
         !both(l.InvoiceType) || l.Overpayments != 0 || l.DuplicateNumber != 0 || l.RetentionInAging != 0;
}

void PaySelectFilter::Bind(klv::rt::Bindings& bindings) const {
  for (const auto& [name, value] : values) {
    const Value v = value;
    // The function carries its own copy of the value, so the binding does not depend on this
    // filter object.
    bindings.bind(name, std::function<Value()>([v] { return v; }));
  }
}

namespace {

// The entries of one list of the record, in their key's order.
std::vector<Value> list_entries(klv::rt::ULong limitId, const char* type, bool numeric) {
  std::vector<Value> out;
  const klv::abc::BufferGuard keep(LL);
  LIMLIST.clear();
  LL.LimitFile = "APLimits";
  LL.LimitID = static_cast<klv::rt::Long>(limitId);
  LL.LimitType = type;
  auto& key = numeric ? LIMLIST.KeyNumeric : LIMLIST.KeyString;
  // An unreadable list comes back empty and so shows no invoices, rather than dropping the limit.
  if (LIMLIST.set(key, key) != 0) return out;
  while (LIMLIST.next() == 0) {
    // The key keeps the entries of one list together, so the first record of another list ends the
    // reading.
    if (clip(LL.LimitFile) != "APLimits" || LL.LimitID != static_cast<klv::rt::Long>(limitId) || clip(LL.LimitType) != type)
      break;
    if (numeric) out.emplace_back(static_cast<long long>(LL.NumericValue));
    else out.emplace_back(klv::rt::upper(clip(LL.StringValue)));
  }
  return out;
}

}  // namespace

PaySelectFilter PaySelectLimitFilter(const APLIMITS_Record& l, bool limitsSet, klv::rt::Date today) {
  PaySelectFilter f;
  f.text = "UPPER(API:PayStatusFlag) = 'O'";
  if (!limitsSet) return f;
  // Stores the value and returns its name for the text, so that no name is written without a value
  // to bind.
  auto bound = [&f](std::string name, Value v) {
    f.values.emplace_back(name, std::move(v));
    return name;
  };
  // A range writes only the bounds that are set.
  auto range = [&](const char* field, const char* name, Value from, bool hasFrom, Value to, bool hasTo) {
    // With DateFrom set and DateTo 0, only "API:InvoiceDate >= PSL:InvoiceDateFrom" is added.
    if (hasFrom) f.text += std::string(" AND ") + field + " >= " + bound(std::string("PSL:") + name + "From", std::move(from));
    if (hasTo) f.text += std::string(" AND ") + field + " <= " + bound(std::string("PSL:") + name + "To", std::move(to));
  };
  range("API:InvoiceDate", "InvoiceDate", Value(static_cast<long long>(l.DateFrom)), l.DateFrom != 0,
        Value(static_cast<long long>(l.DateTo)), l.DateTo != 0);
  // DueDate and DiscountDate are the two ends of the due date range; RefFrom and RefTo are those
  // of the discount date.
  range("API:DueDate", "DueDate", Value(static_cast<long long>(l.DueDate)), l.DueDate != 0,
        Value(static_cast<long long>(l.DiscountDate)), l.DiscountDate != 0);
  range("API:DiscountExpires", "DiscountDate", Value(l.RefFrom), !l.RefFrom.is_zero(), Value(l.RefTo), !l.RefTo.is_zero());
  // Approved 1000, retention 100 and payments 900 leave 0 open and 100 retained, so the invoice
  // matches; with payments of 500, 400 is still open and it does not.
  if (l.RetentionInAging != 0)
    f.text +=
        " AND API:ApprovedAmount - API:Retention - API:Payments - API:PendingPayments - API:DiscountTaken - "
        "API:DiscountToBePosted = 0 AND API:Retention - API:RetentionBillingsApplied - API:RetentionToBePosted <> 0";
  // A list: one bound entry per name; without entries nothing matches.
  auto list = [&](const char* field, const char* name, const std::vector<Value>& entries) {
    if (entries.empty()) {
      f.text += " AND 1 = 0";
      return;
    }
    // The parentheses keep the ORs from loosening the other conditions. Vendors 7 and 12 are bound
    // as PSL:Vendor1 and PSL:Vendor2.
    f.text += " AND (";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i != 0) f.text += " OR";
      f.text += std::string(" ") + field + " = " + bound(std::string("PSL:") + name + std::to_string(i + 1), entries[i]);
    }
    f.text += " )";
  };
  // 1 is a range, 2 a list. Unlike the dates, both ends of a range are written even when one is 0;
  // equal ends become a single comparison.
  if (l.SelectedVendors == 1) {
    if (l.VendorFrom != l.VendorTo)
      range("API:VendorID", "Vendor", Value(static_cast<long long>(l.VendorFrom)), true,
            Value(static_cast<long long>(l.VendorTo)), true);
    else
      f.text += " AND API:VendorID = " + bound("PSL:Vendor", Value(static_cast<long long>(l.VendorFrom)));
  } else if (l.SelectedVendors == 2) {
    list("API:VendorID", "Vendor", list_entries(l.LimitID, "VendorID", true));
  }
  if (l.SelectedJobs == 1) {
    if (l.JobFrom != l.JobTo)
      range("UPPER(API:JobID)", "Job", Value(clip(l.JobFrom)), true, Value(clip(l.JobTo)), true);
    else
      f.text += " AND UPPER(API:JobID) = " + bound("PSL:Job", Value(clip(l.JobFrom)));
  } else if (l.SelectedJobs == 2) {
    list("UPPER(API:JobID)", "Job", list_entries(l.LimitID, "JobID", false));
  }
  if (clip(l.JobNonJob) == "J") f.text += " AND API:JobID <> ''";
  else if (clip(l.JobNonJob) == "N") f.text += " AND API:JobID = ''";
  if (!both(l.InvoiceType)) f.text += " AND API:Type = " + bound("PSL:InvoiceType", Value(clip(l.InvoiceType)));
  // Needs a discount not yet fully taken that expires today or later: 50 offered and 50 taken does
  // not match. The caller passes the day, so the filter and the rows' available discount use the
  // same one.
  if (l.DuplicateNumber != 0)
    f.text += " AND (API:Discount - API:DiscountTaken <> 0 AND API:DiscountExpires >= " +
              bound("PSL:Today", Value(static_cast<long long>(today))) + ")";
  return f;
}

}  // namespace klvap
