// The distribution line form's entry rules that talk to the user: important notes, the
// vendor preference reminder, change orders typed on a line, the detail type's keypad
// keys, and an inventory item priced from the vendor's catalogue with its units.
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "line_form_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_line_form_entry_test {

namespace {

using namespace line_form_test;
using klv::ui::Window;
namespace Key = klv::ui::Key;

void add_note(const char* file, const char* entity, const char* job, const char* heading, const std::string& text,
              const char* flags) {
  NOTES.clear();
  NOTE.FileName = file;
  NOTE.EntityID = entity;
  NOTE.JobID = job;
  NOTE.Heading = heading;
  NOTE.Note = text;
  NOTE.RemindFlags = flags;
  ASSERT_EQ(NOTES.add(), 0) << NOTES.error();
}

TEST_F(LineFormTest, ImportantNotesAndTheVendorPreference) {
  add_budget({"10000", "0400S", "Drywall subcontract", "0", "0", 0, 22});
  APVENDORALIAS.clear();
  APVENDOR.clear();
  APV.VendorID = 22;
  APV.VendorName = "Wallboard Pros";
  ASSERT_EQ(APVENDOR.add(), 0);
  APV.VendorID = 10;  // the invoice's vendor again in the buffer
  APV.VendorName = "Ridge Lumber";
  add_note("", "", "10000", "Gate code", "Use the north gate", "A");
  add_note("", "", "10000", "Old", "Not important", "B");
  add_note("JCCost", "100000400S", "", "Scope", "Taping included", "A");
  APB.DEFAULTDETAILTYPE = "Job";
  BoxDriver s;
  s.type("?APDB:JobID", "10000")
      .answer("&OK", "Gate code|Use the north gate")
      .type("?APDB:CostCode", "0400S")
      .answer("&OK", "Cost Code 0400S on this job has been associated with|vendor 22 (Wallboard Pros).")
      .answer("&OK", "Scope|Taping included")
      .press("?CANCEL");
  run(InsertRecord);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 3u);
  EXPECT_EQ(s.boxes[0].title, "Important Job Note");
  EXPECT_EQ(s.boxes[0].icon_name, "~bell.ico");
  EXPECT_EQ(s.boxes[1].title, "Vendor Preference Reminder");
  EXPECT_EQ(s.boxes[2].title, "Important Cost Code Note");
}

TEST_F(LineFormTest, ATypedChangeOrderNeedsALineForTheCostCode) {
  add_change_order("10000", "CO-7", "0200S", "100.00", "0");
  const auto onCode = add_change_order("10000", "CO-8", "0100M", "100.00", "0");
  APIB.JobID = "10000";
  BoxDriver s;
  s.type("?APDB:CostCode", "0100")
      .type("?APDB:ChangeOrder", "CO-7")
      .answer("&OK", "No change orders were found for cost code 0100M.")
      .then([](Window&) {
        EXPECT_EQ(klvdata::APDB.ChangeOrder, "");
        EXPECT_EQ(klvdata::APDB.ChangeOrderID, 0u);
      })
      .type("?APDB:ChangeOrder", "CO-8")
      .then([onCode](Window& w) {
        EXPECT_EQ(klvdata::APDB.ChangeOrderID, static_cast<klv::rt::ULong>(onCode));
        EXPECT_EQ(w.control("?DISTRIBUTION4").shown(), "Change CO-8");
      })
      .press("?CANCEL");
  run(InsertRecord);
  s.verify_done();
}

TEST_F(LineFormTest, KeypadKeysPickTheDetailType) {
  struct Case {
    int key;
    const char* field;
  } cases[] = {{Key::Keypad0 + 5, "?APDB:JobID"},
               {Key::Keypad0 + 6, "?APDB:ControlAccount"},
               {Key::Keypad0 + 3, "?APDB:ItemID"},
               {Key::KeypadPoint, "?APDB:EquipmentID"}};
  for (const auto& c : cases) {
    BoxDriver s;
    s.key("?APDB:DETAILTYPE", c.key)
        .then([&c](Window& w) {
          EXPECT_EQ(w.focus()->equate(), c.field);
          EXPECT_FALSE(w.control(c.field).hidden);
        })
        .press("?CANCEL");
    run(InsertRecord);
    s.verify_done();
  }
}

TEST_F(LineFormTest, InventoryItemPricedFromTheVendorsCatalogueWithItsUnits) {
  add_location("MAIN", "Main warehouse");
  add_bin("MAIN", "B2", "Bay two");
  add_item("PIPE-4", "PVC pipe 4 in", 0, "3.00");
  INVENDOR.clear();
  INV.ItemID = "PIPE-4";
  INV.VendorID = 10;
  INV.UnitName = "FT";
  INV.UnitPrice = "2.75";
  ASSERT_EQ(INVENDOR.add(), 0) << INVENDOR.error();
  INCNVRT.clear();
  INC.ItemID = "PIPE-4";
  INC.UnitName = "BDL";
  INC.Factor = 20;
  ASSERT_EQ(INCNVRT.add(), 0) << INCNVRT.error();
  APB.DEFAULTDETAILTYPE = "Inventory";
  BoxDriver s;
  s.type("?APDB:QUANTITY", "10")
      .type("?APDB:ItemID", "PIPE-4")
      .then([](Window& w) {
        EXPECT_EQ(klvdata::APDB.UnitName, "FT");
        EXPECT_EQ(klvdata::APDB.UnitCost, "2.75");
        EXPECT_EQ(klvdata::APDB.Amount, "27.50");
        EXPECT_EQ(klvdata::APDB.Description, "PVC pipe 4 in");
        EXPECT_TRUE(w.control("?SerialNumber").hidden);
        EXPECT_EQ(w.control("?LOCALUNITNAME").row_count(), 2);
      })
      .choose("?LOCALUNITNAME", 2)
      .type("?APDB:LocationID", "MAIN")
      .type("?APDB:BinID", "B2")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?DISTRIBUTION2").shown(), "Main warehouse");
        EXPECT_EQ(w.control("?DISTRIBUTION3").shown(), "Bay two");
      })
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_line(APDB.DetailID));
  EXPECT_EQ(APDB.UnitName, "BDL");
  EXPECT_EQ(APDB.AccountDisplay, "Inventory   PIPE-4   PVC pipe 4 in");
}

// Warnings beep only when the user wants sounds.
TEST_F(LineFormTest, BeepsOnlyWithAudibleBeeps) {
  add_job("20000", "Closed Yard", 1, 1);
  APB.DEFAULTDETAILTYPE = "Job";
  for (int audible : {0, 1}) {
    GLO::AudibleBeeps = static_cast<klv::rt::Byte>(audible);
    BoxDriver s;
    s.type("?APDB:JobID", "20000").answer("&OK").press("?CANCEL");
    run(InsertRecord);
    s.verify_done();
    EXPECT_EQ(s.sounds(), audible);
  }
}

TEST_F(LineFormTest, UnsignedSubcontractWarning) {
  company([](SYSTEMS_Record& s) { s.WarnUnsignedContract = 1; });
  add_budget({"10000", "0500S", "Electrical subcontract"});
  JCC.ContractDate = 46000;  // a contract date, no signed contract received
  ASSERT_EQ(JCCOST.put(), 0);
  APIB.JobID = "10000";
  BoxDriver s;
  s.type("?APDB:CostCode", "0500S")
      .answer("&OK", "The signed contract form for this subcontract|has not been received from the subcontractor")
      .press("?CANCEL");
  run(InsertRecord);
  s.verify_done();
}

TEST_F(LineFormTest, TheItemLookupAsksWhetherToLimitToTheVendorsCatalogue) {
  add_item("PIPE-4", "PVC pipe 4 in", 0, "3.00");
  INVENDOR.clear();
  INV.ItemID = "PIPE-4";
  INV.VendorID = 10;
  ASSERT_EQ(INVENDOR.add(), 0) << INVENDOR.error();
  APB.DEFAULTDETAILTYPE = "Inventory";
  BoxDriver s;
  s.press("?CALLLOOKUP:8")
      .answer("&Cancel", "Select from all items or just items supplied by |Vendor (10) Ridge Lumber?")
      .press("?CALLLOOKUP:8")
      .answer("&Vendor Only")
      .then([](Window&) { EXPECT_EQ(klvdata::REPORTFILTER, "Vendor 10"); })
      .select_row("?List", 1)
      .press("?Select")
      .then([](Window& w) {
        EXPECT_EQ(klvdata::REPORTFILTER, "");
        EXPECT_EQ(klvdata::APDB.ItemID, "PIPE-4");
        EXPECT_EQ(w.control("?DISTRIBUTION1").shown(), "PVC pipe 4 in");
      })
      .press("?CANCEL");
  run(InsertRecord);
  s.verify_done();
}

TEST_F(LineFormTest, GenericCompaniesHaveNoJobLines) {
  GENERIC = 1;
  APIB.JobID = "10000";
  BoxDriver s;
  s.then([](Window& w) {
     const auto& list = w.control("?APDB:DETAILTYPE");
     ASSERT_EQ(list.choice_count(), 3);
     EXPECT_EQ(list.choice_text(1), "G/L Account");
     EXPECT_EQ(klvdata::APDB.DetailType, "G/L Account");
   }).press("?CANCEL");
  run(InsertRecord);
  s.verify_done();
}

// A return (-1) of a serialized item picks the serial number from the units in stock.
TEST_F(LineFormTest, AReturnPicksItsSerialNumberFromStock) {
  add_location("MAIN", "Main warehouse");
  add_bin("MAIN", "A1", "Aisle one");
  add_item("GEN-5K", "Generator 5 kW", 1, "800.00", "MAIN", "A1");
  for (const char* number : {"SN-B", "SN-A"}) {
    INSERIAL.clear();
    INS.SerialNo = number;
    ASSERT_EQ(INSERIAL.add(), 0);
    INPURCH.clear();
    INPU.ItemID = "GEN-5K";
    INPU.SerialID = INS.SerialID;
    INPU.Quantity = 1;
    ASSERT_EQ(INPURCH.add(), 0);
  }
  APB.DEFAULTDETAILTYPE = "Inventory";
  BoxDriver s;
  s.type("?APDB:ItemID", "GEN-5K")
      .type("?APDB:QUANTITY", "-1")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?SerialNumber").hidden);
        ASSERT_EQ(w.control("?SERIALNUMBER:2").row_count(), 2);
        EXPECT_EQ(klv::rt::clip(w.control("?SERIALNUMBER:2").cell(1, 1)), "SN-A");  // by serial number
      })
      .press("?OK")
      .answer("&OK", "You must supply a serial number for serialized inventory")
      .choose("?SERIALNUMBER:2", "SN-B")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(serial_rows("SN-B"), 1);
  ASSERT_TRUE(read_line(APDB.DetailID));
  EXPECT_EQ(APDB.Quantity, -1);
  EXPECT_EQ(APDB.AccountDisplay, "Inventory   GEN-5K   Generator 5 kW     SN: SN-B");
}

// Switching a job line to an account keeps the job and cost code in the record; only the
// distribution text follows the new type.
TEST_F(LineFormTest, AnotherDetailTypeKeepsTheOtherFields) {
  const auto id = add_line([](APDETB_Record& l) {
    l.DetailType = "Job";
    l.JobID = "10000";
    l.CostCode = "0100M";
    l.Amount = "5.00";
  });
  ASSERT_TRUE(read_line(id));
  BoxDriver s;
  s.choose("?APDB:DETAILTYPE", "G/L Account")
      .then([](Window& w) {
        EXPECT_EQ(w.focus()->equate(), "?APDB:ControlAccount");
        EXPECT_TRUE(w.control("?APDB:JobID").hidden);
      })
      .type("?APDB:ControlAccount", "5000")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_line(id));
  EXPECT_EQ(APDB.DetailType, "G/L Account");
  EXPECT_EQ(APDB.JobID, "10000");
  EXPECT_EQ(APDB.CostCode, "0100M");
  EXPECT_EQ(APDB.AccountDisplay, "Account   5000   Office Supplies");
}

// Inactive equipment chosen in the lookup asks in one line; No empties the equipment.
TEST_F(LineFormTest, InactiveEquipmentFromTheLookup) {
  add_equipment("EX-1", "Excavator 320", 0);
  APB.DEFAULTDETAILTYPE = "Equipment";
  BoxDriver s;
  s.press("?CALLLOOKUP:3")
      .select_row("?List", 1)
      .press("?Select")
      .answer("&No", "Equipment EX-1 has been marked 'Inactive', are you sure you want to assign this line item to "
                     "this piece of equipment")
      .then([](Window& w) {
        EXPECT_EQ(klvdata::APDB.EquipmentID, "");
        EXPECT_EQ(w.focus()->equate(), "?APDB:EquipmentID");
      })
      .press("?CANCEL");
  run(InsertRecord);
  s.verify_done();
}

// The history key (Ctrl+`) in a field repeats the value of the last line saved.
TEST_F(LineFormTest, TheHistoryKeyRepeatsTheLastLine) {
  APIB.JobID = "10000";
  {
    BoxDriver s;
    s.type("?APDB:CostCode", "0100").type("?APDB:AMOUNT", "12").press("?OK");
    ASSERT_EQ(run(InsertRecord), RequestCompleted);
    s.verify_done();
  }
  BoxDriver s;
  s.focus("?APDB:CostCode")
      .key("?APDB:CostCode", 704)
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?APDB:CostCode").shown()), "0100M"); })
      .press("?CANCEL");
  run(InsertRecord);
  s.verify_done();
}

}  // namespace

}  // namespace invoices_line_form_entry_test
