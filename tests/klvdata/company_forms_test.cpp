// A new company's forms/ folder: every sample layout of the source tree, byte for byte,
// with the company's file mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "klvdata/company.hpp"
#include "support/company_fixture.hpp"

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CompanyForms, ANewCompanyHoldsEverySampleLayout) {
  const fs::path samples = fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms";
  const fs::path root = klv_test::make_temp_folder("klvforms");
  klvdata::create_company(root / "co", klvdata::NewCompany{"Forms Test"});
  klvdata::close_company();
  std::set<std::string> expected, made;
  for (const auto& e : fs::directory_iterator(samples))
    if (e.path().extension() == ".klf") expected.insert(e.path().filename().string());
  ASSERT_GE(expected.size(), 6u);
  for (const auto& e : fs::directory_iterator(root / "co" / klvdata::CompanyFormsName)) {
    const std::string name = e.path().filename().string();
    made.insert(name);
    EXPECT_EQ(read_all(e.path()), read_all(samples / name)) << name;
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, klvdata::CompanyFileMode) << name;
  }
  EXPECT_EQ(made, expected);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
