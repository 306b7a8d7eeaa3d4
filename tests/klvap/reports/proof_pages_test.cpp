// The proof listing's page breaks and its description column. A vendor's heading never ends
// a page alone: vendor 100's invoice has just enough lines that vendor 200's heading would
// still fit at the foot of page 1 but its first invoice would not; the heading goes to
// page 2 with that invoice. A description longer than its column wraps, the line growing.
#include "proof_fixture.hpp"

namespace proof_test {
namespace {

class ProofPages : public ProofTest {};

std::vector<std::string> pages_of(const std::string& text) {
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (auto ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', from)) {
    pages.push_back(text.substr(from, ff - from));
    from = ff + 1;
  }
  if (text.find_first_not_of(" \n", from) != std::string::npos) pages.push_back(text.substr(from));
  return pages;
}

TEST_F(ProofPages, VendorHeadingGoesToTheNextPageWithItsFirstInvoice) {
  struct Case {
    bool legacy;
    int lines;  // vendor 100's lines: the heading of vendor 200 falls near page 1's foot
    const char* heading;
  } cases[] = {{false, 17, "(200) Baker Steel"}, {false, 20, "(200) Baker Steel"},
               {true, 25, "Baker Steel Vendor # 200"}, {true, 28, "Baker Steel Vendor # 200"}};
  unsigned batch = 1;
  for (const auto& c : cases) {
    const std::string what = std::string(c.legacy ? "older layout, " : "") + std::to_string(c.lines) + " lines";
    TAGQUE.free();
    ++batch;
    add_batch(batch, "Pages");
    const klv::rt::ULong first = 1000u * batch + 1, second = 1000u * batch + 2;
    add_invoice(first, batch, 100, "300.00");
    for (int i = 1; i <= c.lines; ++i)
      add_gl_line(1000u * batch + static_cast<klv::rt::ULong>(i), first, "5100", "1.00",
                  ("Line " + std::to_string(i) + ";").c_str());
    add_invoice(second, batch, 200, "50.00");
    add_gl_line(1000u * batch + 900, second, "5300", "50.00", "Baker first line");
    format();
    const Printed p = print(c.legacy);
    const auto pages = pages_of(p.text);
    ASSERT_EQ(pages.size(), 2u) << what << "\n" << p.text;
    // The heading is on page 2, above its invoice and that invoice's first line.
    EXPECT_EQ(pages[0].find(c.heading), std::string::npos) << what << "\n" << p.text;
    const auto heading = pages[1].find(c.heading);
    const auto invoice = pages[1].find("INV-" + std::to_string(second));
    const auto line = pages[1].find("Baker first line");
    EXPECT_NE(heading, std::string::npos) << what << "\n" << p.text;
    EXPECT_NE(line, std::string::npos) << what;
    if (heading != std::string::npos) {
      EXPECT_LT(heading, invoice) << what;
    }
    EXPECT_LT(invoice, line) << what;
    // Nothing lost or printed twice, the page numbers in order.
    for (int i = 1; i <= c.lines; ++i)
      EXPECT_EQ(p.count("Line " + std::to_string(i) + ";"), 1) << what << ": line " << i;
    EXPECT_EQ(p.count(c.heading), 1) << what;
    EXPECT_NE(pages[0].find("Page: 1"), std::string::npos) << what;
    EXPECT_NE(pages[1].find("Page: 2"), std::string::npos) << what;
    EXPECT_NE(pages[1].find("Hash Totals"), std::string::npos) << what;
  }
}

TEST_F(ProofPages, LongDescriptionsWrapWholeInTheirColumn) {
  // A simplified job line with a long description: every word prints, in order, and the
  // next line starts below the last of them.
  add_invoice(11, 1, 100, "300.00");
  add_job_line(1, 11, "000100", "0100000S", "100.00");
  APDB.ChangeOrder = "CO-17";
  APDB.Description = "Thickened slab edge at the east loading dock per RFI 42 and the revised sheet S-201";
  ASSERT_EQ(APDETB.put(), 0);
  add_gl_line(2, 11, "5200", "200.00", "Next line");
  // The older layout: a subcontract invoice after a line with a quantity (whose description
  // is narrower) prints its own line across the full width.
  add_invoice(12, 1, 100, "300.00");
  add_gl_line(3, 12, "5100", "300.00", "Rebar");
  APDB.Quantity = "3";
  ASSERT_EQ(APDETB.put(), 0);
  add_cost_code("000100", "0100000S", "5000.00", "0.00");
  JCC.Description = "Framing east wall panels";
  ASSERT_EQ(JCCOST.put(), 0);
  invoice(13, 1, 200, "900.00", "S");
  APIB.JobID = "000100";
  APIB.CostCode = "0100000S";
  add();

  format();
  APL.PayStatusUnposted = 1;
  Printed p = print();
  std::size_t at = p.text.find("000100 0100000S CO-17 -");
  EXPECT_NE(at, std::string::npos) << p.text;
  for (const char* word : {"Thickened", "slab", "edge", "east", "loading", "dock", "RFI", "42", "revised", "S-201",
                           "5200 - Next line"}) {
    const auto found = p.text.find(word, at);
    EXPECT_NE(found, std::string::npos) << word << "\n" << p.text;
    if (found != std::string::npos) at = found;
  }

  format();
  APL.PayStatusUnposted = 0;
  p = print(true);
  EXPECT_TRUE(p.has("0100000S Framing east wall panels")) << p.text;
}

}  // namespace
}  // namespace proof_test
