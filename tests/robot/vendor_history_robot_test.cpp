// The robot opens a vendor of the demo company with its posted history and lists its
// invoice history; the test checks the list against the vendor's posted invoices: the
// paid ones, the voided one and its reversal, the open ones.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/demo_history.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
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

// The transcript's line of the list row showing this invoice number, or "".
std::string RowOf(const std::string& transcript, const std::string& number) {
  std::istringstream in(transcript);
  std::string line;
  while (std::getline(in, line))
    if (line.find("| " + number + " |") != std::string::npos) return line;
  return {};
}

TEST(VendorHistoryRobot, ADemoVendorsHistoryListsItsPaidVoidedAndOpenInvoices) {
  const fs::path root = fs::temp_directory_path() / ("klvap_vendor_history_robot_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path demo = root / "demo";
  demo::DemoOptions options;
  options.vendors = 12;
  options.invoices = 300;
  options.as_of = klv::rt::date(6, 25, 2026);
  options.admin_password = "robot-pass";
  options.clerk_password = "clerk-pass";
  options.password_iterations = 1000;
  klvap::create_demo_company_with_history(demo, options);

  // The vendor of the voided invoice, found by a query; the script names it.
  std::vector<APINV_Record> invoices;
  APINV.clear();
  ASSERT_EQ(APINV.set(), 0);
  klv::rt::Long vendor = 0;
  while (APINV.next() == 0) {
    invoices.push_back(API);
    if (API.Voided != 0 && API.ApprovedAmount.units() > 0) vendor = API.VendorID;
  }
  ASSERT_NE(vendor, 0);
  APVENDOR.clear();
  APV.VendorID = static_cast<decltype(APV.VendorID)>(vendor);
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  const std::string name = APV.VendorName.clipped();
  const std::string script = slurp(fs::path(KLV_ROBOT_SCRIPTS) / "vendor_history.robot");
  ASSERT_NE(script.find("\"" + name + "\""), std::string::npos) << "the script selects " << name;
  close_company();
  ::setenv("KLV_VENDOR_HISTORY_ROBOT_PASSWORD", "robot-pass", 1);

  const Outcome run = Robot(root, {"--company", demo.string(), "--user", "ADM", "--password-env",
                                   "KLV_VENDOR_HISTORY_ROBOT_PASSWORD", "--run", "BrowseAPVendor",
                                   std::string(KLV_ROBOT_SCRIPTS) + "/vendor_history.robot"});
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  // Each of the vendor's posted history invoices is listed with its pay status: paid ones
  // "P" with their check, the voided one and its reversal "P", open ones "O".
  int paid = 0, voided = 0, open = 0;
  for (const APINV_Record& inv : invoices) {
    if (inv.VendorID != vendor || inv.PostedJournalNo == 0) continue;
    const std::string row = RowOf(run.out, inv.InvoiceNo.clipped());
    ASSERT_FALSE(row.empty()) << inv.InvoiceNo.clipped() << "\n" << run.out;
    const std::string flag = inv.PayStatusFlag.clipped();
    EXPECT_NE(row.find("| " + flag + " |"), std::string::npos) << row;
    if (inv.Voided != 0) {
      ++voided;
    } else if (flag == "P") {
      ++paid;
      if (!inv.CheckNo.clipped().empty()) {
        EXPECT_NE(row.find(inv.CheckNo.clipped()), std::string::npos) << row;
      }
    } else {
      ++open;
    }
  }
  EXPECT_EQ(voided, 2);
  EXPECT_GE(paid, 1);
  EXPECT_GE(open, 1);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
