#pragma once
// The window of a utility that runs when "Proceed" is pressed: a prompt at the top, under
// it the percent done as a figure and a bar, then "Proceed" (the default button) and
// "Close"; the utility may add controls of its own below them. "Proceed" runs the utility
// (`Proceed`), "Close" closes the window with the request cancelled. The committed-cost
// recalculation (purchasing/RecalcCommitted.cpp) and the subcontract invoice repair
// (subcontracts/FixAPDetail.cpp) are such windows.
#include <string>
#include <utility>

#include "platform/rt/value.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

class ProceedWindow : public klv::ui::WindowController {
 public:
  explicit ProceedWindow(std::string title) : w(std::move(title)) {}
  klv::ui::Window w;

 protected:
  // The prompt, `prompt_height` high, and under it the percent (bound to `percent`), its
  // bar and the two buttons, all 204 wide.
  void AddProgress(const std::string& prompt, int prompt_height, klv::rt::Ref percent) {
    using klv::ui::ControlKind;
    const int y = 6 + prompt_height;
    w.add(ControlKind::Prompt, "?Prompt", prompt).place(8, 6, 204, prompt_height);
    w.add(ControlKind::String, "?PercentComplete").bind(percent).pict("n4~%~").place(98, y + 4, 24, 10);
    auto& bar = w.add(ControlKind::Progress, "?PercentComplete:Bar").bind(percent).place(8, y + 16, 204, 10);
    bar.range_high = klv::rt::Value(100);
    w.add(ControlKind::Button, "?Proceed", "Proceed").make_default().place(62, y + 32, 46, 14);
    w.add(ControlKind::Button, "?Close", "Close").place(112, y + 32, 46, 14).cancels = true;
  }

  // The bar moved to `percent` and the window shown again (the figure shows its variable).
  void ShowBar(long percent) {
    w.control("?PercentComplete:Bar").progress = percent;
    w.display();
  }

  virtual void Proceed() = 0;

  klv::ui::Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Proceed") {
      Proceed();
    } else if (f == "?Close") {
      Response = klv::ui::RequestCancelled;
      w.post(klv::ui::Event::CloseWindow);
    } else {
      return WindowController::TakeAccepted();
    }
    return klv::ui::Level::Notify;
  }
};

}  // namespace klvap
