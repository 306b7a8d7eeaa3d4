// "Subcontract Status Review": the subcontract cost rows of every job by job and cost code,
// a project manager's or superintendent's own jobs only while the check box is ticked
// (which his user record may let him clear), each opened in the review form.
#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/SubReview.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/expr.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// The browse choosing its order from the check box at every reset.
class ReviewBrowse : public BrowseClass {
 public:
  using BrowseClass::BrowseClass;
  std::function<int()> Choose;
  bool ResetSort(bool force) override {
    const int order = Choose();
    if (order != CurrentOrder()) return SetSort(order, true);
    return BrowseClass::ResetSort(force);
  }
};

struct ReviewWindow : BrowseWindow {
  klv::ui::Window win{"Subcontract Status Review"};
  ReviewBrowse BRW1{*this, "?Browse:1", JCCOST};
  klv::rt::Text<9> LOC_EmpCode{};
  klv::rt::Byte LOC_FilterByManager = 1;
  klv::rt::Text<20> SubLocator{};
  klv::rt::Text<20> RecordCountDisplay{};
  bool ProjectManager = false, Superintendent = false;
  std::string EmployeeName;
  bool MayWiden = false;
  int BrowseRequest = 0;

  Level Init() override {
    klv::abc::GlobalErrors().SetProcedureName("BrowseAPSubRev");
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "BrowseAPSubRev";
    win.help = "BrowseAPSubRev";
    OpenRelated(JCCODE);
    OpenRelated(JCCOST);
    OpenRelated(USERFILE);
    OpenFile(JCHEADER);
    OpenFile(APVENDOR);
    OpenFile(PREMP);
    ReadEmployee();
    Layout();

    klv::rt::Bindings::current().bind("LOC:EmpCode", ref(LOC_EmpCode));
    const char* filters[] = {
        "(JCC:CostType='S' AND INSTRING(LOC:EmpCode,JCH:PMList,1,1))",
        "(JCC:CostType='S' AND INSTRING(LOC:EmpCode,JCH:SuperList,1,1))",
        "(JCC:CostType='S' AND (INSTRING(LOC:EmpCode,JCH:PMList,1,1) OR INSTRING(LOC:EmpCode,JCH:SuperList,1,1)))",
        "(JCC:CostType='S')",
    };
    for (const char* filter : filters) {
      BRW1.AddSortOrder(JCCOST.KeyJobID);
      BRW1.AppendOrder("JCC:EntryMask");
      BRW1.SetFilter(filter);
      BRW1.AddLocator(klv::abc::LocatorKind::Incremental, "JCC:JobID", "?SubLocator", ref(SubLocator));
      BRW1.AddResetField(ref(LOC_FilterByManager));
    }
    BRW1.AddJoin(JCHEADER, JCHEADER.KeyJobID, {"JCC:JobID"});
    BRW1.AddJoin(APVENDOR, APVENDOR.KeyVendorID, {"JCC:VendorNo"});
    BRW1.AddField("JCC:JobID");
    BRW1.AddField("JCC:EntryMask");
    BRW1.AddField("APV:VendorName");
    BRW1.AddField("JCC:CurrentBudget");
    BRW1.AddField("JCC:CostToDate");
    BRW1.Choose = [this] {
      return subcontracts::ReviewOrder(LOC_FilterByManager != 0, LOC_EmpCode.str(), ProjectManager, Superintendent);
    };
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.RecordCounts = GLO::RecordCounts != 0;
    BRW1.RecordCountDisplay = ref(RecordCountDisplay);
    BRW1.CloseControl = "?Close";
    if (BrowseRequest != ViewRecord) BRW1.ChangeControl = "?Review";
    BRW1.UpdateProcedure = [](int request) {
      GLOBALREQUEST = request;
      UpdateAPSubRev();
      return static_cast<int>(GLOBALRESPONSE);
    };
    AddBrowse(BRW1);
    BRW1.SetSort(BRW1.Choose());
    Open();
    win.select("?Browse:1");
    return Level::Benign;
  }

  // The signed-in user's employee, when a project manager or a superintendent.
  void ReadEmployee() {
    const klv::abc::BufferGuard keepUser(USR);
    const klv::abc::BufferGuard keepEmployee(PRE);
    LOC_EmpCode = "";
    USERFILE.clear();
    USR.UserID = USERID;
    if (USERFILE.get(USERFILE.KeyUserID) != 0 || USR.EmployeeID == 0) return;
    MayWiden = USR.JobAccessCode.str() == "1";
    PREMP.clear();
    PRE.EmployeeID = USR.EmployeeID;
    if (PREMP.get(PREMP.KeyEmployeeID) != 0) return;
    ProjectManager = PRE.IsProjectManager != 0;
    Superintendent = PRE.IsSuperintendent != 0;
    if (!ProjectManager && !Superintendent) return;
    LOC_EmpCode = "*" + std::to_string(PRE.EmployeeID) + "*";
    EmployeeName = klv::rt::clip(PRE.EmployeeName.str());
  }

  void Layout() {
    auto& locator = win.add(ControlKind::Entry, "?SubLocator").bind(ref(SubLocator)).pict("@s20").place(8, 6, 80, 10);
    locator.read_only = true;
    auto& count =
        win.add(ControlKind::String, "?RecordCount").bind(ref(RecordCountDisplay)).pict("@s20").place(96, 6, 90, 10);
    count.hidden = GLO::RecordCounts == 0;
    const bool manager = !klv::rt::clip(LOC_EmpCode.str()).empty();
    auto& box = win.add(ControlKind::Check, "?LOC:FilterByManager",
                        manager ? "Show jobs managed by " + EmployeeName + " only" : "Show jobs I manage only")
                    .bind(ref(LOC_FilterByManager))
                    .place(8, 20, 300, 10);
    box.hidden = !manager;
    box.disabled = !MayWiden;
    win.add(ControlKind::List, "?Browse:1")
        .list_format("44L(2)|M*~Job~@s10@"
                     "44L(2)|M*~Cost Code~@s9@"
                     "130L(2)|M*~Subcontractor Name~@s35@"
                     "60D(12)|M*~Current Contract~C(0)@n14.2@"
                     "56D(12)|M*~Cost To Date~C(0)@n-14.2@")
        .tip_text("Subcontracts by job and cost code")
        .place(8, 34, 344, 176);
    win.add(ControlKind::Button, "?Review", "&Review").tip_text("Review the highlighted subcontract").place(8, 216, 50, 14);
    win.add(ControlKind::Button, "?Close", "Close").hot_key(Key::F10).place(248, 216, 50, 14);
    win.add(ControlKind::Button, "?Help", "Help").hot_key(Key::F1).place(302, 216, 50, 14);
    win.place.width = 360;
    win.place.height = 236;
  }

  Level Kill() override {
    klv::abc::GlobalErrors().SetProcedureName("");
    return BrowseWindow::Kill();
  }

  Level TakeEvent() override {
    // The locator shows what is typed in the list; it never keeps the focus itself.
    if (win.event() == Event::Selected && win.field() == "?SubLocator") {
      win.select("?Browse:1");
      return Level::Notify;
    }
    return BrowseWindow::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?Help") {
      win.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?Close" && BrowseRequest != SelectRecord) {
      Response = RequestCompleted;
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

void BrowseAPSubRev() {
  ReviewWindow thisWindow;
  thisWindow.BrowseRequest = GLOBALREQUEST;
  thisWindow.Request = GLOBALREQUEST;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  GLOBALRESPONSE = thisWindow.Run();
}

}  // namespace klvap
