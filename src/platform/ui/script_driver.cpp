// The script driver: the steps of a script played against the windows a procedure opens
// (typing, pressing, choosing rows, answering boxes and dialogs), the checks a step makes
// on the window, and the transcript of what was shown.
#include "platform/ui/script_driver.hpp"

#include <cctype>

#include "platform/rt/encoding.hpp"
#include "platform/ui/dialogs.hpp"

namespace klv::ui {

namespace {

// How often a type step gives its control the focus before it takes the window's moving
// it away again as a fight it cannot win.
constexpr int kMaxFocusTries = 5;

// Both sides of a caption comparison go through here, so a script's "ok" matches a button shown as
// "OK  ". Trailing blanks are dropped, leading ones stay. The cast to unsigned char is needed
// because tolower is undefined for negative values, which accented characters in a signed char
// would be.
std::string plain_lower(std::string_view s) {
  std::string out = strip_access_key(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The bar goes before every element but the first: {"Yes", "No"} gives "Yes|No", and an empty list
// gives an empty text.
std::string join_bar(const std::vector<std::string>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "|" : "") + v[i];
  return out;
}

} // namespace

// The driver found in place is remembered, so drivers can be nested in scopes and the outer one
// takes over again afterwards.
ScriptDriver::ScriptDriver() { previous_ = install_driver(this); }

ScriptDriver::~ScriptDriver() {
  // Puts the earlier driver back only while this one is still installed; a driver installed since
  // then stays in place.
  if (installed_driver() == this) install_driver(previous_);
}

// Always throws, so callers use it as the end of a path and go on without a return or a null check
// after it. The last lines of the transcript are added to show what led up to the failure.
void ScriptDriver::fail(const std::string& why) const {
  std::string msg = why;
  if (!transcript_.empty()) {
    msg += "\nso far:";
    // At most eight lines are shown: with 20 in the transcript the loop starts at 12. The size is
    // compared first because the subtraction is unsigned and would wrap for a shorter transcript.
    const std::size_t from = transcript_.size() > 8 ? transcript_.size() - 8 : 0;
    for (std::size_t i = from; i < transcript_.size(); ++i) msg += "\n  " + transcript_[i];
  }
  throw ScriptError(msg);
}

// Step actions look up their control here when they are played, not when the script is built, so a
// control may still be hidden while the script is written down. It throws ScriptError directly
// instead of calling fail(), as the actions call it without holding the driver; these messages
// therefore carry no transcript.
Control& ScriptDriver::usable(Window& w, const std::string& equate) {
  Control* c = w.find(equate);
  if (!c) throw ScriptError("window " + quote(w.title) + " has no control " + equate);
  if (!c->visible()) throw ScriptError("control " + equate + " of window " + quote(w.title) + " is hidden");
  if (!c->enabled()) throw ScriptError("control " + equate + " of window " + quote(w.title) + " is disabled");
  return *c;
}

// Steps are played in the order they are added. Returning the driver lets a script be written as
// one chain of calls.
ScriptDriver& ScriptDriver::add(Step s) {
  steps_.push_back(std::move(s));
  return *this;
}

// ---- steps -----------------------------------------------------------------------------

ScriptDriver& ScriptDriver::type(std::string equate, std::string text) { return type_text(std::move(equate), std::move(text), false); }

ScriptDriver& ScriptDriver::type_utf8(std::string equate, std::string utf8) {
  return type_text(std::move(equate), std::move(utf8), true);
}

// Shared by type() and type_utf8(). The action may need several turns: while the control lacks the
// focus it asks for it and returns false, upon which wait() puts the step back at the front of the
// queue and the window can handle its events before the step is tried again.
ScriptDriver& ScriptDriver::type_text(std::string equate, std::string text, bool utf8) {
  Step s;
  s.equate = equate;
  // The description is converted to cp1252 for the transcript and messages; the action keeps the
  // text in the encoding it was given.
  s.what = "type " + quote(utf8 ? rt::utf8_to_cp1252(text) : text) + " into " + equate;
  // The count of focus tries lives in the closure, hence mutable. It survives between tries
  // because wait() moves the same step out of the queue and back.
  s.act = [equate, text, utf8, given = 0](Window& w) mutable {
    Control& c = usable(w, equate);
    // Being an input control is not enough: lists, checks, options and drop lists take input too,
    // but by choosing and not by typing.
    if (!c.is_input() || c.kind() == ControlKind::List || c.kind() == ControlKind::Check ||
        c.kind() == ControlKind::Option || c.kind() == ControlKind::DropList)
      throw ScriptError("cannot type into " + equate + ", a " + kind_name(c.kind()));
    if (c.read_only) throw ScriptError("control " + equate + " of window " + quote(w.title) + " is read-only");
    if (w.focus() != &c) {
      // A window that moves the focus on as soon as the entry gets it would have the
      // focus handed back for ever: after a few tries the step fails instead.
      if (given >= kMaxFocusTries) {
        // May be null when no control has the focus, which the message words as "away".
        const Control* now = w.focus();
        throw ScriptError("cannot type into " + equate + " of window " + quote(w.title) + ": the window moved the focus " +
                          (now ? "to " + now->equate() + " " : "away ") + "each of the " +
                          std::to_string(kMaxFocusTries) + " times " + equate + " was given it");
      }
      // Counts the tries already made: the focus is given at 0 to 4, and a sixth turn that still
      // finds it elsewhere throws.
      ++given;
      w.input_focus(c);
      return false;  // the Selected event runs before the typing
    }
    if (utf8)
      w.input_text_utf8(c, text);
    else
      w.input_text(c, text);
    // Comes after the text is in, so that completing the entry works on the new text.
    w.input_complete(c);
    return true;
  };
  return add(std::move(s));
}

// The kind is checked when the step is played, so a wrong equate or a non-button fails at that
// point of the script with both named.
ScriptDriver& ScriptDriver::press(std::string equate) {
  Step s;
  s.equate = equate;
  s.what = "press " + equate;
  s.act = [equate](Window& w) {
    Control& c = usable(w, equate);
    if (c.kind() != ControlKind::Button) throw ScriptError("cannot press " + equate + ", a " + kind_name(c.kind()));
    w.input_press(c);
    return true;
  };
  return add(std::move(s));
}

// Sends the key to the window as a whole. The step has no equate, so wait() does not hold it back
// for another window: whichever window waits next gets it.
ScriptDriver& ScriptDriver::key(int code) {
  Step s;
  s.what = "key " + key_name(code);
  s.act = [code](Window& w) {
    w.input_key(code);
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::drop_down(std::string equate) {
  Step s;
  s.equate = equate;
  s.what = "drop down " + equate;
  s.act = [equate](Window& w) {
    w.input_drop_down(usable(w, equate));
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::key(std::string equate, int code) {
  Step s;
  s.equate = equate;
  s.what = "key " + key_name(code) + " on " + equate;
  s.act = [equate, code](Window& w) {
    w.input_key(usable(w, equate), code);
    return true;
  };
  return add(std::move(s));
}

// Adds one key step per character, so the window can handle its events between two characters. The
// characters are checked while the script is built: one without a key throws at once, not during
// play. An empty text adds no step.
ScriptDriver& ScriptDriver::keys(std::string equate, std::string_view text) {
  for (const char ch : text) {
    const int code = char_key(ch);
    if (code == 0) throw ScriptError(std::string("no key types the character '") + ch + "'");
    key(equate, code);
  }
  return *this;
}

// One step for both directions; on is the state wanted afterwards, passed to the window as it is,
// not a toggle.
ScriptDriver& ScriptDriver::tick(std::string equate, bool on) {
  Step s;
  s.equate = equate;
  s.what = std::string(on ? "tick " : "untick ") + equate;
  s.act = [equate, on](Window& w) {
    Control& c = usable(w, equate);
    if (c.kind() != ControlKind::Check) throw ScriptError("cannot tick " + equate + ", a " + kind_name(c.kind()));
    w.input_check(c, on);
    return true;
  };
  return add(std::move(s));
}

// Picks a choice by its caption, ignoring case and trailing blanks; the first match decides.
// Sheets are handled apart because their choices are tabs, which can be hidden, while other
// controls offer choice texts.
ScriptDriver& ScriptDriver::choose(std::string equate, std::string text) {
  Step s;
  s.equate = equate;
  s.what = "choose " + quote(text) + " in " + equate;
  s.act = [equate, text](Window& w) {
    Control& c = usable(w, equate);
    const std::string want = plain_lower(text);
    if (c.kind() == ControlKind::Sheet) {
      // A wizard sheet has no headers a user could click, so the script may not switch its tabs
      // this way either.
      if (c.wizard) throw ScriptError(equate + " shows no tab headers to choose from");
      const auto tabs = c.tabs();
      for (std::size_t i = 0; i < tabs.size(); ++i)
        if (plain_lower(tabs[i]->text) == want) {
          if (tabs[i]->hidden) throw ScriptError("tab " + quote(text) + " of " + equate + " is hidden");
          // Tabs are indexed from 0 and choices numbered from 1, so the tab at index 2 is choice
          // 3.
          w.input_choose(c, static_cast<long>(i) + 1);
          return true;
        }
      throw ScriptError(equate + " has no tab " + quote(text));
    }
    for (long n = 1; n <= c.choice_count(); ++n)
      if (plain_lower(c.choice_text(n)) == want) {
        // Choice n of an option belongs to the radio at index n - 1. The option itself may be
        // enabled while this one radio is not, which usable() cannot see.
        if (c.kind() == ControlKind::Option && !c.radios()[static_cast<std::size_t>(n - 1)]->enabled())
          throw ScriptError("choice " + quote(text) + " of " + equate + " is disabled");
        w.input_choose(c, n);
        return true;
      }
    throw ScriptError(equate + " has no choice " + quote(text));
  };
  return add(std::move(s));
}

// Picks by position, from 1. For a sheet the number is a place among all its tabs, hidden ones
// counted, so it matches the numbering the overload for captions passes on.
ScriptDriver& ScriptDriver::choose(std::string equate, long number) {
  Step s;
  s.equate = equate;
  s.what = "choose number " + std::to_string(number) + " in " + equate;
  s.act = [equate, number](Window& w) {
    Control& c = usable(w, equate);
    if (c.kind() == ControlKind::Sheet && c.wizard) throw ScriptError(equate + " shows no tab headers to choose from");
    const long count = c.kind() == ControlKind::Sheet ? static_cast<long>(c.tabs().size()) : c.choice_count();
    // With three choices 1 to 3 pass; 0 and 4 throw, and so does any number on an empty control.
    if (number < 1 || number > count)
      throw ScriptError(equate + " has " + std::to_string(count) + " choices, not " + std::to_string(number));
    w.input_choose(c, number);
    return true;
  };
  return add(std::move(s));
}

// Common part of select_row() and double_click(), which differ in the mouse button code and in the
// verb; the verb serves the description alone. The click lands in column 1.
ScriptDriver& ScriptDriver::click_row(std::string equate, long row, int button, const char* verb) {
  Step s;
  s.equate = equate;
  s.what = std::string(verb) + " row " + std::to_string(row) + " of " + equate;
  s.act = [equate, row, button](Window& w) {
    Control& c = usable(w, equate);
    // Checked against the rows present when the step is played, so rows added by earlier steps
    // count.
    if (row < 1 || row > c.row_count())
      throw ScriptError(equate + " has " + std::to_string(c.row_count()) + " rows, not row " + std::to_string(row));
    w.input_mouse(c, button, row, 1);
    return true;
  };
  return add(std::move(s));
}

// Finds the row by its text when the step is played, which keeps a script independent of the row
// order.
ScriptDriver& ScriptDriver::click_row(std::string equate, std::string text, int button, const char* verb) {
  Step s;
  s.equate = equate;
  s.what = std::string(verb) + " the row " + quote(text) + " of " + equate;
  s.act = [equate, text, button](Window& w) {
    Control& c = usable(w, equate);
    const long row = c.find_row(text);
    // Rows are numbered from 1, so 0 is free to mean that no row was found.
    if (row == 0) throw ScriptError(equate + " has no row showing " + quote(text));
    w.input_mouse(c, button, row, 1);
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::select_row(std::string equate, long row) {
  return click_row(std::move(equate), row, Key::MouseLeft, "select");
}

ScriptDriver& ScriptDriver::select_row(std::string equate, std::string text) {
  return click_row(std::move(equate), std::move(text), Key::MouseLeft, "select");
}

ScriptDriver& ScriptDriver::double_click(std::string equate, long row) {
  return click_row(std::move(equate), row, Key::MouseLeft2, "double-click");
}

ScriptDriver& ScriptDriver::double_click(std::string equate, std::string row_text) {
  return click_row(std::move(equate), std::move(row_text), Key::MouseLeft2, "double-click");
}

// The general click: row and column go to the window as given, without the range check click_row()
// makes.
ScriptDriver& ScriptDriver::click(std::string equate, int button, long row, int column) {
  Step s;
  s.equate = equate;
  s.what = "click " + key_name(button) + " on " + equate;
  s.act = [equate, button, row, column](Window& w) {
    w.input_mouse(usable(w, equate), button, row, column);
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::focus(std::string equate) {
  Step s;
  s.equate = equate;
  s.what = "focus " + equate;
  s.act = [equate](Window& w) {
    w.input_focus(usable(w, equate));
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::drop(std::string equate, std::string id, std::string text) {
  Step s;
  s.equate = equate;
  s.what = "drop " + quote(id) + " " + quote(text) + " on " + equate;
  s.act = [equate, id, text](Window& w) {
    Control& c = usable(w, equate);
    // The window gives no direct answer to a drop, so acceptance is read from its event queue: if
    // the count of pending events is the same afterwards, the drop raised nothing and the step
    // fails.
    const std::size_t before = w.pending();
    w.input_drop(c, id, text);
    if (w.pending() == before) throw ScriptError(equate + " does not accept the drop id " + quote(id));
    return true;
  };
  return add(std::move(s));
}

// Plays a drag that leaves the window, in stages: the step arms the drag and presses the mouse,
// drag_detect() confirms the press as a drag, and the other drag_out() acts out its end. If the
// window does not ask drag_detect() about the press, the next wait() fails.
ScriptDriver& ScriptDriver::drag_out(std::string equate, long row, bool drop) {
  Step s;
  s.equate = equate;
  s.what = "drag row " + std::to_string(row) + " of " + equate + " out" + (drop ? "" : " and cancel");
  s.act = [this, equate, row, drop](Window& w) {
    Control& c = usable(w, equate);
    if (row < 1 || row > c.row_count())
      throw ScriptError(equate + " has " + std::to_string(c.row_count()) + " rows, not row " + std::to_string(row));
    // The three fields must be set before the press, since the window may ask drag_detect() as
    // soon as it gets it.
    drag_from_ = equate;
    drag_drops_ = drop;
    drag_detected_ = false;
    w.input_mouse(c, Key::MouseLeft, row, 1);
    return true;
  };
  return add(std::move(s));
}

bool ScriptDriver::drag_detect(Window&, Control& control) {
  // Only the press of a drag_out step is a drag; any other press is released in place.
  if (drag_from_.empty() || control.equate() != drag_from_) return false;
  // Remembered so that drag_out() can tell a drag begun by a step from one the window started by
  // itself, and wait() a press that was ignored.
  drag_detected_ = true;
  return true;
}

// Stands in for the user during the drag: it puts the moves to the source, which decides how the
// drag ends, and records the data with the outcome.
DragResult ScriptDriver::drag_out(Window&, Control& control, const OutgoingDrag& data, DropSource& source) {
  if (!drag_detected_ || control.equate() != drag_from_)
    fail("a drag out of " + control.equate() + " started without a drag_out step");
  const bool drop = drag_drops_;
  // Disarmed before the source is asked anything; a name left here would make the next wait()
  // treat the drag as still open. The wish to drop was copied just above.
  drag_from_.clear();
  drag_detected_ = false;
  // The pointer moves with the button held, then the button is released or Escape pressed.
  DragStep step = source.query_continue(false, true);
  // The first argument says whether Escape is pressed, the second whether the button is held. The
  // source is asked again only if it wants to continue; if it ended the drag at the first move,
  // that answer stands.
  if (step == DragStep::Continue) step = drop ? source.query_continue(false, false) : source.query_continue(true, true);
  // Anything but Drop counts as cancelled, so a step that meant to drop still reports a cancelled
  // drag when the source refuses.
  const DragResult result = step == DragStep::Drop ? DragResult::Dropped : DragResult::Cancelled;
  dragged_out.emplace_back(data, result);
  transcript_.push_back("drag out " + control.equate() + " " + quote(data.text) +
                        (result == DragResult::Dropped ? " -> dropped" : " -> cancelled"));
  return result;
}

// Drags between two controls of the same window; drag_out() is for drags that leave it.
ScriptDriver& ScriptDriver::drag(std::string source, long source_row, std::string target, long target_row, int code) {
  Step s;
  s.equate = source;
  s.what = "drag " + source + " to " + target;
  s.act = [=](Window& w) {
    Control& from = usable(w, source);
    Control& to = usable(w, target);
    // Sets the selection directly, without a click, so that the drag starts from the wanted row. A
    // source_row of 0 keeps the selection the list has.
    if (from.kind() == ControlKind::List && source_row > 0) from.selected = source_row;
    if (!w.input_drag(from, to, target_row, code))
      throw ScriptError(target + " does not accept a drag from " + source + " (drag id " + quote(from.drag_id) + ")");
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::close_down() {
  Step s;
  s.what = "close the program down";
  s.act = [](Window& w) {
    w.input_close_down();
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::window_focus(bool gained) {
  Step s;
  s.what = gained ? "give the window the focus" : "take the focus from the window";
  s.act = [gained](Window& w) {
    w.input_window_focus(gained);
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::close_window() {
  Step s;
  s.what = "close the window";
  s.act = [](Window& w) {
    w.input_close();
    return true;
  };
  return add(std::move(s));
}

// All the ticks are raised in one step, before the window handles any of them. They are not
// counted towards max_timer_ticks, which limits the ticks wait() makes on its own.
ScriptDriver& ScriptDriver::timer(int ticks) {
  Step s;
  s.what = std::to_string(ticks) + " timer event(s)";
  s.act = [ticks](Window& w) {
    for (int i = 0; i < ticks; ++i) w.input_timer();
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::resize(int width, int height) {
  Step s;
  s.what = "resize to " + std::to_string(width) + "x" + std::to_string(height);
  s.act = [width, height](Window& w) {
    w.input_resize(width, height);
    return true;
  };
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::expect_window(std::string title) {
  Step s;
  s.kind = StepKind::Look;
  s.what = "expect window " + quote(title);
  // Kept beside the check so that wait() can see which window is meant: a window with a timer and
  // another title goes on ticking instead of failing the check.
  s.title = title;
  s.look = [title](Window& w) {
    if (w.title != title) throw ScriptError("expected window " + quote(title) + ", but " + quote(w.title) + " is active");
  };
  return add(std::move(s));
}

// Carries no title, so it runs on whichever window waits when its turn comes, even one with a
// timer.
ScriptDriver& ScriptDriver::then(std::function<void(Window&)> look) {
  Step s;
  s.kind = StepKind::Look;
  s.what = "look at the window";
  s.look = std::move(look);
  return add(std::move(s));
}

// ---- answers -------------------------------------------------------------------------

ScriptDriver& ScriptDriver::answer(std::string caption, std::string expect) {
  Step s;
  s.kind = StepKind::Message;
  // Built before the caption is moved into the step; after the move the text would no longer be
  // there to quote.
  s.what = "answer " + quote(caption) + " to a message box";
  s.text = std::move(caption);
  s.by_text = true;
  // An empty text means no check; otherwise message() looks for it in the box's text and title.
  s.expect = std::move(expect);
  return add(std::move(s));
}

// Buttons are counted from 1, in the order the box lists them.
ScriptDriver& ScriptDriver::answer(int position, std::string expect) {
  Step s;
  s.kind = StepKind::Message;
  s.what = "answer button " + std::to_string(position) + " to a message box";
  s.number = position;
  s.expect = std::move(expect);
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::close_message(std::string expect) {
  Step s;
  s.kind = StepKind::Message;
  s.what = "close a message box";
  // Marks closing the box without a button; message() then returns the box's closed_answer.
  s.number = -1;
  s.expect = std::move(expect);
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::menu(std::string item) {
  Step s;
  s.kind = StepKind::Menu;
  s.what = "choose " + quote(item) + " from a pop-up menu";
  s.text = std::move(item);
  s.by_text = true;
  return add(std::move(s));
}

// Item 0 dismisses the menu: popup() returns it without looking for an item.
ScriptDriver& ScriptDriver::menu(int item) {
  Step s;
  s.kind = StepKind::Menu;
  s.what = item == 0 ? std::string("dismiss a pop-up menu") : "choose item " + std::to_string(item) + " from a pop-up menu";
  s.number = item;
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::choose_file(std::string file) {
  Step s;
  s.kind = StepKind::File;
  s.what = "choose " + quote(file) + " in a file dialog";
  s.text = std::move(file);
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::choose_date(rt::Date date) {
  Step s;
  s.kind = StepKind::Date;
  s.what = "choose day " + std::to_string(date) + " in the calendar";
  s.number = date;
  return add(std::move(s));
}

ScriptDriver& ScriptDriver::choose_printer(std::string printer) {
  Step s;
  s.kind = StepKind::Printer;
  s.what = "choose printer " + quote(printer);
  s.text = std::move(printer);
  return add(std::move(s));
}

// Fits file, calendar and printer dialogs. Message boxes and pop-up menus do not take it; they
// have close_message() and menu(0).
ScriptDriver& ScriptDriver::cancel_dialog() {
  Step s;
  s.kind = StepKind::CancelDialog;
  s.what = "cancel a dialog";
  return add(std::move(s));
}

// ---- afterwards ------------------------------------------------------------------------

void ScriptDriver::verify_done() const {
  // Leftover steps mean the program ended sooner than the script expected. The caller has to ask
  // for this check; the destructor does not make it.
  if (steps_.empty()) return;
  std::string msg = "the script has " + std::to_string(steps_.size()) + " step(s) not played:";
  for (const Step& s : steps_) msg += "\n  " + s.what;
  fail(msg);
}

std::string ScriptDriver::transcript_text() const {
  std::string out;
  for (const auto& line : transcript_) out += line + "\n";
  return out;
}

// ---- the driver ----------------------------------------------------------------------

void ScriptDriver::opened(Window& window) {
  // The title may still change before the window first waits, so the place of the line is kept and
  // name_opening() rewrites it then.
  untitled_[&window] = transcript_.size();
  transcript_.push_back("open " + quote(window.title));
}

void ScriptDriver::name_opening(const Window& window) {
  const auto it = untitled_.find(&window);
  // Works once per opening: the entry is erased below, so later title changes leave the "open"
  // line as it was.
  if (it == untitled_.end()) return;
  transcript_[it->second] = "open " + quote(window.title);
  untitled_.erase(it);
}

void ScriptDriver::closed(Window& window) {
  // A window can close without having waited for input; its "open" line gets its title here.
  name_opening(window);
  transcript_.push_back("close " + quote(window.title));
  // Without this a later window at the same address would inherit the tick count of the closed
  // one.
  if (ticking_ == &window) ticking_ = nullptr;
}

void ScriptDriver::refresh(Window&, Control*) {}

// Runs the looks that stand before an answer. A box is up at that moment and no window is being
// waited on, so they are given the active window.
void ScriptDriver::run_looks() {
  while (!steps_.empty() && steps_.front().kind == StepKind::Look) {
    Step s = std::move(steps_.front());
    steps_.pop_front();
    Window* w = active_window();
    if (!w) fail("the script looks at a window, but none is open (" + s.what + ")");
    s.look(*w);
  }
}

// Moves a window's timer on by one event when the script has nothing for it. The count starts
// again when another window ticks, not when a step is played, and stops a window that would tick
// for ever.
void ScriptDriver::tick(Window& window) {
  if (ticking_ != &window) {
    ticking_ = &window;
    ticks_ = 0;
  }
  // The limit itself is still allowed: with a limit of 3, the fourth tick fails.
  if (++ticks_ > max_timer_ticks)
    fail("window " + quote(window.title) + " had " + std::to_string(max_timer_ticks) + " timer events and did not close");
  window.input_timer();
}

// The heart of the driver: plays steps until the window has something to handle or is closed.
// Looks run first, then a timer tick may fill in for a step that is not meant for this window, and
// at last an input step acts. A script that does not fit the state of the window ends in fail().
void ScriptDriver::wait(Window& window) {
  name_opening(window);
  if (!drag_from_.empty()) {
    // A drag_out step's press that nobody asked about was no drag the window could take.
    const std::string from = drag_from_;
    // Both fields are copied and cleared before the check, so the failure leaves no armed drag
    // behind.
    const bool detected = drag_detected_;
    drag_from_.clear();
    drag_detected_ = false;
    if (!detected) fail("the press on " + from + " was not taken as a drag out of the window");
  }
  const bool timed = window.timer > 0;
  while (true) {
    // Looks run now; a window with a timer lets steps meant for another window wait
    // while it ticks.
    while (!steps_.empty() && steps_.front().kind == StepKind::Look) {
      // Without a timer the look runs even if the title differs, and then reports the mismatch
      // itself.
      if (timed && !steps_.front().title.empty() && steps_.front().title != window.title) {
        tick(window);
        return;
      }
      Step s = std::move(steps_.front());
      steps_.pop_front();
      s.look(window);
    }
    // A look gets the window to work with and may have closed it; no step may be played on it
    // then.
    if (!window.is_open()) return;
    // The looks are used up here, so a front step that is not an input step is an answer to some
    // box.
    const bool answer_next = !steps_.empty() && steps_.front().kind != StepKind::Input;
    // The step names a control this window does not have. With a timer, the window ticks until the
    // one with the control waits; without one, the step is played and usable() reports the missing
    // control.
    const bool elsewhere = !steps_.empty() && !answer_next && !steps_.front().equate.empty() &&
                           !window.find(steps_.front().equate);
    if (timed && (steps_.empty() || answer_next || elsewhere)) {
      tick(window);
      return;
    }
    if (steps_.empty())
      fail("window " + quote(window.title) + " waits for input the script did not give\n" + describe(window));
    if (answer_next)
      fail("window " + quote(window.title) + " waits for input, but the script's next step is to " +
           steps_.front().what + " and no such box is open");
    // The step leaves the queue while it acts: what it raises at once (an entry's refusal)
    // is answered by the steps after it.
    Step s = std::move(steps_.front());
    steps_.pop_front();
    // Both positions are taken before the action: the first shows whether it raised events, the
    // second where its line belongs in the transcript.
    const std::size_t before = window.pending();
    const std::size_t line = transcript_.size();
    const bool complete = s.act(window);
    if (complete) {
      // Inserted above whatever the action itself logged. With 4 lines before and a message box
      // logged as index 4 during the action, the step goes in at 4 and the box moves to 5, so
      // cause stands before effect.
      transcript_.insert(transcript_.begin() + static_cast<std::ptrdiff_t>(line), "  " + s.what);
    } else {
      // A typing step that only asked for the focus goes back to the front and is not logged until
      // it completes.
      steps_.push_front(std::move(s));
    }
    // New events must be handled by the window before the next step. A step that raised none
    // leaves nothing to handle, so the loop goes straight on.
    if (window.pending() > before || !window.is_open()) return;
  }
}

// Hands the next step to a box or dialog, provided it is of a kind that can answer it. Looks
// before the answer run first, while the box is up. A step of another kind stays in the queue and
// is named in the failure.
ScriptDriver::Step ScriptDriver::take_answer(const std::string& what_appeared, std::initializer_list<StepKind> kinds) {
  run_looks();
  if (steps_.empty()) fail("unexpected " + what_appeared + ": the script has no answer for it");
  const StepKind k = steps_.front().kind;
  for (StepKind want : kinds)
    if (k == want) {
      Step s = std::move(steps_.front());
      steps_.pop_front();
      return s;
    }
  fail("unexpected " + what_appeared + ": the script's next step is to " + steps_.front().what);
}

int ScriptDriver::message(const MessageBox& box) {
  // The box is logged before an answer is sought, so a failure over an unexpected box still shows
  // it in its transcript.
  messages_.push_back(box);
  std::string line = "message " + quote(box.title) + " [" + box.icon_text() + "] " + quote(box.text) +
                     " buttons " + quote(join_bar(box.buttons));
  transcript_.push_back(line);
  const Step s = take_answer("message box " + quote(box.title) + ": " + quote(box.text), {StepKind::Message});
  // A part of the text or title is enough, but case counts here, unlike with button captions.
  if (!s.expect.empty() && box.text.find(s.expect) == std::string::npos && box.title.find(s.expect) == std::string::npos)
    fail("message box " + quote(box.title) + ": " + quote(box.text) + " does not say " + quote(s.expect));
  int answer = 0;
  std::string chosen;
  if (s.number == -1) {
    answer = box.closed_answer;
    chosen = "(closed)";
  } else if (s.by_text) {
    const std::string want = plain_lower(s.text);
    for (std::size_t i = 0; i < box.buttons.size(); ++i)
      if (plain_lower(box.buttons[i]) == want) {
        // Buttons and answers run in parallel: the caption at index i returns the value at index
        // i, which need not be its position.
        answer = box.answers[i];
        chosen = box.buttons[i];
        break;
      }
    if (chosen.empty())
      fail("message box " + quote(box.title) + " has no button " + quote(s.text) + " (" + join_bar(box.buttons) + ")");
  } else {
    // With two buttons 1 and 2 are valid; 0 and 3 fail.
    if (s.number < 1 || s.number > static_cast<int>(box.buttons.size()))
      fail("message box " + quote(box.title) + " has " + std::to_string(box.buttons.size()) + " buttons, not " +
           std::to_string(s.number));
    answer = box.answers[static_cast<std::size_t>(s.number - 1)];
    chosen = box.buttons[static_cast<std::size_t>(s.number - 1)];
  }
  transcript_.back() += " -> " + std::to_string(answer) + " " + quote(chosen);
  return answer;
}

// Returns the number of the chosen item, or 0 for a dismissed menu. A caption is looked up by the
// menu itself, a number is checked against its items here.
int ScriptDriver::popup(Window*, const PopupMenu& menu) {
  transcript_.push_back("menu " + quote(menu.text));
  const Step s = take_answer("pop-up menu " + quote(menu.text), {StepKind::Menu});
  int n = s.number;
  if (s.by_text) {
    n = menu.find(s.text);
    if (n == 0) fail("pop-up menu " + quote(menu.text) + " has no enabled item " + quote(s.text));
  } else if (n != 0) {
    // Items are searched by their own number, not by index, so entries numbered differently do not
    // shift the choice.
    bool found = false;
    for (const PopupItem& it : menu.items)
      if (it.number == n) {
        if (it.disabled) fail("item " + std::to_string(n) + " of pop-up menu " + quote(menu.text) + " is disabled");
        found = true;
      }
    if (!found) fail("pop-up menu " + quote(menu.text) + " has no item " + std::to_string(n));
  }
  transcript_.back() += " -> " + std::to_string(n);
  return n;
}

// Returns false on a cancel and leaves dialog.file as it was. The scripted name is passed on
// without being compared with the filter or the disk.
bool ScriptDriver::file_dialog(FileDialog& dialog) {
  const std::string kind = dialog.folders ? "folder dialog " : (dialog.save ? "save dialog " : "open dialog ");
  transcript_.push_back(kind + quote(dialog.title) + " filter " + quote(dialog.filter));
  const Step s = take_answer(kind + quote(dialog.title), {StepKind::File, StepKind::CancelDialog});
  if (s.kind == StepKind::CancelDialog) {
    transcript_.back() += " -> cancelled";
    return false;
  }
  dialog.file = s.text;
  transcript_.back() += " -> " + quote(s.text);
  return true;
}

bool ScriptDriver::calendar(CalendarDialog& dialog) {
  transcript_.push_back("calendar " + quote(dialog.title) + " on day " + std::to_string(dialog.date));
  const Step s = take_answer("calendar " + quote(dialog.title), {StepKind::Date, StepKind::CancelDialog});
  if (s.kind == StepKind::CancelDialog) {
    transcript_.back() += " -> cancelled";
    return false;
  }
  // The day number from choose_date() replaces the date the calendar opened on; a cancel leaves
  // that date alone.
  dialog.date = s.number;
  transcript_.back() += " -> day " + std::to_string(s.number);
  return true;
}

bool ScriptDriver::printer_dialog(PrinterDialog& dialog) {
  transcript_.push_back("printer dialog " + quote(dialog.title));
  const Step s = take_answer("printer dialog " + quote(dialog.title), {StepKind::Printer, StepKind::CancelDialog});
  if (s.kind == StepKind::CancelDialog) {
    transcript_.back() += " -> cancelled";
    return false;
  }
  // The name is taken as scripted, without checking that such a printer exists.
  dialog.printer = s.text;
  transcript_.back() += " -> " + quote(s.text);
  return true;
}

// Sounds are counted, whatever their kind, and leave no line in the transcript.
void ScriptDriver::sound(Sound) { ++sounds_; }

void ScriptDriver::cursor(Cursor c) { cursor_ = c; }

// Reports the position set on the driver, the same for every window; the mouse steps here do not
// change it.
std::optional<WindowPoint> ScriptDriver::mouse_position(const Window&) { return mouse; }

// Help is recorded but not opened, so it takes no step of the script to close it.
void ScriptDriver::show_help(const std::string& topic) {
  help_shown_.push_back(topic);
  transcript_.push_back("help " + quote(topic));
}

} // namespace klv::ui
