// The runner: scripts played against small procedures, the transcript's exact text, and
// the failures that end a run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/robot/globals.hpp"
#include "host/robot/procedures.hpp"
#include "host/robot/runner.hpp"
#include "host/robot/script.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"

namespace klv::robot {
namespace {

using ui::ControlKind;
using ui::Event;
using ui::Window;

// A nested window with one entry and a Close button; answers the note typed.
std::string DetailsWindow() {
  rt::Text<20> note;
  Window w("Vendor Details");
  w.add(ControlKind::Entry, "?Note").bind(rt::ref(note)).pict("@s20");
  w.add(ControlKind::Button, "?Close", "&Close");
  while (w.accept())
    if (w.event() == Event::Accepted && w.field() == "?Close") w.post(Event::CloseWindow);
  return note.clipped();
}

// A window with an entry, a check box, a drop list, a list and buttons. OK asks whether
// to save; the answer is what the controls held, the row chosen, the note typed in the
// details window and GLOBALREQUEST as it was when OK was pressed.
std::optional<std::string> VendorWindow() {
  rt::Text<30> name;
  rt::Byte active = 0;
  rt::Text<1> type;
  std::string note = "-";
  std::string outcome = "cancelled";
  Window w("Test Vendor");
  w.add(ControlKind::Entry, "?Name").bind(rt::ref(name)).pict("@s30");
  w.add(ControlKind::Check, "?Active", "&Active").bind(rt::ref(active));
  w.add(ControlKind::DropList, "?Type").bind(rt::ref(type)).choices("Trade|#T|Subcontractor|#S");
  auto rows = std::make_shared<ui::RowsSource>();
  rows->rows = {{rt::Value("Acme Supply"), rt::Value(1)},
                {rt::Value("Best Lumber"), rt::Value(2)},
                {rt::Value("Cole Concrete"), rt::Value(3)}};
  w.add(ControlKind::List, "?Browse:1").list_format("80L(2)~Name~@s20@20R(2)~ID~@n3@").rows(rows);
  w.add(ControlKind::String, "?Count", "3 Records");
  w.add(ControlKind::Button, "?Details", "&Details");
  w.add(ControlKind::Button, "?OK", "&OK");
  w.add(ControlKind::Button, "?Cancel", "Cancel");
  while (w.accept()) {
    if (w.event() != Event::Accepted) continue;
    if (w.field() == "?Details") note = DetailsWindow();
    if (w.field() == "?Cancel") w.post(Event::CloseWindow);
    if (w.field() == "?OK") {
      const int answer = ui::message("Save " + name.clipped() + "?", "Test Vendor", ui::MessageIcon::Question, "&Yes|&No");
      if (answer == 1) {
        outcome = name.clipped() + "|" + std::to_string(active) + "|" + type.clipped() + "|row " +
                  std::to_string(w.control("?Browse:1").selected) + "|" + note + "|request " +
                  std::to_string(klvdata::GLOBALREQUEST);
        w.post(Event::CloseWindow);
      }
    }
  }
  return outcome;
}

RunResult run(std::string_view script, ProcedureCall call = VendorWindow) {
  return run_script(parse_script(script), call);
}

TEST(RobotRunner, PlaysAWindowAndWritesTheTranscript) {
  klvdata::GLOBALREQUEST = 0;
  const RunResult r = run(
      "set GLOBALREQUEST 2\n"
      "window \"Test Vendor\"\n"
      "type ?Name \"Acme Supply\"\n"
      "tick ?Active\n"
      "choose ?Type \"Subcontractor\"\n"
      "select ?Browse:1 \"Best Lumber\"\n"
      "show ?Browse:1\n"
      "press ?Details\n"
      "expect window \"Vendor Details\"\n"
      "type ?Note \"call first\"\n"
      "press ?Close\n"
      "expect text ?Count \"3 Records\"\n"
      "expect text ?Name \"Acme Supply\"\n"
      "press ?OK\n"
      "answer \"&Yes\" \"Save Acme Supply?\"\n");
  ASSERT_TRUE(r.ok) << r.error << "\n" << r.transcript;
  EXPECT_EQ(r.transcript,
            "set GLOBALREQUEST 2\n"
            "open \"Test Vendor\"\n"
            "  type \"Acme Supply\" into ?Name\n"
            "  tick ?Active\n"
            "  choose \"Subcontractor\" in ?Type\n"
            "  select the row \"Best Lumber\" of ?Browse:1\n"
            "  ?Browse:1 list = \"Best Lumber | 2\" (3 rows)\n"
            "    1: Acme Supply | 1\n"
            "  > 2: Best Lumber | 2\n"
            "    3: Cole Concrete | 3\n"
            "  press ?Details\n"
            "open \"Vendor Details\"\n"
            "  type \"call first\" into ?Note\n"
            "  press ?Close\n"
            "close \"Vendor Details\"\n"
            "  press ?OK\n"
            "message \"Test Vendor\" [question] \"Save Acme Supply?\" buttons \"&Yes|&No\" -> 1 \"&Yes\"\n"
            "close \"Test Vendor\"\n"
            "returned \"Acme Supply|1|S|row 2|call first|request 2\"\n");
}

// Letters Windows-1252 cannot keep are typed as a person types them: the entry names them
// and leaves them out, where they used to become "?" unseen.
TEST(RobotRunner, TypedLettersTheCharacterSetCannotKeepAreNamed) {
  const RunResult r = run(
      "window \"Test Vendor\"\n"
      "type ?Name \"Caf\u00e9 \u05e9\u05dc\"\n"
      "answer \"&OK\" \"cannot keep have been removed (U+05E9, U+05DC)\"\n"
      "press ?OK\n"
      "answer \"&Yes\" \"Save Caf\u00e9?\"\n");
  ASSERT_TRUE(r.ok) << r.error << "\n" << r.transcript;
}

TEST(RobotRunner, NumbersUntickKeysAndShowingTheWindow) {
  const RunResult r = run(
      "tick ?Active\n"
      "untick ?Active\n"
      "choose ?Type #1\n"
      "select ?Browse:1 #3\n"
      "show\n"
      "press ?OK\n"
      "answer 2\n"
      "set GLOBALREQUEST 6\n"
      "press ?OK\n"
      "answer \"yes\"\n");
  ASSERT_TRUE(r.ok) << r.error << "\n" << r.transcript;
  EXPECT_NE(r.transcript.find("  window \"Test Vendor\"\n"
                              "    ?Name entry focus\n"
                              "    ?Active check \"Active\" [ ]\n"
                              "    ?Type drop list = \"Trade\"\n"
                              "    ?Browse:1 list = \"Cole Concrete | 3\" (3 rows)\n"
                              "    ?Count string \"3 Records\"\n"
                              "    ?Details button \"Details\"\n"
                              "    ?OK button \"OK\"\n"
                              "    ?Cancel button \"Cancel\"\n"
                              "  press ?OK\n"),
            std::string::npos)
      << r.transcript;
  EXPECT_NE(r.transcript.find("-> 2 \"&No\"\n  set GLOBALREQUEST 6\n  press ?OK\n"), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("returned \"|0|T|row 3|-|request 6\""), std::string::npos) << r.transcript;
}

TEST(RobotRunner, EscapeAndTheCloseBoxEndTheWindow) {
  for (const char* script : {"key Esc\n", "close\n"}) {
    const RunResult r = run(script);
    ASSERT_TRUE(r.ok) << script << r.error;
    EXPECT_NE(r.transcript.find("returned \"cancelled\""), std::string::npos) << r.transcript;
  }
}

TEST(RobotRunner, FailuresEndTheRunWithTheirReason) {
  struct Case {
    const char* script;
    const char* says;
  };
  const Case cases[] = {
      // a message box the script did not answer
      {"type ?Name \"Acme\"\npress ?OK\npress ?Cancel\n", "unexpected message box \"Test Vendor\": \"Save Acme?\""},
      // a control the window does not have
      {"press ?Nowhere\n", "window \"Test Vendor\" has no control ?Nowhere"},
      // a window the script did not expect: its next line is meant for the window below
      {"press ?Details\npress ?OK\n", "window \"Vendor Details\" has no control ?OK"},
      // the window waits and the script has nothing more
      {"type ?Name \"Acme\"\n", "window \"Test Vendor\" waits for input the script did not give"},
      // another window than the one expected
      {"expect window \"Vendors\"\n", "expected window \"Vendors\", but \"Test Vendor\" is active"},
      // a text that is not shown
      {"type ?Name \"Acme\"\nexpect text ?Name \"Acme Supply\"\n",
       "line 2: ?Name of window \"Test Vendor\" shows \"Acme\", not \"Acme Supply\""},
      {"expect text ?Nowhere \"x\"\n", "window \"Test Vendor\" has no control ?Nowhere"},
      {"show ?Nowhere\n", "has no control ?Nowhere"},
      // an answer when no box is open
      {"answer \"&Yes\"\n", "no such box is open"},
      // steps left when the procedure returns
      {"press ?Cancel\npress ?OK\n", "not played"},
      // a row or a choice that does not exist
      {"select ?Browse:1 \"Dunn Drywall\"\n", "Dunn Drywall"},
      {"choose ?Type \"Supplier\"\n", "Supplier"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.script);
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_FALSE(r.script_error) << c.script;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.script << "\n -> " << r.error;
    EXPECT_EQ(r.transcript.rfind("open \"Test Vendor\"\n", 0), 0u) << r.transcript;
  }
}

TEST(RobotRunner, TheTranscriptSoFarIsKeptWhenARunFails) {
  const RunResult r = run("type ?Name \"Acme\"\npress ?OK\n");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.transcript,
            "open \"Test Vendor\"\n"
            "  type \"Acme\" into ?Name\n"
            "  press ?OK\n"
            "message \"Test Vendor\" [question] \"Save Acme?\" buttons \"&Yes|&No\"\n"
            "close \"Test Vendor\"\n");
}

TEST(RobotRunner, GlobalsThatCannotBeSetStopTheRunBeforeItStarts) {
  struct Case {
    const char* script;
    const char* says;
  };
  const Case cases[] = {
      {"press ?OK\nset NOSUCHGLOBAL 1\n", "line 2: there is no global NOSUCHGLOBAL"},
      {"set GLOBALREQUEST two\n", "line 1: two is not a number; put a text in quotes"},
      {"set GLOBALREQUEST \"two\"\n", "line 1: GLOBALREQUEST takes a number, not \"two\""},
  };
  for (const Case& c : cases) {
    bool ran = false;
    const RunResult r = run(c.script, [&]() -> std::optional<std::string> {
      ran = true;
      return std::nullopt;
    });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.script_error);
    EXPECT_FALSE(ran) << c.script;
    EXPECT_EQ(r.error, c.says);
  }
}

TEST(RobotRunner, GlobalsByName) {
  const Script s = parse_script("set reportfilter \"POSTING\"\nset DECIMALVARIABLE 12.505\nset GLO:LogUserActivity 1\n"
                                "set JOBFIELD 42\n");
  const RunResult r = run_script(s, [] { return std::optional<std::string>(); });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(klvdata::REPORTFILTER.clipped(), "POSTING");
  EXPECT_EQ(rt::Value(klvdata::DECIMALVARIABLE), rt::Value(rt::Dec::parse("12.51").value()));
  EXPECT_EQ(klvdata::GLO::LogUserActivity, 1);
  EXPECT_EQ(klvdata::JOBFIELD.clipped(), "42");
  EXPECT_EQ(r.transcript, "set reportfilter \"POSTING\"\nset DECIMALVARIABLE 12.505\nset GLO:LogUserActivity 1\n"
                          "set JOBFIELD 42\n");
  EXPECT_FALSE(find_global("TAGQUE"));
  klvdata::ResetGlobals();
}

TEST(RobotRunner, AMessageBoxWithoutAWindow) {
  const auto box = []() -> std::optional<std::string> {
    return std::to_string(ui::message("Post the batch?", "Posting", ui::MessageIcon::Exclamation, "&Post|&Cancel"));
  };
  RunResult r = run("answer \"&Post\" \"Post the batch\"\n", box);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.transcript,
            "message \"Posting\" [exclamation] \"Post the batch?\" buttons \"&Post|&Cancel\" -> 1 \"&Post\"\n"
            "returned \"1\"\n");
  r = run("answer \"&Post\" \"Delete\"\n", box);
  EXPECT_NE(r.error.find("does not say \"Delete\""), std::string::npos) << r.error;
  r = run("", box);
  EXPECT_NE(r.error.find("unexpected message box \"Posting\": \"Post the batch?\": the script has no answer for it"),
            std::string::npos)
      << r.error;
}

TEST(RobotRunner, AProgressWindowThatNeverEndsFailsTheRun) {
  const auto endless = []() -> std::optional<std::string> {
    Window w("Printing");
    w.timer = 1;
    w.add(ControlKind::Progress, "?Progress");
    while (w.accept()) {
    }
    return std::nullopt;
  };
  const RunResult r = run("", endless);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("window \"Printing\" had 100000 timer events and did not close"), std::string::npos) << r.error;
}

TEST(RobotRunner, AnExceptionFromTheProcedureFailsTheRun) {
  const RunResult r = run("", []() -> std::optional<std::string> { throw std::runtime_error("Disk Error"); });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "the procedure failed: Disk Error");
}

TEST(RobotProcedures, TheLibrarysOtherProceduresByName) {
  auto p = find_procedure("dollaramountinwords");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "DollarAmountInWords");
  const RunResult r = run_script({}, p->with({"1234.56"}));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.transcript, "returned \"One Thousand Two Hundred Thirty Four and 56/100 Dollars\"\n");
  EXPECT_THROW(p->with({}), ArgumentError);
  EXPECT_THROW(p->with({"12x"}), ArgumentError);
  EXPECT_THROW(find_procedure("ShowStandardWarning")->with({"six"}), ArgumentError);
  EXPECT_THROW(find_procedure("EditPopupMenu")->with({"a", "b"}), ArgumentError);
  EXPECT_FALSE(find_procedure("NoSuchProcedure"));
}

}  // namespace
}  // namespace klv::robot
