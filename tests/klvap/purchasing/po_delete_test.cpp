// Deleting purchase orders from the browse: what the lines still hold taken off (the open
// commitment by the committed-cost rule for an order and a commitment alike, the quantity
// on order, goods received and not invoiced with their bin and receipt row), the log line,
// nothing of the order left behind while other orders keep theirs, and the refusals for
// orders an unposted invoice reconciles, highlighted and tagged.
#include "klvap/purchasing/DeletePOMaster.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "po_actions_fixture.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "support/stations_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_delete_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

class DeleteTest : public POActionsTest {
 protected:
  void SetUp() override {
    POActionsTest::SetUp();
    budget("J100", "0100M", "5000.00");
    item("REBAR", "EA", "500", "100");
    bin("REBAR", "YARD", "B2", "40");
    bin("REBAR", "MAIN", "A1", "60");
    // P-100: a Job line of 1,000.00 with 3 of 10 invoiced at 100.00 (700.00 open), an
    // Inventory line of 10 bundles (120 in stock units) with 2 received and not invoiced
    // into its own bin, an Inventory line with nothing received.
    order(1, "P-100", 0);
    job_line(11, 1, 1, "0100M", "10", "3", 100.0, "1000.00", "300.00");
    inventory_line(12, 1, 2, "REBAR", "BDL", "10", "0", "120", "2");
    line_bin(12, "YARD", "B2");
    receipt(12, "24");
    inventory_line(13, 1, 3, "REBAR", "EA", "5", "0", "5");
    extras(1);
    // SC-1: a commitment of 5,000.00 with 2,000.00 invoiced.
    order(2, "SC-1", 1);
    job_line(21, 2, 1, "0100M", "1", "0.4", 5000.0, "5000.00", "2000.00");
    // P-300: untouched by the deletes of the others.
    order(3, "P-300", 0);
    job_line(31, 3, 1, "0100M", "1", "0", 50.0, "50.00", "0.00");
    extras(3);
  }
  static void order(klv::rt::Long id, const char* number, klv::rt::Byte commitment) {
    po(id, number);
    POM.SubCommitment = commitment;
    POM.POAmount = std::string_view("1000.00");
    add_po();
  }
  static void line_bin(klv::rt::Long detail, const char* location, const char* bin_id) {
    PODETAIL.clear();
    POD.DetailID = detail;
    ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    POD.LocationID = location;
    POD.BinID = bin_id;
    ASSERT_EQ(PODETAIL.put(), 0);
  }
  // A note, an attachment with its stored file and a serial row for the order's first line.
  void extras(klv::rt::Long poid) {
    NOTES.clear();
    NOTE.FileName = "POMaster";
    NOTE.EntityID = std::to_string(poid);
    NOTE.Note = "Call before delivery";
    ASSERT_EQ(NOTES.add(), 0) << NOTES.error();
    IMAGES.clear();
    IMG.Type = "POMaster";
    IMG.NumericID = static_cast<klv::rt::ULong>(poid);
    IMG.Caption = "Quote";
    ASSERT_EQ(IMAGES.add(), 0) << IMAGES.error();
    const auto folder = klvmisc::AttachmentFolder(IMG.RecordID);
    std::filesystem::create_directories(folder);
    std::ofstream(std::filesystem::path(folder) / "quote.txt") << "quote";
    files[poid] = folder;
    PODETSER.clear();
    PODS.DetailID = poid * 10 + 1;
    PODS.SerialNo = "SN-" + std::to_string(poid);
    ASSERT_EQ(PODETSER.add(), 0) << PODETSER.error();
  }
  std::map<klv::rt::Long, std::string> files;

  // Rows that belong to the order `poid`: none may stay once it is deleted.
  std::size_t rows_of(klv::rt::Long poid) {
    const std::string id = std::to_string(poid);
    return count("POMASTER", "\"POID\"=" + id) + count("PODETAIL", "\"POID\"=" + id) +
           count("PODETSER", "\"DetailID\" IN (" + id + "1," + id + "2," + id + "3)") +
           count("NOTES", "\"FileName\"='POMaster' AND \"EntityID\"='" + id + "'") +
           count("IMAGES", "\"Type\"='POMaster' AND \"NumericID\"=" + id);
  }
};

TEST_F(DeleteTest, TheHighlightedOrderTakesOffWhatItHoldsAndLeavesNoRowBehind) {
  GLO::LogUserActivity = 2;
  const std::size_t others = rows_of(3);
  ASSERT_EQ(others, 5u);
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .select_row("?Browse:1", "P-100")
      .press("?DASTAG")  // the click tagged the row
      .press("?Delete:3")
      .answer("&No", "delete the highlighted Purchase Order?")
      .then([](Window&) { EXPECT_EQ(read_po(1).POID, 1); })
      .press("?Delete:3")
      .answer("&Yes", "delete the highlighted Purchase Order?")
      .expect_window("Purchase Orders")
      .then([](Window& w) {
        auto& list = w.control("?Browse:1");
        for (long r = 1; r <= list.row_count(); ++r) EXPECT_NE(clip(list.cell(r, 4)), "P-100");
      })
      .press("?Close");
  klvap::BrowsePOMaster();
  s.verify_done();
  EXPECT_EQ(committed("J100", "0100M"), 4300.00);  // 700.00 off
  const auto rebar = read_item("REBAR");
  EXPECT_EQ(rebar.QtyOnOrder.to_double(), 399);  // 96 and 5 off
  EXPECT_EQ(rebar.QtyOnHand.to_double(), 76);    // 24 off
  const auto yard = read_bin("REBAR", "YARD", "B2");
  EXPECT_EQ(yard.QtyOnHand.to_double(), 16);
  EXPECT_EQ(yard.QtyAvailable.to_double(), 16);
  EXPECT_EQ(read_bin("REBAR", "MAIN", "A1").QtyOnHand.to_double(), 60);
  EXPECT_FALSE(has_receipt(12));
  EXPECT_EQ(rows_of(1), 0u);
  EXPECT_FALSE(std::filesystem::exists(files[1]));
  EXPECT_EQ(rows_of(3), others);
  EXPECT_TRUE(std::filesystem::exists(files[3]));
  const auto log = table("USERLOG");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Deleted Purchase Order #P-100 for Vendor (100) Able Concrete"), std::string::npos) << log[0];
}

TEST_F(DeleteTest, TaggedDeletesSkipAnOrderAnUnpostedInvoiceReconciles) {
  GLO::LogUserActivity = 2;
  APINV.clear();
  API.InvoiceID = 90;
  API.VendorID = 100;
  API.POID = 2;
  API.FPPosted = 0;
  API.PayStatusFlag = "P";  // nothing owed
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
  ScriptDriver s;
  s.expect_window("Purchase Orders");
  for (const char* n : {"P-100", "SC-1", "P-300"}) tag(s, n);
  s.press("?Delete:3")
      .answer("&Tagged", "or the Tagged Purchase Orders?")
      .answer("&Yes", "delete the tagged Purchase Order(s)?")
      .answer("OK", "Purchase Order #SC-1 is currently being reconciled by an unposted A/P Invoice.")
      .expect_window("Purchase Orders")
      .then([](Window&) { EXPECT_EQ(TAGQUE.records(), 3); })  // the tags stay
      .press("?Close");
  klvap::BrowsePOMaster();
  s.verify_done();
  EXPECT_EQ(rows_of(1), 0u);
  EXPECT_EQ(rows_of(3), 0u);
  EXPECT_EQ(read_po(2).POID, 2);
  EXPECT_EQ(committed("J100", "0100M"), 4250.00);  // 700.00 and 50.00 off, the commitment kept
  EXPECT_EQ(table("USERLOG").size(), 2u);
}

TEST_F(DeleteTest, ACommitmentTakesOffItsContractLessInvoicedAndABatchInvoiceRefuses) {
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .select_row("?Browse:1", "SC-1")
      .press("?DASTAG")  // the click tagged the row
      .press("?Delete:3")
      .answer("&Yes", "delete the highlighted Purchase Order?")
      .expect_window("Purchase Orders")
      .press("?Close");
  klvap::BrowsePOMaster();
  s.verify_done();
  EXPECT_EQ(rows_of(2), 0u);
  EXPECT_EQ(committed("J100", "0100M"), 2000.00);  // 3,000.00 off
  EXPECT_TRUE(table("USERLOG").empty());              // no log unless the company logs

  APINVB.clear();
  APIB.InvoiceID = 70;
  APIB.BatchNo = "1";
  APIB.VendorID = 100;
  APIB.POID = 3;
  ASSERT_EQ(APINVB.add(), 0) << APINVB.error();
  const auto before = budgets();
  ScriptDriver t;
  t.expect_window("Purchase Orders")
      .select_row("?Browse:1", "P-300")
      .press("?DASTAG")  // the click tagged the row
      .press("?Delete:3")
      .answer("&Yes", "delete the highlighted Purchase Order?")
      .answer("OK", "This Purchase Order is currently being reconciled by an unposted A/P Invoice.")
      .expect_window("Purchase Orders")
      .press("?Close");
  klvap::BrowsePOMaster();
  t.verify_done();
  EXPECT_EQ(rows_of(3), 5u);
  EXPECT_EQ(budgets(), before);
  // The invoice reconciled at another station after the browse looked: the delete's own
  // transaction finds it and keeps the order.
  POMASTER.clear();
  POM.POID = 3;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  bool removed = false;
  EXPECT_EQ(klvap::purchasing::DeleteOrder([&removed] { return removed = true; }),
            klvap::purchasing::kOrderBeingReconciled);
  EXPECT_FALSE(removed);
  EXPECT_EQ(rows_of(3), 5u);
  EXPECT_EQ(budgets(), before);
}

// An invoice being saved with a link to P-300 at one station (its transaction open, the
// order's lock taken as the invoice form's save takes it) while another station deletes
// P-300: the delete waits for the save and then refuses, so that the order, its lines and
// what they booked stay with the invoice that reconciles them.
TEST_F(DeleteTest, AnOrderDeletedWhileAnInvoiceLinkingItIsSavedIsKept) {
  const std::filesystem::path folder = root / "co";
  const std::filesystem::path held = root / "held";
  const auto before = budgets();
  const auto said = klv_test::RunStations(folder, 2, "ADM", [held](int station, std::ostream& out) {
    if (station == 0) {
      klv::db::Transaction tx;
      if (tx.begin_all(5) != 0 || klvmisc::HoldPurchaseOrderLock(3) != 0) {
        out << "not held";
        return;
      }
      APINVB.clear();
      APIB.InvoiceID = 71;
      APIB.BatchNo = "1";
      APIB.VendorID = 100;
      APIB.POID = 3;
      if (APINVB.add() != 0) out << "not added ";
      std::ofstream{held};
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the save's other steps
      out << (tx.commit() == 0 ? "saved" : "not saved");
      return;
    }
    while (!std::filesystem::exists(held)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    POMASTER.clear();
    POM.POID = 3;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) {
      out << "not on file";
      return;
    }
    out << klvap::purchasing::DeleteOrder(
        [] { return klv::abc::relate(POMASTER).Delete(false) == klv::ui::Level::Benign; });
  }, true);
  klvdata::open_company(folder);
  USERID = "ADM";
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], "saved");
  EXPECT_EQ(said[1], klvap::purchasing::kOrderBeingReconciled);
  POMASTER.clear();
  POM.POID = 3;
  EXPECT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  EXPECT_EQ(rows_of(3), 5u);
  EXPECT_EQ(budgets(), before);
  APINVB.clear();
  APIB.InvoiceID = 71;
  EXPECT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_delete_test
