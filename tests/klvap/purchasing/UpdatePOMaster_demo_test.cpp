// The purchase order form on the demo company: after a save that raises a Job line and
// after the delete of that line, every budget line's committed cost (read with SQL) is its
// opening value plus what the form booked, and no other budget line moved.
#include <sqlite3.h>

#include <map>
#include <string>

#include "klvap/linked.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvmisc/committed_cost.hpp"
#include "support/demo_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_UpdatePOMaster_demo_test {

namespace po_demo_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::ScriptDriver;
namespace fs = std::filesystem;

class DemoOrderTest : public ::testing::Test {
 protected:
  fs::path root;
  std::function<void()> line_edit;

  void SetUp() override {
    root = klv_test::make_temp_folder("klvpodemo");
    klv_test::copy_demo_company(root / "demo");
    klvdata::open_company(root / "demo");
    USERID = "ADM";
    GLO::ConfirmCancel = 0;
    klvap::purchasing::ResetPurchasingModule();
    real_line_form_ = klvap::Linked("UpdatePODetail");
    klvap::Link("UpdatePODetail", [this] {
      const int request = GLOBALREQUEST;
      GLOBALREQUEST = 0;
      GLOBALRESPONSE = RequestCancelled;
      if (request == ChangeRecord) {
        line_edit();
        if (po_test::SaveLineAsItsFormDoes(false)) GLOBALRESPONSE = RequestCompleted;
      }
    });
  }
  klvap::LinkedProcedure real_line_form_;
  void TearDown() override {
    // The real line form goes back into the table for the tests that follow.
    klvap::Link("UpdatePODetail", real_line_form_);
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Every budget line's committed cost in cents, by job and cost code, read with SQL.
  std::map<std::string, std::int64_t> budget_lines() {
    std::map<std::string, std::int64_t> out;
    if (!klv_test::test_server().empty()) {
      JCCOST.clear();
      JCCOST.set();
      while (JCCOST.next() == 0)
        out[clip(JCC.JobID) + "|" + clip(JCC.EntryMask)] = static_cast<std::int64_t>(JCC.CommittedCost.units());
      return out;
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((root / "demo" / klvdata::CompanyDatabaseName).c_str(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT JobID, EntryMask, CommittedCost FROM JCCOST", -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      auto text = [&](int c) {
        const auto* t = sqlite3_column_text(st, c);
        return clip(t ? reinterpret_cast<const char*>(t) : "");
      };
      out[text(0) + "|" + text(1)] += sqlite3_column_int64(st, 2);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
};

TEST_F(DemoOrderTest, EachSaveAndDeleteMovesOnlyTheBudgetLineOfTheLineByWhatItBooked) {
  // A demo order with a Job line that commits to a budget line on file.
  PODETAIL_Record line{};
  bool found = false;
  const auto opening = budget_lines();
  PODETAIL.clear();
  PODETAIL.set(PODETAIL.KeyDetailID);
  while (!found && PODETAIL.next() == 0)
    found = clip(POD.DetailType) == "Job" && klvmisc::LineCommits(POD) != 0 &&
            opening.count(clip(POD.JobID) + "|" + clip(POD.CostCode)) != 0;
  ASSERT_TRUE(found) << "the demo has no open Job line";
  line = POD;
  const std::string key = clip(line.JobID) + "|" + clip(line.CostCode);
  long row = 0;
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, line.POID)) {
    ++row;
    if (l.DetailID == line.DetailID) break;
  }
  POMASTER.clear();
  POM.POID = line.POID;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  if (clip(POM.DefaultJob).empty()) {
    POM.DefaultJob = line.JobID;
    ASSERT_EQ(POMASTER.put(), 0);
  }

  // The line raised by 150.00 and saved.
  line_edit = [] { POD.TotalAmount.set_units(POD.TotalAmount.units() + 15000); };
  {
    ScriptDriver script;
    script.select_row("?Browse:2", row).press("?Change:2").press("?OK");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
    ASSERT_EQ(GLOBALRESPONSE, RequestCompleted);
  }
  auto expected = opening;
  expected[key] += 15000;
  const auto saved = budget_lines();
  EXPECT_EQ(saved, expected);

  // The line deleted: what it committed goes with it, once.
  PODETAIL.clear();
  POD.DetailID = line.DetailID;
  ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
  expected[key] -= klvmisc::LineCommits(POD);
  {
    POMASTER.clear();
    POM.POID = line.POID;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    ScriptDriver script;
    script.select_row("?Browse:2", row).press("?Delete:2").answer("&Yes").press("?OK");
    if (klv::db::rows(PODETAIL, PODETAIL.KeyPOID, line.POID).size() == 1) script.answer("&Yes", "No Line Items");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
  }
  EXPECT_EQ(budget_lines(), expected);
}

}  // namespace
}  // namespace po_demo_test

}  // namespace purchasing_UpdatePOMaster_demo_test
