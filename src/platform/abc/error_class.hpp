#pragma once
// ErrorClass: the error manager. Messages are kept by number with their text, title,
// icon, buttons and level; Throw shows one (through klv::ui message boxes) after filling
// in its placeholders, and answers a level that tells the caller how to go on.
//
// Placeholders in a message's text and title:
//   %File        the file's name (ThrowFile, or the file of the last SetFile)
//   %Record      the record as a clerk knows it ("vendor 41", "batch 6"; SetRecord, which
//                a file manager sets from its record buffer), else "the record"
//   %Records     the file's records as a clerk knows them ("the vendors"), else "the
//                company's records"
//   %ErrorCode   the file error's code
//   %Error       the file error's text: the message and its code in brackets,
//                "Record Not Found (35)", as the data layer forms it
//   %Message     the text given to ThrowMessage
//   %Key         the key a duplicate was reported on
//   %Procedure   the procedure name set with SetProcedureName
//
// The file error is the calling thread's: the file managers set it (SetErrors) when an
// operation fails; without one, the thread's last data-layer error is used. Showing a
// message changes nothing in the data layer's last error.
//
// Levels answered by Throw:
//   an entry of Level::User asks a question: its first button (Yes, OK, Retry) answers
//   Level::Benign, any other button Level::Cancel;
//   other entries answer their own level after the box (Notify for most errors, Fatal for
//   errors after which the caller must stop, Benign for notices).
//
// Silent mode (tests, batch runs) shows nothing: every box is answered with its default
// button. Every message, shown or not, is added to the log (the latest 1000 are kept).
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/driver.hpp"
#include "platform/ui/window_manager.hpp"

namespace klv::db {
class File;
struct Failure;
}  // namespace klv::db

namespace klv::abc {

using ui::Level;

// How a clerk knows a record of a file and the file's records as a whole, for the words of a
// box that tells a failure: never the file's own name. Empty words are unknown.
struct RecordWords {
  std::string record;   // "vendor 41", "batch 6", "invoice 123 of vendor 41"
  std::string records;  // "the vendors", "the unposted invoices"
};
// The words of the record in the calling thread's buffer of a file. Process-wide; the data
// library installs it as a company opens (files it does not name get none).
using RecordNamer = std::function<RecordWords(const db::File&)>;
void SetRecordNamer(RecordNamer namer);
RecordWords NameRecord(const db::File& file);

// The messages of the class library itself. The numbers are the error manager's own.
namespace Msg {
inline constexpr int FileOpenFailed = 1;      // a file could not be opened
inline constexpr int FetchFailed = 2;         // a keyed read failed
inline constexpr int DuplicateKey = 3;        // an insert or update met a unique key
inline constexpr int InsertFailed = 4;        // another insert error
inline constexpr int RecordChanged = 5;       // another station changed the record
inline constexpr int UpdateFailed = 6;        // another update error
inline constexpr int DeleteFailed = 7;
inline constexpr int RestrictDelete = 8;      // a child file holds rows of the record
inline constexpr int RestrictDeleteWhy = 21;  // the same, told in a clerk's words (%Message)
inline constexpr int RestrictUpdate = 9;      // linking fields may not change
inline constexpr int AutoIncFailed = 10;      // numbering a new record failed
inline constexpr int ReadFailed = 11;         // reading on in key order failed
inline constexpr int ConfirmCancel = 12;      // Cancel after a change
inline constexpr int ConfirmDelete = 13;      // a delete request
inline constexpr int DeleteNotAllowed = 14;   // the form refuses DeleteRecord
inline constexpr int AddAnother = 15;         // after a batch insert
inline constexpr int SaveChanges = 16;        // closing with changes
inline constexpr int ChangeNotAllowed = 17;   // the form refuses ChangeRecord
inline constexpr int TransactionFailed = 18;  // a transaction could not be committed
inline constexpr int UseFileFailed = 19;      // a file could not be put in use
inline constexpr int RecordReloaded = 20;     // a form shows another station's changes
inline constexpr int InsertNotAllowed = 25;   // the form refuses InsertRecord
}  // namespace Msg

struct ErrorEntry {
  int id = 0;
  std::string text;    // with placeholders; "|" breaks a line
  std::string title;
  ui::MessageIcon icon = ui::MessageIcon::Exclamation;
  int buttons = ui::Button::Ok;         // a set of ui::Button values
  int default_button = ui::Button::Ok;  // a ui::Button value
  Level level = Level::Notify;
};

// What was shown (or, in silent mode, would have been).
struct ShownMessage {
  int id = 0;
  std::string title;
  std::string text;
  int answer = 0;      // the button value
  Level level = Level::Benign;
};

class ErrorClass {
 public:
  // With the class library's own messages (Msg) in the catalogue.
  ErrorClass();
  ErrorClass(const ErrorClass&) = delete;
  ErrorClass& operator=(const ErrorClass&) = delete;

  // ---- the catalogue -------------------------------------------------------------
  // Adds messages; an entry with a number already there replaces it.
  void AddErrors(const std::vector<ErrorEntry>& entries);
  void AddError(const ErrorEntry& entry) { AddErrors({entry}); }
  void RemoveError(int id);
  const ErrorEntry* find(int id) const;

  // ---- what the next message says --------------------------------------------------
  // The file error (per thread): its file name, code and text.
  void SetFile(std::string_view file);
  void SetError(int code, std::string_view text);
  // Takes code and text from the data layer's last error (klv::db::errorcode/error).
  void SetErrorFromDb();
  void SetKey(std::string_view key);
  // The record the next message is about, as a clerk knows it (%Record, %Records).
  void SetRecord(const RecordWords& words);
  void ClearError();
  int ErrorCode() const;
  std::string Error() const;
  std::string FileName() const;

  // The running procedure's name (per thread), for %Procedure. Answers the name it
  // replaces, so a procedure can give it back when it ends.
  std::string SetProcedureName(std::string_view name);
  std::string ProcedureName() const;

  // ---- showing -------------------------------------------------------------------
  // Shows message `id` and answers its level (see above). An unknown id shows "Unknown
  // error %d" and answers Notify.
  Level Throw(int id);
  Level ThrowFile(int id, std::string_view file);
  Level ThrowMessage(int id, std::string_view text);
  // Shows message `id` with the given buttons (0: the entry's own) and answers the value
  // of the button pressed.
  int Message(int id, int buttons = 0, int default_button = 0);
  // The text and title of message `id` with its placeholders filled in now.
  std::string SubstituteText(int id) const;
  std::string SubstituteTitle(int id) const;
  std::string Substitute(std::string_view text) const;

  // ---- silent mode and the log -------------------------------------------------------
  bool Silent = false;
  std::vector<ShownMessage> log() const;
  void clear_log();

 private:
  struct Status {
    std::string file, error, key, message, procedure, record, records;
    int code = 0;
    bool from_db = true;   // no SetError since the last ClearError: use the db's
  };
  Status& status() const;
  int show(const ErrorEntry& e, int buttons, int default_button, Level* level);

  // Statuses are kept per thread by this number, unique to each error manager made, so
  // a manager made where another one lived does not inherit its status.
  const unsigned long serial_;
  std::map<int, ErrorEntry> entries_;
  mutable std::mutex mutex_;
  std::vector<ShownMessage> log_;
};

// The process's error manager for file managers that were given none.
ErrorClass& GlobalErrors();

// How every message box tells a failure of the data layer (process-wide; installed as the
// program starts). A box whose text is the data layer's last error with a word of
// its caller after it ("... Adding Note") shows the layer's sentence for a person (a
// server's, a damaged file's) and what became of the work, under a title; the same
// sentence of the same failure again, within moments of its box, is not shown again (one
// box for a connection lost under a whole list of writes).
void InstallDataLayerWords();
// The words of such a box, as InstallDataLayerWords shows them: `text` rewritten and
// `title` given one when it has none. False when the text is not of that kind.
bool DataLayerWords(std::string& text, std::string& title);
// The title of a box that tells the data layer's sentence of a failure: what happened
// ("Record No Longer on File", "Connection to the Database Server Lost", "Database Server
// Full"), whatever the box was called for it.
std::string DataLayerTitle(const db::Failure& f);

}  // namespace klv::abc
