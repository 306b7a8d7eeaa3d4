// The purchase order pick list through the script driver: its orders with and without the
// fully reconciled ones (greyed), by vendor, the select mode and DECIMALVARIABLE, VendorQueue
// rebuilt, the change and delete refusals, a delete giving back the open amounts only (change
// orders' too) or nothing when the form does not delete, and the printing limits' lookup.
#include "klvap/purchasing/PickPOMaster.hpp"

#include "klvap/linked.hpp"
#include "klvap/purchasing/LimitPrintPOs.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "receiving_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_pick_po_master_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

class PickListTest : public ReceivingTest {
 protected:
  int form_calls = 0;
  int form_request = 0;
  bool form_deletes = true;
  klvap::LinkedProcedure real_form_;

  void SetUp() override {
    ReceivingTest::SetUp();
    // The purchase order form stands in: a delete removes the order and its lines.
    real_form_ = klvap::Linked("UpdatePOMaster");
    klvap::Link("UpdatePOMaster", [this] {
      form_request = GLOBALREQUEST;
      GLOBALREQUEST = 0;
      ++form_calls;
      GLOBALRESPONSE = RequestCancelled;
      if (form_request == DeleteRecord && form_deletes) {
        for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long(POM.POID))) {
          PODETAIL.clear();
          POD.DetailID = l.DetailID;
          if (PODETAIL.get(PODETAIL.KeyDetailID) == 0) PODETAIL.remove();
        }
        const auto id = POM.POID;
        POMASTER.clear();
        POM.POID = id;
        if (POMASTER.get(POMASTER.KeyPOID) == 0 && POMASTER.remove() == 0) GLOBALRESPONSE = RequestCompleted;
      }
    });
    po(10, "P-10", 200);
    add_po();
    po(20, "P-20", 100);
    add_po();
    po(30, "P-05", 100);
    POM.Reconciled = 2;
    POM.SortPONumber = "";
    POM.SortVendorID = 0;
    add_po();
  }
  void TearDown() override {
    klvap::Link("UpdatePOMaster", real_form_);
    ReceivingTest::TearDown();
  }
  static std::vector<std::string> column(Window& w, int col) {
    std::vector<std::string> out;
    auto& l = w.control("?Browse:1");
    for (long r = 1; r <= l.row_count(); ++r) out.push_back(klv::rt::trim(l.cell(r, col)));
    return out;
  }
  static void open(int request = 0) {
    GLOBALREQUEST = request;
    klvap::PickPOMaster();
  }
  static void add_budget(const char* code, const char* committed, const char* changeOrder = "0") {
    JCCOST.clear();
    JCC.RecordID = std::string("J100|") + code;
    JCC.JobID = "J100";
    JCC.EntryMask = code;
    JCC.CommittedCost = std::string_view(committed);
    JCC.ChangeOrderCommitted = std::string_view(changeOrder);
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  static std::string committed(const char* code) {
    JCCOST.clear();
    JCC.JobID = "J100";
    JCC.EntryMask = code;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return "none";
    return JCC.CommittedCost.to_string() + "/" + JCC.ChangeOrderCommitted.to_string();
  }
  // A Job line of `total` of which `invoiced` is billed (quantities 10 ordered, 4 billed).
  static void add_job_line(klv::rt::Long detail, klv::rt::Long poid, const char* code, const char* total,
                           const char* invoiced, klv::rt::Long codid = 0) {
    add_line(detail, poid, detail, "", "Framing", "10", 100.0, total);
    POD.DetailType = "Job";
    POD.JobID = "J100";
    POD.CostCode = code;
    POD.CODID = codid;
    POD.QtyInvoiced = 4;
    POD.AmountInvoiced = std::string_view(invoiced);
    ASSERT_EQ(PODETAIL.put(), 0);
  }
};

TEST_F(PickListTest, FourOrdersAndTheFullyReconciledGreyed) {
  ScriptDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(column(w, 3), (std::vector<std::string>{"P-10", "P-20"}));
     EXPECT_FALSE(w.control("?Select:2").visible());
   })
      .tick("?ShowFullyReconciled")
      .then([](Window& w) {
        EXPECT_EQ(column(w, 3), (std::vector<std::string>{"P-05", "P-10", "P-20"}));
        EXPECT_EQ(w.control("?Browse:1").cell_colour(1, 3, 0), 0x808080);
        EXPECT_EQ(w.control("?Browse:1").cell_colour(1, 3, 2), 0xC0C0C0);
        EXPECT_NE(w.control("?Browse:1").cell_colour(2, 3, 0), 0x808080);
      })
      .choose("?CurrentTab", "by Vendor ID")
      .then([](Window& w) { EXPECT_EQ(column(w, 1), (std::vector<std::string>{"100", "100", "200"})); })
      .tick("?ShowFullyReconciled", false)
      .then([](Window& w) { EXPECT_EQ(column(w, 3), (std::vector<std::string>{"P-20", "P-10"})); })
      .then([](Window&) { EXPECT_EQ(DECIMALVARIABLE, std::string_view("99.99")); })
      .press("?Close");
  open();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_TRUE(DECIMALVARIABLE.is_zero());
  // VendorQueue: every vendor in name order, then the blank row.
  ASSERT_EQ(klvap::VendorQueue.records(), 3);
  std::vector<std::string> names;
  for (long i = 1; i <= 3; ++i) {
    klvap::VendorQueue.get(i);
    names.push_back(clip(klvap::VendorQueue.buf.VQVendorName) + "#" + std::to_string(klvap::VendorQueue.buf.VQVendorID));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Able Concrete#100", "Baker Steel#200", "#0"}));
}

TEST_F(PickListTest, SelectModeTakesTheOrderAndCloseCancels) {
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_TRUE(w.control("?Select:2").visible()); })
      .select_row("?Browse:1", "P-20")
      .press("?Select:2");
  POMASTER.clear();
  open(SelectRecord);
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(clip(POM.PONumber), "P-20");
  EXPECT_EQ(clip(APV.VendorName), "Able Concrete");
  ScriptDriver c;
  c.press("?Close");
  open(SelectRecord);
  c.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_TRUE(DECIMALVARIABLE.is_zero());
}

TEST_F(PickListTest, AnOrderAnUnpostedInvoiceReconcilesIsNeitherChangedNorDeleted) {
  APINVB.clear();
  APIB.InvoiceID = 1;
  APIB.POID = 10;
  APIB.VendorID = 200;
  ASSERT_EQ(APINVB.add(), 0) << APINVB.error();
  ScriptDriver s;
  s.select_row("?Browse:1", "P-10")
      .press("?Change:3")
      .answer("OK", "cannot be edited until the A/P Invoice is either posted or deleted.")
      .press("?Delete:3")
      .answer("&Yes", "Are you sure you want to delete the highlighted Purchase Order?")
      .answer("OK", "cannot be deleted until the A/P Invoice is either posted or deleted.")
      .select_row("?Browse:1", "P-20")
      .press("?Change:3")
      .press("?Close");
  open();
  s.verify_done();
  EXPECT_EQ(form_calls, 1);
  EXPECT_EQ(form_request, ChangeRecord);
  EXPECT_EQ(clip(read_po(10).PONumber), "P-10");
}

TEST_F(PickListTest, ReconciledOrdersAreNotEditedAndPartlyReconciledOnlyAfterYes) {
  POMASTER.clear();
  POM.POID = 20;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.Reconciled = 1;
  ASSERT_EQ(POMASTER.put(), 0);
  ScriptDriver s;
  s.tick("?ShowFullyReconciled")
      .select_row("?Browse:1", "P-05")
      .press("?Change:3")
      .answer("OK", "has been fully reconciled and cannot be edited at this time.")
      .select_row("?Browse:1", "P-20")
      .press("?Change:3")
      .answer("&No", "has been partially reconciled.")
      .press("?Change:3")
      .answer("&Yes", "has been partially reconciled.")
      .press("?Close");
  open();
  s.verify_done();
  EXPECT_EQ(form_calls, 1);
}

TEST_F(PickListTest, ADeleteGivesBackOnlyWhatIsOpenChangeOrdersToo) {
  JCCOD_FILE.clear();
  JCCOD.JobID = "J100";
  JCCOD.CostCode = "02-200 S";
  JCCOD.CommittedCost = 500;
  ASSERT_EQ(JCCOD_FILE.add(), 0) << JCCOD_FILE.error();
  const auto codid = JCCOD.CODID;
  add_budget("01-100 M", "700.00");
  add_budget("02-200 S", "3000.00", "500.00");
  // 1,000.00 of which 300.00 billed: 700.00 open; 3,000.00 on a change order, nothing billed.
  add_job_line(11, 10, "01-100 M", "1000.00", "300.00");
  add_job_line(12, 10, "02-200 S", "500.00", "0", codid);
  // 2 dozen on order (24), 1 dozen received and not billed: 12 still on order.
  add_stock_line(13, 10, "BOLT", "DZ", "2", "1");
  POD.INVQuantity = 24;
  ASSERT_EQ(PODETAIL.put(), 0);
  INPURCH.clear();
  INPU.PODetailID = 13;
  INPU.Quantity = 12;  // the receipt that brought the dozen into stock
  ASSERT_EQ(INPURCH.add(), 0) << INPURCH.error();
  INMASTER.clear();
  INM.ItemID = "BOLT";
  ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
  INM.QtyOnHand = 12;
  ASSERT_EQ(INMASTER.put(), 0);
  const auto before = item("BOLT");
  ScriptDriver s;
  s.select_row("?Browse:1", "P-10")
      .press("?Delete:3")
      .answer("&Yes", "Are you sure you want to delete the highlighted Purchase Order?")
      .then([](Window& w) { EXPECT_EQ(column(w, 3), (std::vector<std::string>{"P-20"})); })
      .press("?Close");
  open();
  s.verify_done();
  EXPECT_EQ(form_request, DeleteRecord);
  EXPECT_EQ(committed("01-100 M"), "0/0");
  EXPECT_EQ(committed("02-200 S"), "2500/0");
  JCCOD_FILE.clear();
  JCCOD.CODID = codid;
  ASSERT_EQ(JCCOD_FILE.get(JCCOD_FILE.KeyCODID), 0);
  EXPECT_TRUE(JCCOD.CommittedCost.is_zero());
  EXPECT_EQ((Dec(before.QtyOnOrder) - Dec(item("BOLT").QtyOnOrder)).to_string(), "12");
  // The dozen received and not billed goes with the order, as from the browse.
  EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "0");
}

TEST_F(PickListTest, AnOrderTheFormDoesNotDeleteKeepsItsCommitment) {
  add_budget("01-100 M", "700.00");
  add_job_line(11, 10, "01-100 M", "1000.00", "300.00");
  form_deletes = false;
  ScriptDriver s;
  s.select_row("?Browse:1", "P-10").press("?Delete:3").answer("&Yes").press("?Close");
  open();
  s.verify_done();
  EXPECT_EQ(committed("01-100 M"), "700/0");
  EXPECT_EQ(clip(read_po(10).PONumber), "P-10");
}

TEST_F(PickListTest, ThePrintingLimitsLookUpTheirNumbersInThePickList) {
  ScriptDriver s;
  s.tick("?POL:SelectedPONumbers")
      .type("?POL:POFrom", "P-2")  // no such order: the pick list opens at the number
      .expect_window("Purchase Orders")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?Select:2").visible());
        EXPECT_EQ(w.control("?Browse:1").selected, 2);
      })
      .press("?Select:2")
      .expect_window("Purchase Order Printing Limits")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?POL:POFrom").shown()), "P-20"); })
      .key("?POL:POTo", klv::ui::Key::F2)
      .expect_window("Purchase Orders")
      .select_row("?Browse:1", "P-10")
      .press("?Select:2")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?POL:POTo").shown()), "P-10"); })
      .press("?Cancel");
  GLOBALREQUEST = 0;
  klvap::LimitPrintPOs();
  s.verify_done();
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_pick_po_master_test
