// The open-as-of listing's saved formats: the family's table, the print of a format (the
// user-defined test flags, list mode with or without aging), the cut-off period's
// description, and the format form with its vendors, jobs and payable accounts, the cut-off
// spin and its lookup, the layout choices, Save and View and the narrower form without job
// cost.
#include "klvap/aging/AsOfFormats.hpp"

#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvgl/BROWSEGLFISCAL.hpp"

namespace klvap {

namespace reports {

namespace asof_form {

using namespace klvap::window_names;

// Hidden without job cost.
const char* const AsOfJobCostControls[] = {"?JobGroup", "?UserDefinedJCHeader", "?APL:InvoiceType"};
// Moved left (and the window made narrower) without job cost.
constexpr int GenericShift = 70;

// Fills the APL buffer of a format with its starting choices; nothing is written to the file here.
// Some choices sit in fields named for something else: CostCodeTo holds the vendor order ("A"
// alphabetic, "N" numeric) and RefFrom the cut-off period, which starts at the current fiscal
// period.
void AsOfDefaults() {
  APL.InvoiceType = "B";
  APL.ReportFormat = "St";
  APL.InvoicePrintOrder = "P";
  APL.JobNonJob = "B";
  APL.CostCodeTo = "A";
  APL.LabelFormat = "User";
  APL.PayStatusAsOf = 1;
  APL.BarColor = 14155735;
  APL.RefFrom = static_cast<std::int64_t>(CURRENTFISCALPERIOD);
}

// The form works directly on the APL buffer: build() binds the controls to its fields, so code
// that reads a field must first bring the screen's value in with Update(). DuplicateNumber holds
// the choice for payable accounts, RetentionInAging is "Print Aging", Overpayments is "New Page
// for Each Vendor" and PayStatusUnposted is "Skip Inactive Vendors".
struct AsOfForm : FormatForm {
  klv::ui::Window w{"Open AS-OF Listing"};
  klv::rt::Text<40> PeriodDescription;
  AsOfForm() : FormatForm(AsOfFamily(), w) {}

  void Defaults() override { AsOfDefaults(); }
  // Load Defaults keeps the format's lists.
  bool DefaultsDeleteLists() const override { return false; }
  void PrintForSave() override { PrintAsOfFormat(); }

  // Works from APL.RefFrom in the buffer, not from what the spin shows, so a caller reacting to
  // the spin must update the field first. The text is set even while the window is closed; only
  // the redraw needs it open.
  void ShowPeriod() {
    PeriodDescription = AsOfPeriodDescription(static_cast<long>(APL.RefFrom.dec().to_int64()));
    if (w.is_open()) w.display("?PeriodDescription");
  }

  void ShowChoices() override {
    ShowRange(VendorRange(), "?EditVendorList", APL.SelectedVendors);
    ShowRange(JobRange(), "?EditJobList", APL.SelectedJobs);
    ShowRange(AccountRange(), "?EditAccountList", APL.DuplicateNumber);
    ShowBarColour();
    ShowPeriod();
    if (w.is_open()) w.display();
  }

  // The period chosen comes back in the GLF buffer, which is loaded with the present cut-off
  // before the call. A lookup that isn't completed leaves APL.RefFrom alone. A completed one posts
  // Accepted for the spin, so TakeAccepted refreshes the description just as it does for a typed
  // period.
  void LookupPeriod() {
    Update();
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(APL.RefFrom.dec().to_int64());
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLFISCAL();
    if (GLOBALRESPONSE == RequestCompleted) {
      APL.RefFrom = static_cast<std::int64_t>(GLF.FiscalPeriod);
      w.display("?APL:RefFrom");
      w.post(Event::Accepted, "?APL:RefFrom");
    }
  }

  // The spin runs from the first to the last period on file.
  void SetPeriodRange() {
    // The loop below runs GLF through the whole file; the guard keeps the caller's record from
    // being lost to it.
    klv::abc::BufferGuard keep(GLF);
    auto& spin = w.control("?APL:RefFrom");
    GLFISCAL.clear();
    // With a single period on file both limits are that period; with none the spin keeps the range
    // it had.
    if (GLFISCAL.set() == 0 && GLFISCAL.next() == 0) {
      long low = GLF.FiscalPeriod, high = GLF.FiscalPeriod;
      while (GLFISCAL.next() == 0) high = GLF.FiscalPeriod;
      spin.range_low = klv::rt::Value(static_cast<std::int64_t>(low));
      spin.range_high = klv::rt::Value(static_cast<std::int64_t>(high));
    }
  }

  // Creates the controls without positions; place() gives them theirs by name, so a control added
  // here needs an entry there or in one of its group helpers.
  void build() {
    w.help = "UpdateAPAsOfLimits";
    auto& all = AddTitleUserLock();

    auto& vendors = AddVendorGroup(all, "@n_6b");
    w.add(ControlKind::Button, "?UserDefinedAPVendor", "User Defined", &vendors);
    // "APVendorUD" must match the list name PrintAsOfFormat looks up, or the tests entered here
    // would not set its vendor flag. The same holds for "JCHeaderUD" and the job flag.
    TestsButton("?UserDefinedAPVendor", "APVendorUD");
    RangeDefault("?APL:VendorTo", ref(APL.VendorTo), ref(APL.VendorFrom));
    w.add(ControlKind::Check, "?APL:PayStatusUnposted", "Skip Inactive Vendors", &all).bind(ref(APL.PayStatusUnposted));

    auto& jobs = AddJobGroup(all, "Jobs");
    w.add(ControlKind::Button, "?UserDefinedJCHeader", "User Defined", &all);
    (void)jobs;
    TestsButton("?UserDefinedJCHeader", "JCHeaderUD");
    RangeDefault("?APL:JobTo", ref(APL.JobTo), ref(APL.JobFrom));

    // An accepted From account is not copied into To.
    AddAccountGroup(all, "@s10", false);

    AddOption(all, "?APL:InvoiceType", "Invoice Type", ref(APL.InvoiceType),
              {{"Trade", "T"}, {"Subcontract", "S"}, {"Both", "B"}});

    AddOption(all, "?APL:CostCodeTo", "Vendor Order", ref(APL.CostCodeTo), {{"Alphabetic", "A"}, {"Numeric", "N"}});

    AddOption(all, "?APL:InvoicePrintOrder", "Invoice Print Order", ref(APL.InvoicePrintOrder),
              {{"Posted Order", "P"}, {"Invoice Date", "D"}, {"Invoice Number", "N"}});

    AddOption(all, "?APL:ReportFormat", "Report Format", ref(APL.ReportFormat),
              {{"Standard", "St"}, {"Summary", "Su"}});

    AddOrientation(all);

    w.add(ControlKind::Prompt, "?RefFrom:Prompt", "Print Invoices Which Were Open As Of Fiscal Period", &all);
    w.add(ControlKind::Spin, "?APL:RefFrom", "", &all).bind(ref(APL.RefFrom)).pict("@n4").alert(Key::F2);
    AddIconButton("?LookupPeriod", "Lookup.ico", "Fiscal Period Lookup", &all);
    w.add(ControlKind::String, "?PeriodDescription", "", &all).bind(ref(PeriodDescription)).pict("@s40");
    LookupButton("?LookupPeriod", [this] { LookupPeriod(); });

    // Has to come before the next two checks, which are placed inside ?OptionsGroup and look it up
    // by name.
    AddBarsGroup(all);
    w.add(ControlKind::Check, "?APL:RetentionInAging", "Print Aging", &w.control("?OptionsGroup"))
        .bind(ref(APL.RetentionInAging));
    w.add(ControlKind::Check, "?APL:Overpayments", "New Page for Each Vendor", &w.control("?OptionsGroup"))
        .bind(ref(APL.Overpayments));
    w.add(ControlKind::Button, "?LoadDefaults", "Load Defaults", &all);

    AddFormButtons();
    w.add(ControlKind::Button, "?SaveAndView", "Save and &View");
    for (const char* c : {"?APL:JobFrom", "?APL:JobTo"}) w.control(c).alert(Key::F2);
    // A radio that gets the focus sets its option at once.
    RadiosApplyAtOnce({"?APL:SelectedJobs", "?APL:SelectedVendors", "?APL:DuplicateNumber"});
    FinishBuild([this] { place(); });
  }

  // ?EditAccountList lies over the account entries: it spans x 10 to 90 while ?APL:AccountFrom
  // spans 32 to 76 at nearly the same height. The button and the From and To entries are therefore
  // alternatives, not to be shown together.
  void place() {
    PlaceRangeGroup("Vendor", {4, 42, 196, 184, 96});
    PlaceRangeGroup("Job", {206, 158, 196, 184, 96});
    Place({
        {"?RefFrom:Prompt", 8, 26, 170, 10},
        {"?APL:RefFrom", 180, 25, 34, 12},
        {"?LookupPeriod", 216, 24, 16, 14},
        {"?PeriodDescription", 236, 26, 160, 10},
        {"?UserDefinedAPVendor", 110, 86, 70, 14},
        {"?APL:PayStatusUnposted", 10, 110, 120, 10},
        {"?AccountGroup", 4, 124, 196, 50},
        {"?APL:DuplicateNumber", 10, 133, 184, 12},
        {"?APL:DuplicateNumber:Radio1", 14, 134, 36, 10},
        {"?APL:DuplicateNumber:Radio2", 56, 134, 40, 10},
        {"?APL:DuplicateNumber:Radio3", 98, 134, 36, 10},
        {"?AccountFrom:Prompt", 10, 153, 20, 10},
        {"?APL:AccountFrom", 32, 152, 44, 11},
        {"?LookupAccountFrom", 77, 151, 16, 14},
        {"?AccountTo:Prompt", 100, 153, 14, 10},
        {"?APL:AccountTo", 116, 152, 44, 11},
        {"?LookupAccountTo", 161, 151, 16, 14},
        {"?EditAccountList", 10, 151, 80, 14},
        {"?APL:CostCodeTo", 4, 178, 196, 24},
        {"?APL:CostCodeTo:Radio1", 12, 189, 60, 10},
        {"?APL:CostCodeTo:Radio2", 90, 189, 60, 10},
        {"?APL:InvoicePrintOrder", 4, 206, 196, 24},
        {"?APL:InvoicePrintOrder:Radio1", 10, 217, 56, 10},
        {"?APL:InvoicePrintOrder:Radio2", 68, 217, 56, 10},
        {"?APL:InvoicePrintOrder:Radio3", 126, 217, 66, 10},
        {"?APL:ReportFormat", 206, 42, 196, 24},
        {"?APL:ReportFormat:Radio1", 212, 53, 60, 10},
        {"?APL:ReportFormat:Radio2", 290, 53, 60, 10},
        {"?OptionsGroup", 206, 70, 196, 56},
        {"?APL:ColorBars", 212, 80, 80, 10},
        {"?ColourBox", 296, 80, 20, 10},
        {"?ColourRegion", 320, 78, 50, 14},
        {"?APL:RetentionInAging", 212, 96, 120, 10},
        {"?APL:Overpayments", 212, 110, 120, 10},
        {"?APL:Orientation", 206, 130, 196, 24},
        {"?APL:Orientation:Radio1", 212, 141, 60, 10},
        {"?APL:Orientation:Radio2", 290, 141, 60, 10},
        {"?UserDefinedJCHeader", 300, 202, 70, 14},
        {"?APL:InvoiceType", 206, 226, 196, 24},
        {"?APL:InvoiceType:Radio1", 212, 237, 50, 10},
        {"?APL:InvoiceType:Radio2", 266, 237, 64, 10},
        {"?APL:InvoiceType:Radio3", 336, 237, 50, 10},
        {"?LoadDefaults", 4, 236, 60, 14},
    });
    PlaceFormFoot({.y = 262, .ok_x = 230, .step = 58, .save_x = 4, .width = 406, .group_height = 256, .height = 282});
  }

  // Without job cost the job choices and the invoice type are hidden, and the buttons move
  // left as the window narrows.
  void ArrangeForGeneric() {
    // Sets the flag both ways, so the controls are visible again when GENERIC is 0.
    for (const char* c : AsOfJobCostControls) w.control(c).hidden = GENERIC != 0;
    if (GENERIC == 0) return;
    // These shifts are relative to the current positions, so they must be applied once after the
    // layout is placed; a second pass would move everything another 70. The window's width of 406
    // becomes 336.
    for (const char* b : {"?OK", "?Cancel", "?Help", "?SaveAndPrint"}) w.control(b).x -= GenericShift;
    w.control("?Disable").width -= GenericShift;
    w.place.width -= GenericShift;
  }

  // The order matters: StartFormat has to succeed before anything else, since the spin and the
  // buttons adjusted below exist only after build(). Blank or unknown choices are then replaced in
  // the buffer before ShowFormat puts it on screen.
  Level Init() override {
    if (const Level l = StartFormat("UpdateAPAsOfLimits", [this] { build(); }); l != Level::Benign) return l;
    // Only the first character is tested, so an empty field or a value such as "X" becomes "A",
    // while one starting with "A" or "N" is kept.
    const std::string order = APL.CostCodeTo.str().substr(0, 1);
    if (order != "A" && order != "N") APL.CostCodeTo = "A";
    if (clip(APL.Orientation.str()).empty()) APL.Orientation = "P";
    if (APL.BarColor == 0) APL.BarColor = DefaultBarColour;
    SetPeriodRange();
    ArrangeForGeneric();
    return ShowFormat();
  }

  // GLFISCAL is read by SetPeriodRange and by the period description, both used while the form
  // starts.
  void OpenFormFiles() override {
    FormatForm::OpenFormFiles();
    OpenFile(GLFISCAL);
    OpenFile(GLMASTER);
  }

  // Update() comes first so that the mode follows the check box as it stands on screen: 7 with
  // aging, 6 without. The mode must be set before SaveAndPrint, because PrintForSave hands the
  // format to PrintAsOfFormat, which passes the mode on through the shared aging module.
  void SaveAndView() {
    Update();
    aging::Aging().ListOnly = APL.RetentionInAging != 0 ? 7 : 6;
    SaveAndPrint();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (TakeHelpOrStamp(f)) return Level::Notify;
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    if (const auto l = TakeRangeEntry(f)) return *l;
    if (f == "?APL:RefFrom") {
      ShowPeriod();
    } else if (f == "?SaveAndView") {
      SaveAndView();
    } else {
      TakeFormatButton(f);
    }
    return Level::Benign;
  }

  // Stepping the spin changes the selection without accepting the field, so the value is moved
  // into the buffer here for the description to follow each step.
  Level TakeNewSelection() override {
    if (std::string(w.field()) == "?APL:RefFrom") {
      w.update("?APL:RefFrom");
      ShowPeriod();
    }
    return WindowManager::TakeNewSelection();
  }

  // F2 on the spin acts as a press of the lookup button. Notify ends the handling here; every
  // other event goes to the base form.
  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey && w.keycode() == Key::F2 && std::string(w.field()) == "?APL:RefFrom") {
      w.post(Event::Accepted, "?LookupPeriod");
      return Level::Notify;
    }
    return FormatForm::TakeFieldEvent();
  }
};

}  // namespace asof_form

// Leaves the caller's GLF record as it was, so it can be called while a period is being edited or
// chosen. A label "March" with status "L" gives "March (LOCKED)"; a status other than "L" or "C"
// gives the label alone.
std::string AsOfPeriodDescription(long period) {
  using namespace klvdata;
  klv::abc::BufferGuard keep(GLF);
  GLFISCAL.clear();
  GLF.FiscalPeriod = static_cast<klv::rt::Short>(period);
  if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown) != 0) return "";
  std::string s = klv::rt::clip(GLF.Label.str());
  const std::string status = klv::rt::clip(GLF.Status.str());
  if (status == "L") s += " (LOCKED)";
  else if (status == "C") s += " (CLOSED)";
  return s;
}

// Needs the format's record in the APL buffer, as both the list lookups and the report's filter
// use its LimitID. Printing and viewing share this path and differ only in ListOnly.
void PrintAsOfFormat() {
  using namespace klvdata;
  auto& m = aging::Aging();
  const auto id = static_cast<klv::rt::Long>(APL.LimitID);
  // Only the presence of rows counts: none gives 0, one or more gives 1. Both flags are set on
  // every call, so those of the format printed before do not carry over.
  m.AgingHasVendorTests = klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", id, "APVendorUD").empty() ? 0 : 1;
  m.AgingHasJobTests = klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", id, "JCHeaderUD").empty() ? 0 : 1;
  // A mode of 0 stays 0, so a format with aging that is simply printed does not turn into a list.
  if (m.ListOnly == 6 && APL.RetentionInAging == 1) m.ListOnly = 7;
  REPORTFILTER = std::to_string(APL.LimitID);
  // The report clears list mode when it ends; a report that is not linked leaves it set.
  if (!OpenLinked("PrintAPOpenAsOf", "The open-as-of report")) m.ListOnly = 0;
}

// Built on the first call and shared from then on by the formats window and the form.
const FormatFamily& AsOfFamily() {
  static const FormatFamily family = NamedFamily(
      {.report = "Open As Of", .caption = "Accounts Payable Open AS OF Listing", .procedure = "BrowseAPAsOfLimits",
       .insert_caption = "Inserting an Open AS-OF Listing", .change_caption = "Changing an Open AS-OF Listing",
       .favourite_name = "A/P Open As Of Invoice Analysis"},
      [] { UpdateAPAsOfLimits(); }, [] { PrintAsOfFormat(); },
      [] {
        // View always asks for the plain list; PrintAsOfFormat raises the mode to 7 when the
        // highlighted format has aging.
        aging::Aging().ListOnly = 6;
        PrintAsOfFormat();
      });
  return family;
}

}  // namespace reports

void UpdateAPAsOfLimits() { reports::RunFormatForm<reports::asof_form::AsOfForm>(); }

void BrowseAPAsOfLimits() { reports::BrowseFormats(reports::AsOfFamily()); }

}  // namespace klvap
