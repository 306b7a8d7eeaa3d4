#pragma once
// The expression language of filters, list formats and user-defined tests.
//
// A procedure makes its variables known to the evaluator under names (bind), and a
// filter text names them: "((ShowActive AND APV:Active) OR (ShowInactive AND
// ~APV:Active)) AND UPPER(APV:State)='CA'". Expression::compile parses a text once,
// resolving every name to the variable bound under it; eval() and test() then read
// the variables' current values each time they are called. docs/expressions.md
// describes the language, its precedence, the binding rules and the error texts.
//
// Values a user types are always bound as variables and named in the text, never
// written into it. Code that must write a literal into a text uses quote_literal().
//
// Bindings and compiled expressions belong to one thread: a procedure's code and its
// bindings live on the thread that runs it. An Expression is not re-entrant (it keeps
// scratch space for texts it computes, so that evaluating it does not allocate).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rt/value.hpp"

namespace klv::rt {

// ---- names

// What a name is bound to: a variable (read through its Ref at its current value) or
// a function computing the value each time it is needed.
struct Binding {
  std::string name;  // as it was bound
  Ref ref;           // a variable; empty for a computed value
  std::shared_ptr<const std::function<Value()>> compute;
  bool computed() const { return compute != nullptr; }
};

// The evaluator's name table. Names are case-insensitive ("APV:Active" is
// "apv:active"). Scopes nest: push() opens a scope (at a procedure's start), pop()
// closes it, releasing every name bound in it and restoring what the caller had
// bound. Names of outer scopes stay visible inside inner ones unless an inner scope
// binds the same name again or clear_all() hides them.
class Bindings {
public:
  Bindings();

  // The calling thread's table, used by procedures and by compile() by default.
  static Bindings& current();

  // Binds in the innermost scope, replacing a binding of the same name there. An empty
  // Ref or function binds nothing.
  void bind(std::string_view name, Ref ref);
  void bind(std::string_view name, std::function<Value()> compute);
  // Convenience: bind(name, ref(variable)) for any variable ref() accepts.
  template <class T>
    requires requires(T& v) { ::klv::rt::ref(v); }
  void bind(std::string_view name, T& variable) {
    bind(name, ::klv::rt::ref(variable));
  }

  void push();
  // Closes the innermost scope. The outermost scope is never closed: a pop() without
  // a matching push() does nothing.
  void pop();
  // Drops every name bound so far, as a run that binds its own names needs: the
  // innermost scope is emptied and the scopes around it are hidden until it is
  // popped, which brings them back.
  void clear_all();

  // The binding a name resolves to, or nullptr; valid until the table next changes.
  const Binding* find(std::string_view name) const;
  std::size_t depth() const { return scopes_.size(); }

  // Opens a scope for its lifetime.
  class Scope {
  public:
    explicit Scope(Bindings& b = Bindings::current()) : b_(b) { b_.push(); }
    ~Scope() { b_.pop(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Bindings& b_;
  };

private:
  struct Frame {
    std::unordered_map<std::string, Binding> names;  // keyed by the upper-cased name
    bool hides_outer = false;
  };
  std::vector<Frame> scopes_;
};

// A text written as a literal of the language: in single quotes, with every quote
// doubled ("O'Neil" gives "'O''Neil'").
std::string quote_literal(std::string_view text);

// ---- syntax

// Operators, in the syntax tree and in docs/expressions.md.
enum class ExprOp : std::uint8_t {
  None,
  Neg, Not,                          // unary
  Mul, Div, Mod, Add, Sub, Concat,   // arithmetic and joining
  Eq, Ne, Lt, Le, Gt, Ge,            // comparison
  And, Or, Xor                       // logic
};

// The parsed form of an expression, for code that walks it (the data layer turns a
// filter into SQL where it can do so exactly). Read-only; kept by the Expression.
struct Syntax {
  enum class Kind : std::uint8_t {
    Number,  // literal: a number (Int or Dec)
    Text,    // literal: a quoted text or a picture token (@n10.2)
    Name,    // a bound name: binding says what it is bound to
    Unary,   // op Neg or Not, one child
    Binary,  // arithmetic, joining, comparison or Xor: two children
    Logic,   // op And or Or: two or more children, in order
    Call     // function `name` (upper case) with its arguments as children
  };
  Kind kind = Kind::Number;
  ExprOp op = ExprOp::None;
  std::size_t position = 0;  // 1-based position of the element in the text
  std::string name;          // the name as written (Name), the function (Call)
  Value literal;             // Number and Text
  Binding binding;           // Name
  std::vector<Syntax> children;
};

// ---- expressions

struct ExprError {
  std::size_t position = 0;  // 1-based character position in the text
  std::string reason;        // "unknown name 'APV:Actve'"
  // "unknown name 'APV:Actve' at 7"
  std::string message() const;
};

namespace expr_detail {
class Node;
}

class Expression {
public:
  struct Compiled;

  // Parses `text` and resolves its names in `bindings`. Never throws on a bad text:
  // the result then carries the error. A blank text is the empty expression.
  static Compiled compile(std::string_view text, const Bindings& bindings = Bindings::current());

  // The empty expression: test() is true (an empty filter selects every row), eval()
  // gives the empty text.
  Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;
  ~Expression();

  // The value at the variables' current values. Never throws on data: a division by
  // zero gives 0, a number that does not fit is carried as a real.
  Value eval() const;
  // The truth of the value: a number other than 0, or a text that is not blank.
  bool test() const;

  bool empty() const { return root_ == nullptr; }
  const std::string& text() const { return text_; }
  // The syntax tree; nullptr for the empty expression.
  const Syntax* syntax() const { return syntax_.get(); }

private:
  std::string text_;
  std::unique_ptr<Syntax> syntax_;
  std::unique_ptr<expr_detail::Node> root_;
};

struct Expression::Compiled {
  std::optional<Expression> expression;
  ExprError error;  // when expression is empty
  explicit operator bool() const { return expression.has_value(); }
};

// Compiles and evaluates a text once (a designer's computed filter): the value, or
// the error when the text cannot be compiled.
struct Evaluated {
  std::optional<Value> value;
  ExprError error;
  explicit operator bool() const { return value.has_value(); }
};
Evaluated evaluate(std::string_view text, const Bindings& bindings = Bindings::current());

}  // namespace klv::rt
