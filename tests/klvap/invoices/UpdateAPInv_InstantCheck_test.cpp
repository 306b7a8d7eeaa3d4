// The trade invoice form's "Print Check" driven through the script driver: a check printed
// for real and read back, the audit line and the next check number; what the form hands
// the check printing per copy; the reprint count; alignment and cancelled runs; the lien
// waiver request; the refusals; and what a Cancel afterwards leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "instant_check_fixture.hpp"
#include "invoice_form_fixture.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/ui/window.hpp"
#include "support/locks_elsewhere.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_UpdateAPInv_InstantCheck_test {

namespace {

using namespace invtest;
using namespace instant_test;
using klv::ui::Window;
namespace invoices = klvap::invoices;

class TradeInstantCheck : public InvoiceFormTest {
 protected:
  // A hand-check invoice of Acme Supply (vendor 7): one line of 980.00, check 1045 from
  // account 1000.
  klv::rt::ULong hand_check_invoice(const std::string& check = "1045", const std::string& account = "1000") {
    const auto id = add_invoice(7, "INV-77", {{"980.00"}});
    APIB.Prepaid = 1;
    APIB.CheckNo = check;
    APIB.CheckingAccount = account;
    APIB.PaidDate = klv::rt::date(1, 20, 2025);
    APIB.Description = "Lumber";
    EXPECT_EQ(APINVB.put(), 0);
    return id;
  }
  static int run_change(klv::rt::ULong id) {
    APBATCH.clear();
    APB.BatchID = 3;
    EXPECT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    EXPECT_TRUE(read_invoice(id));
    return run_form(ChangeRecord);
  }
  static void edit_vendor(klv::rt::ULong id, void (*f)(APVENDOR_Record&)) {
    APVENDOR.clear();
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    f(APV);
    ASSERT_EQ(APVENDOR.put(), 0);
  }
  // Nothing of the printing is held once it has ended: no number this process reserved
  // (the print run's, the audit line's) and no row of the check print file.
  static void expect_nothing_held() {
    std::vector<std::string> held;
    for (const klv::db::ReservationRow& r : klv::db::reservations())
      if (r.station == klv::db::station_name() && r.pid == ::getpid())
        held.push_back(r.reservation.table + " " + std::to_string(r.reservation.number));
    EXPECT_EQ(held, std::vector<std::string>{});
    EXPECT_EQ(APCPRINT.records(), 0);
  }
  static klv::rt::Dec next_check_number(const std::string& account) {
    GLMASTER.clear();
    GLM.Account = account;
    EXPECT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
    return klv::rt::Dec(GLM.NextCheckNo);
  }
};

TEST_F(TradeInstantCheck, PrintsTheCheckWritesTheAuditLineAndRemembersTheNextNumber) {
  FilePrinting printing(root, "1000");
  const auto id = hand_check_invoice();
  BoxDriver script;
  script.press("?PRINTCHECK")
      .answer("&Yes", "make sure all information on the screen")
      .answer("&1 Copy")
      .expect_window("Switch to Check Stock!")
      .press("?Continue")
      .expect_window("Switch to Plain Paper!")
      .press("?Continue")
      .answer("&Yes", "remember that 1046 is the|next available")
      .press("?OK")
      .answer(1, "An instant check has been printed");
  EXPECT_EQ(run_change(id), RequestCompleted);
  script.verify_done();
  ASSERT_GE(script.boxes.size(), 2u);
  EXPECT_EQ(script.boxes[0].title, "Print Check?");
  EXPECT_EQ(script.boxes[0].default_button, 2);

  // The check itself: the payee and the amount of the invoice.
  const std::string text = FilePrinting::check_text("1045");
  EXPECT_NE(text.find("Acme Supply"), std::string::npos) << text;
  EXPECT_NE(text.find("980.00"), std::string::npos) << text;

  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 1);
  const auto lines = audit_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(clip(lines[0].Kind), "C");
  EXPECT_EQ(clip(lines[0].UserID), "ADM");
  EXPECT_EQ(clip(lines[0].Text),
            "InstantCheck(AP)  Amt: $980.00  Payee: (7)Acme Supply  Check#: 1045  Date: 01/20/25  Account: 1000"
            "  Inv #: INV-77  Inv Desc: Lumber");
  EXPECT_EQ(next_check_number("1000").to_string(), "1046");
  // The prepaid invoice has its one payment.
  APINVPMB.clear();
  APIPB.InvoiceID = id;
  ASSERT_EQ(APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVPMB.next(), 0);
  EXPECT_EQ(APIPB.InvoiceID, id);
  EXPECT_EQ(money(APIPB.AmountPaid), "980.00");
  EXPECT_TRUE(APINVPMB.next() != 0 || APIPB.InvoiceID != id);
  expect_nothing_held();
}

// The check printed, "No" to remembering the next number (it jammed), and printed again
// under the same number: one payment of the invoice carries 1045, the account's next number
// is 1046, the check's file holds the check once, and each printing has its audit line and
// nothing left held or in the print file.
TEST_F(TradeInstantCheck, ACheckPrintedAgainKeepsOnePaymentOneFileAndTheNextNumber) {
  FilePrinting printing(root, "1000");
  const auto id = hand_check_invoice();
  BoxDriver script;
  // One copy on check stock, then plain paper, and the answer to remembering 1046.
  const auto print_once = [&script](const char* asked, const char* remember) {
    script.press("?PRINTCHECK").answer("&Yes", asked).answer("&1 Copy").press("?Continue").press("?Continue");
    script.answer(remember, "remember that 1046 is the|next available");
  };
  print_once("make sure all information on the screen", "&No");
  print_once("already been generated once.", "&Yes");
  script.press("?OK").answer(1, "An instant check has been printed");
  EXPECT_EQ(run_change(id), RequestCompleted);
  script.verify_done();

  std::vector<std::string> payments;
  APINVPMB.clear();
  APIPB.InvoiceID = id;
  ASSERT_EQ(APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID), 0);
  while (APINVPMB.next() == 0 && APIPB.InvoiceID == id)
    payments.push_back(clip(APIPB.CheckNo) + " " + clip(APIPB.CheckingAccount) + " " + money(APIPB.AmountPaid));
  EXPECT_EQ(payments, std::vector<std::string>{"1045 1000 980.00"});
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 2);
  EXPECT_EQ(next_check_number("1000").to_string(), "1046");
  // The file of check 1045 is the second printing's, the check once; no file of another number.
  const std::string text = FilePrinting::check_text("1045");
  int payees = 0;
  for (auto at = text.find("Acme Supply"); at != std::string::npos; at = text.find("Acme Supply", at + 1)) ++payees;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;  // one page
  EXPECT_GE(payees, 1) << text;
  EXPECT_NE(text.find("980.00"), std::string::npos) << text;
  for (const auto& e : fs::directory_iterator(klvap::checks::RunPdfFolder())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.rfind("Check #", 0) != 0 || name == "Check #1045.pdf") << name;
  }
  const auto lines = audit_lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) EXPECT_NE(clip(line.Text).find("Check#: 1045  "), std::string::npos) << clip(line.Text);
  expect_nothing_held();
}

TEST_F(TradeInstantCheck, EachCopyIsOneCallAndAReprintCountsRunsNotCopies) {
  StandIns stand_ins;
  add_account("1000-200-33", "Payroll Checking", "A");
  const auto id = hand_check_invoice("2210", "1000-200-33");
  ASSERT_TRUE(read_invoice(id));
  APIB.ChecksPrinted = 3;
  ASSERT_EQ(APINVB.put(), 0);
  BoxDriver script;
  script.press("?PRINTCHECK")
      .answer("&Yes", "already been generated 3 times.|If you choose to reprint this check, be sure to |void")
      .answer("&2 Copies")
      .press("?Continue")
      .press("?Continue")
      .answer("&No", "2211")
      .press("?CANCEL");
  run_change(id);
  script.verify_done();
  EXPECT_EQ(script.boxes[0].title, "Re-Print Check?");
  ASSERT_EQ(stand_ins.prints.size(), 2u);
  for (const auto& call : stand_ins.prints) {
    EXPECT_EQ(call.filter, std::to_string(id));
    EXPECT_EQ(call.mode, 3);
    EXPECT_EQ(call.account, "1000-200-3");  // the first 10 characters
    EXPECT_EQ(call.disable_preview_print, 0);
  }
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 4);  // kept although the form was cancelled
  EXPECT_TRUE(next_check_number("1000-200-33").is_zero());
}

TEST_F(TradeInstantCheck, AlignmentCancelAndAPrintingThatFailsCountNothing) {
  StandIns stand_ins;
  const auto id = hand_check_invoice();
  stand_ins.answer = RequestCancelled;
  BoxDriver script;
  script.press("?PRINTCHECK")
      .answer("&Yes", "print the check now?")
      .answer("&Alignment")
      .press("?PRINTCHECK")
      .answer("&Yes", "print the check now?")
      .answer("&Cancel")
      .press("?PRINTCHECK")
      .answer("&Yes", "print the check now?")
      .answer("&1 Copy")
      .press("?Continue")
      .press("?Continue")
      .press("?PRINTCHECK")
      .answer("&No", "print the check now?")
      .press("?CANCEL");
  run_change(id);
  script.verify_done();
  EXPECT_EQ(stand_ins.alignments, 1);
  EXPECT_EQ(stand_ins.prints.size(), 1u);
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 0);
  EXPECT_TRUE(audit_lines().empty());
  EXPECT_TRUE(next_check_number("1000").is_zero());
}

TEST_F(TradeInstantCheck, RefusalsPrintNothing) {
  StandIns stand_ins;
  const struct {
    const char* name;
    void (*change)();
    const char* title;   // the message, or empty
    const char* focus;   // the control selected, or empty
  } cases[] = {
      {"no check number", [] { APIB.CheckNo = ""; }, "", "?APIB:CHECKNO"},
      {"no checking account", [] { APIB.CheckingAccount = ""; }, "", "?APIB:CHECKINGACCOUNT"},
      {"zero total",
       [] {
         for (const auto& l : lines_of(APIB.InvoiceID)) {
           APDETB.clear();
           APDB.DetailID = l.DetailID;
           ASSERT_EQ(APDETB.get(APDETB.KeyDetailID), 0);
           APDB.Amount = 0;
           APDB.TotalAmount = 0;
           ASSERT_EQ(APDETB.put(), 0);
         }
         APIB.ApprovedAmount = 0;
         APIB.PreTaxAmount = 0;
       },
       "No Amount Entered", ""},
      {"no lines",
       [] {
         for (const auto& l : lines_of(APIB.InvoiceID)) {
           APDETB.clear();
           APDB.DetailID = l.DetailID;
           ASSERT_EQ(APDETB.get(APDETB.KeyDetailID), 0);
           ASSERT_EQ(APDETB.remove(), 0);
         }
       },
       "No Line Items Entered", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto id = hand_check_invoice();
    ASSERT_TRUE(read_invoice(id));
    c.change();
    ASSERT_EQ(APINVB.put(), 0);
    BoxDriver script;
    script.press("?PRINTCHECK");
    if (*c.title) script.answer(1);
    script.then([&](Window& w) {
      if (*c.focus) {
        EXPECT_EQ(w.focus()->equate(), c.focus);
      }
    });
    script.press("?CANCEL");
    run_change(id);
    script.verify_done();
    if (*c.title) {
      ASSERT_EQ(script.boxes.size(), 1u);
      EXPECT_EQ(script.boxes[0].title, c.title);
    } else {
      EXPECT_TRUE(script.boxes.empty());
    }
    ASSERT_TRUE(read_invoice(id));
    EXPECT_EQ(APIB.ChecksPrinted, 0);
  }
  EXPECT_TRUE(stand_ins.prints.empty());
}

// Another program's check run of the company: a process of its own holding the company's
// check run lock from its start to its end.
struct OtherCheckRun : klv_test::LocksHeldElsewhere {
  OtherCheckRun() : LocksHeldElsewhere({"check run " + clip(COMPANYID)}) {}
};

// An instant check takes its number as a check run does: beside another program's open
// check run it is asked to wait or cancel (cancelled, nothing prints), and a number the
// account has used by now (a run posted it) is refused.
// The holder of the company's check numbers as another station is told of it: what it
// does (a check run, or an instant check), and nobody when the lock's note is an older
// holder's (its process has ended) or cannot be read.
TEST_F(TradeInstantCheck, TheHolderOfTheCheckNumbersIsNamedWithWhatItDoesOrNotAtAll) {
  const std::string nobody = "Checks are being printed at another station right now (a check run or an instant check).";
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  const klv::db::ProcessLockHolder run{.station = "station-b", .pid = 4242, .owner = "ADM", .since = 0};
  klv::db::ProcessLockHolder instant = run;
  instant.owner = "ADM (instant check)";
  klv::db::ProcessLockHolder here_ended = run;
  here_ended.station = klv::db::station_name();
  here_ended.pid = ended;
  const std::string ran = klvap::CheckRunInProgress(run);
  EXPECT_EQ(ran.rfind("A check run is in progress at station-b by ", 0), 0u) << ran;
  const std::string name = ran.substr(std::string("A check run is in progress at station-b by ").size());
  EXPECT_EQ(klvap::CheckRunInProgress(instant), "An instant check is being printed at station-b by " + name);
  EXPECT_EQ(klvap::CheckRunInProgress(here_ended), nobody);
  EXPECT_EQ(klvap::CheckRunInProgress({}), nobody);
  // Another station's process whose signed-in row says it has ended (it holds no longer
  // the lock every running program holds).
  NETUSER.clear();
  NET.UserID = "ADM";
  NET.CompanyID = COMPANYID;
  NET.Station = "station-b";
  NET.ProcessID = 4242;
  NET.ProcessStart = "1:1";
  ASSERT_EQ(NETUSER.add(), 0) << klv::db::error();
  EXPECT_EQ(klvap::CheckRunInProgress(run), nobody);
}

TEST_F(TradeInstantCheck, WaitsForAnotherCheckRunAndRefusesANumberTheAccountHasUsed) {
  StandIns stand_ins;
  const auto id = hand_check_invoice();
  {
    const OtherCheckRun run;
    BoxDriver script;
    script.press("?PRINTCHECK")
        .answer("&Yes", "print the check now?")
        .answer("&1 Copy")
        .answer("&Cancel", "Checks are being printed at another station")
        .press("?CANCEL");
    run_change(id);
    script.verify_done();
  }
  EXPECT_TRUE(stand_ins.prints.empty());
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 0);

  APINVPMT.clear();
  APIP.VendorID = 7;
  APIP.Posted = 1;
  APIP.CheckNo = "1045";
  APIP.CheckingAccount = "1000";
  ASSERT_EQ(APINVPMT.add(), 0);
  BoxDriver script;
  script.press("?PRINTCHECK")
      .answer("&Yes", "print the check now?")
      .answer("&1 Copy")
      .answer("&OK", "Check number 1045 has already been used on account 1000, so this check would print it a second time.")
      .press("?CANCEL");
  run_change(id);
  script.verify_done();
  EXPECT_TRUE(stand_ins.prints.empty());
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 0);
  EXPECT_TRUE(audit_lines().empty());
}

TEST_F(TradeInstantCheck, NewInvoiceGetsOneLienWaiverWithItsCoPayeeAndCancelKeepsIt) {
  StandIns stand_ins;
  stand_ins.co_payee = 8;
  edit_vendor(7, [](APVENDOR_Record& v) {
    v.CoPayeeRequired = 1;
    v.PrintLienWaiver = 1;
  });
  // A waiver of an earlier run, still marked as the current one.
  APLIEN.clear();
  APLW.VendorID = 9;
  APLW.CheckNumber = "900";
  APLW.CurrentRun = 1;
  ASSERT_EQ(APLIEN.add(), 0);
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  auto print_run = [&](bool reprint) {
    script.press("?PRINTCHECK")
        .answer("&Yes", reprint ? "generated once." : "print the check now?")
        .answer(reprint ? "&No" : "&Yes", "co-payee")
        .answer("&1 Copy")
        .press("?Continue")
        .press("?Continue")
        .answer("&No", "1046");
  };
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "N-1")
      .type("?APIB:JOBID", "120000")
      .choose("?APIB:PREPAID", "Paid by Handcheck / Debit Card")
      .type("?APIB:CHECKNO", "1045")
      .then([&](Window&) {
        id = APIB.InvoiceID;
        add_line(id, {"500.00", 0, 0, "120000"});
        invoices::MOD::RecalcPending = 1;  // as the line form leaves it
        IMAGES.clear();
        IMG.Type = "APInvB";
        IMG.NumericID = id;
        IMG.Caption = "Scan";
        ASSERT_EQ(IMAGES.add(), 0);
      })
      .focus("?APIB:DESCRIPTION");
  print_run(false);
  script.answer("&Yes", "print a lien waiver");
  print_run(true);  // the waiver of check 1045 exists: no second one, no question
  script.press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();

  EXPECT_EQ(stand_ins.lien_windows, 1);
  const auto rows = lien_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].CurrentRun, 0);  // the earlier run's mark cleared
  EXPECT_EQ(clip(rows[1].CheckNumber), "1045");
  EXPECT_EQ(rows[1].VendorID, 7u);
  EXPECT_EQ(money(rows[1].Amount), "500.00");
  EXPECT_EQ(clip(rows[1].JobID), "120000");
  EXPECT_EQ(rows[1].CurrentRun, 0);  // the reprint's run cleared the marks and made no waiver
  EXPECT_EQ(clip(rows[1].CoPayee), "Beta Lumber");
  EXPECT_EQ(rows[1].CheckDate, APIB.PaidDate);
  // The audit lines name the co-payee of the first run only (the reprint chose none).
  const auto lines = audit_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(clip(lines[0].Text).find("Payee: (7)Acme Supply AND (8)Beta Lumber  Check#: 1045"), std::string::npos);
  EXPECT_EQ(clip(lines[1].Text).find(" AND ("), std::string::npos);
  // The cancelled new invoice stays, with its check count, payment and attachment.
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 2);
  EXPECT_EQ(IMAGES.records(), 1);
  APINVPMB.clear();
  APIPB.InvoiceID = id;
  ASSERT_EQ(APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVPMB.next(), 0);
  EXPECT_EQ(APIPB.InvoiceID, id);
}

}  // namespace

}  // namespace invoices_UpdateAPInv_InstantCheck_test
