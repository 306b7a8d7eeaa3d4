// List format texts read into columns: width, alignment and indent, flags, header, picture
// and the fields of colours, icons and styles.
#include "platform/ui/list_format.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace klv::ui {

namespace {

// Reads a list format text from left to right into columns and groups, and writes them back as
// text. ListFormat::parse drives the Reader, a cursor that throws std::invalid_argument with the
// position as soon as the text breaks the grammar, so no partial format is returned. While parsing
// it also numbers the data fields each column takes, and fields_used reports the highest of them.
// The Reader only views the text, which must outlive it.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() const { return pos_ >= s_.size(); }
  char peek() const { return done() ? '\0' : s_[pos_]; }
  char get() { return done() ? '\0' : s_[pos_++]; }
  std::size_t pos() const { return pos_; }
  [[noreturn]] void fail(const std::string& why) const {
    throw std::invalid_argument("list format: " + why + " at position " + std::to_string(pos_ + 1) +
                                " of \"" + std::string(s_) + "\"");
  }
  bool digit() const { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
  int number() {
    if (!digit()) fail("a number is expected");
    long v = 0;
    while (digit()) {
      v = v * 10 + (get() - '0');
      if (v > 1000000) fail("number too large");
    }
    return static_cast<int>(v);
  }
  // "(n)" when present.
  std::optional<int> paren_number() {
    if (peek() != '(') return std::nullopt;
    get();
    const int n = number();
    if (get() != ')') fail("')' is expected");
    return n;
  }
  static bool is_align(char c) { return c == 'L' || c == 'R' || c == 'C' || c == 'D'; }
  // Text up to the closing delimiter.
  std::string until(char close) {
    const std::size_t end = s_.find(close, pos_);
    if (end == std::string_view::npos) fail(std::string("'") + close + "' is not closed");
    std::string out(s_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return out;
  }
  std::string flags() {
    std::string f;
    while (!done()) {
      const char c = peek();
      if (c == '~' || c == '@' || c == '[' || c == ']' || std::isdigit(static_cast<unsigned char>(c))) break;
      f += get();
    }
    return f;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

void read_header(Reader& r, std::optional<std::string>& header, char& align, std::optional<int>& indent) {
  if (r.peek() != '~') return;
  r.get();
  header = r.until('~');
  if (Reader::is_align(r.peek())) {
    align = r.get();
    indent = r.paren_number();
  }
}

void write_align(std::string& out, char align, const std::optional<int>& indent) {
  if (align == 0) return;
  out += align;
  if (indent) out += "(" + std::to_string(*indent) + ")";
}

} // namespace

// In "20L(2)*~Name~60R" the first column has width 20, alignment L, indent 2, flag "*" and header
// "Name". It takes field 1 and the colour fields 2 to 5, so the second column gets field 6. The
// parts of a column must come in this order.
ListFormat ListFormat::parse(std::string_view text) {
  ListFormat f;
  Reader r(text);
  // Index in f.groups of the group being read, or -1 outside one; columns read meanwhile take it
  // as their group.
  int open_group = -1;
  int next_field = 1;
  while (!r.done()) {
    const char c = r.peek();
    if (c == '[') {
      if (open_group >= 0) r.fail("groups cannot nest");
      r.get();
      ListGroup g;
      // The index the next column will get. If none follows before ']', last ends up one below
      // first, which is how an empty group is caught.
      g.first = static_cast<int>(f.columns.size());
      f.groups.push_back(g);
      open_group = static_cast<int>(f.groups.size()) - 1;
      continue;
    }
    if (c == ']') {
      if (open_group < 0) r.fail("']' without '['");
      r.get();
      ListGroup& g = f.groups[static_cast<std::size_t>(open_group)];
      g.last = static_cast<int>(f.columns.size()) - 1;
      if (g.last < g.first) r.fail("an empty group");
      const auto w = r.paren_number();
      if (!w) r.fail("a group's width '(n)' is expected");
      g.width = *w;
      g.flags = r.flags();
      read_header(r, g.header, g.header_align, g.header_indent);
      open_group = -1;
      continue;
    }
    ListColumn col;
    col.width = r.number();
    if (!Reader::is_align(r.peek())) r.fail("an alignment L, R, C or D is expected");
    col.align = r.get();
    col.indent = r.paren_number();
    col.flags = r.flags();
    read_header(r, col.header, col.header_align, col.header_indent);
    if (r.peek() == '@') {
      r.get();
      col.picture = r.until('@');
    }
    col.group = open_group;
    col.field = next_field++;
    if (col.has_flag('*')) {
      // The order of these three steps fixes the numbering: a first column with the flags "*", "I"
      // and "Y" has its value in field 1, colours in 2 to 5, icon in 6 and style in 7.
      col.colour_field = next_field;
      next_field += 4;
    }
    if (col.has_flag('J') || col.has_flag('I')) col.icon_field = next_field++;
    if (col.has_flag('Y')) col.style_field = next_field++;
    f.columns.push_back(std::move(col));
  }
  if (open_group >= 0) r.fail("'[' is not closed");
  return f;
}

// Groups hold only column indexes, so each column looks for groups that start or end at it and
// writes '[' before itself or the closing part after its picture.
std::string ListFormat::text() const {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ListColumn& c = columns[i];
    for (const ListGroup& g : groups)
      if (g.first == static_cast<int>(i)) out += '[';
    out += std::to_string(c.width);
    write_align(out, c.align, c.indent);
    out += c.flags;
    // A header that is present but empty is still written, as "~~", and reads back as present.
    if (c.header) {
      out += '~' + *c.header + '~';
      write_align(out, c.header_align, c.header_indent);
    }
    if (!c.picture.empty()) out += '@' + c.picture + '@';
    for (const ListGroup& g : groups) {
      if (g.last != static_cast<int>(i)) continue;
      out += "](" + std::to_string(g.width) + ")";
      out += g.flags;
      if (g.header) {
        out += '~' + *g.header + '~';
        write_align(out, g.header_align, g.header_indent);
      }
    }
  }
  return out;
}

int ListFormat::fields_used() const {
  int n = 0;
  for (const ListColumn& c : columns) {
    // A colour field number is the first of four, hence + 3: colours starting at 2 reach field 5.
    // A format without columns gives 0.
    n = std::max({n, c.field, c.style_field, c.icon_field, c.colour_field ? c.colour_field + 3 : 0});
  }
  return n;
}

} // namespace klv::ui
