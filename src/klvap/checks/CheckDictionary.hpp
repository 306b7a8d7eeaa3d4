#pragma once
// The field dictionary of the user-designed check form, as the report designer's run time
// reads it: entries of five items (caption, kind, level, name, picture), each item ended
// by "|". Report type "PrintAPCheckFM": the check print record APCPrint with the related
// JCCost, APVendor and JCHeader, then under "@Data" the company variables and the note that
// the check's stub lines go on on the continuation sheet (MOD::StubContinued).
#include <string>
#include <string_view>
#include <vector>

namespace klvap::checks {

inline constexpr const char* CHECK_FORM_REPORT_TYPE = "PrintAPCheckFM";

struct DictionaryEntry {
  std::string caption;
  int kind = 0;   // 1 top group, 2 primary file or "@Data", 3 lookup file, 4 child file, 5 field
  int level = 0;
  std::string name;
  std::string picture;
};

// The text, made once from the field tables.
const std::string& CheckFormDictionary();

// The entries of a dictionary text (the text split at every "|", five items an entry).
std::vector<DictionaryEntry> ParseDictionary(std::string_view text);

// The caption of a field by the rule: the name without its prefix, a blank between a
// lower-case letter and a capital, between a letter and a digit, between a digit and a
// letter, and after a run of two or more capitals followed by a lower-case letter.
std::string DictionaryCaption(std::string_view name);

// Binds every field name of the check form's dictionary in the current binding scope: the
// file fields to the thread's record buffers, "@Data" names to the check module's company
// values and the stub's note. Returns the number of names bound.
int BindCheckFormDictionary();

}  // namespace klvap::checks
