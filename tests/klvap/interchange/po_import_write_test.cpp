// The purchase order import on a company: tagged orders exported and read back by the
// built-in source as new orders equal field for field, with the committed cost the order
// form's save books; numbers taken from the company's sequence; orders refused whole; lines
// imported into one order numbered on from its own with its totals made again.
#include "klvap/interchange/POImportWrite.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "klvap/interchange/Export.hpp"
#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/ImportSources.hpp"
#include "klvap/interchange/POImportRun.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_po_import_write_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using namespace klvap::interchange;
using klv::rt::date;
namespace purchasing = klvap::purchasing;

class POImportWriteTest : public klv_test::CompanyTest {
protected:
  POImportWriteTest() : klv_test::CompanyTest("klvpoimport") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    GENERIC = 0;
    fs::create_directories(root / "tmp");
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    TAGQUE.free();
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
    // Whatever the import wrote, the ledger's invariants hold on the company it leaves.
    posting_test::ExpectBooksAgree();
    posting_test::ExpectCommittedIsOpenLines();
    unsetenv("TMPDIR");
    GENERIC = 0;
    TAGQUE.free();
    ErrQuePO().free();
    klv_test::CompanyTest::TearDown();
  }

  void order(long id, const char* number, const char* pre_tax, const char* tax, const char* po, const char* fob) {
    POMASTER.clear();
    POM.POID = id;
    POM.VendorID = 2001;
    POM.SortVendorID = 2001;
    POM.PreparedBy = id == 5 ? "" : "Kim";
    POM.PreparedDate = id == 5 ? 0 : date(3, 4, 2025);
    POM.PONumber = number;
    POM.SortPONumber = number;
    POM.IssueDate = id == 5 ? 0 : date(3, 5, 2025);
    POM.DeliveryDate = id == 5 ? 0 : date(11, 20, 2025);
    POM.PreTaxAmount = pre_tax;
    POM.TaxAmount = tax;
    POM.POAmount = po;
    POM.TaxRate = ImportTaxRate(*klv::rt::Dec::parse(tax), *klv::rt::Dec::parse(pre_tax)).to_double();
    POM.Taxable = 1;
    POM.Active = 1;
    POM.ShipToName = "Site \"B\", north gate";
    POM.ShipToCity = "Boise";
    POM.ShipToState = "ID";
    POM.ShipVia = "Truck";
    POM.FOB = fob;
    ASSERT_EQ(POMASTER.add(), 0);
  }
  void line(long id, long sequence, const char* type, const char* qty, double price, const char* total,
            const std::string& text = {}) {
    PODETAIL.clear();
    POD.POID = id;
    POD.SequenceNo = sequence;
    POD.TextFlag = text.empty() ? 0 : 1;
    POD.Text = text;
    if (text.empty()) {
      POD.ItemID = "2X4-8";
      POD.Description = "Stud, 8 ft \"KD\"";
      POD.QtyOrdered = qty;
      POD.UnitPrice = price;
      POD.UnitName = "EA";
      POD.TotalAmount = total;
      POD.DetailType = type;
      POD.Account = "5000";
      if (std::string(type) == "Job") {
        POD.JobID = "900001";
        POD.CostCode = "01-100M";
      }
      POD.DeadlineDate = date(12, 1, 2025);
      POD.Taxable = 1;
    }
    ASSERT_EQ(PODETAIL.add(), 0);
  }
  // Three orders: job and text lines with quotes, commas and a long text; one without lines
  // or dates; one with a negative general ledger line.
  void orders() {
    order(3, "P-3", "100", "8.25", "108.25", "Origin, \"dock\"");
    line(3, 1, "Job", "40", 2.5, "100");
    line(3, 2, "", "0", 0, "0", "Deliver to \"gate 2\", call first. " + std::string(600, 'x') + " end");
    order(5, "P-5", "50", "0", "50", "");
    order(9, "P-9", "-20", "0", "-20", "Dest");
    line(9, 1, "G/L Account", "-8", 2.5, "-20");
  }
  klv::rt::Long committed() {
    JCCOST.clear();
    JCC.JobID = "900001";
    JCC.EntryMask = "01-100M";
    EXPECT_EQ(JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType), 0);
    EXPECT_EQ(JCCOST.next(), 0);
    return static_cast<klv::rt::Long>(JCC.CommittedCost.units());
  }
  POReading read(const fs::path& file) {
    POSourceLayout l;
    l.Map = FieldMap::Load(Family::PurchaseOrder, BuiltInMap(Family::PurchaseOrder));
    POFileLines lines(file);
    CompanyPOLookups lookups;
    POImportCheck check(lookups);
    POReading r = ReadPurchaseOrderFiles(l, lines, nullptr, check, klv::rt::today());
    CheckImportedOrders(r, lookups, check.LinkedByNumber());
    return r;
  }
};

// A job line takes its cost code's account over the file's, an equipment line its
// category's; a cost record without an account leaves the company's default for such lines
// (these records were once taken to hold none).
TEST_F(POImportWriteTest, JobAndEquipmentLinesTakeTheAccountsOfTheirCostRecords) {
  JCCOST.clear();
  JCC.RecordID = "900001-02-200L";
  JCC.JobID = "900001";
  JCC.EntryMask = "02-200L";
  JCC.CostType = "L";
  JCC.GLAccount = "5200";
  ASSERT_EQ(JCCOST.add(), 0);
  EQCOST.clear();
  EQC.RecordID = "EQ1       FUEL";
  EQC.EquipmentID = "EQ1";
  EQC.CostCategory = "FUEL";
  EQC.GLAccount = "5300";
  ASSERT_EQ(EQCOST.add(), 0);
  for (const char* account : {"5100", "5200", "5300"}) {
    GLMASTER.clear();
    GLM.Account = account;
    ASSERT_EQ(GLMASTER.add(), 0);
  }
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.POImportJobAccount = "5000";
  ASSERT_EQ(SYSTEMS.put(), 0);
  CompanyPOLookups lookups;
  POImportCheck check(lookups);
  std::vector<POImportRow> orders(1);
  orders[0].POID = 1;
  orders[0].VendorID = 2001;
  struct Case {
    const char *type, *job, *code, *equipment, *category, *want;
  } cases[] = {
      {"J", "900001", "02-200L", "", "", "5200"},
      {"E", "", "", "EQ1", "FUEL", "5300"},
      {"J", "900001", "01-100M", "", "", "5000"},  // the record holds none: the company's default
  };
  for (const Case& c : cases) {
    PODetailRow d;
    d.POID = 1;
    d.DetailType = c.type;
    d.JobID = c.job;
    d.CostCode = c.code;
    d.EquipmentID = c.equipment;
    d.CostCategory = c.category;
    d.Account = "5100";
    d.TotalAmount = 10;
    EXPECT_EQ(check.Detail(d, orders).kind, POVerdict::Keep) << c.code << c.category;
    EXPECT_EQ(d.Account, c.want) << c.code << c.category;
  }
}

TEST_F(POImportWriteTest, ExportedOrdersReadBackEqualWithTheirCommittedCost) {
  for (int generic : {0, 1}) {
    SCOPED_TRACE(generic);
    GENERIC = static_cast<klv::rt::Byte>(generic);
    orders();
    for (long id : {3, 5, 9}) {
      purchasing::CommitmentSnapshot booked;
      ASSERT_EQ(purchasing::InTransaction(5, [&] { return purchasing::BookLinesNow({}, id, booked); }), "");
    }
    const klv::rt::Long form_booked = committed();
    ASSERT_NE(form_booked, 0);
    for (long id : {3, 5, 9}) ToggleTag(TAGQUE, id);
    ASSERT_EQ(WritePurchaseOrderFile(root / "po.txt").error, "");

    // The originals go (their numbers would refuse the import) and their commitment with them.
    std::vector<POMASTER_Record> heads;
    std::vector<PODETAIL_Record> lines;
    for (long id : {3, 5, 9}) {
      POMASTER.clear();
      POM.POID = id;
      ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
      heads.push_back(POM);
      ASSERT_EQ(POMASTER.remove(), 0);
      for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, id)) lines.push_back(l);
    }
    for (const auto& l : lines) {
      PODETAIL.clear();
      POD.DetailID = l.DetailID;
      ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
      ASSERT_EQ(PODETAIL.remove(), 0);
    }
    committed();
    JCC.CommittedCost = 0;
    ASSERT_EQ(JCCOST.put(), 0);

    POReading r = read(root / "po.txt");
    EXPECT_TRUE(r.Errors.empty()) << r.Errors.front().Text;
    std::vector<klv::rt::Long> ids;
    ASSERT_EQ(WriteImportedOrders(r, OneFileHeaderDetail, 5, &ids), "");
    ASSERT_EQ(ids.size(), 3u);
    std::size_t next_line = 0;
    for (std::size_t k = 0; k < ids.size(); ++k) {
      POMASTER.clear();
      POM.POID = ids[k];
      ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
      const POMASTER_Record& o = heads[k];
      EXPECT_EQ(POM.VendorID, o.VendorID);
      EXPECT_EQ(POM.PreparedBy.str(), o.PreparedBy.str());
      EXPECT_EQ(POM.PreparedDate, o.PreparedDate);
      EXPECT_EQ(POM.PONumber.str(), o.PONumber.str());
      EXPECT_EQ(POM.IssueDate, o.IssueDate);
      EXPECT_EQ(POM.DeliverAfterDate, o.DeliverAfterDate);
      EXPECT_EQ(POM.DeliveryDate, o.DeliveryDate);
      EXPECT_EQ(POM.DeadlineDate, o.DeadlineDate);
      EXPECT_EQ(POM.PreTaxAmount.units(), o.PreTaxAmount.units());
      EXPECT_EQ(POM.TaxRate, o.TaxRate);
      EXPECT_EQ(POM.TaxAmount.units(), o.TaxAmount.units());
      EXPECT_EQ(POM.POAmount.units(), o.POAmount.units());
      EXPECT_EQ(POM.ShipToName.str(), o.ShipToName.str());
      EXPECT_EQ(POM.ShipToCity.str(), o.ShipToCity.str());
      EXPECT_EQ(POM.ShipToState.str(), o.ShipToState.str());
      EXPECT_EQ(POM.ShipVia.str(), o.ShipVia.str());
      EXPECT_EQ(POM.FOB.str(), o.FOB.str());
      for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, ids[k])) {
        ASSERT_LT(next_line, lines.size());
        const PODETAIL_Record& w = lines[next_line++];
        EXPECT_EQ(l.TextFlag, w.TextFlag);
        EXPECT_EQ(l.Text.str(), w.Text.str());
        EXPECT_EQ(l.ItemID.str(), w.ItemID.str());
        EXPECT_EQ(l.Description.str(), w.Description.str());
        EXPECT_EQ(l.QtyOrdered.units(), w.QtyOrdered.units());
        EXPECT_EQ(l.UnitPrice, w.UnitPrice);
        EXPECT_EQ(l.UnitName.str(), w.UnitName.str());
        EXPECT_EQ(l.TotalAmount.units(), w.TotalAmount.units());
        if (w.TextFlag == 0) {
          EXPECT_EQ(l.DetailType.str(), w.DetailType.str());
        }
        EXPECT_EQ(l.Account.str(), w.Account.str());
        EXPECT_EQ(l.JobID.str(), w.JobID.str());
        EXPECT_EQ(l.CostCode.str(), w.CostCode.str());
        EXPECT_EQ(l.DeadlineDate, w.DeadlineDate);
      }
    }
    EXPECT_EQ(next_line, lines.size());
    EXPECT_EQ(committed(), form_booked);
    DROPLIST.clear();
    DPL.FieldName = "POM Purchasing Agent";
    DPL.StringVal = "Kim";
    EXPECT_EQ(DROPLIST.get(DROPLIST.KeyFieldValue), 0);

    // Read again: every order's number is on file now, so nothing is left to write.
    r = read(root / "po.txt");
    EXPECT_TRUE(r.Orders.empty());
    EXPECT_TRUE(r.Details.empty());
    ASSERT_EQ(r.Errors.size(), 3u);
    EXPECT_EQ(r.Errors[0], (POImportError{0, "Purchase Order Alredy Exists: P-3"}));

    // Clear the company for the next round.
    for (klv::rt::Long id : ids) {
      POMASTER.clear();
      POM.POID = id;
      ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
      ASSERT_EQ(POMASTER.remove(), 0);
      std::vector<klv::rt::Long> ds;
      for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, id)) ds.push_back(l.DetailID);
      for (auto d : ds) {
        PODETAIL.clear();
        POD.DetailID = d;
        ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
        ASSERT_EQ(PODETAIL.remove(), 0);
      }
    }
    committed();
    JCC.CommittedCost = 0;
    ASSERT_EQ(JCCOST.put(), 0);
  }
}

TEST_F(POImportWriteTest, BlankNumbersTakeTheNextUnusedAndBadUnitsImportNothing) {
  order(1, "1001", "0", "0", "0", "");  // the sequence passes over a number in use
  const fs::path file = root / "in.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out << "H,2001,\"Kim\",,\"\",,,,,0,0,0,0\r\n"
           "D,0,\"\",\"A\",\"First\",1,5,\"EA\",5,\"G\",\"5000\"\r\n"
           "H,2001,\"Kim\",,\"\",,,,,0,0,0,0\r\n"
           "D,0,\"\",\"B\",\"Second\",1,7,\"EA\",7,\"G\",\"5000\"\r\n"
           "H,2001,\"Kim\",,\"\",,,,,0,0,0,0\r\n"
           "D,0,\"\",\"C\",\"Bad\",1,7,\"EA\",7x,\"G\",\"5000\"\r\n"
           "D,0,\"\",\"D\",\"Lost\",1,7,\"EA\",7,\"G\",\"5000\"\r\n"
           "H,3000,\"Kim\",,\"Q-1\",,,,,0,0,0,0\r\n";
  }
  POReading r = read(file);
  const std::vector<POImportError> errors{{6, "Bad Amount (Total Amount): 7x"},
                                          {8, "Vendor ID: 3000"},
                                          {0, "PO ID 3 dropped: a line was rejected"}};
  EXPECT_EQ(r.Errors, errors);
  ASSERT_EQ(r.Orders.size(), 2u);
  ASSERT_EQ(WriteImportedOrders(r, OneFileHeaderDetail, 5), "");
  std::vector<std::string> numbers;
  std::vector<std::int64_t> amounts;
  POMASTER.clear();
  for (int rc = POMASTER.set(POMASTER.KeyPOID); rc == 0 && POMASTER.next() == 0;) {
    const POMASTER_Record& o = POM;
    if (o.POID == 1) continue;
    numbers.push_back(o.PONumber.clipped());
    amounts.push_back(static_cast<std::int64_t>(o.POAmount.units()));
    EXPECT_EQ(o.TaxRate, 0.0);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1000", "1002"}));
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{500, 700}));  // the lines' totals
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_EQ(SYS.NextPONumber, 1003u);

  // Without automatic numbering an order without a number is refused before it is written.
  SYS.AutoPONumber = 0;
  ASSERT_EQ(SYSTEMS.put(), 0);
  r = read(file);
  EXPECT_TRUE(r.Orders.empty());
  EXPECT_EQ(r.Errors.back(), (POImportError{0, "No PO Number (automatic numbering is off)"}));
}

TEST_F(POImportWriteTest, LinesIntoOneOrderContinueItAndRemakeItsTotals) {
  order(3, "P-3", "100", "8.25", "108.25", "");
  line(3, 1, "Job", "40", 2.5, "100");
  line(3, 2, "Job", "4", 2.5, "10");
  line(3, 7, "Job", "2", 5, "10");
  POMASTER.clear();
  POM.POID = 3;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.DefaultJob = "900001";
  POM.TaxRate = 10;
  ASSERT_EQ(POMASTER.put(), 0);
  {
    purchasing::CommitmentSnapshot booked;
    ASSERT_EQ(purchasing::InTransaction(5, [&] { return purchasing::BookLinesNow({}, 3, booked); }), "");
  }
  const klv::rt::Long before = committed();

  POSourceLayout l;
  l.FileType = OneFileOneRecord;
  l.LineImport = true;
  l.Map = FieldMap::Load(Family::PurchaseOrder, "de00qt00up00co00tx00####");
  POTextLines lines("Nails,10,3,01-100M,\r\n,,,,Deliver before noon\r\n");
  CompanyPOLookups lookups;
  POImportCheck check(lookups, {2001, "900001"});
  const POReading r = ReadPurchaseOrderFiles(l, lines, nullptr, check, klv::rt::today());
  ASSERT_EQ(r.Orders.size(), 2u);
  ASSERT_EQ(WriteImportedLines(r, 3, 5), "");
  std::vector<klv::rt::Long> sequence;
  for (const auto& d : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, 3)) sequence.push_back(d.SequenceNo);
  EXPECT_EQ(sequence, (std::vector<klv::rt::Long>{1, 2, 7, 8, 9}));
  EXPECT_EQ(POM.POID, 3);
  EXPECT_EQ(POM.PreTaxAmount.units(), 15000);
  EXPECT_EQ(POM.TaxAmount.units(), 1500);
  EXPECT_EQ(POM.POAmount.units(), 16500);
  EXPECT_EQ(committed(), before + 3000);  // the new job line, as the order form books it
}

TEST_F(POImportWriteTest, PreviewListsTheMessagesAndACancelLeavesNothing) {
  const fs::path file = root / "orders.csv";
  {
    std::ofstream out(file, std::ios::binary);
    out << "H,2001,\"Kim\",,\"N-1\",,,,,0,0,0,0\r\n"
           "D,0,\"\",\"A\",\"First\",1,5,\"EA\",5,\"G\",\"5000\"\r\n"
           "H,2001,\"Kim\",,\"N-2\",,,,,0,0,0,0\r\n"
           "D,0,\"\",\"B\",\"Bad account\",1,5,\"EA\",5,\"G\",\"9999\"\r\n";
  }
  JCLIMITS.clear();
  JCL.Report = std::string(PurchaseOrderSourceKind);
  JCL.PrintOrder = "C";
  JCL.Skip = OneFileHeaderDetail;
  JCL.JobTo = "MM/DD/YYYY";
  JCL.FieldMap = BuiltInMap(Family::PurchaseOrder);
  JCL.NameFrom = file.string();
  for (const char* way : {"?Cancel", "?Proceed"}) {
    SCOPED_TRACE(way);
    klv::ui::ScriptDriver s;
    s.expect_window("Errors Were Encountered").press(way);
    const POReading r = PreviewPurchaseOrders(false);
    s.verify_done();
    ASSERT_EQ(ErrQuePO().records(), 2);
    ErrQuePO().get(1);
    EXPECT_EQ(ErrQuePO().buf.EQRecord, 4);
    EXPECT_EQ(ErrQuePO().buf.EQDescription.clipped(), "Bad Account#: 9999");
    if (std::string(way) == "?Cancel") {
      EXPECT_TRUE(r.Orders.empty());
      continue;
    }
    ASSERT_EQ(r.Orders.size(), 1u);
    ASSERT_EQ(ImportPreviewed(r, false, OneFileHeaderDetail), "");
    POMASTER.clear();
    POM.PONumber = "N-1";
    EXPECT_EQ(POMASTER.get(POMASTER.KeyPONumber), 0);
    POM.PONumber = "N-2";
    EXPECT_NE(POMASTER.get(POMASTER.KeyPONumber), 0);
  }
}

}  // namespace

}  // namespace interchange_po_import_write_test
