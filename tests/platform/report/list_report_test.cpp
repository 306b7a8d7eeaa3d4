// The printout of a list laid out from its columns: numbers never cut, texts cut at a
// word, headings apart, and the narrow face, landscape and continued bands in turn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/report/list_report.hpp"
#include "platform/report/render.hpp"
#include "platform/report/text.hpp"

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

// The columns of the vendor browse, with a few of its rows made long.
ListPrintout vendor_list(std::size_t rows) {
  ListPrintout list;
  list.title = "Vendors";
  list.columns = {{"ID", "N_6", 'R'},           {"Vendor Name", "s50", 'L'}, {"", "s1", 'L'},
                  {"Address", "s50", 'L'},      {"External ID", "s20", 'L'}, {"Balance", "n-21.2b", 'R'},
                  {"Paid YTD", "n-21.2b", 'R'}, {"Phone", "s14", 'L'},       {"Contact", "s40", 'L'},
                  {"Email", "s60", 'L'},        {"DBA Name", "s30", 'L'}};
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string n = std::to_string(100 + i);
    list.rows.push_back({n, "Consolidated Concrete and Aggregate Supply Company " + n, i % 2 ? "*" : "",
                         "12345 Industrial Parkway Suite 400, Springfield", "EXT-" + n, "195,303.73",
                         "1,234,567,890.0" + std::to_string(i % 10), "(555) 123-4567", "Margaret Stevens-Holloway",
                         "accounts.payable@consolidated-concrete.example.com", "CCAS Building Materials"});
  }
  list.totals = {"Total", "", "", "", "", "9,999,999,999.99", "", "", "", "", ""};
  list.total_font = Font{"Arial", 12, 700};
  return list;
}

std::string pdf_text(const std::string& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

// Every text on the pages fits its box, and no two texts on a line share any width.
void expect_no_cut_or_overlap(const std::vector<Page>& pages) {
  TextMeasure m;
  for (const Page& page : pages) {
    std::vector<const TextRun*> runs;
    for (const auto& item : page.items)
      if (auto* t = std::get_if<TextRun>(&item)) runs.push_back(t);
    for (const TextRun* t : runs) {
      EXPECT_LE(m.width(t->text, t->font), t->width + 1) << "cut: " << t->text;
      for (const TextRun* u : runs)
        if (t < u && t->y == u->y) {
          EXPECT_TRUE(t->x + t->width <= u->x || u->x + u->width <= t->x) << t->text << " overlaps " << u->text;
        }
    }
  }
}

}  // namespace

TEST(ListPrintout, TheVendorListPrintsEveryAmountWholeInThePdf) {
  const ListPrintout list = vendor_list(60);
  MemoryPages pages;
  ASSERT_EQ(print_list(list, pages), 60);
  ASSERT_GE(pages.pages.size(), 2u);
  expect_no_cut_or_overlap(pages.pages);

  const fs::path pdf = fs::temp_directory_path() / ("klvlist-" + std::to_string(getpid()) + ".pdf");
  write_pdf(pages.pages, pdf.string());
  const std::string text = pdf_text(pdf.string());
  fs::remove(pdf);
  ASSERT_FALSE(text.empty()) << "pdftotext gave nothing";
  // Every amount, whole: as many times as rows print it.
  auto count = [&](const std::string& s) {
    std::size_t n = 0;
    for (auto at = text.find(s); at != std::string::npos; at = text.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("195,303.73"), 60u);
  for (int d = 0; d < 10; ++d) EXPECT_EQ(count("1,234,567,890.0" + std::to_string(d)), 6u) << d;
  EXPECT_EQ(count("9,999,999,999.99"), 1u);
  // Every heading's words (a heading may wrap under itself).
  for (const char* word : {"Vendor", "Address", "External", "Balance", "Paid", "YTD", "Phone", "Contact", "Email", "DBA"})
    EXPECT_GE(count(word), 1u) << word;
}

TEST(ListPrintout, WiderListsTurnNarrowThenLandscapeThenContinueInBands) {
  ASSERT_TRUE(face_installed("Arial Narrow")) << "Liberation Sans Narrow is not installed (scripts/setup)";
  struct Case {
    std::size_t columns;  // of the vendor list, from the left
    const char* face;
    bool landscape;
    std::size_t bands;
  };
  const Case cases[] = {
      {4, "Arial", false, 1},
      {9, "Arial Narrow", false, 1},
      {10, "Arial Narrow", true, 1},
  };
  for (const Case& c : cases) {
    ListPrintout list = vendor_list(3);
    list.columns.resize(c.columns);
    list.totals.resize(c.columns);
    const ListPlan plan = plan_list(list);
    EXPECT_EQ(plan.face, c.face) << c.columns;
    EXPECT_EQ(plan.landscape, c.landscape) << c.columns;
    EXPECT_EQ(plan.bands.size(), c.bands) << c.columns;
  }
  // Twice the columns do not fit even landscape: a row continues in a second band, and
  // every column prints.
  ListPrintout wide = vendor_list(3);
  const auto columns = wide.columns;
  wide.columns.insert(wide.columns.end(), columns.begin(), columns.end());
  for (auto& row : wide.rows) row.insert(row.end(), row.begin(), row.end());
  wide.totals.resize(wide.columns.size());
  const ListPlan plan = plan_list(wide);
  EXPECT_TRUE(plan.landscape);
  ASSERT_GE(plan.bands.size(), 2u);
  std::size_t placed = 0;
  for (const auto& band : plan.bands) {
    placed += band.size();
    Long right = 0;
    for (std::size_t col : band) right = std::max(right, plan.x[col] + plan.width[col]);
    EXPECT_LE(right, plan.area_width);
  }
  EXPECT_EQ(placed, wide.columns.size());
  MemoryPages pages;
  print_list(wide, pages);
  expect_no_cut_or_overlap(pages.pages);
}

TEST(ListPrintout, TextsAreCutAtAWordAndHeadingsWrapInTheirColumn) {
  TextMeasure m;
  const Font f{"Arial", 8};
  const std::string name = "Consolidated Concrete and Aggregate Supply";
  const std::string cut = cut_to_width(m, name, f, m.width("Consolidated Concrete and Aggr", f));
  EXPECT_EQ(cut, "Consolidated Concrete and");
  EXPECT_EQ(cut_to_width(m, "Short  ", f, 5000), "Short");

  // A heading wider than its numbers wraps under itself instead of running on.
  ListPrintout list;
  list.columns = {{"Outstanding Retention Balance", "n-10.2", 'R'}};
  for (int i = 0; i < 30; ++i) list.columns.push_back({"Balance Due Now", "n-10.2", 'R'});
  list.rows.push_back(std::vector<std::string>(list.columns.size(), "1.00"));
  MemoryPages pages;
  print_list(list, pages);
  ASSERT_EQ(pages.pages.size(), 1u);
  expect_no_cut_or_overlap(pages.pages);
}
