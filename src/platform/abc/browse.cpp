// BrowseClass: its state as the procedure reads it, and building it: the list, sort orders
// with their ranges, filters, locators and reset fields, joins and column orders. Its rows
// are read in browse_reading.cpp, positioned in browse_position.cpp, its events taken in
// browse_events.cpp, its tags and the send-to export in browse_tagging.cpp.
#include "platform/abc/browse_impl.hpp"

namespace klv::abc {

using klv::rt::trim;
using namespace browse_rules;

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
  // The primary key is preferred as the browse's unique key. Failing that, the first unique key
  // that does not leave out empty values is taken, as a key with exclusions need not hold every
  // record. With neither, unique_key_ is not set here.
  for (db::Key* k : d_->file_.keys())
    if (k->flags() & db::Primary) { d_->unique_key_ = k; break; }
  if (!d_->unique_key_)
    for (db::Key* k : d_->file_.keys())
      if (k->unique() && !k->exclude_empty()) { d_->unique_key_ = k; break; }
  // A reset that arrives while the browse is still being set up is ignored, so sorting starts only
  // once built_ is set.
  d_->manager_.AddResetHook([this](bool force) { if (d_->built_) ResetSort(force); });
}

// This runs before d_ is destroyed, so what alive_ points to is cleared while Impl still exists.
BrowseClass::~BrowseClass() { *d_->alive_ = nullptr; }

// The window is looked up on every call, so the browse may be constructed before its manager has
// one; calling this before then throws.
ui::Control& BrowseClass::ListControl() const {
  if (!d_->manager_.window) throw std::logic_error("the browse's window manager has no window");
  return d_->manager_.window->control(d_->list_equate_);
}

// Returns the order's number, counted from 1, with 0 in current_order_ meaning none yet. The first
// order added becomes current, later ones do not. The key is held by address and must outlive the
// browse.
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

// The setup calls for append text, ranges, filter, locator and reset fields go through here, so
// they apply to the order added last and not to the current one. Called before any AddSortOrder,
// they create an order without a key.
SortOrder& BrowseClass::Impl::last_order() {
  if (orders_.empty()) self.AddSortOrder();
  return orders_.back();
}

SortOrder& BrowseClass::Impl::active() {
  if (orders_.empty()) self.AddSortOrder();
  // Order numbers start at 1 and the container at 0, so order 1 is element 0.
  return orders_[static_cast<std::size_t>(current_order_ - 1)];
}

// A const browse cannot add the missing order, so at() throws instead: with current_order_ 0 the
// index becomes the largest size_t, which is past any end.
const SortOrder& BrowseClass::Impl::active() const {
  return orders_.at(static_cast<std::size_t>(current_order_ - 1));
}

void BrowseClass::AppendOrder(std::string text) { d_->last_order().append = std::move(text); }

// One value serves as both low and high limit. The closures call get() each time they are asked,
// so the limit is read from the reference when needed and not fixed here.
void BrowseClass::AddRange(std::string field, rt::Ref value) {
  d_->last_order().ranges.push_back({std::move(field), [value] { return value.get(); }, [value] { return value.get(); }});
}

// Here the closures keep their own copy, so the limit stays what it was at this call.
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

// An order has one locator; a second call for the same order overwrites all four settings.
void BrowseClass::AddLocator(LocatorKind kind, std::string field, std::string entry, rt::Ref use) {
  SortOrder& o = d_->last_order();
  o.locator = kind;
  o.locator_field = std::move(field);
  o.locator_entry = std::move(entry);
  o.locator_use = use;
}

void BrowseClass::AddResetField(rt::Ref variable) { d_->last_order().reset_fields.push_back(variable); }

// Names, value readers and references are three parallel lists, one element per column. The name
// is checked before anything is added, so a throw leaves them equally long.
void BrowseClass::AddField(std::string field) {
  rt::Ref r = db::field_ref(field);
  if (!r) throw std::invalid_argument("the browse's field names no field of a file: " + field);
  d_->field_names_.push_back(std::move(field));
  d_->fields_.push_back([r] { return r.get(); });
  d_->field_refs_.push_back(r);
}

// A computed column still adds an empty name and an empty reference, which keeps later columns at
// the same position in all three lists.
void BrowseClass::AddField(std::function<rt::Value()> value) {
  d_->field_names_.emplace_back();
  d_->fields_.push_back(std::move(value));
  d_->field_refs_.emplace_back();
}

// Only the first call has an effect. Before the browse is built it just sets the flag; afterwards
// it also reloads the queue.
void BrowseClass::SetFileLoaded() {
  if (FileLoaded) return;
  FileLoaded = true;
  if (d_->built_) ResetQueue(true);
}

// A column sorts either by order text or by computed values, so setting one form erases the other.
// Passing an empty function to the second form removes both.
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

// Column 0 stands for no header sort.
bool BrowseClass::Impl::value_sorted() const { return sort_column_ != 0 && column_values_.count(sort_column_) != 0; }

// Stable, so that rows of equal value keep the order's own sequence; texts compare
// without regard to case, as the header sorts of fields do.
void BrowseClass::Impl::order_by_values() {
  // Positions are sorted first and the rows moved afterwards, so index_ and sort_values_, which
  // must match element for element, get the same rearrangement. With values "b", "A", "B" the
  // ascending result is positions 1, 0, 2.
  std::vector<std::size_t> perm(index_.size());
  for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = i;
  const bool down = sort_descending_;
  std::stable_sort(perm.begin(), perm.end(), [&](std::size_t a, std::size_t b) {
    const int c = locator_compare(sort_values_[a], sort_values_[b]);
    // Descending turns the test round instead of reversing the result, so equal values keep their
    // sequence: the same three values give 0, 2, 1, with "b" still ahead of "B".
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

}  // namespace klv::abc
