#pragma once
// The text-case preference of an entry field, kept in the suite's set-up file
// INIPATH\KLSetup.ini, section "Brintacor Kelvora", entry "<field> Case".
// GETCASE("000APV:VendorName") answers the stored value ("DEF", "CAP", "UPR" or blank);
// GETCASE("CAPAPV:VendorName") (or "DEF..."/"UPR...") stores it and answers it.
#include <string>
#include <string_view>

#include "platform/ui/window.hpp"

namespace klvmisc {
std::string GETCASE(std::string_view request);

// The case a stored value gives an entry: "CAP" capitalised, "UPR" upper case, "DEF" as
// typed; anything else (blank included) answers `otherwise`.
klv::ui::TextCase CaseOf(std::string_view stored, klv::ui::TextCase otherwise);
// The stored value that names an entry's case: "UPR", "CAP" or "DEF".
std::string CaseName(klv::ui::TextCase c);

// The text-case menu of an entry (Ctrl+left click): asks GETCASE for the stored value of
// `field`; when it is blank the entry's own case counts (or `blankAs` when given); shows
// "small text", "Capitalized Text" and "ALL CAPS" with the current one marked by a
// bullet; the choice applies to the entry at once and is stored when it differs.
// Answers the chosen item (0 when none).
int TextCaseMenu(klv::ui::Window& w, std::string_view equate, std::string_view field,
                 std::string_view blankAs = {});
}  // namespace klvmisc
