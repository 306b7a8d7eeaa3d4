// The subcontract invoice repair: the equipment decode, the lines it removes (an equipment
// line standing for a job cost line, a line after the posting's one) and those it keeps (the
// posting's line, commitment lines, lines a payment names, trade and retention invoices),
// only the lines listed, an empty invoice file, a failed delete rolling the whole run back,
// and the window's question, backup and messages.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "klvap/subcontracts/FixAPDetail.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace fix_apdetail_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
using klvap::subcontracts::DecodeEquipment;
using klvap::subcontracts::RepairResult;
using klvap::subcontracts::PlanSubcontractRepair;
using klvap::subcontracts::RepairSubcontractInvoices;
namespace fs = std::filesystem;
using klv::ui::ScriptDriver;

TEST(SubRepairDecode, EquipmentIdsGiveJobAndCostCode) {
  struct Case {
    std::string id, category, job, code;
  };
  const Case cases[] = {
      {std::string("A") + char(5) + char(7) + char(3) + "S", "100", "A507", "3S100"},
      {std::string("A") + char(5) + char(112) + char(3) + "S", "100", "A512", "3S100"},
      {std::string("B") + char(12) + char(10) + char(200) + "L", "ABCDEFGHIJ", "B1210", "200LABCDEFGHIJ"},
      {std::string("C") + char(0) + char(0) + char(0) + "M", "", "C000", "0M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    const auto e = DecodeEquipment(c.id, c.category);
    EXPECT_EQ(e.job, c.job);
    EXPECT_EQ(e.costCode, c.code);
  }
}

class SubRepairTest : public klv_test::CompanyTest {
 protected:
  SubRepairTest() : klv_test::CompanyTest("klvsubfix") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    JCHEADER.clear();
    JCH.JobID = "A507";
    ASSERT_EQ(JCHEADER.add(), 0);
    JCCOST.clear();
    JCC.JobID = "A507";
    JCC.EntryMask = "3S100";
    JCC.RecordID = "A507 3S100";
    JCC.CostType = "S";
    ASSERT_EQ(JCCOST.add(), 0);
  }
  // A posted invoice of 500.00 on job 100000, cost code 04200S (`job` false: no job).
  static void invoice(klv::rt::Long id, const char* type, bool job = true) {
    APINV.clear();
    API.InvoiceID = id;
    API.InvoiceNo = "S-" + std::to_string(id);
    API.VendorID = 7;
    API.Type = type;
    if (job) {
      API.JobID = "100000";
      API.CostCode = "04200S";
    }
    API.ApprovedAmount = 500;
    API.Posted = 1;
    ASSERT_EQ(APINV.add(), 0);
  }
  // A line; a "Job" line on the invoice's job and cost code unless told otherwise.
  static klv::rt::Long line(klv::rt::Long invoice, const char* type, int amount, const std::string& equipment = "",
                            const char* category = "", const char* job = "100000") {
    APDETAIL.clear();
    APD.InvoiceID = invoice;
    APD.DetailType = type;
    if (std::string(type) == "Job") {
      APD.JobID = job;
      APD.CostCode = "04200S";
    }
    APD.EquipmentID = equipment;
    APD.CostCategory = category;
    APD.TotalAmount = amount;
    APD.Amount = amount;
    EXPECT_EQ(APDETAIL.add(), 0);
    return APD.DetailID;
  }
  static std::size_t lines_of(klv::rt::Long invoice) {
    return klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, invoice).size();
  }
  static std::string header_of(klv::rt::Long invoice) {
    APINV.clear();
    API.InvoiceID = invoice;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return clip(API.JobID.str()) + " " + clip(API.CostCode.str());
  }
  static std::string equipment(int c3) {
    return std::string("A") + char(5) + char(c3) + char(3) + "S";
  }
  static RepairResult repair(const std::function<void(double)>& progress = {}) {
    return RepairSubcontractInvoices(PlanSubcontractRepair(), progress);
  }
};

TEST_F(SubRepairTest, AnEmptyFileCommitsAtOnceWithNothingDeleted) {
  std::vector<double> shown;
  const RepairResult r = repair([&](double p) { shown.push_back(p); });
  EXPECT_EQ(r.outcome, RepairResult::Outcome::Committed);
  EXPECT_EQ(r.deleted, 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(klvap::subcontracts::RepairMessage(r), "The process has been completed.  0 records were deleted");
}

// Only lines the posting would not have written and no payment names go: an equipment line
// standing for a job cost line, a line after the one charging the whole amount to the
// header. The posting's own line, a commitment invoice's lines, trade and retention
// invoices stay.
TEST_F(SubRepairTest, OnlyLinesThePostingWouldNotHaveWrittenAndNothingNamesGo) {
  invoice(1, "S");
  line(1, "Job", 500);                              // the posting's line
  invoice(2, "S");
  line(2, "Job", 500);
  const auto extra = line(2, "Job", 200);           // a second line
  invoice(3, "S", false);
  line(3, "Equipment", 500, equipment(7), "100");   // the old posting's: the header lost its job
  invoice(4, "S");
  line(4, "Equipment", 500, equipment(7), "100");   // the header keeps its job
  invoice(5, "T");
  line(5, "Job", 500);
  line(5, "Job", 100);
  invoice(6, "R");
  line(6, "Equipment", 500, equipment(7), "100");
  invoice(7, "S");
  line(7, "Equipment", 500, equipment(112), "100");  // A512: no such job
  invoice(8, "S");
  line(8, "Job", 500);
  const auto shared = line(8, "Job", 50);           // a payment is shared on it
  APDETPMT.clear();
  APDP.DetailID = shared;
  APDP.AmountPaid = 50;
  ASSERT_EQ(APDETPMT.add(), 0);
  invoice(9, "S");
  line(9, "Job", 300);                              // a commitment invoice's lines
  line(9, "Job", 200);
  invoice(10, "S");
  line(10, "Job", 500, "", "", "200000");           // a line on another job stays

  const auto plan = PlanSubcontractRepair();
  ASSERT_EQ(plan.removals.size(), 3u);
  EXPECT_EQ(plan.removals[0].detail, extra);
  EXPECT_EQ(klvap::subcontracts::RepairQuestion(plan),
            "3 distribution lines of posted subcontract invoices will be removed:"
            "|Invoice S-2 of vendor 7: line " + std::to_string(extra) + " (Job, 200.00)"
            "|Invoice S-3 of vendor 7: line 4 (Equipment, 500.00), its job A507 3S100"
            "|Invoice S-4 of vendor 7: line 5 (Equipment, 500.00), its job A507 3S100"
            "||The data files are backed up first. Remove these lines?");
  std::vector<double> shown;
  const RepairResult r = RepairSubcontractInvoices(plan, [&](double p) { shown.push_back(p); });
  ASSERT_EQ(r.outcome, RepairResult::Outcome::Committed);
  EXPECT_EQ(r.deleted, 3);
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_NEAR(shown.back(), 100.0, 1e-9);
  const std::size_t left[] = {1, 1, 0, 0, 2, 1, 1, 2, 2, 1};
  for (klv::rt::Long id = 1; id <= 10; ++id) EXPECT_EQ(lines_of(id), left[id - 1]) << "invoice " << id;
  EXPECT_EQ(header_of(3), "A507 3S100");
  EXPECT_EQ(header_of(4), "100000 04200S");
  EXPECT_EQ(header_of(6), "100000 04200S");
  EXPECT_EQ(header_of(7), "100000 04200S");
  EXPECT_EQ(klvap::subcontracts::RepairMessage(r),
            "The process has been completed.  3 records were deleted"
            "|Invoice 7 left unchanged: its equipment line names no job cost line on file"
            "|Invoice 8 left unchanged: a payment is shared on its line " + std::to_string(shared));
  // A second run finds nothing more.
  EXPECT_TRUE(PlanSubcontractRepair().removals.empty());
}

// Only the lines the user agreed to: a line that became removable after the question stays.
TEST_F(SubRepairTest, OnlyTheLinesListedAreRemoved) {
  invoice(1, "S");
  line(1, "Job", 500);
  line(1, "Job", 20);
  const auto plan = PlanSubcontractRepair();
  invoice(2, "S");
  line(2, "Job", 500);
  line(2, "Job", 30);
  const RepairResult r = RepairSubcontractInvoices(plan, {});
  EXPECT_EQ(r.deleted, 1);
  EXPECT_EQ(lines_of(1), 1u);
  EXPECT_EQ(lines_of(2), 2u);
}

TEST_F(SubRepairTest, AFailedDeleteRollsTheWholeRunBackAndSaysSo) {
  invoice(1, "S", false);
  line(1, "Equipment", 500, equipment(7), "100");
  invoice(2, "S");
  line(2, "Job", 500);
  line(2, "Job", 10);
  klv::db::connection().exec(
      "CREATE TRIGGER klv_test_refuse BEFORE DELETE ON APDETAIL WHEN old.InvoiceID = 2 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const RepairResult r = repair();
  klv::db::connection().exec("DROP TRIGGER klv_test_refuse");
  EXPECT_EQ(r.outcome, RepairResult::Outcome::Failed);
  EXPECT_EQ(r.deleted, 0);
  EXPECT_NE(r.error.find(" Deleting APDetail Record"), std::string::npos) << r.error;
  EXPECT_EQ(lines_of(1), 1u);
  EXPECT_EQ(header_of(1), " ");
  EXPECT_EQ(lines_of(2), 2u);
  const std::string text = klvap::subcontracts::RepairMessage(r);
  EXPECT_NE(text.find("The process failed to complete successfully|Nothing has been changed."), std::string::npos);
}

TEST_F(SubRepairTest, FilesHeldByAnotherStationCancelTheRunWithNothingChanged) {
  invoice(1, "S");
  line(1, "Job", 500);
  line(1, "Job", 10);
  const auto plan = PlanSubcontractRepair();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(klv::db::Database::path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const RepairResult r = RepairSubcontractInvoices(plan, {});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.outcome, RepairResult::Outcome::Locked);
  EXPECT_EQ(lines_of(1), 2u);
}

// The window asks with the list first: No changes nothing; Yes backs the files up, removes
// the lines and reports the count.
TEST_F(SubRepairTest, TheWindowAsksBacksUpAndReportsTheCount) {
  invoice(1, "S");
  line(1, "Job", 500);
  const auto extra = line(1, "Job", 10);
  const fs::path backups = klvdata::company_folder() / "backups";
  const std::string question = "1 distribution lines of posted subcontract invoices will be removed:|Invoice S-1 of "
                               "vendor 7: line " + std::to_string(extra) +
                               " (Job, 10.00)||The data files are backed up first. Remove these lines?";
  {
    ScriptDriver s;
    s.expect_window("Subcontract Invoice Utility").press("?Proceed").answer("&No", question).press("?Close");
    klvap::FixAPDetail();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    EXPECT_EQ(lines_of(1), 2u);
    EXPECT_FALSE(fs::exists(backups) && !fs::is_empty(backups));
  }
  ScriptDriver s;
  s.expect_window("Subcontract Invoice Utility")
      .press("?Proceed")
      .answer("&Yes", question)
      .answer(1, "The process has been completed.  1 records were deleted");
  klvap::FixAPDetail();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(lines_of(1), 1u);
  ASSERT_TRUE(fs::exists(backups));
  EXPECT_FALSE(fs::is_empty(backups));
  ScriptDriver close;
  close.expect_window("Subcontract Invoice Utility")
      .press("?Proceed")
      .answer(1, "The process has been completed.  0 records were deleted");
  klvap::FixAPDetail();
  close.verify_done();
}

}  // namespace
}  // namespace fix_apdetail_test
