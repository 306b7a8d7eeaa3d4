// The spelling checker: hunspell with the language's dictionary and the user's own words,
// words found in a text (numbers and part numbers left alone), suggestions, and the F7
// dialog on the focused control.
#include "platform/abc/spell.hpp"

#include <hunspell.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/help.hpp"
#include "platform/ui/list_source.hpp"

namespace klv::abc {

// Owns the hunspell handle, so resetting or replacing the pointer frees the dictionary. It is
// defined here so that the header needs no hunspell types.
struct SpellCheckClass::Engine {
  Hunhandle* h = nullptr;
  ~Engine() {
    if (h) Hunspell_destroy(h);
  }
};

namespace {
std::string native(std::string_view name) {
  std::string s(name);
  for (char& ch : s)
    if (ch == '\\') ch = '/';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Bytes with the high bit set count as letters, which keeps the multi-byte characters of UTF-8
// text inside their word. The cast is needed because isalpha is undefined for negative char
// values.
bool letter(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0 || (ch & 0x80) != 0; }

// A word of the text: letters with apostrophes inside. Words touching digits (part
// numbers, "2nd") are not words to check.
struct Word {
  std::size_t at, length;
};

// Answers byte offsets and lengths in text order. "don't use 2nd AB12" gives {0, 5} and {6, 3}:
// "nd" and "AB" touch digits and are dropped. An apostrophe counts only between letters, so a
// closing quote stays outside the word.
std::vector<Word> words_of(const std::string& s) {
  std::vector<Word> out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!letter(s[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && (letter(s[j]) || (s[j] == '\'' && j + 1 < s.size() && letter(s[j + 1])))) ++j;
    // Looks at the one character before and the one after the run; a rejected run is still skipped
    // whole.
    const bool digits = (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) ||
                        (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])));
    if (!digits) out.push_back({i, j - i});
    i = j;
  }
  return out;
}
}  // namespace

SpellCheckClass::SpellCheckClass() = default;

// The installed callback holds a pointer to this object, so it must be taken out before the object
// goes.
SpellCheckClass::~SpellCheckClass() {
  if (installed_) ui::set_spell_checker({});
}

// The old engine is dropped first, so a failed Init leaves the checker not ready even if it was
// ready before. Words ignored earlier stay ignored.
bool SpellCheckClass::Init(std::string_view controlFolder, std::string_view language,
                           std::string_view dictionaryFolder, std::string_view userDictionary) {
  std::lock_guard lock(mutex_);
  engine_.reset();
  const std::string base = native(dictionaryFolder) + "/" + std::string(language);
  const std::string aff = base + ".aff", dic = base + ".dic";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aff, ec) || !std::filesystem::is_regular_file(dic, ec)) return false;
  auto e = std::make_unique<Engine>();
  e->h = Hunspell_create(aff.c_str(), dic.c_str());
  if (!e->h) return false;
  std::string folder = native(controlFolder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  user_file_ = folder + "Spelldict/" + std::string(userDictionary);
  // A user file that does not exist yet just yields no lines. Words are added to the engine in
  // memory, and a carriage return at the line's end is stripped so that files with Windows line
  // ends match too.
  std::ifstream in(user_file_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) Hunspell_add(e->h, line.c_str());
  }
  // The engine is put in place only once the user's words are loaded; the early returns above let
  // the unique_ptr free what was made.
  engine_ = std::move(e);
  return true;
}

bool SpellCheckClass::Ready() const {
  std::lock_guard lock(mutex_);
  return engine_ != nullptr;
}

std::string SpellCheckClass::UserDictionary() const {
  std::lock_guard lock(mutex_);
  return user_file_;
}

// Answers true for an empty word, an ignored word, or when no dictionary is loaded, so callers
// never ask the user about those. Ignored words match by exact spelling and case.
bool SpellCheckClass::Check(std::string_view word) const {
  const std::string w(word);
  std::lock_guard lock(mutex_);
  if (!engine_ || w.empty() || ignored_.count(w)) return true;
  return Hunspell_spell(engine_->h, w.c_str()) != 0;
}

std::vector<std::string> SpellCheckClass::Suggest(std::string_view word) const {
  const std::string w(word);
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (!engine_ || w.empty()) return out;
  char** list = nullptr;
  const int n = Hunspell_suggest(engine_->h, &list, w.c_str());
  for (int i = 0; i < n; ++i) out.emplace_back(list[i]);
  // The list was allocated by hunspell and must go back to it; the strings were copied out above.
  if (list) Hunspell_free_list(engine_->h, &list, n);
  return out;
}

// The engine learns the word before the file is written, so the word is known in this session
// whatever becomes of the write. A word with a line break is refused, since the file would read it
// back as two words.
void SpellCheckClass::AddWord(std::string_view word) {
  const std::string w(word);
  std::lock_guard lock(mutex_);
  if (!engine_ || w.empty() || w.find('\n') != std::string::npos) return;
  Hunspell_add(engine_->h, w.c_str());
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(user_file_).parent_path(), ec);
  std::ofstream out(user_file_, std::ios::binary | std::ios::app);
  out << w << "\n";
}

void SpellCheckClass::Ignore(std::string_view word) {
  std::lock_guard lock(mutex_);
  ignored_.insert(std::string(word));
}

// Runs the dialog until one of its buttons, or an accepted suggestion, closes it. `replacement` is
// set only for Choice::Replace, and it may come back empty.
SpellCheckClass::Choice SpellCheckClass::Ask(const std::string& word, const std::string& context,
                                             std::string& replacement) {
  const std::vector<std::string> offered = Suggest(word);
  auto rows = std::make_shared<ui::RowsSource>();
  for (const auto& s : offered) rows->rows.push_back({rt::Value(s)});
  // Stands when the window closes without any of the choices below, so that ends the check as
  // Cancel does.
  Choice choice = Choice::Cancel;
  ui::Window w("Spelling");
  w.place = {0, 0, 220, 130};
  w.add(ui::ControlKind::Prompt, "?Spell:Context:Prompt", "Not in dictionary:").place(6, 6, 80, 10);
  w.add(ui::ControlKind::String, "?Spell:Context", context).place(6, 18, 208, 10);
  w.add(ui::ControlKind::Prompt, "?Spell:Word:Prompt", "Change &to:").place(6, 32, 50, 10);
  ui::Control& entry = w.add(ui::ControlKind::Entry, "?Spell:Word").place(60, 32, 100, 10);
  // The best suggestion is already filled in, so Replace at once takes it; without suggestions the
  // user edits the word itself.
  entry.screen = offered.empty() ? word : offered.front();
  w.add(ui::ControlKind::List, "?Spell:Suggestions").place(6, 46, 154, 76).list_format("150L~Suggestions~@s60@").rows(rows);
  w.add(ui::ControlKind::Button, "?Spell:Replace", "&Replace").place(166, 32, 48, 14).make_default();
  w.add(ui::ControlKind::Button, "?Spell:Ignore", "&Ignore").place(166, 50, 48, 14);
  w.add(ui::ControlKind::Button, "?Spell:Add", "&Add").place(166, 68, 48, 14);
  w.add(ui::ControlKind::Button, "?Spell:Cancel", "Cancel").place(166, 86, 48, 14);
  w.open();
  if (!offered.empty()) w.select("?Spell:Suggestions", 1);
  w.select("?Spell:Word");
  while (w.accept()) {
    const std::string_view f = w.field();
    if (w.event() == ui::Event::NewSelection && f == "?Spell:Suggestions") {
      ui::Control& list = w.control("?Spell:Suggestions");
      // Rows count from 1 and `offered` from 0; the range test also covers no row being selected.
      if (list.selected >= 1 && list.selected <= static_cast<long>(offered.size()))
        w.set_text("?Spell:Word", offered[static_cast<std::size_t>(list.selected - 1)]);
      continue;
    }
    if (w.event() != ui::Event::Accepted) continue;
    // Accepting a suggestion in the list works as Replace, after copying its row into the entry
    // that the replacement is read from.
    if (f == "?Spell:Replace" || (f == "?Spell:Suggestions")) {
      if (f == "?Spell:Suggestions") {
        ui::Control& list = w.control("?Spell:Suggestions");
        if (list.selected >= 1 && list.selected <= static_cast<long>(offered.size()))
          w.set_text("?Spell:Word", offered[static_cast<std::size_t>(list.selected - 1)]);
      }
      replacement = w.control("?Spell:Word").screen;
      while (!replacement.empty() && replacement.back() == ' ') replacement.pop_back();
      choice = Choice::Replace;
      w.close();
    } else if (f == "?Spell:Ignore") {
      choice = Choice::Ignore;
      w.close();
    } else if (f == "?Spell:Add") {
      choice = Choice::Add;
      w.close();
    } else if (f == "?Spell:Cancel") {
      choice = Choice::Cancel;
      w.close();
    }
  }
  return choice;
}

// Works on a copy of the text and writes it back once at the end. It holds no lock itself: Check,
// Suggest, Ignore and AddWord each take the mutex, which is not recursive, so locking it here
// would deadlock, and the dialog stays open without it.
bool SpellCheckClass::CheckControl(ui::Window& w, ui::Control& c) {
  if (!Ready()) return false;
  std::string text = c.screen;
  const std::string before = text;
  std::size_t from = 0;
  bool cancelled = false;
  for (;;) {
    // The next unknown word at or after `from` (the text changes as words are replaced).
    Word next{std::string::npos, 0};
    // The words are found again on each round because a replacement shifts the offsets behind it;
    // `from` skips what was already dealt with.
    for (const Word& wd : words_of(text)) {
      if (wd.at < from) continue;
      if (!Check(text.substr(wd.at, wd.length))) {
        next = wd;
        break;
      }
    }
    if (next.at == std::string::npos) break;
    const std::string word = text.substr(next.at, next.length);
    std::string replacement;
    const Choice choice = Ask(word, text, replacement);
    if (choice == Choice::Cancel) {
      // Only the rest of the check is dropped; replacements made before the cancel are still
      // written to the control below.
      cancelled = true;
      break;
    }
    if (choice == Choice::Ignore) Ignore(word);
    if (choice == Choice::Add) AddWord(word);
    if (choice == Choice::Replace) {
      text.replace(next.at, next.length, replacement);
      // Continues behind the new text, so the replacement itself is not asked about. Replacing
      // "alot" at 0 with "a lot" sets `from` to 5.
      from = next.at + replacement.size();
      // A replacement the dictionary does not know either is the user's choice.
      if (!replacement.empty() && !Check(replacement)) Ignore(replacement);
    } else {
      from = next.at + next.length;
    }
  }
  // An unchanged text leaves the control alone, so a check that corrects nothing does not mark it
  // as touched.
  if (text != before) {
    w.set_text(c.equate(), text);
    c.touched = true;
  }
  if (!cancelled) ui::message("The spelling check is complete.", "Spelling", ui::MessageIcon::Information);
  return !cancelled;
}

// The callback drops CheckControl's answer. The flag tells the destructor to clear the checker.
void SpellCheckClass::Install() {
  installed_ = true;
  ui::set_spell_checker([this](ui::Window& w, ui::Control& c) { CheckControl(w, c); });
}

}  // namespace klv::abc
