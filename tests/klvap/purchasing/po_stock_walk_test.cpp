// One inventory line walked through receiving, "Fully Reconcile All Line Items", invoicing,
// reconciling and un-reconciling by hand and the deletes: after each step the item's
// quantity on order and on hand are what the order's line and its receipts say (stock
// comes in only with a receipt; what is neither received into stock, invoiced nor
// reconciled is on order), and a delete gives back exactly what the order holds.
#include <sstream>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/PickPOMaster.hpp"
#include "klvap/purchasing/UpdatePOReconcile.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "po_actions_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_stock_walk_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;

class StockWalkTest : public POActionsTest {
 protected:
  void SetUp() override {
    POActionsTest::SetUp();
    // Other orders hold 100 on order; 50 in stock. P-500 orders 10 bundles of 12 (120 on order).
    item("REBAR", "EA", "220", "50");
    conversion("REBAR", "BDL", 12);
    bin("REBAR", "MAIN", "A1", "50");
    po(5, "P-500");
    POM.POAmount = std::string_view("100.00");
    add_po();
    inventory_line(51, 5, 1, "REBAR", "BDL", "10", "0", "120");
  }

  // A packing slip receiving `qty` bundles on the line, through the receiving windows.
  static void receive(const char* qty) {
    ScriptDriver s;
    s.expect_window("Reconciling a PO with a Packing Slip")
        .select_row("?List", 1)
        .press("?Change")
        .expect_window("Reconciling Purchase Order Detail")
        .type("?POD:QTYTHISPACKSLIP", qty)
        .press("?OK")
        .expect_window("Reconciling a PO with a Packing Slip")
        .press("?OK");
    open_slip();
    s.verify_done();
  }
  // "Fully Reconcile All Line Items" on a packing slip: recorded as received, no stock moved.
  static void receive_all() {
    ScriptDriver s;
    s.expect_window("Reconciling a PO with a Packing Slip")
        .press("?ReconcileAll")
        .answer("&Yes", "as fully received by pack slip.")
        .press("?OK");
    open_slip();
    s.verify_done();
  }
  static void open_slip() {
    read_po(5);
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOReconcile();
  }
  // An invoice billing `qty` bundles of the line, as its posting leaves the line.
  static void invoice(const char* qty) {
    PODETAIL.clear();
    POD.DetailID = 51;
    ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    POD.QtyInvoiced = klv::rt::Dec(POD.QtyInvoiced) + klv::rt::Dec(std::stoi(qty));
    POD.AmountInvoiced = klv::rt::Dec(POD.QtyInvoiced) * klv::rt::Dec(10);
    POD.Reconciliation = POD.QtyInvoiced.units() >= POD.QtyOrdered.units() ? 2 : 1;
    ASSERT_EQ(PODETAIL.put(), 0);
  }
  // An invoice billing `qty` bundles of the line, entered as the trade invoice form saves it
  // (an Inventory line into MAIN/A1 and its link to the order line), then posted.
  static void post(const char* qty) {
    static klv::rt::ULong next_invoice = 900;
    const klv::rt::ULong id = ++next_invoice;
    const klv::rt::Dec bundles(std::stoi(qty));
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(id - 800);
    APB.SortID = APB.BatchID;
    ASSERT_EQ(APBATCH.add(), 0) << APBATCH.error();
    APDETB.clear();
    APDB.InvoiceID = id;
    APDB.DetailType = "Inventory";
    APDB.ControlAccount = "1400";
    APDB.ItemID = "REBAR";
    APDB.UnitName = "BDL";
    APDB.LocationID = "MAIN";
    APDB.BinID = "A1";
    APDB.Quantity = bundles;
    APDB.Amount = bundles * klv::rt::Dec(10);
    APDB.TotalAmount = APDB.Amount;
    ASSERT_EQ(APDETB.add(), 0) << APDETB.error();
    POREC.clear();
    POR.DetailID = 51;
    POR.InvoiceID = id;
    POR.LinkType = "I";
    POR.QtyReconciled = bundles;
    POR.TotalReconciled = APDB.Amount;
    ASSERT_EQ(POREC.add(), 0) << POREC.error();
    APINVB.clear();
    APIB.InvoiceID = id;
    APIB.BatchNo = std::to_string(APB.BatchID);
    APIB.VendorID = 100;
    APIB.Type = "T";
    APIB.InvoiceNo = "R-" + std::to_string(id);
    APIB.InvoiceDate = date(4, 20, 2025);
    APIB.PayStatusFlag = "O";
    APIB.POID = 5;
    APIB.PurchaseOrderID = "P-500";
    APIB.PreTaxAmount = APDB.Amount;
    APIB.ApprovedAmount = APDB.Amount;
    ASSERT_EQ(APINVB.add(), 0) << APINVB.error();
    TAGQUE.free();
    ToggleTag(TAGQUE, APB.BatchID);
    POSTTYPE = 9;
    ScriptDriver s;
    klvmisc::PostUnasked();
    s.verify_done();
    EXPECT_EQ(POSTTYPE, 99) << s.transcript_text();
    TAGQUE.free();
  }
  // What the posting needs: an open period for the day, the accounts, the right to post.
  static void ready_to_post() {
    GLFISCAL.clear();
    GLF.FiscalPeriod = 4;
    GLF.Label = "04/25";
    GLF.Status = "O";
    GLF.StartDate = date(4, 1, 2025);
    GLF.EndDate = date(4, 30, 2025);
    ASSERT_EQ(GLFISCAL.add(), 0) << GLFISCAL.error();
    for (const char* a : {"1000", "1400", "2000", "2010"}) {
      GLMASTER.clear();
      GLM.Account = a;
      ASSERT_EQ(GLMASTER.add(), 0) << GLMASTER.error();
    }
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.APAccount = "2000";
    SYS.SPAccount = "2010";
    SYS.CheckingAccount = "1000";
    ASSERT_EQ(SYSTEMS.put(), 0);
    USERFILE.clear();
    USR.UserID = "TST";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.MayPostAP = 1;
    ASSERT_EQ(USERFILE.put(), 0);
  }
  // The browse's "Reconcile/Unreconcile" on P-500, its question answered "&Yes".
  static void reconcile(const char* question) {
    ScriptDriver s;
    s.expect_window("Purchase Orders")
        .tick("?ShowFullyReconciled")
        .select_row("?Browse:1", "P-500")
        .press("?DASTAG")
        .press("?Reconcile")
        .answer("&Yes", question)
        .expect_window("Purchase Orders")
        .press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
  }
  static void delete_from_browse() {
    ScriptDriver s;
    s.expect_window("Purchase Orders")
        .tick("?ShowFullyReconciled")
        .select_row("?Browse:1", "P-500")
        .press("?DASTAG")
        .press("?Delete:3")
        .answer("&Yes", "delete the highlighted Purchase Order?")
        .expect_window("Purchase Orders")
        .press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
  }
  // The pick list's delete gives back what is on order and keeps the stock received.
  static void delete_from_pick_list() {
    ScriptDriver s;
    s.expect_window("Purchase Orders")
        .tick("?ShowFullyReconciled")
        .select_row("?Browse:1", "P-500")
        .press("?Delete:3")
        .answer("&Yes", "delete the highlighted Purchase Order?")
        .expect_window("Purchase Orders")
        .press("?Close");
    GLOBALREQUEST = 0;
    klvap::PickPOMaster();
    s.verify_done();
  }

  void step(const std::string& what) {
    std::istringstream in(what);
    std::string verb, qty;
    in >> verb >> qty;
    if (verb == "receive") receive(qty.c_str());
    else if (verb == "receive-all") receive_all();
    else if (verb == "invoice") invoice(qty.c_str());
    else if (verb == "post") post(qty.c_str());
    else if (verb == "reconcile") reconcile("as Fully Reconciled");
    else if (verb == "unreconcile") reconcile("as unreconciled?");
    else if (verb == "delete") delete_from_browse();
    else if (verb == "pick-delete") delete_from_pick_list();
    else FAIL() << what;
  }
};

TEST_F(StockWalkTest, OnOrderAndOnHandFollowTheLineThroughEverySequence) {
  struct Step {
    const char* what;
    double on_order, on_hand;
  };
  const std::vector<std::vector<Step>> walks = {
      // 4 of 10 received (48 in stock): reconciling takes off only the 72 still on order.
      {{"receive 4", 172, 98}, {"reconcile", 100, 98}, {"unreconcile", 172, 98}, {"delete", 100, 50}},
      // Recorded as received without stock: all 120 are still on order, nothing to take off stock.
      {{"receive-all", 220, 50}, {"delete", 100, 50}},
      {{"receive-all", 220, 50}, {"reconcile", 100, 50}, {"unreconcile", 220, 50}, {"delete", 100, 50}},
      {{"receive 4", 172, 98}, {"receive-all", 172, 98}, {"reconcile", 100, 98}, {"delete", 100, 50}},
      // 3 invoiced: reconciling ends what is on order, un-reconciling puts back the 7 open.
      {{"invoice 3", 220, 50}, {"reconcile", 100, 50}, {"unreconcile", 184, 50}, {"delete", 100, 50}},
      {{"reconcile", 100, 50}, {"unreconcile", 220, 50}, {"receive 4", 172, 98}, {"delete", 100, 50}},
      {{"receive 4", 172, 98}, {"receive-all", 172, 98}, {"pick-delete", 100, 98}},
      {{"receive 4", 172, 98}, {"reconcile", 100, 98}, {"pick-delete", 100, 98}},
      // Invoices posted: units received on a packing slip are in stock already, so billing
      // them adds nothing; units billed beyond them arrive with the invoice. Fully
      // invoiced, the line holds nothing on order.
      {{"receive 4", 172, 98}, {"post 4", 172, 98}, {"receive 6", 100, 170}, {"post 6", 100, 170}},
      {{"receive 4", 172, 98}, {"post 10", 100, 170}},
      {{"receive 4", 172, 98}, {"post 2", 172, 98}, {"post 2", 172, 98}, {"post 6", 100, 170}},
      // Billed before their slip: the invoice brings the units into stock (they stay on order
      // until received or fully invoiced), so the slip receiving them adds no stock again and
      // takes them off on order; units received beyond those billed come in with the slip.
      {{"post 4", 220, 98}, {"receive 4", 172, 98}, {"post 6", 100, 170}},
      {{"post 4", 220, 98}, {"receive 6", 148, 122}, {"post 4", 148, 146}, {"receive 4", 100, 170}},
      {{"post 4", 220, 98}, {"receive 4", 172, 98}, {"receive 6", 100, 170}, {"post 6", 100, 170}},
  };
  for (std::size_t w = 0; w < walks.size(); ++w) {
    if (w > 0) {
      TearDown();
      SetUp();
    }
    ready_to_post();
    std::string trail;
    for (const Step& st : walks[w]) {
      trail += std::string(trail.empty() ? "" : ", ") + st.what;
      SCOPED_TRACE(trail);
      step(st.what);
      const auto rebar = read_item("REBAR");
      EXPECT_EQ(rebar.QtyOnOrder.to_double(), st.on_order);
      EXPECT_EQ(rebar.QtyOnHand.to_double(), st.on_hand);
      // The bin holds the stock the receipts brought in.
      EXPECT_EQ(read_bin("REBAR", "MAIN", "A1").QtyOnHand.to_double(), st.on_hand);
    }
    posting_test::ExpectCommittedIsOpenLines();
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_stock_walk_test
