// Ini files by the profile rules: reading, defaults and creation, folders not made, writes
// that keep the rest, Windows-1252 and UTF-8 files, Windows-style names, the manager's
// entries and window places, and damaged entries ignored.
#include "platform/rt/ini.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace klv::rt {
namespace {

namespace fs = std::filesystem;

class IniTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "klv_ini_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    set_bare_ini_folder("");
    fs::remove_all(dir);
  }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};

const char* const kSample =
    "; suite settings\r\n"
    "[Brintacor Kelvora]\r\n"
    "  Check Language =  English  \r\n"
    "AttachmentCaption=\"F\"\r\n"
    "Quoted=' padded '\r\n"
    "Empty=\r\n"
    "not an entry\r\n"
    "\r\n"
    "[Other]\n"          // a line written elsewhere with LF only
    "APVendors=10\n"
    "[brintacor kelvora]\r\n"
    "Check Language=French\r\n";

TEST_F(IniTest, ReadsByTheProfileRules) {
  write("KLSetup.ini", kSample);
  IniFile ini(file("KLSetup.ini"));
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {"Brintacor Kelvora", "Check Language", "x", "English"},   // blanks around key and value
      {"BRINTACOR KELVORA", "check language", "x", "English"},   // case-insensitive; first section wins
      {"  Brintacor Kelvora ", "Check Language", "x", "English"}, // blanks around the section name
      {"Brintacor Kelvora", "AttachmentCaption", "x", "F"},      // double quotes removed
      {"Brintacor Kelvora", "Quoted", "x", " padded "},         // single quotes removed, inner blanks kept
      {"Brintacor Kelvora", "Empty", "x", ""},                   // present and empty: not the default
      {"Brintacor Kelvora", "not an entry", "x", "x"},           // a line without '=' is no key
      {"Brintacor Kelvora", "; suite settings", "x", "x"},
      {"Other", "APVendors", "11", "10"},                        // LF line ends read too
      {"Other", "Missing", "1   ", "1"},                         // default without trailing blanks
      {"Missing", "APVendors", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.get(c.section, c.key, c.def), c.expected) << c.section << " / " << c.key;
  EXPECT_EQ(ini.get("Other", "Empty", "x"), "x");
}

TEST_F(IniTest, MissingFileGivesDefaultsAndIsCreatedOnWrite) {
  IniFile ini(file("new.ini"));
  EXPECT_EQ(ini.get("S", "K", "dflt"), "dflt");
  EXPECT_TRUE(ini.remove("S", "K")); // nothing to remove: no file is made
  EXPECT_FALSE(fs::exists(file("new.ini")));
  ASSERT_TRUE(ini.put("S", "K", "v"));
  EXPECT_EQ(read("new.ini"), "[S]\r\nK=v\r\n");
  EXPECT_EQ(ini.get("s", "k", "dflt"), "v");
}

TEST_F(IniTest, MissingFolderIsNotCreated) {
  IniFile ini(file("no/such/folder/x.ini"));
  EXPECT_FALSE(ini.put("S", "K", "v"));
  EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(IniTest, WritingKeepsEverythingElse) {
  write("k.ini",
        "; header comment\r\n"
        "[A]\r\n"
        "one=1\r\n"
        "; comment in A\r\n"
        "two = 2\r\n"
        "\r\n"
        "[B]\n"
        "x=y\n");
  IniFile ini(file("k.ini"));
  ASSERT_TRUE(ini.put("a", "TWO", "22"));      // existing key: its line only, key spelt as in the file
  ASSERT_TRUE(ini.put("A", "three", "3   "));  // new key after the section's last line, before the blank
  ASSERT_TRUE(ini.put("C", "z", "w\r\nq=1")); // new section at the end; value ends at a line break
  EXPECT_EQ(read("k.ini"),
            "; header comment\r\n"
            "[A]\r\n"
            "one=1\r\n"
            "; comment in A\r\n"
            "two=22\r\n"
            "three=3\r\n"
            "\r\n"
            "[B]\r\n"
            "x=y\r\n"
            "\r\n"
            "[C]\r\n"
            "z=w\r\n");
  ASSERT_TRUE(ini.remove("A", "ONE"));
  ASSERT_TRUE(ini.remove_section("b"));
  EXPECT_EQ(read("k.ini"),
            "; header comment\r\n"
            "[A]\r\n"
            "; comment in A\r\n"
            "two=22\r\n"
            "three=3\r\n"
            "\r\n"
            "[C]\r\n"
            "z=w\r\n");
  // Nothing left behind by the atomic writes.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(IniTest, ValuesAreWindows1252Bytes) {
  IniFile ini(file("cp.ini"));
  const std::string value = "Caf\xE9 \x95 \x80"; // e acute, bullet, euro
  ASSERT_TRUE(ini.put("Caf\xE9", "Na\xEFve", value));
  EXPECT_EQ(ini.get("CAF\xC9", "NA\xCFVE"), value); // upper-case accented letters match
  EXPECT_EQ(read("cp.ini"), "[Caf\xE9]\r\nNa\xEFve=" + value + "\r\n");
}

TEST_F(IniTest, FileSavedAsUtf8WithMarkStaysUtf8) {
  write("u.ini", "\xEF\xBB\xBF[S]\r\nName=Caf\xC3\xA9\r\n");
  IniFile ini(file("u.ini"));
  EXPECT_EQ(ini.get("S", "Name"), "Caf\xE9");
  ASSERT_TRUE(ini.put("S", "Dash", "\x96"));
  EXPECT_EQ(read("u.ini"), "\xEF\xBB\xBF[S]\r\nName=Caf\xC3\xA9\r\nDash=\xE2\x80\x93\r\n");
}

TEST_F(IniTest, FileNamesTheWindowsWay) {
  write("KLSetup.ini", "[S]\r\nK=found\r\n");
  // Backslashes separate folders; the name's letter case does not matter.
  EXPECT_EQ(getini("S", "K", "d", dir.string() + "\\klsetup.INI"), "found");
  ASSERT_TRUE(putini("S", "K", "changed", dir.string() + "\\KLSETUP.ini"));
  EXPECT_EQ(read("KLSetup.ini"), "[S]\r\nK=changed\r\n");
  EXPECT_FALSE(fs::exists(file("KLSETUP.ini")));

  // Bare names and the blank name are looked up in the bare-name folder.
  set_bare_ini_folder(dir.string());
  EXPECT_EQ(getini("S", "K", "d", "KLSetup.ini"), "changed");
  ASSERT_TRUE(putini("Display", "Key", "v", "   "));
  EXPECT_EQ(read("WIN.INI"), "[Display]\r\nKey=v\r\n");
  EXPECT_EQ(resolve_ini_path(".\\klvap.INI"), "./klvap.INI");
}

TEST_F(IniTest, ManagerEntriesAndWindowPlaces) {
  IniManager mgr;
  EXPECT_EQ(mgr.Fetch("S", "K", "d"), "d"); // not initialised: defaults, no writes
  EXPECT_FALSE(mgr.Update("S", "K", "v"));

  mgr.Init(file("klvap.INI"));
  EXPECT_TRUE(mgr.Update("Settings", "Zoom", "2"));
  EXPECT_EQ(mgr.Fetch("settings", "zoom", "1"), "2");

  WindowPlacement place{10, 20, 300, 200, false};
  EXPECT_FALSE(mgr.FetchWindow("BrowseErrQue", place)); // nothing saved: unchanged
  EXPECT_EQ(place.x, 10);

  ASSERT_TRUE(mgr.UpdateWindow("BrowseErrQue", {-5, 40, 410, 250, true}));
  EXPECT_EQ(read("klvap.INI"),
            "[Settings]\r\nZoom=2\r\n\r\n"
            "[BrowseErrQue]\r\nXPos=-5\r\nYPos=40\r\nWidth=410\r\nHeight=250\r\nMaximized=1\r\n");
  WindowPlacement back;
  ASSERT_TRUE(mgr.FetchWindow("browseerrque", back));
  EXPECT_EQ(back.x, -5);
  EXPECT_EQ(back.y, 40);
  EXPECT_EQ(back.width, 410);
  EXPECT_EQ(back.height, 250);
  EXPECT_TRUE(back.maximized);

  mgr.Kill();
  EXPECT_EQ(mgr.Fetch("Settings", "Zoom", "1"), "1");
}

TEST_F(IniTest, ManagerKeepsItsFileWhenTheCurrentFolderChanges) {
  const fs::path before = fs::current_path();
  fs::create_directory(dir / "elsewhere");
  fs::current_path(dir);
  IniManager mgr(".\\klvap.INI");
  fs::current_path(dir / "elsewhere");
  const bool ok = mgr.Update("S", "K", "v");
  fs::current_path(before);
  ASSERT_TRUE(ok);
  EXPECT_EQ(read("klvap.INI"), "[S]\r\nK=v\r\n");
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "klvap.INI"));
}

TEST_F(IniTest, DamagedWindowEntriesAreIgnored) {
  write("w.ini",
        "[OnlyX]\r\nXPos=5\r\n"
        "[BadY]\r\nXPos=5\r\nYPos=abc\r\n"
        "[BadSize]\r\nXPos=5\r\nYPos=6\r\nWidth=0\r\nHeight=12x\r\n"
        "[Huge]\r\nXPos=99999999999\r\nYPos=1\r\n");
  IniManager mgr(file("w.ini"));
  for (const char* proc : {"OnlyX", "BadY", "Huge"}) {
    WindowPlacement p{1, 2, 3, 4, false};
    EXPECT_FALSE(mgr.FetchWindow(proc, p)) << proc;
    EXPECT_EQ(p.x, 1) << proc;
  }
  WindowPlacement p{1, 2, 3, 4, true};
  ASSERT_TRUE(mgr.FetchWindow("BadSize", p));
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
  EXPECT_EQ(p.width, 3);  // 0 is no size
  EXPECT_EQ(p.height, 4); // not a number
  EXPECT_TRUE(p.maximized);
}

} // namespace
} // namespace klv::rt
