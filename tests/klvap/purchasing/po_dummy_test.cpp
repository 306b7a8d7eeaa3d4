// The dummy purchase order: its placeholder heading, 41 lines and totals printed when any
// POLIMITS record drives the run, nothing without one, the switches of an earlier report
// cleared and the PDF offered as "Dummy Purchase Order.pdf".
#include "klvap/purchasing/PurchaseOrderDummy.hpp"
#include "po_fixture.hpp"

namespace po_test {
namespace {

using klv::ui::ScriptDriver;

class PODummy : public POTest {};

TEST_F(PODummy, PrintsThePlaceholderFormWithFortyOneLines) {
  for (int i = 1; i <= 3; ++i) {
    POLIMITS.clear();
    POL.LimitID = static_cast<klv::rt::ULong>(i);
    POL.Report = "PO Listing";
    ASSERT_EQ(POLIMITS.add(), 0);
  }
  MM::ToAddress = "clerk@elsewhere.example";
  EMAILME = 1;  // an earlier report's choices do not carry over
  PdfRequested = 1;
  ScriptDriver s;
  klvap::PurchaseOrderDummy();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_TRUE(MM::ToAddress.blank());
  EXPECT_EQ(EMAILME, 0);
  EXPECT_EQ(PDFFILENAME.clipped(), (root / "pdf" / "Dummy Purchase Order.pdf").string());
  EXPECT_FALSE(fs::exists(PDFFILENAME.clipped()));
  ASSERT_EQ(printer->jobs().size(), 1u);
  const std::string text = squeezed(pdf_text(printer->jobs().back().path));
  for (const char* want : {"PURCHASE ORDER", "Bill To", "Company Name XXXXXXXXXXXXXXXXXXX", "Purchase Order #: ############",
                           "Issue Date: ##/##/##", "For Acceptance By: ##/##/##", "Page: X of X",
                           "Vendor Name XXXXXXXXXXXXXXXXXXXXX", "Ship To Name XXXXXXXXXXXXXXXXXXXX",
                           "Subtotal: -99,999,999.99", "Tax (9.999%) -99,999,999.99", "Total: -99,999,999.99"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  std::size_t lines = 0;
  for (std::size_t at = text.find("-9,999,999.99"); at != std::string::npos; at = text.find("-9,999,999.99", at + 1))
    lines += at == 0 || text[at - 1] == ' ';
  EXPECT_EQ(lines, 41u);
}

TEST_F(PODummy, NothingWithoutALimitsRecord) {
  POLIMITS.set();
  while (POLIMITS.next() == 0) ASSERT_EQ(POLIMITS.remove(), 0);
  GLO::PrintPreview = 1;
  ScriptDriver s;
  s.answer(1, "Nothing to Preview.");
  klvap::PurchaseOrderDummy();
  s.verify_done();
  EXPECT_TRUE(printer->jobs().empty());
}

}  // namespace
}  // namespace po_test
