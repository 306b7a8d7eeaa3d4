// The longest values the payer and a recipient take (a street and suite of 40 and 50, a
// 20-character phone with its country code and extension, a city of 40 with a ZIP+4, a DBA) on the 1099-NEC,
// 1099-MISC and 1099-INT forms, pre-printed and blank paper, and on Form 1096, read back from the PDF
// of their pages: no word printed cut (a start of one of the words that is not itself one
// of them), the phone whole, the streets' first words there.
#include <map>
#include <set>

#include "forms_fixture.hpp"
#include "support/pdf_words.hpp"

namespace forms1099_test {
namespace {

constexpr const char* PayerStreet = "440 Northwest Industrial Parkway East";  // 40 at most
constexpr const char* PayerSuite = "Suite 120 Building Seven Receiving Dock";
constexpr const char* PayerPhone = "+1 (949) 555-0100 x9";
constexpr const char* PayerCity = "Rancho Santa Margarita Village Estates";  // 40 at most
constexpr const char* PayerZip = "92688-1234";
constexpr const char* PayeeStreet = "12500 Foothill Boulevard Warehouse Entrance North";
constexpr const char* PayeeSuite = "Suite 120 Building Seven Receiving Dock";

std::vector<std::string> words_of(const std::string& s) { return klv_test::blank_parted_words(s); }

class LongPayerLinesTest : public FormsTest {
 protected:
  // The payer's street, suite, phone and fax at their longest.
  static void long_payer() {
    SYSTEMS.set();
    EXPECT_EQ(SYSTEMS.next(), 0);
    SYS.Address1 = PayerStreet;
    SYS.Address2 = PayerSuite;
    SYS.Phone = PayerPhone;
    SYS.Fax = PayerPhone;
    SYS.City = PayerCity;
    SYS.Zip = PayerZip;
    EXPECT_EQ(SYSTEMS.put(), 0);
  }
  // The words of the pages' PDF.
  std::vector<klv_test::PdfWord> words_of_pages(const std::vector<Page>& pages) {
    const fs::path pdf = root / "pages.pdf";
    klv::report::write_pdf(pages, pdf.string());
    return klv_test::pdf_word_boxes(pdf);
  }
  // Runs the form twice, with the fixture's short values and then with the long ones, and
  // answers the words of each.
  std::pair<std::vector<klv_test::PdfWord>, std::vector<klv_test::PdfWord>> both(
      const std::string& title, const std::function<void()>& report, const std::string& load, int type,
      klv::rt::ULong id) {
    TAGQUE.free();
    payee({id, "Alder Electric", "1234.56", type, "123-45-6789", 1, "Alder Sparks"});
    const auto own = words_of_pages(pages_of(title, report, load));
    long_payer();
    APVENDOR.clear();
    APV.VendorID = id;
    EXPECT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.Address = PayeeStreet;
    APV.Address2 = PayeeSuite;
    EXPECT_EQ(APVENDOR.put(), 0);
    return {own, words_of_pages(pages_of(title, report, load))};
  }
};

void expect_whole(const std::vector<klv_test::PdfWord>& own, const std::vector<klv_test::PdfWord>& words,
                  bool phone) {
  std::set<std::string> captions, vocabulary;
  for (const auto& w : own) captions.insert(w.text);
  for (const char* t : {PayerStreet, PayerSuite, PayerPhone, PayeeStreet, PayeeSuite, PayerCity, PayerZip})
    for (const auto& w : words_of(t)) vocabulary.insert(w);
  vocabulary.insert(words_of(PayerCity).back() + ",");
  // The abbreviations the 1099 file shortens a street with are whole words too.
  for (const char* a : {"NW", "Pkwy", "Ste", "E", "Ind", "Blvd", "Bldg", "N"}) vocabulary.insert(a);
  std::map<std::string, int> seen;
  std::string all;
  for (const auto& w : words) {
    ++seen[w.text];
    all += " " + w.text;
    if (vocabulary.count(w.text) || captions.count(w.text)) continue;
    const auto whole = vocabulary.lower_bound(w.text);
    EXPECT_FALSE(whole != vocabulary.end() && whole->compare(0, w.text.size(), w.text) == 0)
        << "\"" << w.text << "\" is cut from \"" << *whole << "\":" << all;
  }
  EXPECT_GT(seen["440"], 0) << all;
  // The payer's town line whole, its ZIP+4 with it.
  EXPECT_GT(seen[PayerZip], 0) << all;
  EXPECT_GT(seen["Rancho"], 0) << all;
  if (phone) {
    EXPECT_GT(seen["555-0100"], 0) << all;
  }
}

TEST_F(LongPayerLinesTest, StreetsAndPhoneEndOnWholeWordsOnEveryForm) {
  struct Case {
    const char* what;
    std::string title;
    std::function<void()> report;
    std::string load;
    int type;
    bool blank, phone;
  } cases[] = {
      {"1099-NEC", "1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 1 vendor", 3, false, true},
      {"1099-NEC blank", "1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 1 vendor", 3, true, true},
      {"1099-MISC", "1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, "for 1 vendor", 1, false, true},
      {"1099-MISC blank", "1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, "for 1 vendor", 1, true, true},
      {"1099-INT", "1099-INT Forms", [] { klvap::tax1099::Print1099IntLaser(); }, "for 1 vendor", 2, false, true},
      {"1099-INT blank", "1099-INT Forms", [] { klvap::tax1099::Print1099IntLaser(); }, "for 1 vendor", 2, true, true},
  };
  klv::rt::ULong id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.Address1 = "100 Main St";
    SYS.Address2 = "Suite 4";
    SYS.Phone = "(208) 555-0100";
    ASSERT_EQ(SYSTEMS.put(), 0);
    options([&c](APLIMITS_Record& a) {
      a.Overpayments = c.blank ? 1 : 0;
      a.NonJob = 0;
    });
    const auto [own, words] = both(c.title, c.report, c.load, c.type, ++id);
    ASSERT_FALSE(words.empty());
    expect_whole(own, words, c.phone);
  }
}

// A payee with a DBA name on blank paper: its street and suite on one line take the post
// office's abbreviations where as typed they do not fit the line's 50 characters, as the
// payer's line does, on Copy B as on Copy 2: "Building C" was lost on Copy B.
TEST_F(LongPayerLinesTest, ADbaPayeesStreetIsAbbreviatedOnBlankPaperNotCut) {
  struct Case {
    const char* what;
    std::string title;
    std::function<void()> report;
    int type;
  } cases[] = {{"1099-NEC", "1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, 3},
               {"1099-MISC", "1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, 1}};
  klv::rt::ULong id = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    options([](APLIMITS_Record& a) {
      a.Overpayments = 1;
      a.NonJob = 0;
    });
    TAGQUE.free();
    payee({++id, "Alder Electric", "1234.56", c.type, "123-45-6789", 1, "Alder Sparks"});
    APVENDOR.clear();
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.Address = "440 Northwest Industrial Parkway East Suite 120";
    APV.Address2 = "Building C";
    ASSERT_EQ(APVENDOR.put(), 0);
    std::string all;
    int streets = 0, ends = 0;
    const auto words = words_of_pages(pages_of(c.title, c.report, "for 1 vendor"));
    for (std::size_t i = 0; i < words.size(); ++i) {
      all += " " + words[i].text;
      streets += words[i].text == "440";
      ends += i + 1 < words.size() && words[i].text == "Bldg" && words[i + 1].text == "C";
    }
    EXPECT_GE(streets, 2) << all;
    EXPECT_EQ(ends, streets) << all;
    EXPECT_EQ(all.find("Northwest"), std::string::npos) << all;
  }
}

TEST_F(LongPayerLinesTest, Form1096KeepsThePhoneAndStreetWhole) {
  Module().NecCount = 1;
  Module().NecTotal = 1234.56;
  Module().Form1096Types = "N";
  const auto own = words_of_pages(pages_of("Form 1096", [] { klvap::tax1099::Print1096(); }));
  long_payer();
  const auto words = words_of_pages(pages_of("Form 1096", [] { klvap::tax1099::Print1096(); }));
  ASSERT_FALSE(words.empty());
  expect_whole(own, words, true);
}

}  // namespace
}  // namespace forms1099_test
