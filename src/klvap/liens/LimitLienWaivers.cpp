// "Print Lien Waiver Forms": the waiver list per tab with its tags, the tracking list
// coloured by status, the type boxes, the corrections of dates and amounts, and the
// printing of the tagged waivers in the chosen types.
#include "klvap/liens/LimitLienWaivers.hpp"

#include <string>
#include <tuple>

#include "klvap/liens/LienModule.hpp"
#include "klvap/liens/UpdateAPLien.hpp"
#include "klvap/liens/UpdateLienDateAmount.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/rt/expr.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
using klv::abc::BrowseRow;

// Packs a colour with red in the low byte, then green, then blue: rgb(0, 128, 0) gives 128 << 8 =
// 32768. Nothing is masked, so a part above 255 would spill into the next colour's bits.
constexpr klv::rt::Long rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The eight columns take their contents by position from the eight AddField calls on BRW1 in Init,
// starting with the narrow tag column. A column added, dropped or moved here needs the same change
// there, and in the column numbers given to SetColumnOrder and tested in TakeEvent.
constexpr const char* kWaiverFormat =
    "12L(2)|*J@s1@30R(2)|M*~Vendor ID~L(1)@n_6@96L(2)|M*~Name~L(1)@s50@110L(2)|M*~Job~L(1)@s40@"
    "50R(2)|M*~Amount~L(1)@n-15.2@40L(2)|M*~Cutoff Date~L(1)@d01b@40L(2)|M*~Paid Date~L(1)@d01b@"
    "50R(2)|M*~Disputed Amt.~L(1)@n-15.2b@";
// Eight columns again, matched by position with the AddField calls on BRW2; the bracketed pairs
// put id and name under a shared Vendor or Job heading.
constexpr const char* kTrackingFormat =
    "[26R(2)M*~ID~L(1)@n_6@90L(2)|M*~Name~L(1)@s50@](116)|~Vendor~L(1)"
    "[40L(2)M*~ID~L(1)@s10@80L(2)|M*~Description~L(1)@s50@](120)|~Job~L(1)"
    "76L(2)|M*~Lien Status~L(1)@s50@40L(2)|M*~Date Sent~L(1)@d01b@50R(2)|M*~Amount~L(1)@n-15.2b@"
    "200L(2)|M*~Comments~L(1)@s255@";

// The type boxes of the print group, with the type each chooses.
struct TypeBox {
  const char* equate;
  const char* caption;
  LienType type;
};
// The row number ties a box to its flag: Layout binds row i to Chosen[i], and Print reads
// Chosen[i] to look up the type in the same row. The loops there run to 4, as does the Chosen
// array, so a new type needs all of them changed together.
constexpr TypeBox kTypeBoxes[] = {{"?ConditionalProgress", "Conditional Progress", LienType::CP},
                                  {"?UnconditionalProgress", "Unconditional Progress", LienType::UP},
                                  {"?ConditionalFinal", "Conditional Final", LienType::CF},
                                  {"?UnconditionalFinal", "Unconditional Final", LienType::UF}};

// The job shown beside a waiver: its id and name, or the id and "  Job Not Found".
std::string WaiverJobText() {
  // The job id comes from the APLW buffer, so a waiver must be loaded before the call. The lookup
  // overwrites the JCHEADER buffer.
  const std::string job = APLW.JobID.clipped();
  JCHEADER.clear();
  JCH.JobID = job;
  // The cut to 40 characters matches LienBrowseJob and the job column: after a ten-character id
  // and two spaces, 28 characters of the name remain.
  if (JCHEADER.get(JCHEADER.KeyJobID) == 0) return (job + "  " + JCH.JobName.clipped()).substr(0, 40);
  return (job + "  Job Not Found").substr(0, 40);
}

// Declared ahead because the window holds both lists by value while their constructors take the
// window. Those constructors are defined below LienWindow, where the compiler knows that it is a
// BrowseWindow.
struct LienWindow;

// The waiver list: one order per tab (the latest run first), tags in TAGQUE.
struct WaiverList : BrowseClass {
  WaiverList(LienWindow& w);
};

// The tracking list: colours by the waiver's status.
struct TrackingList : BrowseClass {
  TrackingList(LienWindow& w);
  void SetQueueRecord(BrowseRow& row) override {
    // The base class fills the row first, so that the colours set below are laid over its result
    // and not overwritten by it.
    BrowseClass::SetQueueRecord(row);
    const LienStatus s = StatusOf(APLW.DateSent, APLW.DateSigned);
    // A waiver not yet sent keeps the colours the base class left, the green bar included where it
    // applies.
    if (s == LienStatus::NotSent) return;
    const bool sent = s == LienStatus::Sent;
    // Colours are set on each column so the whole row reads as one status: reds for sent, greens
    // for what remains, the signed waivers. Entries 1 and 3 of each set are left alone.
    for (auto& c : row.colours) {
      c[0] = sent ? rgb(255, 0, 0) : rgb(0, 128, 0);
      c[2] = sent ? rgb(255, 228, 225) : rgb(0, 255, 0);
    }
  }
};

// The window behind both lists. Init builds the controls, describes the two browses over APLIEN
// and opens the window; TakeEvent handles mouse, keys and view boxes before or after the base
// class, and TakeAccepted handles the buttons. The tags in the global TAGQUE connect the waiver
// list with printing and with the deletion window.
struct LienWindow : BrowseWindow {
  klv::ui::Window win{"Print Lien Waiver Forms"};
  // The lists are constructed before the fields declared below them, so their constructors must
  // not touch those fields; the links to record counts and locator are made in Init.
  WaiverList BRW1{*this};
  TrackingList BRW2{*this};
  klv::rt::Long VendorLocator = 0;
  klv::rt::Text<30> RecordCount1{}, RecordCount2{};
  // One flag per row of kTypeBoxes. All start at 0, so Print refuses until the person has checked
  // a type.
  klv::rt::Byte Chosen[4] = {0, 0, 0, 0};
  // These starting values give 4 + 2 + 0 + 1 = 7 in TrackingView: the unsigned waivers, in vendor
  // order.
  klv::rt::Byte ShowNotSent = 1, ShowSent = 1, ShowReceived = 0;
  klv::rt::Text<1> TagStr{};
  klv::rt::Text<40> LienBrowseJob{};
  klv::rt::Text<50> LienStatusText{};

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "LimitLienWaivers";
    win.help = "html/AP_Print_Lien_Waivers.htm";
    OpenRelated(APLIEN);
    OpenFile(APLIENP);
    OpenFile(APLIMITS);
    OpenFile(SYSTEMS);
    OpenFile(USERFILE);
    // Filters and fields are given as text and find variables by these names. The waiver filter
    // below uses GlobalReportLimit, so the name must be bound before the lists are read.
    auto& names = klv::rt::Bindings::current();
    names.bind("GlobalReportLimit", klv::rt::ref(GLOBALREPORTLIMIT));
    names.bind("TagStr", klv::rt::ref(TagStr));
    names.bind("LienBrowseJob", klv::rt::ref(LienBrowseJob));
    names.bind("LienStatus", klv::rt::ref(LienStatusText));
    Layout();
    ReadLienSettings(true);
    // What a designed form's sample whose program ended left goes before the lists show it
    // (each write on its own: the window's opening waits for no other station's write).
    SettleEndedLienSamples();

    // The waivers: tab 1 the latest run's, tab 2 earlier runs'.
    const char* only = "(~GlobalReportLimit OR APLW:RecordID=GlobalReportLimit )";
    // The order of the runs matters: run 1 becomes sort order 1 and run 0 sort order 2, the same
    // numbers as the tabs of ?RunSheet. The filter lets everything through while GLOBALREPORTLIMIT
    // is 0; at 57 it would leave only the waiver with RecordID 57.
    for (const int run : {1, 0}) {
      BRW1.AddSortOrder(APLIEN.KeyCurrentRun);
      BRW1.AddRange("APLW:CurrentRun", klv::rt::Value(run));
      BRW1.SetFilter(only);
      BRW1.AddLocator(LocatorKind::Incremental, "APLW:VendorID", "?VendorLocator", klv::rt::ref(VendorLocator));
    }
    BRW1.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"APLW:VendorID"});
    // The tag column shows an icon and no text, but it still needs a field, or the fields after it
    // would shift one column to the left.
    BRW1.AddField([] { return klv::rt::Value(""); });
    BRW1.AddField("APLW:VendorID");
    BRW1.AddField("APV:VendorName");
    BRW1.AddField([this] {
      LienBrowseJob = WaiverJobText();
      return klv::rt::Value(LienBrowseJob.clipped());
    });
    BRW1.AddField("APLW:Amount");
    BRW1.AddField("APLW:CutoffDate");
    BRW1.AddField("APLW:CheckDate");
    BRW1.AddField("APLW:Disputed");
    // Column 4 sorts on the job id itself, since the text shown is put together per row and is not
    // a field of the file.
    BRW1.SetColumnOrder(4, "UPPER(APLW:JobID)");
    BRW1.SetTagging("APLW:RecordID", APLIEN.KeyRecordID, 1, 2, 1);
    // Tags are kept as record ids in the global queue, not in the list's rows, so they can be read
    // by LimitLienDelete and survive a refill of the list.
    BRW1.SetTagQueue(TAGQUE, &TagRow::TAGID);
    BRW1.SortSheet = "?RunSheet";
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.RecordCounts = GLO::RecordCounts != 0;
    BRW1.RecordCountDisplay = klv::rt::ref(RecordCount1);
    BRW1.ChangeControl = "?ChangeDates";
    BRW1.CloseControl = "?Close";
    BRW1.UpdateProcedure = [this](int request) {
      // A window opened for viewing answers as if the change had been cancelled, so the correction
      // form does not open. Otherwise the request goes in through GLOBALREQUEST and the answer
      // comes back in GLOBALRESPONSE.
      if (Request == ViewRecord) return static_cast<int>(RequestCancelled);
      GLOBALREQUEST = request;
      UpdateLienDateAmount();
      return static_cast<int>(GLOBALRESPONSE);
    };
    AddBrowse(BRW1);

    // Tracking: one view per setting of the three boxes (not sent, sent, received).
    static constexpr const char* kViews[8] = {
        "(0=1)",
        "(APLW:DateSigned>0)",
        "(APLW:DateSent>0 and APLW:DateSigned=0)",
        "(APLW:DateSent>0 OR APLW:DateSigned>0)",
        "(APLW:DateSent=0 and APLW:DateSigned=0)",
        "((APLW:DateSent=0 and APLW:DateSigned=0) OR APLW:DateSigned>0)",
        "(APLW:DateSigned=0)",
        "",
    };
    // The index adds 4 for not sent, 2 for sent and 1 for received, and order v + 1 is what
    // TrackingView returns. Not sent with received is 4 + 1 = 5, which takes the sixth text. Each
    // pass must add exactly one order, even for view 0, whose filter matches nothing, or the later
    // numbers would slip.
    for (int v = 0; v < 8; ++v) {
      if (v == 0) {
        BRW2.AddSortOrder();
      } else if (v == 6) {
        BRW2.AddSortOrder(APLIEN.KeyVendorID);
        BRW2.AddLocator(LocatorKind::Step, "APLW:VendorID");
      } else {
        BRW2.AddSortOrder(APLIEN.KeyStatus);
        BRW2.AddLocator(LocatorKind::Step, "APLW:DateSigned");
      }
      // View 7, with all three boxes checked, has an empty text and gets no filter, so it lists
      // every waiver.
      if (*kViews[v]) BRW2.SetFilter(kViews[v]);
    }
    BRW2.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"APLW:VendorID"});
    BRW2.AddJoin(JCHEADER, JCHEADER.KeyJobID, {"APLW:JobID"});
    BRW2.AddField("APLW:VendorID");
    BRW2.AddField("APV:VendorName");
    BRW2.AddField("APLW:JobID");
    BRW2.AddField("JCH:JobName");
    BRW2.AddField([this] {
      LienStatusText = StatusText(StatusOf(APLW.DateSent, APLW.DateSigned));
      return klv::rt::Value(LienStatusText.clipped());
    });
    BRW2.AddField("APLW:DateSent");
    BRW2.AddField("APLW:Amount");
    // Cut to the 255 characters that the column's @s255@ picture shows.
    BRW2.AddField([] { return klv::rt::Value(APLW.Comments.clipped().substr(0, 255)); });
    BRW2.SetColumnOrder(5, "-UPPER(APLW:DateSent)");
    BRW2.GreenBarColour = GLO::ListBoxGreenBar;
    BRW2.RecordCounts = GLO::RecordCounts != 0;
    BRW2.RecordCountDisplay = klv::rt::ref(RecordCount2);
    BRW2.ChangeControl = "?Change";
    BRW2.SendToControl = "?SendTo";
    BRW2.SendToProcedure = [this] { SendList(); };
    BRW2.UpdateProcedure = [this](int request) {
      if (Request == ViewRecord) return static_cast<int>(RequestCancelled);
      GLOBALREQUEST = request;
      UpdateAPLien();
      return static_cast<int>(GLOBALRESPONSE);
    };
    AddBrowse(BRW2);
    BRW2.SetSort(TrackingView(), false);

    // Stays at 1 while the window is in use; TakeEvent puts it back to 0 on CloseDown.
    DECIMALVARIABLE = 1;
    USERFILE.clear();
    USR.UserID = USERID.clipped();
    (void)USERFILE.get(USERFILE.KeyUserID);
    TAGQUE.free();  // tags of an earlier use of the window do not survive
    Open();
    win.select("?BROWSE:1");  // the person starts in the waiver list, not on the tabs
    // Opened on one waiver: its run's tab, the waiver tagged once the window is open.
    if (GLOBALREPORTLIMIT != 0) {
      APLIEN.clear();
      APLW.RecordID = static_cast<klv::rt::ULong>(GLOBALREPORTLIMIT);
      // Only a waiver found with CurrentRun 0 needs the second tab. Sheet and sort order are both
      // set, because the list must show the run that the selected tab names.
      if (APLIEN.get(APLIEN.KeyRecordID) == 0 && APLW.CurrentRun == 0) {
        win.control("?RunSheet").selected = 2;
        BRW1.SetSort(2, true);
      }
      win.select("?BROWSE:1");
      // The posted event reaches TakeAccepted later and toggles the highlighted row. The filter
      // leaves just the one waiver in the list, and TAGQUE was emptied above, so the toggle sets
      // the tag and does not remove it.
      win.post(Event::Accepted, "?Tag");
    }
    return Level::Benign;
  }

  // Runs before the browses are set up, since they refer to these controls by name.
  void Layout() {
    auto& outer = win.add(ControlKind::Sheet, "?OuterSheet").place(4, 4, 492, 276);
    auto& create = win.add(ControlKind::Tab, "?TabCreate", "Create / Print Lien Waivers", &outer);
    auto& runs = win.add(ControlKind::Sheet, "?RunSheet", "", &create).place(10, 20, 480, 170);
    // The position of the two tabs is relied on elsewhere: Init and Print take tab 2 to mean the
    // earlier runs.
    win.add(ControlKind::Tab, "?TabLatest", "Lien Waivers from Most Recent Check Run", &runs);
    win.add(ControlKind::Tab, "?TabEarlier", "Lien Waivers from Previous Check Runs", &runs);
    win.add(ControlKind::List, "?BROWSE:1", "", &create)
        .list_format(kWaiverFormat)
        .alert(Key::MouseLeft)
        .place(16, 38, 468, 116)
        .icons = {"~Checkoff.ico", "~Checkon.ico", "~checkoff.ico"};
    win.add(ControlKind::Prompt, "?VendorLocator:Prompt", "Locate Vendor ID:", &create).place(16, 160, 60, 10);
    win.add(ControlKind::Entry, "?VendorLocator", "", &create)
        .bind(klv::rt::ref(VendorLocator))
        .pict("@n_6b")
        .place(78, 158, 40, 12);
    win.add(ControlKind::String, "?RecordCount1", "", &create).bind(klv::rt::ref(RecordCount1)).place(124, 160, 80, 10);
    win.control("?RecordCount1").hidden = GLO::RecordCounts == 0;
    // Each button starts 4 units after the one before: 16, 82, 160, 252, 296 and 340.
    int x = 16;
    for (const auto& [equate, caption, width] :
         {std::tuple{"?DeleteRecords", "&Delete Records", 62}, std::tuple{"?CreateLiens", "Create Lien Waivers", 74},
          std::tuple{"?ChangeDates", "&Change Date / Amounts", 88}, std::tuple{"?Tag", "&Tag", 40},
          std::tuple{"?TagAll", "Tag &All", 40}, std::tuple{"?UntagAll", "&Untag All", 44}}) {
      win.add(ControlKind::Button, equate, caption, &create).place(x, 174, width, 14);
      x += width + 4;
    }
    auto& print = win.add(ControlKind::Group, "?PrintGroup", "Select Lien Waiver Type(s) and Print", &create)
                      .place(10, 196, 480, 78);
    for (int i = 0; i < 4; ++i) {
      const TypeBox& b = kTypeBoxes[i];
      // Fills two columns and two rows, left to right: box 3 lands at x = 18 + 110 = 128 and y =
      // 210 + 14 = 224.
      win.add(ControlKind::Check, b.equate, b.caption, &print)
          .bind(klv::rt::ref(Chosen[i]))
          .place(18 + (i % 2) * 110, 210 + (i / 2) * 14, 104, 12);
    }
    win.add(ControlKind::Button, "?PrintLiens", "Print Lien Waivers", &print).alert(Key::MouseRight).place(246, 212, 80, 16);
    // This box and the notary box write straight into the settings held by LienModule, not into
    // fields of this window.
    win.add(ControlKind::Check, "?ReplaceDate", "Replace Today's Date with Cutoff Date", &print)
        .bind(klv::rt::ref(LienModule().ReplaceAPLienDate))
        .place(18, 242, 150, 12);
    win.add(ControlKind::Check, "?Notary", "Include Notary", &print)
        .bind(klv::rt::ref(LienModule().Notary))
        .place(18, 256, 104, 12);

    auto& track = win.add(ControlKind::Tab, "?TabTrack", "Track Lien Waivers", &outer);
    win.add(ControlKind::List, "?BROWSE:2", "", &track).list_format(kTrackingFormat).alert(Key::MouseRight).place(10, 22, 480, 190);
    win.add(ControlKind::String, "?RecordCount2", "", &track).bind(klv::rt::ref(RecordCount2)).place(10, 216, 80, 10);
    win.control("?RecordCount2").hidden = GLO::RecordCounts == 0;
    win.add(ControlKind::Button, "?Change", "&Change", &track).place(10, 232, 46, 14);
    win.add(ControlKind::Check, "?ShowNotSent", "Show Not Yet Sent", &track).bind(klv::rt::ref(ShowNotSent)).place(70, 230, 96, 12);
    win.add(ControlKind::Check, "?ShowSent", "Show Sent Not Received", &track).bind(klv::rt::ref(ShowSent)).place(70, 244, 110, 12);
    win.add(ControlKind::Check, "?ShowReceived", "Show Received", &track).bind(klv::rt::ref(ShowReceived)).place(70, 258, 96, 12);
    win.add(ControlKind::Button, "?SendTo", "Send List Contents To...", &track).place(390, 232, 100, 14);

    win.add(ControlKind::Button, "?Help", "Help").place(396, 286, 46, 14);
    win.add(ControlKind::Button, "?Close", "Close").place(450, 286, 46, 14);
    win.alert(Key::F10);
    win.place.width = 500;
    win.place.height = 306;
  }

  // The tracking view of the three boxes (orders 1 to 8).
  int TrackingView() const { return (ShowNotSent ? 4 : 0) + (ShowSent ? 2 : 0) + (ShowReceived ? 1 : 0) + 1; }

  void SendList() {
    // With no rows listed there is nothing to send, so the dialog does not open.
    if (BRW2.Records() == 0) return;
    klvdata_lib::SendToParameters p;
    p.List = &win.control("?BROWSE:2");
    p.Rows = [this] { return BRW2.ExportRows(true); };
    p.HeaderText = "AP Lien Waiver Tracking";
    p.Module = "KLVAP";
    p.SortOrder = BRW2.CurrentOrder();
    p.SettingsFolder = "\\Brintacor\\AP Lien Waiver Tracking";
    klvdata_lib::SENDTO_WINDOW(p);
  }

  void Print() {
    // Brings the type boxes on screen into Chosen before they are read below.
    win.update();
    if (TAGQUE.records() == 0) {
      // Without tags, the highlighted waiver is tagged and printed. The tag is set before the
      // types are checked, so it stays even when the person is then told to choose a type.
      if (BRW1.Selected() == 0 || !BRW1.TakeNewSelection()) {
        klv::ui::message("Please tag at least one payment for Lien Waiver printing.", "No Payments Tagged");
        return;
      }
      BRW1.ToggleTag();
      BRW1.ResetQueue(true);
    }
    // Each chosen type sets the bit numbered by its LienType value, not by its box: a type with
    // value 2 adds 4. Several types can therefore go out in one call.
    unsigned types = 0;
    for (int i = 0; i < 4; ++i)
      if (Chosen[i]) types |= 1u << static_cast<int>(kTypeBoxes[i].type);
    if (types == 0) {
      klv::ui::message("Please select which Lien Waiver type(s) to print.", "No Selection Made");
      return;
    }
    ReadLienSettings(true);
    // Turns the tab into the CurrentRun value its list is limited to: 0 for earlier runs, 1 for
    // the latest.
    const int run = win.control("?RunSheet").selected == 2 ? 0 : 1;
    PrintLienTypes(types, run, kLienTypes);
    BRW1.ResetQueue(true);
    win.display();
  }

  Level TakeEvent() override {
    // Event and field are noted before the base class runs, because both are tested again after
    // it.
    const Event e = win.event();
    const std::string f(win.field());
    if (e == Event::AlertKey || e == Event::PreAlertKey) {
      const int key = win.keycode();
      if (key == Key::F10) {
        // The key arrives as two events and both are swallowed, but only the second posts the
        // close, so it is posted once.
        if (e == Event::AlertKey) win.post(Event::CloseWindow);
        return Level::Notify;
      }
      if (key == Key::MouseLeft && f == "?BROWSE:1") {
        if (e == Event::AlertKey) {
          // Row 0 is the heading, where a press goes to the list's own header handling; column 1
          // of any other row is the tag box.
          if (win.mouse_row() == 0) {
            BRW1.TakeHeaderPress(win.mouse_column());
          } else if (win.mouse_column() == 1) {
            // The highlight must move to the clicked row first, since TagHighlighted toggles
            // whichever row is highlighted.
            BRW1.SelectRow(win.mouse_row());
            TagHighlighted();
            win.cycle();
            return Level::Notify;
          }
        }
        // Catches the earlier PreAlertKey event on a tag box; the AlertKey case has already
        // returned above.
        if (win.mouse_row() != 0 && win.mouse_column() == 1) {
          win.cycle();
          return Level::Notify;
        }
      }
      if (key == Key::MouseRight && f == "?PrintLiens" && e == Event::AlertKey) {
        const int choice = klv::ui::popup(
            "&Preview the Report to Screen|Print Report Directly to Default Printer|Cancel");
        if (choice == 2) GLO::PrintPreview = 0;
        if (choice == 1 || choice == 2) Print();
        return Level::Notify;
      }
      if (key == Key::MouseRight && f == "?BROWSE:2" && e == Event::AlertKey) {
        // The leading tilde shows the menu item disabled when the list is empty.
        const std::string item = BRW2.Records() == 0 ? "~Send List Contents To..." : "Send List Contents To...";
        if (klv::ui::popup(item) == 1) SendList();
        return Level::Notify;
      }
    }
    if (e == Event::CloseDown) DECIMALVARIABLE = 0;
    const Level l = BrowseWindow::TakeEvent();
    if ((e == Event::Accepted || e == Event::NewSelection) &&
        (f == "?ShowNotSent" || f == "?ShowSent" || f == "?ShowReceived")) {
      // The box's new value must be in its field before TrackingView adds up the three. Unchecking
      // Show Sent from the starting state moves the list from order 7 to order 5.
      win.update(f);
      BRW2.SetSort(TrackingView(), true);
      win.display();
    }
    return l;
  }

  void TagHighlighted() {
    // False means no row could be taken, as in an empty list, and nothing is toggled.
    if (!BRW1.TakeNewSelection()) return;
    BRW1.ToggleTag();
    // The list is refilled so that the row's icon shows the new tag state.
    BRW1.ResetQueue(true);
    win.display();
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?Tag") {
      TagHighlighted();
      return Level::Notify;
    }
    if (f == "?TagAll") {
      klv::ui::set_cursor(klv::ui::Cursor::Wait);
      // Earlier tags are cleared first, so tagging everything does not build on what was tagged
      // before.
      BRW1.UntagAll();
      BRW1.TagAll();
      klv::ui::set_cursor(klv::ui::Cursor::Normal);
      BRW1.ResetQueue(true);
      win.display();
      return Level::Notify;
    }
    if (f == "?UntagAll") {
      BRW1.UntagAll();
      BRW1.ResetQueue(true);
      win.display();
      return Level::Notify;
    }
    if (f == "?PrintLiens") {
      Print();
      return Level::Notify;
    }
    if (f == "?DeleteRecords") {
      win.update();
      // The deletion window works on the same TAGQUE: it can delete the waivers tagged here and
      // empties the queue once that is committed. Both lists read APLIEN, so both are refilled
      // afterwards.
      OpenLinked("LimitLienDelete", "The deletion of lien waivers");
      BRW1.ResetQueue(true);
      BRW2.ResetQueue(true);
      win.display();
      return Level::Notify;
    }
    if (f == "?CreateLiens") {
      OpenLinked("LookupAPLien", "The creation of lien waivers from earlier payments");
      BRW1.ResetFromFile();
      BRW2.ResetQueue(true);
      win.display();
      return Level::Notify;
    }
    if (f == "?Help") {
      win.press_key(Key::F1);
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }

  Level Kill() override {
    // TAGQUE is global and outlives the window, so its tags are dropped here rather than left for
    // whatever uses the queue next.
    TAGQUE.free();
    return BrowseWindow::Kill();
  }
};

WaiverList::WaiverList(LienWindow& w) : BrowseClass(w, "?BROWSE:1", APLIEN) {}
TrackingList::TrackingList(LienWindow& w) : BrowseClass(w, "?BROWSE:2", APLIEN) {}

}  // namespace

void LimitLienWaivers() { RunWindow<LienWindow>(); }

}  // namespace klvap
