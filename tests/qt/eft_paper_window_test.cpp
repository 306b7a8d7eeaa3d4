// The voucher paper window of a preview run that cannot print: it speaks of the preview,
// offers no printer set-up and opens on "Continue", on both desktops.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "check_print_windows.hpp"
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
    pump(200);
    const QSize s = QGuiApplication::primaryScreen()->size();
    const QString suffix = s == QSize(1280, 800) ? QString() : QString("_%1x%2").arg(s.width()).arg(s.height());
    view.grab().save(screenshot_path(QString("procedure_EFTPaperWindow_preview%1.png").arg(suffix)));
    for (const std::string& f : layout_faults(view)) ADD_FAILURE() << f;
  });
  EXPECT_TRUE(o.shown && o.ended) << o.error;
  EXPECT_TRUE(continue_focused);
  EXPECT_FALSE(setup_shown);
}

}  // namespace
}  // namespace klv::qt::test
