// The posted invoice analysis's saved formats: the family's table and its print (the
// user-defined test flags, the list mode a View asks for, the aging dispatcher), the format
// form with its enabling rules, fiscal periods, payable accounts and the pay-status dialog
// that OK opens when no pay status is ticked, and "Save and &View".
#include "klvap/aging/AgingFormats.hpp"

#include <string>
#include <tuple>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/PrintAPAgingServer.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/BROWSEGLFISCAL.hpp"

namespace klvap {

namespace reports {

int AgingListValue(const std::string& reportFormat, int other) {
  if (reportFormat == "St") return 1;
  if (reportFormat == "Su") return 2;
  if (reportFormat == "De") return 3;
  if (reportFormat == "Ag") return 4;
  if (reportFormat == "To") return 5;
  if (reportFormat == "Co") return 0;
  return other;
}

namespace {

using namespace klvap::window_names;

// The user-defined test flags of the format in the buffer, from its LIMLIST rows.
void SetTestFlags() {
  auto& m = aging::Aging();
  m.AgingHasVendorTests = 0;
  m.AgingHasJobTests = 0;
  klv::abc::BufferGuard keep(LL);
  for (const auto& row : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, std::string("APLimits"),
                                       static_cast<klv::rt::Long>(APL.LimitID))) {
    const std::string kind = clip(row.LimitType.str());
    if (kind == "APVendorUD") m.AgingHasVendorTests = 1;
    if (kind == "JCHeaderUD") m.AgingHasJobTests = 1;
  }
}

// The family's printout of the format in the buffer (its id in REPORTFILTER): a View
// (ListOnly 1) shows the list of its report format, a co-payee format prints.
void PrintAgingFormat() {
  SetTestFlags();
  auto& m = aging::Aging();
  if (m.ListOnly == 1) m.ListOnly = static_cast<klv::rt::Byte>(AgingListValue(APL.ReportFormat.str(), 1));
  PrintAPAgingServer();
}

// A fiscal period's label (its description), blank when there is no such period.
std::string PeriodLabel(long period) {
  klv::abc::BufferGuard keep(GLF);
  GLFISCAL.clear();
  GLF.FiscalPeriod = static_cast<klv::rt::Short>(period);
  if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown) != 0) return {};
  return clip(GLF.Label.str());
}

// What the pay-status dialog was left with.
enum class PayStatusChoice { OpenAndReady, Paid, Unposted, Other };

// "Posted Invoice Analysis": the default pay status of a format saved without one, and the
// fiscal period kept in APL:RefFrom.
struct PayStatusDialog : klv::abc::WindowManager {
  klv::ui::Window w{"Posted Invoice Analysis"};
  klv::rt::Decimal<13, 0> Period;
  klv::rt::Text<10> Label;
  PayStatusChoice choice = PayStatusChoice::Other;

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    ProcedureName = "AgingPayStatus";  // its place kept apart from the form's
    w.help = "UpdateAPAgingLimits";
    w.add(ControlKind::String, "?Text1", "Please select a default pay status.");
    w.add(ControlKind::String, "?Text2", "No listing is possible without selecting a pay status.");
    w.add(ControlKind::Prompt, "?Period:Prompt", "Fiscal Period:");
    w.add(ControlKind::Entry, "?Period").bind(ref(Period)).pict("@n13").alert(Key::Enter);
    w.add(ControlKind::String, "?Label").bind(ref(Label)).pict("@s10");
    w.add(ControlKind::Button, "?Refresh", "Refresh");
    w.add(ControlKind::Button, "?OpenReady", "&Open and Ready").make_default();
    w.add(ControlKind::Button, "?Paid", "&Paid");
    w.add(ControlKind::Button, "?Unposted", "&Unposted");
    w.add(ControlKind::Button, "?Other", "&Other");
    const struct {
      const char* equate;
      int x, y, width, height;
    } at[] = {
        {"?Text1", 8, 6, 220, 10},          {"?Text2", 8, 18, 220, 10},     {"?Period:Prompt", 8, 35, 50, 10},
        {"?Period", 60, 34, 50, 11},        {"?Label", 114, 35, 50, 10},    {"?Refresh", 168, 32, 56, 14},
        {"?OpenReady", 8, 54, 60, 14},      {"?Paid", 72, 54, 48, 14},      {"?Unposted", 124, 54, 52, 14},
        {"?Other", 180, 54, 44, 14},
    };
    for (const auto& a : at) w.control(a.equate).place(a.x, a.y, a.width, a.height);
    w.place = {0, 0, 232, 76};
    window = &w;
    // The period kept in the format, when it is one of the ledger's.
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(APL.RefFrom.dec().to_int64());
    if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp) == 0) {
      Period = static_cast<long>(GLF.FiscalPeriod);
      Label = GLF.Label.str();
    }
    Open();
    return Level::Benign;
  }

  // Refresh: the typed period, or the first in descending order when there is none.
  void Refresh() {
    w.update("?Period");
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(Period.dec().to_int64());
    if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown) != 0) {
      GLFISCAL.clear();
      if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodDown) != 0 || GLFISCAL.next() != 0) {
        Label = "";
        w.display();
        return;
      }
    }
    Period = static_cast<long>(GLF.FiscalPeriod);
    Label = GLF.Label.str();
    APL.RefFrom = static_cast<long>(GLF.FiscalPeriod);
    w.display();
  }

  void Choose(PayStatusChoice c) {
    choice = c;
    w.post(Event::CloseWindow);
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Refresh") {
      Refresh();
    } else if (f == "?Period") {
      GLFISCAL.clear();
      GLF.FiscalPeriod = static_cast<klv::rt::Short>(Period.dec().to_int64());
      if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown) == 0) {
        APL.RefFrom = static_cast<long>(GLF.FiscalPeriod);
        Label = GLF.Label.str();
      } else {
        Label = "";
      }
      w.display("?Label");
    } else if (f == "?OpenReady") {
      APL.PayStatusOpen = 1;
      APL.PayStatusReady = 1;
      Choose(PayStatusChoice::OpenAndReady);
    } else if (f == "?Paid") {
      APL.PayStatusPaid = 1;
      Choose(PayStatusChoice::Paid);
    } else if (f == "?Unposted") {
      APL.PayStatusUnposted = 1;
      Choose(PayStatusChoice::Unposted);
    } else if (f == "?Other") {
      Choose(PayStatusChoice::Other);
    }
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey && w.field() == "?Period" && w.keycode() == Key::Enter) {
      Refresh();
      return Level::Notify;
    }
    return WindowManager::TakeFieldEvent();
  }
};

// Closed without a button, the dialog answers "&Other".
PayStatusChoice AskPayStatus() {
  PayStatusDialog dialog;
  (void)dialog.Run();
  return dialog.choice;
}

const char* const PeriodControls[] = {"?FPFrom:Prompt", "?APL:FPFrom", "?LookupFPFrom",
                                      "?FPTo:Prompt",   "?APL:FPTo",   "?LookupFPTo"};
const char* const CheckControls[] = {"?NameFrom:Prompt", "?APL:NameFrom", "?NameTo:Prompt", "?APL:NameTo"};
const char* const DateTypeRadios[] = {"?APL:DateLimitType:Radio1", "?APL:DateLimitType:Radio2",
                                      "?APL:DateLimitType:Radio3"};
// Disabled for a co-payee format.
const char* const NotForCoPayees[] = {"?APL:InvoicePrintOrder", "?PayStatusGroup",       "?APL:DateLimitType:Radio2",
                                      "?APL:SeparateByJob",     "?APL:VendorsWithNoInvoices", "?APL:RetentionInAging",
                                      "?APL:SelectedCostCodes", "?APL:PrintOrder"};
// Hidden when the company runs without job cost (their stored values stay).
const char* const JobCostControls[] = {"?APL:JobNonJob", "?JobGroup", "?InvoiceTypeGroup", "?APL:PrintOrder"};

struct AgingForm : FormatForm {
  klv::ui::Window w{"Posted Invoice Analysis"};
  klv::rt::Text<20> FPFromLabel, FPToLabel;
  AgingForm() : FormatForm(AgingFamily(), w) {}

  void Defaults() override {
    APL.InvoiceType = "B";
    APL.PayStatusOpen = 1;
    APL.PayStatusReady = 1;
    APL.DateLimitType = "I";
    APL.ReportFormat = "St";
    APL.InvoicePrintOrder = "P";
    APL.JobNonJob = "B";
    APL.CostCodeTo = "A";
    APL.LabelFormat = "User";
    APL.PrintOrder = "B";
    APL.BarColor = DefaultBarColour;
  }

  bool DefaultsDeleteLists() const override { return true; }

  // Records from older data: codes the form does not know become its defaults.
  static void Correct() {
    const std::string jobs = clip(APL.JobNonJob.str());
    if (jobs != "J" && jobs != "N" && jobs != "B") APL.JobNonJob = "B";
    const std::string order = clip(APL.CostCodeTo.str());
    if (order != "A" && order != "N") APL.CostCodeTo = "A";
    if (clip(APL.PrintOrder.str()).empty()) APL.PrintOrder = "B";
    if (clip(APL.Orientation.str()).empty()) APL.Orientation = "P";
    if (APL.BarColor == 0) APL.BarColor = DefaultBarColour;
  }

  void ShowPeriodLabels() {
    FPFromLabel = APL.FPFrom.dec().to_int64() != 0 ? PeriodLabel(APL.FPFrom.dec().to_int64()) : "";
    FPToLabel = APL.FPTo.dec().to_int64() != 0 ? PeriodLabel(APL.FPTo.dec().to_int64()) : "";
  }

  void ShowChoices() override {
    ShowRange(VendorRange(), "?EditVendorList", APL.SelectedVendors);
    ShowRange(JobRange(), "?EditJobList", APL.SelectedJobs);
    ShowRange(AccountRange(), "?EditAccountList", APL.DuplicateNumber);
    const std::string format = APL.ReportFormat.str();
    w.control("?APL:PayStatusAsOf").disabled = APL.PayStatusPaid == 0;
    for (const char* c : PeriodControls) w.control(c).disabled = APL.SelectedFP == 0;
    for (const char* c : CheckControls) w.control(c).disabled = APL.SelectedRef == 0;
    // Dates: the type's radios with "Select Dates:", the range list for due dates, From and
    // To unless a due-date range other than "User" is chosen.
    const bool dates = APL.SelectedDates != 0;
    const bool due = APL.DateLimitType.str() == "D";
    const bool user = clip(APL.LabelFormat.str()) == "User";
    w.control("?APL:DateLimitType").disabled = !dates;
    for (const char* c : DateTypeRadios) w.control(c).disabled = !dates;
    w.control("?APL:LabelFormat").disabled = !dates || !due;
    EnableDates(dates && !(due && !user));
    // The report format's rules.
    w.control("?APL:PayStatusPaid").disabled = format == "Ag";
    w.control("?APL:SeparateByJob").text = format == "To" ? "Total For Each New Job" : "Separate Reports By Job";
    for (const char* c : NotForCoPayees)
      if (format == "Co") w.control(c).disabled = true;
    if (format != "Co") {
      w.control("?APL:InvoicePrintOrder").disabled = false;
      w.control("?PayStatusGroup").disabled = false;
      for (const char* c : {"?APL:SeparateByJob", "?APL:VendorsWithNoInvoices", "?APL:RetentionInAging",
                            "?APL:SelectedCostCodes", "?APL:PrintOrder"})
        w.control(c).disabled = false;
    }
    w.control("?APL:RetentionInApprovedAmount").hidden = format != "St";
    w.control("?JobGroup").disabled = clip(APL.JobNonJob.str()) == "N";
    for (const char* c : JobCostControls) w.control(c).hidden = GENERIC != 0;
    ShowBarColour();
    ShowPeriodLabels();
    if (w.is_open()) w.display();
  }

  void build() {
    w.help = "UpdateAPAgingLimits";
    auto& all = AddTitleUserLock();

    auto& vendors = AddVendorGroup(all, "@n06b");
    w.add(ControlKind::Button, "?VendorUD", "User Defined", &vendors);
    TestsButton("?VendorUD", "APVendorUD");
    AddOption(all, "?APL:PrintOrder", "Vendor Type", ref(APL.PrintOrder),
              {{"Vendors", "V"}, {"Subs", "S"}, {"Both", "B"}});

    AddOption(all, "?APL:JobNonJob", "Job / Non-Job", ref(APL.JobNonJob),
              {{"Job Invoices Only", "J"}, {"Non Job Invoices Only", "N"}, {"Both", "B"}});
    auto& jobs = AddJobGroup(all, "Job Limits");
    w.add(ControlKind::Button, "?JobUD", "User Defined", &jobs);
    TestsButton("?JobUD", "JCHeaderUD");
    AddOption(all, "?InvoiceTypeGroup", "Invoice Type", ref(APL.InvoiceType),
              {{"Trade", "T"}, {"Subcontract", "S"}, {"Both", "B"}}, "?APL:InvoiceType");

    // A typed account not on file opens the picker over the payable accounts; an accepted
    // From fills a blank To.
    AddAccountGroup(all, "@s12", true, "Payable Accounts");

    auto& format = w.add(ControlKind::Option, "?APL:ReportFormat", "Report Format", &all).bind(ref(APL.ReportFormat));
    const char* const formats[][2] = {{"Standard", "St"},   {"Summary", "Su"},     {"Detail", "De"},
                                      {"Aged Open", "Ag"},  {"Totals Only", "To"}, {"Co-Payee", "Co"}};
    for (int i = 0; i < 6; ++i)
      w.add(ControlKind::Radio, "?APL:ReportFormat:Radio" + std::to_string(i + 1), formats[i][0], &format).value =
          formats[i][1];

    auto& pay = w.add(ControlKind::Group, "?PayStatusGroup", "Pay Status", &all);
    w.add(ControlKind::Check, "?APL:PayStatusOpen", "Open", &pay).bind(ref(APL.PayStatusOpen));
    w.add(ControlKind::Check, "?APL:PayStatusReady", "Ready", &pay).bind(ref(APL.PayStatusReady));
    w.add(ControlKind::Check, "?APL:PayStatusPaid", "Fully Paid", &pay).bind(ref(APL.PayStatusPaid));
    w.add(ControlKind::Check, "?APL:PayStatusAsOf", "Omit Voided Invoices", &pay).bind(ref(APL.PayStatusAsOf));

    auto& dates = w.add(ControlKind::Group, "?DatesGroup", "Dates", &all);
    w.add(ControlKind::Check, "?APL:SelectedDates", "Select Dates:", &dates).bind(ref(APL.SelectedDates));
    AddOption(dates, "?APL:DateLimitType", "", ref(APL.DateLimitType),
              {{"Limit by Invoice Date", "I"}, {"Limit by Due Date:", "D"}, {"Limit by Paid Date", "P"}});
    w.add(ControlKind::DropList, "?APL:LabelFormat", "", &dates)
        .bind(ref(APL.LabelFormat))
        .choices("User|1-30|31-60|61-90|91-120|121+");
    AddDateEntries(dates, {.icon = "Calendar.ico"});

    auto& periods = w.add(ControlKind::Group, "?FPGroup", "Fiscal Periods", &all);
    w.add(ControlKind::Check, "?APL:SelectedFP", "Select Periods:", &periods).bind(ref(APL.SelectedFP));
    for (const auto& [end, field, label] :
         {std::tuple{"From", ref(APL.FPFrom), ref(FPFromLabel)}, std::tuple{"To", ref(APL.FPTo), ref(FPToLabel)}}) {
      const std::string e = end;
      w.add(ControlKind::Prompt, "?FP" + e + ":Prompt", e, &periods);
      w.add(ControlKind::Spin, "?APL:FP" + e, "", &periods).bind(field).pict("@n5");
      AddIconButton(("?LookupFP" + e).c_str(), "Lookup.ico", "Fiscal Period Lookup", &periods);
      w.add(ControlKind::String, "?FP" + e + "Label", "", &periods).bind(label).pict("@s20");
    }
    LookupButton("?LookupFPFrom", [this] { LookupPeriod(APL.FPFrom); });
    LookupButton("?LookupFPTo", [this] { LookupPeriod(APL.FPTo); });

    auto& checks = w.add(ControlKind::Group, "?CheckGroup", "Check Number", &all);
    w.add(ControlKind::Check, "?APL:SelectedRef", "Select Check Numbers", &checks).bind(ref(APL.SelectedRef));
    w.add(ControlKind::Prompt, "?NameFrom:Prompt", "From", &checks);
    w.add(ControlKind::Entry, "?APL:NameFrom", "", &checks).bind(ref(APL.NameFrom)).pict("@s50");
    w.add(ControlKind::Prompt, "?NameTo:Prompt", "To", &checks);
    w.add(ControlKind::Entry, "?APL:NameTo", "", &checks).bind(ref(APL.NameTo)).pict("@s50");

    auto& options = w.add(ControlKind::Group, "?FormatOptions", "Format Options", &all);
    const struct {
      const char* equate;
      const char* text;
      klv::rt::Byte& field;
    } boxes[] = {
        {"?APL:SeparateByJob", "Separate Reports By Job", APL.SeparateByJob},
        {"?APL:VendorsWithNoInvoices", "Include Cash Projection", APL.VendorsWithNoInvoices},
        {"?APL:RetentionInAging", "Include Retention In Aging", APL.RetentionInAging},
        {"?APL:RetentionInApprovedAmount", "Include Aging by Vendor", APL.RetentionInApprovedAmount},
        {"?APL:SelectedCostCodes", "Subtract Discounts from Gross", APL.SelectedCostCodes},
        {"?APL:SelectedInvoices", "Include Insurance Information", APL.SelectedInvoices},
        {"?APL:Overpayments", "New Page for Each Vendor", APL.Overpayments},
        {"?APL:DuplicateAmount", "Skip Inactive Vendors", APL.DuplicateAmount},
        {"?APL:PayStatusUnposted", "Held Invoices ONLY", APL.PayStatusUnposted},
    };
    for (const auto& b : boxes) w.add(ControlKind::Check, b.equate, b.text, &options).bind(ref(b.field));

    AddOption(all, "?APL:InvoicePrintOrder", "Invoice Print Order", ref(APL.InvoicePrintOrder),
              {{"Posted Order", "P"}, {"Invoice Number", "N"}, {"+ Inv Date", "E"}, {" - Inv Date", "D"}});
    AddOption(all, "?APL:CostCodeTo", "Vendor Order", ref(APL.CostCodeTo), {{"Alphabetic", "A"}, {"Numeric", "N"}});
    AddOrientation(all);
    AddBarsGroup(all);
    w.add(ControlKind::Button, "?LoadDefaults", "Load Defaults", &all);

    AddFormButtons();
    w.add(ControlKind::Button, "?SaveAndView", "Save and &View");

    for (const char* c : {"?APL:PayStatusPaid", "?APL:SelectedFP", "?APL:SelectedRef", "?APL:SelectedDates",
                          "?APL:DateLimitType", "?APL:LabelFormat", "?APL:ReportFormat", "?APL:JobNonJob"})
      ChoiceControl(c);
    RangeDefault("?APL:VendorTo", ref(APL.VendorTo), ref(APL.VendorFrom));
    RangeDefault("?APL:JobTo", ref(APL.JobTo), ref(APL.JobFrom));
    RangeDefault("?APL:AccountTo", ref(APL.LienUPFilename), ref(APL.LienCPFilename));
    RangeDefault("?APL:NameTo", ref(APL.NameTo), ref(APL.NameFrom));
    RangeDefault("?APL:FPTo", ref(APL.FPTo), ref(APL.FPFrom));

    for (const char* c : {"?APL:JobFrom", "?APL:JobTo", "?APL:FPFrom", "?APL:FPTo"}) w.control(c).alert(Key::F2);
    AlertDateEntries();
    FinishBuild([this] { place(); });
  }

  void place() {
    PlaceRangeGroup("Vendor", {4, 24, 210, 190, 100});
    PlaceRangeGroup("Job", {4, 160, 210, 190, 100});
    Place({
        // The left column: who and what is selected.
        {"?VendorUD", 110, 68, 70, 14},
        {"?APL:PrintOrder", 4, 92, 210, 24},
        {"?APL:PrintOrder:Radio1", 12, 102, 50, 10},
        {"?APL:PrintOrder:Radio2", 80, 102, 50, 10},
        {"?APL:PrintOrder:Radio3", 148, 102, 50, 10},
        {"?APL:JobNonJob", 4, 120, 210, 36},
        {"?APL:JobNonJob:Radio1", 12, 130, 80, 10},
        {"?APL:JobNonJob:Radio2", 100, 130, 100, 10},
        {"?APL:JobNonJob:Radio3", 12, 142, 50, 10},
        {"?JobUD", 110, 204, 70, 14},
        {"?InvoiceTypeGroup", 4, 228, 210, 24},
        {"?APL:InvoiceType:Radio1", 12, 238, 50, 10},
        {"?APL:InvoiceType:Radio2", 70, 238, 64, 10},
        {"?APL:InvoiceType:Radio3", 148, 238, 50, 10},
        {"?AccountGroup", 4, 256, 210, 64},
        {"?APL:DuplicateNumber", 10, 265, 190, 12},
        {"?APL:DuplicateNumber:Radio1", 14, 266, 36, 10},
        {"?APL:DuplicateNumber:Radio2", 56, 266, 40, 10},
        {"?APL:DuplicateNumber:Radio3", 102, 266, 36, 10},
        {"?AccountFrom:Prompt", 10, 283, 20, 10},
        {"?APL:AccountFrom", 32, 282, 54, 11},
        {"?LookupAccountFrom", 87, 281, 16, 14},
        {"?AccountTo:Prompt", 108, 283, 14, 10},
        {"?APL:AccountTo", 124, 282, 54, 11},
        {"?LookupAccountTo", 179, 281, 16, 14},
        {"?EditAccountList", 10, 300, 70, 14},
        // The middle column: the format and its limits.
        {"?APL:ReportFormat", 220, 24, 210, 48},
        {"?APL:ReportFormat:Radio1", 228, 34, 60, 10},
        {"?APL:ReportFormat:Radio2", 228, 46, 60, 10},
        {"?APL:ReportFormat:Radio3", 228, 58, 60, 10},
        {"?APL:ReportFormat:Radio4", 320, 34, 70, 10},
        {"?APL:ReportFormat:Radio5", 320, 46, 70, 10},
        {"?APL:ReportFormat:Radio6", 320, 58, 70, 10},
        {"?PayStatusGroup", 220, 76, 210, 40},
        {"?APL:PayStatusOpen", 228, 86, 50, 10},
        {"?APL:PayStatusReady", 290, 86, 50, 10},
        {"?APL:PayStatusPaid", 352, 86, 60, 10},
        {"?APL:PayStatusAsOf", 228, 100, 120, 10},
        {"?DatesGroup", 220, 120, 210, 80},
        {"?APL:SelectedDates", 228, 130, 80, 10},
        {"?APL:DateLimitType", 226, 140, 200, 40},
        {"?APL:DateLimitType:Radio1", 228, 142, 100, 10},
        {"?APL:DateLimitType:Radio2", 228, 154, 80, 10},
        {"?APL:LabelFormat", 312, 153, 60, 11},
        {"?APL:DateLimitType:Radio3", 228, 166, 100, 10},
        {"?DateFrom:Prompt", 228, 183, 20, 10},
        {"?APL:DateFrom", 250, 182, 50, 11},
        {"?CalendarFrom", 301, 181, 16, 14},
        {"?DateTo:Prompt", 322, 183, 14, 10},
        {"?APL:DateTo", 338, 182, 50, 11},
        {"?CalendarTo", 389, 181, 16, 14},
        {"?FPGroup", 220, 204, 210, 56},
        {"?APL:SelectedFP", 228, 214, 80, 10},
        {"?FPFrom:Prompt", 228, 227, 20, 10},
        {"?APL:FPFrom", 250, 226, 36, 11},
        {"?LookupFPFrom", 287, 225, 16, 14},
        {"?FPFromLabel", 308, 227, 100, 10},
        {"?FPTo:Prompt", 228, 243, 20, 10},
        {"?APL:FPTo", 250, 242, 36, 11},
        {"?LookupFPTo", 287, 241, 16, 14},
        {"?FPToLabel", 308, 243, 100, 10},
        {"?CheckGroup", 220, 264, 210, 40},
        {"?APL:SelectedRef", 228, 274, 100, 10},
        {"?NameFrom:Prompt", 228, 287, 20, 10},
        {"?APL:NameFrom", 250, 286, 70, 11},
        {"?NameTo:Prompt", 326, 287, 14, 10},
        {"?APL:NameTo", 342, 286, 70, 11},
        // The right column: how it prints.
        {"?FormatOptions", 436, 24, 150, 124},
        {"?APL:SeparateByJob", 442, 34, 140, 10},
        {"?APL:VendorsWithNoInvoices", 442, 46, 140, 10},
        {"?APL:RetentionInAging", 442, 58, 140, 10},
        {"?APL:RetentionInApprovedAmount", 442, 70, 140, 10},
        {"?APL:SelectedCostCodes", 442, 82, 140, 10},
        {"?APL:SelectedInvoices", 442, 94, 140, 10},
        {"?APL:Overpayments", 442, 106, 140, 10},
        {"?APL:DuplicateAmount", 442, 118, 140, 10},
        {"?APL:PayStatusUnposted", 442, 130, 140, 10},
        {"?APL:InvoicePrintOrder", 436, 152, 150, 36},
        {"?APL:InvoicePrintOrder:Radio1", 442, 162, 66, 10},
        {"?APL:InvoicePrintOrder:Radio2", 512, 162, 70, 10},
        {"?APL:InvoicePrintOrder:Radio3", 442, 174, 66, 10},
        {"?APL:InvoicePrintOrder:Radio4", 512, 174, 70, 10},
        {"?APL:CostCodeTo", 436, 192, 150, 24},
        {"?APL:CostCodeTo:Radio1", 442, 202, 66, 10},
        {"?APL:CostCodeTo:Radio2", 512, 202, 60, 10},
        {"?APL:Orientation", 436, 220, 150, 24},
        {"?APL:Orientation:Radio1", 442, 230, 66, 10},
        {"?APL:Orientation:Radio2", 512, 230, 60, 10},
        {"?OptionsGroup", 436, 248, 150, 30},
        {"?APL:ColorBars", 442, 260, 74, 10},
        {"?ColourBox", 518, 259, 16, 12},
        {"?ColourRegion", 538, 257, 44, 14},
        {"?LoadDefaults", 526, 288, 60, 14},
    });
    PlaceFormFoot({.y = 332, .ok_x = 416, .step = 58, .save_x = 4, .width = 590, .group_height = 326, .height = 352});
  }

  void SetPeriodRanges() {
    // The spins run from the ledger's first period to its last (in file order).
    long first = 0, last = 0;
    bool any = false;
    GLFISCAL.clear();
    if (GLFISCAL.set() == 0)
      while (GLFISCAL.next() == 0) {
        if (!any) first = GLF.FiscalPeriod;
        last = GLF.FiscalPeriod;
        any = true;
      }
    for (const char* c : {"?APL:FPFrom", "?APL:FPTo"}) {
      w.control(c).range_low = klv::rt::Value(static_cast<std::int64_t>(first));
      w.control(c).range_high = klv::rt::Value(static_cast<std::int64_t>(last));
    }
  }

  Level Init() override {
    if (const Level l = StartFormat("UpdateAPAgingLimits", [this] { build(); }); l != Level::Benign) return l;
    OpenFile(GLFISCAL);
    OpenFile(GLMASTER);
    Correct();
    SetPeriodRanges();
    return ShowFormat();
  }

  void LookupPeriod(klv::rt::Decimal<5, 0>& field) {
    Update();
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(field.dec().to_int64());
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLFISCAL();
    if (GLOBALRESPONSE == RequestCompleted) field = static_cast<long>(GLF.FiscalPeriod);
    ShowChoices();
    w.display();
  }

  // OK on a format without a pay status: the dialog chooses one, or the form stays open.
  bool PayStatusChosen() {
    if (APL.PayStatusOpen != 0 || APL.PayStatusReady != 0 || APL.PayStatusPaid != 0) return true;
    const PayStatusChoice choice = AskPayStatus();
    ShowChoices();
    w.display();
    if (choice != PayStatusChoice::Other) return true;
    if (klv::ui::message("Would you like to view the help file?", "Question", MessageIcon::Question, "&Yes|&No", 2) ==
        1)
      w.press_key(Key::F1);
    return false;
  }

  void SaveAndView() {
    // A co-payee format has no list form: it is saved and printed.
    aging::Aging().ListOnly = static_cast<klv::rt::Byte>(AgingListValue(APL.ReportFormat.str(), 0));
    SaveAndPrint();
    aging::Aging().ListOnly = 0;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (TakeHelpOrStamp(f)) return Level::Notify;
    if (f == "?OK" && Request != ViewRecord && Request != DeleteRecord) {
      w.update();
      if (!PayStatusChosen()) return Level::Notify;
    }
    if (f == "?SaveAndView") {
      w.update();
      SaveAndView();
      return Level::Notify;
    }
    if (f == "?SaveAndPrint") {
      // Printed, not listed.
      aging::Aging().ListOnly = 0;
      SaveAndPrint();
      return Level::Notify;
    }
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    if (const auto l = TakeRangeEntry(f)) return *l;
    if (f == "?APL:FPFrom" || f == "?APL:FPTo") {
      ShowChoices();
    } else {
      TakeFormatButton(f);
    }
    return Level::Benign;
  }

  Level TakeNewSelection() override {
    const std::string f(w.field());
    if (f == "?APL:FPFrom" || f == "?APL:FPTo") {
      w.update(f);
      ShowPeriodLabels();
      w.display("?FPFromLabel");
      w.display("?FPToLabel");
    }
    return FormatForm::TakeNewSelection();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey && w.keycode() == Key::F2) {
      const std::string f(w.field());
      const struct {
        const char* entry;
        const char* button;
      } lookups[] = {{"?APL:FPFrom", "?LookupFPFrom"}, {"?APL:FPTo", "?LookupFPTo"}};
      for (const auto& l : lookups)
        if (f == l.entry) {
          w.post(Event::Accepted, l.button);
          return Level::Notify;
        }
    }
    return FormatForm::TakeFieldEvent();
  }
};

}  // namespace

const FormatFamily& AgingFamily() {
  // Print leaves the list flag as its caller set it (the form's Save and View sets it by
  // the format's code; the dispatcher puts it back to 0 after every run). View sets it
  // only for the run that follows, so a View that printed nothing leaves no list mode.
  static const FormatFamily family = NamedFamily(
      {.report = "Posted Invoice Analysis", .caption = "Posted Invoice Analysis", .procedure = "BrowseAPAgingLimits",
       .insert_caption = "Inserting a Posted Invoice Analysis", .change_caption = "Changing a Posted Invoice Analysis",
       .favourite_name = "A/P Posted Invoice Analysis", .id_for_zero = true},
      [] { UpdateAPAgingLimits(); }, PrintAgingFormat,
      [] {
        aging::Aging().ListOnly = 1;
        PrintAgingFormat();
      });
  return family;
}

}  // namespace reports

void BrowseAPAgingLimits() { reports::BrowseFormats(reports::AgingFamily()); }

void UpdateAPAgingLimits() { reports::RunFormatForm<reports::AgingForm>(); }

}  // namespace klvap
