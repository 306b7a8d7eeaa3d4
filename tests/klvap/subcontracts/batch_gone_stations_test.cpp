// The subcontract and retention invoice forms open here while another station (a process
// with a host name of its own) deletes their batch: OK reads the batch again under its lock
// and writes nothing, neither the invoice nor its payment row nor a release on the posted
// invoice, and the clerk is told in the invoice form's words. Counted against the rows a
// connection of its own reads, with the ledger's invariants after. On the database server
// too (klvap_subcontract_writes).
#include <gtest/gtest.h>

#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/invoices/instant_check_fixture.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "sub_invoice_fixture.hpp"
#include "support/held_station.hpp"

namespace subcontracts_batch_gone_stations_test {
namespace {

using namespace subtest;
using klv::ui::Window;

constexpr const char* kGone =
    "Batch 3 is no longer on file: it was posted or deleted at another station.|The invoice was not saved.";

class BatchGoneStationsTest : public SubInvoiceTest {
 protected:
  void SetUp() override {
    SubInvoiceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(add_posted_billing_with_retention());
    // Station B is started while this one has the company closed, so that it holds none of
    // this one's connections; at the go it deletes batch 3 as the batch browse does, in a
    // transaction under the batch's lock.
    klvdata::close_company();
    station_ = klv_test::StartHeldStation("station-b", [this](const klv_test::StationPipes& pipes) {
      klvdata::open_company(root / "co");
      pipes.Say('r');
      pipes.WaitGo();
      klv::db::Transaction tx;
      int status = tx.begin_all(10) != 0 ? 2 : klvmisc::HoldInvoiceBatchLock(3) != 0 ? 3 : 0;
      if (status == 0) {
        APBATCH.clear();
        APB.BatchID = 3;
        status = APBATCH.get(APBATCH.KeyBatchID) != 0 ? 4 : APBATCH.remove() != 0 ? 5 : tx.commit() != 0 ? 6 : 0;
      }
      pipes.Say('d');
      klvdata::close_company();
      return status;
    });
    klvdata::open_company(root / "co");
    Settings();
    COSTCODELEN = 6;
    ASSERT_EQ(station_.Next(), 'r');
  }
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    SubInvoiceTest::TearDown();
  }
  // Station B deletes batch 3 while the form is open here.
  void BatchDeletedElsewhere() {
    station_.Go();
    ASSERT_EQ(station_.Next(), 'd') << "station B did not delete the batch";
    ASSERT_EQ(station_.End(), 0);
  }
  static klv::rt::Dec RetentionToBePosted() {
    APINV.clear();
    API.InvoiceID = 501;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return API.RetentionToBePosted;
  }
  // Nothing of the refused save on file: the batch files as before, the posted invoice's
  // retention not released.
  static void ExpectNothingSaved() {
    EXPECT_EQ(posting_test::RawRowCount("APBATCH"), 0);
    EXPECT_EQ(posting_test::RawRowCount("APINVB"), 0);
    EXPECT_EQ(posting_test::RawRowCount("APINVPMB"), 0);
    EXPECT_TRUE(RetentionToBePosted().is_zero());
  }

  klv_test::HeldStation station_;
};

// A subcontract invoice paid by hand check, OK pressed after the batch went.
TEST_F(BatchGoneStationsTest, ASubcontractInvoiceIsNotSavedIntoABatchDeletedWhileItsFormWasOpen) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:INVOICENO", "S-GONE")
      .type("?BILLEDTODATE", "6500")
      .choose("?APIB:PREPAID", "Paid by Handcheck / Debit Card")
      .then([this](Window&) { BatchDeletedElsewhere(); })
      .press("?OK")
      .answer("&OK", kGone)
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCancelled);
  script.verify_done();
  ExpectNothingSaved();
}

// "Print Check" of a new subcontract invoice paid by hand check, pressed after the batch
// went: no copy prints, nothing is saved and the account's next number stays.
TEST_F(BatchGoneStationsTest, ASubcontractInvoicesCheckIsNotPrintedIntoABatchDeletedWhileItsFormWasOpen) {
  instant_test::StandIns stand_ins;
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  GLM.NextCheckNo = 1050;
  ASSERT_EQ(GLMASTER.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:INVOICENO", "S-GONE")
      .type("?BILLEDTODATE", "6500")
      .choose("?APIB:PREPAID", "Paid by Handcheck / Debit Card")
      .type("?APIB:CHECKNO", "1050")
      .then([this](Window&) { BatchDeletedElsewhere(); })
      .press("?PRINTCHECK")
      .answer("&Yes", "print the check now?")
      .answer("&1 Copy")
      .answer("&No", "Subcontract Summary?")
      .answer("&OK", kGone)
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_TRUE(stand_ins.prints.empty());
  ExpectNothingSaved();
  EXPECT_TRUE(instant_test::audit_lines().empty());
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  EXPECT_EQ(klv::rt::Dec(GLM.NextCheckNo).to_string(), "1050");
}

// A retention payment releasing 300.00 of the posted invoice's retention by hand check, OK
// pressed after the batch went: no release is booked on the posted invoice.
TEST_F(BatchGoneStationsTest, ARetentionInvoiceIsNotSavedIntoABatchDeletedWhileItsFormWasOpen) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:INVOICENO", "R-GONE")
      .type("?THISINVOICEAMOUNT", "300.00")
      .tick("?APIB:PREPAID")
      .type("?APIB:CHECKNO", "1234")
      .then([this](Window&) { BatchDeletedElsewhere(); })
      .press("?OK")
      .answer("&OK", kGone)
      .press("?CANCEL");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPRetInvoice();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  script.verify_done();
  ExpectNothingSaved();
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 0);  // its lines go with the cancelled form
}

}  // namespace
}  // namespace subcontracts_batch_gone_stations_test
