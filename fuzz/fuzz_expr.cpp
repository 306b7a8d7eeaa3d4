// Arbitrary text compiled as an expression against a few bound fields and evaluated.
// Nothing may crash, hang or exhaust the stack; a text that does not compile must say
// where, and a compiled one must agree with itself: its truth is the truth of its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/rt/date.hpp"
#include "platform/rt/expr.hpp"

using namespace klv::rt;

namespace {

struct Fields {
  Text<1> PayStatusFlag = "O";
  Text<10> JobID = "A1";
  Text<20> EntityID = "  125";
  CText<10> EmpCode = "*17*";
  Text<100> PMList = "*3**17*";
  Byte Active = 1;
  Short Year = 2024;
  Long VendorID = 150;
  ULong Big = 4000000000u;
  Long Due = 81519;
  Decimal<15, 2> Balance = Dec::from_parts(10050, 2);
  Decimal<31, 15> UnitCost = Dec::from_parts(-125, 2);
  Real Rate = 2.5;
  SReal Factor = 0.1f;
  Bindings b;

  Fields() {
    fix_clock(81519, 360001);
    b.bind("API:PayStatusFlag", PayStatusFlag);
    b.bind("API:JobID", JobID);
    b.bind("NOTE:EntityID", EntityID);
    b.bind("LOC:EmpCode", EmpCode);
    b.bind("JCH:PMList", PMList);
    b.bind("APV:Active", Active);
    b.bind("MOD:Year", Year);
    b.bind("API:VendorID", VendorID);
    b.bind("Big", Big);
    b.bind("API:DueDate", ref_date(Due));
    b.bind("APV:Balance", Balance);
    b.bind("POD:UnitCost", UnitCost);
    b.bind("APV:DefaultTax", Rate);
    b.bind("INC:Factor", Factor);
    b.bind("Computed", [] { return Value("  7 "); });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fields f;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Expression::Compiled c = Expression::compile(text, f.b);
  if (!c) {
    if (c.error.position < 1 || c.error.position > size + 1 || c.error.reason.empty()) std::abort();
    return 0;
  }
  const Expression& e = *c.expression;
  bool truth = e.test();
  Value v = e.eval();
  if (!e.empty() && truth != v.truthy()) std::abort();
  return 0;
}
