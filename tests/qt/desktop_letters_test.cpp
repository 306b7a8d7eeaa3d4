// The desktop's own menus as the program offers them: every menu title and every item
// has an access letter, and no two share one in the same menu. The letters are listed
// here so that a new item's letter is chosen, not left to chance.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <map>
#include <string>

#include "host/desktop/desktop.hpp"
#include "host/desktop/procedure_registry.hpp"
#include "klvap/exports.hpp"
#include "qt/gui.hpp"
#include "qt_helpers.hpp"

namespace klv::host {
namespace {

// The access letter of a caption ("Vendor List (De&signed)": 's'), '\0' when it has none.
char access_letter(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return caption[i + 1].toLower().toLatin1();
  }
  return '\0';
}

// "title: letters" of one menu's items, each letter once; a clash or an item without a
// letter is reported as a failure naming it.
std::string letters_of(const QString& title, const QList<QAction*>& actions) {
  std::string letters;
  std::map<char, QString> taken;
  for (QAction* a : actions) {
    if (a->isSeparator()) continue;
    const char letter = access_letter(a->text());
    EXPECT_NE(letter, '\0') << title.toStdString() << ": \"" << a->text().toStdString() << "\" has no access letter";
    if (letter == '\0') continue;
    const auto [at, fresh] = taken.emplace(letter, a->text());
    EXPECT_TRUE(fresh) << title.toStdString() << ": \"" << a->text().toStdString() << "\" and \""
                       << at->second.toStdString() << "\" share the letter " << letter;
    letters += letter;
  }
  return title.toStdString() + ": " + letters;
}

TEST(DesktopMenus, EveryMenuAndItemHasItsOwnAccessLetter) {
  ProcedureRegistry registry;
  for (const klvap::ExportedProcedure& p : klvap::ExportedProcedures()) registry.add({p.name, p.group, p.caption, p.run});
  MainWindow m(*qt::Gui::instance(), registry, "Demo Construction", "ADM");
  const QList<QAction*> bar = m.menuBar()->actions();
  EXPECT_EQ(letters_of("menu bar", bar), "menu bar: fvipcur1h");
  std::map<std::string, std::string> menus;
  for (QAction* a : bar) {
    QString title = a->text();
    title.remove('&');
    if (a->menu()) menus[title.toStdString()] = letters_of(title, a->menu()->actions());
  }
  EXPECT_EQ(menus["File"], "File: cox");
  EXPECT_EQ(menus["Vendors"], "Vendors: vdtsl");
  EXPECT_EQ(menus["Invoices"], "Invoices: ilsu");
  EXPECT_EQ(menus["Payments"], "Payments: p");
  EXPECT_EQ(menus["Checks"], "Checks: ldwivpacf");
  EXPECT_EQ(menus["Purchasing"], "Purchasing: pgrlsifwnc");
  EXPECT_EQ(menus["Reports"], "Reports: cptguriosy");
  EXPECT_EQ(menus["1099"], "1099: pe");
  EXPECT_TRUE(menus.count("Help"));  // its items are checked for clashes above
}

// The toolbar over the library's procedures: a clerk's daily work in a month's order, each
// labelled short and named whole in its tip; the window kept as a picture.
TEST(DesktopMenus, TheToolbarOffersTheDailyWork) {
  ProcedureRegistry registry;
  for (const klvap::ExportedProcedure& p : klvap::ExportedProcedures()) registry.add({p.name, p.group, p.caption, p.run});
  MainWindow m(*qt::Gui::instance(), registry, "Demo Construction", "ADM");
  m.show();
  auto* tools = m.findChild<QToolBar*>("tools");
  ASSERT_NE(tools, nullptr);
  QStringList texts;
  for (QAction* a : tools->actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Invoice Batches", "Payment Selection", "Print Checks", "Vendors", "Purchase Orders",
                                "Receiving", "Check Voiding", "Invoice Analysis"}));
  EXPECT_EQ(tools->actions().at(2)->toolTip(), "Print Checks / Post Hand Payments (Checks menu)");
  qt::test::pump(50);
  EXPECT_TRUE(m.grab().save(qt::test::screenshot_path("desktop_main_window_library.png")));
}

}  // namespace
}  // namespace klv::host
