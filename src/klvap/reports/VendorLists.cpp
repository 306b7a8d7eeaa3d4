// Vendor-list formats: the module data the listings share, the filter text of a format,
// its parameter lines, the vendors of its job, the vendor selection the listings share
// (range, list, type, mailing list, activity, job, insurance, user tests), the reading
// order of columned pages, the dispatcher, and the family row of the formats window.
#include "klvap/reports/VendorLists.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"

namespace klvap {

namespace reports {

namespace {

using namespace klvap::window_names;
using klv::rt::Long;

std::string cut100(const std::string& s) { return Cut(s, 100); }

// One insurance row of a format: its boxes and days, the vendor's flag, date and mark.
struct VendorListInsurance {
  const char* name;  // as the parameter lines print it
  // expired and next choose how the expiry date is tested, together or alone. nonCompliant is a
  // separate test on the vendor's mark and needs no date.
  bool expired, next, nonCompliant;
  // Signed: the parameter lines word a negative count as days past and a positive one as days
  // ahead, and zero as today.
  long long days;
  // When false, the expiry date is not looked at; the compliance mark still counts.
  bool file;
  Long expire;
  bool markN;
};

// Built afresh from the APL and APV buffers on each call, so file, expire and markN describe
// whichever vendor is in APV at that moment; a loop over vendors has to call it again for each.
// The APL field names do not tell their use here: PayStatusOpen, for one, is the Workers Comp
// expired box. The order of the rows matters too, since VendorListLines pairs them with its
// non-compliance texts by index.
std::vector<VendorListInsurance> Insurances() {
  auto days = [](const klv::rt::Dec& d) { return static_cast<long long>(d.to_int64()); };
  auto markN = [](const std::string& m) { return !m.empty() && m[0] == 'N'; };
  return {
      {"Workers Comp", APL.PayStatusOpen != 0, APL.PayStatusUnposted != 0, APL.DuplicateAmount != 0,
       days(APL.RefFrom.dec()), APV.WCompFile != 0, APV.WCompExpire, markN(APV.WCompCompliance.str())},
      {"Gen Liability", APL.PayStatusReady != 0, APL.PayStatusAsOf != 0, APL.SelectedCostCodes != 0,
       days(APL.RefTo.dec()), APV.LiabFile != 0, APV.LiabExpire, markN(APV.LiabCompliance.str())},
      {"Excess Liability", APL.PayStatusPaid != 0, APL.SeparateByJob != 0, APL.SelectedDates != 0,
       days(APL.FPFrom.dec()), APV.ExLiabFile != 0, APV.ExLiabExpire, markN(APV.ExLiabCompliance.str())},
      {"Auto Insurance", APL.VendorsWithNoInvoices != 0, APL.RetentionInAging != 0,
       APL.RetentionInApprovedAmount != 0, days(APL.FPTo.dec()), APV.AutoFile != 0, APV.AutoExpire,
       markN(APV.AutoCompliance.str())},
  };
}

// The filter's pieces for one insurance kind ("WComp" or "Liab").
void InsuranceFilter(const std::function<void(const std::string&)>& add, const char* kind, bool expired, bool next,
                     long long days, long long t) {
  if (!expired && !next) return;
  const std::string file = std::string("APV:") + kind + "File", expire = std::string("APV:") + kind + "Expire";
  add(" " + file + " AND " + expire + " AND");
  // With t 80000 and 30 days this gives "<=80030"; with zero days it gives "=80000", today alone.
  // When both boxes are ticked it becomes the second half of the OR below.
  const std::string ahead = days != 0 ? expire + "<=" + std::to_string(t + days) : expire + "=" + std::to_string(t);
  if (expired && next) {
    add(" (" + expire + "<" + std::to_string(t) + " OR ");
    add(" " + ahead + ") AND ");
  } else if (expired) {
    add(" " + expire + "<" + std::to_string(t) + " AND ");
  } else {
    add(" " + ahead + " AND ");
  }
}

}  // namespace

// One instance lives as long as the program and carries state from one step of a run to the next:
// the parameter lines, the user-test flag and the job's vendors. Values of an earlier run stay
// until they are refilled, so each step that fills it resets its part first.
VendorListData& VendorListModule() {
  static VendorListData data;
  return data;
}

// Each condition is added with a closing AND, and the last one is taken off at the end, so no
// piece needs to know whether another follows. A format without conditions gives an empty text. A
// picked list of vendors (SelectedVendors 2) adds nothing here; ForEachVendorOfRange applies it.
std::string VendorListFilterText(klv::rt::Long t) {
  std::string text;
  // Trailing blanks are clipped before each piece is joined, which is why the pieces begin with a
  // blank of their own; without it the AND would run into the next field name.
  auto add = [&text](const std::string& piece) { text = clip(text) + piece; };
  if (APL.SelectedVendors == 1) {
    if (APL.PrintOrder.str() == "I")
      add(" APV:VendorID>='" + std::to_string(APL.VendorFrom) + "' AND APV:VendorID<='" + std::to_string(APL.VendorTo) +
          "' AND ");
    else if (APL.PrintOrder.str() == "N")
      // A name is written as a literal, so a quote in it stays inside its text.
      add(" APV:VendorName>=" + klv::rt::quote_literal(clip(APL.NameFrom.str())) +
          " AND APV:VendorName<=" + klv::rt::quote_literal(clip(APL.NameTo.str())) + " AND ");
  }
  // Overpayments holds the active-vendors box in a vendor-list format; ForEachListedVendor reads
  // it the same way.
  if (APL.Overpayments != 0) add(" APV:Active=1 AND ");
  InsuranceFilter(add, "WComp", APL.PayStatusOpen != 0, APL.PayStatusUnposted != 0, APL.RefFrom.dec().to_int64(), t);
  InsuranceFilter(add, "Liab", APL.PayStatusReady != 0, APL.PayStatusAsOf != 0, APL.RefTo.dec().to_int64(), t);
  if (APL.InvoiceType.str() == "V") add(" APV:Type NOT='S' AND ");
  if (APL.InvoiceType.str() == "S") add(" APV:Type NOT='V' AND ");
  text = clip(text);
  // The clip above leaves the text ending in AND without its blank, so " APV:Active=1 AND "
  // becomes " APV:Active=1". The length test keeps the offset from going below zero on a short
  // text.
  if (text.size() >= 4 && text.compare(text.size() - 4, 4, " AND") == 0) text.resize(text.size() - 4);
  return text;
}

// Besides returning the lines, this sets VendorListHasUserTests, which ForEachListedVendor reads
// to decide whether to run the user tests. It therefore has to run before a listing reads its
// vendors.
std::vector<std::string> VendorListLines() {
  std::vector<std::string> lines;
  auto line = [&lines](const std::string& s) { lines.push_back(clip(cut100(s))); };
  line("Accounts Payable > Reports > Vendor Lists");
  line("Report Title: " + APL.ReportTitle.str());
  const std::string type = APL.InvoiceType.str();
  if (type == "S") line("Subcontractors only");
  if (type == "V") line("Vendors only");
  const std::string order = APL.PrintOrder.str();
  if (order == "I") {
    line("Sort by Vendor Number");
    if (APL.SelectedVendors == 1)
      line("Vendors: " + std::to_string(APL.VendorFrom) + " TO " + std::to_string(APL.VendorTo));
  } else if (order == "N") {
    line("Sort by Vendor Name");
    if (APL.SelectedVendors == 1) line("Vendors: " + clip(APL.NameFrom.str()) + " TO " + clip(APL.NameTo.str()));
  }
  const auto id = static_cast<Long>(APL.LimitID);
  const auto rows = klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", id);
  if (APL.SelectedVendors == 2) {
    std::string list = "Vendors:";
    for (const auto& r : rows)
      if (clip(r.LimitType.str()) == "VendorID") list += " " + std::to_string(r.NumericValue);
    line(klvmisc::CutListLine(list));
  }
  if (APL.SelectedJobs != 0) line("Only vendors associated with Job " + APL.JobFrom.str());
  bool first = true;
  // The insurance conditions are alternatives, as in InsuranceConditionsPass, so each after the
  // first is led by "OR ". The date lines and the non-compliance lines share the one flag.
  auto either = [&](const std::string& s) {
    line(first ? s : "OR " + s);
    first = false;
  };
  const auto kinds = Insurances();
  for (const auto& k : kinds) {
    if (!k.expired && !k.next) continue;
    const std::string x = k.name;
    // The sign goes into the wording, so the number prints without it: -30 with only the next box
    // reads "Expired in the Last 30 Days".
    const std::string d = std::to_string(k.days < 0 ? -k.days : k.days);
    if (!k.next)
      either(x + " Has Expired");
    else if (!k.expired)
      either(k.days < 0 ? x + " Expired in the Last " + d + " Days"
                        : k.days > 0 ? x + " Will Expire in Next " + d + " Days" : x + " Expires Today");
    else
      either(k.days < 0   ? x + " Has Expired In the Last " + d + " Days"
             : k.days > 0 ? x + " Has Expired Or Will Expire in the Next " + d + " Days"
                          : x + " Has Expired Or Expires Today");
  }
  static const char* const NonCompliant[] = {" Workers Comp is non-compliant", "Gen Liability is non-compliant",
                                             "Excess Liability is non-compliant", "Auto Insurance is non-compliant"};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i].nonCompliant) either(NonCompliant[i]);
  auto& module = VendorListModule();
  // Cleared before the rows are scanned, or a format without user tests would inherit the flag of
  // the one printed before it.
  module.VendorListHasUserTests = false;
  for (const auto& r : rows) {
    if (clip(r.LimitType.str()) != "APVendorUD") continue;
    module.VendorListHasUserTests = true;
    // The lookup below clears and refills USD, so the guard is taken before the buffer is touched.
    klv::abc::BufferGuard keep(USD);
    USERDEF.clear();
    USD.File = "APVendor";
    const bool found = USERDEF.get(USERDEF.KeyFile) == 0;
    const auto n = r.NumericValue;
    // The row's number picks one of the fifteen labels, counted from 1. A number outside that
    // range must not reach the array and prints the bare heading.
    if (n >= 1 && n <= 15) {
      klv::rt::Text<40>* labels[] = {&USD.U1,  &USD.U2,  &USD.U3,  &USD.U4,  &USD.U5,  &USD.U6,  &USD.U7, &USD.U8,
                                     &USD.U9,  &USD.U10, &USD.U11, &USD.U12, &USD.U13, &USD.U14, &USD.U15};
      const std::string label = found ? clip(labels[n - 1]->str()) : std::string();
      line("Vendor User Defined: " + label + " = " + r.StringValue.str());
    } else {
      line("Vendor User Defined:");
    }
  }
  return lines;
}

// Gathers the vendors that have a cost or an invoice on the format's job. The queue is emptied
// even when no job is chosen, so the vendors of an earlier run do not linger.
void FillJobVendorQueue() {
  auto& queue = VendorListModule().JobVendorQueue;
  queue.clear();
  if (APL.SelectedJobs == 0) return;
  const std::string job = APL.JobFrom.str();
  // Cost rows may carry no vendor; a zero number is left out.
  for (const auto& c : klv::db::rows(JCCOST, JCCOST.KeyJobID, job))
    if (c.VendorNo != 0) queue.insert(c.VendorNo);
  for (const auto& i : klv::db::rows(APINV, APINV.KeyJobID, job)) queue.insert(static_cast<Long>(i.VendorID));
}

// Tests the vendor now in APV. One satisfied condition on one insurance is enough, and a format
// with no insurance box ticked lets each vendor pass.
bool InsuranceConditionsPass(Long today) {
  const auto kinds = Insurances();
  bool any = false;
  for (const auto& k : kinds) any = any || k.expired || k.next || k.nonCompliant;
  if (!any) return true;
  for (const auto& k : kinds) {
    if (k.file) {
      // With both boxes ticked, a negative day count is taken as zero: today 80000 and -30 days
      // keep the limit at 80000, while 30 days move it to 80030.
      const long long limit = today + std::max(0LL, k.days);
      if (k.expired && !k.next && k.expire < today) return true;
      // Both ends belong to the window: today 80000 and 30 days take expiry dates 80000 to 80030,
      // and zero days take today alone.
      if (k.next && !k.expired && k.expire >= today && k.expire <= today + k.days) return true;
      if (k.expired && k.next && k.expire <= limit) return true;
    }
    if (k.nonCompliant && k.markN) return true;
  }
  return false;
}

std::string UpperCased(std::string s) {
  // The cast to unsigned char is required: toupper is undefined for negative values, which a plain
  // char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

previewkit::ReportDefinition VendorFormatDefinition(const char* procedure, const char* pdfName) {
  previewkit::ReportDefinition d;
  d.procedure = procedure;
  d.primary = &APLIMITS;
  d.primary_name = "APLimits";
  d.drive = previewkit::Drive::Format;
  d.format_source = previewkit::FormatId::DecimalVariable;
  // Read when the report asks for it, not when the definition is built, so APL must still hold the
  // format at that time.
  d.record_id = [] { return static_cast<unsigned long long>(APL.LimitID); };
  d.pdf = previewkit::PdfStyle::Asking;
  d.pdf_name = pdfName;
  d.notice = previewkit::Notice::Counted;
  d.counted = &APVENDOR;
  return d;
}

// Walks the number key for order "I" and the name key for any other order, calling back with each
// vendor in APV. The key's order is what lets a range stop at the first vendor past its end.
void ForEachVendorOfRange(const std::function<void()>& each) {
  const auto id = static_cast<Long>(APL.LimitID);
  const bool byNumber = APL.PrintOrder.str() == "I";
  const bool range = APL.SelectedVendors == 1;
  const std::string nameTo = UpperCased(APL.NameTo.str());
  APVENDOR.clear();
  auto& key = byNumber ? APVENDOR.KeyVendorID : APVENDOR.KeyVendorName;
  if (range) {
    // A negative start is raised to zero first; cast to unsigned it would become a huge number and
    // the walk would begin past the vendors.
    if (byNumber)
      APV.VendorID = static_cast<klv::rt::ULong>(std::max<Long>(0, APL.VendorFrom));
    else
      APV.VendorName = APL.NameFrom.str();
  }
  if (APVENDOR.set(key, key) != 0) return;
  while (APVENDOR.next() == 0) {
    if (range) {
      if (byNumber && static_cast<long long>(APV.VendorID) > APL.VendorTo) break;
      // Both sides are upper-cased, so the case in which the end name was typed does not change
      // where the range stops.
      if (!byNumber && UpperCased(APV.VendorName.str()) > nameTo) break;
    }
    if (APL.SelectedVendors == 2) {
      // The guard's scope closes before the callback runs, so it covers just the list lookup. A
      // vendor without a row of its own in the format's list is skipped.
      klv::abc::BufferGuard keep(LL);
      LIMLIST.clear();
      LL.LimitFile = "APLimits";
      LL.LimitID = id;
      LL.LimitType = "VendorID";
      LL.NumericValue = static_cast<decltype(LL.NumericValue)>(APV.VendorID);
      if (LIMLIST.get(LIMLIST.KeyNumeric) != 0) continue;
    }
    each();
  }
}

// Expects APL to hold the format, and the user-test flag and job queue to be filled already by
// VendorListLines and FillJobVendorQueue. A vendor must pass each test in turn; the callback then
// finds it in APV.
void ForEachListedVendor(bool keepBlank, const std::function<void()>& each) {
  const auto id = static_cast<Long>(APL.LimitID);
  const std::string type = clip(APL.InvoiceType.str());
  const Long today = klv::rt::today();
  const bool userTests = VendorListModule().VendorListHasUserTests;
  const auto& jobVendors = VendorListModule().JobVendorQueue;
  ForEachVendorOfRange([&] {
    // "B" takes vendors of either type; any other value must equal the vendor's type exactly.
    if (type != "B" && clip(APV.Type.str()) != type) return;
    if (!keepBlank && (APV.VendorID == 0 || clip(APV.VendorName.str()).empty())) return;
    if (APL.DuplicateNumber == 1 && APV.MailingList == 0) return;
    if (APL.Overpayments != 0 && APV.Active == 0) return;
    if (APL.SelectedJobs != 0 && jobVendors.count(static_cast<Long>(APV.VendorID)) == 0) return;
    if (!InsuranceConditionsPass(today)) return;
    if (userTests && !klvmisc::USERDEFTEST("APVendorUD", id, "APLimits")) return;
    // The callback runs in the middle of the key walk, so APV is guarded around it.
    klv::abc::BufferGuard keepVendor(APV);
    each();
  });
}

// Returns entry numbers counted from 1, so a caller subtracts one to index its queue. Full pages
// come first; what is left is spread evenly over the columns of a last, shorter page instead of
// filling the first column to the bottom.
std::vector<PageRows> ColumnOrder(int n, int rows, int columns) {
  std::vector<PageRows> pages;
  const int full = rows * columns;
  int s = 1;
  while (n >= full) {
    PageRows page;
    for (int r = 0; r < rows; ++r) {
      std::vector<int> row;
      // With 7 rows and 3 columns the first row holds 1, 8 and 15, so the numbers read down the
      // page.
      for (int c = 0; c < columns; ++c) row.push_back(s + r + c * rows);
      page.push_back(row);
    }
    pages.push_back(page);
    s += full;
    n -= full;
  }
  // A count that exactly fills its pages ends here, without an empty page after them; so does an
  // empty queue.
  if (n == 0) return pages;
  // Rounded up: 10 entries in three columns need 4 rows.
  const int R = (n + columns - 1) / columns;
  std::vector<int> length(static_cast<std::size_t>(columns), 0);
  int left = n;
  for (int c = 0; c < columns; ++c) {
    // Three columns with one over: the first column is the long one.
    const int want = columns == 3 && n % 3 == 1 && c > 0 ? R - 1 : R;
    // Ten entries give columns of 4, 3 and 3; without the rule above they would be 4, 4 and 2.
    // Eleven give 4, 4 and 3. The minimum stops a column from taking more than remains.
    length[static_cast<std::size_t>(c)] = std::min(want, left);
    left -= length[static_cast<std::size_t>(c)];
  }
  PageRows page;
  for (int r = 0; r < R; ++r) {
    std::vector<int> row;
    int start = s;
    for (int c = 0; c < columns; ++c) {
      // Ten entries give the rows 1 5 8, 2 6 9, 3 7 10 and 4. No column is longer than the one to
      // its left, so a short row lacks entries just at its right end and the rest stay in their
      // columns.
      if (r < length[static_cast<std::size_t>(c)]) row.push_back(start + r);
      start += length[static_cast<std::size_t>(c)];
    }
    page.push_back(row);
  }
  pages.push_back(page);
  return pages;
}

}  // namespace reports

void BuildVendorListFilter() {
  using namespace klvdata;
  // Saved because clearing the file's buffer wipes the key needed to read the format again.
  const auto id = APL.LimitID;
  APLIMITS.clear();
  APL.LimitID = id;
  (void)APLIMITS.get(APLIMITS.KeyLimitID);
  REPORTFILTER = reports::VendorListFilterText(klv::rt::today());
}

void PrintAPVendorServer() {
  using namespace klvdata;
  auto& module = reports::VendorListModule();
  // Emptied first, so a format with fewer lines does not show the last lines of the one before.
  module.LIMIT.fill(std::string());
  module.RptLimitQueue = reports::VendorListLines();
  // Lines beyond the array's size remain in RptLimitQueue, from which the listings take theirs.
  for (std::size_t i = 0; i < module.LIMIT.size() && i < module.RptLimitQueue.size(); ++i)
    module.LIMIT[i] = module.RptLimitQueue[i];
  const std::string format = APL.ReportFormat.str();
  if (format == "De") {
    PrintAPVDetail();
  } else if (format == "Na") {
    PrintAPVName();
  } else if (format == "Ph") {
    PrintAPVPhone();
  } else if (format == "Ad") {
    PrintAPVAddress();
  } else if (format == "Ma") {
    // The stock is compared over its ten characters: "5160" followed by blanks only.
    const std::string stock = klv::rt::clip(APL.LabelFormat.str());
    if (stock == "5160")
      Avery5160();
    else if (stock == "5161")
      Avery5161();
    else if (stock == "5366")
      Avery5366();
    else if (stock == "5385")
      Avery5385();
  }
}

namespace reports {

// The order matters: the format is read again first, since each later step works from APL, and the
// job's vendors are gathered before the server starts a listing that tests against them.
// DECIMALVARIABLE carries the format's id, which the report definitions name as their format
// source.
void PrintVendorListFormat() {
  using namespace klvdata;
  BuildVendorListFilter();
  DECIMALVARIABLE = static_cast<double>(APL.LimitID);
  FillJobVendorQueue();
  PrintAPVendorServer();
  if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
}

// Built on the first call and kept, so the returned reference stays valid for the browse window.
const FormatFamily& VendorListFamily() {
  static const FormatFamily family = NamedFamily(
      {.report = "Vendor List", .caption = "Vendor Listings", .procedure = "BrowseAPVendorListLimits",
       .help = "html/AP_Vendor_Lists.htm", .insert_caption = "Inserting a Vendor Listing",
       .change_caption = "Changing a Vendor Listing", .favourite_name = "A/P Vendor Listing", .id_for_zero = true},
      [] { UpdateAPVendorListLimits(); }, PrintVendorListFormat);
  return family;
}

}  // namespace reports

void BrowseAPVendorListLimits() { reports::BrowseFormats(reports::VendorListFamily()); }

}  // namespace klvap
