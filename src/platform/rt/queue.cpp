// The parts of a queue that do not depend on its row type: keys and their names, the
// stable sort of the rows and the search index of a queue out of order. Compiled once
// here rather than in every file that holds a queue of its own row type.
#include "platform/rt/queue.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace klv::rt::queue_detail {

bool all_named(const Keys& ks) {
  return std::all_of(ks.begin(), ks.end(), [](const Key& k) { return !k.name.empty(); });
}

bool in_order_of(const Keys& ks, const Keys& order) {
  if (!all_named(ks) || ks.size() > order.size()) return false;
  return std::equal(ks.begin(), ks.end(), order.begin());
}

Key directed(Key k, bool descending) {
  if (descending) {
    k.cmp = [c = std::move(k.cmp)](const void* a, const void* b) { return -c(a, b); };
    if (!k.name.empty()) k.name += "-";
  }
  return k;
}

Key member_key(std::function<int(const void*, const void*)> cmp, const std::type_info& type, std::ptrdiff_t offset,
               bool descending) {
  Key k{std::move(cmp), std::string(type.name()) + "@" + std::to_string(offset)};
  return directed(std::move(k), descending);
}

void stable_sort(std::vector<void*>& rows, const Keys& ks) {
  std::stable_sort(rows.begin(), rows.end(), [&](const void* a, const void* b) { return compare(ks, a, b) < 0; });
}

namespace {

struct Probe {}; // stands for the buffer in a search

struct IndexLess {
  using is_transparent = void;
  const Index* d;
  bool operator()(std::size_t a, std::size_t b) const;
  bool operator()(std::size_t a, Probe) const; // what lower_bound asks
};

} // namespace

struct Index {
  const void* owner;
  RowAt row;
  Keys keys;
  std::multiset<std::size_t, IndexLess> set{IndexLess{this}};

  int compare_rows(std::size_t a, std::size_t b) const { return compare(keys, row(owner, a), row(owner, b)); }
};

namespace {

bool IndexLess::operator()(std::size_t a, std::size_t b) const {
  const int c = d->compare_rows(a, b);
  return c < 0 || (c == 0 && a < b);
}
bool IndexLess::operator()(std::size_t a, Probe) const { return d->compare_rows(a, kBuffer) < 0; }

} // namespace

void IndexDeleter::operator()(Index* index) const { delete index; }

IndexPtr make_index(const void* owner, RowAt row, const Keys& ks, std::size_t count) {
  IndexPtr index(new Index{owner, row, ks});
  for (std::size_t i = 0; i < count; ++i) index->set.insert(index->set.end(), i);
  return index;
}

const Keys& index_keys(const Index& index) { return index.keys; }

void index_move_to(Index& index, const void* owner) { index.owner = owner; }

std::size_t index_find(const Index& index, std::size_t none) {
  const auto it = index.set.lower_bound(Probe{});
  if (it != index.set.end() && index.compare_rows(*it, kBuffer) == 0) return *it;
  return none;
}

void index_insert(Index& index, std::size_t at) { index.set.insert(at); }

void index_erase(Index& index, std::size_t at) {
  const auto [lo, hi] = index.set.equal_range(at);
  for (auto it = lo; it != hi; ++it)
    if (*it == at) {
      index.set.erase(it);
      return;
    }
}

} // namespace klv::rt::queue_detail
