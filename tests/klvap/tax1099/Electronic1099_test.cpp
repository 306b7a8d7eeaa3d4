// The electronic 1099 file read back field by field over the payee cases, and the runs it
// refuses before writing anything.
#include "klvap/tax1099/Electronic1099.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "electronic_file_reader.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/tax1099/Export1099.hpp"
#include "klvap/vendors/FederalId.hpp"
#include "klvap/vendors/Province.hpp"
#include "portal_file_reader.hpp"
#include "klvap/tax1099/FileText.hpp"
#include "klvap/tax1099/MagneticMediaDialog.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/db/text_file.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Electronic1099_test {

namespace {

using namespace klvdata;
namespace fs = std::filesystem;
using klvap::tax1099::Module;
using klvap::tax1099::WriteElectronic1099;

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Vendor {
  klv::rt::ULong id;
  const char* name;
  int type;        // APV:Print1099
  int box;         // APV:Print1099Box
  const char* amount;
  const char* tin = "123-45-6789";
  const char* zip = "83702";
  int dba = 0;
  const char* dbaName = "";
};

class Electronic1099 : public klv_test::CompanyTest {
 protected:
  Electronic1099() : klv_test::CompanyTest("klv1099e") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.FedTaxID = "99-1234567";
    SYS.Address1 = "100 Main St., Suite 4";
    SYS.Address2 = "Bldg. B";
    SYS.City = "Boise";
    SYS.State = "ID";
    SYS.Zip = "83702-1234";
    SYS.Phone = "(208) 555-0100";
    SYS.MinimumAmount1099 = 600;
    ASSERT_EQ(SYSTEMS.put(), 0);
    COMPANYNAME = "Kestrel Builders, Inc.";
    auto& m = Module();
    m = {};
    m.Year = 2025;
    m.TransmitterCode = "ab12c";  // typed in lower case
    m.ContactName = "Pat Q. Jones";
    m.ContactEmail = "pat@example.com";
    set_software_maker(true);
    TAGQUE.free();
    target = root / "out" / "irstax2025.txt";
    work = root / "work" / "transmit.txt";
    fs::create_directories(target.parent_path());
    fs::create_directories(work.parent_path());
  }
  void TearDown() override {
    TAGQUE.free();
    klv_test::CompanyTest::TearDown();
  }
  static void set_software_maker(bool set) {
    const std::string ini = (fs::path(CONTROLPATH.clipped()) / SetupIniName).string();
    const std::pair<const char*, const char*> keys[] = {{"Name", "Kelvora Software"}, {"Address", "1 Maker Way"},
                                                        {"City", "Eagle"},          {"State", "ID"},
                                                        {"Zip", "83616-0001"},      {"Contact", "Lee Maker"},
                                                        {"Phone", "208-555-0199"}};
    for (const auto& [k, v] : keys) klv::rt::putini(klvap::tax1099::SoftwareMakerSection, k, set ? v : "", ini);
  }
  static void vendor(const Vendor& v) {
    APVENDOR.clear();
    APV.VendorID = v.id;
    APV.VendorName = v.name;
    APV.Address = "12 Oak Rd";
    APV.Address2 = "Unit 3";
    APV.City = "Nampa";
    APV.State = "id";
    APV.Zip = v.zip;
    APV.FederalID = v.tin;
    APV.CustomerAccount = "ACCT-" + std::to_string(v.id);
    APV.Print1099 = static_cast<klv::rt::Byte>(v.type);
    APV.Print1099Box = static_cast<klv::rt::Byte>(v.box);
    APV.DBA = static_cast<klv::rt::Byte>(v.dba);
    APV.DBAName = v.dbaName;
    ASSERT_EQ(APVENDOR.add(), 0);
    APHIST.clear();
    APH.VendorID = v.id;
    APH.Year = 2025;
    APH.Amount = std::string_view(v.amount);
    ASSERT_EQ(APHIST.add(), 0);
    klvdata::ToggleTag(TAGQUE, static_cast<klv::rt::Long>(v.id));
  }
  static void boxes(klv::rt::ULong id, std::initializer_list<std::pair<int, const char*>> values) {
    APHIST.clear();
    APH.VendorID = id;
    APH.Year = 2025;
    ASSERT_EQ(APHIST.get(APHIST.KeyVendorYear), 0);
    for (const auto& [box, amount] : values) {
      const std::string name = "Box" + std::to_string(box);
      APHIST.field(name).set(klv::rt::Value(std::string(amount)));
    }
    ASSERT_EQ(APHIST.put(), 0);
  }
  reader1099::File1099 run_and_read() {
    const auto r = WriteElectronic1099(2025, target, work, true);
    EXPECT_TRUE(r.written) << r.error;
    struct stat st {};
    EXPECT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(work));  // the work file is gone once the copy read back
    EXPECT_EQ(std::distance(fs::directory_iterator(work.parent_path()), fs::directory_iterator()), 0);
    return reader1099::read_file(contents(target));
  }
  fs::path target, work;
};

// A run that would write no payee is refused and says why; the old file stays.
TEST_F(Electronic1099, ARunWithoutAPayeeIsRefusedAndSaysWhy) {
  std::ofstream(target) << "the old file";
  auto none = WriteElectronic1099(2025, target, work, true);  // the menu entry: nothing tagged
  EXPECT_FALSE(none.written);
  EXPECT_EQ(none.error, "No vendor is tagged. Tag the 1099 vendors in the 1099 Printing Options window first.");
  vendor({1, "Below Minimum", 3, 1, "599.99"});  // a cent below the minimum
  vendor({2, "Nothing Paid", 3, 1, "0"});
  vendor({3, "Dividends", 4, 1, "900.00"});  // 1099-DIV: never in this file
  none = WriteElectronic1099(2025, target, work, true);
  EXPECT_FALSE(none.written);
  EXPECT_EQ(none.error, "None of the 3 tagged vendors has 1099-MISC, 1099-INT or 1099-NEC amounts for 2025 at or "
                        "above the 1099 minimum.");
  none = WriteElectronic1099(2024, target, work, true);  // another year: no history rows
  EXPECT_NE(none.error.find("amounts for 2024"), std::string::npos) << none.error;
  none = WriteElectronic1099(0, target, work, true);  // the year left blank
  EXPECT_EQ(none.error, "The tax year of the file is not given.");
  EXPECT_EQ(contents(target), "the old file");
  EXPECT_FALSE(fs::exists(work));
}

TEST_F(Electronic1099, NecPayeesAreMovedToBoxOneAndReportedAtTheMinimum) {
  vendor({10, "Smith;John", 3, 7, "600.00", "12-3456789", "83702-9876"});  // exactly the minimum
  vendor({11, "Able Framing", 3, 1, "1234.56", "123456789", "83702", 1, "Able Crew"});
  const auto f = run_and_read();
  const auto& t = f.records[0];
  EXPECT_EQ(t.at("year"), "2025");
  EXPECT_EQ(t.at("tin"), "991234567");
  EXPECT_EQ(t.at("tcc"), "AB12C");
  EXPECT_EQ(reader1099::clip(t.at("name")), "KESTREL BUILDERS, INC.");
  EXPECT_EQ(t.at("company"), t.at("name"));
  EXPECT_EQ(reader1099::clip(t.at("address")), "100 MAIN ST., SUITE 4 BLDG. B");
  EXPECT_EQ(reader1099::clip(t.at("city")), "BOISE");
  EXPECT_EQ(t.at("zip"), "837021234");
  EXPECT_EQ(t.at("payees"), "00000002");
  EXPECT_EQ(reader1099::clip(t.at("contact")), "PAT Q. JONES");  // upper case but the e-mail address
  EXPECT_EQ(reader1099::clip(t.at("phone")), "2085550100");
  EXPECT_EQ(reader1099::clip(t.at("email")), "pat@example.com");
  EXPECT_EQ(t.at("vendor"), "V");
  EXPECT_EQ(reader1099::clip(t.at("sw_name")), "KELVORA SOFTWARE");
  EXPECT_EQ(reader1099::clip(t.at("sw_contact")), "LEE MAKER");
  EXPECT_EQ(t.at("sw_zip"), "836160001");
  EXPECT_EQ(reader1099::clip(t.at("sw_phone")), "2085550199");
  EXPECT_EQ(reader1099::clip(Module().TransmitterCode.str()), "AB12C");  // kept in upper case
  ASSERT_EQ(f.codes.size(), 1u);
  EXPECT_EQ(f.codes.at("NE"), "1");
  const auto& b = f.payees.at("NE");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].at("tin"), "123456789");
  EXPECT_EQ(b[0].at("amt1"), "000000060000");
  EXPECT_EQ(b[0].at("zip"), "837029876");
  EXPECT_EQ(reader1099::clip(b[0].at("name")), "SMITH JOHN");  // no semicolon in a name line
  EXPECT_EQ(b[0].at("foreign"), " ");
  EXPECT_EQ(reader1099::clip(b[0].at("account")), "ACCT-10");
  EXPECT_EQ(reader1099::clip(b[0].at("address")), "12 OAK RD UNIT 3");
  EXPECT_EQ(b[0].at("state"), "ID");
  EXPECT_EQ(b[0].at("tin_type"), "1");  // 12-3456789: an employer id
  EXPECT_EQ(b[1].at("amt1"), "000000123456");
  EXPECT_EQ(b[1].at("tin_type"), "1");  // nine digits without dashes: taken as an employer id
  // The name that goes with the TIN first, the business name on the second line.
  EXPECT_EQ(reader1099::clip(b[1].at("name")), "ABLE FRAMING");
  EXPECT_EQ(reader1099::clip(b[1].at("name2")), "ABLE CREW");
  EXPECT_EQ(b[1].at("zip"), "83702    ");
  EXPECT_EQ(f.records[4].at("total1"), "000000000000183456");
  // The vendor's box is stored as 1.
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  EXPECT_EQ(APV.Print1099Box, 1);
}

TEST_F(Electronic1099, WithoutTheRightANecVendorsBoxChangesInTheFileOnly) {
  vendor({10, "Nec Payee", 3, 7, "700.00"});
  const auto r = WriteElectronic1099(2025, target, work, false);
  ASSERT_TRUE(r.written) << r.error;
  EXPECT_EQ(reader1099::read_file(contents(target)).payees.at("NE")[0].at("amt1"), "000000070000");
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  EXPECT_EQ(APV.Print1099Box, 7);
}

TEST_F(Electronic1099, ThreeTypesByHandAllocationAndBoxSevenOfOneDollar) {
  vendor({20, "Rent Co", 1, 1, "5000.00"});
  vendor({21, "Split Co", 1, 99, "1000.00"});
  boxes(21, {{1, "600.00"}, {3, "300.00"}, {14, "100.00"}});
  vendor({22, "Direct Sales", 1, 99, "800.00"});
  boxes(22, {{7, "1.00"}, {6, "799.00"}});  // the direct-sales mark of 1.00, no amount
  vendor({23, "Bank", 2, 1, "650.00"});
  vendor({24, "Builder", 3, 1, "900.00"});
  vendor({25, "Dividends", 4, 1, "900.00"});  // never in this file
  const auto f = run_and_read();
  ASSERT_EQ(f.records.size(), 13u);  // T, A 3B C, A B C, A B C, F
  EXPECT_EQ(f.records[1].at("return"), "A ");
  EXPECT_EQ(f.codes.at("A"), "136E");  // box 14, nonqualified deferred compensation: E
  EXPECT_EQ(f.codes.at("6"), "1");
  EXPECT_EQ(f.codes.at("NE"), "1");
  const auto& misc = f.payees.at("A");
  ASSERT_EQ(misc.size(), 3u);
  EXPECT_EQ(misc[1].at("amt1"), "000000060000");
  EXPECT_EQ(misc[1].at("amt3"), "000000030000");
  EXPECT_EQ(misc[1].at("amtE"), "000000010000");
  EXPECT_EQ(misc[1].at("direct_sales"), " ");
  EXPECT_EQ(misc[2].at("amt7"), "000000000000");  // box 7 is the direct-sales indicator
  EXPECT_EQ(misc[2].at("direct_sales"), "1");
  EXPECT_EQ(misc[2].at("amt6"), "000000079900");
  EXPECT_EQ(f.records.front().at("payees"), "00000005");
  EXPECT_EQ(f.records.back().at("a_records"), "00000003");
}

TEST_F(Electronic1099, RefusedRunsWriteNothingAndNameTheReason) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"software block blank", [] { set_software_maker(false); }, "Electronic 1099 Software"},
      {"int box 7", [] { vendor({30, "Foreign Tax", 2, 7, "900.00"}); },
       "Vendor 30 (Foreign Tax) has an amount in box 7, which the 1099-INT of 2025 has no amount code for"},
      {"negative box", [this] { vendor({31, "Minus", 1, 99, "900.00"}); boxes(31, {{1, "1000.00"}, {2, "-100.00"}}); },
       "Vendor 31 (Minus) has a negative amount in box 2"},
      {"short id", [] { vendor({32, "Short Id", 3, 1, "900.00", "12-345678"}); }, "Vendor 32 (Short Id) has a federal id of 8 digits"},
      {"code", [] { Module().TransmitterCode = "AB1"; }, "transmitter control code must be 5 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_software_maker(true);
    Module().TransmitterCode = "AB12C";
    APVENDOR.clear();
    TAGQUE.free();
    c.arrange();
    std::ofstream(target) << "the old file";
    const auto r = WriteElectronic1099(2025, target, work, true);
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_EQ(contents(target), "the old file");
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(r.error.find("6789"), std::string::npos);  // no federal id in a message
  }
}

TEST_F(Electronic1099, GenerateTellsCompleteAndShowsTheFile) {
  vendor({10, "Nec Payee", 3, 1, "700.00"});
  auto& m = Module();
  m.TaxYear = 2025;
  m.TargetFolder = target.parent_path().string();
  m.TargetFilename = target.filename().string();
  // An opener that notes the file it was given.
  const std::string opener = (root / "opener.sh").string(), opened = (root / "opened.txt").string();
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  klvap::SetShellOpener(opener);
  klv::ui::ScriptDriver s;
  s.answer("&OK", "Magnetic Media Reporting is now complete.  Please check|the file for viruses before submitting it to IRS/MCC");
  klvap::tax1099::Print1099Mag();
  s.verify_done();
  klvap::SetShellOpener("xdg-open");
  EXPECT_EQ(contents(opened), target.string() + "\n");
  EXPECT_EQ(reader1099::read_file(contents(target)).payees.at("NE").size(), 1u);

  // A desktop with no program for the file: the completion box alone, no second box.
  klvap::SetShellOpener((root / "no-such-opener").string());
  klv::ui::ScriptDriver none;
  none.answer("&OK", "Magnetic Media Reporting is now complete.  Please check|the file for viruses before submitting it to IRS/MCC");
  klvap::tax1099::Print1099Mag();
  none.verify_done();
  klvap::SetShellOpener("xdg-open");
}

TEST_F(Electronic1099, TheWindowFillsItsEntriesAndGeneratesTheFile) {
  USERFILE.clear();
  USR.UserID = "ADM";
  if (USERFILE.get(USERFILE.KeyUserID) != 0) {
    USERFILE.clear();
    USR.UserID = "ADM";
    ASSERT_EQ(USERFILE.add(), 0);
  }
  USR.FirstName = "Pat";
  USR.MiddleInitial = "Q";
  USR.LastName = "Jones";
  USR.EmailAddress = "pat@example.com";
  ASSERT_EQ(USERFILE.put(), 0);
  USERID = "ADM";
  klv::rt::fix_clock(klv::rt::date(2, 10, 2026), 1);
  vendor({10, "Nec Payee", 3, 1, "700.00"});
  Module().Year = 0;  // opened from its own menu entry: the desk has chosen no year
  const std::string opener = (root / "opener.sh").string(), opened = (root / "opened.txt").string();
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  klvap::SetShellOpener(opener);
  klv::ui::ScriptDriver s;
  s.expect_window("Electronic 1099")
      .then([&](klv::ui::Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?TaxYear").shown()), "2026");
        EXPECT_EQ(klv::rt::clip(w.control("?ContactName").shown()), "Pat Q. Jones");
        EXPECT_EQ(klv::rt::clip(w.control("?ContactEmail").shown()), "pat@example.com");
        EXPECT_EQ(klv::rt::clip(w.control("?TargetFolder").shown()), klv::rt::clip(DATAPATH.str()));
        EXPECT_EQ(klv::rt::clip(w.control("?TargetFilename").shown()), "irstax2026.txt");
      })
      .type("?TaxYear", "2025")
      .then([](klv::ui::Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?TargetFilename").shown()), "irstax2025.txt"); })
      .type("?TransmitterCode", "zz9zz")
      .type("?TargetFolder", target.parent_path().string())
      .press("?Generate")
      .answer("&OK", "Magnetic Media Reporting is now complete.")
      .then([](klv::ui::Window& w) {
        // Written: Enter now closes the window rather than write the file again.
        EXPECT_TRUE(w.control("?Cancel").is_default);
        EXPECT_FALSE(w.control("?Generate").is_default);
        EXPECT_EQ(w.control("?Cancel").text, "Close");
        EXPECT_EQ(w.focus(), &w.control("?Cancel"));
      })
      .type("?TaxYear", "2024")  // a year without amounts: refused, saying why
      .press("?Generate")
      .answer("&OK", "None of the 1 tagged vendors has 1099-MISC, 1099-INT or 1099-NEC amounts for 2024 at or above "
                     "the 1099 minimum.|Nothing was written.")
      .press("?Cancel");
  klvap::tax1099::MagneticMediaDialog();
  s.verify_done();
  klvap::SetShellOpener("xdg-open");
  klv::rt::release_clock();
  const auto f = reader1099::read_file(contents(target.parent_path() / "irstax2025.txt"));
  EXPECT_EQ(f.records.front().at("tcc"), "ZZ9ZZ");
  EXPECT_EQ(f.records.front().at("year"), "2025");  // the year typed
  EXPECT_EQ(f.payees.at("NE").at(0).at("year"), "2025");
  EXPECT_EQ(contents(opened), (target.parent_path() / "irstax2025.txt").string() + "\n");
}

// A portal file as rows of fields (the file split at CR LF, each line at its commas).
std::vector<std::vector<std::string>> portal_rows(const fs::path& file) {
  const std::string text = contents(file);
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  std::vector<std::vector<std::string>> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    EXPECT_EQ(line.find('"'), std::string::npos);  // never quoted
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ',') fields.emplace_back();
      else fields.back().push_back(c);
    }
    out.push_back(fields);
    at = end + 2;
  }
  return out;
}

TEST_F(Electronic1099, PortalFilesHaveTheirColumnsTitlesAndAmounts) {
  using klvap::tax1099::PortalTitles;
  EXPECT_EQ(PortalTitles("NEC").size(), 37u + 4 + 13);
  EXPECT_EQ(PortalTitles("MISC").size(), 37u + 16 + 13);
  EXPECT_EQ(PortalTitles("INT").size(), 37u + 16 + 13);
  EXPECT_EQ(PortalTitles("MISC")[37 + 9], "Box 8 - Subtitute payments in lieu of dividends or interest");
  EXPECT_EQ(PortalTitles("NEC")[53], "State 2 - Special Data Entries");

  vendor({40, "Payee;Ssn", 1, 1, "1234.50", "123-45-6789"});
  vendor({41, "Ein,  Payee Inc.", 1, 14, "700.00", "12-3456789"});
  vendor({42, "Split", 1, 99, "1000.00", "123456789"});
  boxes(42, {{1, "600.00"}, {3, "400.00"}});
  vendor({43, "Nec Payee", 3, 1, "900.00"});  // another type: not in this file
  APVENDOR.clear();
  APV.VendorID = 40;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Address = "Suite 4, Bldg. 2";
  APV.Zip = "83702-1234";
  ASSERT_EQ(APVENDOR.put(), 0);
  const auto r = klvap::tax1099::WritePortalFiles(2025, "MISC", target.parent_path(), "2025-1099-MISC.csv", true, true);
  ASSERT_TRUE(r.written) << r.error;
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0], target.parent_path() / "2025-1099-MISC.csv");
  struct stat st {};
  ASSERT_EQ(::stat(r.files[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto rows = portal_rows(r.files[0]);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], PortalTitles("MISC"));
  for (const auto& row : rows) EXPECT_EQ(row.size(), 66u);
  const auto& a = rows[1];
  EXPECT_EQ(a[0], "1099-MISC");
  EXPECT_EQ(a[1], "2025");
  EXPECT_EQ(a[3], "991234567");  // TINs of nine digits, as the fixed-width file writes them
  EXPECT_EQ(a[5], "Kestrel Builders Inc");
  EXPECT_EQ(a[12], "100 Main St Suite 4");
  EXPECT_EQ(a[16], "837021234");
  EXPECT_EQ(a[18], "2085550100");
  EXPECT_EQ(a[20], "SSN");
  EXPECT_EQ(a[21], "123456789");
  EXPECT_EQ(a[22], "I");            // a person: first and last name
  EXPECT_EQ(a[23], "");
  EXPECT_EQ(a[25], "Ssn");
  EXPECT_EQ(a[27], "Payee");
  EXPECT_EQ(a[30], "Suite 4 Bldg 2");
  EXPECT_EQ(a[34], "837021234");
  EXPECT_EQ(a[37], "");
  EXPECT_EQ(a[38], "N");
  EXPECT_EQ(a[39], "1234.50");
  EXPECT_EQ(a[40], "");  // zero: empty
  const auto& b = rows[2];
  EXPECT_EQ(b[20], "EIN");
  EXPECT_EQ(b[23], "Ein Payee Inc");  // commas and periods removed, double blanks single
  EXPECT_EQ(b[22], "B");
  EXPECT_EQ(b[52], "700.00");         // box 14, nonqualified deferred compensation: the last column
  const auto& c = rows[3];
  EXPECT_EQ(c[20], "EIN");
  EXPECT_EQ(c[39], "600.00");  // by hand: the stored boxes
  EXPECT_EQ(c[41], "400.00");
}

TEST_F(Electronic1099, AHundredAndOnePayeesMakeTwoNumberedFiles) {
  for (klv::rt::ULong id = 100; id < 201; ++id) vendor({id, "Payee", 3, 1, "650.00", "12-3456789"});
  std::ofstream(target.parent_path() / "2025-1099-NEC.csv") << "kept";  // not one of this run's files
  const auto r = klvap::tax1099::WritePortalFiles(2025, "NEC", target.parent_path(), "2025-1099-NEC.csv", true, true);
  ASSERT_TRUE(r.written) << r.error;
  EXPECT_EQ(r.payees, 101);
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files[0].filename(), "2025-1099-NEC(1).csv");
  EXPECT_EQ(r.files[1].filename(), "2025-1099-NEC(2).csv");
  const auto first = portal_rows(r.files[0]), second = portal_rows(r.files[1]);
  EXPECT_EQ(first.size(), 101u);  // the titles and payees 1 to 100
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0][0], "Form Type");
  EXPECT_EQ(second[1][37], "N");
  EXPECT_EQ(second[1][38], "650.00");
  EXPECT_EQ(second[1][39], "N");
  EXPECT_EQ(second[1][40], "");
  EXPECT_EQ(contents(target.parent_path() / "2025-1099-NEC.csv"), "kept");

  // A hundred: one file of the plain name.
  APVENDOR.clear();
  APV.VendorID = 200;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099 = 1;
  ASSERT_EQ(APVENDOR.put(), 0);
  const auto hundred = klvap::tax1099::WritePortalFiles(2025, "NEC", target.parent_path(), "2025-1099-NEC.csv", false, true);
  ASSERT_EQ(hundred.files.size(), 1u);
  EXPECT_EQ(hundred.files[0].filename(), "2025-1099-NEC.csv");
  EXPECT_EQ(portal_rows(hundred.files[0]).size(), 100u);
}

TEST_F(Electronic1099, PortalRefusesAnAmountWithoutAColumn) {
  vendor({50, "Fifteen", 1, 15, "900.00"});
  const auto r = klvap::tax1099::WritePortalFiles(2025, "MISC", target.parent_path(), "x.csv", true, true);
  EXPECT_FALSE(r.written);
  EXPECT_NE(r.error.find("Vendor 50 (Fifteen) has an amount in box 15"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(target.parent_path() / "x.csv"));
}

// The export's software choice writes the electronic file's 750-character records (it
// wrote each followed by two blanks, so that every record after the first began two
// places off), cleaned of commas and periods.
TEST_F(Electronic1099, TheSoftwareChoiceWritesTheSame750CharacterRecords) {
  vendor({60, "Acme, Inc.", 3, 1, "900.00"});
  APVENDOR.clear();
  APV.VendorID = 60;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Address = "Suite 4, Bldg. 2";
  ASSERT_EQ(APVENDOR.put(), 0);
  const auto r = WriteElectronic1099(2025, target, work, true, true);
  ASSERT_TRUE(r.written) << r.error;
  const std::string bytes = contents(target);
  ASSERT_EQ(bytes.size(), 5u * 750);  // T, A, B, C, F
  for (std::size_t at = 0; at < bytes.size(); at += 750) EXPECT_EQ(bytes.substr(at + 748, 2), "\r\n");
  const auto f = reader1099::read_file(bytes);
  const auto& b = f.payees.at("NE").at(0);
  EXPECT_EQ(reader1099::clip(b.at("name")), "ACME INC");
  EXPECT_EQ(reader1099::clip(b.at("address")), "SUITE 4 BLDG 2 UNIT 3");
  EXPECT_EQ(reader1099::clip(f.records[0].at("address")), "100 MAIN ST SUITE 4 BLDG B");
  EXPECT_EQ(reader1099::clip(f.records[0].at("name")), "KESTREL BUILDERS, INC.");  // the payer name unchanged
}

TEST_F(Electronic1099, ExportTellsTheFilesAndShowsTheFirst) {
  for (klv::rt::ULong id = 100; id < 201; ++id) vendor({id, "Payee", 3, 1, "650.00", "12-3456789"});
  auto& m = Module();
  m.TaxYear = 2025;
  m.FileType1099 = "NEC";
  m.IncludeHeaderRow = 1;
  m.TargetFolder = target.parent_path().string();
  m.TargetFilename = "2025-1099-NEC.csv";
  const std::string opener = (root / "opener.sh").string(), opened = (root / "opened.txt").string();
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  klvap::SetShellOpener(opener);
  const std::string folder = target.parent_path().string();
  klv::ui::ScriptDriver s;
  s.answer("&Ok", "Text files for uploading 1099-NEC information to the IRS website can|report for a maximum of 100 "
                  "vendors per file. Since you are reporting|for 101 vendors, the system has created the following 2 "
                  "text files|for uploading:|     " + folder + "/2025-1099-NEC(1).csv|     " + folder +
                      "/2025-1099-NEC(2).csv");
  klvap::tax1099::Export1099();
  s.verify_done();
  klvap::SetShellOpener("xdg-open");
  EXPECT_EQ(contents(opened), folder + "\n");  // the files' folder shown, no file opened
}

// Each form's boxes by the tax authority's amount codes of the year written.
TEST(Electronic1099Boxes, EachFormsBoxesMapToItsOwnAmountCodes) {
  using klvap::tax1099::BoxInFile;
  using K = klvap::tax1099::FileBox::Kind;
  // The code of boxes 1 to 14 ('.' no amount code, '*' the direct-sales indicator).
  auto row = [](int type, int year) {
    std::string r;
    for (int box = 1; box <= 14; ++box) {
      const auto b = BoxInFile(type, year, box);
      r += b.kind == K::Amount ? b.code : b.kind == K::DirectSales ? '*' : '.';
    }
    return r;
  };
  struct Case {
    const char* form;
    int type, year;
    const char* codes;
  };
  const Case cases[] = {
      {"1099-MISC 2025", 1, 2025, "123456*8ACFDBE"},  // 7 direct sales, 13 golden parachute, 14 deferred comp.
      {"1099-MISC 2021", 1, 2021, "123456*8ACFDBE"},
      {"1099-MISC 2020", 1, 2020, "123456*8AC.DBE"},  // box 11 was not yet fish purchased for resale
      {"1099-MISC 2019", 1, 2019, "12345678*A..BC"},  // 7 nonemployee compensation, 9 direct sales
      {"1099-INT 2025", 2, 2025, "123456.89ABED."},   // 7 a country, 14 a CUSIP number
      {"1099-INT 2019", 2, 2019, "123456.89ABED."},
      {"1099-NEC 2025", 3, 2025, "1..4.........."},
  };
  for (const auto& c : cases) EXPECT_EQ(row(c.type, c.year), c.codes) << c.form;
  EXPECT_EQ(BoxInFile(1, 2025, 0).kind, K::None);
  EXPECT_EQ(BoxInFile(1, 2025, 15).kind, K::None);
  EXPECT_EQ(BoxInFile(4, 2025, 1).kind, K::None);  // 1099-DIV is not filed here
}

TEST(Electronic1099Names, NameLinesHoldOnlyLettersDigitsBlanksHyphensAndAmpersands) {
  const std::pair<const char*, const char*> cases[] = {
      {"Alvarez;Marco", "Alvarez Marco"},
      {"O'Neil & Sons, Inc.", "ONeil & Sons Inc"},
      {"J.R. Smith-Jones", "JR Smith-Jones"},
      {"A/B  (C) #4", "A B C 4"},
      {"  Plain  ", "Plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(klvap::tax1099::NameLine(in), out) << in;
}

TEST_F(Electronic1099, EveryVariantCleansThePayeeNameTheSameWay) {
  vendor({10, "O'Neil & Sons, Inc.", 3, 1, "900.00"});
  vendor({11, "Alvarez;Marco", 1, 3, "900.00"});
  for (const bool portal : {false, true}) {
    SCOPED_TRACE(portal ? "portal" : "standard");
    ASSERT_TRUE(WriteElectronic1099(2025, target, work, true, portal).written);
    const auto f = reader1099::read_file(contents(target));
    EXPECT_EQ(reader1099::clip(f.payees.at("NE").at(0).at("name")), "ONEIL & SONS INC");
    EXPECT_EQ(reader1099::clip(f.payees.at("A").at(0).at("name")), "ALVAREZ MARCO");
  }
}

TEST_F(Electronic1099, APayeeAbroadIsWrittenInTheForeignAddressForm) {
  vendor({10, "Maple Leaf Survey Ltd.", 3, 1, "1500.00", "98-0654321", "M5R 2A5"});
  vendor({11, "Home Payee", 3, 1, "900.00"});
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.City = "Toronto";
  APV.State = "ON";
  APV.Country = "Canada";
  ASSERT_EQ(APVENDOR.put(), 0);
  APV.VendorID = 11;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Country = "U.S.A.";
  ASSERT_EQ(APVENDOR.put(), 0);
  const auto f = run_and_read();
  const auto& abroad = f.payees.at("NE").at(0);
  EXPECT_EQ(abroad.at("foreign"), "1");
  EXPECT_EQ(reader1099::clip(abroad.at("city") + abroad.at("state") + abroad.at("zip")), "TORONTO ON M5R 2A5 CANADA");
  const auto& home = f.payees.at("NE").at(1);
  EXPECT_EQ(home.at("foreign"), " ");
  EXPECT_EQ(home.at("state"), "ID");
  EXPECT_EQ(home.at("zip"), "83702    ");

  // Too long for the record: refused, naming the vendor; never cut to a made-up place.
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.City = "Llanfairpwllgwyngyllgogerychwy";
  APV.State = "";
  APV.Zip = "LL61 5UJ";
  APV.Country = "United Kingdom";
  ASSERT_EQ(APVENDOR.put(), 0);
  const auto r = WriteElectronic1099(2025, target, work, true);
  EXPECT_FALSE(r.written);
  EXPECT_NE(r.error.find("Vendor 10 (Maple Leaf Survey Ltd.) has a foreign address"), std::string::npos) << r.error;

  // The portal's rows take addresses in the United States only.
  const auto p = klvap::tax1099::WritePortalFiles(2025, "NEC", target.parent_path(), "n.csv", true, true);
  EXPECT_FALSE(p.written);
  EXPECT_NE(p.error.find("Vendor 10 (Maple Leaf Survey Ltd.) has an address in United Kingdom"), std::string::npos)
      << p.error;
  EXPECT_FALSE(fs::exists(target.parent_path() / "n.csv"));
}

TEST_F(Electronic1099, TheSoftwareMakersRefusalNamesTheFileTheSectionAndTheKeys) {
  set_software_maker(false);
  vendor({10, "Nec Payee", 3, 1, "700.00"});
  const auto r = WriteElectronic1099(2025, target, work, true);
  EXPECT_FALSE(r.written);
  const std::string file = fs::absolute(fs::path(CONTROLPATH.clipped()) / SetupIniName).string();
  EXPECT_EQ(r.error, "The software maker's details for the file are not set up. The file " + file +
                         " needs, in its section [Electronic 1099 Software], the keys Name, Address, City, State, Zip, "
                         "Contact, Phone. Enter them, or say the company wrote its own software, with the Software "
                         "button of the Electronic 1099 window.");
  EXPECT_EQ(klvap::tax1099::SoftwareMakerFile().string(), file);
}

// A refused or failed run stores nothing: the 1099-NEC vendors keep their box.
TEST_F(Electronic1099, ARefusedOrFailedRunChangesNoVendor) {
  vendor({10, "Nec Payee", 3, 7, "700.00"});
  vendor({11, "Short Id", 3, 1, "900.00", "12-345678"});
  auto box_of_ten = [] {
    APVENDOR.clear();
    APV.VendorID = 10;
    EXPECT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    return static_cast<int>(APV.Print1099Box);
  };
  for (const bool portal : {false, true}) {
    const auto r = WriteElectronic1099(2025, target, work, true, portal);
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.error.find("Vendor 11 (Short Id)"), std::string::npos) << r.error;
    EXPECT_EQ(box_of_ten(), 7);
  }
  klvdata::ToggleTag(TAGQUE, 11);  // untagged: the run is sound now, but the folder is missing
  const fs::path missing = root / "no such folder";
  const auto r = WriteElectronic1099(2025, missing / "irstax2025.txt", work, true);
  EXPECT_FALSE(r.written);
  EXPECT_NE(r.error.find("the folder " + missing.string() + " does not exist"), std::string::npos) << r.error;
  EXPECT_EQ(box_of_ten(), 7);
  const auto p = klvap::tax1099::WritePortalFiles(2025, "NEC", missing, "n.csv", true, true);
  EXPECT_FALSE(p.written);
  EXPECT_EQ(box_of_ten(), 7);
  // A complete run stores the box.
  ASSERT_TRUE(WriteElectronic1099(2025, target, work, true).written);
  EXPECT_EQ(box_of_ten(), 1);
}

// The export to a folder that does not exist: a failure's title and the system's cause.
TEST_F(Electronic1099, AFailedPortalExportSaysSoAndWhy) {
  vendor({10, "Nec Payee", 3, 1, "700.00", "12-3456789"});
  auto& m = Module();
  m.TaxYear = 2025;
  m.FileType1099 = "NEC";
  const fs::path missing = root / "gone";
  m.TargetFolder = missing.string();
  m.TargetFilename = "2025-1099-NEC.csv";
  klv::ui::ScriptDriver s;
  s.answer("&OK", "Cannot create " + (missing / "2025-1099-NEC.csv").string() + ": the folder " + missing.string() +
                      " does not exist.|No file was written.");
  klvap::tax1099::Export1099();
  s.verify_done();
  EXPECT_EQ(s.messages().back().title, "Text File Not Created");

  // Nothing tagged: refused, saying why.
  TAGQUE.free();
  m.TargetFolder = target.parent_path().string();
  klv::ui::ScriptDriver n;
  n.answer("&OK", "No vendor is tagged. Tag the 1099 vendors in the 1099 Printing Options window first.|No file was "
                  "written.");
  klvap::tax1099::Export1099();
  n.verify_done();
}

// Changes a stored vendor.
void change_vendor(klv::rt::ULong id, const std::function<void(APVENDOR_Record&)>& edit) {
  APVENDOR.clear();
  APV.VendorID = id;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  edit(APV);
  ASSERT_EQ(APVENDOR.put(), 0);
}

// A table of payees and boxes through the whole file: every field of every payee record
// at its place as the tax authority's layout gives it, read back by the test's own reader.
TEST_F(Electronic1099, ATableOfPayeesThroughTheWholeFile) {
  // 1099-NEC: a person with an SSN and a business name (DBA), federal income tax
  // withheld in box 4; a long name without a DBA; two returns for one TIN.
  vendor({10, "Maple Leaf Surveying Partners of Idaho", 3, 1, "1500.00", "123-45-6789", "83702", 1,
          "Maple Leaf Surveying & Mapping"});
  boxes(10, {{4, "150.00"}});
  vendor({11, "Alvarez;Marco", 3, 1, "900.00", "234-56-7890"});
  change_vendor(11, [](APVENDOR_Record& v) { v.DBA = 1; v.DBAName = "Alvarez Tile"; });
  vendor({12, "Northgate Regional Concrete Cutting and Coring", 3, 1, "2000.00", "98-7654321"});
  vendor({13, "Peña Müller Drywall", 3, 1, "800.00", "87-6543210"});  // Windows-1252 letters
  change_vendor(13, [](APVENDOR_Record& v) {
    v.Address = "Calle Ni\xF1o 4, 2\xBA";
    v.City = "Espa\xF1ola";
    v.State = "NM";
    v.VendorName = "Pe\xF1" "a M\xFCller Drywall";
  });
  vendor({14, "Second Office", 3, 1, "700.00", "98-7654321"});  // the TIN of vendor 12
  change_vendor(14, [](APVENDOR_Record& v) { v.CustomerAccount = ""; });
  change_vendor(12, [](APVENDOR_Record& v) { v.CustomerAccount = ""; });
  // 1099-MISC allocated by hand with withholding; 1099-INT with its bond premium.
  vendor({20, "Oakmont Rentals", 1, 99, "5000.00", "45-6789012"});
  boxes(20, {{1, "4000.00"}, {3, "1000.00"}, {4, "500.00"}});
  vendor({21, "Second Office", 1, 1, "650.00", "98-7654321"});  // the same TIN, another form
  vendor({30, "First Bank", 2, 99, "900.00", "56-7890123"});
  boxes(30, {{1, "800.00"}, {11, "100.00"}});
  APH.Box7String = "Canada";  // box 7: the country of the foreign tax paid
  ASSERT_EQ(APHIST.put(), 0);
  vendor({40, "Fund Dividends", 4, 1, "900.00", "67-8901234"});  // 1099-DIV: left out, named

  const auto r = WriteElectronic1099(2025, target, work, true);
  ASSERT_TRUE(r.written) << r.error;
  ASSERT_EQ(r.leftOut.size(), 1u);
  EXPECT_EQ(r.leftOut[0], "Vendor 40 (Fund Dividends): a 1099-DIV payee; this file carries 1099-MISC, 1099-INT and "
                          "1099-NEC returns only.");
  const auto f = reader1099::read_file(contents(target));
  EXPECT_EQ(f.codes.at("NE"), "14");
  EXPECT_EQ(f.codes.at("A"), "134");
  EXPECT_EQ(f.codes.at("6"), "1B");

  struct Expect {
    const char* ret;
    std::size_t at;
    const char* tinType;
    const char* tin;
    const char* account;
    const char* name;
    const char* name2;
    const char* address;
    const char* city;
    std::vector<std::pair<const char*, long long>> amounts;  // the fields not zero, in cents
  };
  const Expect expect[] = {
      {"NE", 0, "2", "123456789", "ACCT-10", "MAPLE LEAF SURVEYING PARTNERS OF IDAHO", "MAPLE LEAF SURVEYING & MAPPING",
       "12 OAK RD UNIT 3", "NAMPA", {{"1", 150000}, {"4", 15000}}},
      {"NE", 1, "2", "234567890", "ACCT-11", "ALVAREZ MARCO", "ALVAREZ TILE", "12 OAK RD UNIT 3", "NAMPA", {{"1", 90000}}},
      {"NE", 2, "1", "987654321", "12", "NORTHGATE REGIONAL CONCRETE CUTTING AND", "CORING", "12 OAK RD UNIT 3", "NAMPA",
       {{"1", 200000}}},
      {"NE", 3, "1", "876543210", "ACCT-13", "PENA MULLER DRYWALL", "", "CALLE NINO 4, 2O UNIT 3", "ESPANOLA", {{"1", 80000}}},
      {"NE", 4, "1", "987654321", "14", "SECOND OFFICE", "", "12 OAK RD UNIT 3", "NAMPA", {{"1", 70000}}},
      {"A", 0, "1", "456789012", "ACCT-20", "OAKMONT RENTALS", "", "12 OAK RD UNIT 3", "NAMPA",
       {{"1", 400000}, {"3", 100000}, {"4", 50000}}},
      {"A", 1, "1", "987654321", "ACCT-21", "SECOND OFFICE", "", "12 OAK RD UNIT 3", "NAMPA", {{"1", 65000}}},
      {"6", 0, "1", "567890123", "ACCT-30", "FIRST BANK", "", "12 OAK RD UNIT 3", "NAMPA", {{"1", 80000}, {"B", 10000}}},
  };
  for (const auto& e : expect) {
    SCOPED_TRACE(std::string(e.ret) + " " + std::to_string(e.at));
    const auto& b = f.payees.at(e.ret).at(e.at);
    EXPECT_EQ(b.at("tin_type"), e.tinType);
    EXPECT_EQ(b.at("tin"), e.tin);
    EXPECT_EQ(reader1099::clip(b.at("account")), e.account);
    EXPECT_EQ(reader1099::clip(b.at("name")), e.name);
    EXPECT_EQ(reader1099::clip(b.at("name2")), e.name2);
    EXPECT_EQ(reader1099::clip(b.at("address")), e.address);
    EXPECT_EQ(reader1099::clip(b.at("city")), e.city);
    for (const auto& code : reader1099::amount_names()) {
      long long want = 0;
      for (const auto& [c, a] : e.amounts)
        if (code == c) want = a;
      EXPECT_EQ(std::stoll(b.at("amt" + code)), want) << "amount " << code;
    }
  }
  EXPECT_EQ(f.payees.at("NE").size(), 5u);
  EXPECT_EQ(std::stoll(f.ends.at("NE").at("total1")), 150000 + 90000 + 200000 + 80000 + 70000);
  EXPECT_EQ(std::stoll(f.ends.at("NE").at("total4")), 15000);
  EXPECT_EQ(f.payees.at("NE")[3].at("state"), "NM");
  EXPECT_EQ(reader1099::clip(f.payees.at("6")[0].at("foreign_country")), "CANADA");  // 547-586, as the form prints it
}

// The fixed-width file and the portal's file of the same payees, each read back by its own
// reader: Windows-1252 letters folded alike (the portal's bytes all ASCII), TINs of nine
// digits, a payee whose State is a province of Canada (the vendor form holds no country)
// filed as Canadian in both, and two returns of one TIN with the same distinct account
// numbers in both.
TEST_F(Electronic1099, BothFilesFoldTheLettersAndCarryCanadaAndTheSameAccountNumbers) {
  vendor({60, "Pe\xF1" "a M\xFCller Construcci\xF3n", 3, 1, "1200.00", "87-6543210", "95112"});
  change_vendor(60, [](APVENDOR_Record& v) {
    v.Address = "12 Calle Pe\xF1" "a N\xBA 5";
    v.Address2 = "";
    v.City = "San Jos\xE9";
    v.State = "CA";
  });
  vendor({61, "Maple Leaf Surveying", 3, 1, "900.00", "98-0654321", "V6B 1A1"});
  change_vendor(61, [](APVENDOR_Record& v) { v.City = "Vancouver"; v.State = "BC"; v.Country = ""; });
  vendor({62, "Second Office", 3, 1, "700.00", "98-7654321"});  // two returns of one TIN,
  vendor({63, "Third Office", 3, 1, "650.00", "98-7654321"});   // neither with an account number
  for (const klv::rt::ULong id : {62, 63}) change_vendor(id, [](APVENDOR_Record& v) { v.CustomerAccount = ""; });

  const auto f = run_and_read();
  const auto r = klvap::tax1099::WritePortalFiles(2025, "NEC", target.parent_path(), "nec.csv", true, true);
  ASSERT_TRUE(r.written) << r.error;
  std::vector<std::string> faults;
  const auto rows = portal_reader::check_file(target.parent_path() / "nec.csv", "NEC", faults);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);

  const auto& b = f.payees.at("NE");
  ASSERT_EQ(b.size(), 4u);
  ASSERT_EQ(rows.size(), 4u);
  // The accented payee: folded to the same letters in both.
  EXPECT_EQ(reader1099::clip(b[0].at("name")), "PENA MULLER CONSTRUCCION");
  EXPECT_EQ(reader1099::clip(b[0].at("address")), "12 CALLE PENA NO 5");
  EXPECT_EQ(reader1099::clip(b[0].at("city")), "SAN JOSE");
  const auto& pena = portal_reader::only(rows, "876543210");
  EXPECT_EQ(pena.line1 + "|" + pena.address1 + "|" + pena.city, "Pena Muller Construccion|12 Calle Pena No 5|San Jose");
  EXPECT_EQ(pena.country + "|" + pena.state + "|" + pena.zip, "US|CA|95112");
  // The province makes the address Canadian: the foreign-address form with the country in
  // the file, the country's code, the province and the postal code in the portal's row.
  EXPECT_EQ(b[1].at("foreign"), "1");
  EXPECT_EQ(b[1].at("place"), "VANCOUVER BC V6B 1A1 CANADA");
  const auto& canada = portal_reader::only(rows, "980654321");
  EXPECT_EQ(canada.country + "|" + canada.city + "|" + canada.state + "|" + canada.zip, "CA|Vancouver|BC|V6B 1A1");
  // Every return has the same TIN and account number in both files.
  std::multiset<std::pair<std::string, std::string>> inFile, inPortal;
  for (const auto& e : b) inFile.insert({e.at("tin"), reader1099::clip(e.at("account"))});
  for (const auto& y : rows) inPortal.insert({y.tin, y.account});
  EXPECT_EQ(inFile, inPortal);
  EXPECT_EQ(inPortal.count({"987654321", "62"}), 1u);
  EXPECT_EQ(inPortal.count({"987654321", "63"}), 1u);
  EXPECT_EQ(inPortal.count({"876543210", "ACCT-60"}), 1u);
}

// What the file cannot carry refuses the run before anything is written, naming the vendor.
TEST_F(Electronic1099, AmountsTooLargeAndAddressesOfNeitherCountryAreRefused) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"too large", [] { vendor({50, "Big Payee", 3, 1, "10000000000.00"}); },
       "Vendor 50 (Big Payee) has 10,000,000,000.00 in box 1 of its 1099-NEC, more than the 9,999,999,999.99 an amount "
       "of the file can hold."},
      // Neither a state of the United States nor a province of Canada: the words name what
      // the clerk can do in the program (the vendor form holds no country).
      {"a state of neither country",
       [] {
         vendor({51, "Isle Surveying", 3, 1, "900.00", "123-45-6789", "IM1 1AA"});
         change_vendor(51, [](APVENDOR_Record& v) { v.City = "Douglas"; v.State = "IM"; v.Country = ""; });
       },
       "Vendor 51 (Isle Surveying) has the state \"IM\" in its address, which is neither a state of the United States "
       "nor a province of Canada. Enter the postal abbreviation of its state or province as the vendor's State "
       "(Accounts Payable Vendors, Change), or untag the vendor in the 1099 Printing Options window to leave it out."},
      {"no state", [] {
         vendor({52, "No State", 3, 1, "900.00"});
         change_vendor(52, [](APVENDOR_Record& v) { v.State = ""; });
       },
       "Vendor 52 (No State) has no state in its address, which is neither a state of the United States nor a "
       "province of Canada. Enter the postal abbreviation"},
      // The tax authority requires a city and a ZIP code of an address in the United States.
      {"no city", [] {
         vendor({54, "No City", 3, 1, "900.00"});
         change_vendor(54, [](APVENDOR_Record& v) { v.City = "   "; });
       },
       "Vendor 54 (No City) has no city in its address in the United States; the tax authority's files require both "
       "there. Enter the vendor's City (Accounts Payable Vendors, Change), or untag the vendor in the 1099 Printing "
       "Options window to leave it out."},
      {"no ZIP", [] { vendor({55, "No Zip", 1, 1, "900.00", "123-45-6789", ""}); },
       "Vendor 55 (No Zip) has no ZIP code in its address in the United States; the tax authority's files require "
       "both there. Enter the vendor's Zip"},
      {"neither", [] {
         vendor({56, "Neither", 3, 1, "900.00", "123-45-6789", "-"});
         change_vendor(56, [](APVENDOR_Record& v) { v.City = ""; });
       },
       "Vendor 56 (Neither) has neither a city nor a ZIP code in its address in the United States; the tax "
       "authority's files require both there. Enter the vendor's City and Zip"},
      // A ZIP code of the United States has five digits, or nine with the ZIP+4 code.
      {"a ZIP of three digits", [] { vendor({57, "Short Zip", 3, 1, "900.00", "123-45-6789", "972"}); },
       "Vendor 57 (Short Zip) has the ZIP code \"972\" in its address in the United States; the tax authority's "
       "files take one of five or nine digits. Enter the vendor's Zip (Accounts Payable Vendors, Change), or untag "
       "the vendor in the 1099 Printing Options window to leave it out."},
      {"a ZIP of seven digits", [] { vendor({58, "Long Zip", 3, 1, "900.00", "123-45-6789", "97201-12"}); },
       "Vendor 58 (Long Zip) has the ZIP code \"97201-12\" in its address in the United States"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    APVENDOR.clear();
    TAGQUE.free();
    c.arrange();
    std::ofstream(target) << "the old file";
    const auto r = WriteElectronic1099(2025, target, work, true);
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_EQ(contents(target), "the old file");
    if (std::string(c.name) == "too large") continue;
    // The portal's file refuses the same address in the same words.
    const char* type = std::string(c.name) == "no ZIP" ? "MISC" : "NEC";
    const auto p = klvap::tax1099::WritePortalFiles(2025, type, target.parent_path(), "n.csv", true, true);
    EXPECT_FALSE(p.written);
    EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    EXPECT_FALSE(fs::exists(target.parent_path() / "n.csv"));
  }
  // The largest amount the file holds is written.
  TAGQUE.free();
  vendor({53, "Largest", 3, 1, "9999999999.99"});
  const auto f = run_and_read();
  EXPECT_EQ(f.payees.at("NE").at(0).at("amt1"), "999999999999");
}

// The company's own city and ZIP code are checked as a payee's: both files refused, naming
// the company and what to enter, nothing written.
TEST_F(Electronic1099, ThePayersCityAndZipAreCheckedAsAPayees) {
  const struct {
    const char *city, *zip, *message;
  } cases[] = {
      {"Boise", "926", "The company has the ZIP code \"926\" in its address; the tax authority's files take one of "
                       "five or nine digits. Enter the company's ZIP code in its settings."},
      {"Boise", "83702-12", "The company has the ZIP code \"83702-12\""},
      {"Boise", "", "The company has no ZIP code in its address; the tax authority's files require both for the "
                    "payer. Enter the company's ZIP code in its settings."},
      {" ", "83702", "The company has no city in its address"},
  };
  vendor({10, "Nec Payee", 3, 1, "700.00", "12-3456789"});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.city) + "|" + c.zip);
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.City = c.city;
    SYS.Zip = c.zip;
    ASSERT_EQ(SYSTEMS.put(), 0);
    std::ofstream(target) << "the old file";
    const auto r = WriteElectronic1099(2025, target, work, true);
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_EQ(contents(target), "the old file");
    const auto p = klvap::tax1099::WritePortalFiles(2025, "NEC", target.parent_path(), "n.csv", true, true);
    EXPECT_FALSE(p.written);
    EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    EXPECT_FALSE(fs::exists(target.parent_path() / "n.csv"));
  }
  // Nine digits go in.
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.City = "Boise";
  SYS.Zip = "83702-1234";
  ASSERT_EQ(SYSTEMS.put(), 0);
  EXPECT_TRUE(WriteElectronic1099(2025, target, work, true).written);
}

// The payer's telephone number in both files: its ten digits, without the country code
// and the extension the company's settings carry.
TEST_F(Electronic1099, ThePayersPhoneIsItsTenDigits) {
  using klvap::tax1099::PhoneDigits;
  const std::pair<const char*, const char*> phones[] = {
      {"+1 (949) 555-0100 x9", "9495550100"}, {"1-949-555-0100", "9495550100"},
      {"(949) 555-0100 ext. 12", "9495550100"}, {"949.555.0100 #3", "9495550100"},
      {"9495550100", "9495550100"}, {"", ""}};
  for (const auto& [typed, written] : phones) EXPECT_EQ(PhoneDigits(typed), written) << typed;

  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.Phone = "+1 (949) 555-0100 x9";
  ASSERT_EQ(SYSTEMS.put(), 0);
  vendor({10, "Nec Payee", 3, 1, "700.00", "12-3456789"});
  const auto f = run_and_read();
  EXPECT_EQ(reader1099::clip(f.records[0].at("phone")), "9495550100");  // the transmitter's record
  const auto& a = f.records[1];
  ASSERT_EQ(a.at("type"), "A");
  EXPECT_EQ(reader1099::clip(a.at("phone")), "9495550100");
  const auto r = klvap::tax1099::WritePortalFiles(2025, "NEC", target.parent_path(), "n.csv", true, true);
  ASSERT_TRUE(r.written) << r.error;
  EXPECT_EQ(portal_rows(r.files[0]).at(1).at(18), "9495550100");
}

// The run names the payees it leaves out in its completion message.
TEST_F(Electronic1099, GenerateNamesThePayeesLeftOut) {
  vendor({10, "Nec Payee", 3, 1, "700.00"});
  vendor({11, "Fund Dividends", 4, 1, "900.00"});
  auto& m = Module();
  m.TaxYear = 2025;
  m.TargetFolder = target.parent_path().string();
  m.TargetFilename = target.filename().string();
  const std::string opener = (root / "opener.sh").string();
  std::ofstream(opener) << "#!/bin/sh\nexit 0\n";
  fs::permissions(opener, fs::perms::owner_all);
  klvap::SetShellOpener(opener);
  klv::ui::ScriptDriver s;
  s.answer("&OK", "Magnetic Media Reporting is now complete.  Please check|the file for viruses before submitting it "
                  "to IRS/MCC||Left out of the file:|Vendor 11 (Fund Dividends): a 1099-DIV payee; this file carries "
                  "1099-MISC, 1099-INT and 1099-NEC returns only.");
  klvap::tax1099::Print1099Mag();
  s.verify_done();
  klvap::SetShellOpener("xdg-open");
}

TEST(Electronic1099Text, LettersFoldToAsciiAndNameLinesEndOnWholeWords) {
  using klvap::tax1099::AsciiText;
  using klvap::tax1099::WholeWords;
  const std::pair<const char*, const char*> folded[] = {
      {"Pe\xF1" "a", "Pena"},          {"M\xFCller", "Muller"},     {"\xD1" "u\xF1" "ez", "Nunez"},
      {"Stra\xDF" "e", "Strasse"},     {"\xC6" "gir", "AEgir"},      {"2\xBA piso", "2o piso"},
      {"O\x92" "Neil", "O'Neil"},      {"a\x96" "b", "a-b"},         {"tab\there", "tab here"},
      {"\x80 5", "  5"},
  };
  for (const auto& [in, out] : folded) EXPECT_EQ(AsciiText(in), out) << in;
  EXPECT_EQ(klvap::tax1099::NameLine("M\xFCller & S\xF6hne"), "Muller & Sohne");
  std::string rest;
  EXPECT_EQ(WholeWords("MAPLE LEAF SURVEYING AND MAPPING COMPANY", 20, &rest), "MAPLE LEAF SURVEYING");
  EXPECT_EQ(rest, "AND MAPPING COMPANY");
  EXPECT_EQ(WholeWords("SHORT NAME", 40, &rest), "SHORT NAME");
  EXPECT_EQ(rest, "");
  EXPECT_EQ(WholeWords("ABCDEFGHIJKLMNOP QR", 10, &rest), "ABCDEFGHIJ");  // one word longer than the line
  EXPECT_EQ(rest, "KLMNOP QR");
  EXPECT_TRUE(klvap::tax1099::UsPostalState("ID"));
  EXPECT_TRUE(klvap::tax1099::UsPostalState("PR"));
  EXPECT_TRUE(klvap::tax1099::UsPostalState("AE"));
  EXPECT_FALSE(klvap::tax1099::UsPostalState("BC"));
  EXPECT_FALSE(klvap::tax1099::UsPostalState(""));
  // Canada's thirteen codes as the invoice form and the files know them, as whole pairs.
  for (const char* code : {"AB", "BC", "MB", "NB", "NL", "NT", "NS", "NU", "ON", "PE", "QC", "SK", "YT"})
    EXPECT_TRUE(klvap::CanadianProvince(code)) << code;
  for (const char* code : {"BN", "BB", "CM", "on", "O", "ONT", "", "ID"}) EXPECT_FALSE(klvap::CanadianProvince(code)) << code;
  EXPECT_TRUE(klvap::tax1099::SocialSecurityForm("123-45-6789"));
  EXPECT_FALSE(klvap::tax1099::SocialSecurityForm("12-3456789"));
  EXPECT_FALSE(klvap::tax1099::SocialSecurityForm("123456789"));
}

// The company's own software: "I" in the transmitter record and the maker's fields blank,
// with no maker's details set up.
TEST_F(Electronic1099, SoftwareOfTheCompanysOwnLeavesTheMakersFieldsBlank) {
  set_software_maker(false);
  klv::rt::putini(klvap::tax1099::SoftwareMakerSection, "InHouse", "1",
                  (fs::path(CONTROLPATH.clipped()) / SetupIniName).string());
  vendor({10, "Nec Payee", 3, 1, "700.00"});
  const auto f = run_and_read();
  const auto& t = f.records[0];
  EXPECT_EQ(t.at("vendor"), "I");
  for (const char* k : {"sw_name", "sw_address", "sw_city", "sw_state", "sw_zip", "sw_contact", "sw_phone"})
    EXPECT_EQ(reader1099::clip(t.at(k)), "") << k;
}

// The window's Software button takes the maker's details once into KLSetup.ini, refusing
// a detail left blank by name; checking the company's own software leaves them aside. F10
// saves the details as OK does.
TEST_F(Electronic1099, TheSoftwareButtonKeepsTheMakersDetails) {
  set_software_maker(false);
  const std::string ini = (fs::path(CONTROLPATH.clipped()) / SetupIniName).string();
  vendor({10, "Nec Payee", 3, 1, "700.00"});
  Module().Year = 2025;
  const std::string opener = (root / "opener.sh").string();
  std::ofstream(opener) << "#!/bin/sh\nexit 0\n";
  fs::permissions(opener, fs::perms::owner_all);
  klvap::SetShellOpener(opener);
  klv::ui::ScriptDriver s;
  s.expect_window("Electronic 1099")
      .type("?TaxYear", "2025")
      .type("?TransmitterCode", "AB12C")
      .type("?TargetFolder", target.parent_path().string())
      .press("?Generate")  // nothing set up: refused, naming the file, the keys and the button
      .answer("&OK", "the keys Name, Address, City, State, Zip, Contact, Phone. Enter them, or say the company wrote "
                     "its own software, with the Software button of the Electronic 1099 window.")
      .press("?Software")
      .expect_window("1099 File Software")
      .then([](klv::ui::Window& w) {
        EXPECT_FALSE(w.control("?Name").disabled);
        EXPECT_EQ(klv::rt::clip(w.control("?Name").shown()), "");
      })
      .type("?Name", "Kelvora Software")
      .type("?Address", "1 Maker Way")
      .type("?City", "Eagle")
      .type("?State", "ID")
      .type("?Zip", "83616-0001")
      .type("?Contact", "Lee Maker")
      .press("?OK")  // the phone left blank: named, the window stays
      .answer("&OK", "Enter the software maker's Phone, or check that the company wrote the software itself.")
      .type("?Phone", "208-555-0199")
      .key("?Phone", klv::ui::Key::F10)  // F10 saves as OK does, with what was just typed
      .expect_window("Electronic 1099")
      .press("?Generate")
      .answer("&OK", "Magnetic Media Reporting is now complete.")
      .press("?Cancel");
  klvap::tax1099::MagneticMediaDialog();
  s.verify_done();
  EXPECT_EQ(klv::rt::getini(klvap::tax1099::SoftwareMakerSection, "Phone", "", ini), "208-555-0199");
  EXPECT_EQ(klv::rt::getini(klvap::tax1099::SoftwareMakerSection, "InHouse", "", ini), "0");
  const auto bought = reader1099::read_file(contents(target)).records[0];
  EXPECT_EQ(bought.at("vendor"), "V");
  EXPECT_EQ(reader1099::clip(bought.at("sw_name")), "KELVORA SOFTWARE");
  EXPECT_EQ(bought.at("sw_zip"), "836160001");

  // The company's own software: the maker's entries disabled, "I" in the file.
  klv::ui::ScriptDriver own;
  own.expect_window("Electronic 1099")
      .type("?TaxYear", "2025")
      .type("?TargetFolder", target.parent_path().string())
      .press("?Software")
      .expect_window("1099 File Software")
      .then([](klv::ui::Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?Name").shown()), "Kelvora Software"); })
      .tick("?InHouse")
      .then([](klv::ui::Window& w) { EXPECT_TRUE(w.control("?Phone").disabled); })
      .key(klv::ui::Key::F10)
      .press("?Generate")
      .answer("&OK", "Magnetic Media Reporting is now complete.")
      .press("?Cancel");
  klvap::tax1099::MagneticMediaDialog();
  own.verify_done();
  klvap::SetShellOpener("xdg-open");
  EXPECT_EQ(klv::rt::getini(klvap::tax1099::SoftwareMakerSection, "InHouse", "", ini), "1");
  EXPECT_EQ(klv::rt::getini(klvap::tax1099::SoftwareMakerSection, "Name", "", ini), "Kelvora Software");  // kept
  const auto t = reader1099::read_file(contents(target)).records[0];
  EXPECT_EQ(t.at("vendor"), "I");
  EXPECT_EQ(reader1099::clip(t.at("sw_name")), "");
}

TEST(TextFileFailure, TheSystemsCauseInWords) {
  EXPECT_EQ(klv::db::SystemCause(ENOENT), "no such file or folder");
  EXPECT_EQ(klv::db::SystemCause(EACCES), "no permission");
  EXPECT_EQ(klv::db::SystemCause(ENOSPC), "the disk is full");
  EXPECT_EQ(klv::db::SystemCause(0), "");
}

}  // namespace

}  // namespace tax1099_Electronic1099_test
