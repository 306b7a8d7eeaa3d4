// Two stations (processes with host names of their own) signed in as one user, each printing
// purchase orders: station A's batch of the unprinted orders held at its preview, or between
// writing its print rows and its form (built in or designed) reading them, while station B
// prints an order of its own. Each prints exactly its own orders, and A's rows stay on file beside B's, counted from
// the raw rows. Then A killed at its preview: its orders stay numbered and marked, and B's
// next run settles the rows A left. On the database server too (klvap_order_numbers).
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/PrintPurchaseOrder.hpp"
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/purchasing/PrintPurchaseOrderStandard.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/previewer.hpp"
#include "po_actions_fixture.hpp"
#include "support/held_station.hpp"
#include "support/own_station.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_print_stations_test {
using namespace ::po_test;

namespace po_test {
namespace {

namespace pm = klvap::purchasing;
namespace peq = klv::report::preview_equates;
using klv::ui::ScriptDriver;

class POPrintStationsTest : public POActionsTest {
 protected:
  void Reopen() {
    klvdata::open_company(root / "co");
    USERID = "TST";
  }
  // Starts the station `name`, signed in as TST, running `work`.
  klv_test::AnsweringStation Start(const std::string& name, const klv_test::AnsweringWork& work) {
    return klv_test::StartAnsweringStation(name, root, [&](const std::function<void()>& hold) {
      Reopen();
      std::string said = work(hold);
      klvdata::close_company();
      return said;
    });
  }
  // The orders' numbers the last job printed at this station carries, as "1007 1008".
  std::string Printed() const {
    if (printer->jobs().empty()) return "nothing";
    const std::string text = pdf_text(printer->jobs().back().path);
    std::string numbers;
    for (const char* number : {"1007", "1008", "1009", "P-3"})
      if (text.find(number) != std::string::npos) numbers += (numbers.empty() ? "" : " ") + std::string(number);
    return numbers;
  }
  // The company's layout: the designed form (the sample layout) or the built-in one.
  void Layout(bool designed) {
    if (designed) {
      fs::create_directories(root / "co" / "forms");
      fs::copy_file(fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms" / "Purchase Order.klf",
                    root / "co" / "forms" / "Purchase Order.klf", fs::copy_options::overwrite_existing);
    }
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.POForm = designed ? "FormMaker" : "";
    SYS.POFormFile = designed ? "forms\\Purchase Order.klf" : "";
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  // Whether the company prints on its designed form, as the station reads it.
  static bool Designed() {
    SYSTEMS.clear();
    return SYSTEMS.set() == 0 && SYSTEMS.next() == 0 && clip(SYS.POForm) == "FormMaker";
  }
  // The batch printed from its preview, `hold` called at the preview.
  static void PrintBatchHeldAtPreview(const std::function<void()>& hold) {
    unprinted_batch(1007);
    GLO::PrintPreview = 1;
    ScriptDriver s;
    s.expect_window("Purchase Order").then([&](klv::ui::Window&) { hold(); }).press(peq::PRINT);
    klvap::PrintPurchaseOrderServer();
    s.verify_done();
  }
  // Order 3 printed alone, straight to the printer (from the preview the designed form
  // always shows).
  std::string PrintOrderThree() {
    DECIMALVARIABLE = 3;
    GLO::PrintPreview = 0;
    ScriptDriver s;
    if (Designed()) s.expect_window("Purchase Order").press(peq::PRINT);
    klvap::PrintPurchaseOrderServer();
    s.verify_done();
    return Printed();
  }
  // The print rows of TST on file, each its order's number.
  std::vector<std::string> Rows() { return table("POPRINT", "\"UserID\"='TST'", "PONumber"); }
};

TEST_F(POPrintStationsTest, TwoStationsOfOneUserPrintTheirOwnOrdersAndAKilledOnesRowsAreSettled) {
  struct Case {
    const char* name;
    bool designed;
    klv_test::AnsweringWork a;
  } cases[] = {
      {"A held at its preview", false,
       [this](const std::function<void()>& hold) {
         PrintBatchHeldAtPreview(hold);
         return Printed();
       }},
      // The moment between the rows written and the form reading them, the two steps of the
      // print dispatcher taken one by one.
      {"A held before its form reads its rows", false,
       [this](const std::function<void()>& hold) {
         unprinted_batch(1007);
         GLO::PrintPreview = 0;
         klvap::CreatePOPrint();
         hold();
         ScriptDriver s;
         klvap::PrintPurchaseOrderStandard();
         s.verify_done();
         return Printed();
       }},
      {"A held before its designed form reads its rows", true,
       [this](const std::function<void()>& hold) {
         unprinted_batch(1007);
         klvap::CreatePOPrint();
         hold();
         klv::report::FRB::REPORTSEARCHPATH = "forms\\";
         klv::report::FRB::REPORTFILENAME = "Purchase Order.klf";
         klv::report::FRB::REPORTEDITACTION = 0;
         ScriptDriver s;
         s.expect_window("Purchase Order").press(peq::PRINT);
         klvap::PrintPurchaseOrder();
         s.verify_done();
         return Printed();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout(c.designed);
    // Orders 1 and 2 without a number, not printed; order 3 "P-3", printed before.
    ASSERT_NO_FATAL_FAILURE(unnumbered_and_printed("P-3", 200));
    klvdata::close_company();

    klv_test::AnsweringStation a = Start("STATION-A", c.a);
    a.WaitHeld();
    klv_test::AnsweringStation b =
        Start("STATION-B", [this](const std::function<void()>&) { return PrintOrderThree(); });
    EXPECT_EQ(b.End(), "P-3");
    Reopen();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1007|", "1008|", "P-3|"})) << "A's rows went with B's run";
    klvdata::close_company();
    a.Go();
    EXPECT_EQ(a.End(), "1007 1008");
    Reopen();
    EXPECT_EQ(table("POMASTER", "1=1", "POID, PONumber, PrintFlag"),
              (std::vector<std::string>{"1|1007|1|", "2|1008|1|", "3|P-3|1|"}));
  }

  // A's next batch (order 4, entered since) on the built-in form killed at its preview: the order stays numbered
  // and marked, its row is left until B's next run settles it.
  Layout(false);
  po(4, "");
  add_po();
  klvdata::close_company();
  const std::string host = klv_test::StationsOfTheirOwn() ? "STATION-A" : "";
  klv_test::HeldStation killed = klv_test::StartHeldStation(host, [&](const klv_test::StationPipes& pipes) {
    Reopen();
    PrintBatchHeldAtPreview([&pipes] {
      pipes.Say('h');
      pipes.WaitGo();
    });
    return 0;
  });
  ASSERT_EQ(killed.Next(), 'h') << "the batch did not reach its preview";
  ::kill(killed.pid(), SIGKILL);
  EXPECT_EQ(killed.End(), -1);
  Reopen();
  // The rows of the stations' earlier runs, whose programs ended, went with A's last run.
  EXPECT_EQ(Rows(), std::vector<std::string>{"1009|"});
  EXPECT_EQ(count("POMASTER", "\"POID\"=4 AND \"PONumber\"='1009' AND \"PrintFlag\"='1'"), 1u);
  klvdata::close_company();
  klv_test::AnsweringStation next =
      Start("STATION-B", [this](const std::function<void()>&) { return PrintOrderThree(); });
  EXPECT_EQ(next.End(), "P-3");
  Reopen();
  EXPECT_EQ(Rows(), std::vector<std::string>{"P-3|"});
  EXPECT_EQ(count("POMASTER", "\"POID\"=4 AND \"PONumber\"='1009' AND \"PrintFlag\"='1'"), 1u);
}

}  // namespace
}  // namespace po_test
}  // namespace purchasing_po_print_stations_test
