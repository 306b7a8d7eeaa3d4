// The receiving windows through the script driver: the browse's list and its Remaining
// column, a line received from the browse into a new bin with the order's status and the
// stock it moves, OK writing the status alone, Cancel still closing the slip, Fully
// Reconcile All, a text line, the over-received check, a serialized line dropping to one
// unit, a process killed while a line is saved, and OK on a line whose order another
// station deleted meanwhile.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "klvap/purchasing/BrowsePOReconcile.hpp"
#include "klvap/purchasing/DeletePOMaster.hpp"
#include "klvap/purchasing/ReconcilePODetail1.hpp"
#include "klvap/purchasing/UpdatePOReconcile.hpp"
#include "klvdata/company.hpp"
#include "platform/abc/relation_manager.hpp"
#include "receiving_fixture.hpp"
#include "support/held_station.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_receiving_windows_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

struct BoxDriver : ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

class ReceivingWindowTest : public ReceivingTest {
 protected:
  void SetUp() override {
    ReceivingTest::SetUp();
    GLO::ConfirmCancel = 0;
    GLO::RecordCounts = 1;
    // Order 10: a dozen-box line, a text line and a second line; subtotal on file 999.00.
    po(10, "P-10");
    POM.PreTaxAmount = 999;
    POM.POAmount = 999;
    add_po();
    add_stock_line(11, 10, "BOLT", "DZ", "5");
    add_text_line(12, 10, 12, "Deliver to gate 2");
    add_stock_line(13, 10, "BOLT", "EA", "10", "4");
  }
  static void open_slip(klv::rt::Long poid, int request = ChangeRecord) {
    read_po(poid);
    GLOBALREQUEST = request;
    klvap::UpdatePOReconcile();
  }
  static std::vector<std::string> column(Window& w, const char* list, int col) {
    std::vector<std::string> out;
    auto& l = w.control(list);
    for (long r = 1; r <= l.row_count(); ++r) out.push_back(klv::rt::trim(l.cell(r, col)));
    return out;
  }
  // Another station (`host`: its host name, "" this machine's) that deletes order 10 as the
  // order list does when told to go, and says 'd' when it did.
  klv_test::HeldStation DeletingOrder10(const char* host) {
    return klv_test::StartHeldStation(host, [this](const klv_test::StationPipes& pipes) {
      pipes.WaitGo();
      klvdata::open_company(root / "co");
      USERID = "ADM";
      POMASTER.clear();
      POM.POID = 10;
      const bool deleted = POMASTER.get(POMASTER.KeyPOID) == 0 &&
                           klvap::purchasing::DeleteOrder([] {
                             return klv::abc::relate(POMASTER).Delete(false) == klv::ui::Level::Benign;
                           }).empty();
      pipes.Say(deleted ? 'd' : 'x');
      klvdata::close_company();
      return 0;
    });
  }
  void sql(const char* statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "co" / klvdata::CompanyDatabaseName).c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

TEST_F(ReceivingWindowTest, TheBrowseListsOpenOrdersWithWhatRemains) {
  po(20, "P-20");
  POM.POAmount = 1000;
  POM.FreightAmount = 50;
  POM.AmountReconciled = 400;
  POM.Reconciled = 1;
  add_po();
  po(30, "P-30");
  POM.SubCommitment = 1;
  add_po();
  po(40, "P-40");
  POM.Reconciled = 4;
  add_po();
  po(50, "P-50");
  POM.Reconciled = 2;
  POM.SortPONumber = "";
  add_po();
  ScriptDriver s;
  s.expect_window("Receive Purchase Orders")
      .then([](Window& w) {
        EXPECT_EQ(column(w, "?List", 3), (std::vector<std::string>{"P-10", "P-20", "P-30", "P-40"}));
        EXPECT_EQ(column(w, "?List", 7), (std::vector<std::string>{"999.00", "650.00", "", ""}));
        EXPECT_EQ(clip(w.control("?RecordCount").shown()), "4 Records");
      })
      .press("?Close");
  GLOBALREQUEST = 0;
  klvap::BrowsePOReconcile();
  s.verify_done();
}

TEST_F(ReceivingWindowTest, PartOfALineIntoANewBinFromTheBrowse) {
  add_bin_place("MAIN", "N4");
  ScriptDriver s;
  s.select_row("?List", "P-10")
      .press("?Reconcile")
      .expect_window("Reconciling a PO with a Packing Slip")
      .then([](Window& w) {
        EXPECT_EQ(column(w, "?List", 1), (std::vector<std::string>{"BOLT", "Text", "BOLT"}));
        EXPECT_EQ(column(w, "?List", 2)[1], "Deliver to gate 2");
        EXPECT_EQ(clip(w.control("?RecordCount").shown()), "3 Records");
      })
      .select_row("?List", 1)
      .press("?Change")
      .expect_window("Reconciling Purchase Order Detail")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?LOCDESCRIPTION").shown()), "Main yard"); })
      .type("?POD:BINID", "N4")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?BINDESCRIPTION").shown()), "Bin N4"); })
      .type("?POD:QTYTHISPACKSLIP", "2")
      .press("?OK")
      .expect_window("Reconciling a PO with a Packing Slip")
      .then([](Window& w) { EXPECT_EQ(column(w, "?List", 6)[0], "2.00"); })
      .press("?OK")
      .expect_window("Receive Purchase Orders")
      .press("?Close");
  GLOBALREQUEST = 0;
  klvap::BrowsePOReconcile();
  s.verify_done();
  const auto order = read_po(10);
  EXPECT_EQ(order.Reconciled, 3);
  EXPECT_EQ(order.PreTaxAmount.to_string(), "999");  // OK writes the status alone
  const auto l = read_line(11);
  EXPECT_EQ(l.QtyRcvdNotInvoiced.to_string(), "2");
  EXPECT_TRUE(l.QtyThisPackSlip.is_zero());
  EXPECT_EQ(clip(l.BinID), "N4");
  EXPECT_EQ(bin("BOLT", "MAIN", "N4"), "24/24");
  EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "24");
  EXPECT_EQ(item("BOLT").QtyOnOrder.to_string(), "76");
  ASSERT_EQ(receipts(11).size(), 1u);
  EXPECT_EQ(receipts(11)[0].Quantity.to_string(), "24");
}

TEST_F(ReceivingWindowTest, TheLineFormRefusesMoreThanOrderedAndTextLinesOpenNothing) {
  BoxDriver s;
  s.select_row("?List", 2)
      .press("?Change")
      .answer("OK", "Cannot reconcile a text line item.")
      .select_row("?List", 3)
      .press("?Change")
      .type("?POD:QTYTHISPACKSLIP", "7")
      .press("?OK")
      .answer("OK", "The total reconciled quantity is more than the ordered quantity.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?POD:QTYTHISPACKSLIP"); })
      .type("?POD:QTYTHISPACKSLIP", "6")
      .press("?OK")
      .press("?OK");
  open_slip(10);
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 2u);
  EXPECT_EQ(s.boxes[0].title, "Text Line Item");
  EXPECT_EQ(s.boxes[1].title, "PO Over Reconciled");
  EXPECT_EQ(read_line(13).QtyRcvdNotInvoiced.to_string(), "10");
  EXPECT_EQ(read_po(10).Reconciled, 3);  // line 11 still lacks its 5
}

TEST_F(ReceivingWindowTest, CancelSavesNoStatusButClosesTheSlip) {
  ScriptDriver s;
  s.select_row("?List", 1)
      .press("?Change")
      .type("?POD:QTYTHISPACKSLIP", "5")
      .press("?OK")
      .select_row("?List", 3)
      .press("?Change")
      .type("?POD:QTYTHISPACKSLIP", "6")
      .press("?OK")
      .press("?Cancel");
  open_slip(10);
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(read_po(10).Reconciled, 0);
  EXPECT_EQ(read_line(11).QtyRcvdNotInvoiced.to_string(), "5");
  EXPECT_EQ(read_line(13).QtyRcvdNotInvoiced.to_string(), "10");
  EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "66");  // 5 dozen and 6 each
}

TEST_F(ReceivingWindowTest, FullyReconcileAllThenOKMovesNoStock) {
  ScriptDriver s;
  s.press("?ReconcileAll")
      .answer("&Yes", "as fully received by pack slip.")
      .then([](Window& w) { EXPECT_EQ(column(w, "?List", 6), (std::vector<std::string>{"5.00", "0.00", "6.00"})); })
      .press("?OK");
  open_slip(10);
  s.verify_done();
  EXPECT_EQ(read_po(10).Reconciled, 4);
  EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "0");
  EXPECT_EQ(bin("BOLT", "MAIN", "B9"), "none");
}

TEST_F(ReceivingWindowTest, TheLinesKeepTheirSendChoiceOnceUnderTheUsersFolder) {
  const std::filesystem::path appdata = root / "appdata";
  APPDATAFOLDER = appdata.string();
  ScriptDriver s;
  s.press("?SendTo")
      .expect_window("Send List Contents To...")
      .choose("?SendTo:Target", 3)
      .press("?SendTo:Send")
      .then([&](Window&) { EXPECT_NE(s.clipboard.find("Deliver to gate 2"), std::string::npos) << s.clipboard; })
      .press("?Cancel");
  open_slip(10);
  s.verify_done();
  APPDATAFOLDER = "";
  EXPECT_TRUE(
      std::filesystem::exists(appdata / "Brintacor" / "Purchase Order Reconciliation Line Items" / "SendTo.ini"));
  // Nothing else under the folder: the choice is not kept a second time under a doubled path.
  std::vector<std::string> top;
  for (const auto& e : std::filesystem::directory_iterator(appdata)) top.push_back(e.path().filename().string());
  EXPECT_EQ(top, std::vector<std::string>{"Brintacor"});
}

TEST_F(ReceivingWindowTest, ThreeSerialUnitsDroppedToOneKeepTheFirstNumber) {
  po(20, "P-20");
  add_po();
  add_stock_line(21, 20, "PUMP", "EA", "3");
  for (const char* n : {"A-1", "A-2", "A-3"}) add_serial_row(21, n);
  ScriptDriver s;
  s.type("?POD:QTYTHISPACKSLIP", "3")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?SERIALGROUP").visible());
        EXPECT_FALSE(w.control("?LOC:SERIALNO").visible());
      })
      .type("?POD:QTYTHISPACKSLIP", "1")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?SERIALGROUP").visible());
        EXPECT_TRUE(w.control("?LOC:SERIALNO").visible());
      })
      .type("?LOC:SERIALNO", "A-1")
      .press("?OK");
  read_line(21);
  GLOBALREQUEST = ChangeRecord;
  klvap::ReconcilePODetail1();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_TRUE(klv::db::rows(PODETSER, PODETSER.KeyDetailID, klv::rt::Long(21)).empty());
  const auto l = read_line(21);
  INSERIAL.clear();
  INS.SerialID = l.SerialID;
  ASSERT_EQ(INSERIAL.get(INSERIAL.KeySerialID), 0);
  EXPECT_EQ(clip(INS.SerialNo), "A-1");
  EXPECT_EQ(item("PUMP").QtyOnHand.to_string(), "1");
}

// The clerk receives a dozen-box of order 10 on its packing slip (its line's OK moves it into
// stock), and station B (a host name of its own) deletes the order before the slip's OK:
// the delete takes back the stock the slip received with the order's lines and receipts.
// The slip's OK then says in one box that the order was deleted at another station and
// what became of the line already received on it, and writes nothing; the stock stays as
// the delete left it, and no receipt row is left behind.
TEST_F(ReceivingWindowTest, OKOnASlipWhoseOrderWasDeletedAfterALineWasReceivedSaysSo) {
  add_bin("BOLT", "MAIN", "B9", "48");
  INMASTER.clear();
  INM.ItemID = "BOLT";
  ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
  INM.QtyOnHand = std::string_view("48");
  ASSERT_EQ(INMASTER.put(), 0);
  klvdata::close_company();
  klv_test::HeldStation other = DeletingOrder10("station-b");
  klvdata::open_company(root / "co");
  BoxDriver script;
  script.select_row("?List", 1)
      .press("?Change")
      .type("?POD:QTYTHISPACKSLIP", "1")
      .press("?OK")
      .expect_window("Reconciling a PO with a Packing Slip")
      .then([&](Window&) {
        EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "60") << "the line's OK received the dozen";
        ASSERT_EQ(receipts(11).size(), 1u);
        other.Go();
        EXPECT_EQ(other.Next(), 'd') << "the order was not deleted at the other station";
        EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "48") << "the delete took back what the slip received";
      })
      .press("?OK")
      .answer("&OK", "Purchase order P-10 was deleted at another station while its packing slip was open here.");
  open_slip(10);
  script.verify_done();
  EXPECT_EQ(other.End(), 0);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].title, "Purchase Order Deleted");
  EXPECT_EQ(script.boxes[0].text,
            "Purchase order P-10 was deleted at another station while its packing slip was open here.|What this "
            "packing slip received went with the order's lines, and the delete took back the stock it had brought "
            "in.  Nothing of this packing slip was saved.");
  POMASTER.clear();
  POM.POID = 10;
  EXPECT_EQ(POMASTER.get(POMASTER.KeyPOID), klv::db::RecordNotFound);
  EXPECT_TRUE(klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long(10)).empty());
  EXPECT_TRUE(receipts(11).empty());
  EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "48");
}

// Order 10 is deleted at another station while a line of its packing slip is open here:
// OK says so and takes nothing in (no stock, no bin row, no receipt).
TEST_F(ReceivingWindowTest, OKOnALineWhoseOrderWasDeletedMeanwhileSavesNothing) {
  const std::string before = item("BOLT").QtyOnHand.to_string(), bin_before = bin("BOLT", "MAIN", "B9");
  klvdata::close_company();
  klv_test::HeldStation other = DeletingOrder10("");
  klvdata::open_company(root / "co");
  BoxDriver script;
  script.type("?POD:QTYTHISPACKSLIP", "2")
      .then([&other](Window&) {
        other.Go();
        EXPECT_EQ(other.Next(), 'd') << "the order was not deleted at the other station";
      })
      .press("?OK")
      .answer("&OK",
              "The purchase order of this packing slip is no longer on file: it was deleted at another station.|"
              "Nothing of this packing slip line was saved.")
      .press("?Cancel");
  read_line(11);
  GLOBALREQUEST = ChangeRecord;
  klvap::ReconcilePODetail1();
  script.verify_done();
  EXPECT_EQ(other.End(), 0);
  POMASTER.clear();
  POM.POID = 10;
  EXPECT_NE(POMASTER.get(POMASTER.KeyPOID), 0);
  EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), before);
  EXPECT_EQ(bin("BOLT", "MAIN", "B9"), bin_before);
  EXPECT_TRUE(receipts(11).empty());
}

TEST_F(ReceivingWindowTest, AProcessKilledWhileALineIsSavedLeavesAllOrNothing) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the save is held with an SQLite trigger";
  // The line's own write, the save's last, takes long enough for the process to be killed
  // while the save's transaction is open.
  sql("CREATE TABLE slow(x); INSERT INTO slow WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
      "WHERE x < 3000) SELECT x FROM c; CREATE TRIGGER slow_line BEFORE UPDATE ON PODETAIL BEGIN SELECT count(*) "
      "FROM slow a, slow b, slow c; END");
  klvdata::close_company();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    klvdata::open_company(root / "co");
    ScriptDriver script;
    script.type("?POD:QTYTHISPACKSLIP", "2")
        .then([&](Window&) { (void)!::write(ready[1], "r", 1); })
        .press("?OK");
    read_line(11);
    GLOBALREQUEST = ChangeRecord;
    klvap::ReconcilePODetail1();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));  // still inside the save
  klvdata::open_company(root / "co");
  sql("DROP TRIGGER slow_line; DROP TABLE slow");
  const bool line = read_line(11).QtyThisPackSlip.to_string() == "2";
  const bool stock = item("BOLT").QtyOnHand.to_string() == "24";
  const bool binRow = bin("BOLT", "MAIN", "B9") == "24/24";
  const bool receipt = !receipts(11).empty();
  EXPECT_FALSE(line);
  EXPECT_EQ(stock, line);
  EXPECT_EQ(binRow, line);
  EXPECT_EQ(receipt, line);
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_receiving_windows_test
