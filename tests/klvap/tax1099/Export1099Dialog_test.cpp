// The 1099 file export window: each type's file name by year and memory, the header row
// only for the portal files, the folder and names kept in KLSetup.ini on Generate and
// Close (not on the close box), and Generate writing the chosen file.
#include "klvap/tax1099/Export1099Dialog.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "desk_fixture.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/tax1099/Print1099Setup.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Export1099Dialog_test {

namespace {

using namespace desk_test;
namespace fs = std::filesystem;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::tax1099::ExportFileName;
using klvap::tax1099::Module;

// A remembered name gives way to the current year's default only when it is the same type's own
// default with a four-digit year in front. So 2024-1099-NEC.csv becomes 2025-1099-NEC.csv under
// NEC but stays as it is under MISC, and abcd-1099-INT.csv stays because abcd is not a year. An
// empty name gets the default.
TEST(ExportFileName, DefaultsFollowTheYearAndTheUsersNamesStay) {
  struct Case {
    const char *type, *remembered, *expected;
  } cases[] = {{"XML", "", "irstax2025.txt"},          {"XML", "irstax2024.txt", "irstax2025.txt"},
               {"XML", "ours.txt", "ours.txt"},        {"NEC", "", "2025-1099-NEC.csv"},
               {"NEC", "2024-1099-NEC.csv", "2025-1099-NEC.csv"}, {"MISC", "2024-1099-NEC.csv", "2024-1099-NEC.csv"},
               {"INT", "abcd-1099-INT.csv", "abcd-1099-INT.csv"}, {"INT", "payees.csv", "payees.csv"}};
  for (const auto& c : cases) EXPECT_EQ(ExportFileName(c.type, 2025, c.remembered), c.expected) << c.remembered;
}

// Each test starts with a payer, one tagged vendor with 2025 history and an empty output folder,
// then runs the real window against them. The tests read and seed the same ini file that the
// window uses.
class Export1099Dialog : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    ini = klv::rt::clip(INIPATH.str()) + "/KLSetup.ini";
    out = root / "out";
    fs::create_directories(out);
    // The payer record must be read before its fields change, since put() writes back the record
    // that next() made current.
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.FedTaxID = "99-1234567";
    SYS.Address1 = "100 Main St., Suite 4";
    SYS.City = "Boise";
    SYS.State = "ID";
    SYS.Zip = "83702";
    ASSERT_EQ(SYSTEMS.put(), 0);
    // The name is held as last;first, and the portal file test expects the two parts in separate
    // columns.
    add_vendor(30, "Oakes;Pat", 3, 1, "123-45-6789");
    APV.Address = "12 Oak Rd";  // an address in the United States, as the files take it
    APV.City = "Nampa";
    APV.State = "ID";
    APV.Zip = "83651";
    ASSERT_EQ(APVENDOR.put(), 0);
    add_history(30, 2025, "1234.50");
    ToggleTag(TAGQUE, 30);
    // An opener that notes the file it was given.
    opened = root / "opened.txt";
    // The stream is a temporary, so the script is complete and closed before it is made executable
    // and run. The single quotes keep a path with spaces in one piece.
    const fs::path opener = root / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    klvap::SetShellOpener(opener.string());
  }
  // The opener setting outlasts a test, so it is put back here; otherwise later tests would still
  // call this test's script.
  void TearDown() override {
    klvap::SetShellOpener("xdg-open");
    DeskTest::TearDown();
  }
  // A missing key reads as an empty string, the same as a key stored blank.
  std::string get(const char* key) { return klv::rt::getini("Brintacor Kelvora", key, "", ini); }
  std::string ini;
  fs::path out, opened;
};

TEST_F(Export1099Dialog, TheTypeChoosesItsNameAndTheHeaderRowAndGenerateWritesThePortalFile) {
  // Last year's default is stored under the NEC key, so choosing that type must show the name
  // moved on to 2025. The window still opens on XML with its own name.
  ASSERT_TRUE(klv::rt::putini("Brintacor Kelvora", "AP1099NECExportFilename", "2024-1099-NEC.csv", ini));
  // The steps are queued first and play while the dialog call below runs; verify_done() then
  // checks that none were left over.
  ScriptDriver s;
  s.expect_window("1099 File Export")
      .then([](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?TargetFilename").shown()), "irstax2025.txt");
        EXPECT_TRUE(w.control("?IncludeHeaderRow").disabled);
        EXPECT_EQ(klv::rt::clip(Module().FileType1099.str()), "XML");
      })
      .choose("?FileType", 2)
      .then([](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?TargetFilename").shown()), "2025-1099-NEC.csv");
        EXPECT_FALSE(w.control("?IncludeHeaderRow").disabled);
      })
      .tick("?IncludeHeaderRow")
      .type("?TargetFolder", out.string())
      .type("?TaxYear", "2026")  // a default name follows the year and keeps its type
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?TargetFilename").shown()), "2026-1099-NEC.csv"); })
      .type("?TaxYear", "2025")
      .press("?Generate")
      .answer("&OK")
      .close_window();
  klvap::tax1099::Export1099Dialog();
  s.verify_done();
  // The window was left by its close box, so these values can only have been saved by Generate.
  EXPECT_EQ(get("AP1099NECExportFilename"), "2025-1099-NEC.csv");
  EXPECT_EQ(get("AP1099ExportFolder"), out.string());
  const fs::path file = out / "2025-1099-NEC.csv";
  ASSERT_TRUE(fs::exists(file));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits. The file holds taxpayer numbers, so only its owner may read
  // or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.starts_with("Form Type,Tax Year,"));
  // The leading line break shows that the data row starts its own line after the header and that
  // lines end in CR LF.
  EXPECT_NE(text.find("\r\n1099-NEC,2025,EIN,"), std::string::npos);
  // The number loses its dashes, and the vendor's name is split at the semicolon with the first
  // name ahead of the last.
  EXPECT_NE(text.find(",SSN,123456789,I,,,Pat,,Oakes,,US,"), std::string::npos);  // a person
  EXPECT_NE(text.find(",N,1234.50,N,,"), std::string::npos);
  // The desktop is given the file's folder to show, not the file to open.
  std::string shown;
  std::getline(std::ifstream(opened), shown);
  EXPECT_EQ(shown, out.string());
}

// A desktop with no program for the folder: the completion box says so in one sentence and
// no second box follows it.
TEST_F(Export1099Dialog, AFolderTheDesktopCannotShowAddsOneSentenceAndNoSecondBox) {
  // Any opener that exits with a nonzero status will do here; it replaces the one from SetUp.
  const fs::path failing = root / "failing.sh";
  std::ofstream(failing) << "#!/bin/sh\nexit 4\n";
  fs::permissions(failing, fs::perms::owner_all);
  klvap::SetShellOpener(failing.string());
  ScriptDriver s;
  // Only one answer stands between Generate and closing the window, so the script holds no reply
  // for a second box.
  s.expect_window("1099 File Export")
      .choose("?FileType", 2)
      .type("?TargetFolder", out.string())
      .type("?TaxYear", "2025")
      .press("?Generate")
      .answer("&OK", "could not be shown on the desktop; the file is in " + out.string() + ".")
      .close_window();
  klvap::tax1099::Export1099Dialog();
  s.verify_done();
  // Failing to show the folder does not undo the export.
  EXPECT_TRUE(fs::exists(out / "2025-1099-NEC.csv"));
}

// Zero stands for no year chosen. The expected year comes from DeskYear() on today's date, so the
// test does not depend on when it is run.
TEST_F(Export1099Dialog, WithoutAYearFromTheDeskItTakesTheDesksYear) {
  Module().Year = 0;
  const std::string year = std::to_string(klvap::tax1099::DeskYear(klv::rt::today()));
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(klv::rt::clip(w.control("?TaxYear").shown()), year);
     EXPECT_EQ(klv::rt::clip(w.control("?TargetFilename").shown()), "irstax" + year + ".txt");
   }).close_window();
  klvap::tax1099::Export1099Dialog();
  s.verify_done();
}

TEST_F(Export1099Dialog, CloseRemembersTheNameAndFolderAndTheCloseBoxDoesNot) {
  {
    ScriptDriver s;
    s.type("?TargetFilename", "ours.txt").type("?TargetFolder", out.string()).close_window();
    klvap::tax1099::Export1099Dialog();
    s.verify_done();
  }
  // Had the close box saved, this key would hold ours.txt; the key is the XML one because the
  // window opens on that type.
  EXPECT_EQ(get("AP1099XMLExportFilename"), "");
  ScriptDriver s;
  s.type("?TargetFilename", "ours.txt").type("?TargetFolder", out.string()).press("?Close");
  klvap::tax1099::Export1099Dialog();
  s.verify_done();
  EXPECT_EQ(get("AP1099XMLExportFilename"), "ours.txt");
  EXPECT_EQ(get("AP1099ExportFolder"), out.string());
  // A third opening proves that the saved values are read back, and that a name of the user's own
  // is not replaced by the year's default.
  ScriptDriver again;
  again.then([&](Window& w) {
         EXPECT_EQ(klv::rt::clip(w.control("?TargetFilename").shown()), "ours.txt");
         EXPECT_EQ(klv::rt::clip(w.control("?TargetFolder").shown()), out.string());
       }).close_window();
  klvap::tax1099::Export1099Dialog();
  again.verify_done();
}

}  // namespace

}  // namespace tax1099_Export1099Dialog_test
