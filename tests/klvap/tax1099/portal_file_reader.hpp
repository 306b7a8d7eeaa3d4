#pragma once
// A reader of the portal's comma-separated 1099 files for the tests, written from the
// portal's published template rules and not from the writer: lines ending in CR LF,
// fields separated by commas and never quoted, printable ASCII only, a field for every
// title in each row; TINs of nine digits without dashes; the recipient's name type by its
// TIN type (a person by first and last name, a business by its name line 1); the
// recipient's country by its code, US with a postal state and a ZIP of five or nine
// digits, CA with a province or territory and a postal code of the form A9A 9A9; amounts
// of two decimals; and two returns of one payer TIN, payee TIN and form told apart by
// their account numbers (the portal takes them as one return sent twice otherwise).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "electronic_file_reader.hpp"

namespace portal_reader {

using Row = std::vector<std::string>;

// Lines ending in CR LF, fields separated by commas and never quoted, in printable ASCII.
inline std::vector<Row> read_rows(const std::filesystem::path& p, std::vector<std::string>& faults) {
  std::ifstream in(p, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Row> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    if (end == std::string::npos) {
      faults.push_back("a line without CR LF at the end of the file");
      break;
    }
    const std::string line = text.substr(at, end - at);
    if (line.find('"') != std::string::npos) faults.push_back("a quote in: " + line);
    for (const char c : line) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u > 0x7E) faults.push_back("byte " + std::to_string(u) + " in: " + line);
    }
    Row r;
    std::size_t from = 0;
    for (;;) {
      const auto comma = line.find(',', from);
      r.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    rows.push_back(r);
    at = end + 2;
  }
  return rows;
}

inline std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The column whose title is `title` (or, with `part`, whose title holds those words).
inline int column(const Row& titles, const std::string& title, bool part = false) {
  for (std::size_t i = 0; i < titles.size(); ++i)
    if (part ? lower(titles[i]).find(lower(title)) != std::string::npos : titles[i] == title)
      return static_cast<int>(i);
  return -1;
}

// Canada's provinces and territories by their postal abbreviations.
inline bool canadian_province(const std::string& s) {
  static const std::set<std::string> provinces = {"AB", "BC", "MB", "NB", "NL", "NS", "NT",
                                                  "NU", "ON", "PE", "QC", "SK", "YT"};
  return provinces.count(s) != 0;
}

struct Payee {
  std::string tin, tinType, nameType, line1, line2, first, last;
  std::string country, address1, address2, city, state, zip, account;
  std::map<std::string, std::string> amounts;  // by column title, the amount columns with a value
};

// A file's rows checked against the portal's rules; the payees in the order of the rows.
inline std::vector<Payee> check_file(const std::filesystem::path& p, const std::string& form,
                                     std::vector<std::string>& faults) {
  const std::vector<Row> rows = read_rows(p, faults);
  std::vector<Payee> out;
  if (rows.empty()) {
    faults.push_back("no rows");
    return out;
  }
  const Row& titles = rows[0];
  for (const char* t : {"Form Type", "Tax Year", "Payer Taxpayer ID Number", "Recipient TIN Type",
                        "Recipient Taxpayer ID Number", "Recipient Name Type", "Recipient Business or Entity Name Line 1",
                        "Recipient Business or Entity Name Line 2", "Recipient First Name", "Recipient Middle Name",
                        "Recipient Last Name (Surname)", "Recipient Country", "Recipient Address Line 1",
                        "Recipient Address Line 2", "Recipient City/Town", "Recipient State/Province/Territory",
                        "Recipient ZIP/Postal Code", "Form Account Number"})
    if (column(titles, t) < 0) faults.push_back(std::string("no column ") + t);
  if (!faults.empty()) return out;
  const std::regex money("[0-9]+\\.[0-9]{2}");
  const std::regex nineDigits("[0-9]{9}");
  const std::regex usZip("[0-9]{5}([0-9]{4})?");
  const std::regex canadianPostalCode("[A-Z][0-9][A-Z] ?[0-9][A-Z][0-9]");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const std::string where = "row " + std::to_string(r) + ": ";
    if (row.size() != titles.size()) {
      faults.push_back(where + std::to_string(row.size()) + " fields for " + std::to_string(titles.size()) + " titles");
      continue;
    }
    auto at = [&](const char* t) { return row[static_cast<std::size_t>(column(titles, t))]; };
    if (at("Form Type") != "1099-" + form) faults.push_back(where + "form type " + at("Form Type"));
    Payee y{at("Recipient Taxpayer ID Number"), at("Recipient TIN Type"), at("Recipient Name Type"),
            at("Recipient Business or Entity Name Line 1"), at("Recipient Business or Entity Name Line 2"),
            at("Recipient First Name"), at("Recipient Last Name (Surname)"), at("Recipient Country"),
            at("Recipient Address Line 1"), at("Recipient Address Line 2"), at("Recipient City/Town"),
            at("Recipient State/Province/Territory"), at("Recipient ZIP/Postal Code"), at("Form Account Number"), {}};
    // TINs: nine digits, no dashes.
    for (const char* t : {"Payer Taxpayer ID Number", "Recipient Taxpayer ID Number"})
      if (!std::regex_match(at(t), nineDigits)) faults.push_back(where + t + " " + at(t));
    // Name type I: an individual, known by first and last name, no business name line 1;
    // B: a business or entity by its name line 1, no person's names.
    if (y.nameType == "I") {
      if (y.first.empty() || y.last.empty() || !y.line1.empty()) faults.push_back(where + "an individual's names");
    } else if (y.nameType == "B") {
      if (y.line1.empty() || !y.first.empty() || !y.last.empty()) faults.push_back(where + "a business's names");
    } else {
      faults.push_back(where + "name type " + y.nameType);
    }
    // An SSN is an individual's number.
    if (y.tinType == "SSN" && y.nameType != "I") faults.push_back(where + "an SSN sent as a business");
    // The address by its country.
    if (y.country == "US") {
      if (!reader1099::us_state(y.state)) faults.push_back(where + "US state " + y.state);
      if (!std::regex_match(y.zip, usZip)) faults.push_back(where + "ZIP " + y.zip);
    } else if (y.country == "CA") {
      if (!canadian_province(y.state)) faults.push_back(where + "Canadian province " + y.state);
      if (!std::regex_match(y.zip, canadianPostalCode)) faults.push_back(where + "postal code " + y.zip);
    } else {
      faults.push_back(where + "country " + y.country);
    }
    if (y.address1.empty() || y.city.empty()) faults.push_back(where + "no street or city");
    for (std::size_t c = 0; c < titles.size(); ++c) {
      const std::string& t = titles[c];
      const bool amountColumn = t.rfind("Box ", 0) == 0 && lower(t).find("foreign country") == std::string::npos &&
                                lower(t).find("cusip") == std::string::npos && lower(t).find("direct sales") == std::string::npos &&
                                lower(t).find("payer made direct sales") == std::string::npos;
      if (!amountColumn || row[c].empty()) continue;
      if (!std::regex_match(row[c], money)) faults.push_back(where + t + ": " + row[c]);
      y.amounts[t] = row[c];
    }
    out.push_back(y);
  }
  // Two returns of one payee TIN in the file (one payer, form and year) carry distinct
  // account numbers.
  std::map<std::string, std::vector<std::string>> accounts;
  for (const Payee& y : out) accounts[y.tin].push_back(y.account);
  for (const auto& [tin, list] : accounts) {
    if (list.size() < 2) continue;
    const std::set<std::string> distinct(list.begin(), list.end());
    if (distinct.size() != list.size() || distinct.count("") != 0)
      faults.push_back("TIN " + tin + ": " + std::to_string(list.size()) + " returns without distinct account numbers");
  }
  return out;
}

// The one payee of the TIN among `payees` (a failure of the test when there is not one).
inline const Payee& only(const std::vector<Payee>& payees, const std::string& tin) {
  static const Payee none{};
  const Payee* found = nullptr;
  int n = 0;
  for (const Payee& y : payees)
    if (y.tin == tin) {
      found = &y;
      ++n;
    }
  EXPECT_EQ(n, 1) << "payees of TIN " << tin;
  return found ? *found : none;
}

}  // namespace portal_reader
