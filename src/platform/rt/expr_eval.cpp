// Expressions: the compiled nodes and their evaluation.
//
// Every node evaluates into a Scalar that views its text rather than owning it, so an
// evaluation allocates nothing for numbers, variables and literals; a node that
// computes a text keeps it in a buffer of its own, reused from one evaluation to the
// next. Comparisons of a numeric variable with a numeric literal, and of a text variable
// (or UPPER of one) with a quoted text, the most common tests of a filter, read the
// variable directly.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/date.hpp"
#include "platform/rt/expr_node.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klv::rt::expr_detail {

namespace {

// Texts computed by functions are kept below this length, so that no text can make
// an evaluation run away with memory (LEFT('x', 999999999)).
constexpr std::size_t kMaxText = 65535;

// Turns a syntax tree into nodes and evaluates them. build() walks the tree once and picks a node
// for each element, trying comparisons that read a variable directly before the general one; both
// kinds have to agree on the result. Evaluation then starts at the root: eval() fills a Scalar,
// while truth() answers yes or no and lets AND and OR stop early. A text in a Scalar may point
// into a variable, a literal or a buffer of the node that made it, so it holds only until that
// node runs again or the variable changes. Failures on data end as 0, an empty value or a real
// instead of leaving as exceptions.
int cmp3(auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); }

// Brings the library's orderings to -1, 0 or 1, the form holds() expects.
int ord(std::strong_ordering o) { return o < 0 ? -1 : (o > 0 ? 1 : 0); }

// Only spaces count here, unlike in the parser's blank(); an empty text is blank too.
bool text_blank(std::string_view t) {
  for (char c : t) {
    if (c != ' ') return false;
  }
  return true;
}

// A text read as a number. A digit text too long for a decimal is read as a real.
struct Num {
  // kind says which of i, d and r holds the number; the other two keep their defaults.
  Scalar::Kind kind = Scalar::Kind::Int;
  std::int64_t i = 0;
  Dec d;
  double r = 0;
  double real() const {
    return kind == Scalar::Kind::Int ? static_cast<double>(i)
           : kind == Scalar::Kind::Dec ? d.to_double()
                                       : r;
  }
  // Meant for Int and Dec only. Callers turn to real() first when kind is Real.
  Dec dec() const { return kind == Scalar::Kind::Int ? Dec(i) : d; }
};

Num text_number(std::string_view t) {
  Num n;
  try {
    n.kind = Scalar::Kind::Dec;
    n.d = to_number(t);
  } catch (const std::exception&) {
    // strtod needs a terminating zero, which a view does not promise, so the text is copied. It
    // reads as far as the text is a number and gives 0 when nothing can be read.
    std::string s(t);
    n.kind = Scalar::Kind::Real;
    n.r = std::strtod(s.c_str(), nullptr);
  }
  return n;
}

// Numbers keep their own kind, and only a text is parsed. The result for a text is Dec or Real,
// never Int.
Num number_of(const Scalar& s) {
  Num n;
  switch (s.kind) {
    case Scalar::Kind::Int: n.kind = s.kind; n.i = s.i; break;
    case Scalar::Kind::Dec: n.kind = s.kind; n.d = s.d; break;
    case Scalar::Kind::Real: n.kind = s.kind; n.r = s.r; break;
    case Scalar::Kind::Text: n = text_number(s.t); break;
  }
  return n;
}

// The framework's comparison: texts as texts (trailing blanks ignored), anything else
// as numbers, exactly unless a real takes part.
int compare(const Scalar& a, const Scalar& b) {
  // Settles the most frequent pairing before any conversion.
  if (a.kind == Scalar::Kind::Int && b.kind == Scalar::Kind::Int) return cmp3(a.i, b.i);
  // Two texts are never compared as numbers, so '10' sorts before '9', whereas 10 against '9' is a
  // numeric comparison.
  if (a.is_text() && b.is_text()) return ord(text_compare(a.t, b.t));
  Num x = number_of(a), y = number_of(b);
  // One real makes the whole comparison real, because dec() has no value to give for it.
  if (x.kind == Scalar::Kind::Real || y.kind == Scalar::Kind::Real) {
    double p = x.real(), q = y.real();
    return p < q ? -1 : (p > q ? 1 : 0);
  }
  if (x.kind == Scalar::Kind::Int && y.kind == Scalar::Kind::Int) return cmp3(x.i, y.i);
  return ord(Dec::cmp(x.dec(), y.dec()));
}

// Reads the -1, 0 or 1 of a comparison as the answer to op.
bool holds(ExprOp op, int c) {
  switch (op) {
    case ExprOp::Eq: return c == 0;
    case ExprOp::Ne: return c != 0;
    case ExprOp::Lt: return c < 0;
    case ExprOp::Le: return c <= 0;
    case ExprOp::Gt: return c > 0;
    case ExprOp::Ge: return c >= 0;
    default: return false;
  }
}

// The operator for swapped sides, not its negation: 5 < X is asked as X > 5, and = and <> stay as
// they are.
ExprOp flipped(ExprOp op) {
  switch (op) {
    case ExprOp::Lt: return ExprOp::Gt;
    case ExprOp::Le: return ExprOp::Ge;
    case ExprOp::Gt: return ExprOp::Lt;
    case ExprOp::Ge: return ExprOp::Le;
    default: return op;
  }
}

// Relies on Eq to Ge standing together in ExprOp, so a new operator must not be placed between
// them unless it is a comparison.
bool is_comparison(ExprOp op) { return op >= ExprOp::Eq && op <= ExprOp::Ge; }

// Whole numbers, saturated at the ends of the range; what is not a number is 0.
std::int64_t to_int(const Scalar& s) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  Num n = number_of(s);
  switch (n.kind) {
    case Scalar::Kind::Int: return n.i;
    case Scalar::Kind::Dec:
      try {
        return n.d.to_int64();
      } catch (const std::exception&) {
        // The number lies outside 64 bits, so its sign tells which end of the range it passed.
        return n.d.sign() < 0 ? kMin : kMax;
      }
    default:
      // NaN has to be caught first: it fails both range tests below, and converting it to an
      // integer is undefined.
      if (std::isnan(n.r)) return 0;
      // The limit lies a little under 2 to the 63rd, about 9.223e18, so what reaches the cast
      // fits. The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
      if (n.r >= 9.2e18) return kMax;
      if (n.r <= -9.2e18) return kMin;
      return static_cast<std::int64_t>(n.r);
  }
}

// Narrows in two steps, so a value too large for a Long is held at its limit instead of wrapping
// into an unrelated date or number.
Long to_long(const Scalar& s) {
  std::int64_t v = to_int(s);
  if (v > std::numeric_limits<Long>::max()) return std::numeric_limits<Long>::max();
  if (v < std::numeric_limits<Long>::min()) return std::numeric_limits<Long>::min();
  return static_cast<Long>(v);
}

// The text of a value: a text as it is, a number as plain number text kept in scratch.
std::string_view text_of(const Scalar& s, std::string& scratch) {
  // The view points into the Scalar's text or into scratch, so both must stay unchanged while it
  // is used. Two operands need two scratch strings.
  switch (s.kind) {
    case Scalar::Kind::Text: return s.t;
    case Scalar::Kind::Int: scratch = format_number(s.i); break;
    case Scalar::Kind::Dec: scratch = format_number(s.d); break;
    case Scalar::Kind::Real: scratch = format_number(s.r); break;
  }
  return scratch;
}

// The fallback for arithmetic that failed: when the value cannot give a real directly, its text is
// read as far as it is a number.
double safe_real(const Value& v) {
  try {
    return v.as_real();
  } catch (const std::exception&) {
    return std::strtod(v.as_text().c_str(), nullptr);
  }
}

void keep_text(std::string& buf, std::string_view s) {
  // assign() reuses the buffer's capacity, which is what keeps repeated evaluations from
  // allocating.
  buf.assign(s.substr(0, std::min(s.size(), kMaxText)));
}

// ---- leaves

class Literal final : public Node {
public:
  // s_ may view the text held in v_, so a Literal must stay where it was created; literal() places
  // it on the heap.
  explicit Literal(Value v) : v_(std::move(v)) { from_value(v_, s_); }
  void eval(Scalar& out) const override { out = s_; }
  bool truth() const override { return truth_; }
  const Scalar& scalar() const { return s_; }
  // The truth of a constant is worked out once. truth_ is false until this has run, which is why
  // nodes are made through literal().
  void finish() { truth_ = truthy(s_); }

private:
  Value v_;
  Scalar s_;
  bool truth_ = false;
};

std::unique_ptr<Node> literal(Value v) {
  auto n = std::make_unique<Literal>(std::move(v));
  n->finish();
  return n;
}

// A fixed-width text, read at its full width with its padding. The node keeps only the address, so
// the variable must live as long as the expression.
class TextField final : public Node {
public:
  TextField(const char* p, std::size_t n) : p_(p), n_(n) {}
  void eval(Scalar& out) const override { out.set_text(std::string_view(p_, n_)); }
  bool truth() const override { return !text_blank(std::string_view(p_, n_)); }

private:
  const char* p_;
  std::size_t n_;
};

// A zero-terminated text in a buffer of fixed size. Its length is measured at each evaluation
// because the variable may have changed since.
class CTextField final : public Node {
public:
  // The last byte is left for the terminator. The test keeps a size of 0 from wrapping to a huge
  // length.
  CTextField(const char* p, std::size_t size) : p_(p), cap_(size > 0 ? size - 1 : 0) {}
  void eval(Scalar& out) const override { out.set_text(view()); }
  bool truth() const override { return !text_blank(view()); }

private:
  std::string_view view() const { return std::string_view(p_, ::strnlen(p_, cap_)); }
  const char* p_;
  std::size_t cap_;
};

// Reads the variable afresh each time and widens it to 64 bits, so integers of different sizes and
// signs meet as one type.
template <class T>
class IntField final : public Node {
public:
  explicit IntField(const void* p) : p_(static_cast<const T*>(p)) {}
  void eval(Scalar& out) const override { out.set_int(static_cast<std::int64_t>(*p_)); }
  bool truth() const override { return *p_ != 0; }
  const T* ptr() const { return p_; }

private:
  const T* p_;
};

// The variable holds whole units and places gives the scale: 1234 with 2 places is 12.34.
template <class Rep>
class DecField final : public Node {
public:
  DecField(const void* p, int places) : p_(static_cast<const Rep*>(p)), places_(places) {}
  void eval(Scalar& out) const override {
    out.set_dec(Dec::from_parts(static_cast<Int128>(*p_), places_));
  }
  // The scale cannot turn zero into something else, so the units alone decide.
  bool truth() const override { return *p_ != 0; }

private:
  const Rep* p_;
  int places_;
};

class RealField final : public Node {
public:
  explicit RealField(const void* p) : p_(static_cast<const double*>(p)) {}
  void eval(Scalar& out) const override { out.set_real(*p_); }
  bool truth() const override { return *p_ != 0; }

private:
  const double* p_;
};

// Any other variable, read through its Ref.
class RefField final : public Node {
public:
  explicit RefField(Ref r) : r_(r) {}
  void eval(Scalar& out) const override {
    try {
      v_ = r_.get();
    } catch (const std::exception&) {
      // A variable that cannot be read counts as 0, so one bad field does not stop the evaluation.
      v_ = Value(std::int64_t{0});
    }
    from_value(v_, out);
  }

private:
  Ref r_;
  // Kept in the node because the Scalar may view its text after eval() has returned.
  mutable Value v_;
};

// Calls the bound function at each evaluation, and once for each place the name stands in the
// text; nothing is remembered between them.
class Computed final : public Node {
public:
  explicit Computed(std::shared_ptr<const std::function<Value()>> f) : f_(std::move(f)) {}
  void eval(Scalar& out) const override {
    try {
      v_ = (*f_)();
    } catch (const std::exception&) {
      // A function that throws yields the empty value, which tests as false.
      v_ = Value();
    }
    from_value(v_, out);
  }

private:
  std::shared_ptr<const std::function<Value()>> f_;
  mutable Value v_;
};

// ---- logic

class And final : public Node {
public:
  explicit And(std::vector<std::unique_ptr<Node>> k) : k_(std::move(k)) {}
  void eval(Scalar& out) const override { out.set_int(truth() ? 1 : 0); }
  bool truth() const override {
    // Stops at the first operand that is false, so those after it are not read and their functions
    // are not called. The order written in the text is the order of testing.
    for (const auto& n : k_) {
      if (!n->truth()) return false;
    }
    return true;
  }

private:
  std::vector<std::unique_ptr<Node>> k_;
};

class Or final : public Node {
public:
  explicit Or(std::vector<std::unique_ptr<Node>> k) : k_(std::move(k)) {}
  void eval(Scalar& out) const override { out.set_int(truth() ? 1 : 0); }
  bool truth() const override {
    // Stops at the first operand that is true; later ones are not evaluated.
    for (const auto& n : k_) {
      if (n->truth()) return true;
    }
    return false;
  }

private:
  std::vector<std::unique_ptr<Node>> k_;
};

class Xor final : public Node {
public:
  Xor(std::unique_ptr<Node> a, std::unique_ptr<Node> b) : a_(std::move(a)), b_(std::move(b)) {}
  void eval(Scalar& out) const override { out.set_int(truth() ? 1 : 0); }
  // Needs both sides, so neither is skipped. It compares their truth and not their values: 2 XOR 3
  // is false because both are true.
  bool truth() const override { return a_->truth() != b_->truth(); }

private:
  std::unique_ptr<Node> a_, b_;
};

// Works on truth, so NOT 5 is 0 and NOT of a blank text is 1.
class Not final : public Node {
public:
  explicit Not(std::unique_ptr<Node> a) : a_(std::move(a)) {}
  void eval(Scalar& out) const override { out.set_int(truth() ? 1 : 0); }
  bool truth() const override { return !a_->truth(); }

private:
  std::unique_ptr<Node> a_;
};

// ---- comparisons

class Compare final : public Node {
public:
  Compare(ExprOp op, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
      : op_(op), a_(std::move(a)), b_(std::move(b)) {}
  void eval(Scalar& out) const override { out.set_int(truth() ? 1 : 0); }
  bool truth() const override {
    // Each side is a different node with buffers of its own, so the text viewed by x survives the
    // evaluation of b_.
    Scalar x, y;
    a_->eval(x);
    b_->eval(y);
    return holds(op_, compare(x, y));
  }

private:
  ExprOp op_;
  std::unique_ptr<Node> a_, b_;
};

// An integer variable against a whole-number literal.
template <class T>
class CompareIntConst final : public Node {
public:
  CompareIntConst(ExprOp op, const void* p, std::int64_t c)
      : op_(op), p_(static_cast<const T*>(p)), c_(c) {}
  void eval(Scalar& out) const override { out.set_int(truth() ? 1 : 0); }
  // Both sides are 64 bits wide before they are compared, so a negative constant is handled
  // correctly against an unsigned variable.
  bool truth() const override { return holds(op_, cmp3(static_cast<std::int64_t>(*p_), c_)); }

private:
  ExprOp op_;
  const T* p_;
  std::int64_t c_;
};

// A decimal variable against a literal that is exact at the variable's places:
// the stored units are compared with the literal's units.
template <class Rep>
class CompareDecConst final : public Node {
public:
  // For a variable with 2 places, the literal 12.5 arrives here as 1250 units. Int128 holds the
  // stored units of either width.
  CompareDecConst(ExprOp op, const void* p, Int128 units)
      : op_(op), p_(static_cast<const Rep*>(p)), c_(units) {}
  void eval(Scalar& out) const override { out.set_int(truth() ? 1 : 0); }
  bool truth() const override { return holds(op_, cmp3(static_cast<Int128>(*p_), c_)); }

private:
  ExprOp op_;
  const Rep* p_;
  Int128 c_;
};

// A text variable, or UPPER of one, against a text literal, compared in place as texts
// compare (trailing blanks ignored, bytes unsigned; UPPER as to_upper), without copying
// the variable.
unsigned char upper_byte(unsigned char c) {
  // Filled once, on first use, from to_upper itself, so the result matches UPPER. An unsigned char
  // covers exactly its 256 entries.
  static const auto table = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(to_upper(static_cast<char>(i)));
    return t;
  }();
  return table[c];
}

// Upper folds the variable's bytes, CStr ends it at its terminator. Both are settled at compile
// time, so the byte loop does not test them. The literal is compared as written, which means
// UPPER(X)='ca' never holds.
template <bool Upper, bool CStr>
class CompareTextConst final : public Node {
public:
  CompareTextConst(ExprOp op, const char* p, std::size_t size, std::string c)
      : op_(op), p_(p), n_(CStr ? (size > 0 ? size - 1 : 0) : size), c_(std::move(c)) {}
  void eval(Scalar& out) const override { out.set_int(truth() ? 1 : 0); }
  bool truth() const override {
    const std::size_t a = CStr ? ::strnlen(p_, n_) : n_;
    const std::size_t b = c_.size();
    // Goes to the longer of the two lengths and reads blanks past the end of the shorter, so 'CA'
    // equals a five-byte field holding CA and three spaces.
    const std::size_t n = std::max(a, b);
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char x = i < a ? static_cast<unsigned char>(p_[i]) : ' ';
      if constexpr (Upper) x = upper_byte(x);
      const unsigned char y = i < b ? static_cast<unsigned char>(c_[i]) : ' ';
      // The first differing byte settles the order, compared unsigned so that accented letters
      // sort after the ASCII ones.
      if (x != y) return holds(op_, x < y ? -1 : 1);
    }
    return holds(op_, 0);
  }

private:
  ExprOp op_;
  const char* p_;
  std::size_t n_;
  std::string c_;
};

// ---- arithmetic and joining

Value arithmetic(ExprOp op, const Value& a, const Value& b) {
  // The operators of Value are tried first, and reals serve only when one of them throws. Callers
  // pass Add, Sub, Mul, Div or Mod, so the default branch is Mod.
  try {
    switch (op) {
      case ExprOp::Add: return a + b;
      case ExprOp::Sub: return a - b;
      case ExprOp::Mul: return a * b;
      case ExprOp::Div: return a / b;
      default: return a % b;
    }
  } catch (const std::exception&) {
    // A result too large for a decimal is carried as a real.
    double x = safe_real(a), y = safe_real(b);
    switch (op) {
      case ExprOp::Add: return Value(x + y);
      case ExprOp::Sub: return Value(x - y);
      case ExprOp::Mul: return Value(x * y);
      // The real path needs its own test for zero, as a floating-point division would give
      // infinity or NaN.
      case ExprOp::Div: return Value(y == 0 ? 0.0 : x / y);
      default: return Value(y == 0 ? 0.0 : std::fmod(x, y));
    }
  }
}

// Handles + - * / and %. The result stays in v_ or buf_ because the Scalar handed back may view
// it.
class Arithmetic final : public Node {
public:
  Arithmetic(ExprOp op, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
      : op_(op), a_(std::move(a)), b_(std::move(b)) {}
  void eval(Scalar& out) const override {
    Scalar x, y;
    a_->eval(x);
    b_->eval(y);
    // Has to come before the numeric path: '1' + '2' is the text 12, while '1' + 2 goes on to
    // arithmetic().
    if (op_ == ExprOp::Add && x.is_text() && y.is_text()) {  // + joins two texts
      buf_.assign(x.t.substr(0, std::min(x.t.size(), kMaxText)));
      // The first text was cut to kMaxText, so this subtraction cannot go below zero.
      buf_.append(y.t.substr(0, std::min(y.t.size(), kMaxText - buf_.size())));
      out.set_text(buf_);
      return;
    }
    v_ = arithmetic(op_, to_value(x), to_value(y));
    from_value(v_, out);
  }

private:
  ExprOp op_;
  std::unique_ptr<Node> a_, b_;
  mutable Value v_;
  mutable std::string buf_;
};

class Negate final : public Node {
public:
  explicit Negate(std::unique_ptr<Node> a) : a_(std::move(a)) {}
  void eval(Scalar& out) const override {
    Scalar x;
    a_->eval(x);
    // Negation is 0 - x, so it shares the fallback to a real when the result does not fit.
    v_ = arithmetic(ExprOp::Sub, Value(std::int64_t{0}), to_value(x));
    from_value(v_, out);
  }

private:
  std::unique_ptr<Node> a_;
  mutable Value v_;
};

// Unlike +, this joins whatever it is given: a number is written as text first, so 1 & 2 gives 12
// as a text.
class Concat final : public Node {
public:
  Concat(std::unique_ptr<Node> a, std::unique_ptr<Node> b) : a_(std::move(a)), b_(std::move(b)) {}
  void eval(Scalar& out) const override {
    Scalar x, y;
    a_->eval(x);
    b_->eval(y);
    // Each side has its own scratch string; with a shared one, writing the second number would
    // overwrite the first.
    std::string_view p = text_of(x, sx_);
    std::string_view q = text_of(y, sy_);
    buf_.assign(p.substr(0, std::min(p.size(), kMaxText)));
    buf_.append(q.substr(0, std::min(q.size(), kMaxText - buf_.size())));
    out.set_text(buf_);
  }

private:
  std::unique_ptr<Node> a_, b_;
  mutable std::string buf_, sx_, sy_;
};

// ---- functions

enum class Fn : std::uint8_t {
  Upper, Lower, Clip, Left, Right, Sub, Instring, Inlist, Int, Abs, Round, Numeric, Val,
  Chr, Len, Today, Year, Month, Day, Date, Clock, Format, Deformat, Choose
};

struct FnName {
  const char* name;
  Fn fn;
};
// Links a function's name to its operation. build() looks up the upper-case name the parser
// stored, so the spelling must be the same as in kFunctions.
constexpr FnName kFnNames[] = {
    {"UPPER", Fn::Upper},     {"LOWER", Fn::Lower},       {"CLIP", Fn::Clip},
    {"LEFT", Fn::Left},       {"RIGHT", Fn::Right},       {"SUB", Fn::Sub},
    {"INSTRING", Fn::Instring}, {"INLIST", Fn::Inlist},   {"INT", Fn::Int},
    {"ABS", Fn::Abs},         {"ROUND", Fn::Round},       {"NUMERIC", Fn::Numeric},
    {"VAL", Fn::Val},         {"CHR", Fn::Chr},           {"LEN", Fn::Len},
    {"TODAY", Fn::Today},     {"YEAR", Fn::Year},         {"MONTH", Fn::Month},
    {"DAY", Fn::Day},         {"DATE", Fn::Date},         {"CLOCK", Fn::Clock},
    {"FORMAT", Fn::Format},   {"DEFORMAT", Fn::Deformat}, {"CHOOSE", Fn::Choose},
};

// A function call with its arguments. Argument values, number texts and the result live in mutable
// members that are reused, so evaluating the same call inside itself would overwrite them.
class Call final : public Node {
public:
  // k_ is declared before args_ and scratch_, so it is filled first and its size is the real
  // count; args is already empty by then. The slots are made once and stay for the node's life.
  Call(Fn fn, std::vector<std::unique_ptr<Node>> args, bool choose_by_condition)
      : fn_(fn), k_(std::move(args)), args_(k_.size()), scratch_(k_.size()),
        by_condition_(choose_by_condition) {}

  // A function never throws on data: what cannot be worked out gives 0.
  void eval(Scalar& out) const override {
    try {
      compute(out);
    } catch (const std::exception&) {
      out.set_int(0);
    }
  }

private:
  void compute(Scalar& out) const {
    // CHOOSE and INLIST leave before the loop below because they evaluate no more arguments than
    // they need.
    if (fn_ == Fn::Choose) return choose(out);
    if (fn_ == Fn::Inlist) return inlist(out);
    // The other functions need their arguments in full. The parser has checked the count, so the
    // cases below use fixed indexes, and test the size only for optional arguments.
    for (std::size_t i = 0; i < k_.size(); ++i) k_[i]->eval(args_[i]);
    switch (fn_) {
      case Fn::Upper:
      case Fn::Lower: {
        // Copied first, so changing the letters in place does not touch the variable.
        keep_text(buf_, text(0));
        for (char& c : buf_) c = fn_ == Fn::Upper ? to_upper(c) : to_lower(c);
        return out.set_text(buf_);
      }
      case Fn::Clip: {
        std::string_view t = text(0);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        // A text is only shortened, so its view can be handed on without a copy.
        if (args_[0].is_text()) return out.set_text(t);
        keep_text(buf_, t);
        return out.set_text(buf_);
      }
      case Fn::Left:
      case Fn::Right: {
        std::string_view t = text(0);
        if (k_.size() == 1) {
          keep_text(buf_, fn_ == Fn::Left ? left(t) : right(t));
        } else {
          // Limited before the call, so the functions below are never asked for more than kMaxText
          // characters.
          std::size_t n = length(1);
          keep_text(buf_, fn_ == Fn::Left ? left(t, n) : right(t, n));
        }
        return out.set_text(buf_);
      }
      case Fn::Sub: {
        // Characters start .. start+len-1 that lie in the text, worked out here in a
        // range wide enough for any pair of 64-bit arguments.
        std::string_view t = text(0);
        // SUB('ABCDEF',3,2) has start 3 and last 4 and gives CD. SUB('ABCDEF',0,3) covers places 0
        // to 2, of which 1 and 2 exist, and gives AB.
        Int128 start = to_int(args_[1]);
        // Without a length the part runs to the end of the text.
        Int128 last = k_.size() == 2 ? static_cast<Int128>(t.size()) : start + to_int(args_[2]) - 1;
        Int128 first = std::max<Int128>(start, 1);
        last = std::min<Int128>(last, static_cast<Int128>(t.size()));
        // Covers an empty text, a length of 0 or less and a start beyond the end; without it the
        // subtraction below would wrap.
        if (first > last) return out.set_text(std::string_view());
        return out.set_text(t.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
      }
      case Fn::Instring:
        return out.set_int(position());
      case Fn::Int:
      case Fn::Abs:
      case Fn::Round:
        return number_function(out);
      case Fn::Numeric:
        // A number is numeric by its kind; only a text has to be examined.
        return out.set_int(!args_[0].is_text() || is_numeric(args_[0].t) ? 1 : 0);
      case Fn::Val:
        return out.set_int(val(text(0)));
      case Fn::Chr: {
        // Brings any code into 0 to 255: 321 becomes 65, and -1, whose remainder is -1, becomes
        // 255.
        std::int64_t code = to_int(args_[0]) % 256;
        buf_ = chr(static_cast<int>(code < 0 ? code + 256 : code));
        return out.set_text(buf_);
      }
      case Fn::Len:
        // Counts bytes with the padding, so a fixed-width field gives its full width unless CLIP
        // is applied first.
        return out.set_int(static_cast<std::int64_t>(text(0).size()));
      case Fn::Today:
        return out.set_int(today());
      case Fn::Clock:
        return out.set_int(klv::rt::clock());
      case Fn::Year:
        // The date functions take a Long, so an oversized argument is held at the limit by
        // to_long() before it gets here.
        return out.set_int(year(to_long(args_[0])));
      case Fn::Month:
        return out.set_int(month(to_long(args_[0])));
      case Fn::Day:
        return out.set_int(day(to_long(args_[0])));
      case Fn::Date:
        return out.set_int(date(to_long(args_[0]), to_long(args_[1]), to_long(args_[2])));
      case Fn::Format: {
        std::string_view pic = text(1);
        Value v = to_value(args_[0]);
        int width = picture_width(pic);
        // The width is checked before formatting, so a picture without a usable width, or with a
        // huge one, gives the value's plain text instead.
        if (width <= 0 || static_cast<std::size_t>(width) > kMaxText) {
          keep_text(buf_, v.as_text());
        } else {
          keep_text(buf_, format(v, pic));
        }
        return out.set_text(buf_);
      }
      case Fn::Deformat: {
        std::string_view t = text(0);
        if (k_.size() == 2) {
          v_ = deformat(t, text(1));
        } else {
          // Without a picture everything but digits, points and minus signs is dropped: $1,234.50
          // is read as 1234.50.
          v_ = Value(to_number_or_zero(keep_chars(t, "0123456789.-")));
        }
        return from_value(v_, out);
      }
      // Both were handled before the switch; they are listed so that it names each function.
      case Fn::Inlist:
      case Fn::Choose:
        break;
    }
  }

  static Dec to_number_or_zero(std::string_view t) {
    // Caught here and not left to eval(), so that DEFORMAT still returns a decimal when the
    // characters kept do not form a number.
    try {
      return to_number(t);
    } catch (const std::exception&) {
      return Dec();
    }
  }

  // Each argument has its own scratch string, so two numeric arguments can be viewed as text side
  // by side.
  std::string_view text(std::size_t i) const { return text_of(args_[i], scratch_[i]); }

  // INSTRING(needle, text, step, start): the first position start + k * step (k >= 0)
  // where the needle occurs, or 0. The start is first moved to the first such position
  // inside the text, so that far-off arguments cost nothing.
  std::int64_t position() const {
    std::string_view needle = text(0);
    std::string_view hay = text(1);
    // An empty needle counts as not found. The length test also keeps the subtraction for last
    // from wrapping.
    if (needle.empty() || needle.size() > hay.size()) return 0;
    // Kept in 128 bits, so adding a step to a start near the end of the 64-bit range cannot
    // overflow.
    Int128 step = k_.size() > 2 ? to_int(args_[2]) : 1;
    Int128 start = k_.size() > 3 ? to_int(args_[3]) : 1;
    // A step of 0 would test the same place forever.
    if (step == 0) step = 1;
    // The last place where the needle still fits: 3 characters in a text of 10 can start at 8 at
    // the latest.
    Int128 last = static_cast<Int128>(hay.size() - needle.size()) + 1;
    // Rounds the number of steps up. From start -5 with step 3, two steps lead to 1, the first
    // place inside the text.
    if (step > 0 && start < 1) start += ((1 - start + step - 1) / step) * step;
    // The same from the other side: from start 10 with step -3 and last 8, one step leads to 7.
    if (step < 0 && start > last) start -= ((start - last - step - 1) / -step) * -step;
    // Testing both bounds lets one loop serve both directions, and a start that moves away from
    // the text ends it at once.
    for (Int128 p = start; p >= 1 && p <= last; p += step) {
      if (hay.compare(static_cast<std::size_t>(p - 1), needle.size(), needle) == 0) {
        return static_cast<std::int64_t>(p);
      }
    }
    return 0;
  }

  std::size_t length(std::size_t i) const {
    std::int64_t n = to_int(args_[i]);
    if (n < 0) return 0;
    // Capped before the cast, so a huge count cannot become a huge length.
    return static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(kMaxText)));
  }

  // INLIST(x, v1, v2, ...): the position of the first value equal to x, or 0.
  void inlist(Scalar& out) const {
    k_[0]->eval(args_[0]);
    for (std::size_t i = 1; i < k_.size(); ++i) {
      k_[i]->eval(args_[i]);
      // Uses the same rules as the = operator. The searched value sits at index 0, so i is already
      // the 1-based position. Values after the first match are not evaluated.
      if (compare(args_[0], args_[i]) == 0) return out.set_int(static_cast<std::int64_t>(i));
    }
    out.set_int(0);
  }

  // CHOOSE(n, v1, v2, ...): the n-th value, the last one when n is out of range.
  // CHOOSE(condition, a, b): a when the condition holds, b otherwise.
  void choose(Scalar& out) const {
    std::size_t pick;
    std::size_t values = k_.size() - 1;
    if (by_condition_) {
      // build() sets the flag only for calls with three arguments, so indexes 1 and 2 both exist.
      pick = k_[0]->truth() ? 1 : 2;
    } else {
      k_[0]->eval(args_[0]);
      std::int64_t n = to_int(args_[0]);
      // CHOOSE(5,'a','b') has two values, so 5 is out of range and the second is taken; 0 and
      // negative numbers end there too.
      pick = (n >= 1 && static_cast<std::size_t>(n) <= values) ? static_cast<std::size_t>(n) : values;
    }
    // Only the chosen value is evaluated, straight into the caller's Scalar; the others are never
    // read.
    k_[pick]->eval(out);
  }

  void number_function(Scalar& out) const {
    Num n = number_of(args_[0]);
    try {
      if (fn_ == Fn::Round) {
        Num step = number_of(args_[1]);
        // One real operand makes the rounding real; otherwise it stays decimal and exact.
        if (n.kind == Scalar::Kind::Real || step.kind == Scalar::Kind::Real) {
          return out.set_real(round(n.real(), step.real()));
        }
        return out.set_dec(round(n.dec(), step.dec()));
      }
      switch (n.kind) {
        case Scalar::Kind::Int:
          if (fn_ == Fn::Int) return out.set_int(n.i);
          // The lowest 64-bit number has no positive counterpart in 64 bits, so its absolute value
          // is given as a decimal.
          if (n.i == std::numeric_limits<std::int64_t>::min()) return out.set_dec(abs(Dec(n.i)));
          return out.set_int(n.i < 0 ? -n.i : n.i);
        case Scalar::Kind::Dec:
          return out.set_dec(fn_ == Fn::Int ? int_part(n.d) : abs(n.d));
        default:
          return out.set_real(fn_ == Fn::Int ? std::trunc(n.r) : std::fabs(n.r));
      }
    } catch (const std::exception&) {
      // The decimal result did not fit, so the same operation is repeated on reals.
      double x = n.real();
      if (fn_ == Fn::Round) {
        double step = number_of(args_[1]).real();
        // Rounds to a multiple of step: 27 with step 10 is 2.7 steps, rounded to 3, which gives
        // 30. A step of 0 leaves the number unchanged.
        return out.set_real(step == 0 ? x : std::round(x / step) * step);
      }
      return out.set_real(fn_ == Fn::Int ? std::trunc(x) : std::fabs(x));
    }
  }

  Fn fn_;
  std::vector<std::unique_ptr<Node>> k_;
  mutable std::vector<Scalar> args_;
  mutable std::vector<std::string> scratch_;
  mutable std::string buf_;
  mutable Value v_;
  bool by_condition_;
};

// ---- building

std::unique_ptr<Node> field(const Binding& b) {
  // Tested first because a computed binding has an empty Ref, whose type and pointer mean nothing.
  if (b.computed()) return std::make_unique<Computed>(b.compute);
  const Ref& r = b.ref;
  // The storage type picks a node that reads the memory directly, so each type must be matched
  // with the C++ type it is stored as.
  switch (r.type) {
    case Ref::Type::Text: return std::make_unique<TextField>(static_cast<const char*>(r.ptr), r.size);
    case Ref::Type::CText: return std::make_unique<CTextField>(static_cast<const char*>(r.ptr), r.size);
    case Ref::Type::Byte: return std::make_unique<IntField<Byte>>(r.ptr);
    case Ref::Type::Short: return std::make_unique<IntField<Short>>(r.ptr);
    case Ref::Type::UShort: return std::make_unique<IntField<UShort>>(r.ptr);
    case Ref::Type::Long:
    case Ref::Type::Date:
    case Ref::Type::Time: return std::make_unique<IntField<Long>>(r.ptr);
    case Ref::Type::ULong: return std::make_unique<IntField<ULong>>(r.ptr);
    case Ref::Type::Real: return std::make_unique<RealField>(r.ptr);
    case Ref::Type::Decimal:
      // A decimal is stored in 128 or 64 bits, and reading it at the wrong width would take in
      // bytes of its neighbours or drop some of its own.
      if (r.wide) return std::make_unique<DecField<Int128>>(r.ptr, r.places);
      return std::make_unique<DecField<std::int64_t>>(r.ptr, r.places);
    case Ref::Type::SReal: break;
  }
  // What has no direct reader goes through Ref::get(), which works for it but builds a Value at
  // each evaluation.
  return std::make_unique<RefField>(r);
}

// The numeric value of a literal (a number, or a negated number), if it is one.
std::optional<Value> numeric_literal(const Syntax& s) {
  if (s.kind == Syntax::Kind::Number) return s.literal;
  // Recurses through repeated signs, so -5 and - -5 are both constants and X = -5 can still read
  // the variable directly.
  if (s.kind == Syntax::Kind::Unary && s.op == ExprOp::Neg) {
    if (auto v = numeric_literal(s.children[0])) {
      Value n = arithmetic(ExprOp::Sub, Value(std::int64_t{0}), *v);
      // A negation that ended as a real is not taken as a literal, since the direct comparisons
      // handle only Int and Dec.
      if (n.is_int() || n.is_dec()) return n;
    }
  }
  return std::nullopt;
}

template <class T>
std::unique_ptr<Node> int_compare(ExprOp op, const void* p, const Value& c) {
  std::int64_t v;
  if (c.is_int()) {
    v = c.int_ref();
  } else {
    const Dec& d = c.dec_ref();
    // A fraction cannot be compared as a whole number: X = 5.0 goes on with 5, while X < 1.5
    // returns nullptr and is left to the general node.
    if (Dec::cmp(int_part(d), d) != 0) return nullptr;
    try {
      v = d.to_int64();
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  return std::make_unique<CompareIntConst<T>>(op, p, v);
}

// A comparison of a variable with a numeric literal that can read the variable
// directly, or nullptr.
std::unique_ptr<Node> fast_compare(ExprOp op, const Syntax& var, const Value& c) {
  // Only a bound variable has an address to read; a computed name has to be called each time.
  if (var.kind != Syntax::Kind::Name || var.binding.computed()) return nullptr;
  const Ref& r = var.binding.ref;
  switch (r.type) {
    case Ref::Type::Byte: return int_compare<Byte>(op, r.ptr, c);
    case Ref::Type::Short: return int_compare<Short>(op, r.ptr, c);
    case Ref::Type::UShort: return int_compare<UShort>(op, r.ptr, c);
    case Ref::Type::Long:
    case Ref::Type::Date:
    case Ref::Type::Time: return int_compare<Long>(op, r.ptr, c);
    case Ref::Type::ULong: return int_compare<ULong>(op, r.ptr, c);
    case Ref::Type::Decimal: {
      Dec d = c.is_int() ? Dec(c.int_ref()) : c.dec_ref();
      Int128 units;
      try {
        units = d.units(r.places);
        // Converts back to see whether the literal is exact at the variable's places. 1.005
        // against 2 places does not come back equal, so the general node compares it in full.
        if (Dec::cmp(Dec::from_parts(units, r.places), d) != 0) return nullptr;
      } catch (const std::exception&) {
        return nullptr;
      }
      if (r.wide) return std::make_unique<CompareDecConst<Int128>>(op, r.ptr, units);
      return std::make_unique<CompareDecConst<std::int64_t>>(op, r.ptr, units);
    }
    // A text or real variable needs a conversion that compare() carries out.
    default: return nullptr;
  }
}

// A text variable or UPPER(text variable) against a text literal, or nullptr.
std::unique_ptr<Node> text_compare_const(ExprOp op, const Syntax& var, const Syntax& lit) {
  if (lit.kind != Syntax::Kind::Text || !lit.literal.is_text()) return nullptr;
  const Syntax* v = &var;
  // Only UPPER is recognised, because CompareTextConst can fold bytes as it reads them; other
  // calls have to be evaluated.
  const bool up = var.kind == Syntax::Kind::Call && var.name == "UPPER" && var.children.size() == 1;
  if (up) v = &var.children[0];
  if (v->kind != Syntax::Kind::Name || v->binding.computed()) return nullptr;
  const Ref& r = v->binding.ref;
  const auto* p = static_cast<const char*>(r.ptr);
  // A copy of the literal goes into the node, which then does not depend on the tree.
  std::string c = lit.literal.text_ref();
  if (r.type == Ref::Type::Text) {
    if (up) return std::make_unique<CompareTextConst<true, false>>(op, p, r.size, std::move(c));
    return std::make_unique<CompareTextConst<false, false>>(op, p, r.size, std::move(c));
  }
  if (r.type == Ref::Type::CText) {
    if (up) return std::make_unique<CompareTextConst<true, true>>(op, p, r.size, std::move(c));
    return std::make_unique<CompareTextConst<false, true>>(op, p, r.size, std::move(c));
  }
  return nullptr;
}

std::unique_ptr<Node> build_compare(const Syntax& s) {
  const Syntax& a = s.children[0];
  const Syntax& b = s.children[1];
  // The literal may stand on either side. When it is on the left the operator is flipped, so 5 < X
  // and X > 5 build the same node.
  if (auto c = numeric_literal(b)) {
    if (auto n = fast_compare(s.op, a, *c)) return n;
  } else if (auto c2 = numeric_literal(a)) {
    if (auto n = fast_compare(flipped(s.op), b, *c2)) return n;
  }
  if (auto n = text_compare_const(s.op, a, b)) return n;
  if (auto n = text_compare_const(flipped(s.op), b, a)) return n;
  // Two constants, two variables and computed values end here, as does a literal that is not exact
  // for the variable.
  return std::make_unique<Compare>(s.op, build(a), build(b));
}

}  // namespace

bool Node::truth() const {
  // The default for nodes without a quicker answer: evaluate, then judge the result. Logic,
  // comparisons and most variables override it to skip the Scalar.
  Scalar s;
  eval(s);
  return truthy(s);
}

Value to_value(const Scalar& s) {
  switch (s.kind) {
    case Scalar::Kind::Text: return Value(s.t);
    case Scalar::Kind::Int: return Value(s.i);
    case Scalar::Kind::Dec: return Value(s.d);
    case Scalar::Kind::Real: return Value(s.r);
  }
  return Value();
}

// For a text the Scalar only views v, so v must outlive it. Nodes therefore keep their result in a
// member instead of a local.
void from_value(const Value& v, Scalar& out) {
  switch (v.kind()) {
    case Value::Kind::Text: out.set_text(v.text_ref()); break;
    case Value::Kind::Int: out.set_int(v.int_ref()); break;
    case Value::Kind::Dec: out.set_dec(v.dec_ref()); break;
    case Value::Kind::Real: out.set_real(v.real_ref()); break;
  }
}

bool truthy(const Scalar& s) {
  switch (s.kind) {
    // Judged as a text and not by its number, so the text '0' is true.
    case Scalar::Kind::Text: return !text_blank(s.t);
    case Scalar::Kind::Int: return s.i != 0;
    case Scalar::Kind::Dec: return !s.d.is_zero();
    case Scalar::Kind::Real: return s.r != 0;
  }
  return false;
}

// Recurses once per level of the tree, which the parser's limits on nesting and height keep
// shallow enough for the stack.
std::unique_ptr<Node> build(const Syntax& s) {
  switch (s.kind) {
    case Syntax::Kind::Number:
    case Syntax::Kind::Text:
      return literal(s.literal);
    case Syntax::Kind::Name:
      return field(s.binding);
    case Syntax::Kind::Unary:
      if (s.op == ExprOp::Not) return std::make_unique<Not>(build(s.children[0]));
      // A negated number becomes a constant here, so it is not worked out again at each
      // evaluation.
      if (auto v = numeric_literal(s)) return literal(std::move(*v));
      return std::make_unique<Negate>(build(s.children[0]));
    case Syntax::Kind::Logic: {
      std::vector<std::unique_ptr<Node>> k;
      k.reserve(s.children.size());
      // The order of the operands is kept, which fixes what And and Or test first and may skip.
      for (const Syntax& c : s.children) k.push_back(build(c));
      if (s.op == ExprOp::And) return std::make_unique<And>(std::move(k));
      return std::make_unique<Or>(std::move(k));
    }
    case Syntax::Kind::Binary:
      if (is_comparison(s.op)) return build_compare(s);
      if (s.op == ExprOp::Xor) return std::make_unique<Xor>(build(s.children[0]), build(s.children[1]));
      if (s.op == ExprOp::Concat) return std::make_unique<Concat>(build(s.children[0]), build(s.children[1]));
      // What remains of the binary operators at this point is + - * / and %.
      return std::make_unique<Arithmetic>(s.op, build(s.children[0]), build(s.children[1]));
    case Syntax::Kind::Call: {
      Fn fn = Fn::Upper;
      for (const FnName& f : kFnNames) {
        // Both names are upper case, the parser having stored the table's spelling, so an exact
        // comparison is enough.
        if (s.name == f.name) fn = f.fn;
      }
      std::vector<std::unique_ptr<Node>> k;
      k.reserve(s.children.size());
      for (const Syntax& c : s.children) k.push_back(build(c));
      bool by_condition = false;
      // With three arguments the call could mean either form, so the first argument decides by its
      // shape. CHOOSE(A=B,X,Y) tests a condition, while CHOOSE(N,X,Y) takes N as an index even
      // when N holds only 0 or 1.
      if (fn == Fn::Choose && s.children.size() == 3) {
        const Syntax& first = s.children[0];
        by_condition = first.kind == Syntax::Kind::Logic ||
                       (first.kind == Syntax::Kind::Unary && first.op == ExprOp::Not) ||
                       (first.kind == Syntax::Kind::Binary &&
                        (is_comparison(first.op) || first.op == ExprOp::Xor));
      }
      return std::make_unique<Call>(fn, std::move(k), by_condition);
    }
  }
  return literal(Value());
}

}  // namespace klv::rt::expr_detail
