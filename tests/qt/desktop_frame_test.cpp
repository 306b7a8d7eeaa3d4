// The main window as the program's frame: access letters on every menu, the toolbar, the
// status bar, About, no internal names, and a size that opens sensibly and is remembered.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QUrl>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include "host/desktop/desktop.hpp"
#include "qt/gui.hpp"
#include "qt_helpers.hpp"

namespace klv::host {
namespace {

// Fills the registry with four procedures in three groups. Their run functions are empty because
// the tests here read captions and never start a procedure. DeactivateVendors is there as an entry
// the menus must offer and the toolbar must leave out.
void three_areas(ProcedureRegistry& r) {
  r.add({"BrowseAPVendor", "Vendors", "&Vendors", [] {}});
  r.add({"DeactivateVendors", "Vendors", "&Deactivate Vendors", [] {}});
  r.add({"CheckOptions", "Checks", "&Print Checks / Post Hand Payments", [] {}});
  r.add({"BrowsePOMaster", "Purchasing", "Purchase &Orders", [] {}});
}

// Every text the window shows a person: menus, their items, the toolbar, the list.
QStringList shown_texts(MainWindow& m) {
  QStringList out;
  for (QAction* a : m.menuBar()->actions()) {
    out << a->text();
    if (a->menu())
      for (QAction* item : a->menu()->actions()) out << item->text() << item->toolTip() << item->statusTip();
  }
  for (QToolBar* t : m.findChildren<QToolBar*>())
    for (QAction* a : t->actions()) out << a->text() << a->toolTip();
  // The list is found by its object name, "procedures", so the window must keep that name.
  auto* tree = m.findChild<QTreeWidget*>("procedures");
  // The iterator visits group rows and the procedures under them alike, and *it turns null after
  // the last one.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    for (int c = 0; c < tree->columnCount(); ++c) out << (*it)->text(c) << (*it)->toolTip(c);
  out << m.findChild<QLabel*>("status")->text() << m.windowTitle();
  return out;
}

TEST(DesktopFrame, MenusHaveAccessLettersAndNoInternalNameIsShown) {
  ProcedureRegistry registry;
  three_areas(registry);
  MainWindow m(*qt::Gui::instance(), registry, "Demo Construction", "ADM");
  QStringList menus;
  QString letters;
  for (QAction* a : m.menuBar()->actions()) {
    menus << a->text();
    // indexOf answers -1 when there is no "&". The ASSERT then ends the test, since amp + 1 would
    // be 0 and the caption's first character would pass for its access letter.
    const int amp = a->text().indexOf('&');
    ASSERT_GE(amp, 0) << a->text().toStdString();
    const QChar letter = a->text()[amp + 1].toLower();
    // Letters are compared in lower case, as Alt+P and Alt+p are the same key. By the last menu,
    // letters holds "fvcp" and the "h" of Help is new.
    EXPECT_FALSE(letters.contains(letter)) << a->text().toStdString() << " repeats an access letter";
    letters += letter;
    if (a->menu())
      for (QAction* item : a->menu()->actions())
        if (!item->isSeparator()) {
          // Only the presence of a letter is checked for items. Two items sharing one would not
          // fail here.
          EXPECT_TRUE(item->text().contains('&')) << item->text().toStdString();
        }
  }
  // Purchasing's P belongs to no one before it here, Checks keeps its C.
  EXPECT_EQ(menus, (QStringList{"&File", "&Vendors", "&Checks", "&Purchasing", "&Help"}));
  QMenu* file = m.menuBar()->actions().front()->menu();
  EXPECT_GE(file->actions().size(), 2);

  for (const QString& text : shown_texts(m))
    for (const char* name : {"BrowseAPVendor", "DeactivateVendors", "CheckOptions", "BrowsePOMaster"})
      EXPECT_FALSE(text.contains(name)) << text.toStdString();

  auto* tools = m.findChild<QToolBar*>("tools");
  ASSERT_NE(tools, nullptr);
  QStringList tool_texts;
  for (QAction* a : tools->actions()) tool_texts << a->text();
  // A clerk's daily work, in a month's order; nothing rarely used (deactivating vendors).
  EXPECT_EQ(tool_texts, (QStringList{"Print Checks", "Vendors", "Purchase Orders"}));
}

TEST(DesktopFrame, StatusAndAboutNameTheProgramCompanyUserAndDate) {
  ProcedureRegistry registry;
  three_areas(registry);
  MainWindow m(*qt::Gui::instance(), registry, "Demo Construction", "ADM");
  const QString status = m.findChild<QLabel*>("status")->text();
  EXPECT_TRUE(status.contains("Demo Construction"));
  EXPECT_TRUE(status.contains("ADM"));
  // The date is expected in the default locale's short format, so the test holds whatever the
  // machine's regional settings are.
  EXPECT_TRUE(status.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat))) << status.toStdString();
  const QString about = m.about_text();
  EXPECT_TRUE(about.contains(program_name()));
  EXPECT_TRUE(about.contains("Version " + program_version()));
  // With an empty version the check above would be met by "Version " alone.
  EXPECT_FALSE(program_version().isEmpty());
  EXPECT_TRUE(about.contains("Demo Construction"));
}

TEST(DesktopFrame, OpensLargeEnoughWithinTheScreenAndRemembersItsSize) {
  QTemporaryDir dir;
  // A settings file in a new folder means that no earlier size is found, and the user's own
  // settings are not touched.
  const QString settings = dir.filePath("desktop.ini");
  ProcedureRegistry registry;
  three_areas(registry);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  {
    MainWindow m(*qt::Gui::instance(), registry, "Demo Construction", "ADM", nullptr, settings);
    // The window must be 1000 by 700 or, on a smaller screen, nearly fill it. On 800 by 600
    // available pixels the least size is 784 by 552.
    EXPECT_GE(m.width(), std::min(1000, screen.width() - 16));
    EXPECT_GE(m.height(), std::min(700, screen.height() - 48));
    EXPECT_LE(m.width(), screen.width());
    EXPECT_LE(m.height(), screen.height());
    m.show();
    // On a screen wider than 656 pixels, 640 is narrower than any width accepted above, so finding
    // it again below shows that it was read from the settings.
    m.resize(640, 480);
    qt::test::pump(50);
    m.close();
  }
  // This window is never shown, so the remembered size must already be set by the constructor.
  MainWindow again(*qt::Gui::instance(), registry, "Demo Construction", "ADM", nullptr, settings);
  EXPECT_EQ(again.size(), QSize(640, 480));
}

}  // namespace
// Help > Help Contents opens the contents page of the help folder.
TEST(DesktopFrame, HelpContentsOpensTheHelpIndex) {
  ProcedureRegistry registry;
  three_areas(registry);
  MainWindow m(*qt::Gui::instance(), registry, "Demo Construction", "ADM");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile index(dir.filePath("index.htm"));
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  index.write("<html></html>");
  index.close();
  auto* gui = qt::Gui::instance();
  gui->set_help_folder(dir.path());
  std::vector<QUrl> opened;
  // The opener is replaced by one that notes the address and reports success, so no browser
  // starts.
  gui->open_url = [&](const QUrl& u) {
    opened.push_back(u);
    return true;
  };
  QMenu* help = m.menuBar()->actions().back()->menu();
  ASSERT_NE(help, nullptr);
  QAction* contents = nullptr;
  for (QAction* a : help->actions())
    if (a->text() == "&Help Contents") contents = a;
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->shortcut(), QKeySequence(Qt::Key_F1));
  contents->trigger();
  // The Gui is shared by the tests, and the lambda refers to opened, which ends with this test.
  // Both settings are put back before the assertions below, because a failing ASSERT leaves the
  // function at once.
  gui->open_url = nullptr;
  gui->set_help_folder({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toLocalFile(), dir.filePath("index.htm"));
}

}  // namespace klv::host
