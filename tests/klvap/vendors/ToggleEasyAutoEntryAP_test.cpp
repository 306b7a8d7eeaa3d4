// The auto-entry switch and the aid's store.
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"

#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_ToggleEasyAutoEntryAP_test {

namespace {

using namespace v3test;

class AutoEntry : public CompanyTest {
 protected:
  void TearDown() override {
    GLO::EasyAutoEntry = 0;
    klvap::ToggleEasyAutoEntryAP();
    klvap::EasyAutoEntry().INITGLOBALS("EasyAutoEntry.tps");
    CompanyTest::TearDown();
  }
};

TEST_F(AutoEntry, SwitchesFromTheSettingAndUsesTheStoreInTheDataFolder) {
  const std::string folder = klv::rt::clip(DATAPATH.str());
  DATAPATH = folder + "   ";
  GLO::EasyAutoEntry = 1;
  klvap::ToggleEasyAutoEntryAP();
  EXPECT_EQ(klvap::EasyAutoEntry().Status(), 1);
  EXPECT_EQ(klvap::EasyAutoEntry().StoreFile(), folder + "\\EasyAutoEntry.tps");

  klvap::EasyAutoEntry().Remember("HoldPayment", "?HoldReason", "Disputed amount");
  klvap::EasyAutoEntry().Remember("HoldPayment", "?HoldReason", "Damaged goods");
  EXPECT_EQ(klvap::EasyAutoEntry().Suggestions("HoldPayment", "?HoldReason", "d"),
            (std::vector<std::string>{"Damaged goods", "Disputed amount"}));
  EXPECT_TRUE(std::filesystem::exists(folder + "/EasyAutoEntry.tps"));

  // Off: the fields may still be registered, but nothing is offered or remembered.
  GLO::EasyAutoEntry = 0;
  klvap::ToggleEasyAutoEntryAP();
  EXPECT_EQ(klvap::EasyAutoEntry().Status(), 0);
  EXPECT_TRUE(klvap::EasyAutoEntry().Suggestions("HoldPayment", "?HoldReason", "d").empty());
  klvap::EasyAutoEntry().Remember("HoldPayment", "?HoldReason", "Dropped");

  // On again, the store is read back from the file.
  GLO::EasyAutoEntry = 1;
  klvap::ToggleEasyAutoEntryAP();
  EXPECT_EQ(klvap::EasyAutoEntry().Suggestions("HoldPayment", "?HoldReason", "DIS"),
            (std::vector<std::string>{"Disputed amount"}));
  EXPECT_EQ(klvap::EasyAutoEntry().Suggestions("HoldPayment", "?HoldReason", "dr"), std::vector<std::string>{});
}

}  // namespace

}  // namespace vendors_ToggleEasyAutoEntryAP_test
