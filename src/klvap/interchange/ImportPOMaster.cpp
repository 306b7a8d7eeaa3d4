// The purchase order import window: its source list over the "PO Import" sources of its
// mode, the built-in source made once, the preview columns built from the selected source's
// map, Preview (the missing-file question, the reading and checks with their error list)
// and Import, which writes what the preview kept and closes.
#include "klvap/interchange/ImportPOMaster.hpp"

#include <filesystem>
#include <system_error>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/interchange/POImportRun.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"

namespace klvap::interchange {

using namespace klvap::window_names;
using klv::rt::Value;

namespace {

// How a preview column shows its value.
enum class Show { Number5, Number6, Text, Date, Amount };

// One line of the table below. The justify letter goes into the list format as it stands, and
// PictureOf reads chars for texts only, so the other kinds carry 0.
struct ColumnSpec {
  const char* code;
  const char* heading;
  int width;
  char justify;
  Show show;
  int chars;  // texts: the characters shown
};

// The preview columns by the header part's codes, in the order of the order's fields.
constexpr ColumnSpec kOrderColumns[] = {
    {"PO", "PO ID", 25, 'R', Show::Number6, 0},
    {"VI", "Vendor ID", 40, 'R', Show::Number5, 0},
    {"EV", "Ext Vendor", 40, 'L', Show::Text, 20},
    {"PB", "Prepared By", 40, 'L', Show::Text, 20},
    {"PD", "Prep Date", 40, 'R', Show::Date, 0},
    {"PN", "PO Number", 45, 'L', Show::Text, 20},
    {"D1", "Issue Date", 40, 'R', Show::Date, 0},
    {"D2", "Deliver After", 40, 'R', Show::Date, 0},
    {"D3", "Delivery", 40, 'R', Show::Date, 0},
    {"D4", "Deliver By", 40, 'R', Show::Date, 0},
    {"PT", "Pre-tax Amount", 40, 'R', Show::Amount, 0},
    {"TR", "Tax Rate", 40, 'R', Show::Amount, 0},
    {"TA", "Tax Amount", 40, 'R', Show::Amount, 0},
    {"PA", "Total Amount", 40, 'R', Show::Amount, 0},
    {"ST", "Ship To", 40, 'L', Show::Text, 1},
    {"SJ", "Ship To Job", 40, 'L', Show::Text, 10},
    {"SV", "Ship To Vendor", 40, 'R', Show::Number6, 0},
    {"SC", "Ship To Customer", 40, 'R', Show::Number6, 0},
    {"SN", "Ship To Name", 40, 'L', Show::Text, 20},
    {"S1", "Ship To Address 1", 40, 'L', Show::Text, 30},
    {"S2", "Ship To Address 2", 40, 'L', Show::Text, 30},
    {"SY", "Ship To City", 40, 'L', Show::Text, 20},
    {"SS", "Ship To State", 40, 'L', Show::Text, 2},
    {"SZ", "Ship To Zip", 40, 'L', Show::Text, 10},
    {"SO", "Ship To Contact", 40, 'L', Show::Text, 20},
    {"VA", "Ship Via", 40, 'L', Show::Text, 20},
    {"SI", "Shipping Instructions", 40, 'L', Show::Text, 30},
    {"FO", "FOB", 40, 'L', Show::Text, 20},
    {"TM", "Terms", 40, 'L', Show::Text, 30},
    {"id", "Item ID", 50, 'L', Show::Text, 20},
    {"de", "Description", 100, 'L', Show::Text, 60},
    {"vc", "Catalog", 100, 'L', Show::Text, 60},
    {"qt", "Quantity", 40, 'R', Show::Amount, 0},
    {"up", "Unit Price", 40, 'R', Show::Amount, 0},
    {"un", "Unit Name", 20, 'L', Show::Text, 10},
    {"ta", "Amount", 40, 'R', Show::Amount, 0},
    {"dt", "Detail Type", 20, 'L', Show::Text, 11},
    {"ac", "GL Account", 20, 'L', Show::Text, 10},
    {"jb", "Job ID", 20, 'L', Show::Text, 10},
    {"co", "Cost Code", 20, 'L', Show::Text, 14},
    {"eq", "Equipment", 20, 'L', Show::Text, 10},
    {"ca", "Cost Category", 20, 'L', Show::Text, 10},
    {"tx", "Text", 100, 'L', Show::Text, 100},
};

// A case-sensitive search: "TA" is the order's tax amount and "ta" a detail line's amount. The
// result points into the constant table, or is null for a code it doesn't hold. POPreviewColumns
// uses the results for "PO", "PN" and "PA" without a null check, so those three rows must stay in
// the table.
const ColumnSpec* SpecOf(std::string_view code) {
  for (const ColumnSpec& s : kOrderColumns)
    if (code == s.code) return &s;
  return nullptr;
}

// Turns the kind of value into a display picture. Numbers, dates and amounts have fixed pictures,
// while a text builds its own from chars: the "EV" row with 20 gives "@s20".
std::string PictureOf(const ColumnSpec& s) {
  switch (s.show) {
    case Show::Number5: return "@n_5b";
    case Show::Number6: return "@n_6b";
    case Show::Date: return "@d1b";
    case Show::Amount: return "@n-15.2b";
    case Show::Text: break;
  }
  return "@s" + std::to_string(s.chars);
}

// The braces fill POPreviewColumn by position (code, name, heading, width, justify, picture), so a
// change in the order of that struct's fields must be followed here.
POPreviewColumn ColumnOf(const ColumnSpec& s, std::string name) {
  return {s.code, std::move(name), s.heading, s.width, s.justify, PictureOf(s)};
}

// Compared whole and case-sensitively in IsUndeletablePOSource, so even the leading asterisk
// counts.
constexpr std::string_view kBuiltInOtherTitle = "*Purchase Orders Exported from Quorvex";

}  // namespace

// Builds the columns in three steps: the running number, the map's header units in map order, then
// the order number and total if missing. A whole-order import of a OneFileHeaderDetail source
// whose map holds only VI and PT gives PO, VI, PT, PN, PA; the same map in line mode gives PO, VI,
// PT. The map's detail part isn't consulted.
std::vector<POPreviewColumn> POPreviewColumns(const FieldMap& map, int file_type, bool line_import) {
  std::vector<POPreviewColumn> out;
  if (file_type == OneFileHeaderDetail) out.push_back(ColumnOf(*SpecOf("PO"), "POID"));
  bool has_number = false, has_amount = false;
  for (const FieldColumn& c : map.header) {
    const std::string_view code = CodeOfField(Family::PurchaseOrder, MapPart::Header, c.Field);
    if (code == "PN") has_number = true;
    if (code == "PA") has_amount = true;
    const ColumnSpec* s = SpecOf(code);
    if (s == nullptr) continue;  // the record type and unused columns show nothing
    // The order number gets the name "PONumber" here as well as when it is appended below, so the
    // column is named alike whether or not the map has it.
    out.push_back(ColumnOf(*s, code == "PN" ? std::string("PONumber") : c.Field));
  }
  if (!line_import) {
    if (!has_number) out.push_back(ColumnOf(*SpecOf("PN"), "PONumber"));
    // A OneFileOneRecord source goes without the added total; it shows one only if its map has
    // "PA".
    if (!has_amount && file_type != OneFileOneRecord) out.push_back(ColumnOf(*SpecOf("PA"), "PO Amount"));
  }
  return out;
}

// Joins one piece per column with nothing between them; the closing "@" ends the picture and the
// next width follows at once. The "*" in each piece goes with the four colours FillPreviewRows
// puts behind every value, so the two must change together.
std::string POPreviewFormat(const std::vector<POPreviewColumn>& columns) {
  std::string f;
  for (const POPreviewColumn& c : columns)
    f += std::to_string(c.Width) + c.Justify + "(1)|M*~" + c.Heading + "~L(2)" + c.Picture + "@";
  return f;
}

// Picks the row's field by the column's code, with upper and lower case kept apart as in SpecOf.
// Every code of kOrderColumns has its line here; a code added to the table without one would give
// a column of empty values.
Value POPreviewValue(const POPreviewColumn& column, const POImportRow& r) {
  const std::string_view c = column.Code;
  if (c == "PO") return Value(r.POID);
  if (c == "VI") return Value(r.VendorID);
  if (c == "EV") return Value(r.ExternalVendorID);
  if (c == "PB") return Value(r.PreparedBy);
  if (c == "PD") return Value(r.PreparedDate);
  if (c == "PN") return Value(r.PONumber);
  if (c == "D1") return Value(r.IssueDate);
  if (c == "D2") return Value(r.DeliverAfterDate);
  if (c == "D3") return Value(r.DeliveryDate);
  if (c == "D4") return Value(r.DeadlineDate);
  if (c == "PT") return Value(r.PreTaxAmount);
  if (c == "TR") return Value(r.TaxRate);
  if (c == "TA") return Value(r.TaxAmount);
  if (c == "PA") return Value(r.POAmount);
  if (c == "ST") return Value(r.ShipToType);
  if (c == "SJ") return Value(r.ShipToJob);
  if (c == "SV") return Value(r.ShipToVendor);
  if (c == "SC") return Value(r.ShipToCustomer);
  if (c == "SN") return Value(r.ShipToName);
  if (c == "S1") return Value(r.ShipToAddress1);
  if (c == "S2") return Value(r.ShipToAddress2);
  if (c == "SY") return Value(r.ShipToCity);
  if (c == "SS") return Value(r.ShipToState);
  if (c == "SZ") return Value(r.ShipToZip);
  if (c == "SO") return Value(r.ShipToContact);
  if (c == "VA") return Value(r.ShipVia);
  if (c == "SI") return Value(r.ShipToInstructions);
  if (c == "FO") return Value(r.FOB);
  if (c == "TM") return Value(r.Terms);
  if (c == "id") return Value(r.DetailItemID);
  if (c == "de") return Value(r.DetailDescription);
  if (c == "vc") return Value(r.DetailVendorCatalog);
  if (c == "qt") return Value(r.DetailQtyOrdered);
  if (c == "up") return Value(r.DetailUnitPrice);
  if (c == "un") return Value(r.DetailUnitName);
  if (c == "ta") return Value(r.DetailTotalAmount);
  if (c == "dt") return Value(r.DetailType);
  if (c == "ac") return Value(r.DetailAccount);
  if (c == "jb") return Value(r.DetailJobID);
  if (c == "co") return Value(r.DetailCostCode);
  if (c == "eq") return Value(r.DetailEquipmentID);
  if (c == "ca") return Value(r.DetailCostCategory);
  if (c == "tx") return Value(r.Text);
  return {};
}

bool IsUndeletablePOSource(std::string_view title) {
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  // The title matches after its trailing blanks are cut, so a padded title from the record
  // compares equal; leading blanks still count.
  return title == kBuiltInOtherTitle || IsBuiltInTitle(Family::PurchaseOrder, title);
}

namespace {

using namespace klvap::window_names;

// Wants the exact text after clipping. The source form accepts anything that begins with it, and
// OpenSourceForm sets precisely this text.
bool IsLineImport() { return clip(REPORTFILTER.str()) == "ImportDetail"; }

// Holds the mode, the columns of the selected source and the orders last previewed. Selecting a
// source rebuilds the columns, Preview fills the orders, and Import writes those kept orders
// instead of reading the file again.
struct ImportWindow : BrowseWindow {
  // Fixed when the window is made, because REPORTFILTER changes while a source form is open. It
  // must stay declared above win, whose title is chosen from it.
  const bool line_import = IsLineImport();
  klv::ui::Window win{line_import ? "Import Purchase Order Details" : "Import Purchase Orders"};
  KeyboardNavigator Navigator;
  BrowseClass BRW1{*this, "?SourceList", JCLIMITS};
  klv::rt::Text<40> Locator;
  klv::rt::Text<30> RecordCount;
  // Shared with the "?Preview" list, which is given this object once in Init; FillPreviewRows then
  // refills the same object and never replaces it.
  std::shared_ptr<klv::ui::RowsSource> preview_rows = std::make_shared<klv::ui::RowsSource>();
  std::vector<POPreviewColumn> columns;
  POReading preview;
  // Kept apart from JCL.Skip because the user can select another source between Preview and
  // Import, and the buffer then holds that source's file type.
  int previewed_file_type = OneFileHeaderDetail;  // of the source the rows came from

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    ProcedureName = "ImportPOMaster";
    window = &win;
    win.help = "ImportPOMaster.htm";

    // The built-in source is made in either mode, once for every user.
    bool created = false;
    // A failure here is only shown; the window still opens with whatever sources the list has.
    if (const std::string e = EnsureBuiltInSource(Family::PurchaseOrder, &created); !e.empty()) klv::ui::message(e);

    win.add(ControlKind::Group, "?SourceGroup", "Source").place(6, 4, 408, 96);
    win.add(ControlKind::List, "?SourceList").list_format("160L(2)|M*~Source Name~@s40@").place(12, 16, 330, 78);
    win.add(ControlKind::Button, "?Insert", "&Add").place(350, 16, 56, 14);
    win.add(ControlKind::Button, "?Change", "&Change").place(350, 34, 56, 14);
    win.add(ControlKind::Button, "?Delete", "&Delete").place(350, 52, 56, 14);
    win.add(ControlKind::List, "?Preview").rows(preview_rows).place(6, 104, 408, 112);
    win.add(ControlKind::String, "?RecordCount", "").bind(klv::rt::ref(RecordCount)).place(6, 220, 120, 10).hidden =
        GLO::RecordCounts == 0;
    win.add(ControlKind::Button, "?PreviewButton", "&Preview").place(190, 232, 52, 14);
    // Disabled until Preview has kept at least one order, so Import can't be pressed with nothing
    // to write.
    win.add(ControlKind::Button, "?Import", "&Import").place(246, 232, 52, 14).disabled = true;
    win.add(ControlKind::Button, "?Close", "&Close").place(302, 232, 52, 14);
    win.add(ControlKind::Button, "?Help", "&Help").place(358, 232, 52, 14);
    win.place.width = 420;
    win.place.height = 252;

    BRW1.AddSortOrder(JCLIMITS.KeyReport);
    BRW1.AddRange("JCL:Report", Value(std::string(PurchaseOrderSourceKind)));
    // Each mode lists its own sources. The source form sets ChangeOrderDetail to 1 on a record
    // added in line mode, which is what makes the new source appear in this filtered list.
    BRW1.SetFilter(line_import ? "(JCL:ChangeOrderDetail = 1)" : "(JCL:ChangeOrderDetail = 0)");
    BRW1.AddLocator(LocatorKind::Incremental, "JCL:ReportTitle", {}, klv::rt::ref(Locator));
    BRW1.AddField("JCL:ReportTitle");
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    BRW1.InsertControl = "?Insert";
    BRW1.ChangeControl = "?Change";
    BRW1.DeleteControl = "?Delete";
    BRW1.CloseControl = "?Close";
    // Add, Change and Delete of the browse end in OpenSourceForm, so the refusal to delete the
    // built-in source sits in one place.
    BRW1.UpdateProcedure = [this](int request) { return OpenSourceForm(request); };
    AddBrowse(BRW1);
    Open();
    return Level::Benign;
  }

  // The source form, by name; REPORTFILTER tells it the mode. The built-in source is
  // refused a delete however it was asked for (button, key, menu).
  int OpenSourceForm(int request) {
    // Tested before any global is touched. Returning RequestCancelled reports to the browse that
    // nothing was done.
    if (request == klv::ui::DeleteRecord && IsUndeletablePOSource(JCL.ReportTitle.view())) {
      klv::ui::message("This Import Type cannot be deleted", "Cannot Delete", MessageIcon::Information);
      return klv::ui::RequestCancelled;
    }
    // The caller's filter is saved and put back after the form closes, since the form takes its
    // mode from this global when it starts.
    const std::string filter = REPORTFILTER.str();
    REPORTFILTER = line_import ? "ImportDetail" : "";
    GLOBALREQUEST = request;
    // Cancelled is the answer unless the form sets another, so a form that didn't run counts as no
    // change.
    GLOBALRESPONSE = klv::ui::RequestCancelled;
    OpenLinked("UpdatePOMasterImport", "The import source form");
    REPORTFILTER = filter;
    const int response = GLOBALRESPONSE;
    GLOBALREQUEST = 0;
    return response;
  }

  // The selected source's record in the buffer and the preview list's columns from its
  // map; false when the list has no source.
  bool BuildPreviewFormat() {
    // The record count is tested first, so no selection is taken from an empty list. The selection
    // has to be taken before the next line, which reads the map and file type from the JCL buffer.
    if (BRW1.Records() == 0 || !BRW1.TakeNewSelection()) return false;
    columns = POPreviewColumns(FieldMap::Load(Family::PurchaseOrder, JCL.FieldMap.view()), JCL.Skip, line_import);
    win.control("?Preview").list_format(POPreviewFormat(columns));
    // Orders already previewed are kept when another source is selected; they are laid out again
    // under the new columns.
    FillPreviewRows();
    return true;
  }

  // ColourPreviewRows: each column's value and colours, odd rows green-barred; the count.
  void FillPreviewRows() {
    preview_rows->rows.clear();
    long n = 0;
    for (const POImportRow& r : preview.Orders) {
      ++n;
      // Rows count from 1, so rows 1, 3 and 5 get the green-bar colour and rows 2 and 4 get -1.
      const klv::rt::Long bg = n % 2 == 1 ? GLO::ListBoxGreenBar : -1;
      std::vector<Value> row;
      for (const POPreviewColumn& c : columns) {
        row.push_back(POPreviewValue(c, r));
        // Four colours follow each value and the bar colour is the second. A list of 3 columns
        // therefore has 15 values a row; one more or fewer would shift the columns after it.
        for (klv::rt::Long colour : {klv::rt::Long{-1}, bg, klv::rt::Long{-1}, klv::rt::Long{-1}}) row.emplace_back(colour);
      }
      preview_rows->rows.push_back(std::move(row));
    }
    RecordCount = klv::abc::RecordCountText(n);
    win.display();
  }

  // Answers whether Preview may go on: at once when the named file is there, otherwise only after
  // the user says Yes and picks one. No, or leaving the file dialog, gives false and leaves the
  // record as it was.
  bool HeaderFileChosen() {
    const std::string name = clip(JCL.NameFrom.str());
    std::error_code ec;
    // With the error code passed in, a path the system can't examine counts as a missing file
    // instead of throwing.
    if (!name.empty() && std::filesystem::is_regular_file(ImportFilePath(name), ec)) return true;
    if (klv::ui::message(name.empty() ? std::string("No import file has been selected.  Do you wish to select one?")
                                        : "The selected import file, " + name + " does not exist.  Do you wish to " +
                                              "select a different file?",
                         "Select New Filename", MessageIcon::Question, "&Yes|&No") != 1)
      return false;
    // The dialog opens where the import looked for the file.
    std::string file = ImportPickerStart(name);
    if (!klv::ui::file_dialog("Select An Import File", file, "Text Files|*.txt;*.csv|All Files|*.*")) return false;
    // The picked name goes into the source's record and is saved there, so the source keeps it for
    // later runs. If the save fails, the message is shown and the preview still goes on.
    JCL.NameFrom = file;
    if (JCLIMITS.put() != 0) klv::ui::message(JCLIMITS.error() + " Saving JCLimits");
    return true;
  }

  // The order matters: the source's record must be in the buffer before its file name is checked,
  // and the old orders go only once a file is settled. Backing out of the file question therefore
  // leaves the earlier preview standing.
  void Preview() {
    if (!BuildPreviewFormat()) return;
    if (!HeaderFileChosen()) return;
    preview = {};
    FillPreviewRows();
    // Copied before the reading and stored in previewed_file_type only if orders came back, so
    // that value describes the orders held in preview.
    const int file_type = JCL.Skip;
    {
      klv::ui::WaitCursor wait;
      // Line mode passes the order that receives the lines; whole orders pass 0.
      preview = PreviewPurchaseOrders(line_import, line_import ? GLOBALREPORTLIMIT : klv::rt::Long{0});
    }
    // With no orders kept, both buttons stay as they were and the user can correct the source and
    // press Preview again.
    if (!preview.Orders.empty()) {
      previewed_file_type = file_type;
      win.control("?Import").disabled = false;
      win.control("?PreviewButton").disabled = true;
    }
    FillPreviewRows();
  }

  // An error text takes precedence, and the refused orders are listed only when there is none.
  // Whichever message is shown, the window closes afterwards.
  void Import() {
    std::string e;
    std::vector<std::string> refused;
    {
      klv::ui::WaitCursor wait;
      // Uses the file type remembered from the preview and not the one of the source now selected.
      e = ImportPreviewed(preview, line_import, previewed_file_type, line_import ? GLOBALREPORTLIMIT : klv::rt::Long{0},
                          &refused);
    }
    if (!e.empty())
      klv::ui::message(e);
    else if (!refused.empty())
      klv::ui::message(RefusedOrdersText(refused), "Purchase Orders Not Imported", MessageIcon::Exclamation);
    win.control("?Import").disabled = true;
    win.control("?PreviewButton").disabled = false;
    win.post(Event::CloseWindow);
  }

  Level TakeEvent() override {
    if (Navigator.TakeEvent()) return Level::Notify;
    // Noted before the base class handles the event, while the rebuild waits until after it, so a
    // source changed in its form is shown with its new columns.
    const bool update = win.event() == Event::Accepted &&
                        (win.field() == "?Insert" || win.field() == "?Change" || win.field() == "?Delete" ||
                         win.field() == "?SourceList");
    // The list is loaded when the window opens: the first source's columns then.
    const bool opening = win.event() == Event::OpenWindow;
    const Level l = BrowseWindow::TakeEvent();
    if (update || opening) BuildPreviewFormat();
    return l;
  }

  // Moving through the source list rebuilds the preview's columns before the browse does its own
  // work; selections in other controls go straight to the browse.
  Level TakeNewSelection() override {
    if (win.field() == "?SourceList") BuildPreviewFormat();
    return BrowseWindow::TakeNewSelection();
  }

  // The window's own buttons are dealt with here and end with Notify; whatever is left, such as
  // Add, Change, Delete and Close, goes on to the browse window.
  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?Help") {
      win.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?PreviewButton") {
      Preview();
      return Level::Notify;
    }
    if (f == "?Import") {
      Import();
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

// Runs the window with no update request and leaves its result in GLOBALRESPONSE for the caller.
void ImportPOMaster() {
  ImportWindow thisWindow;
  thisWindow.Request = 0;
  GLOBALRESPONSE = thisWindow.Run();
}

}  // namespace klvap::interchange
