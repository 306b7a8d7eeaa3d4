// The committed-cost recalculation: each open line counted once by the committed-cost rule
// onto its budget line and change-order line whatever the figures held, the orders'
// invoiced totals, the renumbering, and the window (done, closed, refused without its
// transaction).
#include "klvap/purchasing/RecalcCommitted.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_recalc_committed_test {
using namespace ::po_test;

namespace po_test {
namespace {

struct Figures {
  std::string committed, change_orders;
  bool operator==(const Figures&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Figures& f) { return o << f.committed << " / " << f.change_orders; }

class RecalcCommittedTest : public POTest {
 protected:
  static void budget(const char* job, const char* code, const char* committed = "0", const char* change_orders = "0") {
    JCCOST.clear();
    JCC.RecordID = std::string(job) + "|" + code;
    JCC.JobID = job;
    JCC.EntryMask = code;
    JCC.CommittedCost = std::string_view(committed);
    JCC.ChangeOrderCommitted = std::string_view(change_orders);
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  static void change_order_line(klv::rt::Long id, const char* job, const char* code, const char* committed = "0") {
    JCCOD_FILE.clear();
    JCCOD.CODID = id;
    JCCOD.JobID = job;
    JCCOD.CostCode = code;
    JCCOD.CommittedCost = std::string_view(committed);
    ASSERT_EQ(JCCOD_FILE.add(), 0) << JCCOD_FILE.error();
  }
  // A "Job" line (or of the type given) of order `poid`.
  static void job_line(klv::rt::Long detail, klv::rt::Long poid, klv::rt::Long seq, const char* job, const char* code,
                       const char* total, const char* invoiced = "0", const char* ordered = "1",
                       const char* qty_invoiced = "0", int reconciliation = 0, klv::rt::Long cod = 0,
                       const char* type = "Job") {
    PODETAIL.clear();
    POD.DetailID = detail;
    POD.POID = poid;
    POD.SequenceNo = seq;
    POD.DetailType = type;
    POD.JobID = job;
    POD.CostCode = code;
    POD.TotalAmount = std::string_view(total);
    POD.AmountInvoiced = std::string_view(invoiced);
    POD.QtyOrdered = std::string_view(ordered);
    POD.QtyInvoiced = std::string_view(qty_invoiced);
    POD.Reconciliation = static_cast<klv::rt::Byte>(reconciliation);
    POD.CODID = cod;
    ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
  }
  static Figures figures(const char* job, const char* code) {
    JCCOST.clear();
    JCC.RecordID = std::string(job) + "|" + code;
    EXPECT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
    return {JCC.CommittedCost.to_string(), JCC.ChangeOrderCommitted.to_string()};
  }
  static std::string on_change_order(klv::rt::Long id) {
    JCCOD_FILE.clear();
    JCCOD.CODID = id;
    EXPECT_EQ(JCCOD_FILE.get(JCCOD_FILE.KeyCODID), 0);
    return JCCOD.CommittedCost.to_string();
  }
  static std::vector<klv::rt::Long> numbers_of(klv::rt::Long poid) {
    std::vector<klv::rt::Long> out;
    PODETAIL.clear();
    POD.POID = poid;
    PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID);
    while (PODETAIL.next() == 0 && POD.POID == poid) out.push_back(POD.DetailID * 100 + POD.SequenceNo);
    return out;
  }

  // Two orders over budget lines whose figures are stale in every way, and lines of every
  // kind the rule tells apart.
  void company() {
    po(1, "1001");
    add_po();
    po(2, "1002");
    add_po();
    budget("J100", "100-M", "999.00", "5.00");  // stale: rebuilt from its lines
    budget("J100", "200-L", "0", "500.00");     // committed 0, a change-order share left
    budget("J100", "300-S", "300.00");          // no line commits to it
    change_order_line(7, "J100", "200-L", "45.00");
    change_order_line(8, "J100", "300-S", "12.00");
    job_line(11, 1, 1, "J100", "100-M", "100.00");                             // open: 100.00
    job_line(12, 1, 2, "J100", "100-M", "80.00", "30.00", "2", "1");           // part invoiced: 50.00
    job_line(13, 1, 3, "J100", "100-M", "70.00", "0", "3", "3");               // fully invoiced by quantity
    job_line(14, 1, 4, "J100", "100-M", "60.00", "10.00", "1", "0.5", 2);     // reconciled 2
    job_line(15, 1, 5, "J100", "100-M", "40.00", "55.00", "2", "1");           // over-invoiced: -15.00
    job_line(16, 1, 6, "J100", "100-M", "25.00", "0", "1", "0", 0, 0, "G/L Account");
    job_line(17, 1, 7, "J100", "100-M", "25.00", "0", "1", "0", 0, 0, "Inventory");
    job_line(21, 2, 1, "J100", "200-L", "200.00", "0", "1", "0", 0, 7);        // change-order line 7
    job_line(22, 2, 2, "J100", "200-L", "20.00", "0", "1", "0", 0, 99);        // names no change-order line
    job_line(23, 2, 3, "J999", "100-M", "33.00", "0", "1", "0", 0, 8);         // no budget line: nothing anywhere
    job_line(31, 9, 1, "J100", "300-S", "44.00");                              // its order is gone: not counted
  }
};

TEST_F(RecalcCommittedTest, EachOpenLineCountsOnceByTheRuleWhateverTheFiguresHeld) {
  company();
  ASSERT_EQ(klvap::RecalculateCommittedCosts(false), 0);
  EXPECT_EQ(figures("J100", "100-M"), (Figures{"135", "0"}));
  EXPECT_EQ(figures("J100", "200-L"), (Figures{"220", "200"}));
  EXPECT_EQ(figures("J100", "300-S"), (Figures{"0", "0"}));
  EXPECT_EQ(on_change_order(7), "200");
  EXPECT_EQ(on_change_order(8), "0");
  const POMASTER_Record one = read_po(1);
  EXPECT_EQ(one.QuantityReconciled.to_string(), "5.5");
  EXPECT_EQ(one.AmountReconciled.to_string(), "95");
  EXPECT_EQ(read_po(2).AmountReconciled.to_string(), "0");
  // A second run finds every figure right and writes nothing: a row read before it (through
  // the alias, which keeps its own record) can still be put.
  JCCOSTALIAS.clear();
  JCC1.RecordID = "J100|100-M";
  ASSERT_EQ(JCCOSTALIAS.get(JCCOSTALIAS.KeyRecordID), 0);
  ASSERT_EQ(klvap::RecalculateCommittedCosts(true), 0);
  JCC1.CostToDate = 1;
  EXPECT_EQ(JCCOSTALIAS.put(), 0);
  EXPECT_FALSE(klv::db::in_transaction());
}

TEST_F(RecalcCommittedTest, LinesAreRenumberedOnlyWhenAsked) {
  po(1, "1001");
  add_po();
  job_line(11, 1, 2, "J100", "100-M", "1.00");
  job_line(12, 1, 3, "J100", "100-M", "1.00");
  job_line(13, 1, 3, "J100", "100-M", "1.00");
  ASSERT_EQ(klvap::RecalculateCommittedCosts(false), 0);
  EXPECT_EQ(numbers_of(1), (std::vector<klv::rt::Long>{1102, 1203, 1303}));
  ASSERT_EQ(klvap::RecalculateCommittedCosts(true), 0);
  EXPECT_EQ(numbers_of(1), (std::vector<klv::rt::Long>{1101, 1202, 1303}));
}

TEST_F(RecalcCommittedTest, ProceedRecalculatesAndSaysSoCloseChangesNothing) {
  budget("J100", "100-M", "999.00");
  {
    klv::ui::ScriptDriver script;
    script.press("?Close");
    klvap::RecalcCommitted();
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    EXPECT_EQ(figures("J100", "100-M").committed, "999");
  }
  klv::ui::ScriptDriver script;
  script.then([](klv::ui::Window& w) {
          EXPECT_EQ(w.title, "Recalculate Committed Costs");
          EXPECT_EQ(w.control("?Renumber").text, "Restore Correct PO Line Item Numbering");
        })
      .press("?Proceed")
      .answer("&OK", "The recalculation process has been completed.");
  klvap::RecalcCommitted();
  script.verify_done();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].title, "Process Complete-");
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(figures("J100", "100-M").committed, "0");
}

// Another station holds its transaction on the lines: the run says so and writes nothing.
TEST_F(RecalcCommittedTest, WithoutItsTransactionItSaysSoAndWritesNothing) {
  budget("J100", "100-M", "999.00");
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, done = false;
  std::thread station([&] {
    {
      klv::db::Transaction tx;
      EXPECT_EQ(tx.begin(1, {&PODETAIL}), 0);
      PODETAIL.clear();
      POD.POID = 5;
      EXPECT_EQ(PODETAIL.add(), 0);
      std::unique_lock l(m);
      holding = true;
      cv.notify_all();
      cv.wait(l, [&] { return done; });
    }
    klv::db::release_thread();
  });
  {
    std::unique_lock l(m);
    cv.wait(l, [&] { return holding; });
  }
  klv::ui::ScriptDriver script;
  script.press("?Proceed").answer("&OK", "Nothing has been changed.");
  klvap::RecalcCommitted();
  script.verify_done();
  {
    std::lock_guard l(m);
    done = true;
  }
  cv.notify_all();
  station.join();
  EXPECT_EQ(figures("J100", "100-M").committed, "999");
  EXPECT_NE(GLOBALRESPONSE, RequestCompleted);
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_recalc_committed_test
