// One window of the model as a Qt window: the view itself (made when the window opens,
// gone when it closes), the table of the kinds of control it builds (each kind's builder
// and its sync live in the file of its kinds: view_typing.cpp, view_choices.cpp,
// view_list.cpp, view_captions.cpp, view_pictures.cpp, view_containers.cpp), and the
// copying of the model into the widgets. The layout is in view_layout.cpp, the window's
// size and place in view_geometry.cpp, the person's keys and focus in view_input.cpp, drag
// and drop in view_drag.cpp.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;

WindowView::WindowView(QtDriver& driver, ui::Window& window, WindowView* parent_view)
    // A window over another is a dialog: a title and a close box, no minimise or maximise.
    : QWidget(parent_view, parent_view ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                       : Qt::Window),
      driver_(driver),
      window_(window),
      parent_view_(parent_view),
      applied_(std::make_shared<std::atomic<int>>(0)) {
  setObjectName(q(window.title));
  if (parent_view) setWindowModality(Qt::WindowModal);
  geometry_timer_ = new QTimer(this);
  geometry_timer_->setSingleShot(true);
  connect(geometry_timer_, &QTimer::timeout, this, [this] { send_geometry(); });
  // Building raises signals of its own (a sheet's first tab): they are not the person's.
  syncing_ = true;
  build();
  focus_ring_ = new FocusRing(this);
  syncing_ = false;
  driver_.gui().add_view(this);
}

WindowView::~WindowView() {
  if (Gui* g = Gui::instance()) g->remove_view(this);
}

void WindowView::act(std::function<void(ui::Window&)> action) {
  ++sent_;
  // The counter moves when the action has run or been dropped.
  std::shared_ptr<void> done(nullptr, [applied = applied_](void*) { applied->fetch_add(1); });
  driver_.push_input(&window_, [action = std::move(action), done](ui::Window& w) { action(w); });
}

void WindowView::act_on(Item& item, std::function<void(ui::Window&)> action) {
  ++item.changes_sent;
  std::shared_ptr<void> done(nullptr, [applied = item.changes_applied](void*) { applied->fetch_add(1); });
  act([action = std::move(action), done](ui::Window& w) { action(w); });
}

WindowView::Item* WindowView::item_of(const QObject* o) const {
  for (; o && o != this; o = o->parent()) {
    const auto it = by_widget_.find(o);
    if (it != by_widget_.end()) return it->second;
  }
  return nullptr;
}

WindowView::Item* WindowView::item_for(const ui::Control* c) const {
  if (!c) return nullptr;
  const std::size_t i = static_cast<std::size_t>(c->number() - 1);
  return i < items_.size() ? items_[i].get() : nullptr;
}

QWidget* WindowView::widget(std::string_view equate) const {
  const ui::Control* c = window_.find(equate);
  const Item* it = item_for(c);
  return it ? it->widget : nullptr;
}

// ---- building ---------------------------------------------------------------------------

void WindowView::build() {
  for (const auto& c : window_.controls()) {
    auto item = std::make_unique<Item>();
    item->control = c.get();
    item->kind = c->kind();
    items_.push_back(std::move(item));
  }
  absolute_ = std::any_of(window_.controls().begin(), window_.controls().end(),
                          [](const auto& c) { return c->width > 0 || c->height > 0; });
  fixed_size_ = !window_.controls().empty() &&
                std::all_of(window_.controls().begin(), window_.controls().end(),
                            [](const auto& c) { return c->kind() == ControlKind::Button; });
  if (absolute_) {
    for (auto& item : items_) build_widget(*item, this);
    place_absolute();
  } else {
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    lay_out(nullptr, this, grid);
    spare_height_below(grid);
  }
  // A prompt's access key moves to the control that follows it.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->kind != ControlKind::Prompt) continue;
    auto* label = qobject_cast<QLabel*>(items_[i]->widget);
    for (std::size_t j = i + 1; label && j < items_.size(); ++j) {
      if (items_[j]->control->is_input() && items_[j]->widget) {
        label->setBuddy(items_[j]->widget);
        label->setText(q(items_[i]->control->text));
        break;
      }
    }
  }
  for (auto& item : items_)
    if (!item->placed && item->widget) item->widget->hide();
}

// ---- the kinds of control ------------------------------------------------------------------

// Per kind of control: the builder of its widget, and what copies the model into it (none
// for a kind whose widget only shows the state every control has).
struct WindowView::KindView {
  ControlKind kind;
  QWidget* (WindowView::*build)(Item&, QWidget*);
  void (WindowView::*sync)(Item&, bool);
};

const WindowView::KindView& WindowView::kind_view(ControlKind kind) {
  using V = WindowView;
  static const KindView kinds[] = {
      {ControlKind::Entry, &V::build_entry, &V::sync_typed},
      {ControlKind::Spin, &V::build_spin, &V::sync_typed},
      {ControlKind::Text, &V::build_text, &V::sync_text},
      {ControlKind::Check, &V::build_check, &V::sync_check},
      {ControlKind::Option, &V::build_option, &V::sync_option},
      {ControlKind::Radio, &V::build_radio, &V::sync_radio},
      {ControlKind::DropList, &V::build_combo, &V::sync_choices},
      {ControlKind::DropCombo, &V::build_combo, &V::sync_choices},
      {ControlKind::Combo, &V::build_combo, &V::sync_choices},
      {ControlKind::List, &V::build_list, &V::sync_list},
      {ControlKind::Button, &V::build_button, &V::sync_button},
      {ControlKind::Prompt, &V::build_label, &V::sync_prompt},
      {ControlKind::String, &V::build_label, &V::sync_string},
      {ControlKind::Link, &V::build_link, &V::sync_link},
      {ControlKind::Image, &V::build_image, &V::sync_image},
      {ControlKind::Region, &V::build_region, nullptr},
      {ControlKind::Box, &V::build_box, nullptr},
      {ControlKind::Line, &V::build_line, nullptr},
      {ControlKind::Progress, &V::build_progress, &V::sync_progress},
      {ControlKind::Group, &V::build_group, &V::sync_group},
      {ControlKind::Panel, &V::build_panel, nullptr},
      {ControlKind::Sheet, &V::build_sheet, &V::sync_sheet},
      {ControlKind::Tab, &V::build_tab, nullptr},  // its sheet's tab: sync_tab
  };
  static const KindView none{kind, nullptr, nullptr};
  const auto it = std::find_if(std::begin(kinds), std::end(kinds), [kind](const KindView& k) { return k.kind == kind; });
  return it != std::end(kinds) ? *it : none;
}

void WindowView::build_widget(Item& item, QWidget* parent) {
  if (item.widget) return;
  ui::Control* c = item.control;
  const auto build = kind_view(item.kind).build;
  QWidget* w = build ? (this->*build)(item, parent) : nullptr;
  item.widget = w;
  if (!w) return;
  if (QLineEdit* e = item.edit) {
    Item* ip = &item;
    connect(e, &QLineEdit::textEdited, this, [this, c, e, ip](const QString& typed) {
      if (ip->text_case == ui::TextCase::Upper && typed != typed.toUpper()) {
        const int at = e->cursorPosition();
        e->setText(typed.toUpper());
        e->setCursorPosition(at);
      }
      act_on(*ip, [c, s = e->text().toStdString()](ui::Window& win) { win.input_text_utf8(*c, s); });
      offer_suggestions(c, e);
    });
  }
  if (!c->equate().empty()) w->setObjectName(q(c->equate()));
  by_widget_[w] = &item;
  // The list's and the combo's parts (viewport, line edit) find the item through w.
}

// ---- reading the model ---------------------------------------------------------------------

// The rows under lists' columns, lined up again after their figures changed; a list whose
// totals outgrew their columns fits its columns again (they take the totals' width).
void WindowView::refresh_footers() {
  for (QWidget* f : footers_) {
    auto* footer = static_cast<ListFooter*>(f);
    footer->refresh();
    if (!footer->cramped()) continue;
    for (auto& item : items_)
      if (item->table == footer->table()) {
        fit_columns(*item);
        footer->arrange();
      }
  }
}

void WindowView::sync() {
  syncing_ = true;
  left_for_input_ = sent_ != applied_->load();
  const QString title = q(window_.title);
  if (windowTitle() != title) setWindowTitle(title);
  if (!window_.icon.empty()) setWindowIcon(driver_.gui().icons().icon(window_.icon));
  window_alerts_ = window_.alerts;
  window_drops_ = window_.drop_ids;
  setAcceptDrops(true);
  button_keys_.clear();
  for (const auto& c : window_.controls())
    if (c->kind() == ControlKind::Button && c->key != 0 && c->visible() && c->enabled()) button_keys_.insert(c->key);
  // At given positions, controls its procedure moved or sized while the window shows (the
  // check window's list of checks takes the run list's room while that is hidden) move with
  // them, all placed before any widens for its caption, as when the window was built.
  if (absolute_) {
    std::vector<Item*> moved;
    for (auto& item : items_) {
      const ui::Control& c = *item->control;
      if (!item->widget || item->kind == ControlKind::Tab || item->placed_at == QRect(c.x, c.y, c.width, c.height))
        continue;
      place_at_position(*item);
      moved.push_back(item.get());
    }
    for (Item* item : moved) widen_on_line(*item);
  }
  for (auto& item : items_) sync_item(*item);
  for (auto& item : items_)
    if (item->kind == ControlKind::Group || item->kind == ControlKind::Panel) share_spare_height(*item);
  refresh_footers();
  if (presented_ && !absolute_) grow_to_content();
  // The focus follows the model unless the person has just moved it.
  if (sent_ == applied_->load()) follow_model_focus();
  syncing_ = false;
}

// Whether a shown caption of the window (a button, check box, radio, tab or prompt) marks
// `letter` as its access key.
bool WindowView::marks_access_key(int letter) const {
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9'))) return false;
  for (const auto& c : window_.controls()) {
    switch (c->kind()) {
      case ControlKind::Button: case ControlKind::Check: case ControlKind::Radio: case ControlKind::Tab:
      case ControlKind::Prompt:
        if (c->visible() && c->enabled() && ui::access_key(c->text) == static_cast<char>(letter)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Gives the keyboard focus to the model's focused control (see sync()).
void WindowView::follow_model_focus() {
  {
    QWidget* now = QApplication::focusWidget();
    Item* f = item_for(window_.focus());
    // A window opening with its sheet (or a tab, or nothing) selected gives the focus to the
    // first entry of the tab in front, not to the tab bar; so does selecting a tab later.
    QWidget* scope = nullptr;
    if (!f) scope = this;
    else if (f->kind == ControlKind::Tab) scope = f->widget;
    else if (f->kind == ControlKind::Sheet && !presented_ && f->sheet) scope = f->sheet->currentWidget();
    if (scope) {
      const Item* at = now && scope->isAncestorOf(now) ? item_of(now) : nullptr;
      const bool typing = at && at->control->is_input() && at->kind != ControlKind::Sheet && at->kind != ControlKind::Tab;
      QWidget* first = typing ? nullptr : first_input(scope);
      if (first) {
        first->setFocus();
        // The model learns where typing now goes (once the window shows: before, the
        // procedure is still placing its own focus).
        Item* in = item_of(first);
        ui::Control* c = in ? in->control : nullptr;
        if (presented_ && c && c != window_.focus())
          act([c](ui::Window& w) {
            if (c->focusable()) w.input_focus(*c);
          });
      } else if (f && f->kind == ControlKind::Sheet) {
        f->widget->setFocus();
      }
    } else if (f->widget && f->placed) {
      QWidget* target = f->widget;
      // The model selected the whole text of its focused entry (the window opening, the
      // program's select(), Tab, a refusal): typing replaces it, even where Qt had already
      // put the focus on that entry; otherwise the caret stays where Qt put it.
      const bool whole = window_.whole_selections() != whole_selections_;
      whole_selections_ = window_.whole_selections();
      const ui::Control& c = *f->control;
      const bool selected = c.sel_start == 1 && c.sel_end > 0 && c.sel_end >= static_cast<int>(c.screen.size());
      if (now != target && !(now && target->isAncestorOf(now)) && target->isEnabled()) {
        target->setFocus();
        if (f->edit && selected) f->edit->selectAll();
      } else if (whole && f->edit && selected) {
        f->edit->selectAll();
      }
    }
  }
}

// The first control of `scope` (a tab's page, or the window) that takes typing: shown,
// usable and not read-only; nullptr when it has none.
QWidget* WindowView::first_input(QWidget* scope) const {
  for (const auto& item : items_) {
    QWidget* w = item->widget;
    if (!w || !item->placed || !item->focusable || !item->control->is_input()) continue;
    if (item->kind == ControlKind::Tab || item->kind == ControlKind::Sheet || item->kind == ControlKind::Option) continue;
    if (scope != this && !scope->isAncestorOf(w)) continue;
    if (!w->isVisibleTo(this) || !w->isEnabled() || (item->edit && item->edit->isReadOnly())) continue;
    return w;
  }
  return nullptr;
}

void WindowView::sync(ui::Control& c) {
  Item* it = item_for(&c);
  if (!it) return;
  syncing_ = true;
  left_for_input_ = left_for_input_ || sent_ != applied_->load();
  sync_item(*it);
  if (it->in_footer && it->widget) refresh_footers();
  syncing_ = false;
}

void WindowView::sync_item(Item& item) {
  const ui::Control& c = *item.control;
  QWidget* w = item.widget;
  if (!w) return;
  // A control whose value the person changed keeps it until those changes are applied;
  // an action of the person elsewhere (a click on a button, a focus on its way to the
  // window while a box is open over it) keeps nothing else from showing the model: with
  // such an action held up behind a box, the subcontractor's name beside its id and the
  // check window's first number showed what they showed before the procedure changed them.
  const bool user_busy = sent_ != applied_->load() && item.changes_sent != item.changes_applied->load();
  item.alerts = c.alerts;
  item.focusable = c.focusable();
  item.text_case = c.text_case;
  item.drop_ids = c.drop_ids;
  item.drag_id = c.drag_id;
  item.drag_cursor = ui::drag_cursor_of(c);
  if (const std::string cursor = ui::cursor_of(c); item.cursor != cursor) {
    item.cursor = cursor;
    QWidget* over = item.table ? item.table->viewport() : w;
    if (cursor.empty()) {
      if (item.kind == ControlKind::Region) over->setCursor(Qt::PointingHandCursor);
      else over->unsetCursor();
    } else {
      over->setCursor(pointer(cursor, driver_.gui().icons()));
    }
  }

  // A tab is its sheet's tab, not a widget of its own: it shows its state there.
  if (item.kind == ControlKind::Tab) return sync_tab(item);

  // Shown and usable: at given positions every control carries its containers' state
  // itself; in the automatic layout the containers' widgets pass it down.
  const bool visible = item.placed && (absolute_ ? c.visible() : !c.hidden);
  if (w->isHidden() == visible) w->setVisible(visible);
  share_spare_height(item);
  const bool enabled = absolute_ ? c.enabled() : !c.disabled;
  if (w->isEnabled() != enabled) w->setEnabled(enabled);
  const QString tip = q(c.tip);
  if (w->toolTip() != tip) w->setToolTip(tip);

  QFont font = QApplication::font();
  if (!c.font_name.empty()) font.setFamily(q(c.font_name));
  if (c.font_size > 0) font.setPointSize(c.font_size);
  font.setBold(c.font_weight >= 700);
  if (w->font() != font) w->setFont(font);
  if (item.fg != c.font_colour || item.bg != c.background) {
    item.fg = c.font_colour;
    item.bg = c.background;
    QPalette pal = QApplication::palette(w);
    if (const QColor fg = colour(c.font_colour); fg.isValid())
      for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, fg);
    if (const QColor bg = colour(c.background); bg.isValid()) {
      for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(role, bg);
      w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
  }

  if (const auto sync = kind_view(item.kind).sync) (this->*sync)(item, user_busy);
}

} // namespace klv::qt
