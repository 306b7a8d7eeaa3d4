/*
 * Puts a payables database into a known state for payment selection tests and reads it back. The
 * table objects share one record buffer each, so a helper clears the buffer, fills its fields,
 * calls the table and then copies or returns what the buffer holds. Invoices must exist before
 * lines and payments can be checked against them, because the consistency check reads the invoice
 * first and then adds up its payments. Setting up freezes the clock and resets global state, and
 * tearing down releases the clock before the base fixture cleans up.
 */
#pragma once
// The payment selection window's tests: invoices with lines and payments, a fixed today,
// and the check that an invoice's pending totals are the sums of its unposted payments.
#include <string>
#include <string_view>
#include <vector>

#include "klvap/payments/APPaySelect.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "payments_fixture.hpp"
#include "platform/rt/date.hpp"

namespace paytest {

struct Payment {
  klv::rt::Long record = 0;
  klv::rt::Long invoice = 0;
  klv::rt::Long posted = 0;
  klv::rt::Byte hand = 0;
  std::string amount = {}, discount = {}, retention = {};
  klv::rt::Long copayee = 0;
  std::string job = {};
};

class PaySelectTest : public PaymentsTest {
 protected:
  static constexpr klv::rt::Date Today = 80000;
  void SetUp() override {
    PaymentsTest::SetUp();
    // Date and time are both frozen so that results do not depend on the day the tests run. The
    // globals reset below outlive a single test, so a value left by one test would otherwise reach
    // the next.
    klv::rt::fix_clock(Today, 36000);
    klvap::ClearPaySelectModule();
    GLO::LogUserActivity = 0;
    GENERIC = 0;
    DECIMALVARIABLE = 0;
  }
  void TearDown() override {
    klv::rt::release_clock();
    PaymentsTest::TearDown();
  }

  static klv::rt::Long line(klv::rt::Long invoice, const char* total, const char* job = "", const char* type = "Job",
                            const char* paid = "0", const char* costCode = "") {
    APDETAIL.clear();
    APD.InvoiceID = invoice;
    APD.DetailType = type;
    APD.JobID = job;
    APD.CostCode = costCode;
    APD.TotalAmount = std::string_view(total);
    APD.Payments = std::string_view(paid);
    EXPECT_EQ(APDETAIL.add(), 0) << APDETAIL.error();
    return APD.DetailID;
  }
  static klv::rt::Long payment(const Payment& p) {
    APINVPMT.clear();
    APIP.InvoiceID = p.invoice;
    APIP.Posted = p.posted;
    APIP.HandCheck = p.hand;
    // An amount left out of the braces is an empty string and is stored as "0". The view points
    // into a temporary string that lives to the end of this statement.
    APIP.AmountPaid = std::string_view(p.amount.empty() ? "0" : p.amount);
    APIP.DiscountTaken = std::string_view(p.discount.empty() ? "0" : p.discount);
    APIP.RetentionPaid = std::string_view(p.retention.empty() ? "0" : p.retention);
    APIP.CoPayee = p.copayee;
    APIP.JobID = p.job;
    EXPECT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
    return APIP.RecordID;
  }
  static APINV_Record read(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return API;
  }
  static std::vector<APINVPMT_Record> payments(klv::rt::Long invoice, bool unpostedOnly = true) {
    std::vector<APINVPMT_Record> out;
    APINVPMT.clear();
    APINVPMT.set(APINVPMT.KeyRecordID);
    // Walks the whole table in record order and filters by invoice, so the result is in the order
    // of RecordID. Any answer other than 0 ends the loop, including an error.
    while (APINVPMT.next() == 0)
      if (APIP.InvoiceID == invoice && (!unpostedOnly || APIP.Posted == 0)) out.push_back(APIP);
    return out;
  }
  static std::vector<APDETPMT_Record> shares(klv::rt::Long detail) {
    std::vector<APDETPMT_Record> out;
    APDETPMT.clear();
    APDETPMT.set(APDETPMT.KeyRecordID);
    while (APDETPMT.next() == 0)
      if (APDP.DetailID == detail) out.push_back(APDP);
    return out;
  }
  // The invariants of a selection: the pending totals are the sums of the unposted
  // payments; the open amount is not negative on a positive invoice.
  static void expect_consistent(klv::rt::Long invoice) {
    const APINV_Record i = read(invoice);
    klvap::PayAmount amount{}, discount{}, retention{};
    for (const auto& p : payments(invoice)) {
      // Each sum is turned back into PayAmount so that it stays in one decimal type and the
      // comparisons below are exact.
      amount = klvap::PayAmount(amount + p.AmountPaid);
      discount = klvap::PayAmount(discount + p.DiscountTaken);
      retention = klvap::PayAmount(retention + p.RetentionPaid);
    }
    EXPECT_EQ(i.PendingPayments, amount) << "invoice " << invoice;
    EXPECT_EQ(i.DiscountToBePosted, discount) << "invoice " << invoice;
    EXPECT_EQ(i.RetentionToBePosted, retention) << "invoice " << invoice;
    if (i.ApprovedAmount > 0) {
      // OpenAmount takes no argument and works from the shared record, so the invoice under test
      // is put there first.
      API = i;
      EXPECT_GE(klvap::OpenAmount(), 0) << "invoice " << invoice;
    }
  }
  static void open_window() { klvap::APPaySelect(); }
};

}  // namespace paytest
