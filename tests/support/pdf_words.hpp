#pragma once
// The words of a PDF with the height each prints in, as pdftotext -bbox gives them: a test
// that a printout keeps one size across its columns compares them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace klv_test {

// The words of the PDF with their heights in points (pdftotext -bbox: the font's ascent and
// descent at the size the word prints in), page after page.
inline std::vector<std::pair<std::string, double>> pdf_word_heights(const std::filesystem::path& path) {
  std::string html;
  const std::string cmd = "pdftotext -bbox '" + path.string() + "' - 2>/dev/null";
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) html.append(buf, n);
    pclose(f);
  }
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

}  // namespace klv_test
