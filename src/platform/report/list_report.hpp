#pragma once
// The printout of a list whose columns no report layout places (a browse sent to the
// printer): the columns are laid out from what they hold.
//
// A column that shows numbers, dates or codes (any picture but a string one, or a right
// or decimal aligned column) is never cut: it is as wide as its widest value, heading
// word and total. Text columns take what is left, in proportion to what they need, and a
// text that does not fit is cut at a word boundary. Headings wrap at blanks within their
// column, so they never run into the next one. When the columns do not fit the page in
// the report's face, the narrow face is tried (when installed), then landscape paper;
// when even that is too narrow, the columns are continued in further bands printed under
// each row.
#include <string>
#include <vector>

#include "platform/report/report.hpp"

namespace klv::report {

struct ListPrintColumn {
  std::string header;
  std::string picture;  // the list's picture, with or without the '@'s ("n-15.2b")
  char align = 'L';     // 'L', 'R', 'C' or 'D' (decimal, printed right aligned)
  Long total_color = COLOR_NONE;  // the colour of its total (COLOR_NONE: the total font's)
};

struct ListPrintout {
  std::string title;
  std::vector<ListPrintColumn> columns;
  std::vector<std::vector<std::string>> rows;  // the cells as shown, one line per row
  // The total line (one text per column, blank for none; empty: no total line), its
  // font, background and whether a rule is drawn above it.
  std::vector<std::string> totals;
  Font total_font{"Arial", 10, 700};
  Long total_fill = COLOR_NONE;
  bool total_rule = false;
  Font font{"Arial", 8};  // the cells' font; the headings print in its bold
};

// How the columns were placed (for the printout and its tests).
struct ListPlan {
  std::string face;   // the face the cells print in
  bool landscape = false;
  // The columns of each band, in order; one band when all columns fit across the page.
  std::vector<std::vector<std::size_t>> bands;
  std::vector<Long> x, width;  // each column's place within its band
  Long area_width = 0;
};

// True when a column of this picture and alignment keeps its values whole.
bool keeps_whole(const ListPrintColumn& column);

// Places the columns on the page (see above).
ListPlan plan_list(const ListPrintout& list);

// The longest start of `text` that fits `width` in `font`, cut at a blank when the text
// has one there (trailing blanks dropped).
std::string cut_to_width(TextMeasure& measure, const std::string& text, const Font& font, Long width);

// Prints the list as pages; answers the number of rows printed.
int print_list(const ListPrintout& list, PageSink& sink);

}  // namespace klv::report
