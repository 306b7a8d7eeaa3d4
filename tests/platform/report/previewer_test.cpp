// The previewer through the script driver: page moves with each page as an image, zoom, the
// caller's buttons and print, print withheld, thumbnails, and no pages or a damaged page.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_previewer_test {

using namespace klv::report;
using klv::ui::ScriptDriver;
using klv::ui::ScriptError;
using klv::ui::Window;
namespace eq = klv::report::preview_equates;
namespace fs = std::filesystem;

namespace {

// Three letter pages, each with its own text, in page files of a fresh folder.
struct PageFolder {
  fs::path dir = fs::temp_directory_path() / ("klvprev-" + std::to_string(getpid()));
  std::vector<std::string> files;
  explicit PageFolder(int pages = 3) {
    fs::create_directories(dir);
    for (int n = 1; n <= pages; ++n) {
      Page p;
      p.number = n;
      p.items.push_back(TextRun{500, 500 + 1000 * n, 4000, 300, "Page text " + std::to_string(n), Font{}, Justify::Left, 0});
      files.push_back((dir / ("p" + std::to_string(n) + ".klvpage")).string());
      write_page_file(files.back(), p);
    }
  }
  ~PageFolder() { fs::remove_all(dir); }
};

int png_width(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  int w = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS ? cairo_image_surface_get_width(s) : -1;
  cairo_surface_destroy(s);
  return w;
}

}  // namespace

TEST(Previewer, MovesThroughThePagesAndShowsEachAsAnImage) {
  PageFolder pages;
  ScriptDriver script;
  PreviewOptions o;
  std::string first_image;
  script
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Print Preview");
        EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 1 of 3");
        EXPECT_TRUE(w.control(eq::PREVIOUS).disabled);
        EXPECT_FALSE(w.control(eq::NEXT).disabled);
        first_image = w.control(eq::IMAGE).text;
        EXPECT_TRUE(fs::exists(first_image));
      })
      .press(eq::NEXT)
      .then([&](Window& w) {
        EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 2 of 3");
        EXPECT_NE(w.control(eq::IMAGE).text, first_image);
      })
      .press(eq::LAST)
      .then([](Window& w) {
        EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 3 of 3");
        EXPECT_TRUE(w.control(eq::NEXT).disabled);
        EXPECT_TRUE(w.control(eq::LAST).disabled);
      })
      .key(klv::ui::Key::PgUp)
      .then([](Window& w) { EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 2 of 3"); })
      .type(eq::GO_TO, "9")  // beyond the last page: the last page
      .then([](Window& w) { EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 3 of 3"); })
      .type(eq::GO_TO, "1")
      .then([](Window& w) { EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 1 of 3"); })
      .press(eq::EXIT);
  EXPECT_EQ(preview(pages.files, o), 0);
  script.verify_done();
  EXPECT_FALSE(fs::exists(first_image));  // the page images go with the window
}

// The page box has the focus when the preview opens: letters typed there are refused as
// keys, without a message, and Esc closes the preview whatever the box holds (it used to
// refuse "ab" with a message naming the control at every Tab, Esc or Exit, for ever).
TEST(Previewer, ThePageBoxTakesDigitsOnlyAndEscAlwaysCloses) {
  PageFolder pages;
  ScriptDriver script;
  PreviewOptions o;
  script
      .then([](Window& w) {
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), eq::GO_TO);
      })
      .keys(eq::GO_TO, "ab2")
      .then([](Window& w) { EXPECT_EQ(w.control(eq::GO_TO).shown(), "2"); })
      .key(klv::ui::Key::Tab)
      .then([](Window& w) { EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 2 of 3"); })
      .type(eq::GO_TO, "x")  // a paste of letters: nothing, the page shown stays
      .then([](Window& w) { EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 2 of 3"); })
      .focus(eq::GO_TO)
      .keys(eq::GO_TO, "999999")
      .key(klv::ui::Key::Esc);
  EXPECT_EQ(preview(pages.files, o), 0);
  script.verify_done();
  EXPECT_TRUE(script.messages().empty());
}

TEST(Previewer, ZoomSetsTheImageResolution) {
  PageFolder pages(1);
  ScriptDriver script;
  PreviewOptions o;
  o.zoom = 50;
  script.then([](Window& w) {
          EXPECT_EQ(png_width(w.control(eq::IMAGE).text), 408);  // 8.5 in at 48 pixels per inch
          EXPECT_EQ(w.control(eq::ZOOM_TEXT).text, "50%");
        })
      .press(eq::ZOOM_IN)
      .then([](Window& w) {
        EXPECT_EQ(png_width(w.control(eq::IMAGE).text), 612);
        EXPECT_EQ(w.control(eq::ZOOM_TEXT).text, "75%");
      })
      .press(eq::PAGE_WIDTH)
      .then([](Window& w) {
        EXPECT_EQ(w.control(eq::ZOOM_TEXT).text, "Page Width");
        EXPECT_EQ(png_width(w.control(eq::IMAGE).text), 816);
      })
      .press(eq::EXIT);
  preview(pages.files, o);
  script.verify_done();
  EXPECT_EQ(o.zoom, 75);
  EXPECT_TRUE(o.page_width);
}

TEST(Previewer, CallersButtonsSetTheirFlagsAndPrintAnswersOne) {
  PageFolder pages(2);
  ScriptDriver script;
  klv::rt::Byte exportme = 0, pdf = 0, email = 0;
  int calls = 0;
  PreviewOptions o;
  o.buttons = {{"Export This Report", "export.ico", &exportme, nullptr},
               {"", "", nullptr, nullptr},  // not offered
               {"Generate PDF File", "pdf.ico", &pdf, [&] { ++calls; }},
               {"Email Report (pdf)", "eml.ico", &email, nullptr}};
  o.printers = [] { return std::vector<std::string>{"Office"}; };
  script
      .then([](Window& w) {
        EXPECT_EQ(w.control("?Preview:Button2").text, "Generate PDF File");
        EXPECT_EQ(w.control("?Preview:Button2").icon, "pdf.ico");
        EXPECT_EQ(w.control("?Preview:Button3").text, "Email Report (pdf)");
        EXPECT_EQ(w.find("?Preview:Button4"), nullptr);
      })
      .press("?Preview:Button2")
      .then([](Window& w) { EXPECT_TRUE(w.is_open()); })
      .press(eq::PRINT);
  EXPECT_EQ(preview(pages.files, o), 1);
  script.verify_done();
  EXPECT_EQ(pdf, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(exportme, 0);
  EXPECT_EQ(email, 0);
}

TEST(Previewer, PrintCanBeWithheld) {
  PageFolder pages(1);
  ScriptDriver script;
  PreviewOptions o;
  o.allow_print = false;
  script.press(eq::PRINT);
  EXPECT_THROW(preview(pages.files, o), ScriptError);
}

TEST(Previewer, ThumbnailsListThePagesAndChooseOne) {
  PageFolder pages(3);
  ScriptDriver script;
  PreviewOptions o;
  o.thumbnails = true;
  script
      .then([](Window& w) {
        auto& list = w.control(eq::THUMBNAILS);
        ASSERT_EQ(list.row_count(), 3);
        EXPECT_EQ(list.row_text(2), "Page 2");
        ASSERT_EQ(list.icons.size(), 3u);
        EXPECT_EQ(list.cell_icon(3, 1), list.icons[2]);
        EXPECT_GT(png_width(list.icons[0]), 0);
      })
      .select_row(eq::THUMBNAILS, 3)
      .then([](Window& w) { EXPECT_EQ(w.control(eq::PAGE_TEXT).text, "Page 3 of 3"); })
      .close_window();
  EXPECT_EQ(preview(pages.files, o), 0);
  script.verify_done();
}

TEST(Previewer, NoPagesNoWindowAndADamagedPageShowsBlank) {
  PreviewOptions o;
  EXPECT_EQ(preview({}, o), 0);  // no driver step: no window was opened

  PageFolder pages(2);
  { std::ofstream(pages.files[1], std::ios::trunc) << "not a page"; }
  ScriptDriver script;
  script.press(eq::NEXT)
      .then([](Window& w) { EXPECT_EQ(png_width(w.control(eq::IMAGE).text), 816); })
      .press(eq::EXIT);
  preview(pages.files, o);
  script.verify_done();
}

}  // namespace report_previewer_test
