// The controls a person types into, in the Qt window view: entries (as wide as their
// picture), spin boxes whose arrows step the model's variable, and texts of several lines
// (stopping at the field's width); how each is built and shows the model's value, and the
// auto-entry aid's suggestions offered while typing.
#include "qt/window_view_parts.hpp"

#include "platform/ui/suggestions.hpp"

namespace klv::qt {

using namespace view;
namespace Key = ui::Key;

QWidget* WindowView::build_entry(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* e = new Entry(entry_chars(c->picture), digits_picture(c->picture), parent);
  if (const int n = c->max_length()) e->setMaxLength(n);  // typing stops at the field's width
  if (numeric_picture(c->picture)) {
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->whole_on_double_click = true;
  }
  item.edit = e;
  return e;
}

QWidget* WindowView::build_text(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* t = new QPlainTextEdit(parent);
  t->setTabChangesFocus(true);
  Item* ip = &item;
  connect(t, &QPlainTextEdit::textChanged, this, [this, t, c, ip] {
    if (syncing_) return;
    if (const int n = c->max_length(); n > 0 && t->toPlainText().size() > n) {
      // The text stops at the field's width, as an entry's maximum length stops a line.
      const QSignalBlocker quiet(t);
      t->setPlainText(t->toPlainText().left(n));
      t->moveCursor(QTextCursor::End);
    }
    act_on(*ip, [c, s = t->toPlainText().toStdString()](ui::Window& win) { win.input_text_utf8(*c, s); });
  });
  item.text = t;
  return t;
}

QWidget* WindowView::build_spin(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* s = new SpinBox(parent);
  s->chars = entry_chars(c->picture);
  Item* ip = &item;
  s->on_step = [this, c, ip](int steps) {
    act_on(*ip, [c, steps](ui::Window& win) {
      if (!typing_taken(win, *c, true)) return;
      for (int i = 0; i < std::abs(steps); ++i) win.input_key(*c, steps > 0 ? Key::Up : Key::Down);
    });
  };
  item.edit = s->edit();
  return s;
}

// An entry's or a spin box's line.
void WindowView::sync_typed(Item& item, bool user_busy) {
  const ui::Control& c = *item.control;
  if (item.edit->isReadOnly() != c.read_only) item.edit->setReadOnly(c.read_only);
  const QString screen = q(c.screen).trimmed();
  if (user_busy || item.edit->text().trimmed() == screen) return;
  item.edit->setText(screen);
  show_start(item.edit);
}

void WindowView::sync_text(Item& item, bool user_busy) {
  const ui::Control& c = *item.control;
  if (item.text->isReadOnly() != c.read_only) item.text->setReadOnly(c.read_only);
  const QString screen = q(c.screen);
  if (!user_busy && item.text->toPlainText() != screen) item.text->setPlainText(screen);
}

void WindowView::offer_suggestions(ui::Control* c, QLineEdit* e) {
  // Values the auto-entry aid remembers for a registered entry, offered as the user types.
  if (!ui::offers_suggestions(window_, *c)) return;
  QCompleter* comp = e->completer();
  if (!comp) {
    comp = new QCompleter(new QStringListModel(e), e);
    comp->setCaseSensitivity(Qt::CaseInsensitive);
    comp->setCompletionMode(QCompleter::PopupCompletion);
    e->setCompleter(comp);
    connect(comp, qOverload<const QString&>(&QCompleter::activated), this, [this, c](const QString& chosen) {
      act([c, s = chosen.toStdString()](ui::Window& win) { win.input_text_utf8(*c, s); });
    });
  }
  QStringList values;
  for (const auto& v : ui::suggestions(window_, *c, text_of(e->text()))) values << q(v);
  static_cast<QStringListModel*>(comp->model())->setStringList(values);
  if (!values.isEmpty()) comp->complete();
}

} // namespace klv::qt
