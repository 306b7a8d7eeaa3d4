// The previewer: a run's pages shown one at a time from their page files as images in a
// temporary folder, with its zoom, page moves, the report's buttons and the answer it gives
// back.
#include "platform/report/previewer.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/report/render.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"

namespace klv::report {
namespace {

namespace eq = preview_equates;
namespace fs = std::filesystem;

// The previewer's temporary folder of page images, removed with the object.
class ImageFolder {
 public:
  ImageFolder() {
    std::string pattern = (fs::path(temp_folder()) / "klvpreviewXXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder for the preview images");
    path_ = pattern;
  }
  ~ImageFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ImageFolder(const ImageFolder&) = delete;
  ImageFolder& operator=(const ImageFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class Previewer {
 public:
  Previewer(const std::vector<std::string>& files, PreviewOptions& options)
      : files_(files), o_(options) {}

  int run();

 private:
  Page load(long n) const {
    try {
      return read_page_file(files_[static_cast<std::size_t>(n - 1)]);
    } catch (const PageFileError&) {
      Page blank;
      blank.number = static_cast<Long>(n);
      return blank;
    }
  }
  long count() const { return static_cast<long>(files_.size()); }
  bool printer_ready() const {
    std::vector<std::string> printers;
    try {
      printers = o_.printers ? o_.printers() : CupsPrinter::destinations();
    } catch (const std::exception&) {
      printers.clear();
    }
    if (!printers.empty()) return true;
    ui::message(o_.allow_pdf ? "No printer is set up on this computer.\n\nThe report can be saved as a PDF file "
                               "instead (Save as PDF), and printed from another computer."
                             : "No printer is set up on this computer.",
                "Print", ui::MessageIcon::Exclamation);
    return false;
  }
  void save_pdf() {
    std::string file = o_.pdf_folder.empty() ? pdf_name() : (fs::path(o_.pdf_folder) / pdf_name()).string();
    if (!ui::file_dialog("Save as PDF", file, "PDF Files|*.pdf|All Files|*.*", true)) return;
    if (fs::path(file).extension().empty()) file += ".pdf";
    if (!o_.pdf_folder.empty() && fs::path(file).is_relative()) file = (fs::path(o_.pdf_folder) / file).string();
    try {
      write_pdf_from_files(files_, file);
    } catch (const std::exception& e) {
      ui::message(std::string("The PDF file could not be written: ") + e.what(), "Save as PDF",
                  ui::MessageIcon::Exclamation);
    }
  }
  // The report's title as a file name.
  std::string pdf_name() const {
    std::string name;
    for (char ch : o_.title) name += std::string("\\/:*?\"<>|").find(ch) == std::string::npos ? ch : '-';
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return (name.empty() ? std::string("report") : name) + ".pdf";
  }
  // The page image at a resolution, rendered once and kept.
  std::string image(long n, double dpi, const char* kind) {
    const std::string key = std::string(kind) + std::to_string(n) + "-" + std::to_string(dpi);
    auto it = images_.find(key);
    if (it != images_.end()) return it->second;
    const std::string path =
        (fs::path(folder_.path()) / (std::string(kind) + "-" + std::to_string(n) + "-" +
                                     std::to_string(static_cast<int>(dpi * 100)) + ".png"))
            .string();
    write_png(load(n), static_cast<Long>(count()), path, dpi);
    images_.emplace(key, path);
    return path;
  }
  void show(ui::Window& w);
  void go(ui::Window& w, long n) {
    page_ = std::clamp<long>(n, 1, count());
    show(w);
  }
  // The page typed into the page box; the page shown when it holds none.
  long typed_page() const {
    long n = 0;
    for (char c : goto_.view())
      if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n > 0 ? n : page_;
  }
  void zoom_step(ui::Window& w, int direction) {
    const int* begin = std::begin(PREVIEW_ZOOMS);
    const int* end = std::end(PREVIEW_ZOOMS);
    if (direction > 0) {
      const int* next = std::upper_bound(begin, end, o_.zoom);
      if (next != end) o_.zoom = *next;
    } else {
      const int* below = std::lower_bound(begin, end, o_.zoom);
      if (below != begin) o_.zoom = *(below - 1);
    }
    o_.page_width = false;
    show(w);
  }

  const std::vector<std::string>& files_;
  PreviewOptions& o_;
  ImageFolder folder_;
  std::map<std::string, std::string> images_;
  long page_ = 1;
  rt::Text<5> goto_;  // the page box: digits only, five at most
};

void Previewer::show(ui::Window& w) {
  // The page-width view renders at the screen's resolution; the front end fits it.
  const int zoom = o_.page_width ? 100 : std::max(o_.zoom, 1);
  auto& page = w.control(eq::IMAGE);
  page.text = image(page_, o_.screen_dpi * zoom / 100.0, "page");
  page.picture = o_.page_width ? "@width" : "@scroll";
  w.control(eq::PAGE_TEXT).text = "Page " + std::to_string(page_) + " of " + std::to_string(count());
  w.control(eq::ZOOM_TEXT).text = o_.page_width ? "Page Width" : std::to_string(o_.zoom) + "%";
  const bool first = page_ <= 1, last = page_ >= count();
  w.control(eq::FIRST).disabled = first;
  w.control(eq::PREVIOUS).disabled = first;
  w.control(eq::NEXT).disabled = last;
  w.control(eq::LAST).disabled = last;
  w.control(eq::ZOOM_IN).disabled = !o_.page_width && o_.zoom >= PREVIEW_ZOOMS[std::size(PREVIEW_ZOOMS) - 1];
  w.control(eq::ZOOM_OUT).disabled = !o_.page_width && o_.zoom <= PREVIEW_ZOOMS[0];
  if (auto* list = w.find(eq::THUMBNAILS)) list->selected = page_;
  goto_ = std::to_string(page_);
  w.display();
}

int Previewer::run() {
  ui::Window w(o_.title);
  w.help = "html/Reports.htm#print_preview";
  // One toolbar along the top (dialog units), the page below it, scrolling in its box.
  constexpr int Top = 3, Tall = 14, Wide = 440, High = 330;
  w.place.width = Wide;
  w.place.height = High;
  int x = 4;
  auto tool = [&](ui::ControlKind kind, const char* equate, const char* text, int width, const char* tip) -> ui::Control& {
    auto& c = w.add(kind, equate, text).place(x, kind == ui::ControlKind::String ? Top + 3 : Top, width, Tall);
    c.tip = tip;
    x += width + 2;
    return c;
  };
  tool(ui::ControlKind::Button, eq::FIRST, "|<", 18, "First page (Ctrl+Home)").hot_key(ui::Key::Ctrl + ui::Key::Home);
  tool(ui::ControlKind::Button, eq::PREVIOUS, "<", 18, "Previous page (PgUp)").hot_key(ui::Key::PgUp);
  // The page box takes digits only (other keys are refused without a word), so it never
  // holds a text to refuse and the preview always closes.
  // Enter there shows the page typed and leaves the focus where it is: it never moves on to
  // the next button (with the page buttons disabled on a one-page preview, the next Enter
  // zoomed out).
  tool(ui::ControlKind::Entry, eq::GO_TO, "", 22, "Page to show: type its number and press Enter")
      .bind(rt::ref(goto_))
      .pict("@s5")
      .alert(ui::Key::Enter)
      .digits_only = true;
  tool(ui::ControlKind::String, eq::PAGE_TEXT, "", 46, "");
  tool(ui::ControlKind::Button, eq::NEXT, ">", 18, "Next page (PgDn)").hot_key(ui::Key::PgDn);
  tool(ui::ControlKind::Button, eq::LAST, ">|", 18, "Last page (Ctrl+End)").hot_key(ui::Key::Ctrl + ui::Key::End);
  x += 6;
  // The zoom changes by its buttons' click, Space or keys only: Enter on them does nothing.
  tool(ui::ControlKind::Button, eq::ZOOM_OUT, "-", 18, "Zoom out (Ctrl+Minus)")
      .hot_key(ui::Key::Ctrl + ui::Key::Minus)
      .alert(ui::Key::Enter);
  tool(ui::ControlKind::String, eq::ZOOM_TEXT, "", 34, "");
  tool(ui::ControlKind::Button, eq::ZOOM_IN, "+", 18, "Zoom in (Ctrl+Plus)")
      .hot_key(ui::Key::Ctrl + ui::Key::Equals)
      .alert(ui::Key::Enter);
  tool(ui::ControlKind::Button, eq::PAGE_WIDTH, "&Width", 30, "Fit the page's width (Ctrl+W)")
      .hot_key(ui::Key::Ctrl + 'W')
      .alert(ui::Key::Enter);
  x += 6;
  auto& print = tool(ui::ControlKind::Button, eq::PRINT, "&Print", 30, "Print the report (Ctrl+P)");
  print.hot_key(ui::Key::Ctrl + 'P');
  print.hidden = !o_.allow_print;
  if (!o_.allow_print) x -= 32;
  auto& pdf = tool(ui::ControlKind::Button, eq::SAVE_PDF, "PD&F", 30, "Save the report as a PDF file (Ctrl+S)");
  pdf.hot_key(ui::Key::Ctrl + 'S');
  pdf.hidden = !o_.allow_pdf;
  if (!o_.allow_pdf) x -= 32;
  std::vector<std::pair<std::string, PreviewButton*>> extras;
  for (auto& b : o_.buttons) {
    if (b.caption.find_first_not_of(' ') == std::string::npos) continue;
    const std::string equate = "?Preview:Button" + std::to_string(extras.size() + 1);
    // The caller's buttons answer Ctrl+1, Ctrl+2... in their order.
    const std::size_t n = extras.size() + 1;
    const std::string tip = b.caption + (n <= 9 ? " (Ctrl+" + std::to_string(n) + ")" : std::string());
    auto& c = tool(ui::ControlKind::Button, equate.c_str(), b.caption.c_str(),
                   std::clamp(static_cast<int>(b.caption.size()) * 4 + 8, 30, 80), tip.c_str());
    c.icon = b.icon;
    if (n <= 9) c.hot_key(ui::Key::Ctrl + ui::Key::Key0 + static_cast<int>(n));
    extras.emplace_back(equate, &b);
  }
  // Exit (and Esc) closes whatever the page box holds.
  tool(ui::ControlKind::Button, eq::EXIT, "E&xit", 30, "Close the preview (Esc)").hot_key(ui::Key::Esc).cancels = true;
  w.place.width = std::max(Wide, x + 2);
  // Put back where and as large as it was last time: the page's box takes that size.
  if (o_.place.width > 0) {
    w.place.x = o_.place.x;
    w.place.y = o_.place.y;
    w.place.width = std::max(w.place.width, o_.place.width);
    w.place.height = std::max(w.place.height, o_.place.height);
    w.place.maximized = o_.place.maximized;
  }
  const int width = w.place.width;
  const int high = w.place.height;
  int image_x = 4;
  if (o_.thumbnails) {
    auto rows = std::make_shared<ui::RowsSource>();
    auto& list = w.add(ui::ControlKind::List, eq::THUMBNAILS).place(4, Top + Tall + 4, 70, high - Tall - 11);
    list.list_format("80L(2)J~Page~@s20@");
    for (long n = 1; n <= count(); ++n) {
      list.icons.push_back(image(n, 12, "thumb"));
      rows->rows.push_back({rt::Value("Page " + std::to_string(n)), rt::Value(static_cast<rt::Long>(n))});
    }
    list.rows(rows);
    image_x = 78;
  }
  // "@scroll": the page at its size, scrolling in its box; "@width": fitted to the box's width.
  w.add(ui::ControlKind::Image, eq::IMAGE)
      .place(image_x, Top + Tall + 4, width - image_x - 4, high - Tall - 11)
      .pict(o_.page_width ? "@width" : "@scroll");

  int answer = 0;
  while (w.accept()) {
    const std::string_view f = w.field();
    switch (w.event()) {
      case ui::Event::OpenWindow:
        show(w);
        // The page box takes the keyboard, its number selected: digits typed replace it.
        w.select(eq::GO_TO);
        break;
      case ui::Event::PreAlertKey:
        // Enter has no action of its own in the page box or on a zoom button.
        if (w.keycode() == ui::Key::Enter) w.cycle();
        break;
      case ui::Event::AlertKey:
        if (f == eq::GO_TO && w.keycode() == ui::Key::Enter) {
          w.update(eq::GO_TO);
          go(w, typed_page());
          w.select(eq::GO_TO);
        }
        break;
      case ui::Event::NewSelection:
        if (f == eq::THUMBNAILS) go(w, w.control(eq::THUMBNAILS).selected);
        break;
      case ui::Event::Accepted:
        if (f == eq::FIRST) go(w, 1);
        else if (f == eq::PREVIOUS) go(w, page_ - 1);
        else if (f == eq::NEXT) go(w, page_ + 1);
        else if (f == eq::LAST) go(w, count());
        else if (f == eq::GO_TO) go(w, typed_page());
        else if (f == eq::THUMBNAILS) go(w, w.control(eq::THUMBNAILS).selected);
        else if (f == eq::ZOOM_IN) zoom_step(w, 1);
        else if (f == eq::ZOOM_OUT) zoom_step(w, -1);
        else if (f == eq::PAGE_WIDTH) {
          o_.page_width = true;
          show(w);
        } else if (f == eq::PRINT) {
          // Print answers only when there is a printer to print on; else the preview stays.
          if (!printer_ready()) break;
          answer = 1;
          w.post(ui::Event::CloseWindow);
        } else if (f == eq::SAVE_PDF) {
          save_pdf();
        } else if (f == eq::EXIT) {
          w.post(ui::Event::CloseWindow);
        } else {
          for (auto& [equate, button] : extras) {
            if (f != equate) continue;
            if (button->flag) *button->flag = 1;
            if (button->pressed) button->pressed();
          }
        }
        break;
      default:
        break;
    }
  }
  o_.place = w.place;
  return answer;
}

}  // namespace

int preview(const std::vector<std::string>& page_files, PreviewOptions& options) {
  if (page_files.empty()) return 0;
  Previewer p(page_files, options);
  return p.run();
}

}  // namespace klv::report
