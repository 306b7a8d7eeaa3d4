// The Qt front end: the driver each procedure thread calls, its calls handed to the GUI
// thread and waited for (with the marks that tell ThreadSanitizer what Qt's queue
// guarantees), the windows' views, and the desktop services.
#include "qt/gui.hpp"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QCursor>
#include <utility>
#include <QDrag>
#include <QMimeData>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/rt/encoding.hpp"
#include "platform/ui/help.hpp"
#include "platform/ui/window.hpp"
#include "qt/dialog_boxes.hpp"
#include "qt/window_view.hpp"

namespace klv::qt {

namespace {

// Qt is not built with ThreadSanitizer, so it does not see the locks of Qt's event queue: a
// call handed to the GUI thread would look unsynchronised with the thread that posted it.
// These marks tell it what the queue guarantees: what the sender did before posting happens
// before the call runs, and what a blocking call did happens before the sender goes on.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
char queue_mark;
void handed_over() { __tsan_release(&queue_mark); }
void taken_over() { __tsan_acquire(&queue_mark); }
#else
void handed_over() {}
void taken_over() {}
#endif

Gui* g_gui = nullptr;

using Clock = std::chrono::steady_clock;
// Redisplays closer together than this are gathered into the next one.
constexpr auto kRefreshInterval = std::chrono::milliseconds(40);

} // namespace

// ---- QtDriver -------------------------------------------------------------------------------

QtDriver::QtDriver(Gui& gui) : gui_(gui) {
  previous_ = ui::install_driver(this);
  gui_.add_driver(this);
}

QtDriver::~QtDriver() {
  gui_.remove_driver(this);
  if (!views_.empty()) {
    try {
      call([this] {
        for (auto it = views_.rbegin(); it != views_.rend(); ++it) delete it->second;
        views_.clear();
      });
    } catch (...) {  // the GUI is going away as well
    }
  }
  if (ui::installed_driver() == this) ui::install_driver(previous_);
}

bool QtDriver::on_gui_thread() const { return QThread::currentThread() == gui_.thread(); }

void QtDriver::call(const std::function<void()>& f) {
  if (on_gui_thread()) {
    f();
    return;
  }
  std::exception_ptr error;
  handed_over();
  QMetaObject::invokeMethod(
      &gui_,
      [&] {
        taken_over();
        try {
          f();
        } catch (...) {
          error = std::current_exception();
        }
        handed_over();
      },
      Qt::BlockingQueuedConnection);
  taken_over();
  if (error) std::rethrow_exception(error);
}

WindowView* QtDriver::top_view() const { return views_.empty() ? nullptr : views_.back().second; }

// Both notify while they hold the lock: the procedure thread cannot see the new entry
// before the lock is released, and once it has seen it, it may end its procedure and
// destroy this driver (it lives on that thread's stack). Nothing here touches the driver
// after the unlock.
void QtDriver::push_input(const ui::Window* window, std::function<void(ui::Window&)> action) {
  std::lock_guard lock(mutex_);
  inputs_.push_back({window, std::move(action)});
  idle_ = false;
  cv_.notify_all();
}

void QtDriver::push_reply(std::function<void()> reply) {
  std::lock_guard lock(mutex_);
  replies_.push_back(std::move(reply));
  cv_.notify_all();
}

void QtDriver::opened(ui::Window& window) {
  take_snapshots(window, nullptr);
  call([this, &window] {
    WindowView* parent = top_view();
    auto* view = new WindowView(*this, window, parent);
    views_.emplace_back(&window, view);
    view->sync();
    view->present();
  });
  snapshots_.clear();
  last_sync_ = Clock::now();
}

void QtDriver::closed(ui::Window& window) {
  call([this, &window] {
    const auto it = std::find_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == &window; });
    if (it == views_.end()) return;
    WindowView* view = it->second;
    views_.erase(it);
    // A window closed under another of its windows leaves that one standing on its own.
    for (auto& [w, other] : views_) {
      if (other->parentWidget() == view) {
        other->setParent(nullptr, Qt::Window);
        other->show();
      }
    }
    // The keyboard goes back to the caller when the closed window had it, or a box over it
    // had it, or nothing has it (a box answered "Yes" closes the window before the window
    // system has given the keyboard back to it): left to the window system, it may go to
    // the frame behind, and the person's next keys go nowhere.
    QWidget* active = QApplication::activeWindow();
    const bool had_keyboard = !active || active == view || view->isAncestorOf(active) || active->isAncestorOf(view);
    QWidget* caller = view->parentWidget();
    delete view;
    if (had_keyboard && caller) take_keyboard(caller);
  });
  // What the person did to the closed window is dropped with it.
  std::lock_guard lock(mutex_);
  inputs_.erase(std::remove_if(inputs_.begin(), inputs_.end(), [&](const Input& in) { return in.window == &window; }),
                inputs_.end());
  for (const auto& c : window.controls()) shown_.erase(c.get());
  next_tick_.erase(&window);
  held_back_.erase(&window);
}

SourceSnapshot QtDriver::snapshot(const ui::Control& c) const {
  const auto it = snapshots_.find(&c);
  return it != snapshots_.end() ? it->second : take_snapshot(c);
}

namespace {
bool has_rows(const ui::Control& c) {
  using K = ui::ControlKind;
  return c.kind() == K::List || c.kind() == K::DropList || c.kind() == K::DropCombo || c.kind() == K::Combo;
}
}  // namespace

void QtDriver::show_rows(const ui::Control* list, long top, long rows) {
  std::lock_guard lock(mutex_);
  Shown& at = shown_[list];
  at.top = top;
  at.rows = rows;
}

void QtDriver::take_snapshots(ui::Window& w, ui::Control* c) {
  // Row sources are read here, on the procedure's thread, where their records live. A
  // long list gives the rows around those it shows, and around its highlighted row, where
  // the view is about to scroll: copying every row of a list of thousands at every key
  // took longer than the person took to type the next one.
  snapshots_.clear();
  rows_wanted_ = false;
  const auto take = [&](const ui::Control& ctl) {
    if (!has_rows(ctl)) return;
    if (ctl.kind() != ui::ControlKind::List) {
      snapshots_.emplace(&ctl, take_snapshot(ctl));
      return;
    }
    Shown at;
    {
      std::lock_guard lock(mutex_);
      Shown& kept = shown_[&ctl];
      at = kept;
      kept.selected = ctl.selected;
    }
    const RowSpan span = rows_to_copy(ctl.row_count(), ctl.selected, ctl.selected != at.selected, at.top, at.rows);
    snapshots_.emplace(&ctl, take_snapshot(ctl, span.first, span.count));
  };
  if (c) {
    take(*c);
  } else {
    for (const auto& ctl : w.controls()) take(*ctl);
  }
}

void QtDriver::sync(ui::Window& w, ui::Control* c, bool waiting) {
  if (!c) held_back_.erase(&w);
  take_snapshots(w, c);
  struct Clear {
    std::map<const ui::Control*, SourceSnapshot>& m;
    ~Clear() { m.clear(); }
  } clear{snapshots_};
  call([this, &w, c, waiting] {
    const auto it = std::find_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == &w; });
    if (it == views_.end()) return;
    if (c) it->second->sync(*c);
    else it->second->sync();
    left_for_input_ = it->second->left_for_input();
    if (waiting) it->second->waiting();
  });
  last_sync_ = Clock::now();
}

void QtDriver::refresh(ui::Window& window, ui::Control* control) {
  // Busy procedures redisplay often: show at most one state per interval; the rest is
  // shown when the window next waits, or before a box or dialog opens over it.
  if (Clock::now() - last_sync_ < kRefreshInterval) {
    held_back_.insert(&window);
    return;
  }
  sync(window, control);
}

// A box or dialog waits for the person over windows that may not show their last state:
// the person reads the box against what stands behind it (a posting's "Posting Complete"
// over the figures the posting changed).
void QtDriver::show_held_back() {
  const std::set<ui::Window*> windows = std::exchange(held_back_, {});
  for (ui::Window* w : windows) sync(*w, nullptr);
}

void QtDriver::wait(ui::Window& window) {
  sync(window, nullptr, true);
  const auto interval = [&] { return std::chrono::milliseconds(std::max(window.timer, 1) * 10); };
  auto tick = next_tick_.find(&window);
  if (window.timer > 0 && tick == next_tick_.end()) tick = next_tick_.emplace(&window, Clock::now() + interval()).first;
  while (true) {
    std::deque<Input> batch;
    {
      std::unique_lock lock(mutex_);
      if (inputs_.empty()) {
        if (on_gui_thread()) {
          // A procedure on the GUI thread: let Qt work until something comes.
          lock.unlock();
          QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
          lock.lock();
        } else if (window.timer > 0) {
          if (tick == next_tick_.end()) tick = next_tick_.emplace(&window, Clock::now() + interval()).first;
          idle_ = true;
          cv_.wait_until(lock, tick->second, [&] { return !inputs_.empty(); });
          idle_ = false;
        } else {
          idle_ = true;
          cv_.wait(lock, [&] { return !inputs_.empty(); });
          idle_ = false;
        }
      }
      batch.swap(inputs_);
    }
    const bool batch_empty = batch.empty();
    for (Input& in : batch)
      if (!in.window || in.window == &window) in.action(window);
    batch.clear();
    if (!window.is_open()) return;
    if (window.timer > 0) {
      if (tick == next_tick_.end()) tick = next_tick_.emplace(&window, Clock::now() + interval()).first;
      if (Clock::now() >= tick->second) {
        tick->second = Clock::now() + interval();
        if (window.pending() == 0) window.input_timer();
      }
    }
    if (window.pending() > 0) return;
    // What the person did changed nothing the procedure must answer, yet the last sync
    // left entries and drop lists as they were while that input was on its way (the view
    // never types over what the person is doing): show the window as it is now before
    // waiting again, or a value the procedure set in the meantime would stay hidden.
    if ((!batch_empty && left_for_input_) || rows_wanted_) sync(window, nullptr, true);
  }
}

void QtDriver::wait_reply(const bool& done) {
  while (!done) {
    std::deque<std::function<void()>> batch;
    {
      std::unique_lock lock(mutex_);
      if (replies_.empty()) {
        if (on_gui_thread()) {
          lock.unlock();
          QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
          lock.lock();
        } else {
          cv_.wait(lock, [&] { return !replies_.empty(); });
        }
      }
      batch.swap(replies_);
    }
    for (auto& r : batch) r();
  }
}

int QtDriver::message(const ui::MessageBox& box) {
  show_held_back();
  int answer = box.closed_answer;
  bool done = false;
  call([&] {
    show_message(top_view(), box, gui_.icons(), [this, &answer, &done](int a) {
      push_reply([&answer, &done, a] {
        answer = a;
        done = true;
      });
    });
  });
  wait_reply(done);
  return answer;
}

int QtDriver::popup(ui::Window* window, const ui::PopupMenu& menu) {
  show_held_back();
  int answer = 0;
  bool done = false;
  call([&] {
    WindowView* view = nullptr;
    for (const auto& [w, v] : views_)
      if (w == window) view = v;
    if (!view) view = top_view();
    QPoint at = QCursor::pos();
    if (view && menu.x >= 0 && menu.y >= 0)
      at = view->mapToGlobal(QPoint(gui_.units().x(menu.x), gui_.units().y(menu.y)));
    show_popup(view, at, menu, [this, &answer, &done](int a) {
      push_reply([&answer, &done, a] {
        answer = a;
        done = true;
      });
    });
  });
  wait_reply(done);
  return answer;
}

bool QtDriver::file_dialog(ui::FileDialog& dialog) {
  show_held_back();
  bool chosen = false, done = false;
  std::string file;
  call([&] {
    show_file_dialog(top_view(), dialog, [this, &chosen, &done, &file](bool ok, std::string f) {
      push_reply([&chosen, &done, &file, ok, f = std::move(f)] {
        chosen = ok;
        file = f;
        done = true;
      });
    });
  });
  wait_reply(done);
  if (chosen) dialog.file = file;
  return chosen;
}

bool QtDriver::calendar(ui::CalendarDialog& dialog) {
  show_held_back();
  bool chosen = false, done = false;
  rt::Date date = 0;
  call([&] {
    show_calendar(top_view(), dialog, [this, &chosen, &done, &date](bool ok, rt::Date d) {
      push_reply([&chosen, &done, &date, ok, d] {
        chosen = ok;
        date = d;
        done = true;
      });
    });
  });
  wait_reply(done);
  if (chosen) dialog.date = date;
  return chosen;
}

bool QtDriver::printer_dialog(ui::PrinterDialog& dialog) {
  show_held_back();
  bool chosen = false, done = false;
  std::string printer;
  call([&] {
    show_printer_dialog(top_view(), dialog, [this, &chosen, &done, &printer](bool ok, std::string p) {
      push_reply([&chosen, &done, &printer, ok, p = std::move(p)] {
        chosen = ok;
        printer = p;
        done = true;
      });
    });
  });
  wait_reply(done);
  if (chosen) dialog.printer = printer;
  return chosen;
}

void QtDriver::sound(ui::Sound) {
  QMetaObject::invokeMethod(&gui_, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

std::string QtDriver::clipboard_text() {
  std::string text;
  call([&] { text = rt::utf8_to_cp1252(QApplication::clipboard()->text().toStdString()); });
  return text;
}

void QtDriver::set_clipboard_text(const std::string& text) {
  call([&] { QApplication::clipboard()->setText(QString::fromStdString(rt::cp1252_to_utf8(text))); });
}

std::optional<ui::WindowPoint> QtDriver::mouse_position(const ui::Window& window) {
  std::optional<ui::WindowPoint> at;
  call([&] {
    const auto it = std::find_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == &window; });
    if (it == views_.end()) return;
    const QPoint p = it->second->mapFromGlobal(QCursor::pos());
    at = ui::WindowPoint{gui_.units().to_x(p.x()), gui_.units().to_y(p.y())};
  });
  return at;
}

void QtDriver::press_began() {
  std::lock_guard lock(mutex_);
  press_ = Press::Down;
  cv_.notify_all();
}

void QtDriver::press_dragged() {
  std::lock_guard lock(mutex_);
  if (press_ == Press::Down) press_ = Press::Dragged;
  cv_.notify_all();
}

void QtDriver::press_ended() {
  std::lock_guard lock(mutex_);
  if (press_ == Press::Down) press_ = Press::Released;
  cv_.notify_all();
}

bool QtDriver::drag_detect(ui::Window&, ui::Control& control) {
  if (control.kind() != ui::ControlKind::List) return false;
  std::unique_lock lock(mutex_);
  while (press_ == Press::Down) {
    if (on_gui_thread()) {
      lock.unlock();
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
      lock.lock();
    } else {
      cv_.wait(lock, [&] { return press_ != Press::Down; });
    }
  }
  const bool dragged = press_ == Press::Dragged;
  press_ = Press::None;
  return dragged;
}

ui::DragResult QtDriver::drag_out(ui::Window& window, ui::Control&, const ui::OutgoingDrag& data,
                                  ui::DropSource& source) {
  Qt::DropAction action = Qt::IgnoreAction;
  bool done = false;
  call([&] {
    WindowView* view = nullptr;
    for (const auto& [w, v] : views_)
      if (w == &window) view = v;
    if (!view) view = top_view();
    QMimeData* mime = outgoing_mime(data);
    // The drag runs its own loop on the GUI thread; its end comes back as a reply.
    QMetaObject::invokeMethod(
        &gui_,
        [this, view = QPointer<WindowView>(view), mime, &action, &done] {
          QObject* owner = view ? static_cast<QObject*>(view.data()) : static_cast<QObject*>(&gui_);
          auto* drag = new QDrag(owner);
          drag->setMimeData(mime);
          const Qt::DropAction a = drag->exec(Qt::CopyAction, Qt::CopyAction);
          push_reply([&action, &done, a] {
            action = a;
            done = true;
          });
        },
        Qt::QueuedConnection);
  });
  wait_reply(done);
  // Qt steers the drag as the drop source does (Escape cancels, releasing the button
  // drops); the source gives the outcome: a drag nothing took counts as cancelled.
  const ui::DragStep step =
      action == Qt::IgnoreAction ? source.query_continue(true, true) : source.query_continue(false, false);
  return step == ui::DragStep::Drop ? ui::DragResult::Dropped : ui::DragResult::Cancelled;
}

void QtDriver::show_help(const std::string& topic) {
  std::string problem;
  call([&] { problem = gui_.open_help(topic); });
  if (problem.empty()) return;
  ui::MessageBox box;
  box.text = problem;
  box.title = "Help";
  box.icon = ui::MessageIcon::Information;
  box.buttons = {"&OK"};
  box.answers = {ui::Button::Ok};
  box.closed_answer = ui::Button::Ok;
  message(box);
}

void QtDriver::cursor(ui::Cursor c) {
  const bool wait = c == ui::Cursor::Wait;
  if (wait == waiting_cursor_) return;
  waiting_cursor_ = wait;
  handed_over();
  QMetaObject::invokeMethod(
      &gui_,
      [wait] {
        taken_over();
        if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
      },
      Qt::QueuedConnection);
}

// ---- Gui ------------------------------------------------------------------------------------

Gui::Gui(QObject* parent) : QObject(parent), units_(QApplication::font()) {
  if (g_gui) throw std::logic_error("the application has a Gui already");
  g_gui = this;
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now) return;
    for (WindowView* v : views_)
      if (now->window() == v) v->focus_in(now, focus_reason_ == Qt::ActiveWindowFocusReason);
  });
}

Gui::~Gui() {
  qApp->removeEventFilter(this);
  for (auto& [id, r] : threads_)
    if (r.thread.joinable()) r.thread.detach();
  g_gui = nullptr;
}

Gui* Gui::instance() { return g_gui; }

QString Gui::help_folder() const {
  std::lock_guard lock(help_mutex_);
  return help_folder_.isEmpty() ? QCoreApplication::applicationDirPath() + "/help" : help_folder_;
}

void Gui::set_help_folder(const QString& folder) {
  std::lock_guard lock(help_mutex_);
  help_folder_ = folder;
}

// xdg-open hands a page to the browser the desktop names for HTML, else to $BROWSER, else
// to the first of the usual browsers it finds; with none of them it fails on its own,
// after it was started, where nobody sees it.
bool Gui::help_viewer_found() {
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
  for (const QString& b : qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (!QStandardPaths::findExecutable(b.section(QLatin1Char(' '), 0, 0)).isEmpty()) return true;
  if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
    QProcess mime;
    mime.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (mime.waitForFinished(3000) && mime.exitCode() == 0 && !mime.readAllStandardOutput().trimmed().isEmpty())
      return true;
  }
  for (const char* b : {"x-www-browser", "sensible-browser", "firefox", "firefox-esr", "chromium", "chromium-browser",
                        "google-chrome", "epiphany", "konqueror", "falkon", "www-browser", "links2", "elinks",
                        "links", "lynx", "w3m"})
    if (!QStandardPaths::findExecutable(QString::fromLatin1(b)).isEmpty()) return true;
  return false;
}

std::string Gui::open_help(const std::string& topic) {
  const ui::HelpFile file = ui::help_file(help_folder().toStdString(), topic);
  const QFileInfo info(QString::fromStdString(file.path));
  const std::string name = info.fileName().toStdString();
  if (!info.isFile()) return "Help is not available here: the help page " + name + " is not installed.";
  QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  if (!file.anchor.empty()) url.setFragment(QString::fromStdString(file.anchor));
  if (open_url) {
    if (open_url(url)) return {};
  } else if (!(has_help_viewer ? has_help_viewer() : help_viewer_found())) {
    return "No program to show help pages was found on this computer (a web browser).|The help page is " + name +
           ".";
  } else if (QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)})) {
    // The desktop's browser through xdg-open, its argument passed as is (no shell).
    return {};
  }
  return "Help is not available here: the help page " + name + " cannot be opened.";
}

bool Gui::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) focus_reason_ = static_cast<QFocusEvent*>(event)->reason();
  switch (event->type()) {
    case QEvent::KeyPress: case QEvent::ShortcutOverride: case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: case QEvent::MouseMove: case QEvent::MouseButtonRelease:
      break;
    default:
      return false;
  }
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return false;
  for (WindowView* v : views_)
    if (w->window() == v) return v->filter(w, event);
  return false;
}

void Gui::add_view(WindowView* v) { views_.push_back(v); }

void Gui::remove_view(WindowView* v) { views_.erase(std::remove(views_.begin(), views_.end(), v), views_.end()); }

WindowView* Gui::find_view(const QString& title) const {
  for (auto it = views_.rbegin(); it != views_.rend(); ++it)
    if ((*it)->windowTitle() == title) return *it;
  return nullptr;
}

void Gui::add_driver(QtDriver* d) {
  std::lock_guard lock(drivers_mutex_);
  drivers_.insert(d);
}

bool Gui::caught_up() const {
  std::lock_guard lock(drivers_mutex_);
  for (const QtDriver* d : drivers_)
    if (!d->idle()) return false;
  return true;
}

void Gui::remove_driver(QtDriver* d) {
  std::lock_guard lock(drivers_mutex_);
  drivers_.erase(d);
}

void Gui::start(std::string name, std::function<void()> procedure, std::function<void(const std::string&)> finished) {
  const int id = next_id_++;
  Running& r = threads_[id];
  r.name = std::move(name);
  r.thread = std::thread([this, id, procedure = std::move(procedure), finished = std::move(finished)] {
    std::string error;
    {
      QtDriver driver(*this);
      try {
        procedure();
      } catch (const std::exception& e) {
        error = e.what();
      } catch (...) {
        error = "the procedure ended with an unknown error";
      }
    }
    handed_over();
    QMetaObject::invokeMethod(
        this,
        [this, id, error, finished] {
          taken_over();
          const auto it = threads_.find(id);
          if (it != threads_.end()) {
            if (it->second.thread.joinable()) it->second.thread.join();
            threads_.erase(it);
          }
          if (finished) finished(error);
        },
        Qt::QueuedConnection);
  });
}

int Gui::running() const { return static_cast<int>(threads_.size()); }

void Gui::close_down() {
  std::lock_guard lock(drivers_mutex_);
  for (QtDriver* d : drivers_) d->push_input(nullptr, [](ui::Window& w) { w.input_close_down(); });
}

} // namespace klv::qt
