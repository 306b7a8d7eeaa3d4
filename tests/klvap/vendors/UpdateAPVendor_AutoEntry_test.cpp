// The vendor form's entries take part in the auto-entry aid under "UpdateAPVendor".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_AutoEntry_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using Rows = std::vector<std::string>;

class UpdateAPVendorAutoEntryTest : public FormTest {
 protected:
  void TearDown() override {
    GLO::EasyAutoEntry = 0;
    klvap::ToggleEasyAutoEntryAP();
    klvap::EasyAutoEntry().INITGLOBALS("EasyAutoEntry.tps");
    FormTest::TearDown();
  }
};

TEST_F(UpdateAPVendorAutoEntryTest, TypedValuesAreOfferedAgain) {
  GLO::EasyAutoEntry = 1;
  klvap::ToggleEasyAutoEntryAP();
  auto& aid = klvap::EasyAutoEntry();
  ScriptDriver script;
  script
      .then([&](Window& w) {
        for (const char* e : {"?APV:VendorName", "?APV:City", "?APV:UD15", "?USD:U1", "?SearchText",
                              "?LOC:POSearchString", "?InvoiceJobLimit"})
          EXPECT_TRUE(aid.Registered(w, e)) << e;
        EXPECT_FALSE(aid.Registered(w, "?APV:CreditLimit"));
      })
      .type("?APV:VENDORNAME", "Acme Supply")
      .type("?APV:City", "Springfield")
      .press("?OK")
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  EXPECT_EQ(aid.Suggestions("UpdateAPVendor", "?APV:VendorName", "ac"), (Rows{"Acme Supply"}));
  EXPECT_EQ(aid.Suggestions("UpdateAPVendor", "?APV:City", "SPR"), (Rows{"Springfield"}));
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_AutoEntry_test
