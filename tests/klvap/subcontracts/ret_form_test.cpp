// The retention payment invoice form through the script driver: choosing the subcontract
// builds its lines, the payment is spread over them, and the save records on each posted
// invoice the retention it releases, on the figures as they are at the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "klvap/invoices/UpdateAPInv.hpp"
#include "platform/db/backup.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/invoice_form_fixture.hpp"
#include "klvap/linked.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/db/backup.hpp"
#include "platform/ui/window.hpp"

namespace {

using namespace invtest;
using klv::ui::Window;
namespace MOD = klvap::invoices::MOD;

constexpr const char* kJob = "120000";
// The cost code 0100 followed by its cost type S, in the shape the form's cost code entry takes.
// Notes on the cost line are keyed by the job and this code run together.
constexpr const char* kCode = "0100S";

// Gives the tests one subcontract cost line of vendor 7 and three posted invoices against it that
// hold 400.00, 300.00 and 200.00 of retention, 900.00 in total; the amounts expected in the tests
// follow from these. A test puts its batch in the buffer, queues steps on a BoxDriver, and then
// opens the form with run(), which plays them. The lines and posted invoices are afterwards read
// back from the files, and `id` links the script to those checks.
class RetentionFormTest : public InvoiceFormTest {
 protected:
  void SetUp() override {
    InvoiceFormTest::SetUp();
    // The code part of kCode is four characters long, ahead of its type letter.
    COSTCODELEN = 4;
    JCCOST.clear();
    JCC.RecordID = "120000-0100S";
    JCC.JobID = kJob;
    JCC.EntryMask = kCode;
    JCC.CostCode = "0100";
    JCC.CostType = "S";
    JCC.Description = "Framing subcontract";
    JCC.OriginalBudget = "10000.00";
    JCC.CurrentBudget = "12000.00";
    JCC.ChangeOrders = "2000.00";
    // The form shows this figure as the prior billing, 6,000.00, once the cost code is chosen.
    JCC.CostToDate = "6000.00";
    // The form takes the invoice's vendor from here; no script types a vendor.
    JCC.VendorNo = 7;
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
    // Posted progress billings with retention held: January, February, March.
    post(501, klv::rt::date(1, 10, 2025), "400.00");
    // Ids and dates rise together, so a spread that goes oldest first fills 501, then 502, then
    // 503.
    post(502, klv::rt::date(2, 10, 2025), "300.00");
    post(503, klv::rt::date(3, 10, 2025), "200.00");
    // These module values outlive a form and prime the next new invoice, so they are emptied here
    // to keep one test's job and pay type out of another.
    MOD::LastJobID = "";
    MOD::LastPayType = 0;
  }

  // Adds a posted subcontract invoice with nothing released from it yet. The new row stays in the
  // API buffer, and the change order test relies on that to set a further field and put the row
  // again. A failed add ends this helper but not the test that called it.
  static void post(klv::rt::Long id, klv::rt::Long date, const char* retention) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = 7;
    API.Type = "S";
    API.InvoiceNo = "PB-" + std::to_string(id);
    API.InvoiceDate = date;
    API.JobID = kJob;
    API.CostCode = kCode;
    API.ApprovedAmount = "4000.00";
    API.Retention = std::string_view(retention);
    API.Posted = 1;
    API.PayStatusFlag = "O";
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
  }

  // Reads the row afresh and returns a copy, so the figures are those on file at the call and stay
  // good after the buffer moves on. An id not on file fails the test, yet still returns whatever
  // the buffer holds.
  static APINV_Record posted(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return API;
  }

  // What the lines of an invoice release, by posted invoice.
  static std::map<klv::rt::Long, std::string> releases(klv::rt::ULong invoice) {
    // A line that releases nothing still has its entry, as "0.00", so an expected map has to name
    // it; an empty map means the invoice has no lines. Two lines naming the same posted invoice
    // would show as the later one's amount, not their sum.
    std::map<klv::rt::Long, std::string> out;
    for (const auto& l : lines_of(invoice)) out[static_cast<klv::rt::Long>(l.RecInvID)] = money(l.AmtRec);
    return out;
  }

  // Walks the invoice key from this id until the id changes or the file ends. The hand check test
  // reads APIPB right after the call, counting on the single payment found still being in the
  // buffer.
  static int payments_of(klv::rt::ULong invoice) {
    int n = 0;
    APINVPMB.clear();
    APIPB.InvoiceID = invoice;
    if (APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID) == 0)
      while (APINVPMB.next() == 0 && APIPB.InvoiceID == invoice) ++n;
    return n;
  }

  // The request goes in and the answer comes back through globals. The form opens, plays the
  // script and closes within this one call, so the script must be built first.
  static int run(int request) {
    GLOBALREQUEST = request;
    klvap::UpdateAPRetInvoice();
    return GLOBALRESPONSE;
  }

  // The posted invoices' pending release: what the unposted lines naming them add up to.
  static void expect_invariant() {
    // Checks three things on each posted invoice: the pending release equals the sum of the lines
    // naming it, it does not pass the retention still unapplied, and the status flag agrees. After
    // 500.00 spread oldest first, 501 must show 400.00 of its 400.00 and "U", while 503 must show
    // 0.00 and "O".
    std::map<klv::rt::Long, klv::rt::Dec> named;
    APDETB.clear();
    APDETB.set();
    // The lines are copied out first, so the walk through APDETB is finished before the invoice
    // lookups begin.
    std::vector<APDETB_Record> all;
    while (APDETB.next() == 0) all.push_back(APDB);
    for (const auto& l : all) {
      // Lines with no saved invoice, or of an invoice of another type, do not count as a release.
      if (!read_invoice(l.InvoiceID) || clip(APIB.Type) != "R") continue;
      named[static_cast<klv::rt::Long>(l.RecInvID)] += l.AmtRec;
    }
    for (klv::rt::Long id : {501, 502, 503}) {
      const auto inv = posted(id);
      // An invoice no line names gets a zero entry from the map here, so it is held to a pending
      // release of 0.00.
      EXPECT_EQ(money(inv.RetentionToBePosted), money(klv::rt::Decimal<15, 2>(named[id]))) << id;
      EXPECT_LE(inv.RetentionToBePosted, inv.Retention - inv.RetentionBillingsApplied) << id;
      EXPECT_EQ(clip(inv.PayStatusFlag), inv.RetentionToBePosted.is_zero() ? "O" : "U") << id;
    }
  }

  // A new invoice: the subcontract chosen and 500.00 spread oldest first. The invoice's
  // id is in `id` once the script has run that far.
  klv::rt::ULong id = 0;
  // Only queues the steps; nothing happens, and `id` keeps its earlier value, until run(). The
  // amount must stay below the 900.00 held, because paying the full amount asks no question about
  // the method and the queued answer would find no box. With 500.00, 501 takes 400.00, 502 the
  // remaining 100.00 and 503 nothing.
  void add_oldest_first(BoxDriver& script, const char* amount = "500.00") {
    script.type("?APIB:JOBID", kJob)
        .type("?APIB:COSTCODE", kCode)
        .then([&](Window& w) {
          // The invoice has its id and its lines on file at this point although its header is not
          // saved, which is why the lines can be read back by `id` even when the form is later
          // cancelled.
          id = APIB.InvoiceID;
          EXPECT_EQ(APIB.VendorID, 7u);  // the subcontractor of the cost line
          EXPECT_EQ(clip(w.control("?APV:VENDORNAME").shown()), "Acme Supply");
          // 400.00 + 300.00 + 200.00, the retention of the three posted invoices.
          EXPECT_EQ(clip(w.control("?RETAINEDAMOUNT").shown()), "900.00");
          EXPECT_EQ(clip(w.control("?PRIORBILLINGAMOUNT").shown()), "6,000.00");
          // Every invoice holding retention, released in full.
          EXPECT_EQ(releases(id), (std::map<klv::rt::Long, std::string>{
                                      {501, "400.00"}, {502, "300.00"}, {503, "200.00"}}));
        })
        .type("?THISINVOICEAMOUNT", amount)
        .answer("&Oldest First", "Please select the method for apportioning");
  }
};

TEST_F(RetentionFormTest, ANewInvoiceIsPrimedAsARetentionPaymentOfTheBatch) {
  MOD::LastJobID = kJob;
  // Pay type 1 carried over from the last invoice makes the new one prepaid, which in turn shows
  // the check number and hides the due date.
  MOD::LastPayType = 1;
  MOD::LastInvoiceDate = klv::rt::date(1, 20, 2025);
  batch_in_buffer();
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Adding a Retention Payment Invoice in Batch (3) Week 5");
        EXPECT_EQ(clip(APIB.Type), "R");
        EXPECT_EQ(clip(APIB.PayStatusFlag), "O");
        EXPECT_EQ(clip(APIB.BackChargeAccountType), "None");
        EXPECT_EQ(clip(APIB.JobID), kJob);
        EXPECT_EQ(APIB.Prepaid, 1);
        EXPECT_EQ(APIB.InvoiceDate, klv::rt::date(1, 20, 2025));
        EXPECT_FALSE(w.control("?APIB:CHECKNO").hidden);  // the hand check's fields
        EXPECT_TRUE(w.control("?APIB:DUEDATE").hidden);
      })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(APINVB.records(), 0);
}

// Takes one invoice through insert, change and delete. The pending releases on 501, 502 and 503 go
// from 400/100/0 to 200/150/100 and then back to nothing, with the invariant checked after each
// stage.
TEST_F(RetentionFormTest, SavingReleasesOnThePostedInvoicesAndAChangeMovesThemByTheDifference) {
  batch_in_buffer();
  BoxDriver script;
  add_oldest_first(script);
  script.then([&](Window& w) {
    EXPECT_EQ(releases(id), (std::map<klv::rt::Long, std::string>{{501, "400.00"}, {502, "100.00"}, {503, "0.00"}}));
    EXPECT_EQ(clip(w.control("?GROSSAMOUNT").shown()), "500.00");
    // Nothing is released before OK.
    EXPECT_TRUE(posted(501).RetentionToBePosted.is_zero());
  });
  script.press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(money(APIB.ApprovedAmount), "500.00");
  EXPECT_EQ(payments_of(id), 0);  // open
  // The save's copy of the unposted invoice files.
  EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::InvoiceCopyName), static_cast<std::int64_t>(APINVB.records()));
  EXPECT_EQ(money(posted(501).RetentionToBePosted), "400.00");
  EXPECT_EQ(money(posted(502).RetentionToBePosted), "100.00");
  EXPECT_EQ(clip(posted(503).PayStatusFlag), "O");
  expect_invariant();

  // Reopened: the payment shows as saved; 450.00 spread by percent over the same lines.
  ASSERT_TRUE(read_invoice(id));
  // 450.00 is half of the 900.00 held, so the percentage method releases half of each invoice's
  // retention: 200.00, 150.00 and 100.00. The share is taken of what is held, not of the 400/100/0
  // saved before.
  BoxDriver change;
  change
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?THISINVOICEAMOUNT").shown()), "500.00");
        EXPECT_EQ(clip(w.control("?TOTALREC").shown()), "500.00");
      })
      .type("?THISINVOICEAMOUNT", "450.00")
      .answer("&Percentage", "Please select the method")
      .then([&](Window& w) {
        // The list shows the spread; the saved lines stay as saved until OK.
        for (int row = 1; row <= 3; ++row)
          EXPECT_EQ(clip(klv::rt::left(w.control("?RECLIST").cell(row, 5))), row == 1 ? "200.00" : row == 2 ? "150.00" : "100.00");
        EXPECT_EQ(clip(w.control("?TOTALREC").shown()), "450.00");
        EXPECT_EQ(releases(id),
                  (std::map<klv::rt::Long, std::string>{{501, "400.00"}, {502, "100.00"}, {503, "0.00"}}));
      })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  change.verify_done();
  // The change moves 501 down by 200.00, 502 up by 50.00 and 503 up by 100.00. Adding the new
  // lines on top of the old would leave 600.00 on 501, more than it holds.
  EXPECT_EQ(money(posted(501).RetentionToBePosted), "200.00");
  EXPECT_EQ(money(posted(502).RetentionToBePosted), "150.00");
  EXPECT_EQ(money(posted(503).RetentionToBePosted), "100.00");
  expect_invariant();

  // Deleted as the batch browse does: it takes the release back, the form the rest.
  ASSERT_TRUE(read_invoice(id));
  // The release is taken back while the invoice and its lines are still on file; the form then
  // removes both.
  klvap::invoices::DeleteCascade cascade;
  klvap::invoices::RunDeleteStep('B', cascade);
  // The form works on the invoice in the APIB buffer, so the row is read in again before it opens
  // for the delete.
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(run(DeleteRecord), RequestCompleted);
  EXPECT_FALSE(read_invoice(id));
  EXPECT_TRUE(lines_of(id).empty());
  expect_invariant();
}

TEST_F(RetentionFormTest, CancelTakesANewInvoicesLinesAwayAndPutsAChangedOnesBack) {
  batch_in_buffer();
  BoxDriver script;
  add_oldest_first(script);
  script.press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_TRUE(lines_of(id).empty());
  EXPECT_FALSE(read_invoice(id));

  BoxDriver save;
  // This run gives `id` a new value, that of the second invoice; the cancelled one's id is no
  // longer needed.
  add_oldest_first(save);
  save.press("?OK");
  // The form takes its batch from the buffer, so it is put there again after the earlier run.
  batch_in_buffer();
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  save.verify_done();
  const klv::rt::ULong saved = id;

  ASSERT_TRUE(read_invoice(saved));
  BoxDriver change;
  change.choose("?SHEET1", "&Reconcile").press("?APPORTIONPERCENT").press("?CANCEL");  // the lines change in the form, then Cancel
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  change.verify_done();
  // 500.00 spread by percentage over 900.00 would give about 222.22, 166.67 and 111.11, so finding
  // 400/100/0 here shows that the cancelled spread never reached the saved lines.
  EXPECT_EQ(releases(saved), (std::map<klv::rt::Long, std::string>{{501, "400.00"}, {502, "100.00"}, {503, "0.00"}}));
  expect_invariant();
}

TEST_F(RetentionFormTest, RefusedSavesWriteNothing) {
  batch_in_buffer();
  // Lines that do not add up to the payment.
  BoxDriver script;
  add_oldest_first(script);
  script
      .then([&](Window&) {
        APDETB.clear();
        // The last line is the one for 503, which the oldest first spread left at 0.00, so the
        // cent taken off it is the whole difference from 500.00.
        APDB.DetailID = lines_of(id).back().DetailID;
        ASSERT_EQ(APDETB.get(APDETB.KeyDetailID), 0);
        APDB.AmtRec = "-0.01";  // 400 + 100 - 0.01
        ASSERT_EQ(APDETB.put(), 0);
      })
      .press("?OK")
      .answer("&OK", "You have entered an amount of $500, and have applied $499.99 to reconcile outstanding "
                     "retention amounts on subcontract invoices.  Either adjust the invoice amount or fully apply "
                     "the amount entered.")
      .then([&](Window& w) { EXPECT_EQ(std::string(w.focus()->equate()), "?RECLIST"); })
      // The retention held changes under the form: 502 has 250.00 of its 300.00 applied by
      // a posting meanwhile, so releasing 100.00 more on it is refused at the save.
      .press("?APPORTIONOLDEST")
      .then([](Window&) {
        // The spread pressed just before puts 503 back to 0.00, so the total agrees again and the
        // save gets as far as checking the retention held. The row is changed behind the form's
        // back, which the save notices only by reading it anew.
        APINV.clear();
        API.InvoiceID = 502;
        ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
        API.RetentionBillingsApplied = "250.00";
        ASSERT_EQ(APINV.put(), 0);
      })
      .press("?OK")
      .answer("&OK", "You cannot select more retention for reconciliation than has been actually retained.")
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_FALSE(read_invoice(id));
  EXPECT_EQ(payments_of(id), 0);
  // 501 could have taken its 400.00; it must stay at zero as well, since a save refused over 502
  // may not leave part of the release recorded.
  for (klv::rt::Long p : {501, 502, 503}) EXPECT_TRUE(posted(p).RetentionToBePosted.is_zero()) << p;
  EXPECT_TRUE(lines_of(id).empty());
}

TEST_F(RetentionFormTest, PaymentAboveWhatTheLinesHoldIsHeldToIt) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", kJob)
      .type("?APIB:COSTCODE", kCode)
      .type("?THISINVOICEAMOUNT", "1200.00")
      .answer("&OK", "You cannot select more retention for reconciliation than has been actually retained.")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?THISINVOICEAMOUNT").shown()), "900.00"); })
      // Paying all of it releases every line in full without a question.
      .type("?THISINVOICEAMOUNT", "900.00")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?TOTALREC").shown()), "900.00"); })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  // The one box is the refusal of 1200.00. Paying the full 900.00 added no question about the
  // method.
  EXPECT_EQ(script.boxes.size(), 1u);
}

TEST_F(RetentionFormTest, ASecondUnpostedRetentionInvoiceOfTheSubcontractIsRefused) {
  // The added invoice is still in APIB, so the fields set below turn that same row into an
  // unposted retention invoice for the subcontract.
  add_invoice(7, "RET-1", {});
  APIB.Type = "R";
  APIB.JobID = kJob;
  APIB.CostCode = kCode;
  ASSERT_EQ(APINVB.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", kJob)
      .type("?APIB:COSTCODE", kCode)
      .answer("&OK", "A Retention Payment Invoice for this job and cost code has been entered but not yet posted.")
      .then([](Window&) {
        // The refusal empties the cost code and builds no lines, so the same retention cannot be
        // listed on two unposted invoices.
        EXPECT_EQ(clip(APIB.CostCode), "");
        EXPECT_TRUE(lines_of(APIB.InvoiceID).empty());
      })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(RetentionFormTest, PayTypesFromTheSubcontractorAndTheHandCheckPayment) {
  struct Case {
    int vendorPayType;
    int prepaid;
  };
  // Of the subcontractor's default pay types, 2 makes the new invoice prepaid, while 1 and 3 leave
  // it unpaid.
  for (const Case c : {Case{2, 1}, Case{3, 0}, Case{1, 0}}) {
    APVENDOR.clear();
    APV.VendorID = 7;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.DefaultPayType = static_cast<klv::rt::Byte>(c.vendorPayType);
    ASSERT_EQ(APVENDOR.put(), 0);
    batch_in_buffer();
    BoxDriver script;
    script.type("?APIB:JOBID", kJob)
        .type("?APIB:COSTCODE", kCode)
        .then([&](Window&) { EXPECT_EQ(APIB.Prepaid, c.prepaid) << c.vendorPayType; })
        .press("?CANCEL");
    run(InsertRecord);
    script.verify_done();
  }
  // Paid by hand check: one payment of the approved amount, status paid.
  batch_in_buffer();
  BoxDriver script;
  // The loop ended with pay type 1 on the vendor, so the invoice starts out not prepaid and the
  // tick below is what makes it a hand check.
  add_oldest_first(script);
  script.tick("?APIB:PREPAID").type("?APIB:CHECKNO", "1234").press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.Prepaid, 1);
  EXPECT_EQ(clip(APIB.PayStatusFlag), "P");
  EXPECT_EQ(money(APIB.Payments), "500.00");
  ASSERT_EQ(payments_of(id), 1);
  EXPECT_EQ(money(APIPB.AmountPaid), "500.00");
  EXPECT_EQ(clip(APIPB.CheckNo), "1234");
  EXPECT_EQ(APIPB.HandCheck, 1);
  expect_invariant();
}

// The first number matches a posted invoice, the second an unposted one. Answering Yes clears the
// number and keeps the clerk on the field; answering No keeps the number and moves on to the next
// entry.
TEST_F(RetentionFormTest, AnInvoiceNumberTheSubcontractorUsedBeforeIsQuestioned) {
  edit_systems([](SYSTEMS_Record& s) { s.WarnDuplicateInvoice = 1; });
  add_invoice(7, "U-1", {});
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", kJob)
      .type("?APIB:COSTCODE", kCode)
      .type("?APIB:INVOICENO", "PB-501")
      .answer("&Yes", "Invoice Number PB-501 from Vendor 7|has already been entered.  The invoice was dated 01/10/25.||"
                      "Would you like to change the invoice number?")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.InvoiceNo), "");
        EXPECT_EQ(std::string(w.focus()->equate()), "?APIB:INVOICENO");
      })
      .type("?APIB:INVOICENO", "U-1")
      .answer("&No", "Invoice Number U-1 from Vendor 7 has already been entered in an existing unposted batch.")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.InvoiceNo), "U-1");
        EXPECT_EQ(std::string(w.focus()->equate()), "?APIB:PREPAID");
      })
      .type("?APIB:INVOICENO", "RET-1")  // a number of its own raises nothing
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(script.boxes.size(), 2u);
}

// Case and a leading blank are ignored in the comparison, but the whole number must match: pb-5010
// begins with PB-501 and still raises no box. The message quotes the number as typed, u-1.
TEST_F(RetentionFormTest, AnInvoiceNumberInAnotherLetterCaseOrWithALeadingBlankIsTheSameNumber) {
  edit_systems([](SYSTEMS_Record& s) { s.WarnDuplicateInvoice = 1; });
  add_invoice(7, "U-1", {});
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", kJob)
      .type("?APIB:COSTCODE", kCode)
      .type("?APIB:INVOICENO", " pb-501")
      .answer("&Yes", "has already been entered.  The invoice was dated 01/10/25.")
      .type("?APIB:INVOICENO", "u-1")
      .answer("&Yes", "Invoice Number u-1 from Vendor 7 has already been entered in an existing unposted batch.")
      .type("?APIB:INVOICENO", "pb-5010")  // a longer number is another
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(script.boxes.size(), 2u);
}

TEST_F(RetentionFormTest, ABatchThatAddsOneInvoiceAfterAnotherStartsTheNextOnTheSameJob) {
  APBATCH.clear();
  APB.BatchID = 3;
  ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  // With this set on the batch, OK saves the invoice and the form goes straight on to a new one
  // instead of closing. The batch row is already in the buffer, so it needs no further read before
  // run().
  APB.Reinsert = 1;
  ASSERT_EQ(APBATCH.put(), 0);
  BoxDriver script;
  add_oldest_first(script);
  klv::rt::ULong next = 0;
  script.press("?OK")
      .then([&](Window& w) {
        next = APIB.InvoiceID;
        EXPECT_NE(next, id);
        EXPECT_EQ(w.title, "Adding a Retention Payment Invoice in Batch (3) Week 5");
        // The job is carried over from the invoice just saved, but the cost code is left for the
        // clerk. Choosing the same one again meets the refusal of a second unposted retention
        // invoice.
        EXPECT_EQ(clip(APIB.JobID), kJob);
        EXPECT_EQ(clip(APIB.CostCode), "");
      })
      // The next one's subcontract is chosen, then it is given up.
      .type("?APIB:COSTCODE", kCode)
      .answer("&OK", "A Retention Payment Invoice for this job and cost code has been entered but not yet posted.")
      .press("?CANCEL");
  // Giving up the second invoice does not turn the answer into a cancel, because the first was
  // saved.
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_TRUE(read_invoice(id));
  EXPECT_FALSE(read_invoice(next));
  EXPECT_TRUE(lines_of(next).empty());
  EXPECT_EQ(releases(id), (std::map<klv::rt::Long, std::string>{{501, "400.00"}, {502, "100.00"}, {503, "0.00"}}));
  expect_invariant();
}

TEST_F(RetentionFormTest, ImportantNotesOfTheJobTheSubcontractorAndTheCostLineAreTold) {
  // The owner function fills in whichever fields tie the note to its job, vendor or cost line. It
  // is a plain function pointer, so the lambdas passed in may not capture anything.
  auto note = [](const char* heading, void (*owner)(NOTES_Record&), const char* flags) {
    NOTES.clear();
    owner(NOTE);
    NOTE.Heading = heading;
    NOTE.Note = "Read before paying.";
    NOTE.RemindFlags = flags;
    ASSERT_EQ(NOTES.add(), 0) << NOTES.error();
  };
  note("Job gate", [](NOTES_Record& n) { n.JobID = kJob; }, "A");
  note("Job quiet", [](NOTES_Record& n) { n.JobID = kJob; }, "B");  // another module's
  note("Lien release", [](NOTES_Record& n) { n.VendorID = 7; }, "A");
  note("Punch list", [](NOTES_Record& n) {
    n.FileName = "JCCost";
    // Job and code run together, 1200000100S, without the dash that the cost line's RecordID has.
    n.EntityID = std::string(kJob) + kCode;
  }, "A");
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", kJob)
      .answer("&OK", "Job gate|Read before paying.")
      .type("?APIB:COSTCODE", kCode)
      .answer("&OK", "Lien release")
      .answer("&OK", "Punch list")
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
  // The job's note comes up as the job is entered; the vendor's and the cost line's follow once
  // the cost code has settled both. The note flagged "B" adds no fourth box.
  ASSERT_EQ(script.boxes.size(), 3u);
  EXPECT_EQ(script.boxes[0].title, "Important Job Note");
  EXPECT_EQ(script.boxes[1].title, "Important Vendor Note");
  EXPECT_EQ(script.boxes[2].title, "Important Cost Code Note");
}

TEST_F(RetentionFormTest, TheHandCheckTakesTheAccountsNextCheckNumberAndTheCalendarsDate) {
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  // The lookup offers this number for the account that the prepaid tick fills in.
  GLM.NextCheckNo = 1201;
  ASSERT_EQ(GLMASTER.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  // Ticking fills in the checking account and takes the invoice date as the paid date; the lookup
  // and the calendar then replace the number and the date. Clearing the tick empties both and
  // brings the due date back.
  script.tick("?APIB:PREPAID")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.CheckingAccount), "1000");
        EXPECT_EQ(APIB.PaidDate, APIB.InvoiceDate);
        EXPECT_TRUE(w.control("?APIB:DUEDATE").hidden);
      })
      .press("?CALLLOOKUP:CHECKNO")
      .answer("&Yes", "Do you wish to assign the next available |check number for account 1000, which is |check "
                      "number 1201?")
      .press("?POPCALENDAR:3")
      .choose_date(klv::rt::date(2, 3, 2025))
      .then([](Window&) {
        EXPECT_EQ(clip(APIB.CheckNo), "1201");
        EXPECT_EQ(APIB.PaidDate, klv::rt::date(2, 3, 2025));
      })
      .tick("?APIB:PREPAID", false)
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.CheckNo), "");
        EXPECT_EQ(APIB.PaidDate, 0);
        EXPECT_FALSE(w.control("?APIB:DUEDATE").hidden);
      })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(RetentionFormTest, AChangeOrderLineChosenListsOnlyItsInvoicesWhileRetainedToDateCountsThemAll) {
  edit_systems([](SYSTEMS_Record& s) { s.UseChangeOrders = 1; });
  JCCOH_FILE.clear();
  JCCOH.JobID = kJob;
  JCCOH.ChangeOrderNo = "CO-1";
  JCCOH.Description = "Extra framing";
  JCCOH.Status = "Approved";
  ASSERT_EQ(JCCOH_FILE.add(), 0) << JCCOH_FILE.error();
  JCCOD_FILE.clear();
  // The add above has given the change order its id, which ties this line to it.
  JCCOD.COID = JCCOH.COID;
  JCCOD.JobID = kJob;
  JCCOD.CostCode = kCode;
  JCCOD.BudgetRevisionAmt = "1000.00";
  JCCOD.CostToDate = "400.00";
  JCCOD.UnitsToDate = "5.00";
  ASSERT_EQ(JCCOD_FILE.add(), 0) << JCCOD_FILE.error();
  // Kept aside as the link between the posted invoice and the change order line, and compared with
  // what the form picks up.
  const klv::rt::Long codid = JCCOD.CODID;
  post(504, klv::rt::date(4, 10, 2025), "50.00");
  // post() left invoice 504 in the buffer, so this marks that row as billed against the change
  // order line.
  API.CODID = static_cast<klv::rt::ULong>(codid);
  ASSERT_EQ(APINV.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", kJob)
      .press("?CALLLOOKUP:CO")
      .expect_window("Select a Change Order")
      .select_row("?List", "CO-1")  // the line names its cost code
      .press("?Select")
      .then([&](Window& w) {
        EXPECT_EQ(APIB.CODID, codid);
        EXPECT_EQ(clip(APIB.ChangeOrder), "CO-1");
        EXPECT_EQ(clip(w.control("?LOC:CHANGEORDERDESCRIPTION").shown()), "Extra framing");
        EXPECT_EQ(w.control("?CHANGEORDERS:PROMPT").text, "This Change Order");
        EXPECT_TRUE(w.control("?ORIGINALCONTRACT").hidden);
        EXPECT_TRUE(w.control("?CURRENTBUDGET").hidden);
        EXPECT_EQ(clip(w.control("?UNITSTODATE").shown()), "5.00");
        EXPECT_EQ(clip(w.control("?PRIORBILLINGAMOUNT").shown()), "400.00");
        // 400.00 billed of the line's 1000.00 revision; the cost line's own budget plays no part
        // once a change order is chosen.
        EXPECT_EQ(clip(w.control("?PRIORBILLINGPERCENT").shown()), "40.00%");
        // The 900.00 of the three earlier invoices plus the 50.00 of 504, although the lines below
        // list 504 alone. A payment is held to the listed lines, so 950.00 is refused and lowered
        // to 50.00.
        EXPECT_EQ(clip(w.control("?RETAINEDAMOUNT").shown()), "950.00");
        EXPECT_EQ(releases(APIB.InvoiceID), (std::map<klv::rt::Long, std::string>{{504, "50.00"}}));
      })
      // Paying all that is retained is more than the listed invoice holds.
      .type("?THISINVOICEAMOUNT", "950.00")
      .answer("&OK", "You cannot select more retention for reconciliation than has been actually retained.")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?THISINVOICEAMOUNT").shown()), "50.00"); })
      .press("?CANCEL");
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  script.verify_done();
}

// Asks by procedure name whether the form is linked in; no form is opened here.
TEST_F(RetentionFormTest, TheBatchBrowseOpensRetentionInvoicesInThisForm) {
  EXPECT_TRUE(klvap::IsLinked("UpdateAPRetInvoice"));
}

}  // namespace
