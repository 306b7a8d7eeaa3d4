// The progress window: batches read with redraws only when the percent changes, the
// percent's rules, cancel questions answered each way, Escape, the pages offered when
// previewing, and Ignore.
#include <gtest/gtest.h>

#include "platform/report/progress.hpp"
#include "platform/ui/script_driver.hpp"

using namespace klv::report;
namespace Key = klv::ui::Key;
using klv::ui::ScriptDriver;
using klv::ui::Window;

namespace {

// A run over `records` records; counts the records read.
struct Records {
  long total;
  long read = 0;
  bool operator()() {
    if (read >= total) return false;
    ++read;
    return true;
  }
};

}  // namespace

TEST(ReportProgress, ReadsInBatchesAndRedrawsOnlyWhenThePercentChanges) {
  ScriptDriver script;
  ReportProgress progress({}, true);
  progress.set_total(60);
  Records records{60};
  script.timer(1).then([&](Window& w) {
    EXPECT_EQ(w.title, "Generating Report");
    EXPECT_EQ(records.read, 25);
    EXPECT_EQ(w.control(ReportProgress::THERMOMETER).progress, 41);
    EXPECT_EQ(w.control(ReportProgress::PCT_TEXT).text, " 41% Completed");
  });
  EXPECT_EQ(progress.run(std::ref(records), [] { return false; }), RunEnd::Completed);
  script.verify_done();
  EXPECT_EQ(records.read, 60);
  EXPECT_EQ(progress.percent(), 100);
  // 0% at the start, 41%, 83%, 100%: a tick that leaves the percent as it is draws nothing.
  EXPECT_EQ(progress.redraws(), 4);
  EXPECT_FALSE(progress.escaped());
}

TEST(ReportProgress, PercentIsWholeAndCappedAndCountsBytesWhenAsked) {
  ReportProgress p({}, false);
  EXPECT_EQ(p.title(), "Printing Report");
  EXPECT_EQ(p.percent(), 0);  // no total yet
  p.set_total(1000);
  p.advance(79);
  EXPECT_EQ(p.percent(), 7);
  p.advance(2000);
  EXPECT_EQ(p.percent(), 100);

  // A run counting bytes: each record advances by its size, not by one.
  ScriptDriver script;
  ReportProgress bytes({}, false);
  bytes.count_records = false;
  bytes.batch = 1;
  bytes.set_total(1000);
  Records records{3};
  auto read = [&] {
    if (!records()) return false;
    bytes.advance(70);
    return true;
  };
  script.timer(1).then([&](Window& w) { EXPECT_EQ(w.control(ReportProgress::PCT_TEXT).text, "  7% Completed"); });
  bytes.run(read, [] { return true; });
  EXPECT_EQ(bytes.done(), 210);
}

TEST(ReportProgress, CancelAsksFirstAndNoGoesOn) {
  ScriptDriver script;
  ReportProgress progress({}, false);
  Records records{40};
  script.timer(1).press(ReportProgress::CANCEL).answer("&No", "Are you sure you want to CANCEL this Report?");
  EXPECT_EQ(progress.run(std::ref(records), [] { return true; }), RunEnd::Completed);
  EXPECT_EQ(records.read, 40);
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].title, "Question");
  EXPECT_EQ(script.messages()[0].default_button, 2);  // No is the default
}

TEST(ReportProgress, ConfirmedCancelWhilePrintingEndsTheRunWithoutThePartialQuestion) {
  ScriptDriver script;
  ReportProgress progress({}, false);
  Records records{100};
  script.timer(1).press(ReportProgress::CANCEL).answer("&Yes");
  EXPECT_EQ(progress.run(std::ref(records), [] { return true; }), RunEnd::Cancelled);
  EXPECT_EQ(records.read, 25);
  EXPECT_EQ(script.messages().size(), 1u);
  EXPECT_FALSE(progress.escaped());  // cancelled with the button, not with Escape
}

TEST(ReportProgress, EscapeActsAsCancelAndIsRemembered) {
  ScriptDriver script;
  ReportProgress progress({}, false);
  Records records{100};
  script.timer(1).key(Key::Esc).answer("&Yes", "CANCEL");
  EXPECT_EQ(progress.run(std::ref(records), [] { return true; }), RunEnd::Cancelled);
  EXPECT_TRUE(progress.escaped());

  // Escape answered with No: the run completes and its pages are not thrown away for a
  // key the user took back.
  ScriptDriver again;
  ReportProgress resumed({}, false);
  Records more{100};
  again.timer(1).key(Key::Esc).answer("&No");
  EXPECT_EQ(resumed.run(std::ref(more), [] { return true; }), RunEnd::Completed);
  EXPECT_FALSE(resumed.escaped());
}

TEST(ReportProgress, PreviewingWithPagesOffersThePagesMadeSoFar) {
  struct Case {
    const char* answer;
    RunEnd end;
  };
  for (Case c : {Case{"&Yes", RunEnd::PartialPreview}, Case{"&No", RunEnd::Cancelled}}) {
    SCOPED_TRACE(c.answer);
    ScriptDriver script;
    ReportStrings strings;
    strings.partial_title = "Half Way";
    ReportProgress progress(strings, true);
    Records records{100};
    script.timer(1).press(ReportProgress::CANCEL).answer("&Yes").answer(c.answer, "Preview Report generated so far?");
    EXPECT_EQ(progress.run(std::ref(records), [] { return true; }), c.end);
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[1].title, "Half Way");
    EXPECT_EQ(script.messages()[1].buttons.size(), 3u);
    EXPECT_EQ(records.read, 25);
  }
}

TEST(ReportProgress, PreviewingWithoutPagesCancelsAtOnce) {
  ScriptDriver script;
  ReportProgress progress({}, true);
  Records records{100};
  script.timer(1).press(ReportProgress::CANCEL).answer("&Yes");
  EXPECT_EQ(progress.run(std::ref(records), [] { return false; }), RunEnd::Cancelled);
  EXPECT_EQ(script.messages().size(), 1u);
}

TEST(ReportProgress, IgnoreGoesOnOneRecordPerTick) {
  ScriptDriver script;
  ReportProgress progress({}, true);
  Records records{30};
  script.timer(1)
      .press(ReportProgress::CANCEL)
      .answer("&Yes")
      .answer("&Ignore")
      .timer(2)
      .then([&](Window&) { EXPECT_EQ(records.read, 27); });
  EXPECT_EQ(progress.run(std::ref(records), [] { return true; }), RunEnd::Completed);
  EXPECT_EQ(records.read, 30);
}

TEST(ReportProgress, ARunChangesTheOpenWindowsTitleBetweenItsPhases) {
  ScriptDriver script;
  ReportProgress progress({}, true);
  progress.set_title("Calculating Totals");
  progress.set_total(2);
  progress.batch = 1;
  long read = 0;
  script.timer(1).then([&](Window& w) { EXPECT_EQ(w.title, "Calculating Totals"); });
  script.timer(1).then([&](Window& w) { EXPECT_EQ(w.title, "Generating Report"); });
  std::string opened;
  progress.run(
      [&] {
        if (read == 0) opened = progress.title();
        if (read == 1) progress.set_title("Generating Report");  // the next phase
        return ++read <= 2;
      },
      [] { return false; });
  script.verify_done();
  EXPECT_EQ(opened, "Calculating Totals");
  EXPECT_EQ(progress.title(), "Generating Report");
}
