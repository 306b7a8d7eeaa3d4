// BrowseClass: sort orders with their ranges, filters, locators and reset fields, the view
// that reads a page of rows at a time, the list's rows and positions, the locator's search,
// the select, insert, change, delete and view controls, record counts, colours and icons,
// header sorts, tagging and the send-to export.
#include "platform/abc/browse.hpp"
#include "platform/rt/text.hpp"

#include "platform/abc/browse_eip.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>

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

// A sort order: a key of the file (or none: file order), an order text appended to the
// key's own order, its ranges, its filter, its locator and its reset fields.
struct SortOrder {
  db::Key* key = nullptr;
  std::string append;
  struct Range {
    std::string field;                     // "PFX:Field"
    std::function<rt::Value()> low, high;  // read at each reset
  };
  std::vector<Range> ranges;
  std::string filter;
  LocatorKind locator = LocatorKind::None;
  std::string locator_field;               // "PFX:Field"
  std::string locator_entry;               // equate of the locator entry
  rt::Ref locator_use;                     // the variable shown in it
  std::vector<rt::Ref> reset_fields;
};

// The browse's own tags: a set of ids in ascending order.
class OwnTags final : public TagStore {
 public:
  bool Has(const rt::Value& id) const override { return ids_.count(id) != 0; }
  void Add(const rt::Value& id) override { ids_.insert(id); }
  void Remove(const rt::Value& id) override { ids_.erase(id); }
  void Clear() override { ids_.clear(); }
  std::vector<rt::Value> Ids() const override { return {ids_.begin(), ids_.end()}; }
  long Count() const override { return static_cast<long>(ids_.size()); }

 private:
  struct Less {
    bool operator()(const rt::Value& a, const rt::Value& b) const { return rt::compare(a, b) < 0; }
  };
  std::set<rt::Value, Less> ids_;
};

struct BrowseClass::Impl {
  Impl(BrowseClass& owner, ui::WindowController& manager, std::string list_equate, db::File& file)
      : self(owner), manager_(manager), list_equate_(std::move(list_equate)), file_(file) {}
  BrowseClass& self;
  EIPManager* eip_ = nullptr;

  SortOrder& last_order();
  SortOrder& active();
  const SortOrder& active() const;
  void rebuild();                                  // reads the index
  void load_page(long row);                        // rows around `row` into loaded_
  const BrowseRow* row_at(long row) const;
  bool read_row(long row) const;                   // the record of row into the buffer
  long find_position(std::int64_t pos) const;
  // One entry per listed row: its record position and the values of the unique key that
  // reads it back (a whole Position only for a file without a unique key).
  struct Entry {
    std::int64_t pos = 0;
    std::vector<rt::Value> key;
    std::shared_ptr<db::Position> position;
  };
  const Entry* entry_at(long row) const;           // the row's entry (paged: loads its window)
  bool get_entry(const Entry& e) const;            // its record into the buffer
  long find_entry(const Entry& e);                 // its row after a reset; 0 when not listed
  void load_window(long first, long last);         // paged: rows first..last through the view
  long place_read();                               // paged: the row the positioned view reads next
  long paged_find(const Entry& e);
  bool paged_seek(std::vector<rt::Value> values);  // paged: positions at the values; false if it cannot
  void select_quiet(long row);
  void remember_resets();
  void show_count();
  std::string locator_field() const;
  // A field of the file or a joined file ("PFX:Field") in the thread's buffer; empty else.
  rt::Ref view_ref(const std::string& name) const;
  bool locator_descending() const;
  void take_locator_key(char ch);
  std::string column_order(int column) const;
  bool sortable(int column) const;                 // a header click on it sorts
  bool value_sorted() const;                       // the header sort is by computed values
  void order_by_values();                          // index_ by sort_values_
  void mark_headers();
  void redraw();
  // The buffers of the file and its joined files.
  using Buffers = std::vector<std::vector<unsigned char>>;
  void restore_buffer(const Buffers& saved) const;
  Buffers save_buffer() const;
  // The joined records of the row in the primary buffer; with `after_view` only those the
  // view's row may not hold as read_joins() reads them (a join on a key not unique or not
  // linked in full: the view gives one row per joined record, the list its first).
  void read_joins(bool after_view = false) const;
  // Highlights the first row at or after the values of `target` in the list's order.
  void select_at_or_after(const Buffers& target);
  Entry entry_of_buffer() const;
  long records() const { return paged_ ? static_cast<long>(count_) : static_cast<long>(index_.size()); }

  struct Join {
    db::File* file;
    db::Key* key;
    std::vector<rt::Ref> links;
    std::vector<std::string> link_names;
    db::JoinKind kind;
  };
  std::vector<Join> joins_;

  ui::WindowController& manager_;
  std::string list_equate_;
  std::shared_ptr<ui::ListSource> source_;
  // The list's source reads the browse while it lives.
  std::shared_ptr<BrowseClass*> alive_ = std::make_shared<BrowseClass*>(&self);
  db::File& file_;
  std::vector<SortOrder> orders_;
  int current_order_ = 0;
  std::vector<std::string> field_names_;
  std::vector<std::function<rt::Value()>> fields_;
  std::map<int, std::string> column_orders_;
  std::map<int, std::function<rt::Value()>> column_values_;
  std::vector<rt::Value> sort_values_;             // per row of index_ under a value sort
  std::vector<std::optional<std::string>> base_headers_;
  bool headers_taken_ = false;

  std::vector<Entry> index_;
  bool paged_ = false;
  std::unique_ptr<db::View> view_;                 // paged: the open view
  std::int64_t rows_read_before_ = 0;              // by the views replaced
  mutable std::vector<Entry> window_;              // paged: rows window_first_.. known
  mutable std::vector<db::View::Mark> marks_;
  mutable long window_first_ = 0;
  db::Key* unique_key_ = nullptr;
  std::int64_t count_ = 0;
  int last_error_ = 0;
  mutable std::vector<BrowseRow> loaded_;
  mutable long loaded_first_ = 0;
  std::vector<rt::Value> reset_values_;
  std::string locator_text_;
  int sort_column_ = 0;
  bool sort_descending_ = false;
  bool built_ = false;

  // tagging
  std::string tag_field_;
  rt::Ref tag_ref_;
  db::Key* tag_key_ = nullptr;
  int tag_column_ = 0;
  rt::Long tag_on_ = 0, tag_off_ = 0;
  std::shared_ptr<TagStore> tags_ = std::make_shared<OwnTags>();
};

// ---------------------------------------------------------------- the list's rows

class BrowseSource : public ui::ListSource {
 public:
  explicit BrowseSource(std::shared_ptr<BrowseClass*> b) : b_(std::move(b)) {}
  long records() const override { return *b_ ? (*b_)->Records() : 0; }
  rt::Value field(long row, int field) const override {
    if (!*b_) return {};
    const BrowseRow* r = (*b_)->d_->row_at(row);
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

// ---------------------------------------------------------------- state

int BrowseClass::CurrentOrder() const { return d_->current_order_; }
long BrowseClass::Records() const { return d_->records(); }
bool BrowseClass::Paged() const { return d_->paged_; }
std::int64_t BrowseClass::RecordCount() const { return d_->count_; }
long BrowseClass::LoadedFirst() const { return d_->loaded_first_; }
long BrowseClass::LoadedRows() const { return static_cast<long>(d_->loaded_.size()); }
const BrowseRow* BrowseClass::Row(long row) const { return d_->row_at(row); }
const std::string& BrowseClass::LocatorText() const { return d_->locator_text_; }
int BrowseClass::SortColumn() const { return d_->sort_column_; }
bool BrowseClass::SortDescending() const { return d_->sort_descending_; }
db::File& BrowseClass::File() const { return d_->file_; }
ui::WindowController& BrowseClass::Manager() const { return d_->manager_; }
int BrowseClass::LastError() const { return d_->last_error_; }
bool BrowseClass::IsTagged(const rt::Value& id) const { return d_->tags_->Has(id); }
std::vector<rt::Value> BrowseClass::Tagged() const { return d_->tags_->Ids(); }

// ---------------------------------------------------------------- building

BrowseClass::BrowseClass(ui::WindowController& manager, std::string list_equate, db::File& file)
    : d_(std::make_unique<Impl>(*this, manager, std::move(list_equate), file)) {
  for (db::Key* k : d_->file_.keys())
    if (k->flags() & db::Primary) { d_->unique_key_ = k; break; }
  if (!d_->unique_key_)
    for (db::Key* k : d_->file_.keys())
      if (k->unique() && !k->exclude_empty()) { d_->unique_key_ = k; break; }
  d_->manager_.AddResetHook([this](bool force) { if (d_->built_) ResetSort(force); });
}

BrowseClass::~BrowseClass() { *d_->alive_ = nullptr; }

ui::Control& BrowseClass::ListControl() const {
  if (!d_->manager_.window) throw std::logic_error("the browse's window manager has no window");
  return d_->manager_.window->control(d_->list_equate_);
}

int BrowseClass::AddSortOrder(db::Key& key) {
  d_->orders_.emplace_back();
  d_->orders_.back().key = &key;
  if (d_->current_order_ == 0) d_->current_order_ = 1;
  return static_cast<int>(d_->orders_.size());
}

int BrowseClass::AddSortOrder() {
  d_->orders_.emplace_back();
  if (d_->current_order_ == 0) d_->current_order_ = 1;
  return static_cast<int>(d_->orders_.size());
}

SortOrder& BrowseClass::Impl::last_order() {
  if (orders_.empty()) self.AddSortOrder();
  return orders_.back();
}

SortOrder& BrowseClass::Impl::active() {
  if (orders_.empty()) self.AddSortOrder();
  return orders_[static_cast<std::size_t>(current_order_ - 1)];
}

const SortOrder& BrowseClass::Impl::active() const {
  return orders_.at(static_cast<std::size_t>(current_order_ - 1));
}

void BrowseClass::AppendOrder(std::string text) { d_->last_order().append = std::move(text); }

void BrowseClass::AddRange(std::string field, rt::Ref value) {
  d_->last_order().ranges.push_back({std::move(field), [value] { return value.get(); }, [value] { return value.get(); }});
}

void BrowseClass::AddRange(std::string field, rt::Value value) {
  d_->last_order().ranges.push_back({std::move(field), [value] { return value; }, [value] { return value; }});
}

void BrowseClass::AddRange(std::string field, rt::Ref low, rt::Ref high) {
  d_->last_order().ranges.push_back({std::move(field), [low] { return low.get(); }, [high] { return high.get(); }});
}

void BrowseClass::AddRange(std::string field, rt::Value low, rt::Value high) {
  d_->last_order().ranges.push_back({std::move(field), [low] { return low; }, [high] { return high; }});
}

void BrowseClass::SetFilter(std::string text) { d_->last_order().filter = std::move(text); }

void BrowseClass::AddLocator(LocatorKind kind, std::string field, std::string entry, rt::Ref use) {
  SortOrder& o = d_->last_order();
  o.locator = kind;
  o.locator_field = std::move(field);
  o.locator_entry = std::move(entry);
  o.locator_use = use;
}

void BrowseClass::AddResetField(rt::Ref variable) { d_->last_order().reset_fields.push_back(variable); }

void BrowseClass::AddField(std::string field) {
  rt::Ref r = db::field_ref(field);
  if (!r) throw std::invalid_argument("the browse's field names no field of a file: " + field);
  d_->field_names_.push_back(std::move(field));
  d_->fields_.push_back([r] { return r.get(); });
}

void BrowseClass::AddField(std::function<rt::Value()> value) {
  d_->field_names_.emplace_back();
  d_->fields_.push_back(std::move(value));
}

void BrowseClass::SetFileLoaded() {
  if (FileLoaded) return;
  FileLoaded = true;
  if (d_->built_) ResetQueue(true);
}

void BrowseClass::SetColumnOrder(int column, std::string order) {
  d_->column_values_.erase(column);
  d_->column_orders_[column] = std::move(order);
}

void BrowseClass::SetColumnOrder(int column, std::function<rt::Value()> value) {
  d_->column_orders_.erase(column);
  if (value) d_->column_values_[column] = std::move(value);
  else d_->column_values_.erase(column);
}

bool BrowseClass::Impl::sortable(int column) const { return column_values_.count(column) != 0 || !column_order(column).empty(); }

bool BrowseClass::Impl::value_sorted() const { return sort_column_ != 0 && column_values_.count(sort_column_) != 0; }

// Stable, so that rows of equal value keep the order's own sequence; texts compare
// without regard to case, as the header sorts of fields do.
void BrowseClass::Impl::order_by_values() {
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

BrowseClass::Impl::Buffers BrowseClass::Impl::save_buffer() const {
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

void BrowseClass::Impl::restore_buffer(const Buffers& saved) const {
  file_.record_ops().copy(file_.buffer(), saved[0].data());
  for (std::size_t i = 0; i < joins_.size() && i + 1 < saved.size(); ++i)
    joins_[i].file->record_ops().copy(joins_[i].file->buffer(), saved[i + 1].data());
}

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
  for (const Join& j : joins_) {
    db::File& f = *j.file;
    const auto& comps = j.key->components();
    if (after_view && j.key->unique() && j.links.size() == comps.size()) continue;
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

BrowseClass::Impl::Entry BrowseClass::Impl::entry_of_buffer() const {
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

const BrowseClass::Impl::Entry* BrowseClass::Impl::entry_at(long row) const {
  if (row < 1 || row > self.Records()) return nullptr;
  if (!paged_) return &index_[static_cast<std::size_t>(row - 1)];
  if (row < window_first_ || row >= window_first_ + static_cast<long>(window_.size()) || window_.empty()) {
    const long span = self.PageRows + 2L * self.PageMargin;
    long first = std::max(1L, row - self.PageMargin);
    if (first + span - 1 > self.Records()) first = std::max(1L, self.Records() - span + 1);
    const_cast<Impl*>(this)->load_window(first, std::min(self.Records(), first + span - 1));
  }
  if (row < window_first_ || row >= window_first_ + static_cast<long>(window_.size())) return nullptr;
  return &window_[static_cast<std::size_t>(row - window_first_)];
}

bool BrowseClass::Impl::read_row(long row) const {
  const Entry* e = entry_at(row);
  return e && get_entry(*e);
}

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

std::string BrowseClass::Impl::column_order(int column) const {
  if (auto it = column_orders_.find(column); it != column_orders_.end()) return it->second;
  if (column < 1 || column > static_cast<int>(field_names_.size())) return {};
  const std::string& name = field_names_[static_cast<std::size_t>(column - 1)];
  const rt::Ref r = view_ref(name);
  if (!r) return {};
  return r.is_text() ? "UPPER(" + name + ")" : name;
}

rt::Ref BrowseClass::Impl::view_ref(const std::string& name) const {
  if (name.empty()) return {};
  bool in_view = !own_field(file_, name).empty();
  for (const Join& j : joins_) in_view = in_view || !own_field(*j.file, name).empty();
  return in_view ? db::field_ref(name) : rt::Ref();
}

void BrowseClass::ApplyRange(db::View& view) {
  for (const auto& r : d_->active().ranges) view.range(r.field, r.low(), r.high());
}

void BrowseClass::ApplyFilter(db::View& view) { view.filter(d_->active().filter); }

RecordStatus BrowseClass::ValidateRecord() {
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
  self.ApplyRange(view);
  self.ApplyFilter(view);
  self.ResetFromView();
  const auto saved = save_buffer();
  std::optional<ui::WaitCursor> wait;
  if (self.RecordCounts) wait.emplace();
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
  if (last_error_ == 0 && self.PageThroughView && !self.FileLoaded && self.TagDisplay == 0 && !by_value && view.filter_in_sql()) {
    // Only the count now; rows are read a window at a time as they are shown.
    paged_ = true;
    view.page_size(self.PageRows + 2 * self.PageMargin);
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
      if (self.ValidateRecord() == RecordStatus::OK) {
        index_.push_back(entry_of_buffer());
        if (by_value) {
          if (!joins_.empty()) read_joins();
          sort_values_.push_back(column_values_[sort_column_]());
        }
        self.TakeViewRecord();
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
  self.TakeViewEnd(ok);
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
    if (self.RecordCounts) show_count();
  }
  mark_headers();
  if (!self.SendToControl.empty() && manager_.window)
    if (ui::Control* c = manager_.window->find(self.SendToControl)) c->disabled = self.Records() == 0;
  if (read_error) {
    wait.reset();
    ErrorClass& e = access(file_).Errors();
    e.SetFile(access(file_).Name());
    e.SetError(last_error_, error_text);
    e.Throw(Msg::ReadFailed);
  }
}

std::int64_t BrowseClass::ViewRowsRead() const { return d_->rows_read_before_ + (d_->view_ ? d_->view_->rows_read() : 0); }

void BrowseClass::Impl::load_window(long first, long last) {
  if (!view_ || first < 1 || last < first) return;
  const auto saved = save_buffer();
  const std::size_t n = static_cast<std::size_t>(last - first + 1);
  const std::size_t ncols = self.ListControl().format.columns.size();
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
    self.SetQueueRecord(br);
    have[i] = 1;
  };
  auto through_view = [&](long r) {  // the row the view just read
    if (!joins_.empty()) read_joins(true);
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
    if ((a > self.Records() ? view_->seek({}) : view_->resume(marks_[static_cast<std::size_t>(a - window_first_)])) != 0) return;
    view_->page_size(static_cast<int>(std::min(a - first, 1000L)));
    for (long r = a - 1; r >= first; --r) {
      if (view_->previous() != 0) break;
      if (r <= to) through_view(r);
    }
  };
  const long wf = window_first_, wl = window_first_ + static_cast<long>(window_.size()) - 1;
  const long lo = std::max(first, wf), hi = std::min(last, wl);
  if (!window_.empty() && lo <= hi) {
    // Rows already loaded keep their values (as a loaded page does until it is reloaded);
    // other known rows are read by their records; the rest from the window's edges.
    for (long r = lo; r <= hi; ++r) {
      const auto w = static_cast<std::size_t>(r - wf);
      const long l = r - loaded_first_;
      if (loaded_first_ == wf && l >= 0 && l < static_cast<long>(loaded_.size())) {
        const auto i = static_cast<std::size_t>(r - first);
        entries[i] = window_[w];
        marks[i] = marks_[w];
        rows[i] = std::move(loaded_[static_cast<std::size_t>(l)]);
        have[i] = 1;
        continue;
      }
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
  std::size_t b = a;
  while (b < n && have[b]) ++b;
  window_.assign(std::make_move_iterator(entries.begin() + static_cast<long>(a)), std::make_move_iterator(entries.begin() + static_cast<long>(b)));
  marks_.assign(marks.begin() + static_cast<long>(a), marks.begin() + static_cast<long>(b));
  std::vector<BrowseRow> kept(std::make_move_iterator(rows.begin() + static_cast<long>(a)), std::make_move_iterator(rows.begin() + static_cast<long>(b)));
  window_first_ = first + static_cast<long>(a);
  self.Fetch(window_first_, kept);
  loaded_ = std::move(kept);
  loaded_first_ = window_first_;
}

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
      loaded_.clear();
    }
  }
  restore_buffer(saved);
  return std::min(row, self.Records());
}

long BrowseClass::Impl::paged_find(const Entry& e) {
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

long BrowseClass::Impl::find_entry(const Entry& e) {
  if (paged_) return paged_find(e);
  return find_position(e.pos);
}

bool BrowseClass::Impl::paged_seek(std::vector<rt::Value> values) {
  if (!paged_ || !view_) return false;
  return view_->seek(values) == 0;
}

std::string RecordCountText(std::int64_t count, std::string_view picture) {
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
  if (!d_->built_ || d_->orders_.empty()) return false;
  const auto& rf = d_->active().reset_fields;
  if (rf.size() != d_->reset_values_.size()) return true;
  for (std::size_t i = 0; i < rf.size(); ++i)
    if (!rf[i].get().identical(d_->reset_values_[i]) && rt::compare(rf[i].get(), d_->reset_values_[i]) != 0) return true;
  return false;
}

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
    if (read_row(r)) self.SetQueueRecord(br);
    rows.push_back(std::move(br));
  }
  restore_buffer(saved);
  self.Fetch(first, rows);
  loaded_ = std::move(rows);
  loaded_first_ = first;
}

const BrowseRow* BrowseClass::Impl::row_at(long row) const {
  if (row < 1 || row > self.Records()) return nullptr;
  if (loaded_.empty() || row < loaded_first_ || row >= loaded_first_ + static_cast<long>(loaded_.size()))
    const_cast<Impl*>(this)->load_page(row);
  if (row < loaded_first_ || row >= loaded_first_ + static_cast<long>(loaded_.size())) return nullptr;
  return &loaded_[static_cast<std::size_t>(row - loaded_first_)];
}

void BrowseClass::SetQueueRecord(BrowseRow& row) {
  for (std::size_t i = 0; i < d_->fields_.size() && i < row.values.size(); ++i) row.values[i] = d_->fields_[i]();
  if (d_->tag_column_ >= 1 && static_cast<std::size_t>(d_->tag_column_) <= row.icons.size())
    row.icons[static_cast<std::size_t>(d_->tag_column_ - 1)] = IsTagged(d_->tag_ref_.get()) ? d_->tag_on_ : d_->tag_off_;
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
  const ui::Control* c = d_->manager_.window ? d_->manager_.window->find(d_->list_equate_) : nullptr;
  if (!c || c->selected < 1 || c->selected > Records()) return 0;
  return c->selected;
}

long BrowseClass::Impl::find_position(std::int64_t pos) const {
  if (pos == 0) return 0;
  for (std::size_t i = 0; i < index_.size(); ++i)
    if (index_[i].pos == pos) return static_cast<long>(i) + 1;
  return 0;
}

void BrowseClass::Impl::select_quiet(long row) {
  ui::Control& list = self.ListControl();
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

bool BrowseClass::TakeNewSelection() {
  const long r = Selected();
  return r && d_->read_row(r);
}

void BrowseClass::ResetQueue(bool keep_selection) {
  const long old_row = Selected();
  const Impl::Entry* at = old_row ? d_->entry_at(old_row) : nullptr;
  const Impl::Entry old = at ? *at : Impl::Entry();
  d_->rebuild();
  long row = keep_selection && old.pos ? d_->find_entry(old) : 0;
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
  if (order == d_->current_order_ && !force && d_->built_) return ResetSort(false);
  const bool changed = order != d_->current_order_;
  d_->current_order_ = order;
  if (changed) {
    d_->sort_column_ = 0;
    d_->sort_descending_ = false;
    d_->locator_text_.clear();
  }
  ResetQueue(true);
  return true;
}

void BrowseClass::ResetFromFile() {
  const Impl::Entry current = d_->entry_of_buffer();
  const auto target = d_->save_buffer();
  d_->rebuild();
  d_->restore_buffer(target);
  long row = current.pos ? d_->find_entry(current) : 0;
  if (!row) {
    d_->restore_buffer(target);
    d_->select_at_or_after(target);
    return;
  }
  d_->select_quiet(row);
}

void BrowseClass::ResetFromBuffer() {
  const auto target = d_->save_buffer();
  d_->rebuild();
  d_->select_at_or_after(target);
}

void BrowseClass::Impl::select_at_or_after(const Buffers& target) {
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
    select_quiet(std::min(static_cast<long>(at - sort_values_.begin()) + 1, self.Records()));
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
    select_quiet(std::min(row, self.Records()));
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
  long lo = 1, hi = self.Records() + 1;
  if (!parts.empty()) {
    while (lo < hi) {
      const long mid = lo + (hi - lo) / 2;
      if (before(mid)) lo = mid + 1;
      else hi = mid;
    }
  }
  restore_buffer(target);
  select_quiet(std::min(lo, self.Records()));
}

std::string BrowseClass::Impl::locator_field() const {
  if (sort_column_ && self.LocatorFollowsSort && static_cast<std::size_t>(sort_column_) <= field_names_.size()) {
    const std::string& n = field_names_[static_cast<std::size_t>(sort_column_ - 1)];
    if (view_ref(n)) return n;
  }
  return orders_.empty() ? std::string() : active().locator_field;
}

bool BrowseClass::Impl::locator_descending() const {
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
        if (upper_text(c.field->name) == own) {
          values.push_back(target);
          seekable = !target.is_text() || (c.nocase && !desc);
          break;
        }
        if (r == d_->active().ranges.end() || rt::compare(r->low(), r->high()) != 0) break;
        values.push_back(r->low());
      }
    }
    if (seekable && d_->paged_seek(std::move(values))) lo = hi = d_->place_read();
  }
  while (lo < hi) {
    const long mid = lo + (hi - lo) / 2;
    bool before = false;
    if (d_->read_row(mid)) {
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
  d_->restore_buffer(saved);
  const long before = Selected();
  d_->select_quiet(std::min(lo, Records()));
  if (Selected() != before && d_->manager_.window && d_->manager_.window->is_open())
    d_->manager_.window->post(ui::Event::NewSelection, d_->list_equate_);
}

void BrowseClass::Impl::take_locator_key(char ch) {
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
  if (!locator_text_.empty()) self.Locate(rt::Value(locator_text_));
}

// ---------------------------------------------------------------- header sort
void BrowseClass::TakeHeaderPress(int column) {
  if (!d_->sortable(column)) return;
  if (column == d_->sort_column_) {
    if (SecondClickRestores) { d_->sort_column_ = 0; d_->sort_descending_ = false; }
    else d_->sort_descending_ = !d_->sort_descending_;
  } else {
    d_->sort_column_ = column;
    d_->sort_descending_ = false;
  }
  d_->locator_text_.clear();
  ResetQueue(true);
}


void BrowseClass::Impl::mark_headers() {
  ui::Control& list = self.ListControl();
  auto& cols = list.format.columns;
  for (std::size_t i = 0; i < cols.size() && i < base_headers_.size(); ++i) {
    cols[i].header = base_headers_[i];
    if (sort_column_ == static_cast<int>(i) + 1 && cols[i].header) *cols[i].header += sort_descending_ ? "[-]" : "[+]";
  }
}

// ---------------------------------------------------------------- events

Level BrowseClass::TakeEvent() {
  ui::Window* w = d_->manager_.window;
  if (!w) return Level::Benign;
  const ui::Event e = w->event();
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
    // The list opens with the focus, where typing locates; the incremental locator's entry
    // edits as any entry and locates at every change of its text.
    const SortOrder& o = d_->active();
    for (const SortOrder& each : d_->orders_)
      if (each.locator == LocatorKind::Incremental && !each.locator_entry.empty())
        if (ui::Control* entry = w->find(each.locator_entry)) entry->immediate = true;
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

// ---------------------------------------------------------------- tagging

void BrowseClass::SetTagging(std::string id_field, db::Key& id_key, int column, rt::Long on, rt::Long off) {
  d_->tag_ref_ = db::field_ref(id_field);
  if (!d_->tag_ref_) throw std::invalid_argument("the tag field names no field: " + id_field);
  d_->tag_field_ = std::move(id_field);
  d_->tag_key_ = &id_key;
  d_->tag_column_ = column;
  d_->tag_on_ = on;
  d_->tag_off_ = off;
}

void BrowseClass::SetTagStore(std::shared_ptr<TagStore> store) {
  d_->tags_ = store ? std::move(store) : std::make_shared<OwnTags>();
  d_->loaded_.clear();
  d_->redraw();
}

void BrowseClass::attach_eip(EIPManager* eip, bool on) {
  if (on) d_->eip_ = eip;
  else if (d_->eip_ == eip) d_->eip_ = nullptr;
}

TagStore& BrowseClass::Tags() const { return *d_->tags_; }

long BrowseClass::TagCount() const { return d_->tags_->Count(); }

bool BrowseClass::IsTagged() const {
  const long r = Selected();
  if (!r || d_->tag_field_.empty()) return false;
  const auto saved = d_->save_buffer();
  const bool ok = d_->read_row(r);
  const bool t = ok && IsTagged(d_->tag_ref_.get());
  d_->restore_buffer(saved);
  return t;
}

void BrowseClass::ToggleTag() {
  if (d_->tag_field_.empty() || !TakeNewSelection()) return;
  const rt::Value id = d_->tag_ref_.get();
  if (d_->tags_->Has(id)) d_->tags_->Remove(id);
  else d_->tags_->Add(id);
  d_->loaded_.clear();
  d_->redraw();
}

void BrowseClass::TagAll() {
  if (d_->tag_field_.empty()) return;
  ui::WaitCursor wait;
  const auto saved = d_->save_buffer();
  for (long r = 1; r <= Records(); ++r)
    if (d_->read_row(r)) d_->tags_->Add(d_->tag_ref_.get());
  d_->restore_buffer(saved);
  d_->loaded_.clear();
  d_->redraw();
}

void BrowseClass::UntagAll() {
  d_->tags_->Clear();
  d_->loaded_.clear();
  d_->redraw();
}

void BrowseClass::ReverseTags() {
  if (d_->tag_field_.empty()) return;
  ui::WaitCursor wait;
  const auto saved = d_->save_buffer();
  // The view's ids first: flipping as they are read would flip an id listed twice back.
  std::vector<rt::Value> ids;
  for (long r = 1; r <= Records(); ++r)
    if (d_->read_row(r)) ids.push_back(d_->tag_ref_.get());
  d_->restore_buffer(saved);
  std::sort(ids.begin(), ids.end(), [](const rt::Value& x, const rt::Value& y) { return rt::compare(x, y) < 0; });
  ids.erase(std::unique(ids.begin(), ids.end(), [](const rt::Value& x, const rt::Value& y) { return rt::compare(x, y) == 0; }),
            ids.end());
  for (const rt::Value& id : ids) {
    if (d_->tags_->Has(id)) d_->tags_->Remove(id);
    else d_->tags_->Add(id);
  }
  d_->loaded_.clear();
  d_->redraw();
}

long BrowseClass::ForEachTagged(const std::function<void()>& fn) {
  if (d_->tag_field_.empty() || !d_->tag_key_) return 0;
  rt::Ref id = d_->tag_ref_;
  const std::vector<rt::Value> ids = d_->tags_->Ids();
  long n = 0;
  for (const auto& v : ids) {
    d_->file_.clear();
    id.set(v);
    if (d_->file_.get(*d_->tag_key_) != 0) continue;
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
      if (!cols[i].hidden()) h.push_back(i < d_->base_headers_.size() && d_->base_headers_[i] ? *d_->base_headers_[i] : cols[i].header.value_or(""));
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
