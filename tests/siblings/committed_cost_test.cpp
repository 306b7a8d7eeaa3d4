// The committed-cost rule of a purchase order line and the move of a budget line's
// commitment, with and without its change-order line.
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "siblings/klvmisc/committed_cost.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
using Amount = klv::rt::Decimal<15, 2>;
using Quantity = klv::rt::Decimal<15, 4>;

// Builds a detail line in memory only; nothing is added to PODETAIL. The numbers are whole units,
// so Amount(500) later reads back as 50000 hundredths. Job J1 and code 0300-M match the budget
// line of CommittedCostMove, which is how MoveLineCommitment finds a line to move.
PODETAIL_Record Line(const char* type, int reconciliation, long ordered, long invoiced, long total, long billed) {
  PODETAIL_Record l{};
  l.DetailType = type;
  l.Reconciliation = static_cast<klv::rt::Byte>(reconciliation);
  l.QtyOrdered = Quantity(ordered);
  l.QtyInvoiced = Quantity(invoiced);
  l.TotalAmount = Amount(total);
  l.AmountInvoiced = Amount(billed);
  l.JobID = "J1";
  l.CostCode = "0300-M";
  return l;
}

// Each row gives a line and the hundredths it must commit. The second row is the partial case: 500
// ordered less 200 invoiced leaves 300.00, or 30000.
TEST(CommittedCostRule, OnlyOpenJobLinesCommitWhatIsNotInvoiced) {
  struct Case {
    const char* type;
    int reconciliation;
    long ordered, invoiced, total, billed;
    std::int64_t commits;
  } cases[] = {
      {"Job", 0, 10, 0, 500, 0, 50000},
      {"job", 1, 10, 4, 500, 200, 30000},        // the type is read without case
      {"Job", 2, 10, 4, 500, 200, 0},            // reconciled by hand
      {"Job", 1, 10, 10, 600, 500, 0},           // fully invoiced, though the amount is over
      {"G/L Account", 0, 10, 0, 500, 0, 0},
      {"Equipment", 0, 10, 0, 500, 0, 0},
      {"Inventory", 0, 10, 0, 500, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(klvmisc::LineCommits(Line(c.type, c.reconciliation, c.ordered, c.invoiced, c.total, c.billed)),
              c.commits)
        << c.type << " " << c.reconciliation << " " << c.ordered << "/" << c.invoiced;
}

using Pair = std::pair<std::int64_t, std::int64_t>;

// Starts each test with one budget line that has 100.00 committed and one change-order line, id 7,
// for the same job and code. Expected figures are therefore 10000 plus the moves made so far.
class CommittedCostMove : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    JCCOST.clear();
    JCC.RecordID = "J1        0300      M";
    JCC.JobID = "J1";
    JCC.EntryMask = "0300-M";
    JCC.CommittedCost = Amount(100);
    ASSERT_EQ(JCCOST.add(), 0);
    JCCOD_FILE.clear();
    JCCOD.CODID = 7;
    JCCOD.JobID = "J1";
    JCCOD.CostCode = "0300-M";
    ASSERT_EQ(JCCOD_FILE.add(), 0);
  }
  // Reads the budget line back from the file: the buffer is cleared and refilled by key, so
  // figures left in memory cannot pass for saved ones. The pair is the line's whole commitment,
  // then the part owed to change orders.
  static std::pair<std::int64_t, std::int64_t> Budget() {
    JCCOST.clear();
    JCC.JobID = "J1";
    JCC.EntryMask = "0300-M";
    EXPECT_EQ(JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType), 0);
    EXPECT_EQ(JCCOST.next(), 0);
    return {JCC.CommittedCost.units(), JCC.ChangeOrderCommitted.units()};
  }
  static std::int64_t ChangeOrderLine() {
    JCCOD_FILE.clear();
    JCCOD.CODID = 7;
    EXPECT_EQ(JCCOD_FILE.get(JCCOD_FILE.KeyCODID), 0);
    return JCCOD.CommittedCost.units();
  }
};

TEST_F(CommittedCostMove, MovesTheBudgetLineAndAChangeOrderLineOnlyWhenItExists) {
  // Change order 0 moves the budget line alone: 10000 + 2500 = 12500.
  EXPECT_EQ(klvmisc::MoveCommitment("J1", "0300-M", 0, 2500), "");
  EXPECT_EQ(Budget(), Pair(12500, 0));
  EXPECT_EQ(klvmisc::MoveCommitment("J1", "0300-M", 7, -500), "");
  EXPECT_EQ(Budget(), Pair(12000, -500));
  EXPECT_EQ(ChangeOrderLine(), -500);
  // A change-order line that is not on file: the budget line still moves, nothing else.
  EXPECT_EQ(klvmisc::MoveCommitment("J1", "0300-M", 99, 1000), "");
  EXPECT_EQ(Budget(), Pair(13000, -500));
  // No budget line for the job and code: nothing moves, nothing fails.
  EXPECT_EQ(klvmisc::MoveCommitment("J2", "0300-M", 7, 1000), "");
  EXPECT_EQ(klvmisc::MoveCommitment("J1", "0400-M", 7, 1000), "");
  EXPECT_EQ(Budget(), Pair(13000, -500));
  EXPECT_EQ(ChangeOrderLine(), -500);
}

TEST_F(CommittedCostMove, ALinesMoveIsWhatItCommitsNowLessWhatItCommittedBefore) {
  PODETAIL_Record before = Line("Job", 0, 10, 0, 500, 0);
  PODETAIL_Record after = Line("Job", 1, 10, 4, 500, 200);
  EXPECT_EQ(klvmisc::MoveLineCommitment(before, after), "");
  // The line committed 50000 before and 30000 after, so the move is -20000. The budget line goes
  // to -10000: the result is not held at zero.
  EXPECT_EQ(Budget().first, 10000 - 20000);
  before = after;
  after.QtyInvoiced = Quantity(10);
  after.Reconciliation = 2;
  EXPECT_EQ(klvmisc::MoveLineCommitment(before, after), "");
  // The second move starts from the 30000 still committed and ends at 0, so both moves together
  // take off the full 50000.
  EXPECT_EQ(Budget().first, 10000 - 50000);
}

}  // namespace
