// The purchase order form driven through the script driver: the vendor entry, OK's
// questions, the numbering, and the committed cost each save, line delete and cancel
// books (a stand-in line form linked as "UpdatePODetail" writes lines as the real one
// does); the shipping information dialog.
#include "klvap/purchasing/UpdatePOMaster.hpp"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <functional>

#include "klvap/linked.hpp"
#include "klvap/purchasing/EnterShipToAddress.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "po_fixture.hpp"
#include "siblings/klvmisc/committed_cost.hpp"

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace MOD = klvap::purchasing::MOD;

class OrderFormTest : public POTest {
 protected:
  // What the stand-in line form does to the line in POD (an added line comes primed with
  // its order and sequence number).
  std::function<void()> line_edit;
  int line_form_calls = 0;

  void SetUp() override {
    POTest::SetUp();
    GLO::LogUserActivity = 0;
    GLO::ConfirmCancel = 0;
    klvap::Link("UpdatePODetail", [this] {
      const int request = GLOBALREQUEST;
      GLOBALREQUEST = 0;
      ++line_form_calls;
      GLOBALRESPONSE = RequestCancelled;
      if (request == InsertRecord) {
        POD.SequenceNo = MOD::NextSequenceNo;
        if (line_edit) line_edit();
        POD.DetailID = 0;
        if (PODETAIL.add() == 0) GLOBALRESPONSE = RequestCompleted;
      } else if (request == ChangeRecord) {
        if (line_edit) line_edit();
        if (PODETAIL.put() == 0) GLOBALRESPONSE = RequestCompleted;
      }
    });
  }
  void TearDown() override {
    klvap::Link("UpdatePODetail", {});
    POTest::TearDown();
  }

  static void set_numbering(klv::rt::Byte on, klv::rt::ULong next) {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.AutoPONumber = on;
    SYS.NextPONumber = next;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  static klv::rt::ULong next_number() {
    SYSTEMS.clear();
    EXPECT_EQ(SYSTEMS.set(), 0);
    EXPECT_EQ(SYSTEMS.next(), 0);
    return SYS.NextPONumber;
  }
  static void add_budget(const char* job, const char* code, const char* committed) {
    JCCOST.clear();
    JCC.RecordID = std::string(job) + "|" + code;
    JCC.JobID = job;
    JCC.EntryMask = code;
    JCC.CommittedCost = std::string_view(committed);
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  // The budget line's committed cost in cents.
  static std::int64_t committed(const char* job, const char* code) {
    JCCOST.clear();
    JCC.JobID = job;
    JCC.EntryMask = code;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return -1;
    return static_cast<std::int64_t>(JCC.CommittedCost.units());
  }
  // A Job line on J100 / 01-100 M: `total` ordered as 20 at 50.00 less what is invoiced.
  static void add_job_line(klv::rt::Long detail, klv::rt::Long poid, const char* total, const char* qtyInvoiced = "4",
                           const char* amountInvoiced = "200.00") {
    add_line(detail, poid, detail, "", "Concrete", "20", 50.0, total);
    POD.DetailType = "Job";
    POD.JobID = "J100";
    POD.CostCode = "01-100 M";
    POD.QtyInvoiced = std::string_view(qtyInvoiced);
    POD.AmountInvoiced = std::string_view(amountInvoiced);
    POD.Reconciliation = 1;
    ASSERT_EQ(PODETAIL.put(), 0);
  }
  // What the recalculation's rule makes of the lines on file for J100 / 01-100 M.
  static std::int64_t rule_cents() {
    std::int64_t sum = 0;
    PODETAIL.clear();
    PODETAIL.set();
    while (PODETAIL.next() == 0)
      if (clip(POD.JobID) == "J100" && clip(POD.CostCode) == "01-100 M") sum += klvmisc::LineCommits(POD);
    return sum;
  }
  // Runs SQL on the company's database beside the data layer (SQLite only).
  void sql(const char* statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "co" / klvdata::CompanyDatabaseName).c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  static void open_change(klv::rt::Long poid) {
    read_po(poid);
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOMaster();
  }
};

// ---- vendor entry --------------------------------------------------------------------

TEST_F(OrderFormTest, VendorEntryTakesAnIdANameStartOrThePicker) {
  add_vendor(125, "Cedar Lumber", "", "", "Boise", "ID", "83702");
  add_vendor(300, "ACME Supply", "", "", "Reno", "NV", "89501");
  struct Case {
    const char* typed;
    bool second_acme;
    klv::rt::Long vendor;    // after the entry; 0 when the picker was cancelled
    bool list_opened;
  } cases[] = {{"  125", false, 125, false}, {"acm", false, 300, false}, {"acm", true, 300, true}, {"zzz", false, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.second_acme) add_vendor(301, "Acme Tools", "", "", "Reno", "NV", "89501");
    set_numbering(1, 500);
    ScriptDriver script;
    script.type("?EnteredVendor", c.typed);
    if (c.vendor == 0) script.expect_window("Accounts Payable Vendors").close_window();
    script.then([&](Window& w) {
      EXPECT_EQ(POM.VendorID, c.vendor);
      EXPECT_EQ(clip(w.control("?LocalVendorName").screen).empty(), c.vendor == 0);
      if (c.list_opened) {
        ASSERT_NE(w.focus(), nullptr); EXPECT_EQ(w.focus()->equate(), "?LocalVendorName");
      }
    });
    script.press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
}

TEST_F(OrderFormTest, AnInactiveVendorAnsweredNoEmptiesTheEntry) {
  add_vendor(400, "Dormant Drywall", "", "", "Reno", "NV", "89501");
  APV.Active = 0;
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script.type("?EnteredVendor", "400")
      .answer("&No", "Vendor 400, Dormant Drywall has been marked inactive.  Are you sure you wish to select this vendor?")
      .then([](Window& w) {
        EXPECT_EQ(POM.VendorID, 0);
        EXPECT_EQ(clip(w.control("?EnteredVendor").screen), "");
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMaster();
  script.verify_done();
}

// ---- OK's questions ------------------------------------------------------------------

TEST_F(OrderFormTest, OKAsksForAVendorLinesAndTheDefaultJob) {
  struct Case {
    const char* name;
    bool vendor;
    std::vector<const char*> lines;   // detail types ("Job:J100", "G/L Account")
    const char* question;             // the first question OK asks, "" none
    const char* answer;
    bool saved;
    const char* default_job;
  } cases[] = {
      {"no vendor, No", false, {"Job:J100"}, "No Vendor has been entered.", "&No", false, ""},
      {"no vendor, Yes", false, {"Job:J100"}, "No Vendor has been entered.", "&Yes", true, "J100"},
      {"no lines, No", true, {}, "No Line Items have been entered.", "&No", false, ""},
      {"one job line alone", true, {"Job:J100"}, "", "", true, "J100"},
      {"one job line among others", true, {"Job:J100", "G/L Account"}, "one of the line |items has been assigned to a job",
       "&Yes", true, "J100"},
      {"several job lines", true, {"Job:J200", "Job:J100"}, "assigned to multiple jobs. Would you like to assign|Job J200",
       "&No", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_numbering(1, 700);
    std::size_t next_line = 0;
    line_edit = [&] {
      const std::string spec = c.lines[next_line++];
      if (spec.rfind("Job:", 0) == 0) {
        POD.DetailType = "Job";
        POD.JobID = spec.substr(4);
      } else {
        POD.DetailType = spec;
      }
      POD.QtyOrdered = 1;
      POD.TotalAmount = 10;
    };
    ScriptDriver script;
    if (c.vendor) script.type("?EnteredVendor", "100");
    for (std::size_t i = 0; i < c.lines.size(); ++i) script.press("?Insert:2");
    script.press("?OK");
    if (*c.question) script.answer(c.answer, c.question);
    if (!c.saved) script.press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, c.saved ? RequestCompleted : RequestCancelled);
    if (c.saved) {
      POMASTER.clear();
      POM.PONumber = std::to_string(next_number() - 1);
      ASSERT_EQ(POMASTER.get(POMASTER.KeyPONumber), 0);
      EXPECT_EQ(clip(POM.DefaultJob), c.default_job);
    }
  }
}

// ---- numbering -----------------------------------------------------------------------

TEST_F(OrderFormTest, ANewOrderSkipsNumbersInUseAndTheNextNumberMovesAtOnce) {
  po(1, "1005");
  add_po();
  po(2, "1006");
  add_po();
  set_numbering(1, 1005);
  ScriptDriver script;
  script.then([](Window&) {
          EXPECT_EQ(clip(POM.PONumber), "1007");
          EXPECT_EQ(next_number(), 1008u);
        })
      .type("?EnteredVendor", "100")
      .press("?OK")
      .answer("&Yes", "No Line Items");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMaster();
  script.verify_done();
  EXPECT_EQ(next_number(), 1008u);
}

TEST_F(OrderFormTest, ATypedHigherNumberOffersToRestartTheNumbering) {
  struct Case {
    const char* typed;
    const char* answer;     // "" no question
    klv::rt::ULong next;
  } cases[] = {{"2000", "&Yes", 2001}, {"2000", "&No", 1008}, {"1000", "", 1008}, {"20A0", "", 1008}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + c.answer);
    set_numbering(1, 1007);
    ScriptDriver script;
    script.type("?EnteredVendor", "100").type("?POM:PONumber", c.typed).press("?OK").answer("&Yes", "No Line Items");
    if (*c.answer)
      script.answer(c.answer, "The system automatically assigned PO Number 1007|to this purchase order, but you have "
                              "changed the number|to " + std::string(c.typed) +
                                  ". Do you wish to start the numbering for future|purchase orders at 2001?");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
    EXPECT_EQ(next_number(), c.next);
    POMASTER.clear();
    POM.PONumber = c.typed;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPONumber), 0);
    ASSERT_EQ(POMASTER.remove(), 0);
  }
}

TEST_F(OrderFormTest, AnUnsavedNewOrderGivesItsNumberBackUnlessALaterOneWasTaken) {
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    set_numbering(1, 1007);
    ScriptDriver script;
    script.then([&](Window&) {
            EXPECT_EQ(clip(POM.PONumber), "1007");
            if (taken) {
              const klv::abc::BufferGuard keep(SYS);
              set_numbering(1, 1009);  // another station took 1008
            }
          })
        .press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
    EXPECT_EQ(next_number(), taken ? 1009u : 1007u);
  }
}

// ---- committed cost ------------------------------------------------------------------

TEST_F(OrderFormTest, OKBooksTheLinesNowLessWhatWasBooked) {
  add_budget("J100", "01-100 M", "800.00");
  po(10, "P-10");
  POM.POAmount = 1000;
  add_po();
  add_job_line(11, 10, "1000.00");  // 1,000.00 less 200.00 invoiced: 800.00
  ASSERT_EQ(rule_cents(), 80000);
  // Unchanged: taken off and put back, net 0.
  {
    ScriptDriver script;
    script.press("?OK");
    open_change(10);
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(committed("J100", "01-100 M"), 80000);
  }
  // The line raised to 1,200.00 in the line form: 200.00 more.
  {
    line_edit = [] { POD.TotalAmount = 1200; };
    ScriptDriver script;
    script.select_row("?Browse:2", 1).press("?Change:2").press("?OK");
    open_change(10);
    script.verify_done();
    EXPECT_EQ(committed("J100", "01-100 M"), 100000);
    EXPECT_EQ(rule_cents(), 100000);
  }
  // A new order puts its lines on in full.
  {
    set_numbering(1, 900);
    line_edit = [] {
      POD.DetailType = "Job";
      POD.JobID = "J100";
      POD.CostCode = "01-100 M";
      POD.QtyOrdered = 2;
      POD.UnitPrice = 25;
      POD.TotalAmount = 50;
    };
    ScriptDriver script;
    script.type("?EnteredVendor", "100").press("?Insert:2").press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
    EXPECT_EQ(committed("J100", "01-100 M"), 105000);
    EXPECT_EQ(rule_cents(), 105000);
  }
}

TEST_F(OrderFormTest, CancelBooksAChangedLineAndANewOrderLeavesNothing) {
  add_budget("J100", "01-100 M", "800.00");
  po(10, "P-10");
  add_po();
  add_job_line(11, 10, "1000.00");
  line_edit = [] { POD.TotalAmount = 1200; };
  {
    ScriptDriver script;
    script.select_row("?Browse:2", 1).press("?Change:2").press("?Cancel");
    open_change(10);
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
  // The budget line follows the line as it now stands, as the recalculation would make it.
  EXPECT_EQ(committed("J100", "01-100 M"), 100000);
  EXPECT_EQ(rule_cents(), 100000);
  // A new order with a line, cancelled: the line goes and nothing is booked.
  set_numbering(1, 900);
  line_edit = [] {
    POD.DetailType = "Job";
    POD.JobID = "J100";
    POD.CostCode = "01-100 M";
    POD.QtyOrdered = 1;
    POD.TotalAmount = 75;
  };
  klv::rt::Long poid = 0;
  ScriptDriver script;
  script.type("?EnteredVendor", "100").press("?Insert:2").then([&](Window&) { poid = POM.POID; }).press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMaster();
  script.verify_done();
  ASSERT_NE(poid, 0);
  EXPECT_TRUE(klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid).empty());
  EXPECT_EQ(committed("J100", "01-100 M"), 100000);
  EXPECT_EQ(next_number(), 900u);
}

TEST_F(OrderFormTest, DeletingALineTakesOffWhatItBookedOnce) {
  add_budget("J100", "01-100 M", "800.00");
  INMASTER.clear();
  INM.ItemID = "PIPE-2IN";
  INM.QtyOnOrder = 20;
  INM.QtyOnHand = 50;
  INM.DefaultLocationID = "MAIN";
  INM.DefaultBinID = "A1";
  ASSERT_EQ(INMASTER.add(), 0);
  INITEM.clear();
  INI.ItemID = "PIPE-2IN";
  INI.LocationID = "MAIN";
  INI.BinID = "A1";
  INI.QtyOnHand = 50;
  INI.QtyAvailable = 50;
  ASSERT_EQ(INITEM.add(), 0);
  po(10, "P-10");
  add_po();
  add_job_line(11, 10, "1000.00");
  add_line(12, 10, 2, "PIPE-2IN", "Pipe", "10", 3.0, "30.00");
  POD.DetailType = "Inventory";
  POD.INVQuantity = 20;  // 2 stocking units per unit ordered
  POD.QtyRcvdNotInvoiced = 4;
  ASSERT_EQ(PODETAIL.put(), 0);
  INPURCH.clear();
  INPU.ItemID = "PIPE-2IN";
  INPU.PODetailID = 12;
  ASSERT_EQ(INPURCH.add(), 0);
  ScriptDriver script;
  script.select_row("?Browse:2", 2)
      .press("?Delete:2")
      .answer("&Yes", "Are you sure you want to delete the highlighted record?")
      .select_row("?Browse:2", 1)
      .press("?Delete:2")
      .answer("&Yes")
      .press("?OK")
      .answer("&Yes", "No Line Items");
  open_change(10);
  script.verify_done();
  EXPECT_TRUE(klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long{10}).empty());
  // The Job line's 800.00 went with it, and OK did not take it off again.
  EXPECT_EQ(committed("J100", "01-100 M"), 0);
  INMASTER.clear();
  INM.ItemID = "PIPE-2IN";
  ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
  EXPECT_EQ(INM.QtyOnOrder.units(), 80000);   // 20 - (20 - 2 x 4)
  EXPECT_EQ(INM.QtyOnHand.units(), 420000);   // 50 - 8
  INITEM.clear();
  INI.ItemID = "PIPE-2IN";
  INI.LocationID = "MAIN";
  INI.BinID = "A1";
  ASSERT_EQ(INITEM.get(INITEM.KeyItemLocBin), 0);
  EXPECT_EQ(INI.QtyOnHand.units(), 420000);
  EXPECT_EQ(INI.QtyAvailable.units(), 420000);
  INPURCH.clear();
  INPU.PODetailID = 12;
  EXPECT_NE(INPURCH.get(INPURCH.KeyPODetailID), 0);
}

TEST_F(OrderFormTest, AFailedSaveBooksNothingAndTheNextOKBooksOnce) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the failure is made with an SQLite trigger";
  add_budget("J100", "01-100 M", "800.00");
  po(10, "P-10");
  add_po();
  add_job_line(11, 10, "1000.00");
  GLO::LogUserActivity = 2;
  line_edit = [] { POD.TotalAmount = 1200; };
  ScriptDriver script;
  script.select_row("?Browse:2", 1)
      .press("?Change:2")
      .then([&](Window&) { sql("CREATE TRIGGER no_log BEFORE INSERT ON USERLOG BEGIN SELECT RAISE(ABORT, 'no log'); END"); })
      .type("?POM:FOB", "Yard")
      .press("?OK")
      .close_message()
      .then([&](Window&) {
        EXPECT_EQ(committed("J100", "01-100 M"), 80000);
        EXPECT_EQ(clip(read_po(10).FOB), "");
        sql("DROP TRIGGER no_log");
      })
      .press("?OK");
  open_change(10);
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(committed("J100", "01-100 M"), 100000);
  EXPECT_EQ(clip(read_po(10).FOB), "Yard");
}

TEST_F(OrderFormTest, AProcessKilledDuringOKLeavesAllOrNothing) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the save is held with an SQLite trigger";
  add_budget("J100", "01-100 M", "800.00");
  po(10, "P-10");
  add_po();
  add_job_line(11, 10, "1000.00");
  // The activity line, the save's last write, takes long enough for the process to be
  // killed while the save's transaction is open.
  sql("CREATE TABLE slow(x); INSERT INTO slow WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
      "WHERE x < 3000) SELECT x FROM c; CREATE TRIGGER slow_log BEFORE INSERT ON USERLOG BEGIN SELECT count(*) "
      "FROM slow a, slow b, slow c; END");
  klvdata::close_company();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    klvdata::open_company(root / "co");
    GLO::LogUserActivity = 2;
    line_edit = [] { POD.TotalAmount = 1200; };
    ScriptDriver script;
    script.select_row("?Browse:2", 1)
        .press("?Change:2")
        .type("?POM:FOB", "Yard")
        .then([&](Window&) { (void)!::write(ready[1], "r", 1); })
        .press("?OK");
    open_change(10);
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
  sql("DROP TRIGGER slow_log; DROP TABLE slow");
  const bool header = clip(read_po(10).FOB) == "Yard";
  const bool booked = committed("J100", "01-100 M") == 100000;
  EXPECT_FALSE(header);
  EXPECT_EQ(header, booked);
  EXPECT_EQ(committed("J100", "01-100 M"), 80000);
}

// ---- the shipping information dialog ---------------------------------------------------

TEST_F(OrderFormTest, ShippingInformationKeepsWhatWasTypedHoweverItCloses) {
  for (bool ok : {true, false}) {
    POMASTER.clear();
    ScriptDriver script;
    script.expect_window("Shipping Information")
        .type("?POM:ShipToName", "North Yard")
        .type("?POM:ShipVia", "Freightways Express Lines");
    if (ok) script.press("?OK");
    else script.close_window();
    klvap::EnterShipToAddress();
    script.verify_done();
    EXPECT_EQ(clip(POM.ShipToName), "North Yard");
    EXPECT_EQ(clip(POM.ShipVia), "Freightways Express");  // the 20 characters the field holds
  }
}

}  // namespace
}  // namespace po_test
