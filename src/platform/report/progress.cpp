// The progress window of a report run: the percent shown, the cancel questions with the
// pages made so far, and the run of the records on the window's timer until the end or a
// cancel.
#include "platform/report/progress.hpp"

#include <algorithm>

#include "platform/ui/dialogs.hpp"

namespace klv::report {

ReportProgress::ReportProgress(ReportStrings strings, bool previewing)
    : strings_(std::move(strings)), previewing_(previewing) {
  title_ = previewing_ ? strings_.title_preview : strings_.title_print;
}

void ReportProgress::set_title(std::string title) {
  title_ = std::move(title);
  if (window_) window_->title = title_;
}

int ReportProgress::percent() const {
  if (total_ <= 0 || done_ <= 0) return 0;
  const long long p = done_ * 100 / total_;
  return static_cast<int>(std::min<long long>(p, 100));
}

void ReportProgress::show_percent(ui::Window& w) {
  const int p = percent();
  if (p == shown_percent_) return;
  shown_percent_ = p;
  ++redraws_;
  w.control(THERMOMETER).progress = p;
  // The percent in three places, then the display strings' text: "  7% Completed".
  std::string n = std::to_string(p);
  if (n.size() < 3) n.insert(0, 3 - n.size(), ' ');
  w.control(PCT_TEXT).text = n + strings_.pct_text;
  w.display();
}

bool ReportProgress::ask_cancel(const std::function<bool()>& has_pages) {
  if (ui::message(strings_.cancel_text, strings_.cancel_title, cancel_icon, strings_.buttons_yes_no,
                  cancel_default) != 1)
    return false;  // No: the run goes on
  batch = 1;
  if (!previewing_ || !has_pages()) {
    end_ = RunEnd::Cancelled;
    return true;
  }
  switch (ui::message(strings_.partial_text, strings_.partial_title, ui::MessageIcon::Question,
                      strings_.buttons_yes_no_ignore)) {
    case 1:
      end_ = RunEnd::PartialPreview;
      return true;
    case 3:
      return false;  // Ignore: the run goes on
    default:
      end_ = RunEnd::Cancelled;
      return true;
  }
}

RunEnd ReportProgress::run(const std::function<bool()>& record, const std::function<bool()>& has_pages) {
  ui::Window w(title_);
  window_ = &w;
  struct Forget {
    ui::Window*& window;
    ~Forget() { window = nullptr; }
  } forget{window_};
  w.timer = timer;
  // The layout in dialog units: 142 by 59, the thermometer between the two texts.
  w.place.width = 142;
  w.place.height = 59;
  w.add(ui::ControlKind::Progress, THERMOMETER).place(15, 15, 111, 12).range_high = rt::Value(100);
  w.add(ui::ControlKind::String, USER_STRING, strings_.user_text).place(0, 3, 141, 10);
  w.add(ui::ControlKind::String, PCT_TEXT, "").place(0, 30, 141, 10);
  w.add(ui::ControlKind::Button, CANCEL, "Cancel").place(45, 42, 50, 15).hot_key(ui::Key::Esc);
  end_ = RunEnd::Completed;
  escaped_ = false;
  shown_percent_ = -1;
  bool finished = false;
  while (w.accept()) {
    switch (w.event()) {
      case ui::Event::OpenWindow:
        show_percent(w);
        break;
      case ui::Event::Timer: {
        if (finished) break;
        for (long i = 0; i < batch; ++i) {
          if (!record()) {
            finished = true;
            break;
          }
          if (count_records) ++done_;
        }
        show_percent(w);
        if (finished) {
          w.timer = 0;
          end_ = RunEnd::Completed;
          w.post(ui::Event::CloseWindow);
        }
        break;
      }
      case ui::Event::Accepted:
      case ui::Event::CloseWindow: {
        if (w.event() == ui::Event::Accepted && w.field() != CANCEL) break;
        if (w.event() == ui::Event::CloseWindow) {
          if (finished) break;  // our own close at the end of the records
          w.cycle();            // the close box cancels like the button
        }
        const bool by_escape = w.keycode() == ui::Key::Esc;
        w.clear_keycode();
        if (ask_cancel(has_pages)) {
          escaped_ = by_escape && end_ == RunEnd::Cancelled;
          w.timer = 0;
          finished = true;
          w.post(ui::Event::CloseWindow);
        }
        break;
      }
      default:
        break;
    }
  }
  return end_;
}

}  // namespace klv::report
