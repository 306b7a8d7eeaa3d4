#pragma once
// Data files: definitions, record buffers, keys and the file operations.
//
// A file's record is a plain struct of the framework's types; its definition lists the
// fields once (name and member) and its keys (members of the file object). The record
// buffer is one per thread (a thread_local variable that the file object reaches through
// a function). Alias files are second file objects on the same table with their own
// buffer and keys. See docs/data-files.md.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/db/errors.hpp"
#include "platform/rt/value.hpp"

namespace klv::db {

// ---------------------------------------------------------------- fields

// One field of a record. An array field has count elements, stored as the columns
// Name_1 .. Name_<count>.
struct Field {
  std::string name;              // the dictionary name without the prefix: "VendorName"
  rt::Ref::Type type = rt::Ref::Type::Long;
  std::uint32_t offset = 0;      // of element 0 within the record
  std::uint32_t size = 0;        // bytes of one element (a text's characters)
  std::uint8_t digits = 0;       // decimals
  std::uint8_t places = 0;
  bool wide = false;             // a decimal of more than 18 digits
  std::uint16_t count = 1;       // elements of an array field; 1 otherwise
  std::uint32_t stride = 0;      // bytes from one element to the next

  // The column of an element (0-based): "VendorName", or "Phone_2" for element 1.
  std::string column(int element = 0) const;
  // A typed reference to an element of this field in the record at `record`.
  rt::Ref ref(void* record, int element = 0) const;
};
using FieldList = std::vector<Field>;

// The storage kind of an integer member when the C++ type alone does not say it.
enum class As { Auto, Date, Time };

namespace detail {
template <class T>
rt::Ref ref_of(T& v, As as) {
  if constexpr (std::is_same_v<T, rt::Long>) {
    if (as == As::Date) return rt::ref_date(v);
    if (as == As::Time) return rt::ref_time(v);
    return rt::ref(v);
  } else {
    return rt::ref(v);
  }
}
template <class T>
void check_as(As as) {
  if (as != As::Auto && !std::is_same_v<T, rt::Long>) throw std::logic_error("a DATE or TIME field must be a Long member");
}
}  // namespace detail

// A field from a member: field("VendorName", &R::VendorName); dates and times are
// Long members marked As::Date / As::Time: field("DateAdded", &R::DateAdded, As::Date).
template <class R, class T>
Field field(const char* name, T R::*member, As as = As::Auto) {
  detail::check_as<T>(as);
  R probe{};
  rt::Ref r = detail::ref_of(probe.*member, as);
  Field f;
  f.name = name;
  f.type = r.type;
  f.offset = static_cast<std::uint32_t>(static_cast<const char*>(r.ptr) - reinterpret_cast<const char*>(&probe));
  f.size = r.size;
  f.digits = r.digits;
  f.places = r.places;
  f.wide = r.wide;
  f.count = 1;
  f.stride = static_cast<std::uint32_t>(sizeof(T));
  return f;
}
// An array field: field("Phone", &R::Phone) for `Text<20> Phone[4]`.
template <class R, class T, std::size_t N>
Field field(const char* name, T (R::*member)[N], As as = As::Auto) {
  detail::check_as<T>(as);
  R probe{};
  rt::Ref r = detail::ref_of((probe.*member)[0], as);
  Field f;
  f.name = name;
  f.type = r.type;
  f.offset = static_cast<std::uint32_t>(static_cast<const char*>(r.ptr) - reinterpret_cast<const char*>(&probe));
  f.size = r.size;
  f.digits = r.digits;
  f.places = r.places;
  f.wide = r.wide;
  f.count = static_cast<std::uint16_t>(N);
  f.stride = static_cast<std::uint32_t>(sizeof(T));
  return f;
}

// ---------------------------------------------------------------- keys

enum KeyFlag : unsigned {
  Dup = 0,              // duplicates allowed (the default)
  Unique = 1u,          // one row per key value; a second gives error 40
  Primary = 2u,         // the file's primary key (unique)
  NoCase = 4u,          // text components compare without regard to case
  AutoNumber = 8u,      // the last component is numbered automatically on add
  ExcludeEmpty = 16u,   // rows whose key components are all blank or zero are left out
  Folded = 32u,         // text components compare as fold_key() gives them (look-ups by
                        // exact values and ranges of them; not in views, not numbered)
};

// A text as the text components of a Folded key compare it: without its blanks at either
// end, the letters a-z in upper case, every other character as it is.
std::string fold_key(std::string_view text);

class File;

class Key {
public:
  // Components name fields of the file, each optionally led by "+" (ascending, the
  // default) or "-" (descending); an element of an array field as "Phone[2]".
  Key(File* file, std::string name, std::initializer_list<std::string_view> components, unsigned flags = Dup);
  // A key numbered together with the keys of other files that name the same `numbers`:
  // one sequence for all of them (see numbered_together()).
  Key(File* file, std::string name, std::initializer_list<std::string_view> components, unsigned flags,
      std::string numbers);
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  struct Component {
    const Field* field;
    int element;      // 0-based
    bool descending;
    bool nocase;      // a text component of a NoCase key
    bool folded;      // a text component of a Folded key
  };

  const std::string& name() const { return name_; }
  File& file() const { return *file_; }
  unsigned flags() const { return flags_; }
  bool unique() const { return (flags_ & (Unique | Primary)) != 0; }
  bool nocase() const { return (flags_ & NoCase) != 0; }
  bool folded() const { return (flags_ & Folded) != 0; }
  bool autonumber() const { return (flags_ & AutoNumber) != 0; }
  bool exclude_empty() const { return (flags_ & ExcludeEmpty) != 0; }
  const std::vector<Component>& components() const;  // resolved on first use
  int index() const { return index_; }                 // within its file
  // The sequence the key's numbers come from ("" for the file's own).
  const std::string& numbers() const { return numbers_; }

private:
  friend class File;
  void resolve() const;
  File* file_;
  std::string name_;
  std::vector<std::string> texts_;
  unsigned flags_;
  std::string numbers_;
  int index_ = 0;
  mutable std::vector<Component> comps_;
  mutable std::once_flag resolved_;
};

// ---------------------------------------------------------------- positions

// A record's position for reset() and get(): the record position in the table and the
// key values of the record at the time it was taken.
class Position {
public:
  bool valid() const { return pos_ != 0; }
  std::int64_t record() const { return pos_; }

private:
  friend class File;
  std::int64_t pos_ = 0;
  std::vector<unsigned char> bytes_;
};

// ---------------------------------------------------------------- files

namespace internal {
struct FileState;
}

class File {
public:
  struct RecordOps {
    std::size_t size;
    std::size_t align;
    void (*buffer_fn)();             // the definition's buffer function, type-erased
    void* (*call)(void (*)());       // calls buffer_fn: the calling thread's buffer
    void (*clear)(void*);            // blank texts, zero numbers
    void (*copy)(void* dst, const void* src);
  };

  // label: the file's name ("APVENDOR", or "APVENDORALIAS" for an alias); prefix:
  // "APV"; table: the table, the label unless this file is an alias of another.
  File(std::string label, std::string prefix, std::string table, FieldList (*fields)(), RecordOps ops);
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const std::string& label() const { return label_; }
  const std::string& prefix() const { return prefix_; }
  const std::string& table() const { return table_; }
  bool is_alias() const { return table_ != label_; }
  const FieldList& fields() const;
  const std::vector<Key*>& keys() const { return keys_; }
  Key* key(std::string_view name) const;          // by name, case-insensitive
  const Field* find_field(std::string_view name) const;  // case-insensitive; nullptr if none

  // ---- the thread's record buffer
  void* buffer() const { return ops_.call(ops_.buffer_fn); }
  const RecordOps& record_ops() const { return ops_; }
  void clear();                                    // CLEAR(PFX:Record)
  // A field of the thread's buffer by name: "VendorName", "Phone[2]" (the dictionary
  // counts elements from 1); an empty Ref when there is no such field.
  rt::Ref field(std::string_view name) const;
  // Field-by-field equality of two records of this file (for "has the record changed").
  bool same(const void* a, const void* b) const;

  // ---- opening (files are usable without an explicit open once a company database
  // is open; open() checks that the table is there and counts the thread's open)
  int open();      // 0; 52 when already open on this thread; 2 no company database
  int close();
  bool is_open() const;

  // ---- repairs
  // Creates the file's table with the indexes of its keys (and of its aliases' keys)
  // when it is missing; a table that is there is brought to its definition. 0 or the
  // error (32 when the write lock is not had in time).
  int create_table();
  // Checks that the indexes of the file's keys agree with its records: 0, 46 when they
  // do not, 2 when the table is missing.
  int check_keys();
  // Builds the file's key indexes again from its records: 0, or 46 when they still do
  // not agree, 40 when the records break a unique key.
  int rebuild_keys();

  // ---- reading
  int set();                         // file order, from the first record
  int set(Key& key);                 // key order, from the start
  int set(Key& key, Key& values);    // key order, from the values in the buffer (values must be key)
  int next();                        // 0, or 33 at the end
  int previous();                    // 0, or 33 at the start
  int get(Key& key);                 // exact match of all key components; 35 when none
  Position position() const;         // of the record last read or written
  int reset(Key& key, const Position& p);  // next() reads the record at p and then on
  int reset(const Position& p);            // file order from p
  int get(const Position& p);              // the record at p; 35 when it is gone
  std::int64_t records();            // rows in the whole file (-1 on error)

  // ---- writing
  int add();                         // insert the buffer (auto-numbers a 0 in an AutoNumber key)
  int put();                         // rewrite the record last read or added; 89 when changed by another station
  int remove();                      // delete the record last read or added
  // The next number of an AutoNumber key (highest + 1 within the buffer's leading
  // components) placed in the buffer; no row is written.
  int prime_number(Key& key);

  // ---- driver commands (SEND): "QUICKSCAN=on" / "QUICKSCAN=off" (scans always read
  // ahead in pages here) and "Recover=<seconds>" (a dead station's lock is released by
  // the engine itself) are accepted and change nothing. The answer is empty.
  std::string send(std::string_view command);

  // ---- errors (the calling thread's)
  int errorcode() const;
  std::string error() const;
  // The key that a 40 was reported on (nullptr otherwise).
  Key* duplicate_key() const;

  // internal
  int id() const { return id_; }
  int table_id() const { return table_id_; }
  void add_key(Key* k);

private:
  friend class Key;
  friend class BulkAdd;  // a row it sends is the file's failure, as an add's is
  internal::FileState& state() const;
  // Keeps `code` (and the thread's words for it) as this file's last error on the thread.
  void keep_error(int code) const;
  int finish(int code) const;
  int fail(const std::exception& e) const;
  template <class Fn>
  int run(Fn&& fn);
  // run(fn) for a read: outside a transaction, a read that finds the thread's connection
  // ended by the server (a restart, the session ended from outside) is made once more, on
  // a new connection, rather than answering as if nothing were on file.
  template <class Fn>
  int read(Fn&& fn);
  int fetch_page(internal::FileState& st, bool forward);
  int step(bool forward);
  int write_row(bool insert);

  std::string label_, prefix_, table_;
  FieldList (*fields_fn_)();
  mutable std::unique_ptr<FieldList> fields_;
  mutable std::once_flag fields_once_;
  RecordOps ops_;
  std::vector<Key*> keys_;
  int id_;
  int table_id_;
  friend struct FileAccess;
};

// A file whose buffer is the record type R.
template <class R>
class FileOf : public File {
  static_assert(std::is_trivially_copyable_v<R>, "a record holds values of the framework's types only");

public:
  using Record = R;
  FileOf(std::string label, std::string prefix, R& (*buffer)(), FieldList (*fields)(), std::string table = {})
      : File(label, std::move(prefix), table.empty() ? label : std::move(table), fields,
             RecordOps{sizeof(R), alignof(R), reinterpret_cast<void (*)()>(buffer),
                       [](void (*f)()) -> void* { return &reinterpret_cast<R& (*)()>(f)(); },
                       [](void* p) { *static_cast<R*>(p) = R{}; },
                       [](void* d, const void* s) { *static_cast<R*>(d) = *static_cast<const R*>(s); }}) {}
  R& record() const { return *static_cast<R*>(buffer()); }
  bool same(const R& a, const R& b) const { return File::same(&a, &b); }
};

// A field of any file by its full dictionary name: "APV:VendorName", "APV:Phone[2]",
// case-insensitive; an empty Ref when there is none.
rt::Ref field_ref(std::string_view name);
// The file object with this prefix or label (case-insensitive), nullptr if none.
File* find_file(std::string_view prefix_or_label);
// Every file object defined in the process.
std::vector<File*> all_files();
// The keys numbered from the same sequence as `k`: `k` first, then one key of every other
// table whose key names the same sequence (aliases left out). Only `k` for a key with a
// sequence of its file's own. A number is given above the highest of every one of them and
// never while one of them holds it.
std::vector<Key*> numbered_together(const Key& k);

}  // namespace klv::db
