#pragma once
// The check register read back for the tests that count it: a previewed run's pages, the
// amounts each printed line carries (zeros left out, as the page prints them blank), the
// export rows and their tab-separated cells.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "klvap/reports/PrintAPCkRegister.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/ui/script_driver.hpp"

namespace register_test {

// The cells of an export row.
inline std::vector<std::string> tab_cells(const std::string& row) {
  std::vector<std::string> out;
  std::size_t a = 0;
  for (std::size_t b; (b = row.find('\t', a)) != std::string::npos; a = b + 1) out.push_back(row.substr(a, b - a));
  out.push_back(row.substr(a));
  return out;
}

// The amounts among texts, zeros left out.
inline std::vector<std::string> amounts_of(const std::vector<std::string>& cells) {
  std::vector<std::string> out;
  for (const auto& c : cells)
    if (c.size() > 3 && c[c.size() - 3] == '.' && c.find_first_not_of("-0123456789,.") == std::string::npos &&
        c != "0.00")
      out.push_back(c);
  return out;
}

// The amounts of each printed line that has any, page by page, top down, left to right.
inline std::vector<std::vector<std::string>> printed_amounts(const std::vector<klv::report::Page>& pages) {
  std::vector<std::vector<std::string>> out;
  for (const auto& page : pages) {
    std::map<klv::report::Long, std::vector<std::pair<klv::report::Long, std::string>>> lines;
    for (const auto& item : page.items)
      if (const auto* t = std::get_if<klv::report::TextRun>(&item)) lines[t->y].emplace_back(t->x, t->text);
    for (auto& [y, runs] : lines) {
      std::sort(runs.begin(), runs.end());
      std::vector<std::string> texts;
      for (const auto& r : runs) texts.push_back(r.second);
      if (auto a = amounts_of(texts); !a.empty()) out.push_back(a);
    }
  }
  return out;
}

// The export rows after the five head rows: the register's lines and its totals.
inline std::vector<std::string> register_rows() {
  std::vector<std::string> out;
  for (long i = 6; i <= klvdata::RXQUEUE.records(); ++i) out.push_back(klvdata::RXQUEUE.at(i).RXLINE.clipped());
  return out;
}

// Runs the register of the format in GLL previewed, its page files under `tmp` (TMPDIR);
// `look` sees the run's pages.
inline void run_register(const std::filesystem::path& tmp,
                         const std::function<void(const std::vector<klv::report::Page>&)>& look = {}) {
  namespace fs = std::filesystem;
  klvdata::REPORTFILTER = std::to_string(klvdata::GLL.LimitID);
  klv::ui::ScriptDriver s;
  s.expect_window("Accounts Payable Check Register").then([&](klv::ui::Window&) {
     if (!look) return;
     std::vector<klv::report::Page> pages;
     for (const auto& d : fs::directory_iterator(tmp))
       if (d.path().filename().string().rfind("klvrun-", 0) == 0)
         for (const auto& f : fs::directory_iterator(d.path()))
           pages.push_back(klv::report::read_page_file(f.path().string()));
     std::sort(pages.begin(), pages.end(),
               [](const klv::report::Page& a, const klv::report::Page& b) { return a.number < b.number; });
     look(pages);
   }).press(klv::report::preview_equates::EXIT);
  klvap::PrintAPCkRegister();
  s.verify_done();
}

}  // namespace register_test
