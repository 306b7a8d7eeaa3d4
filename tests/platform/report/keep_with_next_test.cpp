// Headings that keep with the next band: a heading never ends a page alone; it moves with
// the band after it when the two do not both fit, and prints as it is when nothing follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "report_fixture.hpp"

using namespace klv::report;
using namespace klv::report::testing;

namespace {

// The shared listing (an 8000-high area, 200-high lines) with a 400-high group heading and
// a 300-high caption band under it, both keeping with what follows.
struct Headed : Listing {
  std::string group;
  Headed() {
    Band& h = report.add_band("HEADING", 400);
    h.keep_with_next = true;
    h.add(string_control("?GROUP", 0, 0, 3000, 200, "@s30", [this](const std::string&) { return group; }));
    Band& c = report.add_band("CAPTIONS", 300);
    c.keep_with_next = true;
    c.add(text_control("?CAPTION", 0, 0, 3000, 200, "Caption"));
  }
  void heading(const std::string& g) {
    group = g;
    report.print("HEADING");
  }
};

// Where each text of the run stands: its page and y.
struct At {
  Long page, y;
};
std::map<std::string, At> where(const MemoryPages& pages) {
  std::map<std::string, At> out;
  for (const auto& p : pages.pages)
    for (const auto& t : texts(p)) out.emplace(t.text + "#" + std::to_string(p.number), At{p.number, t.y});
  return out;
}

}  // namespace

TEST(KeepWithNext, HeadingThatWouldEndAPageAloneMovesWithItsFirstLine) {
  // The first heading and 36 lines fill 7600 of the 8000: a 400-high heading would still
  // fit (exactly), its first line not. With 34 lines (7200) the heading and its captions
  // (700) fit, their first line not.
  struct Case {
    const char* what;
    int lines_before;
    bool captions;
  } cases[] = {{"heading that exactly fits", 36, false}, {"heading and captions", 34, true}};
  for (const auto& c : cases) {
    Headed l;
    l.report.open(l.pages);
    l.heading("First");
    l.print_names(c.lines_before);
    l.heading("Second");
    if (c.captions) l.report.print("CAPTIONS");
    l.print_names(3, "W");
    EXPECT_EQ(l.report.close(), 2) << c.what;
    ASSERT_EQ(l.pages.pages.size(), 2u) << c.what;
    const auto page1 = text_list(l.pages.pages[0]);
    const auto page2 = text_list(l.pages.pages[1]);
    // Nothing lost: page 1 ends with the last line before the heading, then its footer.
    EXPECT_EQ(page1[page1.size() - 3], "V" + std::to_string(c.lines_before)) << c.what;
    EXPECT_EQ(page1.back(), "1") << c.what;
    EXPECT_EQ(std::count(page1.begin(), page1.end(), "Second"), 0) << c.what;
    // Page 2: header, the heading at the area's top, (captions,) the lines, footer "2".
    std::vector<std::string> expect = {"Vendor Listing", "Second"};
    if (c.captions) expect.push_back("Caption");
    for (const char* w : {"W1", "W2", "W3", "Page:", "2"}) expect.push_back(w);
    EXPECT_EQ(page2, expect) << c.what;
    const auto at = where(l.pages);
    ASSERT_TRUE(at.count("Second#2") && at.count("W1#2")) << c.what;
    EXPECT_EQ(at.at("Second#2").y, 1500) << c.what;
    EXPECT_EQ(at.at("W1#2").y, c.captions ? 1500 + 700 : 1500 + 400) << c.what;
  }
}

TEST(KeepWithNext, HeadingThatFitsWithItsLineStaysAndAWaitingHeadingIsNeverLost) {
  Headed l;
  l.report.open(l.pages);
  l.print_names(37);  // 7400: heading 400 + line 200 exactly fill the page
  l.heading("Fits");
  l.print_names(1, "W");
  l.heading("Last");  // nothing follows: printed as it is when the run closes
  EXPECT_EQ(l.report.close(), 2);
  auto at = where(l.pages);
  EXPECT_EQ(at.at("Fits#1").y, 1500 + 7400);
  EXPECT_EQ(at.at("W1#1").y, 1500 + 7800);
  EXPECT_EQ(at.at("Last#2").y, 1500);
  // A heading waiting when the procedure ends the page prints on that page.
  Headed e;
  e.report.open(e.pages);
  e.print_names(2);
  e.heading("Ended");
  e.report.end_page();
  e.print_names(1, "W");
  EXPECT_EQ(e.report.close(), 2);
  at = where(e.pages);
  EXPECT_EQ(at.at("Ended#1").y, 1500 + 400);
  EXPECT_EQ(at.at("W1#2").y, 1500);
}

TEST(KeepWithNext, HeadingsAndPageBreaksAndTheValuesAHeadingWasPrintedWith) {
  Headed l;
  Band& fresh = l.report.add_band("FRESH", 200);
  fresh.break_before = true;
  fresh.add(text_control("", 0, 0, 1000, 200, "Fresh"));
  l.report.open(l.pages);
  l.print_names(2);
  l.heading("Before the break");
  l.group = "changed after printing";  // the heading keeps the values it was printed with
  l.report.print("FRESH");
  EXPECT_EQ(l.report.close(), 2);
  ASSERT_EQ(l.pages.pages.size(), 2u);
  EXPECT_EQ(text_list(l.pages.pages[1]),
            (std::vector<std::string>{"Vendor Listing", "Before the break", "Fresh", "Page:", "2"}));

  // A heading that itself starts a new page still does, its line following it there.
  Headed h;
  h.report.band("HEADING").break_before = true;
  h.report.open(h.pages);
  h.print_names(2);
  h.heading("New page");
  h.print_names(1, "W");
  EXPECT_EQ(h.report.close(), 2);
  ASSERT_EQ(h.pages.pages.size(), 2u);
  EXPECT_EQ(text_list(h.pages.pages[1]), (std::vector<std::string>{"Vendor Listing", "New page", "W1", "Page:", "2"}));
}

TEST(KeepWithNext, HeadingAndLineTallerThanAPageTogetherPrintAsUsual) {
  Headed l;
  l.report.open(l.pages);
  l.print_names(30);  // 6000
  l.report.band("DETAIL").height = 7800;  // 400 + 7800 never fit on one page
  l.heading("Big");
  l.print_names(1, "W");
  EXPECT_EQ(l.report.close(), 2);
  auto at = where(l.pages);
  EXPECT_EQ(at.at("Big#1").y, 1500 + 6000);
  EXPECT_EQ(at.at("W1#2").y, 1500);
}
