// Every saved format of the demo printed in both page orientations in each report font a
// user may have (the demo users' Liberation Sans 9 and Courier New 10 among them, against
// layouts made for Arial Narrow 8): the report engine reports no caption or figure it could
// not fit, no two words of a printed page overlap, no text is cut where no layout asked for
// it (each cut the engine recorded against the text it was printed from), no invoice number
// or vendor name is cut with room to spare, no prompt runs into the figure after it, no
// limits footer cuts the format's title, no word is struck through by a rule, and no window,
// message, print job or PDF is titled with a procedure's or control's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "demo/demo_history.hpp"
#include "klvap/purchasing/POListingFormats.hpp"
#include "klvap/aging/AgingFormats.hpp"
#include "klvap/aging/AsOfFormats.hpp"
#include "klvap/reports/PrintAPCkRegister.hpp"
#include "klvap/reports/ProofFormats.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/SavedFormats.hpp"
#include "klvap/reports/TaxReport.hpp"
#include "klvap/reports/VendorLists.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/code_names.hpp"
#include "support/demo_fixture.hpp"
#include "support/pdf_words.hpp"
#include "../printer_fixture.hpp"
#include "support/demo_history_fixture.hpp"

namespace demo_printouts_test {
namespace {

namespace fs = std::filesystem;
namespace reports = klvap::reports;
using namespace klvdata;

using klv_test::names_code;

TEST(DemoPrintoutNames, ProcedureAndControlNamesAreTold) {
  for (const char* code : {"PrintAPOpenAsOf", "Print1099NEC", "Avery5160", "Preview:GoTo", "LIMITPRINTNOTES",
                           "PostAPVoid", "?Preview:Exit", "CreateCashReq"})
    EXPECT_TRUE(names_code(code)) << code;
  for (const char* title : {"Open As Of", "Form 1096", "NOTE...", "Envelope", "Preview", "Vendor Labels",
                            "Aged Open Payables Report", "Error", "1099-NEC Forms", ""})
    EXPECT_FALSE(names_code(title)) << title;
}

// The words of a PDF with their boxes, page by page (pdftotext -bbox).
struct Word {
  int page = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
  std::string font;  // face and size, for the checks that ask (word_fonts)
};

std::vector<Word> pdf_words(const fs::path& path) {
  std::string html;
  const std::string cmd = "pdftotext -bbox '" + path.string() + "' - 2>/dev/null";
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) html.append(buf, n);
    pclose(f);
  }
  std::vector<Word> out;
  int page = 0;
  const auto number = [&](std::size_t at, const char* name) {
    const std::string key = std::string(name) + "=\"";
    const std::size_t p = html.find(key, at);
    // Read in place: a copy of the rest of the document for each number made the reading
    // quadratic in the document (minutes under the sanitizers).
    return p == std::string::npos ? 0.0 : std::strtod(html.c_str() + p + key.size(), nullptr);
  };
  for (std::size_t at = 0; at < html.size();) {
    const std::size_t next_page = html.find("<page ", at), next_word = html.find("<word ", at);
    if (next_word == std::string::npos) break;
    if (next_page < next_word) {
      ++page;
      at = next_page + 1;
      continue;
    }
    const std::size_t open = html.find('>', next_word), close = html.find("</word>", next_word);
    if (open == std::string::npos || close == std::string::npos) break;
    std::string text = html.substr(open + 1, close - open - 1);
    for (const auto& [entity, ch] : {std::pair<std::string, std::string>{"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"},
                                     {"&gt;", ">"}, {"&amp;", "&"}})
      for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
        text.replace(at, entity.size(), ch);
    out.push_back({page, number(next_word, "xMin"), number(next_word, "yMin"), number(next_word, "xMax"),
                   number(next_word, "yMax"), text, {}});
    at = close;
  }
  return out;
}

// The face and size each word prints in, from the runs of text of one font that pdftohtml
// -xml finds (at their places in points, the face without its subset's tag): a word takes
// the font of the run on its page whose top is its top and that holds its left edge.
void word_fonts(const fs::path& pdf, std::vector<Word>& words) {
  std::string xml;
  const std::string cmd = "pdftohtml -xml -i -stdout -q -zoom 1 '" + pdf.string() + "' 2>/dev/null";
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) xml.append(buf, n);
    pclose(f);
  }
  const auto attribute = [&xml](std::size_t at, std::size_t end, const char* name) {
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t p = xml.find(key, at);
    if (p == std::string::npos || p > end) return std::string();
    const std::size_t from = p + key.size();
    return xml.substr(from, xml.find('"', from) - from);
  };
  struct Run {
    int page;
    double top, left, width;
    std::string font;
  };
  std::map<std::string, std::string> fonts;
  std::vector<Run> runs;
  int page = 0;
  for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    const std::size_t end = xml.find('>', at);
    if (end == std::string::npos) break;
    if (xml.compare(at, 6, "<page ") == 0) {
      page = std::stoi(attribute(at, end, "number"));
    } else if (xml.compare(at, 10, "<fontspec ") == 0) {
      std::string family = attribute(at, end, "family");
      if (const std::size_t plus = family.find('+'); plus == 6) family.erase(0, plus + 1);
      fonts[attribute(at, end, "id")] = family + " " + attribute(at, end, "size");
    } else if (xml.compare(at, 6, "<text ") == 0) {
      runs.push_back({page, std::stod(attribute(at, end, "top")), std::stod(attribute(at, end, "left")),
                      std::stod(attribute(at, end, "width")), fonts[attribute(at, end, "font")]});
    }
  }
  for (Word& w : words)
    for (const Run& r : runs)
      if (r.page == w.page && std::abs(r.top - w.y0) <= 1.5 && w.x0 >= r.left - 1.5 && w.x0 <= r.left + r.width + 1.5) {
        w.font = r.font;
        break;
      }
}

// Pairs of words of a page that print over each other: they share more than half a point
// across and more than a third of the lower one's height.
std::vector<std::string> overlapping_words(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size(); ++i)
    for (std::size_t j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
      const Word& a = words[i];
      const Word& b = words[j];
      const double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
      const double down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      const double height = std::min(a.y1 - a.y0, b.y1 - b.y0);
      if (across > 0.5 && down > height / 3)
        out.push_back("page " + std::to_string(a.page) + ": \"" + a.text + "\" over \"" + b.text + "\"");
    }
  return out;
}

// The words of a page's lines: words of one page whose middles lie within each other's
// height, left to right.
std::vector<std::vector<const Word*>> text_lines(const std::vector<Word>& words) {
  std::vector<std::vector<const Word*>> lines;
  for (const Word& w : words) {
    const double mid = (w.y0 + w.y1) / 2;
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::vector<const Word*>& l) {
      return l.front()->page == w.page && l.front()->y0 < mid && mid < l.front()->y1;
    });
    if (it == lines.end()) lines.push_back({&w});
    else it->push_back(&w);
  }
  for (auto& l : lines) std::sort(l.begin(), l.end(), [](const Word* a, const Word* b) { return a->x0 < b->x0; });
  return lines;
}

std::string line_text(const std::vector<const Word*>& line, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < line.size(); ++i) out += (out.empty() ? "" : " ") + line[i]->text;
  return out;
}

// Limits footers whose "Report Title:" line does not show the format's whole title.
std::vector<std::string> cut_report_titles(const std::vector<Word>& words, const std::string& title) {
  std::vector<std::string> out;
  for (const auto& line : text_lines(words))
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      if (line[i]->text == "Report" && line[i + 1]->text == "Title:") {
        const std::string shown = line_text(line, i + 2);
        if (shown.compare(0, title.size(), title) != 0) out.push_back("page " + std::to_string(line[i]->page) + ": " + shown);
      }
  return out;
}

// Prompts that read as one word with the figure after them: a word of letters, a colon and a
// figure ("Gross:292,722.51", pdftotext joins words less than a blank apart), or a prompt
// ending in a colon with its figure less than a point and a half after it on its line.
bool figure_start(const std::string& t) {
  return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) != 0 || t[0] == '$' || t[0] == '(' || t[0] == '-');
}
std::vector<std::string> prompts_run_into_figures(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& a = words[i];
    for (std::size_t k = 1; k + 1 < a.text.size(); ++k)
      if (a.text[k] == ':' && std::isalpha(static_cast<unsigned char>(a.text[k - 1])) != 0 &&
          figure_start(a.text.substr(k + 1))) {
        out.push_back("page " + std::to_string(a.page) + ": \"" + a.text + "\"");
        break;
      }
    if (a.text.size() < 2 || a.text.back() != ':') continue;
    for (const Word& b : words) {
      if (b.page != a.page || &b == &a || !figure_start(b.text)) continue;
      const double down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      if (down <= std::min(a.y1 - a.y0, b.y1 - b.y0) / 3) continue;
      if (b.x0 >= a.x1 - 0.5 && b.x0 - a.x1 < 1.5)
        out.push_back("page " + std::to_string(a.page) + ": \"" + a.text + "\" against \"" + b.text + "\"");
    }
  }
  return out;
}

// The words of a text, as its blanks part them.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (const char ch : text + " ")
    if (ch != ' ') word += ch;
    else if (!word.empty()) out.push_back(std::exchange(word, {}));
  return out;
}

// Invoice numbers and vendor names printed cut with room to spare: a word that is the
// beginning of a known invoice number but no invoice number itself ("RET-56" for
// "RET-565"), or a vendor's name whose words stop inside one of its words ("Oakmont
// Painting & Son" for "... & Sons"), where the blank after it on its line would have held
// the rest (the letters missing at the cut word's own width a letter, and a blank more).
std::vector<std::string> cut_words(const std::vector<Word>& words, const std::set<std::string>& numbers,
                                   const std::vector<std::vector<std::string>>& names) {
  std::vector<std::string> out;
  for (const auto& line : text_lines(words))
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto room_for = [&](std::size_t at, std::size_t missing) {
        const Word& w = *line[at];
        const double letter = (w.x1 - w.x0) / static_cast<double>(std::max<std::size_t>(w.text.size(), 1));
        const double free = at + 1 < line.size() ? line[at + 1]->x0 - w.x1 : 1e9;
        return free > letter * static_cast<double>(missing + 1);
      };
      const Word& w = *line[i];
      if (w.text.size() >= 3 && !numbers.count(w.text))
        if (const auto next = numbers.lower_bound(w.text);
            next != numbers.end() && next->compare(0, w.text.size(), w.text) == 0 && room_for(i, next->size() - w.text.size()))
          out.push_back("page " + std::to_string(w.page) + ": \"" + w.text + "\" for \"" + *next + "\"");
      for (const auto& name : names) {
        std::size_t k = 0;
        while (k < name.size() && i + k < line.size() && line[i + k]->text == name[k]) ++k;
        if (k == 0 || k == name.size() || i + k >= line.size()) continue;
        const std::string& shown = line[i + k]->text;
        // A name cut after a word drops the word's comma ("Oakmont Steel Erectors" of
        // "Oakmont Steel Erectors, Inc."): that word is whole.
        if (name[k].back() == ',' && shown == name[k].substr(0, name[k].size() - 1)) continue;
        if (shown.size() < name[k].size() && name[k].compare(0, shown.size(), shown) == 0 &&
            room_for(i + k, name[k].size() - shown.size()))
          out.push_back("page " + std::to_string(w.page) + ": \"" + line_text(line, i) + "\"");
      }
    }
  return out;
}

// Words of the aging printouts a clerk reads whole (an invoice's type, the standard
// printout's job and type flags, an insurance line's type and compliance status).
const std::set<std::string> aging_terms = {"Subcontract", "Sub",          "Trade",        "Retention",
                                           "Multiple",    "Liability",    "Compensation", "License",
                                           "Compliant",   "compliant",    "deficiencies", "waiver(s)"};

// Words a clerk reads whole printed cut: a word of three letters or more that only begins one
// of `terms` ("Trad", "Subcontrac", "General Liab"), unless it begins one of `other` too
// (words whose cuts another check judges).
std::vector<std::string> cut_terms(const std::vector<Word>& words, const std::set<std::string>& terms = aging_terms,
                                   const std::set<std::string>& other = {}) {
  std::vector<std::string> out;
  for (const Word& w : words) {
    if (w.text.size() < 3 || terms.count(w.text)) continue;
    if (const auto in_other = other.lower_bound(w.text);
        in_other != other.end() && in_other->compare(0, w.text.size(), w.text) == 0)
      continue;
    for (const std::string& term : terms)
      if (term.size() > w.text.size() && term.compare(0, w.text.size(), w.text) == 0)
        out.push_back("page " + std::to_string(w.page) + ": \"" + w.text + "\" for \"" + term + "\"");
  }
  return out;
}

// Words a clerk reads whole beyond the aging terms: the hold flag, the days and months a
// due date or a discount is off.
const std::set<std::string> flag_words = {"Subcontractor", "HOLD!!!", "DAYS", "MOS"};

// The texts the engine printed shorter than their controls gave them (the page's display list
// against the text each item was printed from) where no layout asked for it: a name or free
// text is cut only at its column, so a cut is wrong when its text is one word (a type, a code,
// a flag), when the room beside it would have held it whole, or when it breaks a word that
// shows a digit (a job or invoice number cut reads as another) or a word a clerk reads whole.
std::vector<std::string> wrongly_cut(const std::vector<klv::report::TextCut>& cuts) {
  std::vector<std::string> out;
  for (const auto& cut : cuts) {
    std::string why;
    std::string broken, piece;  // the word the cut breaks, and what of it printed
    if (const std::size_t at = cut.shown.size();
        cut.text.compare(0, at, cut.shown) == 0 && at < cut.text.size() && cut.text[at] != ' ' && at > 0 &&
        cut.text[at - 1] != ' ') {
      const std::size_t from = cut.text.rfind(' ', at) == std::string::npos ? 0 : cut.text.rfind(' ', at) + 1;
      broken = cut.text.substr(from, cut.text.find(' ', at) - from);
      piece = cut.shown.substr(from);
    }
    if (cut.text.compare(0, cut.shown.size(), cut.shown) != 0) why = "not the beginning of its text";
    else if (words_of(cut.text).size() < 2) why = "one word";
    else if (cut.needed <= cut.room) why = "room beside it";
    else if (piece.find_first_of("0123456789") != std::string::npos) why = "a number cut";
    else if (aging_terms.count(broken) || flag_words.count(broken)) why = "a word read whole cut";
    if (!why.empty())
      out.push_back(std::to_string(cut.page) + " (" + cut.band + " " + cut.equate + "): \"" + cut.shown + "\" for \"" +
                    cut.text + "\", " + why);
  }
  return out;
}

// A page of the PDF as a grey picture (pdftoppm), one byte a pixel from the top left.
struct Picture {
  int width = 0, height = 0;
  std::string pixels;
  bool dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 140;
  }
};

Picture page_picture(const fs::path& pdf, int page, int dpi) {
  std::string data;
  const std::string cmd = "pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                          std::to_string(page) + " '" + pdf.string() + "' 2>/dev/null";
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[65536];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) data.append(buf, n);
    pclose(f);
  }
  Picture p;
  int maxval = 0, used = 0;
  if (std::sscanf(data.c_str(), "P5 %d %d %d%n", &p.width, &p.height, &maxval, &used) == 3 && used > 0 &&
      data.size() >= static_cast<std::size_t>(used) + 1 + static_cast<std::size_t>(p.width) * p.height)
    p.pixels = data.substr(static_cast<std::size_t>(used) + 1);
  else
    p.width = p.height = 0;
  return p;
}

// Words a rule runs through (a frame's line striking its title, a rule printed across a
// heading): a row of dark pixels across the whole word and a little beyond it on both
// sides, in the middle of its height. Letters leave gaps between them, so text alone never
// makes such a row.
std::vector<std::string> struck_words(const fs::path& pdf, const std::vector<Word>& words) {
  constexpr int dpi = 100;
  constexpr double scale = dpi / 72.0;
  std::vector<std::string> out;
  Picture picture;
  int page = 0;
  for (const Word& w : words) {
    if (std::none_of(w.text.begin(), w.text.end(), [](unsigned char ch) { return std::isalnum(ch) != 0; })) continue;
    if (w.page != page) picture = page_picture(pdf, page = w.page, dpi);
    const int x0 = static_cast<int>(w.x0 * scale) - 2, x1 = static_cast<int>(w.x1 * scale) + 2;
    const double height = (w.y1 - w.y0) * scale;
    for (int y = static_cast<int>(w.y0 * scale + height / 4); y <= static_cast<int>(w.y0 * scale + height * 0.65); ++y) {
      bool rule = picture.width > 0;
      for (int x = x0; rule && x <= x1; ++x) rule = picture.dark(x, y);
      if (rule) {
        out.push_back("page " + std::to_string(w.page) + ": \"" + w.text + "\"");
        break;
      }
    }
  }
  return out;
}

// The PDF's title (pdfinfo; "" when it has none).
std::string pdf_title(const fs::path& pdf) {
  std::string out;
  const std::string cmd = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[1024];
    while (fgets(buf, sizeof buf, f)) {
      std::string line = buf;
      if (line.rfind("Title:", 0) == 0) {
        out = line.substr(6);
        out.erase(0, out.find_first_not_of(' '));
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      }
    }
    pclose(f);
  }
  return out;
}

// A script driver that takes every message box with its default button and keeps the
// titles of the windows and boxes shown.
class Accepting : public klv::ui::ScriptDriver {
 public:
  std::vector<std::string> titles;
  void opened(klv::ui::Window& window) override {
    titles.push_back(window.title);
    ScriptDriver::opened(window);
  }
  int message(const klv::ui::MessageBox& box) override {
    titles.push_back(box.title);
    shown.push_back(box.title + ": " + box.text);
    const int at = std::clamp(box.default_button, 1, static_cast<int>(box.answers.size()));
    return box.answers.empty() ? box.closed_answer : box.answers[static_cast<std::size_t>(at - 1)];
  }
  std::vector<std::string> shown;
};

// The report fonts a user may have: the layouts' own (blank), the demo's users' (the
// administrator's Liberation Sans 9, the report user's Courier New 10), and at the larger
// of those sizes the other families a user's face prints in: Times New Roman and Verdana,
// the widest (Arial prints as Liberation Sans; every other face maps to one of these
// families or prints in Liberation Sans).
struct UserFont {
  const char* face;
  int size;
};
const std::vector<UserFont> user_fonts = {{"", 0}, {"Liberation Sans", 9}, {"Courier New", 10}, {"Times New Roman", 10},
                                          {"Verdana", 10}};

class DemoPrintouts : public ::testing::Test {
 protected:
  fs::path root;
  klv_test::PrintedToFiles printed;

  void SetUp() override {
    root = klv_test::make_temp_folder("klvdemoprintouts");
    const klvdata::demo::DemoOptions o = klv_test::demo_options();
    if (!with_history()) {
      klv_test::copy_demo_company(root / "demo");
      open_demo();
      return;
    }
    // The demo with its posted history (check runs, voids, retention), as a clerk finds it.
    klv_test::copy_demo_history_company(root / "demo", o);
    open_demo();
  }
  // Whether the printouts run on the demo with its posted history.
  virtual bool with_history() const { return true; }
  void open_demo() {
    klvdata::open_company(root / "demo");
    klvap::InstallReportFrameServices();
    printed.install(root);
    klv::rt::fix_clock(klv_test::demo_options().as_of, 0);
    USERID = "ADM";
    // The demo's users' report fonts as the demo gives them.
    for (const auto& [user, face, size] : {std::tuple<const char*, const char*, int>{"ADM", "Liberation Sans", 9},
                                           {"RPT", "Courier New", 10}}) {
      USERFILE.clear();
      USR.UserID = user;
      ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0) << user;
      EXPECT_EQ(klv::rt::clip(USR.ReportFontName.str()), face) << user;
      EXPECT_EQ(USR.ReportFontSize, size) << user;
    }
    GLO::PrintPreview = 0;
    EXPORTME = 0;
    UNIVERSALREPORT = 0;
    klv::report::take_text_clips();
    klv::report::take_text_cuts();
  }
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Prints each format of the family in its limits file, portrait and landscape, and checks
  // each printout.
  // A printout's own check of its words (the format's name and orientation in `name`).
  using WordCheck = std::function<void(const std::string& name, const UserFont& font, const std::vector<Word>& words)>;
  void print_family(const reports::FormatFile& file, const std::string& report, const std::function<void()>& print,
                    const WordCheck& check = {}, const std::vector<UserFont>& fonts = user_fonts) {
    std::vector<klv::rt::ULong> ids;
    for (file.file.set(); file.file.next() == 0;)
      if (klv::rt::clip(file.Report.str()) == report) ids.push_back(file.LimitID);
    EXPECT_FALSE(ids.empty()) << report;
    // The invoice numbers and vendor names a printout may show.
    std::set<std::string> numbers;
    for (APINV.clear(), APINV.set(); APINV.next() == 0;) numbers.insert(klv::rt::clip(API.InvoiceNo.str()));
    std::vector<std::vector<std::string>> names;
    for (APVENDOR.clear(), APVENDOR.set(); APVENDOR.next() == 0;) {
      std::vector<std::string> name = words_of(klv::rt::clip(APV.VendorName.str()));
      if (!name.empty()) names.push_back(std::move(name));
    }
    for (const UserFont& font : fonts) {
      USERFILE.clear();
      USR.UserID = USERID.str();
      ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
      USR.ReportFontName = font.face;
      USR.ReportFontSize = font.size;
      ASSERT_EQ(USERFILE.put(), 0);
      for (const auto id : ids)
      for (const char* orientation : {"P", "L"}) {
        file.file.clear();
        file.LimitID = id;
        ASSERT_EQ(file.file.get(file.id_key), 0);
        const std::string title = klv::rt::clip(file.ReportTitle.str());
        const std::string name = report + " \"" + title + "\" " + orientation + " in " +
                                 (*font.face ? font.face : "the layout's font") + " " + std::to_string(font.size);
        SCOPED_TRACE(name);
        file.Orientation = orientation;
        ASSERT_EQ(file.file.put(), 0);
        REPORTFILTER = std::to_string(id);
        const std::size_t before = printed.printer->jobs().size();
        Accepting s;
        try {
          print();
        } catch (const klv::ui::ScriptError& e) {
          ADD_FAILURE() << e.what() << "\n" << s.transcript_text();
        }
        GLO::PrintPreview = 0;
        for (const auto& clip : klv::report::take_text_clips())
          ADD_FAILURE() << "clipped on page " << clip.page << " (" << clip.band << " " << clip.equate << "): \""
                        << clip.text << "\" needs " << clip.needed << " in " << clip.box;
        for (const auto& cut : wrongly_cut(klv::report::take_text_cuts()))
          ADD_FAILURE() << "cut on page " << cut;
        for (const auto& title : s.titles) EXPECT_FALSE(names_code(title)) << "titled \"" << title << "\"";
        const auto& jobs = printed.printer->jobs();
        if (jobs.size() == before) {
          // Nothing printed: the format selects nothing in the demo (the notice said so).
          EXPECT_FALSE(s.shown.empty()) << "nothing printed and nothing said";
          continue;
        }
        for (std::size_t j = before; j < jobs.size(); ++j) {
          const fs::path pdf = jobs[j].path;
          // Kept to be looked at (KLV_KEEP_PICTURES/demo-printouts).
          if (const char* keep = std::getenv("KLV_KEEP_PICTURES")) {
            std::string file = name + " " + std::to_string(j - before) + ".pdf";
            for (char& ch : file)
              if (ch == '/' || ch == '"') ch = '_';
            std::error_code ec;
            fs::create_directories(fs::path(keep) / "demo-printouts", ec);
            fs::copy_file(pdf, fs::path(keep) / "demo-printouts" / file, fs::copy_options::overwrite_existing, ec);
          }
          EXPECT_FALSE(names_code(jobs[j].job.title)) << "print job \"" << jobs[j].job.title << "\"";
          EXPECT_FALSE(names_code(pdf_title(pdf))) << "PDF title \"" << pdf_title(pdf) << "\"";
          const auto words = pdf_words(pdf);
          const auto overlaps = overlapping_words(words);
          EXPECT_TRUE(overlaps.empty()) << jobs[j].job.title << " " << pdf.filename().string() << ":\n"
                                        << ::testing::PrintToString(overlaps);
          const auto joined = prompts_run_into_figures(words);
          EXPECT_TRUE(joined.empty()) << jobs[j].job.title << " " << pdf.filename().string()
                                      << ", a prompt run into its figure:\n" << ::testing::PrintToString(joined);
          const auto cut = cut_report_titles(words, title);
          EXPECT_TRUE(cut.empty()) << jobs[j].job.title << " " << pdf.filename().string()
                                   << ", the limits footer's title cut:\n" << ::testing::PrintToString(cut);
          const auto cut_names = cut_words(words, numbers, names);
          EXPECT_TRUE(cut_names.empty()) << jobs[j].job.title << " " << pdf.filename().string()
                                         << ", an invoice number or name cut:\n" << ::testing::PrintToString(cut_names);
          if (check) {
            auto fonted = words;
            word_fonts(pdf, fonted);
            check(name, font, fonted);
          }
          const auto struck = struck_words(pdf, words);
          EXPECT_TRUE(struck.empty()) << jobs[j].job.title << " " << pdf.filename().string() << ", struck by a rule:\n"
                                      << ::testing::PrintToString(struck);
        }
      }
    }
  }
  void print_family(const reports::FormatFamily& family, const WordCheck& check = {},
                    const std::vector<UserFont>& fonts = user_fonts) {
    const auto file = family.limits == reports::LimitsFile::POLimits ? reports::PoLimitsFile() : reports::ApLimitsFile();
    print_family(file, family.report, [&] { reports::PrintFormat(family); }, check, fonts);
  }
};

// The families in each user font, a test a font: the long families' fonts then spread over
// the runs side by side (the sanitizers' shares among them) instead of one test holding up
// the end of a run.
class DemoPrintoutsInFont : public DemoPrintouts, public ::testing::WithParamInterface<UserFont> {
 protected:
  void print_in_font(const reports::FormatFamily& family, const WordCheck& check = {}) {
    print_family(family, check, {GetParam()});
  }
};
// The analysis on the demo without its history, and with it (paid invoices, checks, holds).
class DemoPrintoutsBaseInFont : public DemoPrintoutsInFont {
 protected:
  bool with_history() const override { return false; }
};
void PrintTo(const UserFont& font, std::ostream* os) {
  *os << (*font.face ? font.face : "the layout's font") << " " << font.size;
}
std::string font_test_name(const ::testing::TestParamInfo<UserFont>& info) {
  std::string name = *info.param.face ? info.param.face : "LayoutFont";
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return info.param.size ? name + std::to_string(info.param.size) : name;
}
INSTANTIATE_TEST_SUITE_P(Fonts, DemoPrintoutsInFont, ::testing::ValuesIn(user_fonts), font_test_name);
INSTANTIATE_TEST_SUITE_P(Fonts, DemoPrintoutsBaseInFont, ::testing::ValuesIn(user_fonts), font_test_name);

// A vendor's heading ("(8) Allied Masonry & Sons") with nothing beside it on its line shows
// the vendor's whole name: a name is cut only where something prints after it. The words a
// clerk reads whole (types, the job, an insurance line's status) are never cut.
void CheckAnalysisWords(const std::string& name, const UserFont&, const std::vector<Word>& words) {
  // "Ret Pmt", a retention payment's type, is the printout's own short form.
  EXPECT_EQ(cut_terms(words, aging_terms, {"Ret"}), std::vector<std::string>{}) << name;
  for (const auto& line : text_lines(words)) {
    const std::string& first = line.front()->text;
    if (line.size() < 2 || first.size() < 3 || first.front() != '(' || first.back() != ')') continue;
    const std::string id = first.substr(1, first.size() - 2);
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(std::stoul(id));
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) continue;
    const std::string vendor = klv::rt::clip(APV.VendorName.str()), shown = line_text(line, 1);
    EXPECT_FALSE(shown.size() < vendor.size() && vendor.compare(0, shown.size(), shown) == 0)
        << name << " page " << line.front()->page << ": \"" << first << " " << shown << "\" for \"" << vendor << "\"";
  }
}
TEST_P(DemoPrintoutsBaseInFont, PostedInvoiceAnalysis) { print_in_font(reports::AgingFamily(), CheckAnalysisWords); }
TEST_P(DemoPrintoutsInFont, PostedInvoiceAnalysisWithTheHistory) { print_in_font(reports::AgingFamily(), CheckAnalysisWords); }
TEST_P(DemoPrintoutsInFont, OpenAsOf) {
  print_in_font(reports::AsOfFamily(), [](const std::string& name, const UserFont&, const std::vector<Word>& words) {
    EXPECT_EQ(cut_terms(words), std::vector<std::string>{}) << name;
  });
}
TEST_P(DemoPrintoutsInFont, ProofListing) { print_in_font(reports::ProofFamily()); }
TEST_P(DemoPrintoutsInFont, TaxReport) { print_in_font(reports::TaxReportFamily()); }
// A vendor's insurance lines (the expiration's document, the carrier, the policy number) print
// whole in every font: "Performance Bo" for a performance bond, a policy number short of its
// last digits.
TEST_P(DemoPrintoutsInFont, VendorLists) {
  std::set<std::string> terms;
  const auto add = [&terms](const std::string& text) {
    for (auto& word : words_of(text)) terms.insert(std::move(word));
  };
  for (EXPIRE.clear(), EXPIRE.set(); EXPIRE.next() == 0;)
    for (const auto& field : {EXP.Document.str(), EXP.Carrier.str(), EXP.PolicyNumber.str()}) add(field);
  std::set<std::string> name_words;
  for (APVENDOR.clear(), APVENDOR.set(); APVENDOR.next() == 0;) {
    for (const auto& field : {APV.LiabCarrier.str(), APV.LiabPolicy.str(), APV.AutoCarrier.str(), APV.AutoPolicy.str(),
                              APV.ExLiabCarrier.str(), APV.ExLiabPolicy.str(), APV.WCompCarrier.str(), APV.WCompPolicy.str()})
      add(field);
    for (auto& word : words_of(klv::rt::clip(APV.VendorName.str()))) name_words.insert(std::move(word));
  }
  ASSERT_TRUE(terms.count("Performance") && terms.count("Bond"));
  print_in_font(reports::VendorListFamily(), [&](const std::string& name, const UserFont&, const std::vector<Word>& words) {
    // A vendor's name cut at the next column of a list ("Tideline Lumber & Har") is the
    // names' own rule, not an insurance line's.
    EXPECT_EQ(cut_terms(words, terms, name_words), std::vector<std::string>{}) << name;
  });
}
// A user's font larger than the layouts' rows hold prints at 10 points: the name listing's
// rows no longer print over each other in a 12-point font.
TEST_F(DemoPrintouts, VendorListsInATwelvePointFont) {
  print_family(reports::VendorListFamily(), {}, {{"Liberation Serif", 12}, {"Courier New", 12}});
}
// Faces taller than the layouts' own for their size (URW Bookman and URW Gothic, where a
// user has them): the vendor detail listing's headings of two and three lines ("Waiver of",
// "Subrogation") no longer print over each other.
TEST_F(DemoPrintouts, VendorListsInTallerFaces) {
  // Closer than the general rule: lines of one column share no more than 2.5 points of
  // their boxes (a face's ascent and descent; the form's rows 136 apart share 1.7), where
  // "Subrogation" took 3.2 of "Waiver of".
  print_family(reports::VendorListFamily(), [](const std::string& name, const UserFont&, const std::vector<Word>& words) {
    for (std::size_t i = 0; i < words.size(); ++i)
      for (std::size_t j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
        const Word& a = words[i];
        const Word& b = words[j];
        const double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
        const double down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
        if (across > 0.5 && down > 2.5)
          ADD_FAILURE() << name << " page " << a.page << ": \"" << a.text << "\" over \"" << b.text << "\"";
      }
  }, {{"URW Bookman", 10}, {"URW Gothic", 10}});
}
TEST_P(DemoPrintoutsInFont, SubcontractReport) { print_in_font(klvap::subcontracts::SubStatFamily()); }
// The listing's amounts (unit costs, extensions, open amounts) print in full, in the users'
// face at its size: in Liberation Sans 9 each at least nine tenths as wide as it is in that
// face (digits 0.556 of a point size, points and commas 0.278). In every font the amounts of
// one column of a page (ending within half a point of each other) print in one face at one
// size (pdftohtml's fonts), not each shrunk as far as its own digits needed.
TEST_P(DemoPrintoutsInFont, PurchaseOrderListing) {
  print_in_font(klvap::purchasing::POListingFamily(), [](const std::string& name, const UserFont& font,
                                                        const std::vector<Word>& words) {
    const auto is_figure = [](const Word& w) {
      return !w.text.empty() && w.text.find_first_not_of("0123456789,.-$()") == std::string::npos &&
             w.text.find('.') != std::string::npos &&
             std::any_of(w.text.begin(), w.text.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; });
    };
    for (const Word& w : words) {
      if (!is_figure(w)) continue;
      EXPECT_FALSE(w.font.empty()) << name << " page " << w.page << ": no font found for \"" << w.text << "\"";
    }
    std::set<std::pair<int, long>> told;
    for (std::size_t i = 0; i < words.size(); ++i)
      for (std::size_t j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
        const Word& a = words[i];
        const Word& b = words[j];
        if (!is_figure(a) || !is_figure(b) || std::abs(a.x1 - b.x1) >= 0.5 || a.font == b.font) continue;
        if (told.insert({a.page, std::lround(a.x1)}).second)
          ADD_FAILURE() << name << " page " << a.page << ": \"" << a.text << "\" in " << a.font << " and \"" << b.text
                        << "\" in " << b.font << " in one column";
      }
    if (std::string(font.face) != "Liberation Sans" || font.size != 9) return;
    for (const Word& w : words) {
      if (!is_figure(w)) continue;
      double ems = 0;
      for (const char ch : w.text) ems += std::isdigit(static_cast<unsigned char>(ch)) != 0 || ch == '$' ? 0.556 : 0.278;
      EXPECT_GE(w.x1 - w.x0, 0.9 * 9 * ems) << name << " page " << w.page << ": \"" << w.text << "\" printed small";
    }
  });
}
TEST_P(DemoPrintoutsInFont, CheckRegister) {
  print_family(reports::GlLimitsFile(), "AP Check Register", [] { klvap::PrintAPCkRegister(); }, {}, {GetParam()});
}

}  // namespace
}  // namespace demo_printouts_test
