// The save rules the invoice forms share: each rule's cases in one table, with the
// question it asks, its answer, what it writes and whether the save may go on.
#include <gtest/gtest.h>

#include "invoice_form_fixture.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_InvoiceSaveRules_test {
using namespace ::invtest;

namespace invtest {
namespace {

namespace inv = klvap::invoices;

class InvoiceSaveRulesTest : public InvoiceFormTest {
 protected:
  static void read_systems() {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
  }
  static int stored_prepaid_warning() {
    const klv::abc::BufferGuard keep(APB);
    APBATCH.clear();
    APB.BatchID = 3;
    EXPECT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    return APB.WarnPrepaid;
  }
  static std::vector<USERLOG_Record> activity() {
    std::vector<USERLOG_Record> out;
    USERLOG.clear();
    if (USERLOG.set(USERLOG.KeyRecordID) == 0)
      while (USERLOG.next() == 0) out.push_back(USL);
    return out;
  }
};

TEST_F(InvoiceSaveRulesTest, TheInactiveJobQuestionIsAskedOfAnInactiveJobAndGoesOnOnlyWithYes) {
  struct Case {
    const char* job;
    const char* answer;  // nullptr: nothing is asked
    bool goes_on;
  };
  const Case cases[] = {
      {"120000", nullptr, true},  // active
      {"999999", nullptr, true},  // not on file: not refused here
      {"140000", "&Yes", true},
      {"140000", "&No", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + (c.answer ? c.answer : "-"));
    JCHEADER.clear();
    JCH.JobName = "in the buffer";
    BoxDriver script;
    if (c.answer) script.answer(c.answer, "Job 140000 has been marked Inactive.");
    EXPECT_EQ(inv::InactiveJobAgreed(c.job, "Job " + std::string(c.job) +
                                                " has been marked Inactive. Are you sure|you want to charge the invoice "
                                                "to this job?"),
              c.goes_on);
    script.verify_done();
    EXPECT_EQ(JCH.JobName, "in the buffer");
    ASSERT_EQ(script.boxes.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(script.boxes[0].title, "Confirm Charge to Inactive Job");
      EXPECT_EQ(script.boxes[0].icon, klv::ui::MessageIcon::Question);
      EXPECT_EQ(script.boxes[0].buttons, (std::vector<std::string>{"&Yes", "&No"}));
      EXPECT_EQ(script.boxes[0].default_button, 2);
    }
  }
}

TEST_F(InvoiceSaveRulesTest, ThePrepaidQuestionIsAskedOfAPaidInvoiceInAWarningBatchAndDontAskStopsItForTheBatch) {
  struct Case {
    const char* name;
    int prepaid, warn, printed;
    bool remind;
    const char* answer;  // nullptr: no box; "" the reminder (answered OK)
    bool goes_on;
    int warn_after;
  };
  const Case cases[] = {
      {"open invoice", 0, 1, 0, true, nullptr, true, 1},
      {"batch does not warn", 1, 0, 0, true, nullptr, true, 0},
      {"yes", 2, 1, 0, true, "&Yes", true, 1},
      {"no", 1, 1, 0, true, "&No", false, 1},
      {"box closed", 1, 1, 0, true, "closed", false, 1},
      {"don't ask", 1, 1, 0, true, "&Don't Ask", true, 0},
      {"check printed: reminded instead", 1, 1, 1, true, "", true, 1},
      {"check printed, no reminder on this form", 1, 1, 1, false, "&No", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    batch_in_buffer();
    APB.WarnPrepaid = static_cast<klv::rt::Byte>(c.warn);
    ASSERT_EQ(APBATCH.put(), 0);
    APINVB.clear();
    APIB.Prepaid = static_cast<klv::rt::Byte>(c.prepaid);
    APIB.ChecksPrinted = static_cast<klv::rt::Byte>(c.printed);
    BoxDriver script;
    if (c.answer && std::string(c.answer) == "closed")
      script.close_message("pre-paid");
    else if (c.answer && *c.answer)
      script.answer(c.answer, "pre-paid");
    else if (c.answer)
      script.answer("&OK", "An instant check has been printed");
    EXPECT_EQ(inv::PrepaidSaveConfirmed("This invoice has been flagged as having been pre-paid.|Do you wish to proceed "
                                        "with saving the invoice?",
                                        c.remind),
              c.goes_on);
    script.verify_done();
    ASSERT_EQ(script.boxes.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(script.boxes[0].title, *c.answer ? "Confirm Saving of Prepaid Invoice" : "Remember to Post This Invoice!");
    }
    EXPECT_EQ(APB.WarnPrepaid, c.warn_after);
    EXPECT_EQ(stored_prepaid_warning(), c.warn_after);
  }
}

TEST_F(InvoiceSaveRulesTest, TheMaximumAmountIsAskedFromTheMaximumOnInTheFormsPicture) {
  struct Case {
    const char* maximum;
    const char* total;
    const char* picture;
    const char* answer;  // nullptr: no box
    const char* shown;
    bool goes_on;
  };
  const Case cases[] = {
      {"0.00", "9999999.99", "@n14.2", nullptr, "", true},            // no maximum
      {"300.00", "299.99", "@n14.2", nullptr, "", true},              // below it
      {"300.00", "300.00", "@n14.2", "Cancel", "of 300.00|", false},  // equal asks
      {"300.00", "1234.50", "@n-18.2", "&Continue", "of 1,234.50|which exceeds", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.maximum) + " " + c.total);
    edit_systems([&](SYSTEMS_Record& s) { s.MaxInvoiceAmount = std::string_view(c.maximum); });
    read_systems();
    BoxDriver script;
    if (c.answer) script.answer(c.answer, c.shown);
    EXPECT_EQ(inv::AmountWithinMaximum(klv::rt::Dec::parse(c.total).value(), c.picture), c.goes_on);
    script.verify_done();
    ASSERT_EQ(script.boxes.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(script.boxes[0].title, "Amount Exceeds Maximum");
      EXPECT_EQ(script.boxes[0].buttons, (std::vector<std::string>{"Cancel", "&Continue"}));
    }
  }
}

TEST_F(InvoiceSaveRulesTest, ThePayTypeIsCarriedWhenTheBatchRemembersItAndTheVendorHasNone) {
  add_vendor(11, "Card Vendor", 1, [](APVENDOR_Record& v) { v.DefaultPayType = 3; });
  struct Case {
    bool remember;
    klv::rt::ULong vendor;
    int carried;  // MOD::LastPayType afterwards (it starts at 9)
  };
  for (const Case& c : {Case{false, 7, 9}, Case{true, 7, 2}, Case{true, 11, 9}, Case{true, 99, 2}}) {
    SCOPED_TRACE(std::to_string(c.remember) + " vendor " + std::to_string(c.vendor));
    inv::MOD::LastPayType = 9;
    APINVB.clear();
    APIB.VendorID = c.vendor;
    APIB.Prepaid = 2;
    APVENDOR.clear();
    APV.VendorName = "in the buffer";
    inv::CarryPayType(c.remember);
    EXPECT_EQ(inv::MOD::LastPayType, c.carried);
    EXPECT_EQ(APV.VendorName, "in the buffer");
  }
}

TEST_F(InvoiceSaveRulesTest, TheActivityLineTakesItsAreaAndTheSavedInvoiceIsLoggedOnlyInFull) {
  struct Case {
    int level;
    bool added;
    const char* number;
    const char* text;  // nullptr: no line
  };
  const Case cases[] = {
      {1, true, "A-1", nullptr},
      {2, true, "A-1", "Added invoice #A-1 from vendor (7) Acme Supply for $1,234.50"},
      {2, false, "", "Changed invoice from vendor (7) Acme Supply for $1,234.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "none");
    GLO::LogUserActivity = static_cast<klv::rt::Byte>(c.level);
    const auto before = activity().size();
    APINVB.clear();
    APIB.VendorID = 7;
    APIB.InvoiceNo = c.number;
    APIB.ApprovedAmount = std::string_view("1234.50");
    inv::LogInvoiceSaved(c.added);
    const auto lines = activity();
    ASSERT_EQ(lines.size(), before + (c.text ? 1 : 0));
    if (c.text) {
      EXPECT_EQ(lines.back().Text, c.text);
      EXPECT_EQ(lines.back().Area, "AP Invoices");
      EXPECT_EQ(lines.back().UserID, "ADM");
    }
  }
  USERLOG.clear();
  USL.Text = "in the buffer";
  inv::LogActivity(std::string(120, 'x'), "AP Select Invoices for Payment");
  EXPECT_EQ(USL.Text, "in the buffer");
  const auto last = activity().back();
  EXPECT_EQ(last.Area, "AP Select Invoices for Payment");
  EXPECT_EQ(last.Text, std::string(100, 'x'));
}

TEST_F(InvoiceSaveRulesTest, ThePaymentIsRewrittenAsEachFormWritesItAndAnOpenInvoiceLosesItsPayment) {
  struct Case {
    const char* name;
    int prepaid;
    const char* retention;
    inv::PaymentRow row;
    const char* paid;  // APIPB:AmountPaid; nullptr: no payment row
    const char* status;
    const char* line_payments[2];
    std::size_t shares;
  };
  const Case cases[] = {
      {"trade, hand check", 1, "0.00", {0, true, true}, "90.00", "P", {"60.00", "40.00"}, 2},
      {"subcontract, card, retention held", 2, "5.00", {2, false, false}, "85.00", "O", {"0.00", "0.00"}, 0},
      {"open", 0, "0.00", {}, nullptr, "O", {"0.00", "0.00"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto id = add_invoice(7, "P-1", {{"60.00"}, {"40.00"}});
    const auto other = add_invoice(8, "P-2", {{"10.00"}});
    // What an earlier save left: a payment of each invoice, a share and a payment on a line.
    for (auto invoice : {id, other}) {
      APINVPMB.clear();
      APIPB.InvoiceID = invoice;
      APIPB.AmountPaid = std::string_view("1.00");
      ASSERT_EQ(APINVPMB.add(), 0);
    }
    const auto lines = klv::db::rows(APDETB, APDETB.KeyInvoiceID, id);
    ASSERT_EQ(lines.size(), 2u);
    APDETB.clear();
    APDB.DetailID = lines[0].DetailID;
    ASSERT_EQ(APDETB.get(APDETB.KeyDetailID), 0);
    APDB.Payments = std::string_view("1.00");
    ASSERT_EQ(APDETB.put(), 0);
    APDETPMB.clear();
    APDPB.DetailID = lines[0].DetailID;
    ASSERT_EQ(APDETPMB.add(), 0);

    ASSERT_TRUE(read_invoice(id));
    APIB.Prepaid = static_cast<klv::rt::Byte>(c.prepaid);
    APIB.Discount = std::string_view("10.00");
    APIB.Retention = std::string_view(c.retention);
    APIB.PaidDate = klv::rt::date(2, 1, 2025);
    APIB.CheckNo = "1050";
    APIB.CheckingAccount = "1000";
    APIB.PendingCheckingAccount = "1000";
    APIB.HoldPayment = 1;
    ASSERT_EQ(inv::ClearPayments(id), "");
    if (c.paid) {
      inv::SetPaidFields(APIB);
      ASSERT_EQ(inv::AddPayment(APIB, c.row), "");
    } else {
      inv::ResetOpenInvoice(APIB);
    }

    EXPECT_EQ(APIB.PayStatusFlag, c.status);
    const auto payments = klv::db::rows(APINVPMB, APINVPMB.KeyInvoiceID, id);
    ASSERT_EQ(payments.size(), c.paid ? 1u : 0u);
    if (c.paid) {
      EXPECT_EQ(money(payments[0].AmountPaid), c.paid);
      EXPECT_EQ(money(payments[0].DiscountTaken), "10.00");
      EXPECT_EQ(payments[0].HandCheck, c.row.hand_check);
      EXPECT_EQ(payments[0].APAccount, c.row.ap_account ? "2000" : "");
      EXPECT_EQ(payments[0].CheckNo, "1050");
      EXPECT_EQ(APIB.HoldPayment, 0);
      EXPECT_EQ(APIB.DueDate, 0);
    } else {
      EXPECT_EQ(APIB.PaidDate, 0);
      EXPECT_EQ(APIB.CheckNo, "");
      EXPECT_EQ(APIB.CheckingAccount, "");
      EXPECT_EQ(APIB.PendingCheckingAccount, "");
      EXPECT_EQ(money(APIB.Payments), "0.00");
    }
    std::size_t shares = 0;
    const auto after = klv::db::rows(APDETB, APDETB.KeyInvoiceID, id);
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(money(after[i].Payments), c.line_payments[i]);
      for (const auto& s : klv::db::rows(APDETPMB, APDETPMB.KeyDetailID, after[i].DetailID)) {
        ++shares;
        EXPECT_EQ(s.APIPID, payments[0].RecordID);
        EXPECT_EQ(money(s.AmountPaid), money(after[i].TotalAmount));
      }
    }
    EXPECT_EQ(shares, c.shares);
    // Another invoice's payment stays.
    EXPECT_EQ(klv::db::rows(APINVPMB, APINVPMB.KeyInvoiceID, other).size(), 1u);
  }
}

}  // namespace
}  // namespace invtest

}  // namespace invoices_InvoiceSaveRules_test
