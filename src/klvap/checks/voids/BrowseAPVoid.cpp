// "Automatic Check Voiding": the browse of the recorded, unposted check voids, the right to
// void checks, and "Post Voided Checks" that hands them to the posting controller.
#include "klvap/checks/voids/BrowseAPVoid.hpp"

#include <string>

#include "klvap/checks/voids/CheckVoidModule.hpp"
#include "klvap/checks/voids/UpdateAPVoid.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/posting/PostingGuard.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// Lists the unposted check voids with the vendor's name from APVENDOR and, through the browse's
// update callback, hands each add, change or delete to the void form. Posting runs in a fixed
// order: the user's right to void, the batch question when a void of method 'B' waits, then the
// guarded period check and posting controller. Results pass between these steps in globals and in
// the void module's shared state, not in return values, so the order of the calls matters.
constexpr const char* kVoidActivity = "voiding A/P Checks";

struct VoidBrowse : BrowseWindow {
  klv::ui::Window win{"Automatic Check Voiding"};
  BrowseClass BRW1{*this, "?BROWSE:1", APVOID};
  klv::rt::Text<30> RecordCount{};
  int BrowseRequest = 0;

  Level Init() override {
    klv::abc::GlobalErrors().SetProcedureName("BrowseAPVoid");
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "BrowseAPVoid";
    win.help = "html/AP_Check_Voiding.htm";
    OpenRelated(APVOID);
    OpenFile(APVENDOR);
    OpenFile(USERFILE);
    Layout();

    BRW1.AddSortOrder(APVOID.KeyPosted);
    // Limits the list to rows with Posted 0, so a void leaves the browse at the next reset once it
    // is marked posted.
    BRW1.AddRange("APVD:Posted", klv::rt::Value(0));
    BRW1.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"APVD:VendorID"});
    BRW1.AddField("APVD:CheckNumber");
    BRW1.AddField("APVD:VendorID");
    BRW1.AddField("APV:VendorName");
    BRW1.AddField("APVD:NetAmount");
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.RecordCounts = GLO::RecordCounts != 0;
    BRW1.RecordCountDisplay = klv::rt::ref(RecordCount);
    BRW1.SendToControl = "?SendTo";
    BRW1.SendToProcedure = [this] { SendList(); };
    BRW1.CloseControl = "?Close";
    // In view mode the three edit controls are never given to the browse, and the automatic add at
    // the end of Init is skipped too.
    if (BrowseRequest != ViewRecord) {
      BRW1.InsertControl = "?INSERT";
      BRW1.ChangeControl = "?CHANGE";
      BRW1.DeleteControl = "?DELETE";
    }
    // Runs for each add, change or delete, so the queue also holds voids recorded since the window
    // opened. The request goes out in GLOBALREQUEST and the form's outcome comes back in
    // GLOBALRESPONSE, which has to be read right after the call, before other code sets it.
    BRW1.UpdateProcedure = [](int request) {
      // The checks already recorded stay out of the form's check list.
      checkvoids::BuildVoidingQueue();
      GLOBALREQUEST = request;
      UpdateAPVoid();
      return static_cast<int>(GLOBALRESPONSE);
    };
    AddBrowse(BRW1);
    Open();
    // Opened from the vendor form for one check: its void is added at once.
    if (GLOBALREPORTLIMIT != 0 && BrowseRequest != ViewRecord) win.post(Event::Accepted, "?INSERT");
    return Level::Benign;
  }

  void Layout() {
    win.add(ControlKind::String, "?RecordCount").bind(klv::rt::ref(RecordCount)).place(8, 4, 100, 10).hidden =
        GLO::RecordCounts == 0;
    auto& group = win.add(ControlKind::Group, "?VoidGroup", "Void Checks").place(4, 18, 292, 150);
    // The four column formats follow the order of the four AddField calls in Init: check number,
    // vendor id, name, net amount. Change both together.
    win.add(ControlKind::List, "?BROWSE:1", "", &group)
        .list_format("56L(2)|M*~Check #~@s15@36R(2)|M*~Vend ID~L(2)@n_8@114L(2)|M*~Name~@s50@56R(2)|M*~Net Amount~L(2)@n-15.2@")
        .tip_text("List of Void Checks")
        .place(10, 30, 280, 116);
    win.add(ControlKind::Button, "?SendTo", "Send List Contents To...", &group).place(10, 150, 96, 14);
    win.add(ControlKind::Button, "?PostVoids", "Post Voided Checks", &group).place(194, 150, 96, 14);
    win.add(ControlKind::Button, "?INSERT", "&Add").hot_key(Key::Insert).tip_text("Add a Void Check").place(4, 174, 45, 14);
    win.add(ControlKind::Button, "?CHANGE", "&Change").tip_text("Change a Highlighted Void Check").place(52, 174, 45, 14);
    win.add(ControlKind::Button, "?DELETE", "&Delete").tip_text("Delete a Highlighted Void Check").place(100, 174, 45, 14);
    auto& backup = win.add(ControlKind::Button, "?Backup", "").tip_text("Back Up Data Files").place(150, 174, 16, 14);
    backup.icon = "backup.ico";
    auto& training = win.add(ControlKind::Button, "?Training", "").tip_text("Play training video").place(170, 174, 16, 14);
    training.icon = "training.ico";
    win.add(ControlKind::Button, "?Close", "Close").hot_key(Key::F10).place(200, 174, 45, 14);
    win.add(ControlKind::Button, "?Help", "Help").place(250, 174, 45, 14);
    win.alias_key(Key::AltI, Key::Insert);
    win.place.width = 300;
    win.place.height = 194;
  }

  Level Kill() override {
    klv::abc::GlobalErrors().SetProcedureName("");
    return BrowseWindow::Kill();
  }

  void SendList() {
    if (BRW1.Records() == 0) return;
    klvdata_lib::SendToParameters p;
    p.List = &win.control("?BROWSE:1");
    // The rows are fetched through a callback that captures this window, so it may be used only
    // while the window exists; the call below is made from within it.
    p.Rows = [this] { return BRW1.ExportRows(true); };
    p.HeaderText = "Unposted AP Check Voids";
    p.Module = "KLVAP";
    p.SortOrder = BRW1.CurrentOrder();
    p.SettingsFolder = "\\Brintacor\\AP Check Void Batch";
    klvdata_lib::SENDTO_WINDOW(p);
  }

  // Whether the signed-in user wants the data backed up before a posting.
  static bool BackupWanted() {
    // The lookup overwrites the shared USR buffer, so the guard keeps its contents for the length
    // of the function. A user who is not on file gets false, the same as one without the setting.
    const klv::abc::BufferGuard keep(USR);
    USERFILE.clear();
    USR.UserID = USERID;
    return USERFILE.get(USERFILE.KeyUserID) == 0 && USR.BackupBeforePosting != 0;
  }

  // The signed-in user may void checks; told when not.
  static bool MayVoidChecks() {
    const klv::abc::BufferGuard keep(USR);
    USERFILE.clear();
    USR.UserID = USERID;
    // Both the record and its flag are needed: a user id missing from USERFILE is refused just
    // like a user whose flag is 0.
    if (USERFILE.get(USERFILE.KeyUserID) == 0 && USR.MayVoidChecks != 0) return true;
    if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
    klv::ui::message("This user is not allowed to void checks.", "Access Denied", MessageIcon::Exclamation);
    return false;
  }

  // An unposted void of method 'B' is waiting.
  static bool AnyToBatch() {
    // Blanks the key buffer, positions on Posted 0 and reads forward until Posted changes. The
    // first 'B' ends the search: with methods V, R, B in key order, three rows are read.
    const klv::abc::BufferGuard keep(APVD);
    APVOID.clear();
    APVD.Posted = 0;
    if (APVOID.set(APVOID.KeyPosted, APVOID.KeyPosted) != 0) return false;
    while (APVOID.next() == 0 && APVD.Posted == 0)
      if (APVD.VoidMethod.clipped() == "B") return true;
    return false;
  }

  // "Post Voided Checks".
  void PostVoidedChecks() {
    if (BRW1.Records() == 0) return;
    Update();
    if (!MayVoidChecks()) return;
    // Determined before the posting, because the search sees only rows with Posted 0; the same
    // answer is needed again afterwards to decide whether to open the batch browse.
    const bool to_batch = AnyToBatch();
    if (to_batch) {
      checkvoids::GetBatchNumber();
      // DECIMALVARIABLE carries the batch number into the posting. The dialog's response is not
      // tested here, so the posting goes on however the dialog was closed.
      DECIMALVARIABLE = checkvoids::VoidBatchNumber();
    } else {
      // The module keeps its batch number between postings. If batch 12 was used last time and no
      // 'B' void waits now, VoidBatchNumber() still holds 12, but 0 is what gets handed over.
      DECIMALVARIABLE = 0;
    }
    // The 10 is the posting type for check voids. The period check must come before
    // POSTINGCONTROL, since it returns nothing and leaves its result in BADTYPE; it does not
    // itself stop the controller from being called.
    const bool posted = PostingGuard(
        kVoidActivity, 10, BackupWanted(),
        [] {
          checkvoids::CheckVoidPeriodsOpen();
          klvmisc::POSTINGCONTROL();
        },
        [this] { BRW1.ResetFromFile(); });
    // Opens the invoice batches only after a completed posting that had a 'B' void, whose unposted
    // invoice copies went to a batch.
    if (posted && to_batch) BrowseAPBatch();
    // Reads the list again whatever the outcome, so it also shows the file's state when the guard
    // reports no posting.
    BRW1.ResetFromFile();
  }

  // Handles the window's own buttons and returns Notify for them. Add, Change, Delete and the send
  // button are not matched here and fall through to the base class; Init gave their control names
  // to BRW1.
  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?Help") {
      win.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?Close") {
      // The response is set before the close event is posted, so the window ends as completed.
      Response = RequestCompleted;
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    if (f == "?PostVoids") {
      PostVoidedChecks();
      return Level::Notify;
    }
    if (f == "?Backup") {
      Update();
      klvmisc::PREPOSTBACKUP();
      BRW1.ResetFromFile();
      return Level::Notify;
    }
    if (f == "?Training") {
      klvmisc::PLAYTRAINING("APCkVoid");
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

void BrowseAPVoid() { RunBrowse<VoidBrowse>(); }

}  // namespace klvap
