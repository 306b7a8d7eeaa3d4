// BrowseClass through the script driver: pages loaded around the rows shown, header sorts,
// ranges and filters on bound variables, priming, locators, insert, change and delete with
// repositioning, the picker's answer, view mode, record counts, row colours and icons, and
// tagging.
#include "browse_fixture.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/rt/picture.hpp"

namespace brwtest {

using klv::abc::BrowseClass;
using klv::abc::BrowseRow;
using klv::abc::LocatorKind;
using klv::ui::ControlKind;
namespace Key = klv::ui::Key;
using klv::ui::ScriptDriver;
using klv::ui::Window;

thread_local TBITEM_Record TB;
thread_local TBDROP_Record TBD;

static klv::db::FieldList TBITEM_fields() {
  using R = TBITEM_Record;
  using klv::db::field;
  return {field("ItemID", &R::ItemID), field("Name", &R::Name), field("GroupNo", &R::GroupNo),
          field("Amount", &R::Amount), field("Active", &R::Active)};
}
static klv::db::FieldList TBDROP_fields() {
  using R = TBDROP_Record;
  using klv::db::field;
  return {field("DropID", &R::DropID), field("ListName", &R::ListName), field("StringVal", &R::StringVal)};
}

TBITEM_File TBITEM{"TBITEM", "TB", []() -> TBITEM_Record& { return TB; }, TBITEM_fields};
TBDROP_File TBDROP{"TBDROP", "TBD", []() -> TBDROP_Record& { return TBD; }, TBDROP_fields};

ULong add_item(const std::string& name, long group, long cents, int active) {
  TBITEM.clear();
  TB.Name = name;
  TB.GroupNo = static_cast<Long>(group);
  TB.Amount.set_units(cents);
  TB.Active = static_cast<Byte>(active);
  EXPECT_EQ(TBITEM.add(), 0) << TBITEM.error();
  return TB.ItemID;
}

void BrowseTest::SetUp() {
  char tmpl[] = "/tmp/klvbrwXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  dir = tmpl;
  ASSERT_EQ(klv::db::Database::open((dir / "company.db").string()), 0);
  TBITEM.clear();
  TBDROP.clear();
}

void BrowseTest::TearDown() {
  klv::db::Database::close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

ItemBrowse::ItemBrowse() { window = &win; }

klv::ui::Level ItemBrowse::Init() {
  if (auto l = BrowseWindow::Init(); l != klv::ui::Level::Benign) return l;
  win.add(ControlKind::Entry, "?Locator").bind(ref(Locator)).pict("@s20");
  win.add(ControlKind::List, "?List").list_format(kItemFormat);
  win.add(ControlKind::Check, "?ShowInactive", "Show Inactive").bind(ref(ShowInactive));
  win.add(ControlKind::String, "?Count").bind(ref(CountText)).pict("@s20");
  win.add(ControlKind::Button, "?Insert", "&Add");
  win.add(ControlKind::Button, "?Change", "&Change");
  win.add(ControlKind::Button, "?Delete", "&Delete");
  win.add(ControlKind::Button, "?Select", "&Select");
  win.add(ControlKind::Button, "?Close", "Close");
  win.control("?List").icons = {"~checkon.ico", "~checkoff.ico"};
  klv::rt::Bindings::current().bind("ShowInactive", ShowInactive);
  brw.AddSortOrder(TBITEM.KeyName);
  brw.SetFilter("ShowInactive OR TB:Active=1");
  brw.AddLocator(LocatorKind::Incremental, "TB:Name", "?Locator", ref(Locator));
  brw.AddResetField(ref(ShowInactive));
  brw.AddField("TB:ItemID");
  brw.AddField("TB:Name");
  brw.AddField("TB:GroupNo");
  brw.AddField([] { return Value(0); });
  brw.InsertControl = "?Insert";
  brw.ChangeControl = "?Change";
  brw.DeleteControl = "?Delete";
  brw.SelectControl = "?Select";
  brw.CloseControl = "?Close";
  brw.RecordCountDisplay = ref(CountText);
  AddBrowse(brw);
  if (setup) setup(*this);
  Open();
  return klv::ui::Level::Benign;
}

// The names shown in the list, in row order.
static std::vector<std::string> names(Window& w) {
  std::vector<std::string> out;
  auto& l = w.control("?List");
  for (long r = 1; r <= l.row_count(); ++r) out.push_back(klv::rt::clip(l.cell(r, 2)));
  return out;
}

static std::string sel_name(Window& w) {
  auto& l = w.control("?List");
  return l.selected ? std::string(klv::rt::clip(l.cell(l.selected, 2))) : std::string();
}

// ---------------------------------------------------------------- paging

TEST_F(BrowseTest, PagesAreLoadedAroundTheRowsShownAndKeysMoveOverAllRows) {
  char name[16];
  for (int i = 1; i <= 3000; ++i) {
    std::snprintf(name, sizeof name, "Item %04d", i);
    add_item(name);
  }
  ItemBrowse p;
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(w.control("?List").row_count(), 3000);
     EXPECT_EQ(w.control("?List").selected, 1);
     EXPECT_EQ(TB.Name, "Item 0001");  // the highlighted row's record is in the buffer
     EXPECT_LE(p.brw.LoadedRows(), p.brw.PageRows + 2 * p.brw.PageMargin);
   })
      .key("?List", Key::PgDn)
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 11);
        EXPECT_EQ(TB.Name, "Item 0011");
      })
      .key("?List", Key::End)
      .then([&](Window& w) {
        EXPECT_EQ(sel_name(w), "Item 3000");
        EXPECT_EQ(TB.Name, "Item 3000");
        EXPECT_LE(p.brw.LoadedRows(), p.brw.PageRows + 2 * p.brw.PageMargin);
        EXPECT_GT(p.brw.LoadedFirst(), 2900);
      })
      .key("?List", Key::Up)
      .then([&](Window&) { EXPECT_EQ(TB.Name, "Item 2999"); })
      .key("?List", Key::Home)
      .then([&](Window& w) {
        EXPECT_EQ(sel_name(w), "Item 0001");
        EXPECT_EQ(w.control("?List").cell(1500, 2).substr(0, 9), "Item 1500");  // any row can be drawn
      })
      .press("?Close");
  EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
  s.verify_done();
}

// ---------------------------------------------------------------- orders and headers

TEST_F(BrowseTest, HeaderClickSortsByTheColumnSecondClickReversesAndAnOrderChangeClearsIt) {
  add_item("beta", 2, 300);
  add_item("Alpha", 1, 100);
  add_item("gamma", 1, 200);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) {
    b.brw.AddSortOrder(TBITEM.KeyGroupName);
    b.brw.AppendOrder("-TB:ItemID");
  };
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(names(w), (std::vector<std::string>{"Alpha", "beta", "gamma"})); })
      .click("?List", Key::MouseLeft, 0, 1)  // the ID header
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"beta", "Alpha", "gamma"}));
        EXPECT_EQ(*w.control("?List").format.columns[0].header, "ID[+]");
        EXPECT_EQ(sel_name(w), "Alpha");  // the highlighted record stays highlighted
      })
      .click("?List", Key::MouseLeft, 0, 1)
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"gamma", "Alpha", "beta"}));
        EXPECT_EQ(*w.control("?List").format.columns[0].header, "ID[-]");
      })
      .click("?List", Key::MouseLeft, 0, 2)  // Name: case-insensitive
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
        EXPECT_EQ(*w.control("?List").format.columns[0].header, "ID");
        EXPECT_EQ(*w.control("?List").format.columns[1].header, "Name[+]");
        p.brw.SetSort(2);
        EXPECT_EQ(p.brw.SortColumn(), 0);
        EXPECT_EQ(*w.control("?List").format.columns[1].header, "Name");
        // group 1 first, within it by name; then group 2
        EXPECT_EQ(names(w), (std::vector<std::string>{"Alpha", "gamma", "beta"}));
      })
      .click("?List", Key::MouseLeft, 0, 4)  // a column without a field does not sort
      .then([&](Window&) { EXPECT_EQ(p.brw.SortColumn(), 0); })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, SecondClickCanRestoreTheOwnOrder) {
  add_item("b");
  add_item("a");
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) { b.brw.SecondClickRestores = true; };
  ScriptDriver s;
  s.click("?List", Key::MouseLeft, 0, 1)
      .then([](Window& w) { EXPECT_EQ(names(w), (std::vector<std::string>{"b", "a"})); })
      .click("?List", Key::MouseLeft, 0, 1)
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(p.brw.SortColumn(), 0);
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

// ---------------------------------------------------------------- ranges, filters, resets

TEST_F(BrowseTest, RangesAndFiltersReadBoundVariablesAtEachReset) {
  add_item("one", 1, 0, 1);
  add_item("two", 1, 0, 0);
  add_item("three", 2, 0, 1);
  add_item("O'Neil", 1, 0, 1);
  ItemBrowse p;
  Long group = 1;
  Text<20> search{};
  p.setup = [&](ItemBrowse& b) {
    b.brw.AddSortOrder(TBITEM.KeyGroupName);
    b.brw.AddRange("TB:GroupNo", ref(group));
    klv::rt::Bindings::current().bind("Search", search);
    b.brw.SetFilter("(ShowInactive OR TB:Active=1) AND (Search='' OR INSTRING(UPPER(CLIP(Search)),UPPER(TB:Name),1,1))");
    b.brw.AddResetField(ref(b.ShowInactive));
    b.brw.AddResetField(ref(group));
    b.brw.AddResetField(ref(search));
    b.brw.SetSort(2);
  };
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(names(w), (std::vector<std::string>{"O'Neil", "one", "two"})); })
      .tick("?ShowInactive", false)  // a reset field: the list reloads under the new value
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"O'Neil", "one"}));
        group = 2;
        p.Reset();
        EXPECT_EQ(names(w), (std::vector<std::string>{"three"}));
        group = 1;
        search = "'n";  // user text with a quote is a bound value, never part of the filter text
        p.Reset();
        EXPECT_EQ(names(w), (std::vector<std::string>{"O'Neil"}));
        group = 7;
        p.Reset();
        EXPECT_EQ(w.control("?List").row_count(), 0);
        EXPECT_EQ(w.control("?List").selected, 0);
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, InsertPrimesTheRangeField) {
  add_item("a", 5);
  ItemBrowse p;
  Long group = 5;
  std::vector<long> primed;
  p.setup = [&](ItemBrowse& b) {
    b.brw.AddSortOrder(TBITEM.KeyGroupName);
    b.brw.AddRange("TB:GroupNo", ref(group));
    b.brw.SetSort(2);
    b.brw.UpdateProcedure = [&](int request) {
      EXPECT_EQ(request, klv::ui::InsertRecord);
      primed.push_back(TB.GroupNo);
      EXPECT_EQ(TB.Name, "");
      TB.Name = "new";
      EXPECT_EQ(TBITEM.add(), 0);
      return klv::ui::RequestCompleted;
    };
  };
  ScriptDriver s;
  s.press("?Insert").then([](Window& w) { EXPECT_EQ(sel_name(w), "new"); }).press("?Close");
  p.Run();
  s.verify_done();
  EXPECT_EQ(primed, std::vector<long>{5});
}

// ---------------------------------------------------------------- locators

TEST_F(BrowseTest, IncrementalLocatorFindsTheFirstRowAtOrAfterTheTypedTextIgnoringCase) {
  for (const char* n : {"apple", "Banana", "bandana", "Berry", "cherry"}) add_item(n);
  ItemBrowse p;
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?List"); })  // not the locator entry
      .keys("?List", "BaNd")
      .then([&](Window& w) {
        EXPECT_EQ(sel_name(w), "bandana");
        EXPECT_EQ(p.Locator, "BaNd");
        EXPECT_EQ(w.control("?Locator").screen.substr(0, 4), "BaNd");
        EXPECT_EQ(TB.Name, "bandana");
      })
      .key("?List", Key::BackSpace)
      .key("?List", Key::BackSpace)
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "Banana"); })
      .keys("?List", "z")
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "Berry"); })
      .then([&](Window& w) {
        p.brw.Locate(Value("zzz"));
        EXPECT_EQ(sel_name(w), "cherry");  // past the end: the last row
      })
      .key("?List", Key::Home)  // moving clears the locator
      .then([&](Window&) { EXPECT_EQ(p.brw.LocatorText(), ""); })
      .click("?List", Key::MouseLeft, 0, 2)
      .click("?List", Key::MouseLeft, 0, 2)  // names descending: the locator goes down
      .keys("?List", "ba")
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "bandana"); })  // the first beginning with it
      .keys("?List", "a")
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "apple"); })  // "baa": the first below it
      .press("?Close");
  p.Run();
  s.verify_done();
}

// Characters typed on the list faster than the window answers are all taken, in order: each
// key's event reads its own character, not the last one typed ("TllllllGGGGG"). The keys
// reach the window before the procedure takes the first: `ahead` types them as the script
// looks, and the key step after it types the last one.
static std::function<void(Window&)> ahead(std::string equate, std::string text) {
  return [equate, text](Window& w) {
    for (const char ch : text) w.input_key(w.control(equate), klv::ui::char_key(ch));
  };
}

TEST_F(BrowseTest, IncrementalLocatorTakesKeysTypedAheadInOrder) {
  for (const char* n : {"Tallgrass Supply", "Tellico Glass", "Tillman Glazing", "Tilling Gardens", "Toll Gate"})
    add_item(n);
  ItemBrowse p;
  ScriptDriver s;
  s.then(ahead("?List", "Tillma"))
      .key("?List", Key::letter('n'))
      .then([&](Window& w) {
        EXPECT_EQ(p.brw.LocatorText(), "Tillman");
        EXPECT_EQ(p.Locator, "Tillman");
        EXPECT_EQ(sel_name(w), "Tillman Glazing");
      })
      .key("?List", Key::BackSpace)
      .key("?List", Key::BackSpace)
      .key("?List", Key::BackSpace)
      .then([&](Window& w) { EXPECT_EQ(sel_name(w), "Tilling Gardens"); })
      .then(ahead("?List", "m"))
      .key("?List", Key::letter('a'))
      .then([&](Window& w) {
        EXPECT_EQ(p.brw.LocatorText(), "Tillma");
        EXPECT_EQ(sel_name(w), "Tillman Glazing");
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

// The incremental locator's entry edits as any entry (typing, Ctrl+A, Backspace) and the
// list follows its text at every change; the focus stays in it.
TEST_F(BrowseTest, IncrementalLocatorEntryLocatesAsItIsEdited) {
  for (const char* n : {"apple", "Banana", "bandana", "Berry", "cherry"}) add_item(n);
  ItemBrowse p;
  ScriptDriver s;
  s.focus("?Locator")
      .keys("?Locator", "bAnd")
      .then([&](Window& w) {
        EXPECT_EQ(w.focus()->equate(), "?Locator");
        EXPECT_EQ(sel_name(w), "bandana");
        EXPECT_EQ(p.brw.LocatorText(), "bAnd");
      })
      .key("?Locator", Key::BackSpace)
      .key("?Locator", Key::BackSpace)
      .then([&](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?Locator").screen), "bA");
        EXPECT_EQ(sel_name(w), "Banana");
      })
      .key("?Locator", Key::ctrl(Key::KeyA))
      .key("?Locator", Key::BackSpace)
      .then([&](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?Locator").screen), "");
        EXPECT_EQ(sel_name(w), "Banana");  // an empty locator leaves the row where it was
      })
      .keys("?Locator", "ch")
      .then([&](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?Locator").screen), "ch");
        EXPECT_EQ(sel_name(w), "cherry");
        EXPECT_EQ(w.focus()->equate(), "?Locator");
      })
      .key("?Locator", Key::Tab)
      .then([&](Window& w) {
        EXPECT_EQ(p.Locator, "ch");
        EXPECT_EQ(sel_name(w), "cherry");
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, StepAndEntryLocators) {
  for (const char* n : {"apple", "Banana", "cherry", "citrus"}) add_item(n);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) {
    b.brw.AddSortOrder(TBITEM.KeyName);
    b.brw.AddLocator(LocatorKind::Step, "TB:Name");
    b.brw.AddSortOrder(TBITEM.KeyItemID);
    b.brw.AddLocator(LocatorKind::Entry, "TB:ItemID", "?Locator", ref(b.Locator));
    b.brw.SetSort(2);
  };
  ScriptDriver s;
  s.keys("?List", "c")
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "cherry"); })
      .keys("?List", "b")  // a step locator starts again with each key
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "Banana"); })
      .then([&](Window&) { p.brw.SetSort(3); })
      .type("?Locator", "3")
      .then([](Window& w) {
        EXPECT_EQ(sel_name(w), "cherry");
        EXPECT_EQ(w.focus()->equate(), "?List");
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, LocatorFollowsTheSortedColumnAndDescendingOrders) {
  add_item("x", 1, 500);
  add_item("y", 1, 300);
  add_item("z", 1, 100);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) {
    b.brw.AddSortOrder(TBITEM.KeyAmount);  // amounts descending
    b.brw.AddLocator(LocatorKind::Step, "TB:Amount");
    b.brw.SetSort(2);
  };
  ScriptDriver s;
  s.then([&](Window&) { p.brw.Locate(Value(4)); })
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "y"); })  // first at or after 4 going down
      .click("?List", Key::MouseLeft, 0, 1)  // ID ascending: the locator moves to the ID
      .keys("?List", "2")
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "y"); })
      .press("?Close");
  p.Run();
  s.verify_done();
}

// ---------------------------------------------------------------- update hand-shake

TEST_F(BrowseTest, InsertChangeDeleteRunTheUpdateProcedureAndReposition) {
  for (const char* n : {"a", "c", "e", "g"}) add_item(n);
  ItemBrowse p;
  std::vector<std::string> calls;
  p.setup = [&](ItemBrowse& b) {
    b.brw.UpdateProcedure = [&](int request) {
      calls.push_back(std::to_string(request) + ":" + std::string(klv::rt::clip(TB.Name)));
      switch (request) {
        case klv::ui::InsertRecord:
          TB.Name = "d";
          return TBITEM.add() == 0 ? klv::ui::RequestCompleted : klv::ui::RequestCancelled;
        case klv::ui::ChangeRecord:
          if (TB.Name == "c") return klv::ui::RequestCancelled;
          {
            TB.Name = "z";
            const int rc = TBITEM.put();
            auto keep = TB;
            TBITEM.clear();
            TB.ItemID = 2;  // the form reads another record of the file before it returns
            EXPECT_EQ(TBITEM.get(TBITEM.KeyItemID), 0);
            TB = keep;
            return rc == 0 ? klv::ui::RequestCompleted : klv::ui::RequestCancelled;
          }
        case klv::ui::DeleteRecord:
          return TBITEM.remove() == 0 ? klv::ui::RequestCompleted : klv::ui::RequestCancelled;
      }
      return klv::ui::RequestCancelled;
    };
  };
  ScriptDriver s;
  s.select_row("?List", "c")
      .press("?Insert")
      .then([](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"a", "c", "d", "e", "g"}));
        EXPECT_EQ(sel_name(w), "d");  // the new row is highlighted
      })
      .double_click("?List", "a")  // change: the row moves and stays highlighted
      .then([](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"c", "d", "e", "g", "z"}));
        EXPECT_EQ(sel_name(w), "z");
      })
      .select_row("?List", "c")
      .key("?List", Key::Enter)  // cancelled: nothing changes, the row stays highlighted
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "c"); })
      .select_row("?List", "e")
      .key("?List", Key::Delete)
      .then([](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"c", "d", "g", "z"}));
        EXPECT_EQ(sel_name(w), "g");  // the row after the deleted one
      })
      .select_row("?List", "z")
      .press("?Delete")
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "g"); })  // the last row deleted: the new last
      .key("?List", Key::Insert)
      .then([](Window& w) { EXPECT_EQ(sel_name(w), "d"); })
      .press("?Close");
  EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
  s.verify_done();
  EXPECT_EQ(calls, (std::vector<std::string>{"1:", "2:a", "2:c", "3:e", "3:z", "1:"}));
}

TEST_F(BrowseTest, AChangedRecordTheFilterNowLeavesOutHighlightsTheNextRow) {
  for (const char* n : {"a", "c", "e"}) add_item(n);
  ItemBrowse p;
  p.ShowInactive = 0;
  p.setup = [&](ItemBrowse& b) {
    b.brw.UpdateProcedure = [&](int) {
      TB.Active = 0;
      return TBITEM.put() == 0 ? klv::ui::RequestCompleted : klv::ui::RequestCancelled;
    };
  };
  ScriptDriver s;
  s.double_click("?List", "c")
      .then([](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"a", "e"}));
        EXPECT_EQ(sel_name(w), "e");
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, DeleteQuestionNoLeavesTheRow) {
  add_item("a");
  ItemBrowse p;
  int calls = 0;
  p.setup = [&](ItemBrowse& b) {
    b.brw.DeleteQuestion = "Are you sure you want to delete the highlighted item?";
    b.brw.UpdateProcedure = [&](int) { ++calls; return klv::ui::RequestCancelled; };
  };
  ScriptDriver s;
  s.press("?Delete").answer("&No", "delete the highlighted item").press("?Close");
  p.Run();
  s.verify_done();
  EXPECT_EQ(calls, 0);
}

TEST_F(BrowseTest, PickerAnswersTheChosenRecordOrCancelled) {
  for (const char* n : {"a", "b", "c"}) add_item(n);
  // Positioned on the caller's value; double-click selects.
  {
    ItemBrowse p;
    p.brw.Request = klv::ui::SelectRecord;
    TB.Name = "b";
    ScriptDriver s;
    s.then([](Window& w) {
       EXPECT_EQ(sel_name(w), "b");
       EXPECT_FALSE(w.control("?Select").hidden);
     }).double_click("?List", "c");
    EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
    s.verify_done();
    EXPECT_EQ(TB.Name, "c");
  }
  {
    ItemBrowse p;
    p.brw.Request = klv::ui::SelectRecord;
    ScriptDriver s;
    s.select_row("?List", 2).press("?Select");
    EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
    EXPECT_EQ(TB.Name, "b");
  }
  {
    ItemBrowse p;
    p.Request = klv::ui::SelectRecord;  // the browse takes the window's request
    ScriptDriver s;
    s.press("?Close");
    EXPECT_EQ(p.Run(), klv::ui::RequestCancelled);
  }
  {
    // Not selecting: the Select button is hidden; Close completes.
    ItemBrowse p;
    ScriptDriver s;
    s.then([](Window& w) { EXPECT_TRUE(w.control("?Select").hidden); }).press("?Close");
    EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
  }
  // The close box answers as the Close button.
  for (int request : {0, klv::ui::SelectRecord}) {
    ItemBrowse p;
    p.Request = request;
    ScriptDriver s;
    s.close_window();
    EXPECT_EQ(p.Run(), request ? klv::ui::RequestCancelled : klv::ui::RequestCompleted);
  }
}

TEST_F(BrowseTest, ViewModeRunsNoUpdateButViewsTheHighlightedRecord) {
  add_item("a");
  add_item("b");
  ItemBrowse p;
  std::vector<std::string> calls;
  p.brw.Request = klv::ui::ViewRecord;
  p.setup = [&](ItemBrowse& b) {
    b.win.add(ControlKind::Button, "?View", "&View");
    b.brw.ViewControl = "?View";
    b.brw.UpdateProcedure = [&](int request) {
      calls.push_back(std::to_string(request) + ":" + std::string(klv::rt::clip(TB.Name)));
      return klv::ui::RequestCompleted;
    };
  };
  ScriptDriver s;
  s.press("?Insert").double_click("?List", 1).key("?List", Key::Delete).select_row("?List", 2).press("?View").press("?Close");
  p.Run();
  s.verify_done();
  EXPECT_EQ(calls, std::vector<std::string>{"6:b"});
  EXPECT_EQ(p.brw.Ask(klv::ui::ChangeRecord), klv::ui::RequestCancelled);
}

// ---------------------------------------------------------------- counts and colours

TEST_F(BrowseTest, RecordCountsFollowEachFullReset) {
  add_item("a", 1, 0, 1);
  add_item("b", 1, 0, 0);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) { b.brw.RecordCounts = true; };
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(w.control("?Count").shown(), "2 Records"); })
      .tick("?ShowInactive", false)
      .then([](Window& w) { EXPECT_EQ(w.control("?Count").shown(), "1 Record"); })
      .then([&](Window& w) {
        TBITEM.clear();
        TB.ItemID = 1;
        ASSERT_EQ(TBITEM.get(TBITEM.KeyItemID), 0);
        ASSERT_EQ(TBITEM.remove(), 0);
        p.brw.ResetQueue();
        EXPECT_EQ(w.control("?Count").shown(), "0 Records");
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, RecordCountPictureGroupsThousands) {
  for (int i = 0; i < 1250; ++i) add_item("x");
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) {
    b.brw.RecordCounts = true;
    b.brw.RecordCountPicture = "@n20";
  };
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(w.control("?Count").shown(), "1,250 Records"); }).press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, GreenBarAndRowColoursFromSetQueueRecord) {
  struct Coloured : BrowseClass {
    using BrowseClass::BrowseClass;
    void SetQueueRecord(BrowseRow& row) override {
      BrowseClass::SetQueueRecord(row);
      if (!TB.Active)
        for (auto& c : row.colours) { c[0] = 32768; c[2] = 65280; }
      row.icons[3] = TB.Active ? 1 : 2;
    }
  };
  for (int i = 1; i <= 60; ++i) add_item("n" + std::to_string(100 + i), 1, 0, i == 2 ? 0 : 1);
  ItemBrowse p;
  Coloured brw{p, "?List2", TBITEM};
  p.setup = [&](ItemBrowse& b) {
    b.win.add(ControlKind::List, "?List2").list_format(kItemFormat).icons = {"~checkon.ico", "~checkoff.ico"};
    brw.AddSortOrder(TBITEM.KeyName);
    for (const char* f : {"TB:ItemID", "TB:Name", "TB:GroupNo"}) brw.AddField(f);
    brw.GreenBarColour = 14155735;
    b.AddBrowse(brw);
  };
  ScriptDriver s;
  s.then([](Window& w) {
     auto& l = w.control("?List2");
     for (int col = 1; col <= 4; ++col) {
       EXPECT_EQ(l.cell_colour(1, col, 1), 14155735);
       EXPECT_EQ(l.cell_colour(2, col, 1), -1);
       EXPECT_EQ(l.cell_colour(59, col, 1), 14155735);  // odd rows of every page
       EXPECT_EQ(l.cell_colour(60, col, 1), -1);
     }
     EXPECT_EQ(l.cell_colour(2, 2, 0), 32768);  // the inactive row
     EXPECT_EQ(l.cell_colour(2, 2, 2), 65280);
     EXPECT_EQ(l.cell_colour(3, 2, 0), -1);
     EXPECT_EQ(l.cell_icon(1, 4), "~checkon.ico");
     EXPECT_EQ(l.cell_icon(2, 4), "~checkoff.ico");
   }).press("?Close");
  p.Run();
  s.verify_done();
}

// ---------------------------------------------------------------- tagging

TEST_F(BrowseTest, TaggingTogglesTagsAllReversesAndWalksIdsInOrder) {
  std::vector<ULong> ids;
  for (const char* n : {"d", "c", "b", "a"}) ids.push_back(add_item(n));  // ids 1..4, names reversed
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) { b.brw.SetTagging("TB:ItemID", TBITEM.KeyItemID, 4, 1, 2); };
  ScriptDriver s;
  s.select_row("?List", "b")
      .key("?List", Key::Space)
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").cell_icon(2, 4), "~checkon.ico");
        EXPECT_EQ(w.control("?List").cell_icon(1, 4), "~checkoff.ico");
        EXPECT_TRUE(p.brw.IsTagged());
      })
      .click("?List", Key::MouseLeft, 4, 4)  // a click in the tag column
      .click("?List", Key::MouseLeft, 3, 4)
      .then([&](Window&) { EXPECT_TRUE(p.brw.IsTagged()); })
      .click("?List", Key::MouseLeft, 3, 4)  // also on the highlighted row: off again
      .then([&](Window&) { EXPECT_FALSE(p.brw.IsTagged()); })
      .click("?List", Key::MouseLeft, 1, 2)  // elsewhere: no toggle
      .then([&](Window&) {
        EXPECT_EQ(p.brw.Tagged(), (std::vector<Value>{Value(1), Value(3)}));
        std::vector<std::string> seen;
        EXPECT_EQ(p.brw.ForEachTagged([&] { seen.push_back(std::string(klv::rt::clip(TB.Name))); }), 2);
        EXPECT_EQ(seen, (std::vector<std::string>{"d", "b"}));
        p.brw.TagDisplay = 1;
        p.brw.ResetQueue();
      })
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (std::vector<std::string>{"b", "d"}));
        p.brw.TagDisplay = 2;
        p.brw.ResetQueue();
        EXPECT_EQ(names(w), (std::vector<std::string>{"a", "c"}));
        p.brw.TagDisplay = 0;
        p.brw.ResetQueue();
        p.brw.ReverseTags();
        EXPECT_EQ(p.brw.Tagged(), (std::vector<Value>{Value(2), Value(4)}));
        p.brw.TagAll();
        EXPECT_EQ(p.brw.Tagged().size(), 4u);
        p.brw.UntagAll();
        EXPECT_TRUE(p.brw.Tagged().empty());
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, TagsSurviveAFilterChange) {
  add_item("a b", 1, 0, 1);
  add_item("a c", 1, 0, 0);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) { b.brw.SetTagging("TB:ItemID", TBITEM.KeyItemID, 4, 1, 2); };
  ScriptDriver s;
  s.select_row("?List", "a c")
      .key("?List", Key::Space)
      .tick("?ShowInactive", false)
      .then([&](Window& w) {
        EXPECT_EQ(names(w), std::vector<std::string>{"a b"});
        EXPECT_EQ(p.brw.Tagged(), std::vector<Value>{Value(2)});
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

// ---------------------------------------------------------------- send-to

TEST_F(BrowseTest, SendToWritesEveryRowOfTheViewAsTextOrCsv) {
  char name[16];
  for (int i = 1; i <= 75; ++i) {
    std::snprintf(name, sizeof name, "N%02d", i);
    add_item(name, i);
  }
  add_item("Smith, \"Jr\"", 3);
  ItemBrowse p;
  std::string clip;
  p.setup = [&](ItemBrowse& b) { b.brw.Clipboard = [&](const std::string& t) { clip = t; return true; }; };
  ScriptDriver s;
  const std::string file = (dir / "out.csv").string();
  s.then([&](Window&) {
     const std::string text = p.brw.ExportText();
     std::istringstream in(text);
     std::string line;
     std::getline(in, line);
     EXPECT_EQ(line, "ID\tName\tGrp\t");
     std::getline(in, line);
     EXPECT_EQ(line, "1\tN01\t1\t0");
     EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 77);
     EXPECT_NE(p.brw.ExportCsv().find("76,\"Smith, \"\"Jr\"\"\",3,0\r\n"), std::string::npos);
     EXPECT_TRUE(p.brw.SendTo(BrowseClass::SendTarget::Clipboard));
     EXPECT_EQ(clip, text);
     EXPECT_FALSE(p.brw.SendTo(BrowseClass::SendTarget::Printer));  // no printer hook
   })
      .then([&](Window&) { EXPECT_TRUE(p.brw.TakeSendTo()); })
      .menu("&CSV File")
      .choose_file(file)
      .press("?Close");
  p.Run();
  s.verify_done();
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str().substr(0, 20), "ID,Name,Grp,\r\n1,N01,");
}

TEST_F(BrowseTest, TabsChooseTheOrderAndTotalsWalkTheWholeView) {
  struct Totals : BrowseClass {
    using BrowseClass::BrowseClass;
    long total = 0;
    void ResetFromView() override { total = 0; }
    void TakeViewRecord() override { total += static_cast<long>(TB.Amount.units()); }
  };
  for (int i = 1; i <= 100; ++i) add_item("n" + std::to_string(1000 - i), i % 3, i);
  ItemBrowse p;
  Totals brw{p, "?List2", TBITEM};
  p.setup = [&](ItemBrowse& b) {
    auto& sheet = b.win.add(ControlKind::Sheet, "?Sheet");
    b.win.add(ControlKind::Tab, "?TabName", "By Name", &sheet);
    b.win.add(ControlKind::Tab, "?TabID", "By ID", &sheet);
    b.win.add(ControlKind::List, "?List2").list_format(kItemFormat);
    brw.AddSortOrder(TBITEM.KeyName);
    brw.AddSortOrder(TBITEM.KeyItemID);
    brw.SetFilter("TB:GroupNo=1");
    brw.AddSortOrder(TBITEM.KeyItemID);
    brw.SetFilter("TB:GroupNo=2");
    for (const char* f : {"TB:ItemID", "TB:Name", "TB:GroupNo"}) brw.AddField(f);
    brw.SortSheet = "?Sheet";
    b.AddBrowse(brw);
  };
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(brw.CurrentOrder(), 1);
     EXPECT_EQ(w.control("?List2").row_count(), 100);
     EXPECT_EQ(klv::rt::clip(w.control("?List2").cell(1, 2)), "n900");
     EXPECT_EQ(brw.total, 5050);  // every row, not only the loaded page
   })
      .choose("?Sheet", 2)
      .then([&](Window& w) {
        EXPECT_EQ(brw.CurrentOrder(), 2);
        EXPECT_EQ(w.control("?List2").row_count(), 34);  // 1, 4, 7 ... 100
        EXPECT_EQ(w.control("?List2").row_text(1).substr(0, 8), "1 | n999");
        EXPECT_EQ(brw.total, 1717);
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, AnInvalidFilterLeavesTheListEmptyWithTheError) {
  add_item("a");
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) {
    b.brw.AddSortOrder(TBITEM.KeyName);
    b.brw.SetFilter("TB:Name = 'a' and (");
    b.brw.SendToControl = "?Send";
    b.win.add(ControlKind::Button, "?Send", "Send List Contents To...");
  };
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(p.brw.LastError(), 0);
     EXPECT_FALSE(w.control("?Send").disabled);
     p.brw.SetSort(2);
     EXPECT_EQ(p.brw.LastError(), klv::db::InvalidFilter);
     EXPECT_EQ(w.control("?List").row_count(), 0);
     EXPECT_TRUE(w.control("?Send").disabled);  // nothing to send
     p.brw.SetSort(1);
     EXPECT_EQ(w.control("?List").row_count(), 1);
   }).press("?Close");
  p.Run();
  s.verify_done();
}

// ---------------------------------------------------------------- joins and two lists

static void add_group(const std::string& name) {
  TBDROP.clear();
  TBD.ListName = "Group";
  TBD.StringVal = name;
  ASSERT_EQ(TBDROP.add(), 0);
}

TEST_F(BrowseTest, JoinedFilesFillTheirBuffersPerRowAndSortByHeader) {
  add_group("Zinc");   // group 1
  add_group("Brass");  // group 2
  add_item("a", 1);
  add_item("b", 2);
  add_item("c", 9);  // no such group: the joined part is blank
  ItemBrowse p;
  BrowseClass brw{p, "?List2", TBITEM};
  p.setup = [&](ItemBrowse& b) {
    b.win.add(ControlKind::List, "?List2").list_format("100L(2)|~Name~@s30@100L(2)|~Group~@s20@");
    brw.AddSortOrder(TBITEM.KeyName);
    brw.AddJoin(TBDROP, TBDROP.KeyDropID, {"TB:GroupNo"});
    brw.AddLocator(LocatorKind::Step, "TB:Name");
    brw.AddField("TB:Name");
    brw.AddField("TBD:StringVal");
    b.AddBrowse(brw);
  };
  auto groups = [](Window& w) {
    std::vector<std::string> out;
    auto& l = w.control("?List2");
    for (long r = 1; r <= l.row_count(); ++r) out.push_back(l.row_text(r));
    return out;
  };
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(groups(w), (std::vector<std::string>{"a | Zinc", "b | Brass", "c | "}));
     EXPECT_EQ(TBD.StringVal, "Zinc");  // the highlighted row's joined record
   })
      .select_row("?List2", 2)
      .then([](Window&) { EXPECT_EQ(TBD.StringVal, "Brass"); })
      .click("?List2", Key::MouseLeft, 0, 2)  // by the joined column
      .then([&](Window& w) {
        EXPECT_EQ(groups(w), (std::vector<std::string>{"c | ", "b | Brass", "a | Zinc"}));
        EXPECT_EQ(w.control("?List2").selected, 2);
      })
      .keys("?List2", "z")  // the locator follows the sorted joined column
      .then([](Window& w) { EXPECT_EQ(w.control("?List2").selected, 3); })
      .then([&](Window& w) {
        brw.ClearHeaderSort();
        EXPECT_EQ(groups(w)[0], "a | Zinc");
        EXPECT_EQ(TBD.StringVal, "Zinc");
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, ADetailListFollowsTheHighlightedRowOfItsMasterList) {
  add_group("One");
  add_group("Two");
  add_item("a1", 1);
  add_item("a2", 1);
  add_item("b1", 2);
  ItemBrowse p;
  BrowseClass master{p, "?Groups", TBDROP};
  p.setup = [&](ItemBrowse& b) {
    b.win.add(ControlKind::List, "?Groups").list_format("100L(2)|~Group~@s20@");
    master.AddSortOrder(TBDROP.KeyListValue);
    master.AddRange("TBD:ListName", Value("Group"));
    master.AddLocator(LocatorKind::Step, "TBD:StringVal");
    master.AddField("TBD:StringVal");
    b.AddBrowse(master);
    b.brw.AddSortOrder(TBITEM.KeyGroupName);
    b.brw.AddRange("TB:GroupNo", klv::rt::ref(TBD.DropID));
    b.brw.AddResetField(klv::rt::ref(TBD.DropID));
    b.brw.SetSort(2);
  };
  ScriptDriver s;
  s.then([](Window& w) { EXPECT_EQ(names(w), (std::vector<std::string>{"a1", "a2"})); })
      .select_row("?Groups", 2)
      .then([](Window& w) { EXPECT_EQ(names(w), (std::vector<std::string>{"b1"})); })
      .keys("?Groups", "o")  // a locator move on the master list reloads the detail too
      .then([](Window& w) { EXPECT_EQ(names(w), (std::vector<std::string>{"a1", "a2"})); })
      .press("?Close");
  p.Run();
  s.verify_done();
}

}  // namespace brwtest
