// The laser check layouts printed to their run PDF and read back: one table over format,
// face and stub kind for the words box, the MICR line (600 dpi, matched against the E-13B
// shapes at its place on the page), the pages and the paper; then the settings the body
// makes before the first page (check numbers, company blocks, fillers, 9209, colours).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "check_fixture.hpp"
#include "klvap/checks/LaserLayout.hpp"
#include "klvap/checks/PrintAP9020.hpp"
#include "klvap/checks/PrintAPCkCustom.hpp"
#include "klvap/checks/PlainStubLayout.hpp"
#include "klvap/checks/PrintAPLaser.hpp"
#include "platform/report/text.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;

constexpr double kLeft = 250, kTop = 194;
constexpr double kStub = 3104, kStubS = 3083, kSeparator = 500;

double filler_height() {
  rpt::TextMeasure m;
  rpt::Font f;
  f.face = "Arial";
  f.size = 10;
  return m.line_height(f);
}

struct Case {
  const char* format;
  const char* pass;      // PrintPass
  const char* amount;
  const char* type;      // stub kind
  int height_setting;    // SYS:LaserPrintHeight
  char position;         // 'T'op, 'M'iddle, 'B'ottom
  double micr_y;         // the MICR control's y in the check band; 0: no MICR line
  double words_x, words_y;  // the words box in the band
  const char* words;     // expected in the box; nullptr: the amount in words
};

TEST_F(CheckTest, FacesWordsMicrLinePagesAndPaper) {
  const Case cases[] = {
      {"Magnetic", "All", "1234.56", "T", 2, 'T', 2761, 687, 820, nullptr},
      {"Magnetic", "All", "98765.43", "T", 0, 'T', 2761, 687, 820, nullptr},
      {"Magnetic-C", "Checks", "45.00", "T", 3, 'M', 3347, 594, 1734, nullptr},
      {"Magnetic-C", "Checks", "45.00", "S", 4, 'M', 3347, 594, 1734, nullptr},
      {"Magnetic-B", "All", "7000000.01", "S", 3, 'B', 3420, 688, 1833, nullptr},
      {"Magnetic-B", "All", "0.00", "T", 3, 'B', 0, 687, 1073, "VOID**VOID**VOID**VOID**"},
      {"Magnetic", "All", "0.00", "T", 3, 'T', 0, 688, 594, "VOID**VOID**VOID**"},
      {"Magnetic", "Vouchers", "250.00", "T", 3, 'T', 0, 688, 917, "Non-Negotiable Electronic Funds Transfer Voucher For:"},
      {"9085", "All", "1234.56", "T", 3, 'T', 0, 687, 820, nullptr},
      {"9039", "All", "19.99", "S", 2, 'M', 0, 594, 1734, nullptr},
      {"9039L", "All", "19.99", "T", 3, 'M', 0, 625, 1771, nullptr},
      {"9099", "Checks", "500.00", "T", 1, 'B', 0, 688, 1833, nullptr},
      // The plain-stub layout: the same faces, shifted, without magnetic groups.
      {"9085(b)", "All", "1234.56", "T", 3, 'T', 0, 688, 917, nullptr},
      {"9085(b)", "All", "0.00", "S", 0, 'T', 0, 688, 594, "VOID**VOID**VOID**"},
      {"9039(b)", "All", "19.99", "S", 2, 'M', 0, 594, 1734, nullptr},
      {"9039(b)", "Vouchers", "19.99", "T", 3, 'M', 0, 604, 1708, "Non-Negotiable Electronic Funds Transfer Voucher For:"},
      {"9099(b)", "Checks", "500.00", "T", 1, 'B', 0, 688, 1833, nullptr},
      {"9099(b)", "All", "-3.00", "S", 4, 'B', 0, 688, 875, "VOID**VOID**VOID**VOID**"},
  };
  const double filler = filler_height();
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.pass + " " + c.amount + " " + c.type);
    ck::APCPrintRunID = ck::NewAPCPrintRunID();
    update_system([&] { klvdata::SYS.LaserPrintHeight = static_cast<klv::rt::Byte>(c.height_setting); });
    const std::string number = std::to_string(1001 + index++);
    add_check(number, c.amount, c.type);
    const std::string micr = klv::rt::clip(klvdata::APCP.MICRLine.str());
    const std::string words = klv::rt::clip(klvdata::APCP.AmountInWords.str());
    add_check("2001", "10.00", "T", "Second Payee");
    add_check("3001", "10.00", "T", "Other Run", ck::APCPrintRunID + 50);  // another run's row
    ck::CheckFormat = c.format;
    ck::PrintPass = c.pass;
    const bool plain = std::string(c.format).find("(b)") != std::string::npos;
    const auto result = plain ? ck::PrintAPLaserBlank() : ck::PrintAPLaser();
    const bool vouchers = std::string(c.pass) == "Vouchers";
    ASSERT_EQ(result.outcome, ck::PassOutcome::Completed);
    EXPECT_EQ(result.pages, 2);
    const fs::path pdf = run_pdf(vouchers);
    ASSERT_TRUE(fs::exists(pdf));
    const PdfWords w = read_words(pdf);
    ASSERT_EQ(w.pages.size(), 2u);
    for (const auto& [pw, ph] : w.pages) {
      EXPECT_NEAR(pw, 8500, 2);
      EXPECT_NEAR(ph, 11000, 2);
    }
    EXPECT_EQ(w.count(1, "Other"), 0);
    EXPECT_GE(w.count(2, "Second"), 1);

    const int fillers = ck::PrintHeightFillers(ck::PrintHeightName(c.height_setting));
    const double stub = std::string(c.type) == "S" ? kStubS : kStub;
    double band_top = kTop + fillers * filler;
    if (c.position == 'M') band_top += stub;
    if (c.position == 'B') band_top += 2 * stub + kSeparator + (plain ? 50 : 0);  // SEPARATOR9099
    // The box's words; on the "Magnetic" top face the date and amount captions cross it.
    std::string boxed = w.in_box(1, kLeft + c.words_x, band_top + c.words_y - 20, 7396, c.words ? 720 : 280);
    if (boxed.size() > 12 && boxed.substr(boxed.size() - 12) == " DATE AMOUNT") boxed.resize(boxed.size() - 12);
    if (c.words) {
      // The void text and the voucher heading share their zone with the number, date and amount.
      EXPECT_NE(boxed.find(c.words), std::string::npos) << boxed;
    } else {
      std::string expected;  // as pdftotext gives it: one blank between words
      for (char ch : words.substr(0, 120))
        if (ch != ' ' || (!expected.empty() && expected.back() != ' ')) expected += ch;
      EXPECT_EQ(boxed, expected);
    }

    rpt::Font micr_font;
    micr_font.face = rpt::MICR_FACE;
    micr_font.size = 12;
    const double micr_band_y = c.micr_y ? c.micr_y : (c.position == 'T' ? 2761 : c.position == 'M' ? 3347 : 3420);
    const double y = band_top + micr_band_y + rpt::micr_top(micr_font);
    const Bitmap page = rasterise(pdf, 1, root, static_cast<int>(y * 0.6) - 20, 120);
    ASSERT_GT(page.width, 0);
    if (c.micr_y) {
      const MicrRead read = read_micr(page, 1687, y, static_cast<int>(micr.size()));
      EXPECT_EQ(read.text, micr);
      EXPECT_LE(std::abs(read.dx), 2);
      EXPECT_LE(std::abs(read.dy), 2);
      EXPECT_LT(read.errors, 100L * static_cast<long>(micr.size()));  // anti-aliased edges only
      // Brought to the default height, the characters lie 3/16 to 7/16 inch above the
      // bottom edge of their check (a third of the page each), whichever stub is above.
      const double edge = (c.position == 'T' ? 1 : c.position == 'M' ? 2 : 3) * 11000.0 / 3;
      const double normal_top = y + read.dy / 0.6 + (ck::PrintHeightFillers("Normal") - fillers) * filler;
      EXPECT_GE(edge - (normal_top + rpt::MICR_HEIGHT), 187.5 - 2) << normal_top;
      EXPECT_LE(edge - normal_top, 437.5 + 2) << normal_top;
    } else {
      int ink = 0;
      for (int py = static_cast<int>(y * 0.6); py < static_cast<int>((y + 117) * 0.6); ++py)
        for (int px = static_cast<int>(1687 * 0.6); px < static_cast<int>((1687 + 6479) * 0.6); ++px) ink += page.at(px, py);
      EXPECT_EQ(ink, 0) << "a MICR line where none belongs";
    }
  }
}

TEST_F(CheckTest, CheckNumbersCompanyBlocksAndOtherCodes) {
  struct Row {
    const char* format;
    const char* pass;
    int print_numbers;
    const char* mark;
    int company_address;
    int numbers;   // words "1001" on the page
    int company;   // words "BUILDERS" on the page
  };
  const Row rows[] = {
      {"9085", "All", 1, "", 0, 3, 0},
      {"9085", "All", 0, "", 0, 2, 0},
      {"9039", "All", 0, "", 0, 2, 0},
      {"9099", "All", 0, "", 0, 2, 0},
      {"Magnetic", "All", 0, "", 0, 3, 3},  // the magnetic number stays; company on both stubs and the face
      {"9039", "Vouchers", 0, "", 0, 3, 0},  // the voucher's number is not left off
      {"9039", "Vouchers", 1, "EFT", 0, 3, 0},
      {"9039", "Vouchers", 1, "EFT", 1, 3, 1},
      {"9099", "Vouchers", 1, "EFT", 1, 3, 1},
      {"9085", "Vouchers", 1, "", 0, 3, 1},  // the top voucher keeps its block
      // Plain stubs print the number above their top edge whatever the setting.
      {"9085(b)", "All", 1, "", 0, 3, 0},
      {"9085(b)", "All", 0, "", 0, 2, 0},
      {"9099(b)", "All", 0, "", 0, 2, 0},
      {"9039(b)", "Vouchers", 0, "EFT", 1, 3, 1},
      {"9099(b)", "Vouchers", 1, "EFT", 0, 3, 0},
      {"9085(b)", "Vouchers", 1, "", 0, 3, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.format) + " " + r.pass + " numbers " + std::to_string(r.print_numbers) + " mark " +
                 r.mark + std::to_string(r.company_address));
    ck::APCPrintRunID = ck::NewAPCPrintRunID();
    update_system([&] { klvdata::SYS.PrintCheckNumbers = static_cast<klv::rt::Byte>(r.print_numbers); });
    add_check("1001", "75.00");
    ck::CheckFormat = r.format;
    ck::PrintPass = r.pass;
    ck::VoucherPaperMark = r.mark;
    ck::VoucherCompanyAddress = static_cast<klv::rt::Byte>(r.company_address);
    const bool plain = std::string(r.format).find("(b)") != std::string::npos;
    const auto result = plain ? ck::PrintAPLaserBlank() : ck::PrintAPLaser();
    ASSERT_EQ(result.pages, 1);
    const PdfWords w = read_words(run_pdf(std::string(r.pass) == "Vouchers"));
    EXPECT_EQ(w.count(1, "1001"), r.numbers);
    EXPECT_EQ(w.count(1, "BUILDERS"), r.company);
  }
  {
    SCOPED_TRACE("a code outside the laser table, or in another letter case, prints no page");
    struct Other {
      const char* code;
      ck::PassResult (*print)();
    };
    // The plain-stub layout makes no lone closing separator page either.
    for (const Other o : {Other{"magnetic", ck::PrintAPLaser}, Other{"9020", ck::PrintAPLaser}, Other{"", ck::PrintAPLaser},
                          Other{"9039", ck::PrintAPLaserBlank}, Other{"9085(B)", ck::PrintAPLaserBlank}}) {
      SCOPED_TRACE(o.code);
      ck::APCPrintRunID = ck::NewAPCPrintRunID();
      add_check("1001", "75.00");
      ck::CheckFormat = o.code;
      ck::PrintPass = "All";
      ui->answer("&Ok", "Nothing to Print.");
      const auto result = o.print();
      EXPECT_TRUE(ui->done());
      EXPECT_EQ(result.outcome, ck::PassOutcome::Empty);
      EXPECT_EQ(result.pages, 0);
      EXPECT_FALSE(fs::exists(run_pdf()));
    }
  }
}

// No height setting puts a check's MICR line or any of its texts outside the area a laser
// printer prints (the 0.194 inch the layout keeps from the paper's top edge, kept at the
// foot too; left and right the 0.25 inch of its sides): the lower settings stop the MICR
// line with its characters' foot on the area's foot. Every sheet kind, every height, both
// stub kinds, the check's stubs saying that they continue on the continuation sheet; the
// default height still puts the line in the clear band of its check.
struct SheetKind {
  const char* format;
  char position;
  double micr_y;  // the MICR control's y in the check band
  const char* name;  // the test's own name for it
};

const SheetKind kSheetKinds[] = {{"Magnetic", 'T', 2761, "Top"}, {"Magnetic-C", 'M', 3347, "Middle"},
                                 {"Magnetic-B", 'B', 3420, "Bottom"}};

void PrintTo(const SheetKind& k, std::ostream* os) { *os << k.format; }

// A sheet kind a test, so that the three spread over the executable's shards.
class EveryHeightTest : public CheckTest, public ::testing::WithParamInterface<SheetKind> {};

TEST_P(EveryHeightTest, KeepsTheMicrLineAndTheTextsInThePrintableArea) {
  const SheetKind& k = GetParam();
  const double filler = filler_height(), foot = 11000 - kTop;
  rpt::Font micr_font;
  micr_font.face = rpt::MICR_FACE;
  micr_font.size = 12;
  for (int setting = 0; setting <= 4; ++setting)
    for (const char* type : {"T", "S"}) {
      const std::string height(ck::PrintHeightName(setting));
      SCOPED_TRACE(std::string(k.format) + " " + height + " " + type);
      ck::APCPrintRunID = ck::NewAPCPrintRunID();
      update_system([&] { klvdata::SYS.LaserPrintHeight = static_cast<klv::rt::Byte>(setting); });
      add_check("1001", "1234.56", type);
      const std::string micr = klv::rt::clip(klvdata::APCP.MICRLine.str());
      ck::ContinuationQueue.free();
      ck::ContinuationQueue.buf = ck::ContinuationRow{};
      ck::ContinuationQueue.buf.CheckNo = "1001";
      ck::ContinuationQueue.buf.Type = "Check";
      ck::ContinuationQueue.buf.InvoiceNo = "INV-15";
      ck::ContinuationQueue.add();
      ck::ContinuationSheetsFollow = 1;
      ck::CheckFormat = k.format;
      ck::PrintPass = "All";
      ASSERT_EQ(ck::PrintAPLaser().pages, 1);
      ck::ContinuationQueue.free();
      ck::ContinuationSheetsFollow = 0;
      const fs::path pdf = run_pdf();
      const PdfWords w = read_words(pdf);
      EXPECT_EQ(w.count(1, "Continued"), 2) << "the note on each stub";
      for (const Word& word : w.words) {
        if (word.text == ".") continue;  // the page break's mark, in white
        EXPECT_GE(word.y0, kTop - 2) << word.text;
        EXPECT_LE(word.y1, foot + 2) << word.text << " " << word.x0 << " " << word.y0;
        EXPECT_GE(word.x0, kLeft - 2) << word.text;
        EXPECT_LE(word.x1, 8500 - kLeft + 2) << word.text;
      }
      const double stub = std::string(type) == "S" ? kStubS : kStub;
      double band_top = kTop + ck::PrintHeightFillers(height) * filler;
      if (k.position == 'M') band_top += stub;
      if (k.position == 'B') band_top += 2 * stub + kSeparator;
      // The line is found where it printed: where the height puts it, unless a text of its
      // face would leave the area, then moved back just that far.
      const double placed = band_top + k.micr_y + rpt::micr_top(micr_font);
      const Bitmap strip = rasterise(pdf, 1, root, static_cast<int>((placed - 500) * 0.6), 600);
      ASSERT_GT(strip.width, 0);
      MicrRead read;
      double y = 0;
      // Where the height puts it, at the area's foot, or moved down with the top face
      // whose bank block reaches 188 above its band.
      for (const double at : {placed, foot - rpt::MICR_HEIGHT, placed + std::max(0.0, kTop - (band_top - 188))}) {
        const MicrRead r = read_micr(strip, 1687, at, static_cast<int>(micr.size()));
        if (r.text == micr && (read.text.empty() || r.errors < read.errors)) {
          read = r;
          y = at;
        }
      }
      ASSERT_EQ(read.text, micr);
      const double top = y + read.dy / 0.6, bottom = top + rpt::MICR_HEIGHT;
      EXPECT_GE(top, kTop - 2);
      EXPECT_LE(bottom, foot + 2) << top;
      if (placed + rpt::MICR_HEIGHT > foot) {
        EXPECT_GE(bottom, foot - 4) << top;  // the lowest place that prints whole
      } else if (k.position != 'T') {
        EXPECT_NEAR(top, placed, 4);
      }
      if (height == "Normal") {
        const double edge = (k.position == 'T' ? 1 : k.position == 'M' ? 2 : 3) * 11000.0 / 3;
        EXPECT_GE(edge - bottom, 187.5 - 2) << top;
        EXPECT_LE(edge - top, 437.5 + 2) << top;
      }
    }
  // The voucher's stubs at the lowest height, saying that they continue, keep to the area too.
  for (const char* type : {"T", "S"}) {
    SCOPED_TRACE(std::string(k.format) + " voucher Lowest " + type);
    ck::APCPrintRunID = ck::NewAPCPrintRunID();
    update_system([&] { klvdata::SYS.LaserPrintHeight = 4; });
    add_check("1001", "1234.56", type);
    ck::ContinuationQueue.free();
    ck::ContinuationQueue.buf = ck::ContinuationRow{};
    ck::ContinuationQueue.buf.CheckNo = "1001";
    ck::ContinuationQueue.buf.Type = "Voucher";
    ck::ContinuationQueue.add();
    ck::ContinuationSheetsFollow = 1;
    ck::CheckFormat = k.format;
    ck::PrintPass = "Vouchers";
    ASSERT_EQ(ck::PrintAPLaser().pages, 1);
    ck::ContinuationQueue.free();
    ck::ContinuationSheetsFollow = 0;
    const PdfWords w = read_words(run_pdf(true));
    EXPECT_EQ(w.count(1, "Continued"), 2);
    for (const Word& word : w.words) {
      if (word.text == ".") continue;
      EXPECT_GE(word.y0, kTop - 2) << word.text;
      EXPECT_LE(word.y1, foot + 2) << word.text << " " << word.x0 << " " << word.y0;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySheetKind, EveryHeightTest, ::testing::ValuesIn(kSheetKinds),
                         [](const ::testing::TestParamInfo<SheetKind>& info) { return std::string(info.param.name); });

// The plain-stub sheets alike: at every height, both stubs saying that they continue, every
// word lies inside the printable area.
TEST_F(CheckTest, PlainStubSheetsKeepTheirTextsInThePrintableAreaAtEveryHeight) {
  const double foot = 11000 - kTop;
  for (const char* format : {"9085(b)", "9039(b)", "9099(b)"})
    for (int setting = 0; setting <= 4; ++setting)
      for (const char* type : {"T", "S"}) {
        SCOPED_TRACE(std::string(format) + " " + std::string(ck::PrintHeightName(setting)) + " " + type);
        ck::APCPrintRunID = ck::NewAPCPrintRunID();
        update_system([&] { klvdata::SYS.LaserPrintHeight = static_cast<klv::rt::Byte>(setting); });
        add_check("1001", "1234.56", type);
        ck::ContinuationQueue.free();
        ck::ContinuationQueue.buf = ck::ContinuationRow{};
        ck::ContinuationQueue.buf.CheckNo = "1001";
        ck::ContinuationQueue.buf.Type = "Check";
        ck::ContinuationQueue.add();
        ck::ContinuationSheetsFollow = 1;
        ck::CheckFormat = format;
        ck::PrintPass = "All";
        ASSERT_EQ(ck::PrintAPLaserBlank().pages, 1);
        ck::ContinuationQueue.free();
        ck::ContinuationSheetsFollow = 0;
        const PdfWords w = read_words(run_pdf());
        EXPECT_EQ(w.count(1, "Continued"), 2);
        for (const Word& word : w.words) {
          if (word.text == ".") continue;
          EXPECT_GE(word.y0, kTop - 2) << word.text;
          EXPECT_LE(word.y1, foot + 2) << word.text << " " << word.x0 << " " << word.y0;
        }
      }
}

// The stub's lines and totals sit in their columns: read with pdftotext, every amount is a
// whole word (as "-layout" lays the page out) lying between its column's rules, and no
// description reaches the amounts; long descriptions are cut at their column. With
// KLV_KEEP_PICTURES set, the first stub page is kept there as a PNG to look at.
TEST_F(CheckTest, StubLinesSitInTheirColumns) {
  // The rules of the stubs' columns, from the paper's left edge.
  const double gross = kLeft + 4594, second = kLeft + 5417, third = kLeft + 6240,
               net = kLeft + 7073, right = kLeft + 7906;
  struct Amounts {
    const char *gross, *second, *third, *net;  // as printed; nullptr: blank
  };
  struct Case {
    const char* type;  // stub kind
    Amounts lines[3];
    Amounts totals;
  };
  const Case cases[] = {
      // Not Paid, then discount + retention.
      {"T",
       {{"$168.46", nullptr, nullptr, "$168.46"},
        {"$1,308.69", "$500.00", "$26.17", "$1,282.52"},
        {"$99,999.99", "$12,345.67", "$9,999.99", "$90,000.00"}},
       {"$101,477.14", "$12,845.67", "$10,026.16", "$91,450.98"}},
      // Discount + back charge, then retention.
      {"S",
       {{"$168.46", nullptr, nullptr, "$168.46"},
        {"$1,308.69", "$26.17", "$500.00", "$1,282.52"},
        {"$99,999.99", "$12,345.67", "$9,999.99", "$90,000.00"}},
       {"$101,477.14", "$12,371.84", "$10,499.99", "$91,450.98"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ck::APCPrintRunID = ck::NewAPCPrintRunID();
    add_check("1001", "91450.98", c.type, "Acme Concrete Supply", 0, [&] {
      using namespace klvdata;
      const bool sub = std::string(c.type) == "S";
      APCP.Invoice1 = "A-240003-1";
      APCP.Description1 = "Materials (Job 240003 - Allied Building Supply Co.)";
      APCP.Gross1 = "168.46";
      APCP.NetAmount1 = "168.46";
      APCP.Invoice2 = "A-240003-2";
      APCP.Date2 = klv::rt::date(3, 2, 2026);
      APCP.Description2 = "Rebar";
      APCP.Gross2 = "1308.69";
      APCP.Discount2 = "26.17";
      (sub ? APCP.Retained2 : APCP.NotPaid2) = "500.00";
      APCP.NetAmount2 = "1282.52";
      APCP.Invoice3 = "A-240003-3";
      APCP.Date3 = klv::rt::date(3, 3, 2026);
      APCP.Description3 = "Ready mix, pump truck and standby time for the east footing pour";
      APCP.Gross3 = "99999.99";
      (sub ? APCP.Backcharge3 : APCP.NotPaid3) = "12345.67";
      APCP.Retained3 = "9999.99";
      APCP.NetAmount3 = "90000.00";
      APCP.TotalGross = "101477.14";
      APCP.TotalNotPaid = "12845.67";
      APCP.TotalDiscount = "26.17";
      APCP.TotalBackcharge = "12345.67";
      APCP.TotalRetained = sub ? "10499.99" : "9999.99";
      APCP.TotalNetAmount = "91450.98";
    });
    ck::CheckFormat = "Magnetic";
    ck::PrintPass = "All";
    const auto result = ck::PrintAPLaser();
    ASSERT_EQ(result.pages, 1);
    const fs::path pdf = run_pdf();
    const char* keep = std::getenv("KLV_KEEP_PICTURES");
    std::error_code made;
    if (keep && *keep && std::string(c.type) == "T" && (fs::create_directories(keep, made) || fs::is_directory(keep)))
      run("pdftoppm -r 100 -png -singlefile -f 1 -l 1 '" + pdf.string() + "' '" +
          (fs::path(keep) / "check-stub-lines").string() + "'");

    // Whole amounts, each a word of its own on the laid-out page (once on each stub).
    const std::string layout = run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    auto whole = [&](const std::string& amount) {
      int n = 0;
      for (std::size_t at = layout.find(amount); at != std::string::npos; at = layout.find(amount, at + 1)) {
        const char before = at == 0 ? '\n' : layout[at - 1];
        const char after = at + amount.size() < layout.size() ? layout[at + amount.size()] : '\n';
        n += std::isspace(static_cast<unsigned char>(before)) && std::isspace(static_cast<unsigned char>(after));
      }
      return n;
    };
    // Each amount between its column's rules, on the row of its invoice (or the vendor's
    // name for the totals), on both stubs.
    const PdfWords w = read_words(pdf);
    auto check_row = [&](const std::string& first_word, const Amounts& a) {
      std::vector<double> rows;
      for (const auto& wd : w.words)
        if (wd.text == first_word && wd.x0 < kLeft + 400) rows.push_back((wd.y0 + wd.y1) / 2);
      ASSERT_EQ(rows.size(), 2u) << first_word;
      const std::pair<const char*, std::pair<double, double>> columns[4] = {
          {a.gross, {gross, second}}, {a.second, {second, third}}, {a.third, {third, net}}, {a.net, {net, right}}};
      for (const double y : rows) {
        std::vector<Word> row;
        for (const auto& wd : w.words)
          if (std::abs((wd.y0 + wd.y1) / 2 - y) < 40) row.push_back(wd);
        for (const auto& [amount, column] : columns) {
          if (!amount) continue;
          SCOPED_TRACE(std::string(first_word) + " " + amount);
          EXPECT_GE(whole(amount), 2);
          // Between the column's rules, 0.04 inch clear of the one on its right (a line may
          // show one amount in two columns).
          EXPECT_TRUE(std::any_of(row.begin(), row.end(), [&](const Word& wd) {
            return wd.text == amount && wd.x0 > column.first && wd.x1 < column.second - 40;
          }));
        }
        // Nothing else in the amount columns; invoice, date and description (cut at its
        // column) stay left of them.
        for (const auto& wd : row) {
          if (wd.text[0] == '$')
            EXPECT_GT(wd.x0, gross) << wd.text;
          else
            EXPECT_LT(wd.x1, gross) << wd.text;
        }
      }
    };
    for (int n = 0; n < 3; ++n) check_row("A-240003-" + std::to_string(n + 1), c.lines[n]);
    check_row("(1001)", c.totals);
    // The stub's right border runs down beside its shaded totals, on both stubs.
    const double stub_top = kTop + 3333;  // under the check on top
    for (const double y : {stub_top + 2800, stub_top + kStub + kSeparator + 2800}) {
      const double at = std::string(c.type) == "S" ? y - 1000 : y;
      const Bitmap strip = rasterise(pdf, 1, root, static_cast<int>(at * 0.6) - 2, 6);
      bool border = false;
      for (int px = static_cast<int>((right - 10) * 0.6); px <= static_cast<int>((right + 10) * 0.6); ++px)
        border = border || strip.at(px, static_cast<int>(at * 0.6));
      EXPECT_TRUE(border) << "the right border at " << at;
    }
  }
}

// A check whose stub lines go on past its stub says so under both stubs (the laser sheets)
// or under its one stub (the preprinted and custom forms, where the stub has room), in the
// check run (which prints the continuation sheets); its neighbour, and an instant check (no
// sheets), say nothing.
TEST_F(CheckTest, AStubThatContinuesSaysSo) {
  const std::string kNote = "Continued on the Stub Continuation Sheet.\n";
  struct Row {
    const char* format;
    const char* type;
    int sheets_follow;
    int notes;  // on the first check's page
    ck::PassResult (*print)() = nullptr;  // the preprinted and custom forms: one stub a form
  };
  const Row rows[] = {
      {"Magnetic", "T", 1, 2}, {"Magnetic-B", "S", 1, 2}, {"9085(b)", "T", 1, 2},
      {"9039(b)", "S", 1, 2},  {"Magnetic", "T", 0, 0},
      {"9020", "T", 1, 1, ck::PrintAP9020}, {"9020", "S", 1, 1, ck::PrintAP9020},
      {"9022", "T", 1, 1, ck::PrintAP9022}, {"9022W", "S", 1, 1, ck::PrintAP9022W},
      {"9025", "T", 1, 1, ck::PrintAP9025}, {"9024", "S", 1, 1, ck::PrintAP9024},
      {"9021", "S", 1, 1, ck::PrintAP9021}, {"Custom", "T", 1, 1, ck::PrintAPCkCustom},
      {"Custom", "S", 1, 1, ck::PrintAPCkCustom}, {"Custom", "T", 1, 1, ck::PrintAPCkCustomQV},
      {"Custom", "S", 1, 1, ck::PrintAPCkCustomQV}, {"9022", "T", 0, 0, ck::PrintAP9022},
      // The itemised stubs of 9021 and 9024 fill their bands to the foot: the note takes the
      // last line, which the builder leaves blank (BuilderTest.AStubThatContinuesGivesItsLastLineToTheNote).
      {"9021", "T", 1, 1, ck::PrintAP9021}, {"9024", "T", 1, 1, ck::PrintAP9024},
      {"9021", "T", 0, 0, ck::PrintAP9021}, {"9024", "T", 0, 0, ck::PrintAP9024},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.format) + " " + r.type + " " + std::to_string(r.sheets_follow));
    ck::APCPrintRunID = ck::NewAPCPrintRunID();
    add_check("1001", "75.00", r.type);
    add_check("1002", "80.00", r.type);
    ck::ContinuationQueue.free();
    ck::ContinuationQueue.buf = ck::ContinuationRow{};
    ck::ContinuationQueue.buf.CheckNo = "1001";
    ck::ContinuationQueue.buf.Type = "Check";
    ck::ContinuationQueue.buf.InvoiceNo = "INV-15";
    ck::ContinuationQueue.add();
    ck::ContinuationSheetsFollow = static_cast<klv::rt::Byte>(r.sheets_follow);
    ck::CheckFormat = r.format;
    ck::PrintPass = "All";
    const bool plain = std::string(r.format).find("(b)") != std::string::npos;
    const auto result = r.print ? r.print() : plain ? ck::PrintAPLaserBlank() : ck::PrintAPLaser();
    ASSERT_EQ(result.pages, 2);
    const PdfWords w = read_words(run_pdf());
    for (const int page : {1, 2}) {
      SCOPED_TRACE("page " + std::to_string(page));
      const int notes = page == 1 ? r.notes : 0;
      EXPECT_EQ(w.count(page, "Continued"), notes);
      EXPECT_EQ(w.count(page, "Continuation"), notes);
      // Read as text (a search, a copy, the stored image read back), each note is whole:
      // nothing else of the page, seen or not, stands on its line.
      const std::string text = run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                   run_pdf().string() + "' - 2>/dev/null");
      int whole = 0;
      for (auto at = text.find(kNote); at != std::string::npos; at = text.find(kNote, at + 1)) ++whole;
      EXPECT_EQ(whole, notes) << text;
    }
  }
  ck::ContinuationQueue.free();
  ck::ContinuationSheetsFollow = 0;
}

// The E-13B characters keep to the matrix the standard draws them on (ISO 1004-1, ANSI
// X9.100-160-1): squares of 0.013 inch, seven wide and nine high at most; each character at
// least four squares wide; all of them nine squares tall on a common baseline but the
// on-us and dash symbols, which are shorter; no two alike.
TEST(MicrShapes, EachCharacterKeepsToTheE13BMatrix) {
  for (const char c : std::string("0123456789ABCD")) {
    SCOPED_TRACE(std::string(1, c));
    const auto& cells = rpt::micr_shape(c);
    ASSERT_FALSE(cells.empty());
    bool ink[9][7] = {};
    int left = 7, right = 0, top = 9, bottom = 0;
    for (const auto& r : cells) {
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.width, 7);
      ASSERT_LE(r.y + r.height, 9);
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
          EXPECT_FALSE(ink[y][x]) << "cells overlap at " << x << "," << y;
          ink[y][x] = true;
        }
      left = std::min(left, r.x), right = std::max(right, r.x + r.width);
      top = std::min(top, r.y), bottom = std::max(bottom, r.y + r.height);
    }
    EXPECT_GE(right - left, 4) << "at least four squares wide";
    const bool shorter = c == 'C' || c == 'D';
    if (shorter) {
      EXPECT_LT(bottom - top, 9);
    } else {
      EXPECT_EQ(top, 0);
      EXPECT_EQ(bottom, 9);
    }
    if (c != 'D') {
      EXPECT_EQ(bottom, 9) << "on the baseline";
    }
  }
  EXPECT_EQ(rpt::MICR_GRID, 13);
  EXPECT_EQ(rpt::MICR_PITCH, 125);
}

// The MICR line's fields stay where a bank's reader takes them whatever the check number's
// length: the on-us symbol after the account in position 14 from the check's right edge,
// the transit field in positions 33 to 43; a number longer than six digits reaches further
// left instead of pushing the fields right.
TEST_F(CheckTest, MicrFieldsKeepTheirPlacesWhateverTheCheckNumbersLength) {
  struct Row {
    const char* number;
    int cells_left;  // cells the line starts left of where a six-digit number starts it
  };
  const Row rows[] = {{"1001", 0}, {"100101", 0}, {"1234567", 1}, {"12345678", 2}};
  rpt::Font micr_font;
  micr_font.face = rpt::MICR_FACE;
  micr_font.size = 12;
  const double y = kTop + ck::PrintHeightFillers("Normal") * filler_height() + 2761 + rpt::micr_top(micr_font);
  update_system([] { klvdata::SYS.LaserPrintHeight = 0; });
  ck::CheckFormat = "Magnetic";
  ck::PrintPass = "All";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    ck::APCPrintRunID = ck::NewAPCPrintRunID();
    add_check(r.number, "45.00");
    const std::string micr = klv::rt::clip(klvdata::APCP.MICRLine.str());
    ASSERT_EQ(ck::PrintAPLaser().pages, 1);
    const fs::path pdf = run_pdf();
    const Bitmap strip = rasterise(pdf, 1, root, static_cast<int>(y * 0.6) - 20, 120);
    ASSERT_GT(strip.width, 0);
    const double start = 1687 - r.cells_left * 125.0;
    const MicrRead read = read_micr(strip, start, y, static_cast<int>(micr.size()));
    EXPECT_EQ(read.text, micr);
    EXPECT_LE(std::abs(read.dx), 2);
    // Positions from the check's right edge: the first 5/16 inch from it, one every 1/8 inch.
    auto position = [&](std::size_t cell) {
      const double right = start + read.dx / 0.6 + (static_cast<double>(cell) + 1) * 125;
      return (8500 - 5000.0 / 16 - right) / 125 + 1;
    };
    EXPECT_NEAR(position(micr.size() - 1), 14, 0.2) << micr;
    const std::size_t transit_close = micr.rfind('A');
    ASSERT_NE(transit_close, std::string::npos) << micr;
    EXPECT_NEAR(position(transit_close), 33, 0.2) << micr;
    EXPECT_NEAR(position(micr.rfind('A', transit_close - 1)), 43, 0.2) << micr;
  }
}

TEST_F(CheckTest, NinetyTwoZeroNinePayToLineAndStubColours) {
  // The co-payee is what follows "AND TO:", wherever the line's blanks put it, without
  // blanks before or after it (the address lines are stored padded).
  const struct {
    const char* address;
    const char* line;
  } cases[] = {
      {"AND TO: First Lender Bank", "Acme Concrete AND First Lender Bank"},
      {"  AND TO: Lender", "Acme Concrete AND Lender"},
      {"AND TO:Lender", "Acme Concrete AND Lender"},
      {"AND TO: Lender                          ", "Acme Concrete AND Lender"},
      {"PO Box 12", "Acme Concrete"},
      {"  PO Box AND TO: 12", "Acme Concrete"},
  };
  for (const auto& c : cases) EXPECT_EQ(ck::PayToLine9209("Acme Concrete", c.address), c.line) << c.address;

  ck::APCPrintRunID = ck::NewAPCPrintRunID();
  update_system([] { klvdata::SYS.StubColorScheme = 2; });
  add_check("1001", "75.00");
  klvdata::APCP.Address1 = "AND TO: First Lender Bank";
  ASSERT_EQ(klvdata::APCPRINT.put(), 0);
  ck::CheckFormat = "9209";
  ck::PrintPass = "All";
  ASSERT_EQ(ck::PrintAPLaser().pages, 1);
  const PdfWords w = read_words(run_pdf());
  // The pay-to line at (948, 875) of the top check band.
  EXPECT_EQ(w.in_box(1, kLeft + 948, kTop + 875 - 20, 4000, 250), "Acme Concrete Supply AND First Lender Bank");
  // The date moved to (7000, 375), the amount without its currency sign.
  EXPECT_EQ(w.in_box(1, kLeft + 7000, kTop + 375 - 20, 1000, 250), "03/15/2026");
  EXPECT_EQ(w.count(1, "$75.00"), 8);  // the stubs' line and totals
  EXPECT_EQ(w.count(1, "75.00"), 1);   // the check's amount
  // The stub boxes in scheme 2's green: read the pixels of the heading strip.
  // Top position: the stub follows the 3333-high check band; its heading strip at y 479.
  const double strip = kTop + 3333 + 479 + 100;
  const Bitmap page = rasterise(run_pdf(), 1, root, static_cast<int>(strip * 0.6) - 5, 10);
  EXPECT_EQ(page.colour(static_cast<int>((kLeft + 25) * 0.6), static_cast<int>(strip * 0.6)), 0xD7FFD7u);
}

TEST_F(CheckTest, EveryLayoutNameResolvesAndCurrencyRowsNameControls) {
  klv::report::Report report;
  ASSERT_NO_THROW(ck::BuildCheckReport(ck::LaserLayout(), report, [](const std::string& n) -> klv::rt::Ref {
    static klv::rt::Text<100> local;
    return n == "LOC:9209PAYTOSTRING" ? klv::rt::ref(local) : klv::rt::Ref{};
  }));
  for (const auto& row : ck::LaserCurrencyRows())
    for (const auto& [band, name] : row.controls) EXPECT_TRUE(report.has_control(ck::ValueEquate(band, name))) << band << " " << name;
  for (const char* g : {"?GROUPMAGNETIC9039", "?GROUPMAGNETIC9085", "?GROUPMAGNETIC9099", "?GROUPMAGNETIC9039VOID",
                        "?GROUPMAGNETIC9085VOID", "?GROUPMAGNETIC9099VOID"})
    EXPECT_TRUE(report.control(g).hidden) << g;

  klv::report::Report plain;
  ASSERT_NO_THROW(ck::BuildCheckReport(ck::PlainStubLayout(), plain));
  for (const auto& row : ck::PlainStubCurrencyRows())
    for (const auto& [band, name] : row.controls) EXPECT_TRUE(plain.has_control(ck::ValueEquate(band, name))) << band << " " << name;
  for (const auto& b : ck::PlainStubLayout().bands) {
    EXPECT_NE(b.name, "CHECKLIBERTY9039");
    EXPECT_TRUE(b.groups.empty()) << b.name;
    for (const auto& c : b.controls) EXPECT_FALSE(c.item == ck::Item::Box || c.item == ck::Item::Shade) << b.name;
  }
}

}  // namespace
