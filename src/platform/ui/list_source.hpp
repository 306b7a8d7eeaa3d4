#pragma once
// What a list or a drop list shows: rows of fields, read through one small interface so
// that a list can show a queue, a fixed list of rows or anything else with rows.
#include <memory>
#include <utility>
#include <vector>

#include "platform/rt/queue.hpp"
#include "platform/rt/value.hpp"

namespace klv::ui {

class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual long records() const = 0;
  // Field `field` (from 1) of row `row` (from 1); an empty text when there is no such field.
  virtual rt::Value field(long row, int field) const = 0;
};

// Fixed rows of values.
class RowsSource : public ListSource {
 public:
  RowsSource() = default;
  explicit RowsSource(std::vector<std::vector<rt::Value>> rows) : rows(std::move(rows)) {}
  long records() const override { return static_cast<long>(rows.size()); }
  rt::Value field(long row, int field) const override {
    if (row < 1 || row > records()) return {};
    const auto& r = rows[static_cast<std::size_t>(row - 1)];
    if (field < 1 || field > static_cast<int>(r.size())) return {};
    return r[static_cast<std::size_t>(field - 1)];
  }
  std::vector<std::vector<rt::Value>> rows;
};

// A queue whose row type numbers its fields (Row::fields()); the list follows the
// queue's rows as they are when it is read.
template <class Row>
class QueueSource : public ListSource {
 public:
  explicit QueueSource(rt::Queue<Row>& q) : q_(q) {}
  long records() const override { return q_.records(); }
  rt::Value field(long row, int field) const override {
    if (row < 1 || row > records()) return {};
    Row& r = const_cast<Row&>(q_.at(static_cast<rt::Long>(row)));
    constexpr auto fields = Row::fields();
    constexpr int n = static_cast<int>(std::tuple_size_v<decltype(fields)>);
    if (field < 1 || field > n) return {};
    return get(r, field, std::make_index_sequence<n>{});
  }

 private:
  template <std::size_t... I>
  static rt::Value get(Row& r, int field, std::index_sequence<I...>) {
    rt::Value out;
    constexpr auto fields = Row::fields();
    ((field == static_cast<int>(I) + 1 ? (out = value_of(r.*std::get<I>(fields)), 0) : 0), ...);
    return out;
  }
  template <class T>
  static rt::Value value_of(T& v) {
    if constexpr (std::is_same_v<T, char>) return rt::Value(v);
    else return rt::ref(v).get();
  }
  rt::Queue<Row>& q_;
};

template <class Row>
std::shared_ptr<ListSource> queue_source(rt::Queue<Row>& q) {
  return std::make_shared<QueueSource<Row>>(q);
}

} // namespace klv::ui
