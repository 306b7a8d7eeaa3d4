#pragma once
// The tax authority's fixed-width information-return file: one transmitter record (T),
// per form type with payees a payer record (A), its payee records (B) and an end-of-payer
// record (C), and an end-of-transmission record (F); records of 748 characters ended by
// CR LF, in printable ASCII. The payees are the tagged vendors (TAGQUE) of 1099-MISC,
// 1099-INT and 1099-NEC with a history row of the year written that gets a return
// (something to report, and at or above the 1099 minimum or with federal income tax
// withheld: GetsReturn1099); tagged
// 1099-DIV payees are named as left out.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "klvap/tax1099/FileText.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/db/text_file.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::tax1099 {

// The software maker's block of the T record (positions 518-704): one setting of the
// installation, the same in every file, kept in the section "Electronic 1099 Software" of
// KLSetup.ini in the installation's control folder (CONTROLPATH), entered in the
// "1099 File Software" window. Software the company wrote itself ("InHouse=1") is written
// "I" with the maker's fields blank; bought software "V" with them.
struct SoftwareMaker {
  bool inHouse = false;
  std::string name, address, city, state, zip, contact, phone;
};
inline constexpr const char* SoftwareMakerSection = "Electronic 1099 Software";
SoftwareMaker SoftwareMakerSetting();
// Writes the setting (every key); false when the file cannot be written.
bool SaveSoftwareMakerSetting(const SoftwareMaker& s);
// The keys of the setting that are blank ("Name", "Address" ...); empty when all are set
// or the software is the company's own.
std::vector<std::string> BlankSoftwareMakerKeys(const SoftwareMaker& s);
// The full path of the file that holds the setting.
std::filesystem::path SoftwareMakerFile();

// How a box of a vendor's 1099 history row is written for a form type (1 1099-MISC,
// 2 1099-INT, 3 1099-NEC) and tax year: as a payment amount under the form's amount code
// ('1'..'9', 'A'..'H', 'J'), as the direct-sales indicator (position 547 of the payee
// record: 1099-MISC box 7 from 2020, box 9 before), or not at all (the form has no amount
// for that box; a payee with an amount there is refused).
struct FileBox {
  enum class Kind { None, Amount, DirectSales };
  Kind kind = Kind::None;
  char code = 0;
};
FileBox BoxInFile(int type, int year, int box);

// A payee name line as the file allows it: letters, digits, blanks, hyphens and ampersands
// only. Windows-1252 letters become their ASCII letters ("Müller" Muller), apostrophes and
// periods are dropped ("O'NEIL" ONEIL, "J.R." JR), any other character becomes a blank,
// and blanks are made single and trimmed.
std::string NameLine(std::string_view text);

struct Electronic1099Outcome {
  bool written = false;
  std::string error;  // the reason the run stopped (nothing at the target then)
  long payees = 0;
  // The tagged payees with amounts for the year that the file does not carry, each
  // "Vendor 12 (Name): why".
  std::vector<std::string> leftOut;
  // What the file carries otherwise than the vendor holds it, each "Vendor 12 (Name): what"
  // (a DBA name without room on the name lines).
  std::vector<std::string> notes;
};

// Writes the file for tax year `year` to `target` (created private, 0600): the records go
// to a private work file beside `work` first, which is copied to the target, read back and
// compared, then removed. Refuses before writing anything when the software maker's setting
// or the transmitter control code is missing, when no vendor is tagged or none of the
// tagged has amounts for the year, or when a payee has an amount in a box its form has no
// amount code for, a negative amount, an amount above 9,999,999,999.99, no box, a federal
// id not of nine digits, a foreign address too long for the record or an address in neither
// the United States nor Canada nor a country stored on the vendor (PayeePlaceOf), one in
// the United States without its city or ZIP code, or with a ZIP code of other than five
// or nine digits (PayeeCityZipRefusal), a name
// that does not go on the two name lines in whole words (PayeeNameLines) or a street and
// suite that do not go on the mailing address's 40 positions even shortened with the post
// office's abbreviations (StreetOnOneLine; the company's own address likewise); the error
// names the vendor and what to change. A payee in Canada or abroad is written in the
// foreign-address form (indicator 1, city, province, postal code and country in free
// format). A 1099-NEC payee carries the year's amount in box 1 and its stored federal
// income tax withheld in box 4, as its form does; a 1099-INT payee box 7's country in
// 547-586. The type of TIN is 2 for an id of the form 999-99-9999, else 1; the first name
// line holds the vendor's name (the one that goes with the TIN), the second the rest of a
// long name or else its DBA name, each ending on a whole word (a DBA name without room is
// named in the outcome's notes). The payer's account numbers are PayerAccountNumbers', as
// in the portal's files. Every letter is in upper case but the contact's e-mail address. A
// 1099-NEC vendor's box becomes 1 in the file; it is stored on the vendor, when
// `mayChangeVendors`, only by a run that completes (a refused or failed run changes
// nothing). `portalVariant`: the export's software choice, the same 750-character records
// without commas or periods in the payer's address, city, ZIP and phone, nor in the payees'
// addresses, cities and ZIPs. Payee names are cleaned by NameLine() in both.
Electronic1099Outcome WriteElectronic1099(int year, const std::filesystem::path& target,
                                          const std::filesystem::path& work, bool mayChangeVendors,
                                          bool portalVariant = false);

// A payee whose address is abroad: a country is given and it is not the United States.
bool ForeignPayee(const klvdata::APVENDOR_Record& v);

// Where a payee's address is, as both files write it. The vendor form holds no country:
// a State that is one of Canada's province codes (CanadianProvince) makes the address
// Canadian, a postal state of the United States (UsPostalState) makes it American. A
// country stored on the vendor (by the demo or another program) that is not the United
// States wins over the State: "Canada" is Canada, any other is written by its name.
struct PayeePlace {
  enum class Kind { UnitedStates, Canada, Abroad };
  Kind kind = Kind::UnitedStates;
  std::string state;    // the State in upper case: a postal state, or a province of Canada
  std::string country;  // Canada and abroad: the country's name in upper case ("CANADA")
};
// The place of the vendor `v`; false, with why in `refusal` (naming `who` and what the
// clerk can do), when the address is in none: no State, or one of neither country, and no
// country abroad.
bool PayeePlaceOf(const klvdata::APVENDOR_Record& v, const std::string& who, PayeePlace& place,
                  std::string& refusal);

// Why a payee's name does not go on the files' two name lines (naming `who` and what to
// change), and why its street and suite do not go on the 40 positions of the fixed-width
// file's mailing address even shortened (StreetOnOneLine).
std::string NameLinesRefusal(const std::string& who, const std::string& name);
std::string StreetRefusal(const std::string& who, const StreetLines& street);

// The notes of a run for its completion message ("||Written otherwise than the vendor
// holds it:" and at most twenty of them), or empty.
std::string NotesText(const std::vector<std::string>& notes);

// The recipient's city line on the paper forms and in the previews: the city, ", ", the
// state or province, `gap` and the ZIP or postal code (a blank part and its separator
// left out), and for an address in Canada or abroad (PayeePlaceOf) the country's
// name, as the file names it: "Toronto, ON M5R 2A5 CANADA".
std::string RecipientCityLine(const klvdata::APVENDOR_Record& v, std::string_view gap = " ");

// The payer's TIN as both files write it: the first nine digits of the company's id.
std::string PayerTin(std::string_view federalId);
// Why a payee's federal id cannot go out as a TIN of nine digits (naming `who`, never the
// id), or empty; the TIN written is then Digits(id).
std::string PayeeTinRefusal(const std::string& who, std::string_view federalId);

// One return of a form type as its account number is chosen.
struct AccountOfReturn {
  klv::rt::ULong vendorId = 0;
  std::string federalId;        // as stored
  std::string customerAccount;  // the vendor's account number as stored
};
// The payer's account numbers for the returns of one form type, in their order, as both
// files write them: the vendor's account number (printable ASCII, no commas, blanks made
// single, at most 20 characters); where two returns have one TIN and their account
// numbers (letters of either case alike) do not tell them apart, the vendor ids of all of
// them. The receivers take payer TIN, payee TIN, form and year without a distinct account
// number as one return sent twice.
std::vector<std::string> PayerAccountNumbers(const std::vector<AccountOfReturn>& returns);

// The payee's name as the files give it: the vendor's name, or its DBA name, " dba " and
// the name (at most 50 characters).
std::string PayeeName(const klvdata::APVENDOR_Record& v);
std::string WithoutCommasAndPeriods(std::string_view text);

// The digits of a text, in order ("(555) 123-4567" gives "5551234567").
std::string Digits(std::string_view s);

// A telephone number as the files write it: the digits of the number without its extension
// (what follows the first letter or "#": "x9", "ext. 12") and, of eleven digits, without the
// leading country code 1: "+1 (949) 555-0100 x9" gives "9495550100".
std::string PhoneDigits(std::string_view phone);

// Why a payee whose address is in the United States cannot go in the files for a blank
// city or ZIP code (the tax authority requires both there), or for a ZIP code of other
// than five or nine digits ("972"), naming `who` and what to change; empty when both are
// given as the files take them, and for an address in Canada or abroad (whose postal code
// goes in as it stands).
std::string PayeeCityZipRefusal(const std::string& who, const klvdata::APVENDOR_Record& v, const PayeePlace& place);

// Why the company (the payer, in SYS) cannot go in the files: a blank city or ZIP code, or a
// ZIP code of other than five or nine digits, as a payee's in the United States; empty when
// both are given as the files take them.
std::string PayerCityZipRefusal();

// What the file writers check before reading a payee: the year given and vendors tagged;
// the reason they refuse, or empty.
std::string FileRunRefusal(int year);

// The tagged vendor at `i` of TAGQUE read into APV, and its history row of `year` into
// APH: false when either is not there. A 1099-NEC vendor whose box is not 1 gets box 1 in
// the buffer and its id in `toBoxOne` (stored only by a run that completes).
bool ReadTaggedPayee(long i, int year, std::vector<klv::rt::ULong>& toBoxOne);

// The end of a file written with `ok` (every write went well): removed after a failed
// write, closed otherwise; false with the file's failure in `error` when either went wrong.
bool FinishWrittenFile(klv::db::TextFile& file, bool ok, std::string& error);

// "Vendor 12 (Name)": how a file run's refusal names the vendor in the buffer.
std::string PayeeWho();

// The fourteen amounts of the history row in APH as stored (index 0 unused).
std::array<klv::rt::Dec, 15> StoredBoxes();

// Writes the electronic file for `year` to `target` with the run's wait cursor, then tells
// "Magnetic Media Reporting is now complete." (naming the payees left out, and why) and
// shows the file, or tells why it stopped (false: nothing was written).
bool RunElectronic1099(int year, const std::filesystem::path& target, bool portalVariant);

// The window's Generate: writes the file for the year typed in the window (the module's
// TaxYear) under the module's folder and file name, then tells "Magnetic Media Reporting
// is now complete." and shows the file, or tells why it stopped (false: nothing was written).
bool Print1099Mag();

}  // namespace klvap::tax1099
