// The import error lists and the over-budget list: their queues and answers, and the three
// windows over them.
#include "klvap/interchange/ImportLists.hpp"

#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "platform/abc/queue_list.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace klvap::interchange {

using namespace klvap::window_names;

klv::rt::Byte ErrQueProceed = 1;
klv::rt::Byte ErrQuePOProceed = 1;

klv::rt::Queue<ErrorRow>& ErrQue() {
  static klv::rt::Queue<ErrorRow> q;
  return q;
}

klv::rt::Queue<ErrorRow>& ErrQuePO() {
  static klv::rt::Queue<ErrorRow> q;
  return q;
}

klv::rt::Queue<OverBudgetRow>& OverBudgetQ() {
  static klv::rt::Queue<OverBudgetRow> q;
  return q;
}

namespace {

class ErrorList : public klv::ui::WindowController {
 public:
  ErrorList(klv::rt::Queue<ErrorRow>& queue, klv::rt::Byte& proceed, bool invoices)
      : klv::ui::WindowController(w), List(queue), proceed_(proceed), invoices_(invoices) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  klv::abc::QueueList<ErrorRow> List;

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = invoices_ ? "BrowseErrQue" : "BrowseErrQuePO";
    w.title = "Errors Were Encountered";
    w.help = std::string(ProcedureName) + ".htm";
    auto& icon = w.add(ControlKind::Button, "?Exclamation");
    icon.icon = "exclamation.ico";
    icon.place(8, 6, 20, 20);
    w.add(ControlKind::String, "?Heading",
          "Some errors were encountered while reading the import file.  The errors are listed below:")
        .place(34, 8, 250, 20);
    List.Attach(w.add(ControlKind::List, "?List")
                    .list_format("36R(2)|M~Record #~L(2)@n10@200L(2)|M~Error Description~@s50@")
                    .place(8, 30, 276, 140));
    w.add(ControlKind::String, "?Question",
          "Do you wish to proceed with the import, or cancel and fix the problems in the import file?")
        .place(8, 174, 276, 20);
    w.add(ControlKind::Button, "?Proceed", "&Proceed").make_default().place(176, 198, 52, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(232, 198, 52, 14);
    w.place.width = 292;
    w.place.height = 218;
    window = &w;
    // The invoice list keeps its place whatever the user's setting; the purchase order
    // list keeps none.
    RestorePosition = invoices_;
    SavePosition = invoices_;
    Open();
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (Navigator.TakeEvent()) return Level::Notify;
    if (const Level l = List.TakeEvent(w); l != Level::Benign) return l;
    return WindowController::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Proceed") {
      proceeded_ = true;
      w.post(Event::CloseWindow);
    } else if (f == "?Cancel") {
      w.post(Event::CloseWindow);
    }
    return WindowController::TakeAccepted();
  }

  Level Kill() override {
    // Anything but "&Proceed" cancels the import.
    if (!proceeded_) proceed_ = 0;
    return WindowController::Kill();
  }

 private:
  klv::rt::Byte& proceed_;
  bool invoices_;
  bool proceeded_ = false;
};

class OverBudgetList : public klv::ui::WindowController {
 public:
  OverBudgetList() : klv::ui::WindowController(w) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  klv::abc::QueueList<OverBudgetRow> List{OverBudgetQ()};

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "APViewOverBudgetQ";
    w.title = "Cost Codes that will be Pushed Over Budget";
    w.help = "APViewOverBudgetQ.htm";
    auto& list = w.add(ControlKind::List, "?List")
                     .list_format("44L(2)|M*~Job ID~@s10@100L(2)|M*~Job Name~@s50@56L(2)|M*~Cost Code~@s14@"
                                  "100L(2)|M*~Cost Code Desc~@s50@60R(2)|M*~Current Budget~L(2)@n-15.2b@"
                                  "60R(2)|M*~Cost To Date~L(2)@n-15.2b@60R(2)|M*~Total This Batch~L(2)@n-15.2b@")
                     .place(8, 8, 484, 150);
    List.Attach(list);
    List.SetRowColours([](const OverBudgetRow&, long n) {
      klv::abc::CellColours c;
      if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });
    auto& icon = w.add(ControlKind::Button, "?Information");
    icon.icon = "information.ico";
    icon.place(8, 164, 20, 20);
    w.add(ControlKind::String, "?Explanation",
          "The listed cost codes have cost to date figures that will be pushed over budget by the invoices being "
          "imported.")
        .place(34, 166, 300, 20);
    w.add(ControlKind::Button, "?SendTo", "Send list contents to ...").place(340, 166, 96, 14);
    w.add(ControlKind::Button, "?OK", "&OK").make_default().place(440, 166, 52, 14);
    w.place.width = 500;
    w.place.height = 190;
    window = &w;
    w.alert(Key::F10);
    Open();
    if (OverBudgetQ().records() > 0) list.selected = 1;
    w.select("?List");
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (KeyPresses(w, Key::F10, "?OK")) return Level::Notify;
    if (Navigator.TakeEvent()) return Level::Notify;
    if (const Level l = List.TakeEvent(w); l != Level::Benign) return l;
    return WindowController::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK") {
      w.post(Event::CloseWindow);
    } else if (f == "?SendTo") {
      klvdata_lib::SendToParameters p;
      p.List = &w.control("?List");
      p.HeaderText = "List of cost codes pushed over budget by imported timesheets";
      p.Module = "KLVAP";
      p.SettingsFolder = "\\Brintacor\\AP Invoice Import Over Budget";
      klvdata_lib::SENDTO_WINDOW(p);
    }
    return WindowController::TakeAccepted();
  }
};

}  // namespace

void BrowseErrQue() { RunForResponse<ErrorList>(ErrQue(), ErrQueProceed, true); }

void BrowseErrQuePO() { RunForResponse<ErrorList>(ErrQuePO(), ErrQuePOProceed, false); }

void APViewOverBudgetQ() { RunForResponse<OverBudgetList>(); }

}  // namespace klvap::interchange
