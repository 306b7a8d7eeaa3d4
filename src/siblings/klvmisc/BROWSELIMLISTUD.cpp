// The user-defined tests of a saved report format: the list of the format's tests on the
// vendor's or job's user fields, added, changed and deleted.
#include "siblings/klvmisc/BROWSELIMLISTUD.hpp"

#include <memory>
#include <string>
#include <vector>

#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "siblings/klvmisc/limit_lists.hpp"

namespace klvmisc {

namespace {

using klv::rt::Long;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

// Edits the user-field tests of one saved report format, writing each change to the limit file as
// it is made. BROWSELIMLISTUD checks the globals and opens the window; Add and Delete change the
// stored rows and then call load, which reads them back. The rows vector and the list's source are
// refilled together in the same order, so a list position also finds the record id to delete.
struct TestsWindow : klv::abc::WindowManager {
  TestsWindow(std::string k, std::string f, Long id)
      : kind(std::move(k)),
        limitFile(std::move(f)),
        limitId(id),
        title(UserDefinedFile(kind) == "APVendor" ? "User Defined Vendor Tests" : "User Defined Job Tests"),
        w(title),
        captions(UserFieldCaptions(kind)) {}
  // Members are initialised in the order they are declared, and title, w and captions depend on
  // kind or on each other, so kind must stay ahead of title and captions, and title ahead of w.
  std::string kind;
  std::string limitFile;
  Long limitId;
  std::string title;
  klv::ui::Window w;
  std::vector<std::string> captions;
  Long Field = 1;
  klv::rt::Text<30> Value;
  std::shared_ptr<klv::ui::RowsSource> source = std::make_shared<klv::ui::RowsSource>();
  std::vector<LimitRow> rows;

  // Field numbers count from 1 while captions count from 0. A blank caption falls back to its
  // number, as in "User Defined 3", and a number outside the range, which a stored row may hold,
  // gets "Field" and the number instead of an index past the end.
  std::string caption(int n) const {
    if (n < 1 || n > UserFieldCount) return "Field " + std::to_string(n);
    std::string c = captions[static_cast<std::size_t>(n - 1)];
    if (c.empty()) c = "User Defined " + std::to_string(n);
    for (char& ch : c)
      if (ch == '|' || ch == '#') ch = ' ';  // the drop list's separators
    return c;
  }

  void load() {
    rows = ReadLimitRows(limitFile, limitId, kind);
    source->rows.clear();
    for (const auto& r : rows)
      source->rows.push_back({klv::rt::Value(caption(static_cast<int>(r.number))), klv::rt::Value(r.text)});
    auto& list = w.control("?List");
    // Keeps the selection inside the new list: after deleting the last of three rows, selection 3
    // becomes 2. An empty list leaves it at 0, and a first row is selected when nothing was.
    if (list.selected > static_cast<long>(rows.size())) list.selected = static_cast<long>(rows.size());
    if (list.selected == 0 && !rows.empty()) list.selected = 1;
    w.display();
  }

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    w.add(ControlKind::List, "?List").list_format("120L(2)|M~Field~@s40@120L(2)|M~Equals~@s30@").rows(source);
    std::string fields;
    // Each field adds its caption and its number as a pair, so captions "Region" and "Class" begin
    // the string as "Region|#1|Class|#2". The list shows the caption and Field receives the
    // number.
    for (int n = 1; n <= UserFieldCount; ++n)
      fields += (n > 1 ? "|" : "") + caption(n) + "|#" + std::to_string(n);
    w.add(ControlKind::Prompt, "?Field:Prompt", "&Field:");
    w.add(ControlKind::DropList, "?Field").bind(klv::rt::ref(Field)).choices(fields);
    w.add(ControlKind::Prompt, "?Value:Prompt", "&Equals:");
    w.add(ControlKind::Entry, "?Value").bind(klv::rt::ref(Value)).pict("@s30");
    w.add(ControlKind::Button, "?Add", "&Add").make_default();
    w.add(ControlKind::Button, "?Delete", "&Delete");
    w.add(ControlKind::Button, "?Close", "Close");
    CancelControl = "?Close";
    Open();
    // Comes after Open because it works on the list control and redraws the window.
    load();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Add") {
      // Moves what was typed into Field and Value before they are tested.
      w.update();
      const int n = static_cast<int>(Field);
      if (n < 1 || n > UserFieldCount) return Level::Notify;
      const std::string value = Value.clipped();
      for (const auto& r : rows)
        if (r.number == n && FoldedValue(r.text) == FoldedValue(value)) {
          klv::ui::message("That test is already in the list.", title, klv::ui::MessageIcon::Exclamation);
          return Level::Notify;
        }
      // On failure the typed value stays in place, so the user can try again; it is cleared only
      // once the row is stored.
      if (AddLimitRow(limitFile, limitId, kind, value, n) != 0) {
        klv::ui::message(klvdata::LIMLIST.error() + " Inserting LimList");
        return Level::Notify;
      }
      Value = "";
      load();
      w.control("?List").selected = static_cast<long>(rows.size());
      w.display();
      w.select("?Value");
      return Level::Benign;
    }
    if (f == "?Delete") {
      const long at = w.control("?List").selected;
      // List positions count from 1, and 0 means no selection, in which case Delete does nothing.
      if (at >= 1 && at <= static_cast<long>(rows.size())) {
        if (DeleteLimitRow(rows[static_cast<std::size_t>(at - 1)].recordId) != 0)
          klv::ui::message(klvdata::LIMLIST.error() + " Deleting LimList");
        // Runs after a failed delete too, so the list shows what is really stored.
        load();
      }
      return Level::Benign;
    }
    if (f == "?Close") {
      Response = klv::ui::RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void BROWSELIMLISTUD() {
  const std::string kind = klvdata::REPORTFILTER.str();
  const std::string limitFile = klvdata::JOBFIELD.clipped();
  const double id = klvdata::DECIMALVARIABLE.to_double();
  // The id is checked while still a double, because converting a value beyond the 32-bit range to
  // Long would not be defined. The kind and the limit file must also be ones the limit list
  // helpers accept; otherwise no window opens.
  if (UserDefinedFile(kind).empty() || !LimitIdInBuffer(limitFile) || id < 1 || id > 2147483647.0) {
    klv::ui::message("These tests cannot be edited here.", "User Defined Tests", klv::ui::MessageIcon::Exclamation);
    return;
  }
  TestsWindow win(klv::rt::clip(kind), limitFile, static_cast<Long>(id));
  win.Run();
}

}  // namespace klvmisc
