// The retention invoice form open on a saved retention payment while another station (a
// process with a host name of its own) posts its batch or deletes the invoice: closing the
// form without a save then puts back no lines, so no line is left that no invoice shows
// and the posted invoice's release stays as the other station left it. Counted against
// the rows a connection of its own reads, with the ledger's invariants after. On the
// database server too (klvap_subcontract_writes).
#include <gtest/gtest.h>

#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "sub_invoice_fixture.hpp"
#include "support/held_station.hpp"

namespace subcontracts_ret_close_stations_test {
namespace {

using namespace subtest;
using klv::ui::Window;

enum class Meanwhile { Posted, Deleted };

int run_ret_form(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPRetInvoice();
  return GLOBALRESPONSE;
}

klv::rt::Dec RetentionToBePosted() {
  APINV.clear();
  API.InvoiceID = 501;
  EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  return API.RetentionToBePosted;
}

class RetCloseStationsTest : public SubInvoiceTest, public ::testing::WithParamInterface<Meanwhile> {
 protected:
  void SetUp() override {
    SubInvoiceTest::SetUp();
    USERFILE.clear();
    USR.UserID = "ADM";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.MayPostAP = 1;
    ASSERT_EQ(USERFILE.put(), 0);
    GLFISCAL.clear();
    GLF.FiscalPeriod = 1;
    GLF.Label = "Open";
    GLF.Status = "O";
    GLF.StartDate = klv::rt::date(1, 1, 2020);
    GLF.EndDate = klv::rt::date(12, 31, 2039);
    ASSERT_EQ(GLFISCAL.add(), 0);
    ASSERT_NO_FATAL_FAILURE(add_posted_billing_with_retention());
    // The retention payment saved by the form: 300.00 of the posted invoice's retention.
    batch_in_buffer();
    BoxDriver save;
    save.type("?APIB:JOBID", "120000")
        .type("?APIB:COSTCODE", "100100S")
        .type("?APIB:INVOICENO", "R-1")
        .type("?THISINVOICEAMOUNT", "300.00")
        .then([this](Window&) { id_ = APIB.InvoiceID; })
        .press("?OK");
    ASSERT_EQ(run_ret_form(InsertRecord), RequestCompleted);
    save.verify_done();
    ASSERT_TRUE(read_invoice(id_));
    ASSERT_EQ(lines_of(id_).size(), 1u);
    ASSERT_EQ(money(klv::rt::Decimal<15, 2>(RetentionToBePosted())), "300.00");
  }
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    SubInvoiceTest::TearDown();
  }
  // Station B, started while this one has the company closed so that it holds none of its
  // connections: at the go, posts batch 3 or deletes the retention invoice as the batch
  // browse does (its release taken back, its lines and the row, under the batch's lock).
  klv_test::HeldStation Other(Meanwhile what) {
    klvdata::close_company();
    const klv::rt::ULong invoice = id_;
    klv_test::HeldStation b =
        klv_test::StartHeldStation("station-b", [this, what, invoice](const klv_test::StationPipes& p) {
          klvdata::open_company(root / "co");
          Settings();
          p.Say('r');
          p.WaitGo();
          bool done = false;
          if (what == Meanwhile::Posted) {
            TAGQUE.free();
            ToggleTag(TAGQUE, 3);
            POSTTYPE = 9;
            klvmisc::PostUnasked();
            done = POSTTYPE == 99;
          } else {
            klv::db::Transaction tx;
            klvap::invoices::DeleteCascade cascade;
            done = tx.begin_all(5) == 0 && klvmisc::HoldInvoiceBatchLock(3) <= 0 && read_invoice(invoice);
            if (done) klvap::invoices::RunDeleteStep('B', cascade);
            for (const auto& l : lines_of(invoice)) {
              APDETB.clear();
              APDB.DetailID = l.DetailID;
              done = done && APDETB.get(APDETB.KeyDetailID) == 0 && APDETB.remove() == 0;
            }
            done = done && read_invoice(invoice) && APINVB.remove() == 0 && tx.commit() == 0;
          }
          p.Say(done ? 'd' : 'x');
          klvdata::close_company();
          return 0;
        });
    klvdata::open_company(root / "co");
    Settings();
    COSTCODELEN = 6;
    EXPECT_EQ(b.Next(), 'r');
    return b;
  }

  klv::rt::ULong id_ = 0;
};

// The saved payment is open on the form, the other station posts or deletes it, and the
// clerk closes the form without a save: no line of the invoice is left in the unposted
// files, and the posted invoice's release is what the other station left (booked by the
// posting, taken back by the delete).
TEST_P(RetCloseStationsTest, AClosedChangePutsNoLinesBackOnAnInvoicePostedOrDeletedMeanwhile) {
  const Meanwhile what = GetParam();
  klv_test::HeldStation b = Other(what);
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id_));
  BoxDriver change;
  change
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "the other station did not post or delete the invoice";
      })
      .press("?CANCEL");
  EXPECT_EQ(run_ret_form(ChangeRecord), RequestCancelled);
  change.verify_done();
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawRowCount("APINVB"), 0);
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 0);
  const klv::rt::Dec pending = RetentionToBePosted();
  if (what == Meanwhile::Deleted) {
    EXPECT_TRUE(pending.is_zero()) << pending.to_string();
  }
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, RetCloseStationsTest, ::testing::Values(Meanwhile::Posted, Meanwhile::Deleted),
                         [](const auto& info) { return info.param == Meanwhile::Posted ? "Posted" : "Deleted"; });

}  // namespace
}  // namespace subcontracts_ret_close_stations_test
