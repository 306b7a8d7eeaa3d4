// "Voiding Options": the reason for an invoice void with its auto-entry history, and the
// batch that receives unposted copies of the voided invoices, typed or picked.
#include "klvap/checks/voids/GetBatchNumber2.hpp"

#include <string>

#include "klvap/checks/voids/InvoiceVoidModule.hpp"
#include "klvap/invoices/LookupAPBatch.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap::checks {

namespace {

using namespace klvap::window_names;
namespace mod = invoice_voids;

struct VoidingOptions : klv::ui::WindowController {
  klv::ui::Window w{"Voiding Options"};

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "GetBatchNumber2";
    w.help = "GetBatchNumber2";
    w.add(ControlKind::Prompt, "?GLTRANSDESC:Prompt", "Reason for Void");
    w.add(ControlKind::Entry, "?GLTRANSDESC").bind(klv::rt::ref(GLTRANSDESC)).pict("@s30");
    // The check box that enables the batch stands above the batch, not under the buttons.
    w.add(ControlKind::Check, "?PlaceCopyInBatch",
          "Place an unposted copy of the invoice(s) in a current A/P Invoice Batch")
        .bind(klv::rt::ref(mod::PlaceCopyInBatch));
    auto& group = w.add(ControlKind::Group, "?BATCHGROUP", "Batch for the Unposted Copies");
    w.add(ControlKind::Prompt, "?APBatchID:Prompt", "Batch", &group);
    w.add(ControlKind::Entry, "?APBatchID", "", &group).bind(klv::rt::ref(mod::APBatchID)).pict("@n_6b");
    w.add(ControlKind::Button, "?LOOKUPBATCH", "...", &group).tip_text("Select an invoice batch");
    w.add(ControlKind::String, "?APB:Description", "", &group).bind(klv::rt::ref(APB.Description)).pict("@s25");
    w.add(ControlKind::Button, "?PROCEED", "Proceed").make_default();
    w.add(ControlKind::Button, "?CANCEL", "Cancel");
    w.control("?APBatchID").alert(Key::F2);
    window = &w;
    EasyAutoEntry().Register(w, "?GLTRANSDESC", "GetBatchNumber2");
    // The batch number starts at the first batch on file; the description shows its own.
    APBATCH.clear();
    mod::APBatchID = 0;
    if (APBATCH.set() == 0 && APBATCH.next() == 0)
      mod::APBatchID = APB.BatchID;
    else
      APBATCH.clear();
    ShowBatchGroup();
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowController::Kill();
  }

  void ShowBatchGroup() { w.control("?BATCHGROUP").disabled = mod::PlaceCopyInBatch == 0; }

  // The batch picker from the typed number; a chosen batch replaces it. Answers whether
  // one was chosen.
  bool LookupBatch() {
    APB.BatchID = mod::APBatchID;
    GLOBALREQUEST = SelectRecord;
    LookupAPBatch();
    GLOBALREQUEST = 0;
    const bool chosen = GLOBALRESPONSE == RequestCompleted;
    if (chosen) mod::APBatchID = APB.BatchID;
    w.display();
    return chosen;
  }

  // A batch number typed and left: one on file shows its description, another opens the
  // picker; a cancelled picker puts the cursor back on the entry.
  void TakeBatchNumber() {
    if (mod::APBatchID == 0) {
      w.display();
      return;
    }
    APBATCH.clear();
    APB.BatchID = mod::APBatchID;
    if (APBATCH.get(APBATCH.KeyBatchID) == 0) {
      w.display();
      return;
    }
    if (!LookupBatch()) w.select("?APBatchID");
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?PlaceCopyInBatch") {
      ShowBatchGroup();
      w.display();
    } else if (f == "?APBatchID") {
      TakeBatchNumber();
    } else if (f == "?LOOKUPBATCH") {
      Update();
      LookupBatch();
    } else if (f == "?PROCEED") {
      Update();
      mod::ProceedFlag = 1;
      Response = RequestCompleted;
      w.post(Event::CloseWindow);
    } else if (f == "?CANCEL") {
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Notify;
  }

  Level TakeFieldEvent() override {
    if (w.field() == "?APBatchID" && w.event() == Event::AlertKey && w.keycode() == Key::F2) {
      w.update("?APBatchID");
      w.post(Event::Accepted, "?LOOKUPBATCH");
      return Level::Notify;
    }
    return WindowController::TakeFieldEvent();
  }
};

}  // namespace

void GetBatchNumber2() {
  VoidingOptions win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap::checks
