// The commitment invoice form's own job, cost code and subcontractor actions: a job is
// taken as typed (closed and inactive jobs are questioned at OK, not on the entry), a cost
// line without a subcontractor leaves a reconciled invoice the commitment's, and changing
// the cost line's subcontractor is asked in one run of text without a title.
#include <gtest/gtest.h>

#include <string>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/ui/window.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using klv::ui::Window;
namespace MOD = klvap::invoices::MOD;

class CommitmentFieldsTest : public SubInvoiceTest {
 protected:
  void SetUp() override {
    SubInvoiceTest::SetUp();
    POMASTER.clear();
    POM.PONumber = "SC-7";
    POM.VendorID = 7;
    POM.DefaultJob = "120000";
    POM.InvoiceNumber = "100100S";
    POM.SubCommitment = 1;
    ASSERT_EQ(POMASTER.add(), 0) << POMASTER.error();
    PODETAIL.clear();
    POD.POID = POM.POID;
    POD.SequenceNo = 1;
    POD.Description = "Phase 1";
    POD.PreTaxAmount = Money("1500.00");
    POD.TotalAmount = Money("1500.00");
    ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
    add_cost_line("120000", "200200S", 0, "3000", "0");  // no subcontractor let yet
    MOD::LastJobID = "";
    MOD::InactiveJobOK = 0;
  }
  void TearDown() override {
    klvap::invoices::ReconcilePO = 0;
    SubInvoiceTest::TearDown();
  }
  static int run(int request) {
    GLOBALREQUEST = request;
    klvap::UpdateAPSubInvoiceCommitment();
    return GLOBALRESPONSE;
  }
};

TEST_F(CommitmentFieldsTest, AJobIsTakenAsTypedAndAnInactiveOneQuestionedAtOK) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "130000")  // closed: refused only at OK
      .type("?APIB:JOBID", "140000")    // inactive: no question on the entry
      .then([](Window&) {
        EXPECT_EQ(clip(APIB.JobID), "140000");
        EXPECT_EQ(clip(MOD::LastJobID), "");  // the batch's remembered job is left alone
      })
      .press("?OK")
      .answer("&No", "has been marked Inactive. Are you sure")
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(script.boxes.size(), 1u);
}

TEST_F(CommitmentFieldsTest, AReconciledInvoiceKeepsTheCommitmentsSubcontractor) {
  klvap::invoices::ReconcilePO = 1;  // the batch browse started a reconciled invoice
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID", "SC-7")
      .then([](Window&) { EXPECT_EQ(APIB.VendorID, 7u); })
      .type("?APIB:COSTCODE", "200200S")  // its line has no subcontractor
      .then([](Window& w) {
        EXPECT_EQ(APIB.VendorID, 7u);
        EXPECT_EQ(clip(w.control("?LOCALVENDORNAME").shown()), "Acme Supply");
      })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(CommitmentFieldsTest, AnotherSubcontractorForTheCostLineIsAskedInOneRunOfText) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:VENDORID", "8")
      .answer("&No")
      .then([](Window&) { EXPECT_EQ(APIB.VendorID, 7u); })  // the cost line's kept
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  const auto asked = std::find_if(script.boxes.begin(), script.boxes.end(),
                                  [](const auto& b) { return b.text.rfind("You are attempting", 0) == 0; });
  ASSERT_NE(asked, script.boxes.end());
  EXPECT_EQ(asked->text,
            "You are attempting to assign Vendor 8 to this subcontract code.  Vendor 7 has previously been assigned "
            "to this subcontract cost code.  If invoices from Vendor 7 have been posted to this code, a new vendor "
            "should not be assigned at this time.||Do you wish to assign the new vendor anyway?");
  // Asked without a title of its own: the box takes the form's.
  EXPECT_EQ(asked->title, "Adding a Subcontract Invoice in Batch (3) Week 5");
  EXPECT_EQ(asked->default_button, 2);
}

}  // namespace
