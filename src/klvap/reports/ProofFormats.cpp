// The proof listing's saved formats: the family's table, the format form (with its job cost
// part shown only with job cost), the formats window of the batch browse and the print of a
// format.
#include "klvap/reports/ProofFormats.hpp"

#include <string>
#include <vector>

#include "platform/rt/date.hpp"
#include "klvap/reports/PrintAPProof.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace reports {

namespace {

using namespace klvap::window_names;

// A proof format is edited and printed from one place, the global APL record buffer: the form's
// controls are bound to its fields, and PrintProofFormat reads SeparateByJob from it to choose the
// layout. BrowseAPProofLimits opens the list of formats through ProofFamily, whose update callback
// leads to UpdateAPProofLimits and so to a ProofForm. The form's Init has StartFormat build and
// place the controls, then adapts them to a company without job cost, then shows the window.
// Printing from the list and printing on save both go through PrintProofFormat, so they pick the
// same layout.
void PrintProofFormat() {
  if (APL.SeparateByJob != 0)
    PrintAPProofOld();
  else
    PrintAPProof();
}

// The "?APL:SelectedRef" check box is left out on purpose: disabled along with these, it could not
// be turned on again.
const char* const RefControls[] = {"?RefFrom:Prompt", "?APL:RefFrom", "?APL:RefTo", "?RefTo:Prompt"};
// Shown unless the company runs without job cost.
const char* const JobCostControls[] = {"?JobGroup", "?InvoiceTypeGroup", "?APL:NonJob", "?APL:Overpayments"};

struct ProofForm : FormatForm {
  klv::ui::Window w{"Proof Listing"};
  // The base is constructed before the member w, so FormatForm's constructor can do no more than
  // keep the reference to it.
  ProofForm() : FormatForm(ProofFamily(), w) { job_from_fills_to_ = true; }

  // The letters must be among the values of the radio buttons in build: "B" is Both and "E" is
  // Entry Order. A letter outside those lists would match no button.
  void Defaults() override {
    APL.NonJob = 1;
    APL.InvoiceType = "B";
    APL.PrintOrder = "E";
  }
  bool DefaultsDeleteLists() const override { return true; }
  // The print works from the format as it stands in the APL buffer.
  void PrintForSave() override { PrintProofFormat(); }

  void ShowChoices() override {
    ShowRange(VendorRange(), "?EditVendorList", APL.SelectedVendors);
    ShowRange(JobRange(), "?EditJobList", APL.SelectedJobs);
    for (const char* c : RefControls) w.control(c).disabled = APL.SelectedRef == 0;
    // The choices can be applied before the window is open, and then there is nothing to redraw.
    if (w.is_open()) w.display();
  }

  // Parents are added before their children, since a child takes the address of its group. The
  // names given here are looked up again as plain strings in place, ShowChoices and Init, so a
  // renamed control must be changed there too.
  void build() {
    w.help = "UpdateAPProofLimits";
    auto& all = AddTitleUserLock();

    auto& vendors = AddVendorGroup(all, "@n06b");
    w.add(ControlKind::Button, "?VendorUD", "User Defined", &vendors);
    TestsButton("?VendorUD", "APVendorUD");

    AddOption(all, "?APL:PrintOrder", "Print Order", ref(APL.PrintOrder),
              {{"Entry Order", "E"}, {"Vendor Order", "V"}});

    auto& refs = w.add(ControlKind::Group, "?RefGroup", "Reference Numbers", &all);
    w.add(ControlKind::Check, "?APL:SelectedRef", "Select References:", &refs).bind(ref(APL.SelectedRef));
    w.add(ControlKind::Prompt, "?RefFrom:Prompt", "From", &refs);
    w.add(ControlKind::Entry, "?APL:RefFrom", "", &refs).bind(ref(APL.RefFrom)).pict("@n11b");
    w.add(ControlKind::Entry, "?APL:RefTo", "", &refs).bind(ref(APL.RefTo)).pict("@n11b");
    w.add(ControlKind::Prompt, "?RefTo:Prompt", "To", &refs);

    auto& options = w.add(ControlKind::Group, "?OptionsGroup", "Format Options", &all);
    w.add(ControlKind::Check, "?APL:NonJob", "Print Non Job Invoices", &options).bind(ref(APL.NonJob));
    w.add(ControlKind::Check, "?APL:Overpayments", "Check for Sub Overpayments", &options).bind(ref(APL.Overpayments));
    w.add(ControlKind::Check, "?APL:DuplicateNumber", "Check for Duplicate Invoice Numbers", &options)
        .bind(ref(APL.DuplicateNumber));
    w.add(ControlKind::Check, "?APL:DuplicateAmount", "Check for Duplicate Invoice Amounts", &options)
        .bind(ref(APL.DuplicateAmount));
    // The field names do not tell what this option and the next one do. PayStatusUnposted holds
    // the choice of simplified descriptions, and SeparateByJob is the legacy layout switch that
    // PrintProofFormat tests.
    w.add(ControlKind::Check, "?APL:PayStatusUnposted", "Show Simplified Detail Descriptions", &options)
        .bind(ref(APL.PayStatusUnposted));
    w.add(ControlKind::Check, "?APL:SeparateByJob", "Use Legacy Report Format", &options).bind(ref(APL.SeparateByJob));

    auto& jobs = AddJobGroup(all, "Job");
    w.add(ControlKind::Button, "?JobUD", "User Defined", &jobs);
    TestsButton("?JobUD", "JCHeaderUD");
    ChoiceControl("?APL:SelectedRef");
    // Each call names the To control, its field and then the From field of the same range, so the
    // order of the arguments matters.
    RangeDefault("?APL:RefTo", ref(APL.RefTo), ref(APL.RefFrom));
    RangeDefault("?APL:VendorTo", ref(APL.VendorTo), ref(APL.VendorFrom));
    RangeDefault("?APL:JobTo", ref(APL.JobTo), ref(APL.JobFrom));

    // The group's own name differs from the field's, so the last argument gives the stem for the
    // radio names, as in "?APL:InvoiceType:Radio1". The print order option needs none, because its
    // group already has the field's name.
    AddOption(all, "?InvoiceTypeGroup", "Invoice Type", ref(APL.InvoiceType),
              {{"Trade", "T"}, {"Subcontract", "S"}, {"Both", "B"}}, "?APL:InvoiceType");
    AddOrientation(all);
    w.add(ControlKind::Button, "?LoadDefaults", "Load Defaults", &all);

    FinishWithButtons({"?APL:JobFrom", "?APL:JobTo"}, false, [this] { place(); });
  }

  void place() {
    PlaceRangeGroup("Vendor", {4, 24, 196, 184, 96});
    PlaceRangeGroup("Job", {206, 112, 196, 184, 96});
    // Each row is x, y, width and height. The left column keeps gaps of 4: the print order box
    // ends at 92 + 24 = 116 and the reference group starts at 120, ends at 160, and is followed by
    // the invoice type at 164.
    Place({
        {"?VendorUD", 110, 68, 70, 14},
        {"?APL:PrintOrder", 4, 92, 196, 24},
        {"?APL:PrintOrder:Radio1", 12, 102, 70, 10},
        {"?APL:PrintOrder:Radio2", 100, 102, 70, 10},
        {"?RefGroup", 4, 120, 196, 40},
        {"?APL:SelectedRef", 10, 130, 120, 10},
        {"?RefFrom:Prompt", 10, 145, 20, 10},
        {"?APL:RefFrom", 32, 144, 60, 11},
        {"?APL:RefTo", 116, 144, 60, 11},
        {"?RefTo:Prompt", 100, 145, 14, 10},
        {"?OptionsGroup", 206, 24, 196, 84},
        {"?APL:NonJob", 212, 34, 180, 10},
        {"?APL:Overpayments", 212, 46, 180, 10},
        {"?APL:DuplicateNumber", 212, 58, 180, 10},
        {"?APL:DuplicateAmount", 212, 70, 180, 10},
        {"?APL:PayStatusUnposted", 212, 82, 180, 10},
        {"?APL:SeparateByJob", 212, 94, 180, 10},
        {"?JobUD", 300, 156, 70, 14},
        {"?InvoiceTypeGroup", 4, 164, 196, 26},
        {"?APL:InvoiceType:Radio1", 12, 175, 50, 10},
        {"?APL:InvoiceType:Radio2", 66, 175, 64, 10},
        {"?APL:InvoiceType:Radio3", 136, 175, 50, 10},
        {"?APL:Orientation", 206, 180, 130, 26},
        {"?APL:Orientation:Radio1", 212, 191, 54, 10},
        {"?APL:Orientation:Radio2", 268, 191, 60, 10},
        {"?LoadDefaults", 342, 184, 60, 14},
    });
    PlaceFormFoot({.y = 214, .ok_x = 170, .step = 58, .save_x = 4, .width = 406, .group_height = 210, .height = 234});
  }

  Level Init() override {
    // Any level but Benign ends Init here, before the lines below touch controls that may not have
    // been built.
    if (const Level l = StartFormat("UpdateAPProofLimits", [this] { build(); }); l != Level::Benign) return l;
    // The job cost choices; without job cost the form is shorter.
    for (const char* c : JobCostControls) w.control(c).hidden = GENERIC != 0;
    // These values override what place has set, so they must come after it. With the job and
    // invoice type groups hidden, the orientation box moves up from 180 to 92 and the buttons from
    // 214 to 154.
    if (GENERIC != 0) {
      w.control("?OptionsGroup").height = 60;
      w.control("?APL:Orientation").height = 60;
      for (const char* b : {"?OK", "?Cancel", "?Help", "?SaveAndPrint"}) w.control(b).y = 154;
      w.control("?APL:Orientation").y = 92;
      for (const char* c : {"?APL:Orientation:Radio1", "?APL:Orientation:Radio2"}) w.control(c).y = 104;
      w.control("?LoadDefaults").y = 130;
      w.control("?Disable").height = 150;
      w.place.height = 175;
      // The options close up where the two hidden boxes were.
      int y = 34;
      // The list is in screen order. The boxes land at 34, 46, 58 and 70, and the last ends at 80,
      // inside the group that now ends at 24 + 60 = 84.
      for (const char* c : {"?APL:DuplicateNumber", "?APL:DuplicateAmount", "?APL:PayStatusUnposted", "?APL:SeparateByJob"}) {
        w.control(c).y = y;
        y += 12;
      }
      w.control("?APL:Orientation").x = 206;
      w.control("?LoadDefaults").x = 342;
    }
    return ShowFormat();
  }
};

}  // namespace

// ProofForm's constructor calls this function too, so the update callback must not run while the
// static is still being initialized.
const FormatFamily& ProofFamily() {
  static const FormatFamily family = NamedFamily(
      {.report = "Invoice Proof Listing", .caption = "Invoice Proof Listing", .procedure = "BrowseAPProofLimits",
       .insert_caption = "Adding a Proof Listing", .change_caption = "Changing a Proof Listing", .id_for_zero = true},
      [] { UpdateAPProofLimits(); }, PrintProofFormat);
  return family;
}

}  // namespace reports

void BrowseAPProofLimits() { reports::BrowseFormats(reports::ProofFamily()); }

void UpdateAPProofLimits() { reports::RunFormatForm<reports::ProofForm>(); }

}  // namespace klvap
