// The GST/PST liability report and its saved formats: the format form with its customer
// range, the paid and collected taxes by province from payables and receivables, the
// province totals and the report's own limit lines.
#include "klvap/reports/GSTPST.hpp"

#include <string>
#include <vector>

#include "klvap/reports/ReportCells.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/shared/FormatLists.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/ARINV.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvar/BROWSEARCUST.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"
#include "siblings/klvmisc/UPDATELIMLIST.hpp"

namespace klvap {

namespace reports {

namespace {

using namespace klvap::window_names;
using klv::rt::Dec;
using klv::rt::Long;

struct Province {
  const char* code;
  const char* name;
};
const Province Provinces[] = {{"AB", "Alberta"},          {"BC", "British Columbia"},
                              {"MB", "Manitoba"},         {"NB", "New Brunswick"},
                              {"NL", "Newfoundland"},     {"NT", "Northwest Terr."},
                              {"NS", "Nova Scotia"},      {"NU", "Nunavut"},
                              {"ON", "Ontario"},          {"PE", "Prince Edward Island"},
                              {"QC", "Quebec"},           {"SK", "Saskatchewan"},
                              {"YT", "Yukon"}};

// A receivable's province: the name of its tax code's state when that is one of the
// provinces; any other state ("NY") is the blank province.
std::string ReceivableProvince(const std::string& code) {
  for (const auto& p : Provinces)
    if (code == p.code) return p.name;
  return "";
}

// ---- the format form -------------------------------------------------------------------------

const std::vector<std::string> CustomerRange = {"?CustomerFrom:Prompt", "?LOC:CustomerFrom", "?LookupCustomerFrom",
                                                "?CustomerTo:Prompt",   "?LOC:CustomerTo",   "?LookupCustomerTo"};

struct GSTPSTForm : FormatForm {
  klv::ui::Window w{"GST / PST Report"};
  // The customer range is kept in two decimals; the entries edit whole customer ids.
  Long LOC_CustomerFrom = 0, LOC_CustomerTo = 0;
  GSTPSTForm() : FormatForm(GSTPSTFamily(), w) {}

  void Defaults() override { APL.BarColor = DefaultBarColour; }

  void ShowChoices() override {
    LOC_CustomerFrom = static_cast<Long>(APL.RefFrom.dec().to_int64());
    LOC_CustomerTo = static_cast<Long>(APL.RefTo.dec().to_int64());
    EnableRange(VendorRange(), "?EditVendorList", APL.SelectedVendors);
    EnableRange(CustomerRange, "?EditCustomerList", APL.SelectedRef);
    EnableDates(APL.SelectedDates != 0);
    ShowBarColour();
    if (w.is_open()) w.display();
  }

  void build() {
    w.help = "UpdateGSTPSTLimits";
    auto& all = AddTitleUserLock();

    auto& dates = w.add(ControlKind::Group, "?DatesGroup", "Dates", &all);
    w.add(ControlKind::Check, "?APL:SelectedDates", "Selected Dates", &dates).bind(ref(APL.SelectedDates));
    AddDateEntries(dates, {.calendars_last = true});

    AddVendorGroup(all, "@n_6b");

    AddRangeGroup(all, {"Customers", "Customer", "?APL:SelectedRef", ref(APL.SelectedRef), "?LOC:",
                        ref(LOC_CustomerFrom), ref(LOC_CustomerTo), "@n_6b"});
    // The lists and choices keep the customer range first: it is on the screen in whole ids.
    const auto keep = [this] { keep_customers(); };
    for (const char* c : {"?APL:SelectedVendors", "?APL:SelectedRef", "?APL:SelectedDates"}) ChoiceControl(c, keep);
    ListButton("?EditVendorList", "VendorID", keep);
    ListButton("?EditCustomerList", "CustomerID", keep);
    LookupButton("?LookupCustomerFrom", [this] { LookupCustomer(LOC_CustomerFrom); });
    LookupButton("?LookupCustomerTo", [this] { LookupCustomer(LOC_CustomerTo); });
    RangeDefault("?LOC:CustomerTo", ref(LOC_CustomerTo), ref(LOC_CustomerFrom), ref(APL.RefTo), ref(LOC_CustomerFrom));
    RangeDefault("?APL:DateTo", ref(APL.DateTo), ref(APL.DateFrom));

    AddOrientation(all);
    w.add(ControlKind::Button, "?LoadDefaults", "Load Defaults", &all);
    AddBarsGroup(all);

    FinishWithButtons({"?LOC:CustomerFrom", "?LOC:CustomerTo"}, true, [this] { place(); });
  }

  void place() {
    PlaceRangeGroup("Vendor", {4, 72, 196, 184, 96});
    Place({
        {"?DatesGroup", 4, 24, 196, 44},
        {"?APL:SelectedDates", 10, 34, 80, 10},
        {"?DateFrom:Prompt", 10, 51, 20, 10},
        {"?APL:DateFrom", 32, 50, 50, 11},
        {"?CalendarFrom", 83, 49, 16, 14},
        {"?DateTo:Prompt", 104, 51, 14, 10},
        {"?APL:DateTo", 120, 50, 50, 11},
        {"?CalendarTo", 171, 49, 16, 14},
        {"?CustomerGroup", 206, 24, 196, 64},
        {"?APL:SelectedRef", 212, 33, 184, 12},
        {"?APL:SelectedRef:Radio1", 216, 34, 36, 10},
        {"?APL:SelectedRef:Radio2", 258, 34, 40, 10},
        {"?APL:SelectedRef:Radio3", 304, 34, 36, 10},
        {"?LookupCustomerFrom", 279, 49, 16, 14},
        {"?CustomerFrom:Prompt", 212, 51, 20, 10},
        {"?LOC:CustomerFrom", 234, 50, 44, 11},
        {"?CustomerTo:Prompt", 302, 51, 14, 10},
        {"?LOC:CustomerTo", 318, 50, 44, 11},
        {"?LookupCustomerTo", 363, 49, 16, 14},
        {"?EditCustomerList", 212, 68, 70, 14},
        {"?APL:Orientation", 206, 92, 130, 26},
        {"?APL:Orientation:Radio1", 212, 103, 54, 10},
        {"?APL:Orientation:Radio2", 268, 103, 60, 10},
        {"?LoadDefaults", 342, 98, 60, 14},
    });
    PlaceBarsGroup(206, 122, 30);
    PlaceFormFoot({.y = 162, .ok_x = 170, .step = 58, .save_x = 4, .width = 406, .group_height = 156, .height = 182});
  }

  Level Init() override {
    if (const Level l = StartFormat("UpdateGSTPSTLimits", [this] { build(); }); l != Level::Benign) return l;
    if (APL.BarColor == 0) APL.BarColor = DefaultBarColour;
    return ShowFormat();
  }

  void keep_customers() {
    APL.RefFrom = LOC_CustomerFrom;
    APL.RefTo = LOC_CustomerTo;
  }

  Level TakeCustomer(const std::string& entry, Long& field) {
    if (field == 0) return Level::Benign;
    ARCUST.clear();
    ARC.CustomerID = static_cast<klv::rt::ULong>(field);
    if (ARCUST.get(ARCUST.KeyCustomerID) == 0) return Level::Benign;
    GLOBALREQUEST = SelectRecord;
    klvar::BROWSEARCUST();
    if (GLOBALRESPONSE == RequestCompleted) {
      field = static_cast<Long>(ARC.CustomerID);
      w.display();
      return Level::Benign;
    }
    w.select(entry);
    return Level::Notify;
  }
  void LookupCustomer(Long& field) {
    Update();
    ARCUST.clear();
    ARC.CustomerID = static_cast<klv::rt::ULong>(field);
    GLOBALREQUEST = SelectRecord;
    klvar::BROWSEARCUST();
    if (GLOBALRESPONSE == RequestCompleted) field = static_cast<Long>(ARC.CustomerID);
    keep_customers();
    w.display();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK" || f == "?SaveAndPrint") {
      Update();
      keep_customers();
    }
    if (TakeHelpOrStamp(f)) return Level::Notify;
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    if (const auto l = TakeRangeEntry(f)) return *l;
    if (f == "?LOC:CustomerFrom" || f == "?LOC:CustomerTo") {
      if (AcceptAll) return Level::Benign;
      if (TakeCustomer(f, f == "?LOC:CustomerFrom" ? LOC_CustomerFrom : LOC_CustomerTo) != Level::Benign)
        return Level::Notify;
      keep_customers();
      w.display();
    } else {
      TakeFormatButton(f);
    }
    return Level::Benign;
  }

  // F2 on a customer entry opens the customer list; the other entries as every format form.
  Level TakeFieldEvent() override {
    const std::string f(w.field());
    if (w.event() == Event::AlertKey && w.keycode() == Key::F2 && (f == "?LOC:CustomerFrom" || f == "?LOC:CustomerTo")) {
      LookupCustomer(f == "?LOC:CustomerFrom" ? LOC_CustomerFrom : LOC_CustomerTo);
      return Level::Notify;
    }
    return FormatForm::TakeFieldEvent();
  }
};

// ---- the report ----------------------------------------------------------------------------------

std::string trim(const std::string& s) { return TrimBlanks(s); }
std::string amount(const Dec& d, const char* picture = "@n-21.2") { return trim(klv::rt::format(klv::rt::Value(d), picture)); }
std::string date_text(Long d, const char* picture = "@d01") { return trim(klv::rt::format(klv::rt::Value(d), picture)); }

struct Line {
  std::string who, invoice;
  Long date = 0;
  Dec gst, pst, amount;
  std::string province;
};
struct ProvinceTotals {
  std::string province;
  Dec apAmount, arAmount, apPST, arPST, apGST, arGST, netPST, netGST;
};

class Liability {
 public:
  void Run() {
    previewkit::ReportDefinition d = FormatReportDefinition("PrintGSTPST");
    d.pdf = previewkit::PdfStyle::Preset;
    d.pdf_name = "GST PST Liability Report.pdf";
    d.export_headings = {"Customer/Vendor\tInvoice #\tInvoice Date\tAmount\tGST Amount\tPST Amount\tProvince"};
    d.footer = previewkit::Footer::Own;
    d.bars = true;
    d.shaded_bands = {"ARLine", "ARTotal", "APLine", "APTotal", "ProvinceTotal", "GrandTotal", "LeftOut"};
    d.landscape = true;
    d.layout = [this](previewkit::ReportRun& run) { Layout(run); };
    d.start = [this](previewkit::ReportRun& run) { Limits(run); };
    d.record = [this](previewkit::ReportRun& run) { Body(run); };
    klvap::RunReport(d);
  }

 private:
  std::vector<Line> ap_, ar_;
  std::vector<ProvinceTotals> provinces_;
  Dec totalGST_, totalPST_;
  long leftOut_ = 0;
  const Line* line_ = nullptr;
  const ProvinceTotals* totals_ = nullptr;
  std::string totalString_;

  static klv::report::Control str(const std::string& eq, Long x, Long w, std::function<std::string()> use) {
    return TextCell(eq, x, 0, w, "@s60", std::move(use));
  }
  static klv::report::Control num(const std::string& eq, Long x, Long w, std::function<std::string()> use) {
    return AmountCell(eq, x, 0, w, std::move(use));
  }

  void Layout(previewkit::ReportRun& run) {
    auto& r = run.report;
    previewkit::standard_layout(run, {{0, 2100, "Customer / Vendor"},
                                      {2150, 900, "Invoice #"},
                                      {3050, 700, "Invoice Date"},
                                      {3750, 900, "Amount", true},
                                      {4650, 900, "GST Amount", true},
                                      {5550, 900, "PST Amount", true},
                                      {6550, 950, "Province"}});
    r.title = "GST / PST Liability Report";
    run.title = r.title;
    for (const char* band : {"ARLine", "APLine"}) {
      auto& b = r.add_band(band, 170);
      const std::string p = std::string("?") + band + ":";
      b.add(str(p + "Who", 0, 2100, [this] { return line_->who; }));
      b.add(str(p + "Invoice", 2150, 900, [this] { return line_->invoice; }));
      b.add(str(p + "Date", 3050, 700, [this] { return date_text(line_->date); }));
      b.add(num(p + "Amount", 3750, 900, [this] { return amount(line_->amount); }));
      b.add(num(p + "GST", 4650, 900, [this] { return amount(line_->gst); }));
      b.add(num(p + "PST", 5550, 900, [this] { return amount(line_->pst); }));
      b.add(str(p + "Province", 6550, 950, [this] { return line_->province; }));
    }
    auto total = [&](const char* band, bool sides, Dec ProvinceTotals::*a, Dec ProvinceTotals::*g, Dec ProvinceTotals::*ps) {
      auto& b = r.add_band(band, 260);
      const std::string p = std::string("?") + band + ":";
      b.add(klv::report::line_control(p + "Rule", sides ? 3750 : 4650, 20, sides ? 2700 : 1800, 0));
      b.add(klv::report::string_control(p + "Text", 1000, 70, 2700, 160, "@s35",
                                        [this](const std::string&) { return totalString_; }));
      if (sides && a) b.add(num(p + "Amount", 3750, 900, [this, a] { return amount(totals_->*a); })).y = 70;
      b.add(num(p + "GST", 4650, 900, [this, g] { return amount(totals_->*g); })).y = 70;
      b.add(num(p + "PST", 5550, 900, [this, ps] { return amount(totals_->*ps); })).y = 70;
    };
    total("ARTotal", true, &ProvinceTotals::arAmount, &ProvinceTotals::arGST, &ProvinceTotals::arPST);
    total("APTotal", true, &ProvinceTotals::apAmount, &ProvinceTotals::apGST, &ProvinceTotals::apPST);
    total("ProvinceTotal", false, nullptr, &ProvinceTotals::netGST, &ProvinceTotals::netPST);
    auto& g = r.add_band("GrandTotal", 300);
    g.add(klv::report::line_control("?GrandTotal:Rule", 4650, 20, 1800, 0));
    g.add(klv::report::text_control("?GrandTotal:Text", 1000, 70, 2700, 160, "Total Net Due"));
    g.add(num("?GrandTotal:GST", 4650, 900, [this] { return amount(totalGST_); })).y = 70;
    g.add(num("?GrandTotal:PST", 5550, 900, [this] { return amount(totalPST_); })).y = 70;
    auto& left = r.add_band("LeftOut", 200);
    left.add(str("?LeftOut", 0, 7500, [this] { return LeftOutText(); })).y = 30;
  }

  std::string LeftOutText() const { return reports::LeftOutText(leftOut_, "vendor, customer or tax code"); }

  // The report's own limit lines, three columns of four in the footer.
  void Limits(previewkit::ReportRun& run) {
    std::vector<std::string> lines;
    lines.push_back("Report Title: " + clip(APL.ReportTitle.str()));
    if (APL.SelectedDates == 1)
      lines.push_back("Invoice Dates: " + date_text(APL.DateFrom) + " to " + date_text(APL.DateTo));
    auto who = [&](int choice, Long from, Long to, const char* kind, const char* plural, const char* one,
                   const char* all, const char* listed, const char* single) {
      if (choice == 1) {
        lines.push_back(from != to ? std::string(plural) + std::to_string(from) + " to " + std::to_string(to)
                                   : std::string(one) + std::to_string(from));
      } else if (choice == 2) {
        std::vector<Long> ids;
        for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<Long>(APL.LimitID), kind))
          ids.push_back(l.NumericValue);
        if (ids.size() == 1) {
          lines.push_back(std::string(single) + std::to_string(ids[0]));
        } else {
          std::string line = listed;
          for (Long id : ids) line += " " + std::to_string(id);
          lines.push_back(klvmisc::CutListLine(line));
        }
      } else {
        lines.push_back(all);
      }
    };
    who(APL.SelectedRef, static_cast<Long>(APL.RefFrom.dec().to_int64()), static_cast<Long>(APL.RefTo.dec().to_int64()),
        "CustomerID", "Customers from ", "Customer: ", "All Customers", "Customers:", "Customer ");
    who(APL.SelectedVendors, APL.VendorFrom, APL.VendorTo, "VendorID", "Vendors from ", "Vendor: ", "All Vendors",
        "Vendors:", "Vendor ");
    RPTLIMITQ.free();
    for (auto& l : run.limits) l.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      RPTLIMITQ.buf = {};
      RPTLIMITQ.buf.RPTLINE = lines[i];
      RPTLIMITQ.add();
      if (i < 12) run.limits[i] = lines[i].substr(0, 100);
    }
  }

  bool InDates(Long d) const { return APL.SelectedDates != 1 || (d >= APL.DateFrom && d <= APL.DateTo); }

  ProvinceTotals& TotalsOf(const std::string& province) {
    for (auto& p : provinces_)
      if (p.province == province) return p;
    provinces_.push_back({});
    provinces_.back().province = province;
    return provinces_.back();
  }

  void Payables() {
    APINV.clear();
    if (APINV.set() != 0) return;
    while (APINV.next() == 0) {
      if (!InDates(API.InvoiceDate)) continue;
      if (API.VATaxAmount.is_zero() && API.PSTAmount.is_zero()) continue;
      const Long vendor = static_cast<Long>(API.VendorID);
      if (APL.SelectedVendors == 1 && (vendor < APL.VendorFrom || vendor > APL.VendorTo)) continue;
      if (APL.SelectedVendors == 2 && !FormatListHolds("VendorID", vendor)) continue;
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(API.VendorID);
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
        ++leftOut_;
        continue;
      }
      Line l;
      l.who = clip(APV.VendorName.str()) + " (" + std::to_string(API.VendorID) + ")";
      l.invoice = clip(API.InvoiceNo.str().substr(0, 15));
      l.date = API.InvoiceDate;
      l.gst = API.VATaxAmount.dec();
      l.pst = API.PSTAmount.dec();
      l.amount = API.ApprovedAmount.dec();
      l.province = ProvinceName(clip(API.PSTProvince.str()));
      totalGST_ = totalGST_ - l.gst;
      totalPST_ = totalPST_ - l.pst;
      auto& p = TotalsOf(l.province);
      p.apAmount += l.amount;
      p.apGST += l.gst;
      p.apPST += l.pst;
      p.netGST = p.netGST - l.gst;
      p.netPST = p.netPST - l.pst;
      ap_.push_back(std::move(l));
    }
  }

  void Receivables() {
    ARINV.clear();
    if (ARINV.set() != 0) return;
    while (ARINV.next() == 0) {
      if (!InDates(ARI.InvoiceDate)) continue;
      if (clip(ARI.TaxCode.str()).empty()) continue;
      ARTCODE.clear();
      ART.TaxCode = ARI.TaxCode;
      if (ARTCODE.get(ARTCODE.KeyTaxCode) != 0) {
        ++leftOut_;
        continue;
      }
      if (ART.GSTPST == 0) continue;
      const Long customer = static_cast<Long>(ARI.CustomerID);
      if (APL.SelectedRef == 1 && (customer < APL.RefFrom.dec().to_int64() || customer > APL.RefTo.dec().to_int64()))
        continue;
      if (APL.SelectedRef == 2 && !FormatListHolds("CustomerID", customer)) continue;
      ARCUST.clear();
      ARC.CustomerID = ARI.CustomerID;
      if (ARCUST.get(ARCUST.KeyCustomerID) != 0) {
        ++leftOut_;
        continue;
      }
      Line l;
      l.who = clip(ARC.CustomerName.str()) + " (" + std::to_string(ARI.CustomerID) + ")";
      l.invoice = clip(ARI.InvoiceNo.str());
      l.date = ARI.InvoiceDate;
      l.gst = ARI.GSTAmount.dec();
      l.pst = ARI.PSTAmount.dec();
      l.amount = ARI.InvoiceAmount.dec();
      l.province = ReceivableProvince(clip(ART.State.str()));
      totalGST_ += l.gst;
      totalPST_ += l.pst;
      auto& p = TotalsOf(l.province);
      p.arAmount += l.amount;
      p.arGST += l.gst;
      p.arPST += l.pst;
      p.netGST += l.gst;
      p.netPST += l.pst;
      ar_.push_back(std::move(l));
    }
  }

  // One side of a province, the receivables ("AR") or the payables ("AP"): its lines and its total.
  void Side(previewkit::ReportRun& run, const std::string& side, const std::vector<Line>& lines, const Dec& sum,
            const Dec& gst, const Dec& pst) {
    const std::string& province = totals_->province;
    for (const auto& l : lines)
      if (l.province == province) {
        line_ = &l;
        run.print(side + "Line");
        run.export_row(l.who + "\t" + l.invoice + "\t" + date_text(l.date, "@d01b") + "\t" + amount(l.amount, "@n-18.2") +
                       "\t" + amount(l.gst, "@n-18.2") + "\t" + amount(l.pst, "@n-18.2") + "\t" + l.province);
      }
    totalString_ = "Total " + side + " for " + province.substr(0, 20);
    run.print(side + "Total");
    run.export_row("\t" + totalString_ + "\t\t" + amount(sum, "@n-18.2") + "\t" + amount(gst, "@n-18.2") + "\t" +
                   amount(pst, "@n-18.2"));
    run.export_row("");
  }

  void Body(previewkit::ReportRun& run) {
    Payables();
    Receivables();
    for (const auto& p : provinces_) {
      totals_ = &p;
      Side(run, "AR", ar_, p.arAmount, p.arGST, p.arPST);
      Side(run, "AP", ap_, p.apAmount, p.apGST, p.apPST);
      totalString_ = "Net Due for " + p.province.substr(0, 20);
      run.print("ProvinceTotal");
      run.export_row("\t\t" + totalString_ + "\t\t" + amount(p.netGST, "@n-18.2") + "\t" + amount(p.netPST, "@n-18.2"));
      run.export_row("");
    }
    if (!provinces_.empty()) {
      run.print("GrandTotal");
      run.export_row("\t\tTotal Net Due:\t\t" + amount(totalGST_, "@n-18.2") + "\t" + amount(totalPST_, "@n-18.2"));
      run.export_row("");
    }
    if (leftOut_ != 0 && !provinces_.empty()) {
      run.print("LeftOut");
      run.export_row(LeftOutText());
    }
  }
};

}  // namespace

std::string ProvinceName(const std::string& code) {
  for (const auto& p : Provinces)
    if (code == p.code) return p.name;
  return code;
}

const FormatFamily& GSTPSTFamily() {
  static const FormatFamily family = NamedFamily(
      {.report = "GSTPST", .caption = "GST / PST Reporting", .procedure = "BrowseGSTPSTLimits",
       .insert_caption = "Adding a GST / PST Report", .change_caption = "Changing a GST / PST Report"},
      [] { UpdateGSTPSTLimits(); }, [] { PrintGSTPST(); });
  return family;
}

}  // namespace reports

void BrowseGSTPSTLimits() { reports::BrowseFormats(reports::GSTPSTFamily()); }

void UpdateGSTPSTLimits() { reports::RunFormatForm<reports::GSTPSTForm>(); }

void PrintGSTPST() { reports::Liability().Run(); }

}  // namespace klvap
