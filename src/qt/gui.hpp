#pragma once
// The Qt front end: shows window models to a person and gives their actions back.
//
// Threading (docs/qt.md): every procedure runs on a thread of its own, where it calls
// accept() in its own loop and opens nested windows modally, exactly as under the script
// driver. Qt's widgets live on the GUI thread. A QtDriver is installed on each procedure
// thread; it copies what a window shows into the widgets with blocking calls to the GUI
// thread (the procedure waits meanwhile, so the model is never read while it changes), and
// the widgets hand the person's actions back as small actions that the procedure's thread
// applies through the window's input functions while it waits. Boxes and dialogs are shown
// without a nested event loop on the GUI thread; their answers come back the same way.
//
//   QApplication app(argc, argv);
//   klv::qt::Gui gui;
//   gui.start("BrowseAPVendor", [] { klvap::BrowseAPVendor(); });
//   app.exec();
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/drag_out.hpp"
#include "platform/ui/driver.hpp"
#include "qt/list_model.hpp"
#include "qt/icons.hpp"
#include "qt/units.hpp"

namespace klv::ui {
class Window;
class Control;
}

namespace klv::qt {

class Gui;
class WindowView;

// The driver of one procedure thread.
class QtDriver final : public ui::Driver, public ui::DragOutDriver {
 public:
  // Installs itself as the calling thread's driver (the previous one comes back when it
  // is destroyed).
  explicit QtDriver(Gui& gui);
  ~QtDriver() override;
  QtDriver(const QtDriver&) = delete;
  QtDriver& operator=(const QtDriver&) = delete;

  void opened(ui::Window& window) override;
  void closed(ui::Window& window) override;
  void refresh(ui::Window& window, ui::Control* control) override;
  void wait(ui::Window& window) override;
  int message(const ui::MessageBox& box) override;
  int popup(ui::Window* window, const ui::PopupMenu& menu) override;
  bool file_dialog(ui::FileDialog& dialog) override;
  bool calendar(ui::CalendarDialog& dialog) override;
  bool printer_dialog(ui::PrinterDialog& dialog) override;
  void sound(ui::Sound s) override;
  void cursor(ui::Cursor c) override;
  std::string clipboard_text() override;
  void set_clipboard_text(const std::string& text) override;
  std::optional<ui::WindowPoint> mouse_position(const ui::Window& window) override;
  // Opens the topic's page from the help folder with the desktop's opener; says in a
  // message box that help is not available when the page is missing or cannot be opened.
  void show_help(const std::string& topic) override;
  // A drag is detected when the left press on the list moves past Qt's drag distance
  // before it is released (press_began/press_dragged/press_ended, from the GUI thread);
  // the drag out is a QDrag offering outgoing_mime(data), copy only.
  bool drag_detect(ui::Window& window, ui::Control& control) override;
  ui::DragResult drag_out(ui::Window& window, ui::Control& control, const ui::OutgoingDrag& data,
                          ui::DropSource& source) override;

  // ---- from the GUI thread -------------------------------------------------------------
  // A person's action on a window; applied on the procedure's thread when that window
  // waits (nullptr: whichever window waits). Actions for a window that no longer waits are
  // dropped.
  void push_input(const ui::Window* window, std::function<void(ui::Window&)> action);
  // The answer of a box or dialog, run on the procedure's thread.
  void push_reply(std::function<void()> reply);
  // A left press on a list row began, moved past the drag distance, or ended.
  void press_began();
  void press_dragged();
  void press_ended();
  // The view of the window that waits (the last opened), or nullptr.
  WindowView* top_view() const;
  // The procedure waits for the person with nothing left to do: its window has been shown
  // as it stands, and no input of the person is waiting to be applied.
  bool idle() const { return idle_.load(); }
  Gui& gui() const { return gui_; }
  // The rows of a list or drop control as read on the procedure's thread for the sync in
  // progress (read now, on the calling thread, when none was taken).
  SourceSnapshot snapshot(const ui::Control& c) const;
  // The rows a list shows now (its first shown row, from 1, and how many it shows), from
  // the GUI thread as it scrolls or is sized: a long list's sync copies the rows around
  // them, not every row.
  void show_rows(const ui::Control* list, long top, long rows);
  // On the procedure's thread (an action): the view scrolled to rows it does not hold; the
  // window is synced again before it waits.
  void want_rows() { rows_wanted_ = true; }

 private:
  struct Input {
    const ui::Window* window;
    std::function<void(ui::Window&)> action;
  };
  // Runs `f` on the GUI thread and returns when it is done (exceptions come back).
  void call(const std::function<void()>& f);
  void sync(ui::Window& w, ui::Control* c, bool waiting = false);
  // Reads the row sources of the window (or of one control) on this thread.
  void take_snapshots(ui::Window& w, ui::Control* c);
  // Waits on this thread until `done`, running replies as they come.
  void wait_reply(const bool& done);
  bool on_gui_thread() const;

  Gui& gui_;
  ui::Driver* previous_ = nullptr;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Input> inputs_;
  std::deque<std::function<void()>> replies_;
  // Taken on the procedure thread before a sync, read inside it on the GUI thread.
  std::map<const ui::Control*, SourceSnapshot> snapshots_;
  // GUI thread only (touched inside call()).
  std::vector<std::pair<const ui::Window*, WindowView*>> views_;
  // Procedure thread only.
  std::map<const ui::Window*, std::chrono::steady_clock::time_point> next_tick_;
  std::chrono::steady_clock::time_point last_sync_{};
  bool waiting_cursor_ = false;
  // The last sync of the waiting window left values for the person's input on its way
  // (set inside call(), read on the procedure thread).
  bool left_for_input_ = false;
  std::atomic<bool> idle_{false};
  // The rows each list shows (show_rows): guarded by mutex_.
  struct Shown {
    long top = 0, rows = 0;
    long selected = -1;  // the highlighted row the last copy was taken with
  };
  std::map<const ui::Control*, Shown> shown_;
  // Procedure thread only: a view asked for rows it does not hold.
  bool rows_wanted_ = false;
  // Procedure thread only: windows whose last redisplay the interval held back; they are
  // shown as they stand before a box, menu or dialog opens over them (show_held_back).
  std::set<ui::Window*> held_back_;
  void show_held_back();
  // The last left press on a list (drag_detect): guarded by mutex_.
  enum class Press { None, Down, Dragged, Released };
  Press press_ = Press::None;
};

// The GUI thread's side: one per application, created after the QApplication.
class Gui : public QObject {
 public:
  explicit Gui(QObject* parent = nullptr);
  ~Gui() override;
  // The one Gui of the application (nullptr before it is made).
  static Gui* instance();

  const DialogUnits& units() const { return units_; }

  // ---- help ----------------------------------------------------------------------------
  // The installation's help folder: "help" beside the program unless set.
  QString help_folder() const;
  void set_help_folder(const QString& folder);
  // Opens a help page's URL (GUI thread); the desktop's opener unless set.
  std::function<bool(const QUrl&)> open_url;
  // Whether the desktop has a program that shows help pages (a browser xdg-open can
  // reach); the search of help_viewer_found() unless set. Not asked when open_url is set.
  std::function<bool()> has_help_viewer;
  static bool help_viewer_found();
  // Opens the help page of `topic` (GUI thread): empty when it opened, otherwise what to
  // tell the person, naming the page's file and never its folders.
  std::string open_help(const std::string& topic);
  Icons& icons() { return icons_; }

  // ---- procedures on threads of their own ----------------------------------------------
  // Runs `procedure` on a new thread with a QtDriver installed; `finished` runs on the GUI
  // thread afterwards with the text of an exception that ended it (empty when none).
  void start(std::string name, std::function<void()> procedure,
             std::function<void(const std::string& error)> finished = {});
  // Procedures still running.
  int running() const;
  // Asks the waiting window of every procedure to close down (the application closes).
  void close_down();
  // Every procedure waits for the person with nothing left to do (QtDriver::idle), so
  // what the windows show is what the procedures have made of everything so far.
  bool caught_up() const;

  // ---- views (GUI thread) --------------------------------------------------------------
  std::vector<WindowView*> views() const { return views_; }
  // The newest open view with this title, or nullptr.
  WindowView* find_view(const QString& title) const;
  void add_view(WindowView* v);
  void remove_view(WindowView* v);

  // Drivers register themselves (any thread).
  void add_driver(QtDriver* d);
  void remove_driver(QtDriver* d);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Running {
    std::string name;
    std::thread thread;
  };
  DialogUnits units_;
  Icons icons_;
  mutable std::mutex help_mutex_;
  QString help_folder_;
  std::vector<WindowView*> views_;
  mutable std::mutex drivers_mutex_;
  std::set<QtDriver*> drivers_;
  std::map<int, Running> threads_;
  int next_id_ = 1;
  // Why the focus last came into a widget (a click, Tab, the window becoming active).
  Qt::FocusReason focus_reason_ = Qt::OtherFocusReason;
};

} // namespace klv::qt
