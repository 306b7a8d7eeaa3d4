#pragma once
// Message boxes and the standard dialogs, as procedures call them. Each runs modally
// through the thread's driver and returns when it is answered.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/driver.hpp"

namespace klv::ui {

// A message box with a caption list ("&Yes|&No|&Cancel"), answered by position: the
// first button is 1. An empty list gives one "&OK" button. default_button counts from 1.
int message(std::string_view text, std::string_view title, MessageIcon icon,
            std::string_view buttons, int default_button = 1);
// A message box with a set of standard buttons (Button::Yes + Button::No), answered by
// the value of the button pressed. default_button is a value (Button::No); 0: the first.
int message(std::string_view text, std::string_view title, MessageIcon icon, int buttons,
            int default_button = 0);
// One OK button. A box given no title takes the title of the window it is shown over.
int message(std::string_view text, std::string_view title = {}, MessageIcon icon = MessageIcon::None);
// A box with a picture of the library or a file as its icon ("~bell.ico", "ap.ico").
int message(std::string_view text, std::string_view title, std::string_view icon_picture,
            std::string_view buttons, int default_button = 1);

// What every message box passes through, process-wide (set once at start-up; empty
// functions remove it). `before` may change the box's text and title, and answers false
// for a box not to be shown at all: it then answers its default button. `after` is told
// each box shown, once it was answered.
struct MessageFilter {
  std::function<bool(MessageBox&)> before;
  std::function<void(const MessageBox&)> after;
};
void set_message_filter(MessageFilter filter);

// A pop-up menu ("&Copy|Cu&t|-|~Paste"): the chosen item's number from 1 (separators
// are not counted) or 0 when dismissed. x and y: where to show it (-1: at the mouse).
int popup(std::string_view menu, int x = -1, int y = -1);

// File, folder, date and printer choices: true when the user chose; the choice is left in
// `file`, `folder`, `date` or `printer`, which keep their values otherwise.
bool file_dialog(std::string_view title, std::string& file, std::string_view filter,
                 bool save = false, bool multiple = false);
bool folder_dialog(std::string_view title, std::string& folder);
bool calendar(rt::Date& date, std::string_view title = "Select a Date");
bool printer_dialog(std::string& printer, std::string_view title = "Print Setup");

void beep(Sound s = Sound::Beep);

// The wait cursor while the object lives; the previous cursor comes back afterwards.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Cursor previous_;
};
void set_cursor(Cursor c);
Cursor current_cursor();

// A caption without its access-key marks: "&&" shows one "&", a single "&" is dropped.
std::string strip_access_key(std::string_view caption);
// The access key of a caption (upper case), or 0.
char access_key(std::string_view caption);

} // namespace klv::ui
