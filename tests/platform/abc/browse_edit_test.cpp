// Edit in place and file drops.
#include "browse_fixture.hpp"

#include "platform/abc/browse_drop.hpp"
#include "platform/abc/browse_eip.hpp"

namespace brwtest {

using klv::abc::EIPManager;
using klv::abc::FileDropClass;
using klv::abc::FileDropComboClass;
using klv::ui::ControlKind;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

// Answers the list's rows as text, cells joined by " | ". Rows count from 1, so the result's index
// 0 is row 1.
static std::vector<std::string> rows(Window& w) {
  std::vector<std::string> out;
  auto& l = w.control("?List");
  for (long r = 1; r <= l.row_count(); ++r) out.push_back(l.row_text(r));
  return out;
}

// ---------------------------------------------------------------- edit in place

TEST_F(BrowseTest, EditInPlaceChangesCellsMovesWithTabAndSavesThroughTheFile) {
  add_item("apple", 1);
  add_item("cherry", 2);
  ItemBrowse p;
  // Held outside the setup function so that the script steps can query it, but created inside it,
  // where the browse it edits is at hand.
  std::unique_ptr<EIPManager> eip;
  p.setup = [&](ItemBrowse& b) {
    eip = std::make_unique<EIPManager>(b.brw);
    // The last argument makes the cell upper-case: "banana" typed below is stored as "BANANA".
    eip->AddColumn(2, "TB:Name", "@s30", true);
    eip->AddColumn(3, "TB:GroupNo");
  };
  ScriptDriver s;
  s.select_row("?List", "apple")
      .press("?Change")
      .then([&](Window& w) {
        EXPECT_TRUE(eip->Active());
        EXPECT_EQ(eip->Column(), 2);
        EXPECT_EQ(w.focus()->equate(), "?EIP");
        EXPECT_EQ(w.control("?EIP").screen.substr(0, 5), "apple");
      })
      .type("?EIP", "banana")
      .key("?EIP", Key::Tab)
      .then([&](Window& w) {
        EXPECT_EQ(eip->Column(), 3);
        // Column 3 was added without a picture, yet the group shows right-aligned in three places,
        // as the list format's @n3 gives it.
        EXPECT_EQ(w.control("?EIP").screen.substr(0, 3), "  1");
      })
      .type("?EIP", "7")
      .key("?EIP", Key::Enter)
      .then([&](Window& w) {
        EXPECT_FALSE(eip->Active());
        EXPECT_TRUE(w.control("?EIP").hidden);
        EXPECT_EQ(w.focus()->equate(), "?List");
        EXPECT_EQ(rows(w), (std::vector<std::string>{"1 | BANANA | 7 | 0", "2 | cherry | 2 | 0"}));
        EXPECT_EQ(w.control("?List").selected, 1);
      })
      // Esc puts the record back as it was.
      .select_row("?List", 2)
      .double_click("?List", 2)
      .type("?EIP", "zzz")
      .key("?EIP", Key::Esc)
      .then([&](Window& w) {
        EXPECT_FALSE(eip->Active());
        EXPECT_EQ(rows(w)[1], "2 | cherry | 2 | 0");
        // Esc must restore the record buffer as well as the row, or a later put could write the
        // abandoned text.
        EXPECT_EQ(TB.Name, "cherry");
      })
      .press("?Close");
  p.Run();
  s.verify_done();
  // Clearing first and reading by id makes the checks see what was stored, not what the edit left
  // in TB.
  TBITEM.clear();
  TB.ItemID = 1;
  ASSERT_EQ(TBITEM.get(TBITEM.KeyItemID), 0);
  EXPECT_EQ(TB.Name, "BANANA");
  EXPECT_EQ(TB.GroupNo, 7);
}

TEST_F(BrowseTest, EditInPlaceAddsAPrimedRowAndDeletes) {
  add_item("a", 4);
  ItemBrowse p;
  // The range refers to this variable, so it must live until Run has returned.
  Long group = 4;
  std::unique_ptr<EIPManager> eip;
  p.setup = [&](ItemBrowse& b) {
    b.brw.AddSortOrder(TBITEM.KeyGroupName);
    // The range also primes new rows: the inserted "b" and "c" get group 4 without it being typed.
    b.brw.AddRange("TB:GroupNo", klv::rt::ref(group));
    // Order 2 is the one added above; switching to it brings the group range into effect.
    b.brw.SetSort(2);
    eip = std::make_unique<EIPManager>(b.brw);
    eip->AddColumn(2, "TB:Name");
  };
  ScriptDriver s;
  s.press("?Insert")
      .type("?EIP", "b")
      .key("?EIP", Key::Tab)  // Tab on the last column saves
      .then([&](Window& w) {
        EXPECT_EQ(rows(w), (std::vector<std::string>{"1 | a | 4 | 0", "2 | b | 4 | 0"}));
        EXPECT_EQ(w.control("?List").selected, 2);
      })
      .press("?Insert")
      .type("?EIP", "c")
      .focus("?ShowInactive")  // leaving the cell saves
      .then([&](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 3); })
      .select_row("?List", 1)
      .key("?List", Key::Delete)
      .then([&](Window& w) { EXPECT_EQ(rows(w), (std::vector<std::string>{"2 | b | 4 | 0", "3 | c | 4 | 0"})); })
      .press("?Close");
  p.Run();
  s.verify_done();
}

// ---------------------------------------------------------------- file drops

struct DropWindow : klv::ui::WindowController {
  // The base controller works through this pointer, so it is set before Init runs.
  DropWindow() { window = &win; }
  Window win{"Item"};
  // Both the control and the drop refer to this variable. A value set before Run decides which row
  // is marked at the start.
  Text<20> Category{};
  std::unique_ptr<FileDropClass> drop;
  // The order matters: the control is added before the drop that names it, and the range and the
  // test's setup are in place before Reset fills the list.
  klv::ui::Level Init() override {
    WindowController::Init();
    win.add(ControlKind::Entry, "?Name");
    if (combo) win.add(ControlKind::Combo, "?Category").bind(klv::rt::ref(Category)).pict("@s20");
    else win.add(ControlKind::DropList, "?Category").bind(klv::rt::ref(Category)).pict("@s20");
    win.add(ControlKind::Button, "?OK", "OK");
    OkControl = "?OK";
    // The choice is made here, so a test must set combo before Run.
    if (combo) drop = std::make_unique<FileDropComboClass>(win, "?Category", TBDROP, TBDROP.KeyListValue, "TBD:StringVal", klv::rt::ref(Category));
    else drop = std::make_unique<FileDropClass>(win, "?Category", TBDROP, TBDROP.KeyListValue, "TBD:StringVal", klv::rt::ref(Category));
    drop->AddRange("TBD:ListName", Value("Category"));
    if (setup) setup(*this);
    Open();
    drop->Reset();
    return klv::ui::Level::Benign;
  }
  klv::ui::Level TakeEvent() override {
    // The drop sees each event first. Any level but Benign is returned at once, so the window does
    // not go on to handle an event the drop has stopped.
    const auto l = drop->TakeEvent();
    return l != klv::ui::Level::Benign ? l : WindowController::TakeEvent();
  }
  bool combo = false;
  std::function<void(DropWindow&)> setup;
};

// On failure ASSERT_EQ leaves only this helper; the calling test goes on.
static void add_drop(const std::string& list, const std::string& value) {
  TBDROP.clear();
  TBD.ListName = list;
  TBD.StringVal = value;
  ASSERT_EQ(TBDROP.add(), 0);
}

TEST_F(BrowseTest, FileDropOffersTheFilesValuesInKeyOrderWithinItsRange) {
  // Added out of order on purpose: the key sorts them as Equipment, Fuel, Supplies, which makes
  // "Fuel" choice 2. "Net 30" belongs to another list and falls outside the range, leaving three
  // choices.
  add_drop("Category", "Supplies");
  add_drop("Category", "Equipment");
  add_drop("Terms", "Net 30");
  add_drop("Category", "Fuel");
  DropWindow p;
  p.Category = "Fuel";
  ScriptDriver s;
  s.then([](Window& w) {
     auto& c = w.control("?Category");
     ASSERT_EQ(c.choice_count(), 3);
     EXPECT_EQ(c.choice_text(1), "Equipment");
     EXPECT_EQ(c.choice_text(3), "Supplies");
     EXPECT_EQ(c.selected, 2);  // the variable's value is marked
   })
      .choose("?Category", "Supplies")
      .then([&](Window&) {
        EXPECT_EQ(p.Category, "Supplies");
        EXPECT_EQ(TBD.StringVal, "Supplies");  // the chosen record is in the buffer
        EXPECT_EQ(TBD.ListName, "Category");
      })
      .press("?OK");
  p.Run();
  s.verify_done();
}

TEST_F(BrowseTest, FileDropComboLooksTypedValuesUpAndAddsNewOnesWhenAllowed) {
  add_drop("Category", "Supplies");
  {
    DropWindow p;
    p.combo = true;
    ScriptDriver s;
    // The lower-case text finds the stored "Supplies", and the variable takes the spelling from
    // the file.
    s.type("?Category", "supplies")
        .then([&](Window&) { EXPECT_EQ(p.Category, "Supplies"); })  // the stored spelling
        .type("?Category", "Rentals")  // adding not allowed: refused
        .then([&](Window& w) {
          // A refused value keeps the focus on the control and adds no row.
          EXPECT_EQ(w.focus()->equate(), "?Category");
          EXPECT_EQ(p.drop->Rows(), 1);
        })
        .press("?OK");
    p.Run();
    s.verify_done();
    // The refusal is audible, so at least one sound is expected.
    EXPECT_GE(s.sounds(), 1);
  }
  {
    DropWindow p;
    p.combo = true;
    p.setup = [](DropWindow& d) {
      // The cast is valid only because combo was set above, which makes Init create a
      // FileDropComboClass before it calls setup.
      auto& c = static_cast<FileDropComboClass&>(*d.drop);
      c.AllowAdd = true;
      c.AddQuestion = "Add this value to the list?";
    };
    ScriptDriver s;
    s.type("?Category", "Rentals")
        .answer("&Yes", "Add this value")
        .then([&](Window& w) {
          EXPECT_EQ(p.drop->Rows(), 2);
          // The list is in key order after the add, so "Rentals" comes before "Supplies".
          EXPECT_EQ(w.control("?Category").choice_text(1), "Rentals");
          EXPECT_EQ(TBD.ListName, "Category");  // primed from the range
          // The id was not typed or primed; a value other than 0 shows that the key numbered the
          // new record.
          EXPECT_NE(TBD.DropID, 0u);
        })
        .type("?Category", "Tools")
        .answer("&No")
        .then([&](Window&) { EXPECT_EQ(p.drop->Rows(), 2); })
        .press("?OK");
    p.Run();
    s.verify_done();
  }
}

TEST_F(BrowseTest, FileDropComboAddsThroughAnUpdateProcedure) {
  add_drop("Category", "Supplies");
  DropWindow p;
  p.combo = true;
  std::vector<std::string> seen;
  p.setup = [&](DropWindow& d) {
    auto& c = static_cast<FileDropComboClass&>(*d.drop);
    c.AllowAdd = true;
    // With this set, the combo leaves the adding to the procedure. It is called with the typed
    // text and the range's list name already in the buffer, and its result tells whether a record
    // was added.
    c.UpdateProcedure = [&](int request) {
      seen.push_back(std::to_string(request) + ":" + std::string(klv::rt::clip(TBD.StringVal)) + ":" +
                     std::string(klv::rt::clip(TBD.ListName)));
      // A cancelled request counts as a refusal: the row count stays at 2 and the focus returns to
      // the control.
      if (TBD.StringVal == "Nope") return klv::ui::RequestCancelled;
      TBD.StringVal = "Rental Equipment";  // the form may change what is added
      return TBDROP.add() == 0 ? klv::ui::RequestCompleted : klv::ui::RequestCancelled;
    };
  };
  ScriptDriver s;
  s.type("?Category", "Rentals")
      .then([&](Window& w) {
        EXPECT_EQ(p.drop->Rows(), 2);
        // The variable takes the value the procedure stored, not the "Rentals" that was typed.
        EXPECT_EQ(p.Category, "Rental Equipment");
        EXPECT_EQ(w.control("?Category").selected, 1);
      })
      .type("?Category", "Nope")
      .then([&](Window& w) {
        EXPECT_EQ(p.drop->Rows(), 2);
        EXPECT_EQ(w.focus()->equate(), "?Category");
      })
      .press("?OK");
  p.Run();
  s.verify_done();
  // One call per unknown value, each recorded before the procedure changes the buffer.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:Rentals:Category", "1:Nope:Category"}));
}

}  // namespace brwtest
