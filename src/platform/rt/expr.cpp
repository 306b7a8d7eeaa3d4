// Expressions: the name table, the parser and compiled expressions.
#include "platform/rt/expr.hpp"

#include <charconv>
#include <limits>
#include <utility>

#include "platform/rt/expr_node.hpp"

namespace klv::rt {

// ---- names

namespace {

// Turns the text of an expression into a tree with its names already resolved, and from that into
// evaluable nodes. compile() copies the text, the Parser splits it into tokens and descends
// through one method per precedence level, loosest first, and expr_detail::build makes the nodes
// from the finished tree. Tokenizer and parser report a bad text by throwing Fail, which compile()
// turns into an ExprError. Bindings is a stack of scopes keyed by upper-cased names; the parser
// copies the binding it finds into the tree, so later changes to the table leave a compiled
// expression as it was.
std::string name_key(std::string_view name) {
  std::string k(name);
  for (char& c : k) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return k;
}

// Folds ASCII letters only, as name_key does, so keywords and functions match by the same rule as
// bound names. The length test comes first because the loop indexes both texts with one counter.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Starts with the outermost scope in place: bind() and clear_all() take scopes_.back() without a
// test, and pop() keeps the last scope for the same reason.
Bindings::Bindings() : scopes_(1) {}

// One table per thread, created on the thread's first call, so no locking is needed.
Bindings& Bindings::current() {
  thread_local Bindings b;
  return b;
}

void Bindings::bind(std::string_view name, Ref ref) {
  if (name.empty() || !ref) return;
  // Finds or creates the entry, so binding a name again in the same scope overwrites it while an
  // outer scope's entry stays untouched.
  Binding& b = scopes_.back().names[name_key(name)];
  b.name = std::string(name);
  b.ref = ref;
  // Needed when the name was bound to a function before: computed() looks only at compute and
  // would still prefer the old function to the new variable.
  b.compute.reset();
}

void Bindings::bind(std::string_view name, std::function<Value()> compute) {
  if (name.empty() || !compute) return;
  Binding& b = scopes_.back().names[name_key(name)];
  b.name = std::string(name);
  b.ref = Ref{};
  // Shared ownership lets the copies of this binding held by syntax trees and nodes keep the
  // function alive after the scope is popped or the name is bound again.
  b.compute = std::make_shared<const std::function<Value()>>(std::move(compute));
}

void Bindings::push() { scopes_.emplace_back(); }

void Bindings::pop() {
  if (scopes_.size() > 1) scopes_.pop_back();
}

void Bindings::clear_all() {
  Frame& f = scopes_.back();
  f.names.clear();
  // The flag sits in the frame itself, so popping the frame is enough to make the outer names
  // visible again.
  f.hides_outer = true;
}

const Binding* Bindings::find(std::string_view name) const {
  std::string key = name_key(name);
  // Walks from the innermost scope outwards, so the nearest binding of a name wins.
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    auto found = it->names.find(key);
    if (found != it->names.end()) return &found->second;
    // Tested after the frame's own names, so what is bound after clear_all() is still found while
    // the search goes no further out.
    if (it->hides_outer) break;
  }
  return nullptr;
}

std::string quote_literal(std::string_view text) {
  std::string r;
  r.reserve(text.size() + 2);
  r.push_back('\'');
  for (char c : text) {
    r.push_back(c);
    // The second quote marks the first as part of the text; tokenize() reads the pair back as one.
    if (c == '\'') r.push_back('\'');
  }
  r.push_back('\'');
  return r;
}

std::string ExprError::message() const { return reason + " at " + std::to_string(position); }

// ---- parsing

namespace {

// How deep parentheses, calls and unary operators may nest, and how tall the tree may
// grow (chains of binary operators), so that parsing and evaluating never exhaust the
// stack whatever the text.
constexpr int kMaxNesting = 64;
// A name or literal has height 1 and each binary operator in a chain adds 1, so a sum may have 255
// plus signs and the next one fails.
constexpr int kMaxHeight = 256;

// Thrown by the tokenizer and the parser and caught in compile(); position is 1-based, like that
// of ExprError.
struct Fail {
  std::size_t position;
  std::string reason;
};

// text is a view into the string being parsed, so tokens must not outlive it. For a literal, text
// still has its quotes while value holds the content.
struct Token {
  enum class Kind : std::uint8_t { End, Number, Text, Picture, Name, Op };
  Kind kind = Kind::End;
  std::string_view text;  // as written (Op: the operator)
  std::string value;      // Text: the literal with quotes undone
  std::size_t pos = 0;    // 1-based
};

bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// A colon may stand inside a name but not begin one, so APV:Active is a single token.
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == ':'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
// Zero bytes count as blanks, so text padded with them parses as if it ended in spaces.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// Keeps error messages short: a longer token is cut after 40 bytes and marked with dots.
std::string shown(std::string_view s) {
  constexpr std::size_t kMax = 40;
  if (s.size() > kMax) return std::string(s.substr(0, kMax)) + "...";
  return std::string(s);
}

// Makes one pass from left to right. The list ends with an End token, which peek() and next() rely
// on to stay in range.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && blank(s[i])) ++i;
    Token t;
    t.pos = i + 1;
    if (i >= s.size()) {
      out.push_back(t);
      return out;
    }
    char c = s[i];
    std::size_t start = i;
    // A point begins a number only when a digit follows, so .5 is a number and a lone point is an
    // error. Signs are left to the parser as operators.
    if (digit(c) || (c == '.' && i + 1 < s.size() && digit(s[i + 1]))) {
      while (i < s.size() && digit(s[i])) ++i;
      if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && digit(s[i])) ++i;
      }
      t.kind = Token::Kind::Number;
    } else if (c == '\'') {
      ++i;
      while (true) {
        // Reports the opening quote, as the end of the text would say little about where the
        // mistake lies.
        if (i >= s.size()) throw Fail{start + 1, "missing closing quote"};
        if (s[i] == '\'') {
          // A doubled quote stands for one and the literal goes on: 'O''Neil' has the value
          // O'Neil.
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            t.value.push_back('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.value.push_back(s[i++]);
      }
      t.kind = Token::Kind::Text;
    } else if (c == '@') {
      // A picture: up to a blank, a comma or a closing parenthesis that is not its own.
      int depth = 0;
      // In FORMAT(X,@n10.2) the parenthesis after the picture is met at depth 0 and closes the
      // call, whereas one opened inside the picture is matched and kept as part of it.
      ++i;
      while (i < s.size() && !blank(s[i]) && s[i] != ',') {
        if (s[i] == '(') ++depth;
        if (s[i] == ')') {
          if (depth == 0) break;
          --depth;
        }
        ++i;
      }
      t.kind = Token::Kind::Picture;
    } else if (name_start(c)) {
      while (i < s.size() && name_char(s[i])) ++i;
      t.kind = Token::Kind::Name;
    } else {
      t.kind = Token::Kind::Op;
      char n = i + 1 < s.size() ? s[i + 1] : '\0';
      std::size_t len = 1;
      switch (c) {
        // The longer operator is taken where the next character allows it. Forms with ~ or NOT
        // stay two tokens and are joined in take_comparison().
        case '<': len = (n == '=' || n == '>') ? 2 : 1; break;
        case '>': len = (n == '=') ? 2 : 1; break;
        case '=': len = (n == '<' || n == '>') ? 2 : 1; break;
        case '(': case ')': case ',': case '+': case '-': case '*': case '/': case '%':
        case '&': case '~':
          break;
        default:
          throw Fail{start + 1, "unexpected character '" + std::string(1, c) + "'"};
      }
      i += len;
    }
    t.text = s.substr(start, i - start);
    out.push_back(std::move(t));
  }
}

struct FunctionInfo {
  const char* name;
  std::size_t min_args;
  std::size_t max_args;
};

// Marks a function without an upper limit on its arguments.
constexpr std::size_t kMany = std::numeric_limits<std::size_t>::max();

// Names and argument counts as the parser checks them. A function added here also needs its entry
// in kFnNames, from which build() picks the operation.
constexpr FunctionInfo kFunctions[] = {
    {"UPPER", 1, 1},   {"LOWER", 1, 1},    {"CLIP", 1, 1},     {"LEFT", 1, 2},
    {"RIGHT", 1, 2},   {"SUB", 2, 3},      {"INSTRING", 2, 4}, {"INLIST", 2, kMany},
    {"INT", 1, 1},     {"ABS", 1, 1},      {"ROUND", 2, 2},    {"NUMERIC", 1, 1},
    {"VAL", 1, 1},     {"CHR", 1, 1},      {"LEN", 1, 1},      {"TODAY", 0, 0},
    {"YEAR", 1, 1},    {"MONTH", 1, 1},    {"DAY", 1, 1},      {"DATE", 3, 3},
    {"CLOCK", 0, 0},   {"FORMAT", 2, 2},   {"DEFORMAT", 1, 2}, {"CHOOSE", 2, kMany},
};

const FunctionInfo* find_function(std::string_view name) {
  for (const FunctionInfo& f : kFunctions) {
    if (iequals(name, f.name)) return &f;
  }
  return nullptr;
}

// Words the count for an error: "1 argument", "2 to 4 arguments" or "at least 2 arguments".
std::string arguments_text(const FunctionInfo& f) {
  auto n = [](std::size_t k) { return std::to_string(k) + (k == 1 ? " argument" : " arguments"); };
  if (f.max_args == kMany) return "at least " + n(f.min_args);
  if (f.min_args == f.max_args) return n(f.min_args);
  return std::to_string(f.min_args) + " to " + n(f.max_args);
}

// A parsed element and the height of its tree.
struct Part {
  Syntax s;
  int height = 1;
};

// Recursive descent over the token list. Each binary level reads an operand from the next tighter
// level and loops while its own operator follows, which makes chains group from the left. From
// loosest to tightest: OR and XOR, AND, comparison, &, + and -, then * / and %, unary operators,
// operands.
class Parser {
public:
  Parser(std::string_view text, const Bindings& b) : text_(text), b_(b), toks_(tokenize(text)) {}

  Syntax parse() {
    Part p = parse_or();
    const Token& t = peek();
    // Anything left over is an error, so A B is refused at B instead of being read as A.
    if (t.kind != Token::Kind::End) {
      throw Fail{t.pos, "unexpected '" + shown(t.text) + "'"};
    }
    // The move is needed because p.s is a member of a local, which a plain return would copy with
    // its whole tree.
    return std::move(p.s);
  }

private:
  const Token& peek(std::size_t ahead = 0) const {
    // Looking past the end gives the End token, so callers need no length test.
    std::size_t i = std::min(at_ + ahead, toks_.size() - 1);
    return toks_[i];
  }
  const Token& next() {
    const Token& t = toks_[at_];
    // Stays on the End token once there. The reference returned stays valid because the token list
    // does not change after construction.
    if (at_ + 1 < toks_.size()) ++at_;
    return t;
  }
  bool is_op(const Token& t, std::string_view op) const {
    return t.kind == Token::Kind::Op && t.text == op;
  }
  bool is_keyword(const Token& t, std::string_view kw) const {
    return t.kind == Token::Kind::Name && iequals(t.text, kw);
  }
  // These words are never taken as operands, so a variable bound under one of them cannot be
  // reached from a text.
  static bool is_reserved(std::string_view name) {
    return iequals(name, "AND") || iequals(name, "OR") || iequals(name, "XOR") || iequals(name, "NOT");
  }

  static Part binary(ExprOp op, std::size_t pos, Part l, Part r) {
    int h = std::max(l.height, r.height) + 1;
    // Checked as the node is made, since build() and evaluation later recurse through the finished
    // tree.
    if (h > kMaxHeight) throw Fail{pos, "expression too long"};
    Part p;
    p.height = h;
    p.s.kind = Syntax::Kind::Binary;
    p.s.op = op;
    p.s.position = pos;
    p.s.children.reserve(2);
    p.s.children.push_back(std::move(l.s));
    p.s.children.push_back(std::move(r.s));
    return p;
  }

  // AND and OR chains become one node with all their operands.
  static Part logic(ExprOp op, std::size_t pos, Part l, Part r) {
    // A AND B AND C gives one node with three children. Parentheses leave no node, so (A AND B)
    // AND C joins up too, while A AND (B AND C) keeps its inner node.
    if (l.s.kind == Syntax::Kind::Logic && l.s.op == op) {
      // Another operand widens the node without deepening it: a chain of plain names stays at
      // height 2 however long it is.
      l.height = std::max(l.height, r.height + 1);
      if (l.height > kMaxHeight) throw Fail{pos, "expression too long"};
      l.s.children.push_back(std::move(r.s));
      return l;
    }
    Part p = binary(op, pos, std::move(l), std::move(r));
    // binary() has marked the node Binary; code that walks the tree expects And and Or as Logic.
    p.s.kind = Syntax::Kind::Logic;
    return p;
  }

  void enter(std::size_t pos) {
    // Counted before the recursion it guards. A throw skips leave(), which does no harm because
    // the parser is then abandoned.
    if (++nesting_ > kMaxNesting) throw Fail{pos, "expression nested too deeply"};
  }
  void leave() { --nesting_; }

  Part parse_or() {
    Part l = parse_and();
    // OR and XOR share one level, so A OR B XOR C is (A OR B) XOR C.
    while (true) {
      const Token& t = peek();
      if (is_keyword(t, "OR")) {
        std::size_t pos = next().pos;
        l = logic(ExprOp::Or, pos, std::move(l), parse_and());
      } else if (is_keyword(t, "XOR")) {
        std::size_t pos = next().pos;
        l = binary(ExprOp::Xor, pos, std::move(l), parse_and());
      } else {
        return l;
      }
    }
  }

  Part parse_and() {
    Part l = parse_compare();
    while (is_keyword(peek(), "AND")) {
      std::size_t pos = next().pos;
      l = logic(ExprOp::And, pos, std::move(l), parse_compare());
    }
    return l;
  }

  // A comparison operator at the current token, or None. Consumes it.
  ExprOp take_comparison() {
    const Token& t = peek();
    if (t.kind == Token::Kind::Op) {
      ExprOp op = ExprOp::None;
      if (t.text == "=") op = ExprOp::Eq;
      else if (t.text == "<>") op = ExprOp::Ne;
      else if (t.text == "<") op = ExprOp::Lt;
      else if (t.text == "<=" || t.text == "=<") op = ExprOp::Le;
      else if (t.text == ">") op = ExprOp::Gt;
      else if (t.text == ">=" || t.text == "=>") op = ExprOp::Ge;
      if (op != ExprOp::None) {
        next();
        return op;
      }
    }
    // ~= NOT= (not equal), ~< NOT< (not less), ~> NOT> (not greater)
    if (is_op(t, "~") || is_keyword(t, "NOT")) {
      // Looks one token ahead and consumes nothing unless a comparison sign follows. This is
      // reached after a left operand; a NOT that begins an operand is taken by parse_unary().
      const Token& n = peek(1);
      ExprOp op = ExprOp::None;
      if (is_op(n, "=")) op = ExprOp::Ne;
      else if (is_op(n, "<")) op = ExprOp::Ge;
      else if (is_op(n, ">")) op = ExprOp::Le;
      if (op != ExprOp::None) {
        // Two tokens are consumed, the negation and the sign.
        next();
        next();
        return op;
      }
    }
    return ExprOp::None;
  }

  Part parse_compare() {
    Part l = parse_concat();
    while (true) {
      // Read before take_comparison(), which moves past the operator.
      std::size_t pos = peek().pos;
      ExprOp op = take_comparison();
      if (op == ExprOp::None) return l;
      // The result becomes the left side of the next comparison, so A = B = C compares the 0 or 1
      // of A = B with C.
      l = binary(op, pos, std::move(l), parse_concat());
    }
  }

  Part parse_concat() {
    Part l = parse_additive();
    while (is_op(peek(), "&")) {
      std::size_t pos = next().pos;
      // Joining binds looser than addition: 'A' & 1 + 2 joins A with 3.
      l = binary(ExprOp::Concat, pos, std::move(l), parse_additive());
    }
    return l;
  }

  Part parse_additive() {
    Part l = parse_multiplicative();
    while (true) {
      const Token& t = peek();
      ExprOp op = is_op(t, "+") ? ExprOp::Add : is_op(t, "-") ? ExprOp::Sub : ExprOp::None;
      if (op == ExprOp::None) return l;
      std::size_t pos = next().pos;
      // Groups from the left: 10 - 4 - 3 is (10 - 4) - 3, which is 3.
      l = binary(op, pos, std::move(l), parse_multiplicative());
    }
  }

  Part parse_multiplicative() {
    Part l = parse_unary();
    while (true) {
      const Token& t = peek();
      ExprOp op = is_op(t, "*")   ? ExprOp::Mul
                  : is_op(t, "/") ? ExprOp::Div
                  : is_op(t, "%") ? ExprOp::Mod
                                  : ExprOp::None;
      if (op == ExprOp::None) return l;
      std::size_t pos = next().pos;
      l = binary(op, pos, std::move(l), parse_unary());
    }
  }

  // Unary operators bind tighter than any binary one, so NOT A = B is (NOT A) = B and -2 * 3 is
  // (-2) * 3.
  Part parse_unary() {
    const Token& t = peek();
    ExprOp op = is_op(t, "-") ? ExprOp::Neg
                : (is_op(t, "~") || is_keyword(t, "NOT")) ? ExprOp::Not
                                                          : ExprOp::None;
    if (op == ExprOp::None) return parse_primary();
    std::size_t pos = next().pos;
    // A run such as ~~~~A recurses once per sign, so each sign counts as a nesting level.
    enter(pos);
    Part operand = parse_unary();
    leave();
    Part p;
    p.height = operand.height + 1;
    p.s.kind = Syntax::Kind::Unary;
    p.s.op = op;
    p.s.position = pos;
    p.s.children.push_back(std::move(operand.s));
    return p;
  }

  Part parse_primary() {
    const Token& t = peek();
    Part p;
    p.s.position = t.pos;
    switch (t.kind) {
      case Token::Kind::Number:
        p.s.kind = Syntax::Kind::Number;
        p.s.literal = number(t);
        next();
        return p;
      case Token::Kind::Text:
        p.s.kind = Syntax::Kind::Text;
        p.s.literal = Value(t.value);
        next();
        return p;
      case Token::Kind::Picture:
        p.s.kind = Syntax::Kind::Text;
        // The picture keeps its @, so @n10.2 and '@n10.2' give the same literal.
        p.s.literal = Value(t.text);
        next();
        return p;
      case Token::Kind::Name:
        // A reserved word falls through to the error below, as in A AND OR B.
        if (!is_reserved(t.text)) return name_or_call();
        break;
      case Token::Kind::Op:
        if (t.text == "(") {
          next();
          enter(t.pos);
          Part inner = parse_or();
          expect_close();
          leave();
          // Returns the inner part itself, so parentheses leave no trace in the tree beyond its
          // shape.
          return inner;
        }
        break;
      case Token::Kind::End:
        break;
    }
    throw Fail{t.pos, "expected an operand"};
  }

  void expect_close() {
    const Token& c = peek();
    if (!is_op(c, ")")) throw Fail{c.pos, "missing ')'"};
    next();
  }

  static Value number(const Token& t) {
    std::string_view s = t.text;
    // Eighteen digits always fit in 64 bits, so the result of from_chars needs no check. Longer
    // numbers and those with a point become decimals.
    if (s.find('.') == std::string_view::npos && s.size() <= 18) {
      std::int64_t v = 0;
      std::from_chars(s.data(), s.data() + s.size(), v);
      return Value(v);
    }
    std::optional<Dec> d;
    try {
      d = Dec::parse(s);
    } catch (const Overflow&) {
      d.reset();
    }
    // Reached both when parsing overflows and when it gives no value.
    if (!d) throw Fail{t.pos, "number too large"};
    return Value(*d);
  }

  Part name_or_call() {
    const Token& t = next();
    std::string_view name = t.text;
    std::size_t pos = t.pos;
    // An opening parenthesis decides between call and variable, so a variable may share its name
    // with a function.
    if (is_op(peek(), "(")) {
      const FunctionInfo* f = find_function(name);
      if (f == nullptr) throw Fail{pos, "unknown function '" + shown(name) + "'"};
      next();
      enter(pos);
      Part call;
      call.s.kind = Syntax::Kind::Call;
      call.s.position = pos;
      // The table's upper-case spelling is stored, so later code can compare function names
      // exactly.
      call.s.name = f->name;
      if (!is_op(peek(), ")")) {
        while (true) {
          Part arg = parse_or();
          // A call stands one level above its tallest argument.
          call.height = std::max(call.height, arg.height + 1);
          call.s.children.push_back(std::move(arg.s));
          if (!is_op(peek(), ",")) break;
          next();
        }
      }
      expect_close();
      leave();
      std::size_t n = call.s.children.size();
      // Checked here so that evaluation can index its arguments without testing how many there
      // are.
      if (n < f->min_args || n > f->max_args) {
        throw Fail{pos, std::string(f->name) + " takes " + arguments_text(*f)};
      }
      return call;
    }
    const Binding* b = b_.find(name);
    if (b == nullptr) {
      // TODAY without parentheses gets its own message, unless a variable of that name is bound.
      if (find_function(name) != nullptr) throw Fail{pos, "missing '(' after " + name_key(name)};
      throw Fail{pos, "unknown name '" + shown(name) + "'"};
    }
    Part p;
    p.s.kind = Syntax::Kind::Name;
    p.s.position = pos;
    p.s.name = std::string(name);
    // Copied because the pointer from find() holds only until the table changes.
    p.s.binding = *b;
    return p;
  }

  std::string_view text_;
  const Bindings& b_;
  std::vector<Token> toks_;
  std::size_t at_ = 0;
  int nesting_ = 0;
};

}  // namespace

// ---- expressions

Expression::Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
// Node is only declared in expr.hpp, and destroying a unique_ptr to it needs the full type, so the
// destructor and the moves are defined here.
Expression::~Expression() = default;

Expression::Compiled Expression::compile(std::string_view text, const Bindings& bindings) {
  Compiled result;
  Expression e;
  // Copied before parsing because the tokens view this string and not the caller's.
  e.text_ = std::string(text);
  bool all_blank = true;
  for (char c : text) {
    if (!blank(c)) {
      all_blank = false;
      break;
    }
  }
  // A blank text leaves root_ null, which eval() and test() treat as the empty expression.
  if (!all_blank) {
    try {
      Parser p(e.text_, bindings);
      e.syntax_ = std::make_unique<Syntax>(p.parse());
      e.root_ = expr_detail::build(*e.syntax_);
    } catch (const Fail& f) {
      result.error = ExprError{f.position, f.reason};
      return result;
    }
  }
  result.expression.emplace(std::move(e));
  return result;
}

Value Expression::eval() const {
  if (!root_) return Value();
  expr_detail::Scalar s;
  // The result may view a buffer inside a node that the next evaluation overwrites, so it is
  // turned into a Value at once.
  root_->eval(s);
  return expr_detail::to_value(s);
}

// Asks the root for its truth instead of going through eval(), so AND and OR can stop early and no
// Value is built for the result.
bool Expression::test() const { return !root_ || root_->truth(); }

// A blank text counts as success and yields the empty value; an error is set only when compiling
// fails.
Evaluated evaluate(std::string_view text, const Bindings& bindings) {
  Evaluated r;
  Expression::Compiled c = Expression::compile(text, bindings);
  if (!c) {
    r.error = c.error;
    return r;
  }
  r.value = c.expression->eval();
  return r;
}

}  // namespace klv::rt
