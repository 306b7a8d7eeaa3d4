// BrowseClass taking its window's events (list keys and clicks, the locator, the select,
// insert, change, delete and view controls, header presses), the update form's hand-shake
// (priming, running and asking it), and the browse window's manager passing events to its
// lists.
#include "platform/abc/browse_impl.hpp"

namespace klv::abc {

using klv::rt::trim;
using namespace browse_rules;

// ---------------------------------------------------------------- events

Level BrowseClass::TakeEvent() {
  ui::Window* w = d_->manager_.window;
  if (!w) return Level::Benign;
  const ui::Event e = w->event();
  // The incremental locator's entry edits as any entry and locates at every change of its
  // text; also where the procedure filled the list before the window's opening came here
  // (the purchase order list sorts itself as it opens: typing into "Locate PO Number"
  // moved nothing).
  if (e == ui::Event::OpenWindow)
    for (const SortOrder& each : d_->orders_)
      if (each.locator == LocatorKind::Incremental && !each.locator_entry.empty())
        if (ui::Control* entry = w->find(each.locator_entry)) entry->immediate = true;
  if (e == ui::Event::OpenWindow && !d_->built_) {
    if (Request == 0) Request = d_->manager_.Request;
    if (!SelectControl.empty())
      if (ui::Control* s = w->find(SelectControl)) s->hidden = Request != ui::SelectRecord;
    if (d_->orders_.empty()) AddSortOrder();
    if (Request == ui::SelectRecord) ResetFromBuffer();
    else {
      d_->rebuild();
      d_->select_quiet(1);
    }
    // The list opens with the focus, where typing locates.
    const SortOrder& o = d_->active();
    if (o.locator == LocatorKind::Incremental && w->focus() && w->focus()->equate() == o.locator_entry)
      w->select(d_->list_equate_);
    return Level::Benign;
  }
  if (!d_->built_) return Level::Benign;
  // The window closing otherwise than by the Close control (Esc, the close box) answers
  // as that control would.
  if (e == ui::Event::CloseWindow && !CloseControl.empty() && d_->manager_.Response == 0)
    d_->manager_.Response = (Request == ui::SelectRecord || CloseAlwaysCancels) ? ui::RequestCancelled : ui::RequestCompleted;
  if (d_->eip_) {
    const Level l = d_->eip_->TakeEvent();
    if (l != Level::Benign) return l;
  }
  const std::string_view field = w->field();
  if (field.empty()) return Level::Benign;
  const SortOrder& o = d_->active();
  const bool updates = Request != ui::ViewRecord;

  if (field == d_->list_equate_) {
    switch (e) {
      case ui::Event::NewSelection: {
        TakeNewSelection();
        // Typing located the row (its NewSelection follows the key): the text stays.
        const bool typed = w->keychar() != 0 || w->keycode() == ui::Key::BackSpace ||
                           (w->focus() && !o.locator_entry.empty() && w->focus()->equate() == o.locator_entry);
        if (!typed && (o.locator == LocatorKind::Incremental || o.locator == LocatorKind::Step)) {
          d_->locator_text_.clear();
          if (o.locator_use) o.locator_use.set(rt::Value(std::string()));
        }
        return Level::Benign;
      }
      case ui::Event::Accepted:
        if (Request == ui::SelectRecord) { TakeSelect(); return Level::Notify; }
        if (updates && !ChangeControl.empty()) { Ask(ui::ChangeRecord); return Level::Notify; }
        return Level::Benign;
      case ui::Event::HeaderPressed:
        TakeHeaderPress(w->mouse_column());
        return Level::Notify;
      case ui::Event::PreAlertKey:
      case ui::Event::AlertKey: {
        const int k = w->keycode();
        const bool pre = e == ui::Event::PreAlertKey;
        if (k == ui::Key::MouseLeft) {
          // A click in the tag column toggles the row clicked (highlighted by the click's
          // own action, which runs after the PreAlertKey).
          if (!pre && d_->tag_column_ && w->mouse_column() == d_->tag_column_ && w->mouse_row() >= 1) ToggleTag();
          return Level::Benign;
        }
        if (k == ui::Key::Insert) {
          if (pre) return Level::Notify;
          if (updates && !InsertControl.empty()) Ask(ui::InsertRecord);
          return Level::Notify;
        }
        if (k == ui::Key::Delete) {
          if (pre) return Level::Notify;
          if (updates && !DeleteControl.empty()) Ask(ui::DeleteRecord);
          return Level::Notify;
        }
        if (k == ui::Key::Space && d_->tag_column_) {
          if (!pre) ToggleTag();
          return Level::Notify;
        }
        const char ch = k == ui::Key::BackSpace ? '\b' : w->keychar();
        if (ch && o.locator != LocatorKind::None && o.locator != LocatorKind::Entry) {
          if (!pre) d_->take_locator_key(ch);
          return Level::Notify;
        }
        return Level::Benign;
      }
      default: return Level::Benign;
    }
  }
  if (!o.locator_entry.empty() && field == o.locator_entry) {
    if (e == ui::Event::NewSelection && o.locator == LocatorKind::Incremental) {
      // Typed into the entry: its whole text is the locator's, the padding left out.
      const ui::Control& entry = w->control(o.locator_entry);
      d_->locator_text_ = entry.screen.substr(0, entry.screen.find_last_not_of(' ') + 1);
      if (o.locator_use) o.locator_use.set(rt::Value(d_->locator_text_));
      if (!d_->locator_text_.empty()) Locate(rt::Value(d_->locator_text_));
      return Level::Benign;
    }
    if (e == ui::Event::Accepted && o.locator == LocatorKind::Entry) {
      d_->locator_text_ = o.locator_use ? o.locator_use.get().as_text() : std::string();
      Locate(rt::Value(d_->locator_text_));
      w->select(d_->list_equate_);
      return Level::Notify;
    }
    return Level::Benign;
  }
  if (!SortSheet.empty() && field == SortSheet && e == ui::Event::NewSelection) {
    SetSort(static_cast<int>(w->control(SortSheet).selected));
    return Level::Benign;
  }
  if (e != ui::Event::Accepted) return Level::Benign;
  if (!SendToControl.empty() && field == SendToControl) {
    if (SendToProcedure) {
      if (Records() > 0) SendToProcedure();
    } else {
      TakeSendTo();
    }
    return Level::Notify;
  }
  if (field == InsertControl && updates) { Ask(ui::InsertRecord); return Level::Notify; }
  if (field == ChangeControl && updates) { Ask(ui::ChangeRecord); return Level::Notify; }
  if (field == DeleteControl && updates) { Ask(ui::DeleteRecord); return Level::Notify; }
  if (field == ViewControl) { Ask(ui::ViewRecord); return Level::Notify; }
  if (field == SelectControl && Request == ui::SelectRecord) { TakeSelect(); return Level::Notify; }
  if (field == CloseControl) {
    d_->manager_.Response = (Request == ui::SelectRecord || CloseAlwaysCancels) ? ui::RequestCancelled : ui::RequestCompleted;
    w->post(ui::Event::CloseWindow);
    return Level::Notify;
  }
  return Level::Benign;
}

// ---------------------------------------------------------------- update hand-shake

void BrowseClass::PrimeRecord() {
  d_->file_.clear();
  for (const auto& r : d_->active().ranges) {
    rt::Ref f = db::field_ref(r.field);
    if (f && rt::compare(r.low(), r.high()) == 0) f.set(r.low());
  }
}

int BrowseClass::RunUpdate(int request) {
  if (UpdateProcedure) return UpdateProcedure(request);
  if (UpdateNumber) return d_->manager_.Run(UpdateNumber, request);
  // A list edited in place deletes its rows itself.
  if (d_->eip_ && request == ui::DeleteRecord) return d_->file_.remove() == 0 ? ui::RequestCompleted : ui::RequestCancelled;
  return ui::RequestCancelled;
}

int BrowseClass::Ask(int request) {
  if (Request == ui::ViewRecord && request != ui::ViewRecord) return ui::RequestCancelled;
  const long row = Selected();
  if (d_->eip_ && (request == ui::InsertRecord || request == ui::ChangeRecord))
    return d_->eip_->Edit(request) ? ui::RequestCompleted : ui::RequestCancelled;
  if (request == ui::InsertRecord) {
    PrimeRecord();
  } else if (!TakeNewSelection()) {
    ui::beep();
    return ui::RequestCancelled;
  }
  if (request == ui::DeleteRecord && !DeleteQuestion.empty() &&
      ui::message(DeleteQuestion, "Confirm Delete", ui::MessageIcon::Question, "&Yes|&No") != 1)
    return ui::RequestCancelled;
  const Impl::Entry* at = request == ui::ChangeRecord && row ? d_->entry_at(row) : nullptr;
  const Impl::Entry changed = at ? *at : Impl::Entry();
  const db::View::Mark deleted = d_->paged_ && request == ui::DeleteRecord && row ? [&] {
    const Impl::Entry* e = d_->entry_at(row);
    return e ? d_->marks_[static_cast<std::size_t>(row - d_->window_first_)] : db::View::Mark();
  }() : db::View::Mark();
  const int response = RunUpdate(request);
  if (response == ui::RequestCompleted) {
    // A record added, changed or deleted: the locator starts afresh, so that what is typed
    // next is not added to the text typed before.
    const SortOrder& o = d_->active();
    if (o.locator == LocatorKind::Incremental || o.locator == LocatorKind::Step) {
      d_->locator_text_.clear();
      if (o.locator_use) o.locator_use.set(rt::Value(std::string()));
      if (d_->manager_.window && d_->manager_.window->is_open() && !o.locator_entry.empty())
        d_->manager_.window->display(o.locator_entry);
    }
  }
  if (response == ui::RequestCompleted && request == ui::InsertRecord) {
    ResetFromFile();
  } else if (response == ui::RequestCompleted && request == ui::ChangeRecord) {
    // The changed record, wherever its new values put it; the form may have read other
    // records of the file since.
    const auto target = d_->save_buffer();
    d_->rebuild();
    if (const long r = changed.pos ? d_->find_entry(changed) : 0) {
      d_->select_quiet(r);
    } else {
      d_->restore_buffer(target);
      d_->select_at_or_after(target);
    }
  } else if (response == ui::RequestCompleted && request == ui::DeleteRecord) {
    d_->rebuild();
    // Paged: the row after the deleted one, found from the deleted row's place.
    long next = row;
    if (d_->paged_ && deleted && d_->view_->resume(deleted) == 0) next = d_->place_read();
    d_->select_quiet(std::min(std::max(next, 1L), Records()));
  } else {
    ResetQueue(true);
  }
  return response;
}

void BrowseClass::TakeSelect() {
  if (!TakeNewSelection()) {
    ui::beep();
    return;
  }
  d_->manager_.Response = ui::RequestCompleted;
  if (d_->manager_.window) d_->manager_.window->post(ui::Event::CloseWindow);
}


// ---------------------------------------------------------------- the window manager

Level BrowseWindow::TakeEvent() {
  Level l = Level::Benign;
  for (BrowseClass* b : browses_) {
    l = b->TakeEvent();
    if (l != Level::Benign) break;
  }
  if (l == Level::Benign) l = WindowManager::TakeEvent();
  // A list's new highlight may change what another list is ranged on.
  for (BrowseClass* b : browses_)
    if (b->ResetFieldsChanged()) b->ResetSort(false);
  return l;
}

}  // namespace klv::abc
