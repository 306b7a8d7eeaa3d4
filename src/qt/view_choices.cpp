// The controls a person chooses with, in the Qt window view: check boxes, boxes of radios
// and their radios, drop lists and combos (their rows, colours and the row chosen); how
// each is built and shows the model's choice.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;

QWidget* WindowView::build_check(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* b = new QCheckBox(q(c->text), parent);
  Item* ip = &item;
  connect(b, &QCheckBox::clicked, this,
          [this, c, ip](bool on) {
            act_on(*ip, [c, on](ui::Window& win) {
              if (typing_taken(win, *c, true)) win.input_check(*c, on);
            });
          });
  return b;
}

QWidget* WindowView::build_option(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* g = new QGroupBox(q(c->text), parent);  // "&&" is a plain "&" for Qt too
  // A box of radios without a caption is only the row or column of its radios: no
  // frame tight around them (it would cross them at given positions).
  if (c->text.empty()) {
    g->setFlat(true);
    g->setProperty("bare", true);
    g->setStyleSheet("QGroupBox[bare=\"true\"] { border: none; margin: 0; padding: 0; }");
  }
  item.radios = new QButtonGroup(g);
  item.radios->setExclusive(true);
  return g;
}

QWidget* WindowView::build_radio(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* r = new QRadioButton(q(c->text), parent);
  r->setAutoExclusive(false);
  Item* option = c->parent() && c->parent()->kind() == ControlKind::Option ? item_for(c->parent()) : nullptr;
  if (option && option->radios) {
    const auto radios = c->parent()->radios();
    const long n = static_cast<long>(std::find(radios.begin(), radios.end(), c) - radios.begin()) + 1;
    option->radios->addButton(r, static_cast<int>(n));
    item.owner = option;
    ui::Control* opt = option->control;
    connect(r, &QRadioButton::clicked, this, [this, c, opt, n, option] {
      act_on(*option, [c, opt, n](ui::Window& win) {
        if (typing_taken(win, *c, false)) win.input_choose(*opt, n);
      });
    });
  } else {
    connect(r, &QRadioButton::clicked, this, [this, c] { act([c](ui::Window& win) { win.input_focus(*c); }); });
  }
  return r;
}

// A drop list, a drop combo or a combo.
QWidget* WindowView::build_combo(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* cb = new QComboBox(parent);
  const bool editable = item.kind != ControlKind::DropList;
  cb->setEditable(editable);
  if (editable) {
    cb->setInsertPolicy(QComboBox::NoInsert);
    item.edit = cb->lineEdit();
    if (const int n = c->max_length()) item.edit->setMaxLength(n);
  }
  Item* ip = &item;
  connect(cb, qOverload<int>(&QComboBox::activated), this, [this, c, ip](int index) {
    act_on(*ip, [c, n = static_cast<long>(index) + 1](ui::Window& win) {
      if (typing_taken(win, *c, true)) win.input_choose(*c, n);
    });
  });
  // The list dropped down (by the mouse or a key): the window's DroppedDown.
  cb->view()->installEventFilter(
      new PopupWatcher(cb, [this, c] { act([c](ui::Window& win) { win.input_drop_down(*c); }); }));
  item.combo = cb;
  return cb;
}

void WindowView::sync_check(Item& item, bool user_busy) {
  const ui::Control& c = *item.control;
  auto* b = static_cast<QCheckBox*>(item.widget);
  if (b->text() != q(c.text)) b->setText(q(c.text));
  if (!user_busy && b->isChecked() != c.checked) b->setChecked(c.checked);
}

void WindowView::sync_option(Item& item, bool user_busy) {
  const ui::Control& c = *item.control;
  auto* g = static_cast<QGroupBox*>(item.widget);
  if (g->title() != q(c.text)) g->setTitle(q(c.text));
  if (!user_busy) {
    QAbstractButton* on = item.radios->button(static_cast<int>(c.selected));
    if (on && !on->isChecked()) on->setChecked(true);
    if (!on && item.radios->checkedButton()) {
      item.radios->setExclusive(false);
      item.radios->checkedButton()->setChecked(false);
      item.radios->setExclusive(true);
    }
  }
}

void WindowView::sync_radio(Item& item, bool) {
  const ui::Control& c = *item.control;
  auto* r = static_cast<QRadioButton*>(item.widget);
  if (r->text() != q(c.text)) r->setText(q(c.text));
}

// The rows are shown in any case; the choice and the typed text only while no input of the
// person is on its way. Rows rebuilt keep what the widget showed (rebuilding makes Qt show
// the first row): the text of a combo, typing on its way included, with its caret and
// selection, and the chosen row of a drop list, found again by its text or else the
// control's choice. Otherwise a combo whose rows were loaded while a click was on its way
// would show its first row for as long as the window opened by that click stays open.
void WindowView::sync_choices(Item& item, bool user_busy) {
  const ui::Control& c = *item.control;
  const SourceSnapshot rows = driver_.snapshot(c);
  const std::vector<std::string>& choices = rows.choices;
  QComboBox* cb = item.combo;
  if (choices != item.choices) {
    item.choices = choices;
    QLineEdit* e = item.edit;
    const QString shown = e ? e->text() : cb->currentText();
    const bool chosen = cb->currentIndex() >= 0;
    const int caret = e ? e->cursorPosition() : 0;
    const int from = e ? e->selectionStart() : -1;
    const int length = e ? static_cast<int>(e->selectedText().size()) : 0;
    cb->clear();
    for (const auto& t : choices) cb->addItem(q(t));
    if (e) {
      if (e->text() != shown) e->setText(shown);
      if (from < 0) e->setCursorPosition(caret);
      else if (caret == from) e->setSelection(from + length, -length);  // selected backwards
      else e->setSelection(from, length);
    } else {
      const int again = chosen ? cb->findText(shown, Qt::MatchExactly) : -1;
      cb->setCurrentIndex(again >= 0 ? again : static_cast<int>(c.selected) - 1);
    }
  }
  // Row colours of a drop list fed by rows with colours.
  if (rows.columns == 1 && !rows.fg.empty()) {
    for (long i = 1; i <= rows.rows && i <= cb->count(); ++i) {
      const std::size_t at = static_cast<std::size_t>(i - 1);
      const QColor fg = colour(rows.fg[at]), bg = colour(rows.bg[at]);
      cb->setItemData(static_cast<int>(i - 1), fg.isValid() ? QVariant(fg) : QVariant(), Qt::ForegroundRole);
      cb->setItemData(static_cast<int>(i - 1), bg.isValid() ? QVariant(bg) : QVariant(), Qt::BackgroundRole);
    }
  }
  if (user_busy) return;
  if (item.kind == ControlKind::DropList) {
    const int index = static_cast<int>(c.selected) - 1;
    if (cb->currentIndex() != index) cb->setCurrentIndex(index);
  } else {
    const QString screen = q(c.screen).trimmed();
    if (item.edit->text() != screen) {
      item.edit->setText(screen);
      show_start(item.edit);
    }
  }
}

} // namespace klv::qt
