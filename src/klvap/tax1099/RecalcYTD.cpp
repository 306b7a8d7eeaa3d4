// The "Recalculate Balances" year dialog: last year proposed, the choice kept for the
// caller.
#include "klvap/tax1099/RecalcYTD.hpp"

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "platform/rt/date.hpp"

namespace klvap::tax1099 {

namespace {

using namespace klvap::window_names;

class RecalcYTDWindow : public klv::ui::WindowController {
 public:
  RecalcYTDWindow() : klv::ui::WindowController(w) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    auto& m = Module();
    m.RecalcYear = static_cast<klv::rt::Short>(klv::rt::year(klv::rt::today()) - 1);
    m.RecalcChoice = 0;
    w.title = "Recalculate Balances";
    w.help = "RecalcYTD.htm";
    w.add(ControlKind::String, "?Explanation",
          "This program will recalculate Year to Date Paid balances in each vendor record. ")
        .place(8, 8, 300, 10);
    w.add(ControlKind::Prompt, "?RecalcYear:Prompt", "Recalculate for the year of :").place(8, 26, 110, 10);
    w.add(ControlKind::Entry, "?RecalcYear").bind(klv::rt::ref(m.RecalcYear)).pict("@n_4b").place(120, 24, 30, 12);
    w.add(ControlKind::Button, "?Proceed", "&Proceed").make_default().place(204, 46, 50, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(258, 46, 50, 14);
    w.place.width = 316;
    w.place.height = 66;
    window = &w;
    Open();
    Navigator.ExcludeControl(w.control("?Proceed").number());
    Navigator.SetAlerts(0);
    w.select("?RecalcYear");
    return Level::Benign;
  }

  Level TakeEvent() override {
    if (Navigator.TakeEvent()) return Level::Notify;
    return WindowController::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Proceed") {
      w.update();
      Module().RecalcChoice = 1;
      w.post(Event::CloseWindow);
    } else if (f == "?Cancel") {
      Module().RecalcChoice = 0;
      w.post(Event::CloseWindow);
    }
    return WindowController::TakeAccepted();
  }
};

}  // namespace

void RecalcYTD() {
  RecalcYTDWindow d;
  GLOBALRESPONSE = d.Run();
}

}  // namespace klvap::tax1099
