// The sales tax report by state and its saved formats: the format form with its state rows,
// the paid taxed invoices and their lines grouped by the vendor's state or province, and
// the formats window with its Canadian title.
#include "klvap/reports/TaxReport.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/reports/GSTPST.hpp"
#include "klvap/reports/PrintAPProof.hpp"
#include "klvap/reports/ReportCells.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/shared/FormatLists.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace reports {

namespace {

using namespace klvap::window_names;
using klv::rt::Dec;
using klv::rt::Long;

// COUNTRY is clipped and compared exactly, so only the text "Canada" brings the GST and PST
// columns, the province list and the Canadian captions; a blank or differently cased value gets
// the state layout.
bool Canada() { return clip(COUNTRY.str()) == "Canada"; }

const char* const States =
    "All|AB|AL|AK|AZ|AR|BC|CA|CO|CT|DE|DC|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|MB|ME|MD|MA|MI|MN|MS|MO|MT|NB|NE|NL|NS|NT|"
    "NU|NV|NH|NJ|NM|NY|NC|ND|OH|OK|ON|OR|PA|PE|PR|QC|RI|SC|SD|SK|TN|TX|UT|VT|VA|WA|WV|WI|WY|YT|OS";
const char* const CanadianProvinces = "All|AB|BC|MB|NB|NL|NS|NT|NU|ON|PE|QC|SK|YT";

struct StateRow {
  const char* code;
  const char* name;
};
// The states' names (and "OS"); a province's is the GST/PST report's, ProvinceName.
const StateRow StateNames[] = {
    {"AL", "Alabama"},        {"AK", "Alaska"},        {"AZ", "Arizona"},        {"AR", "Arkansas"},
    {"CA", "California"},     {"CO", "Colorado"},      {"CT", "Connecticut"},    {"DE", "Delaware"},
    {"DC", "District of Columbia"}, {"FL", "Florida"}, {"GA", "Georgia"},        {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},      {"IN", "Indiana"},        {"IA", "Iowa"},
    {"KS", "Kansas"},         {"KY", "Kentucky"},      {"LA", "Louisiana"},      {"ME", "Maine"},
    {"MD", "Maryland"},       {"MA", "Massachusetts"}, {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},      {"MT", "Montana"},        {"NE", "Nebraska"},
    {"NV", "Nevada"},         {"NH", "New Hampshire"}, {"NJ", "New Jersey"},     {"NM", "New Mexico"},
    {"NY", "New York"},       {"NC", "North Carolina"}, {"ND", "North Dakota"},  {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},        {"PA", "Pennsylvania"},   {"PR", "Puerto Rico"},
    {"RI", "Rhode Island"},   {"SC", "South Carolina"}, {"SD", "South Dakota"},  {"TN", "Tennessee"},
    {"TX", "Texas"},          {"UT", "Utah"},          {"VT", "Vermont"},        {"VA", "Virginia"},
    {"WA", "Washington"},     {"WV", "West Virginia"}, {"WI", "Wisconsin"},      {"WY", "Wyoming"},
    {"OS", "Overseas"}};

// ---- the format form -------------------------------------------------------------------------

const char* const JobCostControls[] = {"?JobGroup", "?APL:InvoiceType", "?APL:NonJob"};

// The form edits the APL record in place: build binds the controls to its fields, Defaults fills
// them, and the report's Select later reads the same fields. The window w is a member handed to
// the base, so it lives as long as the form.
struct TaxForm : FormatForm {
  klv::ui::Window w{"Tax Report"};
  TaxForm() : FormatForm(TaxReportFamily(), w) {}

  void Defaults() override {
    APL.BarColor = DefaultBarColour;
    APL.LabelFormat = "All States";
    APL.PrintOrder = "d";
    APL.ReportFormat = "S";
    APL.InvoiceType = "A";
  }

  void ShowChoices() override {
    // The drop list has an entry "All" but none reading "All States", so the long form that
    // Defaults sets is turned into the short one before display. Select tests just the first three
    // letters and takes either.
    if (clip(APL.LabelFormat.str()) == "All States") APL.LabelFormat = "All";
    EnableRange(VendorRange(), "?EditVendorList", APL.SelectedVendors);
    EnableRange(JobRange(), "?EditJobList", APL.SelectedJobs);
    EnableDates(APL.SelectedDates != 0);
    ShowBarColour();
    if (w.is_open()) w.display();
  }

  void build() {
    w.help = "UpdateAPTaxReportLimits";
    auto& all = AddTitleUserLock();

    AddVendorGroup(all, "@n_6b");

    AddOption(all, "?APL:PrintOrder", "Print Order", ref(APL.PrintOrder), {{"Invoice Date", "d"}, {"Vendor Name", "v"}});
    AddOrientation(all);

    auto& states = w.add(ControlKind::Group, "?StatesGroup", Canada() ? "Provinces" : "States", &all);
    w.add(ControlKind::Prompt, "?LabelFormat:Prompt", Canada() ? "Provinces to include" : "States to include", &states);
    w.add(ControlKind::DropList, "?APL:LabelFormat", "", &states)
        .bind(ref(APL.LabelFormat))
        .choices(Canada() ? CanadianProvinces : States);

    auto& dates = w.add(ControlKind::Group, "?DatesGroup", "Paid Dates", &all);
    w.add(ControlKind::Check, "?APL:SelectedDates", "Select Invoice Paid Dates", &dates).bind(ref(APL.SelectedDates));
    AddDateEntries(dates, {});

    AddJobGroup(all, "Jobs");
    ChoiceControl("?APL:SelectedDates");
    RangeDefault("?APL:VendorTo", ref(APL.VendorTo), ref(APL.VendorFrom));

    AddOption(all, "?APL:InvoiceType", "Invoice Types", ref(APL.InvoiceType),
              {{"All Invoice Types", "A"}, {"Trade Invoices Only", "T"}, {"Subcontract Invoices Only", "S"}});
    // The stored number selects by the job on the invoice itself: 1 drops invoices with a blank
    // job, 2 drops those with a job, and 0 drops neither. It is separate from the job range, which
    // works on the invoice's lines.
    AddOption(all, "?APL:NonJob", "Job or Non Job", ref(APL.NonJob),
              {{"All Invoices", "0"}, {"Job Invoices Only", "1"}, {"Non-Job Invoices Only", "2"}});
    AddOption(all, "?APL:ReportFormat", "Report Format", ref(APL.ReportFormat), {{"Summary", "S"}, {"Detail", "D"}});
    AddBarsGroup(all);
    w.add(ControlKind::Button, "?LoadDefaults", "Load Defaults", &all);

    FinishWithButtons({"?APL:JobFrom", "?APL:JobTo"}, true, [this] { place(); });
  }

  // Rows give left, top, width and height. The left column runs from 4 to 4 + 196 = 200 and the
  // right one starts at 206; the print order group ends at 92 + 24 = 116, four units above the
  // orientation group at 120. Making a group taller means moving what stands below it.
  void place() {
    PlaceRangeGroup("Vendor", {4, 24, 196, 184, 96});
    PlaceRangeGroup("Job", {206, 24, 196, 184, 96});
    Place({
        {"?APL:PrintOrder", 4, 92, 196, 24},
        {"?APL:PrintOrder:Radio1", 12, 102, 70, 10},
        {"?APL:PrintOrder:Radio2", 100, 102, 70, 10},
        {"?APL:Orientation", 4, 120, 196, 24},
        {"?APL:Orientation:Radio1", 12, 130, 60, 10},
        {"?APL:Orientation:Radio2", 100, 130, 70, 10},
        {"?StatesGroup", 4, 148, 196, 26},
        {"?LabelFormat:Prompt", 10, 159, 80, 10},
        {"?APL:LabelFormat", 100, 158, 50, 11},
        {"?DatesGroup", 4, 178, 196, 44},
        {"?APL:SelectedDates", 10, 188, 120, 10},
        {"?DateFrom:Prompt", 10, 205, 20, 10},
        {"?APL:DateFrom", 32, 204, 50, 11},
        {"?CalendarFrom", 83, 203, 16, 14},
        {"?DateTo:Prompt", 104, 205, 14, 10},
        {"?APL:DateTo", 120, 204, 50, 11},
        {"?CalendarTo", 171, 203, 16, 14},
        {"?APL:InvoiceType", 206, 92, 196, 44},
        {"?APL:InvoiceType:Radio1", 212, 102, 120, 10},
        {"?APL:InvoiceType:Radio2", 212, 113, 120, 10},
        {"?APL:InvoiceType:Radio3", 212, 124, 120, 10},
        {"?APL:NonJob", 206, 140, 196, 44},
        {"?APL:NonJob:Radio1", 212, 150, 120, 10},
        {"?APL:NonJob:Radio2", 212, 161, 120, 10},
        {"?APL:NonJob:Radio3", 212, 172, 120, 10},
        {"?APL:ReportFormat", 206, 188, 130, 24},
        {"?APL:ReportFormat:Radio1", 212, 198, 54, 10},
        {"?APL:ReportFormat:Radio2", 268, 198, 54, 10},
        {"?LoadDefaults", 342, 194, 60, 14},
    });
    PlaceBarsGroup(206, 214, 28);
    PlaceFormFoot({.y = 250, .ok_x = 170, .step = 58, .save_x = 4, .width = 406, .group_height = 246, .height = 270});
  }

  Level Init() override {
    // StartFormat receives build and must come first, since the loop after it looks up controls
    // that build adds. A result other than Benign ends Init before the form is shown.
    if (const Level l = StartFormat("UpdateAPTaxReportLimits", [this] { build(); }); l != Level::Benign) return l;
    for (const char* c : JobCostControls) w.control(c).hidden = GENERIC != 0;
    if (APL.BarColor == 0) APL.BarColor = DefaultBarColour;
    return ShowFormat();
  }

  // Choosing a vendor option shows its controls at once.
  Level TakeSelected() override {
    // rfind with position 0 matches only at the start, so "?APL:SelectedVendors:Radio1" and its
    // sisters pass. Update must run before ShowChoices, which reads APL.SelectedVendors to set the
    // vendor controls.
    if (std::string(w.field()).rfind("?APL:SelectedVendors:Radio", 0) == 0) {
      Update();
      ShowChoices();
    }
    return FormatForm::TakeSelected();
  }
};

// ---- the report ----------------------------------------------------------------------------------

std::string trim(const std::string& s) { return TrimBlanks(s); }
std::string amount(const Dec& d, const char* picture = "@n-21.2b") { return trim(klv::rt::format(klv::rt::Value(d), picture)); }

// The sums of a state's or of all the invoices printed: amount, tax and PST.
struct Sums {
  Dec invoiced, tax, pst;
  void Add(const Dec& a, const Dec& t, const Dec& p) {
    invoiced += a;
    tax += t;
    pst += p;
  }
  // Their export row under `caption` (the PST in Canada only).
  std::string Row(const std::string& caption, bool canada) const {
    // The four leading tabs skip Vendor ID, Vendor Name, Invoice Number and Paid Date, so the
    // caption falls under Description and the sums under their amount headings. A change to the
    // export headings in Run must be followed here.
    std::string row = "\t\t\t\t" + caption + "\t" + amount(invoiced, "@n-18.2") + "\t" + amount(tax, "@n-18.2");
    if (canada) row += "\t" + amount(pst, "@n-18.2");
    return row;
  }
};

// A copy of what prints, taken while the invoice and vendor records are current, because the next
// read replaces them. The state is the vendor's and decides the group.
struct Invoice {
  klv::rt::ULong vendorId = 0, invoiceId = 0;
  std::string vendorName, invoiceNo, description, state, type;
  Long paid = 0;
  Dec amount, tax, pst;
};
struct LineItem {
  klv::rt::ULong invoiceId = 0;
  std::string text;
  Dec amount, tax, pst;
};

// Run hands the layout, start and record steps to the report engine. Layout only sets up bands
// whose cells are functions reading inv_, line_, header_ and the sums; Body gathers the rows
// through Select, points those members at the current row and then prints the band. A band printed
// before its member is set would read a null pointer or the previous row.
class SalesTax {
 public:
  void Run() {
    previewkit::ReportDefinition d = FormatReportDefinition("PrintAPTaxReport");
    d.pdf = previewkit::PdfStyle::Asking;
    d.pdf_name = "Sales Tax Report by State.pdf";
    d.notice = previewkit::Notice::Counted;
    d.counted = &APINV;
    // Canada has eight columns and elsewhere there are seven. The rows built in Body and in
    // Sums::Row follow this order, so the three must change together.
    d.export_headings = {Canada() ? "Vendor ID\tVendor Name\tInvoice Number\tPaid Date\tDescription\tInvoice Amount\tGST "
                                    "Amount\tPST Amount"
                                  : "Vendor ID\tVendor Name\tInvoice Number\tPaid Date\tDescription\tInvoice Amount\tTax "
                                    "Amount"};
    d.footer = previewkit::Footer::Limits;
    d.export_limits = 9;
    d.bars = true;
    d.shaded_bands = {"StateHeader", "Detail", "LineItem", "StateTotals", "GrandTotals", "LeftOut"};
    d.landscape = true;
    d.layout = [this](previewkit::ReportRun& run) { Layout(run); };
    d.start = [this](previewkit::ReportRun& run) { Start(run); };
    d.record = [this](previewkit::ReportRun& run) { Body(run); };
    klvap::RunReport(d);
  }

 private:
  std::vector<Invoice> invoices_;
  std::vector<LineItem> lines_;
  // Both point into the vectors above. They stay valid because Body sets them after Select has
  // finished filling and sorting; adding a row during printing could move the elements and leave
  // them dangling.
  const Invoice* inv_ = nullptr;
  const LineItem* line_ = nullptr;
  std::string header_, totalString_;
  Sums total_, grand_;
  long leftOut_ = 0;

  using Use = std::function<std::string()>;
  static klv::report::Control str(const std::string& eq, Long x, Long w, Use use) {
    return TextCell(eq, x, 0, w, "@s100", std::move(use));
  }
  static klv::report::Control num(const std::string& eq, Long x, Long w, Use use) { return AmountCell(eq, x, 0, w, std::move(use)); }

  void Layout(previewkit::ReportRun& run) {
    auto& r = run.report;
    const bool ca = Canada();
    previewkit::standard_layout(run, {{0, 2000, "Vendor ID / Name"},
                                      {2050, 900, "Invoice Number"},
                                      {2950, 600, "Paid Date"},
                                      {3550, 1400, "Description"},
                                      {ca ? 4750 : 5100, 900, "Invoice Amount", true},
                                      {5700, 900, "GST Amount", true},
                                      {6600, 900, ca ? "PST Amount" : "Tax Amount", true}});
    if (!ca) r.hide("?HEADING6");
    r.title = "Sales Tax Report by State";
    run.title = r.title;
    const Long amountX = ca ? 4750 : 5100, taxX = ca ? 5700 : 6600;
    auto& detail = r.add_band("Detail", 170);
    detail.add(str("?IQVendorID", 0, 450, [this] { return trim(klv::rt::format(klv::rt::Value(static_cast<std::int64_t>(inv_->vendorId)), "@n_6")); }));
    detail.add(str("?IQVendorName", 450, 1550, [this] { return inv_->vendorName; }));
    detail.add(str("?IQInvoiceNo", 2050, 900, [this] { return inv_->invoiceNo; }));
    detail.add(str("?IQInvoiceDate", 2950, 600, [this] { return trim(klv::rt::format(klv::rt::Value(inv_->paid), "@d01b")); }));
    // The width stops 50 short of the amount column: 3550 + 1150 = 4700 before 4750 in Canada,
    // 3550 + 1500 = 5050 before 5100 elsewhere.
    detail.add(str("?IQDescription", 3550, ca ? 1150 : 1500, [this] { return inv_->description; }));
    detail.add(num("?IQAmount", amountX, 900, [this] { return amount(inv_->amount); }));
    detail.add(num("?IQTax", taxX == 6600 ? 6600 : 5700, 900, [this] { return amount(inv_->tax); }));
    if (ca) detail.add(num("?IQPST", 6600, 900, [this] { return amount(inv_->pst); }));
    auto& li = r.add_band("LineItem", 170);
    li.add(klv::report::text_box("?LOC:DetailDescription", 450, 0, amountX - 500, klv::report::DEFAULT_SIZE,
                                 [this](const std::string&) { return line_->text; }));
    li.add(num("?DQAmount", amountX, 900, [this] { return amount(line_->amount); }));
    li.add(num("?DQTaxAmount", ca ? 5700 : 6600, 900, [this] { return amount(line_->tax); }));
    if (ca) li.add(num("?DQPSTAmount", 6600, 900, [this] { return amount(line_->pst); }));
    r.add_band("StateHeader", 260).add(str("?LOC:StateHeader", 0, 6000, [this] { return header_; })).y = 60;
    // A state's heading goes to the next page with its first line rather than end a page alone.
    r.band("StateHeader").keep_with_next = true;
    // The cells keep the pointer to the sums, not their values, so one band serves each state:
    // what prints is whatever total_ holds at the moment of run.print.
    auto totals = [&](const char* band, Use text, const Sums* sums) {
      auto& b = r.add_band(band, 300);
      const std::string e = std::string("?") + band + ":";
      b.add(klv::report::line_control(e + "Rule", amountX, 20, 7500 - amountX, 0));
      b.add(str(e + "Text", 2000, 2500, text)).y = 70;
      b.add(num(e + "Amount", amountX, 900, [sums] { return amount(sums->invoiced); })).y = 70;
      b.add(num(e + "Tax", ca ? 5700 : 6600, 900, [sums] { return amount(sums->tax); })).y = 70;
      if (ca) b.add(num(e + "PST", 6600, 900, [sums] { return amount(sums->pst); })).y = 70;
    };
    totals("StateTotals", [this] { return totalString_; }, &total_);
    totals("GrandTotals", [] { return std::string("Grand Totals"); }, &grand_);
    r.add_band("LeftOut", 220).add(str("?LeftOut", 0, 7500, [this] { return LeftOutText(); })).y = 40;
  }

  // The qualifier is needed because this member hides the free function of the same name.
  std::string LeftOutText() const { return reports::LeftOutText(leftOut_, "vendor"); }

  void Start(previewkit::ReportRun& run) {
    // Bold in the face and size each amount already prints in (the user's font, once applied).
    if (clip(APL.ReportFormat.str()) == "D")
      for (const char* c : {"?IQAmount", "?IQTax", "?IQPST"}) {
        // Layout adds the PST cell in Canada only, so elsewhere there is no "?IQPST" whose font
        // could be set.
        if (!Canada() && std::string(c) == "?IQPST") continue;
        run.report.own_font(c).weight = 700;
      }
  }

  void Select() {
    ManagedJobs limit = ManagedJobsEmployee();
    const std::string state = clip(APL.LabelFormat.str());
    const bool allStates = state.rfind("All", 0) == 0;
    // The paid invoices (of the dates chosen; with tax unless the tax comes from the lines)
    // are found by the database, reading only the fields the report prints or tests.
    klv::db::View paid(APINV);
    paid.project(APINV, {"InvoiceID", "VendorID", "InvoiceNo", "Type", "PayStatusFlag", "PaidDate", "JobID", "Description",
                         "ApprovedAmount", "Tax", "PSTAmount"});
    // With a job choice the invoice's own Tax is not used, since the tax is summed again from the
    // chosen lines; testing it here could drop an invoice whose lines carry tax. The zero test
    // further down covers both cases.
    paid.filter(APL.SelectedJobs == 0 ? "API:PayStatusFlag='P' AND API:Tax<>0" : "API:PayStatusFlag='P'");
    if (APL.SelectedDates == 1) paid.range("API:PaidDate", klv::rt::Value(APL.DateFrom), klv::rt::Value(APL.DateTo));
    paid.page_size(1000);
    APINV.clear();
    if (paid.open() != 0) return;
    while (paid.next() == 0) {
      if (API.PayStatusFlag.str() != "P") continue;
      if (APL.SelectedDates == 1 && (API.PaidDate < APL.DateFrom || API.PaidDate > APL.DateTo)) continue;
      const std::string type = APL.InvoiceType.str();
      if ((type == "T" || type == "S") && API.Type.str() != type) continue;
      const std::string job = clip(API.JobID.str());
      if ((APL.NonJob == 1 && job.empty()) || (APL.NonJob == 2 && !job.empty())) continue;
      const Long vendor = static_cast<Long>(API.VendorID);
      if (APL.SelectedVendors == 1 && (vendor < APL.VendorFrom || vendor > APL.VendorTo)) continue;
      if (APL.SelectedVendors == 2 && !FormatListHolds("VendorID", vendor)) continue;
      // A false answer can mean a job outside the user's or a job limit that could not be read.
      // failed tells them apart: the first skips this invoice, the second leaves the loop and is
      // reported after it.
      if (!ManagesJob(limit, job)) {
        if (limit.failed()) break;
        continue;
      }
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(API.VendorID);
      // The state is known only from the vendor, so an invoice without one cannot be placed in a
      // group. It is counted for the closing line even when a single state was chosen.
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
        ++leftOut_;
        continue;
      }
      if (!allStates && APV.State.str() != state) continue;
      Dec tax = API.Tax.dec(), pst = API.PSTAmount.dec();
      if (APL.SelectedJobs != 0) {
        // The tax starts again from nothing and takes up the lines whose job is chosen. With lines
        // of 5.00 for job 100 and 3.00 for job 200 and a range of 100 to 150, the tax is 5.00; the
        // approved amount further down stays the whole invoice's.
        tax = pst = Dec();
        const auto id = API.InvoiceID;
        APDETAIL.clear();
        APD.InvoiceID = id;
        // set starts the reading at the invoice's lines in key order, and the loop ends at the
        // first line of another invoice. Without the id test it would run on into the following
        // invoices.
        if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
          while (APDETAIL.next() == 0 && APD.InvoiceID == id) {
            const std::string lineJob = clip(APD.JobID.str());
            // Jobs are compared as text, so "1000" lies between "100" and "200". In the list case
            // a line with no job does not count; in the range case it counts when JobFrom is
            // blank.
            const bool counts = APL.SelectedJobs == 1
                                    ? lineJob >= clip(APL.JobFrom.str()) && lineJob <= clip(APL.JobTo.str())
                                    : APL.SelectedJobs == 2 && !lineJob.empty() && FormatListHolds("JobID", lineJob);
            if (!counts) continue;
            tax += APD.TaxAmount.dec();
            pst += APD.PSTAmount.dec();
          }
      }
      // A job choice can leave an invoice with no tax on the lines that count, or with plus and
      // minus cancelling out; such an invoice is not printed. Negative tax is kept, which lets a
      // reversal offset its original.
      if (tax.is_zero()) continue;
      Invoice i;
      i.vendorId = static_cast<klv::rt::ULong>(API.VendorID);
      i.invoiceId = API.InvoiceID;
      i.vendorName = clip(APV.VendorName.str());
      i.invoiceNo = clip(API.InvoiceNo.str().substr(0, 20));
      i.description = clip(API.Description.str());
      i.state = clip(APV.State.str());
      i.type = API.Type.str();
      i.paid = API.PaidDate;
      i.amount = API.ApprovedAmount.dec();
      i.tax = tax;
      i.pst = pst;
      if (i.type == "T" && clip(APL.ReportFormat.str()) == "D") {
        APDETAIL.clear();
        APD.InvoiceID = static_cast<Long>(i.invoiceId);
        if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
          while (APDETAIL.next() == 0 && static_cast<klv::rt::ULong>(APD.InvoiceID) == i.invoiceId) {
            const Dec quantity = APD.Quantity.dec().round(2);
            // The price is worked out from the line: 31.00 for a quantity of 2.5 gives 12.40. The
            // quantity is rounded first, so 0.004 becomes zero; the division is then skipped, and
            // LineItemText leaves out quantity and price.
            const Dec unitPrice = quantity.is_zero() ? Dec() : Dec::div(APD.Amount.dec(), quantity).round(2);
            lines_.push_back({i.invoiceId, LineItemText(clip(APD.Description.str()), quantity, clip(APD.UnitName.str()), unitPrice),
                              APD.TotalAmount.dec(), APD.TaxAmount.dec(), APD.PSTAmount.dec()});
          }
      }
      invoices_.push_back(std::move(i));
    }
    if (limit.failed()) {
      // The managed jobs could not be read: nothing prints rather than every job.
      invoices_.clear();
      lines_.clear();
      klv::ui::message(limit.error, "", klv::ui::MessageIcon::None);
      return;
    }
    const bool byVendor = APL.PrintOrder.str() == "v";
    // Groups follow the code, not the name: AK, Alaska, comes before AL, Alabama. Body relies on
    // equal states standing together. Within a state, vendor order compares names and then paid
    // dates, and rows that tie stay in the order they were read.
    std::stable_sort(invoices_.begin(), invoices_.end(), [byVendor](const Invoice& a, const Invoice& b) {
      if (a.state != b.state) return a.state < b.state;  // a blank state first
      if (byVendor && a.vendorName != b.vendorName) return a.vendorName < b.vendorName;
      return a.paid < b.paid;
    });
  }

  std::string Cells(std::initializer_list<std::string> cells) {
    std::string out;
    bool first = true;
    for (const auto& c : cells) {
      out += (first ? "" : "\t") + c;
      first = false;
    }
    return out;
  }

  // Called when a group is complete. total_ is cleared only after both the printed band and the
  // export row have read it; grand_ is left to run on.
  void StateTotals(previewkit::ReportRun& run, const std::string& state) {
    totalString_ = state.empty() ? (Canada() ? "Totals for No Province" : "Totals for No State")
                                 : "Totals for " + StateName(state);
    run.print("StateTotals");
    run.export_row(total_.Row(totalString_, Canada()));
    total_ = Sums();
  }

  void Body(previewkit::ReportRun& run) {
    Select();
    const bool ca = Canada();
    // "ZZ" marks that no group has been opened. An empty string would not do, because invoices of
    // vendors with no state form a group of their own and sort first.
    std::string previous = "ZZ";
    int groups = 0;
    for (const auto& i : invoices_) {
      inv_ = &i;
      // A change of state closes the old group and opens the next. For AZ, AZ, CA that gives the
      // AZ heading, two invoices, the AZ totals, the CA heading and one invoice; the CA totals
      // follow after the loop.
      if (i.state != previous) {
        if (previous != "ZZ") StateTotals(run, previous);
        header_ = i.state.empty() ? (ca ? "Payments Made to Vendors with No Province Specified"
                                        : "Payments Made to Vendors with No State Specified")
                                  : "Payments Made to Vendors in " + StateName(i.state);
        run.print("StateHeader");
        run.export_row(header_);
        ++groups;
        previous = i.state;
      }
      run.print("Detail");
      std::string row = trim(klv::rt::format(klv::rt::Value(static_cast<std::int64_t>(i.vendorId)), "@n_5")) + "\t" +
                        i.vendorName + "\t" + i.invoiceNo + "\t" + trim(klv::rt::format(klv::rt::Value(i.paid), "@d01b")) +
                        "\t" + i.description + "\t" + amount(i.amount, "@n-18.2") + "\t" + amount(i.tax, "@n-18.2");
      if (ca) row += "\t" + amount(i.pst, "@n-18.2");
      run.export_row(row);
      if (i.type == "T" && clip(APL.ReportFormat.str()) == "D")
        for (const auto& l : lines_)
          if (l.invoiceId == i.invoiceId) {
            line_ = &l;
            run.print("LineItem");
            // Two tabs put the text under Invoice Number and three more put the amounts under
            // Invoice Amount and the tax column, in line with the invoice rows.
            std::string r = "\t\t" + l.text + "\t\t\t" + amount(l.amount, "@n-18.2") + "\t" + amount(l.tax, "@n-18.2");
            if (ca) r += "\t" + amount(l.pst, "@n-18.2");
            run.export_row(r);
          }
      // The invoice is added once, from its own figures; the line items printed above are detail
      // and do not enter the sums.
      total_.Add(i.amount, i.tax, i.pst);
      grand_.Add(i.amount, i.tax, i.pst);
    }
    // The loop closes a group only when the next begins, so the last is closed here. With no
    // invoices previous is still "ZZ" and no totals print.
    if (previous != "ZZ") StateTotals(run, previous);
    if (groups > 1) {
      run.print("GrandTotals");
      run.export_row(grand_.Row("Grand Totals", ca));
    }
    if (leftOut_ != 0 && !invoices_.empty()) {
      run.print("LeftOut");
      run.export_row(LeftOutText());
    }
  }
};

}  // namespace

std::string StateName(const std::string& code) {
  for (const auto& s : StateNames)
    if (code == s.code) return s.name;
  return ProvinceName(code);  // a province's name, or the code as it is
}

std::string LineItemText(const std::string& description, const Dec& quantity, const std::string& unit,
                         const Dec& unitPrice) {
  std::string text = "Detail: " + description;
  if (quantity.is_zero()) return text;
  return clip(text) + " " + quantity.to_string() + " " + clip(unit) + " @ " + unitPrice.to_string();
}

const FormatFamily& TaxReportFamily() {
  static const FormatFamily family = NamedFamily(
      {.report = "Tax Report", .caption = "Sales Tax Report by State", .procedure = "BrowseAPTaxReportLimits",
       .insert_caption = "Adding a Tax Report ", .change_caption = "Changing a Tax Report",
       .favourite_name = "A/P Sales Tax Report"},
      [] { UpdateAPTaxReportLimits(); }, [] { PrintAPTaxReport(); });
  return family;
}

}  // namespace reports

void BrowseAPTaxReportLimits() {
  // The Canadian title is the family's, for this opening.
  reports::FormatFamily family = reports::TaxReportFamily();
  // The change is made to a copy, so the shared object that TaxReportFamily returns, on which the
  // format form is also built, keeps its own caption.
  if (reports::Canada()) family.caption = "Tax Report by Province";
  reports::BrowseFormats(family);
}

void UpdateAPTaxReportLimits() { reports::RunFormatForm<reports::TaxForm>(); }

// A new object for each print starts with empty lists, zero sums and no left-out count, so nothing
// carries over from an earlier run.
void PrintAPTaxReport() { reports::SalesTax().Run(); }

}  // namespace klvap
