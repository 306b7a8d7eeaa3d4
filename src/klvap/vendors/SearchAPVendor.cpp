// The vendor search: vendors found by any fragment of their external id, name or address
// (active, inactive or both), listed with the address as the search shows it, the chosen
// one handed back to the vendor browse.
#include "klvap/vendors/SearchAPVendor.hpp"

#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/view.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap {

// Lets the user pick a vendor by typing part of its id, name or address. On opening, Load reads
// the vendor file once into SearchQueue, keeping the active or inactive vendors the two switches
// allow, and copies each row to FoundQueue, which the list shows. A search then refills FoundQueue
// from SearchQueue in memory, without reading the file again. TakeOK puts the chosen row's id in
// SearchVendorID, while a cancel leaves that variable as the caller set it, so the caller must
// zero it beforehand.
klv::rt::Byte SearchShowActive = 1;
klv::rt::Byte SearchShowInactive = 1;
klv::rt::ULong SearchVendorID = 0;
klv::rt::Queue<SearchRow> SearchQueue;

namespace {

using namespace klvap::window_names;
using klv::rt::by;
using klv::rt::by_desc;
using klv::rt::Long;
using klv::rt::Text;
using klv::rt::ULong;
using klv::rt::upper;

// The result list: one row per match; its stripes are declared on the list.
struct FoundVendorRow {
  ULong FQID = 0;
  Text<20> FQExternalID{};
  Text<60> FQDescription{};
  Text<200> FQAddress{};
  KLV_QUEUE_FIELDS(&FoundVendorRow::FQID, &FoundVendorRow::FQExternalID, &FoundVendorRow::FQDescription, &FoundVendorRow::FQAddress)
};

// The address as the search shows it: each part after the clipped text so far.
std::string BuildAddress() {
  // Blank parts after the first are left out with their comma: "1 Main St", no second line,
  // "Dayton", "OH" and "45402" give "1 Main St, Dayton, OH 45402".
  std::string a = clip(APV.Address);
  if (!clip(APV.Address2).empty()) a = a + ", " + clip(APV.Address2);
  if (!clip(APV.City).empty()) a = a + ", " + clip(APV.City);
  if (!clip(APV.State).empty()) a = a + ", " + clip(APV.State);
  a = clip(a) + " " + std::string(APV.Zip);
  return a.substr(0, 200);
}

struct VendorSearchWindow : klv::ui::WindowController {
  klv::ui::Window win{"Search the Vendor File"};
  klv::rt::Queue<FoundVendorRow> FoundQueue;
  klv::abc::QueueList<FoundVendorRow> Found{FoundQueue};
  Text<20> SearchText{};

  klv::ui::Control& List() { return win.control("?LIST1"); }

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    window = &win;
    win.help = "html/AP_Vendors.htm#ap_search_vendors";
    win.add(ControlKind::Prompt, "?SearchText:Prompt", "Search Text");
    win.add(ControlKind::Entry, "?SEARCHTEXT").bind(klv::rt::ref(SearchText)).pict("@s20");
    win.add(ControlKind::Button, "?SEARCH", "Go");
    win.add(ControlKind::List, "?LIST1")
        .list_format("40R(2)|M*~Vendor ID~C(0)@n_5b@40L(2)|M*~External ID~@s20@"
                     "170L(2)|M*~Vendor Name~@s60@800L(2)|M*~Address~@s200@");
    Found.Attach(List());
    // Header clicks sort by the column (Shift: back to the name order); odd rows striped.
    Found.SetSortColumns(&FoundVendorRow::FQID, &FoundVendorRow::FQExternalID, &FoundVendorRow::FQDescription, &FoundVendorRow::FQAddress);
    Found.SetOwnOrder(by(&FoundVendorRow::FQDescription));
    Found.SetRowKey(&FoundVendorRow::FQID);
    Found.SetRowColours([](const FoundVendorRow&, long n) {
      klv::abc::CellColours c;
      if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });
    win.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10);
    win.add(ControlKind::Button, "?CANCEL", "Cancel");
    ProcedureName = "SearchAPVendor";
    EasyAutoEntry().Register(win, "?SEARCHTEXT", "SearchAPVendor");
    Load();
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(win);
    return WindowController::Kill();
  }

  void Load() {
    FoundQueue.free();
    SearchQueue.free();
    klv::db::View view(APVENDOR);
    view.order(APVENDOR.KeyVendorName);
    // When the view cannot be opened, both queues stay empty and the window opens with an empty
    // list.
    if (view.open() != 0) return;
    while (view.next() == 0) {
      if (APV.Active && !SearchShowActive) continue;
      if (!APV.Active && !SearchShowInactive) continue;
      // Id 0 stands for "nothing chosen" in SearchVendorID, so a row with that id could not be
      // handed back as a choice.
      if (APV.VendorID == 0) continue;
      const std::string address = BuildAddress();
      SearchQueue.clear();
      SearchQueue.buf.SQID = APV.VendorID;
      SearchQueue.buf.SQExternalID = APV.ExternalID;
      SearchQueue.buf.SQDescription = APV.VendorName;
      SearchQueue.buf.SQAddress = address;
      // A full id, name and address with their two blanks come to 20 + 1 + 60 + 1 + 200 = 282
      // characters, so the text is cut to the 280 the field holds.
      SearchQueue.buf.SQSearchString =
          (clip(APV.ExternalID) + " " + clip(APV.VendorName) + " " + address).substr(0, 280);
      SearchQueue.add();
      AddFound(SearchQueue.buf);
    }
  }

  void AddFound(const SearchRow& r) {
    FoundQueue.clear();
    FoundQueue.buf.FQID = r.SQID;
    FoundQueue.buf.FQExternalID = r.SQExternalID;
    FoundQueue.buf.FQDescription = r.SQDescription;
    FoundQueue.buf.FQAddress = r.SQAddress;
    FoundQueue.add();
  }

  void Search() {
    // Brings the text just typed into SearchText before it is read below.
    win.update();
    FoundQueue.free();
    const std::string needle = upper(clip(SearchText));
    for (Long i = 1; i <= SearchQueue.records(); ++i) {
      const SearchRow& r = SearchQueue.at(i);
      // Both sides are put in upper case, so case does not matter, and an empty search text lists
      // every loaded vendor again.
      if (needle.empty() || upper(std::string(r.SQSearchString)).find(needle) != std::string::npos) AddFound(r);
    }
    // The refill follows SearchQueue's order, so the sort chosen by a header click has to be
    // applied again. The first row is selected only after that, or the bar could stand on another
    // vendor.
    Found.Resort();
    List().selected = FoundQueue.records() > 0 ? 1 : 0;
    win.display();
  }

  void TakeOK() {
    const long row = List().selected;
    // With an empty list the selection is 0, which fails this test, and OK then ends as a cancel
    // with SearchVendorID untouched.
    if (row >= 1 && row <= FoundQueue.records()) {
      SearchVendorID = FoundQueue.at(row).FQID;
      Response = klv::ui::RequestCompleted;
    } else {
      Response = klv::ui::RequestCancelled;
    }
    win.post(Event::CloseWindow);
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    // The auto-entry aid sees the accepted control first, before a search or the closing of the
    // window.
    EasyAutoEntry().TakeAccepted(win, f);
    if (f == "?SEARCHTEXT" || f == "?SEARCH") {
      Search();
      return Level::Benign;
    }
    if (f == "?OK" || f == "?LIST1") {
      TakeOK();
      return Level::Notify;
    }
    if (f == "?CANCEL") {
      Response = klv::ui::RequestCancelled;
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    return WindowController::TakeAccepted();
  }

  Level TakeSelected() override {
    // Merely arriving on the OK button counts as pressing it.
    if (win.field() == "?OK") {
      TakeOK();
      return Level::Notify;
    }
    return WindowController::TakeSelected();
  }

  Level TakeFieldEvent() override {
    if (const Level l = Found.TakeEvent(win); l != Level::Benign) return l;
    return WindowController::TakeFieldEvent();
  }
};

}  // namespace

void SearchAPVendor() {
  VendorSearchWindow thisWindow;
  thisWindow.Request = GLOBALREQUEST;
  // The request has been handed to the window, so it is cleared here for procedures called later
  // not to take it as theirs.
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  GLOBALRESPONSE = thisWindow.Run();
}

}  // namespace klvap
