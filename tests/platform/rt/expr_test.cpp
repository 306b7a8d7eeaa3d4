// The expression language: the lists' and reports' filters, truth values, names without
// regard to case, precedence, comparisons, functions, arithmetic, errors with their
// position, texts too deep or long refused, scopes per thread, and user text bound, never
// spliced.
#include "platform/rt/expr.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/rt/date.hpp"

using namespace klv::rt;

namespace {

// Variables as a browse or a report binds them.
struct Fields {
  // invoices (API1: and API: prefixes share the buffers here)
  Text<1> PayStatusFlag = "O";
  // Text<10> is a fixed-width field: "A1" is held with eight trailing blanks. Joins show them ("A1
  // |"), LEN gives 10, yet comparisons with 'A1' ignore them.
  Text<10> JobID = "A1";
  // Left blank so that the "InvoiceJobLimit='' OR ..." part of the first list filter passes
  // through its blank side.
  Text<10> InvoiceJobLimit;
  // With this at 1, the filter part "LOC:HideVoids=0 OR API1:Voided=0" can pass only through
  // Voided being 0.
  Byte HideVoids = 1;
  Byte Voided = 0;
  Long VendorID = 150;
  Text<1> Type = "T";
  Text<15> CheckNo = "card";
  Long FPPosted = 8;
  // One day below the 80001 that the due date filter compares with.
  Date DueDate = 80000;
  // vendors
  Byte ShowActive = 1;
  Byte ShowInactive = 0;
  Byte Active = 1;
  Text<2> State = "ca";
  Decimal<15, 2> Balance = Dec::from_parts(10050, 2);  // 100.50
  Decimal<31, 15> UnitCost = Dec::from_parts(125, 2);  // 1.25, a wide decimal
  Real Rate = 2.5;
  // notes, lien waivers, purchase orders, jobs
  Text<20> EntityID = "  125";
  // Numerically equal to EntityID's "  125", so the note filter passes only if the text is read as
  // a number.
  Long InvoiceID = 125;
  Long GlobalReportLimit = 0;
  Long RecordID = 7;
  Date DateSent = 0;
  Date DateSigned = 0;
  Byte LookupFilter = 0;
  Byte SubCommitment = 0;
  Text<1> CostType = "S";
  // The asterisks on both sides make a list search exact: '*17*' is found in "*3**17*" at position
  // 4, but would not be found inside '*117*'.
  CText<10> EmpCode = "*17*";
  Text<100> PMList = "*3**17*";
  Text<10> ItemID;
  Text<20> LimitFile = "APLimits";
  Short Year = 2024;
  Short HYear = 2024;
  Byte Print1099 = 1;

  // Binds the members themselves, not their values: a test may change a field after compiling and
  // the expression sees it. This object must therefore stay in place as long as b is evaluated.
  void bind_all(Bindings& b) {
    b.bind("API1:PayStatusFlag", PayStatusFlag);
    b.bind("API:PayStatusFlag", PayStatusFlag);
    b.bind("API1:JobID", JobID);
    b.bind("API:JobID", JobID);
    b.bind("InvoiceJobLimit", InvoiceJobLimit);
    b.bind("LOC:HideVoids", HideVoids);
    b.bind("API1:Voided", Voided);
    // This name and API:VendorID read one member, so the filter "API1:VendorID=API:VendorID"
    // compares it with itself and passes whatever its value.
    b.bind("API1:VendorID", VendorID);
    b.bind("API:VendorID", VendorID);
    b.bind("API:Type", Type);
    b.bind("API1:CheckNo", CheckNo);
    b.bind("API:FPPosted", FPPosted);
    b.bind("API:DueDate", ref_date(DueDate));
    b.bind("ShowActive", ShowActive);
    b.bind("ShowInactive", ShowInactive);
    b.bind("APV:Active", Active);
    b.bind("APV:State", State);
    b.bind("APV:Balance", Balance);
    b.bind("POD:UnitCost", UnitCost);
    b.bind("APV:DefaultTax", Rate);
    b.bind("NOTE:EntityID", EntityID);
    b.bind("APIB:InvoiceID", InvoiceID);
    b.bind("GlobalReportLimit", GlobalReportLimit);
    b.bind("APLW:RecordID", RecordID);
    b.bind("APLW:DateSent", ref_date(DateSent));
    b.bind("APLW:DateSigned", ref_date(DateSigned));
    b.bind("LookupFilter", LookupFilter);
    b.bind("POM:SubCommitment", SubCommitment);
    b.bind("JCC:CostType", CostType);
    b.bind("LOC:EmpCode", EmpCode);
    b.bind("JCH:PMList", PMList);
    b.bind("INV:ItemID", ItemID);
    b.bind("LL:LimitFile", LimitFile);
    b.bind("MOD:Year", Year);
    b.bind("APH:Year", HYear);
    b.bind("APV:Print1099", Print1099);
  }
};

// GoogleTest builds a new fixture object for each test, so a test may overwrite fields or add
// bindings without changing what the next one sees.
class Expr : public ::testing::Test {
protected:
  void SetUp() override { f.bind_all(b); }

  // A text that fails to compile is reported here and gives an empty Expression. That one tests
  // true, so without the EXPECT a misspelt filter expected to pass would go unnoticed.
  Expression compile(std::string_view text) {
    Expression::Compiled c = Expression::compile(text, b);
    EXPECT_TRUE(c) << text << ": " << c.error.message();
    if (!c) return Expression();
    return std::move(*c.expression);
  }
  bool test(std::string_view text) { return compile(text).test(); }
  Value eval(std::string_view text) { return compile(text).eval(); }
  // The counterpart of compile: the text must be refused, and the error is returned so that the
  // caller can check its position and reason.
  ExprError error(std::string_view text) {
    Expression::Compiled c = Expression::compile(text, b);
    EXPECT_FALSE(c) << text;
    return c.error;
  }

  // Holds references into f, filled by SetUp before each test body runs.
  Bindings b;
  Fields f;
};

struct Case {
  const char* text;
  bool expected;
};

}  // namespace

// Tables of filters and whether they pass with the fields above.
class ExprCases : public Expr {
public:
  // Compiles each text afresh against the current fields. EXPECT rather than ASSERT lets the
  // remaining rows run after a failure, and the text in the message tells which row it was.
  void check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(test(c.text), c.expected) << c.text;
  }
};

// The expected answers depend on the defaults in Fields, so changing a default there can turn rows
// here. For example the lookup filter passes because LookupFilter is 0; its other two alternatives
// need 1 or 2.
TEST_F(ExprCases, FiltersOfTheListsAndReports) {
  check({
      {"((API1:PayStatusFlag='O' OR API1:PayStatusFlag='R') AND (InvoiceJobLimit='' OR "
       "API1:JobID=InvoiceJobLimit) AND (LOC:HideVoids=0 OR API1:Voided=0))", true},
      {"API1:VendorID=API:VendorID", true},
      {"APV:Active=1", true},
      {"((ShowActive AND APV:Active) OR (ShowInactive AND ~APV:Active))", true},
      {"(~GlobalReportLimit OR APLW:RecordID=GlobalReportLimit )", true},
      {"(NOTE:EntityID=APIB:InvoiceID)", true},
      {"UPPER(API:PayStatusFlag)='O' and API:VendorID>=100 and API:VendorID<=200 and "
       "( UPPER(API:JobID)='A1' or UPPER(API:JobID)='B2' ) and API:Type = 'T'", true},
      {"(APLW:DateSent=0 and APLW:DateSigned=0)", true},
      {"((APLW:DateSent=0 and APLW:DateSigned=0) OR APLW:DateSigned>0)", true},
      {"(APLW:DateSent>0 OR APLW:DateSigned>0)", false},
      {"(LookupFilter=0 OR (LookupFilter=1 and POM:SubCommitment NOT=1) OR "
       "(LookupFilter=2 and POM:SubCommitment=1))", true},
      {"(INV:ItemID NOT= '')", false},
      {"(JCC:CostType='S' AND INSTRING(LOC:EmpCode,JCH:PMList,1,1))", true},
      {"LL:LimitFile='APLimits' and API:VendorID=150 and CLIP(API:JobID) = 'A1'", true},
      {"UPPER(API:JobID) NOT= ''", true},
      {"(INLIST(API:VendorID, 12, 15, 0) or INLIST(API:VendorID, 150, 0))", true},
      {"API:DueDate<80001 and API:FPPosted <= 8", true},
      {"(APV:Print1099>0 AND APH:Year=MOD:Year)", true},
      {"UPPER(API1:checkno)='CARD'", true},
      {"(0=1)", false},
      {"0 = 1", false},
  });
}

// An empty filter must pass every row, while a filter that is only a number passes unless it is
// zero: "0.00" fails just as "0" does.
TEST_F(ExprCases, EmptyFilterSelectsEveryRowAndBareNumbersAreTruthValues) {
  check({{"", true}, {"   ", true}, {"12", true}, {"0", false}, {" 3.5 ", true}, {"0.00", false}});
  Expression::Compiled c = Expression::compile("", b);
  // ASSERT, because the next line dereferences the compiled expression.
  ASSERT_TRUE(c);
  EXPECT_TRUE(c.expression->empty());
  EXPECT_TRUE(Expression().test());
}

// Variables, functions and word operators are matched without regard to case, but the text
// compared is not: APV:State holds "ca" and equals 'CA' only through upper().
TEST_F(ExprCases, NamesAndKeywordsIgnoreLetterCase) {
  check({
      {"apv:active = 1 And showactive", true},
      {"APV:ACTIVE=1 oR 0", true},
      {"api:vendorid not= 150", false},
      {"Not apv:Active", false},
      {"upper(apv:state) = 'CA' xor 0", true},
  });
}

// Rows are chosen so that another grouping gives another answer: 12/2/3 is 2 from the left but 18
// from the right, and 7 % 3 + 1 would be 3 if + bound tighter. The two XOR rows belong together:
// tighter XOR would make "1 OR 1 XOR 1" 1, and tighter OR would make "1 XOR 1 OR 1" 0. "~ 2 = 3"
// settles the place of ~, since ~(2 = 3) would be 1.
TEST_F(Expr, PrecedenceAndAssociativity) {
  struct V {
    const char* text;
    const char* expected;  // the value as text
  };
  for (const V& v : std::initializer_list<V>{
           {"1+2*3", "7"},
           {"(1+2)*3", "9"},
           {"10-2-3", "5"},
           {"12/2/3", "2"},
           {"7 % 3 + 1", "2"},
           {"-2*3", "-6"},
           {"- -2", "2"},
           {"'a' & 1+2", "a3"},
           {"'x' & 2 = 'x2'", "1"},             // & before comparison
           {"1 OR 0 AND 0", "1"},              // AND before OR
           {"(1 OR 0) AND 0", "0"},
           {"0 AND 0 OR 1", "1"},
           {"1 XOR 1 OR 1", "1"},              // XOR and OR on one level, left to right
           {"1 OR 1 XOR 1", "0"},
           {"~0 = 1", "1"},                    // ~ binds tightest: (~0) = 1
           {"~ 2 = 3", "0"},                   // (~2) = 3
           {"NOT 1 = 0", "1"},
           {"1 < 2 = 1", "1"},                 // comparisons left to right
           {"3 =< 3", "1"},
           {"4 => 5", "0"},
           {"4 ~< 5", "0"},                    // not less
           {"4 ~> 5", "1"},                    // not greater
           {"4 NOT< 4", "1"},
           {"4 ~= 4", "0"},
       }) {
    // Comparing as text lets one table hold numbers, truth values (1 and 0) and joined texts.
    EXPECT_EQ(eval(v.text).as_text(), v.expected) << v.text;
  }
}

// Two texts compare as texts, trailing blanks ignored; as soon as one side is a number, the other
// is read as a number too. A literal with more places than the field must not be rounded to the
// field first: 100.499 would become 100.50, and "APV:Balance > 100.499" would turn false.
TEST_F(ExprCases, TextAndNumberComparisons) {
  check({
      {"NOTE:EntityID = 125", true},          // "  125" read as a number
      {"NOTE:EntityID = '125'", false},       // two texts: leading blanks count
      {"'abc' = 0", true},                    // a text that is not a number reads as 0
      {"'10' > 9", true},                     // numerically
      {"'10' > '9'", false},                  // as texts
      {"API:JobID = 'A1'", true},             // trailing blanks ignored
      {"API:JobID = 'A1   '", true},
      {"API:JobID = 'a1'", false},            // case counts
      {"API:JobID = ' A1'", false},           // leading blanks count
      {"APV:State < 'cb'", true},
      {"INV:ItemID = ''", true},
      {"'' < 'A'", true},                     // a blank text sorts first
      {"APV:Balance > 100", true},
      {"APV:Balance > 100.5", false},
      {"APV:Balance >= 100.50", true},
      {"APV:Balance = 100.5", true},
      {"APV:Balance > 100.499", true},        // not exact at 2 places: compared exactly
      {"APV:Balance < 100.501", true},
      {"APV:Balance > -1", true},
      {"100 < APV:Balance", true},            // literal on the left
      {"POD:UnitCost = 1.25", true},
      {"POD:UnitCost > 1.2499999999999999", true},
      {"APV:DefaultTax = 2.5", true},
      {"APV:DefaultTax > 2", true},
      {"API:VendorID > 149.5", true},         // integer against a fraction
      {"API:VendorID = 150.0", true},
      {"API:VendorID < 150.01", true},
      {"API:VendorID = '150'", true},         // a number against a text
      {"API:VendorID = ' 150 '", true},
  });
}

// One expression is compiled once and tested again after each change, as a browse does row by row.
// Recompiling between the steps would hide a value captured at compile time.
TEST_F(Expr, VariablesAreReadAtTheirCurrentValue) {
  Expression e = compile("APV:Active AND APV:Balance > 100 AND UPPER(APV:State)='CA'");
  EXPECT_TRUE(e.test());
  f.Active = 0;
  EXPECT_FALSE(e.test());
  f.Active = 1;
  // Exactly the limit, so "> 100" must fail; 100.01 below is the smallest two-place amount that
  // passes.
  f.Balance = 100;
  EXPECT_FALSE(e.test());
  f.Balance = Dec::from_parts(10001, 2);
  EXPECT_TRUE(e.test());
  f.State = "NY";
  EXPECT_FALSE(e.test());
}

// Both functions answer with a position counted from 1, and 0 for not found, so they also serve as
// truth values. INSTRING takes the text sought, the text searched, the step and the start. With
// step 2 from 1 only odd positions are tried: 'NS' is found at 13, while 'BN' stands at 6 and 8
// and gives 0. The rows with huge negative starts need the first useful position to be calculated,
// as trying each one would never end in practice.
TEST_F(Expr, InlistAndInstring) {
  struct V {
    const char* text;
    const char* expected;
  };
  // Lower case, so that the rows with and without UPPER give different answers.
  f.JobID = "j2";
  for (const V& v : std::initializer_list<V>{
           {"INLIST(API:VendorID, 12, 15, 0)", "0"},
           {"INLIST(API:VendorID, 12, 150, 0)", "2"},
           {"INLIST(UPPER(API:JobID), 'J1', 'J2', '0')", "2"},
           {"INLIST(API:JobID, 'J1', 'J2', '0')", "0"},  // not upper-cased: case counts
           {"INLIST('J2', API:JobID, 'J2')", "2"},
           {"INLIST(NOTE:EntityID, 1, 125)", "2"},       // text against numbers
           {"INSTRING('17', '*3**17*', 1, 1)", "5"},
           {"INSTRING('17', '*3**17*')", "5"},
           {"INSTRING('17', '*3**17*', 1, 6)", "0"},
           {"INSTRING('x', '')", "0"},
           {"INSTRING('NS', 'ABBCMBNBNLNTNSNUONPEQCSKYT', 2, 1)", "13"},
           {"INSTRING('BN', 'ABBCMBNBNLNTNSNUONPEQCSKYT', 2, 1)", "0"},  // only odd positions
           {"INSTRING('BN', 'ABBCMBNBNLNTNSNUONPEQCSKYT', 1, 1)", "6"},
           {"INSTRING(LOC:EmpCode, JCH:PMList, 1, 1)", "4"},
           {"INSTRING('7', '*3**17*', 5, -9)", "6"},     // tries -9, -4, 1, 6
           {"INSTRING('*', '*3**17*', -2, 100)", "4"},   // tries 100, 98 ... 6, 4 backwards
           {"INSTRING('17', '*3**17*', 1, -9223372036854775807)", "5"},
           {"INSTRING('17', '*3**17*', -9223372036854775807, 9223372036854775807)", "0"},
       }) {
    EXPECT_EQ(eval(v.text).as_text(), v.expected) << v.text;
  }
  // Lists as the report filters write them: 22 values and a filler to a call.
  std::string list = "INLIST(API:VendorID";
  // Values 1000 to 22000. VendorID is still 150, so this first call gives 0 and the OR has to
  // reach the second call.
  for (int i = 1; i <= 22; ++i) list += ", " + std::to_string(i * 1000);
  list += ", 0) or INLIST(API:VendorID, 150, 0)";
  EXPECT_TRUE(test(list));
  f.VendorID = 22000;
  // Cuts the text before " or " to see the first call's own answer: 22000 is the 22nd value, so
  // its position is 22 and not merely true.
  EXPECT_EQ(eval(list.substr(0, list.find(" or "))).as_text(), "22");
  // In neither list and different from the filler 0, so both calls give 0.
  f.VendorID = 5;
  EXPECT_FALSE(test(list));
  EXPECT_FALSE(test("INLIST(API:VendorID, 0)"));  // an empty list: only the filler
}

// Covers each function with ordinary arguments and at its limits. SUB('abc', 0, 2) covers
// positions 0 and 1, of which only 1 exists, hence "a". With a length of 9223372036854775807,
// adding start and length would overflow 64 bits. DATE carries surplus days and months over:
// February 31, 2025 is three days past the 28th, so March 3. A condition in CHOOSE fits the index
// rule: true is 1 and picks the first value, false is 0, out of range, and picks the last.
TEST_F(Expr, Functions) {
  // TODAY() and CLOCK() are in the table, so the clock must stand still: this date is day 81519,
  // and 360001 is what CLOCK() has to return.
  fix_clock(date(3, 7, 2024), 360001);
  struct V {
    const char* text;
    const char* expected;
  };
  for (const V& v : std::initializer_list<V>{
           {"UPPER('abc d')", "ABC D"},
           {"LOWER('ABC')", "abc"},
           {"CLIP('ab  ') & '|'", "ab|"},
           {"CLIP(API:JobID) & '|'", "A1|"},
           {"API:JobID & '|'", "A1        |"},  // a field keeps its blanks in a join
           {"LEFT('  ab') & '|'", "ab  |"},
           {"LEFT('ab', 4) & '|'", "ab  |"},
           {"RIGHT('ab  ') & '|'", "  ab|"},
           {"RIGHT('ab', 4) & '|'", "  ab|"},
           {"SUB('Magnetic Tape', 1, 8)", "Magnetic"},
           {"SUB('Magnetic Tape', 10, 100)", "Tape"},
           {"SUB('abc', 2)", "bc"},
           {"SUB('abc', 0, 2)", "a"},
           {"SUB('abc', 2, 9223372036854775807)", "bc"},
           {"SUB('abc', -9223372036854775807, 9223372036854775807)", ""},
           {"INT(2051.9)", "2051"},
           {"INT(-2.5)", "-2"},
           {"ABS(-41.25)", "41.25"},
           {"ABS(-3)", "3"},
           {"ROUND(2.345, 0.01)", "2.35"},
           {"ROUND(-2.345, 0.01)", "-2.35"},
           {"NUMERIC(' 12.5 ')", "1"},
           {"NUMERIC('EFT3')", "0"},
           {"NUMERIC(12)", "1"},
           {"VAL('A')", "65"},
           {"CHR(65) & CHR(66)", "AB"},
           {"LEN(API:JobID)", "10"},
           {"LEN(CLIP(API:JobID))", "2"},
           {"LEN('')", "0"},
           {"TODAY()", "81519"},
           {"YEAR(TODAY())", "2024"},
           {"MONTH(81519)", "3"},
           {"DAY(81519)", "7"},
           {"DATE(2, 31, 2025) = DATE(3, 3, 2025)", "1"},
           {"DATE(13, 1, 2023) = DATE(1, 1, 2024)", "1"},
           {"CLOCK()", "360001"},
           {"FORMAT(1234.5, @n10.2)", "  1,234.50"},
           {"FORMAT(1234.5, '@n10.2')", "  1,234.50"},
           {"FORMAT(-5, @n(5))", "  (5)"},
           {"DEFORMAT('1,234.50', @n10.2)", "1234.5"},
           {"DEFORMAT('$1,234.50')", "1234.5"},
           {"CHOOSE(2, 'a', 'b', 'c')", "b"},
           {"CHOOSE(9, 'a', 'b', 'c')", "c"},   // out of range: the last
           {"CHOOSE(0, 'a', 'b')", "b"},
           {"CHOOSE(APV:Balance > 100, 'big', 'small')", "big"},
           {"CHOOSE(~APV:Active, 'off', 'on')", "on"},
           {"CHOOSE(1 = 1, 5, 6) + 1", "6"},
       }) {
    EXPECT_EQ(eval(v.text).as_text(), v.expected) << v.text;
  }
  // Must follow the loop, or later tests in the same process would still see the fixed day. The
  // rows use EXPECT, which does not leave the function, so a failed row still gets here.
  release_clock();
}

// Decimals stay decimals: 1 / 3 is cut off after finitely many digits, so three times it falls
// just short of 1, where binary reals would round back to 1. Whole numbers past the 64-bit range
// carry on as decimals. Division by zero is covered for literals and for a divisor that becomes
// zero only at evaluation, VendorID - 150.
TEST_F(Expr, ArithmeticFollowsTheValueRules) {
  struct V {
    const char* text;
    const char* expected;
  };
  for (const V& v : std::initializer_list<V>{
           {"APV:Balance + 0.25", "100.75"},   // exact decimal
           {"APV:Balance * 3", "301.5"},
           {"1 / 3 * 3 = 1", "0"},             // exact quotient, not a real
           {"10 / 4", "2.5"},
           {"APV:DefaultTax / 2", "1.25"},
           {"'100' + '250'", "100250"},        // + joins two texts
           {"'100' + 250", "350"},             // a text with a number adds
           {"NOTE:EntityID + 1", "126"},
           {"'a' & 'b' + 'c'", "abc"},
           {"5 / 0", "0"},                     // division by zero gives 0
           {"5 % 0", "0"},
           {"APV:Balance / (API:VendorID - 150)", "0"},
           {"9223372036854775807 + 1", "9223372036854775808"},
           {"-APV:Balance", "-100.5"},
           {"- 'abc'", "0"},
       }) {
    EXPECT_EQ(eval(v.text).as_text(), v.expected) << v.text;
  }
  // Too large for a decimal: carried as a real rather than thrown.
  Value big = eval("99999999999999999999999999999999999999 * 99999999999999999999999999999999999999");
  // Each factor is just under 1e38, so the product is just under 1e76; the bound of 1e75 leaves
  // ample room for the rounding of a real.
  EXPECT_TRUE(big.is_real());
  EXPECT_GT(big.as_real(), 1e75);
}

// Tests the compiled operators against compare() for every ordered pair of 11 values, including
// each value with itself. The mix matters: blank texts, texts that read as numbers, and 12.50 as
// text, decimal and real.
TEST_F(Expr, ComparisonsAgreeWithTheValueComparison) {
  std::vector<Value> values = {Value(""), Value("  "), Value("0"), Value("abc"), Value(" 12"),
                               Value("12.50"), Value(std::int64_t{12}), Value(std::int64_t{-3}),
                               Value(Dec::from_parts(1250, 2)), Value(12.5), Value(0.1)};
  Value a, c;
  // The lambda reads the local at each evaluation, so the three expressions are compiled once and
  // reused for all pairs.
  b.bind("A", [&] { return a; });
  b.bind("C", [&] { return c; });
  Expression lt = compile("A < C"), eq = compile("A = C"), gt = compile("A > C");
  for (const Value& x : values) {
    for (const Value& y : values) {
      a = x;
      c = y;
      // A strong ordering is exactly one of less, equal or greater, so exactly one of the three
      // expressions may be true for a pair.
      std::strong_ordering o = compare(x, y);
      EXPECT_EQ(lt.test(), o < 0) << x.as_text() << " < " << y.as_text();
      EXPECT_EQ(eq.test(), o == 0) << x.as_text() << " = " << y.as_text();
      EXPECT_EQ(gt.test(), o > 0) << x.as_text() << " > " << y.as_text();
    }
  }
}

// Positions count from 1. An unknown name, a stray token or an unclosed quote is reported where it
// starts, and a wrong number of arguments at the function's name. Whatever is missing at the end
// is reported one past the last character: the third text has 37 characters, so its missing ')' is
// at 38.
TEST_F(Expr, ErrorsNameTheirPosition) {
  struct E {
    const char* text;
    std::size_t position;
    const char* reason;
  };
  for (const E& e : std::initializer_list<E>{
           {"APV:Actve = 1", 1, "unknown name 'APV:Actve'"},
           {"(1=1 AND APV:Actve)", 10, "unknown name 'APV:Actve'"},
           {"((APV:Active = 1) OR (ShowActive = 1)", 38, "missing ')'"},
           {"APV:Active = ", 14, "expected an operand"},
           {"APV:Active = 1 AND", 19, "expected an operand"},
           {"= 1", 1, "expected an operand"},
           {"()", 2, "expected an operand"},
           {"APV:Active = 1 ShowActive", 16, "unexpected 'ShowActive'"},
           {"APV:Active = 1)", 15, "unexpected ')'"},
           {" and (API:VendorID=1))", 2, "expected an operand"},
           {"API:Type = 'T", 12, "missing closing quote"},
           {"API:Type # 'T'", 10, "unexpected character '#'"},
           {"FOO(1)", 1, "unknown function 'FOO'"},
           {"UPPER('a', 'b')", 1, "UPPER takes 1 argument"},
           {"INSTRING('a')", 1, "INSTRING takes 2 to 4 arguments"},
           {"INLIST(1)", 1, "INLIST takes at least 2 arguments"},
           {"INLIST(1,,2)", 10, "expected an operand"},
           {"UPPER 'a'", 1, "missing '(' after UPPER"},
           {"UPPER('a'", 10, "missing ')'"},
           {"1 + 123456789012345678901234567890123456789", 5, "number too large"},
       }) {
    ExprError err = error(e.text);
    EXPECT_EQ(err.position, e.position) << e.text;
    EXPECT_EQ(err.reason, e.reason) << e.text;
  }
  // The message shown to users is the reason followed by " at " and the position.
  EXPECT_EQ(error("APV:Actve = 1").message(), "unknown name 'APV:Actve' at 1");
}

// Nested texts must end in an error before recursion exhausts the stack, which would end the whole
// program.
TEST_F(Expr, DeepOrLongTextsAreRefusedNotOverflowed) {
  std::string deep(5000, '(');
  deep += "1";
  deep += std::string(5000, ')');
  EXPECT_EQ(error(deep).reason, "expression nested too deeply");
  // Prefix operators nest without any parenthesis, so they need the same limit.
  EXPECT_EQ(error(std::string(5000, '~') + "1").reason, "expression nested too deeply");
  std::string chain = "1";
  // Makes 5001 operands joined by +. There is no nesting in the text, yet it is refused, with a
  // reason of its own.
  for (int i = 0; i < 5000; ++i) chain += "+1";
  EXPECT_EQ(error(chain).reason, "expression too long");
  // Long AND and OR chains are flat and have no such limit.
  std::string clauses = "1=1";
  // Adds 2000 clauses, all true while VendorID is 150, so the whole filter must compile and pass.
  for (int i = 0; i < 2000; ++i) clauses += " and API:VendorID=150";
  EXPECT_TRUE(test(clauses));
  // Texts computed by functions stay bounded.
  EXPECT_EQ(eval("LEN(LEFT('a', 999999999999))").as_text(), "65535");
}

// A name is looked up from the innermost scope outwards, and pop brings back what the scope had
// hidden. X reads 2 after the first push, 3 in the second scope, then 2 and 1 again as the scopes
// are popped.
TEST(ExprBindings, ScopesRestoreTheCallersNames) {
  Bindings b;
  Long outer = 1, inner = 2, again = 3;
  b.bind("X", outer);
  b.bind("OnlyOuter", outer);
  b.push();
  b.bind("x", inner);  // shadows the caller's X in this scope
  b.bind("OnlyInner", inner);
  EXPECT_EQ(Expression::compile("X", b).expression->eval().as_int(), 2);
  // Not bound again in the inner scope, so the caller's binding still shows through.
  EXPECT_TRUE(Expression::compile("OnlyOuter = 1", b));
  b.push();
  // Hides the names of the outer scopes as well, but only until this scope is popped; nothing in
  // them is lost.
  b.clear_all();  // a run that binds only its own names
  EXPECT_FALSE(Expression::compile("X", b));
  EXPECT_FALSE(Expression::compile("OnlyOuter", b));
  b.bind("X", again);
  EXPECT_EQ(Expression::compile("X", b).expression->eval().as_int(), 3);
  b.pop();
  EXPECT_EQ(Expression::compile("x", b).expression->eval().as_int(), 2);
  b.pop();
  EXPECT_EQ(Expression::compile("X", b).expression->eval().as_int(), 1);
  Expression::Compiled gone = Expression::compile("OnlyInner", b);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error.message(), "unknown name 'OnlyInner' at 1");
  b.pop();  // more pops than pushes leave the outermost scope alone
  EXPECT_TRUE(Expression::compile("X", b));
  // The outermost scope counts as one, so the depth never reaches 0 here.
  EXPECT_EQ(b.depth(), 1u);
  b.bind("X", again);  // binding again in the same scope replaces
  EXPECT_EQ(Expression::compile("X", b).expression->eval().as_int(), 3);
  b.bind("Nothing", Ref{});  // an empty reference binds nothing
  EXPECT_FALSE(Expression::compile("Nothing", b));
}

TEST(ExprBindings, EachThreadHasItsOwnTableAndScopeGuardsPop) {
  Long v = 5;
  {
    // Pushes a scope on this thread's table and pops it at the closing brace, taking ThreadVar
    // with it before v could go out of use.
    Bindings::Scope scope;
    Bindings::current().bind("ThreadVar", v);
    // Without a table argument, compile uses the current thread's own.
    EXPECT_TRUE(Expression::compile("ThreadVar = 5"));
    // Starts as true so that the check fails unless the thread really ran and found nothing.
    bool seen_elsewhere = true;
    std::thread t([&] { seen_elsewhere = Bindings::current().find("ThreadVar") != nullptr; });
    // The join comes before the flag is read; without it the two threads would race on it.
    t.join();
    EXPECT_FALSE(seen_elsewhere);
  }
  EXPECT_EQ(Bindings::current().find("ThreadVar"), nullptr);
}

// The counter also shows that compiling does not call the function: the first test sees 1, which
// is not above 1, and the second sees 2.
TEST(ExprBindings, ComputedValuesAreAskedAtEachEvaluation) {
  Bindings b;
  int calls = 0;
  b.bind("Counter", [&] { return Value(std::int64_t{++calls}); });
  Expression::Compiled c = Expression::compile("Counter > 1", b);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c.expression->test());
  EXPECT_TRUE(c.expression->test());
  // An exception from a computed value must not escape the evaluation: the value reads as an empty
  // text, and the join gives just "x".
  b.bind("Thrower", []() -> Value { throw std::runtime_error("no"); });
  EXPECT_EQ(Expression::compile("Thrower & 'x'", b).expression->eval().as_text(), "x");
}

// Typed text reaches an expression in two ways, as a bound variable or as a literal with its
// quotes doubled. Put between plain quotes, the sample below would read API:JobID = 'x' OR '1'='1'
// and pass every row.
TEST_F(Expr, UserTextIsBoundOrQuotedNeverSpliced) {
  EXPECT_EQ(quote_literal("O'Neil"), "'O''Neil'");
  EXPECT_EQ(quote_literal(""), "''");
  // A typed text that looks like an expression stays a text either way.
  Text<40> typed = "x' OR '1'='1";
  b.bind("LOC:Search", typed);
  EXPECT_FALSE(test("API:JobID = LOC:Search"));
  // clip drops the blanks that fill the 40-character field before the text is quoted.
  EXPECT_FALSE(test("API:JobID = " + quote_literal(clip(typed.view()))));
  EXPECT_EQ(eval(quote_literal("it's")).as_text(), "it's");
}

// The tree for this text is a Logic node And with two children: the comparison APV:Active=1 and
// the Or group. In the group, UPPER(...) is a Call under the first comparison, and -100 is a Unary
// under the second.
TEST_F(Expr, SyntaxTreeCanBeWalked) {
  Expression e = compile("APV:Active=1 AND (UPPER(APV:State)='CA' OR APV:Balance > -100)");
  const Syntax* s = e.syntax();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->kind, Syntax::Kind::Logic);
  EXPECT_EQ(s->op, ExprOp::And);
  // ASSERT on the count, as the children are indexed next.
  ASSERT_EQ(s->children.size(), 2u);
  const Syntax& first = s->children[0];
  EXPECT_EQ(first.kind, Syntax::Kind::Binary);
  EXPECT_EQ(first.op, ExprOp::Eq);
  EXPECT_EQ(first.children[0].kind, Syntax::Kind::Name);
  // The node carries the address of the bound field itself, which is why later changes to f are
  // seen.
  EXPECT_EQ(first.children[0].binding.ref.ptr, &f.Active);
  EXPECT_EQ(first.children[0].position, 1u);
  const Syntax& second = s->children[1];
  EXPECT_EQ(second.op, ExprOp::Or);
  EXPECT_EQ(second.children[0].children[0].kind, Syntax::Kind::Call);
  EXPECT_EQ(second.children[0].children[0].name, "UPPER");
  EXPECT_EQ(second.children[1].children[1].kind, Syntax::Kind::Unary);
  // An empty filter has no tree, so a walker must check for null first.
  EXPECT_EQ(compile("").syntax(), nullptr);
}

// Compiles and evaluates in one call, giving either a value or an error. The quoted
// 'API:VendorID=' stays text while the name after & is read, so the result is itself the text of a
// filter, with the value 150 filled in.
TEST_F(Expr, EvaluateOnceForComputedFilters) {
  Evaluated ok = evaluate("'API:VendorID=' & API:VendorID", b);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value->as_text(), "API:VendorID=150");
  Evaluated bad = evaluate("'a' & Nope", b);
  // On failure only the error may be used; Nope starts at the seventh character.
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error.message(), "unknown name 'Nope' at 7");
}
