// The limits form: the company's record created on first opening, the choices it stores,
// the range and list controls it enables, the vendor and job fields' checks and the right
// it needs.
#include "klvap/payments/UpdateAPPaymentLimits.hpp"

#include "klvap/payments/PaySelectLimits.hpp"
#include "payments_fixture.hpp"
#include "platform/rt/date.hpp"

namespace {

using namespace paytest;
using klv::ui::Window;

class LimitsForm : public PaymentsTest {
 protected:
  static int run() {
    klvap::UpdateAPPaymentLimits();
    return GLOBALRESPONSE;
  }
  static long records() {
    long n = 0;
    APLIMITS.clear();
    if (APLIMITS.set(APLIMITS.KeyLimitID) == 0)
      while (APLIMITS.next() == 0) ++n;
    return n;
  }
};

TEST_F(LimitsForm, FirstOpeningCreatesTheRecordAndCancelKeepsIt) {
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Payment Selection Limits");
     EXPECT_EQ(w.control("?APL:SelectedVendors").use->get().as_int(), 0);
     // "All": no range and no list.
     for (const char* c : {"?APL:VendorFrom", "?LookupVendorTo", "?EditVendorList", "?APL:JobTo", "?EditJobList"})
       EXPECT_FALSE(w.control(c).enabled()) << c;
   })
      .press("?Cancel");
  EXPECT_EQ(run(), RequestCancelled);
  s.verify_done();
  ASSERT_TRUE(klvap::ReadPaySelectLimits());
  EXPECT_NE(APL.LimitID, 0u);
  EXPECT_EQ(APL.JobNonJob, "B");
  EXPECT_EQ(APL.InvoiceType, "B");
  EXPECT_FALSE(klvap::PaySelectLimitsSet(APL));
  // A second opening finds the same record.
  BoxDriver again;
  again.press("?Cancel");
  run();
  EXPECT_EQ(records(), 1);
}

TEST_F(LimitsForm, OkStoresTheChoices) {
  vendor(100, "Acme Supply");
  vendor(200, "Baker Lumber");
  BoxDriver s;
  s.choose("?APL:SelectedVendors", "Range")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APL:VendorFrom").enabled());
        EXPECT_FALSE(w.control("?EditVendorList").enabled());
      })
      .type("?APL:VendorFrom", "100")
      .focus("?APL:VendorTo")  // takes From while it is zero
      .then([](Window&) { EXPECT_EQ(APL.VendorTo, 100); })
      .tick("?APL:Overpayments")
      .type("?APL:DateFrom", "01/15/26")
      .type("?APL:DiscountDate", "02/28/26")
      .type("?LOC:RefFrom", "03/01/26")
      .tick("?APL:DuplicateNumber")
      .choose("?APL:JobNonJob", "Job Invoices Only")
      .choose("?APL:InvoiceType", "Subcontract Only")
      .tick("?APL:RetentionInAging")
      .press("?OK");
  EXPECT_EQ(run(), RequestCompleted);
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  ASSERT_TRUE(klvap::ReadPaySelectLimits());
  EXPECT_EQ(APL.SelectedVendors, 1);
  EXPECT_EQ(APL.VendorFrom, 100);
  EXPECT_EQ(APL.VendorTo, 100);
  EXPECT_EQ(APL.Overpayments, 1);
  EXPECT_EQ(APL.DateFrom, klv::rt::date(1, 15, 2026));
  EXPECT_EQ(APL.DateTo, 0);
  EXPECT_EQ(APL.DiscountDate, klv::rt::date(2, 28, 2026));
  EXPECT_EQ(APL.RefFrom.dec().to_int64(), klv::rt::date(3, 1, 2026));
  EXPECT_TRUE(APL.RefTo.is_zero());
  EXPECT_EQ(APL.DuplicateNumber, 1);
  EXPECT_EQ(APL.JobNonJob, "J");
  EXPECT_EQ(APL.InvoiceType, "S");
  EXPECT_EQ(APL.RetentionInAging, 1);
}

TEST_F(LimitsForm, RadioValuesAndTheControlsTheyEnable) {
  BoxDriver s;
  s.choose("?APL:SelectedVendors", "List")
      .then([](Window& w) {
        EXPECT_EQ(APL.SelectedVendors, 2);
        EXPECT_FALSE(w.control("?APL:VendorFrom").enabled());
        EXPECT_FALSE(w.control("?LookupVendorFrom").enabled());
        EXPECT_TRUE(w.control("?EditVendorList").enabled());
      })
      .choose("?APL:SelectedJobs", "Range")
      .then([](Window& w) {
        EXPECT_EQ(APL.SelectedJobs, 1);
        EXPECT_TRUE(w.control("?APL:JobFrom").enabled());
        EXPECT_FALSE(w.control("?EditJobList").enabled());
      })
      .focus("?APL:SelectedJobs:Radio3")  // the focus on a radio chooses it
      .then([](Window& w) {
        EXPECT_EQ(APL.SelectedJobs, 2);
        EXPECT_FALSE(w.control("?APL:JobFrom").enabled());
        EXPECT_TRUE(w.control("?EditJobList").enabled());
      })
      .press("?OK");
  EXPECT_EQ(run(), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(klvap::ReadPaySelectLimits());
  EXPECT_EQ(APL.SelectedVendors, 2);
  EXPECT_EQ(APL.SelectedJobs, 2);
}

TEST_F(LimitsForm, AnUnknownVendorOpensTheVendorList) {
  vendor(100, "Acme Supply");
  vendor(300, "Carter Steel");
  BoxDriver s;
  s.choose("?APL:SelectedVendors", "Range")
      .type("?APL:VendorFrom", "555")
      .expect_window("Accounts Payable Vendors")
      .press("?CLOSE")  // no choice: the focus goes back, the field keeps its text
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Payment Selection Limits");
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APL:VendorFrom");
      })
      .type("?APL:VendorFrom", "556")
      .expect_window("Accounts Payable Vendors")
      .select_row("?Browse:1", "Carter Steel")
      .press("?SELECT")
      .then([](Window&) { EXPECT_EQ(APL.VendorFrom, 300); })
      .press("?Cancel");
  run();
  s.verify_done();
}

TEST_F(LimitsForm, AJobIsPaddedOnTheLeftThenLookedUp) {
  ASSERT_EQ(JOBIDLEN, 6);
  job("000012", "Harbor Bridge");
  job("000120", "Elm Street School");
  job("000200", "Elm Park Offices");
  BoxDriver s;
  s.choose("?APL:SelectedJobs", "Range")
      .type("?APL:JobFrom", "12")  // no job 12, none starting with 12, no name holding 12
      .then([](Window&) { EXPECT_EQ(APL.JobFrom, "000012"); })
      .type("?APL:JobTo", "Harbor")  // one job by name
      .then([](Window&) { EXPECT_EQ(APL.JobTo, "000012"); })
      .type("?APL:JobTo", "99")  // padded to 000099, not a job: the job picker opens
      .expect_window("Select a Job")
      .select_row("?List", "Elm Park Offices")
      .press("?Select")
      .then([](Window&) { EXPECT_EQ(APL.JobTo, "000200"); })
      .press("?OK");
  EXPECT_EQ(run(), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(klvap::ReadPaySelectLimits());
  EXPECT_EQ(APL.JobFrom, "000012");
  EXPECT_EQ(APL.JobTo, "000200");
}

TEST_F(LimitsForm, NeedsTheRightToSelectPayments) {
  USERID = "CLK";
  BoxDriver s;
  s.answer("OK", "User Chris Clerk is not allowed to access |Invoice Payment Selection.");
  EXPECT_EQ(run(), RequestCancelled);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].title, "Insufficient Access Level");
  EXPECT_FALSE(klvap::ReadPaySelectLimits());  // nothing written
}

}  // namespace
