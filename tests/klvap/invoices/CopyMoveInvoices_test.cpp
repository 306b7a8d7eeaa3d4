// Copy and move of invoices between batches in the batch browse: by drag (Ctrl copies) and
// by Copy/Move then Paste; refused targets; what a copy takes along.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "batch_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_CopyMoveInvoices_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

using klv::ui::Key::Ctrl;

class CopyMoveInvoicesTest : public BatchTest {
 protected:
  // Batch 1 holds invoice 10 (two lines, a prepaid payment with a share on line 101, a
  // note) and invoice 11; batch 2 is empty.
  void SetUp() override {
    BatchTest::SetUp();
    add_batch(1, "Source");
    add_batch(2, "Target");
    invoice(10, 1, 2, "300.00");
    APIB.ChecksPrinted = 1;
    APIB.UPBINVOICEID = 77;
    ASSERT_EQ(APINVB.add(), 0);
    add_invoice(11, 1);
    add_line(101, 10, "200.00");
    add_line(102, 10, "100.00");
    APINVPMB.clear();
    APIPB.InvoiceID = 10;
    APIPB.CheckNo = "1045";
    APIPB.AmountPaid = std::string_view("300.00");
    ASSERT_EQ(APINVPMB.add(), 0);
    payment_id = APIPB.RecordID;
    APDETPMB.clear();
    APDPB.DetailID = 101;
    APDPB.APIPID = payment_id;
    APDPB.AmountPaid = std::string_view("200.00");
    ASSERT_EQ(APDETPMB.add(), 0);
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTE.EntityID = "10";
    NOTE.Note = "Call before paying";
    ASSERT_EQ(NOTES.add(), 0);
  }
  static std::vector<klv::rt::ULong> invoices_of(unsigned batch) {
    std::vector<klv::rt::ULong> ids;
    APINVB.clear();
    APINVB.set();
    while (APINVB.next() == 0)
      if (clip(APIB.BatchNo) == std::to_string(batch)) ids.push_back(APIB.InvoiceID);
    return ids;
  }
  klv::rt::ULong payment_id = 0;
};

TEST_F(CopyMoveInvoicesTest, DragMovesCtrlDragCopiesOwnBatchAndEmptyAreaTakeNothing) {
  ScriptDriver script;
  script.drag("?BROWSEAPINVB", 2, "?BROWSEAPBATCH", 1)  // its own batch
      .drag("?BROWSEAPINVB", 2, "?BROWSEAPBATCH", 0)   // below the rows
      .then([](Window&) { EXPECT_EQ(invoices_of(1).size(), 2u); })
      .drag("?BROWSEAPINVB", 2, "?BROWSEAPBATCH", 2)   // invoice 11 moves
      .then([](Window& w) {
        EXPECT_EQ(w.control("?BROWSEAPINVB").row_count(), 1);
        EXPECT_EQ(TAGQUE.records(), 0);
      })
      .drag("?BROWSEAPINVB", 1, "?BROWSEAPBATCH", 2, Ctrl)  // invoice 10 is copied
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(invoices_of(1), (std::vector<klv::rt::ULong>{10}));
  const auto moved = invoices_of(2);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0], 11u);  // a move keeps the id
  const klv::rt::ULong copy = moved[1];
  EXPECT_GT(copy, 11u);

  ASSERT_TRUE(invoice_on_file(copy));
  EXPECT_EQ(APIB.VendorID, 2u);
  EXPECT_EQ(clip(APIB.InvoiceNo), "INV-10");  // the same vendor invoice now in two batches
  EXPECT_EQ(APIB.ChecksPrinted, 0);
  EXPECT_EQ(APIB.UPBINVOICEID, 0u);
  EXPECT_EQ(APIB.ApprovedAmount, (klv::rt::Decimal<15, 2>(std::string_view("300.00"))));

  // Its own lines, payment and share, pointing at the new rows.
  std::vector<klv::rt::ULong> lines;
  APDETB.clear();
  APDETB.set();
  while (APDETB.next() == 0)
    if (APDB.InvoiceID == copy) lines.push_back(APDB.DetailID);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GT(lines[0], 102u);
  APINVPMB.clear();
  APIPB.InvoiceID = copy;
  ASSERT_EQ(APINVPMB.get(APINVPMB.KeyInvoiceID), 0);
  EXPECT_NE(APIPB.RecordID, payment_id);
  EXPECT_EQ(clip(APIPB.CheckNo), "1045");
  const auto new_payment = APIPB.RecordID;
  APDETPMB.clear();
  APDPB.DetailID = lines[0];
  ASSERT_EQ(APDETPMB.get(APDETPMB.KeyDetailID), 0);
  EXPECT_EQ(APDPB.APIPID, new_payment);
  EXPECT_EQ(count(APDETPMB), 2);
  // The note went along; the original keeps its own.
  int notes = 0;
  NOTES.clear();
  NOTES.set();
  while (NOTES.next() == 0) {
    ++notes;
    EXPECT_EQ(clip(NOTE.Note), "Call before paying");
  }
  EXPECT_EQ(notes, 2);
}

TEST_F(CopyMoveInvoicesTest, CopyOrMoveThenPasteOnTheHighlightedBatch) {
  ScriptDriver script;
  script.select_row("?BROWSEAPINVB", 2).press("?MOVESELECTED");
  pick(script, 2);
  script.press("?PASTEITEMS")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSEAPINVB").row_count(), 1); })
      .press("?COPYSELECTED")  // the moved invoice, highlighted in batch 2
      .press("?PASTEITEMS")    // pasted into its own batch: a second copy there
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(invoices_of(1), (std::vector<klv::rt::ULong>{10}));
  EXPECT_EQ(invoices_of(2).size(), 2u);
}

TEST_F(CopyMoveInvoicesTest, SecureOrBusyTargetAndPurchaseOrderCopyAreRefused) {
  add_batch(3, "Casey's", "CLK", 1);
  add_batch(4, "Busy");
  APB.InUseBy = "CLK";
  ASSERT_EQ(APBATCH.put(), 0);
  sign_in_row("CLK");
  ASSERT_TRUE(invoice_on_file(11));
  APIB.POID = 5;
  ASSERT_EQ(APINVB.put(), 0);
  ScriptDriver script;
  script.drag("?BROWSEAPINVB", 1, "?BROWSEAPBATCH", 3)
      .answer("OK", "The target batch is a secure batch belonging|to user CLK. Please drag to another batch.")
      .drag("?BROWSEAPINVB", 1, "?BROWSEAPBATCH", 4)
      .answer("&Cancel")
      .drag("?BROWSEAPINVB", 2, "?BROWSEAPBATCH", 2, Ctrl)
      .answer("OK", "This is an Invoice which reconciles a Purchase Order.  It cannot be copied to another batch.")
      .drag("?BROWSEAPINVB", 2, "?BROWSEAPBATCH", 2)  // moving it is allowed
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(invoices_of(1), (std::vector<klv::rt::ULong>{10}));
  EXPECT_EQ(invoices_of(2), (std::vector<klv::rt::ULong>{11}));
  EXPECT_TRUE(invoices_of(3).empty());
  EXPECT_TRUE(invoices_of(4).empty());
  const auto& m = script.messages();
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[0].title, "Secure Batch");
  EXPECT_EQ(m[2].title, "Unable to Copy Invoice");
}

TEST_F(CopyMoveInvoicesTest, ASelectionIsCopiedEachInvoiceWithItsOwnLines) {
  // Invoice 12 of batch 2 lies among batch 1's ids with a line of its own; invoice 11 has
  // no lines; 270 more invoices of one line each make the selection's invoices and lines
  // span several pages of a scan.
  add_batch(3, "Copies");
  add_invoice(12, 2);
  add_line(103, 12, "7.00");
  add_invoice(13, 1);
  add_line(104, 13, "1.00");
  add_line(105, 13, "2.00");
  add_line(106, 13, "3.00");
  for (klv::rt::ULong id = 20; id < 290; ++id) {
    add_invoice(id, 1);
    add_line(1000 + id, id, (std::to_string(id) + ".00").c_str());
  }
  using Amount = decltype(APDB.Amount);
  const auto lines_by_number = [] {  // invoice number -> its lines' amounts, in key order
    std::map<klv::rt::ULong, std::vector<Amount>> lines;
    APDETB.clear();
    APDETB.set(APDETB.KeyInvoiceID);
    while (APDETB.next() == 0) lines[APDB.InvoiceID].push_back(APDB.Amount);
    std::map<std::string, std::vector<Amount>> out;
    for (const auto& [id, amounts] : lines)
      if (invoice_on_file(id)) out[clip(APIB.BatchNo) + "/" + clip(APIB.InvoiceNo)] = amounts;
    return out;
  };
  ScriptDriver script;
  script.click("?BROWSEAPINVB", klv::ui::Key::MouseRight, 1, 3)
      .menu("Select All")
      .drag("?BROWSEAPINVB", 1, "?BROWSEAPBATCH", 3, Ctrl)
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();

  EXPECT_EQ(invoices_of(1).size(), 273u);
  EXPECT_EQ(invoices_of(2), (std::vector<klv::rt::ULong>{12}));
  EXPECT_EQ(invoices_of(3).size(), 273u);
  const auto lines = lines_by_number();
  std::size_t copied = 0;
  for (const auto& [key, amounts] : lines) {
    if (key.rfind("1/", 0) != 0) continue;
    const auto copy = lines.find("3/" + key.substr(2));
    ASSERT_NE(copy, lines.end()) << key;
    EXPECT_EQ(copy->second, amounts) << key;
    ++copied;
  }
  EXPECT_EQ(copied, 272u);  // all but invoice 11, which has none
  EXPECT_EQ(lines.count("3/INV-11"), 0u);
  EXPECT_EQ(lines.count("3/INV-12"), 0u);
  EXPECT_EQ(lines.at("2/INV-12").size(), 1u);
  EXPECT_EQ(lines.at("3/INV-13").size(), 3u);
  EXPECT_EQ(count(APINVPMB), 2);  // invoice 10's payment and its copy's only
}

}  // namespace
}  // namespace batch_test

namespace batch_test {
namespace {

using klv::ui::Key::Ctrl;

class CopyAttachmentsTest : public BatchTest {};

TEST_F(CopyAttachmentsTest, StoredAttachmentsAreCopiedAndALostOneIsSkippedAndReported) {
  add_batch(1, "Source");
  add_batch(2, "Target");
  add_invoice(10, 1);
  const auto scan = std::filesystem::path(DATAPATH.c_str()) / "scan.pdf";
  std::ofstream(scan) << "scanned invoice";
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = 10;
  IMG.Caption = "Scan";
  IMG.FileName = scan.string();
  ASSERT_EQ(IMAGES.add(), 0);
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = 10;
  IMG.Caption = "Lost";
  IMG.FileName = "/nowhere/lost.pdf";  // never stored
  ASSERT_EQ(IMAGES.add(), 0);
  ScriptDriver script;
  script.drag("?BROWSEAPINVB", 1, "?BROWSEAPBATCH", 2, Ctrl)
      .answer("OK", "These attachments could not be copied:|Lost")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  std::vector<klvdata::IMAGES_Record> copies;
  IMAGES.clear();
  IMAGES.set();
  while (IMAGES.next() == 0)
    if (IMG.NumericID != 10) copies.push_back(IMG);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(clip(copies[0].Caption), "Scan");
  IMG = copies[0];
  std::ifstream stored(klvmisc::StoredImageFile());
  std::string text;
  std::getline(stored, text);
  EXPECT_EQ(text, "scanned invoice");
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_CopyMoveInvoices_test
