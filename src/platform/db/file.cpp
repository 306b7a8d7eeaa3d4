// File definitions: a file's fields and keys and the names they are found by, the file's
// record buffer and its errors, opening, closing and making its table and indexes, and
// finding a file or a field by name. Reading is in file_read.cpp, writing in
// file_write.cpp, the SQL both build in file_access.hpp.
#include "platform/db/file.hpp"

#include <cassert>
#include <cstring>
#include <stdexcept>

#include "platform/db/database.hpp"
#include "platform/db/file_access.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/statement_time.hpp"

namespace klv::db {

using namespace internal;

namespace {

// "Phone[2]" -> ("Phone", 1); "VendorID" -> ("VendorID", 0). element -1 when malformed.
std::pair<std::string_view, int> split_element(std::string_view name) {
  auto lb = name.find('[');
  if (lb == std::string_view::npos) return {name, 0};
  // A bracket was found, so the name is not empty and has a last character to look at.
  if (name.back() != ']') return {name, -1};
  int n = 0;
  // Reads the digits between the brackets: "Phone[12]" makes n 1 and then 12, and the element
  // returned is 11.
  for (std::size_t i = lb + 1; i + 1 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return {name, -1};
    n = n * 10 + (name[i] - '0');
  }
  // The dictionary counts from 1 and the code from 0. "Phone[0]" and "Phone[]" both leave n at 0
  // and so come out as -1, the same answer as for a malformed name.
  return {name.substr(0, lb), n - 1};
}

}  // namespace

// ---------------------------------------------------------------- Field

std::string fold_key(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text of nothing but blanks folds to the empty text, the same as an empty one.
  if (first == std::string_view::npos) return {};
  // Only the space character is trimmed. For " Ab " the first kept character is at 1 and the last
  // at 2, so 2 characters stay.
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::string key(text);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// For a field that is no array the element is ignored and the plain name is the column.
std::string Field::column(int element) const {
  if (count <= 1) return name;
  return name + "_" + std::to_string(element + 1);
}

rt::Ref Field::ref(void* record, int element) const {
  rt::Ref r;
  r.type = type;
  // The element is not checked against count here; callers do that first. With offset 40 and
  // stride 20, element 2 starts at byte 80 of the record.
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
  // The components are kept as text and matched to fields on first use, so making a key does not
  // call for the file's field list.
  for (auto c : components) texts_.emplace_back(c);
  // Thrown before add_key(), so the file does not list a key refused here.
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
    // Skipping k's own table leaves out k's file and any further key of that table; skipping
    // aliases keeps a table from being listed twice.
    if (f->is_alias() || f->table() == k.file().table()) continue;
    for (Key* other : f->keys())
      if (other->numbers() == k.numbers()) {
        out.push_back(other);
        // One key stands for its table, so the first match ends the search in this file.
        break;
      }
  }
  return out;
}

const std::vector<Key::Component>& Key::components() const {
  // When resolve() throws, the flag stays unset and the next call tries, and reports the mistake,
  // again.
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
    // For "-Phone[2]" the sign has been taken off by now, leaving base "Phone" and element 1,
    // descending.
    auto [base, element] = split_element(s);
    const Field* f = file_->find_field(base);
    // The size comparison finds a name given without brackets. split_element() answers element 0
    // for it, which for an array field would silently mean the first element, so a key has to name
    // the element.
    if (!f || element < 0 || element >= f->count || (f->count > 1 && base.size() == s.size()))
      throw std::logic_error("key " + file_->label() + ":" + name_ + " names no field " + t);
    if (f->type == rt::Ref::Type::Decimal && f->wide)
      throw std::logic_error("key " + file_->label() + ":" + name_ + ": a decimal of more than 18 digits cannot be a key component");
    bool text = f->type == rt::Ref::Type::Text || f->type == rt::Ref::Type::CText;
    // The part lies inside the record buffer (the field list was checked against it).
    assert(f->offset + static_cast<std::uint64_t>(element + 1) * f->stride <= file_->record_ops().size);
    // The two comparison flags are set for text components only; a number in a NoCase or Folded
    // key compares as it is.
    out.push_back(Component{f, element, desc, text && nocase(), text && folded()});
  }
  if (folded() && (autonumber() || nocase()))
    throw std::logic_error("key " + file_->label() + ":" + name_ + ": a folded key is neither numbered nor NoCase");
  if (autonumber()) {
    // The constructor refuses a key without components, so back() has one to give.
    auto t = out.back().field->type;
    if (t == rt::Ref::Type::Text || t == rt::Ref::Type::CText || t == rt::Ref::Type::Real || t == rt::Ref::Type::SReal)
      throw std::logic_error("key " + file_->label() + ":" + name_ + ": the numbered component must be an integer");
  }
  // Stored only after every check has passed, so a key that fails to resolve keeps no partial
  // list.
  comps_ = std::move(out);
}

// ---------------------------------------------------------------- File basics

File::File(std::string label, std::string prefix, std::string table, FieldList (*fields)(), RecordOps ops)
    : label_(std::move(label)), prefix_(std::move(prefix)), table_(std::move(table)), fields_fn_(fields), ops_(ops) {
  id_ = register_file(this);
  // Asked for by table name and not by label, since an alias works on another file's table.
  table_id_ = table_id_of(table_);
}

File::~File() { unregister_file(this); }

const FieldList& File::fields() const {
  std::call_once(fields_once_, [this] {
    // The list is built once and then left unchanged. Key components and find_field() hand out
    // pointers into it, which adding or removing a field later would break.
    fields_ = std::make_unique<FieldList>(fields_fn_());
#ifndef NDEBUG
    // Every element of every field lies inside the record buffer.
    for (const Field& f : *fields_) {
      assert(f.count >= 1 && f.stride >= 1);
      // The product is taken in 64 bits so that it cannot wrap. Offset 8 with 4 elements of stride
      // 20 ends at byte 88, which the record must reach.
      assert(f.offset + static_cast<std::uint64_t>(f.count) * f.stride <= ops_.size && "a field outside the record buffer");
    }
#endif
  });
  return *fields_;
}

void File::add_key(Key* k) {
  // The index is the key's place in keys_, so it is taken before the key is appended.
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
  // Unlike in a key component, an array field named without brackets is accepted here and gives
  // its first element.
  if (!f || element < 0 || element >= f->count) return {};
  return f->ref(buffer(), element);
}

bool File::same(const void* a, const void* b) const {
  for (const Field& f : fields()) {
    // Texts compare over their characters and decimals over 8 or 16 bytes, so bytes between
    // fields, or left over within a stride, do not make two records differ.
    std::size_t n = f.type == rt::Ref::Type::Text || f.type == rt::Ref::Type::CText ? f.size
                    : f.type == rt::Ref::Type::Decimal                               ? (f.wide ? 16 : 8)
                                                                                     : f.stride;
    for (int e = 0; e < f.count; ++e) {
      std::size_t off = f.offset + static_cast<std::size_t>(e) * f.stride;
      if (f.type == rt::Ref::Type::CText) {
        // The comparison ends at the terminating zero, so what an earlier, longer text left behind
        // it does not count as a change.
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
  // Must come before keep_error(), which takes the words it keeps from the thread's last error.
  set_error(code, this);
  keep_error(code);
  return code;
}

void File::keep_error(int code) const {
  try {
    FileState& st = file_error_state(thread_context(), *this);
    st.error = code;
    st.error_words = code ? klv::db::error() : std::string();
  } catch (const DbError&) {
    // Without a state for the file, the code goes to one variable per thread, shared by all files.
    t_no_db_error = code;
  }
}

int File::fail(const std::exception& e) const {
  // An exception that is no DbError is reported as 90 with driver code 0 and its own what() as the
  // message.
  int code = DriverError, driver = 0;
  if (auto* d = dynamic_cast<const DbError*>(&e)) {
    code = d->code();
    driver = d->driver_code();
  }
  set_error(code, this, driver, e.what());
  keep_error(code);
  return code;
}

int File::errorcode() const {
  try {
    return file_error_state(thread_context(), *this).error;
  } catch (const DbError&) {
    return t_no_db_error;
  }
}

std::string File::error() const {
  const int code = errorcode();
  // Other codes are told from the number alone, so a locked file reads "File Is Locked (32)" here
  // even when klv::db::error() names the station.
  if (code != DriverError) return error_text(code);
  // The driver's words: this file's, as the thread's last error or as kept with the
  // failure (told after a rollback or a new connection, whose work came since); or the
  // thread's sentence for a failure met on another of its connections while working on
  // this file (a server with no free connection).
  if (errorfile() == this) return klv::db::error();
  std::string words;
  try {
    words = file_error_state(thread_context(), *this).error_words;
  } catch (const DbError&) {
  }
  if (is_sentence(words)) return words;
  // The thread's sentence goes before kept words that are not a sentence themselves; those come
  // last, and the bare code's text only when nothing was kept.
  if (klv::db::errorcode() == DriverError && !error_sentence().empty()) return klv::db::error();
  return words.empty() ? error_text(code) : words;
}

Key* File::duplicate_key() const {
  try {
    return state().dup_key;
  } catch (const DbError&) {
    return nullptr;
  }
}

std::vector<std::pair<const Key*, std::string>> internal::keyed_statements(const File& f, const Dialect& d) {
  std::vector<std::pair<const Key*, std::string>> out;
  // The pairs come out grouped by key, in the order the keys were added to the file.
  for (const Key* k : f.keys())
    for (int kind = 0; kind < kKinds; ++kind)
      if (kind != kNumber && kind != kRowFwd && kind != kRowBwd) out.emplace_back(k, FileAccess::scan_sql(d, f, k, kind));
  return out;
}

// ---------------------------------------------------------------- opening

int File::open() {
  return read([&]() -> int {
    ThreadContext& c = thread_context();
    ensure_schema(c, *this);
    FileState& st = file_state(c, *this);
    if (st.open) return FileAlreadyOpen;
    // Checked before the open flag is set, so an open that fails for want of the table leaves the
    // file closed.
    if (thread_connection(c).table_columns(table_).empty()) return FileNotFound;
    st.open = true;
    return 0;
  });
}

int File::close() {
  return run([&]() -> int {
    FileState& st = state();
    // The flag is not looked at first: closing a file that is not open also gives 0.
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
    // Reached only when making the table did not throw.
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
    // Checked again after the rebuild, so 0 means the indexes were found to agree and not merely
    // that the rebuild ran.
    return conn.indexes_agree(table_) ? 0 : KeysMustBeRebuilt;
  });
}

bool File::is_open() const {
  try {
    return state().open;
  } catch (const DbError&) {
    // Without a state to ask, the answer is "not open" rather than an exception.
    return false;
  }
}

// ---------------------------------------------------------------- lookup by name

File* find_file(std::string_view name) {
  std::vector<File*> files = all_files();
  // All prefixes are tried before any label, so a name that is one file's prefix and another's
  // label finds the first of these, whatever their order.
  for (File* f : files)
    if (iequal(f->prefix(), name)) return f;
  for (File* f : files)
    if (iequal(f->label(), name)) return f;
  return nullptr;
}

rt::Ref field_ref(std::string_view name) {
  // The first colon divides the name: "APV:Phone[2]" looks up file "APV" and then field
  // "Phone[2]", which is element 1.
  auto colon = name.find(':');
  if (colon == std::string_view::npos) return {};
  File* f = find_file(name.substr(0, colon));
  if (!f) return {};
  return f->field(name.substr(colon + 1));
}

}  // namespace klv::db
