// The controls of the Qt window view that hold others: groups (framed when they have a
// caption), panels, sheets and their tabs (a tab's caption, state, tip, picture and bold
// caption shown on its sheet's tab bar, the tab in front followed); how each is built and
// shows the model.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;

QWidget* WindowView::build_group(Item& item, QWidget* parent) {
  const ui::Control* c = item.control;
  auto* g = new QGroupBox(q(c->text), parent);
  // A group without a caption only gathers its controls: no frame.
  if (c->text.empty()) {
    g->setProperty("bare", true);
    g->setStyleSheet("QGroupBox[bare=\"true\"] { border: none; margin: 0; padding: 0; }");
  }
  return g;
}

QWidget* WindowView::build_panel(Item&, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Raised);
  return f;
}

QWidget* WindowView::build_sheet(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* s = new Sheet(parent);
  Item* ip = &item;
  connect(s, &QTabWidget::currentChanged, this, [this, c, ip](int index) {
    if (syncing_) return;
    act_on(*ip, [c, n = static_cast<long>(index) + 1](ui::Window& win) {
      if (typing_taken(win, *c, false)) win.input_choose(*c, n);
    });
  });
  item.sheet = s;
  return s;
}

QWidget* WindowView::build_tab(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  Item* sheet = c->parent() && c->parent()->kind() == ControlKind::Sheet ? item_for(c->parent()) : nullptr;
  auto* page = new QWidget();
  if (sheet && sheet->sheet) {
    sheet->sheet->addTab(page, q(c->text));
    item.owner = sheet;
  } else {
    page->setParent(parent);
  }
  return page;
}

void WindowView::sync_group(Item& item, bool) {
  const ui::Control& c = *item.control;
  auto* g = static_cast<QGroupBox*>(item.widget);
  if (g->title() != q(c.text)) g->setTitle(q(c.text));
}

void WindowView::sync_sheet(Item& item, bool user_busy) {
  const ui::Control& c = *item.control;
  item.sheet->tabBar()->setVisible(!c.wizard);
  // The tab in front is the one selected, or when that one is hidden the one the window
  // shows instead (`front_tab()`): the controls placed on it show and take the focus.
  const long front = c.front_tab();
  if (!user_busy && front >= 1 && item.sheet->currentIndex() != front - 1)
    item.sheet->setCurrentIndex(static_cast<int>(front - 1));
}

void WindowView::sync_tab(Item& item) {
  const ui::Control& c = *item.control;
  if (item.owner && item.owner->sheet) {
    QTabWidget* s = item.owner->sheet;
    const int index = s->indexOf(item.widget);
    if (index >= 0) {
      if (s->tabText(index) != q(c.text)) s->setTabText(index, q(c.text));
      s->setTabVisible(index, !c.hidden);
      s->setTabEnabled(index, !c.disabled);
      s->setTabToolTip(index, q(c.tip));
      s->setTabIcon(index, driver_.gui().icons().icon(c.icon));
      item.owner->sheet->bar->set_bold(index, c.font_weight >= 700);
    }
  }
}

} // namespace klv::qt
