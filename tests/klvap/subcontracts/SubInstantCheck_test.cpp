// The subcontract invoice form's "Print Check" driven through the script driver: a check
// with the subcontract summary printed for real and read back, the audit line and the next
// check number in this form's words; the summary's ".1", the co-payee on the audit line and
// the lien waiver, a non-numeric check number; the refusals.
#include <gtest/gtest.h>

#include <string>

#include "klvap/invoices/instant_check_fixture.hpp"
#include "platform/ui/window.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using namespace instant_test;
using klv::ui::Window;

class SubInstantCheck : public SubInvoiceTest {
 protected:
  // A hand-check subcontract invoice of Acme Supply: 1,000.00 less 100.00 retention, check
  // `check` from account 1000.
  static klv::rt::ULong hand_check_invoice(const std::string& check) {
    const auto id = add_sub_invoice("PAY-4", "1000");
    APIB.Retention = Money("100");
    APIB.Prepaid = 1;
    APIB.CheckNo = check;
    APIB.CheckingAccount = "1000";
    APIB.PaidDate = klv::rt::date(1, 20, 2025);
    EXPECT_EQ(APINVB.put(), 0);
    return id;
  }
  void run_change(klv::rt::ULong id) {
    batch_in_buffer();
    ASSERT_TRUE(read_invoice(id));
    run_sub_form(ChangeRecord);
  }
};

TEST_F(SubInstantCheck, PrintsTheCheckWithItsSummaryAndLogsItInThisFormsWords) {
  FilePrinting printing(root, "1000");
  const auto id = hand_check_invoice("1050");
  BoxDriver script;
  script.press("?PRINTCHECK")
      .answer("&Yes", "This will print a check in the amount shown at the |bottom of the screen.")
      .answer("&1 Copy")
      .answer("&Yes", "Subcontract Summary?")
      .expect_window("Switch to Check Stock!")
      .press("?Continue")
      .expect_window("Switch to Plain Paper!")
      .press("?Continue")
      .answer("&Yes", "remember that 1051|is the next available")
      .press("?OK")
      .answer(1, "An instant check has been printed");
  run_change(id);
  script.verify_done();

  const std::string text = FilePrinting::check_text("1050");
  EXPECT_NE(text.find("Acme Supply"), std::string::npos) << text;
  EXPECT_NE(text.find("900.00"), std::string::npos) << text;
  EXPECT_NE(text.find("REMAINDER"), std::string::npos) << text;  // the subcontract summary

  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 1);
  const auto lines = audit_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(clip(lines[0].Kind), "C");
  EXPECT_EQ(clip(lines[0].Text),
            "InstantCheck(AP)  Amount: $900.00  Payee: (7)Acme Supply  Check No: 1050  Check Date: 01/20/25"
            "  GL Account: 1000  Inv #: PAY-4");
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  EXPECT_EQ(klv::rt::Dec(GLM.NextCheckNo).to_string(), "1051");
  EXPECT_EQ(payments_of(id).size(), 1u);
}

TEST_F(SubInstantCheck, SummaryCoPayeeAndLienWaiverReachWhatTheyShould) {
  StandIns stand_ins;
  stand_ins.co_payee = 8;
  APVENDOR.clear();
  APV.VendorID = 7;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.CoPayeeRequired = 1;
  APV.PrintLienWaiver = 1;
  ASSERT_EQ(APVENDOR.put(), 0);
  DISABLEPRINTFROMPREVIEW = 1;  // left as the form finds it
  const auto id = hand_check_invoice("H-77");
  BoxDriver script;
  script.press("?PRINTCHECK")  // stopped at the summary question: nothing counts
      .answer("&Yes", "print the check now?")
      .answer("&No", "co-payee")
      .answer("&3 Copies")
      .answer("&Cancel", "Subcontract Summary?")
      .press("?PRINTCHECK")
      .answer("&Yes", "print the check now?")
      .answer("&Yes", "co-payee")
      .answer("&2 Copies")
      .answer("&Yes", "Subcontract Summary?")
      .press("?Continue")
      .press("?Continue")
      // No "Remember Check Number?" for H-77.
      .answer("&No", "print a lien waiver")
      .press("?PRINTCHECK")
      .answer("&No", "This check has already been generated once.  |If you choose to reprint")
      .press("?CANCEL");
  run_change(id);
  script.verify_done();
  ASSERT_EQ(stand_ins.prints.size(), 2u);
  EXPECT_EQ(stand_ins.prints[0].filter, std::to_string(id) + ".1");
  EXPECT_EQ(stand_ins.prints[0].mode, 3);
  EXPECT_EQ(stand_ins.prints[0].disable_preview_print, 1);
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.ChecksPrinted, 1);
  const auto lines = audit_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(clip(lines[0].Text).find("Payee: (7)Acme Supply AND (8)Beta Lumber  Check No: H-77"), std::string::npos);
  const auto rows = lien_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(clip(rows[0].CheckNumber), "H-77");
  EXPECT_EQ(money(rows[0].Amount), "900.00");
  EXPECT_EQ(clip(rows[0].JobID), "120000");
  EXPECT_EQ(clip(rows[0].CoPayee), "Beta Lumber");
  EXPECT_EQ(rows[0].CurrentRun, 1);
  EXPECT_EQ(stand_ins.lien_windows, 0);
}

TEST_F(SubInstantCheck, RefusalsPrintNothing) {
  StandIns stand_ins;
  {
    const auto id = hand_check_invoice("1050");
    APIB.ApprovedAmount = Money("100");  // all of it retained: nothing to pay
    ASSERT_EQ(APINVB.put(), 0);
    BoxDriver script;
    script.press("?PRINTCHECK").answer(1, "A check cannot printed for zero dollars").press("?CANCEL");
    run_change(id);
    script.verify_done();
    EXPECT_EQ(script.boxes.at(0).title, "No Amount Entered");
  }
  {
    const auto id = hand_check_invoice("");
    BoxDriver script;
    script.press("?PRINTCHECK")
        .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APIB:CHECKNO"); })
        .press("?CANCEL");
    run_change(id);
    script.verify_done();
    EXPECT_TRUE(script.boxes.empty());
  }
  EXPECT_TRUE(stand_ins.prints.empty());
  EXPECT_TRUE(audit_lines().empty());
}

}  // namespace
