// The demo company with its posted history: the committed costs its orders and the posting
// left are what the recalculation counts, so running it changes no figure and no line number
// (its purchase order cases among them).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <string>

#include "demo/demo_history.hpp"
#include "klvap/purchasing/RecalcCommitted.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_recalc_committed_demo_test {

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

// Every figure the recalculation keeps, by row.
std::map<std::string, std::string> Figures() {
  std::map<std::string, std::string> out;
  JCCOST.clear();
  for (int rc = JCCOST.set(); rc == 0 && JCCOST.next() == 0;)
    out["JCC " + JCC.RecordID.clipped()] = JCC.CommittedCost.to_string() + " / " + JCC.ChangeOrderCommitted.to_string();
  JCCOD_FILE.clear();
  for (int rc = JCCOD_FILE.set(); rc == 0 && JCCOD_FILE.next() == 0;)
    out["JCCOD " + std::to_string(JCCOD.CODID)] = JCCOD.CommittedCost.to_string();
  POMASTER.clear();
  for (int rc = POMASTER.set(); rc == 0 && POMASTER.next() == 0;)
    out["POM " + std::to_string(POM.POID)] = POM.QuantityReconciled.to_string() + " / " + POM.AmountReconciled.to_string();
  PODETAIL.clear();
  for (int rc = PODETAIL.set(); rc == 0 && PODETAIL.next() == 0;)
    out["POD " + std::to_string(POD.DetailID)] = std::to_string(POD.SequenceNo);
  return out;
}

// The purchase order cases the forms open on: every option on, a budget line over budget by
// its open orders, change-order lines carrying committed cost, inventory lines in a unit of
// 12 with the items' quantity on order agreeing, text lines, an item of three catalogue
// vendors and the notes flagged for the order and line forms.
void ExpectPurchaseOrderCases() {
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_EQ(SYS.ShowAcceptDate.units(), 1);
  EXPECT_EQ(SYS.ShowDeliveryDate.units(), 1);
  EXPECT_EQ(SYS.ShowDeadlineDate.units(), 1);
  EXPECT_EQ(SYS.POPhoneLine, 1);
  int over_budget = 0, change_order_budget_lines = 0;
  JCCOST.clear();
  for (int rc = JCCOST.set(); rc == 0 && JCCOST.next() == 0;) {
    over_budget += JCC.CommittedCost.units() > 0 && JCC.CostToDate.units() == 0 &&
                   JCC.CommittedCost.units() > JCC.CurrentBudget.units() && JCC.CurrentBudget.units() > 0;
    change_order_budget_lines += JCC.ChangeOrderCommitted.units() != 0;
  }
  EXPECT_GE(over_budget, 1) << "a budget line its open orders take over budget";
  EXPECT_GE(change_order_budget_lines, 2);
  int committed_co_lines = 0;
  JCCOD_FILE.clear();
  for (int rc = JCCOD_FILE.set(); rc == 0 && JCCOD_FILE.next() == 0;) committed_co_lines += JCCOD.CommittedCost.units() != 0;
  EXPECT_GE(committed_co_lines, 2);
  // Inventory lines: the stocking quantity is 12 per unit ordered, and each item's quantity
  // on order is what its lines put there less what arrived on packing slips (receiving
  // takes that off), a line never less than nothing.
  std::map<std::string, std::int64_t> on_order;
  int dozen_lines = 0, text_lines = 0;
  PODETAIL.clear();
  for (int rc = PODETAIL.set(); rc == 0 && PODETAIL.next() == 0;) {
    text_lines += POD.TextFlag == 1 && !klv::rt::clip(POD.Text.str()).empty();
    if (POD.TextFlag == 1 || POD.DetailType.clipped() != "Inventory") continue;
    std::int64_t held = POD.INVQuantity.units();
    if (POD.QtyOrdered.units() != 0) held -= POD.QtyRcvdNotInvoiced.units() * POD.INVQuantity.units() / POD.QtyOrdered.units();
    on_order[POD.ItemID.clipped()] += std::max<std::int64_t>(0, held);  // a return line holds nothing
    INCNVRT.clear();
    INC.ItemID = POD.ItemID;
    INC.UnitName = POD.UnitName;
    if (INCNVRT.get(INCNVRT.KeyItemUnit) == 0 && INC.Factor == 12.0) {
      ++dozen_lines;
      EXPECT_EQ(POD.INVQuantity.units(), POD.QtyOrdered.units() * 12) << POD.ItemID.clipped();
    }
  }
  EXPECT_GE(dozen_lines, 2);
  EXPECT_GE(text_lines, 2);
  INMASTER.clear();
  for (int rc = INMASTER.set(); rc == 0 && INMASTER.next() == 0;)
    EXPECT_EQ(INM.QtyOnOrder.units(), on_order[INM.ItemID.clipped()]) << INM.ItemID.clipped();
  std::map<std::string, int> vendors_of;
  INVENDOR.clear();
  for (int rc = INVENDOR.set(); rc == 0 && INVENDOR.next() == 0;) ++vendors_of[INV.ItemID.clipped()];
  int three = 0;
  for (const auto& [item, n] : vendors_of) three += n == 3;
  EXPECT_GE(three, 1);
  std::map<std::string, int> flagged;
  NOTES.clear();
  for (int rc = NOTES.set(); rc == 0 && NOTES.next() == 0;) {
    if (NOTE.VendorID != 0 && NOTE.RemindPlaces.str().find('C') != std::string::npos) ++flagged["vendor C"];
    if (!NOTE.JobID.clipped().empty() && NOTE.RemindPlaces.str().find('D') != std::string::npos &&
        NOTE.RemindFlags.str().find('D') != std::string::npos)
      ++flagged["job D"];
    if (NOTE.FileName.clipped() == "INMaster" && NOTE.RemindFlags.str().find('A') != std::string::npos) ++flagged["item A"];
  }
  EXPECT_EQ(flagged, (std::map<std::string, int>{{"item A", 1}, {"job D", 1}, {"vendor C", 1}}));
}

TEST(RecalcCommittedDemo, TheDemoWithItsHistoryIsLeftAsItIs) {
  char tmpl[] = "/tmp/klvporecalcXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  demo::DemoOptions o;
  o.vendors = 20;
  o.invoices = 150;
  o.as_of = klv::rt::date(6, 25, 2026);
  o.admin_password = "demo-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = 1000;
  const demo::DemoSummary made = klvap::create_demo_company_with_history(root / "demo", o);
  ASSERT_GT(made.purchase_order_lines, 0);
  ExpectPurchaseOrderCases();
  const auto before = Figures();
  std::int64_t committed = 0;
  JCCOST.clear();
  for (int rc = JCCOST.set(); rc == 0 && JCCOST.next() == 0;) committed += JCC.CommittedCost.units() != 0;
  EXPECT_GT(committed, 0) << "the demo's orders commit to budget lines";
  ASSERT_EQ(klvap::RecalculateCommittedCosts(true), 0);
  const auto after = Figures();
  for (const auto& [row, figure] : before) {
    const auto a = after.find(row);
    ASSERT_NE(a, after.end()) << row;
    EXPECT_EQ(a->second, figure) << row;
  }
  close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace

}  // namespace purchasing_recalc_committed_demo_test
