#pragma once
// What a person would see wrong in a window as it is laid out on the screen: a caption,
// prompt, button, tab, column heading or cell text cut short (its font's metrics against
// the widget), two controls on top of each other, a control outside its window, a window
// larger than the screen's desktop, a control standing on a group's caption or across its
// frame. Each fault is one line naming the window and the
// control.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <string>
#include <vector>

#include "qt/units.hpp"
#include "qt/window_view.hpp"

namespace klv::qt::test {

inline QString without_access_keys(QString text) {
  text.replace("&&", QString(QChar(1)));
  text.remove('&');
  text.replace(QChar(1), "&");
  return text;
}

// The widest line of a text ("|" or newlines break it).
inline int text_width(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

// How far a list's cell text stands in from its column's edges (the item view's text
// margin): where the digits of a right-aligned column end, inside the column.
inline int cell_text_margin(const QTableView* t) {
  return t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
}

inline std::vector<std::string> layout_faults(WindowView& v) {
  std::vector<std::string> faults;
  const std::string window = v.windowTitle().toStdString();
  const auto fault = [&](const QWidget* w, const std::string& what) {
    faults.push_back(window + ": " + (w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                                                 : w->objectName().toStdString()) +
                     ": " + what);
  };

  if (QScreen* s = v.screen()) {
    const QSize desk = s->availableGeometry().size();
    const QSize frame = v.frameGeometry().size();
    if (frame.width() > desk.width() || frame.height() > desk.height())
      faults.push_back(window + ": the window (" + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                       ") is larger than the desktop (" + std::to_string(desk.width()) + "x" +
                       std::to_string(desk.height()) + ")");
  }

  // The controls' own widgets, where they show.
  std::vector<std::pair<const ui::Control*, QWidget*>> shown;
  for (const auto& c : v.window().controls()) {
    if (c->equate().empty()) continue;
    QWidget* w = v.widget(c->equate());
    if (w && w->isVisible()) shown.emplace_back(c.get(), w);
  }
  const auto scrolled = [&](const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && p != &v; p = p->parentWidget())
      if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
  };

  for (const auto& [c, w] : shown) {
    const QFontMetrics fm = w->fontMetrics();
    // Texts cut short.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull() && l->textFormat() == Qt::PlainText && !l->wordWrap()) {
      const QString t = l->buddy() ? without_access_keys(l->text()) : l->text();
      if (text_width(fm, t) > l->contentsRect().width()) fault(w, "text \"" + t.toStdString() + "\" is cut");
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
      const int margin = 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) / 2;
      if (text_width(fm, without_access_keys(b->text())) + icon + margin > b->width())
        fault(w, "button text \"" + b->text().toStdString() + "\" is cut");
      if (b->text().isEmpty() && b->icon().isNull()) fault(w, "button shows neither a text nor a picture");
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      auto* b = static_cast<QAbstractButton*>(w);
      const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
      const int indicator = b->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b);
      const int spacing = b->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
      if (indicator + spacing + text_width(fm, without_access_keys(b->text())) > b->width())
        fault(w, "text \"" + b->text().toStdString() + "\" is cut");
    }
    if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) {
      if (text_width(fm, without_access_keys(g->title())) + 8 > g->width()) fault(w, "group caption is cut");
    }
    for (QTabBar* bar : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
      if (bar->isVisible() && bar->width() < bar->sizeHint().width())
        fault(w, "tab captions are cut or scroll (" + std::to_string(bar->width()) + " of " +
                     std::to_string(bar->sizeHint().width()) + " pixels)");
    }
    if (auto* t = qobject_cast<QTableView*>(w)) {
      QHeaderView* h = t->horizontalHeader();
      const QAbstractItemModel* m = t->model();
      const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      for (int col = 0; m && col < m->columnCount(); ++col) {
        if (t->isColumnHidden(col)) continue;
        const int width = t->columnWidth(col);
        const QString heading = m->headerData(col, Qt::Horizontal).toString();
        int heading_width = 0;  // a heading on two lines: its longer line
        for (const QString& line : heading.split(QLatin1Char('\n')))
          heading_width = std::max(heading_width, h->fontMetrics().horizontalAdvance(line));
        if (h->isVisible() && heading_width + 2 * margin > width)
          fault(w, "column heading \"" + heading.toStdString() + "\" is cut");
        // A list with totals too narrow for its texts cuts a column of words so that its
        // figures show without scrolling (it says so); figures and headings are never cut.
        const bool words = !(m->index(0, col).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        if (words && t->property("wordsCut").toBool() && t->horizontalScrollBar()->maximum() == 0) continue;
        for (int row = 0; row < std::min(m->rowCount(), 50); ++row) {
          const QModelIndex i = m->index(row, col);
          QFont f = t->font();
          if (const QVariant vf = i.data(Qt::FontRole); vf.isValid()) f = vf.value<QFont>();
          const QString text = i.data().toString().trimmed();
          if (text.isEmpty()) continue;
          const int icon = i.data(Qt::DecorationRole).isValid() ? t->iconSize().width() + 4 : 0;
          if (QFontMetrics(f).horizontalAdvance(text) + icon + 6 > width) {
            fault(w, "cell \"" + text.toStdString() + "\" (column " + std::to_string(col + 1) + ") is cut");
            break;
          }
        }
      }
    }
    // Outside the window (what stands on a scrolled page may lie beyond it).
    if (!scrolled(w)) {
      const QRect r(w->mapTo(&v, QPoint(0, 0)), w->size());
      if (!v.rect().contains(r)) fault(w, "lies outside its window");
    }
  }

  // A prompt at a given position whose text needs more than its place: the driver widens it
  // and moves what follows on its line, out of the column of entries below and above.
  {
    const DialogUnits du(v.font());
    for (const auto& [c, w] : shown) {
      auto* l = qobject_cast<QLabel*>(w);
      if (!l || l->wordWrap() || c->kind() != ui::ControlKind::Prompt || c->width <= 0 || scrolled(w)) continue;
      const QString t = without_access_keys(l->text());
      if (text_width(l->fontMetrics(), t) > du.x(c->width) + 2)
        fault(w, "prompt \"" + t.toStdString() + "\" needs more than its place");
    }
  }

  // Controls on top of each other (containers hold others by design); only what shows of
  // them counts (a control on a scrolled page may lie partly beyond the page's edge).
  const auto visible_rect = [&](const QWidget* w) {
    const QRect r = w->visibleRegion().boundingRect();
    return QRect(w->mapTo(&v, r.topLeft()), r.size());
  };
  const auto container = [](ui::ControlKind k) {
    using K = ui::ControlKind;
    return k == K::Group || k == K::Panel || k == K::Box || k == K::Option || k == K::Sheet || k == K::Tab ||
           k == K::Region || k == K::Line || k == K::Image;
  };
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (container(shown[i].first->kind())) continue;
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      if (container(shown[j].first->kind())) continue;
      QWidget* a = shown[i].second;
      QWidget* b = shown[j].second;
      if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
      if (visible_rect(a).intersects(visible_rect(b))) fault(a, "overlaps " + b->objectName().toStdString());
    }
  }

  // A captioned group or box of radios drawn at its position under controls placed in
  // window coordinates: a control that reaches into the box lies wholly inside its frame
  // and off its caption (the first radio of a box set too high sits on the caption line).
  for (const auto& [gc, gw] : shown) {
    auto* g = qobject_cast<QGroupBox*>(gw);
    if (!g || g->title().isEmpty() || g->isFlat() || g->layout()) continue;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QPoint at = g->mapTo(&v, QPoint(0, 0));
    const QRect frame = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, g).translated(at);
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g).translated(at);
    for (const auto& [c, w] : shown) {
      if (w == g || container(c->kind()) || g->isAncestorOf(w) || w->isAncestorOf(g)) continue;
      const QRect r = visible_rect(w);
      if (r.isEmpty() || !r.intersects(QRect(at, g->size()))) continue;
      if (r.intersects(label)) fault(w, "stands on the caption of " + g->objectName().toStdString());
      else if (!frame.adjusted(1, 1, -1, -1).contains(r)) fault(w, "crosses the frame of " + g->objectName().toStdString());
    }
  }
  return faults;
}

}  // namespace klv::qt::test
