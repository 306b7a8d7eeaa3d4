// Drags out of the application under the Qt driver: a press on a list is a drag once it
// moves past Qt's drag distance with the button held, and a drag out offers its files as
// URLs and its text as plain text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTableView>
#include <QUrl>
#include <memory>

#include "platform/ui/drag_out.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;
using ui::Event;

TEST(QtDragOut, TheMimeDataOffersTheFileAsAUrlAndItsPathAsText) {
  // The test takes ownership of the raw pointer that outgoing_mime returns.
  std::unique_ptr<QMimeData> mime(outgoing_mime(ui::OutgoingDrag{"/tmp/drag 1/scan.pdf", {"/tmp/drag 1/scan.pdf"}}));
  ASSERT_TRUE(mime->hasUrls());
  ASSERT_EQ(mime->urls().size(), 1);
  EXPECT_EQ(mime->urls()[0], QUrl::fromLocalFile("/tmp/drag 1/scan.pdf"));
  // QUrl's default string form is decoded for reading, so the space in "drag 1" appears as a
  // space, not as %20.
  EXPECT_EQ(mime->urls()[0].toString(), "file:///tmp/drag 1/scan.pdf");
  EXPECT_TRUE(mime->hasFormat("text/uri-list"));
  EXPECT_EQ(mime->text(), "/tmp/drag 1/scan.pdf");
  EXPECT_TRUE(mime->hasFormat("text/plain"));
}

// Delivers the event synchronously and leaves the real pointer alone. A move names no button as
// its cause, so the button still down during a drag is told only by held; a release passes
// NoButton there.
void mouse(QWidget* on, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, at, on->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                Qt::NoModifier);
  QApplication::sendEvent(on, &e);
}

TEST(QtDragOut, APressIsADragOnlyWhenItMovesPastTheDragDistance) {
  Log log;
  Procedure p([&] {
    ui::Window w("Drag Out");
    auto rows = std::make_shared<ui::RowsSource>();
    for (const char* s : {"/tmp/a.pdf", "/tmp/b.pdf"}) rows->rows.push_back({rt::Value(s)});
    auto& list = w.add(ControlKind::List, "?Files").list_format("120L(2)~File~@s40@").rows(rows);
    w.add(ControlKind::Button, "?Close", "Close");
    // The handler needs the earlier procedure, which is known only once subclass returns, so it
    // captures a shared holder that is filled afterwards.
    auto previous = std::make_shared<ui::ControlProc>();
    *previous = ui::subclass(list, [previous](ui::Control& c, const ui::ControlMessage& m) -> long {
      // Posting Accepted brings the loop below to drag_detect; the message still goes on to the
      // earlier procedure.
      if (m.button == ui::Key::MouseLeft) c.window().post(Event::Accepted, c);
      return ui::call_control_proc(*previous, c, m);
    });
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?Files")
        log.add(std::string("detect ") + (ui::drag_detect(list) ? "drag" : "click"));
      if (w.event() == Event::Accepted && w.field() == "?Close") w.post(Event::CloseWindow);
    }
  });
  WindowView* v = view("Drag Out");
  ASSERT_NE(v, nullptr);
  auto* table = static_cast<QTableView*>(v->widget("?Files"));
  // An item view takes its mouse events on the viewport, and visualRect gives its coordinates
  // there.
  QWidget* port = table->viewport();
  const QPoint first = table->visualRect(table->model()->index(0, 0)).center();
  const QPoint second = table->visualRect(table->model()->index(1, 0)).center();

  mouse(port, QEvent::MouseButtonPress, first, Qt::LeftButton);
  mouse(port, QEvent::MouseButtonRelease, first, Qt::NoButton);
  // Waiting for the first answer keeps the two presses apart.
  ASSERT_TRUE(pump_until([&] { return log.has("detect click"); })) << log.text();

  mouse(port, QEvent::MouseButtonPress, second, Qt::LeftButton);
  // With a drag distance of 10, this moves 15 pixels sideways, staying at the row's height.
  mouse(port, QEvent::MouseMove, second + QPoint(QApplication::startDragDistance() + 5, 0), Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return log.has("detect drag"); })) << log.text();
  // The release waits until the drag is logged, so the button is held throughout the detection.
  mouse(port, QEvent::MouseButtonRelease, second, Qt::NoButton);

  QTest::mouseClick(v->findChild<QPushButton*>("?Close"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  // The exact list also catches a press that was detected twice.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"detect click", "detect drag"}));
}

}  // namespace
}  // namespace klv::qt::test
