// Browses that page through their view: a reset and each move read only the rows shown
// and their margin, counted through the view's counter.
#include <cstdio>

#include "browse_fixture.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"

namespace brwtest {

using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

namespace {

// Items "Item 000001" .. in the order of their ids; every tenth inactive.
void add_items(int n) {
  ASSERT_EQ(klv::db::logout(60, TBITEM), 0);
  char name[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(name, sizeof name, "Item %06d", i);
    add_item(name, i % 7, i, i % 10 != 0);
  }
  ASSERT_EQ(klv::db::commit(), 0);
}

std::string sel_name(Window& w) {
  auto& l = w.control("?List");
  return l.selected ? std::string(klv::rt::clip(l.cell(l.selected, 2))) : std::string();
}

}  // namespace

TEST_F(BrowseTest, APagedBrowseReadsOnlyTheRowsItShows) {
  add_items(100000);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) {
    b.brw.PageThroughView = true;
    b.brw.RecordCounts = true;
  };
  const long span = 20 + 2 * 10;  // PageRows and PageMargin above and below
  long read = 0;
  // Rows read through the view since the last check, which must be at most `most`.
  auto reads_at_most = [&](long most) {
    const long now = static_cast<long>(p.brw.ViewRowsRead());
    EXPECT_LE(now - read, most);
    read = now;
  };
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_TRUE(p.brw.Paged());
     EXPECT_EQ(w.control("?List").row_count(), 100000);
     EXPECT_EQ(klv::rt::clip(p.CountText), "100000 Records");
     EXPECT_EQ(sel_name(w), "Item 000001");
     EXPECT_EQ(TB.Name, "Item 000001");
     reads_at_most(span);
   })
      .key("?List", Key::PgDn)
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 11);
        EXPECT_EQ(TB.Name, "Item 000011");
        reads_at_most(span);
      })
      .key("?List", Key::End)
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 100000);
        EXPECT_EQ(sel_name(w), "Item 100000");
        EXPECT_EQ(TB.Name, "Item 100000");
        reads_at_most(span);
      })
      .key("?List", Key::PgUp)
      .then([&](Window&) {
        EXPECT_EQ(TB.Name, "Item 099990");
        reads_at_most(span);
      })
      .then([&](Window& w) {
        p.brw.Locate(klv::rt::Value("item 05"));  // the view seeks the typed value
        EXPECT_EQ(w.control("?List").selected, 50000);
        EXPECT_EQ(TB.Name, "Item 050000");
        reads_at_most(span + 1);
      })
      .key("?List", Key::Down)
      .then([&](Window& w) {
        EXPECT_EQ(sel_name(w), "Item 050001");
        reads_at_most(span);
      })
      .click("?List", Key::MouseLeft, 0, 2)  // sort by Name: the highlighted record stays
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 50001);
        EXPECT_EQ(TB.Name, "Item 050001");
        reads_at_most(2 * span + 1);
      })
      .click("?List", Key::MouseLeft, 0, 2)  // and reversed
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 100000 - 50001 + 1);
        EXPECT_EQ(sel_name(w), "Item 050001");
        EXPECT_EQ(w.control("?List").cell(w.control("?List").selected + 1, 2).substr(0, 11), "Item 050000");
        reads_at_most(2 * span + 1);
      })
      .tick("?ShowInactive", false)  // a reset with the filter in SQL: a count, not a read
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").row_count(), 90000);
        EXPECT_EQ(klv::rt::clip(p.CountText), "90000 Records");
        EXPECT_EQ(sel_name(w), "Item 050001");
        EXPECT_EQ(w.control("?List").selected, 90000 - 45001 + 1);  // 45,000 active items sort before it
        reads_at_most(2 * span + 1);
      })
      .press("?Close");
  EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
  s.verify_done();
}

TEST_F(BrowseTest, APagedBrowseRepositionsAfterChangeAndDeleteWithoutReadingEverything) {
  add_items(100000);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) {
    b.brw.PageThroughView = true;
    b.brw.UpdateProcedure = [](int request) {
      if (request == klv::ui::ChangeRecord) {
        TB.Name = "Item 070000a";  // moves the record far down the list
        return TBITEM.put() == 0 ? klv::ui::RequestCompleted : klv::ui::RequestCancelled;
      }
      if (request == klv::ui::DeleteRecord)
        return TBITEM.remove() == 0 ? klv::ui::RequestCompleted : klv::ui::RequestCancelled;
      return klv::ui::RequestCancelled;
    };
  };
  const long span = 20 + 2 * 10;
  long read = 0;
  auto reads_at_most = [&](long most) {
    const long now = static_cast<long>(p.brw.ViewRowsRead());
    EXPECT_LE(now - read, most);
    read = now;
  };
  ScriptDriver s;
  s.then([&](Window&) {
     p.brw.Locate(klv::rt::Value("Item 03"));
     reads_at_most(2 * span + 1);
   })
      .press("?Change")
      .then([&](Window& w) {
        EXPECT_EQ(sel_name(w), "Item 070000a");
        EXPECT_EQ(w.control("?List").selected, 70000);  // after Item 070000, the 30000th left its place
        EXPECT_EQ(w.control("?List").row_count(), 100000);
        reads_at_most(2 * span + 1);
      })
      .key("?List", Key::Up)
      .then([&](Window&) { EXPECT_EQ(TB.Name, "Item 070000"); })
      .press("?Delete")
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").row_count(), 99999);
        EXPECT_EQ(sel_name(w), "Item 070000a");  // the row that took the deleted row's place
        EXPECT_EQ(w.control("?List").selected, 69999);
        reads_at_most(2 * span + 2);
      })
      .press("?Close");
  EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
  s.verify_done();
}

// The highlighted row is the record as it stands: right after its window was read it is
// taken from that read; a row highlighted later within the window (no rows read) is read
// again, so a change written meanwhile behind the list (as by another station) is in the
// record, though the row's cells still show it as read.
TEST_F(BrowseTest, APagedBrowseHighlightsTheRecordAsItStands) {
  add_items(30);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) { b.brw.PageThroughView = true; };
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(sel_name(w), "Item 000001");
     EXPECT_EQ(TB.Name, "Item 000001");
     EXPECT_EQ(TB.GroupNo, 1);
     klv::db::connection().exec("UPDATE TBITEM SET GroupNo = 99 WHERE ItemID = 2");
   })
      .key("?List", Key::Down)
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?List").selected, 2);
        EXPECT_EQ(TB.Name, "Item 000002");
        EXPECT_EQ(TB.GroupNo, 99);
      })
      .press("?Close");
  EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
  s.verify_done();
}

TEST_F(BrowseTest, APagedBrowseLocatesInDescendingOrders) {
  add_items(2000);  // amounts 0.01 .. 20.00 by id
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) {
    b.brw.PageThroughView = true;
    b.brw.AddSortOrder(TBITEM.KeyAmount);  // -Amount, +ItemID
    b.brw.AddLocator(klv::abc::LocatorKind::Entry, "TB:Amount");
  };
  const long span = 20 + 2 * 10;
  long read = 0;
  auto reads_at_most = [&](long most) {
    const long now = static_cast<long>(p.brw.ViewRowsRead());
    EXPECT_LE(now - read, most);
    read = now;
  };
  ScriptDriver s;
  s.then([&](Window& w) {
     p.brw.SetSort(2);  // the highlighted record stays highlighted, now the last row
     EXPECT_EQ(sel_name(w), "Item 000001");
     EXPECT_EQ(w.control("?List").selected, 2000);
     read = static_cast<long>(p.brw.ViewRowsRead());
     // A number seeks: the first row at or below it in the descending order, also for
     // a value between two stored amounts.
     p.brw.Locate(klv::rt::Value("5.005"));
     EXPECT_EQ(TB.Name, "Item 000500");
     EXPECT_EQ(w.control("?List").selected, 2000 - 500 + 1);
     reads_at_most(span + 1);
     p.brw.Locate(klv::rt::Value("99"));
     EXPECT_EQ(w.control("?List").selected, 1);
     p.brw.Locate(klv::rt::Value("0"));  // below every row: the last row
     EXPECT_EQ(sel_name(w), "Item 000001");
   })
      .click("?List", klv::ui::Key::MouseLeft, 0, 2)  // by Name
      .click("?List", klv::ui::Key::MouseLeft, 0, 2)  // descending: a text is found by halving
      .then([&](Window& w) {
        auto& l = w.control("?List");
        EXPECT_EQ(p.brw.SortColumn(), 2);
        EXPECT_TRUE(p.brw.SortDescending());
        EXPECT_EQ(klv::rt::clip(l.cell(1, 2)), "Item 002000");
        EXPECT_EQ(klv::rt::clip(l.cell(1000, 2)), "Item 001001");
        EXPECT_EQ(klv::rt::clip(l.cell(2000, 2)), "Item 000001");
        EXPECT_EQ(klv::rt::clip(l.cell(401, 2)), "Item 001600");
        p.brw.Locate(klv::rt::Value("item 0015"));
        EXPECT_EQ(sel_name(w), "Item 001599");  // the first row beginning with the text
      })
      .press("?Close");
  EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
  s.verify_done();
}

}  // namespace brwtest

namespace brwtest {

// A file-loaded browse keeps every row with its values once read: walking all rows reads
// the view no more, also when it was paging before.
TEST_F(BrowseTest, AFileLoadedBrowseKeepsEveryRow) {
  add_items(200);
  ItemBrowse p;
  p.setup = [](ItemBrowse& b) { b.brw.PageThroughView = true; };
  ScriptDriver s;
  s.key("?List", Key::PgDn)
      .then([&](Window&) {
        EXPECT_TRUE(p.brw.Paged());
        EXPECT_LT(p.brw.LoadedRows(), 200);
        p.brw.SetFileLoaded();
        EXPECT_FALSE(p.brw.Paged());
        EXPECT_EQ(TB.Name, "Item 000011");  // the highlighted record stays highlighted
        const auto* last = p.brw.Row(200);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(p.brw.LoadedRows(), 200);
        EXPECT_EQ(p.brw.LoadedFirst(), 1);
        const auto read = p.brw.ViewRowsRead();
        for (long r = 1; r <= 200; ++r) ASSERT_NE(p.brw.Row(r), nullptr);
        EXPECT_EQ(klv::rt::clip(p.brw.Row(57)->values[1].as_text()), "Item 000057");
        EXPECT_EQ(p.brw.ViewRowsRead(), read);
      })
      .press("?Close");
  EXPECT_EQ(p.Run(), klv::ui::RequestCompleted);
  s.verify_done();
}

}  // namespace brwtest
