// A list whose file cannot be read says so through the error manager, once per load,
// and keeps the rows it showed; it never passes the error off as an empty list.
#include "browse_fixture.hpp"

#include "platform/abc/error_class.hpp"
#include "platform/db/errors.hpp"

namespace brwtest {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

std::vector<std::string> names(Window& w) {
  std::vector<std::string> out;
  auto& l = w.control("?List");
  for (long r = 1; r <= l.row_count(); ++r) out.push_back(std::string(klv::rt::clip(l.cell(r, 2))));
  return out;
}

long read_failures() {
  long n = 0;
  for (const auto& m : klv::abc::GlobalErrors().log()) n += m.id == klv::abc::Msg::ReadFailed;
  return n;
}

class BrowseReadErrorTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    klv::abc::GlobalErrors().clear_log();
  }
  // The table loses a column the list reads, behind the data layer's back.
  static void damage() { klv::db::connection().exec("ALTER TABLE TBITEM RENAME COLUMN Name TO Lost"); }
};

TEST_F(BrowseReadErrorTest, AFailedReloadIsReportedOnceAndTheListKeepsItsRows) {
  add_item("a");
  add_item("b");
  ItemBrowse p;
  ScriptDriver s;
  s.then([&](Window& w) {
     ASSERT_EQ(names(w), (std::vector<std::string>{"a", "b"}));
     damage();
   })
      .tick("?ShowInactive", false)  // a reset field: the list reloads
      .answer("&OK", "attempting to access a record from the TBITEM file")
      .then([&](Window& w) {
        EXPECT_NE(p.brw.LastError(), 0);
        EXPECT_EQ(names(w), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(p.brw.Records(), 2);
        EXPECT_EQ(read_failures(), 1);
      })
      .select_row("?List", 2)  // other events do not load again
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 2);
        EXPECT_EQ(read_failures(), 1);
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseReadErrorTest, AFileFoundDamagedWhenTheCompanyOpensIsReportedWhenTheListOpens) {
  add_item("a");
  damage();
  klv::db::Database::close();
  ASSERT_EQ(klv::db::Database::open((dir / "company.db").string()), 0);
  ASSERT_EQ(klv::db::Database::schema_problems().size(), 1u);
  ItemBrowse p;
  ScriptDriver s;
  s.answer("&OK", "attempting to access a record from the TBITEM file")
      .then([&](Window& w) {
        EXPECT_EQ(p.brw.LastError(), klv::db::InvalidFile);
        EXPECT_EQ(w.control("?List").row_count(), 0);
        ASSERT_EQ(read_failures(), 1);
        EXPECT_NE(klv::abc::GlobalErrors().log().back().text.find("(47)"), std::string::npos)
            << klv::abc::GlobalErrors().log().back().text;
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

}  // namespace
}  // namespace brwtest
