// The subcontract report formats: the dispatcher's parameter lines and hand-over (the
// managed jobs of the signed-in user, the report a format runs), and the formats window and
// format form through the script driver.
#include <gtest/gtest.h>

#include <string>
#include <functional>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace sub_stat_formats_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::subcontracts::SubStatModule;
using klvap::subcontracts::SubStatParameterQueue;

class SubStatFormatsTest : public klv_test::CompanyTest {
 protected:
  SubStatFormatsTest() : klv_test::CompanyTest("klvsubfmt") {}
  // The clock is fixed to this day, so the ModifyDate of a saved format can be compared exactly.
  klv::rt::Date today = klv::rt::date(6, 15, 2026);
  std::vector<std::string> ran;  // the reports the dispatcher started
  std::vector<klvap::LinkedProcedure> real_;  // the links the stand-ins replace

  void SetUp() override {
    // The base fixture goes first: add_user below already writes to a table.
    klv_test::CompanyTest::SetUp();
    // This must be the same id as the add_user call below, since the dispatcher looks up the
    // signed-in user's row by it.
    USERID = "TST";
    JOBIDLEN = 6;
    PDFPATH = "C:\\PDF";
    GLO::PrintPreview = 1;
    klv::rt::fix_clock(today, 0);
    add_user("TST");
    SubStatModule() = {};
    // The order of the names is also the order in real_: TearDown puts index 0 back as the detail
    // report and index 1 as the summary.
    for (const char* name : {"PrintAPSubStatDetail", "PrintAPSubStatSummary"}) {
      real_.push_back(klvap::Linked(name));
      // The name is captured as a pointer to a string literal, so it stays valid when the loop and
      // SetUp have ended. The captured fixture does not, which is why TearDown must replace these
      // links.
      klvap::Link(name, [this, name] { ran.emplace_back(name); });
    }
  }
  // Undoes SetUp in reverse spirit: links, clock and module state first, the company last. A link
  // left behind would call into a destroyed fixture.
  void TearDown() override {
    // The real reports' links back for the tests that follow.
    klvap::Link("PrintAPSubStatDetail", real_[0]);
    klvap::Link("PrintAPSubStatSummary", real_[1]);
    klv::rt::release_clock();
    SubStatModule() = {};
    klv_test::CompanyTest::TearDown();
  }

  // With the defaults the user has no employee and access "1", which puts no limit on the jobs.
  // Access "0" together with a managing employee gives the limited user. A failed ASSERT leaves
  // just this helper; the test itself goes on.
  static void add_user(const char* id, klv::rt::Long employee = 0, const char* access = "1",
                       const char* messages = "00000000000000000000") {
    USERFILE.clear();
    USR.UserID = id;
    USR.EmployeeID = employee;
    USR.JobAccessCode = access;
    USR.MessageOptions = messages;
    ASSERT_EQ(USERFILE.add(), 0) << USERFILE.error();
  }
  // The two flags decide whether a user tied to this employee can be limited to managed jobs; with
  // both off he is treated as no manager.
  static void add_employee(klv::rt::Long id, const char* name, bool pm, bool super) {
    PREMP.clear();
    PRE.EmployeeID = id;
    PRE.EmployeeName = name;
    PRE.IsProjectManager = pm ? 1 : 0;
    PRE.IsSuperintendent = super ? 1 : 0;
    ASSERT_EQ(PREMP.add(), 0) << PREMP.error();
  }
  // A format in the buffer as the form makes a new one, saved.
  static void format(const std::function<void()>& change = {}) {
    // The change runs after the defaults and before the add, so a test names just the fields that
    // differ. After the add the record stays in the APL buffer, and list_row and the dispatcher
    // calls work from it.
    APLIMITS.clear();
    APL.Report = "Subcontract Report";
    APL.ReportTitle = "Open Subs";
    APL.UserID = "TST";
    APL.ReportFormat = "D";
    APL.NameTo = "J";
    APL.PrintOrder = "N";
    APL.Orientation = "P";
    APL.SelectedRef = 1;
    if (change) change();
    ASSERT_EQ(APLIMITS.add(), 0) << APLIMITS.error();
  }
  // Ties the row to the format now in the APL buffer, so format() must have run before. Job ids
  // and user defined values go in as text, vendor ids as the number; for the user defined types
  // the number says which field is meant.
  static void list_row(const char* type, klv::rt::Long number, const std::string& text = "") {
    const auto id = APL.LimitID;
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<decltype(LL.LimitID)>(id);
    LL.LimitType = type;
    LL.NumericValue = static_cast<decltype(LL.NumericValue)>(number);
    LL.StringValue = text;
    ASSERT_EQ(LIMLIST.add(), 0) << LIMLIST.error();
  }
  // Reads the formats back from the table rather than from the buffer, so the tests see what was
  // really saved.
  static std::vector<APLIMITS_Record> formats() { return klv::db::rows(APLIMITS, APLIMITS.KeyReport, "Subcontract Report"); }
};

// The base case for the line positions used in the other tests: path, title, then the conditions.
// Selections left at "all" give no line of their own.
TEST_F(SubStatFormatsTest, AllJobsAndVendorsGiveThreeLines) {
  format();
  EXPECT_EQ(SubStatParameterQueue(0), (std::vector<std::string>{"Accounts Payable > Reports > Subcontract Report",
                                                                "Report Title: Open Subs",
                                                                "Inactive Jobs Excluded"}));
}

// The records are added in another order than the expected lines: the job's user defined row comes
// first here but is printed after the vendor's. The order is therefore the function's own.
TEST_F(SubStatFormatsTest, EveryConditionGivesItsLineInOrder) {
  add_employee(7, "Pat Manager", true, false);
  add_employee(8, "Sam Super", false, true);
  add_employee(9, "Lee Restricted", true, true);
  USERDEF.clear();
  USD.File = "APVendor";
  // The caption of vendor field 3. The list row with number 3 below finds it and gives "Union Shop
  // = Yes".
  USD.U3 = "Union Shop";
  ASSERT_EQ(USERDEF.add(), 0);
  USERDEF.clear();
  USD.File = "JCHeader";
  USD.U1 = "Region";
  ASSERT_EQ(USERDEF.add(), 0);
  format([] {
    APL.SelectedJobs = 1;
    APL.JobFrom = "100";
    APL.JobTo = "200";
    APL.SelectedVendors = 1;
    APL.VendorFrom = 5;
    APL.VendorTo = 40;
    APL.SelectedCostCodes = 1;
    APL.CostCodeFrom = "01-100";
    APL.CostCodeTo = "02-000";
    APL.LabelFormat = "ELE";
    APL.NonJob = 1;
    APL.NameTo = "S";
    // These two hold the employee ids behind the "Project Manager" and "Superintendent" lines: 7
    // is Pat Manager, 8 is Sam Super.
    APL.RefFrom = 7;
    APL.RefTo = 8;
    APL.PayStatusUnposted = 1;
    // Turned round from the default format, as is the flag above. With both changed, the line on
    // inactive subcontractors appears and the one on inactive jobs is gone.
    APL.SelectedRef = 0;
  });
  list_row("JCHeaderUD", 1, "North");
  list_row("APVendorUD", 3, "Yes");
  // No caption is set up for number 16, so the line is expected to stop after "Vendor User
  // Defined:", without the value "X".
  list_row("APVendorUD", 16, "X");
  EXPECT_EQ(SubStatParameterQueue(9),
            (std::vector<std::string>{"Accounts Payable > Reports > Subcontract Report", "Report Title: Open Subs",
                                      "Jobs: 100 TO 200", "Vendors: 5 TO 40", "Cost Codes: 01-100 TO 02-000",
                                      "Group Code: ELE", "Print Only Subcontractors with Uncompleted Contracts",
                                      "Project Manager: Pat Manager", "Superintendent: Sam Super",
                                      "Inactive Subcontractors Excluded", "Vendor User Defined: Union Shop = Yes",
                                      "Vendor User Defined:", "Job User Defined: Region = North",
                                      "Jobs managed by Lee Restricted only"}));
  // Changed in the buffer without a put, so the lines are built from the buffer. Manager 0 takes
  // away just the last line, and the condition on uncompleted contracts keeps index 6.
  APL.NameTo = "J";
  EXPECT_EQ(SubStatParameterQueue(0)[6], "Print Only Jobs with Uncompleted Contracts");
}

// The cut looks for a blank in the last part of a hundred characters. The long run of x below has
// its one blank at position 6, too early to count, so it is cut hard: 6 + 94 characters and no
// dots.
TEST_F(SubStatFormatsTest, ListLinesAreCutAtABlankNearTheEnd) {
  format([] {
    APL.SelectedJobs = 2;
    APL.SelectedVendors = 2;
  });
  // Twenty ids make 5 + 20 * 7 = 145 characters, well over the limit of the line.
  for (int j = 0; j < 20; ++j) list_row("JobID", 0, std::to_string(100000 + j));
  list_row("VendorID", 12);
  list_row("VendorID", 7);
  const auto lines = SubStatParameterQueue(0);
  ASSERT_GE(lines.size(), 4u);
  // The line holds 100 characters ("Jobs:" and the ids of seven characters each); its first
  // blank at positions 90 to 100 stands before the thirteenth id.
  std::string expected = "Jobs:";
  // Twelve ids fill 5 + 12 * 7 = 89 characters. The blank after them is at position 90, the first
  // one that counts, and the dots take the place of the rest.
  for (int j = 0; j < 12; ++j) expected += " " + std::to_string(100000 + j);
  EXPECT_EQ(lines[2], expected + "...");
  // The vendors keep the order in which their rows were added; they are not sorted by number.
  EXPECT_EQ(lines[3], "Vendors: 12 7");
  // A list without a blank in its last eleven characters stays as it is.
  EXPECT_EQ(klvap::subcontracts::SubStatListLine("Jobs: " + std::string(120, 'x')), "Jobs: " + std::string(94, 'x'));
  // A caption without ids is short enough to come back unchanged, with no dots.
  EXPECT_EQ(klvap::subcontracts::SubStatListLine("Jobs:"), "Jobs:");
}

// Runs the dispatcher once for each format code. Besides the choice of the report it checks the
// state handed over: the parameter lines, the PDF name and the switches that must not carry over
// to the next run.
TEST_F(SubStatFormatsTest, DispatchKeepsFourteenLinesAndRunsTheReportOfTheFormat) {
  format([] { APL.SelectedVendors = 2; });
  // Four lines come before these (path, title, vendors, inactive jobs), so the list has 4 + 14 =
  // 18 lines for fourteen places.
  for (int u = 1; u <= 14; ++u) list_row("APVendorUD", u, "v");
  struct Case {
    const char* format;
    const char* report;
  };
  // Detail is chosen for "D" and "A". The blank code shows that the summary is the fallback and
  // not tied to "S" and "T".
  for (const Case& c : {Case{"D", "PrintAPSubStatDetail"}, Case{"A", "PrintAPSubStatDetail"},
                        Case{"S", "PrintAPSubStatSummary"}, Case{"T", "PrintAPSubStatSummary"},
                        Case{"", "PrintAPSubStatSummary"}}) {
    SCOPED_TRACE(c.format);
    // The recorder adds to the list, so without this the second case would see two reports.
    ran.clear();
    APL.ReportFormat = c.format;
    // Both switches are set before the call so that the checks below prove the dispatcher resets
    // them; left at their defaults they would pass without any reset.
    SubStatModule().ReportMakePdf = true;
    EMAILME = 1;
    klvap::PrintAPSubStatServer();
    EXPECT_EQ(ran, std::vector<std::string>{c.report});
    const auto& lines = SubStatModule().SubStatParameterLines;
    // Index 3 is the last line before the user defined ones, which shows that the front of the
    // list is the part kept.
    EXPECT_EQ(lines[3], "Inactive Jobs Excluded");
    EXPECT_EQ(lines[13].rfind("Vendor User Defined:", 0), 0u);  // lines 15 to 18 are lost
    // The folder is the PDFPATH from SetUp; the file name is the same for both reports.
    EXPECT_EQ(clip(PDFFILENAME.str()), "C:\\PDF\\Subcontract Status Report.pdf");
    EXPECT_EQ(EMAILME, 0);
    EXPECT_FALSE(SubStatModule().ReportMakePdf);
  }
}

// A limit needs three things together: access "0", an employee on file, and one of the two manager
// flags on that employee.
TEST_F(SubStatFormatsTest, AManagerSeesOnlyHisJobsAndAFailedReadPrintsNothing) {
  add_employee(9, "Lee Restricted", false, true);
  add_employee(10, "Kim Clerk", false, false);
  struct Case {
    const char* user;
    klv::rt::Long employee;
    const char* access;
    klv::rt::Long expected;
  };
  add_user("MGR", 9, "0");
  add_user("ALL", 9, "1");
  add_user("CLK", 10, "0");
  add_user("GON", 55, "0");
  // MGR meets all the conditions and gets his employee id. ALL fails on access, CLK on the flags,
  // GON on the missing employee 55 and NOB on a missing user row. A missing row means no limit and
  // is no error, unlike the failed read further down.
  for (const Case& c : {Case{"MGR", 9, "0", 9}, Case{"ALL", 9, "1", 0}, Case{"CLK", 10, "0", 0},
                        Case{"GON", 55, "0", 0}, Case{"NOB", 0, "0", 0}}) {
    SCOPED_TRACE(c.user);
    USERID = c.user;
    const auto m = klvap::subcontracts::SubStatManagerOf();
    EXPECT_TRUE(m.error.empty());
    EXPECT_EQ(m.employee, c.expected);
  }
  USERID = "MGR";
  format();
  klvap::PrintAPSubStatServer();
  EXPECT_EQ(SubStatModule().SubStatManagerID, 9);
  // Index 3 follows the path, the title and the inactive jobs line, so the dispatcher passed the
  // manager on to the line builder as well.
  EXPECT_EQ(SubStatModule().SubStatParameterLines[3], "Jobs managed by Lee Restricted only");
  // A failed read of the user's row: the message, and no report.
  ran.clear();
  for (const char* broken : {"USERFILE", "PREMP"}) {
    SCOPED_TRACE(broken);
    const std::string table = broken, column = table == "USERFILE" ? "JobAccessCode" : "IsSuperintendent";
    // Renaming a column the read needs makes the read fail while the table and its rows stay in
    // place.
    klv::db::connection().exec("ALTER TABLE " + table + " RENAME COLUMN " + column + " TO Lost");
    ScriptDriver s;
    // The error message waits for a button; verify_done then proves that it was really shown.
    s.answer("&Ok");
    klvap::PrintAPSubStatServer();
    s.verify_done();
    EXPECT_NE(s.transcript_text().find(table == "USERFILE" ? " Reading USERFILE" : " Reading PREmp"),
              std::string::npos)
        << s.transcript_text();
    EXPECT_TRUE(ran.empty());
    // Put back inside the loop because the second round must read USERFILE successfully before it
    // can get as far as PREMP.
    klv::db::connection().exec("ALTER TABLE " + table + " RENAME COLUMN Lost TO " + column);
  }
}

// The script is queued in full first and runs when the window is opened at the end. It follows how
// one choice on the form shows, enables or resets other fields, and then checks what was saved.
TEST_F(SubStatFormatsTest, NewFormatDefaultsAccrualPaginationAndRangeDefaults) {
  add_employee(7, "Pat Manager", true, false);
  ScriptDriver s;
  s.expect_window("Subcontract Report")
      .press("?Insert")
      .expect_window("Inserting a Subcontract Report  (New)")
      .then([](Window& w) {
        // The defaults of a new format, before anything is typed.
        EXPECT_EQ(w.control("?APL:ReportFormat").shown(), "Detail");
        EXPECT_EQ(w.control("?APL:NameTo").shown(), "Separate page for each new Job");
        EXPECT_EQ(w.control("?APL:PrintOrder").shown(), "Job ID");
        EXPECT_EQ(w.control("?APL:Orientation").shown(), "Portrait");
        EXPECT_EQ(w.control("?APL:NonJob").text, "Print Jobs with uncompleted contracts only");
        EXPECT_EQ(clip(w.control("?APL:UserID").shown()), "TST");
        // The range fields and the list button stay hidden while the choice is all jobs.
        EXPECT_TRUE(w.control("?APL:JobFrom").hidden);
        EXPECT_TRUE(w.control("?EditJobList").hidden);
        EXPECT_FALSE(w.control("?UserDefinedJCHeader").hidden);
        // These three wait for their own tick box: cost codes, uncompleted contracts and
        // overpayments. The steps below tick them one after the other.
        EXPECT_FALSE(w.control("?Group3").enabled());
        EXPECT_FALSE(w.control("?APL:FPTo").enabled());
        EXPECT_FALSE(w.control("?APL:DuplicateNumber").enabled());
        EXPECT_EQ(w.control("?ManagerList").shown(), "All");
      })
      .type("?APL:ReportTitle", "By Sub")
      .focus("?APL:SelectedJobs:Radio1")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:JobFrom").hidden); })
      .choose("?APL:NameTo", "Separate page for each new")
      .then([](Window& w) {
        // Grouping by subcontractor turns the sort choices and the text of the tick box from jobs
        // to vendors.
        EXPECT_EQ(w.control("?APL:PrintOrder:Radio1").text, "Vendor ID");
        EXPECT_EQ(w.control("?APL:PrintOrder:Radio2").text, "Vendor Name");
        EXPECT_EQ(w.control("?APL:NonJob").text, "Print Subcontractors with uncompleted contracts only");
      })
      .choose("?APL:PrintOrder", "Vendor Name")
      .tick("?APL:NonJob")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:FPTo").enabled()); })
      .tick("?APL:SelectedCostCodes")
      .then([](Window& w) { EXPECT_TRUE(w.control("?Group3").enabled()); })
      .choose("?APL:SelectedVendors", "Range")
      .then([](Window& w) { EXPECT_FALSE(w.control("?APL:VendorFrom").hidden); })
      .choose("?ManagerList", "Pat Manager")
      .tick("?APL:Overpayments")
      .then([](Window& w) {
        // Overpayments forces the grouping back to the job and locks it, although the
        // subcontractor had been chosen before.
        EXPECT_EQ(w.control("?APL:NameTo").shown(), "Separate page for each new Job");
        EXPECT_FALSE(w.control("?APL:NameTo").enabled());
        EXPECT_TRUE(w.control("?APL:DuplicateNumber").enabled());
      })
      .tick("?APL:DuplicateNumber")
      .tick("?APL:Overpayments", false)
      .then([](Window& w) {
        // Unticking unlocks the grouping but does not bring the earlier choice back, so "J" is
        // what gets saved below.
        EXPECT_FALSE(w.control("?APL:DuplicateNumber").enabled());
        EXPECT_TRUE(w.control("?APL:NameTo").enabled());
      })
      .press("?OK")
      .expect_window("Subcontract Report")
      .press("?Close");
  // Nothing in the script happens before this call.
  klvap::BrowseAPSubLimits();
  s.verify_done();
  const auto all = formats();
  ASSERT_EQ(all.size(), 1u);
  const auto& f = all[0];
  EXPECT_EQ(clip(f.ReportTitle.str()), "By Sub");
  EXPECT_EQ(clip(f.NameTo.str()), "J");
  // The sort order chosen under the vendor grouping is kept as "A" even though the grouping went
  // back to the job.
  EXPECT_EQ(f.PrintOrder.str(), "A");
  EXPECT_EQ(f.NonJob, 1);
  EXPECT_EQ(f.SelectedCostCodes, 1);
  EXPECT_EQ(f.SelectedVendors, 1);
  EXPECT_EQ(f.Overpayments, 0);
  // It was ticked while overpayments was on; switching overpayments off cleared it along with
  // disabling it.
  EXPECT_EQ(f.DuplicateNumber, 0);
  // The manager picked by name is stored as the employee id.
  EXPECT_EQ(f.RefFrom.dec().to_int64(), 7);
  EXPECT_EQ(f.SelectedRef, 1);
  // This and the next two were not touched by the script, so they come from the defaults of a new
  // format.
  EXPECT_EQ(f.InvoiceType.str(), "B");
  EXPECT_EQ(f.DateLimitType.str(), "I");
  EXPECT_EQ(f.PayStatusOpen, 1);
  EXPECT_EQ(f.ModifyDate, today);
}

// Three ways to a full job id: "12" is filled up to 120000, an empty end of the range takes the
// start, and "mill" is found through the job name Mill Road.
TEST_F(SubStatFormatsTest, JobEntryFillsAShortIdAndToTakesFrom) {
  JCHEADER.clear();
  JCH.JobID = "120000";
  JCH.JobName = "Harbor Bridge";
  ASSERT_EQ(JCHEADER.add(), 0);
  JCHEADER.clear();
  JCH.JobID = "300000";
  JCH.JobName = "Mill Road";
  ASSERT_EQ(JCHEADER.add(), 0);
  // A range must be selected, or the two job fields would be hidden.
  format([] { APL.SelectedJobs = 1; });
  ScriptDriver s;
  s.expect_window("Changing a Subcontract Report  (Open Subs)")
      .type("?APL:JobFrom", "12")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:JobFrom").shown()), "120000"); })
      .focus("?APL:JobTo")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:JobTo").shown()), "120000"); })
      .type("?APL:JobTo", "mill")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:JobTo").shown()), "300000"); })
      .press("?OK");
  // The form takes its action from this global and works on the format that format() left in the
  // buffer, so it must be set right before the call.
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPSubLimits();
  s.verify_done();
  EXPECT_EQ(clip(formats()[0].JobTo.str()), "300000");
}

// Loading the defaults into a saved format is not the same as making a new one: grouping, order
// and orientation end up blank here, where a new format starts with "J", "N" and "P".
TEST_F(SubStatFormatsTest, LoadDefaultsDropsListsAndLeavesPaginationBlank) {
  // Forty characters fill the title, so it can be compared below without clipping.
  const std::string title(40, 'T');
  format([&] {
    APL.ReportTitle = title;
    APL.SelectedJobs = 2;
    APL.NameTo = "S";
    APL.Orientation = "L";
  });
  list_row("JobID", 0, "100000");
  list_row("VendorID", 12);
  list_row("JCHeaderUD", 1, "North");
  // Noted before the form runs, to prove that the same record is changed and no new one made.
  const auto id = APL.LimitID;
  ScriptDriver s;
  s.expect_window("Changing a Subcontract Report  (" + title + ")")
      .press("?Defaults")
      .answer("&Yes", "Are you sure you want to replace the displayed|limits with default limits?")
      .press("?OK");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPSubLimits();
  s.verify_done();
  const auto f = formats()[0];
  EXPECT_EQ(f.LimitID, id);
  // The title is the one value that the defaults must not replace.
  EXPECT_EQ(f.ReportTitle.str(), title);
  EXPECT_EQ(clip(f.NameTo.str()), "");
  EXPECT_EQ(clip(f.PrintOrder.str()), "");
  EXPECT_EQ(clip(f.Orientation.str()), "");
  EXPECT_EQ(clip(f.ReportFormat.str()), "D");
  EXPECT_EQ(f.SelectedJobs, 0);
  // The rows of the three list types are gone with the choices they belonged to.
  EXPECT_TRUE(klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<klv::rt::Long>(id)).empty());
}

// The signed-in user is TST and the format belongs to ADM. Delete is refused with a message, while
// Change still opens the form, but with its fields disabled.
TEST_F(SubStatFormatsTest, AnotherUsersLockedFormatIsReadOnlyAndNotDeleted) {
  add_user("ADM");
  format([] {
    APL.UserID = "ADM";
    APL.Locked = 1;
  });
  ScriptDriver s;
  s.expect_window("Subcontract Report")
      .press("?Delete")
      .answer("OK", "This report is locked and can only be modified or deleted by user ADM.")
      .press("?Change")
      .expect_window("Changing a Subcontract Report  (Open Subs)")
      .then([](Window& w) { EXPECT_FALSE(w.control("?APL:ReportTitle").enabled()); })
      .press("?OK")
      .expect_window("Subcontract Report")
      .press("?Close");
  klvap::BrowseAPSubLimits();
  s.verify_done();
  EXPECT_EQ(formats().size(), 1u);
}

// One pass through the buttons of the window. The title is at full length so that the copy's
// prefix has to push something out.
TEST_F(SubStatFormatsTest, DuplicateFavouriteAndPrintFromTheWindow) {
  format([] {
    APL.ReportTitle = "A title of exactly forty characters long";
    APL.ReportFormat = "T";
  });
  // The window moves the buffer to other records, so the id of the original is kept here.
  const auto old = APL.LimitID;
  list_row("JobID", 0, "100000");
  list_row("APVendorUD", 2, "Yes");
  ScriptDriver s;
  s.expect_window("Subcontract Report")
      .press("?Duplicate")
      .press("?AddFavorite")
      .answer("OK", "This report has now been added to your Favorite Report list")
      .press("?Print")
      .press("?Close");
  klvap::BrowseAPSubLimits();
  s.verify_done();
  // The format code "T" leads to the summary report, whichever of the two formats was printed.
  EXPECT_EQ(ran, std::vector<std::string>{"PrintAPSubStatSummary"});
  const auto all = formats();
  ASSERT_EQ(all.size(), 2u);
  // The two rows are told apart by id, so the test does not depend on their order in the key.
  const auto& copy = all[0].LimitID == old ? all[1] : all[0];
  // "Copy of " takes 8 of the 40 characters, which leaves the first 32 of the old title.
  EXPECT_EQ(clip(copy.ReportTitle.str()), "Copy of A title of exactly forty charact");
  // Both list rows were copied under the new id, so the copy has the same limits as the original.
  EXPECT_EQ(klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<klv::rt::Long>(copy.LimitID)).size(), 2u);
  MEMLIMIT.clear();
  // Starts reading at the beginning of the file; the next call loads the first favourite.
  ASSERT_EQ(MEMLIMIT.set(), 0);
  ASSERT_EQ(MEMLIMIT.next(), 0);
  EXPECT_EQ(clip(ML.ReportName.str()), "A/P Subcontract Report");
}

}  // namespace
}  // namespace sub_stat_formats_test
