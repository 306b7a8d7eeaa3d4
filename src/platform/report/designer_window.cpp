// The designer window (CRuntimeReport::EditPage): the layout's bands, the dictionary's
// fields, the selected band drawn by the engine with its selected control outlined, the
// control's and the band's and the report's properties, and the commands. Equates in
// designer_window.hpp; docs/designer.md describes the window.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/report/designer_runtime.hpp"
#include "platform/report/designer_window.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/render.hpp"
#include "platform/report/page_file.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/clipboard.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"

namespace klv::report {

namespace fs = std::filesystem;
namespace eq = designer_equates;
using UK = ui::ControlKind;
namespace Key = ui::Key;

namespace {

constexpr const char* BAND_CAPTIONS[] = {"Title", "Page Header", "Detail", "Group Header", "Group Footer",
                                         "Page Footer", "Summary"};
constexpr const char* ALIGN_CHOICES = "Left|Right|Center|Decimal";
constexpr const char* TOTAL_CHOICES = "None|Sum|Count|Average|Minimum|Maximum";
constexpr const char* RESET_CHOICES = "Report|Page|Group";
constexpr const char* PAPER_CHOICES = "Letter|Legal|Executive|A4|A5|Envelope #10";
constexpr int PAPER_CODES[] = {1, 5, 7, 9, 11, 20};

int choice_index(std::string_view choices, std::string_view value) {
  int n = 0;
  std::size_t pos = 0;
  while (pos <= choices.size()) {
    auto bar = choices.find('|', pos);
    if (bar == std::string_view::npos) bar = choices.size();
    if (choices.substr(pos, bar - pos) == value) return n;
    ++n;
    pos = bar + 1;
  }
  return 0;
}
std::string choice_text(std::string_view choices, int index) {
  int n = 0;
  std::size_t pos = 0;
  while (pos <= choices.size()) {
    auto bar = choices.find('|', pos);
    if (bar == std::string_view::npos) bar = choices.size();
    if (n == index) return std::string(choices.substr(pos, bar - pos));
    ++n;
    pos = bar + 1;
  }
  return {};
}

}  // namespace

class DesignerWindow {
 public:
  explicit DesignerWindow(CRuntimeReport& r) : r_(r), l_(r.layout_) {
    if (r.LEVELSTRING) {
      try {
        entries_ = parse_dictionary(*r.LEVELSTRING);
      } catch (const DictionaryError&) {
        entries_.clear();
      }
    }
    for (const auto& e : entries_)
      if (e.kind == EntryKind::Field) fields_.push_back(e);
    std::string pattern = (fs::path(temp_folder()) / "klvdesignXXXXXX").string();
    if (mkdtemp(pattern.data())) folder_ = pattern;
  }
  ~DesignerWindow() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  int run();

 private:
  LayoutBand* band() {
    return band_ >= 0 && static_cast<std::size_t>(band_) < l_.bands.size() ? &l_.bands[static_cast<std::size_t>(band_)]
                                                                             : nullptr;
  }
  LayoutControl* control() {
    LayoutBand* b = band();
    return b && sel_ >= 0 && static_cast<std::size_t>(sel_) < b->controls.size() ? &b->controls[static_cast<std::size_t>(sel_)]
                                                                               : nullptr;
  }
  bool unknown(const LayoutControl& c) const {
    return c.kind == LayoutControlKind::Field && !rt::Expression::compile(c.text);
  }
  std::string band_caption(const LayoutBand& b) const {
    std::string s = BAND_CAPTIONS[static_cast<int>(b.kind)];
    if (!b.on.empty()) s += " on " + b.on;
    return s;
  }
  std::string control_caption(const LayoutControl& c) const {
    std::string s = control_kind_word(c.kind);
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    s += " " + std::to_string(c.x) + "," + std::to_string(c.y);
    if (!c.text.empty()) s += " " + c.text;
    if (unknown(c)) s += "  (unknown name)";
    return s;
  }

  void fill_lists(ui::Window& w);
  void show(ui::Window& w);
  void load_properties();
  void apply_properties(ui::Window& w, std::string_view field);
  void add(ui::Window& w, LayoutControlKind kind);
  void nudge(ui::Window& w, int code);
  void click(ui::Window& w);
  void preview();
  bool save(ui::Window& w, bool as);
  bool may_close(ui::Window& w);

  CRuntimeReport& r_;
  Layout& l_;
  std::vector<DictionaryEntry> entries_;
  std::vector<DictionaryEntry> fields_;
  std::string folder_;
  int band_ = 0;
  int sel_ = -1;
  int image_no_ = 0;
  bool saved_any_ = false;

  // properties, as the entries show them
  rt::Text<1024> text_;
  rt::Text<64> picture_;
  rt::Long x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  rt::Text<64> face_;
  rt::Long size_ = 10, colour_ = 0;
  rt::Byte bold_ = 0, italic_ = 0;
  rt::Text<16> align_, total_, reset_;
  rt::Long band_height_ = 0;
  rt::Text<1024> band_on_;
  rt::Byte band_break_ = 0;
  rt::Text<16> new_band_;
  rt::Text<64> name_;
  rt::Text<1024> filter_, order_;
  rt::Text<16> paper_;
  rt::Byte landscape_ = 0;
};

void DesignerWindow::fill_lists(ui::Window& w) {
  auto bands = std::make_shared<ui::RowsSource>();
  for (const auto& b : l_.bands) bands->rows.push_back({rt::Value(band_caption(b))});
  w.control(eq::BANDS).rows(bands);
  w.control(eq::BANDS).selected = band_ + 1;
  auto controls = std::make_shared<ui::RowsSource>();
  if (LayoutBand* b = band())
    for (const auto& c : b->controls) controls->rows.push_back({rt::Value(control_caption(c))});
  w.control(eq::CONTROLS).rows(controls);
  w.control(eq::CONTROLS).selected = sel_ + 1;
}

void DesignerWindow::show(ui::Window& w) {
  fill_lists(w);
  const std::string path = folder_.empty() ? std::string() : folder_ + "/band" + std::to_string(++image_no_) + ".png";
  if (!path.empty() && band()) {
    if (image_no_ > 1) {
      std::error_code ec;
      fs::remove(folder_ + "/band" + std::to_string(image_no_ - 1) + ".png", ec);
    }
    write_png(r_.band_page(static_cast<std::size_t>(band_), sel_), 1, path, 96);
    w.control(eq::IMAGE).text = path;
  } else {
    w.control(eq::IMAGE).text.clear();
  }
  load_properties();
  const bool has = control() != nullptr;
  for (const char* e : {eq::TEXT, eq::PICTURE, eq::X, eq::Y, eq::WIDTH, eq::HEIGHT, eq::FONT_FACE, eq::FONT_SIZE,
                        eq::BOLD, eq::ITALIC, eq::COLOUR, eq::ALIGN, eq::TOTAL, eq::RESET, eq::DELETE})
    w.control(e).disabled = !has;
  const bool is_field = has && control()->kind == LayoutControlKind::Field;
  w.control(eq::PICTURE).disabled = !is_field;
  w.control(eq::TOTAL).disabled = !is_field;
  w.control(eq::RESET).disabled = !is_field;
  const bool grouped = band() && (band()->kind == LayoutBandKind::GroupHeader || band()->kind == LayoutBandKind::GroupFooter);
  w.control(eq::BAND_ON).disabled = !grouped;
  w.control(eq::TITLE_TEXT).text = (r_.REPORTNAME.empty() ? std::string("New report") : r_.REPORTNAME) +
                                   (r_.REPORTCAPTION.empty() ? std::string() : " (" + r_.REPORTCAPTION + ")") +
                                   (r_.modified() ? " *" : "");
  w.display();
}

void DesignerWindow::load_properties() {
  if (LayoutControl* c = control()) {
    text_ = c->text;
    picture_ = c->picture;
    x_ = c->x, y_ = c->y, width_ = c->width, height_ = c->height;
    const Font f = c->font.value_or(l_.font);
    face_ = f.face;
    size_ = f.size;
    bold_ = f.bold() ? 1 : 0;
    italic_ = f.italic ? 1 : 0;
    colour_ = c->kind == LayoutControlKind::Line || c->kind == LayoutControlKind::Box ? c->color : f.color;
    align_ = choice_text(ALIGN_CHOICES, static_cast<int>(c->align));
    total_ = choice_text(TOTAL_CHOICES, static_cast<int>(c->total));
    reset_ = choice_text(RESET_CHOICES, static_cast<int>(c->reset));
  } else {
    text_ = "", picture_ = "";
    x_ = y_ = width_ = height_ = 0;
  }
  if (LayoutBand* b = band()) {
    band_height_ = b->height;
    band_on_ = b->on;
    band_break_ = b->page_break ? 1 : 0;
  }
  name_ = r_.REPORTNAME;
  filter_ = r_.FILTER;
  order_ = r_.ORDER;
  int pi = 0;
  for (int i = 0; i < 6; ++i)
    if (PAPER_CODES[i] == l_.paper.code) pi = i;
  paper_ = choice_text(PAPER_CHOICES, pi);
  landscape_ = l_.landscape ? 1 : 0;
}

void DesignerWindow::apply_properties(ui::Window& w, std::string_view f) {
  r_.REPORTNAME = name_.clipped().substr(0, 64);
  r_.FILTER = filter_.clipped();
  r_.ORDER = order_.clipped();
  l_.name = r_.REPORTNAME;
  l_.filter = r_.FILTER;
  l_.order = r_.ORDER;
  if (f == eq::PAPER) {
    l_.paper = LayoutPaper{PAPER_CODES[choice_index(PAPER_CHOICES, paper_.clipped())], PaperUnit::Thousandths, 0, 0};
  }
  l_.landscape = landscape_ != 0;
  if (LayoutBand* b = band()) {
    b->height = std::clamp<rt::Long>(band_height_, 0, 100000);
    b->page_break = band_break_ != 0;
    if (f == eq::BAND_ON && (b->kind == LayoutBandKind::GroupHeader || b->kind == LayoutBandKind::GroupFooter)) {
      const std::string on = band_on_.clipped();
      auto c = rt::Expression::compile(on);
      if (!c) {
        ui::message("The group's expression is refused: " + c.error.message(), "Report Designer",
                    ui::MessageIcon::Hand);
        band_on_ = b->on;
      } else {
        b->on = on;
      }
    }
  }
  if (LayoutControl* c = control()) {
    if (f == eq::TEXT) {
      const std::string t = text_.clipped();
      if (c->kind == LayoutControlKind::Field) {
        auto compiled = rt::Expression::compile(t);
        if (!compiled) {
          ui::message("The expression is refused: " + compiled.error.message(), "Report Designer",
                      ui::MessageIcon::Hand);
          show(w);  // the entry shows the expression kept
          w.select(eq::TEXT);
          return;
        }
      }
      c->text = t;
    }
    if (f == eq::PICTURE) c->picture = picture_.clipped();
    c->x = x_, c->y = y_;
    c->width = width_, c->height = height_;
    const bool lined = c->kind == LayoutControlKind::Line || c->kind == LayoutControlKind::Box;
    if (f == eq::FONT_FACE || f == eq::FONT_SIZE || f == eq::BOLD || f == eq::ITALIC ||
        (f == eq::COLOUR && !lined)) {
      Font font = c->font.value_or(l_.font);
      font.face = face_.clipped().empty() ? l_.font.face : face_.clipped();
      font.size = std::clamp<rt::Long>(size_, 1, 500);
      font.weight = bold_ ? 700 : 400;
      font.italic = italic_ != 0;
      font.color = std::clamp<rt::Long>(colour_, 0, 0xFFFFFF);
      c->font = font;
    }
    if (f == eq::COLOUR && lined) c->color = std::clamp<rt::Long>(colour_, -1, 0xFFFFFF);
    c->align = static_cast<Justify>(choice_index(ALIGN_CHOICES, align_.clipped()));
    if (c->kind == LayoutControlKind::Field) {
      c->total = static_cast<TotalKind>(choice_index(TOTAL_CHOICES, total_.clipped()));
      c->reset = static_cast<TotalReset>(choice_index(RESET_CHOICES, reset_.clipped()));
    }
  }
  show(w);
}

void DesignerWindow::add(ui::Window& w, LayoutControlKind kind) {
  LayoutBand* b = band();
  if (!b) {
    ui::message("Add a band first.", "Report Designer", ui::MessageIcon::Exclamation);
    return;
  }
  LayoutControl c;
  c.kind = kind;
  c.x = 100, c.y = 0;
  switch (kind) {
    case LayoutControlKind::Text: c.text = "Text"; break;
    case LayoutControlKind::Field: {
      const long row = w.control(eq::FIELDS).selected;
      if (row < 1 || row > static_cast<long>(fields_.size())) {
        ui::message("Choose a field in the list first.", "Report Designer", ui::MessageIcon::Exclamation);
        return;
      }
      const auto& e = fields_[static_cast<std::size_t>(row - 1)];
      c.text = e.name;
      c.picture = e.picture;
      c.width = 1500;
      break;
    }
    case LayoutControlKind::Line: c.width = 2000, c.height = 0; break;
    case LayoutControlKind::Box: c.width = 1000, c.height = 250; break;
    case LayoutControlKind::Picture: {
      std::string file = r_.ImageFileDialog();
      if (file.empty()) return;
      c.text = file;
      c.width = 1000, c.height = 500;
      break;
    }
  }
  b->controls.push_back(std::move(c));
  sel_ = static_cast<int>(b->controls.size()) - 1;
  show(w);
}

void DesignerWindow::nudge(ui::Window& w, int code) {
  LayoutControl* c = control();
  if (!c) return;
  const bool ctrl = code & Key::Ctrl, shift = code & Key::Shift;
  const int k = code & 0xFF;
  const Long step = ctrl ? 100 : 10;
  Long dx = 0, dy = 0;
  if (k == Key::Left) dx = -step;
  if (k == Key::Right) dx = step;
  if (k == Key::Up) dy = -step;
  if (k == Key::Down) dy = step;
  if (shift) {
    c->width = std::max<Long>(0, c->width + dx);
    c->height = std::max<Long>(0, c->height + dy);
  } else {
    c->x += dx;
    c->y += dy;
  }
  show(w);
}

void DesignerWindow::click(ui::Window& w) {
  LayoutBand* b = band();
  const auto at = ui::mouse_position(w);
  if (!b || !at) return;
  const ui::Control& img = w.control(eq::IMAGE);
  if (img.width <= 0) return;
  Long pw = 8500, ph = 11000;
  paper_size_thousandths(l_.paper, pw, ph);
  if (l_.landscape) std::swap(pw, ph);
  const double scale = static_cast<double>(pw - l_.margin_left - l_.margin_right) / img.width;
  const Long tx = static_cast<Long>((at->x - img.x) * scale);
  const Long ty = static_cast<Long>((at->y - img.y) * scale);
  sel_ = -1;
  for (std::size_t i = b->controls.size(); i-- > 0;) {
    const auto& c = b->controls[i];
    if (tx >= c.x - 30 && tx <= c.x + std::max<Long>(c.width, 0) + 30 && ty >= c.y - 30 &&
        ty <= c.y + std::max<Long>(c.height, 0) + 30) {
      sel_ = static_cast<int>(i);
      break;
    }
  }
  show(w);
}

void DesignerWindow::preview() {
  std::vector<std::string> files = r_.placeholder_pages();
  PreviewOptions o;
  o.title = "Preview: " + (r_.REPORTNAME.empty() ? std::string("New report") : r_.REPORTNAME);
  o.allow_print = false;
  report::preview(files, o);
  std::error_code ec;
  for (const auto& f : files) fs::remove(f, ec);
}

bool DesignerWindow::save(ui::Window& w, bool as) {
  std::string file = r_.FILENAME;
  if (as || rt::clip(file).empty()) {
    if (file.empty()) file = join_path(r_.SEARCHPATH, r_.NewFileName());
    if (!ui::file_dialog("Save Layout As", file, "Layouts|*.klf|All files|*.*", true)) return false;
  }
  if (!r_.SaveAs(file)) return false;
  saved_any_ = true;
  show(w);
  return true;
}

bool DesignerWindow::may_close(ui::Window& w) {
  if (!r_.modified()) return true;
  switch (ui::message("Save the changes to the layout?", "Report Designer", ui::MessageIcon::Question,
                      "&Yes|&No|&Cancel", 1)) {
    case 1: return save(w, false);
    case 2: return true;
    default: return false;
  }
}

int DesignerWindow::run() {
  ui::Window w("Report Designer");
  w.help = "html/ReportDesigner.htm";
  w.place.width = 560;
  w.place.height = 330;
  // The band list and the field tree on the left.
  w.add(UK::String, eq::TITLE_TEXT, "").place(4, 2, 420, 10);
  w.add(UK::Prompt, "?Design:Bands:Prompt", "&Bands").place(4, 14, 120, 9);
  w.add(UK::List, eq::BANDS).place(4, 24, 124, 64).list_format("120L(2)~Band~@s60@");
  w.add(UK::DropList, eq::NEW_BAND).place(4, 91, 78, 12).bind(rt::ref(new_band_)).choices(
      "Title|Page Header|Detail|Group Header|Group Footer|Page Footer|Summary");
  w.add(UK::Button, eq::ADD_BAND, "Add Ba&nd").place(84, 90, 44, 14);
  w.add(UK::Prompt, "?Design:Fields:Prompt", "&Fields").place(4, 108, 120, 9);
  w.add(UK::List, eq::FIELDS).place(4, 118, 124, 150).list_format("120L(2)~Field~@s80@");
  // The band's picture, its controls and the commands in the middle.
  int x = 134;
  auto tool = [&](const char* equate, const char* caption, int width) -> ui::Control& {
    auto& c = w.add(UK::Button, equate, caption).place(x, 14, width, 14);
    x += width + 2;
    return c;
  };
  tool(eq::ADD_TEXT, "Add &Text", 40);
  tool(eq::ADD_FIELD, "Add F&ield", 40);
  tool(eq::ADD_LINE, "Add &Line", 40);
  tool(eq::ADD_BOX, "Add Bo&x", 40);
  tool(eq::ADD_PICTURE, "Add Pict&ure", 46);
  tool(eq::DELETE, "&Delete", 34).hot_key(Key::Delete);
  auto& image = w.add(UK::Image, eq::IMAGE).place(134, 32, 286, 120).pict("@width");
  for (int k : {Key::Left, Key::Right, Key::Up, Key::Down})
    for (int m : {0, Key::Ctrl, Key::Shift, Key::Shift + Key::Ctrl}) w.alert(k + m);
  image.alert(Key::MouseLeft);
  w.add(UK::Prompt, "?Design:Controls:Prompt", "C&ontrols").place(134, 156, 120, 9);
  w.add(UK::List, eq::CONTROLS).place(134, 166, 286, 102).list_format("280L(2)~Control~@s120@");
  // The control's properties on the right.
  int y = 14;
  auto prop = [&](const char* equate, const char* caption, UK kind, rt::Ref ref, const char* pic) -> ui::Control& {
    if (kind != UK::Check) w.add(UK::Prompt, std::string(equate) + ":Prompt", caption).place(426, y + 2, 44, 9);
    auto& c = w.add(kind, equate, kind == UK::Check ? caption : "").place(472, y, 84, 12).bind(ref);
    if (pic) c.pict(pic);
    y += 14;
    return c;
  };
  prop(eq::TEXT, "Te&xt", UK::Entry, rt::ref(text_), "@s255");
  prop(eq::PICTURE, "Pict&ure", UK::Entry, rt::ref(picture_), "@s20");
  prop(eq::X, "X", UK::Entry, rt::ref(x_), "@n-7");
  prop(eq::Y, "Y", UK::Entry, rt::ref(y_), "@n-7");
  prop(eq::WIDTH, "Width", UK::Entry, rt::ref(width_), "@n-7");
  prop(eq::HEIGHT, "Height", UK::Entry, rt::ref(height_), "@n-7");
  prop(eq::FONT_FACE, "Font", UK::Entry, rt::ref(face_), "@s30");
  prop(eq::FONT_SIZE, "Size", UK::Entry, rt::ref(size_), "@n3");
  prop(eq::BOLD, "Bold", UK::Check, rt::ref(bold_), nullptr);
  prop(eq::ITALIC, "Italic", UK::Check, rt::ref(italic_), nullptr);
  prop(eq::COLOUR, "Colour", UK::Entry, rt::ref(colour_), "@n-9");
  prop(eq::ALIGN, "Align", UK::DropList, rt::ref(align_), nullptr).choices(ALIGN_CHOICES);
  prop(eq::TOTAL, "Total", UK::DropList, rt::ref(total_), nullptr).choices(TOTAL_CHOICES);
  prop(eq::RESET, "Reset by", UK::DropList, rt::ref(reset_), nullptr).choices(RESET_CHOICES);
  y += 4;
  prop(eq::BAND_HEIGHT, "Band height", UK::Entry, rt::ref(band_height_), "@n7");
  prop(eq::BAND_ON, "Group on", UK::Entry, rt::ref(band_on_), "@s255");
  prop(eq::BAND_BREAK, "New page", UK::Check, rt::ref(band_break_), nullptr);
  // The report's properties and the window's commands along the bottom.
  w.add(UK::Prompt, "?Design:Name:Prompt", "Na&me").place(4, 274, 24, 9);
  w.add(UK::Entry, eq::NAME).place(30, 272, 98, 12).bind(rt::ref(name_)).pict("@s64");
  w.add(UK::Prompt, "?Design:Filter:Prompt", "Filte&r").place(134, 274, 24, 9);
  w.add(UK::Entry, eq::FILTER).place(160, 272, 120, 12).bind(rt::ref(filter_)).pict("@s255");
  w.add(UK::Prompt, "?Design:Order:Prompt", "Or&der").place(286, 274, 24, 9);
  w.add(UK::Entry, eq::ORDER).place(312, 272, 108, 12).bind(rt::ref(order_)).pict("@s255");
  w.add(UK::Prompt, "?Design:Paper:Prompt", "Paper").place(426, 274, 44, 9);
  w.add(UK::DropList, eq::PAPER).place(472, 272, 84, 12).bind(rt::ref(paper_)).choices(PAPER_CHOICES);
  w.add(UK::Check, eq::LANDSCAPE, "Landscape").place(472, 288, 84, 12).bind(rt::ref(landscape_));
  w.add(UK::Button, eq::PREVIEW, "&Preview").place(300, 308, 50, 14);
  w.add(UK::Button, eq::SAVE, "&Save").place(354, 308, 50, 14).hot_key(Key::Ctrl + 'S');
  w.add(UK::Button, eq::SAVE_AS, "Save &As").place(408, 308, 50, 14);
  w.add(UK::Button, eq::CLOSE, "&Close").place(506, 308, 50, 14).hot_key(Key::Esc);
  auto fields = std::make_shared<ui::RowsSource>();
  for (const auto& e : entries_) {
    const std::string indent(static_cast<std::size_t>(std::abs(e.level)) * 2, ' ');
    if (e.kind == EntryKind::Field)
      fields->rows.push_back({rt::Value(indent + e.caption)});
  }
  w.control(eq::FIELDS).rows(fields);
  new_band_ = "Detail";
  if (l_.bands.empty()) band_ = -1;
  // The window opens showing the first band and the layout's settings.
  load_properties();
  fill_lists(w);

  bool closing = false;
  while (w.accept()) {
    const std::string f(w.field());
    switch (w.event()) {
      case ui::Event::OpenWindow: show(w); break;
      case ui::Event::NewSelection:
        if (f == eq::BANDS) {
          band_ = static_cast<int>(w.control(eq::BANDS).selected) - 1;
          sel_ = -1;
          show(w);
        } else if (f == eq::CONTROLS) {
          sel_ = static_cast<int>(w.control(eq::CONTROLS).selected) - 1;
          show(w);
        }
        break;
      case ui::Event::AlertKey: {
        const int code = w.keycode();
        if ((code & 0xFF) == Key::MouseLeft && f == eq::IMAGE) click(w);
        else if (f == eq::IMAGE || f == eq::CONTROLS || f.empty()) nudge(w, code);
        break;
      }
      case ui::Event::MouseDown:
        if (f == eq::IMAGE) click(w);
        break;
      case ui::Event::Accepted:
        if (f == eq::ADD_TEXT) add(w, LayoutControlKind::Text);
        else if (f == eq::ADD_FIELD) add(w, LayoutControlKind::Field);
        else if (f == eq::ADD_LINE) add(w, LayoutControlKind::Line);
        else if (f == eq::ADD_BOX) add(w, LayoutControlKind::Box);
        else if (f == eq::ADD_PICTURE) add(w, LayoutControlKind::Picture);
        else if (f == eq::DELETE) {
          if (LayoutBand* b = band(); b && control()) {
            b->controls.erase(b->controls.begin() + sel_);
            sel_ = -1;
            show(w);
          }
        } else if (f == eq::ADD_BAND) {
          LayoutBand b;
          b.kind = static_cast<LayoutBandKind>(choice_index(
              "Title|Page Header|Detail|Group Header|Group Footer|Page Footer|Summary", new_band_.clipped()));
          if (b.kind == LayoutBandKind::GroupHeader || b.kind == LayoutBandKind::GroupFooter) b.on = "''";
          l_.bands.push_back(b);
          band_ = static_cast<int>(l_.bands.size()) - 1;
          sel_ = -1;
          show(w);
        } else if (f == eq::PREVIEW) {
          preview();
        } else if (f == eq::SAVE) {
          save(w, false);
        } else if (f == eq::SAVE_AS) {
          save(w, true);
        } else if (f == eq::CLOSE) {
          if (may_close(w)) {
            closing = true;
            w.post(ui::Event::CloseWindow);
          }
        } else if (f == eq::BANDS || f == eq::CONTROLS || f == eq::FIELDS || f == eq::IMAGE) {
          // a double click or Enter on a list: nothing more than the selection
        } else if (f != eq::NEW_BAND) {
          apply_properties(w, f);
        }
        break;
      case ui::Event::CloseWindow:
        if (!closing && !may_close(w)) w.cycle();
        break;
      default: break;
    }
  }
  return saved_any_ ? RUNTIME_COMPLETED : RUNTIME_CANCELLED;
}

void CRuntimeReport::EditPage() {
  if (layout_.type.empty()) layout_.type = REPORTTYPE;
  if (layout_.name.empty()) layout_.name = REPORTNAME;
  // A new layout starts with a page header, a detail band and a page footer.
  if (layout_.bands.empty() && rt::clip(FILENAME).empty()) {
    layout_.bands.push_back({LayoutBandKind::PageHeader, "", 500, COLOR_NONE, false, 0, {}});
    layout_.bands.push_back({LayoutBandKind::Detail, "", 250, COLOR_NONE, false, 0, {}});
    layout_.bands.push_back({LayoutBandKind::PageFooter, "", 300, COLOR_NONE, false, 0, {}});
    saved_ = layout_;
  }
  DesignerWindow d(*this);
  RESPONSE = d.run();
}

}  // namespace klv::report
