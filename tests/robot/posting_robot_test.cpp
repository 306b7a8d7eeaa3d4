// The robot posts two of the demo company's unposted batches through the posting
// controller, then tells a vendor's balance; the test checks it and the vendor's history
// of posted invoices against what the batches held.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/vendors/CalcAPValues.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "platform/rt/date.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome Robot(const fs::path& dir, std::vector<std::string> args) {
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  args.insert(args.begin(), KLV_ROBOT_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Outcome o;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return o;
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = slurp(out);
  o.err = slurp(err);
  return o;
}

TEST(PostingRobot, PostsTwoDemoBatchesAndTheVendorsBalanceAndHistoryFollow) {
  const fs::path root = fs::temp_directory_path() / ("klvap_posting_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path demo = root / "demo";
  demo::DemoOptions options;
  options.vendors = 10;
  options.invoices = 30;
  options.as_of = klv::rt::date(6, 25, 2026);  // the batches' invoices lie in the open current period
  options.admin_password = "robot-pass";
  options.clerk_password = "clerk-pass";
  options.password_iterations = 1000;
  demo::create_demo_company(demo, options);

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
  ::setenv("KLV_POSTING_ROBOT_PASSWORD", "robot-pass", 1);

  const Outcome posted =
      Robot(root, {"--company", demo.string(), "--user", "ADM", "--password-env", "KLV_POSTING_ROBOT_PASSWORD", "--run",
                   "POSTINGCONTROL", "--arg", "9", "--arg", std::to_string(batches[0]), "--arg",
                   std::to_string(batches[1]), std::string(KLV_ROBOT_SCRIPTS) + "/posting.robot"});
  EXPECT_EQ(posted.status, 0) << posted.err << posted.out;
  EXPECT_NE(posted.out.find("returned \"99\""), std::string::npos) << posted.out;

  const Outcome balance =
      Robot(root, {"--company", demo.string(), "--user", "ADM", "--password-env", "KLV_POSTING_ROBOT_PASSWORD", "--run",
                   "CalcAPValues", "--arg", std::to_string(vendor), std::string(KLV_ROBOT_SCRIPTS) + "/posting.robot"});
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
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
