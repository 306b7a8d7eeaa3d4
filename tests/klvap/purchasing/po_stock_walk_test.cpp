// One inventory line walked through receiving, "Fully Reconcile All Line Items", invoices
// entered and posted, reconciling and un-reconciling by hand and each way of deleting it
// (the browse's highlighted and tagged deletes, the pick list, the order form's line
// delete), invoice voids with and without an unposted copy, invoices of a repeating batch
// posted and voided, and the same line as a return
// line: after each step the item's quantity on order and on hand, its bin and the order
// line are what the receipt rows, the posted invoice lines and the links say, counted here
// from those rows, and never below 0.
#include <algorithm>
#include <sstream>
#include <utility>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/PickPOMaster.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvap/purchasing/UpdatePOReconcile.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/db/key_range.hpp"
#include "siblings/klvmisc/posting_kinds.hpp"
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
  // An invoice billing `qty` bundles of the line, entered in a batch of its own as the trade
  // invoice form saves it (an Inventory line into MAIN/A1 and its link to the order line).
  static inline std::vector<klv::rt::UShort> entered;
  // `repeating`: the batch stays after each posting, posted again at every later "post".
  static void invoice(const char* qty, bool repeating = false) {
    // The next id of the invoices' one sequence (a void's reversing invoice takes one too).
    const klv::rt::ULong id = std::max<klv::rt::ULong>(901, static_cast<klv::rt::ULong>(klvmisc::posting::FreshInvoiceId()));
    const klv::rt::Dec bundles(std::stoi(qty));
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(id - 800);
    APB.SortID = APB.BatchID;
    APB.REPEATING = repeating ? 1 : 0;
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
    (repeating ? repeating_batches : entered).push_back(APB.BatchID);
  }
  // The invoices posted, in order of their ids (a repeating batch's copy takes a new one).
  static inline std::vector<klv::rt::Long> posted;
  static inline std::vector<klv::rt::UShort> repeating_batches;
  // The batches entered since the last posting and the repeating batches, posted.
  void post() {
    TAGQUE.free();
    for (klv::rt::UShort b : entered) ToggleTag(TAGQUE, b);
    for (klv::rt::UShort b : repeating_batches) ToggleTag(TAGQUE, b);
    entered.clear();
    const std::vector<std::string> before = table("APINV", "1=1", "InvoiceID");
    POSTTYPE = 9;
    ScriptDriver s;
    klvmisc::PostUnasked();
    s.verify_done();
    EXPECT_EQ(POSTTYPE, 99) << s.transcript_text();
    TAGQUE.free();
    std::vector<klv::rt::Long> ids;
    for (const std::string& row : table("APINV", "1=1", "InvoiceID"))
      if (std::find(before.begin(), before.end(), row) == before.end()) ids.push_back(std::stol(row));
    std::sort(ids.begin(), ids.end());
    posted.insert(posted.end(), ids.begin(), ids.end());
  }
  // The last invoice posted voided, its copy (`copy`) placed in a batch of its own, entered
  // for the next posting.
  static void void_last(bool copy) {
    ASSERT_FALSE(posted.empty());
    const klv::rt::Long id = posted.back();
    posted.pop_back();
    klv::rt::UShort batch = 0;
    if (copy) {
      batch = static_cast<klv::rt::UShort>(50 + entered.size() + posted.size());
      APBATCH.clear();
      APB.BatchID = batch;
      APB.SortID = batch;
      ASSERT_EQ(APBATCH.add(), 0) << APBATCH.error();
    }
    TAGQUE.free();
    ToggleTag(TAGQUE, id);
    GLTRANSDESC = "Billed in error";
    DECIMALVARIABLE = batch;
    POSTTYPE = 14;
    ScriptDriver s;
    klvmisc::PostUnasked();
    s.verify_done();
    EXPECT_EQ(POSTTYPE, 99) << s.transcript_text();
    TAGQUE.free();
    DECIMALVARIABLE = 0;
    if (!copy) return;
    const auto copies = klv::db::rows(APINVB, APINVB.KeyBatchNo, std::to_string(batch));
    ASSERT_EQ(copies.size(), 1u);
    entered.push_back(batch);
  }
  // The line made a return of 2 bundles (24 units going back), as the order form saves it:
  // it holds nothing on order.
  void make_return() {
    PODETAIL.clear();
    POD.DetailID = 51;
    ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    POD.QtyOrdered = std::string_view("-2");
    POD.INVQuantity = std::string_view("-24");
    ASSERT_EQ(PODETAIL.put(), 0);
    INMASTER.clear();
    INM.ItemID = "REBAR";
    ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
    INM.QtyOnOrder = std::string_view("100");
    ASSERT_EQ(INMASTER.put(), 0);
    returning = true;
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
  // The browse's delete of P-500 as a tagged order.
  static void delete_tagged() {
    ScriptDriver s;
    s.expect_window("Purchase Orders").tick("?ShowFullyReconciled");
    tag(s, "P-500");
    s.press("?Delete:3")
        .answer("&Tagged", "or the Tagged Purchase Orders?")
        .answer("&Yes", "delete the tagged Purchase Order(s)?")
        .expect_window("Purchase Orders")
        .press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
    TAGQUE.free();
  }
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
  // The order form's delete of its one line, then OK.
  static void delete_line() {
    read_po(5);
    ScriptDriver s;
    s.select_row("?Browse:2", 1)
        .press("?Delete:2")
        .answer("&Yes", "delete the highlighted record?")
        .press("?OK")
        .answer("&Yes", "No Line Items");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOMaster();
    s.verify_done();
  }

  // Reconciled by hand (the walk's own record of its reconcile and un-reconcile steps);
  // the line made a return line.
  bool closed = false;
  bool returning = false;

  void step(const std::string& what) {
    std::istringstream in(what);
    std::string verb, qty;
    in >> verb >> qty;
    if (verb == "receive") receive(qty.c_str());
    else if (verb == "receive-all") receive_all();
    else if (verb == "invoice") invoice(qty.c_str());
    else if (verb == "invoice-repeating") invoice(qty.c_str(), true);
    else if (verb == "post") post();
    else if (verb == "reconcile") reconcile("as Fully Reconciled"), closed = true;
    else if (verb == "unreconcile") reconcile("as unreconciled?"), closed = false;
    else if (verb == "delete") delete_from_browse();
    else if (verb == "tag-delete") delete_tagged();
    else if (verb == "pick-delete") delete_from_pick_list();
    else if (verb == "line-delete") delete_line();
    else if (verb == "void") void_last(false);
    else if (verb == "void-copy") void_last(true);
    else if (verb == "return") make_return();
    else FAIL() << what;
  }

  // The sum of a quantity column (4 decimal places, stored in ten-thousandths) of raw rows,
  // read apart from the code under test.
  double sum(const char* table_name, const std::string& where, const char* column) {
    double total = 0;
    for (const std::string& row : table(table_name, where, column)) total += std::stod(row.substr(0, row.find('|')));
    return total / 10000;
  }

  // On order and on hand as the rows say. The line orders 120 units (10 bundles of 12);
  // other orders hold 100 on order and 50 are in stock besides. Stock comes in with the
  // first of a receipt and a posted invoice for each unit: `received` units by the line's
  // receipt rows, `billed` by the posted invoice lines, so the line has brought
  // max(received, billed) in (the posted lines count net: a void's reversing lines take its
  // invoice's off). While the line stands, what is neither received, fully
  // invoiced nor reconciled by hand is on order; once it is deleted, what was billed stays
  // in stock (the invoice's goods) and what was only received goes with it.
  void ExpectLineAsBilled();
  std::pair<double, double> counted() {
    const double received = sum("INPURCH", "\"PODetailID\"=51", "Quantity");
    const double billed = 12 * sum("APDETAIL", "\"ItemID\"='REBAR'", "Quantity");
    if (count("PODETAIL", "\"DetailID\"=51") == 0) return {100, 50 + billed};
    // A return line holds nothing on order; stock goes back with the first of its receipt
    // and a posted credit for each unit.
    if (returning) return {100, 50 + std::min(received, billed)};
    const double open = closed || billed >= 120 ? 0 : std::max(0.0, 120 - received);
    return {100 + open, 50 + std::max(received, billed)};
  }
};

// The order line billed by what the posted invoices net (bundles): its invoiced quantity,
// its reconciliation, and its links, each naming an unposted invoice or a posted one that
// stands (not voided, not a void), the posted ones billing what the line says.
void StockWalkTest::ExpectLineAsBilled() {
  const double billed = sum("APDETAIL", "\"ItemID\"='REBAR'", "Quantity");
  const auto line = read_line(51);
  EXPECT_EQ(line.QtyInvoiced.to_double(), billed);
  const double ordered = line.QtyOrdered.to_double();
  const int reconciliation = closed ? 2 : billed == 0 ? 0 : (ordered > 0 ? billed >= ordered : billed <= ordered) ? 2 : 1;
  EXPECT_EQ(line.Reconciliation, reconciliation);
  double linked = 0;
  for (const std::string& row : table("POREC", "\"DetailID\"=51", "InvoiceID, QtyReconciled")) {
    const std::string invoice = row.substr(0, row.find('|'));
    const double qty = std::stod(row.substr(row.find('|') + 1)) / 10000;
    if (count("APINVB", "\"InvoiceID\"=" + invoice) == 1) continue;
    EXPECT_EQ(count("APINV", "\"InvoiceID\"=" + invoice + " AND \"Voided\"=0"), 1u) << "link to invoice " << invoice;
    linked += qty;
  }
  EXPECT_EQ(linked, billed);
}

TEST_F(StockWalkTest, OnOrderAndOnHandFollowTheReceiptAndInvoiceRowsThroughEverySequence) {
  const std::vector<std::vector<std::string>> walks = {
      // Received and billed, then deleted by each path: the billed goods stay in stock.
      {"receive 4", "invoice 4", "post", "delete"},
      {"receive 10", "invoice 10", "post", "delete"},
      {"invoice 4", "post", "receive 4", "delete"},
      {"receive 4", "invoice 4", "post", "tag-delete"},
      {"invoice 4", "post", "receive 4", "pick-delete"},
      {"receive 4", "invoice 4", "post", "line-delete"},
      // Part received and part billed: only what is received and not billed goes.
      {"receive 6", "invoice 2", "post", "delete"},
      {"invoice 4", "post", "receive 6", "tag-delete"},
      {"receive 4", "invoice 2", "post", "pick-delete"},
      {"invoice 2", "post", "receive 6", "line-delete"},
      {"receive 4", "receive-all", "pick-delete"},
      // Reconcile and un-reconcile undo each other, whatever was billed or received before;
      // a slip after them takes no more off order than the line holds.
      {"invoice 2", "post", "reconcile", "unreconcile", "receive 10"},
      {"receive 4", "reconcile", "unreconcile", "delete"},
      {"receive 4", "invoice 2", "post", "reconcile", "unreconcile", "receive 6", "tag-delete"},
      {"invoice 4", "post", "receive 2", "reconcile", "unreconcile", "receive 8", "line-delete"},
      {"receive-all", "reconcile", "unreconcile", "delete"},
      {"reconcile", "unreconcile", "receive 4", "line-delete"},
      {"receive 4", "reconcile", "pick-delete"},
      {"invoice 3", "post", "reconcile", "tag-delete"},
      // Invoices posted: units received on a packing slip are in stock already, so billing
      // them adds nothing; units billed beyond them arrive with the invoice.
      {"receive 4", "invoice 4", "post", "receive 6", "invoice 6", "post"},
      {"receive 4", "invoice 10", "post"},
      {"receive 4", "invoice 2", "post", "invoice 2", "post", "invoice 6", "post"},
      {"invoice 4", "post", "receive 6", "invoice 4", "post", "receive 4"},
      {"invoice 4", "post", "receive 4", "receive 6", "invoice 6", "post"},
      // Voids take back what their invoice's posting did: stock it brought in (not what a
      // slip received), the order line's billing, its link and on order. The unposted copy
      // bills the line again when posted, bringing its stock once; so does a corrected one.
      {"receive 4", "invoice 4", "post", "void-copy", "post"},
      {"receive 4", "invoice 4", "post", "void"},
      {"invoice 4", "post", "void"},
      {"invoice 4", "post", "void-copy", "post", "receive 4"},
      {"invoice 10", "post", "void", "invoice 6", "post", "receive 10"},
      {"invoice 10", "post", "void-copy", "post", "void", "receive 2", "delete"},
      {"invoice 4", "post", "receive 6", "void", "tag-delete"},
      {"receive 2", "invoice 6", "post", "receive 2", "void", "line-delete"},
      {"invoice 2", "post", "invoice 3", "post", "void", "receive 4", "invoice 8", "post", "void-copy", "post", "pick-delete"},
      {"receive-all", "invoice 10", "post", "void", "reconcile", "unreconcile", "delete"},
      // A repeating batch's invoice stays for the next posting; each posting bills the line
      // and its void takes back what that posting did, the slip's stock staying.
      {"receive 4", "invoice-repeating 4", "post", "void"},
      {"invoice-repeating 10", "post", "void", "receive 10"},
      {"invoice-repeating 4", "post", "post", "void", "receive 10"},
      {"receive 2", "invoice-repeating 4", "post", "receive 4", "post", "void", "void"},
      // A return line holds nothing on order through every step; a delete gives back what
      // its receipts sent back.
      {"return", "receive -1", "reconcile", "unreconcile", "receive -1", "delete"},
      {"return", "reconcile", "unreconcile", "receive -2", "tag-delete"},
      {"return", "receive -2", "line-delete"},
      {"return", "receive -1", "pick-delete"},
      // Credits billing the return: each unit leaves stock once, by the slip or the credit,
      // whichever comes first; a void of the credit leaves what the slip sent back.
      {"return", "receive -2", "invoice -2", "post", "delete"},
      {"return", "invoice -2", "post", "receive -2", "void", "tag-delete"},
      {"return", "invoice -1", "post", "void-copy", "post", "receive -2", "line-delete"},
      {"return", "receive -1", "invoice -2", "post", "void", "receive -1", "pick-delete"},
  };
  for (std::size_t w = 0; w < walks.size(); ++w) {
    if (w > 0) {
      TearDown();
      SetUp();
    }
    ready_to_post();
    closed = false;
    returning = false;
    entered.clear();
    repeating_batches.clear();
    posted.clear();
    std::string trail;
    for (const std::string& what : walks[w]) {
      trail += (trail.empty() ? "" : ", ") + what;
      SCOPED_TRACE(trail);
      step(what);
      const auto [on_order, on_hand] = counted();
      const auto rebar = read_item("REBAR");
      EXPECT_EQ(rebar.QtyOnOrder.to_double(), on_order);
      EXPECT_EQ(rebar.QtyOnHand.to_double(), on_hand);
      EXPECT_GE(rebar.QtyOnOrder.to_double(), 0);
      EXPECT_GE(rebar.QtyOnHand.to_double(), 0);
      // The bin holds the item's stock.
      EXPECT_EQ(read_bin("REBAR", "MAIN", "A1").QtyOnHand.to_double(), on_hand);
      if (count("PODETAIL", "\"DetailID\"=51") != 0) ExpectLineAsBilled();
    }
    posting_test::ExpectCommittedIsOpenLines();
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_stock_walk_test
