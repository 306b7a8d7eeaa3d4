// The drawn 1099-NEC, 1099-MISC and 1099-DIV forms and Form 1096 as pictures: the ink of the fields where the
// layout puts them (within 1/50 inch), the rules on their lines, and the whole page
// against the stored picture (tests/klvap/tax1099/reference; KLV_UPDATE_REFERENCES=1
// writes them anew, to be looked at before they are committed).
#include <cairo.h>

#include "forms_fixture.hpp"
#include "support/environment.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Forms1099_png_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

constexpr double Dpi = 200;

class Picture {
 public:
  explicit Picture(const std::string& png) : s_(cairo_image_surface_create_from_png(png.c_str())) {}
  ~Picture() { cairo_surface_destroy(s_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  bool ink(int x, int y) const {
    const auto* p = cairo_image_surface_get_data(s_) + y * cairo_image_surface_get_stride(s_) + x * 4;
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
  }
  int grey(int x, int y) const {
    const auto* p = cairo_image_surface_get_data(s_) + y * cairo_image_surface_get_stride(s_) + x * 4;
    return (p[0] + p[1] + p[2]) / 3;
  }
  // The left and top of the ink in the box (thousandths of an inch), or {-1, -1}.
  std::pair<long, long> ink_from(long x0, long y0, long x1, long y1) const {
    long left = -1, top = -1;
    for (int y = px(y0); y < px(y1); ++y)
      for (int x = px(x0); x < px(x1); ++x)
        if (ink(x, y)) {
          if (top < 0) top = y;
          if (left < 0 || x < left) left = x;
        }
    if (left < 0) return {-1, -1};
    return {static_cast<long>(left * 1000 / Dpi), static_cast<long>(top * 1000 / Dpi)};
  }
  // The share of the run of pixels along the line that carries ink.
  double on_line(long x0, long y0, long x1, long y1) const {
    int n = 0, inked = 0;
    const int steps = std::max(std::abs(px(x1) - px(x0)), std::abs(px(y1) - px(y0)));
    for (int i = 0; i <= steps; ++i) {
      const int x = px(x0) + (steps ? (px(x1) - px(x0)) * i / steps : 0);
      const int y = px(y0) + (steps ? (px(y1) - px(y0)) * i / steps : 0);
      ++n;
      bool hit = false;
      for (int d = -1; d <= 1 && !hit; ++d)
        hit = x0 == x1 ? ink(std::min(width() - 1, std::max(0, x + d)), y)
                       : ink(x, std::min(height() - 1, std::max(0, y + d)));
      inked += hit;
    }
    return static_cast<double>(inked) / n;
  }
  static int px(long thousandths) { return static_cast<int>(thousandths * Dpi / 1000.0); }

 private:
  cairo_surface_t* s_;
};

// The page against its stored picture: the same size and at most 0.3% of the pixels
// differing by more than a quarter of the grey scale.
void matches_reference(const std::string& png, const std::string& name) {
  const std::string folder = klv_test::required_env("KLV_TAX1099_REFERENCE");
  const std::string stored = folder + "/" + name + ".png";
  if (const char* update = std::getenv("KLV_UPDATE_REFERENCES"); update && std::string(update) == "1") {
    fs::create_directories(folder);
    fs::copy_file(png, stored, fs::copy_options::overwrite_existing);
  }
  const Picture page(png), reference(stored);
  ASSERT_TRUE(reference.ok()) << stored;
  ASSERT_EQ(page.width(), reference.width());
  ASSERT_EQ(page.height(), reference.height());
  long differing = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) differing += std::abs(page.grey(x, y) - reference.grey(x, y)) > 64;
  EXPECT_LE(differing, static_cast<long>(page.width()) * page.height() * 3 / 1000) << name;
}

TEST_F(FormsTest, NecDrawnFormAsPicture) {
  payee({10, "Alder Electric", "1234.56", 3, "123-45-6789", 1, "Alder Sparks"},
        [](APHIST_Record& h) { h.Box4 = 100; h.Box16a = 25; h.Box17a = "OR 123456"; h.Box18a = 1234.56; });
  payee({11, "Birch Paving", "700.00"});
  options([](APLIMITS_Record& a) { a.Overpayments = 1; });
  const auto pages = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 2 vendors.");
  ASSERT_EQ(pages.size(), 1u);
  const std::string png = page_png(root, pages[0], "1099nec-blank", Dpi);
  const Picture p(png);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.width(), 1700);
  // Fields: the ink starts at the layout's x within 1/50 inch, and below its top by less
  // than the line's leading.
  struct At {
    long x, y;
  };
  for (const At at : {At{615, 2500}, At{4677, 2500}, At{615, 1333}, At{4677, 1333}, At{2417, 2167},
                      At{615, 5500 + 2500}, At{1792, 3479}}) {
    const auto ink = p.ink_from(at.x - 40, at.y, at.x + 300, at.y + 110);
    EXPECT_NEAR(ink.first, at.x, 20) << at.x << "," << at.y;
    EXPECT_GE(ink.second, at.y) << at.x << "," << at.y;
    EXPECT_LE(ink.second, at.y + 60) << at.x << "," << at.y;
  }
  // Rules on their lines: the copies' frames and the box rows, on both forms of the page.
  for (const long top : {0L, 5500L}) {
    for (const long y : {250L, 1000L, 2000L, 3000L, 3854L}) {
      EXPECT_GT(p.on_line(302, top + y, 4104, top + y), 0.98) << y;
      EXPECT_GT(p.on_line(4365, top + y, 8167, top + y), 0.98) << y;
    }
    for (const long x : {302L, 4104L, 4365L, 8167L}) EXPECT_GT(p.on_line(x, top + 250, x, top + 3850), 0.98) << x;
  }
  // Nothing between the copies.
  EXPECT_LT(p.on_line(4230, 300, 4230, 3800), 0.01);
  matches_reference(png, "1099nec-blank");
}

TEST_F(FormsTest, MiscDrawnFormAsPicture) {
  payee({10, "Alder Rentals", "1250.00", 1}, [](APHIST_Record& h) { h.Box16a = 12; h.Box17a = "OR 998877"; });
  options([](APLIMITS_Record& a) { a.Overpayments = 1; });
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099Box = 3;
  ASSERT_EQ(APVENDOR.put(), 0);
  const auto pages = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, "for 1 vendor.");
  ASSERT_EQ(pages.size(), 1u);
  const std::string png = page_png(root, pages[0], "1099misc-blank", Dpi);
  const Picture p(png);
  ASSERT_TRUE(p.ok());
  struct At {
    long x, y;
  };
  for (const At at : {At{615, 2500}, At{4677, 2500}, At{615, 1833}, At{1708, 4844}, At{5750, 4844}}) {
    const auto ink = p.ink_from(at.x - 40, at.y, at.x + 300, at.y + 110);
    EXPECT_NEAR(ink.first, at.x, 20) << at.x << "," << at.y;
    EXPECT_GE(ink.second, at.y) << at.x << "," << at.y;
    EXPECT_LE(ink.second, at.y + 60) << at.x << "," << at.y;
  }
  for (const long y : {250L, 1000L, 3000L, 3667L, 4333L, 5167L}) {
    EXPECT_GT(p.on_line(302, y, 4104, y), 0.98) << y;
    EXPECT_GT(p.on_line(4365, y, 8167, y), 0.98) << y;
  }
  for (const long x : {302L, 1615L, 2896L, 4104L}) EXPECT_GT(p.on_line(x, 3000, x, 5160), 0.98) << x;
  matches_reference(png, "1099misc-blank");
}

TEST_F(FormsTest, DivDrawnFormAsPicture) {
  payee({10, "Alder Fund", "650.00", 4}, [](APHIST_Record& h) {
    h.Box1b = 40;
    h.Box14aString = "OR";
    h.Box15aString = "0123456";
    h.Box16a = 25;
  });
  options([](APLIMITS_Record& a) { a.Overpayments = 1; });
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099Box = 1;
  ASSERT_EQ(APVENDOR.put(), 0);
  const auto pages = pages_of("1099-DIV Forms", [] { klvap::tax1099::Print1099Div(); }, "for 1 vendor.");
  ASSERT_EQ(pages.size(), 1u);
  const std::string png = page_png(root, pages[0], "1099div-blank", Dpi);
  const Picture p(png);
  ASSERT_TRUE(p.ok());
  // The recipient, box 1a's number, the state and the state's number on both copies.
  struct At {
    long x, y;
  };
  for (const At at : {At{615, 2500}, At{4677, 2500}, At{354, 3031}, At{4416, 3031}, At{417, 5160},
                      At{1708, 5160}, At{5770, 5160}}) {
    const auto ink = p.ink_from(at.x - 40, at.y, at.x + 300, at.y + 110);
    EXPECT_NEAR(ink.first, at.x, 20) << at.x << "," << at.y;
    EXPECT_GE(ink.second, at.y) << at.x << "," << at.y;
    EXPECT_LE(ink.second, at.y + 60) << at.x << "," << at.y;
  }
  // The amounts end at the right of their boxes.
  for (const auto& run : find_text(pages[0], "650.00")) EXPECT_LT(run.x, 1615 + (run.x > 4104 ? 4062 : 0));
  for (const long y : {250L, 1000L, 2333L, 3000L, 3870L, 4740L, 5030L, 5400L}) {
    EXPECT_GT(p.on_line(302, y, 4104, y), 0.98) << y;
    EXPECT_GT(p.on_line(4365, y, 8167, y), 0.98) << y;
  }
  for (const long x : {302L, 2896L, 4104L, 4365L, 6958L, 8167L}) EXPECT_GT(p.on_line(x, 3000, x, 5395), 0.98) << x;
  for (const long x : {1615L, 5677L}) {
    EXPECT_GT(p.on_line(x, 3000, x, 4735), 0.98) << x;
    EXPECT_LT(p.on_line(x, 4880, x, 5010), 0.05) << x;  // box 13 spans two columns
    EXPECT_GT(p.on_line(x, 5035, x, 5395), 0.98) << x;
  }
  EXPECT_LT(p.on_line(4230, 300, 4230, 5300), 0.01);  // nothing between the copies
  matches_reference(png, "1099div-blank");
}

TEST_F(FormsTest, Form1096AsPicture) {
  auto& m = Module();
  m.NecCount = 12;
  m.NecTotal = klv::rt::Dec::parse("15000.00").value();
  m.NecWithheld = klv::rt::Dec::parse("250.00").value();
  m.Form1096Types = "N";
  options([](APLIMITS_Record& a) { a.DuplicateNumber = 1; });
  const auto pages = pages_of("Form 1096", [] { klvap::tax1099::Print1096(); });
  ASSERT_EQ(pages.size(), 1u);
  const std::string png = page_png(root, pages[0], "1096", Dpi);
  const Picture p(png);
  ASSERT_TRUE(p.ok());
  // The report area starts 500 from the left and 250 from the top.
  struct At {
    long x, y;
  };
  for (const At at : {At{437, 979}, At{437, 1479}, At{437, 1990}, At{437, 2323}, At{3115, 2323}, At{427, 2990},
                      At{4937, 2990}, At{1208, 4448}}) {
    const auto ink = p.ink_from(500 + at.x - 40, 250 + at.y, 500 + at.x + 300, 250 + at.y + 140);
    EXPECT_NEAR(ink.first, 500 + at.x, 20) << at.x << "," << at.y;
    EXPECT_GE(ink.second, 250 + at.y) << at.x << "," << at.y;
    EXPECT_LE(ink.second, 250 + at.y + 80) << at.x << "," << at.y;
  }
  // No MISC or INT mark.
  EXPECT_EQ(p.ink_from(500 + 781 - 40, 250 + 4448, 500 + 781 + 150, 250 + 4448 + 200).first, -1);
  EXPECT_EQ(p.ink_from(500 + 6375 - 40, 250 + 3771, 500 + 6375 + 150, 250 + 3771 + 200).first, -1);
  matches_reference(png, "1096");
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_Forms1099_png_test
