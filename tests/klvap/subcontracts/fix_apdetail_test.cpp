// The subcontract invoice repair: the equipment decode, the one line removed per
// subcontract invoice with its header rebuilt from an equipment line, trade and retention
// invoices untouched, an equipment id naming no job cost line kept and listed, an empty
// invoice file, a failed delete rolling the whole run back, and the window's messages.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "klvap/subcontracts/FixAPDetail.hpp"
#include "klvdata/files/APDETAIL.hpp"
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
using klvap::subcontracts::RepairSubcontractInvoices;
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
  static void invoice(klv::rt::Long id, const char* type) {
    APINV.clear();
    API.InvoiceID = id;
    API.Type = type;
    API.JobID = "100000";
    API.CostCode = "04200S";
    API.Posted = 1;
    ASSERT_EQ(APINV.add(), 0);
  }
  static void line(klv::rt::Long invoice, const char* type, const std::string& equipment = "",
                   const char* category = "") {
    APDETAIL.clear();
    APD.InvoiceID = invoice;
    APD.DetailType = type;
    APD.EquipmentID = equipment;
    APD.CostCategory = category;
    ASSERT_EQ(APDETAIL.add(), 0);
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
};

TEST_F(SubRepairTest, AnEmptyFileCommitsAtOnceWithNothingDeleted) {
  std::vector<double> shown;
  const RepairResult r = RepairSubcontractInvoices([&](double p) { shown.push_back(p); });
  EXPECT_EQ(r.outcome, RepairResult::Outcome::Committed);
  EXPECT_EQ(r.deleted, 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(klvap::subcontracts::RepairMessage(r), "The process has been completed.  0 records were deleted");
}

TEST_F(SubRepairTest, OneLineGoesPerSubcontractInvoiceAndEquipmentLinesMendTheHeader) {
  invoice(1, "S");
  line(1, "Job");
  invoice(2, "S");
  line(2, "Equipment", equipment(7), "100");
  line(2, "Job");
  invoice(3, "S");                              // no line
  invoice(4, "T");
  line(4, "Job");
  invoice(5, "R");
  line(5, "Equipment", equipment(7), "100");
  invoice(6, "S");
  line(6, "Equipment", equipment(112), "100");  // A512: no such job
  std::vector<double> shown;
  const RepairResult r = RepairSubcontractInvoices([&](double p) { shown.push_back(p); });
  ASSERT_EQ(r.outcome, RepairResult::Outcome::Committed);
  EXPECT_EQ(r.deleted, 2);
  EXPECT_EQ(r.kept, (std::vector<klv::rt::Long>{6}));
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_NEAR(shown.back(), 100.0, 1e-9);
  EXPECT_EQ(lines_of(1), 0u);
  EXPECT_EQ(header_of(1), "100000 04200S");
  EXPECT_EQ(lines_of(2), 1u);  // the second line waits for another run
  EXPECT_EQ(header_of(2), "A507 3S100");
  EXPECT_EQ(lines_of(4), 1u);
  EXPECT_EQ(lines_of(5), 1u);
  EXPECT_EQ(header_of(5), "100000 04200S");
  EXPECT_EQ(lines_of(6), 1u);
  EXPECT_EQ(header_of(6), "100000 04200S");
  EXPECT_EQ(klvap::subcontracts::RepairMessage(r),
            "The process has been completed.  2 records were deleted|Left unchanged, their equipment line names no "
            "job cost line on file: 6");
  // A second run takes the next line of invoice 2.
  const RepairResult again = RepairSubcontractInvoices({});
  EXPECT_EQ(again.deleted, 1);
  EXPECT_EQ(lines_of(2), 0u);
}

TEST_F(SubRepairTest, AFailedDeleteRollsTheWholeRunBackAndSaysSo) {
  invoice(1, "S");
  line(1, "Equipment", equipment(7), "100");
  invoice(2, "S");
  line(2, "Job");
  klv::db::connection().exec(
      "CREATE TRIGGER klv_test_refuse BEFORE DELETE ON APDETAIL WHEN old.InvoiceID = 2 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const RepairResult r = RepairSubcontractInvoices({});
  klv::db::connection().exec("DROP TRIGGER klv_test_refuse");
  EXPECT_EQ(r.outcome, RepairResult::Outcome::Failed);
  EXPECT_EQ(r.deleted, 0);
  EXPECT_NE(r.error.find(" Deleting APDetail Record"), std::string::npos) << r.error;
  EXPECT_EQ(lines_of(1), 1u);
  EXPECT_EQ(header_of(1), "100000 04200S");
  EXPECT_EQ(lines_of(2), 1u);
  const std::string text = klvap::subcontracts::RepairMessage(r);
  EXPECT_NE(text.find("The process failed to complete successfully|Nothing has been changed."), std::string::npos);
}

TEST_F(SubRepairTest, FilesHeldByAnotherStationCancelTheRunWithNothingChanged) {
  invoice(1, "S");
  line(1, "Job");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(klv::db::Database::path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const RepairResult r = RepairSubcontractInvoices({});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.outcome, RepairResult::Outcome::Locked);
  EXPECT_EQ(lines_of(1), 1u);
}

TEST_F(SubRepairTest, TheWindowReportsTheCountAndCloses) {
  invoice(1, "S");
  line(1, "Job");
  ScriptDriver s;
  s.expect_window("Subcontract Invoice Utility")
      .press("?Proceed")
      .answer(1, "The process has been completed.  1 records were deleted")
      ;
  klvap::FixAPDetail();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(lines_of(1), 0u);
  ScriptDriver close;
  close.expect_window("Subcontract Invoice Utility").press("?Close");
  klvap::FixAPDetail();
  close.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

}  // namespace
}  // namespace fix_apdetail_test
