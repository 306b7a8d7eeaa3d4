// Tab follows the reading order of the window's layout under the script driver: at given
// positions column by column inside each group (a field with the lookup button beside it),
// laid out for itself in window order with totals under a list right after the list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

namespace {

using namespace klv::ui;

// The equates the focus visits pressing Tab (or Shift+Tab) `n` times from `first`.
std::vector<std::string> walk(const std::function<void(Window&)>& build, const char* first, int n,
                              int key = Key::Tab) {
  ScriptDriver script;
  std::vector<std::string> seen;
  script.focus(first);
  for (int i = 0; i < n; ++i)
    script.key(key).then([&](Window& w) { seen.push_back(w.focus() ? w.focus()->equate() : ""); });
  script.close_window();
  Window w("Reading Order");
  build(w);
  while (w.accept()) {
  }
  script.verify_done();
  return seen;
}

// Two columns inside one group, the right one opening with a group of its own (the batch
// form): the left column is read down to its end before the right one.
void batch_form(Window& w) {
  auto& g = w.add(ControlKind::Group, "?Settings", "Batch Settings").place(4, 2, 416, 230);
  w.add(ControlKind::Prompt, "?BatchPrompt", "Batch ID", &g).place(12, 15, 66, 10);
  w.add(ControlKind::Entry, "?Batch", "", &g).place(82, 13, 40, 12);
  w.add(ControlKind::Prompt, "?UserPrompt", "User ID", &g).place(12, 31, 66, 10);
  w.add(ControlKind::Entry, "?User", "", &g).place(82, 29, 50, 12);
  w.add(ControlKind::Prompt, "?AccountPrompt", "Default Checking Account", &g).place(12, 47, 104, 10);
  w.add(ControlKind::Entry, "?Account", "", &g).place(118, 45, 60, 12);
  w.add(ControlKind::Button, "?LookupAccount", "", &g).place(180, 45, 14, 12);
  w.add(ControlKind::Check, "?Reinsert", "Repetitive Insert", &g).place(12, 63, 190, 10);
  auto& job = w.add(ControlKind::Group, "?Job", "Job Cost", &g).place(208, 10, 206, 60);
  w.add(ControlKind::Prompt, "?CostTypePrompt", "Default Cost Type", &job).place(214, 23, 62, 10);
  w.add(ControlKind::DropList, "?CostType", "", &job).place(280, 21, 90, 12).choices("Labor|Material");
  w.add(ControlKind::Check, "?WarnBudget", "Warn of Over Budget Line Items", &job).place(214, 38, 196, 10);
  auto& type = w.add(ControlKind::Option, "?Type", "Default Invoice Type", &g).place(208, 74, 206, 40);
  w.add(ControlKind::Radio, "?Trade", "Trade Invoice", &type).place(216, 86, 150, 10);
  w.add(ControlKind::Radio, "?Subcontract", "Subcontract Invoice", &type).place(216, 98, 150, 10);
  // Defined after the right column, standing at the foot of the left one.
  w.add(ControlKind::Check, "?Taxable", "By Default", &g).place(12, 100, 120, 10);
  w.add(ControlKind::Button, "?OK", "OK").place(314, 240, 50, 14);
  w.add(ControlKind::Button, "?Cancel", "Cancel").place(370, 240, 50, 14);
}

// Two groups side by side (the trade invoice form): the right group's line of a number with
// its lookup and an invoice number is read after the whole left group.
void invoice_form(Window& w) {
  auto& v = w.add(ControlKind::Group, "?Vendor", "Vendor Information").place(4, 2, 250, 60);
  w.add(ControlKind::Entry, "?VendorID", "", &v).place(88, 14, 36, 12);
  w.add(ControlKind::Button, "?LookupVendor", "", &v).place(126, 13, 14, 14);
  w.add(ControlKind::DropList, "?VendorName", "", &v).place(10, 32, 184, 12).choices("A|B");
  w.add(ControlKind::Button, "?More", "More", &v).place(198, 31, 48, 14);
  auto& h = w.add(ControlKind::Group, "?Header", "Invoice Header Information").place(258, 2, 300, 60);
  w.add(ControlKind::Prompt, "?POPrompt", "PO Number", &h).place(264, 16, 50, 10);
  w.add(ControlKind::Entry, "?PO", "", &h).place(316, 14, 70, 12);
  w.add(ControlKind::Entry, "?PO2", "", &h).place(316, 14, 70, 12).hidden = true;
  w.add(ControlKind::Button, "?LookupPO", "", &h).place(388, 13, 14, 14);
  w.add(ControlKind::Prompt, "?InvoicePrompt", "Inv. Number", &h).place(420, 16, 46, 10);
  w.add(ControlKind::Entry, "?Invoice", "", &h).place(468, 14, 84, 12);
  w.add(ControlKind::Entry, "?Account", "", &h).place(316, 32, 236, 12);
  w.add(ControlKind::Button, "?OK", "&OK").place(450, 70, 50, 14);
}

// A lookup or calendar button beside an entry is no Tab stop (F2 or the mouse reach it): Tab
// goes from entry to entry, so the vendor is two presses from the invoice number's PO.
TEST(TabOrder, AtGivenPositionsColumnByColumnInsideEachGroup) {
  EXPECT_EQ(walk(batch_form, "?Batch", 10),
            (std::vector<std::string>{"?User", "?Account", "?Reinsert", "?Taxable", "?CostType", "?WarnBudget",
                                      "?Trade", "?OK", "?Cancel", "?Batch"}));
  EXPECT_EQ(walk(invoice_form, "?VendorID", 6),
            (std::vector<std::string>{"?VendorName", "?More", "?PO", "?Invoice", "?Account", "?OK"}));
  // Shift+Tab reads it backwards, round the end.
  EXPECT_EQ(walk(invoice_form, "?Invoice", 3, Key::ShiftTab),
            (std::vector<std::string>{"?PO", "?More", "?VendorName"}));
  EXPECT_EQ(walk(invoice_form, "?VendorID", 1, Key::ShiftTab), (std::vector<std::string>{"?OK"}));
}

// Alt+letter: a letter one caption marks presses its button; a letter two captions share
// (the batch window's "&Add" and "Tag &All") moves the focus to each in turn and presses
// neither; a tab's letter brings the tab forward with the focus on its first entry.
TEST(TabOrder, AccessKeysPressOrCycleAndATabsLetterReachesItsFirstEntry) {
  ScriptDriver script;
  std::vector<std::string> accepted;
  auto focus_is = [](const char* equate) {
    return [equate](Window& w) {
      ASSERT_NE(w.focus(), nullptr);
      EXPECT_EQ(w.focus()->equate(), equate);
    };
  };
  script.focus("?Name")
      .key(Key::Alt + 'A')
      .then(focus_is("?Add"))
      .key(Key::Alt + 'A')
      .then(focus_is("?TagAll"))
      .key(Key::Alt + 'A')
      .then(focus_is("?Add"))
      .key(Key::Alt + 'T')
      .key(Key::Alt + 'O')
      .then([](Window& w) {
        EXPECT_EQ(w.control("?Sheet").selected, 2);
        EXPECT_EQ(w.focus()->equate(), "?Phone");
      })
      .key(Key::Alt + 'N')  // a prompt's letter: the entry after it
      .then(focus_is("?Phone"))
      .close_window();
  Window w("Batches");
  w.add(ControlKind::Entry, "?Name");
  w.add(ControlKind::Button, "?Add", "&Add");
  w.add(ControlKind::Button, "?Tag", "&Tag");
  w.add(ControlKind::Button, "?TagAll", "Tag &All");
  auto& sheet = w.add(ControlKind::Sheet, "?Sheet");
  auto& general = w.add(ControlKind::Tab, "?General", "&General", &sheet);
  w.add(ControlKind::Entry, "?City", "", &general);
  auto& other = w.add(ControlKind::Tab, "?Other", "&Other", &sheet);
  w.add(ControlKind::Prompt, "?PhonePrompt", "Pho&ne:", &other);
  w.add(ControlKind::Entry, "?Phone", "", &other);
  while (w.accept())
    if (w.event() == Event::Accepted) accepted.emplace_back(w.field());
  script.verify_done();
  EXPECT_EQ(accepted, std::vector<std::string>{"?Tag"});
}

// Three radios of an option group between two entries, the group's choice given by `chosen`
// (0: none of them).
std::function<void(Window&)> radio_group(long chosen) {
  return [chosen](Window& w) {
    w.add(ControlKind::Entry, "?Before");
    auto& option = w.add(ControlKind::Option, "?Kind", "Kind");
    w.add(ControlKind::Radio, "?A", "A", &option);
    w.add(ControlKind::Radio, "?B", "B", &option);
    w.add(ControlKind::Radio, "?C", "C", &option);
    w.add(ControlKind::Entry, "?After");
    option.selected = chosen;
  };
}

// Tab and Shift+Tab stop once in an option group, on its chosen radio, from wherever they
// come (a click may have put the focus on a radio not chosen); with none chosen the first
// radio takes the stop.
TEST(TabOrder, AnOptionGroupIsOneStopOnItsChosenRadio) {
  struct Case {
    long chosen;
    const char* from;
    int key;
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {2, "?Before", Key::Tab, {"?B", "?After", "?Before"}},
      {2, "?After", Key::ShiftTab, {"?B", "?Before", "?After"}},
      {2, "?A", Key::Tab, {"?After"}},
      {2, "?C", Key::ShiftTab, {"?Before"}},
      {3, "?Before", Key::Tab, {"?C", "?After"}},
      {0, "?Before", Key::Tab, {"?A", "?After"}},
      {0, "?After", Key::ShiftTab, {"?A", "?Before"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(walk(radio_group(c.chosen), c.from, static_cast<int>(c.seen.size()), c.key), c.seen)
        << "chosen " << c.chosen << ", from " << c.from;
}

// The arrows move the choice inside the group, round its ends, passing a radio that cannot
// take the focus; the option's variable follows at once, and the focus goes with the choice.
TEST(TabOrder, TheArrowsMoveTheChoiceInsideTheGroup) {
  klv::rt::Text<1> kind;
  kind = "B";
  std::vector<std::string> seen;
  ScriptDriver script;
  script.focus("?B");
  for (const int key : {Key::Down, Key::Down, Key::Up, Key::Left, Key::Right, Key::Right})
    script.key(key).then([&](Window& w) { seen.push_back(std::string(kind.str()) + w.focus()->equate()); });
  script.close_window();
  Window w("Option Group");
  radio_group(0)(w);
  w.control("?Kind").bind(klv::rt::ref(kind));
  w.control("?A").radio_value("A");
  w.control("?B").radio_value("B");
  w.control("?C").radio_value("C").disabled = true;
  w.add(ControlKind::Radio, "?D", "D", &w.control("?Kind")).radio_value("D");
  while (w.accept()) {
  }
  script.verify_done();
  EXPECT_EQ(seen, (std::vector<std::string>{"D?D", "A?A", "D?D", "B?B", "D?D", "A?A"}));
}

TEST(TabOrder, LaidOutForItselfInWindowOrderContainerByContainer) {
  const auto form = [](Window& w) {
    auto& g = w.add(ControlKind::Group, "?Group", "Amounts");
    w.add(ControlKind::Entry, "?Name");
    w.add(ControlKind::List, "?List");
    w.add(ControlKind::Button, "?Close", "Close");
    w.add(ControlKind::String, "?Total").under("?List", 1);
    w.add(ControlKind::Check, "?Totals", "Totals").under("?List", 2);
    // Added to the group last: it stands in the group, and is read there.
    w.add(ControlKind::Entry, "?Amount", "", &g);
  };
  EXPECT_EQ(walk(form, "?Amount", 5),
            (std::vector<std::string>{"?Name", "?List", "?Totals", "?Close", "?Amount"}));
}

}  // namespace
