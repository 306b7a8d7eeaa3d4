#pragma once
// A script for a held station whose clerk waits at a message box: at the first box whose
// text begins with the given words, the station runs its hold (says it holds and waits for
// the test's go) before the box is answered as the script says. So a test keeps a station
// at a question while another station writes.
#include <functional>
#include <string>
#include <utility>

#include "platform/ui/script_driver.hpp"

namespace klv_test {

class HeldAtBox : public klv::ui::ScriptDriver {
 public:
  HeldAtBox(std::string at, std::function<void()> hold) : at_(std::move(at)), hold_(std::move(hold)) {}
  int message(const klv::ui::MessageBox& box) override {
    if (hold_ && box.text.rfind(at_, 0) == 0) std::exchange(hold_, nullptr)();
    return ScriptDriver::message(box);
  }

 private:
  std::string at_;
  std::function<void()> hold_;
};

}  // namespace klv_test
