// The vendor-list format form: which vendors (all, a range by number or by name, a list),
// activity, mailing list, vendor type, print order, the four insurance rows with their
// days, the report to run with its label stock and orientation, one job; the lookups of
// vendors by name or number and of the job, Load Defaults and Save and Print.
#include <string>
#include <vector>

#include "klvap/reports/VendorLists.hpp"
#include "klvap/shared/JobEntry.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvm2/SELECTCHECKFORMAT.hpp"

namespace klvap {

namespace reports {

namespace {

using namespace klvap::window_names;

const std::vector<std::string> NameRange = {"?NameGroup"};
const std::vector<std::string> NumberRange = {"?VendorGroup"};

// The insurance rows from the top: their caption and the equates of their controls.
struct InsuranceRow {
  const char* caption;
  const char* tag;  // the row's control names: "?Expired" + tag ...
  // The flags are references into the APL record, so a row owns nothing: writing through one
  // changes the format being edited, and reading one shows its present value.
  klv::rt::Byte& expired;
  klv::rt::Byte& next;
  // The days are held as a Ref, ready to pass to bind as they are. The flags stay plain references
  // because ShowChoices compares them with 0, and build wraps them with ref() when it binds them.
  klv::rt::Ref days;
  klv::rt::Byte& nonCompliant;
};

// The order here is the order on screen, since place walks this list downwards. The APL field
// names say nothing of insurance, so this table is the key to them: LabelVendorPasses, for
// example, reads PayStatusReady, PayStatusAsOf and RefTo as the liability test, and PayStatusOpen,
// PayStatusUnposted and RefFrom as the workers' comp test. Changing a pairing here without
// changing its readers would make a tick box filter on another certificate. Tags must differ,
// because they complete the control names.
std::vector<InsuranceRow> InsuranceRows() {
  return {{"General Liability", "GL", APL.PayStatusReady, APL.PayStatusAsOf, ref(APL.RefTo), APL.SelectedCostCodes},
          {"Auto", "Auto", APL.VendorsWithNoInvoices, APL.RetentionInAging, ref(APL.FPTo),
           APL.RetentionInApprovedAmount},
          {"Excess Liability", "Excess", APL.PayStatusPaid, APL.SeparateByJob, ref(APL.FPFrom), APL.SelectedDates},
          {"Workers Comp", "WC", APL.PayStatusOpen, APL.PayStatusUnposted, ref(APL.RefFrom), APL.DuplicateAmount}};
}

struct VendorListForm : FormatForm {
  klv::ui::Window w{"Update the APLimits File"};
  // Bases are constructed before members, so w is handed over before its own constructor has run.
  // FormatForm's constructor may keep the reference but must not use the window yet.
  VendorListForm() : FormatForm(VendorListFamily(), w) {}

  // These codes must be among the option values given in build: "I" orders by vendor number, "Na"
  // is the name and number report, "B" is both vendor types.
  void Defaults() override {
    APL.PrintOrder = "I";
    APL.ReportFormat = "Na";
    APL.InvoiceType = "B";
  }
  bool DefaultsDeleteLists() const override { return true; }
  void PrintForSave() override {
    // The form has written the format; the print reads it as the formats window does.
    PrintVendorListFormat();
    // Set after the print, so whatever the print left in REPORTFILTER is replaced by this format's
    // LimitID in decimal text.
    REPORTFILTER = std::to_string(APL.LimitID);
  }

  // Works out every dependent control afresh from the APL record and keeps no state of its own, so
  // it can be called again after any change.
  void ShowChoices() override {
    const int choice = APL.SelectedVendors;
    const bool byName = APL.PrintOrder.str() == "N";
    // At most one of the next three is visible. Choice 0 (All) hides them all; choice 1 shows
    // names when the print order is "N" and numbers otherwise; choice 2 shows only the list
    // button. The two range groups occupy the same rectangle in place, so showing both would
    // overlay them.
    w.control("?NameGroup").hidden = choice != 1 || !byName;
    w.control("?VendorGroup").hidden = choice != 1 || byName;
    w.control("?EditVendorList").hidden = choice != 2;
    const std::string format = APL.ReportFormat.str();
    auto& label = w.control("?LabelFormat");
    label.disabled = format != "Ma";
    // The button's caption doubles as the display of the chosen stock: a blank field asks for a
    // click, while "5160" gives "Select Label Format (5160)".
    const std::string stock = clip(APL.LabelFormat.str());
    label.text = stock.empty() ? "Label Format (Click to Select)" : "Select Label Format (" + stock + ")";
    w.control("?APL:Orientation").disabled = format != "De";
    // The day count has a meaning only with Expires Next ticked; CertificatePasses, for one, never
    // looks at it otherwise. The entry is disabled rather than cleared, so its number returns when
    // the box is ticked again.
    for (const auto& r : InsuranceRows()) {
      w.control(std::string("?Days") + r.tag).disabled = r.next == 0;
      w.control(std::string("?Days") + r.tag + ":Prompt").disabled = r.next == 0;
    }
    // Properties may be set before the window opens, but only an open one is redrawn.
    if (w.is_open()) w.display();
  }

  void build() {
    w.help = "html/AP_Vendor_Lists.htm#ap_insert_or_change_a_vendor_list_report_screen";
    auto& all = AddTitleUserLock();
    OfferTitleCase();

    // ShowChoices tests these values as the numbers 1 and 2. The radios are addressed in place as
    // :Radio1, :Radio2 and :Radio3, so adding or reordering choices means changing that table too.
    AddOption(all, "?APL:SelectedVendors", "Vendor Selection", ref(APL.SelectedVendors),
              {{"All", "0"}, {"Range", "1"}, {"List", "2"}});
    auto& names = w.add(ControlKind::Group, "?NameGroup", "Vendor Names", &all);
    w.add(ControlKind::Prompt, "?NameFrom:Prompt", "From", &names);
    w.add(ControlKind::Entry, "?APL:NameFrom", "", &names).bind(ref(APL.NameFrom)).pict("@s50");
    AddIconButton("?LookupNameFrom", "Lookup.ico", "Vendor Lookup", &names);
    w.add(ControlKind::Prompt, "?NameTo:Prompt", "To", &names);
    w.add(ControlKind::Entry, "?APL:NameTo", "", &names).bind(ref(APL.NameTo)).pict("@s50");
    AddIconButton("?LookupNameTo", "Lookup.ico", "Vendor Lookup", &names);
    auto& numbers = w.add(ControlKind::Group, "?VendorGroup", "Vendors", &all);
    w.add(ControlKind::Prompt, "?VendorFrom:Prompt", "From", &numbers);
    w.add(ControlKind::Entry, "?APL:VendorFrom", "", &numbers).bind(ref(APL.VendorFrom)).pict("@n5b");
    AddIconButton("?LookupVendorFrom", "Lookup.ico", "Vendor Lookup", &numbers);
    w.add(ControlKind::Prompt, "?VendorTo:Prompt", "To", &numbers);
    w.add(ControlKind::Entry, "?APL:VendorTo", "", &numbers).bind(ref(APL.VendorTo)).pict("@n5b");
    AddIconButton("?LookupVendorTo", "Lookup.ico", "Vendor Lookup", &numbers);
    w.add(ControlKind::Button, "?EditVendorList", "Edit Vendor List", &all);

    // Despite its name, APL.Overpayments is the skip-inactive switch: LabelVendorPasses drops a
    // vendor whose Active is 0 when it is set. APL.DuplicateNumber below likewise serves as the
    // mailing-list switch.
    w.add(ControlKind::Check, "?APL:Overpayments", "Skip Inactive", &all).bind(ref(APL.Overpayments));
    w.add(ControlKind::Check, "?APL:DuplicateNumber", "Print Only \"Mailing List\" Vendors", &all)
        .bind(ref(APL.DuplicateNumber));
    w.add(ControlKind::Button, "?VendorUD", "User Defined", &all);

    // LabelVendorPasses compares only with "V" and "S", so "B" filters nothing out.
    AddOption(all, "?APL:InvoiceType", "Vendor Type", ref(APL.InvoiceType),
              {{"Vendors", "V"}, {"Subcontractors", "S"}, {"Both", "B"}});
    AddOption(all, "?APL:PrintOrder", "Print Order", ref(APL.PrintOrder),
              {{"Vendor Number", "I"}, {"Vendor Name", "N"}});

    auto& ins = w.add(ControlKind::Group, "?InsuranceGroup", "Insurance", &all);
    // The list of rows is temporary and gone after the loop, but the bindings stay good because
    // they refer to the APL fields and not to the row.
    for (const auto& r : InsuranceRows()) {
      const std::string t = r.tag;
      w.add(ControlKind::Prompt, "?Insurance" + t + ":Prompt", r.caption, &ins);
      w.add(ControlKind::Check, "?Expired" + t, "Expired", &ins).bind(ref(r.expired));
      w.add(ControlKind::Check, "?ExpiresNext" + t, "Expires Next:", &ins).bind(ref(r.next));
      auto& days = w.add(ControlKind::Spin, "?Days" + t, "", &ins).bind(r.days).pict("@n-6b");
      // Negative days are allowed. In the label test with both boxes ticked, a certificate passes
      // when its expiry is before today plus the days: with today as day 1000 and -30 entered,
      // only expiries before day 970 pass, those more than 30 days past.
      days.range_low = klv::rt::Value(-99999);
      days.range_high = klv::rt::Value(99999);
      days.step = klv::rt::Value(10);
      w.add(ControlKind::Prompt, "?Days" + t + ":Prompt", "Days", &ins);
      w.add(ControlKind::Check, "?NonCompliant" + t, "Non-Compliant", &ins).bind(ref(r.nonCompliant));
    }

    // The doubled ampersand shows as one. The open bracket after "Detail" is closed by the caption
    // of the check box below, which place sets on the same line: the radio ends at x 254 and the
    // box starts at 256. Change the two captions together.
    AddOption(all, "?APL:ReportFormat", "Report Format", ref(APL.ReportFormat),
              {{"Name && Number", "Na"}, {"Address Listing", "Ad"}, {"Detail (", "De"}, {"Mailing Labels", "Ma"},
               {"Phone Number", "Ph"}});
    w.add(ControlKind::Check, "?APL:SelectedInvoices", "Include User-Defined Fields)", &all)
        .bind(ref(APL.SelectedInvoices));
    w.add(ControlKind::Button, "?LabelFormat", "Label Format (Click to Select)", &all);
    AddOrientation(all);

    auto& job = w.add(ControlKind::Group, "?JobGroup", "Job", &all);
    w.add(ControlKind::Check, "?APL:SelectedJobs", "One Job Only", &job).bind(ref(APL.SelectedJobs));
    w.add(ControlKind::Entry, "?APL:JobFrom", "", &job).bind(ref(APL.JobFrom)).pict("@s10").alert(Key::F2);
    AddIconButton("?LookupJob", "Lookup.ico", "Job Lookup", &job);
    F2Presses("?APL:JobFrom", "?LookupJob");
    w.add(ControlKind::Button, "?LoadDefaults", "Load Defaults", &all);
    AddFormButtons();
    // place finds controls by name, so each one it mentions must have been added by now.
    FinishBuild([this] { place(); });

    // These, with the Expires Next boxes below, are the controls whose values ShowChoices reads. A
    // new dependency there needs its control registered here, or the window would not follow the
    // change. The label stock is the exception, as ChooseLabel calls ShowChoices itself.
    for (const char* c : {"?APL:SelectedVendors", "?APL:PrintOrder", "?APL:ReportFormat"}) ChoiceControl(c);
    // A radio that gets the focus sets its option at once.
    RadiosApplyAtOnce({"?APL:SelectedVendors", "?APL:PrintOrder", "?APL:ReportFormat"});
    for (const auto& r : InsuranceRows()) ChoiceControl(std::string("?ExpiresNext") + r.tag);
    ListButton("?EditVendorList", "VendorID");
    TestsButton("?VendorUD", "APVendorUD");
    // The two name lookups are not registered here because TakeAccepted handles their buttons
    // directly.
    LookupButton("?LookupVendorFrom", APL.VendorFrom);
    LookupButton("?LookupVendorTo", APL.VendorTo);
    LookupButton("?LookupJob", APL.JobFrom);
    // The "To" name also fills the "To" number.
    RangeDefault("?APL:NameTo", ref(APL.NameTo), ref(APL.NameFrom), ref(APL.VendorTo), ref(APL.VendorFrom));
    RangeDefault("?APL:VendorTo", ref(APL.VendorTo), ref(APL.VendorFrom));
  }

  void place() {
    // Each entry is a control's name, x, y, width and height.
    Place({
        {"?APL:SelectedVendors", 4, 24, 196, 24},
        {"?APL:SelectedVendors:Radio1", 12, 34, 36, 10},
        {"?APL:SelectedVendors:Radio2", 56, 34, 40, 10},
        {"?APL:SelectedVendors:Radio3", 104, 34, 36, 10},
        {"?NameGroup", 4, 50, 196, 40},
        {"?NameFrom:Prompt", 10, 60, 20, 10},
        {"?APL:NameFrom", 32, 59, 140, 11},
        {"?LookupNameFrom", 176, 58, 16, 14},
        {"?NameTo:Prompt", 10, 75, 20, 10},
        {"?APL:NameTo", 32, 74, 140, 11},
        {"?LookupNameTo", 176, 73, 16, 14},
        {"?VendorGroup", 4, 50, 196, 40},
        {"?VendorFrom:Prompt", 10, 65, 20, 10},
        {"?APL:VendorFrom", 32, 64, 44, 11},
        {"?LookupVendorFrom", 77, 63, 16, 14},
        {"?VendorTo:Prompt", 100, 65, 14, 10},
        {"?APL:VendorTo", 116, 64, 44, 11},
        {"?LookupVendorTo", 161, 63, 16, 14},
        {"?EditVendorList", 10, 60, 70, 14},
        {"?APL:Overpayments", 8, 96, 80, 10},
        {"?APL:DuplicateNumber", 8, 108, 150, 10},
        {"?VendorUD", 130, 94, 70, 14},
        {"?APL:InvoiceType", 4, 122, 196, 24},
        {"?APL:InvoiceType:Radio1", 10, 132, 50, 10},
        {"?APL:InvoiceType:Radio2", 62, 132, 70, 10},
        {"?APL:InvoiceType:Radio3", 140, 132, 40, 10},
        {"?APL:PrintOrder", 4, 150, 196, 24},
        {"?APL:PrintOrder:Radio1", 10, 160, 70, 10},
        {"?APL:PrintOrder:Radio2", 100, 160, 70, 10},
        {"?InsuranceGroup", 206, 24, 308, 76},
        {"?APL:ReportFormat", 206, 104, 180, 70},
        {"?APL:ReportFormat:Radio1", 212, 114, 80, 10},
        {"?APL:ReportFormat:Radio2", 212, 125, 80, 10},
        {"?APL:ReportFormat:Radio3", 212, 136, 42, 10},
        {"?APL:ReportFormat:Radio4", 212, 147, 80, 10},
        {"?APL:ReportFormat:Radio5", 212, 158, 80, 10},
        {"?APL:SelectedInvoices", 256, 136, 126, 10},
        {"?LabelFormat", 392, 145, 122, 14},
        {"?APL:Orientation", 392, 104, 122, 36},
        {"?APL:Orientation:Radio1", 398, 114, 60, 10},
        {"?APL:Orientation:Radio2", 398, 125, 60, 10},
        {"?JobGroup", 4, 178, 196, 26},
        {"?APL:SelectedJobs", 10, 188, 60, 10},
        {"?APL:JobFrom", 74, 187, 60, 11},
        {"?LookupJob", 136, 186, 16, 14},
        {"?LoadDefaults", 454, 186, 60, 14},
    });
    // Four rows 16 apart start at 34, 50, 66 and 82; the last ends at 93, inside the group's
    // bottom edge at 100. A fifth would start at 98 and need a taller group.
    int y = 34;
    for (const auto& r : InsuranceRows()) {
      const std::string t = r.tag;
      w.control("?Insurance" + t + ":Prompt").place(212, y + 1, 66, 10);
      w.control("?Expired" + t).place(280, y, 40, 10);
      w.control("?ExpiresNext" + t).place(322, y, 58, 10);
      w.control("?Days" + t).place(382, y, 34, 11);
      w.control("?Days" + t + ":Prompt").place(418, y + 1, 20, 10);
      w.control("?NonCompliant" + t).place(442, y, 66, 10);
      y += 16;
    }
    // The lowest controls above end at 204 (178 + 26), just clear of the foot at 214. Anything
    // added lower means raising y, group_height and height together.
    PlaceFormFoot({.y = 214, .ok_x = 334, .step = 60, .save_x = 4, .width = 520, .group_height = 208, .height = 234});
  }

  Level Init() override {
    // The controls exist only once StartFormat has succeeded, so the hiding below has to follow
    // it; any other level is passed straight back. Hiding does not reset the bound fields, which
    // keep the record's values.
    if (const Level l = StartFormat("UpdateAPVendorListLimits", [this] { build(); }); l != Level::Benign) return l;
    // Vendor type and job only where the company keeps job cost.
    for (const char* c : {"?APL:InvoiceType", "?JobGroup"}) w.control(c).hidden = GENERIC != 0;
    return ShowFormat();
  }

  // A vendor's name typed into a range entry must be a vendor's name (the picker opens
  // otherwise).
  static TypedLookup NameLookup(klv::rt::Text<50>& field) {
    // The lambdas are called after this function has returned, so they carry a copy of the
    // pointer. It stays good because the callers pass fields of the global APL record.
    auto* p = &field;
    return KeyLookup([p] { return clip(p->str()).empty(); }, APVENDOR, APVENDOR.KeyVendorName,
                     [p] {
                       // The buffer is cleared before the name goes in, so nothing of a previously
                       // read vendor is left beside the search value.
                       APVENDOR.clear();
                       APV.VendorName = p->str();
                     },
                     [] { BrowseAPVendor(); }, [p] { *p = APV.VendorName.str(); });
  }

  Level TakeJobEntered() {
    return TakeJobEntry(w, "?APL:JobFrom", APL.JobFrom, JobIdFill{false, false, JobSearchOrder::Sorted}, [] {
      GLOBALREQUEST = SelectRecord;
      klvjc::BROWSEJCHEADER();
      // Only a completed selection counts; leaving the browse any other way returns false.
      return GLOBALRESPONSE == RequestCompleted;
    });
  }

  void ChooseLabel() {
    Update();
    // FULLNAME carries the value both ways: it goes in as "VL" plus the current stock, such as
    // "VL5160", and is read back afterwards as the choice.
    FULLNAME = "VL" + APL.LabelFormat.str();
    klvm2::SELECTCHECKFORMAT();
    // A blank answer leaves the format's present stock alone.
    if (!clip(FULLNAME.str()).empty()) APL.LabelFormat = FULLNAME.str();
    ShowChoices();
  }

  Level TakeAccepted() override {
    // Copied first, so the tests below keep judging the control that raised the event even if a
    // handler moves to another field.
    const std::string f(w.field());
    if (TakeHelpOrStamp(f)) return Level::Notify;
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    if (f == "?APL:VendorFrom" || f == "?APL:VendorTo") {
      // While AcceptAll is set, the typed-value lookups here and in the next branches are skipped,
      // so the pass over all the fields is not stopped by a picker.
      if (AcceptAll) return Level::Benign;
      if (TakeVendor(f, f == "?APL:VendorFrom" ? APL.VendorFrom : APL.VendorTo) != Level::Benign) return Level::Notify;
    } else if (f == "?APL:NameFrom" || f == "?APL:NameTo") {
      if (AcceptAll) return Level::Benign;
      if (TakeTyped(f, NameLookup(f == "?APL:NameFrom" ? APL.NameFrom : APL.NameTo)) != Level::Benign)
        return Level::Notify;
    } else if (f == "?APL:JobFrom") {
      if (AcceptAll) return Level::Benign;
      if (TakeJobEntered() != Level::Benign) return Level::Notify;
    } else if (f == "?LookupNameFrom" || f == "?LookupNameTo") {
      // The button uses the same NameLookup as the typed entry, so both search by the same key and
      // fill the field the same way.
      LookupTyped(NameLookup(f == "?LookupNameFrom" ? APL.NameFrom : APL.NameTo));
    } else if (f == "?LabelFormat") {
      ChooseLabel();
    } else {
      // Whatever is not named above ends here, including the buttons registered in build.
      TakeFormatButton(f);
    }
    return Level::Benign;
  }
};

}  // namespace

}  // namespace reports

void UpdateAPVendorListLimits() { reports::RunFormatForm<reports::VendorListForm>(); }

}  // namespace klvap
