// The demo company with its posted history: the committed costs its orders and the posting
// left are what the recalculation counts, so running it changes no figure and no line number.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "demo/demo_history.hpp"
#include "klvap/purchasing/RecalcCommitted.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"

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
