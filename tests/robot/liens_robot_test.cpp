// liens.robot end to end on the demo company with its posted history (the lien waivers of
// the latest and of earlier check runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "demo/demo_history.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "robot_fixture.hpp"
#include "support/demo_history_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_liens_robot_test {
using namespace ::robot_test;

namespace robot_test {
namespace {

class LiensRobot : public ::testing::Test {
 protected:
  void SetUp() override {
    root = klv_test::make_temp_folder("klvliensrobot");
    const klvdata::demo::DemoOptions o = klv_test::demo_options();
    klv_test::copy_demo_history_company(root / "demo", o);
    ::setenv("KLV_LIENS_ROBOT_PASSWORD", klv_test::DemoAdminPassword, 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  Outcome robot(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"--company", (root / "demo").string(), "--user", "ADM", "--password-env",
                                    "KLV_LIENS_ROBOT_PASSWORD"};
    all.insert(all.end(), args.begin(), args.end());
    return run_robot(root, all);
  }
  fs::path root;
};

// The waivers on file: earlier runs' vendor waivers by cutoff date, and the sent dates.
struct Waivers {
  std::vector<klv::rt::Long> earlier_cutoffs;
  long latest = 0, customer = 0, sent = 0;
};
Waivers read_waivers(const fs::path& company) {
  Waivers w;
  klvdata::open_company(company);
  using namespace klvdata;
  APLIEN.clear();
  if (APLIEN.set(APLIEN.KeyRecordID) == 0)
    while (APLIEN.next() == 0) {
      if (APLW.VendorID == 0) ++w.customer;
      else if (APLW.CurrentRun != 0) ++w.latest;
      else w.earlier_cutoffs.push_back(APLW.CutoffDate);
      if (APLW.DateSent == klv::rt::date(6, 16, 2026)) ++w.sent;
    }
  klvdata::close_company();
  return w;
}

std::string pdf_text(const fs::path& pdf) {
  std::string text;
  FILE* f = popen(("pdftotext '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
  if (!f) return text;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) text.append(buf, n);
  pclose(f);
  return text;
}

TEST_F(LiensRobot, TagTrackAndDeleteByCutoffDate) {
  const Waivers before = read_waivers(root / "demo");
  const Outcome o = robot({"--run", "LimitLienWaivers", ::robot_test::robot_scripts() + "/liens.robot"});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const Waivers after = read_waivers(root / "demo");
  // The first half of 2025's cutoffs are gone, every other waiver is still there.
  std::vector<klv::rt::Long> kept;
  for (const klv::rt::Long d : before.earlier_cutoffs)
    if (d < klv::rt::date(1, 1, 2025) || d > klv::rt::date(6, 30, 2025)) kept.push_back(d);
  EXPECT_EQ(before.earlier_cutoffs.size() - kept.size(), 6u);
  EXPECT_EQ(after.earlier_cutoffs, kept);
  EXPECT_EQ(after.latest, before.latest);
  EXPECT_EQ(after.customer, before.customer);
  EXPECT_EQ(after.sent, 1);
  EXPECT_NE(o.out.find("(11 rows)"), std::string::npos) << o.out;
  // The tagged waiver of the latest run on the built-in conditional progress form.
  // Named without its folder: in the company's PDF folder, not the robot's current folder.
  EXPECT_FALSE(fs::exists(root / "Robot Lien Release.pdf"));
  const fs::path pdf = root / "demo" / klvdata::CompanyPdfName / "Robot Lien Release.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;
  // The same waiver on the sample user-designed form (unconditional final, style 3),
  // written where the company keeps its PDF files.
  fs::path designed;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename() == "Lien Release.pdf") designed = e.path();
  ASSERT_FALSE(designed.empty()) << o.out;
  const std::string form = pdf_text(designed);
  EXPECT_EQ(std::count(form.begin(), form.end(), '\f'), 1) << form;
  // The sample layout's own fields: the claimant and the amount in words.
  EXPECT_NE(form.find("Name of Claimant:"), std::string::npos) << form;
  EXPECT_NE(form.find("/100 Dollars"), std::string::npos) << form;
}

}  // namespace
}  // namespace robot_test

}  // namespace robot_liens_robot_test
