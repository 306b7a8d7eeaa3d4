// The purchase order search (matching by number then vendor name, leading blanks kept,
// reconciled orders only when the caller shows them, the row taken and the browse moved
// to it), the blank purchase order window and the auto-entry switch of the purchase order
// windows.
#include "klvap/purchasing/SearchPOMaster.hpp"

#include <algorithm>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/ConfirmBlankPO.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/ToggleEasyAutoEntryPO.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "po_actions_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_search_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace pm = klvap::purchasing;

class SearchTest : public POActionsTest {
 protected:
  void SetUp() override {
    POActionsTest::SetUp();
    add_vendor(300, "Grabcorp Supply", "", "", "Denver", "CO", "80202");
    add(101, "ABC-1", 100, 0);
    add(102, "P 100", 200, 0);
    add(103, "1000", 300, 0);
    add(104, "X-9", 999, 0);     // its vendor is missing
    add(105, "ABC-OLD", 100, 2);  // fully reconciled
  }
  void TearDown() override {
    pm::POSearchQueue.free();
    POActionsTest::TearDown();
  }
  static void add(klv::rt::Long id, const char* number, klv::rt::Long vendor, klv::rt::Byte status) {
    po(id, number, vendor);
    POM.Reconciled = status;
    POM.RecTF = status == 2 ? 1 : 0;
    if (status == 2) {
      POM.SortPONumber = "";
      POM.SortVendorID = 0;
    }
    add_po();
  }
  static std::vector<std::string> found(bool show_reconciled, const std::string& text) {
    pm::FillPOSearchQueue(show_reconciled);
    std::vector<std::string> out;
    for (klv::rt::Long i = 1; i <= pm::POSearchQueue.records(); ++i)
      if (pm::POSearchMatches(pm::POSearchQueue.at(i), text)) out.push_back(clip(pm::POSearchQueue.at(i).SQNumber));
    return out;
  }
};

TEST_F(SearchTest, MatchesByNumberThenVendorWithLeadingBlanksKept) {
  struct Case {
    bool reconciled;
    const char* text;
    std::vector<std::string> numbers;
  } cases[] = {
      {false, "", {"1000", "ABC-1", "P 100", "X-9"}},
      {true, "", {"1000", "ABC-1", "ABC-OLD", "P 100", "X-9"}},
      {false, "abc", {"ABC-1", "1000"}},  // "ABC" in the number, "Grabcorp" in the name
      {true, "abc", {"1000", "ABC-1", "ABC-OLD"}},
      {false, " 100", {"P 100"}},          // the leading blank takes part
      {false, "100  ", {"1000", "P 100"}},  // trailing blanks do not
      {false, "able", {"ABC-1"}},
      {false, "x-9", {"X-9"}},              // a missing vendor: found by its number only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    auto got = found(c.reconciled, c.text);
    auto want = c.numbers;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
  pm::FillPOSearchQueue(false);
  EXPECT_EQ(clip(pm::POSearchQueue.at(1).SQNumber), "1000");  // number order
  EXPECT_EQ(clip(pm::POSearchQueue.at(1).SQVendor), "Grabcorp Supply");
  EXPECT_EQ(clip(pm::POSearchQueue.at(4).SQVendor), "");
}

TEST_F(SearchTest, TheRowTakenMovesTheBrowseAndCancelTakesNothing) {
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .select_row("?Browse:1", "1000")
      .press("?Search")
      .expect_window("Search the Purchase Order File")
      .type("?SearchText", "abc")
      .then([](Window& w) { EXPECT_EQ(w.control("?List1").row_count(), 2); })
      .press("?Cancel")
      .expect_window("Purchase Orders")
      .then([](Window& w) {
        EXPECT_EQ(pm::MOD::SearchPOID, 0);
        EXPECT_EQ(clip(w.control("?Browse:1").cell(w.control("?Browse:1").selected, 4)), "1000");
      })
      .press("?Search")
      .expect_window("Search the Purchase Order File")
      .type("?SearchText", "p 1")
      .press("?Search")
      .then([](Window& w) {
        ASSERT_EQ(w.control("?List1").row_count(), 1);
        EXPECT_EQ(clip(w.control("?List1").cell(1, 2)), "Baker Steel");
      })
      .focus("?OK")  // the focus reaching OK takes the row
      .expect_window("Purchase Orders")
      .then([](Window& w) {
        EXPECT_EQ(pm::MOD::SearchPOID, 102);
        EXPECT_EQ(clip(w.control("?Browse:1").cell(w.control("?Browse:1").selected, 4)), "P 100");
      })
      .press("?Close");
  klvap::BrowsePOMaster();
  s.verify_done();
}

TEST_F(SearchTest, TheBlankOrderPrintsTheNumberChosen) {
  struct Case {
    klv::rt::Byte automatic;
    const char* choose;  // nullptr: the starting choice
    const char* typed;
    klv::rt::Byte choice;
    const char* printed;
    klv::rt::ULong next;
    bool taken = false;  // orders numbered 1042 and 1043 are on file: the next free is 1044
  } cases[] = {{0, nullptr, "123", 2, "", 1042},
               {1, "Assign the next PO Number (1042)", "777", 0, "1042", 1043},
               {1, "Use this PO Number", "B-5", 1, "B-5", 1042},
               {1, "Assign the next PO Number (1044)", "", 0, "1044", 1045, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    if (c.taken) {
      po(1042, "1042");
      add_po();
      po(1043, "1043");
      add_po();
    }
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.AutoPONumber = c.automatic;
    SYS.NextPONumber = 1042;
    ASSERT_EQ(SYSTEMS.put(), 0);
    pm::MOD::AssignPONumber = 0;
    pm::MOD::AssignedPONumber = "";
    const auto jobs = printer->jobs().size();
    ScriptDriver s;
    s.expect_window("Blank Purchase Order Printing").then([&](Window& w) {
      EXPECT_EQ(w.control("?MOD:AssignPONumber:Radio1").hidden, c.automatic == 0);
      if (c.automatic == 0) {
        EXPECT_EQ(pm::MOD::AssignPONumber, 2);
      }
    });
    if (c.choose) s.choose("?MOD:AssignPONumber", c.choose);
    if (c.choice == 1) s.press("?Print").answer("OK", "Please provide a PO Number.");
    s.type("?MOD:AssignedPONumber", c.typed).press("?Print");
    klvap::ConfirmBlankPO();
    s.verify_done();
    EXPECT_EQ(pm::MOD::AssignPONumber, c.choice);
    EXPECT_EQ(clip(pm::MOD::AssignedPONumber), c.printed);
    EXPECT_EQ(printer->jobs().size(), jobs + 1);
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    EXPECT_EQ(SYS.NextPONumber, c.next);
  }
}

TEST_F(SearchTest, TheAutoEntrySwitchFollowsTheSettingAndTheDataFolder) {
  const std::string folder = clip(DATAPATH.str());
  GLO::EasyAutoEntry = 1;
  klvap::ToggleEasyAutoEntryPO();
  EXPECT_EQ(klvap::EasyAutoEntry().Status(), 1);
  EXPECT_EQ(klvap::EasyAutoEntry().StoreFile(), folder + "\\EasyAutoEntry.tps");
  GLO::EasyAutoEntry = 0;
  klvap::ToggleEasyAutoEntryPO();
  EXPECT_EQ(klvap::EasyAutoEntry().Status(), 0);
  klvap::EasyAutoEntry().INITGLOBALS("EasyAutoEntry.tps");
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_search_test
