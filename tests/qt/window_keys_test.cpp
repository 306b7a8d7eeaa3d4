// The library's windows under the keyboard alone: the box a window's button brings up takes
// the keys as it opens (Enter answers it, not the button behind it once more), and F10
// saves a form as its OK button does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "qt_helpers.hpp"
#include "window_procedures.hpp"

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/interchange/Export.hpp"

namespace klv::qt::test {
namespace {

namespace fs = std::filesystem;

// The visible message boxes.
int boxes_shown() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
  return n;
}

// The export of the tagged orders, typed and proceeded with Enter: the completion box
// keeps the keyboard, so the next Enter answers it; the file is written once and one box
// shows, with the export window's title.
TEST(LibraryWindowKeys, EnterAnswersTheExportsCompletionBoxNotProceedAgain) {
  DemoDesk desk(3, 0);
  ASSERT_TRUE(desk.signed_in());
  const std::string opener = desk.file("opener.sh"), opened = desk.file("opened.txt");
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  const std::string before = klvap::ShellOpener();
  klvap::SetShellOpener(opener);
  const std::string target = desk.file("orders.txt");
  Procedure p([] { klvap::interchange::ExportPO(); });
  WindowView* v = view("Purchase Order Export");
  ASSERT_NE(v, nullptr);
  auto* entry = v->findChild<QLineEdit*>("?ExportFilename");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(take_focus(entry));
  QTest::keyClicks(entry, QString::fromStdString(target));
  QTest::keyClick(entry, Qt::Key_Return);
  QMessageBox* box = top_level<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().startsWith("Export Process Complete")) << box->text().toStdString();
  EXPECT_EQ(box->windowTitle(), "Purchase Order Export");
  EXPECT_TRUE(box->grab().save(screenshot_path("export_complete_box.png")));
  // The desktop gives the keyboard back to the export window (the program it opened for the
  // file closes): the box takes it again, and the keys go where the keyboard is.
  pump(300);
  v->activateWindow();
  pump(300);
  QWidget* keys = QApplication::focusWidget();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->window(), box) << "the keyboard stayed with " << keys->window()->windowTitle().toStdString();
  QTest::keyClick(keys, Qt::Key_Return);
  ASSERT_TRUE(pump_until([] { return boxes_shown() == 0; }, 3000)) << "the box is still open";
  pump(500);
  EXPECT_EQ(boxes_shown(), 0) << "another box came";
  std::ifstream in(opened);
  std::string line;
  int opens = 0;
  while (std::getline(in, line)) ++opens;
  EXPECT_EQ(opens, 1) << "the file was written and opened again";
  Gui::instance()->close_down();
  ASSERT_TRUE(p.wait_end());
  klvap::SetShellOpener(before);
}

}  // namespace
}  // namespace klv::qt::test
