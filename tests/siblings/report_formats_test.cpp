// The misc library's services for saved report formats: the list editors, the
// user-defined tests, the footer lines, the export and the small choosers.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "siblings/klvmisc/BROWSELIMLISTUD.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"
#include "siblings/klvmisc/PDFOPTIONS.hpp"
#include "siblings/klvmisc/READABILITYBARS.hpp"
#include "siblings/klvmisc/REPORTEXPORT.hpp"
#include <fstream>
#include <sstream>
#include "platform/rt/date.hpp"
#include <functional>
#include "siblings/klvmisc/UPDATELIMLIST.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"
#include "siblings/klvmisc/limit_lists.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
using klvmisc::LimitRow;

// Puts one or two records in each master file so that typed values can be found and shown by name.
// The tests use these keys and names literally, so changing one here changes what they expect.
class Formats : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    for (auto [id, name] : std::vector<std::pair<unsigned, const char*>>{{1042, "Acme Electric"}, {2001, "Bayside Lumber"}}) {
      // The record buffer is global and keeps its last contents, so it is cleared before each add
      // to stop fields of one record from leaking into the next.
      APVENDOR.clear();
      APV.VendorID = id;
      APV.VendorName = name;
      ASSERT_EQ(APVENDOR.add(), 0);
    }
    JCHEADER.clear();
    JCH.JobID = "00100";
    JCH.JobName = "Harbor Clinic";
    ASSERT_EQ(JCHEADER.add(), 0);
    JCCODE.clear();
    JCD.CostCode = "0310";
    JCD.Description = "Concrete";
    ASSERT_EQ(JCCODE.add(), 0);
    ARCUST.clear();
    ARC.CustomerID = 31;
    ARC.CustomerName = "City of Lakeview";
    ASSERT_EQ(ARCUST.add(), 0);
    GLMASTER.clear();
    GLM.Account = "2000";
    GLM.Description = "Accounts Payable";
    ASSERT_EQ(GLMASTER.add(), 0);
    POMASTER.clear();
    POM.PONumber = "PO-77";
    // The order belongs to vendor 2001, which is why a list of purchase orders shows "Bayside
    // Lumber" next to PO-77.
    POM.VendorID = 2001;
    ASSERT_EQ(POMASTER.add(), 0);
  }
  // Joins the first two columns of each list row with a blank, as in "1042 Acme Electric". Rows
  // and columns count from 1.
  static std::vector<std::string> shown(klv::ui::Window& w) {
    std::vector<std::string> out;
    auto& list = w.control("?List");
    for (long r = 1; r <= list.source->records(); ++r)
      out.push_back(list.source->field(r, 1).as_text() + " " + list.source->field(r, 2).as_text());
    return out;
  }
};

TEST_F(Formats, VendorListAddsTypedAndPickedValuesRefusesDuplicatesAndDeletes) {
  APLIMITS.clear();
  APL.LimitID = 12;
  // The editor takes no arguments. JOBFIELD names the limits file, REPORTFILTER names the kind of
  // list, and the LimitID in that file's buffer says which format the rows belong to.
  JOBFIELD = "APLimits";
  REPORTFILTER = "VendorID";
  APVENDOR.clear();
  // No vendor 99 is on file, so finding 99 afterwards shows that the lookups and the picker
  // restored the buffer and did not merely end on the same record.
  APV.VendorID = 99;  // what the caller holds
  BoxDriver s;
  s.expect_window("Edit Vendor List")
      .type("?Value", "1042")
      .press("?Add")
      .then([](klv::ui::Window& w) {
        // Written at once, before the window closes.
        auto rows = klvmisc::ReadLimitRows("APLimits", 12, "VendorID");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].number, 1042);
        EXPECT_EQ(shown(w), std::vector<std::string>{"1042 Acme Electric"});
      })
      .type("?Value", "1042")
      .press("?Add")
      .answer("OK", "That Vendor is already in the list.")
      // Not a vendor on file: the picker opens and its choice is listed.
      .type("?Value", "555")
      .press("?Add")
      .expect_window("Select a Vendor")
      .select_row("?List", "Bayside Lumber")
      .press("?Select")
      // Not a number at all.
      .type("?Value", "12x")
      .press("?Add")
      .answer("OK", "whole number")
      .then([](klv::ui::Window& w) {
        EXPECT_EQ(shown(w), (std::vector<std::string>{"1042 Acme Electric", "2001 Bayside Lumber"}));
      })
      .select_row("?List", 1)
      .press("?Delete")
      .then([](klv::ui::Window& w) { EXPECT_EQ(shown(w), std::vector<std::string>{"2001 Bayside Lumber"}); })
      .press("?Close");
  klvmisc::UPDATELIMLIST();
  s.verify_done();
  // Read back from the file after the window has closed: vendor 1042 was deleted, and the picked
  // vendor 2001 must be the single row left.
  const auto rows = klvmisc::ReadLimitRows("APLimits", 12, "VendorID");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, 2001);
  EXPECT_EQ(APV.VendorID, 99u);  // the caller's buffers are left as they were
}

TEST_F(Formats, EachFileAndKindWritesItsOwnRows) {
  // A value lands in one of two columns. Numeric ids such as vendor 2001 go to number with an
  // empty text, while codes such as "00100" go to text with number 0, which keeps their leading
  // zeros.
  struct Case {
    const char* file;
    const char* kind;
    const char* typed;
    std::string text;
    long number;
    const char* name;
  };
  const std::vector<Case> cases{
      {"APLimits", "JobID", "00100", "00100", 0, "Harbor Clinic"},
      {"GLLimits", "VendorID", "2001", "", 2001, "Bayside Lumber"},
      {"POLimits", "PONumber", "po-77", "PO-77", 0, "Bayside Lumber"},  // stored as the file spells it
      {"POLimits", "CostCode", "0310", "0310", 0, "Concrete"},
      {"APLimits", "CustomerID", "31", "", 31, "City of Lakeview"},
      {"APLimits", "APAccounts", "2000", "2000", 0, "Accounts Payable"},
  };
  APLIMITS.clear();
  // All three buffers are filled before the loop, with a different id each, so a row written under
  // another file's id would not be found by the check.
  APL.LimitID = 5;
  GLLIMITS.clear();
  GLL.LimitID = 6;
  POLIMITS.clear();
  POL.LimitID = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.kind);
    JOBFIELD = c.file;
    REPORTFILTER = c.kind;
    BoxDriver s;
    s.type("?Value", c.typed)
        .press("?Add")
        .then([&](klv::ui::Window& w) {
          ASSERT_EQ(shown(w).size(), 1u);
          EXPECT_NE(shown(w)[0].find(c.name), std::string::npos);
        })
        .type("?Value", c.typed)  // the same value again, in whatever case
        .press("?Add")
        .answer("OK", "already in the list")
        .press("?Close");
    klvmisc::UPDATELIMLIST();
    s.verify_done();
    // Must match the ids set before the loop. Three of the cases share id 5 in APLimits and are
    // told apart by their kind alone.
    const long id = std::string(c.file) == "APLimits" ? 5 : std::string(c.file) == "GLLimits" ? 6 : 7;
    const auto rows = klvmisc::ReadLimitRows(c.file, id, c.kind);
    // Still one row after the same value was typed twice, so the refused duplicate was not
    // written. For the purchase order this holds although "po-77" was typed and "PO-77" is stored.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, c.text);
    EXPECT_EQ(rows[0].number, c.number);
  }
  // A kind of another file's list is not mixed in.
  EXPECT_TRUE(klvmisc::ReadLimitRows("APLimits", 5, "VendorID").empty());
}

TEST_F(Formats, UserDefinedTestsAreChosenByCaptionAndWrittenAtOnce) {
  // Only fields 1 and 3 get captions. Field 2 stays unnamed so that the fallback caption "User
  // Defined 2" can be checked.
  USERDEF.clear();
  USD.File = "APVendor";
  USD.U1 = "Union Shop";
  USD.U3 = "Region";
  ASSERT_EQ(USERDEF.add(), 0);
  JOBFIELD = "APLimits";
  // This editor takes the format id from DECIMALVARIABLE, unlike the other list editor, which
  // reads the LimitID in the file buffer.
  DECIMALVARIABLE = 9;
  REPORTFILTER = "APVendorUD";
  BoxDriver s;
  s.expect_window("User Defined Vendor Tests")
      .then([](klv::ui::Window& w) {
        // Every field is offered; an unnamed one by its number.
        EXPECT_NE(w.control("?Field").from.find("Region|#3"), std::string::npos);
        EXPECT_NE(w.control("?Field").from.find("User Defined 2|#2"), std::string::npos);
      })
      .choose("?Field", "Region")
      .type("?Value", "North")
      .press("?Add")
      .choose("?Field", "Region")
      .type("?Value", "north")
      .press("?Add")
      .answer("OK", "That test is already in the list.")
      .choose("?Field", "Union Shop")
      .type("?Value", "Yes")
      .press("?Add")
      .then([](klv::ui::Window& w) {
        EXPECT_EQ(shown(w), (std::vector<std::string>{"Region North", "Union Shop Yes"}));
        EXPECT_EQ(klvmisc::ReadLimitRows("APLimits", 9, "APVendorUD").size(), 2u);
      })
      .select_row("?List", "Region")
      .press("?Delete")
      .press("?Close");
  klvmisc::BROWSELIMLISTUD();
  s.verify_done();
  const auto rows = klvmisc::ReadLimitRows("APLimits", 9, "APVendorUD");
  ASSERT_EQ(rows.size(), 1u);
  // For a user-defined test the number column holds the field number and the text column the
  // wanted value: "Union Shop" is field 1 and its value is "Yes".
  EXPECT_EQ(rows[0].number, 1);
  EXPECT_EQ(rows[0].text, "Yes");
}

TEST_F(Formats, UserDefinedTestPassesWhenEveryTestedFieldEqualsOneOfItsValues) {
  // Format 3: UD1 is "Yes"; UD4 is "North" or "South". Format 4 has no vendor tests,
  // only job tests.
  klvmisc::AddLimitRow("APLimits", 3, "APVendorUD", "Yes", 1);
  // Two rows for the same field are alternatives, so field 4 may be either "North" or "South".
  // Rows for different fields must all be met.
  klvmisc::AddLimitRow("APLimits", 3, "APVendorUD", "North", 4);
  klvmisc::AddLimitRow("APLimits", 3, "APVendorUD", "South", 4);
  klvmisc::AddLimitRow("APLimits", 4, "JCHeaderUD", "Hospital", 2);
  // A test made of text that looks like an expression is compared, never evaluated.
  klvmisc::AddLimitRow("APLimits", 5, "APVendorUD", "1 OR 1=1", 1);
  struct Case {
    const char* ud1;
    const char* ud4;
    long limitId;
    const char* kind;
    bool passes;
  };
  const std::vector<Case> cases{
      {"Yes", "North", 3, "APVendorUD", true},
      {"yes   ", "south", 3, "APVendorUD", true},  // case and trailing blanks do not count
      {" Yes", "North", 3, "APVendorUD", false},   // a leading blank does
      {"Yes", "East", 3, "APVendorUD", false},     // one field fails
      {"No", "North", 3, "APVendorUD", false},
      {"Yes", "", 3, "APVendorUD", false},         // a blank field fails a test for a value
      {"", "", 4, "APVendorUD", true},             // no vendor tests: everyone passes
      {"1", "", 5, "APVendorUD", false},
      {"1 or 1=1", "", 5, "APVendorUD", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ud1) + "/" + c.ud4 + " on format " + std::to_string(c.limitId));
    // USERDEFTEST judges the record in the file buffer, so no vendor has to be added. Clearing
    // first leaves only the two fields of the current case filled.
    APVENDOR.clear();
    APV.UD1 = c.ud1;
    APV.UD4 = c.ud4;
    EXPECT_EQ(klvmisc::USERDEFTEST(c.kind, c.limitId, "APLimits"), c.passes);
  }
  // Job tests judge the job in its buffer, and only the format's own file counts.
  JCHEADER.clear();
  JCH.UD2 = "HOSPITAL";
  EXPECT_TRUE(klvmisc::USERDEFTEST("JCHeaderUD", 4, "APLimits"));
  JCH.UD2 = "School";
  EXPECT_FALSE(klvmisc::USERDEFTEST("JCHeaderUD", 4, "APLimits"));
  // The job is still "School", which failed just above. It passes here because GLLimits holds no
  // tests for format 4, and a format without tests accepts everything.
  EXPECT_TRUE(klvmisc::USERDEFTEST("JCHeaderUD", 4, "GLLimits"));
}

// The queue carries the request in and the answer out. Its single row names the limits file, and
// BUILDAPLIMITFOOTER replaces that row with the footer lines, so a format without limits gives an
// empty result.
std::vector<std::string> footer(const char* file) {
  RPTLIMITQ.free();
  RPTLIMITQ.buf.RPTLINE = file;
  RPTLIMITQ.add();
  klvmisc::BUILDAPLIMITFOOTER();
  std::vector<std::string> out;
  for (long i = 1; i <= RPTLIMITQ.records(); ++i) out.push_back(RPTLIMITQ.at(i).RPTLINE.clipped());
  return out;
}

TEST_F(Formats, FooterLinesDescribeEachFamilysLimits) {
  USERDEF.clear();
  USD.File = "APVendor";
  USD.U3 = "Region";
  ASSERT_EQ(USERDEF.add(), 0);
  // The text argument comes before the number. Vendor ids leave the text empty, while user-defined
  // tests fill both, with the wanted value as text and the field number last.
  klvmisc::AddLimitRow("APLimits", 40, "VendorID", "", 1042);
  klvmisc::AddLimitRow("APLimits", 40, "VendorID", "", 2001);
  klvmisc::AddLimitRow("APLimits", 40, "APAccounts", "2000", 0);
  klvmisc::AddLimitRow("APLimits", 40, "APVendorUD", "North", 3);
  klvmisc::AddLimitRow("APLimits", 40, "JCHeaderUD", "Hospital", 2);
  klvmisc::AddLimitRow("GLLimits", 41, "APVendorUD", "South", 3);
  const klv::rt::Date jan1 = klv::rt::date(1, 1, 2026), mar31 = klv::rt::date(3, 31, 2026);
  struct Case {
    const char* name;
    const char* file;
    // Run inside the loop, after the three buffers have been cleared. If the fields were set while
    // the table is built, each case would overwrite the one before.
    std::function<void()> set;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"posted invoice analysis", "APLimits",
       [&] {
         APL.Report = "Posted Invoice Analysis";
         APL.LimitID = 40;
         // 2 takes the vendors from the format's list rows, giving "Vendors: 1042 2001". The 1 for
         // jobs uses the from and to fields instead and gives a range.
         APL.SelectedVendors = 2;
         APL.SelectedJobs = 1;
         APL.JobFrom = "00100";
         APL.JobTo = "00200";
         APL.PrintOrder = "S";
         APL.InvoiceType = "T";
         APL.JobNonJob = "B";
         APL.DuplicateNumber = 2;
         APL.PayStatusOpen = 1;
         APL.PayStatusPaid = 1;
         APL.PayStatusAsOf = 1;
         APL.SelectedDates = 1;
         APL.DateLimitType = "P";
         APL.DateFrom = jan1;
         APL.DateTo = mar31;
         APL.DuplicateAmount = 1;  // active vendors: the aging adds that line itself
       },
       {"Vendors: 1042 2001", "Jobs from 00100 to 00200", "Subcontractors Only", "Trade Invoices Only",
        "AP Accounts: 2000", "Pay Status: Open, Fully Paid", "Excludes Voided Invoices",
        "Paid Dates from 01/01/26 to 03/31/26", "Vendor Tests: Region = North", "Job Tests: User Defined 2 = Hospital"}},
      {"due-date bucket", "APLimits",
       [&] {
         APL.Report = "Posted Invoice Analysis";
         APL.SelectedDates = 1;
         APL.DateLimitType = "D";
         // With date type "D" this text becomes the bucket in "Due 31-60 Days Ago", and no from-to
         // date line appears although dates are switched on.
         APL.LabelFormat = "31-60";
         APL.SelectedFP = 1;
         APL.FPFrom = 3;
         APL.FPTo = 5;
       },
       {"Due 31-60 Days Ago", "Fiscal Periods from 3 to 5"}},
      {"proof listing", "APLimits",
       [&] {
         APL.Report = "Invoice Proof Listing";
         APL.SelectedVendors = 1;
         APL.VendorFrom = 100;
         APL.VendorTo = 250;
         APL.SelectedRef = 1;
         APL.RefFrom = 12;
         APL.RefTo = 40;
         APL.InvoiceType = "B";
         // In the proof listing 0 means that non-job invoices are left out and gives a line of its
         // own. The tax report sets the same 0 further down and gets no line.
         APL.NonJob = 0;
       },
       {"Vendors from 100 to 250", "References from 12 to 40", "Excludes Non Job Invoices"}},
      {"tax report", "APLimits",
       [&] {
         APL.Report = "Tax Report";
         // The same field that held a day bucket above holds a state here. "CA" gives "State: CA",
         // while "All States" in the next case limits nothing and gives no line.
         APL.LabelFormat = "CA";
         APL.SelectedDates = 1;
         APL.DateFrom = jan1;
         APL.DateTo = mar31;
         APL.InvoiceType = "S";
         APL.NonJob = 2;
       },
       {"State: CA", "Paid Dates from 01/01/26 to 03/31/26", "Subcontract Invoices Only", "Non-Job Invoices Only"}},
      {"tax report, every state", "APLimits",
       [&] {
         APL.Report = "Tax Report";
         APL.LabelFormat = "All States";
         APL.InvoiceType = "A";
         APL.NonJob = 0;
       },
       {}},
      {"check register", "GLLimits",
       [&] {
         GLL.Report = "AP Check Register";
         // Rows are looked up by file and id together, so this picks up the single GLLimits row of
         // format 41 and gives "Region = South".
         GLL.LimitID = 41;
         GLL.AccountFrom = "1010";
         GLL.SelectedChecks = 1;
         GLL.CheckFrom = "5001";
         GLL.CheckTo = "5100";
         GLL.SelectedRef = 1;  // vendors and voided checks: the register adds those lines
         GLL.SkipInactive = 1;
       },
       {"Checking Account: 1010", "Check Numbers from 5001 to 5100", "Vendor Tests: Region = South"}},
      {"purchase order listing", "POLimits",
       [&] {
         POL.Report = "PO Listing";
         POL.LimitID = 42;
         POL.SelectedPONumbers = 2;  // listed by purchase order id; a deleted one is left out
         POL.POType = 2;
         POL.SelectedJobs = 2;
         // CatTo stays blank here, which gives "Excludes Closed Jobs". The next case sets both
         // fields to "1" and neither kind of job is mentioned.
         POL.CatFrom = "1";  // inactive jobs taken, closed ones left out
         POL.SelectedEquipment = 1;
         POL.EQFrom = "EQ-1";
         POL.EQTo = "EQ-9";
         POL.SelectedCostCodes = 1;
         POL.CostCodeFrom = "0100";
         POL.CostCodeTo = "0310";
         POL.SelectedVendors = 1;
         POL.VendorFrom = 1042;
         POL.VendorTo = 2001;
         POL.SelectedDates = 1;
         POL.DateLimitType = "E";
         POL.DateFrom = jan1;
         POL.DateTo = mar31;
         // Two of the reconciliation states are switched on, and both are named in one line. When
         // all five are on, as in the next case, nothing is excluded and the line is dropped.
         POL.Unreconciled = 1;
         POL.FullyReconciled = 1;
         POL.SelectedRef = 1;
         POL.SortDetail = "W";
       },
       {"Purchase Orders: PO-77", "Subcontract Commitments Only", "Jobs: 00100", "Excludes Closed Jobs",
        "Equipment from EQ-1 to EQ-9", "Cost Codes from 0100 to 0310", "Vendors from 1042 to 2001",
        "Expected Delivery Dates from 01/01/26 to 03/31/26", "Reconciliation Status: Unreconciled, Fully Reconciled by Invoice",
        "Jobs Only", "Whole POs Only", "Vendor Tests: Region = East"}},
      {"purchase order listing, nothing limited", "POLimits",
       [&] {
         POL.Report = "PO Listing";
         POL.LimitID = 43;
         POL.CatFrom = "1";
         POL.CatTo = "1";
         POL.SelectedRef = 3;
         POL.SortDetail = "L";
         POL.SelectedDates = 0;  // a date type without the range switched on limits nothing
         POL.DateLimitType = "I";
         POL.Unreconciled = POL.PartiallyReconciled = POL.FullyReconciled = 1;
         POL.PartiallyReconciledPackSlip = POL.FullyReconciledPackSlip = 1;
       },
       {}},
      {"purchase order printing limits", "POLimits",
       [&] {
         POL.Report = "Generate POs";
         POL.LimitID = 44;
         POL.SelectedPONumbers = 1;
         POL.POFrom = "1000";
         POL.POTo = "1099";
         POL.RefFrom = 1100;  // the next number to give: no limit
       },
       {"Purchase Orders from 1000 to 1099"}},
  };
  // The add in SetUp left the new order in the buffer, so POID is its id. The next row uses that
  // id plus 500, which matches no order, and the footer must skip it and show PO-77 alone.
  klvmisc::AddLimitRow("POLimits", 42, "PONumber", "", static_cast<klv::rt::Long>(POM.POID));
  klvmisc::AddLimitRow("POLimits", 42, "PONumber", "", static_cast<klv::rt::Long>(POM.POID) + 500);
  klvmisc::AddLimitRow("POLimits", 42, "JobID", "00100", 0);
  klvmisc::AddLimitRow("POLimits", 42, "APVendorUD", "East", 3);
  klvmisc::AddLimitRow("APLimits", 42, "APVendorUD", "West", 3);  // another file's row of the same id
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All three buffers are cleared, not just the one the case uses, so that an id or switch from
    // an earlier case cannot add a line to this one.
    APLIMITS.clear();
    GLLIMITS.clear();
    POLIMITS.clear();
    c.set();
    // Comparing whole vectors also checks the order of the lines and that no extra line appears.
    EXPECT_EQ(footer(c.file), c.lines);
  }
}

TEST_F(Formats, LongListsAreCutAtABlankNearTheHundredthCharacter) {
  // 30 vendor ids of 4 digits: "Vendors:" and 5 characters each, far past 100.
  for (int i = 0; i < 30; ++i) klvmisc::AddLimitRow("APLimits", 50, "VendorID", "", 1000 + i);
  APLIMITS.clear();
  APL.Report = "Tax Report";
  // Format 50 belongs to this test alone, so its list consists of just the 30 ids added above.
  APL.LimitID = 50;
  APL.SelectedVendors = 2;
  const auto lines = footer("APLimits");
  ASSERT_EQ(lines.size(), 1u);
  // "Vendors:" then " 1000" ... : the blank at position 89 + 5 = 94 is the first in 90-100.
  EXPECT_EQ(lines[0], "Vendors: 1000 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1013 1014 1015 1016...");

  struct Cut {
    std::string line, cut;
  };
  const std::string ninety_nine(99, 'x');
  const std::vector<Cut> cuts{
      {ninety_nine, ninety_nine},                                       // shorter than 100: kept
      {std::string(95, 'a') + " " + std::string(20, 'b'), std::string(95, 'a') + "..."},
      {std::string(89, 'a') + " " + std::string(30, 'b'), std::string(89, 'a') + "..."},  // a blank at 90 counts
      {std::string(120, 'c'), std::string(100, 'c') + "..."},           // no blank: cut at 100
  };
  // The cut comes at the first blank from position 90 to 100, and the blank itself is dropped.
  // With 95 letters, a blank and 20 more, the result is the 95 letters and three dots. The dots
  // come on top of the cut, so a line without blanks ends up 103 long.
  for (const auto& c : cuts) EXPECT_EQ(klvmisc::CutListLine(c.line), c.cut);
}

// The rows of a CSV file (quoted cells with doubled quotes; CR LF line ends).
std::vector<std::vector<std::string>> read_csv(const fs::path& path) {
  // Read in binary so that the CR LF pairs reach the parser unchanged on every platform.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // Starts with one row holding one empty cell, so rows.back().back() is valid from the first
  // character on.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote has to be tested before a single one, otherwise its first half would end
      // the cell. Both characters are consumed, so "Bayside ""B""" reads as Bayside "B".
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') rows.back().back() += '"', ++i;
      else if (c == '"') quoted = false;
      else rows.back().back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r') {
    } else if (c == '\n') {
      // The new row starts with one empty cell, so a blank line in the file reads as a row with a
      // single empty cell and not as a row with none.
      rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  // The line end after the last row opens one more empty row, which is dropped here. Blank rows in
  // the middle are kept, as the export test expects one between title and headings.
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
}

// Replaces whatever an earlier export left in the queue. Each string is one printed row, with tabs
// between its cells.
void queue_rows(const std::vector<std::string>& rows) {
  RXQUEUE.free();
  for (const auto& r : rows) {
    RXQUEUE.buf.RXLINE = r;
    RXQUEUE.add();
  }
}

TEST_F(Formats, CsvExportReadsBackWithTypedCells) {
  queue_rows({"Test Builders", "Vendor Listing", "", "Vendor\tJob\tDate\tAmount\tNote",
              "Acme, Inc.\t00100\t01/05/26\t1,234.56\t=HYPERLINK(\"http://x\")",
              "Bayside \"B\"\t\t12/31/99\t(12.50)\t13/45/26", "Cole\t0\t2/3/2026\t12.00-\t1,23"});
  const fs::path out = root / "export.csv";
  BoxDriver s;
  // Formats are chosen by position: the second is CSV, the third the workbook, and tab text is
  // preselected. The file dialog opens only after OK, so its answer comes last.
  s.expect_window("Export This Report").choose("?Format", 2).press("?OK").choose_file(out.string());
  klvmisc::REPORTEXPORT();
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  // The rows cover several spellings of a value. "(12.50)" and "12.00-" both become negative, and
  // the two-digit years 26 and 99 become 2026 and 1999. "1,23" stays text because its comma does
  // not set off three digits.
  const auto rows = read_csv(out);
  const std::vector<std::vector<std::string>> want{
      {"Test Builders"},
      {"Vendor Listing"},
      {""},
      {"Vendor", "Job", "Date", "Amount", "Note"},
      // Amounts as plain numbers, dates with their century, codes keep their zeros, and a
      // cell that a spreadsheet would run as a formula is marked as text.
      {"Acme, Inc.", "=\"00100\"", "01/05/2026", "1234.56", "'=HYPERLINK(\"http://x\")"},
      {"Bayside \"B\"", "", "12/31/1999", "-12.5", "13/45/26"},  // not a date: left as written
      {"Cole", "0", "02/03/2026", "-12", "1,23"},                  // nor an amount
  };
  EXPECT_EQ(rows, want);
}

// What tests/platform/report/xlsx_cells.py reads in sheet 1 of a workbook for the cells asked for.
std::string workbook_cells(const fs::path& book, const std::string& cells) {
  // parent_path drops the last folder, so "tests/data" leads to tests/platform/report. Without the
  // variable the path is relative, and the test then has to run from the folder that holds tests.
  const char* data = std::getenv("KLV_TEST_DATA");
  const fs::path script = fs::path(data ? data : "tests/data").parent_path() / "platform" / "report" / "xlsx_cells.py";
  const std::string cmd = "python3 '" + script.string() + "' '" + book.string() + "' 1 " + cells;
  std::string out;
  // If the command cannot be started the result stays empty, so the caller's searches fail and the
  // test does not pass unnoticed.
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    pclose(f);
  }
  return out;
}

TEST_F(Formats, WorkbookExportReadsBackWithTypedCells) {
  queue_rows({"Test Builders", "Vendor Listing", "", "Vendor\tJob\tDate\tAmount",
              "Acme, Inc.\t00100\t01/05/26\t1,234.56", "Bayside\t=SUM(A1)\t13/45/26\t(12.50)"});
  const fs::path out = root / "export.xlsx";
  BoxDriver s;
  s.expect_window("Export This Report").choose("?Format", 3).press("?OK").choose_file(out.string());
  klvmisc::REPORTEXPORT();
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  const std::string got = workbook_cells(out, "A2 A4 D4 A5 B5 C5 D5 B6 C6 D6");
  // Each expected text ends with the bar after the value, so a longer value such as 1234.567 would
  // not match. Unlike in the CSV file, "00100" and "=SUM(A1)" come back without added marks.
  for (const std::string want : {"A2 Vendor Listing |", "A4 Vendor |", "D4 Amount |", "A5 Acme, Inc. |",
                                  "B5 00100 |", "C5 01/05/2026 |", "D5 1234.56 |", "B6 =SUM(A1) |", "C6 13/45/26 |",
                                  "D6 -12.5 |"})
    EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
}

TEST_F(Formats, TabTextExportKeepsTheRowsAndCancelWritesNothing) {
  queue_rows({"Test Builders", "Check Register", "Check\tAmount", "005001\t1,200.00"});
  const fs::path out = root / "register.txt";
  {
    BoxDriver s;
    // Cancels at the first window, before a file name is asked for. The next block goes one step
    // further and cancels in the file dialog.
    s.choose("?Format", 2).press("?Cancel");
    klvmisc::REPORTEXPORT();
    s.verify_done();
  }
  {
    BoxDriver s;
    s.press("?OK").cancel_dialog();
    klvmisc::REPORTEXPORT();
    s.verify_done();
  }
  EXPECT_FALSE(fs::exists(out));
  BoxDriver s;
  s.press("?OK").choose_file(out.string());  // tab text is the first choice
  klvmisc::REPORTEXPORT();
  s.verify_done();
  // Read in binary to check the line ends themselves: each row closes with CR LF, the last one
  // too. Amounts keep their commas here, since tab text passes the rows on as printed.
  std::ifstream in(out, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "Test Builders\r\nCheck Register\r\nCheck\tAmount\r\n005001\t1,200.00\r\n");
}

TEST_F(Formats, ExportFileNamesFromDataStayInTheirFolder) {
  struct Case {
    std::string from, name;
  };
  // Slashes, backslashes, colons and dots turn into blanks, runs of blanks shrink to one, and the
  // ends are trimmed, so "../../etc/passwd" gives "etc passwd". When nothing is left, as with
  // "...", the fallback name is used.
  const std::vector<Case> cases{
      {"Vendor Listing", "Vendor Listing"},
      {"Sales Tax / 2026: Q1", "Sales Tax 2026 Q1"},
      {"../../etc/passwd", "etc passwd"},
      {"..\\..\\Windows\\win.ini", "Windows win ini"},
      {"...", "Report Export"},
      {"", "Report Export"},
  };
  for (const auto& c : cases) EXPECT_EQ(klvmisc::SafeExportName(c.from, "Report Export"), c.name) << c.from;
}

TEST_F(Formats, BarColourChooserAnswersTheColourNoneAsZeroAndCancelKeepsIt) {
  // in is the colour the caller holds, play queues the user's steps, and out is what the caller
  // finds afterwards in the same variable.
  struct Case {
    double in;
    std::function<void(BoxDriver&)> play;
    double out;
  };
  const std::vector<Case> cases{
      {14155735, [](BoxDriver& s) { s.choose("?Colour", "None").press("?OK"); }, 0},
      {0, [](BoxDriver& s) { s.choose("?Colour", "Light Blue").press("?OK"); }, 16772055},
      {0, [](BoxDriver& s) { s.choose("?Colour", "Light Green").press("?Cancel"); }, 0},
      // A colour not on the list is offered as it is and kept by OK.
      {255, [](BoxDriver& s) { s.press("?OK"); }, 255},
  };
  for (const auto& c : cases) {
    DECIMALVARIABLE = c.in;
    BoxDriver s;
    // The steps have to be queued before the chooser is called, because it returns only once its
    // window has closed.
    c.play(s);
    klvmisc::READABILITYBARS();
    s.verify_done();
    EXPECT_EQ(DECIMALVARIABLE.to_double(), c.out) << c.in;
  }
}

TEST_F(Formats, PdfOptionsShowTheNameAndAnswerWhetherToOpen) {
  // The box is set explicitly in both rounds, so the result does not depend on how it stands when
  // the window opens. The name is passed with trailing blanks and must be shown without them.
  for (bool open : {true, false}) {
    BoxDriver s;
    s.expect_window("PDF Options")
        .then([](klv::ui::Window& w) { EXPECT_EQ(w.control("?Name").text, "/tmp/Aging Report.pdf"); })
        .tick("?Open", open)
        .press("?OK");
    EXPECT_EQ(klvmisc::PDFOPTIONS("/tmp/Aging Report.pdf   "), open ? 1 : 0);
    s.verify_done();
  }
  BoxDriver s;
  // The box is ticked first, so the 0 shows that closing the window without OK overrides the tick.
  s.tick("?Open").close_window();
  EXPECT_EQ(klvmisc::PDFOPTIONS("x.pdf"), 0);
}

}  // namespace
