// The hand payment dialog: the check and card options with their defaults, the checks
// of OK, Cancel, the account lookup and REPORTFILTER kept for the caller.
#include "klvap/payments/GetHandcheckInfo.hpp"

#include "klvap/shared/PaySelectModule.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "payments_fixture.hpp"
#include "platform/rt/date.hpp"

namespace {

using namespace paytest;
using klv::ui::Window;

// Runs the hand payment dialog from prepared settings and checks the values it leaves for its
// caller. Input and output both go through the shared PaySelectModule values: a test sets the
// payment method there, queues its steps, calls GetHandcheckInfo() and reads the result from the
// same place. The default checking account comes from the settings record, and the other accounts
// from the chart that account() fills. Steps queued with then() look at the dialog while it is
// open, the checks after verify_done() at what remains once it has closed.
class HandPayment : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    // The module values outlive a single dialog, so they are cleared here to keep one test's
    // method, number or account from reaching the next.
    klvap::ClearPaySelectModule();
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) {
      SYS.DefaultCheckingAccount = "1010";
      ASSERT_EQ(SYSTEMS.put(), 0) << SYSTEMS.error();
    } else {
      SYSTEMS.clear();
      SYS.DefaultCheckingAccount = "1010";
      ASSERT_EQ(SYSTEMS.add(), 0) << SYSTEMS.error();
    }
    // A recognisable value that the dialog has no reason to produce itself; finding it again
    // afterwards proves that the caller's filter was put back.
    REPORTFILTER = "caller's filter";
  }
  static void account(const char* number, const char* type, const char* name) {
    GLMASTER.clear();
    GLM.Account = number;
    GLM.AccountType = type;
    GLM.Description = name;
    ASSERT_EQ(GLMASTER.add(), 0) << GLMASTER.error();
  }
  static klvap::PaySelectModuleValues& m() { return klvap::PaySelectModule(); }
  // With no control in focus this gives an empty string, so a comparison fails normally instead of
  // following a null pointer.
  static std::string focused(Window& w) { return w.focus() ? w.focus()->equate() : std::string(); }
};

TEST_F(HandPayment, CardOptionTakesCardAndTheDefaultCardAccount) {
  account("1010", "B", "Operating Checking");
  account("2050", "V", "Company Visa");
  // Method 2 makes the dialog open on the card option; the account of type "V" then supplies the
  // default in place of the checking account from the settings.
  m().PaymentMethod = 2;
  m().HandCheckAccount = "9999";  // the card option puts the default back
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Hand Payment Information");
     EXPECT_EQ(m().HandCheckNumber, "Card");
     EXPECT_EQ(m().HandCheckAccount, "2050");
     EXPECT_EQ(m().HandCheckDate, klv::rt::today());
     EXPECT_EQ(w.control("?HandCheckNumber:Prompt").caption(), "Pay Type");
     EXPECT_EQ(w.control("?HandCheckAccount:Prompt").caption(), "Credit Card Account");
     EXPECT_EQ(klv::rt::clip(w.control("?LOC:AccountName").caption()), "Company Visa");
   })
      .choose("?HandPaymentType", "Handwritten Check or Debit Card")
      .then([](Window& w) {
        EXPECT_EQ(m().HandCheckNumber, "");  // 'Card' cleared
        // Changing the option replaces the account as well as the number, so 2050 gives way to the
        // 1010 held in the settings.
        EXPECT_EQ(m().HandCheckAccount, "1010");
        EXPECT_EQ(w.control("?HandCheckNumber:Prompt").caption(), "Check Number or 'Card'");
      })
      .type("?HandCheckNumber", "5512")
      .press("?OK");
  klvap::GetHandcheckInfo();
  s.verify_done();
  EXPECT_EQ(m().HandPaymentCancelled, 0);
  // OK writes the chosen option back: the method that came in as 2 leaves as 1, with type "H".
  EXPECT_EQ(m().PaymentMethod, 1);
  EXPECT_EQ(m().HandPaymentType, "H");
  EXPECT_EQ(m().HandCheckNumber, "5512");
  EXPECT_EQ(REPORTFILTER, "caller's filter");
}

TEST_F(HandPayment, OkMovesToWhatIsMissing) {
  // No card account in the chart and none from the vendor: the card option has none.
  account("1010", "B", "Operating Checking");
  m().PaymentMethod = 2;
  BoxDriver s;
  // OK checks number, then date, then account, and stops at the first one missing with the focus
  // moved there and the dialog still open. The script fills one gap at a time to meet the three
  // stops in that order.
  s.then([](Window&) { EXPECT_EQ(m().HandCheckAccount, ""); })
      .type("?HandCheckNumber", "")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(focused(w), "?HandCheckNumber"); })
      .type("?HandCheckNumber", "Card")
      .type("?HandCheckDate", "")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(focused(w), "?HandCheckDate"); })
      .type("?HandCheckDate", "03/04/26")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(focused(w), "?HandCheckAccount"); })
      .type("?HandCheckAccount", "1010")
      .press("?OK");
  klvap::GetHandcheckInfo();
  s.verify_done();
  // The missing fields are pointed out by focus alone, without a message box.
  EXPECT_TRUE(s.boxes.empty());
  EXPECT_EQ(m().PaymentMethod, 2);
  EXPECT_EQ(m().HandPaymentType, "C");
  // The typed two-digit year 26 is taken as 2026.
  EXPECT_EQ(m().HandCheckDate, klv::rt::date(3, 4, 2026));
}

TEST_F(HandPayment, CancelKeepsThePaymentMethod) {
  // Method 3 also starts with the default checking account. Cancel reports itself through
  // HandPaymentCancelled and leaves the method at 3, so the caller must test that flag.
  m().PaymentMethod = 3;
  BoxDriver s;
  s.then([](Window&) { EXPECT_EQ(m().HandCheckAccount, "1010"); }).type("?HandCheckNumber", "77").press("?Cancel");
  klvap::GetHandcheckInfo();
  s.verify_done();
  EXPECT_EQ(m().HandPaymentCancelled, 1);
  EXPECT_EQ(m().PaymentMethod, 3);
  EXPECT_EQ(REPORTFILTER, "caller's filter");
}

TEST_F(HandPayment, AnUnknownAccountOpensTheCheckingAccounts) {
  account("1010", "B", "Operating Checking");
  account("1020", "B", "Payroll Checking");
  BoxDriver s;
  // Account 1999 is not in the chart, so leaving the field opens the lookup. REPORTFILTER carries
  // the kind of account to list while the lookup is open. The second account is picked so that the
  // result differs from the default 1010.
  s.type("?HandCheckAccount", "1999")
      .expect_window("Select an Account")
      .then([](Window&) { EXPECT_EQ(klv::rt::clip(REPORTFILTER), "Checking Accounts"); })
      .select_row("?List", "Payroll Checking")
      .press("?Select")
      .then([](Window& w) {
        EXPECT_EQ(m().HandCheckAccount, "1020");
        EXPECT_EQ(klv::rt::clip(w.control("?LOC:AccountName").caption()), "Payroll Checking");
      })
      .type("?HandCheckNumber", "101")
      .press("?OK");
  klvap::GetHandcheckInfo();
  s.verify_done();
  EXPECT_EQ(m().HandCheckAccount, "1020");
  EXPECT_EQ(REPORTFILTER, "caller's filter");
}

}  // namespace
