// The demo company with its history holds subcontract invoices as their form writes them
// (a header without lines): posted ones, charged to their job and cost code, and a batch
// of unposted ones that posts.
#include <gtest/gtest.h>

#include <map>

#include "demo/demo_history.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

TEST(DemoHeaderOnly, PostedAndUnpostedSubcontractInvoicesWithoutLines) {
  char tmpl[] = "/tmp/klvdemoh1XXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  demo::DemoOptions o;
  o.vendors = 12;
  o.invoices = 300;
  o.seed = 1;
  o.as_of = klv::rt::date(6, 25, 2026);
  o.admin_password = "demo-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = 1000;
  klvap::DemoHistorySummary sum;
  o.history = [&](const demo::DemoOptions& opts) { sum = klvap::post_demo_history(opts); };
  demo::create_demo_company(root / "demo", o);
  klv::rt::fix_clock(klv::rt::date(6, 26, 2026), 1);
  USERID = "ADM";

  // Posted: the invoices entered without lines (quantity 1.00 on the header) have the one
  // line of their job and cost code, for the approved amount, on the subcontract account.
  std::map<klv::rt::Long, APINV_Record> header_only;
  for (APINV.set(); APINV.next() == 0;)
    if (API.Type.clipped() == "S" && API.Voided == 0 && API.Quantity.units() == 100) header_only[API.InvoiceID] = API;
  EXPECT_GE(header_only.size(), 4u);
  std::map<klv::rt::Long, int> lines;
  for (APDETAIL.set(); APDETAIL.next() == 0;) {
    const auto it = header_only.find(static_cast<klv::rt::Long>(APD.InvoiceID));
    if (it == header_only.end()) continue;
    ++lines[it->first];
    EXPECT_EQ(APD.JobID.clipped(), it->second.JobID.clipped());
    EXPECT_EQ(APD.CostCode.clipped(), it->second.CostCode.clipped());
    EXPECT_EQ(APD.TotalAmount.units(), it->second.ApprovedAmount.units());
    EXPECT_EQ(APD.ControlAccount.clipped(), "5200");
  }
  for (const auto& [id, inv] : header_only) EXPECT_EQ(lines[id], 1) << "invoice " << id;

  // Unposted: a batch of 'S' invoices with a job and cost code and no lines.
  std::map<std::string, std::vector<APINVB_Record>> batches;
  for (APINVB.set(); APINVB.next() == 0;) {
    if (APIB.Type.clipped() != "S") continue;
    APDETB.clear();
    APDB.InvoiceID = APIB.InvoiceID;
    const bool has_lines = APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0 && APDETB.next() == 0 &&
                           APDB.InvoiceID == APIB.InvoiceID;
    if (!has_lines) batches[APIB.BatchNo.clipped()].push_back(APIB);
  }
  ASSERT_EQ(batches.size(), 1u);
  const auto& [batch, unposted] = *batches.begin();
  EXPECT_EQ(static_cast<std::int64_t>(unposted.size()), sum.unposted_subcontract_invoices);
  EXPECT_EQ(unposted.size(), 2u);
  std::map<std::pair<std::string, std::string>, Cents> billed;
  for (const APINVB_Record& inv : unposted) {
    EXPECT_FALSE(inv.JobID.clipped().empty());
    EXPECT_FALSE(inv.CostCode.clipped().empty());
    billed[{inv.JobID.clipped(), inv.CostCode.clipped()}] += inv.ApprovedAmount.units();
  }
  std::map<std::pair<std::string, std::string>, Cents> before;
  for (JCCOST.set(); JCCOST.next() == 0;) before[{JCC.JobID.clipped(), JCC.EntryMask.clipped()}] = JCC.CostToDate.units();

  // Posting that batch charges each budget line with its invoices; the books agree.
  ASSERT_EQ(Post({std::stol(batch)}), 99);
  for (JCCOST.set(); JCCOST.next() == 0;) {
    const std::pair<std::string, std::string> key{JCC.JobID.clipped(), JCC.EntryMask.clipped()};
    EXPECT_EQ(JCC.CostToDate.units() - before[key], billed[key]) << key.first << " " << key.second;
  }
  ExpectBooksAgree();
  close_company();
  klv::rt::release_clock();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
