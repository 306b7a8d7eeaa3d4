// The printout of a list no layout places: each column's needs measured, widths shared
// among the text columns, texts cut to fit, headings wrapped at blanks, and each row kept
// whole on its page.
#include "platform/report/list_report.hpp"

#include <algorithm>
#include <cctype>

#include "platform/report/text.hpp"

namespace klv::report {
namespace {

constexpr Long Margin = 500;     // left, right and top of the paper
constexpr Long Gap = 120;        // between two columns
constexpr Long MinText = 900;    // a text column is not made narrower than this ...
constexpr Long Slack = 10;       // measuring and drawing round differently by a hair
constexpr const char* NarrowFace = "Arial Narrow";

// Landscape turns the same letter sheet on its side, so its height becomes the width to fill. Both
// side margins come off, and the result is what the column widths are tested against.
Long paper_area(bool landscape) {
  const Paper p = Paper::letter();
  return (landscape ? p.height : p.width) - 2 * Margin;
}

Font bold(Font f) {
  f.weight = 700;
  return f;
}

// True for an empty text too, since nothing but blanks is found in it. An empty total and a total
// of blanks are therefore treated alike.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The widest word of a heading (headings wrap at blanks, never inside a word).
Long widest_word(TextMeasure& m, const std::string& text, const Font& f) {
  Long widest = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // Leading and repeated blanks are skipped here, so a heading that is empty or all blanks ends
    // the loop and gives 0.
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, m.width(text.substr(start, end - start), f));
    at = end;
  }
  return widest;
}

// Both vectors are indexed by the column's number in the list. For each column least is not above
// full: least is the width it must get, full the width at which nothing is cut and the heading
// stays on one line.
struct Needs {
  std::vector<Long> least, full;
};

Needs measure_columns(TextMeasure& m, const ListPrintout& list, const Font& font) {
  const std::size_t n = list.columns.size();
  Needs out{std::vector<Long>(n, 0), std::vector<Long>(n, 0)};
  const Font head = bold(font);
  Font total = list.total_font;
  // The total font changes face along with the cells only when it shared the list's face.
  // print_list makes the same swap, and the two must stay alike or totals print in a face other
  // than the one measured.
  if (total.face == list.font.face) total.face = font.face;
  for (std::size_t c = 0; c < n; ++c) {
    Long cells = 0;
    for (const auto& row : list.rows)
      if (c < row.size()) cells = std::max(cells, m.width(row[c], font));
    const Long word = widest_word(m, list.columns[c].header, head);
    // A missing or blank total asks for no width; a row shorter than the column list is likewise
    // passed over above.
    const Long sum = c < list.totals.size() && !blank(list.totals[c]) ? m.width(list.totals[c], total) : 0;
    const Long content = std::max({cells, word, sum}) + Slack;
    // The heading on one line when there is room for it.
    out.full[c] = std::max(content, m.width(list.columns[c].header, head) + Slack);
    // A text column may shrink, but not below its widest word, its total or MinText. With cells of
    // 3000, a widest word of 600 and no total, content is 3010 and least is 910. With cells of 400
    // instead, content is 610 and least stays 610, as there is no point in padding it to 900.
    out.least[c] = keeps_whole(list.columns[c]) ? content : std::min(content, std::max({word, sum, MinText}) + Slack);
  }
  return out;
}

Long span(const Needs& needs, const std::vector<std::size_t>& cols) {
  // The empty case is caught because size() - 1 is unsigned and would wrap to a huge number.
  Long w = cols.empty() ? 0 : Gap * static_cast<Long>(cols.size() - 1);
  for (std::size_t c : cols) w += needs.least[c];
  return w;
}

// Gives each column of a band its least width and shares the rest of the area among the
// text columns in proportion to what they still want.
void share(const Needs& needs, const std::vector<std::size_t>& cols, Long area, ListPlan& plan) {
  // A column alone in its band may need more than the area; the spare is then 0 rather than
  // negative.
  Long spare = std::max<Long>(0, area - span(needs, cols));
  long long wanted = 0;
  for (std::size_t c : cols) wanted += needs.full[c] - needs.least[c];
  Long x = 0;
  for (std::size_t c : cols) {
    Long w = needs.least[c];
    const Long more = needs.full[c] - needs.least[c];
    // With 1000 spare and two columns wanting 1500 and 500 more, they get 750 and 250. The
    // division rounds down, so the shares cannot add up to more than the spare. The product is
    // taken in long long to avoid overflow, and wanted is above 0 whenever this column wants more.
    if (more > 0) w += wanted <= spare ? more : static_cast<Long>(static_cast<long long>(more) * spare / wanted);
    plan.x[c] = x;
    plan.width[c] = std::min(w, area);
    x += w + Gap;
  }
}

}  // namespace

bool keeps_whole(const ListPrintColumn& column) {
  if (column.align == 'R' || column.align == 'D') return true;
  // The kind is the first character once the '@'s are gone: "@s20" is text and may be cut,
  // "@n-15.2b" is kept whole. Without a picture, a left or centred column counts as text.
  std::string p = column.picture;
  p.erase(std::remove(p.begin(), p.end(), '@'), p.end());
  if (p.empty()) return false;
  const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(p.front())));
  return kind != 's';
}

std::string cut_to_width(TextMeasure& m, const std::string& text, const Font& font, Long width) {
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // Trailing blanks are gone before measuring, so they cannot cause a cut. A text that is too wide
  // is wrapped and its first line kept.
  if (t.empty() || m.width(t, font) <= width) return t;
  const auto lines = m.wrap(t, font, width);
  return lines.empty() ? std::string() : lines.front();
}

ListPlan plan_list(const ListPrintout& list) {
  TextMeasure m;
  const std::size_t n = list.columns.size();
  std::vector<std::size_t> all(n);
  for (std::size_t c = 0; c < n; ++c) all[c] = c;

  struct Try {
    std::string face;
    bool landscape;
  };
  std::vector<Try> tries{{list.font.face, false}};
  // The narrow face is worth a try only if it is installed and the list's own face does not
  // already map to the same one. There are then three tries, otherwise two.
  const bool narrow = face_installed(NarrowFace) && map_face(list.font.face) != map_face(NarrowFace);
  if (narrow) tries.push_back({NarrowFace, false});
  tries.push_back({narrow ? NarrowFace : list.font.face, true});

  ListPlan plan;
  plan.x.assign(n, 0);
  plan.width.assign(n, 0);
  // The columns are measured afresh for each face. The plan's face, paper and area are set before
  // the test, so the last try's values stand when bands are needed.
  for (const Try& t : tries) {
    Font f = list.font;
    f.face = t.face;
    const Needs needs = measure_columns(m, list, f);
    const Long area = paper_area(t.landscape);
    plan.face = t.face;
    plan.landscape = t.landscape;
    plan.area_width = area;
    // The test uses the least widths, so text columns are squeezed first and the face or paper
    // changes when even that does not fit.
    if (span(needs, all) <= area) {
      plan.bands = {all};
      share(needs, all, area, plan);
      return plan;
    }
    // Compares addresses to find the last try, which works because t is a reference into tries.
    if (&t != &tries.back()) continue;
    // Even the widest page is too narrow: the columns continue in further bands.
    plan.bands.clear();
    std::vector<std::size_t> band;
    for (std::size_t c : all) {
      band.push_back(c);
      // With an area of 7500 and least widths of 4000, 3000 and 2000, the first two take 7120 with
      // their gap; the third would make 9240 and starts a new band. The size test lets a column
      // wider than the page keep a band of its own.
      if (band.size() > 1 && span(needs, band) > area) {
        band.pop_back();
        plan.bands.push_back(band);
        band = {c};
      }
    }
    if (!band.empty()) plan.bands.push_back(band);
    for (const auto& b : plan.bands) share(needs, b, area, plan);
  }
  return plan;
}

int print_list(const ListPrintout& list, PageSink& sink) {
  if (list.rows.empty() || list.columns.empty()) return 0;
  const ListPlan plan = plan_list(list);
  const std::size_t n = list.columns.size();
  TextMeasure m;
  Font font = list.font;
  font.face = plan.face;
  const Font head = bold(font);
  Font total_font = list.total_font;
  if (total_font.face == list.font.face) total_font.face = plan.face;
  const Long line = m.line_height(font);
  const Long head_line = m.line_height(head);
  const bool banded = plan.bands.size() > 1;

  auto justified = [&](Control c, std::size_t col) {
    const char a = list.columns[col].align;
    if (a == 'R' || a == 'D') c.right();
    else if (a == 'C') c.center();
    return c;
  };

  Report r;
  r.title = list.title;
  r.font = font;
  r.landscape = plan.landscape;
  r.x = Margin;
  r.width = plan.area_width;
  auto& header = r.header();
  header.x = Margin;
  header.y = Margin - 100;
  header.width = plan.area_width;
  Font title_font = bold(font);
  title_font.size = 12;
  const Long title_height = m.line_height(title_font);
  header.add(text_control("?Title", 0, 0, plan.area_width, title_height, list.title).center().with_font(title_font));
  // The headings, wrapped at blanks within their columns, one block per band.
  Long y = title_height + 80;
  for (std::size_t b = 0; b < plan.bands.size(); ++b) {
    // Starts at 1 so that a band without heading text still takes a line; otherwise the tallest
    // wrapped heading sets the band's height.
    std::size_t lines = 1;
    for (std::size_t c : plan.bands[b]) {
      const auto wrapped = m.wrap(list.columns[c].header, head, plan.width[c]);
      lines = std::max(lines, wrapped.size());
      for (std::size_t i = 0; i < wrapped.size(); ++i)
        header.add(justified(text_control("?Header" + std::to_string(c + 1) + "." + std::to_string(i + 1),
                                          plan.x[c], y + static_cast<Long>(i) * head_line, plan.width[c], head_line,
                                          wrapped[i]),
                             c)
                       .with_font(head));
    }
    y += static_cast<Long>(lines) * head_line;
  }
  header.add(line_control("?HeaderLine", 0, y + 30, plan.area_width, 0));
  header.height = y + 60;
  // The rows start below the finished header, so this must follow the heading loop, which decides
  // the header's height.
  r.y = header.y + header.height + 40;
  r.height = r.page_height() - r.y - Margin;

  // A row is one band: its columns' bands stacked, so that a row never splits over pages.
  std::vector<std::string> current(n);
  const Long top = banded ? 40 : 0;
  // With two bands and a line height of 150 the row is 40 + 300 + 20 = 360 high. The 40 makes room
  // for the rule between rows and is dropped when there is one band.
  auto& row_band = r.add_band("Row", top + static_cast<Long>(plan.bands.size()) * line + 20);
  row_band.fixed_height = true;
  if (banded) row_band.add(line_control("?RowRule", 0, 10, plan.area_width, 0, 5)).border_color = 0xC0C0C0;
  // Each cell's callback reads current by reference when the row prints, so current has to outlive
  // the report's printing and be filled before each print call.
  for (std::size_t b = 0; b < plan.bands.size(); ++b)
    for (std::size_t c : plan.bands[b])
      row_band.add(justified(string_control("?Cell" + std::to_string(c + 1), plan.x[c], top + static_cast<Long>(b) * line,
                                            plan.width[c], line, "",
                                            [&current, c](const std::string&) { return current[c]; }),
                             c));
  const bool any_total = std::any_of(list.totals.begin(), list.totals.end(), [](const auto& t) { return !blank(t); });
  const Long total_line = m.line_height(total_font);
  auto& total_band = r.add_band("Total", 60 + static_cast<Long>(plan.bands.size()) * total_line + 40);
  total_band.fixed_height = true;
  total_band.fill = list.total_fill;
  if (list.total_rule) total_band.add(line_control("?TotalLine", 0, 0, plan.area_width, 0));
  for (std::size_t b = 0; b < plan.bands.size(); ++b)
    for (std::size_t c : plan.bands[b]) {
      if (c >= list.totals.size() || blank(list.totals[c])) continue;
      Font f = total_font;
      if (list.columns[c].total_color != COLOR_NONE) f.color = list.columns[c].total_color;
      // A text total is cut in its own font, colour aside the one it was measured in; numbers,
      // dates and codes go out whole.
      const std::string text =
          keeps_whole(list.columns[c]) ? list.totals[c] : cut_to_width(m, list.totals[c], f, plan.width[c]);
      total_band.add(justified(text_control("?Total" + std::to_string(c + 1), plan.x[c],
                                            60 + static_cast<Long>(b) * total_line, plan.width[c], total_line, text),
                               c)
                         .with_font(f));
    }

  r.open(sink);
  int printed = 0;
  for (const auto& row : list.rows) {
    // Every entry is set for each row, with an empty text where the row is short, or the previous
    // row's value would show again.
    for (std::size_t c = 0; c < n; ++c) {
      const std::string cell = c < row.size() ? row[c] : std::string();
      current[c] = keeps_whole(list.columns[c]) ? cell : cut_to_width(m, cell, font, plan.width[c]);
    }
    r.print("Row");
    ++printed;
  }
  // With all totals blank the band, its fill and its rule are left out.
  if (any_total) r.print("Total");
  r.close();
  return printed;
}

}  // namespace klv::report
