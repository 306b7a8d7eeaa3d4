#pragma once
// A reader of the electronic 1099 file for the tests, written from the tax authority's
// publication for electronic filing of information returns and not from the writer: its
// record layouts (T, A, B with the positions 544-750 of 1099-MISC, 1099-INT and 1099-NEC,
// C, F) typed here as data of their own (positions, widths, fill), each record parsed back
// field by field and checked against its layout, the characters each field may hold
// (printable ASCII only; upper case in every field of the transmitter record but the
// e-mail address, in the payer's and payee's names and addresses and in 1099-INT's foreign
// country; name lines of letters, digits, blanks, "&" and "-"; the type of TIN 1, 2 or
// blank; a US payee's state a postal abbreviation and its ZIP digits; a foreign payee's
// city, province or state, postal code and country in free format over the city, state
// and ZIP, 448-498), and the
// file's structure (750 characters a record ending in CR LF, record order, sequence
// numbers, amount codes in ascending order and valid for the type of return, counts and
// control totals against the payee records).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace reader1099 {

enum class Fill {
  Blank,        // blanks only
  Zeros,        // "0" only
  Digits,       // digits only
  DigitsBlank,  // digits, or blanks only (a field the filer may leave blank)
  Zip,          // five digits followed by four digits or four blanks
  Upper,        // no lower-case letter
  Text          // any printable character
};
struct Field {
  int from, width;
  std::string name;
  Fill fill;
};

inline const std::vector<std::string>& amount_names() {
  static const std::vector<std::string> n = {"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                             "A", "B", "C", "D", "E", "F", "G", "H", "J"};
  return n;
}

// The positions 544-750 of the payee record for the type of return ("A" 1099-MISC, "6"
// 1099-INT, "NE" 1099-NEC), without the record's end in 749-750.
inline std::vector<Field> payee_tail(const std::string& ret) {
  if (ret == "A")
    return {{544, 1, "second_tin", Fill::Text},        {545, 2, "", Fill::Blank},
            {547, 1, "direct_sales", Fill::Text},      {548, 1, "fatca", Fill::Text},
            {549, 114, "", Fill::Blank},               {663, 60, "special", Fill::Text},
            {723, 12, "state_tax", Fill::DigitsBlank}, {735, 12, "local_tax", Fill::DigitsBlank},
            {747, 2, "combined", Fill::Text}};
  if (ret == "6")
    return {{544, 1, "second_tin", Fill::Text},        {545, 2, "", Fill::Blank},
            {547, 40, "foreign_country", Fill::Upper}, {587, 13, "cusip", Fill::Text},
            {600, 1, "fatca", Fill::Text},             {601, 62, "", Fill::Blank},
            {663, 60, "special", Fill::Text},          {723, 12, "state_tax", Fill::DigitsBlank},
            {735, 12, "local_tax", Fill::DigitsBlank}, {747, 2, "combined", Fill::Text}};
  // 1099-NEC
  return {{544, 1, "second_tin", Fill::Text},        {545, 2, "", Fill::Blank},
          {547, 1, "direct_sales", Fill::Text},      {548, 175, "", Fill::Blank},
          {723, 12, "state_tax", Fill::DigitsBlank}, {735, 12, "local_tax", Fill::DigitsBlank},
          {747, 2, "combined", Fill::Text}};
}

// The layout of a record by its type; a payee record's positions 544-748 by the type of
// return of its payer record `ret`.
inline std::vector<Field> layout(char type, const std::string& ret = "") {
  std::vector<Field> f;
  switch (type) {
    case 'T':
      f = {{1, 1, "type", Fill::Upper},         {2, 4, "year", Fill::Digits},        {6, 1, "prior", Fill::Blank},
           {7, 9, "tin", Fill::Digits},         {16, 5, "tcc", Fill::Upper},         {21, 7, "", Fill::Blank},
           {28, 1, "test", Fill::Blank},        {29, 1, "foreign", Fill::Blank},     {30, 40, "name", Fill::Upper},
           {70, 40, "name2", Fill::Upper},      {110, 40, "company", Fill::Upper},   {150, 40, "company2", Fill::Upper},
           {190, 40, "address", Fill::Upper},   {230, 40, "city", Fill::Upper},      {270, 2, "state", Fill::Upper},
           {272, 9, "zip", Fill::Zip},         {281, 15, "", Fill::Blank},          {296, 8, "payees", Fill::Digits},
           {304, 40, "contact", Fill::Upper},   {344, 15, "phone", Fill::Upper},     {359, 50, "email", Fill::Text},
           {409, 91, "", Fill::Blank},          {500, 8, "seq", Fill::Digits},       {508, 10, "", Fill::Blank},
           {518, 1, "vendor", Fill::Upper},     {519, 40, "sw_name", Fill::Upper},   {559, 40, "sw_address", Fill::Upper},
           {599, 40, "sw_city", Fill::Upper},   {639, 2, "sw_state", Fill::Upper},   {641, 9, "sw_zip", Fill::Upper},
           {650, 40, "sw_contact", Fill::Upper}, {690, 15, "sw_phone", Fill::Upper}, {705, 35, "", Fill::Blank},
           {740, 1, "sw_foreign", Fill::Upper}, {741, 8, "", Fill::Blank}};
      break;
    case 'A':
      f = {{1, 1, "type", Fill::Upper},        {2, 4, "year", Fill::Digits},       {6, 1, "combined", Fill::Text},
           {7, 5, "", Fill::Blank},            {12, 9, "tin", Fill::Digits},       {21, 4, "name_control", Fill::Text},
           {25, 1, "last_filing", Fill::Text}, {26, 2, "return", Fill::Upper},     {28, 18, "codes", Fill::Upper},
           {46, 6, "", Fill::Blank},           {52, 1, "foreign", Fill::Text},     {53, 40, "name", Fill::Upper},
           {93, 40, "name2", Fill::Upper},      {133, 1, "agent", Fill::Digits},    {134, 40, "address", Fill::Upper},
           {174, 40, "city", Fill::Upper},     {214, 2, "state", Fill::Upper},     {216, 9, "zip", Fill::Zip},
           {225, 15, "phone", Fill::Text},     {240, 260, "", Fill::Blank},        {500, 8, "seq", Fill::Digits},
           {508, 241, "", Fill::Blank}};
      break;
    case 'B': {
      f = {{1, 1, "type", Fill::Upper},          {2, 4, "year", Fill::Digits},    {6, 1, "corrected", Fill::Text},
           {7, 4, "name_control", Fill::Text},   {11, 1, "tin_type", Fill::Text}, {12, 9, "tin", Fill::Digits},
           {21, 20, "account", Fill::Text},      {41, 4, "office", Fill::Text},   {45, 10, "", Fill::Blank}};
      for (int i = 0; i < 18; ++i)
        f.push_back({55 + 12 * i, 12, "amt" + amount_names()[static_cast<std::size_t>(i)], Fill::Digits});
      const std::vector<Field> rest = {
          {271, 16, "", Fill::Blank},       {287, 1, "foreign", Fill::Text},  {288, 40, "name", Fill::Upper},
          {328, 40, "name2", Fill::Upper},  {368, 40, "address", Fill::Upper}, {408, 40, "", Fill::Blank},
          {448, 40, "city", Fill::Upper},   {488, 2, "state", Fill::Upper},   {490, 9, "zip", Fill::Text},
          {499, 1, "", Fill::Blank},        {500, 8, "seq", Fill::Digits},    {508, 36, "", Fill::Blank}};
      f.insert(f.end(), rest.begin(), rest.end());
      const auto tail = payee_tail(ret);
      f.insert(f.end(), tail.begin(), tail.end());
      break;
    }
    case 'C':
      f = {{1, 1, "type", Fill::Upper}, {2, 8, "payees", Fill::Digits}, {10, 6, "", Fill::Blank}};
      for (int i = 0; i < 18; ++i)
        f.push_back({16 + 18 * i, 18, "total" + amount_names()[static_cast<std::size_t>(i)], Fill::Digits});
      f.insert(f.end(), {{340, 160, "", Fill::Blank}, {500, 8, "seq", Fill::Digits}, {508, 241, "", Fill::Blank}});
      break;
    case 'F':
      f = {{1, 1, "type", Fill::Upper},   {2, 8, "a_records", Fill::Digits}, {10, 21, "", Fill::Zeros},
           {31, 19, "", Fill::Blank},     {50, 8, "payees", Fill::DigitsBlank}, {58, 442, "", Fill::Blank},
           {500, 8, "seq", Fill::Digits}, {508, 241, "", Fill::Blank}};
      break;
  }
  return f;
}

// The amount codes each type of return has.
inline std::string codes_of(const std::string& ret) {
  if (ret == "A") return "1234568ABCDEF";
  if (ret == "6") return "12345689ABDE";
  if (ret == "NE") return "14";
  return "";
}

// The two-letter states of an address in the United States: the states, the District of
// Columbia, the territories and associated states, and the military post codes.
inline bool us_state(const std::string& s) {
  static const std::set<std::string> states = {
      "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA", "ID", "IL", "IN",
      "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ",
      "NM", "NV", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA",
      "WI", "WV", "WY", "AS", "FM", "GU", "MH", "MP", "PR", "PW", "VI", "AA", "AE", "AP"};
  return states.count(s) != 0;
}

using Parsed = std::map<std::string, std::string>;

inline std::string clip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The record's fields by name (values as they stand, blanks kept), its layout checked.
inline Parsed parse_record(const std::string& rec, const std::string& ret = "") {
  Parsed out;
  const auto fields = layout(rec[0], ret);
  EXPECT_FALSE(fields.empty()) << "unknown record type " << rec[0];
  for (std::size_t i = 0; i < rec.size(); ++i) {
    const auto u = static_cast<unsigned char>(rec[i]);
    EXPECT_TRUE(u >= 0x20 && u < 0x7F) << rec[0] << " position " << i + 1 << ": byte " << static_cast<int>(u);
  }
  int next = 1;
  for (const auto& f : fields) {
    EXPECT_EQ(f.from, next) << rec[0] << " layout gap or overlap at " << f.name;
    next = f.from + f.width;
    const std::string v = rec.substr(static_cast<std::size_t>(f.from - 1), static_cast<std::size_t>(f.width));
    auto all = [&](auto pred) { return std::all_of(v.begin(), v.end(), pred); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto blank = [](char c) { return c == ' '; };
    switch (f.fill) {
      case Fill::Blank: EXPECT_TRUE(all(blank)) << rec[0] << " " << f.from << ": '" << v << "'"; break;
      case Fill::Zeros: EXPECT_TRUE(all([](char c) { return c == '0'; })) << rec[0] << " " << f.from << ": '" << v << "'"; break;
      case Fill::Digits: EXPECT_TRUE(all(digit)) << rec[0] << " " << f.name << ": '" << v << "'"; break;
      case Fill::DigitsBlank: EXPECT_TRUE(all(digit) || all(blank)) << rec[0] << " " << f.name << ": '" << v << "'"; break;
      case Fill::Zip:
        EXPECT_TRUE(std::all_of(v.begin(), v.begin() + 5, digit) &&
                    (std::all_of(v.begin() + 5, v.end(), digit) || std::all_of(v.begin() + 5, v.end(), blank)))
            << rec[0] << " " << f.name << ": '" << v << "'";
        break;
      case Fill::Upper: EXPECT_TRUE(all([](char c) { return !(c >= 'a' && c <= 'z'); })) << rec[0] << " " << f.name << ": '" << v << "'"; break;
      case Fill::Text: break;
    }
    if (!f.name.empty()) out[f.name] = v;
  }
  EXPECT_EQ(next, 749) << rec[0] << " layout does not end at 748";
  if (rec[0] == 'T') {
    // Software bought ("V") names its maker (a ZIP of five or nine digits); software of
    // the transmitter's own ("I") leaves the maker's fields blank.
    EXPECT_TRUE(out["vendor"] == "V" || out["vendor"] == "I") << out["vendor"];
    const std::string maker = rec.substr(518, 704 - 518);
    const std::string zip = out["sw_zip"];
    if (out["vendor"] == "I") {
      EXPECT_EQ(maker.find_first_not_of(' '), std::string::npos) << "maker's fields '" << maker << "'";
    } else {
      EXPECT_TRUE(std::all_of(zip.begin(), zip.begin() + 5, [](char c) { return c >= '0' && c <= '9'; }) &&
                  (std::all_of(zip.begin() + 5, zip.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                   zip.substr(5) == "    "))
          << "maker's zip '" << zip << "'";
      EXPECT_NE(out["sw_name"].find_first_not_of(' '), std::string::npos);
    }
  }
  if (rec[0] == 'B') {
    // The name lines hold letters, digits, blanks, "&" and "-" only; the first is filled
    // from its first position.
    for (const char* line : {"name", "name2"})
      EXPECT_TRUE(std::all_of(out[line].begin(), out[line].end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '&';
      })) << "name line '" << out[line] << "'";
    EXPECT_NE(out["name"][0], ' ') << "first name line '" << out["name"] << "'";
    EXPECT_TRUE(out["tin_type"] == "1" || out["tin_type"] == "2" || out["tin_type"] == " ") << out["tin_type"];
    EXPECT_TRUE(out["foreign"] == " " || out["foreign"] == "1") << out["foreign"];
    if (out["foreign"] == "1") {
      // Abroad: city, province or state, postal code and country in free format, from 448.
      out["place"] = clip(out["city"] + out["state"] + out["zip"]);
      EXPECT_TRUE(!out["place"].empty() && out["place"][0] != ' ') << "foreign place '" << out["place"] << "'";
    }
    if (out["foreign"] == " ") {  // an address in the United States
      EXPECT_TRUE(us_state(out["state"])) << "state '" << out["state"] << "'";
      const std::string zip = out["zip"];
      const auto digit = [](char c) { return c >= '0' && c <= '9'; };
      EXPECT_TRUE(std::all_of(zip.begin(), zip.begin() + 5, digit) &&
                  (std::all_of(zip.begin() + 5, zip.end(), digit) || zip.substr(5) == "    "))
          << "zip '" << zip << "'";
    }
  }
  return out;
}

struct File1099 {
  std::vector<Parsed> records;
  // The payee records by return type ("A", "6", "NE").
  std::map<std::string, std::vector<Parsed>> payees;
  std::map<std::string, std::string> codes;
  // Each return type's C record.
  std::map<std::string, Parsed> ends;
};

// Parses the whole file and checks its structure; failures are the test's.
inline File1099 read_file(const std::string& bytes) {
  File1099 out;
  EXPECT_EQ(bytes.size() % 750, 0u) << "file length " << bytes.size();
  std::string ret;  // the type of return of the last payer record
  for (std::size_t at = 0; at + 750 <= bytes.size(); at += 750) {
    const std::string rec = bytes.substr(at, 750);
    EXPECT_EQ(rec.substr(748), "\r\n") << "record " << at / 750 + 1;
    EXPECT_EQ(rec.substr(0, 748).find_first_of("\r\n"), std::string::npos) << "record " << at / 750 + 1;
    if (rec[0] == 'A') ret = clip(rec.substr(25, 2));
    out.records.push_back(parse_record(rec.substr(0, 748), ret));
  }
  const auto& r = out.records;
  if (r.size() < 2) {
    ADD_FAILURE() << "fewer than two records";
    return out;
  }
  // Order T (A B... C)... F, sequence numbers 1.. without a gap.
  for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(std::stol(r[i].at("seq")), static_cast<long>(i + 1));
  EXPECT_EQ(r.front().at("type"), "T");
  EXPECT_EQ(r.back().at("type"), "F");
  long a_records = 0, all_payees = 0;
  for (std::size_t i = 1; i + 1 < r.size();) {
    EXPECT_EQ(r[i].at("type"), "A") << "record " << i + 1;
    if (r[i].at("type") != "A") return out;
    ++a_records;
    const std::string type = clip(r[i].at("return"));
    const std::string codes = clip(r[i].at("codes"));
    out.codes[type] = codes;
    // The codes: each one of the type's, once, in ascending order (digits, then letters).
    const std::string valid = codes_of(type);
    EXPECT_FALSE(valid.empty()) << "type of return " << type;
    for (std::size_t k = 0; k < codes.size(); ++k) {
      EXPECT_NE(valid.find(codes[k]), std::string::npos) << type << " code " << codes[k];
      if (k > 0) {
        EXPECT_LT(codes[k - 1], codes[k]) << type << " codes " << codes;
      }
    }
    EXPECT_EQ(r[i].at("year"), r.front().at("year"));
    std::vector<long long> totals(18, 0);
    std::size_t j = i + 1;
    for (; j + 1 < r.size() && r[j].at("type") == "B"; ++j) {
      out.payees[type].push_back(r[j]);
      for (std::size_t k = 0; k < 18; ++k) totals[k] += std::stoll(r[j].at("amt" + amount_names()[k]));
      EXPECT_EQ(r[j].at("year"), r[i].at("year"));
      // Every amount not zero has its code in the payer record; the others are zeros.
      for (std::size_t k = 0; k < 18; ++k)
        if (std::stoll(r[j].at("amt" + amount_names()[k])) != 0) {
          EXPECT_NE(codes.find(amount_names()[k]), std::string::npos) << type << " code " << amount_names()[k];
        }
    }
    EXPECT_EQ(r[j].at("type"), "C") << "record " << j + 1;
    out.ends[type] = r[j];
    EXPECT_EQ(std::stol(r[j].at("payees")), static_cast<long>(out.payees[type].size()));
    for (std::size_t k = 0; k < 18; ++k)
      EXPECT_EQ(std::stoll(r[j].at("total" + amount_names()[k])), totals[k]) << "total " << amount_names()[k];
    // Two returns of the type for one TIN carry distinct account numbers.
    std::map<std::string, std::set<std::string>> accounts;
    std::map<std::string, int> returns;
    for (const auto& b : out.payees[type]) {
      accounts[b.at("tin")].insert(clip(b.at("account")));
      ++returns[b.at("tin")];
    }
    for (const auto& [tin, n] : returns)
      if (n > 1) {
        EXPECT_EQ(static_cast<int>(accounts[tin].size()), n) << type << " TIN " << tin;
        EXPECT_EQ(accounts[tin].count(""), 0u) << type << " TIN " << tin;
      }
    all_payees += static_cast<long>(out.payees[type].size());
    i = j + 1;
  }
  EXPECT_EQ(std::stol(r.front().at("payees")), all_payees);
  EXPECT_EQ(std::stol(r.back().at("a_records")), a_records);
  if (clip(r.back().at("payees")) != "") {
    EXPECT_EQ(std::stol(r.back().at("payees")), all_payees);
  }
  return out;
}

}  // namespace reader1099
