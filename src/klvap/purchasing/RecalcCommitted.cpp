// The committed-cost recalculation and its window: every open purchase order line counted
// once by the committed-cost rule onto its budget line and change-order line, the orders'
// invoiced totals summed again and their lines renumbered.
#include "klvap/purchasing/RecalcCommitted.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "klvap/shared/ProceedWindow.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvmisc/committed_cost.hpp"

namespace klvap {

using namespace klvdata;

namespace {

// A budget line's identity as the lines name it: job and cost code entry.
std::string BudgetKey(std::string_view job, std::string_view cost_code) {
  // Both parts are clipped so that padding cannot keep a line from its budget line. The separator
  // keeps job "1" with code "23" apart from job "12" with code "3".
  std::string key(klv::rt::clip(job));
  key += '\x1f';
  key += klv::rt::clip(cost_code);
  return key;
}

// What the open lines commit to one budget line: in all, and per change-order line named.
struct Commitment {
  // Amounts are held in the decimal's whole units, as units() and set_units() use them, so sums
  // and comparisons are exact. The total already includes the change-order amounts, and one
  // change-order line may appear in the list several times.
  std::int64_t total = 0;
  std::vector<std::pair<klv::rt::Long, std::int64_t>> change_orders;
};

// An order's invoiced totals and its lines (id, number) in line order.
struct Order {
  klv::rt::Decimal<15, 2> quantity{};
  klv::rt::Decimal<15, 2> amount{};
  std::vector<std::pair<klv::rt::Long, klv::rt::Long>> lines;
};

// Turns finished rows into whole percentages and calls back only when the figure changes. With 400
// rows, steps 1 to 3 stay at 0 and step 4 reports 1. It keeps a reference to the caller's
// function, which must outlive it.
class Progress {
 public:
  Progress(const std::function<void(int)>& tell, std::int64_t total) : tell_(tell), total_(total) {
    if (tell_) tell_(0);
  }
  void step() {
    ++done_;
    // Without a callback there is nothing to tell, and the check on the total prevents a division
    // by zero.
    if (!tell_ || total_ <= 0) return;
    const int percent = static_cast<int>(done_ * 100 / total_);
    if (percent != shown_) tell_(shown_ = percent);
  }

 private:
  const std::function<void(int)>& tell_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  int shown_ = 0;
};

void Failed(const char* what) { klv::ui::message(klv::db::error() + what); }

}  // namespace

int RecalculateCommittedCosts(bool renumber, const std::function<void(int percent)>& progress) {
  // The scans below load row after row into these shared record buffers, so each is guarded for
  // the caller. The guards are declared before the transaction and therefore end after it.
  klv::abc::BufferGuard keepBudget(JCC);
  klv::abc::BufferGuard keepChangeOrder(JCCOD);
  klv::abc::BufferGuard keepOrder(POM);
  klv::abc::BufferGuard keepLine(POD);
  klv::db::Transaction tx;
  // The files are claimed before the first read, because the sums gathered below must still hold
  // when the rows are written.
  if (const int rc = tx.begin(5, {&JCCOST, &POMASTER, &JCCOD_FILE, &PODETAIL}); rc != 0) return rc;

  // The orders on file; lines of an order that is not are not counted.
  std::unordered_map<klv::rt::Long, Order> orders;
  POMASTER.clear();
  // Each order starts with zero totals, so one without lines has its invoiced figures set to zero
  // later.
  for (int rc = POMASTER.set(); rc == 0 && POMASTER.next() == 0;) orders.try_emplace(POM.POID);
  // The total has one step for each row of the four passes that call step(). The scan that only
  // collects change-order ids is not counted.
  Progress shown(progress, JCCOST.records() + JCCOD_FILE.records() + static_cast<std::int64_t>(orders.size()) +
                               PODETAIL.records());

  // The lines, in line order: invoiced totals, numbering and what each commits.
  std::unordered_map<std::string, Commitment> commitments;
  PODETAIL.clear();
  for (int rc = PODETAIL.set(PODETAIL.KeyPOID); rc == 0 && PODETAIL.next() == 0;) {
    shown.step();
    const auto order = orders.find(POD.POID);
    if (order == orders.end()) continue;
    Order& o = order->second;
    o.lines.emplace_back(POD.DetailID, POD.SequenceNo);
    o.quantity += POD.QtyInvoiced;
    o.amount += POD.AmountInvoiced;
    const std::int64_t commits = klvmisc::LineCommits(POD);
    // This test comes after the invoiced sums and the line list, so a line that commits nothing or
    // has no job still counts for its order's totals and numbering.
    if (commits == 0 || POD.JobID.blank()) continue;
    Commitment& c = commitments[BudgetKey(POD.JobID.view(), POD.CostCode.view())];
    c.total += commits;
    // The amount is counted in both figures: lines of 500 and 200 units, the second naming a
    // change-order line, give a total of 700 with 200 of it on change orders.
    if (POD.CODID != 0) c.change_orders.emplace_back(POD.CODID, commits);
  }

  // The change-order lines on file.
  std::unordered_set<klv::rt::Long> change_order_lines;
  // The ids are needed before the budget pass: an amount naming a change-order line that is not on
  // file stays in the budget line's total but goes into neither change-order figure.
  JCCOD_FILE.clear();
  for (int rc = JCCOD_FILE.set(); rc == 0 && JCCOD_FILE.next() == 0;) change_order_lines.insert(JCCOD.CODID);

  // The budget lines: the first of a job and cost code (in the order a line's lookup finds
  // it) takes what the lines commit to it, every other one holds nothing.
  std::unordered_map<klv::rt::Long, std::int64_t> on_change_orders;
  std::unordered_set<std::string> met;
  JCCOST.clear();
  for (int rc = JCCOST.set(JCCOST.KeyJobCodeType); rc == 0 && JCCOST.next() == 0;) {
    shown.step();
    std::int64_t total = 0, change_orders = 0;
    std::string key = BudgetKey(JCC.JobID.view(), JCC.EntryMask.view());
    // The lookup must come before the insert, which moves the key away. The insert succeeds once
    // per key, so a second budget line with the same job and cost code keeps the zeros set above.
    if (const auto c = commitments.find(key); c != commitments.end() && met.insert(std::move(key)).second) {
      total = c->second.total;
      for (const auto& [line, amount] : c->second.change_orders)
        if (change_order_lines.count(line)) {
          change_orders += amount;
          on_change_orders[line] += amount;
        }
    }
    if (JCC.CommittedCost.units() == total && JCC.ChangeOrderCommitted.units() == change_orders) continue;
    JCC.CommittedCost.set_units(total);
    JCC.ChangeOrderCommitted.set_units(change_orders);
    if (JCCOST.put() != 0) Failed(" Saving JCCost");
  }

  JCCOD_FILE.clear();
  for (int rc = JCCOD_FILE.set(); rc == 0 && JCCOD_FILE.next() == 0;) {
    shown.step();
    const auto c = on_change_orders.find(JCCOD.CODID);
    // A change-order line that received nothing is set to 0, which clears whatever an earlier
    // state left there.
    const std::int64_t total = c == on_change_orders.end() ? 0 : c->second;
    if (JCCOD.CommittedCost.units() == total) continue;
    JCCOD.CommittedCost.set_units(total);
    if (JCCOD_FILE.put() != 0) Failed(" Saving JCCOD");
  }

  POMASTER.clear();
  for (int rc = POMASTER.set(); rc == 0 && POMASTER.next() == 0;) {
    shown.step();
    const auto order = orders.find(POM.POID);
    if (order == orders.end()) continue;  // added meanwhile: not possible within the transaction
    const Order& o = order->second;
    if (POM.QuantityReconciled.units() != o.quantity.units() || POM.AmountReconciled.units() != o.amount.units()) {
      POM.QuantityReconciled = o.quantity;
      POM.AmountReconciled = o.amount;
      if (POMASTER.put() != 0) Failed(" Saving POMaster");
    }
    if (!renumber) continue;
    // The position in the list gives the new number: lines numbered 1, 3, 4 become 1, 2, 3, and
    // the first is not written.
    for (std::size_t i = 0; i < o.lines.size(); ++i) {
      const auto number = static_cast<klv::rt::Long>(i + 1);
      if (o.lines[i].second == number) continue;
      // The line scan has long moved on, so the whole line is read again by its id before the
      // number is changed. Otherwise the put would write whatever the buffer last held.
      PODETAIL.clear();
      POD.DetailID = o.lines[i].first;
      if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
      POD.SequenceNo = number;
      PODETAIL.put();
    }
  }
  return tx.commit();
}

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

struct RecalcWindow : ProceedWindow {
  RecalcWindow() : ProceedWindow("Recalculate Committed Costs") {}
  klv::rt::Byte PercentComplete = 0;
  // Starts at 1, so the check box opens ticked and the lines are renumbered unless the user clears
  // it.
  klv::rt::Byte Renumber = 1;

  Level Init() override {
    Request = GLOBALREQUEST;
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"RecalcCommitted", "html/PO_Recalculate_Committed_Costs.htm", "po.ico"});
    AddProgress("This procedure will recalculate all committed costs to open jobs from currently open Purchase Orders.",
                20, klv::rt::ref(PercentComplete));
    w.add(ControlKind::Check, "?Renumber", "Restore Correct PO Line Item Numbering")
        .bind(klv::rt::ref(Renumber))
        .place(8, 78, 204, 10);
    w.place.width = 220;
    w.place.height = 94;
    Open();
    return Level::Benign;
  }

  void Show(int percent) {
    PercentComplete = static_cast<klv::rt::Byte>(percent);
    ShowBar(percent);
  }

  void Proceed() override {
    Update();
    int rc = 0;
    {
      // The inner block ends the wait cursor before a message is shown. The three controls are
      // disabled first, so the run cannot be started again or its option changed midway.
      klv::ui::WaitCursor wait;
      for (const char* c : {"?Proceed", "?Close", "?Renumber"}) w.control(c).disabled = true;
      rc = RecalculateCommittedCosts(Renumber != 0, [this](int percent) { Show(percent); });
    }
    // These codes have a message of their own that suggests trying again; any other failure shows
    // the database's error text.
    if (rc == klv::db::FileLocked || rc == klv::db::TransactionActive) {
      klv::ui::message("The committed costs could not be recalculated: another station is writing purchase orders or "
                       "job costs.|Nothing has been changed. Please try again when they are done.",
                       "Recalculate Committed Costs", klv::ui::MessageIcon::Exclamation, "&OK");
    } else if (rc != 0) {
      klv::ui::message(klv::db::error() + "|Nothing has been changed.", "Recalculate Committed Costs",
                       klv::ui::MessageIcon::Exclamation, "&OK");
    } else {
      klv::ui::message("The recalculation process has been completed.", "Process Complete-",
                       klv::ui::MessageIcon::None, "&OK");
      // Only a finished run sets this response, while the window closes after a failure too.
      Response = RequestCompleted;
    }
    w.post(Event::CloseWindow);
  }
};

}  // namespace

void RecalcCommitted() { RunForResponse<RecalcWindow>(); }

}  // namespace klvap
