#pragma once
// The progress window of a report run and its cancel questions.
//
// A report procedure reads its records in batches on the progress window's timer, so the
// window stays responsive and the user can cancel:
//
//   ReportProgress progress(strings, /*previewing=*/true);
//   progress.set_total(APINV.records());
//   RunEnd end = progress.run([&] { return next_record(); },   // false: no more records
//                             [&] { return sink.files().size() > 0; });
//
// run() opens the window, calls the record function `batch` times per timer tick (25 by
// default; 1 after the user confirmed a cancel), redraws the thermometer and the percent
// text when the percent changes, and answers how the run ended. Escape acts as the Cancel
// button. The texts come from the caller (the library's frame loads them from its ini
// file), so an installation can reword them.
#include <functional>
#include <string>

#include "platform/ui/window.hpp"

namespace klv::report {

// The display strings the progress window and its questions show.
struct ReportStrings {
  std::string title_preview = "Generating Report";   // window title while previewing
  std::string title_print = "Printing Report";       // ... while printing
  std::string pct_text = "% Completed";              // after the percent
  std::string user_text;                             // the window's user text
  std::string cancel_title = "Question";
  std::string cancel_text = "Are you sure you want to CANCEL this Report?";
  std::string partial_title = "Question";
  std::string partial_text = "Report Cancellation Requested!||Preview Report generated so far?";
  std::string buttons_yes_no = "&Yes|&No";
  std::string buttons_yes_no_ignore = "&Yes|&No|&Ignore";
};

enum class RunEnd {
  Completed,       // every record was read
  Cancelled,       // the user cancelled: nothing is to be output (unless the caller prints
                   // the pages made so far; see escaped())
  PartialPreview,  // the user cancelled and asked to preview the pages made so far
};

class ReportProgress {
 public:
  // Equates of the window's controls.
  static constexpr const char* THERMOMETER = "?Progress:Thermometer";
  static constexpr const char* USER_STRING = "?Progress:UserString";
  static constexpr const char* PCT_TEXT = "?Progress:PctText";
  static constexpr const char* CANCEL = "?Progress:Cancel";

  ReportProgress(ReportStrings strings, bool previewing);

  // Records per timer tick (25); after a confirmed cancel the run reads one per tick.
  long batch = 25;
  // The cancel confirmation's icon and default button (No).
  ui::MessageIcon cancel_icon = ui::MessageIcon::Question;
  int cancel_default = 2;
  // Hundredths of a second between ticks.
  int timer = 1;

  // What 100% is: a record count, or a file size in bytes (then the record function
  // calls advance() with each record's size and count_records is false).
  void set_total(long long total) { total_ = total; }
  bool count_records = true;
  void advance(long long amount) { done_ += amount; }
  long long done() const { return done_; }
  // processed / total × 100, whole, at most 100; 0 without a total.
  int percent() const;

  // The window title (the display strings' title for the mode unless replaced); a run
  // may change it between its phases, the open window taking it at once.
  void set_title(std::string title);
  const std::string& title() const { return title_; }

  // Runs the window until the records end or the user cancels. `record` reads and
  // processes one record and answers false when there was none left. `has_pages`
  // answers whether the run has made a page yet (the partial-preview question is asked
  // only then, and only when previewing).
  RunEnd run(const std::function<bool()>& record, const std::function<bool()>& has_pages);

  // The last key of the run was Escape (the user cancelled with it): a run that prints
  // directly then prints nothing.
  bool escaped() const { return escaped_; }
  // The times the thermometer and percent text were redrawn.
  int redraws() const { return redraws_; }

 private:
  void show_percent(ui::Window& w);
  // The user asked to cancel: true when the loop is to end (end_ is set).
  bool ask_cancel(const std::function<bool()>& has_pages);

  ReportStrings strings_;
  bool previewing_;
  std::string title_;
  ui::Window* window_ = nullptr;  // while run() is on
  long long total_ = 0;
  long long done_ = 0;
  int shown_percent_ = -1;
  int redraws_ = 0;
  bool escaped_ = false;
  RunEnd end_ = RunEnd::Completed;
};

}  // namespace klv::report
