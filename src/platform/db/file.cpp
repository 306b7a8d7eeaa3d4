// File definitions and the file operations.
#include "platform/db/file.hpp"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <set>
#include <stdexcept>

#include "platform/db/database.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/statement_time.hpp"

namespace klv::db {

using namespace internal;

namespace {

bool iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "Phone[2]" -> ("Phone", 1); "VendorID" -> ("VendorID", 0). element -1 when malformed.
std::pair<std::string_view, int> split_element(std::string_view name) {
  auto lb = name.find('[');
  if (lb == std::string_view::npos) return {name, 0};
  if (name.back() != ']') return {name, -1};
  int n = 0;
  for (std::size_t i = lb + 1; i + 1 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return {name, -1};
    n = n * 10 + (name[i] - '0');
  }
  return {name.substr(0, lb), n - 1};
}

constexpr std::size_t kFirstPage = 4;
constexpr std::size_t kMaxPage = 256;

}  // namespace

// ---------------------------------------------------------------- Field

std::string Field::column(int element) const {
  if (count <= 1) return name;
  return name + "_" + std::to_string(element + 1);
}

rt::Ref Field::ref(void* record, int element) const {
  rt::Ref r;
  r.type = type;
  r.ptr = static_cast<char*>(record) + offset + static_cast<std::size_t>(element) * stride;
  r.size = size;
  r.digits = digits;
  r.places = places;
  r.wide = wide;
  return r;
}

// ---------------------------------------------------------------- Key

Key::Key(File* file, std::string name, std::initializer_list<std::string_view> components, unsigned flags)
    : file_(file), name_(std::move(name)), flags_(flags) {
  assert(file_ != nullptr && "a key belongs to a file");
  for (auto c : components) texts_.emplace_back(c);
  if (texts_.empty()) throw std::logic_error("key " + name_ + " has no components");
  file_->add_key(this);
}

Key::Key(File* file, std::string name, std::initializer_list<std::string_view> components, unsigned flags,
         std::string numbers)
    : Key(file, std::move(name), components, flags) {
  if (components.size() != 1) throw std::logic_error("key " + name_ + " numbered with other files has one component");
  numbers_ = std::move(numbers);
}

std::vector<Key*> numbered_together(const Key& k) {
  std::vector<Key*> out{const_cast<Key*>(&k)};
  if (k.numbers().empty()) return out;
  for (File* f : all_files()) {
    if (f->is_alias() || f->table() == k.file().table()) continue;
    for (Key* other : f->keys())
      if (other->numbers() == k.numbers()) {
        out.push_back(other);
        break;
      }
  }
  return out;
}

const std::vector<Key::Component>& Key::components() const {
  std::call_once(resolved_, [this] { resolve(); });
  return comps_;
}

void Key::resolve() const {
  std::vector<Component> out;
  for (const std::string& t : texts_) {
    std::string_view s = t;
    bool desc = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      desc = s[0] == '-';
      s.remove_prefix(1);
    }
    auto [base, element] = split_element(s);
    const Field* f = file_->find_field(base);
    if (!f || element < 0 || element >= f->count || (f->count > 1 && base.size() == s.size()))
      throw std::logic_error("key " + file_->label() + ":" + name_ + " names no field " + t);
    if (f->type == rt::Ref::Type::Decimal && f->wide)
      throw std::logic_error("key " + file_->label() + ":" + name_ + ": a decimal of more than 18 digits cannot be a key component");
    bool text = f->type == rt::Ref::Type::Text || f->type == rt::Ref::Type::CText;
    // The part lies inside the record buffer (the field list was checked against it).
    assert(f->offset + static_cast<std::uint64_t>(element + 1) * f->stride <= file_->record_ops().size);
    out.push_back(Component{f, element, desc, text && nocase()});
  }
  if (autonumber()) {
    auto t = out.back().field->type;
    if (t == rt::Ref::Type::Text || t == rt::Ref::Type::CText || t == rt::Ref::Type::Real || t == rt::Ref::Type::SReal)
      throw std::logic_error("key " + file_->label() + ":" + name_ + ": the numbered component must be an integer");
  }
  comps_ = std::move(out);
}

// ---------------------------------------------------------------- File basics

File::File(std::string label, std::string prefix, std::string table, FieldList (*fields)(), RecordOps ops)
    : label_(std::move(label)), prefix_(std::move(prefix)), table_(std::move(table)), fields_fn_(fields), ops_(ops) {
  id_ = register_file(this);
  table_id_ = table_id_of(table_);
}

File::~File() { unregister_file(this); }

const FieldList& File::fields() const {
  std::call_once(fields_once_, [this] {
    fields_ = std::make_unique<FieldList>(fields_fn_());
#ifndef NDEBUG
    // Every element of every field lies inside the record buffer.
    for (const Field& f : *fields_) {
      assert(f.count >= 1 && f.stride >= 1);
      assert(f.offset + static_cast<std::uint64_t>(f.count) * f.stride <= ops_.size && "a field outside the record buffer");
    }
#endif
  });
  return *fields_;
}

void File::add_key(Key* k) {
  k->index_ = static_cast<int>(keys_.size());
  keys_.push_back(k);
}

Key* File::key(std::string_view name) const {
  for (Key* k : keys_)
    if (iequal(k->name(), name)) return k;
  return nullptr;
}

const Field* File::find_field(std::string_view name) const {
  for (const Field& f : fields())
    if (iequal(f.name, name)) return &f;
  return nullptr;
}

void File::clear() { ops_.clear(buffer()); }

rt::Ref File::field(std::string_view name) const {
  auto [base, element] = split_element(name);
  const Field* f = find_field(base);
  if (!f || element < 0 || element >= f->count) return {};
  return f->ref(buffer(), element);
}

bool File::same(const void* a, const void* b) const {
  for (const Field& f : fields()) {
    std::size_t n = f.type == rt::Ref::Type::Text || f.type == rt::Ref::Type::CText ? f.size
                    : f.type == rt::Ref::Type::Decimal                               ? (f.wide ? 16 : 8)
                                                                                     : f.stride;
    for (int e = 0; e < f.count; ++e) {
      std::size_t off = f.offset + static_cast<std::size_t>(e) * f.stride;
      if (f.type == rt::Ref::Type::CText) {
        if (std::strncmp(static_cast<const char*>(a) + off, static_cast<const char*>(b) + off, n) != 0) return false;
      } else if (std::memcmp(static_cast<const char*>(a) + off, static_cast<const char*>(b) + off, n) != 0) {
        return false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- errors

FileState& File::state() const {
  ThreadContext& c = thread_context();
  return file_state(c, *this);
}

namespace {
// Errors of a thread without a database: kept apart from any file state.
thread_local int t_no_db_error = 0;
}  // namespace

int File::finish(int code) const {
  try {
    state().error = code;
  } catch (const DbError&) {
    t_no_db_error = code;
  }
  set_error(code, this);
  return code;
}

int File::fail(const std::exception& e) const {
  int code = DriverError, driver = 0;
  if (auto* d = dynamic_cast<const DbError*>(&e)) {
    code = d->code();
    driver = d->driver_code();
  }
  try {
    state().error = code;
  } catch (const DbError&) {
    t_no_db_error = code;
  }
  set_error(code, this, driver, e.what());
  return code;
}

int File::errorcode() const {
  try {
    return state().error;
  } catch (const DbError&) {
    return t_no_db_error;
  }
}

std::string File::error() const {
  int code = errorcode();
  if (code == DriverError && errorfile() == this) return klv::db::error();
  return error_text(code);
}

Key* File::duplicate_key() const {
  try {
    return state().dup_key;
  } catch (const DbError&) {
    return nullptr;
  }
}

template <class Fn>
int File::run(Fn&& fn) {
  try {
    return finish(fn());
  } catch (const std::exception& e) {
    return fail(e);
  }
}

// ---------------------------------------------------------------- SQL building

struct FileAccess {
  static const Dialect& dialect(ThreadContext& c) { return thread_connection(c).dialect(); }

  static std::string select_list(const Dialect& d, const File& f) {
    std::string s = d.quote("_pos") + ", " + d.quote("_ver");
    for (const Field& fl : f.fields())
      for (int e = 0; e < fl.count; ++e) s += ", " + d.quote(fl.column(e));
    return s;
  }

  // Lexicographic comparison of (components..., _pos) with parameters ?first.. in the
  // direction of reading. `strict`: rows after the values; otherwise at or after.
  // `with_pos`: the record position takes part as the last component.
  static std::string after(const Dialect& d, const Key* k, bool forward, bool strict, bool with_pos, int first = 1) {
    struct Part {
      std::string expr;
      bool greater;
    };
    std::vector<Part> parts;
    if (k)
      for (const auto& c : k->components()) parts.push_back({key_expr(d, c), c.descending ? !forward : forward});
    if (with_pos) parts.push_back({d.quote("_pos"), forward});
    bool uniform = std::all_of(parts.begin(), parts.end(), [&](const Part& p) { return p.greater == parts[0].greater; });
    auto param = [first](std::size_t i) { return qparam(static_cast<int>(i) + first); };
    if (uniform) {
      std::string op = parts[0].greater ? ">" : "<";
      if (!strict) op += "=";
      if (parts.size() == 1) return parts[0].expr + " " + op + " " + param(0);
      std::string l = "(", r = "(";
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) {
          l += ", ";
          r += ", ";
        }
        l += parts[i].expr;
        r += param(i);
      }
      // The bound on the first part lets the engine seek in the index.
      return parts[0].expr + (parts[0].greater ? " >= " : " <= ") + param(0) + " AND " + l + ") " + op + " " + r + ")";
    }
    // Mixed directions: a range on the first part, then the exact test.
    std::string bound = parts[0].expr + (parts[0].greater ? " >= " : " <= ") + param(0);
    std::string e;
    for (std::size_t i = parts.size(); i-- > 0;) {
      std::string op = parts[i].greater ? ">" : "<";
      if (i + 1 == parts.size()) {
        e = parts[i].expr + " " + op + (strict ? "" : "=") + " " + param(i);
      } else {
        e = "(" + parts[i].expr + " " + op + " " + param(i) + " OR (" + parts[i].expr + " = " + param(i) + " AND " + e + "))";
      }
    }
    return bound + " AND " + e;
  }

  static std::string order_by(const Dialect& d, const Key* k, bool forward) {
    std::string s;
    if (k)
      for (const auto& c : k->components()) {
        s += key_expr(d, c);
        s += (c.descending == forward) ? " DESC, " : ", ";
      }
    s += d.quote("_pos");
    if (!forward) s += " DESC";
    return s;
  }

  // Rows after (or at) given key values in key order, as one arm per length of the equal
  // leading parts merged in order: every arm seeks in the key's index, so a page starting
  // among many rows with the same leading values costs as much as any other page (a row
  // value comparison lets the engine seek on the first part only and walk the rest).
  // Parameters as after(); the page's limit follows them.
  static std::string keyset_sql(const Dialect& d, const File& f, const Key* k, const std::string& from,
                                const std::vector<std::string>& where, bool forward, bool strict, bool with_pos) {
    struct Part {
      std::string expr;
      bool greater;
    };
    std::vector<Part> parts;
    for (const auto& c : k->components()) parts.push_back({key_expr(d, c), c.descending ? !forward : forward});
    if (with_pos) parts.push_back({d.quote("_pos"), forward});
    std::string sql;
    const std::string order = " ORDER BY " + order_by(d, k, forward) + " LIMIT " + qparam(parts.size() + 1);
    for (std::size_t j = 0; j < parts.size(); ++j) {
      if (j) sql += d.ordered_parts ? ") UNION ALL (" : " UNION ALL ";
      sql += "SELECT " + select_list(d, f) + " FROM " + from + " WHERE ";
      for (const auto& w : where) sql += w + " AND ";
      for (std::size_t i = 0; i < j; ++i) sql += parts[i].expr + " = " + qparam(i + 1) + " AND ";
      // The last arm holds the rows equal in every part: at the values unless strict.
      std::string op = parts[j].greater ? ">" : "<";
      if (!strict && j + 1 == parts.size()) op += "=";
      sql += parts[j].expr + " " + op + " " + qparam(j + 1);
      if (d.ordered_parts) sql += order;
    }
    if (d.ordered_parts) return "SELECT * FROM ((" + sql + ")) AS " + d.quote("parts") + order;
    return sql + order;
  }

  static int nparams(const Key* k, bool with_pos) {
    return static_cast<int>((k ? k->components().size() : 0) + (with_pos ? 1 : 0));
  }

  static Statement& scan_stmt(ThreadContext& c, FileState& st, const File& f, const Key* k, int kind) {
    std::size_t slot = k ? static_cast<std::size_t>(k->index()) * kKinds + static_cast<std::size_t>(kind)
                         : f.keys().size() * kKinds + static_cast<std::size_t>(kind);
    if (st.stmts.size() <= slot) st.stmts.resize((f.keys().size() + 1) * kKinds, nullptr);
    if (st.stmts[slot]) {
      st.stmts[slot]->reset();
      return *st.stmts[slot];
    }
    Connection& conn = thread_connection(c);
    Statement& s = conn.prepare(scan_sql(conn.dialect(), f, k, kind));
    st.stmts[slot] = &s;
    return s;
  }

  // The SQL of a statement kind on a key (nullptr: file order).
  static std::string scan_sql(const Dialect& d, const File& f, const Key* k, int kind) {
    if (kind == kNumber) return next_number_sql(d, f, *k, 1);
    // A keyed statement reads through its key's index whatever the engine's statistics say.
    std::string from =
        d.quote(f.table()) + (k && d.indexed_by ? " INDEXED BY " + d.quote(f.table() + "_" + k->name()) : std::string());
    std::vector<std::string> where;
    if (k && k->exclude_empty()) where.push_back(empty_condition(d, *k));
    if (kind == kRowFwd || kind == kRowBwd) {
      // ?1: the row's position; ?2..: the key values and position to compare with.
      std::string sql = "SELECT 1 FROM " + d.quote(f.table()) + " WHERE " + d.quote("_pos") + " = ?1";
      for (const auto& w : where) sql += " AND " + w;
      sql += " AND " + after(d, k, kind == kRowFwd, true, true, 2);
      return sql;
    }
    std::string sql = "SELECT " + select_list(d, f) + " FROM " + from;
    bool forward = kind < kBwdBegin;
    int base = forward ? kind : kind - kBwdBegin;
    int limit_param = 1;
    switch (kind) {
      case kGet: {
        int i = 1;
        for (const auto& comp : k->components()) where.push_back(key_expr(d, comp) + std::string(" = ") + qparam(i++));
        limit_param = 0;
        break;
      }
      case kDup: {
        int i = 1;
        for (const auto& comp : k->components()) where.push_back(key_expr(d, comp) + std::string(" = ") + qparam(i++));
        where.push_back(d.quote("_pos") + std::string(" <> ") + qparam(i));
        limit_param = 0;
        break;
      }
      default:
        if (k && base != kFwdBegin && nparams(k, base != kFwdValues) > 1)
          return keyset_sql(d, f, k, from, where, forward, base == kFwdAfter, base != kFwdValues);
        if (base == kFwdValues) {
          where.push_back(after(d, k, forward, false, false));
          limit_param = nparams(k, false) + 1;
        } else if (base == kFwdAfter) {
          where.push_back(after(d, k, forward, true, true));
          limit_param = nparams(k, true) + 1;
        } else if (base == kFwdAt) {
          where.push_back(after(d, k, forward, false, true));
          limit_param = nparams(k, true) + 1;
        }
        break;
    }
    if (!where.empty()) {
      sql += " WHERE ";
      for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : "") + where[i];
    }
    if (kind == kDup) {
      sql += " LIMIT 1";  // any other row with the values
    } else if (kind == kGet) {
      sql += " ORDER BY " + order_by(d, k, true) + " LIMIT 1";
    } else {
      sql += " ORDER BY " + order_by(d, k, forward) + std::string(" LIMIT ") + qparam(limit_param);
    }
    return sql;
  }

  static void bind_key(Statement& s, const Key* k, const void* rec, int first) {
    if (!k) return;
    int i = first;
    for (const auto& c : k->components()) bind_field(s, i++, *c.field, rec, c.element, true);
  }

  static void read_row(Statement& s, const File& f, void* rec, std::int64_t& pos, std::int64_t& ver) {
    pos = s.column_int(0);
    ver = s.column_int(1);
    int col = 2;
    for (const Field& fl : f.fields())
      for (int e = 0; e < fl.count; ++e) read_field(s, col++, fl, rec, e);
  }

  // Keeps the record at cur_pos as it is in the table, for the next put.
  static void keep_loaded(FileState& st, const File& f, const void* rec) {
    st.loaded.reserve(1, f.record_ops().size);
    f.record_ops().copy(st.loaded.at(0), rec);
    st.have_loaded = true;
  }

  enum class Write { Add, Put, Remove };

  // Whether the key's order may have changed for a row whose changed columns are `changed`
  // ('1' per column of the writer's file; nullptr: any column).
  static bool key_touched(const Key& k, const File& writer, const std::string* changed) {
    if (!changed) return true;
    for (const auto& comp : k.components()) {
      std::string col = comp.field->column(comp.element);
      std::size_t i = 0;
      for (const Field& fl : writer.fields())
        for (int e = 0; e < fl.count; ++e, ++i)
          if ((*changed)[i] == '1' && iequal(fl.column(e), col)) return true;
    }
    return false;
  }

  // Whether the row at `pos` lies strictly after (key values of rec, rec_pos) in the
  // scan's direction, as the scan's own query would order it.
  static bool row_after(ThreadContext& c, FileState& s, const void* rec, std::int64_t rec_pos, std::int64_t pos) {
    const File& f = *s.file;
    Statement& q = scan_stmt(c, s, f, s.mode == FileState::Mode::KeyOrder ? s.key : nullptr, s.page_forward ? kRowFwd : kRowBwd);
    q.bind_int(1, pos);
    int n = 2;
    if (s.mode == FileState::Mode::KeyOrder) {
      bind_key(q, s.key, rec, 2);
      n += nparams(s.key, false);
    }
    q.bind_int(n, rec_pos);
    bool r = q.step();
    q.reset();
    return r;
  }

  // After this thread wrote the row at `pos` of the writer's table: the rows read ahead by
  // each scan of that table are kept when the write leaves them as the scan would read them
  // again (patched where the row is among them), and dropped otherwise.
  static void after_write(ThreadContext& c, const File& writer, Write op, std::int64_t pos, const std::string* changed) {
    std::uint64_t& gen = table_generation(c, writer.table_id());
    std::uint64_t before = gen++;
    auto id = static_cast<std::size_t>(writer.table_id());
    if (id >= c.table_scans.size()) return;
    for (FileState* s : c.table_scans[id]) {
      if (!s->file || s->conn_gen != c.conn_gen) continue;
      if (s->mode == FileState::Mode::None || s->page_i >= s->page_n || s->page_gen != before) continue;
      if (keep_page(c, *s, writer, op, pos, changed)) s->page_gen = gen;
    }
  }

  static bool keep_page(ThreadContext& c, FileState& s, const File& writer, Write op, std::int64_t pos,
                        const std::string* changed) {
    const File& f = *s.file;
    std::size_t size = f.record_ops().size;
    std::size_t j = s.page_i;
    while (j < s.page_n && s.page_pos[j] != pos) ++j;
    bool in_page = j < s.page_n;
    bool key_order = s.mode == FileState::Mode::KeyOrder;
    bool moved = op == Write::Add || (op == Write::Put && key_order && key_touched(*s.key, writer, changed));
    if (in_page && (op == Write::Remove || moved)) {
      // The row leaves its place among the rows read ahead.
      for (std::size_t i = j + 1; i < s.page_n; ++i) {
        std::memcpy(s.page.at(i - 1), s.page.at(i), size);
        s.page_pos[i - 1] = s.page_pos[i];
        s.page_ver[i - 1] = s.page_ver[i];
      }
      --s.page_n;
      if (s.page_i >= s.page_n) return false;
    } else if (in_page) {
      // Changed in place: read it again into its slot.
      Statement& q = by_pos(c, s, f);
      q.bind_int(1, pos);
      bool found = q.step();
      if (found) read_row(q, f, s.page.at(j), s.page_pos[j], s.page_ver[j]);
      q.reset();
      return found;
    }
    if (!moved) return true;
    // The row's new place: behind the last row returned, or beyond the rows read ahead.
    if (!key_order) return true;  // a new row's position is above all others: ahead of a forward scan, behind a backward one
    if (row_after(c, s, s.page.at(s.page_n - 1), s.page_pos[s.page_n - 1], pos)) return true;
    return s.have_last && s.last_forward == s.page_forward && !row_after(c, s, s.last.at(0), s.last_pos, pos);
  }

  static Statement& by_pos(ThreadContext& c, FileState& st, const File& f) {
    if (!st.by_pos) {
      const Dialect& d = thread_connection(c).dialect();
      st.by_pos = &thread_connection(c).prepare("SELECT " + select_list(d, f) + " FROM " + d.quote(f.table()) + " WHERE " +
                                                d.quote("_pos") + " = ?1");
    }
    st.by_pos->reset();
    return *st.by_pos;
  }
};

std::vector<std::pair<const Key*, std::string>> internal::keyed_statements(const File& f, const Dialect& d) {
  std::vector<std::pair<const Key*, std::string>> out;
  for (const Key* k : f.keys())
    for (int kind = 0; kind < kKinds; ++kind)
      if (kind != kNumber && kind != kRowFwd && kind != kRowBwd) out.emplace_back(k, FileAccess::scan_sql(d, f, k, kind));
  return out;
}

// ---------------------------------------------------------------- opening

int File::open() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    if (st.open) return FileAlreadyOpen;
    if (thread_connection(c).table_columns(table_).empty()) return FileNotFound;
    st.open = true;
    return 0;
  });
}

int File::close() {
  return run([&]() -> int {
    FileState& st = state();
    st.open = false;
    st.mode = FileState::Mode::None;
    st.drop_page();
    return 0;
  });
}

int File::create_table() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    internal::create_table(c, *this);
    ++table_generation(c, table_id_);
    return 0;
  });
}

int File::check_keys() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    Connection& conn = thread_connection(c);
    if (conn.table_columns(table_).empty()) return FileNotFound;
    return conn.indexes_agree(table_) ? 0 : KeysMustBeRebuilt;
  });
}

int File::rebuild_keys() {
  return run([&]() -> int {
    LongStatements longer(kLongStatementSeconds);  // every index of the table made again
    ThreadContext& c = thread_context();
    build_key_indexes(c, *this);  // the missing ones first: a rebuild does not make them
    ensure_schema(c, *this);
    Connection& conn = thread_connection(c);
    if (conn.table_columns(table_).empty()) return FileNotFound;
    conn.rebuild_indexes(table_);
    ++table_generation(c, table_id_);  // rows read ahead in key order are read again
    return conn.indexes_agree(table_) ? 0 : KeysMustBeRebuilt;
  });
}

bool File::is_open() const {
  try {
    return state().open;
  } catch (const DbError&) {
    return false;
  }
}

// ---------------------------------------------------------------- reading

namespace {
void start_scan(FileState& st, FileState::Mode mode, Key* k, FileState::Start start) {
  st.mode = mode;
  st.key = k;
  st.start = start;
  st.have_last = false;
  st.drop_page();
  st.page_cap = 0;
}
}  // namespace

int File::set() {
  return run([&]() -> int {
    start_scan(state(), FileState::Mode::FileOrder, nullptr, FileState::Start::Begin);
    return 0;
  });
}

int File::set(Key& k) {
  return run([&]() -> int {
    if (&k.file() != this) throw std::logic_error("key of another file");
    k.components();
    start_scan(state(), FileState::Mode::KeyOrder, &k, FileState::Start::Begin);
    return 0;
  });
}

int File::set(Key& k, Key& values) {
  return run([&]() -> int {
    if (&k.file() != this || &values != &k) throw std::logic_error("set(key, key) takes the same key twice");
    k.components();
    FileState& st = state();
    start_scan(st, FileState::Mode::KeyOrder, &k, FileState::Start::Values);
    st.start_values.reserve(1, ops_.size);
    ops_.copy(st.start_values.at(0), buffer());
    return 0;
  });
}

int File::fetch_page(FileState& st, bool forward) {
  ThreadContext& c = thread_context();
  ensure_schema(c, *this);
  const Key* k = st.mode == FileState::Mode::KeyOrder ? st.key : nullptr;
  int kind;
  const void* values = nullptr;
  std::int64_t pos = 0;
  if (st.have_last) {
    kind = kFwdAfter;
    values = st.last.at(0);
    pos = st.last_pos;
  } else if (st.start == FileState::Start::Values) {
    kind = kFwdValues;
    values = st.start_values.at(0);
  } else if (st.start == FileState::Start::At) {
    kind = kFwdAt;
    values = st.start_values.at(0);
    pos = st.start_pos;
  } else {
    kind = kFwdBegin;
  }
  if (!forward) kind += kBwdBegin;
  Statement& s = FileAccess::scan_stmt(c, st, *this, k, kind);
  int n = 1;
  if (values) {
    FileAccess::bind_key(s, k, values, 1);
    n += FileAccess::nparams(k, false);
  }
  if (kind % kBwdBegin == kFwdAfter || kind % kBwdBegin == kFwdAt) s.bind_int(n++, pos);
  st.page_cap = st.page_cap == 0 ? kFirstPage : std::min(st.page_cap * 2, kMaxPage);
  s.bind_int(n, static_cast<std::int64_t>(st.page_cap));
  st.page.reserve(st.page_cap, ops_.size);
  st.page_pos.resize(st.page_cap);
  st.page_ver.resize(st.page_cap);
  std::size_t i = 0;
  while (i < st.page_cap && s.step()) {
    FileAccess::read_row(s, *this, st.page.at(i), st.page_pos[i], st.page_ver[i]);
    ++i;
  }
  s.reset();
  st.page_n = i;
  st.page_i = 0;
  st.page_forward = forward;
  st.page_complete = i < st.page_cap;
  st.page_gen = table_generation(c, table_id_);
  note_scan(c, st);
  return 0;
}

int File::step(bool forward) {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    FileState& st = file_state(c, *this);
    if (st.mode == FileState::Mode::None) return RecordNotAvailable;
    bool usable = st.page_i < st.page_n && st.page_forward == forward &&
                  st.page_gen == table_generation(c, table_id_);
    if (!usable) {
      if (st.page_forward != forward) st.page_cap = 0;
      fetch_page(st, forward);
      if (st.page_n == 0) return RecordNotAvailable;
    }
    std::size_t i = st.page_i++;
    ops_.copy(buffer(), st.page.at(i));
    st.last.reserve(1, ops_.size);
    ops_.copy(st.last.at(0), st.page.at(i));
    st.last_pos = st.page_pos[i];
    st.have_last = true;
    st.last_forward = forward;
    st.cur_pos = st.page_pos[i];
    st.cur_ver = st.page_ver[i];
    FileAccess::keep_loaded(st, *this, st.page.at(i));
    return 0;
  });
}

int File::next() { return step(true); }
int File::previous() { return step(false); }

int File::get(Key& k) {
  return run([&]() -> int {
    if (&k.file() != this) throw std::logic_error("key of another file");
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    Statement& s = FileAccess::scan_stmt(c, st, *this, &k, kGet);
    FileAccess::bind_key(s, &k, buffer(), 1);
    if (!s.step()) {
      s.reset();
      return RecordNotFound;
    }
    FileAccess::read_row(s, *this, buffer(), st.cur_pos, st.cur_ver);
    s.reset();
    FileAccess::keep_loaded(st, *this, buffer());
    return 0;
  });
}

Position File::position() const {
  Position p;
  try {
    FileState& st = state();
    p.pos_ = st.cur_pos;
    if (p.pos_) {
      p.bytes_.resize(ops_.size);
      assert(buffer() != nullptr);
      std::memcpy(p.bytes_.data(), buffer(), ops_.size);
    }
  } catch (const DbError&) {
  }
  return p;
}

int File::reset(Key& k, const Position& p) {
  return run([&]() -> int {
    if (&k.file() != this) throw std::logic_error("key of another file");
    if (!p.valid() || p.bytes_.size() != ops_.size) return RecordNotAvailable;
    k.components();
    FileState& st = state();
    start_scan(st, FileState::Mode::KeyOrder, &k, FileState::Start::At);
    st.start_values.reserve(1, ops_.size);
    std::memcpy(st.start_values.at(0), p.bytes_.data(), ops_.size);
    st.start_pos = p.pos_;
    return 0;
  });
}

int File::reset(const Position& p) {
  return run([&]() -> int {
    if (!p.valid()) return RecordNotAvailable;
    FileState& st = state();
    start_scan(st, FileState::Mode::FileOrder, nullptr, FileState::Start::At);
    st.start_pos = p.pos_;
    return 0;
  });
}

int File::get(const Position& p) {
  return run([&]() -> int {
    if (!p.valid()) return RecordNotFound;
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    Statement& s = FileAccess::by_pos(c, st, *this);
    s.bind_int(1, p.pos_);
    if (!s.step()) {
      s.reset();
      return RecordNotFound;
    }
    FileAccess::read_row(s, *this, buffer(), st.cur_pos, st.cur_ver);
    s.reset();
    FileAccess::keep_loaded(st, *this, buffer());
    return 0;
  });
}

std::int64_t File::records() {
  std::int64_t n = -1;
  run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    if (!st.count) {
      const Dialect& d = thread_connection(c).dialect();
      st.count = &thread_connection(c).prepare("SELECT count(*) FROM " + d.quote(table_));
    }
    Statement& s = *st.count;
    s.reset();
    n = s.step() ? s.column_int(0) : 0;
    s.reset();
    return 0;
  });
  return n;
}

// ---------------------------------------------------------------- writing

namespace {

// Binds every column of the record as ?1..?n; returns n.
int bind_all(Statement& s, const File& f, const void* rec) {
  int i = 1;
  for (const Field& fl : f.fields())
    for (int e = 0; e < fl.count; ++e) bind_field(s, i++, fl, rec, e, true);
  return i - 1;
}

// Whether element e of field f holds the same value in both records.
bool same_element(const Field& f, int e, const void* a, const void* b) {
  std::size_t n = f.type == rt::Ref::Type::Text || f.type == rt::Ref::Type::CText ? f.size
                  : f.type == rt::Ref::Type::Decimal                               ? (f.wide ? 16 : 8)
                                                                                   : f.stride;
  std::size_t off = f.offset + static_cast<std::size_t>(e) * f.stride;
  const char* x = static_cast<const char*>(a) + off;
  const char* y = static_cast<const char*>(b) + off;
  if (f.type == rt::Ref::Type::CText) return std::strncmp(x, y, n) == 0;
  return std::memcmp(x, y, n) == 0;
}

int column_count(const File& f) {
  int n = 0;
  for (const Field& fl : f.fields()) n += fl.count;
  return n;
}

bool is_zero(const rt::Ref& r) {
  rt::Value v = r.get();
  return v == rt::Value(0);
}

}  // namespace

std::string internal::next_number_sql(const Dialect& d, const File& f, const Key& k, int first) {
  const auto& comps = k.components();
  const auto& last = comps.back();
  const int lead = static_cast<int>(comps.size()) - 1;
  std::string sql = "SELECT " + d.greatest + "(COALESCE((SELECT MAX(" + d.quote(last.field->column(last.element)) + ") FROM " +
                    d.quote(f.table());
  for (int i = 0; i < lead; ++i) {
    sql += i == 0 ? " WHERE " : " AND ";
    sql += key_expr(d, comps[static_cast<std::size_t>(i)]) + std::string(" = ") + qparam(first + i);
  }
  // Keys numbered together (one component each): above the highest of every one of them.
  const std::vector<Key*> together = numbered_together(k);
  for (std::size_t i = 1; i < together.size(); ++i) {
    const auto& other = together[i]->components().back();
    sql += "), 0), COALESCE((SELECT MAX(" + d.quote(other.field->column(other.element)) + ") FROM " +
           d.quote(together[i]->file().table());
  }
  sql += "), 0), COALESCE((SELECT MAX(" + d.quote("number") + ") FROM " + d.quote(reservation_table()) + " WHERE " +
         d.quote("tbl") + " = " + qparam(first + lead) + " AND " + d.quote("scope") + " = " + qparam(first + lead + 1) +
         "), 0)) + 1";
  return sql;
}

void internal::ensure_numbered_together(ThreadContext& c, const Key& k) {
  if (k.numbers().empty()) return;
  for (const Key* other : numbered_together(k)) ensure_schema(c, other->file());
}

// Finds the unique key whose values in `rec` another row already has.
static Key* find_duplicate(ThreadContext& c, FileState& st, const File& f, const void* rec, std::int64_t own_pos) {
  for (Key* k : f.keys()) {
    if (!k->unique()) continue;
    Statement& s = FileAccess::scan_stmt(c, st, f, k, kDup);
    FileAccess::bind_key(s, k, rec, 1);
    s.bind_int(static_cast<int>(k->components().size()) + 1, own_pos);
    bool found = s.step();
    s.reset();
    if (found) return k;
  }
  return nullptr;
}

int File::add() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    st.dup_key = nullptr;
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    // Within the thread's transaction on a server, each number is reserved first on a
    // connection of its own and committed at once, so that other stations skip it while
    // this transaction stays open (read inside it, the highest number would not see theirs,
    // nor they this one); the row is then added with it, and the reservation goes with the
    // transaction's commit. Should the add fail, the reservations are dropped.
    struct Apart {
      ThreadContext& c;
      std::vector<std::pair<Key*, Reservation>> held;
      bool kept = false;
      ~Apart() {
        if (kept) return;
        for (const auto& h : held) {
          try {
            drop_reservation(numbering_connection(c), h.second);
          } catch (...) {
          }
        }
      }
    } apart{c, {}};
    if (reserves_apart(conn)) {
      for (Key* k : keys()) {
        if (!k->autonumber()) continue;
        const Key::Component& last = k->components().back();
        if (!is_zero(last.field->ref(buffer(), last.element))) continue;  // numbered by hand, or just now
        apart.held.emplace_back(k, reserve_for_add(c, *this, *k));
      }
    }
    // Every AutoNumber key whose number is 0 in the buffer is numbered, each within its own
    // leading components.
    struct Numbered {
      Key* key;
      const Key::Component* last;
    };
    std::vector<Numbered> numbered;
    std::string mask;
    for (Key* k : keys()) {
      if (!k->autonumber()) continue;
      const Key::Component& last = k->components().back();
      bool zero = is_zero(last.field->ref(buffer(), last.element));
      for (const Numbered& x : numbered)
        if (x.last->field == last.field && x.last->element == last.element) zero = false;  // numbered once
      mask += zero ? '1' : '0';
      if (zero) numbered.push_back({k, &last});
    }
    for (const Numbered& x : numbered) ensure_numbered_together(c, *x.key);
    // The numbers reserved apart are dropped by the add's own statement (one round trip
    // for both): its reservations go with the row, and stay should the row not be added.
    const std::size_t drops = apart.held.size();
    Statement*& slot = drops != 0 ? st.inserts_numbered["drops " + std::to_string(drops) + " " + mask]
                       : numbered.empty() ? st.insert
                                          : st.inserts_numbered[mask];
    if (!slot) {
      std::string cols, vals;
      int i = 1;
      int n = column_count(*this);
      for (const Field& fl : fields())
        for (int e = 0; e < fl.count; ++e, ++i) {
          if (i > 1) {
            cols += ", ";
            vals += ", ";
          }
          cols += d.quote(fl.column(e));
          int first = n + 1;
          const Numbered* which = nullptr;
          for (const Numbered& x : numbered) {
            if (&fl == x.last->field && e == x.last->element) {
              which = &x;
              break;
            }
            first += static_cast<int>(x.key->components().size()) + 1;
          }
          if (which) {
            // The buffer's 0 is still a parameter, so every column's parameter is
            // used whichever column is numbered.
            vals += "COALESCE(NULLIF(" + qparam(i) + ", 0), (";
            vals += next_number_sql(d, *this, *which->key, first);
            vals += "))";
          } else {
            vals += qparam(i);
          }
        }
      // An engine that answers the row's position with the insert answers its numbers
      // with it too (after the position, in the order of `numbered`).
      std::string sql = "INSERT INTO " + d.quote(table_) + " (" + cols + ") VALUES (" + vals + ")" + d.returning_position;
      if (!d.returning_position.empty())
        for (const Numbered& x : numbered) sql += ", " + d.quote(x.last->field->column(x.last->element));
      if (drops != 0) {
        int first = n + 1;
        for (const Numbered& x : numbered) first += static_cast<int>(x.key->components().size()) + 1;
        std::string with;
        for (std::size_t i = 0; i < drops; ++i, first += 3)
          with += std::string(i ? ", " : "WITH ") + d.quote("_klv_drop_" + std::to_string(i)) + " AS (DELETE FROM " +
                  d.quote(reservation_table()) + " WHERE " + d.quote("tbl") + " = " + qparam(first) + " AND " +
                  d.quote("scope") + " = " + qparam(first + 1) + " AND " + d.quote("number") + " = " +
                  qparam(first + 2) + ")";
        sql = with + " " + sql;
      }
      slot = &conn.prepare(sql);
    }
    Statement& s = *slot;
    s.reset();
    const auto bind_params = [&] {
      int p = bind_all(s, *this, buffer()) + 1;
      for (const Numbered& x : numbered) {
        const auto& comps = x.key->components();
        for (std::size_t i = 0; i + 1 < comps.size(); ++i)
          bind_field(s, p++, *comps[i].field, buffer(), comps[i].element, true);
        s.bind_text(p++, reservation_table_of(*this, *x.key));
        s.bind_text(p++, reservation_scope(*this, *x.key));
      }
      for (const auto& h : apart.held) {
        s.bind_text(p++, h.second.table);
        s.bind_text(p++, h.second.scope);
        s.bind_int(p++, h.second.number);
      }
    };
    bind_params();
    // A number is the highest on file or reserved + 1 when the statement runs. On an engine
    // with one writer at a time nobody can take it meanwhile; on a server the numbering
    // lock keeps other stations' numbering out until this transaction ends (one of its own
    // when none is open). Should a number be taken all the same (a row given its number by
    // hand), no row holds the buffer's values and the add is made again with the next one.
    const bool own = !numbered.empty() && conn.numbering_needs_lock() && !conn.in_transaction();
    if (own) conn.begin(busy_timeout_ms(c));
    struct OwnTransaction {
      Connection& conn;
      bool open;
      ~OwnTransaction() {
        if (!open) return;
        try {
          conn.rollback();
        } catch (...) {
        }
      }
    } own_tx{conn, own};
    if (own) {
      // Only an add in a transaction of its own takes the numbering lock: held into a
      // caller's transaction it would keep every other station's numbering of the file
      // waiting until that transaction ends (a check run waits for its user).
      // Files numbered together share one lock, taken in name order.
      std::set<std::string> locks;
      for (const Numbered& x : numbered) locks.insert(reservation_table_of(*this, *x.key));
      for (const std::string& t : locks) conn.lock_numbering(t);
    }
    // The numbers the row was given, when the insert answered them.
    std::vector<std::int64_t> given;
    for (int attempt = 1;; ++attempt) {
      try {
        if (s.step() && !d.returning_position.empty())
          for (std::size_t i = 0; i < numbered.size(); ++i) given.push_back(s.column_int(static_cast<int>(i) + 1));
        s.reset();
        break;
      } catch (const DbError& e) {
        s.reset();
        if (e.code() == DuplicateKey) {
          st.dup_key = find_duplicate(c, st, *this, buffer(), 0);
          if (!st.dup_key && !numbered.empty() && attempt < 100) continue;
          // A number reserved apart that a row numbered by hand holds: the next one above
          // what this transaction sees, since that row may be one of its own, which the
          // numbering connection does not see (a posting's lines that keep their ids).
          bool renumbered = false;
          for (auto& [k, r] : apart.held) {
            if (k != st.dup_key || attempt >= 100) continue;
            drop_reservation(numbering_connection(c), r);
            const Key::Component& last = k->components().back();
            last.field->ref(buffer(), last.element).set(rt::Value(std::int64_t{0}));
            r = reserve_above_own(c, *this, *k);
            renumbered = true;
          }
          if (renumbered) {
            st.dup_key = nullptr;
            bind_params();
            continue;
          }
        }
        throw;
      }
    }
    st.cur_pos = conn.last_insert_id();
    st.cur_ver = 1;
    for (std::size_t i = 0; i < given.size(); ++i)
      numbered[i].last->field->ref(buffer(), numbered[i].last->element).set(rt::Value(given[i]));
    for (std::size_t i = given.size(); i < numbered.size(); ++i) {
      const Numbered& x = numbered[i];
      // The number the row was given, read back.
      Statement*& q = st.number_of[x.key];
      if (!q)
        q = &conn.prepare("SELECT " + d.quote(x.last->field->column(x.last->element)) + " FROM " + d.quote(table_) +
                          " WHERE " + d.quote("_pos") + " = ?1");
      q->reset();
      q->bind_int(1, st.cur_pos);
      std::int64_t number = q->step() ? q->column_int(0) : 0;
      q->reset();
      x.last->field->ref(buffer(), x.last->element).set(rt::Value(number));
    }
    if (own_tx.open) {
      own_tx.open = false;
      conn.commit();
    }
    // The reservations went with the row (dropped by its statement); they are dropped apart
    // should the transaction roll back.
    for (const auto& h : apart.held) c.tx_reserved.push_back(h.second);
    apart.kept = true;
    FileAccess::keep_loaded(st, *this, buffer());
    note_write(c, *this, ThreadContext::Unlisted::Op::Add, st.cur_pos);
    FileAccess::after_write(c, *this, FileAccess::Write::Add, st.cur_pos, nullptr);
    return 0;
  });
}

int File::put() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    st.dup_key = nullptr;
    if (!st.cur_pos) return RecordNotAvailable;
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    // The columns that differ from the record as read: only they are written, so the
    // indexes of the others are left alone; a record without changes is not written.
    const void* rec = buffer();
    std::string changed;
    changed.reserve(static_cast<std::size_t>(column_count(*this)));
    int written = 0;
    for (const Field& fl : fields())
      for (int e = 0; e < fl.count; ++e) {
        bool differs = !st.have_loaded || !same_element(fl, e, st.loaded.at(0), rec);
        changed += differs ? '1' : '0';
        written += differs ? 1 : 0;
      }
    if (written == 0) return 0;
    Statement*& slot = st.updates[changed];
    if (!slot) {
      std::string sql = "UPDATE " + d.quote(table_) + " SET ";
      int i = 0, p = 1;
      for (const Field& fl : fields())
        for (int e = 0; e < fl.count; ++e, ++i)
          if (changed[static_cast<std::size_t>(i)] == '1') sql += d.quote(fl.column(e)) + std::string(" = ") + qparam(p++) + ", ";
      sql += d.quote("_ver") + " = " + d.quote("_ver") + " + 1 WHERE " + d.quote("_pos") + std::string(" = ") + qparam(p) +
             " AND " + d.quote("_ver") + std::string(" = ") + qparam(p + 1);
      slot = &conn.prepare(sql);
    }
    Statement& s = *slot;
    s.reset();
    {
      int i = 0, p = 1;
      for (const Field& fl : fields())
        for (int e = 0; e < fl.count; ++e, ++i)
          if (changed[static_cast<std::size_t>(i)] == '1') bind_field(s, p++, fl, rec, e, true);
      s.bind_int(p, st.cur_pos);
      s.bind_int(p + 1, st.cur_ver);
    }
    bool done;
    try {
      s.step();
      s.reset();
      done = conn.changes() == 1;
      if (done) ++st.cur_ver;
    } catch (const DbError& e) {
      s.reset();
      if (e.code() == DuplicateKey) st.dup_key = find_duplicate(c, st, *this, buffer(), st.cur_pos);
      throw;
    }
    if (!done) {
      if (!st.version)
        st.version = &conn.prepare("SELECT " + d.quote("_ver") + " FROM " + d.quote(table_) + " WHERE " + d.quote("_pos") + " = ?1");
      Statement& v = *st.version;
      v.reset();
      v.bind_int(1, st.cur_pos);
      bool exists = v.step();
      v.reset();
      return exists ? RecordChanged : RecordNotAvailable;
    }
    FileAccess::keep_loaded(st, *this, rec);
    note_write(c, *this, ThreadContext::Unlisted::Op::Put, st.cur_pos);
    FileAccess::after_write(c, *this, FileAccess::Write::Put, st.cur_pos, &changed);
    return 0;
  });
}

int File::remove() {
  return run([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    if (!st.cur_pos) return RecordNotAvailable;
    Connection& conn = thread_connection(c);
    const Dialect& d = conn.dialect();
    if (!st.erase)
      st.erase = &conn.prepare("DELETE FROM " + d.quote(table_) + " WHERE " + d.quote("_pos") + " = ?1 AND " +
                               d.quote("_ver") + " = ?2");
    Statement& s = *st.erase;
    s.reset();
    s.bind_int(1, st.cur_pos);
    s.bind_int(2, st.cur_ver);
    s.step();
    s.reset();
    if (conn.changes() == 0) {
      if (!st.version)
        st.version = &conn.prepare("SELECT " + d.quote("_ver") + " FROM " + d.quote(table_) + " WHERE " + d.quote("_pos") + " = ?1");
      Statement& v = *st.version;
      v.reset();
      v.bind_int(1, st.cur_pos);
      bool exists = v.step();
      v.reset();
      return exists ? RecordChanged : RecordNotAvailable;
    }
    std::int64_t removed = st.cur_pos;
    st.cur_pos = 0;
    st.have_loaded = false;
    note_write(c, *this, ThreadContext::Unlisted::Op::Remove, removed);
    FileAccess::after_write(c, *this, FileAccess::Write::Remove, removed, nullptr);
    return 0;
  });
}

int File::prime_number(Key& k) {
  return run([&]() -> int {
    if (&k.file() != this || !k.autonumber()) throw std::logic_error("prime_number needs an AutoNumber key of this file");
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    ensure_numbered_together(c, k);
    FileState& st = file_state(c, *this);
    Statement& s = FileAccess::scan_stmt(c, st, *this, &k, kNumber);
    const auto& comps = k.components();
    for (std::size_t i = 0; i + 1 < comps.size(); ++i)
      bind_field(s, 1 + static_cast<int>(i), *comps[i].field, buffer(), comps[i].element);
    const int lead = static_cast<int>(comps.size()) - 1;
    s.bind_text(1 + lead, reservation_table_of(*this, k));
    s.bind_text(2 + lead, reservation_scope(*this, k));
    std::int64_t number = s.step() ? s.column_int(0) : 1;
    s.reset();
    comps.back().field->ref(buffer(), comps.back().element).set(rt::Value(number));
    return 0;
  });
}

std::string File::send(std::string_view) {
  set_error(0, this);
  return {};
}

// ---------------------------------------------------------------- unlisted writes

void internal::note_write(ThreadContext& c, const File& f, ThreadContext::Unlisted::Op op, std::int64_t pos) {
  if (!c.tx_active || c.tx_all) return;
  for (const File* t : c.tx_files)
    if (t->table() == f.table()) return;
  ThreadContext::Unlisted u{&f, op, pos, {}};
  if (op != ThreadContext::Unlisted::Op::Remove) {
    const auto& ops = f.record_ops();
    u.record.resize(ops.size);
    std::memcpy(u.record.data(), f.buffer(), ops.size);
  }
  c.tx_unlisted.push_back(std::move(u));
}

void internal::rollback_keeping_unlisted(ThreadContext& c) {
  Connection& conn = thread_connection(c);
  if (c.tx_unlisted.empty()) {
    conn.rollback();
    return;
  }
  const Dialect& d = conn.dialect();
  conn.rollback_to_begin();
  try {
    for (const auto& u : c.tx_unlisted) {
      const File& f = *u.file;
      int n = column_count(f);
      std::string sql;
      using Op = ThreadContext::Unlisted::Op;
      if (u.op == Op::Add) {
        std::string cols = d.quote("_pos"), vals = qparam(n + 1);
        int i = 1;
        for (const Field& fl : f.fields())
          for (int e = 0; e < fl.count; ++e, ++i) {
            cols += ", " + d.quote(fl.column(e));
            vals += ", " + qparam(i);
          }
        sql = "INSERT INTO " + d.quote(f.table()) + " (" + cols + ") VALUES (" + vals + ")";
      } else if (u.op == Op::Put) {
        sql = "UPDATE " + d.quote(f.table()) + " SET ";
        int i = 1;
        for (const Field& fl : f.fields())
          for (int e = 0; e < fl.count; ++e, ++i) sql += d.quote(fl.column(e)) + " = " + qparam(i) + ", ";
        sql += d.quote("_ver") + " = " + d.quote("_ver") + " + 1 WHERE " + d.quote("_pos") + " = " + qparam(n + 1);
      } else {
        sql = "DELETE FROM " + d.quote(f.table()) + " WHERE " + d.quote("_pos") + " = " + qparam(n + 1);
      }
      Statement& s = conn.prepare(sql);
      if (u.op != Op::Remove) bind_all(s, f, u.record.data());
      s.bind_int(n + 1, u.pos);
      s.step();
      s.reset();
    }
    conn.commit();
  } catch (...) {
    c.tx_unlisted.clear();
    try {
      conn.rollback();
    } catch (...) {
    }
    throw;
  }
  c.tx_unlisted.clear();
}

// ---------------------------------------------------------------- lookup by name

File* find_file(std::string_view name) {
  std::vector<File*> files = all_files();
  for (File* f : files)
    if (iequal(f->prefix(), name)) return f;
  for (File* f : files)
    if (iequal(f->label(), name)) return f;
  return nullptr;
}

rt::Ref field_ref(std::string_view name) {
  auto colon = name.find(':');
  if (colon == std::string_view::npos) return {};
  File* f = find_file(name.substr(0, colon));
  if (!f) return {};
  return f->field(name.substr(colon + 1));
}

}  // namespace klv::db
