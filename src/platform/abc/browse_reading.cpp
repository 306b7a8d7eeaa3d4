// BrowseClass reading its rows: the buffers saved and put back, joins read with each row,
// the view rebuilt for the active sort order (its ranges, filter and order), a window of
// rows or a page at a time loaded from it, the record count shown, and the rows the list
// asks for.
#include "platform/abc/browse_impl.hpp"
#include "platform/db/row_mark.hpp"

namespace klv::abc {

using klv::rt::trim;
using namespace browse_rules;

// ---------------------------------------------------------------- reading

BrowseClass::Impl::Buffers BrowseClass::Impl::save_buffer() const {
  // The primary record goes in at index 0 and the joined records follow in the order of joins_.
  // restore_buffer() relies on that order, so the two must change together.
  Buffers out;
  auto take = [&](const db::File& f) {
    std::vector<unsigned char> b(f.record_ops().size);
    std::memcpy(b.data(), f.buffer(), b.size());
    out.push_back(std::move(b));
  };
  take(file_);
  for (const Join& j : joins_) take(*j.file);
  return out;
}

// `saved` must come from save_buffer(), as element 0 is read without a check. The bound on
// saved.size() leaves a join's buffer alone if the join was added after the buffers were saved.
void BrowseClass::Impl::restore_buffer(const Buffers& saved) const {
  file_.record_ops().copy(file_.buffer(), saved[0].data());
  for (std::size_t i = 0; i < joins_.size() && i + 1 < saved.size(); ++i)
    joins_[i].file->record_ops().copy(joins_[i].file->buffer(), saved[i + 1].data());
}

// The links fit the leading components of the key and may be fewer than it has: a key of three
// components takes one to three links, while none or four throw. The join is stored only after
// every link has resolved to a field, so a throw leaves joins_ as it was. File and key are held by
// address and must outlive the browse.
void BrowseClass::AddJoin(db::File& file, db::Key& key, std::vector<std::string> links, db::JoinKind kind) {
  Impl::Join j{&file, &key, {}, links, kind};
  if (links.empty() || links.size() > key.components().size())
    throw std::invalid_argument("the join on " + key.name() + ": links do not fit the key");
  for (const auto& l : links) {
    rt::Ref r = db::field_ref(l);
    if (!r) throw std::invalid_argument("the join link names no field: " + l);
    j.links.push_back(r);
  }
  d_->joins_.push_back(std::move(j));
}

// The joined records of the row in the primary buffer: the first record of each joined
// file whose key starts with the link values; a cleared buffer when there is none.
void BrowseClass::Impl::read_joins(bool after_view) const {
  // Joins are read in the order they were added, so a join may take its link values from the
  // record of an earlier one.
  for (const Join& j : joins_) {
    db::File& f = *j.file;
    const auto& comps = j.key->components();
    // With each component of a unique key linked, at most one record can match, so what the view
    // left in the buffer stands. Other joins may match several records and are read again to
    // settle on the first.
    if (after_view && j.key->unique() && j.links.size() == comps.size()) continue;
    f.clear();
    // The buffer was cleared first, so key components without a link keep their cleared value and
    // the search starts at the front of the linked prefix.
    for (std::size_t i = 0; i < j.links.size(); ++i) comps[i].field->ref(f.buffer(), comps[i].element).set(j.links[i].get());
    bool found;
    if (j.links.size() == comps.size()) {
      found = f.get(*j.key) == 0;
    } else {
      std::vector<rt::Value> want;
      for (const auto& l : j.links) want.push_back(l.get());
      // The record that next() brings may already lie past the linked values, so its leading
      // components are compared with them. With one link of value 7 and a next record holding 8,
      // `found` turns false and the buffer is cleared below.
      found = f.set(*j.key, *j.key) == 0 && f.next() == 0;
      for (std::size_t i = 0; found && i < want.size(); ++i) {
        const rt::Value have = comps[i].field->ref(f.buffer(), comps[i].element).get();
        found = comps[i].nocase ? locator_compare(have, want[i]) == 0 : rt::compare(have, want[i]) == 0;
      }
    }
    // Without the clear, the row would show a near miss as its joined record.
    if (!found) f.clear();
  }
}

BrowseClass::Impl::Entry BrowseClass::Impl::entry_of_buffer() const {
  Entry e;
  take_entry(e);
  return e;
}

// `e` may be a reused entry, so both the key and the position are emptied first. get_entry()
// chooses its way of reading by whether a position is present, and a stale one would bring back
// another record.
void BrowseClass::Impl::take_entry(Entry& e) const {
  e.key.clear();
  e.position.reset();
  if (unique_key_) {
    // The record's place alone: its unique key reads it back.
    e.pos = db::row_mark(file_).pos;
    for (const auto& c : unique_key_->components()) e.key.push_back(c.field->ref(file_.buffer(), c.element).get());
  } else {
    // With no unique key the entry carries the file's own position for the record. The record
    // number is copied out before the position is moved away.
    db::Position p = file_.position();
    e.pos = p.record();
    e.position = std::make_shared<db::Position>(std::move(p));
  }
}

// Rows count from 1. The pointer leads into index_ or window_, so it holds only until the next
// rebuild or window load, and calling this for another row may itself load a window.
const BrowseClass::Impl::Entry* BrowseClass::Impl::entry_at(long row) const {
  if (row < 1 || row > self.Records()) return nullptr;
  if (!paged_) return &index_[static_cast<std::size_t>(row - 1)];
  if (row < window_first_ || row >= window_first_ + static_cast<long>(window_.size()) || window_.empty()) {
    // The window is the page plus a margin on both sides, pushed back at the end of the list so
    // that it stays full. With PageRows 20 and PageMargin 10 the span is 40: row 50 of 1000 gives
    // rows 40 to 79, and row 50 of 60 gives rows 21 to 60.
    const long span = self.PageRows + 2L * self.PageMargin;
    long first = std::max(1L, row - self.PageMargin);
    if (first + span - 1 > self.Records()) first = std::max(1L, self.Records() - span + 1);
    const_cast<Impl*>(this)->load_window(first, std::min(self.Records(), first + span - 1));
  }
  // The load may bring fewer rows than were asked for, so the row is looked for again before
  // indexing.
  if (row < window_first_ || row >= window_first_ + static_cast<long>(window_.size())) return nullptr;
  return &window_[static_cast<std::size_t>(row - window_first_)];
}

bool BrowseClass::Impl::read_row(long row) const {
  // load_window() raises this counter, so a difference after entry_at() shows that the call itself
  // loaded the window.
  const std::uint64_t loads = window_loads_;
  const Entry* e = entry_at(row);
  if (!e) return false;
  // A row the window has just read through the view is taken again from the view's page
  // rather than read once more by its key.
  if (window_loads_ != loads && row >= viewed_first_ && row <= viewed_last_ && view_ &&
      view_->recall(marks_[static_cast<std::size_t>(row - window_first_)])) {
    if (!joins_.empty()) read_joins(true);
    return true;
  }
  return get_entry(*e);
}

// Fills the primary buffer and, on success, the joined ones. The key fields are written before the
// read, so even a failed read changes the buffer; callers that need its old content save it first.
bool BrowseClass::Impl::get_entry(const Entry& e) const {
  bool ok;
  if (e.position) {
    ok = file_.get(*e.position) == 0;
  } else {
    const auto& comps = unique_key_->components();
    for (std::size_t i = 0; i < comps.size(); ++i) comps[i].field->ref(file_.buffer(), comps[i].element).set(e.key[i]);
    ok = file_.get(*unique_key_) == 0;
  }
  if (ok && !joins_.empty()) read_joins();
  return ok;
}

// An order set for the column wins; otherwise one is made from the column's field, with text
// wrapped in UPPER so that case does not affect the sort. An empty result means there is no order
// for the view to use. rebuild() puts the sign in front, so a descending text field Name becomes
// -UPPER(Name).
std::string BrowseClass::Impl::column_order(int column) const {
  if (auto it = column_orders_.find(column); it != column_orders_.end()) return it->second;
  if (column < 1 || column > static_cast<int>(field_names_.size())) return {};
  const std::string& name = field_names_[static_cast<std::size_t>(column - 1)];
  const rt::Ref r = view_ref(name);
  if (!r) return {};
  return r.is_text() ? "UPPER(" + name + ")" : name;
}

// A field counts only if it belongs to the primary file or to a joined one, since the view reads
// no others. Any other name gives an empty reference.
rt::Ref BrowseClass::Impl::view_ref(const std::string& name) const {
  if (name.empty()) return {};
  bool in_view = !own_field(file_, name).empty();
  for (const Join& j : joins_) in_view = in_view || !own_field(*j.file, name).empty();
  return in_view ? db::field_ref(name) : rt::Ref();
}

void BrowseClass::ApplyRange(db::View& view) {
  // The limits are asked for here, at each rebuild, so a range follows the current values of
  // whatever supplies them.
  for (const auto& r : d_->active().ranges) view.range(r.field, r.low(), r.high());
}

void BrowseClass::ApplyFilter(db::View& view) { view.filter(d_->active().filter); }

RecordStatus BrowseClass::ValidateRecord() {
  // Works on the record in the buffer. TagDisplay 1 keeps the tagged rows, any other nonzero value
  // keeps the untagged ones, and 0 keeps both.
  if (TagDisplay != 0 && !d_->tag_field_.empty()) {
    const bool tagged = IsTagged(d_->tag_ref_.get());
    if ((TagDisplay == 1) != tagged) return RecordStatus::Filtered;
  }
  return RecordStatus::OK;
}

void BrowseClass::Impl::rebuild() {
  ui::Control& list = self.ListControl();
  if (!source_) source_ = std::make_shared<BrowseSource>(alive_);
  if (list.source != source_) list.source = source_;
  // Done on the first build alone, before mark_headers() runs below, so base_headers_ holds the
  // headers as the list was given them.
  if (!headers_taken_) {
    for (const auto& c : list.format.columns) base_headers_.push_back(c.header);
    headers_taken_ = true;
    // Keys the browse takes on its list: locator characters, Space, Insert, Delete.
    for (int k = 'A'; k <= 'Z'; ++k) { list.alert(k); list.alert(ui::Key::shift(k)); }
    for (int k = '0'; k <= '9'; ++k) list.alert(k);
    for (int k = 0; k < 10; ++k) list.alert(ui::Key::Keypad0 + k);
    for (int k : {ui::Key::Space, ui::Key::BackSpace, ui::Key::Period, ui::Key::Minus, ui::Key::Comma,
                  ui::Key::KeypadPoint, ui::Key::KeypadMinus, ui::Key::Insert, ui::Key::Delete})
      list.alert(k);
    if (tag_column_) list.alert(ui::Key::MouseLeft);
  }
  SortOrder& o = active();
  // What the list shows now, kept until the new rows are read: a read error leaves it.
  struct Shown {
    std::unique_ptr<db::View> view;
    std::vector<Entry> index, window;
    std::vector<rt::Value> sort_values;
    std::vector<BrowseRow> loaded;
    std::vector<db::View::Mark> marks;
    long loaded_first, window_first;
    bool paged;
    std::int64_t count;
  } shown{std::move(view_), std::move(index_), std::move(window_), std::move(sort_values_), std::move(loaded_),
          std::move(marks_), loaded_first_, window_first_, paged_, count_};
  // Joins, order, ranges and filter are all put on the new view before open() runs it.
  view_ = std::make_unique<db::View>(file_);
  db::View& view = *view_;
  for (const Join& j : joins_) view.join(*j.file, *j.key, j.link_names, j.kind);
  // A value-sorted column has no order the view can apply. The rows are then read in the order of
  // the active key and sorted in memory afterwards.
  const bool by_value = value_sorted();
  if (sort_column_ && !by_value) {
    view.order((sort_descending_ ? "-" : "+") + column_order(sort_column_));
  } else {
    if (o.key) view.order(*o.key);
    if (!o.append.empty()) view.order(o.append);
  }
  self.ApplyRange(view);
  self.ApplyFilter(view);
  self.ResetFromView();
  // Reading the view overwrites the record buffers, which may hold a record the rest of the
  // procedure is using.
  const auto saved = save_buffer();
  std::optional<ui::WaitCursor> wait;
  if (self.RecordCounts) wait.emplace();
  // The scalars were merely copied into `shown`, so they still hold the old list's values and have
  // to be reset along with the vectors.
  index_.clear();
  sort_values_.clear();
  loaded_.clear();
  loaded_first_ = 0;
  window_.clear();
  marks_.clear();
  window_first_ = 0;
  paged_ = false;
  count_ = 0;
  bool read_ok = true;
  last_error_ = view.open();
  // In paged mode row numbers rest on the view's count, so nothing may drop or reorder rows after
  // the view has delivered them. A tag display, a sort by value or a filter that is not part of
  // the SQL would do so, and FileLoaded asks for the whole list; these cases read every row below.
  if (last_error_ == 0 && self.PageThroughView && !self.FileLoaded && self.TagDisplay == 0 && !by_value && view.filter_in_sql()) {
    // Only the count now; rows are read a window at a time as they are shown.
    paged_ = true;
    view.page_size(self.PageRows + 2 * self.PageMargin);
    const std::int64_t n = view.count();
    // A negative count signals failure; the error code is picked up at once, before another data
    // call can replace it.
    if (n < 0) {
      last_error_ = db::errorcode();
      read_ok = false;
    } else {
      count_ = n;
    }
  } else if (last_error_ == 0) {
    int rc;
    while ((rc = view.next()) == 0)
      if (self.ValidateRecord() == RecordStatus::OK) {
        index_.push_back(entry_of_buffer());
        if (by_value) {
          // The column's value may come from a joined record, so the joins are read before it is
          // taken. sort_values_ stays parallel to index_, with one value for each entry.
          if (!joins_.empty()) read_joins();
          sort_values_.push_back(column_values_[sort_column_]());
        }
        self.TakeViewRecord();
      }
    // 33 is the one result accepted as the normal end of the rows. Any other code that stops the
    // loop is kept as the error.
    read_ok = rc == 33;
    if (!read_ok) last_error_ = rc;
    if (by_value) order_by_values();
  }
  const bool ok = read_ok && last_error_ == 0;
  // The data layer's text for the error, taken before anything else reads or writes.
  const std::string error_text =
      ok ? std::string() : db::errorcode() == last_error_ ? db::error() : db::error_text(last_error_);
  restore_buffer(saved);
  built_ = true;
  // Must follow restore_buffer(): a reset field in a browsed file would otherwise be remembered
  // with the value of the last row read.
  remember_resets();
  self.TakeViewEnd(ok);
  // A filter the view cannot use is the procedure's: the list is left empty. Any other
  // error is the file's: it is reported and the list keeps the rows it showed.
  const bool read_error = !ok && last_error_ != db::InvalidFilter;
  if (read_error) {
    // The count of rows read by the dropped view is carried over, so that ViewRowsRead() keeps a
    // running total across rebuilds.
    rows_read_before_ += view_->rows_read();
    view_ = std::move(shown.view);
    index_ = std::move(shown.index);
    window_ = std::move(shown.window);
    sort_values_ = std::move(shown.sort_values);
    loaded_ = std::move(shown.loaded);
    marks_ = std::move(shown.marks);
    loaded_first_ = shown.loaded_first;
    window_first_ = shown.window_first;
    paged_ = shown.paged;
    count_ = shown.count;
  } else {
    if (shown.view) rows_read_before_ += shown.view->rows_read();
    // The old rows and entries are kept for their storage; load_window() fills them again instead
    // of allocating new ones.
    if (spare_rows_.empty()) spare_rows_ = std::move(shown.loaded);
    if (spare_entries_.empty()) spare_entries_ = std::move(shown.window);
  }
  if (ok) {
    // In paged mode count_ already came from the view, and index_ is empty.
    if (!paged_) count_ = static_cast<std::int64_t>(index_.size());
    if (self.RecordCounts) show_count();
  }
  mark_headers();
  if (!self.SendToControl.empty() && manager_.window)
    if (ui::Control* c = manager_.window->find(self.SendToControl)) c->disabled = self.Records() == 0;
  // Reported last, when the buffers and the old list are back in place and the wait cursor is
  // gone.
  if (read_error) {
    wait.reset();
    ErrorClass& e = access(file_).Errors();
    e.SetFile(access(file_).Name());
    e.SetError(last_error_, error_text);
    e.Throw(Msg::ReadFailed);
  }
}

// Adds the rows of the views already dropped to those of the current one, if there is one.
std::int64_t BrowseClass::ViewRowsRead() const { return d_->rows_read_before_ + (d_->view_ ? d_->view_->rows_read() : 0); }

// Makes rows `first` to `last` the loaded window, with entries, marks and rows built as parallel
// vectors. window_ and marks_ are replaced only at the end, because the reads here resume from the
// marks of the old window.
void BrowseClass::Impl::load_window(long first, long last) {
  if (!view_ || first < 1 || last < first) return;
  const auto saved = save_buffer();
  const std::size_t n = static_cast<std::size_t>(last - first + 1);
  const std::size_t ncols = self.ListControl().format.columns.size();
  std::vector<Entry> entries = std::move(spare_entries_);
  std::vector<BrowseRow> rows = std::move(spare_rows_);
  entries.resize(n);
  rows.resize(n);
  std::vector<db::View::Mark> marks(n);
  // Flags the rows really filled; the rest hold leftovers from the spare storage and are cut off
  // below.
  std::vector<char> have(n, 0);
  auto fill = [&](long r, db::View::Mark m) {  // the row's record is in the buffer
    const auto i = static_cast<std::size_t>(r - first);
    take_entry(entries[i]);
    marks[i] = std::move(m);
    BrowseRow& br = rows[i];
    // The cells of the browse's fields are each set anew by SetQueueRecord (in the storage
    // of the row's cell: a text refills it); the others start blank.
    br.values.resize(ncols);
    for (std::size_t c = std::min(fields_.size(), ncols); c < ncols; ++c) br.values[c] = rt::Value();
    br.colours.assign(ncols, {-1, -1, -1, -1});
    br.icons.assign(ncols, 0);
    br.styles.assign(ncols, 0);
    self.SetQueueRecord(br);
    have[i] = 1;
  };
  // Tells read_row() that a load took place. The range 0 to -1 means that no row has come through
  // the view yet.
  ++window_loads_;
  viewed_first_ = 0;
  viewed_last_ = -1;
  auto through_view = [&](long r) {  // the row the view just read
    if (!joins_.empty()) read_joins(true);
    fill(r, view_->mark());
    if (viewed_first_ > viewed_last_) viewed_first_ = viewed_last_ = r;
    viewed_first_ = std::min(viewed_first_, r);
    viewed_last_ = std::max(viewed_last_, r);
  };
  // Reads forward from the row after `a` (0: from the first row) up to `last`.
  auto forward = [&](long a, long from) {
    // Resuming from the mark of row `a` makes next() deliver row a + 1, so `a` must be 0 or a row
    // of the old window. Rows before `from` are stepped over without being filled.
    if ((a == 0 ? view_->seek({}) : view_->resume(marks_[static_cast<std::size_t>(a - window_first_)])) != 0) return;
    view_->page_size(static_cast<int>(std::min(last - a, 1000L)));  // no more rows than needed
    for (long r = a + 1; r <= last; ++r) {
      if (view_->next() != 0) break;
      if (r >= from) through_view(r);
    }
  };
  // Reads backward from the row before `a` (past the last row: from the last) down to `first`.
  auto backward = [&](long a, long to) {
    // An anchor past the last row starts from an unpositioned view, where previous() begins at the
    // last row.
    if ((a > self.Records() ? view_->seek({}) : view_->resume(marks_[static_cast<std::size_t>(a - window_first_)])) != 0) return;
    view_->page_size(static_cast<int>(std::min(a - first, 1000L)));
    for (long r = a - 1; r >= first; --r) {
      if (view_->previous() != 0) break;
      if (r <= to) through_view(r);
    }
  };
  const long wf = window_first_, wl = window_first_ + static_cast<long>(window_.size()) - 1;
  // The overlap of the old window with the new one. With rows 21 to 60 loaded and 41 to 80 wanted,
  // 41 to 60 are kept and only 61 to 80 are read forward.
  const long lo = std::max(first, wf), hi = std::min(last, wl);
  if (!window_.empty() && lo <= hi) {
    // Rows already loaded keep their values (as a loaded page does until it is reloaded);
    // other known rows are read by their records; the rest from the window's edges.
    for (long r = lo; r <= hi; ++r) {
      const auto w = static_cast<std::size_t>(r - wf);
      const long l = r - loaded_first_;
      // loaded_ matches window_ row for row only when both start at the same row. Otherwise, or
      // when loaded_ was emptied to refresh the cells, the row is read by its entry.
      if (loaded_first_ == wf && l >= 0 && l < static_cast<long>(loaded_.size())) {
        const auto i = static_cast<std::size_t>(r - first);
        entries[i] = window_[w];
        marks[i] = marks_[w];
        rows[i] = std::move(loaded_[static_cast<std::size_t>(l)]);
        have[i] = 1;
        continue;
      }
      // A record that can no longer be read leaves its row unfilled, which makes a gap for the
      // trimming below.
      if (get_entry(window_[w])) fill(r, marks_[w]);
    }
    if (first < lo) backward(lo, lo - 1);
    if (last > hi) forward(hi, hi + 1);
  } else {
    // From the nearest known place: the first row, the last, or the window's edge.
    long best = last, anchor = 0;
    bool fwd = true;
    if (self.Records() + 1 - first < best) best = self.Records() + 1 - first, anchor = self.Records() + 1, fwd = false;
    if (!window_.empty() && wl < first && last - wl < best) best = last - wl, anchor = wl, fwd = true;
    if (!window_.empty() && wf > last && wf - first < best) best = wf - first, anchor = wf, fwd = false;
    if (fwd) forward(anchor, first);
    else backward(anchor, last);
  }
  restore_buffer(saved);
  // Keep the run of rows read (a count that changed since the reset may leave gaps).
  std::size_t a = 0;
  while (a < n && !have[a]) ++a;
  // The first unbroken run is [a, b). With flags 0 1 1 0 1, a is 1 and b is 3, so two rows stay
  // and the window starts at first + 1. If nothing was read, the window ends up empty.
  std::size_t b = a;
  while (b < n && have[b]) ++b;
  const auto keep = [&](auto& v) {
    // The tail goes first, while `b` still counts from the old beginning.
    v.erase(v.begin() + static_cast<long>(b), v.end());
    v.erase(v.begin(), v.begin() + static_cast<long>(a));
  };
  keep(entries);
  keep(marks);
  keep(rows);
  spare_entries_ = std::move(window_);
  window_ = std::move(entries);
  marks_ = std::move(marks);
  window_first_ = first + static_cast<long>(a);
  self.Fetch(window_first_, rows);
  spare_rows_ = std::move(loaded_);
  loaded_ = std::move(rows);
  loaded_first_ = window_first_;
}

// Turns the place the view was set to into a row number, by reading one row and counting those
// before it: 41 rows before make it row 42. That row becomes a window of one, an anchor from which
// load_window() can read on. When no row can be read there, the last row is returned.
long BrowseClass::Impl::place_read() {
  const auto saved = save_buffer();
  long row = self.Records();
  view_->page_size(1);
  if (view_->next() == 0) {
    const std::int64_t before = view_->count_before();
    if (before >= 0) {
      if (!joins_.empty()) read_joins();
      row = static_cast<long>(before) + 1;
      window_.assign(1, entry_of_buffer());
      marks_.assign(1, view_->mark());
      window_first_ = row;
      // Rows loaded for the former window no longer match window_ and would be shown under wrong
      // numbers.
      loaded_.clear();
    }
  }
  restore_buffer(saved);
  // The row counted now may lie past the count taken at the rebuild, so it is held to the known
  // last row.
  return std::min(row, self.Records());
}

long BrowseClass::Impl::paged_find(const Entry& e) {
  const auto saved = save_buffer();
  long row = 0;
  // The record may be gone from the view although the file still has it, and the view would then
  // stop at a neighbour. Comparing the record's place tells the two apart, and 0 means not found.
  if (get_entry(e) && view_->reset_to_current() == 0) {
    row = place_read();
    const Entry* at = entry_at(row);
    if (!at || at->pos != e.pos) row = 0;
  }
  restore_buffer(saved);
  return row;
}

long BrowseClass::Impl::find_entry(const Entry& e) {
  if (paged_) return paged_find(e);
  return find_position(e.pos);
}

bool BrowseClass::Impl::paged_seek(std::vector<rt::Value> values) {
  // Only positions the view; place_read() can then find the row number of that place.
  if (!paged_ || !view_) return false;
  return view_->seek(values) == 0;
}

std::string RecordCountText(std::int64_t count, std::string_view picture) {
  // Only a count of exactly 1 takes the singular. The trim removes the padding the picture may
  // add.
  return trim(rt::format(rt::Value(count), picture)) + (count == 1 ? " Record" : " Records");
}

void BrowseClass::Impl::show_count() {
  if (!self.RecordCountDisplay) return;
  self.RecordCountDisplay.set(rt::Value(RecordCountText(count_, self.RecordCountPicture)));
  if (manager_.window) manager_.window->display();
}

void BrowseClass::Impl::remember_resets() {
  reset_values_.clear();
  for (const auto& r : active().reset_fields) reset_values_.push_back(r.get());
}

bool BrowseClass::ResetFieldsChanged() const {
  // Before the first build there are no remembered values to compare with.
  if (!d_->built_ || d_->orders_.empty()) return false;
  const auto& rf = d_->active().reset_fields;
  if (rf.size() != d_->reset_values_.size()) return true;
  // A field counts as changed only if its value is neither identical to the remembered one nor
  // equal to it by comparison.
  for (std::size_t i = 0; i < rf.size(); ++i)
    if (!rf[i].get().identical(d_->reset_values_[i]) && rt::compare(rf[i].get(), d_->reset_values_[i]) != 0) return true;
  return false;
}

// Loads the display rows around `row`, using the same span and end-of-list shift as entry_at(), or
// the whole list with FileLoaded. Paged lists hand over to load_window(), which keeps entries and
// rows together.
void BrowseClass::Impl::load_page(long row) {
  const long total = self.Records();
  const long span = self.PageRows + 2L * self.PageMargin;
  long first = std::max(1L, row - self.PageMargin);
  if (first + span - 1 > total) first = std::max(1L, total - span + 1);
  long last = std::min(total, first + span - 1);
  if (self.FileLoaded) {
    first = 1;
    last = total;
  }
  if (paged_) {
    load_window(first, last);
    return;
  }
  const auto saved = save_buffer();
  std::vector<BrowseRow> rows;
  rows.reserve(static_cast<std::size_t>(std::max(0L, last - first + 1)));
  const std::size_t ncols = self.ListControl().format.columns.size();
  for (long r = first; r <= last; ++r) {
    BrowseRow br;
    br.values.resize(ncols);
    br.colours.assign(ncols, {-1, -1, -1, -1});
    br.icons.assign(ncols, 0);
    br.styles.assign(ncols, 0);
    // A row that cannot be read is still added, blank, because row_at() finds a row by its
    // distance from loaded_first_.
    if (read_row(r)) self.SetQueueRecord(br);
    rows.push_back(std::move(br));
  }
  restore_buffer(saved);
  self.Fetch(first, rows);
  loaded_ = std::move(rows);
  loaded_first_ = first;
}

// Gives the cells of a row, loading its page when it is not at hand. The pointer leads into
// loaded_ and ends with the next load or with a clear of loaded_.
const BrowseRow* BrowseClass::Impl::row_at(long row) const {
  if (row < 1 || row > self.Records()) return nullptr;
  if (loaded_.empty() || row < loaded_first_ || row >= loaded_first_ + static_cast<long>(loaded_.size()))
    const_cast<Impl*>(this)->load_page(row);
  if (row < loaded_first_ || row >= loaded_first_ + static_cast<long>(loaded_.size())) return nullptr;
  return &loaded_[static_cast<std::size_t>(row - loaded_first_)];
}

// Takes the cells from the record buffers, so the row's record and its joins must have been read.
// A cell comes straight from its field where field_refs_ has one, and otherwise from calling the
// matching function in fields_.
void BrowseClass::SetQueueRecord(BrowseRow& row) {
  // A field's text goes into the storage of the text the row's cell held.
  for (std::size_t i = 0; i < d_->fields_.size() && i < row.values.size(); ++i) {
    if (const rt::Ref& r = d_->field_refs_[i]) r.get_into(row.values[i]);
    else row.values[i] = d_->fields_[i]();
  }
  // Columns count from 1, so a tag column of 0 or one beyond the list's columns sets no icon.
  if (d_->tag_column_ >= 1 && static_cast<std::size_t>(d_->tag_column_) <= row.icons.size())
    row.icons[static_cast<std::size_t>(d_->tag_column_ - 1)] = IsTagged(d_->tag_ref_.get()) ? d_->tag_on_ : d_->tag_off_;
}

void BrowseClass::Fetch(long first, std::vector<BrowseRow>& rows) {
  // A negative colour turns the bars off and leaves the rows' colours untouched.
  if (GreenBarColour < 0) return;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const long n = first + static_cast<long>(i);
    // Goes by the row's number in the list, not its place in the page, so a row keeps its bar when
    // the window moves. With GreenBarOdd set, rows 21 and 23 are coloured and row 22 gets -1.
    const bool coloured = (n % 2 == 1) == GreenBarOdd;
    for (auto& c : rows[i].colours) c[1] = coloured ? GreenBarColour : -1;
  }
}

}  // namespace klv::abc
