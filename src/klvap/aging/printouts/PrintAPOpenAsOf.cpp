// The open-as-of report on the report frame: its layout (two groups of column headings, the
// vendor, invoice, totals and summary bands with and without aging), the title from the
// cut-off period, the limit lines, the print pass over the rebuilt invoices with the
// buckets against the period's end, the vendor, trade, subcontract and report totals, the
// export rows and, in list mode, the rows of the posted invoice analysis view.
#include "klvap/aging/printouts/PrintAPOpenAsOf.hpp"

#include <array>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/printouts/PrintoutNames.hpp"
#include "klvap/aging/selection/AsOfRollBack.hpp"
#include "klvap/linked.hpp"
#include "klvap/reports/PrintAPProof.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap {

namespace {

using namespace klvap::aging::printout_names;

// Current, 1-30, 31-60, 61-90, 91 +.
using Buckets = std::array<Amount, 5>;

// Running totals for one vendor, one class of invoice or the whole report. Gross is derived as
// open plus retention: 900.00 open with 100.00 held adds 1,000.00 to gross, 100.00 to retention
// and 900.00 to due. The buckets split the open part only, so in an aged run gross equals
// retention plus the five buckets.
struct Figures {
  Amount gross, retention, due;
  Buckets buckets;
  // Summed in cents, as the amounts are kept (an amount past the field's digits still fails).
  void add(const Amount& open, const Amount& held, const Buckets& b) {
    // Works on the whole-cent units, so no rounding enters the totals however many invoices are
    // added.
    gross.set_units(gross.units() + open.units() + held.units());
    retention.set_units(retention.units() + held.units());
    due.set_units(due.units() + open.units());
    for (std::size_t i = 0; i < b.size(); ++i)
      if (!b[i].is_zero()) buckets[i].set_units(buckets[i].units() + b[i].units());
  }
};

// The picture pads to a fixed width, so the padding is trimmed off before the text becomes a
// tab-separated cell.
std::string ExportAmount(const Amount& a) { return klv::rt::trim(klv::rt::format(Value(a), "@n-19.2")); }
std::string ExportDate(Long d) { return klv::rt::trim(klv::rt::format(Value(d), "@d01")); }

// The bucket of an open amount due on `due`, against the cut-off period's end `end`.
std::size_t BucketOf(Long due, Long end) {
  // Tested from the oldest limit down, so the first match wins. With `end` at day 1000, an invoice
  // due on day 1000 or later is current, 999 down to 970 is 1-30, 969 down to 940 is 31-60, 939
  // down to 910 is 61-90, and 909 or earlier is 91 +. Changing the order or the strict comparisons
  // moves invoices between columns.
  if (due < end - 90) return 4;
  if (due < end - 60) return 3;
  if (due < end - 30) return 2;
  if (due < end) return 1;
  return 0;
}

// A code other than these three gives an empty text, which leaves the type column and its export
// cell blank.
std::string TypeText(const std::string& type) {
  if (type == "S") return "Subcontract";
  if (type == "T") return "Trade";
  if (type == "R") return "Retention";
  return "";
}

// The heading rows of the page header.
const klv::rt::Long kAsOfHeadTop = 690, kAsOfHeadLow = 845;

// Start shows one of these four groups and hides the others by control name, so each name must
// match a heading added in Layout. A heading added there but left out of its group would stay
// visible in every layout.
const char* const StandardHeadings[] = {"?HInvNo1", "?HInvNo2", "?HRef", "?HJob", "?HPeriod", "?HInvDate1",
                                        "?HInvDate2", "?HDue1", "?HDue2", "?HType", "?HGross", "?HRetention",
                                        "?HNetDue"};
const char* const StandardAgingHeadings[] = {"?HAInvNo1", "?HAInvNo2", "?HARef", "?HAJob1", "?HAJob2",
                                             "?HAPeriod", "?HAInvDate1", "?HAInvDate2", "?HADue1", "?HADue2",
                                             "?HAGross", "?HARetention", "?HACurrent", "?HA30", "?HA60",
                                             "?HA90", "?HA91"};
const char* const VendorHeadings[] = {"?HVName", "?HVNumber", "?HVPhone", "?HVGross", "?HVRetention", "?HVNetDue"};
const char* const VendorAgingHeadings[] = {"?HVAName", "?HVANumber", "?HVAPhone", "?HVAGross", "?HVARetention",
                                           "?HVACurrent", "?HVA30", "?HVA60", "?HVA90", "?HVA91"};

// Holds the state of one run. Layout binds the controls to members of this object, Start reads the
// format, and Produce fills those members row by row before each band is printed. A member that a
// band reads must therefore be set before the print call for that band, and must not be reset
// until after it.
class OpenAsOf {
 public:
  void Run() {
    // Held until Run returns, so the claim covers the whole report, including the shared queues of
    // the aging module that it fills.
    AgingRun claim;
    AgingModule& m = Aging();
    if (!claim.claimed()) {
      klv::ui::message("Another aging report is being produced. Try again when it is done.", "Aging Report",
                       klv::ui::MessageIcon::Exclamation);
      GLOBALRESPONSE = 2;
      m.ListOnly = 0;
      return;
    }
    // The managed jobs of whoever is signed in; a limit that cannot be read prints nothing.
    managed_ = reports::ManagedJobsEmployee();
    if (managed_.failed()) {
      klv::ui::message(managed_.error, "", klv::ui::MessageIcon::None);
      GLOBALRESPONSE = 2;
      m.ListOnly = 0;
      return;
    }
    // Copied into the object because the module's flag is put back to 0 on each way out of Run, so
    // that a list request does not carry over into the next report.
    listing_ = m.ListOnly != 0;

    previewkit::ReportDefinition d;
    d.procedure = "PrintAPOpenAsOf";
    d.primary = &APLIMITS;
    d.primary_name = "APLimits";
    d.drive = previewkit::Drive::Format;
    d.record_id = [] { return static_cast<unsigned long long>(APL.LimitID); };
    d.preview_by = previewkit::PreviewBy::Setting;
    d.pdf = previewkit::PdfStyle::Asking;
    d.pdf_name = "As-Of Aging Report.pdf";
    d.notice = previewkit::Notice::Counted;
    d.counted = &APLIMITS;
    d.own_export = true;
    d.footer = previewkit::Footer::Own;
    d.bars = true;
    d.shaded_bands = {"VENDORHEADER", "INVOICE", "INVOICEAGING", "VENDORTOTALS", "VENDORTOTALSAGING",
                      "PAGEBREAK", "VENDORSUMMARY", "VENDORSUMMARYAGING"};
    d.landscape = true;
    // These callbacks capture this object, so it has to outlive the RunReport call. Start must
    // come before Produce, since the title, the print pass and the export headings depend on the
    // format and aging flag it stores.
    d.layout = [this](ReportRun& run) { Layout(run); };
    d.start = [this](ReportRun& run) { Start(run); };
    d.record = [this](ReportRun& run) { Produce(run); };
    if (listing_) d.list_view = [] { OpenLinked("ListAPAgingHistory", "The posted invoice analysis view"); };
    klvap::RunReport(d);
    m.ListOnly = 0;
  }

 private:
  reports::ManagedJobs managed_;
  bool listing_ = false;
  bool aging_ = false;
  std::string format_;   // "St", "Su", "To"
  Long periodEnd_ = 0;
  // The row and the vendor being printed. The band getters dereference them without a null test,
  // so an invoice band may be printed only while `q_` is set, and a summary band only after
  // EndVendor has set `v_`.
  const AsOfRow* q_ = nullptr;
  const AsOfVendor* v_ = nullptr;
  std::string vendorName_, phone_;  // the current vendor's, as the Standard layout shows them
  std::string invoiceType_;
  Amount grossOpen_;
  // The current invoice's open amount in its one bucket, or all zero without aging. Controls hold
  // a pointer to this array, so it is overwritten in place for each row.
  Buckets open_{};
  Figures vendor_, trade_, sub_, total_;

  // ---- layout --------------------------------------------------------------------------

  static klv::report::Control Number(const std::string& equate, Long x, Long width, std::function<Amount()> value,
                                     const char* picture = "@n-19.2", Long y = 0) {
    // The control keeps the getter rather than an amount, because at layout time there is no row
    // yet. The value is fetched and put through the picture when the control is drawn.
    return string_control(equate, x, y, width, 156, picture, [value](const std::string& p) {
             return klv::rt::format(Value(value()), p);
           }).right();
  }
  static klv::report::Control Text(const std::string& equate, Long x, Long width, const char* picture,
                                   std::function<std::string()> value) {
    // The getter's string is returned as it stands and the picture is not applied here, so any
    // formatting has to be done by whoever fills the member.
    return string_control(equate, x, 0, width, 156, picture, [value](const std::string&) { return value(); });
  }
  static klv::report::Control Whole(const std::string& equate, Long x, Long width, const char* picture,
                                    std::function<std::int64_t()> value) {
    return string_control(equate, x, 0, width, 156, picture, [value](const std::string& p) {
      return klv::rt::format(Value(value()), p);
    });
  }

  // The five buckets from x on, each `width` wide.
  static void AddBuckets(klv::report::Band& b, const std::string& prefix, Long x, Long width, const Buckets* buckets,
                         const char* picture, Long y = 0) {
    // Each column is 20 narrower than its step, which leaves a gap between amounts. From 4450 in
    // steps of 610 the columns start at 4450, 5060, 5670, 6280 and 6890, each 590 wide, the same
    // places as the aging headings. Move the headings together with these.
    for (std::size_t i = 0; i < 5; ++i)
      b.add(Number(prefix + std::to_string(i), x + static_cast<Long>(i) * width, width - 20,
                   [buckets, i] { return (*buckets)[i]; }, picture, y));
  }

  void Layout(ReportRun& run) {
    // The standard layout has to come first, since it supplies the header band and the shading
    // control that the code below adjusts.
    previewkit::standard_layout(run, {}, 12);
    auto& h = run.report.header();
    // All four heading sets are placed over one another in the same header; Start leaves only one
    // visible. Positions and widths repeat those of the amount columns in the detail bands, so a
    // column has to be changed in both places.
    const struct {
      const char* equate;
      Long x, y, width;
      const char* text;
      bool right;
    } headings[] = {
        // Standard, no aging
        {"?HInvNo1", 0, kAsOfHeadTop, 600, "Invoice", false},      {"?HInvNo2", 0, kAsOfHeadLow, 600, "Number", false},
        {"?HRef", 1150, kAsOfHeadLow, 400, "Ref#", false},         {"?HJob", 1600, kAsOfHeadLow, 600, "Job ID", false},
        {"?HPeriod", 2250, kAsOfHeadLow, 400, "Period", false},    {"?HInvDate1", 2700, kAsOfHeadTop, 550, "Invoice", false},
        {"?HInvDate2", 2700, kAsOfHeadLow, 550, "Date", false},    {"?HDue1", 3300, kAsOfHeadTop, 550, "Payment", false},
        {"?HDue2", 3300, kAsOfHeadLow, 550, "Due", false},         {"?HType", 3900, kAsOfHeadLow, 600, "Type", false},
        {"?HGross", 4550, kAsOfHeadLow, 930, "Gross", true},       {"?HRetention", 5530, kAsOfHeadLow, 930, "Retention", true},
        {"?HNetDue", 6510, kAsOfHeadLow, 980, "Net Due", true},
        // Standard, aging
        {"?HAInvNo1", 0, kAsOfHeadTop, 600, "Invoice", false},     {"?HAInvNo2", 0, kAsOfHeadLow, 600, "Number", false},
        {"?HARef", 850, kAsOfHeadLow, 400, "Ref#", false},         {"?HAJob1", 1270, kAsOfHeadTop, 550, "Default", false},
        {"?HAJob2", 1270, kAsOfHeadLow, 550, "Job", false},        {"?HAPeriod", 1840, kAsOfHeadLow, 320, "Period", false},
        {"?HAInvDate1", 2170, kAsOfHeadTop, 500, "Invoice", false}, {"?HAInvDate2", 2170, kAsOfHeadLow, 500, "Date", false},
        {"?HADue1", 2680, kAsOfHeadTop, 500, "Payment", false},    {"?HADue2", 2680, kAsOfHeadLow, 500, "Due", false},
        {"?HAGross", 3190, kAsOfHeadLow, 640, "Gross", true},      {"?HARetention", 3850, kAsOfHeadLow, 580, "Retention", true},
        {"?HACurrent", 4450, kAsOfHeadLow, 590, "Current", true},  {"?HA30", 5060, kAsOfHeadLow, 590, "1-30", true},
        {"?HA60", 5670, kAsOfHeadLow, 590, "31-60", true},         {"?HA90", 6280, kAsOfHeadLow, 590, "61-90", true},
        {"?HA91", 6890, kAsOfHeadLow, 590, "91 +", true},
        // Vendor Summary and Totals Only, no aging
        {"?HVName", 0, kAsOfHeadLow, 1500, "Vendor Name", false},  {"?HVNumber", 2600, kAsOfHeadLow, 450, "Number", false},
        {"?HVPhone", 3100, kAsOfHeadLow, 900, "Phone", false},     {"?HVGross", 4550, kAsOfHeadLow, 930, "Gross", true},
        {"?HVRetention", 5530, kAsOfHeadLow, 930, "Retention", true}, {"?HVNetDue", 6510, kAsOfHeadLow, 980, "Net Due", true},
        // Vendor Summary and Totals Only, aging
        {"?HVAName", 0, kAsOfHeadLow, 1500, "Vendor Name", false}, {"?HVANumber", 1900, kAsOfHeadLow, 400, "Number", false},
        {"?HVAPhone", 2300, kAsOfHeadLow, 850, "Phone", false},    {"?HVAGross", 3190, kAsOfHeadLow, 640, "Gross", true},
        {"?HVARetention", 3850, kAsOfHeadLow, 580, "Retention", true}, {"?HVACurrent", 4450, kAsOfHeadLow, 590, "Current", true},
        {"?HVA30", 5060, kAsOfHeadLow, 590, "1-30", true},         {"?HVA60", 5670, kAsOfHeadLow, 590, "31-60", true},
        {"?HVA90", 6280, kAsOfHeadLow, 590, "61-90", true},        {"?HVA91", 6890, kAsOfHeadLow, 590, "91 +", true},
    };
    // The two heading rows stand a line of a 10-point report font apart, and the shading
    // reaches over both.
    for (const auto& t : headings) {
      auto c = text_control(t.equate, t.x, t.y, t.width, kAsOfHeadLow - kAsOfHeadTop, t.text);
      h.add(t.right ? c.right() : c);
    }
    // The shading starts 10 above the upper heading row, at 680, and its height of 320 keeps its
    // lower edge at 1000.
    auto& shading = run.report.control("?HEADERSHADING");
    shading.y = kAsOfHeadTop - 10;
    shading.height = 1000 - shading.y;

    auto& vh = run.report.add_band("VENDORHEADER", 240);
    vh.add(Text("?PQVendorName", 0, 2400, "@s50", [this] { return vendorName_; }));
    vh.add(text_control("?VendorNoPrompt", 2500, 0, 500, 156, "Vendor #:"));
    vh.add(Whole("?PQVendorID", 3000, 500, "@n_6", [this] { return static_cast<std::int64_t>(q_->PQVENDORID); }));
    vh.add(Text("?PQPhone", 3600, 1000, "@s14", [this] { return phone_; }));
    vh.add(line_control("?VendorRule", 0, 190, 7490, 0));

    // Builds the six leading columns that both invoice bands share. Each width is the distance to
    // the next column less a gap of 30, so the invoice number gets 1120 in the plain band and 820
    // in the aged one. The suffix `s` keeps the control names distinct between the two bands. The
    // array `x` is read only while the band is being built.
    const auto invoiceStart = [this](klv::report::Band& b, const std::string& s, const Long x[6]) {
      b.add(Text("?PQInvoiceNo" + s, x[0], x[1] - x[0] - 30, "@s30", [this] { return q_->PQINVOICENO; }));
      b.add(Whole("?PQInvoiceID" + s, x[1], x[2] - x[1] - 30, "@n_6",
                  [this] { return static_cast<std::int64_t>(q_->PQINVOICEID); }));
      // The job ("Multiple") shrinks to its column in a wider report font rather than be cut.
      b.add(Text("?PQJobID" + s, x[2], x[3] - x[2] - 30, "@s10", [this] { return q_->PQJOBID; }).kept_whole());
      b.add(Whole("?PQFPPosted" + s, x[3], x[4] - x[3] - 30, "@n_6",
                  [this] { return static_cast<std::int64_t>(q_->PQFPPOSTED); }));
      b.add(Whole("?PQInvoiceDate" + s, x[4], x[5] - x[4] - 30, "@d01", [this] { return q_->PQINVOICEDATE; }));
      b.add(Whole("?PQDueDate" + s, x[5], 500, "@d01", [this] { return q_->PQDUEDATE; }));
    };
    auto& inv = run.report.add_band("INVOICE", 156);
    const Long plain[6] = {0, 1150, 1600, 2250, 2700, 3300};
    invoiceStart(inv, "", plain);
    // The type ("Subcontract") shrinks to its column in a wider report font rather than be cut.
    inv.add(Text("?InvoiceType", 3900, 640, "@s12", [this] { return invoiceType_; }).kept_whole());
    inv.add(Number("?GrossOpen", 4550, 930, [this] { return grossOpen_; }));
    inv.add(Number("?PQRetentionOpen", 5530, 930, [this] { return q_->PQRETENTIONOPEN; }));
    inv.add(Number("?PQAmountOpen", 6510, 980, [this] { return q_->PQAMOUNTOPEN; }));

    auto& inva = run.report.add_band("INVOICEAGING", 156);
    const Long aged[6] = {0, 850, 1270, 1840, 2170, 2680};
    invoiceStart(inva, "A", aged);
    inva.add(Number("?GrossOpenA", 3190, 640, [this] { return grossOpen_; }));
    inva.add(Number("?PQRetentionOpenA", 3850, 580, [this] { return q_->PQRETENTIONOPEN; }));
    // The trailing `b` in the picture blanks a zero, so an invoice line shows just the bucket it
    // falls in. The totals bands use the picture without it and print zeros.
    AddBuckets(inva, "?Open", 4450, 610, &open_, "@n-19.2b");

    auto& vt = run.report.add_band("VENDORTOTALS", 260);
    vt.add(line_control("?VendorTotalsRule", 4550, 10, 2940, 0));
    vt.add(text_control("?VendorTotalsPrompt", 3700, 40, 800, 156, "Vendor Totals:"));
    vt.add(Number("?VendorGross", 4550, 930, [this] { return vendor_.gross; }, "@n-19.2", 40));
    vt.add(Number("?VendorRetention", 5530, 930, [this] { return vendor_.retention; }, "@n-19.2", 40));
    vt.add(Number("?VendorNetDue", 6510, 980, [this] { return vendor_.due; }, "@n-19.2", 40));
    vt.add(line_control("?VendorTotalsRule2", 0, 230, 7490, 0));

    auto& vta = run.report.add_band("VENDORTOTALSAGING", 260);
    vta.add(line_control("?VendorTotalsRuleA", 3190, 10, 4300, 0));
    vta.add(text_control("?VendorTotalsPromptA", 2300, 40, 800, 156, "Vendor Totals:"));
    vta.add(Number("?VendorGrossA", 3190, 640, [this] { return vendor_.gross; }, "@n-19.2", 40));
    vta.add(Number("?VendorRetentionA", 3850, 580, [this] { return vendor_.retention; }, "@n-19.2", 40));
    AddBuckets(vta, "?VendorOpen", 4450, 610, &vendor_.buckets, "@n-19.2", 40);
    vta.add(line_control("?VendorTotalsRule2A", 0, 230, 7490, 0));

    // A band with no height whose only effect is to end the page. EndVendor prints it after a
    // vendor's totals when the format asks for it.
    run.report.add_band("PAGEBREAK", 0).break_after = true;

    // One line per vendor: the name, number and phone come from `v_`, the amounts from the
    // vendor's running totals. EndVendor has to print it before it clears those totals.
    auto& vs = run.report.add_band("VENDORSUMMARY", 156);
    vs.add(Text("?VQName", 0, 2550, "@s50", [this] { return v_->name; }));
    vs.add(Whole("?VQID", 2600, 450, "@n_6", [this] { return static_cast<std::int64_t>(v_->id); }));
    vs.add(Text("?VQPhone", 3100, 900, "@s14", [this] { return v_->phone; }));
    vs.add(Number("?SummaryGross", 4550, 930, [this] { return vendor_.gross; }));
    vs.add(Number("?SummaryRetention", 5530, 930, [this] { return vendor_.retention; }));
    vs.add(Number("?SummaryNetDue", 6510, 980, [this] { return vendor_.due; }));

    auto& vsa = run.report.add_band("VENDORSUMMARYAGING", 156);
    vsa.add(Text("?VQNameA", 0, 1880, "@s50", [this] { return v_->name; }));
    vsa.add(Whole("?VQIDA", 1900, 380, "@n_6", [this] { return static_cast<std::int64_t>(v_->id); }));
    vsa.add(Text("?VQPhoneA", 2300, 850, "@s14", [this] { return v_->phone; }));
    vsa.add(Number("?SummaryGrossA", 3190, 640, [this] { return vendor_.gross; }));
    vsa.add(Number("?SummaryRetentionA", 3850, 580, [this] { return vendor_.retention; }));
    AddBuckets(vsa, "?SummaryOpen", 4450, 610, &vendor_.buckets, "@n-19.2b");

    // These point at the members themselves, so the amounts are read when the band is printed,
    // after the last row has been added.
    const struct {
      const char* label;
      const Figures* figures;
    } rows[] = {{"Trade:", &trade_}, {"Subcontract:", &sub_}, {"Report Totals :", &total_}};
    auto& rt = run.report.add_band("REPORTTOTALS", 900);
    rt.add(text_control("?RTGrossHead", 4550, 100, 930, 156, "Gross Due").right());
    rt.add(text_control("?RTRetentionHead", 5530, 100, 930, 156, "Retention").right());
    rt.add(text_control("?RTNetDueHead", 6510, 100, 980, 156, "Net Due").right());
    auto& rta = run.report.add_band("REPORTTOTALSAGING", 900);
    const char* bucketHeads[] = {"Current", "1-30", "31-60", "61-90", "91 +"};
    rta.add(text_control("?RTAGrossHead", 3190, 100, 640, 156, "Gross Due").right());
    rta.add(text_control("?RTARetentionHead", 3850, 100, 580, 156, "Retention").right());
    for (std::size_t i = 0; i < 5; ++i)
      rta.add(text_control("?RTABucketHead" + std::to_string(i), 4450 + static_cast<Long>(i) * 610, 100, 590, 156,
                           bucketHeads[i])
                  .right());
    Long y = 300;
    int n = 0;
    // Fills both report totals bands in one pass, with lines at 300, 480 and 660 inside the band
    // height of 900. The getters copy the pointer `f` and not the loop variable, which is gone by
    // the time the band is printed.
    for (const auto& r : rows) {
      const Figures* f = r.figures;
      const std::string s = std::to_string(n++);
      rt.add(text_control("?RTLabel" + s, 3500, y, 1000, 156, r.label));
      rt.add(Number("?RTGross" + s, 4550, 930, [f] { return f->gross; }, "@n-19.2", y));
      rt.add(Number("?RTRetention" + s, 5530, 930, [f] { return f->retention; }, "@n-19.2", y));
      rt.add(Number("?RTNetDue" + s, 6510, 980, [f] { return f->due; }, "@n-19.2", y));
      rta.add(text_control("?RTALabel" + s, 2200, y, 950, 156, r.label));
      rta.add(Number("?RTAGross" + s, 3190, 640, [f] { return f->gross; }, "@n-19.2", y));
      rta.add(Number("?RTARetention" + s, 3850, 580, [f] { return f->retention; }, "@n-19.2", y));
      AddBuckets(rta, "?RTABucket" + s + "_", 4450, 610, &f->buckets, "@n-19.2", y);
      y += 180;
    }
  }

  // The format is in the buffer: the headings of its layout.
  void Start(ReportRun& run) {
    // This one setting switches the whole report to aging: it decides the headings, the bands, the
    // export columns and which list is filled.
    aging_ = APL.RetentionInAging == 1;
    format_ = APL.ReportFormat.str();
    // Formats other than Standard share the vendor headings, so Vendor Summary and Totals Only
    // look alike at the top of the page.
    const bool standard = format_ == "St";
    const auto show = [&](const auto& group, bool on) {
      for (const char* c : group) {
        if (on) run.report.unhide(c);
        else run.report.hide(c);
      }
    };
    show(StandardHeadings, standard && !aging_);
    show(StandardAgingHeadings, standard && aging_);
    show(VendorHeadings, !standard && !aging_);
    show(VendorAgingHeadings, !standard && aging_);
  }

  // The cut-off period's title (and its end date for the aging).
  std::string Title() {
    // Restores the fiscal period record buffer on return, so the lookup below does not disturb
    // whoever was using it.
    klv::abc::BufferGuard keep(GLF);
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(APL.RefFrom.dec().to_int64());
    // If the period is not on file the buffer is cleared, so the label and the end date come from
    // an empty record and not from a half-filled key.
    if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown) != 0) GLFISCAL.clear();
    // Set here as a side effect, before the format is looked at, so the aging has its date even
    // when the title comes back empty. PrintPass depends on Title having run.
    periodEnd_ = GLF.EndDate;
    std::string label = GLF.Label.str();
    // Pads or cuts the label to exactly five characters, which gives the title a predictable
    // length: with Vendor Summary and a two-digit period it is exactly 60, and a third digit would
    // cost its last letter to the cut below.
    label.resize(5, ' ');
    std::string layout;
    if (format_ == "St") layout = " - Standard";
    else if (format_ == "Su") layout = " - Vendor Summary";
    else if (format_ == "To") layout = " - Totals Only";
    else return "";
    return ("Payables Open As Of Fiscal Period " + std::to_string(APL.RefFrom.dec().to_int64()) + ", " + label + layout)
        .substr(0, 60);
  }

  // Needs the title already set, since it writes it as the second row. The column names must keep
  // the same order and number of tabs as the rows written by PrintPass and EndVendor.
  void ExportHeadings(ReportRun& run) {
    run.export_row(clip(COMPANYNAME.str()));
    run.export_row(run.title);
    run.export_row("");
    run.export_row("");
    if (format_ == "St") {
      run.export_row("Invoice\t\tDefault\t\tInvoice\tPayment");
      run.export_row(aging_ ? "Number\tRef#\tJob\tPeriod\tDate\tDue\tGross\tRetention\tCurrent\t1 to 30\t31 to 60\t61 to "
                              "90\tOver 90"
                            : "Number\tRef#\tJob\tPeriod\tDate\tDue\tType\tGross\tRetention\tNet Due");
    } else {
      run.export_row(aging_ ? "VendorName\tNumber\tPhone\tGross\tRetention\tCurrent\t1 to 30\t31 to 60\t61 to 90\tOver 90"
                            : "VendorName\tNumber\tPhone\tGross\tRetention\tNet Due");
    }
  }

  static std::string BucketCells(const Buckets& b) {
    std::string s;
    // Each cell brings its own leading tab, so callers append the result directly after the
    // retention without adding a separator.
    for (const auto& a : b) s += "\t" + ExportAmount(a);
    return s;
  }

  void Produce(ReportRun& run) {
    AgingModule& m = Aging();
    m.ResetProduction();
    RXQUEUE.free();
    // The view's lists are emptied only in list mode; an ordinary printed run leaves the rows of
    // an earlier list alone.
    if (listing_) {
      m.HDQ.clear();
      m.ADQ.clear();
    }
    run.title = Title();
    // The preview, the print job and the PDF take the report's own title.
    run.report.title = run.title.empty() ? "Payables Open As Of" : run.title;
    ExportHeadings(run);
    const bool vendorTests = m.AgingHasVendorTests != 0, jobTests = m.AgingHasJobTests != 0;
    const auto lines = BuildAsOfLimitLines(vendorTests, jobTests);
    RPTLIMITQ.free();
    for (const auto& l : lines) {
      RPTLIMITQ.buf = {};
      RPTLIMITQ.buf.RPTLINE = l;
      RPTLIMITQ.add();
    }
    // Every slot is written, with blanks past the last line or past the twelfth, so no limit text
    // from before remains on the page.
    for (std::size_t i = 0; i < run.limits.size(); ++i) run.limits[i] = i < 12 && i < lines.size() ? lines[i].substr(0, 100) : "";

    AsOfSelection s = RollBackInvoicesAsOf(vendorTests, jobTests, managed_);
    // A failed roll-back ends the run before the print pass: the headings are already in the
    // export, but no rows, totals or parameters follow.
    if (!s.error.empty()) {
      klv::ui::message(s.error, "", klv::ui::MessageIcon::None);
      return;
    }
    PrintPass(run, m, s);
    run.export_row("");
    run.export_row("Report Parameters:");
    // Considers the first nine limit lines and leaves out the blank ones, so the export has no
    // gaps among its parameters.
    for (std::size_t i = 0; i < lines.size() && i < 9; ++i)
      if (!clip(lines[i]).empty()) run.export_row(clip(lines[i]));
  }

  // Walks the rows once, finding vendor breaks by comparing each row with its neighbours. The rows
  // must therefore arrive grouped by vendor; a vendor split into two runs would get two headers
  // and two totals. With no rows at all the report totals still print, as zeros.
  void PrintPass(ReportRun& run, AgingModule& m, AsOfSelection& s) {
    const bool standard = format_ == "St";
    vendor_ = trade_ = sub_ = total_ = Figures();
    vendors_.clear();
    // The map holds pointers into the selection, so its vendor list must not be changed while the
    // pass is running.
    for (const auto& v : s.vendors) vendors_[v.id] = &v;
    ULong recordId = 0;
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
      AsOfRow& r = s.rows[i];
      q_ = &r;
      if (standard) {
        // Written into the row itself through the reference, so the printed band, the export row
        // and the list row all show the same text.
        if (const auto j = s.jobs.find(r.PQINVOICEID); j != s.jobs.end() && j->second == "Multiple") r.PQJOBID = "Multiple";
      }
      // Cleared for each row, otherwise the bucket of the previous invoice would be counted again.
      // Retention is left out of the buckets.
      open_ = Buckets();
      if (aging_) open_[BucketOf(r.PQDUEDATE, periodEnd_)] = r.PQAMOUNTOPEN;
      // Each invoice is added three times: to its vendor, to Trade or Subcontract, and to the
      // report. Type T goes to Trade and any other type to Subcontract, so those two lines always
      // add up to the report totals.
      vendor_.add(r.PQAMOUNTOPEN, r.PQRETENTIONOPEN, open_);
      (r.PQTYPE == "T" ? trade_ : sub_).add(r.PQAMOUNTOPEN, r.PQRETENTIONOPEN, open_);
      total_.add(r.PQAMOUNTOPEN, r.PQRETENTIONOPEN, open_);
      // The first row is tested before the previous one is looked at, which keeps the index from
      // going below zero. The name and phone set here stay in force for all of this vendor's rows.
      if (standard && (i == 0 || s.rows[i - 1].PQVENDORID != r.PQVENDORID)) {
        const AsOfVendor& v = s.vendors[r.vendor];
        vendorName_ = v.name.substr(0, 50);
        phone_ = v.phone;
        run.print("VENDORHEADER");
        run.export_row(vendorName_ + "\t\t\tVendor # " + std::to_string(r.PQVENDORID) + "\t\t" + phone_);
        run.export_row(std::string(80, '-'));
      }
      // The type text and the gross have to be ready before the band is printed, because its
      // controls read these members.
      invoiceType_ = TypeText(r.PQTYPE);
      grossOpen_ = r.PQAMOUNTOPEN + r.PQRETENTIONOPEN;
      if (standard) {
        run.print(aging_ ? "INVOICEAGING" : "INVOICE");
        std::string row = r.PQINVOICENO + "\t" + std::to_string(r.PQINVOICEID) + "\t" + r.PQJOBID + "\t" +
                          std::to_string(r.PQFPPOSTED) + "\t" + ExportDate(r.PQINVOICEDATE) + "\t" +
                          ExportDate(r.PQDUEDATE) + "\t";
        if (aging_) row += ExportAmount(grossOpen_) + "\t" + ExportAmount(r.PQRETENTIONOPEN) + BucketCells(open_);
        else
          row += invoiceType_ + "\t" + ExportAmount(grossOpen_) + "\t" + ExportAmount(r.PQRETENTIONOPEN) + "\t" +
                 ExportAmount(r.PQAMOUNTOPEN);
        run.export_row(row);
        // List rows are made in the Standard format only, numbered from 1 in print order.
        if (listing_) ListRow(m, r, ++recordId);
      }
      // The last row is tested first, so the next row is read only when there is one.
      if (i + 1 == s.rows.size() || s.rows[i + 1].PQVENDORID != r.PQVENDORID) EndVendor(run, r);
    }
    // No row is current from here on; the report totals bands read only the accumulated figures.
    q_ = nullptr;
    run.print(aging_ ? "REPORTTOTALSAGING" : "REPORTTOTALS");
    run.export_row("");
    if (aging_) {
      run.export_row("\t\t\t\t\t\tGross Due\tRetention\tCurrent\t1 to 30\t31 to 60\t61 to 90\tOver 90");
      for (const auto& [label, f] : {std::pair{"Trade:", &trade_}, {"Subcontract:", &sub_}, {"Report Totals:", &total_}})
        run.export_row(std::string("\t\t\t\t\t") + label + "\t" + ExportAmount(f->gross) + "\t" +
                       ExportAmount(f->retention) + BucketCells(f->buckets));
    } else {
      run.export_row("\t\t\t\t\t\t\tGross Due\tRetention\tNet Due");
      for (const auto& [label, f] : {std::pair{"Trade:", &trade_}, {"Subcontract:", &sub_}, {"Report Totals:", &total_}})
        run.export_row(std::string("\t\t\t\t\t\t") + label + "\t" + ExportAmount(f->gross) + "\t" +
                       ExportAmount(f->retention) + "\t" + ExportAmount(f->due));
    }
  }

  // Closes a vendor after its last row. Standard prints a totals band, Vendor Summary prints its
  // single line, and Totals Only prints nothing here, yet all three end by clearing the vendor
  // figures.
  void EndVendor(ReportRun& run, const AsOfRow& r) {
    if (format_ == "St") {
      run.print(aging_ ? "VENDORTOTALSAGING" : "VENDORTOTALS");
      // The leading tabs put the amounts under their columns: five tabs and the label bring gross
      // to the seventh cell when aged, and six tabs to the eighth without aging, where the type
      // takes a cell of its own.
      if (aging_)
        run.export_row("\t\t\t\t\tVendor Totals:\t" + ExportAmount(vendor_.gross) + "\t" +
                       ExportAmount(vendor_.retention) + BucketCells(vendor_.buckets));
      else
        run.export_row("\t\t\t\t\t\tVendor Totals:\t" + ExportAmount(vendor_.gross) + "\t" +
                       ExportAmount(vendor_.retention) + "\t" + ExportAmount(vendor_.due));
      run.export_row("");
      if (APL.Overpayments == 1) run.print("PAGEBREAK");
    } else if (format_ == "Su") {
      // Stands in for a vendor that is not in the selection's list, so `v_` never is null when the
      // summary band reads it. It is static because `v_` keeps pointing at it after this call
      // returns.
      static const AsOfVendor missing;
      const auto v = vendors_.find(r.PQVENDORID);
      v_ = v != vendors_.end() ? v->second : &missing;
      run.print(aging_ ? "VENDORSUMMARYAGING" : "VENDORSUMMARY");
      std::string row = v_->name + "\t" + std::to_string(v_->id) + "\t" + v_->phone + "\t" +
                        ExportAmount(vendor_.gross) + "\t" + ExportAmount(vendor_.retention);
      row += aging_ ? BucketCells(vendor_.buckets) : "\t" + ExportAmount(vendor_.due);
      run.export_row(row);
    }
    // Must come last and for every format, or the next vendor would start with this one's amounts.
    vendor_ = Figures();
  }

  // The invoice of row `r` as the list's row `recordId` (the period label clipped).
  void Listed(ListedInvoice& l, const AsOfRow& r, ULong recordId) const {
    l.VENDORID = r.PQVENDORID;
    l.VENDORNAME = vendorName_;
    l.INVOICENO = r.PQINVOICENO;
    l.JOB = r.PQJOBID;
    l.DATE = r.PQINVOICEDATE;
    l.FPLABEL = clip(r.PQFPPOSTEDLABEL);
    l.REF = r.PQINVOICEID;
    l.FISCALPERIOD = r.PQFPPOSTED;
    l.RECORDID = recordId;
  }

  void ListRow(AgingModule& m, const AsOfRow& r, ULong recordId) {
    // Each run fills just one of the two lists, according to the aging setting.
    if (!aging_) {
      HistoryRow h;
      Listed(h, r, recordId);
      h.DUEDATE = r.PQDUEDATE;
      h.AMOUNT = r.PQAMOUNTOPEN;
      h.RETAINAGE = r.PQRETENTIONOPEN;
      h.DUEDISPLAY = klv::rt::format(Value(r.PQDUEDATE), "@d01b");
      // Keeps five characters of the type: "Subcontract" becomes "Subco", "Retention" becomes
      // "Reten", and "Trade" fits whole.
      h.TYPE = invoiceType_.substr(0, 5);
      m.HDQ.push_back(std::move(h));
    } else {
      AgedRow a;
      Listed(a, r, recordId);
      a.DUEDATE = r.PQDUEDATE;
      a.RETAINAGE = r.PQRETENTIONOPEN;
      // Reads the buckets PrintPass has just set for this same invoice, so it has to be called
      // before the loop moves on.
      a.CURRENT = open_[0];
      a.AGING1_30 = open_[1];
      a.AGING31_60 = open_[2];
      a.AGING61_90 = open_[3];
      a.AGINGOVER90 = open_[4];
      m.ADQ.push_back(std::move(a));
    }
  }

  std::map<ULong, const AsOfVendor*> vendors_;  // VQ by id
};

}  // namespace

// A new object for each call, so totals, names and the format never carry over from one run to the
// next.
void PrintAPOpenAsOf() {
  OpenAsOf report;
  report.Run();
}

}  // namespace klvap
