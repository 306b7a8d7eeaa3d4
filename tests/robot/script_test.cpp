// The robot's script language: what each line reads as, and every error with its line.
#include <gtest/gtest.h>

#include "host/robot/script.hpp"
#include "platform/ui/event.hpp"

namespace klv::robot {
namespace {

TEST(RobotScript, ReadsEveryAction) {
  const Script s = parse_script(
      "# a vendor is added\n"
      "set GLOBALREQUEST 1\n"
      "set REPORTFILTER \"POSTING\"\n"
      "\n"
      "   # indented comment\n"
      "window \"Accounts Payable Vendors\"\n"
      "type ?APV:VendorName \"Acme \"\"Best\"\" Supply\"\n"
      "choose ?APV:Type \"Subcontractor\"\n"
      "choose ?APV:Type #2\n"
      "tick ?APV:Active\n"
      "untick ?APV:Active\n"
      "press ?OK\n"
      "key F10\n"
      "key ?Browse:1 Ctrl+H\n"
      "select ?Browse:1 \"Acme\"\n"
      "select ?Browse:1 #3\n"
      "answer \"&Yes\"\n"
      "answer 2 \"Do you want\"\n"
      "answer close\n"
      "menu \"Copy\"\n"
      "menu #1\n"
      "expect window \"Details\"\n"
      "expect text ?LOC:Count \"1 Record\"\n"
      "show\n"
      "show ?Browse:1\n"
      "close\r\n"
      "SHOW");
  ASSERT_EQ(s.size(), 24u);
  EXPECT_EQ(s[0].kind, ActionKind::Set);
  EXPECT_EQ(s[0].name, "GLOBALREQUEST");
  EXPECT_EQ(s[0].text, "1");
  EXPECT_FALSE(s[0].quoted);
  EXPECT_EQ(s[0].line, 2);
  EXPECT_TRUE(s[1].quoted);
  EXPECT_EQ(s[1].text, "POSTING");
  EXPECT_EQ(s[2].kind, ActionKind::ExpectWindow);
  EXPECT_EQ(s[2].text, "Accounts Payable Vendors");
  EXPECT_EQ(s[2].line, 6);
  EXPECT_EQ(s[3].kind, ActionKind::Type);
  EXPECT_EQ(s[3].equate, "?APV:VendorName");
  EXPECT_EQ(s[3].text, "Acme \"Best\" Supply");
  EXPECT_EQ(s[4].kind, ActionKind::Choose);
  EXPECT_FALSE(s[4].by_number);
  EXPECT_TRUE(s[5].by_number);
  EXPECT_EQ(s[5].number, 2);
  EXPECT_EQ(s[6].kind, ActionKind::Tick);
  EXPECT_EQ(s[7].kind, ActionKind::Untick);
  EXPECT_EQ(s[8].kind, ActionKind::Press);
  EXPECT_EQ(s[8].equate, "?OK");
  EXPECT_EQ(s[9].kind, ActionKind::Key);
  EXPECT_EQ(s[9].number, ui::Key::F10);
  EXPECT_TRUE(s[9].equate.empty());
  EXPECT_EQ(s[10].equate, "?Browse:1");
  EXPECT_EQ(s[10].number, ui::Key::CtrlH);
  EXPECT_EQ(s[11].kind, ActionKind::Select);
  EXPECT_EQ(s[11].text, "Acme");
  EXPECT_EQ(s[12].number, 3);
  EXPECT_TRUE(s[12].by_number);
  EXPECT_EQ(s[13].kind, ActionKind::Answer);
  EXPECT_EQ(s[13].text, "&Yes");
  EXPECT_TRUE(s[13].name.empty());
  EXPECT_TRUE(s[14].by_number);
  EXPECT_EQ(s[14].number, 2);
  EXPECT_EQ(s[14].name, "Do you want");
  EXPECT_TRUE(s[15].closed);
  EXPECT_EQ(s[16].kind, ActionKind::Menu);
  EXPECT_EQ(s[16].text, "Copy");
  EXPECT_TRUE(s[17].by_number);
  EXPECT_EQ(s[18].kind, ActionKind::ExpectWindow);
  EXPECT_EQ(s[18].text, "Details");
  EXPECT_EQ(s[19].kind, ActionKind::ExpectText);
  EXPECT_EQ(s[19].equate, "?LOC:Count");
  EXPECT_EQ(s[19].text, "1 Record");
  EXPECT_EQ(s[20].kind, ActionKind::Show);
  EXPECT_TRUE(s[20].equate.empty());
  EXPECT_EQ(s[21].equate, "?Browse:1");
  EXPECT_EQ(s[22].kind, ActionKind::Close);
  EXPECT_EQ(s[22].source, "close");
  EXPECT_EQ(s[23].kind, ActionKind::Show);  // verbs ignore letter case
  EXPECT_EQ(s[23].line, 27);
}

TEST(RobotScript, EmptyTextsAndHashesInsideQuotes) {
  const Script s = parse_script("type ?A \"\"\nselect ?L \"#3\"\ntype ?B \"# not a comment\"");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].text, "");
  EXPECT_FALSE(s[1].by_number);
  EXPECT_EQ(s[1].text, "#3");
  EXPECT_EQ(s[2].text, "# not a comment");
  EXPECT_TRUE(parse_script("").empty());
  EXPECT_TRUE(parse_script("# only a comment\n\n").empty());
}

TEST(RobotScript, ErrorsNameTheirLine) {
  struct Case {
    const char* script;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"press ?OK\nfly ?OK", 2, "unknown action: fly"},
      {"\n\npress OK", 3, "press needs a control (?name)"},
      {"press", 1, "press needs a control"},
      {"press ?OK ?Cancel", 1, "press has more than it needs: ?Cancel"},
      {"type ?A", 1, "type needs the text in quotes"},
      {"type ?A Acme", 1, "type needs the text in quotes"},
      {"type ?A \"Acme", 1, "a quoted text is not closed"},
      {"type ?A \"Acme\"x", 1, "a quoted text must be followed by a blank"},
      {"type ?A Ac\"me\"", 1, "a quote inside a word"},
      {"press ?", 1, "a control's name is missing"},
      {"choose ?T", 1, "choose needs the choice in quotes or a #number"},
      {"choose ?T #0", 1, "not a number from 1: #0"},
      {"select ?L #x", 1, "not a number from 1: #x"},
      {"select ?L", 1, "select needs the row's text"},
      {"sort ?L \"Due\"", 1, "sort needs the column's #number"},
      {"sort ?L #2 ctrl", 1, "sort has more than it needs: ctrl"},
      {"key", 1, "key needs a key name"},
      {"key Wobble", 1, "key does not know the key Wobble"},
      {"answer", 1, "answer needs a button's caption in quotes"},
      {"answer 0", 1, "answer needs a button: its caption in quotes, its position from 1, or close"},
      {"answer \"&Yes\" Save", 1, "answer needs the text the box must say in quotes"},
      {"answer \"&Yes\" \"a\" \"b\"", 1, "answer has more than it needs"},
      {"expect", 1, "expect needs window or text"},
      {"expect colour ?A", 1, "expect needs window or text, not colour"},
      {"expect window Details", 1, "expect needs the window's title in quotes"},
      {"expect text \"x\"", 1, "expect needs a control"},
      {"window", 1, "window needs the window's title in quotes"},
      {"show Browse", 1, "show needs a control"},
      {"close now", 1, "close has more than it needs: now"},
      {"set", 1, "set needs the name of a global"},
      {"set GLOBALREQUEST", 1, "set needs a value"},
      {"set GLOBALREQUEST ?A", 1, "set needs a value: a number or a quoted text"},
      {"menu", 1, "menu needs the item in quotes or a #number"},
      {"file", 1, "file needs the file's path or cancel in quotes"},
      {"printer Laser", 1, "printer needs the printer's name or cancel in quotes"},
      {"?OK press", 1, "a line must begin with an action: ?OK"},
      {"\"press\" ?OK", 1, "a line must begin with an action: press"},
  };
  for (const Case& c : cases) {
    try {
      parse_script(c.script);
      ADD_FAILURE() << "no error for: " << c.script;
    } catch (const ScriptSyntaxError& e) {
      EXPECT_EQ(e.line(), c.line) << c.script;
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << c.script << " -> " << what;
    }
  }
}

TEST(RobotScript, HeaderClicksByColumnWithOrWithoutShift) {
  const Script s = parse_script("sort ?AGINGLIST #10\nsort ?HISTORYLIST #3 shift\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].kind, ActionKind::Sort);
  EXPECT_EQ(s[0].equate, "?AGINGLIST");
  EXPECT_EQ(s[0].number, 10);
  EXPECT_FALSE(s[0].closed);
  EXPECT_EQ(s[1].number, 3);
  EXPECT_TRUE(s[1].closed);
}

TEST(RobotScript, FileAndPrinterDialogAnswers) {
  const Script s = parse_script("file \"out/Notes.pdf\"\nfile cancel\nprinter \"Office Laser\"\nprinter Cancel\n");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].kind, ActionKind::File);
  EXPECT_EQ(s[0].text, "out/Notes.pdf");
  EXPECT_FALSE(s[0].closed);
  EXPECT_EQ(s[1].kind, ActionKind::File);
  EXPECT_TRUE(s[1].closed);
  EXPECT_EQ(s[2].kind, ActionKind::Printer);
  EXPECT_EQ(s[2].text, "Office Laser");
  EXPECT_TRUE(s[3].closed);
}

}  // namespace
}  // namespace klv::robot
