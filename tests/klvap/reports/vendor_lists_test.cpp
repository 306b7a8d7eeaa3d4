// Vendor-list formats: the filter text, the parameter lines and the dispatcher's choice,
// the shared selection and its insurance rules, the labels' own selection, the reading
// order of columned pages (from the pure order and from the page items), the label, phone
// and address texts, label cells to the thousandth, and the detail listing's bands.
#include <cairo.h>

#include <algorithm>

#include <map>
#include <set>

#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "platform/report/render.hpp"
#include "support/damaged_pages.hpp"
#include "support/pdf_words.hpp"
#include "vendor_lists_fixture.hpp"

namespace vendor_lists_test {
namespace {

using klvap::reports::ColumnOrder;
using klvap::reports::VendorListModule;

// ---- the filter -------------------------------------------------------------------------

TEST_F(VendorListTest, FilterTextPieceByPiece) {
  // Dates stand in the filter as plain day numbers, so the expected strings are built from the
  // fixture's fixed day. A limit 30 days ahead is written as t + 30.
  const long t = today;
  const std::string T = std::to_string(t);
  // One choice on the format and the exact text it must give. `set` changes the APL buffer after
  // format() has filled in the defaults and before save_format() stores it.
  struct Case {
    const char* what;
    std::function<void()> set;
    std::string filter;
  } cases[] = {
      {"nothing chosen", [] {}, ""},
      {"workers' comp both, 30 days",
       [] {
         // PayStatusOpen asks for expired workers' comp, PayStatusUnposted for comp about to
         // expire, and RefFrom holds the days for the second. With both set, the two date tests
         // are joined by OR inside parentheses, so the file and date-present tests in front apply
         // to either one.
         APL.PayStatusOpen = 1;
         APL.PayStatusUnposted = 1;
         APL.RefFrom = std::string_view("30");
       },
       " APV:WCompFile AND APV:WCompExpire AND (APV:WCompExpire<" + T + " OR APV:WCompExpire<=" +
           std::to_string(t + 30) + ")"},
      {"workers' comp both, 0 days",
       [] {
         // RefFrom stays as format() cleared it. With no days, the second half becomes an equality
         // with today instead of a "<=" with zero days added.
         APL.PayStatusOpen = 1;
         APL.PayStatusUnposted = 1;
       },
       " APV:WCompFile AND APV:WCompExpire AND (APV:WCompExpire<" + T + " OR APV:WCompExpire=" + T + ")"},
      {"liability next, its own 15 days",
       [] {
         // Liability has its own fields: PayStatusAsOf for the coming expiry and RefTo for its
         // days. A single date test gets no parentheses and no OR.
         APL.PayStatusAsOf = 1;
         APL.RefTo = std::string_view("15");
       },
       " APV:LiabFile AND APV:LiabExpire AND APV:LiabExpire<=" + std::to_string(t + 15)},
      {"liability both, vendors only",
       [] {
         // PayStatusReady is the expired half for liability. A negative day count is carried into
         // the text as it is, giving t - 5. InvoiceType "V" is worded as an exclusion of type "S"
         // and comes after the insurance tests.
         APL.PayStatusReady = 1;
         APL.PayStatusAsOf = 1;
         APL.RefTo = std::string_view("-5");
         APL.InvoiceType = "V";
       },
       " APV:LiabFile AND APV:LiabExpire AND (APV:LiabExpire<" + T + " OR APV:LiabExpire<=" + std::to_string(t - 5) +
           ") AND APV:Type NOT='S'"},
      {"expired alone, inactive skipped, subcontractors",
       [] {
         // The pieces come in a fixed order, not in the order the fields were set: the active test
         // from Overpayments first, then the insurance, then the vendor type.
         APL.PayStatusOpen = 1;
         APL.Overpayments = 1;
         APL.InvoiceType = "S";
       },
       " APV:Active=1 AND APV:WCompFile AND APV:WCompExpire AND APV:WCompExpire<" + T + " AND APV:Type NOT='V'"},
      {"next unchecked: its days are not in the filter",
       [] {
         // RefFrom counts only together with PayStatusUnposted. Days left over in an unticked
         // choice must not reach the filter.
         APL.PayStatusOpen = 1;
         APL.RefFrom = std::string_view("30");
       },
       " APV:WCompFile AND APV:WCompExpire AND APV:WCompExpire<" + T},
      {"range by number",
       [] {
         // SelectedVendors 1 means a range. format() leaves PrintOrder at "I", so the number
         // bounds are used and the name bound set here is ignored.
         APL.SelectedVendors = 1;
         APL.VendorFrom = 100;
         APL.VendorTo = 200;
         APL.NameFrom = "Able";
       },
       " APV:VendorID>='100' AND APV:VendorID<='200'"},
      {"range by name, an apostrophe kept inside its text",
       [] {
         // PrintOrder "N" turns the same range over to the names, and VendorFrom is ignored in its
         // turn. The apostrophe has to be doubled, or it would end the quoted text after the O.
         APL.SelectedVendors = 1;
         APL.PrintOrder = "N";
         APL.NameFrom = "O'Neil";
         APL.NameTo = "Smith";
         APL.VendorFrom = 7;
       },
       " APV:VendorName>='O''Neil' AND APV:VendorName<='Smith'"},
      {"excess, auto, compliance, mailing, list and job left out",
       [] {
         // An empty filter does not mean that every vendor is listed. The mailing list, the vendor
         // list and the job are applied vendor by vendor in ForEachListedVendor, as
         // SelectionSkipsInOrder shows.
         APL.PayStatusPaid = 1;
         APL.VendorsWithNoInvoices = 1;
         APL.DuplicateAmount = 1;
         APL.DuplicateNumber = 1;
         APL.SelectedVendors = 2;
         APL.SelectedJobs = 1;
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    format();
    c.set();
    save_format();
    // This change is never saved. The filter builder has to read the format from its file again,
    // which the title check below proves by finding "Vendors" back in the buffer.
    APL.ReportTitle = "changed in the buffer only";
    // Text from an earlier report must be replaced, not added to. The cases that expect an empty
    // filter depend on this most.
    REPORTFILTER = "left over";
    klvap::BuildVendorListFilter();
    EXPECT_EQ(clip(REPORTFILTER.str()), c.filter);
    EXPECT_EQ(clip(APL.ReportTitle.str()), "Vendors");  // read again from the file
  }
}

// ---- the parameter lines and the dispatcher ---------------------------------------------

TEST_F(VendorListTest, ParameterLinesWordTheFormat) {
  // One format that touches the type, the order, a range and three insurance choices. The lines
  // come out in a fixed order, and the first insurance line stands bare while each later one
  // starts with "OR".
  format();
  APL.ReportTitle = "Subs without insurance";
  APL.InvoiceType = "S";
  APL.PrintOrder = "N";
  APL.SelectedVendors = 1;
  // With PrintOrder "N" the range line takes its bounds from the names, giving "A TO M".
  APL.NameFrom = "A";
  APL.NameTo = "M";
  APL.PayStatusOpen = 1;
  APL.PayStatusAsOf = 1;
  // RefTo supplies the 30 in the liability wording. SelectedCostCodes on the next line is the
  // choice that gives the non-compliant liability line.
  APL.RefTo = std::string_view("30");
  APL.SelectedCostCodes = 1;
  save_format();
  EXPECT_EQ(klvap::reports::VendorListLines(),
            (std::vector<std::string>{"Accounts Payable > Reports > Vendor Lists", "Report Title: Subs without insurance",
                                      "Subcontractors only", "Sort by Vendor Name", "Vendors: A TO M",
                                      "Workers Comp Has Expired", "OR Gen Liability Will Expire in Next 30 Days",
                                      "OR Gen Liability is non-compliant"}));

  // Each case sets a few fields and lists the lines it should add after the menu path and the
  // title, which the loop handles apart.
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<std::string> tail;  // the lines after the first two
  } cases[] = {
      {"nothing", [] { APL.PrintOrder = "X"; }, {}},
      {"type B writes no line", [] { APL.InvoiceType = "B"; }, {"Sort by Vendor Number"}},
      {"excess expired, auto non-compliant",
       [] {
         // "X" is neither of the two orders, "I" and "N", so no sort line is written and the
         // expected tail holds the insurance lines alone. PayStatusPaid is excess liability
         // expired, RetentionInApprovedAmount is auto non-compliant.
         APL.PrintOrder = "X";
         APL.PayStatusPaid = 1;
         APL.RetentionInApprovedAmount = 1;
       },
       {"Excess Liability Has Expired", "OR Auto Insurance is non-compliant"}},
      {"workers' comp non-compliant first keeps its blank",
       [] {
         // DuplicateAmount is workers' comp non-compliant. Its line starts with a blank when no
         // condition stands before it, and the expected text keeps that blank because the
         // comparison is exact.
         APL.PrintOrder = "X";
         APL.DuplicateAmount = 1;
         APL.SelectedDates = 1;
       },
       {" Workers Comp is non-compliant", "OR Excess Liability is non-compliant"}},
      {"days before, after and today",
       [] {
         // One case covers four wordings. Comp has only the coming choice with -5 days and reads
         // "in the Last 5 Days". Liability and auto have both choices and no days, so they end in
         // "Expires Today". Excess has both choices and 10 days in FPFrom, so it names the days.
         APL.PrintOrder = "X";
         APL.PayStatusUnposted = 1;
         APL.RefFrom = std::string_view("-5");
         APL.PayStatusReady = 1;
         APL.PayStatusAsOf = 1;
         APL.PayStatusPaid = 1;
         APL.SeparateByJob = 1;
         APL.FPFrom = std::string_view("10");
         APL.VendorsWithNoInvoices = 1;
         APL.RetentionInAging = 1;
         APL.RetentionInApprovedAmount = 0;
       },
       {"Workers Comp Expired in the Last 5 Days", "OR Gen Liability Has Expired Or Expires Today",
        "OR Excess Liability Has Expired Or Will Expire in the Next 10 Days", "OR Auto Insurance Has Expired Or Expires Today"}},
      {"a job", [] {
         // SelectedJobs 1 with a JobFrom adds the job's line. No insurance is chosen, so it stands
         // alone after the title.
         APL.PrintOrder = "X";
         APL.SelectedJobs = 1;
         APL.JobFrom = "100200";
       },
       {"Only vendors associated with Job 100200"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    format();
    APL.ReportTitle = "T";
    c.set();
    save_format();
    auto lines = klvap::reports::VendorListLines();
    // The tail below is cut from begin() + 2, which needs at least two lines. Stopping here keeps
    // a short result from reading past the end of the vector.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Report Title: T");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.tail);
  }
}

TEST_F(VendorListTest, ListLineIsCutAtABlankAndUserTestsAreNamed) {
  format();
  // SelectedVendors 2 means a list of single vendors, kept as LIMLIST rows beside the format.
  APL.SelectedVendors = 2;
  APL.PrintOrder = "X";
  // The format must be saved before its rows are added, since list_row() takes the LimitID from
  // the APL buffer and a new format has none until it is added.
  save_format();
  // Each number adds a blank and five digits. Fourteen of them after "Vendors:" make 8 + 14 * 6 =
  // 92 characters, and the blank that follows is the 93rd. The fifteenth number would bring the
  // line to 98, so it is left out whole and the dots take its place.
  for (klv::rt::ULong v = 10001; v <= 10030; ++v) list_row("VendorID", v);
  // USERDEF holds the names of the user-defined fields per file. Naming field 12 "Union" lets the
  // row below, which carries 12 as its number, print as "Union = Yes".
  USERDEF.clear();
  USD.File = "APVendor";
  USD.U12 = "Union";
  ASSERT_EQ(USERDEF.add(), 0);
  list_row("APVendorUD", 12, "Yes");
  // Number 0 points at no user-defined field, so the line ends after its heading and the value "x"
  // is not printed.
  list_row("APVendorUD", 0, "x");
  const auto lines = klvap::reports::VendorListLines();
  ASSERT_EQ(lines.size(), 5u);
  // "Vendors:" and 30 numbers of five digits: 188 characters, cut at the blank at 93.
  EXPECT_EQ(lines[2], "Vendors: 10001 10002 10003 10004 10005 10006 10007 10008 10009 10010 10011 10012 10013 10014...");
  EXPECT_EQ(lines[3], "Vendor User Defined: Union = Yes");
  EXPECT_EQ(lines[4], "Vendor User Defined:");
  // VendorListLines() also records in the module that user tests were found. The vendor selection
  // reads this flag, so the lines have to be built before the vendors are walked.
  EXPECT_TRUE(VendorListModule().VendorListHasUserTests);
}

TEST_F(VendorListTest, DispatcherKeepsEveryLineAndRunsTheNamedReport) {
  // Twenty lines: a list of vendors, a job and the user tests.
  format("Zz");
  // Without a sort line the count is easy to follow: the menu path, the title and the job make
  // three lines, and the seventeen user tests below bring them to twenty.
  APL.PrintOrder = "X";
  APL.SelectedJobs = 1;
  APL.JobFrom = "100200";
  save_format();
  for (int n = 1; n <= 17; ++n) list_row("APVendorUD", 1, ("v" + std::to_string(n)).c_str());
  klvap::PrintAPVendorServer();
  // This is a reference to the module's own state, so it shows what the run just made left there.
  // Any later run or reset changes what `m` sees.
  const auto& m = VendorListModule();
  ASSERT_EQ(m.RptLimitQueue.size(), 20u);
  // The queue keeps all twenty lines while the LIMIT slots compared here hold the first fourteen.
  // The last line, v17, is therefore looked for in the queue. Its two blanks before "=" surround
  // an empty name, as this test adds no USERDEF record.
  for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(m.LIMIT[i], m.RptLimitQueue[i]);
  EXPECT_EQ(m.RptLimitQueue[19], "Vendor User Defined:  = v17");
  // A report format of two blanks prints nothing; with no condition LIMIT3 on are blank.
  format("  ");
  // This second run follows one that left twenty lines and the user-test flag behind. Two lines in
  // the queue, blank slots from index 2 on and a false flag show that nothing of the earlier
  // format survives.
  APL.PrintOrder = "X";
  save_format();
  klvap::PrintAPVendorServer();
  EXPECT_EQ(VendorListModule().RptLimitQueue.size(), 2u);
  for (std::size_t i = 2; i < 14; ++i) EXPECT_EQ(VendorListModule().LIMIT[i], "");
  EXPECT_FALSE(VendorListModule().VendorListHasUserTests);

  // "Ma" runs the stock's labels only when the stock is one of the four.
  add_vendor(100, "Able Concrete");
  // A report format and a label stock, with the window they should open. The stock must match
  // exactly: "5160" runs the labels and "5160x" does not. For "Na" the stock has no say.
  struct Case {
    const char* report;
    const char* stock;
    const char* title;  // the preview's title; none: nothing runs
  } cases[] = {{"Ma", "5160", "Vendor Labels"}, {"Ma", "5385", "Vendor Labels"}, {"Ma", "", nullptr},
               {"Ma", "5160x", nullptr},    {"Na", "5160", "Vendor Listing"}, {"Ad", "", "Vendor Address Listing"},
               {"De", "", "Vendor Detail Listing"}, {"Ph", "", "Vendor Listing"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + c.stock);
    format(c.report);
    APL.LabelFormat = c.stock;
    save_format();
    // The dispatcher is told which format to run through DECIMALVARIABLE. The LimitID is known
    // only once save_format() has added the record, so this copy has to come after it.
    DECIMALVARIABLE = static_cast<double>(APL.LimitID);
    if (c.title) {
      const auto pages = preview_pages(c.title, [] { klvap::PrintAPVendorServer(); });
      EXPECT_EQ(pages.size(), 1u);
    } else {
      // A driver with no expected window, so the run has to finish without opening one.
      klv::ui::ScriptDriver s;  // no window may open
      klvap::PrintAPVendorServer();
      s.verify_done();
    }
  }
}

// ---- the vendors a format selects -------------------------------------------------------

std::vector<klv::rt::ULong> listed(bool keepBlank) {
  // ForEachListedVendor puts each chosen vendor in the APV buffer before it calls back, so the
  // number is read there. The numbers are kept in calling order, which lets one comparison test
  // both the choice and the sequence.
  std::vector<klv::rt::ULong> ids;
  klvap::reports::ForEachListedVendor(keepBlank, [&] { ids.push_back(APV.VendorID); });
  return ids;
}

TEST_F(VendorListTest, SelectionSkipsInOrder) {
  add_vendor(10, "Able");
  // The lower-case name tells the two sort rules apart. Sorted by character codes "baker" would
  // come after "Eagle"; in the case-blind key it stands between "Able" and "Cole".
  add_vendor(20, "baker", [](APVENDOR_Record& v) { v.Type = "S"; });
  // Vendor 30 is special twice. Its blank name keeps it out unless keepBlank is true, and its type
  // "E" keeps it out of both the vendors-only and the subcontractors-only list. Those two cases
  // pass keepBlank as true so that the type alone decides.
  add_vendor(30, "", [](APVENDOR_Record& v) { v.Type = "E"; });
  add_vendor(40, "Cole", [](APVENDOR_Record& v) { v.MailingList = 0; });
  add_vendor(50, "Dunn", [](APVENDOR_Record& v) { v.Active = 0; });
  add_vendor(60, "Eagle", [](APVENDOR_Record& v) { v.UD1 = "Yes"; });
  using Ids = std::vector<klv::rt::ULong>;
  // One choice on the format with the vendor numbers it should leave, in the order they are
  // visited. `keepBlank` is handed on to ForEachListedVendor.
  struct Case {
    const char* what;
    std::function<void()> set;
    bool keepBlank;
    Ids ids;
  } cases[] = {
      {"all by number", [] {}, false, {10, 20, 40, 50, 60}},
      {"all, blank names kept", [] {}, true, {10, 20, 30, 40, 50, 60}},
      {"by name, case-blind key", [] { APL.PrintOrder = "N"; }, false, {10, 20, 40, 50, 60}},
      {"vendors only", [] { APL.InvoiceType = "V"; }, true, {10, 40, 50, 60}},
      {"subcontractors only", [] { APL.InvoiceType = "S"; }, true, {20}},
      {"mailing list", [] { APL.DuplicateNumber = 1; }, false, {10, 20, 50, 60}},
      {"skip inactive", [] { APL.Overpayments = 1; }, false, {10, 20, 40, 60}},
      {"range 20 to 50", [] {
         // Both bounds belong to the range: 20 and 50 themselves are listed. Vendor 30 lies inside
         // it but has a blank name.
         APL.SelectedVendors = 1;
         APL.VendorFrom = 20;
         APL.VendorTo = 50;
       },
       false, {20, 40, 50}},
      {"range by name B to D", [] {
         // The bounds are compared case-blind with the whole name. "baker" is not below "B" and so
         // is in, while "Dunn" sorts after the bare "D" and is out.
         APL.SelectedVendors = 1;
         APL.PrintOrder = "N";
         APL.NameFrom = "B";
         APL.NameTo = "D";
       },
       false, {20, 40}},
      {"range by name to blank", [] {
         // Both bounds are blank, and no filled name sorts at or before a blank one. The one blank
         // name is dropped because keepBlank is false, so the list is empty.
         APL.SelectedVendors = 1;
         APL.PrintOrder = "N";
       },
       false, {}},
      {"a list", [] {
         APL.SelectedVendors = 2;
         // Saved early because the rows need the LimitID. The loop saves the format again
         // afterwards; by then it has a number, so save_format() takes its put() branch and
         // updates the same record.
         save_format();
         list_row("VendorID", 20);
         list_row("VendorID", 60);
       },
       false, {20, 60}},
      {"a job", [] {
         APL.SelectedJobs = 1;
         // The job's vendors are put straight into the module's queue here. They are given as 40,
         // 10 and come back as 10, 40: the queue decides who is listed, the vendor key decides the
         // order.
         VendorListModule().JobVendorQueue = {40, 10};
       },
       false, {10, 40}},
      {"user tests", [] {
         save_format();
         // The test asks field 1 for "yes" and vendor 60 holds "Yes" in UD1, so the comparison
         // ignores case.
         list_row("APVendorUD", 1, "yes");
         // VendorListLines() is not run in this test, so the flag it would set is set by hand.
         VendorListModule().VendorListHasUserTests = true;
       },
       false, {60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset has to stand before c.set(), because the job and user-test cases put their own
    // values into the module. Placed after it, those values would be lost; left out, one case's
    // queue or flag would reach the next.
    VendorListModule() = {};
    format();
    c.set();
    save_format();
    EXPECT_EQ(listed(c.keepBlank), c.ids);
  }
}

TEST_F(VendorListTest, InsuranceRulesOfTheListingsAndOfTheLabels) {
  const long t = today;
  // Workers' comp on file expiring on T + offset (no date when `blank`), or not on file.
  struct Vendor {
    // Days from today to the expiry date, negative for the past. It has no effect when `blank` is
    // true, since the date is then stored as 0.
    long offset;
    bool blank, onFile, markN;
  };
  // Two expected results per vendor, as the listings and the labels judge the same record by
  // different rules. With both choices and 30 days, the listings take a date of t + 30 and the
  // labels stop at t + 29. A vendor without a certificate on file fails in the listings and passes
  // for the labels.
  struct Case {
    const char* what;
    bool expired, next;
    const char* days;
    Vendor vendor;
    bool listing, label;
  } cases[] = {
      {"expired: 5 days ago", true, false, "0", {-5, false, true, false}, true, true},
      {"expired: today is not", true, false, "0", {0, false, true, false}, false, false},
      {"expired: blank date counts as before today (listing), passes (labels)", true, false, "0", {0, true, true, false}, true, true},
      {"expired: no certificate on file", true, false, "0", {-5, false, false, false}, false, true},
      {"next 30: day 30", false, true, "30", {30, false, true, false}, true, true},
      {"next 30: day 31", false, true, "30", {31, false, true, false}, false, false},
      {"next 30: yesterday", false, true, "30", {-1, false, true, false}, false, false},
      {"next 0: today", false, true, "0", {0, false, true, false}, true, true},
      {"next -5: 3 days ago", false, true, "-5", {-3, false, true, false}, false, false},
      {"both 30: day 30 (labels leave it out)", true, true, "30", {30, false, true, false}, true, false},
      {"both 30: day 29", true, true, "30", {29, false, true, false}, true, true},
      {"both -5: a day ago (listings count days below 0 as 0)", true, true, "-5", {-1, false, true, false}, true, false},
      {"both 30: day 40", true, true, "30", {40, false, true, false}, false, false},
      {"non-compliant only, off file", false, false, "0", {40, false, false, true}, true, true},
  };
  klv::rt::ULong id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    APVENDOR.clear();
    // The vendor is never added and the format is never saved. Both functions under test judge the
    // APV and APL buffers as they stand, so filling the buffers is enough.
    APV.VendorID = ++id;
    APV.WCompFile = c.vendor.onFile ? 1 : 0;
    APV.WCompExpire = c.vendor.blank ? 0 : static_cast<klv::rt::Long>(t + c.vendor.offset);
    APV.WCompCompliance = c.vendor.markN ? "N" : "C";
    format();
    APL.PayStatusOpen = c.expired;
    APL.PayStatusUnposted = c.next;
    APL.RefFrom = std::string_view(c.days);
    // For the vendor marked "N" neither date choice is set, which leaves non-compliance as the one
    // condition that can let it through.
    APL.DuplicateAmount = c.vendor.markN ? 1 : 0;
    EXPECT_EQ(klvap::reports::InsuranceConditionsPass(today), c.listing);
    if (!c.vendor.markN) {
      EXPECT_EQ(klvap::reports::LabelVendorPasses(today), c.label);
    }
  }
  // The listings take any one chosen condition; the labels apply each as a further filter.
  APVENDOR.clear();
  // Workers' comp ran out 5 days ago while liability is good for 100 more. With both expired
  // choices set below, one condition holds and the other fails, which is just enough to part the
  // two rules.
  APV.WCompFile = 1;
  APV.WCompExpire = static_cast<klv::rt::Long>(t - 5);
  APV.LiabFile = 1;
  APV.LiabExpire = static_cast<klv::rt::Long>(t + 100);
  format();
  APL.PayStatusOpen = 1;
  APL.PayStatusReady = 1;
  EXPECT_TRUE(klvap::reports::InsuranceConditionsPass(today));
  EXPECT_FALSE(klvap::reports::LabelVendorPasses(today));
}

// ---- texts ------------------------------------------------------------------------------

TEST(VendorListTexts, NamesCityLinesPhonesAndAddressBlocks) {
  using namespace klvap::reports;
  // The name is split at the first semicolon and the halves change places, so "A;B;C" gives "B;C
  // A" with the second semicolon kept. An empty second half still leaves the joining blank in
  // front, and blanks around each half are trimmed. A name with no semicolon stays as it is.
  EXPECT_EQ(LabelName("Smith;John"), "John Smith");
  EXPECT_EQ(LabelName("A;B;C"), "B;C A");
  EXPECT_EQ(LabelName("X;"), " X");
  EXPECT_EQ(LabelName("  Smith;  John  "), "John Smith");
  EXPECT_EQ(LabelName("Able Concrete"), "Able Concrete");
  // This form puts two blanks before the zip code. With no state those two follow the blank after
  // the comma, making three; with no city the comma goes as well.
  EXPECT_EQ(CityStateZip("Denver", "CO", "80202-1234"), "Denver, CO  80202-1234");
  EXPECT_EQ(CityStateZip("Denver", "", "80202"), "Denver,   80202");
  EXPECT_EQ(CityStateZip("", "CO", "80202"), "CO  80202");
  EXPECT_EQ(CityStateZip("A Very Long City Name Indeed", "CO", "80202"), "A Very Long City Name Indeed, CO  80202");
  // The extension is joined with " x" whether or not there is a number, so an extension alone
  // starts with a blank. Nothing is added when both are empty.
  EXPECT_EQ(ListedPhone("303-555-0100", "12"), "303-555-0100 x12");
  EXPECT_EQ(ListedPhone("", "12"), " x12");
  EXPECT_EQ(ListedPhone("", ""), "");
  using L = std::array<std::string, 3>;
  // This form has one blank before the zip code, unlike CityStateZip. Empty lines close up towards
  // the top and the free places end up last, so the array always has three entries. With every
  // part empty, the first line is the lone blank that joins state and zip.
  EXPECT_EQ(AddressLines("1 Main", "Suite 2", "Denver", "CO", "80202"), (L{"1 Main", "Suite 2", "Denver, CO 80202"}));
  EXPECT_EQ(AddressLines("", "Suite 2", "Denver", "CO", "80202"), (L{"Suite 2", "Denver, CO 80202", ""}));
  EXPECT_EQ(AddressLines("", "", "", "CO", "80202"), (L{"CO 80202", "", ""}));
  EXPECT_EQ(AddressLines("", "", "", "", ""), (L{" ", "", ""}));
}

// ---- pages read down the columns ---------------------------------------------------------

std::string order_text(const std::vector<klvap::reports::PageRows>& pages) {
  // Writes the pages as one string so that a failed comparison shows the whole layout: "|" opens a
  // page and each row stands in brackets. The blank after an entry is left out when its value
  // equals the row's last, so the entries of a row must differ.
  std::string s;
  for (const auto& p : pages) {
    s += "|";
    for (const auto& row : p) {
      s += "[";
      for (int e : row) s += std::to_string(e) + (e == row.back() ? "" : " ");
      s += "]";
    }
  }
  return s;
}

TEST(ColumnOrder, LastPagesOfEachListing) {
  // A last page that is not full is spread over the columns, the earlier columns taking the extra
  // entries. Four entries in three columns go down as 1 2, then 3, then 4, which reads across as
  // [1 3 4] and [2]. Seven go down as 1 2 3, 4 5 and 6 7.
  EXPECT_EQ(order_text(ColumnOrder(4, 63, 3)), "|[1 3 4][2]");
  EXPECT_EQ(order_text(ColumnOrder(5, 63, 3)), "|[1 3 5][2 4]");
  EXPECT_EQ(order_text(ColumnOrder(7, 63, 3)), "|[1 4 6][2 5 7][3]");
  EXPECT_EQ(order_text(ColumnOrder(3, 63, 2)), "|[1 3][2]");
  EXPECT_EQ(order_text(ColumnOrder(1, 7, 3)), "|[1]");
  EXPECT_EQ(order_text(ColumnOrder(2, 7, 3)), "|[1 2]");
  // A page of 7 rows by 3 columns takes 21 entries, so 22 to 25 are left for the second page and
  // are spread as four entries are. The text from the last "|" on is that page.
  EXPECT_EQ(order_text(ColumnOrder(25, 7, 3)).substr(order_text(ColumnOrder(25, 7, 3)).rfind('|')), "|[22 24 25][23]");
  EXPECT_EQ(order_text(ColumnOrder(0, 63, 3)), "");
  // Counts on either side of a full page. A page of 63 by 3 holds 189, so 190 needs a second one,
  // while 378 fills exactly two and must not start a third.
  struct Count {
    int n, rows, columns;
    std::size_t pages;
  } counts[] = {{190, 63, 3, 2}, {378, 63, 3, 2}, {126, 63, 2, 1}, {127, 63, 2, 2}, {21, 7, 3, 1}, {22, 7, 3, 2}, {42, 7, 3, 2}};
  for (const auto& c : counts) {
    const auto pages = ColumnOrder(c.n, c.rows, c.columns);
    EXPECT_EQ(pages.size(), c.pages) << c.n;
    // The entries of all pages are gathered in one set. It reaches the size n only when no entry
    // was lost at a column or page break.
    std::set<int> seen;
    for (const auto& p : pages)
      for (const auto& r : p) seen.insert(r.begin(), r.end());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.n));
  }
  EXPECT_EQ(ColumnOrder(190, 63, 3)[1], (klvap::reports::PageRows{{190}}));
  EXPECT_EQ(ColumnOrder(127, 63, 2)[1], (klvap::reports::PageRows{{127}}));
  // On a full page each column takes all 7 rows before the next begins, so the first row reads 1,
  // 8, 15.
  EXPECT_EQ(ColumnOrder(21, 7, 3)[0][0], (std::vector<int>{1, 8, 15}));
}

// The entries on each page, row by row from the page items: texts "#<n>" grouped by their
// top, each row left to right.
std::vector<klvap::reports::PageRows> printed_order(const std::vector<klv::report::Page>& pages) {
  std::vector<klvap::reports::PageRows> out;
  for (const auto& page : pages) {
    // Keyed by the top and then by the left edge. The maps sort both, so the rows come out as a
    // reader sees them, whatever order the items were drawn in.
    std::map<klv::rt::Long, std::map<klv::rt::Long, int>> rows;
    for (const auto& t : runs(page, [](const std::string& s) { return s.size() > 1 && s[0] == '#'; }))
      rows[t.y][t.x] = std::stoi(t.text.substr(1));
    klvap::reports::PageRows p;
    for (const auto& [y, row] : rows) {
      std::vector<int> r;
      for (const auto& [x, n] : row) r.push_back(n);
      p.push_back(r);
    }
    // A page without entries is kept as an empty one. It shows as a bare "|" in the text, so a
    // blank extra page makes the comparison fail.
    out.push_back(p);
  }
  return out;
}

TEST_F(VendorListTest, PagesReadDownTheColumns) {
  struct Case {
    const char* report;
    const char* title;
    int rows, columns;
    std::vector<int> counts;
  } cases[] = {{"Na", "Vendor Listing", 63, 3, {4, 5, 7, 190, 378}},
               {"Ph", "Vendor Listing", 63, 2, {3, 126, 127}},
               {"Ad", "Vendor Address Listing", 7, 3, {1, 2, 4, 5, 7, 21, 22, 25, 42}}};
  // Counts the vendors on file over all cases. Vendors are added and never removed, so when the
  // next report goes back from 378 to 3 the range on the format has to hide the rest.
  int added = 0;
  for (const auto& c : cases)
    for (int n : c.counts) {
      SCOPED_TRACE(std::string(c.report) + " " + std::to_string(n));
      // Vendors named "#1".."#n" in number order; more than n stay out of the range.
      for (; added < n; ++added) add_vendor(static_cast<klv::rt::ULong>(added + 1), "#" + std::to_string(added + 1));
      format(c.report);
      APL.SelectedVendors = 1;
      APL.VendorFrom = 1;
      APL.VendorTo = n;
      save_format();
      DECIMALVARIABLE = static_cast<double>(APL.LimitID);
      const auto pages = preview_pages(c.title, [] { klvap::PrintAPVendorServer(); });
      // ColumnOrder is checked against written-out answers in its own test, so it can serve here
      // as the measure for the drawn pages.
      EXPECT_EQ(order_text(printed_order(pages)), order_text(ColumnOrder(n, c.rows, c.columns)));
    }
}

TEST_F(VendorListTest, NameListingSortsCaseBlindAndExportsInReadingOrder) {
  // The numbers run against the names, so a listing that fell back to vendor number would start
  // with "delta" and fail.
  add_vendor(1, "delta");
  add_vendor(2, "Charlie");
  add_vendor(3, "bravo");
  format("Na");
  APL.PrintOrder = "N";
  save_format();
  DECIMALVARIABLE = static_cast<double>(APL.LimitID);
  klvap::reports::VendorListModule() = {};
  const auto pages = preview_pages("Vendor Listing", [] { klvap::PrintAPVendorServer(); });
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> names;
  // runs() keeps the order of the page's items, so the names are compared in the order they were
  // drawn, with no sorting in between.
  for (const auto& t : runs(pages[0], [](const std::string& s) {
         return clip(s) == "delta" || clip(s) == "Charlie" || clip(s) == "bravo";
       }))
    names.push_back(clip(t.text));
  EXPECT_EQ(names, (std::vector<std::string>{"bravo", "Charlie", "delta"}));
  std::vector<std::string> rows;
  // The export queue counts from 1, the vector from 0. Three lines stand before the column heading
  // at rows[3], so the three vendors take rows[4] to rows[6] and seven rows are the least that can
  // be right.
  for (int i = 1; i <= RXQUEUE.records(); ++i) rows.push_back(clip(RXQUEUE.at(i).RXLINE.str()));
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[3], "ID\tName");
  // The key by name reads case-blind: bravo, Charlie, delta.
  EXPECT_EQ(rows[4], "3\tbravo");
  EXPECT_EQ(rows[6], "1\tdelta");
}

// A person's name as filed ("Alvarez;Marco") prints on the name listing as the labels print
// it, first name first; the export keeps it as filed.
TEST_F(VendorListTest, NameListingPrintsAPersonsNameAsTheLabelsDo) {
  add_vendor(1, "Alvarez;Marco");
  add_vendor(2, "Able Concrete");
  format("Na");
  save_format();
  DECIMALVARIABLE = static_cast<double>(APL.LimitID);
  klvap::reports::VendorListModule() = {};
  const auto pages = preview_pages("Vendor Listing", [] { klvap::PrintAPVendorServer(); });
  ASSERT_EQ(pages.size(), 1u);
  // The rewritten name must appear once, and the next check looks for a semicolon in any text of
  // the page, so the filed form cannot have been printed beside it.
  EXPECT_EQ(runs(pages[0], [](const std::string& s) { return clip(s) == "Marco Alvarez"; }).size(), 1u);
  EXPECT_TRUE(runs(pages[0], [](const std::string& s) { return s.find(';') != std::string::npos; }).empty());
  std::vector<std::string> rows;
  // The export is read from RXQUEUE, not from the page, and must still hold the name with its
  // semicolon.
  for (int i = 1; i <= RXQUEUE.records(); ++i) rows.push_back(clip(RXQUEUE.at(i).RXLINE.str()));
  EXPECT_NE(std::find(rows.begin(), rows.end(), "1\tAlvarez;Marco"), rows.end());
}

// A name longer than 35 characters prints whole in every user font (taller and wider faces
// too), as its row holds it: read back from the printed PDF.
TEST_F(VendorListTest, NameListingPrintsTheWholeNameInEveryUserFont) {
  add_vendor(1, "Consolidated Structural Steel Fabricators Inc");
  add_vendor(2, "Able Concrete");
  format("Na");
  save_format();
  APVENDOR.clear();
  APV.VendorID = 1;
  // The vendor is read back from the file because the name field decides how much of the text is
  // kept. The printed name is compared with what was stored, and the length check makes sure it is
  // still over 35 characters.
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  const std::string name = clip(APV.VendorName.str());
  ASSERT_GT(name.size(), 35u);
  const struct {
    const char* face;
    int size;
  } fonts[] = {{"", 0},           {"Liberation Sans", 9}, {"Courier New", 10}, {"Times New Roman", 10},
               {"Verdana", 10},   {"URW Bookman", 10},    {"URW Gothic", 10}};
  for (const auto& f : fonts) {
    SCOPED_TRACE(std::string(f.face) + " " + std::to_string(f.size));
    USERFILE.clear();
    USR.UserID = "TST";
    // The user's record is loaded before the font is changed, so put() updates the record SetUp()
    // added and leaves its other fields alone.
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.ReportFontName = f.face;
    USR.ReportFontSize = f.size;
    ASSERT_EQ(USERFILE.put(), 0);
    DECIMALVARIABLE = static_cast<double>(APL.LimitID);
    klvap::reports::VendorListModule() = {};
    // The printer keeps the jobs of the earlier fonts, so each turn compares with the count taken
    // just before it. PrintPreview is 0 here, which is why the run goes to the printer with no
    // window for the driver to expect.
    const auto jobs = printed.printer->jobs().size();
    klv::ui::ScriptDriver s;
    klvap::PrintAPVendorServer();
    s.verify_done();
    ASSERT_EQ(printed.printer->jobs().size(), jobs + 1);
    std::string text;
    // The words are joined with single blanks, and the name is then looked for with a blank on
    // either side. A name cut short, or with a word broken in two, does not match.
    for (const auto& [word, height] : klv_test::pdf_word_heights(printed.printer->jobs().back().path))
      text += " " + word;
    EXPECT_NE((text + " ").find(" " + name + " "), std::string::npos) << text;
  }
}

// ---- labels ---------------------------------------------------------------------------------

TEST(LabelCells, OriginsToTheThousandth) {
  using namespace klvap::reports;
  // Each last cell is written as the sheet's first origin plus whole steps. For "5160" cell 29 is
  // the third across and the tenth down: x is 250 + 2 * 2750 = 5750 and y is 500 + 9 * 1000 =
  // 9500.
  struct Case {
    const char* stock;
    int per_sheet;
    LabelCell last_on_sheet;
  } cases[] = {{"5160", 30, {1, 250 + 2 * 2750, 500 + 9 * 1000}},
               {"5161", 20, {1, 250 + 3750, 500 + 9 * 1000}},
               {"5366", 30, {1, 250 + 4000, 500 + 14 * 666}},
               {"5385", 8, {1, 375 + 3875, 1396 + 3 * 2167}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stock);
    const auto& s = LabelStockOf(c.stock);
    // Cells count from 0 and sheets from 1, so the last cell of the first sheet is per_sheet - 1.
    // Index per_sheet must start sheet 2 back at the stock's own origin.
    const auto last = LabelCellOrigin(s, c.per_sheet - 1);
    EXPECT_EQ(last.sheet, 1);
    EXPECT_EQ(last.x, c.last_on_sheet.x);
    EXPECT_EQ(last.y, c.last_on_sheet.y);
    const auto next = LabelCellOrigin(s, c.per_sheet);
    EXPECT_EQ(next.sheet, 2);
    EXPECT_EQ(next.x, s.x);
    EXPECT_EQ(next.y, s.y);
  }
}

TEST_F(VendorListTest, LabelsFillEachSheetCellByCell) {
  // Vendors 1..31 named "N<n>", each in Denver; the name line's origin shows the cell.
  for (int n = 1; n <= 31; ++n) add_vendor(static_cast<klv::rt::ULong>(n), "N" + std::to_string(n));
  struct Case {
    const char* stock;
    int per_sheet;
    klv::rt::Long name_x, name_y;  // the name's place in its cell
  } cases[] = {{"5160", 30, 177, 167}, {"5161", 20, 625, 187}, {"5366", 30, 31, 229}, {"5385", 8, 167, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stock);
    format("Ma");
    APL.LabelFormat = c.stock;
    save_format();
    DECIMALVARIABLE = static_cast<double>(APL.LimitID);
    const auto& s = klvap::reports::LabelStockOf(c.stock);
    const auto pages = preview_pages("Vendor Labels", [] { klvap::PrintAPVendorServer(); });
    // The division rounds up: 31 labels take 2 sheets of 30, 2 sheets of 20 and 4 sheets of 8.
    ASSERT_EQ(pages.size(), static_cast<std::size_t>((31 + c.per_sheet - 1) / c.per_sheet));
    int seen = 0;
    for (const auto& page : pages) {
      EXPECT_EQ(page.width, 8500);
      EXPECT_EQ(page.height, 11000);
      for (const auto& t : runs(page, [](const std::string& x) { return x.size() > 1 && x[0] == 'N'; })) {
        // The number in the name gives the cell back. Vendors are listed by number and each takes
        // one cell, so vendor n belongs in cell n - 1, on the sheet LabelCellOrigin names.
        const int n = std::stoi(t.text.substr(1));
        const auto cell = klvap::reports::LabelCellOrigin(s, n - 1);
        EXPECT_EQ(cell.sheet, page.number) << t.text;
        EXPECT_EQ(t.x, cell.x + c.name_x) << t.text;
        EXPECT_EQ(t.y, cell.y + c.name_y) << t.text;
        ++seen;
      }
    }
    // The checks in the loop say nothing about a label that was not drawn, so the labels found are
    // counted as well.
    EXPECT_EQ(seen, 31);
  }
}

TEST_F(VendorListTest, LabelLinesCloseUpAndTheCardCarriesItsContacts) {
  add_vendor(1, "Smith;John", [](APVENDOR_Record& v) { v.Address2 = ""; });
  add_vendor(2, "Baker", [](APVENDOR_Record& v) {
    v.Address = "";
    v.Address2 = "";
  });
  add_vendor(3, "Cole", [](APVENDOR_Record& v) {
    v.Address2 = "Suite 4";
    v.Email = "ap@cole.example";
    v.WebSite = "cole.example";
    v.Contact = "Pat";
    v.Fax = "";
  });
  format("Ma");
  APL.LabelFormat = "5160";
  save_format();
  DECIMALVARIABLE = static_cast<double>(APL.LimitID);
  auto pages = preview_pages("Vendor Labels", [] { klvap::PrintAPVendorServer(); });
  ASSERT_EQ(pages.size(), 1u);
  // The same city line is printed in all three cells, so the text alone does not find it. The
  // search keeps to one label's width, 2750 from x0, and gives -1 when the text is not there. It
  // reads `pages` by reference, so it must be used before the second run replaces them.
  auto y_of = [&](const std::string& text, klv::rt::Long x0) {
    for (const auto& t : runs(pages[0], [&](const std::string& s) { return clip(s) == text; }))
      if (t.x >= x0 && t.x < x0 + 2750) return t.y;
    return klv::rt::Long(-1);
  };
  // Cell 1: the name rewritten, the city line moved up by the closed line's height (155).
  EXPECT_EQ(y_of("John Smith", 250), 500 + 167);
  EXPECT_EQ(y_of("1 Main St", 250), 500 + 323);
  EXPECT_EQ(y_of("Denver, CO  80202", 250), 500 + 635 - 155);
  // Cell 2: no address lines, the city line moved up by both.
  EXPECT_EQ(y_of("Baker", 3000), 500 + 167);
  EXPECT_EQ(y_of("Denver, CO  80202", 3000), 500 + 635 - 2 * 155);
  // Cell 3: all four lines in their places.
  EXPECT_EQ(y_of("Suite 4", 5750), 500 + 479);
  EXPECT_EQ(y_of("Denver, CO  80202", 5750), 500 + 635);

  format("Ma");
  APL.LabelFormat = "5385";
  // Just vendor 3 is printed on the second stock. With one card on the page, the map below can use
  // the text as its key.
  APL.SelectedVendors = 1;
  APL.VendorFrom = 3;
  APL.VendorTo = 3;
  save_format();
  DECIMALVARIABLE = static_cast<double>(APL.LimitID);
  pages = preview_pages("Vendor Labels", [] { klvap::PrintAPVendorServer(); });
  ASSERT_EQ(pages.size(), 1u);
  std::map<std::string, klv::rt::Long> ys;
  for (const auto& t : runs(pages[0], [](const std::string&) { return true; })) ys[clip(t.text)] = t.y;
  // 1396 is the top of the first "5385" cell, the base LabelCells uses too. The other lines are
  // given as distances below it.
  EXPECT_EQ(ys.at("Ph: 303-555-0100"), 1396);
  EXPECT_EQ(ys.at("Email: ap@cole.example"), 1396 + 740);
  EXPECT_EQ(ys.at("Website: cole.example"), 1396 + 906);
  EXPECT_EQ(ys.at("Contact: Pat"), 1396 + 1073);
  // An empty fax number takes its "Fx:" heading with it, so no heading is left without a value.
  EXPECT_EQ(ys.count("Fx:"), 0u);
}

// ---- the detail listing ---------------------------------------------------------------------

TEST_F(VendorListTest, DetailListingBandsYearsLandscapeAndGeneric) {
  add_vendor(100, "Able Concrete", [](APVENDOR_Record& v) {
    v.Address2 = "";
    v.DefaultInvoiceType = 2;
    v.DefaultPayType = 1;
  });
  // Twelve years are filed, two more than the listing shows, so the cut-off can be seen: 2015 and
  // 2014 have to drop out.
  for (int year = 2014; year <= 2025; ++year) {
    APHIST.clear();
    APH.RecordID = static_cast<klv::rt::ULong>(year);
    APH.VendorID = 100;
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount = std::string_view(std::to_string(year - 2000) + ".00");
    ASSERT_EQ(APHIST.add(), 0) << APHIST.error();
  }
  EXPIRE.clear();
  EXP.ExpireID = 1;
  EXP.VendorID = 100;
  EXP.Document = "Umbrella";
  ASSERT_EQ(EXPIRE.add(), 0) << EXPIRE.error();
  for (const char* orientation : {"P", "L"})
    for (int generic : {0, 1}) {
      SCOPED_TRACE(std::string(orientation) + (generic ? " generic" : ""));
      GENERIC = static_cast<klv::rt::Byte>(generic);
      format("De");
      APL.Orientation = orientation;
      save_format();
      DECIMALVARIABLE = static_cast<double>(APL.LimitID);
      const auto pages = preview_pages("Vendor Detail Listing", [] { klvap::PrintAPVendorServer(); });
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_EQ(pages[0].width, orientation[0] == 'L' ? 11000 : 8500);
      std::vector<std::string> texts;
      for (const auto& t : runs(pages[0], [](const std::string&) { return true; })) texts.push_back(t.text);
      // Gives the place of the first item with exactly this text, or the number of items when
      // there is none. A result below n therefore means present, n means absent, and comparing two
      // places compares the order in which they were drawn.
      auto at = [&](const std::string& s) {
        return static_cast<int>(std::find(texts.begin(), texts.end(), s) - texts.begin());
      };
      const int n = static_cast<int>(texts.size());
      // The section, then the further certificates; no notes or remit-to rows.
      EXPECT_LT(at("Name and Address"), at("Additional Expirations"));
      EXPECT_LT(at("Additional Expirations"), at("Umbrella"));
      EXPECT_EQ(at("Notes"), n);
      EXPECT_EQ(at("Additional Remit-to Addresses"), n);
      EXPECT_EQ(at("User Defined"), n);
      // The ten newest years, newest first: 2025 .. 2016.
      EXPECT_LT(at("2025"), at("2016"));
      EXPECT_EQ(at("2015"), n);
      EXPECT_EQ(at("2014"), n);
      // Compared with generic == 0 instead of simply expected, so the subcontract texts must be
      // there in the normal runs and gone in the generic ones. The city line further down must be
      // there in both.
      EXPECT_EQ(at("Subcontract Invoice") < n, generic == 0);
      EXPECT_EQ(at("Subcontracts Payable:") < n, generic == 0);
      EXPECT_EQ(at("Denver, CO 80202") < n, true);
    }
}

}  // namespace
}  // namespace vendor_lists_test

namespace vendor_lists_test {
namespace {

// The ink box (pixels) inside a rectangle of an image: {left, top}, or {-1, -1} without ink.
std::pair<int, int> ink_at(cairo_surface_t* s, int x0, int y0, int x1, int y1) {
  // The stride is the length of one pixel row in bytes and can be more than the width times 4, so
  // rows are stepped by it and pixels by 4.
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int left = -1, top = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto* p = data + y * stride + x * 4;
      // A pixel counts as ink when all three colour bytes are in the dark half, which leaves out
      // the pale edges of smoothed letters.
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
        // Rows are scanned downwards, so the first ink found gives the top. The left edge can lie
        // in any later row and is lowered as the scan goes on; the two values may come from
        // different pixels.
        if (top < 0) top = y;
        if (left < 0 || x < left) left = x;
      }
    }
  return {left, top};
}

TEST_F(VendorListTest, LabelSheetAsPictureHasItsInkAtEveryCellsOrigin) {
  // The same name in every cell (so a centred name lands alike), no address lines.
  for (int n = 10; n < 40; ++n)
    add_vendor(static_cast<klv::rt::ULong>(n), "Harbor Ridge", [](APVENDOR_Record& v) {
      // With the address, city, state and zip empty, the name is the part left to compare between
      // cells.
      v.Address = "";
      v.City = "";
      v.State = "";
      v.Zip = "";
    });
  for (const char* stock : {"5160", "5161", "5366", "5385"}) {
    SCOPED_TRACE(stock);
    format("Ma");
    APL.LabelFormat = stock;
    save_format();
    DECIMALVARIABLE = static_cast<double>(APL.LimitID);
    const auto& s = klvap::reports::LabelStockOf(stock);
    const auto pages = preview_pages("Vendor Labels", [] { klvap::PrintAPVendorServer(); });
    ASSERT_FALSE(pages.empty());
    const double dpi = 600;
    const std::string png = (root / (std::string("labels-") + stock + ".png")).string();
    klv::report::write_png(pages[0], static_cast<klv::rt::Long>(pages.size()), png, dpi);
    // When this variable names a folder, the picture of each stock is copied there to be looked
    // at. The test's result does not depend on it.
    if (const char* keep = std::getenv("KLV_KEEP_PICTURES")) {
      fs::create_directories(keep);
      fs::copy_file(png, fs::path(keep) / (std::string("vendor-labels-") + stock + ".png"),
                    fs::copy_options::overwrite_existing);
    }
    cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(img), 5100);  // a letter page at 600 dpi
    EXPECT_EQ(cairo_image_surface_get_height(img), 6600);
    // Turns thousandths of an inch into whole pixels by cutting off the fraction. A cell top of
    // 500 + 666 = 1166 is 699.6 pixels at 600 dpi and becomes 699.
    auto px = [dpi](klv::rt::Long thousandths) { return static_cast<int>(thousandths * dpi / 1000.0); };
    // The cells on one sheet, across times down, but no more than the 30 vendors there are to fill
    // them.
    const int cells = std::min(30, static_cast<int>((s.width / s.cell_width) * (s.height / s.cell_height)));
    std::pair<double, double> first{-1, -1};
    for (int i = 0; i < cells; ++i) {
      const auto c = klvap::reports::LabelCellOrigin(s, i);
      const auto ink = ink_at(img, px(c.x), px(c.y), px(c.x + s.cell_width), px(c.y + s.cell_height));
      // ink_at gives -1 for a cell without ink. Stopping here keeps that value out of the offsets
      // below.
      ASSERT_GE(ink.first, 0) << "no ink in cell " << i;
      // Measured from the exact origin, not the cut one, so the rounding in px() does not add to
      // the difference. What is left is the pixel grid, which the tolerance of 1.0 covers.
      const std::pair<double, double> offset{ink.first - c.x * dpi / 1000.0, ink.second - c.y * dpi / 1000.0};
      if (i == 0) first = offset;
      // The same place in every cell, within a pixel: origins computed, never drifting.
      EXPECT_NEAR(offset.first, first.first, 1.0) << "cell " << i;
      EXPECT_NEAR(offset.second, first.second, 1.0) << "cell " << i;
    }
    cairo_surface_destroy(img);
  }
}

// The vendor list "All" on a company file whose last page of vendors is damaged: the list
// prints the vendors it could read and says, under "Damaged Company Data", that it could
// not read them all. (Before, it printed the first vendors with no word.)
TEST_F(VendorListTest, AListThatCannotReadAllItsVendorsSaysSo) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "a damaged page is a company file's";
  for (klv::rt::ULong id = 1; id <= 67; ++id) add_vendor(id, "Vendor " + std::to_string(id));
  format("Na");
  save_format();
  // The number is copied while the format is still in the buffer, because the company is closed
  // and opened again before the report runs.
  const auto id = APL.LimitID;
  const fs::path folder = klvdata::company_folder();
  // The company must be closed before its file is altered on disk, and opening it again makes the
  // vendors be read from the damaged file.
  klvdata::close_company();
  klv_test::damage_last_page(folder / klvdata::CompanyDatabaseName, "APVENDOR");
  klvdata::open_company(folder);
  // The signed-in user is set again after the company is reopened, before the report is run.
  USERID = "TST";
  DECIMALVARIABLE = static_cast<double>(id);
  klvap::reports::VendorListModule() = {};
  const auto jobs = printed.printer->jobs().size();
  klv::ui::ScriptDriver s;
  // The driver presses OK on the message whose text matches. An unanswered message would hold up
  // the run, so the answer has to be in place before the report starts.
  s.answer("&OK", "box then names the backup to put back.|This report could not read all of its records: what it "
                  "shows is not complete.");
  klvap::PrintAPVendorServer();
  s.verify_done();
  // front() below needs at least one message in the list, so an empty list ends the test here.
  ASSERT_FALSE(s.messages().empty());
  EXPECT_EQ(s.messages().front().title, "Damaged Company Data");
  EXPECT_EQ(printed.printer->jobs().size(), jobs + 1);  // what it read is printed
}

}  // namespace
}  // namespace vendor_lists_test
