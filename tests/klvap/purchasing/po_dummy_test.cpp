// The dummy purchase order: its placeholder heading, 41 lines and totals printed when any
// POLIMITS record drives the run, nothing without one, the switches of an earlier report
// cleared and the PDF offered as "Dummy Purchase Order.pdf"; its first page as a picture.
#include "klvap/purchasing/PurchaseOrderDummy.hpp"

#include <cairo.h>

#include <cstdlib>

#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_dummy_test {
using namespace ::po_test;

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

// The first page as a picture (100 dpi, kept beside the test for a person to look at): the rules framing the
// vendor and ship-to blocks, the heavy title at the right margin, the lines within the page.
TEST_F(PODummy, ItsFirstPageAsAPicture) {
  POLIMITS.clear();
  POL.LimitID = 1;
  ASSERT_EQ(POLIMITS.add(), 0);
  ScriptDriver s;
  klvap::PurchaseOrderDummy();
  s.verify_done();
  ASSERT_EQ(printer->jobs().size(), 1u);
  const std::string png = (root / "po-dummy.png").string();
  const std::string cmd = "pdftoppm -r 100 -png -singlefile -f 1 -l 1 '" + printer->jobs().back().path + "' '" +
                          (root / "po-dummy").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  if (const char* keep = std::getenv("KLV_SCREENSHOTS"))
    fs::copy_file(png, fs::path(keep) / "po_dummy_page1.png", fs::copy_options::overwrite_existing);
  cairo_surface_t* page = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(page), height = cairo_image_surface_get_height(page);
  // Ink at a point in thousandths of an inch from the page's corner.
  const auto ink = [&](long x, long y) {
    const int px = static_cast<int>(x / 10), py = static_cast<int>(y / 10);
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    const auto* p = cairo_image_surface_get_data(page) + py * cairo_image_surface_get_stride(page) + px * 4;
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
  };
  const auto share_down = [&](long x, long y0, long y1) {
    int n = 0, inked = 0;
    for (long y = y0; y <= y1; y += 10, ++n) inked += ink(x - 10, y) || ink(x, y) || ink(x + 10, y);
    return static_cast<double>(inked) / n;
  };
  // The page heading starts 500 from the left and 400 from the top: the rules between the
  // vendor and ship-to blocks and at their right, from the rule above them to the one below.
  for (const long x : {500L + 3800, 500L + 7500}) EXPECT_GT(share_down(x, 400 + 1160, 400 + 2110), 0.95) << x;
  // The title in heavy type: the runs of ink across its rows average more than four
  // pixels, where regular type makes them about three.
  int runs = 0, inked = 0;
  for (long y = 400; y < 700; y += 10)
    for (long x = 4800; x < 8010; x += 10) {
      const bool here = ink(x, y);
      inked += here;
      runs += here && !ink(x - 10, y);
    }
  ASSERT_GT(runs, 0);
  EXPECT_GT(static_cast<double>(inked) / runs, 4.0) << inked << " / " << runs;
  // Nothing below the report area's foot (3300 + 7200).
  bool below = false;
  for (long y = 10550; y < 11000 && !below; y += 10)
    for (long x = 0; x < 8500 && !below; x += 10) below = ink(x, y);
  EXPECT_FALSE(below);
  cairo_surface_destroy(page);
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

}  // namespace purchasing_po_dummy_test
