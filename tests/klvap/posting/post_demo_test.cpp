// Every unposted batch of the demo company posted, at once and one by one: each posts as
// the demo made it, and the books agree afterwards; an inventory invoice of it voided with
// an unposted copy, and the copy posted, bring its stock in once.
#include <gtest/gtest.h>

#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

class PostDemo : public ::testing::Test {
 protected:
  // A small demo made on `as_of`, opened, the clock on the day after.
  void MakeDemo(klv::rt::Date as_of) {
    char tmpl[] = "/tmp/klvpostdXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    demo::DemoOptions options;
    options.vendors = 12;
    options.invoices = 600;
    options.as_of = as_of;
    options.admin_password = "demo-pass";
    options.clerk_password = "clerk-pass";
    options.password_iterations = 1000;
    demo::create_demo_company(root / "demo", options);
    klv::rt::fix_clock(as_of + 1, 1);
    USERID = "ADM";
  }
  void TearDown() override {
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(PostDemo, EveryDemoBatchPostsAndTheBooksAgree) {
  MakeDemo(klv::rt::date(6, 25, 2026));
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
  ExpectCommittedIsOpenLines();
}

// A demo made early in a month: its batches' invoices, entered up to three weeks before,
// stay in the month, whose period is the first open one; each batch posts as it was made.
TEST_F(PostDemo, EachBatchOfADemoMadeEarlyInTheMonthPostsAsMade) {
  MakeDemo(klv::rt::date(12, 3, 2026));
  std::vector<std::pair<long, std::string>> batches;
  APBATCH.clear();
  ASSERT_EQ(APBATCH.set(), 0);
  while (APBATCH.next() == 0) batches.emplace_back(APB.BatchID, APB.Description.clipped());
  ASSERT_GE(batches.size(), 2u);
  for (const auto& [id, description] : batches) {
    SCOPED_TRACE(description);
    klv::ui::ScriptDriver s;
    EXPECT_EQ(Post({id}), 99);
    s.verify_done();
  }
  ExpectBooksAgree();
  ExpectCommittedIsOpenLines();
}

// The demo's "Prepaid and billed" posted brings 50 REBAR-4 in with INV-5521; its void takes
// them off again, item and bins, and the copy placed in a batch brings them in once when
// posted. Each step against the posted lines of the item, counted from the rows.
TEST_F(PostDemo, AVoidedInventoryInvoiceAndItsPostedCopyBringTheStockInOnce) {
  MakeDemo(klv::rt::date(6, 25, 2026));
  long prepaid = 0, spare = 0;
  APBATCH.clear();
  ASSERT_EQ(APBATCH.set(), 0);
  while (APBATCH.next() == 0) {
    if (APB.Description.clipped() == "Prepaid and billed") prepaid = APB.BatchID;
    spare = std::max<long>(spare, APB.BatchID);
  }
  ASSERT_NE(prepaid, 0);
  const auto stock = [] {
    INMASTER.clear();
    INM.ItemID = "REBAR-4";
    EXPECT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
    klv::rt::Dec bins(0);
    for (const auto& b : klv::db::rows(INITEM, INITEM.KeyItemLocBin, std::string("REBAR-4"))) bins += klv::rt::Dec(b.QtyOnHand);
    EXPECT_EQ(bins.to_string(), klv::rt::Dec(INM.QtyOnHand).to_string());
    return klv::rt::Dec(INM.QtyOnHand).to_double();
  };
  const auto posted_units = [] {
    double units = 0;
    APDETAIL.clear();
    EXPECT_EQ(APDETAIL.set(), 0);
    while (APDETAIL.next() == 0)
      if (APD.ItemID.clipped() == "REBAR-4") units += klv::rt::Dec(APD.Quantity).to_double();
    return units;
  };
  const double before = stock(), posted_before = posted_units();
  klv::ui::ScriptDriver s;
  ASSERT_EQ(Post({prepaid}), 99);
  EXPECT_EQ(posted_units(), posted_before + 50);
  EXPECT_EQ(stock(), before + 50);

  klv::rt::Long invoice = 0;
  APINV.clear();
  ASSERT_EQ(APINV.set(), 0);
  while (APINV.next() == 0)
    if (API.InvoiceNo.clipped() == "INV-5521") invoice = API.InvoiceID;
  ASSERT_NE(invoice, 0);
  const long copies = spare + 1;
  APBATCH.clear();
  APB.BatchID = static_cast<decltype(APB.BatchID)>(copies);
  APB.SortID = APB.BatchID;
  ASSERT_EQ(APBATCH.add(), 0);
  TAGQUE.free();
  ToggleTag(TAGQUE, invoice);
  GLTRANSDESC = "Billed to the wrong job";
  DECIMALVARIABLE = copies;
  POSTTYPE = 14;
  klvmisc::PostUnasked();
  EXPECT_EQ(POSTTYPE, 99);
  TAGQUE.free();
  DECIMALVARIABLE = 0;
  EXPECT_EQ(posted_units(), posted_before);
  EXPECT_EQ(stock(), before);

  ASSERT_EQ(Post({copies}), 99);
  s.verify_done();
  EXPECT_EQ(posted_units(), posted_before + 50);
  EXPECT_EQ(stock(), before + 50);
  ExpectBooksAgree();
  ExpectCommittedIsOpenLines();
}

}  // namespace
