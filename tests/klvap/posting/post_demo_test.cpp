// Every unposted batch of the demo company posted at once: the books agree afterwards.
#include <gtest/gtest.h>

#include "klvdata/demo/demo_company.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

TEST(PostDemo, EveryDemoBatchPostsAndTheBooksAgree) {
  char tmpl[] = "/tmp/klvpostdXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  demo::DemoOptions options;
  options.vendors = 12;
  options.invoices = 600;
  options.as_of = klv::rt::date(6, 25, 2026);  // the batches' invoices lie in the open current period
  options.admin_password = "demo-pass";
  options.clerk_password = "clerk-pass";
  options.password_iterations = 1000;
  demo::create_demo_company(root / "demo", options);
  klv::rt::fix_clock(klv::rt::date(6, 26, 2026), 1);
  USERID = "ADM";
  std::vector<long> batches;
  APBATCH.clear();
  ASSERT_EQ(APBATCH.set(), 0);
  long repeating_batches = 0, repeating_invoices = 0;
  while (APBATCH.next() == 0) {
    batches.push_back(APB.BatchID);
    if (APB.REPEATING == 1) ++repeating_batches;
  }
  ASSERT_GE(batches.size(), 2u);
  APINVB.clear();
  ASSERT_EQ(APINVB.set(), 0);
  while (APINVB.next() == 0) {
    APBATCH.clear();
    APB.BatchID = static_cast<decltype(APB.BatchID)>(std::stol(klv::rt::clip(APIB.BatchNo)));
    if (APBATCH.get(APBATCH.KeyBatchID) == 0 && APB.REPEATING == 1) ++repeating_invoices;
  }
  const long unposted = APINVB.records(), posted = APINV.records();
  ExpectBooksAgree();  // as the generator left them

  klv::ui::ScriptDriver s;
  EXPECT_EQ(Post(batches), 99);
  s.verify_done();
  // A repeating batch keeps its invoices for the next posting; the others are gone.
  EXPECT_EQ(APINVB.records(), repeating_invoices);
  EXPECT_EQ(APBATCH.records(), repeating_batches);
  EXPECT_EQ(APINV.records(), posted + unposted);
  ExpectBooksAgree();
  close_company();
  klv::rt::release_clock();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
