// The spelling checker on F7: unknown words offered with suggestions, replaced, ignored,
// added to the user's dictionary in "Spelldict", or the check cancelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/abc/spell.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace klv;
using namespace klv::ui;

// Runs the spelling checker on a memo through scripted key presses, and checks the resulting text,
// the messages and the user's dictionary. SetUp gives each test its own empty control folder,
// starts the checker there and installs it for F7. A test lays down its script first, then calls
// run, whose event loop plays it and returns the memo's text.
class Spelling : public ::testing::Test {
 protected:
  void SetUp() override {
    control_ = std::filesystem::temp_directory_path() /
               ("klv_spell_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A folder left by a broken run could hold a user dictionary that makes the test's unknown
    // words known.
    std::filesystem::remove_all(control_);
    std::filesystem::create_directories(control_);
    ASSERT_TRUE(spell_.Init(control_.string()));
    spell_.Install();
  }
  void TearDown() override { std::filesystem::remove_all(control_); }

  // A memo with a text, F7 pressed on it, then the window closed; returns the memo's
  // variable afterwards.
  std::string run(std::string start) {
    // Declared before the window, so the variable bound to the control outlives it.
    rt::Text<80> memo;
    memo = start;
    Window w("Vendor");
    w.add(ControlKind::Text, "?Memo").bind(rt::ref(memo));
    w.add(ControlKind::Entry, "?Other");
    w.open();
    // The body is empty because accept() does the work; the loop ends when the script closes the
    // window.
    while (w.accept()) {
    }
    return rt::clip(memo.str());
  }

  std::filesystem::path control_;
  abc::SpellCheckClass spell_;
};

TEST_F(Spelling, KnowsWordsAndSuggests) {
  EXPECT_TRUE(spell_.Check("vendor"));
  EXPECT_FALSE(spell_.Check("vendr"));
  const auto s = spell_.Suggest("recieve");
  ASSERT_FALSE(s.empty());
  // The best suggestion must come first, as the F7 test replaces with whatever the dialog offers.
  EXPECT_EQ(s.front(), "receive");
}

TEST_F(Spelling, F7ReplacesIgnoresAndEndsWithTheCompletionMessage) {
  ScriptDriver script;
  script.focus("?Memo").key(Key::F7)
      .expect_window("Spelling")
      .then([](Window& w) { EXPECT_EQ(w.control("?Spell:Word").screen, "receive"); })
      .press("?Spell:Replace")               // "recieve" -> "receive"
      .expect_window("Spelling")
      .press("?Spell:Ignore")                // "Zorbex" stays, and is known for the session
      .answer(1, "The spelling check is complete.")
      .then([](Window& w) { EXPECT_EQ(w.control("?Memo").screen, "Please receive Zorbex goods from 3rd bay"); })
      .close_window();
  // Only two words bring up the dialog; "3rd" passes without a question.
  const std::string memo = run("Please recieve Zorbex goods from 3rd bay");
  script.verify_done();
  EXPECT_EQ(memo, "Please receive Zorbex goods from 3rd bay");
  ASSERT_FALSE(script.messages().empty());
  EXPECT_EQ(script.messages().back().title, "Spelling");
  // Ignore teaches the word to this checker alone and writes no dictionary file.
  EXPECT_TRUE(spell_.Check("Zorbex"));
  EXPECT_FALSE(std::filesystem::exists(spell_.UserDictionary()));
}

TEST_F(Spelling, AddKeepsTheWordInTheUsersDictionaryAndTypedReplacementsAreTaken) {
  ScriptDriver script;
  script.focus("?Memo").key(Key::F7)
      .press("?Spell:Add")                   // "Klvco"
      .type("?Spell:Word", "colour")
      .press("?Spell:Replace")               // "colr" -> "colour" as typed
      .answer(1, "The spelling check is complete.")
      .close_window();
  const std::string memo = run("Klvco colr");
  script.verify_done();
  EXPECT_EQ(memo, "Klvco colour");
  EXPECT_EQ(spell_.UserDictionary(), (control_ / "Spelldict" / "user.dic").string());

  // A second checker on the same folder knows the word only through the file, which shows that Add
  // wrote it.
  abc::SpellCheckClass again;
  ASSERT_TRUE(again.Init(control_.string()));
  EXPECT_TRUE(again.Check("Klvco"));
  EXPECT_FALSE(again.Check("Zorbex"));
}

// Cancel at the first unknown word, "teh", leaves it as it was.
TEST_F(Spelling, CancelStopsWithoutTheMessageAndKeepsTheText) {
  ScriptDriver script;
  script.focus("?Memo").key(Key::F7).press("?Spell:Cancel").close_window();
  EXPECT_EQ(run("teh end"), "teh end");
  script.verify_done();
  EXPECT_TRUE(script.messages().empty());
}

TEST_F(Spelling, ACorrectTextOnlySaysTheCheckIsComplete) {
  ScriptDriver script;
  // No dialog step stands between F7 and the message, as no word is unknown.
  script.focus("?Memo").key(Key::F7).answer(1, "The spelling check is complete.").close_window();
  EXPECT_EQ(run("All is well"), "All is well");
  script.verify_done();
}

TEST(SpellingSetup, AMissingDictionaryIsReported) {
  abc::SpellCheckClass s;
  EXPECT_FALSE(s.Init("/tmp", "xx_XX"));
  EXPECT_FALSE(s.Ready());
  // Without a dictionary every word counts as correct, so none is flagged.
  EXPECT_TRUE(s.Check("anything"));
}

}  // namespace
