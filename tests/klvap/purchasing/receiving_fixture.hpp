#pragma once
// A company for the receiving tests: the purchase order company of po_fixture.hpp with a
// boxed item (stocked each, bought by the dozen), a serialized item, and helpers that add
// inventory lines and read back the stock they move.
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "platform/db/key_range.hpp"
#include "po_fixture.hpp"

namespace po_test {

class ReceivingTest : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    add_item("BOLT", 0, "100");
    add_item("PUMP", 1, "0");
    INCNVRT.clear();
    INC.ItemID = "BOLT";
    INC.UnitName = "DZ";
    INC.Factor = 12;
    ASSERT_EQ(INCNVRT.add(), 0) << INCNVRT.error();
  }
  void TearDown() override {
    // Whatever the test did, the ledger's invariants hold on the company it leaves. (Its
    // budget lines carry commitments of orders the fixture does not make, so committed cost
    // is compared with the open lines only by the tests whose orders are all on file.)
    posting_test::ExpectBooksAgree();
    POTest::TearDown();
  }

  static void add_item(const char* id, int serialized, const char* onOrder) {
    INMASTER.clear();
    INM.ItemID = id;
    INM.Description = id;
    INM.StockUnit = "EA";
    INM.UnitName = "EA";
    INM.DefaultLocationID = "MAIN";
    INM.DefaultBinID = "A1";
    INM.Serialized = static_cast<klv::rt::Byte>(serialized);
    INM.QtyOnOrder = std::string_view(onOrder);
    ASSERT_EQ(INMASTER.add(), 0) << INMASTER.error();
  }
  // An inventory line of `item` in `unit`; prior and this packing slip as given.
  static void add_stock_line(klv::rt::Long detail, klv::rt::Long poid, const char* item, const char* unit,
                             const char* ordered, const char* prior = "0", const char* thisSlip = "0",
                             const char* type = "Inventory") {
    PODETAIL.clear();
    POD.DetailID = detail;
    POD.POID = poid;
    POD.SequenceNo = detail;
    POD.ItemID = item;
    POD.Description = item;
    POD.DetailType = type;
    POD.UnitName = unit;
    POD.UnitPrice = 30.0;
    POD.QtyOrdered = std::string_view(ordered);
    POD.QtyRcvdNotInvoiced = std::string_view(prior);
    POD.QtyThisPackSlip = std::string_view(thisSlip);
    // The ordered quantity in stocking units, as the order form keeps it (a dozen is 12).
    POD.INVQuantity = Dec(POD.QtyOrdered) * Dec(std::string_view(unit) == "DZ" ? 12 : 1);
    POD.TotalAmount = Dec(POD.QtyOrdered) * 30;
    POD.LocationID = "MAIN";
    POD.BinID = "B9";
    ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
  }
  static void add_bin(const char* item, const char* location, const char* bin, const char* qty) {
    INITEM.clear();
    INI.ItemID = item;
    INI.LocationID = location;
    INI.BinID = bin;
    INI.QtyOnHand = std::string_view(qty);
    INI.QtyAvailable = std::string_view(qty);
    ASSERT_EQ(INITEM.add(), 0) << INITEM.error();
  }
  // A bin of a location, as the inventory library keeps them (the location added once).
  static void add_bin_place(const char* location, const char* binId) {
    INLOC.clear();
    INL.LocationID = location;
    if (INLOC.get(INLOC.KeyLocationID) != 0) {
      INLOC.clear();
      INL.LocationID = location;
      INL.Description = "Main yard";
      ASSERT_EQ(INLOC.add(), 0) << INLOC.error();
    }
    INBIN.clear();
    INBN.LocationID = location;
    INBN.BinID = binId;
    INBN.Description = std::string("Bin ") + binId;
    ASSERT_EQ(INBIN.add(), 0) << INBIN.error();
  }
  static void add_serial_row(klv::rt::Long detail, const char* number) {
    PODETSER.clear();
    PODS.DetailID = detail;
    PODS.SerialNo = number;
    ASSERT_EQ(PODETSER.add(), 0) << PODETSER.error();
  }
  static PODETAIL_Record read_line(klv::rt::Long detail) {
    PODETAIL.clear();
    POD.DetailID = detail;
    EXPECT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    return POD;
  }
  static INMASTER_Record item(const char* id) {
    INMASTER.clear();
    INM.ItemID = id;
    EXPECT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
    return INM;
  }
  // The bin row's on hand and available, "none" when there is no row.
  static std::string bin(const char* item, const char* location, const char* binId) {
    INITEM.clear();
    INI.ItemID = item;
    INI.LocationID = location;
    INI.BinID = binId;
    if (INITEM.get(INITEM.KeyItemLocBin) != 0) return "none";
    return INI.QtyOnHand.to_string() + "/" + INI.QtyAvailable.to_string();
  }
  static std::vector<INPURCH_Record> receipts(klv::rt::Long detail) {
    return klv::db::rows(INPURCH, INPURCH.KeyPODetailID, detail);
  }
  using Dec = klv::rt::Dec;
};

}  // namespace po_test
