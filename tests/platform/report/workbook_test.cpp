// Workbooks written, then read back from the unzipped file by tests/platform/report/xlsx_cells.py.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/report/workbook.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_workbook_test {

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path dir;
  Folder() {
    char tmpl[] = "/tmp/klvbookXXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  ~Folder() { fs::remove_all(dir); }
};

std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What the reader finds in the file: sheet names, and for sheet `sheet` its merges,
// columns and the cells asked for.
std::string read_back(const std::string& path, int sheet, const std::vector<std::string>& cells) {
  const char* data = std::getenv("KLV_TEST_DATA");
  const fs::path script = fs::path(data ? data : "tests/data").parent_path() / "platform" / "report" / "xlsx_cells.py";
  std::string cmd = "python3 " + shell_quoted(script.string()) + " " + shell_quoted(path) + " " + std::to_string(sheet);
  for (const auto& c : cells) cmd += " " + c;
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

}  // namespace

TEST(Workbook, ASheetLaidOutLikeAPurchaseOrderReadsBack) {
  Folder folder;
  Workbook book;
  book.add_sheet("PO# 1044");
  book.set_column_width("A", "", 2).set_column_width("B", "F", 11.57).set_column_width("G", "", 14.57);
  book.merge("G1:I1").font_size("G1:I1", 24).bold("G1:I1").align("G1:I1", CellAlign::Center);
  book.write("G1", "PURCHASE ORDER");
  // Styles given in any order add up on each cell; the value may come first or last.
  book.write("I21", 1234.5);
  book.borders("B20:I21", BORDER_ALL);
  book.decimals("H21:I21", 2).align("H21:I21", CellAlign::Right);
  book.decimals("C21", 3).align("C21", CellAlign::Right).write("C21", 2.5);
  book.merge("D21:F21").write("D21", "Copper pipe \xBD inch");  // Windows-1252 one half
  book.borders("C15:E15", BORDER_BOTTOM).merge("C15:E15").write("C15", "Pat Lee");
  book.add_sheet("po# 1044");  // the same name in another case
  book.write("A1", "second");

  const std::string path = book.save(folder.dir.string(), "Purchase Orders");
  EXPECT_EQ(path, (folder.dir / "Purchase Orders.xlsx").string());
  const std::string out = read_back(path, 1, {"G1", "H1", "I21", "C21", "D21", "B20", "E20", "B21", "E15", "C15"});
  for (const char* line : {
           "sheet PO# 1044",
           "sheet po# 1044 (2)",
           "merge G1:I1",
           "merge D21:F21",
           "merge C15:E15",
           "col 1 1 2.71",
           "col 2 2 12.29",
           "col 6 6 12.29",
           "col 7 7 15.29",
           "G1 PURCHASE ORDER | bold=1 size=24 align=center fmt=general border=-",
           "I21 1234.5 | bold=0 size=11 align=right fmt=#,##0.00 border=LTBR",
           "C21 2.5 | bold=0 size=11 align=right fmt=#,##0.000 border=LTBR",
           "D21 Copper pipe \xC2\xBD inch | bold=0 size=11 align=general fmt=general border=LTBR",
           "B20  | bold=0 size=11 align=general fmt=general border=LTBR",
           "E20  | bold=0 size=11 align=general fmt=general border=LTBR",
           "B21  | bold=0 size=11 align=general fmt=general border=LTBR",
           "E15  | bold=0 size=11 align=general fmt=general border=B",
           "C15 Pat Lee | bold=0 size=11 align=general fmt=general border=B",
       }) {
    EXPECT_TRUE(has_line(out, line)) << line << "\n---\n" << out;
  }
  EXPECT_TRUE(has_line(read_back(path, 2, {"A1"}), "A1 second | bold=0 size=11 align=general fmt=general border=-"));
}

TEST(Workbook, NamesFromDataAreMadeSafeAndTheFileStaysInItsFolder) {
  struct Case {
    const char* given;
    const char* sheet;
    const char* file;
  } cases[] = {
      {"PO# 10/44", "PO# 10_44", "PO# 10-44.xlsx"},
      {"../../etc/passwd", ".._.._etc_passwd", "-..-etc-passwd.xlsx"},
      {"'Quote'", "Quote", "'Quote'.xlsx"},
      {"a:b*c?d[e]f\\g", "a_b_c_d_e_f_g", "a-b-c-d[e]f-g.xlsx"},
      {"   ", "Sheet", "Workbook.xlsx"},
      {"Line\r\nbreak", "Linebreak", "Linebreak.xlsx"},
      {"A name longer than thirty-one characters in all", "A name longer than thirty-one c",
       "A name longer than thirty-one characters in all.xlsx"},
  };
  Folder folder;
  Workbook book;
  for (const auto& c : cases) {
    EXPECT_EQ(safe_sheet_name(c.given), c.sheet) << c.given;
    book.add_sheet(c.given);
  }
  std::string saved;
  for (const auto& c : cases) {
    saved = book.save(folder.dir.string(), c.given);
    EXPECT_EQ(fs::path(saved).parent_path(), folder.dir) << c.given;
    EXPECT_EQ(fs::path(saved).filename().string(), c.file) << c.given;
  }
  // Nothing but the workbooks is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.dir), fs::directory_iterator()), std::ssize(cases));
  const std::string out = read_back(saved, 1, {});
  for (const auto& c : cases) EXPECT_TRUE(has_line(out, std::string("sheet ") + c.sheet)) << c.given << "\n" << out;
  EXPECT_EQ(safe_file_name("..hidden"), "hidden");
}

TEST(Workbook, SavingReplacesAFileOrLinkAndRefusesBadInput) {
  Folder folder;
  const fs::path elsewhere = folder.dir / "elsewhere.txt";
  std::ofstream(elsewhere) << "keep me";
  fs::create_symlink(elsewhere, folder.dir / "Book.xlsx");
  Workbook book;  // no sheet: one blank sheet is written
  const fs::path saved = book.save(folder.dir.string(), "Book.xlsx");
  EXPECT_FALSE(fs::is_symlink(saved));
  EXPECT_TRUE(has_line(read_back(saved.string(), 1, {}), "sheet Sheet1"));
  std::ifstream in(elsewhere);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "keep me");

  for (const char* bad : {"", "1A", "A0", "A", "XFE1", "A1048577", "A1B", "A-1"})
    EXPECT_THROW(parse_cell(bad), WorkbookError) << bad;
  EXPECT_EQ(parse_cell("XFD1048576").col, 16383);
  EXPECT_EQ(parse_cell("aa10").col, 26);
  EXPECT_THROW(book.write("Z", "x"), WorkbookError);
  EXPECT_THROW(book.select_sheet(3), WorkbookError);
  EXPECT_THROW(book.save((folder.dir / "missing").string(), "x"), WorkbookError);
}

}  // namespace report_workbook_test
