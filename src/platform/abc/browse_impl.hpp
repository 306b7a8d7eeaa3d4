#pragma once
// What the files of BrowseClass share (not for use outside src/platform/abc): its sort
// orders, its own tag store, its state (BrowseClass::Impl), the list source that reads its
// rows, and the rules locators and ranges compare by. browse.cpp builds a browse;
// browse_reading.cpp reads its rows a page at a time; browse_position.cpp moves its
// highlight (resets, the locator, header sorts); browse_events.cpp takes its window's events
// and runs its update form; browse_tagging.cpp tags rows and sends the list elsewhere.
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

namespace browse_rules {

inline std::string upper_text(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "PFX:Field" -> "Field" when the prefix is the file's; empty otherwise.
inline std::string own_field(const db::File& f, std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return {};
  if (upper_text(std::string(name.substr(0, colon))) != upper_text(f.prefix())) return {};
  return std::string(name.substr(colon + 1));
}

// Locators compare texts without regard to case; numbers as numbers.
inline int locator_compare(const rt::Value& a, const rt::Value& b) {
  if (a.is_text() && b.is_text()) {
    const auto c = rt::compare(rt::Value(upper_text(a.text_ref())), rt::Value(upper_text(b.text_ref())));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  const auto c = rt::compare(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace browse_rules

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
  void take_entry(Entry& e) const;                 // the buffer's entry into e (its storage reused)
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
  std::vector<rt::Ref> field_refs_;                // a field's variable (empty: a computed column)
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
  // The windows loaded so far, and the rows the last one read through the view (on its
  // page still, unless the view has read since).
  std::uint64_t window_loads_ = 0;
  long viewed_first_ = 0, viewed_last_ = -1;
  db::Key* unique_key_ = nullptr;
  std::int64_t count_ = 0;
  int last_error_ = 0;
  mutable std::vector<BrowseRow> loaded_;
  // Rows and entries let go of, kept for their storage: a window loaded again refills
  // them rather than allocating each row's cells anew.
  std::vector<BrowseRow> spare_rows_;
  std::vector<Entry> spare_entries_;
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

}  // namespace klv::abc
