#pragma once
// A small listing layout shared by the report tests: header with title and page number,
// a 200-high detail line, a footer with "Page:" and the page number.
#include <string>
#include <vector>

#include "platform/report/report.hpp"

namespace klv::report::testing {

struct Placed {
  std::string text;
  Long x, y;
};

inline std::vector<Placed> texts(const Page& page) {
  std::vector<Placed> out;
  for (const auto& item : page.items)
    if (auto* t = std::get_if<TextRun>(&item)) out.push_back({t->text, t->x, t->y});
  return out;
}

inline std::vector<std::string> text_list(const Page& page) {
  std::vector<std::string> out;
  for (auto& p : texts(page)) out.push_back(p.text);
  return out;
}

inline const TextRun* find_text(const Page& page, const std::string& text) {
  for (const auto& item : page.items)
    if (auto* t = std::get_if<TextRun>(&item); t && t->text == text) return t;
  return nullptr;
}

struct Listing {
  Report report;
  std::string name;   // the detail line's value
  MemoryPages pages;

  Listing() {
    report.x = 500, report.y = 1500, report.width = 7500, report.height = 8000;
    report.font = Font{"Arial Narrow", 8};
    Band& h = report.header();
    h.x = 500, h.y = 500, h.width = 7500, h.height = 1000;
    h.add(text_control("?TITLE", 0, 0, 7500, 300, "Vendor Listing")).center();
    Band& f = report.footer();
    f.x = 500, f.y = 9625, f.width = 7500, f.height = 500;
    f.add(text_control("?PAGEPROMPT", 6500, 0, 500, 200, "Page:"));
    f.add(string_control("?PAGENO", 7000, 0, 500, 200, "@n4",
                         [this](const std::string&) { return std::to_string(report.page()); }))
        .right();
    Band& d = report.add_band("DETAIL", 200);
    d.add(string_control("?NAME", 0, 0, 3000, 200, "@s30", [this](const std::string&) { return name; }));
  }

  void print_names(int n, const std::string& prefix = "V") {
    for (int i = 1; i <= n; ++i) {
      name = prefix + std::to_string(i);
      report.print("DETAIL");
    }
  }
};

}  // namespace klv::report::testing
