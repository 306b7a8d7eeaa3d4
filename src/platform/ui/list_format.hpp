#pragma once
// List format texts: how a list shows the fields of its rows.
//
// A format is one piece per column, in column order:
//
//   width  alignment[(indent)]  flags  [~header~[alignment[(indent)]]]  [@picture@]
//
// alignment is L, R, C or D (left, right, centred, decimal); flags are
//   |  a border to the right of the column      M  the user may resize the column
//   *  the row carries the cell's four colours  Y  the row carries the cell's style
//   J  (or I) the row carries an icon number    other letters are kept as given
// "[ columns ](width)flags~group header~alignment" puts columns under one header.
//
// A column shows the row field of its own position. The fields a column uses are, in
// this order: its value; with '*' the normal text colour, normal background, selected
// text colour and selected background; with 'J' the icon number; with 'Y' the style.
// So "10L(2)|*J@s1@26R(1)*Y~Batch~L(2)@n_6@" reads its first column from field 1,
// colours from 2-5 and the icon from 6, and its second column from field 7, colours
// from 8-11 and the style from 12.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace klv::ui {

struct ListColumn {
  int width = 0;                // 0 hides the column
  char align = 'L';
  std::optional<int> indent;
  std::string flags;            // as given, in order ("|M*", "*J")
  std::optional<std::string> header;
  char header_align = 0;        // 0: none given
  std::optional<int> header_indent;
  std::string picture;          // without the surrounding '@'
  int group = -1;               // index into ListFormat::groups, or -1

  // Row fields (1-based) this column reads; 0 when the column has no such field.
  int field = 0;
  int colour_field = 0;         // first of the four colour fields
  int icon_field = 0;
  int style_field = 0;

  bool has_flag(char f) const { return flags.find(f) != std::string::npos; }
  bool hidden() const { return width == 0; }
};

struct ListGroup {
  int first = 0;   // index of its first column
  int last = 0;    // index of its last column
  int width = 0;
  std::string flags;
  std::optional<std::string> header;
  char header_align = 0;
  std::optional<int> header_indent;
};

class ListFormat {
 public:
  ListFormat() = default;

  // Parses a format text. Throws std::invalid_argument with the reason when the text
  // cannot be read.
  static ListFormat parse(std::string_view text);

  // The format written back in the same notation (equal to the parsed text for texts
  // written in the usual form; a changed width shows in it).
  std::string text() const;

  std::vector<ListColumn> columns;
  std::vector<ListGroup> groups;

  // Number of row fields the columns use.
  int fields_used() const;
};

} // namespace klv::ui
