// Duplicating a purchase order: the proposal (the company's next number past numbers in
// use, or "Copy of " cut to 15; dates moved by the days since the source's issue), the
// window's shown dates and answers, and the copy: open, uninvoiced, its lines renumbered,
// its commitment and stock on order booked, the next number moved only for its own number.
#include "klvap/purchasing/DuplicatePO.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <map>
#include <sstream>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "platform/db/key_range.hpp"
#include "po_actions_fixture.hpp"
#include "support/stations_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_duplicate_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace pm = klvap::purchasing;

class DuplicateTest : public POActionsTest {
 protected:
  void SetUp() override {
    POActionsTest::SetUp();
    budget("J100", "0100M", "100.00");
    item("REBAR", "EA", "10");
    conversion("REBAR", "BDL", 12);
    // P-77, issued 10 days ago, delivery 30 days after its issue, fully reconciled with
    // invoiced lines.
    po(1, "P-77");
    POM.IssueDate = klv::rt::today() - 10;
    POM.DeliveryDate = klv::rt::today() + 20;
    POM.DeadlineDate = 0;
    POM.Reconciled = 2;
    POM.RecTF = 1;
    POM.SortPONumber = "";
    POM.SortVendorID = 0;
    POM.POAmount = std::string_view("420.00");
    POM.AmountReconciled = std::string_view("300.00");
    add_po();
    job_line(11, 1, 5, "0100M", "10", "10", 30.0, "300.00", "300.00", 2);
    add_text_line(12, 1, 7, "Deliver to the north gate");
    inventory_line(13, 1, 9, "REBAR", "BDL", "2", "1", "12", "1", 2);
    company(0, 0);
  }
  static void company(klv::rt::Byte automatic, klv::rt::ULong next) {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.AutoPONumber = automatic;
    SYS.NextPONumber = next;
    SYS.ShowAcceptDate = 0;
    SYS.ShowDeliveryDate = 1;
    SYS.ShowDeadlineDate = 0;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  static klv::rt::ULong next_number() {
    SYSTEMS.clear();
    EXPECT_EQ(SYSTEMS.set(), 0);
    EXPECT_EQ(SYSTEMS.next(), 0);
    return SYS.NextPONumber;
  }
  static klv::rt::Long find(const char* number) {
    POMASTER.clear();
    POM.PONumber = number;
    return POMASTER.get(POMASTER.KeyPONumber) == 0 ? POM.POID : 0;
  }
  // The browse's Duplicate on P-77 with the window answered by `act`.
  static void duplicate(const std::function<void(ScriptDriver&)>& act) {
    ScriptDriver s;
    s.expect_window("Purchase Orders").tick("?ShowFullyReconciled").select_row("?Browse:1", "P-77").press("?DASTAG").press("?Duplicate");
    s.expect_window("Duplicate Purchase Order");
    act(s);
    s.expect_window("Purchase Orders").press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
  }
};

TEST_F(DuplicateTest, TheNextNumberIsProposedAndMovesOnlyWhenTaken) {
  company(1, 1045);
  struct Case {
    const char* in_use;    // a number another order takes first, nullptr none
    const char* proposed;
    const char* typed;     // nullptr: the proposal kept
    klv::rt::ULong next;
  } cases[] = {{nullptr, "1045", "2000", 1045}, {nullptr, "1045", nullptr, 1046}, {"1046", "1047", nullptr, 1048}};
  klv::rt::Long id = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed);
    if (c.in_use) {
      po(++id, c.in_use);
      add_po();
    }
    duplicate([&](ScriptDriver& s) {
      s.then([&](Window& w) {
        EXPECT_EQ(clip(pm::MOD::PONumber), c.proposed);
        EXPECT_FALSE(w.control("?MOD:PONumber").disabled);
        EXPECT_TRUE(w.control("?AcceptDateGroup").hidden);
        EXPECT_FALSE(w.control("?DeliveryDateGroup").hidden);
        EXPECT_TRUE(w.control("?DeadlineDateGroup").hidden);
        EXPECT_EQ(clip(w.control("?VendorNameNum").shown()), "(100) Able Concrete");
      });
      if (c.typed) s.type("?MOD:PONumber", c.typed);
      s.press("?Proceed");
    });
    EXPECT_NE(find(c.typed ? c.typed : c.proposed), 0);
    EXPECT_EQ(next_number(), c.next);
  }
}

TEST_F(DuplicateTest, TheCopyIsAnOpenUninvoicedOrderThatBooksWhatItCommits) {
  const auto source_lines = table("PODETAIL", "\"POID\"=1");
  duplicate([](ScriptDriver& s) {
    s.then([](Window&) {
      EXPECT_EQ(clip(pm::MOD::PONumber), "Copy of P-77");
      EXPECT_EQ(pm::MOD::IssueDate, klv::rt::today());
      EXPECT_EQ(pm::MOD::DeliveryDate, klv::rt::today() + 30);
      EXPECT_EQ(pm::MOD::DeadlineDate, 0);
    }).press("?Proceed");
  });
  const klv::rt::Long copy = find("Copy of P-77");
  ASSERT_NE(copy, 0);
  const auto p = read_po(copy);
  EXPECT_EQ(p.Reconciled, 0);
  EXPECT_EQ(p.RecTF, 0);
  EXPECT_EQ(p.AmountReconciled.units(), 0);
  EXPECT_EQ(p.POAmount.to_double(), 420.0);
  EXPECT_EQ(clip(p.SortPONumber), "Copy of P-77");
  EXPECT_EQ(p.SortVendorID, 100);
  EXPECT_EQ(p.IssueDate, klv::rt::today());
  EXPECT_EQ(p.DeliveryDate, klv::rt::today() + 30);
  EXPECT_EQ(table("PODETAIL", "\"POID\"=1"), source_lines);
  const auto lines = klv::db::rows(PODETAIL, PODETAIL.KeyPOID, copy);
  ASSERT_EQ(lines.size(), 3u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    EXPECT_EQ(l.SequenceNo, static_cast<klv::rt::Long>(i + 1));
    EXPECT_GT(l.DetailID, 13);
    EXPECT_EQ(l.Reconciliation, 0);
    EXPECT_EQ(l.QtyInvoiced.units(), 0);
    EXPECT_EQ(l.QtyRcvdNotInvoiced.units(), 0);
    EXPECT_EQ(l.AmountInvoiced.units(), 0);
  }
  EXPECT_EQ(clip(lines[1].Text), "Deliver to the north gate");
  EXPECT_EQ(lines[2].INVQuantity.to_double(), 24);    // 2 bundles of 12, all open
  EXPECT_EQ(committed("J100", "0100M"), 400.00);           // 300.00 committed by the copy
  EXPECT_EQ(read_item("REBAR").QtyOnOrder.to_double(), 34);

  // Cancel writes nothing; a source number of 15 characters gives a proposal cut to 15.
  const auto orders = table("POMASTER");
  duplicate([](ScriptDriver& s) { s.press("?Cancel"); });
  EXPECT_EQ(table("POMASTER"), orders);
  POMASTER.clear();
  POM.POID = 1;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.PONumber = "ABCDEFGHIJKLMNO";
  pm::ProposeDuplicate();
  EXPECT_EQ(clip(pm::MOD::PONumber), "Copy of ABCDEFG");
}

// A return line (a bundle going back) holds nothing on order: the copy books only its open
// order line, and deleting the copy gives back just that, never leaving on order below 0.
TEST_F(DuplicateTest, AReturnLineHoldsNothingOnOrderInTheCopyOrItsDelete) {
  inventory_line(14, 1, 11, "REBAR", "BDL", "-1", "0", "-12");
  duplicate([](ScriptDriver& s) { s.press("?Proceed"); });
  ASSERT_NE(find("Copy of P-77"), 0);
  EXPECT_EQ(read_item("REBAR").QtyOnOrder.to_double(), 34);  // 10 + 2 bundles of 12
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .select_row("?Browse:1", "Copy of P-77")
      .press("?Delete:3")
      .answer("&Highlighted", "or the Tagged Purchase Orders?")
      .answer("&Yes", "delete the highlighted Purchase Order?")
      .expect_window("Purchase Orders")
      .press("?Close");
  klvap::BrowsePOMaster();
  s.verify_done();
  TAGQUE.free();
  EXPECT_EQ(find("Copy of P-77"), 0);
  EXPECT_EQ(read_item("REBAR").QtyOnOrder.to_double(), 10);
}

// Two stations duplicating P-77 at the same moment, each as the browse does (the proposal
// when the window opens, the copy after Proceed), again and again: every copy has a number
// of its own, the next number moves past them all, and a copy cancelled at the window
// gives its number back.
TEST_F(DuplicateTest, TwoStationsDuplicatingAtOnceGiveEachCopyItsOwnNumber) {
  constexpr int kStations = 2, kCopies = 6;
  company(1, 24050);
  const std::filesystem::path folder = root / "co";
  const std::filesystem::path meet = root / "meet";
  std::filesystem::create_directories(meet);
  const auto said = klv_test::RunStations(folder, kStations, "TST", [meet](int station, std::ostream& out) {
    for (int i = 0; i < kCopies; ++i) {
      POMASTER.clear();
      POM.POID = 1;
      if (POMASTER.get(POMASTER.KeyPOID) != 0) {
        out << "R source\n";
        continue;
      }
      if (std::string e = pm::ProposeDuplicate(); !e.empty()) out << "R " << e << '\n';
      // Both windows open with their proposals before either copy is written.
      std::ofstream(meet / (std::to_string(i) + "-" + std::to_string(station)));
      for (int s = 0; s < kStations; ++s)
        while (!std::filesystem::exists(meet / (std::to_string(i) + "-" + std::to_string(s))))
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const std::string e = pm::WriteDuplicate();
      out << (e.empty() ? "S " + clip(POM.PONumber) : "R " + e) << '\n';
    }
  }, true);
  klvdata::open_company(folder);
  USERID = "TST";
  std::map<std::string, int> numbers;
  for (const std::string& text : said) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      ASSERT_EQ(line.substr(0, 2), "S ") << line;
      ++numbers[line.substr(2)];
    }
  }
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kStations * kCopies));
  // Counted on file too: each number on one order.
  std::map<std::string, int> on_file;
  POMASTER.clear();
  ASSERT_EQ(POMASTER.set(), 0);
  while (POMASTER.next() == 0) ++on_file[clip(POM.PONumber)];
  for (const auto& [number, times] : numbers) {
    EXPECT_EQ(on_file[number], 1) << number;
  }
  EXPECT_EQ(next_number(), 24050u + kStations * kCopies);
  // A copy cancelled at the window gives the number back.
  duplicate([](ScriptDriver& s) { s.press("?Cancel"); });
  EXPECT_EQ(next_number(), 24050u + kStations * kCopies);
}

TEST_F(DuplicateTest, AUserWhoMayNotChangeNumbersCannotTypeOne) {
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MayChangePONumber = 0;
  ASSERT_EQ(USERFILE.put(), 0);
  duplicate([](ScriptDriver& s) {
    s.then([](Window& w) { EXPECT_TRUE(w.control("?MOD:PONumber").disabled); }).press("?Cancel");
  });
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_duplicate_test
