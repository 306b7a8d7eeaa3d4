#pragma once
// Text as the tax authority's fixed-width information-return file takes it: the letters
// of Windows-1252 written as their ASCII letters and any other byte outside printable
// ASCII as a blank; the postal abbreviations a payee address in the United States may
// carry as its state; a name line cut after a whole word; the street and suite of an
// address on the one line the file gives them; and which address line is a town's.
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

// A payee's two name lines as the files give them (each of `width`): the name that goes
// with the TIN on the first, ending on a whole word, the words that do not fit on the
// second; the business (DBA) name on the second when the name leaves it free, else left
// out (`dbaLeftOut`), as the tax authority takes a business name only where there is room.
// False when the name does not go on the two lines in whole words.
struct NameLines {
  std::string first, second;
  bool dbaLeftOut = false;
};
bool PayeeNameLines(std::string_view name, std::string_view dba, std::size_t width, NameLines& out);

// The words of a street or suite line with the post office's usual abbreviations
// ("Parkway" Pkwy, "Suite" Ste, "Building" Bldg, "Southwest" SW, "Post Office Box" PO Box
// ...), whole words only, letters of either case alike; other words and the blanks between
// them as they stand.
std::string PostalAbbreviations(std::string_view text);

// The mailing address's street and suite as the files give them: the two lines as typed
// while they go together on one line of `width` (the fixed-width file's 40 positions),
// else both with the usual abbreviations (`shortened` true then). `line` is the two joined
// by one blank; false when even shortened they take more than `width`.
struct StreetLines {
  std::string first, second, line;
  bool shortened = false;
};
bool StreetOnOneLine(std::string_view street, std::string_view suite, std::size_t width, StreetLines& out);

// An address line that is its town's, with the state and ZIP code (or a postal code) after
// its last ", " ("Rancho Santa Margarita Village, CA  92688-1234"): printed whole (smaller
// where it must), never cut before or inside its ZIP code.
bool TownLine(std::string_view text);

}  // namespace klvap::tax1099
