// The demo company's received orders: one at status 3 and one at status 4, their items'
// location-and-bin rows adding up to the stock on hand, the serialized pump's units each
// with a serial number and a receipt row, and the return line on order.
#include <map>
#include <string>

#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/committed_cost.hpp"
#include "support/demo_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_receiving_demo_test {

namespace {

using namespace klvdata;
using klv::rt::clip;
namespace fs = std::filesystem;

class ReceivingDemoTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    root = klv_test::make_temp_folder("klvrcvdemo");
    klv_test::copy_demo_company(root / "demo");
    klvdata::open_company(root / "demo");
  }
  void TearDown() override {
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

TEST_F(ReceivingDemoTest, ReceivedOrdersAgreeWithTheStockTheyMoved) {
  std::map<int, std::vector<POMASTER_Record>> byStatus;
  POMASTER.clear();
  ASSERT_EQ(POMASTER.set(POMASTER.KeyPOID), 0);
  while (POMASTER.next() == 0) byStatus[POM.Reconciled].push_back(POM);
  ASSERT_EQ(byStatus[3].size(), 1u);
  ASSERT_EQ(byStatus[4].size(), 1u);
  const auto lines = klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long(byStatus[3][0].POID));
  bool returnLine = false, pump = false;
  for (const auto& l : lines) {
    if (l.QtyOrdered.to_double() < 0) returnLine = true;
    if (clip(l.ItemID) != "PUMP-3") continue;
    pump = true;
    const auto serials = klv::db::rows(PODETSER, PODETSER.KeyDetailID, l.DetailID);
    ASSERT_EQ(serials.size(), 2u);
    const auto receipts = klv::db::rows(INPURCH, INPURCH.KeyPODetailID, l.DetailID);
    ASSERT_EQ(receipts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      INSERIAL.clear();
      INS.SerialID = serials[i].SerialID;
      ASSERT_EQ(INSERIAL.get(INSERIAL.KeySerialID), 0);
      EXPECT_EQ(clip(INS.SerialNo), clip(serials[i].SerialNo));
      EXPECT_EQ(receipts[i].SerialID, serials[i].SerialID);
    }
  }
  EXPECT_TRUE(returnLine);
  EXPECT_TRUE(pump);
  for (const char* item : {"LUMBER-2X4-8", "PVC-4-SCH40", "PUMP-3"}) {
    INMASTER.clear();
    INM.ItemID = item;
    ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0) << item;
    klv::rt::Dec bins(0);
    for (const auto& b : klv::db::rows(INITEM, INITEM.KeyItemLocBin, std::string(item))) bins += klv::rt::Dec(b.QtyOnHand);
    EXPECT_EQ(bins.to_string(), INM.QtyOnHand.to_string()) << item;
    EXPECT_FALSE(INM.QtyOnHand.is_zero()) << item;
    // On order is what the item's order lines hold (a return line nothing), never below 0.
    std::int64_t held = 0;
    PODETAIL.clear();
    ASSERT_EQ(PODETAIL.set(), 0);
    while (PODETAIL.next() == 0)
      if (clip(POD.ItemID) == item) held += klvmisc::LineOnOrder(POD);
    EXPECT_EQ(INM.QtyOnOrder.units(), held) << item;
    EXPECT_GE(INM.QtyOnOrder.units(), 0) << item;
  }
}

}  // namespace

}  // namespace purchasing_receiving_demo_test
