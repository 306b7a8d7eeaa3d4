// The vendor form's prompts stand directly before the controls they name (a layout without
// positions pairs them that way), and a delete from the form asks nothing further.
#include <gtest/gtest.h>

#include <string>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_Prompts_test {

namespace {

using namespace v2test;
using klv::ui::Control;
using klv::ui::ControlKind;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class UpdateAPVendorPromptsTest : public FormTest {};

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

// The prompt that comes immediately before the control among its siblings, or null.
const Control* prompt_before(Window& w, const std::string& equate) {
  const Control& c = w.control(equate);
  if (c.parent() == nullptr) return nullptr;
  const auto& kids = c.parent()->children();
  for (std::size_t i = 1; i < kids.size(); ++i)
    if (kids[i] == &c) return kids[i - 1]->kind() == ControlKind::Prompt ? kids[i - 1] : nullptr;
  return nullptr;
}

bool on_tab(const Control& c, const Window& w, int first, int last) {
  for (const Control* p = c.parent(); p != nullptr; p = p->parent())
    for (int t = first; t <= last; ++t)
      if (p == &w.control("?TAB:" + std::to_string(t))) return true;
  return false;
}

TEST_F(UpdateAPVendorPromptsTest, EveryShownEntryOfTheFieldTabsHasItsPromptBeforeIt) {
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script
      .then([](Window& w) {
        int checked = 0;
        for (const auto& c : w.controls()) {
          const ControlKind k = c->kind();
          if (k != ControlKind::Entry && k != ControlKind::DropList && k != ControlKind::Combo &&
              k != ControlKind::List)
            continue;
          if (c->hidden || !on_tab(*c, w, 1, 4)) continue;
          const Control* p = prompt_before(w, c->equate());
          ASSERT_NE(p, nullptr) << c->equate();
          EXPECT_FALSE(p->hidden) << c->equate();
          EXPECT_FALSE(p->text.empty()) << c->equate();
          ++checked;
        }
        EXPECT_GT(checked, 40);
        const struct {
          const char* equate;
          const char* text;
        } named[] = {{"?APV:VENDORID", "Vendor ID:"},
                     {"?APV:VENDORNAME", "Vendor Name:"},
                     {"?APV:CATEGORY", "Classification:"},
                     {"?LOC:DEFAULTINVOICETYPE", "Preferred Invoice Type:"},
                     {"?APV:DueTerms", "Due Terms:"},
                     {"?APV:DueCutoff", "Cut-off Day:"},
                     {"?LIST:1", "Additional Phone Numbers"},
                     {"?LIST:2", "Additional Contacts"},
                     {"?LIST:3", "Additional Expirations"},
                     {"?INVOICEJOBLIMIT", "Job:"},
                     {"?SEARCHTYPE", "Search By:"}};
        for (const auto& n : named) {
          const Control* p = prompt_before(w, n.equate);
          ASSERT_NE(p, nullptr) << n.equate;
          EXPECT_EQ(p->text, n.text) << n.equate;
        }
        // A change shows the id's own entry and prompt in place of the list and its prompt.
        EXPECT_TRUE(w.control("?PROMPT:VendorID").hidden);
        EXPECT_FALSE(w.control("?PROMPT:APV:VENDORID").hidden);
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorPromptsTest, TheIdPromptFollowsTheListOrTheEntryShown) {
  ScriptDriver script;
  script
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?PROMPT:VendorID").hidden);
        EXPECT_TRUE(w.control("?PROMPT:APV:VENDORID").hidden);
      })
      .choose("?VENDORPICKLIST", "Higher")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?VENDORPICKLIST").hidden);
        EXPECT_TRUE(w.control("?PROMPT:VendorID").hidden);
        EXPECT_FALSE(w.control("?APV:VENDORID").hidden);
        EXPECT_FALSE(w.control("?PROMPT:APV:VENDORID").hidden);
      })
      .press("?Cancel");
  run(InsertRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorPromptsTest, GenericModeHidesThePromptsWithTheirControls) {
  GENERIC = 1;
  add_vendor(7, "Acme");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script
      .then([](Window& w) {
        for (const char* c : {"?APV:RetentionRate", "?LOC:DEFAULTINVOICETYPE", "?APV:SPACCOUNT", "?INVOICEJOBLIMIT"}) {
          EXPECT_TRUE(w.control(c).hidden) << c;
          ASSERT_NE(prompt_before(w, c), nullptr) << c;
          EXPECT_TRUE(prompt_before(w, c)->hidden) << c;
        }
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
  GENERIC = 0;
}

// The vendor browse has asked before it sends the delete: the form deletes without a
// message box of its own (the script would fail on an unexpected box).
TEST_F(UpdateAPVendorPromptsTest, DeleteAsksNothingFurther) {
  add_vendor(7, "Acme");
  add_vendor(8, "Other");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  EXPECT_EQ(run(DeleteRecord), RequestCompleted);
  script.verify_done();
  EXPECT_FALSE(read_vendor(7));
  EXPECT_TRUE(read_vendor(8));
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_Prompts_test
