// The vendor form refuses at entry the values its fields cannot hold: the form stays
// open with the focus on the field, and what is saved is what the entries show.
#include <gtest/gtest.h>

#include <string>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "platform/rt/date.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_EntryRefusal_test {

namespace {

using namespace v2test;
namespace Key = klv::ui::Key;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class UpdateAPVendorEntryRefusalTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    klv::rt::fix_clock(klv::rt::date(12, 12, 2026), 1);
    add_vendor(7, "Acme");
    ASSERT_TRUE(read_vendor(7));
    APV.DueDays = 30;
    APV.DiscountRate = 2;
    APV.Print1099Box = 7;
    APV.LiabCoverage = 500;
    APV.LiabExpire = klv::rt::date(6, 30, 2026);
    ASSERT_EQ(APVENDOR.put(), 0);
  }
  void TearDown() override {
    klv::rt::release_clock();
    FormTest::TearDown();
  }
  static int change_vendor_7() {
    if (!read_vendor(7)) return -1;
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
    return GLOBALRESPONSE;
  }
  // Types `text` into the focused entry and leaves it by Tab.
  static void retype(ScriptDriver& script, const char* entry, const char* text) {
    script.then([=](Window& w) { w.input_text(w.control(entry), text); }).key(Key::Tab);
  }
  static void expect_focus(ScriptDriver& script, const char* entry) {
    script.then([=](Window& w) {
      ASSERT_NE(w.focus(), nullptr);
      EXPECT_EQ(w.focus()->equate(), entry);
    });
  }
};

TEST_F(UpdateAPVendorEntryRefusalTest, EachRefusedValueKeepsTheFormOpenAndTheCorrectedOnesAreSaved) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 3)
      .type("?APV:DueDays", "300")
      .answer("&OK", "Due Days: \"300\" is out of range. Enter a number from 0 to 255.");
  expect_focus(script, "?APV:DueDays");
  retype(script, "?APV:DueDays", "-1");
  script.answer("&OK", "Due Days: \"-1\" cannot be negative. Enter a number from 0 to 255.");
  expect_focus(script, "?APV:DueDays");
  retype(script, "?APV:DueDays", "45");
  script.type("?APV:DiscountRate", "1000")
      .answer("&OK", "Discount Rate: \"1000\" is out of range. Enter a number from 0.00 to 999.99.");
  retype(script, "?APV:DiscountRate", "-150");
  script.answer("&OK", "Discount Rate: \"-150\" cannot be negative.");
  retype(script, "?APV:DiscountRate", "99.999");  // more decimals than the picture holds
  script.answer("&OK", "Discount Rate: \"99.999\" has more than 2 decimal places.");
  retype(script, "?APV:DiscountRate", "99.99");
  script.then([](Window& w) { EXPECT_EQ(w.control("?APV:DiscountRate").shown(), "99.99"); })
      .choose("?CURRENTTAB", 2)
      .type("?APV:Print1099Box", "999")
      .answer("&OK", "1099 Box: \"999\" is too large. Enter a number from 0 to 99.");
  retype(script, "?APV:Print1099Box", "12");
  script.choose("?CURRENTTAB", 4)
      .type("?APV:LiabCoverage", "1e10")
      .answer("&OK", "Coverage (General Liability): \"1e10\" is not a number.");
  retype(script, "?APV:LiabCoverage", "250000");
  script.type("?APV:LIABEXPIRE", "13/45/2020")
      .answer("&OK", "Expiration Date (General Liability): \"13/45/2020\" is not a date.");
  retype(script, "?APV:LIABEXPIRE", "02/30/2021");
  script.answer("&OK", "\"02/30/2021\" is not a date");
  retype(script, "?APV:LIABEXPIRE", "12/31/9999");
  script.answer("&OK", "Enter a date from January 1, 1946 to December 31, 2045, or leave it blank.");
  expect_focus(script, "?APV:LIABEXPIRE");
  retype(script, "?APV:LIABEXPIRE", "");  // an empty entry is still no date
  script.press("?OK");

  EXPECT_EQ(change_vendor_7(), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.DueDays, 45);
  EXPECT_EQ(APV.DiscountRate.to_string(), "99.99");
  EXPECT_EQ(APV.Print1099Box, 12);
  EXPECT_EQ(APV.LiabCoverage.to_string(), "250000");
  EXPECT_EQ(APV.LiabExpire, 0);
}

TEST_F(UpdateAPVendorEntryRefusalTest, CancelAfterARefusalLeavesTheVendorAsItWas) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 3)
      .type("?APV:DiscountRate", "1000")
      .answer("&OK", "Discount Rate")
      .press("?OK")  // refused again: the form stays open
      .answer("&OK", "Discount Rate")
      .press("?Cancel");  // the form's Cancel checks nothing
  EXPECT_EQ(change_vendor_7(), RequestCancelled);
  script.verify_done();
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(APV.DueDays, 30);
  EXPECT_EQ(APV.DiscountRate.to_string(), "2");
}

} // namespace

}  // namespace vendors_UpdateAPVendor_EntryRefusal_test
