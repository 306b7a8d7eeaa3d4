// F7 on the purchase order windows checks the spelling of the focused text: the order
// form's entries, the browse's locator; a button is not checked.
#include <string>
#include <vector>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "platform/ui/help.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_spelling_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class POSpelling : public POTest {
 protected:
  std::vector<std::string> checked;
  void SetUp() override {
    POTest::SetUp();
    GLO::ConfirmCancel = 0;
    PRESERVEWINDOWLOCATIONS = 0;
    INIPATH = root.string();
    TAGQUE.free();
    klv::ui::set_spell_checker([this](Window&, klv::ui::Control& c) { checked.push_back(c.equate()); });
    po(1, "P-100");
    add_po();
  }
  void TearDown() override {
    klv::ui::set_spell_checker({});
    TAGQUE.free();
    GLOBALREQUEST = 0;
    POTest::TearDown();
  }
};

TEST_F(POSpelling, F7ChecksTheFocusedTextOfTheOrderFormAndTheBrowse) {
  ScriptDriver form;
  form.focus("?POM:ShipVia").key(Key::F7).focus("?POM:FOB").key(Key::F7).press("?Cancel");
  read_po(1);
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdatePOMaster();
  form.verify_done();
  EXPECT_EQ(checked, (std::vector<std::string>{"?POM:ShipVia", "?POM:FOB"}));

  checked.clear();
  ScriptDriver browse;
  browse.expect_window("Purchase Orders").focus("?POLocator").key(Key::F7).focus("?Close").key(Key::F7).press("?Close");
  GLOBALREQUEST = 0;
  klvap::BrowsePOMaster();
  browse.verify_done();
  EXPECT_EQ(checked, std::vector<std::string>{"?POLocator"});
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_spelling_test
