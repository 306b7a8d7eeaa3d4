#pragma once
// Saved report formats: the records of one report family in its limits file (APLIMITS,
// POLIMITS or JCLIMITS), listed in the family's formats window and edited in its format
// form. A family is table data (FormatFamily): its limits file, its name in the file's
// Report field, its window caption, its form and its printouts. The formats window is the
// same for every family (BrowseFormats); the forms share FormatForm, which holds their
// opening, the owner and lock rule, the caption, Load Defaults, the vendor, job and payable
// account ranges and lists with their entries, pickers and places, the typed values checked
// against their files, and "Save and &Print". FormatForm works over a limits file
// (FormatFile): APLIMITS for the payables families, POLIMITS for the purchase order
// listing, GLLIMITS for the check register's form.
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/file.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/window.hpp"

namespace klvap::reports {

// The readability bars' colour of a new format (light green: red 215, green 255, blue 215).
inline constexpr klv::rt::Long DefaultBarColour = 14155735;

// The limits files the families keep their formats in.
enum class LimitsFile { APLimits, POLimits, JCLimits };
// The file (APLIMITS, POLIMITS, JCLIMITS).
klv::db::File& LimitsFileOf(LimitsFile limits);
// Its name in the LIMLIST and MEMLIMIT rows of its formats ("APLimits", "POLimits",
// "JCLimits").
const char* LimitsFileName(LimitsFile limits);
// Whether its formats have an owner and a lock (APLIMITS and POLIMITS). A file without them
// (JCLIMITS) has no lock rule: every user may change, delete and copy its formats.
bool HasLockRule(LimitsFile limits);

struct FormatFamily {
  LimitsFile limits = LimitsFile::APLimits;  // the file of the family's formats
  std::string report;     // the Report field of the family's formats
  std::string caption;    // the formats window's caption
  std::string procedure;  // the formats window's procedure name
  std::string help;       // its help page
  std::string insert_caption, change_caption;  // the form's captions ("Adding a Proof Listing")
  bool id_for_zero = false;                   // Print gives a format of id 0 an id first
  // The name of the family's favourites in MEMLIMIT; not blank: the window offers "Add to
  // Favorite Reports" and "Duplicate Highlighted Report", and a start with
  // GLOBALREPORTLIMIT shows that one format.
  std::string favourite_name;
  std::function<void()> form;                 // the format form (GLOBALREQUEST in, GLOBALRESPONSE out)
  // The printout of the format in the limits file's buffer; REPORTFILTER holds its id.
  std::function<void()> print;
  // Not empty: the window offers "&View", which runs this in place of `print` (the format
  // shown on screen).
  std::function<void()> view;
};

// What names a family of APLIMITS formats (a blank help page: the procedure's).
struct FamilyNames {
  const char* report;
  const char* caption;
  const char* procedure;
  const char* help = "";
  const char* insert_caption;
  const char* change_caption;
  const char* favourite_name = "";
  bool id_for_zero = false;
};
// The family of those names with its form, its printout and its view (none: no "&View").
FormatFamily NamedFamily(const FamilyNames& names, std::function<void()> form, std::function<void()> print,
                         std::function<void()> view = {});

// The formats window of the family (GLOBALREQUEST in, GLOBALRESPONSE out).
void BrowseFormats(const FormatFamily& family);

// A button of the window showing only an icon, with its tip (in `in` when given).
klv::ui::Control& AddIconButton(klv::ui::Window& w, std::string_view equate, const char* icon, const char* tip,
                                klv::ui::Control* in = nullptr);

// Runs a format form: GLOBALREQUEST in, its answer in GLOBALRESPONSE.
template <class Form>
void RunFormatForm() {
  Form form;
  klvdata::GLOBALRESPONSE = form.Run();
}

// Gives the format in the limits file's buffer (of id 0) the next id of the file's
// KeyLimitID, in one transaction with the write back; the buffer then holds the record as
// written. False when it could not be written (the error is shown).
bool GiveFormatId(LimitsFile limits = LimitsFile::APLimits);

// Whether another user's lock keeps the current user from changing or deleting the format
// in the limits file's buffer (the owner must still be a user of the company). Never for a
// file without a lock rule.
bool LockedByOtherUser(LimitsFile limits = LimitsFile::APLimits);

// Runs the family's printout (or with `view` its view) for the format in the buffer:
// REPORTFILTER = its id; preview is on again afterwards.
void PrintFormat(const FormatFamily& family, bool view = false);

// Deletes every LIMLIST row of the format (of the limits file named `limitFile`). 0, or
// the failed read's or removal's code (the rows before it are removed).
int DeleteFormatLists(unsigned long limitId, const char* limitFile = "APLimits");

// The limits file a format form edits: the file, the fields of its buffer that every
// format form uses (the thread's buffer, so made on the form's thread), the start of its
// entries' equates ("?APL:") and its name in messages and LIMLIST rows ("APLimits"). A
// file without readability bars (POLIMITS) has no ColorBars and BarColor (null).
struct FormatFile {
  klv::db::File& file;
  klv::db::Key& id_key;
  const char* prefix;
  const char* name;
  klv::rt::ULong& LimitID;
  klv::rt::Text<10>& UserID;
  klv::rt::Text<30>& Report;
  klv::rt::Text<40>& ReportTitle;
  klv::rt::Long& ModifyDate;
  klv::rt::Long& DateFrom;
  klv::rt::Long& DateTo;
  klv::rt::Byte& Locked;
  klv::rt::Byte* ColorBars;
  klv::rt::Long* BarColor;
  klv::rt::Text<1>& Orientation;
};
// APLIMITS, the saved formats of the report families.
FormatFile ApLimitsFile();
// POLIMITS, the purchase order listing's formats.
FormatFile PoLimitsFile();
// GLLIMITS, the check register's formats.
FormatFile GlLimitsFile();

// The common part of the format forms. The vendor, job and range groups and the lists
// dropped on Load Defaults are those of the APLIMITS families.
class FormatForm : public klv::abc::WindowManager {
 public:
  FormatForm(const FormatFamily& family, klv::ui::Window& w) : FormatForm(family, w, ApLimitsFile()) {}
  FormatForm(const FormatFamily& family, klv::ui::Window& w, const FormatFile& file)
      : family_(family), w_(w), f_(file) {}

 protected:
  // The start of every format form's Init: the request taken from GLOBALREQUEST, the window
  // manager started, the procedure named, the window built (`build`) and the format opened
  // (PrepareForm; OpenFormat for a form with its own lock rule). Benign when the form goes
  // on; Notify when the window must not open.
  klv::ui::Level StartFormat(const char* procedure, const std::function<void()>& build, bool lockRule = true);
  // The end of it: the choices shown from the record and the window opened.
  klv::ui::Level ShowFormat();
  // After the window is built: files, caption, priming and the lock; false when the window
  // must not open.
  bool PrepareForm();
  // The same without the lock (a form with its own lock rule applies it afterwards). A
  // delete of another user's locked format is refused here ("Report Cannot Be Deleted").
  bool OpenFormat();
  // The files the form opens beside its limits file (LIMLIST, APVENDOR, JCHEADER and
  // USERFILE unless the form names its own).
  virtual void OpenFormFiles();
  // The window's caption for the request: "View Record", the insert caption + "  (New)",
  // the change caption + "  (title)".
  virtual std::string FormatCaption() const;
  // The family's defaults on a cleared buffer (Report, UserID are set by the caller).
  virtual void Defaults() = 0;
  // The family deletes its lists on Load Defaults (the proof family does).
  virtual bool DefaultsDeleteLists() const { return false; }
  // The family's refresh of its controls from the record (after opening and Load Defaults).
  virtual void ShowChoices() = 0;
  // The printout for Save and Print (the family's print by default).
  virtual void PrintForSave() { family_.print(); }

  void PrimeFields() override;
  // Another user's lock: the "?Disable" group is disabled, OK only closes and "Save and
  // &Print" prints the format as stored; nothing of the format is written.
  void ApplyLock();
  void LoadDefaults();
  void SaveAndPrint();
  // List-or-range: shows the range controls for 1, the list button for 2 (hidden otherwise).
  void ShowRange(const std::vector<std::string>& range, const std::string& listButton, int choice);
  // The same choice by enabling: the range controls for 1, the list button for 2 (disabled
  // otherwise, never hidden).
  void EnableRange(const std::vector<std::string>& range, const std::string& listButton, int choice);

  // The line every format form opens with (Report Title, the User list of the company's
  // users, Lock) inside the "?Disable" group that the lock rule disables; answers the group.
  klv::ui::Control& AddTitleUserLock();
  // Where a control stands (dialog units) and the controls placed from such a table.
  struct At {
    const char* equate;
    int x, y, width, height;
  };
  void Place(std::initializer_list<At> at);
  // The title line at its usual place along the top of the form (AddTitleUserLock puts it
  // there; a form with a layout of its own places it again).
  void PlaceTitleRow();
  // The end of a form's building: the right mouse button offers the edit menu, the controls
  // are placed (`place`) and the window is the one the form runs.
  void FinishBuild(const std::function<void()>& place);
  // A vendor or job group of AddVendorGroup or AddJobGroup (`name` "Vendor", "Job") in its
  // usual layout: its top left at (x, y), `width` wide (64 high), the choice `choice_width`
  // wide, the To prompt `to` from the group's left edge; the list button below From.
  struct RangePlace {
    int x, y, width, choice_width, to;
  };
  void PlaceRangeGroup(const std::string& name, const RangePlace& at);
  // A button showing only an icon, with its tip.
  void AddIconButton(const char* equate, const char* icon, const char* tip, klv::ui::Control* in);
  // The Vendors group: All / List / Range, From and To (entries in `picture`, F2 opening
  // their lookups) with their lookups, and Edit Vendor List. Answers the group.
  klv::ui::Control& AddVendorGroup(klv::ui::Control& all, const char* picture);
  // An All / Range / List group of `name`s (a job, a customer): the choice `option` into
  // `choice` (0, 1, 2), From and To entries `prefix` + name + "From" / "To" into `from` and
  // `to` (in `picture`), each with its lookup ("?Lookup" + name + "From", tip name +
  // " Lookup"), and "Edit " + name + " List". The controls are named after `name`
  // ("?JobGroup", "?JobFrom:Prompt"...). Answers the group.
  struct RangeGroup {
    const char* caption;
    const char* name;
    const char* option;
    klv::rt::Ref choice;
    const char* prefix;
    klv::rt::Ref from, to;
    const char* picture;
  };
  klv::ui::Control& AddRangeGroup(klv::ui::Control& all, const RangeGroup& g);
  // The Jobs group (APL:SelectedJobs, APL:JobFrom, APL:JobTo), captioned `caption`.
  klv::ui::Control& AddJobGroup(klv::ui::Control& all, const char* caption);
  // The job range's controls, enabled or shown for Range.
  static const std::vector<std::string>& JobRange();
  // The vendor range's controls, and the payable account range's.
  static const std::vector<std::string>& VendorRange();
  static const std::vector<std::string>& AccountRange();
  // The "AP Accounts" group of the payable accounts (APL:DuplicateNumber; From and To in
  // APL:LienCPFilename and APL:LienUPFilename, entries in `picture`), with "Edit Account
  // List" for the format's "APAccounts" rows and F2 on the entries pressing their lookups.
  // The lookups offer "All Payable Accounts" ("Accounts Payable" without job cost). A typed
  // account must be one of the ledger's: the picker opens otherwise, over `missingFilter`
  // (null: the lookups' accounts), and with `fromFillsTo` an accepted From fills a blank To.
  // Answers the group.
  klv::ui::Control& AddAccountGroup(klv::ui::Control& all, const char* picture, bool fromFillsTo,
                                    const char* missingFilter = nullptr);
  // The entries of the vendor, job and account ranges accepted alike: a typed vendor, job or
  // account must exist (the picker opens otherwise; not again when OK accepts every
  // control), a vendor From is copied into To, and with `job_from_fills_to_` a job From too.
  // Answers the level for one of them, nothing for any other control.
  std::optional<klv::ui::Level> TakeRangeEntry(const std::string& entry);
  // Options whose radios apply as soon as one gets the focus (the option taken from the
  // screen, then ShowChoices), before TakeSelected fills a blank "To".
  void RadiosApplyAtOnce(std::vector<std::string> options) { radios_at_once_ = std::move(options); }
  // A vendor typed into the range's From or To (`entry`) must exist (the picker opens
  // otherwise); From is copied into To. Answers Notify when the vendor was not taken.
  klv::ui::Level TakeVendorRangeEntry(const std::string& entry);

  // The buttons and entries of the lists and ranges, named once and then taken alike:
  // - a list button edits the format's rows of `kind` ("VendorID") with UPDATELIMLIST;
  // - a tests button edits its user-defined tests of `kind` ("APVendorUD") with
  //   BROWSELIMLISTUD;
  // - a lookup button opens the vendor or job picker for its field;
  // - a choice control (All / Range / List) refreshes what the form shows (ShowChoices);
  // - a "To" entry that gets the focus while blank (or 0) takes its "From", and with it
  //   the second pair when one is named (a range by name that also fills the numbers).
  // AddVendorGroup and AddJobGroup name their own; TakeFormatButton and TakeSelected take
  // them. A form that keeps screen values of its own (the GST/PST report's customers) hands
  // a list button or a choice what it keeps first (`first`, after the screen is taken), and
  // a lookup of its own kind (a customer) names its picker (`lookup`).
  void ListButton(const std::string& button, const char* kind, std::function<void()> first = {});
  void TestsButton(const std::string& button, const char* kind);
  void LookupButton(const std::string& button, klv::rt::Long& vendor);
  void LookupButton(const std::string& button, klv::rt::Text<10>& job);
  void LookupButton(const std::string& button, std::function<void()> lookup);
  void ChoiceControl(const std::string& option, std::function<void()> first = {});
  void RangeDefault(const std::string& toEntry, klv::rt::Ref to, klv::rt::Ref from, klv::rt::Ref alsoTo = {},
                    klv::rt::Ref alsoFrom = {});
  klv::ui::Level TakeSelected() override;

  // A value typed into a range's entry (a purchase order, a cost code, a vendor's name):
  // blank (or 0) stands, one on file stands; otherwise its picker opens (`pick`: true when a
  // row was chosen, whose value it put into the field).
  struct TypedLookup {
    std::function<bool()> blank, found, pick;
  };
  // The entry's value taken by its lookup: the choice shown, Notify when the entry keeps a
  // value not taken (the entry selected again).
  klv::ui::Level TakeTyped(const std::string& entry, const TypedLookup& lookup);
  // A lookup button: the screen taken, the picker, its choice shown.
  void LookupTyped(const TypedLookup& lookup);
  // Opens `browse` to select a record; true when one was chosen.
  static bool Choose(const std::function<void()>& browse);
  // The lookup of a value kept in `file` under `key`: `seek` puts the field's value into the
  // key (the picker opens on it), `browse` is the picker and `take` puts the chosen row's
  // value into the field.
  static TypedLookup KeyLookup(std::function<bool()> blank, klv::db::File& file, klv::db::Key& key,
                               std::function<void()> seek, std::function<void()> browse, std::function<void()> take);
  // The cost codes' lookup of `field` (JCCODE; BROWSEJCCODE).
  static TypedLookup CostCodeLookup(klv::rt::Text<10>& field);

  // Vendor and job entries: a typed value must exist (the picker opens otherwise).
  klv::ui::Level TakeVendor(const std::string& entry, klv::rt::Long& field);
  void LookupVendor(const std::string& entry, klv::rt::Long& field);
  klv::ui::Level TakeJob(const std::string& entry, klv::rt::Text<10>& field);
  void LookupJob(const std::string& entry, klv::rt::Text<10>& field);
  // The payable accounts' picker over `filter` (REPORTFILTER as it was afterwards); false
  // when it was closed without a choice.
  static bool PickPayableAccount(const char* filter, klv::rt::Text<250>& field);
  void LookupPayableAccount(klv::rt::Text<250>& field);
  klv::ui::Level TakePayableAccount(const std::string& entry);

  // The buttons below every format form: "&OK" (F10, the default), "&Cancel", "&Help" and
  // "Save and &Print".
  void AddFormButtons();
  // The end of building a form with those buttons: AddFormButtons, F2 alerted on the entries
  // `lookups` names (F2 opens their lookup), with `dates` the date range's keys
  // (AlertDateEntries), then FinishBuild(`place`).
  void FinishWithButtons(std::initializer_list<const char*> lookups, bool dates, const std::function<void()>& place);
  // The foot of a form: "Save and &Print" at (`save_x`, `y`), with "Save and &View" beside it
  // where the form has one, OK, Cancel and Help from `ok_x`, `step` apart; the "?Disable"
  // group `group_height` high and the window `height` high, both `width` wide.
  struct FormFoot {
    int y, ok_x, step, save_x, width, group_height, height;
  };
  void PlaceFormFoot(const FormFoot& at);
  // An option in `in`: `equate` with its caption, bound to `field`, and its radios from the
  // top, each with its caption and value, named `radios_named` (the option's equate when
  // blank) + ":Radio1", ":Radio2"... Answers the option.
  struct Radio {
    const char* caption;
    const char* value;
  };
  klv::ui::Control& AddOption(klv::ui::Control& in, const std::string& equate, const char* caption, klv::rt::Ref field,
                              std::initializer_list<Radio> radios, std::string radios_named = {});
  // The "Orientation" option of the file's Orientation: "Portrait" (P) and "Landscape" (L).
  // Answers the option.
  klv::ui::Control& AddOrientation(klv::ui::Control& in);
  // The report title typed in the user's case for titles, with the case menu on Ctrl and the
  // left mouse button.
  void OfferTitleCase();
  // F2 in `entry` presses `button`.
  void F2Presses(const std::string& entry, const std::string& button) { f2_presses_[entry] = button; }
  // The Options group of a form with readability bars: the check, the colour box and the
  // "Colour..." button.
  void AddBarsGroup(klv::ui::Control& all);
  // The bars' colour shown in the Options group's colour box (none while it is 0).
  void ShowBarColour();
  // The Options group of AddBarsGroup at (x, y), 196 wide and `height` high, its check, colour
  // box and "Colour..." button along its first line.
  void PlaceBarsGroup(int x, int y, int height);
  // F2 and the date keys on the date range's entries (?APL:DateFrom, ?APL:DateTo).
  void AlertDateEntries();
  // The date range's prompts, entries and calendars enabled (`on`) or disabled.
  void EnableDates(bool on);
  // The date range's controls in `in`: "From" ("?DateFrom:Prompt"), the file's DateFrom
  // entry and "?CalendarFrom", then the same for To; the entries in `picture`, the
  // calendars showing `icon`. `spin`: spin boxes of dates in place of entries;
  // `calendars_last`: both calendars after the entries.
  struct DateEntries {
    const char* icon = "calendar.ico";
    const char* picture = "@d01b";
    bool spin = false;
    bool calendars_last = false;
  };
  void AddDateEntries(klv::ui::Control& in, const DateEntries& d);
  // The start of every form's accepted handling: Help presses F1 and OK on another user's
  // locked format closes the form without writing (true: the event ends there); OK on a
  // form that may change the format stamps its ModifyDate.
  bool TakeHelpOrStamp(const std::string& control);
  // The buttons the forms take alike after the window manager has: the date range's
  // calendars, the bars' colour, Load Defaults, Save and Print and the lists', lookups' and
  // choices' controls named above. True when taken.
  bool TakeFormatButton(const std::string& control);
  // What a form's accepted control does unless the form says more: Help, the OK stamp and
  // the lock (TakeHelpOrStamp), the window manager's handling, the ranges' entries
  // (TakeRangeEntry) and the buttons TakeFormatButton takes.
  klv::ui::Level TakeAccepted() override;
  // F2 on a vendor, job or date entry of the ranges opens its lookup or calendar; a date
  // key edits the date in its entry.
  klv::ui::Level TakeFieldEvent() override;
  // A right click offers the edit menu.
  klv::ui::Level TakeWindowEvent() override;

  void TakeCompleted() override;

  const FormatFamily& family_;
  klv::ui::Window& w_;
  const FormatFile f_;
  bool delete_lists_on_save_ = false;
  // Another user's lock holds the format (ApplyLock): nothing of it is written.
  bool locked_by_other_ = false;
  // A new format is on file from the moment it takes its id (its lists can be edited and
  // "Save and &Print" can write it before OK); false: OK writes it.
  bool primed_row_ = true;
  // The controls named by ListButton, TestsButton, LookupButton and ChoiceControl, and the
  // "To" entries of RangeDefault with what they take.
  std::map<std::string, std::function<void()>> accepted_;
  struct RangeTo {
    klv::rt::Ref to, from, also_to, also_from;
  };
  std::map<std::string, RangeTo> range_to_;
  // A job From accepted is copied into To (as a vendor From always is).
  bool job_from_fills_to_ = false;
  // The account group's rules (AddAccountGroup); no group: none of its entries is taken.
  struct AccountRule {
    bool from_fills_to = false;
    const char* missing_filter = nullptr;
  };
  std::optional<AccountRule> accounts_;
  std::vector<std::string> radios_at_once_;
  // The entries whose F2 presses a button (F2Presses), and whether the title offers its case
  // menu (OfferTitleCase).
  std::map<std::string, std::string> f2_presses_;
  bool title_case_menu_ = false;
  // The date range's calendar buttons.
  const char* calendar_from_ = "?CalendarFrom";
  const char* calendar_to_ = "?CalendarTo";
};

}  // namespace klvap::reports
