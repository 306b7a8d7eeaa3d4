// A picture the procedure has fitted into a box (the vendor form's attachment preview) stands
// at the x and y the procedure gave it, measured from the box's corner, in a form laid out
// for itself; without a box it stands where the layout puts it.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <atomic>

#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;
using ui::Event;

TEST(QtFramedPicture, StandsAtItsPlaceInTheBoxItWasFittedInto) {
  QTemporaryDir dir;
  const QString file = dir.filePath("tall.png");
  QImage tall(100, 200, QImage::Format_RGB32);
  tall.fill(Qt::darkCyan);
  ASSERT_TRUE(tall.save(file));
  std::atomic<int> step{0};
  Procedure p([&] {
    ui::Window w("Attachments");
    auto rows = std::make_shared<ui::RowsSource>();
    rows->rows.push_back({rt::Value("Certificate")});
    w.add(ControlKind::List, "?List").list_format("120L(2)|M~Caption~@s50@").rows(rows);
    w.add(ControlKind::Image, "?Picture", file.toStdString());
    w.add(ControlKind::Button, "?Fit", "&Fit");
    w.add(ControlKind::Button, "?Unfit", "&Unfit");
    while (w.accept()) {
      if (w.event() != Event::Accepted) continue;
      auto& pic = w.control("?Picture");
      if (w.field() == "?Fit") {
        // A box of 184 by 176 units at (232, 36): a 2:1 tall picture fitted into it,
        // 40 units high, centred across the box and lower down.
        pic.frame = {232, 36, 184, 176};
        pic.place(232 + 82, 36 + 30, 20, 40);
        w.display("?Picture");
        step = 1;
      } else if (w.field() == "?Unfit") {
        pic.frame = {};
        w.display("?Picture");
        step = 2;
      }
    }
  });
  WindowView* v = view("Attachments");
  ASSERT_NE(v, nullptr);
  auto* label = qobject_cast<QLabel*>(v->widget("?Picture"));
  ASSERT_NE(label, nullptr);
  // Room below the list for the picture to stand lower down.
  v->resize(v->width() + 200, v->height() + 300);
  pump(100);
  QMetaObject::invokeMethod(v->widget("?Fit"), "click");
  ASSERT_TRUE(pump_until([&] { return step.load() == 1 && label->contentsMargins().left() > 0; }));
  pump(100);
  QMetaObject::invokeMethod(v->widget("?Fit"), "click");  // once more, with the box's room known
  pump(200);
  const DialogUnits& u = Gui::instance()->units();
  EXPECT_EQ(label->contentsMargins().left(), u.x(82));
  EXPECT_GT(label->contentsMargins().top(), 0);
  EXPECT_LE(label->contentsMargins().top(), u.y(30));
  EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_NEAR(static_cast<double>(label->pixmap().height()) / label->pixmap().width(), 2.0, 0.05);

  QMetaObject::invokeMethod(v->widget("?Unfit"), "click");
  ASSERT_TRUE(pump_until([&] { return step.load() == 2 && label->contentsMargins().left() == 0; }));
  EXPECT_EQ(label->contentsMargins().top(), 0);
  v->close();
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
