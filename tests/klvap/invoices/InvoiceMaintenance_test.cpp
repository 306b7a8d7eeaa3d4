// Invoice and batch maintenance from the batch browse: what a new, changed or deleted
// invoice hands to its form, the batch's in-use claim, and both delete cascades.
#include <algorithm>
#include <string>
#include <vector>

#include "batch_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/GLAMORT.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/db/transaction.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_InvoiceMaintenance_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

namespace MOD = klvap::invoices::MOD;
namespace Key = klv::ui::Key;

class InvoiceMaintenanceTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    SYSTEMS.clear();
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) {
      SYSTEMS.clear();
      ASSERT_EQ(SYSTEMS.add(), 0);
    }
  }
  void ask_reconcile(const char* value) {
    SYSTEMS.clear();
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.AskPOReconcile = value;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  // A stand-in for the subcontract form that records what it was handed.
  struct Handed {
    int request = 0;
    std::string batch_no;
    klv::rt::ULong invoice = 0;
    std::string in_use_by;
  };
  std::vector<Handed> handed;
  void link_subcontract_form(int response = RequestCancelled) {
    klvap::Link("UpdateAPSubInvoice", [this, response] {
      Handed h;
      h.request = GLOBALREQUEST;
      h.batch_no = clip(APIB.BatchNo);
      h.invoice = APIB.InvoiceID;
      h.in_use_by = clip(APB.InUseBy);
      {
        // The batch as it is on file while the form is open.
        auto keep = APB;
        read_batch(APB.BatchID);
        h.in_use_by = clip(APB.InUseBy);
        APB = keep;
      }
      handed.push_back(h);
      GLOBALRESPONSE = response;
    });
  }
  // Everything that hangs on invoice `id`, whose purchase order is 40 with line 41.
  static void hang_everything_on(klv::rt::ULong id) {
    add_line(id * 10 + 1, id);
    add_line(id * 10 + 2, id);
    APDETPMB.clear();
    APDPB.DetailID = id * 10 + 1;
    ASSERT_EQ(APDETPMB.add(), 0);
    APINVPMB.clear();
    APIPB.InvoiceID = id;
    ASSERT_EQ(APINVPMB.add(), 0);
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTE.EntityID = std::to_string(id);
    ASSERT_EQ(NOTES.add(), 0);
    IMAGES.clear();
    IMG.Type = "APInvB";
    IMG.NumericID = id;
    ASSERT_EQ(IMAGES.add(), 0);
    GLAMORT.clear();
    GLA.InvoiceID = static_cast<klv::rt::Long>(id);
    GLA.Linked = 1;
    ASSERT_EQ(GLAMORT.add(), 0);
    POREC.clear();
    POR.InvoiceID = id;
    POR.DetailID = 41;
    POR.LinkType = "I";
    ASSERT_EQ(POREC.add(), 0);
  }
  static void add_po_line(klv::rt::Long po, klv::rt::Long detail, bool carries) {
    PODETAIL.clear();
    POD.POID = po;
    POD.DetailID = detail;
    if (carries) {
      POD.QtyThisInvoice = 2;
      POD.TotalThisInvoice = std::string_view("50.00");
    }
    POD.FreightThisInvoice = std::string_view("5.00");
    ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
    PODETSER.clear();
    PODS.DetailID = detail;
    PODS.SerialNo = "SN";
    ASSERT_EQ(PODETSER.add(), 0);
  }
  static PODETAIL_Record po_line(klv::rt::Long detail) {
    PODETAIL.clear();
    POD.DetailID = detail;
    EXPECT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    return POD;
  }
};

TEST_F(InvoiceMaintenanceTest, AddingAnInvoiceClaimsTheBatchAndHandsTheChosenTypeItsForm) {
  add_batch(1, "Weekly");
  link_subcontract_form();
  ask_reconcile("?");
  ScriptDriver script;
  // Subcontract, no commitment: the subcontract form with the batch primed.
  script.press("?INSERT")
      .expect_window("Invoice Type")
      .press("?SUBCONTRACT")
      .answer("No", "Is there a Subcontract Commitment associated|with this Invoice?")
      // Cancelling the type choice opens nothing; the claim stays until the next event.
      .press("?INSERT")
      .expect_window("Invoice Type")
      .key(Key::Esc)
      .then([](Window&) {
        ASSERT_TRUE(read_batch(1));
        EXPECT_EQ(clip(APB.InUseBy), "ADM");
      })
      // Trade: the trade form, left without a word, answers cancelled.
      .press("?INSERT")
      .expect_window("Invoice Type")
      .press("?TRADE")
      .answer("Yes", "Is there a Purchase Order associated |with this Invoice?")
      .then([](Window& w) { EXPECT_EQ(w.title, "Adding a Trade Invoice in Batch (1) Weekly"); })
      .press("?CANCEL")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].request, InsertRecord);
  EXPECT_EQ(handed[0].batch_no, "1");
  EXPECT_EQ(handed[0].in_use_by, "ADM");
  EXPECT_EQ(clip(MOD::InvoiceType), "T");
  EXPECT_EQ(klvap::invoices::ReconcilePO, 1);
  ASSERT_TRUE(read_batch(1));
  EXPECT_EQ(clip(APB.InUseBy), "");  // released once the entry is over
  EXPECT_EQ(MOD::InUseBatchID, 0);
}

TEST_F(InvoiceMaintenanceTest, NoTypeChoiceWithoutJobCostAndARetentionInvoiceKeepsTheReconcileFlag) {
  add_batch(1, "Weekly");
  ask_reconcile("N");
  klvap::Link("UpdateAPSubInvoice", {});  // the library links the subcontract form; this case has none
  klvap::Link("UpdateAPSubInvoiceCommitment", {});
  int retention_requests = 0;
  klvap::Link("UpdateAPRetInvoice", [&] {
    ++retention_requests;
    EXPECT_EQ(GLOBALREQUEST, InsertRecord);
    EXPECT_EQ(clip(APIB.BatchNo), "1");
    GLOBALRESPONSE = RequestCancelled;
  });
  klvap::invoices::ReconcilePO = 1;
  ScriptDriver script;
  script.press("?INSERT")
      .expect_window("Invoice Type")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?RETENTION").disabled);
        EXPECT_TRUE(w.control("?SUBCONTRACT").disabled);  // no subcontract form linked
      })
      .press("?RETENTION")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(retention_requests, 1);
  EXPECT_EQ(klvap::invoices::ReconcilePO, 1);

  GENERIC = 1;
  ScriptDriver generic;
  generic.press("?INSERT").press("?CANCEL").press("?CLOSE");  // straight to the trade form
  klvap::BrowseAPBatch();
  generic.verify_done();
  EXPECT_EQ(clip(MOD::InvoiceType), "T");
  EXPECT_EQ(klvap::invoices::ReconcilePO, 0);
  GENERIC = 0;
}

TEST_F(InvoiceMaintenanceTest, ABatchInUseAsksWhileItsUserIsSignedInAndIsTakenOverOtherwise) {
  add_batch(1, "Weekly");
  add_invoice(10, 1, 1, "10.00", "S");
  link_subcontract_form();
  ASSERT_TRUE(read_batch(1));
  APB.InUseBy = "CLK";
  ASSERT_EQ(APBATCH.put(), 0);
  sign_in_row("CLK");
  const std::string question =
      "This invoice batch is flagged as being in use |by user CLK.  If you suspect that user CLK|is not currently "
      "using the batch, please check.|If you are certain there are no other users entering |or posting in this "
      "batch, you may select Proceed.";
  ScriptDriver script;
  script.press("?CHANGE")
      .answer("Cancel", question)
      .press("?CHANGE")
      .answer("Proceed", question)
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].request, ChangeRecord);
  EXPECT_EQ(handed[0].invoice, 10u);
  EXPECT_EQ(handed[0].in_use_by, "ADM");

  // CLK signs out and holds the batch again: it is taken over without a question, and
  // the takeover names CLK.
  NETUSER.clear();
  NET.UserID = "CLK";
  NET.CompanyID = COMPANYID;
  ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
  ASSERT_EQ(NETUSER.remove(), 0);
  ASSERT_TRUE(read_batch(1));
  APB.InUseBy = "CLK";
  ASSERT_EQ(APBATCH.put(), 0);
  ScriptDriver again;
  again.press("?CHANGE").press("?CLOSE");
  klvap::BrowseAPBatch();
  again.verify_done();
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_EQ(userlog(), (std::vector<std::string>{"Took over invoice batch (1) from user CLK, who is not signed in"}));
}

TEST_F(InvoiceMaintenanceTest, DeletingOneInvoiceRemovesEverythingOnItInOneGo) {
  add_batch(1, "Weekly");
  add_invoice(10, 1, 1, "75.00", "S");
  add_invoice(11, 1);
  ASSERT_TRUE(invoice_on_file(10));
  APIB.POID = 40;
  ASSERT_EQ(APINVB.put(), 0);
  hang_everything_on(10);
  add_po_line(40, 41, true);
  add_po_line(40, 42, false);
  GLO::LogUserActivity = 2;
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(w.control("?BROWSEAPINVB").row_count(), 2); })
      .press("?DELETE")
      .answer("Yes", "Are you sure you wish to delete the highlighted record?")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSEAPINVB").row_count(), 1); })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_FALSE(invoice_on_file(10));
  EXPECT_TRUE(invoice_on_file(11));
  EXPECT_EQ(APDETB.records(), 0);
  EXPECT_EQ(APDETPMB.records(), 0);
  EXPECT_EQ(APINVPMB.records(), 0);
  EXPECT_EQ(NOTES.records(), 0);
  EXPECT_EQ(IMAGES.records(), 0);
  EXPECT_EQ(POREC.records(), 0);
  EXPECT_EQ(PODETSER.records(), 0);  // every line of the purchase order loses its serials
  const auto line = po_line(41);
  EXPECT_TRUE(line.QtyThisInvoice.is_zero());
  EXPECT_TRUE(line.TotalThisInvoice.is_zero());
  EXPECT_TRUE(line.FreightThisInvoice.is_zero());
  GLAMORT.clear();
  GLAMORT.set();
  ASSERT_EQ(GLAMORT.next(), 0);
  EXPECT_EQ(GLA.InvoiceID, 0);
  EXPECT_EQ(GLA.Linked, 0);
  EXPECT_EQ(userlog(), (std::vector<std::string>{"Deleted invoice #INV-10 from vendor (1) Able Concrete for $75.00"}));
}

// An unposted invoice whose id a posted invoice also holds (written before invoice ids were
// one sequence): deleting it unlinks only its own order's lines; the posted invoice's
// receipts stay linked. When both bill one order the links cannot be told apart and stay.
TEST_F(InvoiceMaintenanceTest, DeletingAnInvoiceWhoseIdAPostedInvoiceHoldsKeepsThePostedInvoicesLinks) {
  struct Case {
    const char* what;
    klv::rt::Long posted_order;
    std::vector<klv::rt::ULong> lines_left;  // the PODETAIL lines still linked under id 10
  };
  const Case cases[] = {{"the posted invoice bills another order", 50, {51}}, {"both bill one order", 40, {41, 43}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) {
      TearDown();
      SetUp();
    }
    add_batch(1, "Weekly");
    add_invoice(10, 1);
    ASSERT_TRUE(invoice_on_file(10));
    APIB.POID = 40;
    ASSERT_EQ(APINVB.put(), 0);
    hang_everything_on(10);  // links line 41 of order 40
    add_po_line(40, 41, true);
    APINV.clear();
    API.InvoiceID = 10;
    API.VendorID = 2;
    API.InvoiceNo = "POSTED-10";
    API.POID = c.posted_order;
    API.Posted = 1;
    ASSERT_EQ(APINV.add(), 0);
    const klv::rt::Long posted_line = c.posted_order == 40 ? 43 : 51;
    add_po_line(c.posted_order, posted_line, false);
    POREC.clear();
    POR.InvoiceID = 10;
    POR.DetailID = static_cast<klv::rt::ULong>(posted_line);
    POR.LinkType = "I";
    POR.QtyReconciled = 4;
    ASSERT_EQ(POREC.add(), 0);
    ScriptDriver script;
    script.press("?DELETE").answer("Yes").press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
    EXPECT_FALSE(invoice_on_file(10));
    std::vector<klv::rt::ULong> left;
    POREC.clear();
    ASSERT_EQ(POREC.set(), 0);
    while (POREC.next() == 0) {
      EXPECT_EQ(POR.InvoiceID, 10u);
      left.push_back(POR.DetailID);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.lines_left);
  }
}

// The delete's one question is asked before the deletion's transaction begins (no station
// waits on it while the clerk decides); answered No, everything is kept and no printed
// check is logged.
TEST_F(InvoiceMaintenanceTest, ATradeInvoiceAnsweredNoKeepsEverythingAndLogsNoPrintedCheck) {
  add_batch(1, "Weekly");
  add_invoice(10, 1);
  ASSERT_TRUE(invoice_on_file(10));
  APIB.Prepaid = 1;
  APIB.ChecksPrinted = 1;
  APIB.CheckNo = "1001";
  ASSERT_EQ(APINVB.put(), 0);
  hang_everything_on(10);
  ScriptDriver script;
  script.press("?DELETE")
      .then([](Window&) { EXPECT_FALSE(klv::db::in_transaction()); })
      .answer("&No", "An 'Instant Check' has been printed for this invoice. If the invoice|is not posted, there will "
                     "be no permanent accounting record of|the payment. (A permanent record has been kept of the fact "
                     "that|the check was printed, including the payee, the amount and the |user responsible.) ||Are "
                     "you sure you wish to delete the highlighted record?")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_TRUE(invoice_on_file(10));
  EXPECT_EQ(APDETB.records(), 2);
  EXPECT_EQ(NOTES.records(), 1);
  EXPECT_EQ(IMAGES.records(), 1);
  EXPECT_EQ(POREC.records(), 1);
  EXPECT_EQ(POSTLOG.records(), 0);
}

TEST_F(InvoiceMaintenanceTest, APrintedCheckOfADeletedInvoiceLeavesItsAuditLine) {
  add_batch(1, "Weekly");
  add_invoice(10, 1, 2, "1234.50", "S");
  ASSERT_TRUE(invoice_on_file(10));
  APIB.Prepaid = 1;
  APIB.ChecksPrinted = 1;
  APIB.CheckNo = "1001";
  APIB.CheckingAccount = "1010";
  APIB.PaidDate = klv::rt::date(3, 5, 2025);
  ASSERT_EQ(APINVB.put(), 0);
  ScriptDriver script;
  script.press("?DELETE").answer("Yes").press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_FALSE(invoice_on_file(10));
  POSTLOG.clear();
  POSTLOG.set();
  ASSERT_EQ(POSTLOG.next(), 0);
  EXPECT_EQ(clip(PLG.Kind), "D");
  EXPECT_EQ(clip(PLG.UserID), "ADM");
  const std::string text = clip(PLG.Text);
  EXPECT_EQ(text.rfind("AP Invoice With Printed Instant Check Deleted Without Posting! Amt: ", 0), 0u) << text;
  EXPECT_NE(text.find("  Payee: (2)Baker Steel  Check#: 1001  Date: 03/05/25  Account: 1010"), std::string::npos)
      << text;
}

TEST_F(InvoiceMaintenanceTest, TheBatchDeleteIsRefusedByAnyInvoiceOfTheBatchOnFile) {
  add_batch(1, "Weekly");
  add_invoice(10, 1);
  add_invoice(11, 1, 1, "5.00", "S");
  ASSERT_TRUE(invoice_on_file(11));
  APIB.UPBINVOICEID = 3;
  ASSERT_EQ(APINVB.put(), 0);
  add_invoice(12, 1);
  ASSERT_TRUE(invoice_on_file(12));
  APIB.Prepaid = 1;
  APIB.ChecksPrinted = 2;
  ASSERT_EQ(APINVB.put(), 0);
  ScriptDriver script;
  // The last of them in the batch decides the text.
  script.press("?DELETE:3")
      .answer("OK", "This batch contains at least one invoice for which an |'Instant Check' has been printed.  This "
                    "invoice must|be deleted individually before the batch can be deleted.")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(APINVB.records(), 3);
}

TEST_F(InvoiceMaintenanceTest, DeletingTheInvoicesOnlyOrTheBatchToo) {
  add_batch(1, "Weekly");
  add_batch(2, "Payroll");
  for (klv::rt::ULong id : {10ul, 11ul}) add_invoice(id, 1);
  add_invoice(20, 2);
  ASSERT_TRUE(invoice_on_file(10));
  APIB.POID = 40;
  ASSERT_EQ(APINVB.put(), 0);
  hang_everything_on(10);
  add_po_line(40, 41, true);
  add_po_line(40, 42, false);
  PRSTATE.clear();
  PRS.StateID = "CA";
  PRS.InvoiceBatch3 = 2;
  ASSERT_EQ(PRSTATE.add(), 0);
  GLO::LogUserActivity = 2;
  const char* choice =
      "This will delete any unposted A/P Invoices |contained in the highlighted Batch.  If you |desire, it can also "
      "delete the batch itself.||Do you wish to delete just the invoices, or |both the invoices and the batch?";
  ScriptDriver script;
  script.press("?DELETE:3")
      .answer("Batch", choice)
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSEAPBATCH").row_count(), 1); })
      // The payroll target: only its invoices can go.
      .press("?DELETE:3")
      .answer("Yes")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?BROWSEAPBATCH").row_count(), 1);
        EXPECT_EQ(w.control("?BROWSEAPINVB").row_count(), 0);
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_FALSE(read_batch(1));
  EXPECT_TRUE(read_batch(2));
  EXPECT_EQ(APINVB.records(), 0);
  EXPECT_EQ(APDETB.records(), 0);
  EXPECT_EQ(NOTES.records(), 0);
  EXPECT_EQ(POREC.records(), 0);
  // With the batch gone too, only the lines the invoice billed are reset, the shipping
  // kept, and the serials of the untouched line stay.
  const auto billed = po_line(41);
  EXPECT_TRUE(billed.TotalThisInvoice.is_zero());
  EXPECT_FALSE(billed.FreightThisInvoice.is_zero());
  EXPECT_EQ(PODETSER.records(), 1);
  const auto log = userlog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "Deleted invoice batch (1) Weekly");
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_InvoiceMaintenance_test
