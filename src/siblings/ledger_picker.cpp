// The ledgers' pickers: the shared picker with rows kept to fixed key values and the joined
// files' descriptions beside each row.
#include "siblings/ledger_picker.hpp"

#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"

namespace siblings {

namespace {

using klv::ui::ControlKind;
using klv::ui::Level;

// Keeps a reference to the picker, not a copy, so the picker must outlive the window;
// RunLedgerPicker ensures this by running the window as a local.
struct LedgerPickerWindow : klv::abc::BrowseWindow {
  explicit LedgerPickerWindow(const LedgerPicker& p) : picker(p), win(p.title), brw(*this, "?List", *p.file) {}
  const LedgerPicker& picker;
  klv::ui::Window win;
  klv::abc::BrowseClass brw;
  klv::rt::Text<40> Locator;

  Level Init() override {
    // Read before the globals are cleared below; the later choices of buttons rest on Request and
    // selecting.
    Request = klvdata::GLOBALREQUEST;
    const bool selecting = Request == klvdata::SelectRecord;
    if (auto l = BrowseWindow::Init(); l != Level::Benign) return l;
    klvdata::GLOBALREQUEST = 0;
    klvdata::GLOBALRESPONSE = 0;
    window = &win;
    // Builds one format piece per column. Width 40, left aligned, header "ID" and picture "@s20"
    // give "40L(2)|M~ID~L(1)@s20@".
    std::string format;
    for (const auto& c : picker.columns)
      format += std::to_string(c.width) + (c.right ? "R(2)" : "L(2)") + "|M~" + c.header + "~L(1)" + c.picture + "@";
    if (!picker.locatorField.empty()) win.add(ControlKind::Entry, "?Locator").bind(klv::rt::ref(Locator)).pict("@s40");
    win.add(ControlKind::List, "?List").list_format(format);
    if (selecting) win.add(ControlKind::Button, "?Select", "&Select");
    // The edit buttons need both an update function and a request other than ViewRecord; otherwise
    // the browse gets no edit controls or update procedure.
    if (picker.update && Request != klvdata::ViewRecord) {
      win.add(ControlKind::Button, "?Insert", "&Insert");
      win.add(ControlKind::Button, "?Change", "&Change");
      win.add(ControlKind::Button, "?Delete", "&Delete");
      brw.InsertControl = "?Insert";
      brw.ChangeControl = "?Change";
      brw.DeleteControl = "?Delete";
      brw.UpdateProcedure = picker.update;
    }
    win.add(ControlKind::Button, "?Close", "Close");
    brw.AddSortOrder(*picker.key);
    for (const auto& r : picker.ranges) brw.AddRange(r.field, r.value);
    if (!picker.locatorField.empty())
      brw.AddLocator(klv::abc::LocatorKind::Incremental, picker.locatorField, "?Locator", klv::rt::ref(Locator));
    for (const auto& j : picker.joins) brw.AddJoin(*j.file, *j.key, j.links);
    // Fields are added in the same column order as the format string, so values line up with their
    // headers. A column without a field name takes its value from its function.
    for (const auto& c : picker.columns) {
      if (c.field.empty()) brw.AddField(c.value);
      else brw.AddField(c.field);
    }
    if (selecting) brw.SelectControl = "?Select";
    brw.CloseControl = "?Close";
    AddBrowse(brw);
    Open();
    return Level::Benign;
  }
};

}  // namespace

void RunLedgerPicker(const LedgerPicker& picker) {
  // The rows start at the caller's values, within the range.
  for (const auto& r : picker.ranges) {
    // The text up to the first colon is cut off, so "INV:CatalogID" is looked up as "CatalogID"; a
    // name without a colon is used whole. A field the file does not find is skipped here, though
    // its range is still passed to the browse.
    const auto colon = r.field.find(':');
    if (auto f = picker.file->field(colon == std::string::npos ? r.field : r.field.substr(colon + 1))) f.set(r.value);
  }
  LedgerPickerWindow w(picker);
  // Stored after Run returns, replacing the zero that Init put into the response.
  klvdata::GLOBALRESPONSE = w.Run();
}

}  // namespace siblings
