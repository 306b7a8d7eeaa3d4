// Selecting and deselecting one invoice in "Invoice Payment Selection": the pending
// payment rows, the discount shares over the lines, the retention, the undo of a
// selection whose rows do not add up, and what deselecting keeps.
#include "platform/db/transaction.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "paysel_fixture.hpp"

namespace {

using namespace paytest;
using klv::ui::Window;
using klvap::PayAmount;

// Drives the payment selection window through scripted button presses and then checks what was
// written to the tables. A test stores an invoice and, where needed, its detail lines, queues
// steps on a BoxDriver, and only then calls open_window(), which plays them; verify_done() follows
// once the window has closed. The results are read back from pending payment rows, line shares and
// the invoice's own pending totals, so they show what was saved rather than what was displayed.
// The record buffers and globals such as API, USERID and DECIMALVARIABLE are shared state, which
// makes the order of clear, get, change and put matter.
PayAmount money(const char* t) { return PayAmount(std::string_view(t)); }

class Select : public PaySelectTest {
 protected:
  // The base fixture goes first, since the vendor and jobs are added to what it prepares. Vendor 7
  // and job J1 are used by the invoices below; J2 is there for splitting an invoice over two jobs.
  void SetUp() override {
    PaySelectTest::SetUp();
    vendor(7, "Acme Supply");
    job("J1", "First Job");
    job("J2", "Second Job");
  }
  // Opens the window, highlights the invoice's row and presses `button`.
  static void press_on(klv::rt::Long invoice, const char* button, std::function<void(BoxDriver&)> more = {},
                       const char* mark = "") {
    // The whole script must be queued before open_window(), because nothing can be added once the
    // window is running. Steps from `more` land between the button and ?Close, which is where a
    // message box raised by the button has to be answered.
    BoxDriver s;
    // The row is found by its displayed text. An invoice that already has something pending is
    // listed with "* " in front, so a caller working on a selected invoice passes that as `mark`.
    s.select_row("?Browse:1", mark + ("INV-" + std::to_string(invoice))).press(button);
    if (more) more(s);
    s.press("?Close");
    open_window();
    s.verify_done();
  }
};

TEST_F(Select, InFullSharesTheDiscountOverTheLinesTheLastTakingTheRest) {
  struct Case {
    const char* lines[3];
    const char* discount;
    const char* shares[3];
  } cases[] = {
      {{"100.00", "50.00", "50.00"}, "10.00", {"5.00", "2.50", "2.50"}},
      {{"33.33", "33.33", "33.34"}, "1.00", {"0.33", "0.33", "0.34"}},
  };
  klv::rt::Long id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.discount);
    // Both cases run against the same tables, so they take separate invoices, 11 and 12, and
    // neither reads the other's rows.
    ++id;
    const PayAmount total = PayAmount(money(c.lines[0]) + money(c.lines[1]) + money(c.lines[2]));
    // The discount expires five days from now and so is still available without forcing it.
    invoice({.id = id, .vendor = 7, .job = "J1", .due_date = Today + 30, .discount_expires = Today + 5,
             .approved = total.dec().to_string(), .discount = c.discount});
    klv::rt::Long lines[3];
    for (int i = 0; i < 3; ++i) lines[i] = line(id, c.lines[i], "J1");
    press_on(id, "?PayInFullButton");
    const auto rows = payments(id);
    // This has to be an ASSERT: the checks below index rows[0], which would read past the end of
    // an empty result.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].DiscountTaken, money(c.discount));
    // The payment row holds the net amount: 200.00 less 10.00 gives 190.00 in the first case,
    // 100.00 less 1.00 gives 99.00 in the second. The invoice's PendingPayments must carry the
    // same net figure, with the discount kept apart in DiscountToBePosted.
    EXPECT_EQ(rows[0].AmountPaid, PayAmount(total - money(c.discount)));
    EXPECT_EQ(rows[0].HandCheck, 0);
    EXPECT_EQ(read(id).PendingPayments, PayAmount(total - money(c.discount)));
    EXPECT_EQ(read(id).DiscountToBePosted, money(c.discount));
    for (int i = 0; i < 3; ++i) {
      const auto s = shares(lines[i]);
      ASSERT_EQ(s.size(), 1u);
      EXPECT_EQ(s[0].AmountPaid, money(c.lines[i]));  // before its discount share
      // A share points to its payment row through APIPID, the link that ties line amounts to the
      // payment they belong to.
      EXPECT_EQ(s[0].APIPID, rows[0].RecordID);
    }
    expect_consistent(id);
  }
}

TEST_F(Select, JobLinesGetARowPerJobAndAnAccountLineJoinsTheFirst) {
  invoice({.id = 20, .vendor = 7, .job = "J1", .due_date = Today + 30, .approved = "60.00"});
  // The lines give J1 its own 10.00 plus the 30.00 account line, which has no job, making 40.00.
  // J2 gets 20.00 only, because the fully paid 5.00 line adds nothing.
  line(20, "10.00", "J1");
  line(20, "20.00", "J2");
  line(20, "30.00", "", "G/L Account");
  // A line with nothing open gets no row and no share.
  const auto paidLine = line(20, "5.00", "J2", "Job", "5.00");
  press_on(20, "?PayInFullButton");
  const auto rows = payments(20);
  // The checks below rely on payments() returning the J1 row before the J2 row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(klv::rt::clip(rows[0].JobID), "J1");
  EXPECT_EQ(rows[0].AmountPaid, money("40.00"));
  EXPECT_EQ(klv::rt::clip(rows[1].JobID), "J2");
  EXPECT_EQ(rows[1].AmountPaid, money("20.00"));
  EXPECT_TRUE(shares(paidLine).empty());
  expect_consistent(20);
}

TEST_F(Select, LinesThatDoNotAddUpUndoTheSelection) {
  // Approved 100.00 with 10.00 retained leaves 90.00 to pay, while the single line is open for
  // 100.00. That difference of 10.00 is what makes the selection fail.
  invoice({.id = 21, .vendor = 7, .job = "J1", .approved = "100.00", .retention = "10.00"});
  const auto l = line(21, "100.00", "J1");
  BoxDriver s;
  // The total is looked at after the box is answered but before ?Close, so the undo is checked on
  // the open window as well as in the tables afterwards.
  s.select_row("?Browse:1", "INV-21")
      .press("?PayInFullButton")
      .answer("OK", "Please use the Partial Payments/Other Options button to select this invoice.")
      .then([](Window& w) { EXPECT_TRUE(w.control("?TotalSelected").use->get().as_dec().is_zero()); })
      .press("?Close");
  open_window();
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].title, "Data Integrity Mismatch");
  EXPECT_TRUE(payments(21).empty());
  EXPECT_TRUE(shares(l).empty());
  EXPECT_TRUE(read(21).PendingPayments.is_zero());
}

TEST_F(Select, ReselectingStartsAfreshAndDeselectingKeepsPostedPayments) {
  invoice({.id = 22, .vendor = 7, .job = "J1", .due_date = Today + 30, .approved = "100.00", .payments = "40.00"});
  // The line carries the same 40.00 already paid as the invoice, leaving 60.00 open on both.
  const auto l = line(22, "100.00", "J1", "Job", "40.00");
  const auto posted = payment({.invoice = 22, .posted = 1, .amount = "40.00", .job = "J1"});
  // The posted payment needs its own line share, marked Posted and linked to both the line and the
  // payment. Without it the final check could not tell whether deselecting spares posted shares.
  APDETPMT.clear();
  APDP.DetailID = l;
  APDP.APIPID = posted;
  APDP.AmountPaid = 40;
  APDP.Posted = 1;
  ASSERT_EQ(APDETPMT.add(), 0);
  // A stale pending row carrying retention and a discount earlier chosen.
  payment({.invoice = 22, .amount = "0", .retention = "5.00"});
  // The invoice is read back by key before it is changed, so that put() rewrites the stored record
  // with just these two fields altered. The 5.00 matches the retention on the stale pending row.
  APINV.clear();
  API.InvoiceID = 22;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.RetentionToBePosted = 5;
  API.DiscountToBePosted = 0;
  ASSERT_EQ(APINV.put(), 0);

  press_on(22, "?PayInFullButton", {}, "* ");
  // One pending row is left, so the stale one was replaced and not added to. Its 60.00 is the
  // approved 100.00 less the 40.00 already posted.
  ASSERT_EQ(payments(22).size(), 1u);
  EXPECT_EQ(payments(22)[0].AmountPaid, money("60.00"));
  expect_consistent(22);

  press_on(22, "?DeselectButton", {}, "* ");
  EXPECT_TRUE(payments(22).empty());
  // By default payments() leaves out posted rows; passing false includes them, which is how the
  // surviving 40.00 payment is seen after the pending list has come back empty.
  const auto all = payments(22, false);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].RecordID, posted);
  EXPECT_EQ(all[0].AmountPaid, money("40.00"));
  const auto kept = shares(l);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Posted, 1);
  expect_consistent(22);
}

TEST_F(Select, ARowHoldingOnlyRetentionAsksAndSelectsTheRetention) {
  invoice({.id = 23, .vendor = 7, .type = "S", .job = "J1", .approved = "100.00", .retention = "10.00",
           .payments = "90.00"});
  // Approved 100.00 less 90.00 paid leaves just the 10.00 retention. "&No" comes first and must
  // write nothing: the second pass still finds the row without a "* " mark, and a single payment
  // row exists after both.
  for (const char* answer : {"&No", "&Yes"}) {
    SCOPED_TRACE(answer);
    press_on(23, "?PayInFullButton", [&](BoxDriver& s) {
      s.answer(answer, "Do you wish to select the retention amount of the |highlighted invoice for payment?");
    });
  }
  const auto rows = payments(23);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].RetentionPaid, money("10.00"));
  EXPECT_TRUE(rows[0].AmountPaid.is_zero());
  EXPECT_EQ(read(23).RetentionToBePosted, money("10.00"));
  expect_consistent(23);
}

// The unsigned contract warning reads the subcontract's cost line by job and the whole cost
// code with its type ("02200S"), as the line's entry mask holds it: the subcontract
// invoice's own code and a trade invoice's subcontract line alike. It comes once the
// selection is written, not while its transaction holds the write (on a company file every
// other station's write would wait for the clerk to close it).
TEST_F(Select, TheUnsignedContractIsWarnedAboutFromTheCostLineOfItsWholeCode) {
  // COSTCODELEN is global and outlives the test, so its value is kept and put back at the end.
  // Five is the length of "02200", the part of "02200S" before the cost type.
  const klv::rt::Long savedLength = COSTCODELEN;
  COSTCODELEN = 5;
  SYSTEMS.clear();
  // A settings record may or may not exist already. If one is read it is updated with put(),
  // otherwise the buffer is cleared and a new record added.
  const bool company = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
  if (!company) SYSTEMS.clear();
  SYS.WarnUnsignedContract = 1;
  ASSERT_EQ(company ? SYSTEMS.put() : SYSTEMS.add(), 0);
  JCCOST.clear();
  JCC.JobID = "J1";
  JCC.CostCode = "02200";
  JCC.CostType = "S";
  JCC.EntryMask = "02200S";
  // The key is made of blank-padded parts: ten characters for the job, ten for the cost code and
  // four for the type. The padding has to be kept for the parts to stay in their positions.
  JCC.RecordID = "J1        02200     S   ";
  JCC.JobCodeType = JCC.RecordID;
  JCC.ContractDate = Today - 40;
  JCC.ContractSigned = 0;
  ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  invoice({.id = 30, .vendor = 7, .type = "S", .job = "J1", .approved = "100.00"});
  // The cost code is set on the buffer that invoice() has just filled, so put() must come before
  // anything else moves APINV to another record.
  API.CostCode = "02200S";
  ASSERT_EQ(APINV.put(), 0);
  invoice({.id = 31, .vendor = 7, .job = "J1", .approved = "60.00"});
  line(31, "60.00", "J1", "Job", "0", "02200S");
  for (const klv::rt::Long id : {30, 31}) {
    SCOPED_TRACE(id);
    // Both start at the failing value. If the step below never ran, the checks after the window
    // closes would fail instead of passing by default.
    bool inside = true;
    std::size_t written = 0;
    press_on(id, "?PayInFullButton", [&](BoxDriver& s) {
      // This step runs while the warning is still on screen, ahead of the answer, so it captures
      // the transaction state and the rows as they stand at that moment.
      s.then([&](klv::ui::Window&) {
         inside = klv::db::in_transaction();
         written = payments(id).size();
       })
          .answer(1, "The signed contract form for the subcontract|on Job J1, Cost Code 02200S has not been|received");
    });
    EXPECT_FALSE(inside) << "the warning was shown inside the selection's transaction";
    EXPECT_EQ(written, 1u) << "the warning came before the selection was written";
    EXPECT_EQ(payments(id).size(), 1u);
  }
  COSTCODELEN = savedLength;
}

TEST_F(Select, AnExpiredDiscountIsTakenOnlyWhenForced) {
  // Unforced, the discount that lapsed yesterday is ignored and 100.00 is pending; forced, 100.00
  // less 5.00 gives 95.00.
  struct Case {
    bool force;
    const char* pending;
  } cases[] = {{false, "100.00"}, {true, "95.00"}};
  klv::rt::Long id = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.force);
    ++id;
    invoice({.id = id, .vendor = 7, .type = "S", .job = "J1", .discount_expires = Today - 1, .approved = "100.00",
             .discount = "5.00"});
    BoxDriver s;
    // The script is written out here instead of using press_on(), because the box has to be ticked
    // after the row is highlighted and before the pay button is pressed.
    s.select_row("?Browse:1", "INV-" + std::to_string(id));
    if (c.force) s.tick("?ForceDiscount");
    s.press("?PayInFullButton").press("?Close");
    open_window();
    s.verify_done();
    EXPECT_EQ(read(id).PendingPayments, money(c.pending));
    expect_consistent(id);
  }
}

TEST_F(Select, AHeldInvoiceIsNotSelectedUntilItsHoldIsRemoved) {
  invoice({.id = 40, .vendor = 7, .type = "S", .job = "J1", .approved = "100.00"});
  APINV.clear();
  API.InvoiceID = 40;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.HoldPayment = 1;
  API.HoldReason = "Short shipment";
  ASSERT_EQ(APINV.put(), 0);
  // The hold reason itself is the text of the box, and answering it must leave no payment row. The
  // later presses each open a new window, so the release has to be stored on the invoice to have
  // effect.
  press_on(40, "?PayInFullButton", [](BoxDriver& s) { s.answer("OK", "Short shipment"); });
  EXPECT_TRUE(payments(40).empty());
  // Released with the hold button: selectable again.
  press_on(40, "?RemovePaymentHold");
  EXPECT_EQ(read(40).HoldPayment, 0);
  press_on(40, "?PayInFullButton");
  EXPECT_EQ(read(40).PendingPayments, money("100.00"));
}

TEST_F(Select, WithoutTheRightNothingIsWritten) {
  invoice({.id = 41, .vendor = 7, .type = "S", .job = "J1", .approved = "100.00"});
  // The user is switched after the invoice is stored. The window still opens and closes for this
  // user; it is the pay button that is refused.
  USERID = "CLK";
  press_on(41, "?PayInFullButton", [](BoxDriver& s) {
    s.answer("OK", "User Chris Clerk is not allowed to access |Invoice Payment Selection.");
  });
  EXPECT_TRUE(payments(41).empty());
  EXPECT_TRUE(read(41).PendingPayments.is_zero());
}

TEST_F(Select, OpenedForOneInvoiceSelectsItInFull) {
  invoice({.id = 50, .vendor = 7, .type = "S", .job = "J1", .approved = "70.00"});
  invoice({.id = 51, .vendor = 7, .type = "S", .job = "J1", .approved = "80.00"});
  // The invoice number is handed over in DECIMALVARIABLE, and no button but ?Close is pressed, so
  // the selection comes from opening alone. The window must reset the variable each time. Opening
  // twice for invoice 51 leaves 80.00 pending, not 160.00, and invoice 50 stays untouched.
  for (const char* v : {"51.00", "51.12"}) {
    DECIMALVARIABLE = klv::rt::Decimal<15, 2>(std::string_view(v));
    BoxDriver s;
    s.press("?Close");
    open_window();
    s.verify_done();
    EXPECT_TRUE(DECIMALVARIABLE.is_zero());
  }
  EXPECT_TRUE(read(50).PendingPayments.is_zero());
  EXPECT_EQ(read(51).PendingPayments, money("80.00"));
}

TEST_F(Select, AHandPaymentByCardIsRecordedAndRemindedOnClosing) {
  GLMASTER.clear();
  GLM.Account = "2050";
  GLM.AccountType = "V";
  GLM.Description = "Company Visa";
  ASSERT_EQ(GLMASTER.add(), 0);
  invoice({.id = 60, .vendor = 7, .type = "S", .job = "J1", .approved = "100.00"});
  BoxDriver s;
  // The hand payment dialog opens on top of the selection window, so the script waits for each
  // title before going on. The reminder appears on ?Close and is therefore answered last.
  s.select_row("?Browse:1", "INV-60")
      .press("?SelectHandCheck")
      .expect_window("Hand Payment Information")
      .choose("?HandPaymentType", "Credit Card")
      .type("?HandCheckAccount", "2050")
      .press("?OK")
      .expect_window("Invoice Payment Selection")
      .press("?Close")
      .answer("OK", "You have selected an invoice for payment by HandCheck or Credit Card.");
  open_window();
  s.verify_done();
  const auto rows = payments(60);
  ASSERT_EQ(rows.size(), 1u);
  // A card payment is stored as HandCheck 2 with the word "Card" in place of a check number, and
  // the invoice repeats that word in PendingHandCheck.
  EXPECT_EQ(rows[0].HandCheck, 2);
  EXPECT_EQ(klv::rt::clip(rows[0].CheckNo), "Card");
  EXPECT_EQ(klv::rt::clip(read(60).PendingHandCheck), "Card");
  expect_consistent(60);
}

}  // namespace
