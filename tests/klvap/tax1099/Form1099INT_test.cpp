// Form 1099-INT: the amount in the box the vendor names beside the stored boxes, two forms
// a pre-printed sheet with the payer's state lines, the self-mailer page on blank paper,
// and what the run adds to its totals.
#include "forms_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Form1099INT_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

klv::rt::Dec dec(const char* s) { return klv::rt::Dec::parse(s).value(); }

void box_of(klv::rt::ULong id, int box) {
  APVENDOR.clear();
  APV.VendorID = id;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099Box = static_cast<klv::rt::Byte>(box);
  if (box == 0) APV.Address2 = "";
  ASSERT_EQ(APVENDOR.put(), 0);
}

TEST_F(FormsTest, IntPreprintedPlacesTheAmountTwoFormsASheet) {
  payee({10, "Alder Bank", "1250.00", 2}, [](APHIST_Record& h) { h.Box1 = 50; h.Box4 = 9; });
  box_of(10, 3);
  payee({11, "Birch Credit", "700.00", 2}, [](APHIST_Record& h) { h.Box8 = 33; });
  box_of(11, 99);  // by hand: as stored, the amount nowhere
  payee({12, "Cedar Loans", "800.00", 2});
  box_of(12, 12);  // not printed, but counted
  payee({13, "Dune Savings", "650.00", 2});
  box_of(13, 0);  // no box, one street line
  options([](APLIMITS_Record& a) {
    a.ReportFormat = "ID";
    a.NameFrom = "ID-778899";
  });
  const auto pages = pages_of("1099-INT Forms", [] { klvap::tax1099::Print1099IntLaser(); },
                              "The program will now print 1099-Int forms for 4 vendors.|At two forms per page, this "
                              "will require 2 forms.");
  ASSERT_EQ(pages.size(), 2u);
  const klv::rt::Long first = 470, second = 470 + 4560 + 10 * 94;
  ASSERT_EQ(second, 5970);
  const auto box3 = one(pages[0], "1,250.00");
  EXPECT_EQ(box3.x, 5073);
  EXPECT_EQ(box3.y, first + 1875);
  EXPECT_EQ(one(pages[0], "50.00").y, first + 875);
  EXPECT_EQ(one(pages[0], "33.00").y, second + 3885);
  EXPECT_TRUE(find_text(pages[0], "700.00").empty());
  EXPECT_EQ(ys_of(pages[0], "ID-778899"), (std::vector<klv::rt::Long>{first + 4198, second + 4198}));
  EXPECT_TRUE(find_text(pages[1], "800.00").empty());
  // No dba line and one street line: the name and the street close up to the city line.
  EXPECT_EQ(one(pages[1], "Dune Savings").y, second + 2385);
  EXPECT_EQ(ys_of(pages[1], "12 Oak Rd").back(), second + 2865);
  EXPECT_EQ(ys_of(pages[1], "12 Oak Rd").front(), first + 2698);
  EXPECT_EQ(ys_of(pages[0], "(208) 555-0100").front(), first + 1021);
  EXPECT_EQ(Module().IntCount, 4u);
  // 1,250.00 + 50.00 + 33.00 + 800.00 (box 12); box 4 apart; no amount for vendor 13.
  EXPECT_EQ(klv::rt::Dec(Module().IntTotal), dec("2133.00"));
  EXPECT_EQ(klv::rt::Dec(Module().IntWithheld), dec("9.00"));
  EXPECT_EQ(Module().IntPrinted.str(), "X");
}

TEST_F(FormsTest, IntSelfMailerIsAPageAVendor) {
  payee({10, "Alder Bank", "1250.00", 2, "12-3456789", 1, "Alder Trust"}, [](APHIST_Record& h) {
    h.Box7String = "CANADA";
    h.Box11 = 14;
  });
  box_of(10, 1);
  payee({11, "Birch Credit", "700.00", 2});
  box_of(11, 1);
  options([](APLIMITS_Record& a) {
    a.Overpayments = 1;
    a.SelectedRef = 1;  // the self-mailer carries its instructions itself
  });
  const auto pages = pages_of("1099-INT Forms", [] { klvap::tax1099::Print1099IntLaser(); },
                              "The program will now 1099-Int Copy B forms for 2 vendors.|Please load the printer with "
                              "blank paper for this operation");
  ASSERT_EQ(pages.size(), 2u);
  const auto box1 = one(pages[0], "1,250.00");
  EXPECT_EQ(box1.x, 4250);
  EXPECT_EQ(box1.y, 1312);
  EXPECT_EQ(box1.width, 1187);
  EXPECT_EQ(one(pages[0], "CANADA").x, 5646);
  EXPECT_EQ(one(pages[0], "14.00").y, 4312);
  EXPECT_EQ(one(pages[0], "Alder Bank").y, 2625);
  EXPECT_EQ(one(pages[0], "dba Alder Trust").y, 2771);
  EXPECT_EQ(one(pages[0], "2025").y, 771);
  EXPECT_EQ(one(pages[0], "Instructions for Recipient").y, 5635);
  EXPECT_EQ(one(pages[0], "Box 13.").x, 4354);
  EXPECT_EQ(one(pages[1], "700.00").y, 1312);
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_Form1099INT_test
