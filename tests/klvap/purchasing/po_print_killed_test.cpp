// A station (a process with a host name of its own) killed while its purchase orders print:
// a "Generate POs" batch numbering its unnumbered orders and marking them printed, and a
// blank order form printed under the next automatic number. What the paper carries is on
// file, read through a connection of its own: the orders carry the numbers printed and are
// marked printed, the company's next number is past the blank form's; the next clerk's new
// order is not given a printed number, and the next batch of unprinted orders leaves the
// killed station's alone. On the database server too (klvap_order_numbers).
#include <csignal>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "po_actions_fixture.hpp"
#include "support/held_station.hpp"
#include "support/own_connection.hpp"
#include "support/own_station.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_print_killed_test {
using namespace ::po_test;

namespace po_test {
namespace {

namespace pm = klvap::purchasing;

class POPrintKilledTest : public POActionsTest {
 protected:
  void SetUp() override {
    POActionsTest::SetUp();
    if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  }

  // The rows of `sql` (no parameters: the test's own fixed text) as a connection of its own
  // reads them, each row's columns joined by '|'.
  static std::vector<std::string> Raw(const std::string& sql) {
    const std::unique_ptr<klv::db::Connection> c = klv_test::OwnConnection();
    if (!c) return {};
    std::vector<std::string> rows;
    klv::db::Statement& st = c->prepare(sql);
    while (st.step()) {
      std::string row;
      for (int i = 0; i < st.column_count(); ++i) row += (i ? "|" : "") + clip(std::string(st.column_text(i)));
      rows.push_back(row);
    }
    st.reset();
    return rows;
  }
};

// What the killed station prints.
enum class Printing { Batch, BlankForm };

TEST_F(POPrintKilledTest, AStationKilledWhileItsOrdersPrintLeavesTheirNumbersOnFile) {
  for (const Printing printing : {Printing::Batch, Printing::BlankForm}) {
    const bool batch = printing == Printing::Batch;
    SCOPED_TRACE(batch ? "a batch numbering its orders" : "a blank order form");
    // Two orders without a number, one numbered 1005 and printed; numbers from 1007.
    ASSERT_NO_FATAL_FAILURE(unnumbered_and_printed("1005"));
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.AutoPONumber = 1;
    SYS.NextPONumber = 1007;
    ASSERT_EQ(SYSTEMS.put(), 0);
    klvdata::close_company();

    std::vector<std::string> printed;  // the numbers on the killed station's paper
    {
      klv_test::HeldStation station =
          klv_test::StartHeldStation("PRINTING-STATION", [&](const klv_test::StationPipes& pipes) {
            klvdata::open_company(root / "co");
            USERID = "TST";
            if (batch) {
              unprinted_batch(1007);
            } else {
              pm::MOD::AssignPONumber = 0;  // the next number, as the blank order window offers it
              pm::MOD::AssignedPONumber = std::to_string(pm::FirstFreePONumber(1007));
              DECIMALVARIABLE = std::string_view("0.99");
            }
            klvap::CreatePOPrint();
            std::string numbers;
            for (const auto& r : user_rows()) numbers += clip(r.PONumber) + " ";
            pipes.SayLine(numbers);
            for (;;) ::pause();  // its paper printing: killed here
            return 0;
          });
      std::istringstream said(station.Line());
      for (std::string n; said >> n;) printed.push_back(n);
    }  // the station killed and reaped
    klvdata::open_company(root / "co");
    USERID = "TST";
    ASSERT_EQ(printed, batch ? std::vector<std::string>({"1007", "1008"}) : std::vector<std::string>{"1007"});

    // On file, as every station reads it: each order as the paper shows it.
    const std::vector<std::string> orders =
        Raw("SELECT \"POID\", \"PONumber\", \"PrintFlag\" FROM \"POMASTER\" ORDER BY \"POID\"");
    EXPECT_EQ(orders, batch ? std::vector<std::string>({"1|1007|1", "2|1008|1", "3|1005|1"})
                            : std::vector<std::string>({"1||", "2||", "3|1005|1"}));
    const std::vector<std::string> next = Raw("SELECT \"NextPONumber\" FROM \"SYSTEMS\"");
    ASSERT_EQ(next.size(), 1u);
    if (!batch) {
      EXPECT_EQ(next[0], "1008");
    }

    // The next clerk's new order takes a number no paper carries.
    POMASTER.clear();
    std::string error;
    const klv::rt::ULong taken = pm::TakeNextPONumber(error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(taken, batch ? 1009u : 1008u);
    if (batch) {
      // The next batch of unprinted orders prints none of the killed station's.
      unprinted_batch(1007);
      klvap::CreatePOPrint();
      EXPECT_TRUE(user_rows().empty());
      pm::WritePrintedPOs(false);
    }
    EXPECT_EQ(Raw("SELECT \"PONumber\" FROM \"POMASTER\" WHERE \"PONumber\" IN ('1007', '1008')").size(),
              batch ? 2u : 0u);
  }
}

}  // namespace
}  // namespace po_test
}  // namespace purchasing_po_print_killed_test
