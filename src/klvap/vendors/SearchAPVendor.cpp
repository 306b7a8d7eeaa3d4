#include "klvap/vendors/SearchAPVendor.hpp"

#include <array>
#include <string>

#include "klvap/frame/KLVAP_INIT.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/view.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

klv::rt::Byte SearchShowActive = 1;
klv::rt::Byte SearchShowInactive = 1;
klv::rt::ULong SearchVendorID = 0;
klv::rt::Queue<SearchRow> SearchQueue;

namespace {

using namespace klvdata;
using klv::rt::by;
using klv::rt::by_desc;
using klv::rt::clip;
using klv::rt::Long;
using klv::rt::Text;
using klv::rt::ULong;
using klv::rt::upper;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
namespace Key = klv::ui::Key;

// The result list: one row per match, each field with its four colours.
struct FoundRow {
  ULong FQID = 0;
  Long FQID_NFG = -1, FQID_NBG = -1, FQID_SFG = -1, FQID_SBG = -1;
  Text<20> FQExternalID{};
  Long FQExternalID_NFG = -1, FQExternalID_NBG = -1, FQExternalID_SFG = -1, FQExternalID_SBG = -1;
  Text<60> FQDescription{};
  Long FQDescription_NFG = -1, FQDescription_NBG = -1, FQDescription_SFG = -1, FQDescription_SBG = -1;
  Text<200> FQAddress{};
  Long FQAddress_NFG = -1, FQAddress_NBG = -1, FQAddress_SFG = -1, FQAddress_SBG = -1;
  KLV_QUEUE_FIELDS(&FoundRow::FQID, &FoundRow::FQID_NFG, &FoundRow::FQID_NBG, &FoundRow::FQID_SFG,
                   &FoundRow::FQID_SBG, &FoundRow::FQExternalID, &FoundRow::FQExternalID_NFG,
                   &FoundRow::FQExternalID_NBG, &FoundRow::FQExternalID_SFG,
                   &FoundRow::FQExternalID_SBG, &FoundRow::FQDescription,
                   &FoundRow::FQDescription_NFG, &FoundRow::FQDescription_NBG,
                   &FoundRow::FQDescription_SFG, &FoundRow::FQDescription_SBG,
                   &FoundRow::FQAddress, &FoundRow::FQAddress_NFG, &FoundRow::FQAddress_NBG,
                   &FoundRow::FQAddress_SFG, &FoundRow::FQAddress_SBG)
};

const std::array<std::string, 4> kHeaders = {"Vendor ID", "External ID", "Vendor Name", "Address"};

// The address as the search shows it: each part after the clipped text so far.
std::string BuildAddress() {
  std::string a = clip(APV.Address);
  if (!clip(APV.Address2).empty()) a = a + ", " + clip(APV.Address2);
  if (!clip(APV.City).empty()) a = a + ", " + clip(APV.City);
  if (!clip(APV.State).empty()) a = a + ", " + clip(APV.State);
  a = clip(a) + " " + std::string(APV.Zip);
  return a.substr(0, 200);
}

struct SearchWindow : klv::ui::WindowController {
  klv::ui::Window win{"Search the Vendor File"};
  klv::rt::Queue<FoundRow> FoundQueue;
  Text<20> SearchText{};

  klv::ui::Control& List() { return win.control("?LIST1"); }
  std::string Header(int column) { return List().format.columns[static_cast<std::size_t>(column - 1)].header.value_or(""); }
  void SetHeader(int column, const std::string& text) {
    List().format.columns[static_cast<std::size_t>(column - 1)].header = text;
  }

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    window = &win;
    win.add(ControlKind::Prompt, "?SearchText:Prompt", "Search Text");
    win.add(ControlKind::Entry, "?SEARCHTEXT").bind(klv::rt::ref(SearchText)).pict("@s20");
    win.add(ControlKind::Button, "?SEARCH", "Go");
    win.add(ControlKind::List, "?LIST1")
        .list_format("40R(2)|M*~Vendor ID~C(0)@n_5b@40L(2)|M*~External ID~@s20@"
                     "170L(2)|M*~Vendor Name~@s60@800L(2)|M*~Address~@s200@")
        .rows(klv::ui::queue_source(FoundQueue));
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
    if (view.open() != 0) return;
    while (view.next() == 0) {
      if (APV.Active && !SearchShowActive) continue;
      if (!APV.Active && !SearchShowInactive) continue;
      if (APV.VendorID == 0) continue;
      const std::string address = BuildAddress();
      SearchQueue.clear();
      SearchQueue.buf.SQID = APV.VendorID;
      SearchQueue.buf.SQExternalID = APV.ExternalID;
      SearchQueue.buf.SQDescription = APV.VendorName;
      SearchQueue.buf.SQAddress = address;
      SearchQueue.buf.SQSearchString =
          (clip(APV.ExternalID) + " " + clip(APV.VendorName) + " " + address).substr(0, 280);
      SearchQueue.add();
      AddFound(SearchQueue.buf);
    }
    GreenBar();
  }

  void AddFound(const SearchRow& r) {
    FoundQueue.clear();
    FoundQueue.buf.FQID = r.SQID;
    FoundQueue.buf.FQExternalID = r.SQExternalID;
    FoundQueue.buf.FQDescription = r.SQDescription;
    FoundQueue.buf.FQAddress = r.SQAddress;
    FoundQueue.add();
  }

  void GreenBar() {
    for (Long i = 1; i <= FoundQueue.records(); ++i) {
      FoundRow& r = FoundQueue.at(i);
      const Long bg = (i % 2 == 1) ? GLO::ListBoxGreenBar : -1;
      r.FQID_NBG = r.FQExternalID_NBG = r.FQDescription_NBG = r.FQAddress_NBG = bg;
    }
  }

  // Sorts by column 1..4 of the list; descending when asked.
  void SortBy(int column, bool descending) {
    switch (column) {
      case 1:
        descending ? FoundQueue.sort(by_desc(&FoundRow::FQID)) : FoundQueue.sort(by(&FoundRow::FQID));
        break;
      case 2:
        descending ? FoundQueue.sort(by_desc(&FoundRow::FQExternalID))
                   : FoundQueue.sort(by(&FoundRow::FQExternalID));
        break;
      case 4:
        descending ? FoundQueue.sort(by_desc(&FoundRow::FQAddress)) : FoundQueue.sort(by(&FoundRow::FQAddress));
        break;
      default:
        descending ? FoundQueue.sort(by_desc(&FoundRow::FQDescription))
                   : FoundQueue.sort(by(&FoundRow::FQDescription));
        break;
    }
  }

  void Search() {
    win.update();
    FoundQueue.free();
    const std::string needle = upper(clip(SearchText));
    for (Long i = 1; i <= SearchQueue.records(); ++i) {
      const SearchRow& r = SearchQueue.at(i);
      if (needle.empty() || upper(std::string(r.SQSearchString)).find(needle) != std::string::npos) AddFound(r);
    }
    int column = 3;
    bool descending = false;
    for (int c = 1; c <= 4; ++c) {
      const std::string h = Header(c);
      if (h.find("[+]") != std::string::npos || h.find("[-]") != std::string::npos) {
        column = c;
        descending = h.find("[-]") != std::string::npos;
        break;
      }
    }
    SortBy(column, descending);
    GreenBar();
    List().selected = FoundQueue.records() > 0 ? 1 : 0;
    win.display();
  }

  void HeaderSort(int column, bool shift) {
    const long row = List().selected;
    const ULong highlighted = (row >= 1 && row <= FoundQueue.records()) ? FoundQueue.at(row).FQID : 0;
    if (shift) {
      for (int c = 1; c <= 4; ++c) SetHeader(c, kHeaders[static_cast<std::size_t>(c - 1)]);
      SortBy(3, false);
    } else if (column >= 1 && column <= 4) {
      const std::string plain = kHeaders[static_cast<std::size_t>(column - 1)];
      const bool descending = Header(column) == plain + "[+]";
      for (int c = 1; c <= 4; ++c) SetHeader(c, kHeaders[static_cast<std::size_t>(c - 1)]);
      SortBy(column, descending);
      SetHeader(column, plain + (descending ? "[-]" : "[+]"));
    }
    long select = FoundQueue.records() > 0 ? 1 : 0;
    for (Long i = 1; highlighted != 0 && i <= FoundQueue.records(); ++i)
      if (FoundQueue.at(i).FQID == highlighted) select = i;
    List().selected = select;
    GreenBar();
    win.display();
  }

  void TakeOK() {
    const long row = List().selected;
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
    if (win.field() == "?OK") {
      TakeOK();
      return Level::Notify;
    }
    return WindowController::TakeSelected();
  }

  Level TakeFieldEvent() override {
    if (win.field() == "?LIST1" && win.event() == Event::HeaderPressed) {
      const int code = win.keycode();
      if (code == Key::MouseLeft || code == (Key::Shift | Key::MouseLeft)) {
        HeaderSort(win.mouse_column(), code == (Key::Shift | Key::MouseLeft));
        return Level::Notify;
      }
    }
    return WindowController::TakeFieldEvent();
  }
};

}  // namespace

void SearchAPVendor() {
  SearchWindow thisWindow;
  thisWindow.Request = GLOBALREQUEST;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  GLOBALRESPONSE = thisWindow.Run();
}

}  // namespace klvap
