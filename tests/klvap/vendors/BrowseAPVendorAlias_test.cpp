// The second-vendor picker.
#include "klvap/vendors/BrowseAPVendorAlias.hpp"

#include <cstring>

#include "platform/rt/text.hpp"

#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_BrowseAPVendorAlias_test {

namespace {

using namespace v1test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class BrowseAPVendorAliasTest : public CompanyTest {};

TEST_F(BrowseAPVendorAliasTest, PicksIntoTheAliasBufferAndLeavesTheVendorBufferAlone) {
  add_vendor({1, "Zeta Lumber"});
  add_vendor({2, "Acme Supply", 0});  // inactive vendors are listed and can be picked
  add_vendor({3, "Midway Electric"});
  ASSERT_TRUE(read_vendor(3));
  APV.PaidThisYear = std::string_view("12.34");  // an unsaved edit of the caller
  const APVENDOR_Record before = APV;

  ScriptDriver script;
  script.expect_window("Select a Vendor")
      .then([](Window& w) {
        auto& list = w.control("?BROWSE:1");
        ASSERT_EQ(list.row_count(), 3);
        EXPECT_EQ(klv::rt::clip(list.cell(1, 2)), "Acme Supply");
        EXPECT_EQ(klv::rt::clip(list.cell(3, 2)), "Zeta Lumber");
        EXPECT_FALSE(w.control("?SELECT:2").hidden);
      })
      .select_row("?BROWSE:1", "Acme Supply")
      .press("?SELECT:2");
  APVA.VendorID = 1;
  GLOBALREQUEST = SelectRecord;
  klvap::BrowseAPVendorAlias();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(GLOBALREQUEST, 0);
  EXPECT_EQ(APVA.VendorID, 2u);
  EXPECT_EQ(std::memcmp(&before, &APV, sizeof APV), 0);
}

TEST_F(BrowseAPVendorAliasTest, ClosingWithoutAChoiceCancelsAndTheListStartsAtTheCallersVendor) {
  add_vendor({1, "Able"});
  add_vendor({2, "Baker"});
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 2); }).press("?CLOSE");
  APVA.VendorID = 2;
  APVA.VendorName = "Baker";
  GLOBALREQUEST = SelectRecord;
  klvap::BrowseAPVendorAlias();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

TEST_F(BrowseAPVendorAliasTest, AnEmptyFileGivesAnEmptyListAndNoSendTo) {
  ScriptDriver script;
  script.then([](Window& w) {
          EXPECT_EQ(w.control("?BROWSE:1").row_count(), 0);
          EXPECT_FALSE(w.control("?SENDTO").enabled());
        })
      .press("?CLOSE");
  GLOBALREQUEST = 0;
  klvap::BrowseAPVendorAlias();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);  // closed outside select mode
}

}  // namespace

}  // namespace vendors_BrowseAPVendorAlias_test
