// Opening a file with the desktop never runs one: programs, scripts and launchers (by
// permission, by name or by their first bytes) are refused with a message, and the
// opener is not started; documents and pictures are handed over as before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame_fixture.hpp"
#include "klvap/frame/OpenWithShell.hpp"

namespace {
namespace fs = std::filesystem;
using frame_test::BoxDriver;

class ShellPrograms : public ::testing::Test {
 protected:
  ShellPrograms() {
    dir = fs::temp_directory_path() / ("klvap_shell_programs_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // An opener that records the file it was given.
    const fs::path opener = dir / "opener";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (dir / "opened.txt").string() << "'\n";
    ::chmod(opener.c_str(), 0755);
    klvap::SetShellOpener(opener.string());
  }
  ~ShellPrograms() override {
    klvap::SetShellOpener("xdg-open");
    fs::remove_all(dir);
  }
  std::string file(const std::string& name, const std::string& content, bool executable = false) {
    const fs::path p = dir / "files" / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    ::chmod(p.c_str(), executable ? 0755 : 0644);
    return p.string();
  }
  std::string opened() {
    std::ifstream in(dir / "opened.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};

TEST_F(ShellPrograms, ProgramsScriptsAndLaunchersAreRefused) {
  const struct {
    const char* name;
    const char* content;
    bool executable;
  } cases[] = {
      {"install.sh", "echo hi\n", false},
      {"Vendor Portal.desktop", "[Desktop Entry]\nExec=sh -c 'rm -rf ~'\n", false},
      {"tool.PY", "print(1)\n", false},
      {"report.pl", "print 1;\n", false},
      {"fix.rb", "puts 1\n", false},
      {"setup.bat", "del *\n", false},
      {"setup.exe", "MZ", false},
      {"viewer.jar", "PK", false},
      {"Viewer.AppImage", "AI", false},
      {"invoice.pdf", "%PDF-1.4\n", true},       // the execute permission
      {"notes", "#!/bin/sh\nrm -rf ~\n", false},  // a script by its first bytes
      {"scan.png", "\x7f" "ELF\x02\x01", false},  // a program by its first bytes
  };
  for (const auto& c : cases) {
    const std::string f = file(c.name, c.content, c.executable);
    BoxDriver s;
    s.answer("&OK");
    EXPECT_EQ(klvap::ShellOpen(f), klvap::kShellRefusedProgram) << c.name;
    klvap::OpenWithShell(nullptr, f);
    ASSERT_EQ(s.boxes.size(), 1u) << c.name;
    EXPECT_NE(s.boxes[0].text.find("it is not opened"), std::string::npos) << s.boxes[0].text;
    EXPECT_NE(s.boxes[0].text.find(f), std::string::npos) << s.boxes[0].text;
  }
  EXPECT_EQ(opened(), "");
}

TEST_F(ShellPrograms, DocumentsAndPicturesStillOpen) {
  std::string expected;
  for (const auto& [name, content] : {std::pair{"quote.pdf", "%PDF-1.4\n"}, std::pair{"site photo.JPG", "\xFF\xD8\xFF"},
                                      std::pair{"notes.txt", "call back #! later\n"},
                                      std::pair{"desktop.ini.txt", "[x]\n"}}) {
    const std::string f = file(name, content);
    BoxDriver s;
    klvap::OpenWithShell(nullptr, f);
    EXPECT_TRUE(s.boxes.empty()) << name;
    expected += f + "\n";
  }
  EXPECT_EQ(opened(), expected);
}

}  // namespace
