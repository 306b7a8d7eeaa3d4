// Report pagination: bands moved to a new page with footer and header, empty runs, page
// breaks, page numbers and counts, narrow bands side by side, group headers and footers,
// hidden and wrapped texts, landscape, bound variables, close-up lines, and figures never
// cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/report/bind.hpp"
#include "platform/report/render.hpp"
#include "platform/report/text.hpp"
#include "report_fixture.hpp"

using namespace klv::report;
using namespace klv::report::testing;

namespace {

// A string control's value that is always `text`.
auto fixed_text(std::string text) {
  return [text = std::move(text)](const std::string&) { return text; };
}

// The report run printing its DETAIL band once: its pages.
MemoryPages print_detail_once(Report& r) {
  MemoryPages pages;
  r.open(pages);
  r.print("DETAIL");
  r.close();
  return pages;
}

// Fails the test for each text the run clipped (wider than its box even at its smallest).
void expect_nothing_clipped() {
  for (const auto& clip : take_text_clips()) ADD_FAILURE() << clip.text << " needs " << clip.needed << " in " << clip.box;
}

}  // namespace

TEST(Pagination, BandsThatDoNotFitMoveToANewPageWithFooterAndHeader) {
  Listing l;
  l.report.open(l.pages);
  l.print_names(100);  // 40 lines of 200 fill the 8000-high area
  EXPECT_EQ(l.report.close(), 3);
  ASSERT_EQ(l.pages.pages.size(), 3u);
  const std::vector<int> lines_on_page = {40, 40, 20};
  int next = 1;
  for (std::size_t p = 0; p < 3; ++p) {
    const Page& page = l.pages.pages[p];
    EXPECT_EQ(page.number, static_cast<Long>(p + 1));
    auto t = texts(page);
    // Header first, then the lines, then the footer with this page's number.
    ASSERT_EQ(t.size(), static_cast<std::size_t>(lines_on_page[p] + 3));
    EXPECT_EQ(t.front().text, "Vendor Listing");
    EXPECT_EQ(t.front().y, 500);
    for (int i = 0; i < lines_on_page[p]; ++i) {
      EXPECT_EQ(t[static_cast<std::size_t>(i) + 1].text, "V" + std::to_string(next++));
      EXPECT_EQ(t[static_cast<std::size_t>(i) + 1].y, 1500 + 200 * i);
      EXPECT_EQ(t[static_cast<std::size_t>(i) + 1].x, 500);
    }
    EXPECT_EQ(t[t.size() - 2].text, "Page:");
    EXPECT_EQ(t.back().text, std::to_string(p + 1));
    EXPECT_EQ(t.back().y, 9625);
  }
}

TEST(Pagination, RunThatPrintsNothingHasNoPage) {
  Listing l;
  l.report.open(l.pages);
  l.report.end_page();
  EXPECT_EQ(l.report.close(), 0);
  EXPECT_TRUE(l.pages.pages.empty());
}

TEST(Pagination, ExplicitEndOfPageAndPageBreakBands) {
  Listing l;
  Band& brk = l.report.add_band("PAGEBREAK", 0);
  brk.break_after = true;
  Band& big = l.report.add_band("NEWPAGE", 200);
  big.break_before = true;
  big.add(text_control("", 0, 0, 1000, 200, "Fresh"));
  l.report.open(l.pages);
  l.report.print("PAGEBREAK");  // nothing above it: no blank page
  l.print_names(2);
  l.report.end_page();
  l.report.end_page();          // no page open: nothing
  l.print_names(1, "W");
  l.report.print("PAGEBREAK");
  l.print_names(1, "X");
  l.report.print("NEWPAGE");    // starts a new page
  l.report.print("NEWPAGE");    // the page holds a band already: another new page
  EXPECT_EQ(l.report.close(), 5);
  std::vector<std::vector<std::string>> lines;
  for (auto& p : l.pages.pages) {
    auto t = text_list(p);
    lines.emplace_back(t.begin() + 1, t.end() - 2);
  }
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"V1", "V2"}, {"W1"}, {"X1"}, {"Fresh"}, {"Fresh"}}));
}

TEST(Pagination, BandThatExactlyFillsTheAreaStaysAndOversizeBandDoesNotLoop) {
  Listing l;
  l.report.add_band("TALL", 7800).add(text_control("", 0, 0, 100, 100, "tall"));
  l.report.add_band("HUGE", 9000).add(text_control("", 0, 0, 100, 100, "huge"));
  l.report.open(l.pages);
  l.print_names(1);
  l.report.print("TALL");   // 200 + 7800 = 8000: fits exactly
  l.report.print("HUGE");   // taller than the area: a page of its own
  l.print_names(1, "after");
  EXPECT_EQ(l.report.close(), 3);
  EXPECT_NE(find_text(l.pages.pages[0], "tall"), nullptr);
  EXPECT_NE(find_text(l.pages.pages[1], "huge"), nullptr);
  EXPECT_NE(find_text(l.pages.pages[2], "after1"), nullptr);
}

TEST(Pagination, PageNumbersRestartAndPageCountIsResolvedAtRender) {
  Listing l;
  l.report.footer().add(text_control("?OF", 5000, 0, 1400, 200, std::string("of ") + PAGE_COUNT_MARK));
  l.report.open(l.pages);
  l.print_names(41);
  l.report.end_page();
  l.report.restart_page_numbers();
  l.print_names(1);
  l.report.close();
  ASSERT_EQ(l.pages.pages.size(), 3u);
  EXPECT_EQ(l.pages.pages[2].number, 1);
  EXPECT_NE(page_text(l.pages.pages[1], 3).find("|of 3|"), std::string::npos);
  EXPECT_EQ(resolve_page_count(std::string("Page 2 of ") + PAGE_COUNT_MARK, 12), "Page 2 of 12");
}

TEST(Pagination, NarrowBandsPrintSideBySide) {
  Report r;
  r.x = 500, r.y = 500, r.width = 7500, r.height = 1000;
  std::string v;
  Band& label = r.add_band("LABEL", 400);
  label.width = 2500;
  label.add(string_control("", 100, 0, 2000, 200, "", [&](const std::string&) { return v; }));
  MemoryPages pages;
  r.open(pages);
  for (int i = 1; i <= 8; ++i) {
    v = "L" + std::to_string(i);
    r.print("LABEL");
  }
  r.close();
  ASSERT_EQ(pages.pages.size(), 2u);  // two rows of three fit 1000; the third row moves on
  auto t = texts(pages.pages[0]);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ((std::vector<Long>{t[0].x, t[1].x, t[2].x, t[3].x}), (std::vector<Long>{600, 3100, 5600, 600}));
  EXPECT_EQ((std::vector<Long>{t[0].y, t[2].y, t[3].y}), (std::vector<Long>{500, 500, 900}));
  EXPECT_EQ(texts(pages.pages[1]).size(), 2u);
}

TEST(Groups, HeadersAndFootersPrintWhenKeysChange) {
  Report r;
  std::string vendor, job, line;
  r.add_band("VENDORHEAD", 200).add(string_control("", 0, 0, 2000, 200, "", [&](const std::string&) { return "H " + vendor; }));
  r.add_band("VENDORFOOT", 200).add(string_control("", 0, 0, 2000, 200, "", [&](const std::string&) { return "F " + vendor; }));
  r.add_band("JOBHEAD", 200).add(string_control("", 0, 0, 2000, 200, "", [&](const std::string&) { return "h " + job; }));
  r.add_band("DETAIL", 200).add(string_control("", 0, 0, 2000, 200, "", [&](const std::string&) { return line; }));
  r.add_group("vendor", [&] { return vendor; }, "VENDORHEAD", "VENDORFOOT");
  r.add_group("job", [&] { return job; }, "JOBHEAD", "");
  MemoryPages pages;
  r.open(pages);
  for (auto [v, j, d] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"A", "1", "a"}, {"A", "1", "b"}, {"A", "2", "c"}, {"B", "2", "d"}}) {
    vendor = v, job = j, line = d;
    r.print("DETAIL");
  }
  r.close();
  ASSERT_EQ(pages.pages.size(), 1u);
  // Footers print with the values current when the break is seen.
  EXPECT_EQ(text_list(pages.pages[0]),
            (std::vector<std::string>{"H A", "h 1", "a", "b", "h 2", "c", "F B", "H B", "h 2", "d", "F B"}));
}

TEST(RunTimeChanges, HideTextPictureFontWidthPositionAndFill) {
  Listing l;
  Band& d = l.report.band("DETAIL");
  std::string seen_picture;
  d.add(group_control("?AMOUNTS"));
  d.add(string_control("?AMOUNT", 4000, 0, 1000, 200, "@n-12.2",
                       [&](const std::string& pic) { seen_picture = pic; return std::string("12.50"); }))
      .in_group("?AMOUNTS")
      .right();
  d.add(text_control("?NOTE", 5200, 0, 1000, 200, "note"));
  l.report.open(l.pages);
  l.name = "one";
  l.report.print("DETAIL");
  l.report.hide("?AMOUNTS");
  l.report.control("?NOTE").text = "changed";
  l.report.control("?NOTE").x = 5822;
  l.report.own_font("?NOTE").weight = 700;
  l.report.own_font("?NOTE").color = 0x0000FF;
  l.name = "two";
  l.report.print("DETAIL");
  l.report.unhide("?AMOUNTS");
  l.report.control("?AMOUNT").picture = "@n$-12.2";
  l.report.control("?NOTE").width = 0;  // a width of 0 stops printing
  d.fill = 14155735;
  l.name = "three";
  l.report.print("DETAIL");
  l.report.close();
  auto t = text_list(l.pages.pages[0]);
  std::vector<std::string> body(t.begin() + 1, t.end() - 2);
  EXPECT_EQ(body, (std::vector<std::string>{"one", "12.50", "note", "two", "changed", "three", "12.50"}));
  EXPECT_EQ(seen_picture, "@n$-12.2");
  const TextRun* changed = find_text(l.pages.pages[0], "changed");
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->x, 500 + 5822);
  EXPECT_TRUE(changed->font.bold());
  EXPECT_EQ(changed->font.color, 0x0000FF);
  EXPECT_EQ(changed->font.face, "Arial Narrow");  // taken from the report's font
  // The third line's band fill lies under it.
  bool filled = false;
  for (auto& item : l.pages.pages[0].items)
    if (auto* rect = std::get_if<RectItem>(&item); rect && rect->fill == 14155735)
      filled = rect->y == 1500 + 400 && rect->height == 200 && rect->width == 7500;
  EXPECT_TRUE(filled);
  EXPECT_THROW(l.report.control("?MISSING"), ReportError);
}

TEST(RunTimeChanges, LandscapeTransformScalesPositionsAndWidths) {
  Listing l;
  Band& d = l.report.band("DETAIL");
  d.add(text_control("?WIDE", 1000, 0, 2000, 200, "wide"));
  d.add(line_control("?RULE", 700, 0, 10, 200));
  l.report.to_landscape();
  EXPECT_TRUE(l.report.landscape);
  EXPECT_EQ(l.report.page_width(), 11000);
  EXPECT_EQ(l.report.page_height(), 8500);
  EXPECT_EQ(l.report.width, 10000);
  EXPECT_EQ(l.report.height, 5500);
  EXPECT_EQ(l.report.y, 1500);
  EXPECT_EQ(l.report.x, 500);  // the page header's left position
  EXPECT_EQ(l.report.footer().y, 9625 - 2500);
  const Control& wide = l.report.control("?WIDE");
  EXPECT_EQ(wide.x, 1300);
  EXPECT_EQ(wide.width, 2600);
  const Control& rule = l.report.control("?RULE");
  EXPECT_EQ(rule.x, 910);
  EXPECT_EQ(rule.width, 10);  // 10 wide or less keeps its width
  EXPECT_EQ(l.report.control("?PAGENO").x, 9100);
  l.report.open(l.pages);
  l.print_names(30);  // 27 lines of 200 fit 5500
  l.report.close();
  ASSERT_EQ(l.pages.pages.size(), 2u);
  EXPECT_EQ(l.pages.pages[0].width, 11000);
  EXPECT_EQ(l.pages.pages[0].height, 8500);
  EXPECT_EQ(texts(l.pages.pages[0]).size(), 27u * 2 + 3u);  // name and "wide" per line
}

TEST(TextBoxes, WrapAtBlanksBreakAtCrLfAndGrowTheBand) {
  Report r;
  r.font = Font{"Arial", 10};
  std::string body = "alpha beta gamma delta epsilon zeta eta theta iota kappa\r\nsecond\tparagraph\t\t";
  Band& b = r.add_band("DETAIL", 200);
  b.add(text_box("?TEXT", 0, 0, 1500, DEFAULT_SIZE, [&](const std::string&) { return body; }));
  Band& after = r.add_band("AFTER", 200);
  after.add(text_control("", 0, 0, 1000, 200, "after"));
  MemoryPages pages;
  r.open(pages);
  r.print("DETAIL");
  r.print("AFTER");
  r.close();
  auto t = texts(pages.pages[0]);
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(t[t.size() - 2].text, "second paragraph");  // tabs print as blanks, trailing ones dropped
  std::string joined;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) joined += (i ? " " : "") + t[i].text;
  EXPECT_EQ(joined, "alpha beta gamma delta epsilon zeta eta theta iota kappa");
  for (std::size_t i = 1; i < t.size(); ++i) EXPECT_GT(t[i].y, t[i - 1].y);
  // The band grew: the next band starts below the last line.
  EXPECT_GT(t.back().y, t[t.size() - 2].y);
  EXPECT_EQ(t.back().text, "after");
}

TEST(Controls, CheckBoxTickedOnlyForOne) {
  Report r;
  std::string v = "1";
  r.add_band("DETAIL", 200).add(check_control("?CHK", 0, 0, 1500, 200, "Paid", [&](const std::string&) { return v; }));
  MemoryPages pages;
  r.open(pages);
  r.print("DETAIL");
  v = "0";
  r.print("DETAIL");
  r.close();
  std::size_t lines_first = 0, lines_second = 0;
  for (auto& item : pages.pages[0].items)
    if (auto* line = std::get_if<LineItem>(&item)) (line->y1 < 700 ? lines_first : lines_second)++;
  EXPECT_EQ(lines_first, 2u);
  EXPECT_EQ(lines_second, 0u);
  EXPECT_NE(find_text(pages.pages[0], "Paid"), nullptr);
}

TEST(Controls, VariablesPrintThroughTheirPicturesWhenTheBandPrints) {
  Report r;
  klv::rt::Decimal<15, 2> amount;
  klv::rt::Long paid = 0;
  Band& b = r.add_band("DETAIL", 200);
  b.add(string_control("?AMT", 0, 0, 1500, 200, "@n-19.2", klv::rt::ref(amount))).right();
  b.add(check_control("?PAID", 2000, 0, 1000, 200, "Paid", use_of(klv::rt::ref(paid))));
  MemoryPages pages;
  r.open(pages);
  amount = *klv::rt::Dec::parse("-1234.5");
  r.print("DETAIL");
  amount = *klv::rt::Dec::parse("1000000");
  paid = 1;
  r.print("DETAIL");
  r.close();
  std::vector<std::string> amounts;
  std::size_t ticks = 0;
  for (auto& item : pages.pages[0].items) {
    if (auto* t = std::get_if<TextRun>(&item); t && t->text != "Paid") amounts.push_back(t->text);
    if (std::holds_alternative<LineItem>(item)) ++ticks;
  }
  ASSERT_EQ(amounts.size(), 2u);
  EXPECT_EQ(amounts[0].substr(amounts[0].find_first_not_of(' ')), "-1,234.50");
  EXPECT_EQ(amounts[1].substr(amounts[1].find_first_not_of(' ')), "1,000,000.00");
  EXPECT_EQ(ticks, 2u);  // only the second line's box is ticked
}

TEST(Controls, BlankCloseUpLinesLetTheLinesBelowMoveUpInTheirColumn) {
  Report r;
  r.x = 0, r.y = 0;
  std::string line2;
  Band& label = r.add_band("LABEL", 1000);
  label.width = 2500;
  label.fixed_height = true;
  label.add(text_control("", 0, 0, 2000, 150, "Name"));
  label.add(string_control("?ADDR2", 0, 150, 2000, 150, "", [&](const std::string&) { return line2; })).close_up = true;
  label.add(text_control("", 0, 300, 2000, 150, "City"));
  label.add(text_control("", 2100, 300, 300, 150, "X"));  // another column: stays
  MemoryPages pages;
  r.open(pages);
  line2 = "Suite 4";
  r.print("LABEL");
  line2 = "   ";
  r.print("LABEL");
  r.close();
  auto t = texts(pages.pages[0]);
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[2].text, "City");
  EXPECT_EQ(t[2].y, 300);
  EXPECT_EQ(t[4].x, 2500);  // second label beside the first
  EXPECT_EQ(t[5].text, "City");
  EXPECT_EQ(t[5].y, 150);
  EXPECT_EQ(t[6].text, "X");
  EXPECT_EQ(t[6].y, 300);
}

TEST(RunTimeChanges, BandHeightSetBeforeAPrintSetsTheSpacing) {
  Listing l;
  l.report.band("DETAIL").add(line_control("", 0, 195, 7500, 0));  // a rule near the bottom
  l.report.open(l.pages);
  l.print_names(2);
  l.report.band("DETAIL").height = 120;  // shrinks: the rule hangs below and still prints
  l.print_names(2, "S");
  l.report.band("DETAIL").height = 300;
  l.print_names(1, "T");
  l.report.close();
  auto t = texts(l.pages.pages[0]);
  std::vector<Long> ys;
  for (std::size_t i = 1; i + 2 < t.size(); ++i) ys.push_back(t[i].y);
  EXPECT_EQ(ys, (std::vector<Long>{1500, 1700, 1900, 2020, 2140}));
}

TEST(Controls, CaptionRowsAndColumnsShrinkAsOneAndFramesHoldTheirTexts) {
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Liberation Sans";
  r.font.size = 9;
  Band& b = r.add_band("DETAIL", 900);
  // A heading row: one heading too wide for its box, its neighbours not.
  b.add(text_control("?Period", 0, 0, 300, 160, "Period"));
  b.add(text_control("?Retainage", 400, 0, 800, 160, "Retainage"));
  b.add(text_control("?Approved", 1300, 0, 800, 160, "Approved"));
  // A column of prompts, one of them too long for its box.
  b.add(text_control("?Gross", 3000, 200, 600, 160, "Total Gross Due:"));
  b.add(text_control("?Net", 3000, 400, 600, 160, "Net:"));
  // A figure padded by its picture fits its box: the blanks show nothing.
  b.add(string_control("?Amount", 5000, 200, 880, 160, "@n-19.2", fixed_text("          55,660.00"))).right();
  // A frame with its title on the line and a prompt that would run out of it.
  b.add(box_control("?Frame", 0, 560, 2500, 300));
  b.add(text_control("?Title", 60, 500, DEFAULT_SIZE, DEFAULT_SIZE, "Miscellaneous")).with_fill(0xFFFFFF);
  b.add(check_control("?Stub", 100, 680, DEFAULT_SIZE, DEFAULT_SIZE, "Print Trade Invoice Detail on Check Stub", fixed_text("1")));
  take_text_clips();
  const MemoryPages pages = print_detail_once(r);
  const auto& page = pages.pages[0];
  const TextRun* period = find_text(page, "Period");
  ASSERT_NE(period, nullptr);
  EXPECT_TRUE(period->font.size < 9 || period->font.face == "Arial Narrow");
  for (const char* heading : {"Retainage", "Approved"}) EXPECT_EQ(find_text(page, heading)->font, period->font) << heading;
  EXPECT_EQ(find_text(page, "Net:")->font, find_text(page, "Total Gross Due:")->font);
  EXPECT_NE(find_text(page, "Net:")->font, r.font);
  EXPECT_EQ(find_text(page, "55,660.00")->font, r.font);
  // The title covers the frame's line behind it; the check box's caption ends inside the frame.
  const auto title = std::find_if(page.items.begin(), page.items.end(), [](const auto& item) {
    const auto* t = std::get_if<TextRun>(&item);
    return t && t->text == "Miscellaneous";
  });
  ASSERT_NE(title, page.items.end());
  const auto* cover = std::get_if<RectItem>(&*(title - 1));
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->fill, 0xFFFFFF);
  EXPECT_LT(cover->x, 60);
  EXPECT_LE(cover->y, 560);
  EXPECT_GT(cover->y + cover->height, 560);
  const TextRun* stub = find_text(page, "Print Trade Invoice Detail on Check Stub");
  ASSERT_NE(stub, nullptr);
  TextMeasure m;
  EXPECT_LE(stub->x + m.width(stub->text, stub->font), 2500);
  expect_nothing_clipped();
}

// A prompt whose box reaches over the start of its value ("Retainage:" at 0, 650 wide, and a
// right-aligned amount at 271, 900 wide; "Dated:" and a date at 281) ends a blank's width
// before the value's text: the two never read as one word. A heading of the line below is
// not on its line.
TEST(Controls, APromptEndsABlankBeforeTheValueItsBoxReachesOver) {
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Liberation Sans";
  r.font.size = 9;
  Band& b = r.add_band("DETAIL", 600);
  b.add(text_control("?Retainage", 0, 0, 650, 156, "Retainage:"));
  b.add(string_control("?Amount", 271, 0, 900, 156, "@n-19.2", fixed_text("   -1,153,489.48"))).right();
  b.add(text_control("?Dated", 2000, 0, 300, 156, "Dated:"));
  b.add(string_control("?Date", 2281, 0, 500, 156, "@d1", fixed_text("06/05/26")));
  b.add(text_control("?Head", 4000, 200, 900, 156, "Invoice"));
  b.add(text_control("?Below", 4450, 330, 900, 156, "Date")).right();
  take_text_clips();
  const MemoryPages pages = print_detail_once(r);
  TextMeasure m;
  const auto& page = pages.pages[0];
  const auto end = [&](const char* text) {
    const TextRun* t = find_text(page, text);
    return t ? t->x + m.width(t->text, t->font) : 1000000;
  };
  const TextRun* amount = find_text(page, "-1,153,489.48");
  ASSERT_NE(amount, nullptr);
  EXPECT_LE(end("Retainage:"), amount->x + amount->width - m.width(amount->text, amount->font) - 40);
  EXPECT_LE(end("Dated:"), 2281 - 40);
  EXPECT_EQ(find_text(page, "Invoice")->font, r.font);
  expect_nothing_clipped();
}

// A figure too wide to leave its prompt room even at the smallest size begins a blank after
// the prompt at that size and shrinks itself: "1,407,153,671.94" no longer covers the colon of
// "Total Gross:" (the prompt, clipped, widened over it).
// A prompt without a width of its own, and one whose box ends just short of its value, end a
// blank before the value: "Contact:David" and "CK#10019" read as one word.
TEST(Controls, APromptEndsABlankBeforeItsValue) {
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Courier New";
  r.font.size = 10;
  Band& b = r.add_band("DETAIL", 400);
  b.add(text_control("?ContactPrompt", 52, 0, DEFAULT_SIZE, 167, "Contact:"));
  b.add(string_control("?Contact", 479, 0, 1500, 167, "@s20", fixed_text("David")));
  b.add(text_control("?CkPrompt", 0, 200, 200, 167, "CK#"));
  b.add(string_control("?CheckNo", 209, 200, 560, 167, "@s15", fixed_text("10019")));
  take_text_clips();
  const MemoryPages pages = print_detail_once(r);
  TextMeasure m;
  for (const auto& [prompt, after] : {std::pair<const char*, const char*>{"Contact:", "David"}, {"CK#", "10019"}}) {
    const TextRun* p = find_text(pages.pages[0], prompt);
    const TextRun* v = find_text(pages.pages[0], after);
    ASSERT_TRUE(p && v) << prompt;
    EXPECT_LE(p->x + m.width(p->text, p->font) + 40, v->x) << prompt;
  }
  expect_nothing_clipped();
}

// A date whose text fills its box, its box ending where the amount's begins: the amount too
// wide for its box keeps a blank (40) from the date and shrinks, where it began at its box
// and touched the date ("11/03/272,000,000.00", 0.48 pt apart in URW Bookman 10).
TEST(Controls, AFigureKeepsABlankFromTheDateBeforeIt) {
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Liberation Sans";
  r.font.size = 10;
  TextMeasure m;
  const Long date_width = m.width("11/03/27", r.font);
  // The amount's box holds it exactly in the narrow face at 9 points.
  Font nine = r.font;
  nine.face = "Arial Narrow";
  nine.size = 9;
  const Long amount_box = m.width("12,000,000.00", nine);
  Band& b = r.add_band("DETAIL", 200);
  b.add(string_control("?Date", 1000, 0, date_width, 167, "@d01b", fixed_text("11/03/27"))).right();
  b.add(string_control("?Coverage", 1000 + date_width + 4, 0, amount_box, 167, "@n-15.2b", fixed_text("12,000,000.00")))
      .right();
  take_text_clips();
  const MemoryPages pages = print_detail_once(r);
  const TextRun* date = find_text(pages.pages[0], "11/03/27");
  const TextRun* amount = find_text(pages.pages[0], "12,000,000.00");
  ASSERT_NE(date, nullptr);
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(date->font, r.font);
  const Long amount_start = amount->x + amount->width - m.width(amount->text, amount->font);
  EXPECT_GE(amount_start, 1000 + date_width + 40);
  EXPECT_EQ(amount->x + amount->width, 1000 + date_width + 4 + amount_box);
  expect_nothing_clipped();
}

TEST(Controls, AFigureTooWideForItsPromptBeginsAfterIt) {
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Courier New";
  r.font.size = 10;
  Band& b = r.add_band("DETAIL", 400);
  for (const auto& [y, figure] : {std::pair<Long, const char*>{0, "1,407,153,671.94"}, {200, "292.51"}}) {
    b.add(text_control("?Prompt" + std::to_string(y), 0, y, 600, 167, "Total Gross:"));
    b.add(string_control("?Figure" + std::to_string(y), 344, y, 1156, 167, "@s20", fixed_text(figure))).right();
  }
  take_text_clips();
  const MemoryPages pages = print_detail_once(r);
  TextMeasure m;
  const auto& page = pages.pages[0];
  for (const char* figure : {"1,407,153,671.94", "292.51"}) {
    const TextRun* f = find_text(page, figure);
    ASSERT_NE(f, nullptr) << figure;
    const TextRun* prompt = nullptr;
    for (const auto& item : page.items)
      if (const auto* t = std::get_if<TextRun>(&item); t && t->text == "Total Gross:" && t->y / 100 == f->y / 100) prompt = t;
    ASSERT_NE(prompt, nullptr) << figure;
    const Long figure_start = f->x + f->width - m.width(f->text, f->font);
    EXPECT_LE(prompt->x + m.width(prompt->text, prompt->font) + 40, figure_start) << figure;
    EXPECT_EQ(f->x + f->width, 1500) << figure;
  }
  expect_nothing_clipped();
}

TEST(Controls, FiguresAndCaptionsShrinkToTheirBoxesAndNamesAreCutOnAWord) {
  // Boxes too narrow for their texts in the font the layout was not made for.
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Liberation Sans";
  r.font.size = 9;
  Band& b = r.add_band("DETAIL", 200);
  b.add(string_control("?Date", 1000, 0, 470, 167, "@D1", fixed_text("06/14/25")));
  b.add(string_control("?Amount", 2000, 0, 400, 167, "@N12.2", fixed_text("$1,308.69"))).right();
  b.add(text_control("?Caption", 3000, 0, 500, 167, "Invoice Amount"));  // a caption
  b.add(string_control("?Heading", 6000, 0, 450, 167, "@S20", fixed_text("Over 90 days"))).kept_whole();
  b.add(string_control("?Name", 4000, 0, 500, 167, "@S30", fixed_text("Riverbend Construction Supply")));
  b.add(string_control("?Wide", 5000, 0, 100, 167, "@N16.2", fixed_text("1,234,567,890.00"))).right();
  Band& checks = r.add_band("CHECKS", 200);
  checks.add(check_control("?Tick", 0, 0, 800, 167, "Retention Invoices", fixed_text("1")));
  take_text_clips();
  MemoryPages pages;
  r.open(pages);
  r.print("DETAIL");
  r.print("CHECKS");
  r.close();
  TextMeasure m;
  const auto fits = [&](const char* text) {
    const TextRun* t = find_text(pages.pages[0], text);
    return t && m.width(t->text, t->font) <= t->width;
  };
  for (const char* whole : {"06/14/25", "$1,308.69", "Invoice Amount", "Over 90 days", "Retention Invoices"})
    EXPECT_TRUE(fits(whole)) << whole;
  // Narrower or smaller, but in their boxes.
  const TextRun* date = find_text(pages.pages[0], "06/14/25");
  EXPECT_EQ(date->x, 1000);
  EXPECT_EQ(date->width, 470);
  const TextRun* amount = find_text(pages.pages[0], "$1,308.69");
  EXPECT_EQ(amount->x + amount->width, 2400);
  // A name the narrow face does not hold two points smaller either is cut on a word, at that
  // size, a blank (40) before the next text on its line (the figure at 5000): what does not
  // show is not in the page's text, and no word shows in part.
  const std::string full = "Riverbend Construction Supply";
  EXPECT_EQ(find_text(pages.pages[0], full), nullptr);
  const TextRun* name = nullptr;
  for (const auto& item : pages.pages[0].items)
    if (const auto* t = std::get_if<TextRun>(&item); t && t->x == 4000) name = t;
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->text.empty());
  EXPECT_EQ(full.rfind(name->text, 0), 0u) << name->text;
  EXPECT_EQ(full[name->text.size()], ' ') << name->text;
  EXPECT_LE(m.width(name->text, name->font), 960);
  EXPECT_GT(m.width(full.substr(0, full.find(' ', name->text.size() + 1)), name->font), 960);
  EXPECT_EQ(name->font.face, "Arial Narrow");
  EXPECT_EQ(name->font.size, r.font.size - NAME_SHRINK_POINTS);
  // Too wide even at 6 points: the box grows to the left of a right-aligned figure, and the
  // clip is reported.
  const TextRun* wide = find_text(pages.pages[0], "1,234,567,890.00");
  EXPECT_TRUE(fits("1,234,567,890.00"));
  EXPECT_EQ(wide->x + wide->width, 5100);
  EXPECT_EQ(wide->font.size, MIN_FIT_POINTS);
  const auto clips = take_text_clips();
  ASSERT_EQ(clips.size(), 1u) << clips.back().text << " " << clips.back().box << " " << clips.back().needed;
  EXPECT_EQ(clips[0].text, "1,234,567,890.00");
  EXPECT_EQ(clips[0].equate, "?Wide");
  EXPECT_EQ(clips[0].band, "DETAIL");
  EXPECT_EQ(clips[0].page, 1);
  EXPECT_EQ(clips[0].box, 100);
  EXPECT_EQ(clips[0].needed, wide->width);
  EXPECT_TRUE(take_text_clips().empty());
}

// A text without a width of its own ends before the next text on its line, not before one on
// the line below that its taller line reaches by a sliver: a frame's title at the top of the
// band in Courier New 10 (a line 157 high) over the frame's first row at 156 keeps its size,
// and a caption beside it on its own line still ends it.
TEST(Controls, ATextEndsOnlyBeforeTheTextsOfItsOwnLine) {
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Courier New";
  r.font.size = 10;
  Band& b = r.add_band("DETAIL", 600);
  b.add(text_control("?Title", 60, 0, DEFAULT_SIZE, DEFAULT_SIZE, "Miscellaneous"));
  b.add(text_control("?Prompt", 104, 156, DEFAULT_SIZE, DEFAULT_SIZE, "Classification:"));
  b.add(text_control("?Terms", 2000, 400, DEFAULT_SIZE, DEFAULT_SIZE, "Discount Terms"));
  b.add(text_control("?Type", 3000, 400, DEFAULT_SIZE, DEFAULT_SIZE, "Type:"));
  take_text_clips();
  const MemoryPages pages = print_detail_once(r);
  TextMeasure m;
  ASSERT_GT(m.line_height(r.font), 156);
  const TextRun* title = find_text(pages.pages[0], "Miscellaneous");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font, r.font);
  EXPECT_GE(title->width, m.width("Miscellaneous", r.font));
  const TextRun* terms = find_text(pages.pages[0], "Discount Terms");
  ASSERT_NE(terms, nullptr);
  EXPECT_LE(terms->width, 1000);
  EXPECT_LE(m.width(terms->text, terms->font), 1000);
  EXPECT_GT(m.width("Discount Terms", r.font), 1000);
  expect_nothing_clipped();
}

// The amounts of one column of a page print at one size: when one of them has to shrink to
// fit its box, the others of the column on that page (a total in another band ending at the
// same place among them) print in the font it needed, standing on the same line as before;
// another column, the page header's figures and the next page keep their own.
TEST(Controls, TheAmountsOfAColumnOfAPageShrinkAsOne) {
  Report r;
  r.x = 0, r.y = 0, r.height = 1000;
  r.font.face = "Courier New";
  r.font.size = 10;
  Band& h = r.header();
  h.height = 0;
  std::string amount, other = "12.00";
  const auto value = [](const std::string& text) { return [&text](const std::string&) { return text; }; };
  h.add(string_control("?Date", 1000, 0, 1000, 160, "@n12.2", [](const std::string&) { return std::string("7.00"); }))
      .right();
  Band& d = r.add_band("DETAIL", 200);
  d.add(string_control("?Amount", 1300, 0, 700, 160, "@n12.2", value(amount))).right();
  d.add(string_control("?Other", 2500, 0, 1000, 160, "@n12.2", value(other))).right();
  Band& t = r.add_band("TOTAL", 200);
  t.add(string_control("?Total", 1500, 0, 500, 160, "@n12.2", [](const std::string&) { return std::string("9.99"); }))
      .right();
  take_text_clips();
  MemoryPages pages;
  r.open(pages);
  for (const char* a : {"5.00", "123,456,789.00", "6.00"}) {
    amount = a;
    r.print("DETAIL");
  }
  r.print("TOTAL");
  r.end_page();
  amount = "8.00";
  r.print("DETAIL");
  r.close();
  ASSERT_EQ(pages.pages.size(), 2u);
  const Page& one = pages.pages[0];
  const TextRun* wide = find_text(one, "123,456,789.00");
  ASSERT_NE(wide, nullptr);
  ASSERT_LT(wide->font.size, r.font.size);  // it needed a smaller size
  for (const char* a : {"5.00", "6.00", "9.99"}) {
    const TextRun* run = find_text(one, a);
    ASSERT_NE(run, nullptr) << a;
    EXPECT_EQ(run->font, wide->font) << a;
  }
  // On the line of its own row: as far down from the row's other column as the wide one.
  const auto row_of = [&](const char* a) {
    for (const auto& item : one.items)
      if (const auto* o = std::get_if<TextRun>(&item); o && o->text == "12.00" && std::abs(o->y - find_text(one, a)->y) < 100)
        return find_text(one, a)->y - o->y;
    return Long{-1};
  };
  EXPECT_EQ(row_of("5.00"), row_of("123,456,789.00"));
  EXPECT_GT(row_of("5.00"), 0);
  EXPECT_EQ(find_text(one, "12.00")->font, r.font);
  EXPECT_EQ(find_text(one, "7.00")->font, r.font);
  EXPECT_EQ(find_text(pages.pages[1], "8.00")->font, r.font);
  expect_nothing_clipped();
}

// A string of one word (a type, a code, a flag) is never cut: it shrinks as a caption does
// ("Subcontracto" read as another word). A name a letter short of its room prints whole in
// the narrow face at its size ("Temporary Facilitie" with the amount's blank beside it); a
// name the narrow face does not hold down to its smallest size is cut on a word at its
// column (a word the smallest size does not hold, at its column), and every cut is
// recorded with what the control gave and what printed.
TEST(Controls, AWordIsNeverCutAndANameCutIsRecorded) {
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Courier New";
  r.font.size = 10;
  TextMeasure m;
  const std::string near_name = "Temporary Facilities", far_name = "Silverline Fuel & Lube LLC";
  const Long near_room = m.width(near_name, r.font) - 20;  // a sliver short of the whole name
  Band& b = r.add_band("DETAIL", 800);
  b.add(string_control("?Type", 0, 0, 1000, 167, "@s20", fixed_text("Subcontractor")));
  b.add(string_control("?After", 1040, 0, 500, 167, "@s10", fixed_text("Period:")));
  b.add(string_control("?Near", 0, 200, 1000, 167, "@s30", fixed_text(near_name)));
  b.add(string_control("?Amount", near_room + 40, 200, 900, 167, "@s12", fixed_text("Next")));
  b.add(string_control("?Far", 0, 400, 1000, 167, "@s30", fixed_text(far_name)));
  b.add(string_control("?Column", 1040, 400, 500, 167, "@s10", fixed_text("22")));
  // A word even the smallest size does not hold is cut rather than run over its neighbour.
  const std::string code = "PO-2026-000417-REVISION-B-ALTERNATE";
  b.add(string_control("?Code", 0, 600, 300, 167, "@s40", fixed_text(code)));
  b.add(string_control("?Beside", 340, 600, 500, 167, "@s10", fixed_text("33")));
  take_text_clips();
  take_text_cuts();
  const MemoryPages pages = print_detail_once(r);
  ASSERT_GT(m.width("Subcontractor", r.font), 1000);
  const TextRun* type = find_text(pages.pages[0], "Subcontractor");
  ASSERT_NE(type, nullptr);
  EXPECT_LE(m.width(type->text, type->font), 1000);
  const TextRun* near = find_text(pages.pages[0], near_name);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->font.face, "Arial Narrow");
  EXPECT_EQ(near->font.size, r.font.size);
  EXPECT_EQ(find_text(pages.pages[0], far_name), nullptr);
  const auto cuts = take_text_cuts();
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[1].text, code);
  EXPECT_EQ(cuts[1].room, 300);
  const TextRun* cut_code = find_text(pages.pages[0], cuts[1].shown);
  ASSERT_NE(cut_code, nullptr);
  EXPECT_LE(cut_code->x + m.width(cut_code->text, cut_code->font), 300);
  EXPECT_EQ(cuts[0].text, far_name);
  EXPECT_EQ(cuts[0].equate, "?Far");
  EXPECT_EQ(cuts[0].band, "DETAIL");
  EXPECT_EQ(cuts[0].page, 1);
  EXPECT_EQ(cuts[0].room, 1000);
  EXPECT_EQ(far_name.rfind(cuts[0].shown, 0), 0u);
  EXPECT_EQ(far_name[cuts[0].shown.size()], ' ') << cuts[0].shown;
  const TextRun* far = find_text(pages.pages[0], cuts[0].shown);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(cuts[0].needed, m.width(far_name, far->font));
  EXPECT_TRUE(take_text_cuts().empty());
  expect_nothing_clipped();
}

// A name cut on a word never ends on what joins it to the words left out: an "&", "+",
// "-" or "/" goes with them, and a comma after the last word kept is dropped; the kept end
// follows what is left.
TEST(Controls, ANameCutOnAWordLeavesNoJoinDangling) {
  TextMeasure m;
  const Font font{.face = "Liberation Sans", .size = 10};
  const struct {
    std::string text, fits, shown, end;
  } cases[] = {
      {"Tideline Lumber & Millwork Supply", "Tideline Lumber &", "Tideline Lumber", ""},
      {"Tideline Lumber, Millwork and Supply", "Tideline Lumber, Mill", "Tideline Lumber", ""},
      {"Harbor Steel + Rebar Fabricators", "Harbor Steel + Re", "Harbor Steel", ""},
      {"Acme & / Partners Ltd", "Acme & / Par", "Acme", ""},
      {"Tideline Lumber & Millwork Totals:", "Tideline Lumber & Totals:", "Tideline Lumber Totals:", " Totals:"},
      {"Alpha Beta Gamma", "Alpha Beta", "Alpha Beta", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string body = c.end.empty() ? c.text : c.text.substr(0, c.text.size() - c.end.size());
    EXPECT_EQ(fit_on_word(m, body, font, m.width(c.fits, font), c.end), c.shown);
  }
}

// An address broken over lines parts only at its marks (a blank, after "@" or "/", before
// ".", "-" or "_"), each line as long as its width allows and the whole address kept; a part
// wider than the line gives no lines (its box then prints it smaller).
TEST(Controls, AnAddressWrapsOnlyAtItsMarks) {
  TextMeasure m;
  Font f;
  f.face = "Liberation Sans";
  f.size = 10;
  const std::string address = "accounts.payables.department@northwestern-concrete-works.com";
  for (const char* widest : {"accounts.payables.department@", "northwestern-concrete", ".payables.department@"}) {
    const Long width = m.width(widest, f);
    SCOPED_TRACE(widest);
    const auto lines = wrap_at_marks(m, address, f, width);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(m.width(lines[i], f), width) << lines[i];
      if (i > 0) {
        EXPECT_TRUE(joined.back() == '@' || std::string(".-").find(lines[i][0]) != std::string::npos) << lines[i];
      }
      // As late as it can: the next line's first part would not have fitted.
      if (i + 1 < lines.size()) {
        const std::string& next = lines[i + 1];
        const std::size_t part = next.find_first_of(".-@", 1);
        const std::string more = lines[i] + next.substr(0, part == std::string::npos ? next.size() : part + (next[part] == '@'));
        EXPECT_GT(m.width(more, f), width) << lines[i];
      }
      joined += lines[i];
    }
    EXPECT_EQ(joined, address);
  }
  EXPECT_TRUE(wrap_at_marks(m, address, f, m.width("northwestern", f) - 1).empty());
  EXPECT_EQ(wrap_at_marks(m, "ap@wmw.example", f, 100000), std::vector<std::string>{"ap@wmw.example"});
}

// A name kept whole reaches into the free room after its box before it shrinks, as a name
// that may be cut does: it shrinks only where the next text leaves it too little room.
TEST(Controls, ANameKeptWholeTakesTheFreeRoomBeforeItShrinks) {
  Report r;
  r.x = 0, r.y = 0;
  r.font.face = "Courier New";
  r.font.size = 10;
  Band& b = r.add_band("DETAIL", 400);
  b.add(string_control("?Free", 0, 0, 1000, 167, "@s30", fixed_text("Crestview Drywall Systems"))).kept_whole();
  b.add(string_control("?Tight", 0, 200, 1000, 167, "@s30", fixed_text("Lakeshore Glass & Storefront"))).kept_whole();
  b.add(string_control("?Next", 1100, 200, 500, 167, "@s5", fixed_text("22")));
  take_text_clips();
  const MemoryPages pages = print_detail_once(r);
  TextMeasure m;
  ASSERT_GT(m.width("Crestview Drywall Systems", r.font), 1000);
  const TextRun* free = find_text(pages.pages[0], "Crestview Drywall Systems");
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->font, r.font);
  const TextRun* tight = find_text(pages.pages[0], "Lakeshore Glass & Storefront");
  ASSERT_NE(tight, nullptr);
  EXPECT_NE(tight->font, r.font);
  EXPECT_LE(m.width(tight->text, tight->font), 1100 - 40);
  expect_nothing_clipped();
}

// Bands printed side by side (a listing's names three across): a name of one reaches at most
// a blank short of its band's right side, where the next band's text begins, and never
// reads as one word with it ("Harbor Building Supply LLC22").
TEST(Controls, ANameOfABandSideBySideEndsABlankBeforeTheNextBand) {
  Report r;
  r.x = 0, r.y = 0, r.width = 5000;
  r.font.face = "Courier New";
  r.font.size = 10;
  std::string id, name;
  Band& b = r.add_band("DETAIL", 200);
  b.width = 2500;
  b.add(string_control("?ID", 0, 0, 300, 167, "@s6", [&id](const std::string&) { return id; }));
  b.add(string_control("?Name", 313, 0, 2063, 167, "@s35", [&name](const std::string&) { return name; }));
  take_text_clips();
  MemoryPages pages;
  r.open(pages);
  for (const auto& [i, n] : {std::pair<const char*, const char*>{"4", "Harbor Building Supply LLC"}, {"22", "Lindqvist"}}) {
    id = i, name = n;
    r.print("DETAIL");
  }
  r.close();
  TextMeasure m;
  const TextRun* next = find_text(pages.pages[0], "22");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->x, 2500);
  const TextRun* shown = nullptr;
  for (const auto& item : pages.pages[0].items)
    if (const auto* t = std::get_if<TextRun>(&item); t && t->x == 313) shown = t;
  ASSERT_NE(shown, nullptr);
  EXPECT_LE(shown->x + m.width(shown->text, shown->font), 2500 - 40) << shown->text;
  take_text_clips();
}
