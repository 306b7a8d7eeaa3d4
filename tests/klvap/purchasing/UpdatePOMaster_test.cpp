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

#include <fstream>
#include <functional>

#include "klvap/linked.hpp"
#include "klvap/purchasing/EnterShipToAddress.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "po_fixture.hpp"
#include "siblings/klvmisc/committed_cost.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_UpdatePOMaster_test {
using namespace ::po_test;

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
    // The base fixture sets up first, so the switches below are set on top of whatever it leaves.
    POTest::SetUp();
    GLO::LogUserActivity = 0;
    // With the cancel confirmation off, the scripts can press Cancel without queuing an answer for
    // it.
    GLO::ConfirmCancel = 0;
    real_line_form_ = klvap::Linked("UpdatePODetail");
    klvap::Link("UpdatePODetail", [this] {
      // The request is copied before the global is cleared, because the branches below still need
      // to know whether a line is being added or changed.
      const int request = GLOBALREQUEST;
      GLOBALREQUEST = 0;
      ++line_form_calls;
      // Cancelled is the starting answer and a successful save turns it into completed. A failed
      // save, or a request that is neither insert nor change, therefore comes back to the order
      // form as cancelled.
      GLOBALRESPONSE = RequestCancelled;
      if (request == InsertRecord) {
        // The order form passes the new line's place through the module's shared state; it is
        // copied in before line_edit runs, so an edit may still override it.
        POD.SequenceNo = MOD::NextSequenceNo;
        if (line_edit) line_edit();
        // Cleared after the edit, so an id that line_edit may have left in POD does not reach the
        // save of an added line.
        POD.DetailID = 0;
        if (SaveLineAsItsFormDoes(true)) GLOBALRESPONSE = RequestCompleted;
      } else if (request == ChangeRecord) {
        if (line_edit) line_edit();
        if (SaveLineAsItsFormDoes(false)) GLOBALRESPONSE = RequestCompleted;
      }
    });
  }
  klvap::LinkedProcedure real_line_form_;
  void TearDown() override {
    // The real line form goes back into the table for the tests that follow.
    klvap::Link("UpdatePODetail", real_line_form_);
    POTest::TearDown();
  }

  // Rewrites the settings record in place: the first record is read into SYS, two fields change
  // and the rest go back as they were. SYS is left holding the result. A failed assertion here
  // ends this helper and marks the test failed, but the calling test runs on.
  static void set_numbering(klv::rt::Byte on, klv::rt::ULong next) {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.AutoPONumber = on;
    SYS.NextPONumber = next;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  // Reads the number from file, not from what SYS happens to hold, so it shows what another
  // station would see. It replaces the contents of SYS, also when called from a script step while
  // the form is open.
  static klv::rt::ULong next_number() {
    SYSTEMS.clear();
    EXPECT_EQ(SYSTEMS.set(), 0);
    EXPECT_EQ(SYSTEMS.next(), 0);
    return SYS.NextPONumber;
  }
  static void add_budget(const char* job, const char* code, const char* committed) {
    JCCOST.clear();
    // The id is built from job and code, so two budget lines for different pairs get different
    // ids, while adding the same pair twice would repeat one.
    JCC.RecordID = std::string(job) + "|" + code;
    JCC.JobID = job;
    JCC.EntryMask = code;
    JCC.CommittedCost = std::string_view(committed);
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  // The budget line's committed cost in cents.
  static std::int64_t committed(const char* job, const char* code) {
    // The buffer is cleared first so that nothing from an earlier read takes part in the key. The
    // result is -1 when no row can be read, which keeps a missing budget line apart from one with
    // 0 committed.
    JCCOST.clear();
    JCC.JobID = job;
    JCC.EntryMask = code;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return -1;
    return static_cast<std::int64_t>(JCC.CommittedCost.units());
  }
  // A Job line on J100 / 01-100 M: `total` ordered as 20 at 50.00 less what is invoiced.
  static void add_job_line(klv::rt::Long detail, klv::rt::Long poid, const char* total, const char* qtyInvoiced = "4",
                           const char* amountInvoiced = "200.00") {
    // add_line leaves the new row in POD, so the job fields are set there and written with a
    // second put. With the defaults, 20 at 50.00 is 1,000.00 and 4 invoiced is 200.00, which
    // leaves 800.00 committed. Nothing is booked to the budget line here, so tests give add_budget
    // the matching opening figure themselves.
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
    // Works the figure out afresh from the whole detail file, independently of what the form
    // booked. When it equals committed(), the bookings made step by step agree with a full
    // recount. It moves the position in PODETAIL and overwrites POD.
    std::int64_t sum = 0;
    PODETAIL.clear();
    PODETAIL.set();
    while (PODETAIL.next() == 0)
      if (clip(POD.JobID) == "J100" && clip(POD.CostCode) == "01-100 M") sum += klvmisc::LineCommits(POD);
    return sum;
  }
  // The activity lines of the order form, in order.
  static std::vector<std::string> userlog() {
    // Filters by area so that lines written by other parts of the program do not upset the
    // expected list; the order is the one in which the file is read.
    std::vector<std::string> out;
    USERLOG.clear();
    USERLOG.set();
    while (USERLOG.next() == 0)
      if (clip(USL.Area) == "PO Enter Purchase Orders") out.push_back(clip(USL.Text));
    return out;
  }
  // Runs SQL on the company's database beside the data layer (SQLite only).
  void sql(const char* statement) {
    // A connection of its own is opened and closed for each call, because the data layer keeps the
    // company open at the same time.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "co" / klvdata::CompanyDatabaseName).c_str(), &db), SQLITE_OK);
    // Waits up to five seconds for a lock held by the data layer, where the default would fail at
    // once.
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  static void open_change(klv::rt::Long poid) {
    // The form changes the order that is in POM, so the record has to be loaded before the form is
    // called.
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
  // The cases build on one another in one company. "acm" first matches ACME Supply alone and is
  // taken without a list; the third case adds Acme Tools, so the same text has two matches and the
  // list drops open on vendor 300. "  125" shows that leading spaces do not stop an id from being
  // read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.second_acme) add_vendor(301, "Acme Tools", "", "", "Reno", "NV", "89501");
    set_numbering(1, 500);
    ScriptDriver script;
    script.type("?EnteredVendor", c.typed);
    // Text that matches no vendor brings up the picker; closing it without a choice has to leave
    // the order with vendor 0 and an empty name.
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

TEST_F(OrderFormTest, TheHistoryKeyBringsBackTheVendorOfTheOrderLastSaved) {
  set_numbering(1, 600);
  // The order of the passes matters: the first saves an order for vendor 200, and the second opens
  // a new order and recalls that vendor.
  for (bool recall : {false, true}) {
    ScriptDriver script;
    if (recall) {
      // Moving the focus on to the terms makes the form accept the recalled entry before the
      // vendor is checked.
      script.focus("?EnteredVendor").key("?EnteredVendor", 734).focus("?POM:Terms").then([](Window&) {
        EXPECT_EQ(POM.VendorID, 200);
      });
      script.press("?Cancel");
    } else {
      script.type("?EnteredVendor", "200").press("?OK").answer("&Yes", "No Line Items");
    }
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
  }
}

TEST_F(OrderFormTest, AnInactiveVendorAnsweredNoEmptiesTheEntry) {
  add_vendor(400, "Dormant Drywall", "", "", "Reno", "NV", "89501");
  // add_vendor leaves the vendor it wrote in APV, so the flag can be changed and put back without
  // reading the record again.
  APV.Active = 0;
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script.type("?EnteredVendor", "400")
      .answer("&No", "Vendor 400, Dormant Drywall has been marked inactive.  Are you sure you wish to select this vendor?")
      .then([](Window& w) {
        EXPECT_EQ(POM.VendorID, 0);
        // The text on the screen is checked as well as the id, since the typed 400 could stay
        // visible after the vendor was dropped.
        EXPECT_EQ(clip(w.control("?EnteredVendor").screen), "");
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMaster();
  script.verify_done();
}

// ---- OK's questions ------------------------------------------------------------------

TEST_F(OrderFormTest, OKAsksForAVendorLinesAndTheDefaultJob) {
  // One case is one new order: its lines are added in the order listed, then OK is pressed. A job
  // line that stands alone becomes the default job without a question, a job line among others is
  // asked about, and for several jobs the question offers the first line's job, here J200 and not
  // J100.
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
    // Starts again at 0 for each case, so the first press of Insert gets the first kind in the
    // list, the second press the second, and so on.
    std::size_t next_line = 0;
    line_edit = [&] {
      const std::string line_kind = c.lines[next_line++];
      // The prefix test also strips the kind: "Job:J200" gives detail type Job and job J200, while
      // "G/L Account" is used whole as the detail type.
      if (line_kind.rfind("Job:", 0) == 0) {
        POD.DetailType = "Job";
        POD.JobID = line_kind.substr(4);
      } else {
        POD.DetailType = line_kind;
      }
      POD.QtyOrdered = 1;
      POD.TotalAmount = 10;
    };
    ScriptDriver script;
    if (c.vendor) script.type("?EnteredVendor", "100");
    for (std::size_t i = 0; i < c.lines.size(); ++i) script.press("?Insert:2");
    script.press("?OK");
    if (*c.question) script.answer(c.answer, c.question);
    // After a No the form stays open, so the script has to cancel it or the form would never
    // return.
    if (!c.saved) script.press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMaster();
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, c.saved ? RequestCompleted : RequestCancelled);
    if (c.saved) {
      POMASTER.clear();
      // The saved order holds the number just before the next one. The start is put back to 700
      // for each case but earlier orders stay on file: the second case saves 700, and the fourth
      // finds 700 in use, takes 701 and leaves 702 as next, so 702 - 1 finds it.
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
  // The start is set on a number already used. 1005 and 1006 are both on file, so the form has to
  // step past two orders to reach 1007.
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
  // The number moved when the form opened, and the save must not move it a second time.
  EXPECT_EQ(next_number(), 1008u);
}

TEST_F(OrderFormTest, ATypedHigherNumberOffersToRestartTheNumbering) {
  struct Case {
    const char* typed;
    const char* answer;     // "" no question
    klv::rt::ULong next;
  } cases[] = {{"2000", "&Yes", 2001}, {"2000", "&No", 1008}, {"1000", "", 1008}, {"20A0", "", 1008}};
  // Opening the form takes 1007 and moves the next number to 1008. 2000 is higher, so the question
  // comes: Yes makes the next number 2001, No leaves 1008. 1000 is lower and 20A0 is not a number,
  // so neither asks and 1008 stands.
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
    // The order is removed so that the next case starts without it; two of the cases type the same
    // number, 2000.
    ASSERT_EQ(POMASTER.remove(), 0);
  }
}

TEST_F(OrderFormTest, ADuplicateNumberAnsweredYesIsEmptiedAndOKWaitsForANumber) {
  po(1, "1005");
  add_po();
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  // Turns on the duplicate warning that the script answers below.
  SYS.WarnDuplicatePO = 1;
  ASSERT_EQ(SYSTEMS.put(), 0);
  ScriptDriver script;
  script.type("?EnteredVendor", "100")
      .type("?POM:PONumber", "1005")
      .answer("&Yes", "Purchase Order Number 1005 has already been entered.||Re-enter the Purchase Order number?")
      .press("?OK")
      .then([](Window& w) {
        // Yes emptied the number, and OK then neither saved nor closed the form: it put the focus
        // on the number, which is why the script still needs a Cancel.
        EXPECT_EQ(clip(POM.PONumber), "");
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?POM:PONumber");
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMaster();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

TEST_F(OrderFormTest, AnUnsavedNewOrderGivesItsNumberBackUnlessALaterOneWasTaken) {
  // Taking 1007 moves the next number to 1008. If it is still 1008 at Cancel, it goes back to
  // 1007. If it has reached 1009, someone else holds 1008, and stepping back would hand out a
  // number already taken, so 1009 stays and 1007 is left as a gap.
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    set_numbering(1, 1007);
    ScriptDriver script;
    script.then([&](Window&) {
            EXPECT_EQ(clip(POM.PONumber), "1007");
            if (taken) {
              // set_numbering reads and writes through SYS, which the open form shares. The guard
              // keeps the form's contents of SYS over the change, so that the form meets the new
              // number on file, as it would if another station had written it.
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
  // Checks the starting point: the budget line was set to 800.00 by hand, and it has to agree with
  // the line on file before differences can be put down to the form.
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
    // 1,200.00 less the 200.00 invoiced is 1,000.00, so 80000 cents must become 100000. Booking
    // the new amount without taking off the old would give 180000.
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
    // 2 at 25.00 is 50.00 with nothing invoiced, so the budget line rises from 100000 to 105000
    // cents.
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
    // The line form has already written the line when the order form is cancelled. Cancel gives up
    // the header's changes, not the line's, so the 200.00 has to be booked all the same.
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
  // The id is caught while the form is open, because the cancelled order is gone afterwards and
  // its lines can be looked for by this id alone.
  script.type("?EnteredVendor", "100").press("?Insert:2").then([&](Window&) { poid = POM.POID; }).press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMaster();
  script.verify_done();
  // Without this check an id of 0 would find no rows below and the test would pass without having
  // looked at the order.
  ASSERT_NE(poid, 0);
  EXPECT_TRUE(klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid).empty());
  EXPECT_EQ(committed("J100", "01-100 M"), 100000);
  EXPECT_EQ(next_number(), 900u);
}

// Lines the import adds to the order on the form are booked once: by the import, not again
// by the form's save or cancel; a new order cancelled takes them off again.
TEST_F(OrderFormTest, ImportedLinesAreBookedOnceHoweverTheFormCloses) {
  add_budget("J100", "01-100 M", "800.00");
  set_numbering(1, 900);
  {
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the import reads it. Its one row is 2 at 50 for 100, which commits 10000 cents.
    std::ofstream(root / "lines.txt") << "\"Rebar\",2,50,100,\"Job\",\"J100\",\"01-100 M\"\n";
  }
  JCLIMITS.clear();
  ASSERT_EQ(JCLIMITS.prime_number(JCLIMITS.KeyLimitID), 0);
  JCL.Report = "PO Import";
  JCL.ReportTitle = "Yard lines";
  JCL.PrintOrder = "C";
  JCL.Skip = 2;
  JCL.JobTo = "MM/DD/YYYY";
  JCL.FieldMap = "de30qt10up10ta10dt11jb10co14####";
  JCL.NameFrom = (root / "lines.txt").string();
  JCL.ChangeOrderDetail = 1;
  ASSERT_EQ(JCLIMITS.add(), 0);
  // Queues the steps the cases share. The import dialog opens over the order form, and the preview
  // is pressed before the import itself.
  auto import = [](ScriptDriver& script) {
    script.press("?Import").expect_window("Import Purchase Order Details").press("?PreviewButton").press("?Import");
  };
  struct Case {
    bool new_order;
    const char* close;
    std::int64_t booked;  // on J100 / 01-100 M, in cents
  };
  // A changed order keeps the imported line on Cancel, so its 100.00 stays booked; a new order is
  // deleted with its lines on Cancel, so the net is 0. Booking by both the import and the form
  // would show as 20000.
  const Case cases[] = {{false, "?OK", 10000}, {false, "?Cancel", 10000}, {true, "?OK", 10000}, {true, "?Cancel", 0}};
  po(10, "P-10");
  add_po();
  add_job_line(11, 10, "1000.00");  // 800.00 booked
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.new_order ? "new " : "changed ") + c.close);
    // The cases share one budget line, so each is measured from where the last one left it. It
    // runs from 80000 to 90000, 100000 and 110000, and the last case leaves it at 110000.
    const std::int64_t before = committed("J100", "01-100 M");
    ScriptDriver script;
    if (c.new_order) script.type("?EnteredVendor", "100");
    import(script);
    // Counted while the script is being built, before the form opens and the import adds its line.
    // Order 10 has one line in the first case and two in the second, because the line imported in
    // the first stays.
    const long lines = c.new_order ? 0 : static_cast<long>(klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long{10}).size());
    script.then([&](Window& w) { EXPECT_EQ(w.control("?Browse:2").row_count(), lines + 1); });
    script.press(c.close);
    if (c.new_order) {
      GLOBALREQUEST = InsertRecord;
      klvap::UpdatePOMaster();
    } else {
      open_change(10);
    }
    script.verify_done();
    EXPECT_EQ(committed("J100", "01-100 M") - before, c.booked);
    EXPECT_EQ(committed("J100", "01-100 M"), rule_cents());
  }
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
  // 20 stocking units for 10 ordered makes a factor of 2, so the 4 received but not invoiced stand
  // for 8 stocking units, the quantity on the receipt record below.
  POD.INVQuantity = 20;  // 2 stocking units per unit ordered
  POD.QtyRcvdNotInvoiced = 4;
  ASSERT_EQ(PODETAIL.put(), 0);
  INPURCH.clear();
  INPU.ItemID = "PIPE-2IN";
  INPU.PODetailID = 12;
  INPU.Quantity = 8;  // the receipt brought the 4 units received into stock
  ASSERT_EQ(INPURCH.add(), 0);
  ScriptDriver script;
  // The second row goes first, so the remaining line is still row 1 for the next step. With both
  // gone, OK asks about the missing lines.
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
  // Quantities count in ten-thousandths here: 80000 is 8. The line still had 20 - 8 = 12 stocking
  // units to come, and those 12 leave the quantity on order.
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
  // The receipt record has to go with the line, so looking it up by the line's id must fail.
  EXPECT_NE(INPURCH.get(INPURCH.KeyPODetailID), 0);
}

TEST_F(OrderFormTest, AFailedSaveBooksNothingAndTheNextOKBooksOnce) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the failure is made with an SQLite trigger";
  add_budget("J100", "01-100 M", "800.00");
  po(10, "P-10");
  add_po();
  add_job_line(11, 10, "1000.00");
  // Makes the save write an activity line; that insert is the one the trigger refuses.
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
        // The line's change was booked with the line; the failed save books nothing more.
        EXPECT_EQ(committed("J100", "01-100 M"), 100000);
        // The header was part of the failed save, so its new value must not be on file although
        // the activity line was the write that failed.
        EXPECT_EQ(clip(read_po(10).FOB), "");
        // The form is still open with the typed value, so the next OK repeats the same save, this
        // time without the obstacle.
        sql("DROP TRIGGER no_log");
      })
      .press("?OK");
  open_change(10);
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  // Still 1,000.00: the 200.00 went on with the line, and neither the failed OK nor the repeated
  // one may add it again.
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
  // An open SQLite connection must not be carried across a fork, so the company is closed first
  // and the child opens its own.
  klvdata::close_company();
  // The pipe tells the parent when to start its wait: the child writes one byte in the script step
  // just before OK, and the parent's read blocks until then.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    klvdata::open_company(root / "co");
    // Turns on the activity line in the child, without which the slow trigger would never run.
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
  // Gives the child time to get from its byte into the save. The trigger counts 3000 x 3000 x 3000
  // combinations, 27 billion, so the save is still busy when the wait ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Had the save finished, the child would have left through its own exit and this would be false,
  // so it proves that the kill landed before the end.
  EXPECT_TRUE(WIFSIGNALED(status));  // still inside the save
  // Opening the database again lets SQLite undo the transaction the killed process left open, so
  // the checks below see what was really committed.
  klvdata::open_company(root / "co");
  sql("DROP TRIGGER slow_log; DROP TABLE slow");
  // The header's save was not written; the line's change was booked with the line, as the
  // line form saved it, and OK books no line again.
  EXPECT_NE(clip(read_po(10).FOB), "Yard");
  EXPECT_EQ(committed("J100", "01-100 M"), 100000);
}

TEST_F(OrderFormTest, PrintSavesFirstAndTheSaveWritesItsActivityLine) {
  GLO::LogUserActivity = 2;
  set_numbering(1, 3000);
  ScriptDriver script;
  // Refused at the save's question: nothing is saved and nothing printed.
  script.type("?EnteredVendor", "100")
      .press("?PrintPO")
      .answer("&No", "No Line Items")
      .then([this](Window&) {
        // A No to the question stops the save, and printing depends on the save, so there is
        // neither a print job nor an activity line.
        EXPECT_TRUE(printer->jobs().empty());
        EXPECT_EQ(userlog(), std::vector<std::string>{});
      })
      .press("?PrintPO")
      .answer("&Yes", "No Line Items")
      // Printed: the form stays on the order saved; OK ends it, writing nothing more.
      .expect_window("Adding a Purchase Order")
      .then([this](Window& w) {
        // The order was saved in order to print it, and the form carries on with that saved order,
        // still under number 3000.
        EXPECT_EQ(printer->jobs().size(), 1u);
        EXPECT_EQ(clip(w.control("?POM:PONumber").shown()), "3000");
      })
      .press("?OK")
      .answer("&Yes", "No Line Items");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMaster();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(printer->jobs().size(), 1u);
  // Exactly one line, although OK followed the print: the second save had nothing new to record.
  EXPECT_EQ(userlog(), std::vector<std::string>{"Added Purchase Order #3000 for Vendor (100) Able Concrete"});
  // A change that changes nothing writes no line.
  POMASTER.clear();
  POM.PONumber = "3000";
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPONumber), 0);
  ScriptDriver again;
  again.press("?OK").answer("&Yes", "No Line Items");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdatePOMaster();
  again.verify_done();
  EXPECT_EQ(userlog().size(), 1u);
}

TEST_F(OrderFormTest, AVendorTheLineFormHandsOverIsAdoptedAndOffersItsPrices) {
  po(10, "P-10");
  add_po();
  add_line(11, 10, 1, "BOLT", "Bolts", "10", 1.0, "10.00");
  add_line(12, 10, 2, "NUT", "Nuts", "4", 1.0, "4.00");
  INVENDOR.clear();
  INV.ItemID = "BOLT";
  INV.VendorID = 200;
  INV.CatalogID = "B-77";
  INV.UnitName = "BOX";
  INV.UnitPrice = std::string_view("2.5");
  ASSERT_EQ(INVENDOR.add(), 0);
  INVENDOR.clear();
  INV.ItemID = "NUT";
  INV.VendorID = 200;
  INV.UnitPrice = std::string_view("0.75");
  ASSERT_EQ(INVENDOR.add(), 0);
  // The line form makes the nut line's catalogue vendor the order's.
  line_edit = [] {
    // The line form hands the vendor over through the module's shared state, which the order form
    // looks at once the line form has returned.
    MOD::NewVendorID = 200;
    MOD::NewVendorDetailID = POD.DetailID;
  };
  ScriptDriver script;
  script.select_row("?Browse:2", 2)
      .press("?Change:2")
      .answer("&Yes", "Do you want to reset item pricing using this vendor's prices?")
      .then([](Window& w) {
        EXPECT_EQ(POM.VendorID, 200);
        EXPECT_EQ(clip(w.control("?LocalVendorName").screen), "Baker Steel");
        // The order form sets the handover back to 0 when it has adopted the vendor, so the same
        // vendor is not taken up again after a later line.
        EXPECT_EQ(MOD::NewVendorID, 0);
      })
      .press("?Cancel");
  open_change(10);
  script.verify_done();
  // The script cancelled the order, yet the new prices are expected on file: repricing writes the
  // lines at once, and Cancel on an existing order does not undo them.
  const auto lines = klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long{10});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(clip(lines[0].VendorCatalogID), "B-77");
  EXPECT_EQ(clip(lines[0].UnitName), "BOX");
  // 10 bolts at 2.50 make 25.00 and 4 nuts at 0.75 make 3.00, in cents. The bolt line was not the
  // one being edited, which shows that the whole order is repriced.
  EXPECT_EQ(lines[0].TotalAmount.units(), 2500);
  EXPECT_EQ(lines[1].TotalAmount.units(), 300);
}

// ---- the header and the lines tab ---------------------------------------------------------

TEST_F(OrderFormTest, TheLineListShowsTextLinesAndTheMovesRenumberTheLines) {
  GLO::RecordCounts = 1;
  po(10, "P-10");
  add_po();
  for (klv::rt::Long i = 1; i <= 4; ++i) add_line(20 + i, 10, i, "ITEM", "Line", "1", 2.0, "2.00");
  add_text_line(25, 10, 5, "Deliver to the north gate after 7 am only");  // 41 characters
  // Reads the detail ids from file in the order of the key, so the checks prove that a move was
  // written and not just shown in the list.
  auto order = [] {
    std::vector<klv::rt::Long> ids;
    for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long{10})) ids.push_back(l.DetailID);
    return ids;
  };
  ScriptDriver script;
  script.then([](Window& w) {
          auto& list = w.control("?Browse:2");
          EXPECT_EQ(clip(list.cell(5, 2)), "Text");
          // The text is cut to 27 characters and three dots follow, 30 in all.
          EXPECT_EQ(clip(list.cell(5, 3)), "Deliver to the north gate a...");
          EXPECT_EQ(clip(list.cell(5, 4)), "");
          EXPECT_EQ(clip(list.cell(5, 6)), "");
          EXPECT_EQ(clip(w.control("?LOC:RecordCountDisplay").shown()), "5 Records");
          // Four lines at 2.00 make 8.00; the text line adds nothing to the subtotal.
          EXPECT_EQ(POM.PreTaxAmount.units(), 800);
        })
      .select_row("?Browse:2", 1)
      .press("?MoveUp")
      .then([&](Window&) { EXPECT_EQ(order(), (std::vector<klv::rt::Long>{21, 22, 23, 24, 25})); })
      .select_row("?Browse:2", 4)
      .press("?MoveTop")
      .then([&](Window& w) {
        EXPECT_EQ(order(), (std::vector<klv::rt::Long>{24, 21, 22, 23, 25}));
        EXPECT_EQ(w.control("?Browse:2").selected, 1);
      })
      .select_row("?Browse:2", 4)
      .press("?MoveBottom")  // from the next-to-last row: as Down
      .then([&](Window&) { EXPECT_EQ(order(), (std::vector<klv::rt::Long>{24, 21, 22, 25, 23})); })
      .press("?Cancel");
  open_change(10);
  script.verify_done();
}

TEST_F(OrderFormTest, ShipToTypesFillClearOrAskForTheAddress) {
  po(10, "P-10");
  POM.ShipToType = "Job";
  POM.ShipToJob = "J100";
  POM.ShipToName = "Riverside Clinic";
  POM.ShipToCity = "Golden";
  add_po();
  ScriptDriver script;
  script.choose("?POM:ShipToType", "Will Call")
      .then([](Window& w) {
        // Will Call is written as the name itself, and the rest of the earlier job address is
        // cleared so that no part of it ends up on the order.
        EXPECT_EQ(clip(POM.ShipToName), "Will Call");
        EXPECT_EQ(clip(POM.ShipToCity), "");
        EXPECT_TRUE(w.control("?POM:ShipToJob").hidden);
      })
      .choose("?POM:ShipToType", "Company")
      .then([](Window& w) {
        EXPECT_EQ(clip(POM.ShipToName), "Test Builders");
        EXPECT_EQ(clip(w.control("?CityStateZipString").shown()), "Denver, CO  80202");
      })
      .choose("?POM:ShipToType", "Other")
      .expect_window("Shipping Information")
      .type("?POM:ShipToName", "Gate 4")
      .press("?OK")
      .then([](Window&) { EXPECT_EQ(clip(POM.ShipToName), "Gate 4"); })
      .choose("?POM:ShipToType", "Customer")
      .then([](Window& w) { EXPECT_FALSE(w.control("?Alternate").hidden); })
      .press("?Alternate")
      .answer("OK", "Please select a ship-to customer.")
      .press("?Cancel");
  open_change(10);
  script.verify_done();
}

TEST_F(OrderFormTest, TheDefaultJobsTaxRateAndTheTaxModesMakeTheTotals) {
  // Puts the global job id length back when the test ends, also when a failed assertion returns
  // early, so that later tests do not inherit the 4 set here.
  struct KeepLength {
    klv::rt::Long was = JOBIDLEN;
    ~KeepLength() { JOBIDLEN = was; }
  } keep;
  JOBIDLEN = 4;  // the ids as typed
  JCHEADER.clear();
  JCH.JobID = "J100";
  ASSERT_EQ(JCHEADER.get(JCHEADER.KeyJobID), 0);
  JCH.APTaxRate = std::string_view("8.25");
  JCH.Active = 1;
  ASSERT_EQ(JCHEADER.put(), 0);
  JCHEADER.clear();
  JCH.JobID = "J900";
  JCH.JobName = "Old Depot";
  // The job is closed but still active, so the refusal can come from the closed flag alone.
  JCH.Closed = 1;
  JCH.Active = 1;
  ASSERT_EQ(JCHEADER.add(), 0);
  po(10, "P-10");
  POM.DefaultJob = "";
  POM.Taxable = 0;
  add_po();
  add_line(11, 10, 1, "", "Concrete", "1", 1000.0, "1000.00", true);
  {
    ScriptDriver script;
    script.type("?POM:DefaultJob", "J900")
        .answer("OK", "Job J900 is closed to new transactions, please select a different Job ID.")
        .then([](Window&) { EXPECT_EQ(clip(POM.DefaultJob), ""); })
        .type("?POM:DefaultJob", "J100")
        .then([](Window& w) {
          // The order started as not taxable, so the job's rate turned the tax on. 8.25% of
          // 1,000.00 is 82.50, which makes 1,082.50.
          EXPECT_EQ(POM.Taxable, 1);
          EXPECT_EQ(clip(w.control("?POM:TaxAmount").shown()), "82.50");
          EXPECT_EQ(clip(w.control("?POM:POAmount").shown()), "1,082.50");
        })
        .tick("?POM:Taxable", false)
        .then([](Window& w) { EXPECT_EQ(clip(w.control("?POM:TaxAmount").shown()), ""); })
        .press("?Cancel");
    open_change(10);
    script.verify_done();
    // Unticking the order's tax also cleared the flag on the line on file, and Cancel did not
    // bring it back. The second half of the test therefore sets the line taxable again.
    EXPECT_EQ(klv::db::rows(PODETAIL, PODETAIL.KeyPOID, klv::rt::Long{10}).at(0).Taxable, 0);
  }
  // GST and PST: the province's PST on the PST subtotal, no shipping in the total.
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.UseGSTPST = 1;
  SYS.VATaxPercent = 5;
  SYS.VATAbbreviation = "GST";
  ASSERT_EQ(SYSTEMS.put(), 0);
  PODETAIL.clear();
  POD.DetailID = 11;
  ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
  POD.Taxable = 1;
  ASSERT_EQ(PODETAIL.put(), 0);
  read_po(10);
  // Freight is put on the order to show that it stays out of the total in this mode.
  POM.FreightAmount = 40;
  POM.CheckNo = "QC";
  ASSERT_EQ(POMASTER.put(), 0);
  ScriptDriver script;
  script.then([](Window& w) {
          EXPECT_EQ(w.control("?GSTCaption").text, "GST  5%");
          EXPECT_TRUE(w.control("?POM:Taxable").hidden);
          // In this mode the discount control shows the GST and the other charges control the PST.
          // 5% of 1,000.00 is 50.00 and 9.975% is 99.75, so the total is 1,149.75; with the
          // freight it would be 1,189.75.
          EXPECT_EQ(clip(w.control("?POM:DiscountAmount").shown()), "50.00");
          EXPECT_EQ(clip(w.control("?POM:OtherCharges").shown()), "99.75");
          EXPECT_EQ(clip(w.control("?POM:POAmount:2").shown()), "1,149.75");
        })
      .press("?Cancel");
  open_change(10);
  script.verify_done();
}

TEST_F(OrderFormTest, AnInventoryLineIsMatchedOnAllTwentyFiveCharactersOfItsItem) {
  // The two ids share their first 24 characters and differ in the 25th, so a shorter comparison
  // could not tell the items apart.
  const char* items[] = {"ABCDEFGHIJKLMNOPQRSTUVWX1", "ABCDEFGHIJKLMNOPQRSTUVWX2"};
  for (const char* item : items) {
    INMASTER.clear();
    INM.ItemID = item;
    INM.QtyOnOrder = 10;
    ASSERT_EQ(INMASTER.add(), 0);
  }
  po(10, "P-10");
  add_po();
  add_line(11, 10, 1, items[0], "Valve", "10", 1.0, "10.00");
  POD.DetailType = "Inventory";
  POD.INVQuantity = 10;
  ASSERT_EQ(PODETAIL.put(), 0);
  line_edit = [] { POD.INVQuantity = 15; };
  ScriptDriver script;
  script.select_row("?Browse:2", 1).press("?Change:2").press("?OK");
  open_change(10);
  script.verify_done();
  // Raising the line from 10 to 15 adds 5 to the first item's quantity on order, 15 in
  // ten-thousandths, while the second item has to stay at 10.
  const std::int64_t expected[] = {150000, 100000};
  for (int i = 0; i < 2; ++i) {
    INMASTER.clear();
    INM.ItemID = items[i];
    ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
    EXPECT_EQ(INM.QtyOnOrder.units(), expected[i]) << items[i];
  }
}

// ---- the shipping information dialog ---------------------------------------------------

TEST_F(OrderFormTest, ShippingInformationKeepsWhatWasTypedHoweverItCloses) {
  for (bool ok : {true, false}) {
    // Empties the order buffer before each pass, so the text typed in the first cannot make the
    // second pass succeed.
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
    // The cut falls just after "Express", where the twentieth character is a space that clip
    // drops.
    EXPECT_EQ(clip(POM.ShipVia), "Freightways Express");  // the 20 characters the field holds
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_UpdatePOMaster_test
