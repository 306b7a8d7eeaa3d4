// The hand-over between the GUI thread and a procedure's thread at the very end of the
// procedure: the last answer or the last action wakes the procedure, which then returns and
// destroys its driver while the GUI thread may still be inside the hand-over. Run many
// times so a thread checker sees every interleaving it can.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

QMessageBox* box_saying(const QString& text) {
  QMessageBox* found = nullptr;
  pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text() == text) found = b;
    return found != nullptr;
  });
  return found;
}

TEST(QtHandOver, TheLastAnswerOfAProcedureReachesItBeforeItsDriverGoes) {
  for (int round = 0; round < 40; ++round) {
    const QString text = QString("Round %1").arg(round);
    int answer = 0;
    Procedure p([&answer, text] {
      answer = ui::message(text.toStdString(), "Hand-over", ui::MessageIcon::Question, "&Yes|&No");
    });
    QMessageBox* box = box_saying(text);
    ASSERT_NE(box, nullptr) << round;
    box->buttons().front()->click();
    ASSERT_TRUE(p.wait_end()) << round;
    EXPECT_EQ(answer, 1) << round;
    EXPECT_EQ(p.error, "");
  }
}

TEST(QtHandOver, TheLastActionOnAWindowReachesTheProcedureBeforeItsDriverGoes) {
  for (int round = 0; round < 40; ++round) {
    const std::string title = "Hand-over " + std::to_string(round);
    bool pressed = false;
    Procedure p([&pressed, title] {
      ui::Window w(title);
      w.add(ui::ControlKind::Button, "?OK", "&OK");
      while (w.accept())
        if (w.event() == ui::Event::Accepted) {
          pressed = true;
          w.post(ui::Event::CloseWindow);
        }
    });
    WindowView* v = view(title.c_str());
    ASSERT_NE(v, nullptr) << round;
    v->findChild<QPushButton*>("?OK")->click();
    ASSERT_TRUE(p.wait_end()) << round;
    EXPECT_TRUE(pressed) << round;
  }
}

}  // namespace
}  // namespace klv::qt::test
