#pragma once
// What a title shown to a person must not be: a procedure's name ("PrintAPOpenAsOf",
// "LIMITPRINTNOTES") or a control's ("Preview:GoTo", "?OK"), a single word no one would
// write as a title. The walks over the windows and printouts check every title with it.
#include <algorithm>
#include <cctype>
#include <string>

namespace klv_test {

inline bool names_code(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty() || t.find(' ') != std::string::npos) return false;
  if (t.find('?') != std::string::npos) return true;
  const auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] == ':' && alpha(t[i - 1]) && alpha(t[i + 1])) return true;  // "Preview:GoTo"
    if (std::islower(static_cast<unsigned char>(t[i - 1])) && std::isupper(static_cast<unsigned char>(t[i])))
      return true;  // "PostAPVoid"
    if ((alpha(t[i - 1]) && std::isdigit(static_cast<unsigned char>(t[i]))) ||
        (std::isdigit(static_cast<unsigned char>(t[i - 1])) && alpha(t[i])))
      return true;  // "Print1099NEC", "Avery5160"
  }
  // "LIMITPRINTNOTES", "BROWSEENVELOPE"
  return t.size() >= 8 && std::all_of(t.begin(), t.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace klv_test
