#pragma once
// The window of a piece of work that starts as soon as the window shows and closes it when
// done, a bar (0 to 100) showing how far it has come: the cash projection
// (aging/CashRequirements.cpp) and the order spreadsheets (purchasing/PurchaseOrderSpreadsheet.cpp).
#include "platform/abc/form.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

class WorkWindow : public klv::abc::WindowManager {
 public:
  explicit WorkWindow(const char* title) : w(title) {}
  klv::ui::Window w;

  klv::ui::Level TakeEvent() override {
    if (w.event() == kWork) {
      Work();
      w.post(klv::ui::Event::CloseWindow);
      return klv::ui::Level::Benign;
    }
    return WindowManager::TakeEvent();
  }

 protected:
  // The window 215 wide and `height` high, its bar `equate` at the top.
  klv::ui::Control& AddBar(const char* equate, int height) {
    w.place.width = 215;
    w.place.height = height;
    auto& bar = w.add(klv::ui::ControlKind::Progress, equate).place(7, 5, 199, 13);
    bar.range_high = klv::rt::Value(100);
    return bar;
  }
  // The window opened, the work to start once it shows.
  klv::ui::Level OpenToWork() {
    window = &w;
    Open();
    w.post(kWork);
    return klv::ui::Level::Benign;
  }
  virtual void Work() = 0;

 private:
  static constexpr klv::ui::Event kWork = klv::ui::user_event(1500);
};

}  // namespace klvap
