// The 1099 print dispatcher: the form reports in their order, the layout by year, and the
// 1096 prompt chosen from the totals the reports left.
#include "klvap/tax1099/Print1099LaserVer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Print1099LaserVer_test {

namespace {

using namespace klvdata;
using klvap::tax1099::Module;

// Stand-ins for the form reports, each adding its amount to its total as a report would.
class Forms {
 public:
  Forms(const char* nec, const char* misc, const char* interest) {
    link("Print1099NEC", [=] { Module().NecTotal = klv::rt::Dec::parse(nec).value(); });
    link("Print1099Misc", [=] { Module().MiscTotal = klv::rt::Dec::parse(misc).value(); });
    link("Print1099MiscPre2020", [=] { Module().MiscTotal = klv::rt::Dec::parse(misc).value(); });
    link("Print1099IntLaser", [=] { Module().IntTotal = klv::rt::Dec::parse(interest).value(); });
    link("Print1096", [] { types1096 = klv::rt::clip(Module().Form1096Types.str()); });
  }
  // The forms' own reports are linked again: the other tests of the program find them.
  ~Forms() {
    for (std::size_t i = 0; i < names_.size(); ++i) klvap::Link(names_[i], kept_[i]);
  }
  std::vector<std::string> calls;
  static inline std::string types1096;

 private:
  void link(const std::string& name, std::function<void()> body) {
    names_.push_back(name);
    kept_.push_back(klvap::Linked(name));
    klvap::Link(name, [this, name, body] {
      calls.push_back(name);
      body();
    });
  }
  std::vector<std::string> names_;
  std::vector<klvap::LinkedProcedure> kept_;
};

void options(int nec, int misc, int interest, int f1096) {
  APL = APLIMITS_Record{};
  APL.PayStatusOpen = static_cast<klv::rt::Byte>(nec);
  APL.PayStatusReady = static_cast<klv::rt::Byte>(misc);
  APL.PayStatusAsOf = static_cast<klv::rt::Byte>(interest);
  APL.PayStatusPaid = static_cast<klv::rt::Byte>(f1096);
}

TEST(Print1099LaserVer, RunsTheChosenFormsInOrderAndThe1096OfTheirTotals) {
  Module() = {};
  Module().Year = 2019;  // the pre-2020 layout
  Module().NecTotal = 5;  // left over from an earlier run: zeroed first
  options(1, 1, 1, 1);
  Forms forms("100.00", "200.00", "300.00");
  Forms::types1096.clear();
  klv::ui::ScriptDriver s;
  s.answer("&OK", "The program will now print three 1096 forms.");
  klvap::tax1099::Print1099LaserVer();
  s.verify_done();
  EXPECT_EQ(forms.calls,
            (std::vector<std::string>{"Print1099NEC", "Print1099MiscPre2020", "Print1099IntLaser", "Print1096"}));
  EXPECT_EQ(Forms::types1096, "NMI");

  Module().Year = 2020;
  options(1, 0, 1, 1);
  Forms zeroInterest("100.00", "0", "0");  // 1099-INT printed with a zero total
  klv::ui::ScriptDriver s2;
  s2.answer("&OK", "The program will now print one 1096 form for|total Nonemployee Compensation payments.");
  klvap::tax1099::Print1099LaserVer();
  s2.verify_done();
  EXPECT_EQ(Forms::types1096, "N");
}

TEST(Print1099LaserVer, No1096WhenItIsOffOrNoTotalWasLeft) {
  Module() = {};
  Module().Year = 2025;
  for (int f1096 : {0, 1}) {
    options(0, 1, 0, f1096);
    Forms forms("0", f1096 == 0 ? "50.00" : "0", "0");
    klv::ui::ScriptDriver s;  // no message expected
    klvap::tax1099::Print1099LaserVer();
    s.verify_done();
    EXPECT_EQ(forms.calls, std::vector<std::string>{"Print1099Misc"});
  }
  options(0, 0, 0, 1);  // 1096 alone: nothing runs
  Forms none("1", "1", "1");
  klvap::tax1099::Print1099LaserVer();
  EXPECT_TRUE(none.calls.empty());
}

TEST(Choose1096, LettersAndTitlesByTotals) {
  using klvap::tax1099::Choose1096;
  struct Case {
    bool nec, misc, interest;
    const char* types;
    const char* title;
  } cases[] = {{true, true, true, "NMI", "Load 1096 Forms"}, {false, true, true, "MI", "Load 1096 Forms"},
               {true, true, false, "MN", "Load 1096 Forms"}, {true, false, true, "IN", "Load 1096 Forms"},
               {true, false, false, "N", "Load 1096 Form"},  {false, true, false, "M", "Load 1096 Form"},
               {false, false, true, "I", "Load 1096 Form"},  {false, false, false, "", ""}};
  for (const auto& c : cases) {
    const auto r = Choose1096(c.nec, c.misc, c.interest);
    EXPECT_EQ(r.types, c.types);
    EXPECT_EQ(r.title, c.title);
  }
}

}  // namespace

}  // namespace tax1099_Print1099LaserVer_test
