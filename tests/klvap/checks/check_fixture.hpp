#pragma once
// A company with a SYSTEMS record, a file printer in place of the process printer, the
// application-data folder in the test's folder, and helpers that fill APCPRINT rows of a
// run and read the run PDF back: words with their boxes (pdftotext -bbox) and the MICR
// line (pdftoppm at 600 dpi, each 0.125-inch cell matched against the E-13B shapes).
// The bodies are in check_fixture.cpp (the library klvap_check_fixture), compiled once
// rather than in every test file that includes this header.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../printer_fixture.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/MicrLine.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/frame/DollarAmountInWords.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/micr.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace checks_test {

namespace fs = std::filesystem;
namespace rpt = klv::report;

// The standard output of a shell command (empty when it cannot be started).
std::string run(const std::string& cmd);

// What the check window gives back as it closes: its marks, then the company's check run
// (no window of an earlier test or case stays open).
inline void CloseCheckWindow() {
  klvap::checks::ReleaseRunMarks();
  klvap::checks::EndCheckWindow();
}

// With KLV_KEEP_PICTURES set, a copy of the printout `pdf` is kept there as `name` to look at.
void keep_printout(const fs::path& pdf, const std::string& name);

struct Word {
  int page;
  double x0, y0, x1, y1;  // thousandths of an inch from the page's top-left corner
  std::string text;
};

struct PdfWords {
  std::vector<std::pair<double, double>> pages;  // width, height in thousandths
  std::vector<Word> words;

  // The words of a page inside a box (their middle inside), joined by blanks.
  std::string in_box(int page, double x, double y, double w, double h) const;
  int count(int page, const std::string& text) const;
};

PdfWords read_words(const fs::path& pdf);

// A page of the PDF at 600 dpi, as dark (true) and light pixels.
// Only a strip of the page is rendered: rows `top` to `top + rows` (pixels).
struct Bitmap {
  int width = 0, height = 0, top = 0;
  std::vector<bool> dark;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB
  bool at(int x, int y) const {
    y -= top;
    return x >= 0 && y >= 0 && x < width && y < height && dark[static_cast<std::size_t>(y) * width + x];
  }
  std::uint32_t colour(int x, int y) const {
    y -= top;
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFF;
    return rgb[static_cast<std::size_t>(y) * width + x];
  }
};

Bitmap rasterise(const fs::path& pdf, int page, const fs::path& work, int top = 0, int rows = 6600);

// The characters a MICR line may hold.
const std::string& micr_alphabet();

// Pixels of character c's shape in a cell whose top-left corner (the pitch cell, at the
// characters' top) is at (0, 0), at 600 dpi and 12 points.
bool micr_ink(char c, int px, int py);

struct MicrRead {
  std::string text;
  int dx = 0, dy = 0;  // pixels from the expected position to the best fit
  long errors = 0;
};

// Reads `cells` characters of a MICR line whose first cell's top-left corner is expected
// at (x, y) thousandths of an inch on the page; tries offsets of up to 4 pixels.
MicrRead read_micr(const Bitmap& b, double x, double y, int cells);

class CheckTest : public klv_test::CompanyTest {
 protected:
  CheckTest();
  std::shared_ptr<rpt::FilePrinter> printer;
  klv_test::PrintedToFiles print;  // the printer, PDFPATH and TMPDIR under root
  std::unique_ptr<klv::ui::ScriptDriver> ui;  // answers the runs' messages as a test scripts them

  void SetUp() override;
  void TearDown() override;

  void update_system(const std::function<void()>& change);

  // One check of the current run: number, amount, stub kind; the bank of the alignment
  // sample; one stub line per amount in `lines`.
  void add_check(const std::string& number, const char* amount, const std::string& type = "T",
                 const std::string& payee = "Acme Concrete Supply", klv::rt::Long run_id = 0,
                 const std::function<void()>& more = {});

  fs::path run_pdf(bool vouchers = false) const;
};

}  // namespace checks_test
