#pragma once
// The script driver: plays a script of user actions against the windows a procedure
// opens, without a display, and keeps a transcript of what was shown.
//
//   ScriptDriver script;                        // installed on this thread while it lives
//   script.type("?APV:VendorName", "Acme Supply")
//         .press("?OK")
//         .answer("&Yes")                       // the message box that OK raises
//         .then([](Window& w) { EXPECT_EQ(w.control("?Total").shown(), "12.50"); });
//   UpdateAPVendor();                           // runs synchronously, playing the script
//   script.verify_done();
//
// Steps act on the active window (the one that waits) in script order, one step each time
// the window waits for the user. Answers are given to message boxes, pop-up menus and
// dialogs in the order they appear, also to a box a step raises at once (an entry that
// refuses the typed text: type(...).answer("&OK", "Due Days")). Every mismatch throws ScriptError at once, with the
// window or box concerned:
// - a window waits and the script has no step left: "waits for input the script did not
//   give". A window with a timer (a progress window) gets Timer events instead while the
//   script has nothing for it: no step left, an answer next, a step on a control it does
//   not have, or an expect_window() naming another window;
// - a message box, menu or dialog appears and the next step is not its answer ("unexpected
//   message box"), or a window waits while the next step answers a box;
// - a step names a control the window does not have, or one that is hidden or disabled.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/drag_out.hpp"
#include "platform/ui/driver.hpp"
#include "platform/ui/window.hpp"

namespace klv::ui {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptDriver : public Driver, public DragOutDriver {
 public:
  ScriptDriver();
  ~ScriptDriver() override;
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // ---- steps on the active window ------------------------------------------------------
  // Focus the control when it does not have the focus (its Selected event runs first),
  // then type the text and leave the control: the variable takes the text through the
  // picture and Accepted follows. A window that takes the focus away again each time the
  // control is given it (five times) fails the step rather than fighting for ever.
  ScriptDriver& type(std::string equate, std::string text);
  // The same with the text in UTF-8, as a desktop hands typed text over: characters the
  // program's character set cannot keep reach the entry as such (Window::input_text_utf8).
  ScriptDriver& type_utf8(std::string equate, std::string utf8);
  ScriptDriver& press(std::string equate);                     // a button: Accepted
  ScriptDriver& key(int code);                                 // on the focused control
  ScriptDriver& key(std::string equate, int code);             // on that control
  ScriptDriver& drop_down(std::string equate);                 // a drop list's or combo's list opens
  // Each character of `text` as a key press on the control (a list's locator).
  ScriptDriver& keys(std::string equate, std::string_view text);
  ScriptDriver& tick(std::string equate, bool on = true);      // check box
  ScriptDriver& choose(std::string equate, std::string text);  // drop list, option, sheet tab, by text
  ScriptDriver& choose(std::string equate, long number);       // ... by number from 1
  ScriptDriver& select_row(std::string equate, long row);      // list row by number
  ScriptDriver& select_row(std::string equate, std::string text);  // first row with a cell `text`
  ScriptDriver& double_click(std::string equate, long row);
  ScriptDriver& double_click(std::string equate, std::string row_text);
  ScriptDriver& click(std::string equate, int button = Key::MouseLeft, long row = 0, int column = 0);
  ScriptDriver& focus(std::string equate);
  ScriptDriver& drop(std::string equate, std::string id, std::string text);
  // Drag from a control (a row of a list: `row`) to another; fails unless the target
  // accepts the source's drag id. `code`: the key held at the drop (Key::Ctrl copies).
  ScriptDriver& drag(std::string source, long source_row, std::string target, long target_row = 0, int code = 0);
  // A left press on a row of a list that the person drags out of the application: the
  // press goes to the list (its own procedure first), the next drag_detect() answers true
  // and the drag out that follows is dropped (`drop` true: the button is released) or
  // cancelled with Escape. What it offered is kept in dragged_out.
  ScriptDriver& drag_out(std::string equate, long row, bool drop = true);
  ScriptDriver& close_window();                                // the window's close box
  ScriptDriver& close_down();                                  // the program closes down
  ScriptDriver& window_focus(bool gained);                     // GainFocus / LoseFocus
  ScriptDriver& timer(int ticks = 1);
  ScriptDriver& resize(int width, int height);
  // The active window must have this title (checked when the step is reached).
  ScriptDriver& expect_window(std::string title);
  // Look at (or act on) the active window when the step is reached; runs also while a
  // message box is waiting for its answer.
  ScriptDriver& then(std::function<void(Window&)> look);

  // ---- answers, in the order the boxes appear --------------------------------------
  // The button by its caption ("&No", "No": '&' and letter case ignored) or its position
  // from 1. `expect` (when given) must occur in the box's text.
  ScriptDriver& answer(std::string caption, std::string expect = {});
  ScriptDriver& answer(int position, std::string expect = {});
  ScriptDriver& close_message(std::string expect = {});        // closed without a button
  ScriptDriver& menu(std::string item);                        // pop-up menu item by text
  ScriptDriver& menu(int item);                                // ... by number; 0 dismisses
  ScriptDriver& choose_file(std::string file);                 // file or folder dialog
  ScriptDriver& choose_date(rt::Date date);                    // the calendar
  ScriptDriver& choose_printer(std::string printer);
  ScriptDriver& cancel_dialog();                               // file, folder, date, printer

  // ---- afterwards ---------------------------------------------------------------------
  bool done() const { return steps_.empty(); }
  // Throws ScriptError naming the steps not played.
  void verify_done() const;
  // What was shown, one line each: open "Title", close "Title", message "Title" [icon]
  // "text" buttons "&Yes|&No" -> 2 "&No", menu "...", file dialog "Title" -> path ...
  // The open line stands where the window opened but names the title the window has
  // when it first waits for the user (procedures set their titles after opening), or
  // when it closes without waiting.
  const std::vector<std::string>& transcript() const { return transcript_; }
  std::string transcript_text() const;
  const std::vector<MessageBox>& messages() const { return messages_; }
  int sounds() const { return sounds_; }
  // The desktop as tests see it: an in-memory clipboard, the mouse position given to
  // windows (none until set) and the help topics shown (also "help <topic>" lines in the
  // transcript).
  std::string clipboard;
  std::optional<WindowPoint> mouse;
  const std::vector<std::string>& help_shown() const { return help_shown_; }
  Cursor cursor_shown() const { return cursor_; }
  // What the drags out of the application offered, in order, with their results.
  std::vector<std::pair<OutgoingDrag, DragResult>> dragged_out;
  // Timer events a window may receive before the script gives up on it.
  int max_timer_ticks = 100000;

  // ---- Driver ----------------------------------------------------------------------
  void opened(Window& window) override;
  void closed(Window& window) override;
  void refresh(Window& window, Control* control) override;
  void wait(Window& window) override;
  int message(const MessageBox& box) override;
  int popup(Window* window, const PopupMenu& menu) override;
  bool file_dialog(FileDialog& dialog) override;
  bool calendar(CalendarDialog& dialog) override;
  bool printer_dialog(PrinterDialog& dialog) override;
  void sound(Sound s) override;
  void cursor(Cursor c) override;
  std::string clipboard_text() override { return clipboard; }
  void set_clipboard_text(const std::string& text) override { clipboard = text; }
  std::optional<WindowPoint> mouse_position(const Window& window) override;
  void show_help(const std::string& topic) override;
  bool drag_detect(Window& window, Control& control) override;
  DragResult drag_out(Window& window, Control& control, const OutgoingDrag& data, DropSource& source) override;

 private:
  enum class StepKind { Input, Look, Message, Menu, File, Date, Printer, CancelDialog };
  struct Step {
    StepKind kind = StepKind::Input;
    std::string what;  // as errors and the transcript name it
    // Input: performs the action; returns true when the step is complete (a type step
    // first gives the focus and completes on the next wait).
    std::function<bool(Window&)> act;
    std::function<void(Window&)> look;
    std::string text;          // caption, item, file, printer, expected text
    std::string expect;
    std::string equate;        // the control an input step acts on
    std::string title;         // the window an expect_window step names
    int number = 0;            // position, item number, date; -1: closed
    bool by_text = false;
  };
  ScriptDriver& add(Step s);
  ScriptDriver& type_text(std::string equate, std::string text, bool utf8);
  void run_looks();
  void tick(Window& window);
  // Writes the window's title into its open line, at its first wait (or its close).
  void name_opening(const Window& window);
  Step take_answer(const std::string& what_appeared, std::initializer_list<StepKind> kinds);
  [[noreturn]] void fail(const std::string& why) const;
  static Control& usable(Window& w, const std::string& equate);
  // A click with `button` on a list row given by number or by a cell's text.
  ScriptDriver& click_row(std::string equate, long row, int button, const char* verb);
  ScriptDriver& click_row(std::string equate, std::string text, int button, const char* verb);

  std::deque<Step> steps_;   // front is next
  std::vector<std::string> transcript_;
  // Windows opened that have not waited yet, with their open line in the transcript.
  std::map<const Window*, std::size_t> untitled_;
  std::vector<MessageBox> messages_;
  int sounds_ = 0;
  std::vector<std::string> help_shown_;
  Cursor cursor_ = Cursor::Normal;
  int ticks_ = 0;
  Window* ticking_ = nullptr;
  Driver* previous_ = nullptr;
  // A drag_out step played: the control pressed and whether it ends in a drop.
  std::string drag_from_;
  bool drag_drops_ = true;
  bool drag_detected_ = false;
};

} // namespace klv::ui
