// The ledgers' pickers and the vendor catalogue form, through the script driver: the rows
// each offers (its range and filter), where it starts, what Select and Close answer and
// what the buffers hold afterwards.
#include <string>
#include <vector>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvar/BROWSEARSHIPTO.hpp"
#include "siblings/klveq/BROWSEEQCOST.hpp"
#include "siblings/klveq/BROWSEEQHEADER.hpp"
#include "siblings/klvin/BROWSEINBIN.hpp"
#include "siblings/klvin/BROWSEINLOC.hpp"
#include "siblings/klvin/BROWSEINMASTER.hpp"
#include "siblings/klvin/BROWSEINVENDOR.hpp"
#include "siblings/klvin/UPDATEINVENDOR.hpp"
#include "siblings/klvm2/BROWSETAXCODES.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
using klv::rt::clip;

// Rows are read through row_text, which counts from 1. Only blank cells at the end are trimmed: an
// active machine reads "EX-1 | Excavator", while a blank cell in the middle stays, as in "GST |
// Goods and services tax |  | Yes".
std::vector<std::string> rows_of(klv::ui::Window& w) {
  std::vector<std::string> out;
  auto& list = w.control("?List");
  for (long r = 1; r <= list.row_count(); ++r) {
    std::string row = list.row_text(r);  // empty cells at the end left off
    while (row.size() >= 3 && row.compare(row.size() - 3, 3, " | ") == 0) row.resize(row.size() - 3);
    out.push_back(row);
  }
  return out;
}

// Every test starts from the rows added here. The records are global buffers, and each add leaves
// its row in them, so a test clears or sets the fields a picker starts from before calling it.
// Each test lays down its script first, then sets GLOBALREQUEST, calls the picker and reads
// GLOBALRESPONSE.
class LedgerPickers : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    // ASSERT_EQ returns from the enclosing function only, here the lambda. A failed add marks the
    // test as failed, but SetUp carries on with the next row.
    auto eq = [](const char* id, const char* d, int active) {
      EQHEADER.clear();
      EQH.EquipmentID = id;
      EQH.Description = d;
      EQH.Active = static_cast<klv::rt::Byte>(active);
      ASSERT_EQ(EQHEADER.add(), 0);
    };
    eq("EX-1", "Excavator", 1);
    eq("LD-2", "Loader", 0);
    for (auto [c, d] : {std::pair{"FUEL", "Fuel"}, {"REPAIR", "Repairs"}, {"RENT", "Rental"}}) {
      EQCODE.clear();
      EQD.CategoryID = c;
      EQD.Description = d;
      ASSERT_EQ(EQCODE.add(), 0);
    }
    // The RecordID joins both parts, such as "EX-1/REPAIR", so two categories of one machine get
    // different ids.
    auto cost = [](const char* eqId, const char* cat) {
      EQCOST.clear();
      EQC.EquipmentID = eqId;
      EQC.CostCategory = cat;
      EQC.RecordID = std::string(eqId) + "/" + cat;
      ASSERT_EQ(EQCOST.add(), 0);
    };
    // REPAIR goes in before FUEL, so a list showing FUEL first is in category order and not in the
    // order of adding. RENT belongs to LD-2 and must stay out of EX-1's list.
    cost("EX-1", "REPAIR");
    cost("EX-1", "FUEL");
    cost("LD-2", "RENT");
    auto bin = [](const char* loc, const char* b) {
      INBIN.clear();
      INBN.LocationID = loc;
      INBN.BinID = b;
      INBN.Description = std::string(loc) + " bin " + b;
      ASSERT_EQ(INBIN.add(), 0);
    };
    bin("YARD", "A1");
    bin("YARD", "B2");
    bin("SHOP", "S1");
    for (auto [item, d] : {std::pair{"PIPE-2", "Pipe 2in"}, {"VALVE-1", "Gate valve"}}) {
      INMASTER.clear();
      INM.ItemID = item;
      INM.Description = d;
      INM.UnitName = "EA";
      ASSERT_EQ(INMASTER.add(), 0);
    }
    auto catalogue = [](const char* item, long vendor, const char* catalogId) {
      INVENDOR.clear();
      INV.ItemID = item;
      INV.VendorID = vendor;
      INV.CatalogID = catalogId;
      ASSERT_EQ(INVENDOR.add(), 0);
    };
    // VALVE-1 goes in before PIPE-2 so that the order expected later is the picker's own. Vendor
    // 9's row is the one a filter on vendor 7 has to drop.
    catalogue("VALVE-1", 7, "V-7");
    catalogue("PIPE-2", 7, "P-7");
    catalogue("PIPE-2", 9, "P-9");
  }
};

TEST_F(LedgerPickers, EquipmentMarksTheInactiveAndCloseLeavesTheBuffer) {
  EQHEADER.clear();
  // The key in the buffer decides where the list opens: LD-2 is the second row, hence selected is
  // 2 below. The same key must still be there after Close.
  EQH.EquipmentID = "LD-2";
  BoxDriver s;
  s.expect_window("Select Equipment").then([](klv::ui::Window& w) {
    EXPECT_EQ(rows_of(w), (std::vector<std::string>{"EX-1 | Excavator", "LD-2 | Loader | Inactive"}));
    EXPECT_EQ(w.control("?List").selected, 2);
  }).press("?Close");
  GLOBALREQUEST = SelectRecord;
  klveq::BROWSEEQHEADER();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(clip(EQH.EquipmentID.str()), "LD-2");
}

TEST_F(LedgerPickers, CostCategoriesAreTheEquipmentsOwnWithTheirDescriptions) {
  // EQUIPFIELD names the machine whose costs are offered, and the category set in the buffer names
  // the starting row, here REPAIR in row 2.
  EQUIPFIELD = "EX-1";
  EQCOST.clear();
  EQC.CostCategory = "REPAIR";
  BoxDriver s;
  s.expect_window("Select an Equipment Cost Category").then([](klv::ui::Window& w) {
    EXPECT_EQ(rows_of(w), (std::vector<std::string>{"FUEL | Fuel", "REPAIR | Repairs"}));
    EXPECT_EQ(w.control("?List").selected, 2);
  }).select_row("?List", "FUEL").press("?Select");
  GLOBALREQUEST = SelectRecord;
  klveq::BROWSEEQCOST();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(clip(EQC.CostCategory.str()), "FUEL");
  // The test cleared this field and never set it, so EX-1 can only have come from the picker.
  EXPECT_EQ(clip(EQC.EquipmentID.str()), "EX-1");
}

TEST_F(LedgerPickers, BinsOfTheLocationOrOfAllWhenBlank) {
  struct Case {
    const char* location;
    std::vector<std::string> rows;
  };
  // A blank location lifts the range, and all three bins appear by location, SHOP first although
  // it was added last. B2 is in both lists, so one selection and one set of checks serve both
  // cases.
  for (const Case& c : {Case{"YARD", {"YARD | A1 | YARD bin A1", "YARD | B2 | YARD bin B2"}},
                        Case{"", {"SHOP | S1 | SHOP bin S1", "YARD | A1 | YARD bin A1", "YARD | B2 | YARD bin B2"}}}) {
    SCOPED_TRACE(c.location);
    JOBFIELD = c.location;
    // Clearing takes away the bin chosen in the previous pass, which would otherwise satisfy the
    // checks below even if Select filled in nothing.
    INBIN.clear();
    BoxDriver s;
    s.expect_window("Select a Bin").then([&](klv::ui::Window& w) { EXPECT_EQ(rows_of(w), c.rows); })
        .select_row("?List", "B2").press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvin::BROWSEINBIN();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(clip(INBN.BinID.str()), "B2");
    EXPECT_EQ(clip(INBN.LocationID.str()), "YARD");
  }
}

TEST_F(LedgerPickers, AVendorsCatalogueOnlyWithTheItemsDescription) {
  // The filter is passed as text: "Vendor 7" keeps two of the three catalogue rows.
  REPORTFILTER = "Vendor 7";
  INVENDOR.clear();
  BoxDriver s;
  s.expect_window("Select a Vendor Catalog Item").then([](klv::ui::Window& w) {
    const auto rows = rows_of(w);
    ASSERT_EQ(rows.size(), 2u);
    // rfind with position 0 matches only at the start of the row, so this pins the first four
    // cells and leaves later ones open.
    EXPECT_EQ(rows[0].rfind("PIPE-2 | Pipe 2in | 7 | P-7", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("VALVE-1 | Gate valve | 7 | V-7", 0), 0u) << rows[1];
  }).select_row("?List", "V-7").press("?Select");
  GLOBALREQUEST = SelectRecord;
  klvin::BROWSEINVENDOR();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(clip(INV.ItemID.str()), "VALVE-1");
  EXPECT_EQ(clip(REPORTFILTER.str()), "Vendor 7");  // the caller's to clear

  REPORTFILTER = "";  // no vendor named: the whole catalogue
  BoxDriver all;
  all.expect_window("Select a Vendor Catalog Item").then([](klv::ui::Window& w) { EXPECT_EQ(rows_of(w).size(), 3u); })
      .press("?Close");
  GLOBALREQUEST = SelectRecord;
  klvin::BROWSEINVENDOR();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

TEST_F(LedgerPickers, AListToLookAtHasNoSelect) {
  BoxDriver s;
  s.expect_window("Select a Location").then([](klv::ui::Window& w) {
    // Looking up a control the window does not have throws out_of_range, which is how the missing
    // button shows under ViewRecord.
    EXPECT_THROW(w.control("?Select"), std::out_of_range);
  }).press("?Close");
  GLOBALREQUEST = ViewRecord;
  klvin::BROWSEINLOC();
  s.verify_done();
}

TEST_F(LedgerPickers, ItemsLocationsTaxCodesAndShipToRowsSelect) {
  INLOC.clear();
  INL.LocationID = "YARD";
  INL.Description = "Main yard";
  ASSERT_EQ(INLOC.add(), 0);
  ARTCODE.clear();
  ART.TaxCode = "GST";
  ART.Description = "Goods and services tax";
  ART.GSTPST = 1;
  ASSERT_EQ(ARTCODE.add(), 0);
  // The buffer is not cleared between the two codes, so each field set for GST has to be set again
  // here; a GSTPST left at 1 would mark Colorado with "Yes" too.
  ART.TaxCode = "CO";
  ART.Description = "Colorado";
  ART.GSTPST = 0;
  ASSERT_EQ(ARTCODE.add(), 0);
  for (auto [cust, name] : {std::pair{5L, "North site"}, {5L, "South site"}, {6L, "Other customer"}}) {
    ARSHIPTO.clear();
    ARS.CustomerID = cust;
    ARS.Name = name;
    ASSERT_EQ(ARSHIPTO.add(), 0);
  }
  {
    BoxDriver s;
    s.select_row("?List", "VALVE-1").press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvin::BROWSEINMASTER();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(clip(INM.Description.str()), "Gate valve");
  }
  {
    INL.LocationID = "";
    BoxDriver s;
    s.select_row("?List", "YARD").press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvin::BROWSEINLOC();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(clip(INL.Description.str()), "Main yard");
  }
  {
    BoxDriver s;
    s.then([](klv::ui::Window& w) {
      EXPECT_EQ(rows_of(w), (std::vector<std::string>{"CO | Colorado", "GST | Goods and services tax |  | Yes"}));
    }).select_row("?List", "GST").press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvm2::BROWSETAXCODES();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(clip(ART.TaxCode.str()), "GST");
  }
  // GLOBALREPORTLIMIT carries the customer number for this picker: 5 keeps the two sites of
  // customer 5 and leaves out the row of customer 6.
  GLOBALREPORTLIMIT = 5;
  BoxDriver s;
  s.then([](klv::ui::Window& w) { EXPECT_EQ(rows_of(w), (std::vector<std::string>{"North site", "South site"})); })
      .select_row("?List", "South site").press("?Select");
  GLOBALREQUEST = SelectRecord;
  klvar::BROWSEARSHIPTO();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(clip(ARS.Name.str()), "South site");
}

TEST_F(LedgerPickers, CatalogueRowsAreOnePerItemAndVendorOfAKnownVendor) {
  // Vendors 7 and 12 exist and 99 does not, which gives the form one duplicate, one acceptable
  // vendor and one unknown number.
  for (unsigned long v : {7ul, 12ul}) {
    APVENDOR.clear();
    APV.VendorID = v;
    APV.VendorName = "Vendor " + std::to_string(v);
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  INMASTER.clear();
  INM.ItemID = "VALVE-1";
  // The form takes its item from the INMASTER record. INVENDOR is cleared next and its ItemID
  // never set by the test, yet the new row is found under VALVE-1.
  ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
  INVENDOR.clear();
  BoxDriver s;
  // The first two OKs are refused and the form stays open: 99 is no vendor, and vendor 7 already
  // has VALVE-1 from SetUp. Only vendor 12, chosen through the lookup, lets the last OK save.
  s.type("?INV:VendorID", "99").press("?OK").answer("&OK", "Please select a vendor.")
      .type("?INV:VendorID", "7").press("?OK").answer("&OK", "This vendor is already in the item's catalog.")
      .press("?LookupVendor")
      .expect_window("Select a Vendor").select_row("?List", "Vendor 12").press("?Select")
      .type("?INV:CatalogID", "GV-12").type("?INV:Price", "41.5").type("?INV:MinimumOrder", "10")
      .type("?INV:Priority", "1").press("?OK");
  GLOBALREQUEST = InsertRecord;
  klvin::UPDATEINVENDOR();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  // Clearing and reading back by item and vendor makes the checks below look at the saved row and
  // not at what the form left in the buffer.
  INVENDOR.clear();
  INV.ItemID = "VALVE-1";
  INV.VendorID = 12;
  ASSERT_EQ(INVENDOR.get(INVENDOR.KeyItemVendor), 0);
  EXPECT_EQ(clip(INV.CatalogID.str()), "GV-12");
  EXPECT_EQ(clip(INV.UnitName.str()), "EA");  // the item's unit
  EXPECT_EQ(INV.Price.to_string(), "41.5");
  EXPECT_EQ(INV.MinimumOrder.to_string(), "10");
  EXPECT_EQ(INV.Priority, 1);
  EXPECT_GT(INV.RecordID, 3);

  // A change keeps the row its own vendor.
  BoxDriver c;
  // The buffer still holds the VALVE-1 row of vendor 12 that was just read, and that is the row
  // being changed. The check for a duplicate must not count this row against itself, or OK would
  // be refused.
  c.type("?INV:CatalogID", "GV-12B").press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvin::UPDATEINVENDOR();
  c.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  // The key fields are still VALVE-1 and 12, so this get rereads the same row from the file.
  ASSERT_EQ(INVENDOR.get(INVENDOR.KeyItemVendor), 0);
  EXPECT_EQ(clip(INV.CatalogID.str()), "GV-12B");
}

}  // namespace
