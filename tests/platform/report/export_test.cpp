// Export of report rows: inner empty cells kept and trailing ones dropped, rows cut at
// their width, the file chosen or cancelled, CSV quoting where needed, and control
// characters never written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/report/export.hpp"
#include "platform/ui/script_driver.hpp"

using namespace klv::report;
using klv::ui::ScriptDriver;
namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test processes running at once apart, but two Folders in one
// process share the same directory, and the first to go removes it for both. Keep one alive at a
// time.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("klvexport-" + std::to_string(getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
};

// Binary mode keeps each \r\n as written, so line ends are compared byte for byte. A file that
// cannot be opened reads as an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Export, RowsKeepInnerEmptyCellsAndDropTrailingOnes) {
  EXPECT_EQ(export_row({"", "", "", "", "Checks to Vendors", ""}), "\t\t\t\tChecks to Vendors");
  EXPECT_EQ(export_row({"1001", "", "Acme", "", ""}), "1001\t\tAcme");
  // A tab inside a cell would look like a cell boundary, so it becomes a space. The \r and the \n
  // are replaced one for one, which gives two spaces.
  EXPECT_EQ(export_row({"a\tb", "line\r\nbreak"}), "a b\tline  break");
  EXPECT_EQ(export_row({"", ""}), "");
  EXPECT_EQ(export_row({}), "");
}

TEST(Export, WritesEachRowOnALineCutAtTheRowWidth) {
  Folder tmp;
  const fs::path file = tmp.dir / "out.txt";
  const std::string long_row(2500, 'x');
  // The rows come already joined, so the tab stays. An empty row still gets its line, and 2500
  // characters are cut to 2000 before the line end.
  write_export({"Company\xE9", "", "a\tb", long_row}, file.string());
  EXPECT_EQ(slurp(file), "Company\xE9\r\n\r\na\tb\r\n" + std::string(2000, 'x') + "\r\n");
  EXPECT_THROW(write_export({"x"}, (tmp.dir / "no" / "such" / "f.txt").string()), ExportError);
}

TEST(Export, TheUserChoosesTheFileOrCancels) {
  Folder tmp;
  const std::string target = (tmp.dir / "register.txt").string();
  std::string file = "AP Check Register.txt";
  {
    ScriptDriver script;
    script.cancel_dialog();
    EXPECT_FALSE(export_rows({"row"}, file));
    EXPECT_EQ(file, "AP Check Register.txt");
    EXPECT_FALSE(fs::exists(target));
  }
  {
    ScriptDriver script;
    script.choose_file(target);
    EXPECT_TRUE(export_rows({"Company", "Title"}, file));
    // The name is passed in as the proposal and comes back as the choice; after the cancel above
    // it was unchanged.
    EXPECT_EQ(file, target);
    EXPECT_EQ(slurp(target), "Company\r\nTitle\r\n");
    EXPECT_NE(script.transcript_text().find("Save to what Filename?"), std::string::npos);
  }
  {
    ScriptDriver script;
    script.choose_file((tmp.dir / "missing" / "x.txt").string()).answer(1, "cannot be written");
    // A missing folder makes write_export throw, but here the result is only false.
    EXPECT_FALSE(export_rows({"row"}, file));
    script.verify_done();
  }
}

TEST(Export, CsvQuotesOnlyWhereNeeded) {
  // A comma, a quote or a line break brings quotes, and inner quotes are doubled. The trailing
  // empty cell stays, as the final comma.
  EXPECT_EQ(csv_row({"plain", "a,b", "say \"hi\"", "two\nlines", ""}), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",");
  Folder tmp;
  write_csv({{"Vendor", "Amount"}, {"Acme, Inc.", "1,250.00"}}, (tmp.dir / "l.csv").string());
  EXPECT_EQ(slurp(tmp.dir / "l.csv"), "Vendor,Amount\r\n\"Acme, Inc.\",\"1,250.00\"\r\n");
}

// A name stored with control characters (a bell, an escape sequence) reaches neither
// export with them.
TEST(Export, ControlCharactersAreNeverWritten) {
  Folder tmp;
  const std::string name = "Acme\x07 Supply\x1B[31m\x7F";
  // The second row skips export_row, so write_export itself must drop \x01 and turn the line break
  // into two spaces, or one row would become two lines.
  write_export({export_row({"1001", name}), "raw\x01\r\nrow"}, (tmp.dir / "r.txt").string());
  EXPECT_EQ(slurp(tmp.dir / "r.txt"), "1001\tAcme Supply[31m\r\nraw  row\r\n");
  // CSV keeps a line break inside a quoted cell; only the escape character goes.
  write_csv({{"1001", name, "two\r\nlines\x1B"}}, (tmp.dir / "r.csv").string());
  EXPECT_EQ(slurp(tmp.dir / "r.csv"), "1001,Acme Supply[31m,\"two\r\nlines\"\r\n");
}
