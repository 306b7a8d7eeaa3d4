// The 1099 export: the portal's comma-separated files built row by row from the tagged
// payees, and the fixed-width variant through the electronic file's writer.
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Export1099.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/tax1099/FileText.hpp"
#include "klvap/vendors/FederalId.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvap/tax1099/PayeeSelection.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/text_file.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::tax1099 {

using namespace klvap::window_names;
using klv::rt::Dec;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kCommon = {
    "Form Type", "Tax Year", "Payer TIN Type", "Payer Taxpayer ID Number", "Payer Name Type",
    "Payer Business or Entity Name Line 1", "Payer Business or Entity Name Line 2", "Payer First Name",
    "Payer Middle Name", "Payer Last Name (Surname)", "Payer Suffix", "Payer Country", "Payer Address Line 1",
    "Payer Address Line 2", "Payer City/Town", "Payer State/Province/Territory", "Payer ZIP/Postal Code",
    "Payer Phone Type", "Payer Phone", "Payer Email Address", "Recipient TIN Type", "Recipient Taxpayer ID Number",
    "Recipient Name Type", "Recipient Business or Entity Name Line 1", "Recipient Business or Entity Name Line 2",
    "Recipient First Name", "Recipient Middle Name", "Recipient Last Name (Surname)", "Recipient Suffix",
    "Recipient Country", "Recipient Address Line 1", "Recipient Address Line 2", "Recipient City/Town",
    "Recipient State/Province/Territory", "Recipient ZIP/Postal Code", "Office Code", "Form Account Number"};

const std::vector<std::string> kState = {
    "Combined Federal/State Filing", "State 1", "State 1 - State Tax Withheld", "State 1 - State/Payer state number",
    "State 1 - State income", "State 1 - Local income tax withheld", "State 1 - Special Data Entries", "State 2",
    "State 2 - State Tax Withheld", "State 2 - State/Payer state number", "State 2 - State income",
    "State 2 - Local income tax withheld", "State 2 - Special Data Entries"};

// A form type's columns: the titles and, for each, the history box whose amount it carries
// (0: a fixed text; kCountry: the 1099-INT foreign country's name). The portal keeps the
// 2021 numbering of the 1099-MISC's last boxes in its titles: the history's box 13 (excess
// golden parachute payments) goes under "Box 14 - ..." and box 14 (nonqualified deferred
// compensation) under "Box 15 - ...".
constexpr int kCountry = -1;
struct Column {
  const char* title;
  int box;
  const char* text;
};

const std::vector<Column>& columns(const std::string& type) {
  static const std::vector<Column> nec = {
      {"2nd TIN Notice", 0, "N"},
      {"Box 1 - Nonemployee Compensation", 1, ""},
      {"Box 2 - Payer made direct sales totaling $5000 or more of consumer products to a recipient for resale", 0, "N"},
      {"Box 4 - Federal income tax withheld", 4, ""}};
  static const std::vector<Column> misc = {
      {"FATCA Filing Requirements", 0, ""},
      {"2nd TIN Notice", 0, "N"},
      {"Box 1 - Rents", 1, ""},
      {"Box 2 - Royalties", 2, ""},
      {"Box 3 - Other Income", 3, ""},
      {"Box 4 - Federal income tax withheld", 4, ""},
      {"Box 5 - Fishing boat proceeds", 5, ""},
      {"Box 6 - Medical and health care payments", 6, ""},
      {"Box 7 - Direct sales of $5000 or more of consumer products to a recipient for resale", 7, ""},
      {"Box 8 - Subtitute payments in lieu of dividends or interest", 8, ""},
      {"Box 9 - Crop insurance proceeds", 9, ""},
      {"Box 10 - Gross proceeds paid to an attorney", 10, ""},
      {"Box 11 - Fish purchased for resale", 11, ""},
      {"Box 12 - Section 409A deferrals", 12, ""},
      {"Box 14 - Excess golden parachute payments", 13, ""},
      {"Box 15 - Nonqualified deferred compensation", 14, ""}};
  static const std::vector<Column> interest = {
      {"FATCA Filing Requirements", 0, ""},
      {"2nd TIN Notice", 0, "N"},
      {"Box 1 - Interest Income", 1, ""},
      {"Box 2 - Early withdrawal penalty", 2, ""},
      {"Box 3 - Interest on U.S. Savings Bonds and Treasury obligations", 3, ""},
      {"Box 4 - Federal income tax withheld", 4, ""},
      {"Box 5 - Investment expenses", 5, ""},
      {"Box 6 - Foreign tax paid", 6, ""},
      {"Box 7 - Foreign country or U.S. possession", kCountry, ""},
      {"Box 8 - Tax-exempt interest", 8, ""},
      {"Box 9 - Specified private activity bond interest", 9, ""},
      {"Box 10 - Market discount", 10, ""},
      {"Box 11 - Bond premium", 11, ""},
      {"Box 12 - Bond premium on Treasury obligations", 12, ""},
      {"Box 13 - Bond premium on tax-exempt bond", 13, ""},
      {"Box 14 - Tax-exempt and tax credit bond CUSIP no.", 0, ""}};
  if (type == "NEC") return nec;
  if (type == "MISC") return misc;
  return interest;
}

int print_type(const std::string& type) { return type == "NEC" ? 3 : type == "MISC" ? 1 : 2; }


// "1234.50"; empty for zero.
std::string amount(const Dec& d) {
  if (d == 0) return "";
  return clip(klv::rt::left(klv::rt::format(d, "@n-_15.2")));
}

// A text of a row: in printable ASCII as the fixed-width file writes it (AsciiText: "Peña"
// Pena, "Nº" No), without commas and periods, clipped.
std::string portal_text(const std::string& text) { return clip(WithoutCommasAndPeriods(AsciiText(clip(text)))); }

// The country columns' codes: the United States and Canada.
const char* country_code(PayeePlace::Kind kind) { return kind == PayeePlace::Kind::Canada ? "CA" : "US"; }

// A ZIP as the portal takes it: the digits of one in the United States, a Canadian postal
// code as written ("M5R 2A5"), in upper case.
std::string postal_code(const std::string& zip, PayeePlace::Kind kind) {
  if (kind == PayeePlace::Kind::UnitedStates) return Digits(zip);
  std::string code;
  for (char c : portal_text(zip)) code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return code;
}

std::string single_blanks(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out.push_back(s[i]);
    if (s[i] == ' ' && i + 1 < s.size() && s[i + 1] == ' ') ++i;  // one pass, left to right
  }
  return out;
}

fs::path numbered(const fs::path& plain, long k) {
  const std::string name = plain.filename().string();
  const auto dot = name.rfind('.');
  const std::string n = dot == std::string::npos ? name + "(" + std::to_string(k) + ")"
                                                 : name.substr(0, dot) + "(" + std::to_string(k) + ")" + name.substr(dot);
  return plain.parent_path() / n;
}

}  // namespace

std::string BusinessNameOf(const std::string& vendorName) {
  // The mark between a person's last and first name is no character of a name: a blank, as
  // the fixed-width file's name line has it ("Ramirez Luis").
  std::string name = portal_text(vendorName);
  for (char& c : name)
    if (c == ';') c = ' ';
  return clip(single_blanks(klv::rt::left(name)));
}

bool PersonName(const std::string& name, std::string& first, std::string& last) {
  auto trim = [](std::string t) {
    const auto b = t.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : clip(t.substr(b));
  };
  // Only the vendor's own mark tells a person's last name from the rest: a name such as
  // "Oak Framing LLC" is no first and last name, and guessing one would file the return
  // under a name that does not go with the number.
  const auto semi = name.find(';');
  if (semi == std::string::npos) return false;
  last = trim(name.substr(0, semi));
  first = trim(name.substr(semi + 1));
  return !first.empty() && !last.empty();
}

std::vector<std::string> PortalTitles(const std::string& type) {
  std::vector<std::string> t = kCommon;
  for (const auto& c : columns(type)) t.emplace_back(c.title);
  t.insert(t.end(), kState.begin(), kState.end());
  return t;
}

PortalOutcome WritePortalFiles(int year, const std::string& type, const fs::path& folder, const std::string& fileName,
                               bool headerRow, bool mayChangeVendors) {
  PortalOutcome out;
  const klv::abc::BufferGuard keepV(APV);
  const klv::abc::BufferGuard keepH(APH);
  const klv::abc::BufferGuard keepS(SYS);
  const int want = print_type(type);
  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  const Dec minimum(SYS.MinimumAmount1099);

  // The payer's columns 1-20, the same on every row; its street and suite in the words of
  // the fixed-width file's payer record.
  StreetLines payerStreet;
  StreetOnOneLine(portal_text(SYS.Address1.str()), portal_text(SYS.Address2.str()), 40, payerStreet);
  const std::vector<std::string> payer = {"1099-" + type, std::to_string(year), "EIN", PayerTin(SYS.FedTaxID.str()),
                                          "B", portal_text(COMPANYNAME.str()), "", "", "", "", "", "US",
                                          payerStreet.first, payerStreet.second,
                                          portal_text(SYS.City.str()), portal_text(SYS.State.str()),
                                          Digits(SYS.Zip.str()), "D", PhoneDigits(SYS.Phone.str()), ""};

  // The rows, checked before any file is written; the 1099-NEC vendors whose box is to
  // become 1.
  if (out.error = FileRunRefusal(year); !out.error.empty()) return out;
  if (out.error = PayerCityZipRefusal(); !out.error.empty()) return out;
  std::vector<std::vector<std::string>> rows;  // the fields of each row
  std::vector<AccountOfReturn> returns;        // each row's return, for its account number
  std::vector<klv::rt::ULong> toBoxOne;
  for (long i = 1; i <= TAGQUE.records(); ++i) {
    if (!ReadTaggedPayee(i, year, toBoxOne) || APV.Print1099 != want || !GetsReturn1099(APV, APH, minimum)) continue;
    const std::string who = PayeeWho();
    std::array<Dec, 16> box{};
    if (APV.Print1099Box == 99) {
      const auto stored = StoredBoxes();
      for (std::size_t b = 1; b <= 14; ++b) box[b] = stored[b];
    } else if (APV.Print1099Box >= 1 && APV.Print1099Box <= 15) {
      box[APV.Print1099Box] = Dec(APH.Amount);
    }
    // A 1099-NEC payee's federal income tax withheld, as its form prints it.
    if (want == 3) box[4] = Dec(APH.Box4);
    std::set<int> carried;
    for (const auto& c : columns(type))
      if (c.box > 0) carried.insert(c.box);
    for (int b = 1; b <= 15; ++b)
      if (box[static_cast<std::size_t>(b)] != 0 && carried.count(b) == 0) {
        out.error = who + " has an amount in box " + std::to_string(b) + ", which the 1099-" + type + " file has no column for.";
        return out;
      }
    if (APH.Amount != 0 && APV.Print1099Box != 99 && (APV.Print1099Box < 1 || APV.Print1099Box > 15)) {
      out.error = who + " has no 1099 box to report its amount in.";
      return out;
    }
    if (out.error = PayeeTinRefusal(who, APV.FederalID.str()); !out.error.empty()) return out;
    PayeePlace place;
    if (!PayeePlaceOf(APV, who, place, out.error)) return out;
    if (out.error = PayeeCityZipRefusal(who, APV, place); !out.error.empty()) return out;
    if (place.kind == PayeePlace::Kind::Abroad) {
      // The country column takes a code; the program knows those of the United States and
      // Canada, and the fixed-width file names any country in words.
      out.error = who + " has an address in " + clip(APV.Country.str()) +
                  ", a country the portal's file cannot name. File this payee with the choice \"E-file with "
                  "software through IRIS Application to Application (A2A)\" of this window.";
      return out;
    }
    const std::string id = clip(APV.FederalID.str());
    std::vector<std::string> row = payer;
    const bool ssn = SocialSecurityForm(id);
    // The name that goes with the TIN: a person's first and last name in their columns, a
    // business's name on lines 1 and 2 as the fixed-width file's name lines (what does not
    // fit on line 1 on line 2, whole words); a DBA name on line 2 when the name leaves it
    // free.
    const std::string dba = APV.DBA != 0 ? portal_text(APV.DBAName.str()) : "";
    std::string first, last;
    NameLines names;
    if (ssn) {
      if (!PersonName(clip(APV.VendorName.str()), first, last)) {
        out.error = who + " has a social security number, but its name is not written as a person's, Last;First "
                          "(the name that goes with the number).";
        return out;
      }
      first = portal_text(first);
      last = portal_text(last);
      if (first.size() > 40 || last.size() > 40) {
        out.error = who + " has a first or last name longer than the 40 characters of its column. Shorten the "
                          "vendor's name (Accounts Payable Vendors, Change) as the payee's tax records give it.";
        return out;
      }
      names.second = dba;
    } else if (const std::string name = BusinessNameOf(APV.VendorName.str()); !PayeeNameLines(name, dba, 40, names)) {
      out.error = NameLinesRefusal(who, name);
      return out;
    }
    if (names.dbaLeftOut)
      out.notes.push_back(who + ": its name takes both name lines, so its DBA name \"" + clip(APV.DBAName.str()) +
                          "\" is not in the file.");
    // The street and suite as the fixed-width file has them: shortened as the post office
    // does when together they pass its 40 positions.
    StreetLines street;
    StreetOnOneLine(portal_text(APV.Address.str()), portal_text(APV.Address2.str()), 40, street);
    const std::vector<std::string> recipient = {ssn ? "SSN" : "EIN",
                                                Digits(id),
                                                ssn ? "I" : "B",
                                                names.first,
                                                names.second,
                                                first,
                                                "",
                                                last,
                                                "",
                                                country_code(place.kind),
                                                street.first,
                                                street.second,
                                                portal_text(APV.City.str()),
                                                place.state,
                                                postal_code(APV.Zip.str(), place.kind),
                                                "",
                                                ""};  // the account number, below
    row.insert(row.end(), recipient.begin(), recipient.end());
    for (const auto& c : columns(type))
      row.push_back(c.box == 0          ? c.text
                    : c.box == kCountry ? portal_text(APH.Box7String.str())
                                        : amount(box[static_cast<std::size_t>(c.box)]));
    rows.push_back(std::move(row));
    returns.push_back({APV.VendorID, APV.FederalID.str(), APV.CustomerAccount.str()});
    ++out.payees;
  }
  // "Form Account Number": the payer's account numbers of the fixed-width file.
  const std::vector<std::string> accounts = PayerAccountNumbers(returns);
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    rows[r][kCommon.size() - 1] = accounts[r];
    std::string text;
    for (const auto& f : rows[r]) text += f + ",";
    text.pop_back();
    text += std::string(13, ',');  // the empty state columns
    lines.push_back(single_blanks(text));
  }

  if (out.payees == 0) {
    out.error = "None of the " + std::to_string(TAGQUE.records()) + " tagged vendors has 1099-" + type +
                " amounts for " + std::to_string(year) + " at or above the 1099 minimum.";
    return out;
  }

  std::string titles;
  for (const auto& t : PortalTitles(type)) titles += t + ",";
  titles.pop_back();
  const fs::path plain = folder / fileName;
  const long count = (out.payees + 99) / 100;
  for (long k = 1; k <= count; ++k) {
    const fs::path name = count == 1 ? plain : numbered(plain, k);
    klv::db::TextFile file(4096);
    file.set_name(name);
    if (file.create() != 0 || file.open() != 0) {
      out.error = file.failure();
      file.discard();
      return out;
    }
    bool ok = !headerRow || file.add_whole(titles) == 0;
    for (long r = 100 * (k - 1); ok && r < std::min(out.payees, 100 * k); ++r)
      ok = file.add_whole(lines[static_cast<std::size_t>(r)]) == 0;
    if (!FinishWrittenFile(file, ok, out.error)) return out;
    out.files.push_back(name);
  }
  out.written = true;
  // The 1099-NEC vendors' box 1, once the files are in place.
  if (mayChangeVendors && !toBoxOne.empty()) {
    klv::db::Transaction tx;
    if (const int rc = tx.begin(30, {&APVENDOR}); rc != 0 && rc != klv::db::TransactionActive) return out;
    for (const klv::rt::ULong id : toBoxOne) {
      APVENDOR.clear();
      APV.VendorID = id;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) continue;
      APV.Print1099Box = 1;
      if (APVENDOR.put() != 0) return out;  // the guard rolls back: the files still stand
    }
    (void)tx.commit();
  }
  return out;
}

void Export1099() {
  auto& m = Module();
  const int year = m.TaxYear;  // the year the window shows
  const std::string type = clip(m.FileType1099.str());
  const fs::path folder = clip(m.TargetFolder.str());
  const std::string name = clip(m.TargetFilename.str());
  if (type == "XML") {
    (void)RunElectronic1099(year, folder / name, true);
    return;
  }
  PortalOutcome r;
  {
    klv::ui::WaitCursor wait;
    r = WritePortalFiles(year, type, folder, name, m.IncludeHeaderRow != 0, UserMayChangeVendors());
  }
  if (!r.written) {
    klv::ui::message(r.error + "|No file was written.", "Text File Not Created", klv::ui::MessageIcon::Exclamation);
    return;
  }
  // The folder holding the files is shown, as a file manager shows a file picked out in it;
  // the file itself is not opened (nobody asked to). A folder that cannot be shown adds one
  // sentence to the box that follows, never a box of its own.
  const fs::path shown_folder = r.files.front().parent_path().empty() ? fs::path(".") : r.files.front().parent_path();
  const bool shown = ShellOpen(shown_folder.string()) > 32;
  const std::string unshown =
      shown ? "" : "||The folder could not be shown on the desktop; the file is in " + shown_folder.string() + ".";
  if (r.files.size() == 1) {
    klv::ui::message("A text file has been created for uploading 1099-" + type + " information to the|IRS website. The "
                     "filename is:|     " + r.files[0].string() + NotesText(r.notes) + unshown,
                     "Text File Created");
  } else {
    std::string text = "Text files for uploading 1099-" + type +
                       " information to the IRS website can|report for a maximum of 100 vendors per file. Since you are "
                       "reporting|for " +
                       std::to_string(r.payees) + " vendors, the system has created the following " +
                       std::to_string(r.files.size()) + " text files|for uploading:";
    for (const auto& f : r.files) text += "|     " + f.string();
    text += NotesText(r.notes) + unshown;
    klv::ui::message(text, "Text Files Created");
  }
}

}  // namespace klvap::tax1099
