// The import source forms and their column windows: one form body for invoice and purchase
// order sources with the differences as data (FormKind), and one column window body for the
// four column windows.
#include "klvap/interchange/ImportSourceForms.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/frame/UpdateForm.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap::interchange {

namespace {

using namespace klvap::window_names;

// The two forms use this name differently: the invoice form locks an existing source that has it,
// and the purchase order form refuses it for a new one.
constexpr std::string_view kReservedName = "Import from Kelvora";
constexpr std::string_view kItemTitle = "Changing an Import Item";
constexpr const char* kFileFilter = "Text Files|*.txt;*.csv|All Files|*.*";

// ---- the column lists as the forms show them ----------------------------------------

// The five columns of a list; "Length" and "Start Position" show for fixed positions only.
constexpr std::string_view kListFormat =
    "30R(2)|M*~Field #~L(2)@n3@28L(2)|M*~Column~@s2@110L(2)|M*~Field Contents~@s20@"
    "30R(2)|M*~Length~L(2)@n3@44R(2)|M*~Start Position~L(2)@n5@";
// These two widths repeat the "30R" and "44R" of the last two columns in kListFormat. ShowFormat
// sets them back after hiding the columns, so a change there must be made here too.
constexpr int kLengthWidth = 30;
constexpr int kPositionWidth = 44;

// A column list's rows: each column's value and its four colours, odd-numbered rows in the
// user's green-bar colour.
class ColumnRows : public klv::ui::ListSource {
 public:
  // Keeps a reference and no copy, so the list shows a change to the columns at the next display,
  // and the column list has to live as long as the rows are shown.
  explicit ColumnRows(const ColumnList& list) : list_(list) {}
  long records() const override { return static_cast<long>(list_.size()); }
  // Splits the field number into a column and a part, five fields to a column. Field 12 gives
  // column 2 and part 1, the second colour of "Field Contents"; field 11 is that column's value.
  // Rows and fields count from 1, and anything outside 25 fields or the list's rows is an empty
  // value.
  klv::rt::Value field(long row, int field) const override {
    if (row < 1 || row > records() || field < 1 || field > 25) return {};
    const FieldColumn& c = list_[static_cast<std::size_t>(row - 1)];
    const int column = (field - 1) / 5;
    const int part = (field - 1) % 5;
    if (part == 1) return klv::rt::Value(row % 2 == 1 ? static_cast<long>(GLO::ListBoxGreenBar) : -1L);
    if (part != 0) return klv::rt::Value(-1L);
    switch (column) {
      case 0: return klv::rt::Value(c.Number);
      case 1: return klv::rt::Value(c.Column);
      case 2: return klv::rt::Value(c.Field);
      case 3: return klv::rt::Value(c.Length);
      default: return klv::rt::Value(c.Position);
    }
  }

 private:
  const ColumnList& list_;
};

// ---- the column window ----------------------------------------------------------------

class ColumnWindow : public klv::ui::WindowController {
 public:
  // Works on copies of the entry's contents and length. The caller's list is changed in Save
  // alone, which is why Cancel has nothing to undo.
  ColumnWindow(Family family, MapPart part, ColumnList& list, const ColumnRequest& request)
      : klv::ui::WindowController(w), family_(family), part_(part), list_(list), request_(request) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  // Turns true in Save, so it stays false after Cancel or any other way of closing.
  bool Saved = false;

  // Prepares the window for one column of one of the four lists; family and part decide the
  // procedure name and the contents offered, and the request decides whether an entry is loaded.
  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    const bool header = part_ == MapPart::Header;
    ProcedureName = family_ == Family::Invoice ? (header ? "UpdateAPInvImportItem" : "UpdateAPDetailImportItem")
                                               : (header ? "UpdatePOMasterImportItem" : "UpdatePODetailImportItem");
    w.title = std::string(kItemTitle);
    // The column windows are told of on their form's page.
    w.help = family_ == Family::Invoice ? "UpdateAPInvImport.htm#columns" : "UpdatePOMasterImport.htm#columns";
    // The entry as it stands: a new one is "Unused" of length 0 with the next number.
    if (request_.action == ColumnAction::Change && request_.row >= 1 && request_.row <= list_.size()) {
      const FieldColumn& c = list_[request_.row - 1];
      field_ = c.Field;
      length_ = c.Length;
    } else {
      // A change whose row lies outside the list also lands here and is treated as a new entry;
      // Save makes the same test, so the two must stay alike.
      field_ = std::string(UnusedField);
      length_ = 0;
    }
    std::string choices;
    // The contents offered depend on the family, the part, the file type and the mode. They are
    // joined with "|" for the drop list, with no bar before the first.
    for (std::string_view name : ColumnChoices(family_, part_, request_.file_type, GENERIC != 0, request_.line_import)) {
      if (!choices.empty()) choices += "|";
      choices += name;
    }
    w.add(ControlKind::Prompt, "?FQField:Prompt", "Contents of Field").place(8, 9, 62, 10);
    w.add(ControlKind::DropList, "?FQField").bind(ref(field_)).pict("@s20").choices(choices).place(72, 8, 110, 12);
    auto& lengthPrompt = w.add(ControlKind::Prompt, "?FQLength:Prompt", "Field Length").place(8, 27, 62, 10);
    auto& length = w.add(ControlKind::Entry, "?FQLength").bind(ref(length_)).pict("@n3b").place(72, 26, 24, 11);
    // The length counts in fixed positions only; otherwise it stays as it is.
    lengthPrompt.hidden = !request_.fixed;
    // A hidden length is neither checked on OK nor written by Save, so switching a source between
    // formats doesn't lose the lengths already entered.
    length.hidden = !request_.fixed;
    w.add(ControlKind::Button, "?OK", "&OK").make_default().place(72, 46, 52, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(130, 46, 52, 14);
    w.place.width = 190;
    w.place.height = 66;
    w.alert(Key::F10);
    window = &w;
    Open();
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.SetAlerts(0);
    return Level::Benign;
  }

  // F10 is looked at before the navigator sees the event, and works as a press of OK.
  Level TakeEvent() override {
    if (KeyPresses(w, Key::F10, "?OK")) return Level::Notify;
    if (Navigator.TakeEvent()) return Level::Notify;
    return WindowController::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK") {
      // Brings what is on the screen into field_ and length_ before they are checked, as OK can be
      // reached by F10 with an entry still being edited.
      w.update();
      if (request_.fixed) {
        // A refused length keeps the window open with the cursor on that entry, and the list is
        // still untouched.
        if (const std::string refusal = RefuseLength(length_); !refusal.empty()) {
          klv::ui::message(refusal, kItemTitle, MessageIcon::Exclamation);
          w.select("?FQLength");
          return Level::Notify;
        }
      }
      Save();
      w.post(Event::CloseWindow);
    } else if (f == "?Cancel") {
      // Nothing of the entry was touched: it stays as it was.
      w.post(Event::CloseWindow);
    }
    return WindowController::TakeAccepted();
  }

 private:
  // Writes into the existing entry for a change and appends one otherwise. The start position
  // isn't set here; the form's ListChanged renumbers the list after the window closes.
  void Save() {
    FieldColumn* c = nullptr;
    if (request_.action == ColumnAction::Change && request_.row >= 1 && request_.row <= list_.size()) {
      c = &list_[request_.row - 1];
    } else {
      list_.push_back(FieldColumn{});
      // Taken after the append, because adding to the list may move its entries and would leave an
      // earlier pointer dangling.
      c = &list_.back();
      // The size already includes the new entry, so the one added to a list of 4 gets number 5.
      c->Number = static_cast<int>(list_.size());
    }
    c->Field = clip(field_.str());
    // An entry with blank contents is stored as an unused column, so the list holds no column
    // without a name.
    if (c->Field.empty()) c->Field = std::string(UnusedField);
    if (request_.fixed) c->Length = static_cast<int>(length_);
    Saved = true;
  }

  Family family_;
  MapPart part_;
  ColumnList& list_;
  ColumnRequest request_;
  klv::rt::Text<20> field_{};
  klv::rt::Long length_ = 0;
};

// Runs the window to its end and tells whether OK stored an entry in the list.
bool RunColumnWindow(Family family, MapPart part, ColumnList& list, const ColumnRequest& request) {
  ColumnWindow d(family, part, list, request);
  d.Run();
  return d.Saved;
}

// ---- the source form -------------------------------------------------------------------

// What tells the twins apart.
struct FormKind {
  // A flag here stands for each place where the two forms differ, and SourceForm tests the flags
  // beside the family.
  Family family;
  const char* procedure;
  bool format_first;        // the format option above the file type option
  bool invoice_options;     // "One Invoice per Row" / "... per Vendor", multiple jobs
  bool moves_per_list;      // a set of move buttons beside each list (else one set)
  bool select_added_header;  // after Add on the header list its last row is selected
  bool checks_on_ok;        // reserved name and the first header column
  bool confirm_cancel;      // Cancel asks first when the user's setting says so
  bool reserved_locks;      // a source named "Import from Kelvora" opens with its layout locked
};

// The flags are given by position in FormKind's order. A flag put in the middle of that struct
// must be put at the same place in both lines, or the ones after it silently change meaning.
constexpr FormKind kInvoiceForm{Family::Invoice, "UpdateAPInvImport", true, true, false, false, false, false, true};
constexpr FormKind kOrderForm{Family::PurchaseOrder, "UpdatePOMasterImport", false, false, true, true, true, true, false};

// One list's controls.
struct ListControls {
  // The names of one tab's controls, so that the same code can serve both lists. On the invoice
  // form the last four are never created, and w.control is asked for them only when moves_per_list
  // is set.
  const char* tab;
  const char* name;        // the file name entry
  const char* name_prompt;
  const char* lookup;
  const char* title_box;   // "File includes header record"
  const char* list;
  const char* add;
  const char* change;
  const char* remove;
  const char* top;         // the move buttons beside the list (purchase orders)
  const char* up;
  const char* down;
  const char* bottom;
};

// The header tab works on the record's NameFrom and TypeB, the detail tab on NameTo and TypeL.
constexpr ListControls kHeader{"?Tab1",      "?JCL:NameFrom", "?JCL:NameFrom:Prompt", "?LookupNameFrom",
                               "?JCL:TypeB", "?HeaderList",   "?AddHeader",           "?ChangeHeader",
                               "?DeleteHeader", "?HeaderTop", "?HeaderUp",            "?HeaderDown",
                               "?HeaderBottom"};
constexpr ListControls kDetail{"?Tab2",      "?JCL:NameTo", "?JCL:NameTo:Prompt", "?LookupNameTo",
                               "?JCL:TypeL", "?DetailList", "?AddDetail",         "?ChangeDetail",
                               "?DeleteDetail", "?DetailTop", "?DetailUp",         "?DetailDown",
                               "?DetailBottom"};

// The invoice form's one set of move buttons, acting on the list of the tab in front.
constexpr const char* kMoves[] = {"?MoveTop", "?MoveUp", "?MoveDown", "?MoveBottom"};
// Runs parallel to kMoves, kMoveIcons and kMoveTips and to the order top, up, down, bottom used in
// AddListTab and TakeAccepted; one index picks from all of them.
constexpr ColumnMove kMoveKinds[] = {ColumnMove::Top, ColumnMove::Up, ColumnMove::Down, ColumnMove::Bottom};
constexpr const char* kMoveIcons[] = {"top.ico", "up.ico", "down.ico", "bottom.ico"};
constexpr const char* kMoveTips[] = {"Move to Top", "Move Up", "Move Down", "Move to Bottom"};

// Edits one source record in the JCL buffer together with its two column lists. The lists are
// loaded from the record's field map, each change is saved back into the map, and OK saves them
// once more before the base class finishes the form.
class SourceForm : public klv::abc::WindowManager {
 public:
  explicit SourceForm(const FormKind& kind) : klv::abc::WindowManager(w), kind_(kind) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  DialogKeys Keys{*this};
  ColumnList Header, Detail;

  // The record has to be primed or fetched before the map, the caption and the protections are
  // read from it. Protect must come before ShowFileType, which uses the built_in_ it sets.
  Level Init() override {
    Request = GLOBALREQUEST;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    // Cleared once Request has its copy, so that a procedure started from this form doesn't take
    // over the request.
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = kind_.procedure;
    // A test of the beginning of the text, unlike the import window's whole comparison. Invoice
    // sources have no line mode, whatever the filter says.
    line_import_ = kind_.family == Family::PurchaseOrder && clip(REPORTFILTER.str()).rfind("ImportDetail", 0) == 0;
    Build();
    window = &w;
    AddUpdateFile(JCLIMITS);
    OkControl = "?OK";
    CancelControl = "?Cancel";
    OpenRelated(JCLIMITS);
    ConfirmCancel = kind_.confirm_cancel && GLO::ConfirmCancel != 0;
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    // A new source starts with both lists empty.
    if (Request == ChangeRecord) LoadFieldMap(kind_.family, Header, Detail);
    w.title = Caption();
    auto& title = w.control("?JCL:ReportTitle");
    title.set_case(klvmisc::CaseOf(klvmisc::GETCASE("000ReportTitle"), klv::ui::TextCase::AsTyped));
    // Registered under this window and taken off again in Kill.
    for (const char* e : {"?JCL:ReportTitle", "?JCL:NameFrom", "?JCL:NameTo"}) EasyAutoEntry().Register(w, e, kind_.procedure);
    Protect();
    ShowFormat();
    ShowFileType();
    Open();
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.SetAlerts(0);
    return Level::Benign;
  }

  // Gives a new source its kind, the comma-delimited format and, in line mode, the mark by which
  // the import window lists it. The base class goes last.
  void PrimeFields() override {
    JCL.Report = std::string(SourceKind(kind_.family));
    JCL.PrintOrder = std::string(CommaDelimited);
    if (line_import_) JCL.ChangeOrderDetail = 1;
    WindowManager::PrimeFields();
  }

  // The entries are unregistered while the window still exists, before the base class ends it.
  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }

  Level TakeEvent() override {
    if (Navigator.TakeEvent()) return Level::Notify;
    // These keys work wherever the cursor is and add to the list of the tab in front. AddColumn
    // tests its button itself, so a locked list stays locked against the keyboard as well.
    if (w.event() == Event::AlertKey && (w.keycode() == Key::Insert || w.keycode() == Key::AltI)) {
      AddColumn(FrontPart());
      return Level::Notify;
    }
    if (Keys.TakeEvent()) return Level::Notify;
    return WindowManager::TakeEvent();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey) {
      const std::string f(w.field());
      if (f == "?JCL:ReportTitle" && w.keycode() == Key::CtrlMouseLeft) {
        klvmisc::TextCaseMenu(w, "?JCL:ReportTitle", "ReportTitle", "DEF");
        return Level::Notify;
      }
      if (w.keycode() == Key::F2 && (f == kHeader.name || f == kDetail.name)) {
        // F2 in a file name entry is passed on as a press of its lookup button, so both ways end
        // in LookupFile.
        w.post(Event::Accepted, f == kHeader.name ? kHeader.lookup : kDetail.lookup);
        return Level::Notify;
      }
    }
    return WindowManager::TakeFieldEvent();
  }

  // OK is handled before the base class and the other controls after it, and a result other than
  // Benign from the base class ends the handling there.
  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?Help") {
      w.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?OK") {
      w.update();
      if (kind_.checks_on_ok && !CheckSource()) return Level::Notify;
      // The map must be in the record before the base class takes the OK and completes the update,
      // or the last state of the lists wouldn't be part of it.
      SaveFieldMap(kind_.family, Header, Detail);
      return WindowManager::TakeAccepted();
    }
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    if (f == "?JCL:PrintOrder") {
      // ShowFormat reads the record, so the new choice has to be copied into it first; the file
      // type below needs the same.
      w.update(f);
      ShowFormat();
    } else if (f == "?JCL:Skip") {
      w.update(f);
      ShowFileType();
    } else if (f == kHeader.lookup || f == kDetail.lookup) {
      LookupFile(f == kHeader.lookup ? JCL.NameFrom : JCL.NameTo);
    } else {
      // Goes through both tabs' names to find the control that was accepted; accepting the list
      // itself counts as Change.
      for (MapPart part : {MapPart::Header, MapPart::Detail}) {
        const ListControls& c = ControlsOf(part);
        if (f == c.add) AddColumn(part);
        else if (f == c.change || f == c.list) ChangeColumn(part);
        else if (f == c.remove) DeleteColumn(part);
        for (std::size_t k = 0; k < 4; ++k)
          if (f == (k == 0 ? c.top : k == 1 ? c.up : k == 2 ? c.down : c.bottom)) Move(part, kMoveKinds[k]);
      }
      // The invoice form's buttons belong to no tab, so the tab in front decides which list they
      // move.
      for (std::size_t k = 0; k < 4; ++k)
        if (f == kMoves[k]) Move(FrontPart(), kMoveKinds[k]);
    }
    return Level::Benign;
  }

 private:
  bool Fixed() const { return clip(JCL.PrintOrder.str()) == FixedPosition; }
  static const ListControls& ControlsOf(MapPart part) { return part == MapPart::Header ? kHeader : kDetail; }
  ColumnList& ListOf(MapPart part) { return part == MapPart::Header ? Header : Detail; }
  // Tabs count from 1 in the order Build adds them, header before detail; anything but 2 means the
  // header.
  MapPart FrontPart() { return w.control("?Sheet").front_tab() == 2 ? MapPart::Detail : MapPart::Header; }

  std::string Caption() const {
    const std::string name = clip(JCL.ReportTitle.str());
    const bool add = Request == InsertRecord;
    if (kind_.family == Family::Invoice)
      return add ? "Adding an AP Invoice Import Source  (New)" : "Changing an AP Invoice Import Source  (" + name + ")";
    if (line_import_)
      return add ? "Adding a Purchase Order Detail Import Source (New)"
                 : "Changing a Purchase Order Detail Import Source (" + name + ")";
    return add ? "Adding a Purchase Order Import Source  (New)"
               : "Changing a Purchase Order Import Source  (" + name + ")";
  }

  // ---- building ----

  void AddOption(const char* equate, const char* caption, klv::rt::Ref use,
                 std::vector<std::pair<const char*, const char*>> radios, int y) {
    // Serves the option boxes of both forms. Radios are named from the box with a counter,
    // "?JCL:PrintOrder:Radio1" and so on, and Build looks them up by those names in line mode.
    auto& o = w.add(ControlKind::Option, equate, caption).bind(use).place(8, y, 310, 24);
    // The middle radio ("One File with Header && Detail") is the longest.
    constexpr int widths[] = {84, 124, 88};
    // Each radio starts where the last one's width ended: 14, then 14 + 84 = 98, then 98 + 124 =
    // 222. There are three widths, so a box can have three radios at most.
    int x = 14;
    int n = 0;
    for (auto [text, value] : radios) {
      const int width = widths[n];
      auto& r = w.add(ControlKind::Radio, std::string(equate) + ":Radio" + std::to_string(++n), text, &o);
      r.value = value;
      r.place(x, y + 11, width - 2, 10);
      x += width;
    }
  }

  void AddListTab(klv::ui::Control& sheet, const ListControls& c, const char* title, klv::rt::Text<200>& name,
                  klv::rt::Byte& titled, ColumnList& list, int sy) {
    // Positions inside the tab are counted from sy, the top of the sheet, so the whole tab moves
    // when the invoice options push the sheet down.
    auto& tab = w.add(ControlKind::Tab, c.tab, title, &sheet);
    w.add(ControlKind::Prompt, c.name_prompt, "Import File Name", &tab).place(16, sy + 20, 60, 10);
    w.add(ControlKind::Entry, c.name, "", &tab)
        .bind(ref(name))
        .pict("@s200")
        .alert(Key::F2)
        .alert(Key::MouseRight)
        .place(78, sy + 19, 280, 11);
    w.add(ControlKind::Button, c.lookup, "", &tab).tip_text("Select a Filename").place(362, sy + 17, 18, 14).icon =
        "Lookup.ico";
    w.add(ControlKind::Check, c.title_box, "File includes header record", &tab).bind(ref(titled)).place(78, sy + 34, 150, 10);
    // The rows refer to the form's own Header or Detail list, so adding, changing or moving a
    // column needs only a display to show.
    w.add(ControlKind::List, c.list, "", &tab)
        .list_format(kListFormat)
        .rows(std::make_shared<ColumnRows>(list))
        .place(16, sy + 48, 296, 116);
    w.add(ControlKind::Button, c.add, "&Add", &tab).place(318, sy + 48, 62, 14);
    w.add(ControlKind::Button, c.change, "&Change", &tab).place(318, sy + 66, 62, 14);
    w.add(ControlKind::Button, c.remove, "&Delete", &tab).place(318, sy + 84, 62, 14);
    // The four buttons stand 16 units apart below Delete, at sy + 104, 120, 136 and 152.
    if (kind_.moves_per_list) {
      const char* moves[] = {c.top, c.up, c.down, c.bottom};
      for (std::size_t k = 0; k < 4; ++k)
        w.add(ControlKind::Button, moves[k], "", &tab).tip_text(kMoveTips[k]).place(318, sy + 104 + 16 * static_cast<int>(k), 20, 14).icon =
            kMoveIcons[k];
    }
  }

  // Creates the controls of either form without reading the record's values, which aren't there
  // yet: Init calls it before PrimeUpdate.
  void Build() {
    w.help = std::string(kind_.procedure) + ".htm";
    w.add(ControlKind::Prompt, "?JCL:ReportTitle:Prompt", "Source Name").place(8, 8, 50, 10);
    w.add(ControlKind::Entry, "?JCL:ReportTitle")
        .bind(ref(JCL.ReportTitle))
        .pict("@s40")
        .tip_text("Assign a Title to This Set of Limits")
        .alert(Key::CtrlMouseLeft)
        .alert(Key::MouseRight)
        .place(60, 7, 180, 11);
    // The two boxes trade places: the invoice form has the format at 24 and the file type at 50,
    // the purchase order form the reverse.
    const int formatY = kind_.format_first ? 24 : 50;
    const int typeY = kind_.format_first ? 50 : 24;
    AddOption("?JCL:PrintOrder", "Import File Format", ref(JCL.PrintOrder),
              {{"Comma Delimited", "C"}, {"Tab Delimited", "T"}, {"Fixed Position", "F"}}, formatY);
    AddOption("?JCL:Skip", "Import File Type", ref(JCL.Skip),
              {{"Two Separate Files", "0"},
               {kind_.family == Family::Invoice ? "One File with Header && Detail" : "One File", "1"},
               {"One File, One Record", "2"}},
              typeY);
    std::string formats;
    for (std::string_view f : DateFormats()) formats += (formats.empty() ? "" : "|") + std::string(f);
    w.add(ControlKind::Prompt, "?JCL:JobTo:Prompt", "Date Field Format").place(324, 50, 68, 10);
    w.add(ControlKind::DropList, "?JCL:JobTo").bind(ref(JCL.JobTo)).pict("@s10").choices(formats).place(324, 61, 68, 12);
    int sy = 78;
    if (kind_.invoice_options) {
      AddOption("?JCL:TypeE", "", ref(JCL.TypeE), {{"One Invoice per Row", "1"}, {"One Invoice per Vendor", "0"}}, 74);
      // AddOption makes a box 310 wide; it is cut to 216 here because the multiple-jobs check box
      // starts at 232 on the same row.
      w.control("?JCL:TypeE").place(8, 74, 216, 24);
      w.add(ControlKind::Check, "?JCL:JCJournal", "Allow multiple jobs per invoice").bind(ref(JCL.JCJournal)).place(232, 85, 150, 10);
      // The sheet starts 26 lower to clear the invoice options. The height follows from it: 104 +
      // 198 = 302 against 78 + 198 = 276 on the purchase order form.
      sy = 104;
    }
    auto& sheet = w.add(ControlKind::Sheet, "?Sheet").place(8, sy, 384, 172);
    const bool invoices = kind_.family == Family::Invoice;
    AddListTab(sheet, kHeader, invoices ? "Invoice Header File" : "Purchase Order Header File", JCL.NameFrom, JCL.TypeB,
               Header, sy);
    AddListTab(sheet, kDetail, invoices ? "Invoice Detail File" : "Purchase Order Detail File", JCL.NameTo, JCL.TypeL,
               Detail, sy);
    int width = 400;
    // The shared buttons stand at 398, right of the sheet that ends at 8 + 384 = 392, so the
    // window grows from 400 to 426 to hold them.
    if (!kind_.moves_per_list) {
      for (std::size_t k = 0; k < 4; ++k)
        w.add(ControlKind::Button, kMoves[k]).tip_text(kMoveTips[k]).place(398, sy + 48 + 18 * static_cast<int>(k), 20, 14).icon =
            kMoveIcons[k];
      width = 426;
    }
    w.add(ControlKind::Button, "?OK", "OK").make_default().place(width - 166, sy + 178, 50, 14);
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(width - 112, sy + 178, 50, 14);
    w.add(ControlKind::Button, "?Help", "Help").place(width - 58, sy + 178, 50, 14);
    w.place.width = width;
    w.place.height = sy + 198;
    Keys.AlertF10();
    w.alert(Key::Insert);
    w.alert(Key::AltI);
    if (line_import_) {
      // No file type and no second file: the format and the date move up into the room.
      const int by = 26;
      // Line mode exists on the purchase order form alone, where the format box stands at 50; 26
      // up brings it to 24, the place of the hidden file type box. The radios are moved one by one
      // along with their box.
      for (const char* e : {"?JCL:PrintOrder", "?JCL:PrintOrder:Radio1", "?JCL:PrintOrder:Radio2",
                            "?JCL:PrintOrder:Radio3", "?JCL:JobTo:Prompt", "?JCL:JobTo"})
        w.control(e).y -= by;
    }
  }

  // ---- what the window shows ----

  void ShowFormat() {
    // Shows or hides the length and position columns, whose indexes 3 and 4 count from 0, by
    // giving them their width or 0. For fixed positions the lists are renumbered too, so the
    // figures that come into view are current.
    const bool fixed = Fixed();
    for (MapPart part : {MapPart::Header, MapPart::Detail}) {
      auto& list = w.control(ControlsOf(part).list);
      list.format.columns[3].width = fixed ? kLengthWidth : 0;
      list.format.columns[4].width = fixed ? kPositionWidth : 0;
      if (fixed) RenumberColumns(ListOf(part));
    }
    // Init calls this before the window is open, when there is nothing to redraw yet.
    if (w.is_open()) w.display();
  }

  // Fits the tabs and file names to the file type. One file with header and detail keeps the
  // detail tab for its columns but hides the second file name; one record per file hides the whole
  // tab.
  void ShowFileType() {
    const int type = JCL.Skip;
    auto& first = w.control(kHeader.tab);
    if (kind_.family == Family::PurchaseOrder)
      first.text = line_import_ ? "Purchase Order Detail File"
                   : type == OneFileOneRecord ? "Purchase Order File"
                                              : "Purchase Order Header File";
    w.control("?JCL:Skip").hidden = line_import_;
    w.control(kDetail.tab).hidden = line_import_ || type == OneFileOneRecord;
    for (const char* e : {kDetail.name_prompt, kDetail.name, kDetail.lookup})
      w.control(e).hidden = type == OneFileHeaderDetail;
    // The choice between rows and vendors can be made only for one-record files and not on the
    // built-in source. The control exists on the invoice form alone, hence the test before it is
    // looked up.
    if (kind_.invoice_options) w.control("?JCL:TypeE").disabled = built_in_ || type != OneFileOneRecord;
    if (w.is_open()) w.display();
  }

  // The built-in source keeps its layout: only its file's name and title line can change.
  // A source named "Import from Kelvora" keeps its name, format and columns on the invoice
  // form.
  void Protect() {
    // Kept in a member because ShowFileType runs again with every change of file type and must not
    // enable what is locked here.
    built_in_ = IsBuiltInTitle(kind_.family, JCL.ReportTitle.str());
    std::vector<std::string> locked;
    if (built_in_) {
      // The header tab's controls are locked one by one, since its file name and title box must
      // stay usable; the detail tab is locked as a whole.
      locked = {"?JCL:ReportTitle", "?JCL:PrintOrder", "?JCL:Skip", "?JCL:JobTo", kHeader.list,
                kHeader.add,        kHeader.change,    kHeader.remove, kDetail.tab};
      if (kind_.invoice_options) {
        locked.push_back("?JCL:TypeE");
        locked.push_back("?JCL:JCJournal");
      }
      if (kind_.moves_per_list)
        for (const char* e : {kHeader.top, kHeader.up, kHeader.down, kHeader.bottom}) locked.push_back(e);
    } else if (kind_.reserved_locks && Request == ChangeRecord && clip(JCL.ReportTitle.str()) == kReservedName) {
      // The file type isn't in this list, so it can still be changed on such a source.
      locked = {"?JCL:ReportTitle", "?JCL:PrintOrder", kHeader.list,   kHeader.add,   kHeader.change,
                kHeader.remove,     kDetail.list,      kDetail.add,    kDetail.change, kDetail.remove};
    }
    for (const std::string& e : locked) w.control(e).disabled = true;
  }

  // ---- the column lists ----

  ColumnRequest RequestFor(ColumnAction action, std::size_t row) const {
    // Rows count from 1, and Add passes 0. Format and file type are read at this moment, so
    // callers copy the screen into the record first.
    ColumnRequest r;
    r.action = action;
    r.row = row;
    r.fixed = Fixed();
    r.file_type = JCL.Skip;
    r.line_import = line_import_;
    return r;
  }

  // Goes through the four exported procedures and not straight to RunColumnWindow; the result
  // tells whether an entry was stored.
  bool OpenColumnWindow(MapPart part, const ColumnRequest& r) {
    ColumnList& list = ListOf(part);
    if (kind_.family == Family::Invoice)
      return part == MapPart::Header ? UpdateAPInvImportItem(list, r) : UpdateAPDetailImportItem(list, r);
    return part == MapPart::Header ? UpdatePOMasterImportItem(list, r) : UpdatePODetailImportItem(list, r);
  }

  // A list that can be changed: its controls are enabled (the protections disable them).
  bool Usable(MapPart part) { return w.control(ControlsOf(part).list).enabled(); }

  // The record's map follows the lists, so that Cancel sees a changed source.
  void ListChanged(MapPart part) {
    // Numbering comes first, so that the map saved next and the display both carry the new
    // numbers.
    RenumberColumns(ListOf(part));
    SaveFieldMap(kind_.family, Header, Detail);
    w.display();
  }

  void AddColumn(MapPart part) {
    if (!w.control(ControlsOf(part).add).enabled()) return;
    w.update();
    // Judged on both lists together, before the window opens, so the user isn't asked for a column
    // that can't be added.
    if (const std::string refusal = RefuseNewColumn(kind_.family, Header, Detail); !refusal.empty()) {
      klv::ui::message(refusal, w.title, MessageIcon::Exclamation);
      return;
    }
    OpenColumnWindow(part, RequestFor(ColumnAction::Add, 0));
    ListChanged(part);
    if (kind_.select_added_header && part == MapPart::Header)
      w.control(kHeader.list).selected = static_cast<long>(Header.size());
  }

  void ChangeColumn(MapPart part) {
    if (!w.control(ControlsOf(part).change).enabled()) return;
    const long row = w.control(ControlsOf(part).list).selected;
    // With no row selected, or one beyond the end, nothing happens.
    if (row < 1 || row > static_cast<long>(ListOf(part).size())) return;
    w.update();
    OpenColumnWindow(part, RequestFor(ColumnAction::Change, static_cast<std::size_t>(row)));
    ListChanged(part);
  }

  void DeleteColumn(MapPart part) {
    if (!w.control(ControlsOf(part).remove).enabled()) return;
    auto& control = w.control(ControlsOf(part).list);
    ColumnList& list = ListOf(part);
    const long row = control.selected;
    if (row < 1 || row > static_cast<long>(list.size())) return;
    list.erase(list.begin() + (row - 1));
    // The selection stays on the same row number, which is now the next column: deleting row 2 of
    // 5 leaves 2 selected, deleting row 5 of 5 selects 4, and deleting the only row leaves 0, no
    // selection.
    control.selected = std::min(row, static_cast<long>(list.size()));
    ListChanged(part);
  }

  void Move(MapPart part, ColumnMove move) {
    // The invoice form's shared move buttons aren't disabled by Protect, so this test of the list
    // is what keeps a locked source's columns in place.
    if (!Usable(part)) return;
    auto& control = w.control(ControlsOf(part).list);
    // A negative selection is raised to 0 before it becomes unsigned, where it would turn into a
    // huge row number. The result is the column's new row, or 0 when it didn't move, and then
    // nothing is saved.
    const std::size_t to = MoveColumn(ListOf(part), static_cast<std::size_t>(std::max(control.selected, 0L)), move);
    if (to == 0) return;
    control.selected = static_cast<long>(to);
    ListChanged(part);
  }

  // The dialog opens on the file as the import finds it (a name without its folder is the
  // company folder's), or with no file named in the company folder, never in the program's
  // current folder.
  void LookupFile(klv::rt::Text<200>& field) {
    // A name typed but not yet in the record is picked up first, so the dialog starts from it.
    // Leaving the dialog without a choice keeps the field.
    w.update();
    std::string file = ImportPickerStart(clip(field.str()));
    if (klv::ui::file_dialog("Select a Filename", file, kFileFilter)) field = file;
    w.display();
  }

  // The purchase order form's checks on OK; false keeps the form open.
  bool CheckSource() {
    // Asked for a new source only, so an existing one of this name can still be saved. The title
    // is emptied and selected for another name.
    if (Request == InsertRecord && clip(JCL.ReportTitle.str()) == kReservedName) {
      if (GLO::AudibleBeeps != 0) klv::ui::beep(klv::ui::Sound::Exclamation);
      klv::ui::message("Please select another name", "Duplicate Name", MessageIcon::Exclamation);
      JCL.ReportTitle = "";
      w.display("?JCL:ReportTitle");
      w.select("?JCL:ReportTitle");
      return false;
    }
    // A header list beginning with another field is refused for a file that mixes header and
    // detail records; an empty list passes, and so do the other file types.
    if (JCL.Skip == OneFileHeaderDetail && !Header.empty() && Header.front().Field != HeaderRecordType) {
      klv::ui::message("The first Header File record must be \"Record Type\".", "Invalid Field Contents",
                       MessageIcon::Exclamation);
      return false;
    }
    return true;
  }

  // A reference is enough, as both kinds are constants that last as long as the program.
  const FormKind& kind_;
  bool line_import_ = false;
  bool built_in_ = false;
};

// Starts the form with the differences of its kind; both exported forms below come through here.
void RunSourceForm(const FormKind& kind) { RunForResponse<SourceForm>(kind); }

}  // namespace

// The exported names match the procedure names in the two kinds, from which the help pages are
// also named.
void UpdateAPInvImport() { RunSourceForm(kInvoiceForm); }
void UpdatePOMasterImport() { RunSourceForm(kOrderForm); }

// This and the three procedures below differ only in the family and part they pass; each changes
// the caller's list in place and returns true if OK stored an entry.
bool UpdateAPInvImportItem(ColumnList& header, const ColumnRequest& request) {
  return RunColumnWindow(Family::Invoice, MapPart::Header, header, request);
}
bool UpdateAPDetailImportItem(ColumnList& detail, const ColumnRequest& request) {
  return RunColumnWindow(Family::Invoice, MapPart::Detail, detail, request);
}
bool UpdatePOMasterImportItem(ColumnList& header, const ColumnRequest& request) {
  return RunColumnWindow(Family::PurchaseOrder, MapPart::Header, header, request);
}
bool UpdatePODetailImportItem(ColumnList& detail, const ColumnRequest& request) {
  return RunColumnWindow(Family::PurchaseOrder, MapPart::Detail, detail, request);
}

}  // namespace klvap::interchange
