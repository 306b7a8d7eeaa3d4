// The insurance warnings of the subcontract invoice forms: policies and certificates in
// their states (non-compliant, expired with and without surcharge, expiring, compliant),
// the switches that allow the warnings, and the accepted rates adding up.
#include <gtest/gtest.h>

#include "klvap/subcontracts/Insurance.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using klv::rt::date;
using klv::ui::Window;

// The first two tests pass the in-memory vendor v straight to the warning functions, so it need
// not be stored, while the certificates are read from EXPIRE and have to be added as rows first.
// The last test goes through the invoice form instead and puts its policy on the stored APVENDOR
// row. Fields of v that a test leaves alone stay blank or zero, which several cases rely on.
class InsuranceTest : public SubInvoiceTest {
 protected:
  // Today is 2/1/2025 (the fixture's clock).
  APVENDOR_Record v{};
  void SetUp() override {
    SubInvoiceTest::SetUp();
    v.VendorID = 7;
    v.VendorName = "Acme Supply";
  }
  // The buffer is cleared first so that nothing of the previous certificate reaches the new row. A
  // failed add ends this helper only, not the test that called it.
  static void certificate(const char* document, klv::rt::Long expires, const char* surcharge, const char* compliance,
                          int on_file = 1) {
    EXPIRE.clear();
    EXP.VendorID = 7;
    EXP.Document = document;
    EXP.ExpireDate = expires;
    EXP.Surcharge = klv::rt::Decimal<5, 2>(std::string_view(surcharge));
    EXP.Compliance = compliance;
    EXP.Certificate = static_cast<klv::rt::Byte>(on_file);
    ASSERT_EQ(EXPIRE.add(), 0) << EXPIRE.error();
  }
};

TEST_F(InsuranceTest, ExpiredAndNonCompliantPoliciesOfferTheirRatesWhichAddUp) {
  // Neither a policy on file nor an expiry date is set, so the "N" alone raises the question. The
  // surcharge was left at zero, hence the 0% in its text.
  v.WCompCompliance = "N";  // whatever its dates: asked, even at 0%
  v.LiabFile = 1;
  v.LiabExpire = date(1, 31, 2025);  // yesterday
  v.LiabSurcharge = klv::rt::Decimal<5, 2>(std::string_view("2.5"));
  v.ExLiabFile = 1;
  v.ExLiabExpire = date(1, 31, 2025);  // no surcharge: told only with WarnInvoice
  v.AutoFile = 1;
  v.AutoExpire = date(1, 1, 2025);
  v.AutoSurcharge = klv::rt::Decimal<5, 2>(std::string_view("3"));
  v.AutoCompliance = "Y";  // compliant: nothing
  // Both expired and non-compliant: it is asked about once, in the non-compliance wording.
  certificate("Pollution", date(1, 1, 2025), "1.5", "N");
  certificate("Umbrella", date(1, 1, 2025), "4", "", 0);  // no certificate on file: nothing
  certificate("Bond", date(1, 1, 2025), "0", "");         // told only with WarnInvoice
  BoxDriver script;
  // The answers stand in the order the boxes come up: the policies first, then the certificates.
  // They are queued before the call because the boxes open during it.
  script.answer("&Yes", "Vendor 7 - Acme Supply|This subcontractor's workers comp insurance is non-compliant.||"
                        "Apply Insurance Surcharge rate of 0% to this invoice?")
      .answer("&Yes", "Vendor 7  Acme Supply|This subcontractor's general liability insurance expired 01/31/25.|||"
                      "Apply Insurance Surcharge rate of 2.5% to this invoice?")
      .answer("&Yes", "This subcontractor's Pollution is non-compliant.||Apply Insurance Surcharge rate of 1.5%");
  // Accepted rates are 0 + 2.5 + 1.5 = 4.0. The 3 of the compliant auto policy and the 4 of the
  // Umbrella certificate stay out of the sum.
  EXPECT_DOUBLE_EQ(klvap::subcontracts::WarnInsuranceExpired(v, klv::rt::today()), 4.0);
  script.verify_done();
  ASSERT_EQ(script.boxes.size(), 3u);
  EXPECT_EQ(script.boxes[0].title, "Non Compliance Warning!");
  EXPECT_EQ(script.boxes[1].title, "Expiration Warning!");

  // With the switch on, the two expiries without a surcharge appear as plain OK boxes between the
  // rate questions. Every rate is refused this time, so the total is 0.
  v.WarnInvoice = 1;
  BoxDriver told;
  told.answer("&No").answer("&No", "general liability")
      .answer("&OK", "Vendor 7  Acme Supply|This subcontractor's excess liability insurance expired 01/31/25.||")
      .answer("&No", "Pollution")
      .answer("&OK", "This subcontractor's Bond expired 01/01/2025!||");
  EXPECT_DOUBLE_EQ(klvap::subcontracts::WarnInsuranceExpired(v, klv::rt::today()), 0.0);
  told.verify_done();
}

TEST_F(InsuranceTest, ExpiringWithinThirtyDaysWarnsOnlyWithTheAdvanceSwitch) {
  v.WCompFile = 1;
  // February 2025 has 28 days, so 3/3 is exactly 30 days after 2/1: the last day still warned
  // about.
  v.WCompExpire = date(3, 3, 2025);  // today + 30
  v.LiabFile = 1;
  v.LiabExpire = date(2, 1, 2025);  // today: neither expiring nor expired
  certificate("Auto", date(2, 20, 2025), "0", "", 0);  // the certificate flag plays no part
  BoxDriver quiet;
  // WarnAdvance is still zero here, so even the two dates inside the window raise no box.
  klvap::subcontracts::WarnInsuranceExpiring(v, klv::rt::today());
  EXPECT_TRUE(quiet.boxes.empty());
  v.WarnAdvance = 1;
  BoxDriver script;
  script.answer("&OK", "This subcontractor's workers comp insurance will expire 03/03/25.||")
      .answer("&OK", "This subcontractor's Auto|will expire 02/20/25.||");
  klvap::subcontracts::WarnInsuranceExpiring(v, klv::rt::today());
  script.verify_done();
  // None of these dates lies before today, so the expired check adds no rate; a policy is still
  // good on its expiry day.
  EXPECT_DOUBLE_EQ(klvap::subcontracts::WarnInsuranceExpired(v, klv::rt::today()), 0.0);
}

TEST_F(InsuranceTest, TheFormTakesTheAcceptedRateAsTheInvoicesSurcharge) {
  APVENDOR.clear();
  APV.VendorID = 7;
  // The row is read before it is changed, so that put updates vendor 7 and keeps its other fields.
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.LiabFile = 1;
  APV.LiabExpire = date(1, 1, 2025);
  APV.LiabSurcharge = klv::rt::Decimal<5, 2>(std::string_view("2.5"));
  ASSERT_EQ(APVENDOR.put(), 0);
  NOTES.clear();
  NOTE.VendorID = 7;
  NOTE.RemindIn = "A";
  NOTE.Heading = "Lien release";
  NOTE.Note = "No payment without the lien release.";
  ASSERT_EQ(NOTES.add(), 0);
  batch_in_buffer();
  BoxDriver script;
  // The insurance question and then the vendor's note come up before the amount is typed, so the
  // accepted rate is already in place when the amount arrives.
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .answer("&Yes", "general liability insurance expired")
      .answer("&OK", "Lien release|No payment without the lien release.")
      .type("?THISINVOICEAMOUNT", "1234.56")
      .then([](Window& w) {
        // The rate taken over is 2.5, and 2.5% of 1,234.56 is 30.864, kept as 30.86.
        EXPECT_EQ(clip(klv::rt::left(w.control("?INSBACKCHARGERATE").shown())), "2.50%");
        EXPECT_EQ(money(APIB.WCSurchargeAmount), "30.86");
        EXPECT_EQ(w.control("?INSURANCETAB").font_weight, 700);  // a vendor surcharge
        EXPECT_EQ(clip(klv::rt::left(w.control("?INSLIABEXPIRE").shown())), "1/01/25");
      })
      .press("?OK");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(money(APIB.WCSurchargeAmount), "30.86");
  // 1,234.56 - 30.86 = 1,203.70.
  EXPECT_EQ(money(APIB.ApprovedAmount), "1203.70");  // gross less the surcharge
}

}  // namespace
