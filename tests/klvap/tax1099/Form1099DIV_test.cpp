// Form 1099-DIV on pre-printed stock: its own vendors (type 4) and box allocation, the boxes
// at the form's places, its own count and totals; on blank paper the drawn 1099-DIV form.
#include "forms_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Form1099DIV_test {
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

TEST_F(FormsTest, DivPrintsDividendPayeesInTheirBoxes) {
  payee({10, "Alder Fund", "650.00", 4}, [](APHIST_Record& h) {
    h.Box1b = 40;  // printed as stored whatever the box
    h.Box14 = 7;   // cleared by the allocation
  });
  box_of(10, 1);
  payee({11, "Birch Trust", "915.00", 4}, [](APHIST_Record& h) {
    h.Box10 = 900;
    h.Box4 = 15;
  });
  box_of(11, 99);  // divided by hand: as stored
  payee({12, "Cedar Rentals", "800.00", 1});  // 1099-MISC: not on this form
  box_of(12, 1);
  Module().MiscTotal = dec("5.00");
  const auto pages = pages_of("1099-DIV Forms", [] { klvap::tax1099::Print1099Div(); },
                              "The program will now print 1099-Div forms for 2 vendors.|At two vendors per page, this "
                              "will require 1 form.");
  ASSERT_EQ(pages.size(), 1u);
  const klv::rt::Long first = 470, second = 6060;
  const auto box1a = one(pages[0], "650.00");
  EXPECT_EQ(box1a.x, 3927);
  EXPECT_EQ(box1a.y, first + 354);
  EXPECT_EQ(one(pages[0], "40.00").y, first + 865);
  EXPECT_EQ(one(pages[0], "900.00").x, 5302);
  EXPECT_EQ(one(pages[0], "900.00").y, second + 3333);
  EXPECT_TRUE(find_text(pages[0], "15.00").empty());  // box 4 is not on this layout ...
  EXPECT_TRUE(find_text(pages[0], "Cedar Rentals").empty());
  EXPECT_TRUE(find_text(pages[0], "ACCT-10").empty());  // nor the account number
  const auto& m = Module();
  EXPECT_EQ(m.DivCount, 2u);
  EXPECT_EQ(klv::rt::Dec(m.DivTotal), dec("1550.00"));
  EXPECT_EQ(klv::rt::Dec(m.DivWithheld), dec("15.00"));  // ... but it is summed
  EXPECT_EQ(m.DivPrinted.str(), "X");
  EXPECT_EQ(klv::rt::Dec(m.MiscTotal), dec("5.00"));  // counted apart from 1099-MISC
  EXPECT_EQ(m.MiscCount, 0u);
}

TEST_F(FormsTest, DivOnBlankPaperPrintsTheDrawnFormAndItsInstructions) {
  payee({10, "Alder Fund", "650.00", 4}, [](APHIST_Record& h) { h.Box1b = 40; });
  box_of(10, 1);
  options([](APLIMITS_Record& a) {
    a.Overpayments = 1;
    a.SelectedRef = 1;
  });
  const auto pages = pages_of("1099-DIV Forms", [] { klvap::tax1099::Print1099Div(); },
                              "The program will now print 4-up 1099-Div forms for 1 vendor.|Please load the printer "
                              "with blank paper for this operation");
  ASSERT_EQ(pages.size(), 2u);  // the form, then the instructions on a page of their own
  EXPECT_EQ(ys_of(pages[0], "650.00").size(), 2u);  // box 1a on both copies
  EXPECT_EQ(ys_of(pages[0], "40.00").size(), 2u);   // box 1b
  EXPECT_EQ(ys_of(pages[0], "Dividends and").size(), 2u);
  EXPECT_TRUE(find_text(pages[0], "Rents").empty());  // not the 1099-MISC form
  EXPECT_EQ(ys_of(pages[1], "Instructions for Recipient").size(), 1u);
  EXPECT_EQ(Module().DivCount, 1u);
  EXPECT_EQ(Module().MiscCount, 0u);
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_Form1099DIV_test
