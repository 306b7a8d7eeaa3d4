// Reconciling and un-reconciling from the purchase order browse: the open part of Job and
// Inventory lines released and put back (every budget line and item as it was after the
// round trip), statuses and sort fields, the refusal for a fully invoiced order, and the
// tagged runs with their questions.
#include "klvap/purchasing/ReconcilePOMaster.hpp"

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "po_actions_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_reconcile_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

class ReconcileTest : public POActionsTest {
 protected:
  void SetUp() override {
    POActionsTest::SetUp();
    budget("J100", "0100M", "500.00");
    budget("J100", "0200L", "80.00");
    item("REBAR", "EA", "100");
    conversion("REBAR", "BDL", 12);
    // P-100: 10 ordered, 4 invoiced at 12.50 (75.00 open); an Inventory line of 5 bundles
    // of 12 with 2 invoiced and none received (all 60 on order: units billed stay on order
    // until their slip comes); a line reconciled by its invoice.
    order(1, "P-100", 0);
    job_line(11, 1, 1, "0100M", "10", "4", 12.5, "125.00", "50.00");
    inventory_line(12, 1, 2, "REBAR", "BDL", "5", "2", "60");
    job_line(13, 1, 3, "0200L", "2", "2", 40.0, "80.00", "80.00", 2);
  }
  static void order(klv::rt::Long id, const char* number, klv::rt::Byte status) {
    po(id, number);
    POM.POAmount = std::string_view("305.00");
    POM.Reconciled = status;
    POM.RecTF = status == 2 ? 1 : 0;
    if (status == 2) {
      POM.SortPONumber = "";
      POM.SortVendorID = 0;
    }
    add_po();
  }
  // The browse's button on the order `number`, answered in turn.
  static void run(const char* number, std::vector<std::pair<const char*, const char*>> answers) {
    ScriptDriver s;
    s.expect_window("Purchase Orders").tick("?ShowFullyReconciled").select_row("?Browse:1", number).press("?DASTAG").press("?Reconcile");
    for (const auto& [button, text] : answers) s.answer(button, text);
    s.expect_window("Purchase Orders").press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
  }
};

TEST_F(ReconcileTest, ReconcileReleasesTheOpenPartAndUnreconcilePutsEveryFigureBack) {
  const auto budget_rows = budgets();
  const auto item_rows = items();
  run("P-100", {{"&No", "as Fully Reconciled"}});
  EXPECT_EQ(budgets(), budget_rows);
  EXPECT_EQ(read_po(1).Reconciled, 0);

  run("P-100", {{"&Yes", "will PERMANENTLY alter the purchase order"}});
  EXPECT_EQ(committed("J100", "0100M"), 425.00);  // 75.00 released
  EXPECT_EQ(committed("J100", "0200L"), 80.00);   // the reconciled line is skipped
  EXPECT_EQ(read_line(12).INVQuantity.to_double(), 36);  // the open quantity
  EXPECT_EQ(read_item("REBAR").QtyOnOrder.to_double(), 40);
  for (klv::rt::Long d : {11, 12, 13}) EXPECT_EQ(read_line(d).Reconciliation, 2) << d;
  auto p = read_po(1);
  EXPECT_EQ(p.Reconciled, 2);
  EXPECT_EQ(p.RecTF, 1);
  EXPECT_EQ(p.SortVendorID, 0);
  EXPECT_EQ(clip(p.SortPONumber), "");

  run("P-100", {{"&Yes", "Purchase Order as unreconciled?"}});
  EXPECT_EQ(budgets(), budget_rows);
  EXPECT_EQ(items(), item_rows);
  EXPECT_EQ(read_line(12).INVQuantity.to_double(), 60);  // ordered again
  EXPECT_EQ(read_line(11).Reconciliation, 1);
  EXPECT_EQ(read_line(13).Reconciliation, 2);
  p = read_po(1);
  EXPECT_EQ(p.Reconciled, 1);
  EXPECT_EQ(p.RecTF, 0);
  EXPECT_EQ(p.SortVendorID, 100);
  EXPECT_EQ(clip(p.SortPONumber), "P-100");
}

TEST_F(ReconcileTest, AFullyInvoicedOrderCannotBeUnreconciledAndNegativeInvoicesCountAsPartial) {
  order(2, "P-200", 2);
  job_line(21, 2, 1, "0100M", "3", "3", 10.0, "30.00", "30.00", 2);
  const auto before = table("PODETAIL");
  run("P-200", {{"OK", "have already been invoiced"}});
  EXPECT_EQ(table("PODETAIL"), before);
  EXPECT_EQ(read_po(2).Reconciled, 2);

  // A credit line (invoiced -1 of 3) is partly invoiced once open again, and the order
  // takes back what it commits by the rule.
  order(3, "P-300", 2);
  job_line(31, 3, 1, "0100M", "3", "-1", 10.0, "30.00", "-10.00", 2);
  // Invoiced beyond what was ordered: fully invoiced again, and it adds no negative cost.
  job_line(32, 3, 2, "0200L", "10", "12", 10.0, "100.00", "120.00", 2);
  run("P-300", {{"&Yes", "as unreconciled"}});
  EXPECT_EQ(read_line(31).Reconciliation, 1);
  EXPECT_EQ(read_line(32).Reconciliation, 2);
  EXPECT_EQ(read_po(3).Reconciled, 1);
  EXPECT_EQ(committed("J100", "0100M"), 540.00);
  EXPECT_EQ(committed("J100", "0200L"), 80.00);
}

TEST_F(ReconcileTest, TaggedRunsReconcileTheOpenOrdersAndReopenTheReconciledOnes) {
  order(2, "P-200", 2);
  job_line(21, 2, 1, "0200L", "4", "1", 10.0, "40.00", "10.00", 2);
  order(4, "P-400", 4);  // fully received with a packing slip, not invoiced
  job_line(41, 4, 1, "0100M", "1", "0", 10.0, "10.00", "0.00");
  struct Case {
    const char* reconcile_answer;
    const char* reopen_answer;
    klv::rt::Byte p100, p200;
    double budget_0100, budget_0200;
  } cases[] = {{"&No", "&No", 0, 2, 500.00, 80.00}, {"&Yes", "&Yes", 2, 1, 425.00, 110.00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reconcile_answer);
    ScriptDriver s;
    s.expect_window("Purchase Orders").tick("?ShowFullyReconciled");
    for (const char* n : {"P-100", "P-200", "P-400"}) tag(s, n);
    s.press("?Reconcile")
        .answer("&Tagged", "or the Tagged Purchase Orders?")
        .answer(c.reconcile_answer, "Are you sure you want to mark the tagged Purchase Orders")
        .answer(c.reopen_answer, "will now be marked")
        .expect_window("Purchase Orders")
        .then([](Window&) { EXPECT_EQ(TAGQUE.records(), 0); })
        .press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
    EXPECT_EQ(read_po(1).Reconciled, c.p100);
    EXPECT_EQ(read_po(2).Reconciled, c.p200);
    EXPECT_EQ(read_po(4).Reconciled, 4);  // the packing-slip state is left to receiving
    EXPECT_EQ(committed("J100", "0100M"), c.budget_0100);
    EXPECT_EQ(committed("J100", "0200L"), c.budget_0200);
  }
}

TEST_F(ReconcileTest, AHighlightedOrderInAPackingSlipStateIsOfferedReconcile) {
  order(4, "P-400", 4);
  job_line(41, 4, 1, "0100M", "1", "0", 10.0, "10.00", "0.00");
  run("P-400", {{"&Yes", "Fully Reconciled"}});
  EXPECT_EQ(read_po(4).Reconciled, 2);
  EXPECT_EQ(committed("J100", "0100M"), 490.00);
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_reconcile_test
