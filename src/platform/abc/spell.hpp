#pragma once
// The spelling checker: hunspell with a language's dictionary and the user's own words.
// F7 in any window checks the focused text or entry control (Install makes this object
// the one the window layer calls): each word the dictionary does not know is shown in
// the "Spelling" window with suggestions, to Replace (with the suggestion chosen or the
// text typed), Ignore (for the rest of the session), Add to the user's dictionary, or
// Cancel the check. A check that runs to its end says "The spelling check is complete.".
//
// The user's dictionary is a text file of one word a line, kept in the "Spelldict" folder
// under the control folder.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.hpp"

namespace klv::abc {

class SpellCheckClass {
 public:
  SpellCheckClass();
  ~SpellCheckClass();
  SpellCheckClass(const SpellCheckClass&) = delete;
  SpellCheckClass& operator=(const SpellCheckClass&) = delete;

  // Loads <dictionaryFolder>/<language>.aff and .dic and the user's words from
  // <controlFolder>/Spelldict/<userDictionary>; false when the dictionary is missing.
  bool Init(std::string_view controlFolder, std::string_view language = "en_US",
            std::string_view dictionaryFolder = "/usr/share/hunspell",
            std::string_view userDictionary = "user.dic");
  bool Ready() const;
  std::string UserDictionary() const;

  bool Check(std::string_view word) const;
  std::vector<std::string> Suggest(std::string_view word) const;
  // Adds the word to the user's dictionary (kept in its file).
  void AddWord(std::string_view word);
  // Known for the rest of the session.
  void Ignore(std::string_view word);

  // Checks the control's text as described above; the control shows (and its variable
  // takes) the corrected text. False when the check was cancelled.
  bool CheckControl(ui::Window& w, ui::Control& c);
  // Makes this object F7's checker in every window (until it is destroyed).
  void Install();

 private:
  struct Engine;
  enum class Choice { Replace, Ignore, Add, Cancel };
  Choice Ask(const std::string& word, const std::string& context, std::string& replacement);
  mutable std::mutex mutex_;
  std::unique_ptr<Engine> engine_;
  std::string user_file_;
  std::set<std::string> ignored_;
  bool installed_ = false;
};

}  // namespace klv::abc
