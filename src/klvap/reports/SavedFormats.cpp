// Saved report formats: the limits files of the families, a family's formats window, a
// format's id given in its own transaction, the lock of another user's format, the print
// and the deletion of a format's lists, and the format form every family's form derives
// from (its ranges and lists of vendors, jobs and payable accounts, bars, date entries,
// buttons and events) over APLIMITS, POLIMITS or GLLIMITS.
#include "klvap/reports/SavedFormats.hpp"

#include <string>
#include <tuple>
#include <vector>
#include <utility>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/shared/JobEntry.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvjc/BROWSEJCCODE.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/BROWSELIMLISTUD.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "siblings/klvmisc/READABILITYBARS.hpp"
#include "siblings/klvmisc/UPDATELIMLIST.hpp"

namespace klvap::reports {

// Any value without a case of its own ends at APLIMITS. GLLIMITS is not among the results, so a
// form over that file gets it from GlLimitsFile instead.
klv::db::File& LimitsFileOf(LimitsFile limits) {
  switch (limits) {
    case LimitsFile::POLimits: return klvdata::POLIMITS;
    case LimitsFile::JCLimits: return klvdata::JCLIMITS;
    case LimitsFile::APLimits: break;
  }
  return klvdata::APLIMITS;
}

// The text is stored as well as shown: AddFavourite writes it to ML.LimitFile, and Duplicate and
// DeleteFormatLists find a format's LIMLIST rows by it. Changing a spelling here would cut
// existing rows off from their formats.
const char* LimitsFileName(LimitsFile limits) {
  switch (limits) {
    case LimitsFile::POLimits: return "POLimits";
    case LimitsFile::JCLimits: return "JCLimits";
    case LimitsFile::APLimits: break;
  }
  return "APLimits";
}

// The rule is read from the file's own fields: both UserID and Locked must be there. A file with
// just one of them counts as having no owners, which also drops the user and date columns from the
// formats window.
bool HasLockRule(LimitsFile limits) {
  const klv::db::File& file = LimitsFileOf(limits);
  return file.find_field("UserID") != nullptr && file.find_field("Locked") != nullptr;
}

namespace {

// A field of the limits file's buffer.
klv::rt::Ref limit_field(LimitsFile limits, const char* name) { return LimitsFileOf(limits).field(name); }
std::int64_t format_id(LimitsFile limits) { return limit_field(limits, "LimitID").get().as_int(); }
std::string limit_text(LimitsFile limits, const char* name) { return klv::rt::clip(limit_field(limits, name).text()); }

// Whether the current user is kept from the format because another user locked it: the
// lock set, the owner not blank and not the user (and, when `ownerOnFile`, still a user of
// the company).
bool locked_by_other(const std::string& owner, bool locked, bool ownerOnFile) {
  // An unset lock, a blank owner and the user's own lock all end here, before USERFILE is touched.
  if (!locked || owner.empty() || owner == klv::rt::clip(klvdata::USERID.str())) return false;
  if (!ownerOnFile) return true;
  // The lookup below goes through the shared USR buffer, so the guard keeps what a caller had
  // there.
  klv::abc::BufferGuard keep(klvdata::USR);
  klvdata::USERFILE.clear();
  // The owner is cut to three characters for the key, then read by KeyUserID. A lock whose owner
  // is no longer found gives false, so with ownerOnFile set the format is open to others again.
  klvdata::USR.UserID = owner.substr(0, 3);
  return klvdata::USERFILE.get(klvdata::USERFILE.KeyUserID) == 0;
}

void refuse_locked_delete(const std::string& owner) {
  klv::ui::message("This report is locked and can only be modified or deleted by user " + owner + ".",
                   "Report Cannot Be Deleted", klv::ui::MessageIcon::Exclamation);
}

using namespace klvap::window_names;

// The list window for one family. Init builds the controls and the browse, TakeEvent and
// TakeAccepted pick out the buttons the base class does not know, and each action first has the
// browse load the highlighted row, because the actions read the format from the limits file's
// buffer.
struct FormatsWindow : BrowseWindow {
  // Held by reference, so the family must outlive the window. BrowseFormats meets this by running
  // the window to its end before it returns.
  const FormatFamily& family;
  // Members are initialised in the order they are declared: file needs family above it, and
  // prefix, owned and BRW1 need the file or the family. Moving one of these lines up would read a
  // member not yet set.
  klv::db::File& file = LimitsFileOf(family.limits);
  const std::string prefix = file.prefix() + ":";  // "APL:"
  const bool owned = HasLockRule(family.limits);
  klv::ui::Window win;
  BrowseClass BRW1{*this, "?List", file};
  klv::rt::Text<30> FamilyName;
  klv::rt::Text<20> Locator;
  // Bound by name for the browse filter, so it has to be a member that lives as long as the list,
  // not a local of Init.
  klv::rt::Long MemLimit = 0;  // the one favourite shown, 0 none
  klv::rt::Bindings::Scope scope;

  explicit FormatsWindow(const FormatFamily& f) : family(f), win(f.caption) { FamilyName = f.report; }

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    win.help = family.help;
    // A file without owners lists the titles alone.
    win.add(ControlKind::List, "?List")
        .list_format(owned ? "134L(2)|M~Report Title~@s40@44L(2)|M~User ID~@s10@61R(2)|M~Modify Date~@d01b@"
                           : "134L(2)|M~Report Title~@s40@");
    win.add(ControlKind::Entry, "?Locator", "").bind(klv::rt::ref(Locator)).pict("@s20").tip =
        "Type the start of a report title";
    win.add(ControlKind::Button, "?Insert", "&Add").hot_key(Key::AltI);
    win.add(ControlKind::Button, "?Change", "&Change");
    win.add(ControlKind::Button, "?Delete", "&Delete");
    if (!family.favourite_name.empty()) {
      AddIconButton(win, "?AddFavorite", "favorite.ico", "Add to Favorite Reports");
      AddIconButton(win, "?Duplicate", "copy.ico", "Duplicate Highlighted Report");
    }
    win.add(ControlKind::Button, "?Print", "&Print").alert(Key::MouseRight);
    if (family.view) win.add(ControlKind::Button, "?View", "&View");
    win.add(ControlKind::Button, "?Close", "Close").hot_key(Key::F10);
    win.add(ControlKind::Button, "?Help", "Help");
    win.alert(Key::Insert);
    place();

    // KeyReport holds the formats by report, and the range on FamilyName keeps the list to this
    // family. The constructor has already filled FamilyName from the family's report.
    BRW1.AddSortOrder(*file.key("KeyReport"));
    BRW1.AddRange(prefix + "Report", klv::rt::ref(FamilyName));
    BRW1.AddLocator(LocatorKind::Incremental, prefix + "ReportTitle", "?Locator", klv::rt::ref(Locator));
    BRW1.AddField(prefix + "ReportTitle");
    if (owned) {
      BRW1.AddField(prefix + "UserID");
      BRW1.AddField(prefix + "ModifyDate");
    }
    // Only families with a favourite name take up GLOBALREPORTLIMIT. For the others it is left
    // untouched, and the list is not narrowed.
    if (!family.favourite_name.empty() && GLOBALREPORTLIMIT != 0) {
      // Started for one favourite: that format alone, without Add and Delete.
      MemLimit = GLOBALREPORTLIMIT;
      // The request is used up here, so the next formats window opened shows its full list again.
      GLOBALREPORTLIMIT = 0;
      klv::rt::Bindings::current().bind("LOC:MemLimit", MemLimit);
      // With the prefix "APL:" the filter reads (APL:LimitID=LOC:MemLimit), the second name being
      // the one bound just above.
      BRW1.SetFilter("(" + prefix + "LimitID=LOC:MemLimit)");
      for (const char* c : {"?Insert", "?Delete", "?AddFavorite"}) win.control(c).hidden = true;
    }
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.InsertControl = "?Insert";
    BRW1.ChangeControl = "?Change";
    BRW1.DeleteControl = "?Delete";
    BRW1.CloseControl = "?Close";
    BRW1.CloseAlwaysCancels = true;
    // The form takes its request from GLOBALREQUEST, which StartFormat reads first, and answers in
    // GLOBALRESPONSE. The browse gets that answer as the result of the insert, change or delete.
    BRW1.UpdateProcedure = [this](int request) {
      GLOBALREQUEST = request;
      family.form();
      return static_cast<int>(GLOBALRESPONSE);
    };
    AddBrowse(BRW1);
    ProcedureName = family.procedure;
    Open();
    return Level::Benign;
  }

  void place() {
    // A family with a View button is one button wider.
    const int wider = family.view ? 42 : 0;
    // Without a View button the six buttons start at 6, 48, 90, 132, 174 and 216, and the last
    // ends at 254, level with the list in a window 260 wide. With it Help moves to 258, ends at
    // 296, and the window is 302 wide.
    win.place = {0, 0, 260 + wider, 200};
    win.control("?List").place(6, 6, 248 + wider, 146);
    win.control("?Locator").place(6, 156, 96, 11);
    int x = 6;
    for (const char* b : {"?Insert", "?Change", "?Delete", "?Print", "?View", "?Close", "?Help"}) {
      // The control was never added for such a family, so it is passed over before its name is
      // looked up, and x does not move on.
      if (std::string(b) == "?View" && !family.view) continue;
      win.control(b).place(x, 176, 38, 14);
      x += 42;
    }
    if (!family.favourite_name.empty()) {
      win.control("?AddFavorite").place(218 + wider, 154, 16, 14);
      win.control("?Duplicate").place(238 + wider, 154, 16, 14);
    }
  }

  // Prints the highlighted format, or views it when view is set. The order matters: the row is
  // loaded first, an old format then gets its id, and only then does PrintFormat pass that id on.
  void Print(bool view = false) {
    if (BRW1.Records() == 0) {
      klv::ui::message(
          "This report cannot be printed without first creating |a 'Report Format' with the desired report "
          "limits.|Press the Insert button to create a report format.",
          "No Report Format Selected", MessageIcon::Exclamation);
      return;
    }
    // Loads the highlighted row into the file's buffer. Without it the id read below could belong
    // to another record.
    if (!BRW1.TakeNewSelection()) return;
    // Some families may hold formats stored with id 0. The report finds its format by id, so such
    // a format is given a number first, and a failure there stops the print.
    if (format_id(family.limits) == 0 && family.id_for_zero && !GiveFormatId(family.limits)) return;
    {
      // The report reads the formats file through its buffer (to whichever format it read
      // last): the list comes back to the format printed, not to that one.
      klv::db::File& file = LimitsFileOf(family.limits);
      // Position and contents are both kept: the get moves the file back to the record, and the
      // copy then puts the buffer back as it was before the print.
      const auto at = file.position();
      const klv::abc::RecordCopy printed(file);
      PrintFormat(family, view);
      if (at.valid()) file.get(at);
      printed.restore();
    }
    // Reloads the list from the file, which also brings in an id that GiveFormatId may just have
    // written.
    BRW1.ResetFromFile();
  }

  // Adds the highlighted format to the current user's favourites. It expects the format's record
  // in the limits buffer, which TakeAccepted sees to with TakeNewSelection.
  void AddFavourite() {
    const auto id = format_id(family.limits);
    const std::string name = LimitsFileName(family.limits);
    MEMLIMIT.clear();
    // The whole file is read in turn. A favourite is a duplicate when id, limits file and user all
    // match; the id alone would not do, since each limits file numbers its own formats.
    if (MEMLIMIT.set() == 0)
      while (MEMLIMIT.next() == 0)
        if (ML.LimitID == id && clip(ML.LimitFile.str()) == name && clip(ML.UserID.str()) == clip(USERID.str())) {
          if (GLO::AudibleBeeps != 0) klv::ui::beep(klv::ui::Sound::Exclamation);
          klv::ui::message("This report has already been added to your Favorite Report list.", "Report Already Added",
                           MessageIcon::Exclamation);
          return;
        }
    // The search leaves the last record it read in the buffer, so the buffer is cleared before the
    // new favourite is numbered and filled.
    MEMLIMIT.clear();
    if (MEMLIMIT.prime_number(MEMLIMIT.KeyRecordID) != 0) klv::ui::message(MEMLIMIT.error() + " Autoincrementing MemLimit");
    ML.LimitID = static_cast<klv::rt::ULong>(id);
    ML.UserID = USERID.str();
    ML.LimitFile = name;
    ML.ReportName = family.favourite_name;
    ML.ReportTitle = limit_text(family.limits, "ReportTitle");
    if (MEMLIMIT.add() != 0) {
      klv::ui::message(MEMLIMIT.error() + " Inserting MemLimit");
      return;
    }
    klv::ui::message("This report has now been added to your Favorite Report list", "Report Added");
  }

  // Copies the format record first and its list rows after it, because the rows need the id of the
  // copy.
  void Duplicate() {
    const auto old = static_cast<klv::rt::Long>(format_id(family.limits));
    const std::string name = LimitsFileName(family.limits);
    const std::string title = limit_text(family.limits, "ReportTitle");
    // The old id was kept above. It is cleared here so that the copy does not go in under the
    // number of the format it came from.
    limit_field(family.limits, "LimitID").set(0);
    // "Copy of " takes 8 of the 40 characters, so a title of 40 characters loses its last 8 in the
    // copy.
    limit_field(family.limits, "ReportTitle").set(("Copy of " + title).substr(0, 40));
    // The copy belongs to whoever made it and starts unlocked, even when the source is another
    // user's locked format.
    if (owned) {
      limit_field(family.limits, "UserID").set(USERID.str());
      limit_field(family.limits, "Locked").set(0);
    }
    // The field is looked up by name and tested, as a limits file need not have a ModifyDate.
    if (const auto modified = limit_field(family.limits, "ModifyDate"))
      modified.set(static_cast<std::int64_t>(klv::rt::today()));
    if (file.add() != 0) {
      // Without the copy its members would belong to no format (or to another's id).
      klv::ui::message(file.error() + " Inserting " + name);
      BRW1.ResetFromFile();
      return;
    }
    // Read after the add, when the buffer holds the record just added, so this is the id of the
    // copy.
    const auto copy = static_cast<klv::rt::Long>(format_id(family.limits));
    // The record ids are gathered before anything is added. Adding rows while walking the same
    // file by key could disturb the walk.
    std::vector<klv::rt::Long> rows;
    for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, name, old)) rows.push_back(l.RecordID);
    for (klv::rt::Long r : rows) {
      LIMLIST.clear();
      LL.RecordID = r;
      // A row deleted since the ids were gathered is skipped, and the remaining ones are still
      // copied.
      if (LIMLIST.get(LIMLIST.KeyRecordID) != 0) continue;
      // The row just read becomes the new one: its own number is cleared, the format id is changed
      // to the copy's, and the other fields go over as they are.
      LL.RecordID = 0;
      LL.LimitID = copy;
      (void)LIMLIST.add();
    }
    BRW1.ResetFromFile();
  }

  Level TakeEvent() override {
    const std::string f(win.field());
    // Another user's lock refuses the delete before the list hands it to the form.
    if (win.event() == Event::Accepted && f == "?Delete" && Request != ViewRecord && BRW1.TakeNewSelection() &&
        LockedByOtherUser(family.limits)) {
      refuse_locked_delete(limit_text(family.limits, "UserID"));
      return Level::Notify;
    }
    if (win.event() == Event::AlertKey) {
      // A right click on Print offers a choice for this one print. Choice 2 turns the preview off,
      // and PrintFormat turns it on again afterwards; Cancel, or closing the menu, prints nothing.
      if (f == "?Print" && win.keycode() == Key::MouseRight) {
        const int choice =
            klv::ui::popup("&Preview the Report to Screen|Print Report Directly to Default Printer|Cancel");
        if (choice == 2) GLO::PrintPreview = 0;
        if (choice == 1 || choice == 2) Print();
        return Level::Notify;
      }
      // The Insert key is turned into a press of the Add button, so both take the same way through
      // the browse. In a view-only window the key falls through to the base class.
      if (win.keycode() == Key::Insert && Request != ViewRecord) {
        win.post(Event::Accepted, "?Insert");
        return Level::Notify;
      }
    }
    return BrowseWindow::TakeEvent();
  }

  // The window's own buttons are answered here and return Notify, so the base class does not see
  // them. Add, Change, Delete and Close go on to BrowseWindow.
  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?Help") {
      win.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?Print") {
      Print();
      return Level::Notify;
    }
    if (f == "?View") {
      Print(true);
      return Level::Notify;
    }
    if (f == "?AddFavorite") {
      if (BRW1.TakeNewSelection()) AddFavourite();
      return Level::Notify;
    }
    if (f == "?Duplicate") {
      if (BRW1.TakeNewSelection()) Duplicate();
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

// Builds a family from its table of names and its procedures. The limits file is not set here, so
// a family over another file than the default needs its limits set by the caller. An empty view
// means no View button.
FormatFamily NamedFamily(const FamilyNames& names, std::function<void()> form, std::function<void()> print,
                         std::function<void()> view) {
  FormatFamily f;
  f.report = names.report;
  f.caption = names.caption;
  f.procedure = names.procedure;
  // An empty help name falls back to the procedure's name. The pointer is read at once, so it may
  // be empty but not null.
  f.help = *names.help ? names.help : names.procedure;
  f.insert_caption = names.insert_caption;
  f.change_caption = names.change_caption;
  f.id_for_zero = names.id_for_zero;
  f.favourite_name = names.favourite_name;
  f.form = std::move(form);
  f.print = std::move(print);
  f.view = std::move(view);
  return f;
}

void BrowseFormats(const FormatFamily& family) {
  FormatsWindow thisWindow(family);
  RunWindow(thisWindow);
}

// Gives the format in the buffer a new id and writes it. On true the buffer holds the format with
// its id; where numbering, rereading or saving fails, the buffer is put back as it was and the
// result is false.
bool GiveFormatId(LimitsFile limits) {
  // The id is taken and written in one transaction, so that two stations printing old
  // formats at once never give both the same number.
  klv::db::File& file = LimitsFileOf(limits);
  const std::string name = LimitsFileName(limits);
  klv::db::Transaction tx;
  const int rc = tx.begin(5, {&file});
  // Result 56 is let through like success; any other result ends the attempt before the buffer is
  // changed.
  if (rc != 0 && rc != 56) {
    klv::ui::message(file.error() + " Saving " + name);
    return false;
  }
  // Taking the next number works in the same buffer as the format. The position is needed to find
  // the record again, and the copy to put its contents back.
  const auto position = file.position();
  const klv::abc::RecordCopy kept(file);
  if (file.prime_number(*file.key("KeyLimitID")) != 0) {
    klv::ui::message(file.error() + " Autoincrementing " + name);
    kept.restore();
    return false;
  }
  const auto id = format_id(limits);
  kept.restore();
  // The record is read again by position, so the put below writes what is on file now with only
  // the id changed.
  if (file.get(position) != 0) {
    kept.restore();
    return false;
  }
  limit_field(limits, "LimitID").set(id);
  // A refused put skips the commit, and a refused commit counts as a failure too, so no caller
  // prints under an id that was not stored.
  if (file.put() != 0 || tx.commit() != 0) {
    klv::ui::message(file.error() + " Saving " + name);
    kept.restore();
    return false;
  }
  return true;
}

// Judges the record now in the limits buffer, so the row must be loaded first. A lock counts here
// only while its owner is still in USERFILE.
bool LockedByOtherUser(LimitsFile limits) {
  if (!HasLockRule(limits)) return false;
  return locked_by_other(limit_text(limits, "UserID"), limit_field(limits, "Locked").get().as_int() != 0, true);
}

void PrintFormat(const FormatFamily& family, bool view) {
  // The id travels to the report as text in REPORTFILTER: format 57 is passed as "57".
  REPORTFILTER = std::to_string(format_id(family.limits));
  // A view asked of a family without a view procedure becomes an ordinary print.
  if (view && family.view) family.view();
  else family.print();
  // Printing without preview holds for one run; the setting is back at 1 for the next report.
  if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
}

// Deletes the list rows of one format and returns 0 when none are left, or the first error met. A
// format without rows is a success. Rows removed before an error stay removed unless the caller
// holds a transaction, as SaveAndPrint does.
int DeleteFormatLists(unsigned long limitId, const char* limitFile) {
  klv::abc::BufferGuard keep(LL);
  for (;;) {
    // The key is sought afresh on each turn, so the loop does not depend on where a removal leaves
    // the file. It ends once the next row belongs to another file or id.
    LIMLIST.clear();
    LL.LimitFile = limitFile;
    LL.LimitID = static_cast<klv::rt::Long>(limitId);
    if (const int rc = LIMLIST.set(LIMLIST.KeyLimit, LIMLIST.KeyLimit); rc != 0)
      return rc == klv::db::RecordNotAvailable ? 0 : rc;
    if (const int rc = LIMLIST.next(); rc != 0) return rc == klv::db::RecordNotAvailable ? 0 : rc;
    if (clip(LL.LimitFile.str()) != limitFile || LL.LimitID != static_cast<klv::rt::Long>(limitId)) return 0;
    if (const int rc = LIMLIST.remove(); rc != 0) return rc;
  }
}

// ---- the limits files ---------------------------------------------------------------------

namespace {
// Binds a limits file and its record to the one shape the forms work with. The members are tied to
// the global record buffer, so what a form changes through f_ is changed in the file's buffer
// itself.
template <class F, class R>
FormatFile format_file(F& file, R& r, const char* prefix, const char* name) {
  FormatFile f{file,         file.KeyLimitID, prefix,   name,    r.LimitID, r.UserID, r.Report,
               r.ReportTitle, r.ModifyDate,   r.DateFrom, r.DateTo, r.Locked, nullptr,  nullptr,
               r.Orientation};
  // Checked when compiled: a record lacking either of the two fields leaves both pointers null,
  // and the bars code tests them before use.
  if constexpr (requires { r.ColorBars; r.BarColor; }) {
    f.ColorBars = &r.ColorBars;
    f.BarColor = &r.BarColor;
  }
  return f;
}
}  // namespace

// The prefix is the start of the control names built from it, such as "?APL:DateFrom", and the
// name is the one under which the format's lists are stored.
FormatFile ApLimitsFile() { return format_file(APLIMITS, APL, "?APL:", "APLimits"); }
FormatFile PoLimitsFile() { return format_file(POLIMITS, POL, "?POL:", "POLimits"); }
FormatFile GlLimitsFile() { return format_file(GLLIMITS, GLL, "?GLL:", "GLLimits"); }

// ---- the format forms --------------------------------------------------------------------

Level FormatForm::StartFormat(const char* procedure, const std::function<void()>& build, bool lockRule) {
  // The request is copied before it is cleared below, so a procedure called from this form does
  // not take it for its own.
  Request = GLOBALREQUEST;
  if (auto l = WindowManager::Init(); l != Level::Benign) return l;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  ProcedureName = procedure;
  // The controls must exist before the format is prepared, since ApplyLock reaches for the
  // "?Disable" group that the build adds.
  build();
  // False means the format could not be opened or its delete was refused. Notify then goes back to
  // the caller, and ShowFormat should not follow.
  if (!(lockRule ? PrepareForm() : OpenFormat())) return Level::Notify;
  return Level::Benign;
}

Level FormatForm::ShowFormat() {
  // Run before the window opens, so it comes up with the right entries showing. ShowRange leaves
  // out its display call while the window is closed.
  ShowChoices();
  Open();
  return Level::Benign;
}

bool FormatForm::PrepareForm() {
  if (!OpenFormat()) return false;
  ApplyLock();
  return true;
}

// Opens the files, checks a delete against the lock and then primes the record. It must come
// before ApplyLock, which reads the owner and lock of the primed record.
bool FormatForm::OpenFormat() {
  AddUpdateFile(f_.file);
  OkControl = "?OK";
  CancelControl = "?Cancel";
  OpenRelated(f_.file);
  OpenFormFiles();
  if (Request == ViewRecord) SetViewOnly();
  ConfirmCancel = GLO::ConfirmCancel != 0;
  // Tested before PrimeUpdate, so a refused delete ends before any work on the record begins.
  if (Request == DeleteRecord && locked_by_other(clip(f_.UserID.str()), f_.Locked != 0, true)) {
    // The form refuses the delete as the formats window does.
    refuse_locked_delete(clip(f_.UserID.str()));
    return false;
  }
  // The flag is raised for the one PrimeUpdate call and lowered straight after, whatever the
  // result, so later work on the file does not run with it.
  if (primed_row_) klv::abc::access(f_.file).SetPrimedRow(true);
  const Level primed = PrimeUpdate();
  if (primed_row_) klv::abc::access(f_.file).SetPrimedRow(false);
  if (primed != Level::Benign) return false;
  // Set after priming, because the caption of a changed format shows the title from its record.
  w_.title = FormatCaption();
  // A format stored without an orientation becomes portrait, so one of the two radio buttons is
  // chosen.
  if (clip(f_.Orientation.str()).empty()) f_.Orientation = "P";
  return true;
}

void FormatForm::OpenFormFiles() {
  OpenRelated(LIMLIST);
  OpenFile(APVENDOR);
  OpenFile(JCHEADER);
  OpenFile(USERFILE);
}

std::string FormatForm::FormatCaption() const {
  if (Request == ViewRecord) return "View Record";
  if (Request == InsertRecord) return family_.insert_caption + "  (New)";
  return family_.change_caption + "  (" + clip(f_.ReportTitle.str()) + ")";
}

// The report name ties a new format to its family; the formats window finds it by that value.
// Defaults runs after the name and owner are set and may therefore change them.
void FormatForm::PrimeFields() {
  f_.Report = family_.report;
  f_.UserID = USERID.str();
  Defaults();
  WindowManager::PrimeFields();
}

void FormatForm::ApplyLock() {
  // A format without an owner is taken over by the user who opens it, and then does not count as
  // locked by another.
  if (clip(f_.UserID.str()).empty()) f_.UserID = USERID.str();
  // Passing false makes the form stricter than the delete check: the lock holds even when its
  // owner is no longer in USERFILE. The result is kept for OK and Save and Print, which must not
  // write such a format.
  locked_by_other_ = locked_by_other(clip(f_.UserID.str()), f_.Locked != 0, false);
  w_.control("?Disable").disabled = locked_by_other_;
}

void FormatForm::LoadDefaults() {
  if (klv::ui::message("Are you sure you want to replace the displayed|limits with default limits?",
                       "Confirm Loading Default Limits", MessageIcon::Question, "&Yes|&No") != 1)
    return;
  // Brings the entries on screen into the record first, so a title just typed is the one kept.
  Update();
  const auto id = f_.LimitID;
  const std::string title = f_.ReportTitle.str();
  // Empties the whole record, the lock and dates included. Only id and title are carried over; the
  // id must survive, since it names the format on file and its list rows.
  f_.file.clear();
  f_.LimitID = id;
  f_.ReportTitle = title;
  f_.Report = family_.report;
  f_.UserID = USERID.str();
  Defaults();
  // The lists go when the format is saved (OK or Save and Print), not before: a cancelled
  // form keeps them.
  if (DefaultsDeleteLists()) delete_lists_on_save_ = true;
  ShowChoices();
  w_.display();
}

void FormatForm::TakeCompleted() {
  // Acts only when defaults that drop the lists were loaded. Clearing the flag afterwards keeps a
  // second completion from deleting lists entered since.
  if (delete_lists_on_save_) DeleteFormatLists(f_.LimitID, f_.name);
  delete_lists_on_save_ = false;
}

// Saves the format, prints it and leaves the form open on the stored record. Each step of the save
// runs only while failed is still empty, so the first error decides the message and the later
// steps are passed over.
void FormatForm::SaveAndPrint() {
  if (!locked_by_other_) {
    Update();
    // The lists the loaded defaults drop and the format itself in one transaction: a put
    // refused leaves the format with its lists as they were, and nothing is printed.
    klv::db::Transaction tx;
    const int begun = tx.begin_all(5);
    std::string failed;
    // A transaction already running is accepted, and the work simply joins it. The commit further
    // down is made only when tx owns the transaction, so the one who began it still decides its
    // end.
    if (begun != 0 && begun != klv::db::TransactionActive) {
      failed = klv::db::error_sentence();
      if (failed.empty()) failed = klv::db::error() + " Saving " + f_.name;
    }
    // The rows go before the put but inside the same transaction, so a refused put can bring them
    // back through the rollback.
    if (failed.empty() && delete_lists_on_save_ && DeleteFormatLists(f_.LimitID, f_.name) != 0)
      failed = klv::db::error() + " Deleting LimList";
    if (failed.empty()) {
      // A record changed elsewhere gets its own explanation, since trying again in the open form
      // would not help. Other errors show the file's text.
      if (const int err = f_.file.put(); err == klv::db::RecordChanged)
        failed = "This format was changed at another station while it was open here.|Nothing was saved or printed, "
                 "and its lists are as they were.  Close the form and open the format again to see it as it is now.";
      else if (err != 0)
        failed = f_.file.error() + " Saving " + f_.name;
    }
    if (failed.empty() && tx.owns() && tx.commit() != 0) failed = klv::db::error() + " Saving " + f_.name;
    if (!failed.empty()) {
      tx.rollback();
      // The format on file would not be what the screen shows: nothing is printed.
      klv::ui::message(failed);
      return;
    }
    // Lowered only after the save went through. After a refusal the flag stays up, and the next
    // save tries the deletion again.
    delete_lists_on_save_ = false;
  }
  // Another user's locked format prints as stored.
  REPORTFILTER = std::to_string(f_.LimitID);
  PrintForSave();
  if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
  // The id is read back from REPORTFILTER after the print and not from the record, whose buffer
  // the report may have moved. Empty text counts as 0; any other text must begin with a number,
  // because std::stoul throws otherwise.
  const std::string id = clip(REPORTFILTER.str());
  f_.file.clear();
  f_.LimitID = static_cast<klv::rt::ULong>(std::stoul(id.empty() ? "0" : id));
  (void)f_.file.get(f_.id_key);
  // The form's starting copy is taken again from the record just read, so what was saved before
  // the print does not count as a pending change.
  Loaded = klv::abc::RecordCopy(f_.file);
  ShowChoices();
  w_.display();
}

// Choice 1 shows the From and To controls, choice 2 the list button, and 0 (All) neither. These
// are the radio values set in AddVendorGroup and AddRangeGroup.
void FormatForm::ShowRange(const std::vector<std::string>& range, const std::string& listButton, int choice) {
  for (const auto& c : range) w_.control(c).hidden = choice != 1;
  w_.control(listButton).hidden = choice != 2;
  if (w_.is_open()) w_.display();
}

// The same rule as ShowRange, but the controls stay visible and are greyed instead. It does not
// redraw the window, so that is left to the caller.
void FormatForm::EnableRange(const std::vector<std::string>& range, const std::string& listButton, int choice) {
  for (const auto& c : range) w_.control(c).disabled = choice != 1;
  w_.control(listButton).disabled = choice != 2;
}

void FormatForm::AddFormButtons() {
  using klv::ui::ControlKind;
  w_.add(ControlKind::Button, "?OK", "&OK").hot_key(Key::F10).make_default();
  w_.add(ControlKind::Button, "?Cancel", "&Cancel");
  w_.add(ControlKind::Button, "?Help", "&Help");
  w_.add(ControlKind::Button, "?SaveAndPrint", "Save and &Print").icon = "print.ico";
}

// Places the buttons at the foot, the disabling group and the window itself. With ok_x 200 and
// step 60, OK, Cancel and Help start at 200, 260 and 320; each is 54 wide, so a smaller step would
// overlap them.
void FormatForm::PlaceFormFoot(const FormFoot& at) {
  w_.control("?SaveAndPrint").place(at.save_x, at.y, 80, 14);
  // Only some forms add this button, so it is looked up with find, which may give null.
  if (auto* view = w_.find("?SaveAndView")) view->place(at.save_x + 84, at.y, 80, 14);
  int x = at.ok_x;
  for (const char* b : {"?OK", "?Cancel", "?Help"}) {
    w_.control(b).place(x, at.y, 54, 14);
    x += at.step;
  }
  w_.control("?Disable").place(0, 0, at.width, at.group_height);
  w_.place = {0, 0, at.width, at.height};
}

// The radios are numbered from 1 in the order given, for example "?APL:SelectedVendors:Radio1".
// TakeSelected and PlaceRangeGroup build the same names, so an option given another radios_named
// is not matched by them.
klv::ui::Control& FormatForm::AddOption(klv::ui::Control& in, const std::string& equate, const char* caption,
                                         klv::rt::Ref field, std::initializer_list<Radio> radios,
                                         std::string radios_named) {
  using klv::ui::ControlKind;
  auto& option = w_.add(ControlKind::Option, equate, caption, &in).bind(field);
  if (radios_named.empty()) radios_named = equate;
  int n = 0;
  for (const Radio& r : radios)
    w_.add(ControlKind::Radio, radios_named + ":Radio" + std::to_string(++n), r.caption, &option).value = r.value;
  return option;
}

klv::ui::Control& FormatForm::AddOrientation(klv::ui::Control& in) {
  return AddOption(in, std::string(f_.prefix) + "Orientation", "Orientation", klv::rt::ref(f_.Orientation),
                   {{"Portrait", "P"}, {"Landscape", "L"}});
}

// Needs the title entry to exist already. It sets the entry's letter case and turns on the
// Ctrl+click menu that TakeFieldEvent answers.
void FormatForm::OfferTitleCase() {
  auto& title = w_.control(std::string(f_.prefix) + "ReportTitle");
  title.alert(Key::CtrlMouseLeft);
  title.text_case = klvmisc::CaseOf(klvmisc::GETCASE("000ReportTitle"), klv::ui::TextCase::AsTyped);
  title_case_menu_ = true;
}

void FormatForm::AddBarsGroup(klv::ui::Control& all) {
  using klv::ui::ControlKind;
  auto& options = w_.add(ControlKind::Group, "?OptionsGroup", "Options", &all);
  if (f_.ColorBars)
    w_.add(ControlKind::Check, std::string(f_.prefix) + "ColorBars", "Readability Bars", &options)
        .bind(klv::rt::ref(*f_.ColorBars));
  w_.add(ControlKind::Box, "?ColourBox", "", &options);
  w_.add(ControlKind::Button, "?ColourRegion", "Colour...", &options).tip = "Choose the colour of the bars";
}

void FormatForm::ShowBarColour() {
  // A record without a bar colour, or with one of 0 or less, shows the box with background -1;
  // other values are used as they are.
  const klv::rt::Long colour = f_.BarColor ? *f_.BarColor : 0;
  w_.control("?ColourBox").background = colour > 0 ? colour : -1;
}

void FormatForm::PlaceBarsGroup(int x, int y, int height) {
  w_.control("?OptionsGroup").place(x, y, 196, height);
  if (f_.ColorBars) w_.control(std::string(f_.prefix) + "ColorBars").place(x + 6, y + 12, 80, 10);
  w_.control("?ColourBox").place(x + 90, y + 11, 20, 12);
  w_.control("?ColourRegion").place(x + 116, y + 9, 60, 14);
}

// Switches both date entries with their prompts and calendar buttons. The button names come from
// calendar_from_ and calendar_to_, so a form naming its buttons differently must set those too.
void FormatForm::EnableDates(bool on) {
  const std::string p = f_.prefix;
  for (const std::string& c : {std::string("?DateFrom:Prompt"), p + "DateFrom", std::string(calendar_from_),
                               std::string("?DateTo:Prompt"), p + "DateTo", std::string(calendar_to_)})
    w_.control(c).disabled = !on;
}

// A key reaches TakeFieldEvent as an alert only if it is registered here: F2 for the calendar, and
// the date keys for stepping the date.
void FormatForm::AlertDateEntries() {
  for (const std::string& c : {std::string(f_.prefix) + "DateFrom", std::string(f_.prefix) + "DateTo"}) {
    w_.control(c).alert(Key::F2);
    for (int k : klvmisc::DateKeys()) w_.control(c).alert(k);
  }
}

// Runs before the base class handles the press. True means the press is fully dealt with; false
// lets it go on, as an ordinary OK must to be saved.
bool FormatForm::TakeHelpOrStamp(const std::string& f) {
  if (f == "?Help") {
    w_.press_key(Key::F1);
    return true;
  }
  if (f == "?OK" && locked_by_other_) {
    // Nothing of another user's locked format is written.
    Response = RequestCancelled;
    w_.post(Event::CloseWindow);
    return true;
  }
  // Stamped here because WindowManager::TakeAccepted comes next; a date set after it would miss
  // that save.
  if (f == "?OK" && Request != ViewRecord) f_.ModifyDate = klv::rt::today();
  return false;
}

// Handlers registered in accepted_ come first, so a form can replace a button handled below by
// registering the same name. False means the control was none of these.
bool FormatForm::TakeFormatButton(const std::string& f) {
  if (const auto named = accepted_.find(f); named != accepted_.end()) {
    named->second();
  } else if (f == calendar_from_ || f == calendar_to_) {
    Update();
    auto& d = f == calendar_from_ ? f_.DateFrom : f_.DateTo;
    // The calendar works on a copy, so closing it without a choice leaves the stored date alone.
    klv::rt::Date pick = d;
    if (klv::ui::calendar(pick, "Select a Date")) d = pick;
    w_.display();
  } else if (f == "?ColourRegion" && f_.BarColor) {
    Update();
    // The colour goes to the colour window and comes back in DECIMALVARIABLE. It is read back
    // whether or not a new one was chosen.
    DECIMALVARIABLE = static_cast<double>(*f_.BarColor);
    klvmisc::READABILITYBARS();
    *f_.BarColor = static_cast<klv::rt::Long>(DECIMALVARIABLE.dec().to_int64());
    ShowChoices();
  } else if (f == "?LoadDefaults") {
    LoadDefaults();
  } else if (f == "?SaveAndPrint") {
    SaveAndPrint();
  } else {
    return false;
  }
  return true;
}

// Registers a button that opens the list editor. The limits file's name goes over in JOBFIELD and
// the kind of list in REPORTFILTER, set last so that first cannot disturb them. The kind is kept
// as a bare pointer, so it should be a literal.
void FormatForm::ListButton(const std::string& button, const char* kind, std::function<void()> first) {
  accepted_[button] = [this, kind, first = std::move(first)] {
    Update();
    if (first) first();
    JOBFIELD = f_.name;
    REPORTFILTER = kind;
    klvmisc::UPDATELIMLIST();
  };
}

// Like ListButton, but for the browse of list rows, which is also given the format's id in
// DECIMALVARIABLE.
void FormatForm::TestsButton(const std::string& button, const char* kind) {
  accepted_[button] = [this, kind] {
    Update();
    JOBFIELD = f_.name;
    DECIMALVARIABLE = static_cast<double>(f_.LimitID);
    REPORTFILTER = kind;
    klvmisc::BROWSELIMLISTUD();
  };
}

// The field is held by reference until the button is pressed, so it must outlive the form's
// handlers. Fields of the global record buffers do; a local variable would not.
void FormatForm::LookupButton(const std::string& button, klv::rt::Long& vendor) {
  accepted_[button] = [this, button, &vendor] { LookupVendor(button, vendor); };
}

void FormatForm::LookupButton(const std::string& button, klv::rt::Text<10>& job) {
  accepted_[button] = [this, button, &job] { LookupJob(button, job); };
}

void FormatForm::LookupButton(const std::string& button, std::function<void()> lookup) {
  accepted_[button] = std::move(lookup);
}

// Registers a choice that redraws what depends on it. The optional first step runs before
// ShowChoices, so a value it changes is already taken into account.
void FormatForm::ChoiceControl(const std::string& option, std::function<void()> first) {
  accepted_[option] = [this, first = std::move(first)] {
    if (first) first();
    ShowChoices();
  };
}

// Registers a To entry that is filled from its From when the user reaches it. The second pair, if
// given, is copied along with the first.
void FormatForm::RangeDefault(const std::string& toEntry, klv::rt::Ref to, klv::rt::Ref from, klv::rt::Ref alsoTo,
                              klv::rt::Ref alsoFrom) {
  range_to_[toEntry] = {to, from, alsoTo, alsoFrom};
}

Level FormatForm::TakeSelected() {
  const std::string f(w_.field());
  // For these options, moving to a radio button is enough: its value is taken at once and the
  // dependent controls follow, without waiting for the choice to be accepted.
  for (const auto& o : radios_at_once_)
    if (f.rfind(o + ":Radio", 0) == 0) {
      w_.update(o);
      ShowChoices();
    }
  // An empty To takes the From: with From 20 and To 0, entering To gives 20, while a To of 35
  // stays. The second pair follows the first one's test and is not tested itself.
  if (const auto r = range_to_.find(std::string(w_.field())); r != range_to_.end() && !r->second.to.get().truthy()) {
    r->second.to.set(r->second.from.get());
    if (r->second.also_to) r->second.also_to.set(r->second.also_from.get());
    w_.display();
  }
  return WindowManager::TakeSelected();
}

// The order is fixed: help, locked OK and date stamp, then the base class, then the checks of
// range entries, and the form's own buttons last. A range entry returns before the buttons are
// tried.
Level FormatForm::TakeAccepted() {
  const std::string f(w_.field());
  if (TakeHelpOrStamp(f)) return Level::Notify;
  if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
  if (const auto l = TakeRangeEntry(f)) return *l;
  TakeFormatButton(f);
  return Level::Benign;
}

Level FormatForm::TakeFieldEvent() {
  if (w_.event() == Event::AlertKey) {
    const std::string f(w_.field());
    const int k = w_.keycode();
    const std::string dateFrom = std::string(f_.prefix) + "DateFrom", dateTo = std::string(f_.prefix) + "DateTo";
    const std::string title = std::string(f_.prefix) + "ReportTitle";
    if (title_case_menu_ && k == Key::CtrlMouseLeft && f == title) {
      klvmisc::TextCaseMenu(w_, title, "ReportTitle", "DEF");
      return Level::Notify;
    }
    // A form's own F2 rule for an entry is tried first, so it replaces the fixed vendor, job,
    // account and date rules that follow.
    if (const auto press = f2_presses_.find(f); k == Key::F2 && press != f2_presses_.end()) {
      w_.post(Event::Accepted, press->second);
      return Level::Notify;
    }
    if (k == Key::F2) {
      if (f == "?APL:VendorFrom" || f == "?APL:VendorTo") LookupVendor(f, f == "?APL:VendorFrom" ? APL.VendorFrom : APL.VendorTo);
      if (f == "?APL:JobFrom" || f == "?APL:JobTo") LookupJob(f, f == "?APL:JobFrom" ? APL.JobFrom : APL.JobTo);
      // Account entries are answered only when AddAccountGroup has set accounts_. The key is
      // passed on as a press of the lookup button.
      if (accounts_ && (f == "?APL:AccountFrom" || f == "?APL:AccountTo"))
        w_.post(Event::Accepted, f == "?APL:AccountFrom" ? "?LookupAccountFrom" : "?LookupAccountTo");
      if (f == dateFrom) w_.post(Event::Accepted, calendar_from_);
      if (f == dateTo) w_.post(Event::Accepted, calendar_to_);
      return Level::Notify;
    }
    if ((f == dateFrom || f == dateTo) && klvmisc::IsDateKey(k)) {
      // Takes what has been typed into the field first, so the key steps the date on screen and
      // not the one stored before.
      w_.update(f);
      auto& d = f == dateFrom ? f_.DateFrom : f_.DateTo;
      d = klvmisc::EDITDATE(d, k);
      w_.display(f);
      return Level::Notify;
    }
  }
  return WindowManager::TakeFieldEvent();
}

Level FormatForm::TakeWindowEvent() {
  // A right click opens the edit menu. A negative result means the menu did not deal with it, and
  // the event goes on to the base class.
  if (w_.event() == Event::AlertKey && w_.keycode() == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
  return WindowManager::TakeWindowEvent();
}

// Returns the "?Disable" group. A form puts its other groups inside it, so that ApplyLock can
// disable them all with one control; what is added outside stays usable in a locked format.
klv::ui::Control& FormatForm::AddTitleUserLock() {
  using klv::ui::ControlKind;
  using klv::rt::ref;
  auto& all = w_.add(ControlKind::Group, "?Disable", "");
  w_.add(ControlKind::Prompt, "?ReportTitle:Prompt", "Report Title", &all);
  w_.add(ControlKind::Entry, std::string(f_.prefix) + "ReportTitle", "", &all).bind(ref(f_.ReportTitle)).pict("@s40");
  w_.add(ControlKind::Prompt, "?UserID:Prompt", "User", &all);
  std::string users;
  // The list is built once from USERFILE, as in "AB|CD". With no users a single blank stands in,
  // so the drop list is not given an empty text.
  USERFILE.clear();
  if (USERFILE.set(USERFILE.KeyUserID) == 0)
    while (USERFILE.next() == 0) users += (users.empty() ? "" : "|") + clip(USR.UserID.str());
  w_.add(ControlKind::DropList, std::string(f_.prefix) + "UserID", "", &all)
      .bind(ref(f_.UserID))
      .choices(users.empty() ? " " : users);
  w_.add(ControlKind::Check, std::string(f_.prefix) + "Locked", "Lock", &all).bind(ref(f_.Locked));
  PlaceTitleRow();
  return all;
}

void FormatForm::FinishBuild(const std::function<void()>& place) {
  w_.alert(Key::MouseRight);
  place();
  window = &w_;
}

// The buttons are added before place runs, so the callback can position them too. The entries in
// lookups must already exist; the alert only delivers F2, and TakeFieldEvent decides what it does.
void FormatForm::FinishWithButtons(std::initializer_list<const char*> lookups, bool dates,
                                   const std::function<void()>& place) {
  AddFormButtons();
  for (const char* c : lookups) w_.control(c).alert(Key::F2);
  if (dates) AlertDateEntries();
  FinishBuild(place);
}

void FormatForm::Place(std::initializer_list<At> at) {
  for (const auto& a : at) w_.control(a.equate).place(a.x, a.y, a.width, a.height);
}

void FormatForm::PlaceTitleRow() {
  const std::string p = f_.prefix;
  w_.control("?ReportTitle:Prompt").place(8, 8, 50, 10);
  w_.control(p + "ReportTitle").place(60, 7, 170, 11);
  w_.control("?UserID:Prompt").place(240, 8, 20, 10);
  w_.control(p + "UserID").place(262, 7, 44, 11);
  w_.control(p + "Locked").place(320, 8, 40, 10);
}

// Finds the controls by name: for "Vendor" the option is "?APL:SelectedVendors" and the button
// "?EditVendorList". A group whose option breaks this pattern, like the "?APL:DuplicateNumber" of
// AddAccountGroup, does not fit here.
void FormatForm::PlaceRangeGroup(const std::string& name, const RangePlace& at) {
  const std::string prefix = f_.prefix;
  const std::string option = prefix + "Selected" + name + "s";
  w_.control("?" + name + "Group").place(at.x, at.y, at.width, 64);
  w_.control(option).place(at.x + 6, at.y + 9, at.choice_width, 12);
  int x = at.x + 10;
  for (const char* radio : {":Radio1", ":Radio2", ":Radio3"}) {
    auto& r = w_.control(option + radio);
    // The width goes by the caption because the groups order their radios differently. With at.x
    // 8, vendors get All at 18, List at 60 and Range at 102; jobs get All at 18, Range at 60 and
    // List at 106.
    const int width = r.text == "Range" ? 40 : 36;
    r.place(x, at.y + 10, width, 10);
    x += width + 6;
  }
  // The prompt, its entry and the entry's lookup button.
  for (const auto& [end, left, gap] : {std::tuple{"From", at.x + 6, 22}, {"To", at.x + at.to, 16}}) {
    const std::string e = end;
    w_.control("?" + name + e + ":Prompt").place(left, at.y + 27, gap - 2, 10);
    w_.control(prefix + name + e).place(left + gap, at.y + 26, 44, 11);
    w_.control("?Lookup" + name + e).place(left + gap + 45, at.y + 25, 16, 14);
  }
  w_.control("?Edit" + name + "List").place(at.x + 6, at.y + 44, 70, 14);
}

klv::ui::Control& AddIconButton(klv::ui::Window& w, std::string_view equate, const char* icon, const char* tip,
                                klv::ui::Control* in) {
  auto& b = w.add(klv::ui::ControlKind::Button, equate, "", in);
  b.icon = icon;
  b.tip = tip;
  return b;
}

void FormatForm::AddIconButton(const char* equate, const char* icon, const char* tip, klv::ui::Control* in) {
  reports::AddIconButton(w_, equate, icon, tip, in);
}

void FormatForm::AddDateEntries(klv::ui::Control& in, const DateEntries& d) {
  using klv::ui::ControlKind;
  // Adds the prompt, entry and, unless the calendars come last, the calendar button for one end.
  // With calendars_last both entries are added first and the two buttons after them.
  const auto entry = [&](const char* end, klv::rt::Long& field) {
    const std::string e = end;
    w_.add(ControlKind::Prompt, "?Date" + e + ":Prompt", e, &in);
    w_.add(d.spin ? ControlKind::Spin : ControlKind::Entry, std::string(f_.prefix) + "Date" + e, "", &in)
        .bind(d.spin ? klv::rt::ref_date(field) : klv::rt::ref(field))
        .pict(d.picture);
    if (!d.calendars_last) AddIconButton(("?Calendar" + e).c_str(), d.icon, "Select a Date", &in);
  };
  entry("From", f_.DateFrom);
  entry("To", f_.DateTo);
  if (d.calendars_last)
    for (const char* c : {"?CalendarFrom", "?CalendarTo"}) AddIconButton(c, d.icon, "Select a Date", &in);
}

klv::ui::Control& FormatForm::AddVendorGroup(klv::ui::Control& all, const char* picture) {
  using klv::ui::ControlKind;
  using klv::rt::ref;
  auto& vendors = w_.add(ControlKind::Group, "?VendorGroup", "Vendors", &all);
  // The radios stand as All, List, Range, but the stored values stay 0, 2 and 1, as in the other
  // groups, so ShowRange works the same for each.
  AddOption(vendors, "?APL:SelectedVendors", "", ref(APL.SelectedVendors), {{"All", "0"}, {"List", "2"}, {"Range", "1"}});
  w_.add(ControlKind::Prompt, "?VendorFrom:Prompt", "From", &vendors);
  w_.add(ControlKind::Entry, "?APL:VendorFrom", "", &vendors).bind(ref(APL.VendorFrom)).pict(picture);
  AddIconButton("?LookupVendorFrom", "Lookup.ico", "Vendor Lookup", &vendors);
  w_.add(ControlKind::Prompt, "?VendorTo:Prompt", "To", &vendors);
  w_.add(ControlKind::Entry, "?APL:VendorTo", "", &vendors).bind(ref(APL.VendorTo)).pict(picture);
  AddIconButton("?LookupVendorTo", "Lookup.ico", "Vendor Lookup", &vendors);
  w_.add(ControlKind::Button, "?EditVendorList", "Edit Vendor List", &vendors);
  for (const char* c : {"?APL:VendorFrom", "?APL:VendorTo"}) w_.control(c).alert(Key::F2);
  ChoiceControl("?APL:SelectedVendors");
  ListButton("?EditVendorList", "VendorID");
  LookupButton("?LookupVendorFrom", APL.VendorFrom);
  LookupButton("?LookupVendorTo", APL.VendorTo);
  return vendors;
}

// Adds controls only; the caller attaches the handlers. For the name "Job" and prefix "?APL:" it
// makes "?JobFrom:Prompt", "?APL:JobFrom", "?LookupJobFrom" and "?EditJobList", which must agree
// with the names in JobRange.
klv::ui::Control& FormatForm::AddRangeGroup(klv::ui::Control& all, const RangeGroup& g) {
  using klv::ui::ControlKind;
  const std::string name = g.name;
  auto& group = w_.add(ControlKind::Group, "?" + name + "Group", g.caption, &all);
  AddOption(group, g.option, "", g.choice, {{"All", "0"}, {"Range", "1"}, {"List", "2"}});
  const std::string tip = name + " Lookup";
  for (const auto& [end, use] : {std::pair{"From", g.from}, {"To", g.to}}) {
    const std::string e = end;
    w_.add(ControlKind::Prompt, "?" + name + e + ":Prompt", e, &group);
    w_.add(ControlKind::Entry, g.prefix + name + e, "", &group).bind(use).pict(g.picture);
    AddIconButton(("?Lookup" + name + e).c_str(), "Lookup.ico", tip.c_str(), &group);
  }
  w_.add(ControlKind::Button, "?Edit" + name + "List", "Edit " + name + " List", &group);
  return group;
}

// The job entries get no F2 alert here, unlike the vendor and account entries. A form wanting it
// names them in the lookups of FinishWithButtons.
klv::ui::Control& FormatForm::AddJobGroup(klv::ui::Control& all, const char* caption) {
  using klv::rt::ref;
  auto& jobs = AddRangeGroup(all, {caption, "Job", "?APL:SelectedJobs", ref(APL.SelectedJobs), "?APL:",
                                   ref(APL.JobFrom), ref(APL.JobTo), "@s10"});
  ChoiceControl("?APL:SelectedJobs");
  ListButton("?EditJobList", "JobID");
  LookupButton("?LookupJobFrom", APL.JobFrom);
  LookupButton("?LookupJobTo", APL.JobTo);
  return jobs;
}

const std::vector<std::string>& FormatForm::JobRange() {
  static const std::vector<std::string> range = {"?JobFrom:Prompt", "?APL:JobFrom", "?LookupJobFrom",
                                                 "?JobTo:Prompt",   "?APL:JobTo",   "?LookupJobTo"};
  return range;
}

const std::vector<std::string>& FormatForm::VendorRange() {
  static const std::vector<std::string> range = {"?VendorFrom:Prompt", "?APL:VendorFrom", "?LookupVendorFrom",
                                                 "?VendorTo:Prompt",   "?APL:VendorTo",   "?LookupVendorTo"};
  return range;
}

const std::vector<std::string>& FormatForm::AccountRange() {
  static const std::vector<std::string> range = {"?AccountFrom:Prompt", "?APL:AccountFrom", "?LookupAccountFrom",
                                                 "?AccountTo:Prompt",   "?APL:AccountTo",   "?LookupAccountTo"};
  return range;
}

// The account range is stored in LienCPFilename (From) and LienUPFilename (To) and the choice in
// DuplicateNumber, while the controls are called AccountFrom and AccountTo. Code that reads or
// clears the range must use the record's names.
klv::ui::Control& FormatForm::AddAccountGroup(klv::ui::Control& all, const char* picture, bool fromFillsTo,
                                              const char* missingFilter) {
  using klv::rt::ref;
  auto& accounts = AddRangeGroup(all, {"AP Accounts", "Account", "?APL:DuplicateNumber", ref(APL.DuplicateNumber),
                                       "?APL:", ref(APL.LienCPFilename), ref(APL.LienUPFilename), picture});
  // Setting this also turns on the account checks in TakeRangeEntry and the F2 handling.
  // missingFilter is kept as a pointer, so it should be a literal; null means the usual filter.
  accounts_ = AccountRule{fromFillsTo, missingFilter};
  ChoiceControl("?APL:DuplicateNumber");
  ListButton("?EditAccountList", "APAccounts");
  LookupButton("?LookupAccountFrom", [this] { LookupPayableAccount(APL.LienCPFilename); });
  LookupButton("?LookupAccountTo", [this] { LookupPayableAccount(APL.LienUPFilename); });
  for (const char* c : {"?APL:AccountFrom", "?APL:AccountTo"}) w_.control(c).alert(Key::F2);
  return accounts;
}

// No value means the control is not a range entry and TakeAccepted goes on; a Level is the final
// answer for the entry.
std::optional<Level> FormatForm::TakeRangeEntry(const std::string& f) {
  const bool vendor = f == "?APL:VendorFrom" || f == "?APL:VendorTo";
  const bool job = f == "?APL:JobFrom" || f == "?APL:JobTo";
  const bool account = accounts_ && (f == "?APL:AccountFrom" || f == "?APL:AccountTo");
  if (!vendor && !job && !account) return std::nullopt;
  // While the whole form is being accepted, the entries are passed without a check, so no lookup
  // window opens and no To is overwritten at that moment.
  if (AcceptAll) return Level::Benign;
  if (vendor) return TakeVendorRangeEntry(f) != Level::Benign ? Level::Notify : Level::Benign;
  if (account) return TakePayableAccount(f);
  if (TakeJob(f, f == "?APL:JobFrom" ? APL.JobFrom : APL.JobTo) != Level::Benign) return Level::Notify;
  if (job_from_fills_to_ && f == "?APL:JobFrom") {
    APL.JobTo = APL.JobFrom;
    w_.display("?APL:JobTo");
  }
  return Level::Benign;
}

// Lets the user choose an account and stores it in the field; false leaves the field as it was.
// REPORTFILTER carries the browse's filter and is put back at once, as it also carries ids and
// list kinds elsewhere.
bool FormatForm::PickPayableAccount(const char* filter, klv::rt::Text<250>& field) {
  const std::string kept = REPORTFILTER.str();
  GLMASTER.clear();
  GLM.Account = clip(field.str()).substr(0, 12);
  GLOBALREQUEST = SelectRecord;
  REPORTFILTER = filter;
  klvgl::BROWSEGLMASTER();
  REPORTFILTER = kept;
  if (GLOBALRESPONSE != RequestCompleted) return false;
  field = clip(GLM.Account.str());
  return true;
}

void FormatForm::LookupPayableAccount(klv::rt::Text<250>& field) {
  Update();
  (void)PickPayableAccount(GENERIC != 0 ? "Accounts Payable" : "All Payable Accounts", field);
  w_.display();
}

Level FormatForm::TakePayableAccount(const std::string& entry) {
  auto& field = entry == "?APL:AccountFrom" ? APL.LienCPFilename : APL.LienUPFilename;
  const std::string typed = clip(field.str());
  // A blank entry is accepted and leaves that end of the range open.
  if (!typed.empty()) {
    bool onFile = false;
    {
      // The check borrows the GLMASTER buffer, and the guard gives it back at the end of this
      // block, before a browse is opened.
      klv::abc::BufferGuard keep(GLM);
      GLMASTER.clear();
      GLM.Account = typed.substr(0, 12);
      onFile = GLMASTER.get(GLMASTER.KeyAccount) == 0;
    }
    const char* filter = accounts_->missing_filter ? accounts_->missing_filter
                         : GENERIC != 0            ? "Accounts Payable"
                                                   : "All Payable Accounts";
    // An unknown account opens the browse. If nothing is chosen there, the cursor goes back to the
    // entry, and Notify keeps the form from moving on.
    if (!onFile && !PickPayableAccount(filter, field)) {
      w_.select(entry);
      return Level::Notify;
    }
  }
  // Fills To only while it is blank, so an end already typed is kept. The vendor range differs:
  // there a new From replaces To each time.
  if (accounts_->from_fills_to && entry == "?APL:AccountFrom" && clip(APL.LienUPFilename.str()).empty())
    APL.LienUPFilename = field.str();
  w_.display();
  return Level::Benign;
}

Level FormatForm::TakeVendorRangeEntry(const std::string& entry) {
  auto& field = entry == "?APL:VendorFrom" ? APL.VendorFrom : APL.VendorTo;
  if (TakeVendor(entry, field) != Level::Benign) return Level::Notify;
  if (entry == "?APL:VendorFrom") {
    w_.display();
    // An accepted From replaces To even when it was filled: with 100 to 500, changing From to 120
    // gives 120 to 120, and To has to be entered again.
    APL.VendorTo = APL.VendorFrom;
    w_.display("?APL:VendorTo");
  }
  return Level::Benign;
}

// A blank or known value passes. An unknown one opens the browse, and if nothing is picked the
// cursor returns to the entry.
Level FormatForm::TakeTyped(const std::string& entry, const TypedLookup& lookup) {
  if (lookup.blank() || lookup.found()) return Level::Benign;
  if (lookup.pick()) {
    w_.display(entry);
    return Level::Benign;
  }
  w_.select(entry);
  return Level::Notify;
}

void FormatForm::LookupTyped(const TypedLookup& lookup) {
  Update();
  (void)lookup.pick();
  w_.display();
}

// Runs a browse in select mode and tells whether a record was chosen. The browse has to leave its
// answer in GLOBALRESPONSE, and the chosen record is then read from its file's buffer.
bool FormatForm::Choose(const std::function<void()>& browse) {
  GLOBALREQUEST = SelectRecord;
  browse();
  return GLOBALRESPONSE == RequestCompleted;
}

// Builds the three steps TakeTyped uses. The seek step puts the typed value into the key field,
// and take copies the chosen key back. File and key are held by reference, so they must outlive
// the lookup.
FormatForm::TypedLookup FormatForm::KeyLookup(std::function<bool()> blank, klv::db::File& file, klv::db::Key& key,
                                              std::function<void()> seek, std::function<void()> browse,
                                              std::function<void()> take) {
  return {std::move(blank),
          [&file, &key, seek] {
            seek();
            return file.get(key) == 0;
          },
          [seek, browse = std::move(browse), take = std::move(take)] {
            // Sought again because LookupTyped calls pick without a found before it; the browse
            // then starts from the value in the entry.
            seek();
            if (!Choose(browse)) return false;
            take();
            return true;
          }};
}

FormatForm::TypedLookup FormatForm::CostCodeLookup(klv::rt::Text<10>& field) {
  // The steps hold a pointer to the field, so the field must live as long as the lookup returned.
  auto* p = &field;
  return KeyLookup([p] { return clip(p->str()).empty(); }, JCCODE, JCCODE.KeyCostCode,
                   [p] {
                     JCCODE.clear();
                     JCD.CostCode = *p;
                   },
                   [] { klvjc::BROWSEJCCODE(); }, [p] { *p = JCD.CostCode; });
}

// Checks a typed vendor through TakeVendorEntry and hands it the browse to open, which reports
// true only when a vendor was selected.
Level FormatForm::TakeVendor(const std::string& entry, klv::rt::Long& field) {
  return TakeVendorEntry(w_, entry, field, [] {
    GLOBALREQUEST = SelectRecord;
    BrowseAPVendor();
    return GLOBALRESPONSE == RequestCompleted;
  });
}

void FormatForm::LookupVendor(const std::string&, klv::rt::Long& field) {
  Update();
  APVENDOR.clear();
  // The present vendor goes into the buffer before the browse opens. The field is written again
  // only when a vendor was selected, so a cancelled browse keeps the old number.
  APV.VendorID = static_cast<klv::rt::ULong>(field);
  GLOBALREQUEST = SelectRecord;
  BrowseAPVendor();
  if (GLOBALRESPONSE == RequestCompleted) field = static_cast<klv::rt::Long>(APV.VendorID);
  w_.display();
}

// The counterpart of LookupVendor for jobs: the present job goes into JCHEADER's buffer, and the
// field changes only on a completed selection.
void FormatForm::LookupJob(const std::string&, klv::rt::Text<10>& field) {
  Update();
  JCHEADER.clear();
  JCH.JobID = field;
  GLOBALREQUEST = SelectRecord;
  klvjc::BROWSEJCHEADER();
  if (GLOBALRESPONSE == RequestCompleted) field = JCH.JobID;
  w_.display();
}

Level FormatForm::TakeJob(const std::string& entry, klv::rt::Text<10>& field) {
  return TakeJobEntry(w_, entry, field, JobIdFill{}, [] {
    GLOBALREQUEST = SelectRecord;
    klvjc::BROWSEJCHEADER();
    return GLOBALRESPONSE == RequestCompleted;
  });
}

}  // namespace klvap::reports
