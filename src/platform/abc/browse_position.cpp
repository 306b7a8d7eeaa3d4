// BrowseClass moving its highlight: the row selected, resets from the file or the buffer
// (the highlight kept at or after the record it was on), sort orders and header sorts, and
// the locator's search (typed keys, the locator entry, descending orders).
#include "platform/abc/browse_impl.hpp"

namespace klv::abc {

using klv::rt::trim;
using namespace browse_rules;

// ---------------------------------------------------------------- positioning

long BrowseClass::Selected() const {
  const ui::Control* c = d_->manager_.window ? d_->manager_.window->find(d_->list_equate_) : nullptr;
  // A highlight left beyond the rows of a shorter list counts as none, so callers take 0 as "no
  // row" and need no range check of their own.
  if (!c || c->selected < 1 || c->selected > Records()) return 0;
  return c->selected;
}

// Gives the row (from 1) by a walk through index_. Position 0 marks an entry without a record and
// matches nothing.
long BrowseClass::Impl::find_position(std::int64_t pos) const {
  if (pos == 0) return 0;
  for (std::size_t i = 0; i < index_.size(); ++i)
    if (index_[i].pos == pos) return static_cast<long>(i) + 1;
  return 0;
}

// Moves the highlight without posting NewSelection, and reads the row's record so that the buffer
// agrees with the highlight.
void BrowseClass::Impl::select_quiet(long row) {
  ui::Control& list = self.ListControl();
  // A row out of range falls to the first, not the nearest: 12 in a list of 10 selects 1. Callers
  // that want the last row cap the number at Records() first.
  list.selected = row >= 1 && row <= self.Records() ? row : (self.Records() ? 1 : 0);
  if (list.selected) read_row(list.selected);
  redraw();
}

void BrowseClass::Impl::redraw() {
  if (manager_.window && manager_.window->is_open()) manager_.window->display(list_equate_);
}

void BrowseClass::SelectRow(long row) { d_->select_quiet(row); }

void BrowseClass::ClearHeaderSort() {
  d_->sort_column_ = 0;
  d_->sort_descending_ = false;
  d_->locator_text_.clear();
  ResetQueue(true);
}

// False both when no row is highlighted and when its record cannot be read; only after true does
// the buffer hold the highlighted record.
bool BrowseClass::TakeNewSelection() {
  const long r = Selected();
  return r && d_->read_row(r);
}

void BrowseClass::ResetQueue(bool keep_selection) {
  const long old_row = Selected();
  const Impl::Entry* at = old_row ? d_->entry_at(old_row) : nullptr;
  // Copied, because the pointer leads into entries that rebuild() replaces.
  const Impl::Entry old = at ? *at : Impl::Entry();
  d_->rebuild();
  long row = keep_selection && old.pos ? d_->find_entry(old) : 0;
  // The record is gone or not to be kept, so the highlight stays at its row number: row 7 of 7
  // with 6 left gives 6, and an empty list gives 0.
  if (!row) row = std::min(std::max(old_row, 1L), Records());
  d_->select_quiet(row);
}

bool BrowseClass::ResetSort(bool force) {
  if (!force && d_->built_ && !ResetFieldsChanged()) return false;
  ResetQueue(true);
  return true;
}

bool BrowseClass::SetSort(int order, bool force) {
  if (order < 1 || order > static_cast<int>(d_->orders_.size())) return false;
  // Choosing the order already in use reads the rows again only when a reset field has changed.
  if (order == d_->current_order_ && !force && d_->built_) return ResetSort(false);
  const bool changed = order != d_->current_order_;
  d_->current_order_ = order;
  // The header sort and the typed text belong to the order being left; a forced reset of the same
  // order keeps both.
  if (changed) {
    d_->sort_column_ = 0;
    d_->sort_descending_ = false;
    d_->locator_text_.clear();
  }
  ResetQueue(true);
  return true;
}

void BrowseClass::ResetFromFile() {
  // The record to highlight is the one in the buffer, so its entry and values are taken before
  // rebuild() can read other records over it.
  const Impl::Entry current = d_->entry_of_buffer();
  const auto target = d_->save_buffer();
  d_->rebuild();
  d_->restore_buffer(target);
  long row = current.pos ? d_->find_entry(current) : 0;
  // Not listed, as when a range or filter leaves it out: the highlight goes by the saved values to
  // the place it would have had.
  if (!row) {
    d_->restore_buffer(target);
    d_->select_at_or_after(target);
    return;
  }
  d_->select_quiet(row);
}

void BrowseClass::ResetFromBuffer() {
  // The buffer need not hold a record on file: its values alone decide the row, and no entry is
  // looked for as in ResetFromFile.
  const auto target = d_->save_buffer();
  d_->rebuild();
  d_->select_at_or_after(target);
}

void BrowseClass::Impl::select_at_or_after(const Buffers& target) {
  if (value_sorted() && !paged_) {
    // The first row whose value is at or after the target record's in the sort's direction.
    restore_buffer(target);
    // The column's function computes from the current buffers, so the target's joined records have
    // to be in them first.
    if (!joins_.empty()) read_joins();
    const rt::Value want = column_values_[sort_column_]();
    restore_buffer(target);
    // Halving works because sort_values_ is already in the sort's direction. Descending values 90,
    // 70, 40 with 50 wanted: two lie before it, so row 3 is taken. When all lie before it, the
    // last row is.
    const auto at = std::partition_point(sort_values_.begin(), sort_values_.end(), [&](const rt::Value& v) {
      const int c = locator_compare(v, want);
      return sort_descending_ ? c > 0 : c < 0;
    });
    select_quiet(std::min(static_cast<long>(at - sort_values_.begin()) + 1, self.Records()));
    return;
  }
  // Compare by the order's own fields: the sorted column, or the key's components.
  struct Part { const db::Field* field; int element; bool descending; bool nocase; };
  // Holds one part at most, so rows equal on it are not told apart and the first of them is
  // highlighted.
  std::vector<Part> parts;
  if (sort_column_) {
    const std::string own = static_cast<std::size_t>(sort_column_) <= field_names_.size()
                                ? own_field(file_, field_names_[static_cast<std::size_t>(sort_column_ - 1)])
                                : std::string();
    if (const db::Field* f = file_.find_field(own)) parts.push_back({f, 0, sort_descending_, true});
  } else if (active().key) {
    // Components a range fixes are equal in every row; the first free one positions.
    for (const auto& c : active().key->components()) {
      const bool ranged = std::any_of(active().ranges.begin(), active().ranges.end(), [&](const SortOrder::Range& r) {
        return upper_text(own_field(file_, r.field)) == upper_text(c.field->name);
      });
      if (ranged) continue;
      parts.push_back({c.field, c.element, c.descending, c.nocase});
      break;
    }
  }
  if (paged_ && !(sort_column_ && column_orders_.count(sort_column_))) {
    // The view seeks the values: ranged components at their range, then the first free one.
    std::vector<rt::Value> values;
    if (sort_column_) {
      if (!parts.empty()) values.push_back(parts[0].field->ref(const_cast<unsigned char*>(target[0].data()), parts[0].element).get());
    } else if (active().key) {
      // For a key of A, B and C with A ranged at 5 and a target whose B is 30, the values are 5
      // and 30; C is left out, so the seek lands on the first row of that pair.
      for (const auto& c : active().key->components()) {
        auto r = std::find_if(active().ranges.begin(), active().ranges.end(), [&](const SortOrder::Range& g) {
          return upper_text(own_field(file_, g.field)) == upper_text(c.field->name);
        });
        if (r != active().ranges.end()) {
          values.push_back(r->low());
          continue;
        }
        values.push_back(c.field->ref(const_cast<unsigned char*>(target[0].data()), c.element).get());
        break;
      }
    }
    // place_read() tells the row the view would read next, so it must directly follow the seek.
    // Without a seek the first row is taken.
    long row = paged_seek(std::move(values)) ? place_read() : 1;
    restore_buffer(target);
    select_quiet(std::min(row, self.Records()));
    return;
  }
  auto before = [&](long row) {  // the row's record sorts before the target
    // Each probe overwrites the file's buffer, which is why the target is read from its saved
    // copy. A row that cannot be read counts as not before it.
    if (!read_row(row)) return false;
    for (const Part& p : parts) {
      rt::Value a = p.field->ref(file_.buffer(), p.element).get();
      rt::Value b = p.field->ref(const_cast<unsigned char*>(target[0].data()), p.element).get();
      int c = p.nocase ? locator_compare(a, b) : (rt::compare(a, b) < 0 ? -1 : rt::compare(a, b) > 0 ? 1 : 0);
      if (p.descending) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  };
  // hi starts one past the end to stand for "every row is before the target". Rows 10, 20, 30, 40
  // with target 25: row 3 is not before it, row 2 is, so lo ends at 3.
  long lo = 1, hi = self.Records() + 1;
  if (!parts.empty()) {
    while (lo < hi) {
      const long mid = lo + (hi - lo) / 2;
      if (before(mid)) lo = mid + 1;
      else hi = mid;
    }
  }
  // The probes left another record in the buffer. In an empty list select_quiet reads nothing, and
  // the target's values stay there.
  restore_buffer(target);
  select_quiet(std::min(lo, self.Records()));
}

std::string BrowseClass::Impl::locator_field() const {
  // A header sort takes the locator over to its column, but a computed column has no field to
  // search and leaves the order's own locator field in force.
  if (sort_column_ && self.LocatorFollowsSort && static_cast<std::size_t>(sort_column_) <= field_names_.size()) {
    const std::string& n = field_names_[static_cast<std::size_t>(sort_column_ - 1)];
    if (view_ref(n)) return n;
  }
  return orders_.empty() ? std::string() : active().locator_field;
}

bool BrowseClass::Impl::locator_descending() const {
  // Must choose as locator_field() does, since the search direction has to be that of the field
  // searched.
  if (sort_column_ && self.LocatorFollowsSort && view_ref(locator_field())) return sort_descending_;
  if (orders_.empty() || !active().key) return false;
  const std::string own = upper_text(own_field(file_, active().locator_field));
  for (const auto& c : active().key->components())
    if (upper_text(c.field->name) == own) return c.descending;
  return false;
}

void BrowseClass::Locate(const rt::Value& value) {
  const rt::Ref f = d_->view_ref(d_->locator_field());
  if (!f || Records() == 0) return;
  // The typed text takes the field's type, so that digits typed for a number compare by amount and
  // not character by character.
  const rt::Value target = f.is_text() ? rt::Value(value.as_text()) : rt::Value(value.as_dec());
  const bool desc = d_->locator_descending();
  const auto saved = d_->save_buffer();
  long lo = 1, hi = Records() + 1;
  if (d_->paged_) {
    // The view seeks the typed value where the locator's field leads the order (after
    // components a range fixes) and compares as the locator does.
    std::vector<rt::Value> values;
    bool seekable = false;
    // A text in a descending order is found by halving: the rows beginning with it come
    // before it there.
    if (d_->sort_column_ && LocatorFollowsSort && d_->view_ref(d_->locator_field())) {
      values.push_back(target);
      seekable = !d_->column_orders_.count(d_->sort_column_) && !(desc && target.is_text());
    } else if (d_->active().key) {
      const std::string own = upper_text(own_field(d_->file_, d_->locator_field()));
      for (const auto& c : d_->active().key->components()) {
        auto r = std::find_if(d_->active().ranges.begin(), d_->active().ranges.end(), [&](const SortOrder::Range& g) {
          return upper_text(own_field(d_->file_, g.field)) == upper_text(c.field->name);
        });
        // The locator's field is reached only past components fixed to a single value. With A
        // ranged 5 to 5, B free and the locator on C, the loop stops at B and the rows are halved
        // instead.
        if (upper_text(c.field->name) == own) {
          values.push_back(target);
          // Numbers can be sought in either direction. A text needs a component that ignores case,
          // as locator_compare does, and an ascending one.
          seekable = !target.is_text() || (c.nocase && !desc);
          break;
        }
        if (r == d_->active().ranges.end() || rt::compare(r->low(), r->high()) != 0) break;
        values.push_back(r->low());
      }
    }
    // Equal bounds skip the halving below.
    if (seekable && d_->paged_seek(std::move(values))) lo = hi = d_->place_read();
  }
  while (lo < hi) {
    const long mid = lo + (hi - lo) / 2;
    bool before = false;
    if (d_->read_row(mid)) {
      // Texts compare on as many characters as were typed, so that in a descending
      // order too the first row beginning with the text is found.
      rt::Value have = f.get();
      // With "SM" typed over the descending rows SORT, SMITH, SMALL, SLATE, the cut texts are SO,
      // SM, SM, SL. Only SO lies before, so row 2 is found; uncut, SMITH and SMALL would count as
      // before too.
      if (have.is_text() && target.is_text()) {
        const std::size_t n = target.text_ref().size();
        if (have.text_ref().size() > n) have = rt::Value(have.text_ref().substr(0, n));
      }
      const int c = locator_compare(have, target);
      before = desc ? c > 0 : c < 0;
    }
    if (before) lo = mid + 1;
    else hi = mid;
  }
  d_->restore_buffer(saved);
  const long before = Selected();
  d_->select_quiet(std::min(lo, Records()));
  // select_quiet posts nothing, so the event is posted here for whatever follows the highlight,
  // and only when the row really moved.
  if (Selected() != before && d_->manager_.window && d_->manager_.window->is_open())
    d_->manager_.window->post(ui::Event::NewSelection, d_->list_equate_);
}

void BrowseClass::Impl::take_locator_key(char ch) {
  SortOrder& o = active();
  const rt::Ref f = view_ref(locator_field());
  const bool numeric = f && !f.is_text();
  // A step locator on a text goes by the last key alone: S then M looks for "M". On a number the
  // digits gather, so 1 then 2 looks for 12.
  if (o.locator == LocatorKind::Step && !numeric) locator_text_.clear();
  if (ch == '\b') {
    if (!locator_text_.empty()) locator_text_.pop_back();
  } else {
    locator_text_ += ch;
  }
  if (o.locator_use) {
    o.locator_use.set(rt::Value(locator_text_));
    if (manager_.window && !o.locator_entry.empty()) manager_.window->display(o.locator_entry);
  }
  // A text emptied by BackSpace leaves the highlight where it is.
  if (!locator_text_.empty()) self.Locate(rt::Value(locator_text_));
}

// ---------------------------------------------------------------- header sort
void BrowseClass::TakeHeaderPress(int column) {
  if (!d_->sortable(column)) return;
  if (column == d_->sort_column_) {
    // A second press either drops the header sort for the order's own or turns its direction; in
    // the latter case further presses only alternate the two directions.
    if (SecondClickRestores) { d_->sort_column_ = 0; d_->sort_descending_ = false; }
    else d_->sort_descending_ = !d_->sort_descending_;
  } else {
    d_->sort_column_ = column;
    d_->sort_descending_ = false;
  }
  // What was typed was meant for the former sort and may not fit the field the locator now
  // searches.
  d_->locator_text_.clear();
  ResetQueue(true);
}


void BrowseClass::Impl::mark_headers() {
  ui::Control& list = self.ListControl();
  auto& cols = list.format.columns;
  for (std::size_t i = 0; i < cols.size() && i < base_headers_.size(); ++i) {
    // Starting from the unmarked text keeps marks from piling up: "Name[+]" turns into "Name[-]",
    // and a column no longer sorted loses its mark.
    cols[i].header = base_headers_[i];
    if (sort_column_ == static_cast<int>(i) + 1 && cols[i].header) *cols[i].header += sort_descending_ ? "[-]" : "[+]";
  }
}

}  // namespace klv::abc
