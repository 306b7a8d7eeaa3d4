// The purchase order listing printed: the detailed format with reconciliation rows and
// their total, text lines, tax and open amounts, the omitted lines, the summary, a page
// per job, the export rows compared exactly, a format that selects nothing, and the
// parameter lines (their wording, and all of them in the footer and the export).
#include "klvap/purchasing/PrintPOListing.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/report/previewer.hpp"
#include "platform/rt/encoding.hpp"
#include "platform/rt/queue.hpp"
#include "platform/ui/script_driver.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_listing_test {
using namespace ::po_test;

namespace po_test {
namespace {

class POListing : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    COSTCODELEN = 7;
    JCHEADER.clear();
    JCH.JobID = "J200";
    JCH.JobName = "Old Mill";
    ASSERT_EQ(JCHEADER.add(), 0);
    po(1, "1001").TaxAmount = klv::rt::Dec(std::int64_t{2});
    POM.POAmount = klv::rt::Dec(std::int64_t{1532});
    POM.ShipToName = "Riverside Site";
    POM.ShipToAddress1 = "9 River Rd";
    POM.ShipToCity = "Golden";
    POM.ShipToState = "CO";
    POM.ShipToZip = "80401";
    add_po();
    add_line(11, 1, 1, "PIPE", "Copper pipe", "3", 10, "1530.00");
    POD.DetailType = "Job";
    POD.JobID = "J100";
    POD.CostCode = "01-100";
    POD.AmountInvoiced = klv::rt::Dec(std::int64_t{20});
    POD.QtyInvoiced = klv::rt::Dec(std::int64_t{2});
    ASSERT_EQ(PODETAIL.put(), 0);
    add_text_line(12, 1, 2, "Deliver to the north gate");
    for (int i : {1, 2}) {
      APINV.clear();
      API.InvoiceID = 500 + i;
      API.InvoiceNo = "INV-" + std::to_string(i);
      API.InvoiceDate = date(3, i, 2025);
      ASSERT_EQ(APINV.add(), 0);
      POREC.clear();
      POR.DetailID = 11;
      POR.InvoiceID = static_cast<klv::rt::ULong>(500 + i);
      POR.QtyReconciled = klv::rt::Dec(std::int64_t{1});
      POR.PriceReconciled = 10;
      POR.TotalReconciled = klv::rt::Dec(std::int64_t{10});
      ASSERT_EQ(POREC.add(), 0);
    }
    po(2, "1002", 200).DefaultJob = "J200";
    add_po();
    add_line(21, 2, 1, "", "Rebar", "1", 5, "5.00");
  }
  // A listing format (id 1) with the given report format; the caller changes the rest.
  static POLIMITS_Record& format(int reportFormat) {
    POLIMITS.clear();
    POL.LimitID = 1;
    POL.Report = "PO Listing";
    POL.ReportTitle = "Open orders";
    POL.UserID = "TST";
    POL.Unreconciled = POL.PartiallyReconciled = POL.FullyReconciled = 1;
    POL.PartiallyReconciledPackSlip = POL.FullyReconciledPackSlip = 1;
    POL.Sequence = "P";
    POL.DateLimitType = "I";
    POL.SelectedRef = 3;
    POL.SortDetail = "W";
    POL.CatFrom = "1";
    POL.CatTo = "1";
    POL.SelectedCat = static_cast<klv::rt::Byte>(reportFormat);
    POL.RefFrom = 1;
    return POL;
  }
  struct Printed {
    std::string text;
    std::vector<std::string> rows;
    std::size_t pages = 0;
  };
  // Writes the format in the buffer and prints it straight to the printer.
  // `nothing`: the run finds nothing and says so.
  Printed print(bool nothing = false) {
    const POLIMITS_Record want = POL;
    POLIMITS.clear();
    POL.LimitID = 1;
    EXPECT_EQ(POLIMITS.get(POLIMITS.KeyLimitID), 0);
    POL = want;
    EXPECT_EQ(POLIMITS.put(), 0);
    REPORTFILTER = "1";
    const auto before = printer->jobs().size();
    klv::ui::ScriptDriver s;
    if (nothing) s.answer("&Ok", "Nothing to Print.");  // printing: the plain notice
    klvap::PrintPOListing();
    s.verify_done();
    Printed p;
    if (printer->jobs().size() > before) {
      p.text = pdf_text(printer->jobs().back().path);
      p.pages = static_cast<std::size_t>(std::count(p.text.begin(), p.text.end(), '\f'));  // one after each page
    }
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      p.rows.push_back(clip(RXQUEUE.buf.RXLINE.str()));
    }
    return p;
  }
  static bool has(const std::string& text, const std::string& s) {
    return squeezed(text).find(s) != std::string::npos;
  }
};

TEST_F(POListing, DetailedWithReconciliationTextTaxAndOpenAmounts) {
  format(0);
  ASSERT_EQ(POLIMITS.add(), 0);
  const auto p = print();
  ASSERT_FALSE(p.text.empty());
  EXPECT_TRUE(has(p.text, "Purchase Order Listing"));
  EXPECT_TRUE(has(p.text, "1 1001 Ship To: Riverside Site Vendor: Able Concrete"));
  EXPECT_TRUE(has(p.text, "Issued: 04/01/25 9 River Rd 1 Main St"));
  EXPECT_TRUE(has(p.text, "Default Job: J100 Riverside Clinic"));
  EXPECT_TRUE(has(p.text, "PIPE Copper pipe EA 3.0000 10.0000 1,530.00 J100 01-100"));
  EXPECT_TRUE(has(p.text, "Reconciled by Invoice #INV-1 (03/01/25) 1.0000 10.0000 10.00"));
  EXPECT_TRUE(has(p.text, "Total Amount Reconciled: 20.00"));
  EXPECT_TRUE(has(p.text, "Deliver to the north gate"));
  EXPECT_TRUE(has(p.text, "Sales Tax: 2.00"));
  EXPECT_TRUE(has(p.text, "Open Amount: 1,512.00"));  // 1,530 - 20 invoiced + 2 tax
  EXPECT_TRUE(has(p.text, "Open Amount: 5.00"));
  EXPECT_TRUE(has(p.text, "Grand Total Open: 1,517.00"));
  // Export rows are gathered whether or not the user exports.
  const std::vector<std::string> want = {
      "Test Builders",
      "Purchase Order Listing",
      "",
      "Purchase Order\t\tItem\t\t\t\tDisbursement",
      "Reference\t\t\tCatalog\t\tLast",
      "Number\tPO#\tID\tNumber\tDescription\tReceipt\tUnit Name\tOrdered\tReceived\tUnit Cost\tAmount\tAccount",
      std::string(250, '-'),
      "1\t1001\t\tShip To:\tRiverside Site\t\t\tVendor:\tAble Concrete",
      "Issued:\t04/01/25\t\t\t9 River Rd\t\t\t\t1 Main St",
      "Accepted:\t\t\t\tGolden, CO  80401\t\t\t\tDenver, CO  80202",
      "Deliver:\t05/02/25\t\t\t\t\t\t\t",  // the blank third address lines are columns too
      std::string(250, '-'),
      "\t\tPIPE\t\tCopper pipe\t\tEA\t3.0000\t\t10.0000\t1,530.00\tJ100 01-100",
      "\t\t\t\t\tReconciled by Invoice #INV-1 (03/01/25)\t\t\t1.0000\t10.0000\t10.00",
      "\t\t\t\t\tReconciled by Invoice #INV-2 (03/02/25)\t\t\t1.0000\t10.0000\t10.00",
      "\t\t\t\t\tTotalAmountReconciled\t\t\t\t\t20.00",
      "\t\t\tDeliver to the north gate",
      "",
      "\t\t\t\t\t\t\t\t\tSales Tax:\t2.00",
      "\t\t\t\t\t\t\t\t\tOpen Amount:\t1,512.00",
      std::string(125, '='),
      "2\t1002\t\t\t\t\t\tVendor:\tBaker Steel",
      "Issued:\t04/01/25\t\t\t\t\t\t\tSuite 4",
      "Accepted:\t\t\t\t\t\t\t\tTulsa, OK  74103",
      "Deliver:\t05/02/25\t\t\t\t\t\t\t",
      std::string(250, '-'),
      "\t\t\t\tRebar\t\tEA\t1.0000\t\t5.0000\t5.00\t",
      "",
      "\t\t\t\t\t\t\t\t\tOpen Amount:\t5.00",
      std::string(125, '='),
      "\t\t\t\t\t\t\t\t\tGrand Total Open:\t1,517.00",
  };
  EXPECT_EQ(p.rows, want);
}

TEST_F(POListing, OmitLineItemsSummaryAndAPagePerJob) {
  format(1);
  ASSERT_EQ(POLIMITS.add(), 0);
  auto p = print();
  EXPECT_FALSE(has(p.text, "Copper pipe"));
  EXPECT_FALSE(has(p.text, "north gate"));
  EXPECT_TRUE(has(p.text, "Reconciled by Invoice #INV-2 (03/02/25)"));
  EXPECT_TRUE(has(p.text, "Open Amount: 1,512.00"));
  EXPECT_EQ(p.pages, 1u);

  POL.SelectedCat = 2;
  p = print();
  EXPECT_TRUE(has(p.text, "Ref # PO # Issue Date Vendor Job PO Amount Open Amount"));
  EXPECT_TRUE(has(p.text, "1 1001 04/01/25 (100) Able Concrete (J100) Riverside Clinic 1,532.00 1,512.00"));
  EXPECT_TRUE(has(p.text, "Report Totals: 1,532.00 1,517.00"));
  EXPECT_FALSE(has(p.text, "Reconciled by"));
  ASSERT_GE(p.rows.size(), 5u);
  EXPECT_EQ(p.rows[3], "Ref #\tPO #\tIssue Date\tVendor\tJob\tPO Amount\tOpen Amount");
  EXPECT_EQ(p.rows[5], "1\t1001\t04/01/25\t(100) Able Concrete\t(J100) Riverside Clinic\t1,532.00\t1,512.00");
  EXPECT_EQ(p.rows.back(), "\t\t\t\tReport Totals\t1,532.00\t1,517.00");

  POL.SelectedCat = 0;
  POL.Sequence = "J";
  POL.RefTo = 1;  // a new page for each job
  p = print();
  EXPECT_EQ(p.pages, 2u);
  POL.Sequence = "P";  // only the job sequences start pages
  p = print();
  EXPECT_EQ(p.pages, 1u);
}

// Unit costs print with their cents, on paper and in the export, as the rows hold them.
TEST_F(POListing, UnitCostsKeepTheirCents) {
  add_line(22, 2, 2, "", "Anchor bolts", "4", 170.11, "680.44");
  POD.AmountInvoiced = klv::rt::Dec::from_parts(9196, 2);  // one reconciled at 91.96
  POD.QtyInvoiced = klv::rt::Dec(std::int64_t{1});
  ASSERT_EQ(PODETAIL.put(), 0);
  add_line(23, 2, 3, "", "Ready mix", "2", 451.02, "902.04");
  APINV.clear();
  API.InvoiceID = 510;
  API.InvoiceNo = "INV-10";
  API.InvoiceDate = date(3, 10, 2025);
  ASSERT_EQ(APINV.add(), 0);
  POREC.clear();
  POR.DetailID = 22;
  POR.InvoiceID = 510;
  POR.QtyReconciled = klv::rt::Dec(std::int64_t{1});
  POR.PriceReconciled = 91.96;
  POR.TotalReconciled = klv::rt::Dec::from_parts(9196, 2);
  ASSERT_EQ(POREC.add(), 0);
  format(0);
  ASSERT_EQ(POLIMITS.add(), 0);
  const auto p = print();
  ASSERT_FALSE(p.text.empty());
  // The unit cost column of the export row that begins with `lead` (its tenth).
  const auto unit_cost = [&](const std::string& lead) {
    for (const auto& r : p.rows)
      if (r.rfind(lead, 0) == 0) {
        std::vector<std::string> cells;
        std::size_t a = 0;
        for (std::size_t b; (b = r.find('\t', a)) != std::string::npos; a = b + 1) cells.push_back(r.substr(a, b - a));
        cells.push_back(r.substr(a));
        return cells.size() > 9 ? cells[9] : std::string("(no column)");
      }
    return std::string("(no row)");
  };
  const auto four = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return std::string(buf);
  };
  int lines = 0;
  PODETAIL.clear();
  for (PODETAIL.set(PODETAIL.KeyDetailID); PODETAIL.next() == 0;) {
    if (POD.TextFlag != 0) continue;
    ++lines;
    const std::string description = clip(POD.Description.str());
    SCOPED_TRACE(description);
    EXPECT_EQ(unit_cost("\t\t" + clip(POD.ItemID.str()) + "\t\t" + description + "\t"), four(POD.UnitPrice));
    EXPECT_TRUE(has(p.text, description + " EA " + four(std::stod(POD.QtyOrdered.to_string())) + " " +
                                four(POD.UnitPrice)));
  }
  EXPECT_EQ(lines, 4);
  POREC.clear();
  POR.DetailID = 22;
  ASSERT_EQ(POREC.get(POREC.KeyDetailID), 0);
  EXPECT_EQ(unit_cost("\t\t\t\t\tReconciled by Invoice #INV-10 (03/10/25)"), four(POR.PriceReconciled));
  EXPECT_TRUE(has(p.text, "Reconciled by Invoice #INV-10 (03/10/25) 1.0000 " + four(POR.PriceReconciled) + " 91.96"));
}

// An earlier report's recipient never receives the listing: the run starts without one.
TEST_F(POListing, TheRecipientOfAnEarlierReportIsCleared) {
  format(2);
  ASSERT_EQ(POLIMITS.add(), 0);
  MM::ToAddress = "clerk@elsewhere.example";
  MM::ToName = "Clerk";
  MM::Subject = "Vendor List";
  ASSERT_FALSE(print().text.empty());
  EXPECT_TRUE(MM::ToAddress.blank());
  EXPECT_TRUE(MM::ToName.blank());
  EXPECT_TRUE(MM::Subject.blank());
}

TEST_F(POListing, AFormatThatSelectsNothingPrintsNothing) {
  format(0).POType = 2;  // no subcontract commitments in this company
  ASSERT_EQ(POLIMITS.add(), 0);
  const auto p = print(true);
  EXPECT_TRUE(p.text.empty());
}

// The parameter lines of a format, worded and ordered as the listing's own: the range and
// the list of purchase orders (one member: "Purchase Order #"; members gone left out; a long
// list cut at a blank with "..."), the reconciliation states counted, how overreconciled
// orders show.
TEST_F(POListing, ParameterLines) {
  const std::string bullet(1, klv::rt::BULLET);
  auto lines = [] { return klvap::purchasing::POListingParameterLines(); };
  format(0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"Purchase Order > Reports > Purchase Order Listing",
                                               "Report Title: Open orders",
                                               "Includes all POs regardless of reconciliation status",
                                               "Whole POs Only", "Overreconciled POs show a Zero Open Amount"}));
  format(0);
  POL.SelectedPONumbers = 1;
  POL.POFrom = POL.POTo = "1001";
  POL.POType = 2;
  POL.SelectedJobs = 1;
  POL.JobFrom = "J100";
  POL.JobTo = "J200";
  POL.CatTo = "";
  POL.SelectedEquipment = 1;
  POL.EQFrom = "BH-1";
  POL.EQTo = "BH-9";
  POL.SelectedVendors = 1;
  POL.VendorFrom = 100;
  POL.VendorTo = 200;
  POL.SelectedDates = 1;
  POL.DateLimitType = "E";
  POL.DateFrom = date(3, 1, 2025);
  POL.DateTo = date(4, 30, 2025);
  POL.Sequence = "R";
  POL.PartiallyReconciled = POL.FullyReconciledPackSlip = 0;
  POL.SelectedRef = 2;
  POL.SortDetail = "O";
  POL.ColorCoding = 1;
  EXPECT_EQ(lines(), (std::vector<std::string>{"Purchase Order > Reports > Purchase Order Listing",
                                               "Report Title: Open orders", "Purchase Order # 1001",
                                               "Subcontract Commitments Only", "Jobs: J100 TO J200",
                                               "Excludes Closed Jobs", "Equipment: BH-1 TO BH-9",
                                               "Vendors: 100 TO 200", "Expected Delivery Dates: 03/01/25 TO 04/30/25",
                                               "Sort by Reference Number", "Includes POs with reconciliation status:",
                                               bullet + " Unreconciled", bullet + " Partially Reconciled by Pack Slip",
                                               bullet + " Fully Reconciled by Invoice", "Non-Jobs Only",
                                               "Overreconciled POs show a Negative Open Amount"}));

  struct Case {
    std::vector<klv::rt::Long> members;  // purchase order ids
    int states;                          // which one state is taken (0-4), -1 none
    std::string po_line, state_line;
  };
  const Case cases[] = {
      {{1}, 0, "Purchase Order # 1001", "Includes Unreconciled POs Only"},
      {{2, 404}, 1, "Purchase Order # 1002", "Includes POs Partially Reconciled with Pack Slip Only"},
      {{1, 2}, 2, "Purchase Orders: 1001 1002", "Includes POs Fully Reconciled with Pack Slip Only"},
      {{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, 4,
       "Purchase Orders: 1001 1002 1001 1002 1001 1002 1001 1002 1001 1002 1001 1002 1001 1002 1001...",
       "Includes POs Fully Reconciled with Invoice Only"},
      {{}, -1, "Purchase Orders:", ""},
  };
  for (const auto& c : cases) {
    LIMLIST.set();
    while (LIMLIST.next() == 0) ASSERT_EQ(LIMLIST.remove(), 0);
    for (auto id : c.members) {
      LIMLIST.clear();
      LL.LimitFile = "POLimits";
      LL.LimitID = 1;
      LL.LimitType = "PONumber";
      LL.NumericValue = id;
      ASSERT_EQ(LIMLIST.add(), 0);
    }
    format(0);
    POL.SelectedPONumbers = 2;
    klv::rt::Byte* flags[] = {&POL.Unreconciled, &POL.PartiallyReconciledPackSlip, &POL.FullyReconciledPackSlip,
                              &POL.PartiallyReconciled, &POL.FullyReconciled};
    for (int i = 0; i < 5; ++i) *flags[i] = i == c.states ? 1 : 0;
    const auto l = lines();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[2], c.po_line);
    EXPECT_LE(l[2].size(), 100u);
    EXPECT_EQ(l[3], c.state_line.empty() ? "Whole POs Only" : c.state_line) << c.states;
  }
}

// Every parameter line reaches the footer and the export, however many there are.
TEST_F(POListing, EveryParameterLineReachesTheFooterAndTheExport) {
  format(0);
  POL.SelectedPONumbers = 1;
  POL.POFrom = POL.POTo = "1001";
  POL.POType = 1;
  POL.SelectedJobs = 1;
  POL.JobFrom = "J100";
  POL.JobTo = "J200";
  POL.SelectedVendors = 1;
  POL.VendorFrom = 100;
  POL.VendorTo = 200;
  POL.SelectedDates = 1;
  POL.DateFrom = date(3, 1, 2025);
  POL.DateTo = date(4, 30, 2025);
  POL.Sequence = "R";
  POL.FullyReconciledPackSlip = POL.PartiallyReconciledPackSlip = 0;
  POL.SelectedRef = 1;
  POL.ColorCoding = 1;
  ASSERT_EQ(POLIMITS.add(), 0);
  const auto want = klvap::purchasing::POListingParameterLines();
  ASSERT_GT(want.size(), 14u);
  GLO::PrintPreview = 1;
  REPORTFILTER = "1";
  const fs::path out = root / "listing.txt";
  klv::ui::ScriptDriver s;
  s.expect_window("Purchase Order Listing")
      .press("?Preview:Button3")
      .press(klv::report::preview_equates::EXIT)
      .expect_window("Export This Report")
      .choose("?Format", 1)
      .press("?OK")
      .choose_file(out.string());
  klvap::PrintPOListing();
  s.verify_done();
  std::ifstream in(out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line.substr(0, line.find('\r')));
  const auto block = std::find(rows.begin(), rows.end(), "Report Parameters:");
  ASSERT_NE(block, rows.end());
  EXPECT_EQ(std::vector<std::string>(block + 1, rows.end()), want);

  GLO::PrintPreview = 0;
  const auto jobs = printer->jobs().size();
  klv::ui::ScriptDriver print;
  klvap::PrintPOListing();
  print.verify_done();
  ASSERT_EQ(printer->jobs().size(), jobs + 1);
  const std::string footer = squeezed(pdf_text(printer->jobs().back().path));
  for (const char* line : {"Purchase Order # 1001", "Includes POs with reconciliation status:", "Jobs Only",
                           "Whole POs Only", "Overreconciled POs show a Negative Open Amount"})
    EXPECT_NE(footer.find(line), std::string::npos) << line << "\n" << footer;
  EXPECT_NE(footer.find("\u2022 Fully Reconciled by Invoice"), std::string::npos) << footer;
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_listing_test
