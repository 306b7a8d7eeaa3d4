#pragma once
// "Placing a Payment Hold": the reason for holding a payment in one entry (?HoldReason, 30
// characters, remembered by the auto-entry aid under the procedure's name), "Place Hold" (the
// default) and "Cancel". The vendor form's dialog (HoldPayment) and payment selection's
// (PlacePaymentHold) derive from it; each gives its procedure name, help page and reason, may
// refuse to open (`MayOpen`) or shape the reason's entry (`ShapeReason`), and says what
// "Place Hold" leaves for its caller (`Placed`, after the entry is taken).
#include <string>

#include "klvap/shared/EasyAutoEntry.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

class HoldReasonWindow : public klv::abc::WindowManager {
 public:
  struct Options {
    const char* procedure;
    const char* help;
    klv::rt::Text<30>& reason;
  };
  explicit HoldReasonWindow(const Options& o) : options_(o) {}

 protected:
  // Whether the window opens (called once the request is taken; false: cancelled).
  virtual bool MayOpen() { return true; }
  virtual void ShapeReason(klv::ui::Control&) {}
  virtual void Placed() = 0;

  klv::ui::Level Init() override {
    using klv::ui::ControlKind;
    using klv::ui::Level;
    Request = klvdata::GLOBALREQUEST;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    klvdata::GLOBALREQUEST = 0;
    klvdata::GLOBALRESPONSE = 0;
    ProcedureName = options_.procedure;
    if (!MayOpen()) {
      Response = klvdata::RequestCancelled;
      return Level::Notify;
    }
    w.help = options_.help;
    w.add(ControlKind::Prompt, "?HoldReason:Prompt", "Reason for Hold");
    auto& reason = w.add(ControlKind::Entry, "?HoldReason").bind(klv::rt::ref(options_.reason)).pict("@s30");
    w.add(ControlKind::Button, "?PlaceHold", "Place Hold").make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    window = &w;
    CancelControl = "?Cancel";
    EasyAutoEntry().Register(w, "?HoldReason", options_.procedure);
    ShapeReason(reason);
    Open();
    return Level::Benign;
  }

  klv::ui::Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }

  klv::ui::Level TakeAccepted() override {
    EasyAutoEntry().TakeAccepted(w, w.field());
    if (w.field() == "?PlaceHold") {
      Update();
      Placed();
      Response = klvdata::RequestCompleted;
      w.post(klv::ui::Event::CloseWindow);
      return klv::ui::Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }

  klv::ui::Window w{"Placing a Payment Hold"};

 private:
  Options options_;
};

}  // namespace klvap
