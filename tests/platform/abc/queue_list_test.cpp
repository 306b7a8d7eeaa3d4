// A queue list through the script driver: header sort with its marks, the own order on
// Shift+click, the highlight that follows its record, and the declared colours, icons
// and styles.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/abc/form.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

using klv::abc::CellColours;
using klv::abc::Level;
using klv::ui::ControlKind;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

// Drives a sortable queue list through scripted clicks and checks its row order, header marks,
// highlight, colours, icons and styles. JobWindow::Init attaches the list, declares how it sorts
// and looks, fills the queue and opens the window. Each test lays down its script before Run, and
// the script's steps then play inside the window's event loop. Checks read the list control
// through names and headers, so they see what is shown rather than the queue itself. After Run,
// verify_done confirms that the script was used up.
struct JobRow {
  klv::rt::Text<20> Name;
  klv::rt::Long Amount = 0;
  klv::rt::Long Status = 0;  // shown as an icon
  klv::rt::ULong ID = 0;
  // The order counts: list columns 1 to 3 show Name, Amount and Status in turn. ID stands last and
  // has no column in the list format; it serves as the row key and for the own order.
  KLV_QUEUE_FIELDS(&JobRow::Name, &JobRow::Amount, &JobRow::Status, &JobRow::ID)
};

constexpr klv::rt::Long Stripe = 0xE0FFE0;
constexpr klv::rt::Long Red = 0x0000FF;

struct JobWindow : klv::abc::WindowManager {
  Window w{"Jobs"};
  klv::rt::Queue<JobRow> Jobs;
  // Members are built in declaration order, so Jobs must stay above List, which is constructed
  // from it.
  klv::abc::QueueList<JobRow> List{Jobs};
  // Counts the AfterSort calls, so a test can tell a click that sorted from one that did nothing.
  int sorted = 0;
  // Init reads this, so a test must set it before Run.
  bool ties = false;  // a fourth job with Alder's amount; Amount breaks ties by name, Z to A

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    // Name: colours; Amount: colours and a style; Status: an icon, and no header sort.
    auto& list = w.add(ControlKind::List, "?List")
                     .list_format("60L(2)|M*~Name~@s20@40R(2)|M*Y~Amount~@n6@20L(2)J~Status~@n1@");
    list.icons = {"~checkoff.ico", "~checkon.ico"};
    w.add(ControlKind::Button, "?Close", "Close");
    List.Attach(list);
    // One entry per column, in column order. NoSort in third place makes a header click on Status
    // change nothing.
    List.SetSortColumns(&JobRow::Name, &JobRow::Amount, klv::abc::NoSort);
    // The order Shift+click goes back to. By ID it gives Cedar, Alder, Birch, which is also the
    // order the rows are added in.
    List.SetOwnOrder(klv::rt::by(&JobRow::ID));
    // The key finds the highlighted record again after a sort has moved it to another row.
    List.SetRowKey(&JobRow::ID);
    // A slot of -1 sets no colour. Here column 2 gets Red in slot 0 and 0x00FF00 in slot 3, and
    // leaves slots 1 and 2 open.
    List.SetColumnColours(2, {Red, -1, -1, 0x00FF00});
    // The number n is the row's place as shown, not its record, so a sort leaves the stripe on row
    // 2 and puts another job under it. Fields not set in the returned colours let the column's own
    // show through: row 2 keeps Red in column 2.
    List.SetRowColours([](const JobRow&, long n) {
      CellColours c;
      if (n % 2 == 0) c.normal_bg = Stripe;
      return c;
    });
    // Icon numbers count from 1 in list.icons: Status 0 gives 1, the checkoff icon, and Status 1
    // gives 2, the checkon icon.
    List.SetColumnIcon(3, [](const JobRow& r) { return r.Status + 1; });
    // The limit itself is not included: 300 and 120 get style 2, while 50 gets 0.
    List.SetRowStyle([](const JobRow& r, long) { return r.Amount > 100 ? 2 : 0; });
    List.AfterSort = [this] { ++sorted; };
    // Only the first row names std::tuple. The element type is deduced from it, and the bare brace
    // lists convert to that type.
    for (auto [id, name, amount, status] : {std::tuple{1UL, "Cedar", 300L, 0L}, {2UL, "Alder", 50L, 1L}, {3UL, "Birch", 120L, 0L}}) {
      Jobs.buf.ID = id;
      Jobs.buf.Name = name;
      Jobs.buf.Amount = amount;
      Jobs.buf.Status = status;
      Jobs.add();
    }
    // Aspen ties with Alder at 50. The calls below replace the sort of column 2 and the own order
    // set above; the own order now gives Cedar, Birch, Alder, Aspen.
    if (ties) {
      Jobs.buf.ID = 4;
      Jobs.buf.Name = "Aspen";
      Jobs.buf.Amount = 50;
      Jobs.buf.Status = 0;
      Jobs.add();
      List.SetSortColumn(2, &JobRow::Amount, klv::rt::by_desc(&JobRow::Name));
      List.SetOwnOrder(klv::rt::by_desc(&JobRow::Amount), klv::rt::by(&JobRow::ID));
      // With this mark the own order counts as column 2 descending, so the next click on that
      // header sorts ascending.
      List.SetOwnOrderMark(2, true);
    }
    Open();
    return Level::Benign;
  }
  Level TakeFieldEvent() override {
    // The list sees each event first, and any level but Benign ends the handling here.
    if (const Level l = List.TakeEvent(*window); l != Level::Benign) return l;
    if (window->event() == klv::ui::Event::Accepted && window->field() == "?Close") return Level::Fatal;
    return WindowManager::TakeFieldEvent();
  }
};

using Rows = std::vector<std::string>;

Rows names(Window& w) {
  Rows out;
  auto& list = w.control("?List");
  for (long r = 1; r <= list.row_count(); ++r) out.push_back(klv::rt::clip(list.cell(r, 1)));
  return out;
}
// A column without a header gives an empty string, so positions in the result still match the
// columns.
Rows headers(Window& w) {
  Rows out;
  for (const auto& c : w.control("?List").format.columns) out.push_back(c.header.value_or(""));
  return out;
}

// Names and amounts rise together (50, 120, 300), so both columns give the same row orders; the
// header marks and SortColumn tell the cases apart.
TEST(QueueList, HeaderClicksSortAscendingDescendingAscendingAndMarkTheHeader) {
  struct Case {
    int column;
    Rows ascending, descending;
    Rows plus, minus;
  } cases[] = {
      {1, {"Alder", "Birch", "Cedar"}, {"Cedar", "Birch", "Alder"}, {"Name[+]", "Amount", "Status"}, {"Name[-]", "Amount", "Status"}},
      {2, {"Alder", "Birch", "Cedar"}, {"Cedar", "Birch", "Alder"}, {"Name", "Amount[+]", "Status"}, {"Name", "Amount[-]", "Status"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // A new window for each case, so no sort, mark or count carries over.
    JobWindow job;
    ScriptDriver script;
    // Before a click the rows stand as added. Row 0 in the clicks below means the header.
    script.then([](Window& w) { EXPECT_EQ(names(w), (Rows{"Cedar", "Alder", "Birch"})); })
        .click("?List", Key::MouseLeft, 0, c.column)
        .then([&](Window& w) {
          EXPECT_EQ(names(w), c.ascending);
          EXPECT_EQ(headers(w), c.plus);
          EXPECT_EQ(job.List.SortColumn(), c.column);
          EXPECT_FALSE(job.List.SortDescending());
        })
        .click("?List", Key::MouseLeft, 0, c.column)
        .then([&](Window& w) {
          EXPECT_EQ(names(w), c.descending);
          EXPECT_EQ(headers(w), c.minus);
        })
        .click("?List", Key::MouseLeft, 0, c.column)
        .then([&](Window& w) {
          EXPECT_EQ(names(w), c.ascending);
          EXPECT_EQ(headers(w), c.plus);
          EXPECT_EQ(job.sorted, 3);
        })
        .press("?Close");
    job.Run();
    script.verify_done();
  }
}

TEST(QueueList, ShiftClickRestoresTheOwnOrderAndTheHighlightFollowsItsRecord) {
  JobWindow job;
  ScriptDriver script;
  script.select_row("?List", 2)  // Alder
      .click("?List", Key::MouseLeft, 0, 2)
      .then([](Window& w) {
        EXPECT_EQ(names(w), (Rows{"Alder", "Birch", "Cedar"}));
        // Alder has the lowest amount, so its highlight moves from row 2 to row 1.
        EXPECT_EQ(w.control("?List").selected, 1);
      })
      .click("?List", Key::MouseLeft, 0, 3)  // Status does not sort
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (Rows{"Alder", "Birch", "Cedar"}));
        EXPECT_EQ(headers(w), (Rows{"Name", "Amount[+]", "Status"}));
        // Still 1 from the Amount click: the Status click did not sort.
        EXPECT_EQ(job.sorted, 1);
      })
      .select_row("?List", 3)  // Cedar
      .click("?List", Key::ShiftMouseLeft, 0, 1)
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (Rows{"Cedar", "Alder", "Birch"}));
        EXPECT_EQ(headers(w), (Rows{"Name", "Amount", "Status"}));
        EXPECT_EQ(w.control("?List").selected, 1);
        // Zero means that no column is in charge, as this own order declares no mark.
        EXPECT_EQ(job.List.SortColumn(), 0);
      })
      .press("?Close");
  job.Run();
  script.verify_done();
}

TEST(QueueList, ATieBreakOrdersWhatTheColumnLeavesEqualAndTheOwnOrderKeepsItsMark) {
  JobWindow job;
  job.ties = true;
  ScriptDriver script;
  // The mark shows from the start, though the rows still stand as added, with Birch third; the own
  // order would have Alder there.
  script.then([](Window& w) { EXPECT_EQ(headers(w), (Rows{"Name", "Amount[-]", "Status"})); })
      .select_row("?List", 3)                // Birch
      .click("?List", Key::MouseLeft, 0, 2)  // marked descending: now ascending
      .then([](Window& w) {
        EXPECT_EQ(names(w), (Rows{"Aspen", "Alder", "Birch", "Cedar"}));
        EXPECT_EQ(headers(w), (Rows{"Name", "Amount[+]", "Status"}));
        EXPECT_EQ(w.control("?List").selected, 3);
      })
      .click("?List", Key::MouseLeft, 0, 2)
      .then([](Window& w) {
        // The tie-break keeps its own direction.
        EXPECT_EQ(names(w), (Rows{"Cedar", "Birch", "Aspen", "Alder"}));
        // Amount is reversed but the tie-break is not, so Aspen stays ahead of Alder while Birch
        // moves from row 3 to row 2.
        EXPECT_EQ(w.control("?List").selected, 2);
      })
      .select_row("?List", 3)  // Aspen
      .click("?List", Key::ShiftMouseLeft, 0, 1)
      .then([&](Window& w) {
        EXPECT_EQ(names(w), (Rows{"Cedar", "Birch", "Alder", "Aspen"}));
        EXPECT_EQ(headers(w), (Rows{"Name", "Amount[-]", "Status"}));
        // The own order breaks the tie by ID, 2 before 4, so Aspen goes from row 3 to row 4.
        EXPECT_EQ(w.control("?List").selected, 4);
        EXPECT_EQ(job.List.SortColumn(), 2);
        EXPECT_TRUE(job.List.SortDescending());
      })
      .click("?List", Key::MouseLeft, 0, 2)
      .then([](Window& w) {
        EXPECT_EQ(names(w), (Rows{"Aspen", "Alder", "Birch", "Cedar"}));
        EXPECT_EQ(headers(w)[1], "Amount[+]");
        EXPECT_EQ(w.control("?List").selected, 1);
      })
      .press("?Close");
  job.Run();
  script.verify_done();
}

TEST(QueueList, DeclaredColoursIconsAndStylesFollowTheRowsAsShown) {
  JobWindow job;
  ScriptDriver script;
  script
      .then([](Window& w) {
        auto& l = w.control("?List");
        // Row 1 Cedar: column 1 has no colours; column 2 its own; row 2 striped over both.
        EXPECT_EQ(l.cell_colour(1, 1, 0), -1);
        EXPECT_EQ(l.cell_colour(1, 1, 1), -1);
        EXPECT_EQ(l.cell_colour(1, 2, 0), Red);
        EXPECT_EQ(l.cell_colour(1, 2, 3), 0x00FF00);
        // Slot 1 is the normal background that SetRowColours fills.
        EXPECT_EQ(l.cell_colour(2, 1, 1), Stripe);
        EXPECT_EQ(l.cell_colour(2, 2, 1), Stripe);
        EXPECT_EQ(l.cell_colour(2, 2, 0), Red);
        EXPECT_EQ(l.cell_icon(1, 3), "~checkoff.ico");
        EXPECT_EQ(l.cell_icon(2, 3), "~checkon.ico");
        EXPECT_EQ(l.cell_style(1, 2), 2);
        EXPECT_EQ(l.cell_style(2, 2), 0);
        // The values read past the declared fields.
        EXPECT_EQ(l.row_text(2), "Alder | 50 | 1");
        EXPECT_EQ(l.row_text(3), "Birch | 120 | 0");
      })
      .click("?List", Key::MouseLeft, 0, 1)  // Alder, Birch, Cedar
      .then([](Window& w) {
        auto& l = w.control("?List");
        // The stripe stays with row 2, while icon and style travel with their jobs: Alder's
        // checkon icon to row 1, Cedar's style to row 3.
        EXPECT_EQ(l.cell_colour(1, 1, 1), -1);
        EXPECT_EQ(l.cell_colour(2, 1, 1), Stripe);
        EXPECT_EQ(l.cell_icon(1, 3), "~checkon.ico");
        EXPECT_EQ(l.cell_style(3, 2), 2);
      })
      .press("?Close");
  job.Run();
  script.verify_done();
}

}  // namespace
