// The order form's "Purch. Agent" combo over the drop list "POM Purchasing Agent": the
// list's own rows only, a typed name taking the stored spelling, and a new name added
// through the list's form (or, when that form is cancelled, not taken).
#include <string>
#include <vector>

#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "platform/db/key_range.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_agents_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

class POAgents : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    GLO::ConfirmCancel = 0;
    for (auto [list, value] : {std::pair{"POM Purchasing Agent", "Dana Buyer"}, {"POM Purchasing Agent", "Alex Hart"},
                               {"APV Classification", "Plumbing"}}) {
      DROPLIST.clear();
      DPL.FieldName = list;
      DPL.StringVal = value;
      ASSERT_EQ(DROPLIST.add(), 0) << DROPLIST.error();
    }
    po(1, "P-100");
    POM.PreparedBy = "";
    add_po();
  }
  static std::vector<std::string> agents() {
    std::vector<std::string> out;
    for (const auto& r : klv::db::rows(DROPLIST, DROPLIST.KeyFieldValue, std::string("POM Purchasing Agent")))
      out.push_back(clip(r.StringVal.str()));
    return out;
  }
  static void open_change() {
    read_po(1);
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdatePOMaster();
  }
};

TEST_F(POAgents, TheComboListsTheAgentsAndATypedNameTakesTheStoredSpelling) {
  ScriptDriver s;
  s.then([](Window& w) {
     auto& combo = w.control("?POM:PreparedBy");
     ASSERT_EQ(combo.row_count(), 2);
     EXPECT_EQ(clip(combo.cell(1, 1)), "Alex Hart");
     EXPECT_EQ(clip(combo.cell(2, 1)), "Dana Buyer");
   })
      .type("?POM:PreparedBy", "dana buyer")
      .then([](Window&) { EXPECT_EQ(clip(POM.PreparedBy.str()), "Dana Buyer"); })
      .choose("?POM:PreparedBy", "Alex Hart")
      .then([](Window&) { EXPECT_EQ(clip(POM.PreparedBy.str()), "Alex Hart"); })
      .press("?Cancel");
  open_change();
  s.verify_done();
  EXPECT_EQ(agents(), (std::vector<std::string>{"Alex Hart", "Dana Buyer"}));
}

TEST_F(POAgents, ANewNameIsAddedThroughTheListsFormOrNotTaken) {
  ScriptDriver s;
  s.type("?POM:PreparedBy", "Lee Ortiz")
      .expect_window("Add a List Value")
      .type("?DPL:StringVal", "Lee Ortiz")
      .press("?OK")
      .then([](Window& w) {
        EXPECT_EQ(clip(POM.PreparedBy.str()), "Lee Ortiz");
        EXPECT_EQ(w.control("?POM:PreparedBy").row_count(), 3);
      })
      .type("?POM:PreparedBy", "Sam Cole")
      .expect_window("Add a List Value")
      .press("?Cancel")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?POM:PreparedBy"); })
      .press("?Cancel");
  open_change();
  s.verify_done();
  EXPECT_EQ(agents(), (std::vector<std::string>{"Alex Hart", "Dana Buyer", "Lee Ortiz"}));
  DROPLIST.clear();
  DPL.FieldName = "POM Purchasing Agent";
  DPL.StringVal = "Lee Ortiz";
  ASSERT_EQ(DROPLIST.get(DROPLIST.KeyFieldValue), 0);
  EXPECT_EQ(clip(DPL.UserID.str()), "TST");
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_agents_test
