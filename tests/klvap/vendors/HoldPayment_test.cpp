// The payment hold dialog: the reason, its text case from the set-up file and the case
// menu that stores it there.
#include "klvap/vendors/HoldPayment.hpp"

#include "platform/rt/ini.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_HoldPayment_test {

namespace {

using namespace v3test;
namespace Key = klv::ui::Key;

class Hold : public CompanyTest {
 protected:
  static void run() {
    klvap::HoldPaymentResult = "0";
    klvap::HoldReason = "";
    klvap::HoldPayment();
  }
  std::string setup_file() const { return klv::rt::clip(INIPATH.str()) + "\\KLSetup.ini"; }
};

TEST_F(Hold, PlaceHoldWithABlankReasonAndCancel) {
  {
    BoxDriver s;
    s.expect_window("Placing a Payment Hold").press("?PlaceHold");
    run();
    s.verify_done();
    EXPECT_EQ(klvap::HoldPaymentResult, "1");
    EXPECT_EQ(klvap::HoldReason, "");
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  }
  {
    BoxDriver s;
    s.type("?HoldReason", "disputed").press("?Cancel");
    run();
    s.verify_done();
    EXPECT_EQ(klvap::HoldPaymentResult, "0");
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
}

TEST_F(Hold, TheReasonTakesItsCaseFromTheSetupFile) {
  struct Case {
    const char* stored;  // nullptr: no entry
    const char* reason;
  };
  const Case cases[] = {{nullptr, "Late Delivery"}, {"UPR", "LATE DELIVERY"}, {"", "late delivery"}, {"CAP", "Late Delivery"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    if (c.stored) {
      ASSERT_TRUE(klv::rt::putini("Brintacor Kelvora", "API:HoldReason Case", c.stored, setup_file()));
    }
    BoxDriver s;
    s.type("?HoldReason", "late delivery").press("?PlaceHold");
    run();
    EXPECT_EQ(klvap::HoldReason, c.reason);
  }
}

TEST_F(Hold, TheCaseMenuMarksTheEntrysCaseAndStoresTheChoiceForTheNextTime) {
  {
    BoxDriver s;
    s.click("?HoldReason", Key::CtrlMouseLeft).menu(3).press("?Cancel");
    run();
    s.verify_done();
    ASSERT_EQ(s.menus.size(), 1u);
    // Nothing stored: the entry capitalises (the set-up file's default), so that is marked.
    EXPECT_EQ(s.menus[0].text, "   small text|\x95 Capitalized Text|   ALL CAPS");
  }
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "API:HoldReason Case", "", setup_file()), "UPR");
  BoxDriver s;
  s.type("?HoldReason", "short shipped").press("?PlaceHold");
  run();
  EXPECT_EQ(klvap::HoldReason, "SHORT SHIPPED");
}

TEST_F(Hold, AUserWhoMayNotChangeVendorsPlacesNoHold) {
  USERID = "CLK";
  BoxDriver s;
  s.answer("&OK", "You do not have the rights to change vendors.");
  run();
  s.verify_done();
  EXPECT_EQ(klvap::HoldPaymentResult, "0");
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

TEST_F(Hold, ClosingTheCaseMenuWithoutAChoiceStoresNothing) {
  BoxDriver s;
  s.click("?HoldReason", Key::CtrlMouseLeft).menu(0).type("?HoldReason", "x ray").press("?PlaceHold");
  run();
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "API:HoldReason Case", "(none)", setup_file()), "(none)");
  EXPECT_EQ(klvap::HoldReason, "X Ray");
}

}  // namespace

}  // namespace vendors_HoldPayment_test
