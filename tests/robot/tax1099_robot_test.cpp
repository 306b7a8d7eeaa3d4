// tax1099.robot end to end on a demo company: the desk recalculates the year, tags every
// vendor and writes the electronic file through the export window; the file is read back
// field by field with the tests' reader of the record layouts, its payees checked against
// the company's 1099 history, and no payee id shows whole in the robot's transcript.
// tax1099_nec.robot prints the tagged 1099-NEC payees' forms on blank paper; the PDF read
// back shows each payee at or above the minimum with its amount and not the one below it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/tax1099/electronic_file_reader.hpp"
#include "klvdata/company.hpp"
#include "platform/rt/ini.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_tax1099_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::first;
using robot_test::Outcome;
using robot_test::pdf_text;

class Tax1099Robot : public robot_test::DemoRobotTest {};

TEST_F(Tax1099Robot, TheDeskRecalculatesTagsAllAndWritesTheElectronicFile) {
  const fs::path company = root / "demo";
  const std::string ini = (company / klvdata::SetupIniName).string();
  const std::pair<const char*, const char*> maker[] = {{"Name", "Kelvora Software"}, {"Address", "1 Maker Way"},
                                                       {"City", "Eagle"},          {"State", "ID"},
                                                       {"Zip", "83616-0001"},      {"Contact", "Lee Maker"},
                                                       {"Phone", "208-555-0199"}};
  for (const auto& [k, v] : maker) ASSERT_TRUE(klv::rt::putini(klvap::tax1099::SoftwareMakerSection, k, v, ini));
  // The desktop's opener, found first on the path: notes the file it was given.
  const fs::path bin = root / "bin", opened = root / "opened.txt";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" > '" << opened.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  const auto db = company / "company.db";
  const Outcome o = robot({"--run", "Print1099Setup", script("tax1099.robot")});
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_EQ(o.out.find("412-55-0187"), std::string::npos);
  EXPECT_EQ(o.out.find("93-4417208"), std::string::npos);

  const fs::path file = company / "irstax2026.txt";
  ASSERT_TRUE(fs::exists(file)) << o.out;
  std::string shown;
  std::getline(std::ifstream(opened), shown);
  EXPECT_EQ(shown, file.string());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The export's variant: records of 750 characters, as the electronic file's.
  const reader1099::File1099 f = reader1099::read_file(bytes);

  // Every payee at or above the minimum of each type, its amount as the history holds it.
  const std::string minimum = first(db, "SELECT MinimumAmount1099 FROM SYSTEMS", "");
  for (const auto& [ret, type] : {std::pair{std::string("NE"), "3"}, {"A", "1"}, {"6", "2"}}) {
    const std::string sql =
        "SELECT count(*) FROM APVENDOR v JOIN APHIST h ON h.VendorID = v.VendorID WHERE h.Year = 2026 AND "
        "v.Print1099 = ?1 AND h.Amount >= " + minimum;
    const std::string expected = first(db, sql.c_str(), type);
    const auto it = f.payees.find(ret);
    const std::size_t got = it == f.payees.end() ? 0 : it->second.size();
    EXPECT_EQ(std::to_string(got), expected) << ret;
  }
  ASSERT_TRUE(f.payees.count("NE"));
  bool northgate = false, juniper = false;
  for (const auto& b : f.payees.at("NE")) {
    if (b.at("tin") == "934417208") {
      northgate = true;
      EXPECT_EQ(std::stoll(b.at("amt1")), 425000);
    }
    if (b.at("tin") == "938812046") juniper = true;
  }
  EXPECT_TRUE(northgate);
  EXPECT_FALSE(juniper);  // a cent below the minimum
}

TEST_F(Tax1099Robot, TheTaggedNecPayeesPrintOnBlankPaper) {
  const fs::path printed = root / "printed";
  const Outcome o =
      robot({"--run", "Print1099Setup", "--print-to", printed.string(), script("tax1099_nec.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const fs::path job = printed / "job-1.pdf";
  ASSERT_TRUE(fs::exists(job)) << o.out;
  EXPECT_FALSE(fs::exists(printed / "job-2.pdf"));
  const std::string text = pdf_text(job);
  ASSERT_FALSE(text.empty());
  // Each payee's line of the form: its name, and its box 1 amount somewhere on its page.
  const auto page_of = [&text](const std::string& name) -> std::string {
    const std::size_t at = text.find(name);
    if (at == std::string::npos) return {};
    const std::size_t begin = text.rfind('\f', at);
    const std::size_t end = text.find('\f', at);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       end == std::string::npos ? std::string::npos : end - (begin == std::string::npos ? 0 : begin + 1));
  };
  for (const auto& [name, amount] : {std::pair{"Northgate Concrete Finishing", "4,250.00"},
                                     {"Maple Leaf Survey Ltd.", "1,500.00"}}) {
    const std::string page = page_of(name);
    ASSERT_FALSE(page.empty()) << name << "\n" << text;
    EXPECT_NE(page.find(amount), std::string::npos) << name << "\n" << page;
  }
  EXPECT_EQ(text.find("Juniper Tile Works"), std::string::npos) << text;  // a cent below the minimum
  EXPECT_EQ(text.find("599.99"), std::string::npos);
  // Nor the payees of the other forms, which were not tagged.
  EXPECT_EQ(text.find("Summit Equipment Finance"), std::string::npos);
  EXPECT_EQ(text.find("Alvarez"), std::string::npos);
}

}  // namespace

}  // namespace robot_tax1099_robot_test
