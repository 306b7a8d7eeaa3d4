// The robot posts two of the demo company's unposted batches through the posting
// controller, then tells a vendor's balance; the test checks it and the vendor's history
// of posted invoices against what the batches held.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "klvap/vendors/CalcAPValues.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "platform/rt/date.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_posting_robot_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using robot_test::Outcome;

class PostingRobot : public robot_test::DemoRobotTest {
 protected:
  klvdata::demo::DemoOptions demo_options() const override {
    auto o = klv_test::demo_options();
    o.as_of = klv::rt::date(6, 25, 2026);  // the batches' invoices lie in the open current period
    return o;
  }
};

TEST_F(PostingRobot, PostsTwoDemoBatchesAndTheVendorsBalanceAndHistoryFollow) {
  const fs::path demo = root / "demo";
  open_company(demo);
  // The first two batches, and per vendor what they owe on them.
  std::vector<long> batches;
  APBATCH.clear();
  ASSERT_EQ(APBATCH.set(APBATCH.KeyBatchID), 0);
  while (batches.size() < 2 && APBATCH.next() == 0) batches.push_back(APB.BatchID);
  ASSERT_EQ(batches.size(), 2u);
  std::map<klv::rt::ULong, std::int64_t> owed;
  std::map<klv::rt::ULong, std::set<std::string>> numbers;
  APINVB.clear();
  ASSERT_EQ(APINVB.set(), 0);
  while (APINVB.next() == 0) {
    const std::string batch = APIB.BatchNo.clipped();
    if (batch != std::to_string(batches[0]) && batch != std::to_string(batches[1])) continue;
    owed[APIB.VendorID] += APIB.ApprovedAmount.units();
    numbers[APIB.VendorID].insert(APIB.InvoiceNo.clipped());
  }
  ASSERT_FALSE(owed.empty());
  const klv::rt::ULong vendor = owed.begin()->first;
  APVENDOR.clear();
  APV.VendorID = vendor;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  const std::int64_t before = APV.CurrentBalance.units();
  close_company();

  const Outcome posted = robot({"--run", "POSTINGCONTROL", "--arg", "9", "--arg", std::to_string(batches[0]), "--arg",
                                 std::to_string(batches[1]), script("posting.robot")});
  EXPECT_EQ(posted.status, 0) << posted.err << posted.out;
  EXPECT_NE(posted.out.find("returned \"99\""), std::string::npos) << posted.out;

  const Outcome balance = robot({"--run", "CalcAPValues", "--arg", std::to_string(vendor), script("no_questions.robot")});
  EXPECT_EQ(balance.status, 0) << balance.err << balance.out;
  const std::int64_t after = before + owed[vendor];
  char shown[40];
  std::snprintf(shown, sizeof shown, "returned \"%lld.%02lld\"", static_cast<long long>(after / 100),
                static_cast<long long>(after % 100));
  EXPECT_NE(balance.out.find(shown), std::string::npos) << shown << "\n" << balance.out;

  open_company(demo);
  APVENDOR.clear();
  APV.VendorID = vendor;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  EXPECT_EQ(APV.CurrentBalance.units(), after);
  EXPECT_EQ(klvap::CalcAPValues(vendor).units(), after);
  // The vendor's history holds every invoice of the batches, posted.
  std::set<std::string> history;
  APINV.clear();
  API.VendorID = static_cast<klv::rt::Long>(vendor);
  ASSERT_EQ(APINV.set(APINV.KeyVendorID, APINV.KeyVendorID), 0);
  while (APINV.next() == 0 && API.VendorID == static_cast<klv::rt::Long>(vendor))
    if (API.PostedJournalNo != 0) history.insert(API.InvoiceNo.clipped());
  for (const std::string& n : numbers[vendor]) EXPECT_TRUE(history.count(n)) << n;
  for (const long b : batches) {
    APINVB.clear();
    APIB.BatchNo = std::to_string(b);
    EXPECT_NE(APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo) == 0 && APINVB.next() == 0 &&
                  APIB.BatchNo.clipped() == std::to_string(b),
              true)
        << "batch " << b << " still holds invoices";
  }
  close_company();
}

}  // namespace

}  // namespace robot_posting_robot_test
