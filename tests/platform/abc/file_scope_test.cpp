// The files a procedure that is not a window opens: all closed when the scope ends by any
// way out, and the earlier ones closed at once when a later open fails, without touching
// the opens that belong to someone else.
#include <sqlite3.h>

#include <array>
#include <stdexcept>

#include "abc_schema.hpp"
#include "platform/abc/file_scope.hpp"

namespace abctest {
namespace {

using klv::abc::FileScope;
using klv::abc::Level;

// A file whose table the test drops behind the data layer's back: its open then fails.
inline FINV_Record FG;
inline FINV_File FGHOST{"FGHOST", "FG", []() -> FINV_Record& { return FG; }, FINV_fields};

void drop_table(const std::filesystem::path& db, const char* table) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  const std::string sql = std::string("DROP TABLE ") + table;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
}

std::array<int, 4> opens() {
  return {Access::FVENDOR.opens(), Access::FINV.opens(), Access::FNOTE.opens(), Access::FLINE.opens()};
}

TEST_F(AbcTest, FilesOfAScopeCloseWhenItEndsByAnyWayOut) {
  const auto before = opens();
  {
    FileScope files;
    EXPECT_EQ(files.OpenRelated(FVENDOR), Level::Benign);  // with its invoices and notes
    EXPECT_EQ(files.OpenFile(FLINE), Level::Benign);
    EXPECT_EQ(files.Count(), 2U);
    // The lines are opened twice: as the invoices' cascade and on their own.
    EXPECT_EQ(opens(), (std::array<int, 4>{before[0] + 1, before[1] + 1, before[2] + 1, before[3] + 2}));
    EXPECT_TRUE(FLINE.is_open());
  }
  EXPECT_EQ(opens(), before);
  EXPECT_FALSE(FLINE.is_open());

  EXPECT_THROW(
      {
        FileScope files;
        files.OpenRelated(FINV);
        files.OpenFile(FNOTE);
        throw std::runtime_error("the printout stops");
      },
      std::runtime_error);
  EXPECT_EQ(opens(), before);

  {
    FileScope files;
    files.OpenRelated(FVENDOR);
    files.Close();
    EXPECT_EQ(files.Count(), 0U);
    EXPECT_EQ(opens(), before);
    files.OpenFile(FLINE);  // open again after a close
    EXPECT_EQ(Access::FLINE.opens(), before[3] + 1);
  }
  EXPECT_EQ(opens(), before);  // nothing closed twice
}

TEST_F(AbcTest, AFailedOpenClosesTheFilesTheScopeOpenedBeforeIt) {
  klv::abc::access(FGHOST).SetErrors(errors);
  EXPECT_EQ(FGHOST.records(), 0);  // the table is made on first use
  drop_table(dir / "company.db", "FGHOST");
  // The caller holds FINV open itself; the scope's failure must leave that open alone.
  ASSERT_EQ(Access::FINV.Open(), Level::Benign);
  const auto before = opens();
  {
    FileScope files;
    ASSERT_EQ(files.OpenFile(FINV), Level::Benign);
    ASSERT_EQ(files.OpenRelated(FVENDOR), Level::Benign);
    EXPECT_NE(files.OpenFile(FGHOST), Level::Benign);
    EXPECT_EQ(klv::db::errorcode(), klv::db::FileNotFound) << "the closes keep why the open failed";
    EXPECT_EQ(klv::db::errorfile(), &FGHOST);
    EXPECT_EQ(files.Count(), 0U);
    EXPECT_EQ(opens(), before) << "the files opened before the failure are closed at once";
    EXPECT_TRUE(FINV.is_open());
    EXPECT_FALSE(FGHOST.is_open());
    // The scope may open again after the failure.
    EXPECT_EQ(files.OpenFile(FLINE), Level::Benign);
    EXPECT_EQ(files.Count(), 1U);
  }
  EXPECT_EQ(opens(), before);
  EXPECT_EQ(klv::abc::access(FGHOST).opens(), 0);
  Access::FINV.Close();
  EXPECT_FALSE(FINV.is_open());
}

}  // namespace
}  // namespace abctest
