// The purchase order import window: the built-in source made once in either mode, Delete
// refusing it under each of its titles, the source form opened by name with the request and
// the mode, the preview columns a map gives, and Preview and Import on a company's files in
// both modes (the missing-file question, the error list, rows and buttons, what is written).
#include "klvap/interchange/ImportPOMaster.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/ImportSources.hpp"
#include "klvap/linked.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/requests.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_import_po_master_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using namespace klvap::interchange;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;

constexpr const char* kFormName = "UpdatePOMasterImport";

class ImportPOMasterTest : public klv_test::CompanyTest {
protected:
  ImportPOMasterTest() : klv_test::CompanyTest("klvimppo") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    previous_form_ = klvap::Linked(kFormName);
    previous_gname_ = GNAME.str();
    GENERIC = 0;
    REPORTFILTER = "";
    GLOBALREPORTLIMIT = 0;
    ErrQuePO().free();
    APVENDOR.clear();
    APV.VendorID = 2001;
    APV.VendorName = "Acme Lumber";
    ASSERT_EQ(APVENDOR.add(), 0);
    GLMASTER.clear();
    GLM.Account = "5000";
    ASSERT_EQ(GLMASTER.add(), 0);
    JCCOST.clear();
    JCC.JobID = "900001";
    JCC.EntryMask = "01-100M";
    JCC.CostType = "M";
    ASSERT_EQ(JCCOST.add(), 0);
    SYSTEMS.clear();
    if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) {
      SYSTEMS.clear();
      ASSERT_EQ(SYSTEMS.add(), 0);
    }
    SYS.AutoPONumber = 1;
    SYS.NextPONumber = 1000;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  void TearDown() override {
    klvap::Link(kFormName, previous_form_);
    GENERIC = 0;
    GNAME = previous_gname_;
    REPORTFILTER = "";
    GLOBALREPORTLIMIT = 0;
    ErrQuePO().free();
    klv_test::CompanyTest::TearDown();
  }

  // The "PO Import" sources on file: title and line-import flag.
  static std::vector<std::pair<std::string, int>> sources() {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& r : klv::db::rows(JCLIMITS, JCLIMITS.KeyReport, std::string(PurchaseOrderSourceKind)))
      out.emplace_back(clip(r.ReportTitle.str()), r.ChangeOrderDetail);
    return out;
  }
  static void add_source(const std::string& title, int file_type, const std::string& map, const fs::path& file,
                         int line_import = 0) {
    JCLIMITS.clear();
    ASSERT_EQ(JCLIMITS.prime_number(JCLIMITS.KeyLimitID), 0);
    JCL.Report = std::string(PurchaseOrderSourceKind);
    JCL.ReportTitle = title;
    JCL.PrintOrder = "C";
    JCL.Skip = static_cast<klv::rt::Byte>(file_type);
    JCL.JobTo = "MM/DD/YYYY";
    JCL.FieldMap = map;
    JCL.NameFrom = file.string();
    JCL.ChangeOrderDetail = static_cast<klv::rt::Byte>(line_import);
    ASSERT_EQ(JCLIMITS.add(), 0);
  }
  // Points the built-in source at `file`.
  static void built_in_reads(const fs::path& file) {
    ASSERT_EQ(EnsureBuiltInSource(Family::PurchaseOrder), "");
    for (const auto& r : klv::db::rows(JCLIMITS, JCLIMITS.KeyReport, std::string(PurchaseOrderSourceKind))) {
      if (!IsBuiltInTitle(Family::PurchaseOrder, r.ReportTitle.str())) continue;
      JCLIMITS.clear();
      JCL.LimitID = r.LimitID;
      ASSERT_EQ(JCLIMITS.get(JCLIMITS.KeyLimitID), 0);
      JCL.NameFrom = file.string();
      ASSERT_EQ(JCLIMITS.put(), 0);
    }
  }
  void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::vector<std::string> headings(Window& w) {
    std::vector<std::string> out;
    for (const auto& c : w.control("?Preview").format.columns) out.push_back(c.header.value_or(""));
    return out;
  }
  static std::vector<POMASTER_Record> orders() {
    std::vector<POMASTER_Record> out;
    POMASTER.clear();
    if (POMASTER.set(POMASTER.KeyPOID, POMASTER.KeyPOID) == 0)
      while (POMASTER.next() == 0) out.push_back(POM);
    return out;
  }

  klvap::LinkedProcedure previous_form_;
  std::string previous_gname_;
};

// Two orders in the library's own export format; the second line of the first order has a
// comma in its description.
const std::string kTwoOrders =
    "H,2001,\"Kim\", 3/ 4/2025,\"P-3\", 3/ 5/2025, 0/ 0/0000,11/20/2025, 0/ 0/0000,100,8.25,8.25,108.25,"
    "\"Site\",\"\",\"\",\"Boise\",\"ID\",\"\",\"\",\"\",\"\",\"Dock\n"
    "D,0,\"\",\"2X4-8\",\"Stud, 8 ft\",40,2.5,\"EA\",100,\"Job\",\"5000\",\"900001\",\"01-100M\",\"\",\"\","
    " 0/ 0/0000, 0/ 0/0000,12/ 1/2025\n"
    "H,2001,\"Kim\", 3/ 4/2025,\"P-4\", 3/ 5/2025, 0/ 0/0000, 0/ 0/0000, 0/ 0/0000,50,0,0,50,"
    "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\n"
    "D,0,\"\",\"NAIL\",\"Nails\",10,5,\"BX\",50,\"G/L Account\",\"5000\",\"\",\"\",\"\",\"\","
    " 0/ 0/0000, 0/ 0/0000, 0/ 0/0000\n";

TEST_F(ImportPOMasterTest, TheBuiltInSourceIsMadeOnceInEitherModeAndListedInTheOrderMode) {
  ScriptDriver s;
  s.expect_window("Import Purchase Orders").then([](Window& w) {
    EXPECT_EQ(w.control("?SourceList").row_count(), 1);
    EXPECT_EQ(clip(w.control("?SourceList").cell(1, 1)), "*Purchase Orders Exported from Kelvora");
    EXPECT_TRUE(w.control("?Import").disabled);
    EXPECT_FALSE(w.control("?PreviewButton").disabled);
    // The first source's columns, before any preview.
    const auto h = headings(w);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.front(), "PO ID");
  });
  s.press("?Close");
  ImportPOMaster();
  s.verify_done();
  ASSERT_EQ(sources().size(), 1u);
  JCLIMITS.clear();
  for (const auto& r : klv::db::rows(JCLIMITS, JCLIMITS.KeyReport, std::string(PurchaseOrderSourceKind))) {
    EXPECT_EQ(clip(r.UserID.str()), clip(USERID.str()));
    EXPECT_EQ(clip(r.Orientation.str()), "P");
  }

  // Another user, the line-import mode: no second one, and the order source isn't listed.
  const std::string user = USERID.str();
  USERID = "CLK";
  REPORTFILTER = "ImportDetail  ";
  add_source("Lines from the yard", OneFileOneRecord, "id15de30####", root / "lines.txt", 1);
  ScriptDriver t;
  t.expect_window("Import Purchase Order Details").then([](Window& w) {
    ASSERT_EQ(w.control("?SourceList").row_count(), 1);
    EXPECT_EQ(clip(w.control("?SourceList").cell(1, 1)), "Lines from the yard");
  });
  t.press("?Close");
  ImportPOMaster();
  t.verify_done();
  USERID = user;
  EXPECT_EQ(sources().size(), 2u);
}

// Delete refuses the built-in source by either product title and, with GENERIC, by the
// title with GNAME that the source is made with; any other source goes to the source form.
TEST_F(ImportPOMasterTest, DeleteRefusesTheBuiltInSourceByEachOfItsTitles) {
  struct Case {
    int generic;
    const char* gname;
    const char* title;
    bool refused;
  };
  const Case cases[] = {
      {0, "", "*Purchase Orders Exported from Kelvora", true},
      {0, "", "*Purchase Orders Exported from Quorvex", true},
      // cut to the title's 40 characters
      {1, "Acme Books", "*Purchase Orders Exported from Acme Book", true},
      {1, "Acme Books", "Yard orders", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    GENERIC = static_cast<klv::rt::Byte>(c.generic);
    GNAME = c.gname;
    EXPECT_EQ(IsUndeletablePOSource(c.title), c.refused);
    ASSERT_EQ(klv::db::remove_rows(JCLIMITS, JCLIMITS.KeyReport, std::string(PurchaseOrderSourceKind)), 0);
    // The title in GNAME is the one the window makes itself; the others are put there.
    if (c.generic == 0 || !c.refused) add_source(c.title, OneFileHeaderDetail, BuiltInMap(Family::PurchaseOrder), "");
    int form_requests = 0;
    klvap::Link(kFormName, [&] {
      ++form_requests;
      EXPECT_EQ(GLOBALREQUEST, klv::ui::DeleteRecord);
      EXPECT_EQ(clip(JCL.ReportTitle.str()), c.title);
    });
    ScriptDriver s;
    s.select_row("?SourceList", c.title).press("?Delete");
    // The Delete key on the list asks the same way as the button.
    if (c.refused) {
      s.answer("&OK", "This Import Type cannot be deleted");
      s.select_row("?SourceList", c.title).key("?SourceList", klv::ui::Key::Delete);
      s.answer("&OK", "This Import Type cannot be deleted");
    }
    s.then([&](Window& w) { EXPECT_GE(w.control("?SourceList").row_count(), 1); }).press("?Close");
    ImportPOMaster();
    s.verify_done();
    EXPECT_EQ(form_requests, c.refused ? 0 : 1);
    if (c.refused) {
      EXPECT_EQ(s.messages().back().title, "Cannot Delete");
    }
  }
}

// Add and Change open the source form by name with the request and the mode in
// REPORTFILTER; without the form the buttons say so.
TEST_F(ImportPOMasterTest, TheSourceButtonsOpenTheSourceFormByName) {
  for (const bool line_import : {false, true}) {
    SCOPED_TRACE(line_import);
    REPORTFILTER = line_import ? "ImportDetail" : "something else";
    if (line_import) add_source("Yard lines", OneFileOneRecord, "id15####", "", 1);
    std::vector<std::pair<int, std::string>> seen;
    klvap::Link(kFormName, [&] {
      seen.emplace_back(GLOBALREQUEST, REPORTFILTER.str());
      GLOBALRESPONSE = klv::ui::RequestCancelled;
    });
    ScriptDriver s;
    s.press("?Insert").press("?Change").press("?Close");
    ImportPOMaster();
    s.verify_done();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, klv::ui::InsertRecord);
    EXPECT_EQ(seen[1].first, klv::ui::ChangeRecord);
    for (const auto& [request, filter] : seen) EXPECT_EQ(clip(filter), line_import ? "ImportDetail" : "");
    EXPECT_EQ(clip(REPORTFILTER.str()), line_import ? "ImportDetail" : "something else");
  }
  klvap::Link(kFormName, {});
  REPORTFILTER = "";
  ScriptDriver s;
  s.press("?Insert").answer("&OK", "not available").press("?Close");
  ImportPOMaster();
  s.verify_done();
}

TEST_F(ImportPOMasterTest, PreviewColumnsFollowTheMap) {
  auto headers = [](const std::string& map, int file_type, bool line_import) {
    std::string out;
    for (const POPreviewColumn& c :
         POPreviewColumns(FieldMap::Load(Family::PurchaseOrder, map), file_type, line_import))
      out += (out.empty() ? "" : "|") + c.Heading;
    return out;
  };
  struct Case {
    const char* map;
    int file_type;
    bool line_import;
    const char* headings;
  };
  const Case cases[] = {
      // An unused column between two others shows neither it nor a gap.
      {"VI10XX10PB10PN10PA10####", TwoSeparateFiles, false, "Vendor ID|Prepared By|PO Number|Total Amount"},
      // Without an order number and a total, those two end the list.
      {"VI10PB10####PO10", TwoSeparateFiles, false, "Vendor ID|Prepared By|PO Number|Total Amount"},
      // The running number of a one-file source leads; the record type shows nothing.
      {"R100VI00PN00PA00####R200", OneFileHeaderDetail, false, "PO ID|Vendor ID|PO Number|Total Amount"},
      // A one-record source has no total of its own to show.
      {"VI10vc20qt10####", OneFileOneRecord, false, "Vendor ID|Catalog|Quantity|PO Number"},
      // Line sources show their own columns only.
      {"id15de30vc20tx99####", OneFileOneRecord, true, "Item ID|Description|Catalog|Text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    EXPECT_EQ(headers(c.map, c.file_type, c.line_import), c.headings);
  }
  const auto vendor = POPreviewColumns(FieldMap::Load(Family::PurchaseOrder, "VI10####"), TwoSeparateFiles, false);
  EXPECT_EQ(POPreviewFormat({vendor.front()}), "40R(1)|M*~Vendor ID~L(2)@n_5b@");
  POImportRow row;
  row.DetailVendorCatalog = "CAT-77";
  const auto catalog = POPreviewColumns(FieldMap::Load(Family::PurchaseOrder, "vc20####"), OneFileOneRecord, true);
  EXPECT_EQ(POPreviewValue(catalog.front(), row).as_text(), "CAT-77");
}

// The built-in source previews the export file: a row per order, columns by its map, Import
// on and Preview off; Import writes the orders and closes.
TEST_F(ImportPOMasterTest, PreviewAndImportWriteTheOrders) {
  write(root / "po.txt", kTwoOrders);
  built_in_reads(root / "po.txt");
  ScriptDriver s;
  s.press("?PreviewButton").then([](Window& w) {
    const auto h = headings(w);
    ASSERT_GE(h.size(), 5u);
    EXPECT_EQ(h[0], "PO ID");
    EXPECT_EQ(h[1], "Vendor ID");
    EXPECT_EQ(h[4], "PO Number");
    auto& list = w.control("?Preview");
    ASSERT_EQ(list.row_count(), 2);
    EXPECT_EQ(clip(list.cell(1, 5)), "P-3");
    EXPECT_EQ(klv::rt::trim(list.cell(2, 13)), "50.00");
    EXPECT_EQ(klv::rt::trim(list.cell(2, 7)), "");  // no date shows blank
    EXPECT_FALSE(w.control("?Import").disabled);
    EXPECT_TRUE(w.control("?PreviewButton").disabled);
  });
  s.press("?Import");
  ImportPOMaster();
  s.verify_done();
  const auto written = orders();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(clip(written[0].PONumber.str()), "P-3");
  EXPECT_EQ(written[0].POAmount.units(), 10825);
  EXPECT_EQ(clip(written[1].PONumber.str()), "P-4");
  int lines = 0;
  for (const auto& o : written)
    for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, o.POID)) {
      (void)l;
      ++lines;
    }
  EXPECT_EQ(lines, 2);
}

// A preview whose every order is dropped, or whose error list is cancelled, leaves no rows,
// Import off and Preview on.
TEST_F(ImportPOMasterTest, APreviewLeavingNoRowsKeepsTheWindowOpen) {
  std::string bad = kTwoOrders;
  for (std::size_t at = bad.find("H,2001"); at != std::string::npos; at = bad.find("H,2001", at))
    bad.replace(at, 6, "H,7777");
  write(root / "bad.txt", bad);
  write(root / "po.txt", kTwoOrders + "H,7777,\"Kim\"\n");
  for (const char* way : {"all dropped", "cancelled"}) {
    SCOPED_TRACE(way);
    const bool cancel = std::string(way) == "cancelled";
    built_in_reads(root / (cancel ? "po.txt" : "bad.txt"));
    ScriptDriver s;
    s.press("?PreviewButton").expect_window("Errors Were Encountered").then([](Window& w) {
      EXPECT_GE(w.control("?List").row_count(), 1);
    });
    s.press(cancel ? "?Cancel" : "?Proceed");
    s.then([](Window& w) {
      EXPECT_EQ(w.control("?Preview").row_count(), 0);
      EXPECT_TRUE(w.control("?Import").disabled);
      EXPECT_FALSE(w.control("?PreviewButton").disabled);
    });
    s.press("?Close");
    ImportPOMaster();
    s.verify_done();
    EXPECT_TRUE(orders().empty());
  }
}

// A missing file is asked about: "&No" reads nothing; "&Yes" and a file chosen keep the
// new name in the source and preview it.
TEST_F(ImportPOMasterTest, AMissingFileIsAskedAboutAndTheChosenOneKept) {
  write(root / "po.txt", kTwoOrders);
  built_in_reads(root / "gone.txt");
  const std::string question = "The selected import file, " + (root / "gone.txt").string() +
                               " does not exist.  Do you wish to select a different file?";
  ScriptDriver s;
  s.press("?PreviewButton").answer("&No", question);
  s.then([](Window& w) { EXPECT_EQ(w.control("?Preview").row_count(), 0); });
  s.press("?PreviewButton").answer("&Yes").choose_file((root / "po.txt").string());
  s.then([](Window& w) { EXPECT_EQ(w.control("?Preview").row_count(), 2); });
  s.press("?Close");
  ImportPOMaster();
  s.verify_done();
  EXPECT_EQ(s.messages().front().title, "Select New Filename");
  bool kept = false;
  for (const auto& r : klv::db::rows(JCLIMITS, JCLIMITS.KeyReport, std::string(PurchaseOrderSourceKind)))
    kept = kept || clip(r.NameFrom.str()) == (root / "po.txt").string();
  EXPECT_TRUE(kept);
  EXPECT_TRUE(orders().empty());  // closed without Import
}

// The script driver, noting the file each file dialog opens on.
struct NotedFileDialogs : ScriptDriver {
  std::vector<std::string> starts;
  bool file_dialog(klv::ui::FileDialog& dialog) override {
    starts.push_back(dialog.file);
    return ScriptDriver::file_dialog(dialog);
  }
};

// A name without its folder is looked for in the company folder: the dialog asking for
// another file opens there, on that name, not in the program's current folder.
TEST_F(ImportPOMasterTest, AMissingFileIsAskedForWhereItWasLookedFor) {
  write(root / "po.txt", kTwoOrders);
  built_in_reads("gone.txt");
  NotedFileDialogs s;
  s.press("?PreviewButton").answer("&Yes", "gone.txt does not exist").choose_file((root / "po.txt").string());
  s.then([](Window& w) { EXPECT_EQ(w.control("?Preview").row_count(), 2); });
  s.press("?Close");
  ImportPOMaster();
  s.verify_done();
  EXPECT_EQ(s.starts, (std::vector<std::string>{(fs::path(clip(DATAPATH.str())) / "gone.txt").string()}));
}

// From the order form: the lines go into the order GLOBALREPORTLIMIT, numbered on from its own,
// with its totals made again.
TEST_F(ImportPOMasterTest, TheLineImportAddsToTheFormsOrder) {
  POMASTER.clear();
  POM.POID = 3;
  POM.VendorID = 2001;
  POM.PONumber = "P-3";
  POM.Taxable = 1;
  POM.Active = 1;
  POM.PreTaxAmount = "100";
  POM.POAmount = "100";
  ASSERT_EQ(POMASTER.add(), 0);
  PODETAIL.clear();
  POD.POID = 3;
  POD.SequenceNo = 1;
  POD.ItemID = "2X4-8";
  POD.QtyOrdered = "40";
  POD.UnitPrice = 2.5;
  POD.TotalAmount = "100";
  POD.DetailType = "G/L Account";
  POD.Account = "5000";
  ASSERT_EQ(PODETAIL.add(), 0);
  write(root / "lines.txt", "\"NAIL\",\"Nails\",10,5,50,\"G/L Account\",\"5000\"\n"
                            "\"SCREW\",\"Screws\",2,10,20,\"G/L Account\",\"5000\"\n");
  add_source("Yard lines", OneFileOneRecord, "id15de30qt10up10ta10dt11ac12####", root / "lines.txt", 1);
  REPORTFILTER = "ImportDetail";
  GLOBALREPORTLIMIT = 3;
  ScriptDriver s;
  s.expect_window("Import Purchase Order Details").press("?PreviewButton").then([](Window& w) {
    EXPECT_EQ(headings(w), (std::vector<std::string>{"Item ID", "Description", "Quantity", "Unit Price", "Amount",
                                                     "Detail Type", "GL Account"}));
    EXPECT_EQ(w.control("?Preview").row_count(), 2);
  });
  s.press("?Import");
  ImportPOMaster();
  s.verify_done();
  std::vector<std::pair<klv::rt::Long, std::string>> lines;
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long{3}))
    lines.emplace_back(l.SequenceNo, clip(l.ItemID.str()));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::pair<klv::rt::Long, std::string>>{{1, "2X4-8"}, {2, "NAIL"}, {3, "SCREW"}}));
  POMASTER.clear();
  POM.POID = 3;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  EXPECT_EQ(POM.PreTaxAmount.units(), 17000);
}

}  // namespace

}  // namespace interchange_import_po_master_test
