// The purchase order listing's report: its layout (the standard and the summary headings,
// the purchase order heading, lines, reconciliation rows, text lines and totals), the run
// over the selection's tables in the format's sequence, the page feed per job and the
// export rows.
#include "klvap/purchasing/PrintPOListing.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "klvap/purchasing/POListingSelection.hpp"
#include "klvap/reports/ReportCells.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/encoding.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"
#include "siblings/klvmisc/limit_lists.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap {

namespace purchasing {

std::vector<std::string> POListingParameterLines() {
  using namespace klvdata;
  using klv::rt::clip;
  using klv::rt::Long;
  using reports::TrimBlanks;
  const auto id = static_cast<klv::rt::Long>(POL.LimitID);
  std::vector<std::string> lines;
  auto add = [&lines](const std::string& line) { lines.push_back(line.substr(0, std::min<std::size_t>(line.size(), 100))); };
  auto list = [&](const std::string& what, const std::string& kind, bool numeric) {
    std::string line = what + ":";
    for (const auto& r : klvmisc::ReadLimitRows("POLimits", id, kind))
      line += " " + (numeric ? std::to_string(r.number) : r.text);
    add(klvmisc::CutListLine(line));
  };
  auto range = [&](const std::string& what, const std::string& from, const std::string& to) {
    add(what + ": " + from + " TO " + to);
  };

  add("Purchase Order > Reports > Purchase Order Listing");
  add("Report Title: " + clip(POL.ReportTitle));
  if (POL.SelectedPONumbers == 1) {
    const std::string from = clip(POL.POFrom), to = clip(POL.POTo);
    add(from == to ? "Purchase Order # " + from : "Purchase Orders: " + from + " through " + to);
  } else if (POL.SelectedPONumbers == 2) {
    // The members whose purchase order is still on file, by their numbers.
    std::vector<std::string> numbers;
    {
      const klv::abc::BufferGuard keep(POM);
      for (const auto& r : klvmisc::ReadLimitRows("POLimits", id, "PONumber")) {
        POMASTER.clear();
        POM.POID = static_cast<Long>(r.number);
        if (POMASTER.get(POMASTER.KeyPOID) == 0) numbers.push_back(clip(POM.PONumber));
      }
    }
    std::string line = "Purchase Orders:";
    for (const auto& n : numbers) line += " " + n;
    add(numbers.size() == 1 ? "Purchase Order # " + numbers[0] : klvmisc::CutListLine(line));
  }
  if (POL.POType == 1) add("Standard Purchase Orders Only");
  if (POL.POType == 2) add("Subcontract Commitments Only");
  if (POL.SelectedJobs == 1) range("Jobs", clip(POL.JobFrom), clip(POL.JobTo));
  if (POL.SelectedJobs == 2) list("Jobs", "JobID", false);
  if (GENERIC == 0) {
    if (POL.CatFrom.blank()) add("Excludes Inactive Jobs");
    if (POL.CatTo.blank()) add("Excludes Closed Jobs");
  }
  if (POL.SelectedEquipment == 1) range("Equipment", clip(POL.EQFrom), clip(POL.EQTo));
  if (POL.SelectedCostCodes == 1) range("Cost Codes", clip(POL.CostCodeFrom), clip(POL.CostCodeTo));
  if (POL.SelectedCostCodes == 2) list("Cost Codes", "CostCode", false);
  if (POL.SelectedVendors == 1) range("Vendors", std::to_string(POL.VendorFrom), std::to_string(POL.VendorTo));
  if (POL.SelectedVendors == 2) list("Vendors", "VendorID", true);
  if (POL.SelectedDates) {
    std::string label;
    switch (POL.DateLimitType.str()[0]) {
      case 'I': label = "Issue Dates"; break;
      case 'A': label = "Acceptance Dates"; break;
      case 'E': label = "Expected Delivery Dates"; break;
      case 'D': label = "Deadline Dates"; break;
      case 'P': label = "Approval Dates"; break;
      default: break;
    }
    if (!label.empty())
      range(label, TrimBlanks(klv::rt::format(klv::rt::Value(static_cast<Long>(POL.DateFrom)), "@d01b")),
            TrimBlanks(klv::rt::format(klv::rt::Value(static_cast<Long>(POL.DateTo)), "@d01b")));
  }
  if (clip(POL.Sequence) == "R") add("Sort by Reference Number");
  struct State {
    bool on;
    const char *only, *name;
  };
  const State states[] = {
      {POL.Unreconciled != 0, "Includes Unreconciled POs Only", "Unreconciled"},
      {POL.PartiallyReconciledPackSlip != 0, "Includes POs Partially Reconciled with Pack Slip Only",
       "Partially Reconciled by Pack Slip"},
      {POL.FullyReconciledPackSlip != 0, "Includes POs Fully Reconciled with Pack Slip Only",
       "Fully Reconciled by Pack Slip"},
      {POL.PartiallyReconciled != 0, "Includes POs Partially Reconciled with Invoice Only",
       "Partially Reconciled by Invoice"},
      {POL.FullyReconciled != 0, "Includes POs Fully Reconciled with Invoice Only", "Fully Reconciled by Invoice"},
  };
  const auto taken = std::count_if(std::begin(states), std::end(states), [](const State& st) { return st.on; });
  if (taken == 5) {
    add("Includes all POs regardless of reconciliation status");
  } else if (taken == 1) {
    for (const auto& st : states)
      if (st.on) add(st.only);
  } else if (taken > 1) {
    add("Includes POs with reconciliation status:");
    for (const auto& st : states)
      if (st.on) add(std::string(1, klv::rt::BULLET) + " " + st.name);
  }
  if (POL.SelectedRef == 1) add("Jobs Only");
  if (POL.SelectedRef == 2) add("Non-Jobs Only");
  if (POL.SortDetail.str()[0] == 'W') add("Whole POs Only");
  add(POL.ColorCoding == 1 ? "Overreconciled POs show a Negative Open Amount"
                           : "Overreconciled POs show a Zero Open Amount");
  return lines;
}

}  // namespace purchasing

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
using klv::rt::Long;
using purchasing::POListingDetail;
using purchasing::POListingMaster;
using purchasing::POListingReconcile;
using purchasing::POListingTables;
using reports::AmountCell;
using reports::TextCell;
using reports::TrimBlanks;

enum ReportFormat { Detailed = 0, OmitLineItems = 1, Summary = 2 };

std::string amount(const Dec& d) { return TrimBlanks(klv::rt::format(klv::rt::Value(d), "@n-18.2")); }
std::string four(const Dec& d) { return TrimBlanks(klv::rt::format(klv::rt::Value(d), "@n-18.4")); }
std::string four(double d) { return four(Dec::from_double(d)); }
std::string date(Long d) { return TrimBlanks(klv::rt::format(klv::rt::Value(d), "@d01b")); }

std::string row(std::initializer_list<std::string> cells) {
  std::string s;
  bool firstCell = true;
  for (const auto& c : cells) {
    if (!firstCell) s += '\t';
    s += c;
    firstCell = false;
  }
  return s;
}

class Listing {
 public:
  void Run() {
    // The format decides the headings (and the export's) before the run reads it again.
    {
      const klv::abc::BufferGuard keep(POL);
      POLIMITS.clear();
      const std::string id = clip(REPORTFILTER.str());
      POL.LimitID = static_cast<klv::rt::ULong>(klv::rt::is_numeric(id) ? std::stoul(id) : 0);
      if (POLIMITS.get(POLIMITS.KeyLimitID) == 0) {
        format_ = POL.SelectedCat;
        limitLines_ = purchasing::POListingParameterLines();
      }
    }
    previewkit::ReportDefinition d;
    d.procedure = "PrintPOListing";
    d.primary = &POLIMITS;
    d.primary_name = "POLimits";
    d.drive = previewkit::Drive::Format;
    d.record_id = [] { return static_cast<unsigned long long>(POL.LimitID); };
    d.section = "~KLVPO.TXT";
    d.pdf = previewkit::PdfStyle::Asking;
    d.pdf_name = "Purchase Order Listing.pdf";
    d.notice = previewkit::Notice::CountedPreview;  // printing: the plain "Nothing to Print."
    d.counted = &POMASTER;
    if (format_ == Summary) {
      d.export_headings = {row({"Ref #", "PO #", "Issue Date", "Vendor", GENERIC != 0 ? "" : "Job", "PO Amount",
                                "Open Amount"}),
                           std::string(150, '-')};
    } else {
      d.export_headings = {row({"Purchase Order", "", "Item", "", "", "", "Disbursement"}),
                           row({"Reference", "", "", "Catalog", "", "Last"}),
                           row({"Number", "PO#", "ID", "Number", "Description", "Receipt", "Unit Name", "Ordered",
                                "Received", "Unit Cost", "Amount", "Account"}),
                           std::string(250, '-')};
    }
    // The listing's own parameter lines, every one of them in the footer and the export.
    d.footer = previewkit::Footer::Own;
    d.export_limits = static_cast<int>(limitLines_.size());
    d.layout = [this](previewkit::ReportRun& run) { Layout(run); };
    d.start = [this](previewkit::ReportRun& run) {
      for (std::size_t i = 14; i < limitLines_.size(); ++i)
        run.report.own_font("?LIMIT" + std::to_string(i + 1)).color = REPORTFOOTERCOLOR;
      if (clip(POL.Orientation.str()) == "L") run.report.to_landscape();
    };
    d.record = [this](previewkit::ReportRun& run) { Body(run); };
    RunReport(d);
  }

 private:
  int format_ = Detailed;
  std::vector<std::string> limitLines_;
  const POListingMaster* m_ = nullptr;
  const POListingDetail* d_ = nullptr;
  std::unordered_map<Long, std::vector<std::size_t>> reconciles_;  // each line's rows by its id
  const POListingReconcile* r_ = nullptr;
  std::string text_;
  Dec totalReconciled_, grandTotal_, grandOriginal_;

  using Use = std::function<std::string()>;
  static klv::report::Control str(const std::string& eq, Long x, Long y, Long w, Use use) {
    return TextCell(eq, x, y, w, "@s100", std::move(use));
  }
  static klv::report::Control num(const std::string& eq, Long x, Long y, Long w, Use use) {
    return AmountCell(eq, x, y, w, std::move(use));
  }
  static klv::report::Control label(const std::string& eq, Long x, Long y, Long w, const char* text) {
    return klv::report::text_control(eq, x, y, w, 160, text);
  }

  // The unit cost and amount columns (their headings end where they end), and where the
  // prompts before the amounts end.
  static constexpr Long kUnitX = 5000, kUnitW = 850, kAmountX = 5900, kAmountW = 700, kPromptEnd = 5850;

  void Layout(previewkit::ReportRun& run) {
    auto& r = run.report;
    run.title = "Purchase Order Listing";
    previewkit::standard_layout(run, {}, 0);
    // The parameter lines four to a column, as many columns as they need (three at least).
    run.limits = limitLines_;
    const Long lines = static_cast<Long>(limitLines_.size());
    const Long columns = std::max<Long>(3, (lines + 3) / 4);
    const Long columnWidth = 7500 / columns;
    for (Long i = 0; i < lines; ++i)
      r.footer().add(klv::report::string_control("?LIMIT" + std::to_string(i + 1), i / 4 * columnWidth, i % 4 * 156,
                                                 columnWidth - 50, 156, "@s100", [&run, i](const std::string&) {
                                                   return run.limits[static_cast<std::size_t>(i)];
                                                 })).kept_whole();  // a parameter line is never cut
    auto& h = r.header();
    if (format_ == Summary) {
      const struct {
        Long x, w;
        const char* text;
        bool right;
      } summary[] = {{0, 400, "Ref #", false},      {400, 800, "PO #", false},       {1200, 550, "Issue Date", false},
                     {1750, 2100, "Vendor", false}, {3850, 2000, "Job", false},      {5850, 800, "PO Amount", true},
                     {6650, 850, "Open Amount", true}};
      int i = 0;
      for (const auto& c : summary) {
        auto& t = h.add(klv::report::text_control("?SUMHEADING" + std::to_string(++i), c.x, 780, c.w, 180, c.text));
        if (c.right) t.right();
      }
      if (GENERIC != 0) r.hide("?SUMHEADING5");
    } else {
      const struct {
        Long x, y, w;
        const char* text;
        bool right;
      } standard[] = {{400, 520, 650, "Purchase Order", false}, {1050, 620, 450, "Item", false},
                      {6650, 620, 850, "Disbursement", false},  {0, 620, 400, "Reference", false},
                      {1500, 620, 700, "Catalog", false},       {3550, 620, 450, "Last", false},
                      {400, 780, 650, "PO#", false},            {0, 780, 400, "Number", false},
                      {2200, 780, 1350, "Description", false},  {1050, 780, 450, "ID", false},
                      {1500, 780, 700, "Number", false},        {3550, 780, 450, "Receipt", false},
                      {4400, 780, 550, "Ordered", true},        {4000, 780, 400, "Unit Name", false},
                      {4950, 780, 500, "Received", true},       {5350, 780, 500, "Unit Cost", true},
                      {6000, 780, 600, "Amount", true},         {6650, 780, 850, "Account", false}};
      int i = 0;
      for (const auto& c : standard) {
        auto& t = h.add(klv::report::text_control("?STDHEADING" + std::to_string(++i), c.x, c.y, c.w, 160, c.text));
        if (c.right) t.right();
      }
    }

    auto& v = r.add_band("VendorInfo", 900);
    v.add(str("?MQ:POID", 0, 0, 400, [this] { return std::to_string(m_->POID); }));
    v.add(str("?MQ:PONumber", 400, 0, 1000, [this] { return m_->PONumber; }));
    v.add(str("?MQ:ShipToString", 2200, 0, 500, [this] { return m_->ShipToString; })).kept_whole();
    v.add(str("?MQ:ShipToName", 2700, 0, 2100, [this] { return m_->ShipToName; }));
    v.add(label("?VendorPrompt", 4900, 0, 450, "Vendor:"));
    // The vendor's name and a line's account end at the paper's side: in a wider font they
    // print smaller rather than lose their last letters.
    v.add(str("?MQ:VendorName", 5350, 0, 2150, [this] { return m_->VendorName; })).kept_whole();
    const char* dates[] = {"Issued:", "Accepted:", "Deliver:"};
    for (int i = 0; i < 3; ++i) {
      const Long y = 160 * (i + 1);
      v.add(label("?DatePrompt" + std::to_string(i + 1), 0, y, 450, dates[i]));
      v.add(str("?MQ:Date" + std::to_string(i + 1), 450, y, 600, [this, i] {
        return date(i == 0 ? m_->IssueDate : i == 1 ? m_->DeliverAfterDate : m_->DeliveryDate);
      }));
      v.add(str("?MQ:SLine" + std::to_string(i + 1), 2700, y, 2100, [this, i] { return m_->ShipToLines[i]; }));
      v.add(str("?MQ:VLine" + std::to_string(i + 1), 5350, y, 2150, [this, i] { return m_->VendorLines[i]; }));
    }
    v.add(klv::report::line_control("?VendorRule", 0, 660, 7500, 0));
    // The default job's number reads whole ("2600" for 260004 is another job).
    v.add(str("?MQ:JobString1", 0, 700, 1500, [this] { return m_->JobString1; })).kept_whole();
    v.add(str("?MQ:JobString2", 1500, 700, 3000, [this] { return m_->JobString2; }));
    v.keep_with_next = true;

    auto& s = r.add_band("Summary", 170);
    s.add(str("?SQ:POID", 0, 0, 400, [this] { return std::to_string(m_->POID); }));
    s.add(str("?SQ:PONumber", 400, 0, 800, [this] { return m_->PONumber; }));
    s.add(str("?SQ:IssueDate", 1200, 0, 550, [this] { return date(m_->IssueDate); }));
    s.add(str("?MQ:VendorString", 1750, 0, 2050, [this] { return m_->VendorString; }));
    s.add(str("?MQ:JobString3", 3850, 0, 1950, [this] { return m_->JobString3; }));
    s.add(num("?MQ:OriginalAmount", 5850, 0, 800, [this] { return amount(m_->OriginalAmount.dec()); }));
    s.add(num("?SQ:POAmount", 6650, 0, 850, [this] { return amount(m_->POAmount.dec()); }));

    auto& dt = r.add_band("PODetail", 170);
    dt.add(str("?DQ:ItemID", 1050, 0, 450, [this] { return d_->ItemID; }));
    dt.add(str("?DQ:VendorCatalogID", 1500, 0, 700, [this] { return d_->VendorCatalogID; }));
    dt.add(str("?DQ:Description", 2200, 0, 1350, [this] { return d_->Description; }));
    dt.add(str("?DQ:ReceiptDate", 3550, 0, 450, [this] { return date(d_->ReceiptDate); }));
    dt.add(num("?DQ:QtyOrdered", 4400, 0, 550, [this] { return four(d_->QtyOrdered.dec()); }));
    dt.add(str("?DQ:UnitName", 4000, 0, 400, [this] { return d_->UnitName; }));
    // The unit cost and the amounts reach left over the received column, which prints no
    // figure (a cost of 130,500.0000 or an amount of 100,135.34 was shrunk to fit the
    // heading's width).
    dt.add(num("?DQ:UnitPrice", kUnitX, 0, kUnitW, [this] { return four(d_->UnitPrice); }));
    dt.add(num("?DQ:TotalAmount", kAmountX, 0, kAmountW, [this] { return amount(d_->TotalAmount.dec()); }));
    dt.add(str("?DQ:SubsidiaryString", 6650, 0, 850, [this] { return d_->SubsidiaryString; })).kept_whole();

    auto& rd = r.add_band("ReconcileDetail", 170);
    rd.add(str("?RQ:Description", 2200, 0, 2200, [this] { return r_->Description; }));
    rd.add(num("?RQ:Quantity", 4400, 0, 550,
               [this] { return r_->Quantity.dec().is_zero() ? std::string() : four(r_->Quantity.dec()); }));
    rd.add(num("?RQ:UnitPrice", kUnitX, 0, kUnitW, [this] { return four(r_->UnitPrice.dec()); }));
    rd.add(num("?RQ:Amount", kAmountX, 0, kAmountW, [this] { return amount(r_->Amount.dec()); }));
    auto& rt = r.add_band("ReconcileTotal", 220);
    rt.add(label("?ReconcileTotalPrompt", 4400, 0, kPromptEnd - 4400, "Total Amount Reconciled:")).right();
    rt.add(num("?LOC:TotalReconciled", kAmountX, 0, kAmountW, [this] { return amount(totalReconciled_); }));
    rt.add(klv::report::line_control("?ReconcileRule", 4400, 180, 2200, 0));

    r.add_band("Text", 170).add(klv::report::text_box("?POD:Text", 1050, 0, 5550, klv::report::DEFAULT_SIZE,
                                                      [this](const std::string&) { return text_; }));
    r.add_band("Blank", 160);
    auto& tax = r.add_band("SalesTaxLine", 170);
    tax.add(label("?SalesTaxPrompt", 4900, 0, kPromptEnd - 4900, "Sales Tax:")).right();
    tax.add(num("?MQ:TaxAmount", kAmountX, 0, kAmountW, [this] { return amount(m_->TaxAmount.dec()); }));
    auto& total = r.add_band("Total", 260);
    total.add(klv::report::line_control("?TotalRule", kAmountX, 20, kAmountW, 0));
    total.add(label("?OpenAmountPrompt", 4900, 60, kPromptEnd - 4900, "Open Amount:")).right();
    total.add(num("?MQ:POAmount", kAmountX, 60, kAmountW, [this] { return amount(m_->POAmount.dec()); }));
    auto& grand = r.add_band("GrandTotal", 220);
    grand.add(label("?GrandTotalPrompt", 4700, 40, kPromptEnd - 4700, "Grand Total Open:")).right();
    grand.add(num("?GrandTotal", kAmountX, 40, kAmountW, [this] { return amount(grandTotal_); }));
    auto& sg = r.add_band("SummaryGrandTotal", 260);
    sg.add(label("?SummaryTotalPrompt", 4500, 40, 1300, "Report  Totals:"));
    sg.add(num("?GrandTotalOriginal", 5850, 40, 800, [this] { return amount(grandOriginal_); }));
    sg.add(num("?SummaryGrandTotal", 6650, 40, 850, [this] { return amount(grandTotal_); }));
    sg.add(klv::report::line_control("?SummaryRule", 0, 0, 7500, 0));
    r.add_band("PageFeed", 0).break_after = true;
  }

  void Body(previewkit::ReportRun& run) {
    POListingTables t = purchasing::BuildListingQueues();
    purchasing::SortListing(t, POL.Sequence.str());
    const bool newPagePerJob = (POL.Sequence.str() == "J" || POL.Sequence.str() == "j") && POL.RefTo == 1;
    const bool reconcile = POL.RefFrom == 1;
    // The sorted lines hold each order's lines together, and each line's reconciliation
    // rows are found by its id: the listing reads each line and row once.
    reconciles_.clear();
    for (std::size_t i = 0; i < t.reconciles.size(); ++i) reconciles_[t.reconciles[i].DetailID].push_back(i);
    std::string lastJob;
    bool firstRow = true;
    for (const auto& m : t.masters) {
      m_ = &m;
      if (newPagePerJob && !firstRow && m.JobID != lastJob) run.print("PageFeed");
      firstRow = false;
      lastJob = m.JobID;
      bool any = false;
      const auto from = std::lower_bound(t.details.begin(), t.details.end(), m.POID,
                                         [](const auto& d, Long poid) { return d.PORef < poid; });
      for (auto line = from; line != t.details.end() && line->PORef == m.POID; ++line) {
        const auto& d = *line;
        d_ = &d;
        if (!any) {
          any = true;
          Heading(run);
        }
        Line(run, t, reconcile);
      }
      if (!any) continue;
      if (format_ != Summary) {
        run.print("Blank");
        run.export_row("");
        if (!m.TaxAmount.dec().is_zero()) {
          run.print("SalesTaxLine");
          run.export_row(std::string(9, '\t') + "Sales Tax:\t" + amount(m.TaxAmount.dec()));
        }
        run.print("Total");
        run.export_row(std::string(9, '\t') + "Open Amount:\t" + amount(m.POAmount.dec()));
        run.export_row(std::string(125, '='));
      }
      grandTotal_ = grandTotal_ + m.POAmount.dec();
      grandOriginal_ = grandOriginal_ + m.OriginalAmount.dec();
    }
    if (t.details.empty()) return;
    if (format_ == Summary) {
      run.print("SummaryGrandTotal");
      run.export_row(std::string(4, '\t') + "Report Totals\t" + amount(grandOriginal_) + "\t" + amount(grandTotal_));
    } else {
      run.print("GrandTotal");
      run.export_row(std::string(9, '\t') + "Grand Total Open:\t" + amount(grandTotal_));
    }
  }

  void Heading(previewkit::ReportRun& run) {
    const auto& m = *m_;
    if (format_ == Summary) {
      run.print("Summary");
      run.export_row(row({std::to_string(m.POID), m.PONumber, date(m.IssueDate), m.VendorString, m.JobString3,
                          amount(m.OriginalAmount.dec()), amount(m.POAmount.dec())}));
      return;
    }
    run.print("VendorInfo");
    run.export_row(row({std::to_string(m.POID), m.PONumber, "", m.ShipToString, m.ShipToName, "", "", "Vendor:",
                        m.VendorName}));
    const char* dates[] = {"Issued:", "Accepted:", "Deliver:"};
    const Long values[] = {m.IssueDate, m.DeliverAfterDate, m.DeliveryDate};
    for (int i = 0; i < 3; ++i)
      run.export_row(row({dates[i], date(values[i]), "", "", m.ShipToLines[static_cast<std::size_t>(i)], "", "", "",
                          m.VendorLines[static_cast<std::size_t>(i)]}));
    run.export_row(std::string(250, '-'));
  }

  void Line(previewkit::ReportRun& run, const POListingTables& t, bool reconcile) {
    const auto& d = *d_;
    if (d.TextFlag == 0) {
      if (format_ == Detailed) {
        run.print("PODetail");
        run.export_row(row({"", "", d.ItemID, d.VendorCatalogID, d.Description, date(d.ReceiptDate), d.UnitName,
                            four(d.QtyOrdered.dec()), "", four(d.UnitPrice), amount(d.TotalAmount.dec()),
                            d.SubsidiaryString}));
      }
      if (format_ != Summary && reconcile && (!d.Received.dec().is_zero() || !d.RecAmount.dec().is_zero())) {
        totalReconciled_ = Dec();
        int printed = 0;
        static const std::vector<std::size_t> none;
        const auto rows = reconciles_.find(d.DetailID);
        for (const std::size_t i : rows == reconciles_.end() ? none : rows->second) {
          const auto& r = t.reconciles[i];
          r_ = &r;
          run.print("ReconcileDetail");
          run.export_row(std::string(5, '\t') + r.Description + "\t\t\t" +
                         (r.Quantity.dec().is_zero() ? std::string() : four(r.Quantity.dec())) + "\t" +
                         four(r.UnitPrice.dec()) + "\t" + amount(r.Amount.dec()));
          totalReconciled_ = totalReconciled_ + r.Amount.dec();
          ++printed;
        }
        if (printed > 1) {
          run.print("ReconcileTotal");
          run.export_row(std::string(5, '\t') + "TotalAmountReconciled" + std::string(5, '\t') +
                         amount(totalReconciled_));
        }
      }
    } else if (format_ == Detailed) {
      const klv::abc::BufferGuard keep(POD);
      PODETAIL.clear();
      POD.DetailID = d.DetailID;
      text_ = PODETAIL.get(PODETAIL.KeyDetailID) == 0 ? clip(POD.Text.str()) : std::string();
      run.print("Text");
      run.export_row("\t\t\t" + text_);
    }
  }
};

}  // namespace

void PrintPOListing() {
  // The listing is e-mailed to whom the user names, never to an earlier report's recipient.
  MM::ToAddress = "";
  MM::ToName = "";
  MM::Subject = "";
  Listing listing;
  listing.Run();
  GLOBALRESPONSE = RequestCompleted;
}

}  // namespace klvap
