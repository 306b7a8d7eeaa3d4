// FileManager: record copies of a file's buffer, the per-thread state (open count, last
// error), opening and closing by count, fetches, reads on, inserts, updates and deletes
// with their reports, priming with field defaults and automatic numbers, and the primed row
// withdrawn.
#include "platform/abc/file_manager.hpp"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/db/errors.hpp"

namespace klv::abc {

// ---------------------------------------------------------------- RecordCopy

namespace {
// Returns an aligned block of the size the file's record needs, cleared before anyone copies into
// it. The caller owns it and must give it back through RecordCopy::release.
void* alloc_record(const db::File& f) {
  const auto& ops = f.record_ops();
  void* p = ::operator new(ops.size, std::align_val_t(ops.align));
  ops.clear(p);
  return p;
}
}  // namespace

// Frees the block with the same alignment it was allocated with, which aligned operator delete
// requires. No destructor is run on the record, so file_ must still name the file the block was
// made for. Nulling data_ makes a second call harmless.
void RecordCopy::release() {
  if (data_) ::operator delete(data_, std::align_val_t(file_->record_ops().align));
  data_ = nullptr;
}

RecordCopy::~RecordCopy() { release(); }

// A copy of an empty RecordCopy stays empty but still remembers its file; otherwise the record
// gets its own block, so the two copies share no memory.
RecordCopy::RecordCopy(const RecordCopy& o) : file_(o.file_) {
  if (o.data_) {
    data_ = alloc_record(*file_);
    file_->record_ops().copy(data_, o.data_);
  }
}

RecordCopy& RecordCopy::operator=(const RecordCopy& o) {
  if (this == &o) return *this;
  // The new block is made and filled in tmp first. If the allocation throws, this object still
  // holds its old record.
  RecordCopy tmp(o);
  *this = std::move(tmp);
  return *this;
}

RecordCopy::RecordCopy(RecordCopy&& o) noexcept : file_(o.file_), data_(o.data_) { o.data_ = nullptr; }

RecordCopy& RecordCopy::operator=(RecordCopy&& o) noexcept {
  if (this == &o) return *this;
  release();
  file_ = o.file_;
  data_ = o.data_;
  // The source must forget the block, or both destructors would free it.
  o.data_ = nullptr;
  return *this;
}

void RecordCopy::take(const db::File& f) {
  // A block already made for the same file is reused, so repeated takes allocate once. A different
  // file may have another record size and alignment, so its block is made anew.
  if (file_ != &f || !data_) {
    release();
    file_ = &f;
    data_ = alloc_record(f);
  }
  f.record_ops().copy(data_, f.buffer());
}

// An empty copy leaves the buffer as it is.
void RecordCopy::restore() const {
  if (data_) file_->record_ops().copy(file_->buffer(), data_);
}

bool RecordCopy::same_as_buffer() const { return data_ && file_->same(data_, file_->buffer()); }

rt::Ref RecordCopy::field(std::string_view name) const {
  if (!data_) return {};
  const rt::Ref r = file_->field(name);
  // The file's field reference points into the live buffer; rebasing moves it to the same place
  // inside the copy. Writing through the result therefore changes the copy and not the buffer.
  return r ? r.rebased(file_->buffer(), data_) : r;
}

// ---------------------------------------------------------------- per-thread state

namespace {

// What one manager keeps for one thread. Another thread using the same manager has its own open
// count, last error, primed row and held number.
struct ManagerState {
  int opens = 0;
  int code = 0;
  std::string text;
  bool primed = false;     // a primed row is on file
  db::Position primed_at;
  db::Reservation reserved;  // the number held for the record being added
};

// Serials are handed out once per process and key the per-thread states, so a manager built at the
// address of a destroyed one starts with a fresh state.
std::atomic<unsigned long> next_serial{1};

}  // namespace

FileManager::FileManager(db::File& file) : file_(&file), serial_(next_serial++) {}

namespace {

// Finds the calling thread's state, making an empty one on first use. References into an
// unordered_map survive later insertions, so callers may hold the result while other managers add
// states of their own.
ManagerState& state_of(const FileManager* m) {
  thread_local std::unordered_map<unsigned long, ManagerState> states;
  return states[m->serial()];
}

std::string key_text(const db::File& f, const db::Key* k) {
  if (!k) return {};
  return f.prefix() + ":" + k->name();
}

}  // namespace

int FileManager::errorcode() const { return state_of(this).code; }
std::string FileManager::error() const { return state_of(this).text; }
int FileManager::opens() const { return state_of(this).opens; }

// Keeps the text beside the code at the moment of failure, so a later operation on the file cannot
// change what tell() reports. Code 0 also empties the text, and a code the file has no text for
// gets the general one.
void FileManager::set_error(int code) {
  ManagerState& s = state_of(this);
  s.code = code;
  s.text = code ? file_->error() : std::string();
  if (code && s.text.empty()) s.text = db::error_text(code);
}

Level FileManager::report(int msg, int code, bool tell) {
  set_error(code);
  return tell ? this->tell(msg) : Level::Notify;
}

// Everything the placeholders need is handed over before Throw, because Throw fills them in.
// Whatever a box answers, the result is Fatal or Notify, so a failure cannot come back as Benign.
Level FileManager::tell(int msg) {
  const int code = state_of(this).code;
  ErrorClass& e = Errors();
  e.SetFile(Name());
  e.SetRecord(NameRecord(*file_));
  e.SetError(code, state_of(this).text);
  e.SetKey(code == db::DuplicateKey ? key_text(*file_, file_->duplicate_key()) : std::string());
  const Level l = e.Throw(msg);
  return l == Level::Fatal ? Level::Fatal : Level::Notify;
}

// ---------------------------------------------------------------- opening

Level FileManager::open(bool tell) {
  ManagerState& s = state_of(this);
  if (!file_->is_open()) {
    const int rc = file_->open();
    // A file that reports itself already open counts as opened.
    if (rc != 0 && rc != db::FileAlreadyOpen) return report(Msg::FileOpenFailed, rc, tell);
  }
  // Counted after the open succeeded, so a failed Open needs no matching Close.
  ++s.opens;
  set_error(0);
  return Level::Benign;
}

Level FileManager::Open() { return open(true); }
Level FileManager::TryOpen() { return open(false); }

Level FileManager::Close() {
  ManagerState& s = state_of(this);
  if (s.opens == 0) return Level::Benign;
  // With two opens, the first Close takes the count from 2 to 1 and leaves the file open; the
  // second reaches 0 and closes it.
  if (--s.opens == 0 && file_->is_open()) file_->close();
  return Level::Benign;
}

Level FileManager::UseFile() {
  // The file may be in use through Open or an earlier UseFile; either way the last recorded error
  // is left untouched. Since no open is counted here, a Close without an Open does not undo this
  // call.
  if (file_->is_open()) return Level::Benign;
  const int rc = file_->open();
  if (rc != 0 && rc != db::FileAlreadyOpen) return report(Msg::UseFileFailed, rc, true);
  set_error(0);
  return Level::Benign;
}

// ---------------------------------------------------------------- reading

Level FileManager::fetch(db::Key& key, bool tell) {
  // A read may disturb the buffer even when it fails, so the whole record is saved first and put
  // back on any error.
  RecordCopy before(*file_);
  const int rc = file_->get(key);
  if (rc == 0) {
    set_error(0);
    return Level::Benign;
  }
  before.restore();
  return report(Msg::FetchFailed, rc, tell);
}

Level FileManager::Fetch(db::Key& key) { return fetch(key, true); }
Level FileManager::TryFetch(db::Key& key) { return fetch(key, false); }

Level FileManager::step(bool forward, bool tell) {
  const int rc = forward ? file_->next() : file_->previous();
  if (rc == 0) {
    set_error(0);
    return Level::Benign;
  }
  // Running off either end is an ordinary result: the code is recorded for errorcode(), but no
  // message is shown even when tell is set.
  if (rc == db::RecordNotAvailable) {
    set_error(rc);
    return Level::Notify;
  }
  // The level from report() is dropped on purpose of the return below: a read error answers Fatal
  // whether or not it was told.
  report(Msg::ReadFailed, rc, tell);
  return Level::Fatal;
}

Level FileManager::Next() { return step(true, true); }
Level FileManager::TryNext() { return step(true, false); }
Level FileManager::Previous() { return step(false, true); }
Level FileManager::TryPrevious() { return step(false, false); }

// ---------------------------------------------------------------- writing

namespace {
// The number in the buffer of the file's key numbered on add, 0 when none.
std::int64_t number_in_buffer(const db::File& f, const db::Key* k) {
  // The number is the key's last component; the components before it are not looked at.
  if (!k) return 0;
  const auto& last = k->components().back();
  return last.field->ref(f.buffer(), last.element).get().as_int();
}
}  // namespace

Level FileManager::insert(bool tell) {
  ManagerState& s = state_of(this);
  int rc = 0;
  // A number reserved for a record being added elsewhere is not given to this one.
  db::Key* key = AutoIncKey();
  // The check is skipped for a zero number and for the number this thread itself holds in the same
  // scope. With 7 in the buffer and 7 held, the insert goes on; with 8 or nothing held and 7 among
  // the reserved numbers, rc becomes DuplicateKey and nothing is written. Without a key n is 0, so
  // *key is not reached.
  if (const std::int64_t n = number_in_buffer(*file_, key);
      n != 0 && !(s.reserved.valid() && s.reserved.number == n && s.reserved.scope == db::reservation_scope(*file_, *key))) {
    for (const std::int64_t r : db::reserved_numbers(*file_, *key))
      if (r == n) rc = db::DuplicateKey;
  }
  if (rc != 0) {
    // Reported as the file's duplicate key.
  } else if (s.primed) {
    // The new record is on file since it was primed: write the buffer over that row.
    RecordCopy values(*file_);
    // Reading the row makes it the current record for put(), but overwrites the buffer, so the
    // values are saved before and restored after. If the read or the put fails, primed stays set
    // and the next Insert tries the same row again.
    rc = file_->get(s.primed_at);
    values.restore();
    if (rc == 0) rc = file_->put();
    if (rc == 0) s.primed = false;
  } else {
    rc = file_->add();
  }
  if (rc == 0) {
    // The record holds its number now: the reservation goes (in the caller's transaction
    // when one is open, so a rollback brings it back).
    if (s.reserved.valid()) {
      db::release_number(s.reserved);
      s.reserved = {};
    }
    set_error(0);
    return Level::Benign;
  }
  return report(rc == db::DuplicateKey ? Msg::DuplicateKey : Msg::InsertFailed, rc, tell);
}

Level FileManager::Insert() { return insert(true); }
// Goes to the private insert() directly, so an override of the virtual Insert is not run by the
// Try form. The same holds for TryUpdate and TryDelete.
Level FileManager::TryInsert() { return insert(false); }

Level FileManager::update(bool tell) {
  const int rc = file_->put();
  if (rc == 0) {
    set_error(0);
    return Level::Benign;
  }
  // The code picks only the message; the level that comes back is Notify unless the message itself
  // answers Fatal.
  const int msg = rc == db::DuplicateKey ? Msg::DuplicateKey
                  : rc == db::RecordChanged ? Msg::RecordChanged
                                            : Msg::UpdateFailed;
  return report(msg, rc, tell);
}

Level FileManager::Update() { return update(true); }
Level FileManager::TryUpdate() { return update(false); }

Level FileManager::remove(bool tell) {
  const int rc = file_->remove();
  if (rc == 0) {
    set_error(0);
    return Level::Benign;
  }
  return report(Msg::DeleteFailed, rc, tell);
}

Level FileManager::Delete() { return remove(true); }
Level FileManager::TryDelete() { return remove(false); }

// ---------------------------------------------------------------- priming

void FileManager::AddDefault(std::string_view field, rt::Value value) {
  // Names are compared exactly, and a second default for the same name replaces the first in its
  // place.
  for (auto& [name, v] : defaults_)
    if (name == field) {
      v = std::move(value);
      return;
    }
  defaults_.emplace_back(std::string(field), std::move(value));
}

db::Key* FileManager::AutoIncKey() const {
  // A key set with SetAutoIncKey wins even if it is not marked as autonumber.
  if (autoinc_key_) return autoinc_key_;
  for (db::Key* k : file_->keys())
    if (k->autonumber()) return k;
  return nullptr;
}

bool FileManager::HasPrimedRow() const { return state_of(this).primed; }

// Reserves a number, then writes the row if primed rows are on, and loops only when the user asks
// for a retry. A file without a numbered key has nothing to do and answers Benign.
Level FileManager::autoinc(bool tell) {
  db::Key* key = AutoIncKey();
  if (!key) return Level::Benign;
  for (;;) {
    ManagerState& held = state_of(this);
    const db::Reservation before = held.reserved;
    db::Reservation got;
    int rc = db::reserve_number(*file_, *key, got);
    // Remembered because add() below reuses rc, and the error text depends on which of the two
    // steps failed.
    const bool reserved = rc == 0;
    if (rc == 0) {
      // The old number is dropped after the new one is had, so a refused reservation leaves the
      // old one held. If add() fails instead, the new number stays held, and a retry replaces it
      // in the same way.
      if (before.valid()) db::release_number(before);
      held.reserved = got;
    }
    if (rc == 0 && primed_row_) {
      rc = file_->add();
      if (rc == 0) {
        ManagerState& s = state_of(this);
        s.primed = true;
        s.primed_at = file_->position();
      }
    }
    if (rc == 0) {
      set_error(0);
      return Level::Benign;
    }
    set_error(rc);
    // A refused reservation is the thread's error, not the file's: the file's own text
    // would name its last read ("Record Not Found (35)" of a lookup before it).
    if (!reserved) state_of(this).text = db::error();
    if (!tell) return Level::Notify;
    // Throw is called here rather than through tell(), which would turn the Benign of a Retry into
    // Notify and end the loop.
    ErrorClass& e = Errors();
    e.SetFile(Name());
    e.SetRecord(NameRecord(*file_));
    e.SetError(rc, state_of(this).text);
    // The question answers Benign for Retry.
    if (e.Throw(Msg::AutoIncFailed) != Level::Benign) return Level::Notify;
  }
}

Level FileManager::PrimeAutoInc() { return autoinc(true); }
Level FileManager::TryPrimeAutoInc() { return autoinc(false); }

const db::Reservation& FileManager::Reserved() const { return state_of(this).reserved; }
void FileManager::SetReserved(const db::Reservation& r) { state_of(this).reserved = r; }

Level FileManager::TryReserveNumber(std::int64_t number) {
  ManagerState& s = state_of(this);
  db::Key* key = AutoIncKey();
  if (!key) return Level::Benign;
  const auto& last = key->components().back();
  // Asking for the number already held needs no new reservation; the field is just set again, in
  // case the buffer has changed since.
  if (s.reserved.valid() && s.reserved.number == number && s.reserved.scope == db::reservation_scope(*file_, *key)) {
    last.field->ref(file_->buffer(), last.element).set(rt::Value(number));
    set_error(0);
    return Level::Benign;
  }
  // Saved because the attempt may leave the refused number in the buffer; on failure the field
  // gets this value back and the old reservation stays held.
  const std::int64_t keep = number_in_buffer(*file_, key);
  db::Reservation got;
  const int rc = db::reserve_number(*file_, *key, got, number);
  if (rc != 0) {
    last.field->ref(file_->buffer(), last.element).set(rt::Value(keep));
    set_error(rc);
    return Level::Notify;
  }
  if (s.reserved.valid()) db::release_number(s.reserved);
  s.reserved = got;
  set_error(0);
  return Level::Benign;
}

// Drops the reservation first, then removes the primed row if there is one. Without either it does
// nothing.
Level FileManager::CancelAutoInc() {
  ManagerState& s = state_of(this);
  if (s.reserved.valid()) {
    db::release_number(s.reserved);
    s.reserved = {};
  }
  if (!s.primed) return Level::Benign;
  RecordCopy values(*file_);
  int rc = file_->get(s.primed_at);
  if (rc == 0) rc = file_->remove();
  values.restore();
  // Cleared whatever the outcome, so a second call does not try the removal again and a later
  // Insert adds a new record.
  s.primed = false;
  // A row that is already gone is as good as withdrawn.
  if (rc == 0 || rc == db::RecordNotFound) {
    set_error(0);
    return Level::Benign;
  }
  return report(Msg::DeleteFailed, rc, true);
}

Level FileManager::prime(bool keep, bool tell) {
  if (!keep) file_->clear();
  // Defaults go in before numbering, so a primed row is written with them and key components they
  // fill are set when the number is reserved. They also overwrite values kept by keep_buffer; a
  // name the file does not know is skipped.
  for (const auto& [name, value] : defaults_)
    if (const rt::Ref r = file_->field(name)) r.set(value);
  return autoinc(tell);
}

Level FileManager::PrimeRecord(bool keep_buffer) { return prime(keep_buffer, true); }
Level FileManager::TryPrimeRecord(bool keep_buffer) { return prime(keep_buffer, false); }

// ---------------------------------------------------------------- the registry

namespace {
// The mutex guards the map and the errors pointer. Managers are held by unique_ptr, so references
// given out stay valid as the map grows.
struct Registry {
  std::mutex mutex;
  std::map<const db::File*, std::unique_ptr<FileManager>> managers;
  ErrorClass* errors = nullptr;
};
// Never destroyed: access objects are looked up by destructors that run at exit (the
// library module's), possibly after a registry made on first use would be gone.
Registry& registry() {
  static Registry* const r = new Registry;
  return *r;
}
}  // namespace

FileManager& access(db::File& file) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto& m = r.managers[&file];
  if (!m) {
    m = std::make_unique<FileManager>(file);
    // A manager made after set_errors_all is bound here; before that call it falls back to
    // GlobalErrors().
    if (r.errors) m->SetErrors(*r.errors);
  }
  return *m;
}

// The list is a snapshot: managers made after the lock is released are not in it. The pointers
// remain owned by the registry.
std::vector<FileManager*> all_access() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<FileManager*> out;
  for (auto& [f, m] : r.managers) out.push_back(m.get());
  return out;
}

// Only the address is kept, for present and later managers, so the error manager must outlive
// their use of it. A binding made earlier with SetErrors on a registered manager is replaced.
void set_errors_all(ErrorClass& errors) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.errors = &errors;
  for (auto& [f, m] : r.managers) m->SetErrors(errors);
}

}  // namespace klv::abc
