// The renderers on real output: PDF text in page order with fonts embedded and the page
// count resolved, landscape, PNG resolution, PNG and JPEG pictures, the MICR characters'
// cells, streamed runs, and decimal justification.
#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdio>
#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/report/micr.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/render.hpp"
#include "platform/report/text.hpp"
#include "report_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_render_test {

using namespace klv::report;
using namespace klv::report::testing;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "klvrep-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get())) out.append(buf.data(), n);
  return out;
}

std::string shell_arg(const std::string& s) { return "'" + s + "'"; }

int pdf_pages(const std::string& pdf) {
  std::string info = run("pdfinfo " + shell_arg(pdf));
  auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

}  // namespace

TEST(Pdf, TextInPageOrderFontsEmbeddedAndPageCountResolved) {
  TempDir dir;
  Listing l;
  l.report.footer().add(text_control("?OF", 4000, 0, 2000, 200, std::string("Page of ") + PAGE_COUNT_MARK));
  l.report.band("DETAIL").add(text_control("", 3500, 0, 1500, 200, "caf\xe9 \x80" "5")).right();  // Windows-1252
  l.report.open(l.pages);
  l.print_names(45);
  l.report.close();
  std::string pdf = dir.file("listing.pdf");
  write_pdf(l.pages.pages, pdf);
  EXPECT_EQ(pdf_pages(pdf), 2);
  std::string text = run("pdftotext -layout " + shell_arg(pdf) + " -");
  auto at = [&](const std::string& s) { return text.find(s); };
  ASSERT_NE(at("V1 "), std::string::npos) << text;
  EXPECT_LT(at("Vendor Listing"), at("V1 "));
  EXPECT_LT(at("V1 "), at("V2 "));
  EXPECT_LT(at("V40"), at("Page of 2"));
  EXPECT_LT(at("Page of 2"), at("V41"));
  EXPECT_NE(at("caf\xc3\xa9 \xe2\x82\xac" "5"), std::string::npos);  // converted to UTF-8 for the PDF
  std::string fonts = run("pdffonts " + shell_arg(pdf));
  EXPECT_NE(fonts.find("LiberationSansNarrow"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << fonts;  // every font embedded
}

TEST(Pdf, LandscapePagesAndUnwritableTarget) {
  TempDir dir;
  Listing l;
  l.report.to_landscape();
  l.report.open(l.pages);
  l.print_names(3);
  l.report.close();
  std::string pdf = dir.file("wide.pdf");
  write_pdf(l.pages.pages, pdf);
  EXPECT_NE(run("pdfinfo " + shell_arg(pdf)).find("792 x 612 pts"), std::string::npos);
  EXPECT_THROW(write_pdf(l.pages.pages, dir.file("no/such/folder/x.pdf")), RenderError);
}

TEST(Png, PageDecodesAtTheChosenResolution) {
  TempDir dir;
  Listing l;
  l.report.open(l.pages);
  l.print_names(1);
  l.report.close();
  std::string png = dir.file("p1.png");
  write_png(l.pages.pages[0], 1, png, 100);
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 850);
  EXPECT_EQ(cairo_image_surface_get_height(s), 1100);
  cairo_surface_destroy(s);
}

TEST(Images, PngPictureKeepsItsNaturalSizeAndIsDrawn) {
  TempDir dir;
  std::string logo = dir.file("logo.png");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 96, 48);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, logo.c_str());
  cairo_surface_destroy(s);
  Report r;
  r.x = 0, r.y = 0;
  r.add_band("D", 100).add(image_control("?LOGO", 0, 0, DEFAULT_SIZE, DEFAULT_SIZE, logo));
  MemoryPages pages;
  r.open(pages);
  r.print("D");
  r.close();
  const auto& img = std::get<ImageItem>(pages.pages[0].items.at(0));
  EXPECT_EQ(img.width, 1000);  // 96 pixels at 96 per inch
  EXPECT_EQ(img.height, 500);
  std::string png = dir.file("page.png");
  write_png(pages.pages[0], 1, png, 100);
  cairo_surface_t* page = cairo_image_surface_create_from_png(png.c_str());
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(page));
  int stride = cairo_image_surface_get_stride(page) / 4;
  EXPECT_EQ(px[25 * stride + 50] & 0xFFFFFF, 0xFF0000u);   // inside the picture: red
  EXPECT_EQ(px[25 * stride + 150] & 0xFFFFFF, 0xFFFFFFu);  // beside it: white paper
  cairo_surface_destroy(page);
}

TEST(Micr, EveryCharacterAdvancesOneEighthInchAndStaysInItsCell) {
  Font micr{MICR_FACE, 12};
  TextMeasure m;
  EXPECT_EQ(m.width("C001001C A123456780A", micr), 20 * 125);
  EXPECT_EQ(micr_pitch(micr), 125);
  for (char c : std::string("0123456789ABCD")) {
    const auto& shape = micr_shape(c);
    ASSERT_FALSE(shape.empty()) << c;
    int right = 0, bottom = 0;
    for (const auto& cell : shape) {
      EXPECT_GE(cell.x, 0);
      EXPECT_GE(cell.y, 0);
      right = std::max(right, cell.x + cell.width);
      bottom = std::max(bottom, cell.y + cell.height);
    }
    EXPECT_LE(right * MICR_GRID, 91) << c;   // at most 0.091 inch wide
    EXPECT_LE(bottom * MICR_GRID, 117) << c; // at most 0.117 inch high
  }
  EXPECT_TRUE(micr_shape(' ').empty());
  // Distinct shapes: a reader tells every character apart.
  for (char a : std::string("0123456789ABCD"))
    for (char b : std::string("0123456789ABCD"))
      if (a < b) {
        const auto& sa = micr_shape(a);
        const auto& sb = micr_shape(b);
        bool same = sa.size() == sb.size() &&
                    std::equal(sa.begin(), sa.end(), sb.begin(), [](const MicrCell& p, const MicrCell& q) {
                      return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
                    });
        EXPECT_FALSE(same) << a << " " << b;
      }
}

TEST(Micr, StringInTheMicrFacePrintsInkOnlyInsideItsCharacterCells) {
  TempDir dir;
  Report r;
  r.paper = Paper{2500, 400};  // a strip: the page is drawn at 1000 dots per inch
  r.x = 0, r.y = 0;
  std::string line = "C1C  A";
  r.add_band("CHECK", 219)
      .add(string_control("?MICR", 1000, 0, DEFAULT_SIZE, 219, "@s100", [&](const std::string&) { return line; }))
      .with_font(Font{MICR_FACE, 12});
  MemoryPages pages;
  r.open(pages);
  r.print("CHECK");
  r.close();
  const auto& run = std::get<TextRun>(pages.pages[0].items.at(0));
  EXPECT_EQ(run.width, 6 * 125);  // natural size: six characters at 8 per inch
  std::string png = dir.file("micr.png");
  write_png(pages.pages[0], 1, png, 1000);  // one pixel per thousandth of an inch
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  int stride = cairo_image_surface_get_stride(s) / 4;
  std::array<int, 8> ink{};  // dark pixels per character position
  int outside = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 900; x < 2000; ++x)
      if ((px[y * stride + x] & 0xFF) < 128) {
        int cell = (x - 1000) / 125;
        if (x < 1000 || cell >= 6) ++outside;
        else ++ink[static_cast<std::size_t>(cell)];
      }
  cairo_surface_destroy(s);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(ink[0], 1000);  // on-us
  EXPECT_GT(ink[1], 1000);  // 1
  EXPECT_GT(ink[2], 1000);  // on-us
  EXPECT_EQ(ink[3], 0);     // blanks
  EXPECT_EQ(ink[4], 0);
  EXPECT_GT(ink[5], 1000);  // transit
}

TEST(PageFiles, RunStreamedToPageFilesMakesTheSamePdf) {
  TempDir dir;
  Listing l;
  l.report.footer().add(text_control("?OF", 4000, 0, 2000, 200, std::string("Page of ") + PAGE_COUNT_MARK));
  PageFiles files([&](Long n) { return create_temp_page_file(dir.path.string(), n); });
  l.report.open(files);
  l.print_names(85);
  EXPECT_EQ(l.report.close(), 3);
  ASSERT_EQ(files.files().size(), 3u);
  for (auto& f : files.files()) EXPECT_TRUE(fs::exists(f));
  Page second = read_page_file(files.files()[1]);
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(text_list(second)[1], "V41");
  std::string pdf = dir.file("from-files.pdf");
  write_pdf_from_files(files.files(), pdf);
  std::string text = run("pdftotext -layout " + shell_arg(pdf) + " -");
  EXPECT_NE(text.find("Page of 3"), std::string::npos);
  EXPECT_NE(text.find("V85"), std::string::npos);
  files.remove_files();
  EXPECT_TRUE(files.files().empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);  // only the PDF
}

TEST(Images, JpegPictureIsDecodedAndEmbeddedAsItStands) {
  TempDir dir;
  std::string photo = dir.file("photo.jpg");
  {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    FILE* f = std::fopen(photo.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_stdio_dest(&info, f);
    info.image_width = 64, info.image_height = 32, info.input_components = 3, info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(64 * 3);
    for (int x = 0; x < 64; ++x) row[x * 3] = 0, row[x * 3 + 1] = 0, row[x * 3 + 2] = 255;  // blue
    while (info.next_scanline < info.image_height) {
      JSAMPROW p = row.data();
      jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
  }
  Report r;
  r.x = 0, r.y = 0;
  r.add_band("D", 100).add(image_control("?PHOTO", 0, 0, DEFAULT_SIZE, DEFAULT_SIZE, photo));
  MemoryPages pages;
  r.open(pages);
  r.print("D");
  r.close();
  const auto& img = std::get<ImageItem>(pages.pages[0].items.at(0));
  EXPECT_EQ(img.width, 666);  // 64 pixels at 96 per inch
  std::string png = dir.file("page.png");
  write_png(pages.pages[0], 1, png, 96);
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  std::uint32_t centre = px[16 * (cairo_image_surface_get_stride(s) / 4) + 32] & 0xFFFFFF;
  EXPECT_LT(centre >> 16, 16u);        // hardly any red
  EXPECT_GT(centre & 0xFF, 230u);      // blue
  cairo_surface_destroy(s);
  std::string pdf = dir.file("photo.pdf");
  write_pdf(pages.pages, pdf);
  EXPECT_NE(run("pdfimages -list " + shell_arg(pdf)).find("jpeg"), std::string::npos);
}

TEST(Pdf, DecimalJustificationLinesUpThePoints) {
  TempDir dir;
  Report r;
  std::string v;
  r.add_band("D", 200).add(string_control("", 0, 0, 3000, 200, "", [&](const std::string&) { return v; })).decimal(1000);
  MemoryPages pages;
  r.open(pages);
  for (std::string s : {"1.5", "12345.25", "7"}) {
    v = s;
    r.print("D");
  }
  r.close();
  std::string png = dir.file("d.png");
  write_png(pages.pages[0], 1, png, 1000 / 5.0);  // one pixel per 5 thousandths
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  int stride = cairo_image_surface_get_stride(s) / 4;
  // Rightmost ink of each line, in thousandths from the page's left edge.
  auto right_ink = [&](int line) {
    int last = -1;
    for (int y = (500 + 200 * line) / 5; y < (700 + 200 * line) / 5; ++y)
      for (int x = 0; x < 8500 / 5; ++x)
        if ((px[y * stride + x] & 0xFF) < 128) last = std::max(last, x * 5);
    return last;
  };
  int point_edge = 500 + 3000 - 1000;
  EXPECT_GT(right_ink(0), point_edge);          // "1.5": one digit after the point
  EXPECT_LT(right_ink(0), point_edge + 150);
  EXPECT_GT(right_ink(1), right_ink(0));        // "12345.25": two digits after it
  EXPECT_LE(right_ink(2), point_edge);          // "7": ends where the point would be
  EXPECT_GT(right_ink(2), point_edge - 100);
  cairo_surface_destroy(s);
}

}  // namespace report_render_test
