// The person's keys and focus in the Qt window view: which keys go to the procedure (the
// alerts, buttons' keys and access keys) and which the widgets keep, the application's
// event filter for the view's widgets, and the focus followed into the model.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;
namespace Key = ui::Key;

// ---- the person's actions ------------------------------------------------------------------

namespace {
// The keys that go on acting while held down: those that type or move.
bool repeats(int code) {
  if (Key::has_alt(code)) return false;
  switch (Key::base(code)) {
    case Key::Up: case Key::Down: case Key::Left: case Key::Right: case Key::PgUp: case Key::PgDn:
    case Key::Home: case Key::End: case Key::BackSpace: case Key::Delete: case Key::Tab:
      return true;
    default:
      return !Key::has_ctrl(code) && ui::key_char(code) != 0;
  }
}
}  // namespace

bool WindowView::wants_key(const Item* item, int code) const {
  if (window_alerts_.count(code) || (item && item->alerts.count(code)) || button_keys_.count(code)) return true;
  // Alt+letter goes to the model when a caption marks the letter: a letter two captions
  // share then reaches each in turn, and a tab's letter its first entry, as in the model.
  if (Key::has_alt(code) && !Key::has_ctrl(code) && marks_access_key(Key::base(code))) return true;
  // Help, the spelling check and the program's other keys of every window.
  if (ui::answers_window_key(code)) return true;
  const ControlKind kind = item ? item->kind : ControlKind::Region;
  switch (code) {
    case Key::Tab: case Key::ShiftTab: case Key::Esc:
      return true;
    case Key::Enter:
      return kind != ControlKind::Text;
    default:
      break;
  }
  if (!item) return false;
  if (kind == ControlKind::List) {
    switch (code) {
      case Key::Up: case Key::Down: case Key::Home: case Key::End: case Key::PgUp: case Key::PgDn:
        return true;
      default:
        // Typed characters go to the list's locator.
        return !Key::has_ctrl(code) && !Key::has_alt(code) && ui::key_char(code) != 0;
    }
  }
  if ((kind == ControlKind::DropList || kind == ControlKind::DropCombo) && code == Key::Down) return true;
  // The arrows choose within a radio's option group, round its ends, as in the model.
  if (kind == ControlKind::Radio && item->owner &&
      (code == Key::Up || code == Key::Down || code == Key::Left || code == Key::Right))
    return true;
  return false;
}

bool WindowView::filter(QWidget* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(event);
      const int code = key_code(*ke);
      if (code == 0) return false;
      // A key held down repeats. Keys that type or move repeat as anywhere; a key that acts
      // (a function key, Enter, Esc, a button's or a caption's key) acts once for each
      // press: held a moment too long, its repeats acted again on the window its first
      // press had opened (F10 saved an order, and the blank order after it asked at once
      // whether to save it with no line items).
      if (ke->isAutoRepeat() && !repeats(code)) {
        ke->accept();
        return true;
      }
      Item* it = item_of(target);
      // An entry that takes digits only refuses any other character key, without a word.
      if (it && it->control->digits_only && !Key::has_ctrl(code) && !Key::has_alt(code)) {
        const char ch = ui::key_char(code);
        if (ch >= ' ' && (ch < '0' || ch > '9')) {
          ke->accept();
          return true;
        }
      }
      if (!wants_key(it, code)) return false;
      ke->accept();
      if (event->type() == QEvent::ShortcutOverride) return true;  // the key comes as a key press
      ui::Control* c = it ? it->control : nullptr;
      // PgUp and PgDn move a list by the rows it shows now.
      const int page = it && it->table && (code == Key::PgUp || code == Key::PgDn)
                           ? static_cast<Table*>(it->table)->page_rows()
                           : 0;
      act([c, code, page](ui::Window& w) {
        if (c && page > 0) c->page_rows = page;
        if (c) w.input_key(*c, code);
        else w.input_key(code);
      });
      const bool alerted = window_alerts_.count(code) || (it && it->alerts.count(code));
      if (it && it->combo && code == Key::Down && !alerted && !button_keys_.count(code)) it->combo->showPopup();
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      Item* it = item_of(target);
      if (!it) return false;
      const int code = mouse_code(me->button(), me->modifiers(), event->type() == QEvent::MouseButtonDblClick);
      if (code == 0) return false;
      ui::Control* c = it->control;
      if (it->table) {
        if (target != it->table->viewport()) return false;  // header and scroll bars work as they are
        const QModelIndex index = it->table->indexAt(me->position().toPoint());
        const long row = index.isValid() ? index.row() + 1 : 0;
        if (row > 0 && me->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
          // Either a drag between the window's lists (a drag id) or, when the procedure
          // asks, a drag out of the application.
          pressed_ = it;
          press_at_ = me->position().toPoint();
          driver_.press_began();
        }
        const int column = index.isValid() ? index.column() + 1 : 0;
        act([c, code, row, column](ui::Window& w) {
          if (c->focusable()) w.input_focus(*c);
          if (row > 0 && typing_taken(w, *c, c->focusable())) w.input_mouse(*c, code, row, column);
        });
        return true;
      }
      if (it->alerts.count(code) || window_alerts_.count(code)) {
        act([c, code](ui::Window& w) {
          if (typing_taken(w, *c, false)) w.input_mouse(*c, code);
        });
        return true;
      }
      if ((it->kind == ControlKind::Region || it->kind == ControlKind::Image) && event->type() == QEvent::MouseButtonPress) {
        act([c, code](ui::Window& w) {
          if (typing_taken(w, *c, false)) w.input_mouse(*c, code);
        });
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (!pressed_ || !(me->buttons() & Qt::LeftButton)) {
        pressed_ = nullptr;
        return false;
      }
      if (target != pressed_->table->viewport()) return false;
      if ((me->position().toPoint() - press_at_).manhattanLength() < QApplication::startDragDistance()) return false;
      Item* source = pressed_;
      pressed_ = nullptr;
      if (source->drag_id.empty()) {
        driver_.press_dragged();
        return false;
      }
      driver_.press_ended();
      start_drag(*source);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (pressed_) driver_.press_ended();
      pressed_ = nullptr;
      return false;
    default:
      return false;
  }
}

void WindowView::focus_in(QWidget* now, bool activated) {
  Item* it = item_of(now);
  // The ring goes round the whole control (a combo, not its text part), round the tab for a tab bar.
  QWidget* frame = it && it->widget && it->kind != ControlKind::Sheet && it->kind != ControlKind::Tab ? it->widget : now;
  if (frame != this) static_cast<FocusRing*>(focus_ring_)->follow(frame, now);
  if (syncing_) return;
  if (activated) {
    // The window became active and Qt gave the focus where it chose (the first tab bar of
    // a window just shown, or back where it was when a box over the window closed): the
    // model's focus holds, not Qt's choice. That focus is no move of the person's: sent to
    // the model, the entry a box had just refused was left again, and refused again, after
    // every answer. While the procedure is still busy the focus follows at its next sync.
    if (sent_ == applied_->load()) {
      syncing_ = true;
      follow_model_focus();
      syncing_ = false;
    }
    return;
  }
  if (!it || it->kind == ControlKind::Radio || it->kind == ControlKind::Tab || !it->focusable) return;
  ui::Control* c = it->control;
  act([c](ui::Window& w) {
    if (c->focusable()) w.input_focus(*c);
  });
}

} // namespace klv::qt
