#pragma once
// The window model: a window with its controls, the event queue and the accept loop.
//
// A procedure builds a Window, adds its controls (each with its equate text, its kind,
// its text and, for controls that show or take a value, a use variable), and runs the
// accept loop:
//
//   Window w("Vendors");
//   w.add(ControlKind::Entry, "?APV:VendorName").bind(rt::ref(APV.VendorName)).pict("@s50");
//   w.add(ControlKind::Button, "?OK", "&OK");
//   while (w.accept()) {
//     if (w.event() == Event::Accepted && w.field() == "?OK") w.post(Event::CloseWindow);
//   }
//
// The model is plain data: a driver (driver.hpp) shows it and gives the user's actions
// back through the input_* functions, which raise the window system's events. Nothing
// here knows a toolkit. docs/windows.md tells the rules.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.hpp"
#include "platform/ui/driver.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/list_format.hpp"
#include "platform/ui/list_source.hpp"

namespace klv::ui {

enum class ControlKind : std::uint8_t {
  Entry, Text, Spin, Check, Option, Radio, DropList, DropCombo, Combo, List, Button, Prompt,
  String, Image, Region, Box, Line, Progress, Group, Panel, Sheet, Tab, Link,
};
const char* kind_name(ControlKind k);
// The window system's type code of a kind (8 entry, 9 button, 12 check box, 14 list,
// 15 combo, 16 spin, 17 text, 21 radio...), as the keyboard navigator reads it.
int type_code(ControlKind k);

enum class TextCase : std::uint8_t { AsTyped, Capitalised, Upper };

class Window;

class Control {
 public:
  Control(Window& window, ControlKind kind, std::string equate);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Window& window() const { return *window_; }
  ControlKind kind() const { return kind_; }
  const std::string& equate() const { return equate_; }
  // Position in window order, from 1.
  int number() const { return number_; }
  Control* parent() const { return parent_; }
  const std::vector<Control*>& children() const { return children_; }

  // ---- properties, read and set freely; display() shows changes of use variables ----
  std::string text;            // caption, prompt or static text (with '&' marks)
  std::optional<rt::Ref> use;  // the variable the control shows and sets
  std::string picture;         // display picture of the use variable ("@n-14.2")
  std::string screen;          // what an entry, text, spin or combo box shows now
  std::string tip;
  std::string icon;
  std::string help;            // the control's help topic
  int key = 0;                 // a button's key: the key presses the button
  bool hidden = false;
  bool disabled = false;
  bool read_only = false;
  bool required = false;
  bool is_default = false;     // the window's default button (Enter presses it)
  bool cancels = false;        // a Cancel button: focusing or pressing it leaves the focused
                               // entry unchecked (WindowManager marks its CancelControl)
  TextCase text_case = TextCase::AsTyped;
  rt::Long font_colour = -1;
  rt::Long background = -1;    // fill colour; -1: none of its own
  int font_weight = 400;       // 700: bold
  std::string font_name;
  int font_size = 0;
  int x = 0, y = 0, width = 0, height = 0;
  // A picture fitted into an area (a preview box): that area, in the same units and place
  // as x and y; width 0: none. A form laid out for itself shows the picture at its x and y
  // within the place it gives the area.
  struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
  } frame;

  // Check box: the values it gives its variable when ticked and when not.
  rt::Value true_value = rt::Value(1);
  rt::Value false_value = rt::Value(0);
  bool checked = false;
  // Radio: the value it gives its option when chosen (its text without '&' when unset).
  std::optional<rt::Value> value;

  // Choice: a list's selected row, a drop list's or an option's choice, a sheet's
  // current tab, from 1; 0 when nothing is chosen.
  long selected = 0;
  // Drop lists and combos: "a|b|c" (an item "#v" gives the item before it the value v),
  // or a source with rows.
  std::string from;
  std::shared_ptr<ListSource> source;
  // Lists (and drop lists fed by a source): the columns.
  ListFormat format;
  // Lists: the rows the person sees at once (the driver sets it); PgUp and PgDn move the
  // selection by that many rows, by 10 while it is unknown (0).
  int page_rows = 0;
  std::vector<std::string> icons;   // icon list, numbered from 1
  // Spin box range and step; progress bar range and position.
  rt::Value range_low = rt::Value(0);
  rt::Value range_high = rt::Value(0);
  rt::Value step = rt::Value(1);
  long progress = 0;
  bool wizard = false;         // sheet: tab headers hidden, one tab at a time
  // Drag and drop.
  std::string drag_id;
  std::vector<std::string> drop_ids;
  // Typed into since it was last completed: leaving it raises Accepted. An entry left
  // untouched raises none; setting it makes the next leaving accept the entry anyway.
  bool touched = false;
  // Characters typed that the program's character set (Windows-1252) cannot keep, as
  // UTF-8: left out of `screen` by input_text_utf8 and named when the entry is completed.
  std::string unkept;
  // Entry caret: first selected character from 1, last selected (0: none).
  int sel_start = 0, sel_end = 0;
  // An entry that raises NewSelection at every change of its text while it is typed into
  // (a list's incremental locator follows the typing).
  bool immediate = false;
  // An entry that takes digits only (a page number): any other character key is refused
  // without a message, and typed or pasted text keeps only its digits.
  bool digits_only = false;
  // Keys alerted on this control.
  std::set<int> alerts;
  // A string or check box that stands under a column of a list (a total under the figures
  // it adds up, its label): the list's equate and the column's number in its format, from 1.
  // Only the layout reads it; a front end without one ignores it.
  std::string under_list;
  int under_column = 0;

  // ---- building, chained: w.add(...).bind(ref(x)).pict("@n_6").hot_key(Key::F2) ----
  Control& bind(rt::Ref ref) { use = ref; return *this; }
  Control& pict(std::string p) { picture = std::move(p); return *this; }
  Control& hot_key(int k) { key = k; return *this; }
  Control& place(int px, int py, int w, int h) { x = px; y = py; width = w; height = h; return *this; }
  Control& choices(std::string f) { from = std::move(f); return *this; }
  Control& list_format(std::string_view f) { set_format(f); return *this; }
  Control& rows(std::shared_ptr<ListSource> s) { source = std::move(s); return *this; }
  Control& values(rt::Value on, rt::Value off) { true_value = std::move(on); false_value = std::move(off); return *this; }
  Control& radio_value(rt::Value v) { value = std::move(v); return *this; }
  Control& alert(int k) { alerts.insert(k); return *this; }
  Control& make_default() { is_default = true; return *this; }
  Control& set_required(bool r = true) { required = r; return *this; }
  Control& set_case(TextCase c) { text_case = c; return *this; }
  Control& tip_text(std::string t) { tip = std::move(t); return *this; }
  Control& under(std::string list, int column) { under_list = std::move(list); under_column = column; return *this; }

  // ---- reading -------------------------------------------------------------------
  // Neither it nor a container holding it (group, panel, tab, sheet) is hidden.
  bool visible() const;
  // Neither it nor a container holding it is disabled.
  bool enabled() const;
  // Takes the focus: an input control or a button that is visible and enabled.
  bool focusable() const;
  bool is_input() const;       // takes a value from the user
  // The most characters the control takes: its text variable's width (a zero-terminated
  // text's less its terminator) or its string picture's, whichever is less (the entry
  // shows no more than its picture); 0 when nothing limits it. Typing stops there, in
  // every driver.
  int max_length() const;
  // The caption without access-key marks.
  std::string caption() const;
  // What the control shows, without surrounding blanks: an input control's screen text,
  // a check box's or button's caption, a drop list's or option's chosen text, a list's
  // selected row text.
  std::string shown() const;

  // Drop lists, combos and options: the choices' texts and values (from 1).
  long choice_count() const;
  std::string choice_text(long n) const;
  rt::Value choice_value(long n) const;
  // The radios of an option, in order.
  std::vector<Control*> radios() const;
  // The tabs of a sheet, in order.
  std::vector<Control*> tabs() const;
  // The number of a sheet's tab in front: the selected one, or when that one is hidden the
  // first shown tab after it (else before it), as a tab bar shows it; 0 when none.
  long front_tab() const;

  // Lists: rows from the source; cells through the column pictures.
  long row_count() const;
  int column_count() const { return static_cast<int>(format.columns.size()); }
  std::string cell(long row, int column) const;   // column from 1; formatted, unclipped
  // Cell colours: which 0 normal text, 1 normal background, 2 selected text,
  // 3 selected background; -1 when the column carries none.
  rt::Long cell_colour(long row, int column, int which) const;
  // The icon file of a cell ("~checkon.ico"), or empty.
  std::string cell_icon(long row, int column) const;
  rt::Long cell_style(long row, int column) const;
  // The row's visible cells, each without surrounding blanks, joined by " | ".
  std::string row_text(long row) const;
  // The first row one of whose visible cells is `text` (surrounding blanks ignored);
  // 0 when none.
  long find_row(std::string_view text) const;
  // The list's format text.
  std::string format_text() const { return format.text(); }
  void set_format(std::string_view text) { format = ListFormat::parse(text); }

 private:
  friend class Window;
  Window* window_;
  ControlKind kind_;
  std::string equate_;
  int number_ = 0;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
};

// Where a window stands and how big it is.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
};

class Window {
 public:
  explicit Window(std::string title = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // ---- properties ----------------------------------------------------------------
  std::string title;
  std::string help;            // help topic
  std::string icon;
  Placement place;
  int timer = 0;               // hundredths of a second between Timer events; 0: none
  std::set<int> alerts;        // keys alerted on the whole window
  std::vector<std::string> drop_ids;  // the window accepts these drops ("~FILE")

  // ---- building ------------------------------------------------------------------
  // Adds a control at the end of the window order, inside `parent` when given. Equates
  // are unique in a window; an empty equate is allowed for controls nobody names.
  Control& add(ControlKind kind, std::string_view equate, std::string_view text = {},
               Control* parent = nullptr);
  Control& add(ControlKind kind, std::string_view equate, std::string_view text, std::string_view parent) {
    return add(kind, equate, text, &control(parent));
  }
  // The order Tab and Shift+Tab move the focus in, every control once: the layout's reading
  // order. Laid out for itself, the window order container by container, with what stands
  // under a list's columns right after the list; at given positions column by column
  // inside each group (tab_order.cpp).
  std::vector<Control*> tab_order() const;
  // The control of an equate; throws std::out_of_range naming it when there is none.
  Control& control(std::string_view equate) const;
  Control* find(std::string_view equate) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  // ---- life --------------------------------------------------------------------
  // Opens the window: it becomes the active window of the thread, its controls show
  // their variables, and OpenWindow is its first event. A window opened inside another
  // window's event runs its own loop until it closes (modal).
  void open();
  // Closes it now (pending events are dropped). The destructor closes an open window.
  void close();
  bool is_open() const { return open_; }

  // ---- the accept loop -------------------------------------------------------------
  // Finishes the current event (its default action unless cycle() was called), then
  // waits for the next one. False once the window has closed.
  bool accept();
  Event event() const { return current_.event; }
  // The equate of the event's control; empty for window events.
  std::string_view field() const;
  Control* field_control() const { return current_.control; }
  // The last key the user pressed (or the mouse button), with its Shift/Ctrl/Alt.
  int keycode() const { return keycode_; }
  // The character the last key typed (key_char), 0 for keys that type none.
  char keychar() const { return key_char(keycode_); }
  void clear_keycode() { keycode_ = 0; }
  // The list row and column under the mouse at the event (0 on the header).
  long mouse_row() const { return current_.row; }
  int mouse_column() const { return current_.column; }
  const std::string& drop_id() const { return current_.drop_id; }
  const std::string& drop_text() const { return current_.drop_text; }
  // Skip the current event's default action (a CloseWindow does not close).
  void cycle() { cycled_ = true; }

  // ---- what the procedure does -----------------------------------------------------
  // Queue an event; it comes after the current one, in posting order.
  void post(Event e, std::string_view equate = {});
  void post(Event e, Control& c);
  // Give the focus to a control (its Selected event follows).
  void select(std::string_view equate);
  // The same, choosing row `n` of a list, tab `n` of a sheet or choice `n` of a drop list
  // or option (NewSelection follows for a list's row or a sheet's tab).
  void select(std::string_view equate, long n);
  // Show use variables in their controls through their pictures (all, or one).
  void display();
  void display(std::string_view equate);
  // Take the controls' values into their use variables (all, or one). An entry's text
  // that its picture or variable refuses leaves the variable as it is.
  void update();
  void update(std::string_view equate);
  // As if the user pressed a key (on the focused control).
  void press_key(int code);
  // Set what a control shows; for a control with a variable the variable changes too.
  void set_text(std::string_view equate, std::string_view text);
  // Alert a key on the window.
  void alert(int code) { alerts.insert(code); }
  Control* focus() const { return focus_; }
  // The control that had the focus when the window first waited for the person since it
  // opened (where the procedure put it as it opened): where a form starts its next record.
  Control* opening_focus() const { return opening_focus_; }
  // Counts the times the model selected the whole text of the focused entry (the window
  // opening, select(), Tab, a refusal): a front end whose own editor keeps its selection
  // selects the whole text again when it changes.
  unsigned whole_selections() const { return whole_selections_; }

  // ---- input: what drivers call for the user's actions ---------------------------------
  // Focus moves to a control: a touched control left behind is completed first, then
  // Selected. Typing marks the control touched (no event yet); completing it takes the
  // text into the variable and raises Accepted.
  //
  // An entry with a picture takes only what its picture shows and its variable holds
  // (rt::deformat_checked, rt::Ref::holds): any other text is refused with a message
  // naming the field and what it takes; the variable keeps its value, the typed text
  // stays (selected, still touched) and the focus stays on the entry (Selected again), so
  // the focus does not move, no Accepted is raised and input_complete answers false. A button pressed
  // (by the mouse or its key) completes the touched entry that has the focus first, and
  // is not pressed when the entry refuses its text (a press that follows a refused focus
  // move to the same button, as a mouse click gives both, shows no second message). A
  // button marked `cancels` neither completes nor checks the entry, when it takes the
  // focus or is pressed, so Cancel always cancels.
  //
  // Typing stops at the control's max_length(): a longer text keeps its first characters.
  // Control characters (BEL, ESC, DEL ...; a multi-line text keeps its line ends and tabs)
  // and characters the program's character set cannot keep are left out when the entry is
  // completed, and the completion is refused once with a message that names them, so
  // the person sees the text that will be stored before leaving the entry again.
  void input_focus(Control& c);
  void input_text(Control& c, std::string_view text);
  // Text typed as UTF-8 (a front end's own text): characters outside Windows-1252 are
  // left out and kept in `unkept`, so that completing the entry names them.
  void input_text_utf8(Control& c, std::string_view utf8);
  bool input_complete(Control& c);
  void input_press(Control& c);                            // a button: Accepted
  void input_check(Control& c, bool on);                   // a check box: Accepted
  void input_choose(Control& c, long n);                   // drop list, option, sheet tab
  void input_select_row(Control& list, long row);          // NewSelection
  // Keys: Tab, Shift+Tab (and Enter where no default button takes it) move the focus on
  // and select the whole text of the entry they enter (a click places the caret after the
  // text); a character key typed into an entry replaces its selection or goes in at the caret.
  void input_key(int code);                                // on the focused control
  void input_key(Control& c, int code);
  void input_mouse(Control& c, int button, long row = 0, int column = 0);
  void input_drop(Control& c, std::string_view id, std::string_view text);
  // A drop list's or combo's list opened (by the mouse or a key): DroppedDown.
  void input_drop_down(Control& c);
  // Key aliases of the window: from now on a press of `from` acts as `to` on every
  // control (the alert keys and the procedure see `to`); `to` 0 removes the alias.
  void alias_key(int from, int to);
  int key_alias(int from) const;
  // A drag from `source` (its drag id) to `target`: Drag on the source and Drop on the
  // target, when the target (or the window) accepts the id; `row` is the target's row
  // under the mouse, `code` the key held (Key::Ctrl for a copy). False when refused.
  bool input_drag(Control& source, Control& target, long row = 0, int code = 0);
  void input_close();                                      // CloseWindow
  void input_close_down();                                 // CloseDown: the program closes
  void input_resize(int width, int height);                // Resized
  void input_move(int x, int y);                           // Moved
  void input_maximize(bool maximized);                     // Maximized / Restored
  void input_timer();                                      // Timer
  void input_window_focus(bool gained);                    // GainFocus / LoseFocus

  // Events waiting in the queue (for drivers deciding whether to wait).
  std::size_t pending() const { return queue_.size(); }

 private:
  struct Pending {
    Pending(Event e = Event::None, Control* c = nullptr, int k = 0, long r = 0, int col = 0)
        : event(e), control(c), key(k), row(r), column(col) {}
    Event event = Event::None;
    Control* control = nullptr;
    int key = 0;
    long row = 0;
    int column = 0;
    std::string drop_id, drop_text;
  };
  void finish_current();
  void default_key(Control* c, int code);
  void key_on(Control* c, int code);
  void mouse_default(Control& c, int button, long row, int column);
  void display(Control& c);
  void update(Control& c);
  bool refuse(Control& c, const std::string& why);
  bool drop_unstorable(Control& c);
  // Completes the touched entry holding the focus before `pressed` acts; false when the
  // entry refuses its text.
  bool complete_focus(const Control& pressed);
  void push(Pending p) { queue_.push_back(std::move(p)); }
  Control* next_focus(Control* from, bool backwards) const;
  void tab_into(Control& c);
  void select_whole(Control& c);
  bool access(Control* c, int code);
  void type_char(Control& c, char ch);
  void erase_back(Control& c);
  bool alerted(Control* c, int code) const;

  std::vector<std::unique_ptr<Control>> controls_;
  std::deque<Pending> queue_;
  Pending current_;
  bool cycled_ = false;
  bool open_ = false;
  bool ever_opened_ = false;
  Control* focus_ = nullptr;
  Control* opening_focus_ = nullptr;
  bool waited_ = false;
  int keycode_ = 0;
  unsigned whole_selections_ = 0;
  std::map<int, int> key_aliases_;
  Driver* driver_ = nullptr;
  // The entry that refused a text last, that text, and the button whose focus move it
  // refused (its click follows).
  Control* refused_ = nullptr;
  std::string refused_text_;
  Control* refused_for_ = nullptr;
  // The driver the window was opened with, while it is still the thread's driver.
  Driver* live_driver() const { return driver_ && installed_driver() == driver_ ? driver_ : nullptr; }
};

// What a window shows, one line per visible control, for transcripts and error texts:
// equate, kind, caption or shown value, and its state (disabled, read-only, focus...).
std::string describe(const Window& w);

// The open windows of this thread, the first opened first; the active window is the last.
const std::vector<Window*>& open_windows();
Window* active_window();

} // namespace klv::ui
