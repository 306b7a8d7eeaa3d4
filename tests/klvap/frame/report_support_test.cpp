// Report support: display strings, temporary page files, opening files with their program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame_fixture.hpp"
#include "klvap/frame/LoadReportDisplayStrings.hpp"
#include "klvap/frame/MakeTempPageFileName.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "platform/rt/ini.hpp"

namespace {
namespace fs = std::filesystem;
using frame_test::BoxDriver;

struct Folder {
  fs::path path;
  explicit Folder(const char* name) {
    path = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LoadReportDisplayStrings, DefaultsWithoutAnIniFile) {
  Folder f("klvap_rds");
  klv::rt::set_bare_ini_folder(f.path.string());
  klvap::LoadReportDisplayStrings("CPCSRPTS.INI", "", "Preview", "Do you wish to PREVIEW this Report?");
  const auto& s = klvap::ReportStrings;
  EXPECT_EQ(s.ProgWinTitlePrvw, "Generating Report");
  EXPECT_EQ(s.ProgWinUsrText, "");
  EXPECT_EQ(s.AskPrvwDialogTitle, "Preview");
  EXPECT_EQ(s.AskPrvwDialogText, "Do you wish to PREVIEW this Report?");
  EXPECT_EQ(s.CancelPrvwPartialText, "Report Cancellation Requested!||Preview Report generated so far?");
  EXPECT_EQ(s.NoDfltPrtrText,
            "Warning:  No DEFAULT Printer Driver Found!||Printing may not occur correctly (or at all)|without a "
            "Default printer assigned.||Use CONTROL PANEL (PRINTERS) to set a|printer as your Default.||Continue "
            "with report anyway?");
  EXPECT_EQ(s.AsciiOutMasks, "Text|*.TXT|All Files|*.*");
  EXPECT_EQ(s.ButtonYesNoIgnore, "&Yes|&No|&Ignore");
  EXPECT_EQ(s.ButtonOk, "&Ok");
  klv::rt::set_bare_ini_folder("");
}

TEST(LoadReportDisplayStrings, ReadsTheSectionAndCutsToCapacity) {
  Folder f("klvap_rds2");
  klv::rt::set_bare_ini_folder(f.path.string());
  const std::string long_text(80, 'x');
  write_file(f.file("CPCSRPTS.INI"), "[DISPLAY STRINGS 2.0]\r\nProgWinTitlePrvw=Building the Report\r\nButtonOk=&OK\r\n"
                                     "ProgWinPctText=" + long_text + "\r\nCancelPrvwPartialText=" + long_text + "\r\n");
  write_file(f.file("WIN.INI"), "[DISPLAY STRINGS 2.0]\r\nNothingToPrntText=Nothing at all.\r\n");
  klvap::LoadReportDisplayStrings("CPCSRPTS.INI   ", "", "Preview", "Do you wish to PREVIEW this Report?");
  const auto& s = klvap::ReportStrings;
  EXPECT_EQ(s.ProgWinTitlePrvw, "Building the Report");
  EXPECT_EQ(s.ButtonOk, "&OK");
  EXPECT_EQ(s.ProgWinPctText, long_text.substr(0, 63));
  EXPECT_EQ(s.CancelPrvwPartialText, long_text);  // room for 127
  EXPECT_EQ(s.NothingToPrntText, "Nothing to Print.");
  // Spaces only: WIN.INI.
  klvap::LoadReportDisplayStrings("    ", "Users", "Preview", "Question");
  EXPECT_EQ(s.NothingToPrntText, "Nothing at all.");
  EXPECT_EQ(s.ProgWinTitlePrvw, "Generating Report");
  EXPECT_EQ(s.ProgWinUsrText, "Users");
  EXPECT_EQ(s.AskPrvwDialogText, "Question");
  klv::rt::set_bare_ini_folder("");
}

TEST(MakeTempPageFileName, EveryPageGetsAFileOfItsOwnAndNoPageIsOverwritten) {
  Folder f("klvap_pages");
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", f.path.c_str(), 1);
  const std::string a = klvap::MakeTempPageFileName(1);
  const std::string b = klvap::MakeTempPageFileName(2);
  write_file(a, "page one");
  // The same page number again at once (another report, or the same hundredth of
  // another day): a new file; the first report's page keeps its content.
  const std::string c = klvap::MakeTempPageFileName(1);
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(fs::path(a).parent_path(), f.path);
  EXPECT_TRUE(fs::exists(b));
  EXPECT_EQ(fs::file_size(c), 0u);
  EXPECT_EQ(read_file(a), "page one");
  EXPECT_EQ(klvap::TempPageFileName, c);
  // A folder that cannot take the file: a name all the same.
  setenv("TMPDIR", f.file("missing").c_str(), 1);
  const std::string d = klvap::MakeTempPageFileName(12345);
  EXPECT_FALSE(d.empty());
  EXPECT_FALSE(fs::exists(d));
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

class OpenWithShellTest : public ::testing::Test {
 protected:
  OpenWithShellTest() : f("klvap_shell") {}
  ~OpenWithShellTest() override { klvap::SetShellOpener("xdg-open"); }
  // An opener that writes its arguments, one a line, and exits with `status`.
  void opener(int status) {
    const std::string script = f.file("opener.sh");
    write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + f.file("args.txt") +
                           "'\nexit " + std::to_string(status) + "\n");
    ::chmod(script.c_str(), 0755);
    klvap::SetShellOpener(script);
  }
  Folder f;
};

TEST_F(OpenWithShellTest, HandsTheFileOverAsOneArgument) {
  opener(0);
  const std::string doc = f.file("Invoice 12; rm -rf $HOME 'x'.pdf");
  write_file(doc, "%PDF");
  BoxDriver script;
  klvap::OpenWithShell(nullptr, doc + "   ");
  EXPECT_TRUE(script.boxes.empty());
  EXPECT_EQ(read_file(f.file("args.txt")), doc + "\n");
  klvap::OpenWithShell(nullptr, "https://www.irs.gov/filing");
  EXPECT_EQ(read_file(f.file("args.txt")), "https://www.irs.gov/filing\n");
}

TEST_F(OpenWithShellTest, FailuresAreExplainedWithTheFile) {
  const std::string doc = f.file("check.pdf");
  write_file(doc, "%PDF");
  struct Case {
    int opener_status;  // -1: no opener installed
    std::string file;
    std::string text;
  };
  const Case cases[] = {
      {4, doc, "No program associated with this file"},
      {3, doc, "No program associated with this file"},
      {2, doc, "File not found"},
      {1, doc, "Out of memory or file is corrupt when running program"},
      {0, f.file("gone.pdf"), "File not found"},
      {0, f.file("no folder/gone.pdf"), "Path not found"},
      {-1, doc, "No program associated with this file"},
  };
  for (const Case& c : cases) {
    if (c.opener_status < 0)
      klvap::SetShellOpener(f.file("not-installed"));
    else
      opener(c.opener_status);
    BoxDriver script;
    script.answer("&OK");
    klvap::OpenWithShell(nullptr, c.file);
    ASSERT_EQ(script.boxes.size(), 1u) << c.text;
    EXPECT_EQ(script.boxes[0].text, c.text + "\r\n" + c.file);
    EXPECT_EQ(script.boxes[0].title, "");
    EXPECT_EQ(script.boxes[0].icon, klv::ui::MessageIcon::None);
    EXPECT_EQ(script.boxes[0].buttons, std::vector<std::string>{"&OK"});
  }
}

TEST(OpenWithShell, ResultsWithoutATextShowNothing) {
  EXPECT_EQ(klvap::ShellErrorText(31), "No program associated with this file");
  EXPECT_EQ(klvap::ShellErrorText(11), "Invalid program file.  Non Windows or corrupt .exe file");
  EXPECT_EQ(klvap::ShellErrorText(27), "");
  EXPECT_EQ(klvap::ShellErrorText(33), "");
}
}  // namespace
