// The signed-in user's row and rights are read without disturbing the thread's USR buffer.
#include <gtest/gtest.h>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/shared/UserRights.hpp"
#include "platform/rt/text.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UserRights_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;

class UserRightsTest : public FormTest {};

TEST_F(UserRightsTest, ReadingTheUserAndOpeningTheVendorFormLeaveTheUserBufferAlone) {
  USERFILE.clear();
  USR.UserID = "V2U";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.VendorTabRights = "1101111111";
  ASSERT_EQ(USERFILE.put(), 0);
  USERFILE.clear();
  USR.UserName = "someone else, half typed";

  const auto user = klvap::SignedInUser();
  ASSERT_TRUE(user.has_value());
  EXPECT_EQ(klv::rt::clip(user->UserID), "V2U");
  EXPECT_EQ(klvap::UserVendorTabRights(), "1101111111");
  EXPECT_EQ(klv::rt::clip(USR.UserName), "someone else, half typed");
  EXPECT_EQ(klv::rt::clip(USR.UserID), "");

  ScriptDriver script;
  script.then([](klv::ui::Window& w) { EXPECT_TRUE(w.control("?TAB:3").hidden); }).press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  EXPECT_EQ(klv::rt::clip(USR.UserName), "someone else, half typed");
  EXPECT_EQ(klv::rt::clip(USR.UserID), "");
}

}  // namespace

}  // namespace vendors_UserRights_test
