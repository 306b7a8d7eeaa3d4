// The Qt tests need an application on the main thread (the GUI thread) and the Gui.
#include <gtest/gtest.h>

#include <QApplication>

#include "qt/gui.hpp"

namespace {
QtMessageHandler qt_own_handler = nullptr;

// The offscreen platform tells of every window feature it lacks; the tests do not need them.
// Every other message goes to Qt's own handler (a failed assertion aborts the test).
void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support") || text.startsWith("QStandardPaths:")) return;
  if (qt_own_handler) qt_own_handler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qt_own_handler = qInstallMessageHandler(quiet);
  QApplication app(argc, argv);
  klv::qt::Gui gui;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
