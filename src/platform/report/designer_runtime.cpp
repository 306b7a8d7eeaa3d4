// The report designer's run time: the lock that keeps the designer to one thread, layout
// file paths, the run that builds a report from a layout (groups, totals, the filter and
// order through the record view), the designer's placeholder pages, and the messages for a
// missing record or another report type.
#include "platform/report/designer_runtime.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "platform/report/image.hpp"
#include "platform/report/page_file.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klv::report {

namespace FRB {
rt::Long REPORTEDITACTION = 0;
rt::CText<SEARCHPATH_SIZE + 1> REPORTSEARCHPATH;
rt::Text<FILENAME_SIZE> REPORTFILENAME;
rt::Text<20> LIBLANGUAGE("English");
rt::Long USESAVEDDEVMODE = 0;
std::atomic<std::uint64_t> DESKTOPTHREAD{0};
}  // namespace FRB

std::uint64_t current_thread_number() {
  const auto h = std::hash<std::thread::id>{}(std::this_thread::get_id());
  return h == 0 ? 1 : static_cast<std::uint64_t>(h);
}

DesignerLock::DesignerLock() {
  std::uint64_t none = 0;
  taken_ = FRB::DESKTOPTHREAD.compare_exchange_strong(none, current_thread_number());
}

DesignerLock::~DesignerLock() {
  if (taken_) FRB::DESKTOPTHREAD.store(0);
}

// ---- paths -------------------------------------------------------------------------------

namespace {
std::string_view clipped(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}
bool is_sep(char c) { return c == '\\' || c == '/'; }
}  // namespace

PathParts split_path(std::string_view path) {
  path = clipped(path);
  const auto at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, at)), std::string(path.substr(at + 1))};
}

std::string join_path(std::string_view folder, std::string_view name, std::size_t limit) {
  folder = clipped(folder);
  name = clipped(name);
  std::string out;
  if (folder.empty() || name.empty()) {
    out = std::string(name);
  } else {
    out = std::string(folder);
    if (!is_sep(out.back())) {
      const auto last = folder.find_last_of("\\/");
      out += last != std::string_view::npos ? folder[last] : '\\';
    }
    out += name;
  }
  if (out.size() > limit)
    throw PathTooLong("the path '" + out + "' is longer than " + std::to_string(limit) + " characters");
  return out;
}

std::string layout_file_name(std::string_view folder, std::string_view name) {
  if (clipped(folder).size() > FRB::SEARCHPATH_SIZE)
    throw PathTooLong("the folder '" + std::string(clipped(folder)) + "' is longer than 128 characters");
  if (clipped(name).size() > FRB::FILENAME_SIZE)
    throw PathTooLong("the file name '" + std::string(clipped(name)) + "' is longer than 80 characters");
  return join_path(folder, name, REPORT_FILENAME_SIZE);
}

std::string native_path(std::string_view path, std::string_view base) {
  std::string p(clipped(path));
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.empty() || p[0] == '/' || base.empty()) return p;
  std::string b(clipped(base));
  std::replace(b.begin(), b.end(), '\\', '/');
  if (!b.empty() && b.back() != '/') b += '/';
  return b + p;
}

// ---- the run ----------------------------------------------------------------------------

namespace {

struct Total {
  const LayoutControl* control = nullptr;
  const rt::Expression* expr = nullptr;
  int band = -1;  // index of the layout band that holds it
  rt::Value acc;
  long long count = 0;
  bool any = false;
  const rt::Expression* once = nullptr;  // added once for each run of records alike in it
  std::string last;                      // the value of `once` last added

  void reset() {
    acc = rt::Value(std::int64_t(0));
    count = 0;
    any = false;
    last.clear();
  }
  // The record's value, unless it continues a run already added.
  void take() {
    if (!expr) return;
    if (once) {
      std::string key = once->eval().as_text();
      if (count > 0 && key == last) return;
      last = std::move(key);
    }
    add(expr->eval());
  }
  void add(const rt::Value& v) {
    ++count;
    switch (control->total) {
      case TotalKind::Sum:
      case TotalKind::Average: acc = any ? acc + v : v; break;
      case TotalKind::Minimum:
        if (!any || rt::compare(v, acc) < 0) acc = v;
        break;
      case TotalKind::Maximum:
        if (!any || rt::compare(v, acc) > 0) acc = v;
        break;
      default: break;
    }
    any = true;
  }
  rt::Value value() const {
    switch (control->total) {
      case TotalKind::Count: return rt::Value(std::int64_t(count));
      case TotalKind::Average: return count ? acc / rt::Value(std::int64_t(count)) : rt::Value(std::int64_t(0));
      default: return any ? acc : rt::Value(std::int64_t(0));
    }
  }
};

// What the designer shows for a field: a sample of its picture's width and kind.
std::string placeholder_text(const LayoutControl& c) {
  const std::string& p = c.picture;
  if (p.size() > 2 && (p[1] == 's' || p[1] == 'S')) {
    int n = std::atoi(p.c_str() + 2);
    return std::string(static_cast<std::size_t>(std::clamp(n, 1, 40)), 'X');
  }
  if (p.size() > 1 && (p[1] == 'n' || p[1] == 'N')) return rt::format(rt::Value(1234.56), p);
  if (p.size() > 1 && (p[1] == 'd' || p[1] == 'D')) return rt::format(rt::Value(std::int64_t(rt::today())), p);
  return "[" + c.text + "]";
}

struct GroupDef {
  std::string on;
  const rt::Expression* key = nullptr;
  int header = -1, footer = -1;  // layout band indexes
  std::string last;
};

}  // namespace

struct CRuntimeReport::Run {
  CRuntimeReport& self;
  const Layout& layout;
  std::vector<std::unique_ptr<rt::Expression>> exprs;
  std::vector<Total> totals;
  std::vector<GroupDef> groups;
  std::vector<int> details;
  int title = -1, summary = -1;
  std::vector<Band*> bands;  // report band of each layout band (nullptr: page header/footer)
  Report& report;
  std::string error;
  Long last_page = 0;
  bool placeholders = false;  // the designer's pictures: fields show a sample by picture

  Run(CRuntimeReport& s, Report& r) : self(s), layout(s.layout_), report(r) {}

  const rt::Expression* compile(const std::string& text, int line) {
    auto c = rt::Expression::compile(text);
    if (!c) {
      if (placeholders) return nullptr;
      if (error.empty())
        error = self.FILENAME + ", line " + std::to_string(line) + ": " + c.error.message();
      return nullptr;
    }
    exprs.push_back(std::make_unique<rt::Expression>(std::move(*c.expression)));
    return exprs.back().get();
  }

  Control make_control(const LayoutControl& lc, int band_index) {
    Control c;
    switch (lc.kind) {
      case LayoutControlKind::Text:
        c = text_control("", lc.x, lc.y, lc.width, lc.height, self.Translate(lc.text));
        break;
      case LayoutControlKind::Field: {
        const rt::Expression* e = compile(lc.text, lc.source_line);
        std::string picture = lc.picture;
        if (placeholders) {
          c = text_control("", lc.x, lc.y, lc.width, lc.height, placeholder_text(lc));
        } else if (lc.total != TotalKind::None) {
          totals.push_back({&lc, e, band_index, rt::Value(std::int64_t(0)), 0, false,
                            lc.once.empty() ? nullptr : compile(lc.once, lc.source_line), std::string()});
          const std::size_t t = totals.size() - 1;
          c = string_control("", lc.x, lc.y, lc.width, lc.height, picture, [this, t, picture](const std::string&) {
            std::string s = picture.empty() ? totals[t].value().as_text() : rt::format(totals[t].value(), picture);
            s = rt::clip(s);
            self.ProcessTrailingText(s);
            return s;
          });
        } else {
          c = string_control("", lc.x, lc.y, lc.width, lc.height, picture, [this, e, picture](const std::string&) {
            if (!e) return std::string();
            const rt::Value v = e->eval();
            std::string s = rt::clip(picture.empty() ? v.as_text() : rt::format(v, picture));
            self.ProcessTrailingText(s);
            return s;
          });
          c.whole = self.KeepWhole(lc);
        }
        break;
      }
      case LayoutControlKind::Line:
        c = line_control("", lc.x, lc.y, lc.width, lc.height, lc.line_width);
        c.border_color = lc.color;
        break;
      case LayoutControlKind::Box:
        c = box_control("", lc.x, lc.y, lc.width, lc.height, lc.fill, lc.color, lc.line_width);
        break;
      case LayoutControlKind::Picture:
        c = image_control("", lc.x, lc.y, lc.width, lc.height, self.SetImage(lc));
        break;
    }
    if (lc.font) c.font = *lc.font;
    c.justify = lc.align;
    if (lc.kind == LayoutControlKind::Field && c.width == DEFAULT_SIZE) c.width = 1000;
    return c;
  }

  // Builds the report from the layout; false (error set) when an expression is refused.
  bool build() {
    Long pw = 8500, ph = 11000;
    paper_size_thousandths(layout.paper, pw, ph);
    report.paper = Paper{pw, ph};
    report.landscape = layout.landscape;
    report.font = layout.font;
    report.title = layout.name;
    report.copies = self.COPIES;
    Long header_h = 0, footer_h = 0;
    for (const auto& b : layout.bands) {
      if (b.kind == LayoutBandKind::PageHeader) header_h += b.height;
      if (b.kind == LayoutBandKind::PageFooter) footer_h += b.height;
    }
    report.x = layout.margin_left;
    report.y = layout.margin_top + header_h;
    report.width = std::max<Long>(100, report.page_width() - layout.margin_left - layout.margin_right);
    report.height = std::max<Long>(100, report.page_height() - report.y - layout.margin_bottom - footer_h);
    report.header().x = layout.margin_left;
    report.header().y = layout.margin_top;
    report.header().height = header_h;
    report.footer().x = layout.margin_left;
    report.footer().height = footer_h;
    Long header_off = 0, footer_off = 0;
    bands.assign(layout.bands.size(), nullptr);
    for (std::size_t i = 0; i < layout.bands.size(); ++i) {
      const LayoutBand& lb = layout.bands[i];
      const int bi = static_cast<int>(i);
      if (lb.kind == LayoutBandKind::PageHeader || lb.kind == LayoutBandKind::PageFooter) {
        Band& target = lb.kind == LayoutBandKind::PageHeader ? report.header() : report.footer();
        Long& off = lb.kind == LayoutBandKind::PageHeader ? header_off : footer_off;
        if (lb.fill != COLOR_NONE)
          target.add(box_control("", 0, off, report.width, lb.height, lb.fill, COLOR_NONE, 0));
        for (const auto& lc : lb.controls) {
          Control c = make_control(lc, bi);
          c.y += off;
          target.add(std::move(c));
        }
        off += lb.height;
        continue;
      }
      Band& b = report.add_band("band" + std::to_string(i), lb.height);
      b.fill = lb.fill;
      b.break_before = lb.page_break;
      b.fixed_height = true;
      for (const auto& lc : lb.controls) b.add(make_control(lc, bi));
      bands[i] = &b;
      switch (lb.kind) {
        case LayoutBandKind::Title: if (title < 0) title = bi; break;
        case LayoutBandKind::Summary: if (summary < 0) summary = bi; break;
        case LayoutBandKind::Detail: details.push_back(bi); break;
        case LayoutBandKind::GroupHeader:
        case LayoutBandKind::GroupFooter: {
          auto g = std::find_if(groups.begin(), groups.end(), [&](const GroupDef& d) { return d.on == lb.on; });
          if (g == groups.end()) {
            groups.push_back({lb.on, compile(lb.on, lb.source_line), -1, -1, {}});
            g = groups.end() - 1;
          }
          (lb.kind == LayoutBandKind::GroupHeader ? g->header : g->footer) = bi;
          break;
        }
        default: break;
      }
    }
    return error.empty();
  }

  void print_band(int index) {
    if (index < 0 || !bands[static_cast<std::size_t>(index)]) return;
    self.ProcessBand(layout.bands[static_cast<std::size_t>(index)]);
    report.print(*bands[static_cast<std::size_t>(index)]);
  }

  void reset_band_totals(int band_index) {
    for (auto& t : totals)
      if (t.band == band_index && t.control->reset == TotalReset::Group) t.reset();
  }

  // Footers of groups `from` .. innermost, innermost first, with the previous record live.
  void footers(std::size_t from) {
    for (std::size_t g = groups.size(); g-- > from;) {
      print_band(groups[g].footer);
      reset_band_totals(groups[g].footer);
      reset_band_totals(groups[g].header);
      // Totals kept in detail bands or the summary that reset by group follow the innermost group.
      if (g + 1 == groups.size())
        for (auto& t : totals) {
          const auto kind = layout.bands[static_cast<std::size_t>(t.band)].kind;
          if (t.control->reset == TotalReset::Group && kind != LayoutBandKind::GroupFooter &&
              kind != LayoutBandKind::GroupHeader)
            t.reset();
        }
    }
  }

  void record() {
    const bool first = self.RECORDCOUNTER == 1;
    if (first) {
      print_band(title);
      for (auto& g : groups) g.last = g.key ? g.key->eval().as_text() : std::string();
      for (std::size_t g = 0; g < groups.size(); ++g) print_band(groups[g].header);
    } else if (!groups.empty()) {
      std::optional<std::size_t> changed;
      std::vector<std::string> keys(groups.size());
      for (std::size_t g = 0; g < groups.size(); ++g) {
        keys[g] = groups[g].key ? groups[g].key->eval().as_text() : std::string();
        if (!changed && keys[g] != groups[g].last) changed = g;
      }
      if (changed) {
        self.RestorePrevious();
        footers(*changed);
        self.RestoreCurrent();
        for (std::size_t g = *changed; g < groups.size(); ++g) {
          groups[g].last = keys[g];
          print_band(groups[g].header);
        }
      }
    }
    for (int d : details) print_band(d);
    const Long page = report.page();
    if (page != last_page) {
      for (auto& t : totals)
        if (t.control->reset == TotalReset::Page) t.reset();
      last_page = page;
    }
    for (auto& t : totals) t.take();
    if (page > 0) {
      if (self.PAGERECORDS.size() < static_cast<std::size_t>(page)) self.PAGERECORDS.resize(static_cast<std::size_t>(page));
      self.PAGERECORDS[static_cast<std::size_t>(page - 1)].push_back(self.RECORDCOUNTER);
    }
  }

  void finish() {
    if (self.RECORDCOUNTER == 0) return;
    self.RestoreCurrent();
    footers(0);
    print_band(summary);
  }
};

Page CRuntimeReport::band_page(std::size_t band, int selected) {
  Page page;
  if (band >= layout_.bands.size()) return page;
  Long pw = 8500, ph = 11000;
  paper_size_thousandths(layout_.paper, pw, ph);
  if (layout_.landscape) std::swap(pw, ph);
  const LayoutBand& lb = layout_.bands[band];
  Report r;
  Run run(*this, r);
  run.placeholders = true;
  r.paper = Paper{std::max<Long>(100, pw - layout_.margin_left - layout_.margin_right), std::max<Long>(lb.height, 50)};
  r.x = 0, r.y = 0;
  r.width = r.paper.width, r.height = r.paper.height;
  r.font = layout_.font;
  Band& b = r.add_band("band", lb.height);
  b.fill = lb.fill;
  b.fixed_height = true;
  for (const auto& lc : lb.controls) b.add(run.make_control(lc, static_cast<int>(band)));
  MemoryPages pages;
  r.open(pages);
  r.print(b);
  r.close();
  if (!pages.pages.empty()) page = std::move(pages.pages.front());
  page.width = r.paper.width;
  page.height = r.paper.height;
  if (selected >= 0 && static_cast<std::size_t>(selected) < lb.controls.size()) {
    const LayoutControl& c = lb.controls[static_cast<std::size_t>(selected)];
    RectItem outline;
    outline.x = c.x - 15, outline.y = c.y - 15;
    outline.width = std::max<Long>(c.width, 0) + 30, outline.height = std::max<Long>(c.height, 0) + 30;
    outline.border_width = 15;
    outline.border_color = 0x0000FF;  // red
    page.items.emplace_back(outline);
  }
  return page;
}

std::vector<std::string> CRuntimeReport::placeholder_pages() {
  Report r;
  Run run(*this, r);
  run.placeholders = true;
  run.build();
  PageFiles pages;
  r.open(pages);
  const std::uint32_t keep = RECORDCOUNTER;
  for (std::uint32_t n = 1; n <= 3; ++n) {
    RECORDCOUNTER = n;
    if (n == 1) run.print_band(run.title);
    if (n == 1)
      for (auto& g : run.groups) run.print_band(g.header);
    for (int d : run.details) run.print_band(d);
  }
  for (std::size_t g = run.groups.size(); g-- > 0;) run.print_band(run.groups[g].footer);
  run.print_band(run.summary);
  r.close();
  RECORDCOUNTER = keep;
  return pages.files();
}

CRuntimeReport::CRuntimeReport() { PRINTPREVIEWQUEUE = &own_queue_; }

CRuntimeReport::~CRuntimeReport() {
  for (const auto& f : own_queue_) std::filesystem::remove(f);
}

ReportPaperInfo CRuntimeReport::paper() const {
  ReportPaperInfo p;
  p.landscape = layout_.landscape;
  if (layout_.paper.code != 0) {
    p.code = layout_.paper.code;
    p.unit = PaperUnit::Thousandths;
    paper_code_size(p.code, p.width, p.height);
  } else {
    p.code = 256;
    p.unit = layout_.paper.unit;
    p.width = layout_.paper.width;
    p.height = layout_.paper.height;
  }
  return p;
}

bool CRuntimeReport::modified() const { return !(layout_ == saved_); }

std::string CRuntimeReport::NLS(std::string_view english, std::string_view other, std::string_view,
                                std::string_view) const {
  const std::string lang = FRB::LIBLANGUAGE.clipped();
  if (lang.empty() || lang == "English" || other.empty()) return std::string(english);
  return std::string(other);
}

void CRuntimeReport::ShowError(const std::string& text, const std::string& title) {
  ui::message(text, title, ui::MessageIcon::Hand);
}

bool CRuntimeReport::PrintDialog() {
  std::string printer = PRINTER;
  if (!ui::printer_dialog(printer)) return false;
  PRINTER = printer;
  return true;
}

void CRuntimeReport::ProcessData() {
  RESPONSE = RUNTIME_CANCELLED;
  last_error_.clear();
  for (const auto& f : *PRINTPREVIEWQUEUE) std::filesystem::remove(f);
  PRINTPREVIEWQUEUE->clear();
  PAGERECORDS.clear();
  RECORDCOUNTER = 0;
  FETCHERRORCODE = 0;

  report_ = std::make_unique<Report>();
  Run run(*this, *report_);
  rt::Bindings::Scope scope;
  rt::Bindings& b = rt::Bindings::current();
  Report* rep = report_.get();
  b.bind("RPT:Page", std::function<rt::Value()>([rep] { return rt::Value(std::int64_t(rep->page())); }));
  b.bind("RPT:Pages", std::function<rt::Value()>([] { return rt::Value(std::string(1, PAGE_COUNT_MARK)); }));
  b.bind("RPT:Date", std::function<rt::Value()>([] { return rt::Value(std::int64_t(rt::today())); }));
  b.bind("RPT:Time", std::function<rt::Value()>([] { return rt::Value(std::int64_t(rt::clock())); }));
  b.bind("RPT:Record", std::function<rt::Value()>([this] { return rt::Value(std::int64_t(RECORDCOUNTER)); }));
  if (!run.build()) {
    last_error_ = run.error;
    ShowError(run.error, NLS("Report", "", "Caption", "NoRecordsFound"));
    report_.reset();
    return;
  }

  OpenView();
  REPORT = report_.get();
  OpenReport();
  PageFiles pages;
  report_->open(pages);
  ReportProgress progress(PROGRESSSTRINGS, PRINTPREVIEWFLAG != 0);
  progress.set_total(MAXPROCESSEDRECORDS);
  const RunEnd end = progress.run(
      [&] {
        NextRecord();
        if (FETCHERRORCODE != 0) return false;
        ++RECORDCOUNTER;
        TakeRecord();
        run.record();
        return true;
      },
      [&] { return report_->page() > 0; });
  if (end == RunEnd::Completed) run.finish();
  CloseView();
  report_->close();
  *PRINTPREVIEWQUEUE = pages.files();
  PAGERECORDS.resize(PRINTPREVIEWQUEUE->size());
  if (end == RunEnd::Cancelled) {
    for (const auto& f : *PRINTPREVIEWQUEUE) std::filesystem::remove(f);
    PRINTPREVIEWQUEUE->clear();
    PAGERECORDS.clear();
    RESPONSE = RUNTIME_CANCELLED;
  } else {
    RESPONSE = RUNTIME_COMPLETED;
    PreviewReport();
  }
  CloseReport();
  REPORT = nullptr;
  report_.reset();  // its controls read the run's expressions, which end here
}

std::string CRuntimeReport::ViewFilter() {
  const std::string_view f = clipped(FILTER);
  if (f.empty() || f[0] != '=') return FILTER;
  const rt::Evaluated v = rt::evaluate(f.substr(1));
  if (v) return v.value->as_text();
  ShowError(v.error.message() + ":|" + FILTER, "");
  return "0 = 1";
}

void CRuntimeReport::NoRecordsMessage() {
  std::string name = REPORTNAME.substr(0, 64);
  name.resize(64, ' ');
  ShowError(name + "\r\n\r\n" + NLS("No records found!", "", "Message", "NoRecordsFound"),
            NLS("Report", "", "Caption", "NoRecordsFound"));
}

std::string CRuntimeReport::ReportTypeText(const std::string& required) const {
  return std::string(clipped(FILENAME)) + NLS(" File contain report of type \"", "", "ReportTypeWarning1", "ReportManager") +
         std::string(clipped(REPORTTYPE)) +
         NLS("\". Required report type: \"", "", "ReportTypeWarning2", "ReportManager") + required + "\"!";
}

void CRuntimeReport::ReportTypeMessage(const std::string& required) {
  ui::beep();
  ShowError(ReportTypeText(required), NLS("Different report type", "", "ReportTypeCaption", "ReportManager"));
}

std::string CRuntimeReport::SetImage(const LayoutControl& control) {
  if (!control.text.empty() && control.text[0] == '=') return {};
  const std::string path = native_path(control.text, BASEFOLDER);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > 32u * 1024 * 1024) return {};
  int w = 0, h = 0;
  if (!image_pixel_size(path, w, h)) return {};
  return path;
}

void CRuntimeReport::PreviewReport() {}
void CRuntimeReport::DictionaryHook() {}

bool CRuntimeReport::LoadReport() {
  last_error_.clear();
  try {
    const std::string path = native_path(FILENAME, BASEFOLDER);
    Layout l = load_layout(path);
    layout_ = std::move(l);
    saved_ = layout_;
    REPORTTYPE = layout_.type;
    REPORTNAME = layout_.name;
    FILTER = layout_.filter;
    ORDER = layout_.order;
    PRINTER = layout_.printer;
    COPIES = static_cast<std::uint16_t>(layout_.copies);
    return true;
  } catch (const LayoutError& e) {
    last_error_ = e.what();
    REPORTTYPE.clear();
    ShowError(e.what(), NLS("Report", "", "Caption", "ReportManager"));
    return false;
  }
}

bool CRuntimeReport::SaveReport() {
  if (clipped(FILENAME).empty()) return false;
  return SaveAs(FILENAME);
}

bool CRuntimeReport::LoadAs(const std::string& file) {
  const std::string keep = FILENAME;
  FILENAME = file;
  if (LoadReport()) return true;
  FILENAME = keep;
  return false;
}

bool CRuntimeReport::SaveAs(const std::string& file) {
  if (file.size() > REPORT_FILENAME_SIZE) {
    last_error_ = "the path '" + file + "' is longer than 144 characters";
    ShowError(last_error_, NLS("Report", "", "Caption", "ReportManager"));
    return false;
  }
  layout_.type = REPORTTYPE.substr(0, 32);
  layout_.name = REPORTNAME.substr(0, 64);
  layout_.filter = FILTER.substr(0, 1024);
  layout_.order = ORDER.substr(0, 1024);
  layout_.printer = PRINTER;
  layout_.copies = std::clamp<int>(COPIES, 1, 999);
  try {
    save_layout(layout_, native_path(file, BASEFOLDER));
  } catch (const LayoutError& e) {
    last_error_ = e.what();
    ShowError(e.what(), NLS("Report", "", "Caption", "ReportManager"));
    return false;
  }
  FILENAME = file;
  saved_ = layout_;
  return true;
}

std::string CRuntimeReport::NewFileName() { return "New report.klf"; }

std::string CRuntimeReport::ImageFileDialog() {
  std::string file;
  if (!ui::file_dialog("Picture", file, "Pictures|*.png;*.jpg;*.jpeg")) return {};
  return file;
}

void CRuntimeReport::LoadDevMode(std::string& printer, std::string&) { printer = layout_.printer; }
void CRuntimeReport::SaveDevMode(const std::string& printer, const std::string&) { layout_.printer = printer; }
std::string CRuntimeReport::NameSearch(const std::string& name) { return name; }
void CRuntimeReport::OpenView() {}
void CRuntimeReport::NextRecord() { FETCHERRORCODE = 33; }
void CRuntimeReport::CloseView() {}
void CRuntimeReport::TakeRecord() {}
void CRuntimeReport::RestoreCurrent() {}
void CRuntimeReport::RestorePrevious() {}
void CRuntimeReport::OpenReport() {}
void CRuntimeReport::CloseReport() {}
void CRuntimeReport::DrawBarcode(const LayoutControl&, const std::string&) {}
void CRuntimeReport::ProcessObject(const LayoutControl&) {}
bool CRuntimeReport::KeepWhole(const LayoutControl&) const { return false; }
void CRuntimeReport::ProcessBand(const LayoutBand&) {}
void CRuntimeReport::ProcessTrailingText(std::string&) {}
std::string CRuntimeReport::Translate(const std::string& text) { return text; }

}  // namespace klv::report
