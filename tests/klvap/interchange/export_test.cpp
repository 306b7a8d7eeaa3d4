// The invoice batch export and the purchase order export: the files byte for byte against
// golden files (both invoice layouts, the order file), the fields' forms, lines past 256
// characters kept whole, the run folder and file modes, and the two windows' messages,
// failures and tag release.
#include "klvap/interchange/Export.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/linked.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "support/environment.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_export_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using namespace klvap::interchange;
using klv::rt::date;
using klv::ui::ScriptDriver;
using klv::ui::Window;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path golden(const char* name) { return fs::path(klv_test::required_env("KLV_INTERCHANGE_GOLDEN")) / name; }

TEST(ExportFields, NumbersDatesAndTexts) {
  EXPECT_EQ(ExportNumber(klv::rt::Dec::parse("825.00").value()), "825");
  EXPECT_EQ(ExportNumber(klv::rt::Dec::parse("82.50").value()), "82.5");
  EXPECT_EQ(ExportNumber(klv::rt::Dec::parse("-41.25").value()), "-41.25");
  EXPECT_EQ(ExportNumber(klv::rt::Dec::parse("0.0000").value()), "0");
  EXPECT_EQ(ExportReal(0.0825), "0.0825");
  EXPECT_EQ(ExportReal(12.5), "12.5");
  EXPECT_EQ(ExportDate(date(5, 7, 2024)), " 5/ 7/2024");
  EXPECT_EQ(ExportDate(date(1, 2, 2025)), " 1/ 2/2025");
  EXPECT_EQ(ExportDate(date(12, 31, 2025)), "12/31/2025");
  EXPECT_EQ(ExportDate(0), " 0/ 0/0000");
  EXPECT_EQ(ExportText("Smith, \"Bob\"   "), "\"Smith, \"\"Bob\"\"\"");
  EXPECT_EQ(ExportText("   "), "\"\"");
  EXPECT_EQ(ExportOpenText("Last words  "), "\"Last words");
  EXPECT_EQ(ExportOpenText("a \"b\""), "\"a \"\"b\"\"");
}

class ExportTest : public klv_test::CompanyTest {
 protected:
  ExportTest() : klv_test::CompanyTest("klvexport") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    GENERIC = 0;
    fs::create_directories(root / "tmp");
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    out = root / "out";
    fs::create_directories(out);
    opened = root / "opened.txt";
    const fs::path opener = root / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    klvap::SetShellOpener(opener.string());
    TAGQUE.free();
  }
  void TearDown() override {
    klvap::SetShellOpener("xdg-open");
    unsetenv("TMPDIR");
    GENERIC = 0;
    TAGQUE.free();
    klv_test::CompanyTest::TearDown();
  }

  void invoice(unsigned id, const char* batch, unsigned char prepaid, const char* number) {
    APINVB.clear();
    APIB.InvoiceID = id;
    APIB.BatchNo = batch;
    APIB.VendorID = 1042;
    APIB.InvoiceNo = number;
    APIB.InvoiceDate = date(5, 7, 2024);
    APIB.DueDate = date(1, 2, 2025);
    APIB.Type = "T";
    APIB.Description = "Lumber, 2x4 \"KD\" grade";
    APIB.JobID = "900001";
    APIB.CostCode = "01-100M";
    APIB.Quantity = "3";
    APIB.Tax = "82.50";
    APIB.Discount = "-41.25";
    APIB.Retention = "12.34";
    APIB.PurchaseOrderID = "PO-17";
    APIB.ApprovedAmount = "825";
    APIB.Prepaid = prepaid;
    ASSERT_EQ(APINVB.add(), 0);
  }
  void line(unsigned invoice, const char* quantity, const char* unit, const char* amount, const char* description) {
    APDETB.clear();
    APDB.InvoiceID = invoice;
    APDB.Quantity = quantity;
    APDB.UnitCost = unit;
    APDB.Amount = amount;
    APDB.JobID = "900001";
    APDB.CostCode = "01-100M";
    APDB.EquipmentID = "";
    APDB.CostCategory = "";
    APDB.ControlAccount = "5000";
    APDB.Description = description;
    ASSERT_EQ(APDETB.add(), 0);
  }
  // Batch 7: an open invoice with two lines, one of another batch, one paid by hand check,
  // one paid by card without lines and no discount date.
  void batch() {
    invoice(11, "7", 0, "INV-1001");
    APIB.DiscountExpires = date(5, 17, 2024);
    ASSERT_EQ(APINVB.put(), 0);
    line(11, "2.5", "300", "750", "Studs, \"premium\", long   ");
    invoice(12, "17", 0, "OTHER-BATCH");
    invoice(13, "  7", 1, "HAND-CHECK");
    line(11, "-1", "-41.123456789012345", "-41.12", "");
    invoice(14, "7", 2, "CARD");
    APIB.Type = "";
    APIB.DueDate = 0;
    ASSERT_EQ(APINVB.put(), 0);
  }
  void order(long id, unsigned char reconciled, const char* fob) {
    POMASTER.clear();
    POM.POID = id;
    POM.VendorID = 2001;
    POM.PreparedBy = "Kim";
    POM.PreparedDate = date(3, 4, 2025);
    POM.PONumber = "P-" + std::to_string(id);
    POM.IssueDate = date(3, 5, 2025);
    POM.DeliveryDate = date(11, 20, 2025);
    POM.PreTaxAmount = "100";
    POM.TaxRate = 8.25;
    POM.TaxAmount = "8.25";
    POM.POAmount = "108.25";
    POM.ShipToName = "Site \"B\"";
    POM.ShipToCity = "Boise";
    POM.ShipToState = "I";
    POM.FOB = fob;
    POM.Reconciled = reconciled;
    ASSERT_EQ(POMASTER.add(), 0);
  }
  void order_line(long id, long sequence, unsigned char text_flag, const std::string& text, const char* total) {
    PODETAIL.clear();
    POD.POID = id;
    POD.SequenceNo = sequence;
    POD.TextFlag = text_flag;
    POD.Text = text;
    POD.ItemID = text_flag ? "" : "2X4-8";
    POD.Description = text_flag ? "" : "Stud, 8 ft";
    POD.QtyOrdered = text_flag ? "0" : "40";
    POD.UnitPrice = text_flag ? 0.0 : 2.5;
    POD.UnitName = text_flag ? "" : "EA";
    POD.TotalAmount = total;
    POD.DetailType = "Job";
    POD.Account = "5000";
    POD.JobID = "900001";
    POD.CostCode = "01-100M";
    POD.DeadlineDate = date(12, 1, 2025);
    ASSERT_EQ(PODETAIL.add(), 0);
  }

  bool run_folder_gone() { return fs::is_empty(root / "tmp"); }

  fs::path out, opened;
};

TEST_F(ExportTest, InvoiceBatchFileByteForByte) {
  batch();
  const ExportRun run = WriteInvoiceBatchFile(7, out / "batch.txt");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.skipped, 1);
  EXPECT_EQ(run.lines, 4);
  EXPECT_EQ(read(out / "batch.txt"), read(golden("invoice_batch.txt")));
  struct stat st {};
  ASSERT_EQ(::stat((out / "batch.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(run_folder_gone());

  GENERIC = 1;
  EXPECT_EQ(WriteInvoiceBatchFile(7, out / "generic.txt").error, "");
  EXPECT_EQ(read(out / "generic.txt"), read(golden("invoice_batch_generic.txt")));
  // a batch without invoices: an empty file
  EXPECT_EQ(WriteInvoiceBatchFile(8, out / "empty.txt").lines, 0);
  EXPECT_EQ(read(out / "empty.txt"), "");
}

TEST_F(ExportTest, PurchaseOrderFileByteForByteLinesKeptWhole) {
  order(3, 0, "Origin, \"dock\"  ");
  order_line(3, 1, 0, "", "100");
  order_line(3, 2, 1, std::string(300, 'x') + " end", "0");
  order(5, 2, "");
  order(9, 1, "Dest");
  order_line(9, 1, 0, "", "-20");
  for (long id : {3, 5, 6, 9}) ToggleTag(TAGQUE, id);  // 6 is no order
  const ExportRun run = WritePurchaseOrderFile(out / "orders.txt");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.reconciled, 2);
  EXPECT_EQ(run.lines, 6);
  EXPECT_EQ(TAGQUE.records(), 0);
  const std::string text = read(out / "orders.txt");
  EXPECT_EQ(text, read(golden("purchase_orders.txt")));
  // the text line passes 256 characters and keeps its dates
  EXPECT_NE(text.find(std::string(300, 'x') + " end\",\"\",\"\",0,0,\"\",0,\"Job\",\"5000\",\"900001\",\"01-100M\",\"\",\"\","
                                                " 0/ 0/0000, 0/ 0/0000,12/ 1/2025\r\n"),
            std::string::npos);
}

TEST_F(ExportTest, FailuresAreReportedAndTheTargetKept) {
  batch();
  std::ofstream(out / "kept.txt") << "old";
  // the target's folder is missing: the copy fails
  ExportRun run = WriteInvoiceBatchFile(7, out / "missing" / "batch.txt");
  EXPECT_TRUE(run.error.ends_with("Copying File")) << run.error;
  EXPECT_TRUE(run_folder_gone());
  // no run folder can be made: nothing written, the old file kept, the tags released
  setenv("TMPDIR", (root / "no such folder").c_str(), 1);
  run = WriteInvoiceBatchFile(7, out / "kept.txt");
  EXPECT_TRUE(run.error.ends_with(" Creating File")) << run.error;
  EXPECT_EQ(read(out / "kept.txt"), "old");
  ToggleTag(TAGQUE, 1);
  EXPECT_FALSE(WritePurchaseOrderFile(out / "kept.txt").error.empty());
  EXPECT_EQ(TAGQUE.records(), 0);
}

TEST_F(ExportTest, InvoiceWindowMessagesAndPreview) {
  ASSERT_TRUE(klvap::IsLinked("ExportAPInv"));
  batch();
  invoice(15, "7", 1, "HAND-2");
  APB.BatchID = 7;
  const std::string target = (out / "batch.txt").string();
  ScriptDriver s;
  s.expect_window("Accounts Payable Invoice Export")
      .press("?Proceed")  // no name: nothing happens
      .then([](Window& w) { ASSERT_NE(w.focus(), nullptr); EXPECT_EQ(w.focus()->equate(), "?ExportFilename"); })
      .type("?ExportFilename", target)
      .tick("?PreviewFile", false)
      .press("?Proceed")
      .answer("&OK", "The export program skipped 2 invoices that were marked as pre-paid.")
      .answer("&OK", "Export Process Complete")
      .type("?ExportFilename", (out / "missing" / "batch.txt").string())
      .press("?Proceed")
      .answer("&OK", "Copying File")  // and no completion message
      .type("?ExportFilename", target)
      .tick("?PreviewFile")
      .press("?Proceed")
      .answer("&OK", "skipped 2 invoices")
      .answer("&OK", "The text file was written to|" + target)  // also when no viewer opened it
      .press("?Cancel");
  klvap::OpenLinked("ExportAPInv", "The invoice export");
  s.verify_done();
  // The completion and a failure, given no title of their own, take the window's (a desktop
  // showed the program's name on the completion).
  int titled = 0;
  for (const auto& box : s.messages()) {
    SCOPED_TRACE(box.text);
    if (box.text.starts_with("Export Process Complete") || box.text.ends_with("Copying File")) {
      EXPECT_EQ(box.title, "Accounts Payable Invoice Export");
      ++titled;
    }
  }
  EXPECT_EQ(titled, 3);
  std::string shown;
  std::getline(std::ifstream(opened), shown);
  EXPECT_EQ(shown, target);
  EXPECT_EQ(read(target).substr(0, 12), "H,1042,\"INV-");
}

TEST_F(ExportTest, OrderWindowReleasesTheTags) {
  ASSERT_TRUE(klvap::IsLinked("ExportPO"));
  order(3, 1, "");
  ToggleTag(TAGQUE, 3);
  const std::string target = (out / "orders.txt").string();
  ScriptDriver s;
  s.expect_window("Purchase Order Export")
      .type("?ExportFilename", target)
      .tick("?PreviewFile", false)
      .press("?Proceed")
      .answer("&OK", "found 1 purchase order that has been at least partially reconciled.  This purchase order was")
      .answer("&OK", "Export Process Complete")
      .then([](Window&) { EXPECT_EQ(TAGQUE.records(), 0); })
      .press("?Proceed")  // the tags are used up: an empty file
      .answer("&OK", "Export Process Complete")
      .close_window();
  klvap::OpenLinked("ExportPO", "The purchase order export");
  s.verify_done();
  EXPECT_EQ(read(target), "");
}

}  // namespace

}  // namespace interchange_export_test
