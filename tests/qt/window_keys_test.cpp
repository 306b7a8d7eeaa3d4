// The library's windows under the keyboard alone: the box a window's button brings up keeps
// the keys while it is open (Enter answers it, not the button behind it once more), the
// window that wrote its file closes on the next Enter, and F10 saves a form as its OK
// button does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "qt_helpers.hpp"
#include "window_procedures.hpp"

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/interchange/Export.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/tax1099/MagneticMediaDialog.hpp"
#include "klvap/tax1099/SoftwareMakerWindow.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"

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
  // A box naming a file shows its lines as rich text that keeps the path whole.
  const QString words = QTextDocumentFragment::fromHtml(box->text()).toPlainText();
  EXPECT_TRUE(words.startsWith("Export Process Complete")) << words.toStdString();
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
  // Written: the window's default is Close, and the next Enter closes the window.
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  auto* close = v->findChild<QPushButton*>("?Cancel");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isDefault());
  EXPECT_EQ(close->text(), "&Close");
  EXPECT_FALSE(v->findChild<QPushButton*>("?Proceed")->isDefault());
  EXPECT_TRUE(v->grab().save(screenshot_path("export_window_written.png")));
  QWidget* focus = v->focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus, close);
  QTest::keyClick(focus, Qt::Key_Return);
  EXPECT_TRUE(p.wait_end(5000)) << "Enter after the export left its window open";
  if (!p.finished.load()) {
    Gui::instance()->close_down();
    ASSERT_TRUE(p.wait_end());
  }
  std::ifstream again(opened);
  opens = 0;
  while (std::getline(again, line)) ++opens;
  EXPECT_EQ(opens, 1) << "the file was written again";
  klvap::SetShellOpener(before);
}

// The lines a file holds (the opener's note of each file it was given).
int lines_of(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) ++n;
  return n;
}

// The whole 1280x800 desktop, as the clerk sees it.
void picture(const char* name) {
  EXPECT_TRUE(screen_picture().save(screenshot_path(name))) << name;
}

// "Electronic 1099" as a clerk goes: the year, the transmitter code and the folder typed,
// Generate (the default) clicked writes the file and "Magnetic Media Reporting" says so;
// Enter answers that box, and the window, whose default is now Close with the keyboard on
// it, closes on the next Enter without writing the file again.
TEST(LibraryWindowKeys, EnterAfterTheElectronicFileIsWrittenClosesItsWindow) {
  DemoDesk desk(3, 0);
  ASSERT_TRUE(desk.signed_in());
  const std::string opener = desk.file("opener.sh"), opened = desk.file("opened.txt");
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  const std::string before = klvap::ShellOpener();
  klvap::SetShellOpener(opener);
  const fs::path folder = desk.file("irs");
  fs::create_directories(folder);
  std::atomic<bool> ready{false};
  Procedure p([&] {
    using namespace klvdata;
    // Vendor 1 a 1099-NEC payee with 700.00 paid in 2025, tagged; the software the company's own.
    APVENDOR.clear();
    APV.VendorID = 1;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.Print1099 = 3;
    APV.Print1099Box = 1;
    APV.FederalID = "123-45-6789";
    APV.City = "Nampa";
    APV.State = "ID";
    APV.Zip = "83651";
    ASSERT_EQ(APVENDOR.put(), 0);
    APHIST.clear();
    APH.VendorID = 1;
    APH.Year = 2025;
    const bool had = APHIST.get(APHIST.KeyVendorYear) == 0;
    APH.Amount = std::string_view("700.00");
    ASSERT_EQ(had ? APHIST.put() : APHIST.add(), 0);
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
    klvap::tax1099::SoftwareMaker own;
    own.inHouse = true;
    ASSERT_TRUE(klvap::tax1099::SaveSoftwareMakerSetting(own));
    ready = true;
    klvap::tax1099::MagneticMediaDialog();
    TAGQUE.free();
  });
  WindowView* v = view("Electronic 1099");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(ready.load());
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  picture("electronic1099_opened.png");
  auto type_into = [&](const char* equate, const std::string& text) {
    auto* entry = v->findChild<QLineEdit*>(equate);
    ASSERT_NE(entry, nullptr) << equate;
    ASSERT_TRUE(take_focus(entry));
    entry->selectAll();
    QTest::keyClicks(entry, QString::fromStdString(text));
  };
  type_into("?TaxYear", "2025");
  type_into("?TransmitterCode", "5KL2Q");
  type_into("?TargetFolder", folder.string());
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  auto* generate = v->findChild<QPushButton*>("?Generate");
  auto* close = v->findChild<QPushButton*>("?Cancel");
  ASSERT_NE(generate, nullptr);
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(generate->isDefault());
  picture("electronic1099_typed.png");
  QTest::mouseClick(generate, Qt::LeftButton);
  QMessageBox* box = top_level<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Magnetic Media Reporting");
  EXPECT_TRUE(QTextDocumentFragment::fromHtml(box->text()).toPlainText().startsWith("Magnetic Media Reporting is now complete."))
      << box->text().toStdString();
  const fs::path file = folder / "irstax2025.txt";
  EXPECT_TRUE(fs::exists(file));
  pump(300);
  picture("electronic1099_complete_box.png");
  QWidget* keys = QApplication::focusWidget();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->window(), box) << "the keyboard is with " << keys->window()->windowTitle().toStdString();
  QTest::keyClick(keys, Qt::Key_Return);
  ASSERT_TRUE(pump_until([] { return boxes_shown() == 0; }, 3000)) << "the box is still open";
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  pump(300);
  EXPECT_EQ(boxes_shown(), 0) << "another box came";
  EXPECT_EQ(lines_of(opened), 1) << "the file was not put before the clerk once";
  // Written: Close is the default and has the keyboard; Generate is no longer the default.
  EXPECT_TRUE(close->isDefault());
  EXPECT_FALSE(generate->isDefault());
  EXPECT_EQ(close->text(), "Close");
  EXPECT_EQ(v->focusWidget(), close);
  // The desktop gives the keyboard back to the window the box came from.
  v->activateWindow();
  ASSERT_TRUE(pump_until([&] { return v->isActiveWindow(); }, 3000));
  picture("electronic1099_written.png");
  const auto written = fs::last_write_time(file);
  ASSERT_EQ(QApplication::focusWidget(), close);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(p.wait_end(5000)) << "Enter after the file was written left the window open";
  if (!p.finished.load()) {
    picture("electronic1099_not_closed.png");
    Gui::instance()->close_down();
    ASSERT_TRUE(p.wait_end());
  }
  EXPECT_EQ(boxes_shown(), 0);
  EXPECT_EQ(lines_of(opened), 1) << "the file was written again";
  EXPECT_EQ(fs::last_write_time(file), written) << "the file was written again";
  EXPECT_TRUE(pump_until([] {
    WindowView* left = Gui::instance()->find_view("Electronic 1099");
    return left == nullptr || !left->isVisible();
  }, 3000));
  klvap::SetShellOpener(before);
}

// F10 in the "1099 File Software" window saves it as OK does, from wherever the keyboard is.
TEST(LibraryWindowKeys, F10SavesTheSoftwareMakersWindow) {
  DemoDesk desk(3, 0);
  ASSERT_TRUE(desk.signed_in());
  std::atomic<int> response{0};
  Procedure p([&] {
    klvap::tax1099::SoftwareMakerWindow();
    response = klvdata::GLOBALRESPONSE;
  });
  WindowView* v = view("1099 File Software");
  ASSERT_NE(v, nullptr);
  auto* own = v->findChild<QCheckBox*>("?InHouse");
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(take_focus(own));
  QTest::keyClick(own, Qt::Key_Space);
  ASSERT_TRUE(pump_until([&] { return Gui::instance()->caught_up() && own->isChecked(); }));
  EXPECT_TRUE(v->grab().save(screenshot_path("software_maker_window.png")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
  ASSERT_TRUE(p.wait_end(5000)) << "F10 left the window open";
  EXPECT_EQ(response.load(), 1);
  EXPECT_TRUE(klvap::tax1099::SoftwareMakerSetting().inHouse);
}

}  // namespace
}  // namespace klv::qt::test
