#pragma once
// Helpers of the Qt tests: the test runs on the GUI thread and lets Qt work while it waits
// for what a procedure on its own thread does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "qt/gui.hpp"
#include "qt/window_view.hpp"

namespace klv::qt::test {

// How long a test waits by default for what a procedure does: a wait ends as soon as what it
// waits for holds, so this only has to outlast a loaded machine (the ThreadSanitizer run,
// or the test command's other lane compiling beside the tests), where showing a window has
// taken more than five seconds.
inline constexpr int kWaitMs = 30000;

// Lets Qt work until `done` answers true; false after `ms` milliseconds.
inline bool pump_until(const std::function<bool()>& done, int ms = kWaitMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

inline void pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What a test procedure saw, written on its thread and read by the test.
class Log {
 public:
  void add(std::string line) {
    std::lock_guard lock(m_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(m_);
    return lines_;
  }
  bool has(const std::string& line) const {
    std::lock_guard lock(m_);
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  }
  std::string text() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> lines_;
};

// Runs a procedure on its own thread through the Gui.
class Procedure {
 public:
  explicit Procedure(std::function<void()> body) {
    Gui::instance()->start("test", std::move(body), [this](const std::string& e) {
      error = e;
      finished = true;
    });
  }
  ~Procedure() {
    // A test that failed half-way still lets the procedure end before its data goes.
    if (!finished) {
      Gui::instance()->close_down();
      pump_until([this] { return finished.load(); }, 3000);
    }
  }
  bool wait_end(int ms = kWaitMs) { return pump_until([this] { return finished.load(); }, ms); }
  std::atomic<bool> finished{false};
  std::string error;
};

// Puts the focus on `w` as a click would, once its window is active and every procedure
// has done with what it had to do: a window's own first focus, set by its procedure while
// it opens, would otherwise land after the test's and take the focus back.
inline bool take_focus(QWidget* w, int ms = kWaitMs) {
  if (!pump_until([&] { return w->window()->isActiveWindow() && Gui::instance()->caught_up(); }, ms)) return false;
  w->setFocus();
  return pump_until([&] { return w->hasFocus(); }, ms);
}

inline WindowView* view(const char* title, int ms = kWaitMs) {
  WindowView* v = nullptr;
  pump_until([&] { return (v = Gui::instance()->find_view(title)) != nullptr && v->isVisible(); }, ms);
  return v;
}

template <class W>
W* top_level(int ms = kWaitMs) {
  W* found = nullptr;
  pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* x = qobject_cast<W*>(w); x && x->isVisible()) found = x;
    return found != nullptr;
  }, ms);
  return found;
}

inline QString screenshot_path(const QString& name) {
  const QByteArray dir = qgetenv("KLV_SCREENSHOTS");
  return QDir(dir.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(dir)).filePath(name);
}

// The whole screen as a clerk sees it: its windows, in the order the platform stacks them,
// each as it last drew itself, on a plain desktop. The offscreen platform's own picture of
// the screen (grabWindow(0)) paints its windows into a pixmap it never clears, so what no
// window covers (the band above a window placed below the screen's top) held whatever that
// memory held before: noise.
inline QPixmap screen_picture() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen->geometry();
  QPixmap out(area.size());
  out.fill(QColor(0x40, 0x40, 0x40));
  QPainter painter(&out);
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->isExposed() && w->screen() == screen && w->geometry().intersects(area))
      painter.drawPixmap(w->position() - area.topLeft(), screen->grabWindow(w->winId()));
  return out;
}

} // namespace klv::qt::test
