#pragma once
// The 1099 file export: the tax authority's fixed-width file in its 752-character variant
// (the choice "XML", for filing through software) or the comma-separated files of its
// taxpayer portal for one form type ("NEC", "MISC", "INT"), at most 100 payees a file.
#include <filesystem>
#include <string>
#include <vector>

namespace klvap::tax1099 {

// The column titles of a portal file of the type, in order (37 common, the type's, 13
// state columns).
std::vector<std::string> PortalTitles(const std::string& type);

// A business's (an EIN payee's) name as the portal's file takes it: the vendor's name without
// commas and periods, a ";" kept between a person's last and first name a blank
// ("Ramirez;Luis" Ramirez Luis, as the fixed-width file's name line).
std::string BusinessNameOf(const std::string& vendorName);

// A person's name as the vendor's name gives it, "Last;First": false when the name has no
// ";" or either part is blank.
bool PersonName(const std::string& name, std::string& first, std::string& last);

struct PortalOutcome {
  bool written = false;
  std::string error;                         // why nothing was written
  long payees = 0;
  std::vector<std::filesystem::path> files;  // in the order written
  // What the files carry otherwise than the vendor holds it, each "Vendor 12 (Name): what".
  std::vector<std::string> notes;
};

// Writes the portal files of the type for the tagged vendors (TAGQUE) and tax year `year`
// into `folder` under `fileName` (with "(k)" before the last period when more than 100
// payees need several files). Each file is written whole under a temporary name and put
// in place (mode 0600); no other file is deleted. Refuses before writing when no vendor is
// tagged or none has amounts of the type for the year, when a payee's amount would land in
// no column (a box the form lacks), a payee's federal id has not nine digits, its address
// is in neither the United States nor Canada (PayeePlaceOf; a country stored on the
// vendor other than Canada has no code here) or a payee with a social security number has
// no first and last name, naming the vendor; a failed write names the file and the cause
// the system gave. Texts are in printable ASCII as the fixed-width file folds them
// (AsciiText), TINs nine digits, the country "US" or "CA" with the state or province, and
// "Form Account Number" the fixed-width file's account number (PayerAccountNumbers). Each
// amount goes under the column whose title names its box's meaning. A payee with a social
// security number goes out as a person (name type
// "I", first and last name), any other as a business (name type "B", its name on lines 1
// and 2 as the fixed-width file's name lines, PayeeNameLines); a DBA name goes on line 2
// when the name leaves it free (else it is left out and named in `notes`). The street and
// suite lines are shortened as the post office does when together they pass the 40
// positions the fixed-width file gives them (StreetOnOneLine), so both files carry the
// same words. A payee whose boxes were divided by hand exports its stored
// boxes. A 1099-NEC vendor's box becomes 1 in the rows; it is stored on the vendor (when
// `mayChangeVendors`) only once the files are written.
PortalOutcome WritePortalFiles(int year, const std::string& type, const std::filesystem::path& folder,
                               const std::string& fileName, bool headerRow, bool mayChangeVendors);

// The export's Generate: the module's file type, folder and file name, for the year shown
// in the window (the module's TaxYear); tells what was written ("Text File Created",
// "Text Files Created") and shows the first file, or why nothing was ("Text File Not
// Created").
void Export1099();

}  // namespace klvap::tax1099
