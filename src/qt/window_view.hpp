#pragma once
// One window of the model shown as a Qt window (GUI thread).
//
// The view builds a widget for every control when the window opens, laid out by the
// controls' positions in dialog units when the procedure gives them and by an automatic
// form layout when it does not (docs/qt.md). sync() copies what the model shows into the
// widgets; it runs only inside a blocking call from the procedure's thread. The widgets'
// signals become actions that the procedure's thread applies through Window::input_*.
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/drag_out.hpp"
#include "platform/ui/window.hpp"

class QLineEdit;
class QTimer;
class QGridLayout;
class QHBoxLayout;
class QTableView;
class QTabWidget;
class QButtonGroup;
class QMimeData;
class QCursor;

namespace klv::qt {

class QtDriver;
class ListModel;

class Icons;
// The pointer a model names ("hand2.cur", "~drop.cur"): the hand for a hand pointer, else
// the picture of that name with its hot spot at the top left.
QCursor pointer(const std::string& name, Icons& icons);
// What a drag out of the application offers: its files as text/uri-list (their URLs) and
// its text as text/plain.
QMimeData* outgoing_mime(const ui::OutgoingDrag& drag);

class WindowView : public QWidget {
 public:
  WindowView(QtDriver& driver, ui::Window& window, WindowView* parent_view);
  ~WindowView() override;

  ui::Window& window() const { return window_; }
  QtDriver& driver() const { return driver_; }

  // Copies the model into the widgets (all of them, or one control's). Only while the
  // procedure's thread waits for it.
  void sync();
  void sync(ui::Control& c);
  // The person's input was on its way at the last sync, so entries, choices and rows were
  // left as they were: the window must be synced again once that input is applied.
  bool left_for_input() const { return left_for_input_; }
  // The procedure waits for the person (after sync()): the first time, a window laid out
  // for itself takes the size of what it shows then (controls its opening hid give up
  // their room), and its layout settles (settle()).
  void waiting();
  // Shows the window at its place (the model's, in dialog units) the first time.
  void present();

  // The widget showing a control (nullptr when it has none): for tests and the robot.
  QWidget* widget(std::string_view equate) const;

  // What dragging from a control carries (nullptr when it has no drag id): start_drag()
  // and tests.
  QMimeData* drag_data(std::string_view equate) const;

  // From the application's event filter and focus tracking.
  bool filter(QWidget* target, QEvent* event);
  // The keyboard focus came into `now`: by the person, or (`activated`) by Qt as the
  // window became active.
  void focus_in(QWidget* now, bool activated = false);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  struct Item;
  // A person's action: applied to the window on the procedure's thread.
  void act(std::function<void(ui::Window&)> action);
  // The same for an action that changes the control's value: until it is applied (or
  // dropped) that control keeps what the person left in it, the others show the model.
  void act_on(Item& item, std::function<void(ui::Window&)> action);
  void build();
  void build_widget(Item& item, QWidget* parent);
  // How each kind of control is built and shows the model: the table in window_view.cpp
  // names, per kind, one of the builders and syncs below (each in the file of its kinds).
  struct KindView;
  static const KindView& kind_view(ui::ControlKind kind);
  // Entries, spin boxes and texts (view_typing.cpp).
  QWidget* build_entry(Item& item, QWidget* parent);
  QWidget* build_text(Item& item, QWidget* parent);
  QWidget* build_spin(Item& item, QWidget* parent);
  void sync_typed(Item& item, bool user_busy);
  void sync_text(Item& item, bool user_busy);
  void offer_suggestions(ui::Control* c, QLineEdit* e);
  // Check boxes, boxes of radios, radios, drop lists and combos (view_choices.cpp).
  QWidget* build_check(Item& item, QWidget* parent);
  QWidget* build_option(Item& item, QWidget* parent);
  QWidget* build_radio(Item& item, QWidget* parent);
  QWidget* build_combo(Item& item, QWidget* parent);
  void sync_check(Item& item, bool user_busy);
  void sync_option(Item& item, bool user_busy);
  void sync_radio(Item& item, bool user_busy);
  void sync_choices(Item& item, bool user_busy);
  // Lists (view_list.cpp).
  QWidget* build_list(Item& item, QWidget* parent);
  void sync_list(Item& item, bool user_busy);
  // Buttons, prompts, strings and links (view_captions.cpp).
  QWidget* build_button(Item& item, QWidget* parent);
  QWidget* build_label(Item& item, QWidget* parent);
  QWidget* build_link(Item& item, QWidget* parent);
  void sync_button(Item& item, bool user_busy);
  void sync_prompt(Item& item, bool user_busy);
  void sync_string(Item& item, bool user_busy);
  void sync_link(Item& item, bool user_busy);
  // Pictures, click areas, frames, lines and progress bars (view_pictures.cpp).
  QWidget* build_image(Item& item, QWidget* parent);
  QWidget* build_region(Item& item, QWidget* parent);
  QWidget* build_box(Item& item, QWidget* parent);
  QWidget* build_line(Item& item, QWidget* parent);
  QWidget* build_progress(Item& item, QWidget* parent);
  void sync_image(Item& item, bool user_busy);
  void sync_progress(Item& item, bool user_busy);
  // Groups, panels, sheets and their tabs (view_containers.cpp).
  QWidget* build_group(Item& item, QWidget* parent);
  QWidget* build_panel(Item& item, QWidget* parent);
  QWidget* build_sheet(Item& item, QWidget* parent);
  QWidget* build_tab(Item& item, QWidget* parent);
  void sync_group(Item& item, bool user_busy);
  void sync_sheet(Item& item, bool user_busy);
  void sync_tab(Item& item);
  void lay_out(ui::Control* container, QWidget* host, QGridLayout* grid);
  void lay_out(const std::vector<ui::Control*>& kids, bool top, QWidget* host, QGridLayout* grid);
  void lay_out_page(ui::Control* tab, QWidget* page);
  // Parts of lay_out: what stands under a list's columns, and a sheet's pages.
  QWidget* lay_out_footer(const std::vector<ui::Control*>& kids, std::size_t at, Item& list, QWidget* host);
  bool lay_out_tabs(ui::Control* sheet, Item& item, bool top);
  bool group_takes_spare_height(ui::Control* group, bool top);
  QHBoxLayout* line_of_fields(const std::vector<ui::Control*>& kids, std::size_t& at, QWidget* host);
  QHBoxLayout* line_of_strings(const std::vector<ui::Control*>& kids, std::size_t& at, std::size_t last, QWidget* host);
  void place_absolute();
  void place_footers();  // at given positions: what stands under a list's columns
  void into_footer(QWidget* footer, Item& item, int section, bool right);  // `footer`: a ListFooter
  void place_at_position(Item& item);  // one control at its given position
  void sync_item(Item& item);
  void fit_columns(Item& item);
  // Tells the driver which rows a list shows; asks for them when it does not hold them.
  void note_shown_rows(Item& item);
  void refresh_footers();
  void show_scrolled(Item& item, bool refit = false);
  void follow_size();
  QWidget* first_input(QWidget* scope) const;
  void follow_model_focus();
  bool marks_access_key(int letter) const;
  Item* item_of(const QObject* o) const;
  Item* item_for(const ui::Control* c) const;
  bool wants_key(const Item* item, int code) const;
  void geometry_changed();
  void keep_on_desktop();
  void frame_drawn();
  QRect desktop() const;
  QMargins frame_margins() const;
  QRect frame_inside(QRect frame, const QRect& desk) const;
  void grow_to_content(bool shrink = false);
  // The window's size made `size`: for a window of buttons alone, the only size it takes.
  void take_size(QSize size);
  // Lists whose rows do not all fit into `height` give up rows, the longest first; whether
  // any gave up rows.
  bool fit_list_rows(int height);
  // From now on the lists ask for no fewer rows and keep their room when hidden.
  void settle();
  void share_spare_height(Item& item);
  void widen_on_line(Item& item);
  // At given positions: the width that holds every control as widened for its text, each
  // keeping the gap its box had to the window's right edge (0 when none runs over).
  int width_for_widened() const;
  void place_in_frame(Item& item);
  void send_geometry();
  // Drag and drop: what is dragged ("~FILE" for files), the control under a point, and
  // whether a drop of `id` there is accepted.
  std::string drag_id_of(const QMimeData* mime, const Item** source) const;
  Item* item_at(const QPoint& pos) const;
  bool accepts_drop(const Item* target, const std::string& id) const;
  void start_drag(Item& source);

  QtDriver& driver_;
  ui::Window& window_;
  WindowView* parent_view_;
  std::vector<std::unique_ptr<Item>> items_;
  std::map<const QObject*, Item*> by_widget_;
  bool absolute_ = false;
  bool syncing_ = false;
  QWidget* focus_ring_ = nullptr;
  bool presented_ = false;
  // The model's count of whole-text selections this view has shown (Window::whole_selections).
  unsigned whole_selections_ = 0;
  QSize opened_size_;  // the size it opened at
  std::vector<QWidget*> footers_;  // the rows under lists' columns
  bool tracking_ = false;       // the person may move and size the window now
  bool frame_seen_ = false;     // the window system's frame has been seen and kept on the desktop
  bool activated_once_ = false;
  bool grow_ = false;           // sized to its content: grows with rows that arrive later
  // A window of buttons alone (a choice, as a message box is) is not sized by the person:
  // its size is fixed, so the window manager draws no sizing handle below its buttons.
  bool fixed_size_ = false;
  QSize grown_to_;
  std::vector<int> rows_fitted_for_;  // the lists' wishes and the height fit_list_rows last fitted
  bool waited_ = false;         // the procedure has waited for the person once
  QTimer* geometry_timer_ = nullptr;
  ui::Placement sent_place_;
  // What the key handling needs of the model, copied at each sync.
  std::set<int> window_alerts_;
  std::set<int> button_keys_;
  std::vector<std::string> window_drops_;
  Item* pressed_ = nullptr;     // a list pressed that may be dragged from
  QPoint press_at_;
  // Actions handed to the procedure and actions it has applied: while they differ the
  // person has acted since the model was read, and sync() leaves what they changed alone.
  int sent_ = 0;
  bool left_for_input_ = false;
  std::shared_ptr<std::atomic<int>> applied_;
};

} // namespace klv::qt
