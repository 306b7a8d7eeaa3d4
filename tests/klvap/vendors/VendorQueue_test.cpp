// The vendor drop-list queue: loaded once, under the saved vendor filter.
#include "klvap/vendors/VendorQueue.hpp"

#include "platform/rt/ini.hpp"
#include "platform/ui/window.hpp"
#include "platform/rt/text.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_VendorQueue_test {

namespace {

using namespace v1test;
using klvap::VendorQueue;

class VendorQueueTest : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    VendorQueue.free();
    add_vendor({1, "Zulu Rentals"});
    add_vendor({2, "Alpha Block", 0});
  }
  void TearDown() override {
    VendorQueue.free();
    CompanyTest::TearDown();
  }
  void save_filter(const char* value) {
    klv::rt::putini("Brintacor Kelvora", "APVendors", value, std::string(INIPATH.c_str()) + "\\Kelvora.ini");
  }
};

TEST_F(VendorQueueTest, NameOrderInactiveInGreenAndABlankLastRow) {
  klvap::LoadVendorQueue();
  ASSERT_EQ(VendorQueue.records(), 3);
  const auto& inactive = VendorQueue.at(1);
  EXPECT_EQ(klv::rt::clip(inactive.VQVendorName), "Alpha Block");
  EXPECT_EQ(inactive.VQActive, 0);
  EXPECT_EQ(VendorQueue.at(2).VQVendorID, 1u);
  EXPECT_EQ(VendorQueue.at(2).VQActive, 1);
  EXPECT_EQ(klv::rt::clip(VendorQueue.at(3).VQVendorName), "");
  EXPECT_EQ(VendorQueue.at(3).VQVendorID, 0u);

  // A drop list of the queue shows the inactive vendor in green, by the colours declared
  // on the list.
  klv::ui::Window w{"Vendors"};
  auto& drop = w.add(klv::ui::ControlKind::DropList, "?VENDOR").list_format("200L(2)|*@s50@");
  klv::abc::QueueList<klvap::VendorRow> vendors{VendorQueue};
  vendors.Attach(drop);
  klvap::DeclareVendorColours(vendors);
  ASSERT_EQ(drop.row_count(), 3);
  EXPECT_EQ(klv::rt::clip(drop.cell(1, 1)), "Alpha Block");
  EXPECT_EQ(drop.cell_colour(1, 1, 0), 32768);
  EXPECT_EQ(drop.cell_colour(1, 1, 2), 65280);
  EXPECT_EQ(drop.cell_colour(1, 1, 1), -1);
  EXPECT_EQ(drop.cell_colour(2, 1, 0), -1);
  EXPECT_EQ(drop.cell_colour(2, 1, 2), -1);
}

TEST_F(VendorQueueTest, TheSavedFilterDecidesAndAFilledQueueIsLeftAlone) {
  save_filter("01");
  klvap::LoadVendorQueue();
  ASSERT_EQ(VendorQueue.records(), 2);
  EXPECT_EQ(VendorQueue.at(1).VQVendorID, 2u);
  save_filter("11");
  klvap::LoadVendorQueue();
  EXPECT_EQ(VendorQueue.records(), 2);

  klv::rt::Byte active = 9, inactive = 9;
  save_filter("1x");  // a non-digit reads as 0
  klvap::ReadVendorFilter(active, inactive);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(inactive, 0);
  save_filter("");
  klvap::ReadVendorFilter(active, inactive);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(inactive, 1);
}

}  // namespace

}  // namespace vendors_VendorQueue_test
