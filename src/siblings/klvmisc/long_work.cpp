// The window of a long piece of work without a window of its own: shown past its first
// seconds, told where the work is, closed with it.
#include "siblings/klvmisc/long_work.hpp"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/ui/driver.hpp"
#include "platform/ui/window.hpp"

namespace klvmisc {

namespace {

thread_local LongWork* t_current = nullptr;
std::atomic<double> g_quiet_seconds{2.0};
// The window follows the work at most this often: each update goes to the screen, and the
// work must not wait for it.
std::atomic<double> g_update_seconds{0.25};

std::chrono::steady_clock::duration seconds(const std::atomic<double>& s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(s.load(std::memory_order_relaxed)));
}

}  // namespace

LongWork::LongWork(std::string caption)
    : caption_(std::move(caption)),
      driver_(klv::ui::installed_driver()),
      next_(Clock::now() + seconds(g_quiet_seconds)),
      outer_(t_current) {
  t_current = this;
}

LongWork::~LongWork() {
  t_current = outer_;
  if (window_) window_->close();
}

void LongWork::set_timing(double quiet_seconds, double update_seconds) {
  g_quiet_seconds.store(quiet_seconds, std::memory_order_relaxed);
  g_update_seconds.store(update_seconds, std::memory_order_relaxed);
}

void LongWork::show(Clock::time_point now, std::int64_t done, std::int64_t total, const std::string& words) {
  next_ = now + seconds(g_update_seconds);
  // A driver put in place since the work began (or taken away) is not this work's.
  if (klv::ui::installed_driver() != driver_) return;
  if (!window_) {
    window_ = std::make_unique<klv::ui::Window>(caption_);
    klv::ui::Window& w = *window_;
    w.place.width = 224;
    w.place.height = 44;
    w.add(klv::ui::ControlKind::String, "?Doing").place(8, 8, 208, 10);
    auto& bar = w.add(klv::ui::ControlKind::Progress, "?Progress").place(8, 24, 208, 12);
    bar.range_high = klv::rt::Value(100);
  }
  klv::ui::Window& w = *window_;
  w.control("?Doing").text = words;
  auto& bar = w.control("?Progress");
  bar.hidden = total <= 0;
  bar.progress = total > 0 ? static_cast<long>(std::clamp<std::int64_t>(done, 0, total) * 100 / total) : 0;
  if (w.is_open()) w.display();
  else w.open();
}

LongWork* CurrentLongWork() { return t_current; }

std::string CountText(std::int64_t n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace klvmisc
