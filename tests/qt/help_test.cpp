// The Qt driver's desktop services: help pages opened from the help folder, a plain
// message when there is none, and the text clipboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/clipboard.hpp"
#include "platform/ui/driver.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window.hpp"
#include "qt/gui.hpp"
#include "qt_helpers.hpp"

namespace {

using namespace klv;
using namespace klv::qt::test;

// One procedure asks for two topics, a page that exists and one that doesn't, so a single run
// covers both outcomes: the first must end in the recorded URLs, the second in a message box.
TEST(QtHelp, OpensThePageAtItsAnchorOrSaysHelpIsNotAvailable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // QFile creates the file but not its folder, so html has to exist before the page is opened for
  // writing.
  ASSERT_TRUE(QDir(dir.path()).mkpath("html"));
  QFile page(dir.filePath("html/AP_Vendors.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html></html>");
  page.close();

  auto* gui = qt::Gui::instance();
  gui->set_help_folder(dir.path());
  std::mutex m;
  std::vector<QUrl> opened;
  // Stands in for the desktop's opener: it records the URL and returns true, so the request counts
  // as handled and no browser starts. The lock guards the list while the hook appends to it.
  gui->open_url = [&](const QUrl& u) {
    std::lock_guard lock(m);
    opened.push_back(u);
    return true;
  };

  Procedure p([] {
    ui::current_driver().show_help("html/AP_Vendors.htm#ap_terms");
    ui::current_driver().show_help("html/AP_Missing.htm");
  });
  QMessageBox* box = nullptr;
  ASSERT_TRUE(pump_until([&] { return (box = top_level<QMessageBox>(50)) != nullptr; }));
  EXPECT_EQ(box->windowTitle(), "Help");
  EXPECT_TRUE(box->text().contains("Help is not available here"));
  EXPECT_TRUE(box->text().contains("AP_Missing.htm"));
  EXPECT_FALSE(box->text().contains(dir.path())) << "the message shows the help folder";
  // The box is answered from this thread before the wait for the procedure's end.
  box->buttons().front()->click();
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(p.error, "");

  // The Gui instance outlives this test and the hook holds references to the local list and mutex,
  // so it is taken out before they go.
  gui->open_url = nullptr;
  gui->set_help_folder({});
  // Exactly one URL: the missing page never reached the opener. The topic
  // "html/AP_Vendors.htm#ap_terms" arrives split, the part before # as a local path under the help
  // folder and "ap_terms" as the fragment.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].isLocalFile());
  EXPECT_EQ(opened[0].toLocalFile(), dir.filePath("html/AP_Vendors.htm"));
  EXPECT_EQ(opened[0].fragment(), "ap_terms");
}

// With no browser on the desktop the page is not handed to an opener that fails unseen:
// the person is told, and told which page was asked for.
TEST(QtHelp, NoProgramToShowHelpPagesIsSaidWithThePage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath("html"));
  QFile page(dir.filePath("html/AP_Vendors.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html></html>");
  page.close();
  auto* gui = qt::Gui::instance();
  gui->set_help_folder(dir.path());
  // The page is really on disk, so the message expected below can only come from this answer, not
  // from a missing file.
  gui->has_help_viewer = [] { return false; };

  Procedure p([] { ui::current_driver().show_help("html/AP_Vendors.htm#ap_terms"); });
  QMessageBox* box = nullptr;
  ASSERT_TRUE(pump_until([&] { return (box = top_level<QMessageBox>(50)) != nullptr; }));
  EXPECT_EQ(box->windowTitle(), "Help");
  EXPECT_TRUE(box->text().contains("No program to show help pages was found")) << box->text().toStdString();
  EXPECT_TRUE(box->text().contains("AP_Vendors.htm"));
  EXPECT_FALSE(box->text().contains(dir.path()));
  box->buttons().front()->click();
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(p.error, "");
  gui->has_help_viewer = nullptr;
  gui->set_help_folder({});
}

TEST(QtHelp, TheClipboardIsTheDesktops) {
  QApplication::clipboard()->setText("on the desktop");
  std::string read;
  Procedure p([&] {
    // Read before the write below; the other way round it would get back the procedure's own text
    // and prove nothing about the desktop's.
    read = ui::clipboard_text();
    ui::set_clipboard_text("from the procedure");
  });
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(read, "on the desktop");
  EXPECT_EQ(QApplication::clipboard()->text(), "from the procedure");
}

TEST(QtHelp, TheMousePositionIsInTheWindowsUnits) {
  std::atomic<bool> asked{false};
  std::optional<ui::WindowPoint> at;
  Procedure p([&] {
    ui::Window w("Mouse");
    w.add(ui::ControlKind::Button, "?Where", "Where");
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted) {
        at = ui::mouse_position(w);
        asked = true;
        // Closing the window ends the accept loop, which lets the procedure return and wait_end
        // succeed.
        w.close();
      }
    }
  });
  qt::WindowView* v = view("Mouse");
  ASSERT_NE(v, nullptr);
  const auto& u = qt::Gui::instance()->units();
  // The cursor is placed from window units: 40 across and 12 down become pixels, then a screen
  // position. The click() that follows sends no mouse movement, so the cursor is still there when
  // the procedure asks.
  QCursor::setPos(v->mapToGlobal(QPoint(u.x(40), u.y(12))));
  v->findChild<QPushButton*>("?Where")->click();
  ASSERT_TRUE(p.wait_end());
  ASSERT_TRUE(asked);
  ASSERT_TRUE(at.has_value());
  // The round trip from units to pixels and back must give exactly 40 and 12, with no rounding
  // drift.
  EXPECT_EQ(at->x, 40);
  EXPECT_EQ(at->y, 12);
}

}  // namespace
