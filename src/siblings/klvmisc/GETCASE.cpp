// The text-case preference of an entry field read from and written to the suite's set-up
// file.
#include "siblings/klvmisc/GETCASE.hpp"

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvmisc {

namespace {
// A preference is one set-up file entry per field, and GETCASE both reads and writes it.
// TextCaseMenu asks it for the stored code, offers the three cases, and calls it again to store a
// changed choice. CaseName and CaseOf translate between those codes and the control's own case, so
// the menu can start from either.
std::string setup_file() { return klvdata::ini_file(klvdata::SetupIniName); }
constexpr std::string_view kSection = "Brintacor Kelvora";
}  // namespace

std::string GETCASE(std::string_view request) {
  // The first three characters are the code and the rest is the field: "CAPAPV:VendorName" splits
  // into "CAP" and "APV:VendorName". A shorter request, or one without a field, answers blank
  // before the file is touched.
  if (request.size() < 3) return {};
  const std::string code(request.substr(0, 3));
  const std::string field = klv::rt::clip(request.substr(3));
  if (field.empty()) return {};
  const std::string entry = field + " Case";
  // Upper-cased so that an entry typed by hand as "cap" still matches the codes.
  if (code == "000") return klv::rt::upper(klv::rt::getini(kSection, entry, "", setup_file()));
  if (code == "DEF" || code == "CAP" || code == "UPR") {
    if (!klv::rt::putini(kSection, entry, code, setup_file())) return {};
    return code;
  }
  return {};
}

klv::ui::TextCase CaseOf(std::string_view stored, klv::ui::TextCase otherwise) {
  const std::string s = klv::rt::upper(klv::rt::clip(stored));
  if (s == "CAP") return klv::ui::TextCase::Capitalised;
  if (s == "UPR") return klv::ui::TextCase::Upper;
  if (s == "DEF") return klv::ui::TextCase::AsTyped;
  return otherwise;
}

std::string CaseName(klv::ui::TextCase c) {
  switch (c) {
    case klv::ui::TextCase::Upper: return "UPR";
    case klv::ui::TextCase::Capitalised: return "CAP";
    default: return "DEF";
  }
}

int TextCaseMenu(klv::ui::Window& w, std::string_view equate, std::string_view field, std::string_view blankAs) {
  auto& entry = w.control(equate);
  std::string stored = GETCASE("000" + std::string(field));
  if (klv::rt::clip(stored).empty()) stored = blankAs.empty() ? CaseName(entry.text_case) : std::string(blankAs);
  static constexpr const char* items[] = {"small text", "Capitalized Text", "ALL CAPS"};
  static constexpr const char* codes[] = {"DEF", "CAP", "UPR"};
  std::string menu;
  for (int i = 0; i < 3; ++i) {
    if (i) menu += "|";
    menu += (stored == codes[i]) ? std::string("\x95 ") : std::string("   ");
    menu += items[i];
  }
  const int choice = klv::ui::popup(menu);
  if (choice < 1 || choice > 3) return 0;
  const std::string chosen = codes[choice - 1];
  entry.set_case(CaseOf(chosen, klv::ui::TextCase::AsTyped));
  w.display(equate);
  // When nothing was stored, `stored` holds the fallback by now, so picking that same case writes
  // no entry.
  if (chosen != stored) GETCASE(chosen + std::string(field));
  return choice;
}

}  // namespace klvmisc
