// The sibling libraries' shared picker: a list over one file in one key's order with a
// locator, positioned at the buffer's values, the chosen row left in the buffer.
#include "siblings/picker.hpp"

#include <cctype>
#include <cstring>
#include <optional>

#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/expr.hpp"
#include "platform/ui/list_source.hpp"

namespace siblings {

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
namespace Key = klv::ui::Key;
using klv::ui::Level;

// Each column adds one piece, in the order given. A left-aligned column of width 100 with header
// "Name" and picture "@s50" gives "100L(2)|M~Name~L(1)@s50@"; a right-aligned one differs only in
// R(2).
std::string picker_list_format(const std::vector<PickerColumn>& columns) {
  std::string format;
  for (const auto& c : columns)
    format += std::to_string(c.width) + (c.right ? "R(2)" : "L(2)") + "|M~" + c.header + "~L(1)" + c.picture + "@";
  return format;
}

// A copy of the thread's record buffer of a file, put back on request.
struct SavedRecord {
  // The bytes are taken at construction, so the object must be made before anything moves the
  // file's buffer. Restoring leaves them unchanged and can be repeated.
  explicit SavedRecord(klv::db::File& f) : file(f), bytes(f.record_ops().size) {
    std::memcpy(bytes.data(), f.buffer(), bytes.size());
  }
  void restore() const { file.record_ops().copy(file.buffer(), bytes.data()); }
  klv::db::File& file;
  std::vector<unsigned char> bytes;
};

// Holds the Picker by reference, so the caller's object must outlive the window. Members are
// destroyed in reverse order: brw goes before win and before scope, which keeps the filter's names
// bound until the list is gone.
struct PickerWindow : klv::abc::BrowseWindow {
  explicit PickerWindow(const Picker& p) : picker(p), win(p.title), brw(*this, "?List", *p.file) {}
  const Picker& picker;
  klv::rt::Bindings::Scope scope;  // the filter's names, for as long as the list lives
  klv::ui::Window win;
  klv::abc::BrowseClass brw;
  klv::rt::Text<40> Locator;
  std::optional<SavedRecord> start;  // a look-only list starts on the caller's record too

  Level TakeEvent() override {
    // Noted before the base class handles the event. Once it has, the caller's record is put back
    // into the buffer and the list is positioned again from it; start is then emptied so this
    // happens once.
    const bool opening = win.event() == Event::OpenWindow;
    const Level l = BrowseWindow::TakeEvent();
    if (opening && start) {
      start->restore();
      brw.ResetFromBuffer();
      start.reset();
    }
    return l;
  }

  Level Init() override {
    Request = klvdata::GLOBALREQUEST;
    // Taken before the base Init and before the list is set up, while the buffer still holds the
    // caller's record. A SelectRecord run leaves start empty, and TakeEvent then skips the
    // repositioning.
    if (Request != klvdata::SelectRecord) start.emplace(*picker.file);
    if (auto l = BrowseWindow::Init(); l != Level::Benign) return l;
    klvdata::GLOBALREQUEST = 0;
    klvdata::GLOBALRESPONSE = 0;
    window = &win;
    win.add(ControlKind::Entry, "?Locator").bind(klv::rt::ref(Locator)).pict("@s40");
    win.add(ControlKind::List, "?List").list_format(picker_list_format(picker.columns));
    win.add(ControlKind::Button, "?Select", "&Select");
    win.add(ControlKind::Button, "?Close", "Close");
    for (const auto& j : picker.joins) brw.AddJoin(*j.file, *j.key, j.links);
    brw.AddSortOrder(*picker.key);
    // Range values are taken now, as the caller left them.
    for (const auto& r : picker.ranges) brw.AddRange(r.field, r.value());
    // The function itself is bound, not its result, unlike the range values above, which are
    // called here once. Binding comes before SetFilter so that the names exist when the filter
    // text is handed over.
    for (const auto& b : picker.bindings) klv::rt::Bindings::current().bind(b.name, b.value);
    if (!picker.filter.empty()) brw.SetFilter(picker.filter);
    if (!picker.locatorField.empty())
      brw.AddLocator(klv::abc::LocatorKind::Incremental, picker.locatorField, "?Locator", klv::rt::ref(Locator));
    for (const auto& c : picker.columns) {
      // A computed value wins over the field name when a column has both.
      if (c.value) brw.AddField(c.value);
      else brw.AddField(c.field);
    }
    brw.SelectControl = "?Select";
    brw.CloseControl = "?Close";
    brw.CloseAlwaysCancels = true;
    AddBrowse(brw);
    Open();
    return Level::Benign;
  }
};

// Texts compared without regard to case.
std::string folded(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// Picks from rows held in memory. typed is the search text that locate() works from, and Locator
// only mirrors it on the screen. TakeEvent fills typed from either control; TakeAccepted sets
// chosen, which otherwise stays 0. The RowPicker is held by reference and must outlive the window.
struct RowPickerWindow : klv::abc::WindowManager {
  RowPickerWindow(const RowPicker& p, bool s) : picker(p), selecting(s), win(p.title) {}
  const RowPicker& picker;
  bool selecting;
  klv::ui::Window win;
  long chosen = 0;
  klv::rt::Text<40> Locator;
  std::string typed;  // the locator's text

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    window = &win;
    if (picker.x || picker.y) {
      win.place.x = picker.x;
      win.place.y = picker.y;
    }
    // The locator: typed into its entry, or into the list, it finds the first row whose
    // first column begins with the text (or, past them all, comes after it).
    win.add(ControlKind::Entry, "?Locator").bind(klv::rt::ref(Locator)).pict("@s40").immediate = true;
    auto& list = win.add(ControlKind::List, "?List")
                     .list_format(picker_list_format(picker.columns))
                     .rows(std::make_shared<klv::ui::RowsSource>(picker.rows));
    // Keys typed while the list has the focus arrive as AlertKey events, which TakeEvent adds to
    // the search text. A key not alerted here does not reach that branch.
    for (int k = 'A'; k <= 'Z'; ++k) list.alert(k).alert(Key::shift(k));
    for (int k = '0'; k <= '9'; ++k) list.alert(k);
    for (int k : {Key::Space, Key::BackSpace, Key::Period, Key::Minus}) list.alert(k);
    // Rows count from 1, and 0 means no row. With 10 rows, a start of 3 highlights row 3, while 0
    // or 12 falls back to row 1; with no rows the selection is 0.
    list.selected = picker.rows.empty() ? 0 : (picker.start >= 1 && picker.start <= static_cast<long>(picker.rows.size()) ? picker.start : 1);
    auto& select = win.add(ControlKind::Button, "?Select", "&Select");
    if (selecting) select.make_default();
    else select.hidden = true;
    win.add(ControlKind::Button, "?Close", "Close");
    CancelControl = "?Close";
    Open();
    win.select("?List");
    return Level::Benign;
  }

  // Finds the first row that begins with the text and remembers the first one that sorts after it.
  // With Adams, Baker and Clark, "b" goes to row 2, "bb" to row 3, and "z" to the last row, 3. The
  // search goes on for a prefix match after a later-sorting row is found, so rows need not be
  // sorted. Empty text updates the entry but leaves the highlight alone.
  void locate() {
    Locator = typed;
    win.display("?Locator");
    if (typed.empty() || picker.rows.empty()) return;
    const std::string want = folded(typed);
    const long rows = static_cast<long>(picker.rows.size());
    long at = 0, after = 0;
    for (long r = 1; r <= rows && !at; ++r) {
      const auto& row = picker.rows[static_cast<std::size_t>(r - 1)];
      const std::string cell = row.empty() ? std::string() : folded(klv::rt::clip(row[0].as_text()));
      // Leading spaces are skipped so that indented rows can be found. A blank cell becomes empty
      // text, which neither matches nor sorts after what was typed.
      const std::string lead = cell.substr(cell.find_first_not_of(' ') == std::string::npos ? cell.size() : cell.find_first_not_of(' '));
      if (lead.compare(0, want.size(), want) == 0) at = r;
      else if (!after && lead > want) after = r;
    }
    auto& list = win.control("?List");
    const long to = at ? at : after ? after : rows;
    if (to != list.selected) {
      list.selected = to;
      win.display("?List");
    }
  }

  Level TakeEvent() override {
    const std::string_view f = win.field();
    if (f == "?Locator" && win.event() == Event::NewSelection) {
      const std::string& screen = win.control("?Locator").screen;
      // Trailing spaces of the entry are dropped. For an all-blank entry find_last_not_of gives
      // npos, which plus 1 wraps to 0, so typed becomes empty.
      typed = screen.substr(0, screen.find_last_not_of(' ') + 1);
      locate();
      return Level::Benign;
    }
    if (f == "?List" && win.event() == Event::AlertKey) {
      const int k = win.keycode();
      // Backspace on empty text changes nothing, and a key without a character adds nothing;
      // locate() runs in either case.
      if (k == Key::BackSpace) {
        if (!typed.empty()) typed.pop_back();
      } else if (const char ch = win.keychar()) {
        typed += ch;
      }
      locate();
      return Level::Notify;
    }
    if (f == "?List" && win.event() == Event::PreAlertKey) return Level::Notify;
    if (f == "?List" && win.event() == Event::NewSelection && !typed.empty()) {
      // A row chosen by arrows or the mouse starts the locator again.
      typed.clear();
      Locator = "";
      win.display("?Locator");
    }
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    if (selecting && (win.field() == "?Select" || win.field() == "?List")) {
      const long row = win.control("?List").selected;
      // A selection of 0, as in an empty list, is refused here before it reaches selectable.
      // Either refusal leaves the window open and chosen untouched.
      if (row < 1 || row > static_cast<long>(picker.rows.size())) return Level::Notify;
      if (picker.selectable && !picker.selectable(row)) return Level::Notify;
      chosen = row;
      Response = klv::ui::RequestCompleted;
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void RunPicker(const Picker& picker) {
  // What the caller left in the buffers stays when nothing is chosen.
  std::vector<SavedRecord> saved{SavedRecord(*picker.file)};
  for (const auto& j : picker.joins) saved.emplace_back(*j.file);
  PickerWindow w(picker);
  klvdata::GLOBALRESPONSE = w.Run();
  if (klvdata::GLOBALRESPONSE != klvdata::RequestCompleted)
    for (const auto& s : saved) s.restore();
  // Runs while the chosen row's records are still in the buffers, as the restore above is skipped
  // after a choice.
  if (klvdata::GLOBALRESPONSE == klvdata::RequestCompleted && picker.chosen) picker.chosen();
}

long RunRowPicker(const RowPicker& picker, bool selecting) {
  // The request is cleared because selecting already carries what the caller wants.
  klvdata::GLOBALREQUEST = 0;
  RowPickerWindow w(picker, selecting);
  const int response = w.Run();
  // A row counts only with a completed response, so 0 stands for every other ending and turns into
  // RequestCancelled below.
  const long row = response == klv::ui::RequestCompleted ? w.chosen : 0;
  klvdata::GLOBALRESPONSE = row ? klvdata::RequestCompleted : klvdata::RequestCancelled;
  return row;
}

}  // namespace siblings
