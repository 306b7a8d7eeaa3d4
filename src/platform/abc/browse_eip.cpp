// Edit in place: the entry laid over a browse cell, its columns with field, picture and
// upper case, the edit opened and closed, and the save or cancel of the row.
#include "platform/abc/browse_eip.hpp"

#include <cstring>

#include "platform/ui/dialogs.hpp"

namespace klv::abc {

// The browse is told of this object here and again in the destructor, so the browse must outlive
// it.
EIPManager::EIPManager(BrowseClass& browse, std::string entry) : browse_(browse), equate_(std::move(entry)) {
  browse_.attach_eip(this, true);
}

EIPManager::~EIPManager() {
  browse_.attach_eip(this, false);
}

void EIPManager::AddColumn(int column, std::string field, std::string picture, bool upper) {
  if (!db::field_ref(field)) throw std::invalid_argument("the edited column names no field: " + field);
  columns_.push_back({column, std::move(field), std::move(picture), upper});
}

// The entry is created hidden on first use and found by its equate afterwards. Alerting these keys
// is what makes them arrive as the AlertKey events TakeEvent acts on.
ui::Control& EIPManager::entry() {
  ui::Window& w = *browse_.Manager().window;
  ui::Control* c = w.find(equate_);
  if (!c) {
    c = &w.add(ui::ControlKind::Entry, equate_);
    c->hidden = true;
  }
  for (int k : {ui::Key::Tab, ui::Key::ShiftTab, ui::Key::Enter, ui::Key::Esc, ui::Key::Up, ui::Key::Down}) c->alert(k);
  return *c;
}

bool EIPManager::Edit(int request) {
  if (columns_.empty() || !browse_.Manager().window) return false;
  if (request == ui::InsertRecord) {
    browse_.PrimeRecord();
  } else if (!browse_.TakeNewSelection()) {
    return false;
  }
  // Taken after the record is primed or loaded, so Cancel and a dropped write return to that
  // state; for an insert it is the primed record, not what the buffer held earlier.
  before_.resize(browse_.File().record_ops().size);
  std::memcpy(before_.data(), browse_.File().buffer(), before_.size());
  request_ = request;
  active_ = true;
  at_ = 0;
  open_cell();
  return true;
}

void EIPManager::open_cell() {
  const EditColumn& col = columns_[static_cast<std::size_t>(at_)];
  ui::Control& e = entry();
  ui::Control& list = browse_.ListControl();
  std::string picture = col.picture;
  if (picture.empty() && col.column >= 1 && col.column <= list.column_count())
    picture = "@" + list.format.columns[static_cast<std::size_t>(col.column - 1)].picture;
  // A list column without a picture leaves just "@", one character long, which is passed on as no
  // picture.
  e.bind(db::field_ref(col.field)).pict(picture.size() > 1 ? picture : std::string());
  e.set_case(col.upper ? ui::TextCase::Upper : ui::TextCase::AsTyped);
  e.hidden = false;
  e.touched = false;
  ui::Window& w = *browse_.Manager().window;
  w.display(equate_);
  w.select(equate_);
}

void EIPManager::close_cell() {
  // Cleared before the focus moves to the list, so that TakeEvent does not take the move as
  // leaving the cell and save again.
  active_ = false;
  ui::Window& w = *browse_.Manager().window;
  if (ui::Control* e = w.find(equate_)) {
    e->hidden = true;
    e->use.reset();
  }
  w.select(browse_.ListControl().equate());
}

// A Write hook replaces the add or put entirely. False covers two states: the cell still open
// after KeepEditing or a file error, or closed with the old record restored after Dropped.
bool EIPManager::Save() {
  if (!active_) return false;
  db::File& f = browse_.File();
  if (Write) {
    switch (Write(request_)) {
      case Outcome::Written: break;
      case Outcome::KeepEditing: return false;
      case Outcome::Dropped:
        f.record_ops().copy(f.buffer(), before_.data());
        close_cell();
        browse_.ResetFromFile();
        return false;
    }
  } else if (const int rc = request_ == ui::InsertRecord ? f.add() : f.put(); rc != 0) {
    ui::message(f.error(), "Edit", ui::MessageIcon::Exclamation);
    return false;
  }
  close_cell();
  // The row to highlight is found from the record in the buffer, so the buffer must still hold
  // what was saved.
  browse_.ResetFromFile();
  return true;
}

void EIPManager::Cancel() {
  if (!active_) return;
  browse_.File().record_ops().copy(browse_.File().buffer(), before_.data());
  close_cell();
  browse_.ResetQueue(true);
}

Level EIPManager::TakeEvent() {
  if (!active_) return Level::Benign;
  ui::Window& w = *browse_.Manager().window;
  const ui::Event e = w.event();
  const std::string_view field = w.field();
  if (field != equate_) {
    // The focus moving out of the cell finishes the edit.
    if (e == ui::Event::Selected && !field.empty()) {
      Save();
      return Level::Benign;
    }
    return Level::Benign;
  }
  if (e == ui::Event::PreAlertKey) return Level::Notify;
  if (e != ui::Event::AlertKey) return Level::Benign;
  ui::Control& c = entry();
  // The typed text has to reach the field before the key is acted on, as Tab binds the entry to
  // another field and Save writes the buffer.
  if (c.touched) w.update(equate_);
  switch (w.keycode()) {
    case ui::Key::Esc: Cancel(); break;
    case ui::Key::Tab:
      // With two columns, Tab at at_ 0 opens column 1; at at_ 1 the test 2 < 2 fails and the row
      // is saved.
      if (at_ + 1 < static_cast<int>(columns_.size())) {
        ++at_;
        open_cell();
      } else {
        Save();
      }
      break;
    case ui::Key::ShiftTab:
      // On the first column the cell stays as it is, though the key still counts as handled.
      if (at_ > 0) {
        --at_;
        open_cell();
      }
      break;
    default: Save(); break;  // Enter, Up, Down
  }
  return Level::Notify;
}

}  // namespace klv::abc
