// The general-ledger and job-cost pickers and the job-cost calculation over a small demo
// company, driven through the script driver; figures checked against SQL over the file.
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <set>

#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvgl/BROWSEGLFISCAL.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvgl/SELECTAPBATCH.hpp"
#include "siblings/klvjc/BROWSEJCCODE.hpp"
#include "siblings/klvjc/BROWSEJCCOST.hpp"
#include "siblings/klvjc/DISPLAYFORCEMANAGERMESSAGE.hpp"
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"
#include "siblings/klvjc/JCCALC.hpp"
#include "siblings/klvjc/JCERROR.hpp"
#include "siblings/klvjc/LOOKUPCHANGEORDER.hpp"
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"
#include "siblings/picker.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
using klv::ui::Window;

// One SQL query over the company database: every row as texts.
std::vector<std::vector<std::string>> query(const fs::path& db, const std::string& sql,
                                            const std::vector<std::string>& params = {}) {
  // Opened read-only, so a check cannot alter the data it checks. A failure to open or prepare is
  // reported as a test failure and gives no rows, as does a query that finds nothing; callers that
  // index the result count on a row being there.
  sqlite3* h = nullptr;
  std::vector<std::vector<std::string>> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << db;
    // SQLite usually hands back a handle even when opening fails, so it is closed here too;
    // closing a null handle does nothing.
    sqlite3_close(h);
    return out;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(h) << " in " << sql;
  } else {
    // Bound parameters count from 1 while the vector counts from 0. SQLITE_TRANSIENT makes SQLite
    // take its own copy of each text.
    for (std::size_t i = 0; i < params.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        // A NULL column comes back as a null pointer, which must not be given to std::string; it
        // becomes an empty text, so NULL and "" look alike to callers.
        const unsigned char* t = sqlite3_column_text(st, c);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(std::move(row));
    }
  }
  // The statement goes before the connection, because sqlite3_close refuses while a statement is
  // open. After a failed prepare the pointer is null and finalizing it does nothing.
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

// The calculation returns doubles while the file holds whole hundredths. Rounding matters: 0.29 *
// 100 is slightly below 29 and a plain cast would give 28.
long long cents(double v) { return std::llround(v * 100); }

// All tests of this suite share one demo company, made once. A test that adds or changes records
// therefore has to put them back, as the tests on JCLIMITS and on the inactive budget line do.
class DemoJobCost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A writable array, since mkdtemp replaces the X's in place with the name it made.
    char tmpl[] = "/tmp/klvjcXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    demo::DemoOptions o;
    o.vendors = 40;
    o.invoices = 60;
    // Seed, date and sizes are fixed so that every run checks the same company.
    o.seed = 7;
    o.as_of = klv::rt::date(6, 15, 2026);
    o.admin_password = "admin-pass";
    o.clerk_password = "clerk-pass";
    o.password_iterations = MinPasswordIterations;
    demo::create_demo_company(root_ / "co", o);
  }
  static void TearDownTestSuite() {
    // The company is closed before its folder is deleted. The error_code form of remove_all keeps
    // a failed deletion from throwing during teardown.
    close_company();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void SetUp() override {
    // Resets the globals that carry requests and filters between caller and picker. Record buffers
    // are not reset here, so each test clears the ones it uses.
    USERID = "ADM";
    GLOBALREQUEST = 0;
    REPORTFILTER = "";
    ACCOUNTFIELD = "";
    TEST = 0;
  }
  static fs::path db() { return root_ / "co" / "company.db"; }
  // A budget line of the demo with counted change-order lines and one with a pending or
  // rejected one: job, entry mask.
  static std::vector<std::string> first(const std::string& sql) {
    // Gives the first row, or an empty vector if there is none; tests that may find none check the
    // size before indexing.
    auto rows = query(db(), sql);
    return rows.empty() ? std::vector<std::string>{} : rows.front();
  }
  static inline fs::path root_;
};

// ---- the demo's job-cost detail

TEST_F(DemoJobCost, ChangeOrdersOfEveryStatusAndCountedLinesAddUpToEachBudgetLine) {
  std::set<std::string> statuses;
  for (const auto& r : query(db(), "SELECT DISTINCT Status FROM JCCOH")) statuses.insert(r[0]);
  EXPECT_EQ(statuses, (std::set<std::string>{"Approved", "Internal", "Pending", "Rejected"}));
  // Every line: ChangeOrders = the counted lines' sum = CurrentBudget - OriginalBudget.
  const auto bad = query(db(),
                         "SELECT c.JobID, c.EntryMask FROM JCCOST c WHERE c.ChangeOrders <> c.CurrentBudget - c.OriginalBudget"
                         " OR c.ChangeOrders <> (SELECT COALESCE(SUM(d.BudgetRevisionAmt), 0) FROM JCCOD d JOIN JCCOH h"
                         " ON h.COID = d.COID WHERE d.JobID = c.JobID AND d.CostCode = c.EntryMask"
                         " AND h.Status IN ('Approved', 'Internal'))");
  // The streamed part is evaluated only when the check fails, so bad.front() is not reached while
  // `bad` is empty.
  EXPECT_TRUE(bad.empty()) << bad.front()[0] << " " << bad.front()[1];
  // Keeps the check above from passing on zeros alone: at least one line must really have change
  // orders.
  EXPECT_FALSE(query(db(), "SELECT 1 FROM JCCOST WHERE ChangeOrders <> 0").empty());
  EXPECT_TRUE(query(db(), "SELECT JobID FROM JCHEADER WHERE Billed <= 0").empty());
  // The limited user and the jobs she manages.
  const auto pmg = first("SELECT EmployeeID, JobAccessCode, substr(AccessFlags, 12, 2) FROM USERFILE WHERE UserID = 'PMG'");
  ASSERT_EQ(pmg.size(), 3u);
  EXPECT_EQ(pmg[1], "0");
  EXPECT_EQ(pmg[2], "01");
  EXPECT_FALSE(query(db(), "SELECT 1 FROM PREMP p JOIN JCMANAGER m ON m.EmployeeID = p.EmployeeID WHERE p.EmployeeID = ?"
                     " AND p.ManagerFlag1 = 1", {pmg[0]}).empty());
}

// ---- JCCALC and JCERROR

TEST_F(DemoJobCost, CalculationAgreesWithTheFileForEveryJobAndLine) {
  JCLIMITS.clear();
  JCL.Report = "Custom Accrual";
  ASSERT_EQ(JCLIMITS.add(), 0);
  // The id is taken from the buffer right after the add; it names the settings row for the
  // calculations and for the removal at the end.
  const long limit = JCL.LimitID;
  // Counted after the test's own row is in, so any later difference comes from JCCALC.
  const auto written = query(db(), "SELECT COUNT(*) FROM JCLIMITS")[0][0];
  double r[15];
  for (const auto& job : query(db(), "SELECT JobID, Billed FROM JCHEADER")) {
    // Kind "H" works on a whole job and leaves the amount billed in the first slot.
    ASSERT_TRUE(klvjc::JCCALC("", job[0], r, "H", limit)) << job[0];
    EXPECT_EQ(cents(r[0]), std::stoll(job[1])) << job[0];
  }
  // Per line, and summed per job as the accrual report sums them.
  const std::string estimate[2] = {"MAX(CurrentBudget, CostToDate + CommittedCost)", "CostToDate + CommittedCost"};
  long lines = 0;
  // Mode 0 projects the larger of the budget and cost plus commitments; mode 1 leaves the budget
  // out. With a budget of 1000, cost 300 and commitments 200, mode 0 gives 1000 and mode 1 gives
  // 500.
  for (int mode = 0; mode < 2; ++mode) {
    std::map<std::string, long long> projected;
    for (const auto& l : query(db(), "SELECT JobCodeType, JobID, " + estimate[mode] + ", CostToDate FROM JCCOST")) {
      ASSERT_TRUE(klvjc::JCCALC(std::to_string(mode), l[0], r, "D", limit)) << l[0];
      // Kind "D" works on one budget line: the second slot is the projected cost and the third the
      // cost to date.
      EXPECT_EQ(cents(r[1]), std::stoll(l[2])) << l[0] << " mode " << mode;
      EXPECT_EQ(cents(r[2]), std::stoll(l[3])) << l[0];
      // Added up in whole hundredths, so no floating-point error builds up over a job's lines.
      projected[l[1]] += cents(r[1]);
      ++lines;
    }
    for (const auto& j : query(db(), "SELECT JobID, SUM(" + estimate[mode] + ") FROM JCCOST GROUP BY JobID"))
      EXPECT_EQ(projected[j[0]], std::stoll(j[1])) << j[0];
  }
  // Each budget line is counted once in each mode, so this asks for at least eleven lines.
  EXPECT_GT(lines, 20);
  // The modes differ where the budget is the larger.
  EXPECT_FALSE(query(db(), "SELECT 1 FROM JCCOST WHERE CurrentBudget > CostToDate + CommittedCost").empty());
  EXPECT_EQ(query(db(), "SELECT COUNT(*) FROM JCLIMITS")[0][0], written);  // writes nothing
  // Removes the row again. The company is shared, and the failure test ends by expecting no
  // accrual settings on file.
  JCLIMITS.clear();
  JCL.LimitID = static_cast<klv::rt::Long>(limit);
  ASSERT_EQ(JCLIMITS.get(JCLIMITS.KeyLimitID), 0);
  ASSERT_EQ(JCLIMITS.remove(), 0);
}

TEST_F(DemoJobCost, CalculationFailuresGiveAReasonThatJcerrorNames) {
  JCLIMITS.clear();
  JCL.Report = "Custom Accrual";
  ASSERT_EQ(JCLIMITS.add(), 0);
  const long limit = JCL.LimitID;
  JCLIMITS.clear();
  // A settings row that exists but belongs to another report; passing its id must fail just like
  // an id that is not on file.
  JCL.Report = "Other Report";
  ASSERT_EQ(JCLIMITS.add(), 0);
  const long other = JCL.LimitID;
  const std::string job = first("SELECT JobID FROM JCHEADER")[0];
  const std::string line = first("SELECT JobCodeType FROM JCCOST")[0];
  // The same reason can have several causes: a blank job counts as a missing one, and both an
  // unknown kind "X" and a mode "2" give JcUnknownKind.
  struct Case {
    const char *mode, *kind;
    std::string item;
    long limit;
    int reason;
  } cases[] = {
      {"", "H", "NOSUCHJOB", limit, klvjc::JcNoJob},
      {"", "H", "", limit, klvjc::JcNoJob},
      {"0", "D", "NOSUCHJOB 99999     M   ", limit, klvjc::JcNoCostLine},
      {"", "H", job, limit + 1000, klvjc::JcNoAccrualSettings},
      {"", "H", job, other, klvjc::JcNoAccrualSettings},  // a row of another report
      {"0", "X", line, limit, klvjc::JcUnknownKind},
      {"2", "D", line, limit, klvjc::JcUnknownKind},
  };
  for (const Case& c : cases) {
    double r[15];
    // Every slot starts at 9, so the zeros checked below prove that a failed calculation clears
    // the array and does not merely leave it alone.
    for (double& v : r) v = 9;
    EXPECT_FALSE(klvjc::JCCALC(c.mode, c.item, r, c.kind, c.limit)) << c.item << " " << c.kind;
    // On failure the first slot holds the reason code in place of an amount. Callers must look at
    // the return value before reading it as money.
    EXPECT_EQ(r[0], c.reason) << c.item << " " << c.kind;
    for (int i = 1; i < 15; ++i) EXPECT_EQ(r[i], 0) << i;
    BoxDriver s;
    s.answer("&OK", klvjc::JcErrorText(c.reason));
    // JCERROR takes the second slot first and the reason from the first slot last; the box must
    // show the text that belongs to that reason.
    klvjc::JCERROR(r[1], r[0]);
    s.verify_done();
  }
  EXPECT_NE(klvjc::JcErrorText(klvjc::JcNoJob), klvjc::JcErrorText(klvjc::JcNoCostLine));
  // Found by its report name when no id is given.
  double r[15];
  // With no id the row is found by its report name. The row named "Other Report" is on file as
  // well and must not get in the way.
  EXPECT_TRUE(klvjc::JCCALC("", job, r, "H"));
  for (long id : {limit, other}) {
    JCLIMITS.clear();
    JCL.LimitID = static_cast<klv::rt::Long>(id);
    ASSERT_EQ(JCLIMITS.get(JCLIMITS.KeyLimitID), 0);
    ASSERT_EQ(JCLIMITS.remove(), 0);
  }
  // Both rows are gone now, so the call that worked a moment ago fails for want of settings.
  EXPECT_FALSE(klvjc::JCCALC("", job, r, "H"));
  EXPECT_EQ(r[0], klvjc::JcNoAccrualSettings);
}

// ---- account, period and batch pickers

TEST_F(DemoJobCost, AccountPickerListsTheKindReportFilterAsksFor) {
  // The four payable filters all lead to type L accounts. A filter the picker does not know as a
  // kind, like "7", lists every account, as a blank one does.
  struct Case {
    const char* filter;
    const char* type;  // every row's type; "" all accounts
  } cases[] = {{"Checking Accounts", "B"},    {"CreditCardsOnly", "V"},      {"Accounts Payable", "L"},
               {"Subcontracts Payable", "L"}, {"All Payable Accounts", "L"}, {"Payable Accounts", "L"},
               {"7", ""},                     {"", ""}};
  const long all = std::stol(query(db(), "SELECT COUNT(*) FROM GLMASTER")[0][0]);
  for (const Case& c : cases) {
    // The expected number of rows comes from SQL, so a list that is too short is noticed as well
    // as one with accounts of the wrong type.
    const long want = c.type[0] ? std::stol(query(db(), "SELECT COUNT(*) FROM GLMASTER WHERE AccountType = ?", {c.type})[0][0])
                                : all;
    REPORTFILTER = c.filter;
    GLMASTER.clear();
    BoxDriver s;
    s.then([&](Window& w) {
       const auto& list = w.control("?List");
       EXPECT_EQ(list.row_count(), want) << c.filter;
       // For the cases that list all accounts the loop condition is false from the start, so only
       // the row count is checked.
       for (long i = 1; i <= list.row_count() && c.type[0]; ++i) EXPECT_EQ(list.cell(i, 3).substr(0, 1), c.type) << c.filter;
     }).press("?Close");
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLMASTER();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
  // A payable kind: it starts on the caller's account and the chosen one comes back.
  REPORTFILTER = "Accounts Payable";
  GLMASTER.clear();
  // The buffer says where the picker starts; choosing another row then replaces the account
  // together with its type.
  GLM.Account = "2010";
  {
    BoxDriver s;
    s.then([](Window& w) { EXPECT_EQ(w.control("?List").shown().substr(0, 4), "2010"); })
        .select_row("?List", "2000")
        .press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLMASTER();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(GLM.Account, "2000");
    EXPECT_EQ(GLM.AccountType, "L");
  }
}

TEST_F(DemoJobCost, PeriodAndBatchPickersStartOnTheBufferAndLookWithoutSelect) {
  GLFISCAL.clear();
  // The picker opens on the period in the buffer. Row 5 for period 5 also shows that the list runs
  // in order from period 1.
  GLF.FiscalPeriod = 5;
  {
    BoxDriver s;
    s.expect_window("Select a Fiscal Period")
        .then([](Window& w) {
          auto& list = w.control("?List");
          EXPECT_EQ(list.selected, 5);
          // The number is padded on the left: the first character that is not a blank must be the
          // 5 itself.
          EXPECT_EQ(list.cell(5, 1).find_first_not_of(' '), list.cell(5, 1).find('5'));
          EXPECT_TRUE(list.cell(1, 5) == "Closed" || list.cell(1, 5).find("Closed") != std::string::npos);
          EXPECT_NE(list.cell(list.row_count(), 5).find("Open"), std::string::npos);
        })
        .select_row("?List", 7L)
        .press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLFISCAL();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    // Row 7 was chosen by number. The L suffix picks the row-number form of select_row, where a
    // string is looked up as text.
    EXPECT_EQ(GLF.FiscalPeriod, 7);
    EXPECT_NE(GLF.StartDate, 0);
  }
  APBATCH.clear();
  APB.BatchID = 2;
  {
    BoxDriver s;
    s.then([](Window& w) {
       EXPECT_EQ(w.control("?List").selected, 2);
       EXPECT_TRUE(w.control("?Select").hidden);
     }).press("?Close");
    // ViewRecord opens the picker only for looking: Select is hidden, and Close leaves the batch
    // in the buffer as it was.
    GLOBALREQUEST = ViewRecord;
    klvgl::SELECTAPBATCH();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    EXPECT_EQ(APB.BatchID, 2);
  }
  {
    BoxDriver s;
    s.select_row("?List", 1L).press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvgl::SELECTAPBATCH();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(APB.BatchID, 1);
  }
}

// ---- job search

TEST_F(DemoJobCost, JobSearchFillsOnlyAnEmptyListAndTheChoiceOrBlankIsLeftInTheBuffer) {
  // Emptied first, since FILLJOBSEARCHQ does nothing to a list that already has rows.
  JOBSEARCHQ.free();
  klvjc::FILLJOBSEARCHQ();
  const auto jobs = query(db(), "SELECT JobID, JobName FROM JCHEADER ORDER BY JobID");
  ASSERT_EQ(JOBSEARCHQ.records(), static_cast<Long>(jobs.size()));
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // The queue counts its rows from 1 and the SQL result from 0.
    EXPECT_EQ(JOBSEARCHQ.at(static_cast<Long>(i + 1)).JOBID.clipped(), jobs[i][0]);
    EXPECT_EQ(JOBSEARCHQ.at(static_cast<Long>(i + 1)).JOBNAME.clipped(), jobs[i][1]);
  }
  JOBSEARCHQ.free();
  // One row is enough to count as filled: after the second call it must still be the only one.
  JBQ.JOBID = "KEEP";
  JOBSEARCHQ.add();
  klvjc::FILLJOBSEARCHQ();
  EXPECT_EQ(JOBSEARCHQ.records(), 1);
  JOBSEARCHQ.free();

  RXQUEUE.free();
  for (const char* row : {"100-01 - Alpha", "100-02 - Beta", "100-03 - Gamma"}) {
    RXQUEUE.buf.RXLINE = row;
    RXQUEUE.add();
  }
  // One number carries the window's position: the whole part is x and the three decimals are y, so
  // 120.245 opens at 120, 245.
  GLO::Increment = 120.245;
  {
    BoxDriver s;
    s.then([](Window& w) {
       EXPECT_EQ(w.place.x, 120);
       EXPECT_EQ(w.place.y, 245);
       EXPECT_EQ(w.control("?List").row_count(), 3);
     })
        .select_row("?List", "100-02 - Beta")
        .press("?Select");
    klvjc::SELECTJOBBYNAME();
    // The choice comes back in the queue's own buffer, not through GLOBALRESPONSE, so callers have
    // to read RXLINE.
    EXPECT_EQ(RXQUEUE.buf.RXLINE.clipped(), "100-02 - Beta");
  }
  {
    BoxDriver s;
    s.double_click("?List", "100-03 - Gamma");
    klvjc::SELECTJOBBYNAME();
    EXPECT_EQ(RXQUEUE.buf.RXLINE.clipped(), "100-03 - Gamma");
  }
  BoxDriver s;
  // Esc blanks the buffer, which is how a caller tells that nothing was chosen. The queue's rows
  // stay.
  s.key("?List", klv::ui::Key::Esc);
  klvjc::SELECTJOBBYNAME();
  EXPECT_EQ(RXQUEUE.buf.RXLINE.clipped(), "");
  EXPECT_EQ(RXQUEUE.records(), 3);
  RXQUEUE.free();
}

// ---- cost codes, budget lines and change orders

TEST_F(DemoJobCost, CostCodePickerLocatesAndSelects) {
  // Read in the picker's order, so codes[1] has to be row 2 when the window opens.
  const auto codes = query(db(), "SELECT CostCode FROM JCCODE ORDER BY CostCode");
  ASSERT_GE(codes.size(), 3u);
  JCCODE.clear();
  JCD.CostCode = codes[1][0];
  BoxDriver s;
  s.then([](Window& w) { EXPECT_EQ(w.control("?List").selected, 2); }).select_row("?List", codes[2][0]).press("?Select");
  GLOBALREQUEST = SelectRecord;
  klvjc::BROWSEJCCODE();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(JCD.CostCode.clipped(), codes[2][0]);
}

// The budget line picker lists cost codes and nothing else, for the invoice forms too (a
// change-order line is chosen in its own lookup), and a code typed that the job does not
// have lands on the next code.
TEST_F(DemoJobCost, BudgetLinePickerListsCostCodesAndItsLocatorFindsOnlyCodes) {
  const auto co = first(
      "SELECT d.JobID, d.CostCode FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID WHERE h.Status = 'Approved'"
      " ORDER BY d.CODID");
  ASSERT_EQ(co.size(), 2u);
  const std::string job = co[0], mask = co[1];
  const auto lines = query(db(), "SELECT EntryMask FROM JCCOST WHERE JobID = ? ORDER BY EntryMask, CostType", {job});
  // With a code "0300-M" this types "0300-M0", a text that no line begins with, so the locator has
  // to settle on the next code.
  const std::string typed = mask + "0";  // not a code of the job: it sorts right after `mask`
  std::string next;
  // Keeps the first code that sorts after the typed text, compared without case. `next` stays
  // empty if there is none, and then the job's last line is the expected one.
  for (const auto& l : lines)
    if (next.empty() && klv::rt::lower(l[0]) > klv::rt::lower(typed)) next = l[0];
  // The job whose lines are listed is passed in JOBFIELD, not in the JCCOST buffer, which is
  // cleared below.
  JOBFIELD = job;
  const auto selected_code = [](Window& w) {
    auto& list = w.control("?List");
    return klv::rt::clip(list.cell(list.selected, 1));
  };
  for (const char* marker : {"", "UpdateAPDetail"}) {
    SCOPED_TRACE(marker);
    REPORTFILTER = marker;
    JCCOST.clear();
    BoxDriver s;
    s.then([&](Window& w) {
       auto& list = w.control("?List");
       // An ASSERT, because the loop below indexes `lines` by row and must not run past its end.
       ASSERT_EQ(list.row_count(), static_cast<long>(lines.size()));
       for (long i = 1; i <= list.row_count(); ++i)
         EXPECT_EQ(klv::rt::clip(list.cell(i, 1)), lines[static_cast<std::size_t>(i - 1)][0]) << i;
     })
        .keys("?List", typed)
        .then([&](Window& w) { EXPECT_EQ(selected_code(w), next.empty() ? lines.back()[0] : next); })
        .press("?Select");
    GLOBALREQUEST = SelectRecord;
    // A marker value: after a choice the picker must have set TEST to 0, and a starting value of 0
    // would prove nothing.
    TEST = 77;
    klvjc::BROWSEJCCOST();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(JCC.EntryMask.clipped(), next.empty() ? lines.back()[0] : next);
    EXPECT_EQ(TEST, 0);
  }
}

TEST_F(DemoJobCost, BudgetLinePickerShowsTheJobsLinesWithoutTheirChangeOrders) {
  // A job with a counted change-order line, a pending or rejected one, and an inactive line.
  const auto co = first(
      "SELECT d.JobID, d.CostCode, d.CODID, h.ChangeOrderNo FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID"
      " WHERE h.Status = 'Approved' AND d.JobID IN (SELECT d2.JobID FROM JCCOD d2 JOIN JCCOH h2 ON h2.COID = d2.COID"
      " WHERE h2.Status IN ('Pending', 'Rejected')) ORDER BY d.CODID");
  // The row holds the job, the cost code, the line's id and the change-order number, in that
  // order.
  ASSERT_EQ(co.size(), 4u);
  const std::string job = co[0], mask = co[1];
  const auto lines = query(db(), "SELECT EntryMask FROM JCCOST WHERE JobID = ? ORDER BY EntryMask, CostType", {job});
  const auto counted = query(db(), "SELECT COUNT(*) FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID WHERE d.JobID = ?"
                                   " AND h.Status IN ('Approved', 'Internal')", {job});
  // The test relies on no line being inactive yet; otherwise the check that row 1 does not say
  // "Inactive" could fail on the demo's own data.
  ASSERT_TRUE(query(db(), "SELECT 1 FROM JCCOST WHERE Inactive = 1").empty());
  // Mark the job's last line inactive for the marker.
  JCCOST.clear();
  JCC.JobID = job;
  // Starts at the job's first line in key order. The loop below copies each line of the job until
  // another job or the end comes, so `inactive` ends up as the job's last line.
  ASSERT_EQ(JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType), 0);
  std::string last;
  JCCOST_Record inactive{};
  while (JCCOST.next() == 0 && JCC.JobID.clipped() == job) inactive = JCC;
  // After the loop the buffer no longer holds that line. It is put back and read again by its
  // RecordID, so that the put below changes the right record.
  JCC = inactive;
  ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
  JCC.Inactive = 1;
  ASSERT_EQ(JCCOST.put(), 0);

  JOBFIELD = job;
  REPORTFILTER = "UpdateAPDetail";
  JCCOST.clear();
  // The code the caller had typed; the list must open on it.
  JCC.EntryMask = mask;
  TEST = 77;
  {
    BoxDriver s;
    s.then([&](Window& w) {
       auto& list = w.control("?List");
       EXPECT_GT(std::stol(counted[0][0]), 0);
       EXPECT_EQ(list.row_count(), static_cast<long>(lines.size()));
       EXPECT_NE(list.row_text(list.selected).find(mask), std::string::npos);  // starts on the typed code
       // find_row gives 0 when no row matches, so this has to be checked before the number is used
       // as a row.
       const long at = list.find_row(inactive.EntryMask.clipped());
       ASSERT_GT(at, 0);
       EXPECT_NE(list.row_text(at).find("Inactive"), std::string::npos);
       EXPECT_EQ(list.row_text(1).find("Inactive"), std::string::npos);
       for (long i = 1; i <= list.row_count(); ++i) {
         EXPECT_EQ(list.row_text(i).find("Pending"), std::string::npos);
         EXPECT_EQ(list.row_text(i).find("Rejected"), std::string::npos);
       }
     }).press("?Close");
    GLOBALREQUEST = SelectRecord;
    klvjc::BROWSEJCCOST();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    // Walking the list must not disturb the caller: the typed code is still in the buffer, and
    // TEST keeps its 77 after a cancel where a choice sets it to 0.
    EXPECT_EQ(JCC.EntryMask.clipped(), mask);  // the caller's buffer
    EXPECT_EQ(TEST, 77);
  }
  // No change-order row: every row is a code.
  {
    BoxDriver s;
    s.then([&](Window& w) {
       auto& list = w.control("?List");
       // A row standing for a change order would have a blank code or show the change order's
       // number.
       for (long i = 1; i <= list.row_count(); ++i) {
         EXPECT_NE(klv::rt::clip(list.cell(i, 1)), "") << i;
         EXPECT_EQ(list.row_text(i).find("CO " + co[3]), std::string::npos) << list.row_text(i);
       }
     }).press("?Close");
    GLOBALREQUEST = SelectRecord;
    klvjc::BROWSEJCCOST();
  }
  // A budget line chosen: TEST 0.
  {
    BoxDriver s;
    s.select_row("?List", 1L).press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvjc::BROWSEJCCOST();
    EXPECT_EQ(TEST, 0);
    EXPECT_EQ(JCC.EntryMask.clipped(), lines[0][0]);
  }
  // The markers: the batch's labor filter leaves out the labor lines; lines with a
  // subcontractor.
  ASSERT_FALSE(query(db(), "SELECT 1 FROM JCCOST WHERE JobID = ? AND CostType = 'L'", {job}).empty());
  // Pairs each marker with the SQL condition that must give the same lines in the same order.
  struct Case {
    const char* marker;
    std::string typed;
    std::string where;
  } cases[] = {{"UpdateAPDetailFiltered", mask, "CostType <> 'L'"},
               {"UpdateAPSubInv", mask, "VendorNo <> 0"}};
  for (const Case& c : cases) {
    // The condition is fixed text from the table above and is joined into the statement; only the
    // job is bound.
    const auto want = query(db(), "SELECT EntryMask FROM JCCOST WHERE JobID = ?1 AND " + c.where + " ORDER BY EntryMask, CostType",
                            {job});
    // Two empty lists would be equal, so each marker needs at least one line to show.
    ASSERT_FALSE(want.empty()) << c.marker;
    JCCOST.clear();
    JCC.EntryMask = c.typed;
    REPORTFILTER = c.marker;
    BoxDriver s;
    s.then([&](Window& w) {
       auto& list = w.control("?List");
       std::vector<std::string> shown;
       for (long i = 1; i <= list.row_count(); ++i)
         if (!klv::rt::clip(list.cell(i, 1)).empty()) shown.push_back(klv::rt::clip(list.cell(i, 1)));
       std::vector<std::string> expected;
       for (const auto& r : want) expected.push_back(r[0]);
       EXPECT_EQ(shown, expected) << c.marker;
     }).press("?Close");
    GLOBALREQUEST = SelectRecord;
    klvjc::BROWSEJCCOST();
  }
  // The locator, under the labor filter: typed into its entry or into the list, it
  // highlights the first code beginning with the text; a labor code is not there to find.
  {
    const auto kept = query(db(), "SELECT EntryMask FROM JCCOST WHERE JobID = ? AND CostType <> 'L' ORDER BY EntryMask, CostType",
                            {job});
    const auto labor = query(db(), "SELECT EntryMask FROM JCCOST WHERE JobID = ? AND CostType = 'L' ORDER BY EntryMask", {job});
    ASSERT_GE(kept.size(), 3u);
    // The code before the last one, far enough down that the highlight has to move from row 1 to
    // reach it.
    const std::string far = kept[kept.size() - 2][0];
    // Typed in lower case to show that the locator finds a code whatever its case.
    const std::string low = klv::rt::lower(far);
    JCCOST.clear();
    REPORTFILTER = "UpdateAPDetailFiltered";
    const auto selected_code = [](Window& w) {
      auto& list = w.control("?List");
      return klv::rt::clip(list.cell(list.selected, 1));
    };
    BoxDriver s;
    s.then([&](Window& w) {
       // The window opens with the focus on the list, so keys work as a locator there without
       // going to the entry first.
       EXPECT_EQ(w.focus()->equate(), "?List");
       EXPECT_EQ(w.control("?List").selected, 1);
       // A labor code is missing from the list altogether, not just passed over by the locator.
       EXPECT_EQ(w.control("?List").find_row(labor[0][0]), 0);
     })
        .focus("?Locator")
        .keys("?Locator", low)
        .then([&](Window& w) {
          EXPECT_EQ(selected_code(w), far);
          // The highlight moves in the list while the person is still typing, so the focus must
          // stay in the entry.
          EXPECT_EQ(w.focus()->equate(), "?Locator");
        })
        .key("?Locator", klv::ui::Key::ctrl(klv::ui::Key::KeyA))
        .key("?Locator", klv::ui::Key::BackSpace)
        .then([&](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?Locator").screen), ""); })
        .keys("?Locator", labor[0][0])  // past every code before it: the next one kept
        .then([&](Window& w) { EXPECT_GT(selected_code(w), labor[0][0]); })
        .key("?List", klv::ui::Key::End)  // a move of its own starts the locator afresh
        .keys("?List", kept[1][0])
        .then([&](Window& w) {
          // The End key dropped the labor code typed before. If it had been kept, the new keys
          // would be added to it and this code would not be found.
          EXPECT_EQ(selected_code(w), kept[1][0]);
          EXPECT_EQ(klv::rt::clip(w.control("?Locator").screen), kept[1][0]);
        })
        .press("?Select");
    GLOBALREQUEST = SelectRecord;
    klvjc::BROWSEJCCOST();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(JCC.EntryMask.clipped(), kept[1][0]);
  }
  // Makes the line active again for the tests that share this company. The copy was taken before
  // the change, and its RecordID finds the record.
  JCC = inactive;
  ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
  JCC.Inactive = 0;
  ASSERT_EQ(JCCOST.put(), 0);
}

TEST_F(DemoJobCost, ChangeOrderPickerOffersOnlyCountedLinesAndReturnsItsThreeResults) {
  // In SQLite a condition is worth 0 or 1, so the sums count lines. The job needs a line that must
  // be left out and at least two that are offered, because the test starts on the second.
  const auto job = first(
      "SELECT d.JobID FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID GROUP BY d.JobID"
      " HAVING SUM(h.Status IN ('Pending', 'Rejected')) > 0 AND SUM(h.Status IN ('Approved', 'Internal')) > 1")[0];
  const auto counted = query(db(), "SELECT d.CODID, h.ChangeOrderNo, d.CostCode FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID"
                                   " WHERE d.JobID = ? AND h.Status IN ('Approved', 'Internal') ORDER BY d.CostCode, d.CODID",
                         {job});
  // Subcontract lines are told by the last letter of the cost code, S.
  const auto subs = query(db(), "SELECT d.CODID FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID WHERE d.JobID = ?"
                                " AND h.Status IN ('Approved', 'Internal') AND substr(d.CostCode, -1) = 'S'", {job});
  ASSERT_GE(counted.size(), 2u);
  // Starts on TEST's line; Select gives its id, number and cost code.
  JOBFIELD = job;
  // TEST carries the line's id both ways: the caller's current line going in, the chosen one
  // coming out.
  TEST = std::stol(counted[1][0]);
  {
    BoxDriver s;
    s.expect_window("Select a Change Order")
        .then([&](Window& w) {
          auto& list = w.control("?List");
          EXPECT_EQ(list.row_count(), static_cast<long>(counted.size()));
          EXPECT_EQ(list.selected, 2);
          for (long i = 1; i <= list.row_count(); ++i) {
            EXPECT_TRUE(list.cell(i, 3).find("Approved") == 0 || list.cell(i, 3).find("Internal") == 0) << list.row_text(i);
          }
        })
        .press("?Select");
    klvjc::LOOKUPCHANGEORDER();
    s.verify_done();
    // Nothing was moved, so Select returns the line it started on. JOBFIELD changes from the job
    // to the change-order number and REPORTFILTER to the cost code, so a caller that still needs
    // the job must keep its own copy.
    EXPECT_EQ(TEST, std::stol(counted[1][0]));
    EXPECT_EQ(JOBFIELD.clipped(), counted[1][1]);
    EXPECT_EQ(REPORTFILTER.clipped(), counted[1][2]);
    EXPECT_EQ(JCCOD.CODID, TEST);
  }
  // Cancelled: TEST 0, the rest as it was.
  JOBFIELD = job;
  REPORTFILTER = "kept";
  {
    BoxDriver s;
    s.press("?Close");
    klvjc::LOOKUPCHANGEORDER();
    // A cancel clears TEST, unlike in the budget line picker, which leaves it alone. The 0 is the
    // caller's sign that no line was chosen.
    EXPECT_EQ(TEST, 0);
    EXPECT_EQ(JOBFIELD.clipped(), job);
    EXPECT_EQ(REPORTFILTER.clipped(), "kept");
  }
  // Subcontract lines only.
  ACCOUNTFIELD = "SubOnly";
  BoxDriver s;
  s.then([&](Window& w) {
     auto& list = w.control("?List");
     EXPECT_EQ(list.row_count(), static_cast<long>(subs.size()));
     for (long i = 1; i <= list.row_count(); ++i) EXPECT_EQ(klv::rt::clip(list.cell(i, 4)).back(), 'S');
   }).press("?Close");
  klvjc::LOOKUPCHANGEORDER();
}

TEST_F(DemoJobCost, ManagerNoticeNamesTheUsersJobs) {
  const auto jobs = query(db(), "SELECT m.JobID FROM JCMANAGER m JOIN USERFILE u ON u.EmployeeID = m.EmployeeID"
                                " WHERE u.UserID = 'PMG' ORDER BY m.JobID");
  ASSERT_FALSE(jobs.empty());
  USERID = "PMG";
  USERFILE.clear();
  // The user buffer holds someone else on purpose. The text must follow USERID, and the buffer
  // must come back unchanged.
  USR.UserID = "XYZ";
  const std::string text = klvjc::ForceManagerText();
  for (const auto& j : jobs) EXPECT_NE(text.find(j[0]), std::string::npos) << text;
  // A job that PMG does not manage, to show that the notice does not simply name every job.
  const auto other = first("SELECT JobID FROM JCHEADER WHERE JobID NOT IN (SELECT m.JobID FROM JCMANAGER m JOIN USERFILE u"
                           " ON u.EmployeeID = m.EmployeeID WHERE u.UserID = 'PMG')");
  ASSERT_FALSE(other.empty());
  // The mark after the id shows where it ends, so an id that is only the beginning of a longer one
  // is not taken for a match: "J1," is not found in "J12,".
  EXPECT_EQ(text.find(other[0] + ","), std::string::npos);
  EXPECT_EQ(text.find(other[0] + "."), std::string::npos);
  BoxDriver s;
  s.answer("&OK", "only the jobs you manage");
  klvjc::DISPLAYFORCEMANAGERMESSAGE();
  s.verify_done();
  EXPECT_EQ(USR.UserID.clipped(), "XYZ");  // the user buffer as it was
}

}  // namespace

namespace {

using namespace siblings_test;
using namespace klvdata;
using klv::ui::Window;

// The picker pattern itself: a range from a global, a joined file's columns and filter
// on a bound value (quotes and all), the start on the buffer, the hook for results beyond
// the buffer, and the buffers a Close leaves.
class PickerPattern : public CompanyTest {};

TEST_F(PickerPattern, RangeJoinBoundFilterStartHookAndBuffers) {
  struct Co {
    const char* job;
    klv::rt::Long coid;
    const char* number;
    const char* status;
    const char* description;
  };
  // CO-1 is the only one that passes for J1. Each of the others fails one condition: CO-2 has
  // another description, CO-3 is rejected and CO-9 belongs to another job.
  const Co heads[] = {{"J1", 1, "CO-1", "Approved", "O'Brien's \"extra\" work"},
                      {"J1", 2, "CO-2", "Approved", "Plain work"},
                      {"J1", 3, "CO-3", "Rejected", "O'Brien's \"extra\" work"},
                      {"J2", 4, "CO-9", "Approved", "O'Brien's \"extra\" work"}};
  klv::rt::Long codid = 0;
  for (const Co& h : heads) {
    JCCOH_FILE.clear();
    JCCOH.COID = h.coid;
    JCCOH.JobID = h.job;
    JCCOH.ChangeOrderNo = h.number;
    JCCOH.Status = h.status;
    JCCOH.Description = h.description;
    ASSERT_EQ(JCCOH_FILE.add(), 0);
    for (const char* code : {"100M", "200S"}) {
      JCCOD_FILE.clear();
      JCCOD.CODID = ++codid;
      JCCOD.COID = h.coid;
      JCCOD.JobID = h.job;
      JCCOD.CostCode = code;
      ASSERT_EQ(JCCOD_FILE.add(), 0);
    }
  }
  const std::string wanted = "O'Brien's \"extra\" work";
  // Builds a fresh picker for each run, so the three runs below share no state through it.
  auto picker = [&] {
    siblings::Picker p{"Lines", &JCCOD_FILE, &JCCOD_FILE.KeyJobCostCode, "",
                       {{"Line", "JCCOD:CODID", "@n5", 30},
                        {"Change Order", "JCCOH:ChangeOrderNo", "@s10", 50},
                        {"Cost Code", "JCCOD:CostCode", "@s14", 50}}};
    // The job is read through a function when the picker runs, so changing JOBFIELD to J2 later is
    // enough to move the range.
    p.ranges = {{"JCCOD:JobID", [] { return klv::rt::Value(JOBFIELD.clipped()); }}};
    // Each line brings in the header whose COID it holds. The change-order column and both
    // conditions of the filter depend on this join.
    p.joins = {{&JCCOH_FILE, &JCCOH_FILE.KeyCOID, {"JCCOD:COID"}}};
    // The filter names bound values and does not contain them, so the quotes of both kinds in the
    // description cannot break the expression.
    p.filter = "JCCOH:Description = PickText AND JCCOH:Status = PickStatus";
    p.bindings = {{"PickText", [wanted] { return klv::rt::Value(wanted); }},
                  {"PickStatus", [] { return klv::rt::Value("Approved"); }}};
    // Runs after a choice, with the chosen line in the buffer, and hands on a result that the
    // buffers alone do not carry.
    p.chosen = [] { TEST = JCCOD.CODID; };
    return p;
  };
  JOBFIELD = "J1";
  JCCOD_FILE.clear();
  JCCOD.JobID = "J1";
  JCCOD.CostCode = "200S";
  TEST = 0;
  {
    BoxDriver s;
    s.then([](Window& w) {
       auto& list = w.control("?List");
       ASSERT_EQ(list.row_count(), 2);  // J1's lines of CO-1 only
       EXPECT_EQ(list.row_text(1), "1 | CO-1 | 100M");
       EXPECT_EQ(list.row_text(2), "2 | CO-1 | 200S");
       EXPECT_EQ(list.selected, 2);  // the buffer's cost code
     }).press("?Select");
    GLOBALREQUEST = SelectRecord;
    siblings::RunPicker(picker());
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(TEST, 2);
    EXPECT_EQ(JCCOD.CODID, 2);
    EXPECT_EQ(JCCOH.ChangeOrderNo, "CO-1");  // the joined record too
  }
  // Close: both buffers as the caller left them; the hook does not run.
  JCCOD_FILE.clear();
  // Both the listed file's buffer and the joined file's get a marker, since loading the list reads
  // records of both.
  JCCOD.CostCode = "KEEP";
  JCCOH_FILE.clear();
  JCCOH.Description = "KEEP";
  TEST = 0;
  {
    BoxDriver s;
    // A row is highlighted first, so the test shows that Close discards it and does not return it.
    s.select_row("?List", 1L).press("?Close");
    GLOBALREQUEST = SelectRecord;
    siblings::RunPicker(picker());
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    EXPECT_EQ(JCCOD.CostCode, "KEEP");
    EXPECT_EQ(JCCOH.Description, "KEEP");
    EXPECT_EQ(TEST, 0);
  }
  // Looking only: no Select, Close cancels.
  JOBFIELD = "J2";
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_TRUE(w.control("?Select").hidden);
     EXPECT_EQ(w.control("?List").row_count(), 2);
     EXPECT_EQ(w.control("?List").row_text(1), "7 | CO-9 | 100M");
   }).press("?Close");
  GLOBALREQUEST = ViewRecord;
  siblings::RunPicker(picker());
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

}  // namespace
