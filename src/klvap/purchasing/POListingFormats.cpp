// The purchase order listing's formats: the family over POLIMITS, its formats window and
// the format form with its ranges and lists (purchase orders, vendors, jobs, cost codes,
// equipment, dates), the option rules, the typed values checked against their files and
// the date type kept as a letter.
#include "klvap/purchasing/POListingFormats.hpp"

#include <functional>
#include <string>
#include <vector>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/PrintPOListing.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klveq/BROWSEEQHEADER.hpp"
#include "siblings/klvjc/BROWSEJCCODE.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"

namespace klvap {

namespace purchasing {

namespace {

using namespace klvap::window_names;

// The date type's texts and letters.
const std::pair<const char*, const char*> DateTypes[] = {{"Issue Date", "I"},
                                                         {"Acceptance Date", "A"},
                                                         {"Expected Delivery Date", "E"},
                                                         {"Deadline Date", "D"},
                                                         {"Approval Date", "P"}};

std::vector<std::string> range_of(const std::string& name) {
  return {"?" + name + "From:Prompt", "?POL:" + name + "From", "?Lookup" + name + "From",
          "?" + name + "To:Prompt",   "?POL:" + name + "To",   "?Lookup" + name + "To"};
}

struct POListForm : reports::FormatForm {
  klv::ui::Window w{"Purchase Order Listing Limits"};
  klv::rt::Text<25> LOC_DateLimitType;

  POListForm() : FormatForm(POListingFamily(), w, reports::PoLimitsFile()) {}

  void Defaults() override {
    POL.Report = "PO Listing";
    POL.Unreconciled = POL.PartiallyReconciled = POL.FullyReconciled = 1;
    POL.PartiallyReconciledPackSlip = POL.FullyReconciledPackSlip = 1;
    POL.Sequence = "P";
    POL.DateLimitType = "I";
    POL.SelectedDates = 0;
    POL.SelectedRef = 3;
    POL.SortDetail = "W";
  }

  void OpenFormFiles() override {
    FormatForm::OpenFormFiles();
    OpenFile(POMASTER);
    OpenFile(JCCODE);
    OpenFile(EQHEADER);
  }

  void ShowChoices() override {
    EnableRange(range_of("PO"), "?EditPOList", POL.SelectedPONumbers);
    EnableRange(range_of("Vendor"), "?EditVendorList", POL.SelectedVendors);
    EnableRange(range_of("Job"), "?EditJobList", POL.SelectedJobs);
    EnableRange(range_of("CostCode"), "?EditCostCodeList", POL.SelectedCostCodes);
    const bool nonJobs = POL.SelectedRef == 2;
    w.control("?JobGroup").disabled = nonJobs;
    w.control("?CostCodeGroup").disabled = nonJobs;
    w.control("?DatesGroup").disabled = clip(LOC_DateLimitType.str()) == "No Date Limit" ||
                                        clip(LOC_DateLimitType.str()).empty();
    w.control("?EquipmentGroup").disabled = POL.SelectedEquipment == 0;
    if (w.is_open()) w.display();
  }

  // The letter of the date type shown; a date limit when there is one.
  void KeepDateType() {
    std::string code;
    for (const auto& [text, letter] : DateTypes)
      if (clip(LOC_DateLimitType.str()) == text) code = letter;
    POL.DateLimitType = code;
    POL.SelectedDates = code.empty() ? 0 : 1;
  }

  void build() {
    w.help = "html/PO_Purchase_Order_Listing.htm#po_insert_or_change_a_po_listing_screen";
    auto& all = AddTitleUserLock();
    AddRangeGroup(all, {"Purchase Orders", "PO", "?POL:SelectedPONumbers", ref(POL.SelectedPONumbers), "?POL:",
                        ref(POL.POFrom), ref(POL.POTo), "@s20"});
    w.control("?EditPOList").text = "Edit Puchase Order List";
    AddRangeGroup(all, {"Vendors", "Vendor", "?POL:SelectedVendors", ref(POL.SelectedVendors), "?POL:",
                        ref(POL.VendorFrom), ref(POL.VendorTo), "@n_8b"});
    AddOption(all, "?POL:SortDetail", "Line Limits", ref(POL.SortDetail),
              {{"Whole POs Only", "W"}, {"Lines Within Limits", "L"}});
    AddOrientation(all);

    auto& rec = w.add(ControlKind::Group, "?ReconciledGroup", "Reconciled Status", &all);
    w.add(ControlKind::Check, "?POL:Unreconciled", "Unreconciled", &rec).bind(ref(POL.Unreconciled));
    w.add(ControlKind::Check, "?POL:PartiallyReconciledPackSlip", "Partially Reconciled w/Pack Slip", &rec)
        .bind(ref(POL.PartiallyReconciledPackSlip));
    w.add(ControlKind::Check, "?POL:FullyReconciledPackSlip", "Fully Reconciled w/Pack Slip", &rec)
        .bind(ref(POL.FullyReconciledPackSlip));
    w.add(ControlKind::Check, "?POL:PartiallyReconciled", "Partially Reconciled w/Invoice", &rec)
        .bind(ref(POL.PartiallyReconciled));
    w.add(ControlKind::Check, "?POL:FullyReconciled", "Fully Reconciled w/Invoice", &rec).bind(ref(POL.FullyReconciled));
    w.add(ControlKind::Check, "?POL:RefFrom", "Include Reconciliation Detail", &rec).bind(ref(POL.RefFrom));
    w.add(ControlKind::Check, "?POL:ColorCoding", "Show Overreconciled as ", &rec).bind(ref(POL.ColorCoding));
    w.add(ControlKind::Prompt, "?ColorCoding:Prompt", "Negative Open Amount", &rec);

    AddOption(all, "?POL:Sequence", "Print Sequence", ref(POL.Sequence),
              {{"by PO Number", "P"}, {"by Reference Number", "R"}, {"by Job then Vendor", "J"},
               {"by Job then PO Number", "j"}});

    w.add(ControlKind::DropList, "?LOC:DateLimitType", "", &all)
        .bind(ref(LOC_DateLimitType))
        .choices("No Date Limit|Issue Date|Acceptance Date|Expected Delivery Date|Deadline Date|Approval Date");
    auto& dates = w.add(ControlKind::Group, "?DatesGroup", "Dates", &all);
    AddDateEntries(dates, {.icon = "Calendar.ico", .picture = "@d1b", .spin = true});

    w.add(ControlKind::Check, "?POL:SelectedEquipment", "Select Equipment", &all).bind(ref(POL.SelectedEquipment));
    auto& eq = w.add(ControlKind::Group, "?EquipmentGroup", "Equipment", &all);
    for (const char* end : {"From", "To"}) {
      const std::string e = end;
      w.add(ControlKind::Prompt, "?EQ" + e + ":Prompt", e, &eq);
      w.add(ControlKind::Entry, "?POL:EQ" + e, "", &eq).bind(e == "From" ? ref(POL.EQFrom) : ref(POL.EQTo)).pict("@s10");
      AddIconButton(("?LookupEQ" + e).c_str(), "Lookup.ico", "Equipment Lookup", &eq);
    }

    AddOption(all, "?POL:SelectedCat", "Report Format", ref(POL.SelectedCat),
              {{"Detailed", "0"}, {"Omit Line Items", "1"}, {"Summary", "2"}});
    AddOption(all, "?POL:SelectedRef", "Include", ref(POL.SelectedRef),
              {{"Jobs Only", "1"}, {"Non-Jobs Only", "2"}, {"Both", "3"}});
    auto& jobs = AddRangeGroup(all, {"Jobs", "Job", "?POL:SelectedJobs", ref(POL.SelectedJobs), "?POL:", ref(POL.JobFrom),
                                     ref(POL.JobTo), "@s10"});
    w.add(ControlKind::Check, "?POL:CatFrom", "Include Inactive Jobs", &jobs).bind(ref(POL.CatFrom)).values("1", "");
    w.add(ControlKind::Check, "?POL:CatTo", "Include Closed Jobs", &jobs).bind(ref(POL.CatTo)).values("1", "");
    AddRangeGroup(all, {"Cost Codes", "CostCode", "?POL:SelectedCostCodes", ref(POL.SelectedCostCodes), "?POL:",
                        ref(POL.CostCodeFrom), ref(POL.CostCodeTo), "@s10"});
    w.control("?EditCostCodeList").text = "Edit Cost Code List";
    for (const char* b : {"?LookupCostCodeFrom", "?LookupCostCodeTo"}) w.control(b).tip = "Cost Code Lookup";
    AddOption(all, "?POL:POType", "Purchase Order Types", ref(POL.POType),
              {{"Standard Purchase Orders", "1"}, {"Subcontract Commitments", "2"}, {"Both", "0"}});
    w.add(ControlKind::Button, "?LoadDefaults", "Load Defaults", &all);

    AddFormButtons();
    w.add(ControlKind::Check, "?POL:RefTo", "New Page for each Job").bind(ref(POL.RefTo));
    ListButton("?EditPOList", "PONumber");
    ListButton("?EditVendorList", "VendorID");
    ListButton("?EditJobList", "JobID");
    ListButton("?EditCostCodeList", "CostCode");
    for (const char* c : {"?POL:SelectedPONumbers", "?POL:SelectedVendors", "?POL:SelectedJobs", "?POL:SelectedCostCodes",
                          "?LOC:DateLimitType", "?POL:SelectedEquipment"})
      ChoiceControl(c);

    for (const auto& name : {"PO", "Vendor", "Job", "CostCode", "EQ"})
      for (const char* end : {"From", "To"}) w.control(std::string("?POL:") + name + end).alert(Key::F2);
    AlertDateEntries();
    FinishBuild([this] { place(); });
  }

  void place() {
    Place({
        // left column
        {"?POGroup", 4, 24, 206, 62},
        {"?POL:SelectedPONumbers", 10, 33, 190, 12},
        {"?POL:SelectedPONumbers:Radio1", 14, 34, 36, 10},
        {"?POL:SelectedPONumbers:Radio2", 56, 34, 40, 10},
        {"?POL:SelectedPONumbers:Radio3", 102, 34, 36, 10},
        {"?POFrom:Prompt", 10, 51, 20, 10},
        {"?POL:POFrom", 30, 50, 60, 11},
        {"?LookupPOFrom", 91, 49, 16, 14},
        {"?POTo:Prompt", 110, 51, 12, 10},
        {"?POL:POTo", 124, 50, 60, 11},
        {"?LookupPOTo", 185, 49, 16, 14},
        {"?EditPOList", 10, 67, 100, 14},
        {"?VendorGroup", 4, 88, 206, 62},
        {"?POL:SelectedVendors", 10, 97, 190, 12},
        {"?POL:SelectedVendors:Radio1", 14, 98, 36, 10},
        {"?POL:SelectedVendors:Radio2", 56, 98, 40, 10},
        {"?POL:SelectedVendors:Radio3", 102, 98, 36, 10},
        {"?VendorFrom:Prompt", 10, 115, 20, 10},
        {"?POL:VendorFrom", 30, 114, 60, 11},
        {"?LookupVendorFrom", 91, 113, 16, 14},
        {"?VendorTo:Prompt", 110, 115, 12, 10},
        {"?POL:VendorTo", 124, 114, 60, 11},
        {"?LookupVendorTo", 185, 113, 16, 14},
        {"?EditVendorList", 10, 131, 80, 14},
        {"?POL:SortDetail", 4, 152, 206, 24},
        {"?POL:SortDetail:Radio1", 12, 162, 80, 10},
        {"?POL:SortDetail:Radio2", 100, 162, 90, 10},
        {"?ReconciledGroup", 4, 178, 206, 112},
        {"?POL:Unreconciled", 12, 189, 190, 10},
        {"?POL:PartiallyReconciledPackSlip", 12, 201, 190, 10},
        {"?POL:FullyReconciledPackSlip", 12, 213, 190, 10},
        {"?POL:PartiallyReconciled", 12, 225, 190, 10},
        {"?POL:FullyReconciled", 12, 237, 190, 10},
        {"?POL:RefFrom", 12, 255, 190, 10},
        {"?POL:ColorCoding", 12, 271, 100, 10},
        {"?ColorCoding:Prompt", 112, 271, 92, 10},
        {"?POL:Orientation", 4, 292, 206, 24},
        {"?POL:Orientation:Radio1", 12, 302, 60, 10},
        {"?POL:Orientation:Radio2", 100, 302, 70, 10},
        // middle column
        {"?POL:Sequence", 214, 24, 130, 62},
        {"?POL:Sequence:Radio1", 220, 35, 120, 10},
        {"?POL:Sequence:Radio2", 220, 47, 120, 10},
        {"?POL:Sequence:Radio3", 220, 59, 120, 10},
        {"?POL:Sequence:Radio4", 220, 71, 120, 10},
        {"?LOC:DateLimitType", 214, 92, 130, 12},
        {"?DatesGroup", 214, 106, 130, 48},
        {"?DateFrom:Prompt", 220, 118, 20, 10},
        {"?POL:DateFrom", 242, 117, 70, 11},
        {"?CalendarFrom", 314, 116, 16, 14},
        {"?DateTo:Prompt", 220, 136, 20, 10},
        {"?POL:DateTo", 242, 135, 70, 11},
        {"?CalendarTo", 314, 134, 16, 14},
        {"?POL:SelectedEquipment", 214, 158, 130, 10},
        {"?EquipmentGroup", 214, 170, 130, 48},
        {"?EQFrom:Prompt", 220, 182, 20, 10},
        {"?POL:EQFrom", 242, 181, 70, 11},
        {"?LookupEQFrom", 314, 180, 16, 14},
        {"?EQTo:Prompt", 220, 200, 20, 10},
        {"?POL:EQTo", 242, 199, 70, 11},
        {"?LookupEQTo", 314, 198, 16, 14},
        {"?POL:SelectedCat", 214, 222, 130, 50},
        {"?POL:SelectedCat:Radio1", 220, 233, 110, 10},
        {"?POL:SelectedCat:Radio2", 220, 245, 110, 10},
        {"?POL:SelectedCat:Radio3", 220, 257, 110, 10},
        {"?LoadDefaults", 214, 300, 70, 14},
        // right column
        {"?POL:SelectedRef", 348, 24, 210, 24},
        {"?POL:SelectedRef:Radio1", 354, 34, 60, 10},
        {"?POL:SelectedRef:Radio2", 418, 34, 70, 10},
        {"?POL:SelectedRef:Radio3", 494, 34, 50, 10},
        {"?JobGroup", 348, 52, 210, 88},
        {"?POL:SelectedJobs", 354, 61, 190, 12},
        {"?POL:SelectedJobs:Radio1", 358, 62, 36, 10},
        {"?POL:SelectedJobs:Radio2", 400, 62, 40, 10},
        {"?POL:SelectedJobs:Radio3", 446, 62, 36, 10},
        {"?JobFrom:Prompt", 354, 79, 20, 10},
        {"?POL:JobFrom", 374, 78, 60, 11},
        {"?LookupJobFrom", 435, 77, 16, 14},
        {"?JobTo:Prompt", 454, 79, 12, 10},
        {"?POL:JobTo", 468, 78, 60, 11},
        {"?LookupJobTo", 529, 77, 16, 14},
        {"?EditJobList", 354, 95, 80, 14},
        {"?POL:CatFrom", 354, 114, 100, 10},
        {"?POL:CatTo", 354, 126, 100, 10},
        {"?CostCodeGroup", 348, 144, 210, 62},
        {"?POL:SelectedCostCodes", 354, 153, 190, 12},
        {"?POL:SelectedCostCodes:Radio1", 358, 154, 36, 10},
        {"?POL:SelectedCostCodes:Radio2", 400, 154, 40, 10},
        {"?POL:SelectedCostCodes:Radio3", 446, 154, 36, 10},
        {"?CostCodeFrom:Prompt", 354, 171, 20, 10},
        {"?POL:CostCodeFrom", 374, 170, 60, 11},
        {"?LookupCostCodeFrom", 435, 169, 16, 14},
        {"?CostCodeTo:Prompt", 454, 171, 12, 10},
        {"?POL:CostCodeTo", 468, 170, 60, 11},
        {"?LookupCostCodeTo", 529, 169, 16, 14},
        {"?EditCostCodeList", 354, 187, 90, 14},
        {"?POL:POType", 348, 210, 210, 50},
        {"?POL:POType:Radio1", 354, 221, 150, 10},
        {"?POL:POType:Radio2", 354, 233, 150, 10},
        {"?POL:POType:Radio3", 354, 245, 150, 10},
        {"?POL:RefTo", 4, 326, 120, 10},
    });
    PlaceFormFoot({.y = 324, .ok_x = 386, .step = 58, .save_x = 214, .width = 562, .group_height = 320, .height = 342});
  }

  // The title's case by the user's preference, its menu on Ctrl and the left mouse button;
  // the field history of every data control: Ctrl+' puts back the value saved last.
  void AddTitleCaseAndHistory() {
    OfferTitleCase();
    HistoryKey = Key::CtrlApostrophe;
    AddHistoryFile(POLIMITS);
    for (const auto& c : w.controls()) {
      const std::string& e = c->equate();
      if (e.rfind("?POL:", 0) == 0 && e.find(':', 5) == std::string::npos) AddHistoryField(e, e.substr(5));
    }
  }

  Level Init() override {
    const auto build_all = [this] {
      build();
      AddTitleCaseAndHistory();
    };
    if (const Level l = StartFormat("UpdatePOListLimits", build_all); l != Level::Benign) return l;
    // Without job cost: no job choices, no job sequences, no page per job; the form is shorter.
    for (const char* c : {"?POL:SelectedRef", "?JobGroup", "?CostCodeGroup", "?POL:POType", "?POL:Sequence:Radio3",
                          "?POL:Sequence:Radio4"})
      w.control(c).hidden = GENERIC != 0;
    if (GENERIC != 0) {
      w.control("?POL:RefTo").hidden = true;
      w.control("?POL:Sequence").height = 56;
      for (const char* b : {"?OK", "?Cancel", "?Help", "?SaveAndPrint", "?LoadDefaults"}) w.control(b).y -= 75;
      w.place.height -= 75;
    }
    if (POL.SelectedRef == 0) POL.SelectedRef = 3;
    if (clip(POL.SortDetail.str()).empty()) POL.SortDetail = "W";
    LOC_DateLimitType = "No Date Limit";
    if (POL.SelectedDates == 1)
      for (const auto& [text, letter] : DateTypes)
        if (POL.DateLimitType.str() == letter) LOC_DateLimitType = text;
    TakeInclude();
    Loaded = klv::abc::RecordCopy(POLIMITS);
    return ShowFormat();
  }

  // "Non-Jobs Only" leaves the jobs and cost codes to "All".
  void TakeInclude() {
    if (POL.SelectedRef == 2) {
      POL.SelectedJobs = 0;
      POL.SelectedCostCodes = 0;
    }
  }

  // A typed value (its entry on screen taken first); OK's check of every control takes
  // them as they stand.
  Level TakeEntered(const std::string& entry, const TypedLookup& l) {
    if (AcceptAll) return Level::Benign;
    w.update(entry);
    return TakeTyped(entry, l);
  }

  static TypedLookup po_lookup(klv::rt::Text<20>& field) {
    auto* p = &field;
    return {[p] { return clip(p->str()).empty(); },
            [p] {
              POMASTER.clear();
              POM.PONumber = p->str().substr(0, 15);
              return POMASTER.get(POMASTER.KeyPONumber) == 0;
            },
            [p] {
              if (!Choose([] { BrowsePOMaster(); })) return false;
              *p = POM.PONumber.str();
              return true;
            }};
  }
  static TypedLookup vendor_lookup(klv::rt::ULong& field) {
    auto* p = &field;
    return KeyLookup([p] { return *p == 0; }, APVENDOR, APVENDOR.KeyVendorID,
                     [p] {
                       APVENDOR.clear();
                       APV.VendorID = *p;
                     },
                     [] { BrowseAPVendor(); }, [p] { *p = APV.VendorID; });
  }
  static TypedLookup job_lookup(klv::rt::Text<10>& field) {
    auto* p = &field;
    return KeyLookup([p] { return clip(p->str()).empty(); }, JCHEADER, JCHEADER.KeyJobID,
                     [p] {
                       JCHEADER.clear();
                       JCH.JobID = *p;
                     },
                     [] { klvjc::BROWSEJCHEADER(); }, [p] { *p = JCH.JobID; });
  }
  static TypedLookup eq_lookup(klv::rt::Text<10>& field) {
    auto* p = &field;
    return KeyLookup([p] { return clip(p->str()).empty(); }, EQHEADER, EQHEADER.KeyEquipmentID,
                     [p] {
                       EQHEADER.clear();
                       EQH.EquipmentID = *p;
                     },
                     [] { klveq::BROWSEEQHEADER(); }, [p] { *p = EQH.EquipmentID; });
  }

  // The lookup of an entry ("?POL:VendorFrom") or of its button ("?LookupVendorFrom").
  bool TakeLookup(const std::string& f) {
    const auto is = [&](const char* name, const char* end) {
      return f == std::string("?POL:") + name + end || f == std::string("?Lookup") + name + end;
    };
    std::function<bool()> pick;
    if (is("PO", "From")) pick = po_lookup(POL.POFrom).pick;
    else if (is("PO", "To")) pick = po_lookup(POL.POTo).pick;
    else if (is("Vendor", "From")) pick = vendor_lookup(POL.VendorFrom).pick;
    else if (is("Vendor", "To")) pick = vendor_lookup(POL.VendorTo).pick;
    else if (is("CostCode", "From")) pick = CostCodeLookup(POL.CostCodeFrom).pick;
    else if (is("CostCode", "To")) pick = CostCodeLookup(POL.CostCodeTo).pick;
    else if (is("EQ", "From")) pick = eq_lookup(POL.EQFrom).pick;
    else if (is("EQ", "To")) pick = eq_lookup(POL.EQTo).pick;
    else if (is("Job", "From")) pick = job_lookup(POL.JobFrom).pick;
    else if (is("Job", "To")) pick = job_lookup(POL.JobTo).pick;
    else return false;
    Update();
    (void)pick();
    w.display();
    return true;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK" || f == "?SaveAndPrint") {
      Update();
      KeepDateType();
    }
    if (TakeHelpOrStamp(f)) return Level::Notify;
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    if (f == "?POL:SelectedRef") {
      TakeInclude();
      ShowChoices();
    } else if (f == "?POL:POFrom" || f == "?POL:POTo") {
      return TakeEntered(f, po_lookup(f == "?POL:POFrom" ? POL.POFrom : POL.POTo));
    } else if (f == "?POL:VendorFrom" || f == "?POL:VendorTo") {
      return TakeEntered(f, vendor_lookup(f == "?POL:VendorFrom" ? POL.VendorFrom : POL.VendorTo));
    } else if (f == "?POL:JobFrom" || f == "?POL:JobTo") {
      if (AcceptAll) return Level::Benign;
      return TakeJob(f, f == "?POL:JobFrom" ? POL.JobFrom : POL.JobTo);
    } else if (f == "?POL:CostCodeFrom" || f == "?POL:CostCodeTo") {
      return TakeEntered(f, CostCodeLookup(f == "?POL:CostCodeFrom" ? POL.CostCodeFrom : POL.CostCodeTo));
    } else if (f == "?POL:EQFrom" || f == "?POL:EQTo") {
      return TakeEntered(f, eq_lookup(f == "?POL:EQFrom" ? POL.EQFrom : POL.EQTo));
    } else if (f.rfind("?Lookup", 0) == 0) {
      TakeLookup(f);
    } else {
      TakeFormatButton(f);
    }
    return Level::Benign;
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey && w.keycode() == Key::F2) {
      const std::string f(w.field());
      if (f != "?POL:DateFrom" && f != "?POL:DateTo" && TakeLookup(f)) return Level::Notify;
    }
    return FormatForm::TakeFieldEvent();
  }
};

}  // namespace

const reports::FormatFamily& POListingFamily() {
  static const reports::FormatFamily family = [] {
    reports::FormatFamily f;
    f.limits = reports::LimitsFile::POLimits;
    f.report = "PO Listing";
    f.caption = "Purchase Order Listing";
    f.procedure = "BrowsePOListLimits";
    f.help = "html/PO_Purchase_Order_Listing.htm";
    f.insert_caption = "Adding a Purchase Order Listing";
    f.change_caption = "Changing a Purchase Order Listing";
    f.id_for_zero = true;
    f.favourite_name = "Purchase Order Listing";
    f.form = [] { UpdatePOListLimits(); };
    f.print = [] { PrintPOListing(); };
    return f;
  }();
  return family;
}

}  // namespace purchasing

void BrowsePOListLimits() { reports::BrowseFormats(purchasing::POListingFamily()); }

void UpdatePOListLimits() { reports::RunFormatForm<purchasing::POListForm>(); }

}  // namespace klvap
