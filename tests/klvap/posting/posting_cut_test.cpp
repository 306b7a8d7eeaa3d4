// A posting of invoice batches on the database server cut off at each of its steps (the
// claim, the pre-post backup, the write, its end and the claim given back), by a restart
// of the server and by pg_terminate_backend of each session of the station: one box in a
// sentence with a title, saying what was kept; nothing half-written on file; the next
// posting goes through and the books agree.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>
#include <string>
#include <vector>

#include "klvap/posting/PostingGuard.hpp"
#include "klvdata/company.hpp"
#include "platform/abc/error_class.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"
#include "support/server_cut.hpp"

namespace posting_cut_test {

namespace {

using namespace posting_test;
using klv_test::CutBy;
using klv_test::CutStep;

// A driver that answers every box with its default button and keeps those that tell (the
// posting's question before it is answered and left out).
struct KeepBoxes : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    if (box.buttons.size() <= 1) boxes.push_back(box);
    const std::size_t at = static_cast<std::size_t>(box.default_button - 1);
    return at < box.answers.size() ? box.answers[at] : box.closed_answer;
  }
};

// What is wrong with a box a clerk reads after the server was lost, empty when nothing.
std::string BoxFault(const klv::ui::MessageBox& box) {
  if (box.title.find_first_not_of(' ') == std::string::npos) return "no title";
  static const std::regex code(R"(\(-?[0-9]+\))");
  if (std::regex_search(box.text, code)) return "a code in parentheses";
  for (const char* bad : {"Error: (", "FATAL", "ERROR:", "terminating connection", "server closed"})
    if (box.text.find(bad) != std::string::npos) return std::string("the words ") + bad;
  const char last = box.text.empty() ? ' ' : box.text.back();
  if (last != '.' && last != '?' && last != '!') return "cut short";
  return {};
}

std::string Boxes(const std::vector<klv::ui::MessageBox>& boxes) {
  std::string all;
  for (const auto& b : boxes) all += "\n  [" + b.title + "] " + b.text;
  return all;
}

constexpr int kInvoices = 20;

class PostingCut : public ::testing::Test {
 protected:
  void SetUp() override {
    if (klv_test::test_server().empty()) GTEST_SKIP() << "a lost connection is the database server's";
    root = klv_test::make_temp_folder("klvpostcut");
    klv::abc::InstallDataLayerWords();
  }
  void TearDown() override {
    if (company_is_open()) close_company();
    klv::rt::release_clock();
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(PostingCut, AtEachStepOneBoxSaysWhatWasKeptAndNothingIsHalfWritten) {
  const CutStep steps[] = {
      {"the claim", "NETUSER", "UPDATE", "NEW.\"Activity\" <> ''"},
      {"the pre-post backup"},
      {"the write", "APINV", "INSERT"},
      {"the end", "POSTLOG", "INSERT"},
  };
  klv_test::OwnTestServer own;
  ASSERT_TRUE(own.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  for (const CutBy by : {CutBy::Termination, CutBy::Restart}) {
    SCOPED_TRACE(to_string(by));
    // A restart is of a server of the test's own: the company is made there.
    const std::string shared = klv_test::test_server();
    if (by == CutBy::Restart) ::setenv("KLV_TEST_PG", own.dir().c_str(), 1);
    const fs::path folder = root / (by == CutBy::Restart ? "restart" : "terminate");
    MakeCompany(folder, by == CutBy::Restart ? "Restarted Builders" : "Posting Builders");
    ::setenv("KLV_TEST_PG", shared.c_str(), 1);
    AddBatch(1);
    for (int i = 0; i < kInvoices; ++i)
      AddInvoice(1, {.id = static_cast<klv::rt::ULong>(1000 + i), .vendor = 100u + 100u * static_cast<klv::rt::ULong>(i % 3),
                     .lines = {{.amount = 1000 + i, .job = "J1", .cost_code = "01-100M"}, {.amount = 250}}});
    const std::string server = by == CutBy::Restart ? own.dir() : shared;
    klv_test::ServerCut cut(klvdata::company_database_path(folder / "co"), by, [&] { return own.restart(); });
    for (const CutStep& step : steps) {
      SCOPED_TRACE(step.name);
      cut.arm(step);
      TAGQUE.free();
      ToggleTag(TAGQUE, 1);
      KeepBoxes s;
      EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, true, nullptr, nullptr));
      EXPECT_TRUE(cut.cut());
      cut.disarm();
      ASSERT_EQ(s.boxes.size(), 1u) << Boxes(s.boxes);
      const auto& box = s.boxes.front();
      EXPECT_EQ(BoxFault(box), "") << Boxes(s.boxes);
      EXPECT_NE(box.text.find(server), std::string::npos) << Boxes(s.boxes);
      EXPECT_NE(box.text.find("Nothing was posted."), std::string::npos) << Boxes(s.boxes);
      // The raw rows: the batch whole, nothing posted, no claim left.
      EXPECT_EQ(APINVB.records(), kInvoices);
      EXPECT_EQ(APINV.records(), 0);
      EXPECT_EQ(GLTRANS.records(), 0);
      EXPECT_EQ(POSTLOG.records(), 0);
      NETUSER.clear();
      NET.UserID = "ADM";
      NET.CompanyID = COMPANYID;
      ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
      EXPECT_EQ(NET.Activity.clipped(), "");
    }
    // The claim given back after the posting committed: posted, and told so.
    cut.arm({"the claim given back", "NETUSER", "UPDATE", "NEW.\"Activity\" = ''"});
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
    {
      KeepBoxes s;
      EXPECT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, true, nullptr, nullptr));
      EXPECT_TRUE(cut.cut());
      cut.disarm();
      for (const auto& box : s.boxes) EXPECT_EQ(BoxFault(box), "") << Boxes(s.boxes);
      ASSERT_GE(s.boxes.size(), 1u);
      EXPECT_EQ(s.boxes.front().title, "Posting Complete");
      EXPECT_EQ(s.boxes.size(), 1u) << Boxes(s.boxes);
    }
    NETUSER.clear();
    NET.UserID = "ADM";
    NET.CompanyID = COMPANYID;
    ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
    EXPECT_EQ(NET.Activity.clipped(), "") << "the claim was left behind";
    EXPECT_EQ(APINVB.records(), 0);
    EXPECT_EQ(APINV.records(), kInvoices);
    ExpectBooksAgree();
    close_company();
  }
}

}  // namespace

}  // namespace posting_cut_test
