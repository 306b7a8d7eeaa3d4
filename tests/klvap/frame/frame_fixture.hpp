#pragma once
// Helpers of the frame's tests: a script driver that keeps every message box it shows,
// and a halt hook that throws so that a halted call can be seen.
#include <stdexcept>
#include <string>
#include <vector>

#include "klvap/frame/ShowStandardWarning.hpp"
#include "platform/ui/script_driver.hpp"

namespace frame_test {

struct Halted : std::runtime_error {
  explicit Halted(std::string text) : std::runtime_error(std::move(text)) {}
};

// Installs a throwing halt hook while it lives.
struct HaltCatcher {
  HaltCatcher() { previous = klvap::SetHaltHook([](std::string_view t) { throw Halted(std::string(t)); }); }
  ~HaltCatcher() { klvap::SetHaltHook(std::move(previous)); }
  klvap::HaltHook previous;
};

struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  std::vector<klv::ui::PopupMenu> menus;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
  int popup(klv::ui::Window* window, const klv::ui::PopupMenu& menu) override {
    menus.push_back(menu);
    return ScriptDriver::popup(window, menu);
  }
};

}  // namespace frame_test
