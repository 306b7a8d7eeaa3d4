// A combo's list popping up reaches the window as DroppedDown, and a picture the procedure
// has sized is shown at that size in a form laid out for itself.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <atomic>

#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;
using ui::Event;

TEST(QtComboPicture, TheListPoppingUpRaisesDroppedDown) {
  rt::Text<30> category;
  std::atomic<int> dropped{0};
  Procedure p([&] {
    ui::Window w("Combo");
    w.add(ControlKind::Prompt, "?Category:Prompt", "&Category:");
    w.add(ControlKind::Combo, "?Category").bind(rt::ref(category)).pict("@s30").choices("Subcontractor|Supplier");
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    while (w.accept())
      if (w.event() == Event::DroppedDown && w.field() == "?Category") ++dropped;
  });
  WindowView* v = view("Combo");
  ASSERT_NE(v, nullptr);
  auto* cb = qobject_cast<QComboBox*>(v->widget("?Category"));
  ASSERT_NE(cb, nullptr);
  cb->showPopup();
  EXPECT_TRUE(pump_until([&] { return dropped.load() == 1; }));
  cb->hidePopup();
  v->close();
  ASSERT_TRUE(p.wait_end());
}

TEST(QtComboPicture, ASizedPictureIsShownAtItsSizeNotItsOwn) {
  QTemporaryDir dir;
  const QString file = dir.filePath("wide.png");
  QImage big(800, 400, QImage::Format_RGB32);
  big.fill(Qt::darkCyan);
  ASSERT_TRUE(big.save(file));
  std::atomic<bool> sized{false};
  Procedure p([&] {
    ui::Window w("Preview");
    w.add(ControlKind::Prompt, "?Name:Prompt", "&Name:");
    w.add(ControlKind::Image, "?Picture", file.toStdString());
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    w.add(ControlKind::Button, "?Fit", "&Fit");
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?Fit") {
        w.control("?Picture").place(10, 20, 60, 30);  // what a fitting routine computes
        w.display("?Picture");
        sized = true;
      }
    }
  });
  WindowView* v = view("Preview");
  ASSERT_NE(v, nullptr);
  auto* label = qobject_cast<QLabel*>(v->widget("?Picture"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->pixmap().width(), 800);  // no size given: its own
  QMetaObject::invokeMethod(qobject_cast<QWidget*>(v->widget("?Fit")), "click");
  ASSERT_TRUE(pump_until([&] { return sized.load() && label->pixmap().width() < 800; }));
  // Scaled to the given box, keeping its shape (2:1 fits the width of 60 units).
  EXPECT_NEAR(static_cast<double>(label->pixmap().width()) / label->pixmap().height(), 2.0, 0.05);
  EXPECT_LT(label->pixmap().width(), 400);
  v->close();
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
