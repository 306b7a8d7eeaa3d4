// Layout files of user-designed reports: the versioned text format read line by line with
// its errors placed, written back, loaded and saved, and the paper codes' sizes.
#include "platform/report/layout.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace klv::report {

LayoutError::LayoutError(std::string file, int line, std::string reason)
    : std::runtime_error(file + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " + reason),
      file_(std::move(file)),
      line_(line),
      reason_(std::move(reason)) {}

namespace {

// Sizes are portrait, in thousandths of an inch.
struct PaperRow {
  int code;
  Long width, height;
};
constexpr PaperRow PAPERS[] = {
    {1, 8500, 11000},  // letter
    {5, 8500, 14000},  // legal
    {7, 7250, 10500},  // executive
    {9, 8268, 11693},  // A4
    {11, 5827, 8268},  // A5
    {20, 4125, 9500},  // envelope #10
};

// The position of a word in each of these lists is the value of its enum: the reader casts the
// index to the enum and the writer indexes the list by the enum. "detail" stands at 2, as
// LayoutBandKind::Detail does. A new word must go in at the same place in both, or existing files
// change their meaning.
constexpr const char* BAND_WORDS[] = {"title", "pageheader", "detail", "groupheader",
                                      "groupfooter", "pagefooter", "summary"};
constexpr const char* CONTROL_WORDS[] = {"text", "field", "line", "box", "picture"};
constexpr const char* TOTAL_WORDS[] = {"none", "sum", "count", "average", "minimum", "maximum"};
constexpr const char* RESET_WORDS[] = {"report", "page", "group"};
constexpr const char* ALIGN_WORDS[] = {"left", "right", "center", "decimal"};
constexpr const char* UNIT_WORDS[] = {"thou", "mm", "pt"};

constexpr Long MAX_MEASURE = 1000000;  // a thousand inches: no layout needs more

// `text` keeps a number as it was written too, so an error can quote the file's own spelling;
// `number` is set for Number tokens alone.
struct Token {
  enum Kind { Word, Number, String } kind;
  std::string text;
  Long number = 0;
};

// Splits one line into tokens and carries the file name and line number that place an error. It
// keeps a reference to the file name, so the string passed in must outlive the reader.
class LineReader {
 public:
  LineReader(const std::string& file, int line) : file_(file), line_(line) {}

  [[noreturn]] void fail(const std::string& reason) const { throw LayoutError(file_, line_, reason); }

  // The first character of a token decides its kind: a quote starts a text, a minus or digit a
  // number, a letter a word. Each must be followed by a blank or the end of the line, so `12x`,
  // `bold,` and `"a"b` are refused rather than split in two.
  std::vector<Token> tokenize(std::string_view s) const {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      if (c == ' ' || c == '\t') {
        ++i;
      } else if (c == '"') {
        std::string text;
        ++i;
        bool closed = false;
        while (i < s.size()) {
          if (s[i] == '"') {
            // A doubled quote inside a text stands for one quote: `"5"" pipe"` gives `5" pipe`.
            // This is the reverse of what quote() writes.
            if (i + 1 < s.size() && s[i + 1] == '"') {
              text += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          // The cast matters where char is signed: bytes from 0x80 up would be negative, and
          // accented letters would be refused as control characters. A tab inside a text is
          // refused as well.
          if (static_cast<unsigned char>(s[i]) < 0x20) fail("control character in a text");
          text += s[i++];
        }
        if (!closed) fail("open quote");
        if (i < s.size() && s[i] != ' ' && s[i] != '\t') fail("text run into '" + std::string(1, s[i]) + "'");
        out.push_back({Token::String, std::move(text)});
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        std::size_t j = i + 1;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        const std::string_view word = s.substr(i, j - i);
        long long v = 0;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        // The number must fill the whole word, so `12x` and a lone `-` fail. The upper bound is
        // 20,000,000, not MAX_MEASURE, because colours go up to 0xFFFFFF (16,777,215) and pass
        // through here too; Statement::number() then applies the narrower range of each value.
        if (ec != std::errc() || end != word.data() + word.size() || v < -MAX_MEASURE || v > MAX_MEASURE * 20)
          fail("bad number '" + std::string(word) + "'");
        out.push_back({Token::Number, std::string(word), static_cast<Long>(v)});
        i = j;
      } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        std::size_t j = i;
        while (j < s.size() && ((s[j] >= 'a' && s[j] <= 'z') || (s[j] >= 'A' && s[j] <= 'Z'))) ++j;
        if (j < s.size() && s[j] != ' ' && s[j] != '\t') fail("bad word '" + std::string(s.substr(i, j - i + 1)) + "'");
        out.push_back({Token::Word, std::string(s.substr(i, j - i))});
        i = j;
      } else {
        fail("unexpected character '" + std::string(1, c) + "'");
      }
    }
    return out;
  }

 private:
  const std::string& file_;
  int line_;
};

// A cursor over the tokens of one line. The reading methods check the kind of the next token, take
// it and move on, while the peek methods leave the cursor where it is. Any mismatch throws through
// the LineReader, which is held by reference and must outlive the statement.
class Statement {
 public:
  Statement(const LineReader& r, std::vector<Token> t) : r_(r), t_(std::move(t)) {}

  bool done() const { return i_ >= t_.size(); }
  // Catches leftovers after a statement of fixed length, such as a second number after `copies 2`.
  void expect_end() const {
    if (!done()) r_.fail("unexpected '" + t_[i_].text + "'");
  }
  std::string word(const char* what) {
    if (done() || t_[i_].kind != Token::Word) r_.fail(std::string("missing ") + what);
    return t_[i_++].text;
  }
  bool peek_word(const char* w) const { return !done() && t_[i_].kind == Token::Word && t_[i_].text == w; }
  bool peek_number() const { return !done() && t_[i_].kind == Token::Number; }
  bool peek_string() const { return !done() && t_[i_].kind == Token::String; }
  // Both bounds are allowed values. `what` names the value in the message, whether it is missing
  // or out of range.
  Long number(const char* what, Long lo, Long hi) {
    if (done() || t_[i_].kind != Token::Number) r_.fail(std::string("missing ") + what);
    const Token& t = t_[i_++];
    if (t.number < lo || t.number > hi) r_.fail("bad number '" + t.text + "' for " + what);
    return t.number;
  }
  // The length is counted after doubled quotes have been joined, in bytes.
  std::string string(const char* what, std::size_t max = 65535) {
    if (done() || t_[i_].kind != Token::String) r_.fail(std::string("missing ") + what);
    std::string s = t_[i_++].text;
    if (s.size() > max) r_.fail(std::string(what) + " longer than " + std::to_string(max) + " characters");
    return s;
  }
  // Returns the index of the word in the list, which callers cast to the matching enum. The
  // comparison is exact, so `Detail` is not `detail`.
  template <std::size_t N>
  int choice(const char* const (&words)[N], const char* what) {
    const std::string w = word(what);
    for (std::size_t k = 0; k < N; ++k)
      if (w == words[k]) return static_cast<int>(k);
    r_.fail("unknown word '" + w + "'");
  }
  [[noreturn]] void unknown() { r_.fail("unknown word '" + t_[i_ - 1].text + "'"); }

  // Face and size are required; the style words may follow in any order. The loop stops at the
  // first word that is not a style and leaves it for the caller, so in `font "Arial" 10 bold align
  // right` the control's option loop goes on at `align`. A `color` here belongs to the font; a
  // control's own line colour is spelt `border` and cannot be mistaken for it.
  Font font() {
    Font f;
    f.face = string("font face", 64);
    f.size = number("font size", 1, 500);
    for (;;) {
      if (peek_word("bold")) {
        ++i_;
        f.weight = 700;
      } else if (peek_word("italic")) {
        ++i_;
        f.italic = true;
      } else if (peek_word("underline")) {
        ++i_;
        f.underline = true;
      } else if (peek_word("color")) {
        ++i_;
        f.color = number("colour", 0, 0xFFFFFF);
      } else {
        break;
      }
    }
    return f;
  }

 private:
  const LineReader& r_;
  std::vector<Token> t_;
  std::size_t i_ = 0;
};

void quote(std::ostringstream& o, const std::string& s) {
  o << '"';
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20)
      throw LayoutError("layout", 0, "a text holds a line break or control character");
    if (c == '"') o << '"';
    o << c;
  }
  o << '"';
}

// Begins with a blank so that it can follow a control's other options. For the report's own font
// this leaves a blank at the start of the line, which the reader skips.
void write_font(std::ostringstream& o, const Font& f) {
  o << " font ";
  quote(o, f.face);
  o << ' ' << f.size;
  if (f.bold()) o << " bold";
  if (f.italic) o << " italic";
  if (f.underline) o << " underline";
  // Black is left out and has to be what a new Font starts with, since the reader sets a colour
  // only when it meets the word.
  if (f.color != COLOR_BLACK) o << " color " << f.color;
}

// Compares bold() rather than the weight, because a file keeps just the word `bold` and reads it
// back as 700.
bool same_font(const Font& a, const Font& b) {
  return a.face == b.face && a.size == b.size && a.bold() == b.bold() && a.italic == b.italic &&
         a.underline == b.underline && a.color == b.color;
}

}  // namespace

// The two has_value() tests come first so that both fonts are known to be present before they are
// dereferenced. source_line is left out of the comparison: a control made in memory equals the
// same control read from a file.
bool LayoutControl::operator==(const LayoutControl& o) const {
  if (font.has_value() != o.font.has_value()) return false;
  if (font && !same_font(*font, *o.font)) return false;
  return kind == o.kind && x == o.x && y == o.y && width == o.width && height == o.height && text == o.text &&
         picture == o.picture && align == o.align && total == o.total && reset == o.reset && once == o.once &&
         line_width == o.line_width && color == o.color && fill == o.fill;
}

// Ignores source_line as the controls do. The order of the controls counts.
bool LayoutBand::operator==(const LayoutBand& o) const {
  return kind == o.kind && on == o.on && height == o.height && fill == o.fill && page_break == o.page_break &&
         controls == o.controls;
}

bool Layout::operator==(const Layout& o) const {
  return type == o.type && name == o.name && paper == o.paper && landscape == o.landscape &&
         margin_left == o.margin_left && margin_top == o.margin_top && margin_right == o.margin_right &&
         margin_bottom == o.margin_bottom && same_font(font, o.font) && filter == o.filter && order == o.order &&
         printer == o.printer && copies == o.copies && bands == o.bands;
}

// For an unknown code the outputs are left untouched.
bool paper_code_size(int code, Long& width, Long& height) {
  for (const auto& p : PAPERS)
    if (p.code == code) {
      width = p.width, height = p.height;
      return true;
    }
  return false;
}

// A known code wins over the size fields; with code 0, or a code not in the table, width and
// height are converted from their unit. Adding 0.5 before the cast rounds to the nearest
// thousandth: 210 mm is 8267.7 and gives 8268, the A4 width in the table, and 612 points give
// 8500.
void paper_size_thousandths(const LayoutPaper& p, Long& width, Long& height) {
  if (p.code != 0 && paper_code_size(p.code, width, height)) return;
  switch (p.unit) {
    case PaperUnit::Thousandths: width = p.width, height = p.height; break;
    case PaperUnit::Millimetres:
      width = static_cast<Long>(p.width * 1000.0 / 25.4 + 0.5);
      height = static_cast<Long>(p.height * 1000.0 / 25.4 + 0.5);
      break;
    case PaperUnit::Points:
      width = static_cast<Long>(p.width * 1000.0 / 72 + 0.5);
      height = static_cast<Long>(p.height * 1000.0 / 72 + 0.5);
      break;
  }
}

const char* band_kind_word(LayoutBandKind k) { return BAND_WORDS[static_cast<int>(k)]; }
const char* control_kind_word(LayoutControlKind k) { return CONTROL_WORDS[static_cast<int>(k)]; }

// Each line is one statement, and the first must be the header with its version. After it the
// statements may come in any order, except that a control belongs to the last band before it. A
// setting that is absent keeps the default of Layout, and one given twice takes the later value.
// Any error throws, so the caller gets a whole layout or none.
Layout parse_layout(std::string_view text, const std::string& file) {
  if (text.size() > LAYOUT_MAX_BYTES) throw LayoutError(file, 0, "file larger than 4 MB");
  Layout l;
  bool seen_magic = false, seen_end = false;
  int line_no = 0;
  std::size_t items = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    // A last line without a line end is still read. `pos` then becomes one past the size, which
    // ends the loop.
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    // Blank and comment lines are skipped before the check for `end`, so they may also stand
    // before the header or after `end`. A `#` starts a comment only as the first character after
    // blanks; later in a line, outside a text, tokenize() refuses it.
    if (first == std::string_view::npos || line[first] == '#') continue;
    LineReader reader(file, line_no);
    if (seen_end) reader.fail("text after 'end'");
    Statement st(reader, reader.tokenize(line));
    if (!seen_magic) {
      if (st.word("layout header") != LAYOUT_MAGIC) reader.fail("not a layout file");
      // The range is wide so that a file of another version gets the message about its version,
      // not one about a bad number.
      const Long v = st.number("version", 0, 1000000);
      if (v != LAYOUT_VERSION)
        reader.fail("wrong version " + std::to_string(v) + " (this program reads version " +
                    std::to_string(LAYOUT_VERSION) + ")");
      st.expect_end();
      seen_magic = true;
      continue;
    }
    const std::string w = st.word("a word");
    // Counts each statement after the header, settings and `end` included.
    if (++items > LAYOUT_MAX_ITEMS) reader.fail("too many bands and controls");
    if (w == "end") {
      seen_end = true;
    } else if (w == "type") {
      l.type = st.string("type", 32);
    } else if (w == "name") {
      l.name = st.string("name", 64);
    } else if (w == "paper") {
      // One number is a paper code, as in `paper 9`; two numbers and a unit are a size, as in
      // `paper 210 297 mm`. Which of the two it is shows only once the first number has been
      // taken, so that number is read with 0 allowed and a width of 0 is refused separately.
      if (st.peek_number()) {
        const Long a = st.number("paper", 0, MAX_MEASURE);
        if (st.done()) {
          Long pw, ph;
          if (!paper_code_size(a, pw, ph)) reader.fail("unknown paper code " + std::to_string(a));
          l.paper = LayoutPaper{a, PaperUnit::Thousandths, 0, 0};
        } else {
          const Long b = st.number("paper height", 1, MAX_MEASURE);
          if (a < 1) reader.fail("bad number '0' for paper width");
          const int unit = st.choice(UNIT_WORDS, "paper unit");
          l.paper = LayoutPaper{0, static_cast<PaperUnit>(unit), a, b};
        }
      } else {
        reader.fail("missing paper");
      }
    } else if (w == "orientation") {
      const std::string o = st.word("orientation");
      if (o == "portrait") l.landscape = false;
      else if (o == "landscape") l.landscape = true;
      else reader.fail("unknown word '" + o + "'");
    } else if (w == "margins") {
      l.margin_left = st.number("left margin", 0, MAX_MEASURE);
      l.margin_top = st.number("top margin", 0, MAX_MEASURE);
      l.margin_right = st.number("right margin", 0, MAX_MEASURE);
      l.margin_bottom = st.number("bottom margin", 0, MAX_MEASURE);
    } else if (w == "font") {
      l.font = st.font();
    } else if (w == "filter") {
      l.filter = st.string("filter", 1024);
    } else if (w == "order") {
      l.order = st.string("order", 1024);
    } else if (w == "printer") {
      l.printer = st.string("printer", 260);
    } else if (w == "copies") {
      l.copies = st.number("copies", 1, 999);
    } else if (w == "band") {
      LayoutBand b;
      b.source_line = line_no;
      b.kind = static_cast<LayoutBandKind>(st.choice(BAND_WORDS, "band kind"));
      if (b.kind == LayoutBandKind::GroupHeader || b.kind == LayoutBandKind::GroupFooter) {
        if (!st.peek_word("on")) reader.fail("missing 'on' and the group's expression");
        st.word("on");
        b.on = st.string("group expression", 1024);
      }
      // The options may come in any order. The loop runs until the tokens are used up, which is
      // why this branch can skip expect_end() below; the control branch does the same.
      while (!st.done()) {
        const std::string opt = st.word("band option");
        if (opt == "height") b.height = st.number("height", 0, MAX_MEASURE);
        else if (opt == "fill") b.fill = st.number("fill", -1, 0xFFFFFF);
        else if (opt == "break") b.page_break = true;
        else reader.fail("unknown word '" + opt + "'");
      }
      l.bands.push_back(std::move(b));
      continue;
    } else {
      int kind = -1;
      // The bound 5 is the length of CONTROL_WORDS and must grow with it, or a new kind of control
      // would be refused as an unknown word.
      for (int k = 0; k < 5; ++k)
        if (w == CONTROL_WORDS[k]) kind = k;
      if (kind < 0) reader.fail("unknown word '" + w + "'");
      if (l.bands.empty()) reader.fail("a control before the first band");
      LayoutControl c;
      c.source_line = line_no;
      c.kind = static_cast<LayoutControlKind>(kind);
      // Position and size are all required and may be negative.
      c.x = st.number("x", -MAX_MEASURE, MAX_MEASURE);
      c.y = st.number("y", -MAX_MEASURE, MAX_MEASURE);
      c.width = st.number("width", -MAX_MEASURE, MAX_MEASURE);
      c.height = st.number("height", -MAX_MEASURE, MAX_MEASURE);
      if (c.kind == LayoutControlKind::Text || c.kind == LayoutControlKind::Field ||
          c.kind == LayoutControlKind::Picture)
        c.text = st.string(c.kind == LayoutControlKind::Field ? "expression" : "text", 4096);
      while (!st.done()) {
        const std::string opt = st.word("control option");
        if (opt == "picture") c.picture = st.string("picture", 64);
        else if (opt == "align") c.align = static_cast<Justify>(st.choice(ALIGN_WORDS, "alignment"));
        else if (opt == "font") c.font = st.font();
        else if (opt == "total") c.total = static_cast<TotalKind>(st.choice(TOTAL_WORDS, "total"));
        else if (opt == "reset") c.reset = static_cast<TotalReset>(st.choice(RESET_WORDS, "reset"));
        else if (opt == "once") c.once = st.string("expression", 4096);
        else if (opt == "width") c.line_width = st.number("line width", 0, 10000);
        else if (opt == "border") c.color = st.number("border colour", -1, 0xFFFFFF);
        else if (opt == "fill") c.fill = st.number("fill", -1, 0xFFFFFF);
        else reader.fail("unknown word '" + opt + "'");
      }
      // These two checks wait until all options are read, so `once` may stand before or after
      // `total` on the line.
      if (c.total != TotalKind::None && c.kind != LayoutControlKind::Field)
        reader.fail("a total on a control that is not a field");
      if (!c.once.empty() && c.total == TotalKind::None) reader.fail("once on a field without a total");
      l.bands.back().controls.push_back(std::move(c));
      continue;
    }
    st.expect_end();
  }
  if (!seen_magic) throw LayoutError(file, 0, "empty file: not a layout file");
  // `end` is what tells a complete file from one cut off between two lines, where each remaining
  // line would still read well. The error is placed at the last line read.
  if (!seen_end) throw LayoutError(file, line_no, "file ends early (truncated): no 'end'");
  return l;
}

// Control options equal to their defaults are left out, so the defaults tested here must stay the
// same as those in LayoutControl: a line width of 10 is not written and comes back as 10 from the
// struct. Changing a default there would change the meaning of files already saved.
std::string write_layout(const Layout& l) {
  std::ostringstream o;
  o << LAYOUT_MAGIC << ' ' << LAYOUT_VERSION << '\n';
  o << "type ";
  quote(o, l.type);
  o << "\nname ";
  quote(o, l.name);
  o << "\npaper ";
  // A paper code is written alone, without the width, height and unit.
  if (l.paper.code != 0) o << l.paper.code;
  else o << l.paper.width << ' ' << l.paper.height << ' ' << UNIT_WORDS[static_cast<int>(l.paper.unit)];
  o << "\norientation " << (l.landscape ? "landscape" : "portrait");
  o << "\nmargins " << l.margin_left << ' ' << l.margin_top << ' ' << l.margin_right << ' ' << l.margin_bottom;
  o << '\n';
  write_font(o, l.font);
  o << "\nfilter ";
  quote(o, l.filter);
  o << "\norder ";
  quote(o, l.order);
  o << "\nprinter ";
  quote(o, l.printer);
  o << "\ncopies " << l.copies << '\n';
  for (const auto& b : l.bands) {
    o << "band " << band_kind_word(b.kind);
    if (b.kind == LayoutBandKind::GroupHeader || b.kind == LayoutBandKind::GroupFooter) {
      o << " on ";
      quote(o, b.on);
    }
    o << " height " << b.height;
    if (b.fill != COLOR_NONE) o << " fill " << b.fill;
    if (b.page_break) o << " break";
    o << '\n';
    for (const auto& c : b.controls) {
      o << "  " << control_kind_word(c.kind) << ' ' << c.x << ' ' << c.y << ' ' << c.width << ' ' << c.height;
      if (c.kind == LayoutControlKind::Text || c.kind == LayoutControlKind::Field ||
          c.kind == LayoutControlKind::Picture) {
        o << ' ';
        quote(o, c.text);
      }
      if (!c.picture.empty()) {
        o << " picture ";
        quote(o, c.picture);
      }
      if (c.align != Justify::Left) o << " align " << ALIGN_WORDS[static_cast<int>(c.align)];
      if (c.font) write_font(o, *c.font);
      if (c.total != TotalKind::None) {
        o << " total " << TOTAL_WORDS[static_cast<int>(c.total)];
        if (c.reset != TotalReset::Report) o << " reset " << RESET_WORDS[static_cast<int>(c.reset)];
        // Written only beside a total, since the reader refuses `once` without one.
        if (!c.once.empty()) {
          o << " once ";
          quote(o, c.once);
        }
      } else if (c.reset != TotalReset::Report) {
        o << " reset " << RESET_WORDS[static_cast<int>(c.reset)];
      }
      if (c.line_width != 10) o << " width " << c.line_width;
      if (c.color != COLOR_BLACK) o << " border " << c.color;
      if (c.fill != COLOR_NONE) o << " fill " << c.fill;
      o << '\n';
    }
  }
  o << "end\n";
  return o.str();
}

// The file is opened as binary so that the size found by seeking is the number of bytes read. The
// size is checked before the buffer is allocated. An empty file passes here and is refused by
// parse_layout() for its missing header.
Layout load_layout(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LayoutError(path, 0, "cannot be opened");
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) throw LayoutError(path, 0, "cannot be read");
  if (static_cast<std::size_t>(size) > LAYOUT_MAX_BYTES) throw LayoutError(path, 0, "file larger than 4 MB");
  in.seekg(0);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), size)) throw LayoutError(path, 0, "cannot be read");
  return parse_layout(text, path);
}

void save_layout(const Layout& layout, const std::string& path) {
  // The text is made before any file is opened, so a layout that quote() refuses leaves the disk
  // as it was.
  const std::string text = write_layout(layout);
  // The temporary file lies in the target's folder because rename() replaces a file in one step
  // only within one file system. The process id keeps two programs saving the same layout from
  // writing into one temporary file.
  const std::string tmp = path + ".saving" + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) throw LayoutError(path, 0, std::string("cannot be written: ") + std::strerror(errno));
  // The data is flushed from the C library and then synced to disk before the rename, so the new
  // name is not given to a file whose contents are still unwritten.
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                  ::fsync(::fileno(f)) == 0;
  // Closed in a statement of its own, so the handle is released even when the write failed. A
  // failing close counts as a failed save.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    // Kept before std::remove(), which may set errno itself.
    const int err = errno;
    std::remove(tmp.c_str());
    throw LayoutError(path, 0, std::string("cannot be written: ") + std::strerror(err));
  }
}

}  // namespace klv::report
