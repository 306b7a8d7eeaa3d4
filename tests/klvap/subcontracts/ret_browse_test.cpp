// The batch browse with the retention payment invoice form linked: a retention payment
// invoice opens in the form, and deleting it takes its release off the posted invoice and
// removes the invoice with its lines.
#include <gtest/gtest.h>

#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/batch_fixture.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvdata/files/APINV.hpp"

namespace {

using namespace batch_test;

class RetentionBrowseTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    klvap::Link("UpdateAPRetInvoice", [] { klvap::UpdateAPRetInvoice(); });
    add_batch(1, "Weekly");
    // A posted invoice whose retention the unposted payment releases in part.
    APINV.clear();
    API.InvoiceID = 501;
    API.VendorID = 1;
    API.Type = "S";
    API.InvoiceNo = "PB-501";
    API.Retention = "300.00";
    API.RetentionToBePosted = "120.00";
    API.PayStatusFlag = "U";
    API.Posted = 1;
    ASSERT_EQ(APINV.add(), 0);
    invoice(10, 1, 1, "120.00", "R");
    APIB.InvoiceNo = "RET-10";
    ASSERT_EQ(APINVB.add(), 0);
    APDETB.clear();
    APDB.DetailID = 70;
    APDB.InvoiceID = 10;
    APDB.RecInvID = 501;
    APDB.AmtRec = "120.00";
    ASSERT_EQ(APDETB.add(), 0);
  }
  static APINV_Record posted() {
    APINV.clear();
    API.InvoiceID = 501;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return API;
  }
};

TEST_F(RetentionBrowseTest, ARetentionPaymentOpensInItsFormAndItsDeleteTakesTheReleaseBack) {
  ScriptDriver script;
  script.press("?CHANGE")
      .expect_window("Changing a Retention Payment Invoice in Batch (1) Weekly")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?THISINVOICEAMOUNT").shown()), "120.00"); })
      .press("?CANCEL")
      .press("?DELETE")
      .answer("Yes", "Are you sure you wish to delete the highlighted record?")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_FALSE(invoice_on_file(10));
  EXPECT_EQ(APDETB.records(), 0);
  const auto inv = posted();
  EXPECT_TRUE(inv.RetentionToBePosted.is_zero());
  EXPECT_EQ(clip(inv.PayStatusFlag), "O");
}

}  // namespace
