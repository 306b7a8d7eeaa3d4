// "Post Tagged Invoices" with the real posting controller: the tagged invoices reversed and
// settled, copies placed in a batch when asked, the books in balance; and every way the
// posting stops before anything is written.
#include <functional>
#include <string>
#include <vector>

#include "invoice_void_fixture.hpp"
#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"
#include "klvap/checks/voids/InvoiceVoidModule.hpp"
#include "platform/ui/event.hpp"

namespace invoice_void_test {
namespace {

namespace mod = klvap::checks::invoice_voids;
namespace Key = klv::ui::Key;

// These tests run the void list from Post to the finished posting, or to the point where it stops.
// A ScriptDriver is loaded with the user's steps first, and BrowseAPInvoiceVoid then plays them;
// the files are checked after it returns. Successful runs are judged by the links between invoice
// and reversal, the batch copies and the agreement of the books, stopped runs by an equal Snapshot
// before and after. The option values and the flags the posting leaves are globals, so their state
// must be set before each run.
class InvoiceVoidPostingTest : public InvoiceVoidTest {
 protected:
  // The base class runs first, since it creates the company and batch 5. The copy option and the
  // reason are globals that outlive a window and a test, so a value left by one test would show up
  // in the next one's options.
  void SetUp() override {
    InvoiceVoidTest::SetUp();
    mod::PlaceCopyInBatch = 0;
    GLTRANSDESC = "";
    APBATCH.clear();
    APB.BatchID = 5;
    ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    // A description of its own lets a test see that the options window shows this batch.
    APB.Description = "Void copies";
    ASSERT_EQ(APBATCH.put(), 0);
  }
  // The reversal of a voided invoice, checked against it.
  static void ExpectVoided(klv::rt::Long id, const std::string& reason) {
    // Taken as a copy, because the next call of Invoice loads the reversal into the same file
    // buffer. The two records point at each other: Voided on the original holds the reversal's
    // number, and the other way round.
    const APINV_Record voided = Invoice(id);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(voided.Voided, 0u) << id;
    const APINV_Record reversal = Invoice(static_cast<klv::rt::Long>(voided.Voided));
    EXPECT_EQ(reversal.Voided, static_cast<klv::rt::ULong>(id));
    // Units are cents, so INV-1 with 1,000.00 needs a reversal of -100000.
    EXPECT_EQ(reversal.ApprovedAmount.units(), -voided.ApprovedAmount.units());
    EXPECT_EQ(clip(voided.PayStatusFlag), "P");
    EXPECT_EQ(clip(reversal.PayStatusFlag), "P");
    EXPECT_EQ(clip(voided.VoidReason), reason);
  }
  // The unposted copies: invoice number per batch.
  static std::vector<std::string> Copies() {
    // Reads every unposted invoice, whatever its batch, so a copy put in a wrong batch shows too.
    std::vector<std::string> out;
    APINVB.clear();
    APINVB.set();
    while (APINVB.next() == 0) out.push_back(clip(APIB.BatchNo) + " " + clip(APIB.InvoiceNo));
    return out;
  }
};

TEST_F(InvoiceVoidPostingTest, TaggedInvoicesAreReversedSettledAndCopiedIntoTheBatch) {
  ScriptDriver script;
  // Rows: INV-3 Acme, INV-1 Harbor, INV-4 Harbor, INV-2 HARTWELL.
  script.click("?BROWSE:1", Key::MouseLeft, 1, 1)
      .click("?BROWSE:1", Key::MouseLeft, 2, 1)
      .press("?POST")
      .expect_window("Voiding Options")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?APBatchID").shown()), "5");  // the first batch on file
        EXPECT_EQ(clip(w.control("?APB:Description").shown()), "Void copies");
        EXPECT_FALSE(w.control("?APBatchID").enabled());
      })
      .type("?GLTRANSDESC", "Billed twice")
      .tick("?PlaceCopyInBatch")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APBatchID").enabled()); })
      .press("?PROCEED")
      // Asked first, told afterwards.
      .answer("&Post", "Void 2 invoices (")
      .answer("&OK", "Voided 2 invoices (")
      // A completed posting with copies shows the batches.
      .expect_window("Accounts Payable Invoices")
      .then([](Window&) {
        EXPECT_EQ(Activity("ADM"), "");
        EXPECT_EQ(TAGQUE.records(), 0);
      })
      .press("?CLOSE")
      .expect_window("Automatic A/P Invoice Voiding")
      .then([](Window& w) { EXPECT_EQ(Listed(w), (std::vector<std::string>{"INV-4", "INV-2"})); })
      .press("?CLOSE");
  // Nothing above has run yet; the queued steps are played inside this call.
  klvap::BrowseAPInvoiceVoid();
  script.verify_done();
  ExpectVoided(1, "Billed twice");
  ExpectVoided(3, "Billed twice");
  EXPECT_EQ(Invoice(4).Voided, 0u);
  // Holds the batch that received the copies, and stays 0 when none were asked for.
  EXPECT_EQ(DECIMALVARIABLE, 5);
  EXPECT_EQ(BADTYPE, "");
  // INV-1 comes first although INV-3 was tagged first.
  EXPECT_EQ(Copies(), (std::vector<std::string>{"5 INV-1", "5 INV-3"}));
  ExpectBooksAgree();
}

TEST_F(InvoiceVoidPostingTest, WithNothingTaggedTheHighlightedInvoiceAloneIsVoided) {
  // Set before the list opens, the reason is offered in the options window and ends up as the void
  // reason without being typed.
  GLTRANSDESC = "Entered twice";
  ScriptDriver script;
  // A click in column 1 would tag the row; column 2 only highlights it, which is what makes this
  // an untagged posting.
  script.click("?BROWSE:1", Key::MouseLeft, 3, 2)  // INV-4, outside the tag column
      .press("?POST")
      .expect_window("Voiding Options")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?GLTRANSDESC").shown()), "Entered twice"); })
      .press("?PROCEED")
      .answer("&Post", "Void 1 invoice (INV-4), total $500.00?|Reversals into fiscal period 11/26.")
      .answer("&OK", "Voided 1 invoice (INV-4), total $500.00.|Reversals in fiscal period 11/26.|Journal ")
      .expect_window("Automatic A/P Invoice Voiding")
      .then([](Window& w) { EXPECT_EQ(Listed(w), (std::vector<std::string>{"INV-3", "INV-1", "INV-2"})); })
      .press("?CLOSE");
  klvap::BrowseAPInvoiceVoid();
  script.verify_done();
  ExpectVoided(4, "Entered twice");
  EXPECT_EQ(Invoice(1).Voided, 0u);
  EXPECT_EQ(DECIMALVARIABLE, 0);
  EXPECT_TRUE(Copies().empty());
  ExpectBooksAgree();
}

TEST_F(InvoiceVoidPostingTest, AVoidedRetentionPaymentInvoiceLeavesTheRetentionOwedAgain) {
  AddBatch(2);
  // INV-6 bills the 100.00 of retention held back on INV-3. That leaves INV-3 with a retention
  // billing applied, which takes it off the list until INV-6 is voided.
  AddInvoice(2, {.id = 6, .vendor = 200, .type = 'R',
                 .lines = {{.account = "2010", .amount = 10000, .rec_inv = 3, .amt_rec = 10000}}});
  ScriptDriver quiet;
  // Post returns 99 when the batch has been posted.
  ASSERT_EQ(Post({2}), 99);
  quiet.verify_done();
  ASSERT_EQ(Invoice(3).RetentionBillingsApplied.units(), 10000);
  APVENDOR.clear();
  APV.VendorID = 200;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  // Read after INV-6 was posted, to compare with the balance once it is voided.
  const Cents balance = APV.CurrentBalance.units();

  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(Listed(w), (std::vector<std::string>{"INV-6", "INV-1", "INV-4", "INV-2"})); })
      .press("?POST")  // INV-6 highlighted
      .expect_window("Voiding Options")
      .type("?GLTRANSDESC", "Released too early")
      .press("?PROCEED")
      .answer("&Post", "Void 1 invoice (INV-6)")
      .answer("&OK", "Voided 1 invoice (INV-6)")
      .expect_window("Automatic A/P Invoice Voiding")
      // The billing has nothing against it any more and may be voided itself.
      .then([](Window& w) { EXPECT_EQ(Listed(w), (std::vector<std::string>{"INV-3", "INV-1", "INV-4", "INV-2"})); })
      .press("?CLOSE");
  klvap::BrowseAPInvoiceVoid();
  script.verify_done();
  ExpectVoided(6, "Released too early");
  // The subcontract billing owes its retention again; the vendor owes what it did.
  const APINV_Record billing = Invoice(3);
  EXPECT_EQ(billing.RetentionBillingsApplied.units(), 0);
  EXPECT_EQ(clip(billing.PayStatusFlag), "O");
  APVENDOR.clear();
  APV.VendorID = 200;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  EXPECT_EQ(APV.CurrentBalance.units(), balance);
  // The whole of INV-3, 1,000.00, is owed both before and after the void: billing the retention
  // did not add to the vendor's balance, so voiding that billing must not lower it.
  EXPECT_EQ(APV.CurrentBalance.units(), 100000);
  ExpectBooksAgree();
}

// Each case stops at a different stage: the posting right, the empty list, the tag test, the
// options, the controller's question, and another user's activity.
TEST_F(InvoiceVoidPostingTest, EachRefusalStopsThePostingWithNothingWritten) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void(ScriptDriver&)> play;  // after Post is pressed
  };
  const Case cases[] = {
      {"no right to post",
       [] {
         USERFILE.clear();
         USR.UserID = "BOB";
         ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
         USR.MayPostAP = 0;
         ASSERT_EQ(USERFILE.put(), 0);
         // Signs BOB in, so the right just taken from him is the one tested.
         USERID = "BOB";
       },
       [](ScriptDriver& s) { s.answer("OK", "This user is not allowed to post Accounts Payable Invoices."); }},
      {"an empty list", [] { GLOBALREPORTLIMIT = 99; },
       [](ScriptDriver& s) { s.answer("OK", "No invoices are available for voiding."); }},
      {"a refused implicit tag",
       [] { Change(3, [](APINV_Record& a) { a.Payments = std::string_view("900.00"); }); },
       [](ScriptDriver& s) { s.answer("&OK", "This invoice has $900.00 of payments applied."); }},
      {"cancelled options", [] {}, [](ScriptDriver& s) { s.expect_window("Voiding Options").press("?CANCEL"); }},
      {"Cancel at the posting's question", [] {},
       [](ScriptDriver& s) { s.expect_window("Voiding Options").press("?PROCEED").answer("Cancel", "Void 1 invoice (INV-3)"); }},
      {"a busy user",
       [] {
         // The activity row must belong to the same company, and to someone other than the
         // signed-in ADM, to hold this posting up.
         NETUSER.clear();
         NET.UserID = "BOB";
         NET.CompanyID = COMPANYID;
         ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
         NET.Activity = "posting A/P Checks";
         ASSERT_EQ(NETUSER.put(), 0);
       },
       [](ScriptDriver& s) {
         s.expect_window("Voiding Options")
             .press("?PROCEED")
             .answer("OK", "Right now Robert S. is posting A/P Checks.|You may post when they are finished.");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so that company is closed and deleted before a new
    // one is made. Without this, one case's changes would reach the next.
    TearDown();
    SetUp();
    c.prepare();
    // Taken after the preparation, whose own writes would otherwise count as a difference.
    const std::string before = Snapshot();
    ScriptDriver script;
    // All invoices are shown because the 900.00 of payments would otherwise drop INV-3 from the
    // list, and its refusal could not be reached. Column 2 highlights without tagging, so Post has
    // to tag the row itself.
    script.tick("?LOC:ShowAll").click("?BROWSE:1", Key::MouseLeft, 1, 2).press("?POST");  // INV-3 highlighted
    c.play(script);
    script.then([](Window& w) { EXPECT_EQ(w.title, "Automatic A/P Invoice Voiding"); }).press("?CLOSE");
    klvap::BrowseAPInvoiceVoid();
    script.verify_done();
    EXPECT_EQ(Snapshot(), before);
    // A stopped posting must also clear the user's activity, or others would be told that ADM is
    // still posting.
    EXPECT_EQ(Activity("ADM"), "");
    // Undoes the sign-in of the first case, so the later ones run as ADM.
    USERID = "ADM";
  }
}

// The invoices were posted in period 11 and the fixture makes 12 the current one. Whether period
// 11 is closed or gone, the reversal is to go into 12, and the question says so before anything is
// written.
TEST_F(InvoiceVoidPostingTest, AnInvoiceOfAClosedPeriodIsFlaggedAndAFailedPostingKeepsTheTags) {
  struct Case {
    const char* name;
    std::function<void()> period;
    // The value expected in BADTYPE once the list has closed.
    const char* flag;
  };
  const Case cases[] = {
      {"period closed",
       [] {
         GLFISCAL.clear();
         GLF.FiscalPeriod = 11;
         ASSERT_EQ(GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp), 0);
         GLF.Status = "C";
         ASSERT_EQ(GLFISCAL.put(), 0);
       },
       "!"},
      {"period missing",
       [] {
         GLFISCAL.clear();
         GLF.FiscalPeriod = 11;
         // The record has to be read first, since remove deletes the one just fetched.
         ASSERT_EQ(GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp), 0);
         ASSERT_EQ(GLFISCAL.remove(), 0);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.period();
    const std::string before = Snapshot();
    ScriptDriver script;
    script.click("?BROWSE:1", Key::MouseLeft, 2, 1)
        .press("?POST")
        .expect_window("Voiding Options")
        .press("?PROCEED")
        // The controller's question says where the reversal goes; Cancel posts nothing.
        .answer("Cancel", "its reversal goes into the current fiscal period 12/26, dated today.")
        .expect_window("Automatic A/P Invoice Voiding")
        .then([](Window& w) {
          // Unlike a completed posting, a cancelled one leaves the tag on INV-1, so the user can
          // post again without choosing anew.
          EXPECT_EQ(TAGQUE.records(), 1);
          EXPECT_EQ(w.control("?BROWSE:1").cell_icon(2, 1), "~checkon.ico");
          EXPECT_EQ(Listed(w), (std::vector<std::string>{"INV-3", "INV-1", "INV-4", "INV-2"}));
          EXPECT_EQ(Activity("ADM"), "");
        })
        .press("?CLOSE");
    klvap::BrowseAPInvoiceVoid();
    script.verify_done();
    // Both cases ask the same question, but only the closed period leaves the "!" behind; a
    // missing one leaves the flag empty.
    EXPECT_EQ(BADTYPE, c.flag);
    EXPECT_EQ(Snapshot(), before);
  }
}

}  // namespace
}  // namespace invoice_void_test
