// The check fixture's bodies (check_fixture.hpp): reading a run's PDF back (its words with
// their boxes, a page rendered at 600 dpi, the MICR line matched against the E-13B shapes)
// and the CheckTest fixture's company, printer and check rows. Compiled once into
// klvap_check_fixture rather than in every test file that includes the header.
#include "klvap/checks/check_fixture.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace checks_test {

// The command's exit status is not passed on. A failed pdftotext reaches read_words as empty text,
// so no pages, and a failed pdftoppm reaches rasterise as a PNG that cannot be loaded.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

void keep_printout(const fs::path& pdf, const std::string& name) {
  const char* keep = std::getenv("KLV_KEEP_PICTURES");
  if (!keep || !*keep) return;
  // Both file calls report into `made`, which is not looked at, so a folder that cannot be written
  // does not fail the test.
  std::error_code made;
  fs::create_directories(keep, made);
  fs::copy_file(pdf, fs::path(keep) / name, fs::copy_options::overwrite_existing, made);
}

std::string PdfWords::in_box(int page, double x, double y, double w, double h) const {
  std::string s;
  for (const auto& wd : words) {
    const double mx = (wd.x0 + wd.x1) / 2, my = (wd.y0 + wd.y1) / 2;
    // The box's edges count as inside, so a word centred on the edge two boxes share is found in
    // both. Words are joined in the order pdftotext lists them.
    if (wd.page == page && mx >= x && mx <= x + w && my >= y && my <= y + h) s += (s.empty() ? "" : " ") + wd.text;
  }
  return s;
}

int PdfWords::count(int page, const std::string& text) const {
  int n = 0;
  // The whole word must match: "1001" does not count the stub's "INV-1001".
  for (const auto& wd : words) n += wd.page == page && wd.text == text;
  return n;
}

PdfWords read_words(const fs::path& pdf) {
  PdfWords out;
  const std::string html = run("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
  static const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word_re(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  int page = 0;
  std::istringstream lines(html);
  std::string l;
  // One match is taken per line, so this relies on pdftotext writing each page and word element on
  // its own line. A word belongs to the last page opened, and pages count from 1.
  while (std::getline(lines, l)) {
    std::smatch m;
    if (std::regex_search(l, m, page_re)) {
      ++page;
      // PDF points to thousandths of an inch: a letter page of 612 by 792 becomes 8500 by 11000.
      out.pages.emplace_back(std::stod(m[1]) * 1000 / 72, std::stod(m[2]) * 1000 / 72);
    } else if (std::regex_search(l, m, word_re)) {
      std::string t = m[5];
      for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"},
                              {"&quot;", "\""}, {"&#39;", "'"}})
        for (std::size_t p = t.find(from); p != std::string::npos; p = t.find(from, p + 1)) t.replace(p, from.size(), to);
      out.words.push_back({page, std::stod(m[1]) * 1000 / 72, std::stod(m[2]) * 1000 / 72, std::stod(m[3]) * 1000 / 72,
                           std::stod(m[4]) * 1000 / 72, t});
    }
  }
  return out;
}

// Leaves width and height 0 when the page cannot be rendered or loaded; at() then answers light
// everywhere, so a test that expects no ink should also know the page exists. The PNG is written
// in `work` and removed after loading.
Bitmap rasterise(const fs::path& pdf, int page, const fs::path& work, int top, int rows) {
  Bitmap b;
  b.top = top;
  const std::string prefix = (work / ("page" + std::to_string(page))).string();
  // 5100 pixels are 8.5 inches at 600 dpi. With -singlefile the output is exactly the prefix plus
  // ".png", without a page number, which is the name loaded below.
  run("pdftoppm -r 600 -png -singlefile -x 0 -y " + std::to_string(top) + " -W 5100 -H " + std::to_string(rows) +
      " -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf.string() + "' '" + prefix +
      "' 2>/dev/null");
  cairo_surface_t* s = cairo_image_surface_create_from_png((prefix + ".png").c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return b;
  }
  // Cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(s);
  b.width = cairo_image_surface_get_width(s);
  b.height = cairo_image_surface_get_height(s);
  // The stride is in bytes and may be more than width * 4, so rows are addressed by it and not by
  // the width.
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  b.dark.resize(static_cast<std::size_t>(b.width) * b.height);
  b.rgb.resize(static_cast<std::size_t>(b.width) * b.height);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const auto px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
      // Weighted 3:6:1 and divided by 10, the brightness stays within 0 to 255. Pure red gives 76
      // and counts as dark; yellow gives 229 and counts as light.
      const int lum = (((px >> 16) & 255) * 3 + ((px >> 8) & 255) * 6 + (px & 255)) / 10;
      b.dark[static_cast<std::size_t>(y) * b.width + x] = lum < 128;
      b.rgb[static_cast<std::size_t>(y) * b.width + x] = px & 0xFFFFFF;
    }
  // The pixel data belongs to the surface, so it is released only after the copy.
  cairo_surface_destroy(s);
  fs::remove(prefix + ".png");
  return b;
}

// The order matters: read_micr builds one mask per character in this order and turns a mask's
// index back into its character through it.
const std::string& micr_alphabet() {
  static const std::string a = "0123456789ABCD ";
  return a;
}

bool micr_ink(char c, int px, int py) {
  // The pixel's centre in thousandths of an inch, one pixel being 1.667: pixel 0 is tested at
  // 0.833.
  const double x = (px + 0.5) * 1000.0 / 600.0, y = (py + 0.5) * 1000.0 / 600.0;
  const double unit = rpt::MICR_GRID;
  // The shape grid is 7 units wide; what is left of the pitch is split evenly on both sides.
  const double inset = (rpt::MICR_PITCH - 7 * unit) / 2.0;
  for (const auto& r : rpt::micr_shape(c))
    if (x >= inset + r.x * unit && x < inset + (r.x + r.width) * unit && y >= r.y * unit && y < (r.y + r.height) * unit)
      return true;
  return false;
}

MicrRead read_micr(const Bitmap& b, double x, double y, int cells) {
  // 75 pixels are the 0.125-inch pitch at 600 dpi; 0.6 is the pixels in a thousandth of an inch.
  const int cell_w = 75, cell_h = static_cast<int>(rpt::MICR_HEIGHT * 0.6 + 1);
  // Built on the first call and reused by later ones, as the shapes depend only on the character.
  static std::vector<std::vector<bool>> masks;
  if (masks.empty())
    for (char c : micr_alphabet()) {
      std::vector<bool> m(static_cast<std::size_t>(cell_w * cell_h));
      for (int py = 0; py < cell_h; ++py)
        for (int px = 0; px < cell_w; ++px) m[static_cast<std::size_t>(py * cell_w + px)] = micr_ink(c, px, py);
      masks.push_back(std::move(m));
    }
  // Rounded to the nearest pixel: 1251 thousandths give 750.6 and so 751.
  const int x0 = static_cast<int>(x * 0.6 + 0.5), y0 = static_cast<int>(y * 0.6 + 0.5);
  // The best character of the cell at (cx, cy) and its count of differing pixels.
  auto read_cell = [&](int cx, int cy) {
    long best_err = -1;
    char best_c = '?';
    for (std::size_t k = 0; k < masks.size(); ++k) {
      long err = 0;
      for (int py = 0; py < cell_h; ++py)
        for (int px = 0; px < cell_w; ++px)
          err += b.at(cx + px, cy + py) != masks[k][static_cast<std::size_t>(py * cell_w + px)];
      // Only a smaller error replaces the best, so a tie goes to the character earlier in the
      // alphabet. Some character is returned however poor the match; the error count tells how far
      // to believe it.
      if (best_err < 0 || err < best_err) best_err = err, best_c = micr_alphabet()[k];
    }
    return std::pair<char, long>{best_c, best_err};
  };
  // The line's place: the offset at which its first cells match best (one cell alone may
  // fit a pixel off where its shape leaves rows or columns blank).
  MicrRead best;
  best.errors = -1;
  // At most 8 cells are tried per offset to bound the work: 81 offsets by 8 cells by 15 masks are
  // already 9720 mask comparisons.
  const int fit_cells = std::min(cells, 8);
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      long err = 0;
      for (int i = 0; i < fit_cells; ++i) err += read_cell(x0 + dx + i * cell_w, y0 + dy).second;
      if (best.errors < 0 || err < best.errors) best.dx = dx, best.dy = dy, best.errors = err;
    }
  // Until here the errors were those of the fitting cells alone; they are counted again over the
  // whole line.
  best.errors = 0;
  for (int i = 0; i < cells; ++i) {
    const auto [c, err] = read_cell(x0 + best.dx + i * cell_w, y0 + best.dy);
    best.text += c;
    best.errors += err;
  }
  return best;
}

CheckTest::CheckTest() : klv_test::CompanyTest("klvchk") {}

void CheckTest::SetUp() {
  klv_test::CompanyTest::SetUp();
  using namespace klvdata;
  ui = std::make_unique<klv::ui::ScriptDriver>();
  klvap::InstallReportFrameServices();
  print.install(root);
  printer = print.printer;
  APPDATAFOLDER = (root / "appdata").string();
  PREVIEWCHECKS = 0;
  PdfRequested = 0;
  // The company's record (a new company has one): the layouts read the first.
  SYSTEMS.clear();
  // A return of 0 is success, and next() runs only if set() succeeded. The result also decides
  // below between put(), which rewrites the record read, and add().
  const bool has_record = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
  if (!has_record) SYSTEMS.clear();
  SYS.PrintCheckNumbers = 1;
  SYS.LaserPrintHeight = 3;  // Highest: no filler lines
  SYS.StubColorScheme = 0;
  SYS.NonDollarCurrency = 0;
  ASSERT_EQ(has_record ? SYSTEMS.put() : SYSTEMS.add(), 0) << SYSTEMS.error();
  namespace ck = klvap::checks;
  ck::CoName = "TEST BUILDERS";
  ck::CoLine1 = "100 MAIN STREET";
  ck::CoLine2 = "DENVER, CO  80202";
  ck::CoLine3 = "PHONE  303-555-0100";
  ck::CoLine4 = "";
  ck::PrintPass = "All";
  ck::VoucherPaperMark = "";
  ck::VoucherCompanyAddress = 0;
  // A fresh run for each test; add_check files its rows under this ID unless told otherwise.
  ck::APCPrintRunID = ck::NewAPCPrintRunID();
  // No run's stub lines waiting for continuation sheets, and the stubs' capacities as a run
  // sets them for the built-in layouts, whatever an earlier test of the process left.
  ck::ContinuationQueue.free();
  ck::ContinuationSheetsFollow = 0;
  ck::StubLineCapacity = 17;
  ck::SummaryStubLineCapacity = 17;
}

void CheckTest::TearDown() {
  print.restore();
  if (ui) {
    // Scripted answers that no message or window used up fail the test here.
    EXPECT_TRUE(ui->done()) << ui->transcript_text();
    ui.reset();
  }
  klv_test::CompanyTest::TearDown();
}

// `change` edits klvdata::SYS between the read and the write, so fields it leaves alone keep their
// stored values. A failed assertion leaves only this helper; the calling test goes on.
void CheckTest::update_system(const std::function<void()>& change) {
  using namespace klvdata;
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  change();
  ASSERT_EQ(SYSTEMS.put(), 0);
}

// The added row stays in klvdata::APCP, where tests read its RecordID straight afterwards.
void CheckTest::add_check(const std::string& number, const char* amount, const std::string& type,
                          const std::string& payee, klv::rt::Long run_id, const std::function<void()>& more) {
  using namespace klvdata;
  APCPRINT.clear();
  APCP.RunID = run_id ? run_id : klvap::checks::APCPrintRunID;
  APCP.CheckNumber = number;
  APCP.CheckDate = klv::rt::date(3, 15, 2026);
  APCP.BankLine1 = "First Bogus Bank";
  APCP.BankLine2 = "123 Testcheck Lane";
  APCP.BankLine3 = "City, ST  99999";
  APCP.ABARouting = "123456780";
  APCP.BankAccount = "9999999";
  // Takes no arguments and works on the current record, so the check number, routing and account
  // are set before it.
  klvap::checks::SetCheckNumberAndMicrLine();
  APCP.Type = type;
  APCP.TotalNetAmount = amount;
  APCP.TotalGross = amount;
  APCP.VendorNumber = 1001;
  APCP.VendorName = "(1001) " + payee;
  APCP.VendorPrintName = payee;
  APCP.Address1 = "PO Box 12";
  APCP.Address2 = "Golden, CO  80401";
  // Reads the total back from the record, so it must follow the assignment of TotalNetAmount.
  APCP.AmountInWords = klvap::DollarAmountInWords(klv::rt::Dec(APCP.TotalNetAmount), 1);
  APCP.Invoice1 = "INV-" + number;
  APCP.Date1 = klv::rt::date(3, 1, 2026);
  APCP.Description1 = "Ready mix";
  APCP.Gross1 = amount;
  APCP.NetAmount1 = amount;
  // Runs after every default and before the row is written, so it can replace any field, such as
  // the words of a funds transfer voucher, or fill further stub lines.
  if (more) more();
  ASSERT_EQ(APCPRINT.add(), 0) << APCPRINT.error();
}

// Gives only the path; the file need not exist. The two passes write different names in one
// folder, so a test can check that one was written and the other was not.
fs::path CheckTest::run_pdf(bool vouchers) const {
  return fs::path(klvap::checks::RunPdfFolder()) / (vouchers ? "Vouchers.pdf" : "Checks.pdf");
}

}  // namespace checks_test
