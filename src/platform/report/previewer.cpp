#include "platform/report/previewer.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/report/page_file.hpp"
#include "platform/report/render.hpp"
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
  rt::Long goto_ = 1;
};

void Previewer::show(ui::Window& w) {
  // The page-width view renders at the screen's resolution; the front end fits it.
  const int zoom = o_.page_width ? 100 : std::max(o_.zoom, 1);
  w.control(eq::IMAGE).text = image(page_, o_.screen_dpi * zoom / 100.0, "page");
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
  goto_ = static_cast<rt::Long>(page_);
  w.display();
}

int Previewer::run() {
  ui::Window w(o_.title);
  w.add(ui::ControlKind::Button, eq::FIRST, "&First").hot_key(ui::Key::Ctrl + ui::Key::Home);
  w.add(ui::ControlKind::Button, eq::PREVIOUS, "&Previous").hot_key(ui::Key::PgUp);
  w.add(ui::ControlKind::Entry, eq::GO_TO).bind(rt::ref(goto_)).pict("@n5");
  w.add(ui::ControlKind::Button, eq::NEXT, "&Next").hot_key(ui::Key::PgDn);
  w.add(ui::ControlKind::Button, eq::LAST, "&Last").hot_key(ui::Key::Ctrl + ui::Key::End);
  w.add(ui::ControlKind::String, eq::PAGE_TEXT);
  w.add(ui::ControlKind::Button, eq::ZOOM_OUT, "Zoom &Out");
  w.add(ui::ControlKind::String, eq::ZOOM_TEXT);
  w.add(ui::ControlKind::Button, eq::ZOOM_IN, "Zoom &In");
  w.add(ui::ControlKind::Button, eq::PAGE_WIDTH, "Page &Width");
  auto& print = w.add(ui::ControlKind::Button, eq::PRINT, "Print");
  print.icon = "print.ico";
  print.hidden = !o_.allow_print;
  std::vector<std::pair<std::string, PreviewButton*>> extras;
  for (auto& b : o_.buttons) {
    if (b.caption.find_first_not_of(' ') == std::string::npos) continue;
    const std::string equate = "?Preview:Button" + std::to_string(extras.size() + 1);
    auto& c = w.add(ui::ControlKind::Button, equate, b.caption);
    c.icon = b.icon;
    extras.emplace_back(equate, &b);
  }
  w.add(ui::ControlKind::Button, eq::EXIT, "E&xit").hot_key(ui::Key::Esc);
  if (o_.thumbnails) {
    auto rows = std::make_shared<ui::RowsSource>();
    auto& list = w.add(ui::ControlKind::List, eq::THUMBNAILS);
    list.list_format("80L(2)J~Page~@s20@");
    for (long n = 1; n <= count(); ++n) {
      list.icons.push_back(image(n, 12, "thumb"));
      rows->rows.push_back({rt::Value("Page " + std::to_string(n)), rt::Value(static_cast<rt::Long>(n))});
    }
    list.rows(rows);
  }
  w.add(ui::ControlKind::Image, eq::IMAGE);

  int answer = 0;
  while (w.accept()) {
    const std::string_view f = w.field();
    switch (w.event()) {
      case ui::Event::OpenWindow:
        show(w);
        break;
      case ui::Event::NewSelection:
        if (f == eq::THUMBNAILS) go(w, w.control(eq::THUMBNAILS).selected);
        break;
      case ui::Event::Accepted:
        if (f == eq::FIRST) go(w, 1);
        else if (f == eq::PREVIOUS) go(w, page_ - 1);
        else if (f == eq::NEXT) go(w, page_ + 1);
        else if (f == eq::LAST) go(w, count());
        else if (f == eq::GO_TO) go(w, goto_);
        else if (f == eq::THUMBNAILS) go(w, w.control(eq::THUMBNAILS).selected);
        else if (f == eq::ZOOM_IN) zoom_step(w, 1);
        else if (f == eq::ZOOM_OUT) zoom_step(w, -1);
        else if (f == eq::PAGE_WIDTH) {
          o_.page_width = true;
          show(w);
        } else if (f == eq::PRINT) {
          answer = 1;
          w.post(ui::Event::CloseWindow);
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
  return answer;
}

}  // namespace

int preview(const std::vector<std::string>& page_files, PreviewOptions& options) {
  if (page_files.empty()) return 0;
  Previewer p(page_files, options);
  return p.run();
}

}  // namespace klv::report
