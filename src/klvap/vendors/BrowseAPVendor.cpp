// The vendor list and picker: the user's rights read before a change, the list's rows,
// deletes that take the vendor's attachments and log line with them, deactivation, the
// payment history recalculation and the list export.
#include "klvap/vendors/BrowseAPVendor.hpp"

#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/CalcAPValues.hpp"
#include "klvap/vendors/DeactivateVendors.hpp"
#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvap/vendors/SearchAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/expr.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"
#include "siblings/klvmisc/SENDEMAILMESSAGE.hpp"
#include "siblings/klvmisc/SENDVIAEMAILCLIENT.hpp"

namespace klvap {

std::function<void()> BrowseAPVendorUpdateProcedure = [] { UpdateAPVendor(); };

namespace {

using namespace klvap::window_names;
using klv::abc::BrowseRow;
using klv::rt::Byte;
using klv::rt::Long;
using klv::rt::Text;
using klv::rt::ULong;

constexpr const char* kVendorListFormat =
    "10L(2)|*J@n3b@"
    "31R(2)|M*~ID~C(0)@N_6@"
    "128L(2)|M*~Vendor Name~@s50@"
    "10L(2)|M*@s1@"
    "92L(2)|M*~Address~@s50@"
    "38L(2)|M*~External ID~@s20@"
    "48R(2)|M*~Balance~C(0)@n-21.2b@"
    "48R(2)|M*~Paid YTD~C(0)@n-21.2b@"
    "55L(2)|M*~Phone~@s20@"
    "60L(2)|M*~Contact~@s40@"
    "84L(2)|M*~Email~@s60@"
    "75L(2)|M*~DBA Name~@s30@"
    "56L(2)|M*~City~@s30@"
    "8L(2)|M*~State~@s2@";

// The refusal of a change the user's rights do not allow.
void RefuseChange() {
  if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
  klv::ui::message("Your user access level is insufficient to make changes to the Vendor File.",
                   "Access Denied", MessageIcon::Exclamation);
}

// Reads the signed-in user's row into USR; false (and the message) when it cannot.
bool ReadBrowseUser() {
  USERFILE.clear();
  USR.UserID = USERID;
  if (USERFILE.get(USERFILE.KeyUserID) == 0) return true;
  klv::ui::message(USERFILE.error() + " Getting User Record");
  return false;
}

struct VendorBrowse;

struct VendorList : BrowseClass {
  VendorList(VendorBrowse& owner);
  VendorBrowse& owner;
  void SetQueueRecord(BrowseRow& row) override;
  int Ask(int request) override;
};

struct VendorBrowse : BrowseWindow {
  klv::ui::Window win{"Accounts Payable Vendors"};
  VendorList BRW1{*this};
  klv::rt::Bindings::Scope scope;

  Text<20> VendorLocator{};
  Text<20> LOC_RecordCountDisplay{};
  Byte ShowActive = 1;
  Byte ShowInactive = 1;
  Byte ShowActiveAtOpen = 1;
  Byte ShowInactiveAtOpen = 1;
  Byte PercentComplete = 0;
  bool ReadOnly = false;

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    win.help = "html/AP_Vendors.htm";

    ReadVendorFilter(ShowActive, ShowInactive);
    ShowActiveAtOpen = ShowActive;
    ShowInactiveAtOpen = ShowInactive;
    klv::rt::Bindings::current().bind("ShowActive", ShowActive);
    klv::rt::Bindings::current().bind("ShowInactive", ShowInactive);

    win.add(ControlKind::Entry, "?VENDORLOCATOR").bind(klv::rt::ref(VendorLocator)).pict("@s20");
    win.add(ControlKind::String, "?LOC:RECORDCOUNTDISPLAY")
        .bind(klv::rt::ref(LOC_RecordCountDisplay))
        .pict("@s20")
        .hidden = !GLO::RecordCounts;
    auto& list = win.add(ControlKind::List, "?BROWSE:1").list_format(kVendorListFormat);
    list.icons = {"~attach.ico", "~checkoff.ico"};
    // The legend of the inactive vendors' colour (InactiveVendorForeground).
    list.tip = InactiveLegend;
    win.add(ControlKind::Button, "?SEARCH").hot_key(Key::F2).icon = "lookup.ico";
    win.add(ControlKind::Button, "?SENDTO", "Send List Contents To...");
    win.add(ControlKind::Button, "?PRINTENVELOPE").tip_text("Print Envelope/Label").icon = "envelope.ico";
    win.add(ControlKind::Button, "?SENDEMAIL").tip_text("Send an Email Message to Highlighted Vendor").icon = "email.ico";
    win.add(ControlKind::Button, "?SELECT", "&Select").tip = "Select Highlighted Vendor";
    win.add(ControlKind::Button, "?INSERT:2", "&Add").hot_key(Key::Alt | 'I').tip = "Add a New Vendor";
    win.add(ControlKind::Button, "?CHANGE:2", "&Change").tip = "Make Changes to Highlighted Vendor";
    win.add(ControlKind::Button, "?DELETE:2", "&Delete").tip = "Delete Highlighted Vendor";
    win.add(ControlKind::Check, "?SHOWACTIVE", "Show Active Vendors").bind(klv::rt::ref(ShowActive));
    win.add(ControlKind::Check, "?SHOWINACTIVE", "Show Inactive Vendors").bind(klv::rt::ref(ShowInactive)).tip =
        InactiveLegend;
    win.add(ControlKind::Button, "?TRAINING").tip_text("Play training video").icon = "training.ico";
    win.add(ControlKind::Button, "?CLOSE", "Close").hot_key(Key::F10);
    win.add(ControlKind::Button, "?HELP", "Help");
    win.add(ControlKind::Button, "?DEACTIVATE", "Deactivate Vendors");
    win.add(ControlKind::Button, "?RECALC", "Recalculate Balances");
    win.add(ControlKind::Progress, "?PERCENTCOMPLETE").hidden = true;

    RefreshPaidThisYear();

    BRW1.AddSortOrder(APVENDOR.KeyVendorName);
    BRW1.AddLocator(LocatorKind::Incremental, "APV:VendorName", "?VENDORLOCATOR", klv::rt::ref(VendorLocator));
    BRW1.SetFilter("((ShowActive AND APV:Active) OR (ShowInactive AND ~APV:Active))");
    BRW1.AddResetField(klv::rt::ref(ShowActive));
    BRW1.AddResetField(klv::rt::ref(ShowInactive));
    BRW1.AddField("APV:Attachments");
    for (const char* f : {"APV:VendorID", "APV:VendorName", "APV:Type", "APV:Address", "APV:ExternalID",
                          "APV:CurrentBalance", "APV:PaidThisYear", "APV:Phone", "APV:Contact", "APV:Email",
                          "APV:DBAName", "APV:City", "APV:State"})
      BRW1.AddField(f);
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    // The filter runs in the engine and no row needs the whole view: a long vendor list is
    // read a page at a time.
    BRW1.PageThroughView = true;
    BRW1.RecordCounts = GLO::RecordCounts == 1;
    BRW1.RecordCountDisplay = klv::rt::ref(LOC_RecordCountDisplay);
    BRW1.RecordCountPicture = "@n20";
    BRW1.InsertControl = "?INSERT:2";
    BRW1.ChangeControl = "?CHANGE:2";
    BRW1.DeleteControl = "?DELETE:2";
    BRW1.SelectControl = "?SELECT";
    BRW1.SendToControl = "?SENDTO";
    BRW1.SendToProcedure = [this] { SendList(); };
    BRW1.CloseControl = "?CLOSE";
    BRW1.UpdateProcedure = [](int request) {
      GLOBALREQUEST = request;
      BrowseAPVendorUpdateProcedure();
      return static_cast<int>(GLOBALRESPONSE);
    };
    AddBrowse(BRW1);

    // Without the user's row the list is read-only.
    ReadOnly = !ReadBrowseUser() || USR.MayChangeVendors == 0;
    if (GLOBALREPORTLIMIT == 1492) GLOBALREPORTLIMIT = 0;

    ProcedureName = "BrowseAPVendor";
    EasyAutoEntry().Register(win, "?VENDORLOCATOR", "BrowseAPVendor");
    Open();
    win.select("?BROWSE:1");
    return Level::Benign;
  }

  Level Kill() override {
    if (!Dead) {
      WriteVendorFilter(ShowActive, ShowInactive);
      if (clip(REPORTFILTER) == "Invoice Entry" &&
          (ShowActive != ShowActiveAtOpen || ShowInactive != ShowInactiveAtOpen))
        LoadVendorQueue();
      REPORTFILTER = "";
      EasyAutoEntry().Unregister(win);
    }
    return BrowseWindow::Kill();
  }

  // Deactivation and recalculation are refused in view mode only: a user without the
  // right to add, change or delete vendors may still deactivate them and recalculate.
  bool MayChange() {
    if (BRW1.Request == ViewRecord || Request == ViewRecord) {
      RefuseChange();
      return false;
    }
    return true;
  }

  void Search() {
    SearchVendorID = 0;
    SearchShowActive = ShowActive;
    SearchShowInactive = ShowInactive;
    SearchAPVendor();
    if (SearchVendorID == 0) return;
    APVENDOR.clear();
    APV.VendorID = SearchVendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) BRW1.ResetFromFile();
  }

  void SendEmail() {
    if (!BRW1.TakeNewSelection()) return;
    if (clip(APV.Email).find('@') == std::string::npos) {
      klv::ui::message("Please enter a valid email address.", "Unable to Send Email", MessageIcon::Information);
      return;
    }
    if (!clip(APV.Contact).empty())
      REPORTFILTER = "Email to " + clip(APV.Contact) + " <" + clip(APV.Email) + ">";
    else
      REPORTFILTER = "Email to " + clip(APV.Email);
    ReadBrowseUser();
    if (clip(USR.EmailMethod) == "None")
      klvmisc::SENDVIAEMAILCLIENT(clip(APV.Email), clip(APV.Contact));
    else
      klvmisc::SENDEMAILMESSAGE();
  }

  void PrintEnvelope() {
    if (!BRW1.TakeNewSelection()) return;
    REPORTFILTER = "APVendor  " + std::to_string(APV.VendorID);
    klvmisc::BROWSEENVELOPE();
  }

  void Recalculate();

  // The suite's list export, titled by the window's caption; the user's last choice is
  // kept in the list's own settings folder.
  void SendList() {
    if (BRW1.Records() == 0) return;
    klvdata_lib::SendToParameters p;
    p.List = &win.control("?BROWSE:1");
    p.Rows = [this] { return BRW1.ExportRows(true); };
    p.HeaderText = win.title;
    p.Module = "KLVAP";
    p.SortOrder = BRW1.CurrentOrder();
    p.SettingsFolder = "\\Brintacor\\Vendor Browse";
    klvdata_lib::SENDTO_WINDOW(p);
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    EasyAutoEntry().TakeAccepted(win, f);
    if (f == "?SEARCH") {
      Search();
      return Level::Notify;
    }
    if (f == "?SENDEMAIL") {
      SendEmail();
      return Level::Notify;
    }
    if (f == "?PRINTENVELOPE") {
      PrintEnvelope();
      return Level::Notify;
    }
    if (f == "?TRAINING") {
      klvmisc::PLAYTRAINING("APVEnt");
      win.press_key(Key::Tab);
      return Level::Notify;
    }
    if (f == "?HELP") {
      win.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?DEACTIVATE") {
      if (MayChange()) {
        DeactivateVendors();
        ForcedReset = 1;
        Reset(true);
        BRW1.ResetSort(true);
      }
      return Level::Notify;
    }
    if (f == "?RECALC") {
      if (MayChange()) Recalculate();
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
};

VendorList::VendorList(VendorBrowse& o) : BrowseClass(o, "?BROWSE:1", APVENDOR), owner(o) {}

void VendorList::SetQueueRecord(BrowseRow& row) {
  BrowseClass::SetQueueRecord(row);
  if (!row.icons.empty()) row.icons[0] = APV.Attachments == 1 ? 1 : 2;
  for (auto& c : row.colours) {
    if (APV.Active == 0)
      c = {InactiveVendorForeground, -1, InactiveVendorSelected, -1};
    else
      c = {-1, -1, -1, -1};
  }
}

int VendorList::Ask(int request) {
  const bool updates = request == InsertRecord || request == ChangeRecord || request == DeleteRecord;
  if (!updates || Request == ViewRecord) return BrowseClass::Ask(request);
  if (request != InsertRecord && Selected() == 0) return BrowseClass::Ask(request);
  if (owner.ReadOnly) {
    RefuseChange();
    return RequestCancelled;
  }
  if (request == InsertRecord) {
    // A stray row with id 0 would take the new vendor's place.
    APVENDOR.clear();
    APV.VendorID = 0;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0 && APVENDOR.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APVendor");
    return BrowseClass::Ask(request);
  }
  if (request == ChangeRecord) return BrowseClass::Ask(request);

  TakeNewSelection();
  if (klv::ui::message("Are you sure you want to delete the highlighted vendor?", "Confirm Delete",
                       MessageIcon::Question, "&Yes|&No") != 1)
    return RequestCancelled;
  const ULong id = APV.VendorID;
  const std::string name = clip(APV.VendorName);
  // The vendor form's delete: the attachments' rows go with the vendor (a cascade of its
  // relations), their stored files once it has committed.
  const int response = BrowseClass::Ask(request);
  // The log line follows the vendor once its row is gone.
  APVENDORALIAS.clear();
  APVA.VendorID = id;
  if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0) return response;
  if (GLO::LogUserActivity == 2) {
    USERLOG.clear();
    USL.UserID = USERID;
    USL.Date = klv::rt::today();
    USL.Time = klv::rt::clock();
    USL.Area = "AP Vendors";
    USL.Text = "Deleted vendor (" + std::to_string(id) + ") " + name;
    klv::abc::access(USERLOG).PrimeRecord(true);
    if (USERLOG.add() != 0) klv::ui::message(klv::db::error() + " Adding UserLog");
  }
  return response;
}

void VendorBrowse::Recalculate() {
  if (klv::ui::message("This process will recalculate the Current Balance|and Paid YTD amount for all "
                       "vendors.||Do you wish to proceed?",
                       "Confirm Recalculation", MessageIcon::Question, "&Yes|&No") != 1)
    return;
  auto& bar = win.control("?PERCENTCOMPLETE");
  PercentComplete = 0;
  bar.progress = 0;
  bar.hidden = false;
  win.display();
  const bool done =
      RecalcAllVendorBalances([](ULong id, klv::rt::Decimal<15, 2>& balance) { return CalcAPValues(id, balance); },
                              [&](int percent) {
                                PercentComplete = static_cast<Byte>(percent);
                                bar.progress = percent;
                                win.display("?PERCENTCOMPLETE");
                              });
  ForcedReset = 1;
  Reset(true);
  BRW1.ResetQueue(true);
  if (done) klv::ui::message("The recalculation process has been completed.", "Finished", MessageIcon::Tick);
  bar.hidden = true;
  win.display();
}

}  // namespace

void BrowseAPVendor() {
  VendorBrowse thisWindow;
  thisWindow.Request = GLOBALREQUEST;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  GLOBALRESPONSE = thisWindow.Run();
  REPORTFILTER = "";
}

}  // namespace klvap
