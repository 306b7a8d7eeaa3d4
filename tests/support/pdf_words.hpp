#pragma once
// The words of a PDF with the height each prints in, as pdftotext -bbox gives them: a test
// that a printout keeps one size across its columns compares them; and the words with
// their boxes and pages, for tests of where each ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace klv_test {

// What pdftotext -bbox makes of the PDF (its XHTML, a word a line).
inline std::string pdftotext_bbox(const std::filesystem::path& path) {
  std::string html;
  const std::string cmd = "pdftotext -bbox '" + path.string() + "' - 2>/dev/null";
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) html.append(buf, n);
    pclose(f);
  }
  return html;
}

// The words of the PDF with their heights in points (pdftotext -bbox: the font's ascent and
// descent at the size the word prints in), page after page.
inline std::vector<std::pair<std::string, double>> pdf_word_heights(const std::filesystem::path& path) {
  const std::string html = pdftotext_bbox(path);
  std::vector<std::pair<std::string, double>> out;
  const std::string ymin = "yMin=\"", ymax = "yMax=\"";
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const std::size_t a = html.find(ymin, at), b = html.find(ymax, at), open = html.find('>', at),
                      close = html.find("</word>", at);
    if (a == std::string::npos || b == std::string::npos || open == std::string::npos || close == std::string::npos)
      break;
    // Read in place: a copy of the rest of the document for each number made this quadratic.
    const double height =
        std::strtod(html.c_str() + b + ymax.size(), nullptr) - std::strtod(html.c_str() + a + ymin.size(), nullptr);
    out.emplace_back(html.substr(open + 1, close - open - 1), height);
  }
  return out;
}

// A word of a PDF page and its box, in points from the page's top left corner.
struct PdfWord {
  std::string text;
  int page = 0;  // from 1
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The words of the PDF with their boxes (pdftotext -bbox), page after page. Entities of the
// XML are read back (&amp; and the like).
inline std::vector<PdfWord> pdf_word_boxes(const std::filesystem::path& path) {
  const std::string html = pdftotext_bbox(path);
  auto number = [&](std::size_t at, const char* name) {
    const std::string key = std::string(name) + "=\"";
    const std::size_t a = html.find(key, at);
    return a == std::string::npos ? 0.0 : std::strtod(html.c_str() + a + key.size(), nullptr);
  };
  auto unescape = [](std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}};
    for (const auto& [from, to] : entities)
      for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
        s.replace(at, std::string(from).size(), to);
    return s;
  };
  std::vector<PdfWord> out;
  int page = 0;
  std::size_t at = 0;
  while (true) {
    const std::size_t w = html.find("<word ", at), p = html.find("<page ", at);
    if (p != std::string::npos && (w == std::string::npos || p < w)) {
      ++page;
      at = p + 1;
      continue;
    }
    if (w == std::string::npos) break;
    const std::size_t open = html.find('>', w), close = html.find("</word>", w);
    if (open == std::string::npos || close == std::string::npos) break;
    out.push_back({unescape(html.substr(open + 1, close - open - 1)), page, number(w, "xMin"), number(w, "yMin"),
                   number(w, "xMax"), number(w, "yMax")});
    at = close;
  }
  return out;
}

// The words of a text as blanks part them.
inline std::vector<std::string> blank_parted_words(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  for (char ch : text + " ")
    if (ch == ' ') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += ch;
    }
  return out;
}

// The printed words that only begin one of `whole` (the words of names, streets, towns): a
// word printed cut ("Enginee" for "Engineering", "D" for "Drywall"). A trailing ",.;:" is no
// part of a word; the words in `own` (the printout's captions) are not judged.
inline std::vector<std::string> words_cut_from(const std::vector<PdfWord>& printed, const std::set<std::string>& whole,
                                               const std::set<std::string>& own = {}) {
  const auto bare = [](std::string w) {
    while (!w.empty() && std::string(",.;:").find(w.back()) != std::string::npos) w.pop_back();
    return w;
  };
  std::set<std::string> words;
  for (const auto& w : whole) words.insert(bare(w));
  std::vector<std::string> out;
  for (const auto& p : printed) {
    const std::string b = bare(p.text);
    if (b.empty() || words.count(b) || own.count(b)) continue;
    if (const auto next = words.lower_bound(b); next != words.end() && next->compare(0, b.size(), b) == 0)
      out.push_back("page " + std::to_string(p.page) + ": \"" + p.text + "\" for \"" + *next + "\"");
  }
  return out;
}

}  // namespace klv_test
