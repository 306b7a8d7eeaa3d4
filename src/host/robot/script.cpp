// The robot script's reader: each line split into words, equates, quoted texts and numbers,
// read into one action, with the line number in every syntax error; the UTF-8 file turned
// into the program's Windows-1252 texts.
#include "host/robot/script.hpp"

#include <cctype>
#include <charconv>

#include "platform/rt/encoding.hpp"
#include "platform/ui/event.hpp"

namespace klv::robot {

ScriptSyntaxError::ScriptSyntaxError(int line, const std::string& why)
    : std::runtime_error("line " + std::to_string(line) + ": " + why), line_(line) {}

namespace {

enum class TokenKind { Word, Equate, Quoted, Number };

struct Token {
  TokenKind kind;
  std::string text;
  long number = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool read_long(std::string_view s, long& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// Splits a line into words, ?equates, "quoted texts" (a doubled "" is one ") and #numbers.
std::vector<Token> tokens(std::string_view line, int n) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      std::string text;
      ++i;
      bool ended = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            text += '"';
            i += 2;
            continue;
          }
          ++i;
          ended = true;
          break;
        }
        text += line[i++];
      }
      if (!ended) throw ScriptSyntaxError(n, "a quoted text is not closed");
      if (i < line.size() && !is_blank(line[i]))
        throw ScriptSyntaxError(n, "a quoted text must be followed by a blank");
      out.push_back({TokenKind::Quoted, std::move(text)});
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) {
      if (line[i] == '"') throw ScriptSyntaxError(n, "a quote inside a word: " + std::string(line.substr(start, i - start + 1)));
      ++i;
    }
    std::string word(line.substr(start, i - start));
    if (word[0] == '?') {
      if (word.size() == 1) throw ScriptSyntaxError(n, "a control's name is missing after '?'");
      out.push_back({TokenKind::Equate, word});
    } else if (word[0] == '#') {
      long v = 0;
      if (!read_long(std::string_view(word).substr(1), v) || v < 1)
        throw ScriptSyntaxError(n, "not a number from 1: " + word);
      out.push_back({TokenKind::Number, word, v});
    } else {
      out.push_back({TokenKind::Word, word});
    }
  }
  return out;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class LineReader {
 public:
  LineReader(std::vector<Token> t, int line, std::string verb) : t_(std::move(t)), line_(line), verb_(std::move(verb)) {}

  bool more() const { return i_ < t_.size(); }
  const Token& peek() const { return t_[i_]; }

  std::string equate() {
    if (!more() || peek().kind != TokenKind::Equate) fail("needs a control (?name)");
    return t_[i_++].text;
  }
  std::string quoted(const char* what) {
    if (!more() || peek().kind != TokenKind::Quoted) fail(std::string("needs ") + what + " in quotes");
    return t_[i_++].text;
  }
  // A quoted text or a #number.
  void text_or_number(Action& a, const char* what) {
    if (more() && peek().kind == TokenKind::Number) {
      a.number = t_[i_++].number;
      a.by_number = true;
      return;
    }
    if (!more() || peek().kind != TokenKind::Quoted) fail(std::string("needs ") + what + " in quotes or a #number");
    a.text = t_[i_++].text;
  }
  void end() {
    if (more()) fail("has more than it needs: " + describe(peek()));
  }
  [[noreturn]] void fail(const std::string& why) const { throw ScriptSyntaxError(line_, verb_ + " " + why); }

  std::size_t index() const { return i_; }
  void skip() { ++i_; }

 private:
  static std::string describe(const Token& t) { return t.kind == TokenKind::Quoted ? "\"" + t.text + "\"" : t.text; }
  std::vector<Token> t_;
  std::size_t i_ = 0;
  int line_;
  std::string verb_;
};

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

Action read_line(const std::string& line, int n) {
  std::vector<Token> t = tokens(line, n);
  if (t.front().kind != TokenKind::Word) throw ScriptSyntaxError(n, "a line must begin with an action: " + t.front().text);
  const std::string verb = lower(t.front().text);
  t.erase(t.begin());
  LineReader r(std::move(t), n, verb);
  Action a;
  a.line = n;
  a.source = trim(line);
  if (verb == "set") {
    a.kind = ActionKind::Set;
    if (!r.more() || r.peek().kind != TokenKind::Word) r.fail("needs the name of a global");
    a.name = r.peek().text;
    r.skip();
    if (!r.more()) r.fail("needs a value");
    if (r.peek().kind == TokenKind::Quoted) {
      a.text = r.peek().text;
      a.quoted = true;
    } else if (r.peek().kind == TokenKind::Word) {
      a.text = r.peek().text;
    } else {
      r.fail("needs a value: a number or a quoted text");
    }
    r.skip();
  } else if (verb == "type") {
    a.kind = ActionKind::Type;
    a.equate = r.equate();
    a.text = r.quoted("the text");
  } else if (verb == "keys") {
    a.kind = ActionKind::Keys;
    a.equate = r.equate();
    a.text = r.quoted("the text");
  } else if (verb == "choose") {
    a.kind = ActionKind::Choose;
    a.equate = r.equate();
    r.text_or_number(a, "the choice");
  } else if (verb == "tick" || verb == "untick") {
    a.kind = verb == "tick" ? ActionKind::Tick : ActionKind::Untick;
    a.equate = r.equate();
  } else if (verb == "press") {
    a.kind = ActionKind::Press;
    a.equate = r.equate();
  } else if (verb == "key") {
    a.kind = ActionKind::Key;
    if (r.more() && r.peek().kind == TokenKind::Equate) a.equate = r.equate();
    if (!r.more() || r.peek().kind != TokenKind::Word) r.fail("needs a key name (F10, Enter, Ctrl+H ...)");
    a.text = r.peek().text;
    a.number = ui::key_code(a.text);
    if (a.number == 0) r.fail("does not know the key " + a.text);
    r.skip();
  } else if (verb == "select") {
    a.kind = ActionKind::Select;
    a.equate = r.equate();
    r.text_or_number(a, "the row's text");
  } else if (verb == "sort") {
    a.kind = ActionKind::Sort;
    a.equate = r.equate();
    if (!r.more() || r.peek().kind != TokenKind::Number) r.fail("needs the column's #number");
    r.text_or_number(a, "the column");
    if (r.more() && r.peek().kind == TokenKind::Word && lower(r.peek().text) == "shift") {
      a.closed = true;
      r.skip();
    }
  } else if (verb == "answer") {
    a.kind = ActionKind::Answer;
    if (r.more() && r.peek().kind == TokenKind::Word) {
      long v = 0;
      if (lower(r.peek().text) == "close") {
        a.closed = true;
      } else if (read_long(r.peek().text, v) && v >= 1) {
        a.number = v;
        a.by_number = true;
      } else {
        r.fail("needs a button: its caption in quotes, its position from 1, or close");
      }
      r.skip();
    } else {
      a.text = r.quoted("a button's caption");
    }
    if (r.more()) a.name = r.quoted("the text the box must say");
  } else if (verb == "menu") {
    a.kind = ActionKind::Menu;
    r.text_or_number(a, "the item");
  } else if (verb == "window") {
    a.kind = ActionKind::ExpectWindow;
    a.text = r.quoted("the window's title");
  } else if (verb == "expect") {
    if (!r.more() || r.peek().kind != TokenKind::Word) r.fail("needs window or text");
    const std::string what = lower(r.peek().text);
    r.skip();
    if (what == "window") {
      a.kind = ActionKind::ExpectWindow;
      a.text = r.quoted("the window's title");
    } else if (what == "text") {
      a.kind = ActionKind::ExpectText;
      a.equate = r.equate();
      a.text = r.quoted("the text");
    } else {
      r.fail("needs window or text, not " + what);
    }
  } else if (verb == "show") {
    a.kind = ActionKind::Show;
    if (r.more()) a.equate = r.equate();
  } else if (verb == "close") {
    a.kind = ActionKind::Close;
  } else if (verb == "file" || verb == "printer") {
    a.kind = verb == "file" ? ActionKind::File : ActionKind::Printer;
    if (r.more() && r.peek().kind == TokenKind::Word && lower(r.peek().text) == "cancel") {
      a.closed = true;
      r.skip();
    } else {
      a.text = r.quoted(verb == "file" ? "the file's path or cancel" : "the printer's name or cancel");
    }
  } else {
    throw ScriptSyntaxError(n, "unknown action: " + verb);
  }
  r.end();
  return a;
}

}  // namespace

Script parse_script(std::string_view utf8) {
  // The file is UTF-8; the program's texts are Windows-1252.
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  const std::string_view text = utf8;
  Script out;
  int n = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view raw = text.substr(pos, nl - pos);
    std::string unkept;
    rt::utf8_to_cp1252(raw, unkept);
    const bool all_kept = unkept.empty();
    const std::string line = rt::utf8_to_cp1252(raw);
    ++n;
    pos = nl + 1;
    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    Action a = read_line(line, n);
    if (!all_kept && a.kind == ActionKind::Type) {
      // Typed as a person types it: the entry names what Windows-1252 cannot keep.
      a.text = read_line(std::string(raw), n).text;
      a.utf8 = true;
    }
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace klv::robot
