// The subcontract commitment form and its line form driven through the script driver: the
// cost code's type letter, the lines a new commitment is filled with, Add's change-order
// offer, the vendor a cost code brings (and a reconciled commitment keeps), the unsigned
// contract warning, the committed cost a save books (read back with SQL beside the data
// layer) and what a cancelled new commitment leaves; and the picking of lines to copy.
#include <sqlite3.h>

#include <functional>

#include "klvap/linked.hpp"
#include "klvap/purchasing/DuplicatePODetail.hpp"
#include "klvap/purchasing/PODetailRules.hpp"
#include "klvap/purchasing/UpdatePODetailCommitment.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment_Rules.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/db/key_range.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_commitment_form_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace MOD = klvap::purchasing::MOD;
namespace rules = klvap::purchasing::commitment;

// Commitment fixture: an active job J100, four-character cost codes, automatic numbering from 500
// and vendor 300 as subcontractor. Budget lines, change orders and other commitments are left to
// the tests, which add them with the helpers before the form is run. The helpers take whole
// dollars and store cents, while committed_sql() answers cents, so an expected 10,000.00 is
// written 1000000 there.
class CommitmentFormTest : public POTest {
 protected:
  klv::rt::Long saved_length_ = 0, saved_job_length_ = 0;
  void SetUp() override {
    POTest::SetUp();
    // The code lengths are globals shared with the other tests of the executable; the old values
    // are kept for TearDown to put back.
    saved_job_length_ = JOBIDLEN;
    JOBIDLEN = 4;  // the job ids as typed
    JCHEADER.clear();
    JCH.JobID = "J100";
    ASSERT_EQ(JCHEADER.get(JCHEADER.KeyJobID), 0);
    JCH.Active = 1;
    ASSERT_EQ(JCHEADER.put(), 0);
    GLO::LogUserActivity = 0;
    GLO::ConfirmCancel = 0;
    saved_length_ = COSTCODELEN;
    COSTCODELEN = 4;
    SYSTEMS.clear();
    // set() followed by next() reads the first settings row, and put() below writes the changed
    // fields back to that same row.
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    // With automatic numbering on, a new commitment takes 500, the number the cancel test expects
    // to find given back.
    SYS.AutoPONumber = 1;
    SYS.NextPONumber = 500;
    ASSERT_EQ(SYSTEMS.put(), 0);
    add_vendor(300, "Cole Drywall", "", "", "Denver", "CO", "80202");
  }
  void TearDown() override {
    COSTCODELEN = saved_length_;
    JOBIDLEN = saved_job_length_;
    POTest::TearDown();
  }

  // The budget line of J100 and `code` (4 characters and its type) with the amounts in
  // whole dollars.
  static void budget(const char* code, std::int64_t original, std::int64_t current, klv::rt::Long vendor = 300,
                     std::int64_t committed = 0) {
    JCCOST.clear();
    // The row's id is built from job, code and code length. Tests that fetch the row later build
    // it with the same arguments, so a change here must be made there too.
    JCC.RecordID = klvap::purchasing::line::BudgetRecordID("J100", code, 4);
    JCC.JobID = "J100";
    JCC.EntryMask = code;
    // What follows the four characters is the type: "0330S" gives "S". A code shorter than four
    // characters would make substr throw.
    JCC.CostType = std::string(code).substr(4);
    JCC.Description = std::string("Drywall ") + code;
    // Units are cents, so 10000 passed in is stored as 1000000.
    JCC.OriginalBudget.set_units(original * 100);
    JCC.OriginalContract.set_units(original * 100);
    JCC.CurrentBudget.set_units(current * 100);
    JCC.CommittedCost.set_units(committed * 100);
    JCC.VendorNo = vendor;
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  // A change order of J100 with one line on `code`; answers the line's id.
  static klv::rt::Long change_order(const char* number, const char* status, const char* code, std::int64_t amount) {
    JCCOH_FILE.clear();
    JCCOH.ChangeOrderNo = number;
    JCCOH.Description = std::string("Extra work ") + number;
    JCCOH.Status = status;
    JCCOH.JobID = "J100";
    EXPECT_EQ(JCCOH_FILE.add(), 0) << JCCOH_FILE.error();
    JCCOD_FILE.clear();
    // The header is added first because its id is needed on the line that belongs to it.
    JCCOD.COID = JCCOH.COID;
    JCCOD.JobID = "J100";
    JCCOD.CostCode = code;
    // The amount the commitment form offers for this change order, as "CO-2" with 1250 is offered
    // as $1,250.00.
    JCCOD.BudgetRevisionAmt.set_units(amount * 100);
    EXPECT_EQ(JCCOD_FILE.add(), 0) << JCCOD_FILE.error();
    return JCCOD.CODID;
  }
  // Another commitment of J100 and `code` with one line committing `amount` against
  // change-order line `codid` (0 the contract).
  static void other_commitment(klv::rt::Long id, const char* code, std::int64_t amount, klv::rt::Long codid = 0) {
    po(id, ("C" + std::to_string(id)).c_str(), 300);
    POM.SubCommitment = 1;
    // A commitment keeps its cost code in InvoiceNumber; the tests read it back from there after a
    // save.
    POM.InvoiceNumber = code;
    add_po();
    add_line(id * 10, id, 1, "", "Contract", "1", 0, "0");
    // add_line() has already stored the row and left it in the buffer. The job, cost code and
    // change order are then filled in and put() rewrites the same row.
    POD.DetailType = "Job";
    POD.JobID = "J100";
    POD.CostCode = code;
    POD.CODID = codid;
    POD.TotalAmount.set_units(amount * 100);
    ASSERT_EQ(PODETAIL.put(), 0);
  }
  // One commitment line in whole dollars: the contract or change-order amount, what other
  // commitments hold of it, what this one commits, and the change-order line (0 for the contract).
  // The defaulted comparison lets whole lists be compared with one EXPECT_EQ.
  struct Line {
    std::string description;
    std::int64_t contract, previous, commit;
    klv::rt::Long codid;
    bool operator==(const Line&) const = default;
  };
  // Reads the stored lines, not the form's list, so the answer is what was really written.
  // Dividing the cents by 100 drops any odd cents, which suits test amounts in whole dollars.
  static std::vector<Line> lines_of(klv::rt::Long poid) {
    std::vector<Line> out;
    for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid))
      out.push_back({clip(l.Description), static_cast<std::int64_t>(l.PreTaxAmount.units()) / 100,
                     static_cast<std::int64_t>(l.CommittedPrice.units()) / 100,
                     static_cast<std::int64_t>(l.TotalAmount.units()) / 100, l.CODID});
    return out;
  }
  // Commitment 9 of J100 and cost code 0330S (nothing committed on the budget line yet),
  // with one line committing 4,000.00.
  static void commitment_9_of_4000() {
    // The line is written past the form, so its 4,000.00 is not booked on the budget line. The
    // tests that use it expect the committed cost still at 0 when nothing was saved.
    budget("0330S", 10000, 10000, 300, 0);
    po(9, "C9", 300);
    POM.SubCommitment = 1;
    POM.InvoiceNumber = "0330S";
    add_po();
    add_line(90, 9, 1, "", "Contract", "1", 0, "4000");
    POD.DetailType = "Job";
    POD.JobID = "J100";
    POD.CostCode = "0330S";
    ASSERT_EQ(PODETAIL.put(), 0);
  }
  // The value of the variable behind the control and not the formatted text, so the checks do not
  // hang on a picture's commas or blanks.
  static double shown(Window& w, const char* equate) { return w.control(equate).use->get().as_real(); }
  // The committed cost of J100's budget line `code` in cents, read with SQL beside the data
  // layer.
  std::int64_t committed_sql(const char* code) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((root / "co" / klvdata::CompanyDatabaseName).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Stays -1 if the statement cannot be prepared or the row is missing, so a lost budget line is
    // not mistaken for a committed cost of 0.
    std::int64_t cents = -1;
    if (sqlite3_prepare_v2(db, "SELECT CommittedCost FROM JCCOST WHERE JobID = ?1 AND EntryMask = ?2", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, "J100", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 2, code, -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) cents = sqlite3_column_int64(st, 0);  // stored in cents
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return cents;
  }
  // Walks the id key from its start to the end and keeps the last id, the highest. A save does not
  // hand the new id to the test, so it is looked up this way. An empty file gives 0.
  static klv::rt::Long newest_poid() {
    klv::rt::Long id = 0;
    POMASTER.clear();
    POMASTER.set(POMASTER.KeyPOID);
    while (POMASTER.next() == 0) id = POM.POID;
    return id;
  }
};

// With a length of 4, a short code is filled with zeros and given S: "01" becomes "0100S". A fifth
// character typed as a digit or point is turned into its letter, as "01002" into "0100M", and one
// that is already a letter stays. Empty text and a text longer than five characters come back
// unchanged.
TEST(CommitmentCostCode, TheTypeLetterOfATypedCostCode) {
  const struct {
    const char* typed;
    const char* becomes;
  } cases[] = {{"01", "0100S"},    {"0100", "0100S"},  {"01002", "0100M"}, {"0100.", "0100E"},
               {"01009", "0100B"}, {"0100X", "0100X"}, {"", ""},           {"0100S1", "0100S1"}};
  for (const auto& c : cases) EXPECT_EQ(rules::CompleteCostCode(c.typed, 4), c.becomes) << c.typed;
}

// ---- a new commitment's lines ------------------------------------------------------------

TEST_F(CommitmentFormTest, ANewCommitmentIsFilledFromTheBudgetLessOtherCommitments) {
  // In the first case 10,000 of contract less 4,000 committed elsewhere leaves 6,000, and the
  // approved change order adds 2,000, so the commitment comes to 8,000. In the second nothing of
  // the contract is left: its line is still made, with 0, and the total is the change order's
  // 2,000.
  struct Case {
    const char* name;
    std::int64_t others_contract;  // what another commitment commits against the contract
    std::vector<Line> lines;
    double amount, previous, remaining;
  } cases[] = {
      {"part of the contract committed elsewhere", 4000,
       {{"Contract", 10000, 4000, 6000, 0}, {"CO-1 - Extra work CO-1", 2000, 0, 2000, 1}}, 8000, 4000, 8000},
      {"the whole contract committed elsewhere", 10000,
       {{"Contract", 10000, 10000, 0, 0}, {"CO-1 - Extra work CO-1", 2000, 0, 2000, 1}}, 2000, 10000, 2000},
  };
  bool orders_made = false;  // the change orders stay from one case to the next
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JCCOST.clear();
    JCCOST.set();
    while (JCCOST.next() == 0) JCCOST.remove();
    budget("0330S", 10000, 12000);
    if (!orders_made) {
      // Must be the first change-order line, since the expected lists above name it by id 1.
      ASSERT_EQ(change_order("CO-1", "Approved", "0330S", 2000), 1);
      change_order("CO-2", "Pending", "0330S", 500);
      change_order("CO-3", "Rejected", "0330S", 700);
      change_order("CO-4", "Approved", "0440S", 900);  // another cost code
      orders_made = true;
    }
    // A different id for each case, with the other commitment's line id made from it (900 or 910).
    const klv::rt::Long other = c.others_contract == 4000 ? 90 : 91;
    other_commitment(other, "0330S", c.others_contract);
    klv::rt::Long poid = 0;
    ScriptDriver script;
    script.type("?POM:DefaultJob", "J100")
        .type("?LOC:CostCode", "0330")
        .then([&](Window& w) {
          // The new commitment's id is known only while the form is open, and it is needed after
          // the Cancel to look for lines left behind.
          poid = POM.POID;
          EXPECT_EQ(lines_of(POM.POID), c.lines);
          EXPECT_EQ(shown(w, "?POM:POAmount"), c.amount);
          EXPECT_EQ(shown(w, "?LOC:TotalPrevious"), c.previous);
          EXPECT_EQ(shown(w, "?LOC:Remaining"), c.remaining);
          EXPECT_EQ(POM.VendorID, 300);
          // The pending and rejected change orders and the other cost code's are not listed.
          EXPECT_EQ(w.control("?ChangeOrders").source->records(), 1);
        })
        .press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMasterCommitment();
    script.verify_done();
    // A cancelled new commitment leaves none of its lines.
    EXPECT_TRUE(lines_of(poid).empty());
    // The other commitment goes, so the next case starts alone.
    POMASTER.clear();
    POM.POID = other;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    // remove() takes the row just loaded, hence the get() before it. The lines are removed
    // separately.
    ASSERT_EQ(POMASTER.remove(), 0);
    klv::db::remove_rows(PODETAIL, PODETAIL.KeyPOID, other);
  }
}

TEST_F(CommitmentFormTest, ACancelledNewCommitmentLeavesNoLinesNotesOrAttachmentsAndGivesItsNumberBack) {
  budget("0330S", 10000, 10000);
  klv::rt::Long poid = 0;
  ScriptDriver script;
  script.type("?POM:DefaultJob", "J100").type("?LOC:CostCode", "0330S").then([&](Window&) {
    // The note and the attachment are added while the form is open, as a user could do, because
    // they hang on the id of a commitment that is not saved yet. A Cancel that removed only the
    // lines would leave them without an owner.
    poid = POM.POID;
    EXPECT_EQ(clip(POM.PONumber), "500");
    NOTES.clear();
    NOTE.FileName = "POMaster";
    NOTE.EntityID = std::to_string(POM.POID);
    NOTE.Heading = "Scope";
    EXPECT_EQ(NOTES.add(), 0);
    IMAGES.clear();
    IMG.Type = "POMaster";
    // Attachments are keyed by a numeric id and notes by its text, so the two lookups after the
    // Cancel build their keys differently.
    IMG.NumericID = static_cast<klv::rt::ULong>(POM.POID);
    IMG.Caption = "Scope.pdf";
    EXPECT_EQ(IMAGES.add(), 0);
  });
  script.press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMasterCommitment();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_TRUE(lines_of(poid).empty());
  EXPECT_TRUE(klv::db::rows(NOTES, NOTES.KeyEntityID, std::string("POMaster"), std::to_string(poid)).empty());
  EXPECT_TRUE(klv::db::rows(IMAGES, IMAGES.KeyTypeNumericID, std::string("POMaster"),
                            static_cast<klv::rt::ULong>(poid)).empty());
  EXPECT_EQ(committed_sql("0330S"), 0);
  SYSTEMS.clear();
  SYSTEMS.set();
  SYSTEMS.next();
  // The form had shown number 500 as taken, so finding it here as the next number means the Cancel
  // returned it and leaves no gap.
  EXPECT_EQ(SYS.NextPONumber, 500u);
}

// ---- Add -----------------------------------------------------------------------------------

TEST_F(CommitmentFormTest, AddOffersAChangeOrderNotYetOnTheCommitment) {
  // CO-1 is passed over because it has a line on the commitment, and CO-3 because it is pending.
  // That leaves CO-2, whose status "Internal" counts like an approval.
  budget("0330S", 10000, 11250);
  const klv::rt::Long co1 = change_order("CO-1", "Approved", "0330S", 0);  // on the commitment already
  const klv::rt::Long co2 = change_order("CO-2", "Internal", "0330S", 1250);
  change_order("CO-3", "Pending", "0330S", 400);
  po(7, "C7", 300);
  POM.SubCommitment = 1;
  POM.InvoiceNumber = "0330S";
  add_po();
  add_line(70, 7, 1, "", "CO-1 - Extra work CO-1", "1", 0, "0");
  // The line's description alone does not tie it to the change order; the stored CODID does.
  POD.CODID = co1;
  ASSERT_EQ(PODETAIL.put(), 0);
  // No has to come first. It adds a plain contract line and leaves CO-2 still to be offered,
  // whereas Yes gives CO-2 its line and ends the offers.
  struct Case {
    const char* answer;
    klv::rt::Long codid;
    const char* description;
    double amount;
  } cases[] = {{"&No", 0, "", 0}, {"&Yes", co2, "CO-2 - Extra work CO-2", 1250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // A stale id that must be replaced by 0 after No and by CO-2's line after Yes; otherwise the
    // new line would be tied to the wrong change order.
    MOD::PendingCODID = 99;  // what an earlier Add left
    ScriptDriver script;
    script.press("?Insert:2")
        .answer(c.answer, "This is a $1,250.00 change contained on change order|(CO-2) Extra work CO-2|")
        .expect_window("Record Will Be Added")
        .then([&](Window& w) {
          // The two amounts change places: a change-order line shows the change order's amount, a
          // contract line the field for the contract amount.
          EXPECT_EQ(w.control("?LOC:ChangeOrderAmount").hidden, c.codid == 0);
          EXPECT_EQ(w.control("?POD:PreTaxAmount").hidden, c.codid != 0);
          EXPECT_EQ(shown(w, "?POD:TotalAmount"), c.amount);
          EXPECT_EQ(clip(POD.JobID), "J100");
          EXPECT_EQ(clip(POD.CostCode), "0330S");
        })
        .type("?POD:TotalAmount", c.codid ? "1250" : "75")
        .press("?OK")
        .press("?Cancel");
    // The order is loaded into the record buffer before the form is called, which opens for change
    // on that record.
    read_po(7);
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOMasterCommitment();
    script.verify_done();
    EXPECT_EQ(MOD::PendingCODID, c.codid);
    const auto lines = lines_of(7);
    // The commitment form is left with Cancel and the line is there all the same, so a line saved
    // in its own form is not taken back by the commitment's Cancel. The counts grow from one case
    // to the next: two after No, three after Yes.
    ASSERT_EQ(lines.size(), c.codid ? 3u : 2u);
    EXPECT_EQ(lines.back().codid, c.codid);
    if (c.codid) {
      EXPECT_EQ(lines.back().description, c.description);
    }
  }
  // Every approved or internal change order has its line now: Add asks nothing.
  ScriptDriver script;
  // The first Cancel closes the line form and the second the commitment. A question between them
  // would not be in the script and would stop it.
  script.press("?Insert:2").expect_window("Record Will Be Added").press("?Cancel").press("?Cancel");
  read_po(7);
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdatePOMasterCommitment();
  script.verify_done();
  EXPECT_EQ(MOD::PendingCODID, 0);
}

// ---- the vendor a cost code brings ----------------------------------------------------------

TEST_F(CommitmentFormTest, TheCostCodeBringsItsSubcontractorUnlessTheCommitmentIsReconciled) {
  // Two budget lines, one with a subcontractor and one without, show both what a cost code brings
  // and what it takes away.
  budget("0330S", 1000, 1000, 300);
  budget("0440S", 1000, 1000, 0);
  struct Case {
    const char* name;
    const char* code;
    klv::rt::Byte reconciled;
    klv::rt::Long vendor;
  } cases[] = {{"a subcontractor", "0330S", 0, 300},
               {"none clears the vendor", "0440S", 0, 0},
               {"a reconciled commitment keeps its vendor", "0440S", 1, 200}};
  po(8, "C8", 200);
  POM.SubCommitment = 1;
  // Neither of the codes typed below, so each case starts by changing the code. The commitment has
  // no lines, so nothing is asked about replacing them.
  POM.InvoiceNumber = "0550S";
  add_po();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same commitment serves the three cases, so its vendor goes back to 200 and its
    // reconciled state is set before the form opens.
    read_po(8);
    POM.VendorID = 200;
    POM.Reconciled = c.reconciled;
    ASSERT_EQ(POMASTER.put(), 0);
    ScriptDriver script;
    script.type("?LOC:CostCode", c.code).then([&](Window&) { EXPECT_EQ(POM.VendorID, c.vendor); }).press("?OK");
    // The commitment also has no lines, but with the vendor missing it is the vendor that the form
    // asks about.
    if (c.vendor == 0) script.answer("&Yes", "No Vendor has been entered.");
    else script.answer("&Yes", "No Line Items have been entered.");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOMasterCommitment();
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    const auto saved = read_po(8);
    EXPECT_EQ(saved.VendorID, c.vendor);
    // The new code is kept even on the reconciled commitment; it is the vendor alone that
    // reconciling holds.
    EXPECT_EQ(clip(saved.InvoiceNumber), c.code);
    // A changed commitment generates no lines.
    EXPECT_TRUE(lines_of(8).empty());
  }
}

TEST_F(CommitmentFormTest, TheUnsignedContractWarningFollowsTheCompanysWarnSetting) {
  // The third case sets only the other, similarly named field and expects silence, which pins the
  // warning to WarnUnsignedContract. The second shows that a signed contract silences it.
  struct Case {
    klv::rt::Byte warn, other_field, signed_;
    bool warned;
  } cases[] = {{1, 0, 0, true}, {1, 0, 1, false}, {0, 1, 0, false}};
  budget("0330S", 1000, 1000, 300);
  // The same contract date holds in each case, so the setting and the signed mark are what make
  // the difference.
  JCC.ContractDate = date(3, 1, 2025);
  ASSERT_EQ(JCCOST.put(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.warn) + std::to_string(c.other_field) + std::to_string(c.signed_));
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.WarnUnsignedContract = c.warn;
    SYS.UnsignedContractWarning = c.other_field;
    ASSERT_EQ(SYSTEMS.put(), 0);
    JCCOST.clear();
    JCC.RecordID = klvap::purchasing::line::BudgetRecordID("J100", "0330S", 4);
    // Running the form moves the record buffer, so the budget line is read again by its id before
    // the signed mark is changed.
    ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
    JCC.ContractSigned = c.signed_;
    ASSERT_EQ(JCCOST.put(), 0);
    ScriptDriver script;
    script.type("?POM:DefaultJob", "J100").type("?LOC:CostCode", "0330S");
    if (c.warned) script.answer(1, "The signed contract form for this subcontract|has not been received");
    // The form is still open after the warning, which informs the clerk but does not refuse the
    // cost code.
    script.then([](Window& w) { EXPECT_EQ(w.title, "Adding a Subcontract Commitment"); }).press("?Cancel");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMasterCommitment();
    script.verify_done();
  }
}

TEST_F(CommitmentFormTest, InactiveCostCodeIsRefusedAndTheEntryCleared) {
  budget("0330S", 1000, 1000, 300);
  // Marked after budget() has added the line, whose record is still in the buffer for put().
  JCC.Inactive = 1;
  ASSERT_EQ(JCCOST.put(), 0);
  ScriptDriver script;
  script.type("?POM:DefaultJob", "J100")
      .type("?LOC:CostCode", "0330")
      .answer(1, "Cost Code 0330S - Drywall 0330S|has been marked inactive.")
      .then([](Window& w) {
        // The entry is emptied and no lines are made, so the refused code cannot be saved by
        // pressing OK afterwards.
        EXPECT_EQ(clip(w.control("?LOC:CostCode").use->get().as_text()), "");
        EXPECT_TRUE(lines_of(POM.POID).empty());
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMasterCommitment();
  script.verify_done();
}

// A commitment is saved on the cost code it shows: a code the job does not have is refused
// (the list opens on the nearest code, which the clerk may take or not), and a code changed
// after the lines were made asks whether they are replaced by the new code's lines; No keeps
// the code the lines are on.
TEST_F(CommitmentFormTest, ACommitmentIsSavedWithItsLinesOnTheCostCodeItShows) {
  // The two codes differ in amount and in vendor, so the saved commitment shows by its figures
  // which code its lines were really made from.
  budget("0330S", 10000, 10000, 300);
  budget("0440S", 4000, 4000, 200);
  const std::string lacks = "Cost code 0400S is not a cost code of job J100.|Choose one of the job's cost codes";
  const std::string replace =
      "The lines of this commitment are on cost code 0330S.|Do you wish to replace them with the lines of cost code "
      "0440S?";
  // The steps differ from case to case while saving and checking are common to them. The lambdas
  // refer to the two message texts above, which live as long as the table.
  struct Case {
    const char* name;
    std::function<void(ScriptDriver&)> steps;
    const char* code;      // the cost code saved
    std::int64_t amount;   // what the saved lines commit
    klv::rt::Long vendor;
  } cases[] = {
      {"typed code the job lacks, the list closed, then a code of the job",
       [&](ScriptDriver& s) {
         // "0400" is completed to 0400S before it is looked up. Closing the list without a choice
         // empties the entry and makes no lines, after which a valid code goes through as usual.
         s.type("?LOC:CostCode", "0400")
             .answer(1, lacks)
             .expect_window("Select a Cost Code")
             .press("?Close")
             .then([](Window& w) {
               EXPECT_EQ(clip(w.control("?LOC:CostCode").use->get().as_text()), "");
               EXPECT_TRUE(lines_of(POM.POID).empty());
             })
             .type("?LOC:CostCode", "0330");
       },
       "0330S", 10000, 300},
      {"typed code the job lacks, the nearest code taken from the list",
       [&](ScriptDriver& s) {
         s.type("?LOC:CostCode", "0400")
             .answer(1, lacks)
             .expect_window("Select a Cost Code")
             .then([](Window& w) {
               auto& list = w.control("?List");
               EXPECT_EQ(list.row_count(), 2);  // the job's cost codes and nothing else
               // The nearest code is the next one after the code typed: 0400S falls between 0330S
               // and 0440S, and the list stands on 0440S.
               EXPECT_EQ(clip(list.cell(list.selected, 1)), "0440S");
             })
             .press("?Select");
       },
       "0440S", 4000, 200},
      {"F2 on a code the job lacks",
       [&](ScriptDriver& s) {
         // The text is keyed in but not yet accepted when F2 is pressed, so the key has to check
         // the code itself and gives the same refusal before the list opens.
         s.focus("?LOC:CostCode")
             .keys("?LOC:CostCode", "0400")
             .key("?LOC:CostCode", klv::ui::Key::F2)
             .answer(1, lacks)
             .expect_window("Select a Cost Code")
             .select_row("?List", "0330S")
             .press("?Select");
       },
       "0330S", 10000, 300},
      {"changed after the lines were made, Yes replaces them",
       [&](ScriptDriver& s) {
         s.type("?LOC:CostCode", "0330")
             .then([](Window&) { EXPECT_EQ(lines_of(POM.POID).size(), 1u); })
             .type("?LOC:CostCode", "0440")
             .answer("&Yes", replace);
       },
       "0440S", 4000, 200},
      {"changed after the lines were made, No keeps the code of the lines",
       [&](ScriptDriver& s) {
         s.type("?LOC:CostCode", "0330")
             .type("?LOC:CostCode", "0440")
             .answer("&No", replace)
             .then([](Window& w) {
               // After No the code, its description and its vendor all go back together; a new
               // vendor beside the old code would be saved with the wrong lines.
               EXPECT_EQ(clip(w.control("?LOC:CostCode").use->get().as_text()), "0330S");
               EXPECT_EQ(clip(w.control("?LOC:CostCodeDescription").use->get().as_text()), "Drywall 0330S");
               EXPECT_EQ(POM.VendorID, 300);
             });
       },
       "0330S", 10000, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptDriver script;
    script.type("?POM:DefaultJob", "J100");
    c.steps(script);
    script.press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMasterCommitment();
    script.verify_done();
    ASSERT_EQ(GLOBALRESPONSE, RequestCompleted);
    const klv::rt::Long poid = newest_poid();
    const auto saved = read_po(poid);
    EXPECT_EQ(clip(saved.InvoiceNumber), c.code);
    EXPECT_EQ(saved.VendorID, c.vendor);
    // Read as full records here, because the cost code of each line is checked too, which
    // lines_of() does not give.
    const auto lines = klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid);
    ASSERT_FALSE(lines.empty());
    std::int64_t amount = 0;
    for (const auto& l : lines) {
      EXPECT_EQ(clip(l.CostCode), c.code);
      amount += static_cast<std::int64_t>(l.TotalAmount.units()) / 100;
    }
    EXPECT_EQ(amount, c.amount);
    // The whole amount must be booked on the saved code and nothing on the other. After Yes that
    // is 400000 cents on 0440S and 0 on 0330S, so no trace of the replaced lines remains.
    const bool on_0330 = std::string(c.code) == "0330S";
    EXPECT_EQ(committed_sql("0330S"), on_0330 ? c.amount * 100 : 0);
    EXPECT_EQ(committed_sql("0440S"), on_0330 ? 0 : c.amount * 100);
    // The next case starts without this commitment.
    POMASTER.clear();
    POM.POID = poid;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    ASSERT_EQ(POMASTER.remove(), 0);
    klv::db::remove_rows(PODETAIL, PODETAIL.KeyPOID, poid);
    // The commitment was removed past the form, so the cost it had booked is set back by hand.
    // Otherwise the next case would count on top of it.
    for (const char* code : {"0330S", "0440S"}) {
      JCCOST.clear();
      JCC.RecordID = klvap::purchasing::line::BudgetRecordID("J100", code, 4);
      ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
      JCC.CommittedCost.set_units(0);
      ASSERT_EQ(JCCOST.put(), 0);
    }
  }
}

// A repeated insert: the next commitment opens blank, its job's name too (the name of the
// job just saved stood beside an empty Job ID).
TEST_F(CommitmentFormTest, TheNextCommitmentOfARepeatedInsertShowsNoJobName) {
  budget("0330S", 10000, 10000, 300);
  // With this on, OK saves and opens the next blank commitment in the same run, so the second
  // check sees the new record and it takes a Cancel to leave.
  MOD::Reinsert = 1;
  ScriptDriver script;
  script.type("?POM:DefaultJob", "J100")
      .type("?LOC:CostCode", "0330")
      .then([](Window& w) { EXPECT_NE(clip(w.control("?LOC:JobName").shown()), ""); })
      .press("?OK")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?POM:DefaultJob").shown()), "");
        EXPECT_EQ(clip(w.control("?LOC:JobName").shown()), "");
      })
      .press("?Cancel");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdatePOMasterCommitment();
  // Switched off before the script is verified, as the setting is global and would keep later
  // inserts open after OK.
  MOD::Reinsert = 0;
  script.verify_done();
}

// ---- the committed cost a save books ---------------------------------------------------

TEST_F(CommitmentFormTest, TheCommittedCostAfterASaveIsWhatItWasPlusTheCommitmentsChange) {
  budget("0330S", 10000, 10000, 300, 2500);  // 2,500.00 committed by orders not shown here
  // A new commitment of the whole contract.
  {
    // The braces end this script before the cases below set up scripts of their own.
    ScriptDriver script;
    script.type("?POM:DefaultJob", "J100").type("?LOC:CostCode", "0330S").press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdatePOMasterCommitment();
    script.verify_done();
    ASSERT_EQ(GLOBALRESPONSE, RequestCompleted);
  }
  const klv::rt::Long poid = newest_poid();
  // 2,500.00 that was there plus the 10,000.00 of the new commitment is 12,500.00, or 1250000
  // cents. The save adds its own share and does not work the total out anew from the orders on
  // file.
  EXPECT_EQ(committed_sql("0330S"), 1250000);
  EXPECT_EQ(read_po(poid).POAmount.units(), 1000000u);
  EXPECT_EQ(read_po(poid).SubCommitment, 1);
  // The cases run on the same commitment, each from where the last one ended. Untouched it stays
  // at 12,500.00; lowering the line from 10,000 to 8,000 takes off 2,000 and gives 10,500.00.
  // Raising it to 9,000 adds 1,000 and gives 11,500.00 despite the Cancel, because the line was
  // already saved in its own form.
  struct Case {
    const char* name;
    const char* typed;     // the line's new amount, "" untouched
    bool ok;
    std::int64_t committed;
  } cases[] = {{"opened and saved untouched", "", true, 1250000},
               {"the line lowered to 8,000.00", "8000", true, 1050000},
               {"the line raised to 9,000.00, then Cancel", "9000", false, 1150000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptDriver script;
    // An empty amount leaves the line form unopened, so that case saves the commitment and nothing
    // else.
    if (*c.typed) script.press("?Change:2").type("?POD:TotalAmount", c.typed).press("?OK");
    script.press(c.ok ? "?OK" : "?Cancel");
    // Read again for each case, so that the form starts from the stored amounts and not from what
    // the previous run left in the buffer.
    read_po(poid);
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOMasterCommitment();
    script.verify_done();
    EXPECT_EQ(committed_sql("0330S"), c.committed);
  }
}

// The line form asks before a changed amount is dropped, as its commitment form does when
// the user asks for it, and also when the user does not (the fixture's setting): No keeps the
// line form open with what was typed, Yes discards it; Cancel with nothing changed asks
// nothing.
TEST_F(CommitmentFormTest, TheLineFormAsksBeforeDiscardingAChangedAmount) {
  commitment_9_of_4000();
  ScriptDriver script;
  script.press("?Change:2")
      .expect_window("Record Will Be Changed")
      .press("?Cancel")  // nothing changed: no question
      .press("?Change:2")
      .type("?POD:TotalAmount", "9000")
      .press("?Cancel")
      .answer("&No", "Are you sure you want to cancel?")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Record Will Be Changed");
        EXPECT_EQ(w.control("?POD:TotalAmount").use->get().as_real(), 9000);
      })
      .press("?Cancel")
      .answer("&Yes", "Are you sure you want to cancel?")
      .press("?Cancel");
  read_po(9);
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdatePOMasterCommitment();
  script.verify_done();
  // Both the line and the budget are as they were: the 9,000 discarded with Yes reached neither
  // the line file nor the committed cost.
  EXPECT_EQ(lines_of(9).front().commit, 4000);
  EXPECT_EQ(committed_sql("0330S"), 0);
}

TEST_F(CommitmentFormTest, ViewingACommitmentWritesNothing) {
  commitment_9_of_4000();
  ScriptDriver script;
  script.then([](Window& w) {
          // The title confirms that the form opened for viewing, and the description shows that
          // the cost code is still looked up for display.
          EXPECT_EQ(w.title, "View Record");
          EXPECT_EQ(clip(w.control("?LOC:CostCodeDescription").use->get().as_text()), "Drywall 0330S");
        })
      .press("?OK");
  read_po(9);
  GLOBALREQUEST = ViewRecord;
  klvap::UpdatePOMasterCommitment();
  script.verify_done();
  // OK closes the view without booking the line's 4,000.00, so the budget line keeps its starting
  // 0.
  EXPECT_EQ(committed_sql("0330S"), 0);
}

// ---- copying lines from another order ---------------------------------------------------

TEST_F(CommitmentFormTest, LinesToCopyAreTaggedFromTheHighlightedOrder) {
  // The line ids carry their order's number, 11 for the first order and 21 and 22 for the second,
  // so a tag taken from the wrong order is seen at once.
  po(1, "1001", 100);
  add_po();
  add_line(11, 1, 1, "NAIL", "Nails", "5", 2.0, "10.00");
  po(2, "1002", 200);
  add_po();
  add_line(21, 2, 1, "BOLT", "Bolts", "4", 3.0, "12.00");
  add_line(22, 2, 2, "NUT", "Nuts", "4", 1.0, "4.00");
  // A tag is a toggle whichever way it is given: the button followed by Space in the order list
  // leaves the same line untagged. OK with no tags still counts as completed, while Cancel drops
  // the tags made in the window.
  struct Case {
    const char* name;
    std::function<void(ScriptDriver&)> steps;
    const char* close;
    int response;
    std::vector<klv::rt::Long> tags;
  } cases[] = {
      {"the second line tagged", [](ScriptDriver& s) { s.click("?LineList", klv::ui::Key::MouseLeft, 2, 3).press("?Tag"); }, "?OK",
       RequestCompleted, {22}},
      {"a click in the tag column", [](ScriptDriver& s) { s.click("?LineList", klv::ui::Key::MouseLeft, 1, 1); },
       "?OK", RequestCompleted, {21}},
      {"tagged twice is untagged", [](ScriptDriver& s) { s.press("?Tag").key("?POList", klv::ui::Key::Space); }, "?OK",
       RequestCompleted, {}},
      {"all of the order", [](ScriptDriver& s) { s.press("?TagAll"); }, "?OK", RequestCompleted, {21, 22}},
      {"Cancel leaves none", [](ScriptDriver& s) { s.press("?TagAll"); }, "?Cancel", RequestCancelled, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAGQUE.free();
    // The window must empty the queue when it opens, or the caller would copy a line that was not
    // chosen in it.
    ToggleTag(TAGQUE, 999);  // left by an earlier window
    ScriptDriver script;
    script.then([](Window& w) {
            EXPECT_EQ(TAGQUE.records(), 0);
            EXPECT_EQ(clip(w.control("?POList").source->field(1, 3).as_text()), "Able Concrete");
            EXPECT_EQ(clip(w.control("?POList").source->field(2, 3).as_text()), "Baker Steel");
          })
        .select_row("?POList", 2)
        .then([](Window& w) {
          // Choosing the second order refills the line list with its two lines. Checked before the
          // steps, because they click and tag by row number in that list.
          ASSERT_EQ(w.control("?LineList").source->records(), 2);
          EXPECT_EQ(clip(w.control("?LineList").source->field(1, 3).as_text()), "Bolts");
        });
    c.steps(script);
    script.press(c.close);
    klvap::DuplicatePODetail();
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    // Kept in queue order and not as a set, so a line tagged twice over or out of order would fail
    // the comparison.
    std::vector<klv::rt::Long> tags;
    for (const TagRow* r : TAGQUE.rows()) tags.push_back(r->TAGID);
    EXPECT_EQ(tags, c.tags);
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_commitment_form_test
