// Deleting a saved report format takes its value lists and its favourites with it, and
// nothing of another format or file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/access_all.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using namespace klvdata;
using klv::abc::Level;
namespace fs = std::filesystem;

class FormatRelations : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvfmtrelXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    create_company(root / "co", NewCompany{"Test Builders"});
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void list_row(const char* file, long id, const char* type) {
    LIMLIST.clear();
    LL.LimitFile = file;
    LL.LimitID = id;
    LL.LimitType = type;
    LL.NumericValue = 1042;
    ASSERT_EQ(LIMLIST.add(), 0) << LIMLIST.error();
  }
  static void favourite(unsigned long id, const char* user, const char* file = "APLimits") {
    MEMLIMIT.clear();
    ML.LimitID = static_cast<klv::rt::ULong>(id);
    ML.UserID = user;
    ML.LimitFile = file;
    ASSERT_EQ(MEMLIMIT.add(), 0) << MEMLIMIT.error();
  }
  static int rows(const char* file, long id) {
    int n = 0;
    LIMLIST.clear();
    LL.LimitFile = file;
    LL.LimitID = id;
    LIMLIST.set(LIMLIST.KeyLimit, LIMLIST.KeyLimit);
    while (LIMLIST.next() == 0 && LL.LimitFile.clipped() == file && LL.LimitID == id) ++n;
    return n;
  }
  static int favourites(unsigned long id, const char* file = "APLimits") {
    int n = 0;
    MEMLIMIT.set();
    while (MEMLIMIT.next() == 0)
      if (ML.LimitID == id && ML.LimitFile.clipped() == file) ++n;
    return n;
  }
  fs::path root;
};

TEST_F(FormatRelations, DeletingAFormatDeletesItsListsAndFavourites) {
  for (unsigned long id : {5ul, 6ul}) {
    APLIMITS.clear();
    APL.LimitID = static_cast<klv::rt::ULong>(id);
    APL.Report = "Tax Report";
    ASSERT_EQ(APLIMITS.add(), 0);
    list_row("APLimits", static_cast<long>(id), "VendorID");
    list_row("APLimits", static_cast<long>(id), "APVendorUD");
    favourite(id, "ADM");
    favourite(id, "BOB");
  }
  // Another file's format with the same number keeps its rows.
  list_row("GLLimits", 5, "VendorID");
  GLLIMITS.clear();
  GLL.LimitID = 7;
  ASSERT_EQ(GLLIMITS.add(), 0);
  list_row("GLLimits", 7, "VendorID");

  APLIMITS.clear();
  APL.LimitID = 5;
  ASSERT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
  klv::ui::ScriptDriver script;
  EXPECT_EQ(Relate::APLIMITS.Delete(false), Level::Benign);
  EXPECT_EQ(rows("APLimits", 5), 0);
  EXPECT_EQ(favourites(5), 0);
  EXPECT_EQ(rows("APLimits", 6), 2);
  EXPECT_EQ(favourites(6), 2);
  EXPECT_EQ(rows("GLLimits", 5), 1);

  GLLIMITS.clear();
  GLL.LimitID = 7;
  ASSERT_EQ(GLLIMITS.get(GLLIMITS.KeyLimitID), 0);
  EXPECT_EQ(Relate::GLLIMITS.Delete(false), Level::Benign);
  script.verify_done();
  EXPECT_EQ(rows("GLLimits", 7), 0);
  EXPECT_EQ(rows("GLLimits", 5), 1);
}

// The purchase order listing's, the job-cost and the check register's formats go the same
// way; the payables format of the same number keeps its rows.
TEST_F(FormatRelations, EveryLimitsFileDeletesItsFormatsListsAndFavourites) {
  struct Case {
    const char* name;
    klv::db::File& file;
    klv::abc::RelationManager& relate;
  };
  const Case cases[] = {{"POLimits", POLIMITS, Relate::POLIMITS},
                        {"JCLimits", JCLIMITS, Relate::JCLIMITS},
                        {"GLLimits", GLLIMITS, Relate::GLLIMITS}};
  APLIMITS.clear();
  APL.LimitID = 9;
  ASSERT_EQ(APLIMITS.add(), 0);
  list_row("APLimits", 9, "VendorID");
  favourite(9, "ADM");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.file.clear();
    c.file.field("LimitID").set(9);
    ASSERT_EQ(c.file.add(), 0) << c.file.error();
    list_row(c.name, 9, "VendorID");
    list_row(c.name, 9, "JobID");
    favourite(9, "ADM", c.name);
    favourite(9, "BOB", c.name);
    c.file.clear();
    c.file.field("LimitID").set(9);
    ASSERT_EQ(c.file.get(*c.file.key("KeyLimitID")), 0);
    klv::ui::ScriptDriver script;
    EXPECT_EQ(c.relate.Delete(false), Level::Benign);
    script.verify_done();
    EXPECT_EQ(rows(c.name, 9), 0);
    EXPECT_EQ(favourites(9, c.name), 0);
    EXPECT_EQ(rows("APLimits", 9), 1);
    EXPECT_EQ(favourites(9), 1);
  }
}

}  // namespace
