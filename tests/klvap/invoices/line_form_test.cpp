// The distribution line form through the script driver: a line of each detail type, the
// starting type of a new line, the automatic cancels, the over-budget question, the
// inactive and closed jobs, control accounts, serial numbers, GST/PST.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window_manager.hpp"

#include "line_form_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_line_form_test {

namespace {

using namespace line_form_test;
using klv::ui::Window;
namespace Key = klv::ui::Key;

TEST_F(LineFormTest, JobLineFromTheInvoiceJobWithACompletedCostCode) {
  APIB.JobID = "10000";
  BoxDriver s;
  s.expect_window("Adding Invoice Detail")
      .then([](Window& w) {
        EXPECT_EQ(w.focus()->equate(), "?APDB:JobID");
        EXPECT_EQ(w.control("?DISTRIBUTION1").shown(), "Harbor Street Offices");
        EXPECT_TRUE(w.control("?APDB:ControlAccount").hidden);
      })
      .type("?APDB:CostCode", "01")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APDB:CostCode").shown(), "0100M");
        EXPECT_EQ(w.control("?DISTRIBUTION2").shown(), "Framing material");
      })
      .type("?APDB:QUANTITY", "4")
      .type("?APDB:UNITCOST", "2.5")
      .then([](Window& w) {
        EXPECT_EQ(klv::rt::trim(w.control("?APDB:AMOUNT").shown()), "10.00");
        EXPECT_EQ(klv::rt::trim(w.control("?APDB:TOTALAMOUNT").shown()), "10.00");
      })
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  const auto id = APDB.DetailID;
  ASSERT_TRUE(read_line(id));
  EXPECT_EQ(APDB.InvoiceID, APIB.InvoiceID);
  EXPECT_EQ(APDB.DetailType, "Job");
  EXPECT_EQ(APDB.JobID, "10000");
  EXPECT_EQ(APDB.CostCode, "0100M");
  EXPECT_EQ(APDB.Amount, "10.00");
  EXPECT_EQ(APDB.AccountDisplay, "Job   10000   Harbor Str     0100M   Framing material");
  EXPECT_EQ(DECIMALVARIABLE, "10.00");
  EXPECT_EQ(MOD::LineSaved, 1);
  EXPECT_EQ(MOD::TaxPending, 1);  // the total differs from the one at open
}

TEST_F(LineFormTest, ANewLineStartsFromTheVendorAccountOrTheBatchType) {
  APIB.JobID = "";
  APV.DefaultAccount = "5000";
  {
    BoxDriver s;
    s.then([](Window& w) {
       EXPECT_EQ(w.control("?APDB:DETAILTYPE").shown(), "G/L Account");
       EXPECT_EQ(w.control("?APDB:ControlAccount").shown(), "5000");
       EXPECT_TRUE(w.control("?APDB:JobID").hidden);
     }).press("?CANCEL");
    EXPECT_EQ(run(InsertRecord), RequestCancelled);
    s.verify_done();
  }
  APV.DefaultAccount = "";
  APB.DEFAULTDETAILTYPE = "Equipment";
  BoxDriver s;
  s.then([](Window& w) { EXPECT_FALSE(w.control("?APDB:EquipmentID").hidden); }).press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  s.verify_done();
  APDETB.clear();
  EXPECT_EQ(APDETB.records(), 0);  // the cancelled lines left no row
}

TEST_F(LineFormTest, TabbingIntoADependentFieldWithItsFirstFieldEmptyCancels) {
  struct Case {
    const char* type;
    const char* field;
  } cases[] = {{"Job", "?APDB:CostCode"}, {"Equipment", "?APDB:CostCategory"}, {"G/L Account", "?APDB:QUANTITY"}};
  for (const auto& c : cases) {
    MOD::RepeatAdd = 1;
    APB.DEFAULTDETAILTYPE = c.type;
    BoxDriver s;
    s.focus(c.field);
    EXPECT_EQ(run(InsertRecord), RequestCancelled) << c.field;
    s.verify_done();
    EXPECT_EQ(MOD::RepeatAdd, 0) << c.field;
  }
}

TEST_F(LineFormTest, GLAccountLineWarnsOfControlAccountsAndRefusesCurrentEarnings) {
  company([](SYSTEMS_Record& s) {
    s.APAccount = "2000";
    s.LaborCostsAccount = "2000";
    s.CurrentEarningsAccount = "3900";
  });
  add_account("2000", "Accounts Payable");
  add_account("3900", "Current Earnings");
  BoxDriver s;
  s.type("?APDB:ControlAccount", "2000")
      .answer("&OK",
              "You have entered an account number which|is currently set up as a Control Account|for Accounts "
              "Payable.||If you post directly to this account, by-|passing the Accounts Payable Ledger, |you run "
              "the risk of losing the balance |between the General Ledger and the |Accounts Payable Ledger!")
      .type("?APDB:ControlAccount", "3900")
      .answer("&OK", "You have entered the account number which is |currently set up as the Current Earnings "
                     "account.  |This account CANNOT be posted to directly.")
      .then([](Window& w) {
        EXPECT_EQ(klvdata::APDB.ControlAccount, "");
        EXPECT_EQ(w.focus()->equate(), "?APDB:ControlAccount");
      })
      .type("?APDB:ControlAccount", "5000")
      .type("?APDB:AMOUNT", "42.10")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 2u);
  EXPECT_EQ(s.boxes[0].title, "Control Account Entered");
  EXPECT_EQ(s.boxes[1].title, "Current Earnings Account Entered");
  ASSERT_TRUE(read_line(APDB.DetailID));
  EXPECT_EQ(APDB.AccountDisplay, "Account   5000   Office Supplies");
  EXPECT_EQ(APDB.Amount, "42.10");
}

TEST_F(LineFormTest, OKRefusesAnAccountThatIsNotOnFile) {
  const auto id = add_line([](APDETB_Record& l) {
    l.DetailType = "G/L Account";
    l.ControlAccount = "7777";
    l.Amount = "5.00";
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.expect_window("Changing Invoice Detail")
      .press("?OK")
      .answer("&OK", "Account 7777 is not a valid |General Ledger account number.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APDB:ControlAccount"); })
      .press("?CANCEL");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  s.verify_done();
  EXPECT_EQ(MOD::LineSaved, 0);
}

// The over-budget question at OK: 100.00 on a budget of 1000.00 with 900.00 spent saves,
// 100.01 asks; a budget of zero never asks; without the batch setting nothing is asked.
TEST_F(LineFormTest, OverBudgetBoundary) {
  struct Case {
    const char* code;
    const char* amount;
    int warn;
    bool asks;
  } cases[] = {{"0100M", "100.00", 1, false},
               {"0100M", "100.01", 1, true},
               {"0200S", "999.00", 1, false},
               {"0100M", "500.00", 0, false}};
  for (const auto& c : cases) {
    APB.WARNOVERBUDGET = static_cast<klv::rt::Byte>(c.warn);
    const auto id = add_line([&](APDETB_Record& l) {
      l.DetailType = "Job";
      l.JobID = "10000";
      l.CostCode = c.code;
      l.Amount = std::string_view(c.amount);
    });
    ASSERT_TRUE(read_line(id));
    BoxDriver s;
    s.press("?OK");
    if (c.asks)
      s.answer("&No",
               "Applying this cost of $100.01 to cost code 0100M on|job 10000 will cause the cost code to go over "
               "budget.|The current budget is $1,000.00.|The current cost to date is $900.00.|Do you wish to "
               "continue to save this line item?")
          .press("?OK")
          .answer("&Yes");
    EXPECT_EQ(run(ChangeRecord), RequestCompleted) << c.amount;
    s.verify_done();
    if (c.asks) {
      ASSERT_EQ(s.boxes.size(), 2u);
      EXPECT_EQ(s.boxes[0].title, "Confirm Over-Budget");
    } else {
      EXPECT_TRUE(s.boxes.empty()) << c.code << " " << c.amount;
    }
  }
}

TEST_F(LineFormTest, AChangeOrderLineIsMeasuredAgainstTheChangeOrderBudgetOnly) {
  APB.WARNOVERBUDGET = 1;
  const auto co = add_change_order("10000", "CO-1", "0100M", "50.00", "40.00");
  const auto id = add_line([&](APDETB_Record& l) {
    l.DetailType = "Job";
    l.JobID = "10000";
    l.CostCode = "0100M";
    l.ChangeOrder = "CO-1";
    l.ChangeOrderID = static_cast<klv::rt::ULong>(co);
    l.Amount = "20.00";  // within the cost code's budget, over the change order's
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.then([](Window& w) { EXPECT_EQ(w.control("?DISTRIBUTION4").shown(), "Change CO-1"); })
      .press("?OK")
      .answer("&No",
              "Applying this cost of $20.00 to change order CO-1|on cost code 0100M on job 10000 will cause the "
              "change |order to go over budget.|The change order budget is $50.00.|The current cost to date is "
              "$40.00.|Do you wish to continue to save this line item?")
      .press("?CANCEL");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  s.verify_done();
}

TEST_F(LineFormTest, ClosedAndInactiveJobs) {
  add_job("20000", "Closed Yard", 0, 1);
  add_job("30000", "Sleeping Site", 0, 0);
  add_budget({"30000", "0100M", "Material"});
  APB.DEFAULTDETAILTYPE = "Job";
  BoxDriver s;
  s.type("?APDB:JobID", "20000")
      .answer("&OK", "Job 20000 is closed to new transactions, please select a different Job ID.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APDB:JobID"); })
      .type("?APDB:JobID", "30000")
      .answer("&No", "Job 30000 has been marked 'Inactive', are you sure you want to assign this line item to "
                     "this job")
      .then([](Window&) {
        EXPECT_EQ(klvdata::APDB.JobID, "");
        EXPECT_EQ(MOD::InactiveJobOK, 0);
      })
      .type("?APDB:JobID", "30000")
      .answer("&Yes")
      .type("?APDB:CostCode", "0100")
      .type("?APDB:AMOUNT", "1")
      .press("?OK");  // confirmed at the field: nothing more is asked
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(s.boxes.size(), 3u);
  EXPECT_EQ(s.boxes[1].default_button, 2);  // "&No" is the default

  // An existing line of the inactive job asks at OK; No leaves the form open.
  ASSERT_TRUE(read_line(APDB.DetailID));
  BoxDriver again;
  again.press("?OK")
      .answer("&No", "Job 30000 has been marked Inactive. Are you sure|you want to charge the line item to this job?")
      .press("?CANCEL");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  again.verify_done();
}

TEST_F(LineFormTest, JobSearchByIdOrName) {
  add_job("12500", "Mill Creek Bridge");
  add_job("40000", "Mill Pond Dam");
  APB.DEFAULTDETAILTYPE = "Job";
  // A name part of one job takes it without asking.
  {
    BoxDriver s;
    s.type("?APDB:JobID", "bridge")
        .then([](Window& w) {
          EXPECT_EQ(klvdata::APDB.JobID, "12500");
          EXPECT_EQ(w.control("?DISTRIBUTION1").shown(), "Mill Creek Bridge");
        })
        .press("?CANCEL");
    run(InsertRecord);
    s.verify_done();
  }
  // Two matches open the selection; choosing nothing returns to the job.
  {
    BoxDriver s;
    s.type("?APDB:JobID", "mill")
        .expect_window("Select a Job")
        .then([](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 2); })
        .press("?Close")
        .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APDB:JobID"); })
        .press("?CANCEL");
    run(InsertRecord);
    s.verify_done();
  }
  // Nothing matches "77": filled up to 77000, which is not on file, so the job lookup opens.
  BoxDriver s;
  s.type("?APDB:JobID", "77")
      .expect_window("Select a Job")
      .then([](Window&) { EXPECT_EQ(klvdata::APDB.JobID, "77000"); })
      .press("?Close")
      .press("?CANCEL");
  run(InsertRecord);
  s.verify_done();
}

TEST_F(LineFormTest, InactiveCostCodeIsRefusedAlsoWhenSaving) {
  add_budget({"10000", "0300M", "Old code", "0", "0", 1});
  const auto id = add_line([](APDETB_Record& l) {
    l.DetailType = "Job";
    l.JobID = "10000";
    l.CostCode = "0300M";
    l.Amount = "3.00";
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.press("?OK")
      .answer("&OK", "Cost Code 0300M - Old code|has been marked inactive.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APDB:CostCode"); })
      .press("?CANCEL");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  s.verify_done();
  ASSERT_TRUE(read_line(id));
  EXPECT_EQ(APDB.CostCode, "0300M");
}

TEST_F(LineFormTest, EquipmentLineWithCategoryUnitAndMeter) {
  add_equipment("EX-1", "Excavator 320", 0);
  add_category("FUEL", "Fuel and oil");
  add_category("RENT", "Rental");
  add_equipment_cost("EX-1", "FUEL", "GAL", "M");
  APB.DEFAULTDETAILTYPE = "Equipment";
  BoxDriver s;
  s.type("?APDB:EquipmentID", "EX-1")
      .answer("&Yes", "Equipment EX-1 has been marked 'Inactive', are you sure|you want to assign this line item "
                      "to this piece of equipment")
      .then([](Window& w) { EXPECT_EQ(w.control("?DISTRIBUTION1").shown(), "Excavator 320"); })
      .type("?APDB:CostCategory", "FUEL")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?DISTRIBUTION2").shown(), "Fuel and oil");
        EXPECT_EQ(w.control("?APDB:UnitName").shown(), "GAL");
        EXPECT_FALSE(w.control("?APDB:METER").hidden);
      })
      .type("?APDB:METER", "1520")
      .type("?APDB:AMOUNT", "80")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_line(APDB.DetailID));
  EXPECT_EQ(APDB.Meter, 1520);
  EXPECT_EQ(APDB.AccountDisplay, "Equipment   EX-1   Excavator     FUEL   Fuel and oil");

  // A category the equipment has no cost row for is refused at OK.
  const auto id = add_line([](APDETB_Record& l) {
    l.DetailType = "Equipment";
    l.EquipmentID = "EX-1";
    l.CostCategory = "RENT";
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver refused;
  refused.press("?OK").answer("&OK", "Cost Category RENT is not set up|on Equipment EX-1.").press("?CANCEL");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  refused.verify_done();
}

// A serialized item: its quantity is 1, a serial number is required, and a new number is
// written to INSERIAL with the line, never for a cancelled line.
TEST_F(LineFormTest, SerialNumberRowIsWrittenOnSaveNotOnCancel) {
  add_location("MAIN", "Main warehouse");
  add_bin("MAIN", "A1", "Aisle one");
  add_item("GEN-5K", "Generator 5 kW", 1, "800.00", "MAIN", "A1");
  APB.DEFAULTDETAILTYPE = "Inventory";
  {
    BoxDriver s;
    s.type("?APDB:QUANTITY", "5")
        .type("?APDB:ItemID", "GEN-5K")
        .then([](Window& w) {
          EXPECT_EQ(klvdata::APDB.Quantity, 1);  // forced for a serialized item
          EXPECT_EQ(klvdata::APDB.LocationID, "MAIN");
          EXPECT_EQ(w.control("?DISTRIBUTION3").shown(), "Aisle one");
          EXPECT_FALSE(w.control("?SerialNumber").hidden);
        })
        .type("?SerialNumber", "SN-77")
        .press("?CANCEL");
    EXPECT_EQ(run(InsertRecord), RequestCancelled);
    s.verify_done();
    EXPECT_EQ(serial_rows("SN-77"), 0);
  }
  BoxDriver s;
  s.type("?APDB:ItemID", "GEN-5K")
      .press("?OK")
      .answer("&OK", "You must supply a serial number for serialized inventory")
      .type("?SerialNumber", "SN-77")
      .type("?APDB:QUANTITY", "2")
      .answer("&OK", "Quantity must be '1' for Serialized Inventory.")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(serial_rows("SN-77"), 1);
  ASSERT_TRUE(read_line(APDB.DetailID));
  EXPECT_NE(APDB.SerialID, 0u);
  EXPECT_EQ(APDB.Amount, "800.00");
  EXPECT_EQ(APDB.AccountDisplay, "Inventory   GEN-5K   Generator 5 kW     SN: SN-77");

  // The same number on a second line is reused.
  BoxDriver second;
  second.type("?APDB:ItemID", "GEN-5K").type("?SerialNumber", "SN-77").press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  second.verify_done();
  EXPECT_EQ(serial_rows("SN-77"), 1);
}

TEST_F(LineFormTest, CanadianLineTakesItsTaxCodeFromTheTwoBoxesAndItsTotalIncludesPST) {
  COUNTRY = "Canada";
  const auto id = add_line([](APDETB_Record& l) {
    l.DetailType = "G/L Account";
    l.ControlAccount = "5000";
    l.Amount = "100.00";
    l.PSTAmount = "7.00";
    l.Taxable = 1;
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_TRUE(w.control("?APDB:TAXABLE").hidden);
     EXPECT_TRUE(w.control("?LOC:GST").checked);
     EXPECT_TRUE(w.control("?LOC:PST").checked);
     EXPECT_EQ(klv::rt::trim(w.control("?APDB:TOTALAMOUNT").shown()), "107.00");
   })
      .tick("?LOC:GST", false)
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_line(id));
  EXPECT_EQ(APDB.Taxable, 3);
  EXPECT_EQ(APDB.TotalAmount, "107.00");
  EXPECT_EQ(MOD::TaxPending, 1);
  BoxDriver again;
  again.then([](Window& w) {
         EXPECT_FALSE(w.control("?LOC:GST").checked);
         EXPECT_TRUE(w.control("?LOC:PST").checked);
       })
      .press("?CANCEL");
  run(ChangeRecord);
  again.verify_done();
}

TEST_F(LineFormTest, UseTaxCodeShowsItsDescriptionAndTheLineItsUseTax) {
  ARTCODE.clear();
  ART.TaxCode = "DEN";
  ART.Description = "Denver use tax";
  ART.State = "CO";
  ART.LocalTax1 = "DENV";
  ASSERT_EQ(ARTCODE.add(), 0);
  PRSTATE.clear();
  PRS.StateID = "CO";
  PRS.TaxRate = "6";
  ASSERT_EQ(PRSTATE.add(), 0);
  ARTITEM.clear();
  ARTI.LocalID = "DENV";
  ARTI.TaxRate = "1.5";
  ASSERT_EQ(ARTITEM.add(), 0);
  const auto id = add_line([](APDETB_Record& l) {
    l.DetailType = "G/L Account";
    l.ControlAccount = "5000";
    l.Amount = "1000.00";
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.type("?APDB:CoPayeeName", "DEN")
      .then([](Window& w) { EXPECT_EQ(w.control("?LOC:TAXCODEDESC").shown(), "Denver use tax"); })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_line(id));
  EXPECT_EQ(APDB.UseTax, "75.00");
}

TEST_F(LineFormTest, ViewingSavesNothingAndOpensNoLookup) {
  const auto id = add_line([](APDETB_Record& l) {
    l.DetailType = "G/L Account";
    l.ControlAccount = "5000";
    l.Amount = "9.00";
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.expect_window("View Record").press("?CALLLOOKUP").press("?OK");
  EXPECT_EQ(run(ViewRecord), RequestCancelled);
  s.verify_done();
  EXPECT_EQ(MOD::LineSaved, 0);
}

TEST_F(LineFormTest, DeleteRemovesTheLineWithoutAWindow) {
  const auto id = add_line([](APDETB_Record& l) { l.DetailType = "G/L Account"; });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  EXPECT_EQ(run(DeleteRecord), RequestCompleted);
  s.verify_done();
  EXPECT_FALSE(read_line(id));
}

TEST_F(LineFormTest, TheWindowPlaceIsKeptUnderItsName) {
  struct Store : klv::ui::PositionStore {
    std::vector<std::string> stored;
    bool fetch(std::string_view, klv::ui::Placement&) override { return false; }
    void store(std::string_view procedure, const klv::ui::Placement&) override { stored.emplace_back(procedure); }
  } store;
  klv::ui::set_default_positions(&store);
  BoxDriver s;
  s.press("?CANCEL");
  run(InsertRecord);
  klv::ui::set_default_positions(nullptr);
  s.verify_done();
  EXPECT_EQ(store.stored, std::vector<std::string>{"UpdateAPDetail"});
}

}  // namespace

}  // namespace invoices_line_form_test
