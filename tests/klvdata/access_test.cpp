// Access::<LABEL> and Relate::<LABEL>: each name is the access object and relation
// manager of its own file object, and works on the company database.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/access_all.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"

namespace {

using namespace klvdata;
using klv::abc::Level;

TEST(AccessNames, EachNameIsTheManagerOfItsOwnFileObject) {
  EXPECT_EQ(&Access::APVENDOR, &klv::abc::access(APVENDOR));
  EXPECT_EQ(&Access::APVENDORALIAS.file(), &APVENDORALIAS);  // an alias has managers of its own
  EXPECT_NE(&Access::APVENDORALIAS, &Access::APVENDOR);
  EXPECT_EQ(&Access::JCCOD.file(), &JCCOD_FILE);  // a file whose object is not named after its label
  EXPECT_EQ(&Access::USERFILE.file(), &USERFILE);
  EXPECT_EQ(&Relate::APVENDOR, &klv::abc::relate(APVENDOR));
  EXPECT_EQ(&Relate::APVENDORALIAS.file(), &APVENDORALIAS);
  EXPECT_EQ(&Relate::JCCOD.Me(), &Access::JCCOD);
}

TEST(AccessNames, ReadAndWriteTheCompanyDatabase) {
  char tmpl[] = "/tmp/klvaccessXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  ASSERT_EQ(klv::db::Database::open((dir / "company.db").string()), 0) << klv::db::error();
  klv::abc::ErrorClass errors;
  errors.Silent = true;
  Access::APVENDOR.SetErrors(errors);

  Relate::APVENDOR.Open();
  APVENDOR.clear();
  APV.VendorName = "Acme Supply";
  ASSERT_EQ(Access::APVENDOR.Insert(), Level::Benign) << Access::APVENDOR.error();
  const auto id = APV.VendorID;
  EXPECT_NE(id, 0u);
  APVENDOR.clear();
  APV.VendorID = id;
  EXPECT_EQ(Access::APVENDOR.Fetch(APVENDOR.KeyVendorID), Level::Benign);
  EXPECT_EQ(APV.VendorName, "Acme Supply");
  APV.VendorID = id + 1;
  EXPECT_EQ(Access::APVENDOR.TryFetch(APVENDOR.KeyVendorID), Level::Notify);
  EXPECT_EQ(Access::APVENDOR.errorcode(), klv::db::RecordNotFound);
  // The alias reads the same table through its own buffer.
  APVENDORALIAS.clear();
  APVA.VendorID = id;
  EXPECT_EQ(Access::APVENDORALIAS.TryFetch(APVENDORALIAS.KeyVendorID), Level::Benign);
  EXPECT_EQ(APVA.VendorName, "Acme Supply");
  Relate::APVENDOR.Close();

  Access::APVENDOR.SetErrors(klv::abc::GlobalErrors());
  klv::db::Database::close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
