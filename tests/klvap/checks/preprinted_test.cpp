// The 9020 continuous forms read back from their run PDF: one 8.5 x 7 in form per
// record, the stub kinds, the check, void and voucher faces, the check numbers left off,
// the voucher's company block and the company's currency pictures.
#include "check_fixture.hpp"
#include "klvap/checks/PrintAP9020.hpp"
#include "klvap/checks/PrintAPLaser.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;

constexpr double kLeft = 250, kTop = 10, kStub = 3333;

TEST_F(CheckTest, Forms9020) {
  struct Row {
    const char* pass;
    const char* amount;
    const char* type;
    int print_numbers;
    const char* mark;
    int company_address;
    const char* face_words;  // expected in the face's words box at (698, 1229); nullptr: the amount in words
    int numbers;             // words "1001" on the form
    int company;             // words "BUILDERS"
  };
  const Row rows[] = {
      {"All", "1234.56", "T", 1, "", 0, nullptr, 1, 0},
      {"Checks", "1234.56", "S", 0, "", 0, nullptr, 0, 0},
      {"All", "0.00", "T", 1, "", 0, "", 1, 0},
      {"All", "-5.00", "T", 0, "", 0, "", 1, 0},  // the void face keeps its number
      {"Vouchers", "250.00", "T", 1, "", 0, "Non-Negotiable Electronic Funds Transfer Voucher For:", 1, 0},
      {"Vouchers", "250.00", "T", 0, "EFT", 1, "Non-Negotiable Electronic Funds Transfer Voucher For:", 0, 1},
      {"Vouchers", "250.00", "S", 1, "EFT", 0, "Non-Negotiable Electronic Funds Transfer Voucher For:", 1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.pass) + " " + r.amount + " " + r.type + " numbers " + std::to_string(r.print_numbers) +
                 " " + r.mark + std::to_string(r.company_address));
    ck::APCPrintRunID = ck::NewAPCPrintRunID();
    update_system([&] { klvdata::SYS.PrintCheckNumbers = static_cast<klv::rt::Byte>(r.print_numbers); });
    add_check("1001", r.amount, r.type);
    const std::string words = klv::rt::clip(klvdata::APCP.AmountInWords.str());
    add_check("1002", "12.00");
    ck::CheckFormat = "9020";
    ck::PrintPass = r.pass;
    ck::VoucherPaperMark = r.mark;
    ck::VoucherCompanyAddress = static_cast<klv::rt::Byte>(r.company_address);
    const auto result = ck::PrintAP9020();
    ASSERT_EQ(result.outcome, ck::PassOutcome::Completed);
    ASSERT_EQ(result.pages, 2);
    const PdfWords w = read_words(run_pdf(std::string(r.pass) == "Vouchers"));
    ASSERT_EQ(w.pages.size(), 2u);
    EXPECT_NEAR(w.pages[0].first, 8500, 2);
    EXPECT_NEAR(w.pages[0].second, 7000, 2);
    EXPECT_EQ(w.in_box(1, kLeft, kTop + 281 - 20, 8000, 200), std::string(99, 'X'));
    EXPECT_EQ(w.count(1, "1001"), r.numbers);
    EXPECT_EQ(w.count(1, "BUILDERS"), r.company);
    // The stub kind: the subcontract stub's summary caption.
    EXPECT_EQ(w.count(1, "SUMMARY"), std::string(r.type) == "S" ? 1 : 0);
    const std::string face = w.in_box(1, kLeft + 698, kTop + kStub + 1229 - 20, 7396, 300);
    if (!r.face_words) {
      std::string expected;
      for (char ch : words)
        if (ch != ' ' || (!expected.empty() && expected.back() != ' ')) expected += ch;
      EXPECT_EQ(face, expected);
    } else {
      EXPECT_EQ(face, r.face_words);
    }
    const bool voided = std::string(r.pass) != "Vouchers" && klv::rt::Dec::parse(r.amount).value() <= 0;
    EXPECT_EQ(w.count(1, "VOID**VOID**VOID**VOID**"), voided ? 1 : 0);
  }
}

TEST_F(CheckTest, CompanyCurrencyPicturesOnBothFamilies) {
  update_system([] {
    klvdata::SYS.NonDollarCurrency = 1;
    klvdata::SYS.CurrencySign = "R";
  });
  add_check("1001", "1234.56");
  ck::PrintPass = "All";
  ck::CheckFormat = "9020";
  ASSERT_EQ(ck::PrintAP9020().pages, 1);
  PdfWords w = read_words(run_pdf());
  EXPECT_EQ(w.count(1, "$1,234.56"), 0);
  EXPECT_GE(w.count(1, "R1,234.56"), 3);  // the line, the stub's totals and the check
  ck::CheckFormat = "Magnetic";
  ASSERT_EQ(ck::PrintAPLaser().pages, 1);
  w = read_words(run_pdf());
  EXPECT_EQ(w.count(1, "$1,234.56"), 0);
  EXPECT_GE(w.count(1, "R1,234.56"), 5);
}

}  // namespace
