// The previewer's toolbar and its printer check: one row of tools inside a window that
// fits a small screen, Print without a printer keeps the preview open, Save as PDF.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_previewer_toolbar_test {

using namespace klv::report;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace eq = klv::report::preview_equates;
namespace fs = std::filesystem;

namespace {

struct TwoPages {
  fs::path dir = fs::temp_directory_path() / ("klvtool-" + std::to_string(getpid()));
  std::vector<std::string> files;
  TwoPages() {
    fs::create_directories(dir);
    for (int n = 1; n <= 2; ++n) {
      Page p;
      p.number = n;
      p.items.push_back(TextRun{500, 1000, 4000, 300, "Sheet " + std::to_string(n), Font{}, Justify::Left, 0});
      files.push_back((dir / ("p" + std::to_string(n))).string());
      write_page_file(files.back(), p);
    }
  }
  ~TwoPages() { fs::remove_all(dir); }
};

}  // namespace

TEST(PreviewToolbar, OneRowOfToolsWithTipsAndKeysInAWindowThatFitsTheScreen) {
  TwoPages pages;
  ScriptDriver script;
  PreviewOptions o;
  o.buttons = {{"Email Report (pdf)", "eml.ico", nullptr, nullptr}};
  script.then([](Window& w) {
    // 640 x 400 dialog units is about 1100 x 800 pixels at the usual font.
    EXPECT_LE(w.place.width, 640);
    EXPECT_LE(w.place.height, 400);
    const auto& first = w.control(eq::FIRST);
    for (const char* e : {eq::FIRST, eq::PREVIOUS, eq::GO_TO, eq::NEXT, eq::LAST, eq::ZOOM_OUT, eq::ZOOM_IN,
                          eq::PAGE_WIDTH, eq::PRINT, eq::SAVE_PDF, "?Preview:Button1", eq::EXIT}) {
      const auto& c = w.control(e);
      EXPECT_EQ(c.y, first.y) << e;
      EXPECT_LE(c.x + c.width, w.place.width) << e;
      EXPECT_FALSE(c.tip.empty()) << e;
      if (c.kind() == klv::ui::ControlKind::Button) {
        EXPECT_NE(c.key, 0) << e;
      }
    }
    const auto& page = w.control(eq::IMAGE);
    EXPECT_GT(page.y, first.y + first.height - 1);
    EXPECT_LE(page.y + page.height, w.place.height);
  });
  script.press(eq::EXIT);
  EXPECT_EQ(preview(pages.files, o), 0);
  script.verify_done();
}

TEST(PreviewToolbar, PrintWithoutAPrinterSaysSoAndThePreviewOffersAPdf) {
  TwoPages pages;
  const fs::path pdf = pages.dir / "Vendor List.pdf";
  ScriptDriver script;
  PreviewOptions o;
  o.title = "Vendor List";
  o.printers = [] { return std::vector<std::string>{}; };
  script.press(eq::PRINT)
      .answer("&OK", "No printer is set up on this computer.")
      .then([](Window& w) { EXPECT_TRUE(w.is_open()); })
      .press(eq::SAVE_PDF)
      .choose_file(pdf.string())
      .press(eq::EXIT);
  EXPECT_EQ(preview(pages.files, o), 0);
  script.verify_done();
  ASSERT_TRUE(fs::exists(pdf));
  FILE* f = popen(("pdftotext '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buf[1024];
  while (size_t n = fread(buf, 1, sizeof buf, f)) text.append(buf, n);
  pclose(f);
  EXPECT_NE(text.find("Sheet 1"), std::string::npos);
  EXPECT_NE(text.find("Sheet 2"), std::string::npos);

  // Given the company's PDF folder, a name without its folder goes there.
  const fs::path folder = pages.dir / "pdf";
  fs::create_directories(folder);
  o.pdf_folder = folder.string();
  script.press(eq::SAVE_PDF).choose_file("Named Only").press(eq::EXIT);
  EXPECT_EQ(preview(pages.files, o), 0);
  script.verify_done();
  EXPECT_TRUE(fs::exists(folder / "Named Only.pdf"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "Named Only.pdf"));

  // With a printer, Print answers at once.
  o.printers = [] { return std::vector<std::string>{"Office"}; };
  script.press(eq::PRINT);
  EXPECT_EQ(preview(pages.files, o), 1);
  script.verify_done();
}

}  // namespace report_previewer_toolbar_test
