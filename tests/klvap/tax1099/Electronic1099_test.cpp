// The electronic 1099 file read back field by field over the payee cases, and the runs it
// refuses before writing anything.
#include "klvap/tax1099/Electronic1099.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "electronic_file_reader.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/tax1099/MagneticMediaDialog.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "support/company_fixture.hpp"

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
    const auto r = WriteElectronic1099(target, work, true);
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

TEST_F(Electronic1099, NoPayeeGivesTheTransmitterAndEndRecordsOnly) {
  vendor({1, "Below Minimum", 3, 1, "599.99"});  // a cent below the minimum
  vendor({2, "Nothing Paid", 3, 1, "0"});
  const auto f = run_and_read();
  ASSERT_EQ(f.records.size(), 2u);
  const auto& t = f.records[0];
  EXPECT_EQ(t.at("year"), "2025");
  EXPECT_EQ(t.at("tin"), "991234567");
  EXPECT_EQ(t.at("tcc"), "AB12C");
  EXPECT_EQ(reader1099::clip(t.at("name")), "KESTREL BUILDERS, INC.");
  EXPECT_EQ(t.at("company"), t.at("name"));
  EXPECT_EQ(reader1099::clip(t.at("address")), "100 MAIN ST., SUITE 4 BLDG. B");
  EXPECT_EQ(reader1099::clip(t.at("city")), "BOISE");
  EXPECT_EQ(t.at("zip"), "837021234");
  EXPECT_EQ(t.at("payees"), "00000000");
  EXPECT_EQ(reader1099::clip(t.at("contact")), "Pat Q. Jones");
  EXPECT_EQ(reader1099::clip(t.at("phone")), "2085550100");
  EXPECT_EQ(reader1099::clip(t.at("email")), "pat@example.com");
  EXPECT_EQ(t.at("vendor"), "V");
  EXPECT_EQ(reader1099::clip(t.at("sw_name")), "Kelvora Software");
  EXPECT_EQ(t.at("sw_zip"), "836160001");
  EXPECT_EQ(reader1099::clip(t.at("sw_phone")), "2085550199");
  EXPECT_EQ(f.records[1].at("a_records"), "00000000");
  EXPECT_EQ(f.records[1].at("seq"), "00000002");
  EXPECT_EQ(reader1099::clip(Module().TransmitterCode.str()), "AB12C");  // kept in upper case
}

TEST_F(Electronic1099, NecPayeesAreMovedToBoxOneAndReportedAtTheMinimum) {
  vendor({10, "Smith;John", 3, 7, "600.00", "12-3456789", "83702-9876"});  // exactly the minimum
  vendor({11, "Able Framing", 3, 1, "1234.56", "123456789", "83702", 1, "Able Crew"});
  const auto f = run_and_read();
  ASSERT_EQ(f.codes.size(), 1u);
  EXPECT_EQ(f.codes.at("NE"), "1");
  const auto& b = f.payees.at("NE");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].at("tin"), "123456789");
  EXPECT_EQ(b[0].at("amt1"), "000000060000");
  EXPECT_EQ(b[0].at("zip"), "837029876");
  EXPECT_EQ(reader1099::clip(b[0].at("name")), "SMITH;JOHN");
  EXPECT_EQ(reader1099::clip(b[0].at("account")), "ACCT-10");
  EXPECT_EQ(reader1099::clip(b[0].at("address")), "12 OAK RD UNIT 3");
  EXPECT_EQ(b[0].at("state"), "ID");
  EXPECT_EQ(b[1].at("amt1"), "000000123456");
  EXPECT_EQ(reader1099::clip(b[1].at("name")), "ABLE CREW DBA ABLE FRAMING");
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
  const auto r = WriteElectronic1099(target, work, false);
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
  boxes(22, {{7, "1.00"}, {6, "799.00"}});  // the direct-sales mark of 1.00
  vendor({23, "Bank", 2, 1, "650.00"});
  vendor({24, "Builder", 3, 1, "900.00"});
  vendor({25, "Dividends", 4, 1, "900.00"});  // never in this file
  const auto f = run_and_read();
  ASSERT_EQ(f.records.size(), 13u);  // T, A 3B C, A B C, A B C, F
  EXPECT_EQ(f.records[1].at("return"), "A ");
  EXPECT_EQ(f.codes.at("A"), "1367B");  // box 7's code added for its amount
  EXPECT_EQ(f.codes.at("6"), "1");
  EXPECT_EQ(f.codes.at("NE"), "1");
  const auto& misc = f.payees.at("A");
  ASSERT_EQ(misc.size(), 3u);
  EXPECT_EQ(misc[1].at("amt1"), "000000060000");
  EXPECT_EQ(misc[1].at("amt3"), "000000030000");
  EXPECT_EQ(misc[1].at("amtB"), "000000010000");
  EXPECT_EQ(misc[2].at("amt7"), "000000000100");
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
      {"box 13", [] { vendor({30, "Thirteen", 1, 13, "900.00"}); }, "Vendor 30 (Thirteen) has an amount in box 13"},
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
    const auto r = WriteElectronic1099(target, work, true);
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
      .press("?Cancel");
  klvap::tax1099::MagneticMediaDialog();
  s.verify_done();
  klvap::SetShellOpener("xdg-open");
  klv::rt::release_clock();
  const auto f = reader1099::read_file(contents(target.parent_path() / "irstax2025.txt"));
  EXPECT_EQ(f.records.front().at("tcc"), "ZZ9ZZ");
  EXPECT_EQ(f.records.front().at("year"), "2025");  // the options window's year, not the one typed
  EXPECT_EQ(Module().TaxYear, 2025);
  EXPECT_EQ(contents(opened), (target.parent_path() / "irstax2025.txt").string() + "\n");
}

}  // namespace
