// "Accounts Payable Check Register Listing": the saved check-register formats of every
// user, added, changed, deleted, duplicated with their lists, marked favourite and printed
// (a format without its id taking one first).
#include "klvap/reports/BrowseAPCheckRegisterLimits.hpp"

#include <string>
#include <vector>

#include "klvap/reports/CheckRegister.hpp"
#include "klvap/reports/PrintAPCkRegister.hpp"
#include "klvap/reports/SavedFormats.hpp"
#include "klvap/reports/UpdateAPCheckRegisterLimits.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

struct FormatsBrowse : BrowseWindow {
  klv::ui::Window win{"Accounts Payable Check Register Listing"};
  BrowseClass BRW1{*this, "?BROWSE:1", GLLIMITS};
  klv::rt::Bindings::Scope scope;
  klv::rt::Text<30> ReportName{};
  klv::rt::Text<20> LOC_Locator{};
  klv::rt::Long LOC_MemLimit = 0;
  int BrowseRequest = 0;

  Level Init() override {
    klv::abc::GlobalErrors().SetProcedureName("BrowseAPCheckRegisterLimits");
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    win.help = "html/AP_Check_Register_Listing.htm";
    ReportName = CheckRegisterReport;
    klv::rt::Bindings::current().bind("LOC:MemLimit", LOC_MemLimit);
    OpenRelated(GLLIMITS);
    OpenFile(LIMLIST);
    OpenFile(MEMLIMIT);

    win.add(ControlKind::Entry, "?LOC:Locator").bind(klv::rt::ref(LOC_Locator)).pict("@s20");
    win.add(ControlKind::List, "?BROWSE:1")
        .list_format("126L(2)|M*~Report Title~@s40@44L(2)|M*~User ID~@s10@57R(2)|M*~Modify Date~C(0)@d01b@")
        .tip = "Check Register Listings";
    win.add(ControlKind::Button, "?INSERT", "&Add").hot_key(Key::Insert).tip = "Add a Check Register";
    win.add(ControlKind::Button, "?CHANGE", "&Change").tip = "Change Highlighted Check Register";
    win.add(ControlKind::Button, "?DELETE", "&Delete").tip = "Delete Highlighted Check Register";
    reports::AddIconButton(win, "?Favorite", "Fave.ico", "Add to Favorite Reports");
    reports::AddIconButton(win, "?Duplicate", "copy.ico", "Duplicate Highlighted Check Register");
    win.add(ControlKind::Button, "?Print", "&Print").alert(Key::MouseRight);
    win.add(ControlKind::Button, "?Close", "Close").hot_key(Key::F10);
    win.add(ControlKind::Button, "?Help", "Help");
    win.alias_key(Key::CtrlI, Key::Insert);
    place();

    BRW1.AddSortOrder(GLLIMITS.KeyReport);
    BRW1.AddRange("GLL:Report", klv::rt::ref(ReportName));
    BRW1.AddLocator(LocatorKind::Incremental, "GLL:ReportTitle", "?LOC:Locator", klv::rt::ref(LOC_Locator));
    BRW1.AddField("GLL:ReportTitle");
    BRW1.AddField("GLL:UserID");
    BRW1.AddField("GLL:ModifyDate");
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.InsertControl = "?INSERT";
    BRW1.ChangeControl = "?CHANGE";
    BRW1.DeleteControl = "?DELETE";
    BRW1.Request = BrowseRequest;
    BRW1.UpdateProcedure = [this](int request) {
      if (BrowseRequest == ViewRecord) return static_cast<int>(RequestCancelled);
      if (request == DeleteRecord && CheckRegisterLockedByAnother()) {
        klv::ui::message("This report is locked and can only be modified or deleted by user " + clip(GLL.UserID) + ".",
                         "Report Cannot Be Deleted", MessageIcon::Exclamation);
        return static_cast<int>(RequestCancelled);
      }
      // Another user's locked format opens to be looked at.
      GLOBALREQUEST = request == ChangeRecord && CheckRegisterLockedByAnother() ? ViewRecord : request;
      UpdateAPCheckRegisterLimits();
      return static_cast<int>(GLOBALRESPONSE);
    };
    if (GLOBALREPORTLIMIT != 0) {
      // Opened from a favourite: that one format.
      for (const char* c : {"?INSERT", "?DELETE", "?Favorite"}) win.control(c).hidden = true;
      LOC_MemLimit = GLOBALREPORTLIMIT;
      GLOBALREPORTLIMIT = 0;
      BRW1.SetFilter("(GLL:LimitID=LOC:MemLimit)");
    }
    AddBrowse(BRW1);
    ProcedureName = "BrowseAPCheckRegisterLimits";
    Open();
    return Level::Benign;
  }

  void place() {
    struct At {
      const char* equate;
      int x, y, width, height;
    };
    const At at[] = {
        {"?LOC:Locator", 8, 6, 120, 11},  {"?BROWSE:1", 8, 22, 236, 130}, {"?INSERT", 8, 158, 45, 14},
        {"?CHANGE", 56, 158, 45, 14},     {"?DELETE", 104, 158, 45, 14},  {"?Favorite", 154, 158, 16, 14},
        {"?Duplicate", 174, 158, 16, 14}, {"?Print", 196, 158, 48, 14},   {"?Close", 148, 178, 46, 14},
        {"?Help", 198, 178, 46, 14},
    };
    for (const auto& a : at) win.control(a.equate).place(a.x, a.y, a.width, a.height);
  }

  Level Kill() override {
    klv::abc::GlobalErrors().SetProcedureName("");
    return BrowseWindow::Kill();
  }

  // The highlighted format in the buffer; false with an empty list.
  bool highlighted() {
    if (BRW1.Records() == 0) return false;
    BRW1.ResetFromBuffer();
    return true;
  }

  void print() {
    if (BRW1.Records() == 0) {
      klv::ui::message("This report cannot be printed without first creating |a 'Report Format' with the desired "
                       "report limits.|Press the Insert button to create a report format.",
                       "No Report Format Selected", MessageIcon::Exclamation);
      return;
    }
    if (GLL.LimitID == 0) {
      // A format without its id takes the next one and keeps it.
      bool primed = false;
      klv::rt::ULong id = 0;
      {
        const klv::abc::BufferGuard keep(GLL);
        GLLIMITS.clear();
        primed = GLLIMITS.prime_number(GLLIMITS.KeyLimitID) == 0;
        id = GLL.LimitID;
      }
      if (primed && GLLIMITS.get(GLLIMITS.KeyReport) == 0) {
        GLL.LimitID = id;
        (void)GLLIMITS.put();
      }
    }
    if (PrintRegisterFormat()) BRW1.ResetFromFile();
  }

  void duplicate() {
    if (!highlighted()) return;
    const GLLIMITS_Record source = GLL;
    GLLIMITS.clear();
    if (GLLIMITS.prime_number(GLLIMITS.KeyLimitID) != 0) {
      klv::ui::message(GLLIMITS.error() + " Inserting GLLimits", "", MessageIcon::None);
      return;
    }
    const klv::rt::ULong id = GLL.LimitID;
    GLL = source;
    GLL.LimitID = id;
    GLL.ReportTitle = "Copy of " + clip(source.ReportTitle);  // cut to the title's 40
    GLL.UserID = USERID.str();
    GLL.ModifyDate = klv::rt::today();
    GLL.Locked = 0;
    if (GLLIMITS.add() != 0) klv::ui::message(GLLIMITS.error() + " Inserting GLLimits", "", MessageIcon::None);
    const GLLIMITS_Record copy = GLL;
    // The source's vendor list and user-defined tests go with the copy.
    std::vector<klv::rt::Long> rows;
    {
      const klv::abc::BufferGuard keep(LL);
      for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "GLLimits", static_cast<klv::rt::Long>(source.LimitID)))
        rows.push_back(l.RecordID);
      for (const klv::rt::Long r : rows) {
        LIMLIST.clear();
        LL.RecordID = r;
        if (LIMLIST.get(LIMLIST.KeyRecordID) != 0) continue;
        LL.RecordID = 0;  // a new row id
        LL.LimitID = static_cast<klv::rt::Long>(copy.LimitID);
        (void)LIMLIST.add();
      }
    }
    GLL = copy;
    BRW1.ResetFromBuffer();
  }

  void favourite() {
    if (!highlighted()) return;
    Update();
    const GLLIMITS_Record format = GLL;
    const klv::abc::BufferGuard keep(ML);
    MEMLIMIT.clear();
    if (MEMLIMIT.set() == 0)
      while (MEMLIMIT.next() == 0)
        if (ML.LimitID == format.LimitID && clip(ML.LimitFile) == "GLLimits" && clip(ML.UserID) == clip(USERID.str())) {
          if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
          klv::ui::message("This report has already been added to your Favorite Report list.", "Report Already Added",
                           MessageIcon::Exclamation);
          return;
        }
    MEMLIMIT.clear();
    if (MEMLIMIT.prime_number(MEMLIMIT.KeyRecordID) != 0)
      klv::ui::message(MEMLIMIT.error() + " Autoincrementing MemLimit", "", MessageIcon::None);
    ML.LimitID = format.LimitID;
    ML.UserID = USERID.str();
    ML.LimitFile = "GLLimits";
    ML.ReportName = "A/P Check Register";
    ML.ReportTitle = format.ReportTitle.str();
    if (MEMLIMIT.add() != 0) {
      klv::ui::message(MEMLIMIT.error() + " Inserting MemLimit", "", MessageIcon::None);
      return;
    }
    klv::ui::message("This report has now been added to your Favorite Report list", "Report Added",
                     MessageIcon::Information);
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?Help") {
      win.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?Close") {
      Response = BrowseRequest == SelectRecord ? RequestCancelled : RequestCompleted;
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    if (f == "?Print") {
      if (BRW1.Records() != 0) BRW1.ResetFromBuffer();
      print();
      return Level::Notify;
    }
    if (f == "?Duplicate") {
      duplicate();
      return Level::Notify;
    }
    if (f == "?Favorite") {
      favourite();
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }

  Level TakeEvent() override {
    if (win.event() == Event::AlertKey && win.field() == "?Print" && win.keycode() == Key::MouseRight) {
      switch (klv::ui::popup("&Preview the Report to Screen|Print Report Directly to Default Printer|Cancel")) {
        case 1:
          win.post(Event::Accepted, "?Print");
          break;
        case 2:
          GLO::PrintPreview = 0;  // this one print; the print sets it back
          win.post(Event::Accepted, "?Print");
          break;
        default:
          break;
      }
      return Level::Notify;
    }
    return BrowseWindow::TakeEvent();
  }
};

}  // namespace

void BrowseAPCheckRegisterLimits() { RunBrowse<FormatsBrowse>(); }

}  // namespace klvap
