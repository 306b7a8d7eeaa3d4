// "Supply Batch Number": the batch that receives the unposted copies of the invoices a
// check void of method 'B' voids. It opens on the first batch of the file; the number in
// the field when the dialog closes is the one the posting hands over.
#include <string>

#include "klvap/checks/voids/CheckVoidModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/SELECTAPBATCH.hpp"

namespace klvap::checkvoids {

namespace {

using namespace klvap::window_names;

struct BatchDialog : klv::abc::WindowManager {
  klv::ui::Window w{"Supply Batch Number"};
  klv::rt::UShort APBatchID = 0;
  klv::rt::Text<50> Description{};

  BatchDialog() : klv::abc::WindowManager(w) {}

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    ProcedureName = "GetBatchNumber";
    window = &w;
    w.help = "html/AP_Check_Voiding.htm#ap_supply_batch_number";
    OpenFile(APBATCH);
    w.add(ControlKind::String, "?Explanation",
          "One or more of the invoices to be voided will be placed in a current A/P Invoice Batch.  Specify which "
          "batch should be used.")
        .place(8, 6, 220, 20);
    w.add(ControlKind::Prompt, "?APBatchID:Prompt", "Batch Number:").place(8, 32, 50, 10);
    w.add(ControlKind::Entry, "?APBatchID").bind(ref(APBatchID)).pict("@n_5").place(60, 30, 40, 12).alert(Key::F2);
    auto& lookup = w.add(ControlKind::Button, "?LookupBatch", "...").place(102, 30, 14, 12);
    lookup.tip = "Select a Batch";
    w.add(ControlKind::String, "?APB:Description").bind(ref(Description)).pict("@s50").place(8, 46, 220, 10);
    w.add(ControlKind::Button, "?OK", "OK").make_default().place(182, 62, 46, 14);
    w.alert(Key::F10);
    w.place.width = 236;
    w.place.height = 82;
    // The first batch of the file is the default.
    APBATCH.clear();
    if (APBATCH.set() == 0 && APBATCH.next() == 0) {
      APBatchID = APB.BatchID;
      Description = APB.Description.str();
    }
    Open();
    w.select("?APBatchID");
    return Level::Benign;
  }

  // SELECTAPBATCH in select mode on the typed number; true when a batch was chosen.
  bool Pick() {
    APBATCH.clear();
    APB.BatchID = APBatchID;
    GLOBALREQUEST = SelectRecord;
    klvgl::SELECTAPBATCH();
    if (GLOBALRESPONSE != RequestCompleted) return false;
    APBatchID = APB.BatchID;
    Description = APB.Description.str();
    return true;
  }

  Level TakeEvent() override {
    if (w.event() == Event::AlertKey) {
      if (w.keycode() == Key::F10) {
        w.post(Event::Accepted, "?OK");
        return Level::Notify;
      }
      if (w.keycode() == Key::F2 && std::string(w.field()) == "?APBatchID") {
        w.post(Event::Accepted, "?LookupBatch");
        return Level::Notify;
      }
    }
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?LookupBatch") {
      w.update();
      Pick();
      w.display();
      return Level::Notify;
    }
    if (f == "?APBatchID") {
      if (APBatchID != 0) {
        APBATCH.clear();
        APB.BatchID = APBatchID;
        if (APBATCH.get(APBATCH.KeyBatchID) == 0) {
          Description = APB.Description.str();
        } else if (!Pick()) {
          Description = "";
          w.display();
          w.select("?APBatchID");
          return Level::Notify;
        }
      }
      w.display();
      return Level::Notify;
    }
    if (f == "?OK") {
      w.update();
      VoidBatchNumber() = APBatchID;
      Response = RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void GetBatchNumber() {
  BatchDialog dialog;
  const int response = dialog.Run();
  // The number in the field when the dialog closes is the one handed on, however it
  // closed.
  VoidBatchNumber() = dialog.APBatchID;
  GLOBALRESPONSE = response;
}

}  // namespace klvap::checkvoids
