// The preprinted continuous forms read back from their run PDF: one 8.5 x 7 in form per
// record, the stub kinds and their lines, the check, void and voucher faces, the check
// numbers left off, the voucher's company block and the company's currency pictures.
#include <algorithm>

#include "check_fixture.hpp"
#include "klvap/checks/PrintAP9020.hpp"
#include "klvap/checks/PrintAPCkCustom.hpp"
#include "klvap/checks/PrintAPLaser.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;

constexpr double kFormLeft = 250, kFormTop = 10;

// Where each form puts what the table reads back: the stub heights (the face prints
// below the stub), the line ys and capacities of both stubs, the x of the amount in
// words, the void text and the voucher title, and the form's peculiar columns.
struct Form {
  const char* code;
  ck::PassResult (*print)();
  double stub, stubs;                 // STUBARIAL, STUBSARIAL heights
  double line1, last, lines1, slast;  // y of line 1 and of the last line: itemised, subcontract
  int capacity, scapacity;
  double words_x, words_y, void_x, void_y, title_x, title_y;
  bool description;                   // 9021 has no description column
  bool zeros;                         // 9022 prints line 1's zero amounts
  // The custom forms print the face first and the stub below it.
  bool face_first = false;
  double face = 0;                    // the face's height
  double top = kFormTop, paper = 7000;
  bool dates = true;                  // the stub lines show their dates
  const char* void_text = "VOID**VOID**VOID**VOID**";
  enum Kind { Preprinted, Custom, CustomQV } kind = Preprinted;
};

const Form kForms[] = {
    {"9020", ck::PrintAP9020, 3333, 3333, 552, 2448, 646, 1427, 15, 6, 698, 1229, 698, 865, 698, 1229, true, false},
    {"9021", ck::PrintAP9021, 3333, 3333, 458, 2802, 458, 1396, 16, 7, 854, 1521, 500, 802, 854, 1521, false, false},
    {"9022", ck::PrintAP9022, 3000, 3000, 313, 2500, 313, 1250, 15, 7, 750, 1219, 750, 1031, 750, 1219, true, true},
    {"9022W", ck::PrintAP9022W, 3698, 3698, 313, 2344, 313, 1250, 14, 7, 750, 1031, 750, 1031, 750, 1031, true, false},
    {"9024", ck::PrintAP9024, 3333, 3333, 313, 2813, 313, 1563, 17, 9, 490, 1188, 490, 833, 490, 1188, true, false},
    {"9025", ck::PrintAP9025, 3000, 3000, 313, 2500, 313, 1250, 15, 7, 750, 1063, 750, 708, 750, 1063, true, false},
    {"Custom", ck::PrintAPCkCustom, 3083, 3083, 313, 2500, 313, 1250, 15, 7, 688, 813, 688, 510, 688, 813, true, false,
     true, 3333, 354, 11000, true, "VOID**VOID**VOID**", Form::Custom},
    // Line 17 stands in the second column at the row of line 7.
    {"Custom", ck::PrintAPCkCustomQV, 4833, 4833, 771, 1708, 750, 2000, 17, 9, 625, 1448, 490, 1229, 625, 1448, false,
     false, true, 3333, kFormTop, 8500, false, "VOID**VOID**VOID**VOID**", Form::CustomQV},
};

// The check numbers a form shows: its faces' (left off with SYS:PrintCheckNumbers 0 on
// the check and voucher faces of the preprinted forms, on the check face of the custom
// form, on every face of the two-column form) and its stubs'.
int numbers_shown(const Form& f, bool print_numbers, const char* pass, bool voided, bool summary) {
  const bool vouchers = std::string(pass) == "Vouchers";
  switch (f.kind) {
    case Form::Preprinted:
      return (print_numbers || (voided && !vouchers) ? 1 : 0) + (std::string(f.code) == "9020" ? 0 : 1);
    case Form::Custom:
      return (print_numbers || vouchers || voided ? 1 : 0) + (print_numbers || summary ? 1 : 0);
    case Form::CustomQV:
      return print_numbers ? 1 : 0;
  }
  return 0;
}

// One table over form, face and stub kind: the paper, one form a record, the stub lines
// at the form's ys (line 1 and the last line of its capacity), the face's words box, the
// check numbers left off, the voucher's company block, 9022's zeros on line 1 and
// 9021's columns without values.
TEST_F(CheckTest, PreprintedForms) {
  struct Row {
    const char* pass;
    const char* amount;
    const char* type;
    int print_numbers;
    const char* mark;
    int company_address;
    const char* face_words;  // expected in the face's words box; nullptr: the amount in words
    int company;             // words "BUILDERS"
  };
  const Row rows[] = {
      {"All", "1234.56", "T", 1, "", 0, nullptr, 0},
      {"Checks", "1234.56", "S", 0, "", 0, nullptr, 0},
      {"All", "0.00", "T", 1, "", 0, "VOID", 0},
      {"All", "-5.00", "S", 0, "", 0, "VOID", 0},
      {"Vouchers", "250.00", "T", 1, "", 0, "Non-Negotiable Electronic Funds Transfer Voucher For:", 0},
      {"Vouchers", "250.00", "T", 0, "EFT", 1, "Non-Negotiable Electronic Funds Transfer Voucher For:", 1},
      {"Vouchers", "250.00", "S", 1, "EFT", 0, "Non-Negotiable Electronic Funds Transfer Voucher For:", 0},
  };
  for (const Form& f : kForms)
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(f.code) + " " + r.pass + " " + r.amount + " " + r.type + " numbers " +
                   std::to_string(r.print_numbers) + " " + r.mark + std::to_string(r.company_address));
      const bool summary = std::string(r.type) == "S";
      const int capacity = summary ? f.scapacity : f.capacity;
      ck::APCPrintRunID = ck::NewAPCPrintRunID();
      update_system([&] { klvdata::SYS.PrintCheckNumbers = static_cast<klv::rt::Byte>(r.print_numbers); });
      // Line 1 and the last line the stub holds; the line after it never prints.
      add_check("1001", r.amount, r.type, "Acme Concrete Supply", 0, [&] {
        klv::db::field_ref("APCP:Invoice" + std::to_string(capacity)).set(std::string("LASTLINE"));
        if (capacity < 17) klv::db::field_ref("APCP:Invoice" + std::to_string(capacity + 1)).set(std::string("OVER"));
      });
      const std::string words = klv::rt::clip(klvdata::APCP.AmountInWords.str());
      add_check("1002", "12.00");
      ck::CheckFormat = f.code;
      ck::PrintPass = r.pass;
      ck::VoucherPaperMark = r.mark;
      ck::VoucherCompanyAddress = static_cast<klv::rt::Byte>(r.company_address);
      const auto result = f.print();
      ASSERT_EQ(result.outcome, ck::PassOutcome::Completed);
      ASSERT_EQ(result.pages, 2);
      const PdfWords w = read_words(run_pdf(std::string(r.pass) == "Vouchers"));
      ASSERT_EQ(w.pages.size(), 2u);
      EXPECT_NEAR(w.pages[0].first, 8500, 2);
      EXPECT_NEAR(w.pages[0].second, f.paper, 2);
      const bool vouchers = std::string(r.pass) == "Vouchers";
      const bool voided = !vouchers && klv::rt::Dec::parse(r.amount).value() <= 0;
      const double stub_top = f.top + (f.face_first ? f.face : 0);
      if (std::string(f.code) == "9020") {
        EXPECT_EQ(w.in_box(1, kFormLeft, kFormTop + 281 - 20, 8000, 200), std::string(99, 'X'));
      }
      EXPECT_EQ(w.count(1, "1001"), numbers_shown(f, r.print_numbers != 0, r.pass, voided, summary));
      EXPECT_EQ(w.count(1, "BUILDERS"), r.company);
      // The stub kind: the subcontract stub's summary caption.
      EXPECT_EQ(w.count(1, "SUMMARY"), summary ? 1 : 0);
      // Every column of line 1 at its y; the last line at the capacity's y.
      const double first_y = stub_top + (summary ? f.lines1 : f.line1), last_y = stub_top + (summary ? f.slast : f.last);
      const std::string line1 = w.in_box(1, kFormLeft, first_y, 8000, 188);
      EXPECT_NE(line1.find("INV-1001"), std::string::npos) << line1;
      EXPECT_EQ(line1.find("03/01/26") != std::string::npos, f.dates) << line1;
      EXPECT_EQ(line1.find("Ready") != std::string::npos, f.description) << line1;
      if (std::string(r.amount) == "1234.56") {
        EXPECT_GE(std::count(line1.begin(), line1.end(), '$'), f.kind == Form::CustomQV ? 1 : 2) << line1;  // gross, net
      }
      EXPECT_EQ(line1.find("$0.00") != std::string::npos, f.zeros) << line1;
      const std::string last = w.in_box(1, kFormLeft, last_y, 8000, 188);  // the summary may share the row
      EXPECT_EQ(last.rfind("LASTLINE", 0), 0u) << last;
      EXPECT_EQ(w.count(1, "OVER"), 0);
      const double face_top = f.face_first ? f.top : kFormTop + (summary ? f.stubs : f.stub);
      const double bx = vouchers ? f.title_x : voided ? f.void_x : f.words_x;
      const double by = vouchers ? f.title_y : voided ? f.void_y : f.words_y;
      const std::string face = w.in_box(1, kFormLeft + bx, face_top + by - 20, voided ? 5000 : 7396, voided ? 600 : 300);
      if (!r.face_words) {
        std::string expected;
        for (char ch : words)
          if (ch != ' ' || (!expected.empty() && expected.back() != ' ')) expected += ch;
        EXPECT_EQ(face, expected);
      } else {
        EXPECT_EQ(face, voided ? f.void_text : r.face_words);
      }
      EXPECT_EQ(w.count(1, f.void_text), voided ? 1 : 0);
      if (f.kind == Form::Custom) {
        // The amount as LOC:CheckAmount: "n-21.2" moved to the left, no currency sign.
        const std::string amount = ck::CustomCheckAmount(klv::rt::Dec::parse(r.amount).value());
        EXPECT_EQ(w.in_box(1, kFormLeft + 6667, face_top + 1042 - 20, 1500, 250), amount);
        EXPECT_EQ(amount, std::string(r.amount) == "1234.56" ? "1,234.56" : r.amount);
      }
    }
}

// The company's currency sign in the layouts' currency pictures; the largest amount a check
// carries through them still whole and grouped (the currency pictures are narrower than the
// dollar ones: "n$-12.2" printed "############", "n$-17.2" "R7777777777777.77").
TEST_F(CheckTest, CompanyCurrencyPicturesOnBothFamilies) {
  update_system([] {
    klvdata::SYS.NonDollarCurrency = 1;
    klvdata::SYS.CurrencySign = "R";
  });
  add_check("1001", "1234.56");
  add_check("1002", "7777777777777.77");
  ck::PrintPass = "All";
  PdfWords w;
  const auto largest_whole = [&](bool currency) {
    int figures = 0;
    for (const Word& wd : w.words)
      if (wd.page == 2 && wd.text.find_first_not_of("R$0123456789,.#") == std::string::npos &&
          (wd.text.find("77") != std::string::npos || wd.text.find("##") != std::string::npos)) {
        ++figures;
        EXPECT_TRUE(wd.text == (currency ? "R" : "$") + std::string("7,777,777,777,777.77") ||
                    wd.text == "7,777,777,777,777.77")
            << wd.text;
      }
    EXPECT_GE(figures, 3);
  };
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.code);
    ck::CheckFormat = f.code;
    ASSERT_EQ(f.print().pages, 2);
    w = read_words(run_pdf());
    if (f.kind == Form::Preprinted) {
      EXPECT_EQ(w.count(1, "$1,234.56"), 0);
      EXPECT_GE(w.count(1, "R1,234.56"), 3);  // the line, the stub's totals and the check
    } else {  // the custom forms keep their pictures
      EXPECT_EQ(w.count(1, "R1,234.56"), 0);
      EXPECT_GE(w.count(1, "$1,234.56"), 2);
    }
    largest_whole(f.kind == Form::Preprinted);
  }
  ck::CheckFormat = "Magnetic";
  ASSERT_EQ(ck::PrintAPLaser().pages, 2);
  w = read_words(run_pdf());
  EXPECT_EQ(w.count(1, "$1,234.56"), 0);
  EXPECT_GE(w.count(1, "R1,234.56"), 5);
  largest_whole(true);
}

}  // namespace
