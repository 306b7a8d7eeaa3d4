// The misc library's text services: French amounts, column letters, line breaks,
// currency text, account formats and export file names.
#include <fstream>

#include "klvdata/files/SYSTEMS.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/EDITACCOUNTNUM.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"
#include "siblings/klvmisc/GETCOLUMNNAME.hpp"
#include "siblings/klvmisc/NUM2WORDSFRENCH.hpp"
#include "siblings/klvmisc/STRIPCRLF.hpp"
#include "siblings/klvmisc/TESTACCOUNTRECONCILIATIONSETUP.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
using klv::rt::clip;

// Checks text services that mostly take a value and return a string: amounts in French words,
// column letters, line break removal, currency text, account masks and export paths. The first
// tests need no company, though NUM2WORDSFRENCH works through the global DECIMALVARIABLE and
// REPORTFILTER. The later ones use the CompanyTexts fixture, whose company() must write the
// settings row before a service that depends on currency or mask is called.
TEST(FrenchWords, AmountsAsACheque) {
  struct Case {
    const char* amount;
    const char* words;
  };
  // The cases pin the spelling rules. "Et" joins 21 and 71 but not 81 or 91; "quatre-vingts" and
  // "cents" drop their s before another number or "mille", yet "cents" keeps it before "millions";
  // 1000 is "Mille" without "un". A zero whole part gives no words, so 0.45 is just 45/100. The
  // first element names Case so that the list's type can be deduced.
  for (const Case& c : {Case{"1", "Un et 00/100"},
                        {"21", "Vingt et un et 00/100"},
                        {"71", "Soixante et onze et 00/100"},
                        {"80", "Quatre-vingts et 00/100"},
                        {"81", "Quatre-vingt-un et 00/100"},
                        {"91", "Quatre-vingt-onze et 00/100"},
                        {"200", "Deux cents et 00/100"},
                        {"201", "Deux cent un et 00/100"},
                        {"1000", "Mille et 00/100"},
                        {"2000", "Deux mille et 00/100"},
                        {"80000", "Quatre-vingt mille et 00/100"},
                        {"200000", "Deux cent mille et 00/100"},
                        {"1000000", "Un million et 00/100"},
                        {"200000000", "Deux cents millions et 00/100"},
                        {"1234.56", "Mille deux cent trente-quatre et 56/100"},
                        {"20.05", "Vingt et 05/100"},
                        {"0.45", "45/100"},
                        {"0", "00/100"},
                        {"-3.10", "Moins trois et 10/100"}}) {
    EXPECT_EQ(klvmisc::FrenchAmountInWords(*klv::rt::Dec::parse(c.amount)), c.words) << c.amount;
  }
}

// The amount goes in through DECIMALVARIABLE and the words replace whatever REPORTFILTER held; the
// amount itself must come back unchanged.
TEST(FrenchWords, OnlyTheReportFilterIsWritten) {
  DECIMALVARIABLE = klv::rt::Decimal<15, 2>(*klv::rt::Dec::parse("81.25"));
  REPORTFILTER = "caller's text";
  klvmisc::NUM2WORDSFRENCH();
  EXPECT_EQ(clip(REPORTFILTER.str()), "Quatre-vingt-un et 25/100");
  EXPECT_EQ(DECIMALVARIABLE.to_string(), "81.25");
}

TEST(ColumnLetters, AsASpreadsheetNamesThem) {
  // Letters count from 1 with no zero digit: 52 is 1 * 26 + 26, hence AZ; 702 is 26 * 26 + 26,
  // hence ZZ, and 703 needs a third letter. Zero has no column and gives an empty string.
  for (auto [n, letters] : {std::pair{1L, "A"}, {26L, "Z"}, {27L, "AA"}, {52L, "AZ"}, {702L, "ZZ"}, {703L, "AAA"}, {0L, ""}})
    EXPECT_EQ(klvmisc::GETCOLUMNNAME(n), letters) << n;
}

TEST(LineBreaks, CarriageReturnsAndLineFeedsGo) {
  // Both characters go in either order and nothing takes their place, so the words on each side of
  // the break join up.
  EXPECT_EQ(klvmisc::STRIPCRLF("Rebar\r\n#4 bars\n\r"), "Rebar#4 bars");
  EXPECT_EQ(klvmisc::STRIPCRLF(""), "");
}

class CompanyTexts : public CompanyTest {
 protected:
  // Writes the settings into the first SYSTEMS row, or adds one if the table is empty, so repeated
  // calls in a test replace the settings instead of piling up rows. The fields are set after the
  // read because next() fills the same buffer.
  void company(int nonDollar, const char* sign, const char* mask) {
    SYSTEMS.clear();
    SYSTEMS.set();
    const bool found = SYSTEMS.next() == 0;
    SYS.NonDollarCurrency = static_cast<klv::rt::Byte>(nonDollar);
    SYS.CurrencySign = sign;
    SYS.AccountMask = mask;
    ASSERT_EQ(found ? SYSTEMS.put() : SYSTEMS.add(), 0);
  }
};

// "Amount" formats the value, while "Token" ignores it and returns the picture with the company's
// sign put in.
TEST_F(CompanyTexts, CurrencyAmountsAndPictures) {
  company(0, "", "");
  EXPECT_EQ(klvmisc::EDITCURRENCY(klv::rt::Value(1234.5), "Amount", ""), "$1,234.50");
  EXPECT_EQ(klvmisc::EDITCURRENCY(klv::rt::Value(-7), "Amount", "@n-10.2"), "-7.00");
  EXPECT_EQ(klvmisc::EDITCURRENCY(klv::rt::Value(0), "Token", "n$-15.2"), "n$-15.2");
  company(1, "€", "");
  // A sign other than the dollar replaces the $ between tildes, as literal text of the picture.
  EXPECT_EQ(klvmisc::EDITCURRENCY(klv::rt::Value(0), "Token", "n$-16.2b"), "n~€~-16.2b");
  EXPECT_EQ(klvmisc::EDITCURRENCY(klv::rt::Value(1234.5), "Amount", ""), "€1,234.50");
  company(1, "", "");
  // With another currency but no sign on file, the $ is dropped and nothing replaces it.
  EXPECT_EQ(klvmisc::EDITCURRENCY(klv::rt::Value(0), "Token", "n$-12.2"), "n-12.2");
  // 8 + 40 + 1 = 49 characters go in; the result must stay within 32.
  const std::string longPicture = "@n$-15.2" + std::string(40, ' ') + "x";
  EXPECT_LE(klvmisc::EDITCURRENCY(klv::rt::Value(0), "Token", longPicture).size(), 32u);
  EXPECT_EQ(klvmisc::EDITCURRENCY(klv::rt::Value(5), "Other", ""), "");
}

TEST_F(CompanyTexts, AccountsTakeTheCompanysMask) {
  struct Case {
    const char* mask;
    const char* typed;
    const char* shown;
  };
  // Spaces and separators typed are dropped and the mask's own are put in, but only once a
  // character follows: 1000 stays 1000, while 10001 becomes 1000-1. Eight digits do not fit the
  // six places, so they come back as typed. An empty mask only trims.
  for (const Case& c : {Case{"####-##", "100010", "1000-10"},
                        {"####-##", "1000-10", "1000-10"},
                        {"####-##", "1000", "1000"},
                        {"####-##", "10001", "1000-1"},
                        {"####-##", "  1000 10 ", "1000-10"},
                        {"####-##", "12345678", "12345678"},  // more than the mask holds: as typed
                        {"", " 1000.10 ", "1000.10"},
                        {"##.###", "1000", "10.00"}}) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.typed);
    company(0, "", c.mask);
    EXPECT_EQ(klvmisc::EDITACCOUNTNUM(c.typed), c.shown);
  }
}

TEST_F(CompanyTexts, ExportFileNamesAreJudged) {
  const fs::path folder = root / "exports";
  // The folder has to exist, as a path that names an existing folder itself counts as having no
  // file name.
  fs::create_directories(folder);
  struct Case {
    std::string path;
    const char* answer;
  };
  // A relative path or a forbidden character is Invalid, a missing folder is BadFolder, and a name
  // with no extension or just a final dot is AddExtension. The file of the OK case does not exist:
  // only its folder must.
  for (const Case& c : {Case{"", "NoFilename"},
                        {folder.string() + "/", "NoFilename"},
                        {folder.string(), "NoFilename"},
                        {"exports/recon.txt", "Invalid"},
                        {folder.string() + "/rec?on.txt", "Invalid"},
                        {folder.string() + "/a\\b.txt", "Invalid"},
                        {(root / "missing" / "recon.txt").string(), "BadFolder"},
                        {(folder / "recon").string(), "AddExtension"},
                        {(folder / "recon.").string(), "AddExtension"},
                        {(folder / "recon.txt").string(), "OK"}}) {
    EXPECT_EQ(klvmisc::TESTACCOUNTRECONCILIATIONSETUP(c.path), c.answer) << c.path;
  }
}

}  // namespace
