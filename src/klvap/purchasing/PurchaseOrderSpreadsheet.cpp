// The purchase order worksheet: every order of the user's print work file on a sheet of its
// own, the company lines closed up, the fixed sheet layout, the lines and totals written,
// and the window that names the workbook.
#include "klvap/purchasing/PurchaseOrderSpreadsheet.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/shared/WorkWindow.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/form.hpp"
#include "platform/report/workbook.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvap::window_names;
using klv::report::CellAlign;
using klv::report::Workbook;
using klv::rt::Dec;

std::array<std::string, 4> WorksheetCompanyLines() {
  std::array<std::string, 4> line;
  line[0] = SYS.Address1.clipped().substr(0, 40);
  line[1] = SYS.Address2.clipped();
  const std::string city = SYS.City.clipped(), state = SYS.State.clipped();
  line[2] = clip(klv::rt::left((city.empty() ? state : city + ", " + state) + "  " + SYS.Zip.clipped()));
  if (!SYS.Phone.clipped().empty()) line[3] = "Phone: " + SYS.Phone.clipped();
  if (!SYS.Fax.clipped().empty()) line[3] = clip(klv::rt::left(clip(line[3]) + "  Fax:" + SYS.Fax.clipped()));
  // Blank lines closed up: each blank line takes the lines after it when one of them is
  // not blank.
  auto blank = [&](int i) { return clip(line[static_cast<std::size_t>(i)]).empty(); };
  for (int i = 0; i < 3; ++i) {
    auto later = [&] {
      for (int j = i + 1; j < 4; ++j)
        if (!blank(j)) return true;
      return false;
    };
    while (blank(i) && later()) {
      for (int j = i; j < 3; ++j) line[static_cast<std::size_t>(j)] = line[static_cast<std::size_t>(j + 1)];
      line[3].clear();
    }
  }
  return line;
}

namespace {

using namespace klvap::window_names;
namespace rpt = klv::report;

std::string at(const char* column, int row) { return column + std::to_string(row); }
std::string span(const char* first, int row1, const char* last, int row2) {
  return at(first, row1) + ":" + at(last, row2);
}

std::string date_text(klv::rt::Long d) { return clip(klv::rt::format(klv::rt::Value(d), "@d01b")); }

// The sheet's fixed layout for a purchase order whose line area ends at row t.
void format_sheet(Workbook& b, int t) {
  b.set_column_width("A", "", 2).set_column_width("B", "F", 11.57).set_column_width("G", "", 14.57);
  b.set_column_width("H", "I", 11.57);
  // The sheet's cells keep the general number format unless a range below gives decimals.
  b.merge("G1:I1").font_size("G1:I1", 24).bold("G1:I1").align("G1:I1", CellAlign::Center);
  b.write("G1", "PURCHASE ORDER");
  for (int r = 2; r <= 13; ++r) b.merge(span("C", r, "E", r));
  for (int r = 2; r <= 5; ++r) b.merge(span("H", r, "I", r));
  for (int r = 9; r <= 13; ++r) b.merge(span("G", r, "I", r));
  b.font_size("G2:G5", 9).bold("G2:G5");
  b.write("G2", "NUMBER:").write("G3", "ISSUE DATE:").write("G4", "VENDOR PHONE:").write("G5", "VENDOR FAX:");
  for (const char* c : {"B9", "F9"}) b.font_size(c, 9).bold(c);
  b.write("B9", "VENDOR:").write("F9", "SHIP TO:");
  for (int r = 15; r <= 17; ++r) b.merge(span("C", r, "E", r)).borders(span("C", r, "E", r), rpt::BORDER_BOTTOM);
  for (int r = 15; r <= 18; ++r) b.merge(span("G", r, "I", r)).borders(span("G", r, "I", r), rpt::BORDER_BOTTOM);
  b.borders("C18", rpt::BORDER_BOTTOM).borders("E18", rpt::BORDER_BOTTOM);
  for (const char* r : {"B15:B18", "D18", "F15:F18"}) b.font_size(r, 9).bold(r);
  b.write("B15", "PURCH. AGENT").write("B16", "F.O.B.").write("B17", "TERMS").write("B18", "DELIVERY DATE");
  b.write("D18", "SHIP VIA");
  b.write("F15", "CONTACT").write("F16", "INSTRUCTIONS").write("F17", "PROJECT").write("F18", "JOB #");

  b.merge("D20:F20").font_size("B20:I20", 9).bold("B20:I20").align("B20:I20", CellAlign::Center);
  b.write("B20", "ITEM").write("C20", "QUANTITY").write("D20", "DESCRIPTION").write("H20", "UNIT").write("I20", "AMOUNT");
  b.borders("B20:I20", rpt::BORDER_ALL);
  for (int r = 21; r <= t; ++r) b.merge(span("D", r, "F", r));
  b.borders(span("B", 21, "I", t), rpt::BORDER_BOTTOM | rpt::BORDER_LEFT | rpt::BORDER_RIGHT);
  b.align(span("C", 21, "C", t), CellAlign::Right).decimals(span("C", 21, "C", t), 3);
  b.align(span("H", 21, "I", t), CellAlign::Right).decimals(span("H", 21, "I", t), 2);

  const std::string labels = span("H", t + 1, "H", t + 4);
  b.font_size(labels, 9).bold(labels).align(labels, CellAlign::Center);
  b.write(at("H", t + 4), "TOTAL SUM OF:");
  b.decimals(span("I", t + 1, "I", t + 4), 2);
  b.borders(span("H", t + 1, "I", t + 4),
            rpt::BORDER_BOTTOM | rpt::BORDER_LEFT | rpt::BORDER_RIGHT | rpt::BORDER_INSIDE_VERTICAL);
}

// The lines of the purchase order in POP, in line order, written onto the sheet (without a
// workbook only counted); the taxable lines' amounts are added to `taxable`. Answers the
// number of lines, text lines included.
int each_line(Workbook* b, Dec* taxable) {
  int count = 0, row = 20;
  bool catalog = false;
  // The sample's lines are kept with the work rows, every other order's in PODETAIL.
  for (const auto& line : klvap::purchasing::PrintLines(POP.POID)) {
    POD = line;
    ++count;
    if (!b) continue;
    ++row;
    if (POD.TextFlag) {
      b->write(at("D", row), clip(POD.Text.str()));
      continue;
    }
    if (!POD.VendorCatalogID.clipped().empty()) catalog = true;
    if (POD.Taxable == 1) *taxable += Dec(POD.TotalAmount);
    b->write(at("B", row), POD.ItemID.clipped());
    b->write(at("C", row), POD.QtyOrdered.to_double());
    b->write(at("D", row), POD.Description.clipped());
    b->write(at("G", row), POD.VendorCatalogID.clipped());
    b->write(at("H", row), static_cast<double>(POD.UnitPrice));
    b->write(at("I", row), POD.TotalAmount.to_double());
  }
  if (b && catalog) b->write("G20", "VENDOR CAT.#");
  return count;
}

// The header cells, the lines and the totals of the purchase order in POP.
void fill_sheet(Workbook& b, const std::array<std::string, 4>& company, int t) {
  b.write("C2", COMPANYNAME.clipped());
  for (int i = 0; i < 4; ++i) b.write(at("C", 3 + i), company[static_cast<std::size_t>(i)]);
  b.write("H2", POP.PONumber.clipped()).write("H3", date_text(POP.IssueDate));
  b.write("H4", APV.Phone.clipped()).write("H5", APV.Fax.clipped());
  b.write("C9", APV.VendorName.clipped());
  b.write("C10", POP.VendorLine1.clipped()).write("C11", POP.VendorLine2.clipped()).write("C12", POP.VendorLine3.clipped());
  b.write("G9", POP.ShipToName.clipped());
  b.write("G10", POP.ShipToLine1.clipped()).write("G11", POP.ShipToLine2.clipped()).write("G12", POP.ShipToLine3.clipped());
  b.write("C15", POP.PreparedBy.clipped()).write("C16", POP.FOB.clipped()).write("C17", POP.Terms.clipped());
  b.write("C18", date_text(POP.DeliveryDate)).write("E18", POP.ShipVia.clipped());
  b.write("G15", POP.ShipToContact.clipped()).write("G16", POP.ShipToInstructions.clipped());
  if (!POP.DefaultJob.clipped().empty()) {
    JCHEADER.clear();
    JCH.JobID = POP.DefaultJob;
    JCHEADER.get(JCHEADER.KeyJobID);  // a job that is gone leaves what the buffer holds
    b.write("G17", JCH.JobName.clipped()).write("G18", POP.DefaultJob.clipped());
  }

  Dec taxable(0);
  each_line(&b, &taxable);

  const Dec tax = (taxable * Dec::from_double(static_cast<double>(POP.TaxRate)) / Dec(100)).round(2);
  if (!tax.is_zero() || !POP.FreightAmount.is_zero()) {
    b.write(at("H", t + 1), "SUBTOTAL:").write(at("I", t + 1), POP.PreTaxAmount.to_double());
    if (!tax.is_zero()) {
      const std::string rate = clip(klv::rt::left(klv::rt::format(klv::rt::Value(static_cast<double>(POP.TaxRate)), "@n-8.3")));
      b.write(at("H", t + 2), "TAX (" + rate + "%):").write(at("I", t + 2), tax.to_double());
    }
    if (!POP.FreightAmount.is_zero())
      b.write(at("H", t + 3), "SHIPPING:").write(at("I", t + 3), POP.FreightAmount.to_double());
  }
  b.write(at("I", t + 4), POP.POAmount.to_double());
}

struct SpreadsheetWindow : WorkWindow {
  SpreadsheetWindow() : WorkWindow("Creating Spreadsheet") {}

  Level Init() override {
    Request = GLOBALREQUEST;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    ProcedureName = "PurchaseOrderSpreadsheet";
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    for (klv::db::File* f : std::initializer_list<klv::db::File*>{&APVENDOR, &POPRINT, &PODETAIL, &JCHEADER})
      if (OpenFile(*f) != Level::Benign) return Level::Notify;
    w.icon = "po.ico";
    AddBar("?PERCENTCOMPLETE", 23);
    return OpenToWork();
  }

  void show_progress(double percent) {
    w.control("?PERCENTCOMPLETE").progress = static_cast<long>(percent);
    w.display();
  }

  void Work() override {
    w.title = "Creating Purchase Order Spreadsheets";
    w.display();
    // This station's rows: another station signed in as the same user has its own.
    const std::vector<klv::rt::Long> others = klvap::purchasing::PrintRowsOfOtherStations();
    std::vector<klv::rt::Long> rows;
    POPRINT.clear();
    POP.UserID = USERID;
    if (POPRINT.set(POPRINT.KeyUserID, POPRINT.KeyUserID) == 0)
      while (POPRINT.next() == 0 && POP.UserID == USERID)
        if (!std::binary_search(others.begin(), others.end(), POP.RecordID)) rows.push_back(POP.RecordID);

    // The printing module's company lines are filled afresh (they stay after the call).
    const std::array<std::string, 4> company = WorksheetCompanyLines();
    purchasing::CompanyLine1 = company[0];
    purchasing::CompanyLine2 = company[1];
    purchasing::CompanyLine3 = company[2];
    purchasing::CompanyLine4 = company[3];

    Workbook book;
    const double step = rows.empty() ? 0 : 100.0 / static_cast<double>(rows.size());
    double progress = 0;
    show_progress(progress);
    for (const klv::rt::Long id : rows) {
      POPRINT.clear();
      POP.RecordID = id;
      if (POPRINT.get(POPRINT.KeyRecordID) != 0) continue;  // taken away by another run meanwhile
      progress += step;
      show_progress(progress);
      const int lines = each_line(nullptr, nullptr);
      const int t = 40 + (lines > 20 ? lines - 20 : 0);
      book.add_sheet("PO# " + POP.PONumber.clipped());
      format_sheet(book, t);
      APVENDOR.clear();
      APV.VendorID = static_cast<decltype(APV.VendorID)>(POP.VendorID);
      APVENDOR.get(APVENDOR.KeyVendorID);  // a vendor that is gone leaves what the buffer holds
      fill_sheet(book, company, t);
    }

    std::string temp = GLO::TempPath.clipped();
    if (temp.empty()) temp = std::filesystem::temp_directory_path().string();
    std::string saved;
    try {
      const std::string folder = UsersOwnFolder(temp);
      if (folder.empty()) throw rpt::WorkbookError("no folder of the user's own under " + temp);
      saved = book.save(folder, "Purchase Orders");
    } catch (const rpt::WorkbookError&) {
      klv::ui::message("Unable to create Microsoft Excel spreadsheet.", "Error", klv::ui::MessageIcon::Information);
      return;
    }
    OpenWithShell(&w, saved);
  }
};

}  // namespace

std::string UsersOwnFolder(const std::string& temp) {
  const std::string folder = (std::filesystem::path(temp) / ("klvap-" + std::to_string(::getuid()))).string();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Not followed: a link or another user's folder planted under the name is refused, never
  // written through.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return folder;
}

void PurchaseOrderSpreadsheet() { RunForResponse<SpreadsheetWindow>(); }

}  // namespace klvap
