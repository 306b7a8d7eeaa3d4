// The purchase order line form through the script driver: the amounts, the cost type
// letters, a change order kept past the final pass, the budget test, text lines, units
// of factor 12, the vendor's catalogue row and minimum order, the priority vendors, the
// subcontractor questions, "Limit by Vendor?", the price memory; and the warning and
// priority vendor windows.
#include <string>
#include <vector>

#include "klvap/purchasing/BrowsePriorityQ.hpp"
#include "klvap/purchasing/OverBudgetWarning.hpp"
#include "klvap/purchasing/PODetailRules.hpp"
#include "klvap/linked.hpp"
#include "platform/db/database.hpp"

#include "po_line_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_line_form_test {

namespace {

using namespace po_line_test;
using klv::ui::Window;
namespace Key = klv::ui::Key;
namespace line = klvap::purchasing::line;

TEST_F(POLineTest, AmountsFollowQuantityAndUnitPriceAndATypedAmountGivesTheMissingFactor) {
  struct Case {
    const char* qty;
    const char* price;
    const char* amount;  // typed last, "" none
    const char* savedQty;
    double savedPrice;
    const char* savedAmount;
  } cases[] = {
      {"3", "0.3333", "", "3.0000", 0.3333, "1.00"},   // 0.9999 to the cent
      {"0", "5", "50", "10.0000", 5, "50.00"},         // the quantity follows
      {"4", "", "10", "4.0000", 2.5, "10.00"},          // the unit price follows
      {"2", "7", "0", "2.0000", 7, "0.00"},             // an amount of 0 leaves quantity and price
  };
  for (const auto& c : cases) {
    BoxDriver s;
    s.type("?POD:Description", "Paper").type("?POD:Account", "5000").type("?POD:QtyOrdered", c.qty);
    if (*c.price) s.type("?POD:UnitPrice", c.price);
    if (*c.amount) s.type("?POD:TotalAmount", c.amount);
    s.press("?OK");
    ASSERT_EQ(run(InsertRecord), RequestCompleted) << c.qty << " " << c.price;
    s.verify_done();
    ASSERT_TRUE(read_line(POD.DetailID));
    EXPECT_EQ(POD.QtyOrdered, std::string_view(c.savedQty)) << c.qty;
    EXPECT_DOUBLE_EQ(POD.UnitPrice, c.savedPrice) << c.qty;
    EXPECT_EQ(POD.TotalAmount, std::string_view(c.savedAmount)) << c.qty;
    EXPECT_EQ(POD.DetailType, "G/L Account");
    EXPECT_EQ(POD.SequenceNo, 3);
    EXPECT_EQ(POD.POID, POM.POID);
  }
}

TEST_F(POLineTest, UnitPriceZeroOnOKIsRefusedWithItsMessage) {
  BoxDriver s;
  s.type("?POD:Description", "Paper")
      .type("?POD:Account", "5000")
      .press("?OK")
      .answer("&OK", "Please enter a unit price.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?POD:UnitPrice"); })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].title, "No Unit Price");
  PODETAIL.clear();
  EXPECT_EQ(PODETAIL.records(), 0);
}

TEST(POLineRules, CostTypeLettersAndTheBudgetLineId) {
  struct Case {
    const char* typed;
    const char* completed;
  } cases[] = {{"0100", "0100M"}, {"01003", "0100S"}, {"0100.", "0100E"}, {"01001", "0100L"},
               {"01006", "0100G"}, {"01009", "0100B"}, {"01002", "0100M"}, {"01004", "01004"},
               {"010", "010"},     {"0100M", "0100M"}};
  for (const auto& c : cases) EXPECT_EQ(clip(line::CompleteCostCode(c.typed, 4)), c.completed) << c.typed;
  EXPECT_EQ(line::BudgetRecordID("10000", "0100M", 4), "10000     0100      M");
  EXPECT_EQ(line::BudgetRecordID("10000", "0100M", 4).size(), 21u);
  EXPECT_EQ(line::BudgetRecordID("1", "123456SUB", 6), "1         123456    SUB");
}

TEST(POLineRules, BudgetEqualIsNotOverAndTextLinesArePlain) {
  using klv::rt::Dec;
  auto d = [](const char* t) { return *Dec::parse(t); };
  EXPECT_FALSE(line::OverBudget(d("300.00"), d("100.00"), d("600.00"), d("1000.00")));
  EXPECT_TRUE(line::OverBudget(d("300.00"), d("100.01"), d("600.00"), d("1000.00")));
  EXPECT_EQ(line::StockQuantity(d("5"), d("2"), 12).to_string(), "36");
  EXPECT_EQ(line::StockQuantity(d("0.3333"), d("0"), 3).to_string(), "0.9999");
  EXPECT_EQ(line::PlainText("\x93quoted\x94 \x95 a\x96" "b\x97" "c"), "\"quoted\" * a-b-c");
}

TEST_F(POLineTest, JobLineCompletesTheCostCodeAndKeepsATypedChangeOrderPastTheFinalPass) {
  BoxDriver s;
  s.choose("?POD:DetailType", "Job")
      .then([](Window& w) { EXPECT_FALSE(w.control("?POD:ChangeOrder").hidden); })
      .type("?POD:JobID", "10000")
      .type("?POD:CostCode", "0100")
      .then([](Window& w) {
        EXPECT_EQ(trim(w.control("?POD:CostCode").shown()), "0100M");
        EXPECT_EQ(trim(w.control("?Distribution2").shown()), "Budget 0100M");
      })
      .type("?POD:ChangeOrder", "CO1")
      .then([](Window& w) { EXPECT_EQ(trim(w.control("?ChangeOrderDescription").shown()), "Extra framing"); })
      .type("?POD:Description", "Studs")
      .type("?POD:UnitPrice", "50")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  ASSERT_TRUE(read_line(POD.DetailID));
  EXPECT_EQ(POD.JobID, "10000");
  EXPECT_EQ(POD.CostCode, "0100M");
  EXPECT_EQ(POD.ChangeOrder, "CO1");
  EXPECT_EQ(POD.CODID, ChangeOrderLine);
  EXPECT_EQ(POD.TotalAmount, "50.00");
}

TEST_F(POLineTest, AChangeOrderForAnotherCostCodeIsNotFound) {
  BoxDriver s;
  s.choose("?POD:DetailType", "Job")
      .type("?POD:JobID", "10000")
      .type("?POD:CostCode", "0200S")
      .answer("&No")  // the subcontractor question
      .type("?POD:ChangeOrder", "CO1")
      .answer("&OK", "No change orders were found for cost code 0200S.")
      .then([](Window& w) { EXPECT_EQ(trim(w.control("?POD:ChangeOrder").shown()), ""); })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  s.verify_done();
  EXPECT_EQ(POD.CODID, 0);
}

TEST_F(POLineTest, BudgetTestWarnsOnlyAboveTheBudgetAndCancelSavesNothing) {
  // Budget 1000.00, cost to date 600.00, committed 300.00: 100.00 is not over.
  {
    BoxDriver s;
    s.choose("?POD:DetailType", "Job")
        .type("?POD:JobID", "10000")
        .type("?POD:CostCode", "0100M")
        .type("?POD:Description", "Studs")
        .type("?POD:UnitPrice", "100")
        .press("?OK");
    EXPECT_EQ(run(InsertRecord), RequestCompleted);
    s.verify_done();
    EXPECT_TRUE(s.boxes.empty());
  }
  PODETAIL.clear();
  const auto saved = PODETAIL.records();
  BoxDriver s;
  s.choose("?POD:DetailType", "Job")
      .type("?POD:JobID", "10000")
      .type("?POD:CostCode", "0100M")
      .type("?POD:Description", "Studs")
      .type("?POD:UnitPrice", "100.01")
      .press("?OK")
      .expect_window("Over Budget!")
      .then([](Window& w) {
        // The first line's 100.00 was committed with its save (its order is on file).
        EXPECT_EQ(trim(w.control("?TotalCost").shown()), "1,100.01");
        EXPECT_EQ(trim(w.control("?CurrentCommitted").shown()), "400.00");
      })
      .press("?Cancel")
      .expect_window("Adding Purchase Order Detail")
      .press("?OK")
      .expect_window("Over Budget!")
      .then([](Window& w) { EXPECT_EQ(trim(w.control("?TotalCost").shown()), "1,100.01"); })
      .press("?Continue");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  PODETAIL.clear();
  EXPECT_EQ(PODETAIL.records(), saved + 1);
  EXPECT_EQ(klvap::purchasing::OverBudgetAnswer, 0);
}

TEST_F(POLineTest, AChangedLineIsTestedWithoutItsStoredAmount) {
  const auto id = add_line([](PODETAIL_Record& l) {
    l.DetailType = "Job";
    l.JobID = "10000";
    l.CostCode = "0100M";
    l.Description = "Studs";
    l.UnitPrice = 250;
    l.TotalAmount = "250.00";
  });
  ASSERT_TRUE(read_line(id));
  // 50.00 + 300.00 + 600.00 = 950.00: no warning.
  BoxDriver s;
  s.expect_window("Changing Purchase Order Detail").type("?POD:UnitPrice", "300").press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  EXPECT_EQ(klvap::purchasing::CurrentCommitted, "50.00");
  EXPECT_EQ(MOD::BudgetJobID, "10000");
  ASSERT_TRUE(read_line(id));
  EXPECT_EQ(POD.TotalAmount, "300.00");
}

TEST_F(POLineTest, ATextLineSavesOnlyItsTextItemChangeOrderAndShipping) {
  BoxDriver s;
  s.choose("?POD:DetailType", "Job")
      .type("?POD:JobID", "10000")
      .type("?POD:CostCode", "0100M")
      .type("?POD:ChangeOrder", "CO1")
      .type("?POD:ItemID", "WIDGET")
      .type("?POD:UnitPrice", "5")
      .tick("?POD:TextFlag")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?POD:JobID").visible());
        EXPECT_FALSE(w.control("?POD:Text").hidden);
      })
      .type("?POD:Text", "Deliver to the \x93north\x94 gate \x96 call first")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_line(POD.DetailID));
  EXPECT_EQ(POD.TextFlag, 1);
  EXPECT_EQ(clip(POD.Text.str()), "Deliver to the \"north\" gate - call first");
  EXPECT_EQ(POD.Description, "");
  EXPECT_TRUE(POD.QtyOrdered.is_zero());
  EXPECT_EQ(POD.UnitPrice, 0);
  EXPECT_TRUE(POD.TotalAmount.is_zero());
  EXPECT_EQ(POD.DetailType, "");
  EXPECT_EQ(POD.JobID, "");
  EXPECT_EQ(POD.CostCode, "");
  EXPECT_EQ(POD.Taxable, 0);
  EXPECT_EQ(POD.ItemID, "WIDGET");
  EXPECT_EQ(POD.ChangeOrder, "CO1");
  EXPECT_EQ(POD.ApplyShipping, 1);
}

TEST_F(POLineTest, AnInventoryLineInAUnitOfFactor12CountsStockingUnits) {
  const auto id = add_line([](PODETAIL_Record& l) {
    l.DetailType = "Inventory";
    l.ItemID = "NAIL";
    l.Description = "Framing nails";
    l.UnitName = "EA";
    l.UnitPrice = 1.5;
    l.QtyOrdered = 5;
    l.QtyInvoiced = 2;
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_FALSE(w.control("?PurchaseUnit").hidden);
     EXPECT_TRUE(w.control("?POD:UnitName").hidden);
     // The list of the item's units is named as the entry it stands for.
     EXPECT_FALSE(w.control("?POD:UnitName:Prompt").hidden);
   })
      .choose("?PurchaseUnit", "CASE")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_line(id));
  EXPECT_EQ(POD.UnitName, "CASE");
  EXPECT_EQ(POD.INVQuantity, "36.0000");  // (5 - 2) x 12
  EXPECT_EQ(POD.Reconciliation, 1);
  // Ordering nothing puts nothing on order (not (0 - 2) x 12).
  BoxDriver zero;
  zero.type("?POD:QtyOrdered", "0").press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  zero.verify_done();
  ASSERT_TRUE(read_line(id));
  EXPECT_TRUE(POD.INVQuantity.is_zero());
  EXPECT_EQ(POD.Reconciliation, 2);
}

TEST_F(POLineTest, TheVendorsCatalogueRowAppliesAndAShortQuantityIsConfirmed) {
  BoxDriver s;
  s.choose("?POD:DetailType", "Inventory")
      .type("?POD:ItemID", "NAIL")
      .then([](Window& w) {
        EXPECT_EQ(trim(w.control("?POD:UnitPrice").shown()), "12.50000");
        EXPECT_EQ(trim(w.control("?POD:QtyOrdered").shown()), "10.0000");
        EXPECT_EQ(trim(w.control("?POD:TotalAmount").shown()), "125.00");
        EXPECT_EQ(trim(w.control("?POD:VendorCatalogID").shown()), "RL-55");
        EXPECT_EQ(w.control("?PriorityList").source->records(), 2);
      })
      .type("?POD:QtyOrdered", "4")
      .answer("&Re-enter",
              "The minimum order quantity from this vendor is 10 BOX.  Do you wish to continue with your ordered "
              "quantity or re-enter the quantity?")
      .then([](Window& w) { EXPECT_EQ(trim(w.control("?POD:QtyOrdered").shown()), "10.0000"); })
      .type("?POD:QtyOrdered", "12")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].title, "Confirm Quantity");
  ASSERT_TRUE(read_line(POD.DetailID));
  EXPECT_EQ(POD.UnitName, "BOX");
  EXPECT_EQ(POD.TotalAmount, "150.00");
  EXPECT_TRUE(POD.INVQuantity.is_zero());  // BOX has no conversion of the item: left as it was
}

TEST_F(POLineTest, APriorityVendorIsHandedToTheOrderUnlessTheLineIsCancelled) {
  for (bool save : {true, false}) {
    BoxDriver s;
    s.choose("?POD:DetailType", "Inventory")
        .type("?POD:ItemID", "NAIL")
        .select_row("?PriorityList", 1)  // vendor 20, priority 1
        .press("?SELECT")
        .answer("&Yes", "Are you sure you wish to assign vendor number 20 to this purchase order?")
        .then([](Window& w) {
          EXPECT_EQ(trim(w.control("?POD:UnitPrice").shown()), "11.00000");
          EXPECT_EQ(trim(w.control("?POD:QtyOrdered").shown()), "20.0000");
        })
        .press(save ? "?OK" : "?CANCEL");
    EXPECT_EQ(run(InsertRecord), save ? RequestCompleted : RequestCancelled);
    s.verify_done();
    EXPECT_EQ(MOD::NewVendorID, save ? 20 : 0) << save;
  }
}

TEST_F(POLineTest, SubcontractCostCodeWithoutVendorAsksInBothWordings) {
  BoxDriver s;
  s.choose("?POD:DetailType", "Job")
      .type("?POD:JobID", "10000")
      .type("?POD:CostCode", "0200S")
      .answer("&No",
              "A subcontractor has not yet been assigned to Cost Code|0200S on this job. Would you like to "
              "assign|Vendor 10 (Ridge Lumber)?")
      .press("?LOOKUP:COSTCODE")
      .select_row("?List", "0200S")
      .press("?Select")
      .answer("&Yes",
              "A subcontractor has not yet been assigned to Cost |Code 0200S on this job. Would you like to "
              "assign|Vendor 10 (Ridge Lumber)?")
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 2u);
  EXPECT_EQ(s.boxes[1].title, "Assign Subcontractor to Cost Code?");
  ASSERT_TRUE(read_budget("10000", "0200S"));
  EXPECT_EQ(JCC.VendorNo, 10);  // written at once, the line not saved
}

TEST_F(POLineTest, TheItemLookupAsksLimitByVendorWhenTheVendorHasCatalogueRows) {
  BoxDriver s;
  s.choose("?POD:DetailType", "Inventory")
      .press("?LOOKUP:ITEM")
      .answer("&Cancel", "Select from all items or just items supplied by |Vendor (10) Ridge Lumber?")
      .press("?LOOKUP:ITEM")
      .answer("&Vendor Only")
      .select_row("?List", 1)
      .press("?Select")
      .then([](Window& w) { EXPECT_EQ(trim(w.control("?POD:ItemID").shown()), "NAIL"); })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  s.verify_done();
  ASSERT_GE(s.boxes.size(), 2u);
  EXPECT_EQ(s.boxes[0].title, "Limit by Vendor?");
  EXPECT_EQ(REPORTFILTER, "");
}

TEST_F(POLineTest, TheNewPriceIsSavedInTheCatalogueWhenAsked) {
  company([](SYSTEMS_Record& s) { s.POAskSaveItemPrice = 1; });
  BoxDriver s;
  s.type("?POD:ItemID", "GLUE")
      .then([](Window& w) { EXPECT_EQ(trim(w.control("?POD:UnitPrice").shown()), "4.75000"); })
      .type("?POD:Account", "5000")
      .type("?POD:UnitPrice", "5.25")
      .press("?OK")
      .answer("&Yes")
      .answer("&OK", "The price has been saved.");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_GE(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].title, "Save Unit Price?");
  EXPECT_NE(s.boxes[0].text.find("Would you like to save this price for Item GLUE of "), std::string::npos);
  EXPECT_NE(s.boxes[0].text.find("|from Vendor (10) Ridge Lumber in the Item Price File?"), std::string::npos);
  INVENDOR.clear();
  INV.ItemID = "GLUE";
  INV.VendorID = 10;
  ASSERT_EQ(INVENDOR.get(INVENDOR.KeyItemVendor), 0);
  EXPECT_EQ(INV.Price, "5.25");
  EXPECT_EQ(INV.Priority, 1);
}

TEST_F(POLineTest, TheOrderFormReachesTheLineFormByName) { EXPECT_TRUE(klvap::IsLinked("UpdatePODetail")); }

TEST_F(POLineTest, OverBudgetWarningAnswersContinueOnlyByItsButton) {
  JCC.CostToDate = "600.00";
  POD.TotalAmount = "100.01";
  klvap::purchasing::CurrentCommitted = "300.00";
  struct Case {
    bool cont;
    int answer;
  } cases[] = {{true, 0}, {false, 1}};
  for (const auto& c : cases) {
    klvap::purchasing::OverBudgetAnswer = 1;
    BoxDriver s;
    s.expect_window("Over Budget!").then([](Window& w) {
      EXPECT_EQ(trim(w.control("?TotalCost").shown()), "1,000.01");
    });
    if (c.cont)
      s.press("?Continue");
    else
      s.close_window();
    klvap::OverBudgetWarning();
    s.verify_done();
    EXPECT_EQ(klvap::purchasing::OverBudgetAnswer, c.answer);
    EXPECT_EQ(klvap::purchasing::CurrentCommitted, "300.00");
  }
}

TEST_F(POLineTest, PriorityVendorsWindowShowsGreenBarRows) {
  GLO::ListBoxGreenBar = 0xC0FFC0;
  for (int i = 1; i <= 3; ++i) {
    klvap::purchasing::PriorityQ.clear();
    klvap::purchasing::PriorityQ.buf.PQPriority = i;
    klvap::purchasing::PriorityQ.buf.PQVendorID = 10 * i;
    klvap::purchasing::PriorityQ.buf.PQVendorName = "Vendor";
    klvap::purchasing::PriorityQ.add();
  }
  BoxDriver s;
  s.expect_window("Higher Priority Vendors")
      .then([](Window& w) { EXPECT_EQ(w.control("?List").source->records(), 3); })
      .press("?Close");
  GLOBALREQUEST = SelectRecord;
  klvap::BrowsePriorityQ();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(klvap::purchasing::PriorityQ.at(1).PQVendorName_NBG, 0xC0FFC0);
  EXPECT_EQ(klvap::purchasing::PriorityQ.at(2).PQVendorName_NBG, -1);
  EXPECT_EQ(klvap::purchasing::PriorityQ.at(3).PQPrice_NBG, 0xC0FFC0);
}

TEST_F(POLineTest, ACatalogueRowThatCannotBeInsertedIsReportedAndTheLineIsSaved) {
  company([](SYSTEMS_Record& s) { s.POAskSaveItemPrice = 1; });
  klv::db::connection().exec(
      "CREATE TRIGGER klv_test_refuse BEFORE INSERT ON INVENDOR BEGIN SELECT RAISE(ABORT, 'refused'); END");
  BoxDriver s;
  s.type("?POD:ItemID", "GLUE").type("?POD:Account", "5000").press("?OK").answer("&Yes").answer("&OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 2u);
  EXPECT_NE(s.boxes[1].text.find(" Inserting INVendor"), std::string::npos) << s.boxes[1].text;
  for (const auto& b : s.boxes) EXPECT_EQ(b.text.find("The price has been saved."), std::string::npos);
  ASSERT_TRUE(read_line(POD.DetailID));
  EXPECT_EQ(POD.ItemID, "GLUE");
}

// The change-order list hands a chosen change-order line over in TEST with its cost code
// (the cost code list lists codes only); the saved line keeps it, and the next form does
// not inherit it.
TEST_F(POLineTest, AChangeOrderLineChosenFromTheChangeOrderListReachesTheSavedLineOnly) {
  BoxDriver s;
  s.choose("?POD:DetailType", "Job")
      .type("?POD:JobID", "10000")
      .press("?LOOKUP:COSTCODE")
      .then([](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 2); })  // 0100M, 0200S
      .press("?Close")
      .press("?LOOKUP:CHANGEORDER")
      .expect_window("Select a Change Order")
      .select_row("?List", "CO1")
      .press("?Select")
      .then([](Window& w) { EXPECT_EQ(trim(w.control("?POD:CostCode").shown()), "0100M"); })
      .type("?POD:Description", "Studs")
      .type("?POD:UnitPrice", "10")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_line(POD.DetailID));
  EXPECT_EQ(POD.CODID, ChangeOrderLine);
  EXPECT_EQ(POD.ChangeOrder, "CO1");
  EXPECT_EQ(TEST, 0);

  TEST = ChangeOrderLine;  // left by some other window
  BoxDriver next;
  next.choose("?POD:DetailType", "Job")
      .type("?POD:JobID", "10000")
      .type("?POD:CostCode", "0100M")
      .type("?POD:Description", "Studs")
      .type("?POD:UnitPrice", "10")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  next.verify_done();
  ASSERT_TRUE(read_line(POD.DetailID));
  EXPECT_EQ(POD.CODID, 0);
}

TEST_F(POLineTest, TheOrdersDefaultJobMakesAJobLineAndCanadaSavesTheTaxBoxes) {
  POM.DefaultJob = "10000";
  COUNTRY = "Canada";
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(trim(w.control("?POD:DetailType").shown()), "Job");
     EXPECT_EQ(trim(w.control("?Distribution1").shown()), "Harbor Street Offices");
     EXPECT_TRUE(w.control("?POD:ChangeOrder").hidden);  // until "Job" is chosen again
     EXPECT_TRUE(w.control("?POD:Taxable").hidden);
   })
      .tick("?LOC:GST", false)
      .tick("?LOC:PST", true)
      .type("?POD:CostCode", "0100M")
      .type("?POD:Description", "Studs")
      .type("?POD:UnitPrice", "10")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  const auto id = POD.DetailID;
  ASSERT_TRUE(read_line(id));
  EXPECT_EQ(POD.JobID, "10000");
  EXPECT_EQ(POD.Taxable, 3);
  BoxDriver again;
  again.then([](Window& w) {
    EXPECT_FALSE(w.control("?LOC:GST").checked);
    EXPECT_TRUE(w.control("?LOC:PST").checked);
    EXPECT_FALSE(w.control("?POD:ChangeOrder").hidden);
  }).press("?CANCEL");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  again.verify_done();
}

TEST_F(POLineTest, AViewOpensNoLookupAndOKOnlyCloses) {
  const auto id = add_line([](PODETAIL_Record& l) {
    l.DetailType = "G/L Account";
    l.Account = "5000";
    l.Description = "Paper";
    l.UnitPrice = 2;
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.expect_window("View Record").press("?LOOKUP:ACCOUNT").press("?OK");
  EXPECT_EQ(run(ViewRecord), RequestCancelled);
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
}

TEST_F(POLineTest, RepetitiveInsertSavesLineAfterLineEachWithItsOwnNumber) {
  MOD::Reinsert = 1;
  BoxDriver s;
  for (const char* d : {"Paper", "Toner"})
    s.type("?POD:Description", d).type("?POD:Account", "5000").type("?POD:UnitPrice", "3").press("?OK");
  // Saved with F10: the next line starts on the item, as the
  // first did (it started on "Text Line Item").
  s.type("?POD:Description", "Staples").type("?POD:Account", "5000").type("?POD:UnitPrice", "4").key(Key::F10);
  s.then([](Window& w) {
     EXPECT_EQ(trim(w.control("?POD:Description").shown()), "");
     ASSERT_NE(w.focus(), nullptr);
     EXPECT_EQ(w.focus()->equate(), "?POD:ItemID");
   }).press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  std::vector<long> numbers;
  PODETAIL.clear();
  POD.POID = POM.POID;
  PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID);
  while (PODETAIL.next() == 0 && POD.POID == POM.POID) numbers.push_back(POD.SequenceNo);
  EXPECT_EQ(numbers, (std::vector<long>{3, 4, 5}));
}

}  // namespace

}  // namespace purchasing_po_line_form_test
