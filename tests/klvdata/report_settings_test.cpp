// The report settings of a company's ini file: colours read in decimal or hex (others
// refused), read when a company opens and reset when it closes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/ini.hpp"

using namespace klvdata;
namespace fs = std::filesystem;

namespace {

struct TempIni {
  fs::path dir;
  TempIni() {
    char tmpl[] = "/tmp/klvrptsetXXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  ~TempIni() { fs::remove_all(dir); }
  klv::rt::IniFile ini() const { return klv::rt::IniFile((dir / "company.ini").string()); }
};

}  // namespace

TEST(ReportSettings, ColoursReadDecimalOrHexAndRefuseOthers) {
  struct Case {
    const char* text;
    Long expected;  // the shading colour after reading (default -1)
  } cases[] = {
      {"255", 255}, {"0x00FF00", 0x00FF00}, {" 16 ", 16}, {"-1", -1},
      {"", -1}, {"red", -1}, {"12abc", -1}, {"-5", -1}, {"0x1000000", -1},
  };
  for (const auto& c : cases) {
    TempIni t;
    auto ini = t.ini();
    ResetReportSettings();
    if (*c.text) {
      ASSERT_TRUE(ini.put("Reports", "ShadingColor", c.text));
    }
    LoadReportSettings(ini);
    EXPECT_EQ(REPORTSHADINGCOLOR, c.expected) << c.text;
  }
}

TEST(ReportSettings, OpeningACompanyReadsItsReportSettingsAndClosingResetsThem) {
  TempIni t;
  const fs::path folder = t.dir / "co";
  create_company(folder, NewCompany{"Test Builders"});
  close_company();
  {
    klv::rt::IniFile ini((folder / CompanyIniName).string());
    ASSERT_TRUE(ini.put("Reports", "TitleColor", "128"));
    ASSERT_TRUE(ini.put("Reports", "FooterColor", "0x0000FF"));
    ASSERT_TRUE(ini.put("Reports", "FooterMessage", "Printed for internal use"));
    ASSERT_TRUE(ini.put("Reports", "MailTo", "ap@example.com"));
    ASSERT_TRUE(ini.put("Reports", "MailToName", "Accounts"));
    ASSERT_TRUE(ini.put("Reports", "MailSubject", "Your report"));
  }
  PdfRequested = 1;
  ViewPdfAfterCreate = 1;
  open_company(folder);
  EXPECT_EQ(REPORTTITLECOLOR, 128);
  EXPECT_EQ(REPORTSHADINGCOLOR, -1);
  EXPECT_EQ(REPORTFOOTERCOLOR, 0xFF);
  EXPECT_EQ(REPORTFOOTERMESSAGE.clipped(), "Printed for internal use");
  EXPECT_EQ(MM::ToAddress.clipped(), "ap@example.com");
  EXPECT_EQ(MM::ToName.clipped(), "Accounts");
  EXPECT_EQ(MM::Subject.clipped(), "Your report");
  // A company opened starts with no PDF asked for.
  EXPECT_EQ(PdfRequested, 0);
  EXPECT_EQ(ViewPdfAfterCreate, 0);
  close_company();
  EXPECT_TRUE(REPORTFOOTERMESSAGE.blank());
  EXPECT_TRUE(MM::ToAddress.blank());
  EXPECT_EQ(REPORTFOOTERCOLOR, 0);
}
