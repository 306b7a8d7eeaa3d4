// Form 1099-MISC in the pre-2020 layout: box 7 as nonemployee compensation, the amount
// added to the stored boxes, the account number always printed, and on blank paper the
// instructions under each form on the same sheet.
#include "forms_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Form1099MiscPre2020_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

klv::rt::Dec dec(const char* s) { return klv::rt::Dec::parse(s).value(); }

void box_of(klv::rt::ULong id, int box) {
  APVENDOR.clear();
  APV.VendorID = id;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099Box = static_cast<klv::rt::Byte>(box);
  ASSERT_EQ(APVENDOR.put(), 0);
}

TEST_F(FormsTest, MiscPre2020PutsTheAmountIntoItsBoxBesideTheStoredOnes) {
  Module().Year = 2025;
  payee({10, "Alder Framing", "4321.00", 1}, [](APHIST_Record& h) { h.Box4 = 80; });
  box_of(10, 7);
  payee({11, "Birch Rentals", "1500.00", 1}, [](APHIST_Record& h) { h.Box2 = 100; });
  box_of(11, 1);
  payee({12, "Cedar Sales", "900.00", 1}, [](APHIST_Record& h) { h.Box3 = 55; });
  box_of(12, 9);  // the direct-sales mark: nothing written
  options([](APLIMITS_Record& a) { a.NonJob = 0; });
  const auto pages = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099MiscPre2020(); },
                              "The program will now print 1099-Misc forms for 3 vendors.");
  ASSERT_EQ(pages.size(), 2u);
  const klv::rt::Long first = 470, second = 470 + 4560 + 10 * 94;
  ASSERT_EQ(second, 5970);
  const auto box7 = one(pages[0], "4,321.00");
  EXPECT_EQ(box7.x, 3437);
  EXPECT_EQ(box7.y, first + 2531);
  EXPECT_EQ(one(pages[0], "80.00").x, 4812);
  EXPECT_EQ(one(pages[0], "1,500.00").y, second + 354);
  EXPECT_EQ(one(pages[0], "100.00").y, second + 865);
  EXPECT_EQ(ys_of(pages[0], "ACCT-10"), (std::vector<klv::rt::Long>{first + 3875}));  // never hidden
  EXPECT_EQ(one(pages[1], "55.00").y, first + 1219);
  EXPECT_TRUE(find_text(pages[1], "900.00").empty());
  // 4,321.00 + 1,500.00 + 100.00 + 55.00; box 4 apart.
  EXPECT_EQ(klv::rt::Dec(Module().MiscTotal), dec("5976.00"));
  EXPECT_EQ(klv::rt::Dec(Module().MiscWithheld), dec("80.00"));
  EXPECT_EQ(Module().MiscCount, 3u);
}

TEST_F(FormsTest, MiscPre2020BlankPaperWithInstructionsTakesASheetAVendor) {
  payee({10, "Alder Framing", "4321.00", 1}, [](APHIST_Record& h) { h.Box16a = 21; h.Box17a = "OR 5566"; });
  box_of(10, 7);
  payee({11, "Birch Rentals", "1500.00", 1});
  box_of(11, 7);
  options([](APLIMITS_Record& a) {
    a.Overpayments = 1;
    a.SelectedRef = 1;
  });
  const auto pages = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099MiscPre2020(); },
                              "4-up 1099-Misc forms for 2 vendors.");
  ASSERT_EQ(pages.size(), 2u);
  const auto box7 = find_text(pages[0], "4,321.00");
  ASSERT_EQ(box7.size(), 2u);
  EXPECT_EQ(box7[0].x, 417);
  EXPECT_EQ(box7[1].x, 4479);
  EXPECT_EQ(box7[0].y, 3865);
  EXPECT_EQ(ys_of(pages[0], "21.00"), (std::vector<klv::rt::Long>{4844, 4844}));
  EXPECT_EQ(ys_of(pages[0], "Nonemployee").size(), 2u);
  EXPECT_TRUE(find_text(pages[0], "Rents").size() == 2u);
  EXPECT_EQ(one(pages[0], "Instructions for Recipients").y, 5500 + 365);
  const auto heading = one(pages[0], "Box 7.");
  EXPECT_EQ(heading.x, 4490);
  EXPECT_EQ(heading.y, 5500 + 365);
  EXPECT_TRUE(heading.font.bold());
  EXPECT_EQ(one(pages[1], "Instructions for Recipients").y, 5500 + 365);
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_Form1099MiscPre2020_test
