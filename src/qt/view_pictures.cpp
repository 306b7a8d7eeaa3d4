// The controls of the Qt window view that draw rather than hold a value: pictures (sized to
// their box, fitted into a frame, or scrolling in their box as a previewed page does), click
// areas, frames, lines and progress bars; how each is built and shows the model.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;

QWidget* WindowView::build_image(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* l = new QLabel(parent);
  l->setAlignment(Qt::AlignCenter);
  // A picture given a box and "@scroll" or "@width" (a previewed page) scrolls in it.
  if (absolute_ && (c->picture == "@scroll" || c->picture == "@width")) {
    auto* area = new QScrollArea(parent);
    area->setAlignment(Qt::AlignCenter);
    area->setWidget(l);
    return area;
  }
  return l;
}

QWidget* WindowView::build_region(Item&, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setCursor(Qt::PointingHandCursor);
  return w;
}

QWidget* WindowView::build_box(Item&, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::Box);
  f->setFrameShadow(QFrame::Plain);
  return f;
}

QWidget* WindowView::build_line(Item& item, QWidget* parent) {
  const ui::Control* c = item.control;
  auto* f = new QFrame(parent);
  f->setFrameShape(c->height > c->width ? QFrame::VLine : QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

QWidget* WindowView::build_progress(Item&, QWidget* parent) {
  auto* p = new QProgressBar(parent);
  p->setTextVisible(false);
  return p;
}

void WindowView::sync_image(Item& item, bool) {
  const ui::Control& c = *item.control;
  QWidget* w = item.widget;
  const std::string name = c.icon.empty() ? c.text : c.icon;
  if (qobject_cast<QScrollArea*>(w)) {
    if (name + c.picture == item.image) return;
    item.image = name + c.picture;
    item.scrolled = driver_.gui().icons().picture(name);
    item.fit_width = c.picture == "@width";
    show_scrolled(item);
    return;
  }
  // In a form laid out for itself, a picture the procedure has given a size (a fitted
  // preview) is shown at that size, not at its natural size: at its x and y within the
  // box it was fitted into when it has one (place_in_frame), else centred in its place.
  const bool sized = !absolute_ && c.width > 0 && c.height > 0 &&
                     !QString::fromStdString(name).endsWith(".ico", Qt::CaseInsensitive);
  const DialogUnits& u = driver_.gui().units();
  const QSize fitted = sized ? QSize(u.x(c.width), u.y(c.height)) : QSize();
  const std::string key = sized ? name + "@" + std::to_string(fitted.width()) + "x" +
                                      std::to_string(fitted.height())
                                : name;
  if (key != item.image) {
    item.image = key;
    QPixmap pm = driver_.gui().icons().picture(name);
    if (!pm.isNull() && absolute_ && c.width > 0 && c.height > 0)
      pm = pm.scaled(w->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else if (!pm.isNull() && sized)
      pm = pm.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // An icon (a legend's mark) stays icon-sized in a form laid out for itself.
    else if (!pm.isNull() && !absolute_ && QString::fromStdString(name).endsWith(".ico", Qt::CaseInsensitive))
      pm = driver_.gui().icons().icon(name).pixmap(16, 16);
    static_cast<QLabel*>(w)->setPixmap(pm);
  }
  place_in_frame(item);
}

void WindowView::sync_progress(Item& item, bool) {
  const ui::Control& c = *item.control;
  auto* p = static_cast<QProgressBar*>(item.widget);
  long low = static_cast<long>(c.range_low.as_int()), high = static_cast<long>(c.range_high.as_int());
  if (low >= high) {
    low = 0;
    high = 100;
  }
  p->setRange(static_cast<int>(low), static_cast<int>(high));
  p->setValue(static_cast<int>(std::clamp(c.progress, low, high)));
}

// A picture scrolling in its box shows at its size, or fitted to the box's width: then the
// vertical scroll bar always stands beside it and the page takes all the width left, so it
// never scrolls sideways.
// `refit` shows it again only when its box's width has changed since.
void WindowView::show_scrolled(Item& item, bool refit) {
  auto* area = qobject_cast<QScrollArea*>(item.widget);
  if (!area) return;
  auto* l = static_cast<QLabel*>(area->widget());
  QPixmap pm = item.scrolled;
  area->setHorizontalScrollBarPolicy(item.fit_width ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(item.fit_width ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  const int room = area->viewport()->width();
  const bool fit = !pm.isNull() && item.fit_width && room > 0;
  if (refit && (!fit || l->pixmap().width() == room)) return;
  if (fit && pm.width() != room) pm = pm.scaledToWidth(room, Qt::SmoothTransformation);
  l->setPixmap(pm);
  l->adjustSize();
}

// A sized picture of a form laid out for itself, fitted into a box: its label stands for the
// box, and the picture stands at the x and y the procedure gave it, measured from the box's
// corner, as far as the room the label has allows (the label takes its row's spare height and
// never asks for more than the picture, so its place does not make the window grow).
void WindowView::place_in_frame(Item& item) {
  auto* l = qobject_cast<QLabel*>(item.widget);
  const ui::Control& c = *item.control;
  if (absolute_ || !l || l->pixmap().isNull()) return;
  const bool framed = c.frame.width > 0 && c.frame.height > 0 && c.width > 0 && c.height > 0;
  if (!framed) {
    if (item.framed) {  // as it was before it had a box
      item.framed = false;
      l->setAlignment(item.unframed_alignment);
      l->setContentsMargins(0, 0, 0, 0);
      l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
      l->setMinimumHeight(0);
      share_spare_height(item);
    }
    return;
  }
  if (!item.framed) {
    item.framed = true;
    item.unframed_alignment = l->alignment();
  }
  const DialogUnits& u = driver_.gui().units();
  const QSize pm = l->pixmap().deviceIndependentSize().toSize();
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  l->setMinimumHeight(pm.height());
  const int left = std::clamp(u.x(c.x - c.frame.x), 0, std::max(0, l->width() - pm.width()));
  const int top = std::clamp(u.y(c.y - c.frame.y), 0, std::max(0, l->height() - pm.height()));
  const QMargins m(left, top, 0, 0);
  if (l->contentsMargins() != m) l->setContentsMargins(m);
  share_spare_height(item);
}

} // namespace klv::qt
