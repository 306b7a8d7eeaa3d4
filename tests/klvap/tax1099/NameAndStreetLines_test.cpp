// The payee's name lines and the mailing address's street and suite in both files, up to
// the longest name (50), DBA name (30) and address lines (50 each) a vendor holds: the
// fixed-width file read back at the publication's positions (288-327, 328-367, 368-407)
// by the test's own reader, the portal's file by its columns. A street and suite too long
// for the 40 positions are shortened with the post office's abbreviations on whole words,
// and where that is not enough the run is refused naming the vendor; a name over 40 goes
// on in whole words on the second line.
#include <fstream>
#include <iterator>

#include "electronic_file_reader.hpp"
#include "forms_fixture.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/tax1099/Export1099.hpp"
#include "klvap/tax1099/FileText.hpp"
#include "portal_file_reader.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_NameAndStreetLines_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

void change_vendor(klv::rt::ULong id, const std::function<void(APVENDOR_Record&)>& change) {
  APVENDOR.clear();
  APV.VendorID = id;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  change(APV);
  ASSERT_EQ(APVENDOR.put(), 0);
}

// 50 characters, the width of the vendor's name and address lines.
constexpr const char* kFifty = "1234567 Southwest Commercial Industrial Parkway Ea";
constexpr const char* kThirty = "Northwest Concrete Restoratio";  // a DBA name of 30

TEST_F(FormsTest, NamesAndStreetsGoOnTheirLinesInWholeWordsInBothFiles) {
  struct Case {
    klv::rt::ULong id;
    const char* name;
    const char* dba;
    const char* street;
    const char* suite;
    // The fixed-width file's name lines and street; the portal's name and street lines.
    const char *name1, *name2, *address;
    const char *portalName1, *portalName2, *portalStreet1, *portalStreet2;
    bool noted;  // the DBA name named in the run's notes as not in the file
  };
  const Case cases[] = {
      // Fits as typed: kept as typed, the DBA on the second name line.
      {10, "Oak Framing LLC", "Oak Crew", "12 Oak Rd", "Unit 3", "OAK FRAMING LLC", "OAK CREW", "12 OAK RD UNIT 3",
       "Oak Framing LLC", "Oak Crew", "12 Oak Rd", "Unit 3", false},
      // 44 characters together: the usual abbreviations make 32.
      {11, "Birch Paving", "", "4400 Northwest Industrial Parkway", "Suite 1200", "BIRCH PAVING", "",
       "4400 NW INDUSTRIAL PKWY STE 1200", "Birch Paving", "", "4400 NW Industrial Pkwy", "Ste 1200", false},
      // A name of 49 with a DBA name: the name on both lines, the DBA left out and said so.
      {12, "Pacific Northwest Commercial Concrete Restoration", "PNW Concrete", "PO Box 9", "",
       "PACIFIC NORTHWEST COMMERCIAL CONCRETE", "RESTORATION", "PO BOX 9", "Pacific Northwest Commercial Concrete",
       "Restoration", "PO Box 9", "", true},
      // The longest DBA name on the second line whole; a name of 40 on the first.
      {13, "Cedar Roofing and Sheet Metal Works Corp", kThirty, "Post Office Box 44", "Building Two",
       "CEDAR ROOFING AND SHEET METAL WORKS CORP", "NORTHWEST CONCRETE RESTORATIO", "POST OFFICE BOX 44 BUILDING TWO",
       "Cedar Roofing and Sheet Metal Works Corp", kThirty, "Post Office Box 44", "Building Two", false},
      // The longest name without a DBA: whole words over both lines.
      {14, kFifty, "", "1 Main Street", "", "1234567 SOUTHWEST COMMERCIAL INDUSTRIAL", "PARKWAY EA", "1 MAIN STREET",
       "1234567 Southwest Commercial Industrial", "Parkway Ea", "1 Main Street", "", false},
  };
  for (const Case& c : cases) {
    payee({c.id, c.name, "1000.00", 3, ("12-34567" + std::to_string(c.id)).c_str(), *c.dba ? 1 : 0, c.dba});
    change_vendor(c.id, [&c](APVENDOR_Record& v) {
      v.Address = c.street;
      v.Address2 = c.suite;
    });
  }

  const ElectronicFile written = write_electronic_2025();
  ASSERT_TRUE(written.outcome.written) << written.outcome.error;
  const auto f = reader1099::read_file(written.text);
  const auto& records = f.payees.at("NE");
  ASSERT_EQ(records.size(), std::size(cases));

  fs::create_directories(root / "portal");
  const auto portal = klvap::tax1099::WritePortalFiles(2025, "NEC", root / "portal", "nec.csv", true, false);
  ASSERT_TRUE(portal.written) << portal.error;
  std::vector<std::string> faults;
  const auto rows = portal_reader::check_file(root / "portal" / "nec.csv", "NEC", faults);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  ASSERT_EQ(rows.size(), std::size(cases));

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto& b = records[i];
    EXPECT_EQ(reader1099::clip(b.at("name")), c.name1);
    EXPECT_EQ(reader1099::clip(b.at("name2")), c.name2);
    EXPECT_EQ(reader1099::clip(b.at("address")), c.address);
    const auto& row = rows[i];
    EXPECT_EQ(row.line1, c.portalName1);
    EXPECT_EQ(row.line2, c.portalName2);
    EXPECT_EQ(row.address1, c.portalStreet1);
    EXPECT_EQ(row.address2, c.portalStreet2);
    // The two files carry the same words.
    std::string portalStreet = row.address1 + (row.address2.empty() ? "" : " " + row.address2);
    for (char& ch : portalStreet) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(portalStreet, c.address);
    const std::string who = "Vendor " + std::to_string(c.id) + " (";
    for (const auto* notes : {&written.outcome.notes, &portal.notes}) {
      bool named = false;
      for (const auto& n : *notes) named = named || n.rfind(who, 0) == 0;
      EXPECT_EQ(named, c.noted) << ::testing::PrintToString(*notes);
    }
  }
}

TEST_F(FormsTest, AStreetOrNameThatDoesNotFitEvenShortenedRefusesTheRun) {
  struct Case {
    const char* what;
    const char* name;
    const char* street;
    const char* suite;
    const char* shown;  // in the refusal
    bool portalRefuses;
  };
  const Case cases[] = {
      // 51 characters after the abbreviations.
      {"street and suite", "Alder Electric", "12345 Southwest Commercial Industrial Pkwy", "Suite 1200 Building C",
       "12345 SW Commercial Industrial Pkwy Ste 1200 Bldg C", false},
      {"the longest lines", "Alder Electric", kFifty, kFifty, "81 characters", false},  // 40 + 40 shortened
      {"a word of 41", "Xylophonicarchitecturalmetalworksandglazing Co", "1 Main St", "", "Shorten the vendor's name",
       true},
  };
  klv::rt::ULong id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TAGQUE.free();  // this case's vendor alone
    payee({++id, c.name, "1000.00", 3, "12-3456789"});
    change_vendor(id, [&c](APVENDOR_Record& v) {
      v.Address = c.street;
      v.Address2 = c.suite;
    });
    const ElectronicFile written = write_electronic_2025();
    EXPECT_FALSE(written.outcome.written);
    EXPECT_TRUE(written.text.empty());
    const std::string& e = written.outcome.error;
    EXPECT_EQ(e.rfind("Vendor " + std::to_string(id) + " (" + c.name + ")", 0), 0u) << e;
    EXPECT_NE(e.find("Shorten"), std::string::npos) << e;
    EXPECT_NE(e.find(c.shown), std::string::npos) << e;
    fs::create_directories(root / "portal");
    const auto portal = klvap::tax1099::WritePortalFiles(2025, "NEC", root / "portal", "nec.csv", true, false);
    EXPECT_EQ(portal.written, !c.portalRefuses) << portal.error;
  }

  // The company's own street and suite go on the payer record's 40 positions the same way.
  TAGQUE.free();
  payee({40, "Birch Paving", "1000.00", 3, "23-4567890"});
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.Address1 = "2200 Southwest Industrial Parkway";
  SYS.Address2 = "Building 4";
  ASSERT_EQ(SYSTEMS.put(), 0);
  ElectronicFile shortened = write_electronic_2025();
  ASSERT_TRUE(shortened.outcome.written) << shortened.outcome.error;
  const auto f = reader1099::read_file(shortened.text);
  ASSERT_EQ(f.records.at(1).at("type"), "A");
  EXPECT_EQ(reader1099::clip(f.records.at(1).at("address")), "2200 SW INDUSTRIAL PKWY BLDG 4");
  const auto portal = klvap::tax1099::WritePortalFiles(2025, "NEC", root / "portal", "payer.csv", false, false);
  ASSERT_TRUE(portal.written) << portal.error;
  std::ifstream csv(root / "portal" / "payer.csv");
  const std::string row((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
  EXPECT_NE(row.find(",US,2200 SW Industrial Pkwy,Bldg 4,Boise,ID,"), std::string::npos) << row;
  SYS.Address2 = "Suite 1200 Building C Loading Dock";
  ASSERT_EQ(SYSTEMS.put(), 0);
  const ElectronicFile refused = write_electronic_2025();
  EXPECT_FALSE(refused.outcome.written);
  EXPECT_NE(refused.outcome.error.find("The company's address"), std::string::npos) << refused.outcome.error;
}

// The abbreviations themselves: whole words only, either case, a comma kept.
TEST(PostalAbbreviations, ShortenWholeWordsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"12345 Southwest Commercial Industrial Parkway", "12345 SW Commercial Industrial Pkwy"},
      {"SUITE 1200, BUILDING C", "Ste 1200, Bldg C"},
      {"Post Office Box 12", "PO Box 12"},
      {"Westside Streetcar Suites", "Westside Streetcar Suites"},  // no word is an abbreviated word
      {"  North   Main  Street ", "N Main St"},
  };
  for (const auto& [text, shortened] : cases) EXPECT_EQ(klvap::tax1099::PostalAbbreviations(text), shortened) << text;
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_NameAndStreetLines_test
