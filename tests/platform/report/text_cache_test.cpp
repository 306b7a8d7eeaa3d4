// The laid-out text cache: pages drawn from cached layouts are the pages drawn without
// it, measurements do not change, different fonts never share an entry, and the cache
// keeps no more texts than its bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/report/render.hpp"
#include "platform/report/text.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_text_cache_test {

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "klvtxc-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// Sets the calling thread's bound for the test and puts the default back after it.
struct CacheCapacity {
  explicit CacheCapacity(std::size_t texts) {
    set_text_cache_capacity(0);  // empty
    set_text_cache_capacity(texts);
  }
  ~CacheCapacity() { set_text_cache_capacity(TEXT_CACHE_DEFAULT_CAPACITY); }
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Font font(const std::string& face, Long size, Long weight = 400, bool italic = false, bool underline = false,
          bool strikeout = false) {
  Font f;
  f.face = face;
  f.size = size;
  f.weight = weight;
  f.italic = italic;
  f.underline = underline;
  f.strikeout = strikeout;
  return f;
}

// A page with every justification, the font's styles, texts wider than their boxes,
// Windows-1252 letters and the page-count mark; each text printed twice so that the
// second one is drawn from the cache within the page.
Page sample_page() {
  struct Case {
    std::string text;
    Font font;
    Justify justify;
    Long width, offset;
  };
  const std::vector<Case> cases = {
      {"Left plain", font("Arial", 10), Justify::Left, 3000, 0},
      {"Right with inset", font("Arial", 10), Justify::Right, 3000, 30},
      {"Centred title", font("Times New Roman", 14, 700), Justify::Center, 4000, 0},
      {"12,345.67", font("Arial", 10), Justify::Decimal, 2000, 120},
      {"1.5", font("Arial", 10), Justify::Decimal, 2000, 120},
      {"7", font("Arial", 10), Justify::Decimal, 2000, 120},
      {"Underlined", font("Arial", 10, 400, false, true), Justify::Left, 3000, 0},
      {"Struck out", font("Arial", 10, 400, false, false, true), Justify::Right, 3000, 0},
      {"Bold italic", font("Arial", 11, 700, true), Justify::Left, 3000, 0},
      {"Courier 0123456789", font("Courier New", 9), Justify::Left, 3000, 0},
      {"A text much wider than the narrow box it is printed in", font("Arial", 10), Justify::Left, 900, 0},
      {"Wider than its box, right", font("Arial", 10), Justify::Right, 700, 0},
      {"Caf\xe9 \x80 12.50 na\xefve \x93quoted\x94", font("Arial", 10), Justify::Left, 4000, 0},
      {std::string("Page 3 of ") + PAGE_COUNT_MARK, font("Arial", 8, 400, true), Justify::Center, 3000, 0},
      {"Small", font("Arial", 6), Justify::Left, 3000, 0},
      {"Large", font("Arial", 24, 700), Justify::Left, 3000, 0},
  };
  Page page;
  page.number = 3;
  Long y = 500;
  for (int copy = 0; copy < 2; ++copy) {
    for (const auto& c : cases) {
      TextRun run;
      run.x = copy == 0 ? 500 : 4300;
      run.y = y;
      run.width = c.width;
      run.height = 250;
      run.text = c.text;
      run.font = c.font;
      run.font.color = copy == 0 ? 0 : 0x0000C0;  // the colour is not part of the shapes
      run.justify = c.justify;
      run.offset = c.offset;
      page.items.emplace_back(run);
      y += 400;
    }
    y = 500;
  }
  return page;
}

// The page's content streams and fonts, without the file's creation date.
std::string pdf_without_dates(const std::string& path) {
  std::istringstream in(read_file(path));
  std::string line, out;
  while (std::getline(in, line))
    if (line.find("CreationDate") == std::string::npos && line.find("ModDate") == std::string::npos) out += line + '\n';
  return out;
}

}  // namespace

TEST(TextCache, PagesDrawnFromTheCacheAreThePagesDrawnWithoutIt) {
  TempDir dir;
  const Page page = sample_page();
  struct Output {
    std::string name;
    std::function<void(const std::string&)> write;
    std::function<std::string(const std::string&)> read;
  };
  const std::vector<Output> outputs = {
      {"96.png", [&](const std::string& p) { write_png(page, 7, p, 96); }, read_file},
      {"300.png", [&](const std::string& p) { write_png(page, 7, p, 300); }, read_file},
      {"page.pdf", [&](const std::string& p) { write_pdf({page, page}, p); }, pdf_without_dates},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.name);
    std::string without;
    {
      CacheCapacity off(0);
      o.write(dir.file("off-" + o.name));
      without = o.read(dir.file("off-" + o.name));
    }
    ASSERT_FALSE(without.empty());
    // Cold, then from layouts made while measuring, then from a warm cache.
    set_text_cache_capacity(0);
    set_text_cache_capacity(TEXT_CACHE_DEFAULT_CAPACITY);
    TextMeasure m;
    for (const auto& item : page.items) m.width(std::get<TextRun>(item).text, std::get<TextRun>(item).font);
    o.write(dir.file("measured-" + o.name));
    EXPECT_TRUE(o.read(dir.file("measured-" + o.name)) == without) << "drawn from measured layouts";
    set_text_cache_capacity(0);
    set_text_cache_capacity(TEXT_CACHE_DEFAULT_CAPACITY);
    o.write(dir.file("cold-" + o.name));
    o.write(dir.file("warm-" + o.name));
    EXPECT_TRUE(o.read(dir.file("cold-" + o.name)) == without) << "cold cache";
    EXPECT_TRUE(o.read(dir.file("warm-" + o.name)) == without) << "warm cache";
  }
}

TEST(TextCache, WidthsAreTheSameWithAndWithoutItAndFontsNeverShareAnEntry) {
  // Each font differs from the first in one thing that changes the shapes.
  const std::vector<Font> fonts = {
      font("Arial", 10),
      font("Arial", 12),
      font("Arial", 10, 700),
      font("Arial", 10, 400, true),
      font("Arial", 10, 400, false, true),
      font("Arial", 10, 400, false, false, true),
      font("Times New Roman", 10),
      font("Courier New", 10),
      font("Arial Narrow", 10),
  };
  const std::vector<std::string> texts = {"W", "Total due", "Caf\xe9 \x80 1,234.56", " leading and trailing ",
                                          "iiiiiiiiii", "MMMMMMMMMM"};
  // Each text laid out on a layout of its own (a measure sets one layout to each text and
  // font in turn).
  std::vector<Long> expected;
  {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    set_linear_metrics(context);
    for (const auto& f : fonts)
      for (const auto& t : texts) {
        ShapedText s = shape_text(context, t, f);
        expected.push_back((s.logical_width + PANGO_SCALE - 1) / PANGO_SCALE);
        g_object_unref(s.layout);
      }
    g_object_unref(context);
  }
  // Bold, italic and size change widths: a key that missed them would answer with the
  // first font's width.
  EXPECT_LT(expected[1], expected[texts.size() + 1]);
  EXPECT_LT(expected[1], expected[2 * texts.size() + 1]);
  EXPECT_NE(expected[1], expected[3 * texts.size() + 1]);
  EXPECT_NE(expected[1], expected[7 * texts.size() + 1]);
  // Without the cache, with it, and measured again; each order of fonts and texts (the font
  // changes between two texts, or the text between two fonts).
  for (std::size_t capacity : {std::size_t{0}, TEXT_CACHE_DEFAULT_CAPACITY})
    for (int round = 0; round < 2; ++round) {
      CacheCapacity bound(capacity);
      TextMeasure m;
      for (int twice = 0; twice < 2; ++twice) {
        std::size_t i = 0;
        for (const auto& f : fonts)
          for (const auto& t : texts) {
            EXPECT_EQ(m.width(t, f), expected[i]) << "capacity " << capacity << " |" << t << "| " << f.face << ' ' << f.size;
            ++i;
          }
      }
      for (std::size_t k = 0; k < texts.size(); ++k)
        for (std::size_t j = 0; j < fonts.size(); ++j)
          EXPECT_EQ(TextMeasure().width(texts[k], fonts[j]), expected[j * texts.size() + k])
              << "|" << texts[k] << "| " << fonts[j].face << ' ' << fonts[j].size << (fonts[j].underline ? " underlined" : "");
    }
}

TEST(TextCache, ATextShapedWithoutALayoutIsAsWideAsItsLayoutToThePangoUnit) {
  // Every face the layouts name maps to one of these; kerned pairs ("AV", "To", "r.", "11"),
  // ligatures ("fi", "ffl"), blanks and digits alone (the common script) and the letters
  // beyond ASCII, the tab and a character of the symbol face that a layout measures.
  std::vector<Font> fonts;
  for (const char* face : {"Arial", "Arial Narrow", "Times New Roman", "Courier New", "Verdana", "Wingdings"})
    for (Long size : {6, 8, 9, 10, 13})
      for (int style = 0; style < 4; ++style)
        fonts.push_back(font(face, size, style & 1 ? 700 : 400, (style & 2) != 0, style == 3, style == 2));
  std::vector<std::string> texts = {"AVATAR", "To Wa Yo", "r. y, F.", "1111", "office fifty waffle", " 12 ", "-",
                                    "INV-959990", "(1,234.56)", "Caf\xe9", "a\tb", "\x80 12", "~!@#$%^&*()_+{}|:\"<>?`"};
  for (int a = 0x20; a <= 0x7e; ++a)
    for (int b = 0x20; b <= 0x7e; b += 3) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
  std::uint32_t seed = 93;
  for (int k = 0; k < 300; ++k) {
    std::string t;
    for (int n = 1 + static_cast<int>(seed % 17); n > 0; --n) {
      seed = seed * 1664525u + 1013904223u;
      t.push_back(static_cast<char>(0x20 + (seed >> 24) % 95));
    }
    texts.push_back(t);
  }
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  set_linear_metrics(context);
  CacheCapacity off(0);
  int differ = 0;
  for (const auto& f : fonts)
    for (const auto& t : texts) {
      ShapedText s = shape_text(context, t, f);
      const int measured = text_width_units(t, f);
      if (measured != s.logical_width && ++differ <= 20)
        ADD_FAILURE() << "|" << t << "| " << f.face << ' ' << f.size << ' ' << f.weight << (f.italic ? " italic" : "")
                      << ": " << measured << " against the layout's " << s.logical_width;
      g_object_unref(s.layout);
    }
  g_object_unref(context);
  EXPECT_EQ(differ, 0);
}

TEST(TextCache, WrappingIsTheSameWithAndWithoutIt) {
  const Font f = font("Arial", 10);
  const std::vector<std::pair<std::string, Long>> cases = {
      {"The quick brown fox jumps over the lazy dog and keeps running far away", 1500},
      {"Supercalifragilisticexpialidocious", 600},
      {"First line\r\nSecond\tline with a tab\nThird", 2000},
      {"Caf\xe9 cr\xe8me br\xfbl\xe9\x65 \x80 12.50 each", 900},
  };
  for (const auto& [text, width] : cases) {
    std::vector<std::string> without;
    {
      CacheCapacity off(0);
      without = TextMeasure().wrap(text, f, width);
    }
    ASSERT_GT(without.size(), 1u) << text;
    TextMeasure m;
    EXPECT_EQ(m.wrap(text, f, width), without) << text;
    EXPECT_EQ(m.wrap(text, f, width), without) << text << " (warm)";
    for (const auto& line : without) EXPECT_LE(m.width(line, f), width) << line;
  }
}

TEST(TextCache, KeepsNoMoreTextsThanItsBoundAndOnlyThoseUsedOften) {
  CacheCapacity bound(64);
  TextMeasure m;
  const Font f = font("Arial", 10);
  const Long first = m.width("Vendor 0", f);
  m.width("Vendor 0", f);
  EXPECT_EQ(text_cache_size(), 0u);  // a text used once or twice is not kept
  for (int i = 0; i < 1000; ++i) {
    // Kept from the third use (a measure keeps the widths it measured: the texts are looked
    // up themselves).
    for (int use = 0; use < 3; ++use) cached_text("Vendor " + std::to_string(i), f);
    cached_text("Label", f);
    ASSERT_LE(text_cache_size(), 64u);
  }
  EXPECT_EQ(text_cache_size(), 64u);
  // Texts forgotten are laid out again with the same result.
  EXPECT_EQ(TextMeasure().width("Vendor 0", f), first);
  set_text_cache_capacity(10);
  EXPECT_EQ(text_cache_size(), 10u);
  set_text_cache_capacity(0);
  EXPECT_EQ(text_cache_size(), 0u);
  EXPECT_EQ(TextMeasure().width("Vendor 0", f), first);
}

TEST(TextCache, EachThreadKeepsItsOwnTexts) {
  const Font f = font("Times New Roman", 11, 700);
  std::vector<std::string> texts;
  for (int i = 0; i < 200; ++i) texts.push_back("Check " + std::to_string(i * 7919));
  std::vector<Long> expected;
  TextMeasure m;
  for (const auto& t : texts) expected.push_back(m.width(t, f));
  const std::size_t here = text_cache_size();
  std::vector<std::vector<Long>> got(3);
  std::vector<std::size_t> kept(3);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < got.size(); ++k)
    threads.emplace_back([&, k] {
      set_text_cache_capacity(50);
      for (int pass = 0; pass < 3; ++pass) {
        TextMeasure own;  // each pass measures afresh (a measure keeps its widths)
        got[k].clear();
        for (const auto& t : texts) {
          cached_text(t, f);  // a use of the text (measuring is none)
          got[k].push_back(own.width(t, f));
        }
      }
      kept[k] = text_cache_size();
    });
  for (auto& t : threads) t.join();
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k], expected);
    EXPECT_EQ(kept[k], 50u);  // another thread's bound
  }
  EXPECT_EQ(text_cache_size(), here);
}

TEST(TextCache, GlyphsLandWhereALayoutMadeOnThePaintersOwnContextPutThem) {
  // The cache's layouts are made on a context of no device; drawn on a page scaled for a
  // PNG they must give the pixels of layouts made on that page's own context.
  TempDir dir;
  Page page;
  const std::vector<std::pair<std::string, Font>> texts = {
      {"Plain text 0123456789", font("Arial", 10)},
      {"Bold italic", font("Arial", 11, 700, true)},
      {"Caf\xe9 \x80 na\xefve", font("Times New Roman", 12)},
      {"Courier 1,234.56", font("Courier New", 9)},
      {"Small print", font("Arial", 6)},
      {"Large", font("Verdana", 24, 700)},
  };
  Long y = 600;
  for (const auto& [text, f] : texts) {
    TextRun run;
    run.x = 713;  // not on a pixel's edge at either resolution
    run.y = y;
    run.width = 6000;
    run.height = 400;
    run.text = text;
    run.font = f;
    page.items.emplace_back(run);
    y += 537;
  }
  for (double dpi : {96.0, 300.0}) {
    SCOPED_TRACE(dpi);
    const std::string ours = dir.file("ours.png"), theirs = dir.file("theirs.png");
    write_png(page, 1, ours, dpi);
    const int w = static_cast<int>(std::round(page.width * dpi / 1000.0));
    const int h = static_cast<int>(std::round(page.height * dpi / 1000.0));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, dpi / 1000.0, dpi / 1000.0);
    PangoContext* context = pango_cairo_create_context(cr);
    set_linear_metrics(context);
    for (const auto& item : page.items) {
      const auto& run = std::get<TextRun>(item);
      PangoLayout* layout = make_layout(context, run.text, run.font);
      PangoRectangle logical;
      pango_layout_get_extents(layout, nullptr, &logical);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, run.x - static_cast<double>(logical.x) / PANGO_SCALE, run.y);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    }
    g_object_unref(context);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, theirs.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    EXPECT_TRUE(read_file(ours) == read_file(theirs));
  }
}

TEST(TextCache, UnderlineAndStrikeoutAreThinLinesInTheirPlaces) {
  // 300 dpi: a 20-point text is about 83 pixels tall; its lines are a few pixels thick.
  TempDir dir;
  Page page;
  for (bool strike : {false, true}) {
    TextRun run;
    run.x = 500;
    run.y = strike ? 3000 : 1000;
    run.width = 5000;
    run.height = 400;
    run.text = "HHHHHHHH";
    run.font = font("Arial", 20, 400, false, !strike, strike);
    page.items.emplace_back(run);
  }
  const std::string png = dir.file("lines.png");
  write_png(page, 1, png, 300);
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  // Rows inked between the letters' stems, where only a line can be: the gap between the
  // first two H's is roughly 0.1 inch from the left of the text.
  auto line_rows = [&](int top_mils, int bottom_mils) {
    std::vector<int> rows;
    const int x0 = 500 * 300 / 1000, x1 = x0 + 600 * 300 / 1000;
    for (int y = top_mils * 300 / 1000; y < bottom_mils * 300 / 1000; ++y) {
      int ink = 0;
      for (int x = x0; x < x1; ++x) ink += (px[y * stride + x] & 0xFF) < 128;
      if (ink > (x1 - x0) * 9 / 10) rows.push_back(y);
    }
    return rows;
  };
  const auto under = line_rows(1000, 1400);  // 20 pt is 278 thousandths: below the text's top
  const auto strike = line_rows(3000, 3400);
  ASSERT_FALSE(under.empty());
  ASSERT_FALSE(strike.empty());
  EXPECT_LE(under.size(), 6u);
  EXPECT_LE(strike.size(), 6u);
  EXPECT_EQ(line_rows(800, 1000).size(), 0u);  // nothing drawn over the text
  // The underline lies under the letters (the run's y is their top), the strike-out
  // across their middle.
  EXPECT_GT(under.front(), (1000 + 150) * 300 / 1000);
  EXPECT_GT(strike.front(), (3000 + 80) * 300 / 1000);
  EXPECT_LT(strike.back(), (3000 + 220) * 300 / 1000);
  cairo_surface_destroy(s);
}

TEST(Text, MicrFaceIsKnownWhateverItsCaseAndBlanks) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {MICR_FACE, true}, {"brintacor micr", true}, {"  BRINTACOR MICR  ", true},
      {"Brintacor MICR2", false}, {"Brintacor", false}, {"Brintacor  MICR", false}, {"", false}, {"Arial", false},
  };
  for (const auto& [face, micr] : cases) EXPECT_EQ(is_micr_face(face), micr) << '|' << face << '|';
}

}  // namespace report_text_cache_test
