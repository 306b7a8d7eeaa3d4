#pragma once
// Queues: typed in-memory tables with a record buffer, the framework's QUEUE.
//
//   struct VendorRow {
//     Text<50> VQVendorName; Long VQVendorName_NFG = -1, VQVendorName_NBG = -1,
//     VQVendorName_SFG = -1, VQVendorName_SBG = -1; Long VQVendorID = 0;
//     // Optional: numbers the fields from 1 and names them.
//     KLV_QUEUE_FIELDS(&VendorRow::VQVendorName, &VendorRow::VQVendorName_NFG,
//                      &VendorRow::VQVendorName_NBG, &VendorRow::VQVendorName_SFG,
//                      &VendorRow::VQVendorName_SBG, &VendorRow::VQVendorID)
//   };
//   Queue<VendorRow> VendorQueue;
//   VendorQueue.buf.VQVendorID = 7; VendorQueue.add();          // ADD(q)
//   VendorQueue.add(by(&VendorRow::VQVendorName));                // ADD(q, key): in key order
//   if (VendorQueue.get(3) != 0) ...                              // GET(q, 3): 30 when missing
//   VendorQueue.buf.VQVendorID = 7; VendorQueue.get(by(&VendorRow::VQVendorID));
//   VendorQueue.sort(by(&VendorRow::VQVendorName), by_desc(&VendorRow::VQVendorID));
//   VendorQueue.sort(by_field(-6));                               // field 6, descending
//
// The rules:
// - Positions count from 1. pointer() is the position of the row last added, read,
//   written or deleted; 0 when there is none.
// - Every operation returns its error code and keeps it for error(): 0 when it worked,
//   QueueEntryNotFound (30) when the row asked for is not there.
// - add() copies the buffer into a new row and leaves the buffer as it is.
// - Keys: by(&Row::field) and by_desc(&Row::field) name a field; by_field(n) names the
//   n-th field of Row::fields() (a negative n: descending); by(f) with a callable takes
//   the key f(row) (for example an upper-cased copy of a name) or, when f takes two
//   rows, f's three-way comparison (negative, 0, positive). by_desc(...) reverses any of
//   them. Texts compare as texts with trailing blanks ignored, byte by byte
//   (Windows-1252, case significant); numbers compare as numbers.
// - sort() is stable: rows with equal keys keep their order.
// - get(keys...) finds the first row (by position) whose key fields equal the buffer's.
//   On a queue that is in the order of those keys (sorted by them, or by them followed
//   by more keys) it searches by halving; otherwise it reads every row, and when the
//   same keys are searched again it builds an index for them (see find() below), so the
//   find-or-add walks over large queues stay fast. The answer is the same either way.
// - add(keys...) puts the new row after every row whose key is not above its own:
//   after the rows with equal keys.
// - A queue knows whether it is still in the order of its last sort: ordered adds by
//   the same keys keep it, and any other change is checked against its neighbours.
//
// Rows are held one allocation each, so a reference from at(i) stays valid while other
// rows are added, deleted or sorted. Changing a row through at(i) makes the queue forget
// its order (keyed gets then read every row until the next sort). Walking by position
// with records() read afresh (or the range-for, which does that) never reads past the
// end; to delete rows while walking, walk from the last row to the first.
//
// A Queue is not locked: a process-wide queue (TAGQUE and the like) must be used from
// one thread at a time, as the framework's global queues are.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/rt/types.hpp"
#include "platform/rt/value.hpp"

namespace klv::rt {

inline constexpr Long QueueEntryNotFound = 30;

// ---- comparing field values ----------------------------------------------------------

namespace queue_detail {

template <class T>
concept TextLike = std::is_convertible_v<const T&, std::string_view>;

inline int compare_text(std::string_view a, std::string_view b) {
  const auto c = text_compare(a, b); // trailing blanks ignored, bytes unsigned
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace queue_detail

// Three-way comparison of two values of a queue field by the framework's rules.
template <class T>
int compare_field(const T& a, const T& b) {
  if constexpr (std::is_arithmetic_v<T>) {
    return a < b ? -1 : (b < a ? 1 : 0);
  } else if constexpr (queue_detail::TextLike<T>) {
    return queue_detail::compare_text(std::string_view(a), std::string_view(b));
  } else if constexpr (std::three_way_comparable<T>) {
    const auto c = a <=> b;
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  } else {
    return a < b ? -1 : (b < a ? 1 : 0);
  }
}

// ---- key descriptions --------------------------------------------------------------

// The list of a row's fields, numbered from 1 in the order given.
template <class... M>
constexpr auto queue_fields(M... members) {
  return std::tuple<M...>(members...);
}

// Declares a row's field list and its field names in one go, inside the row's struct:
//   KLV_QUEUE_FIELDS(&VendorRow::VQVendorName, &VendorRow::VQVendorName_NFG, ...)
// The names are the members' own ("VQVendorName").
#define KLV_QUEUE_FIELDS(...)                                                         \
  static constexpr auto fields() { return ::klv::rt::queue_fields(__VA_ARGS__); }    \
  static constexpr std::string_view field_list() { return #__VA_ARGS__; }

template <class Row, class T>
struct MemberKey;
struct FieldKey;
template <class F>
struct CallKey;

namespace queue_detail {
template <class T>
struct IsKey : std::false_type {};
template <class Row, class T>
struct IsKey<MemberKey<Row, T>> : std::true_type {};
template <>
struct IsKey<FieldKey> : std::true_type {};
template <class F>
struct IsKey<CallKey<F>> : std::true_type {};
} // namespace queue_detail

// A key argument of add, get, find and sort: made by by(), by_desc() or by_field().
template <class T>
concept QueueKey = queue_detail::IsKey<T>::value;

template <class Row, class T>
struct MemberKey {
  T Row::*member;
  bool descending = false;
};

struct FieldKey {
  int number; // 1-based; negative for descending
  bool descending = false;
};

template <class F>
struct CallKey {
  F fn;
  bool descending = false;
};

template <class Row, class T>
MemberKey<Row, T> by(T Row::*member) { return {member, false}; }
template <class Row, class T>
MemberKey<Row, T> by_desc(T Row::*member) { return {member, true}; }

inline FieldKey by_field(int number) { return {number, false}; }

template <class F>
  requires(!std::is_member_object_pointer_v<F> && !std::is_integral_v<F>)
CallKey<F> by(F fn) { return {std::move(fn), false}; }

template <class Row, class T>
MemberKey<Row, T> by_desc(MemberKey<Row, T> k) { k.descending = !k.descending; return k; }
inline FieldKey by_desc(FieldKey k) { k.descending = !k.descending; return k; }
template <class F>
CallKey<F> by_desc(CallKey<F> k) { k.descending = !k.descending; return k; }

// ---- the queue -----------------------------------------------------------------------

// What a list or a report needs of any queue, whatever its row type: the rows by
// position and their fields by number.
class AnyQueue {
public:
  virtual ~AnyQueue() = default;
  virtual Long records() const = 0;
  virtual Long pointer() const = 0;
  // Row `position` into the buffer (0, or 30 when there is no such row).
  virtual Long get(Long position) = 0;
  // Number of numbered fields, 0 when the row declares none.
  virtual int field_count() const = 0;
  virtual std::string_view field_name(int n) const = 0;
  // Field n of row `position`, read only; an empty text when there is no such field.
  virtual Value value(Long position, int n) const = 0;
  // Field n of the buffer, or of row `position`, to read or write; null when none.
  virtual Ref field(int n) = 0;
  virtual Ref field(Long position, int n) = 0;

protected:
  AnyQueue() = default;
  AnyQueue(const AnyQueue&) = default;
  AnyQueue& operator=(const AnyQueue&) = default;
};

namespace queue_detail {

// What a queue does whatever its row type, in queue.cpp, so that each row type's queue
// does not compile its own copy: the keys, the stable sort and the search index work on
// rows seen as untyped pointers, through comparisons made by the typed queue.

// One key: a three-way comparison of two rows with the direction applied, and a name
// that tells two keys on the same field apart from others (empty when the key has none).
struct Key {
  std::function<int(const void*, const void*)> cmp;
  std::string name;
  bool operator==(const Key& o) const { return !name.empty() && name == o.name; }
};
using Keys = std::vector<Key>;

inline int compare(const Keys& ks, const void* a, const void* b) {
  for (const auto& k : ks)
    if (const int c = k.cmp(a, b); c != 0) return c;
  return 0;
}

bool all_named(const Keys& ks);
// Whether rows in the order of `order` are in the order of `ks`: order begins with ks.
bool in_order_of(const Keys& ks, const Keys& order);
Key directed(Key k, bool descending);
// The key of a member of type `type` at `offset` bytes into the row.
Key member_key(std::function<int(const void*, const void*)> cmp, const std::type_info& type, std::ptrdiff_t offset,
               bool descending);

// Sorts the rows by the keys, keeping the order of rows with equal keys.
void stable_sort(std::vector<void*>& rows, const Keys& ks);

// The search index of a queue out of order: row numbers (from 0) in the order of the
// keys, equal keys by row number, so its first match is the first by position. It reads
// the rows through `row(owner, i)`, and the buffer through `row(owner, kBuffer)`.
inline constexpr std::size_t kBuffer = static_cast<std::size_t>(-1);
using RowAt = const void* (*)(const void* owner, std::size_t i);
struct Index;
struct IndexDeleter {
  void operator()(Index* index) const;
};
using IndexPtr = std::unique_ptr<Index, IndexDeleter>;
// An index of rows 0 to count - 1.
IndexPtr make_index(const void* owner, RowAt row, const Keys& ks, std::size_t count);
const Keys& index_keys(const Index& index);
void index_move_to(Index& index, const void* owner);
// The first row (by position) whose keys equal the buffer's; `none` when there is none.
std::size_t index_find(const Index& index, std::size_t none);
void index_insert(Index& index, std::size_t at);
// Takes row `at` (as it is now) out of the index.
void index_erase(Index& index, std::size_t at);

template <class Row>
constexpr int count_fields() {
  if constexpr (requires { Row::fields(); })
    return static_cast<int>(std::tuple_size_v<decltype(Row::fields())>);
  else
    return 0;
}
} // namespace queue_detail

template <class Row>
class Queue : public AnyQueue {
public:
  // The record buffer.
  Row buf{};

  Queue() = default;
  Queue(const Queue& other) : AnyQueue() { *this = other; }
  Queue& operator=(const Queue& other) {
    if (this == &other) return *this;
    buf = other.buf;
    rows_.clear();
    rows_.reserve(other.rows_.size());
    for (const auto& r : other.rows_) rows_.push_back(std::make_unique<Row>(*r));
    pointer_ = other.pointer_;
    error_ = other.error_;
    order_ = other.order_;
    drop_index();
    return *this;
  }
  Queue(Queue&& other) noexcept : AnyQueue() { *this = std::move(other); }
  Queue& operator=(Queue&& other) noexcept {
    if (this == &other) return *this;
    buf = std::move(other.buf);
    rows_ = std::move(other.rows_);
    pointer_ = other.pointer_;
    error_ = other.error_;
    order_ = std::move(other.order_);
    index_ = std::move(other.index_);
    if (index_) queue_detail::index_move_to(*index_, this);
    searched_ = std::move(other.searched_);
    other.free();
    return *this;
  }

  // ---- counts and state
  Long records() const override { return static_cast<Long>(rows_.size()); }
  Long pointer() const override { return pointer_; }
  Long error() const { return error_; }

  // Empties the queue; the buffer keeps its contents.
  void free() {
    rows_.clear();
    pointer_ = 0;
    error_ = 0;
    order_.clear();
    drop_index();
  }
  // Gives the buffer the row's initial values (colour fields -1 where the row says so).
  void clear() { buf = Row{}; }

  // ---- adding
  // A new last row from the buffer.
  Long add() { return add(records() + 1); }

  // A new row from the buffer at the position; a position past the end appends, one
  // below 1 inserts first.
  Long add(Long position) {
    const std::size_t at = position < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(position - 1), rows_.size());
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::make_unique<Row>(buf));
    pointer_ = static_cast<Long>(at + 1);
    keep_order_if_in_place(at);
    index_added(at);
    return error_ = 0;
  }

  // A new row from the buffer in the order of the keys, after the rows with equal keys.
  template <QueueKey... K>
    requires(sizeof...(K) > 0)
  Long add(const K&... keys) {
    return add_by(make_keys(keys...));
  }

  // ---- reading
  // Row `position` into the buffer.
  Long get(Long position) override {
    if (position < 1 || position > records()) return error_ = QueueEntryNotFound;
    buf = *rows_[static_cast<std::size_t>(position - 1)];
    pointer_ = position;
    return error_ = 0;
  }

  // The first row whose keys equal the buffer's, into the buffer.
  template <QueueKey... K>
    requires(sizeof...(K) > 0)
  Long get(const K&... keys) {
    return get_by(make_keys(keys...));
  }

  // ---- writing
  // The buffer back into the current row.
  Long put() {
    if (pointer_ < 1 || pointer_ > records()) return error_ = QueueEntryNotFound;
    const auto at = static_cast<std::size_t>(pointer_ - 1);
    const bool reindex = index_ && compare(queue_detail::index_keys(*index_), *rows_[at], buf) != 0;
    if (reindex) queue_detail::index_erase(*index_, at);
    *rows_[at] = buf;
    if (reindex) queue_detail::index_insert(*index_, at);
    keep_order_if_in_place(at);
    return error_ = 0;
  }

  // Deletes the current row. The pointer keeps its number, which is now the next row's.
  Long del() {
    if (pointer_ < 1 || pointer_ > records()) return error_ = QueueEntryNotFound;
    const auto at = static_cast<std::size_t>(pointer_ - 1);
    if (index_) {
      if (at + 1 == rows_.size()) queue_detail::index_erase(*index_, at);
      else drop_index(); // the positions after it move
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
    return error_ = 0;
  }

  // ---- sorting
  template <QueueKey... K>
    requires(sizeof...(K) > 0)
  void sort(const K&... keys) {
    sort_by(make_keys(keys...));
  }

  // ---- direct access (positions from 1; std::out_of_range past the rows)
  // A row to change in place. The queue can no longer vouch for its order: keyed gets
  // read every row until the next sort.
  Row& at(Long position) {
    Row& row = *rows_.at(static_cast<std::size_t>(position - 1));
    order_.clear();
    drop_index();
    return row;
  }
  const Row& at(Long position) const { return *rows_.at(static_cast<std::size_t>(position - 1)); }

  // Walks rows by position; the end is read afresh at every step.
  template <class Q, class R>
  class Walker {
  public:
    Walker(Q* q, Long pos) : q_(q), pos_(pos) {}
    R& operator*() const { return q_->at(pos_); }
    Walker& operator++() { ++pos_; return *this; }
    bool operator!=(const Walker&) const { return pos_ <= q_->records(); }
    bool operator==(const Walker& o) const { return !(*this != o); }
  private:
    Q* q_;
    Long pos_;
  };
  // Range-for reads rows; change rows with at() or get() and put().
  Walker<const Queue, const Row> begin() const { return {this, 1}; }
  Walker<const Queue, const Row> end() const { return {this, 0}; }

  // The rows in order, for reading several at a time.
  std::vector<const Row*> rows() const {
    std::vector<const Row*> out;
    out.reserve(rows_.size());
    for (const auto& r : rows_) out.push_back(r.get());
    return out;
  }

  // Number of fields in Row::fields(), 0 without one.
  static constexpr int kFieldCount = queue_detail::count_fields<Row>();
  int field_count() const override { return kFieldCount; }

  // The n-th field (from 1) of Row::fields() in the buffer, or in row `position`, as a
  // typed reference; a null Ref when there is no such field or row, or the field's
  // type has no Ref.
  Ref field(int n) override { return field_of(buf, n); }
  // (A Ref into a row may change it, so the queue forgets its order as at() does.)
  Ref field(Long position, int n) override {
    if (position < 1 || position > records()) return Ref{};
    order_.clear();
    drop_index();
    return field_of(*rows_[static_cast<std::size_t>(position - 1)], n);
  }
  // The name of the n-th field when the row declares its fields with KLV_QUEUE_FIELDS,
  // else empty.
  std::string_view field_name(int n) const override {
    if constexpr (requires { Row::field_list(); }) {
      std::string_view list = Row::field_list();
      for (int i = 1; !list.empty(); ++i) {
        const auto comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        if (i == n) {
          const auto colons = item.rfind("::");
          if (colons != std::string_view::npos) item.remove_prefix(colons + 2);
          while (!item.empty() && (item.front() == ' ' || item.front() == '&')) item.remove_prefix(1);
          while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
          return item;
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
    }
    (void)n;
    return {};
  }

  // Field n of row `position` as a value, without changing anything.
  Value value(Long position, int n) const override {
    if (position < 1 || position > records()) return Value();
    const Ref r = field_of(*rows_[static_cast<std::size_t>(position - 1)], n);
    return r ? r.get() : Value();
  }

private:
  // (Ref is the run time's read-write handle; value() only reads through it.)
  static Ref field_of(const Row& row, int n) {
    Ref out;
    if constexpr (kFieldCount > 0) {
      if (n >= 1 && n <= kFieldCount)
        field_ref(const_cast<Row&>(row), n, out, std::make_index_sequence<kFieldCount>{});
    }
    (void)row;
    (void)n;
    return out;
  }

  template <std::size_t... I>
  static void field_ref(Row& row, int n, Ref& out, std::index_sequence<I...>) {
    constexpr auto list = Row::fields();
    (
        [&] {
          if (static_cast<int>(I) + 1 != n) return;
          auto& value = row.*std::get<I>(list);
          if constexpr (requires { ref(value); }) out = ref(value);
        }(),
        ...);
  }

  using Key = queue_detail::Key;
  using Keys = queue_detail::Keys;

  static int compare(const Keys& ks, const Row& a, const Row& b) { return queue_detail::compare(ks, &a, &b); }
  static bool all_named(const Keys& ks) { return queue_detail::all_named(ks); }
  // Whether the rows are in the order of the keys: the last sort's keys begin with them.
  bool in_order_of(const Keys& ks) const { return queue_detail::in_order_of(ks, order_); }

  // The bodies of add, get and sort by keys: one for each row type, whatever the keys
  // (what depends on the keys is in make_keys).
  Long add_by(const Keys& ks) {
    const bool ordered = in_order_of(ks);
    std::size_t at;
    if (ordered) {
      at = static_cast<std::size_t>(std::upper_bound(rows_.begin(), rows_.end(), buf, [&](const Row& b, const auto& r) {
             return compare(ks, b, *r) < 0;
           }) - rows_.begin());
    } else {
      at = rows_.size();
      for (std::size_t i = 0; i < rows_.size(); ++i)
        if (compare(ks, *rows_[i], buf) > 0) { at = i; break; }
    }
    const bool was_empty = rows_.empty();
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::make_unique<Row>(buf));
    pointer_ = static_cast<Long>(at + 1);
    if (was_empty && all_named(ks)) order_ = ks;
    else if (!ordered) keep_order_if_in_place(at);
    index_added(at);
    return error_ = 0;
  }

  Long get_by(const Keys& ks) {
    const std::size_t at = find(ks);
    if (at == rows_.size()) return error_ = QueueEntryNotFound;
    buf = *rows_[at];
    pointer_ = static_cast<Long>(at + 1);
    return error_ = 0;
  }

  void sort_by(const Keys& ks) {
    std::vector<void*> sorted;
    sorted.reserve(rows_.size());
    for (const auto& r : rows_) sorted.push_back(r.get());
    queue_detail::stable_sort(sorted, ks);
    // The rows change hands only once the sort is done (a key may throw).
    for (auto& r : rows_) (void)r.release();
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].reset(static_cast<Row*>(sorted[i]));
    order_ = all_named(ks) ? ks : Keys{};
    drop_index();
    error_ = 0;
  }

  std::size_t find(const Keys& ks) const {
    if (in_order_of(ks)) {
      const auto it = std::lower_bound(rows_.begin(), rows_.end(), buf,
                                       [&](const auto& r, const Row& b) { return compare(ks, *r, b) < 0; });
      if (it != rows_.end() && compare(ks, **it, buf) == 0) return static_cast<std::size_t>(it - rows_.begin());
      return rows_.size();
    }
    if (all_named(ks) && rows_.size() >= kIndexFrom) {
      // A second search in a row by the same keys on a queue out of their order gets
      // an index, kept up to date by later adds at the end, puts and deletes of the
      // last row (the common find-or-add walk), and dropped by any other change.
      const auto indexed = [&] { return index_ && queue_detail::index_keys(*index_) == ks; };
      if (!indexed() && searched_ == ks) index_ = queue_detail::make_index(this, &row_at, ks, rows_.size());
      searched_ = ks;
      if (indexed()) return queue_detail::index_find(*index_, rows_.size());
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (compare(ks, *rows_[i], buf) == 0) return i;
    return rows_.size();
  }

  // The search index reads rows and the buffer through this.
  static const void* row_at(const void* owner, std::size_t i) {
    const auto* q = static_cast<const Queue*>(owner);
    return i == queue_detail::kBuffer ? static_cast<const void*>(&q->buf) : q->rows_[i].get();
  }
  // An index is kept for a queue of this many rows and more.
  static constexpr std::size_t kIndexFrom = 32;

  void drop_index() const {
    index_.reset();
    searched_.clear();
  }
  // Row `at` has just been added.
  void index_added(std::size_t at) {
    if (!index_) return;
    if (at + 1 == rows_.size()) queue_detail::index_insert(*index_, at);
    else drop_index(); // the positions after it moved
  }

  // After row `at` changed or arrived: the queue keeps its order only if the row sits
  // between its neighbours.
  void keep_order_if_in_place(std::size_t at) {
    if (order_.empty()) return;
    const bool ok = (at == 0 || compare(order_, *rows_[at - 1], *rows_[at]) <= 0) &&
                    (at + 1 >= rows_.size() || compare(order_, *rows_[at], *rows_[at + 1]) <= 0);
    if (!ok) order_.clear();
  }

  template <class... K>
  Keys make_keys(const K&... keys) const {
    Keys ks;
    ks.reserve(sizeof...(K));
    (ks.push_back(make_key(keys)), ...);
    return ks;
  }

  template <class T>
  Key member_key(T Row::*m, bool descending) const {
    const auto offset = reinterpret_cast<const char*>(&(buf.*m)) - reinterpret_cast<const char*>(&buf);
    return queue_detail::member_key(
        [m](const void* a, const void* b) {
          return compare_field<T>(static_cast<const Row*>(a)->*m, static_cast<const Row*>(b)->*m);
        },
        typeid(T), offset, descending);
  }

  template <class T>
  Key make_key(const MemberKey<Row, T>& k) const { return member_key(k.member, k.descending); }

  Key make_key(const FieldKey& k) const {
    const int n = k.number < 0 ? -k.number : k.number;
    const bool descending = (k.number < 0) != k.descending;
    if constexpr (kFieldCount > 0) {
      if (n >= 1 && n <= kFieldCount) return field_key(n, descending, std::make_index_sequence<kFieldCount>{});
    }
    // No such field: a key that finds every row equal, as sorting on nothing does.
    return Key{[](const void*, const void*) { return 0; }, {}};
  }

  template <std::size_t... I>
  Key field_key(int n, bool descending, std::index_sequence<I...>) const {
    Key out;
    constexpr auto list = Row::fields();
    ((static_cast<int>(I) + 1 == n ? (void)(out = member_key(std::get<I>(list), descending)) : (void)0), ...);
    return out;
  }

  template <class F>
  Key make_key(const CallKey<F>& k) const {
    Key key;
    if constexpr (std::is_invocable_v<const F&, const Row&, const Row&>) {
      key.cmp = [fn = k.fn](const void* a, const void* b) {
        return static_cast<int>(fn(*static_cast<const Row*>(a), *static_cast<const Row*>(b)));
      };
    } else {
      key.cmp = [fn = k.fn](const void* a, const void* b) {
        using V = std::decay_t<std::invoke_result_t<const F&, const Row&>>;
        return compare_field<V>(fn(*static_cast<const Row*>(a)), fn(*static_cast<const Row*>(b)));
      };
    }
    return queue_detail::directed(std::move(key), k.descending);
  }

  std::vector<std::unique_ptr<Row>> rows_;
  Long pointer_ = 0;
  Long error_ = 0;
  Keys order_; // the keys the rows are known to be in the order of; empty when none
  mutable queue_detail::IndexPtr index_;
  mutable Keys searched_; // the keys of the last search by reading every row
};

} // namespace klv::rt
