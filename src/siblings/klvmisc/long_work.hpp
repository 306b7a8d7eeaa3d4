#pragma once
// The window of a piece of work that a person waits for without a window of its own (a
// posting between its question and "Posting Complete", the backup before it): nothing for
// its first 2 seconds, then a small window saying how far the work has come, brought up to
// date at most four times a second and closed when the work ends.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace klv::ui {
class Driver;
class Window;
}  // namespace klv::ui

namespace klvmisc {

class LongWork {
 public:
  // The work starts now; `caption` is its window's. Without a window driver on the thread
  // nothing is ever shown. While it lives it is the thread's current work (CurrentLongWork).
  explicit LongWork(std::string caption);
  ~LongWork();  // the window, when it showed, closes
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // Where the work has come to: `done` of `total` (the bar; none while `total` is 0), in
  // the words `words()` makes, which is called only when they are to be shown. Cheap when
  // nothing is shown (a look at the clock): the work calls it for every step.
  template <class Words>
  void at(std::int64_t done, std::int64_t total, Words&& words) {
    if (!driver_) return;
    const Clock::time_point now = Clock::now();
    if (now < next_) return;
    show(now, done, total, words());
  }

  // Whether the window showed (at some time).
  bool shown() const { return window_ != nullptr; }
  // The seconds of work before the window shows (2) and between its updates (0.25); a test
  // makes them fewer so that a short piece of work shows each step. Process-wide.
  static void set_timing(double quiet_seconds, double update_seconds);

 private:
  using Clock = std::chrono::steady_clock;
  void show(Clock::time_point now, std::int64_t done, std::int64_t total, const std::string& words);

  std::string caption_;
  klv::ui::Driver* driver_ = nullptr;
  Clock::time_point next_;
  std::unique_ptr<klv::ui::Window> window_;
  LongWork* outer_ = nullptr;
};

// The work running on this thread in a LongWork (the innermost), for the parts of it that
// tell where they are; nullptr when none runs.
LongWork* CurrentLongWork();

// "1,200": a count as the windows show it.
std::string CountText(std::int64_t n);

}  // namespace klvmisc
