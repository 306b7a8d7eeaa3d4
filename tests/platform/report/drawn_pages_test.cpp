// The last drawn pages: the printer's PDF taken for a PDF made next from the same page files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_drawn_pages_test {

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

// A folder of the test's own that is also the temporary folder meanwhile, so the kept PDF
// lands there and can be counted.
struct Folder {
  std::string dir, old_tmp;
  Folder() {
    std::string t = (fs::temp_directory_path() / "klvdrawnXXXXXX").string();
    dir = mkdtemp(t.data());
    if (const char* o = getenv("TMPDIR")) old_tmp = o;
    setenv("TMPDIR", dir.c_str(), 1);
    forget_drawn_pages();
  }
  ~Folder() {
    forget_drawn_pages();
    if (old_tmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_tmp.c_str(), 1);
    fs::remove_all(dir);
  }
  std::string file(const std::string& name) const { return dir + "/" + name; }
  int kept() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("klvprint", 0) == 0;
    return n;
  }
};

Page sheet(int number, const std::string& text, Long width = 8500, Long height = 11000) {
  Page p;
  p.number = number;
  p.width = width;
  p.height = height;
  p.items.push_back(TextRun{500, 500, 6000, 300, text + " of " + std::string(1, PAGE_COUNT_MARK), Font{}, Justify::Left, 0});
  return p;
}

// Three pages, the second landscape.
std::vector<std::string> write_sheets(const Folder& f) {
  std::vector<std::string> files;
  for (int i = 1; i <= 3; ++i) {
    files.push_back(f.file("p" + std::to_string(i)));
    write_page_file(files.back(), i == 2 ? sheet(i, "Sheet2", 11000, 8500) : sheet(i, "Sheet" + std::to_string(i)));
  }
  return files;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}
std::string text_of(const std::string& pdf) { return run("pdftotext -layout '" + pdf + "' - 2>/dev/null"); }
// The page sizes, one line a page.
std::string sizes_of(const std::string& pdf) {
  return run("pdfinfo -f 1 -l 99 '" + pdf + "' 2>/dev/null | grep 'size:'");
}
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(DrawnPages, APrintedRunIsTakenAsItWasDrawnForTheSamePages) {
  Folder f;
  const auto files = write_sheets(f);
  FilePrinter printer(f.dir, "Copier", true);
  print_pages(files, printer, {"Checks", 3, true});  // the printer makes the three copies
  ASSERT_EQ(f.kept(), 1);

  const auto before = drawn_pages_taken();
  ASSERT_TRUE(copy_drawn_pages(files, f.file("run.pdf")));
  EXPECT_EQ(drawn_pages_taken(), before + 1);
  // The very file the printer got, and what drawing the pages again gives.
  EXPECT_EQ(bytes_of(f.file("run.pdf")), bytes_of(printer.jobs()[0].path));
  write_pdf_from_files(files, f.file("fresh.pdf"));
  EXPECT_EQ(text_of(f.file("run.pdf")), text_of(f.file("fresh.pdf")));
  EXPECT_NE(text_of(f.file("run.pdf")).find("Sheet3 of 3"), std::string::npos);
  EXPECT_EQ(sizes_of(f.file("run.pdf")), sizes_of(f.file("fresh.pdf")));
  EXPECT_NE(sizes_of(f.file("run.pdf")).find("792 x 612"), std::string::npos);

  auto drawn = find_drawn_pages(files, 3);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->pages(), 3);
  EXPECT_EQ(find_drawn_pages(files, 4), nullptr);  // drawn with another "of M"
}

TEST(DrawnPages, ChangedFilesOrAnotherListAreDrawnAgain) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(const std::vector<std::string>&)> change;  // answers the list asked for
  };
  const std::vector<Case> cases{
      {"a page rewritten to the same size",
       [](const std::vector<std::string>& files) {
         // As the page-of-pages pass or a marker scan rewrites a page, within the clock's
         // tick: the same size and time, other bytes.
         const auto when = fs::last_write_time(files[1]);
         write_page_file(files[1], sheet(2, "Sheet9", 11000, 8500));
         fs::last_write_time(files[1], when);
         return files;
       }},
      {"a page touched",
       [](const std::vector<std::string>& files) {
         fs::last_write_time(files[0], fs::last_write_time(files[0]) + std::chrono::seconds(2));
         return files;
       }},
      {"a page gone",
       [](const std::vector<std::string>& files) {
         fs::remove(files[2]);
         return files;
       }},
      {"another order", [](const std::vector<std::string>& files) { return std::vector{files[1], files[0], files[2]}; }},
      {"fewer pages", [](const std::vector<std::string>& files) { return std::vector{files[0], files[1]}; }},
  };
  for (const auto& c : cases) {
    Folder f;
    const auto files = write_sheets(f);
    FilePrinter printer(f.dir);
    print_pages(files, printer, {"Checks", 1, false});
    const auto asked = c.change(files);
    EXPECT_EQ(find_drawn_pages(asked, static_cast<Long>(asked.size())), nullptr) << c.what;
    EXPECT_FALSE(copy_drawn_pages(asked, f.file("run.pdf"))) << c.what;
    EXPECT_FALSE(fs::exists(f.file("run.pdf"))) << c.what;
  }
}

TEST(DrawnPages, CopiesRepeatedInTheFileAreNotKept) {
  Folder f;
  const auto files = write_sheets(f);
  FilePrinter printer(f.dir);  // makes no copies: the file holds 1 2 3 1 2 3
  print_pages(files, printer, {"Checks", 2, true});
  EXPECT_EQ(find_drawn_pages(files, 3), nullptr);
  EXPECT_EQ(find_drawn_pages(handle_copies(files, 2, true), 3), nullptr);
  EXPECT_EQ(f.kept(), 0);
}

TEST(DrawnPages, TheKeptFileGoesWhenReplacedOrForgottenAndNotBefore) {
  Folder f;
  const auto files = write_sheets(f);
  FilePrinter printer(f.dir, "Copier", true);
  print_pages(files, printer, {"Checks", 1, false});
  const std::string first = find_drawn_pages(files, 3)->path();
  print_pages({files[0]}, printer, {"Again", 1, false});
  EXPECT_FALSE(fs::exists(first));  // replaced
  EXPECT_EQ(f.kept(), 1);
  EXPECT_EQ(find_drawn_pages(files, 3), nullptr);

  auto held = find_drawn_pages({files[0]}, 1);
  ASSERT_NE(held, nullptr);
  forget_drawn_pages({files[1], files[2]});  // names none of the entry's files: kept
  EXPECT_NE(find_drawn_pages({files[0]}, 1), nullptr);
  forget_drawn_pages({files[0]});
  EXPECT_EQ(find_drawn_pages({files[0]}, 1), nullptr);
  EXPECT_TRUE(fs::exists(held->path()));  // still read by its holder
  const std::string path = held->path();
  held.reset();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(f.kept(), 0);

  print_pages(files, printer, {"Checks", 1, false});
  forget_drawn_pages();
  EXPECT_EQ(f.kept(), 0);
}

TEST(DrawnPages, AFailedPrintKeepsNothing) {
  Folder f;
  const auto files = write_sheets(f);
  FilePrinter good(f.dir, "Copier", true);
  print_pages(files, good, {"Checks", 1, false});
  CupsPrinter refused("klv-no-such-printer");
  EXPECT_THROW(print_pages({files[0]}, refused, {"x", 1, false}), PrintError);
  EXPECT_EQ(f.kept(), 1);  // the earlier run's pages stay; the refused job's file is gone
  EXPECT_NE(find_drawn_pages(files, 3), nullptr);
}

}  // namespace report_drawn_pages_test
