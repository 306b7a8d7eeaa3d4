// The purchase order line reconciliation form: opening (invoiced to date, auto-fill,
// distribution text), the OK questions in their order, the serial numbers of serialized
// goods (conversion, counts, a single unit), location and bin, and the refused requests.
#include <gtest/gtest.h>

#include "klvap/invoices/ReconcilePODetail.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_po_line_test {

namespace {

using namespace invtest;
using klv::ui::Window;

class POLineTest : public POTest {
 protected:
  klv::rt::ULong invoice = 0;
  void SetUp() override {
    POTest::SetUp();
    invoice = add_invoice(7, "THIS", {});
  }
  // The form on an order line, the order and this invoice in their buffers.
  int run_line(klv::rt::Long line, int request = ChangeRecord, const char* remainingTax = "0") {
    POMASTER.clear();
    POM.POID = 50;
    EXPECT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    read_invoice(invoice);
    klvap::invoices::MOD::RemainingPOTax = std::string_view(remainingTax);
    order_line(line);
    GLOBALREQUEST = request;
    klvap::ReconcilePODetail();
    return GLOBALRESPONSE;
  }
  static void edit_line(klv::rt::Long id, void (*f)(PODETAIL_Record&)) {
    order_line(id);
    f(POD);
    ASSERT_EQ(PODETAIL.put(), 0);
  }
  static void add_item(const char* id, int serialized, const char* stock = "EA") {
    INMASTER.clear();
    INM.ItemID = id;
    INM.Serialized = static_cast<klv::rt::Byte>(serialized);
    INM.StockUnit = stock;
    INM.DefaultLocationID = "MAIN";
    INM.DefaultBinID = "A1";
    ASSERT_EQ(INMASTER.add(), 0);
  }
  static void add_serials(klv::rt::Long line, int n) {
    for (int i = 0; i < n; ++i) {
      PODETSER.clear();
      PODS.DetailID = line;
      PODS.SerialNo = "SN-" + std::to_string(i);
      ASSERT_EQ(PODETSER.add(), 0);
    }
  }
};

TEST_F(POLineTest, InvoicedToDateCountsOtherUnpostedInvoicesAndTheRestIsFilledIn) {
  const auto other = add_invoice(7, "OTHER", {});
  link(other, 501, "3");
  link(invoice, 501, "1");   // this invoice's own link
  link(99999, 501, "2");     // an invoice that no longer exists
  edit_line(501, [](PODETAIL_Record& l) { l.QtyInvoiced = 2; });
  BoxDriver script;
  script.expect_window("Reconciling Purchase Order Detail")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?TEMPQTYINVOICED").shown()), "5.00");
        EXPECT_EQ(POD.QtyThisInvoice.to_double(), 5.0);  // 10 ordered less 5
        EXPECT_EQ(money(POD.PreTaxThisInvoice), "25.00");
        EXPECT_EQ(money(POD.TaxThisInvoice), "3.10");  // the hand-over, not 8 percent
        EXPECT_EQ(money(POD.TotalThisInvoice), "28.10");
      })
      .press("?OK");
  EXPECT_EQ(run_line(501, ChangeRecord, "3.10"), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(order_line(501).QtyThisInvoice.to_double(), 5.0);
  EXPECT_EQ(klvap::invoices::MOD::TaxPending, 1);
  EXPECT_EQ(klvap::invoices::MOD::ShippingPending, 1);
}

TEST_F(POLineTest, TheOKQuestionsComeInOrderAndYesToOverbillingSkipsUnderbilling) {
  edit_line(501, [](PODETAIL_Record& l) {
    l.QtyRcvdNotInvoiced = 5;
    l.QtyInvoiced = 4;
    l.QtyThisInvoice = 8;
    l.PriceThisInvoice = 4;
  });
  BoxDriver script;
  script.press("?OK")
      .answer("&Yes", "The invoiced quantity (8) is more than|the number of units received on packing slips |(5)")
      .answer("&Yes", "unreconciled units on this line item")
      .answer("&Yes", "less than|the order price");
  EXPECT_EQ(run_line(501), RequestCompleted);
  script.verify_done();
  ASSERT_EQ(script.boxes.size(), 3u);
  EXPECT_EQ(script.boxes[0].title, "Possible Overbilling!");
  EXPECT_EQ(script.boxes[1].title, "Possible Overbilling!");
  EXPECT_EQ(script.boxes[2].title, "Unit Price Mismatch");
}

TEST_F(POLineTest, NoKeepsTheFormOpenOnTheEntryConcerned) {
  edit_line(501, [](PODETAIL_Record& l) {
    l.QtyRcvdNotInvoiced = 5;
    l.QtyThisInvoice = 2;
  });
  BoxDriver script;
  script.press("?OK")
      .answer("&No", "(5) is more than the invoiced quantity |(2).  This may indicate that you have |not been fully billed.")
      .then([](Window& w) { ASSERT_TRUE(w.focus()); EXPECT_EQ(w.focus()->equate(), "?POD:QTYTHISINVOICE"); })
      .type("?POD:PRICETHISINVOICE", "6")
      .press("?OK")
      .answer("&Yes", "Possible")
      .answer("&No", "greater than the |order price. This may indicate an overvbilling.")
      .then([](Window& w) { ASSERT_TRUE(w.focus()); EXPECT_EQ(w.focus()->equate(), "?POD:PRICETHISINVOICE"); })
      .press("?CANCEL");
  EXPECT_EQ(run_line(501), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(script.boxes[0].title, "Possible Underbilling!");
}

TEST_F(POLineTest, AnAmountOnlyLineIsComparedWithTheOrderTotal) {
  edit_line(502, [](PODETAIL_Record& l) {
    l.QtyThisInvoice = 0;
    l.QtyOrdered = 0;
  });
  BoxDriver script;
  script.type("?POD:PRETAXTHISINVOICE", "100.01")
      .press("?OK")
      .answer("&No", "The invoiced amount is greater than the purchase |order amount.")
      .type("?POD:PRETAXTHISINVOICE", "100")
      .press("?OK");
  EXPECT_EQ(run_line(502), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(money(order_line(502).PreTaxThisInvoice), "100.00");
}

TEST_F(POLineTest, AFactorOf12NeedsTwentyFourSerialNumbers) {
  add_item("PUMP", 1);
  INCNVRT.clear();
  INC.ItemID = "PUMP";
  INC.UnitName = "DZ";
  INC.Factor = 12;
  ASSERT_EQ(INCNVRT.add(), 0);
  add_order_line({503, 50, "Inventory", "2", 120.0, 0, "PUMP", "DZ"});
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?LOC:CONVERSIONTEXT").shown()),
                  "Due to a conversion factor for this vendor, a quantity of 24 will be added to inventory.");
        EXPECT_EQ(clip(POD.LocationID), "MAIN");  // the item's default location and bin
        EXPECT_EQ(clip(POD.BinID), "A1");
        EXPECT_TRUE(w.control("?LIST").visible());
        EXPECT_TRUE(w.control("?LOC:SERIALNO").hidden);
      })
      .press("?OK")
      .answer("OK", "one serial number for each |of the 24 units received.")
      .then([](Window&) { add_serials(503, 24); })
      .press("?OK");
  EXPECT_EQ(run_line(503), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(script.boxes[0].title, "Not Enough Serial Numbers");
}

TEST_F(POLineTest, TwoAndAHalfUnitsNeverPassTheSerialCount) {
  add_item("PUMP", 1);
  add_order_line({503, 50, "Inventory", "5", 10.0, 0, "PUMP", "EA"});
  edit_line(503, [](PODETAIL_Record& l) {
    l.QtyThisInvoice = std::string_view("2.5");
    l.LocationID = "MAIN";
    l.BinID = "A1";
  });
  add_serials(503, 2);
  BoxDriver script;
  script.press("?OK")
      .answer("OK", "of the 2.5 units received.")
      .then([](Window&) { add_serials(503, 1); })
      .press("?OK")
      .answer("OK", "only one serial number for each |of the 2.5 units")
      .press("?CANCEL");
  EXPECT_EQ(run_line(503), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(script.boxes[0].title, "Not Enough Serial Numbers");
  EXPECT_EQ(script.boxes[1].title, "Too Many Serial Numbers");
}

TEST_F(POLineTest, OneUnitTakesItsNumberInTheEntryAndANewNumberMakesAUnit) {
  add_item("PUMP", 1);
  add_order_line({503, 50, "Inventory", "3", 10.0, 0, "PUMP", "EA"});
  edit_line(503, [](PODETAIL_Record& l) { l.QtyThisInvoice = 3; });
  add_serials(503, 3);
  BoxDriver script;
  script.then([](Window& w) { EXPECT_TRUE(w.control("?LIST").visible()); })
      .type("?POD:QTYTHISINVOICE", "1")
      .then([](Window& w) {
        // Lowered to one unit: the rows go, the single entry takes their place.
        EXPECT_EQ(PODETSER.records(), 0);
        EXPECT_TRUE(w.control("?LIST").hidden || !w.control("?LIST").visible());
        EXPECT_TRUE(w.control("?LOC:SERIALNO").visible());
      })
      .type("?LOC:SERIALNO", "")
      .press("?OK")
      .answer("OK", "You must supply a serial number for serialized inventory.")
      .type("?LOC:SERIALNO", "new-77")
      .press("?OK");
  EXPECT_EQ(run_line(503), RequestCompleted);
  script.verify_done();
  const auto l = order_line(503);
  ASSERT_NE(l.SerialID, 0);
  INSERIAL.clear();
  INS.SerialID = l.SerialID;
  ASSERT_EQ(INSERIAL.get(INSERIAL.KeySerialID), 0);
  EXPECT_EQ(clip(INS.SerialNo), "NEW-77");
}

TEST_F(POLineTest, TheSerialListIsEditedInPlaceInCapitals) {
  add_item("PUMP", 1);
  add_order_line({503, 50, "Inventory", "2", 10.0, 0, "PUMP", "EA"});
  edit_line(503, [](PODETAIL_Record& l) { l.QtyThisInvoice = 2; });
  BoxDriver script;
  script.press("?INSERT")
      .type("?EIP", "abc-1")
      .key("?EIP", klv::ui::Key::Enter)
      .press("?INSERT")
      .type("?EIP", "abc-2")
      .key("?EIP", klv::ui::Key::Enter)
      .press("?OK");
  EXPECT_EQ(run_line(503), RequestCompleted);
  script.verify_done();
  std::vector<std::string> numbers;
  PODETSER.clear();
  PODS.DetailID = 503;
  PODETSER.set(PODETSER.KeyDetailID, PODETSER.KeyDetailID);
  while (PODETSER.next() == 0 && PODS.DetailID == 503) numbers.push_back(clip(PODS.SerialNo));
  EXPECT_EQ(numbers, (std::vector<std::string>{"ABC-1", "ABC-2"}));
}

TEST_F(POLineTest, ALocationEmptiedTakesItsDescriptionAway) {
  add_item("PIPE", 0);
  INLOC.clear();
  INL.LocationID = "MAIN";
  INL.Description = "Main yard";
  ASSERT_EQ(INLOC.add(), 0);
  add_order_line({503, 50, "Inventory", "2", 10.0, 0, "PIPE", "EA"});
  edit_line(503, [](PODETAIL_Record& l) { l.QtyThisInvoice = 2; });
  BoxDriver script;
  script.then([](Window& w) { EXPECT_EQ(clip(w.control("?LOCDESCRIPTION").shown()), "Main yard"); })
      .type("?POD:LOCATIONID", "")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?LOCDESCRIPTION").shown()), ""); })
      .press("?CANCEL");
  EXPECT_EQ(run_line(503), RequestCancelled);
  script.verify_done();
}

TEST_F(POLineTest, InsertAndDeleteAreRefused) {
  for (int request : {InsertRecord, DeleteRecord}) {
    BoxDriver script;
    script.close_message();
    EXPECT_EQ(run_line(501, request), RequestCancelled);
    script.verify_done();
    EXPECT_EQ(order_line(501).QtyThisInvoice.to_double(), 0.0);
  }
}

}  // namespace

}  // namespace invoices_po_line_test
