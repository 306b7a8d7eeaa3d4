// The aged open payables printout: its layout, its print loop (vendor blocks, the open
// amount of each invoice in its age column, the vendor, job and grand totals, the counts),
// its export rows and its list rows, on the aging printouts' shared body.
#include "klvap/aging/printouts/PrintAPAged.hpp"

#include <algorithm>
#include <set>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/frame/AgingReport.hpp"
#include "klvap/aging/printouts/AgingAnalysisBlock.hpp"
#include "klvap/aging/printouts/PrintoutNames.hpp"
#include "klvap/aging/printouts/VendorInsurance.hpp"
#include "klvap/aging/selection/AgingAmounts.hpp"
#include "klvap/aging/selection/GatherAgingQueue.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace {

using namespace klvap::aging::printout_names;

// Sums of a vendor block, a job or the report, as the aged printout prints them.
struct AgedTotals {
  Amount gross, discount, retainage, net, open[5];
  void Add(const AgedTotals& o) {
    gross += o.gross;
    discount += o.discount;
    retainage += o.retainage;
    net += o.net;
    for (int i = 0; i < 5; ++i) open[i] += o.open[i];
  }
};

const char* const kBands[5] = {"CURRENTINV", "THIRTYINV", "SIXTYINV", "NINTYINV", "OVERINV"};
// The right sides of the five age columns. Each amount's box begins a blank after the
// column before it ends (the current one after the due date), so that in a wider report
// font a long amount shrinks within its own column rather than print into its neighbour's.
const Long kColumnEnds[5] = {4573, 5344, 6135, 6896, 7667};
const Long kDueDateEnd = 4012;
// The totals' two columns of figures: gross and net after their prompts' boxes (906 to
// 1406), discount and retainage after theirs (from 2417).
const Long kTotalsLeft = 1446, kTotalsLeftEnd = 2088, kTotalsRight = 3027, kTotalsRightEnd = 3588;
// The heading rows of the page header.
const Long kAgedHeadTop = 690, kAgedHeadLow = 845;

std::string Money(const Amount& a, const char* picture = "@n-19.2") { return Pic(Value(a), picture); }

// The age column of a due date: current for a due date today or later or none.
int Column(Long due, Long today) {
  if (due == 0 || due >= today) return 0;
  if (due >= today - 30) return 1;
  if (due >= today - 60) return 2;
  if (due >= today - 90) return 3;
  return 4;
}

class Aged {
 public:
  void Run() {
    AgingHooks h;
    h.own_export = true;
    // The readability bars shade these bands, lines 1-3 of every six.
    h.shaded_bands = {"VENDORHEADING", "CURRENTINV", "THIRTYINV", "SIXTYINV", "NINTYINV", "OVERINV",
                      "VENDORTOTALSNOPAID", "VENDORTOTALSNOPAID2", "INVOICEANDJOBCOUNT", "SPACE", "TSFPTOTAL"};
    h.layout = [this](ReportRun& run) { Layout(run); };
    h.start = [this](ReportRun& run) {
      if (GENERIC != 0)
        for (const char* c : {"?HeadDefault", "?HeadJob", "?HeadRetainage", "?JobsPrompt1", "?JobsCount1",
                              "?JobsPrompt2", "?JobsCount2"})
          run.report.hide(c);
    };
    h.print_blocks = [this](ReportRun& run, AgingQueueReader& reader) { Print(run, reader); };
    RunAgingReport(AgingPrintout::Aged, h);
  }

 private:
  const PQRecord* q_ = nullptr;
  Amount amount_, discount_, retention_;
  AgedTotals vendor_, job_, report_;
  Amount tsfp_;
  std::string jobTitle_;
  Long today_ = 0;
  bool printed_ = false;
  bool exporting_ = false;
  Long invoices_ = 0;  // the report's invoices printed

  // ---- layout --------------------------------------------------------------------------

  static klv::report::Control Number(const std::string& equate, Long x, Long width, std::function<Amount()> value,
                                     Long y = 0) {
    return string_control(equate, x, y, width, 156, "@n-19.2", [value](const std::string& p) {
             return klv::rt::format(Value(value()), p);
           }).right();
  }

  // An amount right-aligned in the column from `x` to `end`.
  static klv::report::Control Span(const std::string& equate, Long x, Long end, std::function<Amount()> value,
                                   Long y = 0) {
    return Number(equate, x, end - x, std::move(value), y);
  }
  static Long ColumnStart(int c) { return (c == 0 ? kDueDateEnd : kColumnEnds[c - 1]) + 40; }

  void Layout(ReportRun& run) {
    run.title = "Aged Open Payables Report";
    previewkit::standard_layout(run, {}, 12);
    auto& h = run.report.header();
    h.add(string_control("?JOBTITLESTRING", 4271, 396, 3200, 180, "@s100", [this](const std::string&) { return jobTitle_; }));
    const struct {
      const char* equate;
      Long x, y;
      const char* text;
    } headings[] = {
        {"?HeadInvoice", 0, kAgedHeadTop, "Invoice"},     {"?HeadNumber", 0, kAgedHeadLow, "Number"},
        {"?HeadDefault", 573, kAgedHeadTop, "Default"},    {"?HeadJob", 635, kAgedHeadLow, "Job"},
        {"?HeadInvDate1", 1240, kAgedHeadTop, "Invoice"},  {"?HeadInvDate2", 1302, kAgedHeadLow, "Date"},
        {"?HeadPeriod", 1604, kAgedHeadLow, "Period"},     {"?HeadRetainage", 1969, kAgedHeadLow, "Retainage"},
        {"?HeadNot", 2698, kAgedHeadTop, "Not"},           {"?HeadApproved", 2562, kAgedHeadLow, "Approved"},
        {"?HeadDiscount", 3135, kAgedHeadLow, "Discount"}, {"?HeadDue", 3760, kAgedHeadLow, "Due"},
        {"?HeadCurrent", 4250, kAgedHeadLow, "Current"},   {"?Head30", 4812, kAgedHeadTop, "1-30 days"},
        {"?Head30b", 4844, kAgedHeadLow, "Past Due"},      {"?Head60", 5469, kAgedHeadTop, "31-60 days"},
        {"?Head60b", 5521, kAgedHeadLow, "Past Due"},      {"?Head90", 6302, kAgedHeadTop, "61-90 days"},
        {"?Head90b", 6354, kAgedHeadLow, "Past Due"},      {"?Head91", 7115, kAgedHeadTop, "Over 90 days"},
        {"?Head91b", 7229, kAgedHeadLow, "Past Due"},
    };
    // Each heading's box reaches to the next heading of its row (a little short of it), the
    // last to the header's right edge: a heading never runs into its neighbour. The two rows
    // stand a line of a 10-point report font apart, and the shading reaches over both.
    for (const auto& t : headings) {
      Long end = 7750 + 40;
      for (const auto& o : headings)
        if (o.y == t.y && o.x > t.x) end = std::min(end, o.x);
      h.add(text_control(t.equate, t.x, t.y, end - 40 - t.x, kAgedHeadLow - kAgedHeadTop, t.text));
    }
    auto& shading = run.report.control("?HEADERSHADING");
    shading.y = kAgedHeadTop - 10;
    shading.height = 1000 - shading.y;

    AddVendorHeading(run, q_).add(line_control("?VendorLine", 0, 156, 3802, 0));
    AddInsuranceBands(run);

    for (int c = 0; c < 5; ++c) {
      auto& b = run.report.add_band(kBands[c], 156);
      const Long shift = c >= 3 ? 10 : 0;
      // The invoice number is the clerk's key to the line: shrunk to its column, never cut,
      // and the page's numbers of every age at the size the longest needed.
      b.add(string_control("?PQINVOICENO" + std::to_string(c), shift, 0, 563, 156, "@s30",
                           [this](const std::string&) { return q_->PQINVOICENO; }))
          .kept_whole()
          .one_size_in("invoice number");
      b.add(string_control("?PQJOBID" + std::to_string(c), 573 + shift, 0, 600, 156, "@s10",
                           [this](const std::string&) { return q_->PQJOBID; }));
      // The columns of the line lie side by side: the period after the date, the retainage,
      // unapproved and discount amounts each after the one before, the due date after them.
      b.add(string_control("?PQINVOICEDATE" + std::to_string(c), 1188 + shift, 0, 372 - shift, 156, "@d01",
                           [this](const std::string& p) { return klv::rt::format(Value(q_->PQINVOICEDATE), p); }));
      b.add(string_control("?PQFPPOSTED" + std::to_string(c), 1580, 0, 178, 156, "@n_6", [this](const std::string& p) {
              return klv::rt::format(Value(static_cast<std::int64_t>(q_->PQFPPOSTED)), p);
            }).right());
      b.add(Span("?RETENTION" + std::to_string(c), 1798, 2306, [this] { return retention_; }));
      b.add(Span("?PQNOTAPPROVED" + std::to_string(c), 2346, 2890, [this] { return q_->PQNOTAPPROVED; }));
      b.add(Span("?DISCOUNT" + std::to_string(c), 2930, 3410, [this] { return discount_; }));
      b.add(string_control("?PQDUEDATE" + std::to_string(c), 3552, 0, kDueDateEnd - 3552, 156, "@d01",
                           [this](const std::string& p) { return klv::rt::format(Value(q_->PQDUEDATE), p); }));
      b.add(Span("?AMOUNT" + std::to_string(c), ColumnStart(c), kColumnEnds[c], [this] { return amount_; }));
    }

    const auto totals = [&](const char* name, const char* label, Long labelX, const char* grossLabel, AgedTotals* t,
                            const std::string& id) {
      auto& b = run.report.add_band(name, 208);
      b.add(line_control("?Line" + id, 4000, 0, 3750, 0));
      b.add(text_control("?Label" + id, labelX, 52, 800, 156, label));
      b.add(text_control("?GrossPrompt" + id, 906, 52, 500, 156, grossLabel));
      // The figures stand on the line of their prompts, each in its own column after its
      // prompt's box.
      b.add(Span("?Gross" + id, kTotalsLeft, kTotalsLeftEnd, [t] { return t->gross; }, id == "J" ? 63 : 52));
      b.add(text_control("?DiscountPrompt" + id, 2417, 52, kTotalsRight - 40 - 2417, 156, "Discount:"));
      b.add(Span("?Discount" + id, kTotalsRight, kTotalsRightEnd, [t] { return t->discount; }, 52));
      for (int c = 0; c < 5; ++c)
        b.add(Span("?Open" + id + std::to_string(c), ColumnStart(c), kColumnEnds[c], [t, c] { return t->open[c]; }, 52));
      return &b;
    };
    // Under the gross and discount: the net due and the retainage, at `y` of the band.
    const auto netAndRetainage = [&](klv::report::Band& b, AgedTotals* t, const std::string& id, Long y) {
      b.add(text_control("?NetPrompt" + id, 906, y, 500, 156, "Net Due:"));
      b.add(Span("?Net" + id, kTotalsLeft, kTotalsLeftEnd, [t] { return t->net; }, y));
      b.add(text_control("?RetPrompt" + id, 2417, y, kTotalsRight - 40 - 2417, 156, "Retainage:"));
      b.add(Span("?Ret" + id, kTotalsRight, kTotalsRightEnd, [t] { return t->retainage; }, y));
    };
    // The number of invoices and of jobs, at `y` of the band.
    const auto counts = [&](klv::report::Band& b, const std::string& id, Long y) {
      b.add(text_control("?InvoicesPrompt" + id, 906, y, 950, 156, "Number of Invoices:"));
      b.add(string_control("?InvoicesCount" + id, 1469, y, 600, 156, "@n13", [](const std::string& p) {
              return klv::rt::format(Value(Aging().NUMBEROFINVOICES), p);
            }).right());
      b.add(text_control("?JobsPrompt" + id, 2417, y, 950, 156, "Number of Jobs:"));
      b.add(string_control("?JobsCount" + id, 2969, y, 600, 156, "@n13", [](const std::string& p) {
              return klv::rt::format(Value(Aging().NUMBEROFJOBS), p);
            }).right());
    };
    totals("VENDORTOTALSNOPAID", "Vendor Totals:", 52, "Gross:", &vendor_, "V");
    netAndRetainage(run.report.add_band("VENDORTOTALSNOPAID2", 177), &vendor_, "V", 0);
    counts(run.report.add_band("INVOICEANDJOBCOUNT", 177), "1", 0);
    run.report.add_band("VENDORPAGEBREAK", 0);
    auto* jobBand = totals("PAGEBREAKNOPAID", "Job Totals:", 219, "Gross:", &job_, "J");
    jobBand->height = 375;
    netAndRetainage(*jobBand, &job_, "J", 208);
    auto* grand = totals("REPORTTOTALSNOPAID", "Grand Totals:", 104, "Gross Due:", &report_, "R");
    grand->height = 531;
    netAndRetainage(*grand, &report_, "R", 208);
    counts(*grand, "2", 364);
    grand->add(line_control("?GrandLine2", 0, 510, 7740, 0));
    auto& tsfp = run.report.add_band("TSFPTOTAL", 177);
    tsfp.add(text_control("?TsfpPrompt", 4208, 0, 950, 156, "Total Selected for Payment:"));
    tsfp.add(Number("?TSFP", 5156, 900, [this] { return tsfp_; }));
    run.report.add_band("SPACE", 156);
  }

  // ---- export rows ---------------------------------------------------------------------

  void ExportHeading(ReportRun& run) {
    Row(run, clip(COMPANYNAME.str()));
    Row(run, "Aged Open Payables Report");
    Row(run, clip(jobTitle_));
    Row(run, "");
    Row(run, "Invoice\tDefault\tInvoice\t\t\tNot\t\t\t\t1-30 days\t31-60 days\t61-90 days\tOver 90 days");
    Row(run, "Number\tJob\tDate\tPeriod\tRetainage\tApproved\tDiscount\tDue\tCurrent\tPast Due\tPast Due\tPast Due\tPast Due");
  }

  void ExportTotals(ReportRun& run, const char* label, const AgedTotals& t) {
    if (!exporting_) return;
    std::string row = std::string(label) + "\t\tGross:\t" + Money(t.gross, "@n-18.2") + "\tDiscount:\t\t\t" +
                      Money(t.discount, "@n-18.2");
    for (int c = 0; c < 5; ++c) row += "\t" + Money(t.open[c], "@n-18.2");
    Row(run, row);
    Row(run, "\t\tNet Due:\t" + Money(t.net, "@n-18.2") + "\tRetainage:\t" + Money(t.retainage, "@n-18.2"));
  }

  void ExportCounts(ReportRun& run) {
    Row(run, "\t\tNumber of Invoices:\t" + Pic(Value(Aging().NUMBEROFINVOICES), "@n18") + "\tNumber of Jobs:\t" +
                   Pic(Value(Aging().NUMBEROFJOBS), "@n18"));
  }

  // ---- the print loop ------------------------------------------------------------------

  // An export row, when the run can export: only a preview offers the export, and a run
  // in list mode exports nothing; otherwise the rows would only fill memory.
  void Row(ReportRun& run, const std::string& row) {
    if (exporting_) run.export_row(row);
  }

  // One vendor block (its records under one job when the format separates by job).
  void PrintBlock(ReportRun& run, AgingBlock& block) {
    AgingModule& m = Aging();
    const AgingOptions options{APL.RetentionInAging != 0, APL.SelectedCostCodes != 0, false};
    // The aged printout keeps its own order: the invoice date ascending for " - Inv Date".
    const std::string order = APL.InvoicePrintOrder.str();
    aging::StableSortQueue(block.PQ, [&](const PQRecord& a, const PQRecord& b) {
      if (order == "N") return a.PQINVOICENO < b.PQINVOICENO;
      if (order == "D" || order == "E") return a.PQINVOICEDATE < b.PQINVOICEDATE;
      return a.PQINVOICEID < b.PQINVOICEID;
    });
    const std::vector<PQRecord>& queue = block.PQ;
    const klv::rt::ULong vendorId = queue.front().PQVENDORID;
    q_ = &queue.front();
    run.print("VENDORHEADING");
    Row(run, q_->PQVENDORNAME + "\t\t\t\tVendor # " + std::to_string(vendorId) + "\t\t" + q_->PQPHONE);
    printed_ = true;
    if (APL.SelectedInvoices == 1) PrintVendorInsurance(run, vendorId);
    vendor_ = AgedTotals();
    std::set<klv::rt::ULong> blockInvoices;  // the block's own: under a job, that job's
    for (const PQRecord& r : queue) {
      blockInvoices.insert(r.PQINVOICEID);
      q_ = &r;
      const Dec gross = r.PQAPPROVEDAMOUNT - r.PQAPIPAMOUNT - r.PQAPIPDISCOUNT - r.PQRETENTIONBILLINGSAPPLIED;
      const Dec held = r.PQRETENTION - r.PQRETENTIONBILLINGSAPPLIED;
      vendor_.gross += gross;
      vendor_.retainage += held;
      const Dec x = ((gross.is_zero() && r.PQPENDINGPAYMENTS == 0) || r.PQDISCOUNTEXPIRES < today_)
                        ? r.PQDISCOUNTTOBEPOSTED.dec()
                        : r.PQDISCOUNT - r.PQAPIPDISCOUNT;
      vendor_.discount += x;
      const int column = Column(r.PQDUEDATE, today_);
      vendor_.open[column] += AgedAmount(r, options);
      Dec net = gross - held;
      if (options.subtractDiscounts) net -= x;
      vendor_.net += net;
      // Open test: paid with its discounts and billed retention, or without them.
      const bool withDiscount = (r.PQAPPROVEDAMOUNT != r.PQPAYMENTS.dec() && r.PQDISCOUNTTAKEN != 0) ||
                                (r.PQAPPROVEDAMOUNT == r.PQPAYMENTS.dec() && r.PQDISCOUNTTAKEN == 0);
      const Dec settled = withDiscount ? r.PQAPIPAMOUNT + r.PQAPIPDISCOUNT + r.PQRETENTIONBILLINGSAPPLIED
                                       : r.PQAPIPAMOUNT + r.PQRETENTIONBILLINGSAPPLIED;
      if (settled != r.PQAPPROVEDAMOUNT.dec()) PrintLine(run, column);
      tsfp_ += SelectedTotal(r);
      if (!r.PQJOBID.empty()) {
        m.TJQ.insert(r.PQJOBID);
        m.GJQ.insert(r.PQJOBID);
      }
    }
    // The report's invoices are counted block by block: an invoice is in one block only
    // (this printout never splits an invoice by job).
    invoices_ += static_cast<Long>(blockInvoices.size());
    // The vendor block's end.
    job_.Add(vendor_);
    report_.Add(vendor_);
    run.print("VENDORTOTALSNOPAID");
    run.print("VENDORTOTALSNOPAID2");
    ExportTotals(run, "Vendor Totals:", vendor_);
    m.NUMBEROFINVOICES = static_cast<Long>(blockInvoices.size());
    m.NUMBEROFJOBS = static_cast<Long>(m.TJQ.size());
    m.TJQ.clear();
    run.print("INVOICEANDJOBCOUNT");
    ExportCounts(run);
    ++m.VendorCount;
    if (APL.Overpayments != 0) {
      run.print("VENDORPAGEBREAK");
      run.report.end_page();
    }
    run.print("SPACE");
    Row(run, "");
  }

  void PrintLine(ReportRun& run, int column) {
    AgingModule& m = Aging();
    const PQRecord& r = *q_;
    amount_ = r.PQAPPROVEDAMOUNT - r.PQRETENTION - r.PQAPIPAMOUNT - r.PQAPIPDISCOUNT;
    discount_ = r.PQDISCOUNT - r.PQAPIPDISCOUNT;
    retention_ = r.PQRETENTION - r.PQRETENTIONBILLINGSAPPLIED;
    run.print(kBands[column]);
    if (exporting_)
      Row(run, r.PQINVOICENO + "\t" + r.PQJOBID + "\t" + Pic(Value(r.PQINVOICEDATE), "@d01b") + "\t" +
                   std::to_string(r.PQFPPOSTED) + "\t" + Money(retention_) + "\t" + Money(r.PQNOTAPPROVED) + "\t" +
                   Money(discount_) + "\t" + Pic(Value(r.PQDUEDATE), "@d01b") + "\t" + std::string(column, '\t') +
                   Money(amount_));
    if (m.ListOnly == 0) return;
    AgedRow a;
    a.Take(r, static_cast<klv::rt::ULong>(m.ADQ.size() + 1));
    a.RETAINAGE = retention_;
    a.NOTAPPROVED = r.PQNOTAPPROVED;
    a.DISCOUNT = discount_;
    a.DUEDATE = r.PQDUEDATE;
    Amount* columns[5] = {&a.CURRENT, &a.AGING1_30, &a.AGING31_60, &a.AGING61_90, &a.AGINGOVER90};
    *columns[column] = amount_;
    m.ADQ.push_back(a);
  }

  // A job's end: its totals when it printed, then they start again.
  void EndJob(ReportRun& run) {
    if (printed_) {
      run.print("PAGEBREAKNOPAID");
      run.report.end_page();
      ExportTotals(run, "Job Totals:", job_);
      for (int k = 0; k < 3; ++k) Row(run, "");
    }
    job_ = AgedTotals();
  }

  void Print(ReportRun& run, AgingQueueReader& reader) {
    AgingModule& m = Aging();
    today_ = klv::rt::today();
    report_ = job_ = AgedTotals();
    tsfp_ = Amount();
    invoices_ = 0;
    exporting_ = run.previewing() && m.ListOnly == 0;
    const auto heading = [&] {
      ExportHeading(run);
      printed_ = false;
    };
    const bool any = PrintReaderPasses(
        reader, {jobTitle_, heading, [&](const std::string&) { EndJob(run); }, [&](AgingBlock& block) { PrintBlock(run, block); }});
    if (!reader.error().empty()) return;
    if (any && m.VendorCount > 1) {
      jobTitle_.clear();
      m.NUMBEROFINVOICES = invoices_;
      m.NUMBEROFJOBS = static_cast<Long>(m.GJQ.size());
      run.print("REPORTTOTALSNOPAID");
      ExportTotals(run, "Grand Totals:", report_);
      ExportCounts(run);
      if (tsfp_ != 0) {
        run.print("TSFPTOTAL");
        Row(run, "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t" + Money(tsfp_));
      }
    }
    m.AgingBarCounter = static_cast<klv::rt::Byte>(run.bar_line());
    if (exporting_) ExportReportParameters(run, 9);
  }
};

}  // namespace

void PrintAPAged() {
  Aged aged;
  aged.Run();
}

}  // namespace klvap
