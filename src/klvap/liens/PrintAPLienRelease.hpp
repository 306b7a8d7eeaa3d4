#pragma once
// The built-in lien waiver print run: every waiver of TAGQUE in every type of LienTypes
// whose form style (the "Lien Waivers" settings row) is 1 or 2, one page per waiver on the
// type's built-in form, each optionally followed by the notary acknowledgment; then the
// preview, print, PDF ("Lien Release.pdf" under PDFPATH) and e-mail of the report frame.
// A vendor waiver prints only when its current-run flag equals DECIMALVARIABLE; a customer
// waiver always prints. The run changes no record.
//
// The composition of the forms' paragraphs is public so that it can be checked on its own.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rt/types.hpp"

namespace klv::report {
class Report;
}

namespace klvap {

void PrintAPLienRelease();

// The eight built-in forms: two per waiver type.
enum class LienForm {
  ConditionalProgress1,
  ConditionalProgress2,
  ConditionalFinal1,
  ConditionalFinal2,
  UnconditionalProgress1,
  UnconditionalProgress2,
  UnconditionalFinal1,
  UnconditionalFinal2,
};

namespace detail {
class LienRelease;
}

// The run's own forms without its frame (preview, page files, PDF dialog), so that the
// bare report engine can lay out the same pages: the bands of the eight forms, named
// after their form ("ConditionalProgress1"... "UnconditionalFinal2"), and "Notary"; the
// company's payer block; a waiver loaded for its form (false for a vendor waiver of the
// other run).
class LienReleaseForms {
 public:
  LienReleaseForms();
  ~LienReleaseForms();
  void Layout(klv::report::Report& report);
  void Start(klv::rt::Long runDate);
  bool Load(klv::rt::ULong id, LienForm form);

 private:
  std::unique_ptr<detail::LienRelease> impl_;
};

// What one waiver puts on its form.
struct LienMerge {
  std::string payee;                      // PayeeString: the vendor (" AND " co-payee) or the company
  std::string payer;                      // PayerString: the company or the customer
  std::array<std::string, 5> payer_parts; // address 1, address 2, city, state, zip
  std::string amount, disputed;           // currency texts
  std::string job_name, job_city, job_state;
  std::string state_name;                 // the job state's full name (LookupStateName)
  klv::rt::Long cutoff = 0;               // APLW:CutoffDate
};

// The four paragraphs of `form` for the waiver (a paragraph the form does not use is empty);
// each is cut at 2000 characters.
std::array<std::string, 4> ComposeLienParagraphs(LienForm form, const LienMerge& merge);

// The full name of a two-letter state or province code (matched exactly, upper case), or
// an empty text when the code is not in the table.
std::string LookupStateName(std::string_view code);

// " located in Fresno, California", " located in California", or empty when the job has
// neither city nor state. A state code not in the table is named by its code.
std::string LienLocationPhrase(std::string_view city, std::string_view state, std::string_view stateName);

// An address compacted into three lines: the lines that are filled, then the city line
// (city, ", ", state, two blanks, zip; blank when the city is blank).
std::array<std::string, 3> CompactLienAddress(std::string_view address1, std::string_view address2,
                                              std::string_view city, std::string_view state, std::string_view zip);

// Dates as the forms print them: "03/07/24", "03/07/2024" and "07 Mar 2024" (blank for no date).
std::string LienDateShort(klv::rt::Long date);
std::string LienDateLong(klv::rt::Long date);
std::string LienDateWords(klv::rt::Long date);

}  // namespace klvap
