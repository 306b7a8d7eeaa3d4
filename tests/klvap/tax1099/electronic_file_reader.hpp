#pragma once
// A reader of the electronic 1099 file for the tests: the record layouts typed here as
// data of their own (positions, widths, fill), each record parsed back field by field and
// checked against its layout, and the file's structure checked (CR LF, record order,
// sequence numbers, counts and control totals against the payee records).
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace reader1099 {

enum class Fill { Blank, Zeros, Digits, Upper, Text };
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

inline std::vector<Field> layout(char type) {
  std::vector<Field> f;
  switch (type) {
    case 'T':
      f = {{1, 1, "type", Fill::Upper},          {2, 4, "year", Fill::Digits},         {6, 1, "prior", Fill::Blank},
           {7, 9, "tin", Fill::Digits},          {16, 5, "tcc", Fill::Upper},          {21, 7, "", Fill::Blank},
           {28, 1, "test", Fill::Blank},         {29, 1, "foreign", Fill::Blank},      {30, 40, "name", Fill::Upper},
           {70, 40, "", Fill::Blank},            {110, 40, "company", Fill::Upper},    {150, 40, "", Fill::Blank},
           {190, 40, "address", Fill::Upper},    {230, 40, "city", Fill::Upper},       {270, 2, "state", Fill::Upper},
           {272, 9, "zip", Fill::Text},          {281, 15, "", Fill::Blank},           {296, 8, "payees", Fill::Digits},
           {304, 40, "contact", Fill::Text},     {344, 15, "phone", Fill::Text},       {359, 50, "email", Fill::Text},
           {409, 91, "", Fill::Blank},           {500, 8, "seq", Fill::Digits},        {508, 10, "", Fill::Blank},
           {518, 1, "vendor", Fill::Upper},      {519, 40, "sw_name", Fill::Text},     {559, 40, "sw_address", Fill::Text},
           {599, 40, "sw_city", Fill::Text},     {639, 2, "sw_state", Fill::Text},     {641, 9, "sw_zip", Fill::Digits},
           {650, 40, "sw_contact", Fill::Text},  {690, 15, "sw_phone", Fill::Text},    {705, 35, "", Fill::Blank},
           {740, 1, "", Fill::Blank},            {741, 8, "", Fill::Blank}};
      break;
    case 'A':
      f = {{1, 1, "type", Fill::Upper},      {2, 4, "year", Fill::Digits},      {6, 6, "", Fill::Blank},
           {12, 9, "tin", Fill::Digits},     {21, 4, "", Fill::Blank},          {25, 1, "", Fill::Blank},
           {26, 2, "return", Fill::Upper},   {28, 14, "codes", Fill::Upper},    {42, 10, "", Fill::Blank},
           {52, 1, "", Fill::Blank},         {53, 40, "name", Fill::Upper},     {93, 40, "", Fill::Blank},
           {133, 1, "agent", Fill::Zeros},   {134, 40, "address", Fill::Upper}, {174, 40, "city", Fill::Upper},
           {214, 2, "state", Fill::Upper},   {216, 9, "zip", Fill::Text},       {225, 15, "phone", Fill::Text},
           {240, 260, "", Fill::Blank},      {500, 8, "seq", Fill::Digits},     {508, 241, "", Fill::Blank}};
      break;
    case 'B': {
      f = {{1, 1, "type", Fill::Upper}, {2, 4, "year", Fill::Digits}, {6, 1, "", Fill::Blank}, {7, 4, "", Fill::Blank},
           {11, 1, "", Fill::Blank},    {12, 9, "tin", Fill::Digits}, {21, 20, "account", Fill::Text},
           {41, 4, "", Fill::Blank},    {45, 10, "", Fill::Blank}};
      for (int i = 0; i < 18; ++i) f.push_back({55 + 12 * i, 12, "amt" + amount_names()[static_cast<std::size_t>(i)], Fill::Digits});
      const std::vector<Field> rest = {
          {271, 16, "", Fill::Blank},      {287, 1, "foreign", Fill::Text}, {288, 40, "name", Fill::Upper},
          {328, 40, "", Fill::Blank},      {368, 40, "address", Fill::Upper}, {408, 40, "", Fill::Blank},
          {448, 40, "city", Fill::Upper},  {488, 2, "state", Fill::Upper}, {490, 9, "zip", Fill::Text},
          {499, 1, "", Fill::Blank},       {500, 8, "seq", Fill::Digits},  {508, 36, "", Fill::Blank},
          {544, 3, "", Fill::Blank},       {547, 1, "direct_sales", Fill::Text}, {548, 175, "", Fill::Blank},
          {723, 12, "state_tax", Fill::Zeros}, {735, 12, "local_tax", Fill::Zeros},
          {747, 2, "", Fill::Blank}};
      f.insert(f.end(), rest.begin(), rest.end());
      break;
    }
    case 'C':
      f = {{1, 1, "type", Fill::Upper}, {2, 8, "payees", Fill::Digits}, {10, 6, "", Fill::Blank}};
      for (int i = 0; i < 18; ++i) f.push_back({16 + 18 * i, 18, "total" + amount_names()[static_cast<std::size_t>(i)], Fill::Digits});
      f.insert(f.end(), {{340, 160, "", Fill::Blank}, {500, 8, "seq", Fill::Digits}, {508, 241, "", Fill::Blank}});
      break;
    case 'F':
      f = {{1, 1, "type", Fill::Upper},   {2, 8, "a_records", Fill::Digits}, {10, 21, "", Fill::Zeros},
           {31, 19, "", Fill::Blank},     {50, 8, "payees", Fill::Digits},   {58, 442, "", Fill::Blank},
           {500, 8, "seq", Fill::Digits}, {508, 241, "", Fill::Blank}};
      break;
  }
  return f;
}

using Parsed = std::map<std::string, std::string>;

// The record's fields by name (values as they stand, blanks kept), its layout checked.
inline Parsed parse_record(const std::string& rec) {
  Parsed out;
  const auto fields = layout(rec[0]);
  EXPECT_FALSE(fields.empty()) << "unknown record type " << rec[0];
  int next = 1;
  for (const auto& f : fields) {
    EXPECT_EQ(f.from, next) << rec[0] << " layout gap or overlap at " << f.name;
    next = f.from + f.width;
    const std::string v = rec.substr(static_cast<std::size_t>(f.from - 1), static_cast<std::size_t>(f.width));
    auto all = [&](auto pred) {
      for (char c : v)
        if (!pred(c)) return false;
      return true;
    };
    switch (f.fill) {
      case Fill::Blank: EXPECT_TRUE(all([](char c) { return c == ' '; })) << rec[0] << " " << f.from << ": '" << v << "'"; break;
      case Fill::Zeros: EXPECT_TRUE(all([](char c) { return c == '0'; })) << rec[0] << " " << f.from << ": '" << v << "'"; break;
      case Fill::Digits: EXPECT_TRUE(all([](char c) { return c >= '0' && c <= '9'; })) << rec[0] << " " << f.name << ": '" << v << "'"; break;
      case Fill::Upper: EXPECT_TRUE(all([](char c) { return !(c >= 'a' && c <= 'z'); })) << rec[0] << " " << f.name << ": '" << v << "'"; break;
      case Fill::Text: break;
    }
    if (rec[0] == 'B' && f.name == "name") {  // a payee name line holds no other characters
      EXPECT_TRUE(all([](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '&'; }))
          << "name line '" << v << "'";
    }
    if (!f.name.empty()) out[f.name] = v;
  }
  EXPECT_EQ(next, 749) << rec[0] << " layout does not end at 748";
  return out;
}

inline std::string clip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct File1099 {
  std::vector<Parsed> records;
  // The payee records by return type ("A", "6", "NE").
  std::map<std::string, std::vector<Parsed>> payees;
  std::map<std::string, std::string> codes;
};

// Parses the whole file and checks its structure; failures are the test's.
inline File1099 read_file(const std::string& bytes) {
  File1099 out;
  EXPECT_EQ(bytes.size() % 750, 0u) << "file length " << bytes.size();
  for (std::size_t at = 0; at + 750 <= bytes.size(); at += 750) {
    const std::string rec = bytes.substr(at, 750);
    EXPECT_EQ(rec.substr(748), "\r\n") << "record " << at / 750 + 1;
    EXPECT_EQ(rec.substr(0, 748).find_first_of("\r\n"), std::string::npos) << "record " << at / 750 + 1;
    out.records.push_back(parse_record(rec.substr(0, 748)));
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
    const std::string ret = clip(r[i].at("return"));
    out.codes[ret] = clip(r[i].at("codes"));
    std::vector<long long> totals(18, 0);
    std::size_t j = i + 1;
    for (; j + 1 < r.size() && r[j].at("type") == "B"; ++j) {
      out.payees[ret].push_back(r[j]);
      for (std::size_t k = 0; k < 18; ++k) totals[k] += std::stoll(r[j].at("amt" + amount_names()[k]));
      EXPECT_EQ(r[j].at("year"), r[i].at("year"));
    }
    EXPECT_EQ(r[j].at("type"), "C") << "record " << j + 1;
    EXPECT_EQ(std::stol(r[j].at("payees")), static_cast<long>(out.payees[ret].size()));
    for (std::size_t k = 0; k < 18; ++k) EXPECT_EQ(std::stoll(r[j].at("total" + amount_names()[k])), totals[k]) << "total " << k;
    // Every amount not zero has its code in the A record.
    for (const auto& b : out.payees[ret])
      for (std::size_t k = 0; k < 18; ++k)
        if (std::stoll(b.at("amt" + amount_names()[k])) != 0) {
          EXPECT_NE(out.codes[ret].find(amount_names()[k]), std::string::npos) << ret << " code " << amount_names()[k];
        }
    all_payees += static_cast<long>(out.payees[ret].size());
    i = j + 1;
  }
  EXPECT_EQ(std::stol(r.front().at("payees")), all_payees);
  EXPECT_EQ(std::stol(r.back().at("a_records")), a_records);
  EXPECT_EQ(std::stol(r.back().at("payees")), all_payees);
  return out;
}

}  // namespace reader1099
