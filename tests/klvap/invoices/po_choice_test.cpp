// The trade invoice form billing a purchase order: the order chosen by number and with the
// picker, the refusals, the switch to another order, a line handed to its reconciliation
// form, "Mark as Fully Received", and the save turning the billed lines into distribution
// lines and links.
#include <gtest/gtest.h>

#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "po_fixture.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_po_choice_test {

namespace {

using namespace invtest;
using klv::ui::Window;

class POChoiceTest : public POTest {
 protected:
  // A new invoice of the batch that is to reconcile a purchase order.
  int run_new(BoxDriver& script) {
    batch_in_buffer();
    klvap::invoices::ReconcilePO = 1;
    const int r = run_form(InsertRecord);
    script.verify_done();
    return r;
  }
  klv::rt::ULong saved_invoice() {
    APINVB.clear();
    APIB.InvoiceNo = "";
    klv::rt::ULong id = 0;
    APINVB.set(APINVB.KeyInvoiceID);
    while (APINVB.next() == 0) id = APIB.InvoiceID;
    return id;
  }
};

TEST_F(POChoiceTest, AnOrderChosenByNumberIsBilledLineByLineAndItsLinesBecomeDistributionLines) {
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID:2", "PO-50")
      .then([](Window& w) {
        EXPECT_EQ(APIB.POID, 50u);
        EXPECT_EQ(APIB.VendorID, 7u);
        EXPECT_EQ(clip(APIB.Terms), "Net 30");
        EXPECT_FALSE(w.control("?MARK100PERCENT").hidden);
      })
      .select_row("?LIST", 1)
      .press("?CHANGE")
      .expect_window("Reconciling Purchase Order Detail")
      .then([](Window& w) {
        // Nothing billed yet: what is left of the line, with the order's tax handed over.
        EXPECT_EQ(POD.QtyThisInvoice.to_double(), 10.0);
        EXPECT_EQ(money(POD.PreTaxThisInvoice), "50.00");
        EXPECT_EQ(money(POD.TaxThisInvoice), "4.00");
        EXPECT_EQ(money(POD.TotalThisInvoice), "54.00");
        EXPECT_EQ(clip(w.control("?DISTRIBUTION1").shown()).rfind("Job 120000 (Main Street Office)", 0), 0u);
        EXPECT_TRUE(w.control("?POD:LOCATIONID").hidden);
      })
      .type("?POD:QTYTHISINVOICE", "6")
      .then([](Window&) {
        EXPECT_EQ(money(POD.PreTaxThisInvoice), "30.00");
        EXPECT_EQ(money(POD.TaxThisInvoice), "2.40");  // the order's 8 percent
      })
      .press("?OK")
      .type("?APIB:INVOICENO", "PO-INV-1")
      .press("?OK");
  EXPECT_EQ(run_new(script), RequestCompleted);
  const auto id = saved_invoice();
  const auto lines = lines_of(id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(money(lines[0].Amount), "30.00");
  EXPECT_EQ(lines[0].Quantity.to_double(), 6.0);
  EXPECT_EQ(links_of(id), 1);
  const auto l = order_line(501);
  EXPECT_EQ(l.QtyThisInvoice.to_double(), 0.0);  // the order's lines bill nothing any more
  EXPECT_EQ(money(l.PreTaxThisInvoice), "0.00");
}

// An invoice billing the whole of PO-50 through the form, then posted: the order's lines,
// its reconciled totals and the budget line's committed cost have moved by it once, and a
// second invoice on the order finds nothing left to bill.
TEST_F(POChoiceTest, APostedInvoiceBillsItsOrderOnceAndLeavesNothingToBillAgain) {
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MayPostAP = 1;
  ASSERT_EQ(USERFILE.put(), 0);
  GLFISCAL.clear();
  GLF.FiscalPeriod = 1;
  GLF.Label = "2025";
  GLF.Status = "O";
  GLF.StartDate = klv::rt::date(1, 1, 2025);
  GLF.EndDate = klv::rt::date(12, 31, 2025);
  ASSERT_EQ(GLFISCAL.add(), 0);
  JCCOST.clear();
  JCC.JobID = "120000";
  JCC.EntryMask = "01000M";
  JCC.CostCode = "01000";
  JCC.CostType = "M";
  JCC.RecordID = "12000001000M";
  JCC.CommittedCost = std::string_view("80.00");  // line 501's 50.00 and 30.00 of another order
  ASSERT_EQ(JCCOST.add(), 0);
  BoxDriver first;
  first.type("?APIB:PURCHASEORDERID:2", "PO-50").tick("?MARK100PERCENT").type("?APIB:INVOICENO", "PO-ALL").press("?OK");
  EXPECT_EQ(run_new(first), RequestCompleted);
  // An invoice of another batch entered after it stays unposted (new invoices are
  // numbered above it).
  APBATCH.clear();
  APB.BatchID = 4;
  APB.SortID = 4;
  APB.UserID = "ADM";
  ASSERT_EQ(APBATCH.add(), 0);
  add_invoice(8, "OTHER", {});
  APIB.BatchNo = "4";
  ASSERT_EQ(APINVB.put(), 0);
  TAGQUE.free();
  ToggleTag(TAGQUE, 3);
  POSTTYPE = 9;
  {
    BoxDriver posting;
    klvmisc::PostUnasked();
    posting.verify_done();
  }
  ASSERT_EQ(POSTTYPE, 99);

  // Line 501: 10 x 5.00 and the order's 4.00 of tax; line 502: 4 x 25.00.
  const auto a = order_line(501), b = order_line(502);
  EXPECT_EQ(a.QtyInvoiced.to_double(), 10.0);
  EXPECT_EQ(money(a.AmountInvoiced), "54.00");
  EXPECT_EQ(a.Reconciliation, 2);
  EXPECT_EQ(b.QtyInvoiced.to_double(), 4.0);
  EXPECT_EQ(money(b.AmountInvoiced), "100.00");
  EXPECT_EQ(b.Reconciliation, 2);
  POMASTER.clear();
  POM.POID = 50;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  EXPECT_EQ(money(POM.AmountReconciled), "154.00");
  EXPECT_EQ(POM.QuantityReconciled.to_double(), 14.0);
  JCCOST.clear();
  JCC.RecordID = "12000001000M";
  ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
  EXPECT_EQ(money(JCC.CommittedCost), "30.00");
  EXPECT_EQ(money(JCC.CostToDate), "54.00");

  // A second invoice on the order: marking it fully received bills nothing, and a line
  // cannot be billed again.
  BoxDriver second;
  second.type("?APIB:PURCHASEORDERID:2", "PO-50")
      .tick("?MARK100PERCENT")
      .answer("OK", "No Taxable Line Items")  // nothing billed carries the order's tax
      .then([](Window&) {
        EXPECT_EQ(money(APIB.ApprovedAmount), "0.00");
        EXPECT_EQ(order_line(501).QtyThisInvoice.to_double(), 0.0);
        EXPECT_EQ(order_line(502).QtyThisInvoice.to_double(), 0.0);
      })
      .select_row("?LIST", 1)
      .press("?CHANGE")
      .answer("OK", "This line item has already been fully reconciled.")
      .press("?CANCEL");
  APBATCH.clear();
  APB.BatchID = 4;
  ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  klvap::invoices::ReconcilePO = 1;
  run_form(InsertRecord);
  second.verify_done();
  EXPECT_EQ(money(order_line(501).AmountInvoiced), "54.00");
}

TEST_F(POChoiceTest, ThePickerChoosesAnOrder) {
  BoxDriver script;
  script.press("?CALLLOOKUP:4")
      .expect_window("Purchase Orders")
      .then([](Window& w) { EXPECT_EQ(w.control("?Browse:1").row_count(), 3); })  // not the commitment
      .select_row("?Browse:1", "PO-60")
      .press("?Select:2")
      .then([](Window&) {
        EXPECT_EQ(APIB.POID, 60u);
        EXPECT_EQ(clip(APIB.PurchaseOrderID), "PO-60");
        EXPECT_EQ(APIB.VendorID, 8u);
        EXPECT_EQ(REPORTFILTER.str(), std::string(REPORTFILTER.size(), ' '));
      })
      .press("?CANCEL");
  run_new(script);
}

TEST_F(POChoiceTest, CommitmentsAndReconciledOrdersAreRefused) {
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID:2", "SC-1")
      .answer("OK", "Subcontract Commitment")
      .then([](Window&) {
        EXPECT_EQ(APIB.POID, 0u);
        EXPECT_EQ(clip(APIB.PurchaseOrderID), "");
      })
      .type("?APIB:PURCHASEORDERID:2", "PO-70")
      .answer("OK", "already been fully reconciled")
      .then([](Window&) {
        EXPECT_EQ(APIB.POID, 0u);
        EXPECT_EQ(clip(APIB.PurchaseOrderID), "");
      })
      .press("?CANCEL");
  run_new(script);
  ASSERT_GE(script.boxes.size(), 2u);
  EXPECT_EQ(script.boxes[0].title, "Wrong Record Type Selected");
  EXPECT_EQ(script.boxes[1].title, "PO Already Reconciled");
}

TEST_F(POChoiceTest, SwitchingUndoesTheFirstOrderAndNoKeepsIt) {
  BoxDriver script;
  klv::rt::ULong id = 0;
  script.type("?APIB:PURCHASEORDERID:2", "PO-50")
      .then([&](Window&) {
        // A line billed and linked, as a reconciliation leaves it.
        id = APIB.InvoiceID;
        order_line(501);
        POD.QtyThisInvoice = 2;
        POD.PreTaxThisInvoice = std::string_view("10.00");
        POD.TotalThisInvoice = std::string_view("10.00");
        ASSERT_EQ(PODETAIL.put(), 0);
        link(id, 501, "2");
      })
      .type("?APIB:PURCHASEORDERID:2", "PO-60")
      .answer("&No", "Purchase Order Number PO-50 will be deleted")
      .then([](Window&) {
        EXPECT_EQ(clip(APIB.PurchaseOrderID), "PO-50");
        EXPECT_EQ(APIB.POID, 50u);
        EXPECT_EQ(order_line(501).QtyThisInvoice.to_double(), 2.0);
      })
      .type("?APIB:PURCHASEORDERID:2", "PO-60")
      .answer("&Yes")
      .then([&](Window&) {
        EXPECT_EQ(APIB.POID, 60u);
        EXPECT_EQ(APIB.VendorID, 8u);
        EXPECT_EQ(order_line(501).QtyThisInvoice.to_double(), 0.0);
        EXPECT_EQ(links_of(id), 0);
      })
      .press("?CANCEL");
  run_new(script);
  EXPECT_EQ(script.boxes[0].title, "Switch to Different Purchase Order?");
}

TEST_F(POChoiceTest, AnOrderAnotherInvoiceBillsIsAskedForFirstAndItsValuesStay) {
  const auto other = add_invoice(7, "OTHER", {});
  ASSERT_TRUE(read_invoice(other));
  APIB.POID = 50;
  ASSERT_EQ(APINVB.put(), 0);
  // What the other invoice, open elsewhere, bills on the order.
  order_line(501);
  POD.QtyThisInvoice = 3;
  POD.PreTaxThisInvoice = std::string_view("15.00");
  ASSERT_EQ(PODETAIL.put(), 0);
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID:2", "PO-50")
      .answer("&No", "being reconciled|by another invoice")
      .then([](Window&) { EXPECT_EQ(APIB.POID, 0u); })
      .type("?APIB:PURCHASEORDERID:2", "PO-50")
      .answer("&Yes")
      .then([](Window&) {
        EXPECT_EQ(APIB.POID, 50u);
        EXPECT_EQ(order_line(501).QtyThisInvoice.to_double(), 3.0);
      })
      .press("?CANCEL");
  run_new(script);
  EXPECT_EQ(script.boxes[0].title, "Reconcile Purchase Order?");
}

TEST_F(POChoiceTest, ALineBilledInFullElsewhereCannotBeReconciled) {
  const auto other = add_invoice(7, "OTHER", {});
  link(other, 501, "10");
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID:2", "PO-50")
      .select_row("?LIST", 1)
      .press("?CHANGE")
      .answer("OK", "already been fully reconciled")
      .press("?CANCEL");
  run_new(script);
  EXPECT_EQ(script.boxes.back().title, "Cannot Reconcile");
}

TEST_F(POChoiceTest, InCanadaThePSTLeftGoesToTheFirstPSTLineAndInventoryTakesTheItemsPlace) {
  COUNTRY = "Canada";
  INMASTER.clear();
  INM.ItemID = "BOLT";
  INM.StockUnit = "EA";
  INM.DefaultLocationID = "MAIN";
  INM.DefaultBinID = "A1";
  ASSERT_EQ(INMASTER.add(), 0);
  add_order_line({503, 50, "Inventory", "3", 2.0, 0, "BOLT"});
  POMASTER.clear();
  POM.POID = 50;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.OtherCharges = std::string_view("7.00");   // the order's PST
  POM.DiscountAmount = std::string_view("7.50");  // its GST
  ASSERT_EQ(POMASTER.put(), 0);
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID:2", "PO-50")
      .tick("?MARK100PERCENT")
      .then([](Window&) {
        EXPECT_EQ(money(APIB.VATAXAMOUNT), "7.50");
        EXPECT_EQ(money(APIB.PSTAMOUNT), "7.00");
        const auto a = order_line(501), b = order_line(502), c = order_line(503);
        EXPECT_EQ(money(a.PSTThisInvoice) + " " + money(b.PSTThisInvoice) + " " + money(c.PSTThisInvoice),
                  "7.00 0.00 0.00");
        EXPECT_EQ(clip(c.LocationID), "MAIN");
        EXPECT_EQ(clip(c.BinID), "A1");
        EXPECT_EQ(money(c.PreTaxThisInvoice), "6.00");
      })
      .press("?CANCEL");
  run_new(script);
}

struct MarkCase {
  const char* name;
  const char* poTax;
  const char* freight;
  const char* tax501, *tax502, *ship501, *ship502;
};

class MarkTest : public POChoiceTest, public ::testing::WithParamInterface<MarkCase> {};

// PO-50: line 501 10 x 5.00 taxable, line 502 4 x 25.00 not taxable; 8 percent tax.
TEST_P(MarkTest, TaxAndShippingAreCappedAndTheRemainderGoesToTheFirstTaxableLine) {
  const auto c = GetParam();
  POMASTER.clear();
  POM.POID = 50;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.TaxAmount = std::string_view(c.poTax);
  POM.FreightAmount = std::string_view(c.freight);
  ASSERT_EQ(POMASTER.put(), 0);
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID:2", "PO-50")
      .tick("?MARK100PERCENT")
      .then([&](Window&) {
        const auto a = order_line(501), b = order_line(502);
        EXPECT_EQ(a.QtyThisInvoice.to_double(), 10.0);
        EXPECT_EQ(money(a.PreTaxThisInvoice), "50.00");
        EXPECT_EQ(money(b.PreTaxThisInvoice), "100.00");
        EXPECT_EQ(money(a.FreightThisInvoice), c.ship501);
        EXPECT_EQ(money(b.FreightThisInvoice), c.ship502);
        EXPECT_EQ(a.ApplyShipping, 1);
      })
      .tick("?MARK100PERCENT", false)
      .then([](Window&) {
        EXPECT_EQ(order_line(501).QtyThisInvoice.to_double(), 0.0);
        EXPECT_EQ(money(order_line(502).TotalThisInvoice), "0.00");
      })
      .tick("?MARK100PERCENT")
      .then([&](Window&) {
        EXPECT_EQ(money(order_line(501).TaxThisInvoice), c.tax501);
        EXPECT_EQ(money(order_line(502).TaxThisInvoice), c.tax502);
      })
      .press("?CANCEL");
  run_new(script);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkTest,
    ::testing::Values(MarkCase{"Capped", "3.00", "0", "3.00", "0.00", "0.00", "0.00"},
                      MarkCase{"Remainder", "4.50", "0", "4.50", "0.00", "0.00", "0.00"},
                      MarkCase{"Shipping", "4.00", "15.00", "4.00", "0.00", "5.00", "10.00"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace invoices_po_choice_test
