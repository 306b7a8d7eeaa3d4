#pragma once
// What a printout cuts: the figures (amounts, dates, times, numbers) and the captions named
// whose text is wider than the box it prints in (the renderer shows only what fits in the
// box), read from the run's pages.
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/report/figures.hpp"
#include "platform/report/page.hpp"
#include "platform/report/text.hpp"

namespace report_test {

inline bool is_figure_text(const std::string& text) { return klv::report::is_figure(text); }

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
