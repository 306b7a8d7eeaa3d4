// Reading and removing the rows of a key range on the file's own scan: the buffer is
// primed with the leading values and with the values that sort first in the other
// components, the key is set from it, and rows are read until a leading component holds
// another value. A removal runs in a transaction so that it removes the whole range or
// nothing. The thread's buffer is kept aside and put back around both.
#include "platform/db/key_range.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"

namespace klv::db {
namespace {

// The thread's buffer of a file, kept aside and put back when the scope ends.
class KeptBuffer {
public:
  explicit KeptBuffer(File& f) : f_(f), ops_(f.record_ops()) {
    copy_ = static_cast<unsigned char*>(::operator new(ops_.size, std::align_val_t(ops_.align)));
    ops_.copy(copy_, f_.buffer());
  }
  ~KeptBuffer() {
    ops_.copy(f_.buffer(), copy_);
    ::operator delete(copy_, std::align_val_t(ops_.align));
  }
  KeptBuffer(const KeptBuffer&) = delete;
  KeptBuffer& operator=(const KeptBuffer&) = delete;

private:
  File& f_;
  const File::RecordOps& ops_;
  unsigned char* copy_;
};

// The value a component holds now, as the range compares it.
rt::Value compared(const Key::Component& c, void* record) {
  rt::Value v = c.field->ref(record, c.element).get();
  if (c.nocase && v.is_text()) return rt::Value(rt::upper(v.text_ref()));
  if (c.folded && v.is_text()) return rt::Value(fold_key(v.text_ref()));
  return v;
}

// The value of a component that sorts first in the key's order: the lowest a number
// holds (the highest for a descending one), an empty text.
void set_first(const Key::Component& c, void* record) {
  const rt::Ref r = c.field->ref(record, c.element);
  if (r.is_text()) {
    if (c.descending)
      throw std::logic_error("a key range cannot start within a descending text component (" + c.field->name + ")");
    return;  // the cleared buffer's blank sorts first
  }
  rt::Dec low, high;
  if (r.bounds(low, high)) {
    r.set(rt::Value(c.descending ? high : low));
  } else {  // a real
    const double most = std::numeric_limits<double>::max();
    r.set(rt::Value(c.descending ? most : -most));
  }
}

// Puts the range's start into the buffer and answers the leading values as stored.
std::vector<rt::Value> prime(File& file, Key& key, const std::vector<rt::Value>& leading) {
  if (&key.file() != &file) throw std::logic_error("the key " + key.name() + " is not a key of " + file.label());
  const auto& comps = key.components();
  if (leading.empty() || leading.size() > comps.size())
    throw std::logic_error("a key range of " + key.name() + " takes 1 to " + std::to_string(comps.size()) + " values");
  file.clear();
  void* record = file.buffer();
  std::vector<rt::Value> stored;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    if (i < leading.size()) {
      comps[i].field->ref(record, comps[i].element).set(leading[i]);
      stored.push_back(compared(comps[i], record));
    } else {
      set_first(comps[i], record);
    }
  }
  return stored;
}

bool in_range(const Key& key, void* record, const std::vector<rt::Value>& stored) {
  const auto& comps = key.components();
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (rt::compare(compared(comps[i], record), stored[i]) != 0) return false;
  return true;
}

// Reads the range; `each` answers 0 to go on, else the error that ends the scan.
template <class Each>
int scan(File& file, Key& key, const std::vector<rt::Value>& leading, Each&& each) {
  const std::vector<rt::Value> stored = prime(file, key, leading);
  if (int rc = file.set(key, key); rc != 0) return rc;
  for (;;) {
    const int rc = file.next();
    if (rc == RecordNotAvailable) return 0;
    if (rc != 0) return rc;
    if (!in_range(key, file.buffer(), stored)) return 0;
    if (int e = each(); e != 0) return e;
  }
}

}  // namespace

int detail::read_range(File& file, Key& key, const std::vector<rt::Value>& leading, const std::function<void()>& each) {
  const KeptBuffer keep(file);
  return scan(file, key, leading, [&] {
    each();
    return 0;
  });
}

int remove_rows_of(File& file, Key& key, const std::vector<rt::Value>& leading, std::int64_t* removed) {
  const KeptBuffer keep(file);
  std::int64_t count = 0;
  if (removed) *removed = 0;
  Transaction tx;
  if (int rc = tx.begin(RangeRemovalWaitSeconds, {&file}); rc != 0 && rc != TransactionActive) return rc;
  if (int rc = scan(file, key, leading, [&] {
        const int e = file.remove();
        if (e == 0) ++count;
        return e;
      });
      rc != 0) {
    if (tx.joined() && removed) *removed = count;
    return rc;  // the guard rolls back what it opened
  }
  if (int rc = tx.commit(); rc != 0) return rc;
  if (removed) *removed = count;
  return 0;
}

int keys_on_file(File& file, Key& key, const std::vector<std::vector<rt::Value>>& values, std::vector<bool>& found) {
  constexpr std::size_t kEach = 200;
  found.assign(values.size(), false);
  if (&key.file() != &file) throw std::logic_error("the key " + key.name() + " is not a key of " + file.label());
  const auto& comps = key.components();
  const KeptBuffer keep(file);
  try {
    internal::send_held_rows();
    internal::ThreadContext& c = internal::thread_context();
    internal::ensure_schema(c, file);
    Connection& conn = internal::thread_connection(c);
    const Dialect& d = conn.dialect();
    const int width = static_cast<int>(comps.size()) + 1;  // the entry's index, then its values
    for (std::size_t from = 0; from < values.size(); from += kEach) {
      const std::size_t n = std::min(kEach, values.size() - from);
      // The entries as a table of their own, each row looked for as get() looks.
      std::string columns = d.quote("i"), rows, match;
      for (std::size_t k = 0; k < comps.size(); ++k) {
        const std::string col = d.quote("k" + std::to_string(k));
        columns += ", " + col;
        match += std::string(k ? " AND " : "") + internal::key_expr(d, comps[k]) + " = " +
                 internal::key_value(d, comps[k], d.quote("_klv_keys") + "." + col);
      }
      // The first row says each column's type (a parameter's own type is not known to the
      // server where the statement is first checked).
      const auto typed = [&](int p, const std::string& param) {
        if (p == 0) return "CAST(" + param + " AS " + d.integer_type + ")";
        const Field& f = *comps[static_cast<std::size_t>(p - 1)].field;
        using T = rt::Ref::Type;
        if (f.type == T::Text || f.type == T::CText) return "CAST(" + param + " AS TEXT)";
        if (f.type == T::Real || f.type == T::SReal) return "CAST(" + param + " AS " + d.real_type + ")";
        if (f.type == T::Decimal && f.wide) return param;
        return "CAST(" + param + " AS " + d.integer_type + ")";
      };
      for (std::size_t r = 0; r < n; ++r) {
        rows += r ? ", (" : "(";
        for (int p = 0; p < width; ++p) {
          const std::string param = internal::qparam(static_cast<int>(r) * width + p + 1);
          rows += (p ? ", " : "") + (r == 0 ? typed(p, param) : param);
        }
        rows += ")";
      }
      Statement& s = conn.prepare("WITH " + d.quote("_klv_keys") + " (" + columns + ") AS (VALUES " + rows + ") SELECT " +
                                  d.quote("i") + " FROM " + d.quote("_klv_keys") + " WHERE EXISTS (SELECT 1 FROM " +
                                  d.quote(file.table()) + " WHERE " + match + ")");
      for (std::size_t r = 0; r < n; ++r) {
        const std::vector<rt::Value>& entry = values[from + r];
        if (entry.size() != comps.size())
          throw std::logic_error("keys_on_file takes a value for each component of " + key.name());
        file.clear();
        const int first = static_cast<int>(r) * width + 1;
        s.bind_int(first, static_cast<std::int64_t>(r));
        for (std::size_t k = 0; k < comps.size(); ++k) {
          comps[k].field->ref(file.buffer(), comps[k].element).set(entry[k]);
          internal::bind_field(s, first + 1 + static_cast<int>(k), *comps[k].field, file.buffer(), comps[k].element);
        }
      }
      try {
        while (s.step()) found[from + static_cast<std::size_t>(s.column_int(0))] = true;
      } catch (...) {
        s.reset();
        throw;
      }
      s.reset();
    }
    set_error(0);
    return 0;
  } catch (const DbError& e) {
    set_error(e.code(), &file, e.driver_code(), e.what());
    found.assign(values.size(), false);
    return e.code();
  }
}

}  // namespace klv::db
