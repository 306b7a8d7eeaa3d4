// A text variable (or UPPER of one) compared with a quoted text is read in place by the
// compiled filter; it must answer what the general comparison answers for the same
// texts. The general path is reached by joining '' to the variable, which leaves its
// text as it is but is no longer a plain variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"

using namespace klv::rt;

namespace {

bool run(const std::string& text, const Bindings& b) {
  Expression::Compiled c = Expression::compile(text, b);
  EXPECT_TRUE(c.expression) << text << ": " << c.error.message();
  if (!c.expression) return false;
  const bool t = c.expression->test();
  EXPECT_EQ(c.expression->eval().as_int(), t ? 1 : 0) << text;
  return t;
}

}  // namespace

TEST(ExprTextCompare, InPlaceComparisonsAnswerAsTheGeneralComparison) {
  Text<6> plain;
  CText<7> cstr;
  Bindings b;
  b.bind("T:Plain", plain);
  b.bind("T:CStr", cstr);
  // Values: case, trailing blanks, a prefix, longer, blank, a control character, and the
  // code page's letters beyond ASCII (e with acute, s with caron, y with diaeresis).
  const std::vector<std::string> values = {"ca", "CA", "Ca  ", "c", "cab", "", "ca\t", "\xe9t\xe9", "\x9a", "\xff", "zz"};
  const std::vector<std::string> literals = {"CA", "ca", "C", "CAB", "", "   ", "CA  ", "\xc9T\xc9", "\x8a", "\x9f", "Z", "CA\t"};
  const std::vector<std::string> ops = {"=", "<>", "<", "<=", ">", ">="};
  long checked = 0, differing = 0;
  for (const std::string& v : values) {
    plain = v;
    cstr = v;
    for (const std::string& lit : literals) {
      const std::string q = quote_literal(lit);
      for (const std::string& op : ops) {
        for (const char* field : {"T:Plain", "T:CStr"}) {
          const std::string f = field;
          const std::string cases[][2] = {
              {f + " " + op + " " + q, "(" + f + " & '') " + op + " " + q},
              {"UPPER(" + f + ") " + op + " " + q, "UPPER(" + f + " & '') " + op + " " + q},
              {q + " " + op + " UPPER(" + f + ")", q + " " + op + " UPPER(" + f + " & '')"},
              {q + " " + op + " " + f, q + " " + op + " (" + f + " & '')"},
          };
          for (const auto& c : cases) {
            SCOPED_TRACE("value '" + v + "'");
            const bool fast = run(c[0], b), general = run(c[1], b);
            EXPECT_EQ(fast, general) << c[0];
            ++checked;
            differing += fast ? 1 : 0;
          }
        }
      }
    }
  }
  // The table holds both answers (true and false); a few answers written out.
  EXPECT_GT(differing, 0);
  EXPECT_LT(differing, checked);
  plain = "Ca";
  EXPECT_TRUE(run("UPPER(T:Plain) = 'CA'", b));
  EXPECT_FALSE(run("T:Plain = 'CA'", b));
  EXPECT_TRUE(run("T:Plain = 'Ca   '", b));
  EXPECT_TRUE(run("UPPER(T:Plain) > 'C'", b));
  EXPECT_TRUE(run("'CB' > UPPER(T:Plain)", b));
  plain = "\xe9";
  EXPECT_TRUE(run("UPPER(T:Plain) = '\xc9'", b));
  cstr = "ab";
  EXPECT_TRUE(run("T:CStr < 'abc'", b));
  EXPECT_TRUE(run("UPPER(T:CStr) <> 'ab'", b));
}
