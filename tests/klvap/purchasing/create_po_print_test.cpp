// The purchase order print work file: the company heading, the address lines, one purchase
// order (its copy, its renumbered lines, the e-mail and PDF values), the "Generate POs"
// batch (range, printed condition, numbering, printed flag, the next number kept; all
// written with the rows and given back when nothing printed), the blank and the sample
// purchase order, and other users' rows left alone.
#include "klvap/purchasing/CreatePOPrint.hpp"

#include "klvap/purchasing/RenumberPODetail.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_create_po_print_test {
using namespace ::po_test;

namespace po_test {
namespace {

namespace pm = klvap::purchasing;

TEST(BuildAddressLines, StreetLinesThenCityThenBlanks) {
  struct Case {
    const char *a1, *a2, *city, *l1, *l2, *l3;
  };
  const Case cases[] = {
      {"1 Main St", "Suite 4", "Denver, CO 80202", "1 Main St", "Suite 4", "Denver, CO 80202"},
      {"1 Main St", "", "Denver, CO 80202", "1 Main St", "Denver, CO 80202", ""},
      {"", "Suite 4", "Denver, CO 80202", "Suite 4", "Denver, CO 80202", ""},
      {"", "", ", ", ",", "", ""},  // nothing at all: the city line's comma
      {"A street name that runs on for well over forty characters", "", "X", "A street name that runs on for well over",
       "X", ""},
  };
  for (const auto& c : cases) {
    const auto l = pm::BuildAddressLines(c.a1, c.a2, c.city);
    EXPECT_EQ(l.line1, c.l1) << c.a1;
    EXPECT_EQ(l.line2, c.l2) << c.a1;
    EXPECT_EQ(l.line3, c.l3) << c.a1;
  }
}

class CreatePOPrintTest : public POTest {
 protected:
  static void set_company(const char* a1, const char* a2, bool phone) {
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.Address1 = a1;
    SYS.Address2 = a2;
    SYS.POPhoneLine = phone ? 1 : 0;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  static POLIMITS_Record& limits() {
    POLIMITS.clear();
    POL.Report = "Generate POs";
    POLIMITS.set(POLIMITS.KeyReport, POLIMITS.KeyReport);
    EXPECT_EQ(POLIMITS.next(), 0);
    return POL;
  }
  static void print_one(klv::rt::Long id) {
    DECIMALVARIABLE = id;
    klvap::CreatePOPrint();
  }
  static void print_batch() {
    DECIMALVARIABLE = 0;
    klvap::CreatePOPrint();
  }
  static std::vector<std::string> numbers(const std::vector<POPRINT_Record>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(clip(r.PONumber));
    return out;
  }
};

TEST_F(CreatePOPrintTest, CompanyHeadingTakesTheLinesThatAreThere) {
  struct Case {
    const char *a1, *a2;
    bool phone;
    const char *l1, *l2, *l3, *l4;
  };
  const Case cases[] = {
      {"100 Commerce Way", "Floor 2", true, "100 Commerce Way", "Floor 2", "Denver, CO  80202", "Phone: 303-555-0199"},
      {"", "Floor 2", true, "Floor 2", "Denver, CO  80202", "Phone: 303-555-0199", ""},
      {"", "", false, "Denver, CO  80202", "", "", ""},
  };
  po(1, "P-1");
  add_po();
  for (const auto& c : cases) {
    set_company(c.a1, c.a2, c.phone);
    print_one(1);
    EXPECT_EQ(clip(pm::CompanyName), "Test Builders");
    EXPECT_EQ(clip(pm::CompanyLine1), c.l1) << c.a1 << "/" << c.a2;
    EXPECT_EQ(clip(pm::CompanyLine2), c.l2) << c.a1 << "/" << c.a2;
    EXPECT_EQ(clip(pm::CompanyLine3), c.l3) << c.a1 << "/" << c.a2;
    EXPECT_EQ(clip(pm::CompanyLine4), c.l4) << c.a1 << "/" << c.a2;
  }
}

TEST_F(CreatePOPrintTest, OnePurchaseOrderIsCopiedWithItsAddressLines) {
  po(7, "P-0007", 200).ShipVia = "Freight Express Lines";
  POM.ShipToType = "Job Site 12";
  POM.ShipToVendor = 65536 + 5;  // only the low 16 bits fit the work row
  POM.ShipToProvince = "Clinic wing";
  POM.POAmount = std::string_view("1234.56");
  POM.TaxRate = 6;
  add_po();
  po(8, "P-0008");
  POM.ShipToName = "Yard";
  POM.ShipToAddress2 = "Gate 3";
  POM.ShipToCity = "Aurora";
  POM.ShipToState = "CO";
  POM.ShipToZip = "80010";
  add_po();
  // Another user's rows stay; this user's earlier rows go.
  POPRINT.clear();
  POP.UserID = "ZED";
  POP.PONumber = "Theirs";
  ASSERT_EQ(POPRINT.add(), 0);
  print_one(8);
  print_one(7);

  auto rows = user_rows();
  ASSERT_EQ(rows.size(), 1u);
  const auto& r = rows[0];
  EXPECT_EQ(r.POID, 7);
  EXPECT_EQ(clip(r.PONumber), "P-0007");
  EXPECT_EQ(r.VendorID, 200);
  EXPECT_EQ(clip(r.ShipVia), "Freight Ex");
  EXPECT_EQ(clip(r.ShipToType), "Job Site");
  EXPECT_EQ(r.ShipToVendor, 5);
  EXPECT_EQ(clip(r.ShipToProvince), "Clinic wing");
  EXPECT_EQ(r.POAmount.to_double(), 1234.56);
  EXPECT_EQ(r.TaxRate, 6);
  EXPECT_EQ(clip(r.VendorLine1), "Suite 4");
  EXPECT_EQ(clip(r.VendorLine2), "Tulsa, OK 74103");
  EXPECT_EQ(clip(r.VendorLine3), "");
  // A blank ship-to name: three blank ship-to lines.
  EXPECT_TRUE(r.ShipToLine1.blank() && r.ShipToLine2.blank() && r.ShipToLine3.blank());
  EXPECT_EQ(user_rows("ZED").size(), 1u);

  EXPECT_EQ(clip(pm::eSubject), "Purchase Order #P-0007 from Test Builders");
  EXPECT_EQ(PDFFILENAME.clipped(), (root / "pdf" / "Purchase Order P-0007 from Test Builders.pdf").string());
  EXPECT_EQ(pm::POEmailVendorID, 200);
  EXPECT_EQ(pm::PONumber, 0);  // "P-0007" is no number

  print_one(404);  // no such order: the user's rows go and none is written
  EXPECT_TRUE(user_rows().empty());
  print_one(8);
  rows = user_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(clip(rows[0].ShipToLine1), "Gate 3");
  EXPECT_EQ(clip(rows[0].ShipToLine2), "Aurora, CO 80010");
  EXPECT_EQ(clip(rows[0].VendorLine1), "1 Main St");
}

TEST_F(CreatePOPrintTest, TheLinesAreRenumberedBeforePrinting) {
  po(3, "3001");
  add_po();
  add_line(11, 3, 1, "A", "first", "1", 1, "1.00");
  add_line(12, 3, 3, "B", "second", "1", 1, "1.00");
  add_line(13, 3, 3, "C", "third", "1", 1, "1.00");
  add_line(14, 3, 7, "D", "fourth", "1", 1, "1.00");
  print_one(3);
  std::vector<std::pair<std::string, klv::rt::Long>> lines;
  PODETAIL.clear();
  POD.POID = 3;
  PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID);
  while (PODETAIL.next() == 0 && POD.POID == 3) lines.emplace_back(clip(POD.ItemID), POD.SequenceNo);
  const std::vector<std::pair<std::string, klv::rt::Long>> expected{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(pm::PONumber, 3001);  // a numeric purchase order number starts the numbering
  klvap::RenumberPODetail(999);   // an order without lines: nothing happens
}

TEST_F(CreatePOPrintTest, BatchUnderTheGenerateLimits) {
  // Numbers in key order: a blank number first.
  po(1, "");
  add_po();
  po(2, "B-2");
  POM.PrintFlag = "1";
  add_po();
  po(3, "C-3");
  add_po();
  po(4, "D-4");
  add_po();
  // Two "Generate POs" records: the second goes.
  print_batch();
  POLIMITS.clear();
  POL.Report = "Generate POs";
  POL.ReportTitle = "Second";
  ASSERT_EQ(POLIMITS.add(), 0);
  print_batch();
  int generate = 0;
  POLIMITS.set();
  while (POLIMITS.next() == 0) generate += POL.Report == std::string_view("Generate POs");
  EXPECT_EQ(generate, 1);
  EXPECT_EQ(clip(limits().ReportTitle), "*Standard Report");
  EXPECT_EQ(numbers(user_rows()), (std::vector<std::string>{"", "B-2", "C-3", "D-4"}));
  EXPECT_EQ(PDFFILENAME.clipped(), (root / "pdf" / "Purchase Orders.pdf").string());
  EXPECT_EQ(clip(pm::eSubject), "Purchase Order #D-4 from Test Builders");

  // Unprinted only, within B-2..C-9: C-3; numbers assigned to all, flags set.
  limits().SelectedPONumbers = 1;
  POL.POFrom = "B-2";
  POL.POTo = "C-9";
  ASSERT_EQ(POLIMITS.put(), 0);
  pm::PrintCondition = "U";
  pm::AssignPONumber = "A";
  pm::SetPrintedFlag = 1;
  pm::PONumber = 500;
  pm::POEmailQueue.buf.PEQName = "left over";
  pm::POEmailQueue.add();
  print_batch();
  EXPECT_EQ(numbers(user_rows()), std::vector<std::string>{"500"});
  EXPECT_EQ(clip(user_rows()[0].PrintFlag), "1");
  EXPECT_EQ(pm::PONumber, 501);
  EXPECT_EQ(pm::POEmailQueue.records(), 0);
  // The order and the next number are written with the rows, before they print, and stand
  // once they printed.
  EXPECT_EQ(clip(read_po(3).PONumber), "500");
  EXPECT_EQ(clip(read_po(3).PrintFlag), "1");
  EXPECT_EQ(limits().RefFrom, 501u);
  pm::WritePrintedPOs(true);
  EXPECT_EQ(clip(read_po(3).PONumber), "500");
  EXPECT_EQ(clip(read_po(3).PrintFlag), "1");
  EXPECT_EQ(clip(read_po(2).PONumber), "B-2");
  EXPECT_EQ(limits().RefFrom, 501u);

  // Printed only, no range, blank ones numbered: the blank one is unprinted and stays out.
  limits().SelectedPONumbers = 0;
  ASSERT_EQ(POLIMITS.put(), 0);
  pm::PrintCondition = "P";
  pm::AssignPONumber = "B";
  print_batch();
  EXPECT_EQ(numbers(user_rows()), (std::vector<std::string>{"500", "B-2"}));
  EXPECT_EQ(pm::PONumber, 501);

  // Nothing selected: no rows, the PDF name as the caller set it, the next number kept.
  limits().SelectedPONumbers = 1;
  POL.POFrom = "X";
  POL.POTo = "Z";
  ASSERT_EQ(POLIMITS.put(), 0);
  pm::PrintCondition = "";
  pm::PONumber = 777;
  PDFFILENAME = "caller.pdf";
  print_batch();
  EXPECT_TRUE(user_rows().empty());
  EXPECT_EQ(PDFFILENAME.clipped(), "caller.pdf");
  EXPECT_EQ(clip(pm::eSubject), "Purchase Order from Test Builders");
  EXPECT_EQ(limits().RefFrom, 777u);
}

TEST_F(CreatePOPrintTest, NumberingAllReplacesEveryNumberInKeyOrder) {
  po(1, "Z-1");
  add_po();
  po(2, "");
  add_po();
  po(3, "M-3");
  add_po();
  pm::AssignPONumber = "A";
  pm::PONumber = 10;
  print_batch();
  pm::WritePrintedPOs(true);
  EXPECT_EQ(clip(read_po(2).PONumber), "10");
  EXPECT_EQ(clip(read_po(3).PONumber), "11");
  EXPECT_EQ(clip(read_po(1).PONumber), "12");
  EXPECT_EQ(numbers(user_rows()), (std::vector<std::string>{"10", "11", "12"}));
}

// The batch's numbering and printed flag are the batch's: a single order keeps its number
// and flag whatever they say.
TEST_F(CreatePOPrintTest, ASingleOrderIsNeverRenumberedOrFlaggedByTheBatchOptions) {
  for (const char* option : {"A", "B"}) {
    SCOPED_TRACE(option);
    POMASTER.clear();
    POM.POID = 17;
    if (POMASTER.get(POMASTER.KeyPOID) == 0) {
      ASSERT_EQ(POMASTER.remove(), 0);
    }
    po(17, std::string(option) == "A" ? "A-17" : "");
    add_po();
    pm::AssignPONumber = option;
    pm::SetPrintedFlag = 1;
    pm::PONumber = 40;
    print_one(17);
    const auto order = read_po(17);
    EXPECT_EQ(clip(order.PONumber), std::string(option) == "A" ? "A-17" : "");
    EXPECT_TRUE(clip(order.PrintFlag).empty());
    ASSERT_EQ(user_rows().size(), 1u);
    EXPECT_EQ(clip(user_rows()[0].PONumber), clip(order.PONumber));
  }
}

TEST_F(CreatePOPrintTest, BlankPurchaseOrder) {
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.AutoPONumber = 1;
  SYS.NextPONumber = 41;
  ASSERT_EQ(SYSTEMS.put(), 0);
  struct Case {
    klv::rt::Byte choice;
    const char* number;
    klv::rt::ULong next_after;
  };
  const Case cases[] = {{0, "41", 42}, {1, "MY-9", 42}, {2, "", 42}};
  for (const auto& c : cases) {
    pm::MOD::AssignPONumber = c.choice;
    pm::MOD::AssignedPONumber = c.number;
    DECIMALVARIABLE = std::string_view("0.99");
    klvap::CreatePOPrint();
    const auto rows = user_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(clip(rows[0].PONumber), c.number);
    EXPECT_EQ(rows[0].POID, pm::BlankPOID);
    EXPECT_EQ(rows[0].POID, -961633963);
    EXPECT_EQ(rows[0].VendorID, 0);
    EXPECT_EQ(DECIMALVARIABLE, 3333333333LL);
    // The company's next number moves on before the blank form prints, and stays once it
    // printed.
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    EXPECT_EQ(SYS.NextPONumber, c.next_after) << int(c.choice);
    pm::WritePrintedPOs(true);
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    EXPECT_EQ(SYS.NextPONumber, c.next_after) << int(c.choice);
  }
  // A blank form that did not print gives its number back, unless another order took a
  // number since.
  for (bool taken_meanwhile : {false, true}) {
    SCOPED_TRACE(taken_meanwhile);
    pm::MOD::AssignPONumber = 0;
    pm::MOD::AssignedPONumber = "42";
    DECIMALVARIABLE = std::string_view("0.99");
    klvap::CreatePOPrint();
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    EXPECT_EQ(SYS.NextPONumber, 43u);
    if (taken_meanwhile) {
      SYS.NextPONumber = 44;
      ASSERT_EQ(SYSTEMS.put(), 0);
    }
    pm::WritePrintedPOs(false);
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    EXPECT_EQ(SYS.NextPONumber, taken_meanwhile ? 44u : 42u);
  }
}

// Numbers and flags go to the orders with the rows and stand only when the rows printed:
// without output they are given back with the next number; numbers other orders hold are
// passed over; a number or flag changed at another station while the rows were shown stays.
TEST_F(CreatePOPrintTest, NumbersAndFlagsStandOnlyForPrintedRows) {
  ASSERT_NO_FATAL_FAILURE(unnumbered_and_printed("1005"));
  po(4, "1006");
  POM.PrintFlag = "1";
  add_po();
  pm::PrintCondition = "U";
  pm::AssignPONumber = "B";
  pm::SetPrintedFlag = 1;
  pm::KeepGeneratePOsRecord(false);
  limits().RefFrom = 900;
  ASSERT_EQ(POLIMITS.put(), 0);
  for (bool output : {false, true}) {
    SCOPED_TRACE(output);
    pm::PONumber = 1005;
    print_batch();
    EXPECT_EQ(numbers(user_rows()), (std::vector<std::string>{"1007", "1008"}));
    EXPECT_EQ(clip(read_po(1).PONumber), "1007");
    EXPECT_EQ(clip(read_po(1).PrintFlag), "1");
    EXPECT_EQ(limits().RefFrom, 1009u);
    pm::WritePrintedPOs(output);
    EXPECT_EQ(clip(read_po(1).PONumber), output ? "1007" : "");
    EXPECT_EQ(clip(read_po(2).PONumber), output ? "1008" : "");
    EXPECT_EQ(clip(read_po(1).PrintFlag), output ? "1" : "");
    EXPECT_EQ(limits().RefFrom, output ? 1009u : 900u);
    EXPECT_EQ(pm::PONumber, output ? 1009 : 1005);
    pm::WritePrintedPOs(false);  // the run's writes are done either way
    EXPECT_EQ(clip(read_po(2).PONumber), output ? "1008" : "");
  }
  // While the rows were shown another station gave order 5 a number of its own and took
  // order 6's flag off: a preview closed without printing leaves both as they are now.
  po(5, "");
  add_po();
  po(6, "");
  add_po();
  pm::PONumber = 1009;
  print_batch();
  EXPECT_EQ(numbers(user_rows()), (std::vector<std::string>{"1009", "1010"}));
  POMASTER.clear();
  POM.POID = 5;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.PONumber = "X-5";
  ASSERT_EQ(POMASTER.put(), 0);
  POM.POID = 6;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.PrintFlag = "";
  ASSERT_EQ(POMASTER.put(), 0);
  pm::WritePrintedPOs(false);
  EXPECT_EQ(clip(read_po(5).PONumber), "X-5");
  EXPECT_EQ(clip(read_po(5).PrintFlag), "");
  EXPECT_EQ(clip(read_po(6).PONumber), "");
  EXPECT_EQ(clip(read_po(6).PrintFlag), "");
}

TEST_F(CreatePOPrintTest, SamplePurchaseOrderAndItsLines) {
  add_line(50, 9, 1, "X", "real line", "1", 1, "1.00");
  POLIMITS.set();
  while (POLIMITS.next() == 0) ASSERT_EQ(POLIMITS.remove(), 0);  // the sample runs with no limits at all
  for (int run = 0; run < 2; ++run) {
    DECIMALVARIABLE = 999999999;
    klvap::CreatePOPrint();
  }
  const auto rows = user_rows();
  ASSERT_EQ(rows.size(), 1u);
  const auto& r = rows[0];
  EXPECT_EQ(r.POID, pm::SamplePOID);
  EXPECT_EQ(r.POID, -2072745074);
  EXPECT_EQ(clip(r.PONumber), "JG-2991349");
  EXPECT_EQ(r.VendorID, 100);
  EXPECT_EQ(clip(r.ShipToName), "Riverside Clinic");
  EXPECT_EQ(clip(r.VendorLine3), "Denver, CO  80202");
  EXPECT_EQ(clip(r.ShipToLine3), "Golden, CO  80401");
  EXPECT_EQ(r.DeadlineDate, date(4, 20, 2025) + 35);
  EXPECT_EQ(r.POAmount.to_double(), 10535.00);
  // Six lines kept with the work rows, the second run's in place of the first's; the
  // company's purchase order lines are left as they were.
  std::vector<klv::rt::Long> sequence;
  int text_lines = 0;
  for (const auto& line : pm::PrintLines(pm::SamplePOID)) {
    sequence.push_back(line.SequenceNo);
    text_lines += line.TextFlag;
  }
  EXPECT_EQ(sequence, (std::vector<klv::rt::Long>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(text_lines, 1);
  EXPECT_EQ(PODETAIL.records(), 1);
  EXPECT_EQ(pm::PrintLines(9).size(), 1u);
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_create_po_print_test
