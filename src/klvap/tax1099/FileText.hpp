#pragma once
// Text as the tax authority's fixed-width information-return file takes it: the letters
// of Windows-1252 written as their ASCII letters and any other byte outside printable
// ASCII as a blank; the postal abbreviations a payee address in the United States may
// carry as its state; and a name line cut after a whole word.
#include <cstddef>
#include <string>
#include <string_view>

namespace klvap::tax1099 {

// Windows-1252 text in printable ASCII: accented letters as their letters (Ñ N, ü u,
// ß ss, Æ AE), typographic quotes and dashes as ' " -, any other character outside 20-7E
// hexadecimal a blank.
std::string AsciiText(std::string_view text);

// A two-letter state of an address in the United States as the postal service writes
// it: the states, the District of Columbia, the territories and freely associated states
// (AS, FM, GU, MH, MP, PW, PR, VI) and the military post codes AA, AE, AP. Upper case
// only.
bool UsPostalState(std::string_view code);

// The words of `text` (single blanks) that fit in `width`, whole; a first word longer than
// the width is cut. What does not fit goes to `rest` (blank when all fit).
std::string WholeWords(std::string_view text, std::size_t width, std::string* rest = nullptr);

}  // namespace klvap::tax1099
