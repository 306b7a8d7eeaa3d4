#pragma once
// Help and the other keys every window answers: F1 shows the help topic of the focused
// control, or else the window's ("html/<page>.htm#<anchor>", or a bare page name); F7
// checks the spelling of the focused text or entry control with the checker the program
// installed; a key the program gave a handler (the calculator's) runs that handler on the
// focused control. A Help button presses F1.
#include <functional>
#include <string>
#include <string_view>

namespace klv::ui {

class Window;
class Control;

// The topic F1 shows for `focus` in `window`: the control's own, else the window's.
std::string help_topic(const Window& window, const Control* focus);
// Shows that topic through the thread's driver; false when there is none to show.
bool show_help(const Window& window, const Control* focus);

// A topic as a file under the help folder and the anchor within it: "html/a.htm#x" is
// <folder>/html/a.htm and "x"; a bare name "UpdateAPHist" is <folder>/UpdateAPHist.htm.
// "\" in a topic separates folders as "/" does.
struct HelpFile {
  std::string path;
  std::string anchor;
};
HelpFile help_file(std::string_view folder, std::string_view topic);

// The spelling checker F7 runs on the focused control (installed once by the program;
// empty: F7 does nothing).
using SpellChecker = std::function<void(Window&, Control&)>;
void set_spell_checker(SpellChecker checker);

// A key every window answers with the program's handler, which gets the focused control
// (null when none has the focus). A window's own button or alert on the key comes first.
// An empty handler removes the key.
using WindowKeyHandler = std::function<void(Window&, Control*)>;
void set_window_key(int code, WindowKeyHandler handler);
// Keys window_key answers (F1, F7 and the keys with a handler): a driver passes them to
// the window rather than leaving them to its toolkit.
bool answers_window_key(int code);

// The window's handling of F1, F7 and the handled keys after its own buttons had their chance; true when
// the key was one of them. The help or check itself runs when the window next looks for
// an event (run_window_keys), on the procedure's side rather than inside the driver's
// input.
bool window_key(Window& window, Control* focus, int code);
// Runs what those keys left for this window; true when anything ran.
bool run_window_keys(Window& window);
// Forgets what they left for a window that closes.
void drop_window_keys(const Window& window);

} // namespace klv::ui
