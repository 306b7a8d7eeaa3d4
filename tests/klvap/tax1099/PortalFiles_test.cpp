// The portal's comma-separated 1099 files written for the demo company's payees and read
// back by a checker of the portal's own column rules (portal_file_reader.hpp): the titles
// in place, one row per payee with every column, the recipient's name type and name
// columns by its TIN type (a person by first and last name, a business by its name line),
// each amount under the column whose title names what it is, and the payee in Canada by
// its country's code, province and postal code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "klvap/tax1099/Export1099.hpp"
#include "portal_file_reader.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "support/demo_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_PortalFiles_test {

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

using portal_reader::check_file;
using portal_reader::lower;
using portal_reader::Payee;

// ---- the demo's payees

class PortalFiles : public ::testing::Test {
 protected:
  fs::path root, out;
  int year = 0;
  std::map<std::string, klv::rt::ULong> id;  // the demo's 1099 payees by name

  void SetUp() override {
    root = klv_test::make_temp_folder("klvportal");
    klv_test::copy_demo_company(root / "demo");
    klvdata::open_company(root / "demo");
    out = root / "out";
    fs::create_directories(out);
    year = klv::rt::year(klv_test::demo_options().as_of);
    for (APVENDOR.set(); APVENDOR.next() == 0;)
      if (APV.Print1099 != 0) id[APV.VendorName.clipped()] = APV.VendorID;
    TAGQUE.free();
  }
  void TearDown() override {
    TAGQUE.free();
    klvdata::close_company();
    fs::remove_all(root);
  }
  klv::rt::ULong payee(const std::string& name) {
    EXPECT_TRUE(id.count(name)) << name;
    return id[name];
  }
  void tag(const std::string& name) { klvdata::ToggleTag(TAGQUE, static_cast<klv::rt::Long>(payee(name))); }
  // The payee's history row of the year into APH (and the vendor into APV).
  void read(const std::string& name) {
    APVENDOR.clear();
    APV.VendorID = payee(name);
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APHIST.clear();
    APH.VendorID = APV.VendorID;
    APH.Year = static_cast<klv::rt::Short>(year);
    ASSERT_EQ(APHIST.get(APHIST.KeyVendorYear), 0) << name;
  }
  // The payee's TIN as the files write it: the digits of its federal id.
  std::string federal_id(const std::string& name) {
    read(name);
    std::string digits;
    for (char c : APV.FederalID.clipped())
      if (c >= '0' && c <= '9') digits.push_back(c);
    return digits;
  }
};

// The demo's 1099-NEC payee a cent below the minimum, with federal income tax withheld:
// its row carries the year's amount and the tax withheld, whatever the minimum.
TEST_F(PortalFiles, APayeeWithTaxWithheldUnderTheMinimumHasItsRow) {
  read("Juniper Tile Works");
  const std::string paid = klv::rt::clip(klv::rt::left(klv::rt::format(klv::rt::Dec(APH.Amount), "@n_15.2")));
  ASSERT_EQ(paid, "599.99");  // a cent below the demo company's minimum
  APH.Box4 = std::string_view("144.00");
  ASSERT_EQ(APHIST.put(), 0);
  tag("Juniper Tile Works");
  tag("Northgate Concrete Finishing");
  const auto r = klvap::tax1099::WritePortalFiles(year, "NEC", out, "nec.csv", true, true);
  ASSERT_TRUE(r.written) << r.error;
  std::vector<std::string> faults;
  const auto payees = check_file(out / "nec.csv", "NEC", faults);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  ASSERT_EQ(payees.size(), 2u);
  const Payee& j = portal_reader::only(payees, federal_id("Juniper Tile Works"));
  EXPECT_EQ(j.amounts.at("Box 1 - Nonemployee Compensation"), paid);
  EXPECT_EQ(j.amounts.at("Box 4 - Federal income tax withheld"), "144.00");
}

// 1099-MISC: the demo's person (an SSN, "Alvarez;Marco") with its amount divided by hand
// over rents, golden parachute payments and nonqualified deferred compensation, and a
// business given golden parachute payments as its box.
TEST_F(PortalFiles, MiscAmountsStandUnderTheirMeaningAndAPersonGoesOutAsAPerson) {
  read("Alvarez;Marco");
  APV.Print1099Box = 99;
  ASSERT_EQ(APVENDOR.put(), 0);
  APH.Box1 = std::string_view("1000.00");
  APH.Box13 = std::string_view("2000.00");
  APH.Box14.set_units(APH.Amount.units() - 300000);  // the rest of the year's amount
  ASSERT_EQ(APHIST.put(), 0);
  const std::string nqdc = klv::rt::clip(klv::rt::left(klv::rt::format(klv::rt::Dec(APH.Box14), "@n_15.2")));
  read("Ridgeline Holdings");
  APV.Print1099 = 1;
  APV.Print1099Box = 13;
  ASSERT_EQ(APVENDOR.put(), 0);
  const std::string parachute = klv::rt::clip(klv::rt::left(klv::rt::format(klv::rt::Dec(APH.Amount), "@n_15.2")));
  tag("Alvarez;Marco");
  tag("Ridgeline Holdings");

  const auto r = klvap::tax1099::WritePortalFiles(year, "MISC", out, "misc.csv", true, true);
  ASSERT_TRUE(r.written) << r.error;
  std::vector<std::string> faults;
  const auto payees = check_file(out / "misc.csv", "MISC", faults);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  ASSERT_EQ(payees.size(), 2u);

  const Payee& person = portal_reader::only(payees, federal_id("Alvarez;Marco"));
  EXPECT_EQ(person.tinType, "SSN");
  EXPECT_EQ(person.nameType, "I");
  EXPECT_EQ(person.first, "Marco");
  EXPECT_EQ(person.last, "Alvarez");
  EXPECT_EQ(person.line1, "");
  // Each amount under the column naming the box's meaning on the form.
  auto in = [](const Payee& y, const std::string& words) {
    for (const auto& [title, value] : y.amounts)
      if (lower(title).find(lower(words)) != std::string::npos) return value;
    return std::string("(none)");
  };
  EXPECT_EQ(in(person, "Rents"), "1000.00");
  EXPECT_EQ(in(person, "golden parachute"), "2000.00");
  EXPECT_EQ(in(person, "Nonqualified deferred compensation"), nqdc);
  EXPECT_EQ(person.amounts.size(), 3u) << ::testing::PrintToString(person.amounts);

  const Payee& business = portal_reader::only(payees, federal_id("Ridgeline Holdings"));
  EXPECT_EQ(business.tinType, "EIN");
  EXPECT_EQ(business.nameType, "B");
  EXPECT_EQ(business.line1, "Ridgeline Holdings");
  EXPECT_EQ(in(business, "golden parachute"), parachute);
  EXPECT_EQ(business.amounts.size(), 1u) << ::testing::PrintToString(business.amounts);
}

// An EIN payee whose name is kept as a person's ("Ramirez;Luis"): a business by its name
// line, the mark between the names a blank as in the fixed-width file's name line.
TEST_F(PortalFiles, AnEinPayeeNamedAsAPersonGoesOutWithoutTheMark) {
  read("Ridgeline Holdings");
  APV.Print1099 = 1;
  APV.Print1099Box = 1;
  APV.VendorName = "Ramirez; Luis";
  ASSERT_EQ(APVENDOR.put(), 0);
  tag("Ridgeline Holdings");
  const auto r = klvap::tax1099::WritePortalFiles(year, "MISC", out, "misc.csv", true, true);
  ASSERT_TRUE(r.written) << r.error;
  std::vector<std::string> faults;
  const auto payees = check_file(out / "misc.csv", "MISC", faults);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  const Payee& business = portal_reader::only(payees, federal_id("Ridgeline Holdings"));
  EXPECT_EQ(business.tinType, "EIN");
  EXPECT_EQ(business.nameType, "B");
  EXPECT_EQ(business.line1, "Ramirez Luis");
}

// 1099-NEC and 1099-INT: businesses by their name line (a DBA name on line 2), the tax
// withheld of a 1099-NEC payee in its column, the payee a cent below the minimum left out,
// the payee in Canada by its country's code, province and postal code.
TEST_F(PortalFiles, NecAndIntPayeesOfTheDemo) {
  for (const char* name : {"Northgate Concrete Finishing", "Juniper Tile Works", "Maple Leaf Survey Ltd."}) tag(name);
  read("Northgate Concrete Finishing");
  APV.DBA = 1;
  APV.DBAName = "Northgate Finishing";
  ASSERT_EQ(APVENDOR.put(), 0);
  APH.Box4 = std::string_view("125.00");  // federal income tax withheld, as the form prints it
  ASSERT_EQ(APHIST.put(), 0);
  const std::string northgate = klv::rt::clip(klv::rt::left(klv::rt::format(klv::rt::Dec(APH.Amount), "@n_15.2")));

  const auto nec = klvap::tax1099::WritePortalFiles(year, "NEC", out, "nec.csv", true, true);
  ASSERT_TRUE(nec.written) << nec.error;
  std::vector<std::string> faults;
  const auto necPayees = check_file(out / "nec.csv", "NEC", faults);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  ASSERT_EQ(necPayees.size(), 2u);  // Juniper is a cent below the minimum
  const Payee& n = portal_reader::only(necPayees, federal_id("Northgate Concrete Finishing"));
  EXPECT_EQ(n.nameType, "B");
  EXPECT_EQ(n.line1, "Northgate Concrete Finishing");  // the name that goes with the TIN
  EXPECT_EQ(n.line2, "Northgate Finishing");
  EXPECT_EQ(n.amounts.at("Box 1 - Nonemployee Compensation"), northgate);
  EXPECT_EQ(n.amounts.at("Box 4 - Federal income tax withheld"), "125.00");
  const Payee& canada = portal_reader::only(necPayees, federal_id("Maple Leaf Survey Ltd."));
  EXPECT_EQ(canada.country + "|" + canada.city + "|" + canada.state + "|" + canada.zip, "CA|Toronto|ON|M5R 2A5");

  TAGQUE.free();
  tag("Summit Equipment Finance");
  read("Summit Equipment Finance");
  const std::string interest = klv::rt::clip(klv::rt::left(klv::rt::format(klv::rt::Dec(APH.Amount), "@n_15.2")));
  const auto in = klvap::tax1099::WritePortalFiles(year, "INT", out, "int.csv", true, true);
  ASSERT_TRUE(in.written) << in.error;
  const auto intPayees = check_file(out / "int.csv", "INT", faults);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  ASSERT_EQ(intPayees.size(), 1u);
  EXPECT_EQ(intPayees.front().amounts.at("Box 1 - Interest Income"), interest);
}

// A payee with an SSN whose name is not written as a person's: refused by name, nothing
// written.
TEST_F(PortalFiles, AnSsnPayeeWithoutAPersonsNameIsRefused) {
  read("Alvarez;Marco");
  APV.VendorName = "Alvarez";
  ASSERT_EQ(APVENDOR.put(), 0);
  tag("Alvarez;Marco");
  const auto r = klvap::tax1099::WritePortalFiles(year, "MISC", out, "misc.csv", true, true);
  EXPECT_FALSE(r.written);
  EXPECT_NE(r.error.find("(Alvarez) has a social security number"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(out / "misc.csv"));

  std::string first, last;
  EXPECT_FALSE(klvap::tax1099::PersonName("Oak Framing LLC", first, last));  // no guessing
  EXPECT_TRUE(klvap::tax1099::PersonName("Van Dyke;Mary Ann", first, last));
  EXPECT_EQ(first + "|" + last, "Mary Ann|Van Dyke");
  EXPECT_FALSE(klvap::tax1099::PersonName("Alvarez;", first, last));
}

}  // namespace

}  // namespace tax1099_PortalFiles_test
