#pragma once
// QueueList<Row>: a list control that shows an rt::Queue, with the header sort of the
// browses and its colours, icons and styles declared once per list.
//
//   klv::abc::QueueList<PaymentRow> PaymentList{Payments};
//   PaymentList.Attach(w.add(ControlKind::List, "?PAYMENTLIST", "", tab6).list_format(...));
//   PaymentList.SetSortColumns(&PaymentRow::CheckNo, &PaymentRow::PaidDate, &PaymentRow::Amount);
//   PaymentList.SetOwnOrder(klv::rt::by(&PaymentRow::CheckNo));
//   PaymentList.SetRowKey(&PaymentRow::GLTransID);
//   PaymentList.SetRowColours([](const PaymentRow&, long n) { return n % 2 ? CellColours{} : green_bar; });
//   ... and in the procedure's TakeFieldEvent (or as one of its window parts):
//   if (const Level l = PaymentList.TakeEvent(w); l != Level::Benign) return l;
//
// Columns show the row's fields in order: column n shows the row's field n. The format's
// colour ('*'), icon ('J') and style ('Y') fields are not fields of the row: the list
// answers them from what was declared here, so a row carries only its values.
//
// Header clicks: a click on a sortable column's header sorts the queue ascending by its
// field, a second click descending, a third ascending again; the header shows "[+]" or
// "[-]" and the other headers their own titles. A column may name a tie-break: keys that
// order the rows its field leaves equal, in their own direction whichever way the column
// sorts (SetSortColumn). Shift+click puts the list's own order back and every title, or
// the mark the own order shows (SetOwnOrderMark). The highlighted row stays on its record
// (the row whose key field equals the highlighted one's; the first row when the list has
// no key, nothing was highlighted or the row is gone).
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rt/queue.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klv::abc {

// A cell's four colours; -1 is "none of its own".
struct CellColours {
  rt::Long normal_fg = -1;
  rt::Long normal_bg = -1;
  rt::Long selected_fg = -1;
  rt::Long selected_bg = -1;
  rt::Long which(int n) const { return n == 0 ? normal_fg : n == 1 ? normal_bg : n == 2 ? selected_fg : selected_bg; }
};

// Passed to SetSortColumns for a column that does not sort.
inline constexpr std::nullptr_t NoSort = nullptr;

namespace queue_list_detail {
// The row-independent part: header marks, the list control, the layout of the format.
class ListState {
 public:
  ui::Control* control = nullptr;
  std::vector<std::optional<std::string>> titles;  // the headers as the list was attached
  int sort_column = 0;                             // the marked column; 0: none
  bool descending = false;

  void attach(ui::Control& list) {
    control = &list;
    titles.clear();
    for (const auto& c : list.format.columns) titles.push_back(c.header);
  }
  void mark_headers() {
    if (!control) return;
    auto& cols = control->format.columns;
    for (std::size_t i = 0; i < cols.size() && i < titles.size(); ++i) {
      cols[i].header = titles[i];
      if (sort_column == static_cast<int>(i) + 1 && cols[i].header) *cols[i].header += descending ? "[-]" : "[+]";
    }
  }
  // Which part of which column a format field is: {column, part} with part 0 the value,
  // 1-4 the colours, 5 the icon, 6 the style; {0, 0} when no column reads it.
  std::pair<int, int> locate(int field) const {
    if (!control) return {field, 0};
    const auto& cols = control->format.columns;
    if (cols.empty()) return {field, 0};
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const ui::ListColumn& c = cols[i];
      const int n = static_cast<int>(i) + 1;
      if (c.field == field) return {n, 0};
      if (c.colour_field != 0 && field >= c.colour_field && field < c.colour_field + 4)
        return {n, 1 + field - c.colour_field};
      if (c.icon_field == field) return {n, 5};
      if (c.style_field == field) return {n, 6};
    }
    return {0, 0};
  }
};
}  // namespace queue_list_detail

template <class Row>
class QueueList {
 public:
  explicit QueueList(rt::Queue<Row>& queue) : queue_(queue), state_(std::make_shared<queue_list_detail::ListState>()) {}
  QueueList(const QueueList&) = delete;
  QueueList& operator=(const QueueList&) = delete;

  // The list control that shows the queue: takes its headers as the titles and gives it
  // the queue as its rows. Attach after the list's format is set.
  void Attach(ui::Control& list) {
    state_->attach(list);
    list.rows(std::make_shared<Source>(queue_, state_, style_));
  }

  // ---- sorting --------------------------------------------------------------------
  // The sortable columns in one call: the n-th argument is column n's field; NoSort for a
  // column that does not sort. Columns after the last argument do not sort.
  template <class... F>
  void SetSortColumns(F... fields) {
    sorts_.clear();
    (add_sort(fields), ...);
  }
  // One column's sort: its field, ascending or descending as clicked, then the tie-break
  // keys as given (any keys rt::Queue::sort takes). Columns before it that were not set
  // do not sort.
  template <class T, rt::QueueKey... K>
  void SetSortColumn(int column, T Row::*field, K... then) {
    if (column < 1) return;
    if (sorts_.size() < static_cast<std::size_t>(column)) sorts_.resize(static_cast<std::size_t>(column));
    sorts_[static_cast<std::size_t>(column - 1)] = [this, field, then...](bool down) {
      down ? queue_.sort(rt::by_desc(field), then...) : queue_.sort(rt::by(field), then...);
    };
  }
  // The list's own order (Shift+click puts it back): any keys rt::Queue::sort takes.
  template <rt::QueueKey... K>
  void SetOwnOrder(K... keys) {
    own_ = [this, keys...] { queue_.sort(keys...); };
  }
  // The header mark the list's own order shows, when it is one column's order: column
  // (from 1) with "[+]", or "[-]" when descending; the next click on that column sorts
  // it the other way. Shown at once (call after Attach) and after every Shift+click.
  void SetOwnOrderMark(int column, bool descending) {
    own_mark_ = {column, descending};
    in_own_order_ = true;
    state_->sort_column = column;
    state_->descending = descending;
    state_->mark_headers();
  }
  // The field that tells records apart: the highlighted row follows its record through a sort.
  template <class T>
  void SetRowKey(T Row::*field) {
    same_ = [field](const Row& a, const Row& b) { return a.*field == b.*field; };
  }
  // The column whose header carries the mark (from 1; 0 when none does) and its direction.
  int SortColumn() const { return state_->sort_column; }
  bool SortDescending() const { return state_->descending; }
  bool Sortable(int column) const {
    return column >= 1 && column <= static_cast<int>(sorts_.size()) && sorts_[static_cast<std::size_t>(column - 1)];
  }

  // Sorts the queue again as the list shows it (after its rows were loaded anew): by the
  // header sort, else in the list's own order. The highlight is the caller's.
  void Resort() {
    if (!in_own_order_ && state_->sort_column != 0) sorts_[static_cast<std::size_t>(state_->sort_column - 1)](state_->descending);
    else if (own_) own_();
  }
  // A header press on `column`: sorts as the header sort does (see above). Shift: back to
  // the list's own order. False when nothing was done (the column does not sort).
  bool TakeHeaderPress(int column, bool shift) {
    if (!state_->control) return false;
    const long kept_row = state_->control->selected;
    std::optional<Row> kept;
    if (same_ && kept_row >= 1 && kept_row <= queue_.records())
      kept = std::as_const(queue_).at(static_cast<rt::Long>(kept_row));
    if (shift) {
      state_->sort_column = own_mark_.first;
      state_->descending = own_mark_.second;
      in_own_order_ = true;
      if (own_) own_();
    } else {
      if (!Sortable(column)) return false;
      state_->descending = column == state_->sort_column && !state_->descending;
      state_->sort_column = column;
      in_own_order_ = false;
      sorts_[static_cast<std::size_t>(column - 1)](state_->descending);
    }
    state_->mark_headers();
    long row = queue_.records() > 0 ? 1 : 0;
    if (kept) {
      for (long n = 1; n <= queue_.records(); ++n)
        if (same_(std::as_const(queue_).at(static_cast<rt::Long>(n)), *kept)) { row = n; break; }
    }
    state_->control->selected = row;
    if (AfterSort) AfterSort();
    return true;
  }
  // The list's own events: a header press on it. Notify when handled (the list and its
  // header are shown again), Benign for every other event.
  [[nodiscard]] ui::Level TakeEvent(ui::Window& w) {
    if (!state_->control || w.event() != ui::Event::HeaderPressed || w.field_control() != state_->control)
      return ui::Level::Benign;
    if (!TakeHeaderPress(w.mouse_column(), ui::Key::has_shift(w.keycode()))) return ui::Level::Benign;
    w.display();
    return ui::Level::Notify;
  }
  // Runs after every header sort, once the highlight is set (counts, dependent lists).
  std::function<void()> AfterSort;

  // ---- colours, icons and styles ------------------------------------------------------
  // One column's colours, the same in every row.
  void SetColumnColours(int column, CellColours colours) {
    if (column < 1) return;
    if (style_->columns.size() < static_cast<std::size_t>(column)) style_->columns.resize(static_cast<std::size_t>(column));
    style_->columns[static_cast<std::size_t>(column - 1)] = colours;
  }
  // A row's colours (row numbers from 1, as shown): its colours other than -1 stand over
  // the column's. Read when the list is read, so a stripe follows a new order.
  void SetRowColours(std::function<CellColours(const Row&, long row)> f) { style_->row_colours = std::move(f); }
  // A column's icon number (into the list's icon list; 0: none).
  void SetColumnIcon(int column, std::function<rt::Long(const Row&)> f) { style_->icons[column] = std::move(f); }
  // The style number of a row's 'Y' columns.
  void SetRowStyle(std::function<rt::Long(const Row&, long row)> f) { style_->row_style = std::move(f); }

 private:
  struct Style {
    std::vector<std::optional<CellColours>> columns;
    std::function<CellColours(const Row&, long)> row_colours;
    std::map<int, std::function<rt::Long(const Row&)>> icons;
    std::function<rt::Long(const Row&, long)> row_style;
  };

  class Source : public ui::ListSource {
   public:
    Source(rt::Queue<Row>& q, std::shared_ptr<queue_list_detail::ListState> state, std::shared_ptr<Style> style)
        : values_(q), q_(q), state_(std::move(state)), style_(std::move(style)) {}
    long records() const override { return q_.records(); }
    rt::Value field(long row, int field) const override {
      if (row < 1 || row > records()) return {};
      const auto [column, part] = state_->locate(field);
      if (column == 0) return {};
      if (part == 0) return values_.field(row, column);
      const Row& r = std::as_const(q_).at(static_cast<rt::Long>(row));
      if (part <= 4) {
        CellColours c;
        const auto col = static_cast<std::size_t>(column - 1);
        if (col < style_->columns.size() && style_->columns[col]) c = *style_->columns[col];
        if (style_->row_colours) {
          const CellColours own = style_->row_colours(r, row);
          for (int i = 0; i < 4; ++i)
            if (own.which(i) != -1) (i == 0 ? c.normal_fg : i == 1 ? c.normal_bg : i == 2 ? c.selected_fg : c.selected_bg) = own.which(i);
        }
        return rt::Value(static_cast<long>(c.which(part - 1)));
      }
      if (part == 5) {
        const auto it = style_->icons.find(column);
        return rt::Value(static_cast<long>(it == style_->icons.end() ? 0 : it->second(r)));
      }
      return rt::Value(static_cast<long>(style_->row_style ? style_->row_style(r, row) : 0));
    }

   private:
    ui::QueueSource<Row> values_;
    rt::Queue<Row>& q_;
    std::shared_ptr<queue_list_detail::ListState> state_;
    std::shared_ptr<Style> style_;
  };

  template <class F>
  void add_sort(F field) {
    if constexpr (std::is_same_v<F, std::nullptr_t>) {
      sorts_.emplace_back();
    } else {
      sorts_.emplace_back([this, field](bool down) { down ? queue_.sort(rt::by_desc(field)) : queue_.sort(rt::by(field)); });
    }
  }

  rt::Queue<Row>& queue_;
  std::shared_ptr<queue_list_detail::ListState> state_;
  std::shared_ptr<Style> style_ = std::make_shared<Style>();
  std::vector<std::function<void(bool descending)>> sorts_;
  std::function<void()> own_;
  std::pair<int, bool> own_mark_{0, false};  // the column the own order marks (0: none)
  bool in_own_order_ = true;                  // no header sort since the last Shift+click
  std::function<bool(const Row&, const Row&)> same_;
};

}  // namespace klv::abc
