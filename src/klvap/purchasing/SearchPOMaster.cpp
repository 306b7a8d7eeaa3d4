// The purchase order search window: the orders with their vendors read once as the window
// opens, each search rebuilding the list from them, odd rows on the user's green bar, the
// highlighted row taken by OK, a double click, F10 or the focus reaching OK.
#include "klvap/purchasing/SearchPOMaster.hpp"

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/form.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/view.hpp"

namespace klvap {

namespace purchasing {

klv::rt::Queue<POSearchRow> POSearchQueue;

void FillPOSearchQueue(bool show_reconciled) {
  using namespace klvdata;
  POSearchQueue.free();
  klv::db::View view(POMASTER);
  view.join(APVENDOR, APVENDOR.KeyVendorID, {"POM:VendorID"});
  view.project(POMASTER, {"POID", "PONumber", "VendorID", "SortPONumber"});
  view.project(APVENDOR, {"VendorID", "VendorName"});
  view.order(show_reconciled ? POMASTER.KeyPONumber : POMASTER.KeySortPONumber);
  view.page_size(100);
  if (view.open() != 0) return;
  while (view.next() == 0) {
    // A fully reconciled order has no sort number.
    if (!show_reconciled && klv::rt::clip(POM.SortPONumber).empty()) continue;
    auto& r = POSearchQueue.buf;
    r.SQNumber = POM.PONumber;
    r.SQVendor = APV.VendorName;
    r.SQID = POM.POID;
    POSearchQueue.add();
  }
}

bool POSearchMatches(const POSearchRow& row, const std::string& text) {
  const std::string needle = klv::rt::upper(klv::rt::clip(text));
  if (needle.empty()) return true;
  return klv::rt::upper(row.SQNumber.str()).find(needle) != std::string::npos ||
         klv::rt::upper(row.SQVendor.str()).find(needle) != std::string::npos;
}

}  // namespace purchasing

namespace {

using namespace klvap::window_names;
using klv::rt::Long;
using klv::rt::Text;
namespace pm = purchasing;

struct FoundRow {
  Text<15> FQNumber{};
  Text<60> FQVendor{};
  Long FQID = 0;
  KLV_QUEUE_FIELDS(&FoundRow::FQNumber, &FoundRow::FQVendor, &FoundRow::FQID)
};

struct SearchWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Search the Purchase Order File"};
  klv::rt::Queue<FoundRow> FoundQueue;
  klv::abc::QueueList<FoundRow> Found{FoundQueue};
  Text<20> SearchText{};
  KeyboardNavigator nav;

  klv::ui::Control& List() { return w.control("?List1"); }

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"SearchPOMaster", "SearchPOMaster", "po.ico"});
    OpenFile(POMASTER);
    OpenFile(APVENDOR);
    w.add(ControlKind::Prompt, "?Prompt1", "Search Text").place(6, 8, 44, 10);
    w.add(ControlKind::Entry, "?SearchText").bind(klv::rt::ref(SearchText)).pict("@s20").place(52, 6, 120, 12);
    w.add(ControlKind::Button, "?Search", "Go").place(176, 5, 30, 14);
    w.add(ControlKind::List, "?List1")
        .list_format("46L(2)|M~PO Number~@s15@240L(2)|M~Vendor Name~@s60@")
        .place(6, 24, 300, 160);
    Found.Attach(List());
    Found.SetRowKey(&FoundRow::FQID);
    Found.SetRowColours([](const FoundRow&, long n) {
      klv::abc::CellColours c;
      if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).place(208, 188, 46, 14);
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(258, 188, 46, 14);
    w.place.width = 312;
    w.place.height = 208;
    EasyAutoEntry().Register(w, "?SearchText", "SearchPOMaster");
    pm::FillPOSearchQueue(pm::MOD::SearchShowReconciled == 1);
    for (Long i = 1; i <= pm::POSearchQueue.records(); ++i) AddFound(pm::POSearchQueue.at(i));
    Open();
    // Enter and the arrows move on as Tab does; OK is left out, since reaching it takes the row.
    nav.ExcludeControl(w.control("?OK").number());
    nav.SetAlerts(0);
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (nav.TakeEvent()) return Level::Benign;
    return WindowManager::TakeEvent();
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }

  void AddFound(const pm::POSearchRow& r) {
    FoundQueue.buf.FQNumber = r.SQNumber;
    FoundQueue.buf.FQVendor = r.SQVendor;
    FoundQueue.buf.FQID = r.SQID;
    FoundQueue.add();
  }

  void Search() {
    w.update();
    FoundQueue.free();
    const std::string text = SearchText.str();
    for (Long i = 1; i <= pm::POSearchQueue.records(); ++i)
      if (pm::POSearchMatches(pm::POSearchQueue.at(i), text)) AddFound(pm::POSearchQueue.at(i));
    Found.Resort();
    List().selected = FoundQueue.records() > 0 ? 1 : 0;
    w.select("?List1");
    w.display();
  }

  Level Take() {
    const long row = List().selected;
    if (row >= 1 && row <= FoundQueue.records()) pm::MOD::SearchPOID = FoundQueue.at(row).FQID;
    return EndWindow(*this, RequestCompleted);
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?SearchText" || f == "?Search") {
      Search();
      return Level::Notify;
    }
    if (f == "?OK" || f == "?List1") return Take();
    if (f == "?Cancel") return EndWindow(*this, RequestCancelled);
    return WindowManager::TakeAccepted();
  }

  Level TakeSelected() override {
    if (w.field() == "?OK") return Take();
    return WindowManager::TakeSelected();
  }

  Level TakeFieldEvent() override {
    if (const Level l = Found.TakeEvent(w); l != Level::Benign) return l;
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

void SearchPOMaster() {
  SearchWindow win;
  win.Run();
}

}  // namespace klvap
