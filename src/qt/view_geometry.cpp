// The Qt window view's size and place: the window shown at its place the first time (kept
// on a desktop), sized to what it shows and growing with rows that arrive until the person
// sizes it, its layout settled once the procedure waits, scrolling pictures keeping their
// distance to the window's edges, and the place and size given back to the model.
#include "qt/window_view_parts.hpp"

#include <QDialog>

#include "qt/dialog_boxes.hpp"

namespace klv::qt {

using namespace view;

// ---- showing ---------------------------------------------------------------------------

void WindowView::present() {
  if (presented_) return;
  const DialogUnits& u = driver_.gui().units();
  const ui::Placement& p = window_.place;
  const QRect desk = desktop();
  // Not shown yet, the window has no frame: room is kept for a usual one.
  const QMargins frame = frame_margins();
  const QSize room = desk.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
  QSize size;
  if (p.width > 0 && p.height > 0) {
    size = QSize(u.x(p.width), u.y(p.height));
    // A line widened for its text (a longer text than its box, a larger font) shows whole:
    // the window is as much wider. (Mend: the server's words of what it waits for ran past
    // the wait window's right border.)
    if (absolute_) size.setWidth(std::max(size.width(), width_for_widened()));
  } else if (absolute_) {
    QRect bounds;
    for (const auto& item : items_)
      if (item->widget && item->kind != ControlKind::Tab && item->placed) bounds |= item->widget->geometry();
    size = QSize(bounds.right() + u.x(6), bounds.bottom() + u.y(6));
  } else {
    // Laid out for itself, it opens as large as its content wants, within the desktop
    // (its pages scroll when the desktop is smaller).
    // (Its lists giving up rows to fit, it takes the desktop's height, as they would.)
    const bool lists_fitted = fit_list_rows(room.height());
    size = sizeHint().expandedTo(QSize(u.x(200), 0));
    if (lists_fitted) size.setHeight(room.height());
    grow_ = true;
  }
  // No window opens larger than the desktop, frame included.
  take_size(size.boundedTo(room));
  size = this->size();  // no smaller than the layout's minimum
  opened_size_ = size;
  // Its place is its frame's corner. Without one it is centred over its caller (or the
  // desktop), its frame kept inside the desktop: a window shows whole, title bar and all.
  // (A place on no screen any more is brought onto one once it shows: keep_on_desktop.)
  if (p.x != 0 || p.y != 0) {
    move(QPoint(u.x(p.x), u.y(p.y)));
  } else {
    const QPoint centre = parent_view_ ? parent_view_->geometry().center() : desk.center();
    const QRect inside(centre - QPoint(size.width() / 2, size.height() / 2), size);
    setGeometry(frame_inside(inside.marginsAdded(frame), desk).marginsRemoved(frame));
  }
  presented_ = true;
  // Showing gives the focus to the first control that takes it: that is Qt's choice, not
  // the person's, and is not sent to the model (the model's own focus follows below).
  syncing_ = true;
  if (p.maximized) {
    showMaximized();
  } else {
    show();
    keep_on_desktop();
  }
  raise();
  activateWindow();
  // The focus the model gave as the window opened: a control hidden until now (a list on a
  // tab page) could not take it before the window showed, and the window system's own
  // choice (the first tab bar) is not the model's.
  follow_model_focus();
  syncing_ = false;
  // The window system may still move the new window; what the person does comes later.
  QTimer::singleShot(400, this, [this] {
    if (!isMaximized()) keep_on_desktop();
    const DialogUnits& du = driver_.gui().units();
    sent_place_ = ui::Placement{du.to_x(pos().x()), du.to_y(pos().y()), du.to_x(width()), du.to_y(height()), isMaximized()};
    tracking_ = true;
  });
}

// A window of buttons alone, one of a few choices, is as fixed in size as a message box: a
// larger one would only show empty room. Its size follows its buttons (a caption that
// grows), never the person. (Mend: under a window manager that draws a sizing handle with
// grips below a window that can be sized, "Invoice Type" showed a strip of lines under its
// three buttons where the message boxes beside it showed a plain border.)
void WindowView::take_size(QSize size) {
  if (!fixed_size_) {
    resize(size);
    return;
  }
  if (const QSize least = minimumSizeHint(); least.isValid()) size = size.expandedTo(least);
  setFixedSize(size);
}

// The desktop a window opens on: its caller's screen's, else the primary screen's.
QRect WindowView::desktop() const {
  QScreen* screen = parent_view_ && parent_view_->screen() ? parent_view_->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

// Rows that arrive after the window opened (a browse fills once it is open) make a window
// sized to its content grow to show them, within the desktop and about the same centre,
// until the person sizes it.
void WindowView::waiting() {
  if (waited_) return;
  waited_ = true;
  if (presented_ && !absolute_) grow_to_content(true);
  settle();
}

// From the window's first wait on, its layout changes only as it is sized or as controls
// are shown or hidden: a list asks for no fewer rows than it had then (and for more only
// while the window still grows to show what arrives), and a list shown then keeps its room
// when it is hidden, so the buttons around it stay where they are.
void WindowView::settle() {
  if (absolute_) return;
  for (auto& item : items_) {
    if (!item->table) continue;
    auto* table = static_cast<Table*>(item->table);
    table->asked_rows = table->model() ? table->model()->rowCount() : 0;
    if (!table->isHidden()) {
      QSizePolicy policy = table->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      table->setSizePolicy(policy);
    }
  }
}

void WindowView::grow_to_content(bool shrink) {
  if (!grow_ || isMaximized()) return;
  // What the controls ask for now (new rows, columns fitted to them).
  if (QLayout* l = layout()) {
    l->invalidate();
    l->activate();
  }
  const QRect desk = desktop();
  const bool lists_fitted = fit_list_rows(desk.height() - 48);
  QSize want = sizeHint().boundedTo(desk.size() - QSize(16, 48));
  if (lists_fitted) want.setHeight(desk.height() - 48);
  if (shrink) want = want.expandedTo(QSize(driver_.gui().units().x(200), 0)).expandedTo(minimumSizeHint());
  else want = want.expandedTo(size());
  if (want == size()) return;
  // About the same centre, its frame kept inside the desktop: the place is the window's
  // inside, its frame's title bar stands above it (a window grown up to the desktop's top
  // had its title bar off the screen).
  const QMargins frame = frame_margins();
  const QPoint centre = geometry().center();
  QRect outer(centre - QPoint(want.width() / 2, want.height() / 2), want);
  outer = frame_inside(outer.marginsAdded(frame), desk).marginsRemoved(frame);
  grown_to_ = outer.size();
  if (fixed_size_) setFixedSize(outer.size());
  setGeometry(outer);
  keep_on_desktop();
}

// When the lists of a window laid out for itself ask for more rows together than `height`
// holds, they give up rows the longest first: every list asks for no more than a level,
// the highest at which the window's content fits. A short list (the invoices of the
// highlighted batch) then shows all its rows and the long one (a year of batches) scrolls.
// (Mend: the layout took the same height from each list, and on a company of many batches
// the invoice list beside them dropped to its least, two or three rows.) Fitted again only
// when the lists' wishes or the height change; answers whether any list gave up rows.
bool WindowView::fit_list_rows(int height) {
  if (absolute_ || !layout()) return false;
  std::vector<Table*> lists;
  std::vector<int> wishes;
  for (auto& item : items_) {
    if (!item->table) continue;
    auto* table = static_cast<Table*>(item->table);
    lists.push_back(table);
    const bool takes_room = !table->isHidden() || table->sizePolicy().retainSizeWhenHidden();
    wishes.push_back(takes_room ? table->wished_rows() : -1);
  }
  const auto fitted = [&] {
    return std::any_of(lists.begin(), lists.end(), [](const Table* t) { return t->room_rows >= 0; });
  };
  if (lists.empty()) return false;
  wishes.push_back(height);
  if (wishes == rows_fitted_for_) return fitted();
  rows_fitted_for_ = wishes;
  wishes.pop_back();
  const auto ask_at_most = [&](int level) {
    for (Table* table : lists) {
      if (table->room_rows == level) continue;
      table->room_rows = level;
      // Up to the window, so that every layout on the way asks its widgets again.
      for (QWidget* w = table; w && w != this; w = w->parentWidget()) w->updateGeometry();
    }
  };
  ask_at_most(-1);
  // Content taller than the height whatever the lists show (a page of many fields) keeps
  // its lists as they wish, and scrolls: the lists are not asked when all they could give
  // up is less than it lacks.
  const int lacking = sizeHint().height() - height;
  int could_give = 0;
  for (std::size_t i = 0; i < lists.size(); ++i)
    if (wishes[i] > Table::kFewest)
      could_give += (wishes[i] - Table::kFewest) * lists[i]->verticalHeader()->defaultSectionSize();
  if (lacking > 0 && could_give >= lacking) {
    const int longest = *std::max_element(wishes.begin(), wishes.end());
    for (int level = longest - 1; level >= Table::kFewest && sizeHint().height() > height; --level) ask_at_most(level);
    if (sizeHint().height() > height) ask_at_most(-1);
  }
  // Groups share spare height in proportion to what they ask for, and lists on pages take
  // it while they have more rows than they ask to show: both may have changed.
  for (auto& item : items_) share_spare_height(*item);
  return fitted();
}

// The room the window's frame takes: at least that of a usual title bar and border (8
// pixels at the sides and foot, 40 above), more when the window manager drew it larger.
// The frame is drawn a moment after the window shows, so a place worked out by the frame
// alone depended on whether it had been drawn yet. (Mend: the batch window, growing to its
// rows as it first waited, was placed by the frame Qt knew, none before the window manager
// had framed the window, and on its first opening its title bar could stand above the
// screen.)
QMargins WindowView::frame_margins() const {
  const QMargins usual(8, 40, 8, 8);
  const QRect outer = frameGeometry(), inner = geometry();
  if (!isVisible() || outer == inner) return usual;
  return QMargins(std::max(usual.left(), inner.left() - outer.left()), std::max(usual.top(), inner.top() - outer.top()),
                  std::max(usual.right(), outer.right() - inner.right()),
                  std::max(usual.bottom(), outer.bottom() - inner.bottom()));
}

// `frame` moved inside `desk`, as near as fits, and made smaller when it is larger.
QRect WindowView::frame_inside(QRect frame, const QRect& desk) const {
  frame.setSize(frame.size().boundedTo(desk.size()));
  frame.moveLeft(std::clamp(frame.left(), desk.left(), desk.right() + 1 - frame.width()));
  frame.moveTop(std::clamp(frame.top(), desk.top(), desk.bottom() + 1 - frame.height()));
  return frame;
}

// A window opens inside a screen, frame and title bar included: one whose title bar no
// screen shows any more (a screen unplugged, a smaller desktop) comes back onto the primary
// screen's desktop, and one that runs over a desktop's edge (its title bar above the top)
// is moved in, as near its place as fits, and made smaller when it is larger. Checked as
// it shows, again once the window manager has framed it, and after it grew.
void WindowView::keep_on_desktop() {
  if (isMaximized()) return;
  const QMargins frame = frame_margins();
  const QRect r = geometry().marginsAdded(frame);
  const QRect title(r.topLeft(), QSize(std::min(r.width(), 100), std::min(r.height(), 30)));
  QScreen* s = nullptr;
  for (QScreen* each : QGuiApplication::screens())
    if (each->availableGeometry().intersects(title)) {
      s = each;
      break;
    }
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect inside = frame_inside(r, s->availableGeometry());
  if (inside == r) return;
  if (inside.size() != r.size()) take_size(inside.marginsRemoved(frame).size());
  move(pos() + (inside.topLeft() - r.topLeft()));
}

// The window manager frames a window a moment after it shows (its move and size follow):
// the window is kept on the desktop again once, for a frame drawn larger than the usual.
void WindowView::frame_drawn() {
  if (frame_seen_ || !presented_ || !isVisible() || frameGeometry() == geometry()) return;
  frame_seen_ = true;
  keep_on_desktop();
}

void WindowView::geometry_changed() {
  if (tracking_) geometry_timer_->start(250);
}

void WindowView::send_geometry() {
  const DialogUnits& u = driver_.gui().units();
  const bool maximized = isMaximized();
  const QRect normal = maximized ? normalGeometry() : QRect(pos(), size());
  ui::Placement p{u.to_x(normal.x()), u.to_y(normal.y()), u.to_x(normal.width()), u.to_y(normal.height()), maximized};
  const ui::Placement was = sent_place_;
  sent_place_ = p;
  // The person sized it: it keeps their size from now on.
  if (!maximized && normal.size() != grown_to_ && (p.width != was.width || p.height != was.height)) grow_ = false;
  if (p.maximized != was.maximized) act([m = p.maximized](ui::Window& w) { w.input_maximize(m); });
  if (maximized) return;
  if (p.x != was.x || p.y != was.y) act([x = p.x, y = p.y](ui::Window& w) { w.input_move(x, y); });
  if (p.width != was.width || p.height != was.height)
    act([wd = p.width, h = p.height](ui::Window& w) { w.input_resize(wd, h); });
}

void WindowView::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  frame_drawn();
  geometry_changed();
}

void WindowView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!absolute_ && presented_) fit_list_rows(height());
  if (absolute_ && presented_) follow_size();
  frame_drawn();
  geometry_changed();
}

// In a window with given positions, the boxes that scroll a picture (the previewer's page)
// keep their distance to the window's right and bottom edges as it is sized, as they had
// when it opened, and a picture fitted to the width is fitted again. Only the widgets are
// touched here: the model belongs to the procedure's thread.
void WindowView::follow_size() {
  const QSize min(driver_.gui().units().x(20), driver_.gui().units().y(20));
  for (auto& item : items_) {
    auto* area = qobject_cast<QScrollArea*>(item->widget);
    if (!area || item->kind != ControlKind::Image) continue;
    const QRect r = area->geometry();
    if (item->margins.width() < 0)
      item->margins = QSize(std::max(0, opened_size_.width() - r.x() - r.width()),
                            std::max(0, opened_size_.height() - r.y() - r.height()));
    const QSize size = QSize(width() - r.x() - item->margins.width(), height() - r.y() - item->margins.height())
                           .expandedTo(min);
    if (size != r.size()) area->resize(size);
    show_scrolled(*item, true);
  }
}

void WindowView::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) geometry_changed();
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    // A box or dialog open over the window keeps the keyboard: the window system may still
    // give it to the window (the person's click on it, a program the desktop opened for a
    // file closing, a desktop that does not activate new windows), and the keys would then
    // go to the window behind the box (Enter pressing its default button once more).
    for (QObject* o : children())
      if (auto* d = qobject_cast<QDialog*>(o); d && d->isVisible() && d->isModal()) {
        QMetaObject::invokeMethod(
            d, [d] { take_keyboard(d); }, Qt::QueuedConnection);
        return;
      }
    // The first activation is the opening; later ones tell the window it has the focus back.
    if (activated_once_) act([](ui::Window& w) { w.input_window_focus(true); });
    activated_once_ = true;
  }
}

void WindowView::closeEvent(QCloseEvent* e) {
  // The procedure decides: the close box asks the window to close.
  e->ignore();
  act([](ui::Window& w) { w.input_close(); });
}

} // namespace klv::qt
