// Printing pages to a file printer: copies repeated or counted, pages in order, nothing to
// print and unreadable pages, an unknown CUPS destination refused, and the printer chosen
// through the dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_print_test {

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("klvprint-" + std::to_string(getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
};

std::vector<std::string> write_pages(const fs::path& dir, int n) {
  std::vector<std::string> files;
  for (int i = 1; i <= n; ++i) {
    Page p;
    p.number = i;
    p.items.push_back(TextRun{500, 500, 6000, 300, "Sheet" + std::to_string(i) + std::string(" of ") + PAGE_COUNT_MARK,
                              Font{}, Justify::Left, 0});
    files.push_back((dir / ("p" + std::to_string(i))).string());
    write_page_file(files.back(), p);
  }
  return files;
}

// The PDF's text, page by page, through poppler's pdftotext.
std::string pdf_text(const std::string& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

std::vector<std::string> sheets(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = text.find("Sheet"); at != std::string::npos; at = text.find("Sheet", at + 1))
    out.push_back(text.substr(at, text.find('\n', at) - at));
  return out;
}

}  // namespace

TEST(Print, HandleCopiesRepeatsTheListOrEachPage) {
  const std::vector<std::string> pages{"a", "b"};
  struct Case {
    int copies;
    bool collate;
    std::vector<std::string> want;
  };
  for (const Case& c : {Case{1, false, {"a", "b"}}, Case{0, true, {"a", "b"}}, Case{3, true, {"a", "b", "a", "b", "a", "b"}},
                        Case{2, false, {"a", "a", "b", "b"}}}) {
    EXPECT_EQ(handle_copies(pages, c.copies, c.collate), c.want) << c.copies << " " << c.collate;
  }
}

TEST(Print, APrinterWithoutCopiesGetsThePagesRepeatedInOrder) {
  Folder tmp;
  auto files = write_pages(tmp.dir, 2);
  FilePrinter printer(tmp.dir.string());
  EXPECT_EQ(print_pages(files, printer, {"Check Register", 2, true}), 1);
  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_EQ(printer.jobs()[0].job.copies, 1);  // the copies are in the file
  EXPECT_EQ(printer.jobs()[0].job.title, "Check Register");
  // Page counts stay the run's: "of 2", not "of 4".
  EXPECT_EQ(sheets(pdf_text(printer.jobs()[0].path)),
            (std::vector<std::string>{"Sheet1 of 2", "Sheet2 of 2", "Sheet1 of 2", "Sheet2 of 2"}));

  print_pages(files, printer, {"Uncollated", 2, false});
  EXPECT_EQ(sheets(pdf_text(printer.jobs()[1].path)),
            (std::vector<std::string>{"Sheet1 of 2", "Sheet1 of 2", "Sheet2 of 2", "Sheet2 of 2"}));
}

TEST(Print, APrinterThatMakesCopiesGetsThePagesOnceWithTheCount) {
  Folder tmp;
  auto files = write_pages(tmp.dir, 2);
  FilePrinter printer(tmp.dir.string(), "Copier", true);
  print_pages(files, printer, {"Aging", 3, true});
  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_EQ(printer.jobs()[0].job.copies, 3);
  EXPECT_TRUE(printer.jobs()[0].job.collate);
  EXPECT_EQ(sheets(pdf_text(printer.jobs()[0].path)).size(), 2u);
}

TEST(Print, NothingToPrintAndUnreadablePages) {
  Folder tmp;
  FilePrinter printer(tmp.dir.string());
  EXPECT_EQ(print_pages({}, printer, {}), 0);
  EXPECT_TRUE(printer.jobs().empty());
  EXPECT_THROW(print_pages({(tmp.dir / "missing").string()}, printer, {}), PrintError);
  EXPECT_TRUE(printer.jobs().empty());
}

TEST(Print, AnUnknownCupsDestinationIsRefused) {
  Folder tmp;
  auto files = write_pages(tmp.dir, 1);
  CupsPrinter printer("klv-no-such-printer");
  EXPECT_EQ(printer.name(), "klv-no-such-printer");
  EXPECT_THROW(print_pages(files, printer, {"x", 1, false}), PrintError);
}

TEST(Print, ThePrinterIsChosenThroughThePrinterDialog) {
  std::string printer = "Office";
  {
    klv::ui::ScriptDriver script;
    script.cancel_dialog();
    EXPECT_EQ(choose_printer(printer), nullptr);
    EXPECT_EQ(printer, "Office");
  }
  klv::ui::ScriptDriver script;
  script.choose_printer("Checks/MICR");
  auto chosen = choose_printer(printer);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->name(), "Checks/MICR");
  EXPECT_EQ(printer, "Checks/MICR");
  EXPECT_NE(script.transcript_text().find("Report Destination"), std::string::npos) << script.transcript_text();
}

}  // namespace report_print_test
