// The electronic 1099 file: the payees gathered and checked first, then the records built
// field by field at their positions, written to a private work file, copied to the
// chosen file and read back before the run is called complete.
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Electronic1099.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/vendors/FederalId.hpp"
#include "klvap/vendors/Province.hpp"
#include "klvap/tax1099/FileText.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvap/tax1099/PayeeSelection.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/text_file.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::tax1099 {

using namespace klvap::window_names;
using klv::rt::Dec;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kData = 748;  // characters of a record before its CR LF

// The eighteen payment amount fields in record order; a code's field is its place here.
constexpr std::string_view kFields = "123456789ABCDEFGHJ";

// Upper case of the text's ASCII letters (the Windows-1252 letters folded first).
std::string upper(std::string_view text) {
  std::string s = AsciiText(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// A ZIP of nine characters: the nine digits of a ZIP+4 (with or without its dash), else
// the first five digits followed by blanks.
std::string zip9(std::string_view zip) {
  const std::string d = Digits(zip);
  if (d.size() >= 9) return d.substr(0, 9);
  return d.substr(0, 5);
}
std::string zeros(long long n, std::size_t width) {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s.substr(s.size() - width);
}
long long cents(const Dec& d) { return static_cast<long long>(d.units(2)); }
// Blanks made single and trimmed.
std::string single_spaced(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The largest amount a payment amount field holds: twelve digits of cents.
constexpr long long kMaxCents = 999'999'999'999;

// A record of 748 blanks with fields put at their 1-based positions, in printable ASCII,
// cut at their width.
struct Record {
  std::string text = std::string(kData, ' ');
  void put(std::size_t pos, std::size_t width, std::string_view value) {
    const std::string ascii = AsciiText(value);
    const std::string v(ascii.substr(0, std::min(width, ascii.size())));
    text.replace(pos - 1, v.size(), v);
  }
  void num(std::size_t pos, std::size_t width, long long value) { put(pos, width, zeros(value, width)); }
};

struct Payee {
  APVENDOR_Record vendor;
  NameLines names;      // the first and second name lines, in upper case
  std::string street;   // the street and suite on one line, in upper case
  std::string account;  // the payer's account number for the payee
  std::array<long long, 18> amounts{};  // cents of the eighteen payment amount fields
  bool directSales = false;
  bool foreign = false;
  std::string foreignPlace;  // city, province, postal code and country, free format
  std::string taxCountry;    // 1099-INT box 7: the country of the foreign tax paid
};

struct Payer {
  std::string tin, name, address, city, state, zip, phone, code;
};

Record t_record(const Payer& p, const SoftwareMaker& s, int year, long payees) {
  auto& m = Module();
  Record r;
  r.put(1, 1, "T");
  r.num(2, 4, year);
  r.put(7, 9, p.tin);
  r.put(16, 5, p.code);
  r.put(30, 40, p.name);
  r.put(110, 40, p.name);
  r.put(190, 40, p.address);
  r.put(230, 40, p.city);
  r.put(270, 2, p.state);
  r.put(272, 9, p.zip);
  r.num(296, 8, payees);
  // Every letter of the record in upper case but the e-mail address's.
  r.put(304, 40, upper(clip(m.ContactName.str())));
  r.put(344, 15, p.phone);
  r.put(359, 50, clip(m.ContactEmail.str()));
  r.num(500, 8, 1);
  if (s.inHouse) {  // software of the company's own: the maker's fields stay blank
    r.put(518, 1, "I");
    return r;
  }
  r.put(518, 1, "V");
  r.put(519, 40, upper(s.name));
  r.put(559, 40, upper(s.address));
  r.put(599, 40, upper(s.city));
  r.put(639, 2, upper(s.state));
  r.put(641, 9, Digits(s.zip));
  r.put(650, 40, upper(s.contact));
  r.put(690, 15, PhoneDigits(s.phone));
  return r;
}

// Cents shown as an amount: 12345678901234 as 123,456,789,012.34.
std::string cents_shown(long long c) {
  std::string whole = std::to_string(c / 100), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(whole[i]);
  }
  const long long f = c % 100;
  return grouped + (f < 10 ? ".0" : ".") + std::to_string(f);
}

const char* form_name(int type) { return type == 1 ? "1099-MISC" : type == 2 ? "1099-INT" : "1099-NEC"; }

}  // namespace

FileBox BoxInFile(int type, int year, int box) {
  using K = FileBox::Kind;
  auto amount = [](char code) { return FileBox{K::Amount, code}; };
  if (box < 1 || box > 14) return {};
  switch (type) {
    case 1:  // 1099-MISC
      if (year <= 2019) {
        // Box 7 nonemployee compensation, box 9 the direct-sales mark, 10 crop insurance,
        // 13 excess golden parachute payments, 14 gross proceeds paid to an attorney.
        constexpr std::string_view codes = " 12345678 A  BC";
        if (box == 9) return {K::DirectSales, 0};
        return codes[static_cast<std::size_t>(box)] == ' ' ? FileBox{} : amount(codes[static_cast<std::size_t>(box)]);
      }
      // Box 7 the direct-sales mark, 9 crop insurance, 10 gross proceeds paid to an
      // attorney, 11 fish purchased for resale (from 2021), 12 section 409A deferrals, 13
      // excess golden parachute payments, 14 nonqualified deferred compensation.
      if (box == 7) return {K::DirectSales, 0};
      if (box == 11 && year == 2020) return {};
      return amount(std::string_view(" 123456 8ACFDBE")[static_cast<std::size_t>(box)]);
    case 2: {  // 1099-INT: box 7 is the foreign country's name, box 14 the CUSIP number
      constexpr std::string_view codes = " 123456 89ABED ";
      const char c = codes[static_cast<std::size_t>(box)];
      return c == ' ' ? FileBox{} : amount(c);
    }
    case 3:  // 1099-NEC: box 1 nonemployee compensation, box 4 federal income tax withheld
      if (box == 1 || box == 4) return amount(static_cast<char>('0' + box));
      return {};
    default: return {};
  }
}

std::string NameLine(std::string_view text) {
  std::string out;
  for (char c : AsciiText(text)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\'' || c == '.') continue;
    out.push_back(std::isalnum(u) || c == ' ' || c == '-' || c == '&' ? c : ' ');
  }
  return single_spaced(out);
}

bool ForeignPayee(const APVENDOR_Record& v) {
  std::string country;
  for (char c : clip(v.Country.str()))
    if (c != '.') country.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  country = single_spaced(country);
  return !country.empty() && country != "US" && country != "USA" && country != "UNITED STATES" &&
         country != "UNITED STATES OF AMERICA";
}

bool PayeePlaceOf(const APVENDOR_Record& v, const std::string& who, PayeePlace& place, std::string& refusal) {
  place = {};
  place.state = upper(clip(v.State.str()));
  if (ForeignPayee(v)) {
    place.country = single_spaced(upper(clip(v.Country.str())));
    place.kind = place.country == "CANADA" ? PayeePlace::Kind::Canada : PayeePlace::Kind::Abroad;
    return true;
  }
  if (CanadianProvince(place.state)) {
    place.kind = PayeePlace::Kind::Canada;
    place.country = "CANADA";
    return true;
  }
  if (UsPostalState(place.state)) return true;
  refusal = who +
            (place.state.empty() ? std::string(" has no state in its address") :
                                   " has the state \"" + place.state + "\" in its address") +
            ", which is neither a state of the United States nor a province of Canada. Enter the postal "
            "abbreviation of its state or province as the vendor's State (Accounts Payable Vendors, Change), or "
            "untag the vendor in the 1099 Printing Options window to leave it out.";
  return false;
}

std::string NameLinesRefusal(const std::string& who, const std::string& name) {
  return who + " has the name \"" + name + "\", which does not go in whole words on the two name lines of 40 "
               "characters the tax authority's files give the name that goes with the TIN. Shorten the vendor's name "
               "(Accounts Payable Vendors, Change) to words of at most 40 characters and 80 in all, as the payee's "
               "tax records give it.";
}

std::string StreetRefusal(const std::string& who, const StreetLines& street) {
  return who + " has the street and suite \"" + street.line + "\" (its two address lines" +
         (street.shortened ? ", shortened as the post office does" : "") + "), " +
         std::to_string(street.line.size()) + " characters; the file holds 40 for the street and suite of a "
         "mailing address. Shorten the vendor's Address and Address 2 (Accounts Payable Vendors, Change) so that "
         "together they take at most 40 characters, or untag the vendor in the 1099 Printing Options window to "
         "leave it out.";
}

std::string NotesText(const std::vector<std::string>& notes) {
  if (notes.empty()) return "";
  std::string text = "||Written otherwise than the vendor holds it:";
  const std::size_t named = std::min<std::size_t>(notes.size(), 20);
  for (std::size_t i = 0; i < named; ++i) text += "|" + notes[i];
  if (notes.size() > named) text += "|and " + std::to_string(notes.size() - named) + " more.";
  return text;
}

std::string RecipientCityLine(const APVENDOR_Record& v, std::string_view gap) {
  const std::string city = clip(v.City.str()), state = clip(v.State.str()), zip = clip(v.Zip.str());
  std::string line = city;
  if (!state.empty()) line += (line.empty() ? "" : ", ") + state;
  if (!zip.empty()) line += (line.empty() ? "" : std::string(gap)) + zip;
  PayeePlace place;
  std::string refusal;
  if (PayeePlaceOf(v, "", place, refusal) && place.kind != PayeePlace::Kind::UnitedStates)
    line += (line.empty() ? "" : " ") + place.country;
  return line;
}

std::string PayerTin(std::string_view federalId) { return Digits(federalId).substr(0, 9); }

std::string PayeeTinRefusal(const std::string& who, std::string_view federalId) {
  const std::size_t n = Digits(federalId).size();
  return n == 9 ? std::string() : who + " has a federal id of " + std::to_string(n) + " digits; it must have 9.";
}

std::vector<std::string> PayerAccountNumbers(const std::vector<AccountOfReturn>& returns) {
  std::vector<std::string> out;
  std::map<std::string, std::vector<std::size_t>> byTin;
  for (std::size_t i = 0; i < returns.size(); ++i) {
    std::string account;
    for (char c : AsciiText(clip(returns[i].customerAccount)))
      if (c != ',') account.push_back(c);
    out.push_back(clip(single_spaced(account).substr(0, 20)));
    byTin[Digits(returns[i].federalId)].push_back(i);
  }
  for (const auto& [tin, same] : byTin) {
    if (same.size() < 2) continue;
    std::set<std::string> accounts;
    for (const std::size_t i : same) accounts.insert(upper(out[i]));
    if (accounts.size() == same.size() && accounts.count("") == 0) continue;
    for (const std::size_t i : same) out[i] = std::to_string(returns[i].vendorId);
  }
  return out;
}

std::string WithoutCommasAndPeriods(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ',' && c != '.') out.push_back(c);
  return out;
}

std::string PayeeName(const APVENDOR_Record& v) {
  std::string name = clip(v.VendorName.str());
  if (v.DBA != 0) name = (clip(v.DBAName.str()) + " dba " + name).substr(0, 50);
  return name;
}

fs::path SoftwareMakerFile() { return fs::absolute(fs::path(clip(CONTROLPATH.str())) / SetupIniName); }

SoftwareMaker SoftwareMakerSetting() {
  klv::rt::IniFile ini(SoftwareMakerFile().string());
  auto get = [&](const char* key) { return clip(ini.get(SoftwareMakerSection, key, "")); };
  return {get("InHouse") == "1", get("Name"), get("Address"), get("City"), get("State"),
          get("Zip"),            get("Contact"), get("Phone")};
}

bool SaveSoftwareMakerSetting(const SoftwareMaker& s) {
  klv::rt::IniFile ini(SoftwareMakerFile().string());
  const std::pair<const char*, std::string> keys[] = {
      {"InHouse", s.inHouse ? "1" : "0"}, {"Name", s.name},       {"Address", s.address}, {"City", s.city},
      {"State", s.state},                 {"Zip", s.zip},         {"Contact", s.contact}, {"Phone", s.phone}};
  bool ok = true;
  for (const auto& [k, v] : keys) ok = ini.put(SoftwareMakerSection, k, clip(v)) && ok;
  return ok;
}

std::vector<std::string> BlankSoftwareMakerKeys(const SoftwareMaker& s) {
  std::vector<std::string> out;
  if (s.inHouse) return out;
  const std::pair<const char*, const std::string*> keys[] = {{"Name", &s.name},       {"Address", &s.address},
                                                             {"City", &s.city},       {"State", &s.state},
                                                             {"Zip", &s.zip},         {"Contact", &s.contact},
                                                             {"Phone", &s.phone}};
  for (const auto& [k, v] : keys)
    if (v->empty()) out.emplace_back(k);
  return out;
}

Electronic1099Outcome WriteElectronic1099(int year, const fs::path& target, const fs::path& work,
                                          bool mayChangeVendors, bool portalVariant) {
  Electronic1099Outcome out;
  auto& m = Module();
  const klv::abc::BufferGuard keepV(APV);
  const klv::abc::BufferGuard keepH(APH);
  const klv::abc::BufferGuard keepS(SYS);

  const SoftwareMaker maker = SoftwareMakerSetting();
  if (const auto blank = BlankSoftwareMakerKeys(maker); !blank.empty()) {
    std::string keys;
    for (const auto& k : blank) keys += (keys.empty() ? "" : ", ") + k;
    out.error = "The software maker's details for the file are not set up. The file " + SoftwareMakerFile().string() +
                " needs, in its section [" + SoftwareMakerSection + "], the key" + (blank.size() > 1 ? "s " : " ") +
                keys + ". Enter them, or say the company wrote its own software, with the Software button of the "
                "Electronic 1099 window.";
    return out;
  }
  const std::string code = upper(clip(m.TransmitterCode.str()));
  if (code.size() != 5) {
    out.error = "The transmitter control code must be 5 characters.";
    return out;
  }
  m.TransmitterCode = code;

  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  // The variant for the portal's software filing has no commas or periods in the payer's
  // address, ZIP and phone, nor in the payees' addresses (the buffers only).
  auto clean = [portalVariant](std::string t) { return portalVariant ? WithoutCommasAndPeriods(t) : t; };
  SYS.Address1 = clean(SYS.Address1.str());
  SYS.Address2 = clean(SYS.Address2.str());
  SYS.City = clean(SYS.City.str());
  SYS.Zip = clean(SYS.Zip.str());
  SYS.Phone = clean(SYS.Phone.str());
  Payer p;
  p.tin = PayerTin(SYS.FedTaxID.str());
  p.name = upper(clip(COMPANYNAME.str()));
  // The street and suite share the 40 positions of the mailing address: shortened as the
  // post office does when they do not fit, the run refused when even that is too long.
  StreetLines payerStreet;
  if (!StreetOnOneLine(AsciiText(clip(SYS.Address1.str())), AsciiText(clip(SYS.Address2.str())), 40, payerStreet)) {
    out.error = "The company's address \"" + payerStreet.line + "\" (its two address lines, shortened as the post "
                "office does) takes " + std::to_string(payerStreet.line.size()) + " characters; the file holds 40 "
                "for the street and suite. Shorten the company's address lines in its settings so that together "
                "they take at most 40 characters.";
    return out;
  }
  if (out.error = PayerCityZipRefusal(); !out.error.empty()) return out;
  p.address = upper(payerStreet.line);
  p.city = upper(clip(SYS.City.str()));
  p.state = upper(clip(SYS.State.str()));
  p.zip = zip9(SYS.Zip.str());
  p.phone = PhoneDigits(SYS.Phone.str());
  p.code = code;
  const Dec minimum(SYS.MinimumAmount1099);

  // The payees by form type (1 MISC, 2 INT, 3 NEC), in tag order, checked before anything
  // is written; the 1099-NEC vendors whose box is to become 1.
  if (out.error = FileRunRefusal(year); !out.error.empty()) return out;
  std::map<int, std::vector<Payee>> byType;
  std::map<int, std::set<std::size_t>> codes;  // the amount fields each form type uses
  std::vector<klv::rt::ULong> toBoxOne;
  long payees = 0;
  for (long i = 1; i <= TAGQUE.records(); ++i) {
    if (!ReadTaggedPayee(i, year, toBoxOne) || APV.Print1099 == 0) continue;
    const int type = APV.Print1099;
    // The payees that get a return (something to report, and the minimum reached or tax
    // withheld).
    if (!GetsReturn1099(APV, APH, minimum)) continue;
    const std::string who = PayeeWho();
    if (type == 4) {  // the file carries no 1099-DIV returns: named in the outcome
      out.leftOut.push_back(who + ": a 1099-DIV payee; this file carries 1099-MISC, 1099-INT and 1099-NEC "
                                  "returns only.");
      continue;
    }
    if (type < 1 || type > 3) continue;
    Payee payee{APV, {}, {}, {}, {}, false, false, {}, upper(clip(APH.Box7String.str()))};
    const std::array<Dec, 15> box = StoredBoxes();
    std::array<long long, 15> amount{};
    if (APV.Print1099Box == 99) {
      for (std::size_t b = 1; b <= 14; ++b) amount[b] = cents(box[b]);
    } else if (APV.Print1099Box >= 1 && APV.Print1099Box <= 14) {
      amount[APV.Print1099Box] = cents(Dec(APH.Amount));
    } else {
      out.error = who + " has no 1099 box to report its amount in.";
      return out;
    }
    // A 1099-NEC form prints the year's amount in box 1 and the stored federal income tax
    // withheld in box 4; the file carries both.
    if (type == 3) amount[4] = cents(box[4]);
    for (int b = 1; b <= 14; ++b) {
      const long long a = amount[static_cast<std::size_t>(b)];
      if (a == 0) continue;
      const FileBox use = BoxInFile(type, year, b);
      if (use.kind == FileBox::Kind::None) {
        out.error = who + " has an amount in box " + std::to_string(b) + ", which the " + form_name(type) + " of " +
                    std::to_string(year) + " has no amount code for in this file.";
        return out;
      }
      if (a < 0) {
        out.error = who + " has a negative amount in box " + std::to_string(b) + ".";
        return out;
      }
      if (use.kind == FileBox::Kind::DirectSales) {
        payee.directSales = true;
        continue;
      }
      const std::size_t field = kFields.find(use.code);
      payee.amounts[field] += a;
      if (payee.amounts[field] > kMaxCents) {
        out.error = who + " has " + cents_shown(payee.amounts[field]) + " in box " + std::to_string(b) + " of its " +
                    form_name(type) + ", more than the 9,999,999,999.99 an amount of the file can hold.";
        return out;
      }
      codes[type].insert(field);
    }
    if (out.error = PayeeTinRefusal(who, APV.FederalID.str()); !out.error.empty()) return out;
    PayeePlace place;
    if (!PayeePlaceOf(APV, who, place, out.error)) return out;
    if (out.error = PayeeCityZipRefusal(who, APV, place); !out.error.empty()) return out;
    if (place.kind != PayeePlace::Kind::UnitedStates) {
      // The free-format place of a foreign address: city, province or state, postal code
      // and country, in the 51 positions of the city, state and ZIP.
      payee.foreign = true;
      payee.foreignPlace = single_spaced(upper(clip(clean(APV.City.str())) + " " + place.state + " " +
                                               clip(clean(APV.Zip.str())) + " " + place.country));
      if (payee.foreignPlace.size() > 51) {
        out.error = who + " has a foreign address whose city, province, postal code and country (\"" +
                    payee.foreignPlace + "\") are longer than the 51 characters the file holds.";
        return out;
      }
    }
    // The name that goes with the TIN on the first name line, what does not fit and else
    // the business name on the second, whole words; the street and suite on one line.
    if (const std::string name = upper(NameLine(APV.VendorName.str()));
        !PayeeNameLines(name, APV.DBA != 0 ? upper(NameLine(APV.DBAName.str())) : "", 40, payee.names)) {
      out.error = NameLinesRefusal(who, name);
      return out;
    }
    if (payee.names.dbaLeftOut)
      out.notes.push_back(who + ": its name takes both name lines, so its DBA name \"" + clip(APV.DBAName.str()) +
                          "\" is not in the file.");
    StreetLines street;
    if (!StreetOnOneLine(AsciiText(clip(clean(APV.Address.str()))), AsciiText(clip(clean(APV.Address2.str()))), 40,
                         street)) {
      out.error = StreetRefusal(who, street);
      return out;
    }
    payee.street = upper(street.line);
    byType[type].push_back(std::move(payee));
  }
  for (const auto& [type, list] : byType) payees += static_cast<long>(list.size());
  if (payees == 0) {
    out.error = "None of the " + std::to_string(TAGQUE.records()) + " tagged vendors has 1099-MISC, 1099-INT or "
                "1099-NEC amounts for " + std::to_string(year) + " at or above the 1099 minimum.";
    return out;
  }

  // The payer's account number for each payee, as the portal's files give it too.
  for (auto& [type, list] : byType) {
    std::vector<AccountOfReturn> returns;
    for (const Payee& e : list)
      returns.push_back({e.vendor.VendorID, e.vendor.FederalID.str(), e.vendor.CustomerAccount.str()});
    const std::vector<std::string> accounts = PayerAccountNumbers(returns);
    for (std::size_t i = 0; i < list.size(); ++i) list[i].account = accounts[i];
  }

  // The records, into a private work file: 748 characters and CR LF in both variants.
  const std::string ending = "\r\n";
  const std::size_t length = kData + ending.size();
  klv::db::TextFile file(length, klv::db::TextFile::Records::Fixed);
  file.set_name(work);
  if (file.create() != 0 || file.open() != 0) {
    out.error = file.failure();
    file.discard();
    return out;
  }
  long sequence = 0;
  bool ok = true;
  auto add = [&](Record& r) {
    if (r.text[0] != 'T') r.num(500, 8, sequence + 1);
    ++sequence;
    if (ok && file.add_whole(r.text + ending) != 0) ok = false;
  };
  Record t = t_record(p, maker, year, payees);
  add(t);
  long aRecords = 0;
  const char* returnType[] = {"", "A", "6", "NE"};
  for (int type = 1; type <= 3; ++type) {
    if (byType[type].empty()) continue;
    std::string codeText;
    for (std::size_t f : codes[type]) codeText += kFields[f];
    Record a;
    a.put(1, 1, "A");
    a.num(2, 4, year);
    a.put(12, 9, p.tin);
    a.put(26, 2, returnType[type]);
    a.put(28, 14, codeText);
    a.put(53, 40, p.name);
    a.put(133, 1, "0");
    a.put(134, 40, p.address);
    a.put(174, 40, p.city);
    a.put(214, 2, p.state);
    a.put(216, 9, p.zip);
    a.put(225, 15, p.phone);
    add(a);
    ++aRecords;
    std::array<long long, 18> totals{};
    for (const Payee& e : byType[type]) {
      const auto& v = e.vendor;
      Record b;
      b.put(1, 1, "B");
      b.num(2, 4, year);
      b.put(11, 1, SocialSecurityForm(v.FederalID.str()) ? "2" : "1");
      b.put(12, 9, Digits(v.FederalID.str()));
      b.put(21, 20, e.account);
      for (std::size_t f = 0; f < 18; ++f) {
        b.num(55 + 12 * f, 12, e.amounts[f]);
        totals[f] += e.amounts[f];
      }
      b.put(288, 40, e.names.first);
      b.put(328, 40, e.names.second);
      b.put(368, 40, e.street);
      if (e.foreign) {
        b.put(287, 1, "1");
        b.put(448, 51, e.foreignPlace);
      } else {
        b.put(448, 40, upper(clip(clean(v.City.str()))));
        b.put(488, 2, upper(v.State.str()));
        b.put(490, 9, zip9(clean(v.Zip.str())));
      }
      if (e.directSales) b.put(547, 1, "1");
      if (type == 2) b.put(547, 40, e.taxCountry);  // 1099-INT: box 7's country, as the form prints it
      b.num(723, 12, 0);
      b.num(735, 12, 0);
      add(b);
    }
    Record c;
    c.put(1, 1, "C");
    c.num(2, 8, static_cast<long long>(byType[type].size()));
    for (std::size_t f = 0; f < 18; ++f) c.num(16 + 18 * f, 18, totals[f]);
    add(c);
  }
  Record f;
  f.put(1, 1, "F");
  f.num(2, 8, aRecords);
  f.put(10, 21, std::string(21, '0'));
  f.num(50, 8, payees);
  add(f);
  if (!FinishWrittenFile(file, ok, out.error)) return out;

  // The 1099-NEC vendors' box 1, stored in one transaction that stands only when the copy
  // is in place and reads back as written.
  klv::db::Transaction tx;
  if (mayChangeVendors && !toBoxOne.empty()) {
    if (const int rc = tx.begin(30, {&APVENDOR}); rc != 0 && rc != klv::db::TransactionActive) {
      out.error = klv::db::error() + " Saving APVendor";
      file.remove();
      return out;
    }
    for (const klv::rt::ULong id : toBoxOne) {
      APVENDOR.clear();
      APV.VendorID = id;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) continue;
      APV.Print1099Box = 1;
      if (APVENDOR.put() != 0) {
        out.error = klv::db::error() + " Saving APVendor";
        tx.rollback();
        file.remove();
        return out;
      }
    }
  }

  // The copy, read back whole before the run is called complete; then the work file goes.
  auto whole = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  if (file.copy(target) != 0) {
    out.error = file.failure();
    tx.rollback();
    file.remove();
    return out;
  }
  const std::string written = whole(work);
  if (written.size() != static_cast<std::size_t>(sequence) * length || whole(target) != written) {
    out.error = "The copy " + target.string() + " does not read back as written.";
    tx.rollback();
    file.remove();
    return out;
  }
  if (tx.commit() != 0) {  // the vendors' box was not saved: the file goes too
    out.error = klv::db::error() + " Saving APVendor";
    std::error_code ec;
    fs::remove(target, ec);
    file.remove();
    return out;
  }
  file.remove();
  out.written = true;
  out.payees = payees;
  return out;
}

std::string Digits(std::string_view s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d.push_back(c);
  return d;
}

std::string PhoneDigits(std::string_view phone) {
  std::size_t end = 0;
  while (end < phone.size() && !std::isalpha(static_cast<unsigned char>(phone[end])) && phone[end] != '#') ++end;
  std::string d = Digits(phone.substr(0, end));
  if (d.size() == 11 && d.front() == '1') d.erase(0, 1);
  return d;
}

std::string PayeeCityZipRefusal(const std::string& who, const APVENDOR_Record& v, const PayeePlace& place) {
  if (place.kind != PayeePlace::Kind::UnitedStates) return "";
  const std::string zip = Digits(v.Zip.str());
  const bool noCity = clip(AsciiText(v.City.str())).empty(), noZip = zip.empty();
  if (!noCity && !noZip) {
    if (zip.size() == 5 || zip.size() == 9) return "";
    return who + " has the ZIP code \"" + clip(AsciiText(v.Zip.str())) + "\" in its address in the United States; "
                 "the tax authority's files take one of five or nine digits. Enter the vendor's Zip (Accounts Payable "
                 "Vendors, Change), or untag the vendor in the 1099 Printing Options window to leave it out.";
  }
  const std::string missing = noCity && noZip ? "neither a city nor a ZIP code" : noCity ? "no city" : "no ZIP code";
  const std::string fields = noCity && noZip ? "City and Zip" : noCity ? "City" : "Zip";
  return who + " has " + missing + " in its address in the United States; the tax authority's files require both "
               "there. Enter the vendor's " + fields + " (Accounts Payable Vendors, Change), or untag the vendor in "
               "the 1099 Printing Options window to leave it out.";
}

std::string PayerCityZipRefusal() {
  const std::string zip = Digits(SYS.Zip.str());
  const bool noCity = clip(AsciiText(SYS.City.str())).empty(), noZip = zip.empty();
  if (!noCity && !noZip) {
    if (zip.size() == 5 || zip.size() == 9) return "";
    return "The company has the ZIP code \"" + clip(AsciiText(SYS.Zip.str())) + "\" in its address; the tax "
           "authority's files take one of five or nine digits. Enter the company's ZIP code in its settings.";
  }
  const std::string missing = noCity && noZip ? "neither a city nor a ZIP code" : noCity ? "no city" : "no ZIP code";
  const std::string fields = noCity && noZip ? "city and ZIP code" : noCity ? "city" : "ZIP code";
  return "The company has " + missing + " in its address; the tax authority's files require both for the payer. "
         "Enter the company's " + fields + " in its settings.";
}

std::string FileRunRefusal(int year) {
  if (year < 1 || year > 9999) return "The tax year of the file is not given.";
  if (TAGQUE.records() == 0) return "No vendor is tagged. Tag the 1099 vendors in the 1099 Printing Options window first.";
  return "";
}

bool ReadTaggedPayee(long i, int year, std::vector<klv::rt::ULong>& toBoxOne) {
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(TAGQUE.at(i).TAGID);
  if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) return false;
  if (APV.Print1099 == 3 && APV.Print1099Box != 1) {
    toBoxOne.push_back(APV.VendorID);
    APV.Print1099Box = 1;  // the buffer: stored only when the run completes
  }
  APHIST.clear();
  APH.VendorID = APV.VendorID;
  APH.Year = static_cast<klv::rt::Short>(year);
  return APHIST.get(APHIST.KeyVendorYear) == 0;
}

bool FinishWrittenFile(klv::db::TextFile& file, bool ok, std::string& error) {
  if (!ok) {
    error = file.failure();
    file.discard();
    return false;
  }
  if (file.close() != 0) {
    error = file.failure();
    return false;
  }
  return true;
}

std::string PayeeWho() { return "Vendor " + std::to_string(APV.VendorID) + " (" + clip(APV.VendorName.str()) + ")"; }

std::array<Dec, 15> StoredBoxes() {
  return {Dec(0),        Dec(APH.Box1),  Dec(APH.Box2),  Dec(APH.Box3),  Dec(APH.Box4),
          Dec(APH.Box5), Dec(APH.Box6),  Dec(APH.Box7),  Dec(APH.Box8),  Dec(APH.Box9),
          Dec(APH.Box10), Dec(APH.Box11), Dec(APH.Box12), Dec(APH.Box13), Dec(APH.Box14)};
}

bool RunElectronic1099(int year, const fs::path& target, bool portalVariant) {
  Electronic1099Outcome r;
  {
    klv::ui::WaitCursor wait;
    r = WriteElectronic1099(year, target, fs::path(clip(APPDATAFOLDER.str())) / "transmit.txt",
                            UserMayChangeVendors(), portalVariant);
  }
  if (!r.written) {
    klv::ui::message(r.error + "|Nothing was written.", "Magnetic Media Reporting", klv::ui::MessageIcon::Exclamation);
    return false;
  }
  std::string text = "Magnetic Media Reporting is now complete.  Please check|the file for viruses before submitting it to "
                     "IRS/MCC";
  if (!r.leftOut.empty()) {
    // The payees left out, at most twenty by name.
    text += "||Left out of the file:";
    const std::size_t named = std::min<std::size_t>(r.leftOut.size(), 20);
    for (std::size_t i = 0; i < named; ++i) text += "|" + r.leftOut[i];
    if (r.leftOut.size() > named) text += "|and " + std::to_string(r.leftOut.size() - named) + " more.";
  }
  text += NotesText(r.notes);
  klv::ui::message(text, "Magnetic Media Reporting", "ap.ico", "&OK");
  // The file is put before the clerk in the desktop's text viewer; a desktop that has none
  // says nothing more (the completion box above already names the file).
  (void)ShellOpen(target.string());
  return true;
}

bool Print1099Mag() {
  auto& m = Module();
  return RunElectronic1099(m.TaxYear, fs::path(clip(m.TargetFolder.str())) / clip(m.TargetFilename.str()), false);
}

}  // namespace klvap::tax1099
