#pragma once
// What a printout cuts: the figures (amounts, dates, times, numbers) and the captions named
// whose text is wider than the box it prints in (the renderer shows only what fits in the
// box), read from the run's pages.
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/report/page.hpp"
#include "platform/report/text.hpp"

namespace report_test {

inline bool is_figure_text(const std::string& text) {
  bool digit = false;
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n >= 2 && (text.compare(n - 2, 2, "AM") == 0 || text.compare(n - 2, 2, "PM") == 0)) n -= 2;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9')
      digit = true;
    else if (std::string(" .,-+()/:$%*").find(c) == std::string::npos)
      return false;
  }
  return digit;
}

inline std::vector<std::string> cut_texts(const std::vector<klv::report::Page>& pages,
                                          const std::set<std::string>& captions = {}) {
  klv::report::TextMeasure m;
  std::vector<std::string> out;
  for (const auto& page : pages)
    for (const auto& item : page.items)
      if (const auto* t = std::get_if<klv::report::TextRun>(&item))
        if ((is_figure_text(t->text) || captions.count(t->text)) && t->width > 0 &&
            m.width(t->text, t->font) + t->offset > t->width + 1)
          out.push_back(t->text);
  return out;
}

}  // namespace report_test
