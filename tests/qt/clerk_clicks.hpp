#pragma once
// What a clerk does on the test's desktop, as the Qt tests of whole procedures do it: a
// picture of the whole screen, a message box answered by its button, a window's button
// clicked and a list's row clicked, each once the window has caught up with its procedure.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include "qt_helpers.hpp"

namespace klv::qt::test {

// The whole 1280x800 desktop kept as the picture `name`.
inline void picture(const char* name) {
  EXPECT_TRUE(screen_picture().save(screenshot_path(name))) << name;
}

// Clicks the button of the visible message box whose text holds `words`; false when no
// such box came.
inline bool answer_box(const char* words, const char* button) {
  QMessageBox* box = nullptr;
  if (!pump_until([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text().contains(words)) box = b;
        return box != nullptr;
      }))
    return false;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == button) {
      b->click();
      return true;
    }
  return false;
}

// Clicks the button of the window that shows with this title.
inline bool press(const char* title, const char* equate) {
  WindowView* v = view(title);
  if (v == nullptr || !pump_until([] { return Gui::instance()->caught_up(); })) return false;
  auto* b = qobject_cast<QAbstractButton*>(v->widget(equate));
  if (b == nullptr || !pump_until([&] { return b->isEnabled(); }, 5000)) return false;
  QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

// Selects the row of the window's list that shows `text` in a cell.
inline bool select_row(const char* title, const char* equate, const QString& text) {
  WindowView* v = view(title);
  if (v == nullptr) return false;
  auto* list = qobject_cast<QTableView*>(v->widget(equate));
  if (list == nullptr || !pump_until([] { return Gui::instance()->caught_up(); })) return false;
  for (int r = 0; r < list->model()->rowCount(); ++r)
    for (int c = 0; c < list->model()->columnCount(); ++c)
      if (list->model()->index(r, c).data().toString().trimmed() == text) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(r, c)).center());
        return pump_until([] { return Gui::instance()->caught_up(); });
      }
  return false;
}

}  // namespace klv::qt::test
