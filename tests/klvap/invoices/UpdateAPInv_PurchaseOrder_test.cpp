// The trade invoice form on an invoice that bills a purchase order: the order's values for
// this invoice loaded at opening and taken back when a new one is abandoned, the save turning
// the billed order lines into distribution lines and links; and a save that fails writing
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "invoice_form_fixture.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_UpdateAPInv_PurchaseOrder_test {

namespace {

using namespace invtest;
using klv::ui::Window;

class PurchaseOrderFormTest : public InvoiceFormTest {
 protected:
  void SetUp() override {
    InvoiceFormTest::SetUp();
    POMASTER.clear();
    POM.POID = 50;
    POM.VendorID = 7;
    POM.PONumber = "PO-50";
    ASSERT_EQ(POMASTER.add(), 0);
    add_order_line(501, 1, "Job", "120000");
    add_order_line(502, 2, "G/L Account", "");
  }
  static void add_order_line(klv::rt::Long id, klv::rt::Long seq, const char* type, const char* job) {
    PODETAIL.clear();
    POD.POID = 50;
    POD.DetailID = id;
    POD.SequenceNo = seq;
    POD.DetailType = type;
    POD.JobID = job;
    POD.Account = "5100";
    POD.Description = std::string("Order line ") + std::to_string(id);
    POD.QtyOrdered = 10;
    POD.Taxable = 1;
    ASSERT_EQ(PODETAIL.add(), 0);
  }
  static void link(klv::rt::ULong invoice, klv::rt::ULong line, const char* qty, const char* pre) {
    POREC.clear();
    POR.DetailID = line;
    POR.InvoiceID = invoice;
    POR.LinkType = "I";
    POR.QtyReconciled = std::string_view(qty);
    POR.PreTaxReconciled = std::string_view(pre);
    POR.TotalReconciled = std::string_view(pre);
    ASSERT_EQ(POREC.add(), 0);
  }
  static PODETAIL_Record order_line(klv::rt::Long id) {
    PODETAIL.clear();
    POD.DetailID = id;
    EXPECT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    return POD;
  }
  static long links_of(klv::rt::ULong invoice) {
    long n = 0;
    POREC.clear();
    POR.InvoiceID = invoice;
    if (POREC.set(POREC.KeyInvoiceID, POREC.KeyInvoiceID) == 0)
      while (POREC.next() == 0 && POR.InvoiceID == invoice) ++n;
    return n;
  }
  // A reconciled invoice billing 2 of line 501 for 40.00.
  klv::rt::ULong reconciled_invoice() {
    const auto id = add_invoice(7, "PO-INV", {});
    EXPECT_TRUE(read_invoice(id));
    APIB.POID = 50;
    APIB.PurchaseOrderID = "PO-50";
    APIB.ApprovedAmount = std::string_view("40.00");
    APIB.PreTaxAmount = std::string_view("40.00");
    EXPECT_EQ(APINVB.put(), 0);
    link(id, 501, "2", "40.00");
    return id;
  }
};

TEST_F(PurchaseOrderFormTest, TheOrdersValuesForTheInvoiceAreLoadedAndTheSaveConvertsThem) {
  const auto id = reconciled_invoice();
  batch_in_buffer();
  BoxDriver script;
  script
      .then([&](Window& w) {
        EXPECT_EQ(klvap::invoices::ReconcilePO, 1);
        EXPECT_TRUE(w.control("?APIB:PURCHASEORDERID:2").visible());
        EXPECT_TRUE(w.control("?LINEITEMTAB").hidden);
        EXPECT_TRUE(w.control("?ENTEREDVENDOR").disabled);
        const auto l1 = order_line(501);
        EXPECT_EQ(money(l1.PreTaxThisInvoice), "40.00");
        EXPECT_EQ(l1.QtyThisInvoice.to_double(), 2.0);
        EXPECT_EQ(money(order_line(502).PreTaxThisInvoice), "0.00");
      })
      .press("?OK");
  read_invoice(id);
  EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  // One distribution line for the billed order line, its link again, the order line cleared.
  const auto lines = lines_of(id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(money(lines[0].Amount), "40.00");
  EXPECT_EQ(lines[0].Quantity.to_double(), 2.0);
  EXPECT_EQ(clip(lines[0].DetailType), "Job");
  EXPECT_EQ(clip(lines[0].AccountDisplay), "Job: 120000");
  EXPECT_EQ(clip(lines[0].Description), "Order line 501");
  EXPECT_EQ(links_of(id), 1);
  EXPECT_EQ(money(order_line(501).PreTaxThisInvoice), "0.00");
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(clip(APIB.JobID), "120000");  // the one job of what it bills
}

TEST_F(PurchaseOrderFormTest, ASerializedLineOfThreeBecomesThreeLinesAndASecondSaveReusesTheirNumbers) {
  INMASTER.clear();
  INM.ItemID = "PUMP";
  INM.Serialized = 1;
  INM.StockUnit = "EA";
  INM.Description = "Sump pump";
  ASSERT_EQ(INMASTER.add(), 0);
  PODETAIL.clear();
  POD.DetailID = 502;
  ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
  POD.ItemID = "PUMP";
  POD.DetailType = "Inventory";
  POD.UnitName = "EA";
  POD.Description = "";
  ASSERT_EQ(PODETAIL.put(), 0);
  for (const char* sn : {"SN-1", "SN-2", "SN-3"}) {
    PODETSER.clear();
    PODS.DetailID = 502;
    PODS.SerialNo = sn;
    ASSERT_EQ(PODETSER.add(), 0);
  }
  const auto id = add_invoice(7, "SER-1", {});
  ASSERT_TRUE(read_invoice(id));
  APIB.POID = 50;
  APIB.ApprovedAmount = std::string_view("100.00");
  ASSERT_EQ(APINVB.put(), 0);
  link(id, 502, "3", "100.00");
  batch_in_buffer();
  {
    BoxDriver script;
    script.press("?OK");
    read_invoice(id);
    EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
    script.verify_done();
  }
  auto lines = lines_of(id);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(money(lines[0].Amount), "33.33");
  EXPECT_EQ(money(lines[1].Amount), "33.33");
  EXPECT_EQ(money(lines[2].Amount), "33.34");
  EXPECT_EQ(money(lines[2].TotalAmount), "33.34");
  EXPECT_EQ(lines[0].Quantity.to_double(), 1.0);
  EXPECT_EQ(clip(lines[0].AccountDisplay), "PUMP  SN: SN-1");
  EXPECT_EQ(clip(lines[2].AccountDisplay), "PUMP  SN: SN-3");
  EXPECT_EQ(clip(lines[1].Description), "Sump pump");  // the item's, the order line having none
  EXPECT_EQ(INSERIAL.records(), 3);
  EXPECT_NE(lines[0].SerialID, lines[1].SerialID);
  // Opened and saved again: the same three line numbers.
  batch_in_buffer();
  {
    BoxDriver script;
    script.press("?OK");
    read_invoice(id);
    EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
    script.verify_done();
  }
  const auto again = lines_of(id);
  ASSERT_EQ(again.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(again[i].DetailID, lines[i].DetailID);
  EXPECT_EQ(INSERIAL.records(), 3);  // the units found again, not added twice
  EXPECT_EQ(links_of(id), 1);
}

// A new invoice reconciled with a purchase order opens on the order's number (the vendor
// comes from the order; it opened on the vendor group's "More"), and Tab from the number
// passes its lookup and its training video button on to the invoice number.
TEST_F(PurchaseOrderFormTest, ANewOrderInvoiceOpensOnTheOrderNumberAndTabPassesItsButtons) {
  batch_in_buffer();
  klvap::invoices::ReconcilePO = 1;
  BoxDriver script;
  script.then([](Window& w) { ASSERT_NE(w.focus(), nullptr); EXPECT_EQ(w.focus()->equate(), "?APIB:PURCHASEORDERID:2"); })
      .key(klv::ui::Key::Tab)
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APIB:INVOICENO"); })
      .press("?CANCEL");
  EXPECT_EQ(run_form(InsertRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(PurchaseOrderFormTest, AnAbandonedNewInvoiceTakesItsValuesOffTheOrder) {
  batch_in_buffer();
  klvap::invoices::ReconcilePO = 1;  // the caller's choice for a new invoice
  BoxDriver script;
  klv::rt::ULong id = 0;
  script
      .then([&](Window&) {
        // What the purchase order commands leave: the order chosen and a line billed.
        id = APIB.InvoiceID;
        APIB.POID = 50;
        link(id, 501, "3", "60.00");
        PODETAIL.clear();
        POD.DetailID = 501;
        ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
        POD.QtyThisInvoice = 3;
        POD.PreTaxThisInvoice = std::string_view("60.00");
        POD.TotalThisInvoice = std::string_view("60.00");
        ASSERT_EQ(PODETAIL.put(), 0);
      })
      .press("?CANCEL");
  EXPECT_EQ(run_form(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(links_of(id), 0);
  const auto l = order_line(501);
  EXPECT_EQ(l.QtyThisInvoice.to_double(), 0.0);
  EXPECT_EQ(money(l.TotalThisInvoice), "0.00");
}

TEST_F(PurchaseOrderFormTest, ASaveThatFailsWritesNothing) {
  const auto id = add_invoice(7, "F-1", {{"100.00"}});
  ASSERT_TRUE(read_invoice(id));
  APIB.Prepaid = 1;
  APIB.CheckNo = "1001";
  APIB.CheckingAccount = "1000";
  APIB.PaidDate = APIB.InvoiceDate;
  ASSERT_EQ(APINVB.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script
      .then([&](Window&) {
        // Another station changes the invoice meanwhile: the form's write is refused.
        APIBALIAS.clear();
        APIB1.InvoiceID = id;
        ASSERT_EQ(APIBALIAS.get(APIBALIAS.KeyInvoiceID), 0);
        APIB1.Description = "Changed elsewhere";
        ASSERT_EQ(APIBALIAS.put(), 0);
      })
      .type("?APIB:INVOICENO", "F-2")
      .press("?OK")
      .close_message()
      .press("?CANCEL");
  read_invoice(id);
  run_form(ChangeRecord);
  script.verify_done();
  EXPECT_EQ(APINVPMB.records(), 0);  // the payment went with the failed save
  EXPECT_EQ(APDETPMB.records(), 0);
  for (const auto& l : lines_of(id)) EXPECT_EQ(money(l.Payments), "0.00");
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(clip(APIB.InvoiceNo), "F-1");
}

}  // namespace

}  // namespace invoices_UpdateAPInv_PurchaseOrder_test
