// The classification combo: Enter acts as Tab once its list has dropped down.
#include <gtest/gtest.h>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "platform/ui/event.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_CategoryEnter_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class UpdateAPVendorCategoryEnterTest : public FormTest {};

TEST_F(UpdateAPVendorCategoryEnterTest, EnterMovesOnAsTabOnlyAfterTheListDroppedDown) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .focus("?APV:CATEGORY")
      // Before the list has dropped down, Enter presses the default button: the save is
      // refused for the blank name.
      .key("?APV:CATEGORY", Key::Enter)
      .answer("&OK", "Vendor Name is Required")
      .choose("?CURRENTTAB", 2)
      .focus("?APV:CATEGORY")
      .drop_down("?APV:CATEGORY")
      .key("?APV:CATEGORY", Key::Enter)
      .then([](Window& w) {
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_NE(w.focus()->equate(), "?APV:CATEGORY");
        EXPECT_EQ(w.key_alias(Key::Enter), Key::Tab);
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
}

TEST_F(UpdateAPVendorCategoryEnterTest, TheDownKeyDropsTheListToo) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .focus("?APV:CATEGORY")
      .key("?APV:CATEGORY", Key::Down)
      .then([](Window& w) { EXPECT_EQ(w.key_alias(Key::Enter), Key::Tab); })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_CategoryEnter_test
