// The recipient's city line on the paper forms, read back from the PDF: a payee in Canada
// carries its country after the postal code, as the electronic file names it, and every
// city line has a blank after the comma, as the payer's has.
#include "forms_fixture.hpp"
#include "support/pdf_words.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_ForeignRecipient_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

void address(klv::rt::ULong id, const char* city, const char* state, const char* zip) {
  APVENDOR.clear();
  APV.VendorID = id;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.City = city;
  APV.State = state;
  APV.Zip = zip;
  APV.Print1099Box = 1;
  ASSERT_EQ(APVENDOR.put(), 0);
}

// The words of the PDF of the pages, in reading order.
std::vector<std::string> pdf_words(const std::vector<Page>& pages, const fs::path& pdf) {
  klv::report::write_pdf(pages, pdf.string());
  std::vector<std::string> words;
  for (const auto& [word, height] : klv_test::pdf_word_heights(pdf)) words.push_back(word);
  return words;
}

// How often the words follow one another in `words`.
std::size_t runs_of(const std::vector<std::string>& words, const std::vector<std::string>& run) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + run.size() <= words.size(); ++i)
    n += std::equal(run.begin(), run.end(), words.begin() + static_cast<std::ptrdiff_t>(i));
  return n;
}

TEST_F(FormsTest, TheRecipientsCityLineCarriesACanadianPayeesCountry) {
  payee({10, "Maple Leaf Millwork", "1200.00", 3, "12-3456789"});
  address(10, "Toronto", "ON", "M5R 2A5");
  payee({11, "Birch Paving", "900.00", 3, "23-4567890"});
  address(11, "Portland", "OR", "97206-1542");
  payee({20, "Harbour Rentals", "2400.00", 1, "34-5678901"});
  address(20, "Vancouver", "BC", "V6B 1A1");
  payee({30, "Fraser Savings", "800.00", 2, "45-6789012"});
  address(30, "Montreal", "QC", "H2Y 1C6");

  struct Run {
    const char* title;
    std::function<void()> report;
    const char* load;
    bool blank;
    std::vector<std::vector<std::string>> lines;  // each once a copy printed
  };
  const Run runs[] = {
      {"1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 2 vendors", false,
       {{"Toronto,", "ON", "M5R", "2A5", "CANADA"}, {"Portland,", "OR", "97206-1542"}}},
      {"1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 2 vendors", true,
       {{"Toronto,", "ON", "M5R", "2A5", "CANADA"}, {"Portland,", "OR", "97206-1542"}}},
      {"1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, "for 1 vendor", true,
       {{"Vancouver,", "BC", "V6B", "1A1", "CANADA"}}},
      {"1099-INT Forms", [] { klvap::tax1099::Print1099IntLaser(); }, "for 1 vendor", true,
       {{"Montreal,", "QC", "H2Y", "1C6", "CANADA"}}},
  };
  int n = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(std::string(run.title) + (run.blank ? " on blank paper" : " on pre-printed forms"));
    options([&run](APLIMITS_Record& a) { a.Overpayments = run.blank ? 1 : 0; });
    const auto pages = pages_of(run.title, run.report, run.load);
    ASSERT_FALSE(pages.empty());
    const auto words = pdf_words(pages, root / ("forms-" + std::to_string(++n) + ".pdf"));
    for (const auto& line : run.lines) EXPECT_GE(runs_of(words, line), 1u) << ::testing::PrintToString(line);
    // The payer's city line beside them, as it always was.
    EXPECT_GE(runs_of(words, {"Boise,", "ID", "83702"}), 1u);
    // No city glued to its state.
    for (const char* glued : {"Toronto,ON", "Portland,OR", "Vancouver,BC", "Montreal,QC"})
      EXPECT_EQ(std::count(words.begin(), words.end(), glued), 0) << glued;
  }
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_ForeignRecipient_test
