// Two stations (processes with host names of their own) giving orders one number: the
// order form with a typed or an automatic number, and the duplicate of an order, one
// station held at its window while the other saves, or both brought to OK at once. The
// second save of a number refuses ("Purchase Order Alredy Exists"), writes nothing and
// leaves the order on the form; the orders on file carry each number once. On the database
// server too (klvap_order_numbers).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "klvap/purchasing/DuplicatePO.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "po_actions_fixture.hpp"
#include "support/held_station.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_number_stations_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace pm = klvap::purchasing;

// The form's script, whichever way the save goes: a refusal of the number is answered and
// the form cancelled; what was refused is kept.
class OrderScript : public ScriptDriver {
 public:
  std::string refused;
  int message(const klv::ui::MessageBox& box) override {
    if (box.text.find("Alredy Exists") == std::string::npos) return ScriptDriver::message(box);
    refused = box.text;
    press("?Cancel");
    return box.answers.empty() ? 1 : box.answers.front();
  }
};

class OrderNumberStationsTest : public POActionsTest {
 protected:
  // Starts the station `name`: it opens the company and runs `work`, which calls `hold`
  // where it is to wait for the word; `End` answers what `work` answered.
  klv_test::AnsweringStation Start(const std::string& name, const klv_test::AnsweringWork& work) {
    return klv_test::StartAnsweringStation(name, root, [&](const std::function<void()>& hold) {
      klvdata::open_company(root / "co");
      USERID = "TST";
      std::string said = work(hold);
      klvdata::close_company();
      return said;
    });
  }

  // A new order on the form for vendor 100, under `typed` (or the automatic number when
  // empty), held before OK: "saved <number>" or "refused <text>".
  static std::string OrderForm(const std::string& typed, const std::function<void()>& hold) {
    OrderScript script;
    std::string number;
    script.type("?EnteredVendor", "100");
    if (!typed.empty()) script.type("?POM:PONumber", typed);
    script.then([&](Window&) {
            number = clip(POM.PONumber);
            hold();
          })
        .press("?OK")
        .answer("&Yes", "No Line Items");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
    if (!script.refused.empty()) return "refused " + script.refused;
    return GLOBALRESPONSE == RequestCompleted ? "saved " + number : "not saved";
  }
  // The duplicate of order 1 under `typed` (or the number proposed when empty), held
  // between the proposal and the write: "saved <number>" or "refused <text>".
  static std::string Duplicate(const std::string& typed, const std::function<void()>& hold) {
    POMASTER.clear();
    POM.POID = 1;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) return "no source";
    if (std::string e = pm::ProposeDuplicate(); !e.empty()) return "proposal " + e;
    if (!typed.empty()) {
      pm::MOD::PONumber = typed;  // as the window takes a typed number
      pm::NoteDuplicateNumber();
    }
    hold();
    const std::string e = pm::WriteDuplicate();
    (void)pm::GiveBackDuplicateNumber();
    return e.empty() ? "saved " + clip(POM.PONumber) : "refused " + e;
  }

  static void Numbering(klv::rt::Byte automatic, klv::rt::ULong next) {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.AutoPONumber = automatic;
    SYS.NextPONumber = next;
    SYS.WarnDuplicatePO = 1;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  // How many orders on file carry `number`, and every number on file carried once.
  static int OnFile(const std::string& number) {
    std::map<std::string, int> seen;
    POMASTER.clear();
    EXPECT_EQ(POMASTER.set(), 0);
    while (POMASTER.next() == 0) ++seen[clip(POM.PONumber)];
    for (const auto& [n, times] : seen) EXPECT_EQ(times, 1) << n;
    return seen.contains(number) ? seen[number] : 0;
  }
};

using Work = klv_test::AnsweringWork;

// The first station held at its form (or its duplicate window) while the second saves its
// number: the first's save is refused with the program's words and writes nothing.
TEST_F(OrderNumberStationsTest, ANumberSavedAtAnotherStationMeanwhileRefusesTheSave) {
  po(1, "SOURCE");
  add_po();
  const auto nothing = [] {};
  struct Case {
    const char* name;
    klv::rt::Byte automatic;
    Work first, second;
    std::string number;
  } cases[] = {
      {"typed on both forms", 0, [](auto& hold) { return OrderForm("T-1", hold); },
       [nothing](auto&) { return OrderForm("T-1", nothing); }, "T-1"},
      // The first form's automatic number 1007 typed at the second form (its own is 1008).
      {"automatic met by a typed one", 1, [](auto& hold) { return OrderForm("", hold); },
       [nothing](auto&) { return OrderForm("1007", nothing); }, "1007"},
      // The copy's proposed number typed for another copy at the second station.
      {"a copy's number taken by another copy", 1, [](auto& hold) { return Duplicate("", hold); },
       [nothing](auto&) { return Duplicate("1007", nothing); }, "1007"},
      {"typed on a copy and a form", 0, [](auto& hold) { return Duplicate("D-1", hold); },
       [nothing](auto&) { return OrderForm("D-1", nothing); }, "D-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Numbering(c.automatic, 1007);
    klvdata::close_company();
    klv_test::AnsweringStation a = Start("STATION-A", c.first);
    a.WaitHeld();  // A holds its number; B saves the same meanwhile
    klv_test::AnsweringStation b = Start("STATION-B", c.second);
    const std::string b_said = b.End();
    a.Go();
    const std::string a_said = a.End();
    klvdata::open_company(root / "co");
    USERID = "TST";
    EXPECT_EQ(b_said, "saved " + c.number);
    EXPECT_EQ(a_said.rfind("refused Purchase Order Alredy Exists: " + c.number + "|It was saved at another station "
                           "meanwhile.|",
                           0),
              0u)
        << a_said;
    EXPECT_EQ(OnFile(c.number), 1);
    // Counted on file: the source and B's order, nothing of A's.
    std::vector<klv::rt::Long> others;
    for (POMASTER.clear(), POMASTER.set(); POMASTER.next() == 0;) {
      if (POM.POID == 1) continue;
      EXPECT_EQ(clip(POM.PONumber), c.number);
      others.push_back(POM.POID);
    }
    EXPECT_EQ(others.size(), 1u);
    for (const klv::rt::Long poid : others) {  // the next case starts from the source alone
      POMASTER.clear();
      POM.POID = poid;
      ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
      ASSERT_EQ(POMASTER.remove(), 0);
    }
  }
}

// Both stations type one number and press OK at the same moment: one order is saved under
// it, the other form is refused.
TEST_F(OrderNumberStationsTest, TwoFormsSavingOneNumberAtOnceSaveItOnce) {
  Numbering(0, 0);
  for (const char* number : {"S-1", "S-2", "S-3"}) {
    SCOPED_TRACE(number);
    klvdata::close_company();
    const Work work = [number](auto& hold) { return OrderForm(number, hold); };
    klv_test::AnsweringStation a = Start("STATION-A", work);
    klv_test::AnsweringStation b = Start("STATION-B", work);
    klv_test::GoTogether(a, b);
    const std::string a_said = a.End(), b_said = b.End();
    klvdata::open_company(root / "co");
    USERID = "TST";
    const std::string saved = std::string("saved ") + number;
    EXPECT_TRUE((a_said == saved) != (b_said == saved)) << a_said << " / " << b_said;
    EXPECT_TRUE(a_said.rfind("refused Purchase Order Alredy Exists", 0) == 0 ||
                b_said.rfind("refused Purchase Order Alredy Exists", 0) == 0)
        << a_said << " / " << b_said;
    EXPECT_EQ(OnFile(number), 1);
  }
}

}  // namespace
}  // namespace po_test
}  // namespace purchasing_po_number_stations_test
