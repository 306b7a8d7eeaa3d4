// The trade invoice form's events: the recalculations left pending by the line list's
// buttons, the OK button's quiet pass, the entry wizard, hot keys and beeps.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "invoice_form_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/LBFMT.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window_manager.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_UpdateAPInv_Events_test {

namespace {

using namespace invtest;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class InvoiceEventsTest : public InvoiceFormTest {};

TEST_F(InvoiceEventsTest, AfterTheLineFormTheTotalsAndTheTaxAreDoneAgain) {
  const auto id = add_invoice(7, "E-1", {{"100.00", 1}, {"100.00", 1}, {"100.00", 1}});
  ASSERT_TRUE(read_invoice(id));
  APIB.Tax = std::string_view("10.00");
  ASSERT_EQ(APINVB.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script
      .then([&](Window&) {
        // What the line form left: a line's amount changed.
        const auto l = lines_of(id);
        APDETB.clear();
        APDB.DetailID = l[0].DetailID;
        ASSERT_EQ(APDETB.get(APDETB.KeyDetailID), 0);
        APDB.Amount = std::string_view("200.00");
        APDB.TotalAmount = std::string_view("200.00");
        ASSERT_EQ(APDETB.put(), 0);
      })
      .press("?DELETE:3")  // the line form deletes the highlighted line (the 200.00 one):
      .then([&](Window&) {  // the totals and the tax are done again over the other two
        const auto l = lines_of(id);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(money(l[0].TaxAmount), "5.00");
        EXPECT_EQ(money(l[1].TaxAmount), "5.00");
        EXPECT_EQ(money(APIB.PreTaxAmount), "200.00");
        EXPECT_EQ(money(APIB.ApprovedAmount), "210.00");
      })
      .press("?CANCEL");
  read_invoice(id);
  run_form(ChangeRecord);
  script.verify_done();
}

// A deleted line takes its share of the discount with it, as an added or changed line
// gives its own: 2% of the lines left. Before, the discount stayed at the deleted line's
// total ("26.08" on 1,255.00 at 2%) and was saved so.
TEST_F(InvoiceEventsTest, ALineDeletedTakesItsShareOfTheDiscount) {
  const auto id = add_invoice(7, "E-2", {{"100.00"}, {"100.00"}, {"100.00"}});
  ASSERT_TRUE(read_invoice(id));
  APIB.Discount = std::string_view("6.00");  // 2% of 300.00
  ASSERT_EQ(APINVB.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.press("?DELETE:3")
      .then([&](Window&) {
        EXPECT_EQ(lines_of(id).size(), 2u);
        EXPECT_EQ(money(APIB.ApprovedAmount), "200.00");
        EXPECT_EQ(money(APIB.Discount), "4.00");
      })
      .press("?OK");
  read_invoice(id);
  EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(money(APIB.Discount), "4.00");
}

TEST_F(InvoiceEventsTest, TheOKPassAsksNothingTheFieldsAskedAlready) {
  edit_systems([](auto& s) { s.CheckDuplicateInvoiceNo = 1; });
  add_invoice(7, "D-1", {{"10.00"}});
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "D-1")
      .answer("&Yes", "has already been entered in an existing unposted batch.")
      .type("?APIB:JOBID", "140000")
      .answer("&Yes", "has been marked 'Inactive'")
      .then([](Window&) {
        add_line(APIB.InvoiceID, {"15.00"});
        klvap::invoices::MOD::RecalcPending = 1;
      })
      .focus("?APIB:DESCRIPTION")
      .press("?OK");  // no duplicate, job or inactive-job question again
  EXPECT_EQ(run_form(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(script.boxes.size(), 2u);
  EXPECT_EQ(script.sounds(), 0);  // no beeps without the user's setting
}

TEST_F(InvoiceEventsTest, BeepsComeOnlyWithTheUsersSetting) {
  GLO::AudibleBeeps = 1;
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "130000").answer("&OK", "is closed to new transactions").press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
  EXPECT_EQ(script.sounds(), 1);
}

TEST_F(InvoiceEventsTest, TheWizardStepsThroughVendorHeaderLinesAndTotals) {
  {
    std::ofstream ini(root / "KLSetup.ini");
    ini << "[Brintacor Kelvora]\nAPTradeInvEntryWizard=1\n";
  }
  batch_in_buffer();
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.control("?OK").text, "&Finish");
        EXPECT_FALSE(w.control("?OK").enabled());
        EXPECT_TRUE(w.control("?VENDORGROUP").enabled());
        EXPECT_FALSE(w.control("?HEADERGROUP").enabled());
        EXPECT_EQ(w.control("?VENDORGROUP").font_weight, 700);
        EXPECT_TRUE(w.control("?REQUIREDFIELDLEGEND").visible());
      })
      .type("?ENTEREDVENDOR", "7")
      .press("?NEXT")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?HEADERGROUP").enabled());
        EXPECT_FALSE(w.control("?VENDORGROUP").enabled());
      })
      .press("?NEXT")  // the lines: with none yet the line form opens by itself
      .press("?CANCEL")
      .press("?NEXT")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?OK").enabled());
        EXPECT_TRUE(w.control("?TOTALGROUP").enabled());
        EXPECT_FALSE(w.control("?NEXT").enabled());
      })
      .tick("?ENTRYWIZARD", false)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?OK").text, "&OK");
        EXPECT_TRUE(w.control("?VENDORGROUP").enabled());
        EXPECT_FALSE(w.control("?NEXT").visible());
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
  // The setting outlives the form.
  std::ifstream ini(root / "KLSetup.ini");
  std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("APTradeInvEntryWizard=0"), std::string::npos);
}

TEST_F(InvoiceEventsTest, AStopOfTheSaveTakesTheWizardToItsStep) {
  {
    std::ofstream ini(root / "KLSetup.ini");
    ini << "[Brintacor Kelvora]\nAPTradeInvEntryWizard=1\n";
  }
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .press("?NEXT")
      .press("?NEXT")
      .press("?CANCEL")  // the line form, opened by itself with no lines yet
      .press("?NEXT")
      .press("?OK")  // "&Finish" without a line
      .answer("&OK", "This invoice cannot be saved with no line items entered.")
      .press("?CANCEL")  // back on the lines' step, whose line form opens by itself again
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?OK").enabled());  // back on the lines' step
        EXPECT_TRUE(w.control("?SHEET1").enabled());
        EXPECT_FALSE(w.control("?TOTALGROUP").enabled());
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(InvoiceEventsTest, RepeatedAddingEndsWhenTheLineFormIsCancelled) {
  batch_in_buffer();
  APB.Reinsert = 1;
  ASSERT_EQ(APBATCH.put(), 0);
  BoxDriver script;
  script.press("?INSERT:3")
      .press("?CANCEL")  // the line form returns cancelled: no second one opens
      .then([](Window&) { EXPECT_EQ(klvap::invoices::MOD::RepeatAdd, 0); })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(InvoiceEventsTest, RepeatedAddingOpensTheLineFormAgainAfterEachSavedLine) {
  batch_in_buffer();
  APB.Reinsert = 1;
  ASSERT_EQ(APBATCH.put(), 0);
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .press("?INSERT:3")
      .type("?APDB:AMOUNT", "10")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(w.title, "Adding Invoice Detail"); })  // the next line at once
      .type("?APDB:AMOUNT", "20")
      .press("?OK")
      .press("?CANCEL")  // the third line form: the adding ends
      .then([](Window& w) {
        EXPECT_EQ(w.title.rfind("Adding a Trade Invoice", 0), 0u) << w.title;
        EXPECT_EQ(w.control("?BROWSE:2").row_count(), 2);
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

// A new invoice's lines are saved before its header: cancelling the invoice takes them
// away again (with a payment share of one), so no other station's batch browse finds
// lines without their invoice.
TEST_F(InvoiceEventsTest, CancellingANewInvoiceRemovesTheLinesItSaved) {
  batch_in_buffer();
  klv::rt::ULong id = 0;
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .press("?INSERT:3")
      .type("?APDB:AMOUNT", "10")
      .press("?OK")
      .press("?INSERT:3")
      .type("?APDB:AMOUNT", "20")
      .press("?OK")
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?BROWSE:2").row_count(), 2);
        id = APIB.InvoiceID;
        const auto l = lines_of(id);
        ASSERT_EQ(l.size(), 2u);
        APDETPMB.clear();
        APDPB.DetailID = l[0].DetailID;
        ASSERT_EQ(APDETPMB.add(), 0);
      })
      .press("?CANCEL");
  EXPECT_EQ(run_form(InsertRecord), RequestCancelled);
  script.verify_done();
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(lines_of(id).empty());
  EXPECT_EQ(APDETB.records(), 0);
  EXPECT_EQ(APDETPMB.records(), 0);
  EXPECT_TRUE(klvap::invoices::RepairUnpostedInvoices().empty());
}

TEST_F(InvoiceEventsTest, EnterMovesToTheNextEntryAndNeverPressesOK) {
  batch_in_buffer();
  BoxDriver script;
  script.focus("?APIB:INVOICENO")
      .key(Key::Enter)
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APIB:JOBID"); })
      .key(Key::Up)
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APIB:INVOICENO"); })
      .press("?CANCEL");
  EXPECT_EQ(run_form(InsertRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(InvoiceEventsTest, CtrlClickChoosesTheTextCaseOfAnEntry) {
  batch_in_buffer();
  BoxDriver script;
  script.click("?APIB:TERMS", Key::CtrlMouseLeft)
      .menu(1)  // "small text" in place of the designed capitals
      .then([](Window& w) { EXPECT_EQ(w.control("?APIB:TERMS").text_case, klv::ui::TextCase::AsTyped); })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
  // The menu marked the designed case, and the choice is kept for the next opening.
  EXPECT_NE(script.transcript_text().find("\x95 ALL CAPS"), std::string::npos) << script.transcript_text();
  EXPECT_EQ(klvmisc::GETCASE("000APIB:Terms"), "DEF");
}

TEST_F(InvoiceEventsTest, F2OpensTheFieldsPickerAndF10PressesOK) {
  batch_in_buffer();
  BoxDriver script;
  script.key("?APIB:JOBID", Key::F2)
      .expect_window("Select a Job")
      .close_window()
      .key("?APIB:APACCOUNT", Key::F10)  // OK: no vendor yet, back to the vendor
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?ENTEREDVENDOR"); })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(InvoiceEventsTest, TheLineListsFormatIsKeptPerUserWhenWindowPlacesAreKept) {
  klv::ui::set_preserve_window_locations(true);
  const auto id = add_invoice(7, "L-1", {{"10.00"}});
  batch_in_buffer();
  {
    BoxDriver script;
    script.then([](Window& w) {
            EXPECT_TRUE(w.control("?RESETLIST").visible());
            // The person widens the first column.
            w.control("?BROWSE:2").list_format(
                "250L(2)|M~Cost Distribution~@s100@56R(2)|M~Amount~@n-15.2@56R(2)|M~Tax/Shipping~@n-15.2@"
                "56R(2)|M~Total~@n-15.2@");
          })
        .press("?CANCEL");
    read_invoice(id);
    run_form(ChangeRecord);
    script.verify_done();
  }
  LBFMT.clear();
  LBF.UserID = "ADM";
  LBF.ListBox = "UpdateAPInv";
  ASSERT_EQ(LBFMT.get(LBFMT.KeyUserListBox), 0);
  EXPECT_EQ(clip(LBF.Format).rfind("250L", 0), 0u);
  batch_in_buffer();
  {
    BoxDriver script;
    script.then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:2").format_text().rfind("250L", 0), 0u); })
        .press("?RESETLIST")  // back to the format as designed
        .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:2").format_text().rfind("180L", 0), 0u); })
        .press("?CANCEL");
    read_invoice(id);
    run_form(ChangeRecord);
    script.verify_done();
  }
  klv::ui::set_preserve_window_locations(false);
}

TEST_F(InvoiceEventsTest, InCanadaTheLineListShowsTheDistributionAndTheAmountOnly) {
  COUNTRY = "Canada";
  batch_in_buffer();
  BoxDriver script;
  script
      .then([](Window& w) {
        const auto& f = w.control("?BROWSE:2").format;
        ASSERT_EQ(f.columns.size(), 4u);
        EXPECT_GT(f.columns[0].width, 180);
        EXPECT_GT(f.columns[1].width, 0);
        EXPECT_EQ(f.columns[2].width, 0);  // "Tax/Shipping" and "Total" hidden
        EXPECT_EQ(f.columns[3].width, 0);
        EXPECT_TRUE(w.control("?APIB:PSTPROVINCE").visible());
        EXPECT_TRUE(w.control("?CALCTAX").visible());
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

}  // namespace

}  // namespace invoices_UpdateAPInv_Events_test
