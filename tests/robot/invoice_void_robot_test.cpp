// invoice_void.robot on the demo company with its posted history: a paid billing refused,
// the retention payment invoice of a closed month voided into the current month; the test
// reads the reversal, the billing whose retention it released, and the posting's journal.
#include <map>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_invoice_void_robot_test {

namespace {

using namespace klvdata;
using robot_test::Outcome;

class InvoiceVoidRobot : public robot_test::DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
  static APINV_Record invoice(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0) << id;
    return API;
  }
};

TEST_F(InvoiceVoidRobot, VoidsTheRetentionInvoiceOfAClosedMonthIntoTheCurrentMonth) {
  open_company(root / "demo");
  // What RET-137 released, by invoice.
  std::map<klv::rt::Long, std::int64_t> released, billed_before;
  APDETAIL.clear();
  APD.InvoiceID = 137;
  ASSERT_EQ(APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID), 0);
  while (APDETAIL.next() == 0 && APD.InvoiceID == 137)
    if (APD.RecInvID != 0) released[APD.RecInvID] += APD.AmtRec.units();
  ASSERT_FALSE(released.empty());
  for (const auto& [id, amount] : released) billed_before[id] = invoice(id).RetentionBillingsApplied.units();
  close_company();

  const Outcome run = robot({"--run", "BrowseAPInvoiceVoid", script("invoice_void.robot")});
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  open_company(root / "demo");
  const APINV_Record voided = invoice(137);
  ASSERT_NE(voided.Voided, 0u);
  EXPECT_EQ(voided.VoidReason.clipped(), "Released too early");
  EXPECT_EQ(voided.PayStatusFlag.clipped(), "P");
  const APINV_Record reversal = invoice(static_cast<klv::rt::Long>(voided.Voided));
  EXPECT_EQ(reversal.ApprovedAmount.units(), -voided.ApprovedAmount.units());
  EXPECT_GT(reversal.FPPosted, voided.FPPosted);  // the current month, not the closed May
  for (const auto& [id, amount] : released)
    EXPECT_EQ(invoice(id).RetentionBillingsApplied.units(), billed_before[id] - amount) << id;
  // The posting's journal balances.
  std::int64_t debits = 0, credits = 0;
  GLTRANS.clear();
  ASSERT_EQ(GLTRANS.set(), 0);
  while (GLTRANS.next() == 0) {
    if (GLT.JournalNo != reversal.PostedJournalNo) continue;
    (GLT.DebitCredit.clipped() == "D" ? debits : credits) += GLT.Amount.units();
  }
  EXPECT_GT(debits, 0);
  EXPECT_EQ(debits, credits);
  close_company();
}

}  // namespace

}  // namespace robot_invoice_void_robot_test
