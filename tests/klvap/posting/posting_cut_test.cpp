// A posting of invoice batches on the database server cut off at each of its steps (the
// claim, the pre-post backup, the write, its commit and the claim given back), by a restart
// of the server and by pg_terminate_backend of each session of the station: one box in a
// sentence with a title, saying what was kept; nothing half-written on file; the next
// posting goes through and the books agree.
#include <gtest/gtest.h>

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
using klv_test::KeepBoxes;
using klv_test::BoxFault;
using klv_test::Boxes;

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
      {"the end", "POSTLOG", "INSERT", "", klv_test::CutAt::Commit},
  };
  // The company on a server of the test's own, which may be restarted (a server made and
  // a company built there: the test takes about half a minute, its restarts included).
  klv_test::OwnTestServer own;
  ASSERT_TRUE(own.ok()) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  {
    const klv_test::OwnTestServer::Serving serving(own);
    MakeCompany(root, "Restarted Builders");
  }
  const std::string database = klvdata::company_database_path(root / "co");
  int posted = 0;
  for (const CutBy by : {CutBy::Termination, CutBy::Restart}) {
    SCOPED_TRACE(to_string(by));
    const int batch = by == CutBy::Termination ? 1 : 2;
    AddBatch(batch);
    for (int i = 0; i < kInvoices; ++i)
      AddInvoice(batch, {.id = static_cast<klv::rt::ULong>(1000 * batch + i),
                         .vendor = 100u + 100u * static_cast<klv::rt::ULong>(i % 3),
                         .lines = {{.amount = 1000 + i, .job = "J1", .cost_code = "01-100M"}, {.amount = 250}}});
    klv_test::ServerCut cut(database, by, [&] { return own.restart(); });
    auto post = [&](const CutStep& step) {
      cut.arm(step);
      TAGQUE.free();
      ToggleTag(TAGQUE, batch);
      const bool done = klvap::PostingGuard("posting A/P Invoices", 9, true, nullptr, nullptr);
      EXPECT_TRUE(cut.cut());
      cut.disarm();
      return done;
    };
    // The raw rows: the batch whole or posted whole, no claim left behind.
    auto expect_rows = [&] {
      EXPECT_EQ(APINVB.records(), kInvoices * batch - posted);
      EXPECT_EQ(APINV.records(), posted);
      EXPECT_EQ(POSTLOG.records(), posted / kInvoices);
      NETUSER.clear();
      NET.UserID = "ADM";
      NET.CompanyID = COMPANYID;
      ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
      EXPECT_EQ(NET.Activity.clipped(), "") << "the claim was left behind";
      ExpectBooksAgree();
    };
    for (const CutStep& step : steps) {
      SCOPED_TRACE(step.name);
      KeepBoxes s;
      EXPECT_FALSE(post(step));
      ASSERT_EQ(s.boxes.size(), 1u) << Boxes(s.boxes);
      const auto& box = s.boxes.front();
      EXPECT_EQ(BoxFault(box), "") << Boxes(s.boxes);
      EXPECT_NE(box.text.find(own.dir()), std::string::npos) << Boxes(s.boxes);
      EXPECT_NE(box.text.find("Nothing was posted."), std::string::npos) << Boxes(s.boxes);
      expect_rows();
    }
    // The claim given back after the posting committed: posted and told so, and the claim
    // given back all the same.
    {
      SCOPED_TRACE("the claim given back");
      KeepBoxes s;
      EXPECT_TRUE(post({"the claim given back", "NETUSER", "UPDATE", "NEW.\"Activity\" = ''"}));
      posted += kInvoices;
      ASSERT_GE(s.boxes.size(), 1u);
      EXPECT_EQ(s.boxes.front().title, "Posting Complete");
      EXPECT_EQ(s.boxes.size(), 1u) << Boxes(s.boxes);
      expect_rows();
    }
  }
  close_company();
}

}  // namespace

}  // namespace posting_cut_test
