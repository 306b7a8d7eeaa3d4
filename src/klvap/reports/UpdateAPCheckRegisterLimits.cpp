// The check-register format form: title, owner and lock (the controls another user's locked
// format keeps), the checking account, periods, check dates and numbers, vendors with their
// lookups, and the save that prints the register and keeps the form open. It is a format
// form over GLLIMITS: the files, priming, caption, defaults, Help and the date entries' keys
// and calendars are the format forms' own; its lock, colour and save keep their own rules.
#include "klvap/reports/UpdateAPCheckRegisterLimits.hpp"

#include <string>
#include <vector>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/reports/CheckRegister.hpp"
#include "klvap/reports/PrintAPCkRegister.hpp"
#include "klvap/reports/SavedFormats.hpp"
#include "klvap/shared/RangeRow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/BROWSEGLFISCAL.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvmisc/BROWSELIMLISTUD.hpp"
#include "siblings/klvmisc/READABILITYBARS.hpp"
#include "siblings/klvmisc/UPDATELIMLIST.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// The value packs the three parts into one number: 215 * 65536 + 255 * 256 + 215 = 14155735. Red
// and blue are equal here, so their order does not show.
constexpr klv::rt::Long LightGreen = 14155735;  // red 215, green 255, blue 215
// These numbers are passed to Run to say which list to open. The two vendor values open the same
// list there; the caller decides which end of the range gets the answer.
enum CheckRegisterLookup { LookupRegisterAccount = 1, LookupRegisterPeriod = 2, LookupRegisterVendorFrom = 3, LookupRegisterVendorTo = 4 };

const char* const RegisterPeriodControls[] = {"?FPFrom:Prompt", "?GLL:FPFrom", "?LookupFPFrom", "?FPFromDesc",
                                      "?FPTo:Prompt",   "?GLL:FPTo",   "?LookupFPTo",   "?FPToDesc"};
const char* const RegisterDateControls[] = {"?DateFrom:Prompt", "?GLL:DateFrom", "?CalendarDateFrom",
                                    "?DateTo:Prompt",   "?GLL:DateTo",   "?CalendarDateTo"};
const char* const RegisterCheckControls[] = {"?CheckFrom:Prompt", "?GLL:CheckFrom", "?CheckTo:Prompt", "?GLL:CheckTo"};
const char* const VendorRangeControls[] = {"?RefFrom:Prompt", "?GLL:RefFrom", "?LookupRefFrom", "?VendorFromName",
                                           "?RefTo:Prompt",   "?GLL:RefTo",   "?LookupRefTo",   "?VendorToName"};
// The controls a locked format of another user keeps.
const char* const AlwaysEnabled[] = {"?OK", "?Cancel", "?Help", "?SavePrint"};

std::string vendor_name(klv::rt::ULong id) {
  // Zero stands for no vendor chosen. The guard puts the APV record back when the function ends,
  // so a read made for display does not disturb a vendor record another step is using; the guards
  // in the other functions here do the same for their files.
  if (id == 0) return "";
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = id;
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? clip(APV.VendorName) : "";
}

// The period's label with its state; blank when there is no such period.
std::string period_text(klv::rt::Short period) {
  if (period == 0) return "";
  const klv::abc::BufferGuard keep(GLF);
  GLFISCAL.clear();
  GLF.FiscalPeriod = period;
  if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp) != 0) return "";
  std::string s = clip(GLF.Label);
  if (clip(GLF.Status) == "L") s += " (LOCKED)";
  if (clip(GLF.Status) == "C") s += " (CLOSED)";
  return s;
}

// The description of the first account at or after the number; blank for no account.
std::string account_text(const std::string& account) {
  if (clip(account).empty()) return "";
  const klv::abc::BufferGuard keep(GLM);
  GLMASTER.clear();
  GLM.Account = account;
  // set positions and next reads the nearest record, so with "1000" missing and "1010" next on
  // file this gives the description of 1010. take_account uses an exact get instead when it tests
  // whether the account exists.
  if (GLMASTER.set(GLMASTER.KeyAccount, GLMASTER.KeyAccount) != 0 || GLMASTER.next() != 0) return "";
  const std::string d = clip(GLM.Description);
  return d.size() > 35 ? d.substr(0, 35) : d;
}

// The check register's formats as the form sees them (its listing is its own window).
const reports::FormatFamily& CheckRegisterFamily() {
  static const reports::FormatFamily family = [] {
    reports::FormatFamily f;
    f.report = CheckRegisterReport;
    f.insert_caption = "Adding an AP Check Register Report";
    f.change_caption = "Changing an AP Check Register Report";
    f.print = [] { PrintAPCkRegister(); };
    return f;
  }();
  return family;
}

// The form edits the GLL record in place. Init builds the window and prepares the record,
// TakeAccepted and TakeFieldEvent answer the user, and both the entry checks and the lookups open
// their lists through Run. The descriptions beside the entries are for display and are worked out
// again from GLL. The vendor range is a separate part, given its behaviour by the functions set in
// the constructor.
struct CheckRegisterForm : reports::FormatForm {
  klv::ui::Window w{""};
  klv::rt::Text<35> AccountDesc;
  klv::rt::Text<20> FPFromDesc, FPToDesc;
  klv::rt::Text<50> VendorFromName, VendorToName;
  bool lockedByAnother = false;
  RangeRow Vendors{w, RangeRow::Named("Ref", "?GLL:Ref")};

  CheckRegisterForm() : FormatForm(CheckRegisterFamily(), w, reports::GlLimitsFile()) {
    primed_row_ = false;
    calendar_from_ = "?CalendarDateFrom";
    calendar_to_ = "?CalendarDateTo";
    // While AcceptAll is set the entry passes unchecked, so a sweep over the whole form does not
    // open the vendor list for an id that is not on file.
    Vendors.Take = [this](const std::string&, bool to) { return AcceptAll ? Level::Benign : take_vendor(to); };
    Vendors.Lookup = [this](const std::string&, bool to) { vendor_lookup(to); };
    Vendors.Chosen = [this] {
      // Names belong to the range alone, so choosing all or a list clears them; going back to the
      // range reads them again from the ids, which are not touched here.
      if (GLL.SelectedRef == 1) {
        VendorFromName = vendor_name(GLL.RefFrom);
        VendorToName = vendor_name(GLL.RefTo);
      } else {
        VendorFromName = "";
        VendorToName = "";
      }
      enable_all();
    };
    Vendors.EditList = [this] {
      // Update first brings typed values into GLL. The two globals tell the list window which
      // format file and field the list belongs to, so they must be set before the call.
      Update();
      JOBFIELD = "GLLimits";
      REPORTFILTER = "VendorID";
      klvmisc::UPDATELIMLIST();
    };
  }

  void build() {
    using klv::rt::ref;
    w.help = "html/AP_Check_Register_Listing.htm#ap_insert_or_change_an_ap_check_register_report_screen";
    auto lookup = [&](const char* equate, const char* tip) { reports::AddIconButton(w, equate, "Lookup.ico", tip); };
    w.add(ControlKind::Prompt, "?ReportTitle:Prompt", "Report Title");
    w.add(ControlKind::Entry, "?GLL:ReportTitle").bind(ref(GLL.ReportTitle)).pict("@s40").tip =
        "Assign a Title to This Set of Limits";
    w.add(ControlKind::Prompt, "?UserID:Prompt", "User");
    auto& user = w.add(ControlKind::DropList, "?GLL:UserID").bind(ref(GLL.UserID)).pict("@s3");
    {
      const klv::abc::BufferGuard keep(USR);
      // The ids are joined with a bar between them and none in front, as in "ABC|XYZ", the form a
      // drop list takes. The guard above keeps the user record through the read.
      std::string users;
      USERFILE.clear();
      if (USERFILE.set(USERFILE.KeyUserID) == 0)
        while (USERFILE.next() == 0) users += (users.empty() ? "" : "|") + clip(USR.UserID);
      user.from = users;
    }
    w.add(ControlKind::Check, "?GLL:Locked", "Lock").bind(ref(GLL.Locked));

    w.add(ControlKind::Prompt, "?AccountFrom:Prompt", "Checking Account");
    w.add(ControlKind::Entry, "?GLL:AccountFrom").bind(ref(GLL.AccountFrom)).pict("@s10").tip = "Checking Account";
    lookup("?LookupAccount", "Click to Look up Account Number");
    w.add(ControlKind::String, "?AccountDesc").bind(ref(AccountDesc)).pict("@s35");

    w.add(ControlKind::Check, "?GLL:SelectedFP", "Select Fiscal Periods:").bind(ref(GLL.SelectedFP)).tip =
        "Select a Range of Fiscal Periods";
    // The first and last periods read from the file become the limits of both spins. A single
    // period gives the same value twice, and an empty file leaves 0 and 0.
    klv::rt::Short first = 0, last = 0;
    {
      const klv::abc::BufferGuard keep(GLF);
      GLFISCAL.clear();
      if (GLFISCAL.set() == 0 && GLFISCAL.next() == 0) {
        first = last = GLF.FiscalPeriod;
        while (GLFISCAL.next() == 0) last = GLF.FiscalPeriod;
      }
    }
    for (int to = 0; to < 2; ++to) {
      const std::string n = to ? "To" : "From";
      w.add(ControlKind::Prompt, "?FP" + n + ":Prompt", n);
      auto& spin = w.add(ControlKind::Spin, "?GLL:FP" + n).bind(to ? ref(GLL.FPTo) : ref(GLL.FPFrom)).pict("@n_4b");
      spin.range_low = klv::rt::Value(static_cast<klv::rt::Long>(first));
      spin.range_high = klv::rt::Value(static_cast<klv::rt::Long>(last));
      spin.alert(Key::F2);
      lookup(to ? "?LookupFPTo" : "?LookupFPFrom", "Select a Fiscal Period");
      w.add(ControlKind::String, "?FP" + n + "Desc").bind(to ? ref(FPToDesc) : ref(FPFromDesc)).pict("@s20");
    }

    w.add(ControlKind::Check, "?GLL:SelectedDates", "Select Dates:").bind(ref(GLL.SelectedDates)).tip =
        "Select a Range of Check Dates";
    for (int to = 0; to < 2; ++to) {
      const std::string n = to ? "To" : "From";
      w.add(ControlKind::Prompt, "?Date" + n + ":Prompt", n);
      auto& e = w.add(ControlKind::Entry, "?GLL:Date" + n).bind(to ? ref(GLL.DateTo) : ref(GLL.DateFrom)).pict("@d01b");
      e.tip = to ? "Last Date in Range" : "First Date in Range";
      reports::AddIconButton(w, "?CalendarDate" + n, "calendar.ico", "Select a Date");
    }

    w.add(ControlKind::Check, "?GLL:SelectedChecks", "Select Check Numbers:").bind(ref(GLL.SelectedChecks)).tip =
        "Select a Range of Check Numbers";
    w.add(ControlKind::Prompt, "?CheckFrom:Prompt", "From");
    w.add(ControlKind::Entry, "?GLL:CheckFrom").bind(ref(GLL.CheckFrom)).pict("@s12").tip = "First Check Number in Range";
    w.add(ControlKind::Prompt, "?CheckTo:Prompt", "To");
    w.add(ControlKind::Entry, "?GLL:CheckTo").bind(ref(GLL.CheckTo)).pict("@s12").tip = "Last Check Number in Range";

    w.add(ControlKind::Group, "?VendorGroup", "Vendors");
    const RangeRow::Choice vendorChoice{"?GLL:SelectedRef", ref(GLL.SelectedRef),
                                        {{"All", "0"}, {"Range", "1"}, {"List", "2"}}, "?EditVendorList",
                                        "Edit Vendor List"};
    Vendors.Build(nullptr, {.from = ref(GLL.RefFrom), .to = ref(GLL.RefTo), .picture = "@n_8b", .lookup_tip = "Vendor Lookup"},
                  &vendorChoice, [&](bool to) {
                    w.add(ControlKind::String, to ? "?VendorToName" : "?VendorFromName")
                        .bind(to ? ref(VendorToName) : ref(VendorFromName))
                        .pict("@s50");
                  });
    w.add(ControlKind::Button, "?UserDefined", "User Defined");

    w.add(ControlKind::Check, "?GLL:SkipInactive", "Omit Voided Checks").bind(ref(GLL.SkipInactive));
    auto& orient = w.add(ControlKind::Option, "?GLL:Orientation", "").bind(ref(GLL.Orientation));
    w.add(ControlKind::Radio, "?GLL:Orientation:Radio1", "Portrait", &orient).value = "P";
    w.add(ControlKind::Radio, "?GLL:Orientation:Radio2", "Landscape", &orient).value = "L";
    w.add(ControlKind::Check, "?GLL:ColorBars", "Readability Bars").bind(ref(GLL.ColorBars));
    // The box shows the colour, and the region, placed on the same rectangle, takes the mouse
    // click. The two must be moved together in place.
    w.add(ControlKind::Box, "?ColorBox");
    w.add(ControlKind::Region, "?ColorRegion").tip = "Click to Choose the Colour of the Bars";

    w.add(ControlKind::Button, "?LoadDefaults", "Load Defaults");
    w.add(ControlKind::Button, "?SavePrint", "Save and &Print");
    w.add(ControlKind::Button, "?OK", "&OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "&Cancel");
    w.add(ControlKind::Button, "?Help", "&Help");
    // An alerted key reaches TakeFieldEvent as an event of that control; without it the right
    // button would not open the edit menu there. F2 works likewise for the account and the period
    // spins.
    for (const char* e : {"?GLL:ReportTitle", "?GLL:AccountFrom", "?GLL:CheckFrom", "?GLL:CheckTo"})
      w.control(e).alert(Key::MouseRight);
    w.control("?GLL:AccountFrom").alert(Key::F2);
    AlertDateEntries();
    place();
    window = &w;
  }

  void place() {
    // The vendor list button lies over the From row of the vendor range, at 170 from the top. That
    // works because enable_all hides the range controls for a list and the button for a range, so
    // the two must not be shown together.
    Place({
        {"?ReportTitle:Prompt", 6, 8, 50, 10},     {"?GLL:ReportTitle", 66, 7, 160, 11},
        {"?UserID:Prompt", 234, 8, 18, 10},        {"?GLL:UserID", 254, 7, 36, 11},
        {"?GLL:Locked", 298, 8, 34, 10},           {"?AccountFrom:Prompt", 6, 25, 60, 10},
        {"?GLL:AccountFrom", 66, 24, 56, 11},      {"?LookupAccount", 124, 22, 16, 14},
        {"?AccountDesc", 144, 25, 186, 10},        {"?GLL:SelectedFP", 6, 43, 110, 10},
        {"?FPFrom:Prompt", 18, 58, 20, 10},        {"?GLL:FPFrom", 40, 57, 36, 11},
        {"?LookupFPFrom", 78, 55, 16, 14},         {"?FPFromDesc", 96, 58, 70, 10},
        {"?FPTo:Prompt", 172, 58, 14, 10},         {"?GLL:FPTo", 188, 57, 36, 11},
        {"?LookupFPTo", 226, 55, 16, 14},          {"?FPToDesc", 244, 58, 86, 10},
        {"?GLL:SelectedDates", 6, 76, 110, 10},    {"?DateFrom:Prompt", 18, 91, 20, 10},
        {"?GLL:DateFrom", 40, 90, 56, 11},         {"?CalendarDateFrom", 98, 88, 16, 14},
        {"?DateTo:Prompt", 172, 91, 14, 10},       {"?GLL:DateTo", 188, 90, 56, 11},
        {"?CalendarDateTo", 246, 88, 16, 14},      {"?GLL:SelectedChecks", 6, 109, 110, 10},
        {"?CheckFrom:Prompt", 18, 124, 20, 10},    {"?GLL:CheckFrom", 40, 123, 60, 11},
        {"?CheckTo:Prompt", 172, 124, 14, 10},     {"?GLL:CheckTo", 188, 123, 60, 11},
        {"?VendorGroup", 4, 142, 328, 62},         {"?GLL:SelectedRef", 10, 152, 150, 12},
        {"?GLL:SelectedRef:Radio1", 14, 153, 30, 10}, {"?GLL:SelectedRef:Radio2", 50, 153, 36, 10},
        {"?GLL:SelectedRef:Radio3", 92, 153, 30, 10}, {"?UserDefined", 260, 151, 64, 14},
        {"?RefFrom:Prompt", 14, 171, 20, 10},      {"?GLL:RefFrom", 36, 170, 40, 11},
        {"?LookupRefFrom", 78, 168, 16, 14},       {"?VendorFromName", 96, 171, 230, 10},
        {"?RefTo:Prompt", 14, 187, 20, 10},        {"?GLL:RefTo", 36, 186, 40, 11},
        {"?LookupRefTo", 78, 184, 16, 14},         {"?VendorToName", 96, 187, 230, 10},
        {"?EditVendorList", 14, 170, 70, 14},      {"?GLL:SkipInactive", 6, 212, 90, 10},
        {"?GLL:Orientation", 110, 210, 120, 12},   {"?GLL:Orientation:Radio1", 114, 211, 50, 10},
        {"?GLL:Orientation:Radio2", 168, 211, 56, 10}, {"?GLL:ColorBars", 240, 212, 66, 10},
        {"?ColorBox", 308, 211, 22, 12},           {"?ColorRegion", 308, 211, 22, 12},
        {"?LoadDefaults", 6, 232, 60, 14},         {"?SavePrint", 72, 232, 66, 14},
        {"?OK", 186, 232, 46, 14},                 {"?Cancel", 236, 232, 46, 14},
        {"?Help", 286, 232, 46, 14},
    });
  }

  // A new format's limits (the title, report and owner are the format form's).
  void Defaults() override {
    GLL.BarColor = LightGreen;
    GLL.AccountFrom = default_account();
    GLL.Orientation = "P";
  }

  // The descriptions, the bars' colour and the enabled ranges from the record.
  void ShowChoices() override {
    w.control("?ColorBox").background = GLL.BarColor;
    AccountDesc = account_text(GLL.AccountFrom.str());
    FPFromDesc = period_text(GLL.FPFrom);
    FPToDesc = period_text(GLL.FPTo);
    VendorFromName = vendor_name(GLL.RefFrom);
    VendorToName = vendor_name(GLL.RefTo);
    enable_all();
  }

  // A request other than an insert, a change or a view shows the title alone.
  std::string FormatCaption() const override {
    if (Request != InsertRecord && Request != ChangeRecord && Request != ViewRecord)
      return "  (" + clip(GLL.ReportTitle) + ")";
    return FormatForm::FormatCaption();
  }

  void OpenFormFiles() override {
    OpenFile(APVENDOR);
    OpenFile(GLFISCAL);
    OpenFile(SYSTEMS);
    OpenFile(USERFILE);
    OpenFile(GLMASTER);
  }

  // The company's default checking account; blank when SYSTEMS cannot be read.
  static std::string default_account() {
    const klv::abc::BufferGuard keep(SYS);
    SYSTEMS.clear();
    // Only the first SYSTEMS record is read. Error 33 gives a blank account without a message;
    // another error is shown first and then gives a blank account too.
    int err = SYSTEMS.set();
    if (err == 0) err = SYSTEMS.next();
    if (err != 0) {
      if (err != 33) klv::ui::message(SYSTEMS.error() + " Accesing Systems", "", MessageIcon::None);
      return "";
    }
    return SYS.DefaultCheckingAccount.str();
  }

  Level Init() override {
    const auto build_all = [this] {
      build();
      AddPart(Vendors);
      HistoryKey = Key::CtrlH;
      AddHistoryFile(GLLIMITS);
      // substr(5) drops "?GLL:", so "?GLL:FPFrom" is registered as the field FPFrom. The equate
      // therefore has to carry the field's exact name.
      for (const char* e : {"?GLL:ReportTitle", "?GLL:UserID", "?GLL:Locked", "?GLL:AccountFrom", "?GLL:SelectedFP",
                            "?GLL:SelectedDates", "?GLL:SelectedChecks", "?GLL:FPFrom", "?GLL:FPTo", "?GLL:DateFrom",
                            "?GLL:DateTo", "?GLL:SelectedRef", "?GLL:RefFrom", "?GLL:RefTo", "?GLL:CheckFrom",
                            "?GLL:CheckTo", "?GLL:SkipInactive", "?GLL:Orientation", "?GLL:ColorBars"})
        AddHistoryField(e, std::string(e).substr(5));
    };
    // Its own lock rule follows.
    if (const Level l = StartFormat("UpdateAPCheckRegisterLimits", build_all, false); l != Level::Benign) return l;
    if (GLL.BarColor == 0) GLL.BarColor = LightGreen;
    if (clip(GLL.UserID).empty()) GLL.UserID = USERID.str();
    Loaded.take(GLLIMITS);  // the defaults shown are not a change of the user's
    // The answer is taken from the record as it was opened and kept; changing the owner or the
    // lock on the form afterwards does not alter what OK and the save do.
    lockedByAnother = CheckRegisterLockedByAnother();
    // This must come before the loop that disables controls: enable_all sets the state of the
    // period, date and check controls from the record and would switch some of them on again.
    ShowChoices();
    if (lockedByAnother)
      for (const auto& c : w.controls()) {
        bool keep = false;
        for (const char* e : AlwaysEnabled) keep = keep || c->equate() == e;
        if (!keep && c->kind() != ControlKind::Group) c->disabled = true;
      }
    RestorePosition = PRESERVEWINDOWLOCATIONS != 0;
    SavePosition = PRESERVEWINDOWLOCATIONS != 0;
    Open();
    return Level::Benign;
  }

  // Periods, dates and check numbers stay visible and are disabled when not chosen; the vendor
  // controls are hidden instead, as range and list share the same place. With SelectedRef 2 the
  // range disappears and the list button shows; with 0 neither shows.
  void enable_all() {
    for (const char* c : RegisterPeriodControls) w.control(c).disabled = GLL.SelectedFP == 0;
    for (const char* c : RegisterDateControls) w.control(c).disabled = GLL.SelectedDates == 0;
    for (const char* c : RegisterCheckControls) w.control(c).disabled = GLL.SelectedChecks == 0;
    for (const char* c : VendorRangeControls) w.control(c).hidden = GLL.SelectedRef != 1;
    w.control("?EditVendorList").hidden = GLL.SelectedRef != 2;
    if (w.is_open()) w.display();
  }

  using WindowManager::Run;
  // Opens one of the lists and returns its response. The caller sets up the file record before and
  // copies the chosen key from it after RequestCompleted, while its buffer guard is still alive.
  // The using line above keeps the Run without arguments visible, which this override would
  // otherwise hide.
  int Run(int number, int request) override {
    // In a view no list opens and the callers see a cancel, so their fields stay as they are.
    if (Request == ViewRecord) return RequestCancelled;
    GLOBALREQUEST = request;
    switch (number) {
      case LookupRegisterAccount:
        REPORTFILTER = "Checking Accounts";
        klvgl::BROWSEGLMASTER();
        break;
      case LookupRegisterPeriod:
        klvgl::BROWSEGLFISCAL();
        break;
      default:
        BrowseAPVendor();
        break;
    }
    return GLOBALRESPONSE;
  }

  // The account entry: an account that is not on file opens the account list.
  Level take_account() {
    // A blank account is accepted. One that is not found must be replaced from the list; on cancel
    // the cursor goes back to the entry and Notify is returned, with the typed text left in the
    // field for the user to correct.
    if (!clip(GLL.AccountFrom).empty()) {
      const klv::abc::BufferGuard keep(GLM);
      GLMASTER.clear();
      GLM.Account = GLL.AccountFrom;
      if (GLMASTER.get(GLMASTER.KeyAccount) != 0) {
        if (Run(LookupRegisterAccount, SelectRecord) != RequestCompleted) {
          w.select("?GLL:AccountFrom");
          return Level::Notify;
        }
        GLL.AccountFrom = GLM.Account.str();
      }
    }
    AccountDesc = account_text(GLL.AccountFrom.str());
    w.display();
    return Level::Benign;
  }

  // Unlike take_account this opens the list whether or not the account exists, with GLM.Account
  // set to what was typed. Update comes first, or text still in the entry would be missed.
  void account_lookup() {
    Update();
    const klv::abc::BufferGuard keep(GLM);
    GLMASTER.clear();
    GLM.Account = GLL.AccountFrom;
    if (Run(LookupRegisterAccount, SelectRecord) == RequestCompleted) GLL.AccountFrom = GLM.Account.str();
    AccountDesc = account_text(GLL.AccountFrom.str());
    w.display();
  }

  void period_lookup(bool to) {
    Update();
    // field is a reference, so the choice is written straight into the right end of the range; the
    // two descriptions are then read again whether or not something was chosen.
    auto& field = to ? GLL.FPTo : GLL.FPFrom;
    const klv::abc::BufferGuard keep(GLF);
    GLFISCAL.clear();
    GLF.FiscalPeriod = field;
    if (Run(LookupRegisterPeriod, SelectRecord) == RequestCompleted) field = GLF.FiscalPeriod;
    refresh_periods();
  }

  void refresh_periods() {
    FPFromDesc = period_text(GLL.FPFrom);
    FPToDesc = period_text(GLL.FPTo);
    w.display();
  }

  // A vendor entry: a changed id that is not a vendor opens the vendor list.
  Level take_vendor(bool to) {
    auto& field = to ? GLL.RefTo : GLL.RefFrom;
    auto& name = to ? VendorToName : VendorFromName;
    // An id of 0 is accepted with a blank name. A nonzero id that yields no name opens the list,
    // and after a choice both id and name are taken from APV before the guard restores it. On
    // cancel the typed id stays and the cursor returns to it.
    name = vendor_name(field);
    if (field != 0 && clip(name).empty()) {
      const klv::abc::BufferGuard keep(APV);
      APVENDOR.clear();
      APV.VendorID = field;
      if (Run(to ? LookupRegisterVendorTo : LookupRegisterVendorFrom, SelectRecord) != RequestCompleted) {
        w.display();
        w.select(to ? "?GLL:RefTo" : "?GLL:RefFrom");
        return Level::Notify;
      }
      field = APV.VendorID;
      name = clip(APV.VendorName);
    }
    w.display();
    return Level::Benign;
  }

  void vendor_lookup(bool to) {
    Update();
    auto& field = to ? GLL.RefTo : GLL.RefFrom;
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = field;
    if (Run(to ? LookupRegisterVendorTo : LookupRegisterVendorFrom, SelectRecord) == RequestCompleted) field = APV.VendorID;
    (to ? VendorToName : VendorFromName) = vendor_name(field);
    w.display();
  }

  // Writes the format (unless it is another user's locked one), prints its register and
  // reads the row again; the form stays open.
  void save_and_print() {
    if (!lockedByAnother && Request != ViewRecord) {
      Update();
      // A save that does not succeed ends here, so the register is not printed from values that
      // were not written. With another user's locked format or a view the save is passed over and
      // the printing still runs.
      if (SaveWithoutClosing() != Level::Benign) return;
      w.title = FormatCaption();
    }
    (void)PrintRegisterFormat();
    w.display();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK") {
      if (lockedByAnother || Request == ViewRecord) {
        // Nothing of another user's locked format is written.
        Response = RequestCancelled;
        w.post(Event::CloseWindow);
        return Level::Notify;
      }
      Update();
      // The date has to be in the record before the base class handles OK, or it would miss the
      // save.
      GLL.ModifyDate = klv::rt::today();
      return WindowManager::TakeAccepted();
    }
    if (TakeHelpOrStamp(f)) return Level::Notify;
    // The base class goes first for the remaining controls; if it answers with something other
    // than Benign, the actions below do not run.
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    if (f == "?GLL:SelectedFP" || f == "?GLL:SelectedDates" || f == "?GLL:SelectedChecks") {
      enable_all();
    } else if (f == "?GLL:AccountFrom") {
      if (!AcceptAll) return take_account();
    } else if (f == "?LookupAccount") {
      account_lookup();
    } else if (f == "?GLL:FPFrom" || f == "?GLL:FPTo") {
      // A period that is not on file just gets a blank description; unlike an account or a vendor
      // it does not open a list.
      refresh_periods();
    } else if (f == "?LookupFPFrom" || f == "?LookupFPTo") {
      period_lookup(f == "?LookupFPTo");
    } else if (f == calendar_from_ || f == calendar_to_) {
      (void)TakeFormatButton(f);
    } else if (f == "?UserDefined") {
      JOBFIELD = "GLLimits";
      // The list window takes no arguments, so the format's id travels as a number in
      // DECIMALVARIABLE and must be set before the call.
      DECIMALVARIABLE = static_cast<double>(GLL.LimitID);
      REPORTFILTER = "APVendorUD";
      klvmisc::BROWSELIMLISTUD();
    } else if (f == "?LoadDefaults") {
      LoadDefaults();
    } else if (f == "?SavePrint") {
      save_and_print();
    }
    return Level::Benign;
  }

  Level TakeNewSelection() override {
    const std::string f(w.field());
    if (f == "?GLL:FPFrom" || f == "?GLL:FPTo") {
      // The spin's new value is still in the control; update copies it to GLL so that the
      // descriptions belong to the period now shown.
      w.update(f);
      refresh_periods();
    }
    return WindowManager::TakeNewSelection();
  }

  Level TakeFieldEvent() override {
    const std::string f(w.field());
    if (w.event() == Event::MouseDown && f == "?ColorRegion") {
      // Init disables the region along with the other controls when another user has locked the
      // format; this test then keeps a click from changing the colour.
      if (w.control(f).enabled()) choose_colour();
      return Level::Notify;
    }
    if (w.event() == Event::AlertKey) {
      const int k = w.keycode();
      if (k == Key::MouseRight) {
        if (EditPopupMenu("") != 0) return Level::Notify;
      } else if (k == Key::F2) {
        if (f == "?GLL:AccountFrom") account_lookup();
        else if (f == "?GLL:FPFrom") period_lookup(false);
        else if (f == "?GLL:FPTo") period_lookup(true);
      }
    }
    // F2 on the dates (and any other entry: the event ends there) and the date keys are
    // the format form's.
    return FormatForm::TakeFieldEvent();
  }

  // The edit menu is offered by the entries that alert the right button, not by the window.
  Level TakeWindowEvent() override { return WindowManager::TakeWindowEvent(); }

  void choose_colour() {
    // Update first keeps typed values from being lost at the redraw. The colour goes out and comes
    // back through DECIMALVARIABLE. A result below 1 is stored as it came but sets the box to -1,
    // while 14155735 is shown as itself.
    Update();
    DECIMALVARIABLE = static_cast<double>(GLL.BarColor);
    klvmisc::READABILITYBARS();
    GLL.BarColor = static_cast<klv::rt::Long>(DECIMALVARIABLE.to_double());
    w.control("?ColorBox").background = GLL.BarColor < 1 ? -1 : GLL.BarColor;
    w.display();
  }
};

}  // namespace

bool CheckRegisterLockedByAnother() {
  // Reads the current GLL record, so that must be loaded first. Three things must hold: the lock
  // is on, an owner is named, and the owner differs from USERID. A locked format with a blank
  // owner does not count as another's. Both ids are clipped so that trailing blanks do not make
  // the same user look different.
  const std::string owner = clip(GLL.UserID);
  return GLL.Locked == 1 && !owner.empty() && owner != clip(USERID.str());
}

void UpdateAPCheckRegisterLimits() {
  // The form lives only for this call; its result goes to GLOBALRESPONSE, where the caller finds
  // the answer.
  CheckRegisterForm form;
  GLOBALRESPONSE = form.Run();
}

}  // namespace klvap
