// A control's own press procedure in front of the window system's, and drags out of the
// application as the script driver plays them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialogs.hpp"
#include "platform/ui/drag_out.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace {

using namespace klv::ui;

std::shared_ptr<RowsSource> Rows(const std::vector<std::string>& texts) {
  auto s = std::make_shared<RowsSource>();
  for (const auto& t : texts) s->rows.push_back({klv::rt::Value(t)});
  return s;
}

// Escape cancels, the left button still down goes on, released drops; every question kept.
struct RecordingSource : DropSource {
  std::vector<std::string> asked;
  DragStep query_continue(bool escape, bool down) override {
    asked.push_back(std::string(escape ? "esc" : "-") + (down ? " down" : " up"));
    if (escape) return DragStep::Cancel;
    return down ? DragStep::Continue : DragStep::Drop;
  }
};

// A window whose list hands each left press to the procedure as Accepted (then on to the
// window system), and drags the highlighted row's text out when the press is a drag.
struct DragWindow {
  std::vector<std::string> log;
  std::vector<DragResult> results;
  RecordingSource source;
  bool hand_on = true;

  void run() {
    Window w("Files");
    auto& list = w.add(ControlKind::List, "?Files").list_format("80L(2)~File~@s40@");
    list.source = Rows({"/tmp/a.pdf", "/tmp/b.txt"});
    w.add(ControlKind::Button, "?Close", "Close");
    auto previous = std::make_shared<ControlProc>();
    *previous = subclass(list, [this, previous](Control& c, const ControlMessage& m) -> long {
      if (m.button == Key::MouseLeft) c.window().post(Event::Accepted, c);
      return hand_on ? call_control_proc(*previous, c, m) : 0;
    });
    while (w.accept()) {
      if (w.event() == Event::NewSelection && w.field() == "?Files") log.push_back("select " + std::to_string(list.selected));
      if (w.event() == Event::Accepted && w.field() == "?Files") {
        if (!drag_detect(list)) {
          log.push_back("press");
          continue;
        }
        const std::string path = klv::rt::clip(list.cell(list.selected, 1));
        results.push_back(drag_out(list, OutgoingDrag{path, {path}}, source));
      }
      if (w.event() == Event::Accepted && w.field() == "?Close") w.post(Event::CloseWindow);
    }
  }
};

TEST(DragOut, APressReachesTheControlsProcedureBeforeTheWindowSystems) {
  ScriptDriver script;
  DragWindow win;
  script.select_row("?Files", 2).press("?Close");
  win.run();
  script.verify_done();
  // The procedure's Accepted comes first, the selection the window system makes after it.
  EXPECT_EQ(win.log, (std::vector<std::string>{"press", "select 2"}));

  // A procedure that keeps the press: the window system never sees it.
  ScriptDriver kept;
  DragWindow still;
  still.hand_on = false;
  kept.select_row("?Files", 2).press("?Close");
  still.run();
  EXPECT_EQ(still.log, (std::vector<std::string>{"press"}));
}

TEST(DragOut, DroppedOrCancelledAsTheDropSourceAnswers) {
  ScriptDriver script;
  DragWindow win;
  script.drag_out("?Files", 2).drag_out("?Files", 1, false).press("?Close");
  win.run();
  script.verify_done();
  ASSERT_EQ(script.dragged_out.size(), 2u);
  EXPECT_EQ(script.dragged_out[0].first.text, "/tmp/b.txt");
  EXPECT_EQ(script.dragged_out[0].first.files, std::vector<std::string>{"/tmp/b.txt"});
  EXPECT_EQ(script.dragged_out[0].second, DragResult::Dropped);
  EXPECT_EQ(script.dragged_out[1].first.text, "/tmp/a.pdf");
  EXPECT_EQ(script.dragged_out[1].second, DragResult::Cancelled);
  EXPECT_EQ(win.results, (std::vector<DragResult>{DragResult::Dropped, DragResult::Cancelled}));
  EXPECT_EQ(win.source.asked, (std::vector<std::string>{"- down", "- up", "- down", "esc down"}));
  const std::string t = script.transcript_text();
  EXPECT_NE(t.find("drag out ?Files \"/tmp/b.txt\" -> dropped"), std::string::npos) << t;
  EXPECT_NE(t.find("drag out ?Files \"/tmp/a.pdf\" -> cancelled"), std::string::npos) << t;
}

TEST(DragOut, APressNobodyTakesAsADragFailsTheScript) {
  ScriptDriver script;
  script.drag_out("?Files", 1).press("?Close");
  Window w("Files");
  auto& list = w.add(ControlKind::List, "?Files").list_format("80L(2)~File~@s40@");
  list.source = Rows({"/tmp/a.pdf"});
  w.add(ControlKind::Button, "?Close", "Close");
  EXPECT_THROW(
      {
        while (w.accept())
          if (w.event() == Event::Accepted && w.field() == "?Close") w.post(Event::CloseWindow);
      },
      ScriptError);
}

}  // namespace
