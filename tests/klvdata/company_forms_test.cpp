// A new company's forms/ folder: every sample layout of the source tree, byte for byte,
// with the company's file mode; and a company's copy still as an earlier version shipped
// it brought up to the current sample as the company opens, a changed copy left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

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

// The check sample as the version before this one shipped it (its payee's name and address
// through narrower pictures), its copy with the clerk's own change, and the current sample:
// opening the company brings only the first up to the current sample.
TEST(CompanyForms, AnEarlierShippedSampleIsBroughtUpToDateAndAChangedOneIsLeftAlone) {
  const fs::path samples = fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms";
  const std::string current = read_all(samples / "Laser Check.klf");
  std::string earlier = current;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"VendorPrintName\" picture \"@s85\"",
                                                                     "VendorPrintName\" picture \"@s60\""},
                                 {"Address1\" picture \"@s60\"", "Address1\" picture \"@s40\""},
                                 {"Address2\" picture \"@s60\"", "Address2\" picture \"@s40\""},
                                 {"Address3\" picture \"@s60\"", "Address3\" picture \"@s40\""},
                                 {"Address4\" picture \"@s60\"", "Address4\" picture \"@s40\""}})
    for (std::size_t at = earlier.find(from); at != std::string::npos; at = earlier.find(from, at))
      earlier.replace(at, from.size(), to);
  ASSERT_NE(earlier, current);
  const fs::path root = klv_test::make_temp_folder("klvformsup");
  const fs::path forms = root / "co" / klvdata::CompanyFormsName;
  klvdata::create_company(root / "co", klvdata::NewCompany{"Forms Test"});
  klvdata::close_company();
  const struct {
    std::string text;
    bool updated;
  } cases[] = {{earlier, true}, {earlier + "# our own note\n", false}, {current, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.updated ? "shipped" : "not shipped");
    std::ofstream(forms / "Laser Check.klf", std::ios::binary | std::ios::trunc) << c.text;
    klvdata::open_company(root / "co");
    klvdata::close_company();
    EXPECT_EQ(read_all(forms / "Laser Check.klf"), c.updated ? current : c.text);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(forms)) names.insert(e.path().filename().string());
    EXPECT_EQ(names.count("Laser Check.klf"), 1u);
    EXPECT_EQ(names.size(), 6u);  // nothing left beside the forms
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
