// Form 1099-MISC: the vendor's amount in the box it names (or the boxes as divided by hand),
// two forms a pre-printed sheet with the name and street lines closing up to the city
// line, the drawn two-copy form with the state lines, and what the run adds to its totals.
#include "forms_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Form1099MISC_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

klv::rt::Dec dec(const char* s) { return klv::rt::Dec::parse(s).value(); }

void misc_box(klv::rt::ULong id, int box) {
  APVENDOR.clear();
  APV.VendorID = id;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099Box = static_cast<klv::rt::Byte>(box);
  ASSERT_EQ(APVENDOR.put(), 0);
}

TEST_F(FormsTest, MiscPreprintedPutsTheAmountInItsBoxTwoFormsASheet) {
  payee({10, "Alder Rentals", "1250.00", 1}, [](APHIST_Record& h) {
    h.Box1 = 75;    // cleared by the allocation
    h.Box4 = 40;    // cleared too: box 3 was chosen
    h.Box7 = 1;     // the direct-sales mark: kept, never in the total
    h.Box11 = 30;   // kept and counted
    h.Box16a = 12;  // state lines: not on pre-printed paper ...
    h.Box17a = "OR 998877";  // ... but the first state number
  });
  misc_box(10, 3);
  payee({11, "Birch Royalty", "700.00", 1, "123-45-6789", 1, "Birch Oil"}, [](APHIST_Record& h) {
    h.Box2 = 650;
    h.Box4 = 50;
    h.Box14 = 20;
  });
  misc_box(11, 99);  // divided by hand: as stored
  payee({12, "Cedar Fishing", "900.00", 1});
  misc_box(12, 5);
  const auto pages = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); },
                              "The program will now print 1099-Misc forms for 3 vendors.|At two vendors per page, "
                              "this will require 2 forms.");
  ASSERT_EQ(pages.size(), 2u);
  const klv::rt::Long first = 470, second = 470 + 4650 + 8 * 94 + 2 * 94;
  ASSERT_EQ(second, 6060);
  // Vendor 10: box 3 alone; no dba line and a second street line.
  const auto box3 = one(pages[0], "1,250.00");
  EXPECT_EQ(box3.x, 3927);
  EXPECT_EQ(box3.y, first + 1219);
  EXPECT_TRUE(find_text(pages[0], "75.00").empty());
  EXPECT_TRUE(find_text(pages[0], "12.00").empty());
  EXPECT_EQ(one(pages[0], "OR 998877").y, first + 4208);
  EXPECT_EQ(one(pages[0], "Alder Rentals").y, first + 2385);  // no dba line: down a line
  EXPECT_EQ(ys_of(pages[0], "12 Oak Rd").front(), first + 2698);
  EXPECT_EQ(ys_of(pages[0], "Salem, OR 97301").front(), first + 3198);
  // Vendor 11 (by hand): its boxes as stored, its name over the dba line.
  EXPECT_EQ(one(pages[0], "650.00").x, 3927);
  EXPECT_EQ(one(pages[0], "650.00").y, second + 865);
  EXPECT_EQ(one(pages[0], "50.00").y, second + 1219);
  EXPECT_EQ(one(pages[0], "50.00").x, 5302);
  EXPECT_EQ(one(pages[0], "20.00").y, second + 3875);
  EXPECT_EQ(one(pages[0], "Birch Royalty").y, second + 2208);
  EXPECT_EQ(one(pages[0], "dba Birch Oil").y, second + 2385);
  // The stacked payer block with the telephone of its own.
  EXPECT_EQ(ys_of(pages[0], "100 Main St").front(), first + 521);
  EXPECT_EQ(ys_of(pages[0], "Suite 4").front(), first + 687);
  EXPECT_EQ(ys_of(pages[0], "Boise, ID 83702").front(), first + 854);
  EXPECT_EQ(ys_of(pages[0], "(208) 555-0100").front(), first + 1021);
  EXPECT_EQ(ys_of(pages[0], "25").front(), first + 854);
  // Vendor 12 starts the second sheet.
  EXPECT_EQ(one(pages[1], "900.00").y, first + 1875);
  const auto& m = Module();
  EXPECT_EQ(m.MiscCount, 3u);
  // 1,250.00 + 30.00 (box 11) + 650.00 + 20.00 + 900.00: box 4 and the box 7 mark apart.
  EXPECT_EQ(klv::rt::Dec(m.MiscTotal), dec("2850.00"));
  EXPECT_EQ(klv::rt::Dec(m.MiscWithheld), dec("50.00"));
  EXPECT_EQ(m.MiscPrinted.str(), "X");
}

TEST_F(FormsTest, MiscSpaceBetweenFormsAndAStreetWithoutSecondLine) {
  payee({10, "Alder Rentals", "1250.00", 1});
  payee({11, "Birch Royalty", "700.00", 1});
  APVENDOR.clear();
  APV.VendorID = 11;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Address2 = "";
  ASSERT_EQ(APVENDOR.put(), 0);
  options([](APLIMITS_Record& a) {
    a.BarColor = -5;
    a.JobFrom = "Lowest";
  });
  const auto pages = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, "for 2 vendors.");
  ASSERT_EQ(pages.size(), 1u);
  const klv::rt::Long first = 7 * 94, second = first + 4550 + 10 * 94;
  EXPECT_EQ(one(pages[0], "Birch Royalty").y, second + 2385);
  EXPECT_EQ(ys_of(pages[0], "12 Oak Rd"), (std::vector<klv::rt::Long>{first + 2698, second + 2865}));
}

TEST_F(FormsTest, MiscBlankPaperDrawsBothCopiesWithTheStateLines) {
  payee({10, "Alder Rentals", "1250.00", 1, "123-45-6789", 1, "Alder Homes"}, [](APHIST_Record& h) {
    h.Box16a = 12;
    h.Box17a = "OR 998877";
    h.Box18a = 1250;
  });
  misc_box(10, 1);
  options([](APLIMITS_Record& a) {
    a.Overpayments = 1;
    a.PayStatusUnposted = 1;
  });
  const auto pages = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); },
                              "The program will now print 4-up 1099-Misc forms for 1 vendor.|Please load the printer "
                              "with blank paper for this operation");
  ASSERT_EQ(pages.size(), 1u);
  const auto box1 = find_text(pages[0], "1,250.00");
  ASSERT_EQ(box1.size(), 4u);  // box 1 and the state income, on both copies
  EXPECT_EQ(ys_of(pages[0], "12.00"), (std::vector<klv::rt::Long>{4844, 4844}));
  EXPECT_EQ(ys_of(pages[0], "OR 998877"), (std::vector<klv::rt::Long>{4844, 4844}));
  EXPECT_EQ(ys_of(pages[0], "XXX-XX-6789"), (std::vector<klv::rt::Long>{2167, 2167}));
  EXPECT_EQ(ys_of(pages[0], "Alder Rentals"), (std::vector<klv::rt::Long>{2500, 2500}));
  EXPECT_EQ(ys_of(pages[0], "dba Alder Homes"), (std::vector<klv::rt::Long>{2615, 2615}));
  EXPECT_EQ(ys_of(pages[0], "12 Oak Rd Unit 3"), (std::vector<klv::rt::Long>{2729, 2729}));
  EXPECT_EQ(ys_of(pages[0], "Salem, OR 97301"), (std::vector<klv::rt::Long>{2844, 2844}));
  EXPECT_EQ(ys_of(pages[0], "1099-MISC").size(), 2u);
}

TEST_F(FormsTest, MiscSampleRunAddsElevenReportedBoxes) {
  Module().DummyPrint = 1;
  const auto pages = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); });
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ys_of(pages[0], "99,999.99").size(), 24u);  // twelve boxes on each of two forms
  EXPECT_EQ(ys_of(pages[0], "Vendor Address 1").size(), 2u);
  EXPECT_EQ(ys_of(pages[0], "Company Address 2").size(), 2u);
  EXPECT_EQ(klv::rt::Dec(Module().MiscTotal), dec("2199999.78"));  // 2 x 11 x 99,999.99
  EXPECT_EQ(klv::rt::Dec(Module().MiscWithheld), dec("199999.98"));
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_Form1099MISC_test
