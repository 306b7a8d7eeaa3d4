// The Qt tests need an application on the main thread (the GUI thread) and the Gui.
#include <gtest/gtest.h>

#include <QApplication>

#include "qt/gui.hpp"

namespace {
// The offscreen platform tells of every window feature it lacks; the tests do not need them.
void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support") || text.startsWith("QStandardPaths:")) return;
  static const QtMessageHandler fallback = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(quiet);
  if (fallback) fallback(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quiet);
  QApplication app(argc, argv);
  klv::qt::Gui gui;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
