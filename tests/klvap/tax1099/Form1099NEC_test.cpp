// Form 1099-NEC: the vendors that get a form and their order, the boxes at their places on
// pre-printed sheets (three a sheet, spaced by the print height) and on the drawn
// blank-paper form, the recipient's name and lines, the masked id, the sample run, and
// the run's count and total.
#include <cairo.h>

#include "forms_fixture.hpp"

namespace forms1099_test {
namespace {

TEST_F(FormsTest, NecPreprintedPlacesThreeFormsASheetAndCountsWhatItPrinted) {
  payee({10, "Alder Electric", "1234.56"}, [](APHIST_Record& h) { h.Box1 = 50; h.Box4 = 12.5; });
  payee({25, "Smith;John", "600.00"});
  payee({7, "Birch Paving", "700.00"});
  payee({31, "Cedar Roofing", "800.00", 3, "12-3456789", 1, "Cedar Roofing Co"});
  payee({40, "Below Minimum", "599.99"});
  payee({41, "Interest Payee", "900.00", 2});  // another form type
  const auto pages = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); },
                              "The program will now print 1099-NEC forms for 4 vendors.|At three vendors per "
                              "page, this will require 2 forms.");
  ASSERT_EQ(pages.size(), 2u);
  // "N": by vendor number, 7, 10, 25 on the first sheet at 470, 4154, 7838; 31 on the second.
  const klv::rt::Long tops[] = {470, 4154, 7838};
  EXPECT_EQ(one(pages[0], "Birch Paving").y, tops[0] + 1500);
  EXPECT_EQ(one(pages[0], "Alder Electric").y, tops[1] + 1500);
  EXPECT_EQ(one(pages[0], "John Smith").y, tops[2] + 1500);
  // Box 1 is the year's amount, not the stored box; box 4 as stored.
  const auto box1 = one(pages[0], "1,234.56");
  EXPECT_EQ(box1.x, 5302);
  EXPECT_EQ(box1.y, tops[1] + 1167);
  EXPECT_EQ(box1.width, 1021);
  EXPECT_EQ(box1.justify, klv::report::Justify::Right);
  EXPECT_EQ(one(pages[0], "12.50").y, tops[1] + 2187);
  EXPECT_TRUE(find_text(pages[0], "50.00").empty());
  EXPECT_EQ(one(pages[0], "600.00").y, tops[2] + 1167);  // the minimum itself gets a form
  for (const auto top : tops) {
    EXPECT_EQ(ys_of(pages[0], "Kestrel Builders"), (std::vector<klv::rt::Long>{470 + 312, 4154 + 312, 7838 + 312}));
    EXPECT_EQ(ys_of(pages[0], "25"), (std::vector<klv::rt::Long>{470 + 854, 4154 + 854, 7838 + 854}));
    (void)top;
  }
  // The joined payer block: the two address lines, the city line, the telephone.
  for (const auto& t : find_text(pages[0], "100 Main St  Suite 4")) EXPECT_EQ(t.x, 865);
  EXPECT_EQ(ys_of(pages[0], "Boise, ID 83702").front(), 470 + 646);
  EXPECT_EQ(ys_of(pages[0], "(208) 555-0100").front(), 470 + 812);
  // Pre-printed recipient lines: the street lines joined by two blanks, "City, ST ZIP".
  EXPECT_EQ(ys_of(pages[0], "12 Oak Rd  Unit 3").front(), 470 + 2000);
  EXPECT_EQ(ys_of(pages[0], "Salem, OR 97301").front(), 470 + 2333);
  EXPECT_EQ(ys_of(pages[0], "ACCT-7").front(), 470 + 2698);
  // The ids whole without the mask option.
  EXPECT_EQ(one(pages[1], "12-3456789").x, 2521);
  // The DBA vendor: the name that goes with the TIN on the name line, "dba" and the DBA
  // name under it, as the electronic file has them.
  EXPECT_EQ(one(pages[1], "Cedar Roofing").y, 470 + 1500);
  EXPECT_EQ(one(pages[1], "dba Cedar Roofing Co").y, 470 + 1667);
  const auto& m = Module();
  EXPECT_EQ(m.NecCount, 4u);
  EXPECT_EQ(klv::rt::Dec(m.NecTotal), klv::rt::Dec::parse("3334.56").value());
  EXPECT_EQ(klv::rt::Dec(m.NecWithheld), klv::rt::Dec::parse("12.50").value());
  EXPECT_EQ(m.NecPrinted.str(), "X");
}

TEST_F(FormsTest, NecOrderMaskSpacingAndPrintHeight) {
  payee({10, "Zeta Framing", "700.00", 3, "123-45-6789"});
  payee({25, "Alpha Drywall", "800.00", 3, "12-3456789"});
  options([](APLIMITS_Record& a) {
    a.InvoicePrintOrder = "A";
    a.PayStatusUnposted = 1;
    a.FPFrom = 10;
    a.LabelFormat = "Lowest";
  });
  const auto pages = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 2 vendors.");
  ASSERT_EQ(pages.size(), 1u);
  // By name; 7 spaces before the first form; each band 2932 + 20 x 10 = 3132 high.
  const klv::rt::Long first = 7 * 94, second = first + 3132 + 8 * 94;
  EXPECT_EQ(one(pages[0], "Alpha Drywall").y, first + 1500);
  EXPECT_EQ(one(pages[0], "Zeta Framing").y, second + 1500);
  EXPECT_EQ(one(pages[0], "XX-XXX6789").y, first + 1167);
  EXPECT_EQ(one(pages[0], "XXX-XX-6789").y, second + 1167);
  EXPECT_TRUE(find_text(pages[0], "123-45-6789").empty());
  // The mask changed the buffer only: the vendor keeps its id.
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  EXPECT_EQ(klv::rt::clip(APV.FederalID.str()), "123-45-6789");
}

TEST_F(FormsTest, PrintHeightSpacesAreExact) {
  using klvap::tax1099::PrintHeightSpaces;
  const std::pair<const char*, int> cases[] = {{"Highest", 3}, {"Higher", 4}, {"Normal", 5}, {"Lower", 6},
                                               {"Lowest", 7},  {"Normal   ", 5}, {"normal", 0}, {"", 0}};
  for (const auto& [s, n] : cases) EXPECT_EQ(PrintHeightSpaces(s), n) << '"' << s << '"';
  EXPECT_EQ(klvap::tax1099::NameInOrder("Smith;John"), "John Smith");
  EXPECT_EQ(klvap::tax1099::NameInOrder(";John"), ";John");
  EXPECT_EQ(klvap::tax1099::NameInOrder("Acme Supply"), "Acme Supply");
}

TEST_F(FormsTest, NecBlankPaperDrawsBothCopiesWithTheRecipientLines) {
  payee({10, "Alder Electric", "1234.56", 3, "123-45-6789", 1, "Alder Sparks"});
  payee({11, "Birch Paving", "700.00", 3, "123-45-6789", 0, "", ""});
  payee({12, "Cedar Roofing", "800.00"});
  options([](APLIMITS_Record& a) {
    a.Overpayments = 1;
    a.NonJob = 0;
  });
  const auto pages = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); },
                              "The program will now print 4-up 1099-NEC forms for 3 vendors.|Please load the printer "
                              "with blank paper for this operation");
  ASSERT_EQ(pages.size(), 2u);  // two drawn forms a page
  // Both copies: Copy B at the left, Copy 2 at the right, the second form 5500 lower.
  const auto names = find_text(pages[0], "Alder Electric");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].x, 615);
  EXPECT_EQ(names[1].x, 4677);
  EXPECT_EQ(names[0].y, 2500);
  // A DBA: the dba line with the DBA name first under the name, then the street lines
  // joined by one blank.
  EXPECT_EQ(ys_of(pages[0], "dba Alder Sparks"), (std::vector<klv::rt::Long>{2615, 2615}));
  EXPECT_EQ(ys_of(pages[0], "12 Oak Rd Unit 3"), (std::vector<klv::rt::Long>{2729, 2729}));
  EXPECT_EQ(ys_of(pages[0], "Salem, OR 97301"), (std::vector<klv::rt::Long>{2844, 2844}));
  // Without a DBA: the street lines on lines of their own; a blank city: state and ZIP.
  EXPECT_EQ(ys_of(pages[0], "12 Oak Rd"), (std::vector<klv::rt::Long>{5500 + 2615, 5500 + 2615}));
  EXPECT_EQ(ys_of(pages[0], "Unit 3"), (std::vector<klv::rt::Long>{5500 + 2729, 5500 + 2729}));
  EXPECT_EQ(ys_of(pages[0], "OR 97301"), (std::vector<klv::rt::Long>{5500 + 2844, 5500 + 2844}));
  const auto box1 = find_text(pages[0], "1,234.56");
  ASSERT_EQ(box1.size(), 2u);
  EXPECT_EQ(box1[0].x, 417);
  EXPECT_EQ(box1[1].x, 4479);
  EXPECT_EQ(box1[0].y, 3198);
  EXPECT_EQ(ys_of(pages[0], "2025"), (std::vector<klv::rt::Long>{781, 781, 5500 + 781, 5500 + 781}));
  // The account number is hidden by the options.
  EXPECT_TRUE(find_text(pages[0], "ACCT-10").empty());
  EXPECT_EQ(ys_of(pages[0], "1099-NEC").size(), 4u);
  EXPECT_EQ(ys_of(pages[1], "Cedar Roofing").size(), 2u);
}

TEST_F(FormsTest, NecBlankPaperWithInstructionsGivesEachAPageOfItsOwn) {
  payee({10, "Alder Electric", "1234.56"});
  options([](APLIMITS_Record& a) {
    a.Overpayments = 1;
    a.SelectedRef = 1;
  });
  const auto pages = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 1 vendor.");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(one(pages[1], "Instructions for Recipient").y, 365);
  bool future = false;
  for (const auto& item : pages[1].items)
    if (const auto* t = std::get_if<TextRun>(&item); t && t->text.find("Future developments.") == 0) future = t->x == 4510;
  EXPECT_TRUE(future);
}

TEST_F(FormsTest, NecSampleRunPrintsTwoPlaceholderFormsWithoutAMessage) {
  payee({10, "Alder Electric", "1234.56"});
  Module().DummyPrint = 1;
  Module().NecTotal = klv::rt::Dec::parse("1.00").value();  // a sample run adds to what it finds
  const auto pages = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); });
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ys_of(pages[0], "Vendor Name"), (std::vector<klv::rt::Long>{470 + 1500, 4154 + 1500}));
  EXPECT_EQ(ys_of(pages[0], "99,999.99").size(), 2u);
  EXPECT_EQ(ys_of(pages[0], "Company Name").size(), 2u);
  EXPECT_EQ(ys_of(pages[0], "Vendor City, ST  99999-9999").size(), 2u);
  EXPECT_EQ(ys_of(pages[0], "99-9999999").size(), 4u);  // payer and recipient
  EXPECT_TRUE(find_text(pages[0], "Alder Electric").empty());
  EXPECT_EQ(klv::rt::Dec(Module().NecTotal), klv::rt::Dec::parse("200000.98").value());
  // The company record is not changed.
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_EQ(klv::rt::clip(SYS.CompanyName.str()), "Kestrel Builders");
}

TEST_F(FormsTest, NecWithoutVendorsOrWithoutAGLLimitsRecordPrintsNothing) {
  payee({40, "Below Minimum", "599.99"});
  GLO::PrintPreview = 1;
  {
    klv::ui::ScriptDriver s;
    s.answer("&Ok");  // the frame's nothing-to-print notice
    klvap::tax1099::Print1099NEC();
    s.verify_done();
    EXPECT_EQ(s.messages().size(), 1u);
  }
  EXPECT_EQ(Module().NecCount, 0u);
  payee({41, "Over Minimum", "601.00"});
  GLLIMITS.set();
  while (GLLIMITS.next() == 0) ASSERT_EQ(GLLIMITS.remove(), 0);
  {
    klv::ui::ScriptDriver s;
    s.answer("&Ok");
    klvap::tax1099::Print1099NEC();
    s.verify_done();
  }
  EXPECT_EQ(Module().NecCount, 0u);
  GLO::PrintPreview = 0;
}

}  // namespace
}  // namespace forms1099_test

#include "klvap/linked.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Form1099NEC_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

TEST(FormLinks, TheDispatcherFindsTheFormReports) {
  for (const char* name : {"Print1099NEC", "Print1099Misc", "Print1099MiscPre2020", "Print1099IntLaser", "Print1099Div", "Print1096"}) EXPECT_TRUE(static_cast<bool>(klvap::Linked(name))) << name;
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_Form1099NEC_test
