// The purchase order worksheet: the user's POPRINT rows become one sheet each, read back
// from the saved .xlsx by tests/platform/report/xlsx_cells.py; the workbook is handed to
// a recording opener instead of the desktop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/PurchaseOrderSpreadsheet.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "po_fixture.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_PurchaseOrderSpreadsheet_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

// Wraps a string in single quotes so the shell takes it as one word. A quote inside closes the
// quoted part, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. It serves both the
// reader's command line and the text of the opener script.
std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Sheet names, and for sheet `sheet` its merges, columns and the cells asked for.
std::string read_back(const std::string& path, int sheet, const std::vector<std::string>& cells) {
  // KLV_TEST_DATA names the data folder, and the script is found beside it: tests/data has the
  // parent tests, giving tests/platform/report/xlsx_cells.py. A trailing slash would make
  // parent_path stop one level too low. With the variable unset the path is relative, so the tests
  // must then run from the folder that holds tests.
  const char* data = std::getenv("KLV_TEST_DATA");
  const fs::path script = fs::path(data ? data : "tests/data").parent_path() / "platform" / "report" / "xlsx_cells.py";
  std::string cmd = "python3 " + shell_quoted(script.string()) + " " + shell_quoted(path) + " " + std::to_string(sheet);
  // The cell names go to the shell unquoted, so they must stay plain references such as G1.
  for (const auto& c : cells) cmd += " " + c;
  std::string out;
  // When the command cannot be started the result is "", which makes the callers' has_line checks
  // fail and print an empty text instead of stopping the test here.
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

// Matches whole lines only: the newline put before the text lets its first line match, and the one
// after `line` stops a longer line from passing for a shorter one. The last line is found only if
// the text ends in a newline.
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// A file that is missing or cannot be opened reads as "", so a comparison with the expected
// content fails without an exception.
std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The user's own folder's name under the temporary folder.
std::string own() { return "klvap-" + std::to_string(::getuid()); }

// Gives each test its own temporary folder under `root`, a company with some lines left empty, and
// an opener that only records. The tests fill the global records, call `run`, then judge the saved
// workbook and opened.txt.
class Worksheet : public klv_test::CompanyTest {
 protected:
  Worksheet() : klv_test::CompanyTest("klvposheet") {}
  fs::path temp;
  std::string savedTemp;  // the process's temporary folder, given back afterwards

  void SetUp() override {
    // The base comes first because `root`, used from the next line on, belongs to it.
    klv_test::CompanyTest::SetUp();
    temp = root / "temp";
    fs::create_directories(temp);
    // TempPath is global to the process, so the old value has to be taken before the next line
    // overwrites it; TearDown writes it back.
    savedTemp = GLO::TempPath.clipped();
    GLO::TempPath = temp.string();
    COMPANYNAME = "Harbor Builders";
    // The values are set in the global SYS record and no row is added. Address1 and Phone are left
    // empty on purpose for the layout checks: the sheet must close the gap and show the fax alone.
    SYSTEMS.clear();
    SYS.Address1 = "";
    SYS.Address2 = "400 Pier Road";
    SYS.City = "Springfield";
    SYS.State = "IL";
    SYS.Zip = "62704";
    SYS.Phone = "";
    SYS.Fax = "217-555-0101";
    // The opener writes the file it is given, so nothing is shown on a desktop.
    const std::string opener = (root / "opener.sh").string();
    // The script appends, so a second opening would show as a second line. "$1" is quoted because
    // the workbook's name has a blank in it. The temporary stream is closed at the end of this
    // statement, so the script is complete before it is made executable and used.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << shell_quoted((root / "opened.txt").string())
                          << "\n";
    ::chmod(opener.c_str(), 0755);
    klvap::SetShellOpener(opener);
  }
  void TearDown() override {
    // The opener goes back to the fixed command xdg-open, since no earlier value was kept. This
    // comes before the base's TearDown, so the process no longer points at a script under this
    // test's `root`.
    klvap::SetShellOpener("xdg-open");
    GLO::TempPath = savedTemp;
    klv_test::CompanyTest::TearDown();
  }

  // Adds a vendor for POPRINT rows to name by `id`. As in the other helpers here, a failed
  // ASSERT_EQ leaves only the helper: the test is marked failed but its body goes on.
  static void vendor(unsigned id, const char* name, const char* phone, const char* fax) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Phone = phone;
    APV.Fax = fax;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  // A POPRINT row of `user` for purchase order `poid`; the caller fills the rest first.
  static void print_row(const char* user, klv::rt::Long poid) {
    // Unlike `line` and `vendor`, this does not clear the record, since the caller has already
    // filled it. The caller must therefore call POPRINT.clear() before each row, or values such as
    // the tax rate of the row before would be carried along.
    POP.RecordID = 0;
    POP.UserID = user;
    POP.POID = poid;
    ASSERT_EQ(POPRINT.add(), 0);
  }
  // Adds an item line, tied to its order by `poid`, the same number given to print_row. The total
  // is stored as passed, not worked out, so the caller keeps it in step: 2.5 x 40 = 100. Clearing
  // first keeps the flag and text of an earlier text_line out of this row.
  static void line(klv::rt::Long poid, int seq, const char* item, double qty, const char* desc, const char* catalog,
                   double price, double total, int taxable) {
    PODETAIL.clear();
    POD.POID = poid;
    POD.SequenceNo = seq;
    POD.ItemID = item;
    POD.QtyOrdered = qty;
    POD.Description = desc;
    POD.VendorCatalogID = catalog;
    POD.UnitPrice = price;
    POD.TotalAmount = total;
    POD.Taxable = static_cast<klv::rt::Byte>(taxable);
    ASSERT_EQ(PODETAIL.add(), 0);
  }
  // Sets only the key, the flag and the text; the clear leaves no item, quantity or price from the
  // line before, which is why B22 can be expected empty.
  static void text_line(klv::rt::Long poid, int seq, const char* text) {
    PODETAIL.clear();
    POD.POID = poid;
    POD.SequenceNo = seq;
    POD.TextFlag = 1;
    POD.Text = text;
    ASSERT_EQ(PODETAIL.add(), 0);
  }

  // Runs the procedure; answers the transcript.
  std::string run(const std::function<void(klv::ui::ScriptDriver&)>& script = {}) {
    // The driver must exist before the procedure starts and outlive it. Answers are queued first,
    // because the messages they belong to come up while the procedure runs.
    klv::ui::ScriptDriver s;
    // The default argument is an empty function, which tests false, so a plain run() queues no
    // answers.
    if (script) script(s);
    klvap::PurchaseOrderSpreadsheet();
    s.verify_done();
    return s.transcript_text();
  }
};

// Puts two orders of ADM on file with one of BOB between them, runs once, then reads both sheets
// back. The first order fills nearly every field of the form; the second leaves most empty and has
// more lines than the form's usual area holds.
TEST_F(Worksheet, EachOrderOfTheUserGetsASheetLaidOutAsTheForm) {
  vendor(10, "Acme Electric", "217-555-0199", "217-555-0198");
  vendor(20, "Bayside Lumber", "", "");
  JCHEADER.clear();
  JCH.JobID = "00100";
  JCH.JobName = "Harbor Clinic";
  ASSERT_EQ(JCHEADER.add(), 0);

  // Order 1044: three lines (a text line among them), tax at 7.25 % and freight.
  POPRINT.clear();
  // Ties the order to Acme Electric. The name, phone and fax expected in C9, H4 and H5 are set
  // only in the vendor's row, while the address in C10 and C11 is set only in this one.
  POP.VendorID = 10;
  POP.PONumber = "1044";
  POP.IssueDate = klv::rt::date(3, 7, 2026);
  POP.DeliveryDate = klv::rt::date(4, 1, 2026);
  POP.VendorLine1 = "12 Main Street";
  POP.VendorLine2 = "Springfield, IL 62701";
  POP.ShipToName = "Harbor Clinic";
  POP.ShipToLine1 = "9 Dock Lane";
  POP.PreparedBy = "Pat Lee";
  POP.FOB = "Dallas";
  POP.Terms = "Net 30";
  POP.ShipVia = "Truck";
  POP.ShipToContact = "Sam Ortiz";
  POP.ShipToInstructions = "Call before delivery";
  POP.DefaultJob = "00100";
  POP.TaxRate = 7.25;
  POP.PreTaxAmount = 233.33;
  POP.FreightAmount = 15;
  // The sheet must show this amount as stored. The printed parts would add up to 233.33 + 9.67 +
  // 15 = 258.00, so finding 257.58 in I44 tells a copied total from a computed one.
  POP.POAmount = 257.58;
  print_row("ADM", 1);
  // Line n lands on row 20 + n, so these four take rows 21 to 24. The item totals make the
  // subtotal, 100 + 33.33 + 100 = 233.33; the last line is not taxable, which leaves 133.33 to be
  // taxed.
  line(1, 1, "WIRE-12", 2.5, "Copper wire 12 ga", "AC-5512", 40, 100, 1);
  text_line(1, 2, "Deliver to the loading dock");
  line(1, 3, "BOX-4", 3, "Junction box", "", 11.11, 33.33, 1);
  line(1, 4, "LABOR", 1, "Install", "", 100, 100, 0);
  // Another user's row is not this user's workbook.
  POPRINT.clear();
  POP.VendorID = 20;
  POP.PONumber = "9999";
  print_row("BOB", 3);
  // Order 1045 (second row): 25 lines, no tax and no freight.
  POPRINT.clear();
  POP.VendorID = 20;
  POP.PONumber = "1045";
  POP.POAmount = 250;
  print_row("ADM", 2);
  // The usual area, rows 21 to 40, holds 20 lines; 25 need rows 21 to 45 and push the totals down
  // by five. The lines are marked taxable although the order has no rate, so the empty tax row
  // comes from the missing rate and not from the lines.
  for (int i = 1; i <= 25; ++i) line(2, i, "STUD", 1, "Stud 2x4", "", 10, 10, 1);

  const std::string transcript = run();
  EXPECT_NE(transcript.find("open \"Creating Purchase Order Spreadsheets\""), std::string::npos) << transcript;
  const fs::path book = temp / own() / "Purchase Orders.xlsx";
  ASSERT_TRUE(fs::exists(book));
  // Comparing the whole file shows that the opener ran exactly once, with the full path. It is
  // read right after the run, so the script must have finished by the time the procedure returns.
  EXPECT_EQ(read_file(root / "opened.txt"), book.string() + "\n");
  // The printing module keeps the company lines the sheets show.
  EXPECT_EQ(klvap::purchasing::CompanyLine1.clipped(), "400 Pier Road");
  EXPECT_EQ(klvap::purchasing::CompanyLine3.clipped(), "Fax:217-555-0101");
  EXPECT_EQ(klvap::purchasing::CompanyLine4.clipped(), "");

  const std::string first =
      read_back(book.string(), 1,
                {"G1", "C2", "C3", "C4", "C5", "C6", "H2", "H3", "H4", "H5", "C9", "C10", "C11", "G9", "G10", "C15",
                 "C16", "C17", "C18", "E18", "G15", "G16", "G17", "G18", "G2", "B18", "G20", "D20", "B21", "C21",
                 "D21", "G21", "H21", "I21", "D22", "B22", "I24", "H41", "I41", "H42", "I42", "H43", "I43", "H44",
                 "I44", "B40", "I40"});
  // Each entry is a full line of the reader's output: the cell, its stored value, then its style.
  // Values are raw and the format stands apart, so 2.5 under #,##0.000 reads as 2.5, not 2.500. An
  // empty cell leaves two blanks before the bar, and border=- means no edges.
  for (const char* expected : {
           "sheet PO# 1044",
           "sheet PO# 1045",
           "merge G1:I1",
           "merge C2:E2",
           "merge C13:E13",
           "merge H5:I5",
           "merge G13:I13",
           "merge G18:I18",
           "merge D20:F20",
           "merge D40:F40",
           "col 1 1 2.71",
           "col 7 7 15.29",
           "G1 PURCHASE ORDER | bold=1 size=24 align=center fmt=general border=-",
           "C2 Harbor Builders | bold=0 size=11 align=general fmt=general border=-",
           // The company's lines closed up: no first address line, a fax without a phone.
           "C3 400 Pier Road | bold=0 size=11 align=general fmt=general border=-",
           "C4 Springfield, IL  62704 | bold=0 size=11 align=general fmt=general border=-",
           "C5 Fax:217-555-0101 | bold=0 size=11 align=general fmt=general border=-",
           "H2 1044 | bold=0 size=11 align=general fmt=general border=-",
           "H3 03/07/26 | bold=0 size=11 align=general fmt=general border=-",
           "H4 217-555-0199 | bold=0 size=11 align=general fmt=general border=-",
           "H5 217-555-0198 | bold=0 size=11 align=general fmt=general border=-",
           "C9 Acme Electric | bold=0 size=11 align=general fmt=general border=-",
           "C10 12 Main Street | bold=0 size=11 align=general fmt=general border=-",
           "C11 Springfield, IL 62701 | bold=0 size=11 align=general fmt=general border=-",
           "G9 Harbor Clinic | bold=0 size=11 align=general fmt=general border=-",
           "G10 9 Dock Lane | bold=0 size=11 align=general fmt=general border=-",
           "C15 Pat Lee | bold=0 size=11 align=general fmt=general border=B",
           "C16 Dallas | bold=0 size=11 align=general fmt=general border=B",
           "C17 Net 30 | bold=0 size=11 align=general fmt=general border=B",
           "C18 04/01/26 | bold=0 size=11 align=general fmt=general border=B",
           "E18 Truck | bold=0 size=11 align=general fmt=general border=B",
           "G15 Sam Ortiz | bold=0 size=11 align=general fmt=general border=B",
           "G16 Call before delivery | bold=0 size=11 align=general fmt=general border=B",
           "G17 Harbor Clinic | bold=0 size=11 align=general fmt=general border=B",
           "G18 00100 | bold=0 size=11 align=general fmt=general border=B",
           "G2 NUMBER: | bold=1 size=9 align=general fmt=general border=-",
           "B18 DELIVERY DATE | bold=1 size=9 align=general fmt=general border=-",
           // A line with a catalogue number heads its column.
           "G20 VENDOR CAT.# | bold=1 size=9 align=center fmt=general border=LTBR",
           "D20 DESCRIPTION | bold=1 size=9 align=center fmt=general border=LTBR",
           "B21 WIRE-12 | bold=0 size=11 align=general fmt=general border=L",
           "C21 2.5 | bold=0 size=11 align=right fmt=#,##0.000 border=-",
           "D21 Copper wire 12 ga | bold=0 size=11 align=general fmt=general border=-",
           "G21 AC-5512 | bold=0 size=11 align=general fmt=general border=-",
           "H21 40 | bold=0 size=11 align=right fmt=#,##0.00 border=-",
           "I21 100 | bold=0 size=11 align=right fmt=#,##0.00 border=R",
           // The text line: its text alone.
           "D22 Deliver to the loading dock | bold=0 size=11 align=general fmt=general border=-",
           "B22  | bold=0 size=11 align=general fmt=general border=L",
           "I24 100 | bold=0 size=11 align=right fmt=#,##0.00 border=R",
           "B40  | bold=0 size=11 align=general fmt=general border=LB",
           "I40  | bold=0 size=11 align=right fmt=#,##0.00 border=BR",
           // Tax of the taxable lines: 133.33 x 7.25 % = 9.666... -> 9.67. The totals' box has
           // its bottom edge under the last row and a line between its two columns.
           "H41 SUBTOTAL: | bold=1 size=9 align=center fmt=general border=LR",
           "I41 233.33 | bold=0 size=11 align=general fmt=#,##0.00 border=LR",
           "H42 TAX (7.250%): | bold=1 size=9 align=center fmt=general border=LR",
           "I42 9.67 | bold=0 size=11 align=general fmt=#,##0.00 border=LR",
           "H43 SHIPPING: | bold=1 size=9 align=center fmt=general border=LR",
           "I43 15 | bold=0 size=11 align=general fmt=#,##0.00 border=LR",
           "H44 TOTAL SUM OF: | bold=1 size=9 align=center fmt=general border=LBR",
           "I44 257.58 | bold=0 size=11 align=general fmt=#,##0.00 border=LBR",
       }) {
    EXPECT_TRUE(has_line(first, expected)) << expected << "\n---\n" << first;
  }
  // Searches the whole output, so the other user's number may not turn up in a cell either; the
  // next check looks only at the sheet names.
  EXPECT_EQ(first.find("9999"), std::string::npos);
  EXPECT_FALSE(has_line(first, "sheet PO# 9999"));

  // 25 lines: the line area reaches row 45 and the totals move to rows 46-49; without tax
  // or freight only the total is written.
  const std::string second =
      read_back(book.string(), 2, {"G20", "B45", "C45", "I45", "H46", "I46", "H47", "H48", "H49", "I49", "C46"});
  // No line of this order has a catalogue number, so the heading in G20 is blank though its box is
  // still drawn. The bottom edge sits on row 45, and C46 is not in the sheet at all: the line area
  // ends there while the totals go on in columns H and I.
  for (const char* expected : {
           "merge D45:F45",
           "G20  | bold=1 size=9 align=center fmt=general border=LTBR",
           "C45 1 | bold=0 size=11 align=right fmt=#,##0.000 border=B",
           "B45 STUD | bold=0 size=11 align=general fmt=general border=LB",
           "I45 10 | bold=0 size=11 align=right fmt=#,##0.00 border=BR",
           "H46  | bold=1 size=9 align=center fmt=general border=LR",
           "I46  | bold=0 size=11 align=general fmt=#,##0.00 border=LR",
           "H47  | bold=1 size=9 align=center fmt=general border=LR",
           "H48  | bold=1 size=9 align=center fmt=general border=LR",
           "H49 TOTAL SUM OF: | bold=1 size=9 align=center fmt=general border=LBR",
           "I49 250 | bold=0 size=11 align=general fmt=#,##0.00 border=LBR",
           "C46 missing",
       }) {
    EXPECT_TRUE(has_line(second, expected)) << expected << "\n---\n" << second;
  }
  // Each row of the line area merges D to F, so a merge on row 46 would mean the area ran one row
  // into the totals.
  EXPECT_FALSE(has_line(second, "merge D46:F46")) << second;
}

// Calls the line builder directly, without a workbook. Empty lines drop out and the rest move up,
// always giving four strings. Phone and fax share a line, and the comma belongs to the city:
// without one, the line is "IL  62704".
TEST_F(Worksheet, CompanyLinesAreClosedUp) {
  struct Case {
    const char *address1, *address2, *city, *state, *zip, *phone, *fax;
    std::array<std::string, 4> lines;
  } cases[] = {
      {"1 Main St", "Suite 4", "Springfield", "IL", "62704", "217-555-0100", "217-555-0101",
       {"1 Main St", "Suite 4", "Springfield, IL  62704", "Phone: 217-555-0100  Fax:217-555-0101"}},
      {"", "", "", "IL", "62704", "217-555-0100", "", {"IL  62704", "Phone: 217-555-0100", "", ""}},
      {"1 Main St", "", "", "", "", "", "217-555-0101", {"1 Main St", "Fax:217-555-0101", "", ""}},
      {"", "", "", "", "", "", "", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SYSTEMS.clear();
    SYS.Address1 = c.address1;
    SYS.Address2 = c.address2;
    SYS.City = c.city;
    SYS.State = c.state;
    SYS.Zip = c.zip;
    SYS.Phone = c.phone;
    SYS.Fax = c.fax;
    EXPECT_EQ(klvap::WorksheetCompanyLines(), c.lines) << c.address1 << "|" << c.state << "|" << c.fax;
  }
}

// Two cases that look alike from outside but must end differently: having no orders still saves
// and opens a workbook, while a temporary folder that does not exist gives a message and opens
// nothing.
TEST_F(Worksheet, NoRowsGiveABlankWorkbookAndAFolderThatRefusesItOpensNothing) {
  // Another user's row only: a workbook of one blank sheet, saved and opened.
  POPRINT.clear();
  POP.PONumber = "9999";
  print_row("BOB", 3);
  run();
  const fs::path book = temp / own() / "Purchase Orders.xlsx";
  ASSERT_TRUE(fs::exists(book));
  EXPECT_EQ(read_file(root / "opened.txt"), book.string() + "\n");
  // With no cells asked for, the output still lists the sheet names, which is all this check
  // needs.
  EXPECT_TRUE(has_line(read_back(book.string(), 1, {}), "sheet Sheet1"));

  // The first run's entry has to go, or the check below that nothing was opened would find the old
  // file.
  fs::remove(root / "opened.txt");
  // The folder is deliberately not created. The last check shows that the procedure does not
  // create it either.
  GLO::TempPath = (root / "no such folder").string();
  const std::string transcript =
      run([](klv::ui::ScriptDriver& s) { s.answer("&OK", "Unable to create Microsoft Excel spreadsheet."); });
  EXPECT_NE(transcript.find("message \"Error\""), std::string::npos) << transcript;
  EXPECT_FALSE(fs::exists(root / "opened.txt"));
  EXPECT_FALSE(fs::exists(root / "no such folder"));
}

// The workbook goes in the user's own folder under the temporary folder (mode 0700), never
// beside other users' files: a link planted under that folder's name, or a folder others
// may write in, is refused in words, nothing is written through it and nothing is opened.
// (Before, "Purchase Orders.xlsx" was written straight in the temporary folder.)
TEST_F(Worksheet, TheWorkbookIsSavedInTheUsersOwnFolderAndAPlantedOneIsRefused) {
  // No order is on file, yet the workbook is still written, so this run is enough to create the
  // user's folder; SetUp made only its parent.
  run();
  const fs::path folder = temp / own();
  ASSERT_TRUE(fs::exists(folder / "Purchase Orders.xlsx"));
  EXPECT_FALSE(fs::exists(temp / "Purchase Orders.xlsx"));
  // The mask keeps just the nine read, write and execute bits. Equality with owner_all then means
  // 0700: everything for the owner, nothing for group or others.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

  // A real, empty folder for the link to lead to. Writing through the link would succeed, so only
  // a refusal by the procedure keeps it empty.
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);
  struct Planted {
    const char* what;
    std::function<void()> plant;
  };
  const Planted cases[] = {
      {"a link", [&] { fs::create_directory_symlink(elsewhere, folder); }},
      {"a folder others may write in",
       [&] {
         fs::create_directory(folder);
         // The mode is set in a second step because the umask trims what create_directory gives.
         // This call replaces the mode outright with 0707.
         fs::permissions(folder, fs::perms::owner_all | fs::perms::others_all);
       }},
      {"a file", [&] { std::ofstream(folder) << "planted"; }},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the way for planting: on the first pass this removes the folder and workbook of the
    // run above. For a link, remove_all deletes the link and not what it points to.
    fs::remove_all(folder);
    fs::remove(root / "opened.txt");
    c.plant();
    const std::string transcript =
        run([](klv::ui::ScriptDriver& s) { s.answer("&OK", "Unable to create Microsoft Excel spreadsheet."); });
    EXPECT_NE(transcript.find("message \"Error\""), std::string::npos) << transcript;
    EXPECT_FALSE(fs::exists(root / "opened.txt"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // Works for a link, a file or an empty folder, but throws on a folder with something in it, so
    // a workbook written into the planted folder would also fail the test here.
    fs::remove(folder);
  }
}

// The work file as CreatePOPrint leaves it: the sample purchase order (five taxable lines
// of 2,100.00 and a text line) on one sheet, its tax worked out from its lines.
class WorksheetAfterPrintFile : public po_test::POTest {};

// Runs the two steps in sequence: CreatePOPrint fills the work file from the fixture's order, then
// the spreadsheet is made from it. The fixture is not Worksheet, so the test sets the temporary
// folder and the opener itself.
TEST_F(WorksheetAfterPrintFile, TheSamplePurchaseOrderFillsOneSheet) {
  DECIMALVARIABLE = 999999999;
  klvap::CreatePOPrint();
  // Nothing here creates this folder. It must already be there from the fixture, since the
  // procedure refuses a temporary folder that does not exist.
  const fs::path temp = root / "tmp";
  const std::string savedTemp = GLO::TempPath.clipped();
  GLO::TempPath = temp.string();
  const std::string opener = (root / "opener.sh").string();
  // This opener records nothing, because only the workbook's content is checked here; it just
  // keeps the desktop out of the test.
  std::ofstream(opener) << "#!/bin/sh\nexit 0\n";
  ::chmod(opener.c_str(), 0755);
  klvap::SetShellOpener(opener);
  {
    klv::ui::ScriptDriver s;
    klvap::PurchaseOrderSpreadsheet();
    s.verify_done();
  }
  // Both settings are global to the process, so they are given back here before the checks; the
  // path below is built from the local `temp` for that reason.
  klvap::SetShellOpener("xdg-open");
  GLO::TempPath = savedTemp;
  const std::string out = read_back((temp / own() / "Purchase Orders.xlsx").string(), 1,
                                    {"H2", "C3", "C4", "C5", "B21", "D26", "G17", "G18", "H42", "I42", "I44"});
  // The tax follows from the lines: 5 x 2,100.00 = 10,500.00, and 5 % of that is 525. The total is
  // not the sum of the two, 11,025, but the order's own amount, as in the first test.
  for (const char* expected : {
           "sheet PO# JG-2991349",
           "H2 JG-2991349 | bold=0 size=11 align=general fmt=general border=-",
           "C3 100 Commerce Way | bold=0 size=11 align=general fmt=general border=-",
           "C4 Denver, CO  80202 | bold=0 size=11 align=general fmt=general border=-",
           "C5 Phone: 303-555-0199 | bold=0 size=11 align=general fmt=general border=-",
           "B21 Item 1 | bold=0 size=11 align=general fmt=general border=L",
           "G17 Riverside Clinic | bold=0 size=11 align=general fmt=general border=B",
           "G18 J100 | bold=0 size=11 align=general fmt=general border=B",
           "H42 TAX (5.000%): | bold=1 size=9 align=center fmt=general border=LR",
           "I42 525 | bold=0 size=11 align=general fmt=#,##0.00 border=LR",
           "I44 10535 | bold=0 size=11 align=general fmt=#,##0.00 border=LBR",
       }) {
    EXPECT_TRUE(has_line(out, expected)) << expected << "\n---\n" << out;
  }
  // The text line is the sixth, hence row 26. Only the start of the output line is compared, so
  // the rest of the text and the cell's style are left open.
  EXPECT_NE(out.find("D26 This is a sample text line."), std::string::npos) << out;
}

}  // namespace

}  // namespace purchasing_PurchaseOrderSpreadsheet_test
