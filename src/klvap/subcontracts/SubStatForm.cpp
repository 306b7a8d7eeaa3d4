// The subcontract report format form: jobs, cost codes and subcontractors (all, a range, a
// list, user-defined tests), inactive jobs and vendors, pagination and sort, uncompleted
// contracts with their tolerance, the accrual calculation, report contents, format and
// orientation, the project manager and superintendent; the job search, the lookups, Load
// Defaults and Save and Print.
#include <string>
#include <vector>

#include "klvap/shared/JobEntry.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/BROWSELIMLISTUD.hpp"
#include "siblings/klvmisc/UPDATELIMLIST.hpp"

namespace klvap {

namespace subcontracts {

namespace {

using namespace klvap::window_names;

const std::vector<std::string> CostCodeRange = {"?APL:CostCodeFrom", "?APL:CostCodeTo"};

// The form edits the global APL buffer directly, since its controls are bound to APL fields. Many
// of those fields carry a meaning their names do not tell: NameTo is the pagination, NonJob the
// uncompleted contracts test, FPTo its tolerance, Overpayments the accrual calculation,
// DuplicateAmount the report contents, LabelFormat the group code, and RefFrom and RefTo the two
// managers' employee ids. Go by the captions in build before reusing a field.
struct SubStatForm : reports::FormatForm {
  klv::ui::Window w{"Update the LimAPAging File"};
  // Working copies of APL.RefFrom and APL.RefTo, which are decimals: ShowChoices loads them and
  // TakeAccepted writes a new choice back. 0 stands for "All".
  klv::rt::Long manager = 0, superintendent = 0;  // the two manager lists' choices
  // True only while the Load Defaults button runs LoadDefaults, so that Defaults can tell that
  // case from its other uses.
  bool loadingDefaults = false;
  SubStatForm() : FormatForm(SubStatFamily(), w) {}

  std::string FormatCaption() const override {
    if (Request == DeleteRecord) return "Update the LimAPAging File  (" + clip(APL.ReportTitle.str()) + ")";
    return FormatForm::FormatCaption();
  }

  // Pagination is not set here: Init and ShowChoices see to it that NameTo holds a usable letter.
  void Defaults() override {
    APL.InvoiceType = "B";
    APL.NonJob = 0;
    APL.PayStatusOpen = 1;
    APL.PayStatusReady = 1;
    APL.DateLimitType = "I";
    APL.ReportFormat = "D";
    APL.InvoicePrintOrder = "I";
    APL.SelectedRef = 1;
    // Load Defaults leaves the sort blank (read as by id).
    if (!loadingDefaults) APL.PrintOrder = "N";
  }
  // Every list and user-defined test goes with Load Defaults.
  bool DefaultsDeleteLists() const override { return true; }

  // The project managers (or superintendents): "All" (0), then every such employee.
  static std::string EmployeeChoices(bool superintendents) {
    // Each choice is its text followed by "|#" and the value stored for it, so the list starts as
    // "All" with value 0. Employee 57 named "A|B" adds "|A B|#57".
    std::string choices = "All|#0";
    PREMP.clear();
    if (PREMP.set() == 0)
      while (PREMP.next() == 0)
        if ((superintendents ? PRE.IsSuperintendent : PRE.IsProjectManager) != 0) {
          // The name is cut to 30 characters before the dividers are blanked. Two employees may
          // end up with the same text, but the id behind it still tells them apart.
          std::string name = clip(PRE.EmployeeName.str()).substr(0, 30);
          // "|" and "#" divide the choices.
          for (char& c : name)
            if (c == '|' || c == '#') c = ' ';
          // A blank name becomes one space, so that the entry keeps its text part and the id after
          // it stays paired with the right choice.
          choices += "|" + (name.empty() ? std::string(" ") : name) + "|#" + std::to_string(PRE.EmployeeID);
        }
    return choices;
  }

  // The sort applies to whatever gets its own page, so its two captions follow the pagination.
  // Only the texts change: the stored letters stay "N" for the id and "A" for the name, whichever
  // of the two is paged.
  void ShowPagination() {
    const bool bySub = APL.NameTo.str().substr(0, 1) == "S";
    w.control("?APL:NonJob").text =
        bySub ? "Print Subcontractors with uncompleted contracts only" : "Print Jobs with uncompleted contracts only";
    w.control("?APL:PrintOrder:Radio1").text = bySub ? "Vendor ID" : "Job ID";
    w.control("?APL:PrintOrder:Radio2").text = bySub ? "Vendor Name" : "Job Name";
  }

  // Brings the controls in line with the record, and changes the record too where one choice rules
  // out another. TakeAccepted calls it after each option that other controls depend on.
  void ShowChoices() override {
    ShowRange(JobRange(), "?EditJobList", APL.SelectedJobs);
    ShowRange(VendorRange(), "?EditVendorList", APL.SelectedVendors);
    w.control("?Group3").disabled = APL.SelectedCostCodes != 1;
    // The tolerance belongs to the uncompleted contracts test, so it and its prompt are open only
    // while that box is ticked.
    w.control("?APL:FPTo").disabled = APL.NonJob != 1;
    w.control("?APL:FPTo:Prompt").disabled = APL.NonJob != 1;
    const bool accrual = APL.Overpayments == 1;
    // The accrual calculation works with pages by job only, so ticking it turns a pagination of
    // "S" into "J" and locks the option; without it, "Field Reports are Current" is cleared and
    // locked. This has to come before ShowPagination, which reads NameTo: the captions would
    // otherwise still speak of vendors.
    if (accrual) APL.NameTo = "J";
    else APL.DuplicateNumber = 0;
    w.control("?APL:NameTo").disabled = accrual;
    w.control("?APL:DuplicateNumber").disabled = !accrual;
    ShowPagination();
    // The lists are reloaded from the record on each call, so a choice not yet written to RefFrom
    // or RefTo would be lost here.
    manager = static_cast<klv::rt::Long>(APL.RefFrom.dec().to_int64());
    superintendent = static_cast<klv::rt::Long>(APL.RefTo.dec().to_int64());
    // The method may run before the window is open, when there is nothing to redraw yet.
    if (w.is_open()) w.display();
  }

  // Control names are plain strings, repeated in place, ShowChoices and TakeAccepted. The compiler
  // does not compare them, so a renamed control has to be changed in all of these by hand.
  void build() {
    w.help = "UpdateAPSubLimits";
    auto& all = AddTitleUserLock();
    OfferTitleCase();

    AddJobGroup(all, "Job");
    w.add(ControlKind::Button, "?UserDefinedJCHeader", "User Defined", &w.control("?JobGroup"));
    w.add(ControlKind::Check, "?APL:PayStatusUnposted", "Include Inactive Jobs", &all).bind(ref(APL.PayStatusUnposted));
    w.add(ControlKind::Check, "?APL:SelectedCostCodes", "Select Cost Codes:", &all).bind(ref(APL.SelectedCostCodes));
    // The group code sits in this group along with the range, so ShowChoices closes all of it with
    // the one "?Group3" switch when cost codes are not selected.
    auto& costs = w.add(ControlKind::Group, "?Group3", "Cost Codes", &all);
    w.add(ControlKind::Prompt, "?CostCodeFrom:Prompt", "From", &costs);
    w.add(ControlKind::Entry, "?APL:CostCodeFrom", "", &costs).bind(ref(APL.CostCodeFrom)).pict("@s10").alert(Key::F2);
    AddIconButton("?LookupCostCodeFrom", "Lookup.ico", "Cost Code Lookup", &costs);
    w.add(ControlKind::Prompt, "?CostCodeTo:Prompt", "To", &costs);
    w.add(ControlKind::Entry, "?APL:CostCodeTo", "", &costs).bind(ref(APL.CostCodeTo)).pict("@s10").alert(Key::F2);
    AddIconButton("?LookupCostCodeTo", "Lookup.ico", "Cost Code Lookup", &costs);
    // F2 is alerted on both cost code entries; these calls tie it to the lookup button beside
    // each, so key and button take the same path through TakeAccepted.
    F2Presses("?APL:CostCodeFrom", "?LookupCostCodeFrom");
    F2Presses("?APL:CostCodeTo", "?LookupCostCodeTo");
    w.add(ControlKind::Prompt, "?LabelFormat:Prompt", "Group Code", &costs);
    w.add(ControlKind::Entry, "?APL:LabelFormat", "", &costs).bind(ref(APL.LabelFormat)).pict("@s3");

    auto& vendors = w.add(ControlKind::Group, "?VendorGroup", "Subcontractors / Vendors", &all);
    AddOption(vendors, "?APL:SelectedVendors", "", ref(APL.SelectedVendors),
              {{"All", "0"}, {"Range", "1"}, {"List", "2"}});
    // The two ends differ only in name and bound field. "From" gives "?VendorFrom:Prompt",
    // "?APL:VendorFrom" and "?LookupVendorFrom", the names that place and TakeAccepted expect.
    for (const char* end : {"From", "To"}) {
      const std::string e = end;
      w.add(ControlKind::Prompt, "?Vendor" + e + ":Prompt", e, &vendors);
      auto& entry = w.add(ControlKind::Entry, "?APL:Vendor" + e, "", &vendors).pict("@n_6b").alert(Key::F2);
      entry.bind(e == "From" ? ref(APL.VendorFrom) : ref(APL.VendorTo));
      AddIconButton(("?LookupVendor" + e).c_str(), "Lookup.ico", "Vendor Lookup", &vendors);
    }
    w.add(ControlKind::Button, "?UserDefinedAPVendor", "User Defined", &vendors);
    w.add(ControlKind::Button, "?EditVendorList", "Edit List", &vendors);
    w.add(ControlKind::Check, "?APL:SelectedRef", "Include Inactive Vendors", &all).bind(ref(APL.SelectedRef));

    AddOption(all, "?APL:NameTo", "Pagination", ref(APL.NameTo),
              {{"Separate page for each new Job", "J"}, {"Separate page for each new", "S"}});
    // This prompt finishes the text of the second pagination choice. That radio runs from 266 for
    // 110 units, to 376, and the prompt starts at 378, so the two read as one sentence.
    w.add(ControlKind::Prompt, "?NameTo:Prompt", "Subcontractor/Vendor", &all);
    w.add(ControlKind::Prompt, "?PrintOrder:Prompt", "Sort:");
    AddOption(all, "?APL:PrintOrder", "", ref(APL.PrintOrder), {{"Vendor ID", "N"}, {"Vendor Name", "A"}});

    auto& misc = w.add(ControlKind::Group, "?Group4", "Miscellaneous", &all);
    // The caption is left blank because ShowPagination sets it, for jobs or for subcontractors.
    w.add(ControlKind::Check, "?APL:NonJob", "", &misc).bind(ref(APL.NonJob));
    w.add(ControlKind::Prompt, "?APL:FPTo:Prompt", "Tolerance", &misc);
    auto& tolerance = w.add(ControlKind::Spin, "?APL:FPTo", "", &misc).bind(ref(APL.FPTo)).pict("@n11.2");
    tolerance.range_low = klv::rt::Value(0);
    tolerance.range_high = klv::rt::Value(99999);
    w.add(ControlKind::Check, "?APL:Overpayments", "Include Accrual Calculation", &misc).bind(ref(APL.Overpayments));
    w.add(ControlKind::Check, "?APL:DuplicateNumber", "Field Reports are Current", &misc)
        .bind(ref(APL.DuplicateNumber));
    AddOption(misc, "?APL:DuplicateAmount", "Report Contents", ref(APL.DuplicateAmount),
              {{"Subcontracts", "0"}, {"Materials", "1"}});

    AddOption(all, "?APL:ReportFormat", "Report Format", ref(APL.ReportFormat),
              {{"Detail", "D"}, {"Summary", "S"}, {"Totals Only", "T"}});
    AddOrientation(all);

    auto& managers = w.add(ControlKind::Group, "?Group5", "Manager", &all);
    w.add(ControlKind::Prompt, "?ManagerList:Prompt", "Project Manager", &managers);
    // EmployeeChoices walks PREMP while the window is being built, so the file must be open by
    // then; OpenFormFiles opens it. An employee added later is not in the list until the form is
    // built again.
    w.add(ControlKind::DropList, "?ManagerList", "", &managers).bind(ref(manager)).choices(EmployeeChoices(false));
    w.add(ControlKind::Prompt, "?SuperList:Prompt", "Superintendent", &managers);
    w.add(ControlKind::DropList, "?SuperList", "", &managers).bind(ref(superintendent)).choices(EmployeeChoices(true));
    w.add(ControlKind::Button, "?Defaults", "Load Defaults", &all);
    AddFormButtons();
    // A radio that gets the focus sets its option at once.
    RadiosApplyAtOnce({"?APL:SelectedJobs", "?APL:SelectedVendors", "?APL:NameTo"});
    FinishBuild([this] { place(); });
  }

  // The four numbers are left, top, width and height. The "Edit List" buttons lie over the From
  // prompts and entries of their groups: "?EditJobList" covers 10 to 80 across, where
  // "?APL:JobFrom" starts at 32. They serve different choices, List and Range, and ShowChoices
  // passes both to ShowRange.
  void place() {
    Place({
        {"?JobGroup", 4, 24, 250, 60},
        {"?APL:SelectedJobs", 8, 35, 150, 12},      {"?APL:SelectedJobs:Radio1", 12, 36, 30, 10},
        {"?APL:SelectedJobs:Radio2", 46, 36, 36, 10}, {"?APL:SelectedJobs:Radio3", 86, 36, 30, 10},
        {"?JobFrom:Prompt", 10, 51, 20, 10},        {"?APL:JobFrom", 32, 50, 60, 11},
        {"?LookupJobFrom", 94, 49, 16, 14},         {"?JobTo:Prompt", 116, 51, 14, 10},
        {"?APL:JobTo", 132, 50, 60, 11},            {"?LookupJobTo", 194, 49, 16, 14},
        {"?EditJobList", 10, 49, 70, 14},           {"?UserDefinedJCHeader", 180, 66, 68, 14},
        {"?APL:PayStatusUnposted", 8, 88, 100, 10}, {"?APL:SelectedCostCodes", 120, 88, 80, 10},
        {"?Group3", 4, 100, 250, 42},               {"?CostCodeFrom:Prompt", 10, 112, 20, 10},
        {"?APL:CostCodeFrom", 32, 111, 60, 11},     {"?LookupCostCodeFrom", 94, 110, 16, 14},
        {"?CostCodeTo:Prompt", 116, 112, 14, 10},   {"?APL:CostCodeTo", 132, 111, 60, 11},
        {"?LookupCostCodeTo", 194, 110, 16, 14},    {"?LabelFormat:Prompt", 10, 127, 44, 10},
        {"?APL:LabelFormat", 56, 126, 24, 11},      {"?VendorGroup", 4, 146, 250, 62},
        {"?APL:SelectedVendors", 8, 157, 150, 12},  {"?APL:SelectedVendors:Radio1", 12, 158, 30, 10},
        {"?APL:SelectedVendors:Radio2", 46, 158, 36, 10}, {"?APL:SelectedVendors:Radio3", 86, 158, 30, 10},
        {"?VendorFrom:Prompt", 10, 174, 20, 10},    {"?APL:VendorFrom", 32, 173, 44, 11},
        {"?LookupVendorFrom", 78, 172, 16, 14},     {"?VendorTo:Prompt", 100, 174, 14, 10},
        {"?APL:VendorTo", 116, 173, 44, 11},        {"?LookupVendorTo", 162, 172, 16, 14},
        {"?EditVendorList", 10, 172, 70, 14},       {"?UserDefinedAPVendor", 180, 190, 68, 14},
        {"?APL:SelectedRef", 8, 212, 110, 10},      {"?APL:NameTo", 260, 24, 250, 36},
        {"?APL:NameTo:Radio1", 266, 35, 150, 10},   {"?APL:NameTo:Radio2", 266, 47, 110, 10},
        {"?NameTo:Prompt", 378, 48, 90, 10},        {"?PrintOrder:Prompt", 262, 66, 24, 10},
        {"?APL:PrintOrder", 288, 64, 222, 14},      {"?APL:PrintOrder:Radio1", 292, 66, 80, 10},
        {"?APL:PrintOrder:Radio2", 380, 66, 80, 10}, {"?Group4", 260, 82, 250, 84},
        {"?APL:NonJob", 266, 94, 230, 10},          {"?APL:FPTo:Prompt", 278, 107, 40, 10},
        {"?APL:FPTo", 320, 106, 60, 11},            {"?APL:Overpayments", 266, 120, 140, 10},
        {"?APL:DuplicateNumber", 278, 132, 140, 10}, {"?APL:DuplicateAmount", 266, 143, 200, 21},
        {"?APL:DuplicateAmount:Radio1", 340, 151, 60, 10}, {"?APL:DuplicateAmount:Radio2", 404, 151, 60, 10},
        {"?APL:ReportFormat", 260, 170, 250, 22},   {"?APL:ReportFormat:Radio1", 266, 180, 50, 10},
        {"?APL:ReportFormat:Radio2", 330, 180, 60, 10}, {"?APL:ReportFormat:Radio3", 400, 180, 70, 10},
        {"?APL:Orientation", 260, 194, 180, 22},    {"?APL:Orientation:Radio1", 266, 204, 60, 10},
        {"?APL:Orientation:Radio2", 340, 204, 60, 10}, {"?Group5", 4, 226, 506, 30},
        {"?ManagerList:Prompt", 10, 240, 56, 10},   {"?ManagerList", 68, 239, 140, 11},
        {"?SuperList:Prompt", 240, 240, 56, 10},    {"?SuperList", 298, 239, 140, 11},
        {"?Defaults", 450, 202, 60, 14},
    });
    // The foot starts at 264, just under the manager group, which ends at 226 + 30 = 256. Adding a
    // row above means raising y, group_height and height together.
    PlaceFormFoot({.y = 264, .ok_x = 334, .step = 60, .save_x = 4, .width = 516, .group_height = 258, .height = 284});
  }

  Level Init() override {
    if (const Level l = StartFormat("UpdateAPSubLimits", [this] { build(); }); l != Level::Benign) return l;
    // A format saved after Load Defaults can have a blank sort, which neither radio stands for. It
    // is read as "N" here, before ShowFormat, so that the form opens with a choice marked.
    if (clip(APL.PrintOrder.str()).empty()) APL.PrintOrder = "N";
    const std::string page = APL.NameTo.str().substr(0, 1);
    // Only the first letter counts. Anything but "J" or "S", blank included, becomes pages by job.
    if (page != "J" && page != "S") APL.NameTo = "J";
    return ShowFormat();
  }

  // PREMP feeds the two manager lists and JCCODE the cost code checks and lookups, on top of the
  // files the shared form opens.
  void OpenFormFiles() override {
    FormatForm::OpenFormFiles();
    OpenFile(PREMP);
    OpenFile(JCCODE);
  }

  // The function passed on opens the job browse in select mode and reports whether a job was
  // picked. GLOBALREQUEST is set right before the call because the browse takes its mode from that
  // global.
  Level TakeJobEntered(const std::string& entry) {
    auto& field = entry == "?APL:JobFrom" ? APL.JobFrom : APL.JobTo;
    return TakeJobEntry(w, entry, field, JobIdFill{false, false, JobSearchOrder::Sorted}, [] {
      GLOBALREQUEST = SelectRecord;
      klvjc::BROWSEJCHEADER();
      return GLOBALRESPONSE == RequestCompleted;
    });
  }

  // The list windows take their arguments from globals, so these are set just before the call.
  // "APLimits" and the kind must match what SubStatParameterQueue looks for in LIMLIST: "JobID",
  // "VendorID", "JCHeaderUD" or "APVendorUD". A kind spelt differently would leave its rows out of
  // the parameter lines.
  void EditList(const char* kind, bool userTests) {
    Update();
    JOBFIELD = "APLimits";
    REPORTFILTER = kind;
    if (userTests) {
      DECIMALVARIABLE = static_cast<double>(APL.LimitID);
      klvmisc::BROWSELIMLISTUD();
    } else {
      klvmisc::UPDATELIMLIST();
    }
  }

  // The order matters: Load Defaults is dealt with alone, then help and stamp, then the window
  // manager, and only what it passes as Benign reaches the form's own branches. Notify tells the
  // caller that an entry was not accepted.
  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Defaults") {
      // The flag spans just this call; left on, it would make later calls of Defaults skip the
      // sort as well.
      loadingDefaults = true;
      LoadDefaults();
      loadingDefaults = false;
      return Level::Benign;
    }
    if (TakeHelpOrStamp(f)) return Level::Notify;
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    // These are the fields whose value opens, closes or renames other controls. A new dependency
    // in ShowChoices needs its field added here, or the window stays out of step until another
    // option is changed.
    if (f == "?APL:SelectedJobs" || f == "?APL:SelectedVendors" || f == "?APL:NameTo" || f == "?APL:NonJob" ||
        f == "?APL:SelectedCostCodes" || f == "?APL:Overpayments") {
      ShowChoices();
    } else if (f == "?ManagerList") {
      // The list changes only the working copy, so the choice is stored in the record at once; the
      // next ShowChoices would otherwise put the old manager back.
      APL.RefFrom = manager;
    } else if (f == "?SuperList") {
      APL.RefTo = superintendent;
    } else if (f == "?EditJobList") {
      EditList("JobID", false);
    } else if (f == "?EditVendorList") {
      EditList("VendorID", false);
    } else if (f == "?UserDefinedJCHeader") {
      EditList("JCHeaderUD", true);
    } else if (f == "?UserDefinedAPVendor") {
      EditList("APVendorUD", true);
    } else if (f == "?APL:JobFrom" || f == "?APL:JobTo") {
      // The jobs are not checked again when OK validates the form.
      if (AcceptAll) return Level::Benign;
      if (TakeJobEntered(f) != Level::Benign) return Level::Notify;
    } else if (f == "?APL:VendorFrom" || f == "?APL:VendorTo") {
      // As with the jobs, a vendor is checked when it is entered, not again in the pass over all
      // fields.
      if (AcceptAll) return Level::Benign;
      if (TakeVendor(f, f == "?APL:VendorFrom" ? APL.VendorFrom : APL.VendorTo) != Level::Benign) return Level::Notify;
    } else if (f == "?APL:CostCodeFrom" || f == "?APL:CostCodeTo") {
      // The cost codes are checked again when OK validates the form.
      if (TakeTyped(f, CostCodeLookup(f == "?APL:CostCodeFrom" ? APL.CostCodeFrom : APL.CostCodeTo)) != Level::Benign)
        return Level::Notify;
    } else if (f == "?LookupJobFrom" || f == "?LookupJobTo") {
      LookupJob(f, f == "?LookupJobFrom" ? APL.JobFrom : APL.JobTo);
    } else if (f == "?LookupVendorFrom" || f == "?LookupVendorTo") {
      LookupVendor(f, f == "?LookupVendorFrom" ? APL.VendorFrom : APL.VendorTo);
    } else if (f == "?LookupCostCodeFrom" || f == "?LookupCostCodeTo") {
      // The button uses the same CostCodeLookup as the typed entry, so a picked code and a typed
      // one fall under the same rules.
      LookupTyped(CostCodeLookup(f == "?LookupCostCodeFrom" ? APL.CostCodeFrom : APL.CostCodeTo));
    } else {
      TakeFormatButton(f);
    }
    return Level::Benign;
  }

  // Runs as a field gets the focus, so a range of one needs only its From: with From 1200, moving
  // to an empty To fills in 1200. A To already filled is left alone, even if From has changed
  // since. For vendors, 0 counts as empty.
  Level TakeSelected() override {
    const std::string f(w.field());
    // An empty To takes From.
    if (f == "?APL:JobTo" && clip(APL.JobTo.str()).empty()) {
      APL.JobTo = APL.JobFrom.str();
      w.display(f);
    } else if (f == "?APL:CostCodeTo" && clip(APL.CostCodeTo.str()).empty()) {
      APL.CostCodeTo = APL.CostCodeFrom.str();
      w.display(f);
    } else if (f == "?APL:VendorTo" && APL.VendorTo == 0) {
      APL.VendorTo = APL.VendorFrom;
      w.display(f);
    }
    return FormatForm::TakeSelected();
  }
};

}  // namespace

}  // namespace subcontracts

// SubStatFamily names this function as its form, so the formats window reaches the form through
// here too.
void UpdateAPSubLimits() { reports::RunFormatForm<subcontracts::SubStatForm>(); }

}  // namespace klvap
