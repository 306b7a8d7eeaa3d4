// The check number forms and the MICR line, the format table, the stub values of
// SetModuleVariables, the print height and the run ids of APCPRINT rows.
#include "check_fixture.hpp"
#include "klvap/checks/CheckFormats.hpp"
#include "klvap/checks/PrintAPLaser.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;

TEST(CheckNumbers, LongNumberAndMicrLine) {
  struct Row {
    const char* number;
    const char* routing;
    const char* account;
    const char* long_number;
    const char* micr;
  };
  const Row rows[] = {
      {"1001", "123456780", "9999999", "001001", "C001001C A123456780A           9999999C"},
      {"45", "123456780", "9999999", "000045", "C000045C A123456780A           9999999C"},
      {"1234567", "123456780", "9999999", "1234567", "C1234567C A123456780A           9999999C"},
      {"EFT1001", "123456780", "9999999", "EFT1001", "CEFT1001C A123456780A           9999999C"},
      {"1001", "123456780", "12345678901234", "001001", "C001001C A123456780A    12345678901234C"},
      {"1001", "123456780", "123456789012345678", "001001", "C001001C A123456780A123456789012345678C"},
      {"1001", "123456780", "1234567890123456789", "001001", "C001001C A123456780A1234567890123456789C"},
      {"1001", "", "", "001001", "C001001C AA                  C"},
      {"999999", "021000021", "1", "999999", "C999999C A021000021A                 1C"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.number);
    EXPECT_EQ(ck::LongCheckNumber(r.number), r.long_number);
    EXPECT_EQ(ck::MicrLine(ck::LongCheckNumber(r.number), r.routing, r.account), r.micr);
  }
  EXPECT_EQ(ck::MicrLine("001001", "123456780", "9999999").size(), 39u);
  EXPECT_EQ(ck::MicrLine(std::string(60, '1'), std::string(20, '2'), std::string(20, '3')).size(), 100u);
}

TEST(CheckFormats, TableCapacitiesAndProcedures) {
  struct Row {
    const char* code;
    bool second;
    int lines, summary;
    const char* procedure;
  };
  const Row rows[] = {
      {"9020", false, 15, 6, "PrintAP9020"},       {"9021", false, 16, 7, "PrintAP9021"},
      {"9022W", false, 14, 7, "PrintAP9022W"},     {"9024", false, 17, 9, "PrintAP9024"},
      {"9085(b)", false, 14, 7, "PrintAPLaserBlank"}, {"Custom", false, 15, 7, "PrintAPCkCustom"},
      {"Custom", true, 17, 9, "PrintAPCkCustomQV"}, {"Magnetic-B", false, 14, 7, "PrintAPLaser"},
      {"9209   ", false, 14, 7, "PrintAPLaser"},   {"FormMaker", false, -1, 7, "PrintAPCheckFM"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    const auto row = ck::FindCheckFormat(r.code, r.second);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->stub_lines, r.lines);
    EXPECT_EQ(row->summary_lines, r.summary);
    EXPECT_EQ(row->procedure_name, r.procedure);
  }
  for (const char* bad : {"custom", "magnetic", " 9020", "Laser Top", "", "9039(B)"})
    EXPECT_FALSE(ck::FindCheckFormat(bad).has_value()) << bad;
}

TEST(PrintHeight, SettingsAndFillers) {
  const std::pair<int, int> rows[] = {{0, 2}, {1, 1}, {2, 3}, {3, 0}, {4, 4}, {9, 2}};
  for (auto [setting, fillers] : rows) EXPECT_EQ(ck::PrintHeightFillers(ck::PrintHeightName(setting)), fillers) << setting;
  EXPECT_EQ(ck::PrintHeightFillers(""), 0);
  EXPECT_EQ(ck::PrintHeightFillers("lowest"), 0);
}

TEST_F(CheckTest, ModuleVariablesFromTheRecord) {
  using namespace klvdata;
  add_check("1001", "100.0");
  APCP.NotPaid3 = "7.50";
  APCP.Discount5 = "1.25";  // the narrower element
  APCP.Retained5 = "2.00";
  APCP.Backcharge5 = "3.00";
  APCP.Discount17 = "0.10";
  APCP.Backcharge17 = "0.20";
  APCP.TotalNotPaid = "7.50";
  APCP.TotalDiscount = "1.35";
  APCP.TotalRetained = "2.00";
  APCP.TotalBackcharge = "3.20";
  ck::SetModuleVariables();
  EXPECT_EQ(ck::MOD::NotPaid[2].to_string(), "7.5");
  EXPECT_EQ(ck::MOD::DiscRet[4].to_string(), "3.25");
  EXPECT_EQ(ck::MOD::DiscBkChg[4].to_string(), "4.25");
  EXPECT_EQ(ck::MOD::DiscBkChg[16].to_string(), "0.3");
  EXPECT_EQ(ck::MOD::TotalNotPaid.to_string(), "7.5");
  EXPECT_EQ(ck::MOD::TotalDiscRet.to_string(), "3.35");
  EXPECT_EQ(ck::MOD::TotalDiscBkChg.to_string(), "4.55");
}

TEST_F(CheckTest, RunIdsAreNewAndLayoutsReadOnlyTheirRun) {
  const klv::rt::Long first = ck::APCPrintRunID;
  add_check("1001", "10.0");
  // Each id is new, also while no row carries the ids taken before it; and above every
  // run id on file.
  const klv::rt::Long second = ck::NewAPCPrintRunID(), third = ck::NewAPCPrintRunID();
  EXPECT_GT(second, first);
  EXPECT_GT(third, second);
  add_check("1002", "10.00", "T", "Later", third + 7);
  EXPECT_GE(ck::NewAPCPrintRunID(), third + 8);
  ck::ReleaseAPCPrintRunID(second);
  ck::ReleaseAPCPrintRunID(third);
  ck::CheckFormat = "9085";
  ck::PrintPass = "All";
  ck::APCPrintRunID = third + 7;
  const auto result = ck::PrintAPLaser();
  EXPECT_EQ(result.pages, 1);
  const PdfWords w = read_words(run_pdf());
  EXPECT_GE(w.count(1, "Later"), 1);
  EXPECT_EQ(w.count(1, "1001"), 0);

  // A run without rows makes no page: no lone separator or page break.
  ck::APCPrintRunID = ck::NewAPCPrintRunID();
  ui->answer("&Ok", "Nothing to Print.");
  const auto empty = ck::PrintAPLaser();
  EXPECT_TRUE(ui->done());
  EXPECT_EQ(empty.outcome, ck::PassOutcome::Empty);
  EXPECT_EQ(empty.pages, 0);
  EXPECT_FALSE(fs::exists(run_pdf()));
}

}  // namespace
