// The voucher paper window of a preview run that cannot print: it speaks of the preview,
// offers no printer set-up and opens on "Continue", on both desktops. Its refusal of a
// voucher number the run keeps, and the word a check form without the stub's continued note
// gets once, as the clerk sees them on the 1280x800 desktop.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <string>

#include "check_print_windows.hpp"
#include "clerk_clicks.hpp"
#include "klvap/checks/PrintAPCheckFM.hpp"
#include "klvdata/globals.hpp"
#include "layout_check.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

TEST(ProcedureSmoke, EFTPaperWindowOfAPreviewSaysItPreviewsAndOpensOnContinue) {
  DemoDesk desk(3, 6);
  ASSERT_TRUE(desk.signed_in());
  bool continue_focused = false, setup_shown = true;
  int band = -1;
  const WindowProcedure eft{"EFTPaperWindow", 0, [] {
                              const klv::rt::Byte was = klvdata::PREVIEWCHECKS;
                              klvdata::PREVIEWCHECKS = 1;
                              check_print_windows::ck::PreviewOnly = 1;
                              check_print_windows::ck::VoucherPaper = "Check";
                              check_print_windows::ck::EFTPaperWindow();
                              check_print_windows::ck::PreviewOnly = 0;
                              klvdata::PREVIEWCHECKS = was;
                            }};
  const Opening o = open_window_procedure(eft, false, [&](WindowView& view) {
    auto* go_on = qobject_cast<QPushButton*>(view.widget("?Continue"));
    auto* setup = view.widget("?PrintSetup");
    ASSERT_TRUE(go_on && setup);
    pump_until([&] { return go_on->hasFocus(); });
    continue_focused = go_on->hasFocus();
    setup_shown = setup->isVisible();
    // Under the radios the "Voucher Printing" box ends: no empty band below them.
    QWidget* box = view.widget("?VoucherBox");
    QWidget* last = view.widget("?VoucherPaper:Radio2");
    ASSERT_TRUE(box && last);
    band = box->mapToGlobal(QPoint(0, box->height())).y() - last->mapToGlobal(QPoint(0, last->height())).y();
    pump(200);
    const QSize s = QGuiApplication::primaryScreen()->size();
    const QString suffix = s == QSize(1280, 800) ? QString() : QString("_%1x%2").arg(s.width()).arg(s.height());
    view.grab().save(screenshot_path(QString("procedure_EFTPaperWindow_preview%1.png").arg(suffix)));
    for (const std::string& f : layout_faults(view)) ADD_FAILURE() << f;
  });
  EXPECT_TRUE(o.shown && o.ended) << o.error;
  EXPECT_TRUE(continue_focused);
  EXPECT_FALSE(setup_shown);
  EXPECT_GE(band, 0);
  EXPECT_LE(band, 16) << "an empty band in the box";
}

// Blank paper numbered from 5001, which a voucher of the run kept after "No": the box says
// so over the window, which stays open on the number.
TEST(CheckRunBoxes, AKeptVouchersNumberIsRefusedOverTheVoucherWindow) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen != QSize(1280, 800)) GTEST_SKIP() << "pictures of the 1280x800 desktop";
  DemoDesk desk(3, 6);
  ASSERT_TRUE(desk.signed_in());
  namespace ck = check_print_windows::ck;
  Procedure proc([] {
    ck::PayQueue.free();
    ck::PayQueue.buf = {};
    ck::PayQueue.buf.PayVendorName = "Tideline Lumber";
    ck::PayQueue.buf.PayEFT = 3;
    ck::PayQueue.add();
    ck::PaidQueue.free();
    ck::PaidQueue.buf = {};
    ck::PaidQueue.buf.PaidCheckNo = "5001";
    ck::PaidQueue.buf.PaidEFT = 3;
    ck::PaidQueue.add();
    klvdata::ACCOUNTFIELD = "1000";
    ck::VoucherNumber = 5001;
    ck::VoucherPaper = "Check";
    ck::EFTPaperWindow();
  });
  const char* title = "Electronic Funds Transfer Vouchers";
  ASSERT_TRUE(pump_until([&] { return view(title) != nullptr; }));
  auto* blank = view(title)->widget("?VoucherPaper:Radio2");
  ASSERT_NE(blank, nullptr);
  QTest::mouseClick(blank, Qt::LeftButton);
  auto* number = qobject_cast<QLineEdit*>(view(title)->widget("?VoucherNumber"));
  ASSERT_TRUE(number && pump_until([&] { return number->isVisible(); }));
  number->selectAll();
  QTest::keyClicks(number, "5001");
  ASSERT_TRUE(press(title, "?Continue"));
  ASSERT_NE(top_level<QMessageBox>(), nullptr);
  pump(300);
  picture("check_run_voucher_number_kept.png");
  ASSERT_TRUE(answer_box("Voucher EFT5001 of this check run", "&OK"));
  // The window as the clerk has it back: still open, the number as typed.
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  pump(300);
  picture("check_run_voucher_number_kept_after.png");
  EXPECT_NE(view(title), nullptr);
  EXPECT_EQ(number->text().trimmed(), "5001");
  // Check stock numbers the vouchers after the checks: the window closes.
  QTest::mouseClick(view(title)->widget("?VoucherPaper:Radio1"), Qt::LeftButton);
  ASSERT_TRUE(press(title, "?Continue"));
  ASSERT_TRUE(proc.wait_end());
  EXPECT_EQ(proc.error, "");
  ck::PayQueue.free();
  ck::PaidQueue.free();
}

// The company's check form changed without the stub's continued note: the word it gets at
// its first check run.
TEST(CheckRunBoxes, AFormWithoutTheStubNoteIsToldWhatTheFieldDoes) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen != QSize(1280, 800)) GTEST_SKIP() << "pictures of the 1280x800 desktop";
  DemoDesk desk(3, 6);
  ASSERT_TRUE(desk.signed_in());
  const std::filesystem::path form = std::filesystem::path(klvdata::DATAPATH.clipped()) / "forms" / "Laser Check.klf";
  {
    std::ifstream in(form);
    std::string changed, line;
    while (std::getline(in, line))
      if (line.find("\"StubContinued\"") == std::string::npos) changed += line + "\n";
    in.close();
    std::ofstream(form, std::ios::trunc) << changed;
  }
  Procedure proc([] { klvap::checks::TellOfTheStubNoteOnce("forms\\Laser Check.klf"); });
  ASSERT_NE(top_level<QMessageBox>(), nullptr);
  pump(300);
  picture("check_form_stub_note_told.png");
  ASSERT_TRUE(answer_box("Laser Check.klf does not show", "&OK"));
  ASSERT_TRUE(proc.wait_end());
  EXPECT_EQ(proc.error, "");
}

}  // namespace
}  // namespace klv::qt::test
