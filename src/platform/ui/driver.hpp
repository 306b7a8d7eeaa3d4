#pragma once
// The driver: what shows the window model to someone and brings their actions back.
//
// Everything a window, a message box or a dialog needs from the screen goes through this
// one interface. The script driver (script_driver.hpp) plays a script for tests and the
// robot; the Qt front end shows the same model to a person. A driver needs nothing else
// from the model than Window's public reading functions and its input functions
// (Window::input_*), which turn a user's action into the window system's events.
//
// Threading: a procedure's code, its windows and the driver it uses live on one thread.
// current_driver() is per thread.
#include <optional>
#include <string>
#include <vector>

#include "platform/rt/types.hpp"

namespace klv::ui {

class Window;
class Control;

enum class MessageIcon { None, Information, Question, Exclamation, Hand, Tick, Asterisk, Custom };

// Standard buttons of a message box, answered by value.
namespace Button {
inline constexpr int Ok = 1;
inline constexpr int Yes = 2;
inline constexpr int No = 4;
inline constexpr int Abort = 8;
inline constexpr int Retry = 16;
inline constexpr int Ignore = 32;
inline constexpr int Cancel = 64;
} // namespace Button

struct MessageBox {
  std::string text;                  // as given: "|" starts a new line
  std::string title;
  MessageIcon icon = MessageIcon::None;
  std::string icon_name;             // the picture of a Custom icon ("ap.ico", "~bell.ico")
  // The buttons as shown, in order ("&Yes", "&No"), and the answer each gives: its
  // position (1, 2...) for a caption list, its value (Button::Yes...) for a standard set.
  std::vector<std::string> buttons;
  std::vector<int> answers;
  int default_button = 1;            // position in buttons, from 1
  // The answer when the box is closed without a button: the Cancel button's answer
  // when it has one, else 0.
  int closed_answer = 0;

  // The text's lines: "|" breaks a line, "||" leaves an empty one.
  std::vector<std::string> lines() const;
  std::string icon_text() const;
};

struct PopupItem {
  std::string text;      // with its '&' marks
  bool separator = false;
  bool disabled = false; // the item began with '~'
  bool checked = false;  // the item began with '+' (shown ticked)
  std::string accelerator; // text after a tab
  int number = 0;        // answer when chosen (separators are not counted); 0 for separators
};

struct PopupMenu {
  std::string text;      // as given
  std::vector<PopupItem> items;
  int x = -1, y = -1;    // where to show it; -1: at the mouse
  static PopupMenu parse(const std::string& text);
  // Number of the enabled item whose text (with or without its '&' marks, ignoring case)
  // is `caption`; 0 when there is none.
  int find(const std::string& caption) const;
};

struct FileDialog {
  std::string title;
  std::string filter;    // "description|pattern|description|pattern", patterns joined by ";"
  std::string file;      // in: the starting file or folder; out: the choice
  bool save = false;
  bool multiple = false; // several files: "folder|name|name"
  bool folders = false;  // choose a folder
  bool keep_folder = true; // the process's current folder is left as it was
  bool long_names = true;

  // Pairs (description, patterns) of the filter.
  std::vector<std::pair<std::string, std::string>> filters() const;
};

struct CalendarDialog {
  std::string title = "Select a Date";
  rt::Date date = 0;     // in: the date to show (0: today); out: the choice
};

struct PrinterDialog {
  std::string title = "Print Setup";
  std::string printer;   // in: the current printer; out: the choice
};

// A point in a window's units (those of the controls' x, y, width and height).
struct WindowPoint {
  int x = 0, y = 0;
};

enum class Cursor { Normal, Wait };
enum class Sound { Beep, Exclamation, Asterisk, Error, Question };

class Driver {
 public:
  virtual ~Driver() = default;

  // A window was opened (it is now the active window) or closed.
  virtual void opened(Window& window) = 0;
  virtual void closed(Window& window) = 0;
  // The procedure redisplayed a control (nullptr: the whole window). A driver may also
  // read the whole window again whenever it waits.
  virtual void refresh(Window& window, Control* control) = 0;
  // The window waits for the user: return after giving it at least one event through
  // its input functions (or after posting its Timer event when its timer is due).
  // Throws when no input can come.
  virtual void wait(Window& window) = 0;

  // Modal boxes and dialogs. message() answers a value from box.answers, or
  // box.closed_answer; the dialogs answer whether a choice was made (and leave it in the
  // structure); popup() the chosen item's number or 0.
  virtual int message(const MessageBox& box) = 0;
  virtual int popup(Window* window, const PopupMenu& menu) = 0;
  virtual bool file_dialog(FileDialog& dialog) = 0;
  virtual bool calendar(CalendarDialog& dialog) = 0;
  virtual bool printer_dialog(PrinterDialog& dialog) = 0;

  virtual void sound(Sound s) = 0;
  virtual void cursor(Cursor c) = 0;

  // The desktop's text clipboard. A driver without a desktop keeps none: reading answers
  // empty text and setting is ignored.
  virtual std::string clipboard_text() { return {}; }
  virtual void set_clipboard_text(const std::string& text) { (void)text; }
  // Where the mouse is over the window, in its units; nothing when it is not known.
  virtual std::optional<WindowPoint> mouse_position(const Window& window) {
    (void)window;
    return std::nullopt;
  }
  // Show a help topic ("html/page.htm#anchor"). A driver without help ignores it.
  virtual void show_help(const std::string& topic) { (void)topic; }
};

// The driver of this thread. Throws std::logic_error when none is installed.
Driver& current_driver();
Driver* installed_driver();
// Installs a driver for this thread; returns the previous one.
Driver* install_driver(Driver* driver);

} // namespace klv::ui
