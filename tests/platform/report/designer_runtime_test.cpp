// The designer's run time on a recording host: the order of its calls, filters, groups
// with the previous record's values, totals, page numbers, no records, partial preview and
// the records of each page.
#include <gtest/gtest.h>

#include <filesystem>

#include "designer_host.hpp"
#include "platform/report/progress.hpp"
#include "platform/ui/script_driver.hpp"

using namespace klv::report;
using klv::report::testing::HostRecord;
using klv::report::testing::RecordingHost;
using klv::ui::ScriptDriver;
namespace rt = klv::rt;

namespace {

const std::vector<HostRecord> kStates = {{"Adams", "CA", 10}, {"Baker", "CA", 20}, {"Cole", "NV", 5}};

// A layout over the host's names: groups by state, a footer with the previous record's name
// and the group's total, a page footer "Page N of M" and a summary.
std::string grouped_layout(const std::string& extra_summary = "") {
  return "KLVLAYOUT 1\n"
         "type \"Test\"\nname \"States\"\n"
         "band pageheader height 300\n"
         "  text 0 0 2000 200 \"Vendors by State\"\n"
         "band groupheader on \"STATE\" height 250\n"
         "  field 0 0 1000 200 \"'State ' & STATE\"\n"
         "band detail height 200\n"
         "  field 0 0 2000 200 \"NAME\" picture \"@s20\"\n"
         "band groupfooter on \"STATE\" height 250\n"
         "  field 0 0 2000 200 \"'Last ' & NAME\"\n"
         "  field 2000 0 1000 200 \"AMOUNT\" picture \"@n6\" total sum reset group\n"
         "band summary height 1000\n"
         "  field 0 0 1000 200 \"AMOUNT\" picture \"@n6\" total sum\n" +
         extra_summary +
         "band pagefooter height 300\n"
         "  field 0 0 3000 200 \"'Page ' & RPT:Page & ' of ' & RPT:Pages\"\n"
         "end\n";
}

void load(CRuntimeReport& r, const std::string& text) {
  r.layout() = parse_layout(text, "test.klf");
  r.FILENAME = "test.klf";
  r.REPORTNAME = r.layout().name;
  r.REPORTTYPE = r.layout().type;
}

}  // namespace

TEST(DesignerRun, CallsTheHostInOrderAndPrintsGroupFootersWithThePreviousRecord) {
  rt::Bindings::Scope scope;
  ScriptDriver script;
  RecordingHost host(kStates);
  load(host, grouped_layout());
  host.ProcessData();
  script.verify_done();
  const std::vector<std::string> expected = {
      "OpenView",   "OpenReport",      "NextRecord",     "TakeRecord", "NextRecord", "TakeRecord",
      "NextRecord", "TakeRecord",      "RestorePrevious", "RestoreCurrent", "NextRecord", "RestoreCurrent",
      "CloseView",  "PreviewReport",   "CloseReport"};
  EXPECT_EQ(host.log, expected);
  EXPECT_EQ(host.RESPONSE, RUNTIME_COMPLETED);
  EXPECT_EQ(host.RECORDCOUNTER, 3u);
  ASSERT_EQ(host.page_texts.size(), 1u);
  EXPECT_EQ(host.page_texts[0],
            "Vendors by State|State CA|Adams|Baker|Last Baker|    30|State NV|Cole|Last Cole|     5|    35|Page 1 of 1|");
  ASSERT_EQ(host.PAGERECORDS.size(), 1u);
  EXPECT_EQ(host.PAGERECORDS[0], (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_TRUE(host.errors.empty());
}

TEST(DesignerRun, TotalsOfEachKindAndReset) {
  rt::Bindings::Scope scope;
  ScriptDriver script;
  // Three records per page (detail 500 high in an area of 1700); page totals restart.
  std::vector<HostRecord> five = {{"A", "CA", 10}, {"B", "CA", 20}, {"C", "NV", 5}, {"D", "NV", 7}, {"E", "OR", 1}};
  RecordingHost host(five);
  load(host,
       "KLVLAYOUT 1\ntype \"Test\"\nname \"Totals\"\npaper 8500 2000 thou\nmargins 0 0 0 0\n"
       "band detail height 500\n  field 0 0 1000 200 \"NAME\"\n"
       "band summary height 100\n"
       "  field 0 0 600 100 \"AMOUNT\" picture \"@n6\" total sum\n"
       "  field 0 0 600 100 \"AMOUNT\" picture \"@n6\" total count\n"
       "  field 0 0 600 100 \"AMOUNT\" picture \"@n6.2\" total average\n"
       "  field 0 0 600 100 \"AMOUNT\" picture \"@n6\" total minimum\n"
       "  field 0 0 600 100 \"AMOUNT\" picture \"@n6\" total maximum\n"
       "band pagefooter height 300\n"
       "  field 0 0 1000 200 \"AMOUNT\" picture \"@n6\" total sum reset page\n"
       "  field 1000 0 1000 200 \"AMOUNT\" picture \"@n6\" total count reset page\n"
       "end\n");
  host.ProcessData();
  ASSERT_EQ(host.page_texts.size(), 2u);
  EXPECT_EQ(host.page_texts[0], "A|B|C|    35|     3|");
  EXPECT_EQ(host.page_texts[1], "D|E|    43|     5|  8.60|     1|    20|     8|     2|");
  EXPECT_EQ(host.PAGERECORDS, (std::vector<std::vector<std::uint32_t>>{{1, 2, 3}, {4, 5}}));
}

// Records that are the lines of documents (a name to a document): a total with `once`
// adds each run of records alike in its expression once, also after its group's reset.
TEST(DesignerRun, TotalsOnceForEachRunOfRecords) {
  rt::Bindings::Scope scope;
  ScriptDriver script;
  std::vector<HostRecord> lines = {{"A", "CA", 10}, {"A", "CA", 10}, {"B", "CA", 20},
                                   {"C", "NV", 5},  {"C", "NV", 5},  {"A", "NV", 10}};
  RecordingHost host(lines);
  load(host,
       "KLVLAYOUT 1\ntype \"Test\"\nname \"Once\"\n"
       "band groupfooter on \"STATE\" height 250\n"
       "  field 0 0 1000 200 \"AMOUNT\" picture \"@n6\" total sum reset group once \"NAME\"\n"
       "band summary height 250\n"
       "  field 0 0 1000 200 \"AMOUNT\" picture \"@n6\" total sum once \"NAME\"\n"
       "  field 1000 0 1000 200 \"AMOUNT\" picture \"@n6\" total count once \"NAME\"\n"
       "  field 2000 0 1000 200 \"AMOUNT\" picture \"@n6\" total sum\n"
       "end\n");
  host.ProcessData();
  ASSERT_EQ(host.page_texts.size(), 1u);
  EXPECT_EQ(host.page_texts[0], "    30|    15|    45|     4|    60|");
}

TEST(DesignerRun, FiltersPlainComputedAndFailing) {
  struct Case {
    std::string filter, order;
    std::string page;       // "" : no page
    std::string error;      // the first message shown, "" for none
  };
  const Case cases[] = {
      {"STATE = 'CA'", "", "Adams|Baker|", ""},
      {"='STATE = ' & '''NV'''", "", "Cole|", ""},
      {"", "-NAME", "Cole|Baker|Adams|", ""},
      {"= NOSUCH & 'x'", "", "", ": unknown name 'NOSUCH' at 2:|= NOSUCH & 'x'"},
      {"STATE = 'TX'", "", "", std::string("Report: States") + std::string(58, ' ') + "\r\n\r\nNo records found!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter + " " + c.order);
    rt::Bindings::Scope scope;
    ScriptDriver script;
    RecordingHost host(kStates);
    load(host, "KLVLAYOUT 1\ntype \"Test\"\nname \"States\"\nband detail height 200\n  field 0 0 1000 200 \"NAME\"\nend\n");
    host.FILTER = c.filter;
    host.ORDER = c.order;
    host.ProcessData();
    if (c.page.empty()) {
      EXPECT_TRUE(host.page_texts.empty());
      ASSERT_FALSE(host.errors.empty());
      EXPECT_EQ(host.errors[0], c.error);
    } else {
      ASSERT_EQ(host.page_texts.size(), 1u);
      EXPECT_EQ(host.page_texts[0], c.page);
      EXPECT_TRUE(host.errors.empty());
    }
  }
  // A failing computed filter runs "0 = 1": no record, so the no-records message follows.
  rt::Bindings::Scope scope;
  ScriptDriver script;
  RecordingHost host(kStates);
  load(host, "KLVLAYOUT 1\nname \"S\"\nband detail\nend\n");
  host.FILTER = "=(";
  host.ProcessData();
  ASSERT_EQ(host.errors.size(), 2u);
  EXPECT_NE(host.errors[1].find("No records found!"), std::string::npos);
}

TEST(DesignerRun, AnUnknownNameRefusesTheRunWithFileAndLine) {
  rt::Bindings::Scope scope;
  ScriptDriver script;
  RecordingHost host(kStates);
  load(host, "KLVLAYOUT 1\nband detail height 200\n  field 0 0 1000 200 \"NAME\"\n  field 0 0 1000 200 \"APV:Phone\"\nend\n");
  host.ProcessData();
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(host.RESPONSE, RUNTIME_CANCELLED);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Report: test.klf, line 4: unknown name 'APV:Phone' at 1");
}

TEST(DesignerRun, CancelWithPartialPreviewShowsThePagesMadeSoFar) {
  std::vector<HostRecord> many;
  for (int i = 0; i < 200; ++i) many.push_back({"V" + std::to_string(1000 + i), "CA", i});
  for (const char* answer : {"&Yes", "&No"}) {
    SCOPED_TRACE(answer);
    rt::Bindings::Scope scope;
    ScriptDriver script;
    RecordingHost host(many);
    host.PRINTPREVIEWFLAG = 1;
    load(host, "KLVLAYOUT 1\nband detail height 200\n  field 0 0 1000 200 \"NAME\"\nend\n");
    script.timer(1).press(ReportProgress::CANCEL).answer("&Yes").answer(answer, "Preview Report generated so far?");
    host.ProcessData();
    script.verify_done();
    EXPECT_LT(host.RECORDCOUNTER, 200u);
    if (std::string(answer) == "&Yes") {
      EXPECT_EQ(host.RESPONSE, RUNTIME_COMPLETED);
      ASSERT_FALSE(host.page_texts.empty());
      EXPECT_EQ(host.page_texts[0].substr(0, 6), "V1000|");
    } else {
      EXPECT_EQ(host.RESPONSE, RUNTIME_CANCELLED);
      EXPECT_TRUE(host.page_texts.empty());
      EXPECT_TRUE(host.PRINTPREVIEWQUEUE->empty());
    }
    EXPECT_EQ(host.log.back(), "CloseReport");
  }
}

TEST(DesignerRun, ASavedLayoutPrintsAsTheOneItWasMadeFrom) {
  const auto dir = std::filesystem::temp_directory_path() / ("klvdesign" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  rt::Bindings::Scope scope;
  std::vector<std::string> runs[2];
  for (int pass = 0; pass < 2; ++pass) {
    ScriptDriver script;
    RecordingHost host(kStates);
    if (pass == 0) {
      load(host, grouped_layout("  text 0 300 2000 200 \"End\" font \"Courier\" 12 bold italic color 255 align right\n"
                                "  box 0 500 2000 200 width 20 border 0 fill 12632256\n  line 0 800 3000 0 width 5\n"));
      host.REPORTTYPE = "Test";
      host.REPORTNAME = "States";
      ASSERT_TRUE(host.SaveAs((dir / "states.klf").string()));
    } else {
      host.FILENAME = (dir / "states.klf").string();
      ASSERT_TRUE(host.LoadReport());
      EXPECT_EQ(host.REPORTTYPE, "Test");
      EXPECT_EQ(host.REPORTNAME, "States");
    }
    host.ProcessData();
    runs[pass] = host.page_texts;
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_FALSE(runs[0].empty());
  std::filesystem::remove_all(dir);
}

TEST(DesignerRun, TheReportTypeMessageWordForWord) {
  CRuntimeReport r;
  r.FILENAME = "C:\\Forms\\Checks.klf  ";
  r.REPORTTYPE = "PrintAPCheckFM";
  EXPECT_EQ(r.ReportTypeText("PrintVendorListFM"),
            "C:\\Forms\\Checks.klf File contain report of type \"PrintAPCheckFM\". Required report type: "
            "\"PrintVendorListFM\"!");
  klv::report::FRB::LIBLANGUAGE = "Russian";
  EXPECT_EQ(r.NLS("New report", "Novyi", "NewReportName", "Report Manager"), "Novyi");
  EXPECT_EQ(r.NLS("New report", "", "NewReportName", "Report Manager"), "New report");
  klv::report::FRB::LIBLANGUAGE = "English";
  EXPECT_EQ(r.NLS("New report", "Novyi", "NewReportName", "Report Manager"), "New report");
}

TEST(DesignerRun, OddLayoutsStillEnd) {
  // A band taller than the page, negative places and sizes, a zero-height band, margins
  // wider than the paper: the run ends with pages, it neither hangs nor throws.
  const char* layouts[] = {
      "KLVLAYOUT 1\nband detail height 50000\n  field 0 0 1000 200 \"NAME\"\nend\n",
      "KLVLAYOUT 1\nband detail height 0\n  field -500 -500 -100 -100 \"NAME\"\n  line 0 0 -300 -300\nend\n",
      "KLVLAYOUT 1\nmargins 9000 9000 9000 9000\nband pageheader height 20000\nband detail height 300\n  text 0 0 10 10 \"x\"\n"
      "band pagefooter height 20000\nend\n",
      "KLVLAYOUT 1\nband title height 300 break\nband detail height 300 break\n  text 0 0 10 10 \"x\"\nband summary height 10 break\nend\n",
  };
  for (const char* text : layouts) {
    SCOPED_TRACE(text);
    rt::Bindings::Scope scope;
    ScriptDriver script;
    RecordingHost host(kStates);
    load(host, text);
    host.ProcessData();
    EXPECT_EQ(host.RESPONSE, RUNTIME_COMPLETED);
    EXPECT_FALSE(host.page_texts.empty());
  }
}
