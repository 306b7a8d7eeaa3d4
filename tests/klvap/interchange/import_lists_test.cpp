// The import error lists and the over-budget list: the answer of each way of closing an
// error list, the rows and blank zero amounts of the over-budget list, F10.
#include "klvap/interchange/ImportLists.hpp"

#include <gtest/gtest.h>

#include <string>

#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_import_lists_test {

namespace {

using namespace klvap::interchange;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class ImportLists : public klv_test::CompanyTest {
 protected:
  ImportLists() : klv_test::CompanyTest("klvimplist") {}
  void TearDown() override {
    ErrQue().free();
    ErrQuePO().free();
    OverBudgetQ().free();
    klv_test::CompanyTest::TearDown();
  }
  static void error(klv::rt::Queue<ErrorRow>& q, int line, const char* text) {
    q.buf.EQRecord = static_cast<klv::rt::ULong>(line);
    q.buf.EQDescription = text;
    q.add();
  }
};

// Proceed keeps 1; Cancel and the close box give 0; the queue is never touched.
TEST_F(ImportLists, ErrorListsAnswerByHowTheyClose) {
  struct Case {
    bool purchase_orders;
    const char* way;
    int answer;
  };
  const Case cases[] = {{false, "proceed", 1}, {false, "cancel", 0}, {false, "close", 0},
                        {true, "proceed", 1},  {true, "cancel", 0},  {true, "close", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.purchase_orders ? "PO " : "invoice ") + c.way);
    auto& q = c.purchase_orders ? ErrQuePO() : ErrQue();
    auto& flag = c.purchase_orders ? ErrQuePOProceed : ErrQueProceed;
    q.free();
    error(q, 0, "Invoice ID 7 dropped: a line was rejected");
    error(q, 12, "Bad Date (Due Date): 02/30/2025");
    flag = 1;
    ScriptDriver s;
    s.expect_window("Errors Were Encountered").then([](Window& w) {
      auto& list = w.control("?List");
      ASSERT_EQ(list.row_count(), 2);
      EXPECT_EQ(klv::rt::trim(list.cell(1, 1)), "0");
      EXPECT_EQ(klv::rt::trim(list.cell(2, 1)), "12");
      EXPECT_EQ(clip(list.cell(2, 2)), "Bad Date (Due Date): 02/30/2025");
    });
    if (std::string(c.way) == "proceed") s.press("?Proceed");
    if (std::string(c.way) == "cancel") s.press("?Cancel");
    if (std::string(c.way) == "close") s.close_window();
    c.purchase_orders ? BrowseErrQuePO() : BrowseErrQue();
    s.verify_done();
    EXPECT_EQ(flag, c.answer);
    EXPECT_EQ(q.records(), 2);
  }
}

TEST_F(ImportLists, AnEmptyErrorListStillAnswers) {
  ErrQue().free();
  ErrQueProceed = 1;
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 0); }).press("?Cancel");
  BrowseErrQue();
  s.verify_done();
  EXPECT_EQ(ErrQueProceed, 0);
}

TEST_F(ImportLists, OverBudgetRowsWithBlankZerosAndF10) {
  auto& q = OverBudgetQ();
  q.buf.JobID = "900001";
  q.buf.JobName = "Shop Expansion";
  q.buf.CostCode = "01-100M";
  q.buf.CostCodeDesc = "Framing lumber";
  q.buf.CurrentBudget = "12000";
  q.buf.CostToDate = "-1234.5";
  q.buf.TotalThisBatch = "0";
  q.add();
  ScriptDriver s;
  s.expect_window("Cost Codes that will be Pushed Over Budget")
      .then([](Window& w) {
        auto& list = w.control("?List");
        ASSERT_EQ(list.row_count(), 1);
        EXPECT_EQ(list.selected, 1);
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?List");
        EXPECT_EQ(clip(list.cell(1, 1)), "900001");
        EXPECT_EQ(klv::rt::trim(list.cell(1, 5)), "12,000.00");
        EXPECT_EQ(klv::rt::trim(list.cell(1, 6)), "-1,234.50");
        EXPECT_EQ(klv::rt::trim(list.cell(1, 7)), "");
      })
      .key(Key::F10);
  APViewOverBudgetQ();
  s.verify_done();
  EXPECT_EQ(q.records(), 1);
}

}  // namespace

}  // namespace interchange_import_lists_test
