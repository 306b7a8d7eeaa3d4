#pragma once
// Inside the expression evaluator: the compiled nodes. Not for use outside expr*.cpp.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/rt/expr.hpp"

namespace klv::rt::expr_detail {

// A node's result without ownership: a text is a view of storage that the node (or
// the variable it reads) keeps until the node is evaluated again.
struct Scalar {
  enum class Kind : std::uint8_t { Text, Int, Dec, Real };
  Kind kind = Kind::Int;
  std::int64_t i = 0;
  double r = 0;
  Dec d;
  std::string_view t;

  void set_int(std::int64_t v) { kind = Kind::Int; i = v; }
  void set_dec(const Dec& v) { kind = Kind::Dec; d = v; }
  void set_real(double v) { kind = Kind::Real; r = v; }
  void set_text(std::string_view v) { kind = Kind::Text; t = v; }
  bool is_text() const { return kind == Kind::Text; }
};

class Node {
public:
  virtual ~Node() = default;
  virtual void eval(Scalar& out) const = 0;
  virtual bool truth() const;
};

// The compiled form of a syntax tree.
std::unique_ptr<Node> build(const Syntax& s);

// Conversions shared by the nodes.
Value to_value(const Scalar& s);
void from_value(const Value& v, Scalar& out);  // views into v
bool truthy(const Scalar& s);

}  // namespace klv::rt::expr_detail
