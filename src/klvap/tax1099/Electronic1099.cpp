// The electronic 1099 file: the payees gathered and checked first, then the records built
// field by field at their positions, written to a private work file, copied to the
// chosen file and read back before the run is called complete.
#include "klvap/tax1099/Electronic1099.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/tax1099/FederalId.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvap/vendors/UserRights.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/text_file.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::tax1099 {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kData = 748;  // characters of a record before its CR LF

// The eighteen payment amount fields in record order, and the field and code of each box
// (1 to 14; box 13 has a code but no field).
constexpr std::array<const char*, 18> kFields = {"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                 "A", "B", "C", "D", "E", "F", "G", "H", "J"};
constexpr std::array<int, 15> kFieldOfBox = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 14, 12, -1, 10};
constexpr std::array<const char*, 15> kCodeOfBox = {"", "1", "2", "3", "4", "5", "6", "7", "8", "A", "C", "F", "D", "13", "B"};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string digits(std::string_view s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d.push_back(c);
  return d;
}
// A ZIP of nine characters: the nine digits of a ZIP+4 (with or without its dash), else
// the first five digits followed by blanks.
std::string zip9(std::string_view zip) {
  const std::string d = digits(zip);
  if (d.size() >= 9) return d.substr(0, 9);
  return d.substr(0, 5);
}
std::string zeros(long long n, std::size_t width) {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s.substr(s.size() - width);
}
long long cents(const Dec& d) { return static_cast<long long>(d.units(2)); }

// A record of 748 blanks with fields put at their 1-based positions, cut at their width.
struct Record {
  std::string text = std::string(kData, ' ');
  void put(std::size_t pos, std::size_t width, std::string_view value) {
    const std::string v(value.substr(0, std::min(width, value.size())));
    text.replace(pos - 1, v.size(), v);
  }
  void num(std::size_t pos, std::size_t width, long long value) { put(pos, width, zeros(value, width)); }
};

struct Payee {
  APVENDOR_Record vendor;
  std::array<long long, 18> amounts{};  // cents of the eighteen payment amount fields
  std::set<int> boxes;                  // the boxes that carry an amount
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
  r.put(304, 40, clip(m.ContactName.str()));
  r.put(344, 15, p.phone);
  r.put(359, 50, clip(m.ContactEmail.str()));
  r.num(500, 8, 1);
  r.put(518, 1, "V");
  r.put(519, 40, s.name);
  r.put(559, 40, s.address);
  r.put(599, 40, s.city);
  r.put(639, 2, s.state);
  r.put(641, 9, digits(s.zip));
  r.put(650, 40, s.contact);
  r.put(690, 15, digits(s.phone));
  return r;
}

}  // namespace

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

SoftwareMaker SoftwareMakerSetting() {
  const std::string file = (fs::path(clip(CONTROLPATH.str())) / SetupIniName).string();
  klv::rt::IniFile ini(file);
  auto get = [&](const char* key) { return clip(ini.get(SoftwareMakerSection, key, "")); };
  return {get("Name"), get("Address"), get("City"), get("State"), get("Zip"), get("Contact"), get("Phone")};
}

std::vector<std::string> BlankSoftwareMakerKeys(const SoftwareMaker& s) {
  std::vector<std::string> out;
  const std::pair<const char*, const std::string*> keys[] = {{"Name", &s.name},       {"Address", &s.address},
                                                             {"City", &s.city},       {"State", &s.state},
                                                             {"Zip", &s.zip},         {"Contact", &s.contact},
                                                             {"Phone", &s.phone}};
  for (const auto& [k, v] : keys)
    if (v->empty()) out.emplace_back(k);
  return out;
}

Electronic1099Outcome WriteElectronic1099(const fs::path& target, const fs::path& work, bool mayChangeVendors,
                                          bool portalVariant) {
  Electronic1099Outcome out;
  auto& m = Module();
  const klv::abc::BufferGuard keepV(APV);
  const klv::abc::BufferGuard keepH(APH);
  const klv::abc::BufferGuard keepS(SYS);
  const int year = m.Year;

  const SoftwareMaker maker = SoftwareMakerSetting();
  if (const auto blank = BlankSoftwareMakerKeys(maker); !blank.empty()) {
    std::string keys;
    for (const auto& k : blank) keys += (keys.empty() ? "" : ", ") + k;
    out.error = "The software maker's block of the file is not set: the setting \"" + std::string(SoftwareMakerSection) +
                "\" of " + SetupIniName + " in the control folder lacks " + keys + ".";
    return out;
  }
  m.TransmitterCode = upper(clip(m.TransmitterCode.str()));
  if (clip(m.TransmitterCode.str()).size() != 5) {
    out.error = "The transmitter control code must be 5 characters.";
    return out;
  }

  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  // The variant for the portal's software filing has no commas or periods in the payer's
  // address, ZIP and phone, nor in the payees' names and addresses (the buffers only).
  auto clean = [portalVariant](std::string t) { return portalVariant ? WithoutCommasAndPeriods(t) : t; };
  SYS.Address1 = clean(SYS.Address1.str());
  SYS.Address2 = clean(SYS.Address2.str());
  SYS.City = clean(SYS.City.str());
  SYS.Zip = clean(SYS.Zip.str());
  SYS.Phone = clean(SYS.Phone.str());
  Payer p;
  p.tin = digits(SYS.FedTaxID.str()).substr(0, 9);
  p.name = upper(clip(COMPANYNAME.str()));
  p.address = upper(clip(SYS.Address1.str()) + " " + clip(SYS.Address2.str()));
  p.city = upper(clip(SYS.City.str()));
  p.state = SYS.State.str();
  p.zip = zip9(SYS.Zip.str());
  p.phone = digits(SYS.Phone.str());
  p.code = clip(m.TransmitterCode.str());
  const Dec minimum(SYS.MinimumAmount1099);

  // The payees by form type (1 MISC, 2 INT, 3 NEC), in tag order, checked before anything
  // is written.
  std::map<int, std::vector<Payee>> byType;
  std::map<int, std::set<int>> codes;
  for (long i = 1; i <= TAGQUE.records(); ++i) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(TAGQUE.at(i).TAGID);
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0 || APV.Print1099 == 0) continue;
    const int type = APV.Print1099;
    if (type == 3 && APV.Print1099Box != 1) {
      APV.Print1099Box = 1;
      if (mayChangeVendors && APVENDOR.put() != 0) {
        out.error = klv::db::error() + " Saving APVendor";
        return out;
      }
    }
    APHIST.clear();
    APH.VendorID = APV.VendorID;
    APH.Year = static_cast<klv::rt::Short>(year);
    if (APHIST.get(APHIST.KeyVendorYear) != 0 || APH.Amount == 0 || Dec(APH.Amount) < minimum) continue;
    if (type < 1 || type > 3) continue;  // 1099-DIV payees are not filed here
    const std::string who = "Vendor " + std::to_string(APV.VendorID) + " (" + clip(APV.VendorName.str()) + ")";
    Payee payee{APV, {}, {}};
    const std::array<Dec, 15> box = {Dec(0),         Dec(APH.Box1),  Dec(APH.Box2),  Dec(APH.Box3),  Dec(APH.Box4),
                                     Dec(APH.Box5),  Dec(APH.Box6),  Dec(APH.Box7),  Dec(APH.Box8),  Dec(APH.Box9),
                                     Dec(APH.Box10), Dec(APH.Box11), Dec(APH.Box12), Dec(APH.Box13), Dec(APH.Box14)};
    std::array<long long, 15> amount{};
    if (APV.Print1099Box == 99) {
      for (int b = 1; b <= 14; ++b) amount[b] = cents(box[b]);
    } else if (APV.Print1099Box >= 1 && APV.Print1099Box <= 14) {
      amount[APV.Print1099Box] = cents(Dec(APH.Amount));
    } else {
      out.error = who + " has no 1099 box to report its amount in.";
      return out;
    }
    for (int b = 1; b <= 14; ++b) {
      if (amount[b] == 0) continue;
      if (b == 13) {
        out.error = who + " has an amount in box 13, which this file cannot report.";
        return out;
      }
      if (amount[b] < 0) {
        out.error = who + " has a negative amount in box " + std::to_string(b) + ".";
        return out;
      }
      payee.amounts[static_cast<std::size_t>(kFieldOfBox[static_cast<std::size_t>(b)])] = amount[static_cast<std::size_t>(b)];
      payee.boxes.insert(b);
      codes[type].insert(b);
    }
    if (digits(APV.FederalID.str()).size() != 9) {
      out.error = who + " has a federal id of " + std::to_string(digits(APV.FederalID.str()).size()) +
                  " digits; it must have 9.";
      return out;
    }
    byType[type].push_back(std::move(payee));
  }
  long payees = 0;
  for (const auto& [type, list] : byType)
    if (!codes[type].empty()) payees += static_cast<long>(list.size());

  // The records, into a private work file: 748 characters and CR LF, followed by two
  // blanks in the portal's variant.
  const std::string ending = portalVariant ? "\r\n  " : "\r\n";
  const std::size_t length = kData + ending.size();
  klv::db::TextFile file(length, klv::db::TextFile::Records::Fixed);
  file.set_name(work);
  if (file.create() != 0 || file.open() != 0) {
    out.error = klv::db::error() + " Creating File";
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
    if (codes[type].empty()) continue;
    std::string codeText;
    for (int b : codes[type]) codeText += kCodeOfBox[static_cast<std::size_t>(b)];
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
      const std::string name = clean(PayeeName(v));
      Record b;
      b.put(1, 1, "B");
      b.num(2, 4, year);
      b.put(12, 9, digits(v.FederalID.str()));
      b.put(21, 20, v.CustomerAccount.str());
      for (std::size_t f = 0; f < 18; ++f) {
        b.num(55 + 12 * f, 12, e.amounts[f]);
        totals[f] += e.amounts[f];
      }
      b.put(288, 40, upper(name));
      b.put(368, 40, upper(clip(clean(v.Address.str()))) + " " + upper(clip(clean(v.Address2.str()))));
      b.put(448, 40, upper(clip(clean(v.City.str()))));
      b.put(488, 2, upper(v.State.str()));
      b.put(490, 9, zip9(clean(v.Zip.str())));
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
  if (!ok) {
    out.error = klv::db::error() + " Writing File";
    file.discard();
    return out;
  }
  if (file.close() != 0) {
    out.error = klv::db::error() + " Writing File";
    return out;
  }

  // The copy, read back whole before the run is called complete; then the work file goes.
  auto whole = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  if (file.copy(target) != 0) {
    out.error = klv::db::error() + " Copying File";
    file.remove();
    return out;
  }
  const std::string written = whole(work);
  if (written.size() != static_cast<std::size_t>(sequence) * length || whole(target) != written) {
    out.error = "The copy " + target.string() + " does not read back as written.";
    file.remove();
    return out;
  }
  file.remove();
  out.written = true;
  out.payees = payees;
  return out;
}

void Print1099Mag() {
  auto& m = Module();
  m.TaxYear = static_cast<klv::rt::UShort>(m.Year);
  const fs::path target = fs::path(clip(m.TargetFolder.str())) / clip(m.TargetFilename.str());
  const fs::path work = fs::path(clip(APPDATAFOLDER.str())) / "transmit.txt";
  Electronic1099Outcome r;
  {
    klv::ui::WaitCursor wait;
    r = WriteElectronic1099(target, work, UserMayChangeVendors(), false);
  }
  if (!r.written) {
    klv::ui::message(r.error + "|Nothing was written.", "Magnetic Media Reporting", klv::ui::MessageIcon::Exclamation);
    return;
  }
  klv::ui::message("Magnetic Media Reporting is now complete.  Please check|the file for viruses before submitting it to "
                   "IRS/MCC",
                   "Magnetic Media Reporting", "ap.ico", "&OK");
  OpenWithShell(nullptr, target.string());
}

}  // namespace klvap::tax1099
