// The pre-post proof listing of the tagged batches: the managed jobs that limit a user's
// report, the vendor and invoice headings kept with their first lines, the warnings
// (duplicates, overpaid subcontracts, remit-to addresses), the vendor, report and hash
// totals, and the export rows.
#include "klvap/reports/PrintAPProof.hpp"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "klvap/reports/ReportCells.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/shared/FormatLists.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"

namespace klvap {

namespace reports {

// Joins the digits of a text into one number and skips everything else: "12-034" gives 12034, and
// a text without digits gives 0. It feeds the hash totals, which serve to compare runs and not to
// identify an account.
unsigned long HashNumber(const std::string& text) {
  unsigned long n = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') n = n * 10 + static_cast<unsigned long>(c - '0');
  // Keeps the low 32 bits, so the result is the same whether unsigned long has 32 or 64 bits:
  // "4294967297" gives 1.
  return n & 0xFFFFFFFFul;
}

namespace {
// A read that did not find its row is "not on file"; anything else failed.
bool ReadFailed(int code) { return code != 0 && code != klv::db::RecordNotFound; }
}  // namespace

// Finds out whether the user may see managed jobs only. Employee 0 means no limit, a positive
// number limits the report to that employee's jobs, and -1 with an error text means a file could
// not be read. The limit applies only when each test below is passed.
ManagedJobs ManagedJobsEmployee() {
  using namespace klvdata;
  ManagedJobs limit;
  USERFILE.clear();
  USR.UserID = USERID.str();
  const int user = USERFILE.get(USERFILE.KeyUserID);
  // A failed read must not look like a user who is not on file, since the latter means no limit.
  if (ReadFailed(user)) {
    limit.employee = -1;
    limit.error = klv::db::error() + " Reading USERFILE";
    return limit;
  }
  if (user != 0 || USR.EmployeeID == 0) return limit;
  const std::string flags = USR.AccessFlags.str();
  // The twelfth flag must be '0' for the limit to apply; a shorter flag text means no limit.
  if (flags.size() < 12 || flags[11] != '0') return limit;
  PREMP.clear();
  PRE.EmployeeID = USR.EmployeeID;
  const int employee = PREMP.get(PREMP.KeyEmployeeID);
  if (ReadFailed(employee)) {
    limit.employee = -1;
    limit.error = klv::db::error() + " Reading PREmp";
    return limit;
  }
  // An employee who is not on file, or who has neither manager flag, is not limited.
  if (employee != 0 || (PRE.ManagerFlag1 == 0 && PRE.ManagerFlag2 == 0)) return limit;
  limit.employee = USR.EmployeeID;
  limit.name = klv::rt::clip(PRE.EmployeeName.str());
  return limit;
}

// Takes the limit by reference because a failed read leaves its error there for the caller, and
// Select looks at it after the scan. False therefore means either "not this employee's job" or
// "could not be read".
bool ManagesJob(ManagedJobs& limit, const std::string& job) {
  using namespace klvdata;
  if (limit.failed()) return false;
  // Without a limit even an invoice with no job passes, so this test must come before the one for
  // an empty job.
  if (limit.employee == 0) return true;
  // A limited user does not get invoices without a job, whatever the format says about them.
  if (job.empty()) return false;
  JCMANAGER.clear();
  JCM.JobID = job;
  JCM.EmployeeID = static_cast<klv::rt::Long>(limit.employee);
  const int rc = JCMANAGER.get(JCMANAGER.KeyJobEmployee);
  if (ReadFailed(rc)) {
    limit.error = klv::db::error() + " Reading JCManager";
    return false;
  }
  return rc == 0;
}

namespace {

using namespace klvdata;
using klv::report::DEFAULT_SIZE;
using klv::rt::clip;
using klv::rt::Dec;
using klv::rt::Long;
using klv::rt::ULong;
using previewkit::ReportRun;

std::string trim(const std::string& s) { return TrimBlanks(s); }
// The picture pads to a fixed width; the padding is removed so that the cell or the export row
// decides how the figure is placed.
std::string amount(const Dec& d, const char* picture = "@n-19.2") { return trim(klv::rt::format(klv::rt::Value(d), picture)); }
std::string date_text(Long d, const char* picture = "@d01b") { return trim(klv::rt::format(klv::rt::Value(d), picture)); }
std::string currency(const Dec& d) { return clip(klvmisc::EDITCURRENCY(klv::rt::Value(d), "Amount", "").substr(0, 32)); }
// Two overloads, for fields with two and with four decimals, let callers pass either kind without
// naming its scale.
Dec dec(const klv::rt::Decimal<15, 2>& d) { return d.dec(); }
Dec dec(const klv::rt::Decimal<15, 4>& d) { return d.dec(); }

// "-" and the age for a date before today, the age alone otherwise.
std::string days_to(Long d) {
  const Long today = klv::rt::today();
  // Today counts as not yet past, so it gets no minus sign. Both calls pass the earlier date
  // first.
  if (d >= today) return klv::rt::age(today, d).substr(0, 10);
  return ("-" + klv::rt::age(d, today)).substr(0, 10);
}

// Cells of an export row at their positions (from 1); empty cells up to the last filled one.
std::string cells(std::initializer_list<std::pair<int, std::string>> filled) {
  // Positions 3 and 11 give a row of eleven cells: two tabs before the first text and eight
  // between the two. Positions must be 1 or more, and a position given twice keeps the later text.
  std::vector<std::string> row;
  for (const auto& [at, text] : filled) {
    if (static_cast<int>(row.size()) < at) row.resize(static_cast<std::size_t>(at));
    row[static_cast<std::size_t>(at - 1)] = text;
  }
  while (!row.empty() && row.back().empty()) row.pop_back();
  std::string out;
  // The subcontract description holds a line break for the page; it becomes a blank here so that
  // one call stays one export row.
  for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + klv::rt::replace_all(row[i], "\r\n", " ");
  return out;
}

// Holds what sorting and the headings need for one selected invoice. The invoice itself is read
// again by its reference when it is printed.
struct QueueRow {
  // Empty when the vendor is not on file, which places such invoices first in vendor order.
  std::string vendorName;
  ULong vendorId = 0;
  long batchPosition = 0;  // the batch's place among the tagged batches
  long entryOrder = 0;     // the invoice's place among the listed invoices of its batch
  ULong invReference = 0;
  std::string batchId;
  std::string batchDescription;
};

// Key for the amounts billed per job and cost code. The ordering compares the job first, then the
// code, as std::map needs.
struct SubKey {
  std::string job, costCode;
  bool operator<(const SubKey& o) const { return std::tie(job, costCode) < std::tie(o.job, o.costCode); }
};

// Produces the proof listing in either layout. The layout closures capture this object and read
// its display members when a band prints, so each step fills the members first and prints
// afterwards. Body selects the invoices into the queue, then prints them from it; the file buffers
// APIB, APV and APDB serve as display values too.
class Proof {
 public:
  explicit Proof(bool legacy) : legacy_(legacy) {}

  // The object must live until RunReport returns, because the definition's callbacks and the
  // controls' closures refer to it.
  void Run() {
    previewkit::ReportDefinition d = FormatReportDefinition(legacy_ ? "PrintAPProofOld" : "PrintAPProof");
    d.preview_by = previewkit::PreviewBy::Setting;
    d.pdf = previewkit::PdfStyle::Asking;
    d.pdf_name = "Invoice Proof Listing.pdf";
    d.notice = previewkit::Notice::CountedPreview;
    d.counted = &APINVB;
    d.export_headings = {legacy_ ? "Invoice #\tStatus\tDates\t\tAmounts\tDetail Information"
                                 : "Vendor Information\t\tInvoice Information"};
    d.footer = previewkit::Footer::Limits;
    d.export_limits = 9;
    d.landscape = true;
    d.layout = [this](ReportRun& run) { legacy_ ? LayoutOld(run) : Layout(run); };
    // Start changes controls by name and so depends on the layout callback having created them.
    d.start = [this](ReportRun& run) { Start(run); };
    d.record = [this](ReportRun& run) { Body(run); };
    klvap::RunReport(d);
  }

 private:
  bool legacy_;
  // Set by Start and again by Body; the printing methods rely on it and do not test it for null.
  ReportRun* run_ = nullptr;
  std::vector<QueueRow> queue_;
  // A copy of the queue row being printed. The batch description in the invoice heading is read
  // from here.
  QueueRow row_;
  // Approved amounts of the subcontract invoices printed so far, by job and cost code, so that a
  // later invoice is tested together with the earlier ones.
  std::map<SubKey, Dec> subQueue_;
  // Tell whether the format has user-defined vendor or job tests, which saves Passes reading those
  // files for each invoice when there are none.
  bool vendorTests_ = false, jobTests_ = false;
  ManagedJobs limit_;

  // Display values.
  std::string vendorInfo_, address_, payablePrompt_, payableAccount_, statFlag_, dueDays_, discountDays_, discExp_,
      openRet_, duePaidPrompt_, jobCaption_, quantityPrompt_, grossPrompt_, taxPrompt_, netPrompt_, extraPrompt_,
      extraInfo_, detail_, subOver_, retentionDescription_, duplicate_, typeFlag_, checkNumber_, remitTo_;
  Long duePaidDate_ = 0;
  bool showDiscountDate_ = false;
  // Vendor, report and hash totals.
  Dec grossDue_, totalDiscount_, totalRetainage_, totalPaid_, netDue_;
  // Totals of the whole report. They start at zero in PrintQueue and grow invoice by invoice,
  // apart from the net due, which grows per vendor group.
  Dec grossDueTotal_, discountTotal_, retainageTotal_, backchargeTotal_, paidTotal_, netDueTotal_, notApproved_,
      hashGross_, hashNet_;
  unsigned long hashJob_ = 0, hashAccount_ = 0;
  // The values the warnings compare with.
  ULong warnVendor_ = 0, warnInvoiceId_ = 0;
  std::string warnNumber_;
  Dec warnAmount_;

  // Adds modulo 2 to the 32nd power, so the total does not depend on the order in which the
  // invoices print.
  void hashJob(const std::string& t) { hashJob_ = (hashJob_ + HashNumber(t)) & 0xFFFFFFFFul; }
  void hashAccount(const std::string& t) { hashAccount_ = (hashAccount_ + HashNumber(t)) & 0xFFFFFFFFul; }
  bool canada() const { return clip(COUNTRY.str()) == "Canada"; }
  // Widths set while the report prints must be in the scale of the turned page. In landscape a
  // width grows by 1.3 with rounding: 1880 becomes 2444 and 1330 becomes 1729.
  static Long scaled(Long width) { return APL.Orientation.str() == "L" ? (width * 13 + 5) / 10 : width; }

  // ---- layouts -----------------------------------------------------------------------------

  using Use = std::function<std::string()>;
  // The function is called when the cell prints, not when the layout is made, so the cell shows
  // the current record or member.
  static klv::report::Control str(const std::string& eq, Long x, Long y, Long w, Use use) {
    return TextCell(eq, x, y, w, "@s250", std::move(use));
  }
  // Takes finished text, not a number, which lets captions such as "Quantity" share the boxes of
  // the amounts below them.
  static klv::report::Control num(const std::string& eq, Long x, Long y, Long w, Use use) {
    return AmountCell(eq, x, y, w, std::move(use));
  }
  static klv::report::Control txt(const std::string& eq, Long x, Long y, Long w, const std::string& t) {
    auto c = klv::report::text_control(eq, x, y, w, 160, t);
    c.kept_whole();  // a caption is never cut
    return c;
  }
  // Tests the value itself before formatting, so the result is empty for zero whatever the picture
  // says.
  std::string blank_zero(const Dec& d, const char* pict) const { return d.is_zero() ? "" : amount(d, pict); }

  // Adds the bands that both layouts use. LayoutOld moves some of these controls afterwards, so it
  // must call this before it looks them up.
  void CommonBands(klv::report::Report& r) {
    // Detail line columns: subcontract warning, description, quantity, gross, shipping,
    // use tax, tax (GST and PST in Canada), net.
    auto& detail = r.add_band("APDetail", 170);
    detail.add(klv::report::text_box("?SubOverString", 0, 0, 1450, DEFAULT_SIZE, [this](const std::string&) { return subOver_; }));
    detail.add(klv::report::text_box("?DetailString", 1500, 0, 1400, DEFAULT_SIZE, [this](const std::string&) { return detail_; }));
    detail.add(num("?APDB:Quantity", 2900, 0, 450, [this] { return blank_zero(dec(APDB.Quantity), legacy_ ? "@n-19.2b" : "@n-19.3b"); }));
    detail.add(num("?APDB:Amount", 3350, 0, 600, [this] { return blank_zero(dec(APDB.Amount), "@n-19.2b"); }));
    detail.add(num("?APDB:FreightAmount", 3950, 0, 550, [this] { return blank_zero(dec(APDB.FreightAmount), "@n-19.2b"); }));
    detail.add(num("?APDB:UseTax", 4500, 0, 550, [this] { return blank_zero(dec(APDB.UseTax), "@n-19.2b"); }));
    detail.add(str("?APDB:CoPayeeName", 5050, 0, 500, [] { return clip(APDB.CoPayeeName.str()).substr(0, 10); }));
    // The boxes for PST and tax end at the same place (5222 + 600 and 5272 + 550 are both 5822),
    // so they must not both show here. Start hides the PST outside Canada, and LayoutOld or Start
    // gives the tax its own place in Canada.
    detail.add(num("?APDB:PSTAmount", 5222, 0, 600, [this] { return blank_zero(dec(APDB.PSTAmount), "@n-19.2b"); }));
    detail.add(num("?APDB:TaxAmount", 5272, 0, 550, [this] { return blank_zero(dec(APDB.TaxAmount), "@n-19.2b"); }));
    detail.add(num("?APDB:TotalAmount", 6400, 0, 1100, [] { return amount(dec(APDB.TotalAmount)); }));
    // Hidden instead of left out, so the band has the same controls in both layouts.
    if (legacy_)
      for (const char* c : {"?APDB:FreightAmount", "?APDB:UseTax", "?APDB:CoPayeeName"}) r.hide(c);

    auto& ret = r.add_band("APRetDetail", 170);
    ret.add(klv::report::text_box("?RetSubOverString", 0, 0, 1450, DEFAULT_SIZE, [this](const std::string&) { return subOver_; }));
    ret.add(str("?APDB:AccountDisplay", 1500, 0, 1400, [] { return clip(APDB.AccountDisplay.str()).substr(0, 26); }));
    ret.add(str("?RetentionDescription", 2950, 0, 3000, [this] { return retentionDescription_; }));
    // Shows the total field of the distribution line, which DistributionLines overwrites with the
    // retention amount of the line just before the band prints.
    ret.add(num("?RetTotalAmount", 6400, 0, 1100, [] { return amount(dec(APDB.TotalAmount)); }));

    auto& total = r.add_band("InvoiceTotal", 260);
    total.add(klv::report::line_control("?InvoiceTotalLine", 5000, 20, 2500, 0));
    total.add(txt("?InvoiceTotal:Prompt", 4000, 60, 2300, "Total Amount of this Invoice:").right());
    // The invoice's approved amount, not a sum of the lines printed above it.
    total.add(num("?InvoiceTotal", 6400, 60, 1100, [] { return amount(dec(APIB.ApprovedAmount)); }));

    auto& dup = r.add_band("DuplicateInvoice", 170);
    dup.add(str("?DuplicateString", 300, 0, 7000, [this] { return duplicate_; }));

    auto& vt = r.add_band("VendorTotals", 860);
    vt.add(klv::report::line_control("?VendorTotalsLine", 4500, 20, 3000, 0));
    vt.add(txt("?VendorTotals:Prompt", 4000, 360, 1000, "Vendor Totals:"));
    // Each row names a member instead of a value, so the amount is read when the band prints. The
    // third row is hidden by its number in generic mode; a change of order here must be carried
    // into Generic.
    const std::pair<const char*, Dec Proof::*> vtRows[] = {{"Total Amount:", &Proof::grossDue_},
                                                           {"Discount:", &Proof::totalDiscount_},
                                                           {legacy_ ? "Retainage:" : "Retention:", &Proof::totalRetainage_},
                                                           {"Total Paid:", &Proof::totalPaid_},
                                                           {"Net Due:", &Proof::netDue_}};
    Long y = 60;
    int i = 0;
    for (const auto& [label, field] : vtRows) {
      const std::string n = std::to_string(++i);
      vt.add(txt("?VendorTotalsLabel" + n, 5200, y, 1150, label).right());
      vt.add(num("?VendorTotalsValue" + n, 6400, y, 1100, [this, f = field] { return amount(this->*f); }));
      y += 150;
    }

    r.add_band("Line", 80).add(klv::report::line_control("?Line", 0, 40, 7500, 0));

    auto& rt = r.add_band("ReportTotals", 700);
    rt.add(klv::report::box_control("?ReportTotalsBox", 0, 20, 7500, 640));
    rt.add(txt("?ReportTotals:Title", 0, 60, 7500, legacy_ ? "Grand Totals this Report" : "Grand Totals this Report").center());
    // Six columns 1200 apart, from 100 to 6100; the last one ends at 7250, inside the box of 7500.
    // Columns 3 and 4 are hidden by number in generic mode.
    const std::pair<const char*, Dec Proof::*> rtCols[] = {{"Gross Due:", &Proof::grossDueTotal_},
                                                           {"Discount:", &Proof::discountTotal_},
                                                           {legacy_ ? "Retainage:" : "Retention:", &Proof::retainageTotal_},
                                                           {"Backcharge:", &Proof::backchargeTotal_},
                                                           {"Total Paid:", &Proof::paidTotal_},
                                                           {"Net Due:", &Proof::netDueTotal_}};
    Long x = 100;
    i = 0;
    for (const auto& [label, field] : rtCols) {
      const std::string n = std::to_string(++i);
      rt.add(txt("?ReportTotalsLabel" + n, x, 260, 1150, label).right());
      rt.add(num("?ReportTotalsValue" + n, x, 430, 1150, [this, f = field] { return amount(this->*f); }));
      x += 1200;
    }

    auto& hash = r.add_band("HashTotals", 760);
    hash.add(klv::report::box_control("?HashTotalsBox", 0, 20, 7500, 700));
    hash.add(txt("?HashTotals:Title", 100, 60, 2500, "Hash Totals"));
    hash.add(txt("?HashAccount:Prompt", 100, 260, 1200, "Account Numbers:"));
    // The sum stays below 2 to the 32nd power, so it fits the signed 64-bit value that the picture
    // formats.
    hash.add(num("?HashAccount", 1300, 260, 1100, [this] { return trim(klv::rt::format(klv::rt::Value(static_cast<std::int64_t>(hashAccount_)), "@n_13")); }));
    hash.add(txt("?HashJob:Prompt", 100, 430, 1200, "Job Numbers:"));
    hash.add(num("?HashJob", 1300, 430, 1100, [this] { return trim(klv::rt::format(klv::rt::Value(static_cast<std::int64_t>(hashJob_)), "@n_13")); }));
    hash.add(txt("?OtherTotals:Title", 3000, 60, 2500, "Other Invoice Totals"));
    hash.add(txt("?HashGross:Prompt", 3000, 260, 600, "Gross:"));
    hash.add(num("?HashGross", 3600, 260, 1200, [this] { return amount(hashGross_); }));
    hash.add(txt("?HashGross:Text", 4900, 260, 2500, "(Total Cost + Bkchg + Not Aprv)"));
    hash.add(txt("?HashNet:Prompt", 3000, 430, 600, "Net:"));
    hash.add(num("?HashNet", 3600, 430, 1200, [this] { return amount(hashNet_); }));
    hash.add(txt("?HashNet:Text", 4900, 430, 2500, "(Total Cost - Retention)"));
  }

  // Builds the newer layout: headings over the full width, then the shared bands. The standard
  // layout comes first because the title is set over it.
  void Layout(ReportRun& run) {
    auto& r = run.report;
    previewkit::standard_layout(run, {{0, 2500, "Vendor Information"}, {2600, 2500, "Invoice Information"}});
    r.title = "Payables Pre-Post Proof Report";
    run.title = r.title;

    auto& vh = r.add_band("VendorHeading", 380);
    const klv::report::Font bold = HeadingFont();
    vh.add(str("?LOC:VendorInfo", 0, 20, 7500, [this] { return vendorInfo_; })).with_font(bold);
    vh.add(str("?AddressString", 0, 190, 7500, [this] { return address_; }));

    auto& ih = r.add_band("InvoiceHeader", 1230);
    // Captions with their sources, top to bottom. The row number decides the control's name, its
    // width and the way its caption is made, so a row put in between shifts the special cases
    // below.
    const std::pair<std::string, Use> left[] = {
        {"Inv. Number:", [] { return clip(APIB.InvoiceNo.str()); }},
        {"PO Number:", [] { return clip(APIB.PurchaseOrderID.str()); }},
        {"Default Job:", [] { return clip(APIB.JobID.str()); }},
        {"", [this] { return payableAccount_; }},
        {"Pay Status:", [this] { return statFlag_; }},
        {"Description:", [] { return clip(APIB.Description.str()); }},
        {"Batch Info:", [this] { return row_.batchDescription; }},
    };
    Long y = 0;
    int i = 0;
    for (const auto& [label, use] : left) {
      const std::string n = std::to_string(++i);
      // The fourth caption depends on the invoice type, so it is read when the band prints; the
      // others are fixed text.
      if (i == 4)
        ih.add(str("?LOC:PayableAccountPrompt", 0, y, 750, [this] { return payablePrompt_; })).kept_whole();
      else
        ih.add(txt(i == 3 ? std::string("?DefaultJob:Prompt") : "?InvoiceLabel" + n, 0, y, 750, label));
      // The batch info's row is free across the page: it takes the width to the right edge.
      ih.add(str("?InvoiceValue" + n, 780, y, i == 5 ? 2300 : i == 7 ? 6720 : 1900, use));
      y += 160;
    }
    ih.add(txt("?InvoiceDate:Prompt", 2750, 0, 800, "Invoice Date:"));
    ih.add(str("?APIB:InvoiceDate", 3550, 0, 700, [] { return date_text(APIB.InvoiceDate); }));
    ih.add(str("?DuePaidDatePrompt", 2750, 160, 800, [this] { return duePaidPrompt_; })).kept_whole();
    ih.add(str("?LOC:DuePaidDate", 3550, 160, 700, [this] { return date_text(duePaidDate_); }));
    ih.add(str("?DueDays", 4250, 160, 700, [this] { return dueDays_; }));
    ih.add(txt("?DiscountDatePrompt", 2750, 320, 800, "Discount Date:"));
    ih.add(str("?APIB:DiscountExpires", 3550, 320, 700, [] { return date_text(APIB.DiscountExpires, "@d01B"); }));
    ih.add(str("?DiscountDays", 4250, 320, 600, [this] { return discountDays_; }));
    ih.add(str("?DiscExp", 4850, 320, 150, [this] { return discExp_; }));
    ih.add(str("?APIB:DisuptedReason", 2750, 480, 2200, [] { return clip(APIB.DisuptedReason.str()); }));
    ih.add(str("?OpenRetMessage", 2750, 640, 1200, [this] { return openRet_; }));
    const std::pair<std::string, Use> right[] = {
        {"Amount:", [] { return amount(dec(APIB.ApprovedAmount)); }},
        {"Discount:", [] { return amount(dec(APIB.Discount)); }},
        {"Retention:", [] { return amount(dec(APIB.Retention)); }},
        {"Tax:", [] { return amount(dec(APIB.Tax)); }},
        {"Shipping:", [] { return amount(dec(APIB.Freight)); }},
        {"Not Approved:", [] { return amount(dec(APIB.NotApproved)); }},
    };
    y = 0;
    i = 0;
    for (const auto& [label, use] : right) {
      const std::string n = std::to_string(++i);
      // The third row gets fixed names in place of a number because Generic hides the retention by
      // these names, which the older layout uses too.
      ih.add(txt(i == 3 ? std::string("?Retention:Prompt") : "?AmountLabel" + n, 5300, y, 1000, label).right());
      ih.add(num(i == 3 ? std::string("?APIB:Retention") : "?AmountValue" + n, 6400, y, 1100, use));
      y += 160;
    }

    // One band for several kinds of notice: the remit-to address and a payment hold each set
    // prompt and text, then print it.
    auto& extra = r.add_band("ExtraInfo", 170);
    extra.add(str("?LOC:ExtraPrompt", 0, 0, 1000, [this] { return extraPrompt_; })).kept_whole();
    extra.add(klv::report::text_box("?LOC:ExtraInfo", 1000, 0, 6500, DEFAULT_SIZE, [this](const std::string&) { return extraInfo_; }));

    auto& dh = r.add_band("APDetailHeader", 360);
    dh.add(str("?JobCaption", 1500, 170, 1400, [this] { return jobCaption_; }));
    // The column captions are never cut.
    // The quantity's caption stands right aligned over its column in a box that reaches left
    // into the job caption's free end, so that it keeps the font of the others.
    dh.add(num("?QuantityPrompt", 2650, 170, 700, [this] { return quantityPrompt_; })).kept_whole();
    dh.add(num("?GrossPrompt", 3350, 170, 600, [this] { return grossPrompt_; })).kept_whole();
    dh.add(txt("?ShippingPrompt", 3950, 170, 550, "Shipping").right());
    dh.add(txt("?UseTaxPrompt", 4500, 170, 550, "Use Tax ").right());
    dh.add(num("?TaxReconcilePrompt", 5050, 170, 772, [this] { return taxPrompt_; })).kept_whole();
    dh.add(num("?NetPrompt", 6400, 170, 1100, [this] { return netPrompt_; })).kept_whole();
    dh.add(klv::report::line_control("?DetailHeaderLine", 0, 340, 7500, 0));

    CommonBands(r);
    // Comes after the bands have been added, since they are looked up by name here.
    KeepHeadingsWithLines(r, {"VendorHeading", "InvoiceHeader", "ExtraInfo", "APDetailHeader"});
  }

  // A vendor's heading and an invoice's own heading bands never end a page alone: they go to
  // the next page with the invoice's first line when they do not all fit.
  static void KeepHeadingsWithLines(klv::report::Report& r, std::initializer_list<const char*> headings) {
    for (const char* band : headings) r.band(band).keep_with_next = true;
  }

  // The bold narrow face of the vendor's heading.
  static klv::report::Font HeadingFont() {
    klv::report::Font bold;
    bold.face = "Arial Narrow";
    bold.size = 9;
    bold.weight = 700;
    return bold;
  }

  // Builds the older layout, with an invoice heading of five rows 160 apart that also holds the
  // captions of the detail columns. It then moves the shared detail controls under those captions.
  void LayoutOld(ReportRun& run) {
    auto& r = run.report;
    previewkit::standard_layout(run, {{0, 1000, "Invoice #"}, {1083, 1000, "Status"}, {2115, 1100, "Dates"},
                                      {3302, 1500, "Amounts"}, {5604, 1800, "Detail Information"}});
    r.title = "Payables Pre-Post Proof Report";
    run.title = r.title;

    auto& vh = r.add_band("VendorHeading", 400);
    const klv::report::Font bold = HeadingFont();
    vh.add(str("?APV:VendorName", 0, 20, 3000, [] { return clip(APV.VendorName.str()).substr(0, 30); })).with_font(bold);
    vh.add(str("?VendorNumber", 3100, 20, 1500, [] { return "Vendor # " + trim(klv::rt::format(klv::rt::Value(static_cast<std::int64_t>(APV.VendorID)), "@n_6")); }));
    vh.add(str("?APV:Phone", 4700, 20, 1500, [] { return clip(APV.Phone.str()).substr(0, 14); }));
    vh.add(str("?AddressString", 0, 190, 7500, [this] { return address_; }));
    vh.add(klv::report::line_control("?VendorLine", 0, 380, 7500, 0));

    r.add_band("RemitTo", 170).add(str("?RemitToString", 0, 0, 7500, [this] { return remitTo_; }));

    auto& ih = r.add_band("InvoiceHeader", 860);
    // Row 1
    ih.add(str("?APIB:InvoiceNo", 0, 0, 1080, [] { return clip(APIB.InvoiceNo.str()); }));
    ih.add(str("?TypeFlag", 1083, 0, 1000, [this] { return typeFlag_; }));
    ih.add(str("?Dated", 2115, 0, 1150, [] { return "Dated: " + date_text(APIB.InvoiceDate); }));
    ih.add(txt("?Amount:Prompt", 3302, 0, 600, "Amount:"));
    ih.add(num("?APIB:ApprovedAmount", 3900, 0, 800, [] { return amount(dec(APIB.ApprovedAmount)); }));
    ih.add(txt("?CostInformation", 4750, 0, 850, "Cost Information"));
    ih.add(txt("?DueDate:Prompt", 5604, 0, 500, "Invoice"));
    ih.add(str("?APIB:DueDate", 6100, 0, 650, [] { return date_text(APIB.DueDate); }));
    ih.add(txt("?DiscountExpires:Prompt", 6750, 0, 450, "Discount"));
    ih.add(str("?APIB:DiscountExpires", 6750, 160, 750, [] { return date_text(APIB.DiscountExpires, "@d01B"); }));
    // Row 2
    ih.add(str("?Ref", 0, 160, 1080, [] { return "Ref: " + trim(klv::rt::format(klv::rt::Value(static_cast<std::int64_t>(APIB.InvoiceID)), "@n_10b")); }));
    ih.add(str("?StatFlag", 1083, 160, 2200, [this] { return statFlag_; }));
    ih.add(txt("?Discount:Prompt", 3302, 160, 600, "Discount:"));
    ih.add(num("?APIB:Discount", 3900, 160, 800, [] { return amount(dec(APIB.Discount)); }));
    ih.add(str("?DiscExp", 4720, 160, 100, [this] { return discExp_; }));
    ih.add(str("?PONumber", 4094, 320, 1500, [] { return "PO Number: " + clip(APIB.PurchaseOrderID.str()); }));
    // A caption with its number ("Expires: -50 DAYS"): shrunk to its box, never cut.
    ih.add(str("?DueDays", 5604, 160, 1100, [this] { return "Due: " + dueDays_; })).kept_whole();
    ih.add(str("?DiscountDays", 6750, 320, 750, [this] { return "Expires: " + discountDays_; })).kept_whole();
    // Row 3
    ih.add(str("?CheckNumber", 1083, 320, 1000, [this] { return checkNumber_; }));
    ih.add(str("?OpenRetMessage", 2115, 320, 1000, [this] { return openRet_; }));
    ih.add(txt("?Retention:Prompt", 3302, 320, 600, "Retention:"));
    ih.add(num("?APIB:Retention", 3900, 320, 800, [] { return amount(dec(APIB.Retention)); }));
    ih.add(str("?DefaultJob:Prompt", 5604, 320, 1100, [] { return "Default Job: " + clip(APIB.JobID.str()); }));
    // Row 4
    ih.add(str("?APIB:Description", 0, 480, 3250, [] { return clip(APIB.Description.str()); }));
    ih.add(txt("?NotApp:Prompt", 3302, 480, 600, "Not App:"));
    ih.add(num("?APIB:NotApproved", 3900, 480, 800, [] { return amount(dec(APIB.NotApproved)); }));
    // Row 5
    // The batch's whole description (25 characters after its number): shrunk to its box,
    // never cut.
    ih.add(str("?PQBatchDescription", 0, 640, 2100, [this] { return row_.batchDescription; })).kept_whole();
    ih.add(str("?APIB:DisuptedReason", 2115, 640, 1200, [] { return clip(APIB.DisuptedReason.str()); }));
    ih.add(str("?JobCaption", 4094, 640, 1300, [this] { return jobCaption_; }));
    ih.add(num("?QuantityPrompt", 5424, 640, 500, [this] { return quantityPrompt_; }));
    ih.add(num("?GrossPrompt", 5924, 640, 520, [this] { return grossPrompt_; }));
    ih.add(num("?TaxReconcilePrompt", 6444, 640, 500, [this] { return taxPrompt_; }));
    ih.add(num("?NetPrompt", 6944, 640, 556, [this] { return netPrompt_; }));
    ih.add(klv::report::line_control("?InvoiceLine1", 0, 810, 7500, 0));
    ih.add(klv::report::line_control("?InvoiceLine2", 0, 840, 7500, 0));

    CommonBands(r);
    KeepHeadingsWithLines(r, {"VendorHeading", "RemitTo", "InvoiceHeader"});
    // The detail line: the description from 4094, then quantity, gross, tax (GST and PST
    // in Canada) and net.
    r.control("?DetailString").x = 4094;
    r.control("?DetailString").width = 1880;
    r.control("?APDB:AccountDisplay").x = 4094;
    const bool ca = canada();
    // A detail column with its caption, so that both move together. A null caption marks a column
    // that shares the caption of its neighbour.
    struct Column {
      const char* value;
      const char* caption;
      Long x, width;
    };
    // The columns join without gaps and end at 7500. In Canada 5424 + 450 = 5874, + 450 = 6324, +
    // 400 = 6724, + 400 = 7124, + 376 = 7500; elsewhere 5424 + 500 = 5924, + 520 = 6444, + 500 =
    // 6944, + 556 = 7500.
    const Column columns[] = {
        {"?APDB:Quantity", "?QuantityPrompt", 5424, ca ? 450 : 500},
        {"?APDB:Amount", "?GrossPrompt", ca ? 5874 : 5924, ca ? 450 : 520},
        {"?APDB:TaxAmount", "?TaxReconcilePrompt", ca ? 6324 : 6444, ca ? 400 : 500},
        {"?APDB:PSTAmount", nullptr, 6724, 400},
        {"?APDB:TotalAmount", "?NetPrompt", ca ? 7124 : 6944, ca ? 376 : 556},
    };
    for (const auto& c : columns) {
      r.control(c.value).x = c.x;
      r.control(c.value).width = c.width;
      if (c.caption) {
        r.control(c.caption).x = c.x;
        r.control(c.caption).width = c.width;
      }
    }
    // The one tax caption spans both tax columns, 400 + 400. It follows the loop, which has just
    // given it the width of a single column.
    if (ca) r.control("?TaxReconcilePrompt").width = 800;
    // Ends at 6924, just short of the retention amount at 6944.
    r.control("?RetentionDescription").x = 5424;
    r.control("?RetentionDescription").width = 1500;
    r.control("?RetTotalAmount").x = 6944;
    r.control("?RetTotalAmount").width = 556;
  }

  // ---- the run -----------------------------------------------------------------------------

  // Generic mode and Canada, once the format starts (after the landscape switch).
  void Start(ReportRun& run) {
    run_ = &run;
    if (GENERIC != 0) Generic(run.report);
    if (canada()) {
      run.report.unhide("?APDB:PSTAmount");
      // In the newer layout the tax moves to where the PST box ends: 5822 upright, 7569 in
      // landscape. The move is scaled by hand because the page has already been turned. The older
      // layout has placed its columns itself.
      if (!legacy_) run.report.control("?APDB:TaxAmount").x = APL.Orientation.str() == "L" ? (5822 * 13 + 5) / 10 : 5822;
    } else {
      run.report.hide("?APDB:PSTAmount");
    }
  }

  void Body(ReportRun& run) {
    run_ = &run;
    Select();
    // With nothing selected no band prints, not even the totals.
    if (queue_.empty()) return;
    PrintQueue();
  }

  // Hides what depends on jobs. The names must exist in both layouts, which is why the default job
  // and retention controls carry fixed names. The numbers 3 and 4 stand for the retention and
  // backcharge rows of the totals tables.
  void Generic(klv::report::Report& r) {
    for (const char* c : {"?VendorTotalsLabel3", "?VendorTotalsValue3", "?ReportTotalsLabel3", "?ReportTotalsValue3",
                          "?ReportTotalsLabel4", "?ReportTotalsValue4", "?HashJob:Prompt", "?HashJob", "?HashNet:Prompt",
                          "?HashNet", "?HashNet:Text", "?Retention:Prompt", "?APIB:Retention", "?DefaultJob:Prompt"})
      r.hide(c);
    r.control("?HashGross:Text").text = "Total Cost + Not Approved";
  }

  // Tests the invoice in APIB against the format. The tests on the invoice's own fields come first
  // and those that read other files later. The job and vendor buffers may hold other records
  // afterwards.
  bool Passes() {
    const std::string job = clip(APIB.JobID.str());
    // Setting 1 is a range that includes both ends, setting 2 the format's list; with another
    // value vendors are not limited.
    if (APL.SelectedVendors == 1 && (static_cast<Long>(APIB.VendorID) < APL.VendorFrom || static_cast<Long>(APIB.VendorID) > APL.VendorTo))
      return false;
    if (APL.SelectedVendors == 2 && !FormatListHolds("VendorID", static_cast<Long>(APIB.VendorID))) return false;
    // The job limits apply to invoices that have a job. One without a job passes or fails on the
    // NonJob setting alone.
    if (!job.empty()) {
      // Job numbers compare as text, so a range from "100" to "200" also takes in "15".
      if (APL.SelectedJobs == 1 && (job < clip(APL.JobFrom.str()) || job > clip(APL.JobTo.str()))) return false;
      if (APL.SelectedJobs == 2 && !FormatListHolds("JobID", job)) return false;
    } else if (APL.NonJob == 0) {
      return false;
    }
    if (APL.SelectedRef == 1) {
      const Dec id(static_cast<std::int64_t>(APIB.InvoiceID));
      if (id < APL.RefFrom.dec() || APL.RefTo.dec() < id) return false;
    }
    const std::string type = APL.InvoiceType.str();
    // Only T and S narrow the type. With another setting retention invoices are listed along with
    // the rest.
    if ((type == "T" || type == "S") && APIB.Type.str() != type) return false;
    if (!ManagesJob(limit_, job)) return false;
    if (jobTests_) {
      JCHEADER.clear();
      JCH.JobID = APIB.JobID;
      // A job that is not on file leaves an empty record for the test, not the job of an earlier
      // invoice.
      if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
      if (!klvmisc::USERDEFTEST("JCHeaderUD", static_cast<Long>(APL.LimitID), "APLimits")) return false;
    }
    if (vendorTests_) {
      APVENDOR.clear();
      APV.VendorID = APIB.VendorID;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
      if (!klvmisc::USERDEFTEST("APVendorUD", static_cast<Long>(APL.LimitID), "APLimits")) return false;
    }
    return true;
  }

  // Fills the queue from the tagged batches and sorts it. Nothing prints here, so a failed read
  // can still empty the queue before the first band goes out.
  void Select() {
    queue_.clear();
    subQueue_.clear();
    vendorTests_ = jobTests_ = false;
    // The limit rows are looked through once to see which user-defined tests the format has;
    // Passes reads the flags.
    for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<Long>(APL.LimitID))) {
      const std::string kind = clip(l.LimitType.str());
      if (kind == "APVendorUD") vendorTests_ = true;
      if (kind == "JCHeaderUD") jobTests_ = true;
    }
    limit_ = ManagedJobsEmployee();
    for (long t = 1; t <= TAGQUE.records(); ++t) {
      TAGQUE.get(t);
      // The batch number is the low 16 bits of the tag: 65543 gives 7.
      const Long batch = TAGQUE.buf.TAGID & 0xFFFF;
      APBATCH.clear();
      APB.BatchID = static_cast<klv::rt::UShort>(batch);
      // A batch without a record still lists its invoices, with an empty description.
      const bool batchFound = APBATCH.get(APBATCH.KeyBatchID) == 0;
      const std::string batchDescription = batchFound ? clip(APB.Description.str()) : "";
      APINVB.clear();
      APIB.BatchNo = std::to_string(batch);
      long entry = 0;
      if (APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo) != 0) continue;
      // The batch number is stored as text, so it is compared as a number. The first invoice of
      // another batch ends the scan.
      while (APINVB.next() == 0 && klv::rt::Value(APIB.BatchNo.str()).as_int() == batch) {
        if (!Passes()) continue;
        // Read here in any case, because Passes reads the vendor only when there are vendor tests.
        APVENDOR.clear();
        APV.VendorID = APIB.VendorID;
        const bool vendorFound = APVENDOR.get(APVENDOR.KeyVendorID) == 0;
        QueueRow q;
        q.vendorName = vendorFound ? clip(APV.VendorName.str()) : "";
        q.vendorId = APIB.VendorID;
        q.batchPosition = t;
        // Counts the invoices that passed, so the numbering has no gaps.
        q.entryOrder = ++entry;
        q.invReference = APIB.InvoiceID;
        q.batchId = clip(APIB.BatchNo.str());
        q.batchDescription = legacy_ ? "Batch (" + q.batchId + ") " + batchDescription
                                     : "Reference #" + std::to_string(APIB.InvoiceID) + " in Batch (" + q.batchId + ") " +
                                           batchDescription;
        queue_.push_back(std::move(q));
      }
    }
    APVENDOR.clear();
    if (limit_.failed()) {
      // The managed jobs could not be read: nothing prints rather than every job.
      queue_.clear();
      subQueue_.clear();
      klv::ui::message(limit_.error, "", klv::ui::MessageIcon::None);
      return;
    }
    // E gives the order of the batches and of the invoices within them, V the order of vendors;
    // another value keeps the order in which the invoices were collected.
    const std::string order = APL.PrintOrder.str();
    if (order == "E")
      std::stable_sort(queue_.begin(), queue_.end(), [](const QueueRow& a, const QueueRow& b) {
        return std::tie(a.batchPosition, a.entryOrder) < std::tie(b.batchPosition, b.entryOrder);
      });
    else if (order == "V")
      std::stable_sort(queue_.begin(), queue_.end(), [](const QueueRow& a, const QueueRow& b) {
        // The id separates two vendors of one name, so their invoices do not mix. The sort is
        // stable, which keeps the invoices of one vendor in the order collected.
        return std::tie(a.vendorName, a.vendorId) < std::tie(b.vendorName, b.vendorId);
      });
  }

  void Export(const std::string& row) { run_->export_row(row); }

  // Begins a vendor group: reads the vendor, prints its heading and sets the group's totals to
  // zero. It must run before InvoiceValues adds the first invoice of the group.
  void VendorHeading() {
    APVENDOR.clear();
    APV.VendorID = row_.vendorId;
    const bool found = APVENDOR.get(APVENDOR.KeyVendorID) == 0;
    if (!found) {
      // The buffer is filled by hand for a missing vendor because the older heading prints
      // straight from it.
      APVENDOR.clear();
      APV.VendorID = row_.vendorId;
      APV.VendorName = "(not found)";
    }
    vendorInfo_ = "(" + std::to_string(row_.vendorId) + ") " + clip(APV.VendorName.str()) + "    " + clip(APV.Phone.str());
    std::string a = clip(APV.Address.str());
    if (!clip(APV.Address2.str()).empty()) a = clip(a) + "; " + clip(APV.Address2.str());
    if (!clip(APV.City.str()).empty())
      a = clip(a) + "; " + clip(APV.City.str()) + ", " + APV.State.str() + "  " + clip(APV.Zip.str());
    else
      a = clip(a) + "; " + APV.State.str() + "  " + clip(APV.Zip.str());
    a = clip(a);
    // With each part blank just the separator remains, and the line is left empty.
    if (a == ";") a.clear();
    address_ = a.substr(0, 100);
    run_->print("VendorHeading");
    if (legacy_) {
      Export(APV.VendorName.clipped() + "\t\tVendor # " + std::to_string(APV.VendorID) + "\t\t" + clip(APV.Phone.str()));
      Export(address_);
      Export(std::string(80, '-'));
    } else {
      Export(cells({{1, vendorInfo_}}));
      Export(cells({{1, address_}}));
    }
    grossDue_ = totalDiscount_ = totalRetainage_ = totalPaid_ = netDue_ = Dec();
  }

  // The remit-to address's parts, each led by its separator (" " before the name).
  std::string RemitToText() {
    // A missing address is reported by its number, so the listing still shows that one was asked
    // for.
    ARSHIPTO.clear();
    ARS.RecordID = APIB.RemitToID;
    if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) != 0) return " " + std::to_string(APIB.RemitToID) + " (not found)";
    std::string t;
    // Adds a part with its separator only when it has text, so a blank second line leaves no
    // double "; ". The result reads " Name; first line; City, State  Zip".
    auto part = [&](const std::string& lead, const std::string& v) {
      if (!clip(v).empty()) t = clip(t) + lead + clip(v);
    };
    part(" ", ARS.Name.str());
    part("; ", ARS.Address1.str());
    part("; ", ARS.Address2.str());
    if (!clip(ARS.City.str()).empty())
      t = clip(t) + "; " + clip(ARS.City.str()) + ", " + ARS.State.str() + "  " + clip(ARS.Zip.str());
    else if (!clip(ARS.State.str()).empty())
      t = clip(t) + "; " + ARS.State.str() + "  " + clip(ARS.Zip.str());
    else if (!clip(ARS.Zip.str()).empty())
      t = clip(t) + "; " + clip(ARS.Zip.str());
    return t;
  }

  // Sets the display values of the invoice in APIB and adds its amounts to the vendor and report
  // totals. It must run exactly once per printed invoice and before InvoiceHeader, which prints
  // what is set here.
  void InvoiceValues() {
    const std::string type = APIB.Type.str();
    // Cleared because they are set below only in some cases; otherwise the text of the previous
    // invoice would print again.
    openRet_.clear();
    checkNumber_.clear();
    if (type == "S") {
      payablePrompt_ = "SP Account:";
      payableAccount_ = clip(APIB.SPAccount.str());
    } else {
      // Trade and retention payment invoices show their payable account.
      payablePrompt_ = "AP Account:";
      payableAccount_ = clip(APIB.APAccount.str());
    }
    typeFlag_ = type == "S" ? "Subcontractor" : type == "R" ? "Retention" : "Trade";
    // Prepaid 0 is an open invoice with a due date. For a paid one the same cell shows the paid
    // date under another caption; the newer layout tells a check (1) from a credit card (another
    // value).
    if (APIB.Prepaid == 0) {
      duePaidPrompt_ = "Due Date:";
      duePaidDate_ = APIB.DueDate;
      statFlag_ = "Open";
    } else {
      duePaidPrompt_ = "Paid Date:";
      duePaidDate_ = APIB.PaidDate;
      if (legacy_) {
        statFlag_ = "Paid CK# " + clip(APIB.CheckNo.str());
        checkNumber_ = "on " + date_text(APIB.PaidDate, "@d01");
      } else if (APIB.Prepaid == 1) {
        statFlag_ = "Paid by Check# " + clip(APIB.CheckNo.str()) + " (Account " + clip(APIB.CheckingAccount.str()) + ")";
      } else {
        statFlag_ = "Paid Credit Card (Account " + clip(APIB.CheckingAccount.str()) + ")";
      }
      // Marks a paid invoice that still carries retention.
      if (!APIB.Retention.is_zero()) openRet_ = "Open";
    }
    // The older layout has no line of its own for a hold, so the reason joins the status, cut to
    // 40 characters. The newer one prints it through ExtraInfo.
    if (legacy_ && APIB.HoldPayment != 0) {
      statFlag_ = clip(statFlag_) + ". Hold Payment";
      if (!clip(APIB.HoldReason.str()).empty()) statFlag_ += ": " + clip(APIB.HoldReason.str());
      statFlag_ = statFlag_.substr(0, 40);
    }
    // An open invoice that is not prepaid counts its discount on offer; otherwise the discount
    // waiting to be posted is taken.
    const Dec discount = APIB.PayStatusFlag.str() == "O" && APIB.Prepaid == 0 ? dec(APIB.Discount) : dec(APIB.DiscountToBePosted);
    totalDiscount_ += discount;
    discountTotal_ += discount;
    grossDue_ += dec(APIB.ApprovedAmount);
    grossDueTotal_ += dec(APIB.ApprovedAmount);
    totalRetainage_ += dec(APIB.Retention);
    retainageTotal_ += dec(APIB.Retention);
    notApproved_ += dec(APIB.NotApproved);
    totalPaid_ += dec(APIB.Payments);
    paidTotal_ += dec(APIB.Payments);
    // A date of zero means none is set, and an age counted from it would be meaningless.
    dueDays_ = APIB.DueDate > 0 ? days_to(APIB.DueDate) : "";
    discountDays_.clear();
    discExp_.clear();
    if (legacy_) {
      if (APIB.DiscountExpires > 0) discountDays_ = days_to(APIB.DiscountExpires);
      // The X marks a lost discount: the date is past and there was an amount to lose. A discount
      // that expires today is not marked.
      if (APIB.DiscountExpires > 0 && APIB.DiscountExpires < klv::rt::today() && !APIB.Discount.is_zero()) discExp_ = "X";
    } else {
      showDiscountDate_ = !APIB.Discount.is_zero() && APIB.DiscountExpires > 0;
      if (showDiscountDate_) {
        discountDays_ = days_to(APIB.DiscountExpires);
        if (APIB.DiscountExpires < klv::rt::today()) discExp_ = "X";
      }
      // Set both ways for each invoice, since the control keeps its state from one invoice to the
      // next.
      run_->report.control("?DiscountDatePrompt").hidden = !showDiscountDate_;
    }
    // A retention invoice lists the invoices whose retention it releases, without quantity or
    // gross, so those captions are emptied.
    if (type == "R") {
      jobCaption_ = "Job/Cost Code";
      quantityPrompt_.clear();
      grossPrompt_.clear();
      taxPrompt_ = "Retention Reconciled";
      netPrompt_.clear();
    } else {
      jobCaption_ = "Job/Account";
      quantityPrompt_ = "Quantity";
      grossPrompt_ = "Gross";
      taxPrompt_ = canada() ? "GST      PST" : "Tax";
      netPrompt_ = "Net";
    }
    // Follows both branches and replaces the caption of either one.
    if (GENERIC != 0) jobCaption_ = "Account";
  }

  void InvoiceHeader() {
    run_->print("InvoiceHeader");
    // The picture here is one character narrower than the page's; the blanks are trimmed, so the
    // export shows just the figure.
    const std::string amt = amount(dec(APIB.ApprovedAmount), "@n-18.2");
    if (legacy_) {
      Export(cells({{1, clip(APIB.InvoiceNo.str())}, {2, typeFlag_}, {3, "Dated: " + date_text(APIB.InvoiceDate)}, {4, "Amount:"},
                    {5, amt}, {6, "Cost Information"}, {7, "Invoice"}, {8, date_text(APIB.DueDate)}, {9, "Discount"},
                    {10, date_text(APIB.DiscountExpires)}}));
      Export(cells({{2, statFlag_}, {4, "Discount:"}, {5, amount(dec(APIB.Discount), "@n-18.2")},
                    {6, "PO Number: " + clip(APIB.PurchaseOrderID.str())}, {7, "Due: "}, {8, dueDays_}, {9, "Expires: "},
                    {10, discountDays_}}));
      Export(cells({{2, checkNumber_}, {4, "Retention:"}, {5, amount(dec(APIB.Retention), "@n-18.2")},
                    {6, "Default Job: " + clip(APIB.JobID.str())}}));
      std::string batch = row_.batchId;
      // Pads a short batch number with blanks to 20 characters and cuts a longer one.
      batch.resize(20, ' ');
      Export(cells({{1, "Batch # " + batch}, {2, "Proof Reference # " + std::to_string(APIB.InvoiceID)}, {4, "Not App:"},
                    {5, amount(dec(APIB.NotApproved), "@n-18.2")}}));
      Export(cells({{1, row_.batchDescription}, {4, clip(APIB.DisuptedReason.str())}, {6, jobCaption_}, {7, quantityPrompt_},
                    {8, grossPrompt_}, {9, netPrompt_}}));
      return;
    }
    Export(cells({{3, "Inv. Number:"}, {4, clip(APIB.InvoiceNo.str())}, {7, "Invoice Date:"}, {8, date_text(APIB.InvoiceDate)},
                  {10, "Amount:"}, {11, amt}}));
    Export(cells({{3, "PO Number:"}, {4, clip(APIB.PurchaseOrderID.str())}, {7, duePaidPrompt_}, {8, date_text(duePaidDate_)},
                  {9, dueDays_}, {10, "Discount:"}, {11, amount(dec(APIB.Discount), "@n-18.2")}}));
    Export(cells({{3, "Default Job:"}, {4, clip(APIB.JobID.str())}, {10, "Retention:"}, {11, amount(dec(APIB.Retention), "@n-18.2")}}));
    Export(cells({{3, "AP Account:"}, {4, clip(APIB.APAccount.str())}, {10, "Tax:"}, {11, amount(dec(APIB.Tax), "@n-18.2")}}));
    Export(cells({{3, "Pay Status:"}, {4, statFlag_}, {10, "Shipping:"}, {11, amount(dec(APIB.Freight), "@n-18.2")}}));
    Export(cells({{3, "Description:"}, {4, clip(APIB.Description.str())}, {10, "Not Approved:"},
                  {11, amount(dec(APIB.NotApproved), "@n-18.2")}}));
    Export(cells({{3, "Batch Info:"}, {4, row_.batchDescription}, {10, clip(APIB.DisuptedReason.str())}}));
  }

  void ExtraInfo(const std::string& prompt, const std::string& info) {
    extraPrompt_ = prompt;
    extraInfo_ = info;
    run_->print("ExtraInfo");
    Export(cells({{3, prompt + info}}));
  }

  // Prints one line from APDB, detail_ and subOver_, whichever method filled them. The caller
  // clears subOver_ afterwards, or the warning would print again on the next line.
  void Detail() {
    run_->print("APDetail");
    if (legacy_)
      Export(cells({{3, subOver_}, {6, detail_}, {7, blank_zero(dec(APDB.Quantity), "@n-18.2")},
                    {8, amount(dec(APDB.Amount), "@n-18.2")}, {9, amount(dec(APDB.TaxAmount), "@n-18.2")},
                    {10, amount(dec(APDB.TotalAmount), "@n-18.2")}}));
    else
      Export(cells({{3, detail_}, {7, amount(dec(APDB.Quantity), "@n-18.2")}, {8, amount(dec(APDB.Amount), "@n-18.2")},
                    {9, amount(dec(APDB.TaxAmount), "@n-18.2")}, {10, amount(dec(APDB.FreightAmount), "@n-18.2")},
                    {11, amount(dec(APDB.TotalAmount), "@n-18.2")}}));
  }

  // The subcontract overpayment of a job and cost code, given what is billed now.
  void Overpaid(const std::string& job, const std::string& costCode, const Dec& billed) {
    // Only subcontract codes are tested: the code must have at least COSTCODELEN characters and an
    // S at that position or later. With a length of 6, "01-100S" qualifies and "01-100" does not.
    // The lower bound of 1 keeps the start of the search from falling below zero, and an empty
    // code ends here.
    if (costCode.size() < static_cast<std::size_t>(std::max<Long>(COSTCODELEN, 1)) ||
        costCode.find('S', static_cast<std::size_t>(std::max<Long>(COSTCODELEN, 1) - 1)) == std::string::npos)
      return;
    JCCOST.clear();
    JCC.JobID = job;
    // The scan takes in the job's cost rows and picks those with the code. A job without rows
    // gives no warning.
    if (JCCOST.set(JCCOST.KeyJobID, JCCOST.KeyJobID) != 0) return;
    while (JCCOST.next() == 0 && clip(JCC.JobID.str()) == job) {
      if (clip(JCC.EntryMask.str()) != costCode) continue;
      // With 9,000 spent, 2,500 billed and a budget of 10,000 the overpayment is 1,500. Spending
      // the budget exactly is no overpayment.
      const Dec over = JCC.CostToDate.dec() + billed - JCC.CurrentBudget.dec();
      if (Dec() < over) subOver_ = "Subcontract overpaid by " + currency(over);
    }
  }

  // Prints a subcontract invoice's own line from its header fields, then a second line for a
  // backcharge. It uses the APDB buffer as a work area for the amounts, so DistributionLines has
  // to read its rows afterwards.
  void SubcontractLines() {
    const std::string job = clip(APIB.JobID.str()), code = clip(APIB.CostCode.str());
    if (APL.Overpayments == 1) {
      // A new key starts at zero. With invoices of 4,000 and 3,000 for one job and code, the
      // second is tested with 7,000 billed.
      auto& sq = subQueue_[SubKey{job, code}];
      sq += dec(APIB.ApprovedAmount);
      Overpaid(job, code, sq);
    }
    // The short form shows just the codes and saves the reads for job, cost code and change order
    // names.
    if (APL.PayStatusUnposted != 0) {
      detail_ = job + " " + code + " " + clip(APIB.ChangeOrder.str());
    } else {
      JCHEADER.clear();
      JCH.JobID = APIB.JobID;
      const std::string jobName = JCHEADER.get(JCHEADER.KeyJobID) == 0 ? clip(JCH.JobName.str()) : "(not found)";
      JCCOST.clear();
      JCC.JobID = APIB.JobID;
      JCC.EntryMask = APIB.CostCode;
      std::string costDescription = "(not found)";
      // set and next give the first row at or after the key, which may belong to another job or
      // code, so both are compared before its description is used.
      if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
          clip(JCC.JobID.str()) == job && clip(JCC.EntryMask.str()) == code)
        costDescription = clip(JCC.Description.str());
      detail_ = "Job   " + job + "   " + (legacy_ ? jobName.substr(0, 15) : jobName) + "\r\n" + code + "   " + costDescription;
      if (APIB.CODID != 0) {
        JCCOD_FILE.clear();
        JCCOD.CODID = static_cast<decltype(JCCOD.CODID)>(APIB.CODID);
        // The change order's number is reached in two reads, detail then header. If either fails,
        // the detail id with "(not found)" remains.
        std::string number = std::to_string(APIB.CODID) + " (not found)";
        if (JCCOD_FILE.get(JCCOD_FILE.KeyCODID) == 0) {
          JCCOH_FILE.clear();
          JCCOH.COID = JCCOD.COID;
          if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) == 0) number = clip(JCCOH.ChangeOrderNo.str());
        }
        detail_ += " " + number;
      }
    }
    // The older layout narrows the description for lines with a quantity; the subcontract's
    // own line and its backcharge line always take its full width.
    if (legacy_) run_->report.control("?DetailString").width = scaled(1880);
    // Cleared so that quantity, freight and taxes of an earlier line do not print on the
    // subcontract's own line.
    APDETB.clear();
    // The gross is shown before the backcharge: with 10,000 approved and 500 charged back it is
    // 10,500, and the next line takes the 500 off again. The net stays at 10,000 on this line and
    // is zero on the next.
    APDB.Amount = APIB.ApprovedAmount.dec() + APIB.BackCharged.dec();
    APDB.TotalAmount = APIB.ApprovedAmount;
    hashJob(job);
    hashAccount(code);
    Detail();
    subOver_.clear();
    if (APIB.BackCharged.is_zero()) return;
    const std::string account = APIB.BackChargeAccount.str();
    // The first JOBIDLEN characters of the account are the job, the rest the cost code. A negative
    // length counts as none.
    const auto jl = static_cast<std::size_t>(std::max<Long>(JOBIDLEN, 0));
    detail_ = trim(account.substr(0, jl)) + " " + klv::rt::sub(account, static_cast<long>(jl) + 1, 14);
    detail_ = clip(detail_);
    APDB.Amount = Dec() - APIB.BackCharged.dec();
    APDB.TaxAmount = 0;
    APDB.TotalAmount = 0;
    APDB.AccountDisplay = detail_;
    subOver_ = "Backcharge";
    backchargeTotal_ += dec(APIB.BackCharged);
    // The approved amount is already net of the backcharge, so the report's gross gets it back
    // here. The vendor's own total is left as it is, and the net hash total takes the backcharge
    // off again.
    grossDueTotal_ += dec(APIB.BackCharged);
    // A job account goes into both hash totals by its two parts; another kind of account counts
    // whole among the account numbers.
    if (clip(APIB.BackChargeAccountType.str()) == "Job") {
      hashJob(account.substr(0, jl));
      hashAccount(klv::rt::sub(account, static_cast<long>(jl) + 1, std::max<Long>(COSTCODELEN, 0)));
    } else {
      hashAccount(account);
    }
    Detail();
    subOver_.clear();
  }

  // Builds a short account text by the kind of distribution line. An unknown kind falls back to
  // the control account.
  std::string SimplifiedDescription() {
    const std::string kind = clip(APDB.DetailType.str());
    if (kind == "G/L Account") return clip(APDB.ControlAccount.str());
    if (kind == "Job") return clip(APDB.JobID.str()) + " " + clip(APDB.CostCode.str()) + " " + clip(APDB.ChangeOrder.str());
    if (kind == "Equipment") return clip(APDB.EquipmentID.str()) + " " + clip(APDB.CostCategory.str());
    if (kind == "Inventory") {
      INMASTER.clear();
      INM.ItemID = APDB.ItemID;
      const bool item = INMASTER.get(INMASTER.KeyItemID) == 0;
      // The serial number replaces location and bin only for an item that is on file and marked as
      // serialized.
      if (item && INM.Serialized != 0) {
        INSERIAL.clear();
        INS.SerialID = static_cast<Long>(APDB.SerialID);
        const std::string serial = INSERIAL.get(INSERIAL.KeySerialID) == 0 ? clip(INS.SerialNo.str())
                                                                          : std::to_string(APDB.SerialID) + " (not found)";
        return clip(APDB.ItemID.str()) + "  SN: " + serial;
      }
      return clip(APDB.ItemID.str()) + "  " + clip(APDB.LocationID.str()) + "   " + clip(APDB.BinID.str());
    }
    return clip(APDB.ControlAccount.str());
  }

  // Goes through the distribution lines of the invoice in APIB: each is tested for overpayment,
  // counted in the hash totals, and then printed in the form its invoice type calls for.
  void DistributionLines() {
    const std::string type = APIB.Type.str();
    APDETB.clear();
    APDB.InvoiceID = APIB.InvoiceID;
    if (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) != 0) return;
    while (APDETB.next() == 0 && APDB.InvoiceID == APIB.InvoiceID) {
      if (APL.Overpayments == 1) Overpaid(clip(APDB.JobID.str()), clip(APDB.CostCode.str()), dec(APDB.Amount));
      // Counted before the decision on printing, so a line that is left out below still enters the
      // hash totals.
      if (clip(APDB.DetailType.str()) == "Job") {
        hashJob(clip(APDB.JobID.str()));
        hashAccount(clip(APDB.CostCode.str()));
      } else {
        hashAccount(clip(APDB.ControlAccount.str()));
      }
      // Changes the record buffer for display only; nothing is written back to the file.
      if (APL.PayStatusUnposted != 0) APDB.AccountDisplay = SimplifiedDescription();
      detail_ = clip(APDB.AccountDisplay.str());
      if (!clip(APDB.Description.str()).empty()) detail_ += " - " + clip(APDB.Description.str());
      if (type == "R") {
        // For a retention invoice the line shows the job and cost code of the invoice itself in
        // place of the line's account.
        APDB.AccountDisplay = clip(APIB.JobID.str()) + "  " + clip(APIB.CostCode.str());
        APINV.clear();
        API.InvoiceID = APDB.RecInvID;
        if (APINV.get(APINV.KeyInvoiceID) != 0) {
          retentionDescription_ = "Ret for Inv #: " + std::to_string(APDB.RecInvID) + " (not found)";
        } else if (API.RetentionToBePosted.is_zero()) {
          // The continue passes over the clear at the end of the loop, so a warning set for this
          // line is removed here.
          subOver_.clear();
          continue;  // no retention left to release: the line is not printed
        } else {
          retentionDescription_ = "Ret for Inv #: " + clip(API.InvoiceNo.str()) + "   Rec #" + std::to_string(API.InvoiceID);
        }
        retentionDescription_ = retentionDescription_.substr(0, 40);
        // The band and the export both read the total field, so the released amount is placed
        // there first.
        APDB.TotalAmount = APDB.AmtRec;
        run_->print("APRetDetail");
        if (legacy_)
          Export(cells({{3, subOver_}, {6, clip(APDB.AccountDisplay.str())}, {8, retentionDescription_},
                        {10, amount(dec(APDB.TotalAmount), "@n-18.2")}}));
        else
          Export(cells({{1, subOver_}, {3, clip(APDB.AccountDisplay.str())}, {7, retentionDescription_},
                        {11, amount(dec(APDB.TotalAmount), "@n-18.2")}}));
      } else if (type != "S" || legacy_) {
        // A line with a quantity gets the narrow description: 4094 + 1330 = 5424, exactly where
        // the quantity column starts. The wide one would run into it, which does no harm when the
        // quantity is blank.
        if (legacy_) run_->report.control("?DetailString").width = scaled(APDB.Quantity.is_zero() ? 1880 : 1330);
        // The newer layout does not print the distribution lines of a subcontract invoice, whose
        // line has already come from SubcontractLines.
        Detail();
      }
      subOver_.clear();
    }
  }

  // A vendor's invoices as the duplicate checks compare them, read once per run.
  struct Known {
    ULong invoiceId = 0;
    std::string number;  // all of it, blanks included
    Dec amount;
    bool posted = false;  // a posted invoice (or an unposted one marked posted)
    Long fp = 0;
    std::string batch;
  };
  struct VendorInvoices {
    std::vector<Known> unposted, posted;
  };
  // Keyed by vendor. KnownInvoices hands out references into the map, and they stay valid when
  // other vendors are added, as std::map does not move its entries.
  std::map<ULong, VendorInvoices> known_;

  // Reads both invoice files for a vendor the first time it is asked for, and answers later calls
  // from memory. It moves the position and buffer of APINV.
  const VendorInvoices& KnownInvoices(ULong vendor) {
    auto found = known_.find(vendor);
    if (found != known_.end()) return found->second;
    // The entry is made before the reads, so a vendor without invoices is remembered too.
    VendorInvoices& v = known_[vendor];
    for (const auto& i : klv::db::rows(APINVB, APINVB.KeyVendorID, vendor))
      v.unposted.push_back({i.InvoiceID, i.InvoiceNo.str(), dec(i.ApprovedAmount), i.Posted != 0,
                            static_cast<Long>(i.FPPosted), clip(i.BatchNo.str())});
    APINV.clear();
    API.VendorID = static_cast<decltype(API.VendorID)>(vendor);
    if (APINV.set(APINV.KeyVendorID, APINV.KeyVendorID) == 0)
      while (APINV.next() == 0 && static_cast<ULong>(API.VendorID) == vendor)
        v.posted.push_back({static_cast<ULong>(API.InvoiceID), API.InvoiceNo.str(), dec(API.ApprovedAmount), true,
                            static_cast<Long>(API.FPPosted), ""});
    return v;
  }

  // Compares the invoice held in the warn members with the vendor's other invoices. One match can
  // give two warnings, one for the number and one for the amount.
  void Duplicates() {
    const bool number = APL.DuplicateNumber == 1, amt = APL.DuplicateAmount == 1;
    const VendorInvoices& v = KnownInvoices(warnVendor_);
    // Every unposted invoice of the vendor, from its first.
    for (const Known& k : v.unposted) {
      // The invoice is itself in the list of unposted ones and would otherwise be reported as its
      // own duplicate.
      if (k.invoiceId == warnInvoiceId_) continue;
      const std::string id = std::to_string(k.invoiceId);
      // Blank numbers do not count as duplicates. Otherwise the stored text must match exactly,
      // leading blanks included.
      if (number && !clip(k.number).empty() && k.number == warnNumber_) {
        if (k.posted)
          Warn("Duplicate invoice number at Reference# " + id + ", FP " + std::to_string(k.fp));
        else
          Warn("Duplicate invoice number in Batch# " + k.batch + " at Reference# " + id);
      }
      if (amt && k.amount == warnAmount_) {
        // A posted invoice is located by its FP, one still waiting by its batch.
        if (k.posted)
          Warn("Duplicate invoice amount at Reference# " + id + ", FP " + std::to_string(k.fp) + ", in the Amount of " +
               currency(k.amount));
        else
          Warn("Duplicate invoice amount in Batch# " + k.batch + " at Reference# " + id + " in the Amount of " +
               currency(k.amount));
      }
    }
    for (const Known& k : v.posted) {
      const std::string id = std::to_string(k.invoiceId), fp = std::to_string(k.fp);
      if (number && !clip(k.number).empty() && k.number == warnNumber_)
        Warn("Duplicate invoice number at Reference# " + id + ", FP " + fp);
      if (amt && k.amount == warnAmount_)
        Warn("Duplicate invoice amount at Reference# " + id + ", FP " + fp + ", in the Amount of " + currency(k.amount));
    }
  }

  void Warn(const std::string& text) {
    // Cut once, before both uses, so page and export carry the same text.
    duplicate_ = text.substr(0, 100);
    run_->print("DuplicateInvoice");
    Export(cells({{1, duplicate_}}));
  }

  // Prints the sorted queue. Per invoice the order is fixed: vendor heading if the vendor changes,
  // values, header, lines, total, duplicates, then the vendor's totals after the last invoice of
  // its group.
  void PrintQueue() {
    grossDueTotal_ = discountTotal_ = retainageTotal_ = backchargeTotal_ = paidTotal_ = netDueTotal_ = notApproved_ = Dec();
    hashJob_ = hashAccount_ = 0;
    ULong vendor = 0;
    bool first = true;
    for (std::size_t i = 0; i < queue_.size(); ++i) {
      row_ = queue_[i];
      // A group is a run of neighbouring rows of one vendor. In batch order a vendor can therefore
      // come up several times, each time with its own heading and totals.
      if (first || row_.vendorId != vendor) VendorHeading();
      first = false;
      vendor = row_.vendorId;
      APINVB.clear();
      APIB.InvoiceID = row_.invReference;
      if (APINVB.get(APINVB.KeyInvoiceID) != 0) continue;  // gone since it was selected
      InvoiceValues();
      if (legacy_ && APIB.RemitToID != 0) {
        remitTo_ = ("Remit to:" + RemitToText()).substr(0, 200);
        run_->print("RemitTo");
        Export(remitTo_);
      }
      InvoiceHeader();
      if (!legacy_) {
        if (APIB.RemitToID != 0) ExtraInfo("Remit to:", trim(RemitToText()));
        if (APIB.HoldPayment != 0)
          ExtraInfo("Hold Payment:", clip(APIB.HoldReason.str()).empty() ? "No reason provided" : clip(APIB.HoldReason.str()));
        run_->print("APDetailHeader");
        Export("");
        Export(cells({{3, "Job/Account"}, {7, "Quantity"}, {8, "Gross"}, {9, "Tax"}, {10, "Shipping"}, {11, "Net"}}));
      }
      // Kept in members because the lines and lookups that follow reuse the file buffers, while
      // Duplicates runs only after them.
      warnVendor_ = row_.vendorId;
      warnNumber_ = APIB.InvoiceNo.str();
      warnInvoiceId_ = APIB.InvoiceID;
      warnAmount_ = dec(APIB.ApprovedAmount);
      if (APIB.Type.str() == "S") SubcontractLines();
      DistributionLines();
      run_->print("InvoiceTotal");
      if (legacy_)
        Export(cells({{8, "Total Amount of this Invoice:"}, {10, amount(dec(APIB.ApprovedAmount), "@n-18.2")}}));
      else
        Export(cells({{9, "Total Amount of this Invoice:"}, {11, amount(dec(APIB.ApprovedAmount), "@n-18.2")}}));
      Export("");
      if (APL.DuplicateNumber == 1 || APL.DuplicateAmount == 1) Duplicates();
      // Looks one row ahead: the totals print when the queue ends or the next row belongs to
      // another vendor.
      if (i + 1 == queue_.size() || queue_[i + 1].vendorId != vendor) VendorTotals();
      run_->print("Line");
      Export(std::string(200, '-'));
    }
    run_->print("ReportTotals");
    const int g = legacy_ ? 6 : 6;
    Export(cells({{g, "Grand Totals This Report"}}));
    Export(cells({{4, "Gross Due:"}, {5, "Discount:"}, {6, "Retainage:"}, {7, "Backcharge:"}, {8, "Total Paid:"}, {9, "Net Due:"}}));
    Export(cells({{4, amount(grossDueTotal_, "@n-18.2")}, {5, amount(discountTotal_, "@n-18.2")},
                  {6, amount(retainageTotal_, "@n-18.2")}, {7, amount(backchargeTotal_, "@n-18.2")},
                  {8, amount(paidTotal_, "@n-18.2")}, {9, amount(netDueTotal_, "@n-18.2")}}));
    // Worked out after the last invoice and before the band prints. With 10,000 approved, 500
    // charged back, 1,000 retention and 200 not approved, the gross due total is 10,500, so the
    // gross is 10,700 and the net 9,000.
    hashGross_ = grossDueTotal_ + notApproved_;
    hashNet_ = grossDueTotal_ - retainageTotal_ - backchargeTotal_;
    run_->print("HashTotals");
  }

  void VendorTotals() {
    // With 10,000 gross, 2,000 paid, 1,000 retention and 100 discount the net due is 6,900. The
    // report's net due is built up from these group results, so it is complete only after the last
    // group.
    netDue_ = grossDue_ - totalPaid_ - totalRetainage_ - totalDiscount_;
    netDueTotal_ += netDue_;
    run_->print("VendorTotals");
    // The export of the older layout is one cell narrower, so captions and amounts move one place
    // to the left.
    const int label = legacy_ ? 9 : 10, value = legacy_ ? 10 : 11;
    Export(cells({{label, "Total Amount:"}, {value, amount(grossDue_, "@n-18.2")}}));
    Export(cells({{label, "Discount:"}, {value, amount(totalDiscount_, "@n-18.2")}}));
    Export(cells({{legacy_ ? 7 : 8, "Vendor Totals:"}, {label, "Retainage:"}, {value, amount(totalRetainage_, "@n-18.2")}}));
    Export(cells({{label, "Total Paid:"}, {value, amount(totalPaid_, "@n-18.2")}}));
    Export(cells({{label, "Net Due:"}, {value, amount(netDue_, "@n-18.2")}}));
    Export("");
  }
};

}  // namespace

}  // namespace reports

void PrintAPProof() {
  reports::Proof proof(false);
  proof.Run();
}

void PrintAPProofOld() {
  reports::Proof proof(true);
  proof.Run();
}

}  // namespace klvap
