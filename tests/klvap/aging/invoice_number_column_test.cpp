// The invoice-number column of the aging printouts (standard, detail, aged open) in every
// user font: the numbers of a page print at one size, the longest one a number may be
// (30 characters) whole among them, whether a number is all digits, holds letters or
// blanks; on the detailed printout none over the status beside it.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "aging_printout_fixture.hpp"
#include "klvap/aging/printouts/PrintAPAged.hpp"
#include "klvap/aging/printouts/PrintAPAgingDetail.hpp"
#include "klvap/aging/printouts/PrintAPAgingStandard.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/pdf_words.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_invoice_number_column_test {

namespace {

using namespace klvdata;
using aging_test::T;

class AgingInvoiceNumbers : public aging_test::AgingPrintoutTest {
 protected:
  AgingInvoiceNumbers() : AgingPrintoutTest("klvagingnumbers", "St") {}
};

TEST_F(AgingInvoiceNumbers, ThoseOfAPagePrintAtOneSizeTheLongestWhole) {
  const std::vector<std::string> numbers = {"10045", "GM-7804-B", "N-77", "123456789012345678901234567890",
                                            "QWERTYUIOPASDFGHJKLZXCVBNM0123", "INVQ 2026 ZX01"};
  std::set<std::string> words;
  for (const std::string& n : numbers)
    for (const std::string& w : klv_test::blank_parted_words(n)) words.insert(w);
  klv::rt::Long id = 1;
  for (const std::string& n : numbers) {
    invoice(id, 10, "100.00", T - 1, id % 2 ? "J1" : "", n.c_str());
    ++id;
  }
  struct Format {
    const char* code;
    void (*print)();
  };
  for (const Format& f : {Format{"St", klvap::PrintAPAgingStandardMultiJob}, Format{"De", klvap::PrintAPAgingDetail},
                          Format{"Ag", klvap::PrintAPAged}}) {
    APLIMITS.clear();
    APL.LimitID = static_cast<klv::rt::ULong>(std::stoul(REPORTFILTER.str()));
    ASSERT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
    APL.ReportFormat = f.code;
    store_format();
    for (const auto& font : klv_test::user_report_fonts()) {
      SCOPED_TRACE(std::string(f.code) + " in " + (*font.face ? font.face : "the layout's font"));
      klv_test::use_report_font("TST", font);
      klv::ui::ScriptDriver s;
      f.print();
      // Kept to be looked at (KLV_KEEP_PICTURES/invoice-numbers).
      if (const char* keep = std::getenv("KLV_KEEP_PICTURES")) {
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::path(keep) / "invoice-numbers";
        std::filesystem::create_directories(to, ec);
        std::filesystem::copy_file(printed.printer->jobs().back().path,
                                   to / (std::string(f.code) + " " + (*font.face ? font.face : "layout") + ".pdf"),
                                   std::filesystem::copy_options::overwrite_existing, ec);
      }
      // Each page's invoice-number words by the height they print in.
      std::map<int, std::map<std::string, double>> heights;
      int page = 0;
      const auto boxes = klv_test::pdf_word_boxes(printed.printer->jobs().back().path);
      for (const auto& w : boxes)
        if (words.count(w.text)) heights[w.page][w.text] = w.y1 - w.y0;
      ASSERT_FALSE(heights.empty());
      for (const auto& [p, of_page] : heights) {
        page = p;
        const double first = of_page.begin()->second;
        for (const auto& [word, height] : of_page)
          EXPECT_NEAR(height, first, 0.01) << "page " << page << ": \"" << word << "\" beside \"" << of_page.begin()->first
                                           << "\"";
      }
      // On the detailed printout no number prints over the status beside it (nor over any
      // other word of its line).
      if (std::string(f.code) == "De")
        for (const auto& n : boxes) {
          if (!words.count(n.text)) continue;
          for (const auto& o : boxes) {
            if (o.page != n.page || words.count(o.text)) continue;
            EXPECT_FALSE(o.x0 + 0.5 < n.x1 && n.x0 + 0.5 < o.x1 && o.y0 + 0.5 < n.y1 && n.y0 + 0.5 < o.y1)
                << "page " << n.page << ": \"" << n.text << "\" over \"" << o.text << "\"";
          }
        }
      for (const char* whole : {"123456789012345678901234567890", "QWERTYUIOPASDFGHJKLZXCVBNM0123"})
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& w) { return w.text == whole; })) << whole;
    }
  }
}

}  // namespace

}  // namespace aging_invoice_number_column_test
