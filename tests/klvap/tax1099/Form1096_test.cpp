// Form 1096: one form for each type of the run in the order NEC, MISC, INT, each with its
// count, withholding and total and its own mark; the print height and the marks' nudge;
// the final-return mark.
#include "forms_fixture.hpp"

namespace forms1099_test {
namespace {

klv::rt::Dec dec(const char* s) { return klv::rt::Dec::parse(s).value(); }

void totals() {
  auto& m = Module();
  m.NecCount = 12;
  m.NecTotal = dec("15000.00");
  m.MiscCount = 3;
  m.MiscTotal = dec("2500.50");
  m.MiscWithheld = dec("120.00");
  m.IntCount = 1;
  m.IntTotal = dec("640.00");
}

TEST_F(FormsTest, Form1096PrintsOneFormPerTypeInItsOrder) {
  totals();
  Module().Form1096Types = "IMN";  // any order of letters: NEC, MISC, INT are printed in that order
  const auto pages = pages_of("Form 1096", [] { klvap::tax1099::Print1096(); });
  ASSERT_EQ(pages.size(), 3u);
  struct Expect {
    const char* count;
    const char* withheld;
    const char* total;
    klv::rt::Long markX, markY;
  };
  const Expect expect[] = {{"12", "0.00", "15,000.00", 1208, 4448},
                           {"3", "120.00", "2,500.50", 781, 4448},
                           {"1", "0.00", "640.00", 6375, 3771}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& p = pages[static_cast<std::size_t>(i)];
    const auto count = one(p, expect[i].count);
    EXPECT_EQ(count.y, 250 + 2990);
    EXPECT_EQ(count.justify, klv::report::Justify::Right);
    EXPECT_EQ(one(p, expect[i].withheld).x, 500 + 4937);
    const auto total = one(p, expect[i].total);
    EXPECT_EQ(total.x, 500 + 6240);
    EXPECT_EQ(total.width, 896);
    const auto marks = find_text(p, "X");
    ASSERT_EQ(marks.size(), 1u);  // the type's mark only; not the final return
    EXPECT_EQ(marks[0].x, 500 + expect[i].markX);
    EXPECT_EQ(marks[0].y, 250 + expect[i].markY);
    EXPECT_EQ(one(p, "Kestrel Builders").y, 250 + 979);
    EXPECT_EQ(one(p, "Boise, ID 83702").y, 250 + 1990);
    EXPECT_EQ(one(p, "Pat Jones").x, 500 + 437);
    EXPECT_EQ(one(p, "pat@example.com").y, 250 + 2656);
    EXPECT_EQ(one(p, "(208) 555-0101").x, 500 + 3115);
  }
}

TEST_F(FormsTest, Form1096NudgePrintHeightAndFinalReturn) {
  totals();
  Module().Form1096Types = "N";
  const auto highest = pages_of("Form 1096", [] { klvap::tax1099::Print1096(); });
  ASSERT_EQ(highest.size(), 1u);
  const auto at = one(highest[0], "Kestrel Builders").y;
  options([](APLIMITS_Record& a) {
    a.NameTo = "Lowest";
    a.RefFrom = 2;
    a.FPTo = -1;
    a.DuplicateNumber = 1;
  });
  const auto lowest = pages_of("Form 1096", [] { klvap::tax1099::Print1096(); });
  ASSERT_EQ(lowest.size(), 1u);
  EXPECT_EQ(one(lowest[0], "Kestrel Builders").y, at + 428);
  // The marks 200 to the right of and 100 above their places (and 428 lower by the height).
  const auto marks = find_text(lowest[0], "X");
  ASSERT_EQ(marks.size(), 2u);  // NEC and the final return
  std::vector<std::pair<klv::rt::Long, klv::rt::Long>> xy;
  for (const auto& m : marks) xy.emplace_back(m.x, m.y);
  std::sort(xy.begin(), xy.end());
  EXPECT_EQ(xy[0], std::make_pair(500 + 1208 + 200, 250 + 428 + 4448 - 100));
  EXPECT_EQ(xy[1], std::make_pair(500 + 7135 + 200, 250 + 428 + 3448 - 100));
}

TEST_F(FormsTest, Form1096WithoutAKnownLetterPrintsNothing) {
  totals();
  Module().Form1096Types = "";
  GLO::PrintPreview = 1;
  klv::ui::ScriptDriver s;
  s.answer("&Ok");  // the frame's nothing-to-print notice
  klvap::tax1099::Print1096();
  s.verify_done();
  GLO::PrintPreview = 0;
}

}  // namespace
}  // namespace forms1099_test

#include "klvap/tax1099/Print1099LaserVer.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Form1096_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

TEST(Form1096Run, TheDispatcherStartsTheWithholdingAndMarksAfresh) {
  auto& m = Module();
  m = {};
  m.NecWithheld = klv::rt::Dec::parse("5.00").value();
  m.MiscWithheld = klv::rt::Dec::parse("6.00").value();
  m.IntWithheld = klv::rt::Dec::parse("7.00").value();
  m.NecPrinted = "X";
  APL = APLIMITS_Record{};  // no form chosen: only the run's figures are reset
  klvap::tax1099::Print1099LaserVer();
  EXPECT_EQ(klv::rt::Dec(m.NecWithheld), klv::rt::Dec(0));
  EXPECT_EQ(klv::rt::Dec(m.MiscWithheld), klv::rt::Dec(0));
  EXPECT_EQ(klv::rt::Dec(m.IntWithheld), klv::rt::Dec(0));
  EXPECT_EQ(klv::rt::clip(m.NecPrinted.str()), "");
  m = {};
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_Form1096_test
