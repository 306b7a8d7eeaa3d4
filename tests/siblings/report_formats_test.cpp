// The misc library's services for saved report formats: the list editors, the
// user-defined tests, the footer lines, the export and the small choosers.
#include <string>
#include <vector>

#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "siblings/klvmisc/UPDATELIMLIST.hpp"
#include "siblings/klvmisc/limit_lists.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
using klvmisc::LimitRow;

class Formats : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    for (auto [id, name] : std::vector<std::pair<unsigned, const char*>>{{1042, "Acme Electric"}, {2001, "Bayside Lumber"}}) {
      APVENDOR.clear();
      APV.VendorID = id;
      APV.VendorName = name;
      ASSERT_EQ(APVENDOR.add(), 0);
    }
    JCHEADER.clear();
    JCH.JobID = "00100";
    JCH.JobName = "Harbor Clinic";
    ASSERT_EQ(JCHEADER.add(), 0);
    JCCODE.clear();
    JCD.CostCode = "0310";
    JCD.Description = "Concrete";
    ASSERT_EQ(JCCODE.add(), 0);
    POMASTER.clear();
    POM.PONumber = "PO-77";
    POM.VendorID = 2001;
    ASSERT_EQ(POMASTER.add(), 0);
  }
  static std::vector<std::string> shown(klv::ui::Window& w) {
    std::vector<std::string> out;
    auto& list = w.control("?List");
    for (long r = 1; r <= list.source->records(); ++r)
      out.push_back(list.source->field(r, 1).as_text() + " " + list.source->field(r, 2).as_text());
    return out;
  }
};

TEST_F(Formats, VendorListAddsTypedAndPickedValuesRefusesDuplicatesAndDeletes) {
  APLIMITS.clear();
  APL.LimitID = 12;
  JOBFIELD = "APLimits";
  REPORTFILTER = "VendorID";
  APVENDOR.clear();
  APV.VendorID = 99;  // what the caller holds
  BoxDriver s;
  s.expect_window("Edit Vendor List")
      .type("?Value", "1042")
      .press("?Add")
      .then([](klv::ui::Window& w) {
        // Written at once, before the window closes.
        auto rows = klvmisc::ReadLimitRows("APLimits", 12, "VendorID");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].number, 1042);
        EXPECT_EQ(shown(w), std::vector<std::string>{"1042 Acme Electric"});
      })
      .type("?Value", "1042")
      .press("?Add")
      .answer("OK", "That Vendor is already in the list.")
      // Not a vendor on file: the picker opens and its choice is listed.
      .type("?Value", "555")
      .press("?Add")
      .expect_window("Select a Vendor")
      .select_row("?List", "Bayside Lumber")
      .press("?Select")
      // Not a number at all.
      .type("?Value", "12x")
      .press("?Add")
      .answer("OK", "whole number")
      .then([](klv::ui::Window& w) {
        EXPECT_EQ(shown(w), (std::vector<std::string>{"1042 Acme Electric", "2001 Bayside Lumber"}));
      })
      .select_row("?List", 1)
      .press("?Delete")
      .then([](klv::ui::Window& w) { EXPECT_EQ(shown(w), std::vector<std::string>{"2001 Bayside Lumber"}); })
      .press("?Close");
  klvmisc::UPDATELIMLIST();
  s.verify_done();
  const auto rows = klvmisc::ReadLimitRows("APLimits", 12, "VendorID");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, 2001);
  EXPECT_EQ(APV.VendorID, 99u);  // the caller's buffers are left as they were
}

TEST_F(Formats, EachFileAndKindWritesItsOwnRows) {
  struct Case {
    const char* file;
    const char* kind;
    const char* typed;
    std::string text;
    long number;
    const char* name;
  };
  const std::vector<Case> cases{
      {"APLimits", "JobID", "00100", "00100", 0, "Harbor Clinic"},
      {"GLLimits", "VendorID", "2001", "", 2001, "Bayside Lumber"},
      {"POLimits", "PONumber", "po-77", "po-77", 0, "Bayside Lumber"},
      {"POLimits", "CostCode", "0310", "0310", 0, "Concrete"},
  };
  APLIMITS.clear();
  APL.LimitID = 5;
  GLLIMITS.clear();
  GLL.LimitID = 6;
  POLIMITS.clear();
  POL.LimitID = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.kind);
    JOBFIELD = c.file;
    REPORTFILTER = c.kind;
    BoxDriver s;
    s.type("?Value", c.typed)
        .press("?Add")
        .then([&](klv::ui::Window& w) {
          ASSERT_EQ(shown(w).size(), 1u);
          EXPECT_NE(shown(w)[0].find(c.name), std::string::npos);
        })
        .type("?Value", c.typed)  // the same value again, in whatever case
        .press("?Add")
        .answer("OK", "already in the list")
        .press("?Close");
    klvmisc::UPDATELIMLIST();
    s.verify_done();
    const long id = std::string(c.file) == "APLimits" ? 5 : std::string(c.file) == "GLLimits" ? 6 : 7;
    const auto rows = klvmisc::ReadLimitRows(c.file, id, c.kind);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, c.text);
    EXPECT_EQ(rows[0].number, c.number);
  }
  // A kind of another file's list is not mixed in.
  EXPECT_TRUE(klvmisc::ReadLimitRows("APLimits", 5, "VendorID").empty());
}

}  // namespace
