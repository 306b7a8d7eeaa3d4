// A browse whose tags live in an id queue shared with the program (as TAGQUE): tags made
// by key and mouse, tag all and untag all, through a refresh and a header sort, are the
// queue's rows; they outlive the window, and another browse over the queue shows them.
#include "browse_fixture.hpp"

#include "platform/rt/queue.hpp"

namespace brwtest {

namespace Key = klv::ui::Key;
using klv::ui::ScriptDriver;
using klv::ui::Window;

namespace {

struct IdRow {
  Long TAGID = 0;
  static constexpr auto fields() { return klv::rt::queue_fields(&IdRow::TAGID); }
};

std::vector<Long> held(const klv::rt::Queue<IdRow>& q) {
  std::vector<Long> out;
  for (const IdRow& r : q) out.push_back(r.TAGID);
  return out;
}

// The tag column's icons, top to bottom, and the ids shown.
std::vector<std::string> icons(Window& w) {
  std::vector<std::string> out;
  auto& l = w.control("?List");
  for (long r = 1; r <= l.row_count(); ++r) out.push_back(l.cell_icon(r, 4));
  return out;
}

std::vector<std::string> ids(Window& w) {
  std::vector<std::string> out;
  auto& l = w.control("?List");
  for (long r = 1; r <= l.row_count(); ++r) out.push_back(klv::rt::trim(l.cell(r, 1)));
  return out;
}

const std::string on = "~checkon.ico", off = "~checkoff.ico";

}  // namespace

TEST_F(BrowseTest, TagsKeptInASharedIdQueueFollowKeysClicksRefreshesAndSorts) {
  for (const char* n : {"d", "c", "b", "a"}) add_item(n);  // ids 1..4; by name a=4 b=3 c=2 d=1
  klv::rt::Queue<IdRow> tags;
  for (const bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "paged through the view" : "indexed");
    tags.free();
    ItemBrowse p;
    p.setup = [&](ItemBrowse& b) {
      b.brw.PageThroughView = paged;
      b.brw.SetTagging("TB:ItemID", TBITEM.KeyItemID, 4, 1, 2);
      b.brw.SetTagQueue(tags, &IdRow::TAGID);
    };
    ScriptDriver s;
    s.select_row("?List", "b")
        .key("?List", Key::Space)
        .then([&](Window& w) {
          EXPECT_EQ(held(tags), (std::vector<Long>{3}));
          EXPECT_EQ(icons(w), (std::vector<std::string>{off, on, off, off}));
        })
        .click("?List", Key::MouseLeft, 4, 4)  // d, id 1
        .click("?List", Key::MouseLeft, 1, 4)  // a, id 4
        .then([&](Window&) { EXPECT_EQ(held(tags), (std::vector<Long>{1, 3, 4})); })
        .click("?List", Key::MouseLeft, 1, 4)  // a again: off
        .click("?List", Key::MouseLeft, 2, 2)  // outside the tag column: nothing
        .then([&](Window& w) {
          EXPECT_EQ(held(tags), (std::vector<Long>{1, 3}));
          p.brw.ResetQueue(true);  // a refresh reads the tags from the queue
          EXPECT_EQ(icons(w), (std::vector<std::string>{off, on, off, on}));
        })
        .click("?List", Key::MouseLeft, 0, 1)  // the ID header: sorted by id
        .then([&](Window& w) {
          EXPECT_EQ(ids(w), (std::vector<std::string>{"1", "2", "3", "4"}));
          EXPECT_EQ(icons(w), (std::vector<std::string>{on, off, on, off}));
          EXPECT_EQ(held(tags), (std::vector<Long>{1, 3}));
          // Tags made by other code are the browse's too (after the next read).
          tags.buf.TAGID = 2;
          tags.add();
          p.brw.ResetQueue(true);
          EXPECT_EQ(icons(w), (std::vector<std::string>{on, on, on, off}));
          EXPECT_EQ(p.brw.Tagged(), (std::vector<Value>{Value(1), Value(2), Value(3)}));
          p.brw.UntagAll();
          EXPECT_TRUE(held(tags).empty());
          EXPECT_EQ(icons(w), (std::vector<std::string>{off, off, off, off}));
          p.brw.TagAll();
          EXPECT_EQ(held(tags), (std::vector<Long>{1, 2, 3, 4}));
          EXPECT_EQ(p.brw.TagCount(), 4);
          p.brw.ReverseTags();
          EXPECT_TRUE(held(tags).empty());
        })
        .select_row("?List", "c")
        .key("?List", Key::Space)
        .press("?Close");
    p.Run();
    s.verify_done();
    // The tags outlive the window: the queue keeps them for the next steps.
    EXPECT_EQ(held(tags), (std::vector<Long>{2}));
  }

  // Another browse over the same queue shows them and walks them in id order.
  tags.buf.TAGID = 4;
  tags.add();  // out of order: added by plain position
  ItemBrowse q;
  q.setup = [&](ItemBrowse& b) {
    b.brw.SetTagging("TB:ItemID", TBITEM.KeyItemID, 4, 1, 2);
    b.brw.SetTagQueue(tags, &IdRow::TAGID);
  };
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(icons(w), (std::vector<std::string>{on, off, on, off}));  // a (4), c (2)
     std::vector<std::string> seen;
     EXPECT_EQ(q.brw.ForEachTagged([&] { seen.push_back(std::string(klv::rt::clip(TB.Name))); }), 2);
     EXPECT_EQ(seen, (std::vector<std::string>{"c", "a"}));
   })
      .select_row("?List", "a")
      .key("?List", Key::Space)  // found though out of order, and untagged
      .then([&](Window&) { EXPECT_EQ(held(tags), (std::vector<Long>{2})); })
      .press("?Close");
  q.Run();
  s.verify_done();
}

}  // namespace brwtest
