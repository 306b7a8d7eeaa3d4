#include "platform/abc/browse.hpp"
#include "platform/rt/text.hpp"

#include "platform/abc/browse_eip.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"

namespace klv::abc {

using klv::rt::trim;

namespace {

std::string upper_text(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "PFX:Field" -> "Field" when the prefix is the file's; empty otherwise.
std::string own_field(const db::File& f, std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return {};
  if (upper_text(std::string(name.substr(0, colon))) != upper_text(f.prefix())) return {};
  return std::string(name.substr(colon + 1));
}

// Locators compare texts without regard to case; numbers as numbers.
int locator_compare(const rt::Value& a, const rt::Value& b) {
  if (a.is_text() && b.is_text()) {
    const auto c = rt::compare(rt::Value(upper_text(a.text_ref())), rt::Value(upper_text(b.text_ref())));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  const auto c = rt::compare(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}


}  // namespace

// ---------------------------------------------------------------- the list's rows

class BrowseSource : public ui::ListSource {
 public:
  explicit BrowseSource(std::shared_ptr<BrowseClass*> b) : b_(std::move(b)) {}
  long records() const override { return *b_ ? (*b_)->Records() : 0; }
  rt::Value field(long row, int field) const override {
    if (!*b_) return {};
    const BrowseRow* r = (*b_)->row_at(row);
    if (!r) return {};
    const auto& cols = (*b_)->ListControl().format.columns;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const auto& c = cols[i];
      if (c.field == field) return i < r->values.size() ? r->values[i] : rt::Value();
      if (c.colour_field && field >= c.colour_field && field < c.colour_field + 4)
        return i < r->colours.size() ? rt::Value(r->colours[i][static_cast<std::size_t>(field - c.colour_field)]) : rt::Value(-1);
      if (c.icon_field == field) return i < r->icons.size() ? rt::Value(r->icons[i]) : rt::Value(0);
      if (c.style_field == field) return i < r->styles.size() ? rt::Value(r->styles[i]) : rt::Value(0);
    }
    return {};
  }

 private:
  std::shared_ptr<BrowseClass*> b_;
};

// ---------------------------------------------------------------- building

BrowseClass::BrowseClass(ui::WindowController& manager, std::string list_equate, db::File& file)
    : manager_(manager), list_equate_(std::move(list_equate)), file_(file) {
  for (db::Key* k : file_.keys())
    if (k->flags() & db::Primary) { unique_key_ = k; break; }
  if (!unique_key_)
    for (db::Key* k : file_.keys())
      if (k->unique() && !k->exclude_empty()) { unique_key_ = k; break; }
  manager_.AddResetHook([this](bool force) { if (built_) ResetSort(force); });
}

BrowseClass::~BrowseClass() { *alive_ = nullptr; }

ui::Control& BrowseClass::ListControl() const {
  if (!manager_.window) throw std::logic_error("the browse's window manager has no window");
  return manager_.window->control(list_equate_);
}

int BrowseClass::AddSortOrder(db::Key& key) {
  orders_.emplace_back();
  orders_.back().key = &key;
  if (current_order_ == 0) current_order_ = 1;
  return static_cast<int>(orders_.size());
}

int BrowseClass::AddSortOrder() {
  orders_.emplace_back();
  if (current_order_ == 0) current_order_ = 1;
  return static_cast<int>(orders_.size());
}

SortOrder& BrowseClass::last_order() {
  if (orders_.empty()) AddSortOrder();
  return orders_.back();
}

SortOrder& BrowseClass::active() {
  if (orders_.empty()) AddSortOrder();
  return orders_[static_cast<std::size_t>(current_order_ - 1)];
}

const SortOrder& BrowseClass::active() const {
  return orders_.at(static_cast<std::size_t>(current_order_ - 1));
}

void BrowseClass::AppendOrder(std::string text) { last_order().append = std::move(text); }

void BrowseClass::AddRange(std::string field, rt::Ref value) {
  last_order().ranges.push_back({std::move(field), [value] { return value.get(); }, [value] { return value.get(); }});
}

void BrowseClass::AddRange(std::string field, rt::Value value) {
  last_order().ranges.push_back({std::move(field), [value] { return value; }, [value] { return value; }});
}

void BrowseClass::AddRange(std::string field, rt::Ref low, rt::Ref high) {
  last_order().ranges.push_back({std::move(field), [low] { return low.get(); }, [high] { return high.get(); }});
}

void BrowseClass::AddRange(std::string field, rt::Value low, rt::Value high) {
  last_order().ranges.push_back({std::move(field), [low] { return low; }, [high] { return high; }});
}

void BrowseClass::SetFilter(std::string text) { last_order().filter = std::move(text); }

void BrowseClass::AddLocator(LocatorKind kind, std::string field, std::string entry, rt::Ref use) {
  SortOrder& o = last_order();
  o.locator = kind;
  o.locator_field = std::move(field);
  o.locator_entry = std::move(entry);
  o.locator_use = use;
}

void BrowseClass::AddResetField(rt::Ref variable) { last_order().reset_fields.push_back(variable); }

void BrowseClass::AddField(std::string field) {
  rt::Ref r = db::field_ref(field);
  if (!r) throw std::invalid_argument("the browse's field names no field of a file: " + field);
  field_names_.push_back(std::move(field));
  fields_.push_back([r] { return r.get(); });
}

void BrowseClass::AddField(std::function<rt::Value()> value) {
  field_names_.emplace_back();
  fields_.push_back(std::move(value));
}

void BrowseClass::SetFileLoaded() {
  if (FileLoaded) return;
  FileLoaded = true;
  if (built_) ResetQueue(true);
}

void BrowseClass::SetColumnOrder(int column, std::string order) {
  column_values_.erase(column);
  column_orders_[column] = std::move(order);
}

void BrowseClass::SetColumnOrder(int column, std::function<rt::Value()> value) {
  column_orders_.erase(column);
  if (value) column_values_[column] = std::move(value);
  else column_values_.erase(column);
}

bool BrowseClass::sortable(int column) const { return column_values_.count(column) != 0 || !column_order(column).empty(); }

bool BrowseClass::value_sorted() const { return sort_column_ != 0 && column_values_.count(sort_column_) != 0; }

// Stable, so that rows of equal value keep the order's own sequence; texts compare
// without regard to case, as the header sorts of fields do.
void BrowseClass::order_by_values() {
  std::vector<std::size_t> perm(index_.size());
  for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = i;
  const bool down = sort_descending_;
  std::stable_sort(perm.begin(), perm.end(), [&](std::size_t a, std::size_t b) {
    const int c = locator_compare(sort_values_[a], sort_values_[b]);
    return down ? c > 0 : c < 0;
  });
  std::vector<Entry> entries;
  std::vector<rt::Value> values;
  entries.reserve(perm.size());
  values.reserve(perm.size());
  for (std::size_t i : perm) {
    entries.push_back(std::move(index_[i]));
    values.push_back(std::move(sort_values_[i]));
  }
  index_ = std::move(entries);
  sort_values_ = std::move(values);
}

// ---------------------------------------------------------------- reading

BrowseClass::Buffers BrowseClass::save_buffer() const {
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

void BrowseClass::restore_buffer(const Buffers& saved) const {
  file_.record_ops().copy(file_.buffer(), saved[0].data());
  for (std::size_t i = 0; i < joins_.size() && i + 1 < saved.size(); ++i)
    joins_[i].file->record_ops().copy(joins_[i].file->buffer(), saved[i + 1].data());
}

void BrowseClass::AddJoin(db::File& file, db::Key& key, std::vector<std::string> links, db::JoinKind kind) {
  Join j{&file, &key, {}, links, kind};
  if (links.empty() || links.size() > key.components().size())
    throw std::invalid_argument("the join on " + key.name() + ": links do not fit the key");
  for (const auto& l : links) {
    rt::Ref r = db::field_ref(l);
    if (!r) throw std::invalid_argument("the join link names no field: " + l);
    j.links.push_back(r);
  }
  joins_.push_back(std::move(j));
}

// The joined records of the row in the primary buffer: the first record of each joined
// file whose key starts with the link values; a cleared buffer when there is none.
void BrowseClass::read_joins() const {
  for (const Join& j : joins_) {
    db::File& f = *j.file;
    const auto& comps = j.key->components();
    f.clear();
    for (std::size_t i = 0; i < j.links.size(); ++i) comps[i].field->ref(f.buffer(), comps[i].element).set(j.links[i].get());
    bool found;
    if (j.links.size() == comps.size()) {
      found = f.get(*j.key) == 0;
    } else {
      std::vector<rt::Value> want;
      for (const auto& l : j.links) want.push_back(l.get());
      found = f.set(*j.key, *j.key) == 0 && f.next() == 0;
      for (std::size_t i = 0; found && i < want.size(); ++i) {
        const rt::Value have = comps[i].field->ref(f.buffer(), comps[i].element).get();
        found = comps[i].nocase ? locator_compare(have, want[i]) == 0 : rt::compare(have, want[i]) == 0;
      }
    }
    if (!found) f.clear();
  }
}

BrowseClass::Entry BrowseClass::entry_of_buffer() const {
  Entry e;
  db::Position p = file_.position();
  e.pos = p.record();
  if (unique_key_) {
    for (const auto& c : unique_key_->components()) e.key.push_back(c.field->ref(file_.buffer(), c.element).get());
  } else {
    e.position = std::make_shared<db::Position>(std::move(p));
  }
  return e;
}

const BrowseClass::Entry* BrowseClass::entry_at(long row) const {
  if (row < 1 || row > Records()) return nullptr;
  if (!paged_) return &index_[static_cast<std::size_t>(row - 1)];
  if (row < window_first_ || row >= window_first_ + static_cast<long>(window_.size()) || window_.empty()) {
    const long span = PageRows + 2L * PageMargin;
    long first = std::max(1L, row - PageMargin);
    if (first + span - 1 > Records()) first = std::max(1L, Records() - span + 1);
    const_cast<BrowseClass*>(this)->load_window(first, std::min(Records(), first + span - 1));
  }
  if (row < window_first_ || row >= window_first_ + static_cast<long>(window_.size())) return nullptr;
  return &window_[static_cast<std::size_t>(row - window_first_)];
}

bool BrowseClass::read_row(long row) const {
  const Entry* e = entry_at(row);
  return e && get_entry(*e);
}

bool BrowseClass::get_entry(const Entry& e) const {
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

std::string BrowseClass::column_order(int column) const {
  if (auto it = column_orders_.find(column); it != column_orders_.end()) return it->second;
  if (column < 1 || column > static_cast<int>(field_names_.size())) return {};
  const std::string& name = field_names_[static_cast<std::size_t>(column - 1)];
  const rt::Ref r = view_ref(name);
  if (!r) return {};
  return r.is_text() ? "UPPER(" + name + ")" : name;
}

rt::Ref BrowseClass::view_ref(const std::string& name) const {
  if (name.empty()) return {};
  bool in_view = !own_field(file_, name).empty();
  for (const Join& j : joins_) in_view = in_view || !own_field(*j.file, name).empty();
  return in_view ? db::field_ref(name) : rt::Ref();
}

void BrowseClass::ApplyRange(db::View& view) {
  for (const auto& r : active().ranges) view.range(r.field, r.low(), r.high());
}

void BrowseClass::ApplyFilter(db::View& view) { view.filter(active().filter); }

RecordStatus BrowseClass::ValidateRecord() {
  if (TagDisplay != 0 && !tag_field_.empty()) {
    const bool tagged = IsTagged(tag_ref_.get());
    if ((TagDisplay == 1) != tagged) return RecordStatus::Filtered;
  }
  return RecordStatus::OK;
}

void BrowseClass::rebuild() {
  ui::Control& list = ListControl();
  if (!source_) source_ = std::make_shared<BrowseSource>(alive_);
  if (list.source != source_) list.source = source_;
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
  view_ = std::make_unique<db::View>(file_);
  db::View& view = *view_;
  for (const Join& j : joins_) view.join(*j.file, *j.key, j.link_names, j.kind);
  const bool by_value = value_sorted();
  if (sort_column_ && !by_value) {
    view.order((sort_descending_ ? "-" : "+") + column_order(sort_column_));
  } else {
    if (o.key) view.order(*o.key);
    if (!o.append.empty()) view.order(o.append);
  }
  ApplyRange(view);
  ApplyFilter(view);
  ResetFromView();
  const auto saved = save_buffer();
  std::optional<ui::WaitCursor> wait;
  if (RecordCounts) wait.emplace();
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
  if (last_error_ == 0 && PageThroughView && !FileLoaded && TagDisplay == 0 && !by_value && view.filter_in_sql()) {
    // Only the count now; rows are read a window at a time as they are shown.
    paged_ = true;
    view.page_size(PageRows + 2 * PageMargin);
    const std::int64_t n = view.count();
    if (n < 0) {
      last_error_ = db::errorcode();
      read_ok = false;
    } else {
      count_ = n;
    }
  } else if (last_error_ == 0) {
    int rc;
    while ((rc = view.next()) == 0)
      if (ValidateRecord() == RecordStatus::OK) {
        index_.push_back(entry_of_buffer());
        if (by_value) {
          if (!joins_.empty()) read_joins();
          sort_values_.push_back(column_values_[sort_column_]());
        }
        TakeViewRecord();
      }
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
  remember_resets();
  TakeViewEnd(ok);
  // A filter the view cannot use is the procedure's: the list is left empty. Any other
  // error is the file's: it is reported and the list keeps the rows it showed.
  const bool read_error = !ok && last_error_ != db::InvalidFilter;
  if (read_error) {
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
  } else if (shown.view) {
    rows_read_before_ += shown.view->rows_read();
  }
  if (ok) {
    if (!paged_) count_ = static_cast<std::int64_t>(index_.size());
    if (RecordCounts) show_count();
  }
  mark_headers();
  if (!SendToControl.empty() && manager_.window)
    if (ui::Control* c = manager_.window->find(SendToControl)) c->disabled = Records() == 0;
  if (read_error) {
    wait.reset();
    ErrorClass& e = access(file_).Errors();
    e.SetFile(access(file_).Name());
    e.SetError(last_error_, error_text);
    e.Throw(Msg::ReadFailed);
  }
}

std::int64_t BrowseClass::ViewRowsRead() const { return rows_read_before_ + (view_ ? view_->rows_read() : 0); }

void BrowseClass::load_window(long first, long last) {
  if (!view_ || first < 1 || last < first) return;
  const auto saved = save_buffer();
  const std::size_t n = static_cast<std::size_t>(last - first + 1);
  const std::size_t ncols = ListControl().format.columns.size();
  std::vector<Entry> entries(n);
  std::vector<db::View::Mark> marks(n);
  std::vector<BrowseRow> rows(n);
  std::vector<char> have(n, 0);
  auto fill = [&](long r, db::View::Mark m) {  // the row's record is in the buffer
    const auto i = static_cast<std::size_t>(r - first);
    entries[i] = entry_of_buffer();
    marks[i] = std::move(m);
    BrowseRow& br = rows[i];
    br.values.assign(ncols, rt::Value());
    br.colours.assign(ncols, {-1, -1, -1, -1});
    br.icons.assign(ncols, 0);
    br.styles.assign(ncols, 0);
    SetQueueRecord(br);
    have[i] = 1;
  };
  auto through_view = [&](long r) {  // the row the view just read
    if (!joins_.empty()) read_joins();
    fill(r, view_->mark());
  };
  // Reads forward from the row after `a` (0: from the first row) up to `last`.
  auto forward = [&](long a, long from) {
    if ((a == 0 ? view_->seek({}) : view_->resume(marks_[static_cast<std::size_t>(a - window_first_)])) != 0) return;
    view_->page_size(static_cast<int>(std::min(last - a, 1000L)));  // no more rows than needed
    for (long r = a + 1; r <= last; ++r) {
      if (view_->next() != 0) break;
      if (r >= from) through_view(r);
    }
  };
  // Reads backward from the row before `a` (past the last row: from the last) down to `first`.
  auto backward = [&](long a, long to) {
    if ((a > Records() ? view_->seek({}) : view_->resume(marks_[static_cast<std::size_t>(a - window_first_)])) != 0) return;
    view_->page_size(static_cast<int>(std::min(a - first, 1000L)));
    for (long r = a - 1; r >= first; --r) {
      if (view_->previous() != 0) break;
      if (r <= to) through_view(r);
    }
  };
  const long wf = window_first_, wl = window_first_ + static_cast<long>(window_.size()) - 1;
  const long lo = std::max(first, wf), hi = std::min(last, wl);
  if (!window_.empty() && lo <= hi) {
    // Rows already known are read by their records; the rest from the window's edges.
    for (long r = lo; r <= hi; ++r) {
      const auto w = static_cast<std::size_t>(r - wf);
      if (get_entry(window_[w])) fill(r, marks_[w]);
    }
    if (first < lo) backward(lo, lo - 1);
    if (last > hi) forward(hi, hi + 1);
  } else {
    // From the nearest known place: the first row, the last, or the window's edge.
    long best = last, anchor = 0;
    bool fwd = true;
    if (Records() + 1 - first < best) best = Records() + 1 - first, anchor = Records() + 1, fwd = false;
    if (!window_.empty() && wl < first && last - wl < best) best = last - wl, anchor = wl, fwd = true;
    if (!window_.empty() && wf > last && wf - first < best) best = wf - first, anchor = wf, fwd = false;
    if (fwd) forward(anchor, first);
    else backward(anchor, last);
  }
  restore_buffer(saved);
  // Keep the run of rows read (a count that changed since the reset may leave gaps).
  std::size_t a = 0;
  while (a < n && !have[a]) ++a;
  std::size_t b = a;
  while (b < n && have[b]) ++b;
  window_.assign(std::make_move_iterator(entries.begin() + static_cast<long>(a)), std::make_move_iterator(entries.begin() + static_cast<long>(b)));
  marks_.assign(marks.begin() + static_cast<long>(a), marks.begin() + static_cast<long>(b));
  std::vector<BrowseRow> kept(std::make_move_iterator(rows.begin() + static_cast<long>(a)), std::make_move_iterator(rows.begin() + static_cast<long>(b)));
  window_first_ = first + static_cast<long>(a);
  Fetch(window_first_, kept);
  loaded_ = std::move(kept);
  loaded_first_ = window_first_;
}

long BrowseClass::place_read() {
  const auto saved = save_buffer();
  long row = Records();
  view_->page_size(1);
  if (view_->next() == 0) {
    const std::int64_t before = view_->count_before();
    if (before >= 0) {
      if (!joins_.empty()) read_joins();
      row = static_cast<long>(before) + 1;
      window_.assign(1, entry_of_buffer());
      marks_.assign(1, view_->mark());
      window_first_ = row;
      loaded_.clear();
    }
  }
  restore_buffer(saved);
  return std::min(row, Records());
}

long BrowseClass::paged_find(const Entry& e) {
  const auto saved = save_buffer();
  long row = 0;
  if (get_entry(e) && view_->reset_to_current() == 0) {
    row = place_read();
    const Entry* at = entry_at(row);
    if (!at || at->pos != e.pos) row = 0;
  }
  restore_buffer(saved);
  return row;
}

long BrowseClass::find_entry(const Entry& e) {
  if (paged_) return paged_find(e);
  return find_position(e.pos);
}

bool BrowseClass::paged_seek(std::vector<rt::Value> values) {
  if (!paged_ || !view_) return false;
  return view_->seek(values) == 0;
}

std::string RecordCountText(std::int64_t count, std::string_view picture) {
  return trim(rt::format(rt::Value(count), picture)) + (count == 1 ? " Record" : " Records");
}

void BrowseClass::show_count() {
  if (!RecordCountDisplay) return;
  RecordCountDisplay.set(rt::Value(RecordCountText(count_, RecordCountPicture)));
  if (manager_.window) manager_.window->display();
}

void BrowseClass::remember_resets() {
  reset_values_.clear();
  for (const auto& r : active().reset_fields) reset_values_.push_back(r.get());
}

bool BrowseClass::ResetFieldsChanged() const {
  if (!built_ || orders_.empty()) return false;
  const auto& rf = active().reset_fields;
  if (rf.size() != reset_values_.size()) return true;
  for (std::size_t i = 0; i < rf.size(); ++i)
    if (!rf[i].get().identical(reset_values_[i]) && rt::compare(rf[i].get(), reset_values_[i]) != 0) return true;
  return false;
}

void BrowseClass::load_page(long row) {
  const long total = Records();
  const long span = PageRows + 2L * PageMargin;
  long first = std::max(1L, row - PageMargin);
  if (first + span - 1 > total) first = std::max(1L, total - span + 1);
  long last = std::min(total, first + span - 1);
  if (FileLoaded) {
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
  const std::size_t ncols = ListControl().format.columns.size();
  for (long r = first; r <= last; ++r) {
    BrowseRow br;
    br.values.resize(ncols);
    br.colours.assign(ncols, {-1, -1, -1, -1});
    br.icons.assign(ncols, 0);
    br.styles.assign(ncols, 0);
    if (read_row(r)) SetQueueRecord(br);
    rows.push_back(std::move(br));
  }
  restore_buffer(saved);
  Fetch(first, rows);
  loaded_ = std::move(rows);
  loaded_first_ = first;
}

const BrowseRow* BrowseClass::row_at(long row) const {
  if (row < 1 || row > Records()) return nullptr;
  if (loaded_.empty() || row < loaded_first_ || row >= loaded_first_ + static_cast<long>(loaded_.size()))
    const_cast<BrowseClass*>(this)->load_page(row);
  if (row < loaded_first_ || row >= loaded_first_ + static_cast<long>(loaded_.size())) return nullptr;
  return &loaded_[static_cast<std::size_t>(row - loaded_first_)];
}

void BrowseClass::SetQueueRecord(BrowseRow& row) {
  for (std::size_t i = 0; i < fields_.size() && i < row.values.size(); ++i) row.values[i] = fields_[i]();
  if (tag_column_ >= 1 && static_cast<std::size_t>(tag_column_) <= row.icons.size())
    row.icons[static_cast<std::size_t>(tag_column_ - 1)] = IsTagged(tag_ref_.get()) ? tag_on_ : tag_off_;
}

void BrowseClass::Fetch(long first, std::vector<BrowseRow>& rows) {
  if (GreenBarColour < 0) return;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const long n = first + static_cast<long>(i);
    const bool coloured = (n % 2 == 1) == GreenBarOdd;
    for (auto& c : rows[i].colours) c[1] = coloured ? GreenBarColour : -1;
  }
}

// ---------------------------------------------------------------- positioning

long BrowseClass::Selected() const {
  const ui::Control* c = manager_.window ? manager_.window->find(list_equate_) : nullptr;
  if (!c || c->selected < 1 || c->selected > Records()) return 0;
  return c->selected;
}

long BrowseClass::find_position(std::int64_t pos) const {
  if (pos == 0) return 0;
  for (std::size_t i = 0; i < index_.size(); ++i)
    if (index_[i].pos == pos) return static_cast<long>(i) + 1;
  return 0;
}

void BrowseClass::select_quiet(long row) {
  ui::Control& list = ListControl();
  list.selected = row >= 1 && row <= Records() ? row : (Records() ? 1 : 0);
  if (list.selected) read_row(list.selected);
  redraw();
}

void BrowseClass::redraw() {
  if (manager_.window && manager_.window->is_open()) manager_.window->display(list_equate_);
}

void BrowseClass::SelectRow(long row) { select_quiet(row); }

void BrowseClass::ClearHeaderSort() {
  sort_column_ = 0;
  sort_descending_ = false;
  locator_text_.clear();
  ResetQueue(true);
}

bool BrowseClass::TakeNewSelection() {
  const long r = Selected();
  return r && read_row(r);
}

void BrowseClass::ResetQueue(bool keep_selection) {
  const long old_row = Selected();
  const Entry* at = old_row ? entry_at(old_row) : nullptr;
  const Entry old = at ? *at : Entry();
  rebuild();
  long row = keep_selection && old.pos ? find_entry(old) : 0;
  if (!row) row = std::min(std::max(old_row, 1L), Records());
  select_quiet(row);
}

bool BrowseClass::ResetSort(bool force) {
  if (!force && built_ && !ResetFieldsChanged()) return false;
  ResetQueue(true);
  return true;
}

bool BrowseClass::SetSort(int order, bool force) {
  if (order < 1 || order > static_cast<int>(orders_.size())) return false;
  if (order == current_order_ && !force && built_) return ResetSort(false);
  const bool changed = order != current_order_;
  current_order_ = order;
  if (changed) {
    sort_column_ = 0;
    sort_descending_ = false;
    locator_text_.clear();
  }
  ResetQueue(true);
  return true;
}

void BrowseClass::ResetFromFile() {
  const Entry current = entry_of_buffer();
  const auto target = save_buffer();
  rebuild();
  restore_buffer(target);
  long row = current.pos ? find_entry(current) : 0;
  if (!row) {
    restore_buffer(target);
    select_at_or_after(target);
    return;
  }
  select_quiet(row);
}

void BrowseClass::ResetFromBuffer() {
  const auto target = save_buffer();
  rebuild();
  select_at_or_after(target);
}

void BrowseClass::select_at_or_after(const Buffers& target) {
  if (value_sorted() && !paged_) {
    // The first row whose value is at or after the target record's in the sort's direction.
    restore_buffer(target);
    if (!joins_.empty()) read_joins();
    const rt::Value want = column_values_[sort_column_]();
    restore_buffer(target);
    const auto at = std::partition_point(sort_values_.begin(), sort_values_.end(), [&](const rt::Value& v) {
      const int c = locator_compare(v, want);
      return sort_descending_ ? c > 0 : c < 0;
    });
    select_quiet(std::min(static_cast<long>(at - sort_values_.begin()) + 1, Records()));
    return;
  }
  // Compare by the order's own fields: the sorted column, or the key's components.
  struct Part { const db::Field* field; int element; bool descending; bool nocase; };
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
    long row = paged_seek(std::move(values)) ? place_read() : 1;
    restore_buffer(target);
    select_quiet(std::min(row, Records()));
    return;
  }
  auto before = [&](long row) {  // the row's record sorts before the target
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
  long lo = 1, hi = Records() + 1;
  if (!parts.empty()) {
    while (lo < hi) {
      const long mid = lo + (hi - lo) / 2;
      if (before(mid)) lo = mid + 1;
      else hi = mid;
    }
  }
  restore_buffer(target);
  select_quiet(std::min(lo, Records()));
}

std::string BrowseClass::locator_field() const {
  if (sort_column_ && LocatorFollowsSort && static_cast<std::size_t>(sort_column_) <= field_names_.size()) {
    const std::string& n = field_names_[static_cast<std::size_t>(sort_column_ - 1)];
    if (view_ref(n)) return n;
  }
  return orders_.empty() ? std::string() : active().locator_field;
}

bool BrowseClass::locator_descending() const {
  if (sort_column_ && LocatorFollowsSort && view_ref(locator_field())) return sort_descending_;
  if (orders_.empty() || !active().key) return false;
  const std::string own = upper_text(own_field(file_, active().locator_field));
  for (const auto& c : active().key->components())
    if (upper_text(c.field->name) == own) return c.descending;
  return false;
}

void BrowseClass::Locate(const rt::Value& value) {
  const rt::Ref f = view_ref(locator_field());
  if (!f || Records() == 0) return;
  const rt::Value target = f.is_text() ? rt::Value(value.as_text()) : rt::Value(value.as_dec());
  const bool desc = locator_descending();
  const auto saved = save_buffer();
  long lo = 1, hi = Records() + 1;
  if (paged_) {
    // The view seeks the typed value where the locator's field leads the order (after
    // components a range fixes) and compares as the locator does.
    std::vector<rt::Value> values;
    bool seekable = false;
    // A text in a descending order is found by halving: the rows beginning with it come
    // before it there.
    if (sort_column_ && LocatorFollowsSort && view_ref(locator_field())) {
      values.push_back(target);
      seekable = !column_orders_.count(sort_column_) && !(desc && target.is_text());
    } else if (active().key) {
      const std::string own = upper_text(own_field(file_, locator_field()));
      for (const auto& c : active().key->components()) {
        auto r = std::find_if(active().ranges.begin(), active().ranges.end(), [&](const SortOrder::Range& g) {
          return upper_text(own_field(file_, g.field)) == upper_text(c.field->name);
        });
        if (upper_text(c.field->name) == own) {
          values.push_back(target);
          seekable = !target.is_text() || (c.nocase && !desc);
          break;
        }
        if (r == active().ranges.end() || rt::compare(r->low(), r->high()) != 0) break;
        values.push_back(r->low());
      }
    }
    if (seekable && paged_seek(std::move(values))) lo = hi = place_read();
  }
  while (lo < hi) {
    const long mid = lo + (hi - lo) / 2;
    bool before = false;
    if (read_row(mid)) {
      // Texts compare on as many characters as were typed, so that in a descending
      // order too the first row beginning with the text is found.
      rt::Value have = f.get();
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
  restore_buffer(saved);
  const long before = Selected();
  select_quiet(std::min(lo, Records()));
  if (Selected() != before && manager_.window && manager_.window->is_open())
    manager_.window->post(ui::Event::NewSelection, list_equate_);
}

void BrowseClass::take_locator_key(char ch) {
  SortOrder& o = active();
  const rt::Ref f = view_ref(locator_field());
  const bool numeric = f && !f.is_text();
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
  if (!locator_text_.empty()) Locate(rt::Value(locator_text_));
}

// ---------------------------------------------------------------- header sort
void BrowseClass::TakeHeaderPress(int column) {
  if (!sortable(column)) return;
  if (column == sort_column_) {
    if (SecondClickRestores) { sort_column_ = 0; sort_descending_ = false; }
    else sort_descending_ = !sort_descending_;
  } else {
    sort_column_ = column;
    sort_descending_ = false;
  }
  locator_text_.clear();
  ResetQueue(true);
}


void BrowseClass::mark_headers() {
  ui::Control& list = ListControl();
  auto& cols = list.format.columns;
  for (std::size_t i = 0; i < cols.size() && i < base_headers_.size(); ++i) {
    cols[i].header = base_headers_[i];
    if (sort_column_ == static_cast<int>(i) + 1 && cols[i].header) *cols[i].header += sort_descending_ ? "[-]" : "[+]";
  }
}

// ---------------------------------------------------------------- events

Level BrowseClass::TakeEvent() {
  ui::Window* w = manager_.window;
  if (!w) return Level::Benign;
  const ui::Event e = w->event();
  if (e == ui::Event::OpenWindow && !built_) {
    if (Request == 0) Request = manager_.Request;
    if (!SelectControl.empty())
      if (ui::Control* s = w->find(SelectControl)) s->hidden = Request != ui::SelectRecord;
    if (orders_.empty()) AddSortOrder();
    if (Request == ui::SelectRecord) ResetFromBuffer();
    else {
      rebuild();
      select_quiet(1);
    }
    // Typing into the list locates: an incremental locator's entry passes the focus on.
    const SortOrder& o = active();
    if (o.locator == LocatorKind::Incremental && w->focus() && w->focus()->equate() == o.locator_entry)
      w->select(list_equate_);
    return Level::Benign;
  }
  if (!built_) return Level::Benign;
  // The window closing otherwise than by the Close control (Esc, the close box) answers
  // as that control would.
  if (e == ui::Event::CloseWindow && !CloseControl.empty() && manager_.Response == 0)
    manager_.Response = (Request == ui::SelectRecord || CloseAlwaysCancels) ? ui::RequestCancelled : ui::RequestCompleted;
  if (eip_) {
    const Level l = eip_->TakeEvent();
    if (l != Level::Benign) return l;
  }
  const std::string_view field = w->field();
  if (field.empty()) return Level::Benign;
  const SortOrder& o = active();
  const bool updates = Request != ui::ViewRecord;

  if (field == list_equate_) {
    switch (e) {
      case ui::Event::NewSelection: {
        TakeNewSelection();
        // Typing located the row (its NewSelection follows the key): the text stays.
        const bool typed = w->keychar() != 0 || w->keycode() == ui::Key::BackSpace;
        if (!typed && (o.locator == LocatorKind::Incremental || o.locator == LocatorKind::Step)) {
          locator_text_.clear();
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
          if (!pre && tag_column_ && w->mouse_column() == tag_column_ && w->mouse_row() >= 1) ToggleTag();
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
        if (k == ui::Key::Space && tag_column_) {
          if (!pre) ToggleTag();
          return Level::Notify;
        }
        const char ch = k == ui::Key::BackSpace ? '\b' : w->keychar();
        if (ch && o.locator != LocatorKind::None && o.locator != LocatorKind::Entry) {
          if (!pre) take_locator_key(ch);
          return Level::Notify;
        }
        return Level::Benign;
      }
      default: return Level::Benign;
    }
  }
  if (!o.locator_entry.empty() && field == o.locator_entry) {
    if (e == ui::Event::Selected && o.locator == LocatorKind::Incremental) {
      w->select(list_equate_);
      return Level::Notify;
    }
    if (e == ui::Event::Accepted && o.locator == LocatorKind::Entry) {
      locator_text_ = o.locator_use ? o.locator_use.get().as_text() : std::string();
      Locate(rt::Value(locator_text_));
      w->select(list_equate_);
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
    manager_.Response = (Request == ui::SelectRecord || CloseAlwaysCancels) ? ui::RequestCancelled : ui::RequestCompleted;
    w->post(ui::Event::CloseWindow);
    return Level::Notify;
  }
  return Level::Benign;
}

// ---------------------------------------------------------------- update hand-shake

void BrowseClass::PrimeRecord() {
  file_.clear();
  for (const auto& r : active().ranges) {
    rt::Ref f = db::field_ref(r.field);
    if (f && rt::compare(r.low(), r.high()) == 0) f.set(r.low());
  }
}

int BrowseClass::RunUpdate(int request) {
  if (UpdateProcedure) return UpdateProcedure(request);
  if (UpdateNumber) return manager_.Run(UpdateNumber, request);
  // A list edited in place deletes its rows itself.
  if (eip_ && request == ui::DeleteRecord) return file_.remove() == 0 ? ui::RequestCompleted : ui::RequestCancelled;
  return ui::RequestCancelled;
}

int BrowseClass::Ask(int request) {
  if (Request == ui::ViewRecord && request != ui::ViewRecord) return ui::RequestCancelled;
  const long row = Selected();
  if (eip_ && (request == ui::InsertRecord || request == ui::ChangeRecord))
    return eip_->Edit(request) ? ui::RequestCompleted : ui::RequestCancelled;
  if (request == ui::InsertRecord) {
    PrimeRecord();
  } else if (!TakeNewSelection()) {
    ui::beep();
    return ui::RequestCancelled;
  }
  if (request == ui::DeleteRecord && !DeleteQuestion.empty() &&
      ui::message(DeleteQuestion, "Confirm Delete", ui::MessageIcon::Question, "&Yes|&No") != 1)
    return ui::RequestCancelled;
  const Entry* at = request == ui::ChangeRecord && row ? entry_at(row) : nullptr;
  const Entry changed = at ? *at : Entry();
  const db::View::Mark deleted = paged_ && request == ui::DeleteRecord && row ? [&] {
    const Entry* e = entry_at(row);
    return e ? marks_[static_cast<std::size_t>(row - window_first_)] : db::View::Mark();
  }() : db::View::Mark();
  const int response = RunUpdate(request);
  if (response == ui::RequestCompleted && request == ui::InsertRecord) {
    ResetFromFile();
  } else if (response == ui::RequestCompleted && request == ui::ChangeRecord) {
    // The changed record, wherever its new values put it; the form may have read other
    // records of the file since.
    const auto target = save_buffer();
    rebuild();
    if (const long r = changed.pos ? find_entry(changed) : 0) {
      select_quiet(r);
    } else {
      restore_buffer(target);
      select_at_or_after(target);
    }
  } else if (response == ui::RequestCompleted && request == ui::DeleteRecord) {
    rebuild();
    // Paged: the row after the deleted one, found from the deleted row's place.
    long next = row;
    if (paged_ && deleted && view_->resume(deleted) == 0) next = place_read();
    select_quiet(std::min(std::max(next, 1L), Records()));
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
  manager_.Response = ui::RequestCompleted;
  if (manager_.window) manager_.window->post(ui::Event::CloseWindow);
}

// ---------------------------------------------------------------- tagging

void BrowseClass::SetTagging(std::string id_field, db::Key& id_key, int column, rt::Long on, rt::Long off) {
  tag_ref_ = db::field_ref(id_field);
  if (!tag_ref_) throw std::invalid_argument("the tag field names no field: " + id_field);
  tag_field_ = std::move(id_field);
  tag_key_ = &id_key;
  tag_column_ = column;
  tag_on_ = on;
  tag_off_ = off;
}

bool BrowseClass::IsTagged() const {
  const long r = Selected();
  if (!r || tag_field_.empty()) return false;
  const auto saved = save_buffer();
  const bool ok = read_row(r);
  const bool t = ok && IsTagged(tag_ref_.get());
  restore_buffer(saved);
  return t;
}

void BrowseClass::ToggleTag() {
  if (tag_field_.empty() || !TakeNewSelection()) return;
  const rt::Value id = tag_ref_.get();
  if (!tags_.erase(id)) tags_.insert(id);
  loaded_.clear();
  redraw();
}

void BrowseClass::TagAll() {
  if (tag_field_.empty()) return;
  ui::WaitCursor wait;
  const auto saved = save_buffer();
  for (long r = 1; r <= Records(); ++r)
    if (read_row(r)) tags_.insert(tag_ref_.get());
  restore_buffer(saved);
  loaded_.clear();
  redraw();
}

void BrowseClass::UntagAll() {
  tags_.clear();
  loaded_.clear();
  redraw();
}

void BrowseClass::ReverseTags() {
  if (tag_field_.empty()) return;
  ui::WaitCursor wait;
  const auto saved = save_buffer();
  for (long r = 1; r <= Records(); ++r) {
    if (!read_row(r)) continue;
    const rt::Value id = tag_ref_.get();
    if (!tags_.erase(id)) tags_.insert(id);
  }
  restore_buffer(saved);
  loaded_.clear();
  redraw();
}

long BrowseClass::ForEachTagged(const std::function<void()>& fn) {
  if (tag_field_.empty() || !tag_key_) return 0;
  rt::Ref id = tag_ref_;
  const std::vector<rt::Value> ids(tags_.begin(), tags_.end());
  long n = 0;
  for (const auto& v : ids) {
    file_.clear();
    id.set(v);
    if (file_.get(*tag_key_) != 0) continue;
    fn();
    ++n;
  }
  return n;
}

// ---------------------------------------------------------------- send-to

std::vector<std::vector<std::string>> BrowseClass::ExportRows(bool headers) {
  std::vector<std::vector<std::string>> out;
  ui::Control& list = ListControl();
  const auto& cols = list.format.columns;
  if (headers) {
    std::vector<std::string> h;
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (!cols[i].hidden()) h.push_back(i < base_headers_.size() && base_headers_[i] ? *base_headers_[i] : cols[i].header.value_or(""));
    out.push_back(std::move(h));
  }
  for (long r = 1; r <= Records(); ++r) {
    std::vector<std::string> line;
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (!cols[i].hidden()) line.push_back(trim(list.cell(r, static_cast<int>(i) + 1)));
    out.push_back(std::move(line));
  }
  return out;
}

std::string BrowseClass::ExportText() {
  std::string out;
  for (const auto& line : ExportRows()) {
    for (std::size_t i = 0; i < line.size(); ++i) out += (i ? "\t" : "") + line[i];
    out += "\n";
  }
  return out;
}

std::string BrowseClass::ExportCsv() {
  std::string out;
  for (const auto& line : ExportRows()) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i) out += ",";
      const std::string& c = line[i];
      if (c.find_first_of(",\"\n\r") == std::string::npos) {
        out += c;
      } else {
        out += '"';
        for (char ch : c) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += '"';
      }
    }
    out += "\r\n";
  }
  return out;
}

bool BrowseClass::SendTo(SendTarget target, const std::string& file) {
  if (Records() == 0) return false;
  switch (target) {
    case SendTarget::Text:
    case SendTarget::Csv: {
      std::ofstream os(file, std::ios::binary | std::ios::trunc);
      if (!os) return false;
      os << (target == SendTarget::Text ? ExportText() : ExportCsv());
      return static_cast<bool>(os);
    }
    case SendTarget::Clipboard: return Clipboard && Clipboard(ExportText());
    case SendTarget::Printer: return Printer && Printer(ExportRows());
  }
  return false;
}

bool BrowseClass::TakeSendTo() {
  if (Records() == 0) return false;
  const int choice = ui::popup("&Text File|&CSV File|C&lipboard|&Printer");
  if (choice == 3) return SendTo(SendTarget::Clipboard);
  if (choice == 4) return SendTo(SendTarget::Printer);
  if (choice != 1 && choice != 2) return false;
  std::string file = choice == 1 ? "list.txt" : "list.csv";
  const char* filter = choice == 1 ? "Text files|*.txt" : "CSV files|*.csv";
  if (!ui::file_dialog("Send List Contents To...", file, filter, true)) return false;
  return SendTo(choice == 1 ? SendTarget::Text : SendTarget::Csv, file);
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
