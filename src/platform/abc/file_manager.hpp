#pragma once
// FileManager: a data file's access object (Access::APVENDOR). It opens and closes the
// file with a count per thread, reads, writes and primes records through the file's
// record buffer, and reports failures through its error manager with the operation and
// the file's name. The Try... forms report nothing.
//
// Results are levels, as procedures test them:
//   Level::Benign   done;
//   Level::Notify   not done (not found, refused, the write failed); the error manager
//                   was told unless it was a Try... form; errorcode() says why;
//   Level::Fatal    (Next/Previous) a read error other than the end of the file.
//
// One FileManager exists per file object in the process (access(file)); its counts and
// errors are per thread, as the record buffers are.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/abc/error_class.hpp"
#include "platform/db/file.hpp"
#include "platform/db/reservation.hpp"
#include "platform/rt/value.hpp"

namespace klv::abc {

// A copy of a file's record buffer (any file), for saving and comparing whole records.
class RecordCopy {
 public:
  RecordCopy() = default;
  explicit RecordCopy(const db::File& f) { take(f); }
  RecordCopy(const RecordCopy& o);
  RecordCopy& operator=(const RecordCopy& o);
  RecordCopy(RecordCopy&& o) noexcept;
  RecordCopy& operator=(RecordCopy&& o) noexcept;
  ~RecordCopy();

  // Copies the calling thread's buffer of `f`.
  void take(const db::File& f);
  // Puts the copy back into the buffer.
  void restore() const;
  // The copy's record equals the buffer, field by field.
  bool same_as_buffer() const;
  bool empty() const { return data_ == nullptr; }
  const void* data() const { return data_; }
  void* data() { return data_; }
  const db::File* file() const { return file_; }
  // A field of the copy by name ("VendorName", "Phone[2]"); empty when unknown.
  rt::Ref field(std::string_view name) const;

 private:
  void release();
  const db::File* file_ = nullptr;
  void* data_ = nullptr;
};

class FileManager {
 public:
  explicit FileManager(db::File& file);
  virtual ~FileManager() = default;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  db::File& file() const { return *file_; }
  // The name messages use (%File): the label unless SetName gave another.
  std::string Name() const { return name_.empty() ? file_->label() : name_; }
  void SetName(std::string_view name) { name_ = std::string(name); }

  // ---- errors ------------------------------------------------------------------------
  void SetErrors(ErrorClass& errors) { errors_ = &errors; }
  ErrorClass& Errors() const { return errors_ ? *errors_ : GlobalErrors(); }
  // The code and text of this thread's last operation through this manager (0: none).
  int errorcode() const;
  std::string error() const;
  // Sets this thread's error (0 clears it), as if an operation had failed with `code`.
  void SetError(int code) { set_error(code); }
  // Tells the error manager about this thread's last error through message `msg`
  // (Msg::UpdateFailed...), after a Try form; a duplicate key names its key. The words
  // are those of the failure, as the manager kept them (a rollback or a new connection
  // since does not lose them).
  Level Throw(int msg) { return tell(msg); }

  // ---- opening -----------------------------------------------------------------------
  // Counts an open on this thread; the first opens the file. A failure is reported.
  Level Open();
  Level TryOpen();
  // Counts a close; the last one closes the file. Closing more than was opened does
  // nothing.
  Level Close();
  // Puts the file in use on this thread without counting an open ("opened on first
  // use"); reported as "<error> Accessing <file>" on failure.
  Level UseFile();
  int opens() const;     // this thread's count
  unsigned long serial() const { return serial_; }

  // ---- reading -----------------------------------------------------------------------
  // Reads the record whose key components are in the buffer. Not found (35) and other
  // errors are reported; the buffer keeps what it held.
  Level Fetch(db::Key& key);
  Level TryFetch(db::Key& key);
  // Reads on in the order of the last set (db::File::set). End of file: Notify, not
  // reported; other errors: reported (or not, by the Try forms) and Fatal.
  Level Next();
  Level TryNext();
  Level Previous();
  Level TryPrevious();

  // ---- writing -----------------------------------------------------------------------
  // Adds the buffer as a new record. A duplicate key (40) is reported naming the key.
  virtual Level Insert();
  Level TryInsert();
  // Rewrites the record last read or added. 89 (changed by another station) and other
  // errors are reported.
  virtual Level Update();
  Level TryUpdate();
  // Removes the record last read or added.
  virtual Level Delete();
  Level TryDelete();

  // ---- priming -----------------------------------------------------------------------
  // Clears the buffer (unless keep_buffer), sets the field defaults and numbers the
  // record on its auto-number key (PrimeAutoInc). The number is reserved (see
  // platform/db/reservation.hpp): no other station or process is given it, and rows of
  // other files can hang under it before the record is written. Insert drops the
  // reservation once the record is written; CancelAutoInc drops it unwritten. With a primed
  // row (SetPrimedRow), the new record is also written at once; it is withdrawn with
  // CancelAutoInc, and the form's save rewrites it (Insert finds it).
  Level PrimeRecord(bool keep_buffer = false);
  Level TryPrimeRecord(bool keep_buffer = false);
  // Numbers the buffer on its auto-number key (the next number above the highest on file
  // or reserved) and reserves the number, dropping one this manager held on this thread;
  // with a primed row writes it. Failure: "Auto Increment Error" (Retry tries again).
  Level PrimeAutoInc();
  Level TryPrimeAutoInc();
  // Withdraws the row PrimeAutoInc wrote and drops the reservation (a cancelled insert
  // leaves no record and holds no number).
  Level CancelAutoInc();
  // Reserves `number` for the record being added in place of the number held (which is
  // dropped once the new one is had) and puts it in the buffer. Notify, reporting
  // nothing, when the number is on file or reserved elsewhere (errorcode() 40).
  [[nodiscard]] Level TryReserveNumber(std::int64_t number);
  // The reservation this manager holds on this thread (invalid when none); a form puts
  // it back after a rolled-back save.
  const db::Reservation& Reserved() const;
  void SetReserved(const db::Reservation& r);
  // Whether PrimeRecord writes the new record at once ("the row is in the file from the
  // time its id is reserved"). Off by default: the number is only taken.
  void SetPrimedRow(bool on) { primed_row_ = on; }
  bool PrimedRow() const { return primed_row_; }
  // Whether this thread's buffer holds a primed row that is on file and not yet saved.
  bool HasPrimedRow() const;
  // Field defaults set by PrimeRecord, by field name ("Active", 1).
  void AddDefault(std::string_view field, rt::Value value);
  // The key numbered by PrimeAutoInc: the file's first AutoNumber key unless set.
  void SetAutoIncKey(db::Key& key) { autoinc_key_ = &key; }
  db::Key* AutoIncKey() const;

 protected:
  // Records the thread's error for this manager and tells the error manager.
  Level report(int msg, int code, bool tell);
  // Tells the error manager about the error recorded last, in the words recorded with it.
  Level tell(int msg);
  void set_error(int code);

 private:
  db::File* file_;
  unsigned long serial_;  // keys the per-thread state (unique to each manager made)
  std::string name_;
  ErrorClass* errors_ = nullptr;
  bool primed_row_ = false;
  db::Key* autoinc_key_ = nullptr;
  std::vector<std::pair<std::string, rt::Value>> defaults_;
  Level fetch(db::Key& key, bool tell);
  Level step(bool forward, bool tell);
  Level insert(bool tell);
  Level update(bool tell);
  Level remove(bool tell);
  Level prime(bool keep, bool tell);
  Level autoinc(bool tell);
  Level open(bool tell);
};

// The access object of a file object (one per file, made on first use).
FileManager& access(db::File& file);
// Every access object made so far.
std::vector<FileManager*> all_access();
// Binds every access object (also those made later) to an error manager.
void set_errors_all(ErrorClass& errors);

}  // namespace klv::abc
